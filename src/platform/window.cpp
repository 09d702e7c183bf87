// window.cpp -- the window on SDL2 with a GL 3.3 core context through libepoxy.
#include "platform/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Every program that opens a GL context links this file, and Mesa's llvmpipe
// then loads libLLVM, whose thread-local data glibc allocates with malloc on
// first use. The sanitizer runtime's __tls_get_addr hook takes a block that
// starts 16 bytes into a page for an older glibc's block with a size header in
// front, reads the allocator's chunk header as that header, and the leak check
// at exit then scans a bogus range and dies ("Tracer caught signal 11"). The
// hook adds nothing here: glibc's own thread vector keeps those blocks
// reachable, so leaks through them are still found (and only real leaks).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
#endif

namespace platform {
namespace {

Window* g_main_window = nullptr;

bool EnvFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace

// SDL unloads the display's libraries and Mesa's driver as video stops and
// the last context goes; a block such a library still held then loses its
// roots and looks leaked to the sanitizer's check at exit. Keeping every
// library that is loaded by then resident to the end of the process costs
// nothing and keeps that check about our own memory.
void KeepLoadedLibrariesResident() {
    // The names first: the walk holds the loader's lock, and a dlopen inside
    // it (which takes the loader's locks too, and may run constructors)
    // is not something the walk allows.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            const char* name = info->dlpi_name;
            if (name && *name) static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

Window* MainWindow() { return g_main_window; }
void SetMainWindow(Window* window) { g_main_window = window; }

bool InitVideo(std::string* error) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    KeepLoadedLibrariesResident();
    return true;
}

void QuitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER); }

std::vector<DisplayMode> ListDisplayModes() {
    std::vector<DisplayMode> modes;
    if (SDL_GetNumVideoDisplays() < 1) return modes;
    SDL_DisplayMode desk;
    if (SDL_GetDesktopDisplayMode(0, &desk) == 0)
        modes.push_back({desk.w, desk.h, int(SDL_BITSPERPIXEL(desk.format)), false});
    bool have_1024 = false;
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        DisplayMode d{m.w, m.h, int(SDL_BITSPERPIXEL(m.format)), true};
        bool dup = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& o) {
            return o.exclusive && o.width == d.width && o.height == d.height && o.depth == d.depth;
        });
        if (dup) continue;
        if (d.width == 1024 && d.height == 768) have_1024 = true;
        modes.push_back(d);
    }
    if (!have_1024) modes.push_back({1024, 768, 32, true});  // scaled onto the desktop
    return modes;
}

Window::~Window() { Destroy(); }

bool Window::Create(const std::string& title, int width, int height, std::string* error) {
    Destroy();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        if (error) *error = SDL_GetError();
        return false;
    }
    KeepLoadedLibrariesResident();
    width_ = width;
    height_ = height;
    focused_ = minimised_ = middle_down_ = false;
    pending_count_ = 0;
    return true;
}

void Window::Destroy() {
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (g_main_window == this) g_main_window = nullptr;
}

bool Window::CreateGLContext(std::string* error) {
    if (!window_) {
        if (error) *error = "no window";
        return false;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(window_);
    if (!ctx) {
        if (error) *error = SDL_GetError();
        return false;
    }
    context_ = ctx;
    SDL_GL_MakeCurrent(window_, ctx);
    SDL_GL_SetSwapInterval(0);
    // The driver is in by now, whatever it loads as its context is first made current.
    KeepLoadedLibrariesResident();
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is not available";
        Destroy();
        return false;
    }
    return true;
}

void Window::SetFullScreen(bool on) {
    if (!window_) return;
    if (on && EnvFlag("HEDGEROW_WINDOWED")) on = false;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullscreen_ = on;
}

