// startup.cpp -- start-up, the window procedure, focus changes and shutdown.
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "app/game_sound.h"
#include "app/main_loop.h"
#include "game/battle_life.h"
#include "interface/battle_interface.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "platform/gfx/device.h"
#include "platform/input.h"
#include "platform/kit/camera.h"
#include "platform/kit/charset.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/image.h"
#include "platform/kit/world.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "platform/settings.h"
#include "platform/stringtable.h"
#include "battle/battle.h"
#include "battle/battle_view.h"
#include "battle/databases.h"
#include "editor/editor_screen.h"
#include "net/net.h"
#include "sai/computer_player.h"
#include "sai/map_link.h"
#include "screens/front_end.h"
#include "screens/map_screen.h"
#include "screens/session_screens.h"
#include "util/util.h"
#include "util/app_state.h"
#include "util/audio.h"
#include "util/error_box.h"
#include "util/session_link.h"
#include "util/small_utils.h"
#include "util/timers.h"
#include "util/texture.h"
#include "util/video_folder.h"
#include "ui/console.h"
#include "ui/console_commands.h"
#include "ui/direct_input.h"
#include "ui/gadget.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/mouse_cursor.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/scenery_switches.h"
#include "world/screen_image.h"
#include "world/rain.h"
#include "world/skirt.h"
#include "world/registry.h"
#include "world/texture_manager.h"
#include "world/trees.h"

AppWindowState g_app_window;
bool g_full_screen = false;
uint32_t g_start_seed = 0;
kit::Charset* g_statistics_charset = nullptr;
TextureManager* g_texture_manager = nullptr;
SoundSystemClass* g_sound_system = nullptr;

namespace {

constexpr char kErrorCaption[] = "Hedgerow Application Error";
constexpr int kTextNo3DEnvironment = 58;  // "Could not Initialize the 3D Environment."

platform::Window g_window;
std::unique_ptr<platform::InputDevice> g_input_device;
// The screen the stack starts with: the intro video screen.
GameWindowClass* IntroScreen() { return FindScreen(FrontScreen::IntroVideo); }

// The screens after a battle, reached by name through the registry; in a
// program without them the battle screen's switch ends the run as closing
// the window does.
void PushAfterBattle(FrontScreen which) {
    if (GameWindowClass* screen = FindScreen(which)) g_interface_controller->Push(screen, 0);
    else g_app_settings.quit = 1;
}

// The battle screen's way to the screens after it.
class AfterBattleScreens final : public BattleScreenLink {
public:
    void PushDebriefing() override { PushAfterBattle(FrontScreen::Debriefing); }
    void PushMultiplayer() override { PushAfterBattle(FrontScreen::Multiplayer); }
};
AfterBattleScreens g_after_battle_screens;

// What the input devices ask of the program: the camera's right-button drag
// keeps the cursor inside the window on the battle screen and on the map
// preview, and the Comma key switches the trees' detail distance.
class ProgramInputLink final : public InputLink {
public:
    bool DragScreenOpen() override { return g_in_game_screen.set_up != 0 || g_map_screen.set_up != 0; }
    bool Chatting() override { return BattleChatOpen(); }
    float* TreeDistanceSquared() override { return &g_tree_detail_distance; }
};

ProgramInputLink g_program_input_link;

SkirtClass* g_world_skirt = nullptr;
RainClass* g_world_rain = nullptr;

// The camera position kept while the application is in the background.
kit::V3d g_deactivated_position;

constexpr float kFarClip = 1200.0f;
constexpr float kNearClip = 0.5f;

// The display's gamma control: the device's ramp, the same for every channel.
class DeviceGamma final : public GammaLink {
public:
    bool ApplyGammaRamp(const GammaRamp& ramp) override {
        gfx::Device* dev = kit::EngineDevice();
        if (!dev || !dev->HasGammaControl()) return false;
        gfx::GammaRamp g;
        for (int i = 0; i < 256; ++i) g.red[i] = g.green[i] = g.blue[i] = ramp[size_t(i)];
        return dev->SetGammaRamp(g);
    }
};

DeviceGamma g_device_gamma;

platform::Settings LoadInstallSettings() {
    platform::Settings s;
    s.Load();
    return s;
}

// The application loses the focus.
void DeactivateApplication() {
    // Point the camera from the origin along -z with the clip planes pulled
    // in, so the one frame drawn now shows only the clear colour.
    CameraClass& camera = BattleCamera();
    g_deactivated_position = camera.GetPosition();
    if (kit::Camera* rw = camera.GetRwCamera(); rw && rw->GetFrame()) {
        const KitV3d ahead{0.0f, 0.0f, -1.0f};
        KitV3d at, right;
        PitchVector(&at, &ahead, 0.0f);
        RotateVectorY(&at, &at, 0.0f);
        RotateVectorY(&right, &ahead, -1.5707964f);
        kit::Matrix m;
        m.at = kit::Normalize(at);
        m.right = kit::Normalize(right);
        m.up = kit::Normalize(kit::Cross(m.at, m.right));
        m.pos = {};
        m.flags = kit::Matrix::kOrthonormal;
        rw->GetFrame()->SetModelling(m);
    }
    camera.SetFarClipPlane(0.1f);
    camera.SetNearClipPlane(0.05f);
    Render(camera.GetRwCamera());
    camera.SetFarClipPlane(kFarClip);
    camera.SetNearClipPlane(kNearClip);
    if (g_app_window.loop_running && g_sound_system) g_sound_system->Pause();
}

// The application gets the focus back.
void ActivateApplication() {
    HG_Util::Texture::EvictManagedTextures();
    // The kept position goes back; the orientation stays until the camera
    // next sets its own.
    if (kit::Camera* rw = BattleCamera().GetRwCamera(); rw && rw->GetFrame()) {
        kit::Matrix m = rw->GetFrame()->Modelling();
        m.pos = g_deactivated_position;
        rw->GetFrame()->SetModelling(m);
    }
    if (g_sound_system) g_sound_system->Resume();
}

}  // namespace

