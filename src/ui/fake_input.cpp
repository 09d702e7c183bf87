// fake_input.cpp -- the hand-driven input device.
#include "ui/fake_input.h"

#include <cstring>

#include "ui/direct_input.h"

namespace {

// Stands in for a keyboard and a mouse by queueing hand-fed events and keeping a held state beside
// them. The feeding methods change the held state at once and queue the event through Feed, which
// drops what exceeds kBufferSize and notes the loss. Reads go through Take, which hands out the
// oldest events first, removes them, and reports the loss once before clearing it. Type builds its
// key presses from the character tables of DirectInputClass, so text comes back through
// PollKeyboard as it was given.
template <class Event>
int Take(std::vector<Event>& events, bool& lost, Event* out, int max, bool* overflow) {
    int n = 0;
    while (n < max && n < int(events.size())) {
        out[n] = events[size_t(n)];
        ++n;
    }
    // Events beyond max stay at the front of the queue for the next read.
    events.erase(events.begin(), events.begin() + n);
    if (overflow) *overflow = lost;
    lost = false;
    return n;
}

template <class Event>
void Feed(std::vector<Event>& events, bool& lost, const Event& e) {
    // A dropped event does not undo the held state its caller has already set, so after an
    // overflow the two can differ.
    if (int(events.size()) < platform::InputDevice::kBufferSize) events.push_back(e);
    else lost = true;
}

}  // namespace

std::vector<platform::InputDeviceInfo> FakeInputDevice::Devices() const {
    return {{"Fake Keyboard", platform::InputDeviceInfo::Keyboard}, {"Fake Mouse", platform::InputDeviceInfo::Mouse}};
}

void FakeInputDevice::GetKeyboardState(uint8_t state[256]) { std::memcpy(state, key_state_, sizeof key_state_); }

int FakeInputDevice::ReadKeyEvents(platform::KeyEvent* out, int max, bool* overflow) {
    return Take(keys_, key_overflow_, out, max, overflow);
}

int FakeInputDevice::ReadMouseEvents(platform::MouseButtonEvent* out, int max, bool* overflow) {
    return Take(buttons_, button_overflow_, out, max, overflow);
}

void FakeInputDevice::GetMouseButtons(uint8_t buttons[kMouseButtons]) {
    std::memcpy(buttons, button_state_, sizeof button_state_);
}

void FakeInputDevice::GetCursorPos(int* x, int* y) {
    *x = x_;
    *y = y_;
}

void FakeInputDevice::ClipCursor(const platform::CursorRect* rect) {
    clipped_ = rect != nullptr;
    clip_ = rect ? *rect : platform::CursorRect{};
}

void FakeInputDevice::KeyDown(uint8_t code) {
    key_state_[code] = 0x80;
    Feed(keys_, key_overflow_, platform::KeyEvent{code, true});
}

void FakeInputDevice::KeyUp(uint8_t code) {
    key_state_[code] = 0;
    Feed(keys_, key_overflow_, platform::KeyEvent{code, false});
}

void FakeInputDevice::Tap(uint8_t code) {
    KeyDown(code);
    KeyUp(code);
}

bool FakeInputDevice::Type(std::string_view text) {
    struct Stroke {
        uint8_t code;
        bool shift;
    };
    // Gathered in full before anything is fed, so an untypable character at the end leaves no
    // half-typed text behind.
    std::vector<Stroke> strokes;
    for (char c : text) {
        // A letter beyond ASCII comes as the device sends it: one press of
        // the foreign-letter key for its first byte of UTF-8.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // Bytes of the form 10xxxxxx continue a letter and are skipped: C3 A9 gives one press,
            // for C3.
            if ((byte & 0xC0) != 0x80) strokes.push_back({platform::key::kForeignLetter, false});
            continue;
        }
        bool found = false;
        // The lowest code wins, and unshifted is tried before shifted: '1' is code 2, not 79 on
        // the keypad, and '*' is Shift with code 9, not code 55.
        for (int code = 1; code < 256 && !found; ++code) {
            for (bool shift : {false, true}) {
                if (DirectInputClass::CharacterOf(code, shift) == c) {
                    strokes.push_back({uint8_t(code), shift});
                    found = true;
                    break;
                }
            }
        }
        if (!found) return false;
    }
    for (const Stroke& s : strokes) {
        // Shift is released after each character so that the next starts plain. A capital
        // therefore takes four places in the event queue, a small letter two.
        if (s.shift) KeyDown(platform::key::kLeftShift);
        Tap(s.code);
        if (s.shift) KeyUp(platform::key::kLeftShift);
    }
    return true;
}

void FakeInputDevice::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
}

void FakeInputDevice::ButtonDown(int button) {
    if (button < 0 || button >= kMouseButtons) return;
    button_state_[button] = 0x80;
    Feed(buttons_, button_overflow_, platform::MouseButtonEvent{uint8_t(button), true});
}

void FakeInputDevice::ButtonUp(int button) {
    if (button < 0 || button >= kMouseButtons) return;
    button_state_[button] = 0;
    Feed(buttons_, button_overflow_, platform::MouseButtonEvent{uint8_t(button), false});
}

void FakeInputDevice::Click(int button) {
    ButtonDown(button);
    ButtonUp(button);
}
