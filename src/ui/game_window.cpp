// game_window.cpp -- the screen base: input routing, drawing, the fade.
#include "ui/game_window.h"

#include "platform/kit/engine.h"
#include "platform/kit/texture.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/mouse_cursor.h"

namespace {
RefPtr<HG_Util::Bitmap> g_fade_bitmap;
}  // namespace

GameWindowClass::GameWindowClass(bool keep_loaded) : keep_loaded(keep_loaded) {}

GameWindowClass::~GameWindowClass() {
    if (set_up) GameWindowClass::Close();
    for (RefPtr<HG_Util::Bitmap>& p : pictures) p.Release();
    selected_gadget.Release();
}

void GameWindowClass::CreateFadeBitmap() {
    g_fade_bitmap = new HG_Util::Bitmap(kFadePicture, 0);
    g_fade_bitmap->dest = HG_Util::Rect{0, 0, 1024, 768};
    g_fade_bitmap->dirty = 1;
}

void GameWindowClass::ReleaseFadeBitmap() { g_fade_bitmap.Release(); }
HG_Util::Bitmap* GameWindowClass::FadeBitmap() { return g_fade_bitmap.Get(); }

HG_UI::Gadget* GameWindowClass::GetGadget(unsigned index) const {
    return index < gadgets.size() ? gadgets[index].Get() : nullptr;
}

HG_UI::Gadget* GameWindowClass::AddGadget(HG_UI::Gadget* gadget) {
    if (gadget) gadgets.emplace_back(gadget);
    return gadget;
}

void GameWindowClass::SetGadget(HG_UI::Gadget* gadget, int index) {
    if (index < 0) return;
    if (gadgets.size() <= size_t(index)) gadgets.resize(size_t(index) + 1);
    gadgets[size_t(index)] = gadget;
}

void GameWindowClass::SetPicture(int slot, const char* file_name, int load_flags) {
    if (slot < 0 || slot >= kPictureSlots) return;
    if (file_name) pictures[slot] = new HG_Util::Bitmap(file_name, load_flags);
    else pictures[slot].Release();
}

void GameWindowClass::SetBackground(int index) {
    if (index >= 0 && index < kPictureSlots) background = index;
}

void GameWindowClass::ShowCursor(bool show) {
    if (g_mouse_cursor) g_mouse_cursor->hidden = show ? 0 : 1;
}

void GameWindowClass::StartFade(bool out, float seconds) {
    fade_out = out;
    fade_length = seconds;
    fade_level = out ? 0.0f : 1.0f;
    fade_left = seconds;
    fade_running = 1;
    if (window_flags & kFlagCursor) ShowCursor(false);
}

bool GameWindowClass::IsFading() const { return fade_running || fade_level > 0.0f; }

bool GameWindowClass::CoversThePicture() const {
    const HG_Util::Bitmap* back = pictures[background].Get();
    return back && back->Covers(HG_Util::Rect{0, 0, 1024, 768});
}

void GameWindowClass::DrawFade() {
    if (!g_fade_bitmap) return;
    g_fade_bitmap->alpha = fade_level;
    g_fade_bitmap->dirty = 1;
    g_fade_bitmap->Draw(0);
}

void GameWindowClass::ClearClicks() {
    for (RefPtr<HG_UI::Gadget>& g : gadgets) {
        if (!g) continue;
        g->left_clicked = 0;
        g->right_clicked = 0;
    }
}

// Every press and release of the tick goes to the gadgets in the order it
// came, so a click that began and ended between two ticks still clicks. The
// immediate state then settles an edge the buffer lost (it holds 32).
void GameWindowClass::RouteButton(int button, uint8_t* down) {
    auto send = [this, button](bool press) {
        for (size_t i = 0; i < gadgets.size(); ++i) {
            HG_UI::Gadget* g = gadgets[i].Get();
            if (!g) continue;
            if (button == 0) press ? g->OnLeftButtonDown() : g->OnLeftButtonUp();
            else press ? g->OnRightButtonDown() : g->OnRightButtonUp();
        }
    };
    const platform::MouseButtonEvent* events = nullptr;
    const int count = g_direct_input->ButtonEvents(&events);
    for (int i = 0; i < count; ++i) {
        if (events[i].button != button || events[i].down == bool(*down)) continue;
        *down = events[i].down;
        send(*down);
    }
    const bool now = g_direct_input->IsMouseButtonDown(button);
    if (now != bool(*down)) {
        *down = now;
        send(now);
    }
}