void ReadInstallFolder() {
    platform::Settings s = LoadInstallSettings();
    if (auto path = s.GetString("Install Path"); path && !path->empty()) {
        if (platform::ChangeFolder(*path)) platform::SetDataFolder(platform::CurrentFolder());
    }
}

int SessionPortSetting() {
    const std::optional<int> port = LoadInstallSettings().GetInt("Session Port");
    if (!port) return HG_Net::kSessionPort;
    if (*port < 1 || *port > 65535) {
        platform::DebugPrintf("Session Port %d is not a port; the session uses %d\n", *port, HG_Net::kSessionPort);
        return HG_Net::kSessionPort;
    }
    return *port;
}

void FindVideoFolder() {
    platform::Settings s = LoadInstallSettings();
    std::string cd_drive = s.GetString("CD Drive").value_or("");
    int install_type = s.GetInt("Install Type").value_or(1);
    SetVideoFolder(install_type == 0 ? cd_drive + "\\Videos\\" : "Videos\\");
}

bool InitAppSettings() {
    g_app_settings = AppSettings{};
    return true;
}

// Win32 registers a window class here; what that is for on this platform is
// the window system itself.
bool RegisterAppWindowClass() {
    std::string error;
    if (!platform::InitVideo(&error)) {
        platform::DebugPrintf("RegisterAppWindowClass() - %s\n", error.c_str());
        return false;
    }
    return true;
}

bool CreateAppWindow() {
    std::string error;
    if (!g_window.Create(g_app_settings.title, g_app_settings.width, g_app_settings.height, &error)) {
        platform::DebugPrintf("CreateAppWindow() - %s\n", error.c_str());
        return false;
    }
    g_window.SetAlwaysOnTop(true);
    platform::SetMainWindow(&g_window);
    return true;
}

