// The layers, read from the tree: every include of src/ and tools/ and every
// library's link line against the README's order of the libraries, as the
// build's own check (tools/hglayers) reads them before any library compiles.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hglayers/layers.h"

namespace fs = std::filesystem;

namespace {

using layers::CheckTree;
using layers::Describe;
using layers::ReadmeOrder;
using layers::Violation;

TEST(Layers, TheReadmeOrdersEveryLibrary) {
    const std::vector<std::string> order = ReadmeOrder(fs::path(HG_SOURCE_DIR) / "README.md");
    const std::vector<std::string> expected = {"platform", "util", "world", "models", "battle", "net",
                                               "sai", "game", "ui", "interface", "screens", "editor", "app"};
    EXPECT_EQ(order, expected);
}

TEST(Layers, NoIncludeInTheTreeReachesAbove) {
    const fs::path root(HG_SOURCE_DIR);
    const std::vector<Violation> found = CheckTree(root, ReadmeOrder(root / "README.md"));
    EXPECT_TRUE(found.empty()) << "includes and links against the layers:\n" << Describe(found);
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
    EXPECT_EQ(found[0].text, "#include \"interface/camera.h\"");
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

TEST_F(WrongInclude, ARelativeIncludeCountsForTheLibraryItReaches) {
    Write("src/world/effects/smoke.h", "\n");
    Write("src/world/effects/smoke.cpp", "#include \"smoke.h\"\n#include \"../terrain.h\"\n");
    Write("src/world/terrain.cpp", "#include \"effects/smoke.h\"\n");
    Write("src/world/terrain.h", "\n");
    Write("src/interface/camera.h", "\n");
    Write("src/battle/bad.cpp", "#include \"../battle/good.h\"\n#include \"../interface/camera.h\"\n");
    Write("src/models/bad.cpp", "#include \"./../../src/interface/hud.h\"\n");
    Write("tools/hgbattle/runner.cpp", "#include \"../../src/ui/gadget.h\"\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 3u) << Describe(found);
    EXPECT_EQ(found[0].file, "src/battle/bad.cpp");
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].text, "#include \"../interface/camera.h\"");
    EXPECT_NE(found[0].rule.find("battle includes interface"), std::string::npos) << found[0].rule;
    EXPECT_EQ(found[1].file, "src/models/bad.cpp");
    EXPECT_EQ(found[2].file, "tools/hgbattle/runner.cpp");
    EXPECT_NE(found[2].rule.find("tool hgbattle (up to game) includes ui"), std::string::npos) << found[2].rule;
}

TEST_F(WrongInclude, ALibraryIncludingATestOrAToolFails) {
    Write("tests/net/net_support.h", "\n");
    Write("tools/hgcontent/paint.h", "\n");
    Write("src/net/a.cpp", "#include \"../../tests/net/net_support.h\"\n#include \"../../tools/hgcontent/paint.h\"\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 2u) << Describe(found);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_NE(found[0].rule.find("outside the libraries"), std::string::npos) << found[0].rule;
    EXPECT_EQ(found[1].line, 2);
    EXPECT_NE(found[1].rule.find("a tool's header"), std::string::npos) << found[1].rule;
}

// A library's link line: hg_library's DEPS and target_link_libraries, each
// linked target named with its line.
TEST_F(WrongInclude, ALinkLineReachingAboveFails) {
    Write("src/platform/CMakeLists.txt",
          "hg_library(hg_platform SOURCES a.cpp DEPS PkgConfig::SDL2 Threads::Threads)\n"
          "hg_library(hg_platform_testing SOURCES testing/b.cpp DEPS hg_platform)\n");
    Write("src/util/CMakeLists.txt", "hg_library(hg_util\n  SOURCES\n    a.cpp\n  DEPS\n    hg_platform)\n");
    Write("src/battle/CMakeLists.txt",
          "# hg_interface in a comment is no link\n"
          "hg_library(hg_battle\n  SOURCES\n    a.cpp\n  DEPS\n    hg_util\n    hg_ui)\n");
    Write("src/net/CMakeLists.txt",
          "hg_library(hg_net SOURCES a.cpp DEPS hg_battle)\n"
          "target_link_libraries(hg_net PRIVATE PkgConfig::ENET)\n");
    Write("src/ui/CMakeLists.txt", "hg_library(hg_ui SOURCES a.cpp DEPS hg_net)\n");
    Write("src/interface/CMakeLists.txt",
          "hg_library(hg_interface SOURCES a.cpp DEPS hg_ui)\n"
          "add_executable(hgview main.cpp)\ntarget_link_libraries(hgview PRIVATE hg_interface)\n");
    Write("tools/CMakeLists.txt",
          "add_library(hg_battle_runner STATIC\n  hgbattle/runner.cpp)\n"
          "target_link_libraries(hg_battle_runner PUBLIC hg_net)\n"
          "target_link_libraries(hg_battle_runner PRIVATE\n  hg_interface)\n"
          "add_executable(hgrelay hgrelay/main.cpp)\ntarget_link_libraries(hgrelay PRIVATE hg_platform_testing)\n"
          "add_executable(hgnew hgnew/main.cpp)\ntarget_link_libraries(hgnew PRIVATE hg_util)\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 4u) << Describe(found);
    EXPECT_EQ(found[0].file, "src/battle/CMakeLists.txt");
    EXPECT_EQ(found[0].line, 7);
    EXPECT_EQ(found[0].text, "hg_ui");
    EXPECT_NE(found[0].rule.find("battle links hg_ui of ui, which lies above it"), std::string::npos) << found[0].rule;
    EXPECT_EQ(found[1].file, "src/net/CMakeLists.txt");
    EXPECT_EQ(found[1].line, 2);
    EXPECT_EQ(found[1].text, "PkgConfig::ENET");
    EXPECT_EQ(found[2].file, "tools/CMakeLists.txt");
    EXPECT_EQ(found[2].line, 5);
    EXPECT_EQ(found[2].text, "hg_interface");
    EXPECT_EQ(found[3].file, "tools/CMakeLists.txt");
    EXPECT_EQ(found[3].line, 9);
    EXPECT_NE(found[3].rule.find("tools/hgnew is a tool of no known top"), std::string::npos) << found[3].rule;
}

// The order is the README's alone: a new row is all a new library needs
// beside its folder and its CMakeLists.txt.
TEST_F(WrongInclude, ANewRowInTheReadmeOrdersANewLibrary) {
    Write("src/ui/CMakeLists.txt", "hg_library(hg_ui SOURCES a.cpp)\n");
    Write("src/hud/CMakeLists.txt", "hg_library(hg_hud SOURCES a.cpp DEPS hg_ui)\n");
    Write("src/hud/a.cpp", "#include \"ui/a.h\"\n");
    Write("src/interface/CMakeLists.txt", "hg_library(hg_interface SOURCES a.cpp DEPS hg_hud)\n");
    Write("src/interface/a.cpp", "#include \"hud/a.h\"\n");
    const std::vector<Violation> before = CheckTree(root_, order_);
    ASSERT_EQ(before.size(), 2u) << Describe(before);
    EXPECT_EQ(before[0].file, "src/hud/a.cpp");
    EXPECT_NE(before[0].rule.find("src/hud is a folder of no known library"), std::string::npos) << before[0].rule;
    EXPECT_EQ(before[1].file, "src/interface/CMakeLists.txt");
    Write("README.md",
          "| `src/platform` | x |\n| `src/util` | x |\n| `src/world` | x |\n| `src/models` | x |\n"
          "| `src/battle` | x |\n| `src/net` | x |\n| `src/sai` | x |\n| `src/game` | x |\n| `src/ui` | x |\n"
          "| `src/hud` | x |\n| `src/interface` | x |\n");
    const std::vector<Violation> found = CheckTree(root_, ReadmeOrder(root_ / "README.md"));
    EXPECT_TRUE(found.empty()) << Describe(found);
}

// The build runs the program before any library compiles: it passed on this
// tree, and it fails with the file, the line and the rule on a wrong one.
TEST(LayersProgram, TheBuildRanItAndItStopsOnAViolation) {
    EXPECT_TRUE(fs::exists(fs::path(HG_BINARY_DIR) / "layers.checked"));
    const fs::path root = fs::path(HG_BINARY_DIR) / "test-output" / "layers" / "program";
    fs::remove_all(root);
    fs::create_directories(root / "src" / "battle");
    std::ofstream(root / "README.md") << "| `src/platform` | x |\n| `src/battle` | x |\n| `src/ui` | x |\n";
    std::ofstream(root / "src" / "battle" / "a.cpp") << "#include \"battle/a.h\"\n";
    const std::string run = std::string(HG_LAYERS_EXE) + " " + root.string() + " 2>&1";
    auto output = [](const std::string& command, int* status) {
        std::string text;
        FILE* p = popen(command.c_str(), "r");
        char buffer[512];
        for (size_t n; p && (n = fread(buffer, 1, sizeof(buffer), p)) > 0;) text.append(buffer, n);
        *status = p ? pclose(p) : -1;
        return text;
    };
    int status = -1;
    EXPECT_EQ(output(run, &status), "");
    EXPECT_EQ(status, 0);
    std::ofstream(root / "src" / "battle" / "a.cpp", std::ios::app) << "#include \"../ui/gadget.h\"\n";
    const std::string text = output(run, &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("src/battle/a.cpp:2: error: battle includes ui, which lies above it in README.md's Layout "
                        "table: #include \"../ui/gadget.h\""),
              std::string::npos)
        << text;
}

}  // namespace
