// The battle camera: its kit camera and view window, timed moves and turns,
// the height band and what follows from the height, foci, the player's
// controls on a generated world, the follow keys over a battle's units and
// the eye view.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/unit_models.h"
#include "battle/view_link.h"
#include "game/battle_life.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface_rig.h"
#include "link_fakes.h"
#include "models/clump_wrapper.h"
#include "platform/input.h"
#include "platform/kit/camera.h"
#include "platform/kit/frame.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/paths.h"
#include "test_support.h"
#include "ui/direct_input.h"
#include "world/math_helpers.h"
#include "ui/interface_controller.h"
#include "util/app_state.h"
#include "util/parser.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTick = 0.067f;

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
    // Without a kit camera an update does nothing.
    cam.MoveTo(5.0f, 5.0f, 5.0f, 1.0f);
    cam.Update(1.0f);
    EXPECT_EQ(cam.GetPosition(), (kit::V3d{0.0f, 0.0f, 0.0f}));
}

TEST(BattleCamera, TimedMovesAndTurnsRunTheirTimeAndTheShorterWayRound) {
    CameraClass cam;
    ASSERT_TRUE(cam.Create(64, 48, false));
    cam.SetPosition(0.0f, 300.0f, 0.0f);
    cam.SetOrientation(0.2f, 0.1f, 0.0f);
    cam.MoveTo(10.0f, 200.0f, -10.0f, 2.0f);
    // From yaw 0.2 to 6.0 the short way runs down through 0.
    cam.TurnTo(6.0f, 0.5f, 0.0f, 2.0f);
    cam.Update(1.0f);
    EXPECT_NEAR(cam.GetPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(cam.GetPosition().y, 250.0f, 1e-3f);
    EXPECT_NEAR(cam.GetPosition().z, -5.0f, 1e-4f);
    const float half_way = 0.2f + (6.0f - 2.0f * kPi - 0.2f) * 0.5f + 2.0f * kPi;
    EXPECT_NEAR(cam.GetOrientation().x, half_way, 1e-4f);
    // A pitch turn stops after its first step: the player may pitch by hand.
    EXPECT_NEAR(cam.GetOrientation().y, 0.3f, 1e-5f);
    cam.Update(1.0f);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_NEAR(cam.GetOrientation().x, 6.0f, 1e-4f);
    EXPECT_NEAR(cam.GetOrientation().y, 0.3f, 1e-5f);
    EXPECT_FALSE(cam.IsTurning());
    // Timed moves are not kept within the map.
    cam.MoveTo(-500.0f, 10.0f, 9000.0f, 0.5f);
    cam.Update(1.0f);
    EXPECT_EQ(cam.GetPosition(), (kit::V3d{-500.0f, 10.0f, 9000.0f}));
}

TEST(BattleCamera, TheFrameLooksAlongTheYawAndDownThePitch) {
    CameraClass cam;
    ASSERT_TRUE(cam.Create(64, 48, false));
    struct Case {
        float yaw, pitch;
        kit::V3d at;
    } cases[] = {
        {0.0f, 0.0f, {0.0f, 0.0f, -1.0f}},
        {kPi * 0.5f, 0.0f, {1.0f, 0.0f, 0.0f}},
        {kPi, 0.0f, {0.0f, 0.0f, 1.0f}},
        {0.0f, kPi / 6.0f, {0.0f, -0.5f, -0.8660254f}},
        {0.0f, 2.0f * kPi - kPi / 6.0f, {0.0f, 0.5f, -0.8660254f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch);
        cam.SetPosition(1.0f, 2.0f, 3.0f);
        cam.SetOrientation(c.yaw, c.pitch, 0.0f);
        cam.Update(0.0f);
        const kit::Matrix& m = cam.GetRwCamera()->GetFrame()->Modelling();
        EXPECT_NEAR(m.at.x, c.at.x, 1e-5f);
        EXPECT_NEAR(m.at.y, c.at.y, 1e-5f);
        EXPECT_NEAR(m.at.z, c.at.z, 1e-5f);
        EXPECT_EQ(m.pos, (kit::V3d{1.0f, 2.0f, 3.0f}));
        // The right axis points left in the picture; up is at x right.
        EXPECT_NEAR(m.right.y, 0.0f, 1e-6f);
        EXPECT_NEAR(kit::Dot(m.right, m.at), 0.0f, 1e-5f);
        EXPECT_GT(m.up.y, 0.0f);
    }
}

TEST(BattleCamera, FociAreHeldUpTo31AndCentredOnTheirBox) {
    utiltest::DebugCapture debug;
    CameraClass cam;
    std::vector<std::unique_ptr<ClumpWrapperClass>> models;
    for (int i = 0; i < 32; ++i) models.push_back(std::make_unique<ClumpWrapperClass>());
    for (int i = 0; i < 31; ++i) EXPECT_EQ(cam.AddFocus(models[size_t(i)].get()), i + 1);
    EXPECT_EQ(cam.AddFocus(models[31].get()), 0);
    EXPECT_EQ(cam.FociCount(), 31);
    EXPECT_EQ(debug.Get(), "CameraClass - Out of Foci\n");
    EXPECT_EQ(cam.RemoveFocus(models[31].get()), 31);  // not held: nothing changes
    for (int i = 30; i >= 1; --i) cam.RemoveFocus(models[size_t(i)].get());
    EXPECT_EQ(cam.FociCount(), 1);
    EXPECT_FALSE(cam.FociActive());
    // One focus (no radius without a model): the centre is its position.
    models[0]->SetPosition({10.0f, 2.0f, -4.0f});
    cam.EnableFoci(true);
    EXPECT_TRUE(cam.FociActive());
    EXPECT_EQ(cam.FociCentre(), (kit::V3d{10.0f, 2.0f, -4.0f}));
    models[1]->SetPosition({20.0f, 4.0f, 6.0f});
    cam.AddFocus(models[1].get());
    cam.EnableFoci(true);
    EXPECT_EQ(cam.FociCentre(), (kit::V3d{15.0f, 3.0f, 1.0f}));
    EXPECT_EQ(cam.RemoveFocus(models[0].get()), 1);
    EXPECT_EQ(cam.RemoveFocus(models[1].get()), 0);
    EXPECT_FALSE(cam.FociActive());
    // With no foci the centre stays where it was.
    cam.EnableFoci(true);
    EXPECT_EQ(cam.FociCentre(), (kit::V3d{15.0f, 3.0f, 1.0f}));
}

// ---- on a generated world -------------------------------------------------------

class CameraOnWorld : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig_.Start(false, &error)) << error;
        ASSERT_TRUE(rig_.LoadBattle("StAubin"));
        g_mouse_wheel = MouseWheelRecord{};
        Centre();
    }
    void TearDown() override { g_mouse_wheel = MouseWheelRecord{}; }

    // The cursor in the middle, two polls so that it has no velocity.
    void Centre() {
        rig_.Device().MoveTo(512, 384);
        rig_.Poll();
        rig_.Poll();
    }
    // The eye 60 over the ground at the middle of the map (360 a side).
    void Place(float yaw = 0.0f, float pitch = 0.3f) {
        rig_.Look({kX, rig_.Ground(kX, kZ) + 60.0f, kZ}, yaw, pitch);
    }
    CameraClass& Camera() { return BattleCamera(); }

    static constexpr float kX = 180.0f, kZ = 180.0f;
    itest::InterfaceRig rig_;
};