bool SelectVideoMode() {
    if (kit::EngineGetNumSubSystems() == 0) return false;
    const int subsystem = kit::EngineGetCurrentSubSystem();
    const int count = kit::EngineGetNumVideoModes();
    int index = 0;
    for (; index < count; ++index) {
        kit::VideoMode m;
        kit::EngineGetVideoModeInfo(index, &m);
        if ((m.flags & kit::VideoMode::kExclusive) && m.width == 1024 && m.height == 768) break;
    }
    if (!kit::EngineSetSubSystem(subsystem) || !kit::EngineSetVideoMode(index)) return false;
    kit::VideoMode chosen;
    if (kit::EngineGetVideoModeInfo(kit::EngineGetCurrentVideoMode(), &chosen) &&
        (chosen.flags & kit::VideoMode::kExclusive)) {
        g_app_settings.width = chosen.width;
        g_app_settings.height = chosen.height;
        g_full_screen = true;
    }
    return true;
}

bool StartRenderWare(platform::Window* window) {
    // No file system or native textures of the kit's own to install.
    if (!kit::EngineInit()) return false;
    if (!models::AttachModelPlugins()) return false;
    if (!kit::EngineOpen(window)) return false;
    std::string error;
    // A failure from here on stops the kit again, so that no device outlives
    // the window its GL context belongs to.
    auto fail = [] {
        SetGammaLink(nullptr);
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        return false;
    };
    if (!SelectVideoMode() || !kit::EngineStart(&error) || !RegisterImageFormats()) {
        if (!error.empty()) platform::DebugPrintf("StartRenderWare() - %s\n", error.c_str());
        return fail();
    }
    SetGammaLink(&g_device_gamma);
    kit::ResourcesSetArenaSize(4u << 20);  // its result is not tested
    CameraClass& camera = BattleCamera();
    camera.Create(g_app_settings.width, g_app_settings.height, true);
    if (!camera.GetRwCamera()) return fail();
    camera.SetFarClipPlane(kFarClip);
    camera.SetNearClipPlane(kNearClip);
    OpenConsole();  // its result is not tested
    CreateStartWorld(camera.GetRwCamera());
    camera.SetWorld(g_start_world);
    g_last_frame_stamp = GetTimeMs();
    return true;
}

