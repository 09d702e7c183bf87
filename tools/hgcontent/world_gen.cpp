// world_gen.cpp -- painting the battlefields: ground, fields and hedgerows,
// roads, water, woods, settlements, then the land textures, lights and
// settings.
#include "hgcontent/world_gen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "battle/cover_map.h"
#include "battle/databases.h"
#include "battle/map_grid.h"
#include "hgcontent/battle_pictures.h"
#include "hgcontent/editor_pictures.h"
#include "hgcontent/model_list.h"
#include "hgcontent/table_writer.h"
#include "hgcontent/terrain_elements.h"
#include "hgcontent/world_textures.h"
#include "platform/kit/image.h"
#include "platform/mathf.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "world/height_field.h"
#include "world/math_helpers.h"

namespace worldgen {

namespace {

using terrain::Element;

constexpr float kGridCell = 2.5f;      // element grid cell, world units
constexpr int kGridPerPatch = 72;      // 180 / 2.5

struct P2 {
    float x, z;
};

float Sq(float v) { return v * v; }

// Integer hash noise: the same numbers on every machine.
uint32_t Hash(int32_t x, int32_t z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(z) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float Unit(uint32_t h) { return float(h & 0xFFFFu) * (1.0f / 65535.0f); }

// Smooth value noise in [0, 1].
float Noise(float x, float z, float wavelength, uint32_t seed) {
    const float gx = x / wavelength, gz = z / wavelength;
    const float fx0 = std::floor(gx), fz0 = std::floor(gz);
    const int32_t ix = int32_t(fx0), iz = int32_t(fz0);
    float fx = gx - fx0, fz = gz - fz0;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fz = fz * fz * (3.0f - 2.0f * fz);
    const float a = Unit(Hash(ix, iz, seed)), b = Unit(Hash(ix + 1, iz, seed));
    const float c = Unit(Hash(ix, iz + 1, seed)), d = Unit(Hash(ix + 1, iz + 1, seed));
    const float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fz;
}

// A smooth bump: 1 at distance 0, 0 from w on.
float Bump(float d, float w) {
    if (d >= w) return 0.0f;
    const float t = 1.0f - Sq(d / w);
    return t * t;
}

// Distance from a point to a polyline, and the position along it (0..1).
float PolylineDistance(const std::vector<P2>& line, float x, float z, float* along = nullptr) {
    float best = 1e30f, length = 0.0f, best_at = 0.0f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const float dx = line[i + 1].x - line[i].x, dz = line[i + 1].z - line[i].z;
        const float len2 = dx * dx + dz * dz;
        float t = len2 > 0.0f ? ((x - line[i].x) * dx + (z - line[i].z) * dz) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float d = std::sqrt(Sq(line[i].x + t * dx - x) + Sq(line[i].z + t * dz - z));
        const float seg_len = std::sqrt(len2);
        if (d < best) best = d, best_at = length + t * seg_len;
        length += seg_len;
    }
    if (along) *along = length > 0.0f ? best_at / length : 0.0f;
    return best;
}

struct Rgb {
    float r, g, b;
};

// The ground colour of each element.
Rgb Palette(int kind) {
    switch (kind) {
        case terrain::kOpenGround: return {122, 112, 80};
        case terrain::kShortGrass: return {96, 128, 60};
        case terrain::kLongGrass: return {112, 132, 64};
        case terrain::kPavedRoad: return {122, 118, 110};
        case terrain::kDirtTrack: return {142, 120, 88};
        case terrain::kSunkenLane: return {112, 96, 70};
        case terrain::kPloughedField: return {118, 92, 64};
        case terrain::kPasture: return {86, 124, 54};
        case terrain::kOrchard: return {92, 120, 58};
        case terrain::kLightWoods: return {72, 92, 48};
        case terrain::kDenseWoods: return {52, 68, 38};
        case terrain::kWoodsEdge: return {74, 96, 50};
        case terrain::kScrub: return {104, 112, 66};
        case terrain::kHedgerow: return {58, 82, 40};
        case terrain::kHedgerowGap: return {104, 112, 72};
        case terrain::kStoneWall: return {130, 126, 116};
        case terrain::kWoodenFence: return {110, 100, 80};
        case terrain::kWheatField: return {184, 162, 92};
        case terrain::kShallowStream: return {70, 92, 98};
        case terrain::kDeepWater: return {48, 70, 88};
        case terrain::kMarsh: return {86, 100, 72};
        case terrain::kStoneBridge: return {134, 128, 118};
        case terrain::kFarmyard: return {128, 112, 84};
        case terrain::kVillageStreet: return {128, 122, 112};
        case terrain::kVillageSquare: return {142, 134, 120};
        case terrain::kChurchyard: return {98, 124, 70};
        case terrain::kGraveyard: return {108, 116, 92};
        case terrain::kShellCraters: return {96, 84, 66};
        case terrain::kTrench: return {90, 74, 54};
        case terrain::kFoxholes: return {104, 92, 70};
        case terrain::kSandbagWall: return {150, 136, 104};
        case terrain::kBarbedWire: return {110, 104, 84};
        case terrain::kEmbankment: return {104, 112, 70};
        case terrain::kRailwayTrack: return {96, 90, 84};
        case terrain::kRockOutcrop: return {128, 124, 116};
        case terrain::kSteepSlope: return {118, 114, 90};
        case terrain::kBeachSand: return {194, 180, 140};
        case terrain::kDunes: return {176, 166, 120};
        case terrain::kGarden: return {84, 116, 56};
        case terrain::kHayField: return {160, 150, 86};
        case terrain::kPotatoField: return {96, 100, 56};
        case terrain::kFloodedField: return {80, 96, 92};
        case terrain::kDitch: return {84, 90, 60};
        case terrain::kBombCrater: return {80, 70, 56};
        case terrain::kBurntGround: return {70, 62, 52};
        case terrain::kBurntWoods: return {60, 56, 46};
        case terrain::kTankDitch: return {98, 86, 66};
        case terrain::kRubble: return {120, 114, 104};
        case terrain::kBocageBank: return {62, 78, 42};
        default: return {112, 106, 98};  // building floors
    }
}

bool IsField(int kind) {
    switch (kind) {
        case terrain::kOpenGround: case terrain::kShortGrass: case terrain::kLongGrass:
        case terrain::kPloughedField: case terrain::kPasture: case terrain::kOrchard: case terrain::kWheatField:
        case terrain::kHayField: case terrain::kPotatoField: case terrain::kScrub: case terrain::kGarden:
            return true;
        default:
            return false;
    }
}

// Field kinds by weight; orchards are few.
const Element kFieldKinds[] = {terrain::kPasture,   terrain::kPasture,       terrain::kPasture,
                               terrain::kWheatField, terrain::kWheatField,   terrain::kPloughedField,
                               terrain::kHayField,  terrain::kShortGrass,    terrain::kLongGrass,
                               terrain::kPotatoField, terrain::kOrchard,     terrain::kPasture};

}  // namespace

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
    void RollingGround(float amplitude) {
        const uint32_t s = spec.seed;
        for (int j = 0; j < points; ++j) {
            for (int i = 0; i < points; ++i) {
                const float x = float(i) * wld::kCellSize, z = float(j) * wld::kCellSize;
                float h = (Noise(x, z, 260.0f, s) - 0.5f) * 2.0f * amplitude;
                h += (Noise(x, z, 120.0f, s + 1) - 0.5f) * amplitude;
                h += (Noise(x, z, 55.0f, s + 2) - 0.5f) * 0.45f * amplitude;
                h += (Noise(x, z, 25.0f, s + 3) - 0.5f) * 0.15f * amplitude;
                H(i, j) = h + amplitude;
            }
        }
    }

