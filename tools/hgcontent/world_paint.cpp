// world_paint.cpp -- the painting kit's noise, shapes and brushes.
#include "hgcontent/world_paint.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/mathf.h"
#include "world/height_field.h"

namespace worldgen {

namespace {

// Field kinds by weight; orchards are few.
const Element kFieldKinds[] = {terrain::kPasture,   terrain::kPasture,       terrain::kPasture,
                               terrain::kWheatField, terrain::kWheatField,   terrain::kPloughedField,
                               terrain::kHayField,  terrain::kShortGrass,    terrain::kLongGrass,
                               terrain::kPotatoField, terrain::kOrchard,     terrain::kPasture};

}  // namespace

// Mixes a lattice point and a seed into 32 well-scattered bits. All arithmetic is unsigned, so it
// wraps the same way everywhere and negative coordinates are fine. Changing a constant or a shift
// reshapes every world.
uint32_t Hash(int32_t x, int32_t z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(z) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Uses the low 16 bits only, giving 65536 steps from 0 to about 1.
float Unit(uint32_t h) { return float(h & 0xFFFFu) * (1.0f / 65535.0f); }

// Value noise: each lattice point one wavelength apart gets a hashed height, and the four around
// (x, z) are blended. The result stays within 0..1, so callers subtract 0.5 to centre it.
float Noise(float x, float z, float wavelength, uint32_t seed) {
    const float gx = x / wavelength, gz = z / wavelength;
    // Floor, not a plain cast, keeps the fractions in 0..1 for negative coordinates too.
    const float fx0 = std::floor(gx), fz0 = std::floor(gz);
    const int32_t ix = int32_t(fx0), iz = int32_t(fz0);
    float fx = gx - fx0, fz = gz - fz0;
    // Smoothstep flattens the slope at lattice lines, so no creases show there. A fraction of 0.25
    // becomes 0.0625 * 2.5 = 0.156.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fz = fz * fz * (3.0f - 2.0f * fz);
    const float a = Unit(Hash(ix, iz, seed)), b = Unit(Hash(ix + 1, iz, seed));
    const float c = Unit(Hash(ix, iz + 1, seed)), d = Unit(Hash(ix + 1, iz + 1, seed));
    const float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fz;
}

// A smooth falloff from 1 at d = 0 to 0 at d = w; halfway out it is 0.75 squared, about 0.56.
float Bump(float d, float w) {
    // Without this cut the square would climb again past w: at d = 2w, t is -3 and the result 9.
    if (d >= w) return 0.0f;
    const float t = 1.0f - Sq(d / w);
    return t * t;
}

// Returns the distance to the nearest point on the line; along, if wanted, gets that point's place
// as a share of the whole length, 0 at the start and 1 at the end. A line of fewer than two points
// gives 1e30 and 0, so nothing is ever near it.
float PolylineDistance(const std::vector<P2>& line, float x, float z, float* along) {
    float best = 1e30f, length = 0.0f, best_at = 0.0f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const float dx = line[i + 1].x - line[i].x, dz = line[i + 1].z - line[i].z;
        const float len2 = dx * dx + dz * dz;
        // A zero-length segment counts as its start point, which avoids dividing by zero.
        float t = len2 > 0.0f ? ((x - line[i].x) * dx + (z - line[i].z) * dz) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float d = std::sqrt(Sq(line[i].x + t * dx - x) + Sq(line[i].z + t * dz - z));
        const float seg_len = std::sqrt(len2);
        // Here length still holds only the segments before this one, so it must be increased after
        // this step.
        if (d < best) best = d, best_at = length + t * seg_len;
        length += seg_len;
    }
    if (along) *along = length > 0.0f ? best_at / length : 0.0f;
    return best;
}

// The kinds that later features may paint over. Woods, yards, craters and hedgerows test it, so
// roads, water and other finished features survive them.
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

// Sums four layers of noise, each finer and weaker than the last, with a seed of its own so that
// their lattices don't match. It assigns heights instead of adding to them, so it must run before
// Ridge, Flatten and Stream or it wipes out their work.
void Map::RollingGround(float amplitude) {
    const uint32_t s = spec.seed;
    for (int j = 0; j < points; ++j) {
        for (int i = 0; i < points; ++i) {
            const float x = float(i) * wld::kCellSize, z = float(j) * wld::kCellSize;
            float h = (Noise(x, z, 260.0f, s) - 0.5f) * 2.0f * amplitude;
            h += (Noise(x, z, 120.0f, s + 1) - 0.5f) * amplitude;
            h += (Noise(x, z, 55.0f, s + 2) - 0.5f) * 0.45f * amplitude;
            h += (Noise(x, z, 25.0f, s + 3) - 0.5f) * 0.15f * amplitude;
            // The layers together reach at most 1.8 amplitudes either way, so with an amplitude of
            // 10 the ground lies between -8 and 28.
            H(i, j) = h + amplitude;
        }
    }
}

// Adds a rounded ridge to the existing heights; a negative height digs a trench, which is how
// Stream makes its bed. The height fades evenly from full at the line's start to end_share of it
// at the end: 20 with an end_share of 0.5 is 15 midway.
void Map::Ridge(const std::vector<P2>& line, float height, float half_width, float end_share) {
    for (int j = 0; j < points; ++j) {
        for (int i = 0; i < points; ++i) {
            float along;
            const float d = PolylineDistance(line, float(i) * wld::kCellSize, float(j) * wld::kCellSize, &along);
            H(i, j) += height * (1.0f + (end_share - 1.0f) * along) * Bump(d, half_width);
        }
    }
}

// Levels a round site to its own mean height. The mean is taken in a full pass before any height
// changes, so the result doesn't depend on the order of the points.
void Map::Flatten(float cx, float cz, float r) {
    float sum = 0.0f;
    int count = 0;
    for (int j = 0; j < points; ++j)
        for (int i = 0; i < points; ++i)
            if (Sq(float(i) * wld::kCellSize - cx) + Sq(float(j) * wld::kCellSize - cz) <= r * r)
                sum += H(i, j), ++count;
    // A small circle can fall between grid points or off the map; then there is no mean to take.
    if (!count) return;
    const float mean = sum / float(count);
    for (int j = 0; j < points; ++j) {
        for (int i = 0; i < points; ++i) {
            const float d = std::sqrt(Sq(float(i) * wld::kCellSize - cx) + Sq(float(j) * wld::kCellSize - cz));
            // The factor of 1.6 lifts the middle of the bump above 1 and the cap cuts it flat: the
            // ground is fully level out to about 0.73 r, pulled about 59% of the way at r, and
            // untouched from 1.6 r on.
            const float w = std::min(1.0f, Bump(d, r * 1.6f) * 1.6f);
            H(i, j) += (mean - H(i, j)) * w;
        }
    }
}

// Gives buildings, static objects and divider points their heights, which the placing methods
// leave unset or at zero. Call it after the last change to the heights and the last placement, or
// things float or sink.
void Map::SettleOnGround() {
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

// Divides the map into m x m irregular quads, gives each a random field kind, and paints the
// cells. It overwrites every cell's kind, so it comes before roads, woods and buildings. The inner
// edges go to field_edges for Hedgerows.
void Map::Fields(float spacing) {
    // Spacing is an upper limit: an extent of 360 with a spacing of 70 gives m = 6 and a step of
    // 60.
    const int m = int(extent / spacing) + 1;
    const float step = extent / float(m);
    std::vector<P2> corner(size_t(m + 1) * size_t(m + 1));
    auto C = [&](int i, int j) -> P2& { return corner[size_t(j) * size_t(m + 1) + size_t(i)]; };
    for (int j = 0; j <= m; ++j) {
        for (int i = 0; i <= m; ++i) {
            // Border corners slide only along the border, so the quads still cover the whole map.
            // Inner corners move by at most 0.22 of a step; from 0.25 on, a quad could lose the
            // convex shape that the search below relies on.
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
            // The first guess is the quad the cell would have if no corner had moved.
            int fi = std::min(m - 1, int(px / step)), fj = std::min(m - 1, int(pz / step));
            for (int tries = 0; tries < 4; ++tries) {
                const P2 q[4] = {C(fi, fj), C(fi + 1, fj), C(fi + 1, fj + 1), C(fi, fj + 1)};
                int move_x = 0, move_z = 0;
                for (int e = 0; e < 4; ++e) {
                    const P2 a = q[e], b = q[(e + 1) % 4];
                    // Negative means the cell is outside this edge, so the search steps to the
                    // neighbour across it. For an edge from (0, 0) to (60, 0) and a cell at (30,
                    // -3) it is -180, and the search moves one row up.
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
            // Field numbers start at 1, row by row: with m = 6, column 3 of row 2 is 16.
            field[size_t(z) * size_t(n) + size_t(x)] = uint16_t(fj * m + fi + 1);
        }
    }
    // Edges on the map's border are left out, so no hedge runs along the rim.
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i < m; ++i)
            if (j > 0 && j < m) field_edges.push_back({C(i, j), C(i + 1, j)});
    for (int j = 0; j < m; ++j)
        for (int i = 0; i <= m; ++i)
            if (i > 0 && i < m) field_edges.push_back({C(i, j), C(i, j + 1)});
}

// Walks each field edge in steps of about 1.25 units and turns the open stretches into hedges. It
// needs the edges from Fields, and whatever was painted earlier, such as a road, breaks the hedge
// where it crosses.
void Map::Hedgerows(float chance) {
    for (const Edge& e : field_edges) {
        if (Rand() >= chance) continue;
        const float len = std::sqrt(Sq(e.b.x - e.a.x) + Sq(e.b.z - e.a.z));
        const int steps = std::max(1, int(len / 1.25f));
        const float gate = Range(0.2f, 0.8f);
        std::vector<P2> run;
        auto flush = [&] {
            // Shorter runs, under about 6 units, are dropped as stubs.
            if (run.size() >= 6) AddDivider(run, 2.2f, 0.8f, "hedge.bmp", terrain::kHedgerow);
            run.clear();
        };
        for (int s = 0; s <= steps; ++s) {
            const float t = float(s) / float(steps);
            const P2 p{e.a.x + (e.b.x - e.a.x) * t, e.a.z + (e.b.z - e.a.z) * t};
            const int cx = int(p.x / kGridCell), cz = int(p.z / kGridCell);
            // Hedgerow cells count as open because hedges meet at field corners, and because a
            // flush has already painted the cells just behind.
            const bool open = InGrid(cx, cz) && (IsField(Kind(cx, cz)) || Kind(cx, cz) == terrain::kHedgerow);
            // The gate is 7 units wide, 3.5 to each side of its centre, whatever the edge's
            // length.
            const bool in_gate = std::fabs(t - gate) * len < 3.5f;
            if (open && in_gate) Kind(cx, cz) = uint8_t(terrain::kHedgerowGap);
            if (open && !in_gate) run.push_back(p);
            else flush();
        }
        // The loop flushes only at a break, so a hedge that reaches the end of the edge is added
        // here.
        flush();
    }
}

// Paints the cell under every point of the run but stores only some of the points as the divider's
// shape. The run needs at least two points, since the last one takes its direction from the one
// before.
void Map::AddDivider(const std::vector<P2>& run, float height, float width, const char* texture, Element element) {
    Divider d;
    d.head.id = int32_t(plan.dividers.size());
    d.head.width = width;
    d.head.height = height;
    wld::SetFieldText(d.head.texture, texture);
    for (size_t i = 0; i < run.size(); ++i) {
        const P2& p = run[i];
        const int cx = int(p.x / kGridCell), cz = int(p.z / kGridCell);
        if (InGrid(cx, cz)) Kind(cx, cz) = uint8_t(element);
        // Keeps every fourth point and the last, so the divider ends where the run does: 10 points
        // leave 0, 4, 8 and 9.
        if (i % 4 != 0 && i + 1 != run.size()) continue;
        const P2& q = run[std::min(i + 1, run.size() - 1)];
        const P2& o = run[i + 1 < run.size() ? i : i - 1];
        float fx = q.x - o.x, fz = q.z - o.z;
        const float fl = std::sqrt(fx * fx + fz * fz);
        // Coinciding points leave a zero direction instead of dividing by zero.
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
    // Trees stay two points clear of the hedge's ends, with a chance of one every eighth point,
    // about 10 units.
    for (size_t i = 2; i + 2 < run.size(); i += 8) {
        if (Rand() < 0.45f) AddTree(run[i].x, run[i].z, kHedgeTrees[rng.Next() % 8]);
    }
}

// Builds dividers along a line, broken at buildings and crossings, so both must be painted first.
// Each segment ends its own run, so a divider never bends round a corner; the corner point belongs
// to both neighbours.
void Map::Walls(const std::vector<P2>& line, float height, float width, const char* texture, Element element) {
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

bool Map::Crossing(int kind) {
    switch (kind) {
        case terrain::kPavedRoad: case terrain::kDirtTrack: case terrain::kSunkenLane:
        case terrain::kVillageStreet: case terrain::kVillageSquare: case terrain::kStoneBridge:
        case terrain::kShallowStream: case terrain::kDeepWater:
            return true;
        default:
            return false;
    }
}

// Paints a patch of wood with a ragged outline, then plants trees by reading the painted cells
// back. Only field cells turn to wood, so roads and streams laid earlier stay open and get no
// trees.
void Map::Woods(float cx, float cz, float r, bool dense) {
    const uint32_t s = spec.seed + 77u;
    ForCellsNear(cx, cz, r * 1.3f, [&](int x, int z) {
        const float px = CellCentre(x), pz = CellCentre(z);
        const float d = std::sqrt(Sq(px - cx) + Sq(pz - cz));
        // The outline wanders between 0.8 r and 1.2 r, which is why both passes search out to 1.3
        // r.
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

// Digs the bed and then paints the water. The banks slope out to three widths on each side, while
// the water covers half a width: a width of 6 gives 18 and 3.
void Map::Stream(const std::vector<P2>& line, float width, float depth) {
    Ridge(line, -depth, width * 3.0f);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            if (PolylineDistance(line, CellCentre(x), CellCentre(z)) <= width * 0.5f)
                Kind(x, z) = uint8_t(terrain::kShallowStream);
}

// Lay roads after streams: a road turns the water it crosses into a bridge, while a stream painted
// later would cut the road. Existing bridge cells stay bridges when a second road passes.
void Map::Road(const std::vector<P2>& line, float width, Element element) {
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            if (PolylineDistance(line, CellCentre(x), CellCentre(z)) > width * 0.5f) continue;
            uint8_t& k = Kind(x, z);
            k = uint8_t(k == terrain::kShallowStream || k == terrain::kStoneBridge ? terrain::kStoneBridge : element);
        }
    }
}

void Map::Yard(float cx, float cz, float r, Element element) {
    ForCellsNear(cx, cz, r, [&](int x, int z) {
        uint8_t& k = Kind(x, z);
        if (IsField(k) || k == terrain::kHedgerow || k == terrain::kHedgerowGap || k == terrain::kWoodsEdge)
            k = uint8_t(element);
    });
}

// Paints the rotated footprint and records the model. Once the plan holds kMaxBuildings it does
// nothing, leaving the ground unpainted too.
void Map::Building(Element element, float cx, float cz, float heading, const scenery::Building& model) {
    const float w = model.w, d = model.d;
    if (plan.buildings.size() >= size_t(wld::kMaxBuildings)) return;
    // Numbers start at 1 because 0 in the building grid means no building, which Walls tests.
    const uint8_t id = uint8_t(plan.buildings.size() + 1);
    const float s = hgm::sin(heading), c = hgm::cos(heading);
    // Half the diagonal reaches the corners at any heading; the extra cell is a margin.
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

void Map::StaticObject(float x, float z, float heading, const scenery::StaticObject& model) {
    wld::PlacedObjectRecord r;
    wld::SetFieldText(r.name, std::string("models\\") + model.name + ".dff");
    r.heading = heading;
    r.position[0] = x;
    r.position[2] = z;  // its height comes when the ground is settled
    plan.static_objects.push_back(r);
}

void Map::AddTree(float x, float z, int tree_kind) {
    // Callers cast to a cell with int(), which rounds -0.5 to 0, so a spot just off the map can
    // pass their grid test and is turned away here.
    if (x < 0.0f || z < 0.0f || x >= extent || z >= extent) return;
    wld::TreeRecord t;
    t.x = x;
    t.z = z;
    t.kind = tree_kind;
    plan.trees.push_back(t);
}

// Plants every third cell in rows, leaving about 15% of the places empty. It goes by the kinds as
// they stand, so run it once the painting that may cover orchards is done.
void Map::OrchardTrees() {
    for (int z = 1; z < n; z += 3)
        for (int x = 1; x < n; x += 3)
            if (Kind(x, z) == terrain::kOrchard && Rand() < 0.85f)
                AddTree(CellCentre(x), CellCentre(z), Rand() < 0.5f ? 5 : 6);
}

void Map::Craters(float cx, float cz, float r, int count, Element element) {
    for (int i = 0; i < count; ++i) {
        // The square root spreads craters evenly over the disc: a quarter of them land within r /
        // 2, which holds a quarter of the area.
        const float a = Range(0.0f, 6.2831853f), d = r * std::sqrt(Rand());
        const float x = cx + d * hgm::cos(a), z = cz + d * hgm::sin(a), cr = Range(2.5f, 6.0f);
        // Only the element grid changes, not the heights. Cells already cratered are accepted, so
        // overlapping craters can repaint each other.
        ForCellsNear(x, z, cr, [&](int gx, int gz) {
            uint8_t& k = Kind(gx, gz);
            if (IsField(k) || k == terrain::kShellCraters || k == terrain::kOpenGround) k = uint8_t(element);
        });
    }
}

}  // namespace worldgen
