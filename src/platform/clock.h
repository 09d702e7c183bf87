// clock.h -- the multimedia millisecond clock and the performance counter.
//
// Real time is only for pacing the main loop and for seeds; game time comes
// from the session's turns. Tests install a FakeClock to drive time by hand.
#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 (timeGetTime).
    virtual uint32_t TimeMs() = 0;
    // High-resolution counter and its ticks per second (0 when there is none).
    virtual uint64_t PerfCounter() = 0;
    virtual uint64_t PerfFrequency() = 0;
};

// The clock every caller reads. Defaults to the real clock.
Clock& GetClock();
// Replaces the clock (tests); nullptr restores the real one. Not owned.
void SetClock(Clock* clock);

// Atomic: a transport's service thread reads the clock it was given while
// the test moves it.
class FakeClock final : public Clock {
public:
    uint32_t TimeMs() override { return ms_; }
    uint64_t PerfCounter() override { return perf_; }
    uint64_t PerfFrequency() override { return freq_; }

    void SetMs(uint32_t ms) { ms_ = ms; }
    void AdvanceMs(uint32_t ms) { ms_ += ms; perf_ += uint64_t(ms) * freq_ / 1000; }
    void SetPerf(uint64_t counter, uint64_t freq) { perf_ = counter; freq_ = freq; }

private:
    std::atomic<uint32_t> ms_{0};
    std::atomic<uint64_t> perf_{0};
    std::atomic<uint64_t> freq_{1000000};
};

// Puts the thread to sleep for a few milliseconds (idle waits only).
void SleepMs(uint32_t ms);

// Real time in microseconds from an arbitrary start, never set back: for
// bounded waits (a join, a shutdown, a test), never for the game.
uint64_t MonotonicMicros();

}  // namespace platform
