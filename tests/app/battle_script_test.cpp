// A short battle played from the program's own start to the end of the run
// through SDL events only: keys, buttons, motion and the wheel pushed into
// SDL's queue and seen by the input device's event watch, the window's
// messages drained and every tick run by the main loop's own functions.
// The intro skipped, the main menu's play, battle setup's proceed and force
// purchase's done lead to the battle; then deploy, start, select by icon, slot and a click in the 3D view, give every
// kind of order (Shift waypoints, fire on a man and on the ground, support,
// the orders menu), move the camera by keys, edges, wheel and drag, chat,
// pause, Charge and Surrender, which ends in the debriefing, whose continue
// leads to the main menu. Every order is checked in the session's replay
// against the point aimed at through the camera.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "battle/bound_state.h"
#include "battle_view.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/program_driver.h"
#include "net/session_access.h"
#include "battle/group.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/survivors.h"
#include "battle/unit_models.h"
#include "interface/battle_popups.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/order_builder.h"
#include "interface/unit_place.h"
#include "models/clump_wrapper.h"
#include "net/messages.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "sai/map_manager.h"
#include "game/game_start.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/memory.h"
#include "platform/kit/frame.h"
#include "platform/window.h"
#include "screens/basic_training.h"
#include "screens/debriefing.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/save_popup.h"
#include "screens/soldier_detail.h"
#include "screens/task_force_screen.h"
#include "screens/victory_video.h"
#include "ui/direct_input.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/app_state.h"
#include "util/test_support.h"
#include "world/environment.h"

namespace {

namespace fs = std::filesystem;
using namespace HG_Net;
using battletest::InGameBattle;
using battletest::ReadGameBattle;

class BattleScript : public testing::Test, protected ProgramDriver {
protected:
    void SetUp() override {
        const char* data = std::getenv("HEDGEROW_DATA_DIR");
        if (!data || !*data) HG_CANNOT_START("HEDGEROW_DATA_DIR names no data folder");
        if (!std::getenv("DISPLAY")) HG_CANNOT_START("no display");
        // A data folder of its own: the game folder (options, saves, the
        // stored force) copied, the rest linked.
        std::string why;
        ASSERT_TRUE(StartProgram(data, fs::path(HG_BINARY_DIR) / "test-output" / "battle_script", &why)) << why;
    }
    void TearDown() override { EXPECT_TRUE(StopProgram()); }

    void ClickGadget(const GameWindowClass& w, int index) { ASSERT_TRUE(ProgramDriver::ClickGadget(w, index)); }

    // ---- the world through the camera
    static float Ground(float x, float z) { return battleview::Ground(x, z); }
    static bool Project(KitV3d p, int* x, int* y) { return battleview::Project(p, x, y); }
    // Aims at a ground point and clicks it; the point aimed at.
    KitV3d ClickGround(float x, float z) {
        const KitV3d p{x, Ground(x, z), z};
        int px = 0, py = 0;
        EXPECT_TRUE(Project(p, &px, &py)) << x << " " << z;
        ClickAt(px, py);
        return p;
    }

    // ---- the orders posted
    SessionManager& Session() { return *g_session_manager; }
    // The replay's orders from index `from`; each checked against the
    // expectation, with its position within 0.5 of the point aimed at.
    struct Expected {
        const char* what;
        int queue;
        int group;
        int kind;    // move kind, attack kind, support kind; the target group for attack-group
        int append;
        KitV3d at;
        bool check_position = true;
    };
    void CheckOrders(int from, const std::vector<Expected>& expected) {
        const Replay& replay = Session().GetReplay();
        ASSERT_EQ(replay.Count() - from, int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const Expected& x = expected[i];
            const auto* o = dynamic_cast<const Order*>(replay.GetAt(from + int(i)));
            ASSERT_NE(o, nullptr);
            SCOPED_TRACE(x.what);
            EXPECT_EQ(std::string(o->GetClassInfo()->name), x.what);
            EXPECT_EQ(o->queue, x.queue);
            EXPECT_EQ(o->player, 0);
            EXPECT_EQ(o->group, x.group);
            EXPECT_EQ(o->append, x.append);
            EXPECT_GE(o->turn, Session().CurrentTurn() - 60);
            EXPECT_EQ(o->turn % 10, 0) << "stamped with a frame turn";
            Point3 pos{};
            int kind = -1;
            if (o->Is<OrderMove>()) pos = static_cast<const OrderMove*>(o)->position, kind = static_cast<const OrderMove*>(o)->kind;
            if (o->Is<OrderAttackLocation>())
                pos = static_cast<const OrderAttackLocation*>(o)->position, kind = static_cast<const OrderAttackLocation*>(o)->kind;
            if (o->Is<OrderAttackGroup>()) kind = static_cast<const OrderAttackGroup*>(o)->targetGroup;
            if (o->Is<OrderDefend>()) pos = static_cast<const OrderDefend*>(o)->position;
            if (o->Is<OrderSupport>()) pos = static_cast<const OrderSupport*>(o)->position, kind = static_cast<const OrderSupport*>(o)->kind;
            if (x.kind != -2) {
                EXPECT_EQ(kind, x.kind);
            }
            if (x.check_position) {
                EXPECT_NEAR(pos.x, x.at.x, 0.5f);
                EXPECT_NEAR(pos.z, x.at.z, 0.5f);
            }
        }
        // And each is waiting in the session's queue for its phase.
        for (size_t i = 0; i < expected.size(); ++i) {
            const Event* e = replay.GetAt(from + int(i));
            bool queued = false;
            const EventQueue& q = Session().Queue(expected[i].queue);
            for (int k = 0; k < q.Count(); ++k) queued = queued || q.GetAt(k) == e;
            const bool executed = Session().CurrentTurn() >= e->turn;
            EXPECT_TRUE(queued || executed) << expected[i].what;
        }
    }
    const soldier* Acting() const { return g_input_controller->GetSelectedUnit(); }

