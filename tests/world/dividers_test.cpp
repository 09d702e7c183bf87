// Dividers: the wall built along its curve (segments, rings, caps, sides),
// what line queries meet, and the shapes a world may give that cannot be
// built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "env_fixture.h"
#include "hgcontent/world_gen.h"
#include "platform/kit/spline.h"
#include "world/collideable.h"
#include "world/dividers.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/world_format.h"

namespace {

using worldtest::EnvTest;
using worldtest::LogCapture;

// Builds divider walls from a few control points and checks their vertices, indices and caps, the
// hits that line queries record on them, and how a loaded world treats shapes that cannot be
// built. Through turns positions into the point list, and the fixture's Build hands it to a new
// DividerClass, or a case writes a world and loads it through the environment. A segment owns
// eight vertices, two rings of four, so 8 * k is the start of segment k and 8 * k + 4 its second
// ring. Walls register with the shared collideable list, so those built earlier in a case can
// still be hit by a later query.
PointPicker Through(std::initializer_list<KitV3d> at) {
    PointPicker p;
    for (const KitV3d& a : at) {
        PickedPoint q;
        q.position = a;
        p.Add(q);
    }
    return p;
}

// Takes the environment and its clean-up from EnvTest. Build may be called several times in one
// case, and the references it returns stay usable side by side, since each wall is an object of
// its own.
class Dividers : public EnvTest {
protected:
    // A divider on no terrain (its points keep their heights).
    DividerClass& Build(const PointPicker& p, float height, float width, const char* texture = "hedge.bmp") {
        auto* d = new DividerClass;  // the environment's shutdown clears it
        d->Build(p, height, width, texture);
        return *d;
    }
    static KitV3d Pos(const DividerVertex& v) { return {v.x, v.y, v.z}; }
};

TEST_F(Dividers, AStraightWallAlongZHasItsSegmentsRingsAndCaps) {
    DividerClass& d = Build(Through({{0, 0, 0}, {0, 0, 100}}), 1.0f, 0.5f);
    ASSERT_TRUE(d.Built());
    // The divisor is the length of the cross-section, up one side, over the top and down the
    // other: 2 x 1 + 0.5 = 2.5. The added 0.5 rounds to the nearest count, so 40.5 is cut to 40.
    ASSERT_EQ(d.SegmentCount(), 40);  // 100 / (2 x 1 + 0.5) + 0.5
    ASSERT_EQ(d.Vertices().size(), 320u);
    // Three faces of two triangles make 18 indices a segment, and a cap adds 6: 720 + 12 = 732.
    EXPECT_EQ(d.Indices().size(), 732u);  // 40 x 18 and two caps
    // Exactly straight, to the curve's left (-x), one unit high: every
    // ring's curve side on the curve, its far side the width away.
    for (size_t i = 0; i < d.Vertices().size(); ++i) {
        const DividerVertex& v = d.Vertices()[i];
        // Within a ring, vertices 0 and 1 are the bottom and top on the curve, 2 and 3 the top and
        // bottom on the far side.
        EXPECT_EQ(v.x, i % 4 < 2 ? 0.0f : -0.5f) << i;
        EXPECT_TRUE(v.y == 0.0f || v.y == 1.0f) << v.y;
    }
    const std::vector<DividerVertex>& v = d.Vertices();
    // These are not shares of the cross-section's length: the first side is 1 of 2.5, which would
    // be 0.4, but its top edge has 0.45.
    const float cross_v[4] = {0.0f, 0.45f, 0.55f, 1.0f};
    const float cross_x[4] = {0.0f, 0.0f, -0.5f, -0.5f};
    const float cross_y[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[size_t(i)].v, cross_v[i]);
        EXPECT_EQ(v[size_t(i)].x, cross_x[i]);
        EXPECT_EQ(v[size_t(i)].y, cross_y[i]);
        EXPECT_EQ(v[size_t(i)].u, 0.0f);
        EXPECT_EQ(v[size_t(4 + i)].u, 1.0f);
    }
    // Normals are not unit length: the sides the width long, the top the height.
    EXPECT_FLOAT_EQ(v[0].nx, 0.5f);
    EXPECT_FLOAT_EQ(v[3].nx, -0.5f);
    EXPECT_FLOAT_EQ(v[1].ny, 1.0f);
    EXPECT_FLOAT_EQ(v[2].ny, 1.0f);
    // Each segment is one section long, but the last, which ends early.
    for (int k = 0; k < 39; ++k) {
        const float len = v[size_t(8 * k + 4)].z - v[size_t(8 * k)].z;
        EXPECT_GE(len, 2.5f) << k;
        EXPECT_LT(len, 2.51f) << k;
        // Neighbours do not share vertices: the second ring of k and the first of k + 1 are
        // separate copies at the same place. That lets u start again from 0 in each segment.
        EXPECT_EQ(v[size_t(8 * k + 4)].z, v[size_t(8 * k + 8)].z) << k;  // rings meet
    }
    const float last = v[319].z - v[312].z;
    EXPECT_LT(last, 2.5f);
    // u ends at the share of a section that is really covered, so the texture is not stretched or
    // squeezed over the short last segment.
    EXPECT_NEAR(v[316].u, last / 2.5f, 0.01f);
    // The last ring stands at t = 0.9999, not at the curve's end.
    KitV3d end;
    d.Points().MakeSpline()->FindPosition(0.9999f, &end, nullptr);
    EXPECT_EQ(Pos(v[316]).z, end.z);
    EXPECT_LT(end.z, 100.0f);
    // The first segment has the start cap, the last the end cap, in that order.
    EXPECT_EQ(d.Segment(0).index_count, 24);
    EXPECT_EQ(d.Segment(0).start_cap, 1);
    EXPECT_EQ(d.Segment(39).index_count, 24);
    EXPECT_EQ(d.Segment(39).end_cap, 1);
    EXPECT_EQ(d.Segment(20).index_count, 18);
    const std::vector<int> start_cap(d.Segment(0).indices.begin() + 18, d.Segment(0).indices.begin() + 24);
    // Two triangles over the first ring, split along the diagonal from vertex 1 to vertex 3. They
    // follow the 18 side indices, hence the range 18 to 24.
    EXPECT_EQ(start_cap, (std::vector<int>{3, 1, 0, 1, 3, 2}));
    // The end cap uses the segment's second ring, vertices 4 to 7, so its first index is 312 + 6 =
    // 318.
    EXPECT_EQ(d.Segment(39).indices[18], 8 * 39 + 6);
    EXPECT_EQ(d.Segment(39).index, 39);
}

