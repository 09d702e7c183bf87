// screen_kit.cpp -- gadget builders and the input the screens poll.
#include "screens/screen_kit.h"

#include "ui/direct_input.h"
#include "ui/input_state.h"

namespace front {

namespace {

// Builds ready-made gadgets for the screens and answers their questions about input. The button,
// switch and plain builders allocate a gadget and hand it to Fill for its rectangle, pictures and
// sounds, while MakeText goes its own way because a text field needs font, colour and limits
// first. Clicked, RightClicked and Hovered read flags on a window's gadgets, so they belong after
// that window's input pass; SkipInputHeld asks the DirectInput device instead.
void Fill(HG_UI::Gadget& g, const Rect& rect, std::initializer_list<Picture> pictures, Sounds sounds) {
    g.SetRect(&rect);
    for (const Picture& p : pictures) g.SetBitmap(p.slot, p.file, p.load_flags);
    // A null sound is skipped, so the gadget keeps whatever its constructor gave it.
    if (sounds.click) g.click_sound = sounds.click;
    if (sounds.hover) g.hover_sound = sounds.hover;
}

}  // namespace

RefPtr<HG_UI::Button> MakeButton(const Rect& rect, std::initializer_list<Picture> pictures, Sounds sounds) {
    RefPtr<HG_UI::Button> b = new HG_UI::Button;
    Fill(*b, rect, pictures, sounds);
    return b;
}

RefPtr<HG_UI::Switch> MakeSwitch(const Rect& rect, std::initializer_list<Picture> pictures, Sounds sounds) {
    RefPtr<HG_UI::Switch> s = new HG_UI::Switch;
    Fill(*s, rect, pictures, sounds);
    return s;
}

RefPtr<HG_UI::Gadget> MakePlain(const Rect& rect, int slots, std::initializer_list<Picture> pictures,
                                Sounds sounds) {
    RefPtr<HG_UI::Gadget> g = new HG_UI::Gadget;
    // The slot count goes in before Fill, which stores the pictures by slot number.
    g->SetBitmapCount(slots);
    Fill(*g, rect, pictures, sounds);
    g->manual_state = 1;
    g->state = 0;
    return g;
}

RefPtr<HG_UI::TextEdit> MakeText(const Rect& rect, const TextStyle& style, std::string_view text, bool enabled) {
    RefPtr<HG_UI::TextEdit> t = new HG_UI::TextEdit;
    t->SetFont(style.font);
    t->SetTextScale(style.scale);
    t->SetAlignment(style.alignment);
    // A max_length of 0, the default style's value, leaves the field's own limit alone.
    if (style.max_length > 0) t->SetMaxLength(style.max_length);
    t->SetColor(style.r, style.g, style.b, style.a);
    if (style.allowed) t->SetAllowedChars(style.allowed);
    t->SetRectFromRect(&rect);
    t->SetText(HG_Util::String(std::string(text)), true);
    if (!enabled) Disable(t.Get());
    return t;
}

// Clicked and Hovered do not look at enabled, so the flags must be cleared too: a gadget disabled
// in the middle of a tick would otherwise still report its click.
void Disable(HG_UI::Gadget* g) {
    if (!g) return;
    g->enabled = 0;
    g->hovered = 0;
    g->left_pressed = g->right_pressed = 0;
    g->left_clicked = g->right_clicked = 0;
}

// Brings back the enabled flag alone; hover and clicks stay cleared until input sets them.
void Enable(HG_UI::Gadget* g) {
    if (g) g->enabled = 1;
}

void SetEnabled(HG_UI::Gadget* g, bool enabled) {
    if (enabled) Enable(g);
    else Disable(g);
}

bool Clicked(const GameWindowClass& w, unsigned index) {
    const HG_UI::Gadget* g = w.GetGadget(index);
    return g && g->left_clicked;
}

bool RightClicked(const GameWindowClass& w, unsigned index) {
    const HG_UI::Gadget* g = w.GetGadget(index);
    return g && g->right_clicked;
}

bool Hovered(const GameWindowClass& w, unsigned index) {
    const HG_UI::Gadget* g = w.GetGadget(index);
    return g && g->hovered;
}

// Asked in the update, after the tick's pressed flags are gone: the devices
// still hold the tick's presses, so a tap between two polls skips as a held
// key does.
bool SkipInputHeld() {
    if (!g_direct_input) return false;
    for (int key : {kKeySpace, kKeyEscape, kKeyEnter, kKeyPadEnter})
        if (g_direct_input->KeyWentDown(key)) return true;
    return g_direct_input->ButtonWentDown(0);
}

bool KeyPressed(int code) {
    const KeyboardStateClass* k = g_input ? g_input->Keyboard() : nullptr;
    return k && k->WasKeyPressed(code);
}

RefPtr<HG_Util::Font> LoadFont(const char* name) {
    RefPtr<HG_Util::Font> f;
    f = HG_Util::Font::Load(name);
    return f;
}

}  // namespace front