    void StartAndSurrender() {
        std::string why;
        ASSERT_TRUE(ProgramDriver::StartAndSurrender(&why)) << why;
    }

};

TEST_F(BattleScript, AShortBattleFromTheStartToTheEndOfTheRun) {
    InGameScreen& screen = g_in_game_screen;
    // A held Space skips the videos; the main menu's play, battle setup's
    // proceed and force purchase's done with the scenario's own groups.
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(RunUntilTop(&g_main_menu)) << "the main menu after the skipped intro";
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    ASSERT_TRUE(RunUntilTop(&g_game_screen));
    ASSERT_EQ(g_game_screen.scenarioNames[g_game_screen.selectedIndex], "StAubin");
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(RunUntilTop(&g_task_force_screen));
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    // Force purchase loads St. Aubin and opens the battle screen in deployment.
    ASSERT_TRUE(
        RunUntil([&] { return screen.set_up && !screen.IsFading() && Session().CurrentPhase() == kPhaseDeployment; }));
    ASSERT_TRUE(ReadGameBattle([] { return g_scenario != nullptr; }));
    EXPECT_EQ(g_options->scenario_name.str(), "StAubin");
    EXPECT_EQ(Session().TimeLimit(), -1);
    ASSERT_NE(GetInputLink(), nullptr);
    EXPECT_TRUE(GetInputLink()->DragScreenOpen());
    ASSERT_EQ(g_interface_controller->Top(), &screen);
    ASSERT_NE(Acting(), nullptr);
    // The set-ups end with the camera's jump to a man of the local side; the
    // player takes the camera back.
    ASSERT_TRUE(RunUntil([] { return BattleCamera().FollowedUnit() != nullptr; }));
    EXPECT_EQ(BattleCamera().FollowedUnit()->side, 0);
    BattleCamera().ClearFollow();
    full_group* own = ReadGameBattle([&] { return g_groups[screen.IconGroup(0)]; });
    ASSERT_NE(own->first_unit, nullptr);
    // The automatic deployment puts the group down in its side's own area,
    // where deployment clicks count.
    ASSERT_TRUE(RunUntil(
        [&] { return ReadGameBattle([&] { return SAI::g_map_manager->IsInOwnArea(own->first_unit->position); }); }));
    const float cx = own->first_unit->position[0];
    float cz = own->first_unit->position[2];
    ASSERT_GT(cx, 30.0f);
    ASSERT_GT(cz, 10.0f);  // its area runs along the map's southern edge
    // The side's other groups, deployed beside this one, stand clear of the
    // ground its orders are aimed at: a click on one of their men would be
    // an order at the man.
    InGameBattle([&] {
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
            if (u->side != 0 || u->group == own->index || std::fabs(u->position[0] - cx) > 40.0f) continue;
            const float x = u->position[0] < cx ? cx - 40.0f : cx + 40.0f, z = u->position[2];
            const float clear[3] = {x, Ground(x, z), z};
            u->set_position(clear, u->heading);
        }
    });
    BattleCamera().SetPosition(cx, Ground(cx, cz + 45.0f) + 30.0f, cz + 45.0f);
    BattleCamera().SetOrientation(0.0f, 0.5f, 0.0f);
    Ticks(2);

