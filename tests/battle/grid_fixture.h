// Small battlefields for the grid, route, sight and cover tests and benches:
// a handful of terrain rows and generated ground of hedged fields, woods,
// walls and hills, all built in memory.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/databases.h"
#include "battle/map_grid.h"
#include "platform/mathf.h"

namespace gridtest {

enum Type : uint8_t {
    kNone = 0,
    kOpen = 1,        // grass: every class passes
    kWall = 2,        // stone wall: impassable, solid to 8 eighths
    kWood = 3,        // trees to 40 eighths, slow, obstructs
    kHedge = 4,       // hedgerow bank: solid to 16 eighths, slow on foot, closed to vehicles
    kCoverRoute = 5,  // a sunken lane: route-through cover, tall
    kLowCover = 6,    // a ditch: route-through cover, low
    kMud = 7,         // slow for everyone
    kFloor = 8,       // a building floor
};

inline void SetRow(int type, int height_class, int32_t flags, int stance_speed, int class_speed,
                   std::initializer_list<int> bands) {
    int32_t* r = terrain_kind_table->rows[type];
    std::fill(r, r + kTerrainKindWords, 0);
    r[terrain_word::kHeightClass] = height_class;
    r[terrain_word::kFlags] = flags;
    for (int s = 0; s < 3; ++s) r[terrain_word::kStanceSpeed + s] = stance_speed;
    for (int c = 0; c < 5; ++c) r[terrain_word::kClassSpeed + c] = class_speed;
    int b = 0;
    for (int v : bands) r[terrain_word::kObstruction + b++] = v;
    r[terrain_word::kCover + 1] = type * 10;
    r[terrain_word::kConcealment + 1] = type * 5;
}

// The fixture rows, in a table of their own when none is loaded.
inline void InstallTerrainKinds() {
    if (!terrain_kind_table) terrain_kind_table = new TerrainKindTable{};
    std::fill(&terrain_kind_table->rows[0][0], &terrain_kind_table->rows[0][0] + kTerrainKindRows * kTerrainKindWords, 0);
    SetRow(kOpen, 0, 0, 60, 70, {});
    SetRow(kWall, 8, terrain_word::kSolid, 0, 0, {});
    SetRow(kWood, 40, 0, 30, 20, {60, 40, 30, 20});
    SetRow(kHedge, 16, terrain_word::kSolid, 20, 0, {});
    SetRow(kCoverRoute, 13, terrain_word::kRouteThroughCover, 40, 50, {5, 5, 5, 5});
    SetRow(kLowCover, 4, terrain_word::kRouteThroughCover, 40, 50, {10, 10, 10, 10});
    SetRow(kMud, 0, 0, 10, 15, {});
    SetRow(kFloor, 0, terrain_word::kBuildingFloor, 50, 0, {});
    terrain_kind_table->count = 9;
}

// Element cells (x + n z, 4 bytes each) from a type per cell.
inline std::vector<uint8_t> Cells(int n, const std::vector<uint8_t>& types) {
    std::vector<uint8_t> cells(size_t(n) * size_t(n) * 4, 0);
    for (size_t i = 0; i < types.size(); ++i) cells[4 * i] = types[i];
    return cells;
}

// A grid of n x n cells from types (x + n z) and a height per height point.
template <class HeightFn>
std::unique_ptr<OwnedMapGrid> MakeGrid(int n, const std::vector<uint8_t>& types, HeightFn height) {
    const int points = n / 4 + 1;
    std::vector<float> h(size_t(points) * size_t(points));
    for (int j = 0; j < points; ++j)
        for (int i = 0; i < points; ++i) h[size_t(j) * size_t(points) + size_t(i)] = height(i, j);
    return std::make_unique<OwnedMapGrid>(n, Cells(n, types), points, std::move(h));
}

inline std::unique_ptr<OwnedMapGrid> FlatGrid(int n, uint8_t type = kOpen) {
    return MakeGrid(n, std::vector<uint8_t>(size_t(n) * size_t(n), type), [](int, int) { return 0.0f; });
}

inline uint32_t Mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    return v ^ (v >> 16);
}

// Hedged fields of 12 to 23 cells with gaps, woods, a few walls, mud and
// sunken lanes, over rolling hills.
inline std::unique_ptr<OwnedMapGrid> SampleWorld(int n, uint32_t seed) {
    std::vector<uint8_t> t(size_t(n) * size_t(n), kOpen);
    auto at = [&](int x, int z) -> uint8_t& { return t[size_t(x) + size_t(n) * size_t(z)]; };
    const int field = 12 + int(Mix(seed) % 12);
    for (int x = 0; x < n; ++x) {
        for (int z = 0; z < n; ++z) {
            const uint32_t r = Mix(seed ^ uint32_t(x * 7919 + z * 104729));
            const bool edge = (x % field == 0) || (z % field == 0);
            if (edge) at(x, z) = (r % 9 == 0) ? kOpen : ((r % 5 == 0) ? kWall : kHedge);
            else if (r % 97 == 0) at(x, z) = kMud;
        }
    }
    for (int w = 0; w < 4; ++w) {
        const int cx = int(Mix(seed + 11u * uint32_t(w)) % uint32_t(n)), cz = int(Mix(seed + 13u * uint32_t(w)) % uint32_t(n));
        const int rad = 4 + int(Mix(seed + 17u * uint32_t(w)) % 9);
        for (int x = std::max(cx - rad, 0); x < std::min(cx + rad, n); ++x)
            for (int z = std::max(cz - rad, 0); z < std::min(cz + rad, n); ++z)
                if ((x - cx) * (x - cx) + (z - cz) * (z - cz) < rad * rad) at(x, z) = kWood;
    }
    const int lane = n / 3 + int(Mix(seed + 5u) % uint32_t(n / 3));
    for (int z = 0; z < n; ++z) at(lane, z) = (z % 7 == 0) ? kLowCover : kCoverRoute;
    return MakeGrid(n, t, [&](int i, int j) {
        return 6.0f * hgm::sin(float(i) * 0.31f + float(seed % 7)) * hgm::cos(float(j) * 0.23f) + 0.5f * float((i + j) % 3);
    });
}

}  // namespace gridtest
