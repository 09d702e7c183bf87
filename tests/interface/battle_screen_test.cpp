// The battle screen against a real single-player session on a generated
// battle: every way a battle ends (surrender by Esc and by the button,
// Charge, the time limit, defeat, the victory hold with and without its aid
// flag, an end while paused, a lost connection) with the events it sends,
// its delay and its switch; the keys; the pop-ups; the panel and the
// selection; and the end on two machines over a line in memory.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/group.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/strategic_link.h"
#include "battle/victory_flags.h"
#include "battle/view_link.h"
#include "battle/weapons.h"
#include "battle_screen_rig.h"
#include "interface/battle_popups.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/order_builder.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "session_access.h"
#include "platform/input.h"
#include "ui/direct_input.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "world/effects/tracers.h"
#include "world/environment.h"
#include "world/rain.h"
#include "../battle/victory_hold.h"

namespace {

using itest::BattleScreenRig;
using namespace HG_Net;
using battletest::HoldEveryLocation;

constexpr uint8_t kEsc = platform::key::kEscape, kEnter = platform::key::kReturn;
constexpr uint8_t kP = 0x19, kZ = 0x2C, kX = 0x2D, kM = 0x32;

// The computer player's map, as far as the battle screen asks it.
class HoldingMap final : public StrategicLink {
public:
    void MapInit() override {}
    void SetMapSize(int, int) override {}
    bool SetCellControl(int, int, int, int, int) override { return true; }
    int GetCellOwner(int, int) override { return 2; }
    void AddVictoryLocation(int, int, int, int) override {}
    void ComputeCellBounds() override {}
    void BuildRegions() override {}
    void MapShutdown() override {}
    void EnableMapUpdates(bool on) override { updates = on; }
    bool AllVictoryLocationsHeldBy(int side) override { return side == holder; }
    void PlayerManagerInit() override {}
    void PlayerManagerShutdown() override {}
    void PurchaseComputerGroups() override {}
    void SetPlayerManagerInput(int input) override { inputs.push_back(input); }
    void EndBattle() override { ++ended; }
    std::unique_ptr<HG_Battle::PlayerMind> CreatePlayerMind(HG_Battle::CPlayer&) override { return nullptr; }
    int holder = -1;
    bool updates = false;
    int ended = 0;
    std::vector<int> inputs;
};

class BattleScreen : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(r_.Start(false, "StAubin", &error)) << error;
        SetStrategicLink(&map_);
    }
    void TearDown() override {
        r_.Stop();
        if (GetStrategicLink() == &map_) SetStrategicLink(nullptr);
    }
    void Open(int phase = kPhaseDeployment) { ASSERT_TRUE(r_.Open(phase)); }
    // The battle started: the start switch clicked and its event executed.
    void StartBattle() {
        r_.ClickAt(811, 751);
        ASSERT_TRUE(
            r_.RunUntil([&] { return r_.BattleClockMoved(); }));
        r_.Turns(2);
    }
    InGameScreen& S() { return g_in_game_screen; }
    GameWindowClass* Top() { return g_interface_controller->Top(); }

    BattleScreenRig r_;
    HoldingMap map_;
};

// ---------------------------------------------------------------- the end

struct Ending {
    const char* name;
    std::function<void(BattleScreenRig&, HoldingMap&)> act;
    int surrenders;   // EventSurrender executed
    bool ends;        // reaches the debriefing
    int delay_turns;  // turns from all-ended to the switch
};



const std::vector<Ending>& EndingCases() {
    static const std::vector<Ending> cases = {
        {"surrender by Esc",
         [](BattleScreenRig& r, HoldingMap&) {
             r.Tap(kEsc);
             ASSERT_EQ(g_interface_controller->Top(), &g_surrender_box);
             r.ClickAt(568, 361);
         },
         1, true, 0},
        {"surrender by the button",
         [](BattleScreenRig& r, HoldingMap&) {
             r.ClickAt(37, 751);
             ASSERT_EQ(g_interface_controller->Top(), &g_surrender_box);
             r.ClickAt(568, 361);
         },
         1, true, 0},
        {"Charge, then the time limit (the request's 0 s stays)",
         [](BattleScreenRig& r, HoldingMap&) {
             r.Tap(kEsc);
             r.ClickAt(457, 362);
             r.Turns(3);
             ASSERT_NE(g_interface_controller->Top(), &g_surrender_box);
             ASSERT_FALSE(g_in_game_screen.battle_over);
             g_scenario->time_limit_ms = int32_t(r.session->GameTimeMs());
         },
         0, true, 0},
        {"the time limit",
         [](BattleScreenRig& r, HoldingMap&) { g_scenario->time_limit_ms = int32_t(r.session->GameTimeMs()) + 670; },
         0, true, 15},
        {"defeat", [](BattleScreenRig&, HoldingMap&) { g_scenario->decided = 1; }, 0, true, 15},
        {"the victory hold with the aid flag",
         [](BattleScreenRig& r, HoldingMap&) {
             g_scenario->victory_hold = 1;
             HoldEveryLocation(0);
             r.Turns(2);
             ASSERT_TRUE(g_scenario->hold_running);
             // Set on the first step that saw the hold, 120 s of game time ahead.
             ASSERT_LE(g_scenario->hold_ends_ms - 120000, r.session->GameTimeMs());
             ASSERT_GE(g_scenario->hold_ends_ms - 120000, r.session->GameTimeMs() - 2 * 67);
             HG_Net::SessionManagerTestAccess::SetGameTimeMs(*r.session, g_scenario->hold_ends_ms - 1);
             r.Turn();
             ASSERT_FALSE(battle_view().PlayEnded()) << "a millisecond short";
             ASSERT_FALSE(g_in_game_screen.battle_over) << "a millisecond short";
         },
         0, true, 15},
        {"the victory hold without the aid flag",
         [](BattleScreenRig& r, HoldingMap&) {
             g_scenario->victory_hold = 0;
             HoldEveryLocation(1);
             r.Turns(2);
             HG_Net::SessionManagerTestAccess::SetGameTimeMs(*r.session, int32_t(r.session->GameTimeMs()) + 200000);
         },
         0, false, 0},
        {"an end while paused",
         [](BattleScreenRig& r, HoldingMap&) {
             // A paused battle steps nothing: the limit falls on the step
             // before the pause executes.
             r.Tap(kP);
             g_scenario->time_limit_ms = int32_t(r.session->GameTimeMs());
             ASSERT_TRUE(r.RunUntil([&] { return r.session->Paused(); }));
         },
         0, true, 15},
    };
    return cases;
}

class Endings : public BattleScreen, public testing::WithParamInterface<size_t> {};

