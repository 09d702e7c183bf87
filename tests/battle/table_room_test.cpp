// The room a force takes in the battle's tables: every group type of the
// shipped tables makes the records its count says, and a refused load leaves
// nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/battle_state.h"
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
        BattleTest::SetUp();
        // Nobody buys: the lists are the test's.
        SetStrategicLink(nullptr);
    }
    static void SetForces(const SAI::GroupList& side0, const SAI::GroupList& side1) {
        SAI::g_player_manager->SetPlayerGroups(0, side0);
        SAI::g_player_manager->SetPlayerGroups(1, side1);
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
    ASSERT_GT(Group_data_base::count(), 20);
    int vehicles = 0;
    for (int t = 0; t < Group_data_base::count(); ++t) {
        SCOPED_TRACE(Group_data_base::get_name(t) + " (type " + std::to_string(t) + ")");
        SAI::GroupList one;
        one.Add(t);
        one.Add(t);
        SetForces(one, SAI::GroupList());
        ASSERT_TRUE(load_battle("Duel"));
        EXPECT_EQ(Loaded(), group_type_records(t) * 2);
        EXPECT_EQ(Loaded(), group_list_records(one));
        EXPECT_EQ(g_scenario->records_refused, 0);
        vehicles += Loaded().vehicles;
        unload_battle();
    }
    EXPECT_GT(vehicles, 0) << "some types bring vehicles";
}

// A load that is refused (its world cannot be read) leaves nothing in the
// tables, whatever battle stood before it, and the good load after it is
// the one a fresh process makes.
TEST_F(TableRoom, ARefusedLoadLeavesNothingAndTheNextLoadIsAsFresh) {
    const std::string data = CopyOfData();
    std::filesystem::copy_file(std::string(HG_SOURCE_DIR) + "/tests/battle/fixtures/broken/NoWorld.scn",
                               data + "/game/battles/NoWorld.scn");
    LoadDataFrom(data);
    worldtest::WorldRig rig;
    std::string error;
    ASSERT_TRUE(rig.Start(320, 240, false, &error)) << error;
    auto good_load = [] {
        SAI::g_player_manager->CreatePlayers();
        EXPECT_TRUE(SAI::g_player_manager->LoadScenario("game\\battles\\Duel.scn"));
        seed_random_draws(5);
        EXPECT_TRUE(load_battle("Duel"));
        return digest_battle().total();
    };
    const uint64_t fresh = good_load();
    const TableRecords loaded = Loaded();
    ASSERT_GT(loaded.units, 0);
    EXPECT_EQ(Filled(), loaded.groups + loaded.teams + loaded.units + loaded.vehicles + loaded.weapon_instances);
    // The battle stands when the refused load begins.
    std::string failure;
    seed_random_draws(5);
    EXPECT_FALSE(load_battle("NoWorld", &failure));
    EXPECT_NE(failure.find("names no world"), std::string::npos) << failure;
    EXPECT_EQ(g_scenario, nullptr);
    EXPECT_FALSE(g_battle_loaded);
    EXPECT_EQ(Filled(), 0);
    EXPECT_EQ(good_load(), fresh);
    EXPECT_EQ(Loaded(), loaded);
    unload_battle();
    rig.Stop();
    LoadDataFrom(DataDir());
}

// What each part of the room is for a player, alone or sharing.
TEST_F(TableRoom, APlayersRoomIsWhatTheOthersGivenGroupsLeaveOrHalfOfIt) {
    const int t = Largest(0);
    const TableRecords r = group_type_records(t);
    SAI::GroupList a, b;
    a.Add(t);
    b.Add(t);
    b.Add(t);
    const SAI::GroupList* given[2] = {&a, &b};
    EXPECT_EQ(force_room(0, given, 2, false), battle_table_capacity() - r * 2);
    EXPECT_EQ(force_room(1, given, 2, false), battle_table_capacity() - r);
    const TableRecords left = battle_table_capacity() - r * 3;
    EXPECT_EQ(force_room(0, given, 2, true), r + even_part(left, 2));
    EXPECT_EQ(force_room(1, given, 2, true), r * 2 + even_part(left, 2));
    EXPECT_TRUE(records_fit(force_room(0, given, 2, true) + force_room(1, given, 2, true), battle_table_capacity()));
    EXPECT_FALSE(first_overflow(r, r));
    const TableOverflow over = first_overflow(r * 2, r);
    EXPECT_STREQ(over.what, "men");
    EXPECT_EQ(over.need, r.units * 2);
}

}  // namespace
}  // namespace battletest
