// app_state.h -- application state that the layers below the application
// read or set: the quit flag (the main menu's exit sets it), the logical
// screen size, and the last mouse-wheel message (the battle camera reads it).
// The application's window procedure and start-up write them.
#pragma once
#include <cstdint>

struct AppSettings {
    const char* title = "Hedgerow";
    int32_t width = 1024;   // the chosen full-screen mode's size replaces these
    int32_t height = 768;
    int32_t quit = 0;       // non-zero ends the message loop at its next test
};
extern AppSettings g_app_settings;

// Written by the window procedure for every wheel message.
struct MouseWheelRecord {
    int16_t delta = 0;         // Win32 units, 120 a notch
    int16_t middle_delta = 0;  // the last delta seen while the middle button was held
    uint8_t middle_held = 0;   // this message had the middle button held; cleared for every message
};
extern MouseWheelRecord g_mouse_wheel;
