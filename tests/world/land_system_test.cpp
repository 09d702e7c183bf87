// The land system: the window of patches around the camera, levels of
// detail by distance, culling and the device states of its drawing, and
// line queries against the ground.
#include <gtest/gtest.h>

#include <cstring>

#include "env_fixture.h"
#include "hgcontent/world_gen.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "world/collideable.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/registry.h"

namespace {

using worldtest::EnvTest;

class LandSystem : public EnvTest {
protected:
    // A world of n x n patches; flat at height 2 when asked.
    void Load(int patches, bool flat = false) {
        worldgen::Plan plan = worldgen::SampleFarmland(patches, 4);
        if (flat) plan.heights.assign(plan.heights.size(), 2.0f);
        WriteWorld("models\\land.wld", worldgen::Encode(plan));
        ASSERT_TRUE(LoadEnvironment("models\\land.wld"));
        land_ = EnvironmentLand();
    }
    LandSystemClass* land_ = nullptr;
};

TEST_F(LandSystem, WindowAndLevelsOfDetailFollowTheCamera) {
    Load(4);
    SetEnvironmentCameraPosition(90.0f, 30.0f, 90.0f);
    land_->Update(0.067f);
    // The camera's patch sits in the window's middle slot.
    EXPECT_EQ(land_->WindowSlot(9, 9), land_->Patch(0, 0));
    EXPECT_EQ(land_->WindowSlot(12, 10), land_->Patch(3, 1));
    EXPECT_EQ(land_->WindowSlot(8, 9), nullptr);   // column -1
    EXPECT_EQ(land_->WindowSlot(13, 9), nullptr);  // column 4
    EXPECT_EQ(land_->Patch(0, 0)->level, 0);
    EXPECT_EQ(land_->Patch(1, 0)->level, 0);  // about 180 away
    EXPECT_EQ(land_->Patch(2, 0)->level, 1);  // about 360
    EXPECT_EQ(land_->Patch(3, 0)->level, 2);  // about 540
    EXPECT_FLOAT_EQ(land_->Patch(3, 1)->origin[0], 540.0f);
    // A paused game freezes the window and the levels.
    SetEnvironmentCameraPosition(630.0f, 30.0f, 630.0f);
    land_->Update(0.0f);
    EXPECT_EQ(land_->WindowSlot(9, 9), land_->Patch(0, 0));
    EXPECT_EQ(land_->Patch(3, 0)->level, 2);
    land_->Update(0.067f);
    EXPECT_EQ(land_->WindowSlot(9, 9), land_->Patch(3, 3));
    EXPECT_EQ(land_->Patch(0, 0)->level, 2);
    // Beyond the world's edge every slot may be empty.
    SetEnvironmentCameraPosition(-5000.0f, 0.0f, 90.0f);
    land_->Update(0.067f);
    for (int r = 0; r < LandSystemClass::kWindow; ++r)
        for (int c = 0; c < LandSystemClass::kWindow; ++c) EXPECT_EQ(land_->WindowSlot(c, r), nullptr);
}

TEST_F(LandSystem, DrawingCullsByTheViewAndRestoresTheDevice) {
    Load(2);
    LookAt({10.0f, 20.0f, 10.0f}, {10.0f, 0.0f, 170.0f});  // looking along +z from the corner
    Updateable::UpdateAll(0.067f, 1);
    ASSERT_TRUE(camera_->BeginUpdate());
    const gfx::DeviceState before = dev_->State();
    land_->Render();
    const gfx::DeviceState after = dev_->State();
    camera_->EndUpdate();
    EXPECT_EQ(std::memcmp(before.render, after.render, sizeof before.render), 0);
    EXPECT_EQ(std::memcmp(before.stage, after.stage, sizeof before.stage), 0);
    EXPECT_EQ(before.texture[0], after.texture[0]);
    EXPECT_TRUE(before.world == after.world);
    EXPECT_EQ(land_->Patch(0, 0)->visible, 1);
    EXPECT_EQ(land_->Patch(0, 1)->visible, 1);
    // Turned round, the patches ahead of the corner drop out.
    LookAt({-200.0f, 20.0f, 10.0f}, {-400.0f, 0.0f, 10.0f});
    ASSERT_TRUE(camera_->BeginUpdate());
    land_->Render();
    camera_->EndUpdate();
    EXPECT_EQ(land_->Patch(1, 1)->visible, 0);
}

TEST_F(LandSystem, LinesMeetTheGround) {
    Load(2, true);
    const KitV3d above{37.0f, 50.0f, 141.0f}, below{37.0f, -50.0f, 141.0f};
    ASSERT_TRUE(Collideable::FindAllAgainstLine(&above, &below, collide::kTerrain));
    ASSERT_EQ(Collideable::HitCount(), 1);
    EXPECT_EQ(Collideable::Hit(0).owner, static_cast<Collideable*>(land_));
    EXPECT_FLOAT_EQ(Collideable::Hit(0).y, 2.0f);
    // Through the shared edge of two triangles: both record a hit.
    const KitV3d a{5.0f, 50.0f, 5.0f}, b{5.0f, -50.0f, 5.0f};
    ASSERT_TRUE(Collideable::FindAllAgainstLine(&a, &b, collide::kTerrain));
    EXPECT_EQ(Collideable::HitCount(), 2);
    // Lying in the ground's plane, or off every patch square: nothing.
    const KitV3d flat0{1.0f, 2.0f, 3.0f}, flat1{100.0f, 2.0f, 90.0f};
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&flat0, &flat1, collide::kTerrain));
    const KitV3d off0{-30.0f, 50.0f, 100.0f}, off1{-30.0f, -50.0f, 100.0f};
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&off0, &off1, collide::kTerrain));
    EXPECT_EQ(Collideable::HitCount(), 0);
    // A segment that stops above the ground misses it.
    const KitV3d high{37.0f, 3.0f, 141.0f};
    EXPECT_FALSE(land_->TestAgainstLine(&above, &high));
    EXPECT_TRUE(land_->TestAgainstLine(&above, &below));
}

TEST_F(LandSystem, TerrainHeightStandsOnTheHeightField) {
    KitV3d p{10.0f, 99.0f, 10.0f};
    GetTerrainHeight(&p);
    EXPECT_EQ(p.y, 99.0f);  // no height field yet: unchanged
    Load(1, true);
    GetTerrainHeight(&p);
    EXPECT_EQ(p.y, 2.0f);
}

}  // namespace