    // Deploy: M, then a click on the ground.
    int from = Session().GetReplay().Count();
    TapKey(SDL_SCANCODE_M);
    ASSERT_EQ(g_order_builder->Mode(), kModeDeploy);
    KitV3d at = ClickGround(cx + 6.0f, cz - 4.0f);
    Ticks(2);
    CheckOrders(from, {{"OrderMove", kPhaseDeployment, own->index, 3, 0, at}});

    // The orders below aim up to 25 south of this place: on the map.
    cz = std::max(cz, 30.0f);

    // Start.
    ClickAt(811, 751);
    ASSERT_TRUE(RunUntil([&] { return Session().CurrentPhase() == kPhaseBattle && Session().GameTimeMs() > 0; }));
    BattleCamera().SetPosition(cx, Ground(cx, cz + 45.0f) + 30.0f, cz + 45.0f);
    BattleCamera().SetOrientation(0.0f, 0.5f, 0.0f);
    Ticks(2);

    // Select by icon, by slot, by a click on a man in the 3D view.
    ClickAt(23 + 50 * 1 + 20, 678);
    EXPECT_EQ(screen.selected_icon, 1);
    ClickAt(12 + 80, 625 + 18);
    EXPECT_EQ(screen.selected_slot, 1);
    soldier* man = ReadGameBattle([&] {
        soldier* found = nullptr;
        for (soldier* u = own->first_unit; u && !found; u = u->next(kGroupLink))
            if (u->kind == 0 && u->fit_or_wounded()) found = u;
        return found;
    });
    ASSERT_NE(man, nullptr);
    const float mx = cx - 3.0f, mz = cz + 5.0f;
    const float put[3] = {mx, Ground(mx, mz), mz};
    InGameBattle([&] { man->set_position(put, 0.0f); });
    Ticks(3);
    int px = 0, py = 0;
    ASSERT_TRUE(Project({mx, Ground(mx, mz) + 1.1f, mz}, &px, &py));
    ClickAt(px, py);
    EXPECT_EQ(screen.selected_icon, 0);
    EXPECT_EQ(screen.selected_soldier, man);
    EXPECT_EQ(Acting(), man);

    // Every order kind, each aimed through the camera.
    const int g = own->index;
    from = Session().GetReplay().Count();
    TapKey(SDL_SCANCODE_Z);
    ASSERT_EQ(g_order_builder->Mode(), kModeAssault) << "over " << int(screen.battle_over) << " out "
                                                     << (screen.selected_group ? screen.selected_group->out_state : -9)
                                                     << " acting " << Acting() << " decided "
                                                     << ReadGameBattle([] { return int(g_scenario->decided); });
    const KitV3d assault = ClickGround(cx + 2.0f, cz - 10.0f);
    Ticks(2);
    Key(SDL_SCANCODE_LSHIFT, true);
    Tick();
    TapKey(SDL_SCANCODE_X);
    const KitV3d march1 = ClickGround(cx - 6.0f, cz - 8.0f);
    TapKey(SDL_SCANCODE_X);
    const KitV3d march2 = ClickGround(cx - 2.0f, cz - 16.0f);
    Key(SDL_SCANCODE_LSHIFT, false);
    Ticks(2);
    TapKey(SDL_SCANCODE_C);
    const KitV3d caution = ClickGround(cx + 8.0f, cz - 6.0f);
    Ticks(2);
    TapKey(SDL_SCANCODE_V);
    const KitV3d defend = ClickGround(cx, cz - 20.0f);
    Ticks(2);
    TapKey(SDL_SCANCODE_B);
    const KitV3d smoke = ClickGround(cx + 4.0f, cz - 18.0f);
    Ticks(2);
    TapKey(SDL_SCANCODE_N);
    const KitV3d fire = ClickGround(cx - 8.0f, cz - 14.0f);
    Ticks(2);
    CheckOrders(from, {{"OrderMove", kPhaseBattle, g, 0, 0, assault},
                       {"OrderMove", kPhaseBattle, g, 1, 0, march1},
                       {"OrderMove", kPhaseBattle, g, 1, 1, march2},
                       {"OrderMove", kPhaseBattle, g, 2, 0, caution},
                       {"OrderDefend", kPhaseBattle, g, -2, 0, defend},
                       {"OrderAttackLocation", kPhaseBattle, g, 1, 0, smoke},
                       {"OrderAttackLocation", kPhaseBattle, g, 0, 0, fire}});

