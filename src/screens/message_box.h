// message_box.h -- the one modal message box of the program.
//
// A small centred box with a text and an OK button, a Cancel button or no
// button at all (a please-wait box). It is pushed over whatever screen is on
// top and, being the top screen, takes all input while it is there. A click
// calls the button's callback at once, during the input handling, and the
// box pops itself at the next update. A box without buttons stays until the
// code that showed it closes it.
#pragma once
#include <cstdint>

#include "ui/game_window.h"
#include "util/hgstring.h"

// A button's callback.
using MessageBoxCallback = void (*)();

// Style bits; 0 shows no button. Both bits show OK only.
inline constexpr int kMessageBoxOk = 1;
inline constexpr int kMessageBoxCancel = 2;

class MessageBoxScreen final : public GameWindowClass {
public:
    enum Gadgets { kTextGadget = 0, kOkGadget = 1, kCancelGadget = 2 };

    MessageBoxScreen();
    ~MessageBoxScreen() override;

    bool HandleInput(float seconds) override;
    void Update(float seconds) override;
    // Builds the gadgets from the stored text, style and callbacks.
    void Open() override;
    // Also forgets the callbacks; the next show sets them again.
    void Close() override;

    // Pops the box when it is the top screen; calls no callback.
    void CloseIfTop();

    int32_t result = -1;      // 1 after OK, 2 after Cancel
    float countdown = 1.0f;   // seconds; a click sets it to 0
    HG_Util::String text;
    int32_t style = kMessageBoxOk;
    MessageBoxCallback onOk = nullptr;
    MessageBoxCallback onCancel = nullptr;

private:
    bool Clicked(unsigned gadget) const;
};

// The one instance.
extern MessageBoxScreen g_message_box;

// Shows the box over the top screen. A box already on the stack takes the
// new text, style and callbacks in place: it never stands there twice.
void ShowMessageBox(const HG_Util::String& text, int style, MessageBoxCallback on_ok, MessageBoxCallback on_cancel);
// Pops the box when it is the top screen; otherwise does nothing.
void CloseMessageBox();
bool IsMessageBoxShowing();