TEST_F(CameraOnWorld, TheLoadPlacedTheEyeOverTheMiddleAndFollowsNobody) {
    const kit::V3d p = Camera().GetPosition();
    EXPECT_FLOAT_EQ(p.x, battle_extents().extent_x / 2.0f);
    EXPECT_FLOAT_EQ(p.z, battle_extents().extent_z / 2.0f);
    EXPECT_FLOAT_EQ(p.y, 50.0f);
    EXPECT_FLOAT_EQ(Camera().GetOrientation().x, 0.01f);
    EXPECT_FLOAT_EQ(Camera().GetOrientation().y, 0.01f);
    EXPECT_EQ(Camera().FollowedUnit(), nullptr);
    EXPECT_TRUE(Camera().FollowOn());
}

TEST_F(CameraOnWorld, SetPositionKeepsTheEyeWithinTheMapAndItsMargin) {
    const float size = battle_extents().extent_x;
    ASSERT_GT(size, 0.0f);
    struct Case {
        float x, z, want_x, want_z;
    } cases[] = {
        {-100.0f, 50.0f, -20.0f, 50.0f},
        {50.0f, -20.5f, 50.0f, -20.0f},
        {size + 30.0f, size + 20.0f, size + 20.0f, size + 20.0f},
        {-19.0f, size + 19.0f, -19.0f, size + 19.0f},
    };
    for (const Case& c : cases) {
        Camera().SetPosition(c.x, 123.0f, c.z);
        EXPECT_EQ(Camera().GetPosition(), (kit::V3d{c.want_x, 123.0f, c.want_z}));
    }
}

TEST_F(CameraOnWorld, TheEyeStaysInTheHeightBandOnTheSameTick) {
    const float ground = rig_.Ground(kX, kZ);
    Place();
    // A timed move into the ground is lifted back.
    Camera().MoveTo(kX, ground - 30.0f, kZ, 0.1f);
    Camera().Update(kTick);
    EXPECT_FLOAT_EQ(Camera().GetPosition().y, ground + 2.0f);
    // Too high is brought down to the options' maximum.
    Camera().SetPosition(kX, ground + 900.0f, kZ);
    Camera().Update(kTick);
    EXPECT_FLOAT_EQ(Camera().GetPosition().y, ground + 300.0f);
    // The options' own band.
    rig_.Options().camera_min_height = 25;
    Camera().SetPosition(kX, ground, kZ);
    Camera().Update(kTick);
    EXPECT_FLOAT_EQ(Camera().GetPosition().y, ground + 25.0f);
    // A rise of the ground under an eye moving on lifts it too.
    float low_x = kX, high_x = kX;
    for (float x = 10.0f; x < 350.0f; x += 10.0f) {
        if (rig_.Ground(x, kZ) < rig_.Ground(low_x, kZ)) low_x = x;
        if (rig_.Ground(x, kZ) > rig_.Ground(high_x, kZ)) high_x = x;
    }
    ASSERT_GT(rig_.Ground(high_x, kZ), rig_.Ground(low_x, kZ) + 1.0f);
    Camera().SetPosition(low_x, rig_.Ground(low_x, kZ) + 25.0f, kZ);
    Camera().MoveTo(high_x, rig_.Ground(low_x, kZ) + 25.0f, kZ, 0.067f);
    Camera().Update(kTick);
    EXPECT_FLOAT_EQ(Camera().GetPosition().y, rig_.Ground(high_x, kZ) + 25.0f);
}

