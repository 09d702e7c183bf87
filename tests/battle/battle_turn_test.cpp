// The battle reads the session's turn and game time only as its callers hand
// them: the step, an executed order and the state walk, never a registered
// session.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "unit_fixture.h"

namespace battletest {
namespace {

// A session that says otherwise than what the battle is handed.
class BattleTurnTest : public UnitTables {
protected:
    void SetUp() override {
        InGameBattle([&] {
            UnitTables::SetUp();
            session_.turn = 99;
            session_.time = 777;
        });
    }
    FakeSession session_;
};

struct TurnCase {
    const char* what;
    int64_t turn;
    int32_t value;  // the group's own order's value: the turn's low 32 bits
};

TEST_F(BattleTurnTest, AGroupsOwnOrderTakesTheTurnTheStepWasHanded) {
    InGameBattle([&] {
        const TurnCase cases[] = {
            {"a small turn", 5, 5},
            {"above 32 bits", (int64_t(1) << 32) + 9, 9},
            {"low bits past the sign", int64_t(0xFFFFFFFF), -1},
        };
        full_group& g = Group(101, 0);
        g.heading = 0.0f;
        for (const TurnCase& c : cases) {
            SCOPED_TRACE(c.what);
            // A 0 ms tick steps nothing, yet hands its turn.
            game_battle().Step({c.turn, 1000, 0});
            ASSERT_TRUE(g.set_default_order());
            EXPECT_EQ(g.orders.own.value, c.value);
            EXPECT_EQ(current_turn_value(), c.value);
        }
    });
}

TEST_F(BattleTurnTest, AnOrderHandsItsFramesTurnAndGameTimeEvenWhenDropped) {
    InGameBattle([&] {
        unit_order support;
        support.order_class = OrderClass::Support;
        support.player = 0;
        ASSERT_FALSE(g_scenario->started);
        EXPECT_TRUE(game_battle().ApplyOrder(support, {1234, 45000, 0}));  // dropped before the start
        EXPECT_EQ(handed_battle_turn().turn, 1234);
        EXPECT_EQ(decision_now(), 45000u);
    });
}

struct ElapsedCase {
    uint32_t handed_ms;
    int32_t start, span;
    bool elapsed;
};

TEST_F(BattleTurnTest, TheDecisionsClockIsTheGameTimeHanded) {
    InGameBattle([&] {
        const ElapsedCase cases[] = {
            {100000, 70000, 30000, true},
            {99999, 70000, 30000, false},
            {0, -60000, 60000, true},
            {777, 0, 778, false},  // the session's time would not decide it either way
        };
        for (const ElapsedCase& c : cases) {
            SCOPED_TRACE(c.handed_ms);
            HandTurn({0, c.handed_ms, 0});
            EXPECT_EQ(decision_now(), c.handed_ms);
            EXPECT_EQ(decision_elapsed(decision_now(), c.start, c.span), c.elapsed);
        }
    });
}

bool SessionPart(const char* part) { return std::strcmp(part, "session") == 0; }

TEST_F(BattleTurnTest, TheWalksSessionPartIsWhatItsCallerHands) {
    InGameBattle([&] {
        HandTurn({5, 6, 67});
        const BattleTurn walked{(int64_t(3) << 32) + 2, 4000, 0};
        EXPECT_EQ(dump_battle_state(walked, SessionPart), "# session\nturn_low = 2\nturn_high = 3\ngame_ms = 4000\n");
        // Equal stamps hash equal; the session's counters are part of the hash.
        EXPECT_EQ(hash_battle_state(walked), hash_battle_state(walked));
        EXPECT_NE(hash_battle_state(walked), hash_battle_state({2, 4000, 0}));
        EXPECT_NE(hash_battle_state(walked), hash_battle_state({walked.turn, 4001, 0}));
        // The tick length is not the session's state.
        EXPECT_EQ(hash_battle_state(walked), hash_battle_state({walked.turn, 4000, 67}));
    });
}

}  // namespace
}  // namespace battletest
