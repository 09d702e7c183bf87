// Two machines in lockstep over an in-memory line, each with a battle of its
// own: the orders both sides post run on both battles, and the battles'
// states, not only the orders, are compared turn by turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/victory_flags.h"
#include "crossroads_world.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "util/random_draws.h"

namespace {

using namespace HG_Net;
using nettest::TestMachine;

// A machine whose session plays a battle of its own, as the game's plays the
// game's battle: the executed orders and the frames' seeds go to it, each
// turn steps it before the session's step with the turn's length (0 while
// stalled or paused: no step), and the session digests it at every frame as
// the game's does (its fires included).
struct BattleMachine : BattleOrderLink {
    BattleMachine(Transport* transport, int32_t first_seed) : m(transport, first_seed) {
        m.machine.orders = this;
        m.machine.battle = &battle;
        m.machine.reseed = [this](int32_t seed) {
            battle.ApplyOrder(Now(), [seed] { seed_random_draws(uint32_t(seed)); });
        };
        m.machine.owns_group = [this](int32_t player, int32_t group) {
            return battletest::ReadBattle(battle, [&] {
                const full_group* g = group >= 0 && group < g_scenario->group_count ? g_groups[group] : nullptr;
                return g && g->player == player;
            });
        };
        m.machine.battle_dump = [] { return std::string("not kept\n"); };
        m.session = std::make_unique<SessionManager>(m.machine);
        m.recorder.session = m.session.get();
    }

    BattleTurn Now(int32_t tick_ms = 0) const { return {m.session->CurrentTurn(), m.session->GameTimeMs(), tick_ms}; }

    bool ApplyOrder(Order& order, const BattleTurn& now) override {
        m.recorder.ApplyOrder(order, now);
        unit_order u;
        return order.ToUnitOrder(&u) && battle.ApplyOrder(u, now);
    }

    // Crossroads from the seed, started at game time 0.
    testing::AssertionResult Load() {
        battle.ApplyOrder(BattleTurn{}, [] { seed_random_draws(4242); });
        std::string failure;
        if (!battle.Load("Crossroads", &failure, {})) return testing::AssertionFailure() << failure;
        battle.ApplyOrder(BattleTurn{}, [] { g_scenario->start_battle(); });
        return testing::AssertionSuccess();
    }

    // One turn: the battle's step, then the session's; at the turn the
    // session stands on afterwards, the digest its frame check takes and the
    // battle's digest by part (which tells where two differ).
    void Run() {
        SessionManager& s = *m.session;
        const int32_t ms = s.Stalled() || s.Paused() ? 0 : s.MsPerTurn();
        if (ms != 0) battle.Step(Now(ms));
        s.Step();
        m.clock.AdvanceMs(uint32_t(s.MsPerTurn()));
        Record(s.CurrentTurn());
    }
    void Record(int64_t turn) {
        digests[turn] = {session_digest(battle, Now()), battle.Digest(Now())};
    }

    struct Digests {
        uint64_t compared = 0;
        BattleDigest parts;
    };
    TestMachine m;
    Battle battle;
    std::map<int64_t, Digests> digests;
};

class LockstepBattles : public battletest::CrossroadsWorldTest {
protected:
    static void SetUpTestSuite() {
        CrossroadsWorldTest::SetUpTestSuite();
        RegisterClasses();
    }
    void SetUp() override {
        CrossroadsWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // An out-of-step end writes its dump into the save folder: a scratch
        // one, never the data set.
        previous_save_ = platform::SaveFolder();
        platform::SetSaveFolder(battletest::ScratchDir());
    }
    void TearDown() override {
        host.battle.End(host.Now());
        client.battle.End(client.Now());
        platform::SetSaveFolder(previous_save_);
        CrossroadsWorldTest::TearDown();
    }

    // Both battles loaded, the session joined, in the battle phase with the
    // clock running on both.
    testing::AssertionResult Start() {
        if (auto loaded = host.Load(); !loaded) return loaded;
        if (auto loaded = client.Load(); !loaded) return loaded;
        SessionManager &h = *host.m.session, &c = *client.m.session;
        if (!h.HostSession() || !c.JoinSession("127.0.0.1")) return testing::AssertionFailure() << "no session";
        for (int i = 0; i < 200 && !(h.CurrentPhase() == kPhaseSetup && c.CurrentPhase() == kPhaseSetup); ++i) Tick();
        h.SetPhase(kPhaseBattle);
        c.SetPhase(kPhaseBattle);
        for (int i = 0; i < 200 && !(h.CurrentPhase() == kPhaseBattle && c.CurrentPhase() == kPhaseBattle); ++i) Tick();
        if (h.CurrentPhase() != kPhaseBattle || c.CurrentPhase() != kPhaseBattle)
            return testing::AssertionFailure() << "no battle";
        h.StartClock();
        c.StartClock();
        return testing::AssertionSuccess();
    }
    void Tick() {
        host.Run();
        client.Run();
    }

