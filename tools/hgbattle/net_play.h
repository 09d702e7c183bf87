// net_play.h -- what a long network run of the runner measures beside the
// hashes (--soak): the longest wall-clock wait from one tick to the next, the
// waits past 2 s, and the resident memory after the first minute of game
// time and at the end.
#pragma once
#include <cstdint>
#include <string>

// This process's resident memory in KiB (0 when it cannot be read).
long ResidentKb();

class SoakMeter {
public:
    // first_minute_tick: the tick on which a minute of game time has passed.
    explicit SoakMeter(int first_minute_tick) : first_minute_tick_(first_minute_tick) {}
    // After each tick, with the wall clock's milliseconds.
    void Tick(int tick, uint32_t now_ms);
    // "soak ticks N longest_wait_ms N waits_over_2s N rss_first_minute_kb N
    // rss_end_kb N fit0 N fit1 N" (the men fit or wounded on each side, of
    // the loaded battle)
    std::string Line() const;

    static constexpr uint32_t kStallMs = 2000;

private:
    int first_minute_tick_;
    int ticks_ = 0;
    bool started_ = false;
    uint32_t last_ms_ = 0, longest_ms_ = 0;
    int stalls_ = 0;
    long rss_first_minute_ = 0;
};
