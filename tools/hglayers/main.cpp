// hglayers: the build's check of the layers. Reads the tree at the given
// root (README.md, CMakeLists.txt, src/, tools/) and reports every include,
// link and battle use against the layers; status 1 when there is one, so the
// build stops.
#include <cstdio>
#include <filesystem>

#include "hglayers/layers.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hglayers <source folder>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const std::vector<std::string> order = layers::ReadmeOrder(root / "README.md");
    if (order.empty()) {
        std::fprintf(stderr, "%s: error: no library rows (| `src/<name>` |) in its Layout table\n",
                     (root / "README.md").c_str());
        return 1;
    }
    const std::vector<layers::Violation> found = layers::CheckTree(root, order);
    if (found.empty()) return 0;
    std::fputs(layers::Describe(found).c_str(), stderr);
    std::fprintf(stderr,
                 "hglayers: %zu include(s), link(s) or use(s) against the layers: a library includes and links only "
                 "the libraries listed above it in README.md's Layout table (lowest first), a tool only up to its "
                 "folder's entry in kToolTops (tools/hglayers/layers.cpp); the top CMakeLists.txt adds the "
                 "libraries in the table's order; the battle uses no session link and no tick clock of util's; "
                 "presentation names none of the battle's state (battle/battle_view.h)\n",
                 found.size());
    return 1;
}
