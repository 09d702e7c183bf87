// The overlays drawn for real on a generated battle through GL: every kind
// of order arrow, a fire line across obstructed ground, markers with Space
// and with every unit marked, blood, a vehicle's shadow and craters; arrows
// under the men when the eye is low and over them when it is high. Each
// picture is kept under build/test-output and its pixels checked at the
// points the camera projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/shell_holes.h"
#include "battle/unit_models.h"
#include "interface/camera.h"
#include "interface/crater_decals.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/unit_markers.h"
#include "interface_rig.h"
#include "models/clump_wrapper.h"
#include "platform/gfx/device.h"
#include "platform/input.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "ui/direct_input.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "util/test_support.h"
#include "world/registry.h"
#include "pixel_rgb.h"

namespace {

using pixeltest::Rgb;
using pixeltest::Of;
Rgb Minus(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }

class OverlayRender : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!rig_.Start(true, &error)) HG_CANNOT_START(error);
        ASSERT_TRUE(rig_.LoadBattle("StAubin"));
        // The morning mist lifted, so the ground shows its own colours.
        EnvironmentSettings()->fog_start = 0.8f;
        EnvironmentSettings()->fog_end = 0.99f;
        rig_.Device().MoveTo(512, 384);
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) Put(u, -50.0f, -50.0f);
    }
    // A unit stood at x, z facing north, its model posed in its clip (the
    // model follows at the next early pass).
    void Put(soldier* u, float x, float z, float heading = 0.0f) {
        const float at[3] = {x, rig_.Ground(x, z), z};
        u->set_position(at, heading);
        unit_tick_ms() = 67;
        for (int t = 0; t < 4; ++t) u->animate(0.0f);
        unit_tick_ms() = 0;
    }
    KitV3d On(float x, float z, float lift = 0.0f) { return {x, rig_.Ground(x, z) + lift, z}; }
    // A tick (the models to their places, the land round the eye), then a frame.
    void Draw() {
        rig_.Tick();
        rig_.Draw();
    }
    // The colour at a world point, and the point's pixel.
    Rgb At(KitV3d p, const std::vector<uint32_t>& px) {
        int x = 0, y = 0;
        EXPECT_TRUE(rig_.Project(p, &x, &y)) << p.x << " " << p.z;
        return Of(px[size_t(y) * itest::InterfaceRig::kWidth + size_t(x)]);
    }

    itest::InterfaceRig rig_;
};

TEST_F(OverlayRender, EveryArrowKindFromHighAbove) {
    const float cx = 180.0f, cz = 170.0f;
    rig_.Look({cx, rig_.Ground(cx, cz + 30.0f) + 50.0f, cz + 30.0f}, 0.0f, 1.0f);
    ASSERT_EQ(g_arrow_graphics->GetPriority(), CameraClass::kArrowPriorityOnTop);
    Draw();
    const std::vector<uint32_t> ground = rig_.Pixels();
    struct Lane {
        int kind;
        float x;
    } lanes[] = {{kPathAssault, -24}, {kPathMarch, -16}, {kPathCaution, -8}, {kPathDeploy, 0}, {kPathSmoke, 8}};
    for (const Lane& l : lanes) itest::LayPath(l.kind, On(cx + l.x, cz + 15.0f), On(cx + l.x, cz - 15.0f));
    itest::LayPath(kPathSupport, On(cx + 20.0f, cz - 20.0f), On(cx + 20.0f, cz + 8.0f));
    itest::LayPath(kPathDefend, On(cx + 20.0f, cz - 15.0f), On(cx + 20.0f, cz - 30.0f));
    Draw();
    ASSERT_TRUE(rig_.Save("interface_arrows_every_kind"));
    const std::vector<uint32_t>& px = rig_.Pixels();
    // The moves add their colour to the ground; smoke lies grey over it.
    const Rgb red = Minus(At(On(cx - 24, cz), px), At(On(cx - 24, cz), ground));
    EXPECT_GT(red.r, 60);
    EXPECT_GT(red.r, red.g + 40);
    EXPECT_GT(red.r, red.b + 40);
    // Orange over a yellow field fills red and green alike; blue it leaves.
    const Rgb orange = Minus(At(On(cx - 16, cz), px), At(On(cx - 16, cz), ground));
    EXPECT_GT(orange.r, orange.b + 40);
    EXPECT_GT(orange.g, orange.b + 20);
    const Rgb yellow = Minus(At(On(cx - 8, cz), px), At(On(cx - 8, cz), ground));
    EXPECT_GT(yellow.r, 60);
    EXPECT_GT(yellow.g, 60);
    EXPECT_GT(yellow.r, yellow.b + 40);
    const Rgb blue = Minus(At(On(cx, cz), px), At(On(cx, cz), ground));
    EXPECT_GT(blue.b, 60);
    EXPECT_GT(blue.b, blue.r + 30);
    const Rgb grey = At(On(cx + 8, cz), px);
    EXPECT_LT(std::abs(grey.r - grey.b), 30);
    EXPECT_GT(grey.r, 60);
    // The target square's rings at the end of the support order, the ground between them.
    const Rgb ring = At(On(cx + 20.0f + 2.5f * 0.44f, cz + 8.0f), px);
    EXPECT_GT(ring.r, ring.b + 60);
    // The defence's arc: blue on its radius, the ground inside it untouched.
    const Rgb arc = At(On(cx + 20.0f, cz - 30.0f), px);
    EXPECT_GT(arc.b, arc.r + 30);
    const Rgb inside = Minus(At(On(cx + 20.0f, cz - 22.0f), px), At(On(cx + 20.0f, cz - 22.0f), ground));
    EXPECT_LT(std::abs(inside.r) + std::abs(inside.g) + std::abs(inside.b), 12);
}

