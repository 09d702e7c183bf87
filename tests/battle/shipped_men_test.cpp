// The men of the shipped battles: no two men of one side share a name, in
// the largest battle and whatever the seed, and every man carries a weapon,
// the crews and passengers of vehicles too.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle_support.h"
#include "util/random_draws.h"
#include "world/world_load.h"
#include "world_rig.h"

namespace battletest {
namespace {

class ShippedMen : public BattleTest {
protected:
    void SetUp() override {
        InGameBattle([&] {
            BattleTest::SetUp();
            std::string error;
            ASSERT_TRUE(rig_.Start(320, 240, false, &error)) << error;
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            game_battle().End({});
            rig_.Stop();
            BattleTest::TearDown();
        });
    }
    worldtest::WorldRig rig_;
};

TEST_F(ShippedMen, NoTwoMenOfASideShareANameInTheLargestBattle) {
    InGameBattle([&] {
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Bocage.scn"));
        for (uint32_t seed : {1u, 2u, 3u, 17u, 4242u}) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            seed_random_draws(seed);
            start_game_battle().Load("Bocage", nullptr, {});
            ASSERT_TRUE(g_world_loaded);
            std::map<std::string, int> carried[2];
            int units = 0;
            for (int i = 0; i < kBattleRecords; ++i) {
                const soldier* u = g_soldiers[i];
                if (!u) continue;
                ++units;
                if (u->is_vehicle_unit() || u->side < 0 || u->side > 1) continue;
                EXPECT_EQ(++carried[u->side][u->name()], 1) << "side " << u->side << ": " << u->name();
            }
            EXPECT_EQ(units, kBattleRecords);
            game_battle().End({});
        }
    });
}

TEST_F(ShippedMen, EveryManOfEveryShippedBattleCarriesAWeapon) {
    InGameBattle([&] {
        for (const char* battle : {"Bocage", "Course", "Crossroads", "Duel", "Firefight", "Meadow", "Ridge", "Sections",
                                   "StAubin", "Tanks"}) {
            SCOPED_TRACE(battle);
            // Each battle's own groups: reading a scenario adds its groups to the players' lists.
            HG_Battle::g_player_manager->CreatePlayers();
            ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario(std::string("game\\battles\\") + battle + ".scn"));
            seed_random_draws(1);
            start_game_battle().Load(battle, nullptr, {});
            ASSERT_TRUE(g_world_loaded);
            for (int i = 0; i < kBattleRecords; ++i) {
                const soldier* u = g_soldiers[i];
                if (!u || u->is_vehicle_unit()) continue;
                // Slots 0..2 hold the arms, slot 3 the grenades; a man riding in
                // a vehicle fights with slot 0 (his station's), the one his panel
                // shows.
                const bool armed = u->rider ? u->weapon_slots[0] >= 0
                                            : u->weapon_slots[0] >= 0 || u->weapon_slots[1] >= 0 || u->weapon_slots[2] >= 0;
                EXPECT_TRUE(armed)
                    << u->name() << " (" << row_text(u->class_record, 0, 25) << ", side " << u->side << ", rider "
                    << int(u->rider) << ")";
            }
            game_battle().End({});
        }
    });
}

}  // namespace
}  // namespace battletest
