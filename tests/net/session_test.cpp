// The single-player session: turns, frames, queues, the clock and pause.
#include <gtest/gtest.h>

#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "util/timers.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::TestMachine;

class Session : public NetTest {
protected:
    TestMachine m;
    SessionManager& s = *m.session;

    void SetUp() override { s.SetRunning(true); }

    // Steps until the frame turn has executed (the step that leaves the
    // session just past a frame).
    void RunToJustAfterFrame() {
        int64_t frame_turn = s.NextFrameTurn();
        while (s.CurrentTurn() <= frame_turn) s.Step();
    }
};

// Ticks after the last executed frame -> turns until the event executes.
TEST_F(Session, AnEventRunsNineToEighteenTurnsAfterItIsQueued) {
    struct Case {
        int ticks_after_frame;
        int64_t delay;
    } cases[] = {{1, 9}, {2, 18}, {3, 17}, {5, 15}, {9, 11}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks_after_frame);
        TestMachine fresh;
        SessionManager& session = *fresh.session;
        session.SetRunning(true);
        session.EnterPhase(kPhaseBattle);
        for (int i = 0; i < 15; ++i) session.Step();  // past the frame at 10: turn 15
        while (session.CurrentTurn() != 21) session.Step();  // the frame at 20 ran in the step before
        for (int i = 1; i < c.ticks_after_frame; ++i) session.Step();
        const int64_t queued_at = session.CurrentTurn();
        session.PauseGame();
        int64_t executed_at = -1;
        for (int i = 0; i < 40 && executed_at < 0; ++i) {
            int64_t turn = session.CurrentTurn();
            session.Step();
            if (session.Paused()) executed_at = turn;
        }
        EXPECT_EQ(executed_at - queued_at, c.delay);
    }
}

TEST_F(Session, FramesTakeQueueZeroThenThePhaseQueueAndLeaveTheOthers) {
    s.EnterPhase(kPhaseBattle);
    RunToJustAfterFrame();
    s.Enqueue(new OrderDefend(4, 0, 0, 1, false));
    s.Enqueue(new Chat(0, "a", kChatEveryPlayer));
    s.Enqueue(new OrderDefend(3, 0, 0, 2, false));
    s.Enqueue(new OrderDefend(4, 0, 0, 3, true));
    s.Enqueue(new OrderDefend(-1, 0, 0, 4, false));  // not queued
    s.Enqueue(new OrderDefend(6, 0, 0, 5, false));   // no such queue
    s.Enqueue(nullptr);
    EXPECT_EQ(s.Queue(0).Count() + s.Queue(3).Count() + s.Queue(4).Count(), 4);
    std::vector<std::string> executed;
    m.on_executing = [&](const Event& e) {
        std::string what = e.Is<Chat>()          ? "chat"
                           : e.Is<OrderDefend>() ? "group " + std::to_string(static_cast<const Order&>(e).group)
                                                 : e.GetClassInfo()->name;
        executed.push_back(what + " @" + std::to_string(s.CurrentTurn()));
    };
    const int64_t frame_turn = s.NextFrameTurn();
    s.Step();  // fills
    EXPECT_EQ(s.Queue(0).Count() + s.Queue(4).Count(), 0) << "all three went into the frame";
    EXPECT_EQ(s.Queue(3).Count(), 1);
    RunToJustAfterFrame();
    const std::string at = " @" + std::to_string(frame_turn);
    EXPECT_EQ(executed, (std::vector<std::string>{"chat" + at, "group 1" + at, "group 3" + at}));
    ASSERT_EQ(m.recorder.orders.size(), 2u);
    EXPECT_EQ(m.recorder.orders[0]->group, 1);
    EXPECT_EQ(m.recorder.orders[1]->group, 3);
}

TEST_F(Session, AnEventStampedEarlierIsQueuedAllTheSame) {
    s.EnterPhase(kPhaseBattle);
    s.Enqueue(new EventPauseGame(kPhaseBattle, 0, 0));
    EXPECT_EQ(s.Queue(kPhaseBattle).Count(), 1);
}

