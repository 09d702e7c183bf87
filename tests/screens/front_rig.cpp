// front_rig.cpp -- the front end's test rig.
#include "front_rig.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "battle/battle.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "interface/battle_interface.h"
#include "interface/camera.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "net/net.h"
#include "picture_output.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "screens/front_end.h"
#include "screens/session_hooks.h"
#include "ui/direct_input.h"
#include "ui/input_controller.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/mouse_cursor.h"
#include "util/small_utils.h"
#include "util/util.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/registry.h"
#include "world/screen_image.h"
#include "world/model_hooks.h"
#include "world/texture_manager.h"
#include "world/trees.h"
#include "world/world_load.h"

namespace fronttest {

namespace {

namespace fs = std::filesystem;

platform::Window g_window;

std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env ? env : "";
}

// A scratch install folder: the data set's folders linked, "game" copied.
bool MakeInstall(const fs::path& folder, std::string* error) {
    const fs::path data = DataDir();
    if (data.empty()) return *error = "HEDGEROW_DATA_DIR names no data folder", false;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    for (const auto& entry : fs::directory_iterator(data, ec)) {
        const fs::path name = entry.path().filename();
        if (name == "game") {
            fs::copy(entry.path(), folder / name, fs::copy_options::recursive, ec);
        } else if (entry.is_directory()) {
            fs::create_directory_symlink(entry.path(), folder / name, ec);
        }
        if (ec) return *error = name.string() + ": " + ec.message(), false;
    }
    return true;
}

}  // namespace

bool FrontRig::Start(std::string* error, bool gl, const HG_Net::Machine* given) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "bench";
    folder_ = fs::path(HG_BINARY_DIR) / "test-output" / "front" / name;
    if (!MakeInstall(folder_, error)) return false;
    old_cwd_ = fs::current_path();
    fs::current_path(folder_);
    platform::SetDataFolder(folder_.string());
    platform::SetSaveFolder(folder_.string());

    gl_ = gl;
    if (!kit::EngineInit()) return *error = "the kit does not start", false;
    kit_ = true;
    models::AttachModelPlugins();
    if (gl) {
        if (!platform::InitVideo(error)) return false;
        video_ = true;
        if (!g_window.Create("front end", kWidth, kHeight, error)) return false;
        if (!kit::EngineOpen(&g_window)) return *error = "the kit does not open on the window", false;
        int mode = -1;
        for (int i = 0; i < kit::EngineGetNumVideoModes() && mode < 0; ++i) {
            kit::VideoMode m;
            kit::EngineGetVideoModeInfo(i, &m);
            if (!(m.flags & kit::VideoMode::kExclusive)) mode = i;
        }
        if (mode < 0 || !kit::EngineSetVideoMode(mode)) return *error = "no windowed video mode", false;
    } else if (!kit::EngineOpen(nullptr)) {
        return *error = "the kit does not open headless", false;
    }
    if (!kit::EngineStart(error)) return false;
    kit::RegisterImageFormat("bmp", kit::ReadBmp);
    kit::RegisterImageFormat("png", kit::ReadPng);

    CameraClass& camera = BattleCamera();
    if (!camera.Create(kWidth, kHeight, true)) return *error = "no battle camera", false;
    const CameraClass::Rect view{0, 0, kWidth, kHeight};
    camera.SetViewWindow(&view, 0.7f, 4.0f / 3.0f);
    camera.SetNearClipPlane(0.5f);
    camera.SetFarClipPlane(1200.0f);
    world_ = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
    world_->AddCamera(camera.GetRwCamera());
    camera.SetWorld(world_);
    InstallWorldModelHooks();
    EnvironmentStartParams params;
    params.create_sky = 1;
    params.camera = camera.GetRwCamera();
    params.world = world_;
    if (!InitEnvironmentSystem(&params)) return *error = "the environment does not start", false;
    environment_ = true;
    EnvironmentHandles handles;
    GetEnvironmentHandles(&handles);
    TextureManager::ApplyTextureSearchPaths();
    ScreenImageClass::SetTextureManager(handles.textures);

    platform::SetInputDevice(&device_);
    g_direct_input = new DirectInputClass;
    g_direct_input->Initialize();
    g_input = new InputClass;
    g_input->Initialize();
    new InterfaceControllerClass;
    g_input_controller = new InputControllerClass(g_input);
    g_mouse_cursor = new MouseCursorClass;
    input_ = true;
    StartBattleInterface();

    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    HG_Net::RegisterClasses();
    HG_Util::Initialize();
    HG_Net::Machine machine;
    if (given) machine = *given;
    HG_Net::Initialize(machine);
    HG_Net::g_session_manager->SetScreenHooks(&SessionScreenHooks());
    net_ = true;
    init_game_tables();
    tables_ = true;
    BuildVersionText();
    InitTrees();
    RegisterFrontEndScreens();
    g_interface_controller->Start(nullptr);
    device_.MoveTo(kWidth - 8, kHeight - 8);
    Tick();
    return true;
}

