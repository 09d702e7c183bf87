// The computer player's cost, headless on one core, through the golden
// runner: the largest battle (Bocage, every kind of group on both sides)
// with the computer playing both sides for five minutes of game time. The
// figures are the real seconds of both managers' updates in each game
// update: the mean over the ticks after the set-up, the worst of them (the
// tick on which every task force acts first is among them) and the set-up
// tick itself (the battle screen opens: both players collect their groups,
// build their task forces and plan their deployment).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <vector>

#include "runner.h"

namespace {

// The runner opens the battle screen on tick 12; both set-ups run on the next.
constexpr size_t kSetUpTick = 13;

void BM_ComputerBothSidesLargestBattle(benchmark::State& state) {
    for (auto _ : state) {
        RunnerOptions o;
        o.scenario = "Bocage";
        o.seed = 1;
        o.tick_ms = 67;
        o.ticks = 4520;
        o.computer = true;
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        o.data = env && *env ? env : HG_DATA_DIR;
        std::vector<double> seconds;
        o.computer_seconds = &seconds;
        std::ostringstream out, err;
        if (RunBattleCase(o, out, err) != 0 || seconds.size() <= kSetUpTick + 1) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        const std::vector<double> running(seconds.begin() + kSetUpTick + 1, seconds.end());
        const double sum = std::accumulate(running.begin(), running.end(), 0.0);
        state.counters["mean_us"] = sum / double(running.size()) * 1e6;
        state.counters["worst_running_ms"] = *std::max_element(running.begin(), running.end()) * 1e3;
        state.counters["setup_tick_ms"] = seconds[kSetUpTick] * 1e3;
        state.counters["ticks"] = double(seconds.size());
    }
}
BENCHMARK(BM_ComputerBothSidesLargestBattle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
