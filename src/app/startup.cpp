// startup.cpp -- start-up, the window procedure, focus changes and shutdown.
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "platform/settings.h"
#include "platform/stringtable.h"
#include "battle/battle.h"
#include "battle/databases.h"
#include "battle/scenario.h"
#include "util/util.h"
#include "util/app_state.h"
#include "util/session_link.h"
#include "util/small_utils.h"
#include "util/timers.h"
#include "util/video_folder.h"
#include "world/registry.h"

AppWindowState g_app_window;
bool g_full_screen = false;
uint32_t g_start_seed = 0;

namespace {

constexpr char kErrorCaption[] = "Hedgerow Application Error";
constexpr int kTextNo3DEnvironment = 58;  // "Could not Initialize the 3D Environment."

platform::Window g_window;

IdleSession g_idle_session;

platform::Settings LoadInstallSettings() {
    platform::Settings s;
    s.Load();
    return s;
}

// The application loses the focus.
void DeactivateApplication() {
    // Keep the camera position (CameraClass::GetPosition), point the camera
    // from the origin along -z, far clip 0.1, near clip 0.05 -- with the
    // battle camera. The frame then shows only the clear colour.
    Render(platform::MainWindow());
    // Far clip 1200, near clip 0.5 again -- with the battle camera.
    if (g_app_window.loop_running) {
        // Silence sound: stop_music, stop_all_sounds -- with audio.
    }
}

// The application gets the focus back.
void ActivateApplication() {
    // HG_Util::Texture::EvictManagedTextures -- with the textures.
    // Put the kept position back into the camera frame's matrix -- with the
    // battle camera.
    // Resume sound (ambience or menu music) -- with the sound effects.
}

}  // namespace

void ReadInstallFolder() {
    platform::Settings s = LoadInstallSettings();
    if (auto path = s.GetString("Install Path"); path && !path->empty()) {
        if (platform::ChangeFolder(*path)) platform::SetDataFolder(platform::CurrentFolder());
    }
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
    std::vector<platform::DisplayMode> modes = platform::ListDisplayModes();
    if (modes.empty()) return false;  // no rendering sub-system
    size_t index = 0;
    while (index < modes.size() && !(modes[index].exclusive && modes[index].width == 1024 && modes[index].height == 768))
        ++index;
    if (index == modes.size()) return false;
    const platform::DisplayMode& mode = modes[index];
    if (mode.exclusive) {
        g_app_settings.width = mode.width;
        g_app_settings.height = mode.height;
        g_full_screen = true;
    }
    return true;
}

bool StartRenderWare(platform::Window* window) {
    // 1. RwEngineInit; 2. no file system, no native textures; 3.
    //    AttachRenderWarePlugins -- with the 3D kit.
    // 4. RwEngineOpen on the window: its GL context.
    std::string error;
    if (!window->CreateGLContext(&error)) {
        platform::DebugPrintf("StartRenderWare() - %s\n", error.c_str());
        return false;
    }
    // 5. SelectVideoMode, RwEngineStart, RegisterImageFormats; on failure
    //    RwEngineClose and RwEngineTerm.
    if (!SelectVideoMode()) {
        platform::DebugOutput("StartRenderWare() - no exclusive 1024 x 768 video mode.\n");
        return false;
    }
    // 6. Resource arena of 4 MB; 7. CameraClass::Create (width, height,
    //    z-buffer), failing without a kit camera; 8. far clip 1200, near clip
    //    0.5 -- with the 3D kit and the battle camera.
    // 9. Open the debug console window -- with the console.
    // 10. CreateStartWorld -- with the 3D kit.
    // 11. The loop's first frame stamp.
    g_last_frame_stamp = GetTimeMs();
    return true;
}

