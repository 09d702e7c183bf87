// screen_kit.h -- what the front-end screens build their gadgets with.
//
// The screens are laid out in absolute pixels of the 1024 x 768 screen; the
// background picture carries every control's idle look, and a gadget holds
// only the pictures of its other states. These helpers make a gadget with
// its rectangle, pictures and sounds in one call, and switch it on and off
// the way every screen does.
#pragma once
#include <initializer_list>
#include <string_view>

#include "ui/game_window.h"
#include "ui/text_edit.h"
#include "util/font.h"

namespace front {

using HG_Util::Rect;

struct Picture {
    int slot;
    const char* file;
    int load_flags = 0;
};

struct Sounds {
    const char* click = nullptr;
    const char* hover = nullptr;
};

RefPtr<HG_UI::Button> MakeButton(const Rect& rect, std::initializer_list<Picture> pictures, Sounds sounds = {});
RefPtr<HG_UI::Switch> MakeSwitch(const Rect& rect, std::initializer_list<Picture> pictures, Sounds sounds = {});
// A gadget whose state the screen sets, with `slots` picture slots.
RefPtr<HG_UI::Gadget> MakePlain(const Rect& rect, int slots, std::initializer_list<Picture> pictures,
                                Sounds sounds = {});

struct TextStyle {
    const char* font = "Times_AA_14";
    float scale = 1.0f;
    int alignment = 0;  // 0 left, 1 right
    int max_length = 0;
    int r = 0, g = 0, b = 0, a = 255;
    const char* allowed = nullptr;
};
// A text field; disabled ones only display.
RefPtr<HG_UI::TextEdit> MakeText(const Rect& rect, const TextStyle& style, std::string_view text, bool enabled);

// Disabling clears the enabled, hover, pressed and clicked bytes.
void Disable(HG_UI::Gadget* g);
void Enable(HG_UI::Gadget* g);
void SetEnabled(HG_UI::Gadget* g, bool enabled);

// The gadget at the index was left-clicked in this tick's input.
bool Clicked(const GameWindowClass& w, unsigned index);
bool RightClicked(const GameWindowClass& w, unsigned index);
bool Hovered(const GameWindowClass& w, unsigned index);

// The skip input of the start-up screens: Space, Escape, Enter, keypad Enter
// or the left mouse button held down at this moment or pressed this tick.
bool SkipInputHeld();
// A key pressed during this tick.
bool KeyPressed(int code);

// Loads a font and takes a reference (null when missing).
RefPtr<HG_Util::Font> LoadFont(const char* name);

// DirectInput key codes the screens test.
inline constexpr int kKeyEscape = 1, kKeyEnter = 28, kKeySpace = 57, kKeyPadEnter = 156, kKeyUp = 200,
                     kKeyDown = 208;

}  // namespace front
