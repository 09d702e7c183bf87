// The message loop's pacing: the accumulator, one tick per pass, a frame per
// tick, stalls, minimising and losing the focus. A script hook runs at each
// poll; the pass that polls n sees the clock as the hook left it.
#include "loop_fixture.h"
#include "battle/roster.h"
#include "net/net.h"
#include "ui/interface_controller.h"

namespace {

using Type = platform::WindowEvent::Type;

TEST_F(LoopTest, TwoPassesInOneMillisecondTheSecondOnlyPolls) {
    // Pass 0 measures 1 ms and feeds the accumulator (the first delta is 0);
    // pass 1, in the same millisecond, measures nothing and asks nothing.
    events.on_poll = [&](int n) {
        if (n == 0) {
            clock.AdvanceMs(1);
        } else if (n == 1) {
            EXPECT_EQ(session.delta_calls, 1);
        }
    };
    QuitAt(2);
    EXPECT_EQ(RunMessageLoop(events), 0);
    EXPECT_EQ(session.delta_calls, 1);
    EXPECT_EQ(g_loop.frame_interval, 0u);
    EXPECT_EQ(input.calls, 0);
    EXPECT_EQ(frame.calls, 0);
}

TEST_F(LoopTest, APassTwoHundredMillisecondsLateRunsOneTickAndKeepsTheRest) {
    std::vector<int32_t> accumulator;  // after each pass
    std::vector<int> ticks;
    events.on_poll = [&](int n) {
        if (n > 0) {
            accumulator.push_back(g_loop.tick_accumulator);
            ticks.push_back(input.calls);
        }
        if (n == 1) clock.AdvanceMs(200);
        else if (n < 6) clock.AdvanceMs(1);
    };
    QuitAt(6);
    RunMessageLoop(events);
    // 200 -> one tick and 133 left; then one tick a pass while a turn remains.
    EXPECT_EQ(accumulator, (std::vector<int32_t>{0, 133, 67, 1, 2, 3}));
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(frame.calls, 3);  // a frame after each tick, none otherwise
    EXPECT_EQ(session.updates, 3);
    EXPECT_FLOAT_EQ(input.last_seconds, 0.067f);
    EXPECT_EQ(g_loop.game_ms_total, 3u * 67u);
    EXPECT_EQ(g_loop.total_ticks, 3u);
}

// Between ticks the loop sleeps until the next one is due or an event comes,
// instead of spinning: a pass that runs a tick does not wait, one in the same
// millisecond waits one, and an inactive window waits a turn at a time.
TEST_F(LoopTest, APassWithoutATickWaitsForTheNextTickOrAnEvent) {
    events.on_poll = [&](int n) {
        if (n == 0) clock.AdvanceMs(1);         // the first delta is 0
        else if (n == 1) clock.AdvanceMs(10);   // 10 of 67
        else if (n == 2) clock.AdvanceMs(60);   // 70: a tick, 3 left
        else if (n == 4) clock.AdvanceMs(1);    // 4
        else if (n == 5) events.Push(Type::Activate, false, false);  // lost activation
        else if (n > 5) clock.AdvanceMs(5);
    };
    QuitAt(9);
    RunMessageLoop(events);
    EXPECT_EQ(input.calls, 1);
    // Pass 0: 67 to go; 1: 57; 2: the tick; 3: the same millisecond; 4: 63;
    // 5 takes the message; 6 to 9 (the pass that sets the quit flag ends
    // first): inactive, a turn each.
    EXPECT_EQ(events.timed_waits, (std::vector<uint32_t>{67, 57, 1, 63, 67, 67, 67, 67}));
}

TEST_F(LoopTest, TheTickLengthComesFromTheSessionEachTime) {
    session.ms_per_turn = 100;
    events.on_poll = [&](int n) {
        if (n == 0) clock.AdvanceMs(1);
        if (n == 1) clock.AdvanceMs(150);
        if (n == 2) session.ms_per_turn = 50;  // a speed change between ticks
        if (n == 2 || n == 3) clock.AdvanceMs(1);
    };
    QuitAt(4);
    RunMessageLoop(events);
    EXPECT_EQ(g_loop.game_ms_total, 100u + 50u);
    EXPECT_EQ(g_loop.tick_accumulator, 2);  // 150 - 100 + 1 - 50 + 1
}

TEST_F(LoopTest, StalledAndPausedTicksRunWithZeroMilliseconds) {
    CountingUpdateable early{0, "early", nullptr, /*early=*/true};
    for (bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "paused" : "stalled");
        SetUp();
        events = ScriptedEvents{};
        session.delta = FrameStampDelta{};
        session.updates = 0;
        session.stalled = !pause;
        session.paused = pause;
        input.calls = early.calls = frame.calls = 0;
        events.on_poll = [&](int n) {
            if (n == 0) clock.AdvanceMs(1);
            else if (n < 4) clock.AdvanceMs(70);
        };
        QuitAt(4);
        RunMessageLoop(events);
        EXPECT_EQ(input.calls, 3);
        EXPECT_EQ(input.last_seconds, 0.0f);
        EXPECT_EQ(early.calls, 6);  // both registry passes run, with 0 s
        EXPECT_EQ(frame.calls, 3);
        EXPECT_EQ(session.updates, 3);
        EXPECT_EQ(g_loop.game_ms_total, 0u);
        EXPECT_EQ(g_loop.tick_accumulator, 3 * (70 - 67));  // time keeps accumulating
        // The frame-rate clock moves only from the loop, once a tick.
        EXPECT_FLOAT_EQ(g_loop.running_seconds, 3 * 0.067f);
    }
}

