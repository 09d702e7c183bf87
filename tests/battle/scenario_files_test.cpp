// Scenario and companion files: every key and its default, the fallbacks,
// confined names, and the custom-battle file byte for byte.
#include <gtest/gtest.h>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/scenario_files.h"
#include "battle/table_room.h"
#include "battle_support.h"
#include "util/refptr.h"

namespace battletest {
namespace {

class ScenarioFilesTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterBattleClasses();
        data_ = CopyOfData();
        for (const char* f : {"Broken.scn", "Broken.ext", "NoCompanion.scn", "NoWorld.scn", "Wild.scn"})
            std::filesystem::copy_file(std::string(HG_SOURCE_DIR) + "/tests/battle/fixtures/broken/" + f,
                                       data_ + "/game/battles/" + f);
        LoadDataFrom(data_);
        saved_options_ = g_options;
        g_options = &options_;
        HG_Battle::g_player_manager->CreatePlayers();
    }
    void TearDown() override {
        game_battle().End({});
        HG_Battle::g_player_manager->DropPlayers();
        g_options = saved_options_;
        LoadDataFrom(DataDir());
    }

    // Reads a battle of the battles folder into a fresh scenario, inside a
    // door of the game's battle (the reader sets its groups, weather and
    // accuracy).
    RefPtr<scenario> Read(const char* name) {
        RefPtr<scenario> s = new scenario;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(InGameBattle([&] { return read_scenario_file(*s, name); }));
        boxes_ = testing::internal::GetCapturedStderr();
        return s;
    }
    std::string ScenarioPath(const char* name) { return "game\\battles\\" + std::string(name) + ".scn"; }

    std::string data_;
    std::string boxes_;
    AIOptionsC options_;
    AIOptionsC* saved_options_ = nullptr;
};

TEST_F(ScenarioFilesTest, AGeneratedBattleGivesEveryKey) {
    RecordingLink link;
    ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario(ScenarioPath("StAubin").c_str()));
    options_.combat_level = 7;
    RefPtr<scenario> s = Read("StAubin");

    EXPECT_EQ(s->world_file, "models\\village.wld");
    EXPECT_EQ(s->weather, 2);
    EXPECT_EQ(game_battle().state().weather_penalty, g_mini_data.weather_penalty[2]);
    EXPECT_EQ(s->supply_status[0], 1);
    EXPECT_EQ(s->supply_status[1], 1);
    EXPECT_FLOAT_EQ(game_battle().state().combat_modifier, 1.0f);

    // The strategic map: set up first, then both control areas, then the locations.
    ASSERT_GE(link.calls.size(), 3u);
    EXPECT_EQ(link.calls[0], "PurchaseComputerGroups");
    EXPECT_EQ(link.calls[1], "MapInit");
    EXPECT_EQ(link.calls[2], "SetMapSize 36 36");
    auto control = link.Calls("SetCellControl");
    // The Americans south of the fields, three rows; the Germans in the village.
    ASSERT_EQ(control.size(), size_t(36 * 3 + 25 * 12));
    EXPECT_EQ(control.front(), "SetCellControl 0 0 1 0 0");
    EXPECT_EQ(control.back(), "SetCellControl 30 35 1 1 0");
    EXPECT_EQ(link.Calls("AddVictoryLocation"),
              (std::vector<std::string>{"AddVictoryLocation 17 25 0 5", "AddVictoryLocation 18 21 0 3",
                                        "AddVictoryLocation 11 28 0 2", "AddVictoryLocation 17 2 1 1"}));

    // The players' groups, one record each, in player and list order.
    const HG_Battle::GroupList& us = *HG_Battle::g_player_manager->GetPlayerGroups(0);
    const HG_Battle::GroupList& ge = *HG_Battle::g_player_manager->GetPlayerGroups(1);
    EXPECT_EQ(s->group_count, us.GetTotalCount() + ge.GetTotalCount());
    EXPECT_EQ(s->group_count, 13);
    const BattleView game = battle_view();
    const full_group* first = game.Group(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->player, 0);
    EXPECT_EQ(first->side, 0);
    EXPECT_EQ(first->type_id, 101);
    EXPECT_EQ(first->start_point[0], 50.0f);
    EXPECT_EQ(first->start_point[2], 100.0f);
    const full_group* last = game.Group(12);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->side, 1);
    EXPECT_EQ(last->start_point[0], 110.0f);
    EXPECT_EQ(s->group_list, first);

    // Texts: no links, the battle's own victory texts, both briefings.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(s->get_linked_scenario(r), HG_Util::String(""));
    EXPECT_EQ(s->texts[5].str().rfind("St. Aubin is ours", 0), 0u);
    EXPECT_EQ(s->texts[14].str(), "St. Aubin has fallen. A major defeat.");
    EXPECT_EQ(s->texts[15].str().rfind("St. Aubin sits astride", 0), 0u);
    EXPECT_FALSE(s->texts[16].IsEmpty());

    // Support by the side of each player.
    EXPECT_EQ(s->support[0][0], 1);
    EXPECT_EQ(s->support[0][1], 0);
    EXPECT_EQ(s->support[0][5], 1);
    EXPECT_EQ(s->support[1][2], 1);
    EXPECT_EQ(s->support[1][0], 0);

    // The companion file.
    EXPECT_EQ(s->special_load, 1);
    EXPECT_EQ(s->enemies[0][0], 1);
    EXPECT_EQ(s->enemies[1][0], 0);
    EXPECT_EQ(s->console_lines, (std::vector<std::string>{"treed 40", "rocks on"}));
}