    // A random order of the machine's player for its own groups (now and
    // then for the other side's, which the host refuses), smoke, a call for
    // support, or a pause. Their rounds' bursts go into the process's one
    // effects pool, which the test does not age (see the guide's "The
    // battle object"): what they would leave, craters and debris, is left
    // out of both battles alike.
    void Post(BattleMachine& machine) {
        SessionManager& s = *machine.m.session;
        const int32_t me = s.LocalPlayer();
        std::vector<int32_t> own, other;
        battletest::ReadBattle(machine.battle, [&] {
            for (int i = 0; i < g_scenario->group_count; ++i)
                if (const full_group* g = g_groups[i]) (g->player == me ? own : other).push_back(i);
        });
        if (own.empty() || other.empty()) return;
        const int32_t group = own[rng_.Next() % own.size()], target = other[rng_.Next() % other.size()];
        const Point3 at{float(60 + rng_.Next() % 240), 0.0f, float(60 + rng_.Next() % 240)};
        switch (rng_.Next() % 9) {
            case 0: s.PostOrder(new OrderMove(s, me, group, rng_.Next() % 3, rng_.Next() % 2, at)); break;
            case 1: s.PostOrder(new OrderAttackGroup(s, me, group, kAttackFire, false, target)); break;
            case 2: s.PostOrder(new OrderAttackLocation(s, me, group, kAttackFire, true, at)); break;
            case 3: s.PostOrder(nettest::DefendAt(s, me, group, at)); break;
            case 4: s.PostOrder(new OrderMove(s, me, target, 0, false, at)); break;  // not its group
            case 5: s.PauseGame(); break;
            case 7: s.PostOrder(new OrderAttackLocation(s, me, group, kAttackSmoke, false, at)); break;
            case 8: s.PostOrder(new OrderSupport(s, me, rng_.Next() % 3, false, at)); break;
            default: s.UnpauseGame(); break;
        }
    }

    // Runs both machines at uneven speeds, posting random orders, until the
    // host reaches `turns` or the session ends out of step; `at_turn` is told
    // of every turn the client stands on.
    template <class F>
    void Play(int64_t turns, F at_turn) {
        for (int steps = 0; host.m.session->CurrentTurn() < turns && steps < 4 * turns; ++steps) {
            if (host.m.session->OutOfStepTurn() >= 0) return;
            const int r = rng_.Next() % 16;
            if (r != 0) {
                if (rng_.Next() % 8 == 0) Post(host);
                host.Run();
            }
            if (r != 1) {
                if (rng_.Next() % 8 == 0) Post(client);
                client.Run();
                at_turn(client.m.session->CurrentTurn());
            }
        }
    }

    // The turns both machines stood on, with the parts of the battles'
    // walks that differ there where the digests the sessions compare differ
    // (none where they agree).
    std::map<int64_t, std::string> Compared() const {
        std::map<int64_t, std::string> differ;
        for (const auto& [turn, host_at] : host.digests) {
            const auto it = client.digests.find(turn);
            if (it == client.digests.end()) continue;
            std::string& parts = differ[turn];
            if (host_at.compared == it->second.compared) continue;
            const BattleDigest &a = host_at.parts, &b = it->second.parts;
            for (size_t i = 0; i < a.parts.size() && i < b.parts.size(); ++i)
                if (a.parts[i].hash != b.parts[i].hash) parts += std::string(" ") + a.parts[i].name;
            if (a.fires != b.fires) parts += std::string(" ") + kFiresPart;
            if (parts.empty()) parts = " (the session's digest alone)";
        }
        return differ;
    }