    // Raises (or with a negative height lowers) the ground along a line,
    // tapering from `height` at its start to `height x end_share` at its end.
    void Ridge(const std::vector<P2>& line, float height, float half_width, float end_share = 1.0f) {
        for (int j = 0; j < points; ++j) {
            for (int i = 0; i < points; ++i) {
                float along;
                const float d = PolylineDistance(line, float(i) * wld::kCellSize, float(j) * wld::kCellSize, &along);
                H(i, j) += height * (1.0f + (end_share - 1.0f) * along) * Bump(d, half_width);
            }
        }
    }

    // Pulls the ground within r towards its mean there, fully at the centre.
    void Flatten(float cx, float cz, float r) {
        float sum = 0.0f;
        int count = 0;
        for (int j = 0; j < points; ++j)
            for (int i = 0; i < points; ++i)
                if (Sq(float(i) * wld::kCellSize - cx) + Sq(float(j) * wld::kCellSize - cz) <= r * r)
                    sum += H(i, j), ++count;
        if (!count) return;
        const float mean = sum / float(count);
        for (int j = 0; j < points; ++j) {
            for (int i = 0; i < points; ++i) {
                const float d = std::sqrt(Sq(float(i) * wld::kCellSize - cx) + Sq(float(j) * wld::kCellSize - cz));
                const float w = std::min(1.0f, Bump(d, r * 1.6f) * 1.6f);
                H(i, j) += (mean - H(i, j)) * w;
            }
        }
    }

    // Everything placed on the ground follows it once it is final, at the
    // height the game will find there.
    void SettleOnGround() {
        HeightFieldClass ground;
        ground.Set(points, points, heights);
        auto at = [&](const float* p) {
            float h;
            ground.GetHeight(p[0], p[2], &h);
            return h;
        };
        for (wld::PlacedObjectRecord& r : plan.buildings) r.position[1] = at(r.position);
        // The reader lowers static objects by 0.1.
        for (wld::PlacedObjectRecord& r : plan.static_objects) r.position[1] = at(r.position) + 0.1f;
        for (Divider& d : plan.dividers)
            for (wld::DividerPointRecord& p : d.points) p.position[1] = at(p.position);
    }

    // ---- fields and hedgerows ----------------------------------------------
    struct Edge {
        P2 a, b;
    };
    std::vector<Edge> field_edges;

