// scenery_props.cpp -- the small props: the farm cart and the well that
// stand on the maps, the victory flags with their waving clips, the
// explosion debris with its flight, and the two sides' grenades, each with
// its texture.
#include <algorithm>
#include <string>
#include <vector>

#include "hgcontent/scenery_kit.h"

namespace models_gen::scenery_kit {

namespace {

// ---------------------------------------------------------------------------
// Static objects: a farm cart resting on its shafts and a round stone well
// under a little roof, each on one texture of its own.

constexpr UvRect kCartPlanks{0.0f, 0.0f, 0.5f, 0.5f}, kCartIron{0.5f, 0.0f, 1.0f, 0.25f},
    kCartWheelWood{0.5f, 0.25f, 1.0f, 0.5f}, kCartSacking{0.0f, 0.5f, 0.5f, 1.0f}, kCartHay{0.5f, 0.5f, 1.0f, 1.0f};

// Adds everything to one mesh and so to one rigid part: the wheels don't turn. The clump is
// released from its holder, so the caller owns it; WriteProps hands it to SaveModel, which
// destroys it.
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
        // Needed for the second side: the first pass leaves the mesh on the tilted shaft.
        m.Place({});
        m.Box({s * 0.45f - 0.06f, bed - 0.1f, back}, {s * 0.45f + 0.06f, bed, front});  // the rails
        // The shafts run on from the rails down to the ground.
        m.Place({Euler(15, 0, 0), {s * 0.45f, bed - 0.05f, front}});
        // At 15 degrees a shaft 2.9 long drops 2.9 * sin(15) = 0.75 from its start at 0.81, and
        // its 0.1 of thickness takes the end just below y = 0.
        m.Box({-0.05f, -0.1f, 0.0f}, {0.05f, 0.0f, 2.9f});
    }
    // The wheel's radius is also the height of the axle, which stands the wheels on y = 0. Change
    // the one and the other follows, but the bed's height is set apart from it.
    const float r = 0.78f;
    m.SetUv(kCartIron);
    // The axle runs from -x - 0.2 to x + 0.2, 0.06 past each wheel's centre, so its ends stay
    // hidden inside the hubs.
    m.Place({Euler(0, 0, -90), {-x - 0.2f, r, -0.25f}});  // the axle
    m.Prism(6, 0.0f, 0.05f, 0.05f, 2.0f * x + 0.4f, 0.05f, 0.05f, true, Weights::One(0), Weights::One(0));
    for (float s : {-1.0f, 1.0f})
        AddWheel(m, Xf::At({s * (x + 0.14f), r, -0.25f}), {r, 0.08f, 10, false, kCartIron, kCartWheelWood, 0.0f}, rnd);
    // The load: sacks and a heap of hay.
    m.SetUv(kCartSacking);
    // AddWheel leaves the mesh on the last hub; without this the load would be built sideways out
    // there.
    m.Place({});
    m.Ellipsoid({-0.32f, bed + 0.28f, -0.7f}, {0.3f, 0.2f, 0.45f}, 5, 8);
    m.Ellipsoid({0.3f, bed + 0.26f, -0.85f}, {0.28f, 0.18f, 0.42f}, 5, 8);
    m.SetUv(kCartHay);
    m.Ellipsoid({0.0f, bed + 0.08f, 0.45f}, {0.62f, 0.45f, 0.5f}, 6, 8, true);
    Parts p;
    p.Add(m);
    return p.clump.release();
}

// These rectangles must agree with what WellTexture paints on its 128 pixel square: kWellWater,
// 0.5..0.75 by 0..0.25, is pixels 64..96 by 0..32.
constexpr UvRect kWellStone{0.0f, 0.0f, 0.5f, 1.0f}, kWellWater{0.5f, 0.0f, 0.75f, 0.25f},
    kWellIron{0.5f, 0.25f, 0.75f, 0.5f}, kWellWood{0.75f, 0.0f, 1.0f, 0.5f}, kWellRoof{0.5f, 0.5f, 1.0f, 1.0f};

