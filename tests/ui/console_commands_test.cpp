// The console commands: lines against the console rows they print, the
// switches they set, the replay and file commands kept inside the save
// folder, the network commands behind their setting, and test units added
// to a loaded battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/companion_lines.h"
#include "game_battle_bound.h"
#include "battle/roster.h"
#include "battle/unit_models.h"
#include "battle_support.h"
#include "game/battle_life.h"
#include "net/checksums.h"
#include "net/net.h"
#include "net/session_manager.h"
#include "test_support.h"
#include "ui/console.h"
#include "ui/console_commands.h"
#include "ui/interface_controller.h"
#include "world/environment.h"
#include "world/scenery_switches.h"

namespace {

namespace fs = std::filesystem;

// The rows a line prints, from an empty grid.
std::vector<std::string> Lines(const std::string& line, int* result = nullptr) {
    // Needs an open console. Zeroing the cells and the cursor makes the row number afterwards
    // equal the count of lines printed, with nothing left from the line before.
    g_console->grid.assign(g_console->grid.size(), 0);
    g_console->column = 0;
    g_console->row = 0;
    // The console runs as in the program, with nothing bound.
    const int r = ExecuteConsoleCommand(line.c_str());
    if (result) *result = r;
    std::vector<std::string> rows;
    for (int i = 0; i < g_console->row; ++i) rows.push_back(g_console->Row(i));
    // A column other than 0 means the last text was not ended. The added mark makes such a row
    // differ from the expected one, so a forgotten line end fails the comparison.
    if (g_console->column != 0) rows.push_back(g_console->Row(g_console->row) + "<no line end>");
    return rows;
}

using Rows = std::vector<std::string>;

// The commands act on globals that outlive a test, so this fixture opens the console, puts the
// screen type at 0 and sets every switch back afterwards. Tests rely on those starting values,
// such as 0.02 and 225 for the trees.
class ConsoleCommands : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenConsole());
        // The fps command writes through this pointer into the fixture. It is cleared in TearDown,
        // before the member it points to goes away.
        SetConsoleStatisticsSwitch(&statistics_);
        saved_screen_ = ScreenType;
        ScreenType = 0;
    }
    void TearDown() override {
        SetConsoleStatisticsSwitch(nullptr);
        CloseConsole();
        ScreenType = saved_screen_;
        g_tree_detail_floor = 0.02f;
        // The distance is kept squared: 225 is 15 * 15.
        g_tree_detail_distance = 225.0f;
        g_explosion_debris = true;
        SetEnvironmentSkirtHidden(false);
    }
    int32_t statistics_ = 0;
    int saved_screen_ = 0;
};

// Fifteen words at four to a row give three full rows and one of three. Each word is padded to 16
// characters, so the trailing spaces are part of the expected text; closeconnection, with 15
// letters, still leaves one space.
TEST_F(ConsoleCommands, HelpListsTheWordsFourToALineInSixteenColumns) {
    EXPECT_EQ(ConsoleCommandWords().size(), 15u);
    const Rows rows = Lines("help");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "help            fps             save_scen       addjoe          ");
    EXPECT_EQ(rows[1], "loadreplay      savereplay      runreplay       soundtest       ");
    EXPECT_EQ(rows[2], "opentcpip       closeconnection createsession   treet           ");
    EXPECT_EQ(rows[3], "treed           skirt           rocks           ");
}

struct LineCase {
    std::string line;
    Rows rows;
};

// Each table runs in order: a line's rows after the lines before it.
void RunTable(const std::vector<LineCase>& table) {
    // A mismatch does not stop the table, so one wrong line may bring further failures after it;
    // the first one reported is the one to look at.
    for (const LineCase& c : table) EXPECT_EQ(Lines(c.line), c.rows) << "line \"" << c.line << "\"";
}