TEST_P(Endings, SendItsEventsWaitItsDelayAndSwitch) {
    const Ending& c = EndingCases()[GetParam()];
    SCOPED_TRACE(c.name);
    r_.step_battle = true;
    Open();
    StartBattle();
    // A round in flight as the battle is over.
    TracerControllerClass* tracers = EnvironmentTracers();
    ASSERT_NE(tracers, nullptr);
    int tracer = -1, held_turns = 0;
    KitV3d tracer_at, tracer_seen;
    uint8_t tracer_active = 0;
    r_.each_turn = [&] {
        if (r_.debriefings > 0) return;  // the battle's world goes with the screen
        if (tracer >= 0) {
            tracer_seen = tracers->Round(tracer).current;
            tracer_active = tracers->Round(tracer).active;
            ++held_turns;
        } else if (battle_view().PlayEnded()) {
            tracer = tracers->AddTracer({10.0f, 5.0f, 10.0f}, {10.0f, 5.0f, 400.0f}, 100.0f, 1, -1, 0);
            tracer_at = tracers->Round(tracer).current;
        }
    };
    c.act(r_, map_);
    if (HasFatalFailure()) return;
    r_.RunUntil([&] { return r_.debriefings > 0; }, 120);
    r_.each_turn = nullptr;
    EXPECT_EQ(r_.Executed("EventSurrender p0"), c.surrenders);
    EXPECT_EQ(r_.Executed("DataSync p0"), 0) << "a single-player game sends no final states";
    EXPECT_EQ(r_.multiplayer_screens, 0);
    if (!c.ends) {
        EXPECT_FALSE(S().battle_over);
        EXPECT_EQ(r_.Executed("EventEndBattle p0"), 0);
        EXPECT_EQ(r_.debriefings, 0);
        return;
    }
    EXPECT_EQ(r_.Executed("EventEndBattle p0"), 1);
    EXPECT_EQ(r_.debriefings, 1);
    // The delay starts on the turn the end-of-battle event executed.
    EXPECT_NEAR(double(r_.left_turn - r_.all_ended_turn), double(c.delay_turns), 1.0);
    EXPECT_FALSE(r_.ClockRuns());
    EXPECT_FALSE(g_in_game_screen.set_up) << "every screen popped";
    EXPECT_TRUE(g_scenario->over);
    // Nothing of the battle moved from the turn it was over to the end's
    // bookkeeping, nor from there to the switch, which each machine makes in
    // its own time: their tallies agree. Only the world's dust, which ages
    // on to the end, still draws.
    EXPECT_TRUE(game_battle().state().finished) << "the end's bookkeeping ran";
    const auto same = [](const BattleDigest& a, const BattleDigest& b, const char* what) {
        ASSERT_FALSE(a.parts.empty()) << what;
        ASSERT_EQ(a.parts.size(), b.parts.size()) << what;
        for (size_t i = 0; i < a.parts.size(); ++i) {
            if (a.parts[i].name != "generators and draws") {
                EXPECT_EQ(a.parts[i].hash, b.parts[i].hash) << what << a.parts[i].name;
            }
        }
        EXPECT_EQ(a.fires, b.fires) << what << "fires";
    };
    same(r_.over_digest, r_.unfinished_digest, "over to the bookkeeping: ");
    same(r_.finished_digest, r_.left_digest, "the bookkeeping to the switch: ");
    // The clock holds at the time play ended while the session's runs on to
    // the switch, and the round in flight holds where it was.
    EXPECT_LE(r_.over_clock_ms, r_.over_game_ms);
    EXPECT_EQ(r_.left_clock_ms, r_.over_clock_ms);
    if (c.delay_turns > 0 && !std::strstr(c.name, "paused")) {
        EXPECT_GT(r_.left_game_ms, r_.over_game_ms) << "the delay passes game time";
    }
    ASSERT_GE(tracer, 0);
    if (held_turns > 0) {
        EXPECT_EQ(tracer_active, 1);
        EXPECT_EQ(tracer_seen.z, tracer_at.z) << held_turns << " turns";
    }
}

INSTANTIATE_TEST_SUITE_P(All, Endings, testing::Range(size_t(0), EndingCases().size()));

// A side that holds every location from the start gains nothing from the
// time the players spend deploying: the hold's two minutes start with the
// battle.
TEST_F(BattleScreen, TheVictoryHoldWaitsForTheBattleToStart) {
    r_.step_battle = true;
    r_.session_options.victory_hold = 1;
    HoldEveryLocation(0);
    Open();
    r_.Turns(60);
    EXPECT_FALSE(g_scenario->hold_running) << "running in deployment";
    EXPECT_FALSE(S().battle_over);
    StartBattle();
    ASSERT_TRUE(g_scenario->hold_running);
    EXPECT_GE(g_scenario->hold_ends_ms - 120000, r_.session->GameTimeMs() - 3 * 67);
}

// The battle ends itself by the limits the battle setup gave the session:
// the start event hands them over, and the step ends play on the limit.
TEST_F(BattleScreen, TheStartHandsTheBattleTheSessionsTimeLimitAndHold) {
    r_.step_battle = true;
    r_.session->SetTimeLimit(900000);
    r_.session_options.victory_hold = 1;
    Open();
    EXPECT_EQ(g_scenario->time_limit_ms, -1) << "no limit in deployment";
    StartBattle();
    EXPECT_EQ(g_scenario->time_limit_ms, 900000);
    EXPECT_EQ(g_scenario->victory_hold, 1);
    HG_Net::SessionManagerTestAccess::SetGameTimeMs(*r_.session, 900000 - uint32_t(r_.session->MsPerTurn()));
    ASSERT_TRUE(r_.RunUntil([] { return battle_view().PlayEnded(); }, 5));
    EXPECT_EQ(battle_view().PlayEndReason(), PlayEnd::Time);
    EXPECT_TRUE(S().battle_over);
}

TEST_F(BattleScreen, ALostConnectionLeavesForTheMultiplayerScreenWithoutEndEvents) {
    Open();
    StartBattle();
    S().OnConnectionLost();
    r_.Turns(30);
    EXPECT_EQ(r_.multiplayer_screens, 1);
    EXPECT_EQ(r_.debriefings, 0);
    EXPECT_EQ(r_.Executed("EventEndBattle p0"), 0);
    EXPECT_FALSE(S().set_up);
    EXPECT_EQ(Top(), nullptr);
    // The battle left unfinished stops its clock: the next game's deployment
    // would find it running.
    const uint32_t time = r_.session->GameTimeMs();
    r_.Turns(30);
    EXPECT_EQ(r_.session->GameTimeMs(), time);
}

// The panel shows each group's order as the battle would read it, and its
// reading changes nothing of the battle: a group whose order list has run
// out is handed back to its own order by the battle's own read alone, at
// the turn the battle makes it on every machine.
TEST_F(BattleScreen, ThePanelReadsTheBattleAndChangesNothingOfIt) {
    Open();
    StartBattle();
    full_group& g = *g_groups[S().IconGroup(0)];
    g.orders.list_active = 1;
    g.orders.current = g.orders.count;  // the list has run out
    for (int i = 0; i < AIGroupOrderList::kCapacity; ++i) g.orders.entries[i].set = 0;
    g.orders.own.set = 1;
    g.orders.own.type = kOrderDefend;
    const uint64_t before = hash_battle_state({r_.session->CurrentTurn(), r_.session->GameTimeMs()});
    S().RefreshPanel();
    EXPECT_EQ(hash_battle_state({r_.session->CurrentTurn(), r_.session->GameTimeMs()}), before);
    EXPECT_EQ(g.orders.list_active, 1);
    EXPECT_EQ(S().OrderIconGadget(0)->state, 4) << "the group's own order, defend";
    // The battle's read hands the group back to its own order.
    EXPECT_EQ(g.get_order_type(false), kOrderDefend);
    EXPECT_EQ(g.orders.list_active, 0);
}