TEST_F(Session, PauseTakesEffectOnlyWhenItsEventExecutes) {
    s.StartClock();
    s.EnterPhase(kPhaseBattle);
    s.PauseGame();
    EXPECT_FALSE(s.Paused());
    for (int i = 0; i < 10; ++i) s.Step();
    EXPECT_FALSE(s.Paused());
    s.Step();  // the frame turn
    EXPECT_TRUE(s.Paused());
    // Paused, the turns and frames go on, the game time stands.
    const int32_t time = int32_t(s.GameTimeMs());
    const int64_t turn = s.CurrentTurn();
    s.UnpauseGame();
    for (int i = 0; i < 5; ++i) s.Step();
    EXPECT_EQ(int32_t(s.GameTimeMs()), time);
    EXPECT_EQ(s.CurrentTurn(), turn + 5);
    EXPECT_TRUE(s.Paused());
    RunToJustAfterFrame();
    EXPECT_FALSE(s.Paused());
    s.Step();
    EXPECT_GT(int32_t(s.GameTimeMs()), time);
}

TEST_F(Session, GameTimeGrowsByTheTickLengthWhileTheClockRuns) {
    for (int32_t ms : {50, 67, 100}) {
        SCOPED_TRACE(ms);
        TestMachine fresh;
        SessionManager& session = *fresh.session;
        session.SetMsPerTurn(ms);
        session.SetRunning(true);
        for (int i = 0; i < 5; ++i) session.Step();
        EXPECT_EQ(int32_t(session.GameTimeMs()), 0);  // the battle has not started
        session.StartClock();
        for (int i = 0; i < 30; ++i) session.Step();
        EXPECT_EQ(int32_t(session.GameTimeMs()), 30 * ms);
        EXPECT_EQ(session.MsPerTurn(), ms);
        EXPECT_EQ(session.CurrentTurn(), 35);
        // Orders stamping their turn read the registered session; a timer
        // measures the game time it is handed.
        SetSessionLink(&session);
        EXPECT_EQ(GetSessionLink()->CurrentTurn(), 35);
        GameTimer timer(10 * ms, session.GameTimeMs());
        for (int i = 0; i < 9; ++i) session.Step();
        EXPECT_FALSE(timer.Due(session.GameTimeMs()));
        session.Step();
        EXPECT_TRUE(timer.Due(session.GameTimeMs()));
        SetSessionLink(nullptr);
    }
}

// What the screens set through the session's calls drives its clock: the
// tick length, the clock's start and stop, the pause, the time limit.
TEST_F(Session, TheScreensCallsDriveTheClockAndTheTimeLimit) {
    s.SetMsPerTurn(100);
    s.SetTimeLimit(1000);
    s.Step();
    EXPECT_EQ(s.GameTimeMs(), 0u);  // not started
    s.StartClock();
    for (int i = 0; i < 5; ++i) s.Step();
    EXPECT_EQ(s.GameTimeMs(), 500u);
    s.SetPaused(true);
    for (int i = 0; i < 5; ++i) s.Step();
    EXPECT_EQ(s.GameTimeMs(), 500u);  // turns go on, the clock stands
    s.SetPaused(false);
    s.SetMsPerTurn(50);
    for (int i = 0; i < 9; ++i) s.Step();
    EXPECT_EQ(s.GameTimeMs(), 950u);
    s.Step();
    s.StopClock();
    s.Step();
    EXPECT_EQ(s.GameTimeMs(), 1000u);
    EXPECT_EQ(s.TimeLimit(), 1000) << "kept for the battle, which ends play at it";
}

