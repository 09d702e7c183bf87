// child_process.cpp -- posix_spawn with a pipe for the output.
#include "platform/testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


#include "platform/clock.h"
#include "platform/testing/now_ms.h"

extern char** environ;

namespace platform {

namespace {

using testing_clock::NowMs;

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
    int pipe_fds[2];
    // Close-on-exec: a later child must not hold this one's pipe open (the
    // duplicates on its output are left open by the spawn).
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (rc != 0) {
        ::close(pipe_fds[0]);
        return false;
    }
    pid_ = pid;
    out_ = pipe_fds[0];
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