kit::Clump* BuildWell() {
    MeshBuilder m;
    m.Material("obj_well");
    const int n = 12;
    const float out = 0.95f, in = 0.7f, top = 0.85f;
    // A point at radius r and height y, with the angle a measured from +z towards +x. The corner
    // order of the quads below depends on this direction.
    auto at = [](float r, float a, float y) { return V3d{r * hgm::sin(a), y, r * hgm::cos(a)}; };
    // The ring of stone: outside, inside and the coping between.
    for (int i = 0; i < n; ++i) {
        const float a0 = 2.0f * Pi() * float(i) / n, a1 = 2.0f * Pi() * float(i + 1) / n;
        // Each side takes a quarter of the stone's width, so the pattern goes round three times in
        // 12 sides: side 5 has 5 % 4 = 1 and u from 0.125 to 0.25. Keep n a multiple of 4, or the
        // pattern breaks where the ring closes.
        const float u0 = kWellStone.u0 + (kWellStone.u1 - kWellStone.u0) * float(i % 4) / 4.0f;
        const float u1 = u0 + (kWellStone.u1 - kWellStone.u0) / 4.0f;
        m.SetUv({u0, 0.0f, u1, 0.8f});
        m.Quad(at(out, a0, 0.0f), at(out, a1, 0.0f), at(out, a1, top), at(out, a0, top));
        // The inner wall goes from a1 to a0, against the outer wall's order, so that it faces the
        // middle of the well.
        m.Quad(at(in, a1, 0.0f), at(in, a0, 0.0f), at(in, a0, top), at(in, a1, top));
        m.SetUv({u0, 0.8f, u1, 1.0f});
        m.Quad(at(out, a0, top), at(out, a1, top), at(in, a1, top), at(in, a0, top));
    }
    std::vector<V3d> water;
    // The same 12 angles and radius as the inner wall, so the water's edge meets the stone without
    // a gap.
    for (int i = 0; i < n; ++i) water.push_back(at(in, 2.0f * Pi() * float(i) / n, 0.3f));
    m.SetUv(kWellWater);
    m.Polygon(water);
    // Two posts, the windlass with its crank, the rope and the bucket.
    m.SetUv(kWellWood);
    // A post spans 0.78..0.92 in x, within the wall's 0.7..0.95, and starts at 0.4, below the
    // coping at 0.85, so its foot is buried in the stone.
    for (float s : {-1.0f, 1.0f}) m.Box({s * 0.85f - 0.07f, 0.4f, -0.07f}, {s * 0.85f + 0.07f, 2.15f, 0.07f});
    m.Place({Euler(0, 0, -90), {-0.95f, 1.6f, 0}});
    m.Prism(8, 0.0f, 0.08f, 0.08f, 1.9f, 0.08f, 0.08f, true, Weights::One(0), Weights::One(0));
    m.Place({});
    // The arm begins at 0.95, where the windlass ends, and reaches out along z; the next box is
    // the handle, turned outwards along x from the arm's far end.
    m.Box({0.95f, 1.57f, -0.03f}, {1.0f, 1.63f, 0.3f});
    m.Box({1.0f, 1.57f, 0.24f}, {1.18f, 1.63f, 0.3f});
    m.SetUv(kWellIron);
    // The rope starts inside the windlass, whose underside is at 1.52, and ends at 1.05, just
    // below the bucket's rim at 0.8 + 0.26 = 1.06, so neither end shows a gap.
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
    // This board reaches from 2.1, below the posts' tops at 2.15, to 2.62, just over the ridge,
    // and so ties the roof to the posts.
    m.Box({-x, 2.1f, -0.06f}, {x, 2.62f, 0.06f});
    Parts p;
    p.Add(m);
    return p.clump.release();
}

// The well is picked out by its name and any other object becomes the cart, so a new entry in the
// list needs its own case here.
kit::Clump* BuildStaticObject(const scenery::StaticObject& o) {
    return std::string(o.name) == scenery::kWell01.name ? BuildWell() : BuildCart();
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
    // Each stalk drops 8 pixels and leans at most 3 to either side.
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
    texgen::Courses(c, 64, 128, 11, 16, texgen::Shade(stone, 0.6f));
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
    // Offsets are from the parent node, so the cloth nodes lie 0.6 apart along the flag. BuildFlag
    // and FlagPose count on the order: node 0 is the pole and nodes 1 to 4 are the cloth from the
    // pole outwards.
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

// Serves both as the model's material and as the name the texture is saved under, so the two can't
// drift apart. Any holder other than 0 or 1 is neutral.
std::string FlagTextureName(int holder) { return holder == 0 ? "vflag_us" : holder == 1 ? "vflag_ge" : "vflag_neutral"; }

kit::Clump* BuildFlag(int holder, bool major) {
    const meshgen::Skeleton& sk = FlagSkeleton(major);
    MeshBuilder m;
    m.Material(FlagTextureName(holder));
    // The sizes come from the skeleton, so the mesh follows when a node moves: the big flag has
    // top 7.0 and seg 0.6, a cloth 4 * 0.6 = 2.4 long.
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
        // The whole column hangs on one node, which stands at its left edge: column 2 of the big
        // flag spans 1.2..1.8 and its node, number 3, is at x = 1.2.
        m.SetWeights(Weights::One(1 + i));
        m.Quad({x0, top - hgt, 0}, {x1, top - hgt, 0}, {x1, top, 0}, {x0, top, 0}, true);
    }
    return meshgen::SkinnedClump(sk, m, 1.3f);
}

