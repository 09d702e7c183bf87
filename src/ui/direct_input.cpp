// direct_input.cpp -- the per-tick poll of the keyboard and the mouse.
#include "ui/direct_input.h"

#include <cstring>

#include "platform/msgbox.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "world/math_helpers.h"

// Turns the devices' held states and buffered events into each tick's input. Update polls the
// mouse, then the keyboard, and then handles the global keys, which rely on the key state and
// press counts the keyboard poll has just left. Events pass on to the mouse and keyboard objects
// of g_input in the order they arrived, and typed characters also gather in a line while a text
// field has the focus. Initialize has to find a device before Update polls it. Questions about the
// screens go through the registered InputLink, and without one the answer is no.
uint8_t g_markers_key_held = 0;
namespace {
InputLink* g_input_link = nullptr;
}  // namespace

void SetInputLink(InputLink* link) { g_input_link = link; }
InputLink* GetInputLink() { return g_input_link; }
DirectInputClass* g_direct_input = nullptr;

namespace {

constexpr float kBrightnessPerSecond = 0.13f;
// Both are squared distances, 15 and 75 units, to match the squared value the link hands out.
constexpr float kTreeDistanceNear = 225.0f;
constexpr float kTreeDistanceFar = 5625.0f;

// Indexed by key code, with one table for each Shift state; a zero entry marks a key that types
// nothing.
struct CharacterTables {
    char plain[256] = {};
    char shifted[256] = {};
};

// The US layout for the keys that type; every other key types nothing.
CharacterTables MakeTables() {
    CharacterTables t;
    // Fills consecutive codes from first, one for each character of plain. The shifted text is
    // read with the same index, so it must be as long as plain. The first row, for example, gives
    // code 2 '1' and '!', and code 11 '0' and ')'.
    auto row = [&t](int first, const char* plain, const char* shifted) {
        for (int i = 0; plain[i]; ++i) {
            t.plain[first + i] = plain[i];
            t.shifted[first + i] = shifted[i];
        }
    };
    row(2, "1234567890-=", "!@#$%^&*()_+");
    row(16, "qwertyuiop[]", "QWERTYUIOP{}");
    row(30, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(43, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    row(55, "*", "*");
    row(57, " ", " ");
    row(71, "789-456+1230.", "789-456+1230.");
    // PollKeyboard takes 8 as an erase and keeps 7 out of the line, while 10 is stored in it like
    // an ordinary character.
    t.plain[14] = t.shifted[14] = 8;   // Backspace
    t.plain[28] = t.shifted[28] = 10;  // Return
    t.plain[60] = t.shifted[60] = 7;   // F2
    t.plain[platform::key::kForeignLetter] = t.shifted[platform::key::kForeignLetter] =
        DirectInputClass::kForeignCharacter;
    return t;
}

const CharacterTables& Tables() {
    // Built on the first call and shared by later ones.
    static const CharacterTables tables = MakeTables();
    return tables;
}

bool Held(const uint8_t* state, int code) { return (state[code] & 0x80) != 0; }

const char* KindName(platform::InputDeviceInfo::Kind kind) {
    switch (kind) {
        case platform::InputDeviceInfo::Mouse: return "Mouse";
        case platform::InputDeviceInfo::Keyboard: return "Keyboard";
        case platform::InputDeviceInfo::Joystick: return "Joystick";
        default: return "Other";
    }
}

bool DragScreenOpen() { return g_input_link && g_input_link->DragScreenOpen(); }
bool Chatting() { return g_input_link && g_input_link->Chatting(); }

}  // namespace

char DirectInputClass::CharacterOf(int code, bool shifted) {
    if (code < 0 || code > 255) return 0;
    return shifted ? Tables().shifted[code] : Tables().plain[code];
}

DirectInputClass::DirectInputClass() : Updateable(kPriority, "DirectInput interface") {
    // Starting from the real cursor makes the first poll's velocity a true movement instead of a
    // jump from 0, 0.
    if (platform::InputDevice* dev = platform::GetInputDevice()) dev->GetCursorPos(&cursor_x_, &cursor_y_);
    previous_x_ = cursor_x_;
    previous_y_ = cursor_y_;
}

DirectInputClass::~DirectInputClass() {
    // Lifts any confinement, so that the cursor is not left locked to the drag area after this
    // object is gone.
    if (platform::InputDevice* dev = platform::GetInputDevice(); dev && mouse_ready_) dev->ClipCursor(nullptr);
    if (g_direct_input == this) g_direct_input = nullptr;
}

bool DirectInputClass::Initialize() {
    platform::InputDevice* dev = platform::GetInputDevice();
    if (!dev) {
        platform::DebugOutput("DirectInputClass::Initialize() - Could not create DirectInput device!\n");
        return false;
    }
    platform::DebugOutput("\n--- Input Devices -----------------------------\n");
    for (const platform::InputDeviceInfo& d : dev->Devices()) {
        platform::DebugPrintf("Found: %s (Type: %s)\n", d.name.c_str(), KindName(d.kind));
        if (d.kind == platform::InputDeviceInfo::Keyboard) keyboard_found_ = true;
        if (d.kind == platform::InputDeviceInfo::Mouse) mouse_found_ = true;
    }
    platform::DebugOutput("--- End Input Devices -------------------------\n\n");
    // Each device is set up even when another fails to acquire: a window
    // without the focus at start-up must not leave the game without a mouse.
    keyboard_ready_ = keyboard_found_;
    mouse_ready_ = mouse_found_;
    // A kind that was not listed counts as fine. The ready flags are already set, so a false
    // result does not stop later polls, and each of them tries to acquire its device again.
    const bool keyboard_ok = !keyboard_found_ || dev->AcquireKeyboard();
    const bool mouse_ok = !mouse_found_ || dev->AcquireMouse();
    return keyboard_ok && mouse_ok;
}

bool DirectInputClass::IsMouseButtonDown(int button) const {
    return button >= 0 && button < platform::InputDevice::kMouseButtons && (mouse_buttons_[button] & 0x80);
}

void DirectInputClass::GetMousePosition(int* x, int* y) const {
    *x = cursor_x_;
    *y = cursor_y_;
}

int DirectInputClass::CountButtonPresses(int button) const {
    int n = 0;
    for (int i = 0; i < mouse_event_count_; ++i)
        if (mouse_events_[i].button == button && mouse_events_[i].down) ++n;
    return n;
}

void DirectInputClass::Update(float seconds) {
    if (mouse_ready_) PollMouse();
    if (keyboard_ready_) PollKeyboard();
    if (keyboard_ready_ || mouse_ready_) GlobalKeys(seconds);
}

void DirectInputClass::PollMouse() {
    platform::InputDevice* dev = platform::GetInputDevice();
    // Cleared before the early return, so a poll that cannot acquire the mouse does not leave the
    // last tick's clicks to be counted again.
    mouse_event_count_ = 0;
    if (!dev || !dev->AcquireMouse()) return;
    dev->GetMouseButtons(mouse_buttons_);
    MouseStateClass* mouse = g_input ? g_input->Mouse() : nullptr;
    // Asked before this poll's events are passed on, so a right press read further down can
    // confine the cursor only from a later poll.
    const bool dragging = mouse && mouse->IsButtonDown(1);
    if (dragging && DragScreenOpen()) {
        // Keeps the cursor 4 pixels inside a 1024 by 768 area, from 4, 4 to 1020, 764. The clip is
        // renewed on each dragging tick but lifted only once, which is what cursor_released_
        // remembers.
        const platform::CursorRect inset{4, 4, 1024 - 4, 768 - 4};
        dev->ClipCursor(&inset);
        cursor_released_ = false;
    } else if (!cursor_released_) {
        dev->ClipCursor(nullptr);
        cursor_released_ = true;
    }
    previous_x_ = cursor_x_;
    previous_y_ = cursor_y_;
    dev->GetCursorPos(&cursor_x_, &cursor_y_);
    // Moving right or down gives a negative velocity: from x 100 to x 114 is (100 - 114) / 7 = -2.
    mouse_velocity_x = float(previous_x_ - cursor_x_) / 7.0f;
    mouse_velocity_y = float(previous_y_ - cursor_y_) / 7.0f;
    bool overflow = false;
    mouse_event_count_ = dev->ReadMouseEvents(mouse_events_, platform::InputDevice::kBufferSize, &overflow);
    for (int i = 0; i < mouse_event_count_ && mouse; ++i) {
        const platform::MouseButtonEvent& e = mouse_events_[i];
        // Other buttons stay in the buffered events for CountButtonPresses but are not passed on.
        // Presses that are passed on carry the cursor position read in this poll, not the one at
        // the moment of the click.
        if (e.button > 1) continue;
        if (e.down) mouse->PressButton(e.button, cursor_x_, cursor_y_);
        else mouse->ReleaseButton(e.button);
    }
}

void DirectInputClass::PollKeyboard() {
    platform::InputDevice* dev = platform::GetInputDevice();
    platform::KeyEvent events[platform::InputDevice::kBufferSize];
    bool overflow = false;
    // Done before the early return below, so presses of the last tick are not seen twice when the
    // keyboard is lost.
    std::memset(key_presses_, 0, sizeof key_presses_);
    if (!dev || !dev->AcquireKeyboard()) {
        // Without the keyboard no key counts as held, so a key that was down when the focus went
        // does not keep acting.
        std::memset(keyboard_state, 0, sizeof keyboard_state);
        // Events that arrived without the focus are dropped, as an unacquired device loses its buffer.
        if (dev) while (dev->ReadKeyEvents(events, platform::InputDevice::kBufferSize, &overflow) > 0) {}
        return;
    }
    dev->GetKeyboardState(keyboard_state);
    const int count = dev->ReadKeyEvents(events, platform::InputDevice::kBufferSize, &overflow);
    KeyboardStateClass* keyboard = g_input ? g_input->Keyboard() : nullptr;
    for (int i = 0; i < count; ++i) {
        const int code = events[i].code;
        const bool down = events[i].down;
        if (keyboard) {
            if (down) keyboard->PressKey(code);
            else keyboard->ReleaseKey(code);
        }
        // Stops at 255, since a byte that wrapped to 0 would read as no press at all.
        if (down && key_presses_[code] < 255) ++key_presses_[code];
        // Shift follows the events rather than the held state, so each character gets the Shift in
        // force when its key went down: Shift down, 2, Shift up, 2 within one tick types "@2".
        if (code == platform::key::kLeftShift || code == platform::key::kRightShift) {
            shift_ = down;
            continue;
        }
        if (!down) continue;
        const char c = CharacterOf(code, shift_ != 0);
        if (keyboard) keyboard->AppendTypedChar(c);
        if (!text_field_) continue;
        if (c == 8) {
            // The length only: what a player types stays out of the log.
            if (line_length_ > 0) {
                line_[--line_length_] = 0;
                platform::DebugPrintf("Backspacing (string is now %d characters)\n", line_length_);
            }
        } else if (c != 0 && c != 7 && line_length_ + 2 < kLineMax) {
            // A key that types nothing must not end the line early.
            line_[line_length_++] = c;
            // The last character that fits arrives at length 1021; the length becomes 1022 and
            // this terminator lands at index 1022, within the 1024 bytes.
            line_[line_length_] = 0;
        }
    }
}

void DirectInputClass::FocusTextField(const void* field) {
    // Focusing the field that already has the focus keeps its text. The pointer is only compared,
    // never followed.
    if (field == text_field_) return;
    text_field_ = field;
    line_length_ = 0;
    line_[0] = 0;
}

void DirectInputClass::ReleaseTextField(const void* field) {
    if (field == text_field_) FocusTextField(nullptr);
}

void DirectInputClass::GlobalKeys(float seconds) {
    // In the battle the chat key opens the line in this tick's input
    // handling, after this poll: keys that came with it are the line's too.
    const bool chat_key = ScreenType == kScreenTypeBattle && (CountKeyPresses(platform::key::kReturn) > 0 ||
                                                              CountKeyPresses(platform::key::kNumpadEnter) > 0);
    const bool chatting = Chatting() || chat_key;
    if (!chatting) {
        using namespace platform::key;
        // Scaled by the tick's length, so the speed does not depend on the tick rate: half a
        // second held changes the brightness by 0.065.
        if (Held(keyboard_state, kNumpadMinus) || Held(keyboard_state, kMinus))
            SetGammaBrightness(GetGammaBrightness() - kBrightnessPerSecond * seconds);
        if (Held(keyboard_state, kNumpadPlus) || Held(keyboard_state, kEquals))
            SetGammaBrightness(GetGammaBrightness() + kBrightnessPerSecond * seconds);
    }
    if (ScreenType != kScreenTypeBattle) return;
    if (Held(keyboard_state, platform::key::kSpace)) {
        // The latch is set even while chatting, so a Space begun in the chat line does not show
        // the markers when the chat closes with the key still down; it must be released first.
        if (!space_latch_) {
            space_latch_ = true;
            if (!chatting) g_markers_key_held = 1;
        }
    } else {
        space_latch_ = false;
        g_markers_key_held = 0;
    }
    // Each press switches, a tap between two polls as well; the latch keeps
    // a held key from switching again on the next tick.
    const bool comma_held = Held(keyboard_state, platform::key::kComma);
    int presses = CountKeyPresses(platform::key::kComma);
    // A key found held without a buffered press, and not held at the last look, still counts as
    // one press.
    if (presses == 0 && comma_held && !comma_latch_) presses = 1;
    comma_latch_ = comma_held;
    float* distance = g_input_link ? g_input_link->TreeDistanceSquared() : nullptr;
    // Returning only after the latch is updated keeps a Comma typed into the chat from switching
    // the trees once the chat closes.
    if (chatting || !distance) return;
    for (int i = 0; i < presses; ++i) {
        float& d = *distance;
        // The exact comparison works because the far value is stored from this same constant. Any
        // other starting value goes to far first, and two presses in one tick from near end at
        // near again.
        d = d == kTreeDistanceFar ? kTreeDistanceNear : kTreeDistanceFar;
    }
}
