// timers.h -- the program's three clocks and the loop's shared frame clock.
//
// Real time (GetTimeMs, PerformanceTimer) paces the loop and makes seeds; it
// must never decide anything in the battle. Game time (GameTimer) is the
// session's running total of turn lengths, the same on both lockstep machines.
#pragma once
#include <cstdint>

// Multimedia time in milliseconds (timeGetTime at 1 ms resolution), wrapping
// at 2^32.
uint32_t GetTimeMs();

// The performance counter in milliseconds. One process-wide instance.
class PerformanceTimer {
public:
    // Ticks per millisecond = counter frequency / 1000. Once, at start-up.
    void Initialise();
    // Counter / ticks per millisecond (callers use the low 32 bits). Falls
    // back on the multimedia clock where there is no counter.
    uint64_t GetMilliseconds();

private:
    uint64_t counter_ = 0;
    uint64_t ticks_per_ms_ = 0;
};
extern PerformanceTimer g_performance_timer;

// A start and an interval on game time. The rule of every user: when
// Elapsed(now) >= interval (unsigned), act, maybe change the interval, and
// Reset(now). Interval 0 therefore fires at the first test. `now` is always
// the game time the caller was handed (the battle its turn, the computer
// player its update): no timer reads the session's clock itself.
class GameTimer {
public:
    GameTimer(int32_t interval_ms, uint32_t now) : start(now), interval(interval_ms) {}

    // start = now; returns it.
    uint32_t Reset(uint32_t now) { return start = now; }
    // Game time since the start, modulo 2^32: a game time that restarted below
    // the start (a new battle) reads huge, so the timer is due at once.
    uint32_t Elapsed(uint32_t now) const { return now - start; }
    bool Due(uint32_t now) const { return Elapsed(now) >= static_cast<uint32_t>(interval); }

    uint32_t start = 0;
    int32_t interval = 0;
};

// The message loop's frame clock, kept here because the session manager and
// the battle loader below the loop read and reset it.
extern uint32_t g_last_frame_stamp;  // GetTimeMs of the previous loop pass
extern uint32_t g_battle_real_time;  // ms of frame intervals on the battle screen, unpaused

// When a battle starts: battle real time 0, last frame stamp now.
void ResetBattleFrameClock();

// The milliseconds the frame stamp moved since the previous Take (0 on the
// first): what the session hands the loop's tick accumulator.
class FrameStampDelta {
public:
    uint32_t Take();

private:
    uint32_t previous_ = 0;
    bool first_ = true;
};
