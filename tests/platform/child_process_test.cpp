// A test's child program: the environment it is given, and an X display of
// its own that takes programs like the suite's and cleans up after itself.
#include <gtest/gtest.h>

#include <cstdlib>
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
        if (ours) EXPECT_NE(first.Name(), ours);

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