// The last frame has u = 1, a full turn of the sine after frame 0, so the clip loops without a
// jump; `frames` must be at least 2 for the division. Each node lags the one before by 0.18 of a
// cycle, which sends the wave outwards, and the turns add up along the chain. The node at the pole
// swings only 8 degrees: at frame 0 it stands at 8 * sin(-64.8) = -7.2.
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
        // Multiplying before dividing spreads the rounding: the edges fall at 0, 7, 15, 23 and so
        // on to exactly 100, with no gap between stripes.
        for (int s = 0; s < 13; ++s) c.Rect(0, s * 100 / 13, 128, (s + 1) * 100 / 13, s % 2 ? Color{236, 236, 232} : Color{178, 34, 52});
        c.Rect(0, 0, 56, 54, {40, 52, 110});
        // Rows lie 9 pixels apart, and y / 9 % 2 is 1 at y = 14, 32 and 50, where the row starts
        // at x = 9 instead of 5.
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
constexpr float kDebrisHalfSize = 0.03f;

// The pieces all hang on the centre, not on each other, so each flies on its own. In the bind pose
// they share one spot 0.2 above the ground.
const meshgen::Skeleton& DebrisSkeleton() {
    static const meshgen::Skeleton s([] {
        std::vector<meshgen::Bone> b{{"centre", -1, {0, 0, 0}}};
        for (int i = 0; i < kDebrisPieces; ++i) b.push_back({"piece", 0, {0, 0.2f, 0}});
        return b;
    }());
    return s;
}

// `n` tells the five bursts apart: it seeds the sizes and tilts here and shifts the materials. The
// flight has a seed of its own in DebrisPose, so changing the shapes leaves the paths alone.
kit::Clump* BuildDebris(int n) {
    const meshgen::Skeleton& sk = DebrisSkeleton();
    MeshBuilder m;
    m.Material("debris");
    platform::Lcg rng(uint32_t(9000 + n));
    auto rnd = [&] { return float(rng.Next()) / 32767.0f; };
    for (int i = 0; i < kDebrisPieces; ++i) {
        // Clods and splinters a few centimetres across at the model's own
        // size: a burst scales the model by its size / 8, several times for
        // a shell or a bomb, and a piece must stay smaller than a man there.
        const float s = kDebrisHalfSize * (0.5f + 0.5f * rnd());
        // Picks one of DebrisTexture's four strips. For n = 1, piece 0 takes strip 1 and piece 3
        // takes strip 0; eight pieces use each strip twice.
        m.SetUv({float((i + n) % 4) * 0.25f, 0.0f, float((i + n) % 4) * 0.25f + 0.25f, 1.0f});
        m.SetWeights(Weights::One(1 + i));
        // Centred on its node's bind position, so that the piece spins about its own middle.
        m.Place({Euler(rnd() * 90, rnd() * 90, 0), sk.BindWorld(1 + i).t});
        m.Box({-s, -s * 0.6f, -s * 0.8f}, {s, s * 0.6f, s * 0.8f});
    }
    return meshgen::SkinnedClump(sk, m, 6.0f);
}

// Called once for each frame, and seeds the generator afresh each time, so a piece gets the same
// direction, speeds and spin in every frame. The number and order of the draws must not depend on
// the frame, or the pieces would jump about.
std::vector<Xf> DebrisPose(int n, int frame) {
    const meshgen::Skeleton& sk = DebrisSkeleton();
    std::vector<Xf> l = sk.BindLocal();
    platform::Lcg rng(uint32_t(9100 + n));
    auto rnd = [&] { return float(rng.Next()) / 32767.0f; };
    const float t = float(frame) / meshgen::kClipFps;
    for (int i = 1; i <= kDebrisPieces; ++i) {
        // Pieces are 45 degrees apart and the random part adds at most 36, so the burst spreads
        // all round and no piece overtakes its neighbour's direction.
        const float a = 2.0f * Pi() * (float(i) / float(kDebrisPieces) + 0.1f * rnd());
        // With `up` between 5 and 10, a piece comes down after up / 4.9 seconds, from about 1.02
        // to 2.04, so the fastest just fill the clip.
        const float out = 1.0f + 2.0f * rnd(), up = 5.0f + 5.0f * rnd(), spin = 200.0f + 400.0f * rnd();
        // Thrown out and up, falling under gravity back to the ground.
        const float y = std::max(0.0f, up * t - 4.9f * t * t);
        // Replaces the bind offset, so the 0.2 must match DebrisSkeleton: at t = 0 the piece is
        // exactly at its bind position. The height never falls below that, as y stops at 0.
        l[size_t(i)].t = {hgm::sin(a) * out * t, 0.2f + y, hgm::cos(a) * out * t};
        l[size_t(i)].q = Euler(spin * t, spin * 0.5f * t, 0);
    }
    return l;
}

