// The spotting pass of two companies on a 288 x 288 field: every line
// walked to its end and cut at its last cell, and open ground where the
// first spotter sees everybody. Each case runs twice and compares what the
// passes left behind: a speed-up that changes a flag or an obstruction fails.
// Then, on the generated data set: a fire-fight tick of 280 men, the same
// with 40 of them in vehicles (shots and shells at tanks, a gun and a car,
// their riders firing the station weapons), one blast, and one weapon
// choice.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/person_names.h"
#include "battle/databases.h"
#include "battle/fnv_hash.h"
#include "battle/projectiles.h"
#include "battle/wounds.h"
#include "platform/paths.h"
#include "util/random_draws.h"
#include "util/util.h"
#include "world/math_helpers.h"

#include "battle/line_of_sight.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/spotting.h"
#include "grid_fixture.h"

namespace {

using namespace gridtest;

constexpr int kGrid = 288;
constexpr int kRowApart = 167;  // cells between the two lines of men
constexpr int kWeather = 6;     // 167 cells x 6 reaches 1000 on the last cell

struct Field {
    std::unique_ptr<OwnedMapGrid> grid;
    std::vector<soldier*> men;

    explicit Field(bool blocked) {
        InstallTerrainKinds();
        grid = FlatGrid(kGrid);
        g_map_grid = &grid->grid();
        g_weather_penalty = blocked ? kWeather : 0;
        if (!g_scenario) {
            g_scenario = new scenario;
            g_scenario->AddRef();
        }
        soldier_list list{nullptr, kScenarioLink};
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 140; ++i) {
                auto* u = new soldier;
                const int slot = g_soldiers.Insert(u);
                u->index = slot;
                u->side = side;
                u->kind = 0;
                u->anim.stance = 2;
                for (float& e : u->eye_heights) e = 2.0f;
                const int row = side == 0 ? 60 : 60 + kRowApart;
                u->position[0] = (70.0f + float(i)) * 2.5f + 1.25f;
                u->position[1] = 0.0f;
                u->position[2] = float(row) * 2.5f + 1.25f;
                u->heading = side == 0 ? 3.14159265f : 0.0f;  // facing each other
                u->cover[1] = 0;
                u->current_action = UNIT_ACT_REST;
                list.append(u);
                men.push_back(u);
            }
        }
        g_scenario->unit_list = list.head;
    }
    ~Field() {
        g_scenario->unit_list = nullptr;
        for (soldier* u : men) g_soldiers.Remove(u->index);
        g_map_grid = nullptr;
        g_weather_penalty = 0;
    }
    std::vector<int> Marks() const {
        std::vector<int> r;
        for (const soldier* u : men) {
            r.push_back(u->spotted);
            r.push_back(u->obstruction);
        }
        return r;
    }
};

void RunPass(benchmark::State& state, bool blocked) {
    Field f(blocked);
    set_spotting_threads(int(state.range(0)));
    if (blocked) {
        // The corner pair: the longest line still runs to its last cell.
        const SightLine line = sight_line_between(*g_map_grid, f.men[0]->position, 2.0f, f.men[279]->position, 2.0f);
        const SightResult r = walk_sight(*g_map_grid, line, kWeather, true);
        if (r.open || r.cells != kRowApart) state.SkipWithError("the lines are not cut at their last cell");
    }
    std::vector<int> first;
    for (auto _ : state) {
        run_spotting_pass();
        if (first.empty()) first = f.Marks();
        else if (f.Marks() != first) state.SkipWithError("a pass left other flags or obstructions");
    }
    // The plain pass must have left the same.
    set_spotting_threads(1);
    run_spotting_pass();
    if (f.Marks() != first) state.SkipWithError("the threaded pass differs from the plain one");
    int spotted = 0;
    for (const soldier* u : f.men) spotted += u->spotted;
    state.counters["spotted"] = spotted;
    state.counters["walks"] = blocked ? 2.0 * 140 * 140 : 0.0;
}

void BM_SpottingBlocked(benchmark::State& s) { RunPass(s, true); }
void BM_SpottingOpen(benchmark::State& s) { RunPass(s, false); }
BENCHMARK(BM_SpottingBlocked)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpottingOpen)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---------------------------------------------------------------------------
// On the generated data set

bool UseGeneratedData() {
    static int loaded = -1;
    if (loaded < 0) {
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        const std::string dir = env && *env ? env : HG_DATA_DIR;
        loaded = platform::PathExists(dir + "/.complete") ? 1 : 0;
        if (loaded) {
            platform::SetDataFolder(dir);
            platform::SetSaveFolder(dir);
            load_game_databases();
        }
    }
    return loaded == 1;
}

constexpr uint8_t kGrass = 1;

// 140 men a side in two loose lines 100 apart on flat grass, each aiming at
// the man opposite.
struct Battle {
    std::unique_ptr<OwnedMapGrid> grid;
    std::vector<soldier*> men;
    int gun_row = -1;