TEST_F(BattleScreen, OpeningEmptiesTheBattleQueuesAndFadesInThroughAnEvent) {
    r_.session->Queue(kPhaseDeployment).PushBack(new EventPauseGame(kPhaseDeployment, 10, 0));
    r_.session->Queue(kPhaseBattle).PushBack(new EventPauseGame(kPhaseBattle, 10, 0));
    r_.session->EnterPhase(kPhaseDeployment);
    g_interface_controller->Push(&S(), 0);
    // Emptied, then the fade's event queued for both machines.
    ASSERT_EQ(r_.session->Queue(kPhaseDeployment).Count(), 1);
    EXPECT_TRUE(r_.session->Queue(kPhaseDeployment).GetAt(0)->Is<EventStartInGameFade>());
    EXPECT_EQ(r_.session->Queue(kPhaseDeployment).GetAt(0)->player, -1);
    EXPECT_EQ(r_.session->Queue(kPhaseBattle).Count(), 0);
    EXPECT_FLOAT_EQ(S().fade_level, 1.0f);
    EXPECT_TRUE(S().IsFading());
    ASSERT_TRUE(r_.RunUntil([&] { return !S().IsFading(); }, 60));
    EXPECT_EQ(r_.Executed("EventStartInGameFade p-1"), 1);
    EXPECT_EQ(r_.Executed("EventPauseGame p0"), 0);
    EXPECT_EQ(map_.inputs, std::vector<int>{5});
    EXPECT_TRUE(map_.updates);
    g_interface_controller->PopAll();
    EXPECT_FALSE(map_.updates);
    EXPECT_EQ(map_.ended, 1);
}

// ---------------------------------------------------------------- keys

TEST_F(BattleScreen, OnlyTheFirstPressedOrderKeyActsAndMOnlyInDeployment) {
    Open();
    ASSERT_NE(g_input_controller->GetSelectedUnit(), nullptr);
    r_.rig.Device().KeyDown(kX);
    r_.rig.Device().KeyDown(kZ);
    r_.Turn();
    r_.rig.Device().KeyUp(kX);
    r_.rig.Device().KeyUp(kZ);
    EXPECT_EQ(g_order_builder->Mode(), kModeAssault);
    r_.Tap(kM);
    EXPECT_EQ(g_order_builder->Mode(), kModeDeploy);
    g_order_builder->Cancel();
    StartBattle();
    r_.Tap(kM);
    EXPECT_EQ(g_order_builder->Mode(), kModeNone) << "M is a deployment key";
    r_.Tap(kX);
    EXPECT_EQ(g_order_builder->Mode(), kModeMarch);
}

TEST_F(BattleScreen, AnEmptyChatLineSendsNothingATypedOneGoesToEveryone) {
    Open();
    r_.Tap(kEnter);
    ASSERT_TRUE(S().chat_open);
    r_.Tap(kEnter);
    EXPECT_FALSE(S().chat_open);
    r_.Turns(25);
    EXPECT_EQ(r_.Executed("Chat p0"), 0);
    r_.Tap(kEnter);
    ASSERT_TRUE(r_.rig.Device().Type("hold the mill"));
    r_.Turn();
    EXPECT_EQ(std::string(S().ChatLine()->GetText().c_str()), "hold the mill");
    EXPECT_EQ(g_order_builder->Mode(), kModeNone) << "letters typed into the chat are no order keys";
    r_.Tap(kEnter);
    EXPECT_FALSE(S().chat_open);
    r_.Turns(25);
    EXPECT_EQ(r_.Executed("Chat p0"), 1);
    ASSERT_EQ(r_.session->GetChatLogSize(), 1);
    EXPECT_EQ(std::string(r_.session->GetChatLogEntry(0)->GetText().c_str()), "hold the mill");
    EXPECT_EQ(r_.session->GetChatLogEntry(0)->target, kChatEveryPlayer);
}

// Order keys and camera keys are no text; the chat line gathers only what is
// typed while it is open, and lets it go when it closes.
TEST_F(BattleScreen, OnlyTheOpenChatLineGathersTypedText) {
    Open();
    ASSERT_TRUE(r_.rig.Device().Type("]][[rtgrtg"));
    r_.Turn();
    EXPECT_STREQ(g_direct_input->TypedLine(), "");
    r_.Tap(kEnter);
    ASSERT_TRUE(S().chat_open);
    ASSERT_TRUE(r_.rig.Device().Type("left flank"));
    r_.Turn();
    EXPECT_STREQ(g_direct_input->TypedLine(), "left flank");
    r_.Tap(kEnter);
    EXPECT_FALSE(S().chat_open);
    EXPECT_STREQ(g_direct_input->TypedLine(), "");
    ASSERT_TRUE(r_.rig.Device().Type("zxcv"));
    r_.Turn();
    EXPECT_STREQ(g_direct_input->TypedLine(), "");
}

// The HUD names the weather; in rain the battle shows it falling, and the
// rain stops with the battle screen.
TEST_F(BattleScreen, ABattleInRainLetsTheRainFall) {
    RainClass rain;
    g_scenario->weather = 1;
    Open();
    EXPECT_TRUE(rain.Falling());
    g_interface_controller->PopAll();
    EXPECT_FALSE(rain.Falling());
}

TEST_F(BattleScreen, ABattleInFogShowsNoRain) {
    RainClass rain;
    g_scenario->weather = 2;
    Open();
    EXPECT_FALSE(rain.Falling());
}

TEST_F(BattleScreen, EscAndPDoNothingOnceOverOrWithASurrenderPending) {
    Open();
    StartBattle();
    S().surrender_requested = 1;
    r_.rig.Device().Tap(kP);
    r_.rig.Tick();  // the input alone, before the update takes the request
    EXPECT_EQ(r_.session->Queue(kPhaseBattle).Count(), 0);
    r_.Turns(2);
    ASSERT_EQ(Top(), &g_surrender_box);
    r_.Tap(kEsc);  // Esc in the box is Charge
    r_.Turns(2);
    ASSERT_EQ(Top(), &S());
    S().battle_over = 1;
    r_.Tap(kP);
    r_.Tap(kEsc);
    EXPECT_EQ(Top(), &S());
    r_.Turns(20);
    EXPECT_EQ(r_.Executed("EventPauseGame p0"), 0);
    EXPECT_EQ(r_.Executed("EventSurrender p0"), 0);
}

TEST_F(BattleScreen, PPausesAndUnpausesWhilePausedOnlyTypedTextActs) {
    Open();
    StartBattle();
    r_.Tap(kEnter);
    r_.Tap(kP);
    r_.Turns(25);
    EXPECT_FALSE(r_.session->Paused()) << "P typed into the chat line";
    r_.Tap(kEnter);
    r_.Tap(kP);
    ASSERT_TRUE(r_.RunUntil([&] { return r_.session->Paused(); }));
    r_.Tap(kZ);
    EXPECT_EQ(g_order_builder->Mode(), kModeNone);
    r_.ClickAt(37, 751);
    EXPECT_EQ(Top(), &S()) << "no surrender box from a paused HUD";
    r_.Tap(kP);
    ASSERT_TRUE(r_.RunUntil([&] { return !r_.session->Paused(); }));
}