TEST_F(OverlayRender, AFireLineShowsWhereTheViewIsObstructed) {
    // Look for a line whose view is obstructed on the way: green, light green, yellow at least.
    OrderPath* found = nullptr;
    for (float z = 40.0f; z < 330.0f && !found; z += 20.0f) {
        for (float x = 40.0f; x < 330.0f && !found; x += 20.0f) {
            for (int d = 0; d < 8 && !found; ++d) {
                const float a = float(d) * 0.785398f;
                const KitV3d from = On(x, z, 0.0f), to = On(x + 120.0f * std::sin(a), z - 120.0f * std::cos(a));
                if (to.x < 10.0f || to.z < 10.0f || to.x > 350.0f || to.z > 350.0f) continue;
                OrderPath* p = g_order_path_pool->Allocate(nullptr, kPathFire);
                p->start = from;
                p->end = to;
                p->SegmentFireLine();
                const bool shows = kit::Length(p->segment_points[0] - from) > 8.0f &&
                                   kit::Length(p->segment_points[1] - p->segment_points[0]) > 8.0f &&
                                   kit::Length(p->segment_points[2] - p->segment_points[1]) > 8.0f;
                if (shows) found = p;
                else g_order_path_pool->Free(p);
            }
        }
    }
    ASSERT_TRUE(found) << "no obstructed line on the map";
    found->BuildArrows();
    const KitV3d from = found->start, to = found->end;
    const KitV3d mid = (from + to) * 0.5f, along = kit::Normalize(to - from);
    // From behind the shooter, high enough to see the whole line.
    const KitV3d eye = from - along * 60.0f + KitV3d{0.0f, 90.0f, 0.0f};
    rig_.Look(eye, std::atan2(along.x, -along.z), 0.75f);
    Draw();
    ASSERT_TRUE(rig_.Save("interface_fire_line"));
    const std::vector<uint32_t>& px = rig_.Pixels();
    const KitV3d* p = found->segment_points;
    const Rgb green = At((from + p[0]) * 0.5f, px);
    EXPECT_GT(green.g, green.r + 30);
    EXPECT_GT(green.g, green.b + 30);
    const Rgb light = At((p[0] + p[1]) * 0.5f, px);
    EXPECT_GT(light.g, light.b + 40);
    EXPECT_GT(light.r, light.b + 20);
    const Rgb yellow = At((p[1] + p[2]) * 0.5f, px);
    EXPECT_GT(yellow.r, yellow.b + 60);
    EXPECT_GT(yellow.g, yellow.b + 60);
    // Nothing is laid past the target.
    EXPECT_LE(kit::Length(p[4] - from), kit::Length(to - from) + 1e-3f);
    (void)mid;
}

