// A test's child program: the environment it is given, and an X display of
// its own that takes programs like the suite's and cleans up after itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/testing/own_display.h"

namespace {

std::vector<std::string> Lines(platform::ChildProcess& child) {
    std::vector<std::string> lines;
    std::string line;
    while (child.ReadLine(&line, 30000)) lines.push_back(line);
    return lines;
}

TEST(ChildProcess, TheGivenEnvironmentReplacesOrJoinsTheInherited) {
    setenv("HG_CHILD_TEST_OLD", "old", 1);
    setenv("HG_CHILD_TEST_KEPT", "kept", 1);
    setenv("HG_CHILD_TEST_OLDER", "older", 1);  // a name the replaced one begins
    platform::ChildProcess child;
    ASSERT_TRUE(child.Start("sh", {"-c", "env | grep '^HG_CHILD_TEST_' | sort"},
                            {"HG_CHILD_TEST_OLD=new", "HG_CHILD_TEST_ADDED=added"}));
    const std::vector<std::string> expected = {"HG_CHILD_TEST_ADDED=added", "HG_CHILD_TEST_KEPT=kept",
                                               "HG_CHILD_TEST_OLD=new", "HG_CHILD_TEST_OLDER=older"};
    EXPECT_EQ(Lines(child), expected);
    EXPECT_EQ(child.Wait(30000), 0);
    unsetenv("HG_CHILD_TEST_OLD");
    unsetenv("HG_CHILD_TEST_KEPT");
    unsetenv("HG_CHILD_TEST_OLDER");
}

// Whether the process is gone (or a zombie nobody has reaped yet).
bool Gone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

// A test killed while its child runs (a time-out, a SIGKILL) runs no
// destructor: the child still ends, at once, instead of playing on.
TEST(ChildProcess, EndsWhenTheTestThatStartedItIsKilled) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // The "test": starts a child that would run ten minutes, reports its
        // id, and waits to be killed.
        close(fds[0]);
        platform::ChildProcess child;
        std::string line;
        if (!child.Start("sh", {"-c", "echo $$; exec sleep 600"}) || !child.ReadLine(&line, 30000)) _exit(1);
        const int pid = std::atoi(line.c_str());
        (void)!write(fds[1], &pid, sizeof pid);
        for (;;) pause();
    }
    close(fds[1]);
    int child = 0;
    const bool told = read(fds[0], &child, sizeof child) == sizeof child && child > 0;
    close(fds[0]);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(told) << "the test's child did not start";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Gone(child) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool gone = Gone(child);
    if (!gone) kill(child, SIGKILL);
    EXPECT_TRUE(gone) << "the child " << child << " outlived its test";
}

TEST(ChildProcess, AProgramThatIsNotThereDoesNotStart) {
    platform::ChildProcess child;
    EXPECT_FALSE(child.Start("hg-no-such-program", {}));
    EXPECT_FALSE(child.Start("/nonexistent/hg-no-such-program", {}));
    EXPECT_EQ(child.Wait(1000), -1);
}

TEST(OwnDisplay, TakesAProgramOnTheGamesScreenAndLeavesNoLock) {
    std::string first_name;
    {
        platform::OwnDisplay first, second;
        std::string error;
        ASSERT_TRUE(first.Start(30000, &error)) << error;
        ASSERT_TRUE(second.Start(30000, &error)) << error;
        first_name = first.Name();
        EXPECT_NE(first.Name(), second.Name());
        const char* ours = std::getenv("DISPLAY");
        if (ours) {
            EXPECT_NE(first.Name(), ours);
        }

        platform::ChildProcess child;
        ASSERT_TRUE(child.Start("xdpyinfo", {}, {first.Variable()}));
        bool screen = false, named = false;
        for (const std::string& line : Lines(child)) {
            if (line.find("dimensions:") != std::string::npos && line.find("1024x768 pixels") != std::string::npos)
                screen = true;
            if (line.find("name of display:") != std::string::npos && line.find(first.Name()) != std::string::npos)
                named = true;
        }
        EXPECT_EQ(child.Wait(30000), 0);
        EXPECT_TRUE(screen);
        EXPECT_TRUE(named);
    }
    // Ended by a request, not killed: the server removed its lock, so the
    // number is free for the next.
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X" + first_name.substr(1) + "-lock")) << first_name;
}

}  // namespace
