// command_line.cpp
#include "app/command_line.h"

#include <sstream>

#include "screens/front_end.h"
#include "screens/lobbies.h"

namespace {

std::string g_command_line;
StartChoice g_start_choice;

// Extraction splits at white space and the comparison is exact, so "-host", "hosting" and "Host"
// do not count as "host".
bool HasWord(const std::string& line, const char* word) {
    std::istringstream in(line);
    std::string token;
    while (in >> token)
        if (token == word) return true;
    return false;
}

// Takes the text after the last '-' (cut to 15 characters) and ends the line
// at that '-', dropping the blanks before it. Without a '-', empty.
std::string TakeLastDashField(std::string& line) {
    size_t dash = line.rfind('-');
    if (dash == std::string::npos) return {};
    std::string field = line.substr(dash + 1, kCommandLineFieldMax);
    size_t end = dash;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    line.resize(end);
    return field;
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
    g_command_line.clear();
    for (int i = 1; i < argc; ++i) {
        // The blank keeps neighbouring arguments apart as words for HasWord; an argument with
        // blanks inside it falls into several words there.
        if (i > 1) g_command_line += ' ';
        g_command_line += argv[i];
    }
}

const std::string& CommandLine() { return g_command_line; }

StartChoice ChooseFirstScreen(const std::string& command_line) {
    StartChoice choice;
    bool host = HasWord(command_line, "host");
    if (!host && !HasWord(command_line, "client")) return choice;
    std::string line = command_line;
    // The name must be taken before the address, because each call cuts the line it reads. With a
    // single field, as in "client -Bob", it becomes the name and the address stays empty.
    choice.player_name = TakeLastDashField(line);
    if (host) {
        choice.screen = FirstScreen::Host;
        choice.host_address = "127.0.0.1";
    } else {
        choice.screen = FirstScreen::Join;
        choice.host_address = TakeLastDashField(line);
    }
    return choice;
}

// Reads what SetCommandLine stored, so it has to run after it; an empty line chooses the main
// menu.
void ParseCommandLine() {
    g_start_choice = ChooseFirstScreen(g_command_line);
    // The lobby after the logos opens the session itself as the named player.
    g_host_lobby.autoHost = false;
    g_join_lobby.autoJoin = false;
    switch (g_start_choice.screen) {
        case FirstScreen::Host:
            g_host_lobby.SetSessionInfo(g_start_choice.player_name, g_start_choice.host_address);
            SetStartScreen(FrontScreen::HostLobby);
            break;
        case FirstScreen::Join:
            g_join_lobby.SetJoinInfo(g_start_choice.player_name, g_start_choice.host_address);
            SetStartScreen(FrontScreen::JoinLobby);
            break;
        case FirstScreen::MainMenu: SetStartScreen(FrontScreen::MainMenu); break;
    }
}

const StartChoice& GetStartChoice() { return g_start_choice; }