    // Fire on a man of the other side.
    soldier* enemy = ReadGameBattle([] {
        soldier* found = nullptr;
        for (soldier* u = g_scenario->unit_list; u && !found; u = u->next(kScenarioLink))
            if (u->side == 1 && u->kind == 0 && u->fit_or_wounded()) found = u;
        return found;
    });
    ASSERT_NE(enemy, nullptr);
    // He may be on his way to his group's defensive spot, and a man on a
    // path keeps to it: he stops first, so that he stays where he is put.
    // He stands off to the right, out of the way of the group's men, who
    // walk to the points just ordered and would stand between him and the
    // camera; the side's other groups, walking back to their own spots, are
    // put clear again.
    const float ex = cx + 16.0f, ez = cz - 2.0f;
    const float there[3] = {ex, Ground(ex, ez), ez};
    InGameBattle([&] {
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
            if (u->side != 0 || u->group == own->index || std::fabs(u->position[0] - cx) > 40.0f) continue;
            const float x = u->position[0] < cx ? cx - 40.0f : cx + 40.0f, z = u->position[2];
            const float clear[3] = {x, Ground(x, z), z};
            u->stop_moving();
            u->set_position(clear, u->heading);
        }
        enemy->stop_moving();
        enemy->set_position(there, 3.1415927f);
        enemy->visible = 1;
    });
    Ticks(3);
    from = Session().GetReplay().Count();
    TapKey(SDL_SCANCODE_N);
    const KitV3d seen = UnitModelPosition(*enemy);
    ASSERT_NEAR(seen.x, ex, 0.5f) << "the man put in front of the group has walked off";
    ASSERT_NEAR(seen.z, ez, 0.5f) << "the man put in front of the group has walked off";
    ASSERT_TRUE(Project({seen.x, seen.y + 1.1f, seen.z}, &px, &py));
    ClickAt(px, py);
    Ticks(2);
    CheckOrders(from, {{"OrderAttackGroup", kPhaseBattle, g, enemy->group, 0, {}, false}});

    // Support: the artillery button, then the ground.
    from = Session().GetReplay().Count();
    ClickAt(869, 751);
    ASSERT_EQ(g_order_builder->Mode(), kModeArtillery);
    const KitV3d strike = ClickGround(cx, cz - 25.0f);
    Ticks(2);
    // Support names no group: it goes to the side's support queue.
    CheckOrders(from, {{"OrderSupport", kPhaseBattle, -1, 0, 0, strike}});

    // The orders menu: with the option, a click on the selected icon opens it.
    g_options->auto_orders_menu = 1;
    ClickAt(23 + 20, 678);
    ASSERT_EQ(g_interface_controller->Top(), &g_orders_menu);
    from = Session().GetReplay().Count();
    ClickAt(100, 99);  // March
    ASSERT_EQ(g_order_builder->Mode(), kModeMarch);
    ASSERT_EQ(g_interface_controller->Top(), &screen);
    const KitV3d menu_march = ClickGround(cx + 5.0f, cz - 9.0f);
    Ticks(2);
    CheckOrders(from, {{"OrderMove", kPhaseBattle, g, 1, 0, menu_march}});
    g_options->auto_orders_menu = 0;
    g_order_builder->Cancel();

    // Quick clicks, each press and release between two ticks, at every game
    // speed's tick: the group icons, the jump map, the orders menu's button
    // and its right-click close.
    const int32_t ms_per_turn = Session().MsPerTurn();
    for (int32_t ms : {50, 67, 100}) {
        SCOPED_TRACE(ms);
        Session().SetMsPerTurn(ms);
        QuickClickAt(23 + 50 * 1 + 20, 678);
        EXPECT_EQ(screen.selected_icon, 1);
        QuickClickAt(23 + 20, 678);
        EXPECT_EQ(screen.selected_icon, 0);
        BattleCamera().ClearFollow();
        const int jx = InGameScreen::kJumpLeft + InGameScreen::kJumpSize / 4 + ms / 10;
        const int jy = InGameScreen::kJumpTop + InGameScreen::kJumpSize * 3 / 4;
        QuickClickAt(jx, jy);
        EXPECT_NEAR(BattleCamera().GetPosition().x,
                    float(jx - InGameScreen::kJumpLeft) * ReadGameBattle([] { return battle_extents().extent_x; }) /
                        float(InGameScreen::kJumpSize),
                    1.0f);
        EXPECT_NEAR(BattleCamera().GetPosition().z,
                    float(jy - InGameScreen::kJumpTop) * ReadGameBattle([] { return battle_extents().extent_z; }) /
                        float(InGameScreen::kJumpSize),
                    1.0f);
        g_options->auto_orders_menu = 1;
        QuickClickAt(23 + 20, 678);
        ASSERT_EQ(g_interface_controller->Top(), &g_orders_menu);
        QuickClickAt(100, 99);  // March
        EXPECT_EQ(g_order_builder->Mode(), kModeMarch);
        EXPECT_EQ(g_interface_controller->Top(), &screen);
        g_order_builder->Cancel();
        QuickClickAt(23 + 20, 678);
        ASSERT_EQ(g_interface_controller->Top(), &g_orders_menu);
        QuickClickAt(400, 300, SDL_BUTTON_RIGHT);
        EXPECT_EQ(g_interface_controller->Top(), &screen) << "a quick right click closes the menu";
        g_options->auto_orders_menu = 0;
        g_order_builder->Cancel();
    }
    Session().SetMsPerTurn(ms_per_turn);

    // The camera: keys, an edge, the wheel, a right-button drag.
    BattleCamera().ClearFollow();
    kit::V3d before = BattleCamera().GetPosition();
    Key(SDL_SCANCODE_W, true);
    Ticks(8);
    Key(SDL_SCANCODE_W, false);
    Tick();
    EXPECT_LT(BattleCamera().GetPosition().z, before.z - 1.0f) << "W moves the eye ahead (north)";
    before = BattleCamera().GetPosition();
    Move(0, 300);
    Ticks(8);
    Move(512, 300);
    Tick();
    EXPECT_LT(BattleCamera().GetPosition().x, before.x - 1.0f) << "the left edge moves the eye west";
    before = BattleCamera().GetPosition();
    Wheel(-3);
    Ticks(6);
    EXPECT_NE(BattleCamera().GetPosition().y, before.y) << "the wheel climbs or sinks";
    const float yaw = BattleCamera().GetOrientation().x;
    Move(500, 300);
    Tick();
    Button(SDL_BUTTON_RIGHT, true);
    Tick();
    for (int x = 510; x <= 600; x += 10) {
        Move(x, 300);
        Tick();
    }
    Button(SDL_BUTTON_RIGHT, false);
    Ticks(2);
    EXPECT_NE(BattleCamera().GetOrientation().x, yaw) << "a right-button drag turns the view";

    // Chat.
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(screen.chat_open);
    TapKey(SDL_SCANCODE_G);
    TapKey(SDL_SCANCODE_O);
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Session().GetChatLogSize() == 1; }, 40));
    EXPECT_EQ(std::string(Session().GetChatLogEntry(0)->GetText().c_str()), "go");

    // Pause and go on.
    TapKey(SDL_SCANCODE_P);
    ASSERT_TRUE(RunUntil([&] { return Session().Paused(); }, 40));
    TapKey(SDL_SCANCODE_P);
    ASSERT_TRUE(RunUntil([&] { return !Session().Paused(); }, 40));

    // Charge: the box closes, nothing is sent.
    TapKey(SDL_SCANCODE_ESCAPE);
    Tick();
    ASSERT_EQ(g_interface_controller->Top(), &g_surrender_box);
    ClickAt(457, 362);
    Ticks(2);
    EXPECT_EQ(g_interface_controller->Top(), &screen);
    EXPECT_FALSE(screen.battle_over);

    // Surrender: the battle ends in the debriefing.
    TapKey(SDL_SCANCODE_ESCAPE);
    Tick();
    ASSERT_EQ(g_interface_controller->Top(), &g_surrender_box);
    ClickAt(568, 361);
    ASSERT_TRUE(RunUntil([&] { return g_interface_controller->Top() == &g_debriefing_screen; }, 200));
    EXPECT_EQ(g_app_settings.quit, 0);
    ASSERT_TRUE(ReadGameBattle([] { return g_scenario != nullptr; }));
    EXPECT_TRUE(ReadGameBattle([] { return bool(g_scenario->over); }));
    EXPECT_EQ(ReadGameBattle([] { return int(g_scenario->defeated_side); }), 0);
    // Continue: a single battle has no next one, so the main menu follows.
    ASSERT_TRUE(RunUntilTop(&g_debriefing_screen, 40));
    ClickAt(950, 697);
    ASSERT_TRUE(RunUntilTop(&g_main_menu, 200));
    EXPECT_EQ(g_app_settings.quit, 0);
}

