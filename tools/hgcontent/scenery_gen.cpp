// scenery_gen.cpp -- trees, buildings and their damage stages, victory flags,
// explosion debris, grenades and the world skirt, with their textures.
#include <algorithm>
#include <cstdio>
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

Canvas TreeTexture(int k) {
    const TreeKind t = KindOf(k);
    Canvas c(128, 128, uint32_t(4000 + k));
    c.Fill({0, 0, 0});  // black: transparent
    c.Rect(0, 0, 32, 128, {86, 66, 48});
    c.Grain(0, 0, 32, 128, 14);
    for (int x = 3; x < 32; x += 6) c.Line(float(x), 0, float(x) + 1.5f, 128, 1.2f, {62, 48, 36});
    if (t.damaged) {
        c.Blobs(32, 0, 128, 128, 30, 4.0f, texgen::Shade(t.leaves, 0.8f));
        c.Blobs(32, 0, 128, 128, 25, 2.0f, {80, 70, 50});
    } else {
        c.Blobs(32, 0, 128, 128, 150, 6.0f, texgen::Shade(t.leaves, 0.75f));
        c.Blobs(32, 0, 128, 128, 110, 4.5f, t.leaves);
        c.Blobs(32, 0, 128, 128, 60, 2.5f, texgen::Shade(t.leaves, 1.25f));
    }
    return c;
}

// Crossed foliage cards round a point: `cards` vertical quads through it.
void Cards(MeshBuilder& m, V3d c, float r, float h, int cards, float tilt) {
    m.SetUv(kLeaves);
    for (int i = 0; i < cards; ++i) {
        const float a = Pi() * float(i) / float(cards);
        m.Place({meshgen::QuatConcat(Euler(tilt, 0, 0), kit::QuatFromAxisAngle({0, 1, 0}, a * 180.0f / Pi())), c});
        m.Quad({-r, -h * 0.5f, 0}, {r, -h * 0.5f, 0}, {r, h * 0.5f, 0}, {-r, h * 0.5f, 0}, true);
    }
}

