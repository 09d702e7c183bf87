// Line queries over the collideable list: masks, the shared hit list and
// its limit, triangle and sphere tests, bounding-sphere trees.
#include <gtest/gtest.h>

#include "world/collideable.h"

namespace {

// One triangle in the plane y = 0, or many identical hits.
class Plate : public Collideable {
public:
    explicit Plate(int mask, int copies = 1) : Collideable(mask), copies_(copies) {}
    bool FindAgainstLine(const KitV3d* s, const KitV3d* e) override {
        bool any = false;
        for (int i = 0; i < copies_; ++i) any = LineTriangles(s, e, tri_, sizeof(KitV3d), nullptr, 1, this) || any;
        return any;
    }
    bool TestAgainstLine(const KitV3d* s, const KitV3d* e) override {
        return LineTriangles(s, e, tri_, sizeof(KitV3d), nullptr, 1, nullptr);
    }
    void UpdateBounds() override {}

private:
    KitV3d tri_[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
    int copies_;
};

const KitV3d kDown0{2, 5, 2}, kDown1{2, -5, 2};

TEST(Collision, MasksChooseWhoIsAsked) {
    Plate terrain(collide::kTerrain), tree(collide::kTree);
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&kDown0, &kDown1, 0));
    EXPECT_EQ(Collideable::HitCount(), 0);
    ASSERT_TRUE(Collideable::FindAllAgainstLine(&kDown0, &kDown1, collide::kTree | collide::kTerrain));
    ASSERT_EQ(Collideable::HitCount(), 2);
    EXPECT_EQ(Collideable::Hit(0).owner, &tree);  // newest first
    EXPECT_EQ(Collideable::Hit(1).owner, &terrain);
    EXPECT_FLOAT_EQ(Collideable::Hit(0).y, 0.0f);
    // The next query starts from an empty list.
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&kDown0, &kDown1, collide::kModel));
    EXPECT_EQ(Collideable::HitCount(), 0);
}

TEST(Collision, SegmentsThatMissOrLieInThePlane) {
    Plate p(collide::kTerrain);
    const KitV3d in0{1, 0, 1}, in1{3, 0, 3};
    EXPECT_FALSE(p.TestAgainstLine(&in0, &in1));
    const KitV3d short1{2, 1, 2};
    EXPECT_FALSE(p.TestAgainstLine(&kDown0, &short1));
    const KitV3d out0{9, 5, 9}, out1{9, -5, 9};  // past the hypotenuse
    EXPECT_FALSE(p.TestAgainstLine(&out0, &out1));
    EXPECT_TRUE(p.TestAgainstLine(&kDown0, &kDown1));
}

TEST(Collision, TheHitListKeepsFiveHundred) {
    Plate many(collide::kTerrain, 600);
    EXPECT_TRUE(Collideable::FindAllAgainstLine(&kDown0, &kDown1, collide::kTerrain));
    EXPECT_EQ(Collideable::HitCount(), Collideable::kMaxHits);
}

TEST(Collision, LineAgainstSphereUsesTheWholeLine) {
    const KitV3d c{0, 0, 10};
    const KitV3d s0{-1, 0, 0}, s1{1, 0, 0};  // the line runs through x; its foot is the origin
    EXPECT_FALSE(LineSphere(&s0, &s1, c, 99.0f));
    EXPECT_TRUE(LineSphere(&s0, &s1, c, 101.0f));
    const KitV3d far0{0, 0, 30}, far1{0, 0, 40};  // the foot lies beyond the segment
    EXPECT_TRUE(LineSphere(&far0, &far1, c, 1.0f));
    EXPECT_TRUE(LineSphere(&far0, &far0, {0, 0, 30.5f}, 1.0f));  // no length: the start point
}

TEST(Collision, BoundingTreesOverlapDownToTheirLeaves) {
    Plate a(collide::kModel), b(collide::kModel);
    a.Root().SetSphere({0, 0, 0}, 5);
    b.Root().SetSphere({8, 0, 0}, 5);
    EXPECT_TRUE(a.Intersects(b));
    KitV3d pen;
    ASSERT_TRUE(a.GetPenetration(b, &pen));
    EXPECT_FLOAT_EQ(pen.x, -2.0f);  // distance 8 - (5 + 5) along +x
    // A part far from the other object: the roots touch, the leaves do not.
    a.AddNode()->SetSphere({-4, 0, 0}, 1);
    EXPECT_EQ(a.NodeCount(), 2);
    EXPECT_FALSE(a.Intersects(b));
    a.AddNode()->SetSphere({3, 0, 0}, 1);
    EXPECT_TRUE(a.Intersects(b));
}

}  // namespace