    // vehicle_groups: the group types each side brings (side 0's ids; side
    // 1 takes the German ones), their units taking the first places of the
    // 280, infantry the rest.
    explicit Battle(const std::vector<std::pair<int, int>>& vehicle_groups = {}) {
        const int n = kGrid, points = n / 4 + 1;
        std::vector<uint8_t> cells(size_t(n) * n * 4, 0);
        for (size_t i = 0; i < cells.size(); i += 4) cells[i] = kGrass;
        grid = std::make_unique<OwnedMapGrid>(n, cells, points, std::vector<float>(size_t(points * points), 0.0f));
        g_map_grid = &grid->grid();
        g_weather_penalty = 0;
        g_combat_modifier = -1.0f;
        clear_person_name_marks();  // each run draws the same names
        if (g_scenario) g_scenario->Release();
        g_scenario = new scenario;
        g_scenario->AddRef();
        g_scenario->started = g_scenario->clock_running = 1;
        seed_random_draws(1944);
        soldier_list list{nullptr, kScenarioLink};
        // Each side's vehicle groups; a group's units stand at its vehicle.
        int placed[2] = {0, 0};
        for (const auto& [us, ge] : vehicle_groups) {
            for (int side = 0; side < 2; ++side) {
                const int gi = g_scenario->add_group();
                full_group& g = *g_groups[gi];
                g.reset();
                g.index = gi;
                g.player = g.side = side;
                const int type = side ? ge : us;
                g.type_row = group_type_index_from_key(type);
                g.type_id = type;
                g.setup_from_type(type, nullptr);
                const float x = 100.0f + float(placed[side]) * 5.0f, z = side ? 400.0f : 300.0f;
                const KitV3d ahead = {0.0f, 0.0f, side ? -100.0f : 100.0f};
                g.for_each_unit([&](soldier& u) {
                    u.position[0] = x;
                    u.position[2] = z;
                    u.heading = GetHeading(&ahead);  // facing the other line
                    u.current_cell = CellIndexAt(u.position);
                    u.current_action = UNIT_ACT_REST;
                    if (u.kind == 0 && !u.rider) u.ammo[0][0] = 1000000;
                    list.append(&u);
                    men.push_back(&u);
                });
                if (vehicle* v = g.vehicle_record) {
                    v->position[0] = x;
                    v->position[2] = z;
                }
                ++placed[side];
            }
        }
        for (int i = int(men.size()); i < 280; ++i) {
            const int side = i % 2;
            const int slot = g_scenario->add_soldier(side ? 12000 : 1000, false);
            soldier& u = *g_soldiers[slot];
            u.index = slot;
            u.side = side;
            u.reset_for_battle();
            u.scen_init_unit();
            u.anim.stance = 2;
            for (int e = 0; e < 3; ++e) u.eye_heights[e] = 2.0f;
            u.position[0] = 100.0f + float(i / 2) * 2.5f;
            u.position[2] = side ? 400.0f : 300.0f;
            u.current_cell = CellIndexAt(u.position);
            u.ammo[0][0] = 1000000;
            u.current_action = UNIT_ACT_REST;
            list.append(&u);
            men.push_back(&u);
        }
        g_scenario->unit_list = list.head;
        gun_row = weapon_index_from_id(1026);  // a 75mm gun's high explosive
        // Each man aims at the nearest man of the other line, a rider at the
        // nearest man on foot; a rider is aimed at through his vehicle.
        for (const soldier* u : men) {
            const soldier* best = nullptr;
            for (const soldier* t : men)
                if (t->side != u->side && (!u->rider || (t->kind == 0 && !t->rider)) &&
                    (!best || std::abs(t->position[0] - u->position[0]) < std::abs(best->position[0] - u->position[0])))
                    best = t;
            if (best && best->rider)
                if (const vehicle* v = g_vehicles[best->vehicle_id])
                    best = g_soldiers[v->crew_unit];
            opposite.push_back(best ? best->index : -1);
        }
    }
    int InVehicles() const {
        int n = 0;
        for (const soldier* u : men) n += u->kind != 0 || u->rider;
        return n;
    }
    std::vector<int> opposite;  // by place in men
    int rider_shots = 0;
    ~Battle() {
        clear_projectiles();
        free_battle_records();  // weapon instances too: each run starts on empty tables
        g_map_grid = nullptr;
    }
    // The man opposite as target, the firing state a started burst leaves.
    void Aim(soldier& u, size_t place) {
        soldier& t = *g_soldiers[opposite[place]];
        u.target_unit = t.index;
        u.target_vehicle = t.kind != 0 ? t.vehicle_index : -1;
        u.firing = 1;
        u.firing_slot = u.forced_slot = 0;
        // A rider fires what his station's weapon has loaded.
        const int k = u.rider ? std::max(u.forced_kind, 0) : 0;
        u.ammo_kind = u.forced_kind = k;
        u.indirect = 0;
        std::copy(t.position, t.position + 3, u.target_point);
        u.update_aim_geometry(true);
        u.hit_value = weapon_band_value(u.get_weapon_row(0), k, u.target_distance);
        u.read_target_cover();
        u.burst = 1000000;
    }
    uint64_t Hash() const {
        FnvHash h;
        for (int i = 0; i < kBattleRecords; ++i)
            if (const vehicle* v = g_vehicles[i]) {
                h.add_int64(v->crew_count);
                h.add_int64(v->damaged + 2 * v->immobilised + 4 * v->destroyed + 8 * v->abandoned);
            }
        for (const soldier* u : men) {
            h.add_int64(u->state);
            h.add_int64(u->wounds);
            h.add_int64(u->shot_counter);
            h.add_int64(int64_t(u->aim_point[0] * 1000.0f));
        }
        h.add_int64(int64_t(rounds_in_flight().size()));
        h.add_int64(g_random_draws.first);
        h.add_int64(g_random_draws.second);
        return h.h;
    }
};

