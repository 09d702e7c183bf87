// scenery_gen.cpp -- trees, buildings and their damage stages, victory flags,
// explosion debris, grenades and the world skirt, with their textures.
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "hgcontent/model_list.h"
#include "hgcontent/models_gen.h"
#include "hgcontent/skeleton.h"
#include "hgcontent/texture_gen.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/mathf.h"
#include "platform/rand.h"

namespace models_gen {

using meshgen::Euler;
using meshgen::MeshBuilder;
using meshgen::Rotate;
using meshgen::Then;
using meshgen::UvRect;
using meshgen::V3d;
using meshgen::Weights;
using meshgen::Xf;
using texgen::Canvas;
using texgen::Color;

namespace {

struct ClumpDeleter {
    void operator()(kit::Clump* c) const { c->Destroy(); }
};
using ClumpPtr = std::unique_ptr<kit::Clump, ClumpDeleter>;

float Pi() { return hgm::kPiF; }

// A clump of rigid parts, each an atomic on its own frame below the root,
// each frame carrying its token text when it has one.
struct Parts {
    ClumpPtr clump{kit::Clump::Create()};
    Parts() { clump->SetFrame(kit::Frame::Create()); }
    void Add(const MeshBuilder& m, const std::string& token = "") {
        kit::Frame* f = kit::Frame::Create();
        clump->GetFrame()->AddChild(f);
        if (!token.empty()) {
            kit::UserDataArray a;
            a.format = kit::UserDataArray::Format::String;
            a.strings = {token};
            f->UserData().push_back(a);
        }
        kit::Atomic* a = kit::Atomic::Create();
        kit::Geometry* g = m.Build();
        a->SetGeometry(g);
        g->Release();
        a->SetFrame(f);
        clump->AddAtomic(a);
    }
};

bool Save(kit::Clump* c, const std::string& out, const std::string& game_path) {
    return meshgen::WriteModel(c, meshgen::OutPath(out, game_path));
}

// ---------------------------------------------------------------------------
// Trees

enum class TreeShape { Broadleaf, Conifer, Poplar, Bush, Shrub };

struct TreeKind {
    TreeShape shape;
    float height, crown;  // overall height, crown radius
    bool damaged;
    Color leaves;
};

TreeKind KindOf(int k) {
    const Color oak{62, 92, 40}, maple{74, 104, 44}, apple{86, 112, 52}, fir{34, 66, 40}, bush{70, 98, 46};
    switch (k) {
        case 0: return {TreeShape::Broadleaf, 12.0f, 4.5f, false, oak};
        case 1: return {TreeShape::Broadleaf, 10.0f, 4.0f, false, oak};
        case 2: return {TreeShape::Broadleaf, 14.0f, 5.0f, false, texgen::Shade(oak, 0.9f)};
        case 3: return {TreeShape::Broadleaf, 11.0f, 4.2f, false, maple};
        case 4: return {TreeShape::Broadleaf, 9.0f, 3.6f, false, maple};
        case 5: return {TreeShape::Broadleaf, 6.0f, 2.8f, false, apple};
        case 6: return {TreeShape::Broadleaf, 5.0f, 2.5f, false, apple};
        case 7: return {TreeShape::Conifer, 14.0f, 3.2f, false, fir};
        case 8: return {TreeShape::Conifer, 11.0f, 2.8f, false, fir};
        case 9: return {TreeShape::Conifer, 16.0f, 3.0f, false, texgen::Shade(fir, 0.9f)};
        case 10: return {TreeShape::Conifer, 12.0f, 2.6f, false, texgen::Shade(fir, 0.9f)};
        case 11: return {TreeShape::Poplar, 18.0f, 1.8f, false, maple};
        case 12: return {TreeShape::Poplar, 15.0f, 1.6f, false, maple};
        case 13: return {TreeShape::Bush, 2.0f, 1.6f, false, bush};
        case 14: return {TreeShape::Bush, 2.4f, 1.9f, false, texgen::Shade(bush, 0.9f)};
        case 15: return {TreeShape::Bush, 1.6f, 1.3f, false, texgen::Shade(bush, 1.1f)};
        case 16: return {TreeShape::Bush, 2.8f, 2.0f, false, texgen::Shade(bush, 0.85f)};
        case 17: return {TreeShape::Bush, 1.3f, 1.1f, false, bush};
        case 18: return {TreeShape::Shrub, 4.5f, 2.2f, false, bush};
        case 19: return {TreeShape::Broadleaf, 5.0f, 2.2f, true, apple};
        case 20: return {TreeShape::Conifer, 9.0f, 2.0f, true, fir};
        case 21: return {TreeShape::Broadleaf, 7.0f, 2.8f, true, maple};
        case 22: return {TreeShape::Broadleaf, 8.0f, 3.0f, true, oak};
        default: return {TreeShape::Broadleaf, 9.0f, 3.5f, true, oak};
    }
}

constexpr UvRect kBark{0.0f, 0.0f, 0.25f, 1.0f};
constexpr UvRect kLeaves{0.25f, 0.0f, 1.0f, 1.0f};
constexpr int kTreePicture = 256;             // pixels a side
constexpr int kBarkWidth = kTreePicture / 4;  // the bark's column, then the leaves

// Leaves in a lumpy ball filling the leaves' part of the picture:
// lit from above and outside, dark underneath and within, with gaps the
// sky shows through and a ragged edge, so a card reads as a spray of
// leaves and not as a square.
void PaintLeafCluster(Canvas& c, const TreeKind& t) {
    const float x0 = float(kBarkWidth), w = float(kTreePicture - kBarkWidth), h = float(kTreePicture);
    const float cx = x0 + w * 0.5f, cy = h * 0.5f;
    const float rx = w * 0.47f, ry = h * 0.47f;
    const float phase[3] = {c.Rand01() * 6.28f, c.Rand01() * 6.28f, c.Rand01() * 6.28f};
    const int leaves = t.damaged ? 350 : 2600;
    for (int i = 0; i < leaves; ++i) {
        const float a = c.Rand01() * 2.0f * Pi(), f = hgm::sqrt(c.Rand01());
        const float edge = 0.8f + 0.1f * hgm::sin(3.0f * a + phase[0]) + 0.07f * hgm::sin(7.0f * a + phase[1]) +
                           0.05f * hgm::sin(11.0f * a + phase[2]);
        if (f > edge) continue;
        const float ux = hgm::cos(a) * f, uy = hgm::sin(a) * f;  // uy > 0 is down
        // Light from above and from the outside of the ball; leaves drawn
        // later lie on top, so the outer, lit ones come last on average.
        const float light = std::clamp(0.62f - 0.32f * uy + 0.3f * (f / edge) + 0.18f * (c.Rand01() - 0.5f), 0.35f, 1.2f);
        const float lr = 3.2f + 2.2f * c.Rand01();
        const float lx = cx + ux * rx, ly = cy + uy * ry;
        const float tilt = c.Rand01() * Pi();
        const float dx = hgm::cos(tilt) * lr, dy = hgm::sin(tilt) * lr;
        c.Line(lx - dx, ly - dy, lx + dx, ly + dy, lr * 0.9f, texgen::Shade(t.leaves, light));
    }
    if (t.damaged) c.Blobs(kBarkWidth, 0, kTreePicture, kTreePicture, 40, 3.0f, {80, 70, 50});
}

// A fir's tier of boughs: a stem down the middle and needle sprays slanting
// down and out from it, widening to the foot; tiers stacked up the trunk
// give the fir its outline.
void PaintBough(Canvas& c, const TreeKind& t) {
    const float x0 = float(kBarkWidth), w = float(kTreePicture - kBarkWidth), h = float(kTreePicture);
    const float cx = x0 + w * 0.5f;
    const Color stem{60, 46, 34};
    c.Line(cx, 4.0f, cx, h - 2.0f, 3.0f, stem);
    const int needles = t.damaged ? 300 : 2200;
    for (int i = 0; i < needles; ++i) {
        const float v = 0.04f + 0.94f * hgm::sqrt(c.Rand01());  // more of them low, where the tier is wide
        const float half = v * w * 0.48f * (0.82f + 0.18f * c.Rand01());
        const float side = c.Rand01() < 0.5f ? -1.0f : 1.0f;
        const float out = c.Rand01();
        const float x = cx + side * half * out, y = v * h;
        const float light = std::clamp(0.55f + 0.35f * out - 0.25f * v + 0.2f * (c.Rand01() - 0.5f), 0.35f, 1.15f);
        const float len = 5.0f + 4.0f * c.Rand01();
        c.Line(x, y, x + side * len * 0.8f, y + len * 0.6f, 1.6f, texgen::Shade(t.leaves, light));
    }
}

Canvas TreeTexture(int k) {
    const TreeKind t = KindOf(k);
    Canvas c(kTreePicture, kTreePicture, uint32_t(4000 + k));
    c.Fill({0, 0, 0});  // black: transparent
    c.Rect(0, 0, kBarkWidth, kTreePicture, {86, 66, 48});
    c.Grain(0, 0, kBarkWidth, kTreePicture, 14);
    for (int x = 3; x < kBarkWidth; x += 7)
        c.Line(float(x), 0, float(x) + 2.5f, float(kTreePicture), 1.6f, {62, 48, 36});
    if (t.shape == TreeShape::Conifer)
        PaintBough(c, t);
    else
        PaintLeafCluster(c, t);
    return c;
}

// Crossed foliage cards round a point: `cards` quads through it, each turned
// a further part of a half turn and tilted by `tilt` degrees; one-sided:
// trees are drawn without culling.
void Cards(MeshBuilder& m, V3d c, float r, float h, int cards, float tilt, float turn = 0.0f) {
    m.SetUv(kLeaves);
    for (int i = 0; i < cards; ++i) {
        const float a = turn + 180.0f * float(i) / float(cards);
        m.Place({meshgen::QuatConcat(Euler(tilt, 0, 0), kit::QuatFromAxisAngle({0, 1, 0}, a)), c});
        m.Quad({-r, -h * 0.5f, 0}, {r, -h * 0.5f, 0}, {r, h * 0.5f, 0}, {-r, h * 0.5f, 0});
    }
}

// A limb of bark from one point to another, thinning towards its end.
void Limb(MeshBuilder& m, V3d from, V3d to, float r0, float r1) {
    const V3d d = to - from;
    const float len = hgm::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len < 0.01f) return;
    m.SetUv(kBark);
    m.Place({meshgen::FromTo({0, 1, 0}, {d.x / len, d.y / len, d.z / len}), from});
    m.Prism(4, 0.0f, r0, r0, len, r1, r1, false, Weights::One(0), Weights::One(0));
}

// The near crown of a broadleaf tree, a bush or a poplar: leaf sprays
// spread over the crown's shell at many angles, each on a limb from the
// trunk, so from close by the crown has depth and a broken outline.
void NearCrown(MeshBuilder& m, const TreeKind& t, int level, float trunk_h, float trunk_r,
               const std::function<float()>& rnd) {
    const bool bush = t.shape == TreeShape::Bush || t.shape == TreeShape::Shrub;
    const int sprays = bush ? (level >= 4 ? 7 : 5) : (level >= 4 ? 16 : 10);
    const float radius = t.damaged ? t.crown * 0.6f : t.crown;
    V3d centre{0, t.height * 0.66f, 0};
    V3d axes{radius * 0.8f, (t.height - trunk_h) * 0.42f, radius * 0.8f};
    if (t.shape == TreeShape::Poplar) centre.y = t.height * 0.6f, axes.y = t.height * 0.36f;
    if (bush) centre.y = t.height * 0.5f, axes.y = t.height * 0.35f;
    const float spray = bush ? radius * 0.6f : t.shape == TreeShape::Poplar ? radius * 0.75f : radius * 0.5f;
    for (int i = 0; i < sprays; ++i) {
        // Spread round and up the shell by the golden angle, a little jitter.
        const float around = 137.5f * float(i) * Pi() / 180.0f + 0.3f * rnd();
        const float up = -0.55f + 1.35f * (float(i) + 0.5f) / float(sprays);
        const float ring = hgm::sqrt(std::max(0.0f, 1.0f - up * up));
        const float depth = 0.7f + 0.3f * rnd();
        const V3d at{centre.x + axes.x * ring * hgm::cos(around) * depth, centre.y + axes.y * std::min(up, 0.9f) * depth,
                     centre.z + axes.z * ring * hgm::sin(around) * depth};
        if (!bush) {
            const V3d from{0, trunk_h * (0.75f + 0.25f * rnd()), 0};
            Limb(m, from, {from.x + (at.x - from.x) * 0.8f, from.y + (at.y - from.y) * 0.8f, from.z + (at.z - from.z) * 0.8f},
                 trunk_r * 0.4f, trunk_r * 0.12f);
        }
        const float tilt = -50.0f + 100.0f * rnd();
        Cards(m, at, spray, spray * 1.8f, 3, tilt, 360.0f * rnd());
    }
}

kit::Clump* BuildTree(int k, int level) {
    const TreeKind t = KindOf(k);
    MeshBuilder m;
    m.Material(scenery::kTreeKinds[k]);
    platform::Lcg rng(uint32_t(5000 + k * 10));
    std::function<float()> rnd = [&] { return float(rng.Next()) / 32767.0f; };
    const bool near = level >= 3;
    const int sides = near ? 6 : 4;
    const float trunk_h = t.shape == TreeShape::Bush ? 0.3f
                          : t.damaged ? t.height * 0.7f
                          : t.shape == TreeShape::Conifer ? t.height * 0.85f
                                                          : t.height * 0.55f;
    const float trunk_r = t.shape == TreeShape::Bush ? 0.05f : std::max(0.12f, t.height * 0.025f);
    m.SetUv(kBark);
    m.Place({});
    m.Prism(sides, 0.0f, trunk_r * 1.3f, trunk_r * 1.3f, trunk_h, trunk_r * 0.6f, trunk_r * 0.6f, false,
            Weights::One(0), Weights::One(0));
    if (t.damaged && level >= 2) {  // splintered limbs
        for (int b = 0; b < 3; ++b) {
            m.SetUv(kBark);
            m.Place({Euler(40 + 20 * rnd(), 120.0f * float(b), 0), {0, trunk_h * (0.5f + 0.15f * float(b)), 0}});
            m.Prism(4, 0.0f, trunk_r * 0.5f, trunk_r * 0.5f, t.height * 0.18f, trunk_r * 0.2f, trunk_r * 0.2f, false,
                    Weights::One(0), Weights::One(0));
        }
    }
    if (near && t.shape != TreeShape::Conifer) {
        NearCrown(m, t, level, trunk_h, trunk_r, rnd);
        Parts p;
        p.Add(m);
        return p.clump.release();
    }
    // The crown: more and smaller clusters the nearer the level; far away
    // two crossed cards a cluster do (every card's pixels are drawn, the
    // clear ones too, on every tree of a battlefield).
    const int clusters = t.shape == TreeShape::Conifer && near ? (level >= 4 ? 8 : 6)
                                                               : 1 + level * (t.shape == TreeShape::Bush ? 1 : 2) / 2;
    const int cards = near ? 3 : 2;
    for (int i = 0; i < clusters; ++i) {
        float f = clusters > 1 ? float(i) / float(clusters - 1) : 0.5f;
        V3d c;
        float r = t.crown, h = t.crown * 2.0f;
        switch (t.shape) {
            case TreeShape::Conifer:  // tiers narrowing upwards
                c = {0, t.height * (0.3f + 0.55f * f), 0};
                r = t.crown * (1.0f - 0.75f * f);
                h = t.height * (near ? 0.28f : 0.35f);
                break;
            case TreeShape::Poplar:
                c = {0, t.height * (0.35f + 0.45f * f), 0};
                r = t.crown;
                h = t.height * 0.5f;
                break;
            case TreeShape::Bush:
                c = {(rnd() - 0.5f) * t.crown, t.height * 0.5f, (rnd() - 0.5f) * t.crown};
                h = t.height;
                break;
            default:  // a round crown over the trunk
                c = {(rnd() - 0.5f) * t.crown * 0.8f, t.height * (0.62f + 0.22f * rnd()), (rnd() - 0.5f) * t.crown * 0.8f};
                if (clusters == 1) c = {0, t.height * 0.7f, 0};
                r = clusters == 1 ? t.crown : t.crown * 0.7f;
                h = r * 1.8f;
                break;
        }
        if (t.damaged) r *= 0.6f;
        // Each fir tier turned on from the one below, so the tiers' boughs
        // do not line up.
        Cards(m, c, r, h, cards, 0.0f, t.shape == TreeShape::Conifer ? 37.0f * float(i) : 0.0f);
        // A leafy crown seen from above is round, not the edges of its cards.
        if (t.shape != TreeShape::Conifer) Cards(m, {c.x, c.y + h * 0.1f, c.z}, r, r * 2.0f, 1, 90.0f);
    }
    Parts p;
    p.Add(m);
    return p.clump.release();
}

// ---------------------------------------------------------------------------
// Buildings

// Uniform numbers in 0..1 from the generator's own sequence.
struct Random {
    platform::Lcg lcg;
    explicit Random(uint32_t seed) : lcg(seed) {}
    float operator()() { return float(lcg.Next()) / 32767.0f; }
};

// Each model and damage stage draws its own numbers.
uint32_t Seed(const char* name, int stage) {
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

// A spoked wheel turning about the local x axis at `at`: a rim of boards,
// spokes and a hub; a water wheel has twin rims joined by paddles. Each
// board is gone with the chance `broken`.
struct Wheel {
    float r, width;
    int spokes;
    bool paddles;
    UvRect rim, wood;
    float broken;
};
void AddWheel(MeshBuilder& m, const Xf& at, const Wheel& w, Random& rnd) {
    constexpr int kBoards = 16;
    const float half = w.r * hgm::sin(Pi() / kBoards) + 0.01f;  // a hair over, so the boards meet
    const float rc = w.r * hgm::cos(Pi() / kBoards), depth = std::max(0.06f, 0.1f * w.r);
    const float rim_half = w.paddles ? 0.1f : w.width * 0.5f, spoke = 0.025f + 0.016f * w.r;
    const float hub = 0.12f + 0.05f * w.r;
    std::vector<float> rims{0.0f};
    if (w.paddles) rims = {-w.width * 0.5f, w.width * 0.5f};
    auto turn = [&](float degrees) { m.Place(Then({Euler(degrees, 0, 0), {}}, at)); };
    for (int i = 0; i < kBoards; ++i) {
        if (rnd() < w.broken) continue;
        turn(360.0f * (float(i) + 0.5f) / kBoards);
        m.SetUv(w.rim);
        for (float x : rims) m.Box({x - rim_half, rc - depth, -half}, {x + rim_half, rc, half});
        if (w.paddles) {
            m.SetUv(w.wood);
            m.Box({-w.width * 0.5f, rc - depth, half - 0.1f}, {w.width * 0.5f, rc + 0.15f * w.r, half});
        }
    }
    m.SetUv(w.wood);
    for (int i = 0; i < w.spokes; ++i) {
        if (rnd() < w.broken * 0.5f) continue;
        turn(360.0f * float(i) / float(w.spokes));
        for (float x : rims) m.Box({x - spoke, hub * 0.8f, -spoke}, {x + spoke, rc - depth, spoke});
    }
    const float len = w.width + 0.2f;
    m.Place(Then({Euler(0, 0, -90), {-len * 0.5f, 0, 0}}, at));
    m.Prism(8, 0.0f, hub, hub, len, hub, hub, true, Weights::One(0), Weights::One(0));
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
    Random rnd(Seed(b.name, stage));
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
    Random rnd(Seed(b.name, stage));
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
    Random rnd(Seed(b.name, stage));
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
// Static objects: a farm cart resting on its shafts and a round stone well
// under a little roof, each on one texture of its own.

constexpr UvRect kCartPlanks{0.0f, 0.0f, 0.5f, 0.5f}, kCartIron{0.5f, 0.0f, 1.0f, 0.25f},
    kCartWheelWood{0.5f, 0.25f, 1.0f, 0.5f}, kCartSacking{0.0f, 0.5f, 0.5f, 1.0f}, kCartHay{0.5f, 0.5f, 1.0f, 1.0f};

kit::Clump* BuildCart() {
    MeshBuilder m;
    m.Material("obj_cart");
    Random rnd(6500u);
    const float bed = 0.86f, back = -1.4f, front = 1.0f, x = 0.72f;
    m.SetUv(kCartPlanks);
    m.Box({-x, bed, back}, {x, bed + 0.08f, front});                       // the bed
    m.Box({-x - 0.06f, bed + 0.08f, back}, {-x, bed + 0.5f, front});      // its sides
    m.Box({x, bed + 0.08f, back}, {x + 0.06f, bed + 0.5f, front});
    m.Box({-x, bed + 0.08f, front}, {x, bed + 0.42f, front + 0.06f});     // the front board
    m.Box({-x, bed + 0.08f, back - 0.06f}, {x, bed + 0.3f, back});        // the tailboard
    for (float s : {-1.0f, 1.0f}) {
        m.Place({});
        m.Box({s * 0.45f - 0.06f, bed - 0.1f, back}, {s * 0.45f + 0.06f, bed, front});  // the rails
        // The shafts run on from the rails down to the ground.
        m.Place({Euler(15, 0, 0), {s * 0.45f, bed - 0.05f, front}});
        m.Box({-0.05f, -0.1f, 0.0f}, {0.05f, 0.0f, 2.9f});
    }
    const float r = 0.78f;
    m.SetUv(kCartIron);
    m.Place({Euler(0, 0, -90), {-x - 0.2f, r, -0.25f}});  // the axle
    m.Prism(6, 0.0f, 0.05f, 0.05f, 2.0f * x + 0.4f, 0.05f, 0.05f, true, Weights::One(0), Weights::One(0));
    for (float s : {-1.0f, 1.0f})
        AddWheel(m, Xf::At({s * (x + 0.14f), r, -0.25f}), {r, 0.08f, 10, false, kCartIron, kCartWheelWood, 0.0f}, rnd);
    // The load: sacks and a heap of hay.
    m.SetUv(kCartSacking);
    m.Place({});
    m.Ellipsoid({-0.32f, bed + 0.28f, -0.7f}, {0.3f, 0.2f, 0.45f}, 5, 8);
    m.Ellipsoid({0.3f, bed + 0.26f, -0.85f}, {0.28f, 0.18f, 0.42f}, 5, 8);
    m.SetUv(kCartHay);
    m.Ellipsoid({0.0f, bed + 0.08f, 0.45f}, {0.62f, 0.45f, 0.5f}, 6, 8, true);
    Parts p;
    p.Add(m);
    return p.clump.release();
}

constexpr UvRect kWellStone{0.0f, 0.0f, 0.5f, 1.0f}, kWellWater{0.5f, 0.0f, 0.75f, 0.25f},
    kWellIron{0.5f, 0.25f, 0.75f, 0.5f}, kWellWood{0.75f, 0.0f, 1.0f, 0.5f}, kWellRoof{0.5f, 0.5f, 1.0f, 1.0f};

kit::Clump* BuildWell() {
    MeshBuilder m;
    m.Material("obj_well");
    const int n = 12;
    const float out = 0.95f, in = 0.7f, top = 0.85f;
    auto at = [](float r, float a, float y) { return V3d{r * hgm::sin(a), y, r * hgm::cos(a)}; };
    // The ring of stone: outside, inside and the coping between.
    for (int i = 0; i < n; ++i) {
        const float a0 = 2.0f * Pi() * float(i) / n, a1 = 2.0f * Pi() * float(i + 1) / n;
        const float u0 = kWellStone.u0 + (kWellStone.u1 - kWellStone.u0) * float(i % 4) / 4.0f;
        const float u1 = u0 + (kWellStone.u1 - kWellStone.u0) / 4.0f;
        m.SetUv({u0, 0.0f, u1, 0.8f});
        m.Quad(at(out, a0, 0.0f), at(out, a1, 0.0f), at(out, a1, top), at(out, a0, top));
        m.Quad(at(in, a1, 0.0f), at(in, a0, 0.0f), at(in, a0, top), at(in, a1, top));
        m.SetUv({u0, 0.8f, u1, 1.0f});
        m.Quad(at(out, a0, top), at(out, a1, top), at(in, a1, top), at(in, a0, top));
    }
    std::vector<V3d> water;
    for (int i = 0; i < n; ++i) water.push_back(at(in, 2.0f * Pi() * float(i) / n, 0.3f));
    m.SetUv(kWellWater);
    m.Polygon(water);
    // Two posts, the windlass with its crank, the rope and the bucket.
    m.SetUv(kWellWood);
    for (float s : {-1.0f, 1.0f}) m.Box({s * 0.85f - 0.07f, 0.4f, -0.07f}, {s * 0.85f + 0.07f, 2.15f, 0.07f});
    m.Place({Euler(0, 0, -90), {-0.95f, 1.6f, 0}});
    m.Prism(8, 0.0f, 0.08f, 0.08f, 1.9f, 0.08f, 0.08f, true, Weights::One(0), Weights::One(0));
    m.Place({});
    m.Box({0.95f, 1.57f, -0.03f}, {1.0f, 1.63f, 0.3f});
    m.Box({1.0f, 1.57f, 0.24f}, {1.18f, 1.63f, 0.3f});
    m.SetUv(kWellIron);
    m.Box({-0.015f, 1.05f, -0.015f}, {0.015f, 1.55f, 0.015f});
    m.Place(Xf::At({0, 0.8f, 0}));
    m.Prism(8, 0.0f, 0.13f, 0.13f, 0.26f, 0.16f, 0.16f, true, Weights::One(0), Weights::One(0));
    // The little roof, ridge across the posts.
    m.SetUv(kWellRoof);
    m.Place({});
    const float x = 1.15f, z = 0.8f, eave = 2.05f, ridge = 2.6f;
    m.Quad({-x, eave, z}, {x, eave, z}, {x, ridge, 0}, {-x, ridge, 0}, true);
    m.Quad({x, eave, -z}, {-x, eave, -z}, {-x, ridge, 0}, {x, ridge, 0}, true);
    m.SetUv(kWellWood);
    m.Box({-x, 2.1f, -0.06f}, {x, 2.62f, 0.06f});
    Parts p;
    p.Add(m);
    return p.clump.release();
}

kit::Clump* BuildStaticObject(const scenery::StaticObject& o) {
    return std::string(o.name) == scenery::kWell01.name ? BuildWell() : BuildCart();
}

// Courses of blocks in mortar over (0, 0)..(w, h), every other course set
// over by half a block.
void Courses(Canvas& c, int w, int h, int course, int block, Color mortar) {
    for (int y = 0; y < h; y += course) {
        c.Rect(0, y, w, y + 1, mortar);
        for (int x = (y / course) % 2 * (block / 2); x < w; x += block) c.Rect(x, y, x + 1, y + course, mortar);
    }
}

Canvas WallTexture(const std::string& name) {
    Canvas c(128, 128, uint32_t(7000 + name.size() * 13 + uint32_t(name[4])));
    const bool wood = name == "bld_wood", church = name == "bld_church", stone = church || name == "bld_stone";
    const Color base = wood ? Color{112, 84, 56} : stone ? Color{150, 146, 136} : Color{206, 196, 170};
    c.Fill(base);
    c.Grain(0, 0, 128, 128, wood ? 10 : 8);
    if (wood) {
        for (int x = 0; x < 128; x += 8) c.Rect(x, 0, x + 1, 128, texgen::Shade(base, 0.6f));
    } else if (stone) {
        Courses(c, 128, 128, 8, 12, texgen::Shade(base, 0.7f));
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

Canvas CartTexture() {
    Canvas c(128, 128, 7600u);
    const Color plank{128, 96, 62}, wheel{96, 70, 46};
    c.Rect(0, 0, 64, 64, plank);
    for (int y = 0; y < 64; y += 10) c.Rect(0, y, 64, y + 1, texgen::Shade(plank, 0.6f));
    c.Rect(64, 0, 128, 32, {58, 58, 60});  // iron
    c.Rect(64, 32, 128, 64, wheel);
    c.Rect(0, 64, 64, 128, {178, 160, 120});  // sacking
    for (int y = 64; y < 128; y += 3) c.Rect(0, y, 64, y + 1, {160, 142, 104});
    c.Rect(64, 64, 128, 128, {196, 170, 90});  // hay
    for (int i = 0; i < 60; ++i) {
        const float x = 64.0f + c.Rand01() * 64.0f, y = 64.0f + c.Rand01() * 64.0f;
        c.Line(x, y, x + 6.0f * (c.Rand01() - 0.5f), y + 8.0f, 1.0f, {150, 126, 60});
    }
    c.Grain(0, 0, 128, 128, 10);
    return c;
}

Canvas WellTexture() {
    Canvas c(128, 128, 7700u);
    const Color stone{146, 140, 128};
    c.Rect(0, 0, 64, 128, stone);
    Courses(c, 64, 128, 11, 16, texgen::Shade(stone, 0.6f));
    c.Rect(64, 0, 96, 32, {30, 46, 50});  // water
    c.Rect(64, 32, 96, 64, {62, 60, 58});  // iron
    c.Rect(96, 0, 128, 64, {104, 78, 52});  // posts
    c.Rect(64, 64, 128, 128, {156, 80, 56});  // roof tiles
    for (int y = 64; y < 128; y += 6) c.Rect(64, y, 128, y + 1, {110, 56, 40});
    c.Grain(0, 0, 128, 128, 10);
    return c;
}

// ---------------------------------------------------------------------------
// Victory flags: a pole and a cloth on a chain of four nodes, waving.

const meshgen::Skeleton& FlagSkeleton(bool major) {
    static const meshgen::Skeleton big({{"pole", -1, {0, 0, 0}},
                                        {"cloth0", 0, {0, 7.0f, 0}},
                                        {"cloth1", 1, {0.6f, 0, 0}},
                                        {"cloth2", 2, {0.6f, 0, 0}},
                                        {"cloth3", 3, {0.6f, 0, 0}}});
    static const meshgen::Skeleton small({{"pole", -1, {0, 0, 0}},
                                          {"cloth0", 0, {0, 5.0f, 0}},
                                          {"cloth1", 1, {0.45f, 0, 0}},
                                          {"cloth2", 2, {0.45f, 0, 0}},
                                          {"cloth3", 3, {0.45f, 0, 0}}});
    return major ? big : small;
}

std::string FlagTextureName(int holder) { return holder == 0 ? "vflag_us" : holder == 1 ? "vflag_ge" : "vflag_neutral"; }

kit::Clump* BuildFlag(int holder, bool major) {
    const meshgen::Skeleton& sk = FlagSkeleton(major);
    MeshBuilder m;
    m.Material(FlagTextureName(holder));
    const float top = sk.BindWorld(1).t.y, seg = sk.At(2).offset.x, hgt = major ? 1.5f : 1.1f;
    m.SetUv({0.0f, 0.8f, 1.0f, 1.0f});
    m.Prism(6, 0.0f, 0.06f, 0.06f, top + 0.2f, 0.04f, 0.04f, true, Weights::One(0), Weights::One(0));
    m.Place(Xf::At({0, top + 0.2f, 0}));
    m.Ellipsoid({0, 0.05f, 0}, {0.08f, 0.08f, 0.08f}, 4, 6);
    m.Place({});
    // The cloth: four columns, each on its node, which turns about its
    // left edge only, so the columns stay joined.
    for (int i = 0; i < 4; ++i) {
        const float x0 = seg * float(i), x1 = seg * float(i + 1);
        m.SetUv({float(i) / 4.0f, 0.0f, float(i + 1) / 4.0f, 0.78f});
        m.SetWeights(Weights::One(1 + i));
        m.Quad({x0, top - hgt, 0}, {x1, top - hgt, 0}, {x1, top, 0}, {x0, top, 0}, true);
    }
    return meshgen::SkinnedClump(sk, m, 1.3f);
}

std::vector<Xf> FlagPose(const meshgen::Skeleton& sk, int frame, int frames) {
    std::vector<Xf> l = sk.BindLocal();
    const float u = float(frame) / float(frames - 1);
    for (int i = 1; i <= 4; ++i)
        l[size_t(i)].q = Euler(0, (i == 1 ? 8.0f : 22.0f) * hgm::sin(2.0f * Pi() * (u - 0.18f * float(i))), 0);
    return l;
}

Canvas FlagTexture(int holder) {
    Canvas c(128, 128, uint32_t(8000 + holder));
    c.Rect(0, 100, 128, 128, {180, 180, 176});  // the pole
    if (holder == 0) {
        for (int s = 0; s < 13; ++s) c.Rect(0, s * 100 / 13, 128, (s + 1) * 100 / 13, s % 2 ? Color{236, 236, 232} : Color{178, 34, 52});
        c.Rect(0, 0, 56, 54, {40, 52, 110});
        for (int y = 5; y < 54; y += 9)
            for (int x = 5 + (y / 9 % 2) * 4; x < 56; x += 9) c.Ellipse(float(x), float(y), 1.6f, 1.6f, {240, 240, 240});
    } else if (holder == 1) {
        c.Rect(0, 0, 128, 100, {228, 226, 220});
        c.Rect(52, 18, 76, 82, {20, 20, 20});
        c.Rect(32, 38, 96, 62, {20, 20, 20});
        c.Line(30, 36, 30, 64, 2, {228, 226, 220});
    } else {
        c.Rect(0, 0, 128, 100, {214, 210, 196});
    }
    c.Grain(0, 0, 128, 100, 5);
    return c;
}

// ---------------------------------------------------------------------------
// Explosion debris: clods and splinters thrown out and falling, 2.01 s.

constexpr int kDebrisPieces = 8;
constexpr int kDebrisFrames = 31;  // 30 frames of time: 2.01 s

const meshgen::Skeleton& DebrisSkeleton() {
    static const meshgen::Skeleton s([] {
        std::vector<meshgen::Bone> b{{"centre", -1, {0, 0, 0}}};
        for (int i = 0; i < kDebrisPieces; ++i) b.push_back({"piece", 0, {0, 0.2f, 0}});
        return b;
    }());
    return s;
}

kit::Clump* BuildDebris(int n) {
    const meshgen::Skeleton& sk = DebrisSkeleton();
    MeshBuilder m;
    m.Material("debris");
    platform::Lcg rng(uint32_t(9000 + n));
    auto rnd = [&] { return float(rng.Next()) / 32767.0f; };
    for (int i = 0; i < kDebrisPieces; ++i) {
        const float s = 0.25f + 0.35f * rnd();
        m.SetUv({float((i + n) % 4) * 0.25f, 0.0f, float((i + n) % 4) * 0.25f + 0.25f, 1.0f});
        m.SetWeights(Weights::One(1 + i));
        m.Place({Euler(rnd() * 90, rnd() * 90, 0), sk.BindWorld(1 + i).t});
        m.Box({-s, -s * 0.6f, -s * 0.8f}, {s, s * 0.6f, s * 0.8f});
    }
    return meshgen::SkinnedClump(sk, m, 6.0f);
}

std::vector<Xf> DebrisPose(int n, int frame) {
    const meshgen::Skeleton& sk = DebrisSkeleton();
    std::vector<Xf> l = sk.BindLocal();
    platform::Lcg rng(uint32_t(9100 + n));
    auto rnd = [&] { return float(rng.Next()) / 32767.0f; };
    const float t = float(frame) / meshgen::kClipFps;
    for (int i = 1; i <= kDebrisPieces; ++i) {
        const float a = 2.0f * Pi() * (float(i) / float(kDebrisPieces) + 0.1f * rnd());
        const float out = 1.0f + 2.0f * rnd(), up = 5.0f + 5.0f * rnd(), spin = 200.0f + 400.0f * rnd();
        // Thrown out and up, falling under gravity back to the ground.
        const float y = std::max(0.0f, up * t - 4.9f * t * t);
        l[size_t(i)].t = {hgm::sin(a) * out * t, 0.2f + y, hgm::cos(a) * out * t};
        l[size_t(i)].q = Euler(spin * t, spin * 0.5f * t, 0);
    }
    return l;
}

Canvas DebrisTexture() {
    Canvas c(128, 32, 9200u);
    c.Rect(0, 0, 32, 32, {96, 78, 56});     // earth
    c.Rect(32, 0, 64, 32, {140, 136, 128});  // stone
    c.Rect(64, 0, 96, 32, {120, 86, 54});    // wood
    c.Rect(96, 0, 128, 32, {150, 76, 58});   // brick
    c.Grain(0, 0, 128, 32, 16);
    return c;
}

// ---------------------------------------------------------------------------
// Grenades and the world skirt

kit::Clump* BuildGrenade(bool us) {
    MeshBuilder m;
    m.Material(us ? "hg_us_grenade_qz" : "hg_ge_grenade_qz");
    if (us) {  // the segmented egg, its fuse and lever
        m.SetUv({0.0f, 0.0f, 1.0f, 0.75f});
        m.Ellipsoid({0, 0.06f, 0}, {0.029f, 0.046f, 0.029f}, 8, 10);
        m.SetUv({0.0f, 0.75f, 1.0f, 1.0f});
        m.Prism(6, 0.1f, 0.012f, 0.012f, 0.125f, 0.01f, 0.01f, true, Weights::One(0), Weights::One(0));
        m.Box({0.01f, 0.05f, -0.006f}, {0.022f, 0.125f, 0.006f});
    } else {  // the head on its wooden stick
        m.SetUv({0.0f, 0.0f, 1.0f, 0.5f});
        m.Prism(10, 0.26f, 0.034f, 0.034f, 0.36f, 0.034f, 0.034f, true, Weights::One(0), Weights::One(0));
        m.SetUv({0.0f, 0.5f, 1.0f, 1.0f});
        m.Prism(8, 0.0f, 0.014f, 0.014f, 0.26f, 0.014f, 0.014f, true, Weights::One(0), Weights::One(0));
    }
    Parts p;
    p.Add(m);
    return p.clump.release();
}

Canvas GrenadeTexture(bool us) {
    Canvas c(64, 64, us ? 9300u : 9400u);
    if (us) {
        c.Fill({78, 86, 50});
        for (int x = 0; x < 64; x += 8) c.Rect(x, 0, x + 1, 48, {50, 56, 32});
        for (int y = 0; y < 48; y += 8) c.Rect(0, y, 64, y + 1, {50, 56, 32});
        c.Rect(0, 48, 64, 64, {150, 150, 140});
    } else {
        c.Rect(0, 0, 64, 32, {84, 90, 82});
        c.Rect(0, 32, 64, 64, {150, 112, 70});
        c.Grain(0, 32, 64, 64, 10);
    }
    c.Grain(0, 0, 64, 64, 4);
    return c;
}

// The skirt is drawn turned a quarter about x (without culling, so its
// faces are one-sided), which carries +z to the world's up: its ground is the x/y plane, up is +z. Piece 1 is a grass
// apron under and around the map, below the lowest ground of every world
// (stream beds included); pieces 2-4 rings of low hills farther out.
kit::Clump* BuildSkirt(int piece) {
    MeshBuilder m;
    m.Material(piece == 1 ? "skirt_grass" : "skirt_h");
    const int segments = 24;
    auto ground = [](float r, float a, float height) { return V3d{r * hgm::cos(a), r * hgm::sin(a), height}; };
    if (piece == 1) {
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * Pi() * float(i) / float(segments), a1 = 2.0f * Pi() * float(i + 1) / float(segments);
            m.SetUv({float(i) / float(segments) * 8.0f, 0.0f, float(i + 1) / float(segments) * 8.0f, 6.0f});
            m.Quad(ground(150.0f, a1, scenery::kSkirtApronHeight), ground(150.0f, a0, scenery::kSkirtApronHeight),
                   ground(1500.0f, a0, scenery::kSkirtApronHeight), ground(1500.0f, a1, scenery::kSkirtApronHeight));
        }
    } else {
        // A ring of rolling hills: the height swells from the apron at the
        // ring's edges to crests in its middle, and rises and falls round
        // the ring with a few slow waves, smooth enough to read as ground.
        platform::Lcg rng(uint32_t(9500 + piece));
        const float r0 = 520.0f + 160.0f * float(piece - 2), r1 = r0 + 260.0f;
        struct Wave {
            float count, amplitude, phase;
        };
        Wave waves[4];
        const float counts[4] = {3.0f, 5.0f, 9.0f, 14.0f};
        for (int k = 0; k < 4; ++k)
            waves[k] = {counts[k] + float(piece), 14.0f / float(k + 1), float(rng.Next() % 628) * 0.01f};
        const float crest = 22.0f + 8.0f * float(piece);
        const int rings = 10, around = 144;
        auto at = [&](int row, int col) {
            const float t = float(row) / float(rings);
            const float a = 2.0f * Pi() * float(col) / float(around);
            float h = crest;
            for (const Wave& w : waves) h += w.amplitude * hgm::cos(w.count * a + w.phase + 1.3f * t);
            const float swell = hgm::sin(Pi() * t);
            return ground(r0 + (r1 - r0) * t, a, scenery::kSkirtApronHeight + std::max(0.0f, h) * swell * swell);
        };
        m.SetUv({0.0f, 0.0f, 24.0f, 2.0f});
        m.Sheet(rings, around, at);
    }
    Parts p;
    p.Add(m);
    return p.clump.release();
}

Canvas SkirtTexture(bool grass) {
    Canvas c(128, 128, grass ? 9600u : 9700u);
    c.Fill(grass ? Color{86, 112, 56} : Color{78, 100, 54});
    c.Blobs(0, 0, 128, 128, grass ? 60 : 30, 8.0f, grass ? Color{96, 120, 62} : Color{104, 112, 62});
    if (!grass)
        for (int y = 16; y < 128; y += 32) c.Line(0, float(y), 128, float(y) + 6, 3, {46, 70, 40});  // hedgerows
    c.Grain(0, 0, 128, 128, 8);
    return c;
}

std::string FlagFile(int holder, int major, const char* ext) {
    return "models\\vflags\\vflag_" + std::to_string(holder) + std::to_string(major) + ext;
}
std::string BuildingFile(const scenery::Building& b, int stage) {
    return std::string("models\\buildings\\") + b.name + (stage ? "d" + std::to_string(stage) : "") + ".dff";
}
std::string StaticObjectFile(const scenery::StaticObject& o) {
    return std::string("models\\wrenns_objects\\") + o.name + ".dff";
}
std::string DebrisFile(int n, const char* ext) { return "models\\vflags\\exp_debree_0" + std::to_string(n) + ext; }

}  // namespace

std::vector<std::string> SceneryModelFiles() {
    std::vector<std::string> f;
    for (const char* k : scenery::kTreeKinds)
        for (int l = 0; l < 5; ++l) f.push_back(std::string("models\\trees\\") + k + "_" + std::to_string(l) + ".dff");
    for (const scenery::Building& b : scenery::kBuildings)
        for (int s = 0; s <= b.stages; ++s) f.push_back(BuildingFile(b, s));
    for (const scenery::StaticObject& o : scenery::kStaticObjects) f.push_back(StaticObjectFile(o));
    for (int h = 0; h < 3; ++h)
        for (int m = 0; m < 2; ++m) f.push_back(FlagFile(h, m, ".dff"));
    for (int n = 1; n <= 5; ++n) f.push_back(DebrisFile(n, ".dff"));
    f.push_back("models\\hg_us_grenade_qz.dff");
    f.push_back("models\\hg_ge_grenade_qz.dff");
    for (int p = 1; p <= 4; ++p) f.push_back("models\\World\\world_skirt" + std::to_string(p) + ".dff");
    return f;
}

std::vector<std::string> SceneryClipFiles() {
    std::vector<std::string> f;
    for (int h = 0; h < 3; ++h)
        for (int m = 0; m < 2; ++m) f.push_back(FlagFile(h, m, ".anm"));
    for (int n = 1; n <= 5; ++n) f.push_back(DebrisFile(n, ".anm"));
    return f;
}

bool WriteScenery(const std::string& out) {
    bool ok = true;
    auto model = [&](kit::Clump* c, const std::string& path) {
        ClumpPtr hold(c);
        ok = Save(c, out, path) && ok;
    };
    auto clip = [&](kit::Animation* a, const std::string& path) {
        ok = meshgen::WriteClip(a, meshgen::OutPath(out, path)) && ok;
        if (a) a->Destroy();
    };
    for (int k = 0; k < scenery::kTreeKindCount; ++k) {
        ok = texgen::SaveTexture(out, "Trees", scenery::kTreeKinds[k], TreeTexture(k)) && ok;
        for (int l = 0; l < 5; ++l)
            model(BuildTree(k, l), std::string("models\\trees\\") + scenery::kTreeKinds[k] + "_" + std::to_string(l) + ".dff");
    }
    for (const char* t : {"bld_plaster", "bld_stone", "bld_wood", "bld_church"})
        ok = texgen::SaveTexture(out, "buildings", t, WallTexture(t)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_roof_tile", RoofTexture(false)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_roof_slate", RoofTexture(true)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_rubble", RubbleTexture()) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_concrete", ConcreteTexture()) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_awning", AwningTexture()) && ok;
    for (const scenery::Building& b : scenery::kBuildings)
        for (int s = 0; s <= b.stages; ++s) model(BuildBuilding(b, s), BuildingFile(b, s));
    ok = texgen::SaveTexture(out, "buildings", "obj_cart", CartTexture()) && ok;
    ok = texgen::SaveTexture(out, "buildings", "obj_well", WellTexture()) && ok;
    for (const scenery::StaticObject& o : scenery::kStaticObjects) model(BuildStaticObject(o), StaticObjectFile(o));
    for (int h = 0; h < 3; ++h) {
        ok = texgen::SaveTexture(out, "Models", FlagTextureName(h), FlagTexture(h)) && ok;
        for (int m = 0; m < 2; ++m) {
            model(BuildFlag(h, m == 1), FlagFile(h, m, ".dff"));
            const meshgen::Skeleton& sk = FlagSkeleton(m == 1);
            clip(meshgen::SampleClip(30, sk.Count(), [&](int k) { return FlagPose(sk, k, 30); }), FlagFile(h, m, ".anm"));
        }
    }
    ok = texgen::SaveTexture(out, "effects", "debris", DebrisTexture()) && ok;
    for (int n = 1; n <= 5; ++n) {
        model(BuildDebris(n), DebrisFile(n, ".dff"));
        clip(meshgen::SampleClip(kDebrisFrames, DebrisSkeleton().Count(), [&](int k) { return DebrisPose(n, k); }),
             DebrisFile(n, ".anm"));
    }
    ok = texgen::SaveTexture(out, "Models", "hg_us_grenade_qz", GrenadeTexture(true)) && ok;
    ok = texgen::SaveTexture(out, "Models", "hg_ge_grenade_qz", GrenadeTexture(false)) && ok;
    model(BuildGrenade(true), "models\\hg_us_grenade_qz.dff");
    model(BuildGrenade(false), "models\\hg_ge_grenade_qz.dff");
    ok = texgen::SaveTexture(out, "", "skirt_grass", SkirtTexture(true)) && ok;
    ok = texgen::SaveTexture(out, "", "skirt_h", SkirtTexture(false)) && ok;
    for (int p = 1; p <= 4; ++p) model(BuildSkirt(p), "models\\World\\world_skirt" + std::to_string(p) + ".dff");
    return ok;
}

}  // namespace models_gen