TEST_F(ScenarioFilesTest, MissingKeysKeepTheirDefaultsAndBadValuesStayOut) {
    RecordingLink link;
    options_.mission_type = 0;
    HG_Battle::g_player_manager->LoadScenario(ScenarioPath("Broken").c_str());
    DebugCapture out;
    RefPtr<scenario> s = Read("Broken");

    // A world outside the data folder is refused.
    EXPECT_EQ(s->world_file, "");
    EXPECT_NE(out.Get().find("WORLDFILE refused"), std::string::npos);
    // SUPPLY_STATUS missing: 1 for player 0; a weather out of range keeps the penalty.
    EXPECT_EQ(s->supply_status[0], 1);
    EXPECT_EQ(s->supply_status[1], 2);
    EXPECT_EQ(s->weather, 7);
    // LOCATION_1 is missing; cells are truncated; CONTROL_1 is missing altogether.
    EXPECT_EQ(link.Calls("SetCellControl"),
              (std::vector<std::string>{"SetCellControl 2 3 1 0 0", "SetCellControl 4 5 1 0 0"}));
    // VLOC_1 lacks CONTROL and VLOC_2 POINT_VALUE; VLOC_3 has no LOCATION (cell 0, 0).
    EXPECT_EQ(link.Calls("AddVictoryLocation"),
              (std::vector<std::string>{"AddVictoryLocation 17 17 1 3", "AddVictoryLocation 0 0 0 1"}));
    // Unknown group ids are skipped: player 0 fields one group, player 1 one.
    EXPECT_EQ(s->group_count, 2);
    EXPECT_EQ(s->get_linked_scenario(2), HG_Util::String("Ridge"));
    EXPECT_EQ(s->get_linked_scenario(0), HG_Util::String(""));
    EXPECT_EQ(s->get_linked_scenario(9), HG_Util::String(""));
    // VICTORY_1 lacks DRAW: all ten texts come from the default file.
    EXPECT_EQ(s->texts[5].str(), "The enemy is routed and the field is ours. A major victory.");
    EXPECT_EQ(s->texts[12].str(), "Neither side could carry the day. The battle is a draw.");
    // A briefing line longer than the reader's line keeps what the reader
    // took, never more than 1024 characters; the other briefing is empty.
    EXPECT_GT(s->texts[15].Length(), 900);
    EXPECT_LE(s->texts[15].Length(), scenario::kBriefingLength);
    EXPECT_EQ(s->texts[16].str(), "");
    EXPECT_EQ(s->support[0][0], 2);
    EXPECT_EQ(s->support[0][5], 1);
    EXPECT_EQ(s->support[0][8], 0);
    EXPECT_EQ(s->support[1][0], 0);

    // The companion: no VESKLOAD; WHICH_SIDE_0 = 5 writes nothing;
    // THE_ENEMY_1 falls back on NUM_ENEMY_ARRAY_LOOPS.
    EXPECT_EQ(s->special_load, 0);
    EXPECT_EQ(s->enemies[0][0], 1);
    EXPECT_EQ(s->enemies[1][2], 3);
    // CONSOLE3 is missing: three lines, the long one cut to 79 characters.
    ASSERT_EQ(s->console_lines.size(), 3u);
    EXPECT_EQ(s->console_lines[1].size(), 79u);
    EXPECT_EQ(s->console_lines[2], "rocks off");
}

