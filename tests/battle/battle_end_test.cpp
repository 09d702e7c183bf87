// battle_end_test.cpp -- the battle's step ends its own play, and its end's
// bookkeeping is one door called once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/battle_end.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/soldier.h"
#include "battle/victory_flags.h"
#include "battle_support.h"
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

// The step whose game time reaches the limit is played: up to it the limited
// battle walks as one without a limit, and then nothing of it moves again.
TEST_F(BattleEndTest, TheStepThatReachesTheTimeLimitIsPlayed) {
    constexpr uint32_t kLimit = 67 * 30;
    Battle& limited = Start();
    Battle& open = Start();
    limited.ApplyOrder(BattleTurn{}, [] { g_scenario->time_limit_ms = int32_t(kLimit); });
    // Everything but the scenario, whose end flag the limited one sets.
    const auto moved = [](Battle& b) {
        const BattleDigest d = b.Digest({});
        std::string text = std::to_string(d.fires);
        for (const BattleDigest::Part& p : d.parts)
            if (p.name != "scenario" && p.name != "session") text += " " + p.name + ":" + std::to_string(p.hash);
        return text;
    };
    int64_t turn = 0;
    for (uint32_t t = 0; t <= kLimit; t += 67) {
        ++turn;
        limited.Step({turn, t, 67});
        open.Step({turn, t, 67});
        ASSERT_EQ(limited.state().play_ended, t == kLimit) << t;
    }
    EXPECT_EQ(limited.state().play_end, PlayEnd::Time);
    EXPECT_EQ(limited.state().play_ended_ms, kLimit);
    EXPECT_EQ(moved(limited), moved(open)) << "the step at the limit ran";
    const std::string at_end = moved(limited), open_at_end = moved(open);
    for (int i = 1; i <= 3; ++i) {
        limited.Step({turn + i, kLimit + 67 * uint32_t(i), 67});
        open.Step({turn + i, kLimit + 67 * uint32_t(i), 67});
    }
    EXPECT_EQ(moved(limited), at_end) << "a step after the end moved the battle";
    EXPECT_NE(moved(open), open_at_end) << "the open battle should go on moving";
}

// The computer's map as the end reads it: its holders refresh on a clock of
// their own, after play has ended too.
struct ScoringLink : RecordingLink {
    int32_t VictoryPoints(int side) override { return side == 0 || side == 1 ? points[side] : 0; }
    int32_t ForceValue(int player) override { return player == 0 || player == 1 ? force[player] : 0; }
    int32_t points[2] = {0, 0};
    int32_t force[2] = {0, 0};
};

// What the debriefing reads of one battle's end: each player's level, the
// men's tallies and awards, the medals left to give.
std::string Settled(Battle& b) {
    std::string text;
    HG_Battle::CPlayerManager& roster = *HG_Battle::g_player_manager;
    for (int p = 0; p < roster.GetNumPlayers(); ++p) text += "level " + std::to_string(roster.GetResultLevel(p)) + " ";
    b.ApplyOrder(BattleTurn{}, [&] {
        text += Tallies();
        for (int side : {0, 1})
            for (int k = 0; k < 6; ++k) text += std::to_string(g_scenario->get_medals_left(side, k)) + " ";
    });
    return text;
}

// Two machines' battles end play on the same step; one finishes at once,
// the other turns later, after the map has refreshed and side 1 holds what
// side 0 held: both settle the same levels, medals and tallies.
TEST_F(BattleEndTest, TwoBattlesFinishedTurnsApartAcrossAMapRefreshSettleAlike) {
    ScoringLink link;
    link.points[0] = 6;
    link.force[0] = link.force[1] = 100;
    Battle& a = Start();
    Battle& b = Start();
    for (Battle* battle : {&a, &b}) battle->ApplyOrder(BattleTurn{}, [] { g_scenario->time_limit_ms = 67 * 40; });
    for (int tick = 0; tick <= 40; ++tick) {
        a.Step({tick + 1, uint32_t(tick * 67), 67});
        b.Step({tick + 1, uint32_t(tick * 67), 67});
    }
    ASSERT_TRUE(a.state().play_ended && b.state().play_ended);
    a.Finish({50, 40 * 67, 0});
    const std::string first = Settled(a);
    EXPECT_EQ(first.rfind("level 4 level 0 ", 0), 0u) << first;
    // The refresh: 15 s of game time later the holders changed hands.
    link.points[0] = 0;
    link.points[1] = 6;
    // One roster serves both machines here: the second settles afresh.
    HG_Battle::CPlayerManager& roster = *HG_Battle::g_player_manager;
    for (int p = 0; p < roster.GetNumPlayers(); ++p) roster.SetResultLevel(p, -1);
    b.Finish({400, 40 * 67 + 15067, 0});
    EXPECT_EQ(Settled(b), first);
}

