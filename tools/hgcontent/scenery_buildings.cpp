// scenery_buildings.cpp -- the buildings at each damage stage: gabled
// houses, farms, a shop, a barn, a church and a mill (walls standing in
// strips the damage cuts down, roofs, rubble), the concrete bunker and
// pillbox, and the textures of their walls, roofs, rubble, concrete and
// awning.
#include <algorithm>
#include <array>
#include <vector>

#include "hgcontent/scenery_kit.h"

namespace models_gen::scenery_kit {

namespace {

// Each model and damage stage draws its own numbers.
uint32_t StageSeed(const char* name, int stage) {
    uint32_t s = 6000u + uint32_t(stage) * 97u;
    for (const char* c = name; *c; ++c) s = s * 31u + uint32_t(uint8_t(*c));
    return s;
}

// A building's parts, each numbered (walls 0..39 by the side they face, the
// roof 50..59, the floor 70) with the kind's number second.
struct BuildingParts : Parts {
    std::string second;
    explicit BuildingParts(const scenery::Building& b) : second(" " + std::to_string(b.kind * 10)) {}
    void Add(const MeshBuilder& m, int part) { Parts::Add(m, std::to_string(part) + second); }
};

// The four sides' walls: outside towards local +z, along local x; the front
// (+z) is part 0, the back 20, +x 30 and -x 10.
struct Side {
    int part;
    Xf place;
    float len;
};
std::array<Side, 4> Sides(float w, float d, float z) {
    return {{{0, {Euler(0, 0, 0), {0, 0, z + d * 0.5f}}, w},
             {20, {Euler(0, 180, 0), {0, 0, z - d * 0.5f}}, w},
             {30, {Euler(0, 90, 0), {w * 0.5f, 0, z}}, d},
             {10, {Euler(0, -90, 0), {-w * 0.5f, 0, z}}, d}}};
}

// How much of each strip of a wall still stands at a damage stage.
std::vector<float> Standing(Random& rnd, int strips, int stage) {
    std::vector<float> v(size_t(strips), 1.0f);
    for (float& t : v) {
        if (stage == 1) t = rnd() < 0.2f ? 0.55f : 1.0f;
        if (stage == 2) t = 0.45f + 0.5f * rnd();
        if (stage >= 3) t = 0.05f + 0.3f * rnd();
    }
    return v;
}

// A wall along its local x from -len/2 to len/2, outside towards +z, built
// of strips whose heights the damage stage decides; a gable when asked. The
// wall texture shows two storeys and repeats upwards for more.
void Wall(MeshBuilder& m, const Xf& place, float len, float h, float gable, const std::vector<float>& tops,
          float storeys) {
    const int n = int(tops.size());
    const float t = 0.3f;
    for (int i = 0; i < n; ++i) {
        const float x0 = -len * 0.5f + len * float(i) / float(n), x1 = -len * 0.5f + len * float(i + 1) / float(n);
        const float top = h * tops[size_t(i)];
        if (top <= 0.05f) continue;
        m.SetUv({float(i) / float(n), 1.0f - tops[size_t(i)] * storeys * 0.5f, float(i + 1) / float(n), 1.0f});
        m.Place(place);
        m.Box({x0, 0.0f, -t}, {x1, top, 0.0f});
    }
    if (gable > 0.0f) {
        m.SetUv({0.3f, 0.0f, 0.7f, 0.3f});
        m.Place(place);
        m.Polygon({{-len * 0.5f, h, 0.0f}, {len * 0.5f, h, 0.0f}, {0.0f, h + gable, 0.0f}}, true);
    }
}

// A thick wall along local x, outside towards +z, pierced by an opening
// (x0..x1, y0..y1: a firing slit or a door), textured from the region `tex`;
// nothing stands above `top`.
struct Opening {
    float x0, x1, y0, y1;
};
void PiercedWall(MeshBuilder& m, const Xf& place, float len, float h, float t, const Opening& o, float top,
                 const UvRect& tex) {
    const float l = -len * 0.5f, r = len * 0.5f;
    const float boxes[4][4] = {{l, r, 0.0f, o.y0}, {l, o.x0, o.y0, o.y1}, {o.x1, r, o.y0, o.y1}, {l, r, o.y1, h}};
    m.Place(place);
    for (const auto& b : boxes) {
        const float y1 = std::min(b[3], top);
        if (b[1] - b[0] < 0.01f || y1 - b[2] < 0.01f) continue;
        const float du = tex.u1 - tex.u0, dv = tex.v1 - tex.v0;
        m.SetUv({tex.u0 + du * (b[0] - l) / len, tex.v0 + dv * (1.0f - y1 / h), tex.u0 + du * (b[1] - l) / len,
                 tex.v0 + dv * (1.0f - b[2] / h)});
        m.Box({b[0], b[2], -t}, {b[1], y1, 0.0f});
    }
}

// Heaps of rubble over a w x d area about (0, z).
void Rubble(MeshBuilder& f, float w, float d, float z, int count, float height, Random& rnd) {
    f.SetUv({0.0f, 0.0f, 1.0f, 1.0f});
    for (int i = 0; i < count; ++i) {
        const V3d c{(rnd() - 0.5f) * w * 0.8f, 0.0f, z + (rnd() - 0.5f) * d * 0.8f};
        const float r = std::min(w, d) * (0.08f + 0.06f * rnd());
        f.Place({Euler(0, rnd() * 360.0f, 0), c});
        f.Prism(5, 0.0f, r, r * 0.8f, 0.2f + height * rnd(), r * 0.3f, r * 0.25f, true, Weights::One(0),
                Weights::One(0));
    }
}

// A gabled building: its body (walls, and a roof whose ridge runs along its
// longer side) and what stands in front of it in the rest of the footprint.
enum class Front { None, Tower, Awning, Wheel };

struct Design {
    float w, d, z;   // the body: width (x), depth (z) and the z of its centre
    float h, roof;   // wall height, roof rise
    float storeys;   // of windows up the walls
    const char* wall;
    const char* roof_tex;
    Front front;
    bool chimney;
};

Design DesignOf(const scenery::Building& b) {
    const std::string n = b.name;
    if (n == scenery::kHouse02.name)
        return {b.w, b.d, 0.0f, 6.0f, 3.2f, 2.0f, "bld_stone", "bld_roof_slate", Front::None, true};
    if (n == scenery::kFarmhouse01.name)  // long and low
        return {b.w, b.d, 0.0f, 4.4f, 3.4f, 2.0f, "bld_stone", "bld_roof_tile", Front::None, true};
    if (n == scenery::kShop01.name)  // an awning over the street
        return {b.w, b.d - 1.2f, -0.6f, 5.8f, 2.8f, 2.0f, "bld_plaster", "bld_roof_slate", Front::Awning, true};
    if (n == scenery::kBarn01.name)
        return {b.w, b.d, 0.0f, 5.0f, 4.5f, 2.0f, "bld_wood", "bld_wood", Front::None, false};
    if (n == scenery::kChurch01.name)  // the nave, its bell tower at the front
        return {b.w, b.d - 5.0f, -2.5f, 7.5f, 4.5f, 2.0f, "bld_church", "bld_roof_slate", Front::Tower, false};
    if (n == scenery::kMill01.name)  // three storeys, the water wheel at the front
        return {b.w, b.d - 2.0f, -1.0f, 9.0f, 3.8f, 3.0f, "bld_stone", "bld_roof_tile", Front::Wheel, false};
    return {b.w, b.d, 0.0f, 5.5f, 3.0f, 2.0f, "bld_plaster", "bld_roof_tile", Front::None, true};
}

void AddTower(BuildingParts& p, const scenery::Building& b, const Design& d, int stage) {
    const float z0 = d.z + d.d * 0.5f, side = b.d * 0.5f - z0, th = stage >= 3 ? 3.0f : stage == 2 ? 10.0f : 16.0f;
    MeshBuilder m;
    m.Material(d.wall);
    m.SetUv({0.0f, 0.0f, 0.5f, 1.0f});
    m.Box({-side * 0.5f, 0.0f, z0}, {side * 0.5f, th, z0 + side});
    p.Add(m, 1);
    if (stage < 2) {  // the spire, its corners on the tower's
        MeshBuilder s;
        s.Material(d.roof_tex);
        s.Place({Euler(0, 45, 0), {0, th, z0 + side * 0.5f}});
        const float r = side * 0.7072f + 0.1f;
        s.Prism(4, 0.0f, r, r, 7.0f, 0.05f, 0.05f, false, Weights::One(0), Weights::One(0));
        p.Add(s, 53);
    }
}

void AddAwning(BuildingParts& p, const scenery::Building& b, const Design& d, int stage) {
    if (stage >= 2) return;
    const float z0 = d.z + d.d * 0.5f, z1 = b.d * 0.5f, x = d.w * 0.5f - 0.5f;
    const float x1 = stage == 1 ? 0.0f : x;  // torn away on one side
    MeshBuilder m;
    m.Material("bld_awning");
    m.SetUv({0.0f, 0.0f, 1.0f, 0.75f});
    m.Quad({-x, 3.1f, z0}, {x1, 3.1f, z0}, {x1, 2.6f, z1}, {-x, 2.6f, z1}, true);
    m.Quad({-x, 2.3f, z1}, {x1, 2.3f, z1}, {x1, 2.6f, z1}, {-x, 2.6f, z1}, true);
    for (float e : {-x, x1}) m.Polygon({{e, 3.1f, z0}, {e, 2.6f, z1}, {e, 2.3f, z1}}, true);
    m.SetUv({0.0f, 0.75f, 1.0f, 1.0f});  // the sign board
    m.Box({-x * 0.7f, 3.3f, z0}, {x * 0.7f, 3.9f, z0 + 0.08f});
    p.Add(m, 1);
}

void AddWaterWheel(BuildingParts& p, const scenery::Building& b, const Design& d, int stage, Random& rnd) {
    if (stage >= 3) return;
    const float z0 = d.z + d.d * 0.5f, width = std::min(1.2f, (b.d * 0.5f - z0) * 0.6f), r = d.h * 0.33f;
    MeshBuilder m;
    m.Material("bld_wood");
    const Wheel w{r, width, 8, true, {0.0f, 0.0f, 0.3f, 0.12f}, {0.6f, 0.0f, 1.0f, 0.12f}, float(stage) * 0.3f};
    // The axle into the wall, the wheel dipping below the ground into its race.
    const Xf at{Euler(0, stage == 2 ? 100.0f : 90.0f, 0), {d.w * 0.2f, r * 0.85f, z0 + 0.3f + width * 0.5f}};
    AddWheel(m, at, w, rnd);
    m.Place({});
    m.Box({at.t.x - 0.12f, at.t.y - 0.12f, z0}, {at.t.x + 0.12f, at.t.y + 0.12f, at.t.z});
    p.Add(m, 1);
}

kit::Clump* BuildGabled(const scenery::Building& b, int stage) {
    const Design d = DesignOf(b);
    Random rnd(StageSeed(b.name, stage));
    BuildingParts p(b);
    const bool along_z = d.d > d.w;
    const float len = along_z ? d.d : d.w, span = along_z ? d.w : d.d;
    const Xf roof_at{along_z ? Euler(0, 90, 0) : kit::Quat{}, {0, 0, d.z}};  // the ridge along its x
    const float gable = stage >= 2 ? 0.0f : d.roof;
    for (const Side& s : Sides(d.w, d.d, d.z)) {
        const bool gabled = (s.part == 10 || s.part == 30) != along_z;
        MeshBuilder m;
        m.Material(d.wall);
        Wall(m, s.place, s.len, d.h, gabled ? gable : 0.0f, Standing(rnd, int(s.len / 2.0f) + 1, stage), d.storeys);
        p.Add(m, s.part);
    }
    // The roof slopes, holed after the first hit, gone after the second.
    if (stage < 2) {
        for (int slope = 0; slope < 2; ++slope) {
            MeshBuilder m;
            m.Material(d.roof_tex);
            const float sz = slope == 0 ? 1.0f : -1.0f;
            const int strips = 5;
            for (int i = 0; i < strips; ++i) {
                if (stage == 1 && slope == 0 && i == 2) continue;  // the hole
                const float x0 = -len * 0.5f - 0.3f + (len + 0.6f) * float(i) / float(strips);
                const float x1 = -len * 0.5f - 0.3f + (len + 0.6f) * float(i + 1) / float(strips);
                m.SetUv({float(i) / float(strips), 0.0f, float(i + 1) / float(strips), 1.0f});
                m.Place(roof_at);
                const float eave_z = sz * (span * 0.5f + 0.4f);
                const V3d eave0{x0, d.h - 0.25f, eave_z}, eave1{x1, d.h - 0.25f, eave_z};
                const V3d ridge0{x0, d.h + d.roof, 0}, ridge1{x1, d.h + d.roof, 0};
                if (slope == 0) m.Quad(eave0, eave1, ridge1, ridge0, true);
                else m.Quad(eave1, eave0, ridge0, ridge1, true);
            }
            p.Add(m, 50 + slope);
        }
        if (d.chimney) {
            MeshBuilder c;
            c.Material(d.wall);
            c.SetUv({0.0f, 0.8f, 0.2f, 1.0f});
            c.Place(roof_at);
            c.Box({len * 0.3f, d.h + d.roof * 0.5f, -0.4f}, {len * 0.3f + 0.7f, d.h + d.roof + 1.0f, 0.3f});
            p.Add(c, 52);
        }
    } else if (stage == 2) {  // the roof's charred beams
        MeshBuilder m;
        m.Material("bld_wood");
        m.SetUv({0.0f, 0.0f, 0.2f, 1.0f});
        for (int i = 0; i < 4; ++i) {
            const float x = -len * 0.4f + len * 0.8f * float(i) / 3.0f;
            m.Place(Then({Euler(-35, 0, 0), {x, d.h * 0.7f, span * 0.4f}}, roof_at));
            m.Box({-0.1f, 0.0f, -0.1f}, {0.1f, span * 0.45f, 0.1f});
        }
        p.Add(m, 50);
    }
    switch (d.front) {
        case Front::Tower: AddTower(p, b, d, stage); break;
        case Front::Awning: AddAwning(p, b, d, stage); break;
        case Front::Wheel: AddWaterWheel(p, b, d, stage, rnd); break;
        case Front::None: break;
    }
    // The floor, and rubble heaps once the walls are down.
    MeshBuilder f;
    f.Material(stage >= 2 ? "bld_rubble" : d.wall);
    f.SetUv({0.0f, 0.9f, 1.0f, 1.0f});
    f.Box({-d.w * 0.5f, -0.1f, d.z - d.d * 0.5f}, {d.w * 0.5f, 0.05f, d.z + d.d * 0.5f});
    if (stage >= 2) Rubble(f, d.w, d.d, d.z, 6 + 4 * stage, 0.5f * float(stage - 1), rnd);
    p.Add(f, 70);
    return p.clump.release();
}

// Concrete: a low bunker, dug in behind earth banks, a firing slit in front
// and a door behind; a hexagonal pillbox with a slit in every face but the
// back. The first hit cracks the roof slab and chips the walls, the last
// drops the slab onto the broken walls.
constexpr UvRect kConcrete{0.0f, 0.0f, 1.0f, 0.72f}, kTurf{0.0f, 0.78f, 1.0f, 1.0f};

// How high each wall still stands, as a share of its height.
float ConcreteTop(Random& rnd, int stage) {
    return stage == 0 ? 1.0f : stage == 1 ? 0.8f + 0.2f * rnd() : 0.3f + 0.3f * rnd();
}

// The roof slab: whole, cracked in two with one half sagging, or fallen in
// pieces onto the stubs of the walls.
void Slab(MeshBuilder& m, float half, float y, float t, int stage, Random& rnd) {
    m.SetUv({0.0f, 0.0f, 1.0f, 0.7f});
    if (stage == 0) {
        m.Place({});
        m.Box({-half, y, -half}, {half, y + t, half});
        return;
    }
    const int pieces = stage == 1 ? 2 : 3;
    for (int i = 0; i < pieces; ++i) {
        const float x0 = -half + 2.0f * half * float(i) / float(pieces);
        const float x1 = -half + 2.0f * half * float(i + 1) / float(pieces), hw = (x1 - x0) * 0.5f - 0.05f;
        // Cracked, the inner half sags on its crack; fallen, the pieces lie askew.
        const float tilt = stage == 1 ? (i == 1 ? 7.0f : 0.0f) : (i % 2 ? 1.0f : -1.0f) * (12.0f + 10.0f * rnd());
        const float drop = stage == 1 ? (i == 1 ? hw * 0.122f : 0.0f) : y * 0.45f;
        m.Place({Euler(0, 0, tilt), {(x0 + x1) * 0.5f, y - drop, 0}});
        m.Box({-hw, 0.0f, -half}, {hw, t, half});
    }
}

kit::Clump* BuildBunker(const scenery::Building& b, int stage) {
    Random rnd(StageSeed(b.name, stage));
    BuildingParts p(b);
    const float w = b.w - 3.0f, d = b.d - 3.0f, h = 2.3f, t = 0.8f;  // the banks fill the rest
    const Opening none{0, 0, 0, 0}, slit{-w * 0.3f, w * 0.3f, 1.0f, 1.35f}, door{w * 0.1f, w * 0.1f + 1.1f, 0.0f, 1.9f};
    for (const Side& s : Sides(w, d, 0.0f)) {
        MeshBuilder m;
        m.Material("bld_concrete");
        const float top = h * ConcreteTop(rnd, stage);
        PiercedWall(m, s.place, s.len, h, t, s.part == 0 ? slit : s.part == 20 ? door : none, top, kConcrete);
        if (s.part == 0 && stage < 2) {  // the visor over the slit
            m.SetUv({0.2f, 0.3f, 0.8f, 0.4f});
            m.Box({-w * 0.36f, 1.4f, 0.0f}, {w * 0.36f, 1.6f, 0.5f});
        }
        p.Add(m, s.part);
    }
    MeshBuilder r;
    r.Material("bld_concrete");
    Slab(r, w * 0.5f + 0.3f, h, 0.7f, stage, rnd);
    p.Add(r, 50);
    // The floor, the earth banked against the sides and back, and rubble.
    MeshBuilder f;
    f.Material("bld_concrete");
    f.SetUv({0.0f, 0.7f, 1.0f, 0.75f});
    f.Box({-w * 0.5f, -0.1f, -d * 0.5f}, {w * 0.5f, 0.05f, d * 0.5f});
    f.SetUv(kTurf);
    const float bank = h * 0.55f, x = w * 0.5f, z = d * 0.5f, X = b.w * 0.5f, Z = b.d * 0.5f;
    const float door_l = -door.x1 - 0.2f, door_r = -door.x0 + 0.2f;  // the back wall runs the other way
    f.Quad({x, bank, -z}, {x, bank, z}, {X, 0, Z}, {X, 0, -Z});
    f.Quad({-x, bank, z}, {-x, bank, -z}, {-X, 0, -Z}, {-X, 0, Z});
    f.Quad({-x, bank, -z}, {door_l, bank, -z}, {door_l, 0, -Z}, {-X, 0, -Z});
    f.Quad({door_r, bank, -z}, {x, bank, -z}, {X, 0, -Z}, {door_r, 0, -Z});
    if (stage >= 1) {
        f.Material("bld_rubble");
        f.Use(1);
        Rubble(f, w, d, 0.0f, 4 + 6 * stage, 0.3f * float(stage), rnd);
    }
    p.Add(f, 70);
    return p.clump.release();
}

kit::Clump* BuildPillbox(const scenery::Building& b, int stage) {
    Random rnd(StageSeed(b.name, stage));
    BuildingParts p(b);
    const float r = std::min(b.w, b.d) * 0.48f, apothem = r * 0.8660254f, h = 1.9f, t = 0.5f;
    // Six faces, the first straight ahead, grouped by the side they face.
    const int parts[6] = {0, 30, 30, 20, 10, 10};
    MeshBuilder walls[4];
    for (MeshBuilder& m : walls) m.Material("bld_concrete");
    for (int k = 0; k < 6; ++k) {
        const float a = 60.0f * float(k);
        const Xf place{Euler(0, a, 0), Rotate(Euler(0, a, 0), {0, 0, apothem})};
        const Opening o = k == 3 ? Opening{-0.4f, 0.4f, 0.0f, 1.5f} : Opening{-0.45f, 0.45f, 1.0f, 1.25f};
        PiercedWall(walls[parts[k] / 10], place, r, h, t, o, h * ConcreteTop(rnd, stage), kConcrete);
    }
    for (int i = 0; i < 4; ++i) p.Add(walls[i], i * 10);
    MeshBuilder roof;
    roof.Material("bld_concrete");
    roof.SetUv({0.0f, 0.0f, 1.0f, 0.7f});
    if (stage < 2) {  // whole, or knocked askew
        roof.Place({Euler(stage * 4.0f, 30, stage * 3.0f), {0, -0.15f * float(stage), 0}});
        roof.Prism(6, h, r + 0.25f, r + 0.25f, h + 0.55f, r + 0.05f, r + 0.05f, true, Weights::One(0), Weights::One(0));
    } else {
        Slab(roof, apothem, h, 0.5f, stage, rnd);
    }
    p.Add(roof, 50);
    MeshBuilder f;
    f.Material("bld_concrete");
    f.SetUv({0.0f, 0.7f, 1.0f, 0.75f});
    f.Place({Euler(0, 30, 0), {}});
    f.Prism(6, -0.1f, r, r, 0.05f, r, r, true, Weights::One(0), Weights::One(0));
    if (stage >= 1) {
        f.Material("bld_rubble");
        f.Use(1);
        Rubble(f, r * 1.6f, r * 1.6f, 0.0f, 3 + 4 * stage, 0.25f * float(stage), rnd);
    }
    p.Add(f, 70);
    return p.clump.release();
}

kit::Clump* BuildBuilding(const scenery::Building& b, int stage) {
    const std::string n = b.name;
    if (n == scenery::kBunker01.name) return BuildBunker(b, stage);
    if (n == scenery::kPillbox01.name) return BuildPillbox(b, stage);
    return BuildGabled(b, stage);
}

// ---------------------------------------------------------------------------
// Textures

Canvas WallTexture(const std::string& name) {
    Canvas c(128, 128, uint32_t(7000 + name.size() * 13 + uint32_t(name[4])));
    const bool wood = name == "bld_wood", church = name == "bld_church", stone = church || name == "bld_stone";
    const Color base = wood ? Color{112, 84, 56} : stone ? Color{150, 146, 136} : Color{206, 196, 170};
    c.Fill(base);
    c.Grain(0, 0, 128, 128, wood ? 10 : 8);
    if (wood) {
        for (int x = 0; x < 128; x += 8) c.Rect(x, 0, x + 1, 128, texgen::Shade(base, 0.6f));
    } else if (stone) {
        texgen::Courses(c, 128, 128, 8, 12, texgen::Shade(base, 0.7f));
    } else {
        c.Rect(0, 110, 128, 128, {130, 124, 112});  // a stone base
        c.Grain(0, 110, 128, 128, 10);
    }
    if (church) {  // tall pointed windows of leaded glass
        for (int col = 0; col < 3; ++col) {
            const int x = 18 + col * 40;
            c.Rect(x - 2, 30, x + 16, 100, texgen::Shade(base, 0.8f));
            c.Ellipse(float(x) + 7.0f, 30.0f, 9.0f, 16.0f, texgen::Shade(base, 0.8f));
            c.Rect(x, 32, x + 14, 98, {58, 66, 92});
            c.Ellipse(float(x) + 7.0f, 32.0f, 7.0f, 14.0f, {58, 66, 92});
            for (int y = 36; y < 98; y += 8) c.Rect(x, y, x + 14, y + 1, {40, 40, 44});
            c.Rect(x + 6, 22, x + 8, 98, {40, 40, 44});
        }
        return c;
    }
    // Windows in two rows, shutters beside them; a door on the lower row.
    const Color pane{54, 64, 76}, frame{230, 228, 220}, shutter{72, 96, 70};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const int x = 14 + col * 40, y = 20 + row * 48;
            if (row == 1 && col == 1) {
                c.Rect(x - 2, y - 6, x + 20, y + 40, texgen::Shade(frame, 0.8f));
                c.Rect(x, y - 4, x + 18, y + 40, {80, 56, 40});
                continue;
            }
            if (!wood) {
                c.Rect(x - 6, y - 2, x - 1, y + 24, shutter);
                c.Rect(x + 19, y - 2, x + 24, y + 24, shutter);
            }
            c.Rect(x - 1, y - 2, x + 19, y + 24, frame);
            c.Rect(x + 1, y, x + 17, y + 22, pane);
            c.Rect(x + 8, y, x + 10, y + 22, frame);
            c.Rect(x + 1, y + 10, x + 17, y + 12, frame);
        }
    return c;
}

Canvas RoofTexture(bool slate) {
    Canvas c(128, 128, slate ? 7100u : 7200u);
    const Color base = slate ? Color{72, 76, 84} : Color{160, 82, 56};
    c.Fill(base);
    c.Grain(0, 0, 128, 128, 10);
    for (int y = 0; y < 128; y += 6) {
        c.Rect(0, y, 128, y + 1, texgen::Shade(base, 0.6f));
        for (int x = (y / 6) % 2 * 5; x < 128; x += 10) c.Rect(x, y, x + 1, y + 6, texgen::Shade(base, 0.7f));
    }
    return c;
}

Canvas RubbleTexture() {
    Canvas c(128, 128, 7300u);
    c.Fill({120, 110, 96});
    c.Blobs(0, 0, 128, 128, 120, 4.0f, {150, 144, 132});
    c.Blobs(0, 0, 128, 128, 80, 3.0f, {150, 80, 60});
    c.Blobs(0, 0, 128, 128, 60, 2.0f, {60, 50, 40});
    c.Grain(0, 0, 128, 128, 12);
    return c;
}

// Board-marked concrete with a band of turf below for the banks.
Canvas ConcreteTexture() {
    Canvas c(128, 128, 7400u);
    const Color base{154, 152, 142};
    c.Rect(0, 0, 128, 96, base);
    c.Grain(0, 0, 128, 96, 10);
    for (int y = 0; y < 96; y += 12) c.Rect(0, y, 128, y + 1, texgen::Shade(base, 0.82f));
    c.Blobs(0, 0, 128, 96, 14, 5.0f, texgen::Shade(base, 0.88f));  // weathering
    c.Rect(0, 96, 128, 128, {88, 104, 56});
    c.Blobs(0, 96, 128, 128, 40, 3.0f, {104, 90, 62});
    c.Grain(0, 96, 128, 128, 14);
    return c;
}

// Striped canvas over a painted sign board.
Canvas AwningTexture() {
    Canvas c(128, 128, 7500u);
    for (int x = 0; x < 128; x += 16) {
        c.Rect(x, 0, x + 8, 96, {164, 40, 36});
        c.Rect(x + 8, 0, x + 16, 96, {226, 220, 200});
    }
    c.Grain(0, 0, 128, 96, 6);
    c.Rect(0, 96, 128, 128, {40, 70, 52});
    c.Rect(2, 98, 126, 126, {52, 86, 64});
    for (int x = 12; x < 116; x += 10) c.Rect(x, 106, x + 6, 118, {224, 206, 140});  // the lettering
    return c;
}

}  // namespace

bool WriteBuildings(const std::string& out) {
    bool ok = true;
    for (const char* t : {"bld_plaster", "bld_stone", "bld_wood", "bld_church"})
        ok = texgen::SaveTexture(out, "buildings", t, WallTexture(t)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_roof_tile", RoofTexture(false)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_roof_slate", RoofTexture(true)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_rubble", RubbleTexture()) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_concrete", ConcreteTexture()) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_awning", AwningTexture()) && ok;
    for (const scenery::Building& b : scenery::kBuildings)
        for (int s = 0; s <= b.stages; ++s) ok = SaveModel(BuildBuilding(b, s), out, BuildingFile(b, s)) && ok;
    return ok;
}

}  // namespace models_gen::scenery_kit
