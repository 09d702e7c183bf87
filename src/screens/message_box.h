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
#include <vector>

#include "ui/game_window.h"
#include "util/hgstring.h"

// A button's callback.
using MessageBoxCallback = void (*)();

// Style bits; 0 shows no button. Both bits show OK only.
inline constexpr int kMessageBoxOk = 1;
inline constexpr int kMessageBoxCancel = 2;
// A box that stands while its screen waits for the other machine. A box
// shown over it (the away box, a fault, a question) takes its place only
// until it closes: the wait comes back with its text and buttons. A wait
// shown over a wait replaces it.
inline constexpr int kMessageBoxWait = 4;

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
    // The wait is over: gone whether the box shows it or keeps it under the
    // box shown, which stays.
    void EndWait();

    int32_t result = -1;      // 1 after OK, 2 after Cancel
    // Where the box stands: 250 x 150 in the screen's middle, taller for a
    // text of more than four lines.
    HG_Util::Rect boxRect{387, 309, 637, 459};
    float countdown = 1.0f;   // seconds; a click sets it to 0
    HG_Util::String text;
    int32_t style = kMessageBoxOk;  // without kMessageBoxWait
    bool waits = false;             // shown with kMessageBoxWait
    MessageBoxCallback onOk = nullptr;
    MessageBoxCallback onCancel = nullptr;

    // A box as it was shown.
    struct Shown {
        HG_Util::String text;
        int32_t style = kMessageBoxOk;
        bool waits = false;
        MessageBoxCallback onOk = nullptr;
        MessageBoxCallback onCancel = nullptr;
    };
    // The waits a box was shown over, the latest last; each comes back when
    // the box over it closes. They go with the box when it leaves the stack
    // by another way (its screens reset), or when a button's action runs.
    std::vector<Shown> under;

private:
    bool Clicked(unsigned gadget) const;
};

// The one instance.
extern MessageBoxScreen g_message_box;

// Shows the box over the top screen. A box already on the stack takes the
// new text, style and callbacks in place: it never stands there twice; a
// wait it showed is kept under the new text and comes back when it closes.
void ShowMessageBox(const HG_Util::String& text, int style, MessageBoxCallback on_ok, MessageBoxCallback on_cancel);
// Pops the box when it is the top screen (showing the wait under it, if
// any); otherwise does nothing.
void CloseMessageBox();
// Ends the wait the box shows or keeps under another text; a box shown over
// the wait stays, and gives nothing back when it closes.
void EndMessageBoxWait();
bool IsMessageBoxShowing();
