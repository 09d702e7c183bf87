// clock.cpp -- the real clock on SDL's timers.
#include "platform/clock.h"

#include <SDL.h>

#include <chrono>

namespace platform {
namespace {

class RealClock final : public Clock {
public:
    uint32_t TimeMs() override { return SDL_GetTicks(); }
    uint64_t PerfCounter() override { return SDL_GetPerformanceCounter(); }
    uint64_t PerfFrequency() override { return SDL_GetPerformanceFrequency(); }
};

RealClock g_real;
Clock* g_clock = nullptr;

}  // namespace

// The choice is made anew at each call, so a reference taken before SetClock goes on naming the
// earlier clock.
Clock& GetClock() { return g_clock ? *g_clock : g_real; }
void SetClock(Clock* clock) { g_clock = clock; }
void SleepMs(uint32_t ms) { SDL_Delay(ms); }

// The epoch of steady_clock is unspecified, so only the difference between two readings means
// anything; fractions of a microsecond are cut off.
uint64_t MonotonicMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace platform