// Force purchase asks for deployment and opens the screen at once; the
// change executes a frame later. Until then the phase is still the setup's,
// and the hold must not start (its "2:00" would stand through deployment).
TEST_F(BattleScreen, TheVictoryHoldDoesNotStartAsForcePurchaseHandsOverToDeployment) {
    r_.step_battle = true;
    r_.session_options.victory_hold = 1;
    HoldEveryLocation(0);
    r_.session->EnterPhase(kPhaseSetup);
    r_.session->SetPhase(kPhaseDeployment);
    g_interface_controller->Push(&S(), 0);
    for (int i = 0; i < 60; ++i) {
        r_.Turn();
        ASSERT_FALSE(g_scenario->hold_running) << "turn " << i << " in phase " << r_.session->CurrentPhase();
    }
    ASSERT_EQ(r_.session->CurrentPhase(), kPhaseDeployment);
    EXPECT_FALSE(S().battle_over);
    StartBattle();
    EXPECT_TRUE(g_scenario->hold_running);
}

// Once the chat key went down every letter is the chat line's, whatever
// screen is on top and wherever the cursor is: with the orders menu open
// and the cursor in it, or outside it over the battlefield; the first
// letters typed with the chat key in one tick, or from the next tick on;
// quick bursts of four letters a tick or one a tick; at ticks of 50, 67
// and 100 ms. No letter pauses, starts an order or closes the menu.
TEST_F(BattleScreen, EveryLetterTypedAfterTheChatKeyGoesToTheLineAndNoneToTheOrderKeys) {
    const std::string text = "second line zx cv bn m p";
    const struct {
        const char* name;
        bool with_the_key;
        size_t burst;
    } typings[] = {{"with the key, four a tick", true, 4}, {"four a tick", false, 4}, {"one a tick", false, 1}};
    for (int ms : {50, 67, 100}) {
        for (bool in_menu : {true, false}) {
            for (const auto& typing : typings) {
                SCOPED_TRACE(std::to_string(ms) + " ms, cursor " + (in_menu ? "in the menu" : "outside it") + ", " +
                             typing.name);
                r_.Stop();
                r_.executed.clear();
                std::string error;
                ASSERT_TRUE(r_.Start(false, "StAubin", &error)) << error;
                r_.session->SetMsPerTurn(ms);
                r_.rig.Options().auto_orders_menu = 1;
                Open();
                r_.ClickAt(23 + 50 * 1 + 20, 678);  // another group: its menu opens
                ASSERT_EQ(Top(), &g_orders_menu);
                if (in_menu) r_.Hover(100, 150);
                else r_.Hover(400, 300);
                r_.rig.Device().Tap(kEnter);
                size_t at = 0;
                if (!typing.with_the_key) {
                    r_.Turn();
                    ASSERT_TRUE(S().chat_open);
                }
                while (at < text.size()) {
                    ASSERT_TRUE(r_.rig.Device().Type(text.substr(at, typing.burst)));
                    at += typing.burst;
                    r_.Turn();
                }
                r_.Turns(3);
                EXPECT_EQ(std::string(S().ChatLine()->GetText().c_str()), text);
                EXPECT_EQ(g_order_builder->Mode(), kModeNone);
                EXPECT_EQ(Top(), &g_orders_menu) << "the menu stays";
                r_.Tap(kEnter);
                EXPECT_FALSE(S().chat_open);
                r_.Turns(25);
                EXPECT_EQ(r_.Executed("EventPauseGame p0"), 0);
                ASSERT_EQ(r_.Executed("Chat p0"), 1);
                ASSERT_EQ(r_.session->GetChatLogSize(), 1);
                EXPECT_EQ(std::string(r_.session->GetChatLogEntry(0)->GetText().c_str()), text);
            }
        }
    }
}

// ---------------------------------------------------------------- pop-ups

TEST_F(BattleScreen, TheStartSwitchActsOnce) {
    Open();
    r_.ClickAt(811, 751);
    r_.ClickAt(811, 751);
    r_.Turns(25);
    EXPECT_EQ(r_.Executed("EventStartGame p0"), 1);
    EXPECT_FALSE(S().GetGadget(InGameScreen::kStartSwitch)->enabled);
}

TEST_F(BattleScreen, TheOrdersMenuIsTallerInDeploymentAndShrinksAfterTheStart) {
    r_.rig.Options().auto_orders_menu = 1;
    Open();
    r_.ClickAt(23 + 50 * 1 + 20, 678);  // another group: its menu opens
    ASSERT_EQ(Top(), &g_orders_menu);
    EXPECT_EQ(g_orders_menu.background, 1);
    EXPECT_FALSE(g_orders_menu.GetGadget(6)->hidden);
    // A click outside the menu reaches the battle screen; the menu stays.
    r_.ClickAt(23 + 50 * 2 + 20, 678);
    EXPECT_EQ(S().selected_icon, 2);
    EXPECT_EQ(Top(), &g_orders_menu);
    r_.ClickAt(811, 751);
    ASSERT_TRUE(r_.RunUntil([&] { return r_.session->CurrentPhase() == kPhaseBattle; }));
    r_.Turn();
    EXPECT_EQ(g_orders_menu.background, 0);
    EXPECT_TRUE(g_orders_menu.GetGadget(6)->hidden);
    EXPECT_FALSE(g_orders_menu.GetGadget(6)->enabled);
    // A button starts its mode for the acting unit and closes the menu.
    r_.ClickAt(100, 127);
    EXPECT_EQ(g_order_builder->Mode(), kModeCaution);
    EXPECT_EQ(g_order_builder->Unit(), g_input_controller->GetSelectedUnit());
    EXPECT_EQ(Top(), &S());
}

TEST_F(BattleScreen, TheBriefingShowsOnceThePauseExecutedAndClosesOnceTheUnpauseDid) {
    Open();
    StartBattle();
    r_.ClickAt(753, 751);
    EXPECT_TRUE(g_briefing_pending || r_.session->Paused());
    EXPECT_EQ(Top(), &S()) << "not before the pause executed";
    ASSERT_TRUE(r_.RunUntil([&] { return Top() == &g_in_game_briefing; }));
    EXPECT_TRUE(r_.session->Paused());
    const std::string text = dynamic_cast<HG_UI::TextEdit*>(g_in_game_briefing.GetGadget(0))->GetText().c_str();
    EXPECT_NE(text.find("St. Aubin"), std::string::npos) << text;
    r_.ClickAt(510, 490);
    EXPECT_EQ(g_in_game_briefing.choice, 1);
    EXPECT_EQ(Top(), &g_in_game_briefing) << "until the unpause executed";
    ASSERT_TRUE(r_.RunUntil([&] { return Top() == &S(); }));
    EXPECT_FALSE(r_.session->Paused());
}

// The briefing's OK asks for an unpause that takes a frame's round trip:
// the START clicked meanwhile starts the battle, P beside the box pauses
// again, and the box itself still takes its own clicks.
TEST_F(BattleScreen, WhatIsClickedAsTheBriefingClosesIsTaken) {
    Open();
    r_.ClickAt(753, 751);
    ASSERT_TRUE(r_.RunUntil([&] { return Top() == &g_in_game_briefing; }));
    r_.ClickAt(510, 490);
    ASSERT_EQ(Top(), &g_in_game_briefing);
    ASSERT_TRUE(r_.session->Paused()) << "the unpause has not executed yet";
    r_.ClickAt(400, 400);  // on the box: neither the battlefield nor the panel
    EXPECT_EQ(g_order_builder->Mode(), kModeNone);
    r_.ClickAt(811, 751);
    ASSERT_TRUE(
        r_.RunUntil([&] { return r_.BattleClockMoved(); }))
        << "the START clicked before the unpause executed was lost";
    EXPECT_FALSE(r_.session->Paused());
    EXPECT_EQ(Top(), &S());

    r_.ClickAt(753, 751);
    ASSERT_TRUE(r_.RunUntil([&] { return Top() == &g_in_game_briefing; }));
    r_.ClickAt(510, 490);
    ASSERT_TRUE(r_.session->Paused());
    r_.Hover(300, 150);
    r_.Tap(kP);
    r_.Turns(30);
    EXPECT_TRUE(r_.session->Paused()) << "P after OK pauses again";
    EXPECT_EQ(Top(), &S());
}