TEST_F(Dividers, TheWallLiesToTheCurvesLeftWhicheverWayItRuns) {
    const struct {
        KitV3d to;
        KitV3d side;  // where vertex 3 lies from vertex 0
    } cases[] = {
        {{0, 0, 20}, {-0.5f, 0, 0}},
        {{20, 0, 0}, {0, 0, 0.5f}},
        {{0, 0, -20}, {0.5f, 0, 0}},
        {{-20, 0, 0}, {0, 0, -0.5f}},
    };
    for (const auto& c : cases) {
        DividerClass& d = Build(Through({{0, 0, 0}, c.to}), 1.0f, 0.5f);
        // Guards the direct access to vertices 0 and 3 below, which a wall without segments would
        // not have.
        ASSERT_GT(d.SegmentCount(), 0);
        const DividerVertex& a = d.Vertices()[0];
        const DividerVertex& b = d.Vertices()[3];
        EXPECT_NEAR(b.x - a.x, c.side.x, 1e-6f) << c.to.x << "," << c.to.z;
        EXPECT_NEAR(b.z - a.z, c.side.z, 1e-6f) << c.to.x << "," << c.to.z;
    }
}

// The curve repeats its end points, so its tangent all but vanishes at the
// first and last rings: the wall must still stand at its full width there,
// square to its line, and stop a line crossing it near either end.
TEST_F(Dividers, AStraightWallKeepsItsFullWidthToItsEnds) {
    const struct {
        KitV3d from, to;
    } cases[] = {
        {{10, 0, 20}, {73, 0, 61}},
        {{200, 0, -40}, {150, 0, 30}},
        {{-30, 0, -30}, {-95, 0, -52}},
        {{1234.5f, 0, 987.25f}, {1271, 0, 941}},
        {{3000, 0, 3000}, {2960, 0, 3008}},
    };
    constexpr float kWidth = 0.5f, kHeight = 1.0f;
    for (const auto& c : cases) {
        std::ostringstream name;
        name << c.from.x << "," << c.from.z << " to " << c.to.x << "," << c.to.z;
        DividerClass& d = Build(Through({c.from, c.to}), kHeight, kWidth);
        const int n = d.SegmentCount();
        ASSERT_GT(n, 2) << name.str();
        const KitV3d along = kit::Normalize(c.to - c.from);
        // The direction turned a quarter to the left in the ground plane and scaled to the width:
        // running along +z (0, 0, 1) gives (-0.5, 0, 0).
        const KitV3d side{-along.z * kWidth, 0.0f, along.x * kWidth};
        const std::vector<DividerVertex>& v = d.Vertices();
        // Two rings to a segment, so 2 * n covers the first and the last ring, where the tangent
        // is weakest.
        for (int ring = 0; ring < 2 * n; ++ring) {
            const KitV3d s = Pos(v[size_t(4 * ring + 3)]) - Pos(v[size_t(4 * ring)]);
            EXPECT_NEAR(s.x, side.x, 1e-4f) << name.str() << " ring " << ring;
            EXPECT_NEAR(s.z, side.z, 1e-4f) << name.str() << " ring " << ring;
            EXPECT_EQ(s.y, 0.0f) << name.str() << " ring " << ring;
        }
        // A line square across the wall at mid-height, a quarter of the end
        // segment in from either end, meets the curve side and the far side.
        auto on_curve = [&](int segment, float share) {
            const KitV3d a = Pos(v[size_t(8 * segment)]), b = Pos(v[size_t(8 * segment + 4)]);
            return a + (b - a) * share;
        };
        // The share counts from the segment's first ring, so 0.25 in the first segment and 0.75 in
        // the last are both a quarter in from the wall's end.
        const struct {
            KitV3d at;
            int segment;
        } ends[] = {{on_curve(0, 0.25f), 0}, {on_curve(n - 1, 0.75f), n - 1}};
        for (const auto& e : ends) {
            const KitV3d mid = e.at + KitV3d{0.0f, 0.5f * kHeight, 0.0f};
            // Four widths to either side of the curve: the line begins and ends well outside the
            // wall and runs parallel to the caps, so only the two sides can be met.
            const KitV3d a = mid - side * 4.0f, b = mid + side * 4.0f;
            Collideable::FindAllAgainstLine(&a, &b, collide::kDivider);
            ASSERT_EQ(Collideable::HitCount(), 2) << name.str() << " segment " << e.segment;
            for (int h = 0; h < 2; ++h) {
                const CollisionHit& hit = Collideable::Hit(h);
                EXPECT_EQ(hit.owner, &d.Segment(e.segment)) << name.str();
                const KitV3d off = KitV3d{hit.x, hit.y, hit.z} - mid;
                // Dividing by the width squared turns the offset into a share of the width, 0 on
                // the curve side and 1 on the far side. Either order of the two hits is accepted.
                const float across = kit::Dot(off, side) / (kWidth * kWidth);
                EXPECT_TRUE(std::fabs(across) < 1e-3f || std::fabs(across - 1.0f) < 1e-3f)
                    << name.str() << " segment " << e.segment << " hit " << across << " of the width across";
            }
        }
    }
}

