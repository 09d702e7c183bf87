// A fake clock, scripted window messages, a fake session and counting
// registry entries, to drive the message loop pass by pass.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/main_loop.h"
#include "interface/camera.h"
#include "platform/kit/engine.h"
#include "platform/clock.h"
#include "util/app_state.h"
#include "util/session_link.h"
#include "util/timers.h"
#include "world/registry.h"

// Window messages in script order. Before answering each poll it calls the
// pass hook with the number of polls so far, so a test can move the clock,
// queue messages or set the quit flag at a given pass.
class ScriptedEvents : public platform::EventSource {
public:
    std::deque<platform::WindowEvent> queue;
    std::function<void(int poll)> on_poll = [](int) {};
    std::function<void()> on_wait = [] {};
    int polls = 0;
    int waits = 0;

    bool PollEvent(platform::WindowEvent& out) override {
        if (polls > 10000) {  // a script that never ends its loop
            ADD_FAILURE() << "the loop did not end";
            g_app_settings.quit = 1;
        }
        on_poll(polls++);
        if (queue.empty()) return false;
        out = queue.front();
        queue.pop_front();
        return true;
    }
    void WaitEvent() override {
        ++waits;
        on_wait();
    }
    // The timed waits, their lengths in order; the fake clock stands still.
    std::vector<uint32_t> timed_waits;
    std::function<void(uint32_t ms)> on_timed_wait = [](uint32_t) {};
    void WaitEventFor(uint32_t ms) override {
        timed_waits.push_back(ms);
        on_timed_wait(ms);
    }
    void Push(platform::WindowEvent::Type type, bool active = false, bool minimised = false) {
        platform::WindowEvent e;
        e.type = type;
        e.active = active;
        e.minimised = minimised;
        queue.push_back(e);
    }
};

class FakeSession : public SessionLink {
public:
    int32_t ms_per_turn = 67;
    bool stalled = false;
    bool paused = false;
    uint32_t game_time = 0;
    int delta_calls = 0;
    int updates = 0;

    int32_t MsPerTurn() const override { return ms_per_turn; }
    bool Stalled() const override { return stalled; }
    bool Paused() const override { return paused; }
    uint32_t GameTimeMs() const override { return game_time; }
    uint32_t GetFrameTimeDelta() override {
        ++delta_calls;
        return delta.Take();
    }
    bool Update() override {
        ++updates;
        return true;
    }
    int away_answers = 0;
    void AnswerWhileAway() override { ++away_answers; }
    FrameStampDelta delta;
};

// Records every call, in order, into a shared log.
struct Log {
    std::vector<std::string> calls;
};

class CountingUpdateable : public Updateable {
public:
    CountingUpdateable(int priority, const char* name, Log* log, bool early = false)
        : Updateable(priority, name), log_(log) {
        if (early) SetFirstPass(1);
    }
    void Update(float seconds) override {
        ++calls;
        last_seconds = seconds;
        if (log_) log_->calls.push_back(std::string(GetName()) + "@" + std::to_string(CurrentPass()));
    }
    int calls = 0;
    float last_seconds = -1.0f;

private:
    Log* log_;
};

class CountingRenderable : public Renderable {
public:
    CountingRenderable(int priority, const char* name, Log* log) : Renderable(priority, name), log_(log) {}
    void Render() override {
        ++calls;
        if (log_) log_->calls.push_back(GetName());
    }
    int calls = 0;

private:
    Log* log_;
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        clock.SetMs(10000);
        g_loop = MainLoopState{};
        g_app_window = AppWindowState{};
        g_app_settings = AppSettings{};
        g_mouse_wheel = MouseWheelRecord{};
        g_battle_real_time = 0;
        g_last_frame_stamp = clock.TimeMs();
        SetSessionLink(&session);
        // Frames draw on the battle camera, here on the headless kit (a
        // test may run SetUp again).
        if (!kit::EngineDevice()) {
            ASSERT_TRUE(kit::EngineInit());
            ASSERT_TRUE(kit::EngineOpen(nullptr));
            ASSERT_TRUE(kit::EngineStart());
        }
        if (!BattleCamera().GetRwCamera()) {
            ASSERT_TRUE(BattleCamera().Create(1024, 768, true));
        }
    }
    void TearDown() override {
        BattleCamera().Destroy();
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        SetSessionLink(nullptr);
        platform::SetClock(nullptr);
    }
    // Ends the loop at the given poll.
    void QuitAt(int poll) {
        auto before = events.on_poll;
        events.on_poll = [before, poll](int n) {
            before(n);
            if (n == poll) g_app_settings.quit = 1;
        };
    }

    platform::FakeClock clock;
    ScriptedEvents events;
    FakeSession session;
    Log log;
    CountingUpdateable input{-6000, "input", nullptr};
    CountingRenderable frame{10000, "frames", nullptr};
};
