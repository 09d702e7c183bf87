// The victory locations' flags and the explosions' debris on a loaded battle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/group_orders.h"
#include "battle/influence.h"
#include "battle/victory_flags.h"
#include "battle_support.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "platform/kit/clump.h"
#include "util/random_draws.h"
#include "world/world_load.h"
#include "world_rig.h"

namespace battletest {
namespace {

// Loads the Crossroads battle for each test and checks its flags and debris through the live
// globals. A flag's course starts in the influence grid: a test writes a cell's owner, step takes
// it into the location's holder and turns the heading, and show then picks the model for one local
// side. What step changes is the same on every machine, while what show changes belongs to one
// screen, so the checks keep the two calls apart. The bodies run inside InGameBattle, as do the
// set-up and the tear-down.
class VictoryFlags : public BattleTest {
protected:
    void SetUp() override {
        // A failed ASSERT leaves only this lambda, but googletest still finds the fatal failure
        // after SetUp: it skips the test's body and runs TearDown all the same.
        InGameBattle([&] {
            BattleTest::SetUp();
            std::string error;
            ASSERT_TRUE(rig_.Start(320, 240, false, &error)) << error;
            models::AttachModelPlugins();
            ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
            // Seeded before the load, so that draws made while loading repeat from run to run.
            seed_random_draws(1);
            start_game_battle().Load("Crossroads", nullptr, {});
            ASSERT_TRUE(g_world_loaded);
            ASSERT_NE(g_victory_locations, nullptr);
            ASSERT_EQ(g_victory_locations->locations.size(), 5u);
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            // The battle ends while the rig is still up, the reverse of the order in which SetUp
            // started them.
            game_battle().End({});
            rig_.Stop();
            BattleTest::TearDown();
        });
    }
    static victory_location& Location(int i) { return g_victory_locations->locations[size_t(i)]; }
    // Gives a reference into the grid itself, so an assignment through it changes the owner that
    // the next step reads.
    static int8_t& Owner(const victory_location& l) { return g_fine_influence->cells[size_t(l.influence_cell)].owner; }