TEST_F(Dividers, ACurvedWallKeepsItsSegmentsOneSectionLong) {
    DividerClass& d = Build(Through({{0, 0, 0}, {30, 0, 10}, {40, 0, 40}, {20, 0, 70}}), 2.2f, 0.8f);
    const int n = d.SegmentCount();
    ASSERT_GT(n, 10);
    const std::vector<DividerVertex>& v = d.Vertices();
    // The chord length the curve gives, over the segments.
    const std::unique_ptr<kit::Spline> curve = d.Points().MakeSpline();
    // Measures the curve independently as the sum of 1000 short chords, in equal steps of the
    // curve parameter from 0 to 1.
    float length = 0.0f;
    KitV3d prev, p;
    curve->FindPosition(0.0f, &prev, nullptr);
    for (int i = 1; i <= 1000; ++i) {
        curve->FindPosition(float(i) * 0.001f, &p, nullptr);
        length += kit::Length(p - prev);
        prev = p;
    }
    // The section length here is 2 x 2.2 + 0.8 = 5.2, rounded to the nearest count as for a
    // straight wall.
    EXPECT_EQ(n, int(length / 5.2f + 0.5f));
    const float w = length / float(n);
    // Leaves out the last segment, which takes what remains of the curve and may be shorter than
    // w.
    for (int k = 0; k + 1 < n; ++k) {
        const float chord = kit::Length(Pos(v[size_t(8 * k + 4)]) - Pos(v[size_t(8 * k)]));
        EXPECT_GE(chord, w) << k;
        // A segment reaches at least its share of the length and overshoots it by less than one
        // percent, even in the bends.
        EXPECT_LT(chord, w * 1.01f) << k;
        // Side vectors are the width long and level.
        const KitV3d side = Pos(v[size_t(8 * k + 3)]) - Pos(v[size_t(8 * k)]);
        EXPECT_NEAR(kit::Length(side), 0.8f, 1e-5f);
        EXPECT_EQ(side.y, 0.0f);
    }
}