// The session manager itself paces the loop: its tick length, and 0 ms ticks
// from the turn its pause event executes, while its turns go on.
TEST_F(LoopTest, TheSessionManagerPacesTheLoopAndPausesOnItsTurn) {
    HG_Net::RegisterClasses();
    HG_Battle::CPlayerManager players;
    players.CreatePlayers();
    HG_Net::Machine machine;
    machine.players = &players;
    HG_Net::SessionManager manager(machine);
    manager.SetMsPerTurn(100);
    manager.SetRunning(true);
    manager.StartClock();
    manager.PauseGame();
    SetSessionLink(&manager);
    events.on_poll = [&](int n) {
        if (n >= 1) clock.AdvanceMs(100);
    };
    QuitAt(16);
    RunMessageLoop(events);
    EXPECT_EQ(manager.CurrentTurn(), 15);
    EXPECT_TRUE(manager.Paused());
    EXPECT_EQ(g_loop.game_ms_total, 11 * 100u);  // the eleventh step executed the pause
    EXPECT_EQ(manager.GameTimeMs(), 10u * 100u);
    EXPECT_EQ(input.last_seconds, 0.0f);  // the paused ticks are 0 s
}

TEST_F(LoopTest, MinimisedTheLoopWaitsThenWorksOffTheAbsentTimeOneTickAPass) {
    bool restored = false;
    int ticks_at_restore = -1;
    events.on_poll = [&](int n) {
        if (n == 0 || restored) clock.AdvanceMs(1);
        if (n == 1) events.Push(Type::Activate, false, true);  // minimised
        if (n == 3) ticks_at_restore = input.calls;
        if (input.calls == 15) g_app_settings.quit = 1;
    };
    // Minimised, the loop wakes every 100 ms to answer the other machine's
    // pings, and ticks nothing.
    int away_waits = 0;
    events.on_timed_wait = [&](uint32_t ms) {
        if (g_app_window.loop_running != 0 || restored) return;
        EXPECT_EQ(ms, 100u);
        if (++away_waits < 10) return;
        clock.AdvanceMs(1000);
        events.Push(Type::Activate, true, false);  // restored
        restored = true;
    };
    RunMessageLoop(events);
    EXPECT_EQ(events.waits, 0);
    EXPECT_EQ(away_waits, 10);
    EXPECT_EQ(session.away_answers, 10);
    EXPECT_EQ(ticks_at_restore, 0);  // nothing ran while minimised
    // The second spent minimised arrives at once and is worked off at one
    // tick a pass (each pass 1 ms later): 15 ticks, then 12 ms left.
    EXPECT_EQ(input.calls, 15);
    EXPECT_EQ(frame.calls, 15);
    EXPECT_EQ(g_loop.tick_accumulator, 1002 + 15 - 15 * 67);
}

