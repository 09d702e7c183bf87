// The order arrows: the strip of one arrow, the shapes of each path kind,
// the fire line's pieces from scripted sight lines and weapon ranges, full
// tables, and a draw that leaves the device as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "interface/order_arrows.h"
#include "interface_rig.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/mathf.h"

namespace {


// Lays arrows and paths, then reads their vertices, textures and use counts back. The fixture
// starts its own rig on the null device for each test, so the tests do not see each other's
// arrows. A path holds indices into the shared arrow table, and freeing the path gives those
// records back. The FireLine tests need no rig, as they pass scripted distances straight to the
// functions that place the pieces. North is -z, which is why many checks negate z.
class OrderArrows : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig_.Start(false, &error)) << error;  // no world: the ground is flat at the points' height
        // A fatal failure in SetUp keeps the test body from running, and the bodies use both
        // pointers unchecked.
        ASSERT_TRUE(g_arrow_graphics && g_order_path_pool);
    }
    ArrowGraphicsClass& Arrows() { return *g_arrow_graphics; }

    // Returns a reference into the table, so a test that holds it sees later updates of the same
    // record.
    const ArrowGraphicsClass::Arrow& ArrowOf(const OrderPath* p, int i) { return Arrows().At(p->arrows[i]); }

    itest::InterfaceRig rig_;
};

TEST_F(OrderArrows, AnArrowLiesInNineCrossSectionsAlongItsLength) {
    const int a = Arrows().Allocate();
    ASSERT_EQ(a, 0);
    Arrows().SetStart(a, {0.0f, 0.0f, 0.0f});
    // Eight units due north, so the nine cross-sections lie exactly 1 apart.
    Arrows().SetEnd(a, {0.0f, 0.0f, -8.0f});
    Arrows().Rebuild(a);
    const ArrowGraphicsClass::Arrow& r = Arrows().At(a);
    EXPECT_FALSE(r.empty);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Vertices 0 to 8 run along one edge and 9 to 17 along the other; i and i + 9 make one
        // cross-section.
        const OverlayVertex& row_a = r.vertices[i];
        const OverlayVertex& row_b = r.vertices[i + 9];
        EXPECT_FLOAT_EQ(row_a.x, -0.625f);
        EXPECT_FLOAT_EQ(row_b.x, 0.625f);
        EXPECT_FLOAT_EQ(row_a.z, -float(i));  // step 1
        EXPECT_FLOAT_EQ(row_b.z, -float(i));
        EXPECT_FLOAT_EQ(row_a.y, 0.0f);
        // The texture runs once along the arrow, 8 * 0.125 = 1 at the far end, and v goes from 0
        // to 1 across it.
        EXPECT_FLOAT_EQ(row_a.u, float(i) * 0.125f);
        EXPECT_FLOAT_EQ(row_b.u, float(i) * 0.125f);
        EXPECT_FLOAT_EQ(row_a.v, 0.0f);
        EXPECT_FLOAT_EQ(row_b.v, 1.0f);
        EXPECT_FLOAT_EQ(row_a.ny, 1.0f);
    }
    // Two triangles a section: (i, i+9, i+10) and (i, i+10, i+1).
    const uint16_t first[6] = {0, 9, 10, 0, 10, 1};
    // The eighth section's six indices start at 7 * 6 = 42 and join vertices 7, 8, 16 and 17.
    const uint16_t last[6] = {7, 16, 17, 7, 17, 8};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(r.indices[k], first[k]);
        EXPECT_EQ(r.indices[42 + k], last[k]);
    }
    // Across a diagonal the half-width stays 0.625 and the start's height is kept on flat ground.
    Arrows().SetStart(a, {10.0f, 3.0f, 10.0f});
    // The direction is (6, 8) over a length of 10, or (0.6, 0.8), so the line across it is (0.8,
    // -0.6). At the full width of 1.25 the two edges differ by 1.0 in x and -0.75 in z.
    Arrows().SetEnd(a, {16.0f, 3.0f, 18.0f});
    Arrows().Rebuild(a);
    EXPECT_NEAR(r.vertices[8].x - r.vertices[17].x, 2.0f * 0.625f * 0.8f, 1e-5f);
    EXPECT_NEAR(r.vertices[8].z - r.vertices[17].z, -2.0f * 0.625f * 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(r.vertices[4].y, 3.0f);
}