TEST_F(Dividers, ShortCurvesGiveOneSegmentWithItsStartCapOrNone) {
    // 3 / 2.5 + 0.5 = 1.7 gives one segment. Being first and last at once, it gets the start cap
    // alone: 18 + 6 = 24 indices.
    DividerClass& one = Build(Through({{0, 0, 0}, {3, 0, 0}}), 1.0f, 0.5f);
    ASSERT_EQ(one.SegmentCount(), 1);
    EXPECT_EQ(one.Segment(0).start_cap, 1);
    EXPECT_EQ(one.Segment(0).end_cap, 0);
    EXPECT_EQ(one.Indices().size(), 24u);

    // 1 / 2.5 + 0.5 = 0.9 is cut to 0. The wall still counts as built; it merely has nothing to
    // draw or to hit.
    DividerClass& none = Build(Through({{0, 0, 0}, {1, 0, 0}}), 1.0f, 0.5f);
    EXPECT_TRUE(none.Built());
    EXPECT_EQ(none.SegmentCount(), 0);
    EXPECT_TRUE(none.Indices().empty());
    none.Render();
    DividerClass& empty = Build(PointPicker{}, 1.0f, 0.5f);
    EXPECT_EQ(empty.SegmentCount(), 0);
    // Only the one segment of the first wall is there to be hit.
    const KitV3d a{-10, 0.5f, 0.2f}, b{10, 0.5f, 0.2f};
    Collideable::FindAllAgainstLine(&a, &b, ~0);
    ASSERT_EQ(Collideable::HitCount(), 1);  // the start cap; its far end is open
    EXPECT_EQ(Collideable::Hit(0).owner, &one.Segment(0));
}