TEST_F(LoopTest, DeactivatedTheLoopKeepsPollingWithoutTicks) {
    events.on_poll = [&](int n) {
        clock.AdvanceMs(n == 0 ? 1 : 100);
        if (n == 1) events.Push(Type::Activate, false, false);  // lost activation, not minimised
        if (n == 8) events.Push(Type::Activate, true, false);
        if (n == 12) g_app_settings.quit = 1;
    };
    RunMessageLoop(events);
    EXPECT_EQ(events.waits, 0);  // polled all along
    // Inactive from pass 1 to 8: no delta asked, no tick. Active again, the
    // 900 ms since pass 0 arrive at once, then a tick each pass (9 to 12).
    EXPECT_EQ(session.delta_calls, 5);
    EXPECT_EQ(input.calls, 4);
    EXPECT_EQ(g_loop.tick_accumulator, 900 + 300 - 4 * 67);
}

TEST_F(LoopTest, TheFirstActivateAppIsIgnoredLaterOnesSwitchTheFocus) {
    // Losing the focus draws one frame of only the clear colour.
    g_app_window.no_activate_app_yet = 1;
    platform::WindowEvent lost;
    lost.type = Type::ActivateApp;
    lost.active = false;
    WindowProc(lost);
    EXPECT_EQ(g_app_window.no_activate_app_yet, 0);
    EXPECT_EQ(frame.calls, 0);
    WindowProc(lost);
    EXPECT_EQ(frame.calls, 1);
    g_app_settings.quit = 1;  // not while quitting
    WindowProc(lost);
    EXPECT_EQ(frame.calls, 1);
}

TEST_F(LoopTest, CloseRequestAndQuitEndTheLoop) {
    events.Push(Type::Other);
    events.Push(Type::CloseRequest);
    events.Push(Type::Other);  // never taken: the posted quit comes first
    EXPECT_EQ(RunMessageLoop(events), 0);
    EXPECT_EQ(events.queue.size(), 1u);

    events.queue.clear();
    platform::WindowEvent quit;
    quit.type = Type::Quit;
    quit.quit_code = 3;
    events.queue.push_back(quit);
    EXPECT_EQ(RunMessageLoop(events), 3);

    g_app_settings.quit = 1;  // the quit flag ends it before any message
    events.Push(Type::Other);
    EXPECT_EQ(RunMessageLoop(events), 0);
    EXPECT_EQ(events.queue.size(), 1u);
}

TEST_F(LoopTest, WheelMessagesFillTheWheelRecord) {
    platform::WindowEvent wheel;
    wheel.type = Type::MouseWheel;
    wheel.wheel_delta = -240;
    WindowProc(wheel);
    EXPECT_EQ(g_mouse_wheel.delta, -240);
    EXPECT_EQ(g_mouse_wheel.middle_held, 0);
    EXPECT_EQ(g_mouse_wheel.middle_delta, 0);
    wheel.wheel_delta = 120;
    wheel.middle_button = true;
    WindowProc(wheel);
    EXPECT_EQ(g_mouse_wheel.middle_held, 1);
    EXPECT_EQ(g_mouse_wheel.middle_delta, 120);
    platform::WindowEvent other;
    other.type = Type::Other;
    WindowProc(other);  // every message clears the flag, the deltas stay
    EXPECT_EQ(g_mouse_wheel.middle_held, 0);
    EXPECT_EQ(g_mouse_wheel.delta, 120);
    EXPECT_EQ(g_mouse_wheel.middle_delta, 120);
}

TEST_F(LoopTest, MinimiseAndActivationSetTheWindowState) {
    auto activate = [](bool active, bool minimised) {
        platform::WindowEvent e;
        e.type = Type::Activate;
        e.active = active;
        e.minimised = minimised;
        WindowProc(e);
    };
    activate(false, true);
    EXPECT_EQ(g_app_window.active, 0);
    EXPECT_EQ(g_app_window.minimised, 1);
    EXPECT_EQ(g_app_window.loop_running, 0);
    activate(true, false);
    EXPECT_EQ(g_app_window.active, 1);
    EXPECT_EQ(g_app_window.minimised, 0);
    EXPECT_EQ(g_app_window.loop_running, 1);
}

