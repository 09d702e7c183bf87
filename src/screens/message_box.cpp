// message_box.cpp -- the box's gadgets, its clicks and its closing.
#include "screens/message_box.h"

#include <initializer_list>

#include "platform/msgbox.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "util/texture.h"
#include "screens/screen_parts.h"

MessageBoxScreen g_message_box;

namespace {

constexpr HG_Util::Rect kBoxRect{387, 309, 637, 459};  // 250 x 150, centred on the screen
constexpr HG_Util::Rect kTextRect{410, 329, 614, 405};
constexpr HG_Util::Rect kOkRect{480, 419, 545, 447};
constexpr HG_Util::Rect kBoxCancelRect{462, 419, 556, 444};
constexpr const char* kBoxFont = "Cornerstone_AA_14";
// A text that needs more than the box's four lines grows it a line at a
// time, up to a box of 250 x 450.
constexpr int kGrowStep = 19;
constexpr int kMaxGrow = 300;
constexpr const char* kClickSound = "ClickD.wav";
// The box and its buttons have cut corners: black shows the screen below.
constexpr int kLoadFlags = HG_Util::Texture::kOneBitAlpha;

using screens::Disable;

struct ButtonPicture {
    int slot;
    const char* file;
};

// A button with its pictures; one not shown is disabled and hidden.
RefPtr<HG_UI::Button> MakeBoxButton(const HG_Util::Rect& rect, std::initializer_list<ButtonPicture> pictures, bool shown) {
    RefPtr<HG_UI::Button> b = new HG_UI::Button;
    b->SetRect(&rect);
    for (const ButtonPicture& p : pictures) b->SetBitmap(p.slot, p.file, kLoadFlags);
    b->click_sound = kClickSound;
    if (!shown) {
        Disable(*b);
        b->hidden = 1;
    }
    return b;
}

}  // namespace

MessageBoxScreen::MessageBoxScreen() : GameWindowClass(false) {
    window_flags = kFlagPopup | kFlagCursor;
}

MessageBoxScreen::~MessageBoxScreen() = default;

void MessageBoxScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    result = -1;
    countdown = 1.0f;
    if ((style & kMessageBoxOk) && (style & kMessageBoxCancel)) style = kMessageBoxOk;

    RefPtr<HG_UI::TextEdit> field = new HG_UI::TextEdit;
    field->SetFont(kBoxFont);
    field->SetTextScale(1.0f);
    field->SetColor(255, 255, 255, 255);
    field->SetRectFromRect(&kTextRect);
    field->SetText(text, true);
    Disable(*field);
    SetGadget(field.Get(), kTextGadget);
    // A text longer than the box's four lines grows the box, up and down
    // alike, rather than lose its end: the window stretches, the buttons
    // keep their size at its foot.
    int grow = 0;
    HG_Util::Rect text_rect = kTextRect;
    while (field->GetLineCount() > field->GetVisibleLineCount() && grow < kMaxGrow) {
        grow += kGrowStep;
        text_rect = {kTextRect.left, kTextRect.top - grow / 2, kTextRect.right, kTextRect.bottom + grow - grow / 2};
        field->SetRectFromRect(&text_rect);
    }
    const int up = grow / 2, down = grow - grow / 2;
    boxRect = {kBoxRect.left, kBoxRect.top - up, kBoxRect.right, kBoxRect.bottom + down};
    const auto lowered = [down](HG_Util::Rect r) { return HG_Util::Rect{r.left, r.top + down, r.right, r.bottom + down}; };

    SetPicture(0, (style & kMessageBoxCancel) ? "Common\\Cancel_Window.bmp" : "Common\\OK_Window.bmp", kLoadFlags);
    pictures[0]->dest = boxRect;
    pictures[0]->dirty = 1;

    SetGadget(MakeBoxButton(lowered(kOkRect), {{0, "Gizmos\\OK_Unpressed.bmp"}, {1, "Gizmos\\OK_But1.bmp"}},
                         (style & kMessageBoxOk) != 0)
                  .Get(),
              kOkGadget);
    // The Cancel button's idle look is part of the window picture.
    SetGadget(MakeBoxButton(lowered(kBoxCancelRect), {{1, "Gizmos\\Cancel_Brf.bmp"}}, (style & kMessageBoxCancel) != 0)
                  .Get(),
              kCancelGadget);
    set_up = 1;
}

