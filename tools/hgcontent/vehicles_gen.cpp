// vehicles_gen.cpp -- the vehicles of the vehicle tables and their clips.
//
// A vehicle is a hierarchy of parts, each an atomic on its own node: the
// hull, the wheels (tokens "1 <roll length>" and "2 <roll length>", turning
// about their local z axis), the turret ("100 360 360", turning about y),
// the gun ("200"), the mounts ("102 360 360", "105 lo hi") and the muzzles
// ("500 <weapon id>", "505 <weapon id>", frames without atomics), two hidden
// collision boxes ("2000", "3000"), a tank's open hatch lid ("crewman 1500")
// and the crew, skinned figures on nodes of the same hierarchy; the crew and
// the lid are what a driving vehicle shows only with its hatches open. Each token string is element 0 of the frame's first user-data
// array. The clips of a vehicle's block move its crew, rock its hull, recoil
// its gun, wreck it and let the crew bail out.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>

#include "hgcontent/clip_list.h"
#include "hgcontent/game_data.h"
#include "hgcontent/models_gen.h"
#include "hgcontent/skeleton.h"
#include "hgcontent/soldier.h"
#include "hgcontent/texture_gen.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/mathf.h"
#include "hgcontent/clump_deleter.h"
#include "hgcontent/curves.h"

namespace models_gen {

using meshgen::Euler;
using meshgen::MeshBuilder;
using meshgen::Quat;
using meshgen::UvRect;
using meshgen::V3d;
using meshgen::Weights;
using meshgen::Xf;
using texgen::Color;

namespace {

// Regions of a vehicle's texture.
constexpr UvRect kPaint{0.0f, 0.0f, 0.5f, 0.5f};
constexpr UvRect kPaintDark{0.5f, 0.0f, 1.0f, 0.5f};
constexpr UvRect kMarking{0.0f, 0.5f, 0.25f, 0.75f};
constexpr UvRect kWheel{0.25f, 0.5f, 0.5f, 0.75f};
constexpr UvRect kTrack{0.5f, 0.5f, 1.0f, 0.75f};
constexpr UvRect kMetalV{0.0f, 0.75f, 0.25f, 1.0f};
constexpr UvRect kCanvas{0.25f, 0.75f, 0.5f, 1.0f};
constexpr UvRect kTyre{0.5f, 0.75f, 0.75f, 1.0f};
constexpr UvRect kGlass{0.75f, 0.75f, 1.0f, 1.0f};


// A crewman's nodes: base (pelvis), legs, chest, head, arms.
struct Crewman {
    int base = -1;
    int l_leg() const { return base + 1; }
    int r_leg() const { return base + 2; }
    int chest() const { return base + 3; }
    int head() const { return base + 4; }
    int l_arm() const { return base + 5; }
    int r_arm() const { return base + 6; }
    bool seated = false;
    float ground = 0.0f;  // the base's height over the ground, standing on it
    float out = 0.0f;     // how far to the side he jumps when bailing out
};

// A vehicle's nodes, the part on each and the token of its frame.
struct Rig {
    std::vector<meshgen::Bone> bones;
    std::vector<std::string> tokens;
    std::vector<std::unique_ptr<MeshBuilder>> parts;
    std::vector<Crewman> crew;
    int hull = 0, turret = -1, gun = -1;
    V3d box_lo, box_hi;  // the collision boxes: the hull up to box_mid, then the top
    float box_mid = 0.0f;

