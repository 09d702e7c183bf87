// Vehicles on one core, headless, on the generated databases:
//  - a round through a half-track's armour resolved with its crew losses,
//    the crew put to the stations again and the group recounted;
//  - the crew assignment and the recount alone;
//  - whether a station's weapon bears on a heading.
// Each benchmark first plays its case twice from the same seed and refuses
// to time it when the two digests differ.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/strategic_link.h"
#include "platform/paths.h"
#include "util/random_draws.h"
#include "util/util.h"

namespace {

bool UseGeneratedData() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    std::string dir = env && *env ? env : HG_DATA_DIR;
    if (!platform::PathExists(dir + "/.complete")) {
        std::fprintf(stderr, "bench_vehicles: no data set in %s (make data)\n", dir.c_str());
        return false;
    }
    platform::SetDataFolder(dir);
    platform::SetSaveFolder(dir);
    return true;
}

// A battle of two groups: the vehicle group of the type and a rifle squad
// of the other side to shoot at it.
struct VehicleBattle {
    AIOptionsC options;
    full_group* group = nullptr;
    vehicle* v = nullptr;
    soldier* shooter = nullptr;

    explicit VehicleBattle(int type_id) {
        static bool registered = false;
        if (!registered) {
            HG_Util::RegisterClasses();
            RegisterBattleClasses();
            load_game_databases();
            registered = true;
        }
        g_options = &options;
        game_battle().End({});
        start_game_battle();
        g_scenario = new scenario;
        g_scenario->AddRef();
        group = Make(type_id, 0);
        v = group->vehicle_record;
        shooter = Make(1201, 1)->first_unit;
    }
    ~VehicleBattle() {
        game_battle().End({});
        g_options = nullptr;
    }
    static full_group* Make(int type_id, int side) {
        const int i = g_scenario->add_group();
        full_group& g = *g_groups[i];
        g.reset();
        g.index = i;
        g.player = g.side = side;
        g.type_row = group_type_index_from_key(type_id);
        g.type_id = type_id;
        g.setup_from_type(type_id, nullptr);
        return &g;
    }

    // Everyone back at his station, the vehicle as new.
    void Restore() {
        std::fill(std::begin(v->station_out), std::end(v->station_out), uint8_t(0));
        v->damaged = v->immobilised = v->destroyed = v->abandoned = 0;
        v->crew_count = 0;
        group->out_state = 0;
        group->for_each_unit([this](soldier& u) {
            u.state = kFit;
            if (u.rider) ++v->crew_count;
        });
        for (int code = 0; code < vehicle::kStations; ++code)
            if (weapon_instance* w = g_weapon_instances[v->weapons[code]]) w->flags &= uint8_t(~kWeaponOut);
        v->assign_crew();
    }

    uint64_t Digest() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](int64_t x) { h = (h ^ uint64_t(x)) * 1099511628211ull; };
        mix(v->crew_count);
        mix(v->damaged + 2 * v->immobilised + 4 * v->destroyed + 8 * v->abandoned);
        for (int o : v->occupants) mix(o);
        mix(group->fit_count);
        mix(g_random_draws.first);
        mix(g_random_draws.second);
        return h;
    }
};

// A .50 round into the side of the M3 half-track: through, as a rule, and
// men lost.
void Shot(VehicleBattle& b) {
    const float dir[3] = {-200.0f, 0.0f, 5.0f};
    b.v->take_round(dir, 4.71f, 4, 60, 0, b.shooter);
}

void BM_ShotAtVehicleWithCrewLosses(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    VehicleBattle b(113);
    if (!b.v) return state.SkipWithError("no vehicle");
    uint64_t digests[2] = {0, 0};
    for (uint64_t& d : digests) {
        seed_random_draws(7);
        for (int i = 0; i < 64; ++i) {
            b.Restore();
            Shot(b);
            d = d * 31 + b.Digest();
        }
    }
    if (digests[0] != digests[1]) return state.SkipWithError("two runs differ");
    seed_random_draws(7);
    int64_t losses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Restore();
        const int before = b.v->crew_count;
        state.ResumeTiming();
        Shot(b);
        losses += before - b.v->crew_count;
    }
    state.counters["men_lost_per_shot"] = double(losses) / double(state.iterations());
}
BENCHMARK(BM_ShotAtVehicleWithCrewLosses)->Unit(benchmark::kNanosecond);

void BM_AssignCrewAndRecount(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    VehicleBattle b(113);
    if (!b.v) return state.SkipWithError("no vehicle");
    uint64_t digests[2] = {0, 0};
    for (uint64_t& d : digests) {
        b.v->assign_crew();
        b.group->recount();
        d = b.Digest();
    }
    if (digests[0] != digests[1]) return state.SkipWithError("two runs differ");
    for (auto _ : state) {
        b.v->assign_crew();
        b.group->recount();
        benchmark::DoNotOptimize(b.v->occupants[0]);
    }
}
BENCHMARK(BM_AssignCrewAndRecount)->Unit(benchmark::kNanosecond);

void BM_WeaponCanBear(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    VehicleBattle b(111);
    if (!b.v) return state.SkipWithError("no vehicle");
    const int hull_mg = b.v->station_weapon(0, 0);
    int bears[2] = {0, 0};
    for (int& n : bears)
        for (int i = 0; i < 628; ++i) n += b.v->weapon_can_bear(float(i) * 0.01f, hull_mg);
    if (bears[0] != bears[1]) return state.SkipWithError("two runs differ");
    float heading = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.v->weapon_can_bear(heading, hull_mg));
        heading += 0.01f;
        if (heading >= 6.28f) heading = 0.0f;
    }
    state.counters["bearing_share"] = double(bears[0]) / 628.0;
}
BENCHMARK(BM_WeaponCanBear)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
