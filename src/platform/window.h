// window.h -- the game's one window, its GL 3.3 core context and its events.
//
// The game lays out every screen for a logical 1024 x 768 picture. Windowed,
// the window is a borderless 1024 x 768 window; full screen, the picture is
// scaled to the display keeping its aspect (letterboxed), and mouse positions
// are mapped back into logical pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

// What the game's window procedure reacts to, in the shape of the Windows
// messages it was written for. Keyboard and mouse buttons and motion do not
// come through here: the input devices read them on their own.
struct WindowEvent {
    enum Type {
        None,
        Quit,          // the program is asked to end (WM_QUIT); exit code in quit_code
        CloseRequest,  // the user closes the window (WM_SYSCOMMAND with SC_CLOSE)
        Activate,      // the window's activation or minimised state changed (WM_ACTIVATE)
        ActivateApp,   // the application gained or lost the focus (WM_ACTIVATEAPP)
        MouseWheel,    // a wheel movement (WM_MOUSEWHEEL)
        Repaint,       // the window lost what it showed: uncovered or resized (WM_PAINT)
        Other,         // anything else; the loop only dispatches it
    };
    Type type = None;
    bool active = false;     // Activate: the window is the active one; ActivateApp: gained the focus
    bool minimised = false;  // Activate: the window is minimised
    int16_t wheel_delta = 0; // MouseWheel: Win32 units, 120 a notch, positive away from the user
    bool middle_button = false;  // MouseWheel: the middle button was held (MK_MBUTTON)
    int quit_code = 0;       // Quit
};

// Where the loop takes its window events from; tests feed fake ones.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes the next event, if any, without waiting (PeekMessage).
    virtual bool PollEvent(WindowEvent& out) = 0;
    // Blocks until an event arrives, leaving it queued (WaitMessage).
    virtual void WaitEvent() = 0;
    // Blocks until an event arrives or `ms` milliseconds have passed,
    // leaving any event queued.
    virtual void WaitEventFor(uint32_t ms) = 0;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int depth = 0;
    bool exclusive = false;  // full screen
};

// Starts SDL's video; false with *error set when there is no display.
bool InitVideo(std::string* error);
void QuitVideo();

// Keeps every library now loaded in the process to its end (see window.cpp):
// video start, a new window and a new context call it.
void KeepLoadedLibrariesResident();

// The display's modes: the desktop as a windowed mode, then full-screen modes.
// A full-screen 1024 x 768 mode is always offered: where the display has no
// such mode, full screen scales the logical picture to the desktop.
std::vector<DisplayMode> ListDisplayModes();

class Window final : public EventSource {
public:
    Window() = default;
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the hidden window; HEDGEROW_WINDOWED=1 keeps it windowed even
    // when full screen is asked for (development on a desktop).
    bool Create(const std::string& title, int width, int height, std::string* error);
    void Destroy();
    bool IsOpen() const { return window_ != nullptr; }

    // A GL 3.3 core context on this window, made current; function pointers
    // come through libepoxy.
    bool CreateGLContext(std::string* error);
    bool HasGLContext() const { return context_ != nullptr; }

    void SetFullScreen(bool on);
    bool IsFullScreen() const { return fullscreen_; }
    void Show();
    void SetTitle(const std::string& title);
    std::string Title() const;
    void SwapBuffers();
    // Keeps the window above others (WS_EX_TOPMOST); not with HEDGEROW_WINDOWED=1.
    void SetAlwaysOnTop(bool on);

    // Drawable size in pixels and the viewport that shows the logical picture.
    void DrawableSize(int* w, int* h) const;
    void LogicalViewport(int* x, int* y, int* w, int* h) const;
    int LogicalWidth() const { return width_; }
    int LogicalHeight() const { return height_; }
    // Window pixels to logical pixels.
    void WindowToLogical(float wx, float wy, float* lx, float* ly) const;

    // System cursor: visibility, placement in logical pixels, confinement.
    void ShowSystemCursor(bool show);
    void WarpMouse(float lx, float ly);
    void ConfineMouse(bool confine);

    // Focus changes arrive as the pair Windows sends: on a gain WM_ACTIVATEAPP
    // then WM_ACTIVATE, on a loss WM_ACTIVATE then WM_ACTIVATEAPP. Minimising
    // sends WM_ACTIVATE (inactive, minimised), restoring WM_ACTIVATE with the
    // window's focus. Every other SDL event is one Other, as every message
    // costs the loop one pass.
    bool PollEvent(WindowEvent& out) override;
    void WaitEvent() override;
    void WaitEventFor(uint32_t ms) override;

    // The native SDL window, for the other platform modules only.
    void* NativeHandle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool fullscreen_ = false;

    // Translation state: what the game was last told, and the middle button as
    // seen by the events taken so far (the state at the wheel event's time).
    bool focused_ = false;
    bool minimised_ = false;
    bool middle_down_ = false;
    WindowEvent pending_[2];
    int pending_count_ = 0;
    uint32_t display_checked_ = 0;  // SDL ticks of the last look for the display
    void Queue(const WindowEvent& e);
};

// While armed, a program whose local display server went away (Xlib then
// ends the process from inside the call that met the dead connection) runs
// `keep`, which saves what is the player's without touching the display, and
// ends with status 0, as a closed window would. An end while the display
// still answers goes on as it was. Arms only where the video driver is X11
// (DisplayWatchedUnder). Registers its exit handler on the first call: arm
// it after the GL context and the audio are up, whose libraries register
// theirs as they start, so that at an exit this one runs before theirs and
// none of them waits on a dead connection.
void EndWithTheDisplay(void (*keep)());
// Whether a display is watched under that video driver: X11 only.
bool DisplayWatchedUnder(const char* video_driver);
void StopEndingWithTheDisplay();
// While armed, ends the program so when the display no longer answers.
void WatchDisplay();

// The program's one window, once created (others in the platform layer reach
// it through here; nullptr before creation).
Window* MainWindow();
void SetMainWindow(Window* window);

}  // namespace platform