kit::Clump* BuildTree(int k, int level) {
    const TreeKind t = KindOf(k);
    MeshBuilder m;
    m.Material(scenery::kTreeKinds[k]);
    platform::Lcg rng(uint32_t(5000 + k * 10));
    auto rnd = [&] { return float(rng.Next()) / 32767.0f; };
    const int sides = level >= 3 ? 6 : 4;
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
    // The crown: more and smaller clusters the nearer the level.
    const int clusters = 1 + level * (t.shape == TreeShape::Bush ? 1 : 2);
    const int cards = level == 0 ? 2 : 3;
    for (int i = 0; i < clusters; ++i) {
        float f = clusters > 1 ? float(i) / float(clusters - 1) : 0.5f;
        V3d c;
        float r = t.crown, h = t.crown * 2.0f;
        switch (t.shape) {
            case TreeShape::Conifer:  // tiers narrowing upwards
                c = {0, t.height * (0.3f + 0.55f * f), 0};
                r = t.crown * (1.0f - 0.75f * f);
                h = t.height * 0.35f;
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
        Cards(m, c, r, h, cards, 0.0f);
    }
    Parts p;
    p.Add(m);
    return p.clump.release();
}

// ---------------------------------------------------------------------------
// Buildings

struct Design {
    float w, d, h, roof;  // width (x), depth (z), wall height, roof rise
    const char* wall;
    const char* roof_tex;
    bool tower;
};

Design DesignOf(const scenery::Building& b) {
    const std::string n = b.name;
    if (n == "house02") return {10.0f, 7.0f, 6.0f, 3.2f, "bld_stone", "bld_roof_slate", false};
    if (n == "farm01") return {13.0f, 6.5f, 4.2f, 3.0f, "bld_stone", "bld_roof_tile", false};
    if (n == "barn01") return {14.0f, 9.0f, 5.0f, 4.0f, "bld_wood", "bld_wood", false};
    if (n == "church01") return {16.0f, 8.0f, 7.5f, 4.0f, "bld_stone", "bld_roof_slate", true};
    return {8.0f, 6.5f, 5.5f, 3.0f, "bld_plaster", "bld_roof_tile", false};
}

// A wall along its local x from -len/2 to len/2, outside towards +z, built
// of strips whose heights the damage stage decides; a gable when asked.
void Wall(MeshBuilder& m, const Xf& place, float len, float h, float gable, const std::vector<float>& tops) {
    const int n = int(tops.size());
    const float t = 0.3f;
    for (int i = 0; i < n; ++i) {
        const float x0 = -len * 0.5f + len * float(i) / float(n), x1 = -len * 0.5f + len * float(i + 1) / float(n);
        const float top = h * tops[size_t(i)];
        if (top <= 0.05f) continue;
        m.SetUv({float(i) / float(n), 1.0f - tops[size_t(i)], float(i + 1) / float(n), 1.0f});
        m.Place(place);
        m.Box({x0, 0.0f, -t}, {x1, top, 0.0f});
    }
    if (gable > 0.0f) {
        m.SetUv({0.3f, 0.0f, 0.7f, 0.3f});
        m.Place(place);
        m.Polygon({{-len * 0.5f, h, 0.0f}, {len * 0.5f, h, 0.0f}, {0.0f, h + gable, 0.0f}}, true);
    }
}

kit::Clump* BuildBuilding(const scenery::Building& b, int stage) {
    const Design d = DesignOf(b);
    platform::Lcg rng(uint32_t(6000 + stage * 97 + int(d.w * 10)));
    auto rnd = [&] { return float(rng.Next()) / 32767.0f; };
    const std::string second = " " + std::to_string(b.kind * 10);
    Parts p;
    // The walls keep their height standing; later stages break them down.
    auto tops = [&](int strips) {
        std::vector<float> v(size_t(strips), 1.0f);
        for (float& t : v) {
            if (stage == 1) t = rnd() < 0.2f ? 0.55f : 1.0f;
            if (stage == 2) t = 0.45f + 0.5f * rnd();
            if (stage >= 3) t = 0.05f + 0.3f * rnd();
        }
        return v;
    };
    const float gable = stage >= 2 ? 0.0f : d.roof;
    struct Side {
        int part;
        Xf place;
        float len;
        bool gabled;
    };
    // Outside faces: +z (front), -z (back), +x and -x (the gabled ends).
    const Side sides[] = {
        {0, {Euler(0, 0, 0), {0, 0, d.d * 0.5f}}, d.w, false},
        {20, {Euler(0, 180, 0), {0, 0, -d.d * 0.5f}}, d.w, false},
        {30, {Euler(0, 90, 0), {d.w * 0.5f, 0, 0}}, d.d, true},
        {10, {Euler(0, -90, 0), {-d.w * 0.5f, 0, 0}}, d.d, true},
    };
    for (const Side& s : sides) {
        MeshBuilder m;
        m.Material(d.wall);
        Wall(m, s.place, s.len, d.h, s.gabled ? gable : 0.0f, tops(int(s.len / 2.0f) + 1));
        p.Add(m, std::to_string(s.part) + second);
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
                const float x0 = -d.w * 0.5f - 0.3f + (d.w + 0.6f) * float(i) / float(strips);
                const float x1 = -d.w * 0.5f - 0.3f + (d.w + 0.6f) * float(i + 1) / float(strips);
                m.SetUv({float(i) / float(strips), 0.0f, float(i + 1) / float(strips), 1.0f});
                m.Place({});
                const V3d eave0{x0, d.h - 0.25f, sz * (d.d * 0.5f + 0.4f)}, eave1{x1, d.h - 0.25f, sz * (d.d * 0.5f + 0.4f)};
                const V3d ridge0{x0, d.h + d.roof, 0}, ridge1{x1, d.h + d.roof, 0};
                if (slope == 0) m.Quad(eave0, eave1, ridge1, ridge0, true);
                else m.Quad(eave1, eave0, ridge0, ridge1, true);
            }
            p.Add(m, std::to_string(50 + slope) + second);
        }
        MeshBuilder c;
        c.Material(d.wall);
        c.SetUv({0.0f, 0.8f, 0.2f, 1.0f});
        c.Box({d.w * 0.3f, d.h + d.roof * 0.5f, -0.4f}, {d.w * 0.3f + 0.7f, d.h + d.roof + 1.0f, 0.3f});
        p.Add(c, "52" + second);
    } else if (stage == 2) {  // the roof's charred beams
        MeshBuilder m;
        m.Material("bld_wood");
        m.SetUv({0.0f, 0.0f, 0.2f, 1.0f});
        for (int i = 0; i < 4; ++i) {
            const float x = -d.w * 0.4f + d.w * 0.8f * float(i) / 3.0f;
            m.Place({Euler(-35, 0, 0), {x, d.h * 0.7f, d.d * 0.4f}});
            m.Box({-0.1f, 0.0f, -0.1f}, {0.1f, d.d * 0.45f, 0.1f});
        }
        p.Add(m, "50" + second);
    }
    // A tower at the -x end for the church.
    if (d.tower) {
        MeshBuilder m;
        m.Material(d.wall);
        const float th = stage >= 3 ? 3.0f : stage == 2 ? 10.0f : 15.0f;
        m.SetUv({0.0f, 0.0f, 0.5f, 1.0f});
        m.Box({-d.w * 0.5f - 4.0f, 0.0f, -2.0f}, {-d.w * 0.5f, th, 2.0f});
        p.Add(m, "11" + second);
        if (stage < 2) {
            MeshBuilder s;
            s.Material(d.roof_tex);
            s.Place(Xf::At({-d.w * 0.5f - 2.0f, th, 0}));
            s.Prism(4, 0.0f, 2.8f, 2.8f, 6.0f, 0.05f, 0.05f, false, Weights::One(0), Weights::One(0));
            p.Add(s, "53" + second);
        }
    }
    // The floor, and rubble heaps once the walls are down.
    MeshBuilder f;
    f.Material(stage >= 2 ? "bld_rubble" : d.wall);
    f.SetUv({0.0f, 0.9f, 1.0f, 1.0f});
    f.Box({-d.w * 0.5f, -0.1f, -d.d * 0.5f}, {d.w * 0.5f, 0.05f, d.d * 0.5f});
    if (stage >= 2) {
        f.SetUv({0.0f, 0.0f, 1.0f, 1.0f});
        for (int i = 0; i < 6 + 4 * stage; ++i) {
            const V3d c{(rnd() - 0.5f) * d.w * 0.8f, 0.0f, (rnd() - 0.5f) * d.d * 0.8f};
            const float r = 0.8f + 1.2f * rnd();
            f.Place({Euler(0, rnd() * 360.0f, 0), c});
            f.Prism(5, 0.0f, r, r * 0.8f, 0.3f + 0.5f * rnd() * float(stage - 1), r * 0.3f, r * 0.25f, true,
                    Weights::One(0), Weights::One(0));
        }
    }
    p.Add(f, "70" + second);
    return p.clump.release();
}

