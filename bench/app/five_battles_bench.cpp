// The program after five battles, played and left as a player does (main
// menu, battle setup, force purchase, deployment, start, surrender,
// debriefing, continue; ten seconds of battle each): the idle main menu's processor time a tick and
// frame (every thread, the rasteriser's included) fresh and after the five,
// and the resident memory fresh, after the first battle and after the
// fifth. The idle menu runs 15 frames a second: a fifth of a core is
// 13.3 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/program_driver.h"
#include "platform/memory.h"

namespace {

// Ten seconds of each battle.
constexpr int kBattleTicks = 150;

void BM_FiveBattles(benchmark::State& state) {
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    ProgramDriver program;
    std::string why;
    if (!std::getenv("DISPLAY") ||
        !program.StartProgram(data && *data ? data : HG_DATA_DIR,
                              std::filesystem::path(HG_BINARY_DIR) / "bench-output" / "five_battles", &why)) {
        state.SkipWithError(("the program does not start: " + why).c_str());
        return;
    }
    double fresh_ms = 0.0, after_ms = 0.0;
    long fresh_kb = 0, first_kb = 0, after_kb = 0;
    bool played = program.SkipIntro(&why);
    for (auto _ : state) {
        if (!played) break;
        fresh_ms = program.IdleCpuMsPerTick();
        fresh_kb = platform::ResidentKb();
        for (int battle = 1; battle <= 5 && played; ++battle) {
            played = program.PlayAndLeaveABattle(&why, kBattleTicks);
            if (battle == 1) first_kb = platform::ResidentKb();
        }
        after_ms = program.IdleCpuMsPerTick();
        after_kb = platform::ResidentKb();
    }
    program.StopProgram();
    if (!played) {
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["idle_fresh_ms"] = fresh_ms;
    state.counters["idle_after_ms"] = after_ms;
    state.counters["idle_growth_ms"] = after_ms - fresh_ms;
    state.counters["rss_fresh_mb"] = double(fresh_kb) / 1024.0;
    state.counters["rss_first_mb"] = double(first_kb) / 1024.0;
    state.counters["rss_after_mb"] = double(after_kb) / 1024.0;
    state.counters["rss_growth_pct"] = first_kb > 0 ? 100.0 * double(after_kb - first_kb) / double(first_kb) : 0.0;
}
BENCHMARK(BM_FiveBattles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