void MessageBoxScreen::Close() {
    GameWindowClass::Close();
    onOk = nullptr;
    onCancel = nullptr;
    // Off the stack by any way but its own close: no wait comes back later.
    under.clear();
}

bool MessageBoxScreen::Clicked(unsigned gadget) const {
    const HG_UI::Gadget* g = GetGadget(gadget);
    return g && g->left_clicked;
}

bool MessageBoxScreen::HandleInput(float seconds) {
    if (result == 1 || result == 2) return false;
    GameWindowClass::HandleInput(seconds);
    // A callback may close the box or show another text in it; the gadgets
    // are looked up afresh after it.
    // A button's action (leaving, aborting) ends what a wait under the box
    // was for; a button without one gives the wait back.
    if (Clicked(kOkGadget)) {
        result = 1;
        countdown = 0.0f;
        if (MessageBoxCallback callback = onOk) {
            under.clear();
            callback();
        }
    }
    if (Clicked(kCancelGadget)) {
        result = 2;
        countdown = 0.0f;
        if (MessageBoxCallback callback = onCancel) {
            under.clear();
            callback();
        }
    }
    // Consumed: the screen below (the battle) does no picking.
    return true;
}

void MessageBoxScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();  // the front end's music starts again when it ended
    if (result != 1 && result != 2) return;
    countdown -= seconds;
    // Only the box itself is ever popped here, even should a callback have
    // pushed a screen over it.
    if (countdown <= 0.0f) CloseIfTop();
}

void MessageBoxScreen::CloseIfTop() {
    if (!g_interface_controller || g_interface_controller->Top() != this) return;
    std::vector<Shown> kept;
    kept.swap(under);
    g_interface_controller->Pop();
    if (kept.empty()) return;
    // The wait the closed box stood over, as it was.
    const Shown wait = kept.back();
    kept.pop_back();
    ShowMessageBox(wait.text, wait.style | (wait.waits ? kMessageBoxWait : 0), wait.onOk, wait.onCancel);
    under = std::move(kept);
}

void MessageBoxScreen::EndWait() {
    under.clear();
    if (waits && result != 1 && result != 2) CloseIfTop();
}

void ShowMessageBox(const HG_Util::String& text, int style, MessageBoxCallback on_ok, MessageBoxCallback on_cancel) {
    MessageBoxScreen& box = g_message_box;
    InterfaceControllerClass* stack = g_interface_controller;
    if (!stack) {
        platform::DebugPrintf("ShowMessageBox() - no screens: %s\n", text.c_str());
        return;
    }
    const bool showing = stack->Contains(&box);
    const bool waits = (style & kMessageBoxWait) != 0;
    std::vector<MessageBoxScreen::Shown> under;
    // A wait replaces whatever stands; any other box keeps the waits under
    // the one shown, and a wait still open (not clicked) goes under it.
    if (showing && !waits) {
        under.swap(box.under);
        if (box.waits && box.result != 1 && box.result != 2)
            under.push_back({box.text, box.style, box.waits, box.onOk, box.onCancel});
    }
    if (showing) box.Close();
    box.text = text;
    box.style = style & ~kMessageBoxWait;
    box.waits = waits;
    box.onOk = on_ok;
    box.onCancel = on_cancel;
    box.under = std::move(under);
    if (showing) {
        box.Open();
        box.Activate();
    } else {
        stack->Push(&box, 0);
    }
}

void CloseMessageBox() { g_message_box.CloseIfTop(); }

void EndMessageBoxWait() {
    if (g_interface_controller && g_interface_controller->Contains(&g_message_box)) g_message_box.EndWait();
}

bool IsMessageBoxShowing() { return g_interface_controller && g_interface_controller->Top() == &g_message_box; }
