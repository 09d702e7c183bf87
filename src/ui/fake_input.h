// fake_input.h -- an input device driven by hand, for tests and tools.
//
// Events are fed for the coming tick, in order, and read by the next poll;
// the held state follows them at once, so a button pressed in one tick and
// released in a later one is held across the ticks between, while a press
// and release fed for the same tick leaves it up at the poll and lives only
// in the buffered events, as a quick click between two frames does. Typed text becomes key
// presses through the devices' own character tables, with Shift around
// the characters that need it.
#pragma once
#include <string_view>
#include <vector>

#include "platform/input.h"

class FakeInputDevice final : public platform::InputDevice {
public:
    std::vector<platform::InputDeviceInfo> Devices() const override;
    bool AcquireKeyboard() override { return focused_; }
    bool AcquireMouse() override { return focused_; }
    void GetKeyboardState(uint8_t state[256]) override;
    int ReadKeyEvents(platform::KeyEvent* out, int max, bool* overflow) override;
    int ReadMouseEvents(platform::MouseButtonEvent* out, int max, bool* overflow) override;
    void GetMouseButtons(uint8_t buttons[kMouseButtons]) override;
    void GetCursorPos(int* x, int* y) override;
    void ClipCursor(const platform::CursorRect* rect) override;
    void ShowCursor(bool show) override { cursor_shown_ = show; }

    void KeyDown(uint8_t code);
    void KeyUp(uint8_t code);
    void Tap(uint8_t code);
    // False (and nothing fed) when a character has no key. A letter beyond
    // ASCII (UTF-8) is a press of the foreign-letter key.
    bool Type(std::string_view text);
    void MoveTo(int x, int y);
    void ButtonDown(int button);
    void ButtonUp(int button);
    void Click(int button);
    void SetFocus(bool focused) { focused_ = focused; }

    bool CursorClipped() const { return clipped_; }
    const platform::CursorRect& ClipRect() const { return clip_; }
    bool CursorShown() const { return cursor_shown_; }

private:
    std::vector<platform::KeyEvent> keys_;
    std::vector<platform::MouseButtonEvent> buttons_;
    bool key_overflow_ = false, button_overflow_ = false;
    uint8_t key_state_[256] = {};
    uint8_t button_state_[kMouseButtons] = {};
    int x_ = 0, y_ = 0;
    bool focused_ = true;
    bool clipped_ = false;
    platform::CursorRect clip_;
    bool cursor_shown_ = true;
};
