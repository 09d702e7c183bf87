// world_paint.h -- the kit the battlefields are painted with: hash noise and
// shapes, and the map a world is painted on (heights every 10 units, an
// element grid every 2.5) with its brushes for ground, fields and
// hedgerows, woods, water, roads, buildings, objects, trees and craters.
// The recipes (world_recipes.cpp) paint each world with it; the same seed
// paints the same world on every machine.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "hgcontent/model_list.h"
#include "hgcontent/terrain_elements.h"
#include "hgcontent/world_gen.h"
#include "platform/rand.h"

namespace worldgen {

using terrain::Element;

constexpr float kGridCell = 2.5f;      // element grid cell, world units
constexpr int kGridPerPatch = 72;      // 180 / 2.5

struct P2 {
    float x, z;
};

inline float Sq(float v) { return v * v; }

// Integer hash noise: the same numbers on every machine.
uint32_t Hash(int32_t x, int32_t z, uint32_t seed);
float Unit(uint32_t h);
// Smooth value noise in [0, 1].
float Noise(float x, float z, float wavelength, uint32_t seed);
// A smooth bump: 1 at distance 0, 0 from w on.
float Bump(float d, float w);
// Distance from a point to a polyline, and the position along it (0..1).
float PolylineDistance(const std::vector<P2>& line, float x, float z, float* along = nullptr);
// Ground that is field: the hedgerows grow between such cells.
bool IsField(int kind);

// The world being painted: heights every 10 units, elements every 2.5.
class Map {
public:
    explicit Map(const WorldSpec& world)
        : spec(world),
          points(world.patches * wld::kPatchCells + 1),
          n(world.patches * kGridPerPatch),
          extent(float(world.patches) * wld::kPatchSize),
          rng(world.seed) {
        heights.assign(size_t(points) * size_t(points), 0.0f);
        kind.assign(size_t(n) * size_t(n), uint8_t(terrain::kPasture));
        building.assign(kind.size(), 0);
        field.assign(kind.size(), 0);
    }

    const WorldSpec& spec;
    const int points, n;
    const float extent;
    platform::Lcg rng;
    std::vector<float> heights;
    std::vector<uint8_t> kind, building;
    std::vector<uint16_t> field;  // field number of each cell (for the textures)
    Plan plan;

    float Rand() { return float(rng.Next()) * (1.0f / 32767.0f); }
    float Range(float a, float b) { return a + (b - a) * Rand(); }

    float& H(int i, int j) { return heights[size_t(j) * size_t(points) + size_t(i)]; }
    uint8_t& Kind(int x, int z) { return kind[size_t(z) * size_t(n) + size_t(x)]; }
    bool InGrid(int x, int z) const { return x >= 0 && z >= 0 && x < n && z < n; }
    static float CellCentre(int c) { return (float(c) + 0.5f) * kGridCell; }

    // Calls fn(x, z) for every grid cell whose centre lies within r of (cx, cz).
    template <class F>
    void ForCellsNear(float cx, float cz, float r, F fn) {
        const int x0 = std::max(0, int((cx - r) / kGridCell)), x1 = std::min(n - 1, int((cx + r) / kGridCell));
        const int z0 = std::max(0, int((cz - r) / kGridCell)), z1 = std::min(n - 1, int((cz + r) / kGridCell));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (Sq(CellCentre(x) - cx) + Sq(CellCentre(z) - cz) <= r * r) fn(x, z);
    }

    // ---- ground -----------------------------------------------------------
    void RollingGround(float amplitude);

    // Raises (or with a negative height lowers) the ground along a line,
    // tapering from `height` at its start to `height x end_share` at its end.
    void Ridge(const std::vector<P2>& line, float height, float half_width, float end_share = 1.0f);

    // Pulls the ground within r towards its mean there, fully at the centre.
    void Flatten(float cx, float cz, float r);

    // Everything placed on the ground follows it once it is final, at the
    // height the game will find there.
    void SettleOnGround();

    // ---- fields and hedgerows ----------------------------------------------
    struct Edge {
        P2 a, b;
    };
    std::vector<Edge> field_edges;

    // A jittered lattice of field corners; each quad between them is a field.
    void Fields(float spacing);

    // Hedgerows along a share of the field edges, where the ground is still
    // field on both sides; each run becomes a divider, with a gate in it.
    void Hedgerows(float chance);

    // A divider through the points (thinned to every fourth), its cells
    // painted with `element`, and trees along hedges.
    void AddDivider(const std::vector<P2>& run, float height, float width, const char* texture, Element element);

    // Walls or fences along a polyline, one straight divider a side, broken
    // where a road, water or a building crosses (a gate).
    void Walls(const std::vector<P2>& line, float height, float width, const char* texture, Element element);

    static bool Crossing(int kind);

    // ---- woods, water, roads -------------------------------------------------
    void Woods(float cx, float cz, float r, bool dense = true);

    void Stream(const std::vector<P2>& line, float width, float depth);

    void Road(const std::vector<P2>& line, float width, Element element);

    // A yard of one element around a place (only over open ground).
    void Yard(float cx, float cz, float r, Element element);

    // ---- buildings and objects ------------------------------------------------
    // A building on its plot: the cells under its footprint take its element
    // and its number (from 1) in byte 1.
    void Building(Element element, float cx, float cz, float heading, const scenery::Building& model);

    void StaticObject(float x, float z, float heading, const scenery::StaticObject& model);

    void AddTree(float x, float z, int tree_kind);

    // Apple trees in rows over every orchard cell.
    void OrchardTrees();

    // Small craters (the ground dips a little) of one element.
    void Craters(float cx, float cz, float r, int count, Element element);
};

}  // namespace worldgen
