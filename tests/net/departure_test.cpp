// When one machine of a network game leaves, dies or is dropped, the other
// knows, in every phase: where the game cannot go on it ends with one box
// whose OK aborts; a single battle's deployment and battle, and the
// debriefing, go on alone with the chat line that the player left, the
// waits of this machine's own events completing; every result stays with
// its own side; and a running game takes no newcomer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/battle_object.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::TestMachine;

constexpr const char* kLost = "Connection lost. Press OK to abort.";

// Two machines on a line in memory, the host "Ike" and the client "Monty".
struct Game {
    explicit Game(int mission) {
        for (TestMachine* m : {&h, &c}) {
            m->options.mission_type = mission;
            m->session->SetChatLogLimit(10);
        }
        h.players.SetPlayerName(0, "Ike");
        c.options.player_name = "Monty";
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            if (h_alive) h.Run(1);
            if (c_alive) c.Run(1);
        }
    }
    bool Both(int32_t phase) const { return h.session->CurrentPhase() == phase && c.session->CurrentPhase() == phase; }
    void Join() {
        ASSERT_TRUE(h.session->HostSession());
        ASSERT_TRUE(c.session->JoinSession("127.0.0.1"));
        for (int i = 0; i < 200 && !Both(kPhaseSetup); ++i) Tick();
        ASSERT_TRUE(Both(kPhaseSetup));
    }
    // Past the lobby, as the host's start does.
    void LeaveLobby() {
        h.session->Enqueue(new EventHostToScenario(h.session->CurrentPhase(), h.session->NextFrameTurn(), 0));
        Tick(40);
        ASSERT_TRUE(line.First().JoinsClosed());
    }
    void GoTo(int32_t phase) {
        h.session->SetPhase(phase);
        c.session->SetPhase(phase);
        for (int i = 0; i < 200 && !Both(phase); ++i) Tick();
        ASSERT_TRUE(Both(phase));
    }
    TestMachine& Survivor(bool host_dies) { return host_dies ? c : h; }
    void Kill(bool host_dies, int code) {
        line.Kill(host_dies ? line.First() : line.Second(), code);
        (host_dies ? h_alive : c_alive) = false;
    }

    MemoryLine line;
    TestMachine h{&line.First(), 1000}, c{&line.Second(), 5000};
    bool h_alive = true, c_alive = true;
};

int Shown(const TestMachine& m, const std::string& text) {
    int n = 0;
    for (const std::string& call : m.recorder.calls) n += call == "ShowMessageBox " + text;
    return n;
}

std::string LastChat(const TestMachine& m) {
    const int n = m.session->GetChatLogSize();
    return n ? m.session->GetChatLogEntry(n - 1)->GetText().str() : std::string();
}

class Departure : public NetTest {};

