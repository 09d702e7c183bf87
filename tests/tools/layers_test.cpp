// The layers, read from the tree: every include of src/ and tools/ and every
// library's link line against the README's order of the libraries, and the
// battle's own rule, as the build's own check (tools/hglayers) reads them
// before any library compiles.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "hglayers/layers.h"

namespace fs = std::filesystem;

namespace {

using layers::CheckTree;
using layers::Describe;
using layers::ReadmeOrder;
using layers::SpentKnownUses;
using layers::Violation;

// The README's table is the one list of the libraries: the check holds the
// tree (and the top CMakeLists.txt's folders) to it, and to nothing else.
TEST(Layers, NoIncludeInTheTreeReachesAbove) {
    const fs::path root(HG_SOURCE_DIR);
    const std::vector<std::string> order = ReadmeOrder(root / "README.md");
    ASSERT_FALSE(order.empty());
    const std::vector<Violation> found = CheckTree(root, order);
    EXPECT_TRUE(found.empty()) << "includes and links against the layers:\n" << Describe(found);
}

// A known use the battle no longer has leaves the list with it, so that no
// new one takes its place.
TEST(Layers, EveryKnownUseOfTheBattleIsStillThere) {
    const fs::path root(HG_SOURCE_DIR);
    std::string spent;
    for (const std::string& s : SpentKnownUses(root, ReadmeOrder(root / "README.md"))) spent += s + "\n";
    EXPECT_EQ(spent, "");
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
    // The tree's own state header: what presentation may not name is read
    // from it.
    void CopyStateHeader() {
        fs::create_directories(root_ / "src/battle");
        fs::copy_file(fs::path(HG_SOURCE_DIR) / "src/battle/bound_state.h", root_ / "src/battle/bound_state.h",
                      fs::copy_options::overwrite_existing);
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

// An angle-bracket include is found as the compiler finds it: under the
// include paths first, so <ui/gadget.h> is the project's own; one that is no
// file of the tree (<net/if.h>, <vector>) is the system's.
TEST_F(WrongInclude, AnAngleBracketIncludeIsReadAsTheCompilerFindsIt) {
    Write("src/ui/gadget.h", "\n");
    Write("src/interface/camera.h", "\n");
    Write("src/net/a.cpp", "#include <ui/gadget.h>\n#include <net/if.h>\n#include <vector>\n#include <battle/x.h>\n");
    Write("src/battle/x.h", "\n");
    Write("src/platform/local_address.cpp", "#include <net/if.h>\n#include <sys/socket.h>\n");
    Write("src/battle/c.h", "#pragma once\n  #  include  <../src/interface/camera.h>\n");
    Write("tools/hgbattle/runner.cpp", "#include <ui/gadget.h>\n#include <game/turn.h>\n");
    std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 3u) << Describe(found);
    EXPECT_EQ(found[0].file, "src/battle/c.h");
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].text, "#  include  <../src/interface/camera.h>");
    EXPECT_EQ(found[1].file, "src/net/a.cpp");
    EXPECT_EQ(found[1].line, 1);
    EXPECT_NE(found[1].rule.find("net includes ui, which lies above it"), std::string::npos) << found[1].rule;
    EXPECT_EQ(found[2].file, "tools/hgbattle/runner.cpp");
    EXPECT_EQ(found[2].line, 1);
    // Once the project has a header of that name, the include paths find it
    // before the system's.
    Write("src/net/if.h", "\n");
    found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 4u) << Describe(found);
    EXPECT_EQ(found[2].file, "src/platform/local_address.cpp");
    EXPECT_EQ(found[2].text, "#include <net/if.h>");
}

