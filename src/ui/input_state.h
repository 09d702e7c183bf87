// input_state.h -- what the game reads of the keyboard and mouse each tick.
//
// The input devices (direct_input.h) fill these from their buffered events:
// for every key and button whether it is held and whether a press arrived in
// the current tick, and the characters typed in the tick. InputClass clears
// the one-tick parts after the top screen has handled the tick's input and
// before the screens update, so screens read keys and typed text in their
// input handling.
#pragma once
#include <cstdint>

#include "util/hgstring.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

struct ButtonStateClass {
    bool held = false;
    uint8_t pressed = 0;  // a press arrived during the current tick
};

class KeyboardStateClass {
public:
    // Indexed by key code (platform/input.h).
    void PressKey(int code);
    void ReleaseKey(int code);
    bool WasKeyPressed(int code) const;
    bool IsKeyDown(int code) const;
    bool AnyKeyPressed() const;
    const HG_Util::String& GetTypedText() const { return typed_; }
    // A zero character adds nothing.
    void AppendTypedChar(char c);
    // Clears the pressed flags and the typed text; held keys stay held.
    void ResetTick();

private:
    ButtonStateClass keys_[256];
    HG_Util::String typed_;
};

class MouseStateClass {
public:
    static constexpr int kButtons = 4;  // 0 left, 1 right; 2 and 3 are never pressed

    // The position is not kept.
    void PressButton(int button, int x, int y);
    void ReleaseButton(int button);
    bool IsButtonDown(int button) const;
    // The battle interface reads the pressed-this-tick flags.
    bool WasButtonPressed(int button) const;
    void ResetTick();

private:
    ButtonStateClass buttons_[kButtons];
};

// Owns the two states and clears their one-tick parts at priority -4000.
class InputClass : public Updateable {
public:
    static constexpr int kPriority = kTickInputClear;

    InputClass();
    ~InputClass() override;

    // Creates both states: nothing held, nothing pressed, no typed text.
    bool Initialize();
    void Update(float seconds) override;

    KeyboardStateClass* Keyboard() const { return keyboard_; }
    MouseStateClass* Mouse() const { return mouse_; }

private:
    KeyboardStateClass* keyboard_ = nullptr;
    MouseStateClass* mouse_ = nullptr;
};

// The one instance, from start-up to shutdown (nullptr outside).
extern InputClass* g_input;
