// own_display.cpp -- Xvfb told to pick a free display and write its number.
#include "platform/testing/own_display.h"

#include <vector>

#include "platform/clock.h"

namespace platform {

OwnDisplay::~OwnDisplay() {
    if (!name_.empty()) server_.Terminate(5000);
}

bool OwnDisplay::Start(uint32_t ms, std::string* error) {
    // The number comes on the server's standard output once it is ready;
    // its log shares the pipe.
    const std::vector<std::string> args = {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    if (!server_.Start("Xvfb", args)) {
        *error = "Xvfb cannot be started";
        return false;
    }
    const uint64_t end = MonotonicMicros() / 1000 + ms;
    std::string log, line;
    for (;;) {
        const uint64_t now = MonotonicMicros() / 1000;
        if (now >= end || !server_.ReadLine(&line, uint32_t(end - now))) break;
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
            name_ = ":" + line;
            return true;
        }
        log += line + "\n";
    }
    server_.Terminate(5000);
    *error = "Xvfb gave no display number:\n" + log;
    return false;
}

}  // namespace platform