// An argument other than "on" switches off, even "On" or "nope", and prints nothing. That is why
// each change is followed by the bare word: "fps on", then "fps On", then "fps" must print off.
TEST_F(ConsoleCommands, TogglesAreOnOnlyForExactlyOnAndPrintTheirStateWithoutArgument) {
    RunTable({
        {"fps", {"fps: off"}},
        {"fps on", {}},
        {"fps", {"fps: on"}},
        {"fps off", {}},
        {"fps", {"fps: off"}},
        {"fps on", {}},
        {"fps On", {}},
        {"fps", {"fps: off"}},
        {"rocks", {"rocks: on"}},
        {"rocks nope", {}},
        {"rocks", {"rocks: off"}},
        {"rocks on", {}},
        {"rocks", {"rocks: on"}},
        {"skirt", {"skirt: on"}},
        {"skirt off", {}},
        {"skirt", {"skirt: off"}},
        {"skirt on", {}},
        {"skirt", {"skirt: on"}},
    });
    EXPECT_TRUE(g_explosion_debris);
    EXPECT_FALSE(EnvironmentSkirtHidden());
    // Shows that the switch behind the printed state is the integer handed over in SetUp.
    Lines("fps on");
    EXPECT_EQ(statistics_, 1);
}

// A refused value leaves the one before it in place: after "treet 0.5", "treet 1.5" still leaves
// 0.5. treed stores the square of what is typed, so 200 gives 40000 and "+15", with its sign and
// extra space, gives 225. A missing argument counts like an unreadable one.
TEST_F(ConsoleCommands, TreeValuesKeepTheirRangesAndUnparsableArgumentsTheirDefaults) {
    struct Case {
        const char* line;
        Rows rows;
        float floor, distance;
    };
    const Rows floor_range{"Value entered not in 0.001 to 1.0 range"};
    const Rows distance_range{"Value enter not in 1.0f to 100.0f range"};
    const Case cases[] = {
        {"treet 0.0005", floor_range, 0.02f, 225.0f},
        {"treet 0.5", {}, 0.5f, 225.0f},
        {"treet 1.5", floor_range, 0.5f, 225.0f},
        {"treet 0.001", {}, 0.001f, 225.0f},
        {"treet words", {}, 0.1f, 225.0f},  // counts as 0.1, which is taken
        {"treet", {}, 0.1f, 225.0f},
        {"treed 200", {}, 0.1f, 40000.0f},
        {"treed 201", distance_range, 0.1f, 40000.0f},
        {"treed 0.5", distance_range, 0.1f, 40000.0f},
        {"treed 1", {}, 0.1f, 1.0f},
        {"treed words", distance_range, 0.1f, 1.0f},  // counts as out of range
        {"treed", distance_range, 0.1f, 1.0f},
        {"treed  +15", {}, 0.1f, 225.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(c.line), c.rows) << c.line;
        EXPECT_FLOAT_EQ(g_tree_detail_floor, c.floor) << c.line;
        // Both values are checked after every line, so a command that also touched the other's
        // value would be caught.
        EXPECT_FLOAT_EQ(g_tree_detail_distance, c.distance) << c.line;
    }
}

TEST_F(ConsoleCommands, WordsAreMatchedExactlyAndUnknownWordsAreNamed) {
    // Starts at -1 so that the 0 expected for an empty line has to come from the call.
    int result = -1;
    EXPECT_EQ(Lines("", &result), Rows{});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Lines("    ", &result), Rows{});
    EXPECT_EQ(result, 0);
    // Only the first word is named, leading spaces are skipped, and neither case nor a longer word
    // is forgiven. The row with percent signs must come back as typed: the word is printed as
    // text, not used as a format.
    RunTable({
        {"xyzzy plugh", {"Unknown: <xyzzy>"}},
        {"FPS", {"Unknown: <FPS>"}},
        {"   fps", {"fps: off"}},
        {"%s%n%x", {"Unknown: <%s%n%x>"}},
        {"helpme", {"Unknown: <helpme>"}},
    });
}

