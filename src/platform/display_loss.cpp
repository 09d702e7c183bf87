// display_loss.cpp -- the end of a program whose display server went away.
//
// Xlib meets a dead connection inside whatever call touched it and ends the
// process there with exit(1); the exit handlers of the libraries still
// running (the GL driver's threads, the audio thread) may then never finish.
// An exit handler registered after them runs first and ends the process at
// once; the window's event loop also looks for the display once a second,
// as a dead connection does not always reach Xlib's handler. Either way,
// with the display gone, what is the player's is kept and the program ends
// as a closed window does.
#include "platform/window.h"

#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/msgbox.h"

namespace platform {
namespace {

void (*g_keep)() = nullptr;
bool g_armed = false;

// Whether a local X display still takes connections on its socket (the
// abstract one first, then the file). A display on another host is assumed
// to answer: only a local server is known to have gone.
bool DisplayAnswers() {
    const char* name = std::getenv("DISPLAY");
    if (!name) return false;
    const std::string display = name;
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return true;
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string path = "/tmp/.X11-unix/X" + number;
    for (bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
        close(fd);
        if (connected) return true;
    }
    return false;
}

[[noreturn]] void EndAsClosed() {
    g_armed = false;
    DebugOutput("The display has gone: the program ends as its window closed.\n");
    if (g_keep) g_keep();
    _exit(0);
}

// Whatever ends the program in the middle of its run, the window's own
// teardown must not run on a connection that may be dead: it would wait for
// ever. A server that is going down may still take connections for a moment.
void AtExit() {
    if (!g_armed) return;
    for (int i = 0; i < 20; ++i) {
        if (!DisplayAnswers()) EndAsClosed();
        usleep(50000);
    }
    DebugOutput("The program was ended in the middle of its run.\n");
    _exit(1);
}

}  // namespace

bool DisplayWatchedUnder(const char* video_driver) {
    return video_driver && std::strcmp(video_driver, "x11") == 0;
}

void EndWithTheDisplay(void (*keep)()) {
    // Only an X server can go away under the program: on Wayland, on KMS or
    // with no display at all, DISPLAY names none (or an X server that is not
    // the program's), and the watch would end a healthy run at once.
    if (!DisplayWatchedUnder(SDL_GetCurrentVideoDriver())) {
        StopEndingWithTheDisplay();
        return;
    }
    static const bool registered = std::atexit(AtExit) == 0;
    if (!registered) DebugOutput("EndWithTheDisplay() - no exit handler could be registered\n");
    g_keep = keep;
    g_armed = registered;
}

void WatchDisplay() {
    if (g_armed && !DisplayAnswers()) EndAsClosed();
}

void StopEndingWithTheDisplay() {
    g_armed = false;
    g_keep = nullptr;
}

}  // namespace platform
