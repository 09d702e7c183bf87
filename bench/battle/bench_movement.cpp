// Units moving, headless on one core, through the golden runner: the
// largest battle (280 men of Bocage) crossing the map from both edges.
//  - the battle's share of each tick (the game update: the unit ticks with
//    their models, movement and plans, and the model instances' update) over
//    1500 ticks: p50, p95, max, and the paths planned in a tick;
//  - 40 units planning at once on that map, beyond what the path search
//    itself takes;
//  - the runner's whole run of 280 men over 4000 ticks with its hash of the
//    battle state after every tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <vector>

#include "battle/bound_state.h"
#include "battle/map_grid.h"
#include "battle/movement.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "platform/paths.h"
#include "runner.h"

namespace {

RunnerOptions Bocage(int ticks) {
    RunnerOptions o;
    o.scenario = "Bocage";
    o.seed = 1;
    o.tick_ms = 67;
    o.ticks = ticks;
    o.orders = std::string(HG_SOURCE_DIR) + "/tests/golden/battle/bocage.orders";
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    o.data = env && *env ? env : HG_DATA_DIR;
    return o;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_BattleStep280Crossing(benchmark::State& state) {
    for (auto _ : state) {
        RunnerOptions o = Bocage(1500);
        std::vector<double> seconds;
        std::vector<int64_t> plans;
        o.update_seconds = &seconds;
        int64_t before = path_plans_made();
        o.on_tick = [&](int) {
            plans.push_back(path_plans_made() - before);
            before = path_plans_made();
        };
        std::ostringstream out, err;
        if (RunBattleCase(o, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        state.counters["p50_ms"] = Percentile(seconds, 0.50) * 1000.0;
        state.counters["p95_ms"] = Percentile(seconds, 0.95) * 1000.0;
        state.counters["max_ms"] = Percentile(seconds, 1.0) * 1000.0;
        state.counters["mean_plans"] = double(std::accumulate(plans.begin(), plans.end(), int64_t(0))) / 1500.0;
        state.counters["max_plans"] = double(*std::max_element(plans.begin(), plans.end()));
    }
}
BENCHMARK(BM_BattleStep280Crossing)->Iterations(1)->Unit(benchmark::kMillisecond);

// At tick 600 of the crossing, 40 men each plan a path about 60 units ahead,
// and the same searches are timed alone.
void BM_FortyPlansInATick(benchmark::State& state) {
    for (auto _ : state) {
        RunnerOptions o = Bocage(601);
        double plans_s = 0.0, search_s = 0.0;
        o.on_tick = [&](int tick) {
            if (tick != 600) return;
            std::vector<soldier*> men;
            for (int i = 0; i < kBattleRecords && men.size() < 40; i += 7)
                if (soldier* u = g_soldiers[i]; u && !u->rider) men.push_back(u);
            auto goal_of = [](const soldier& u, float g[3]) {
                g[0] = std::clamp(u.position[0] + 40.0f, 10.0f, 350.0f);
                g[1] = u.position[1];
                g[2] = std::clamp(u.position[2] + (u.side == 0 ? 45.0f : -45.0f), 10.0f, 350.0f);
            };
            // The searches alone first, each from the unit's cell as its plan
            // will make it (its own cell and goal left open), then the plans.
            const GridFrame& f = g_map_grid->frame;
            auto t0 = std::chrono::steady_clock::now();
            for (soldier* u : men) {
                float g[3];
                goal_of(*u, g);
                g_path_grid->current_unit = u;
                LeaveCell(u->occupied_cell, *u);
                const int from[2] = {int((u->position[0] - f.origin[0]) * f.inverse),
                                     int((u->position[2] - f.origin[2]) * f.inverse)};
                const int to[2] = {int((g[0] - f.origin[0]) * f.inverse), int((g[2] - f.origin[2]) * f.inverse)};
                PathRecord route;
                for (int slice = 0; slice < 2 && !FindPath(route, *g_path_grid, from, to, kPathMaxSteps); ++slice) {
                }
                EnterCell(u->occupied_cell, *u);
            }
            search_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            t0 = std::chrono::steady_clock::now();
            for (soldier* u : men) {
                float g[3];
                goal_of(*u, g);
                u->plan_path_move(u->position, g);
            }
            plans_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        std::ostringstream out, err;
        if (RunBattleCase(o, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        state.counters["plans_ms"] = plans_s * 1000.0;
        state.counters["searches_ms"] = search_s * 1000.0;
        state.counters["beyond_search_ms"] = (plans_s - search_s) * 1000.0;
    }
}
BENCHMARK(BM_FortyPlansInATick)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Runner280Men4000Ticks(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunBattleCase(Bocage(4000), out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
    }
}
BENCHMARK(BM_Runner280Men4000Ticks)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
