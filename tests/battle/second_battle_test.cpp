// A battle fought after another in the same process computes what it
// computes in a fresh process: the player who has played before and the one
// who has just started stay in lockstep.
#include <gtest/gtest.h>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/influence.h"
#include "battle/movement.h"
#include "battle/person_names.h"
#include "battle/unit_anim_state.h"
#include "battle/unit_models.h"
#include "crossroads_world.h"
#include "game_battle_bound.h"
#include "util/random_draws.h"
#include "world/world_load.h"

namespace battletest {
namespace {

class SecondBattleTest : public CrossroadsWorldTest {
protected:
    struct Fought {
        BattleDigest loaded, played;
    };

    // One battle as the session runs it: the game clock back at 0, the seed,
    // the load, a burst of fire on the middle of the map, the start, and
    // `seconds` of game time; digests after the load and after the play.
    Fought Fight(int seconds) {
        session_.time = 0;
        seed_random_draws(4242);
        start_game_battle().Load("Crossroads", nullptr, {});
        EXPECT_TRUE(g_world_loaded);
        Fought f;
        f.loaded = game_battle().Digest(session_.Now());
        InGameBattle([] {
            const float middle[3] = {battle_extents().extent_x * 0.5f, 0.0f, battle_extents().extent_z * 0.5f};
            influence_fire(middle, 1000, 0);
            g_scenario->start_battle();
        });
        for (int t = 0; t < seconds * 1000 / 67; ++t) {
            session_.time += 67;
            game_battle().Step(session_.Now(67));
        }
        f.played = game_battle().Digest(session_.Now());
        game_battle().End({});
        return f;
    }

    static void ExpectSame(const BattleDigest& fresh, const BattleDigest& again) {
        ASSERT_EQ(fresh.parts.size(), again.parts.size());
        for (size_t i = 0; i < fresh.parts.size(); ++i)
            EXPECT_EQ(again.parts[i].hash, fresh.parts[i].hash) << "part: " << fresh.parts[i].name;
        EXPECT_EQ(again.total(), fresh.total());
    }

};

// Each test runs in a process of its own, so the first battle here is a
// fresh process's. The first decay of the influence comes 90 s into each.
TEST_F(SecondBattleTest, ASecondBattleComputesWhatAFreshProcessComputes) {
    const Fought fresh = Fight(100);
    const Fought longer = Fight(137);  // leaves every clock at another point
    const Fought again = Fight(100);
    {
        SCOPED_TRACE("after the load");
        ExpectSame(fresh.loaded, again.loaded);
    }
    {
        SCOPED_TRACE("after 100 s");
        ExpectSame(fresh.played, again.played);
    }
    ExpectSame(fresh.loaded, longer.loaded);
}

// What a battle leaves in its object is gone when the next one loads: the
// load builds a fresh one.
TEST_F(SecondBattleTest, ALoadStartsFromAFreshBattle) {
    session_.time = 5000;
    InGameBattle([] {
        BattleClocks& c = battle_clocks();
        c.spotting.interval = c.occupancy.interval = 777;
        c.group_index = c.unit_index = 9;
        c.influence_decay_started = true;
        unit_skin_counter() = 11;
        battle_extents().extent_x = -3.0f;
        g_weather_penalty = 42;
        mark_person_name(0, names_file(0).names.at(0));
        set_clip_stride(500 + clip_no::SLOW_WALK, 3.0f);
        marked_cells().count = 5;
    });
    // No such battle: nothing of it sets them again.
    const BattleTurn at{0, session_.time, 0};
    start_game_battle(at).Load("Nothing", nullptr, at);
    // The load built a fresh battle: its clocks start at the load's time.
    ReadGameBattle([] {
        const BattleClocks& d = battle_clocks();
        EXPECT_EQ(d.spotting.interval, 0);
        EXPECT_EQ(d.occupancy.interval, 0);
        EXPECT_EQ(d.spotting.start, 5000u);
        EXPECT_EQ(d.group_index + d.unit_index, 0);
        EXPECT_FALSE(d.influence_decay_started);
        EXPECT_EQ(d.influence_decay.interval, 90000);
        EXPECT_EQ(unit_skin_counter(), 0);
        EXPECT_EQ(battle_extents().extent_x, 0.0f);
        EXPECT_FALSE(person_name_marks().used[0][1]);
        EXPECT_TRUE(clip_strides().empty());
        EXPECT_EQ(marked_cells().count, 0);
        EXPECT_EQ(g_weather_penalty, g_mini_data.weather_penalty[0]);
    });
}

// The influence decays a tenth per 90 s of game time from the start of each
// battle, however long the battle before it ran.
TEST_F(SecondBattleTest, TheFirstDecayOfEveryBattleComesAfterNinetySeconds) {
    for (int battle = 0; battle < 2; ++battle) {
        SCOPED_TRACE(battle);
        session_.time = 0;
        start_game_battle().Load("Crossroads", nullptr, {});
        InfluenceCell* first = InGameBattle([]() -> InfluenceCell* {
            return g_fine_influence ? &g_fine_influence->cells[0] : nullptr;
        });
        ASSERT_NE(first, nullptr);
        InfluenceCell& cell = *first;
        cell.danger[0] = 1000;
        int ticks = 0;
        while (cell.danger[0] == 1000 && ticks < 3000) {
            session_.time += 67;
            game_battle().Step(session_.Now(67));
            ++ticks;
        }
        EXPECT_EQ(cell.danger[0], 900);
        EXPECT_EQ(ticks, 90000 / 67 + 2) << "the first call starts the clock, the first due one decays";
        // Played on past the first decay, into the next battle.
        for (int t = 0; t < 500; ++t) {
            session_.time += 67;
            game_battle().Step(session_.Now(67));
        }
        game_battle().End({});
    }
}

}  // namespace
}  // namespace battletest