TEST_F(ScenarioFilesTest, LocationsThatAreNoCellAreRefusedAndNothingElseIsLost) {
    RecordingLink link;
    HG_Battle::g_player_manager->LoadScenario(ScenarioPath("Wild").c_str());
    DebugCapture out;
    RefPtr<scenario> s = Read("Wild");
    // Only x and z are cells; a height that does not fit is never converted.
    EXPECT_EQ(link.Calls("SetCellControl"),
              (std::vector<std::string>{"SetCellControl 3 4 1 0 0", "SetCellControl 5 6 1 0 0"}));
    EXPECT_EQ(link.Calls("AddVictoryLocation"), std::vector<std::string>{"AddVictoryLocation -9 -20 -2 2"});
    for (const char* refused : {"Wild.scn [CONTROL_0] LOCATION_0: <1e+10 0 nan> is no cell",
                                "Wild.scn [CONTROL_0] LOCATION_2: <inf 0 1> is no cell",
                                "Wild.scn [CONTROL_0] LOCATION_3: <-2.14748e+09 0 2.14748e+09> is no cell",
                                "Wild.scn [VLOC_0] LOCATION: <nan 0 1> is no cell"})
        EXPECT_NE(out.Get().find(refused), std::string::npos) << refused << "\n" << out.Get();
    EXPECT_EQ(s->group_count, 1);
    EXPECT_EQ(s->get_linked_scenario(1), HG_Util::String("Ridge"));
}

TEST_F(ScenarioFilesTest, AMissingCompanionFallsBackOnTheDefaultOne) {
    RefPtr<scenario> s = Read("Broken");
    EXPECT_EQ(s->console_lines.size(), 3u);
    s = Read("NoCompanion");
    EXPECT_EQ(s->special_load, 1);
    EXPECT_EQ(s->enemies[0][0], 1);
    EXPECT_EQ(s->enemies[1][0], 0);
    EXPECT_TRUE(s->console_lines.empty());
    EXPECT_EQ(s->world_file, "models\\noon.wld");
    // A battle that does not exist at all reads as empty, with the default companion.
    s = Read("Nowhere");
    EXPECT_EQ(s->world_file, "");
    EXPECT_EQ(s->group_count, 0);
    EXPECT_EQ(s->special_load, 1);
    EXPECT_EQ(s->texts[5].str(), "The enemy is routed and the field is ours. A major victory.");
}

TEST_F(ScenarioFilesTest, TheMapScreenReadsOnlyTheWorldAndBriefings) {
    options_.scenario_name = "NoWorld";
    RefPtr<scenario> s = new scenario;
    EXPECT_FALSE(read_scenario_environment(*s));
    options_.scenario_name = "Ridge";
    EXPECT_TRUE(read_scenario_environment(*s));
    EXPECT_EQ(s->world_file, "models\\ridge.wld");
    EXPECT_EQ(s->texts[15].str().rfind("Take the ridge ahead.", 0), 0u);
    EXPECT_EQ(s->group_count, 0);
}