// An operation after its surrender: in the debriefing a medal awarded in
// the records, the result film skipped, the operation saved under a name
// typed in the save box; continue opens the operation's next battle with the
// survivors; its surrender leads to the main menu, then basic training and
// back, and the menu's exit ends the run with 0. A surrendered side is taken
// whole: the medal goes to a captured man, and the survivors the operation
// carries on are the victors', their medals with them.
TEST_F(BattleScript, AnOperationFromItsSurrenderToTheExit) {
    g_options->mission_type = 1;
    g_options->scenario_name = "Cobra";
    g_options->campaign_name = "Cobra\\";
    g_options->save_name = "default";
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(RunUntilTop(&g_main_menu));
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    ASSERT_TRUE(RunUntilTop(&g_game_screen));
    ASSERT_EQ(g_game_screen.scenarioNames[g_game_screen.selectedIndex], "Cobra");
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(RunUntilTop(&g_task_force_screen));
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    ASSERT_TRUE(RunUntil([&] { return InDeployment(); }));
    StartAndSurrender();
    DebriefingScreen& d = g_debriefing_screen;
    EXPECT_EQ(d.nextScenario.str(), "Cobra2");
    ASSERT_EQ(d.GetGadget(DebriefingScreen::kSave)->enabled, 1);

    // The records: the first medal type above none, given to the man of row 0.
    ClickGadget(d, DebriefingScreen::kRecords);
    ASSERT_TRUE(RunUntilTop(&g_soldier_detail_screen));
    SoldierDetailScreen& r = g_soldier_detail_screen;
    ClickGadget(r, SoldierDetailScreen::kMedalUp);
    ASSERT_EQ(r.medalType, 1);
    constexpr int kKind = 4;  // type 1
    ASSERT_GT(ReadGameBattle([] { return g_scenario->get_medals_left(0, kKind); }), 0) << "the defeat's allowance";
    const int unit = r.RowUnit(0);
    ASSERT_GE(unit, 0);
    const auto award = [&] { return ReadGameBattle([&] { return int(g_soldiers[unit]->facts.awards[kKind]); }); };
    ASSERT_EQ(award(), 0);
    EXPECT_TRUE(ReadGameBattle([&] { return bool(g_soldiers[unit]->out_of_play); })) << "taken with his side's surrender";
    bool sent = false;
    RecordExecutedEvents([&sent](const Event& e) { sent = sent || e.Is<MedalData>(); });
    ClickAt(480, SoldierDetailScreen::kRowTop + 12);
    EXPECT_EQ(award(), 1);
    Ticks(12);
    RecordExecutedEvents(nullptr);
    EXPECT_TRUE(sent) << "the award went out as a message";
    ClickGadget(r, SoldierDetailScreen::kBack);
    ASSERT_TRUE(RunUntilTop(&d));

    // The result film, skipped: 4 s of black, then the debriefing again.
    ClickGadget(d, DebriefingScreen::kVideo);
    ASSERT_TRUE(RunUntil([&] { return g_interface_controller->Top() == &g_victory_video_screen; }));
    ASSERT_TRUE(g_victory_video_screen.video) << "the local side's defeat has its film";
    Ticks(3);
    EXPECT_TRUE(g_victory_video_screen.playing);
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(2);
    Key(SDL_SCANCODE_SPACE, false);
    EXPECT_FALSE(g_victory_video_screen.playing) << "skipped";
    ASSERT_TRUE(RunUntilTop(&d, 200));
    EXPECT_EQ(award(), 1) << "the reopened debriefing keeps the award";

    // The victors' men the battle's end gave medals: who they are and what
    // they carry.
    struct Man {
        std::string name;
        std::vector<int32_t> skills, awards;
        bool operator==(const Man&) const = default;
    };
    auto man = [](const soldier& s) {
        return Man{s.name(), {std::begin(s.facts.skills), std::end(s.facts.skills)},
                   {std::begin(s.facts.awards), std::end(s.facts.awards)}};
    };
    std::vector<Man> decorated;
    ReadGameBattle([&] {
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* s = g_soldiers[i];
            if (!s || s->side != 1 || s->kind != 0 || s->out_of_play) continue;
            for (int k = 0; k < kAwardKinds; ++k)
                if (s->facts.awards[k] > 0) {
                    decorated.push_back(man(*s));
                    break;
                }
        }
    });
    ASSERT_FALSE(decorated.empty()) << "the victory's medals";

    // The save box: the name typed over the one it offers, then Finish.
    ClickGadget(d, DebriefingScreen::kSave);
    ASSERT_TRUE(RunUntil([&] { return g_interface_controller->Top() == &g_save_popup; }, 20));
    auto* field = static_cast<HG_UI::TextEdit*>(g_save_popup.GetGadget(SavePopupScreen::kName));
    ASSERT_NE(field, nullptr);
    ClickGadget(g_save_popup, SavePopupScreen::kName);
    for (int i = 0; i < 12; ++i) TapKey(SDL_SCANCODE_BACKSPACE);
    for (SDL_Scancode k : {SDL_SCANCODE_B, SDL_SCANCODE_R, SDL_SCANCODE_E, SDL_SCANCODE_A, SDL_SCANCODE_K}) TapKey(k);
    ASSERT_EQ(field->GetText().str(), "break");
    ClickGadget(g_save_popup, SavePopupScreen::kFinish);
    ASSERT_TRUE(RunUntilTop(&d, 40));
    EXPECT_EQ(g_options->save_name.str(), "break");
    EXPECT_TRUE(fs::exists(folder_ / "game" / "save" / "operations" / "break.sav"));
    // The force written with it: the victors' men alone (the Axis classes).
    full_group* force = ReadGameBattle([] { return read_saved_force(g_options->GetSaveFileName()); });
    ASSERT_NE(force, nullptr);
    int men[2] = {0, 0};
    ReadGameBattle([&] {
        for (const full_group* g = force; g; g = g->next)
            for (const soldier* u = g->first_unit; u; u = u->next(kGroupLink)) ++men[u->facts.class_id >= 12000];
        release_carried_over_groups(force);
    });
    EXPECT_EQ(men[0], 0);
    EXPECT_GT(men[1], 0);

    // Continue: the next battle's force purchase, then the battle itself,
    // read back from the save: each decorated victor with his skills and
    // medals; the surrendered side's men are recruits without a medal.
    ClickGadget(d, DebriefingScreen::kContinue);
    ASSERT_TRUE(RunUntilTop(&g_task_force_screen, 300));
    EXPECT_EQ(g_options->scenario_name.str(), "Cobra2");
    EXPECT_EQ(g_options->saved_game, 1);
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    ASSERT_TRUE(RunUntil([&] { return InDeployment(); }));
    ASSERT_TRUE(ReadGameBattle([] { return g_scenario != nullptr; }));
    std::vector<Man> victors;
    int own_medals = 0;
    ReadGameBattle([&] {
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* s = g_soldiers[i];
            if (!s || s->kind != 0) continue;
            if (s->side == 1) victors.push_back(man(*s));
            if (s->side == 0)
                for (int k = 0; k < kAwardKinds; ++k) own_medals += s->facts.awards[k];
        }
    });
    for (const Man& m : decorated)
        EXPECT_NE(std::find(victors.begin(), victors.end(), m), victors.end()) << m.name << " and his medal in the next battle";
    EXPECT_EQ(own_medals, 0);

    // The last battle of the operation: continue leads to the main menu.
    StartAndSurrender();
    EXPECT_TRUE(d.nextScenario.IsEmpty());
    ClickGadget(d, DebriefingScreen::kContinue);
    ASSERT_TRUE(RunUntilTop(&g_main_menu, 300));

    // Basic training and back, then the menu's exit.
    ClickGadget(g_main_menu, MainMenuScreen::kTraining);
    ASSERT_TRUE(RunUntilTop(&g_basic_training_screen));
    ClickGadget(g_basic_training_screen, BasicTrainingScreen::kBack);
    ASSERT_TRUE(RunUntilTop(&g_main_menu));
    ClickGadget(g_main_menu, MainMenuScreen::kExit);
    ASSERT_TRUE(RunUntil([&] { return g_app_settings.quit != 0; }, 100));
    EXPECT_EQ(RunMessageLoop(*platform::MainWindow()), 0);
}