Canvas WallTexture(const std::string& name) {
    Canvas c(128, 128, uint32_t(7000 + name.size() * 13 + uint32_t(name[4])));
    const bool wood = name == "bld_wood", stone = name == "bld_stone";
    const Color base = wood ? Color{112, 84, 56} : stone ? Color{150, 146, 136} : Color{206, 196, 170};
    c.Fill(base);
    c.Grain(0, 0, 128, 128, wood ? 10 : 8);
    if (wood) {
        for (int x = 0; x < 128; x += 8) c.Rect(x, 0, x + 1, 128, texgen::Shade(base, 0.6f));
    } else if (stone) {
        for (int y = 0; y < 128; y += 8) {
            c.Rect(0, y, 128, y + 1, texgen::Shade(base, 0.7f));
            for (int x = (y / 8) % 2 * 6; x < 128; x += 12) c.Rect(x, y, x + 1, y + 8, texgen::Shade(base, 0.7f));
        }
    } else {
        c.Rect(0, 110, 128, 128, {130, 124, 112});  // a stone base
        c.Grain(0, 110, 128, 128, 10);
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

// The skirt is drawn turned a quarter about x: its ground is the x/y plane,
// up is -z. Piece 1 is a grass apron under and around the map; pieces 2-4
// rings of low hills farther out.
kit::Clump* BuildSkirt(int piece) {
    MeshBuilder m;
    m.Material(piece == 1 ? "skirt_grass" : "skirt_h");
    const int segments = 24;
    auto ground = [](float r, float a, float height) { return V3d{r * hgm::cos(a), r * hgm::sin(a), -height}; };
    if (piece == 1) {
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * Pi() * float(i) / float(segments), a1 = 2.0f * Pi() * float(i + 1) / float(segments);
            m.SetUv({float(i) / float(segments) * 8.0f, 0.0f, float(i + 1) / float(segments) * 8.0f, 6.0f});
            m.Quad(ground(150.0f, a1, -1.0f), ground(150.0f, a0, -1.0f), ground(1500.0f, a0, -1.0f),
                   ground(1500.0f, a1, -1.0f), true);
        }
    } else {
        platform::Lcg rng(uint32_t(9500 + piece));
        const float r0 = 520.0f + 160.0f * float(piece - 2), r1 = r0 + 260.0f;
        for (int i = 0; i < segments; ++i) {
            if ((i + piece) % 3 == 0) continue;  // gaps between the pieces' hills
            const float a0 = 2.0f * Pi() * float(i) / float(segments), a1 = 2.0f * Pi() * float(i + 1) / float(segments);
            const float h = 25.0f + float(rng.Next() % 40);
            const float am = (a0 + a1) * 0.5f;
            const V3d top = ground((r0 + r1) * 0.5f, am, h);
            m.SetUv({0.0f, 0.0f, 2.0f, 1.0f});
            m.Polygon({ground(r0, a1, 0.0f), ground(r0, a0, 0.0f), top}, true);
            m.Polygon({ground(r1, a0, 0.0f), ground(r1, a1, 0.0f), top}, true);
            m.Polygon({ground(r0, a0, 0.0f), ground(r1, a0, 0.0f), top}, true);
            m.Polygon({ground(r1, a1, 0.0f), ground(r0, a1, 0.0f), top}, true);
        }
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
std::string DebrisFile(int n, const char* ext) { return "models\\vflags\\exp_debree_0" + std::to_string(n) + ext; }

}  // namespace

std::vector<std::string> SceneryModelFiles() {
    std::vector<std::string> f;
    for (const char* k : scenery::kTreeKinds)
        for (int l = 0; l < 5; ++l) f.push_back(std::string("models\\trees\\") + k + "_" + std::to_string(l) + ".dff");
    for (const scenery::Building& b : scenery::kBuildings) {
        f.push_back(std::string("models\\buildings\\") + b.name + ".dff");
        for (int s = 1; s <= b.stages; ++s)
            f.push_back(std::string("models\\buildings\\") + b.name + "d" + std::to_string(s) + ".dff");
    }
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
    for (int k = 0; k < 24; ++k) {
        ok = texgen::SaveTexture(out, "Trees", scenery::kTreeKinds[k], TreeTexture(k)) && ok;
        for (int l = 0; l < 5; ++l)
            model(BuildTree(k, l), std::string("models\\trees\\") + scenery::kTreeKinds[k] + "_" + std::to_string(l) + ".dff");
    }
    for (const char* t : {"bld_plaster", "bld_stone", "bld_wood"}) ok = texgen::SaveTexture(out, "buildings", t, WallTexture(t)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_roof_tile", RoofTexture(false)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_roof_slate", RoofTexture(true)) && ok;
    ok = texgen::SaveTexture(out, "buildings", "bld_rubble", RubbleTexture()) && ok;
    for (const scenery::Building& b : scenery::kBuildings)
        for (int s = 0; s <= b.stages; ++s)
            model(BuildBuilding(b, s),
                  std::string("models\\buildings\\") + b.name + (s ? "d" + std::to_string(s) : std::string()) + ".dff");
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
