// The install settings' "Session Port": the port a network game hosts and
// joins on, the game's own 1944 unless the settings name another port.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app.h"

namespace {

TEST(SessionPort, TheSettingsPortOrTheGamesOwn) {
    // The process id in the name keeps test runs going on at the same time off each other's file.
    const std::string ini = "/tmp/hg-session-port-" + std::to_string(getpid()) + ".ini";
    const char* old = std::getenv("HEDGEROW_SETTINGS");
    // This is a copy because the setenv below may invalidate the text getenv points to.
    const std::string kept = old ? old : "";
    setenv("HEDGEROW_SETTINGS", ini.c_str(), 1);
    // Both ends of the range, 1 and 65535, are taken; one step outside, 0 and 65536, falls back to
    // 1944, as does text.
    const struct {
        const char* lines;
        int port;
    } cases[] = {
        {"Install Type = 1\n", 1944},
        {"Session Port = 23456\n", 23456},
        {"Session Port = 1\n", 1},
        {"Session Port = 65535\n", 65535},
        {"Session Port = 0\n", 1944},
        {"Session Port = 65536\n", 1944},
        {"Session Port = -5\n", 1944},
        {"Session Port = many\n", 1944},
        {"Session Port = \n", 1944},
    };
    for (const auto& c : cases) {
        // The temporary stream closes with this statement, so the lines are written before the
        // setting is read.
        std::ofstream(ini) << c.lines;
        EXPECT_EQ(SessionPortSetting(), c.port) << c.lines;
    }
    std::remove(ini.c_str());
    EXPECT_EQ(SessionPortSetting(), 1944) << "no settings file";
    if (old) setenv("HEDGEROW_SETTINGS", kept.c_str(), 1);
    else unsetenv("HEDGEROW_SETTINGS");
}

}  // namespace
