// input.h -- the keyboard and the mouse, in the shape of the DirectInput 8
// devices the game was written against.
//
// Keys are known by their DirectInput key codes (the PC's set-1 scan codes,
// 0xE0-prefixed keys with bit 7 set), mapped from SDL scancodes by one table.
// Both devices keep their immediate state (held keys and buttons) and a
// buffer of at most 32 press and release events, oldest first; key repeat
// never reaches the buffer. The devices can be read only while the window has
// the input focus (DirectInput's foreground cooperative level).
//
// The window's event loop drains SDL's queue, so the SDL devices see events
// through an event watch as they are queued. All calls belong to the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Window;

// The key codes the program names.
namespace key {
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t k1 = 0x02;
inline constexpr uint8_t kMinus = 0x0C;
inline constexpr uint8_t kEquals = 0x0D;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kReturn = 0x1C;
inline constexpr uint8_t kLeftShift = 0x2A;
inline constexpr uint8_t kComma = 0x33;
inline constexpr uint8_t kRightShift = 0x36;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kF2 = 0x3C;
inline constexpr uint8_t kNumpadMinus = 0x4A;
inline constexpr uint8_t kNumpadPlus = 0x4E;
inline constexpr uint8_t kNumpadEnter = 0x9C;
inline constexpr uint8_t kHome = 0xC7;
inline constexpr uint8_t kUp = 0xC8;
inline constexpr uint8_t kLeft = 0xCB;
inline constexpr uint8_t kRight = 0xCD;
inline constexpr uint8_t kEnd = 0xCF;
inline constexpr uint8_t kDown = 0xD0;
inline constexpr uint8_t kDelete = 0xD3;
// No key has it: a press stands for a typed letter outside the key tables
// (an accented letter, another script), so a text field can refuse it.
inline constexpr uint8_t kForeignLetter = 0x59;
}  // namespace key

// The game's key code of an SDL scancode; 0 for a key the game does not know.
uint8_t KeyCodeFromScancode(int scancode);

struct KeyEvent {
    uint8_t code = 0;
    bool down = false;
};

// Buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
struct MouseButtonEvent {
    uint8_t button = 0;
    bool down = false;
};

struct CursorRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // logical pixels, right and bottom exclusive
};

struct InputDeviceInfo {
    enum Kind { Mouse, Keyboard, Joystick, Other };
    std::string name;
    Kind kind = Other;
};

class InputDevice {
public:
    static constexpr int kBufferSize = 32;
    static constexpr int kMouseButtons = 8;

    virtual ~InputDevice() = default;

    // The attached devices, in a fixed order.
    virtual std::vector<InputDeviceInfo> Devices() const = 0;
    // False while the window does not have the input focus.
    virtual bool AcquireKeyboard() = 0;
    virtual bool AcquireMouse() = 0;
    // Bit 7 of each key code's byte set while the key is held.
    virtual void GetKeyboardState(uint8_t state[256]) = 0;
    // Takes up to max buffered events, oldest first; *overflow is set when
    // events were lost because the buffer was full.
    virtual int ReadKeyEvents(KeyEvent* out, int max, bool* overflow) = 0;
    virtual int ReadMouseEvents(MouseButtonEvent* out, int max, bool* overflow) = 0;
    // Bit 7 of each of the eight button bytes set while the button is held.
    virtual void GetMouseButtons(uint8_t buttons[kMouseButtons]) = 0;
    // The cursor in logical pixels of the window's picture.
    virtual void GetCursorPos(int* x, int* y) = 0;
    // Keeps the cursor inside the rectangle; nullptr frees it.
    virtual void ClipCursor(const CursorRect* rect) = 0;
    virtual void ShowCursor(bool show) = 0;
};

// The device the game reads (nullptr until start-up sets one). Not owned.
InputDevice* GetInputDevice();
void SetInputDevice(InputDevice* device);

// The keyboard and mouse of the window, read through SDL.
std::unique_ptr<InputDevice> CreateSdlInputDevice(Window* window);

}  // namespace platform