TEST_F(ScenarioFilesTest, OnlyCompleteScenariosCanBeFought) {
    for (const char* name : {"Crossroads", "StAubin", "Ridge"}) {
        options_.scenario_name = name;
        EXPECT_TRUE(scenario_file_is_complete()) << name;
    }
    for (const char* name : {"Broken", "NoCompanion", "NoWorld", "Nowhere"}) {
        options_.scenario_name = name;
        EXPECT_FALSE(scenario_file_is_complete()) << name;
    }
    // The console's custom battle names a world but no control areas.
    ASSERT_TRUE(ReadGameBattle([] { return write_custom_battle_file("quick"); }));
    options_.saved_game = 1;
    options_.scenario_name = "quick";
    EXPECT_FALSE(scenario_file_is_complete());
}

TEST_F(ScenarioFilesTest, TheCustomBattleFileIsWrittenByteForByte) {
    Battle& battle = start_game_battle();
    battle.Load("Crossroads", nullptr, {});
    InBattle(battle, [] {
        ASSERT_NE(g_scenario, nullptr);
        g_scenario->team_count = 4;
        g_scenario->unit_count = 19;
    });
    ASSERT_TRUE(ReadBattle(battle, [] { return write_custom_battle_file("mybattle"); }));
    const std::string want =
        "[General] \n"
        "VESKLOAD = 1 \n"
        "VERSION = 1 \n"
        "NUMGROUPS = 0 \n"
        "NUMTEAMS = 4 \n"
        "NUMUNITS = 19 \n"
        "\n"
        "[Environment] \n"
        "WORLDFILE = \"models\\noon.wld\" \n"
        "\n"
        "[END_STUFF] \n"
        "NUM_ENEMY_ARRAY_LOOPS = 2 \n"
        "WHICH_SIDE_0 = 0 \n"
        "FIRST_ENEMY_SLOT_0 = 0 \n"
        "THE_ENEMY_0 = 1 \n"
        "WHICH_SIDE_1 = 1 \n"
        "FIRST_ENEMY_SLOT_1 = 0 \n"
        "THE_ENEMY_1 = 0 \n"
        "\n"
        "[END] \n"
        "FILECHECK = 1 \n";
    EXPECT_EQ(ReadFile(data_ + "/game/save/custombattles/mybattle.scn"), want);
}

TEST_F(ScenarioFilesTest, TheCustomBattleNameMustBeAPlainFileName) {
    for (const char* bad : {"", "..", "../../escape", "sub\\dir", "a/b", "c:x", "wild*"}) {
        DebugCapture out;
        EXPECT_FALSE(write_custom_battle_file(bad)) << bad;
        EXPECT_NE(out.Get().find("is not a plain file name"), std::string::npos) << bad;
    }
    // A file that cannot be opened is a failure, not a success.
    std::filesystem::create_directories(data_ + "/game/save/custombattles/taken.scn");
    DebugCapture out;
    EXPECT_FALSE(ReadGameBattle([] { return write_custom_battle_file("taken"); }));
    EXPECT_NE(out.Get().find("write_custom_battle_file()"), std::string::npos);
}

// Forces beyond the tables make no group at all: a man left out would not
// be seen to be missing. The load's failure names the table and both counts.
TEST_F(ScenarioFilesTest, ForcesBeyondTheTablesMakeNoGroup) {
    HG_Battle::GroupList list;
    for (int i = 0; i < 300; ++i) list.Add(0);
    HG_Battle::g_player_manager->SetPlayerGroups(0, list);
    HG_Battle::g_player_manager->SetPlayerGroups(1, list);
    RefPtr<scenario> s = Read("Crossroads");
    EXPECT_EQ(s->group_count, 0);
    EXPECT_EQ(s->unit_count, 0);
    for (int i = 0; i < kBattleRecords; ++i) EXPECT_EQ(battle_view().Group(i), nullptr);
    const int men = 600 * group_type_records(0).units;
    EXPECT_EQ(s->load_failure, "game\\battles\\Crossroads.scn: the forces of both sides bring " + std::to_string(men) +
                                   " men and vehicles, and a battle holds 280");
}

}  // namespace
}  // namespace battletest
