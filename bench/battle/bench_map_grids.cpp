// Routes, sight lines and cover maps on generated battlefields.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <chrono>

#include "battle/cover_map.h"
#include "battle/line_of_sight.h"
#include "battle/map_grid.h"
#include "battle/path_finder.h"
#include "battle/soldier.h"
#include "grid_fixture.h"
#include "platform/msgbox.h"

namespace {

using namespace gridtest;

// Grids by size and layout, made once.
enum Layout { kOpenGround, kWallAcross, kUTrap, kEnclosed, kFarmland };

// The benchmark library may call a benchmark function several times while it settles the iteration
// count, and the cache spares each call a new build. Entries are never erased, so the returned
// reference holds until the program exits. Callers share the grid, and a change made through one
// reference shows in later benchmarks.
MapGrid& Grid(int n, Layout layout) {
    static std::map<std::pair<int, int>, std::unique_ptr<OwnedMapGrid>> grids;
    auto& slot = grids[{n, int(layout)}];
    if (!slot) {
        InstallTerrainKinds();
        std::vector<uint8_t> t(size_t(n) * size_t(n), kOpen);
        auto at = [&](int x, int z) -> uint8_t& { return t[size_t(x) + size_t(n) * size_t(z)]; };
        const int m = n / 2;
        switch (layout) {
            case kOpenGround: break;
            case kWallAcross:  // a wall across the route with a gap near one end
                // For n = 144 the wall stands at x = 72 over z = 0 to 137, which leaves the six
                // cells z = 138 to 143 as the way through.
                for (int z = 0; z < n - 6; ++z) at(m, z) = kWall;
                break;
            case kUTrap:  // a U opening away from the goal, the start inside
                // For n = 144 the closed side is x = 82 and the arms run along z = 52 and z = 92
                // from x = 62 to 82. The start (72, 72) has to head away from its goal at (138,
                // 72) to get out.
                for (int d = -20; d <= 20; ++d) at(m + 10, m + d) = kWall;
                for (int x = m - 10; x <= m + 10; ++x) at(x, m - 20) = at(x, m + 20) = kWall;
                break;
            case kEnclosed:  // the goal inside a closed ring
                // The ring spans n - 26 to n - 14 on both axes, corners included, so for n = 144
                // it encloses the goal (124, 124) between 118 and 130.
                for (int d = -6; d <= 6; ++d) at(n - 20 + d, n - 26) = at(n - 20 + d, n - 14) = at(n - 26, n - 20 + d) =
                    at(n - 14, n - 20 + d) = kWall;
                break;
            // Returns early because SampleWorld supplies the whole grid, so the cells in t and the
            // flat heights below do not apply.
            case kFarmland: slot = SampleWorld(n, 1944); return slot->grid();
        }
        slot = MakeGrid(n, t, [](int, int) { return 0.0f; });
    }
    return slot->grid();
}

struct Router {
    PathGrid paths;
    soldier unit{};
    explicit Router(MapGrid& g, bool vehicle) : paths(g) {
        unit.kind = vehicle ? 2 : 0;
        unit.movement_class = vehicle ? 3 : 0;
        unit.anim.stance = 2;
        // The path grid keeps a pointer to this object's own unit, so a copied or moved Router
        // would still point at the old one.
        paths.current_unit = &unit;
    }
    // FindPath works in slices, and the record carries the search from one call to the next until
    // it returns true. The call that returns true skips the loop body, so its expansions are added
    // at the return: slices of 400, 400 and 150 give 950.
    int Route(int sx, int sz, int gx, int gz) {
        PathRecord record;
        const int s[2] = {sx, sz}, g[2] = {gx, gz};
        int expansions = 0;
        while (!FindPath(record, paths, s, g, kPathMaxSteps)) expansions += last_path_expansions();
        return expansions + last_path_expansions();
    }
};

void RunRoute(benchmark::State& state, Layout layout, bool vehicle) {
    const int n = int(state.range(0));
    // The grid and the router are made before the timed loop, so only the searches are measured.
    MapGrid& g = Grid(n, layout);
    Router r(g, vehicle);
    int sx = 5, sz = n / 2, gx = n - 6, gz = n / 2;
    if (layout == kUTrap) sx = n / 2, sz = n / 2, gx = n - 6;
    if (layout == kEnclosed) gx = n - 20, gz = n - 20, sx = 5, sz = 5;
    int expansions = 0;
    for (auto _ : state) expansions = r.Route(sx, sz, gx, gz);
    // Each iteration repeats the same search and overwrites the count, so this is the work of one
    // route and not a sum.
    state.counters["expansions"] = expansions;
}

void BM_RouteOpen(benchmark::State& s) { RunRoute(s, kOpenGround, false); }
void BM_RouteAroundWall(benchmark::State& s) { RunRoute(s, kWallAcross, false); }
void BM_RouteUTrap(benchmark::State& s) { RunRoute(s, kUTrap, false); }
void BM_RouteEnclosedGoal(benchmark::State& s) { RunRoute(s, kEnclosed, false); }
void BM_RouteVehicle(benchmark::State& s) { RunRoute(s, kWallAcross, true); }
BENCHMARK(BM_RouteOpen)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteAroundWall)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteUTrap)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteEnclosedGoal)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteVehicle)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);

