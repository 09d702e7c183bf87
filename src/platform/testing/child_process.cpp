// child_process.cpp -- fork and exec with a pipe for the output, the child
// tied to the test's life.
#include "platform/testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/testing/now_ms.h"

extern char** environ;

namespace platform {

namespace {

using testing_clock::NowMs;

// The program's path: as given when it has a slash, else the first
// executable of that name on the PATH (as the shell finds it).
std::string FindProgram(const std::string& program) {
    if (program.empty()) return std::string();
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos) return std::string();
        start = colon + 1;
    }
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) Kill();
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    std::vector<std::string> inherited;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq == std::string::npos ? entry.size() : eq + 1);
        bool replaced = false;
        for (const std::string& given : environment)
            if (given.compare(0, name.size(), name) == 0) replaced = true;
        if (!replaced) inherited.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : inherited) envp.push_back(e.data());
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Found before the fork: between fork and exec only async-signal-safe
    // calls may run (other threads may hold the allocator's lock).
    const std::string path = FindProgram(program);
    if (path.empty()) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fds[2];
    // Close-on-exec: a later child must not hold this one's pipe open (the
    // duplicates on its output stay open across the exec).
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    // The exec's failure comes back through a pipe of its own, closed by a
    // successful exec.
    int exec_fds[2];
    if (::pipe2(exec_fds, O_CLOEXEC) != 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child ends with the test that started it, however the test
        // ends: a killed test (a time-out, a SIGKILL) runs no destructor,
        // and a game left behind would play on, or hold a port, for ever.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the test died before the line above
        ::dup2(pipe_fds[1], 1);
        ::dup2(pipe_fds[1], 2);
        ::execve(path.c_str(), argv.data(), envp.data());
        const int error = errno;
        (void)!::write(exec_fds[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    ::close(exec_fds[1]);
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(exec_fds[0]);
        return false;
    }
    int error = 0;
    ssize_t n;
    do n = ::read(exec_fds[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    ::close(exec_fds[0]);
    pid_ = pid;
    out_ = pipe_fds[0];
    if (n > 0) {  // the exec failed
        Kill();
        ::close(out_);
        out_ = -1;
        return false;
    }
    return true;
}

bool ChildProcess::ReadLine(std::string* line, uint32_t ms) {
    const uint64_t end = NowMs() + ms;
    for (;;) {
        const size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            *line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        if (ended_ || out_ < 0) return false;
        const uint64_t now = NowMs();
        if (now >= end) return false;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, int(end - now)) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof(chunk));
        if (n <= 0) {
            ended_ = true;
            if (!buffer_.empty()) {
                *line = buffer_;
                buffer_.clear();
                return true;
            }
            return false;
        }
        buffer_.append(chunk, size_t(n));
    }
}

int ChildProcess::Wait(uint32_t ms) {
    if (pid_ <= 0) return -1;
    if (reaped_) return status_;
    const uint64_t end = NowMs() + ms;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        if (NowMs() >= end) {
            Kill();
            return -1;
        }
        SleepMs(5);
    }
}

int ChildProcess::Terminate(uint32_t ms) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGTERM);
    return Wait(ms);
}

void ChildProcess::Kill() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    status_ = -1;
}

}  // namespace platform
