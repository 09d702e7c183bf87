// main_loop.h -- the message loop, the game update of one tick and the frame.
//
// The world advances in fixed ticks of the session's turn length (67 ms at
// normal speed). Each loop pass either dispatches one window message or, when
// the accumulated real time reaches a turn, runs exactly one tick and then
// draws one frame. Time comes from platform::GetClock and messages from an
// EventSource, so tests drive the loop with fakes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/window.h"

namespace kit {
class Camera;
}
#include "util/session_link.h"
#include "util/timers.h"

// The loop's state (the shared frame clock lives in util/timers.h).
struct MainLoopState {
    uint32_t frame_interval = 0;    // ms between the last two passes; 0 minimised or inactive
    int32_t tick_accumulator = 0;   // real ms not yet consumed by ticks
    uint32_t tick_counter = 0;      // ticks and frames since the statistics last rolled over
    uint32_t frame_counter = 0;
    uint32_t ticks_per_second = 0;  // the counters when the battle real time crossed a second
    uint32_t frames_per_second = 0;
    uint32_t shown_seconds = 0;     // battle real time / 1000 at the last statistics update
    uint32_t game_ms_total = 0;     // sum of every tick's ms
    float running_seconds = 0.0f;   // the frame-rate clock
    float previous_seconds = 0.0f;
    float frame_rate = 0.0f;
    int32_t show_statistics = 0;    // the console's fps command sets it
    uint64_t total_ticks = 0;       // for the exit line
    uint64_t total_frames = 0;
    // Profiling only: the real seconds the last game update spent in the map
    // manager's and the player manager's updates.
    double computer_update_seconds = 0.0;
};
extern MainLoopState g_loop;

// What the loop runs on until the session manager exists: normal speed,
// never stalled or paused, and game time standing at 0, as no battle can run.
class IdleSession final : public SessionLink {
public:
    int32_t MsPerTurn() const override { return 67; }
    bool Stalled() const override { return false; }
    bool Paused() const override { return false; }
    uint32_t GameTimeMs() const override { return 0; }
    uint32_t GetFrameTimeDelta() override { return delta_.Take(); }
    bool Update() override { return true; }

private:
    FrameStampDelta delta_;
};

// Runs until the quit flag is set or a Quit message is taken; returns that
// message's code (0 when none was taken). Paces on the registered session
// link (start-up registers one before the loop runs).
int RunMessageLoop(platform::EventSource& events);

// Posts a Quit message for the loop (PostQuitMessage / PostMessage WM_QUIT).
void PostQuit(int code);

// The frame interval of this pass (also stored).
uint32_t UpdateFrameTimer();
// One tick on the registered session link: the frame-rate clock, then the
// turn (game/turn.h: the battle's tick and the session's step). Returns the
// turn length the tick uses up (read before the session's step, which may
// change the speed for the next tick).
int32_t GameUpdate();
void UpdateFrameRateClock(int32_t ms);
// One frame on the kit camera: clear, the render passes around the start
// world, the statistics; returns whether the picture was shown.
bool Render(kit::Camera* camera);
// The statistics line, while it is switched on.
void DrawStatistics();
// The statistics: formats the line into *line when there is
// one to show (true) and rolls the per-second counters.
bool UpdateStatisticsLine(std::string* line);
