// Two machines in lockstep over an in-memory line: the join, the host's
// merge, stalls, pings and a long game of random orders from both sides.
#include <gtest/gtest.h>

#include <regex>

#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "platform/rand.h"
#include "platform/dp_transport.h"
#include "test_support.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::Serialize;
using nettest::TakeMessage;
using nettest::TestMachine;

struct NullListener : TransportListener {
    void OnServerMessage(int code, const PlayerEntry*) override { codes.push_back(code); }
    void OnClientMessage(int code, const PlayerEntry*) override { codes.push_back(code); }
    std::vector<int> codes;
};


std::string Names(const Frame& frame) {
    std::string out;
    for (int i = 0; i < frame.Count(); ++i)
        out += (i ? " " : "") + std::string(frame.GetAt(i)->GetClassInfo()->name) + ":" +
               std::to_string(frame.GetAt(i)->player);
    return out;
}

class Lockstep : public NetTest {
protected:
    MemoryLine line;
    TestMachine host{&line.First(), 1000};
    TestMachine client{&line.Second(), 5000};

    // One tick on both machines (the host first unless told otherwise).
    void Tick(bool client_first = false) {
        if (client_first) client.Run(1);
        host.Run(1);
        if (!client_first) client.Run(1);
    }

    // The client, playing on its own, just past the step that executed a frame,
    // then `extra` more steps.
    void PlaceClient(int extra) {
        client.session->SetRunning(true);
        for (int i = 0; i < 23; ++i) client.Run(1);  // turns run: an earlier battle
        while (client.session->CurrentTurn() % 10 != 1) client.Run(1);
        client.Run(extra);
    }

    // Joins and ticks until both machines are in the setup phase; false when
    // that does not happen.
    bool Join() {
        if (!host.session->HostSession() || !client.session->JoinSession("127.0.0.1")) return false;
        for (int i = 0; i < 200; ++i) {
            Tick();
            if (host.session->CurrentPhase() == kPhaseSetup && client.session->CurrentPhase() == kPhaseSetup)
                return true;
        }
        return false;
    }
};

// A client whose turns already run joins at every point of its frame cycle.
TEST_F(Lockstep, TheJoinSucceedsOnEveryTickOfTheFrameCycle) {
    for (int extra = 0; extra < 10; ++extra) {
        SCOPED_TRACE(extra);
        MemoryLine l;
        TestMachine h(&l.First(), 1000), c(&l.Second(), 5000);
        c.session->SetRunning(true);
        for (int i = 0; i < 23; ++i) c.Run(1);
        while (c.session->CurrentTurn() % 10 != 1) c.Run(1);
        c.Run(extra);
        ASSERT_TRUE(h.session->HostSession());
        ASSERT_TRUE(c.session->JoinSession("127.0.0.1"));
        bool joined = false;
        for (int i = 0; i < 200 && !joined; ++i) {
            h.Run(1);
            c.Run(1);
            joined = h.session->CurrentPhase() == kPhaseSetup && c.session->CurrentPhase() == kPhaseSetup;
        }
        ASSERT_TRUE(joined);
        // The first host frame runs at each machine's own turn and resets both
        // counters; from then on every seed executes on the same turn.
        c.session->Enqueue(new Chat(1, "after", kChatEveryPlayer));
        for (int i = 0; i < 60; ++i) {
            h.Run(1);
            c.Run(1);
        }
        EXPECT_GT(h.session->CurrentTurn(), 40);
        EXPECT_GT(c.session->CurrentTurn(), 40);
        EXPECT_GE(h.seeds.size(), 5u);
        const size_t n = std::min(h.seeds.size(), c.seeds.size());
        EXPECT_TRUE(std::equal(h.seeds.begin(), h.seeds.begin() + n, c.seeds.begin()));
        for (size_t i = 2; i < std::min(h.recorder.executed.size(), c.recorder.executed.size()); ++i)
            EXPECT_EQ(h.recorder.executed[i], c.recorder.executed[i]);
        EXPECT_EQ(c.players.GetLocalPlayerIndex(), 1);
        EXPECT_EQ(c.players.GetPlayerName(0).str(), h.players.GetPlayerName(0).str());  // the welcome
    }
}

