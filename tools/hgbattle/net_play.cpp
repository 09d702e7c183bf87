// net_play.cpp -- the soak measures of a network run (see net_play.h).
#include "net_play.h"

#include <fstream>
#include <sstream>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "runner_output.h"

// Gathers the figures of a long run. ResidentKb looks for the VmRSS line of the process status
// file and gives 0 when the file, the line or its number is absent. SoakMeter::Tick keeps the
// waits and one early memory sample, and Line prints them beside a fresh sample.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        std::istringstream words(line.substr(6));
        long kb = 0;
        return words >> kb ? kb : 0;
    }
    return 0;
}

void SoakMeter::Tick(int tick, uint32_t now_ms) {
    ++ticks_;
    // The first tick's wait is the load and the join, not a stall.
    if (started_) {
        // Unsigned subtraction survives one wrap of the clock: from 4294967290 to 10 is 16 ms.
        const uint32_t waited = now_ms - last_ms_;
        if (waited > longest_ms_) longest_ms_ = waited;
        if (waited > kStallMs) ++stalls_;
    }
    started_ = true;
    last_ms_ = now_ms;
    if (tick == first_minute_tick_) rss_first_minute_ = ResidentKb();
}

std::string SoakMeter::Line() const {
    std::ostringstream s;
    s << "soak ticks " << ticks_ << " longest_wait_ms " << longest_ms_ << " waits_over_2s " << stalls_
      << " rss_first_minute_kb " << rss_first_minute_ << " rss_end_kb " << ResidentKb();
    // Indexed by side, so the test for side 0 or 1 below also keeps the index in range.
    int fit[2] = {0, 0};
    hgbattle::ReadGameBattle([&] {
        for (int i = 0; i < kBattleRecords; ++i)
            if (const soldier* u = g_soldiers[i]; u && u->fit_or_wounded() && (u->side == 0 || u->side == 1))
                ++fit[u->side];
    });
    s << " fit0 " << fit[0] << " fit1 " << fit[1];
    return s.str();
}
