// The cost of the battle digest the two machines of a network battle compare
// once a frame, on the largest battle (Bocage, 280 men), measured through the
// golden runner a minute into the fighting, with the computer on both sides.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "net/session_manager.h"
#include "runner.h"

namespace {

constexpr int kMeasureTick = 1500;
constexpr int kDigests = 200;

void BM_BattleDigestLargestBattle(benchmark::State& state) {
    for (auto _ : state) {
        RunnerOptions o;
        o.scenario = "Bocage";
        o.seed = 1;
        o.tick_ms = 67;
        o.ticks = kMeasureTick + 1;
        o.computer = true;
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        o.data = env && *env ? env : HG_DATA_DIR;
        double seconds = -1.0;
        uint64_t sink = 0;
        o.on_tick = [&](int tick) {
            if (tick != kMeasureTick) return;
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kDigests; ++i) sink ^= HG_Net::g_session_manager->DigestOfBattle();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kDigests;
        };
        std::ostringstream out, err;
        if (RunBattleCase(o, out, err) != 0 || seconds < 0.0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        benchmark::DoNotOptimize(sink);
        state.counters["digest_us"] = seconds * 1e6;
        // At 67 ms a turn and a frame every 10 turns.
        state.counters["share_of_frame_pct"] = seconds / 0.670 * 100.0;
    }
}
BENCHMARK(BM_BattleDigestLargestBattle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