TEST_F(Lockstep, TheFirstHostFrameCarriesTheHostsEventsAFreshSeedThenTheClients) {
    ASSERT_TRUE(host.session->HostSession());
    NullListener listener;
    ASSERT_TRUE(line.Second().Join("Client", "127.0.0.1", kSessionPort, &listener));
    for (int i = 0; i < 25; ++i) host.Run(1);  // its own frame, then it waits
    EXPECT_TRUE(host.session->Stalled());
    EXPECT_EQ(host.session->CurrentTurn(), 20);
    EXPECT_EQ(host.players.GetPlayerName(1).str(), "Client");

    RefPtr<ClientFrame> frame = new ClientFrame;
    frame->AddEvent(new EventPhaseChange(0, -1, 1));
    frame->AddEvent(new DataChecksum(host.checksums.GetBytes(), DataFileCount, host.checksums.GetDigests()));
    line.Second().Send(Serialize(frame.Get()));
    host.Run(1);
    RefPtr<Event> answer = TakeMessage(line.Second());
    ASSERT_TRUE(answer && answer->Is<HostFrame>());
    EXPECT_EQ(Names(static_cast<Frame&>(*answer)),
              "EventPhaseChange:0 Chat:-1 SeedRandom:-1 SeedRandom:-1 EventPhaseChange:1 DataChecksum:-1");
    auto* fresh = static_cast<SeedRandom*>(static_cast<Frame&>(*answer).GetAt(3));
    EXPECT_EQ(fresh->seed, 1000);
    // The host runs the frame it sent: the fresh seed last.
    ASSERT_FALSE(host.seeds.empty());
    EXPECT_EQ(host.seeds.back(), 1000);
    EXPECT_EQ(static_cast<Chat*>(static_cast<Frame&>(*answer).GetAt(1))->text.str(), "Client has joined the game.");
    // The welcome belongs to the setup phase: it goes once the phase has changed.
    EXPECT_EQ(host.session->Queue(kPhaseSetup).Count(), 1);
}

// Start-up's seed is the current seed until the first host frame draws one:
// the client that joins executes it first, and so does the host.
TEST_F(Lockstep, TheJoiningClientsFirstSeedIsTheOneStartUpDrew) {
    host.session->SetSeed(424242);
    ASSERT_TRUE(Join());
    for (int i = 0; i < 30; ++i) Tick();
    ASSERT_GE(host.seeds.size(), 2u);
    ASSERT_GE(client.seeds.size(), 2u);
    EXPECT_EQ(host.seeds[0], 424242);
    EXPECT_EQ(client.seeds[0], 424242);
    // Then the host frames' own, the same on both.
    EXPECT_EQ(host.seeds[1], 1000);
    EXPECT_EQ(client.seeds[1], 1000);
    // The current seed is then the last host frame's: a client that joins
    // the lobby after this one left starts from it.
    client.session->Disconnect();
    for (int i = 0; i < 30 && host.session->Networked(); ++i) host.Run(1);
    ASSERT_FALSE(host.session->Networked());
    host.Run(20);
    const int32_t last = host.seeds.back();
    ASSERT_NE(last, 424242);
    TestMachine next(&line.Second(), 9000);
    ASSERT_TRUE(next.session->JoinSession("127.0.0.1"));
    for (int i = 0; i < 30 && next.seeds.empty(); ++i) {
        host.Run(1);
        next.Run(1);
    }
    ASSERT_FALSE(next.seeds.empty());
    EXPECT_EQ(next.seeds[0], last);
}