bool InitApplication() {
    // The version text reads the string table, so it is built here and not
    // during static initialisation.
    BuildVersionText();
    ReadInstallFolder();  // 1
    FindVideoFolder();    // 2
    ParseCommandLine();   // 3
    // 4. CoInitialize: no COM on this platform.
    InitAppSettings();  // 5
    if (!RegisterAppWindowClass()) return false;  // 6
    if (!CreateAppWindow()) return false;         // 7
    if (!StartRenderWare(&g_window)) {            // 8
        const char* text = platform::StringResource(kTextNo3DEnvironment);
        platform::ShowMessageBox(text ? text : "", kErrorCaption, platform::MsgBoxIcon::Error);
        g_window.Destroy();
        g_app_settings.quit = 1;
        return false;
    }
    // 9. The statistics character set (RtCharsetCreate, black on white); on
    //    failure ShowErrorMessage "Cannot create raster chraset." and fail --
    //    with the 3D kit.
    if (g_full_screen) g_window.SetFullScreen(true);  // 10
    // 11. CameraClass::SetViewWindow (0, 0, width, height), view window 0.7,
    //     aspect 4/3 -- with the battle camera.
    g_window.Show();  // 12
    g_window.WarpMouse(g_app_settings.width * 0.5f, g_app_settings.height * 0.5f);
    g_performance_timer.Initialise();  // 13
    // 14. In this order, each held by one global pointer:
    //   DirectInputClass, then DirectInputClass::Initialize (result not tested);
    //   InputClass and its set-up;
    //   the environment system: InitEnvironmentSystem {sky, the kit camera,
    //     the start world} -- false fails start-up -- then
    //     GetEnvironmentHandles (keep the settings and the texture manager)
    //     and ApplyTextureSearchPaths;
    //   InterfaceControllerClass (the screen stack);
    //   InputControllerClass with the InputClass object;
    //   MouseCursorClass;
    //   SoldierDataGraphicsController, ArrowGraphicsClass, OrderPathPool,
    //     OrderBuilderClass (battle interface);
    //   SkirtClass (world skirt).
    // 15. HG_Util start-up (creates HG_Util::Random); HG_Net::Initialize, which
    //     creates the session manager -- until it exists the loop runs on the
    //     idle session; InitTrees.
    // Every library's class registration, then the factory check: a class
    // left out fails the start here, not a peer's packet much later.
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    if (!HG_Util::Initialize()) return false;
    SetSessionLink(&g_idle_session);
    // 16. The start seed seeds the kit's generator.
    g_start_seed = static_cast<uint32_t>(g_performance_timer.GetMilliseconds());
    platform::RpRandomSeed(g_start_seed);
    init_game_tables();  // 17
    // 18. InterfaceControllerClass::Start: the fade picture and the intro
    //     video screen, which leads to the first screen -- screen stack.
    platform::crt_srand(g_start_seed);  // 19
    // 20. open_audio (window, 24 channels, "Data\\Music", "Data\\Effects", no
    //     extra path, 1); result not tested -- with audio.
    return true;
}

bool ShutdownApplication() {
    // 1. close_audio -- with audio.
    free_game_tables();  // 2: saves the options
    // 3. Delete the mouse cursor and the world skirt.
    if (g_battle_loaded) unload_battle();  // 4
    // 5. RtCharsetDestroy. 6. Pop every screen. 7. Delete
    //    DirectInputClass, OrderBuilderClass, OrderPathPool,
    //    ArrowGraphicsClass, SoldierDataGraphicsController,
    //    InputControllerClass, InputClass.
    // 8. ShutdownEnvironmentSystem, ShutdownTrees, HG_Net::Shutdown, HG_Util
    //    shutdown.
    SetSessionLink(nullptr);
    HG_Util::Shutdown();
    // 9. Remove the camera from the start world. 10. free_buildings, then
    //    CleanupAllClumps (reports model instances left in the world). 11.
    //    Destroy the start world and the camera, close the console window,
    //    delete InterfaceControllerClass. 12. RwEngineStop, RwEngineClose,
    //    RwEngineTerm -- with their owners.
    // 13. DestroyWindow (no COM to uninitialise).
    g_window.Destroy();
    platform::QuitVideo();
    return true;
}

int WindowProc(const platform::WindowEvent& msg) {
    g_mouse_wheel.middle_held = 0;
    switch (msg.type) {
        case platform::WindowEvent::Activate:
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
        return 1;  // a failed start is a failure to the shell
    }
    int result = RunMessageLoop(g_window);
    platform::DebugPrintf("RunMessageLoop() - %llu ticks, %llu frames\n",
                          static_cast<unsigned long long>(g_loop.total_ticks),
                          static_cast<unsigned long long>(g_loop.total_frames));
    ShutdownApplication();
    return result;
}
