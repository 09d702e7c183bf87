// The game's battle loaded and ended through the game layer's one pair of
// calls: each load builds a fresh battle, the full load keeps the battle
// map's timers running, and the session's executed orders reach the game's
// battle only through the order link the game registers.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "battle/idle_schedules.h"
#include "battle/orders.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle_support.h"
#include "game/battle_life.h"
#include "net/links.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "util/refptr.h"

namespace {

void NoCall(int32_t) {}

// The test's own changes and reads go through a door or the face.
class GameBattleLife : public battletest::BattleTest {
protected:
    // Crossroads without its world: the load says so and goes on.
    bool Load(const BattleTurn& now) {
        EXPECT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
        testing::internal::CaptureStderr();
        const bool loaded = LoadGameBattle("Crossroads", nullptr, now);
        testing::internal::GetCapturedStderr();
        return loaded;
    }
    void LoadMap(const BattleTurn& now) {
        options_.scenario_name = "Crossroads";
        testing::internal::CaptureStderr();
        LoadGameBattleMap(nullptr, now);
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(GameBattleLife, EachLoadBuildsAFreshBattleHandedItsTurn) {
    const BattleTurn first{40, 2680, 0};
    ASSERT_TRUE(Load(first));
    Battle* before = &game_battle();
    EXPECT_EQ(game_battle().state().handed.turn, first.turn);
    EXPECT_EQ(game_battle().state().handed.game_time_ms, first.game_time_ms);
    // What the first battle did is its own.
    ++game_battle().state().decisions.unit_decisions;
    game_battle().state().unit_tick_ms = 67;

    const BattleTurn second{90, 6030, 0};
    ASSERT_TRUE(Load(second));
    EXPECT_NE(&game_battle(), before);
    EXPECT_EQ(game_battle().state().decisions.unit_decisions, 0);
    EXPECT_EQ(game_battle().state().unit_tick_ms, 0);
    EXPECT_EQ(game_battle().state().handed.game_time_ms, second.game_time_ms);
    ASSERT_NE(battle_view().Scenario(), nullptr);
    EXPECT_TRUE(battle_view().Loaded());

    // The map screen's load builds afresh too, and marks no battle loaded.
    before = &game_battle();
    LoadMap(second);
    EXPECT_NE(&game_battle(), before);
    EXPECT_FALSE(battle_view().Loaded());

    EndGameBattle(second);
    EXPECT_EQ(battle_view().Scenario(), nullptr);
    EXPECT_FALSE(battle_view().Loaded());
}

TEST_F(GameBattleLife, TheMapsTimersRunOnIntoTheBattleAndNoFurther) {
    LoadMap({});
    const int definition = 7;
    const timer_table& timers = game_battle().state().timers;
    const int slot = battletest::InGameBattle([&] {
        g_timer_table->definitions[definition] = {500, &NoCall, 1};
        return g_timer_table->start(definition);
    });
    ASSERT_GE(slot, 0);
    const timer_slot started = timers.slots[slot];

    // The battle fought on the map keeps them.
    ASSERT_TRUE(Load({}));
    const timer_table& kept = game_battle().state().timers;
    const timer_slot& carried = kept.slots[slot];
    EXPECT_EQ(carried.id, started.id);
    EXPECT_EQ(carried.time_left, started.time_left);
    EXPECT_EQ(carried.callback, &NoCall);
    EXPECT_EQ(kept.definitions[definition].callback, &NoCall);

    // The battle's end clears them, and a map loaded after starts without.
    EndGameBattle({});
    LoadMap({});
    EXPECT_NE(game_battle().state().timers.slots[slot].callback, &NoCall);
}

// What the order link hands the battle: the order and the turn it
// executes at.
class GameOrderLink : public GameBattleLife {
protected:
    void SetUp() override {
        GameBattleLife::SetUp();
        ASSERT_TRUE(Load({}));
        battletest::InGameBattle([&] {
            g_scenario->start_battle();
            for (int i = 0; i < g_scenario->group_count && !ours_; ++i)
                if (full_group* g = g_groups[i]; g && g->side == 0 && g->takes_moves) ours_ = g;
        });
        ASSERT_NE(ours_, nullptr);
    }

    full_group* ours_ = nullptr;
};

TEST_F(GameOrderLink, TheGamesLinkAppliesAnExecutedOrderToTheGamesBattleAtItsTurn) {
    RefPtr<HG_Net::OrderDefend> hold = new HG_Net::OrderDefend(HG_Net::kPhaseBattle, 120, 0, ours_->index, false);
    hold->position = {200.0f, 0.0f, 200.0f};
    const BattleTurn now{120, 8040, 0};
    EXPECT_TRUE(GameBattleOrders().ApplyOrder(*hold, now));
    ASSERT_EQ(ours_->orders.count, 1);
    EXPECT_EQ(ours_->orders.entries[0].type, kOrderDefend);
    EXPECT_EQ(ours_->orders.entries[0].value, 120);
    EXPECT_EQ(game_battle().state().handed.game_time_ms, now.game_time_ms);
}

}  // namespace
