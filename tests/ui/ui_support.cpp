// ui_support.cpp -- the shared pieces of the screen tests.
#include "ui_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "interface/input_controller.h"
#include "picture_output.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/paths.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/mouse_cursor.h"
#include "world/registry.h"
#include "world/screen_image.h"

namespace uitest {

// Builds the chain the tests' keys travel along, from the device up. The device is set first so
// that the input objects find it when they initialize, and g_input must exist before the input
// controller that is given it.
InputRig::InputRig() {
    platform::SetInputDevice(&device);
    g_direct_input = new DirectInputClass;
    g_direct_input->Initialize();
    g_input = new InputClass;
    g_input->Initialize();
    // The pointer is not kept here: the tests and the destructor reach this object through
    // g_interface_controller, which its constructor has to set.
    new InterfaceControllerClass;
    g_input_controller = new InputControllerClass(g_input);
}

// Takes users down before what they use: the input controller goes before the g_input it was
// given. The device is unset while it still exists, since members are destroyed after this body.
InputRig::~InputRig() {
    delete g_interface_controller;
    delete g_input_controller;
    delete g_input;
    delete g_direct_input;
    platform::SetInputDevice(nullptr);
}

void InputRig::Tick(float seconds) { Updateable::UpdateAll(seconds, 1); }

TestScreen::~TestScreen() = default;

void TestScreen::Note(const std::string& what) {
    if (log) log->push_back(name + " " + what);
}

void TestScreen::Open() {
    // A screen already set up counts no second open; Close has no such guard and counts each call.
    if (set_up) return;
    GameWindowClass::Open();
    ++opens;
    Note("open");
    set_up = 1;
}

void TestScreen::Close() {
    ++closes;
    Note("close");
    GameWindowClass::Close();
}

bool TestScreen::HandleInput(float seconds) {
    GameWindowClass::HandleInput(seconds);
    ++inputs;
    Note("input");
    // The base class's answer is dropped, so the case decides through consume what the caller
    // sees.
    return consume;
}

void TestScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    ++updates;
    Note("update");
    if (on_update) {
        // The callback is moved out and the member cleared before the call, so it runs once, may
        // set a new on_update for a later tick, and does not live in the screen it may take away.
        auto f = std::move(on_update);
        on_update = nullptr;
        f();
    }
}

void TestScreen::Render() {
    GameWindowClass::Render();
    ++renders;
    Note("render");
}

std::filesystem::path CaseFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "_" + info->test_suite_name() + "_" + info->name();
    // Parameterised tests have slashes in their names, which would make nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::path(HG_BINARY_DIR) / "test-output" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "menus" / "Fonts");
    platform::SetDataFolder(dir.string());
    return dir;
}

::testing::AssertionResult CopyDataFiles(const std::filesystem::path& folder, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    if (!data || !*data) return ::testing::AssertionFailure() << "HEDGEROW_DATA_DIR names no data folder";
    for (const std::string& f : files) {
        std::error_code error;
        fs::create_directories((folder / f).parent_path(), error);
        if (!fs::copy_file(fs::path(data) / f, folder / f, fs::copy_options::overwrite_existing, error))
            return ::testing::AssertionFailure() << f << ": " << error.message();
    }
    return ::testing::AssertionSuccess();
}

void WriteBmp(const std::filesystem::path& path, const kit::Image& image) {
    const std::vector<uint8_t> bytes = kit::WriteBmp24(image);
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

kit::Image Solid(int w, int h, uint32_t rgb) {
    kit::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * size_t(h), 0xFF000000u | rgb);
    return img;
}

void WriteBlockFont(const std::filesystem::path& folder, const std::string& name, const std::string& chars,
                    int width, int height, const std::string& extra_lines) {
    kit::Image img = Solid(int(chars.size()) * width, height, 0);
    std::string table = "# block font\n" + extra_lines;
    for (size_t i = 0; i < chars.size(); ++i) {
        // With width 8 and height 10 the third character gets columns 16 to 22 white, column 23
        // black, and a table row ending in 16 0 24 10, the right and bottom edges being one past
        // the glyph.
        const int left = int(i) * width;
        for (int y = 0; y < height; ++y)
            for (int x = left; x < left + width - 1; ++x) img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = 0xFFFFFFFFu;
        char line[64];
        std::snprintf(line, sizeof line, "+%c %d 0 %d %d\n", chars[i], left, left + width, height);
        table += line;
    }
    WriteBmp(folder / (name + ".bmp"), img);
    std::ofstream(folder / (name + ".txt"), std::ios::binary) << table;
}

// video_ and kit_ record how far the start got, and Stop goes by them when a later stage fails.
bool RenderRig::Start(std::string* error) {
    if (!platform::InitVideo(error)) return false;
    video_ = true;
    if (!window_.Create("screen test", 1024, 768, error)) return false;
    if (!kit::EngineInit() || !kit::EngineOpen(&window_)) {
        *error = "the kit does not open on the window";
        return false;
    }
    kit_ = true;
    const int mode = kit::EngineWindowedVideoMode();
    if (!kit::EngineSetVideoMode(mode) || !kit::EngineStart(error)) return false;
    dev_ = kit::EngineDevice();
    textures_ = std::make_unique<TextureManager>();
    textures_->SetDevice(dev_);
    ScreenImageClass::SetTextureManager(textures_.get());
    input_ = std::make_unique<InputRig>();
    g_mouse_cursor = new MouseCursorClass;
    return true;
}

// The texture manager is detached from the screens before it is freed, and freed before the engine
// stops, since it works on the engine's device. The window outlives the kit that was opened on it.
void RenderRig::Stop() {
    if (g_interface_controller) g_interface_controller->PopAll();
    delete g_mouse_cursor;
    g_mouse_cursor = nullptr;
    input_.reset();
    ScreenImageClass::SetTextureManager(nullptr);
    textures_.reset();
    if (kit_) {
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        kit_ = false;
    }
    window_.Destroy();
    if (video_) platform::QuitVideo();
    video_ = false;
}

void RenderRig::Frame(const std::string& name, bool tick) {
    if (tick) Tick();
    dev_->Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f);
    Renderable::RenderAllAfterWorld();
    std::vector<uint32_t> px;
    ASSERT_TRUE(dev_->ReadPixels(false, 0, 0, 1024, 768, &px));
    // Kept as a copy because px is moved into the save below.
    pixels_ = px;
    ASSERT_TRUE(hgtest::SaveTestPicture(std::move(px), 1024, 768, name));
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    // Red, green and blue are compared one by one and the top byte is ignored. With a tolerance of
    // 8, 0x80 matches 0x88 but not 0x89.
    for (int shift : {16, 8, 0}) {
        if (std::abs(int(actual >> shift & 255) - int(expected >> shift & 255)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "colour " << actual << ", expected " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Fatal ASSERT checks cannot be used in a constructor, so a failed start is reported and the case
// runs on.
HeadlessKit::HeadlessKit() {
    EXPECT_TRUE(kit::EngineInit());
    EXPECT_TRUE(kit::EngineOpen(nullptr));
    EXPECT_TRUE(kit::EngineStart());
}

HeadlessKit::~HeadlessKit() {
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
}

}  // namespace uitest
