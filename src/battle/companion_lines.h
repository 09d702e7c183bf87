// companion_lines.h -- the companion file's console lines that change the
// battle itself: "addjoe TEAM [COUNT [WEAPON]]", test soldiers for a team.
// The load runs them on both machines alike, once the battle is built; the
// console's own addjoe, typed on a machine playing alone, comes here too.
#pragma once
#include <string>
#include <vector>

// The word of the lines the load runs.
inline constexpr const char kTestSoldiersWord[] = "addjoe";

// Adds the test soldiers `arg` asks for ("TEAM [COUNT [WEAPON]]", scanf's
// "%d" each) beside their team's centre, each on its side's list. The
// answer is the console's line when the ask is refused ("" when it ran;
// a count of 0 or less adds nobody and is no refusal).
std::string add_test_soldiers(const char* arg);
// The argument of a line whose word is addjoe ("" for none), or false for
// any other line.
bool test_soldiers_line(const std::string& line, std::string* arg);
// Runs the addjoe lines among `lines`, in order (the load's part of the
// companion's lines). Each refusal is logged.
void run_test_soldiers_lines(const std::vector<std::string>& lines);