// Where the game cannot go on without the other player, the survivor gets
// one box whose OK aborts, and the session is over. The transport's word of
// a partner gone in an operation's deployment (where its load leads) names
// who left; elsewhere, and where nothing names who left, the connection is
// lost.
TEST_F(Departure, WhereTheGameCannotGoOnTheSurvivorGetsOneBoxAndTheSessionEnds) {
    struct Case {
        const char* name;
        int mission;
        int32_t phase;  // 1: past the lobby (battle setup, force purchase, load)
        bool host_dies;
        int code;
        bool named;  // the box names who left
    } cases[] = {
        {"client in the join lobby, host killed", 0, kPhaseSetup, true, kConnectionLost, false},
        {"client in the join lobby, host's departure as a player left", 0, kPhaseSetup, true, kPlayerLeft, false},
        {"host in battle setup, client killed", 0, kPhaseSetup, false, kPlayerLeft, false},
        {"client in battle setup, host killed", 1, kPhaseSetup, true, kConnectionLost, false},
        {"host in an operation's deployment", 1, kPhaseDeployment, false, kPlayerLeft, true},
        {"client in an operation's deployment, host killed", 1, kPhaseDeployment, true, kConnectionLost, true},
        {"client in an operation's deployment, host left", 2, kPhaseDeployment, true, kPlayerLeft, true},
        {"client in an operation's battle", 2, kPhaseBattle, true, kConnectionLost, false},
        {"host in an operation's battle", 1, kPhaseBattle, false, kPlayerLeft, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Game g(k.mission);
        g.Join();
        if (!(k.host_dies && k.phase == kPhaseSetup && std::string(k.name).find("lobby") != std::string::npos))
            g.LeaveLobby();
        if (k.phase != kPhaseSetup) g.GoTo(k.phase);
        TestMachine& s = g.Survivor(k.host_dies);
        const std::string told =
            k.named ? s.players.GetPlayerName(k.host_dies ? 0 : 1).str() + " has left the game." : kLost;
        g.Kill(k.host_dies, k.code);
        g.Tick(30);
        EXPECT_EQ(Shown(s, told), 1) << s.recorder.Joined();
        if (k.named) {
            EXPECT_EQ(Shown(s, kLost), 0) << s.recorder.Joined();
        }
        EXPECT_EQ(s.recorder.box_text, told);
        EXPECT_EQ(s.recorder.box_ok, BoxAction::AbortNetworkGame);
        EXPECT_FALSE(s.session->Networked());
        EXPECT_FALSE(s.players.IsNetworked());
        EXPECT_FALSE(s.session->GetTransport().IsConnected());
        // Later words of the same loss change nothing.
        s.session->OnServerMessage(kConnectionLost, nullptr);
        s.session->OnClientMessage(kConnectionLost, nullptr);
        g.Tick(30);
        EXPECT_EQ(Shown(s, told), 1);
        EXPECT_EQ(s.recorder.box_text, told);
    }
}

// A single battle's deployment and battle, and the debriefing of any game,
// go on alone without a box; both machines' players read that the other
// left, and this machine keeps its own seat and side.
TEST_F(Departure, ASingleBattleGoesOnAloneAndThePlayerIsToldOnEitherMachine) {
    struct Case {
        const char* name;
        int mission;
        int32_t phase;
        bool host_dies;
        int code;
    } cases[] = {
        {"host killed in deployment", 0, kPhaseDeployment, true, kConnectionLost},
        {"client killed in deployment", 0, kPhaseDeployment, false, kPlayerLeft},
        {"host killed in battle", 0, kPhaseBattle, true, kConnectionLost},
        {"host left in battle", 0, kPhaseBattle, true, kPlayerLeft},
        {"client killed in battle", 0, kPhaseBattle, false, kPlayerLeft},
        {"host killed in an operation's debriefing", 1, kPhaseDebriefing, true, kConnectionLost},
        {"client killed in a single battle's debriefing", 0, kPhaseDebriefing, false, kPlayerLeft},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Game g(k.mission);
        g.Join();
        g.LeaveLobby();
        g.GoTo(k.phase);
        TestMachine& s = g.Survivor(k.host_dies);
        const int seat = k.host_dies ? 1 : 0;
        const int side = s.players.GetPlayerSide(seat);
        const int64_t turn = s.session->CurrentTurn();
        // The name this machine knows the other player by.
        const std::string other = s.players.GetPlayerName(1 - seat).str();
        ASSERT_EQ(other, k.host_dies ? g.h.players.GetPlayerName(0).str() : "Monty");
        g.Kill(k.host_dies, k.code);
        g.Tick(30);
        EXPECT_EQ(Shown(s, kLost), 0) << s.recorder.Joined();
        EXPECT_EQ(LastChat(s), other + " has left the game.");
        EXPECT_FALSE(s.session->Networked());
        // A host keeps its port (a newcomer is refused when it comes).
        EXPECT_EQ(s.session->GetTransport().IsConnected(), !k.host_dies);
        EXPECT_TRUE((k.host_dies ? g.line.Second() : g.line.First()).JoinsClosed()) << "a newcomer is turned away";
        EXPECT_TRUE(s.session->PartnerLeft());
        // Play goes on here: the turns run, and this machine's player keeps
        // the seat and the side it had, the other's is the computer's.
        EXPECT_GT(s.session->CurrentTurn(), turn);
        EXPECT_EQ(s.session->CurrentPhase(), k.phase);
        EXPECT_EQ(s.players.GetLocalPlayerIndex(), seat);
        EXPECT_EQ(s.players.GetLocalSide(), side);
        EXPECT_TRUE(s.players.IsComputerPlayer(1 - seat));
        EXPECT_FALSE(s.players.IsComputerPlayer(seat));
    }
}

// The surrender of a client whose host died is booked to the client's own
// side, as its debriefing reads it.
TEST_F(Departure, ASurrenderAfterTheHostDiedIsTheClientsOwn) {
    Game g(0);
    g.Join();
    g.LeaveLobby();
    g.GoTo(kPhaseBattle);
    const int axis = g.c.players.GetPlayerSide(1);
    ASSERT_NE(axis, g.c.players.GetPlayerSide(0));
    g.Kill(true, kConnectionLost);
    g.Tick(30);
    SessionManager& s = *g.c.session;
    int32_t by = -1;
    g.c.on_executing = [&by](const Event& e) {
        if (e.Is<EventSurrender>()) by = e.player;
    };
    s.Enqueue(new EventSurrender(s.CurrentPhase(), s.NextFrameTurn(), s.LocalPlayer()));
    g.Tick(30);
    ASSERT_NE(by, -1);
    EXPECT_EQ(g.c.players.GetPlayerSide(by), axis);
    EXPECT_EQ(g.c.players.GetLocalSide(), axis);
    EXPECT_NE(g.c.recorder.Joined().find("OnSurrender"), std::string::npos);
}

// The waits of this machine's own events end once the other player left:
// the start of the battle, the end of the battle, a phase change.
TEST_F(Departure, TheWaitsOfTheSurvivorsOwnEventsComplete) {
    struct Case {
        const char* name;
        int32_t phase;
        bool host_dies;
        void (*wait)(SessionManager&);
        const char* call;  // what the completed wait calls, or "" for the phase
        int32_t phase_after;
    } cases[] = {
        {"client pressed start, then the host died", kPhaseDeployment, true, [](SessionManager& s) { s.StartGame(); },
         "StartComputerPlayers", kPhaseBattle},
        {"host pressed start, then the client died", kPhaseDeployment, false, [](SessionManager& s) { s.StartGame(); },
         "StartComputerPlayers", kPhaseBattle},
        {"client's battle over, then the host died", kPhaseBattle, true,
         [](SessionManager& s) { s.Enqueue(new EventEndBattle(s.CurrentPhase(), s.NextFrameTurn(), s.LocalPlayer())); },
         "OnEndBattle", kPhaseBattle},
        {"host's battle over, then the client died", kPhaseBattle, false,
         [](SessionManager& s) {
             // The battle both play has ended play, as its step ends it.
             game_battle().state().play_ended = true;
             s.Enqueue(new EventEndBattle(s.CurrentPhase(), s.NextFrameTurn(), s.LocalPlayer()));
         },
         "OnEndBattle", kPhaseBattle},
        {"client went to the debriefing, then the host died", kPhaseBattle, true,
         [](SessionManager& s) { s.SetPhase(kPhaseDebriefing); }, "", kPhaseDebriefing},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Game g(0);
        g.Join();
        g.LeaveLobby();
        g.GoTo(k.phase);
        TestMachine& s = g.Survivor(k.host_dies);
        k.wait(*s.session);
        g.Tick(40);
        if (*k.call) {
            ASSERT_EQ(s.recorder.Joined().find(k.call), std::string::npos) << "acted before the other";
        }
        ASSERT_EQ(s.session->CurrentPhase(), k.phase);
        s.recorder.calls.clear();
        g.Kill(k.host_dies, k.host_dies ? kConnectionLost : kPlayerLeft);
        g.Tick(60);
        if (*k.call) {
            EXPECT_NE(s.recorder.Joined().find(k.call), std::string::npos) << s.recorder.Joined();
        }
        EXPECT_EQ(s.session->CurrentPhase(), k.phase_after);
        EXPECT_EQ(Shown(s, kLost), 0);
        game_battle().state().play_ended = false;
    }
}

// The host's lobby goes on hosting when its client leaves, tells its
// player, and takes the next client.
TEST_F(Departure, TheHostsLobbyWaitsForTheNextClient) {
    Game g(0);
    g.Join();
    g.Kill(false, kPlayerLeft);
    g.Tick(20);
    EXPECT_EQ(Shown(g.h, kLost), 0);
    EXPECT_EQ(LastChat(g.h), "Monty has left the game.");
    EXPECT_FALSE(g.h.session->Networked());
    EXPECT_TRUE(g.h.session->GetTransport().IsConnected());  // still hosting
    TestMachine next(&g.line.Second(), 9000);
    next.options.player_name = "Alan";
    ASSERT_TRUE(next.session->JoinSession("127.0.0.1"));
    for (int i = 0; i < 200 && !(g.h.session->Networked() && next.session->CurrentPhase() == kPhaseSetup); ++i) {
        g.h.Run(1);
        next.Run(1);
    }
    EXPECT_TRUE(g.h.session->Networked());
    EXPECT_EQ(next.session->CurrentPhase(), kPhaseSetup);
}

// A running game takes no newcomer: the join is refused, told at once that
// the game has begun, and nothing of the running session changes (phase,
// turns, clock, roster).
TEST_F(Departure, ARunningGameTakesNoNewcomer) {
    for (bool partner_left : {false, true}) {
        SCOPED_TRACE(partner_left ? "after the client left" : "with the client playing");
        Game g(0);
        g.Join();
        g.LeaveLobby();
        g.GoTo(kPhaseBattle);
        // As the start of the battle sets it on both.
        g.h.session->StartClock();
        g.c.session->StartClock();
        if (partner_left) {
            g.Kill(false, kPlayerLeft);
            g.Tick(30);
        } else {
            g.Tick(30);
        }
        SessionManager& s = *g.h.session;
        const bool networked = s.Networked();
        const int64_t turn = s.CurrentTurn();
        const int32_t time = int32_t(s.GameTimeMs());
        TestMachine newcomer(&g.line.Second(), 9000);
        EXPECT_FALSE(newcomer.session->JoinSession("127.0.0.1"));
        EXPECT_EQ(newcomer.session->LastConnectError(), kErrorGameStarted);
        g.Tick(5);
        EXPECT_TRUE(s.GetTransport().IsConnected()) << "the host keeps its port";
        s.OnServerMessage(kClientJoined, nullptr);
        PlayerEntry stranger{77, "Stranger", "127.0.0.2"};
        s.OnServerMessage(kClientJoined, &stranger);
        g.Tick(40);
        EXPECT_EQ(s.CurrentPhase(), kPhaseBattle);
        EXPECT_EQ(s.Networked(), networked);
        EXPECT_EQ(g.h.players.IsNetworked(), networked);
        EXPECT_GE(s.CurrentTurn(), turn);
        EXPECT_GT(int32_t(s.GameTimeMs()), time);
        EXPECT_EQ(g.h.players.GetPlayerName(1).str(), partner_left ? "Monty" : "Monty");
        for (int i = 0; i < s.GetChatLogSize(); ++i)
            EXPECT_EQ(s.GetChatLogEntry(i)->GetText().str().find("Stranger"), std::string::npos);
        if (partner_left) EXPECT_FALSE(s.GetTransport().IsConnected());  // sent away with the port
        else EXPECT_TRUE(g.c.session->Networked());
    }
}

// A fault one machine finds (a world, a load it refuses) reaches the other
// before either disconnects: both end the game, each with its box.
TEST_F(Departure, AFaultFoundOnOneMachineEndsTheGameOnBoth) {
    for (bool client_finds : {true, false}) {
        SCOPED_TRACE(client_finds ? "the client" : "the host");
        Game g(1);
        g.Join();
        g.LeaveLobby();
        TestMachine& finder = client_finds ? g.c : g.h;
        TestMachine& other = client_finds ? g.h : g.c;
        finder.session->EndGameForFault("The battle cannot start. The world is not the host's.");
        g.Tick(60);
        EXPECT_EQ(finder.recorder.box_text, "The battle cannot start. The world is not the host's.");
        EXPECT_EQ(finder.recorder.box_ok, BoxAction::AbortNetworkGame);
        EXPECT_EQ(other.recorder.box_text, "Data files do not match.  The game will abort.");
        EXPECT_EQ(other.recorder.box_ok, BoxAction::AbortNetworkGame);
        EXPECT_EQ(Shown(other, kLost), 0) << other.recorder.Joined();
        EXPECT_EQ(Shown(finder, kLost), 0) << finder.recorder.Joined();
        EXPECT_FALSE(g.h.session->Networked());
        EXPECT_FALSE(g.c.session->Networked());
    }
}

// The other machine's quit that arrived just before its departure is read
// first: its reason is shown, not a lost connection.
TEST_F(Departure, AQuitSentBeforeTheDepartureGivesItsOwnReason) {
    Game g(0);
    g.Join();
    g.LeaveLobby();
    // The host's frame with its quit reaches the client, and the host dies
    // before the client's turn comes to it.
    g.h.session->Enqueue(new EventPlayerQuit(kPhaseControl, kNoTurn, 0));
    for (int i = 0; i < 12; ++i) g.h.Run(1);
    g.Kill(true, kConnectionLost);
    g.Tick(5);
    EXPECT_EQ(g.c.recorder.box_text, "The host has left the game.");
    EXPECT_EQ(Shown(g.c, kLost), 0) << g.c.recorder.Joined();
}

int Count(const TestMachine& m, const std::string& call) {
    int n = 0;
    for (const std::string& c : m.recorder.calls) n += c == call;
    return n;
}

// A departure at each step of the battle's load: before the other's load
// was done (this machine's own load done before the departure, or after it
// as a long load ends), once both loads are done, before the other's phase
// change, and after the change ran on both, before the battle screen opened.
// A single battle's load leads on into deployment, alone, in this machine's
// own seat and side, told in the battle screen's fresh chat log; an
// operation's ends with the box that names who left, and the load goes no
// further.
TEST_F(Departure, ADepartureDuringTheLoadEndsItAsThePhaseItLeadsInto) {
    enum Step { kOwnLoadBefore, kOwnLoadAfter, kBothLoaded, kChangeRan };
    const char* step_names[] = {"this machine loaded, the other not", "this machine still loading",
                                "both loaded, the phase change asked here",
                                "the phase change ran on both, the battle screen not open"};
    for (int mission : {0, 1})
        for (bool host_dies : {true, false})
            for (Step step : {kOwnLoadBefore, kOwnLoadAfter, kBothLoaded, kChangeRan}) {
                SCOPED_TRACE(std::string(mission ? "operation, " : "single battle, ") +
                             (host_dies ? "host gone, " : "client gone, ") + step_names[step]);
                Game g(mission);
                g.Join();
                g.LeaveLobby();
                TestMachine& s = g.Survivor(host_dies);
                TestMachine& d = host_dies ? g.h : g.c;
                const int seat = host_dies ? 1 : 0;
                const int side = s.players.GetPlayerSide(seat);
                const std::string other = s.players.GetPlayerName(1 - seat).str();
                for (TestMachine* m : {&g.h, &g.c})
                    m->session->Enqueue(new TaskForceData(HG_Battle::GroupList(), HG_Battle::GroupList(), 100,
                                                          m->session->LocalPlayer()));
                for (int i = 0; i < 100 && !(Count(g.h, "OnTaskForcesExchanged") && Count(g.c, "OnTaskForcesExchanged"));
                     ++i)
                    g.Tick();
                ASSERT_EQ(Count(s, "OnTaskForcesExchanged"), 1);
                ASSERT_EQ(Count(d, "OnTaskForcesExchanged"), 1) << "both load";
                auto loaded = [](TestMachine& m) {
                    m.session->EnablePing(false);
                    m.session->Enqueue(
                        new EventDataLoaded(m.session->CurrentPhase(), m.session->NextFrameTurn(), m.session->LocalPlayer()));
                };
                if (step != kOwnLoadAfter) loaded(s);
                if (step == kBothLoaded || step == kChangeRan) {
                    loaded(d);
                    for (int i = 0; i < 100 && !Count(s, "OnAllWorldsLoaded"); ++i) g.Tick();
                    ASSERT_EQ(Count(s, "OnAllWorldsLoaded"), 1);
                    s.session->EnablePing(true);
                    s.session->SetPhase(kPhaseDeployment);
                    if (step == kChangeRan) {
                        // Force purchase waits for the change on both.
                        d.session->SetPhase(kPhaseDeployment);
                        for (int i = 0; i < 100 && !g.Both(kPhaseDeployment); ++i) g.Tick();
                        ASSERT_TRUE(g.Both(kPhaseDeployment));
                    }
                } else {
                    g.Tick(30);
                    ASSERT_EQ(Count(s, "OnAllWorldsLoaded"), 0) << "acted before the other";
                }
                g.Kill(host_dies, host_dies ? kConnectionLost : kPlayerLeft);
                g.Tick(30);
                if (step == kOwnLoadAfter) loaded(s);
                g.Tick(30);
                const std::string told = other + " has left the game.";
                if (mission == 1) {
                    // The box that names who left, once; the load goes no further than it.
                    EXPECT_EQ(Shown(s, told), 1) << s.recorder.Joined();
                    EXPECT_EQ(Shown(s, kLost), 0) << s.recorder.Joined();
                    EXPECT_EQ(s.recorder.box_text, told);
                    EXPECT_EQ(Count(s, "OnAllWorldsLoaded"), step >= kBothLoaded ? 1 : 0) << s.recorder.Joined();
                    EXPECT_TRUE(s.session->GameEnded());
                    if (step < kBothLoaded) {
                        EXPECT_NE(s.session->CurrentPhase(), kPhaseDeployment);
                    }
                    continue;
                }
                EXPECT_EQ(Shown(s, kLost), 0) << s.recorder.Joined();
                EXPECT_EQ(Count(s, "OnAllWorldsLoaded"), 1) << s.recorder.Joined();
                if (step < kBothLoaded) {
                    // As force purchase does once both loads are done.
                    s.session->EnablePing(true);
                    s.session->SetPhase(kPhaseDeployment);
                }
                g.Tick(30);
                EXPECT_EQ(s.session->CurrentPhase(), kPhaseDeployment);
                EXPECT_FALSE(s.session->GameEnded());
                // Said in the battle screen, which opens once the change has run.
                EXPECT_NE(LastChat(s), told);
                s.session->ClearChatLog();
                g.Tick(30);
                EXPECT_EQ(LastChat(s), told);
                EXPECT_FALSE(s.session->Networked());
                EXPECT_EQ(s.players.GetLocalPlayerIndex(), seat);
                EXPECT_EQ(s.players.GetLocalSide(), side);
                EXPECT_TRUE(s.players.IsComputerPlayer(1 - seat));
            }
}

// The other's quit during the load ends it here with the other's reason:
// this machine's own load, done after, does not lead into the battle.
// The client's "load done" goes out in a client frame that the host, dead,
// never answers: alone, the client runs it all the same, and its load leads
// on into deployment.
TEST_F(Departure, AClientsLoadSentToAHostThatDiedStillEndsItsLoad) {
    Game g(0);
    g.Join();
    g.LeaveLobby();
    for (TestMachine* m : {&g.h, &g.c})
        m->session->Enqueue(new TaskForceData(HG_Battle::GroupList(), HG_Battle::GroupList(), 100,
                                              m->session->LocalPlayer()));
    for (int i = 0; i < 100 && !(Count(g.h, "OnTaskForcesExchanged") && Count(g.c, "OnTaskForcesExchanged")); ++i)
        g.Tick();
    ASSERT_EQ(Count(g.c, "OnTaskForcesExchanged"), 1) << "the load begins";
    g.c.session->EnablePing(false);
    g.c.session->Enqueue(
        new EventDataLoaded(g.c.session->CurrentPhase(), g.c.session->NextFrameTurn(), g.c.session->LocalPlayer()));
    // The host stands still from here: the client's frame goes out unanswered.
    g.h_alive = false;
    g.Tick(30);
    ASSERT_EQ(Count(g.c, "OnAllWorldsLoaded"), 0);
    g.Kill(true, kConnectionLost);
    g.Tick(30);
    EXPECT_EQ(Count(g.c, "OnAllWorldsLoaded"), 1) << g.c.recorder.Joined();
}

TEST_F(Departure, AQuitDuringTheLoadEndsTheLoadHere) {
    Game g(0);
    g.Join();
    g.LeaveLobby();
    for (TestMachine* m : {&g.h, &g.c})
        m->session->Enqueue(
            new TaskForceData(HG_Battle::GroupList(), HG_Battle::GroupList(), 100, m->session->LocalPlayer()));
    for (int i = 0; i < 100 && !Count(g.h, "OnTaskForcesExchanged"); ++i) g.Tick();
    g.c.session->Enqueue(new EventPlayerQuit(kPhaseControl, kNoTurn, 1));
    g.Tick(30);
    EXPECT_EQ(g.h.recorder.box_text, "The client has left the game.");
    g.h.session->Enqueue(new EventDataLoaded(g.h.session->CurrentPhase(), g.h.session->NextFrameTurn(), 0));
    g.Tick(30);
    EXPECT_EQ(Count(g.h, "OnAllWorldsLoaded"), 0) << g.h.recorder.Joined();
}

// The host that could not read its own next battle says so on the client,
// whose files are sound; a file the client found to differ is named as
// differing on both.
TEST_F(Departure, TheClientIsToldWhatTheHostCouldNotRead) {
    const std::string file = "game\\operations\\Cobra\\Cobra2.scn";
    for (bool host_finds : {true, false}) {
        SCOPED_TRACE(host_finds ? "the host's next battle" : "the client's differing file");
        Game g(1);
        g.Join();
        g.LeaveLobby();
        TestMachine& finder = host_finds ? g.h : g.c;
        TestMachine& other = host_finds ? g.c : g.h;
        // The host's name as the client knows it.
        const std::string host = g.c.players.GetPlayerName(0).str();
        const std::string found = host_finds ? MakeFileErrorText(file) : FilesDifferText(file);
        finder.session->EndGameForFault(found, file);
        g.Tick(60);
        EXPECT_EQ(finder.recorder.box_text, found);
        EXPECT_EQ(other.recorder.box_text,
                  host_finds ? host + " could not read the next battle (" + file + "). The game will abort."
                             : FilesDifferText(file));
        EXPECT_EQ(other.recorder.box_ok, BoxAction::AbortNetworkGame);
    }
}

// A chat line keeps the name it was said with when its speaker leaves.
TEST_F(Departure, AChatLineKeepsItsSpeakersName) {
    Game g(0);
    g.Join();
    g.c.session->SayChatLine(new Chat(1, "see you", kChatEveryPlayer));
    g.Tick(40);
    ASSERT_EQ(LastChat(g.h), "see you");
    const Chat* said = g.h.session->GetChatLogEntry(g.h.session->GetChatLogSize() - 1);
    g.Kill(false, kPlayerLeft);
    g.Tick(20);
    ASSERT_EQ(g.h.players.GetPlayerName(1).str(), "COMPUTER");
    EXPECT_EQ(said->Speaker().str(), "Monty");
}

// While the other machine does not answer, the writer's own line shows in
// his log as he types it, and once when it has gone round.
TEST_F(Departure, TheWritersOwnLineShowsAtOnceDuringAWait) {
    for (bool host_writes : {true, false}) {
        SCOPED_TRACE(host_writes ? "the host writes" : "the client writes");
        Game g(0);
        g.Join();
        g.LeaveLobby();
        g.Tick(20);
        TestMachine& w = host_writes ? g.h : g.c;
        TestMachine& r = host_writes ? g.c : g.h;
        const int before = w.session->GetChatLogSize();
        // The other stands still: only the writer runs.
        for (int i = 0; i < 40; ++i) w.Run(1);
        ASSERT_TRUE(w.session->Stalled());
        w.session->SayChatLine(new Chat(w.session->LocalPlayer(), "anyone there", kChatEveryPlayer));
        ASSERT_EQ(w.session->GetChatLogSize(), before + 1);
        EXPECT_EQ(LastChat(w), "anyone there");
        EXPECT_EQ(w.session->GetChatLogEntry(before)->Speaker().str(),
                  w.players.GetPlayerName(w.session->LocalPlayer()).str());
        g.Tick(60);
        EXPECT_EQ(w.session->GetChatLogSize(), before + 1) << "not again when it executes";
        EXPECT_EQ(LastChat(r), "anyone there");
    }
}

// A client's line lost in flight with its host (in the frame the dead host
// never answered): the client plays on alone, and every later line it says
// shows once, not twice; no echo stays awaited.
TEST_F(Departure, ALineLostWithThePartnerLeavesNoLaterLineShownTwice) {
    Game g(0);
    g.Join();
    g.LeaveLobby();
    g.GoTo(kPhaseDeployment);
    g.Tick(20);
    // The client says its line; the host no longer runs, so the client's
    // frame with it goes out and is never answered.
    g.h_alive = false;
    g.c.session->SayChatLine(new Chat(1, "lost", kChatEveryPlayer));
    for (int i = 0; i < 40; ++i) g.c.Run(1);
    ASSERT_TRUE(g.c.session->Stalled());
    const std::string host = g.c.players.GetPlayerName(0).str();
    g.Kill(true, kConnectionLost);
    g.Tick(30);
    ASSERT_TRUE(g.c.session->PartnerLeft());
    EXPECT_FALSE(g.c.session->TakeOwnLineShown("lost")) << "its echo no longer awaited: dropped with the partner";
    for (const char* line : {"one", "two", "one"}) g.c.session->SayChatLine(new Chat(1, line, kChatEveryPlayer));
    g.Tick(30);
    std::vector<std::string> log;
    for (int i = 0; i < g.c.session->GetChatLogSize(); ++i) log.push_back(g.c.session->GetChatLogEntry(i)->GetText().str());
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
              (std::vector<std::string>{"lost", host + " has left the game.", "one", "two", "one"}));
    // Every echo came: none is awaited.
    for (const char* line : {"lost", "one", "two"}) EXPECT_FALSE(g.c.session->TakeOwnLineShown(line)) << line;
}

