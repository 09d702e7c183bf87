// save_popup.cpp -- the name field, Cancel and Finish.
#include "screens/save_popup.h"

#include <algorithm>
#include <string>

#include "screens/screen_kit.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "util/texture.h"

// Asks for a save name in a small box over the calling screen and hands it back through name and
// the onFinish callback. HandleInput settles the choice, trims and stores the name, and calls the
// callback; Update then takes the box off the controller. HandleInput also watches the field's
// count of refused keys and starts a timer, which Update runs down and Note reads to pick the line
// that Render draws.
SavePopupScreen g_save_popup;

namespace {

constexpr HG_Util::Rect kWindowRect{337, 319, 688, 449};
constexpr HG_Util::Rect kSaveCancelRect{396, 414, 490, 439};
constexpr HG_Util::Rect kFinishRect{537, 414, 631, 439};
constexpr HG_Util::Rect kSaveNameRect{369, 381, 658, 404};
constexpr const char* kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
constexpr int kNoteTop = 359;  // between the title and the field
constexpr float kRefusalSeconds = 3.0f;

// Empty text counts as blank too, since no character other than a blank is found.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Blanks inside the name stay. For "  Alpha 1 " first is 2 and the last non-blank is at 8, so 8 -
// 2 + 1 = 7 characters are kept: "Alpha 1".
std::string WithoutOuterBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

SavePopupScreen::SavePopupScreen() : GameWindowClass(false) { window_flags = kFlagPopup | kFlagCursor; }

SavePopupScreen::~SavePopupScreen() = default;

void SavePopupScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    choice = -1;
    countdown = 1.0f;
    SetPicture(0, "Debriefing\\Savegame_Window.bmp", HG_Util::Texture::kOneBitAlpha);
    pictures[0]->dest = kWindowRect;
    pictures[0]->dirty = 1;
    SetGadget(front::MakeButton(kSaveCancelRect, {{1, "Gizmos\\Cancel_brf.bmp"}}, {"ClickD.wav"}).Get(), kCancel);
    // Dark while there is no name to finish with: the window's own FINISH
    // looked ready to press beside "A name needs a letter or a digit".
    RefPtr<HG_UI::Button> finish = front::MakeButton(
        kFinishRect, {{1, "Gizmos\\Finish_brf.bmp"}, {3, "Gizmos\\Finish_brf_Off.bmp"}}, {"ClickD.wav"});
    // HandleInput enables it on its first pass if the proposed name is not blank.
    front::Disable(finish.Get());
    SetGadget(finish.Get(), kFinish);
    front::TextStyle style;
    style.max_length = kMaxNameLength;
    style.r = style.g = style.b = 255;
    style.allowed = kNameChars;
    SetGadget(front::MakeText(kSaveNameRect, style, name.str(), true).Get(), kName);
    note_font_ = front::LoadFont(style.font);
    refusals_seen_ = 0;
    refusal_shown_ = 0.0f;
    set_up = 1;
}

// The order decides which line wins: blanks alone come first, then a recent refusal, then a full
// field. An empty field gets no line, though Finish stays dark.
const char* SavePopupScreen::Note() const {
    const auto* field = static_cast<const HG_UI::TextEdit*>(GetGadget(kName));
    if (!field) return "";
    if (!field->GetText().IsEmpty() && Blank(field->GetText().str())) return "A name needs a letter or a digit";
    // A key refused because the field was full skips this line, so that the one about the full
    // name can show.
    if (refusal_shown_ > 0.0f && !field->RefusedFull()) return "Only letters A-Z, digits and blanks";
    if (field->IsFull()) return "The name is full: 19 letters";
    return "";
}

void SavePopupScreen::Close() {
    GameWindowClass::Close();
    note_font_ = nullptr;
    // Cleared on closing, so the caller must set the callback again for each opening and an old
    // one cannot be called by a later save.
    onFinish = nullptr;
}

bool SavePopupScreen::HandleInput(float seconds) {
    if (choice >= 0) return false;
    const bool consumed = GameWindowClass::HandleInput(seconds);
    if (front::Clicked(*this, kCancel)) {
        choice = 0;
        countdown = 0.0f;
    }
    auto* field = static_cast<HG_UI::TextEdit*>(GetGadget(kName));
    // False when the field is missing, which also keeps the Finish branch from using a null
    // pointer.
    const bool named = field && !Blank(field->GetText().str());
    if (front::Clicked(*this, kFinish) && named) {
        choice = 1;
        countdown = 0.0f;
        // Stored before the call, so that the callback finds the trimmed name in place.
        name = HG_Util::String(WithoutOuterBlanks(field->GetText().str()));
        if (SavePopupCallback callback = onFinish) callback();
    }
    // A count above that of the last pass means a new refusal, which restarts the full 3 seconds.
    if (field && field->RefusedCount() > refusals_seen_) refusal_shown_ = kRefusalSeconds;
    refusals_seen_ = field ? field->RefusedCount() : 0;
    if (HG_UI::Gadget* finish = GetGadget(kFinish)) front::SetEnabled(finish, named);
    return consumed;
}

void SavePopupScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    // Runs before the early return, because the line has to time out while the box is still open.
    refusal_shown_ = std::max(0.0f, refusal_shown_ - seconds);
    if (choice < 0) return;
    countdown -= seconds;
    // Only the box itself: its function may have shown a box over it.
    if (countdown <= 0.0f && g_interface_controller && g_interface_controller->Contains(this)) {
        // If the callback put another box on top, popping now would remove that one. This box
        // waits and tries again at each update until it is on top.
        if (g_interface_controller->Top() == this) {
            g_interface_controller->Pop();
        }
    }
}

void SavePopupScreen::Render() {
    GameWindowClass::Render();
    const char* note = Note();
    if (note_font_ && *note) {
        note_font_->red = 255, note_font_->green = 200, note_font_->blue = 90, note_font_->alpha = 255;
        note_font_->DrawText(note, (kWindowRect.left + kWindowRect.right) / 2, kNoteTop, 0.85f,
                             HG_Util::Font::kCentre);
    }
    if (IsFading()) DrawFade();
}
