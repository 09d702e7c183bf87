// app_state.cpp
#include "util/app_state.h"

// Defines the shared application records, starting from the header's default values.
AppSettings g_app_settings;
MouseWheelRecord g_mouse_wheel;
