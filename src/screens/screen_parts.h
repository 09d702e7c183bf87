// screen_parts.h -- what the front-end screens build their pages from:
// gadgets with their pictures and sounds, the string table's texts, and the
// screen changes that pop and push on the screen stack.
#pragma once
#include <initializer_list>
#include <string>

#include "ui/game_window.h"
#include "ui/gadget.h"
#include "ui/text_edit.h"
#include "util/hgstring.h"
#include "util/refptr.h"

namespace screens {

using HG_Util::Rect;

// A picture of a gadget's state.
struct StatePicture {
    int slot;
    const char* file;
};

// Black is transparent in the gadgets' pictures: the cut shapes show the
// background under them.
inline constexpr int kGadgetLoadFlags = 8;

RefPtr<HG_UI::Button> MakeButton(const Rect& rect, std::initializer_list<StatePicture> pictures,
                                 const char* hover_sound, const char* click_sound,
                                 int load_flags = kGadgetLoadFlags);
RefPtr<HG_UI::Switch> MakeSwitch(const Rect& rect, std::initializer_list<StatePicture> pictures,
                                 const char* click_sound, int state);
// A picture gadget that shows the state the screen sets.
RefPtr<HG_UI::Gadget> MakePlain(const Rect& rect, std::initializer_list<StatePicture> pictures, int state,
                                int load_flags = kGadgetLoadFlags);
// A text field in a bitmap font.
RefPtr<HG_UI::TextEdit> MakeField(const Rect& rect, const char* font, int max_length, float scale, int r, int g,
                                  int b, int a);
// Takes away the mouse and its clicks (a read-only field, a closed button).
void Disable(HG_UI::Gadget& gadget);
void Enable(HG_UI::Gadget& gadget);

// The picture in slot 0 over the whole screen, drawn first.
void SetFullScreenBackground(GameWindowClass& window, const char* file);

// The string table's text, "" for an id without one.
HG_Util::String Text(int id);

// Whether the gadget at the index was clicked in this tick's input.
bool Clicked(const GameWindowClass& window, unsigned index);

// Screen changes. A null screen is not pushed (a screen of a part of the
// program that is not there).
void PopEveryScreen();
void PopScreen();
void PushScreen(GameWindowClass* screen);

// The keyboard's pressed-this-tick state by DirectInput code (in the input
// handling), and held states: held now or pressed at some moment of this
// tick, so that a tap between two polls counts as held (also in updates).
bool KeyPressed(int code);
bool KeyHeld(int code);
bool LeftButtonHeld();

}  // namespace screens
