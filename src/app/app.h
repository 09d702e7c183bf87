// app.h -- start-up, the window procedure and shutdown.
//
// HedgerowMain (the Windows game's WinMain) reads the install settings and the
// command line, opens the 1024 x 768 window, starts the 3D kit on it, creates
// the program's long-lived objects in a fixed order, runs the message loop
// (main_loop.h) and releases everything in a fixed order afterwards.
#pragma once
#include <cstdint>

#include "platform/window.h"
#include "game/game_start.h"

namespace kit {
class Charset;
class World;
}  // namespace kit
class EnvironmentSettingsClass;
class TextureManager;
class SoundSystemClass;

// The window-state bytes the window procedure keeps and the loop reads.
struct AppWindowState {
    uint8_t active = 1;               // the window is the active one
    uint8_t minimised = 0;
    uint8_t loop_running = 1;         // cleared while minimised: the loop waits for messages
    uint8_t no_activate_app_yet = 1;  // the first WM_ACTIVATEAPP is ignored
};
extern AppWindowState g_app_window;

extern bool g_full_screen;     // the chosen video mode is exclusive (full screen)
extern uint32_t g_start_seed;  // performance counter ms, taken once at start-up
extern kit::Charset* g_statistics_charset;     // black on white, for the statistics line
// Copied from the environment's handles at start-up.
extern TextureManager* g_texture_manager;
extern SoundSystemClass* g_sound_system;

// The entry point: 0 after a normal end, 1 when start-up failed.
int HedgerowMain(int argc, char** argv);

bool InitApplication();
bool ShutdownApplication();

// Start-up steps, each used once.
void ReadInstallFolder();
void FindVideoFolder();
// The install settings' "Session Port" (1944 when absent or not a port).
int SessionPortSetting();
bool InitAppSettings();
bool RegisterAppWindowClass();
bool CreateAppWindow();
bool StartRenderWare(platform::Window* window);
bool SelectVideoMode();

// Reacts to one message: activation, minimising, close, the wheel.
int WindowProc(const platform::WindowEvent& msg);
