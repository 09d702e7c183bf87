// layers.h -- the layers read from the tree: every include of src/ and
// tools/ (quoted or angle-bracket, in any C++ file) and every library's link
// line against the order of the README's Layout table, lowest first. A
// library includes and links only the libraries listed above it (and its
// own folder); a tool only up to the library its folder is listed with
// here. The top CMakeLists.txt adds the libraries' folders in the table's
// order, so the table is the one list a new library joins. The battle keeps
// its own rule besides: no session link, no tick clock of util's; and
// presentation names none of the battle's state (it reads the battle's
// read-only face, battle/battle_view.h). The build
// runs it (hglayers) before any library compiles; test_layers runs it on
// small trees.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace layers {

// The libraries of the README's Layout table (rows "| `src/<name>` |"),
// lowest first; empty when the file does not read.
std::vector<std::string> ReadmeOrder(const std::filesystem::path& readme);

struct Violation {
    std::string file;  // relative to the root, with '/'
    int line = 0;      // 0: the file as a whole
    std::string text;  // the include line or the linked target
    std::string rule;  // what it breaks
};

// Every violation under root (src/, tools/ and the top CMakeLists.txt), by
// file and line.
std::vector<Violation> CheckTree(const std::filesystem::path& root, const std::vector<std::string>& order);

// The names presentation may not use because the battle's state header
// (src/battle/bound_state.h) declares them: its accessors and stand-ins.
// Empty for a tree without it.
std::set<std::string> BoundStateNames(const std::filesystem::path& root);

// The known uses against the battle's rule (kBattleKnownUses) that the tree
// has fewer of than listed: the list only shrinks. One line each.
std::vector<std::string> SpentKnownUses(const std::filesystem::path& root, const std::vector<std::string>& order);

// "file:line: error: rule: text", one a line, as a compiler reports.
std::string Describe(const std::vector<Violation>& found);

}  // namespace layers
