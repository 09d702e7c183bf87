// timers.cpp -- clocks on the platform clock.
#include "util/timers.h"

#include "platform/clock.h"

// Reads the platform clock in milliseconds and keeps the frame stamp that ResetBattleFrameClock
// sets and FrameStampDelta::Take turns into intervals.
PerformanceTimer g_performance_timer;

uint32_t g_last_frame_stamp = 0;
uint32_t g_battle_real_time = 0;

uint32_t GetTimeMs() { return platform::GetClock().TimeMs(); }

void PerformanceTimer::Initialise() { ticks_per_ms_ = platform::GetClock().PerfFrequency() / 1000; }

uint64_t PerformanceTimer::GetMilliseconds() {
    // Also keeps the division below from dividing by zero before Initialise has run.
    if (ticks_per_ms_ == 0) return GetTimeMs();
    counter_ = platform::GetClock().PerfCounter();
    return counter_ / ticks_per_ms_;
}

void ResetBattleFrameClock() {
    g_battle_real_time = 0;
    g_last_frame_stamp = GetTimeMs();
}

uint32_t FrameStampDelta::Take() {
    uint32_t stamp = g_last_frame_stamp;
    // Unsigned subtraction survives the clock's wrap: from 4294967290 to 4 gives 10.
    uint32_t delta = first_ ? 0 : stamp - previous_;
    first_ = false;
    previous_ = stamp;
    return delta;
}
