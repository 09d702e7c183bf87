// battle_end_test.cpp -- the battle's step ends its own play, and its end's
// bookkeeping is one door called once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/battle_end.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "battle/victory_flags.h"
#include "side_by_side.h"
#include "victory_hold.h"

namespace battletest {
namespace {

// The first location's cell owned by `side` alone.
void OwnFirstLocation(int side) {
    ASSERT_FALSE(g_victory_locations->locations.empty());
    g_fine_influence->at(g_victory_locations->locations[0].influence_cell)->owner = int8_t(side);
}

class BattleEndTest : public SideBySideTest {};

// Changes made between steps (before the step handed their game time), then
// 67 ms steps; play must have ended (or not) by the last with the reason
// given. What executed between steps ends play on the next step, before it
// moves anything.
struct EndCase {
    const char* name;
    std::vector<std::pair<uint32_t, std::function<void()>>> changes;  // at game time, the change
    uint32_t last_ms;
    PlayEnd expected;
    uint32_t ended_ms;  // the game time play ended at
};

TEST_F(BattleEndTest, TheStepEndsPlayByOneRule) {
    const std::vector<EndCase> cases = {
        {"decided", {{670, [] { g_scenario->decided = 1; }}}, 2000, PlayEnd::Decided, 670},
        {"surrender", {{670, [] { g_scenario->surrender(1); }}}, 2000, PlayEnd::Surrender, 670},
        {"time limit on the handed time", {{0, [] { g_scenario->time_limit_ms = 1340; }}}, 3000, PlayEnd::Time, 1340},
        {"time limit not reached", {{0, [] { g_scenario->time_limit_ms = 1341 + 67 * 100; }}}, 1340, PlayEnd::None, 0},
        {"hold run out",
         {{0,
           [] {
               g_scenario->victory_hold = 1;
               HoldEveryLocation(0);
           }}},
         kVictoryHoldMs + 67 * 3,
         PlayEnd::Hold,
         (kVictoryHoldMs + 66) / 67 * 67},
        {"hold a step short",
         {{0,
           [] {
               g_scenario->victory_hold = 1;
               HoldEveryLocation(1);
           }}},
         kVictoryHoldMs,
         PlayEnd::None,
         0},
        {"hold interrupted starts again",
         {{0,
           [] {
               g_scenario->victory_hold = 1;
               HoldEveryLocation(0);
           }},
          {67 * 900, [] { OwnFirstLocation(1); }},
          {67 * 901, [] { OwnFirstLocation(-1); }},
          {67 * 902, [] { HoldEveryLocation(0); }}},
         kVictoryHoldMs + 67 * 100,
         PlayEnd::None,
         0},
        {"with no location every side holds them all",
         {{0,
           [] {
               g_scenario->victory_hold = 1;
               g_victory_locations->locations.clear();
           }}},
         kVictoryHoldMs + 67 * 3,
         PlayEnd::Hold,
         (kVictoryHoldMs + 66) / 67 * 67},
        {"no hold without the aid", {{0, [] { HoldEveryLocation(0); }}}, kVictoryHoldMs * 2, PlayEnd::None, 0},
        {"no hold in deployment",
         {{0,
           [] {
               g_scenario->started = 0;
               g_scenario->victory_hold = 1;
               HoldEveryLocation(0);
           }}},
         kVictoryHoldMs * 2,
         PlayEnd::None,
         0},
        {"over stays over",
         {{670, [] { g_scenario->decided = 1; }}, {1340, [] { g_scenario->decided = 0; }}},
         2000,
         PlayEnd::Decided,
         670},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Battle& b = Start();
        size_t next = 0;
        int64_t turn = 0;
        for (uint32_t t = 0; t <= c.last_ms; t += 67) {
            for (; next < c.changes.size() && c.changes[next].first <= t; ++next)
                b.ApplyOrder(BattleTurn{turn, t, 0}, c.changes[next].second);
            if (HasFatalFailure()) return;
            b.Step({++turn, t, 67});
        }
        EXPECT_EQ(b.state().play_ended, c.expected != PlayEnd::None);
        EXPECT_EQ(b.state().play_end, c.expected);
        b.ApplyOrder(BattleTurn{}, [&] { EXPECT_EQ(g_scenario->over, c.expected != PlayEnd::None); });
        if (c.expected != PlayEnd::None) {
            EXPECT_EQ(b.state().play_ended_ms, c.ended_ms);
        }
        b.End(BattleTurn{});
    }
}

// The tallies the debriefing reads, as text.
std::string Tallies() {
    std::string text;
    for (int side : {0, 1}) {
        for (int type : {0, 1, 2, 3}) text += std::to_string(g_scenario->count_losses(side, type)) + " ";
        text += "| ";
    }
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* u = g_soldiers[i];
        if (!u) continue;
        text += std::to_string(i) + ":" + std::to_string(int(u->out_of_play));
        for (int32_t v : u->facts.skills) text += "," + std::to_string(v);
        for (int32_t a : u->facts.awards) text += "," + std::to_string(a);
        text += " ";
    }
    return text;
}

// Two battles of one scenario and seed finished alike leave the same
// tallies; a second call of the door changes nothing.
TEST_F(BattleEndTest, FinishDoesTheBookkeepingOnceAndAlikeOnTwoBattles) {
    Battle& a = Start();
    Battle& b = Start();
    for (int tick = 1; tick <= 60; ++tick) {
        const BattleTurn now{tick, uint32_t(tick * 67), 67};
        a.Step(now);
        b.Step(now);
    }
    for (Battle* battle : {&a, &b}) {
        battle->ApplyOrder(BattleTurn{60, 60 * 67, 0}, [] {
            // A wounded man and a dead one, for the losses and the medals.
            int marked = 0;
            for (soldier* u = g_scenario->unit_list; u && marked < 2; u = u->next(kScenarioLink))
                if (u->kind == 0 && u->side == 1 && u->state == kFit) u->state = marked++ == 0 ? kDead : kDown;
            g_scenario->surrender(1);
        });
        battle->Step({61, 61 * 67, 67});
        ASSERT_TRUE(battle->state().play_ended);
    }
    std::string before, after, other;
    a.ApplyOrder(BattleTurn{}, [&] { before = Tallies(); });
    a.Finish({62, 62 * 67, 0});
    a.ApplyOrder(BattleTurn{}, [&] { after = Tallies(); });
    EXPECT_NE(after, before) << "the bookkeeping changed nothing";
    a.Finish({63, 63 * 67, 0});
    a.ApplyOrder(BattleTurn{}, [&] { EXPECT_EQ(Tallies(), after) << "a second finish"; });
    b.Finish({62, 62 * 67, 0});
    b.ApplyOrder(BattleTurn{}, [&] { other = Tallies(); });
    EXPECT_EQ(other, after);
    EXPECT_EQ(a.Digest({}), b.Digest({}));
}

}  // namespace
}  // namespace battletest
