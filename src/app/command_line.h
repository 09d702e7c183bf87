// command_line.h -- the command line's choice of the screen after the logos.
//
// "host -Alice" starts in the multiplayer host screen as Alice at 127.0.0.1;
// "client -10.0.0.5 -Bob" in the join screen as Bob, joining 10.0.0.5;
// anything else in the main menu.
#pragma once
#include <string>

enum class FirstScreen { MainMenu, Host, Join };

struct StartChoice {
    FirstScreen screen = FirstScreen::MainMenu;
    std::string player_name;   // at most 15 characters
    std::string host_address;  // at most 15 characters; "127.0.0.1" when hosting
};

inline constexpr size_t kCommandLineFieldMax = 15;

// The command line: the program's arguments after its path, joined by blanks.
// HedgerowMain keeps it for ParseCommandLine.
void SetCommandLine(int argc, char** argv);
const std::string& CommandLine();

// The choice a command line makes. "host" and "client" count only as whole
// words ("client -localhost -Bob" joins localhost); "host" wins over "client".
// The name follows the last '-', the address the '-' before it.
StartChoice ChooseFirstScreen(const std::string& command_line);

// At start-up: makes the command line's choice and records it.
void ParseCommandLine();
const StartChoice& GetStartChoice();