// Every file the compiler may read is checked, whatever its ending; a file
// of no C++ (a generator's script) is not.
TEST_F(WrongInclude, EveryCppFileIsReadWhateverItsEnding) {
    for (const char* file : {"src/battle/a.hpp", "src/battle/b.hh", "src/battle/c.cc", "src/battle/d.inl",
                             "src/battle/e.inc", "src/battle/f.ipp"})
        Write(file, "#include \"interface/camera.h\"\n");
    Write("src/battle/notes.txt", "#include \"interface/camera.h\"\n");
    Write("tools/mathconst/gen_tables.py", "# include \"interface/camera.h\"\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 6u) << Describe(found);
    EXPECT_EQ(found[0].file, "src/battle/a.hpp");
    EXPECT_EQ(found[5].file, "src/battle/f.ipp");
}

// The battle is handed its turn and time: neither the session link nor
// util's tick clock, nor a GameTimer's form that reads the session's clock,
// in any file of src/battle; a comment or a string names them freely, and
// the rule is the battle's alone.
TEST_F(WrongInclude, TheBattleUsesNoSessionLinkAndNoTickClock) {
    Write("src/battle/a.cpp",
          "#include \"util/session_link.h\"\n"                                    // 1
          "#include \"util/timers.h\"\n"                                          // 2
          "// GetSessionLink() and g_frame_ms, named in a comment\n"              // 3
          "const char* kName = \"g_frame_ms\"; char c = '\\''; int n = 1'000;\n"  // 4
          "void f() {\n"                                                          // 5
          "    if (SessionLink* s = GetSessionLink()) (void)s;\n"                 // 6
          "    step(g_frame_seconds);\n"                                          // 7
          "    /* g_frame_ms\n"                                                   // 8
          "       g_last_frame_stamp */ if (timer.Due()) timer.Reset(now);\n"     // 9
          "    if (timer.Due(battle_game_time())) timer.Reset(battle_game_time());\n"
          "}\n");
    Write("src/sai/b.cpp", "#include \"util/session_link.h\"\nuint32_t t = GetSessionLink()->GameTimeMs() + g_frame_ms;\n");
    std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 5u) << Describe(found);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_NE(found[0].rule.find("battle includes the session link"), std::string::npos) << found[0].rule;
    EXPECT_EQ(found[1].line, 6);
    EXPECT_EQ(found[1].text, "GetSessionLink");
    EXPECT_EQ(found[2].line, 6);
    EXPECT_EQ(found[2].text, "SessionLink");
    EXPECT_EQ(found[3].line, 7);
    EXPECT_EQ(found[3].text, "g_frame_seconds");
    EXPECT_NE(found[3].rule.find("tick clock"), std::string::npos) << found[3].rule;
    EXPECT_EQ(found[4].line, 9);
    EXPECT_EQ(found[4].text, "Due()");
    for (const Violation& v : found) EXPECT_EQ(v.file, "src/battle/a.cpp");
}

// The battle's known uses stay up to their count in their file; one more
// fails, and one fewer is spent (its count goes down).
TEST_F(WrongInclude, TheBattlesKnownUsesStayAndNoNewOneComes) {
    const std::string use = "void load() { ResetBattleFrameClock(); }\n";
    Write("src/battle/scenario.cpp", use + use);
    EXPECT_TRUE(CheckTree(root_, order_).empty()) << Describe(CheckTree(root_, order_));
    EXPECT_TRUE(SpentKnownUses(root_, order_).empty());
    Write("src/battle/units.cpp", use);
    Write("src/battle/scenario.cpp", use + use + use);
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 4u) << Describe(found);
    EXPECT_EQ(found[0].file, "src/battle/scenario.cpp");
    EXPECT_NE(found[0].rule.find("3 uses here, 2 known"), std::string::npos) << found[0].rule;
    EXPECT_EQ(found[3].file, "src/battle/units.cpp");
    Write("src/battle/scenario.cpp", use);
    fs::remove(root_ / "src/battle/units.cpp");
    EXPECT_TRUE(CheckTree(root_, order_).empty());
    const std::vector<std::string> spent = SpentKnownUses(root_, order_);
    ASSERT_EQ(spent.size(), 1u);
    EXPECT_NE(spent[0].find("src/battle/scenario.cpp has 1 of its 2 known uses of ResetBattleFrameClock"),
              std::string::npos)
        << spent[0];
}

