// The command line's choice of the first screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "screens/front_end.h"
#include "screens/lobbies.h"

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

// The lobby the command line names follows the logos and opens its session
// as the named player; anything else leaves the main menu and no lobby of its own.
TEST(CommandLine, ItsLobbyIsTheStartScreenWithThePlayerAndAddress) {
    struct Case {
        std::vector<std::string> args;
        FrontScreen start;
        bool host, join;
        const char* name;
        const char* address;
    } cases[] = {
        {{"host", "-Alice"}, FrontScreen::HostLobby, true, false, "Alice", "127.0.0.1"},
        {{"client", "-127.0.0.1", "-Bob"}, FrontScreen::JoinLobby, false, true, "Bob", "127.0.0.1"},
        {{"client", "-10.0.0.5", "-Bob"}, FrontScreen::JoinLobby, false, true, "Bob", "10.0.0.5"},
        {{}, FrontScreen::MainMenu, false, false, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.args;
        words.insert(words.begin(), "hedgerow");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        SetCommandLine(int(argv.size()), argv.data());
        ParseCommandLine();
        EXPECT_EQ(StartScreen(), c.start) << CommandLine();
        EXPECT_EQ(g_host_lobby.autoHost, c.host) << CommandLine();
        EXPECT_EQ(g_join_lobby.autoJoin, c.join) << CommandLine();
        if (c.host) {
            EXPECT_EQ(g_host_lobby.name, c.name);
            EXPECT_EQ(g_host_lobby.address, c.address);
        }
        if (c.join) {
            EXPECT_EQ(g_join_lobby.name, c.name);
            EXPECT_EQ(g_join_lobby.address, c.address);
        }
    }
}

}  // namespace