TEST_F(CameraOnWorld, HeightGivesTheMarkersScaleTheArrowsTheirPassAndTheViewItsPitch) {
    const float ground = rig_.Ground(kX, kZ);
    struct Case {
        float above;
        float lod;
        int arrow_priority;
        float view_pitch_degrees;
    } cases[] = {
        {20.0f, 1.0f, -200, 4.0f + 84.0f * 20.0f / 298.0f},
        {34.7f, 1.0f, -200, 4.0f + 84.0f * 34.7f / 298.0f},
        {35.0f, 1.0f, 124, 4.0f + 84.0f * 35.0f / 298.0f},
        {100.0f, 1.0f, 124, 4.0f + 84.0f * 100.0f / 298.0f},
        {100.9f, 1.0f, 124, 4.0f + 84.0f * 100.9f / 298.0f},
        {150.5f, 3.0f, 124, 4.0f + 84.0f * 150.5f / 298.0f},
        {200.01f, 5.0f, 124, 4.0f + 84.0f * 200.01f / 298.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        rig_.Look({kX, ground + c.above, kZ}, 1.0f, 0.4f);
        EXPECT_FLOAT_EQ(CameraLodFactor, c.lod);
        EXPECT_EQ(g_arrow_graphics->GetPriority(), c.arrow_priority);
        EXPECT_NEAR(Camera().GetViewOrientation().y, c.view_pitch_degrees * 0.017453292f, 1e-5f);
        // The eye's own pitch does not change with the height.
        EXPECT_FLOAT_EQ(Camera().GetOrientation().y, 0.4f);
        EXPECT_FLOAT_EQ(Camera().GetViewOrientation().x, 1.0f);
    }
}

TEST_F(CameraOnWorld, TheBattleSeesTheViewHeadingAndThePitchTheHeightGives) {
    // What the buildings' cut-away reads: the view yaw and the view pitch,
    // not the eye's own pitch; low down it is under the cut-away's 0.619252.
    const float ground = rig_.Ground(kX, kZ);
    struct Case {
        float yaw, above;
        bool under_cutaway_pitch;
    } cases[] = {{0.0f, 20.0f, true}, {2.5f, 100.0f, true}, {4.0f, 130.0f, false}, {6.0f, 290.0f, false}};
    BattleViewLink* link = GetBattleViewLink();
    ASSERT_NE(link, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        rig_.Look({kX, ground + c.above, kZ}, c.yaw, 0.2f);
        float heading = -1.0f, pitch = -1.0f;
        ASSERT_TRUE(link->CameraAngles(&heading, &pitch));
        EXPECT_FLOAT_EQ(heading, c.yaw);
        EXPECT_FLOAT_EQ(pitch, Camera().GetViewOrientation().y);
        EXPECT_EQ(pitch < 0.619252f, c.under_cutaway_pitch);
    }
}

// One control step with the input of a case, from the middle of the map.
struct ControlCase {
    const char* name;
    std::vector<uint8_t> keys;
    int cursor_x = 512, cursor_y = 384;
    int16_t wheel = 0, middle_wheel = 0;
    int drag_x = 0, drag_y = 0;  // pixels the cursor moves with the right button held
    bool chatting = false;
    float seconds = kTick;
    kit::V3d moved;               // (sideways +x, height, forward -z) in units
    float yaw = 0.0f, pitch = 0.0f;  // changes in radians
    bool follow_after = true;
};

using namespace platform::key;
constexpr uint8_t kW = 0x11, kS = 0x1F, kA = 0x1E, kD = 0x20, kQ = 0x10, kE = 0x12, kR = 0x13, kF = 0x21;
constexpr uint8_t kT = 0x14, kG = 0x22, kCtrl = 0x1D, kPageUp = 0xC9, kPageDown = 0xD1;
constexpr float kMove = 42.0f * kTick;

TEST_F(CameraOnWorld, TheControlsMoveTurnAndClimbAtTheirSpeeds) {
    const float yaw_rate = 2.0f * 2.0f * kTick;
    const ControlCase cases[] = {
        {"W goes forward", {kW}, 512, 384, 0, 0, 0, 0, false, kTick, {0, 0, kMove}, 0, 0, false},
        {"Up goes forward", {kUp}, 512, 384, 0, 0, 0, 0, false, kTick, {0, 0, kMove}, 0, 0, false},
        {"S goes back", {kS}, 512, 384, 0, 0, 0, 0, false, kTick, {0, 0, -kMove}, 0, 0, false},
        {"Shift goes three times as fast", {kW, kLeftShift}, 512, 384, 0, 0, 0, 0, false, kTick, {0, 0, 3 * kMove}, 0, 0, false},
        {"Ctrl a quarter", {kW, kCtrl}, 512, 384, 0, 0, 0, 0, false, kTick, {0, 0, kMove / 4}, 0, 0, false},
        {"W and S: S wins", {kW, kS}, 512, 384, 0, 0, 0, 0, false, kTick, {0, 0, -kMove}, 0, 0, false},
        {"E and Home go right", {kE}, 512, 384, 0, 0, 0, 0, false, kTick, {kMove, 0, 0}, 0, 0, false},
        {"Home", {kHome}, 512, 384, 0, 0, 0, 0, false, kTick, {kMove, 0, 0}, 0, 0, false},
        {"Q and End go left", {kQ, kEnd}, 512, 384, 0, 0, 0, 0, false, kTick, {-kMove, 0, 0}, 0, 0, false},
        {"R climbs", {kR}, 512, 384, 0, 0, 0, 0, false, kTick, {0, kMove, 0}, 0, 0, false},
        {"Page Down sinks", {kPageDown}, 512, 384, 0, 0, 0, 0, false, kTick, {0, -kMove, 0}, 0, 0, false},
        {"R and F: F wins", {kPageUp, kF}, 512, 384, 0, 0, 0, 0, false, kTick, {0, -kMove, 0}, 0, 0, false},
        {"the right edge", {}, 1023, 384, 0, 0, 0, 0, false, kTick, {kMove, 0, 0}, 0, 0, false},
        {"the left edge", {}, 0, 300, 0, 0, 0, 0, false, kTick, {-kMove, 0, 0}, 0, 0, false},
        {"the top edge", {}, 300, 1, 0, 0, 0, 0, false, kTick, {0, 0, kMove}, 0, 0, false},
        {"the bottom edge", {}, 300, 767, 0, 0, 0, 0, false, kTick, {0, 0, -kMove}, 0, 0, false},
        {"a wheel notch up climbs 3", {}, 512, 384, 120, 0, 0, 0, false, kTick, {0, 3 * kMove, 0}, 0, 0, false},
        {"two notches down", {}, 512, 384, -240, 0, 0, 0, false, kTick, {0, -6 * kMove, 0}, 0, 0, false},
        {"a part notch does nothing", {}, 512, 384, 100, 0, 0, 0, false, kTick, {0, 0, 0}, 0, 0, true},
        {"the middle button's notch goes on", {}, 512, 384, 120, 120, 0, 0, false, kTick, {0, 0, 2.5f * kMove}, 0, 0, false},
        {"R after the wheel wins", {kR}, 512, 384, -120, 0, 0, 0, false, kTick, {0, kMove, 0}, 0, 0, false},
        {"A turns left", {kA}, 512, 384, 0, 0, 0, 0, false, kTick, {}, -yaw_rate, 0, false},
        {"Right turns right", {kRight}, 512, 384, 0, 0, 0, 0, false, kTick, {}, yaw_rate, 0, false},
        {"Shift D: 16 a second", {kD, kRightShift}, 512, 384, 0, 0, 0, 0, false, kTick, {}, 16.0f * kTick, 0, false},
        {"Ctrl D: 0.25 a second", {kD, kCtrl}, 512, 384, 0, 0, 0, 0, false, kTick, {}, 0.25f * kTick, 0, false},
        {"T pitches up", {kT}, 512, 384, 0, 0, 0, 0, false, kTick, {}, 0, -2.0f * kTick, false},
        {"G pitches down", {kG}, 512, 384, 0, 0, 0, 0, false, kTick, {}, 0, 2.0f * kTick, false},
        {"a drag right turns right and keeps the follow", {}, 512, 384, 0, 0, 70, 0, false, kTick, {},
         -0.125f * 2.0f * kTick * -10.0f * 2.0f, 0, true},
        {"a drag down pitches down", {}, 512, 384, 0, 0, 0, 35, false, kTick, {}, 0, -0.25f * 2.0f * kTick * -5.0f, true},
        {"a drag left lets go", {}, 512, 384, 0, 0, -14, 0, false, kTick, {}, -0.125f * 2.0f * kTick * 2.0f * 2.0f, 0,
         false},
        {"a drag up lets go", {}, 512, 384, 0, 0, 0, -14, false, kTick, {}, 0, -0.25f * 2.0f * kTick * 2.0f, false},
        {"keys beat the drag", {kD}, 512, 384, 0, 0, 70, 0, false, kTick, {}, yaw_rate, 0, false},
        {"the chat line takes the keys", {kW, kD, kR}, 512, 384, 120, 0, 0, 0, true, kTick, {0, 0, 0}, 0, 0, true},
        {"but the edges still scroll", {kW}, 1023, 384, 0, 0, 0, 0, true, kTick, {kMove, 0, 0}, 0, 0, false},
        {"a two second tick goes as far as one", {kW}, 512, 384, 0, 0, 0, 0, false, 2.0f, {0, 0, 42.0f}, 0, 0, false},
    };
    FakeInputLink link;
    InputLink* const registered = GetInputLink();
    SetInputLink(&link);
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float yaw0 = 0.5f, pitch0 = 0.3f;
        Place(yaw0, pitch0);
        Camera().Follow(g_scenario->unit_list);
        const kit::V3d start = Camera().GetPosition();
        for (uint8_t k : c.keys) rig_.Device().KeyDown(k);
        if (c.drag_x || c.drag_y) {
            rig_.Device().ButtonDown(1);
            rig_.Device().MoveTo(512 + c.drag_x, 384 + c.drag_y);
        } else {
            rig_.Device().MoveTo(c.cursor_x, c.cursor_y);
        }
        g_mouse_wheel.delta = c.wheel;
        g_mouse_wheel.middle_delta = c.middle_wheel;
        link.chatting = c.chatting;
        rig_.Poll();
        Camera().Update(c.seconds);
        for (uint8_t k : c.keys) rig_.Device().KeyUp(k);
        if (c.drag_x || c.drag_y) rig_.Device().ButtonUp(1);
        link.chatting = false;
        Centre();

        // The move in the camera's ground frame: forward along the yaw.
        const kit::V3d d = Camera().GetPosition() - start;
        const kit::V3d ahead{std::sin(yaw0), 0.0f, -std::cos(yaw0)}, right{std::cos(yaw0), 0.0f, std::sin(yaw0)};
        EXPECT_NEAR(kit::Dot(d, right), c.moved.x, 1e-3f);
        EXPECT_NEAR(kit::Dot(d, ahead), c.moved.z, 1e-3f);
        // A move over the ground may be lifted by it; a climb or no move is exact.
        if (c.moved.y != 0.0f || (c.moved.x == 0.0f && c.moved.z == 0.0f)) {
            EXPECT_NEAR(d.y, c.moved.y, 1e-3f);
        }
        EXPECT_NEAR(Camera().GetOrientation().x, yaw0 + c.yaw, 1e-5f);
        EXPECT_NEAR(Camera().GetOrientation().y, pitch0 + c.pitch, 1e-5f);
        EXPECT_EQ(Camera().FollowOn(), c.follow_after);
        // The wheel is used up.
        EXPECT_EQ(g_mouse_wheel.delta, c.chatting ? c.wheel : 0);
        g_mouse_wheel = MouseWheelRecord{};
    }
    SetInputLink(registered);
}

