// The pick on a generated battle: a left click that no screen keeps, in the
// battle and while the session runs, selects the man of the local side under
// the cursor; and on the real battle screen the click and the next-group key
// select on its panel too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle_screen_rig.h"
#include "battle_support.h"
#include "interface/battle_interface.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "sai/battle_access.h"
#include "interface_rig.h"
#include "ui/game_window.h"
#include "ui/interface_controller.h"

namespace {

// Open ground: no model of the world stands near the lines the clicks follow.
constexpr float kPickX = 220.0f, kPickZ = 200.0f;

// A screen over the battle that keeps every tick's input.
class KeepingScreen final : public GameWindowClass {
public:
    KeepingScreen() : GameWindowClass(false) {}
    bool HandleInput(float seconds) override {
        GameWindowClass::HandleInput(seconds);
        return true;
    }
};

class PausedSession final : public battletest::FakeSession {
public:
    bool Paused() const override { return true; }
};

soldier* FirstOfSide(int side) {
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink))
        if (u->side == side && u->kind == 0 && u->models) return u;
    return nullptr;
}

// The man's feet at x, z; where his chest is.
KitV3d Stand(soldier* man, float x, float z = kPickZ) {
    const float at[3] = {x, itest::InterfaceRig::Ground(x, z), z};
    man->set_position(at, 0.0f);
    return {x, at[1] + 1.0f, z};
}

// Every man but the ones kept stands in rows in the map's corner, off every line the tests click along.
void ClearTheField(std::initializer_list<const soldier*> kept) {
    int n = 0;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        if (std::find(kept.begin(), kept.end(), u) != kept.end()) continue;
        const float x = 20.0f + float(n % 40) * 2.0f, z = 20.0f + float(n / 40) * 2.0f;
        const float at[3] = {x, itest::InterfaceRig::Ground(x, z), z};
        u->set_position(at, 0.0f);
        ++n;
    }
}

class Picking : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig_.Start(false, &error)) << error;
        ASSERT_TRUE(rig_.LoadBattle("StAubin"));
        set_this_machine_side(0);
        ours_ = FirstOfSide(0);
        theirs_ = FirstOfSide(1);
        ASSERT_TRUE(ours_ && theirs_);
        ClearTheField({ours_, theirs_});
        // Ours in front of the eye, theirs at the side: one man under each click.
        our_chest_ = Stand(ours_, kPickX);
        their_chest_ = Stand(theirs_, kPickX + 20.0f);
        rig_.Look({kPickX, rig_.Ground(kPickX, kPickZ + 60.0f) + 20.0f, kPickZ + 60.0f}, 0.0f, 0.3f);
        rig_.Tick();  // the models take their places
        g_input_controller->SetSelectedUnit(nullptr);
    }
    void TearDown() override { set_this_machine_side(0); }

    // A left click on the point, with a tick to move there first.
    void ClickAt(KitV3d point) {
        int px = 0, py = 0;
        ASSERT_TRUE(rig_.Project(point, &px, &py));
        ASSERT_LT(py, 553) << "above the panel, where the test screen leaves the click";
        rig_.Device().MoveTo(px, py);
        rig_.Tick();
        rig_.Device().Click(0);
        rig_.Tick();
    }

    itest::InterfaceRig rig_;
    soldier* ours_ = nullptr;
    soldier* theirs_ = nullptr;
    KitV3d our_chest_{}, their_chest_{};
};

TEST_F(Picking, AClickOnOneOfOurMenSelectsHimAndNoOtherClickDoes) {
    enum Hold { kNone, kScreenKeepsIt, kPaused, kMapPreview, kInterfaceDown, kOtherSide };
    const struct {
        const char* name;
        Hold hold;
        bool ours;
        bool selects;
    } cases[] = {
        {"our man", kNone, true, true},
        {"their man", kNone, false, false},
        {"their man for the other side's player", kOtherSide, false, true},
        {"a screen above keeps the click", kScreenKeepsIt, true, false},
        {"the session is paused", kPaused, true, false},
        {"the map preview picks but selects nothing", kMapPreview, true, false},
        {"the battle interface is down", kInterfaceDown, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_input_controller->SetSelectedUnit(nullptr);
        for (int32_t& slot : g_scenario->selection) slot = 0;
        KeepingScreen keeper;
        std::optional<PausedSession> paused;
        const int screen = ScreenType;
        switch (c.hold) {
            case kScreenKeepsIt: ASSERT_TRUE(g_interface_controller->Push(&keeper, 0)); break;
            case kPaused: paused.emplace(); break;
            case kMapPreview: ScreenType = kScreenTypeMapPreview; break;
            case kInterfaceDown: StopBattleInterface(); break;
            case kOtherSide: set_this_machine_side(1); break;
            case kNone: break;
        }
        ClickAt(c.ours ? our_chest_ : their_chest_);
        switch (c.hold) {
            case kScreenKeepsIt: g_interface_controller->Pop(); break;
            case kPaused: paused.reset(); break;
            case kMapPreview: ScreenType = screen; break;
            case kInterfaceDown: StartBattleInterface(); break;
            case kOtherSide: set_this_machine_side(0); break;
            case kNone: break;
        }
        soldier* const clicked = c.ours ? ours_ : theirs_;
        EXPECT_EQ(g_input_controller->GetSelectedUnit(), c.selects ? clicked : nullptr);
        // The first selection slot is marked as the selection changes.
        EXPECT_EQ(g_scenario->selection[0], c.selects ? -1 : 0);
    }
}

// The nearest man on the line is the one picked: ours behind theirs is not,
// until theirs steps aside.
TEST_F(Picking, TheNearestManOnTheLineIsPicked) {
    const KitV3d chest = Stand(theirs_, kPickX, kPickZ + 3.0f);
    const KitV3d behind = Stand(ours_, kPickX, kPickZ - 3.0f);
    // The eye on the line through both chests, looking down it.
    const KitV3d eye = chest + (chest - behind) * 3.0f;
    rig_.Look(eye, 0.0f, std::atan2(eye.y - behind.y, eye.z - behind.z));
    rig_.Tick();
    ClickAt(chest);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), nullptr) << "their man stands in front";
    set_this_machine_side(1);
    ClickAt(chest);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), theirs_);
    set_this_machine_side(0);
    Stand(theirs_, kPickX + 20.0f);
    rig_.Tick();
    ClickAt(chest);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), ours_) << "ours was on the line behind him";
}

