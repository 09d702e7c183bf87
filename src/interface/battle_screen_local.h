// battle_screen_local.h -- what the battle screen, its HUD and its pop-ups
// share: their keys, sounds and picture flags, and small gadget helpers.
#pragma once
#include <cstdint>

#include "battle/group.h"
#include "ui/console.h"
#include "ui/gadget.h"
#include "ui/input_state.h"
#include "util/texture.h"

namespace battle_screen_local {

// The DirectInput code of P.
inline constexpr uint8_t kKeyP = 0x19;
inline constexpr const char* kClickD = "ClickD.wav";
inline constexpr const char* kClickF = "ClickF.wav";
inline constexpr int kPictureFlags = HG_Util::Texture::kOneBitAlpha;

inline bool Pressed(uint8_t code) {
    const KeyboardStateClass* k = g_input ? g_input->Keyboard() : nullptr;
    return k && k->WasKeyPressed(code);
}
// The debug console's open flag: while it is set the screen ignores its keys.
inline bool ConsoleOpen() { return g_console_visible != 0; }

inline void Disable(HG_UI::Gadget& g) {
    g.enabled = 0;
    g.hovered = 0;
    g.left_pressed = g.right_pressed = 0;
    g.left_clicked = g.right_clicked = 0;
}

inline bool GroupOut(const full_group* g) { return g && g->out_state != 0; }

}  // namespace battle_screen_local
