// timers.cpp -- clocks on the platform clock, game time from the session link.
#include "util/timers.h"

#include "platform/clock.h"
#include "util/session_link.h"

PerformanceTimer g_performance_timer;

uint32_t g_last_frame_stamp = 0;
uint32_t g_battle_real_time = 0;
int32_t g_frame_ms = 0;
float g_frame_seconds = 0.0f;

uint32_t GetTimeMs() { return platform::GetClock().TimeMs(); }

void PerformanceTimer::Initialise() { ticks_per_ms_ = platform::GetClock().PerfFrequency() / 1000; }

uint64_t PerformanceTimer::GetMilliseconds() {
    if (ticks_per_ms_ == 0) return GetTimeMs();
    counter_ = platform::GetClock().PerfCounter();
    return counter_ / ticks_per_ms_;
}

namespace {

uint32_t SessionGameTime() {
    SessionLink* s = GetSessionLink();
    return s ? s->GameTimeMs() : 0;
}

}  // namespace

GameTimer::GameTimer(int32_t interval_ms) : GameTimer(interval_ms, SessionGameTime()) {}

uint32_t GameTimer::Reset() { return Reset(SessionGameTime()); }

uint32_t GameTimer::Elapsed() const { return Elapsed(SessionGameTime()); }

void ResetBattleFrameClock() {
    g_battle_real_time = 0;
    g_last_frame_stamp = GetTimeMs();
}

uint32_t FrameStampDelta::Take() {
    uint32_t stamp = g_last_frame_stamp;
    uint32_t delta = first_ ? 0 : stamp - previous_;
    first_ = false;
    previous_ = stamp;
    return delta;
}
