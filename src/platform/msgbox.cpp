// msgbox.cpp -- message boxes on SDL, or standard error when headless.
#include "platform/msgbox.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Null means standard error; SetDebugHook with a null pointer restores that route.
DebugHook g_debug_hook = nullptr;

// An empty HEDGEROW_NO_DIALOGS, or "0", counts as not set. The environment is read anew at each
// call, so a change takes effect with the next box.
bool DialogsAllowed() {
    const char* no = std::getenv("HEDGEROW_NO_DIALOGS");
    if (no && std::strcmp(no, "0") != 0 && *no) return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

}  // namespace

namespace {
long g_box_count = 0;
}  // namespace

long MessageBoxCount() { return g_box_count; }

MsgBoxResult ShowMessageBox(const std::string& text, const std::string& caption, MsgBoxIcon icon) {
    // Counted before the route is chosen, so boxes that only reach standard error are in the total
    // too.
    ++g_box_count;
    if (DialogsAllowed()) {
        Uint32 flags = icon == MsgBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                       : icon == MsgBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                     : SDL_MESSAGEBOX_INFORMATION;
        // SDL returns 0 once the box was shown and closed. A failure falls through to standard
        // error, so the text is not lost.
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0)
            return MsgBoxResult::Ok;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return MsgBoxResult::Ok;
}

void DebugOutput(const char* text) {
    if (g_debug_hook) {
        g_debug_hook(text);
        return;
    }
    std::fputs(text, stderr);
}

// Text beyond 2047 bytes is cut. The buffer dies on return, so a hook that wants to keep the text
// must copy it.
void DebugPrintf(const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    DebugOutput(buf);
}

void SetDebugHook(DebugHook hook) { g_debug_hook = hook; }

}  // namespace platform
