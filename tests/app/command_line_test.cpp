// The command line's choice of the first screen.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

struct Case {
    const char* line;
    FirstScreen screen;
    const char* name;
    const char* address;
};

const Case kCases[] = {
    {"", FirstScreen::MainMenu, "", ""},
    {"-windowed -Alice", FirstScreen::MainMenu, "", ""},
    {"host -Alice", FirstScreen::Host, "Alice", "127.0.0.1"},
    {"host", FirstScreen::Host, "", "127.0.0.1"},
    {"client -10.0.0.5 -Bob", FirstScreen::Join, "Bob", "10.0.0.5"},
    {"client -Bob", FirstScreen::Join, "Bob", ""},
    {"client", FirstScreen::Join, "", ""},
    // Whole words only: "localhost" and "-host" do not host.
    {"client -localhost -Bob", FirstScreen::Join, "Bob", "localhost"},
    {"client -10.0.0.5 -host", FirstScreen::Join, "host", "10.0.0.5"},
    {"hostile -Bob", FirstScreen::MainMenu, "", ""},
    // "host" wins wherever it stands.
    {"client host -Carol", FirstScreen::Host, "Carol", "127.0.0.1"},
    // Names and addresses are cut at 15 characters.
    {"host -Maximilian_von_Schoenau", FirstScreen::Host, "Maximilian_von_", "127.0.0.1"},
    {"client -1234567890.123456789 -Bob", FirstScreen::Join, "Bob", "1234567890.1234"},
    // The address keeps its last character even without a blank before the name's '-'.
    {"client -10.0.0.5-Bob", FirstScreen::Join, "Bob", "10.0.0.5"},
    {"client -my-host.example -Eve", FirstScreen::Join, "Eve", "host.example"},
};

TEST(CommandLine, ChoosesTheFirstScreenNameAndAddress) {
    for (const Case& c : kCases) {
        StartChoice s = ChooseFirstScreen(c.line);
        EXPECT_EQ(s.screen, c.screen) << c.line;
        EXPECT_EQ(s.player_name, c.name) << c.line;
        EXPECT_EQ(s.host_address, c.address) << c.line;
    }
}

TEST(CommandLine, IsTheArgumentsAfterTheProgramJoinedByBlanks) {
    char prog[] = "/opt/host/client/hedgerow";  // the program's own path never counts
    char a1[] = "client", a2[] = "-10.0.0.5", a3[] = "-Bob";
    char* argv[] = {prog, a1, a2, a3};
    SetCommandLine(4, argv);
    EXPECT_EQ(CommandLine(), "client -10.0.0.5 -Bob");
    ParseCommandLine();
    EXPECT_EQ(GetStartChoice().screen, FirstScreen::Join);
    EXPECT_EQ(GetStartChoice().host_address, "10.0.0.5");
    SetCommandLine(1, argv);
    ParseCommandLine();
    EXPECT_EQ(GetStartChoice().screen, FirstScreen::MainMenu);
}

}  // namespace