TEST_F(LoopTest, GameUpdateRunsTheEarlyPassThenTheFullPassInPriorityOrder) {
    Log order;
    CountingUpdateable screens{0, "screens", &order};
    CountingUpdateable clumps{0, "clump", &order, /*early=*/true};
    CountingUpdateable devices{-6000, "devices", &order};
    CountingUpdateable controller{-5000, "controller", &order};
    CountingUpdateable keys{-4000, "keys", &order};
    GameUpdate();
    EXPECT_EQ(order.calls, (std::vector<std::string>{"clump@0", "devices@1", "controller@1", "keys@1",
                                                      "screens@1", "clump@1"}));
    EXPECT_FLOAT_EQ(screens.last_seconds, 0.067f);
    EXPECT_FLOAT_EQ(clumps.last_seconds, 0.067f);
}

TEST_F(LoopTest, RenderDrawsNegativePrioritiesBeforeTheWorldAndTheRestAfter) {
    Log order;
    CountingRenderable cursor{10001, "cursor", &order};
    CountingRenderable sky{-1000, "sky", &order};
    CountingRenderable skirt{-8, "skirt", &order};
    CountingRenderable projectiles{0, "projectiles", &order};
    CountingRenderable land{-900, "land", &order};
    CountingRenderable screens{10000, "screens", &order};
    // On the headless kit the passes run and nothing is shown.
    EXPECT_FALSE(Render(BattleCamera().GetRwCamera()));
    EXPECT_EQ(order.calls,
              (std::vector<std::string>{"sky", "land", "skirt", "projectiles", "screens", "cursor"}));
    EXPECT_FALSE(Render(nullptr));  // no camera: nothing at all
    EXPECT_EQ(order.calls.size(), 6u);
}

TEST_F(LoopTest, TheStatisticsLineShowsTheTickRateOnceASecondOfBattleHasPassed) {
    g_loop.show_statistics = 1;
    UpdateFrameRateClock(67);
    UpdateFrameRateClock(67);
    g_loop.tick_counter = 14;
    g_loop.frame_counter = 13;
    std::string line;
    EXPECT_FALSE(UpdateStatisticsLine(&line));  // no whole second yet
    g_battle_real_time = 1500;
    EXPECT_FALSE(UpdateStatisticsLine(&line));  // rolls the counters, shows nothing yet
    EXPECT_EQ(g_loop.ticks_per_second, 14u);
    EXPECT_EQ(g_loop.frames_per_second, 13u);
    EXPECT_EQ(g_loop.tick_counter, 0u);
    ASSERT_TRUE(UpdateStatisticsLine(&line));
    EXPECT_EQ(line, "FPS 15  1  14  13  0.000000 0");
}

// The battle's own clock: the frame intervals spent on the battle screen
// while the session runs; a paused game, another screen or a window without
// the focus add nothing.
TEST_F(LoopTest, TheBattleRealTimeAddsTheIntervalsOfRunningBattleScreenFrames) {
    struct Case {
        const char* what;
        int screen;
        bool paused;
        bool active;
        bool minimised;
        uint32_t added;
    };
    const Case cases[] = {
        {"battle screen", kScreenTypeBattle, false, true, false, 40},
        {"paused", kScreenTypeBattle, true, true, false, 0},
        {"map preview", kScreenTypeMapPreview, false, true, false, 0},
        {"force purchase", kScreenTypeForcePurchase, false, true, false, 0},
        {"inactive window", kScreenTypeBattle, false, false, false, 0},
        {"minimised window", kScreenTypeBattle, false, true, true, 0},
    };
    for (const Case& c : cases) {
        ScreenType = c.screen;
        session.paused = c.paused;
        g_app_window.active = c.active;
        g_app_window.minimised = c.minimised;
        g_battle_real_time = 1000;
        clock.AdvanceMs(40);
        EXPECT_EQ(UpdateFrameTimer(), c.active && !c.minimised ? 40u : 0u) << c.what;
        EXPECT_EQ(g_battle_real_time, 1000u + c.added) << c.what;
    }
    // Through the loop: three battle passes of 25 ms each.
    ScreenType = kScreenTypeBattle;
    session.paused = false;
    g_app_window = AppWindowState{};
    g_battle_real_time = 0;
    events.on_poll = [&](int n) {
        if (n < 3) clock.AdvanceMs(25);
    };
    QuitAt(3);
    RunMessageLoop(events);
    EXPECT_EQ(g_battle_real_time, 75u);
    ScreenType = 0;
}

}  // namespace