TEST_F(OrderArrows, EachKindTakesItsArrowsTexturesAndBlending) {
    // A texture of -1 is not checked: the pieces of a fire line each have their own, tested
    // further down.
    struct Case {
        int kind;
        int arrows;
        int texture;
        bool additive;
    } cases[] = {
        {kPathAssault, 1, kArrowRed, true},   {kPathMarch, 1, kArrowOrange, true},
        {kPathCaution, 1, kArrowYellow, true}, {kPathDeploy, 1, kArrowBlue, true},
        {kPathSmoke, 1, kArrowGrey, false},   {kPathSupport, 1, kArrowTarget, false},
        {kPathDefend, 8, kArrowBlue, false},  {kPathFire, 5, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The records were used before with other blendings.
        OrderPath* p = itest::LayPath(c.kind, {0, 0, 0}, {0, 0, -30});
        // Fatal, because the loop below reads that many entries of p->arrows.
        ASSERT_EQ(p->arrow_count, c.arrows);
        for (int i = 0; i < c.arrows; ++i) {
            EXPECT_EQ(ArrowOf(p, i).additive != 0, c.additive);
            if (c.texture >= 0) {
                EXPECT_EQ(ArrowOf(p, i).texture, c.texture);
            }
        }
        // The arrows must come back with the path, so that the next case starts from an empty
        // table. The smoke case follows additive ones, which shows whether its blending is really
        // set.
        g_order_path_pool->Free(p);
        EXPECT_EQ(Arrows().InUse(), 0);
    }
}

TEST_F(OrderArrows, ASupportTargetIsAFiveByFiveSquareOnThePoint) {
    OrderPath* p = itest::LayPath(kPathSupport, {0, 0, 0}, {40.0f, 0.0f, 20.0f});
    const ArrowGraphicsClass::Arrow& r = ArrowOf(p, 0);
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    // The extremes are taken over all the vertices, so the test does not depend on which corner
    // comes first.
    for (const OverlayVertex& v : r.vertices) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
    }
    // Half of the five units lies on each side of the point: 40 - 2.5 = 37.5, and likewise 20 -
    // 2.5 = 17.5 in z.
    EXPECT_FLOAT_EQ(x0, 37.5f);
    EXPECT_FLOAT_EQ(x1, 42.5f);
    EXPECT_FLOAT_EQ(z0, 17.5f);
    EXPECT_FLOAT_EQ(z1, 22.5f);
    // It follows the end without a new arrow.
    p->end = {0.0f, 0.0f, 0.0f};
    p->UpdateArrows(0.067f);
    // r still refers to the same record, now centred on the origin, so its start lies at 0 - 2.5.
    EXPECT_FLOAT_EQ(r.start.z, -2.5f);
    EXPECT_EQ(Arrows().InUse(), 1);
}

TEST_F(OrderArrows, ADefenceIsAnArcOfEightArrowsThirtyDegreesEachSide) {
    // The end lies 20 units north of the start, which gives the arc both its radius and its middle
    // direction.
    OrderPath* p = itest::LayPath(kPathDefend, {5.0f, 0.0f, 5.0f}, {5.0f, 0.0f, -15.0f});
    ASSERT_EQ(p->arrow_count, 8);
    std::vector<float> angles;
    for (int i = 0; i < 8; ++i) {
        const ArrowGraphicsClass::Arrow& r = ArrowOf(p, i);
        for (KitV3d end : {r.start, r.end}) {
            const KitV3d v = end - KitV3d{5.0f, 0.0f, 5.0f};
            EXPECT_NEAR(kit::Length(v), 20.0f, 1e-3f);
            // The angle is measured from north, positive towards +x.
            angles.push_back(std::atan2(v.x, -v.z) / hgm::kRadiansPerDegreeF);
        }
    }
    std::sort(angles.begin(), angles.end());
    EXPECT_NEAR(angles.front(), -30.0f, 1e-3f);
    EXPECT_NEAR(angles.back(), 30.0f, 1e-3f);
    // Each arrow spans 7.5 degrees, from the middle outwards.
    const ArrowGraphicsClass::Arrow& first = ArrowOf(p, 0);
    // Four arrows on each side share 30 degrees, 7.5 each; the first one starts in the middle.
    EXPECT_NEAR(std::atan2(first.end.x - 5.0f, 5.0f - first.end.z) / hgm::kRadiansPerDegreeF, 7.5f, 1e-3f);
    // Moved with its end: the same eight arrows.
    p->end = {25.0f, 0.0f, 5.0f};
    p->UpdateArrows(0.067f);
    EXPECT_EQ(Arrows().InUse(), 8);
    // The end is now 20 units along +x from the start, so the middle of the arc, where the first
    // arrow starts, lies at 5 + 20 = 25.
    EXPECT_NEAR(first.start.x, 25.0f, 1e-3f);
}

