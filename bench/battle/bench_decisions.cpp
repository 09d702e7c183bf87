// The decisions' share of the battle step, headless on one core through the
// golden runner (fixed seed, 50 ms ticks): each generated battle from its
// load, its groups sent toward the enemy on the first turn by its script.
// Per battle: mean, p50, p95, p99 and max of the tick (the game update, the
// battle step within it), the same for the ticks of the group phase apart,
// and per tick the unit decisions, sight tests and paths planned.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/decisions.h"
#include "battle/movement.h"
#include "runner.h"

namespace {

RunnerOptions Case(const char* scenario, const char* script, int ticks) {
    RunnerOptions o;
    o.scenario = scenario;
    o.seed = 1;
    o.tick_ms = 50;
    o.ticks = ticks;
    o.orders = std::string(HG_SOURCE_DIR) + "/tests/golden/battle/" + script;
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    o.data = env && *env ? env : HG_DATA_DIR;
    return o;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void Report(benchmark::State& state, const char* prefix, const std::vector<double>& seconds) {
    const std::string p = prefix;
    const double mean = seconds.empty() ? 0.0 : std::accumulate(seconds.begin(), seconds.end(), 0.0) / double(seconds.size());
    state.counters[p + "mean_ms"] = mean * 1000.0;
    state.counters[p + "p50_ms"] = Percentile(seconds, 0.50) * 1000.0;
    state.counters[p + "p95_ms"] = Percentile(seconds, 0.95) * 1000.0;
    state.counters[p + "p99_ms"] = Percentile(seconds, 0.99) * 1000.0;
    state.counters[p + "max_ms"] = Percentile(seconds, 1.0) * 1000.0;
}

void RunCase(benchmark::State& state, const char* scenario, const char* script) {
    constexpr int kTicks = 2400;  // two minutes of game time
    for (auto _ : state) {
        RunnerOptions o = Case(scenario, script, kTicks);
        std::vector<double> seconds;
        std::vector<int> group_ticks;
        int64_t groups_before = 0, plans_before = path_plans_made();
        int64_t plans = 0;
        o.update_seconds = &seconds;
        o.on_tick = [&](int tick) {
            const DecisionCounts& c = decision_counts();
            if (c.group_decisions != groups_before) group_ticks.push_back(tick);
            groups_before = c.group_decisions;
            plans += path_plans_made() - plans_before;
            plans_before = path_plans_made();
        };
        DecisionCounts end;
        o.on_end = [&] { end = decision_counts(); };
        std::ostringstream out, err;
        if (RunBattleCase(o, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        std::vector<double> unit_phase, group_phase;
        size_t g = 0;
        for (size_t t = 0; t < seconds.size(); ++t) {
            if (g < group_ticks.size() && group_ticks[g] == int(t)) {
                group_phase.push_back(seconds[t]);
                ++g;
            } else {
                unit_phase.push_back(seconds[t]);
            }
        }
        Report(state, "", seconds);
        Report(state, "group_phase_", group_phase);
        state.counters["unit_phase_p95_ms"] = Percentile(unit_phase, 0.95) * 1000.0;
        state.counters["decisions_per_tick"] = double(end.unit_decisions) / double(kTicks);
        state.counters["sight_tests_per_tick"] = double(end.sight_tests) / double(kTicks);
        state.counters["plans_per_tick"] = double(plans) / double(kTicks);
    }
}

void BM_DecisionsCourse(benchmark::State& state) { RunCase(state, "Course", "course.orders"); }
BENCHMARK(BM_DecisionsCourse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DecisionsCrossroads(benchmark::State& state) { RunCase(state, "Crossroads", "crossroads.orders"); }
BENCHMARK(BM_DecisionsCrossroads)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DecisionsBocage280(benchmark::State& state) { RunCase(state, "Bocage", "bocage.orders"); }
BENCHMARK(BM_DecisionsBocage280)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
