// scenery_trees.cpp -- the trees, bushes and shrubs: each kind at five
// levels of detail, its trunk and limbs in bark and its crown in crossed
// cards of leaves (or a fir's tiers of boughs), on one texture a kind.
#include <algorithm>
#include <functional>

#include "hgcontent/scenery_kit.h"

namespace models_gen::scenery_kit {

namespace {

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
void Branch(MeshBuilder& m, V3d from, V3d to, float r0, float r1) {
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
            Branch(m, from, {from.x + (at.x - from.x) * 0.8f, from.y + (at.y - from.y) * 0.8f, from.z + (at.z - from.z) * 0.8f},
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

}  // namespace

bool WriteTrees(const std::string& out) {
    bool ok = true;
    for (int k = 0; k < scenery::kTreeKindCount; ++k) {
        ok = texgen::SaveTexture(out, "Trees", scenery::kTreeKinds[k], TreeTexture(k)) && ok;
        for (int l = 0; l < 5; ++l) ok = SaveModel(BuildTree(k, l), out, TreeFile(k, l)) && ok;
    }
    return ok;
}

}  // namespace models_gen::scenery_kit