TEST_F(Dividers, LinesRecordOneHitPerFaceCrossedOwnedByTheSegment) {
    DividerClass& d = Build(Through({{0, 0, 0}, {0, 0, 100}}), 1.0f, 0.5f);
    DividerSegment* mid = nullptr;
    for (int k = 0; k < d.SegmentCount(); ++k) {
        const float z0 = d.Vertices()[size_t(8 * k)].z, z1 = d.Vertices()[size_t(8 * k + 4)].z;
        // Picks the segment whose two rings lie on either side of z = 50.3, the plane in which all
        // the lines in the table run.
        if (z0 < 50.3f && z1 > 50.3f) mid = &d.Segment(k);
    }
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->TypeMask(), collide::kDivider);
    const struct {
        const char* what;
        KitV3d a, b;
        int mask;
        bool crosses;
        std::vector<KitV3d> hits;
    } cases[] = {
        {"across both sides", {5, 0.37f, 50.3f}, {-5, 0.37f, 50.3f}, collide::kDivider, true,
         {{0, 0.37f, 50.3f}, {-0.5f, 0.37f, 50.3f}}},
        {"down through the top", {-0.25f, 5, 50.3f}, {-0.25f, -5, 50.3f}, collide::kDivider, true,
         {{-0.25f, 1, 50.3f}}},
        {"stops short of the wall", {5, 0.37f, 50.3f}, {0.2f, 0.37f, 50.3f}, collide::kDivider, false, {}},
        {"trees only", {5, 0.37f, 50.3f}, {-5, 0.37f, 50.3f}, collide::kTree, true, {}},
        {"above it", {5, 1.5f, 50.3f}, {-5, 1.5f, 50.3f}, collide::kDivider, false, {}},
    };
    for (const auto& c : cases) {
        Collideable::FindAllAgainstLine(&c.a, &c.b, c.mask);
        // The line down through the top passes on below the ground and still records a single hit,
        // because a wall has no bottom face.
        ASSERT_EQ(Collideable::HitCount(), int(c.hits.size())) << c.what;
        for (int i = 0; i < Collideable::HitCount(); ++i) {
            // Hits are compared by their index, so the order in the list is checked too: the curve
            // side comes before the far side.
            const CollisionHit& h = Collideable::Hit(i);
            EXPECT_EQ(h.owner, mid) << c.what;
            EXPECT_NEAR(h.x, c.hits[size_t(i)].x, 1e-5f) << c.what;
            EXPECT_NEAR(h.y, c.hits[size_t(i)].y, 1e-5f) << c.what;
            EXPECT_NEAR(h.z, c.hits[size_t(i)].z, 1e-4f) << c.what;
        }
        // Asked directly, the segment does not look at the mask. That is why the trees-only line
        // records no hit above and yet crosses here.
        EXPECT_EQ(mid->TestAgainstLine(&c.a, &c.b), c.crosses) << c.what;
    }
    // Along the wall, into its start cap (off the cap's diagonal).
    const KitV3d a{-0.1f, 0.3f, -5.0f}, b{-0.1f, 0.3f, 1.0f};
    Collideable::FindAllAgainstLine(&a, &b, collide::kDivider);
    // The line ends at z = 1, inside the first segment, so it passes through the cap and no other
    // face.
    ASSERT_EQ(Collideable::HitCount(), 1);
    EXPECT_EQ(Collideable::Hit(0).owner, &d.Segment(0));
}