// Presentation reads the battle through its face and changes it through the
// doors: the battle's state names fail in the console, the interface, the
// screens, the editor and the program; the face's calls pass, and the
// battle itself and the layers below presentation keep their names.
TEST_F(WrongInclude, PresentationNamesNoneOfTheBattlesState) {
    Write("README.md",
          "| `src/platform` | x |\n| `src/util` | x |\n| `src/world` | x |\n| `src/models` | x |\n"
          "| `src/battle` | x |\n| `src/net` | x |\n| `src/sai` | x |\n| `src/game` | x |\n| `src/ui` | x |\n"
          "| `src/interface` | x |\n| `src/screens` | x |\n| `src/editor` | x |\n| `src/app` | x |\n");
    order_ = ReadmeOrder(root_ / "README.md");
    CopyStateHeader();
    const std::string reads =
        "#include \"battle/battle_view.h\"\n"
        "int f() { return battle_view().Scenario() && battle_view().Unit(3) ? 1 : 0; }\n"
        "void g() { end_play(); }\n";
    for (const char* file : {"src/ui/a.cpp", "src/interface/a.cpp", "src/screens/a.cpp", "src/editor/a.cpp",
                             "src/app/a.cpp"})
        Write(file, reads);
    Write("src/battle/a.cpp", "void f() { g_scenario->end_battle(); g_soldiers[0]->heading = 1; }\n");
    Write("src/sai/a.cpp", "int f() { return g_scenario ? 1 : 0; }\n");
    EXPECT_TRUE(CheckTree(root_, order_).empty()) << Describe(CheckTree(root_, order_));
    struct Case {
        const char* file;
        const char* code;
        const char* name;
    } cases[] = {
        {"src/interface/b.cpp", "void f() { if (g_scenario) g_scenario->end_battle(); }\n", "g_scenario"},
        {"src/screens/b.cpp", "void f() { g_soldiers[2]->heading = 0.0f; }\n", "g_soldiers"},
        {"src/ui/b.cpp", "void f() { g_side_units[0].append(nullptr); }\n", "g_side_units"},
        {"src/editor/b.cpp", "void f() { BoundBattle b(game_battle()); }\n", "BoundBattle"},
        {"src/app/b.cpp", "void f() { game_battle().state().loaded = false; }\n", "game_battle"},
        {"src/interface/c.cpp", "bool f() { return g_battle_loaded; }\n", "g_battle_loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.code);
        const std::vector<Violation> found = CheckTree(root_, order_);
        ASSERT_GE(found.size(), 1u);
        EXPECT_EQ(found[0].file, c.file);
        EXPECT_EQ(found[0].line, 1);
        EXPECT_EQ(found[0].text, c.name);
        EXPECT_NE(found[0].rule.find("battle_view.h"), std::string::npos) << found[0].rule;
        fs::remove(root_ / c.file);
    }
    // A name in a comment or a string is no use.
    Write("src/interface/d.cpp", "// g_scenario->end_battle() went to end_play()\nconst char* k = \"g_soldiers\";\n");
    EXPECT_TRUE(CheckTree(root_, order_).empty()) << Describe(CheckTree(root_, order_));
}

// A screen that writes the battle's state: through an accessor, the fires,
// the game's battle, a stand-in the old list missed, or an include of the
// state's headers. Each is refused, as the compiler refuses it
// (tests/tools/wall_probe.cpp); the battle itself keeps them.
TEST_F(WrongInclude, AScreenWritingTheBattlesStateIsRefused) {
    Write("README.md",
          "| `src/platform` | x |\n| `src/util` | x |\n| `src/world` | x |\n| `src/models` | x |\n"
          "| `src/battle` | x |\n| `src/net` | x |\n| `src/sai` | x |\n| `src/game` | x |\n| `src/ui` | x |\n"
          "| `src/interface` | x |\n| `src/screens` | x |\n");
    order_ = ReadmeOrder(root_ / "README.md");
    CopyStateHeader();
    Write("src/battle/battle_object.h", "#pragma once\n");
    Write("src/battle/battle_state.h", "#pragma once\n");
    Write("src/battle/a.cpp",
          "#include \"battle/battle_object.h\"\n#include \"battle/bound_state.h\"\n"
          "void f() { scenario_slot()->over = 1; battle_fires().Clear(); game_battle().Step({}); }\n");
    Write("src/screens/reads.cpp", "#include \"battle/battle_view.h\"\nint f() { return battle_view().Loaded(); }\n");
    EXPECT_TRUE(CheckTree(root_, order_).empty()) << Describe(CheckTree(root_, order_));
    struct Case {
        const char* code;
        const char* text;
        const char* rule;
    } cases[] = {
        {"void f() { scenario_slot()->over = 1; }\n", "scenario_slot", "battle_view.h"},
        {"void f() { battle_fires().Clear(); }\n", "battle_fires", "battle_view.h"},
        {"void f() { game_battle().Step({}); }\n", "game_battle", "battle_view.h"},
        {"int f() { return g_weapon_instances[0] ? 1 : 0; }\n", "g_weapon_instances", "battle_view.h"},
        {"int f() { return g_buildings[0] ? g_building_count : 0; }\n", "g_building_count", "battle_view.h"},
        {"float f() { return battle_extents().cell_size; }\n", "battle_extents", "battle_view.h"},
        {"#include \"battle/bound_state.h\"\n", "#include \"battle/bound_state.h\"", "includes the battle's state"},
        {"#include \"../battle/battle_object.h\"\n", "#include \"../battle/battle_object.h\"",
         "includes the battle's state"},
        {"#include <battle/battle_state.h>\n", "#include <battle/battle_state.h>", "includes the battle's state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Write("src/screens/writes.cpp", c.code);
        const std::vector<Violation> found = CheckTree(root_, order_);
        ASSERT_GE(found.size(), 1u);
        EXPECT_EQ(found[0].file, "src/screens/writes.cpp");
        EXPECT_EQ(found[0].line, 1);
        EXPECT_EQ(found[0].text, c.text);
        EXPECT_NE(found[0].rule.find(c.rule), std::string::npos) << found[0].rule;
    }
}

// What presentation may not name is read from the state's header, and that
// header declares every accessor the battle object defines: a new field's
// accessor declared anywhere else (where presentation could reach it) fails
// here, so the two cannot drift.
TEST(Layers, TheStateHeaderDeclaresEveryAccessorOfTheBattle) {
    const fs::path root(HG_SOURCE_DIR);
    const std::set<std::string> names = layers::BoundStateNames(root);
    for (const char* name : {"scenario_slot", "g_scenario", "g_weapon_instances", "g_buildings", "g_building_count",
                             "battle_extents", "battle_fires", "battle_records", "rounds_in_flight", "unit_tick_ms"})
        EXPECT_EQ(names.count(name), 1u) << name;
    std::ifstream in(root / "src/battle/battle_object.cpp");
    const std::regex accessor(R"(^(?!const\b)[\w:<>,\s\*&]*&\s*(\w+)\(\)\s*\{.*\bstate\(\)\.)");
    int accessors = 0;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, accessor)) continue;
        ++accessors;
        EXPECT_EQ(names.count(m[1]), 1u) << m[1] << " (battle_object.cpp) is not declared in battle/bound_state.h";
    }
    EXPECT_GE(accessors, 20);
}

