// direct_input.h -- DirectInputClass: the keyboard and the mouse, polled once
// per tick before anything else updates.
//
// Each tick it reads the devices' immediate state (held keys, held buttons,
// the cursor) and their buffered press and release events, which drive
// InputClass's per-tick states and the typed characters; it confines the
// cursor while the right button drags in the battle or map screen, keeps a
// mouse velocity for the camera and handles the global keys (brightness, the
// unit-marker key and the tree-detail key).
#pragma once
#include <cstdint>

#include "platform/input.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

// Set while Space is held in the battle; the unit markers read it.
extern uint8_t g_markers_key_held;

// What the devices ask of screens and parts that lie above this layer: the
// battle interface registers its answers when it starts, and the program
// its own (the map preview's drag, the trees' distance) over them. With none
// registered each answer is "no" and the Comma key has no tree distance to
// switch.
class InputLink {
public:
    virtual ~InputLink() = default;
    virtual bool DragScreenOpen() = 0;        // the battle screen or the map screen is set up
    virtual bool Chatting() = 0;              // the battle screen's chat line is open
    virtual float* TreeDistanceSquared() = 0; // the trees' detail distance squared; null: none
};

// Not owned; nullptr withdraws.
void SetInputLink(InputLink* link);
InputLink* GetInputLink();

class DirectInputClass : public Updateable {
public:
    static constexpr int kPriority = kTickInputDevices;
    static constexpr int kLineMax = 1024;  // the typed line holds at most kLineMax - 2 characters

    DirectInputClass();
    ~DirectInputClass() override;

    // Lists the devices and sets up the keyboard and the mouse of the
    // platform's input device; false (with a debugger line) when a part fails.
    bool Initialize();
    void Update(float seconds) override;

    // This tick's immediate state of a button (0 left, 1 right).
    bool IsMouseButtonDown(int button) const;
    void GetMousePosition(int* x, int* y) const;
    // Presses of the button among this tick's buffered events.
    int CountButtonPresses(int button) const;
    // Held now, or pressed at some moment of this tick: a click that began
    // and ended between two polls counts as well.
    bool ButtonWentDown(int button) const { return IsMouseButtonDown(button) || CountButtonPresses(button) > 0; }
    // This tick's buffered presses and releases, oldest first.
    int ButtonEvents(const platform::MouseButtonEvent** events) const {
        *events = mouse_events_;
        return mouse_event_count_;
    }
    // Presses of the key among this tick's buffered events.
    int CountKeyPresses(int code) const { return code >= 0 && code < 256 ? key_presses_[code] : 0; }
    // Held now, or pressed at some moment of this tick: a tap that began and
    // ended between two polls counts as well. Kept until the next poll, so
    // updates after the tick's input handling still see it.
    bool KeyWentDown(int code) const {
        return code >= 0 && code < 256 && ((keyboard_state[code] & 0x80) != 0 || key_presses_[code] > 0);
    }
    // The line typed into the text field that has the keyboard focus; empty
    // while no field has it, so keys meant for the camera or the orders are
    // never gathered as text.
    const char* TypedLine() const { return line_; }
    // A text field that takes typing gains or loses the focus; each change
    // starts the line afresh. Losing it is ignored for a field that no longer
    // has it.
    void FocusTextField(const void* field);
    void ReleaseTextField(const void* field);

    // The character a key types, from the US-layout tables; 0 for none.
    // A letter beyond the tables types kForeignCharacter.
    static char CharacterOf(int code, bool shifted);
    static constexpr char kForeignCharacter = 0x7F;

    // Bit 7 set while the key is held (this tick's immediate state); the
    // screens and the camera read it directly.
    uint8_t keyboard_state[256] = {};
    // The cursor's movement this tick divided by 7, previous minus current.
    float mouse_velocity_x = 0.0f;
    float mouse_velocity_y = 0.0f;

private:
    void PollMouse();
    void PollKeyboard();
    void GlobalKeys(float seconds);

    bool keyboard_found_ = false;
    bool mouse_found_ = false;
    bool keyboard_ready_ = false;
    bool mouse_ready_ = false;
    uint8_t mouse_buttons_[platform::InputDevice::kMouseButtons] = {};
    int cursor_x_ = 0, cursor_y_ = 0;
    int previous_x_ = 0, previous_y_ = 0;
    platform::MouseButtonEvent mouse_events_[platform::InputDevice::kBufferSize];
    int mouse_event_count_ = 0;
    uint8_t key_presses_[256] = {};
    bool cursor_released_ = true;
    char line_[kLineMax] = {};
    int line_length_ = 0;
    const void* text_field_ = nullptr;
    int shift_ = 0;
    bool space_latch_ = false;
    bool comma_latch_ = false;
};

// The one instance, from start-up to shutdown (nullptr outside).
extern DirectInputClass* g_direct_input;
