// The battle screen drawn for real through GL on a generated battle:
// deployment with the orders menu and a deploy arrow; the battle with the
// HUD, markers, a fire line, the jump map, the chat and "PAUSED"; the
// in-battle briefing; the surrender box. Each picture is kept under
// build/test-output and its pixels checked at the places the screen draws
// its texts, dots and boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle_screen_rig.h"
#include "interface/battle_popups.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/order_builder.h"
#include "net/messages.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "ui/interface_controller.h"
#include "util/bitmap.h"
#include "util/font.h"
#include "util/test_support.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "pixel_rgb.h"
#include "session_access.h"

namespace {

using itest::BattleScreenRig;
using namespace HG_Net;

using pixeltest::Rgb;
using pixeltest::Of;
bool Dark(uint32_t p) {
    const Rgb c = Of(p);
    return c.r < 70 && c.g < 70 && c.b < 70;
}
// The message box's steel: olive drab, green above blue.
bool Steel(uint32_t p) {
    const Rgb c = Of(p);
    return c.g > c.b + 15 && c.r > c.b && c.g > 50 && c.g < 130;
}

class BattleScreenRender : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!r_.Start(true, "StAubin", &error)) HG_CANNOT_START(error);
        EnvironmentSettings()->fog_start = 0.8f;
        EnvironmentSettings()->fog_end = 0.99f;
        r_.rig.Options().show_minimap = 1;
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) u->visible = 1;
        // The battle's step keeps the centres; no step runs here.
        for (full_group* g = g_scenario->group_list; g; g = g->next) g->update_centre();
    }
    // The eye south of the first group, looking north over it.
    void LookAtFirstGroup() {
        const full_group* g = g_groups[g_in_game_screen.IconGroup(0)];
        const float x = g->centre[0], z = g->centre[2];
        r_.rig.Look({x, itest::InterfaceRig::Ground(x, z + 40.0f) + 25.0f, z + 40.0f}, 0.0f, 0.45f);
    }
    void Draw() {
        r_.rig.Draw();
    }
    uint32_t At(int x, int y) const { return r_.rig.At(x, y); }
    // The dark pixels' horizontal extent within a box; false when none.
    bool DarkSpan(int x0, int y0, int x1, int y1, int* left, int* right) const {
        *left = 100000, *right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Dark(At(x, y))) *left = std::min(*left, x), *right = std::max(*right, x);
        return *right >= 0;
    }
    int Count(int x0, int y0, int x1, int y1, bool (*test)(uint32_t)) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(At(x, y));
        return n;
    }

    BattleScreenRig r_;
};

TEST_F(BattleScreenRender, DeploymentWithTheOrdersMenuAndADeployArrow) {
    ASSERT_TRUE(r_.Open(kPhaseDeployment));
    LookAtFirstGroup();
    g_interface_controller->Push(&g_orders_menu, 0);
    r_.Turn();
    const soldier* acting = g_input_controller->GetSelectedUnit();
    ASSERT_NE(acting, nullptr);
    g_order_builder->Begin(kModeDeploy, acting);
    int px = 0, py = 0;
    const full_group* g = g_groups[g_in_game_screen.IconGroup(0)];
    ASSERT_TRUE(r_.rig.Project({g->centre[0] + 12.0f, itest::InterfaceRig::Ground(g->centre[0] + 12.0f, g->centre[2] - 15.0f),
                                g->centre[2] - 15.0f},
                               &px, &py));
    r_.Hover(px, py);
    ASSERT_EQ(g_order_builder->PathCount(), 1);
    Draw();
    ASSERT_TRUE(r_.rig.Save("battle_screen_deployment"));
    // The HUD plate along the bottom, the menu's deployment tail with its
    // deploy row, and the menu's steel where the battle's shorter menu ends.
    EXPECT_TRUE(Steel(At(300, 560))) << std::hex << At(300, 560);
    EXPECT_TRUE(Steel(At(55, 245))) << std::hex << At(55, 245);
    EXPECT_TRUE(Steel(At(55, 120))) << std::hex << At(55, 120);
    const Rgb khaki = Of(At(140, 236));
    EXPECT_GT(khaki.r, 140) << "the deploy row's khaki";
    // The arrow: the same view without it differs along the way it goes.
    const std::vector<uint32_t> with = r_.rig.Pixels();
    g_order_builder->Cancel();
    Draw();
    int changed = 0;
    for (size_t i = 0; i < with.size(); ++i) changed += (with[i] & 0xFFFFFF) != (r_.rig.Pixels()[i] & 0xFFFFFF);
    EXPECT_GT(changed, 200);
}