// The viewing course's briefing names the keys as the camera takes them:
// each named key moves or turns the eye the way its phrase says, and only so.
TEST_F(CameraOnWorld, TheViewingCourseNamesTheKeysTheCameraUses) {
    ParserClass p;
    ASSERT_TRUE(p.ParseFile("game\\Basic\\Viewing the Battlefield.scn", platform::PathScope::Data));
    ASSERT_TRUE(p.SelectSection("BRIEFING_TEXT"));
    const ParserKey* k = p.GetKey("BRIEFING_0");
    ASSERT_TRUE(k && k->text);
    const std::string text = *k->text;
    enum Axis { kAhead, kSideways, kClimb, kYaw, kPitch, kAxes };
    const struct {
        const char* phrase;
        uint8_t keys[2];
        Axis axis;
    } cases[] = {
        {"ahead and back with W and S", {kW, kS}, kAhead},
        {"slide it with Q and E", {kQ, kE}, kSideways},
        {"turn with A and D", {kA, kD}, kYaw},
        {"tilt with T and G", {kT, kG}, kPitch},
        {"climb and dive with R and F", {kR, kF}, kClimb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        EXPECT_NE(text.find(c.phrase), std::string::npos) << text;
        for (uint8_t key : c.keys) {
            SCOPED_TRACE(int(key));
            const float yaw0 = 0.5f, pitch0 = 0.3f;
            Place(yaw0, pitch0);
            const kit::V3d start = Camera().GetPosition();
            rig_.Device().KeyDown(key);
            rig_.Poll();
            Camera().Update(kTick);
            rig_.Device().KeyUp(key);
            Centre();
            const kit::V3d d = Camera().GetPosition() - start;
            const kit::V3d ahead{std::sin(yaw0), 0.0f, -std::cos(yaw0)}, right{std::cos(yaw0), 0.0f, std::sin(yaw0)};
            const float change[kAxes] = {kit::Dot(d, ahead), kit::Dot(d, right), d.y,
                                         Camera().GetOrientation().x - yaw0, Camera().GetOrientation().y - pitch0};
            for (int a = 0; a < kAxes; ++a) {
                // A move over the ground may be lifted by it.
                if (a == kClimb && (c.axis == kAhead || c.axis == kSideways)) continue;
                if (a == c.axis) {
                    EXPECT_GT(std::fabs(change[a]), 1e-3f) << a;
                } else {
                    EXPECT_NEAR(change[a], 0.0f, 1e-4f) << a;
                }
            }
        }
    }
}

TEST_F(CameraOnWorld, YawWrapsAndPitchStopsStraightDownOrUp) {
    Place(0.1f, 1.5f);
    rig_.Device().KeyDown(kG);
    for (int i = 0; i < 5; ++i) {
        rig_.Poll();
        Camera().Update(kTick);
    }
    EXPECT_FLOAT_EQ(Camera().GetOrientation().y, kPi * 0.5f);
    rig_.Device().KeyUp(kG);
    Place(0.1f, 2.0f * kPi - 1.5f);
    rig_.Device().KeyDown(kT);
    for (int i = 0; i < 5; ++i) {
        rig_.Poll();
        Camera().Update(kTick);
    }
    EXPECT_FLOAT_EQ(Camera().GetOrientation().y, kPi * 1.5f);
    rig_.Device().KeyUp(kT);
    // Left past north comes round below 2 pi, many turns stay in range.
    rig_.Device().KeyDown(kA);
    rig_.Device().KeyDown(kLeftShift);
    for (int i = 0; i < 40; ++i) {
        rig_.Poll();
        Camera().Update(kTick);
        ASSERT_GE(Camera().GetOrientation().x, 0.0f);
        ASSERT_LE(Camera().GetOrientation().x, 2.0f * kPi);
    }
}

TEST_F(CameraOnWorld, AFocusLockMovesTowardsItsCentreAndStopsTheEdges) {
    Place(0.0f, 0.3f);
    const kit::V3d eye = Camera().GetPosition();
    ClumpWrapperClass focus;
    focus.SetPosition({eye.x + 100.0f, eye.y - 40.0f, eye.z});  // due east
    Camera().AddFocus(&focus);
    Camera().EnableFoci(true);
    rig_.Device().MoveTo(0, 384);  // the left edge: ignored under the lock
    rig_.Device().KeyDown(kW);
    rig_.Poll();
    Camera().Update(kTick);
    rig_.Device().KeyUp(kW);
    const kit::V3d d = Camera().GetPosition() - eye;
    EXPECT_NEAR(d.x, kMove * 100.0f / std::sqrt(100.0f * 100.0f + 40.0f * 40.0f), 1e-3f);
    EXPECT_NEAR(d.z, 0.0f, 1e-4f);
    Camera().RemoveFocus(&focus);
    Camera().EnableFoci(false);
}

// ---- following units ------------------------------------------------------------

constexpr uint8_t kNextUnit = 0x1B, kNextGroup = 0x1A, kBackslash = 0x2B;

class FollowKeys : public CameraOnWorld {
protected:
    void Press(std::initializer_list<uint8_t> keys, int ticks = 1) {
        for (uint8_t k : keys) rig_.Device().KeyDown(k);
        for (int i = 0; i < ticks; ++i) {
            rig_.Poll();
            Camera().Update(kTick);
        }
        for (uint8_t k : keys) rig_.Device().KeyUp(k);
        rig_.Poll();
        Camera().Update(kTick);
    }
};

TEST_F(FollowKeys, NextUnitWalksTheGroupPastRidersAndTheDead) {
    std::vector<soldier*> men = itest::UnitsOf(0);
    ASSERT_GE(men.size(), 5u);
    men[1]->rider = 1;
    men[2]->state = kDead;
    // With no unit followed, the scenario's first.
    Press({kNextUnit});
    EXPECT_EQ(Camera().FollowedUnit(), g_scenario->unit_list);
    ASSERT_EQ(Camera().FollowedUnit(), men[0]);
    EXPECT_TRUE(Camera().FollowOn());
    Press({kNextUnit});
    EXPECT_EQ(Camera().FollowedUnit(), men[3]);
    EXPECT_EQ(Camera().FollowedGroup(), 0);
    // Round the end of the group back to its first.
    for (size_t i = 4; i < men.size(); ++i) Press({kNextUnit});
    EXPECT_EQ(Camera().FollowedUnit(), men.back());
    Press({kNextUnit});
    EXPECT_EQ(Camera().FollowedUnit(), men[0]);
    // No other unit qualifies: the followed unit stays.
    for (size_t i = 1; i < men.size(); ++i) men[i]->state = kDead;
    Press({kNextUnit});
    EXPECT_EQ(Camera().FollowedUnit(), men[0]);
    // An eliminated group is not walked at all.
    for (size_t i = 1; i < men.size(); ++i) men[i]->state = kFit;
    g_groups[0]->out_state = 5;
    Press({kNextUnit});
    EXPECT_EQ(Camera().FollowedUnit(), men[0]);
}

TEST_F(FollowKeys, HoldingNextUnitLetsGoOnTheSecondTickAndNextGroupActsOnce) {
    Press({kNextUnit}, 1);
    EXPECT_TRUE(Camera().FollowOn());
    Press({kNextUnit}, 2);
    EXPECT_FALSE(Camera().FollowOn());
    const soldier* before = Camera().FollowedUnit();
    Press({kNextGroup}, 5);
    EXPECT_TRUE(Camera().FollowOn());
    EXPECT_NE(Camera().FollowedUnit(), before);
    EXPECT_EQ(Camera().FollowedUnit(), g_groups[1]->first_unit);
}

// A tap of ] or [ that comes and goes between two polls acts as a press
// does, at ticks of 50, 67 and 100 ms, and keeps the eye following; a ]
// held beyond its first tick still lets the eye go.
TEST_F(FollowKeys, ATapBetweenTwoPollsStepsOnce) {
    const std::vector<soldier*> men = itest::UnitsOf(0);
    ASSERT_GE(men.size(), 3u);
    for (float tick : {0.05f, 0.067f, 0.1f}) {
        SCOPED_TRACE(tick);
        Camera().ClearFollow();
        for (size_t i = 0; i < 3; ++i) {
            rig_.Device().Tap(kNextUnit);
            rig_.Tick(tick);
            rig_.Tick(tick);  // the camera steps before the tick's poll
            EXPECT_EQ(Camera().FollowedUnit(), men[i]) << i;
            EXPECT_TRUE(Camera().FollowOn());
        }
        rig_.Device().Tap(kNextGroup);
        rig_.Tick(tick);
        rig_.Tick(tick);
        EXPECT_NE(Camera().FollowedUnit()->group, 0);
        EXPECT_TRUE(Camera().FollowOn());
        const soldier* followed = Camera().FollowedUnit();
        rig_.Device().KeyDown(kNextUnit);
        for (int i = 0; i < 3; ++i) rig_.Tick(tick);
        rig_.Device().KeyUp(kNextUnit);
        rig_.Tick(tick);
        EXPECT_NE(Camera().FollowedUnit(), followed) << "one step";
        EXPECT_FALSE(Camera().FollowOn()) << "held beyond its tick";
    }
}

// The battle screen's selection that follows is its own test's (pick_test).
TEST_F(FollowKeys, NextGroupGoesToTheLocalSidesNextGroup) {
    // The German groups follow the American ones; the local side is 0.
    set_this_machine_side(0);
    std::vector<int> ours;
    for (int i = 0; i < g_scenario->group_count; ++i)
        if (g_groups[i] && g_groups[i]->side == 0) ours.push_back(i);
    ASSERT_GE(ours.size(), 4u);
    // The second group is led by a rider, the third is eliminated: both passed over.
    g_groups[ours[1]]->first_unit->rider = 1;
    g_groups[ours[2]]->out_state = 5;
    Press({kNextGroup});
    EXPECT_EQ(Camera().FollowedUnit(), g_groups[ours[0]]->first_unit);
    Press({kNextGroup});
    EXPECT_EQ(Camera().FollowedGroup(), ours[3]);
    // Past the last American group it comes round again, the Germans skipped.
    for (size_t i = 4; i < ours.size(); ++i) Press({kNextGroup});
    Press({kNextGroup});
    EXPECT_EQ(Camera().FollowedGroup(), ours[0]);
    // With every other group out of reach nothing changes.
    for (size_t i = 1; i < ours.size(); ++i) g_groups[ours[i]]->out_state = 5;
    Press({kNextGroup});
    EXPECT_EQ(Camera().FollowedGroup(), ours[0]);
    // The other side's player walks the other side.
    set_this_machine_side(1);
    Press({kNextGroup});
    EXPECT_EQ(Camera().FollowedUnit()->side, 1);
    set_this_machine_side(0);
}

TEST_F(FollowKeys, ShiftBackslashFollowsTheActingUnit) {
    soldier* acting = itest::UnitsOf(2)[1];
    g_input_controller->SetSelectedUnit(acting);
    Press({kBackslash});  // without Shift: nothing
    EXPECT_EQ(Camera().FollowedUnit(), nullptr);
    Press({kLeftShift, kBackslash});
    EXPECT_EQ(Camera().FollowedUnit(), acting);
    EXPECT_EQ(Camera().FollowedGroup(), 2);
    g_input_controller->SetSelectedUnit(nullptr);
    Press({kRightShift, kBackslash});
    EXPECT_EQ(Camera().FollowedUnit(), nullptr);
}

TEST_F(FollowKeys, TheFollowedUnitsTickSteersTheEyeUntilThePlayerMoves) {
    soldier* man = itest::UnitsOf(1)[0];
    const float at[3] = {300.0f, 0.0f, 310.0f};
    man->set_position(at, 1.0f);
    Camera().Follow(man);
    BattleViewLink* link = GetBattleViewLink();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->FollowsClose(man->index));
    EXPECT_FALSE(link->FollowsClose(itest::UnitsOf(1)[1]->index));
    const float eye[3] = {298.0f, 12.0f, 311.0f};
    link->MoveCameraTo(eye, 0.3f);
    link->TurnCameraTo(1.0f, 0.0f, 0.3f);
    Camera().Update(0.3f);
    EXPECT_NEAR(Camera().GetPosition().x, 298.0f, 1e-4f);
    EXPECT_NEAR(Camera().GetOrientation().x, 1.0f, 1e-4f);
    Press({kW});
    EXPECT_FALSE(Camera().FollowOn());
    EXPECT_FALSE(link->FollowsClose(man->index));
}

