// layers.h -- the layers read from the tree: every include of src/ and
// tools/ and every library's link line against the order of the README's
// Layout table, lowest first. A library includes and links only the
// libraries listed above it (and its own folder); a tool only up to the
// library its folder is listed with here. The build runs it (hglayers)
// before any library compiles; test_layers runs it on small trees.
#pragma once
#include <filesystem>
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

// Every violation under root (src/ and tools/), by file and line.
std::vector<Violation> CheckTree(const std::filesystem::path& root, const std::vector<std::string>& order);

// "file:line: error: rule: text", one a line, as a compiler reports.
std::string Describe(const std::vector<Violation>& found);

}  // namespace layers
