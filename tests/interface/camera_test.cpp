// The battle camera's kit camera and view window.
#include <gtest/gtest.h>

#include "interface/camera.h"
#include "platform/kit/camera.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"

namespace {

TEST(BattleCamera, CreateMakesTheKitCameraWithItsRastersAndFog) {
    CameraClass cam;
    ASSERT_TRUE(cam.Create(1024, 768, true));
    kit::Camera* rw = cam.GetRwCamera();
    ASSERT_TRUE(rw);
    ASSERT_TRUE(rw->GetFrame());
    ASSERT_TRUE(rw->GetRaster());
    ASSERT_TRUE(rw->GetZRaster());
    EXPECT_EQ(rw->GetRaster()->Width(), 1024);
    EXPECT_EQ(rw->GetRaster()->Parent()->Height(), 768);
    EXPECT_FLOAT_EQ(rw->FogDistance(), 420.0f);
    // Preset view 0 is on its way.
    EXPECT_EQ(cam.CurrentPreset(), 0);
    EXPECT_TRUE(cam.IsMoving());
    cam.SetNearClipPlane(0.5f);
    cam.SetFarClipPlane(1200.0f);
    EXPECT_FLOAT_EQ(rw->NearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(rw->FarClipPlane(), 1200.0f);
    cam.Destroy();
    EXPECT_EQ(cam.GetRwCamera(), nullptr);
}

TEST(BattleCamera, ViewWindowFollowsTheRectangle) {
    CameraClass cam;
    ASSERT_TRUE(cam.Create(1024, 768, false));
    EXPECT_EQ(cam.GetRwCamera()->GetZRaster(), nullptr);
    CameraClass::Rect r{0, 0, 1024, 768};
    cam.SetViewWindow(&r, 0.7f, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(cam.GetRwCamera()->ViewWindow().x, 0.7f);
    EXPECT_FLOAT_EQ(cam.GetRwCamera()->ViewWindow().y, 0.525f);
    // A tall rectangle scales the narrow side.
    CameraClass::Rect tall{100, 0, 300, 600};
    cam.SetViewWindow(&tall, 0.6f, 1.0f);
    EXPECT_FLOAT_EQ(cam.GetRwCamera()->ViewWindow().x, 0.3f);
    EXPECT_FLOAT_EQ(cam.GetRwCamera()->ViewWindow().y, 0.6f);
    EXPECT_EQ(cam.GetRwCamera()->GetRaster()->OffsetX(), 100);
    EXPECT_EQ(cam.GetRwCamera()->GetRaster()->Width(), 300);
}

TEST(BattleCamera, RefusedPartsLeaveAResetCamera) {
    CameraClass cam;
    EXPECT_FALSE(cam.Create(0, 768, true));
    EXPECT_EQ(cam.GetRwCamera(), nullptr);
    cam.StartPresetView(10, 1.0f);  // only 0..9 exist
    EXPECT_FALSE(cam.IsMoving());
    kit::World* w = kit::World::Create({});
    w->SetFlags(0xFF);
    cam.SetWorld(w);
    EXPECT_EQ(cam.GetWorld(), w);
    EXPECT_EQ(w->Flags(), 0xF7u);
    w->Destroy();
}

}  // namespace