void FrontRig::Stop() {
    if (input_ && g_interface_controller) g_interface_controller->PopAll();
    if (g_battle_loaded || g_scenario) unload_battle();
    if (net_) {
        HG_Net::Shutdown();
        net_ = false;
    }
    if (tables_) {
        free_game_tables();
        SAI::g_player_manager->DropPlayers();
        tables_ = false;
    }
    if (input_) {
        StopBattleInterface();
        delete g_mouse_cursor;
        g_mouse_cursor = nullptr;
        delete g_interface_controller;
        delete g_input_controller;
        delete g_input;
        delete g_direct_input;
        g_input_controller = nullptr;
        g_input = nullptr;
        g_direct_input = nullptr;
        platform::SetInputDevice(nullptr);
        input_ = false;
    }
    ScreenType = 0;
    ShutdownTrees();
    ScreenImageClass::SetTextureManager(nullptr);
    if (environment_) ShutdownEnvironmentSystem();
    environment_ = false;
    CameraClass& camera = BattleCamera();
    if (world_) {
        if (camera.GetRwCamera()) world_->RemoveCamera(camera.GetRwCamera());
        world_->Destroy();
        world_ = nullptr;
    }
    camera.Destroy();
    camera.ForgetBattle();
    CleanupAllClumps();
    SetWorldModelHooks(nullptr);
    if (kit_) {
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        kit_ = false;
    }
    if (video_) {
        g_window.Destroy();
        platform::QuitVideo();
        video_ = false;
    }
    if (!old_cwd_.empty()) {
        std::error_code ec;
        fs::current_path(old_cwd_, ec);
        old_cwd_.clear();
    }
}

void FrontRig::Tick(float seconds) {
    // As the game loop runs a tick: no time while the session stalls or is
    // paused, then the session's step.
    const HG_Net::SessionManager* session = HG_Net::g_session_manager;
    if (session && (session->stalled || session->paused)) seconds = 0.0f;
    const int ms = int(seconds * 1000.0f + 0.5f);
    if (ms != 0) run_battle_step(ms);
    Updateable::UpdateAll(seconds, 0);
    if (ms != 0) {
        BattleCamera().Update(seconds);
        const kit::V3d eye = BattleCamera().GetPosition();
        SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
    }
    Updateable::UpdateAll(seconds, 1);
    HG_Net::Update();
}

void FrontRig::Frame(const std::string& name) {
    if (!gl_) return;
    kit::Camera* camera = BattleCamera().GetRwCamera();
    const uint32_t fog = EnvironmentSettings()->FogColor();
    camera->Clear({uint8_t(fog >> 16), uint8_t(fog >> 8), uint8_t(fog), 255},
                  kit::Camera::kClearImage | kit::Camera::kClearZ);
    if (camera->BeginUpdate()) {
        Renderable::RenderAllBeforeWorld();
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
        world_->Render();
        Renderable::RenderAllAfterWorld();
        camera->EndUpdate();
    }
    kit::Raster* raster = camera->GetRaster()->Parent();
    pixels_.assign(size_t(kWidth) * kHeight, 0);
    if (uint8_t* bits = raster->Lock(0)) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels_[size_t(y) * kWidth], bits + size_t(y) * raster->Stride(), kWidth * 4);
        raster->Unlock();
    }
    if (!name.empty()) {
        EXPECT_TRUE(hgtest::SaveTestPicture(pixels_, kWidth, kHeight, name));
    }
}

void FrontRig::Click(int x, int y, int button) {
    device_.MoveTo(x, y);
    Tick();
    device_.ButtonDown(button);
    Tick();
    device_.ButtonUp(button);
    Tick();
}

GameWindowClass* FrontRig::Top() const { return g_interface_controller ? g_interface_controller->Top() : nullptr; }

bool FrontRig::TickUntilTop(const GameWindowClass* screen, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (Top() == screen && !screen->IsFading()) return true;
        Tick();
    }
    return Top() == screen && !screen->IsFading();
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = int(actual >> shift & 255u), e = int(expected >> shift & 255u);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%06X, expected %06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

uint32_t PicturePixel(const std::string& menus_path, int x, int y) {
    std::ifstream f(fs::path(DataDir()) / menus_path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    kit::Image image;
    std::string error;
    if (!kit::ReadBmp(bytes.data(), bytes.size(), &image, &error)) return 0xFFFFFFFFu;
    return image.At(x, y) & 0xFFFFFFu;
}

}  // namespace fronttest
