// Line queries over the sample world: grouping a wall's segments and a
// world's trees under one collider each, and binning the ground's triangles,
// changes which colliders are asked but not a single hit or its order. Each
// query is checked against every segment, tree and ground triangle asked
// one by one in the order the collider list gives them.
#include <gtest/gtest.h>

#include <vector>

#include "env_fixture.h"
#include "hgcontent/world_gen.h"
#include "platform/mathf.h"
#include "platform/rand.h"
#include "world/collideable.h"
#include "world/dividers.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/trees.h"

namespace {

using worldtest::EnvTest;

std::vector<CollisionHit> Hits() {
    std::vector<CollisionHit> h;
    for (int i = 0; i < Collideable::HitCount(); ++i) h.push_back(Collideable::Hit(i));
    return h;
}

class SceneryCollision : public EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        const worldgen::WorldSpec& spec = worldgen::Worlds()[5];  // the bocage sample
        WriteWorld(spec.path, worldgen::Encode(worldgen::MakePlan(spec, 8)));
        ASSERT_TRUE(LoadEnvironment(spec.path.c_str()));
        ASSERT_GT(TreeCount(), 400);
        ASSERT_GT(DividerCount(), 100);
    }

    // Every tree (newest first: the trees were read last), then every wall's
    // segments (newest wall first, its last segment first), then, for a line
    // within one patch, all of that patch's ground triangles.
    std::vector<CollisionHit> OneByOne(const KitV3d& a, const KitV3d& b, bool ground) {
        Collideable::ClearHits();
        for (Tree* t = FirstTree(); t; t = t->next) t->FindAgainstLine(&a, &b);
        for (DividerClass* d = DividerClass::First(); d; d = d->Next())
            for (int k = d->SegmentCount() - 1; k >= 0; --k) d->Segment(k).FindAgainstLine(&a, &b);
        if (ground) {
            LandSystemClass* land = EnvironmentLand();
            TerrainPatch* p = land->Patch(int(a.x / 180.0f), int(a.z / 180.0f));
            const TerrainPatch::Level& l = p->levels[0];
            LineTriangles(&a, &b, l.vertices.data(), int(sizeof(TerrainVertex)), l.indices.data(),
                          int(l.indices.size() / 3), land);
        }
        return Hits();
    }

    void Compare(const KitV3d& a, const KitV3d& b, bool ground, int* hits) {
        const std::vector<CollisionHit> want = OneByOne(a, b, ground);
        const int mask = ground ? ~0 : collide::kTree | collide::kDivider;
        EXPECT_EQ(Collideable::FindAllAgainstLine(&a, &b, mask), !want.empty());
        const std::vector<CollisionHit> got = Hits();
        ASSERT_EQ(got.size(), want.size()) << a.x << "," << a.y << "," << a.z << " to " << b.x << "," << b.y << "," << b.z;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].owner, want[i].owner) << i;
            EXPECT_EQ(got[i].x, want[i].x);
            EXPECT_EQ(got[i].y, want[i].y);
            EXPECT_EQ(got[i].z, want[i].z);
        }
        *hits += int(got.size());
    }
};

TEST_F(SceneryCollision, GroupsAndBinsKeepEveryHitInItsOrder) {
    platform::Lcg rng(21);
    auto in = [&](float lo, float hi) { return lo + (hi - lo) * float(rng.Next()) / 32767.0f; };
    int hits[3] = {};
    for (int i = 0; i < 1500; ++i) {
        // Inside one patch, away from its edges.
        const float px = float(rng.Next() % 2) * 180.0f, pz = float(rng.Next() % 2) * 180.0f;
        KitV3d a{px + in(5.0f, 175.0f), 0.0f, pz + in(5.0f, 175.0f)};
        GetTerrainHeight(&a);
        const float heading = in(0.0f, 6.2831853f), length = in(0.5f, 4.0f);
        const float dx = length * hgm::sin(heading), dz = -length * hgm::cos(heading);
        if (int(a.x + dx) / 180 != int(a.x) / 180 || int(a.z + dz) / 180 != int(a.z) / 180) continue;
        // A unit's probe 1.5 up; a shot down through the ground; a plumb line.
        const KitV3d probe{a.x, a.y + 1.5f, a.z}, probe_end{a.x + dx, a.y + 1.5f, a.z + dz};
        Compare(probe, probe_end, true, &hits[0]);
        const KitV3d shot{a.x, a.y + 2.0f, a.z}, shot_end{a.x + dx, a.y - 3.0f, a.z + dz};
        Compare(shot, shot_end, true, &hits[1]);
        const KitV3d top{a.x, a.y + 30.0f, a.z}, bottom{a.x, a.y - 30.0f, a.z};
        Compare(top, bottom, true, &hits[1]);
        // Lines of sight right across the world.
        const KitV3d far{in(0.0f, 360.0f), in(5.0f, 30.0f), in(0.0f, 360.0f)};
        Compare(probe, far, false, &hits[2]);
    }
    // Enough of each kind met to mean something.
    EXPECT_GT(hits[0], 500);
    EXPECT_GT(hits[1], 1500);
    EXPECT_GT(hits[2], 3000);
}

}  // namespace
