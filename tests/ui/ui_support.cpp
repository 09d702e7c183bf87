// ui_support.cpp -- the shared pieces of the screen tests.
#include "ui_support.h"

#include <cstdio>
#include <fstream>

#include "platform/kit/engine.h"
#include "platform/paths.h"
#include "ui/direct_input.h"
#include "ui/input_controller.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "world/registry.h"

namespace uitest {

InputRig::InputRig() {
    platform::SetInputDevice(&device);
    g_direct_input = new DirectInputClass;
    g_direct_input->Initialize();
    g_input = new InputClass;
    g_input->Initialize();
    new InterfaceControllerClass;
    g_input_controller = new InputControllerClass(g_input);
}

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
    return consume;
}

void TestScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    ++updates;
    Note("update");
    if (on_update) {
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
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::path(HG_BINARY_DIR) / "test-output" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "menus" / "Fonts");
    platform::SetDataFolder(dir.string());
    return dir;
}

void WriteBmp(const std::filesystem::path& path, const kit::Image& image) {
    const std::vector<uint8_t> bytes = kit::WriteBmp24(image);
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