// The host takes from a client only what a client sends, stamped as it stamps it.
TEST_F(Lockstep, TheHostTakesOnlyWhatAClientMaySend) {
    host.owners = {{1, 1}, {2, 0}};
    ASSERT_TRUE(host.session->HostSession());
    NullListener listener;
    ASSERT_TRUE(line.Second().Join("Client", "127.0.0.1", kSessionPort, &listener));
    for (int i = 0; i < 25; ++i) host.Run(1);
    const Point3 at{1.0f, 0.0f, 1.0f};
    auto move = [&](int32_t player, int32_t group) {
        auto* o = new OrderMove;
        o->queue = 4;
        o->player = player;
        o->group = group;
        o->position = at;
        return o;
    };
    auto support = [&](int32_t player) {
        auto* o = new OrderSupport;
        o->queue = 4;
        o->player = player;
        return o;
    };
    struct Case {
        Event* event;
        bool taken;
    } cases[] = {
        {move(1, 1), true},   // its own group
        {move(0, 1), true},   // the stamp of an order is not looked at
        {move(1, 2), false},  // the host's group: a deployment copy, dropped
        {move(1, 99), false},
        {new OrderDefend(4, 0, 1, 2, false), false},
        {support(1), true},
        {support(0), false},
        {new Chat(1, "hi", kChatEveryPlayer), true},
        {new Chat(0, "hi", kChatEveryPlayer), false},
        {new Chat(-1, "hi", kChatEveryPlayer), false},
        {new DataChecksum(host.checksums.GetBytes(), DataFileCount, host.checksums.GetDigests()), true},
        {new EventStartGame(3, 10, 1), true},
        {new EventStartGame(3, 10, 0), false},  // would mark the host's flag
        {new EventPlayerQuit(0, -1, 1), true},
        {new EventFileMissing(1, 10, -1), true},
        {new EventFileMissing(1, 10, 1), false},
        {new EventEndBattle(4, 10, 1), true},
        {new SeedRandom(0, -1, -1, 7), false},
        {new ClientWelcome("x", 0), false},
        {new EventHostToScenario(1, 10, 1), false},
        {new EventFileMismatch(1, 10, -1), true},  // a fault the client found ends the game on both
        {new EventFileMismatch(1, 10, 1, "models\a.wld"), true},  // the files it cannot play with
        {new EventFileMismatch(1, 10, 0, "models\a.wld"), false},  // not in the host's name
        {new EventStartInGameFade(4, 10, -1), false},
        {new EventEndGame(0, -1, 1), false},
        {new Ping(0, -1, 1, 1), false},
    };
    RefPtr<ClientFrame> frame = new ClientFrame;
    std::string expected = "EventPhaseChange:0 Chat:-1 SeedRandom:-1 SeedRandom:-1";
    for (const Case& c : cases) {
        frame->AddEvent(c.event);
        if (c.taken) expected += " " + std::string(c.event->GetClassInfo()->name) + ":" + std::to_string(c.event->player);
    }
    line.Second().Send(Serialize(frame.Get()));
    host.Run(1);
    RefPtr<Event> answer = TakeMessage(line.Second());
    ASSERT_TRUE(answer && answer->Is<HostFrame>());
    EXPECT_EQ(Names(static_cast<Frame&>(*answer)), expected) << "the rest dropped";
}

TEST_F(Lockstep, AHostFrameAtTheHostIsIgnored) {
    ASSERT_TRUE(host.session->HostSession());
    NullListener listener;
    ASSERT_TRUE(line.Second().Join("Client", "127.0.0.1", kSessionPort, &listener));
    for (int i = 0; i < 25; ++i) host.Run(1);
    RefPtr<HostFrame> wrong = new HostFrame;
    line.Second().Send(Serialize(wrong.Get()));
    host.Run(3);
    EXPECT_TRUE(host.session->Stalled());
    EXPECT_EQ(TakeMessage(line.Second()), nullptr);
}

class ClientSide : public Lockstep {
protected:
    NullListener listener;
    void SetUp() override {
        ASSERT_TRUE(line.First().Host("Host", ConnectionSettings(), 2, &listener));
        ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
        client.session->StartClock();
        for (int i = 0; i < 25; ++i) client.Run(1);  // its own frame at 10, then it waits at 20
        RefPtr<Event> first = TakeMessage(line.First());
        ASSERT_TRUE(first && first->Is<ClientFrame>());
        EXPECT_EQ(Names(static_cast<Frame&>(*first)), "EventPhaseChange:1 DataChecksum:-1");
    }
    // Nothing goes until 30 s from now, and then the first ping (kept in
    // `sent`, when given).
    void ExpectTheFirstPingThirtySecondsOn(RefPtr<Event>* sent = nullptr) {
        client.clock.AdvanceMs(29999);
        client.session->Step();
        EXPECT_EQ(TakeMessage(line.First()), nullptr) << "a ping before its interval";
        client.clock.AdvanceMs(1);
        client.session->Step();
        RefPtr<Event> ping = TakeMessage(line.First());
        ASSERT_TRUE(ping && ping->Is<Ping>());
        EXPECT_EQ(static_cast<Ping&>(*ping).counter, 1);
        EXPECT_EQ(ping->player, 1);
        if (sent) *sent = ping;
    }
};