// A training course opens its briefing by itself at its start, once; a
// battle does not.
TEST_F(BattleScreen, ACoursesBriefingOpensByItselfAtItsStart) {
    for (const bool training : {false, true}) {
        SCOPED_TRACE(training ? "a course" : "a battle");
        g_scenario->training = training;
        Open();
        r_.Turns(40);
        EXPECT_EQ(Top() == &g_in_game_briefing, training);
        EXPECT_EQ(r_.session->Paused(), training);
        if (training) {
            r_.ClickAt(510, 490);
            ASSERT_TRUE(r_.RunUntil([&] { return Top() == &S(); }));
            EXPECT_FALSE(r_.session->Paused());
            r_.Turns(30);
            EXPECT_EQ(Top(), &S()) << "once";
        }
        g_interface_controller->PopAll();
        if (S().set_up) S().Close();
        r_.session->SetPaused(false);
        r_.Turns(2);
    }
    g_scenario->training = false;
}

TEST_F(BattleScreen, NoBriefingOnceTheBattleIsOver) {
    Open();
    StartBattle();
    r_.ClickAt(753, 751);
    S().battle_over = 1;
    r_.Turns(30);
    EXPECT_EQ(r_.rig.Options().show_minimap, r_.rig.Options().show_minimap);
    EXPECT_NE(Top(), &g_in_game_briefing);
}

TEST_F(BattleScreen, TheSurrenderBoxNeverPauses) {
    Open();
    StartBattle();
    const int32_t before = int32_t(r_.session->GameTimeMs());
    r_.Tap(kEsc);
    ASSERT_EQ(Top(), &g_surrender_box);
    r_.Turns(20);
    EXPECT_FALSE(r_.session->Paused());
    EXPECT_GT(int32_t(r_.session->GameTimeMs()), before);
}

// ---------------------------------------------------------------- the panel

std::vector<soldier*> Eligible(const full_group& g, int side) {
    std::vector<soldier*> out;
    for (soldier* u = g.first_unit; u; u = u->next(kGroupLink))
        if (!(u->kind >= 1 && u->kind <= 3) && u->side == side) out.push_back(u);
    return out;
}

TEST_F(BattleScreen, IconsShowTheLocalSidesGroupsWithTheirPictures) {
    Open();
    int expected = 0;
    for (full_group* g = g_scenario->group_list; g; g = g->next) {
        if (g->side != 0) continue;
        ASSERT_LT(expected, InGameScreen::kIcons);
        EXPECT_EQ(S().IconGroup(expected), g->index);
        const int icon = group_type_table->rows[g->type_row][19];
        const HG_UI::Gadget* gadget = S().IconGadget(expected);
        ASSERT_EQ(gadget->pictures.size(), 4u);
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(gadget->pictures[size_t(s)]->IsLoaded()) << icon << " state " << s;
        ++expected;
    }
    EXPECT_EQ(S().IconCount(), expected);
    EXPECT_EQ(S().IconGroup(expected), -1);
    EXPECT_EQ(S().selected_icon, 0);
}

TEST_F(BattleScreen, RowsReadRankAndNameTheFirstFitManIsSelected) {
    Open();
    static const char* const kRanks[2][8] = {{"Pvt.", "Cpl.", "Sgt.", "SSt.", "MSt.", "SLt.", "FLt.", "Cpt."},
                                             {"Sch.", "Ogf.", "Uo.", "Fw.", "Sfw.", "Ltt.", "OLt.", "Hpt."}};
    for (int icon = 0; icon < S().IconCount(); ++icon) {
        S().SelectGroupIcon(icon);
        const full_group& g = *g_groups[S().IconGroup(icon)];
        const std::vector<soldier*> men = Eligible(g, 0);
        for (int slot = 0; slot < InGameScreen::kSlots; ++slot) {
            if (slot >= int(men.size())) {
                EXPECT_EQ(S().SlotUnit(slot), -1);
                EXPECT_EQ(S().RowText(slot), "");
                continue;
            }
            const soldier* u = men[size_t(slot)];
            EXPECT_EQ(S().SlotUnit(slot), u->index);
            EXPECT_EQ(S().RowText(slot), std::string(kRanks[0][u->facts.rank]) + " " + u->name());
        }
    }
    // Nobody fit or wounded: slot 0 and its man.
    S().SelectGroupIcon(0);
    const full_group& g0 = *g_groups[S().IconGroup(0)];
    for (soldier* u : Eligible(g0, 0)) u->state = kDown;
    S().DeselectGroup();
    S().SelectGroupIcon(0);
    EXPECT_EQ(S().selected_slot, 0);
    EXPECT_EQ(S().selected_soldier, Eligible(g0, 0)[0]);
    for (soldier* u : Eligible(g0, 0)) u->state = kFit;
    // The second man wounded, the first dead: the wounded one acts.
    Eligible(g0, 0)[0]->state = kDead;
    Eligible(g0, 0)[1]->state = kWounded;
    S().DeselectGroup();
    S().SelectGroupIcon(0);
    EXPECT_EQ(S().selected_slot, 1);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), Eligible(g0, 0)[1]);
    EXPECT_EQ(g_orders_menu.acting_unit, Eligible(g0, 0)[1]);
}

TEST_F(BattleScreen, TheFirstTwelveEligibleMenAreShownTheThirteenthHasNoSlot) {
    Open();
    // Two squads' men chained as one group for the test.
    full_group& a = *g_groups[S().IconGroup(0)];
    full_group& b = *g_groups[S().IconGroup(1)];
    soldier* last = a.first_unit;
    while (last->next(kGroupLink)) last = last->next(kGroupLink);
    last->links[kGroupLink] = b.first_unit;
    std::vector<soldier*> men = Eligible(a, 0);
    ASSERT_GT(men.size(), 12u);
    S().DeselectGroup();
    S().SelectGroupIcon(0);
    for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(S().SlotUnit(slot), men[size_t(slot)]->index);
    // The thirteenth man of a group shown selects his group and no slot.
    const int old_group = men[12]->group;
    men[12]->group = a.index;
    S().SelectSoldier(men[12]->index);
    EXPECT_EQ(S().selected_icon, 0);
    EXPECT_EQ(S().selected_slot, -1);
    EXPECT_EQ(S().selected_soldier, men[12]);
    men[12]->group = old_group;
    last->links[kGroupLink] = nullptr;
}