// The echo is matched by the line: a line whose echo never came (lost in a
// frame) does not keep the later ones from being taken as echoes, and the
// list of awaited echoes does not grow.
TEST_F(Departure, AnEchoIsMatchedByItsLine) {
    TestMachine m;
    SessionManager& s = *m.session;
    for (const char* line : {"lost", "a", "b", "a"}) s.SayChatLine(new Chat(0, line, kChatEveryPlayer));
    struct Echo {
        const char* line;
        bool own;
    } const echoes[] = {{"a", true}, {"b", true}, {"someone else's", false}, {"a", true}, {"a", false}};
    for (const Echo& e : echoes) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(s.TakeOwnLineShown(e.line), e.own);
    }
    // The lost line went with the first echo after it: nothing is awaited.
    for (const char* line : {"lost", "a", "b"}) EXPECT_FALSE(s.TakeOwnLineShown(line)) << line;
}

// A host that dies as a single battle's deployment begins, after a load
// longer than a ping's interval, is noticed by the transport's time-out 30 s
// on, and the client plays on alone: the ping rule, off during the load,
// does not ping at once when it comes back on (a host still busy could not
// answer), and so does not end the game as a lost connection first.
TEST_F(Departure, AHostGoneAsTheDeploymentBeginsLeavesTheClientPlaying) {
    Game g(0);
    g.Join();
    g.LeaveLobby();
    g.c.Run(1);  // a wait for the host's word arms the count
    for (TestMachine* m : {&g.h, &g.c}) m->session->EnablePing(false);
    g.Tick(500);  // the load: 33 s of turns
    g.GoTo(kPhaseDeployment);
    for (TestMachine* m : {&g.h, &g.c}) m->session->EnablePing(true);
    g.line.Sever();
    g.h_alive = false;
    for (int i = 0; i < 100 && !g.c.session->Stalled(); ++i) g.Tick();  // the host's last frames
    ASSERT_TRUE(g.c.session->Stalled());
    g.Tick(465);  // 31 s: the network's time-out
    g.Kill(true, kConnectionLost);
    g.Tick(30);
    EXPECT_EQ(Shown(g.c, kLost), 0) << g.c.recorder.Joined();
    EXPECT_EQ(LastChat(g.c), g.c.players.GetPlayerName(0).str() + " has left the game.");
    EXPECT_FALSE(g.c.session->Networked());
    EXPECT_EQ(g.c.session->CurrentPhase(), kPhaseDeployment);
}

// A peer that goes silent is noticed by the pings, which end the game with
// the box in every phase and mission.
TEST_F(Departure, ASilentPeerIsNoticedByThePings) {
    // (Where nobody is known to have left, the connection is lost: in an
    // operation's deployment too.)
    for (auto [mission, phase] : {std::pair{0, kPhaseBattle}, std::pair{1, kPhaseBattle}, std::pair{1, kPhaseDeployment}}) {
        SCOPED_TRACE(std::to_string(mission) + " " + std::to_string(phase));
        Game g(mission);
        g.Join();
        g.LeaveLobby();
        g.GoTo(phase);
        g.line.Sever();
        g.h_alive = false;
        g.Tick(1000);  // 67 s of turns
        EXPECT_FALSE(g.c.session->Networked());
        EXPECT_EQ(Shown(g.c, kLost), 1) << g.c.recorder.Joined();
    }
}

}  // namespace
