// What each session event does when it executes.
#include <gtest/gtest.h>

#include <functional>

#include "net/session_events.h"
#include "net_support.h"
#include "platform/msgbox.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::TestMachine;

class Handlers : public NetTest {};

template <class T>
void Exec(SessionManager& s, int32_t player) {
    RefPtr<Event> e = new T(s.CurrentPhase(), s.NextFrameTurn(), player);
    e->Execute(s);
}

// Sent by the local player of a single-player game.
template <class T>
void Local(SessionManager& s) {
    Exec<T>(s, 0);
}

// Outside a network game every handler acts on its first execution.
TEST_F(Handlers, SinglePlayer) {
    struct Case {
        const char* name;
        std::function<void(SessionManager&)> run;
        const char* calls;
        std::function<bool(SessionManager&)> state;
    } cases[] = {
        {"start game", Local<EventStartGame>, "EndMessageBoxWait; StartComputerPlayers; HideControlAreas",
         [](SessionManager& s) {
             // The setup's change asked for and the battle's.
             return s.PendingPhase() == kPhaseBattle && s.Queue(0).Count() == 2 && nettest::ClockRuns(s);
         }},
        {"pause", Local<EventPauseGame>, "StopMusic; StopAllSounds",
         [](const SessionManager& s) { return s.Paused(); }},
        {"unpause while running", Local<EventUnpauseGame>, "", [](const SessionManager& s) { return !s.Paused(); }},
        {"surrender", Local<EventSurrender>, "OnSurrender",
         [](const SessionManager& s) {
             return s.Queue(s.CurrentPhase()).Front() && s.Queue(s.CurrentPhase()).Front()->Is<EventUnpauseGame>();
         }},
        {"host to scenario", Local<EventHostToScenario>, "", nullptr},
        {"proceed to task force", Local<EventProceedToTaskForce>, "", nullptr},
        {"end game", Local<EventEndGame>, "", nullptr},
        {"data loaded", Local<EventDataLoaded>, "OnAllWorldsLoaded", nullptr},
        {"in-game fade", Local<EventStartInGameFade>, "StartInGameFade", nullptr},
        {"own quit", Local<EventPlayerQuit>, "AbortNetworkGame", nullptr},
        {"own cancel", Local<EventClientCanceled>, "AbortNetworkGame", nullptr},
        {"file mismatch", Local<EventFileMismatch>, "ShowMessageBox Data files do not match.  The game will abort.",
         nullptr},
        {"file missing", Local<EventFileMissing>, "", nullptr},
        {"end battle", Local<EventEndBattle>, "OnEndBattle", nullptr},
        {"continue", Local<EventContinueOp>, "OnContinueOp", nullptr},
        {"phase change", Local<EventPhaseChange>, "",
         [](const SessionManager& s) { return s.CurrentPhase() == kPhaseSetup; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine m;
        m.session->SetPhase(kPhaseSetup);
        c.run(*m.session);
        EXPECT_EQ(m.recorder.Joined(), c.calls);
        if (c.state) {
            EXPECT_TRUE(c.state(*m.session));
        }
    }
}

TEST_F(Handlers, AHandlerActsOnlyOnItsOwnClass) {
    TestMachine m;
    RefPtr<Event> pause = new EventPauseGame(0, 0, 0);
    HandleEventStartGame(*m.session, *pause);
    HandleEventEndBattle(*m.session, *pause);
    EXPECT_TRUE(m.recorder.calls.empty());
    EXPECT_FALSE(nettest::ClockRuns(*m.session));
}

TEST_F(Handlers, UnpauseRestartsTheAmbienceUnlessMusicPlays) {
    struct Case {
        int ambience;
        bool music;
        const char* calls;
    } cases[] = {
        {0, false, "StopMusic; PlayMusic birds.wav"},
        {1, false, "StopMusic; PlayMusic amb_gunshotsnobirds(lower).wav"},
        {2, false, "StopMusic"},
        {0, true, "StopMusic"},
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.options.ambient_sound = c.ambience;
        m.recorder.music_playing = c.music;
        m.session->SetPaused(true);
        Exec<EventUnpauseGame>(*m.session, 0);
        EXPECT_FALSE(m.session->Paused());
        EXPECT_EQ(m.recorder.Joined(), c.calls);
    }
}

// In a network game the paired handlers wait for both players.
TEST_F(Handlers, StartGameWaitsForBothPlayersAndOnlyTheSenderSeesTheBox) {
    for (int first : {0, 1}) {
        SCOPED_TRACE(first);
        TestMachine m;
        m.players.SetHostMode();  // local player 0
        Exec<EventStartGame>(*m.session, first);
        EXPECT_FALSE(nettest::ClockRuns(*m.session));
        if (first == 0) {
            EXPECT_EQ(m.recorder.Joined(), "ShowMessageBox Waiting for other player to finish deployment...");
            // The wait's way out leaves the game as a departure.
            EXPECT_EQ(m.recorder.box_style, kBoxCancel | kBoxWait);
            EXPECT_EQ(m.recorder.box_cancel, BoxAction::AbortNetworkGame);
        } else {
            EXPECT_TRUE(m.recorder.calls.empty());
        }
        m.recorder.calls.clear();
        Exec<EventStartGame>(*m.session, 1 - first);
        EXPECT_TRUE(nettest::ClockRuns(*m.session));
        EXPECT_EQ(m.recorder.Joined(), "EndMessageBoxWait; StartComputerPlayers; HideControlAreas");
        // The pair cleared: the first player's start alone starts nothing again.
        m.recorder.calls.clear();
        Exec<EventStartGame>(*m.session, first);
        EXPECT_EQ(m.recorder.Joined().find("StartComputerPlayers"), std::string::npos) << m.recorder.Joined();
    }
}

TEST_F(Handlers, PairsIgnoreSendersOtherThanTheTwoPlayers) {
    TestMachine m;
    m.players.SetHostMode();
    for (int32_t player : {-1, 2, -3}) Exec<EventDataLoaded>(*m.session, player);
    Exec<EventDataLoaded>(*m.session, 0);
    EXPECT_TRUE(m.recorder.calls.empty());
    Exec<EventDataLoaded>(*m.session, 1);
    EXPECT_EQ(m.recorder.Joined(), "OnAllWorldsLoaded");
}

TEST_F(Handlers, PhaseChangeWaitsForBothThenResets) {
    TestMachine m;
    m.players.SetHostMode();
    SessionManager& s = *m.session;
    // The setup asked for; the session run to turn 55, its clock with it.
    s.SetPhase(kPhaseSetup);
    s.SetRunning(true);
    s.StartClock();
    while (s.CurrentTurn() < 55) s.Step();
    ASSERT_EQ(s.NextFrameTurn(), 60);
    ASSERT_GT(s.GameTimeMs(), 0u);
    ASSERT_EQ(s.CurrentPhase(), kPhaseOutside) << "this machine's own change alone waits";
    Exec<EventPhaseChange>(s, 0);
    EXPECT_EQ(s.CurrentPhase(), kPhaseOutside);
    EXPECT_EQ(s.CurrentTurn(), 55);
    Exec<EventPhaseChange>(s, 1);
    EXPECT_EQ(s.CurrentPhase(), kPhaseSetup);
    EXPECT_EQ(s.CurrentTurn(), 0);
    EXPECT_EQ(s.NextFrameTurn(), 10);
    EXPECT_EQ(int32_t(s.GameTimeMs()), 0);
}

TEST_F(Handlers, TheOtherPlayersQuitEndsTheSessionWithABox) {
    TestMachine m;
    m.players.SetHostMode();
    Exec<EventPlayerQuit>(*m.session, 1);
    EXPECT_EQ(m.recorder.Joined(), "CloseMessageBox; ShowMessageBox The client has left the game.");
    EXPECT_EQ(m.recorder.box_style, kBoxOk);
    EXPECT_EQ(m.recorder.box_ok, BoxAction::AbortNetworkGame);

    TestMachine c;
    c.players.SetHostMode();
    Exec<EventClientCanceled>(*c.session, 1);
    EXPECT_EQ(c.recorder.Joined(), "ShowMessageBox The client has left the game.");
}

TEST_F(Handlers, WithoutScreensTheBoxTextGoesToTheDebugOutput) {
    HG_Net::Machine machine;
    HG_Battle::CPlayerManager players;
    players.CreatePlayers();
    machine.players = &players;
    SessionManager s(machine);
    std::string seen;
    static std::string* sink;
    sink = &seen;
    platform::SetDebugHook([](const char* t) { *sink += t; });
    Exec<EventFileMismatch>(s, -1);
    platform::SetDebugHook(nullptr);
    EXPECT_NE(seen.find("Data files do not match."), std::string::npos);
}

}  // namespace