// A client on a line of its own, joined to a host that sends nothing: it
// waits at its second frame turn.
struct WaitingClient {
    MemoryLine line;
    NullListener host;
    TestMachine machine{&line.Second()};
    testing::AssertionResult Join() {
        if (!line.First().Host("Host", ConnectionSettings(), 2, &host)) return testing::AssertionFailure() << "no host";
        if (!machine.session->JoinSession("127.0.0.1")) return testing::AssertionFailure() << "no join";
        machine.Run(25);
        return testing::AssertionSuccess();
    }
};

TEST_F(ClientSide, ALateHostFrameStallsTheClient) {
    EXPECT_TRUE(client.session->Stalled());
    EXPECT_EQ(client.session->CurrentTurn(), 20);
    const int32_t time = int32_t(client.session->GameTimeMs());
    client.Run(10);
    EXPECT_EQ(client.session->CurrentTurn(), 20);
    EXPECT_EQ(int32_t(client.session->GameTimeMs()), time);
    RefPtr<HostFrame> frame = new HostFrame;
    frame->AddEvent(new EventPauseGame(2, 20, 0));
    line.First().Send(Serialize(frame.Get()));
    client.Run(1);
    EXPECT_FALSE(client.session->Stalled());
    EXPECT_TRUE(client.session->Paused());
    EXPECT_EQ(client.session->CurrentTurn(), 21);
    RefPtr<Event> next = TakeMessage(line.First());
    EXPECT_TRUE(next && next->Is<ClientFrame>());
}

TEST_F(ClientSide, ABrokenHostFrameEndsTheSession) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    RefPtr<HostFrame> with_ping = new HostFrame;
    with_ping->AddEvent(new Ping(0, -1, 0, 1));
    std::vector<uint8_t> cut = Serialize(with_ping.Get());
    cut.resize(cut.size() - 2);
    Case cases[] = {{"a ping inside", Serialize(with_ping.Get())}, {"cut short", cut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingClient w;
        ASSERT_TRUE(w.Join());
        TestMachine& m = w.machine;
        w.line.First().Send(c.bytes);
        m.Run(1);
        EXPECT_FALSE(m.session->Networked());
        EXPECT_FALSE(w.line.Second().IsConnected());
        EXPECT_EQ(m.recorder.box_text, "Connection lost. Press OK to abort.");
        EXPECT_EQ(m.recorder.box_ok, BoxAction::AbortNetworkGame);
    }
}