TEST_F(Dividers, AHiddenSegmentIsNeitherDrawnNorHitAndItsNeighboursTakeCaps) {
    DividerClass& d = Build(Through({{0, 0, 0}, {0, 0, 100}}), 1.0f, 0.5f);
    d.Segment(5).hidden = 1;
    // The flag is set from outside; the rebuild then works out the caps and the index list again
    // from what is still visible.
    d.RebuildIndices();
    EXPECT_EQ(d.Segment(4).end_cap, 1);
    EXPECT_EQ(d.Segment(6).start_cap, 1);
    EXPECT_EQ(d.Segment(0).start_cap, 1);
    EXPECT_EQ(d.Segment(39).end_cap, 1);
    // 39 visible segments of 18 indices, and four caps: the two at the wall's ends and one on each
    // side of the gap, 726 in all.
    EXPECT_EQ(d.Indices().size(), 39u * 18 + 4 * 6);
    // Vertices 40 and 44 begin the two rings of segment 5. A hidden segment keeps its vertices, so
    // the middle of the gap can be read from them.
    const float z = (d.Vertices()[40].z + d.Vertices()[44].z) * 0.5f;
    const KitV3d a{5, 0.4f, z}, b{-5, 0.4f, z};
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&a, &b, collide::kDivider));
}

// A world of one divider chunk per shape, then the end chunk.
std::vector<uint8_t> DividerWorld(const std::vector<std::pair<wld::DividerRecord, PointPicker>>& walls) {
    // Each chunk holds the fixed-size record followed directly by the stored point list; the case
    // that alters the bytes below relies on this order.
    wld::WorldWriter w;
    for (const auto& [head, points] : walls) {
        w.BeginChunk(wld::kDividerChunk);
        w.Put(head);
        std::vector<uint8_t> stored;
        points.Write(&stored);
        w.PutBytes(stored.data(), stored.size());
        w.EndChunk();
    }
    w.End();
    return w.Take();
}

// Fills in just what these cases vary, plus a texture name.
wld::DividerRecord Head(float height, float width) {
    wld::DividerRecord r;
    r.height = height;
    r.width = width;
    wld::SetFieldText(r.texture, "wall.bmp");
    return r;
}

TEST_F(Dividers, ShapesThatCannotBeBuiltAreLeftOutAndTheWorldLoads) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const PointPicker straight = Through({{0, 0, 0}, {0, 0, 30}});
    // Each row breaks one condition. With height -1 and width 2 the cross-section is 2 x -1 + 2 =
    // 0, which could not serve as a divisor. In the last row the section is 0.2 long, and 1638.7 /
    // 0.2 is already past 8193.
    const struct {
        const char* what;
        wld::DividerRecord head;
        PointPicker points;
        const char* why;
    } cases[] = {
        {"width NaN", Head(1, nan), straight, "its height or width is not a number"},
        {"height infinite", Head(inf, 0.5f), straight, "its height or width is not a number"},
        {"no cross-section", Head(-1, 2), straight, "its cross-section is not above 0"},
        {"a point NaN", Head(1, 0.5f), Through({{0, 0, 0}, {nan, 0, 30}}), "a control point is not a number"},
        {"a point far away", Head(1, 0.5f), Through({{0, 0, 0}, {3e38f, 0, 3e38f}}),
         "it needs more segments than 16-bit indices reach"},
        {"8193 segments", Head(0.05f, 0.1f), Through({{0, 0, 0}, {0, 0, 1638.7f}}),
         "it needs more segments than 16-bit indices reach"},
    };
    for (const auto& c : cases) {
        // Clears what the previous row loaded, so that the count of 1 below refers to this world
        // alone.
        ResetEnvironment();
        // The bad wall comes first and a good one after it, which shows that reading goes on at
        // the right place once a wall has been left out.
        WriteWorld("models\\walls.wld", DividerWorld({{c.head, c.points}, {Head(1, 0.5f), straight}}));
        LogCapture log;
        ASSERT_TRUE(LoadEnvironment("models\\walls.wld")) << c.what;
        EXPECT_EQ(DividerCount(), 1) << c.what;
        // The survivor is the good wall: 30 / 2.5 + 0.5 = 12.5 gives 12 segments.
        EXPECT_EQ(DividerClass::First()->SegmentCount(), 12) << c.what;
        EXPECT_TRUE(log.Has(std::string("DividerClass::Build() - ") + c.why + "; the divider is left out.\n"))
            << c.what;
    }
    // 8192 segments (every index within 16 bits) still build.
    ResetEnvironment();
    // 1638.45 / 0.2 + 0.5 is about 8192.75, cut to 8192. At eight vertices each that is 65536
    // vertices, and the end cap's last index is 8 * 8191 + 7 = 65535, the highest 16 bits can
    // hold.
    WriteWorld("models\\walls.wld", DividerWorld({{Head(0.05f, 0.1f), Through({{0, 0, 0}, {0, 0, 1638.45f}})}}));
    ASSERT_TRUE(LoadEnvironment("models\\walls.wld"));
    ASSERT_EQ(DividerCount(), 1);
    EXPECT_EQ(DividerClass::First()->SegmentCount(), 8192);
    EXPECT_EQ(DividerClass::First()->Indices().back(), 65535);
}