TEST_F(BattleScreen, SelectSoldierFindsIconAndSlotACrewmanTakesSlotZero) {
    Open();
    for (int icon = S().IconCount() - 1; icon >= 0; --icon) {
        const full_group& g = *g_groups[S().IconGroup(icon)];
        const std::vector<soldier*> men = Eligible(g, 0);
        if (men.size() < 2) continue;
        S().SelectSoldier(men[1]->index);
        EXPECT_EQ(S().selected_icon, icon);
        EXPECT_EQ(S().selected_slot, 1);
        EXPECT_EQ(S().selected_soldier, men[1]);
    }
    bool crew_seen = false;
    for (int icon = 0; icon < S().IconCount(); ++icon) {
        const full_group& g = *g_groups[S().IconGroup(icon)];
        for (soldier* u = g.first_unit; u; u = u->next(kGroupLink)) {
            if (u->kind < 1 || u->kind > 3) continue;
            S().SelectSoldier(u->index);
            EXPECT_EQ(S().selected_icon, icon);
            EXPECT_EQ(S().selected_slot, 0);
            crew_seen = true;
        }
    }
    EXPECT_TRUE(crew_seen) << "St. Aubin's Americans bring a Sherman";
    S().SelectSoldier(-1);
    S().SelectSoldier(kBattleRecords + 5);
}

TEST_F(BattleScreen, AVehicleGroupActsThroughItsFirstUnit) {
    Open();
    for (int icon = 0; icon < S().IconCount(); ++icon) {
        const full_group& g = *g_groups[S().IconGroup(icon)];
        const int type_class = group_type_table->rows[g.type_row][22];
        S().SelectGroupIcon(icon);
        if (type_class >= 8 && type_class != 17) EXPECT_EQ(g_input_controller->GetSelectedUnit(), g.first_unit) << icon;
        else EXPECT_EQ(g_input_controller->GetSelectedUnit(), S().selected_soldier) << icon;
    }
}

TEST_F(BattleScreen, ReclickingTheSelectedSlotFollowsTheActingUnit) {
    r_.rig.Options().auto_orders_menu = 0;
    Open();
    BattleCamera().ClearFollow();
    r_.ClickAt(12 + 80, 589 + 36 + 18);  // slot 1
    EXPECT_EQ(S().selected_slot, 1);
    EXPECT_EQ(BattleCamera().FollowedUnit(), nullptr);
    r_.ClickAt(12 + 80, 589 + 36 + 18);
    EXPECT_EQ(BattleCamera().FollowedUnit(), g_input_controller->GetSelectedUnit());
    EXPECT_EQ(Top(), &S()) << "no orders menu without the option";
}

struct OrderIconCase {
    int order_type;
    int state;
};

TEST_F(BattleScreen, RefreshMapsOrdersLightsAndIndicators) {
    Open();
    const full_group& g = *g_groups[S().IconGroup(0)];
    r_.Turn();
    // A fresh group stands at full strength in state 0.
    EXPECT_EQ(S().StatusGadget(0)->state, 1);
    EXPECT_EQ(S().StrengthGadget(0)->state, 1);
    EXPECT_EQ(S().IconGadget(0)->state, 1);
    EXPECT_EQ(S().IconGadget(1)->state, 0);
    struct Light {
        int strength, out, group_state, status, strength_state;
    };
    full_group& m = *g_groups[S().IconGroup(0)];
    const int full = m.base_value;
    for (const Light& l : std::vector<Light>{{full, 0, 0, 1, 1}, {full / 2, 0, 1, 2, 2}, {full / 2, 0, 2, 4, 2},
                                             {full / 2, 0, 3, 3, 2}, {full / 2, 0, 4, 5, 2}, {full / 2, 0, 5, 3, 2},
                                             {0, 2, 0, 5, 3}, {0, 5, 0, 6, 3}}) {
        m.strength_value = l.strength;
        m.out_state = l.out;
        m.orders.state = l.group_state;
        S().RefreshPanel();
        EXPECT_EQ(S().StatusGadget(0)->state, l.status) << l.strength << " " << l.out << " " << l.group_state;
        EXPECT_EQ(S().StrengthGadget(0)->state, l.strength_state);
        EXPECT_EQ(S().IconGadget(0)->state, l.out ? 3 : 1);
    }
    m.out_state = 0;
    m.orders.state = 0;
    m.strength_value = full;
    // The indicators of the first man.
    soldier& u = *g_soldiers[S().SlotUnit(0)];
    struct Row {
        int state, morale_state, morale, health;
    };
    for (const Row& row : std::vector<Row>{{kFit, 0, 1, 1}, {kWounded, 6, 7, 2}, {kDown, 3, 4, 3}, {kDead, 2, 8, 4}}) {
        u.state = row.state;
        u.morale_state = row.morale_state;
        S().RefreshPanel();
        EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kMorale)->state, row.morale);
        EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kHealth)->state, row.health);
    }
    u.state = kFit;
    u.ammo[kGrenadeSlot][0] = 0, u.ammo[kGrenadeSlot][1] = 2, u.ammo[kGrenadeSlot][3] = 0;
    S().RefreshPanel();
    EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kGrenade)->state, 1);
    EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kSmokeGrenade)->state, 0);
    u.ammo[kGrenadeSlot][1] = 0, u.ammo[kGrenadeSlot][3] = 1;
    S().RefreshPanel();
    EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kGrenade)->state, 0);
    EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kSmokeGrenade)->state, 1);
    // The weapon picture and the ammunition by type.
    const int weapon = S().IndicatorGadget(0, InGameScreen::kWeaponPicture)->state;
    EXPECT_GT(weapon, 0);
    for (int type = 0; type < 6; ++type) {
        u.forced_kind = type;
        S().RefreshPanel();
        EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kAmmunition)->state, type < 5 ? type + 1 : 0);
    }
    // A weapon whose picture the side did not carry at the start: no picture, no ammunition.
    const int slot = u.get_active_weapon_slot();
    weapon_instance& w = *g_weapon_instances[u.weapon_slots[slot]];
    const int kept = w.weapon_row;
    int foreign = -1;
    for (int row = 0; row < weapon_table->count && foreign < 0; ++row)
        if (S().WeaponPictureState(weapon_table->rows[row][weapon_word::kPicture]) == 0) foreign = row;
    ASSERT_GE(foreign, 0);
    w.weapon_row = foreign;
    u.forced_kind = 0;
    S().RefreshPanel();
    EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kWeaponPicture)->state, 0);
    EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kAmmunition)->state, 0);
    w.weapon_row = kept;
    (void)g;
}

// A man throwing a grenade, or at bare hands, still carries his rifle: the
// card shows it, never "Hand grenade" without a picture.
TEST_F(BattleScreen, TheCardKeepsTheCarriedWeaponThroughAThrowAndBareHands) {
    Open();
    soldier& u = *g_soldiers[S().SlotUnit(0)];
    S().RefreshPanel();
    const int carried = u.get_active_weapon_slot();
    ASSERT_LT(carried, kWeaponSlots);
    const int picture = S().IndicatorGadget(0, InGameScreen::kWeaponPicture)->state;
    ASSERT_GT(picture, 0);
    const int32_t forced = u.forced_slot, firing_slot = u.firing_slot, preferred = u.preferred_slot;
    const uint8_t firing = u.firing;
    struct Hands {
        const char* name;
        int32_t forced, firing_slot, preferred;
        uint8_t firing;
    };
    for (const Hands& h : {Hands{"throwing", -1, kGrenadeSlot, -1, 1}, Hands{"a grenade forced", kGrenadeSlot, -1, -1, 0},
                           Hands{"bare hands preferred", -1, -1, kGrenadeSlot + 1, 0},
                           Hands{"fighting hand to hand", -1, kGrenadeSlot + 1, -1, 1}}) {
        SCOPED_TRACE(h.name);
        u.forced_slot = h.forced;
        u.firing_slot = h.firing_slot;
        u.preferred_slot = h.preferred;
        u.firing = h.firing;
        ASSERT_GE(u.get_active_weapon_slot(), kGrenadeSlot);
        S().RefreshPanel();
        EXPECT_EQ(CardWeaponSlot(u), carried);
        EXPECT_EQ(S().IndicatorGadget(0, InGameScreen::kWeaponPicture)->state, picture);
    }
    u.forced_slot = forced;
    u.firing_slot = firing_slot;
    u.preferred_slot = preferred;
    u.firing = firing;
}