void Window::Show() {
    if (!window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void Window::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string Window::Title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

void Window::SwapBuffers() {
    if (window_ && context_) SDL_GL_SwapWindow(window_);
}

void Window::SetAlwaysOnTop(bool on) {
    if (on && EnvFlag("HEDGEROW_WINDOWED")) on = false;  // a development window must not cover the desktop
    if (window_) SDL_SetWindowAlwaysOnTop(window_, on ? SDL_TRUE : SDL_FALSE);
}

void Window::DrawableSize(int* w, int* h) const {
    if (window_) {
        SDL_GL_GetDrawableSize(window_, w, h);
    } else {
        *w = width_;
        *h = height_;
    }
}

void Window::LogicalViewport(int* x, int* y, int* w, int* h) const {
    int dw, dh;
    DrawableSize(&dw, &dh);
    if (dw <= 0 || dh <= 0 || width_ <= 0 || height_ <= 0) {
        *x = *y = 0;
        *w = width_;
        *h = height_;
        return;
    }
    // Largest picture of the logical aspect that fits, centred.
    long long sw = static_cast<long long>(dh) * width_;
    long long sh = static_cast<long long>(dw) * height_;
    if (sw <= sh) {
        *w = static_cast<int>(sw / height_);
        *h = dh;
    } else {
        *w = dw;
        *h = static_cast<int>(sh / width_);
    }
    *x = (dw - *w) / 2;
    *y = (dh - *h) / 2;
}

void Window::WindowToLogical(float wx, float wy, float* lx, float* ly) const {
    int ww = width_, wh = height_;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    int dw, dh;
    DrawableSize(&dw, &dh);
    float sx = ww > 0 ? float(dw) / float(ww) : 1.0f;
    float sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
    int vx, vy, vw, vh;
    LogicalViewport(&vx, &vy, &vw, &vh);
    *lx = vw > 0 ? (wx * sx - float(vx)) * float(width_) / float(vw) : wx;
    *ly = vh > 0 ? (wy * sy - float(vy)) * float(height_) / float(vh) : wy;
}

void Window::ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void Window::WarpMouse(float lx, float ly) {
    if (!window_) return;
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    int vx, vy, vw, vh;
    LogicalViewport(&vx, &vy, &vw, &vh);
    int dw, dh;
    DrawableSize(&dw, &dh);
    float sx = dw > 0 ? float(ww) / float(dw) : 1.0f;
    float sy = dh > 0 ? float(wh) / float(dh) : 1.0f;
    float px = (float(vx) + lx * float(vw) / float(width_)) * sx;
    float py = (float(vy) + ly * float(vh) / float(height_)) * sy;
    SDL_WarpMouseInWindow(window_, static_cast<int>(px), static_cast<int>(py));
}

void Window::ConfineMouse(bool confine) {
    if (window_) SDL_SetWindowGrab(window_, confine ? SDL_TRUE : SDL_FALSE);
}

void Window::Queue(const WindowEvent& e) {
    if (pending_count_ < 2) pending_[pending_count_++] = e;
}

bool Window::PollEvent(WindowEvent& out) {
    // A display that died without a word to SDL would leave the loop
    // drawing into nothing for ever.
    if (const Uint32 now = SDL_GetTicks(); now - display_checked_ >= 1000) {
        display_checked_ = now;
        WatchDisplay();
    }
    if (pending_count_ == 0) {
        SDL_Event e;
        if (!SDL_PollEvent(&e)) return false;
        WindowEvent w;
        w.type = WindowEvent::Other;
        switch (e.type) {
            case SDL_QUIT:
                w.type = WindowEvent::Quit;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_MIDDLE) middle_down_ = e.type == SDL_MOUSEBUTTONDOWN;
                break;
            case SDL_MOUSEWHEEL: {
                w.type = WindowEvent::MouseWheel;
                float notches = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                float delta = std::clamp(notches * 120.0f, -32768.0f, 32767.0f);
                w.wheel_delta = static_cast<int16_t>(delta < 0 ? delta - 0.5f : delta + 0.5f);
                w.middle_button = middle_down_;
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        w.type = WindowEvent::CloseRequest;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (focused_) break;
                        focused_ = true;
                        w.type = WindowEvent::ActivateApp;
                        w.active = true;
                        Queue(w);
                        w.type = WindowEvent::Activate;
                        w.minimised = minimised_;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (!focused_) break;
                        focused_ = false;
                        w.type = WindowEvent::Activate;
                        w.active = false;
                        w.minimised = minimised_;
                        Queue(w);
                        w = WindowEvent{};
                        w.type = WindowEvent::ActivateApp;
                        w.active = false;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (minimised_) break;
                        minimised_ = true;
                        w.type = WindowEvent::Activate;
                        w.active = false;
                        w.minimised = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        w.type = WindowEvent::Repaint;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        if (!minimised_) break;  // also sent when a maximised window returns
                        minimised_ = false;
                        w.type = WindowEvent::Activate;
                        w.active = focused_;
                        w.minimised = false;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
        Queue(w);
    }
    out = pending_[0];
    pending_[0] = pending_[1];
    --pending_count_;
    return true;
}

void Window::WaitEvent() {
    if (pending_count_ == 0) SDL_WaitEvent(nullptr);
}

void Window::WaitEventFor(uint32_t ms) {
    if (pending_count_ == 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

}  // namespace platform