TEST_F(OverlayRender, MarkersBloodAShadowAndCraters) {
    const float cx = 180.0f, cz = 170.0f;
    std::vector<soldier*> ours = itest::UnitsOf(0);
    soldier* enemy = nullptr;
    soldier* tank = nullptr;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        if (!enemy && u->side == 1) enemy = u;
        if (!tank && u->kind == 2) tank = u;
    }
    ASSERT_TRUE(enemy && tank);
    for (size_t i = 0; i < 3; ++i) {
        ours[i]->facts.rank = 2;
        Put(ours[i], cx - 12.0f + 6.0f * float(i), cz);
    }
    ours[3]->state = kDead;
    ours[3]->anim.mark_angle_step = 0;
    ours[3]->anim.mark_distance = 0.5f;
    Put(ours[3], cx + 10.0f, cz + 6.0f);
    Put(enemy, cx + 12.0f, cz - 10.0f);
    enemy->facts.rank = 2;
    Put(tank, cx - 14.0f, cz - 12.0f);
    // The marks in the clear: no model stands on them.
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink))
        if (u->models && u->models->instance()) u->models->instance()->RemoveFromWorld();
    g_input_controller->SetSelectedUnit(ours[0]);
    rig_.Options().mark_all_soldiers = 1;
    rig_.Options().mark_fallen_soldiers = 1;
    const float holes[2][2] = {{cx + 2.0f, cz - 22.0f}, {cx - 6.0f, cz - 24.0f}};
    for (const auto& h : holes) {
        const float at[3] = {h[0], rig_.Ground(h[0], h[1]), h[1]};
        g_shell_hole->AddHole(at, 0, 0.7f, 30.0f, true);
    }
    rig_.Look({cx, rig_.Ground(cx, cz + 30.0f) + 45.0f, cz + 30.0f}, 0.0f, 1.0f);
    g_markers_key_held = 0;
    Draw();
    ASSERT_TRUE(rig_.Save("interface_markers_all"));
    const std::vector<uint32_t> marked = rig_.Pixels();
    // Each marker is a ring round its man: the most telling pixel near him.
    auto best = [&](KitV3d p, const std::vector<uint32_t>& px, int (*score)(Rgb)) {
        int x = 0, y = 0;
        EXPECT_TRUE(rig_.Project(p, &x, &y));
        Rgb top{0, 0, 0};
        int top_score = -1000;
        for (int j = std::max(0, y - 12); j <= std::min(767, y + 12); ++j)
            for (int i = std::max(0, x - 12); i <= std::min(1023, x + 12); ++i) {
                const Rgb c = Of(px[size_t(j) * 1024 + size_t(i)]);
                if (score(c) > top_score) top_score = score(c), top = c;
            }
        return top;
    };
    auto bright = [](Rgb c) { return c.r + c.g; };
    auto reddish = [](Rgb c) { return c.r - c.g; };
    const Rgb selected = best(On(cx - 12.0f, cz), marked, bright);
    EXPECT_GT(selected.r, 200);
    EXPECT_GT(selected.g, 180);
    const Rgb red = best(On(cx + 12.0f, cz - 10.0f), marked, reddish);
    EXPECT_GT(red.r, red.g + 40);
    EXPECT_GT(red.r, red.b + 40);
    const Rgb blood = At(On(cx + 10.0f, cz + 6.0f - 0.5f), marked);
    EXPECT_GT(blood.r, blood.g + 30);
    EXPECT_LT(blood.g, 70);
    const Rgb shadow = At(On(cx - 14.0f, cz - 12.0f), marked);
    const Rgb beside = At(On(cx - 14.0f + 4.0f, cz - 12.0f), marked);
    EXPECT_LT(shadow.r + shadow.g + shadow.b, (beside.r + beside.g + beside.b) * 2 / 3);
    const Rgb crater = At(On(holes[0][0], holes[0][1]), marked);
    EXPECT_LT(crater.r + crater.g + crater.b, 300);
    EXPECT_GE(crater.r, crater.b);

    // Space: the acting side's corporals twenty units across in gold; the
    // other side unmarked.
    rig_.Device().KeyDown(platform::key::kSpace);
    Draw();
    rig_.Device().KeyUp(platform::key::kSpace);
    ASSERT_TRUE(rig_.Save("interface_markers_space"));
    const std::vector<uint32_t>& spaced = rig_.Pixels();
    const Rgb wide = best(On(cx - 12.0f + 0.45f * 2.2f * 20.0f, cz), spaced, bright);
    EXPECT_GT(wide.r, 180);
    EXPECT_GT(wide.r, wide.b + 40);
    const Rgb gone = best(On(cx + 12.0f, cz - 10.0f), spaced, reddish);
    EXPECT_LT(gone.r - gone.g, 40);
    g_markers_key_held = 0;
}