TEST_F(OrderArrows, NoLengthNoDirectionNoDrawing) {
    // Each fresh segment starts with its end on its start.
    for (int kind : {kPathAssault, kPathDefend, kPathFire}) {
        OrderPath* p = itest::LayPath(kind, {3, 1, 3}, {3, 1, 3});
        for (int i = 0; i < p->arrow_count; ++i) {
            const ArrowGraphicsClass::Arrow& r = ArrowOf(p, i);
            EXPECT_TRUE(r.empty);
            // With no length there is no direction to normalise; a division by zero would show
            // here as a NaN or an infinity.
            for (const OverlayVertex& v : r.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
        }
        g_order_path_pool->Free(p);
    }
}

TEST_F(OrderArrows, FullTablesRefuseQuietly) {
    // The table holds 32 records, handed out in order from an empty table.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(Arrows().Allocate(), i);
    Arrows().SetStart(5, {1, 0, 1});
    Arrows().SetEnd(5, {1, 0, 9});
    Arrows().Rebuild(5);
    // A copy, not a reference, so that it can be compared with the record after the refused calls.
    const ArrowGraphicsClass::Arrow before = Arrows().At(5);
    const int none = Arrows().Allocate();
    // A full table answers with 32, one past the last index, and the calls below must ignore that
    // index as well as -1.
    EXPECT_EQ(none, 32);
    Arrows().SetStart(none, {9, 9, 9});
    Arrows().SetTexture(none, 3);
    Arrows().Rebuild(none);
    Arrows().Free(none);
    Arrows().Free(-1);
    EXPECT_EQ(Arrows().InUse(), 32);
    EXPECT_EQ(std::memcmp(&before, &Arrows().At(5), sizeof before), 0);
    // A freed record takes no setting.
    Arrows().Free(5);
    Arrows().SetTexture(5, kArrowBlack);
    EXPECT_NE(Arrows().At(5).texture, kArrowBlack);
    // Empties the arrow table before the path pool is filled.
    Arrows().FreeAll();

    std::vector<OrderPath*> paths;
    for (int i = 0; i < 80; ++i) {
        paths.push_back(g_order_path_pool->Allocate(nullptr, kPathAssault));
        ASSERT_TRUE(paths.back());
    }
    // Unlike the arrow table, a full pool answers with a null pointer.
    EXPECT_EQ(g_order_path_pool->Allocate(nullptr, kPathAssault), nullptr);
    g_order_path_pool->Free(paths[40]);
    // The freed path is the only free one, so it must be the one handed out. That also makes
    // paths[40] valid again, and the loop below frees each path once.
    EXPECT_EQ(g_order_path_pool->Allocate(nullptr, kPathMarch), paths[40]);
    for (OrderPath* p : paths) g_order_path_pool->Free(p);
    EXPECT_EQ(g_order_path_pool->InUse(), 0);
}

// The five piece ends, as distances along a line of 40 units due north.
struct FireCase {
    const char* name;
    // Distances from the start at which the four thresholds were passed; 0 stands for one that was
    // not reached.
    float reached[4];
    // The line was cut: the fourth distance is where, and the fifth piece covers the rest of the
    // way to the target.
    bool blocked;
    float ends[5];
};

// Each end closes one piece and opens the next, so equal ends leave a piece without length. On an
// open line the thresholds after the last one reached go to the target: {8, 0, 0, 0} gives 8, 40,
// 40, 40, 40. A gap takes the end before it, so {6, 14, 0, 20} on a cut line gives 6, 14, 14, 20,
// 40. Leading zeros give 1 on an open line and the cut's own distance on a cut one.
TEST(FireLine, PiecesFollowWhereTheViewIsObstructedAndStopAtTheTarget) {
    const FireCase cases[] = {
        {"in plain view: all green", {0, 0, 0, 0}, false, {40, 40, 40, 40, 40}},
        {"dense: every colour in order", {5, 10, 15, 20}, true, {5, 10, 15, 20, 40}},
        {"only the first threshold", {8, 0, 0, 0}, false, {8, 40, 40, 40, 40}},
        {"a gap takes the one before", {0, 10, 0, 0}, false, {1, 10, 40, 40, 40}},
        {"thresholds past the target are cut", {5, 10, 60, 80}, false, {5, 10, 40, 40, 40}},
        {"cut by the ground at once", {0, 0, 0, 12}, true, {12, 12, 12, 12, 40}},
        {"cut after the second", {6, 14, 0, 20}, true, {6, 14, 14, 20, 40}},
        {"the last one alone, open", {0, 0, 30, 0}, false, {1, 1, 30, 40, 40}},
    };
    const KitV3d start{0, 0, 0}, end{0, 0, -40};
    for (const FireCase& c : cases) {
        SCOPED_TRACE(c.name);
        KitV3d out[5];
        FireLinePoints(start, end, c.reached, c.blocked, out);
        for (int i = 0; i < 5; ++i) {
            // The line runs north from the origin, so -z is the distance along it.
            EXPECT_NEAR(-out[i].z, c.ends[i], 1e-4f) << i;
            EXPECT_FLOAT_EQ(out[i].x, 0.0f);
        }
        // In order and never beyond the target.
        for (int i = 1; i < 5; ++i) EXPECT_LE(-out[i - 1].z, -out[i].z + 1e-4f);
        EXPECT_LE(-out[4].z, 40.0f);
    }
    KitV3d out[5];
    const float reached[4] = {5, 10, 15, 20};
    // Start and target are the same, so distances of 5 to 20 all lie past the target and every end
    // must fall back on it.
    FireLinePoints(start, start, reached, true, out);
    for (const KitV3d& p : out) EXPECT_EQ(p, start);
}

TEST(FireLine, AnIndirectWeaponShowsItsReach) {
    const KitV3d start{0, 0, 0}, end{0, 0, -40};
    struct Case {
        float least, reach;
        float ends[5];
    } cases[] = {
        {50, 500, {0, 0, 0, 0, 40}},    // too close: black
        {20, 500, {0, 0, 0, 40, 40}},   // within reach: orange
        {10, 30, {0, 0, 0, 30, 40}},    // orange to the reach, then black
    };
    for (const Case& c : cases) {
        KitV3d out[5];
        // The first three ends stay at the start, so green, light green and yellow have no length;
        // only orange and black share the line. With a least range of 10 and a reach of 30, orange
        // ends at 30 and black covers the last 10 units.
        IndirectFireLinePoints(start, end, c.least, c.reach, out);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(-out[i].z, c.ends[i], 1e-4f) << c.least << " " << i;
    }
}

TEST_F(OrderArrows, AFireLineLaysItsPiecesGreenToBlack) {
    OrderPath* p = itest::LayPath(kPathFire, {0, 0, 0}, {0, 0, -40});
    ASSERT_EQ(p->arrow_count, 5);
    // Without a map the view is clear: one green arrow the whole way.
    const int textures[5] = {kArrowGreen, kArrowLightGreen, kArrowYellow, kArrowOrange, kArrowBlack};
    for (int piece = 0; piece < 5; ++piece) {
        // The arrows are stored in reverse: piece 0, the green one, is arrow 4.
        const ArrowGraphicsClass::Arrow& r = ArrowOf(p, 4 - piece);
        EXPECT_EQ(r.texture, textures[piece]);
        // On a clear view all five ends lie on the target, so each piece after the first starts
        // and ends there.
        EXPECT_EQ(r.empty != 0, piece != 0);
    }
    // The green piece is drawn last, over the others.
    EXPECT_GT(p->arrows[4], p->arrows[0]);
}

TEST_F(OrderArrows, DrawingLeavesTheDeviceAsItFoundIt) {
    gfx::Device* dev = kit::EngineDevice();
    ASSERT_TRUE(dev);
    using gfx::RenderState;
    // These states and the world matrix below are set by hand, so that anything Render changes and
    // does not put back shows in the comparison.
    dev->SetRenderState(RenderState::SrcBlend, gfx::Blend::Zero);
    dev->SetRenderState(RenderState::DestBlend, gfx::Blend::SrcColor);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    dev->SetRenderState(RenderState::ZEnable, 1u);
    dev->SetRenderState(RenderState::ZWriteEnable, 1u);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::Clockwise);
    gfx::Matrix4 world;
    world.m[3][0] = 7.0f;
    dev->SetTransform(gfx::TransformType::World, world);
    // A copy of the state, while after is a reference to the device's own.
    const gfx::DeviceState before = dev->State();
    itest::LayPath(kPathAssault, {0, 0, 0}, {0, 0, -10});
    // Smoke is not additive and the assault arrow is, so one Render has to draw with both kinds of
    // blending.
    itest::LayPath(kPathSmoke, {0, 0, 0}, {10, 0, 0});
    Arrows().Render();
    const gfx::DeviceState& after = dev->State();
    EXPECT_EQ(std::memcmp(before.render, after.render, sizeof before.render), 0);
    EXPECT_EQ(before.world, after.world);
    EXPECT_EQ(before.texture[0], after.texture[0]);
    // Drawing alone frees nothing.
    EXPECT_EQ(Arrows().InUse(), 2);
    // The markers' request frees every record after the next draw.
    Arrows().RequestClear(8);
    Arrows().Render();
    EXPECT_EQ(Arrows().InUse(), 0);
    // The request is used up by one draw, so arrows laid later are not cleared by it.
    EXPECT_EQ(Arrows().ClearFlag(), 0);
}

}  // namespace