    // A jittered lattice of field corners; each quad between them is a field.
    void Fields(float spacing) {
        const int m = int(extent / spacing) + 1;
        const float step = extent / float(m);
        std::vector<P2> corner(size_t(m + 1) * size_t(m + 1));
        auto C = [&](int i, int j) -> P2& { return corner[size_t(j) * size_t(m + 1) + size_t(i)]; };
        for (int j = 0; j <= m; ++j) {
            for (int i = 0; i <= m; ++i) {
                const bool edge_x = i == 0 || i == m, edge_z = j == 0 || j == m;
                const float jx = edge_x ? 0.0f : Range(-0.22f, 0.22f) * step;
                const float jz = edge_z ? 0.0f : Range(-0.22f, 0.22f) * step;
                C(i, j) = {float(i) * step + jx, float(j) * step + jz};
            }
        }
        std::vector<Element> kinds(size_t(m) * size_t(m));
        for (Element& k : kinds) k = kFieldKinds[rng.Next() % int(std::size(kFieldKinds))];
        // Each cell takes the field whose quad holds it: the quads are convex,
        // so a cell lies in the quad where it is left of all four edges.
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                const float px = CellCentre(x), pz = CellCentre(z);
                int fi = std::min(m - 1, int(px / step)), fj = std::min(m - 1, int(pz / step));
                for (int tries = 0; tries < 4; ++tries) {
                    const P2 q[4] = {C(fi, fj), C(fi + 1, fj), C(fi + 1, fj + 1), C(fi, fj + 1)};
                    int move_x = 0, move_z = 0;
                    for (int e = 0; e < 4; ++e) {
                        const P2 a = q[e], b = q[(e + 1) % 4];
                        const float cross = (b.x - a.x) * (pz - a.z) - (b.z - a.z) * (px - a.x);
                        if (cross < 0.0f) {
                            if (e == 0) move_z = -1;
                            if (e == 1) move_x = 1;
                            if (e == 2) move_z = 1;
                            if (e == 3) move_x = -1;
                        }
                    }
                    if (!move_x && !move_z) break;
                    fi = std::clamp(fi + move_x, 0, m - 1);
                    fj = std::clamp(fj + move_z, 0, m - 1);
                }
                Kind(x, z) = uint8_t(kinds[size_t(fj) * size_t(m) + size_t(fi)]);
                field[size_t(z) * size_t(n) + size_t(x)] = uint16_t(fj * m + fi + 1);
            }
        }
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i < m; ++i)
                if (j > 0 && j < m) field_edges.push_back({C(i, j), C(i + 1, j)});
        for (int j = 0; j < m; ++j)
            for (int i = 0; i <= m; ++i)
                if (i > 0 && i < m) field_edges.push_back({C(i, j), C(i, j + 1)});
    }

    // Hedgerows along a share of the field edges, where the ground is still
    // field on both sides; each run becomes a divider, with a gate in it.
    void Hedgerows(float chance) {
        for (const Edge& e : field_edges) {
            if (Rand() >= chance) continue;
            const float len = std::sqrt(Sq(e.b.x - e.a.x) + Sq(e.b.z - e.a.z));
            const int steps = std::max(1, int(len / 1.25f));
            const float gate = Range(0.2f, 0.8f);
            std::vector<P2> run;
            auto flush = [&] {
                if (run.size() >= 6) AddDivider(run, 2.2f, 0.8f, "hedge.bmp", terrain::kHedgerow);
                run.clear();
            };
            for (int s = 0; s <= steps; ++s) {
                const float t = float(s) / float(steps);
                const P2 p{e.a.x + (e.b.x - e.a.x) * t, e.a.z + (e.b.z - e.a.z) * t};
                const int cx = int(p.x / kGridCell), cz = int(p.z / kGridCell);
                const bool open = InGrid(cx, cz) && (IsField(Kind(cx, cz)) || Kind(cx, cz) == terrain::kHedgerow);
                const bool in_gate = std::fabs(t - gate) * len < 3.5f;
                if (open && in_gate) Kind(cx, cz) = uint8_t(terrain::kHedgerowGap);
                if (open && !in_gate) run.push_back(p);
                else flush();
            }
            flush();
        }
    }

    // A divider through the points (thinned to every fourth), its cells
    // painted with `element`, and trees along hedges.
    void AddDivider(const std::vector<P2>& run, float height, float width, const char* texture, Element element) {
        Divider d;
        d.head.id = int32_t(plan.dividers.size());
        d.head.width = width;
        d.head.height = height;
        wld::SetFieldText(d.head.texture, texture);
        for (size_t i = 0; i < run.size(); ++i) {
            const P2& p = run[i];
            const int cx = int(p.x / kGridCell), cz = int(p.z / kGridCell);
            if (InGrid(cx, cz)) Kind(cx, cz) = uint8_t(element);
            if (i % 4 != 0 && i + 1 != run.size()) continue;
            const P2& q = run[std::min(i + 1, run.size() - 1)];
            const P2& o = run[i + 1 < run.size() ? i : i - 1];
            float fx = q.x - o.x, fz = q.z - o.z;
            const float fl = std::sqrt(fx * fx + fz * fz);
            if (fl > 0.0f) fx /= fl, fz /= fl;
            wld::DividerPointRecord r;
            const float pos[3] = {p.x, 0, p.z}, up[3] = {0, 1, 0}, fwd[3] = {fx, 0, fz};
            const float left[3] = {-fz, 0, fx}, right[3] = {fz, 0, -fx};
            std::copy(pos, pos + 3, r.position);
            std::copy(up, up + 3, r.up);
            std::copy(fwd, fwd + 3, r.forward);
            std::copy(left, left + 3, r.left);
            std::copy(right, right + 3, r.right);
            d.points.push_back(r);
        }
        if (d.points.size() < 2) return;
        plan.dividers.push_back(std::move(d));
        if (element != terrain::kHedgerow) return;
        static const int kHedgeTrees[] = {0, 1, 3, 13, 14, 18, 0, 15};
        for (size_t i = 2; i + 2 < run.size(); i += 8) {
            if (Rand() < 0.45f) AddTree(run[i].x, run[i].z, kHedgeTrees[rng.Next() % 8]);
        }
    }

    // Walls or fences along a polyline, one straight divider a side, broken
    // where a road, water or a building crosses (a gate).
    void Walls(const std::vector<P2>& line, float height, float width, const char* texture, Element element) {
        std::vector<P2> run;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const P2 a = line[i], b = line[i + 1];
            const float len = std::sqrt(Sq(b.x - a.x) + Sq(b.z - a.z));
            const int steps = std::max(1, int(len / 1.25f));
            for (int s = 0; s <= steps; ++s) {
                const float t = float(s) / float(steps);
                const P2 p{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
                const int cx = int(p.x / kGridCell), cz = int(p.z / kGridCell);
                const bool open = InGrid(cx, cz) && building[size_t(cz) * size_t(n) + size_t(cx)] == 0 &&
                                  !Crossing(Kind(cx, cz));
                if (open) run.push_back(p);
                if (!open || s == steps) {
                    if (run.size() >= 3) AddDivider(run, height, width, texture, element);
                    run.clear();
                }
            }
        }
    }

    static bool Crossing(int kind) {
        switch (kind) {
            case terrain::kPavedRoad: case terrain::kDirtTrack: case terrain::kSunkenLane:
            case terrain::kVillageStreet: case terrain::kVillageSquare: case terrain::kStoneBridge:
            case terrain::kShallowStream: case terrain::kDeepWater:
                return true;
            default:
                return false;
        }
    }

    // ---- woods, water, roads -------------------------------------------------
    void Woods(float cx, float cz, float r, bool dense = true) {
        const uint32_t s = spec.seed + 77u;
        ForCellsNear(cx, cz, r * 1.3f, [&](int x, int z) {
            const float px = CellCentre(x), pz = CellCentre(z);
            const float d = std::sqrt(Sq(px - cx) + Sq(pz - cz));
            const float edge = r * (0.8f + 0.4f * Noise(px, pz, 18.0f, s));
            if (d > edge || !IsField(Kind(x, z))) return;
            Kind(x, z) = uint8_t(d > edge - 6.0f ? terrain::kWoodsEdge
                                 : dense         ? terrain::kDenseWoods
                                                 : terrain::kLightWoods);
        });
        static const int kWoodTrees[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 0, 3};
        static const int kEdgeTrees[] = {13, 14, 15, 16, 17, 18, 1, 4};
        const float spacing = dense ? 6.0f : 9.0f;
        for (float z = cz - r * 1.3f; z <= cz + r * 1.3f; z += spacing) {
            for (float x = cx - r * 1.3f; x <= cx + r * 1.3f; x += spacing) {
                const float tx = x + Range(-0.4f, 0.4f) * spacing, tz = z + Range(-0.4f, 0.4f) * spacing;
                const int gx = int(tx / kGridCell), gz = int(tz / kGridCell);
                if (!InGrid(gx, gz)) continue;
                const int k = Kind(gx, gz);
                if (k == terrain::kDenseWoods || k == terrain::kLightWoods)
                    AddTree(tx, tz, kWoodTrees[rng.Next() % 12]);
                else if (k == terrain::kWoodsEdge && Rand() < 0.6f)
                    AddTree(tx, tz, kEdgeTrees[rng.Next() % 8]);
            }
        }
    }

    void Stream(const std::vector<P2>& line, float width, float depth) {
        Ridge(line, -depth, width * 3.0f);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                if (PolylineDistance(line, CellCentre(x), CellCentre(z)) <= width * 0.5f)
                    Kind(x, z) = uint8_t(terrain::kShallowStream);
    }

    void Road(const std::vector<P2>& line, float width, Element element) {
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                if (PolylineDistance(line, CellCentre(x), CellCentre(z)) > width * 0.5f) continue;
                uint8_t& k = Kind(x, z);
                k = uint8_t(k == terrain::kShallowStream || k == terrain::kStoneBridge ? terrain::kStoneBridge : element);
            }
        }
    }

    // A yard of one element around a place (only over open ground).
    void Yard(float cx, float cz, float r, Element element) {
        ForCellsNear(cx, cz, r, [&](int x, int z) {
            uint8_t& k = Kind(x, z);
            if (IsField(k) || k == terrain::kHedgerow || k == terrain::kHedgerowGap || k == terrain::kWoodsEdge)
                k = uint8_t(element);
        });
    }

    // ---- buildings and objects ------------------------------------------------
    // A building on its plot: the cells under its footprint take its element
    // and its number (from 1) in byte 1.
    void Building(Element element, float cx, float cz, float heading, const scenery::Building& model) {
        const float w = model.w, d = model.d;
        if (plan.buildings.size() >= size_t(wld::kMaxBuildings)) return;
        const uint8_t id = uint8_t(plan.buildings.size() + 1);
        const float s = hgm::sin(heading), c = hgm::cos(heading);
        ForCellsNear(cx, cz, std::sqrt(w * w + d * d) * 0.5f + kGridCell, [&](int x, int z) {
            const float dx = CellCentre(x) - cx, dz = CellCentre(z) - cz;
            // Into the building's frame: across (x) and along its heading.
            const float across = dx * c + dz * s, along = -dx * s + dz * c;
            if (std::fabs(across) > w * 0.5f || std::fabs(along) > d * 0.5f) return;
            Kind(x, z) = uint8_t(element);
            building[size_t(z) * size_t(n) + size_t(x)] = id;
        });
        wld::PlacedObjectRecord r;
        wld::SetFieldText(r.name, std::string("models\\") + model.name + ".dff");
        r.heading = heading;
        r.position[0] = cx;
        r.position[2] = cz;
        plan.buildings.push_back(r);
    }

    void StaticObject(float x, float z, float heading, const scenery::StaticObject& model) {
        wld::PlacedObjectRecord r;
        wld::SetFieldText(r.name, std::string("models\\") + model.name + ".dff");
        r.heading = heading;
        r.position[0] = x;
        r.position[2] = z;  // its height comes when the ground is settled
        plan.static_objects.push_back(r);
    }

    void AddTree(float x, float z, int tree_kind) {
        if (x < 0.0f || z < 0.0f || x >= extent || z >= extent) return;
        wld::TreeRecord t;
        t.x = x;
        t.z = z;
        t.kind = tree_kind;
        plan.trees.push_back(t);
    }

    // Apple trees in rows over every orchard cell.
    void OrchardTrees() {
        for (int z = 1; z < n; z += 3)
            for (int x = 1; x < n; x += 3)
                if (Kind(x, z) == terrain::kOrchard && Rand() < 0.85f)
                    AddTree(CellCentre(x), CellCentre(z), Rand() < 0.5f ? 5 : 6);
    }

    // Small craters (the ground dips a little) of one element.
    void Craters(float cx, float cz, float r, int count, Element element) {
        for (int i = 0; i < count; ++i) {
            const float a = Range(0.0f, 6.2831853f), d = r * std::sqrt(Rand());
            const float x = cx + d * hgm::cos(a), z = cz + d * hgm::sin(a), cr = Range(2.5f, 6.0f);
            ForCellsNear(x, z, cr, [&](int gx, int gz) {
                uint8_t& k = Kind(gx, gz);
                if (IsField(k) || k == terrain::kShellCraters || k == terrain::kOpenGround) k = uint8_t(element);
            });
        }
    }
};