TEST_F(OverlayRender, OnlyTheCratersInViewAreSentInOneDraw) {
    auto hole = [&](float x, float z) {
        const float at[3] = {x, rig_.Ground(x, z), z};
        g_shell_hole->AddHole(at, 0, 0.3f, 10.0f, false);
    };
    // Looking north from the middle: two craters ahead, three behind or far aside.
    rig_.Look(On(100.0f, 100.0f, 20.0f), 0.0f, 0.5f);
    hole(100.0f, 60.0f);
    hole(160.0f, 400.0f);
    hole(110.0f, 70.0f);
    hole(100.0f, 140.0f);
    hole(-400.0f, 90.0f);
    kit::Camera* camera = BattleCamera().GetRwCamera();
    gfx::Device* dev = kit::EngineDevice();
    ASSERT_TRUE(camera->BeginUpdate());
    dev->ResetStats();
    g_shell_hole_decals->Render();
    dev->FlushDraws();  // the draw may still wait in the device
    const gfx::DeviceStats seen = dev->Stats();
    camera->EndUpdate();
    EXPECT_EQ(seen.draws, 1u);
    EXPECT_EQ(seen.primitives, 4u);
    EXPECT_EQ(seen.vertices_streamed, 8u);
}

TEST_F(OverlayRender, LowTheModelsCoverTheArrowsHighTheArrowsCoverThem) {
    // The village well: a model of the world with an arrow laid through it.
    const ClumpWrapperClass* well = nullptr;
    for (int i = 0; i < StaticWorldObjectCount(); ++i)
        if (StaticWorldObject(i)->Name().find("well01") != std::string::npos) well = StaticWorldObject(i);
    ASSERT_TRUE(well);
    const float x = well->GetPosition().x, z = well->GetPosition().z;
    itest::LayPath(kPathAssault, On(x, z + 8.0f), On(x, z - 60.0f));
    for (float above : {18.0f, 90.0f}) {
        SCOPED_TRACE(above);
        const float eye_z = z + 40.0f;
        const KitV3d eye{x, rig_.Ground(x, eye_z) + above, eye_z};
        const KitV3d side = On(x, z + 1.0f, 0.8f);  // the near side of the well's wall
        const KitV3d d = side - eye;
        rig_.Look(eye, 0.0f, -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
        g_arrow_graphics->SetEnabled(0);
        Draw();
        const Rgb bare = At(side, rig_.Pixels());
        g_arrow_graphics->SetEnabled(1);
        Draw();
        ASSERT_TRUE(rig_.Save(above < 30.0f ? "interface_arrows_under_models" : "interface_arrows_over_models"));
        const Rgb with = At(side, rig_.Pixels());
        if (above < 30.0f) {
            EXPECT_EQ(g_arrow_graphics->GetPriority(), CameraClass::kArrowPriorityUnder);
            EXPECT_LT(std::abs(with.r - bare.r) + std::abs(with.g - bare.g), 8);
        } else {
            EXPECT_EQ(g_arrow_graphics->GetPriority(), CameraClass::kArrowPriorityOnTop);
            EXPECT_GT(with.r - bare.r, 50);
        }
    }
}

}  // namespace