    MemoryLine line_;
    BattleMachine host{&line_.First(), 1000};
    BattleMachine client{&line_.Second(), 5000};
    platform::Lcg rng_{12345};
    std::string previous_save_;
};

TEST_F(LockstepBattles, EachMachinesOwnBattleWalksAlikeAtEveryTurnBothReach) {
    ASSERT_TRUE(Start());
    const int32_t decisions_before = host.battle.state().decisions.unit_decisions;
    Play(1500, [](int64_t) {});
    EXPECT_GE(host.m.session->CurrentTurn(), 1500);
    EXPECT_EQ(host.m.session->OutOfStepTurn(), -1);
    EXPECT_EQ(client.m.session->OutOfStepTurn(), -1);
    const std::map<int64_t, std::string> compared = Compared();
    EXPECT_GT(compared.size(), 1000u);
    for (const auto& [turn, differ] : compared) ASSERT_EQ(differ, "") << "turn " << turn;
    // Both sides' orders ran on both battles, and the battles computed.
    int from_host = 0, from_client = 0;
    for (const std::string& e : client.m.recorder.executed) {
        from_host += e.find(" p0 ") != std::string::npos;
        from_client += e.find(" p1 ") != std::string::npos;
    }
    EXPECT_GT(from_host, 10);
    EXPECT_GT(from_client, 10);
    EXPECT_GT(host.battle.state().decisions.unit_decisions, decisions_before);
    EXPECT_EQ(host.battle.Digest(host.Now()), host.battle.Digest(host.Now())) << "a walk changes nothing";
}

// The session digests the battle its machine plays, at its own turn, the
// fires included: a smoke emitter's mark changed in the host's battle alone
// changes the host session's digest and not the total of the walk without
// the fires; the game's battle, which neither machine plays, is not read.
TEST_F(LockstepBattles, TheSessionDigestsItsMachinesBattleWithItsFires) {
    ASSERT_TRUE(Start());
    Play(100, [](int64_t) {});
    const BattleTurn now = host.Now();
    const uint64_t before = session_digest(host.battle, now), total = host.battle.Digest(now).total();
    const uint64_t game = session_digest(game_battle(), now);
    EXPECT_NE(before, game);
    host.battle.ApplyOrder(now, [] { battle_fires().Emitter(0).finished ^= 1; });
    EXPECT_NE(session_digest(host.battle, now), before) << "the fires are compared";
    EXPECT_EQ(host.battle.Digest(now).total(), total) << "a walk's total leaves the fires out";
    EXPECT_NE(session_digest(host.battle, now), session_digest(client.battle, now));
    EXPECT_EQ(session_digest(game_battle(), now), game);
    // Run on: the sessions' own check finds the machines out of step.
    Play(300, [](int64_t) {});
    EXPECT_GE(host.m.session->OutOfStepTurn(), 100);
}

// A man moved on the client's battle alone: the battles' digests differ from
// that turn on, and the session's own check ends the game out of step.
TEST_F(LockstepBattles, AManMovedOnOneMachinePartsTheBattlesFromThatTurnOn) {
    ASSERT_TRUE(Start());
    constexpr int64_t kMoveAt = 400;
    int64_t moved = -1;
    Play(1500, [&](int64_t turn) {
        if (moved >= 0 || turn < kMoveAt) return;
        moved = turn;
        client.battle.ApplyOrder(client.Now(), [] { g_soldiers[0]->position[0] += 1.0f; });
        client.Record(turn);
    });
    ASSERT_GE(moved, kMoveAt);
    int before = 0, after = 0;
    for (const auto& [turn, differ] : Compared()) {
        if (turn < moved) {
            ASSERT_EQ(differ, "") << "turn " << turn;
            ++before;
        } else {
            ASSERT_NE(differ, "") << "turn " << turn;
            ++after;
        }
    }
    EXPECT_NE(Compared()[moved].find("units"), std::string::npos) << "the man moved is walked with the units";
    EXPECT_GT(before, 300);
    EXPECT_GT(after, 0);
    const int64_t parted = host.m.session->OutOfStepTurn();
    EXPECT_GE(parted, moved);
    EXPECT_LE(parted, moved + 20) << "the first frames after the move tell";
}

// The session's pause, resume and surrender are doors of the battle each
// machine plays: executed on both machines, they stop, run again and end
// each machine's own battle alike, the machines stay in step, and the
// game's battle, which neither plays, is not touched. A surrender while
// paused runs the game on.
TEST_F(LockstepBattles, PauseResumeAndSurrenderReachEachMachinesOwnBattle) {
    ASSERT_TRUE(Start());
    for (int i = 0; i < 20; ++i) Tick();
    SessionManager &h = *host.m.session, &c = *client.m.session;
    const uint64_t game = session_digest(game_battle(), {});
    const auto clock = [](Battle& b) { return battletest::ReadBattle(b, [] { return int(g_scenario->clock_running); }); };
    const auto defeated = [](Battle& b) { return battletest::ReadBattle(b, [] { return g_scenario->defeated_side; }); };
    ASSERT_EQ(clock(host.battle), 1);
    ASSERT_EQ(clock(client.battle), 1);
    const auto until = [&](auto done) {
        for (int i = 0; i < 200 && !done(); ++i) Tick();
        return done();
    };

    h.PauseGame();
    ASSERT_TRUE(until([&] { return h.Paused() && c.Paused(); }));
    EXPECT_EQ(clock(host.battle), 0);
    EXPECT_EQ(clock(client.battle), 0);

    c.UnpauseGame();
    ASSERT_TRUE(until([&] { return !h.Paused() && !c.Paused(); }));
    EXPECT_EQ(clock(host.battle), 1);
    EXPECT_EQ(clock(client.battle), 1);

    const int side = h.Players().GetPlayerSide(h.LocalPlayer());
    ASSERT_GE(side, 0);
    c.PauseGame();
    ASSERT_TRUE(until([&] { return h.Paused() && c.Paused(); }));
    h.Enqueue(new EventSurrender(h.CurrentPhase(), h.NextFrameTurn(), h.LocalPlayer()));
    ASSERT_TRUE(until([&] { return host.battle.state().play_ended && client.battle.state().play_ended; }));
    EXPECT_EQ(defeated(host.battle), side);
    EXPECT_EQ(defeated(client.battle), side);
    EXPECT_FALSE(h.Paused());
    EXPECT_FALSE(c.Paused());
    EXPECT_EQ(host.battle.state().play_ended_ms, client.battle.state().play_ended_ms);

    EXPECT_EQ(h.OutOfStepTurn(), -1);
    EXPECT_EQ(c.OutOfStepTurn(), -1);
    for (const auto& [turn, differ] : Compared()) ASSERT_EQ(differ, "") << "turn " << turn;
    EXPECT_EQ(session_digest(game_battle(), {}), game) << "an event went to the game's battle";
}

// What one machine's debriefing reads of its battle's end: the levels its
// finish settled, the men's counters, states, skills and awards, the losses
// and the medals left to give.
std::string Settled(Battle& battle) {
    std::string text;
    HG_Battle::CPlayerManager& roster = *HG_Battle::g_player_manager;
    for (int p = 0; p < roster.GetNumPlayers(); ++p) text += "level " + std::to_string(roster.GetResultLevel(p)) + " ";
    battletest::ReadBattle(battle, [&] {
        for (int side : {0, 1}) {
            for (int type : {0, 1, 2, 3}) text += std::to_string(g_scenario->count_losses(side, type)) + " ";
            for (int k = 0; k < 6; ++k) text += std::to_string(g_scenario->get_medals_left(side, k)) + " ";
        }
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            if (!u) continue;
            text += "| " + std::to_string(i) + " " + std::to_string(u->state) + " " + std::to_string(int(u->out_of_play));
            for (int32_t c : u->facts.counters) text += " " + std::to_string(c);
            for (int32_t v : u->facts.skills) text += " " + std::to_string(v);
            for (int32_t a : u->facts.awards) text += " " + std::to_string(a);
        }
    });
    return text;
}