TEST_F(BattleScreenRender, TheBattleWithHudJumpMapChatAndPaused) {
    ASSERT_TRUE(r_.Open(kPhaseDeployment));
    r_.session->EnterPhase(kPhaseBattle);
    r_.session->StartClock();
    LookAtFirstGroup();
    r_.Turn();
    // A fire line toward the enemy and the chat, then the clock at 12:34.
    const soldier* acting = g_input_controller->GetSelectedUnit();
    g_order_builder->Begin(kModeFire, acting);
    int px = 0, py = 0;
    const full_group* g = g_groups[g_in_game_screen.IconGroup(0)];
    ASSERT_TRUE(r_.rig.Project({g->centre[0], itest::InterfaceRig::Ground(g->centre[0], g->centre[2] - 30.0f), g->centre[2] - 30.0f},
                               &px, &py));
    r_.Hover(px, py);
    r_.session->AddChatLine(new Chat(0, "Hold the church until the tanks come up.", kChatEveryPlayer));
    r_.session->AddChatLine(new Chat(-1, "The enemy has surrendered the mill.", kChatEveryPlayer));
    HG_Net::SessionManagerTestAccess::SetGameTimeMs(*r_.session, 754000);
    r_.session->SetPaused(true);
    r_.Turn();
    g_in_game_screen.show_distance = 1;
    g_in_game_screen.order_distance = 57.9f;
    Draw();
    ASSERT_TRUE(r_.rig.Save("battle_screen_hud"));

    // "57 METERS" centred on x 511 from y 560 (scale 0.5).
    int left = 0, right = 0;
    ASSERT_TRUE(DarkSpan(386, 558, 638, 569, &left, &right));
    const float width = g_in_game_screen.hud_font->MeasureText("57 METERS", 0.5f);
    EXPECT_NEAR((left + right) / 2.0, 511.0, 3.0);
    EXPECT_NEAR(double(right - left), double(width), 4.0);
    // The clock reads "12:34": ":34" from x 195 and the minutes ending
    // where it starts, the glyphs' own spacing between them (4 pixels of
    // ink to ink) and no blank as in "12 :34" (8).
    ASSERT_TRUE(DarkSpan(130, 742, 195, 756, &left, &right));
    const int minutes_end = right;
    ASSERT_TRUE(DarkSpan(195, 742, 258, 756, &left, &right));
    EXPECT_NEAR(left, 195, 2);
    EXPECT_LE(left - minutes_end, 4) << "minutes end at " << minutes_end << ", the colon starts at " << left;
    // "PAUSED" in black from (462, 309).
    int paused_left = 0, paused_right = 0;
    const std::vector<uint32_t> with = r_.rig.Pixels();
    r_.session->SetPaused(false);
    Draw();
    int changed = 0;
    paused_left = 10000, paused_right = -1;
    for (int y = 309; y < 340; ++y)
        for (int x = 440; x < 640; ++x)
            if ((with[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF) != (At(x, y) & 0xFFFFFF)) {
                ++changed;
                paused_left = std::min(paused_left, x);
                paused_right = std::max(paused_right, x);
            }
    EXPECT_GT(changed, 60);
    EXPECT_NEAR(paused_left, 462, 3);
    // The chat: the player's line in orange from (172, 36), right of the
    // orders menu, the system's 50 lower in yellow.
    auto orange = [](uint32_t p) {
        const Rgb c = Of(p);
        return c.r > 200 && c.g > 90 && c.g < 160 && c.b < 80;
    };
    auto yellow = [](uint32_t p) {
        const Rgb c = Of(p);
        return c.r > 200 && c.g > 200 && c.b < 80;
    };
    EXPECT_GT(Count(172, 36, 660, 60, orange), 40);
    EXPECT_GT(Count(172, 86, 660, 110, yellow), 40);
    EXPECT_EQ(Count(172, 86, 660, 110, orange), 0);
    // The jump map: the first group's blue dot where its centre maps.
    const full_group* own = g_groups[g_in_game_screen.IconGroup(1)];
    const int dx = 839 + int(std::floor(180.0f * own->centre[0] / battle_extents().extent_x));
    const int dy = 5 + int(std::floor(180.0f * own->centre[2] / battle_extents().extent_z));
    const Rgb dot = Of(At(dx + 2, dy + 2));
    EXPECT_GT(dot.b, dot.r + 60) << dx << " " << dy;
    // The selected group's yellow dot.
    const int sx = 839 + int(std::floor(180.0f * g->centre[0] / battle_extents().extent_x));
    const int sy = 5 + int(std::floor(180.0f * g->centre[2] / battle_extents().extent_z));
    EXPECT_TRUE(yellow(At(sx + 1, sy + 1))) << std::hex << At(sx + 1, sy + 1);
}

// The HUD's texts draw from the fonts' atlases and its icons from the shared
// layers: the battle screen is the same to the pixel as with every glyph
// and picture drawn from its own texture, and the interface reaches the
// renderer in a few draws where it took a texture switch a glyph or icon.
TEST_F(BattleScreenRender, TheHudFromAtlasesIsTheSameToThePixelInAFewDraws) {
    ASSERT_TRUE(r_.Open(kPhaseDeployment));
    r_.session->EnterPhase(kPhaseBattle);
    LookAtFirstGroup();
    r_.Turn();
    r_.session->AddChatLine(new Chat(0, "Hold the church until the tanks come up.", kChatEveryPlayer));
    HG_Net::SessionManagerTestAccess::SetGameTimeMs(*r_.session, 754000);
    r_.session->SetPaused(true);
    g_in_game_screen.show_distance = 1;
    g_in_game_screen.order_distance = 57.9f;
    r_.Turn();
    gfx::Device* dev = kit::EngineDevice();
    // The renderer's draws for the interface alone: the frame less the same
    // frame without the interface controller's screens.
    auto renderer_draws = [&](const std::string& name) {
        Draw();  // the shared layers take in the pictures first seen
        dev->ResetStats();
        Draw();
        const uint64_t all = dev->Stats().renderer_draws;
        if (!name.empty()) {
            EXPECT_TRUE(r_.rig.Save(name));
        }
        g_interface_controller->Renderable::SetEnabled(0);
        dev->ResetStats();
        Draw();
        g_interface_controller->Renderable::SetEnabled(1);
        return all - dev->Stats().renderer_draws;
    };
    const uint64_t batched = renderer_draws("battle_screen_hud_atlas");
    Draw();
    const std::vector<uint32_t> atlas = r_.rig.Pixels();
    HG_Util::Font::SetAtlasDrawing(false);
    HG_Util::Bitmap::SetSharedLayers(false);
    const uint64_t one_by_one = renderer_draws("battle_screen_hud_own_textures");
    Draw();
    HG_Util::Font::SetAtlasDrawing(true);
    HG_Util::Bitmap::SetSharedLayers(true);
    const std::vector<uint32_t>& own = r_.rig.Pixels();
    int differ = 0, first = -1;
    for (size_t i = 0; i < atlas.size(); ++i) {
        if ((atlas[i] & 0xFFFFFF) == (own[i] & 0xFFFFFF)) continue;
        if (differ++ == 0) first = int(i);
    }
    EXPECT_EQ(differ, 0) << "first at " << first % 1024 << ", " << first / 1024;
    EXPECT_LE(batched * 4, one_by_one) << batched;
}

// The orders menu is drawn over the battle screen: the sent line must not
// lie under its frame, so the menu hides none of it.
TEST_F(BattleScreenRender, TheSentChatLineStaysClearOfTheOrdersMenu) {
    ASSERT_TRUE(r_.Open(kPhaseDeployment));
    r_.session->EnterPhase(kPhaseBattle);
    LookAtFirstGroup();
    r_.Turn();
    r_.session->AddChatLine(new Chat(0, "Mortars on the hedge, then we go.", kChatEveryPlayer));
    auto orange = [](uint32_t p) {
        const Rgb c = Of(p);
        return c.r > 200 && c.g > 90 && c.g < 160 && c.b < 80;
    };
    Draw();
    const int alone = Count(0, 30, 830, 70, orange);
    EXPECT_GT(alone, 40);
    g_interface_controller->Push(&g_orders_menu, 0);
    r_.Turn();
    Draw();
    ASSERT_TRUE(r_.rig.Save("battle_screen_chat_and_menu"));
    EXPECT_TRUE(Steel(At(55, 120))) << "the menu is up";
    EXPECT_NEAR(Count(0, 30, 830, 70, orange), alone, 3);
}

TEST_F(BattleScreenRender, TheCameraArrowTurnsWithTheView) {
    ASSERT_TRUE(r_.Open(kPhaseDeployment));
    struct Case {
        float yaw;
        int sign_x, sign_y;  // where the arrow's bright pixels lie from the eye's dot
    };
    for (const Case& c : {Case{0.0f, 0, -1}, Case{1.5707964f, 1, 0}, Case{3.1415927f, 0, 1}}) {
        r_.rig.Look({180.0f, itest::InterfaceRig::Ground(180.0f, 180.0f) + 40.0f, 180.0f}, c.yaw, 0.5f);
        r_.Turn();
        Draw();
        const kit::V3d eye = BattleCamera().GetPosition();
        const float cx = 839.0f + 180.0f * eye.x / battle_extents().extent_x;
        const float cy = 5.0f + 180.0f * eye.z / battle_extents().extent_z;
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = int(cy) - 16; y < int(cy) + 16; ++y)
            for (int x = int(cx) - 16; x < int(cx) + 16; ++x) {
                const Rgb p = Of(At(x, y));
                if (p.r > 230 && p.g > 220 && p.b > 130) sx += x - cx, sy += y - cy, ++n;
            }
        ASSERT_GT(n, 20) << c.yaw;
        sx /= n, sy /= n;
        // The shaft's far end and the head lie ahead of the eye's point.
        if (c.sign_x == 0) EXPECT_LT(std::abs(sx), 0.6) << c.yaw;
        else EXPECT_GT(sx * c.sign_x, 1.0) << c.yaw;
        if (c.sign_y == 0) EXPECT_LT(std::abs(sy), 0.6) << c.yaw;
        else EXPECT_GT(sy * c.sign_y, 1.0) << c.yaw;
    }
    ASSERT_TRUE(r_.rig.Save("battle_screen_camera_arrow"));
}

