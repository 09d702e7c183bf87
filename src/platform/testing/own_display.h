// own_display.h -- an X server of its own for a program a test starts.
//
// Two copies of the game on one display steal each other's focus: with no
// window manager each window takes the focus as it appears, and an inactive
// game stands still. A second machine has a screen of its own; so does the
// program started on this display.
#pragma once
#include <cstdint>
#include <string>

#include "platform/testing/child_process.h"

namespace platform {

class OwnDisplay {
public:
    OwnDisplay() = default;
    // Ends the server, which takes its lock and socket away.
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // Starts an Xvfb with the game's 1024 x 768 screen on a display number
    // no other server holds, waiting at most `ms` until it takes clients.
    // False, with the server's output in `error`, when it does not.
    bool Start(uint32_t ms, std::string* error);
    // ":N", once started.
    const std::string& Name() const { return name_; }
    // The environment entry that puts a program on it.
    std::string Variable() const { return "DISPLAY=" + name_; }

private:
    ChildProcess server_;
    std::string name_;
};

}  // namespace platform
