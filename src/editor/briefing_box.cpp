// briefing_box.cpp -- the briefing pop-up's fields and buttons.
#include "editor/briefing_box.h"

#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"

// Holds the two briefings for as long as the program runs, while its gadgets are built on Open.
// Open copies the briefings into the text fields, HandleInput turns a click into a choice, Update
// pops the box once a choice stands, and Close copies the texts back if that choice was Finish.
// The editor's load and save use the same two strings directly.
BriefingTextScreen g_briefing_box;

namespace {

constexpr HG_Util::Rect kBackground{199, 131, 824, 636};
constexpr HG_Util::Rect kCancelRect{568, 601, 662, 626};
constexpr HG_Util::Rect kFinishRect{685, 601, 779, 626};
constexpr HG_Util::Rect kFieldRects[2] = {{290, 190, 775, 358}, {290, 422, 775, 590}};

RefPtr<HG_UI::Button> MakeButton(const HG_Util::Rect& rect, const char* picture) {
    RefPtr<HG_UI::Button> b = new HG_UI::Button;
    b->SetRect(&rect);
    b->SetBitmap(1, picture, 0);
    b->click_sound = "ClickD.wav";
    return b;
}

}  // namespace

BriefingTextScreen::BriefingTextScreen() : GameWindowClass(false) { window_flags = kFlagPopup | kFlagCursor; }

BriefingTextScreen::~BriefingTextScreen() = default;

void BriefingTextScreen::Open() {
    // A second Open while the box is up would replace the fields and lose what was typed.
    if (set_up) return;
    GameWindowClass::Open();
    ScreenType = kScreenTypeBriefingText;
    // The one instance is used again each time. A choice left from last time would block the input
    // and close the box at once.
    choice = -1;
    countdown = 1.0f;
    SetPicture(0, "Editor\\Briefing_Popup.bmp", 0);
    if (pictures[0]) {
        pictures[0]->dest = kBackground;
        pictures[0]->dirty = 1;
    }
    SetGadget(MakeButton(kCancelRect, "Gizmos\\Cancel_brf.bmp").Get(), kCancel);
    SetGadget(MakeButton(kFinishRect, "Gizmos\\Finish_brf.bmp").Get(), kFinish);
    for (int side = 0; side < 2; ++side) {
        RefPtr<HG_UI::TextEdit> field = new HG_UI::TextEdit;
        field->SetFont("Times_AA_14");
        field->SetMaxLength(kMaxLength);
        field->SetTextScale(1.0f);
        field->SetColor(255, 255, 255, 255);
        field->SetRectFromRect(&kFieldRects[side]);
        // The field works on a copy; briefing itself stays untouched until Close, which is how
        // Cancel drops the changes.
        field->SetText(briefing[side], true);
        SetGadget(field.Get(), kBriefing0 + side);
    }
    set_up = 1;
}

void BriefingTextScreen::Close() {
    if (!set_up) return;
    // The texts are fetched from the gadgets before the base class closes the window.
    if (choice == 1) {
        for (int side = 0; side < 2; ++side)
            if (auto* field = static_cast<HG_UI::TextEdit*>(GetGadget(kBriefing0 + side))) briefing[side] = field->GetText();
    }
    GameWindowClass::Close();
}

bool BriefingTextScreen::HandleInput(float seconds) {
    // Once a button is chosen, no further input is taken, so a second click cannot change the
    // choice.
    if (choice == 0 || choice == 1) return false;
    const bool handled = GameWindowClass::HandleInput(seconds);
    // Relies on kCancel and kFinish being neighbouring ids. Should both report a click in one
    // call, Finish wins, being tested last.
    for (int g = kCancel; g <= kFinish; ++g) {
        const HG_UI::Gadget* gadget = GetGadget(unsigned(g));
        if (gadget && gadget->left_clicked) {
            choice = g == kCancel ? 0 : 1;
            countdown = 0.0f;
        }
    }
    return handled;
}

void BriefingTextScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    // Runs down from the moment the box opens, but passing 0 closes nothing until a choice is
    // made.
    countdown -= seconds;
    // Only the box itself is popped, whatever stands over it.
    if (countdown <= 0.0f && (choice == 0 || choice == 1) && g_interface_controller &&
        g_interface_controller->Top() == this)
        g_interface_controller->Pop();
}

// The base draws the fade over the box.
void BriefingTextScreen::Render() { GameWindowClass::Render(); }
