// child_process.h -- a program started by a test, its output read line by line.
//
// For tests that run two copies of a program against each other. Only the
// process started here is ever signalled, by its own id. It ends with the
// test: the kernel kills it (SIGKILL) once the thread that started it is
// gone, so a test that is killed leaves no program behind. Start children
// from the test's own thread, not from a thread that ends before them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program (a name without a slash is looked for on the PATH)
    // with the arguments, its standard output (and error) to be read here.
    // It inherits this process's environment with `environment`'s
    // "NAME=value" entries in place of or beside the inherited ones. False
    // when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {});
    // The next line of its output without the line feed, waiting at most
    // `ms`; false on time-out or once the output has ended.
    bool ReadLine(std::string* line, uint32_t ms);
    // Whether its output has ended (the program closed it or exited).
    bool Ended() const { return ended_; }
    // Waits at most `ms` for it to exit: its exit status, or -1 when it had
    // to be killed (or was never started).
    int Wait(uint32_t ms);
    // Asks it to end (SIGTERM), so that it can clean up after itself, and
    // waits as Wait does.
    int Terminate(uint32_t ms);

private:
    int pid_ = -1;
    int out_ = -1;
    bool ended_ = false;
    bool reaped_ = false;
    int status_ = -1;
    std::string buffer_;

    void Kill();
};

}  // namespace platform