TEST_F(BattleScreen, SupportButtonsFollowTheLocalPlayersSupport) {
    Open();
    // St. Aubin's Americans: artillery and air, no naval guns.
    EXPECT_TRUE(S().GetGadget(InGameScreen::kArtilleryButton)->enabled);
    EXPECT_TRUE(S().GetGadget(InGameScreen::kAirButton)->enabled);
    EXPECT_FALSE(S().GetGadget(InGameScreen::kNavalButton)->enabled);
    for (int k = 0; k < 4; ++k) g_scenario->support[0][k] = 0;
    r_.Turn();
    EXPECT_FALSE(S().GetGadget(InGameScreen::kArtilleryButton)->enabled);
    EXPECT_TRUE(S().GetGadget(InGameScreen::kAirButton)->enabled);
    r_.ClickAt(927, 751);
    EXPECT_EQ(g_order_builder->Mode(), kModeAir);
}

// An order for a group that is out is cancelled on the tick it begins, so
// with such a group selected the support buttons are dark and take no
// click; another group selected, they light again.
TEST_F(BattleScreen, SupportButtonsAreDarkWhileTheSelectedGroupIsOut) {
    Open();
    StartBattle();
    full_group& out = *g_groups[S().IconGroup(1)];
    out.out_state = 5;
    S().SelectGroupIcon(1);
    r_.Turn();
    for (int button : {InGameScreen::kArtilleryButton, InGameScreen::kAirButton})
        EXPECT_FALSE(S().GetGadget(unsigned(button))->enabled) << button;
    r_.ClickAt(869, 751);
    r_.Turn();
    EXPECT_FALSE(g_order_builder->IsActive());
    S().SelectGroupIcon(0);
    r_.Turn();
    for (int button : {InGameScreen::kArtilleryButton, InGameScreen::kAirButton})
        EXPECT_TRUE(S().GetGadget(unsigned(button))->enabled) << button;
    EXPECT_FALSE(S().GetGadget(InGameScreen::kNavalButton)->enabled) << "no naval guns to light";
    r_.ClickAt(869, 751);
    r_.Turn();
    EXPECT_EQ(g_order_builder->Mode(), kModeArtillery);
    g_order_builder->Cancel();
    out.out_state = 0;
}

// Orders to a group that is out (an order key, a support button, an order
// the orders menu started) give nothing, and the HUD says the group is out;
// its men's cards show no weapon, rounds or grenades.
TEST_F(BattleScreen, AnOutGroupsOrdersSayItIsOutAndItsCardsShowOut) {
    Open();
    StartBattle();
    full_group& out = *g_groups[S().IconGroup(1)];
    const std::string said =
        OrderBuilderClass::RefusalText(Group_data_base::get_name(out.type_row), kRefusalOut);
    EXPECT_EQ(said, Group_data_base::get_name(out.type_row) + " is out of the battle");
    S().SelectGroupIcon(1);
    r_.Turn();
    S().RefreshPanel();
    ASSERT_GT(S().IndicatorGadget(0, InGameScreen::kWeaponPicture)->state, 0) << "in the battle, a weapon";
    out.out_state = 5;
    r_.Turn();
    const struct {
        const char* name;
        std::function<void()> give;
    } cases[] = {
        {"an order key", [&] { r_.Tap(kX); }},
        {"a dark support button", [&] { r_.ClickAt(869, 751); }},
        {"the orders menu's order", [&] {
             g_order_builder->Begin(kModeFire, g_input_controller->GetSelectedUnit());
             r_.Turn();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_order_builder->ForgetBattle();
        c.give();
        r_.Turn();
        EXPECT_FALSE(g_order_builder->IsActive());
        EXPECT_EQ(g_order_builder->PendingCount(), 0);
        EXPECT_EQ(g_order_builder->Notice(), said);
    }
    S().RefreshPanel();
    for (int slot = 0; slot < InGameScreen::kSlots; ++slot) {
        if (S().SlotUnit(slot) < 0) continue;
        for (int k : {InGameScreen::kWeaponPicture, InGameScreen::kAmmunition, InGameScreen::kGrenade,
                      InGameScreen::kSmokeGrenade, InGameScreen::kAntiTank})
            EXPECT_EQ(S().IndicatorGadget(slot, k)->state, 0) << slot << " " << k;
    }
    out.out_state = 0;
    S().RefreshPanel();
    EXPECT_GT(S().IndicatorGadget(0, InGameScreen::kWeaponPicture)->state, 0);
}

// The card shows every kind of round the weapon carries: beside the kind
// chosen (its picture and count), the others as "HE 6".
TEST_F(BattleScreen, TheCardListsTheWeaponsOtherRounds) {
    Open();
    soldier& u = *g_soldiers[S().SlotUnit(0)];
    const int slot = CardWeaponSlot(u);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, kAmmoSlots);
    int32_t kept[kAmmoKinds];
    std::copy(u.ammo[slot], u.ammo[slot] + kAmmoKinds, kept);
    const struct {
        std::array<int32_t, kAmmoKinds> rounds;
        int shown;
        const char* others;
    } cases[] = {
        {{0, 6, 0, 3, 0}, 3, "HE 6"},        // the mortar after a smoke order
        {{0, 6, 0, 3, 0}, 1, "SK 3"},
        {{0, 0, 0, 3, 0}, 3, ""},            // the HE gone
        {{5, 10, 0, 0, 2}, 0, "HE 10 SC 2"},
        {{40, 0, 0, 0, 0}, 0, ""},           // a rifle
    };
    for (const auto& c : cases) {
        std::copy(c.rounds.begin(), c.rounds.end(), u.ammo[slot]);
        EXPECT_EQ(OtherRoundsText(u, slot, c.shown), c.others);
    }
    std::copy(kept, kept + kAmmoKinds, u.ammo[slot]);
}

TEST_F(BattleScreen, AJumpMapClickMovesTheCameraKeepingItsHeight) {
    r_.rig.Options().show_minimap = 1;
    Open();
    r_.rig.Look({100.0f, itest::InterfaceRig::Ground(100.0f, 100.0f) + 30.0f, 100.0f}, 0.0f, 0.5f);
    r_.ClickAt(839 + 90, 5 + 45);
    const kit::V3d eye = BattleCamera().GetPosition();
    const float x = 90.0f * battle_extents().extent_x / 180.0f, z = 45.0f * battle_extents().extent_z / 180.0f;
    EXPECT_NEAR(eye.x, x, 0.01f);
    EXPECT_NEAR(eye.z, z, 0.01f);
    EXPECT_NEAR(eye.y - itest::InterfaceRig::Ground(x, z), 30.0f, 0.5f);
    EXPECT_EQ(g_order_builder->Mode(), kModeNone) << "the map's click is the HUD's";
}

// The computer player's set-up leaves the eye following one of our men, as
// at the first tick of every battle: the click takes it away from him.
TEST_F(BattleScreen, AJumpMapClickMovesTheCameraOffTheFollowedManFromTheFirstTick) {
    r_.rig.Options().show_minimap = 1;
    r_.step_battle = true;
    Open();
    StartBattle();
    ASSERT_NE(GetBattleViewLink(), nullptr);
    GetBattleViewLink()->JumpToNextUnit();
    ASSERT_TRUE(BattleCamera().FollowOn());
    ASSERT_NE(BattleCamera().FollowedUnit(), nullptr);
    r_.ClickAt(839 + 150, 5 + 30);
    r_.Turns(10);
    const kit::V3d eye = BattleCamera().GetPosition();
    EXPECT_NEAR(eye.x, 150.0f * battle_extents().extent_x / 180.0f, 0.01f);
    EXPECT_NEAR(eye.z, 30.0f * battle_extents().extent_z / 180.0f, 0.01f);
}

TEST_F(BattleScreen, CloseForgetsTheBuildItsPendingOrdersAndTheActingUnit) {
    Open();
    StartBattle();
    r_.Tap(kZ);
    ASSERT_TRUE(g_order_builder->IsActive());
    g_interface_controller->PopAll();
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_EQ(g_order_builder->PendingCount(), 0);
    EXPECT_EQ(g_input_controller->GetSelectedUnit(), nullptr);
}

// ---------------------------------------------------------------- two machines

// The battle screen's program hosts over a line in memory; a test machine,
// "Monty", is the client. While `peer_away` the client runs no step. The
// program's clock moves a turn's length each turn.
class NetworkedBattleScreen : public testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock_);
        r_.transport = &line_.First();
        std::string error;
        ASSERT_TRUE(r_.Start(false, "StAubin", &error)) << error;
        SetStrategicLink(&map_);
        peer_ = std::make_unique<nettest::TestMachine>(&line_.Second(), 5000);
        peer_->options.player_name = "Monty";
        r_.each_turn = [this] {
            clock_.AdvanceMs(67);
            if (!peer_away_) peer_->Run(1);
        };
        r_.players.SetPlayerName(0, "Ike");
        ASSERT_TRUE(r_.session->HostSession());
        ASSERT_TRUE(peer_->session->JoinSession("127.0.0.1"));
        ASSERT_TRUE(r_.RunUntil([&] { return r_.session->Networked() && Both(kPhaseSetup); }));
        r_.session->SetPhase(kPhaseDeployment);
        peer_->session->SetPhase(kPhaseDeployment);
        ASSERT_TRUE(r_.RunUntil([&] { return Both(kPhaseDeployment); }));
        ASSERT_TRUE(r_.Open(kPhaseDeployment));
    }
    void TearDown() override {
        r_.each_turn = nullptr;
        r_.Stop();
        platform::SetClock(nullptr);
        if (GetStrategicLink() == &map_) SetStrategicLink(nullptr);
    }
    bool Both(int32_t phase) const {
        return r_.session->CurrentPhase() == phase && peer_->session->CurrentPhase() == phase;
    }
    InGameScreen& S() { return g_in_game_screen; }

    platform::FakeClock clock_;
    MemoryLine line_;  // before the rig: the session ends before the line goes
    BattleScreenRig r_;
    HoldingMap map_;
    std::unique_ptr<nettest::TestMachine> peer_;
    bool peer_away_ = false;
};