// A transport that dropped the connection without a callback ends the
// session at the next step, where the ping is off too; the box comes where a
// lost connection shows one (not in the debriefing, not in a single battle).
TEST_F(ClientSide, AConnectionTheTransportDroppedSilentlyEndsTheSessionAtOnce) {
    struct Case {
        const char* name;
        int32_t phase;
        int mission_type;
        bool box;
    } cases[] = {{"the debriefing", kPhaseDebriefing, 1, false},
                 {"a single battle", kPhaseBattle, 0, false},
                 {"an operation's battle", kPhaseBattle, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingClient w;
        ASSERT_TRUE(w.Join());
        TestMachine& m = w.machine;
        ASSERT_TRUE(m.session->Stalled());
        m.session->EnterPhase(c.phase);
        m.session->EnablePing(false);
        m.options.mission_type = c.mission_type;
        w.line.Second().DropSilently();
        m.Run(1);
        EXPECT_FALSE(m.session->Networked());
        EXPECT_FALSE(m.players.IsNetworked());
        EXPECT_EQ(m.recorder.box_text, c.box ? "Connection lost. Press OK to abort." : "");
        const int64_t turn = m.session->CurrentTurn();
        m.Run(12);
        EXPECT_GT(m.session->CurrentTurn(), turn) << "waits for no frame";
        EXPECT_FALSE(m.session->Stalled());
    }
}

TEST_F(ClientSide, PingsFromThePeerAreAnsweredOwnOnesAreNot) {
    RefPtr<Ping> own = new Ping(0, -1, 1, 1);
    line.First().Send(Serialize(own.Get()));
    client.Run(1);
    EXPECT_EQ(TakeMessage(line.First()), nullptr);
    RefPtr<Ping> theirs = new Ping(0, -1, 0, 1);
    line.First().Send(Serialize(theirs.Get()));
    client.Run(1);
    RefPtr<Event> reply = TakeMessage(line.First());
    ASSERT_TRUE(reply && reply->Is<Ping>());
    EXPECT_EQ(static_cast<Ping&>(*reply).counter, -1);
    EXPECT_EQ(reply->player, 0);
}

TEST_F(ClientSide, ASilentPeerIsPingedAfterThirtySecondsAndLostAfterSixty) {
    // A reply disarms the timer the waits so far have armed; the next wait
    // arms it: the ping goes 30 s after that wait, not after the first.
    client.session->Step();
    client.clock.AdvanceMs(10000);
    RefPtr<Ping> reply = new Ping(0, -1, 1, -1);
    line.First().Send(Serialize(reply.Get()));
    client.session->Step();
    client.session->Step();
    RefPtr<Event> ping;
    ExpectTheFirstPingThirtySecondsOn(&ping);
    ASSERT_TRUE(ping);

    // A reply disarms the timer; the count starts again.
    static_cast<Ping&>(*ping).counter = -1;
    line.First().Send(Serialize(ping.Get()));
    client.session->Step();
    client.session->Step();  // armed again
    ExpectTheFirstPingThirtySecondsOn();
    if (HasFatalFailure()) return;

    client.clock.AdvanceMs(30000);
    client.session->Step();
    EXPECT_EQ(client.recorder.box_text, "Connection lost. Press OK to abort.");
    EXPECT_EQ(client.recorder.box_style, kBoxOk);
    EXPECT_EQ(client.recorder.box_ok, BoxAction::AbortNetworkGame);
    EXPECT_FALSE(client.session->Networked());
    EXPECT_FALSE(client.players.IsNetworked());
    // On its own again, the client's frames fill locally.
    const int64_t turn = client.session->CurrentTurn();
    client.Run(30);
    EXPECT_GT(client.session->CurrentTurn(), turn);
}

// Off for a load longer than the interval, the rule starts its count again
// when it comes back on: no ping at once, the first an interval later, and
// the connection lost only an interval after that.
TEST_F(ClientSide, ThePingRuleCountsAfreshWhenItComesBackOn) {
    // The fixture's waits have armed the count (a ping would go 30 s on, as
    // ASilentPeerIsPingedAfterThirtySecondsAndLostAfterSixty shows).
    client.session->EnablePing(false);
    client.clock.AdvanceMs(45000);
    client.session->Step();
    client.session->EnablePing(true);
    client.session->Step();
    EXPECT_EQ(TakeMessage(line.First()), nullptr) << "a ping at once after the load";
    ExpectTheFirstPingThirtySecondsOn();
    if (HasFatalFailure()) return;
    client.clock.AdvanceMs(29999);
    client.session->Step();
    EXPECT_TRUE(client.session->Networked());
    client.clock.AdvanceMs(1);
    client.session->Step();
    EXPECT_FALSE(client.session->Networked());
}

TEST_F(ClientSide, TheWelcomeNamesTheHostAndTakesOnlyARealSide) {
    RefPtr<ClientWelcome> bad = new ClientWelcome("Evil", 7);
    bad->Execute(*client.session);
    EXPECT_EQ(client.players.GetPlayerName(0).str(), "UNINITIALIZED");
    RefPtr<ClientWelcome> good = new ClientWelcome("Ike", 1);
    good->Execute(*client.session);
    EXPECT_EQ(client.players.GetPlayerName(0).str(), "Ike");
    EXPECT_EQ(client.players.GetPlayerSide(0), 1);
    EXPECT_EQ(client.players.GetPlayerSide(1), 0);
    EXPECT_EQ(client.players.GetLocalSide(), 0);
}

TEST_F(Lockstep, EndBattleOnAConnectedClientLeavesItsPairSet) {
    ASSERT_TRUE(Join());
    RefPtr<Event> e0 = new EventEndBattle(kPhaseSetup, 0, 0);
    RefPtr<Event> e1 = new EventEndBattle(kPhaseSetup, 0, 1);
    e0->Execute(*client.session);
    e1->Execute(*client.session);
    EXPECT_TRUE(client.recorder.calls.empty());
    // Still set: the host's mark alone completes it.
    EXPECT_TRUE(client.session->MarkReady(kReadyEndBattle, 0));
    e0->Execute(*host.session);
    e1->Execute(*host.session);
    EXPECT_EQ(host.recorder.Joined(), "OnEndBattle");
    // Cleared on the host: one player's end alone does not end it again.
    e0->Execute(*host.session);
    EXPECT_EQ(host.recorder.Joined(), "OnEndBattle");
}

TEST_F(Lockstep, ReplaysAreRefusedInANetworkGame) {
    ASSERT_TRUE(Join());
    EXPECT_FALSE(client.session->RunReplay());
    EXPECT_FALSE(host.session->RunReplay());
}

// Thousands of turns of random orders, pauses and chat from both sides, with
// the machines stepping at uneven speeds: both execute the same orders and
// seeds on the same turns.
TEST_F(Lockstep, RandomOrdersFromBothSidesExecuteAlikeOnBothMachines) {
    for (int g = 0; g < 20; ++g) host.owners[g] = client.owners[g] = g < 10 ? 0 : 1;
    ASSERT_TRUE(Join());
    host.session->SetPhase(kPhaseBattle);
    client.session->SetPhase(kPhaseBattle);
    platform::Lcg rng(12345);
    auto post = [&](TestMachine& m) {
        SessionManager& s = *m.session;
        const int32_t me = s.LocalPlayer();
        const int32_t group = (me == 0 ? 0 : 10) + rng.Next() % 10;
        const int32_t other_group = (me == 0 ? 10 : 0) + rng.Next() % 10;
        const Point3 at{float(rng.Next() % 500), 0.0f, float(rng.Next() % 500)};
        switch (rng.Next() % 9) {
            case 0: s.PostOrder(new OrderMove(s, me, group, rng.Next() % 3, rng.Next() % 2, at)); break;
            case 1: s.PostOrder(new OrderAttackGroup(s, me, group, rng.Next() % 2, false, other_group)); break;
            case 2: s.PostOrder(new OrderAttackLocation(s, me, group, rng.Next() % 2, true, at)); break;
            case 3: s.PostOrder(new OrderSupport(s, me, rng.Next() % 3, false, at)); break;
            case 4: s.PostOrder(nettest::DefendAt(s, me, group, at)); break;
            case 5: s.PostOrder(new OrderMove(s, me, other_group, 0, false, at)); break;  // not its group
            case 6: s.Enqueue(new Chat(me, "line", kChatEveryPlayer)); break;
            case 7: s.PauseGame(); break;
            default: s.UnpauseGame(); break;
        }
    };
    int steps = 0;
    while (host.session->CurrentTurn() < 4000 && steps < 20000) {
        ++steps;
        // Uneven speeds: now and then one machine misses a tick.
        const int r = rng.Next() % 16;
        if (r != 0) {
            if (rng.Next() % 4 == 0) post(host);
            host.Run(1);
        }
        if (r != 1) {
            if (rng.Next() % 4 == 0) post(client);
            client.Run(1);
        }
    }
    EXPECT_GE(host.session->CurrentTurn(), 4000);
    EXPECT_EQ(host.session->CurrentPhase(), kPhaseBattle);
    // Both logs end with the last frame each executed; compare what both ran.
    const auto& a = host.recorder.executed;
    const auto& b = client.recorder.executed;
    const size_t common = std::min(a.size(), b.size());
    ASSERT_GT(common, 500u);
    EXPECT_LE(std::max(a.size(), b.size()) - common, 40u);
    for (size_t i = 0; i < common; ++i) ASSERT_EQ(a[i], b[i]) << "entry " << i;
    int from_client = 0, from_host = 0;
    for (const auto& e : a) {
        if (e.find(" p1 ") != std::string::npos) ++from_client;
        if (e.find(" p0 ") != std::string::npos) ++from_host;
        EXPECT_FALSE(std::regex_search(e, std::regex(" p1 g[0-9] ")));  // never a client's order for the host's group
    }
    EXPECT_GT(from_client, 100);
    EXPECT_GT(from_host, 100);
    EXPECT_EQ(host.session->GetChatLogSize(), 0);  // the limit is 0 until a screen sets it
    if (host.session->CurrentTurn() == client.session->CurrentTurn()) {
        EXPECT_EQ(host.session->Paused(), client.session->Paused());
    }
}

}  // namespace