TEST_F(FollowKeys, TheEyeViewStandsBehindAStandingManAndOverALyingOne) {
    set_this_machine_side(1);
    std::vector<soldier*> germans;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink))
        if (u->side == 1) germans.push_back(u);
    ASSERT_GE(germans.size(), 2u);
    const float at[3] = {200.0f, rig_.Ground(200.0f, 250.0f), 250.0f};
    germans[0]->set_position(at, kPi * 0.5f);  // facing +x
    germans[0]->anim.stance = 2;
    Camera().JumpToNextUnit();
    EXPECT_EQ(Camera().FollowedUnit(), germans[0]);
    EXPECT_TRUE(Camera().FollowOn());
    const kit::V3d eye = Camera().GetPosition();
    EXPECT_NEAR(eye.x, 197.5f, 1e-3f);
    EXPECT_NEAR(eye.z, 250.0f, 1e-3f);
    EXPECT_NEAR(eye.y, germans[0]->position[1] + 2.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetOrientation().x, kPi * 0.5f, 1e-5f);
    // Level, wherever on the map the man stands.
    EXPECT_FLOAT_EQ(Camera().GetOrientation().y, 0.0f);
    const float there[3] = {220.0f, rig_.Ground(220.0f, 240.0f), 240.0f};
    germans[1]->set_position(there, 0.0f);
    germans[1]->anim.stance = 0;
    Camera().JumpToNextUnit();
    EXPECT_EQ(Camera().FollowedUnit(), germans[1]);
    EXPECT_NEAR(Camera().GetPosition().x, 220.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetPosition().y, germans[1]->position[1] + 1.0f, 1e-3f);
    set_this_machine_side(0);
}

