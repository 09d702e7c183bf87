// Every shipped battle, operation battle and campaign battle, with the
// computer buying for both sides as the runner plays it, loads every man its
// players' lists bring: none is left out of a full table. Each prints the
// men (and vehicles) each side fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/table_room.h"
#include "runner.h"

namespace {

struct Battle {
    const char* scenario;
    const char* operation;  // "" a battle of the battles folder
    bool campaign;
};

const Battle kBattles[] = {
    {"Bocage", "", false},    {"Course", "", false},      {"Crossroads", "", false}, {"Duel", "", false},
    {"Firefight", "", false}, {"FirefightFog", "", false}, {"Meadow", "", false},     {"Ridge", "", false},
    {"Sections", "", false},  {"StAubin", "", false},     {"Tanks", "", false},      {"Cobra", "Cobra", false},
    {"Cobra2", "Cobra", false}, {"Normandy", "Normandy", true}, {"Normandy2", "Normandy", true},
};

class ShippedPurchases : public testing::TestWithParam<Battle> {};

TEST_P(ShippedPurchases, TheComputersPurchaseOnBothSidesLeavesNobodyOut) {
    const Battle& b = GetParam();
    for (uint32_t seed : {1u, 2u, 9u}) {
        SCOPED_TRACE(std::string(b.scenario) + " seed " + std::to_string(seed));
        RunnerOptions o;
        o.scenario = b.scenario;
        o.operation = b.operation;
        o.campaign = b.campaign;
        o.seed = seed;
        o.ticks = 1;
        o.computer = true;
        // An operation's runner saves the force between its battles: into a
        // folder of this test's own, never the shared data set.
        o.save = std::string(HG_BINARY_DIR) + "/test-output/shipped-purchases/" + b.scenario;
        std::filesystem::create_directories(o.save + "/game/save/operations");
        bool loaded = false;
        o.on_load = [&] {
            loaded = true;
            TableRecords lists;
            for (int i = 0; i < HG_Battle::g_player_manager->GetNumPlayers(); ++i)
                lists += group_list_records(*HG_Battle::g_player_manager->GetPlayerGroups(i));
            const scenario& s = *g_scenario;
            EXPECT_EQ(s.records_refused, 0);
            EXPECT_EQ((TableRecords{s.group_count, s.team_count, s.unit_count, s.vehicle_count, s.weapon_instance_count}),
                      lists);
            int men[2] = {0, 0}, vehicles[2] = {0, 0}, groups[2] = {0, 0};
            for (int i = 0; i < kBattleRecords; ++i) {
                if (const soldier* u = g_soldiers[i]; u && u->side >= 0 && u->side < 2 && !u->is_vehicle_unit())
                    ++men[u->side];
                if (const vehicle* v = g_vehicles[i]; v && v->side >= 0 && v->side < 2) ++vehicles[v->side];
                if (const full_group* g = g_groups[i]; g && g->side >= 0 && g->side < 2) ++groups[g->side];
            }
            if (seed == 1)
                std::printf("fielded %-12s side 0: %3d men %2d vehicles %2d groups, side 1: %3d men %2d vehicles %2d groups, "
                            "units %d of %d\n",
                            b.scenario, men[0], vehicles[0], groups[0], men[1], vehicles[1], groups[1], s.unit_count,
                            kBattleRecords);
        };
        std::ostringstream out, err;
        ASSERT_EQ(RunBattleCase(o, out, err), 0) << err.str();
        EXPECT_TRUE(loaded);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedPurchases, testing::ValuesIn(kBattles),
                         [](const testing::TestParamInfo<Battle>& i) { return std::string(i.param.scenario); });

}  // namespace