namespace {

using namespace HG_Net;

class LineFaults : public Lockstep {};

// A frame held on the line stalls the machine waiting for it; a line gone
// silent ends the session after two pings' time.
TEST_F(LineFaults, AHeldLineStallsASeveredOneEndsTheSession) {
    ASSERT_TRUE(Join());
    for (int i = 0; i < 30; ++i) Tick();
    line.Hold(true);
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_TRUE(host.session->Stalled() || client.session->Stalled());
    const int64_t host_turn = host.session->CurrentTurn(), client_turn = client.session->CurrentTurn();
    Tick();
    EXPECT_EQ(host.session->CurrentTurn(), host_turn);
    EXPECT_EQ(client.session->CurrentTurn(), client_turn);
    line.Hold(false);
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_GT(host.session->CurrentTurn() + client.session->CurrentTurn(), host_turn + client_turn + 40);
    const size_t n = std::min(host.recorder.executed.size(), client.recorder.executed.size());
    for (size_t i = 2; i < n; ++i) EXPECT_EQ(host.recorder.executed[i], client.recorder.executed[i]);

    line.Sever();
    for (int i = 0; i < 1000 && (host.session->Networked() || client.session->Networked()); ++i) {
        Tick();
        host.clock.AdvanceMs(100);
        client.clock.AdvanceMs(100);
    }
    for (TestMachine* m : {&host, &client}) {
        EXPECT_FALSE(m->session->Networked());
        EXPECT_EQ(m->recorder.box_text, "Connection lost. Press OK to abort.");
    }
    const int64_t turn = host.session->CurrentTurn();
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_GT(host.session->CurrentTurn(), turn);  // on its own again
}

// A line's endpoint that counts what it sends and, when told, refuses to.
class Guarded final : public Transport {
public:
    explicit Guarded(Transport& inner) : inner_(inner) {}
    bool Startup(uint8_t* result) override { return inner_.Startup(result); }
    void Update() override { inner_.Update(); }
    bool IsHost() const override { return inner_.IsHost(); }
    bool IsConnected() const override { return inner_.IsConnected(); }
    void Shutdown() override { inner_.Shutdown(); }
    bool Host(const std::string& name, const ConnectionSettings& settings, int max_players,
              TransportListener* listener) override {
        return inner_.Host(name, settings, max_players, listener);
    }
    bool Join(const std::string& name, const std::string& address, int port, TransportListener* listener) override {
        return inner_.Join(name, address, port, listener);
    }
    int32_t GetLastError() const override { return inner_.GetLastError(); }
    bool Send(const std::vector<uint8_t>& bytes) override {
        sizes.push_back(bytes.size());
        return !refuse && inner_.Send(bytes);
    }
    bool Receive(ReceivedMessage& out) override { return inner_.Receive(out); }