// The top CMakeLists.txt adds the libraries' folders as the README's table
// lists them: a folder it adds without a row, a row it does not add and one
// out of the table's order all fail.
TEST_F(WrongInclude, TheTopListAddsTheReadmesFoldersInItsOrder) {
    Write("CMakeLists.txt",
          "project(x)\nadd_subdirectory(src/platform)\nadd_subdirectory(src/util)\nadd_subdirectory(src/world)\n"
          "add_subdirectory(src/models)\nadd_subdirectory(src/net)\nadd_subdirectory(src/battle)\n"
          "add_subdirectory(src/sai)\nadd_subdirectory(src/game)\nadd_subdirectory(src/ui)\n"
          "add_subdirectory(src/hud)\nadd_subdirectory(tools)\n");
    const std::vector<Violation> found = CheckTree(root_, order_);
    ASSERT_EQ(found.size(), 3u) << Describe(found);
    for (const Violation& v : found) EXPECT_EQ(v.file, "CMakeLists.txt");
    EXPECT_EQ(found[0].text, "src/interface");
    EXPECT_NE(found[0].rule.find("lists src/interface, which CMakeLists.txt does not add"), std::string::npos)
        << found[0].rule;
    EXPECT_EQ(found[1].line, 6);
    EXPECT_NE(found[1].rule.find("src/net is added where README.md's Layout table has src/battle"), std::string::npos)
        << found[1].rule;
    EXPECT_EQ(found[2].line, 11);
    EXPECT_NE(found[2].rule.find("src/hud has no row"), std::string::npos) << found[2].rule;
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
// beside its folder, its CMakeLists.txt and its place in the top list.
TEST_F(WrongInclude, ANewRowInTheReadmeOrdersANewLibrary) {
    std::string top;
    for (const char* folder : {"platform", "util", "world", "models", "battle", "net", "sai", "game", "ui", "hud",
                               "interface"})
        top += "add_subdirectory(src/" + std::string(folder) + ")\n";
    Write("CMakeLists.txt", top);
    Write("src/ui/CMakeLists.txt", "hg_library(hg_ui SOURCES a.cpp)\n");
    Write("src/hud/CMakeLists.txt", "hg_library(hg_hud SOURCES a.cpp DEPS hg_ui)\n");
    Write("src/hud/a.cpp", "#include \"ui/a.h\"\n");
    Write("src/interface/CMakeLists.txt", "hg_library(hg_interface SOURCES a.cpp DEPS hg_hud)\n");
    Write("src/interface/a.cpp", "#include \"hud/a.h\"\n");
    const std::vector<Violation> before = CheckTree(root_, order_);
    ASSERT_EQ(before.size(), 3u) << Describe(before);
    EXPECT_EQ(before[0].file, "CMakeLists.txt");
    EXPECT_NE(before[0].rule.find("src/hud has no row"), std::string::npos) << before[0].rule;
    EXPECT_EQ(before[1].file, "src/hud/a.cpp");
    EXPECT_NE(before[1].rule.find("src/hud is a folder of no known library"), std::string::npos) << before[1].rule;
    EXPECT_EQ(before[2].file, "src/interface/CMakeLists.txt");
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