namespace {

// ---- the data set's worlds ---------------------------------------------------

void Farm(Map& m, float x, float z, float heading) {
    m.Flatten(x, z, 26.0f);
    m.Yard(x, z, 20.0f, terrain::kFarmyard);
    const float s = hgm::sin(heading), c = hgm::cos(heading);
    m.Building(terrain::kFarmhouse, x - 6.0f * c, z - 6.0f * s, heading, scenery::kFarmhouse01);
    m.Building(terrain::kBarn, x + 8.0f * c - 6.0f * s, z + 8.0f * s + 6.0f * c, heading + 1.5707964f,
               scenery::kBarn01);
    m.StaticObject(x + 2.0f, z - 9.0f, heading, scenery::kCart01);
    m.Yard(x - 22.0f * s, z + 22.0f * c, 12.0f, terrain::kGarden);
    // A board fence round the yard, its gate towards the cart.
    auto at = [&](float lx, float lz) { return P2{x + lx * c - lz * s, z + lx * s + lz * c}; };
    const float r = 21.0f;
    m.Walls({at(3.0f, -r), at(r, -r), at(r, r), at(-r, r), at(-r, -r), at(-3.0f, -r)}, 1.3f, 0.12f, "fence.bmp",
            terrain::kWoodenFence);
}

void Noon(Map& m) {
    m.Fields(58.0f);
    m.Woods(90.0f, 275.0f, 34.0f);
    m.Woods(300.0f, 40.0f, 20.0f, false);
    m.Road({{60, -10}, {95, 90}, {150, 160}, {230, 235}, {300, 370}}, 5.0f, terrain::kDirtTrack);
    Farm(m, 262.0f, 110.0f, 0.3f);
}

void Crossroads(Map& m) {
    m.Flatten(175.0f, 175.0f, 30.0f);
    m.Fields(55.0f);
    m.Woods(275.0f, 145.0f, 28.0f);
    m.Woods(40.0f, 40.0f, 24.0f, false);
    m.Road({{175, -10}, {171, 90}, {175, 175}, {181, 270}, {176, 370}}, 7.0f, terrain::kPavedRoad);
    m.Road({{-10, 178}, {90, 171}, {175, 175}, {262, 181}, {370, 176}}, 7.0f, terrain::kPavedRoad);
    m.Road({{84, 204}, {87, 172}}, 4.0f, terrain::kDirtTrack);
    Farm(m, 85.0f, 215.0f, 0.1f);
    m.Yard(190.0f, 190.0f, 9.0f, terrain::kGarden);
    m.Building(terrain::kStoneHouse, 192.0f, 191.0f, 0.0f, scenery::kHouse01);
    m.Building(terrain::kStoneHouse, 158.0f, 159.0f, 3.1415927f, scenery::kHouse02);
    m.Building(terrain::kShop, 160.0f, 192.0f, 1.5707964f, scenery::kShop01);
}

void Village(Map& m) {
    m.Flatten(180.0f, 230.0f, 55.0f);
    m.Fields(60.0f);
    const std::vector<P2> stream = {{-10, 300}, {55, 288}, {100, 274}, {128, 272}, {150, 300}, {168, 370}};
    m.Stream(stream, 4.5f, 2.5f);
    m.Woods(60.0f, 335.0f, 30.0f);
    m.Woods(300.0f, 300.0f, 40.0f, false);
    m.Road({{185, -10}, {182, 100}, {185, 205}}, 7.0f, terrain::kPavedRoad);
    m.Road({{110, 215}, {260, 216}}, 6.0f, terrain::kVillageStreet);
    m.Road({{180, 215}, {178, 244}}, 5.0f, terrain::kVillageStreet);
    m.Road({{150, 215}, {128, 240}, {118, 278}}, 4.0f, terrain::kDirtTrack);
    m.Yard(185.0f, 215.0f, 13.0f, terrain::kVillageSquare);
    m.Yard(175.0f, 258.0f, 19.0f, terrain::kChurchyard);
    m.Yard(160.0f, 266.0f, 8.0f, terrain::kGraveyard);
    m.Building(terrain::kChurch, 175.0f, 257.0f, 0.0f, scenery::kChurch01);
    m.Building(terrain::kMill, 115.0f, 286.0f, 0.2f, scenery::kMill01);
    m.StaticObject(186.0f, 214.0f, 0.0f, scenery::kWell01);
    // Houses and shops along the streets.
    const struct {
        float x, z, heading;
        Element element;
        const scenery::Building& model;
    } houses[] = {
        {130, 226, 0.0f, terrain::kStoneHouse, scenery::kHouse01},
        {145, 226, 0.0f, terrain::kStoneHouse, scenery::kHouse02},
        {200, 227, 0.0f, terrain::kShop, scenery::kShop01},
        {215, 227, 0.0f, terrain::kStoneHouse, scenery::kHouse01},
        {232, 226, 0.0f, terrain::kStoneHouse, scenery::kHouse02},
        {130, 205, 3.14f, terrain::kStoneHouse, scenery::kHouse02},
        {160, 204, 3.14f, terrain::kShop, scenery::kShop01},
        {205, 204, 3.14f, terrain::kStoneHouse, scenery::kHouse01},
        {222, 204, 3.14f, terrain::kShop, scenery::kShop01},
        {244, 205, 3.14f, terrain::kStoneHouse, scenery::kHouse02},
        {195, 240, 1.57f, terrain::kStoneHouse, scenery::kHouse01},
    };
    for (const auto& h : houses) {
        // A garden behind each house (its front faces along its heading).
        m.Yard(h.x - 8.0f * hgm::sin(h.heading), h.z + 8.0f * hgm::cos(h.heading), 7.0f, terrain::kGarden);
        m.Building(h.element, h.x, h.z, h.heading, h.model);
    }
    // A stone wall round the churchyard; the street is its gate.
    m.Walls({{150, 240}, {190, 240}, {190, 278}, {150, 278}, {150, 240}}, 1.1f, 0.5f, "wall.bmp",
            terrain::kStoneWall);
    Farm(m, 262.0f, 120.0f, 0.0f);
}

void Ridge(Map& m) {
    m.Ridge({{-20, 178}, {80, 176}, {175, 165}, {270, 182}, {380, 186}}, 22.0f, 75.0f);
    m.Ridge({{100, 172}, {105, 150}, {110, 112}}, 9.0f, 30.0f, 0.3f);
    m.Ridge({{258, 181}, {255, 172}, {250, 128}}, 8.0f, 30.0f, 0.3f);
    m.Fields(62.0f);
    m.Woods(60.0f, 125.0f, 38.0f);
    m.Woods(175.0f, 120.0f, 30.0f, false);
    m.Woods(300.0f, 130.0f, 36.0f);
    m.Woods(220.0f, 205.0f, 22.0f, false);
    m.Road({{30, -10}, {70, 90}, {120, 165}, {200, 250}, {240, 370}}, 4.0f, terrain::kDirtTrack);
    Farm(m, 120.0f, 300.0f, 0.4f);
}

// The cliffs above a beach: sea and sand in the south, a cratered plateau
// with bunkers and trenches, fields inland.
void PontDuHoc(Map& m) {
    // The foot of the cliff wanders along the coast.
    const uint32_t seed = m.spec.seed;
    auto coast = [&](float x) {
        return 45.0f + 18.0f * (Noise(x, 5.0f, 80.0f, seed) - 0.5f) + 6.0f * (Noise(x, 9.0f, 23.0f, seed + 1) - 0.5f);
    };
    for (int j = 0; j < m.points; ++j) {
        for (int i = 0; i < m.points; ++i) {
            const float x = float(i) * wld::kCellSize, z = float(j) * wld::kCellSize;
            const float cliff = std::clamp((z - coast(x)) / 20.0f, 0.0f, 1.0f);
            m.H(i, j) = m.H(i, j) * 0.3f * cliff - 1.0f + 27.0f * cliff * cliff * (3.0f - 2.0f * cliff);
        }
    }
    m.Fields(64.0f);
    for (int z = 0; z < m.n; ++z) {
        for (int x = 0; x < m.n; ++x) {
            const float pz = Map::CellCentre(z) - coast(Map::CellCentre(x));
            uint8_t& k = m.Kind(x, z);
            if (pz < -31.0f) k = uint8_t(terrain::kDeepWater);
            else if (pz < -3.0f) k = uint8_t(terrain::kBeachSand);
            else if (pz < 23.0f) k = uint8_t(((x / 3 + z) % 5) ? terrain::kSteepSlope : terrain::kRockOutcrop);
            else if (pz < 155.0f) k = uint8_t(terrain::kLongGrass);
        }
    }
    m.Craters(180.0f, 130.0f, 110.0f, 60, terrain::kShellCraters);
    m.Craters(180.0f, 120.0f, 90.0f, 14, terrain::kBombCrater);
    m.Road({{40, 95}, {90, 110}, {140, 96}, {200, 112}, {260, 98}, {320, 110}}, 2.5f, terrain::kTrench);
    m.Road({{180, 120}, {176, 250}, {172, 370}}, 4.0f, terrain::kDirtTrack);
    m.Road({{30, 80}, {330, 82}}, 1.5f, terrain::kBarbedWire);
    m.Building(terrain::kBunker, 120.0f, 130.0f, 0.0f, scenery::kBunker01);
    m.Building(terrain::kBunker, 240.0f, 135.0f, 0.0f, scenery::kBunker01);
    m.Building(terrain::kPillbox, 70.0f, 78.0f, 3.1415927f, scenery::kPillbox01);
    m.Building(terrain::kPillbox, 185.0f, 76.0f, 3.1415927f, scenery::kPillbox01);
    m.Building(terrain::kPillbox, 295.0f, 79.0f, 3.1415927f, scenery::kPillbox01);
    m.Woods(300.0f, 300.0f, 30.0f, false);
    Farm(m, 90.0f, 300.0f, 0.2f);
}

// Hedgerow country: a hamlet, farms, woods, a stream. Two patches a side,
// like every generated world, so that its cover map builds in seconds.
void Bocage(Map& m) {
    m.Ridge({{-10, 260}, {150, 280}, {370, 300}}, 10.0f, 60.0f);
    m.Flatten(180.0f, 180.0f, 40.0f);
    m.Fields(50.0f);
    m.Stream({{-10, 125}, {100, 145}, {200, 125}, {280, 150}, {370, 140}}, 4.0f, 2.0f);
    m.Woods(60.0f, 60.0f, 30.0f);
    m.Woods(300.0f, 75.0f, 28.0f, false);
    m.Woods(280.0f, 310.0f, 32.0f);
    m.Road({{180, -10}, {175, 100}, {180, 180}, {186, 280}, {182, 370}}, 7.0f, terrain::kPavedRoad);
    m.Road({{-10, 185}, {100, 178}, {180, 180}, {270, 190}, {370, 186}}, 6.0f, terrain::kPavedRoad);
    m.Road({{180, 180}, {235, 235}, {305, 240}}, 4.0f, terrain::kDirtTrack);
    m.Yard(180.0f, 180.0f, 14.0f, terrain::kVillageSquare);
    m.Yard(150.0f, 220.0f, 16.0f, terrain::kChurchyard);
    m.Building(terrain::kChurch, 150.0f, 220.0f, 0.0f, scenery::kChurch01);
    m.Building(terrain::kStoneHouse, 200.0f, 165.0f, 0.0f, scenery::kHouse01);
    m.Building(terrain::kShop, 160.0f, 165.0f, 0.0f, scenery::kShop01);
    m.Building(terrain::kStoneHouse, 200.0f, 198.0f, 3.14f, scenery::kHouse02);
    Farm(m, 100.0f, 240.0f, 0.3f);
    Farm(m, 280.0f, 215.0f, -0.2f);
}

// The meadow: level pasture from edge to edge with nothing on it, where no
// cover, slope or obstacle hides how the battle itself costs.
void Meadow(Map& m) {
    for (int j = 0; j < m.points; ++j)
        for (int i = 0; i < m.points; ++i) m.H(i, j) = 4.0f;
}

// The movement course: level pasture with one obstacle of each kind, far
// enough apart that a group at one meets none of the others. West: a low
// stone wall across a lane (men vault it). Middle: a bocage bank with a gap
// one cell wide (two groups meet head-on in it). East: a pen closed on all
// sides (its inside cannot be reached) and a pond (its cells are blocked).
// North-west a wheat field (men crouch in it), south a track through
// ploughland and marsh.
void Course(Map& m) {
    for (int j = 0; j < m.points; ++j)
        for (int i = 0; i < m.points; ++i) m.H(i, j) = 4.0f + 0.004f * float(i) * wld::kCellSize;
    // Obstacles along one row of cells, so that no diagonal step slips past.
    auto row = [&](float x0, float x1, float z, float height, float width, const char* texture, Element e) {
        std::vector<P2> run;
        for (float x = x0; x <= x1; x += 1.25f) run.push_back({x, z});
        m.AddDivider(run, height, width, texture, e);
    };
    auto column = [&](float x, float z0, float z1, float height, float width, const char* texture, Element e) {
        std::vector<P2> run;
        for (float z = z0; z <= z1; z += 1.25f) run.push_back({x, z});
        m.AddDivider(run, height, width, texture, e);
    };
    auto paint = [&](float x0, float z0, float x1, float z1, Element e) {
        for (int z = int(z0 / kGridCell); z < int(z1 / kGridCell); ++z)
            for (int x = int(x0 / kGridCell); x < int(x1 / kGridCell); ++x)
                if (m.InGrid(x, z)) m.Kind(x, z) = uint8_t(e);
    };
    const float line = 181.25f;  // the centre of cell row 72
    row(40.0f, 120.0f, line, 1.1f, 0.5f, "wall.bmp", terrain::kStoneWall);
    row(140.0f, 178.75f, line, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    row(183.75f, 222.5f, line, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    paint(180.0f, 180.0f, 182.5f, 182.5f, terrain::kHedgerowGap);
    // The pen: cells 105..112 by 69..76, its inside 106..111 by 70..75.
    row(263.75f, 281.25f, 173.75f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    row(263.75f, 281.25f, 191.25f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    column(263.75f, 176.25f, 188.75f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    column(281.25f, 176.25f, 188.75f, 2.6f, 1.2f, "hedge.bmp", terrain::kBocageBank);
    m.ForCellsNear(300.0f, 250.0f, 7.5f, [&](int x, int z) { m.Kind(x, z) = uint8_t(terrain::kDeepWater); });
    paint(60.0f, 230.0f, 110.0f, 280.0f, terrain::kWheatField);
    m.Road({{20, 120}, {340, 120}}, 4.0f, terrain::kDirtTrack);
    paint(110.0f, 100.0f, 140.0f, 140.0f, terrain::kPloughedField);
    paint(170.0f, 95.0f, 195.0f, 140.0f, terrain::kMarsh);
    m.Woods(330.0f, 330.0f, 22.0f, false);
    m.Woods(30.0f, 330.0f, 18.0f);
}

// ---- textures, lights, settings ---------------------------------------------

struct Colour8 {
    int r, g, b;
};

uint16_t To565(const Colour8& c) {
    const int r = (std::clamp(c.r, 0, 255) * 31 + 127) / 255;
    const int g = (std::clamp(c.g, 0, 255) * 63 + 127) / 255;
    const int b = (std::clamp(c.b, 0, 255) * 31 + 127) / 255;
    return uint16_t(r << 11 | g << 5 | b);
}

// The ground colour at a point: the four nearest cells' colours blended,
// with the grain of each kind of ground and broad variation across fields.
Rgb GroundColour(Map& m, float x, float z) {
    const float gx = x / kGridCell - 0.5f, gz = z / kGridCell - 0.5f;
    const int x0 = std::clamp(int(std::floor(gx)), 0, m.n - 1), z0 = std::clamp(int(std::floor(gz)), 0, m.n - 1);
    const int x1 = std::min(x0 + 1, m.n - 1), z1 = std::min(z0 + 1, m.n - 1);
    const float fx = std::clamp(gx - float(x0), 0.0f, 1.0f), fz = std::clamp(gz - float(z0), 0.0f, 1.0f);
    const uint32_t seed = m.spec.seed;
    auto cell = [&](int cx, int cz) {
        const int k = m.Kind(cx, cz);
        Rgb c = Palette(k);
        const uint16_t f = m.field[size_t(cz) * size_t(m.n) + size_t(cx)];
        float shade = 1.0f + (Unit(Hash(f, 7, seed)) - 0.5f) * 0.16f;
        if (k == terrain::kPloughedField || k == terrain::kWheatField || k == terrain::kPotatoField ||
            k == terrain::kHayField) {
            // Furrows along one of eight directions, the field's own.
            static const float kDirection[8][2] = {{1.0f, 0.0f},         {0.9238795f, 0.3826834f},
                                                   {0.7071068f, 0.7071068f}, {0.3826834f, 0.9238795f},
                                                   {0.0f, 1.0f},         {-0.3826834f, 0.9238795f},
                                                   {-0.7071068f, 0.7071068f}, {-0.9238795f, 0.3826834f}};
            const float* dir = kDirection[Hash(f, 3, seed) & 7u];
            const float along = x * dir[0] + z * dir[1];
            const float phase = along * 0.55f - std::floor(along * 0.55f);
            shade *= phase < 0.5f ? 0.9f : 1.06f;
        }
        return Rgb{c.r * shade, c.g * shade, c.b * shade};
    };
    const Rgb a = cell(x0, z0), b = cell(x1, z0), c = cell(x0, z1), d = cell(x1, z1);
    auto mix = [&](float p, float q, float r, float s) {
        const float top = p + (q - p) * fx, bottom = r + (s - r) * fx;
        return top + (bottom - top) * fz;
    };
    Rgb out{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)};
    const float grain = 1.0f + (Noise(x, z, 1.6f, seed + 11) - 0.5f) * 0.22f +
                        (Noise(x, z, 7.0f, seed + 12) - 0.5f) * 0.14f + (Noise(x, z, 45.0f, seed + 13) - 0.5f) * 0.12f;
    return {out.r * grain, out.g * grain, out.b * grain};
}

// The textures of a patch, level by level. Edge texels sit on the patch's
// border, so two neighbours' textures agree where they meet; each texel
// averages the ground over its own spacing (more samples at coarser levels).
std::vector<StoredTexture> PatchTextures(Map& m, int column, int row, int size) {
    std::vector<StoredTexture> levels;
    for (int l = 0, s = size; l < wld::kLevels; ++l, s = std::max(1, s / 2)) {
        const float spacing = wld::kPatchSize / float(std::max(1, s - 1));
        const int n = 1 << l;
        StoredTexture t;
        t.width = t.height = s;
        for (int y = 0; y < s; ++y) {
            for (int x = 0; x < s; ++x) {
                Rgb sum{0, 0, 0};
                for (int sy = 0; sy < n; ++sy) {
                    for (int sx = 0; sx < n; ++sx) {
                        const float ox = ((float(sx) + 0.5f) / float(n) - 0.5f) * spacing;
                        const float oz = ((float(sy) + 0.5f) / float(n) - 0.5f) * spacing;
                        const Rgb c = GroundColour(m, float(column) * wld::kPatchSize + float(x) * spacing + ox,
                                                   float(row) * wld::kPatchSize + float(y) * spacing + oz);
                        sum.r += c.r, sum.g += c.g, sum.b += c.b;
                    }
                }
                const float k = 1.0f / float(n * n);
                t.pixels.push_back(To565({int(sum.r * k + 0.5f), int(sum.g * k + 0.5f), int(sum.b * k + 0.5f)}));
            }
        }
        levels.push_back(std::move(t));
    }
    return levels;
}

void SetAtmosphere(Plan* plan, const worldgen::Atmosphere& a) {
    wld::SettingsRecord& s = plan->settings;
    for (int i = 0; i < 3; ++i) {
        s.ambient[i] = a.ambient;
        s.sun[i] = a.sun[i];
        s.fog[i] = a.fog[i];
    }
    s.sun_direction_x = a.sun_direction[0];
    s.sun_direction_z = a.sun_direction[1];
    s.fog_start = a.fog_start;
    s.fog_end = a.fog_end;
    wld::SetFieldText(s.sky, worldtex::SkyPath(a.sky.cloud));
    wld::SetFieldText(s.background, worldtex::SkyPath(a.sky.background));
    wld::SetFieldText(s.horizon, worldtex::SkyPath(a.sky.horizon));

    plan->lights.assign(wld::kLightRecords, wld::LightRecord{});
    for (wld::LightRecord& l : plan->lights) wld::SetFieldText(l.name, "UnNamed");
    const float dx = a.sun_direction[0], dz = a.sun_direction[1];
    const float len = std::sqrt(dx * dx + 1.0f + dz * dz);
    wld::LightRecord& sun = plan->lights[0];
    wld::SetFieldText(sun.name, "Sun");
    sun.enabled = sun.in_world = 1;
    sun.kind = 3;
    sun.range = 2000.0f;
    const float sun_colour[4] = {a.sun[0], a.sun[1], a.sun[2], 1.0f};
    std::copy(sun_colour, sun_colour + 4, sun.diffuse);
    const float sun_dir[3] = {dx / len, -1.0f / len, dz / len};
    std::copy(sun_dir, sun_dir + 3, sun.direction);
    sun.attenuation[0] = 1.0f;
    // A weak sky light from the other side keeps the shaded slopes readable.
    wld::LightRecord& fill = plan->lights[1];
    wld::SetFieldText(fill.name, "Sky");
    fill.enabled = fill.in_world = 1;
    fill.kind = 3;
    fill.range = 2000.0f;
    const float fill_colour[4] = {a.sun[0] * 0.22f, a.sun[1] * 0.24f, a.sun[2] * 0.3f, 1.0f};
    std::copy(fill_colour, fill_colour + 4, fill.diffuse);
    const float fill_dir[3] = {-dx / len, -0.6f, -dz / len};
    std::copy(fill_dir, fill_dir + 3, fill.direction);
    fill.attenuation[0] = 1.0f;
    plan->lights_head.count = 2;
    const float ambient[4] = {a.ambient, a.ambient, a.ambient, 1.0f};
    std::copy(ambient, ambient + 4, plan->lights_head.ambient);
}

// The clear sky answers the names the sky starts with.
constexpr worldgen::Atmosphere kClearDay = {
    {178, 190, 204}, 0.14f, 0.62f, {0.78f, 0.74f, 0.64f}, 0.42f, {0.45f, 0.6f},
    {"Sky7", "SkyBG_Standardblue2", "Horizon2", {62, 104, 176}, {246, 246, 242}, 0.38f, 0.85f, {46, 42, 34}}};
constexpr worldgen::Atmosphere kMorningMist = {
    {198, 202, 204}, 0.05f, 0.42f, {0.66f, 0.64f, 0.6f}, 0.5f, {-0.5f, 0.4f},
    {"SkyMist", "SkyBG_Mist", "HorizonMist", {150, 164, 182}, {226, 228, 228}, 0.7f, 0.6f, {40, 40, 38}}};
constexpr worldgen::Atmosphere kRain = {
    {148, 156, 162}, 0.08f, 0.5f, {0.55f, 0.56f, 0.58f}, 0.46f, {0.3f, 0.3f},
    {"SkyRain", "SkyBG_Rain", "HorizonRain", {104, 112, 122}, {150, 152, 156}, 0.85f, 0.95f, {18, 18, 20}}};
// Heavy fog: the far side of a field is lost in grey, the sky one pale lid.
constexpr worldgen::Atmosphere kHeavyFog = {
    {176, 180, 180}, 0.0f, 0.14f, {0.5f, 0.5f, 0.5f}, 0.56f, {0.2f, 0.3f},
    {"SkyFog", "SkyBG_Fog", "HorizonFog", {168, 172, 174}, {196, 198, 198}, 1.0f, 0.9f, {8, 8, 8}}};
constexpr worldgen::Atmosphere kSeaHaze = {
    {168, 176, 186}, 0.12f, 0.58f, {0.76f, 0.73f, 0.66f}, 0.44f, {0.5f, -0.4f},
    {"SkySeaHaze", "SkyBG_SeaHaze", "HorizonSeaHaze", {84, 118, 170}, {236, 236, 232}, 0.3f, 0.55f, {52, 50, 44}}};

// The detail texture: grey grain about the middle value, so that adding it
// (signed) keeps the land texture's colour on average.
kit::Image DetailImage(int size, uint32_t seed) {
    kit::Image img;
    img.width = img.height = size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Tiled noise: the lattice wraps at the image size.
            auto tiled = [&](float wave) {
                const int cells = std::max(1, int(float(size) / wave));
                const float gx = float(x) / wave, gz = float(y) / wave;
                const int ix = int(gx), iz = int(gz);
                float fx = gx - float(ix), fz = gz - float(iz);
                fx = fx * fx * (3.0f - 2.0f * fx);
                fz = fz * fz * (3.0f - 2.0f * fz);
                auto v = [&](int i, int j) { return Unit(Hash(i % cells, j % cells, seed + uint32_t(wave))); };
                const float top = v(ix, iz) + (v(ix + 1, iz) - v(ix, iz)) * fx;
                const float bottom = v(ix, iz + 1) + (v(ix + 1, iz + 1) - v(ix, iz + 1)) * fx;
                return top + (bottom - top) * fz - 0.5f;
            };
            // Strong enough to read close up: the ground's colour is moved by
            // about a fifth either way in blades and tufts a few texels wide.
            const float g = 128.0f + 60.0f * tiled(3.0f) + 36.0f * tiled(10.0f) + 24.0f * (Unit(Hash(x, y, seed)) - 0.5f);
            const uint32_t v = uint32_t(std::clamp(int(g + 0.5f), 0, 255));
            img.pixels.push_back(0xFF000000u | v << 16 | v << 8 | v);
        }
    }
    return img;
}

kit::Image HalfImage(const kit::Image& src) {
    kit::Image out;
    out.width = std::max(1, src.width / 2);
    out.height = std::max(1, src.height / 2);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            uint32_t sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) sum += src.At(std::min(src.width - 1, 2 * x + dx),
                                                             std::min(src.height - 1, 2 * y + dy)) & 255u;
            const uint32_t v = (sum + 2) / 4;
            out.pixels.push_back(0xFF000000u | v << 16 | v << 8 | v);
        }
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string HostPath(const std::string& folder, const std::string& game_path) {
    std::string p = game_path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return folder + "/" + p;
}

}  // namespace

const std::vector<WorldSpec>& Worlds() {
    static const std::vector<WorldSpec> worlds = {
        {"models\\noon.wld", 2, 1944, kClearDay, 0.3f, Noon},
        {"models\\crossroads.wld", 2, 4401, kClearDay, 0.6f, Crossroads},
        {"models\\village.wld", 2, 1706, kMorningMist, 0.5f, Village},
        {"models\\ridge.wld", 2, 3110, kRain, 0.4f, Ridge},
        {"models\\world\\Pont du Hoc.wld", 2, 606, kSeaHaze, 0.45f, PontDuHoc},
        {"models\\world\\bocage.wld", 2, 1207, kClearDay, 0.7f, Bocage},
        {"models\\world\\course.wld", 2, 1717, kClearDay, 0.0f, Course},
        // The same ground in fog, for the fog battle.
        {"models\\world\\course_fog.wld", 2, 1717, kHeavyFog, 0.0f, Course},
        {"models\\world\\meadow.wld", 2, 2212, kClearDay, 0.0f, Meadow},
    };
    return worlds;
}

Plan MakePlan(const WorldSpec& spec, int texture_size) {
    Map m(spec);
    m.RollingGround(8.0f);
    if (spec.features) spec.features(m);
    // Hedgerows last: they grow only where the ground is still field.
    m.Hedgerows(spec.hedge_chance);
    m.OrchardTrees();
    m.SettleOnGround();
    Plan& p = m.plan;
    p.patches = spec.patches;
    p.version = 2;
    p.heights = m.heights;
    p.grid = m.n;
    p.cells.assign(size_t(m.n) * size_t(m.n) * 4, 0);
    for (size_t i = 0; i < m.kind.size(); ++i) {
        p.cells[i * 4] = m.kind[i];
        p.cells[i * 4 + 1] = m.building[i];
    }
    for (int row = 0; row < spec.patches; ++row)
        for (int column = 0; column < spec.patches; ++column)
            p.textures.push_back(PatchTextures(m, column, row, texture_size));
    SetAtmosphere(&p, spec.atmosphere);
    return std::move(m.plan);
}

Plan SampleFarmland(int patches, int texture_size) {
    WorldSpec spec{"", patches, 7, kClearDay, 0.5f, nullptr};
    spec.features = [](Map& m) { m.Fields(50.0f); };
    return MakePlan(spec, texture_size);
}

bool WriteCoverMap(const std::string& world_path, const Plan& plan) {
    OwnedMapGrid grid(plan.grid, plan.cells, plan.HeightPoints(), plan.heights);
    std::string base;
    StripExtension(world_path.c_str(), &base);
    CoverMaps maps;
    load_or_build_cover_map(base + ".cov", grid.grid(), maps, 0);
    return read_cover_file(base + ".cov", grid.grid(), maps);
}

bool WriteWorlds(const std::string& folder, bool cover_maps) {
    bool ok = platform::MakeFolders(folder + "/models/world");
    if (cover_maps) {
        // The rows the battle will read, from the element table just written.
        platform::SetDataFolder(folder);
        if (!terrain_kind_table) terrain_kind_table = new TerrainKindTable{};
        load_terrain_kinds();
    }
    for (const WorldSpec& spec : Worlds()) {
        const Plan plan = MakePlan(spec);
        ok = WriteBytes(HostPath(folder, spec.path), Encode(plan)) && ok;
        if (cover_maps) ok = WriteCoverMap(spec.path, plan) && ok;
        ok = content::pictures::WriteJumpMap(folder, spec.path, plan) && ok;
        // The scenario editor shows each world from above.
        ok = content::pictures::WriteEditorMap(folder, spec.path, plan) && ok;
    }
    // Each atmosphere's sky once, and the dividers' textures.
    std::vector<std::string> skies;
    for (const WorldSpec& spec : Worlds()) {
        if (std::find(skies.begin(), skies.end(), spec.atmosphere.sky.cloud) != skies.end()) continue;
        skies.push_back(spec.atmosphere.sky.cloud);
        ok = worldtex::WriteSky(folder, spec.atmosphere) && ok;
    }
    ok = worldtex::WriteDividerTextures(folder) && ok;
    // The terrain's detail texture and its mip levels, in both detail sets.
    kit::Image detail = DetailImage(128, 1303);
    for (const char* set : {"textures", "textureslr"}) {
        kit::Image level = detail;
        ok = WriteBytes(folder + "/" + set + "/detail.bmp", kit::WriteBmp24(level)) && ok;
        for (int n = 2; n <= 4; ++n) {
            level = HalfImage(level);
            ok = WriteBytes(folder + "/" + set + "/detail_MIP" + std::to_string(n) + ".bmp", kit::WriteBmp24(level)) && ok;
        }
    }
    return ok;
}

}  // namespace worldgen