// Forty units of a group order planning in one tick across hedged fields;
// the slowest single search is reported.
void BM_RouteBurst40(benchmark::State& state) {
    const int n = int(state.range(0));
    MapGrid& g = Grid(n, kFarmland);
    Router r(g, false);
    double worst = 0.0;
    for (auto _ : state) {
        // One iteration is all forty searches, so the reported time is for the whole burst.
        for (int i = 0; i < 40; ++i) {
            const uint32_t h = Mix(uint32_t(i) * 2654435761u);
            const auto t0 = std::chrono::steady_clock::now();
            // Starts fall in the first third of x and goals in the last, 0 to 47 and 96 to 143 for
            // n = 144, so every route crosses the middle. The hash depends on i alone, which
            // repeats the same forty routes in each iteration.
            r.Route(int(h % uint32_t(n / 3)), int((h >> 8) % uint32_t(n)), n - 1 - int((h >> 16) % uint32_t(n / 3)),
                    int((h >> 4) % uint32_t(n)));
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, us);
        }
    }
    state.counters["worst_us"] = worst;
}
BENCHMARK(BM_RouteBurst40)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);

// Walks of a given length over open ground, no weather: every cell visited.
void BM_SightWalk(benchmark::State& state) {
    const int len = int(state.range(0));
    MapGrid& g = Grid(288, kFarmland);
    std::vector<SightLine> lines;
    for (int i = 0; i < 64; ++i) {
        const uint32_t h = Mix(uint32_t(i) + 99u);
        SightLine l;
        l.x0 = 10 + int(h % 20u), l.z0 = 10 + int((h >> 8) % 20u);
        // The z run never exceeds the x run. At the longest length, 250, the ends reach 29 + 250 =
        // 279 at most, inside the 288 grid.
        l.x1 = l.x0 + len, l.z1 = l.z0 + int((h >> 16) % uint32_t(len + 1));
        l.h0 = l.h1 = 4000;  // well above the ground
        lines.push_back(l);
    }
    int64_t cells = 0;
    for (auto _ : state) {
        for (const SightLine& l : lines) {
            const SightResult r = walk_sight(g, l, 0, true);
            cells += r.cells;
            benchmark::DoNotOptimize(r.obstruction);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
    // The cells of all iterations over the measured time give a rate, and inverting it gives
    // seconds per cell: 100 million cells in half a second become 5e-9, which the console shows as
    // 5n.
    state.counters["ns_per_cell"] =
        benchmark::Counter(double(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SightWalk)->Arg(10)->Arg(100)->Arg(250);

// The whole cover build of a generated world with 1, 2 and every core; the
// bytes must not depend on the thread count.
void BM_CoverBuild(benchmark::State& state) {
    const int n = int(state.range(0)), threads = int(state.range(1));
    platform::SetDebugHook([](const char*) {});
    MapGrid& g = Grid(n, kFarmland);
    CoverMaps maps;
    for (auto _ : state) build_cell_cover(g, maps, threads == 0 ? 0 : threads);
    // Outlives the single run, so the first run of a size stores its bytes and later runs of that
    // size are compared with them. For 144 that is the one-thread build, for 288 the two-thread
    // build. A run filtered to one configuration compares only with itself.
    static std::map<int, std::vector<uint8_t>> reference;
    if (!reference.count(n)) reference[n] = maps.cells;
    if (reference[n] != maps.cells) state.SkipWithError("the bytes differ between thread counts");
}
BENCHMARK(BM_CoverBuild)
    ->Args({144, 1})
    ->Args({144, 2})
    ->Args({144, 0})
    ->Args({288, 2})
    ->Args({288, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
