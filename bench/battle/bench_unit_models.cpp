// The units' models and animation, headless on one core: 280 men loading
// their models and first clips, a clip change within a model, and the tick
// of 280 men resting, walking their splines, turning and blending, each
// changing clip every two seconds or so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "battle/battle.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/unit_models.h"
#include "battle/weapons.h"
#include "models/plugins.h"
#include "models/unit_model_files.h"
#include "platform/kit/engine.h"
#include "platform/kit/spline.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/random_draws.h"
#include "world/registry.h"

namespace {

constexpr int kUnits = 280;
constexpr int kTickMs = 67;

bool Ready() {
    static const bool ready = [] {
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        const std::string dir = env && *env ? env : HG_DATA_DIR;
        if (!platform::PathExists(dir + "/.complete")) {
            std::fprintf(stderr, "bench_unit_models: no data set in %s (make data)\n", dir.c_str());
            return false;
        }
        platform::SetDataFolder(dir);
        platform::SetSaveFolder(dir);
        platform::SetDebugHook([](const char*) {});
        RegisterBattleClasses();
        load_game_databases();
        return kit::EngineInit() && models::AttachModelPlugins();
    }();
    return ready;
}

// A new battle's worth of men of both sides, of every infantry class, placed
// in a block; their models are not loaded yet.
std::vector<soldier*> MakeUnits() {
    free_battle_records();
    if (!g_scenario) {
        g_scenario = new scenario;
        g_scenario->AddRef();
    }
    seed_random_draws(1944);
    std::vector<int> classes;
    for (int r = 0; r < unit_class_table->count; ++r) classes.push_back(unit_class_table->class_rows[r][unit_word::kClassId]);
    std::vector<soldier*> units;
    for (int i = 0; i < kUnits; ++i) {
        const int id = classes[size_t(i) % classes.size()];
        const int index = g_scenario->add_soldier(id, false);
        soldier& u = *g_soldiers[index];
        u.index = index;
        u.side = id >= 12000 ? 1 : 0;
        const int row = unit_class_table->class_rows[unit_class_index_from_id(id)][unit_word::kWeapons];
        u.weapon_class = std::max(0, weapon_word_of(row, weapon_word::kAnimClass));
        u.anim.stance = 1 + i % 2;
        u.current_action = UNIT_ACT_REST;
        u.position[0] = 100.0f + 3.0f * float(i % 20);
        u.position[2] = 100.0f + 3.0f * float(i / 20);
        units.push_back(&u);
    }
    return units;
}

void BM_UnitModelsAtLoad(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no data set");
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<soldier*> units = MakeUnits();  // also empties the battle's file caches
        state.ResumeTiming();
        for (soldier* u : units) u->set_animation(clip_no::RANDOM_REST);
    }
    state.counters["fallbacks"] = double(models::FallbackCount());
    free_battle_records();
}
BENCHMARK(BM_UnitModelsAtLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ClipChangeWithinAModel(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no data set");
    std::vector<soldier*> units = MakeUnits();
    soldier& u = *units[0];
    u.weapon_class = 0;
    u.anim.stance = 2;
    // Both clips read once in this battle.
    u.set_animation(41);
    u.set_animation(44);
    bool rest = true;
    for (auto _ : state) {
        u.clear_actions();
        u.set_animation(rest ? 41 : 44);
        rest = !rest;
    }
    free_battle_records();
}
BENCHMARK(BM_ClipChangeWithinAModel)->Unit(benchmark::kMicrosecond);

// 280 men: a quarter rest, a quarter walk their splines, a quarter turn, a
// quarter stand aimed; every ~2 s each changes clip (some of the changes skip a
// transition and blend). One iteration plays 1500 ticks; the counters give
// the tick's p50, p95 and maximum, the clip choice and the animation of
// every man and the models' early update pass included.
void BM_UnitAnimationTick(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no data set");
    unit_tick_ms() = kTickMs;
    std::vector<soldier*> units = MakeUnits();
    for (soldier* u : units) u->set_animation(clip_no::RANDOM_REST);
    auto start_walk = [](soldier& u) {
        u.current_action = UNIT_ACT_MOVE_AVG;
        const float x = u.position[0], z = u.position[2];
        u.path.spline = kit::Spline::Create({{x, 0, z}, {x + 20, 0, z + 5}, {x + 40, 0, z}});
        u.path.length = 41.0f;
        u.path.covered = 0.001f;
        u.anim.path_direction = 1;
    };
    std::vector<double> ticks;
    for (auto _ : state) {
        ticks.clear();
        for (int t = 0; t < 1500; ++t) {
            // What the decisions would do, outside the measured tick.
            for (size_t i = 0; i < units.size(); ++i) {
                soldier& u = *units[i];
                const int role = int(i % 4);
                if ((t + int(i) * 7) % 30 != 0) continue;  // each man every 30 ticks (2 s)
                u.clear_actions();
                switch (role) {
                    case 0: u.current_action = (t / 30) % 2 ? UNIT_ACT_REST : UNIT_ACT_COWER; break;
                    case 1: if (!u.path.spline) start_walk(u); break;
                    case 2:
                        u.current_action = UNIT_ACT_TURN;
                        u.desired_heading = hgm::fmod(u.heading + 2.0f, 2.0f * hgm::kPiF);
                        u.anim.turn_side = 0;
                        break;
                    default:
                        // A skipped transition: the clip request folds into a blend.
                        u.add_action(UNIT_ACT_GROUP, 3, -300, 0);
                        u.add_action(UNIT_ACT_REST, -1, 200, 0);
                        u.current_action = (t / 30) % 2 ? UNIT_ACT_AIM : UNIT_ACT_REST;
                        break;
                }
            }
            const auto t0 = std::chrono::steady_clock::now();
            for (soldier* u : units) {
                u->choose_action_animation();
                const float stride = u->path.spline ? 1.5f : 0.0f;
                u->animate(stride * 0.067f);
            }
            Updateable::UpdateAll(0.067f, 0);
            const auto t1 = std::chrono::steady_clock::now();
            ticks.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    std::sort(ticks.begin(), ticks.end());
    state.counters["p50_us"] = ticks[ticks.size() / 2];
    state.counters["p95_us"] = ticks[ticks.size() * 95 / 100];
    state.counters["max_us"] = ticks.back();
    state.counters["fallbacks"] = double(models::FallbackCount());
    free_battle_records();
    unit_tick_ms() = 0;
}
BENCHMARK(BM_UnitAnimationTick)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
