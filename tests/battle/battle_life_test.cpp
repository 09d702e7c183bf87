// A battle's life: load, start, pause, resume, end and unload; the battle
// tables and their limits; the defeat test; the scenario's stream form.
#include <gtest/gtest.h>

#include <functional>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle_support.h"
#include "class_streams.h"
#include "util/refptr.h"
#include "world/world_load.h"
#include "world_rig.h"

namespace battletest {
namespace {

class BattleLifeTest : public BattleTest {
protected:
    // A battle loaded without a world: the load says so and goes on.
    void Load(const char* name) {
        // The capture has to begin before the load and be collected after it. A load that finds a
        // world prints no such message, so a test that has one calls the battle's Load directly.
        testing::internal::CaptureStderr();
        start_game_battle().Load(name, nullptr, {});
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Need a Main World at this time KWB"), std::string::npos);
    }
};

TEST_F(BattleLifeTest, LoadStartPauseResumeEndAndUnload) {
    // The battle's globals, such as g_scenario and the record tables, are read inside this call. A
    // failed ASSERT returns from the lambda only, which here is the whole test body.
    InGameBattle([&] {
        FakeSession session;
        RecordingLink link;
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
        Load("Crossroads");
        ASSERT_NE(g_scenario, nullptr);
        EXPECT_TRUE(g_battle_loaded);
        scenario& s = *g_scenario;
        EXPECT_EQ(s.group_count, 10);
        EXPECT_EQ(s.selection[0], -2);
        EXPECT_EQ(s.selection_level, 2);
        EXPECT_EQ(s.side_count, 2);
        EXPECT_FLOAT_EQ(s.eye_heights[1], 1.5f);
        EXPECT_EQ(s.defeated_side, -1);
        EXPECT_FALSE(s.clock_running || s.started || s.over || s.decided || s.training);
        // The computer player's set-up ends the load.
        ASSERT_GE(link.calls.size(), 3u);
        // Just the tail of the list is compared, since the load may make other link calls earlier.
        // The size check above keeps size() - 3 from wrapping below zero.
        EXPECT_EQ(link.calls[link.calls.size() - 3], "ComputeCellBounds");
        EXPECT_EQ(link.calls[link.calls.size() - 2], "BuildRegions");
        EXPECT_EQ(link.calls.back(), "PlayerManagerInit");

        // Before the start the scheduler waits for the clock.
        s.run_scheduler(67, session.Now());
        EXPECT_FALSE(s.decided);
        // A resume before the start must not set the clock going: only start_battle may do that,
        // as the checks below show.
        s.pause();
        s.resume();
        EXPECT_FALSE(s.clock_running);

        EXPECT_TRUE(s.start_battle());
        EXPECT_TRUE(s.clock_running && s.started);
        // An ordinary battle leaves the player manager's input alone at the start; the training
        // test below expects the one call that differs.
        EXPECT_TRUE(link.Calls("SetPlayerManagerInput").empty());
        s.run_scheduler(0, session.Now());
        EXPECT_FALSE(s.decided);
        // Both sides' groups were built with their men: nobody is beaten.
        EXPECT_GT(s.unit_count, 0);
        // The session's clock moves by the same 67 ms the scheduler is given, and HandTurn gets
        // the new time first, so that the clock and the step agree.
        session.time += 67;
        HandTurn(session.Now());
        s.run_scheduler(67, session.Now());
        EXPECT_FALSE(s.decided);
        EXPECT_EQ(s.defeated_side, -1);

        EXPECT_TRUE(s.pause());
        EXPECT_FALSE(s.clock_running);
        EXPECT_TRUE(s.resume());
        EXPECT_TRUE(s.clock_running);
        EXPECT_TRUE(s.end_battle());
        EXPECT_TRUE(s.over);
        EXPECT_FALSE(s.clock_running);
        // Once the battle is over, a resume leaves the clock stopped, while a repeated end_battle
        // still reports success.
        s.resume();
        EXPECT_FALSE(s.clock_running);
        EXPECT_TRUE(s.end_battle());

        // Clearing the calls lets the whole list be compared after the unload: the map shuts down
        // before the player manager, and nothing else is called.
        link.calls.clear();
        game_battle().End({});
        EXPECT_EQ(g_scenario, nullptr);
        EXPECT_FALSE(g_battle_loaded);
        EXPECT_EQ(g_groups[0], nullptr);
        EXPECT_EQ(link.calls, (std::vector<std::string>{"MapShutdown", "PlayerManagerShutdown"}));
    });
}

TEST_F(BattleLifeTest, ATrainingBattleStopsThePlayerManagerAtTheStart) {
    InGameBattle([&] {
        RecordingLink link;
        // The mission type has to be set before the load, because the load turns it into the
        // scenario's training flag. No roster scenario is needed for this, so the name can be one
        // that means nothing.
        options_.mission_type = 3;
        Load("Nothing");
        EXPECT_TRUE(g_scenario->training);
        g_scenario->start_battle();
        EXPECT_EQ(link.Calls("SetPlayerManagerInput"), std::vector<std::string>{"SetPlayerManagerInput 8"});
    });
}

TEST_F(BattleLifeTest, TheBattleStepWaitsForTheWorldAndSkipsEmptyTicks) {
    InGameBattle([&] {
        FakeSession session;
        // The counts run on through the test and are not reset, so each stage takes a fresh
        // starting value and looks at the change from there.
        const auto decisions = [] { return decision_counts().unit_decisions + decision_counts().group_decisions; };
        // The session's time moves by 67 on each tick whatever ms is; ms only goes into the turn
        // handed to Step. An empty tick is therefore one with a step of 0 while the clock still
        // advances.
        const auto play = [&session](int ticks, int ms) {
            for (int t = 0; t < ticks; ++t) {
                session.time += 67;
                game_battle().Step(session.Now(ms));
            }
        };
        // No world is loaded, so the step stops before the units and the scheduler.
        Load("Crossroads");
        g_scenario->start_battle();
        int64_t before = decisions();
        play(30, 67);
        EXPECT_EQ(decisions(), before);
        EXPECT_FALSE(g_scenario->decided);
        game_battle().End({});

        // With its world the same step runs them, but not on an empty tick, nor
        // once the battle is over or gone.
        worldtest::WorldRig rig;
        // The rig has to be running before the second load, which is what makes g_world_loaded
        // true. The first battle was ended above, so the two do not overlap.
        std::string error;
        ASSERT_TRUE(rig.Start(320, 240, false, &error)) << error;
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
        start_game_battle().Load("Crossroads", nullptr, {});
        ASSERT_TRUE(g_world_loaded);
        g_scenario->start_battle();
        before = decisions();
        // These are the same 30 ticks as the next run, with only the step length changed, so the
        // step of 0 alone accounts for the missing decisions.
        play(30, 0);
        EXPECT_EQ(decisions(), before) << "empty ticks";
        play(30, 67);
        EXPECT_GT(decisions(), before);
        g_scenario->end_battle();
        before = decisions();
        play(30, 67);
        EXPECT_EQ(decisions(), before) << "after the end";
        game_battle().End({});
        // No battle is left at this point. Nothing is compared: the step just has to return
        // without touching the unloaded tables.
        play(1, 67);
        rig.Stop();
    });
}

TEST_F(BattleLifeTest, TheMapScreenLoadsWithoutMarkingABattleLoaded) {
    InGameBattle([&] {
        // LoadMap takes no scenario name, so the name comes from the options and must be set
        // first. The world file follows from it, and no groups are built.
        options_.scenario_name = "Ridge";
        testing::internal::CaptureStderr();
        start_game_battle().LoadMap(nullptr, {});
        testing::internal::GetCapturedStderr();
        ASSERT_NE(g_scenario, nullptr);
        EXPECT_FALSE(g_battle_loaded);
        EXPECT_EQ(g_scenario->world_file, "models\\ridge.wld");
        EXPECT_EQ(g_scenario->group_count, 0);
    });
}

TEST_F(BattleLifeTest, UnitsCopyTheirClassRowsAndUnknownIdsMakeNoUnit) {
    InGameBattle([&] {
        Load("Crossroads");
        scenario& s = *g_scenario;
        // The second argument picks the table the id is looked up in: false for the unit classes,
        // true for the vehicle classes. The result is an index into g_soldiers, or -1.
        int a = s.add_soldier(12004, false);
        ASSERT_GE(a, 0);
        soldier& rifle = *g_soldiers[a];
        EXPECT_EQ(rifle.index, a);
        EXPECT_EQ(rifle.kind, 0);
        EXPECT_EQ(rifle.facts.side_flag, 1);
        EXPECT_EQ(rifle.facts.class_id, 12004);
        EXPECT_EQ(rifle.facts.unit_class, unit_class_index_from_id(12004));
        EXPECT_EQ(rifle.class_record[unit_word::kClassId], 12004);
        EXPECT_EQ(rifle.facts.rank, 1);

        int tank = s.add_soldier(1501, true);   // a Sherman: vehicle class 1, drives its own mounts
        int jeep = s.add_soldier(12504, true);  // a Kuebelwagen: vehicle class 6
        ASSERT_GE(tank, 0);
        ASSERT_GE(jeep, 0);
        EXPECT_EQ(g_soldiers[tank]->kind, 2);
        EXPECT_EQ(g_soldiers[jeep]->kind, 1);
        EXPECT_EQ(g_soldiers[tank]->facts.unit_class, vehicle_class_index_from_id(1501));
        // A crew's unit_class is a vehicle class index, but its class_record is still a unit-class
        // row, row 0, whose id is 1000.
        EXPECT_EQ(g_soldiers[tank]->class_record[unit_word::kClassId], 1000);  // row 0 of the unit classes

        DebugCapture out;
        EXPECT_EQ(s.add_soldier(4242, false), -1);
        // The id 1000 exists among the unit classes, yet it fails here because true asks for a
        // vehicle class.
        EXPECT_EQ(s.add_soldier(1000, true), -1);
        EXPECT_NE(out.Get().find("No unit-class row has the id 4242"), std::string::npos);
        // The two refused ids were neither counted nor linked. The list keeps the order of adding:
        // the rifleman first, then the tank.
        EXPECT_EQ(s.unit_count, 3);
        EXPECT_EQ(s.unit_list, &rifle);
        EXPECT_EQ(rifle.next(kScenarioLink), g_soldiers[tank]);
    });
}

TEST_F(BattleLifeTest, FullTablesRefuseNewRecords) {
    InGameBattle([&] {
        Load("Crossroads");
        scenario& s = *g_scenario;
        // The load has already made some groups, so filling starts at group_count; the other
        // tables are still empty and start at 0. Each add must return the next index in turn.
        for (int i = s.group_count; i < kBattleRecords; ++i) ASSERT_EQ(s.add_group(), i);
        for (int i = 0; i < kBattleRecords; ++i) {
            ASSERT_EQ(s.add_team(), i);
            ASSERT_EQ(s.add_vehicle(), i);
            ASSERT_EQ(s.add_soldier(1000, false), i);
        }
        for (int i = 0; i < kWeaponInstances; ++i) ASSERT_EQ(s.add_weapon_instance(), i);
        DebugCapture out;
        EXPECT_EQ(s.add_group(), -1);
        EXPECT_EQ(s.add_team(), -1);
        EXPECT_EQ(s.add_vehicle(), -1);
        EXPECT_EQ(s.add_soldier(1000, false), -1);
        EXPECT_EQ(s.add_weapon_instance(), -1);
        EXPECT_NE(out.Get().find("scenario::add_weapon_instance() - The table of 2000 records is full."),
                  std::string::npos);
        EXPECT_EQ(s.group_count, kBattleRecords);
        EXPECT_EQ(s.unit_count, kBattleRecords);
        EXPECT_EQ(s.weapon_instance_count, kWeaponInstances);
        // New records start out unset: weapon slots and weapon rows hold -1, which cannot be
        // mistaken for row 0.
        EXPECT_EQ(g_vehicles[0]->weapons[7], -1);
        EXPECT_EQ(g_vehicles[0]->state, 2);
        EXPECT_EQ(g_weapon_instances[1999]->weapon_row, -1);
        // An index one past the end or below zero reads as no soldier, so callers may look up an
        // index of -1.
        EXPECT_EQ(g_soldiers[kBattleRecords], nullptr);
        EXPECT_EQ(g_soldiers[-1], nullptr);
    });
}

TEST_F(BattleLifeTest, ASideIsBeatenWhenNoFitInfantryOfAFightingGroupIsLeft) {
    InGameBattle([&] {
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
        Load("Crossroads");
        scenario& s = *g_scenario;
        // The class id only gets the man made; the fields that decide the test are then
        // overwritten. States 1 and 2 count as fit, 3 and 4 do not, and kind 0 is infantry.
        auto unit = [&](int side, int group, int state, int kind) {
            int i = s.add_soldier(side ? 12000 : 1000, false);
            g_soldiers[i]->side = side;
            g_soldiers[i]->group = group;
            g_soldiers[i]->state = state;
            g_soldiers[i]->kind = kind;
            return g_soldiers[i];
        };
        int g0 = 0, g1 = 5;
        ASSERT_NE(g_groups[g0], nullptr);
        ASSERT_NE(g_groups[g1], nullptr);
        struct Case {
            const char* what;
            std::function<void()> set_up;
            bool decided;
            int side;
        };
        // In the row of lost men and crews, side 0 has two men in state 1 in a good group, but one
        // is of kind 2 and the other is out of play, so side 0 is beaten. In the last row neither
        // side has a man, and side 0 is the one named.
        const Case cases[] = {
            {"both sides fight", [&] { unit(0, g0, 1, 0); unit(1, g1, 2, 0); }, false, -1},
            {"side 1 has only the down and the dead", [&] { unit(0, g0, 1, 0); unit(1, g1, 3, 0); unit(1, g1, 4, 0); }, true, 1},
            {"side 1's only fit men are in a retreating group",
             [&] { unit(0, g0, 1, 0); unit(1, g1, 1, 0); g_groups[g1]->orders.state = 3; }, true, 1},
            {"lost men and crews do not fight", [&] { unit(0, g0, 1, 2); unit(0, g0, 1, 0)->out_of_play = 1; unit(1, g1, 1, 0); }, true, 0},
            {"a man without a group does not fight", [&] { unit(0, 200, 1, 0); unit(1, g1, 1, 0); }, true, 0},
            {"side 0 is tested first", [] {}, true, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case starts from no men. The list head and the count are reset along with the
            // table so they do not go on naming deleted men, and the group's order is reset
            // because the retreat case sets it to 3.
            g_soldiers.DeleteAll();
            s.unit_count = 0;
            s.unit_list = nullptr;
            s.decided = 0;
            s.defeated_side = -1;
            g_groups[g1]->orders.state = 0;
            c.set_up();
            EXPECT_EQ(s.check_defeat(), c.decided);
            EXPECT_EQ(s.defeated_side, c.side);
        }
    });
}

TEST_F(BattleLifeTest, TheNearestUnitPrefersInfantryUnlessAVehicleIsStrictlyNearer) {
    InGameBattle([&] {
        Load("Crossroads");
        scenario& s = *g_scenario;
        auto place = [&](int id, bool crew, float x, int state = 1, bool rider = false) {
            soldier* u = g_soldiers[s.add_soldier(id, crew)];
            u->position[0] = x;
            u->state = state;
            u->rider = rider;
            return u;
        };
        const float here[3] = {0.0f, 0.0f, 0.0f};
        soldier* far_man = place(1000, false, 9.0f);
        place(1000, false, 1.0f, 4);          // dead
        place(1000, false, 0.5f, 1, true);    // riding
        // The dead man at 1 and the rider at 0.5 are both nearer, but neither counts, so the man
        // at 9 is found.
        EXPECT_EQ(s.find_nearest_unit(here, 10.0f), far_man);
        soldier* tank = place(1501, true, 15.0f);
        EXPECT_EQ(s.find_nearest_unit(here, 10.0f), far_man);
        // At 15 the tank lost to the man at 9; at 8 it is strictly nearer and wins.
        tank->position[0] = 8.0f;
        EXPECT_EQ(s.find_nearest_unit(here, 10.0f), tank);
        far_man->position[0] = 30.0f;
        // With a radius of 10 the tank is still found at 19 but no longer at 21: vehicles are
        // looked for beyond the radius given. The man at 30 is out of reach in both checks.
        tank->position[0] = 19.0f;
        EXPECT_EQ(s.find_nearest_unit(here, 10.0f), tank);
        tank->position[0] = 21.0f;
        EXPECT_EQ(s.find_nearest_unit(here, 10.0f), nullptr);
    });
}

TEST_F(BattleLifeTest, TheScenarioStreamsItsGroupCountWithinTheTable) {
    InGameBattle([&] {
        RefPtr<scenario> s = new scenario;
        s->group_count = 12;
        HG_Util::Archive out;
        out.Add(s.Get());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(out.WriteObjects(bytes));
        EXPECT_EQ(bytes.size(), size_t(4 + 8 + 4 + 8));
        HG_Util::Archive in;
        ASSERT_TRUE(in.ReadObjects(bytes.data(), bytes.size(), 0, &scenario::classInfo));
        EXPECT_EQ(static_cast<scenario*>(in.GetAt(0))->group_count, 12);
        EXPECT_EQ(static_cast<scenario*>(in.GetAt(0))->reserved, 0);
        // The group count is the last four bytes, low byte first. Writing 0x19 and 0x01 over the
        // 12 gives 0x0119, or 281, more than the table holds, so the whole read must fail.
        bytes[bytes.size() - 4] = 0x19;
        bytes[bytes.size() - 3] = 0x01;  // 281 groups
        HG_Util::Archive bad;
        EXPECT_FALSE(bad.ReadObjects(bytes.data(), bytes.size(), 0, &scenario::classInfo));
    });
}

TEST_F(BattleLifeTest, EveryBattleClassStreamsAndTheFactoryIsComplete) {
    InGameBattle([&] {
        // The exact count catches a class whose registration is lost, which would otherwise just
        // not be tried.
        EXPECT_EQ(utiltest::ExpectEveryRegisteredClassStreams(), 6);
        // The libraries above register the rest of the required classes.
        for (const char* name : {"Object", "AIOptionsC", "_ScenarioOptionsStreamer", "scenario", "CPlayer",
                                 "soldier", "full_group"})
            EXPECT_NE(HG_Util::ClassFactoryMap::Instance().Find(name), nullptr) << name;
    });
}

}  // namespace
}  // namespace battletest