bool GameWindowClass::HandleInput(float /*seconds*/) {
    had_input_ = 1;
    ClearClicks();
    if (g_direct_input) {
        int x = 0, y = 0;
        g_direct_input->GetMousePosition(&x, &y);
        // Sent on every tick, not only when the cursor moved: a gadget that
        // is enabled, shown or placed under a resting pointer is hovered at
        // once, and its first click counts without a nudge of the mouse.
        for (size_t i = 0; i < gadgets.size(); ++i)
            if (gadgets[i]) gadgets[i]->OnMouseMove(x, y);
        last_mouse_x = x;
        last_mouse_y = y;
        refresh_mouse = 0;

        RouteButton(0, &left_down);
        HG_UI::Gadget* clicked = nullptr;
        for (size_t i = gadgets.size(); i-- > 0;) {
            if (gadgets[i] && gadgets[i]->left_clicked) {
                clicked = gadgets[i].Get();
                break;
            }
        }
        if (clicked && clicked != selected_gadget.Get()) SelectGadget(clicked);
        RouteButton(1, &right_down);
    }
    const KeyboardStateClass* keys = g_input ? g_input->Keyboard() : nullptr;
    if (selected_gadget && keys && keys->AnyKeyPressed()) selected_gadget->OnTextInput(keys->GetTypedText());
    return false;
}

void GameWindowClass::Render() {
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::TextureFilter, uint32_t(kit::TextureFilter::Linear));
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    if (HG_Util::Bitmap* back = pictures[background].Get()) back->Draw(0);
    for (size_t i = 0; i < gadgets.size(); ++i)
        if (gadgets[i]) gadgets[i]->Render();
    if (IsFading()) DrawFade();
}

void GameWindowClass::Update(float seconds) {
    // A click lives for the tick of the input that saw it. A screen covered
    // by a pop-up gets no input, so its clicks end here rather than flipping
    // its switches on every tick it stays covered.
    if (!had_input_) ClearClicks();
    had_input_ = 0;
    for (size_t i = 0; i < gadgets.size(); ++i)
        if (gadgets[i]) gadgets[i]->Update(seconds);
    if (skip_next_update) {
        skip_next_update = 0;
        return;
    }
    if (!fade_running) return;
    fade_left -= seconds;
    if (fade_left <= 0.0f) {
        fade_left = 0.0f;
        fade_running = 0;
        if (!fade_out && (window_flags & kFlagCursor)) ShowCursor(true);
    }
    // A fade of no length ends at once, at its end level.
    const float done = fade_length > 0.0f ? fade_left / fade_length : 0.0f;
    fade_level = fade_out ? 1.0f - done : done;
}

void GameWindowClass::Open() { ShowCursor((window_flags & kFlagCursor) != 0); }

void GameWindowClass::Close() {
    for (RefPtr<HG_Util::Bitmap>& p : pictures) p.Release();
    gadgets.clear();
    // Deselected, not only let go: a field gives back the keyboard focus.
    if (selected_gadget) selected_gadget->Deselect();
    selected_gadget.Release();
    set_up = 0;
}

bool GameWindowClass::Activate() {
    refresh_mouse = 1;
    skip_next_update = 1;
    return true;
}

void GameWindowClass::SelectGadget(RefPtr<HG_UI::Gadget> gadget) {
    if (gadget == selected_gadget) return;
    if (selected_gadget) selected_gadget->Deselect();
    selected_gadget = gadget;
    if (gadget) gadget->Select();
}