    worldtest::WorldRig rig_;
    FakeSession session_;
};

TEST_F(VictoryFlags, FlagsStandOnTheirCellsAndNameTheirHolders) {
    InGameBattle([&] {
        // Crossroads: (17, 17) worth 3, (8, 21) and (27, 14) worth 1, and a
        // place of each side's own behind its line.
        const int cells[5][2] = {{17, 17}, {8, 21}, {27, 14}, {17, 2}, {18, 33}};
        // A cell is ten units wide and the flag stands at its middle: cell 8 gives 8 x 10 + 5 =
        // 85. Its foot is sunk one unit below the terrain there.
        for (int i = 0; i < 5; ++i) {
            const victory_location& l = Location(i);
            EXPECT_EQ(l.position[0], cells[i][0] * 10.0f + 5.0f);
            EXPECT_EQ(l.position[2], cells[i][1] * 10.0f + 5.0f);
            EXPECT_EQ(l.position[1], terrain_height(l.position[0], l.position[2], 0.0f) - 1.0f);
            EXPECT_EQ(l.influence_cell, g_fine_influence->row[size_t(cells[i][0])] + cells[i][1]);
            EXPECT_TRUE(l.flag_loaded);
            EXPECT_EQ(l.flag->Name(), victory_flag_file(l.shown_holder, l.point_value, ".dff"));
            EXPECT_GT(l.duration, 0.0f);
        }
        // The loop compares each name with the record's own point value; this line pins the middle
        // place to the model for a literal 3.
        EXPECT_EQ(Location(0).flag->Name(), victory_flag_file(Location(0).shown_holder, 3, ".dff"));
        struct Name {
            int holder, value;
            const char* file;
        };
        // The first digit is the holder, and a holder other than 0 or 1 falls back to 2, as -1 and
        // 7 do. The second is 1 for the values 3 and 5, and 0 for 2, 0 and -1.
        for (const Name& n : {Name{0, 3, "models\\vflags\\vflag_01.dff"}, Name{1, 2, "models\\vflags\\vflag_10.dff"},
                              Name{2, -1, "models\\vflags\\vflag_20.dff"}, Name{-1, 5, "models\\vflags\\vflag_21.dff"},
                              Name{7, 0, "models\\vflags\\vflag_20.dff"}})
            EXPECT_EQ(victory_flag_file(n.holder, n.value, ".dff"), n.file);
    });
}

TEST_F(VictoryFlags, TheLocalSideSeesItsOwnFlagAndNeutralElsewhere) {
    InGameBattle([&] {
        victory_location& l = Location(1);
        struct Case {
            int owner, local_side;
            bool clock;
            int holder, shown;
        };
        const Case cases[] = {
            {0, 0, true, 0, 0},
            {1, 0, true, 1, 2},   // the enemy holds it: neutral here
            {1, 1, true, 1, 1},
            {0, 1, false, 1, 1},  // the clock stopped: nothing changes hands
            {-1, 0, true, -1, 2},
        };
        // The rows share one location and depend on their order: in the fourth the owner is 0 but
        // the holder stays 1, left there by the third, because the clock is stopped.
        for (const Case& c : cases) {
            Owner(l) = int8_t(c.owner);
            const float heading = l.heading;
            g_victory_locations->step(c.clock);
            g_victory_locations->show(c.local_side, c.clock, 0.067f);
            EXPECT_EQ(l.holder, c.holder) << c.owner << " " << c.local_side;
            EXPECT_EQ(l.shown_holder, c.shown) << c.owner << " " << c.local_side;
            EXPECT_EQ(l.flag->Name(), victory_flag_file(c.shown, l.point_value, ".dff"));
            EXPECT_FLOAT_EQ(l.heading, heading + 0.02f) << "it turns whatever the clock";
            EXPECT_EQ(l.flag->GetHeading(), l.heading);
            EXPECT_FLOAT_EQ(l.flag->GetScale(), 1.3f);
        }
    });
}

// The step takes the holder and turns the flag on every machine alike; the
// flag a machine shows is its own, outside the walk.
TEST_F(VictoryFlags, TheStepTakesTheHolderAndTheShownFlagStaysOutOfTheWalk) {
    InGameBattle([&] {
        victory_location& l = Location(1);
        Owner(l) = 1;
        const int shown = l.shown_holder;
        const std::string model = l.flag->Name();
        g_victory_locations->step(true);
        EXPECT_EQ(l.holder, 1);
        EXPECT_EQ(l.shown_holder, shown);
        EXPECT_EQ(l.flag->Name(), model);
        // Hashed after the step, so that only show runs between this value and the ones compared
        // with it.
        const uint64_t walked = hash_battle_state(BattleTurn{});
        for (int local_side : {0, 1}) {
            g_victory_locations->show(local_side, true, 0.067f);
            // The holder is 1, so side 1 sees its own flag and side 0 sees the neutral one.
            EXPECT_EQ(l.shown_holder, local_side == 1 ? 1 : 2);
            EXPECT_EQ(hash_battle_state(BattleTurn{}), walked) << local_side;
        }
    });
}

TEST_F(VictoryFlags, EveryFlagOfOneSizeMeetsALineAlike) {
    InGameBattle([&] {
        // The battle's line queries must not depend on which flag a machine shows.
        for (int major = 0; major < 2; ++major) {
            std::vector<std::vector<float>> spheres;
            for (int holder = 0; holder < 3; ++holder) {
                ClumpWrapperClass w;
                ASSERT_TRUE(w.Load(victory_flag_file(holder, major ? 3 : 1, ".dff").c_str()));
                w.SetPosition({100.0f, 10.0f, 100.0f});
                w.SetHeading(0.5f);
                w.SetScale(1.3f);
                // Each model gets the same position, heading and scale, so a difference between
                // the spheres could come only from the models.
                w.ApplyPlacement();
                std::vector<float> s;
                for (int p = 0; p < w.PartCount(); ++p) {
                    const BoundingNode& n = w.PartNode(p);
                    // Four floats a part, copied out before the unload. Comparing the lists
                    // therefore compares the number of parts as well.
                    s.insert(s.end(), {n.centre.x, n.centre.y, n.centre.z, n.radius_squared});
                }
                spheres.push_back(s);
                w.Unload();
            }
            EXPECT_EQ(spheres[0], spheres[1]) << "major " << major;
            EXPECT_EQ(spheres[0], spheres[2]) << "major " << major;
        }
    });
}

TEST_F(VictoryFlags, DebrisFillsThirtySlotsAndGoesAtItsLifetime) {
    InGameBattle([&] {
        ASSERT_NE(g_debris, nullptr);
        const float at[3] = {100.0f, 5.0f, 100.0f};
        // Both model numbers stay within 0 to 4, the second one ahead of the first and wrapping
        // from 4 to 0.
        for (int i = 0; i < 30; ++i) EXPECT_TRUE(spawn_explosion_debris(at, 8.0f, i % 5, (i + 1) % 5)) << i;
        EXPECT_EQ(g_debris->active_count(), 30);
        EXPECT_TRUE(spawn_explosion_debris(at, 8.0f, 0, 0)) << "a 31st is ignored";
        EXPECT_EQ(g_debris->active_count(), 30);
        EXPECT_FALSE(spawn_explosion_debris(at, 8.0f, 5, 0));
        for (const debris_slot& s : g_debris->slots) EXPECT_EQ(s.model->TypeMask(), 0) << "no line query sees debris";
        g_debris->update(2.0f);
        EXPECT_EQ(g_debris->active_count(), 30);
        // The two updates add up to just over 2.01 even after float rounding.
        g_debris->update(0.0100002f);
        EXPECT_EQ(g_debris->active_count(), 0) << "gone once its time reaches 2.01 s";
        // An expired slot keeps its model object and gives up only the clump.
        for (const debris_slot& s : g_debris->slots) EXPECT_EQ(s.model->GetClump(), nullptr);
        // The images are kept: the next spawn reads them again.
        EXPECT_TRUE(spawn_explosion_debris(at, 16.0f, 2, 3));
        EXPECT_EQ(g_debris->active_count(), 1);
        // With every slot free again the spawn lands in slot 0. Its size of 16 gives a scale of 2,
        // which the update below must leave as it is.
        EXPECT_FLOAT_EQ(g_debris->slots[0].model->GetScale(), 2.0f);
        g_debris->update(0.5f);
        EXPECT_EQ(g_debris->slots[0].model->GetScale(), 2.0f);
    });
}

TEST_F(VictoryFlags, NoStoreNoDebris) {
    InGameBattle([&] {
        // TearDown ends the battle a second time, so End has to accept one that is already over.
        game_battle().End({});
        const float at[3] = {100.0f, 5.0f, 100.0f};
        EXPECT_FALSE(spawn_explosion_debris(at, 8.0f, 0, 0));
    });
}

}  // namespace
}  // namespace battletest