TEST_F(BattleScreenRender, TheBriefingOverThePausedBattle) {
    ASSERT_TRUE(r_.Open(kPhaseDeployment));
    r_.session->SetPaused(true);
    g_briefing_pending = 1;
    r_.Turn();
    ASSERT_EQ(g_interface_controller->Top(), &g_in_game_briefing);
    Draw();
    ASSERT_TRUE(r_.rig.Save("battle_screen_briefing"));
    EXPECT_TRUE(Steel(At(258, 300))) << std::hex << At(258, 300);
    auto white = [](uint32_t p) {
        const Rgb c = Of(p);
        return c.r > 200 && c.g > 200 && c.b > 200;
    };
    EXPECT_GT(Count(269, 297, 756, 465, white), 300) << "the briefing's text";
    const Rgb ok = Of(At(510, 490));
    EXPECT_GT(ok.r, 120) << "the khaki OK button";
}

TEST_F(BattleScreenRender, TheSurrenderBox) {
    ASSERT_TRUE(r_.Open(kPhaseDeployment));
    g_in_game_screen.surrender_requested = 1;
    r_.Turn();
    ASSERT_EQ(g_interface_controller->Top(), &g_surrender_box);
    Draw();
    ASSERT_TRUE(r_.rig.Save("battle_screen_surrender"));
    EXPECT_TRUE(Steel(At(418, 330))) << std::hex << At(418, 330);
    const Rgb charge = Of(At(430, 352)), give_up = Of(At(540, 352));
    EXPECT_GT(charge.r, 120);
    EXPECT_GT(give_up.r, 120);
    auto light = [](uint32_t p) {
        const Rgb c = Of(p);
        return c.r > 180 && c.g > 170;
    };
    EXPECT_GT(Count(422, 295, 602, 335, light), 50) << "the question";
}

}  // namespace