// Four strips of 32 pixels, each a quarter of the width, as BuildDebris maps them.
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
// Grenades: the American segmented egg and the German stick grenade.

kit::Clump* BuildGrenade(bool us) {
    MeshBuilder m;
    // Must be the names under which WriteProps saves the textures.
    m.Material(us ? "hg_us_grenade_qz" : "hg_ge_grenade_qz");
    if (us) {  // the segmented egg, its fuse and lever
        m.SetUv({0.0f, 0.0f, 1.0f, 0.75f});
        m.Ellipsoid({0, 0.06f, 0}, {0.029f, 0.046f, 0.029f}, 8, 10);
        m.SetUv({0.0f, 0.75f, 1.0f, 1.0f});
        // The fuse starts at 0.1, a little inside the egg, whose top is at 0.06 + 0.046 = 0.106.
        m.Prism(6, 0.1f, 0.012f, 0.012f, 0.125f, 0.01f, 0.01f, true, Weights::One(0), Weights::One(0));
        m.Box({0.01f, 0.05f, -0.006f}, {0.022f, 0.125f, 0.006f});
    } else {  // the head on its wooden stick
        m.SetUv({0.0f, 0.0f, 1.0f, 0.5f});
        // The head begins at 0.26, where the stick ends, which makes the whole 0.36 long.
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
        // The grooves stop at 48 of 64 pixels, the 0.75 where BuildGrenade's egg mapping ends; the
        // fuse and lever use the rest.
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

}  // namespace

// Each call stands before `&& ok`, so it runs even after a failure; the other way round, the first
// failed write would skip all that follow. The names and the ranges of h, m and n must stay in
// step with SceneryModelFiles and SceneryClipFiles, which list the same files.
bool WriteProps(const std::string& out) {
    bool ok = true;
    ok = texgen::SaveTexture(out, "buildings", "obj_cart", CartTexture()) && ok;
    ok = texgen::SaveTexture(out, "buildings", "obj_well", WellTexture()) && ok;
    for (const scenery::StaticObject& o : scenery::kStaticObjects)
        ok = SaveModel(BuildStaticObject(o), out, StaticObjectFile(o)) && ok;
    for (int h = 0; h < 3; ++h) {
        ok = texgen::SaveTexture(out, "Models", FlagTextureName(h), FlagTexture(h)) && ok;
        for (int m = 0; m < 2; ++m) {
            ok = SaveModel(BuildFlag(h, m == 1), out, FlagFile(h, m, ".dff")) && ok;
            const meshgen::Skeleton& sk = FlagSkeleton(m == 1);
            // The count given to SampleClip and to FlagPose must be the same, or the wave would
            // not close at the last frame.
            kit::Animation* wave = meshgen::SampleClip(30, sk.Count(), [&](int k) { return FlagPose(sk, k, 30); });
            ok = SaveClip(wave, out, FlagFile(h, m, ".anm")) && ok;
        }
    }
    ok = texgen::SaveTexture(out, "effects", "debris", DebrisTexture()) && ok;
    for (int n = 1; n <= 5; ++n) {
        ok = SaveModel(BuildDebris(n), out, DebrisFile(n, ".dff")) && ok;
        kit::Animation* flight =
            meshgen::SampleClip(kDebrisFrames, DebrisSkeleton().Count(), [&](int k) { return DebrisPose(n, k); });
        ok = SaveClip(flight, out, DebrisFile(n, ".anm")) && ok;
    }
    ok = texgen::SaveTexture(out, "Models", "hg_us_grenade_qz", GrenadeTexture(true)) && ok;
    ok = texgen::SaveTexture(out, "Models", "hg_ge_grenade_qz", GrenadeTexture(false)) && ok;
    ok = SaveModel(BuildGrenade(true), out, GrenadeFile(true)) && ok;
    ok = SaveModel(BuildGrenade(false), out, GrenadeFile(false)) && ok;
    return ok;
}

}  // namespace models_gen::scenery_kit
