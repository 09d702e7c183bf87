// A custom scenario as the editor saves it, fought by the golden battle
// runner for five minutes of game time: it loads like a shipped battle, each
// group deployed in its own side's area, its areas and locations stand in
// the strategic map, and the run is the same twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/group.h"
#include "battle/scenario.h"
#include "battle/scenario_files.h"
#include "platform/paths.h"
#include "runner.h"
#include "sai/map_manager.h"

namespace {

namespace fs = std::filesystem;

std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env ? env : "";
}

// Two rifle squads and an MG team against two rifle sections, each side
// owning a third of the map, a location in each area and one between.
CustomScenarioFile Skirmish() {
    CustomScenarioFile f;
    f.world_file = "models\\world\\bocage.wld";
    f.groups[0] = {101, 101, 103};
    f.groups[1] = {1201, 1201};
    f.reserve[0] = {110};
    for (int x = 0; x < 36; ++x)
        for (int y = 0; y < 36; ++y) {
            if (x <= 10) f.control[0].push_back({x, y});
            if (x >= 25) f.control[1].push_back({x, y});
        }
    f.locations = {{5, 17, 0, 4}, {30, 17, 1, 4}, {17, 17, 2, 2}};
    f.support[0][0] = 2;
    f.support[1][5] = 1;
    f.purchase_points[0] = 200;
    f.supply_status[0] = f.supply_status[1] = 1;
    f.weather = 1;
    f.briefings[0] = "Take the crossroads.";
    f.briefings[1] = "Hold them at the hedges.";
    return f;
}

TEST(CustomBattle, AnEditorScenarioIsFoughtForFiveMinutes) {
    const std::string data = DataDir();
    ASSERT_FALSE(data.empty()) << "HEDGEROW_DATA_DIR names no data folder";
    const std::string save = std::string(HG_BINARY_DIR) + "/test-output/editor/custom_battle";
    fs::remove_all(save);
    fs::create_directories(save);
    platform::SetSaveFolder(save);
    std::string error;
    ASSERT_TRUE(write_custom_scenario_file(Skirmish(), "Skirmish", &error)) << error;

    RunnerOptions o;
    o.scenario = "Skirmish";
    o.custom = true;
    o.seed = 7;
    o.ticks = 5 * 60 * 1000 / 67 + 1;  // five minutes of game time
    o.data = data;
    o.save = save;
    int groups = 0, units = 0;
    std::vector<int> owners;
    std::vector<int> holders;
    // Each group stands in its own side's area from the first tick.
    std::vector<int> deployed_on;
    o.on_tick = [&](int tick) {
        if (tick != 0 || !g_scenario) return;
        const BattleExtents& e = battle_extents();
        for (full_group* g = g_scenario->group_list; g; g = g->next) {
            const int cx = int(g->centre[0] * 36.0f / e.inner_x), cy = int(g->centre[2] * 36.0f / e.inner_z);
            deployed_on.push_back(SAI::g_map_manager->GetCellOwner(cx, cy) == g->side ? g->side : -1);
        }
    };
    o.on_end = [&] {
        groups = g_scenario ? g_scenario->group_count : 0;
        units = g_scenario ? g_scenario->unit_count : 0;
        for (int x : {0, 10, 11, 17, 24, 25, 35}) owners.push_back(SAI::g_map_manager->GetCellOwner(x, 17));
        for (int x : {5, 17, 30}) holders.push_back(SAI::g_map_manager->GetCell({x, 17}).holder);
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunBattleCase(o, out, err), 0) << err.str();
    EXPECT_EQ(groups, 5);
    EXPECT_EQ(deployed_on, (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_GT(units, 20);
    EXPECT_EQ(owners, (std::vector<int>{0, 0, 2, 2, 2, 1, 1}));
    // The battle takes each location's holder from its cell's owner.
    EXPECT_EQ(holders, (std::vector<int>{0, 2, 1}));
    const std::string text = out.str();
    EXPECT_NE(text.find("case scenario=Skirmish custom seed=7"), std::string::npos);
    EXPECT_NE(text.find("\nrun "), std::string::npos);
    // The same case again computes the same battle.
    o.on_end = nullptr;
    std::ostringstream again;
    ASSERT_EQ(RunBattleCase(o, again, err), 0) << err.str();
    EXPECT_EQ(again.str(), text);
    platform::SetSaveFolder(data);
}

}  // namespace
