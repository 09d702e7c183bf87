// gadget.cpp -- mouse handling and states of the gadgets.
#include "ui/gadget.h"

namespace HG_UI {

// Tracks the mouse over on-screen controls and picks the picture each one shows. Mouse moves set
// hovered, presses and releases turn it into pressed and clicked flags, and the Update of a Button
// or a Switch derives from these the state that Render uses as an index into pictures. Update
// therefore belongs after the mouse handling and before Render.
HG_DEFINE_CLASS(Gadget, HG_Util::Object, "Gadget")
HG_DEFINE_CLASS(Button, Gadget, "Button")
HG_DEFINE_CLASS(Switch, Gadget, "Switch")

namespace {
GadgetSoundLink* g_gadget_sound_link = nullptr;
}  // namespace

void SetGadgetSoundLink(GadgetSoundLink* link) { g_gadget_sound_link = link; }
GadgetSoundLink* GetGadgetSoundLink() { return g_gadget_sound_link; }

Gadget::~Gadget() = default;

void Gadget::PlaySound(const HG_Util::String& name) const {
    if (!muted && !name.IsEmpty() && g_gadget_sound_link) g_gadget_sound_link->PlayGadgetSound(name.c_str());
}

void Gadget::Select() { selected = 1; }
void Gadget::Deselect() { selected = 0; }

void Gadget::Render() {
    if (hidden || state < 0 || state >= int(pictures.size())) return;
    if (HG_Util::Bitmap* b = pictures[size_t(state)].Get()) b->Draw(0);
}

void Gadget::OnMouseMove(int x, int y) {
    if (!enabled) return;
    const uint8_t was = hovered;
    // The edges are inclusive, so a rectangle from 10 to 20 covers 11 columns.
    hovered = x >= hit_rect.left && x <= hit_rect.right && y >= hit_rect.top && y <= hit_rect.bottom;
    if (!was && hovered) PlaySound(hover_sound);
}

void Gadget::OnLeftButtonDown() {
    if (enabled && hovered) left_pressed = 1;
}

void Gadget::OnLeftButtonUp() {
    if (!enabled) return;
    // A click needs both press and release over the gadget. Leaving and coming back with the
    // button down still clicks; releasing outside does not.
    if (hovered && left_pressed) left_clicked = 1;
    left_pressed = 0;
    if (left_clicked) PlaySound(click_sound);
}

void Gadget::OnRightButtonDown() {
    if (enabled && hovered) right_pressed = 1;
}

void Gadget::OnRightButtonUp() {
    if (!enabled) return;
    if (hovered && right_pressed) right_clicked = 1;
    right_pressed = 0;
    if (right_clicked) PlaySound(right_click_sound);
}

void Gadget::SetRect(const Rect* rect) {
    if (!rect) return;
    draw_rect = *rect;
    // Replaces a separate hit area too, so SetHitRect has to come after SetRect.
    hit_rect = *rect;
    for (RefPtr<HG_Util::Bitmap>& b : pictures) {
        if (!b) continue;
        b->dest = *rect;
        b->dirty = 1;
    }
}

void Gadget::SetHitRect(const Rect* rect) {
    if (rect) hit_rect = *rect;
}

void Gadget::SetBitmap(int slot, const HG_Util::String& file_name, int load_flags) {
    if (slot < 0) return;
    if (int(pictures.size()) <= slot) pictures.resize(size_t(slot) + 1);
    if (file_name.IsEmpty()) {
        pictures[size_t(slot)].Release();
        return;
    }
    RefPtr<HG_Util::Bitmap> b = new HG_Util::Bitmap(file_name.c_str(), load_flags);
    // A picture loaded later takes the current rectangle, so SetRect may come before or after
    // loading.
    b->dest = draw_rect;
    b->dirty = 1;
    pictures[size_t(slot)] = b;
}

void Gadget::SetBitmapCount(int count) {
    if (count >= 0) pictures.resize(size_t(count));
}

Button::Button() { pictures.resize(4); }

void Button::Update(float) {
    if (manual_state) return;
    // Disabled wins over pressed, and pressed over hovered. Without a picture in slot 2, hovering
    // falls back to state 0.
    if (!enabled) state = 3;
    else if (hovered && left_pressed) state = 1;
    else if (hovered && pictures.size() > 2 && pictures[2]) state = 2;
    else state = 0;
}

Switch::Switch() {
    pictures.resize(4);
    state = 0;
}

void Switch::Update(float) {
    if (manual_state) return;
    // States 2 and 3 are the disabled forms of 0 and 1, so the setting survives: 1 becomes 3 and
    // returns to 1 when enabled.
    if (!enabled) {
        if (state == 0) state = 2;
        else if (state == 1) state = 3;
        return;
    }
    if (state == 2) state = 0;
    else if (state == 3) state = 1;
    // The flag must be cleared before the next Update, or the switch flips back.
    if (left_clicked) {
        if (state == 0) state = 1;
        else if (state == 1) state = 0;
    }
}

}  // namespace HG_UI