// Both machines' battles end play by their time limit on the same step;
// the host sends its final states and both send their ends as the battle
// screen does. Each session finishes the battle its machine plays, at its
// own turn, and both settle the same; the game's battle is not touched.
TEST_F(LockstepBattles, EachMachineFinishesItsOwnBattleAndBothSettleAlike) {
    ASSERT_TRUE(Start());
    for (BattleMachine* m : {&host, &client})
        m->battle.ApplyOrder(m->Now(), [] { g_scenario->time_limit_ms = 67 * 300; });
    for (int i = 0; i < 1000 && !(host.battle.state().play_ended && client.battle.state().play_ended); ++i) Tick();
    ASSERT_TRUE(host.battle.state().play_ended && client.battle.state().play_ended);
    EXPECT_EQ(host.battle.state().play_ended_ms, client.battle.state().play_ended_ms);
    SessionManager &h = *host.m.session, &c = *client.m.session;
    h.Enqueue(new DataSync(host.battle));
    h.Enqueue(new EventEndBattle(kPhaseBattle, h.NextFrameTurn(), h.LocalPlayer()));
    c.Enqueue(new EventEndBattle(kPhaseBattle, c.NextFrameTurn(), c.LocalPlayer()));
    std::string host_settled, client_settled;
    int64_t host_turn = -1, client_turn = -1;
    for (int i = 0; i < 200 && (host_turn < 0 || client_turn < 0); ++i) {
        host.Run();
        if (host_turn < 0 && host.battle.state().finished) {
            host_turn = h.CurrentTurn();
            host_settled = Settled(host.battle);
        }
        client.Run();
        if (client_turn < 0 && client.battle.state().finished) {
            client_turn = c.CurrentTurn();
            client_settled = Settled(client.battle);
        }
    }
    ASSERT_GE(host_turn, 0) << "the host never finished its battle";
    ASSERT_GE(client_turn, 0) << "the client never finished its battle";
    EXPECT_EQ(client_settled, host_settled);
    EXPECT_EQ(client.m.recorder.box_text, "");
    EXPECT_FALSE(game_battle().state().finished) << "the end went to the game's battle";
}