// The first half runs on screen type 0, where the lines print nothing, not even the complaint
// about soundtest 2. Only the screen type changes before the second half, so the new answers come
// from it.
TEST_F(ConsoleCommands, BattleScreenCommandsDoNothingElsewhere) {
    HG_Net::Initialize();
    for (const char* line : {"loadreplay r.rep", "savereplay r.rep", "runreplay", "soundtest 2", "soundtest 1"})
        EXPECT_EQ(Lines(line), Rows{}) << line;
    ScreenType = kScreenTypeBattle;
    RunTable({
        {"soundtest 2", {"arg needs to be 0 to 1"}},
        {"soundtest -1", {"arg needs to be 0 to 1"}},
        {"soundtest", {"arg needs to be 0 to 1"}},
        {"soundtest x", {"arg needs to be 0 to 1"}},
        {"soundtest 0", {}},
        {"soundtest 1", {}},
    });
    HG_Net::Shutdown();
}

// Gives each test its own folder, named after the test, with the save folder one level down. A
// name that climbs out of the save folder then lands in root_, where the test can look for it.
class ConsoleFiles : public ConsoleCommands {
protected:
    void SetUp() override {
        ConsoleCommands::SetUp();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(HG_BINARY_DIR) / "test-output/console" / info->name();
        // Files from an earlier run would make the checks for existing files pass, and those for
        // absent ones fail, without the command doing anything.
        fs::remove_all(root_);
        fs::create_directories(root_ / "save");
        saved_save_ = platform::SaveFolder();
        platform::SetSaveFolder((root_ / "save").string());
        HG_Net::Initialize();
        ScreenType = kScreenTypeBattle;
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the network, then the save folder, then the
        // console and its switches.
        HG_Net::Shutdown();
        platform::SetSaveFolder(saved_save_);
        ConsoleCommands::TearDown();
    }
    fs::path root_;
    std::string saved_save_;
};

// "../save/r.rep" leads back to a replay that exists and is still refused, so the form of the name
// decides and not where it ends up. A missing name fails like a bad one.
TEST_F(ConsoleFiles, ReplaysAreSavedAndLoadedInsideTheSaveFolderOnly) {
    RunTable({
        {"savereplay r.rep", {"Replay saved."}},
        {"loadreplay r.rep", {"Replay loaded."}},
        {"loadreplay missing.rep", {"Failed to load replay."}},
        {"savereplay ../escape.rep", {"Failed to save replay."}},
        {"savereplay " + (root_ / "abs.rep").string(), {"Failed to save replay."}},
        {"loadreplay ../save/r.rep", {"Failed to load replay."}},
        {"savereplay", {"Failed to save replay."}},
        {"runreplay", {"Replay running."}},
    });
    // The disk is checked besides the printed rows, as a message of failure alone would not show
    // that nothing was written.
    EXPECT_TRUE(fs::exists(root_ / "save/r.rep"));
    EXPECT_FALSE(fs::exists(root_ / "escape.rep"));
    EXPECT_FALSE(fs::exists(root_ / "abs.rep"));
    // runreplay starts the turns over: the current turn is 0 and the next frame's lies one frame's
    // worth of turns ahead.
    EXPECT_EQ(HG_Net::g_session_manager->CurrentTurn(), 0);
    EXPECT_EQ(HG_Net::g_session_manager->NextFrameTurn(), HG_Net::g_session_manager->TurnsPerFrame());
    // A network game refuses the turn reset.
    HG_Net::g_session_manager->SetNetworked(true);
    // An arbitrary turn other than 0, so a reset would be seen.
    HG_Net::g_session_manager->SetCurrentTurn(55);
    EXPECT_EQ(Lines("runreplay"), Rows{"A replay cannot run in a network game."});
    EXPECT_EQ(HG_Net::g_session_manager->CurrentTurn(), 55);
}

