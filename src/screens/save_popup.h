// save_popup.h -- the small modal box in which a save name is typed.
//
// The caller sets the proposed name and a completion function, then pushes
// the box over its screen. Finish (enabled while the field holds a letter or
// digit) stores the typed name without its outer blanks and calls the
// function while the box is still on top; Cancel calls nothing. The box
// removes itself at the next update. A line under the title says why a name
// is refused: blanks alone, a key that typed a letter the name cannot hold,
// or a full field.
#pragma once
#include <cstdint>

#include "ui/game_window.h"
#include "util/font.h"
#include "util/hgstring.h"

using SavePopupCallback = void (*)();

class SavePopupScreen final : public GameWindowClass {
public:
    enum Gadgets { kCancel, kFinish, kName };
    static constexpr int kMaxNameLength = 19;

    SavePopupScreen();
    ~SavePopupScreen() override;

    bool HandleInput(float seconds) override;
    void Render() override;
    void Update(float seconds) override;
    void Open() override;
    void Close() override;

    int32_t choice = -1;  // 0 after Cancel, 1 after Finish
    float countdown = 1.0f;
    HG_Util::String name;
    // The line under the title; empty when the name is fine.
    const char* Note() const;
    SavePopupCallback onFinish = nullptr;

private:
    RefPtr<HG_Util::Font> note_font_;
    int refusals_seen_ = 0;
    float refusal_shown_ = 0.0f;  // seconds the refusal's line stays
};

extern SavePopupScreen g_save_popup;
