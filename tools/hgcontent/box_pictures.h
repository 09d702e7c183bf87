// box_pictures.h -- the message box: its olive-drab steel plate with a dark
// recess for the text, and the khaki OK and Cancel buttons with stencilled
// labels. Black is transparent in all of them (the chamfered corners).
#pragma once
#include <string>

#include "hgcontent/pictures.h"

namespace content::pictures {

inline constexpr int kBoxWidth = 250, kBoxHeight = 150;
inline constexpr int kOkWidth = 65, kOkHeight = 28;
inline constexpr int kCancelWidth = 94, kCancelHeight = 25;
// Where the idle Cancel button lies on the Cancel window.
inline constexpr int kCancelLeft = 75, kCancelTop = 110;

struct BoxPictures {
    Picture ok_window, cancel_window;
    Picture ok_idle, ok_pressed, cancel_pressed;
};

// False with *error when the label font cannot be read.
bool DrawBoxPictures(BoxPictures* out, std::string* error);

// menus\common\OK_Window.bmp, Cancel_Window.bmp and menus\Gizmos\OK_Unpressed.bmp,
// OK_But1.bmp, Cancel_Brf.bmp.
bool WriteBoxPictures(const std::string& out);

}  // namespace content::pictures