// A training course's first look is over the local side's men, toward the
// middle of the field, and keeps to them as they are set in their places
// until a camera key moves the eye.
TEST_F(FollowKeys, ACourseStartsLookingOverItsOwnMen) {
    set_this_machine_side(1);
    g_scenario->training = 1;
    std::vector<soldier*> germans;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink))
        if (u->side == 1 && !u->rider && u->fit_or_wounded() && !u->out_of_play) germans.push_back(u);
    ASSERT_GE(germans.size(), 2u);
    auto place_all = [&](float x, float z) {
        for (size_t i = 0; i < germans.size(); ++i) {
            const float at[3] = {x + float(i % 4), rig_.Ground(x, z), z + float(i / 4)};
            germans[i]->set_position(at, 0.0f);
        }
    };
    // Where the men stand, seen from the eye: ahead of it, below, and
    // nearer the middle of the field than the eye is.
    auto sees_men = [&](float x, float z) {
        const kit::V3d eye = Camera().GetPosition();
        const KitV3d to{x - eye.x, rig_.Ground(x, z) - eye.y, z - eye.z};
        const float off_heading = std::fabs(std::remainder(GetHeading(&to) - Camera().GetOrientation().x, 2.0f * kPi));
        const float off_pitch = std::fabs(GetPitch(&to) - Camera().GetOrientation().y);
        const float eye_to_middle = std::hypot(eye.x - kX, eye.z - kZ), men_to_middle = std::hypot(x - kX, z - kZ);
        return off_heading < 0.2f && off_pitch < 0.2f && GetPitch(&to) > 0.0f && eye_to_middle > men_to_middle;
    };
    place_all(60.0f, 80.0f);
    Camera().JumpToNextUnit();
    EXPECT_EQ(Camera().FollowedUnit(), nullptr) << "no one man's eye view";
    EXPECT_TRUE(sees_men(61.5f, 80.0f + float(germans.size() / 4) * 0.5f));
    // Set in their places after the first look: the eye goes with them.
    place_all(250.0f, 300.0f);
    Camera().Update(kTick);
    EXPECT_TRUE(sees_men(251.5f, 300.0f + float(germans.size() / 4) * 0.5f));
    // A camera key takes the eye over; the men moving again leave it there.
    Press({kW});
    const kit::V3d moved = Camera().GetPosition();
    place_all(60.0f, 80.0f);
    Camera().Update(kTick);
    EXPECT_FLOAT_EQ(Camera().GetPosition().x, moved.x);
    EXPECT_FLOAT_EQ(Camera().GetPosition().z, moved.z);
    g_scenario->training = 0;
    set_this_machine_side(0);
}