// One tick of the fight: the 6 or so men whose burst comes up this tick
// fire a shot (every man every 3 s), 10 shells are launched 50 away (about
// 10 ticks of flight: some 100 in flight and 10 bursting a tick), and the
// rounds in flight are advanced.
double FightTick(Battle& b, int tick) {
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = size_t(tick % 45); i < b.men.size(); i += 45) {
        soldier& u = *b.men[i];
        // Vehicle units fire through their riders.
        if (!u.fit_or_wounded() || u.kind != 0 || b.opposite[i] < 0) continue;
        if (!u.firing) b.Aim(u, i);
        if (u.fire_shot_at_unit() && u.rider) ++b.rider_shots;
    }
    for (int k = 0; k < 10; ++k) {
        const soldier& target = *b.men[size_t((tick * 10 + k) * 7 % b.men.size())];
        const float from[3] = {target.position[0], 0.0f, target.position[2] - 50.0f};
        projectile(b.gun_row, from, target.position, 1, false, -1);
    }
    update_projectiles(67);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// 40 of the 280 in vehicles: a side's two medium tanks (a vehicle unit and
// five riders each), its anti-tank gun and its jeep (a vehicle unit and
// three riders each).
const std::vector<std::pair<int, int>> kVehicleGroups = {{111, 1211}, {111, 1211}, {115, 1215}, {114, 1214}};

void FireFight(benchmark::State& state, const std::vector<std::pair<int, int>>& vehicle_groups) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    static bool registered = false;
    if (!registered) {
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        registered = true;
    }
    constexpr int kTicks = 300;
    std::vector<double> times;
    uint64_t hashes[2] = {0, 0};
    int in_vehicles = 0, vehicles_hit = 0, rider_shots = 0;
    for (auto _ : state) {
        for (int run = 0; run < 2; ++run) {
            Battle b(vehicle_groups);
            in_vehicles = b.InVehicles();
            times.clear();
            for (int t = 0; t < kTicks; ++t) times.push_back(FightTick(b, t));
            hashes[run] = b.Hash();
            vehicles_hit = rider_shots = 0;
            for (int i = 0; i < kBattleRecords; ++i)
                if (const vehicle* v = g_vehicles[i]) vehicles_hit += v->damaged;
            rider_shots = b.rider_shots;
        }
        if (hashes[0] != hashes[1]) state.SkipWithError("two runs of the fight differ");
    }
    std::sort(times.begin(), times.end());
    state.counters["p95_us"] = times[size_t(kTicks * 95 / 100)];
    state.counters["median_us"] = times[size_t(kTicks / 2)];
    if (!vehicle_groups.empty()) {
        state.counters["in_vehicles"] = in_vehicles;
        state.counters["vehicles_damaged"] = vehicles_hit;
        state.counters["rider_shots"] = rider_shots;
        if (in_vehicles != 40) state.SkipWithError("not 40 of the 280 in vehicles");
    }
}

void BM_FireFightTick(benchmark::State& state) { FireFight(state, {}); }
BENCHMARK(BM_FireFightTick)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FireFightTickWithVehicles(benchmark::State& state) { FireFight(state, kVehicleGroups); }
BENCHMARK(BM_FireFightTickWithVehicles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApplyBlast(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    Battle b;
    // A blast among the men of the near line, none of them hurt (the
    // armour test is rolled, the wound is not taken).
    for (soldier* u : b.men) u->facts.armour[0] = u->facts.armour[1] = u->facts.armour[2] = 1000000;
    const float at[3] = {150.0f, 0.0f, 300.0f};
    for (auto _ : state) apply_blast(at, -1, b.gun_row, 1);
}
BENCHMARK(BM_ApplyBlast)->Unit(benchmark::kMicrosecond);

void BM_WeaponChoice(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    Battle b;
    soldier& u = *b.men[0];
    b.Aim(u, 0);
    u.target_distance = 100;
    for (auto _ : state) benchmark::DoNotOptimize(u.choose_weapon(false, false, false, 1));
}
BENCHMARK(BM_WeaponChoice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