// A screen whose background covers the whole picture hides the 3D view,
// which is then not drawn: the main menu (the sky behind it) and the
// debriefing (the battle's world behind it) show the same pixels either
// way; the battle screen does not hide its view.
TEST_F(BattleScript, ScreensOverTheWholePictureShowTheSamePixelsWithoutThe3DView) {
    gfx::Device* dev = kit::EngineDevice();
    auto same_pixels = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(g_interface_controller->HidesWorld());
        dev->SetFrameReuse(false);
        std::vector<uint32_t> drawn[2];
        uint64_t draws[2] = {};
        for (int hidden = 0; hidden < 2; ++hidden) {
            dev->ResetStats();
            ASSERT_TRUE(RenderStartWorld(BattleCamera().GetRwCamera(), nullptr, hidden == 1));
            draws[hidden] = dev->Stats().draws;
            ASSERT_TRUE(dev->ReadPixels(false, 0, 0, 1024, 768, &drawn[hidden]));
        }
        EXPECT_GT(draws[0], draws[1]) << "the 3D view drew nothing behind the screen";
        size_t differing = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) differing += drawn[0][i] != drawn[1][i];
        EXPECT_EQ(differing, 0u);
    };
    std::string why;
    ASSERT_TRUE(SkipIntro(&why)) << why;
    same_pixels("the main menu");
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    ASSERT_TRUE(RunUntilTop(&g_game_screen));
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(RunUntilTop(&g_task_force_screen));
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    ASSERT_TRUE(RunUntil([&] { return InDeployment(); }));
    EXPECT_FALSE(g_interface_controller->HidesWorld());
    StartAndSurrender();
    ASSERT_TRUE(ReadGameBattle([] { return bool(g_battle_loaded); }));
    same_pixels("the debriefing");
}