    int Add(const char* name, int parent, V3d offset, const std::string& token = "", Quat turn = {}) {
        bones.push_back({name, parent, offset, turn});
        tokens.push_back(token);
        parts.push_back(nullptr);
        return int(bones.size()) - 1;
    }
    MeshBuilder& Part(int node, const std::string& texture) {
        if (!parts[size_t(node)]) {
            parts[size_t(node)] = std::make_unique<MeshBuilder>();
            parts[size_t(node)]->Material(texture, {255, 255, 255, 255}, {0.7f, 0.3f, 0.8f});
        }
        return *parts[size_t(node)];
    }
    // The height of a node over the ground in the binding pose (the hull and
    // turret stand upright there).
    float Height(int node) const {
        float y = 0;
        for (int n = node; n >= 0; n = bones[size_t(n)].parent) y += bones[size_t(n)].offset.y;
        return y;
    }
    void AddCrewman(int parent, V3d at, bool seated, float out) {
        Crewman c;
        c.seated = seated;
        c.ground = 0.95f - Height(parent);
        c.out = out;
        c.base = Add("crew", parent, at);
        Add("crew_l_leg", c.base, {0.1f, -0.02f, 0});
        Add("crew_r_leg", c.base, {-0.1f, -0.02f, 0});
        Add("crew_chest", c.base, {0, 0.32f, 0});
        Add("crew_head", c.chest(), {0, 0.3f, 0});
        Add("crew_l_arm", c.chest(), {0.19f, 0.17f, 0});
        Add("crew_r_arm", c.chest(), {-0.19f, 0.17f, 0});
        crew.push_back(c);
    }
};

std::string Tok(int role, int a = -1000, int b = -1000) {
    std::string s = std::to_string(role);
    if (a != -1000) s += " " + std::to_string(a);
    if (b != -1000) s += " " + std::to_string(b);
    return s;
}

std::string RollToken(int side, float radius) {
    // The distance a full turn rolls, three decimals.
    const int mm = int(2.0f * hgm::kPiF * radius * 1000.0f + 0.5f);
    return std::to_string(side) + " " + std::to_string(mm / 1000) + "." + std::to_string(1000 + mm % 1000).substr(1);
}

// A wheel on its node: a disc about the local z axis (the axle).
void RoadWheel(MeshBuilder& m, float r, float width, int sides) {
    m.SetUv(kTyre);
    m.Place(Xf::Turn({1, 0, 0}, 90));
    m.Prism(sides, -width * 0.5f, r, r, width * 0.5f, r, r, true, Weights::One(0), Weights::One(0));
    m.SetUv(kWheel);
    m.Prism(sides, width * 0.5f, r * 0.55f, r * 0.55f, width * 0.5f + 0.02f, r * 0.45f, r * 0.45f, true,
            Weights::One(0), Weights::One(0));
}

// A barrel along +z from the node.
void Barrel(MeshBuilder& m, float length, float r, int sides) {
    m.SetUv(kMetalV);
    m.Place(Xf::Turn({1, 0, 0}, 90));
    m.Prism(sides, 0.0f, r, r, length, r * 0.85f, r * 0.85f, true, Weights::One(0), Weights::One(0));
}

float GunLength(int weapon) {
    switch (weapon) {
        case 1025: return 1.8f;
        case 1026: return 2.5f;
        case 1027: return 3.9f;
        case 12040: return 1.6f;
        case 12041: return 3.3f;
        case 12042: return 4.5f;
        default: return 0.9f;  // machine guns
    }
}

// The paint of a vehicle: olive drab with a white star, or dark yellow with
// green and brown bands and a cross.
texgen::Canvas VehicleTexture(const gamedata::VehicleModel& v) {
    texgen::Canvas c(128, 128, uint32_t(3000 + v.model));
    const bool us = v.side == 0;
    const Color paint = us ? Color{92, 98, 62} : Color{176, 158, 102};
    c.Fill(paint);
    c.Grain(0, 0, 128, 64, 6);
    if (!us) {
        c.Blobs(0, 0, 64, 64, 9, 5.0f, {86, 102, 60});
        c.Blobs(0, 0, 64, 64, 7, 4.0f, {112, 78, 52});
    }
    // Panel lines and rivets.
    for (int x = 8; x < 64; x += 14) c.Rect(x, 0, x + 1, 64, texgen::Shade(paint, 0.8f));
    for (int y = 6; y < 64; y += 12)
        for (int x = 4; x < 64; x += 8) c.Set(x, y, texgen::Shade(paint, 0.65f));
    c.Rect(64, 0, 128, 64, texgen::Shade(paint, 0.8f));
    c.Grain(64, 0, 128, 64, 6);
    // Marking on the paint.
    c.Rect(0, 64, 32, 96, paint);
    if (us) {
        c.Ellipse(16, 80, 13, 13, {225, 225, 215});
        c.Ellipse(16, 80, 11, 11, paint);
        for (int k = 0; k < 5; ++k) {
            const float a = 2.0f * hgm::kPiF * float(k) / 5.0f - hgm::kPiF / 2.0f;
            c.Line(16, 80, 16 + 10 * hgm::cos(a), 80 + 10 * hgm::sin(a), 3.5f, {225, 225, 215});
        }
        c.Ellipse(16, 80, 4, 4, {225, 225, 215});
    } else {
        c.Rect(6, 70, 26, 90, {230, 230, 230});
        c.Rect(10, 70, 22, 90, {20, 20, 20});
        c.Rect(6, 74, 26, 86, {20, 20, 20});
        c.Rect(6, 74, 10, 86, {230, 230, 230});
        c.Rect(22, 74, 26, 86, {230, 230, 230});
        c.Rect(10, 70, 22, 74, {230, 230, 230});
        c.Rect(10, 86, 22, 90, {230, 230, 230});
    }
    // RoadWheel hubs, track links, metal, canvas, tyres, glass.
    c.Rect(32, 64, 64, 96, texgen::Shade(paint, 0.85f));
    c.Ellipse(48, 80, 10, 10, {60, 60, 58});
    c.Ellipse(48, 80, 4, 4, texgen::Shade(paint, 0.6f));
    c.Rect(64, 64, 128, 96, {54, 50, 46});
    for (int x = 64; x < 128; x += 6) c.Rect(x, 64, x + 2, 96, {34, 32, 30});
    c.Grain(64, 64, 128, 96, 8);
    c.Rect(0, 96, 32, 128, {62, 62, 60});
    c.Grain(0, 96, 32, 128, 4);
    c.Rect(32, 96, 64, 128, us ? Color{128, 118, 84} : Color{110, 104, 80});
    c.Grain(32, 96, 64, 128, 5);
    c.Rect(64, 96, 96, 128, {36, 34, 32});
    c.Rect(96, 96, 128, 128, {70, 84, 92});
    return c;
}

void CrewMesh(MeshBuilder& m, const meshgen::Skeleton& sk, const Crewman& c, int uniform, int face,
              const std::vector<int>& bone_of) {
    using namespace soldier::atlas;
    auto w = [&](int node) { return Weights::One(bone_of[size_t(node)]); };
    auto at = [&](int node) { return sk.BindWorld(node); };
    m.Use(uniform);
    // Legs, hips, chest.
    for (int leg : {c.l_leg(), c.r_leg()}) {
        m.SetUv(kTrousers);
        m.Place(at(leg));
        m.Prism(6, -0.86f, 0.055f, 0.055f, 0.0f, 0.08f, 0.08f, true, w(leg), w(leg));
        m.SetUv(kBoots);
        m.SetWeights(w(leg));
        m.Box({-0.05f, -0.95f, -0.06f}, {0.05f, -0.84f, 0.14f});
    }
    m.SetUv(kTunic);
    m.Place(at(c.base));
    m.Prism(6, -0.1f, 0.15f, 0.1f, 0.1f, 0.155f, 0.105f, true, w(c.base), w(c.base));
    m.Place(at(c.chest()));
    m.Prism(6, -0.24f, 0.155f, 0.105f, 0.2f, 0.185f, 0.115f, true, w(c.chest()), w(c.chest()));
    for (int arm : {c.l_arm(), c.r_arm()}) {
        m.SetUv(kSleeve);
        m.Place(at(arm));
        m.Prism(6, -0.5f, 0.045f, 0.045f, 0.0f, 0.06f, 0.06f, true, w(arm), w(arm));
        m.SetUv(kSkin);
        m.SetWeights(w(arm));
        m.Box({-0.025f, -0.6f, -0.04f}, {0.025f, -0.5f, 0.04f});
    }
    m.Use(face);
    m.SetUv({0, 0, 1, 1});
    m.SetWeights(w(c.head()));
    m.Place(at(c.head()));
    m.Ellipsoid({0, 0.1f, 0.01f}, {0.092f, 0.112f, 0.102f}, 6, 8, false, hgm::kPiF);
    m.Use(uniform);
    m.SetUv(kHelmet);
    m.Ellipsoid({0, 0.14f, 0}, {0.115f, 0.09f, 0.125f}, 6, 8, true);
}

// The model of one vehicle and its rig.
struct Built {
    Rig rig;
    std::unique_ptr<kit::Clump, ClumpDeleter> clump;
};

void Assemble(Built& b, const gamedata::VehicleModel& v, const std::string& tex, bool collision_box);

Built BuildVehicle(const gamedata::VehicleModel& v) {
    Built b;
    Rig& r = b.rig;
    const std::string tex = v.model_name;
    const float L = v.length, W = v.width;
    const bool tracked = v.movement_class >= 2, half = v.movement_class == 1, wheeled = v.movement_class == 0;
    const bool turreted = v.turret_weapons[0] >= 0;
    const float hull_top = tracked ? 1.65f : half ? 1.2f : 0.95f;

    r.hull = r.Add("hull", -1, {0, 0, 0});
    MeshBuilder& hull = r.Part(r.hull, tex);
    const float tw = tracked ? 0.18f * W : 0.16f * W;  // track or wheel width
    // The body: lower hull between the tracks or over the axles, an upper
    // hull, a sloped front plate.
    hull.SetUv(kPaint);
    if (tracked) {
        hull.Box({-W * 0.5f + tw, 0.35f, -L * 0.5f}, {W * 0.5f - tw, 1.05f, L * 0.5f - 0.5f});
        hull.Box({-W * 0.5f, 1.0f, -L * 0.5f}, {W * 0.5f, hull_top, L * 0.5f - 0.9f});
        // Skirts over the upper run of the tracks.
        hull.SetUv(kPaintDark);
        for (float sx : {-1.0f, 1.0f})
            hull.Box({sx > 0 ? W * 0.5f - 0.03f : -W * 0.5f - 0.02f, 0.72f, -L * 0.5f + 0.2f},
                     {sx > 0 ? W * 0.5f + 0.02f : -W * 0.5f + 0.03f, 1.02f, L * 0.5f - 0.3f});
        hull.SetUv(kPaint);
        hull.Quad({-W * 0.5f, 1.0f, L * 0.5f - 0.05f}, {W * 0.5f, 1.0f, L * 0.5f - 0.05f},
                  {W * 0.5f, hull_top, L * 0.5f - 0.9f}, {-W * 0.5f, hull_top, L * 0.5f - 0.9f});
        hull.Quad({-W * 0.5f + tw, 0.35f, L * 0.5f - 0.5f}, {W * 0.5f - tw, 0.35f, L * 0.5f - 0.5f},
                  {W * 0.5f - tw, 1.0f, L * 0.5f - 0.05f}, {-W * 0.5f + tw, 1.0f, L * 0.5f - 0.05f});
        for (float sx : {-1.0f, 1.0f}) {  // the sides of the sloped front
            hull.Polygon({{sx * W * 0.5f, 1.0f, L * 0.5f - 0.9f}, {sx * W * 0.5f, hull_top, L * 0.5f - 0.9f},
                          {sx * W * 0.5f, 1.0f, L * 0.5f - 0.05f}},
                         true);
        }
        // Tracks: belts over the road wheels, with rounded ends.
        hull.SetUv(kTrack);
        for (float sx : {-1.0f, 1.0f}) {
            const float x0 = sx * (W * 0.5f - tw * 0.5f);
            hull.Place(Xf::At({x0, 0, 0}));
            hull.Box({-tw * 0.5f, 0.02f, -L * 0.5f + 0.35f}, {tw * 0.5f, 0.12f, L * 0.5f - 0.35f});
            hull.Box({-tw * 0.5f, 0.88f, -L * 0.5f + 0.3f}, {tw * 0.5f, 0.98f, L * 0.5f - 0.25f});
            for (float zc : {-L * 0.5f + 0.4f, L * 0.5f - 0.35f}) {
                hull.Place(meshgen::Then(Xf::Turn({0, 0, 1}, 90), Xf::At({x0 - tw * 0.5f, 0.5f, zc})));
                hull.Prism(8, 0.0f, 0.48f, 0.42f, tw, 0.48f, 0.42f, true, Weights::One(0), Weights::One(0));
            }
        }
        hull.Place({});
    } else {
        hull.Box({-W * 0.5f + 0.05f, 0.45f, -L * 0.5f}, {W * 0.5f - 0.05f, hull_top - 0.25f, L * 0.5f});
        // The bonnet and the open back with its sides.
        hull.Box({-W * 0.4f, hull_top - 0.25f, L * 0.12f}, {W * 0.4f, hull_top, L * 0.5f});
        hull.SetUv(kPaintDark);
        for (float sx : {-1.0f, 1.0f})
            hull.Box({sx > 0 ? W * 0.5f - 0.12f : -W * 0.5f + 0.05f, hull_top - 0.25f, -L * 0.5f},
                     {sx > 0 ? W * 0.5f - 0.05f : -W * 0.5f + 0.12f, hull_top + 0.15f, L * 0.12f});
        hull.SetUv(kCanvas);
        hull.Box({-W * 0.35f, hull_top - 0.3f, -L * 0.1f}, {W * 0.35f, hull_top - 0.1f, L * 0.05f});  // seats
        hull.SetUv(kGlass);
        hull.Quad({-W * 0.45f, hull_top, L * 0.12f}, {W * 0.45f, hull_top, L * 0.12f},
                  {W * 0.45f, hull_top + 0.4f, L * 0.08f}, {-W * 0.45f, hull_top + 0.4f, L * 0.08f}, true);
        if (half) {  // the track units under the back
            hull.SetUv(kTrack);
            for (float sx : {-1.0f, 1.0f})
                hull.Box({sx * W * 0.5f - tw * 0.5f, 0.02f, -L * 0.5f + 0.1f}, {sx * W * 0.5f + tw * 0.5f, 0.72f, -0.1f});
        }
    }
    // Markings.
    hull.SetUv(kMarking);
    for (float sx : {-1.0f, 1.0f}) {
        const float x = sx * (W * 0.5f + 0.005f);
        const float y0 = tracked ? 1.05f : 0.6f, z0 = tracked ? -0.2f : -L * 0.35f;
        if (sx > 0) hull.Quad({x, y0, z0}, {x, y0, z0 + 0.5f}, {x, y0 + 0.5f, z0 + 0.5f}, {x, y0 + 0.5f, z0});
        else hull.Quad({x, y0, z0 + 0.5f}, {x, y0, z0}, {x, y0 + 0.5f, z0}, {x, y0 + 0.5f, z0 + 0.5f});
    }

    // Wheels on both sides, numbered along.
    auto wheels = [&](int count, float radius, float z0, float z1, float y) {
        for (int side = 1; side <= 2; ++side) {
            const float x = (side == 1 ? 1.0f : -1.0f) * (W * 0.5f - tw * 0.5f);
            for (int i = 0; i < count; ++i) {
                const float z = count > 1 ? z0 + (z1 - z0) * float(i) / float(count - 1) : z0;
                const int n = r.Add("wheel", r.hull, {x, y, z}, RollToken(side, radius), Euler(0, 90, 0));
                RoadWheel(r.Part(n, tex), radius, tw * 0.8f, 10);
            }
        }
    };
    if (tracked) wheels(v.movement_class == 4 ? 6 : 5, 0.3f, -L * 0.5f + 0.75f, L * 0.5f - 0.85f, 0.38f);
    if (half) {
        wheels(1, 0.42f, L * 0.33f, L * 0.33f, 0.42f);
        wheels(4, 0.22f, -L * 0.45f, -0.4f, 0.26f);
    }
    if (wheeled) {
        wheels(1, 0.34f, L * 0.33f, L * 0.33f, 0.34f);
        wheels(1, 0.34f, -L * 0.3f, -L * 0.3f, 0.34f);
    }

    // The turret, its gun, the coaxial and roof guns.
    if (turreted) {
        const float tz = L * 0.04f, th = 0.78f;
        r.turret = r.Add("turret", r.hull, {0, hull_top, tz}, Tok(100, 360, 360));
        MeshBuilder& t = r.Part(r.turret, tex);
        t.SetUv(kPaint);
        if (v.side == 0) {
            t.Prism(10, 0.0f, W * 0.32f, L * 0.2f, th, W * 0.27f, L * 0.17f, true, Weights::One(0), Weights::One(0));
        } else {
            t.Box({-W * 0.3f, 0.0f, -L * 0.18f}, {W * 0.3f, th, L * 0.16f});
            t.SetUv(kPaintDark);
            t.Box({-W * 0.32f, 0.1f, -L * 0.2f}, {W * 0.32f, th - 0.1f, -L * 0.17f});
        }
        // The commander's cupola.
        t.SetUv(kPaintDark);
        t.Place(Xf::At({-W * 0.12f, th, -L * 0.06f}));
        t.Prism(8, 0.0f, 0.26f, 0.26f, 0.2f, 0.24f, 0.24f, false, Weights::One(0), Weights::One(0));
        t.Place({});
        t.SetUv(kMarking);
        for (float sx : {-1.0f, 1.0f}) {
            const float x = sx * (W * 0.31f + 0.01f);
            if (sx > 0) t.Quad({x, 0.1f, -0.25f}, {x, 0.1f, 0.25f}, {x, 0.5f, 0.25f}, {x, 0.5f, -0.25f});
            else t.Quad({x, 0.1f, 0.25f}, {x, 0.1f, -0.25f}, {x, 0.5f, -0.25f}, {x, 0.5f, 0.25f});
        }
        const float gl = GunLength(v.turret_weapons[0]);
        r.gun = r.Add("gun", r.turret, {0, th * 0.45f, L * 0.18f}, Tok(200));
        MeshBuilder& g = r.Part(r.gun, tex);
        g.SetUv(kPaintDark);
        g.Box({-0.28f, -0.2f, -0.12f}, {0.28f, 0.2f, 0.18f});  // mantlet
        Barrel(g, gl, gl > 3.0f ? 0.1f : 0.075f, 8);
        r.Add("muzzle", r.gun, {0, 0, gl}, Tok(500, v.turret_weapons[0]));
        for (int m = 1; m < 4; ++m) {
            const int wpn = v.turret_weapons[size_t(m)];
            if (wpn < 0) continue;
            if (m == 1) {  // coaxial: beside the gun, a few degrees either way
                const int coax = r.Add("coax_mount", r.gun, {0.2f, 0.0f, 0.3f}, Tok(101, 5, 5));
                r.Add("coax_muzzle", coax, {0.0f, 0.0f, 0.3f}, Tok(500 + m, wpn));
            } else {  // on the roof, turning all round
                const int mount = r.Add("roof_mount", r.turret, {W * 0.14f, th + 0.15f, -L * 0.04f}, Tok(100 + m, 360, 360));
                MeshBuilder& mm = r.Part(mount, tex);
                mm.SetUv(kMetalV);
                mm.Box({-0.05f, -0.15f, -0.3f}, {0.05f, 0.08f, 0.25f});
                Barrel(mm, 0.9f, 0.025f, 6);
                r.Add("roof_muzzle", mount, {0, 0, 0.9f}, Tok(500 + m, wpn));
            }
        }
        r.AddCrewman(r.turret, {-W * 0.12f, th - 0.25f, -L * 0.06f}, false, -W * 0.5f - 0.6f);
        // The cupola's hatch lid, swung open behind the commander: shown
        // with him while the hatches are open ("crewman 1500").
        const int hatch = r.Add("hatch", r.turret, {-W * 0.12f, th + 0.2f, -L * 0.06f - 0.26f}, "crewman 1500",
                                Euler(-75, 0, 0));
        MeshBuilder& lid = r.Part(hatch, tex);
        lid.SetUv(kPaintDark);
        lid.Place(Xf::Turn({1, 0, 0}, 90));
        lid.Prism(8, 0.0f, 0.25f, 0.25f, 0.04f, 0.25f, 0.25f, true, Weights::One(0), Weights::One(0));
        lid.Place({});
    }
    // Hull guns: a ball mount in front, or a machine gun on a ring or a post.
    for (int m = 0; m < 4; ++m) {
        const int wpn = v.hull_weapons[size_t(m)];
        if (wpn < 0) continue;
        const bool ring = !tracked;
        const V3d at = ring ? V3d{-W * 0.1f, hull_top + 0.35f, -L * 0.05f - 1.6f * float(m)}
                            : V3d{-W * 0.28f, 1.2f, L * 0.5f - 0.55f};
        const int mount = r.Add("hull_mount", r.hull, at, ring ? Tok(105 + m, 360, 360) : Tok(105 + m, 15, 15));
        MeshBuilder& mm = r.Part(mount, tex);
        mm.SetUv(kMetalV);
        if (ring) {
            mm.Place(Xf::At({0, -0.5f, 0}));
            mm.Prism(6, 0.0f, 0.04f, 0.04f, 0.45f, 0.03f, 0.03f, true, Weights::One(0), Weights::One(0));
            mm.Place({});
            mm.Box({-0.06f, -0.08f, -0.35f}, {0.06f, 0.08f, 0.25f});
        } else {
            mm.Ellipsoid({0, 0, 0}, {0.14f, 0.14f, 0.14f}, 6, 8);
        }
        Barrel(mm, ring ? 0.95f : 0.45f, 0.025f, 6);
        r.Add("hull_muzzle", mount, {0, 0, ring ? 0.95f : 0.45f}, Tok(505 + m, wpn));
        if (ring) r.AddCrewman(r.hull, {-W * 0.1f, hull_top - 0.35f, -L * 0.22f - 1.6f * float(m)}, false, -W * 0.5f - 0.6f);
    }
    if (!tracked) r.AddCrewman(r.hull, {W * 0.22f, hull_top - 0.1f, L * 0.02f}, true, W * 0.5f + 0.6f);  // the driver
    // The exhaust (smoke) and engine frames.
    r.Add("exhaust", r.hull, {W * 0.3f, tracked ? 1.0f : 0.4f, -L * 0.5f}, Tok(510));
    r.Add("engine", r.hull, {0, hull_top - 0.2f, tracked ? -L * 0.3f : L * 0.3f}, Tok(511));
    r.box_lo = {-W * 0.5f, 0.0f, -L * 0.5f};
    r.box_mid = hull_top;
    r.box_hi = {W * 0.5f, hull_top + (turreted ? 0.7f : 0.3f), L * 0.5f};
    Assemble(b, v, tex, clips::VehicleKind(v.vclass) == 2);
    return b;
}

// Frames, the parts' atomics with their tokens, the collision box (driving
// vehicles, whose units keep the tagged parts for collision only), the crew.
void Assemble(Built& b, const gamedata::VehicleModel& v, const std::string& tex, bool collision_box) {
    const Rig& r = b.rig;
    const meshgen::Skeleton sk(r.bones);
    kit::Clump* clump = kit::Clump::Create();
    b.clump.reset(clump);
    std::vector<kit::Frame*> frames;
    clump->SetFrame(sk.BuildFrames(&frames));
    auto tokens = [](kit::Frame* f, const std::string& text) {
        kit::UserDataArray a;
        a.format = kit::UserDataArray::Format::String;
        a.strings = {text};
        f->UserData().push_back(a);
    };
    for (int n = 0; n < sk.Count(); ++n) {
        if (!r.tokens[size_t(n)].empty()) tokens(frames[size_t(n)], r.tokens[size_t(n)]);
        if (!r.parts[size_t(n)]) continue;
        kit::Atomic* a = kit::Atomic::Create();
        kit::Geometry* g = r.parts[size_t(n)]->Build();
        a->SetGeometry(g);
        g->Release();
        a->SetFrame(frames[size_t(n)]);
        clump->AddAtomic(a);
    }
    if (collision_box) {
        // The hull ("2000") and the turret or the top above it ("3000").
        const V3d hull_hi = {r.box_hi.x, r.box_mid, r.box_hi.z};
        const V3d top_lo = {r.box_lo.x * 0.7f, r.box_mid, r.box_lo.z * 0.6f};
        const V3d top_hi = {r.box_hi.x * 0.7f, r.box_hi.y, r.box_hi.z * 0.6f};
        for (const auto& [role, lo, hi] : {std::tuple{2000, r.box_lo, hull_hi}, std::tuple{3000, top_lo, top_hi}}) {
            kit::Frame* f = kit::Frame::Create();
            frames[0]->AddChild(f);
            tokens(f, Tok(role));
            MeshBuilder box;
            box.Material(tex);
            box.SetUv(kPaint);
            box.Box(lo, hi);
            kit::Atomic* a = kit::Atomic::Create();
            kit::Geometry* g = box.Build();
            a->SetGeometry(g);
            g->Release();
            a->SetFrame(f);
            a->SetFlags(kit::Atomic::kCollisionTest);
            clump->AddAtomic(a);
        }
    }
    if (!r.crew.empty()) {
        MeshBuilder m;
        const int uniform = m.Material(soldier::SkinTexture(v.side));
        const int face = m.Material(soldier::kFaceTexture);
        std::vector<int> bone_of(size_t(sk.Count()), 0);
        std::vector<int32_t> nodes;
        std::vector<kit::Matrix> inverse;
        const std::vector<kit::Matrix> all = sk.InverseBinds();
        for (const Crewman& c : r.crew)
            for (int n = c.base; n <= c.r_arm(); ++n) {
                bone_of[size_t(n)] = int(nodes.size());
                nodes.push_back(n);
                inverse.push_back(all[size_t(n)]);
            }
        for (const Crewman& c : r.crew) CrewMesh(m, sk, c, uniform, face, bone_of);
        kit::Geometry* g = m.Build(1.5f);
        g->SetSkin(m.MakeSkin(nodes, inverse));
        kit::Atomic* a = kit::Atomic::Create();
        a->SetGeometry(g);
        g->Release();
        a->SetFrame(clump->GetFrame());
        a->SetRenderer(kit::RenderPlugin{0x116, 0});
        clump->AddAtomic(a);
    }
}

// A towed gun: the carriage with its split trail on two wheels, the gun
// behind its shield on a mount that traverses a limited arc ("104 120 120",
// which the game holds at 89), the barrel ("300") and its muzzle, the ammunition
// box ("3000"), and the crew kneeling round it. The shield is also the part
// the game keeps with the crew for collision ("crewman 1500").
Built BuildGun(const gamedata::VehicleModel& v) {
    Built b;
    Rig& r = b.rig;
    const std::string tex = v.model_name;
    const float L = v.length, W = v.width;
    r.hull = r.Add("carriage", -1, {0, 0, 0});
    MeshBuilder& carriage = r.Part(r.hull, tex);
    carriage.SetUv(kPaintDark);
    carriage.Box({-W * 0.45f, 0.38f, 0.15f}, {W * 0.45f, 0.5f, 0.45f});  // the axle beam
    for (float sx : {-1.0f, 1.0f}) {  // the trail legs, spread behind
        carriage.Place(meshgen::Then(Xf::Turn({0, 1, 0}, sx * 12.0f), Xf::At({sx * 0.25f, 0, 0.2f})));
        carriage.Box({-0.07f, 0.05f, -L * 0.7f}, {0.07f, 0.42f, 0.0f});
    }
    carriage.Place({});
    for (int side = 1; side <= 2; ++side) {
        const float x = (side == 1 ? 1.0f : -1.0f) * W * 0.5f;
        const int n = r.Add("wheel", r.hull, {x, 0.42f, 0.3f}, RollToken(side, 0.42f), Euler(0, 90, 0));
        RoadWheel(r.Part(n, tex), 0.42f, 0.16f, 12);
    }
    const int mount = r.Add("gun_mount", r.hull, {0, 0.75f, 0.3f}, Tok(104, 120, 120));
    MeshBuilder& cradle = r.Part(mount, tex);
    cradle.SetUv(kMetalV);
    cradle.Box({-0.18f, -0.3f, -0.3f}, {0.18f, 0.1f, 0.35f});
    const int shield = r.Add("shield", mount, {0, 0.1f, 0.45f}, "crewman 1500");
    MeshBuilder& plate = r.Part(shield, tex);
    plate.SetUv(kPaint);
    plate.Box({-W * 0.5f, -0.55f, 0.0f}, {W * 0.5f, 0.5f, 0.05f});
    plate.Box({-0.12f, 0.5f, 0.0f}, {0.12f, 0.62f, 0.05f});
    const int weapon = v.hull_weapons[0];
    const float gl = GunLength(weapon);
    r.gun = r.Add("gun", mount, {0, 0.08f, 0.1f}, Tok(300));
    MeshBuilder& barrel = r.Part(r.gun, tex);
    barrel.SetUv(kPaintDark);
    barrel.Box({-0.12f, -0.12f, -0.6f}, {0.12f, 0.12f, 0.2f});  // breech
    Barrel(barrel, gl, 0.06f, 8);
    r.Add("muzzle", r.gun, {0, 0, gl}, Tok(505, weapon));
    const int ammo = r.Add("ammo", r.hull, {W * 0.6f, 0.0f, -0.9f}, Tok(3000));
    MeshBuilder& box = r.Part(ammo, tex);
    box.SetUv(kCanvas);
    box.Box({-0.25f, 0.0f, -0.15f}, {0.25f, 0.3f, 0.15f});
    const V3d crew[3] = {{-0.45f, 0.55f, -0.55f}, {0.45f, 0.55f, -0.55f}, {0.9f, 0.55f, -1.1f}};
    for (const V3d& at : crew) r.AddCrewman(r.hull, at, true, at.x < 0 ? -W - 0.6f : W + (at.z < -1 ? 1.0f : 0.6f));
    // The crew's own weapons fire from where the men kneel, at shoulder height.
    for (int m = 1; m < 4; ++m) {
        const int own = v.hull_weapons[size_t(m)];
        if (own < 0) continue;
        const V3d at = crew[(m - 1) % 3];
        r.Add("crew_muzzle", r.hull, {at.x, at.y + 0.55f, at.z + 0.6f}, Tok(505 + m, own));
    }
    Assemble(b, v, tex, false);
    return b;
}

// ---------------------------------------------------------------------------
// Clips

using curves::Bump;
using curves::Wave;
using curves::Ease;

std::vector<Xf> VehiclePose(const Rig& r, const clips::Clip& c, int frame) {
    std::vector<Xf> l;
    for (const meshgen::Bone& b : r.bones) l.push_back({b.turn, b.offset});
    const float u = c.frames > 1 ? float(frame) / float(c.frames - 1) : 0.0f;
    const float kick = c.event_frame > 0 && frame >= c.event_frame ? hgm::exp(-0.7f * float(frame - c.event_frame)) : 0.0f;
    // The crew's standing pose, arms on the hatch rim or the wheel.
    for (const Crewman& m : r.crew) {
        l[size_t(m.l_arm())].q = m.seated ? Euler(-70, 0, 0) : Euler(-40, 0, 25);
        l[size_t(m.r_arm())].q = m.seated ? Euler(-70, 0, 0) : Euler(-40, 0, -25);
        if (m.seated) {
            l[size_t(m.l_leg())].q = Euler(-85, 0, 0);
            l[size_t(m.r_leg())].q = Euler(-85, 0, 0);
        }
        l[size_t(m.head())].q = Euler(0, 35.0f * Wave(u, 1), 0);
    }
    auto crew = [&](auto fn) {
        for (const Crewman& m : r.crew) fn(m);
    };
    switch (c.pose) {
        case clips::kPoseMove:  // moving: the hull pitches a little, the crew sways
            l[size_t(r.hull)].q = Euler(0.8f * Wave(u, 2), 0, 0.5f * Wave(u, 1));
            crew([&](const Crewman& m) { l[size_t(m.chest())].q = Euler(3.0f * Wave(u, 2, 0.2f), 0, 0); });
            break;
        case clips::kPoseTurnLeft:
        case clips::kPoseTurnRight: {  // turning: the hull leans, the crew looks into the turn
            const float s = c.pose == clips::kPoseTurnLeft ? 1.0f : -1.0f;
            l[size_t(r.hull)].q = Euler(0, 0, -1.2f * s * Bump(u, 0, 1));
            crew([&](const Crewman& m) { l[size_t(m.head())].q = Euler(0, 40 * s * Bump(u, 0, 1), 0); });
            break;
        }
        case clips::kPoseThrow:  // a grenade over the side from the hatch
            crew([&](const Crewman& m) {
                const float wind = Bump(u, 0.1f, 0.5f), throw_ = Bump(u, 0.45f, 0.8f);
                l[size_t(m.r_arm())].q = Euler(-40 - 130 * wind - 60 * throw_, 0, -25 + 40 * throw_);
                l[size_t(m.chest())].q = Euler(-10 * wind + 20 * throw_, 0, 0);
            });
            break;
        case clips::kPoseAim:
        case clips::kPoseDuck:
        case clips::kPoseFire:
        case clips::kPoseFireToNeu: {  // aiming: the commander ducks; firing: the gun recoils
            const float duck = c.pose == clips::kPoseFireToNeu ? 1.0f - Ease(u) : 1.0f;
            crew([&](const Crewman& m) {
                if (!m.seated) l[size_t(m.base)].t.y -= 0.35f * duck;
            });
            if (r.gun >= 0) l[size_t(r.gun)].t.z -= 0.35f * kick;
            l[size_t(r.hull)].q = Euler(-1.5f * kick, 0, 0);
            crew([&](const Crewman& m) { l[size_t(m.chest())].q = Euler(-6 * kick, 0, 0); });
            break;
        }
        case clips::kPoseKnockedOut:  // knocked out: the crew slumps
            crew([&](const Crewman& m) {
                const float f = Ease(u * 1.5f);
                l[size_t(m.chest())].q = Euler(70 * f, 0, 15 * f);
                l[size_t(m.head())].q = Euler(30 * f, 0, 0);
                l[size_t(m.l_arm())].q = Euler(-40 + 40 * f, 0, 25);
                l[size_t(m.r_arm())].q = Euler(-40 + 30 * f, 0, -45 * f);
            });
            l[size_t(r.hull)].q = Euler(-2.0f * Bump(u, 0, 0.3f), 0, 0);
            break;
        case clips::kPoseBailOut:  // bailing out: up, over the side and down to the ground
            crew([&](const Crewman& m) {
                const float up = Ease(u / 0.35f), over = Ease((u - 0.3f) / 0.3f), down = Ease((u - 0.55f) / 0.35f);
                Xf& base = l[size_t(m.base)];
                const float high = base.t.y + 0.7f;
                base.t.y += 0.7f * up;
                base.t.y += (m.ground - high) * down;
                base.t.x += (m.out - base.t.x) * over;
                if (m.seated) {
                    l[size_t(m.l_leg())].q = Euler(-85 * (1.0f - up), 0, 0);
                    l[size_t(m.r_leg())].q = Euler(-85 * (1.0f - up), 0, 0);
                }
                if (!m.seated) {
                    l[size_t(m.l_leg())].q = Euler(-60 * Bump(u, 0.2f, 0.6f), 0, 0);
                    l[size_t(m.r_leg())].q = Euler(-30 * Bump(u, 0.25f, 0.7f), 0, 0);
                }
                l[size_t(m.chest())].q = Euler(25 * down, 0, 0);
                l[size_t(m.l_arm())].q = Euler(-90 * Bump(u, 0.05f, 0.5f), 0, 20);
                l[size_t(m.r_arm())].q = Euler(-90 * Bump(u, 0.05f, 0.5f), 0, -20);
            });
            break;
        case clips::kPoseStuck:  // stuck: the crew leans out to look at the running gear
            crew([&](const Crewman& m) {
                l[size_t(m.chest())].q = Euler(25, 0, 20 * Bump(u, 0.2f, 0.8f));
                l[size_t(m.head())].q = Euler(25, 30.0f * Wave(u, 1), 0);
            });
            break;
        default:  // at rest: breathing and a look round
            crew([&](const Crewman& m) { l[size_t(m.chest())].q = Euler(1.5f * Wave(u, 2), 0, 0); });
            break;
    }
    return l;
}

}  // namespace

std::vector<std::string> VehicleModelFiles() {
    std::vector<std::string> files;
    for (const gamedata::VehicleModel& v : gamedata::VehicleModels())
        files.push_back("models\\vehicle\\" + std::to_string(v.model) + ".dff");
    return files;
}

bool WriteVehicles(const std::string& out) {
    bool ok = true;
    for (const gamedata::VehicleModel& v : gamedata::VehicleModels()) {
        ok = texgen::SaveTexture(out, "Models", v.model_name, VehicleTexture(v)) && ok;
        Built b = clips::VehicleKind(v.vclass) == 1 ? BuildGun(v) : BuildVehicle(v);
        ok = meshgen::WriteModel(b.clump.get(), meshgen::OutPath(out, "models\\vehicle\\" + std::to_string(v.model) + ".dff")) && ok;
        const int base = clips::VehicleClipBase(v.clip_block);
        const int nodes = int(b.rig.bones.size());
        for (const clips::Clip& c : clips::AllClips()) {
            if (!c.vehicle || c.id - c.number != base) continue;
            kit::Animation* a = meshgen::SampleClip(c.frames, nodes, [&](int k) { return VehiclePose(b.rig, c, k); });
            ok = meshgen::WriteClip(a, meshgen::OutPath(out, clips::ClipFile(c))) && ok;
            if (a) a->Destroy();
        }
    }
    return ok;
}

}  // namespace models_gen
