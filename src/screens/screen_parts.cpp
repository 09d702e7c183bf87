// screen_parts.cpp -- gadget builders, texts and screen changes.
#include "screens/screen_parts.h"

#include "platform/stringtable.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"

namespace screens {

namespace {

// Supplies the parts a screen is made of: gadgets, a full-screen background, table texts and moves
// on the screen stack. The Make functions return a gadget that the screen then puts into its
// window by index, and Clicked later reads it back by the same index. The helpers for screens,
// keys and buttons test the global controller or input object first, so without one they do
// nothing or answer false.
void SetPictures(HG_UI::Gadget& g, std::initializer_list<StatePicture> pictures, int load_flags) {
    for (const StatePicture& p : pictures) g.SetBitmap(p.slot, p.file, load_flags);
}

}  // namespace

RefPtr<HG_UI::Button> MakeButton(const Rect& rect, std::initializer_list<StatePicture> pictures,
                                 const char* hover_sound, const char* click_sound, int load_flags) {
    RefPtr<HG_UI::Button> b = new HG_UI::Button;
    b->SetRect(&rect);
    SetPictures(*b, pictures, load_flags);
    if (hover_sound) b->hover_sound = hover_sound;
    if (click_sound) b->click_sound = click_sound;
    return b;
}

RefPtr<HG_UI::Switch> MakeSwitch(const Rect& rect, std::initializer_list<StatePicture> pictures,
                                 const char* click_sound, int state) {
    RefPtr<HG_UI::Switch> s = new HG_UI::Switch;
    s->SetRect(&rect);
    // Switches have no load flag parameter: their pictures use the transparent default.
    SetPictures(*s, pictures, kGadgetLoadFlags);
    if (click_sound) s->click_sound = click_sound;
    // The caller passes the starting state so that the switch agrees with what the screen shows
    // when it opens.
    s->state = state;
    return s;
}

RefPtr<HG_UI::Gadget> MakePlain(const Rect& rect, std::initializer_list<StatePicture> pictures, int state,
                                int load_flags) {
    RefPtr<HG_UI::Gadget> g = new HG_UI::Gadget;
    g->SetRect(&rect);
    SetPictures(*g, pictures, load_flags);
    g->state = state;
    g->manual_state = 1;
    return g;
}

RefPtr<HG_UI::TextEdit> MakeField(const Rect& rect, const char* font, int max_length, float scale, int r, int g,
                                  int b, int a) {
    RefPtr<HG_UI::TextEdit> f = new HG_UI::TextEdit;
    f->SetFont(font);
    f->SetTextScale(scale);
    f->SetColor(r, g, b, a);
    f->SetMaxLength(max_length);
    f->SetRectFromRect(&rect);
    return f;
}

// Clearing the click flags along with enabled makes Clicked answer false for the rest of this
// tick.
void Disable(HG_UI::Gadget& g) {
    g.enabled = 0;
    g.hovered = 0;
    g.left_pressed = g.right_pressed = 0;
    g.left_clicked = g.right_clicked = 0;
}

void Enable(HG_UI::Gadget& g) { g.enabled = 1; }

void SetFullScreenBackground(GameWindowClass& window, const char* file) {
    window.SetPicture(0, file, 0);
    // The slot can be empty after SetPicture; then there is no rectangle to set.
    if (HG_Util::Bitmap* b = window.pictures[0].Get()) {
        b->dest = Rect{0, 0, 1024, 768};
        // dest was written directly, so the change has to be flagged by hand.
        b->dirty = 1;
    }
    window.SetBackground(0);
}

HG_Util::String Text(int id) {
    // An id without a text gives null, which is turned into "" before a String is built from it.
    const char* t = platform::StringResource(id);
    return HG_Util::String(t ? t : "");
}

bool Clicked(const GameWindowClass& window, unsigned index) {
    const HG_UI::Gadget* g = window.GetGadget(index);
    return g && g->left_clicked;
}

void PopEveryScreen() {
    // The loop below ends when Top gives null, so it relies on Pop shortening the stack.
    if (!g_interface_controller) return;
    while (g_interface_controller->Top()) g_interface_controller->Pop();
}

void PopScreen() {
    if (g_interface_controller) g_interface_controller->Pop();
}

void PushScreen(GameWindowClass* screen) {
    if (g_interface_controller && screen) g_interface_controller->Push(screen, 0);
}

bool KeyPressed(int code) {
    // Codes outside 0 to 255 answer false before the keyboard state is asked.
    return g_input && g_input->Keyboard() && code >= 0 && code < 256 && g_input->Keyboard()->WasKeyPressed(code);
}

bool KeyHeld(int code) { return g_direct_input && g_direct_input->KeyWentDown(code); }

bool LeftButtonHeld() { return g_direct_input && g_direct_input->ButtonWentDown(0); }

}  // namespace screens