// The command prints nothing whether it saves or refuses, so the files are the only evidence. The
// name is the first word after the command, and .scn is added to it.
TEST_F(ConsoleFiles, SaveScenWritesAPlainNameUnderCustomBattlesAndNothingElse) {
    EXPECT_EQ(Lines("save_scen mine and more words"), Rows{});
    EXPECT_TRUE(fs::exists(root_ / "save/game/save/custombattles/mine.scn"));
    for (const std::string& line : std::vector<std::string>{"save_scen ../../evil", "save_scen /tmp/evil",
                                                            "save_scen " + std::string(300, 'n'), "save_scen"}) {
        EXPECT_EQ(Lines(line), Rows{}) << line;
    }
    EXPECT_FALSE(fs::exists(root_ / "save/evil.scn"));
    EXPECT_FALSE(fs::exists(root_ / "evil.scn"));
    // Counts files through the whole test folder, so a refused name that was written under some
    // altered spelling would also show.
    int files = 0;
    for (auto& e : fs::recursive_directory_iterator(root_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(ConsoleFiles, NetworkCommandsAnswerAsFailedUnlessTheSettingAllowsThem) {
    // The network on a free port, its log in the test's folder.
    platform::DpTransport::Config config;
    config.log_path = (root_ / "dp_log.txt").string();
    config.bind_address = "127.0.0.1";
    // The transport, and the checksums below, are locals that the machine only points to; they
    // have to outlive the session that Initialize makes from it.
    HG_Net::NetworkTransport network(0, config);
    HG_Net::Machine machine;
    machine.transport = &network;
    // Whatever the folder holds: the session hosts on these bytes.
    HG_Net::DataFileChecksums checksums;
    const uint8_t zeros[DataFileCount] = {};
    checksums.Assume(zeros);
    machine.checksums = &checksums;
    HG_Net::Initialize(machine);

    const fs::path ini = root_ / "hedgerow.ini";
    // This file does not name the console's network setting, so the first table also shows that
    // leaving it out means not allowed.
    std::ofstream(ini) << "Install Type = 1\n";
    // Points the settings at the test's own file. The file is rewritten further down without a new
    // start, so the commands must read it afresh.
    setenv("HEDGEROW_SETTINGS", ini.c_str(), 1);
    RunTable({
        {"opentcpip", {"Failed to open TCPIP connection."}},
        {"closeconnection", {"There was no open connection."}},
        {"createsession", {"There is no open connection. Try opentcpip or openipx."}},
    });
    // The same messages could follow a start that was tried and failed; the missing log shows the
    // transport was never started.
    EXPECT_FALSE(fs::exists(root_ / "dp_log.txt"));

    // Allowed: the transport starts, hosts and closes.
    std::ofstream(ini) << std::string(kConsoleNetworkSetting) << " = 1\n";
    RunTable({
        {"opentcpip", {"TCPIP connection open."}},
        {"opentcpip", {"A connection was already open. Try closeconnection."}},
        {"createsession", {"Session created."}},
    });
    EXPECT_TRUE(network.IsHost());
    EXPECT_NE(network.HostPort(), 0);
    RunTable({
        {"closeconnection", {"Connection closed."}},
        {"createsession", {"There is no open connection. Try opentcpip or openipx."}},
    });
    EXPECT_FALSE(network.IsHost());
    // rfind with position 0 can match at the very start alone, so this asks whether the log begins
    // with that text.
    EXPECT_EQ(utiltest::ReadFile((root_ / "dp_log.txt").string()).rfind("DP: startup ", 0), 0u);
    unsetenv("HEDGEROW_SETTINGS");
    // Shut down here, while the transport and checksums still exist: TearDown runs after they are
    // gone. Its own Shutdown is then a second call.
    HG_Net::Shutdown();
}

// A network client's scenario lines are the host's: only the commands that
// change the battle run (its units, how its world is drawn); the others
// (files, the connection, the replay, the player's own switches) are
// skipped, each word logged once. The player's own lines run them all.
TEST_F(ConsoleFiles, TheOtherMachinesLinesRunOnlyTheCommandsThatChangeTheBattle) {
    platform::DpTransport::Config config;
    config.log_path = (root_ / "dp_log.txt").string();
    config.bind_address = "127.0.0.1";
    HG_Net::NetworkTransport network(0, config);
    HG_Net::Machine machine;
    machine.transport = &network;
    HG_Net::DataFileChecksums checksums;
    const uint8_t zeros[DataFileCount] = {};
    checksums.Assume(zeros);
    machine.checksums = &checksums;
    HG_Net::Initialize(machine);
    // Everything allowed: what the lines may not do, they could.
    const fs::path ini = root_ / "hedgerow.ini";
    std::ofstream(ini) << std::string(kConsoleNetworkSetting) << " = 1\n";
    setenv("HEDGEROW_SETTINGS", ini.c_str(), 1);
    const fs::path mine = root_ / "save/game/save/custombattles/mine.scn";
    fs::create_directories(mine.parent_path());
    // A known text in the very file that "save_scen mine" writes: unchanged means the line was
    // skipped, changed means it ran.
    std::ofstream(mine) << "the player's own battle";

    // save_scen stands in the list twice to test that a skipped word is logged once, and the last
    // line's word is unknown to the console.
    const std::vector<std::string> lines = {
        "save_scen mine", "savereplay r.rep", "save_scen mine", "loadreplay r.rep", "opentcpip",
        "createsession",  "closeconnection",  "fps on",         "treet 0.5",        "rocks off",
        "help",           "addjoe 0 1",       "runreplay",      "soundtest 1",      "skirt off",
        "treed 3",        "bogus word",
    };
    std::vector<std::string> rows;
    {
        utiltest::DebugCapture log;
        // Cleared by hand as Lines does, because here the whole list runs in one call and its rows
        // are read together.
        g_console->grid.assign(g_console->grid.size(), 0);
        g_console->column = g_console->row = 0;
        RunConsoleLines(lines, ConsoleLineSource::OtherMachine);
        for (int i = 0; i < g_console->row; ++i) rows.push_back(g_console->Row(i));
        // Each skipped word once, by name; addjoe is the battle's load's.
        for (const char* word : {"save_scen", "savereplay", "loadreplay", "opentcpip", "createsession",
                                 "closeconnection", "fps", "help", "runreplay", "soundtest"}) {
            const std::string logged =
                std::string("RunConsoleLines() - ") + word + " skipped: the line came from the other machine.\n";
            const size_t at = log.Get().find(logged);
            EXPECT_NE(at, std::string::npos) << word;
            // Searches again from just past the first find. If there was none, at + 1 wraps to 0
            // and the search covers the whole log, finding nothing again, so a missing entry fails
            // only the check above.
            EXPECT_EQ(log.Get().find(logged, at + 1), std::string::npos) << word << " logged once";
        }
        for (const char* word : {"addjoe", "treet", "treed", "rocks", "skirt"})
            EXPECT_EQ(log.Get().find(std::string(word) + " skipped"), std::string::npos) << word;
    }
    // Only the battle's commands acted (addjoe ran in the load, not here), and the unknown word.
    EXPECT_EQ(rows, (Rows{"Unknown: <bogus>"}));
    EXPECT_EQ(utiltest::ReadFile(mine.string()), "the player's own battle");
    EXPECT_FALSE(fs::exists(root_ / "save/r.rep"));
    EXPECT_FALSE(fs::exists(root_ / "dp_log.txt")) << "the network never started";
    EXPECT_FALSE(network.IsHost());
    EXPECT_EQ(statistics_, 0);
    EXPECT_FLOAT_EQ(g_tree_detail_floor, 0.5f);
    // treed 3 is stored as 3 * 3.
    EXPECT_FLOAT_EQ(g_tree_detail_distance, 9.0f);
    EXPECT_FALSE(g_explosion_debris);
    EXPECT_TRUE(EnvironmentSkirtHidden());

    // The player's own lines run every command.
    RunConsoleLines(lines);
    EXPECT_NE(utiltest::ReadFile(mine.string()), "the player's own battle");
    EXPECT_TRUE(fs::exists(root_ / "save/r.rep"));
    EXPECT_EQ(statistics_, 1);
    EXPECT_TRUE(fs::exists(root_ / "dp_log.txt")) << "the network started";
    unsetenv("HEDGEROW_SETTINGS");
    HG_Net::Shutdown();
}

TEST(ConsoleCommandWords, TheBattlesCommandsAreItsUnitsAndHowItsWorldIsDrawn) {
    // Compares vectors, so the order of the words is fixed along with the set.
    EXPECT_EQ(BattleCommandWords(), (std::vector<std::string>{"addjoe", "treet", "treed", "skirt", "rocks"}));
}

// Test units in a loaded battle.
// The test's reads of the battle go through the face's Read.
class AddJoe : public battletest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(OpenConsole());
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
        // What the load writes to stderr is captured and dropped, to keep it out of the test's
        // output.
        testing::internal::CaptureStderr();
        LoadGameBattle("Crossroads", nullptr, {});
        testing::internal::GetCapturedStderr();
        // The tests read the scenario without checking it again, so a battle that failed to load
        // has to end the test here.
        ASSERT_NE(battle_view().Scenario(), nullptr);
    }
    void TearDown() override {
        CloseConsole();
        BattleTest::TearDown();
    }
    static int Members(int team_index) { return battle_view().Team(team_index)->unit_count; }
    static int Units() { return battle_view().Scenario()->unit_count; }
    // The rest clips of a stance: prone, crouched, standing (and any other).
    static bool IsRestClip(int stance, int clip) {
        static const std::vector<int> rest[3] = {
            {22, 133, 134, 135, 136, 137}, {1, 17, 124, 125, 126, 127}, {41, 128, 129, 130, 131, 132}};
        // Stance 0 and 1 pick their own list and any other value the third. Clip 134 is therefore
        // at rest for stance 0 but not for stance 1.
        const std::vector<int>& clips = rest[stance == 0 ? 0 : stance == 1 ? 1 : 2];
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    }
};

TEST_F(AddJoe, RefusalsChangeNothing) {
    const int units = Units();
    const int members = Members(0);
    // Teams count from 0, so the team count itself is the first number past the last team.
    const std::string last_team = std::to_string(battle_view().Scenario()->team_count);
    // Bad teams, counts and weapon types are answered with a row, but a count of 0 or less is
    // taken in silence and adds nobody. The trailing spaces belong to the messages.
    RunTable({
        {"addjoe", {"Not a valid team "}},
        {"addjoe -1", {"Not a valid team "}},
        {"addjoe " + last_team, {"Not a valid team "}},
        {"addjoe seven", {"Not a valid team "}},
        {"addjoe 0 12", {"Trying to add to many members "}},
        {"addjoe 0 1 16", {"Not a valid Weapon Type "}},
        {"addjoe 0 0", {}},
        {"addjoe 0 -4", {}},
    });
    EXPECT_EQ(Units(), units);
    EXPECT_EQ(Members(0), members);
}

TEST_F(AddJoe, AddsClassThousandUnitsToTheTeamAndTheirSideList) {
    // Set to 1 beforehand so that the 0 checked after the command shows the command cleared it.
    battletest::InGameBattle([] { g_scenario->special_load = 1; });
    const int units = Units();
    const int members = Members(1);
    const team& t = *battle_view().Team(1);
    EXPECT_EQ(Lines("addjoe 1 2"), Rows{});
    EXPECT_EQ(battle_view().Scenario()->special_load, 0);
    EXPECT_EQ(Units(), units + 2);
    // Fatal, because the loop below reads the two new slots of the team's list. New members go at
    // its end: with 5 before, they are slots 5 and 6.
    ASSERT_EQ(Members(1), members + 2);
    battletest::ReadGameBattle([&] {
        for (int k = members; k < members + 2; ++k) {
            soldier* u = g_soldiers[t.unit_indexes[k]];
            ASSERT_NE(u, nullptr);
            EXPECT_EQ(u->facts.class_id, 1000);
            EXPECT_EQ(u->team, 1);
            EXPECT_EQ(u->side, t.side);
            // side ^ 1 turns 0 into 1 and 1 into 0: the unit's list is found as the first enemy of
            // the opposite side.
            EXPECT_TRUE(g_side_units[g_scenario->enemies[u->side ^ 1][0]].contains(u));
            EXPECT_EQ(u->reserved, -1);
            // Placed near the team's point plus 5 (no world: no grid to choose a
            // spot on, so the point itself).
            EXPECT_FLOAT_EQ(u->position[0], t.centre[0] + 5.0f);
            EXPECT_FLOAT_EQ(u->position[2], t.centre[2] + 5.0f);
            // Shown at rest: one of his stance's rest clips, on a loaded model.
            const int clip = u->anim.current_clip - u->get_animation_base();
            EXPECT_TRUE(IsRestClip(u->anim.stance, clip)) << "clip " << clip << " stance " << u->anim.stance;
            ASSERT_NE(u->models, nullptr);
            EXPECT_NE(u->models->instance(), nullptr);
        }
    });
    // With a weapon type the reserved word after the weapon slots becomes 0.
    EXPECT_EQ(Lines("addjoe 1 1 3"), Rows{});
    EXPECT_EQ(battle_view().Unit(t.unit_indexes[members + 2])->reserved, 0);
    // Even -1 as weapon type counts as given and sets the word to 0; the units above, added
    // without one, kept -1.
    EXPECT_EQ(Lines("addjoe 1 1 -1"), Rows{});
    EXPECT_EQ(battle_view().Unit(t.unit_indexes[members + 3])->reserved, 0);
}

// The companion's addjoe lines are the load's, on both machines alike: the
// console's run of the scenario's lines leaves them, whoever sent them.
TEST_F(AddJoe, TheCompanionsLinesAreTheLoadsAndTheConsoleLeavesThem) {
    const int members = Members(1);
    const std::vector<std::string> lines = {"addjoe 1 2", "  addjoe 1", "addjoes 1 1", "treet 0.5"};
    // Adds three men: two from the first line and one from the second, where leading spaces are
    // skipped and a missing count means one. "addjoes" is another word and treet is not the
    // load's, so neither adds any.
    battletest::InGameBattle([&] { run_test_soldiers_lines(lines); });
    EXPECT_EQ(Members(1), members + 3);
    for (ConsoleLineSource source : {ConsoleLineSource::Own, ConsoleLineSource::OtherMachine}) {
        RunConsoleLines(lines, source);
        EXPECT_EQ(Members(1), members + 3);
    }
}

// Typed, addjoe changes this machine's battle alone: refused in a network
// game, where the other machine would never see the men.
TEST_F(AddJoe, TypedIsRefusedInANetworkGame) {
    const int members = Members(1);
    HG_Battle::CPlayerManager players;
    players.CreatePlayers();
    // Host mode is what makes this a network game to the command; the session reaches it through
    // the machine's players.
    players.SetHostMode();
    HG_Net::Machine machine;
    machine.players = &players;
    HG_Net::SessionManager* saved = HG_Net::g_session_manager;
    HG_Net::SessionManager session(machine);
    HG_Net::g_session_manager = &session;
    EXPECT_EQ(Lines("addjoe 1 2"), Rows{"Not in a network game "});
    // The global has to point back at the old session before the local one is destroyed. The check
    // before it does not stop the test on failure, so this line is reached either way.
    HG_Net::g_session_manager = saved;
    EXPECT_EQ(Members(1), members);
    // The same line now adds its two men, so the refusal came from the network game and not from
    // the arguments.
    EXPECT_EQ(Lines("addjoe 1 2"), Rows{});
    EXPECT_EQ(Members(1), members + 2);
}

TEST(ConsoleCommandsNoBattle, AddJoeWithoutAScenarioIsNotAValidTeam) {
    // Team 0 would be valid in a loaded battle, so the test means something only if earlier tests
    // in the same run left none behind.
    ASSERT_EQ(battle_view().Scenario(), nullptr);
    ASSERT_TRUE(OpenConsole());
    EXPECT_EQ(Lines("addjoe 0"), Rows{"Not a valid team "});
    CloseConsole();
}

}  // namespace