    bool refuse = false;
    std::vector<size_t> sizes;

private:
    Transport& inner_;
};

class Limits : public NetTest {
protected:
    MemoryLine line;
    Guarded guarded_host{line.First()};
    Guarded guarded_client{line.Second()};
    TestMachine host{&guarded_host, 1000};
    TestMachine client{&guarded_client, 5000};

    bool Join() {
        if (!host.session->HostSession() || !client.session->JoinSession("127.0.0.1")) return false;
        for (int i = 0; i < 200; ++i) {
            host.Run(1);
            client.Run(1);
            if (host.session->CurrentPhase() == kPhaseSetup && client.session->CurrentPhase() == kPhaseSetup)
                return true;
        }
        return false;
    }
    // m's transport refuses every send until m's session has ended, which
    // takes its connection with it.
    void RefuseSendsUntilTheSessionEnds(TestMachine* m) {
        (m == &host ? guarded_host : guarded_client).refuse = true;
        for (int i = 0; i < 40 && m->session->Networked(); ++i) {
            host.Run(1);
            client.Run(1);
        }
        EXPECT_FALSE(m->session->Networked());
        EXPECT_FALSE(m->session->GetTransport().IsConnected());
    }
};

// A send the transport refuses would leave the other machine waiting for
// ever: the game ends there as a lost connection, with the reason logged.
TEST_F(Limits, ASendTheTransportRefusesEndsTheGameAsALostConnection) {
    for (TestMachine* m : {&host, &client}) {
        SCOPED_TRACE(m == &host ? "host" : "client");
        ASSERT_TRUE(Join());
        utiltest::DebugCapture log;
        RefuseSendsUntilTheSessionEnds(m);
        EXPECT_EQ(m->recorder.box_text, "Connection lost. Press OK to abort.");
        EXPECT_EQ(m->recorder.box_ok, BoxAction::AbortNetworkGame);
        const std::string frame = m == &host ? "HostFrame" : "ClientFrame";
        EXPECT_NE(log.Get().find(frame + " of "), std::string::npos) << log.Get();
        EXPECT_NE(log.Get().find("not sent (the transport refused it): the connection is lost."), std::string::npos);
        (m == &host ? guarded_host : guarded_client).refuse = false;
        host.session->Disconnect();
        client.session->Disconnect();
    }
}

// In the debriefing a refused send ends the session without the box: the
// player leaving for the main menu after the other machine has gone gets there.
TEST_F(Limits, ARefusedSendInTheDebriefingEndsTheSessionWithoutABox) {
    for (TestMachine* m : {&host, &client}) {
        SCOPED_TRACE(m == &host ? "host" : "client");
        ASSERT_TRUE(Join());
        m->recorder.box_text.clear();
        m->session->EnterPhase(kPhaseDebriefing);
        RefuseSendsUntilTheSessionEnds(m);
        EXPECT_EQ(m->recorder.box_text, "");
        (m == &host ? guarded_host : guarded_client).refuse = false;
        host.session->Disconnect();
        client.session->Disconnect();
    }
}

// Events that would make a frame larger than a message wait for the next
// frame, in order; every frame the host sends fits.
TEST_F(Limits, EveryFrameFitsAMessageAndNothingIsLost) {
    ASSERT_TRUE(Join());
    const std::string file(kMaxScenarioFileBytes, 'f');
    for (char tag : {'a', 'b', 'c'}) host.session->Enqueue(new FileXfer(std::string(1, tag) + ".scn", file));
    guarded_host.sizes.clear();
    std::vector<std::string> arrived;
    client.on_executing = [&](const Event& e) {
        if (e.Is<FileXfer>()) arrived.push_back(static_cast<const FileXfer&>(e).fileName.str());
    };
    for (int i = 0; i < 60; ++i) {
        host.Run(1);
        client.Run(1);
    }
    EXPECT_EQ(arrived, (std::vector<std::string>{"a.scn", "b.scn", "c.scn"}));
    ASSERT_FALSE(guarded_host.sizes.empty());
    for (size_t size : guarded_host.sizes) EXPECT_LE(size, platform::kMaxMessageBytes);
    EXPECT_TRUE(host.session->Networked() && client.session->Networked());
}

// A client frame that would make the host's frame too large for a message,
// even with none of the host's own events beside it, is refused: the host
// ends the game rather than send what cannot go.
TEST_F(Limits, TheHostRefusesAClientFrameThatWouldMakeItsFrameTooLarge) {
    ASSERT_TRUE(host.session->HostSession());
    NullListener listener;
    ASSERT_TRUE(line.Second().Join("Client", "127.0.0.1", kSessionPort, &listener));
    for (int i = 0; i < 25; ++i) host.Run(1);
    host.session->Enqueue(new FileXfer("a.scn", std::string(kMaxScenarioFileBytes, 'f')));
    RefPtr<ClientFrame> frame = new ClientFrame;
    for (int i = 0; i < 40; ++i) frame->AddEvent(new Chat(1, std::string(32600, 'c'), kChatEveryPlayer));
    ASSERT_LE(Serialize(frame.Get()).size(), platform::kMaxMessageBytes) << "it is sent";
    utiltest::DebugCapture log;
    line.Second().Send(Serialize(frame.Get()));
    host.Run(1);
    EXPECT_FALSE(host.session->Networked());
    EXPECT_EQ(host.recorder.box_text, "Connection lost. Press OK to abort.");
    EXPECT_NE(log.Get().find("A client frame of 40 events would make the host's frame"), std::string::npos)
        << log.Get();
    for (size_t size : guarded_host.sizes) EXPECT_LE(size, platform::kMaxMessageBytes);
}

}  // namespace