// The computer's map that sees side 1 hold every location (on a map without
// any, every side holds them all).
struct HeldBySideOne : battletest::RecordingLink {
    bool AllVictoryLocationsHeldBy(int side) override { return side == 1; }
};

// A host that sends its final states and its end while play goes on is
// refused: the client's battle keeps its states and stays unfinished,
// whether the map has victory locations, all held by one side, or none.
TEST_F(LockstepBattles, TheHostsEndBeforePlayHasEndedIsRefused) {
    for (const bool locations : {true, false}) {
        SCOPED_TRACE(locations ? "every location held by one side" : "no victory location");
        MemoryLine line;
        BattleMachine h{&line.First(), 1000}, c{&line.Second(), 5000};
        HeldBySideOne held;
        ASSERT_TRUE(h.Load());
        ASSERT_TRUE(c.Load());
        if (!locations)
            for (BattleMachine* m : {&h, &c})
                m->battle.ApplyOrder(m->Now(), [] { g_victory_locations->locations.clear(); });
        SessionManager &hs = *h.m.session, &cs = *c.m.session;
        ASSERT_TRUE(hs.HostSession() && cs.JoinSession("127.0.0.1"));
        const auto both = [&] {
            h.Run();
            c.Run();
        };
        for (int i = 0; i < 200 && !(hs.CurrentPhase() == kPhaseSetup && cs.CurrentPhase() == kPhaseSetup); ++i) both();
        hs.SetPhase(kPhaseBattle);
        cs.SetPhase(kPhaseBattle);
        for (int i = 0; i < 200 && !(hs.CurrentPhase() == kPhaseBattle && cs.CurrentPhase() == kPhaseBattle); ++i) both();
        ASSERT_EQ(cs.CurrentPhase(), kPhaseBattle);
        hs.StartClock();
        cs.StartClock();
        for (int i = 0; i < 100; ++i) both();
        ASSERT_FALSE(c.battle.state().play_ended);
        // Final states that would put every man out of play.
        auto* states = new DataSync(h.battle);
        std::fill(std::begin(states->lost), std::end(states->lost), uint8_t(1));
        hs.Enqueue(states);
        hs.Enqueue(new EventEndBattle(kPhaseBattle, hs.NextFrameTurn(), hs.LocalPlayer()));
        for (int i = 0; i < 60 && c.m.recorder.box_text.empty(); ++i) both();
        EXPECT_EQ(c.m.recorder.box_text, "The host sent the end of a battle that has not ended. The game will abort.");
        EXPECT_FALSE(c.battle.state().finished);
        EXPECT_FALSE(c.battle.state().play_ended);
        EXPECT_EQ(Settled(c.battle).rfind("level -1 level -1 ", 0), 0u) << "levels were settled";
        int men = 0, out = 0;
        battletest::ReadBattle(c.battle, [&] {
            for (int i = 0; i < kBattleRecords; ++i)
                if (const soldier* u = g_soldiers[i]) ++men, out += u->out_of_play;
        });
        EXPECT_LT(out, men) << "the host's final states were written";
        h.battle.End(h.Now());
        c.battle.End(c.Now());
    }
}

}  // namespace