bool InitApplication() {
    platform::KeepLargeBlocksApart();
    // The version text reads the string table, so it is built here and not
    // during static initialisation.
    BuildVersionText();
    ReadInstallFolder();
    FindVideoFolder();
    ParseCommandLine();
    // CoInitialize: no COM on this platform.
    InitAppSettings();
    if (!RegisterAppWindowClass()) return false;
    if (!CreateAppWindow()) return false;
    if (!StartRenderWare(&g_window)) {
        const char* text = platform::StringResource(kTextNo3DEnvironment);
        platform::ShowMessageBox(text ? text : "", kErrorCaption, platform::MsgBoxIcon::Error);
        g_window.Destroy();
        g_app_settings.quit = 1;
        return false;
    }
    g_statistics_charset = kit::Charset::Create({0, 0, 0, 255}, {255, 255, 255, 255});
    if (!g_statistics_charset) {
        ShowErrorMessage("Cannot create raster chraset.");
        return false;
    }
    if (g_full_screen) g_window.SetFullScreen(true);
    const CameraClass::Rect view{0, 0, g_app_settings.width, g_app_settings.height};
    BattleCamera().SetViewWindow(&view, 0.7f, 4.0f / 3.0f);
    g_window.Show();
    g_window.WarpMouse(g_app_settings.width * 0.5f, g_app_settings.height * 0.5f);
    g_performance_timer.Initialise();
    // In this order, each held by one global pointer. The keyboard and
    // mouse of the window come first: the input devices read them.
    g_input_device = platform::CreateSdlInputDevice(&g_window);
    platform::SetInputDevice(g_input_device.get());
    g_direct_input = new DirectInputClass;
    g_direct_input->Initialize();  // its result is not tested
    g_input = new InputClass;
    g_input->Initialize();
    // The world reaches the model instances and the model reader through these.
    EnvironmentHandles handles;
    if (!StartEnvironment(BattleCamera().GetRwCamera(), true, &handles)) return false;
    g_texture_manager = handles.textures;
    g_sound_system = handles.sound;
    SetSoundListenerLink(&TheGameSound());
    TextureManager::ApplyTextureSearchPaths();
    ScreenImageClass::SetTextureManager(g_texture_manager);
    new InterfaceControllerClass;  // the screen stack
    g_input_controller = new InputControllerClass(g_input);
    g_mouse_cursor = new MouseCursorClass;
    SetConsoleStatisticsSwitch(&g_loop.show_statistics);
    StartBattleInterface();  // the unit markers, order arrows and paths, the order builder
    g_world_skirt = new SkirtClass;
    g_world_rain = new RainClass;  // falls only while a battle in rain is shown
    // HG_Util start-up (creates HG_Util::Random); HG_Net::Initialize, which
    // creates the session manager and hands the loop its pacing, and the
    // session's links up for it (the message box and the network screens);
    // InitTrees.
    // Every library's class registration, then the factory check: a class
    // left out fails the start here, not a peer's packet much later.
    if (!RegisterGameClasses()) return false;
    HG_Net::Machine machine;
    machine.session_port = SessionPortSetting();
    HG_Net::Initialize(machine);
    HG_Net::SetSessionScreenLink(&TheSessionScreens());
    HG_Net::SetSessionAudioLink(&TheGameSound());
    HG_Net::SetComputerPlayerLink(&SAI::TheComputerPlayer());
    HG_Net::SetBattleOrderLink(&GameBattleOrders());
    // The battle load fills the strategic map through the computer player's link.
    SetStrategicLink(&SAI::GetMapLink());
    InitTrees();
    // The start seed seeds the kit's generator.
    g_start_seed = static_cast<uint32_t>(g_performance_timer.GetMilliseconds());
    platform::RpRandomSeed(g_start_seed);
    HG_Net::g_session_manager->SetSeed(static_cast<int32_t>(g_start_seed));  // the seed a joining client gets
    init_game_tables();
    RegisterFrontEndScreens();
    RegisterScreen(FrontScreen::Battle, &g_in_game_screen);
    SetBattleScreenLink(&g_after_battle_screens);
    SetInputLink(&g_program_input_link);  // over the battle interface's own
    RegisterScreen(FrontScreen::Editor, &g_editor_screen);
    g_interface_controller->Start(IntroScreen());
    platform::crt_srand(g_start_seed);
    open_audio(&g_window, 24, "Data\\Music", "Data\\Effects", nullptr, 1);  // its result is not tested
    HG_UI::SetGadgetSoundLink(&TheGameSound());
    // From here a display that goes away ends the program as a closed window
    // does, with the options kept. Armed last: the GL driver and the audio
    // have registered their exit handlers by now, and this one, registered
    // after them, runs before them (they may wait on the dead display).
    platform::EndWithTheDisplay([] {
        if (g_options) g_options->Save();
    });
    return true;
}

namespace {

// The end of the shutdown, which a failed start takes too: the kit,
// the window and the video system, in this order, so that no GL context,
// display connection or driver thread outlives the program.
void StopKitAndWindow() {
    SetGammaLink(nullptr);
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    // DestroyWindow (no COM to uninitialise).
    g_window.Destroy();
    platform::QuitVideo();
}

// A failed start lets go of the devices it had opened.
void AbandonStart() {
    platform::StopEndingWithTheDisplay();
    platform::SetInputDevice(nullptr);
    g_input_device.reset();
    StopKitAndWindow();
}

}  // namespace

