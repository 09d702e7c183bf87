// input_state.cpp -- per-tick key and button states.
#include "ui/input_state.h"

// Keeps, for each key and mouse button, whether it is held and whether a press arrived this tick,
// plus the typed text. A press sets both flags, a release clears only the held one and the tick's
// reset only the pressed one, so a tap that begins and ends within one tick is still seen.
// InputClass owns both states and resets them in its update, so anything reading presses or text
// must run before that.
InputClass* g_input = nullptr;

namespace {
// Guards every indexed access here: an index outside 0..n-1 is ignored by the setters and reads as
// false in the queries.
bool InRange(int i, int n) { return i >= 0 && i < n; }
}  // namespace

void KeyboardStateClass::PressKey(int code) {
    if (!InRange(code, 256)) return;
    keys_[code].held = true;
    keys_[code].pressed = 1;
}

void KeyboardStateClass::ReleaseKey(int code) {
    if (InRange(code, 256)) keys_[code].held = false;
}

bool KeyboardStateClass::WasKeyPressed(int code) const { return InRange(code, 256) && keys_[code].pressed; }
bool KeyboardStateClass::IsKeyDown(int code) const { return InRange(code, 256) && keys_[code].held; }

bool KeyboardStateClass::AnyKeyPressed() const {
    for (const ButtonStateClass& k : keys_)
        if (k.pressed) return true;
    return false;
}

void KeyboardStateClass::AppendTypedChar(char c) {
    if (c) typed_ += HG_Util::String(c);
}

void KeyboardStateClass::ResetTick() {
    for (ButtonStateClass& k : keys_) k.pressed = 0;
    typed_ = HG_Util::String();
}

void MouseStateClass::PressButton(int button, int /*x*/, int /*y*/) {
    if (!InRange(button, kButtons)) return;
    buttons_[button].held = true;
    buttons_[button].pressed = 1;
}

void MouseStateClass::ReleaseButton(int button) {
    if (InRange(button, kButtons)) buttons_[button].held = false;
}

bool MouseStateClass::IsButtonDown(int button) const { return InRange(button, kButtons) && buttons_[button].held; }
bool MouseStateClass::WasButtonPressed(int button) const {
    return InRange(button, kButtons) && buttons_[button].pressed;
}

void MouseStateClass::ResetTick() {
    for (ButtonStateClass& b : buttons_) b.pressed = 0;
}

InputClass::InputClass() : Updateable(kPriority, "InputController") {}

InputClass::~InputClass() {
    // Both are null if Initialize never ran; deleting null does nothing.
    delete keyboard_;
    delete mouse_;
    if (g_input == this) g_input = nullptr;
}

bool InputClass::Initialize() {
    // A repeated call keeps the existing states, so pointers handed out earlier stay valid.
    if (!keyboard_) keyboard_ = new KeyboardStateClass;
    if (!mouse_) mouse_ = new MouseStateClass;
    return true;
}

void InputClass::Update(float /*seconds*/) {
    if (keyboard_) keyboard_->ResetTick();
    if (mouse_) mouse_->ResetTick();
}
