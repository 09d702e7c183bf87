// Battles side by side in one process: each battle object owns its state,
// so two built alike compute alike tick by tick, and a third told one thing
// differently parts from them on that tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/unit_animation_local.h"
#include "battle/unit_models.h"
#include "crossroads_world.h"
#include "game_battle_bound.h"
#include "side_by_side.h"
#include "util/random_draws.h"

namespace battletest {
namespace {

class TwoBattlesTest : public SideBySideTest {};

TEST_F(TwoBattlesTest, TwoBattlesOfOneScenarioAndSeedWalkAlikeEveryTickAndAMovedManPartsAThird) {
    Battle& a = Start();
    Battle& b = Start();
    Battle& moved = Start();
    ASSERT_EQ(a.Digest({}), b.Digest({}));
    ASSERT_EQ(a.Digest({}), moved.Digest({}));
    // The battle the game plays is none of them, and stays as it was.
    const uint64_t game = game_battle().Digest({}).total();

    constexpr int kTicks = 150;
    constexpr int kMoveAt = 60;
    int units_differ = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        session_.time += 67;
        const BattleTurn now{tick + 1, session_.time, 67};
        if (tick == kMoveAt) {
            moved.ApplyOrder(now, [] {
                soldier* u = g_soldiers[0];
                ASSERT_NE(u, nullptr);
                u->position[0] += 1.0f;
            });
        }
        a.Step(now);
        b.Step(now);
        moved.Step(now);
        const BattleDigest da = a.Digest(now), db = b.Digest(now), dm = moved.Digest(now);
        ASSERT_EQ(da, db) << "tick " << tick;
        if (tick < kMoveAt) {
            ASSERT_EQ(dm, da) << "tick " << tick;
        } else {
            ASSERT_NE(dm.total(), da.total()) << "tick " << tick;
            for (size_t i = 0; i < da.parts.size(); ++i)
                if (da.parts[i].name == "units") units_differ += da.parts[i].hash != dm.parts[i].hash;
        }
    }
    EXPECT_EQ(units_differ, kTicks - kMoveAt);
    // The battles decided things: their walks are not those of the start.
    EXPECT_GT(a.state().decisions.unit_decisions, 0);
    EXPECT_EQ(game_battle().Digest({}).total(), game);
}

// What a load builds from the world (the buildings, the extents), what its
// men wear and carry (the skins, the names' marks) and the strides its
// vehicles set are the loading battle's own: a second battle's load leaves
// the first one's as they were.
TEST_F(TwoBattlesTest, ASecondBattlesLoadLeavesTheFirstsBuildingsSkinsAndStridesAlone) {
    struct Seen {
        building* first;
        int32_t buildings;
        int32_t skins;
        float stride;
    };
    static constexpr int clip = 500 + clip_no::SLOW_WALK;
    auto seen = [] {
        return Seen{g_buildings[0], g_building_count, unit_skin_counter(), unit_anim::stride(unit_anim::record(clip))};
    };
    Battle& a = Start();
    a.ApplyOrder(BattleTurn{}, [] {
        unit_skin_counter() = 1000;
        set_clip_stride(clip, 3.0f);
    });
    const Seen before = a.ApplyOrder(BattleTurn{}, seen);
    ASSERT_GT(before.buildings, 0) << "Crossroads' world places buildings";
    ASSERT_NE(before.first, nullptr);
    const uint64_t walked = a.Digest({}).total();

    Battle& b = Start();
    const Seen after = a.ApplyOrder(BattleTurn{}, seen), other = b.ApplyOrder(BattleTurn{}, seen);
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.buildings, before.buildings);
    EXPECT_EQ(after.skins, 1000);
    EXPECT_FLOAT_EQ(after.stride, 3.0f);
    EXPECT_EQ(a.Digest({}).total(), walked);
    // The second has buildings of its own, its own skins and the table's stride.
    EXPECT_NE(other.first, before.first);
    EXPECT_EQ(other.buildings, before.buildings);
    EXPECT_LT(other.skins, 1000);
    EXPECT_NE(other.stride, 3.0f);
}

// Outside any door nothing is bound: a stand-in reached there is a forgotten
// bind, which the debug build stops at; a door, or the face's Read, of the
// game's battle serves it.
TEST(ForgottenBindDeathTest, AStandInReachedWithNothingBoundStopsTheDebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the release build plays on with the game's battle; only the debug build stops a forgotten bind";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(static_cast<void>(static_cast<scenario*>(g_scenario)), "outside any door, with no battle bound");
    EXPECT_DEATH(static_cast<void>(battle_fires()), "outside any door, with no battle bound");
    InGameBattle([] {
        EXPECT_EQ(&bound_battle(), &game_battle());
        EXPECT_EQ(static_cast<scenario*>(g_scenario), game_battle().state().current_scenario);
    });
    ReadGameBattle([] { EXPECT_EQ(&bound_battle(), &game_battle()); });
    Battle other;
    EXPECT_EQ(other.ApplyOrder(BattleTurn{}, [] { return &bound_battle(); }), &other);
    EXPECT_EQ(&bound_or_game_battle(), &game_battle()) << "nothing stays bound after a door";
#endif
}

// A rig binds the game's battle for the test's own reads and lifts the
// bind while the program's code runs: there a stand-in reached outside the
// face is a forgotten bind again, and the face reads without one.
TEST(ForgottenBindDeathTest, TheProgramsCodeARigRunsHasNothingBound) {
#ifdef NDEBUG
    GTEST_SKIP() << "the release build plays on with the game's battle; only the debug build stops a forgotten bind";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameBattleBound test;
    EXPECT_EQ(static_cast<scenario*>(g_scenario), game_battle().state().current_scenario) << "the test's own read";
    {
        const GameBattleBound::AsTheProgram program(test);
        EXPECT_DEATH(static_cast<void>(static_cast<scenario*>(g_scenario)), "outside any door, with no battle bound");
        EXPECT_EQ(battle_view().Scenario(), game_battle().state().current_scenario);
        {
            const GameBattleBound::AsTheProgram inner(test);
        }
        EXPECT_DEATH(static_cast<void>(battle_fires()), "outside any door, with no battle bound")
            << "a nested scope leaves nothing bound";
    }
    EXPECT_EQ(&bound_battle(), &game_battle()) << "bound again for the test's reads";
#endif
}

}  // namespace
}  // namespace battletest