// The battle stands still for the other machine: after 3 s the screen says
// whom it waits for, and the line goes when play goes on.
TEST_F(NetworkedBattleScreen, AfterThreeSecondsOfWaitingTheScreenNamesTheOtherPlayer) {
    r_.Turns(20);
    EXPECT_EQ(S().WaitingLine(), "");
    peer_away_ = true;
    // 2 s: a short stall says nothing.
    r_.Turns(30);
    ASSERT_TRUE(r_.session->Stalled());
    EXPECT_EQ(S().WaitingLine(), "");
    r_.Turns(45);
    EXPECT_EQ(S().WaitingLine(), "Waiting for Monty");
    peer_away_ = false;
    EXPECT_TRUE(r_.RunUntil([&] { return S().WaitingLine().empty(); }, 30));
    EXPECT_TRUE(r_.session->Networked());
}

// START while the other machine stands still shows the wait at once, with
// a cancel that leaves the game; the box goes once both have started.
TEST_F(NetworkedBattleScreen, StartWhileTheOtherIsAwayShowsTheWaitAtOnce) {
    r_.Turns(20);
    peer_away_ = true;
    r_.Turns(20);
    const size_t before = r_.screens.boxes.size();
    r_.ClickAt(811, 751);
    ASSERT_EQ(r_.screens.boxes.size(), before + 1) << "nothing shown until the other is back";
    EXPECT_EQ(r_.screens.boxes.back(), "Waiting for other player to finish deployment...");
    EXPECT_EQ(r_.screens.last_style, kBoxCancel | kBoxWait);
    EXPECT_EQ(r_.screens.last_cancel, BoxAction::AbortNetworkGame);
    peer_away_ = false;
    peer_->session->StartGame();
    EXPECT_TRUE(
        r_.RunUntil([&] { return r_.BattleClockMoved(); }, 100));
}

class TwoMachineEnd : public nettest::NetTest {
protected:
    MemoryLine line;
    nettest::TestMachine host{&line.First(), 1000};
    nettest::TestMachine client{&line.Second(), 5000};
    void Tick() {
        host.Run(1);
        client.Run(1);
    }
};

TEST_F(TwoMachineEnd, TheHostSendsTheFinalStatesTheClientNoneBothEnd) {
    ASSERT_TRUE(host.session->HostSession());
    ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
    host.players.SetHostMode();
    client.players.SetClientMode();
    bool joined = false;
    for (int i = 0; i < 200 && !joined; ++i) {
        Tick();
        joined = host.session->CurrentPhase() == kPhaseSetup && client.session->CurrentPhase() == kPhaseSetup;
    }
    ASSERT_TRUE(joined);
    host.session->EnterPhase(kPhaseBattle);
    client.session->EnterPhase(kPhaseBattle);
    auto syncs = [](const SessionManager& s) {
        int n = 0;
        for (int i = 0; i < s.Queue(kPhaseBattle).Count(); ++i) n += s.Queue(kPhaseBattle).GetAt(i)->Is<DataSync>();
        return n;
    };
    QueueBattleEnd(*host.session);
    QueueBattleEnd(*client.session);
    EXPECT_EQ(syncs(*host.session), 1);
    EXPECT_EQ(syncs(*client.session), 0);
    // Both end-of-battle events and the host's states travel in the frames.
    for (int i = 0; i < 60; ++i) Tick();
    EXPECT_NE(host.recorder.Joined().find("OnEndBattle"), std::string::npos) << host.recorder.Joined();
    EXPECT_NE(client.recorder.Joined().find("OnEndBattle"), std::string::npos) << client.recorder.Joined();
}

}  // namespace