TEST_F(CameraOnWorld, AnUnloadLeavesTheCameraNoUnitAndNoFocus) {
    soldier* man = g_scenario->unit_list;
    const int index = man->index;
    Camera().Follow(man);
    ClumpWrapperClass focus;
    Camera().AddFocus(&focus);
    Camera().EnableFoci(true);
    EndGameBattle({});
    EXPECT_EQ(Camera().FollowedUnit(), nullptr);
    EXPECT_EQ(Camera().FociCount(), 0);
    EXPECT_FALSE(Camera().FociActive());
    ASSERT_NE(GetBattleViewLink(), nullptr);
    EXPECT_FALSE(GetBattleViewLink()->FollowsClose(index));
}

// What a battle's load and unload hand the input controller.
using SelectedUnit = CameraOnWorld;

TEST_F(SelectedUnit, ALoadSelectsTheTablesFirstUnitTheMapsLoadAndAnUnloadNone) {
    ASSERT_NE(g_input_controller, nullptr);
    ASSERT_NE(g_soldiers[0], nullptr);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), g_soldiers[0]);
    // The first selection level in use (the group's) now names the selected unit's own.
    EXPECT_EQ(g_scenario->selection[0], -2);
    EXPECT_EQ(g_scenario->selection[1], -2);
    EXPECT_EQ(g_scenario->selection[2], -1);
    EndGameBattle({});
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), nullptr) << "nothing of the battle that went";

    ASSERT_TRUE(rig_.LoadBattle("StAubin"));
    ASSERT_NE(g_input_controller->GetSelectedUnit(), nullptr);
    g_options->scenario_name = "StAubin";
    LoadGameBattleMap(nullptr, {});
    ASSERT_NE(g_scenario, nullptr);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), nullptr);
    EXPECT_EQ(g_scenario->selection[2], 0) << "no selection, no slot changed";
}

}  // namespace