class PickingOnTheBattleScreen : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(r_.Start(false, "StAubin", &error)) << error;
        r_.rig.Options().auto_orders_menu = 0;
        ASSERT_TRUE(r_.Open(kPhaseDeployment));
    }
    void TearDown() override { r_.Stop(); }
    InGameScreen& S() { return g_in_game_screen; }

    itest::BattleScreenRig r_;
};

// The click selects on the panel: the man's group icon and the man himself.
TEST_F(PickingOnTheBattleScreen, AClickOnOurManSelectsHisGroupOnThePanel) {
    // A man of a foot group other than the one the screen starts on.
    soldier* man = nullptr;
    for (int icon = S().IconCount() - 1; icon > 0 && !man; --icon) {
        const full_group& g = *g_groups[S().IconGroup(icon)];
        if (icon != S().selected_icon && g.first_unit && g.first_unit->kind == 0 && g.first_unit->models)
            man = g.first_unit;
    }
    ASSERT_NE(man, nullptr);
    ASSERT_EQ(man->side, S().LocalSide());
    ClearTheField({man});
    const KitV3d chest = Stand(man, kPickX);
    r_.rig.Look({kPickX, itest::InterfaceRig::Ground(kPickX, kPickZ + 30.0f) + 10.0f, kPickZ + 30.0f}, 0.0f, 0.3f);
    r_.Turn();
    int px = 0, py = 0;
    ASSERT_TRUE(r_.rig.Project(chest, &px, &py));
    ASSERT_LT(py, 553);
    r_.ClickAt(px, py);
    EXPECT_EQ(S().IconGroup(S().selected_icon), man->group);
    EXPECT_EQ(S().selected_soldier, man);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), man);
}

// The next-group key follows the local side's next group and selects it on the panel.
TEST_F(PickingOnTheBattleScreen, TheNextGroupKeySelectsTheGroupItFollows) {
    constexpr uint8_t kNextGroup = 0x1A;
    BattleCamera().ClearFollow();
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        r_.Tap(kNextGroup);
        r_.Turn();
        const soldier* followed = BattleCamera().FollowedUnit();
        ASSERT_NE(followed, nullptr) << i;
        EXPECT_EQ(followed->side, S().LocalSide()) << i;
        EXPECT_EQ(S().IconGroup(S().selected_icon), followed->group) << i;
        seen.push_back(followed->group);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
}

}  // namespace

namespace {

// Which side this machine plays has one source, the options' local_side:
// the battle screen takes the roster's side into it as it opens, and the
// screen's panel, its side, the computer player's view, the options and
// what a save carries all read it; a change is seen by each at once.
TEST(OneLocalSide, EveryReaderSeesTheOneSource) {
    itest::BattleScreenRig r;
    std::string error;
    ASSERT_TRUE(r.Start(false, "StAubin", &error)) << error;
    set_this_machine_side(0);
    r.players.SetPlayerSide(r.players.GetLocalPlayerIndex(), 1);
    ASSERT_TRUE(r.Open(kPhaseDeployment));
    for (int side : {1, 0}) {
        SCOPED_TRACE(side);
        if (side == 0) set_this_machine_side(0);
        EXPECT_EQ(this_machine_side(), side);
        EXPECT_EQ(g_in_game_screen.LocalSide(), side);
        EXPECT_EQ(g_options->local_side, side);
        EXPECT_EQ(SAI::Battle().LocalSide(), side);
        EXPECT_EQ(ScenarioOptionsStreamer(*g_options).local_side, side);
        // The next-group key follows a man of this side.
        BattleCamera().ClearFollow();
        r.Tap(0x1A);
        r.Turn();
        const soldier* followed = BattleCamera().FollowedUnit();
        ASSERT_NE(followed, nullptr);
        EXPECT_EQ(followed->side, side);
    }
    // The panel was built for the side the screen opened on.
    ASSERT_GT(g_in_game_screen.IconCount(), 0);
    for (int i = 0; i < g_in_game_screen.IconCount(); ++i)
        EXPECT_EQ(battle_view().Group(g_in_game_screen.IconGroup(i))->side, 1) << i;
    r.Stop();
    set_this_machine_side(0);
}

}  // namespace