// Either half of the force exchange may execute first; the pair completes
// once, and clears for the next exchange.
TEST_F(Session, TheForceExchangeCompletesOnceBothHalvesExecuted) {
    struct Case {
        const char* name;
        std::vector<bool> halves;  // true: this machine's
        std::vector<bool> completes;
    } cases[] = {
        {"local first", {true, false}, {false, true}},
        {"remote first", {false, true}, {false, true}},
        {"local twice", {true, true, false}, {false, false, true}},
        {"two exchanges", {true, false, false, true}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine fresh;
        SessionManager& session = *fresh.session;
        for (size_t i = 0; i < c.halves.size(); ++i)
            EXPECT_EQ(session.MarkTaskForceExchanged(c.halves[i]), c.completes[i]) << i;
        EXPECT_FALSE(session.RemoteTaskForceReceived());
        // Both marks cleared: the other's half alone completes nothing.
        EXPECT_FALSE(session.MarkTaskForceExchanged(false));
    }
}

TEST_F(Session, NothingTurnsUntilTheSessionRuns) {
    TestMachine fresh;
    for (int i = 0; i < 20; ++i) fresh.session->Step();
    EXPECT_EQ(fresh.session->CurrentTurn(), 0);
    EXPECT_FALSE(fresh.session->Stalled());
}

TEST_F(Session, PhaseChangesOnlyWhenItsEventExecutesAndResetsTheCounters) {
    s.StartClock();
    for (int i = 0; i < 14; ++i) s.Step();
    s.SetPhase(kPhaseDeployment);
    EXPECT_EQ(s.CurrentPhase(), kPhaseOutside);
    EXPECT_EQ(s.PendingPhase(), kPhaseDeployment);
    while (s.CurrentPhase() == kPhaseOutside) s.Step();
    // Reset in the step that executed it, then that step's turn went on.
    EXPECT_EQ(s.CurrentTurn(), 1);
    EXPECT_EQ(s.NextFrameTurn(), 10);
    EXPECT_EQ(int32_t(s.GameTimeMs()), s.MsPerTurn());
}

TEST_F(Session, AnEventLeftInTheOldPhasesQueueEndsWithThePhase) {
    s.EnterPhase(kPhaseDeployment);
    s.SetPhase(kPhaseBattle);
    s.Step();  // fills the phase change
    s.Enqueue(new OrderDefend(kPhaseDeployment, 0, 0, 1, false));  // too late for the frame
    s.Enqueue(new OrderDefend(kPhaseBattle, 0, 0, 2, false));
    while (s.CurrentPhase() == kPhaseDeployment) s.Step();
    EXPECT_EQ(s.Queue(kPhaseDeployment).Count(), 0);
    EXPECT_TRUE(m.recorder.orders.empty()) << "the battle's order waits for its frame";
    RunToJustAfterFrame();
    ASSERT_EQ(m.recorder.orders.size(), 1u);
    EXPECT_EQ(m.recorder.orders[0]->group, 2);
}

TEST_F(Session, AfterDisconnectFramesFillLocally) {
    s.Disconnect();
    EXPECT_FALSE(s.Networked());
    s.EnterPhase(kPhaseBattle);
    s.Enqueue(new OrderDefend(kPhaseBattle, 0, 0, 7, false));
    RunToJustAfterFrame();
    RunToJustAfterFrame();
    ASSERT_EQ(m.recorder.orders.size(), 1u);
}

TEST_F(Session, TheChatLogKeepsItsLimit) {
    s.SetChatLogLimit(0);
    RefPtr<Chat> line = new Chat(0, "x", kChatEveryPlayer);
    line->Execute(s);
    EXPECT_EQ(s.GetChatLogSize(), 0);
    s.SetChatLogLimit(5);
    for (int i = 0; i < 6; ++i) {
        RefPtr<Chat> c = new Chat(0, HG_Util::String(i), kChatEveryPlayer);
        c->Execute(s);
    }
    EXPECT_EQ(s.GetChatLogSize(), 5);
    EXPECT_EQ(s.GetChatLogEntry(0)->GetText().str(), "1");
    EXPECT_EQ(s.GetChatLogEntry(5), nullptr);
    // A line for the other player is not kept here.
    RefPtr<Chat> other = new Chat(-1, "for 1", 1);
    other->Execute(s);
    EXPECT_EQ(s.GetChatLogEntry(4)->GetText().str(), "5");
    s.ClearChatLog();
    EXPECT_EQ(s.GetChatLogSize(), 0);
}

TEST_F(Session, TheModuleRunsTheProgramsSession) {
    ASSERT_TRUE(Initialize());
    ASSERT_NE(g_session_manager, nullptr);
    EXPECT_EQ(GetSessionLink(), g_session_manager);
    EXPECT_EQ(GetSessionLink()->MsPerTurn(), 67);
    EXPECT_EQ(GetFrameTimeDelta(), 0u);  // the first call
    SetChatLogLimit(5);
    nettest::Recorder screens;
    SetSessionScreenLink(&screens);
    g_session_manager->Enqueue(new Chat(0, "x", kChatEveryPlayer));
    g_session_manager->Enqueue(new EventStartInGameFade(kPhaseOutside, 10, -1));
    g_session_manager->SetRunning(true);
    for (int i = 0; i < 25; ++i) Update();
    EXPECT_EQ(GetChatLogSize(), 1);
    EXPECT_EQ(screens.Joined(), "StartInGameFade");
    SetSessionScreenLink(nullptr);
    ASSERT_TRUE(Shutdown());
    EXPECT_EQ(g_session_manager, nullptr);
    EXPECT_EQ(GetSessionLink(), nullptr);
    EXPECT_EQ(GetChatLogSize(), 0);
}

}  // namespace
