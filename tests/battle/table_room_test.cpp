// The room a force takes in the battle's tables: every group type of the
// shipped tables makes the records its count says, a load whose forces do
// not fit is refused before it makes any, and a refused load leaves nothing
// behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/table_room.h"
#include "battle_support.h"
#include "util/random_draws.h"
#include "world_rig.h"

namespace battletest {
namespace {

class TableRoom : public BattleTest {
protected:
    void SetUp() override {
        InGameBattle([&] {
            BattleTest::SetUp();
            // Nobody buys: the lists are the test's.
            SetStrategicLink(nullptr);
        });
    }
    static void SetForces(const HG_Battle::GroupList& side0, const HG_Battle::GroupList& side1) {
        HG_Battle::g_player_manager->SetPlayerGroups(0, side0);
        HG_Battle::g_player_manager->SetPlayerGroups(1, side1);
    }
    static TableRecords Loaded() {
        const scenario& s = *g_scenario;
        return {s.group_count, s.team_count, s.unit_count, s.vehicle_count, s.weapon_instance_count};
    }
    static int Filled() {
        int n = 0;
        for (int i = 0; i < kBattleRecords; ++i)
            n += (g_soldiers[i] != nullptr) + (g_teams[i] != nullptr) + (g_groups[i] != nullptr) + (g_vehicles[i] != nullptr);
        for (int i = 0; i < kWeaponInstances; ++i) n += g_weapon_instances[i] != nullptr;
        return n;
    }
    // The largest group type of a side, by its men.
    static int Largest(int side) {
        int best = -1;
        for (int t = 0; t < Group_data_base::count(); ++t) {
            if (group_type_table->rows[t][group_word::kNation] != (side == 1 ? 11 : 0)) continue;
            if (best < 0 || group_type_records(t).units > group_type_records(best).units) best = t;
        }
        return best;
    }
};

TEST_F(TableRoom, EveryGroupTypeMakesTheRecordsItsCountSays) {
    InGameBattle([&] {
        ASSERT_GT(Group_data_base::count(), 20);
        int vehicles = 0;
        for (int t = 0; t < Group_data_base::count(); ++t) {
            SCOPED_TRACE(Group_data_base::get_name(t) + " (type " + std::to_string(t) + ")");
            HG_Battle::GroupList one;
            one.Add(t);
            one.Add(t);
            SetForces(one, HG_Battle::GroupList());
            ASSERT_TRUE(start_game_battle().Load("Duel", nullptr, {}));
            EXPECT_EQ(Loaded(), group_type_records(t) * 2);
            EXPECT_EQ(Loaded(), group_list_records(one));
            EXPECT_EQ(g_scenario->records_refused, 0);
            vehicles += Loaded().vehicles;
            game_battle().End({});
        }
        EXPECT_GT(vehicles, 0) << "some types bring vehicles";
    });
}

// A load that is refused (its world cannot be read) leaves nothing in the
// tables, whatever battle stood before it, and the good load after it is
// the one a fresh process makes.
TEST_F(TableRoom, ARefusedLoadLeavesNothingAndTheNextLoadIsAsFresh) {
    InGameBattle([&] {
        const std::string data = CopyOfData();
        std::filesystem::copy_file(std::string(HG_SOURCE_DIR) + "/tests/battle/fixtures/broken/NoWorld.scn",
                                   data + "/game/battles/NoWorld.scn");
        LoadDataFrom(data);
        worldtest::WorldRig rig;
        std::string error;
        ASSERT_TRUE(rig.Start(320, 240, false, &error)) << error;
        auto good_load = [] {
            HG_Battle::g_player_manager->CreatePlayers();
            EXPECT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Duel.scn"));
            seed_random_draws(5);
            EXPECT_TRUE(start_game_battle().Load("Duel", nullptr, {}));
            return digest_battle(BattleTurn{}).total();
        };
        const uint64_t fresh = good_load();
        const TableRecords loaded = Loaded();
        ASSERT_GT(loaded.units, 0);
        EXPECT_EQ(Filled(), loaded.groups + loaded.teams + loaded.units + loaded.vehicles + loaded.weapon_instances);
        // The battle stands when the refused load begins.
        std::string failure;
        seed_random_draws(5);
        EXPECT_FALSE(start_game_battle().Load("NoWorld", &failure, {}));
        EXPECT_NE(failure.find("names no world"), std::string::npos) << failure;
        EXPECT_EQ(g_scenario, nullptr);
        EXPECT_FALSE(g_battle_loaded);
        EXPECT_EQ(Filled(), 0);
        EXPECT_EQ(good_load(), fresh);
        EXPECT_EQ(Loaded(), loaded);
        game_battle().End({});
        rig.Stop();
        LoadDataFrom(DataDir());
    });
}

// Both sides' largest groups, twenty a side, are more than the tables hold:
// the load says so and leaves every table empty; a good load after it is the
// one a fresh process makes.
TEST_F(TableRoom, AForceBeyondTheTablesIsRefusedAndLeavesNothing) {
    InGameBattle([&] {
        HG_Battle::GroupList big[2], fair[2];
        for (int side = 0; side < 2; ++side) {
            const int t = Largest(side);
            ASSERT_GE(t, 0);
            for (int i = 0; i < 20; ++i) big[side].Add(t);
            for (int i = 0; i < 3; ++i) fair[side].Add(t);
        }
        const TableRecords need = group_list_records(big[0]) + group_list_records(big[1]);
        ASSERT_GT(need.units, kBattleRecords);

        auto good_load = [&] {
            SetForces(fair[0], fair[1]);
            seed_random_draws(5);
            EXPECT_TRUE(start_game_battle().Load("Duel", nullptr, {}));
            return digest_battle(BattleTurn{}).total();
        };
        const uint64_t fresh = good_load();
        const TableRecords fair_loaded = Loaded();
        game_battle().End({});

        SetForces(big[0], big[1]);
        seed_random_draws(5);
        std::string failure;
        EXPECT_FALSE(start_game_battle().Load("Duel", &failure, {}));
        EXPECT_EQ(failure, "game\\battles\\Duel.scn: the forces of both sides bring " + std::to_string(need.units) +
                               " men and vehicles, and a battle holds 280");
        EXPECT_EQ(g_scenario, nullptr);
        EXPECT_FALSE(g_battle_loaded);
        EXPECT_EQ(Filled(), 0);

        EXPECT_EQ(good_load(), fresh);
        EXPECT_EQ(Loaded(), fair_loaded);
        EXPECT_EQ(Filled(), fair_loaded.groups + fair_loaded.teams + fair_loaded.units + fair_loaded.vehicles +
                                fair_loaded.weapon_instances);
    });
}

// Forces at the very size of the tables load whole; one man more is refused.
TEST_F(TableRoom, ForcesThatFillTheTablesExactlyLoadEveryMan) {
    InGameBattle([&] {
        const int t = Largest(0);
        const int men = group_type_records(t).units;
        int pair = -1;
        for (int u = 0; u < Group_data_base::count() && pair < 0; ++u)
            if (group_type_records(u).units == 2 && group_type_records(u).vehicles == 0) pair = u;
        ASSERT_GT(men, 0);
        ASSERT_GE(pair, 0);
        int groups = kBattleRecords / men;
        while ((kBattleRecords - groups * men) % 2 != 0) --groups;
        HG_Battle::GroupList side0, side1;
        for (int i = 0; i < groups; ++i) side0.Add(t);
        for (int i = 0; i < (kBattleRecords - groups * men) / 2; ++i) side1.Add(pair);
        SetForces(side0, side1);
        ASSERT_TRUE(start_game_battle().Load("Duel", nullptr, {}));
        EXPECT_EQ(g_scenario->unit_count, kBattleRecords);
        EXPECT_EQ(g_scenario->records_refused, 0);
        game_battle().End({});
        side1.Add(pair);
        SetForces(side0, side1);
        std::string failure;
        EXPECT_FALSE(start_game_battle().Load("Duel", &failure, {}));
        EXPECT_NE(failure.find("bring 282 men and vehicles"), std::string::npos) << failure;
    });
}

// What each part of the room is for a player, alone or sharing.
TEST_F(TableRoom, APlayersRoomIsWhatTheOthersGivenGroupsLeaveOrHalfOfIt) {
    InGameBattle([&] {
        const int t = Largest(0);
        const TableRecords r = group_type_records(t);
        HG_Battle::GroupList a, b;
        a.Add(t);
        b.Add(t);
        b.Add(t);
        const HG_Battle::GroupList* given[2] = {&a, &b};
        EXPECT_EQ(force_room(0, given, 2, false), battle_table_capacity() - r * 2);
        EXPECT_EQ(force_room(1, given, 2, false), battle_table_capacity() - r);
        const TableRecords left = battle_table_capacity() - r * 3;
        EXPECT_EQ(force_room(0, given, 2, true), r + even_part(left, 2));
        EXPECT_EQ(force_room(1, given, 2, true), r * 2 + even_part(left, 2));
        EXPECT_TRUE(records_fit(force_room(0, given, 2, true) + force_room(1, given, 2, true), battle_table_capacity()));
        EXPECT_FALSE(first_overflow(r, r));
        const TableOverflow over = first_overflow(r * 2, r);
        EXPECT_STREQ(over.what, "men and vehicles");
        EXPECT_EQ(over.need, r.units * 2);
    });
}

}  // namespace
}  // namespace battletest