bool ShutdownApplication() {
    HG_UI::SetGadgetSoundLink(nullptr);
    close_audio();
    free_game_tables();  // saves the options
    delete g_mouse_cursor;
    g_mouse_cursor = nullptr;
    delete g_world_skirt;
    g_world_skirt = nullptr;
    delete g_world_rain;
    g_world_rain = nullptr;
    // A battle, or the world a map preview loaded with its buildings (whose
    // models must leave before every instance left is cleaned up), ends
    // through the battle's door.
    if (battle_view().Loaded() || battle_view().Scenario()) EndGameBattle(SessionBattleTurn());
    if (g_statistics_charset) g_statistics_charset->Destroy();
    g_statistics_charset = nullptr;
    if (g_interface_controller) g_interface_controller->PopAll();
    // Input and the battle interface.
    delete g_direct_input;
    g_direct_input = nullptr;
    StopBattleInterface();
    SetBattleScreenLink(nullptr);
    delete g_input_controller;
    g_input_controller = nullptr;
    delete g_input;
    g_input = nullptr;
    // ShutdownEnvironmentSystem, ShutdownTrees, HG_Net::Shutdown, HG_Util
    // shutdown.
    ScreenImageClass::SetTextureManager(nullptr);
    SetSoundListenerLink(nullptr);
    ShutdownEnvironmentSystem();
    g_sound_system = nullptr;
    g_environment_settings = nullptr;
    g_texture_manager = nullptr;
    if (GetInputLink() == &g_program_input_link) SetInputLink(nullptr);
    ShutdownTrees();
    HG_Net::Shutdown();
    HG_Net::SetSessionScreenLink(nullptr);
    HG_Net::SetSessionAudioLink(nullptr);
    HG_Net::SetComputerPlayerLink(nullptr);
    HG_Net::SetBattleOrderLink(nullptr);
    HG_Util::Shutdown();
    CameraClass& camera = BattleCamera();
    if (g_start_world && camera.GetRwCamera()) g_start_world->RemoveCamera(camera.GetRwCamera());
    // Every model instance left (reported when still in the world).
    CleanupAllClumps();
    SetWorldModelLink(nullptr);
    if (g_start_world) g_start_world->Destroy();
    g_start_world = nullptr;
    camera.Destroy();
    CloseConsole();
    delete g_interface_controller;
    platform::SetInputDevice(nullptr);
    g_input_device.reset();
    StopKitAndWindow();
    platform::StopEndingWithTheDisplay();
    return true;
}

int WindowProc(const platform::WindowEvent& msg) {
    g_mouse_wheel.middle_held = 0;
    switch (msg.type) {
        case platform::WindowEvent::Repaint:
            if (gfx::Device* dev = kit::EngineDevice()) dev->ForgetShownFrame();
            return 0;
        case platform::WindowEvent::Activate:
            if (gfx::Device* dev = kit::EngineDevice()) dev->ForgetShownFrame();
            g_app_window.active = msg.active;
            g_app_window.minimised = msg.minimised;
            g_app_window.loop_running = !msg.minimised;
            return 0;
        case platform::WindowEvent::ActivateApp:
            if (g_app_window.no_activate_app_yet) {
                g_app_window.no_activate_app_yet = 0;
                return 0;
            }
            if (g_app_settings.quit == 0) {
                if (msg.active) ActivateApplication();
                else DeactivateApplication();
            }
            return 0;
        case platform::WindowEvent::CloseRequest:
            PostQuit(0);
            return 0;
        case platform::WindowEvent::MouseWheel:
            g_mouse_wheel.delta = msg.wheel_delta;
            g_mouse_wheel.middle_held = msg.middle_button;
            if (msg.middle_button) g_mouse_wheel.middle_delta = msg.wheel_delta;
            return 0;
        default:
            return 0;
    }
}

int HedgerowMain(int argc, char** argv) {
    SetCommandLine(argc, argv);
    if (!InitApplication()) {
        platform::ShowMessageBox("Error in initialization!", kErrorCaption, platform::MsgBoxIcon::Error);
        AbandonStart();
        return 1;  // a failed start is a failure to the shell
    }
    int result = RunMessageLoop(g_window);
    platform::DebugPrintf("RunMessageLoop() - %llu ticks, %llu frames\n",
                          static_cast<unsigned long long>(g_loop.total_ticks),
                          static_cast<unsigned long long>(g_loop.total_frames));
    ShutdownApplication();
    return result;
}