// When nobody scores, the battle is a draw whatever levels the roster still
// holds from the operation's last battle.
TEST_F(BattleEndTest, EachBattleSettlesItsOwnLevels) {
    ScoringLink link;  // nobody scores
    Battle& b = Start();
    HG_Battle::CPlayerManager& roster = *HG_Battle::g_player_manager;
    ASSERT_EQ(roster.GetNumPlayers(), 2);
    roster.SetResultLevel(0, 4);
    roster.SetResultLevel(1, 0);
    b.ApplyOrder(BattleTurn{}, [] { g_scenario->time_limit_ms = 670; });
    for (int tick = 0; tick <= 10; ++tick) b.Step({tick + 1, uint32_t(tick * 67), 67});
    ASSERT_TRUE(b.state().play_ended);
    b.Finish({20, 670, 0});
    EXPECT_EQ(roster.GetResultLevel(0), 2);
    EXPECT_EQ(roster.GetResultLevel(1), 2);
}

// An end that comes while play goes on settles nothing, and the real end's
// bookkeeping still runs once play has ended.
TEST_F(BattleEndTest, FinishRefusesWhilePlayGoesOn) {
    ScoringLink link;
    link.force[0] = 100;
    Battle& b = Start();
    HG_Battle::CPlayerManager& roster = *HG_Battle::g_player_manager;
    for (int p = 0; p < roster.GetNumPlayers(); ++p) roster.SetResultLevel(p, -1);
    for (int tick = 1; tick <= 10; ++tick) b.Step({tick, uint32_t(tick * 67), 67});
    const std::string before = Settled(b);
    b.Finish({11, 670, 0});
    EXPECT_FALSE(b.state().finished);
    EXPECT_EQ(Settled(b), before);
    b.ApplyOrder(BattleTurn{11, 670, 0}, [] { g_scenario->surrender(1); });
    b.Step({12, 737, 67});
    ASSERT_TRUE(b.state().play_ended);
    b.Finish({13, 737, 0});
    EXPECT_TRUE(b.state().finished);
    EXPECT_EQ(roster.GetResultLevel(0), 4);
    EXPECT_EQ(roster.GetResultLevel(1), 0);
}

// The host's final states reach a battle only once its play has ended.
TEST_F(BattleEndTest, FinalStatesAreTakenOnlyOnceItsPlayHasEnded) {
    Battle& b = Start();
    std::vector<FinalUnitState> states(kBattleRecords);
    for (FinalUnitState& f : states) {
        f.counters[3] = 7;
        f.state = kDead;
        f.lost = 1;
    }
    // How many men carry those states, of how many.
    const auto taken = [&b] {
        std::pair<int, int> n{0, 0};
        b.ApplyOrder(BattleTurn{}, [&] {
            for (int i = 0; i < kBattleRecords; ++i) {
                const soldier* u = g_soldiers[i];
                if (!u) continue;
                ++n.second;
                n.first += u->state == kDead && u->out_of_play && u->facts.counters[3] == 7;
            }
        });
        return n;
    };
    b.Step({1, 0, 67});
    EXPECT_FALSE(b.TakeFinalStates(states, {2, 67, 0}));
    EXPECT_EQ(taken().first, 0) << "written while play goes on";
    b.ApplyOrder(BattleTurn{2, 67, 0}, [] { g_scenario->surrender(1); });
    b.Step({3, 67, 67});
    ASSERT_TRUE(b.state().play_ended);
    EXPECT_TRUE(b.TakeFinalStates(states, {4, 134, 0}));
    const std::pair<int, int> after = taken();
    EXPECT_GT(after.second, 0);
    EXPECT_EQ(after.first, after.second);
}

}  // namespace
}  // namespace battletest