TEST_F(Dividers, MorePointsThanTheListHoldsRefuseTheWorld) {
    PointPicker many;
    // Exactly as many points as the list takes, so the list itself can be written normally and the
    // one too many is added in the bytes.
    for (int i = 0; i < 256; ++i) {
        PickedPoint q;
        q.position = {float(i), 0, 0};
        many.Add(q);
    }
    std::vector<uint8_t> bytes = DividerWorld({{Head(1, 0.5f), many}});
    // Lie about the count and add the 257th point's bytes.
    const size_t count_at = 8 + 268;
    int32_t n = 257;
    // The count stands behind the 8 bytes of chunk header and the 268 of the divider record.
    std::memcpy(bytes.data() + count_at, &n, 4);
    // The extra point goes in behind the 256 stored ones, 60 bytes each, and in front of the end
    // chunk.
    bytes.insert(bytes.begin() + std::ptrdiff_t(count_at + 4 + 256 * 60), 60, uint8_t(0));
    int32_t size;
    std::memcpy(&size, bytes.data() + 4, 4);
    // The chunk's size, at byte 4, has to grow with the inserted point. The chunk then agrees with
    // its contents, and the count is the one thing left to object to.
    size += 60;
    std::memcpy(bytes.data() + 4, &size, 4);
    WriteWorld("models\\many.wld", bytes);
    LogCapture log;
    // Unlike a shape that cannot be built, which costs only its own wall, a point list that is too
    // long fails the whole load.
    EXPECT_FALSE(LoadEnvironment("models\\many.wld"));
    EXPECT_TRUE(log.Has("PointPicker::Read() - 257 points: at most 256 fit.\n"));
    EXPECT_EQ(DividerCount(), 0);
}

TEST_F(Dividers, GeneratedWallsStandOnTheGroundAtEveryRing) {
    const worldgen::Plan plan = worldgen::MakePlan(worldgen::Worlds()[5], 8);  // the bocage sample
    WriteWorld("models\\world\\bocage.wld", worldgen::Encode(plan));
    ASSERT_TRUE(LoadEnvironment("models\\world\\bocage.wld"));
    // Every planned divider must have been built; one left out would otherwise go unnoticed by the
    // loop below.
    ASSERT_EQ(DividerCount(), int(plan.dividers.size()));
    const HeightFieldClass& ground = EnvironmentLand()->HeightField();
    int rings = 0;
    for (DividerClass* d = DividerClass::First(); d; d = d->Next()) {
        // Steps from ring to ring by vertex 0, the bottom on the curve side, whose height must
        // equal the ground's exactly at that spot.
        for (size_t i = 0; i < d->Vertices().size(); i += 4) {
            const DividerVertex& v = d->Vertices()[i];
            float h;
            ground.GetHeight(v.x, v.z, &h);
            EXPECT_EQ(v.y, h);
            ++rings;
        }
    }
    // Makes sure the loop really compared something: with no walls or no vertices it would pass
    // without a single check.
    EXPECT_GT(rings, 500);
}

}  // namespace
