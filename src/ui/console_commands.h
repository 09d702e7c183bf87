// console_commands.h -- the debug console's commands.
//
// A command line is a command word and an optional argument text. Lines come
// from the scenario being played (its numbered console lines, run in order
// by the battle set-up on both machines at the same point), so they are
// outside input: file names stay inside the save folder, the network
// commands act only when the settings file allows them, and nothing a line
// holds is ever used as a format. On a network client the lines are the
// host's (its scenario and companion, whether they travelled or matched):
// only the commands that change the battle itself (its units, how its world
// is drawn), alike on both machines, run there; a file, the session or the
// connection is never the other machine's to touch. Every answer is a line in the console window (console.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs one line: the first blank-separated word is matched exactly against
// the command words, and its handler gets the rest of the line after the
// blank that ends the word (none when nothing follows). 0 for a line with no
// word; an unknown word prints "Unknown: <word>".
int ExecuteConsoleCommand(const char* line);
// Where a scenario's console lines come from.
enum class ConsoleLineSource {
    Own,           // this machine's player chose the scenario
    OtherMachine,  // the host of the network game this machine joined
};
// The source of the lines of a scenario loaded now: the other machine's on
// a network client.
ConsoleLineSource ScenarioLineSource();
// The scenario's console lines, in order. Lines of the other machine run
// only the commands that change the battle; each other command word is
// skipped and logged once.
void RunConsoleLines(const std::vector<std::string>& lines, ConsoleLineSource source = ConsoleLineSource::Own);

// The statistics line's switch, which the fps command sets; the main loop
// owns it and hands it over at start-up (nullptr withdraws it).
void SetConsoleStatisticsSwitch(int32_t* flag);

// The settings-file key that lets console lines open a network connection
// or a session (0 or missing: they answer as if the connection failed).
inline constexpr const char* kConsoleNetworkSetting = "Console Network Commands";

// The words in table order, for help and the tests.
std::vector<std::string> ConsoleCommandWords();
// The words whose commands change the battle (run from the other machine's lines too).
std::vector<std::string> BattleCommandWords();