// Five battles played and left in one program, each on a map of its own,
// from the main menu through ten seconds of battle to the debriefing's
// continue. The idle main menu costs no more after them than before the
// first, and the memory after each is back near where it was after the
// first: what the first loads for good (the tables and the sounds) stays,
// what a battle touched (pictures kept for the screens, the renderer's
// programs) stays within its bounds, and nothing rises with every battle as
// a leak would. The idle menu is not drawn again while nothing on it
// changes, and the 3D view it covers is not drawn at all: a fifth of a core
// at 15 frames a second is far above it.
TEST_F(BattleScript, FiveBattlesLeaveTheIdleMenuAndTheMemoryAsTheyWere) {
    constexpr int kBattleTicks = 150;
    // Five worlds, each with its own ground, buildings, trees and forces.
    const char* const kMaps[] = {"Crossroads", "StAubin", "Ridge", "Bocage", "Meadow"};
    std::string why;
    ASSERT_TRUE(SkipIntro(&why)) << why;
    const double fresh_cpu = IdleCpuMsPerTick();
    // The program's memory: resident, or under the address sanitizer (whose
    // allocator holds what is freed) the heap in use. Read once the renderer
    // has drawn all it was given: until then the frames in flight hold their
    // buffers, more of them the busier the machine.
    const auto memory_kb = [] {
        kit::EngineDevice()->Finish();
        return platform::SanitizerAllocator() ? platform::HeapInUseKb() : platform::ResidentKb();
    };
    const long fresh_kb = memory_kb();
    std::printf("fresh: idle menu %.2f ms a frame, %ld kB\n", fresh_cpu, fresh_kb);
    std::vector<double> cpu;
    std::vector<long> kb;
    for (const char* map : kMaps) {
        g_options->scenario_name = map;
        ASSERT_TRUE(PlayAndLeaveABattle(&why, kBattleTicks)) << map << ": " << why;
        cpu.push_back(IdleCpuMsPerTick());
        kb.push_back(memory_kb());
        std::printf("after %s: idle menu %.2f ms a frame, %ld kB\n", map, cpu.back(), kb.back());
    }
    // A fifth of a core at 15 frames a second, and flat within a tenth (a
    // millisecond's grace for a machine busy with other work).
    for (double ms : cpu) {
        EXPECT_LE(ms, 1000.0 * 0.2 / 15.0);
        EXPECT_LE(ms, fresh_cpu * 1.1 + 1.0) << "fresh " << fresh_cpu << " ms";
    }
    // The renderer's own memory (its textures, programs and the buffers of
    // frames it has let go) differs by up to a fifth from one battle to the next
    // with what its threads happened to keep, the first battle's too, so no
    // single figure tells a leak. What a battle touched stays within its
    // bounds: every battle within a fifth of the five's median.
    std::vector<long> sorted = kb;
    std::sort(sorted.begin(), sorted.end());
    const long median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < kb.size(); ++i)
        EXPECT_LE(kb[i], median + median / 5) << "after " << kMaps[i] << ", against the median " << median << " kB";
    // A leak rises with every battle: not up from each battle to the next
    // by more than a quarter in all, and the last two battles end no higher
    // than the highest of the first three and a fifth. A leak of 30 MB a
    // battle, as a player's program showed, fails one or the other.
    bool every_battle_higher = true;
    for (size_t i = 1; i < kb.size(); ++i) every_battle_higher = every_battle_higher && kb[i] > kb[i - 1];
    EXPECT_FALSE(every_battle_higher && kb.back() > kb[0] + kb[0] / 4) << "the memory rose with every battle";
    const long early = *std::max_element(kb.begin(), kb.begin() + 3);
    for (size_t i = 3; i < kb.size(); ++i)
        EXPECT_LE(kb[i], early + early / 5) << "after " << kMaps[i] << ", against the first three's highest "
                                            << early << " kB";
    // What the first battle keeps for good, against the fresh program's
    // whole resident size (the heap alone has no code or mapped files to
    // measure it against).
    if (!platform::SanitizerAllocator()) {
        EXPECT_LE(kb[0], fresh_kb + fresh_kb / 2) << "fresh " << fresh_kb << " kB";
    }
}

}  // namespace
