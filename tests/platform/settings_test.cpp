// The settings file in place of the registry: values, defaults, comments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/settings.h"
#include "util/test_support.h"

namespace fs = std::filesystem;

namespace {

// Loads a small settings file and checks that strings and integers come back as written, while a
// missing key, a malformed or oversized number or a missing file yields no value, which leaves the
// default to the caller's value_or. It also checks that an environment variable overrides the
// default location of the file.
TEST(Settings, ReadsTheInstallValues) {
    fs::path file = fs::path(utiltest::ScratchDir()) / "hedgerow.ini";
    std::ofstream(file) << "; the install settings\n[Hedgerow]\nInstall Path = \"/opt/hedgerow game\"\r\n"
                           "CD Drive=D:\nInstall Type = 0\nBroken Number = 12abc\n"
                           "Too Large = 4294967296\nToo Small = -2147483649\nSmallest = -2147483648\n";
    platform::Settings s;
    ASSERT_TRUE(s.LoadFile(file.string()));
    EXPECT_EQ(s.GetString("Install Path"), "/opt/hedgerow game");
    EXPECT_EQ(s.GetString("CD Drive"), "D:");
    EXPECT_EQ(s.GetInt("Install Type"), 0);
    // Leading digits are not enough: "12abc" gives no value rather than 12.
    EXPECT_EQ(s.GetInt("Broken Number"), std::nullopt);
    // A number beyond an int is not taken for another one.
    EXPECT_EQ(s.GetInt("Too Large"), std::nullopt);
    EXPECT_EQ(s.GetInt("Too Small"), std::nullopt);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign
    // applies.
    EXPECT_EQ(s.GetInt("Smallest"), -2147483647 - 1);
    EXPECT_EQ(s.GetString("Missing"), std::nullopt);
    fs::remove(file);
}

TEST(Settings, AMissingFileGivesNoValuesSoCallersUseTheirDefaults) {
    platform::Settings s;
    EXPECT_FALSE(s.LoadFile("/nonexistent/hedgerow.ini"));
    EXPECT_FALSE(s.Opened());
    EXPECT_EQ(s.GetInt("Install Type").value_or(1), 1);
    EXPECT_EQ(s.GetString("CD Drive").value_or(""), "");
    ::setenv("HEDGEROW_SETTINGS", "/elsewhere/my.ini", 1);
    EXPECT_EQ(platform::Settings::DefaultPath(), "/elsewhere/my.ini");
    ::unsetenv("HEDGEROW_SETTINGS");
    // With the variable unset again, the path falls back to the program's folder.
    EXPECT_EQ(platform::Settings::DefaultPath(), platform::ProgramFolder() + "hedgerow.ini");
}

}  // namespace
