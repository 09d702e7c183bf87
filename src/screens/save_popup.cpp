// save_popup.cpp -- the name field, Cancel and Finish.
#include "screens/save_popup.h"

#include "screens/screen_kit.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "util/texture.h"

SavePopupScreen g_save_popup;

namespace {

constexpr HG_Util::Rect kWindowRect{337, 319, 688, 449};
constexpr HG_Util::Rect kSaveCancelRect{396, 414, 490, 439};
constexpr HG_Util::Rect kFinishRect{537, 414, 631, 439};
constexpr HG_Util::Rect kSaveNameRect{369, 381, 658, 404};
constexpr const char* kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";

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
    RefPtr<HG_UI::Button> finish = front::MakeButton(kFinishRect, {{1, "Gizmos\\Finish_brf.bmp"}}, {"ClickD.wav"});
    front::Disable(finish.Get());
    SetGadget(finish.Get(), kFinish);
    front::TextStyle style;
    style.max_length = kMaxNameLength;
    style.r = style.g = style.b = 255;
    style.allowed = kNameChars;
    SetGadget(front::MakeText(kSaveNameRect, style, name.str(), true).Get(), kName);
    set_up = 1;
}

void SavePopupScreen::Close() {
    GameWindowClass::Close();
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
    if (front::Clicked(*this, kFinish)) {
        choice = 1;
        countdown = 0.0f;
        if (field) name = field->GetText();
        if (SavePopupCallback callback = onFinish) callback();
    }
    if (HG_UI::Gadget* finish = GetGadget(kFinish)) front::SetEnabled(finish, field && !field->GetText().IsEmpty());
    return consumed;
}

void SavePopupScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    if (choice < 0) return;
    countdown -= seconds;
    // Only the box itself: its function may have shown a box over it.
    if (countdown <= 0.0f && g_interface_controller && g_interface_controller->Contains(this)) {
        if (g_interface_controller->Top() == this) {
            g_interface_controller->Pop();
        }
    }
}

void SavePopupScreen::Render() {
    GameWindowClass::Render();
    if (IsFading()) DrawFade();
}
