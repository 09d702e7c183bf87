// input.cpp -- the SDL keyboard and mouse behind the game's input devices.
#include "platform/input.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/window.h"

namespace platform {

namespace {

// Turns SDL's keyboard, mouse and focus events into held-key and button states, a cursor position
// in logical pixels and two bounded queues of events. An SDL event watch feeds every event to See,
// which updates this data under a mutex; the reading methods take the same mutex and copy the data
// out, so they never ask SDL themselves. Scancodes pass through a lookup table built from
// kKeyTable, and positions pass through the window's mapping to logical pixels. One device can be
// published for the rest of the program through a plain global pointer, which does not own it.
InputDevice* g_device = nullptr;

// Several scancodes may share a code, as the backslash and the non-US hash key both give 0x2B. No
// entry may use code 0, which stands for a key without a code.
struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t code;
};

// SDL scancode (a USB usage) to the game's key code.
constexpr ScancodeKey kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},       {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},            {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},            {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},            {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},            {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},            {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},       {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},          {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},            {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},            {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},            {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},            {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},            {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},        {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},            {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},            {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},            {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},            {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},        {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},            {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},            {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},            {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},            {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},       {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},       {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},         {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},     {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},           {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},           {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},           {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},           {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},          {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},   {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},         {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},     {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},         {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},      {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},         {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},         {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},          {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},          {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},        {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},         {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},         {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},       {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},        {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},         {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},       {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},         {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// SDL button number to the game's button index; -1 for buttons beyond eight.
int ButtonIndex(uint8_t sdl_button) {
    switch (sdl_button) {
        // SDL numbers the middle button 2 and the right one 3, while the game has the right at 1
        // and the middle at 2, so these are mapped by name. From 4 on the index is one less: 4
        // becomes 3 and 8 becomes 7.
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return sdl_button >= 4 && sdl_button <= 8 ? sdl_button - 1 : -1;
    }
}

// A buffer of DirectInput's size: when it is full, new events are lost.
template <class Event>
struct EventBuffer {
    std::deque<Event> events;
    bool overflow = false;

    void Push(const Event& e) {
        // The oldest events are kept and the newcomer is dropped, with the loss remembered until
        // the next Take.
        if (int(events.size()) < InputDevice::kBufferSize) events.push_back(e);
        else overflow = true;
    }
    // Moves out up to max events, oldest first, and returns how many; the rest wait for the next
    // call. The overflow flag covers the time since the previous Take and is cleared even when the
    // caller passes no place for it.
    int Take(Event* out, int max, bool* lost) {
        int n = 0;
        while (n < max && !events.empty()) {
            out[n++] = events.front();
            events.pop_front();
        }
        if (lost) *lost = overflow;
        overflow = false;
        return n;
    }
};

// The window must outlive the device, as even the destructor asks it for its handle. The state
// that See writes is read only under mutex_, because a watch runs when SDL queues an event, on
// whichever thread that happens.
class SdlInputDevice final : public InputDevice {
public:
    explicit SdlInputDevice(Window* window) : window_(window) {
        auto* sdl_window = static_cast<SDL_Window*>(window_->NativeHandle());
        if (sdl_window) {
            // The window may have gained the focus before the watch exists, so the starting focus
            // and cursor are asked for instead of awaited as events.
            focused_ = (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
            window_id_ = SDL_GetWindowID(sdl_window);
            int wx = 0, wy = 0;
            SDL_GetMouseState(&wx, &wy);
            SetCursorFromWindow(float(wx), float(wy));
        }
        // Registered last, so that no callback can meet the half-filled state above, which is
        // written without the lock.
        SDL_AddEventWatch(&SdlInputDevice::Watch, this);
    }
    ~SdlInputDevice() override {
        // The watch goes first, so that SDL stops calling into an object that is being destroyed;
        // then the pointer is released from its rectangle.
        SDL_DelEventWatch(&SdlInputDevice::Watch, this);
        ClipCursor(nullptr);
    }

    std::vector<InputDeviceInfo> Devices() const override {
        return {{"System Keyboard", InputDeviceInfo::Keyboard}, {"System Mouse", InputDeviceInfo::Mouse}};
    }
    // Acquiring takes nothing from SDL; it only reports whether the window has the focus.
    bool AcquireKeyboard() override { return Focused(); }
    bool AcquireMouse() override { return Focused(); }

    void GetKeyboardState(uint8_t state[256]) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A held key reads 0x80 and a released one 0, indexed by the game's key code.
        std::memcpy(state, keys_, sizeof keys_);
    }
    int ReadKeyEvents(KeyEvent* out, int max, bool* overflow) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return key_events_.Take(out, max, overflow);
    }
    int ReadMouseEvents(MouseButtonEvent* out, int max, bool* overflow) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return mouse_events_.Take(out, max, overflow);
    }
    void GetMouseButtons(uint8_t buttons[kMouseButtons]) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::memcpy(buttons, buttons_, sizeof buttons_);
    }
    void GetCursorPos(int* x, int* y) override {
        std::lock_guard<std::mutex> lock(mutex_);
        *x = cursor_x_;
        *y = cursor_y_;
    }

    // Confines the pointer to a rectangle in logical pixels, or frees it when rect is null. Say a
    // 640 x 480 picture sits in a 1440 x 1080 viewport at x = 240, in a 1920 x 1080 drawable of a
    // 960 x 540 window: sx is 0.5, left 0 maps to 120, right 640 maps to 840, and the width is
    // 720.
    void ClipCursor(const CursorRect* rect) override {
        auto* sdl_window = static_cast<SDL_Window*>(window_->NativeHandle());
        if (!sdl_window) return;
        if (!rect) {
            SDL_SetWindowMouseRect(sdl_window, nullptr);
            return;
        }
        // Logical pixels to window pixels, through the letterboxed viewport.
        int ww = 0, wh = 0, dw = 0, dh = 0, vx, vy, vw, vh;
        SDL_GetWindowSize(sdl_window, &ww, &wh);
        window_->DrawableSize(&dw, &dh);
        window_->LogicalViewport(&vx, &vy, &vw, &vh);
        // On high-density displays the drawable has more pixels than the window has units, and SDL
        // wants window units. A drawable of size 0 falls back to a scale of 1.
        const float sx = dw > 0 ? float(ww) / float(dw) : 1.0f;
        const float sy = dh > 0 ? float(wh) / float(dh) : 1.0f;
        const float lw = float(window_->LogicalWidth()), lh = float(window_->LogicalHeight());
        auto map_x = [&](int x) { return int(std::floor((float(vx) + float(x) * float(vw) / lw) * sx)); };
        auto map_y = [&](int y) { return int(std::floor((float(vy) + float(y) * float(vh) / lh) * sy)); };
        SDL_Rect r{map_x(rect->left), map_y(rect->top), 0, 0};
        // The size is the difference of two mapped edges, not a scaled width, so rectangles that
        // share an edge still share it after rounding.
        r.w = map_x(rect->right) - r.x;
        r.h = map_y(rect->bottom) - r.y;
        SDL_SetWindowMouseRect(sdl_window, &r);
    }
    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

