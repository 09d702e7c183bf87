// The layers, read from the tree: every include of src/ and tools/ against
// the README's order of the libraries, so that the build refuses what habit
// alone used to keep out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The libraries in the README's Layout table, lowest first.
std::vector<std::string> ReadmeOrder(const fs::path& readme) {
    std::ifstream in(readme);
    std::vector<std::string> order;
    const std::regex row(R"(^\| `src/([a-z_]+)` \|)");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, row)) order.push_back(m[1]);
    return order;
}

// The highest library each tool's folder links (tools/CMakeLists.txt).
const std::map<std::string, std::string> kToolTops = {
    {"hgcontent", "battle"},  // hg_content: hg_battle, hg_models
    {"hgbattle", "game"},     // hg_battle_runner: hg_game
    {"hgrelay", "platform"},  // hg_platform_testing
};

struct Violation {
    std::string file;
    int line = 0;
    std::string include;
};

std::string Describe(const std::vector<Violation>& found) {
    std::ostringstream s;
    for (const Violation& v : found) s << v.file << ":" << v.line << ": " << v.include << "\n";
    return s.str();
}

// Every quoted include of a library header ("world/...") from a file whose
// library (or tool) lies below that library. A tool's own headers and the
// standard and system headers are not libraries' and pass.
std::vector<Violation> CheckTree(const fs::path& root, const std::vector<std::string>& order) {
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]+")");
    std::vector<Violation> found;
    for (const char* top : {"src", "tools"}) {
        if (!fs::exists(root / top)) continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const fs::path rel = fs::relative(e.path(), root);
            const std::string folder = std::next(rel.begin())->string();
            const std::string own = std::string(top) == "src" ? folder
                                    : kToolTops.count(folder) ? kToolTops.at(folder)
                                                              : "";
            if (!rank.count(own)) {
                found.push_back({rel.generic_string(), 0, "a folder of no known library"});
                continue;
            }
            std::ifstream in(e.path());
            int n = 0;
            std::smatch m;
            for (std::string line; std::getline(in, line);) {
                ++n;
                if (!std::regex_search(line, m, include)) continue;
                const auto it = rank.find(m[1]);
                if (it != rank.end() && it->second > rank[own]) found.push_back({rel.generic_string(), n, m[0]});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return found;
}

TEST(Layers, TheReadmeOrdersEveryLibrary) {
    const std::vector<std::string> order = ReadmeOrder(fs::path(HG_SOURCE_DIR) / "README.md");
    const std::vector<std::string> expected = {"platform", "util", "world", "models", "battle", "net",
                                               "sai", "game", "ui", "interface", "screens", "editor", "app"};
    EXPECT_EQ(order, expected);
}

TEST(Layers, NoIncludeInTheTreeReachesAbove) {
    const fs::path root(HG_SOURCE_DIR);
    const std::vector<Violation> found = CheckTree(root, ReadmeOrder(root / "README.md"));
    EXPECT_TRUE(found.empty()) << "includes against the layers:\n" << Describe(found);
}

// A tree of a few files, one deliberately wrong include in each layer kind.
class WrongInclude : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(HG_BINARY_DIR) / "test-output" / "layers" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        Write("README.md",
              "| `src/platform` | x |\n| `src/util` | x |\n| `src/world` | x |\n| `src/models` | x |\n"
              "| `src/battle` | x |\n| `src/net` | x |\n| `src/sai` | x |\n| `src/game` | x |\n| `src/ui` | x |\n"
              "| `src/interface` | x |\n");
        order_ = ReadmeOrder(root_ / "README.md");
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    fs::path root_;
    std::vector<std::string> order_;
};

TEST_F(WrongInclude, ALibraryIncludingAHigherOneFails) {
    Write("src/battle/good.cpp", "#include \"battle/good.h\"\n#include \"world/terrain.h\"\n#include <vector>\n");
    Write("src/battle/bad.cpp", "// the battle never draws\n#include \"interface/camera.h\"\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 1u) << Describe(found);
    EXPECT_EQ(found[0].file, "src/battle/bad.cpp");
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].include, "#include \"interface/camera.h\"");
}

TEST_F(WrongInclude, AToolIncludingAboveWhatItLinksFails) {
    Write("tools/hgbattle/runner.cpp", "#include \"runner.h\"\n#include \"sai/battle_tick.h\"\n");
    Write("tools/hgcontent/pictures.cpp", "#include \"hgcontent/paint.h\"\n  #  include \"sai/map_manager.h\"\n");
    Write("tools/hgrelay/main.cpp", "#include \"platform/udp.h\"\n#include \"util/object.h\"\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 2u) << Describe(found);
    EXPECT_EQ(found[0].file, "tools/hgcontent/pictures.cpp");
    EXPECT_EQ(found[1].file, "tools/hgrelay/main.cpp");
}

TEST_F(WrongInclude, AFolderOfNoLibraryFails) {
    Write("src/headless/x.cpp", "#include \"platform/clock.h\"\n");
    Write("tools/hgnew/x.cpp", "\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 2u) << Describe(found);
    EXPECT_EQ(found[0].file, "src/headless/x.cpp");
    EXPECT_EQ(found[1].file, "tools/hgnew/x.cpp");
}

}  // namespace
