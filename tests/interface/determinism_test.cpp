// Nothing of the interface feeds the battle: a battle played with the
// camera moved by keys and the wheel, units selected and followed, orders
// begun and cancelled, the markers and craters drawn and the eye jumping
// between units computes the same digest on every turn as the same battle
// played without a look at it, and leaves both generators and their
// counters where that one left them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/shell_holes.h"
#include "game/battle_life.h"
#include "interface/camera.h"
#include "interface/crater_decals.h"
#include "interface/input_controller.h"
#include "interface/order_builder.h"
#include "interface/unit_markers.h"
#include "interface_rig.h"
#include "net/net.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "platform/input.h"
#include "platform/rand.h"
#include "util/app_state.h"
#include "util/random_draws.h"
#include "util/session_link.h"

namespace {

struct Played {
    std::vector<uint64_t> digests;
    std::vector<BattleDigest> full;  // by part
    uint32_t crt = 0, kit = 0;
    RandomDrawCounters draws;
};

// One battle of 120 turns with the same orders and the same burst; with
// `look`, a player watches and fiddles all the while.
Played Play(bool look) {
    Played out;
    itest::InterfaceRig rig;
    std::string error;
    EXPECT_TRUE(rig.Start(false, &error)) << error;
    // Both machines start the battle from the same seed.
    seed_random_draws(4242);
    EXPECT_TRUE(rig.LoadBattle("StAubin"));
    HG_Net::RegisterClasses();
    HG_Net::SessionManager session;
    SetSessionLink(&session);
    session.EnterPhase(HG_Net::kPhaseBattle);
    const RandomDrawCounters at_start = g_random_draws;
    g_scenario->start_battle();
    const int ours = itest::UnitsOf(0)[0]->group;
    for (int turn = 0; turn < 120; ++turn) {
        if (turn == 5) {
            session.PostOrder(new HG_Net::OrderMove(session, 0, ours, HG_Net::kMoveMarch, false, {150.0f, 0.0f, 150.0f}));
            session.PostOrder(
                new HG_Net::OrderDefend(HG_Net::kPhaseBattle, session.NextFrameTurn(), 0, ours + 1, false));
        }
        if (turn == 40) {
            const float at[3] = {170.0f, 10.0f, 160.0f};
            g_shell_hole->AddHole(at, 2, 0.5f, 20.0f, true);
            g_shell_hole->AddHole(at, 0, 1.5f, 10.0f, false);
        }
        if (look) {
            FakeInputDevice& d = rig.Device();
            const uint8_t keys[] = {0x11, 0x1E, 0x13, 0x1B, 0x1A, 0x14};  // W, A, R, ], [, T
            const uint8_t key = keys[turn % 6];
            if (turn % 3 == 0) d.KeyDown(key);
            if (turn % 3 == 2) d.KeyUp(key);
            if (turn % 7 == 0) g_mouse_wheel.delta = int16_t(turn % 2 ? 240 : -120);
            if (turn % 11 == 0) g_input_controller->SetSelectedUnit(itest::UnitsOf(turn % 5)[0]);
            if (turn % 13 == 0) BattleCamera().JumpToNextUnit();
            if (turn % 17 == 3) d.KeyDown(platform::key::kSpace);
            if (turn % 17 == 9) d.KeyUp(platform::key::kSpace);
            if (turn % 9 == 1) g_order_builder->Begin(1 + turn % 10, g_input_controller->GetSelectedUnit());
            if (turn % 9 == 4) d.Click(1);  // the build thrown away
            if (turn % 9 == 6) g_order_builder->Cancel();
            d.MoveTo(300 + turn % 400, 200 + turn % 300);
        }
        rig.Tick();
        if (look) {
            g_soldier_markers->Render();
            g_shell_hole_decals->Render();
        }
        game_battle().Step({session.CurrentTurn(), session.GameTimeMs(), 67});
        session.Step();
        out.full.push_back(digest_battle({session.CurrentTurn(), session.GameTimeMs()}));
        out.digests.push_back(out.full.back().total());
    }
    out.crt = platform::CrtGenerator().State();
    out.kit = platform::KitGenerator().State();
    out.draws = g_random_draws;
    out.draws.kit -= at_start.kit;
    g_mouse_wheel = MouseWheelRecord{};
    SetSessionLink(nullptr);
    return out;
}

TEST(InterfaceLockstep, WatchingAndFiddlingChangeNothingOfTheBattle) {
    const Played plain = Play(false);
    const Played watched = Play(true);
    ASSERT_EQ(plain.digests.size(), watched.digests.size());
    for (size_t i = 0; i < plain.digests.size(); ++i) {
        std::string parts;  // what differs, for the message
        for (size_t k = 0; k < plain.full[i].parts.size(); ++k)
            if (!(plain.full[i].parts[k] == watched.full[i].parts[k])) parts += plain.full[i].parts[k].name + "; ";
        ASSERT_EQ(plain.digests[i], watched.digests[i]) << "turn " << i << ": " << parts;
    }
    EXPECT_EQ(plain.crt, watched.crt);
    EXPECT_EQ(plain.kit, watched.kit);
    EXPECT_EQ(plain.draws.first, watched.draws.first);
    EXPECT_EQ(plain.draws.second, watched.draws.second);
    EXPECT_EQ(plain.draws.kit, watched.draws.kit);
    // The craters drew from the kit's generator, the same in both; the men,
    // who now open fire and spot on their own, may draw from it too.
    EXPECT_GE(plain.draws.kit, 2);
}

}  // namespace