private:
    bool Focused() {
        std::lock_guard<std::mutex> lock(mutex_);
        return focused_;
    }
    // Takes no lock itself: See already holds the mutex, and the constructor runs before the watch
    // exists.
    void SetCursorFromWindow(float wx, float wy) {
        float lx = wx, ly = wy;
        window_->WindowToLogical(wx, wy, &lx, &ly);
        // floor keeps positions left of or above the picture negative: -0.5 gives -1, where a
        // plain cast would give 0.
        cursor_x_ = int(std::floor(lx));
        cursor_y_ = int(std::floor(ly));
    }

    static int Watch(void* self, SDL_Event* e) {
        static_cast<SdlInputDevice*>(self)->See(*e);
        // SDL ignores the result of a watch, so the event stays in the queue for the program's own
        // loop.
        return 0;
    }

    // The mutex is not recursive, so nothing called from here may lock it again, as Focused does.
    void See(const SDL_Event& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a key held down yields one press event and, later,
                // one release.
                if (e.key.repeat) break;
                const uint8_t code = KeyCodeFromScancode(e.key.keysym.scancode);
                if (!code) break;
                const bool down = e.type == SDL_KEYDOWN;
                keys_[code] = down ? 0x80 : 0;
                key_events_.Push({code, down});
                break;
            }
            case SDL_TEXTINPUT:
                // One press and release for each letter beyond plain ASCII;
                // ASCII comes through its key already.
                for (const char* p = e.text.text; *p; ++p) {
                    const auto byte = static_cast<unsigned char>(*p);
                    // Counts UTF-8 lead bytes only. A two-byte letter such as C3 A9 gives one pair
                    // of events: C3 passes, and A9 is skipped as a continuation byte.
                    if (byte < 0x80 || (byte & 0xC0) == 0x80) continue;
                    key_events_.Push({key::kForeignLetter, true});
                    // The release follows at once because text input has no key-up of its own;
                    // keys_ stays untouched.
                    key_events_.Push({key::kForeignLetter, false});
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int b = ButtonIndex(e.button.button);
                if (b < 0) break;
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                buttons_[b] = down ? 0x80 : 0;
                // The cursor moves to the place of the click before the event is queued, so a
                // click without a preceding motion event is not paired with an old position.
                SetCursorFromWindow(float(e.button.x), float(e.button.y));
                mouse_events_.Push({uint8_t(b), down});
                break;
            }
            case SDL_MOUSEMOTION:
                SetCursorFromWindow(float(e.motion.x), float(e.motion.y));
                break;
            case SDL_WINDOWEVENT:
                // Focus changes of the program's other windows must not alter this device's state.
                if (e.window.windowID != window_id_) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    focused_ = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Without the focus nothing is held, as the devices cannot be read.
                    focused_ = false;
                    // Only the held states are cleared: no release events are pushed, and events
                    // already queued stay readable.
                    std::memset(keys_, 0, sizeof keys_);
                    std::memset(buttons_, 0, sizeof buttons_);
                }
                break;
            default:
                break;
        }
    }

    Window* window_;
    uint32_t window_id_ = 0;
    std::mutex mutex_;  // SDL may queue events from another thread
    bool focused_ = false;
    uint8_t keys_[256] = {};
    uint8_t buttons_[kMouseButtons] = {};
    int cursor_x_ = 0, cursor_y_ = 0;
    EventBuffer<KeyEvent> key_events_;
    EventBuffer<MouseButtonEvent> mouse_events_;
};

}  // namespace

// Turns the pair list into an array indexed by scancode, once, on the first call; C++ makes that
// initialisation thread-safe, which matters as See may run on another thread. Scancodes that are
// unlisted or out of range give 0.
uint8_t KeyCodeFromScancode(int scancode) {
    static const auto table = [] {
        struct Table {
            uint8_t code[SDL_NUM_SCANCODES] = {};
        } t;
        for (const ScancodeKey& k : kKeyTable) t.code[k.scancode] = k.code;
        return t;
    }();
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? table.code[scancode] : 0;
}

InputDevice* GetInputDevice() { return g_device; }
// The pointer is only stored, so whoever owns the device must set nullptr here before destroying
// it.
void SetInputDevice(InputDevice* device) { g_device = device; }

// Returns nullptr unless the window exists and is open; otherwise the caller owns the device.
std::unique_ptr<InputDevice> CreateSdlInputDevice(Window* window) {
    if (!window || !window->IsOpen()) return nullptr;
    return std::make_unique<SdlInputDevice>(window);
}

}  // namespace platform
