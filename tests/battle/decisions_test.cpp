// The group's decision step and states, the units' answers to reports, the
// unit's own decisions (morale, ammunition, sectors, scores, stance) and
// the group's hand-over of a fallen man's weapon.
#include <gtest/gtest.h>

#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/influence.h"
#include "grid_fixture.h"
#include "platform/rand.h"
#include "unit_fixture.h"

namespace battletest {
namespace {

// Two groups of infantry on a flat 64 x 64 map (160 units a side), a
// session clock and the influence grids.
class DecisionTest : public UnitTables {
protected:
    // The whole set-up runs inside the battle because it writes the battle's globals. The map grid
    // is in place before the influence grids are created, and both groups exist before the side
    // lists are built.
    void SetUp() override {
        InGameBattle([&] {
            UnitTables::SetUp();
            grid_ = gridtest::FlatGrid(64);
            // A plain pointer into the grid that the fixture owns. It has to be cleared before the
            // fixture goes away.
            g_map_grid = &grid_->grid();
            create_influence_grids();
            // Starting well above 0 lets the tests set alert times a minute in the past without
            // reaching negative times.
            session_.time = 100000;
            HandTurn(session_.Now());
            g_scenario->started = g_scenario->clock_running = 1;
            us_ = &Group(101, 0);
            them_ = &Group(1201, 1);
            g_scenario->build_side_list(0);
            g_scenario->build_side_list(1);
            // The two groups stand 60 units apart along z, with the enemy on the side of the
            // larger z. The expected directions of retreat rest on this.
            PlaceAround(*us_, 80.0f, 80.0f);
            PlaceAround(*them_, 80.0f, 140.0f);
        });
    }
    // Takes things down in the reverse order of SetUp: the influence grids, then the pointer to
    // the map grid, then the tables of the base class.
    void TearDown() override {
        InGameBattle([&] {
            free_fine_influence();
            free_coarse_influence();
            g_map_grid = nullptr;
            UnitTables::TearDown();
        });
    }
    static int Count(full_group& g) {
        int n = 0;
        g.for_each_unit([&](soldier&) { ++n; });
        return n;
    }
    // Follows the group's links from the first man, counting from 0. The result is used without a
    // check, so the group must have more than i men.
    static soldier& Nth(full_group& g, int i) {
        soldier* u = g.first_unit;
        while (i-- > 0 && u) u = u->next(kGroupLink);
        return *u;
    }
    FakeSession session_;
    std::unique_ptr<OwnedMapGrid> grid_;
    full_group* us_ = nullptr;
    full_group* them_ = nullptr;
};

// ---------------------------------------------------------------- states

struct StateCase {
    const char* name;
    // As the tests use them: 0 normal, 1 falling back, 2 closing in, 3 retreating, 4 surrendered,
    // 5 eliminated.
    int state;
    // What has become of the group in the battle: 0 in play, 2 surrendered, 3 vehicle lost, 5
    // eliminated. It is a separate scale from the state above, although 5 means eliminated in
    // both.
    int out_state;
    bool alerted;
    int unit_morale;     // every unit's morale state before the step
    bool target;         // the state record names the enemy group
    int next;            // the state after the step
    int order_type;      // the own order chosen (-1 none)
    int morale;          // every fit unit's morale after (-1 unchanged)
    // The interval of the state timer in milliseconds: 15 seconds for the states in play and an
    // hour for the final one.
    int dwell;
    bool replan;
};

TEST_F(DecisionTest, TheStateTableWithItsOrdersMoraleAndDwell) {
    InGameBattle([&] {
        const StateCase cases[] = {
            {"quiet normal stays", 0, 0, false, 2, false, 0, -1, -1, 15000, false},
            {"closing in on a target stays", 2, 0, false, 0, true, 2, -1, -1, 15000, false},
            {"closing in without a target falls back", 2, 0, true, 2, false, 1, 3, 4, 15000, true},
            {"vehicle lost refused from 2: morale 0 again", 2, 3, false, 5, true, 2, 0, 0, 15000, true},
            {"vehicle lost in normal retreats", 0, 3, false, 2, false, 3, 0, 6, 15000, true},
            {"eliminated", 1, 5, false, 2, false, 5, -1, 6, 3600000, true},
            {"falling back, all broken, retreats", 1, 0, true, 6, false, 3, 0, 6, 15000, true},
            {"retreating stays without enemies near", 3, 0, false, 6, false, 3, -1, -1, 15000, false},
            {"final state wants nothing", 5, 5, false, 6, false, 5, -1, -1, 3600000, false},
        };
        for (const StateCase& c : cases) {
            SCOPED_TRACE(c.name);
            AIGroupOrderList& l = us_->orders;
            l.state = c.state;
            // Wipes what the case before left in the order record, so that each step starts only
            // from the values in its own row.
            l.previous_state = -1;
            l.replan = 0;
            l.target_group = c.target ? them_->index : -1;
            l.own.clear();
            us_->out_state = c.out_state;
            us_->alerted = c.alerted;
            // The alert is dated to this moment, so no case can count as a minute of quiet and
            // recover by accident.
            us_->alert_time = int32_t(session_.time);
            us_->threat_group = c.target ? them_ : nullptr;
            us_->for_each_unit([&](soldier& u) { u.set_morale_state(c.unit_morale); });
            // step_state picks the new state, and follow_orders then acts on it by choosing the
            // own order and clearing the replan flag. The checks below need both calls, in this
            // order.
            us_->step_state(battle_game_time());
            us_->follow_orders(handed_battle_turn());
            EXPECT_EQ(l.state, c.next);
            EXPECT_EQ(l.state_timer.interval, c.dwell);
            // -1 in the row makes no claim about the order, so the record is left unchecked there.
            if (c.order_type >= 0) {
                EXPECT_TRUE(l.own.set);
                EXPECT_EQ(l.own.type, c.order_type);
            }
            if (c.morale >= 0) us_->for_each_unit([&](soldier& u) {
                // Men who can no longer fight are passed over: the morale of a new state is
                // expected only of the fit and the wounded.
                if (u.fit_or_wounded()) {
                    EXPECT_EQ(u.morale_state, c.morale);
                }
            });
            EXPECT_FALSE(l.replan);  // follow_orders took it
            // Put back what the case changed.
            us_->out_state = 0;
            them_->out_state = 0;
            us_->for_each_team([](team& t) { t.team_state = 0; });
        }
    });
}

TEST_F(DecisionTest, PoorMoraleLeavesNormalAQuarterOfTheTimeAndOneInTwentyClosesIn) {
    InGameBattle([&] {
        us_->alerted = 1;
        us_->alert_time = int32_t(session_.time);
        us_->for_each_unit([](soldier& u) { u.set_morale_state(6); });
        // Forty seeds give a spread of rolls. A single seed would test only one branch.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            seed_random_draws(seed);
            // The test draws the two numbers itself first. It then seeds again, so that next_state
            // meets the same ones and the outcome can be worked out in advance.
            const int roll = counted_rand() % 1000;
            const int close = counted_rand() % 1000;
            // Both rolls run from 0 to 999. A first roll of 100 leaves normal, and then 49 closes
            // in (2) while 50 falls back (1). A first roll of 250 stays, which next_state reports
            // as -1.
            const int expected = roll < 250 ? (close < 50 ? 2 : 1) : -1;
            seed_random_draws(seed);
            us_->orders.state = 0;
            EXPECT_EQ(us_->next_state(battle_game_time()), expected) << seed;
            // The second number is drawn only if the first one led out of the normal state. The
            // count matters because an extra draw would shift what comes later from the same seed.
            EXPECT_EQ(g_random_draws.first, expected == -1 ? 1 : 2);
        }
        // Morale frozen: no roll at all.
        options_.morale_off = 1;
        seed_random_draws(1);
        EXPECT_EQ(us_->next_state(battle_game_time()), -1);
        EXPECT_EQ(g_random_draws.first, 0);
        // ...yet a lost vehicle and elimination still count.
        us_->out_state = 3;
        EXPECT_EQ(us_->next_state(battle_game_time()), 3);
        us_->out_state = 5;
        EXPECT_EQ(us_->next_state(battle_game_time()), 5);
    });
}

TEST_F(DecisionTest, GoodMoraleOrNoAlertNeverFallsBack) {
    InGameBattle([&] {
        // Even the worst morale does not count while the group is not alerted.
        us_->alerted = 0;
        us_->for_each_unit([](soldier& u) { u.set_morale_state(6); });
        EXPECT_FALSE(us_->wants_to_fall_back());
        us_->alerted = 1;
        us_->for_each_unit([](soldier& u) { u.set_morale_state(3); });
        seed_random_draws(1);
        EXPECT_FALSE(us_->wants_to_fall_back());
        // The morale test comes before the roll: a group in good spirits refuses without using up
        // a random number.
        EXPECT_EQ(g_random_draws.first, 0);
        // Half the group broken is enough, whatever the others.
        int i = 0;
        const int half = us_->initial_strength / 2;
        // The first half of the men are broken and the others at their best, so an average over
        // the group would not pass.
        us_->for_each_unit([&](soldier& u) { u.set_morale_state(i++ < half ? 6 : 0); });
        seed_random_draws(1);
        // The answer depends on the roll and is ignored. That one number was drawn is the proof
        // that the morale condition was met.
        us_->wants_to_fall_back();
        EXPECT_EQ(g_random_draws.first, 1);
    });
}

TEST_F(DecisionTest, RecoveryWaitsAMinuteAfterTheLastAlert) {
    InGameBattle([&] {
        us_->alerted = 0;
        us_->alert_time = int32_t(session_.time) - 60000;
        EXPECT_FALSE(us_->has_recovered(battle_game_time()));  // exactly a minute: not yet
        // One millisecond more makes 60001, and the wait is over: the limit itself does not count.
        us_->alert_time -= 1;
        EXPECT_TRUE(us_->has_recovered(battle_game_time()));
        us_->for_each_unit([](soldier& u) { u.set_morale_state(4); });
        EXPECT_FALSE(us_->has_recovered(battle_game_time()));
        // One man better than state 4 is enough, though the others are still at 4.
        Nth(*us_, 2).set_morale_state(3);
        EXPECT_TRUE(us_->has_recovered(battle_game_time()));
        // A running alert outweighs everything else, even with the wait over and the morale good
        // enough.
        us_->alerted = 1;
        EXPECT_FALSE(us_->has_recovered(battle_game_time()));
    });
}

TEST_F(DecisionTest, CutOffByAnEnemyNearUnlessAFriendIsNearToo) {
    InGameBattle([&] {
        EXPECT_FALSE(us_->is_cut_off());
        // Moves the enemy's centre from 60 to 20 units away on the same z, which is near enough to
        // cut the group off.
        them_->centre[0] = us_->centre[0] + 20.0f;
        them_->centre[2] = us_->centre[2];
        EXPECT_TRUE(us_->is_cut_off());
        full_group& friends = Group(103, 0);
        PlaceAround(friends, us_->centre[0] - 5.0f, us_->centre[2]);
        EXPECT_FALSE(us_->is_cut_off());
        // A friendly group that is out of the battle gives no support, so the group is cut off
        // again although the friend still stands beside it.
        friends.out_state = 5;
        EXPECT_TRUE(us_->is_cut_off());
        // The limit lies between 20 and 21.9 units: at this distance the enemy no longer counts as
        // near.
        them_->centre[0] = us_->centre[0] + 21.9f;
        EXPECT_FALSE(us_->is_cut_off());
    });
}

TEST_F(DecisionTest, FallingBackAtTheBorderHoldsInstead) {
    InGameBattle([&] {
        us_->orders.state = 1;
        us_->orders.target_group = them_->index;
        // Away from the border: 20 straight away from the enemy.
        ASSERT_TRUE(us_->choose_state_order(handed_battle_turn()));
        EXPECT_EQ(us_->orders.own.type, 0);
        // The enemy stands at the larger z, so away from him means a smaller z. The check asks for
        // more than 15 of the 20 units and leaves some room for where the point is finally put.
        EXPECT_LT(us_->orders.own.point_a[2], us_->centre[2] - 15.0f);
        // In the outermost fine cells (4 map cells = 10 units): the default defend.
        PlaceAround(*us_, 3.0f, 80.0f);
        // With x at 3 the group stands inside the 10 units along the border. There is no room to
        // fall back, so the same call now gives a defend order with a range of 100.
        ASSERT_TRUE(us_->choose_state_order(handed_battle_turn()));
        EXPECT_EQ(us_->orders.own.type, kOrderDefend);
        EXPECT_EQ(us_->orders.own.distance, 100);
    });
}

TEST_F(DecisionTest, CoincidingCentresMoveNothing) {
    InGameBattle([&] {
        us_->orders.state = 1;
        us_->orders.target_group = them_->index;
        // Both centres at one point leave no direction to move in. The step must then be zero,
        // without dividing by the distance of 0.
        std::copy(us_->centre, us_->centre + 3, them_->centre);
        ASSERT_TRUE(us_->choose_state_order(handed_battle_turn()));
        float snapped[3] = {us_->centre[0], us_->centre[1], us_->centre[2]};
        // The order's point is put through the same clamping, so the expected point has to be as
        // well before the two are compared.
        clamp_to_map(snapped);
        EXPECT_FLOAT_EQ(us_->orders.own.point_a[0], snapped[0]);
        EXPECT_FLOAT_EQ(us_->orders.own.point_a[2], snapped[2]);
        // Retreating without any attack direction stays put too.
        us_->orders.state = 3;
        ASSERT_TRUE(us_->choose_state_order(handed_battle_turn()));
        EXPECT_FLOAT_EQ(us_->orders.own.point_a[0], snapped[0]);
        EXPECT_FLOAT_EQ(us_->orders.own.point_a[2], snapped[2]);
    });
}

TEST_F(DecisionTest, SurrenderingGivesUpAndRetreatingGroupsNoLongerFight) {
    InGameBattle([&] {
        us_->orders.state = 3;
        us_->out_state = 0;
        // An enemy 10 units away and no friend near: the retreating group is cut off, and that
        // turns the retreat into a surrender.
        them_->centre[0] = us_->centre[0];
        them_->centre[2] = us_->centre[2] + 10.0f;
        us_->step_state(battle_game_time());
        EXPECT_EQ(us_->orders.state, 4);
        // The surrender is recorded twice, as state 4 of the orders and as out_state 2 of the
        // group, and the men drop to the worst morale.
        EXPECT_EQ(us_->out_state, 2);
        us_->for_each_unit([](soldier& u) { EXPECT_EQ(u.morale_state, 6); });
        // A side whose only infantry retreats is beaten.
        g_scenario->decided = 0;
        them_->orders.state = 3;
        EXPECT_TRUE(g_scenario->check_defeat());
    });
}

// ---------------------------------------------------------------- answers

TEST_F(DecisionTest, UnderFireStyleZeroKeepsMovingOtherStylesHaltAndAim) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        for (int style : {0, 1, 2}) {
            // Cleared for each style, so that the alert seen below comes from this event and not
            // from the round before.
            us_->alerted = 0;
            const float to[3] = {80.0f, 0.0f, 40.0f};
            us_->orders.add_move(false, style, 1, to);
            // The test switches the list on itself, so that the move just added is the order in
            // force.
            us_->orders.list_active = 1;
            const int answer = us_->handle_unit_event(nullptr, u, 1);
            // -1 means that the man gets no new action and keeps moving. The answer depends on the
            // style of the current move.
            EXPECT_EQ(answer, style == 0 ? -1 : UNIT_ACT_AIM) << style;
            EXPECT_TRUE(us_->alerted);
            EXPECT_EQ(us_->alert_time, int32_t(session_.time));
        }
        us_->orders.add_defend(false, kOrderDefend, 1, 0, 100, 90);
        // A group that defends has no move to go on with, so the man aims, as he does under styles
        // 1 and 2.
        EXPECT_EQ(us_->handle_unit_event(nullptr, u, 1), UNIT_ACT_AIM);
        // The attacker's team becomes the attacking team.
        u.last_attacker = &Nth(*them_, 0);
        us_->handle_unit_event(nullptr, u, 4);
        // The attacker is the enemy's first man, so his team is looked up through first_unit. The
        // group stores the team itself, not the man or his index.
        EXPECT_EQ(us_->attacking_team, g_teams[them_->first_unit->team]);
    });
}

struct ResumeCase {
    const char* what;
    // Counted in turns, while the next field is in milliseconds. The two waits are separate, and
    // both must be over.
    int64_t turns_since_order;
    int32_t since_contact_ms;
    // Holds the man back by itself, even when both waits are long over.
    bool engaged;
    bool sets_off;
};

// A man halted short of his move (no path, standing, not reported) sets off
// again on his own once the order is old enough and the group is quiet.
TEST_F(DecisionTest, AManHaltedShortOfHisMoveSetsOffAgainOnceTheOrderIsOld) {
    InGameBattle([&] {
        const ResumeCase cases[] = {
            {"150 turns on: too soon", 150, 60000, false, false},
            {"151 turns on", 151, 60000, false, true},
            {"contact 29.9 s ago", 400, 29900, false, false},
            {"contact 30 s ago", 400, 30000, false, true},
            {"the group is engaged", 400, 60000, true, false},
        };
        soldier& u = Nth(*us_, 0);
        for (const ResumeCase& c : cases) {
            SCOPED_TRACE(c.what);
            // Turn 1000 leaves room to date an order 400 turns back. The changed clock is handed
            // to the battle again so that it is seen there.
            session_.turn = 1000;
            HandTurn(session_.Now());
            const float offset[3] = {0.0f, 0.0f, -30.0f};
            // The order is dated to the past: at 151 turns it was given in turn 849. The offset of
            // 30 units leaves the man well short of his goal.
            u.order_move(false, 1, int32_t(session_.turn - c.turns_since_order), offset);
            u.orders.list_active = 1;
            u.orders.own.set_defend(kOrderDefend, 1, 0, 100, 90);
            u.orders.order_done = 0;
            // With no action queued he is standing still, so a move found afterwards was started
            // by carry_out_orders.
            u.clear_actions();
            us_->orders.state = 0;
            us_->alert_time = int32_t(session_.time) - c.since_contact_ms;
            us_->orders.engaged = c.engaged;
            u.carry_out_orders(handed_battle_turn());
            // find_action gives the place in the queue. 0 is the first place and counts as found.
            EXPECT_EQ(u.find_action(UNIT_ACT_MOVE_AVG) >= 0, c.sets_off);
            EXPECT_FALSE(u.reported());
        }
    });
}

TEST_F(DecisionTest, ArrivalsAndBurstsCloseTheOrderWhenEveryoneHasReported) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        us_->alerted = 0;
        us_->set_order_done(false);
        EXPECT_EQ(us_->handle_unit_event(nullptr, u, 0), UNIT_ACT_REST);
        // The order stays open after one arrival, because the others have not reported yet.
        EXPECT_FALSE(us_->orders.order_done);
        us_->for_each_unit([](soldier& s) { s.mark_reported(); });
        us_->alerted = 1;
        // The same event now gets another answer because the group is alerted: he rests but keeps
        // aiming. The order closes, since everyone has reported.
        EXPECT_EQ(us_->handle_unit_event(nullptr, u, 0), UNIT_ACT_REST_AIM);
        EXPECT_TRUE(us_->orders.order_done);
        // A burst against a group still in play keeps the attack open.
        us_->orders.order_done = 0;
        us_->orders.add_attack_group(false, kOrderAttackGroup, 1, them_->index);
        us_->orders.list_active = 1;
        us_->orders.target_group = them_->index;
        EXPECT_EQ(us_->handle_unit_event(nullptr, u, 9), UNIT_ACT_REST_AIM);
        EXPECT_FALSE(us_->orders.order_done);
        // With its target out of the battle the attack has nothing left to do, so the next burst
        // closes the order.
        them_->out_state = 5;
        us_->handle_unit_event(nullptr, u, 9);
        EXPECT_TRUE(us_->orders.order_done);
        // Reports reach the group through the team, and the answer is queued.
        us_->alerted = 0;
        u.clear_actions();
        EXPECT_EQ(u.report_event(0), UNIT_ACT_REST);
        // report_event does more than handle_unit_event: it also puts the answer into the man's
        // queue, here in the first place because the queue was just emptied.
        EXPECT_EQ(u.find_action(UNIT_ACT_REST), 0);
        // An event number that is not known gets no answer.
        EXPECT_EQ(u.report_event(77), -1);
    });
}

struct HandOverCase {
    // Measured along x from the spot where the rest of the group stands. The cases put the limit
    // at 10, with 10 itself still inside.
    float comrade_distance;  // the only man of the team without a weapon
    bool handed;
};

TEST_F(DecisionTest, AFallenMansWeaponGoesToTheNearestUnarmedComradeWithinTen) {
    InGameBattle([&] {
        for (const HandOverCase c : {HandOverCase{9.0f, true}, HandOverCase{10.0f, true}, HandOverCase{11.0f, false}}) {
            SCOPED_TRACE(c.comrade_distance);
            // Each distance gets a new group, so a weapon handed over in one round cannot affect
            // the next.
            full_group& g = Group(101, 0);
            soldier& fallen = Nth(g, 0);
            soldier& comrade = Nth(g, 1);
            // With all men on one spot, the distance set for the comrade below is the only one
            // that differs.
            g.for_each_unit([&](soldier& u) { u.position[0] = u.position[2] = 50.0f; });
            // A slot holds an index into g_weapon_instances, with -1 for an empty one. The weapon
            // data stays there, and a hand-over only moves the index.
            const int instance = fallen.weapon_slots[0];
            ASSERT_GE(instance, 0);
            comrade.weapon_slots[0] = -1;
            comrade.position[0] = 50.0f + c.comrade_distance;
            fallen.ammo[0][0] = 33;
            fallen.state = kDown;
            EXPECT_EQ(g.hand_over_weapon(fallen), c.handed);
            // Without a hand-over there is nothing more to compare.
            if (!c.handed) continue;
            // The weapon changes hands as one piece: the index, the ammunition and the owner in
            // the instance move together. The fallen man must be left with an empty slot and no
            // rounds, or both would hold the same weapon.
            EXPECT_EQ(comrade.weapon_slots[0], instance);
            EXPECT_EQ(fallen.weapon_slots[0], -1);
            EXPECT_EQ(comrade.ammo[0][0], 33);
            EXPECT_EQ(fallen.ammo[0][0], 0);
            EXPECT_EQ(comrade.preferred_slot, 0);
            EXPECT_EQ(g_weapon_instances[instance]->owner_unit, comrade.index);
            EXPECT_EQ(fallen.forced_kind, 0);
        }
    });
}

// ---------------------------------------------------------------- units

TEST_F(DecisionTest, MoraleWorsensAndRecoversWithinItsEnds) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        // A danger no roll can outweigh: one step worse, never past 6.
        u.set_morale_state(5);
        u.danger = 100000;
        u.update_morale(battle_game_time());
        EXPECT_EQ(u.morale_state, 6);
        // Already at 6, the worst state, the second update has nowhere further to go and must
        // leave the value as it is.
        u.update_morale(battle_game_time());
        EXPECT_EQ(u.morale_state, 6);
        EXPECT_EQ(u.morale_timer.interval, 10000);
        // No danger: the recovery roll is drawn even at state 0, which stays.
        u.danger = -100000;
        u.set_morale_state(0);
        seed_random_draws(3);
        u.update_morale(battle_game_time());
        EXPECT_EQ(u.morale_state, 0);
        // The count is checked although the morale does not change: the draws belong to the update
        // even when there is nothing to recover.
        EXPECT_EQ(g_random_draws.first, 3);
        // A group out of states 0 and 1 freezes morale.
        us_->orders.state = 2;
        u.set_morale_state(4);
        seed_random_draws(3);
        u.update_morale(battle_game_time());
        EXPECT_EQ(u.morale_state, 4);
        // Frozen means that the update ends before the rolls, so other users of the same random
        // numbers are not shifted.
        EXPECT_EQ(g_random_draws.first, 0);
        // So does the training flag.
        us_->orders.state = 0;
        g_scenario->training = 1;
        u.update_morale(battle_game_time());
        EXPECT_EQ(g_random_draws.first, 0);
        // Back to normal, so that the next check does not pass just because of the training flag.
        g_scenario->training = 0;
        // Out of play goes to 6 at once.
        u.out_of_play = 1;
        u.set_morale_state(1);
        // From 1 to 6 in a single update, where danger alone would make it one step worse.
        u.update_morale(battle_game_time());
        EXPECT_EQ(u.morale_state, 6);
    });
}

TEST_F(DecisionTest, MoraleStatesSetThresholdAndReaction) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        const int base = u.morale_base();
        // Thousandths of the base value: with a base of 500, state 0 gives 550 and state 6 gives
        // 350.
        const int factor[7] = {1100, 1050, 1000, 1000, 900, 800, 700};
        const int reaction[7] = {900, 950, 1000, 1100, 1200, 1400, 1800};
        for (int s = 0; s < 7; ++s) {
            u.set_morale_state(s);
            // Multiplied first and divided afterwards in whole numbers, so the fraction is cut
            // off. The other order could give a different value.
            EXPECT_EQ(u.morale_threshold, factor[s] * base / 1000);
            EXPECT_EQ(u.morale_copies[0], u.morale_threshold);
            EXPECT_EQ(u.reaction_factor, reaction[s]);
        }
        // A state past the end is held at 6 and does not reach beyond the seven entries.
        u.set_morale_state(7);
        EXPECT_EQ(u.morale_state, 6);
    });
}

TEST_F(DecisionTest, AmmunitionIsAnnouncedLowAndEmptyOnceEach) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        const int slot = u.preferred_slot;
        ASSERT_GE(slot, 0);
        weapon_instance* w = g_weapon_instances[u.weapon_slots[slot]];
        ASSERT_TRUE(w);
        // Clears the loaded flag while keeping the others, since a weapon that is still loaded
        // would not be empty even with no rounds in store.
        w->flags &= uint8_t(~kWeaponLoaded);
        for (int k = 0; k < 5; ++k) u.ammo[slot][k] = 0;
        u.check_ammunition(battle_game_time());
        // With no rounds at all the man passes both marks in one check, so the two flags are set
        // together.
        EXPECT_TRUE(u.ammo_low);
        EXPECT_TRUE(u.ammo_empty);
        // Nothing more to take, nothing more to say; the flags stay.
        u.check_ammunition(battle_game_time());
        EXPECT_TRUE(u.ammo_low && u.ammo_empty);
    });
}

TEST_F(DecisionTest, AWoundedManRefillsFromTwoDeadComradesUpToHisInitialAmounts) {
    InGameBattle([&] {
        // Three men of the group with the same weapon.
        std::vector<soldier*> same;
        // The row tells which weapon it is. The men are compared by the row because each carries
        // an instance of his own.
        const int rifle = g_weapon_instances[Nth(*us_, 1).weapon_slots[0]]->weapon_row;
        us_->for_each_unit([&](soldier& s) {
            const weapon_instance* w = g_weapon_instances[s.weapon_slots[0]];
            if (w && w->weapon_row == rifle && same.size() < 3) same.push_back(&s);
        });
        // Stops here if fewer than three men carry this weapon, because the third is used below.
        ASSERT_EQ(same.size(), 3u);
        soldier& u = *same[0];
        soldier& a = *same[1];
        soldier& b = *same[2];
        us_->orders.own.set_defend(kOrderDefend, 1, 0, 100, 90);
        us_->orders.list_active = 0;
        for (soldier* s : {&u, &a, &b}) s->position[0] = s->position[2] = 60.0f;
        // One comrade stands 9 units away along x and the other 9 along z, so the wounded man has
        // to reach in two directions.
        a.position[0] += 9.0f;
        b.position[2] -= 9.0f;
        u.state = kWounded;
        a.state = kDead;
        b.state = kDown;
        const int full = u.initial_ammo[0][0];
        ASSERT_GT(full, 4);
        u.ammo[0][0] = 1;
        a.ammo[0][0] = full / 2;
        // Neither the amounts nor the order of giving may lift him above his first supply. With 10
        // as the full amount he holds 1 and needs 9, but the first comrade has only 5, so the
        // second has to help out.
        b.ammo[0][0] = full;
        EXPECT_TRUE(u.share_ammunition(battle_game_time()));
        EXPECT_EQ(u.ammo[0][0], full);
        // No round may appear or vanish: with 10 as the full amount, the two comrades held 5 + 10
        // and gave 9, which leaves 6 between them.
        EXPECT_EQ(a.ammo[0][0] + b.ammo[0][0], full / 2 + full - (full - 1));
        EXPECT_EQ(u.ammo_timer.interval, 120000);
        // Not again before two minutes.
        u.ammo[0][0] = 1;
        // The clock has not moved since the first refill, so the timer refuses, although he is
        // short again and his comrades still have rounds.
        EXPECT_FALSE(u.share_ammunition(battle_game_time()));
        EXPECT_EQ(u.ammo[0][0], 1);
    });
}

struct SectorCase {
    float dx, dz;  // the target's offset; the unit faces -z
    // Degrees to either side of the heading, compared in whole degrees and without the limit
    // itself: with 90, a difference of 89 passes and 90 does not.
    int arc;
    bool in;
};

TEST_F(DecisionTest, TheEngagementSector) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        soldier& t = Nth(*them_, 0);
        u.position[0] = u.position[2] = 80.0f;
        u.heading = 0.0f;
        // Without a listed order, the own defend order set in the loop is the one that decides.
        u.orders.count = 0;
        u.orders.current = -1;
        const SectorCase cases[] = {
            {10.0f, 10.5f, 90, true},    // 10 away behind: in
            {11.0f, 11.0f, 90, false},   // 11 away off the arc: out
            {0.0f, -50.0f, 1, true},     // straight ahead
            {99.0f, -100.0f, 45, true},  // 44.7 degrees right: 44 whole degrees
            {-99.0f, -100.0f, 45, false},  // 44.7 left: heading 315.3, 315, so -45
            {-100.0f, -0.5f, 90, false}, // 90 degrees: only 89 whole degrees pass
            {-100.0f, -1.8f, 90, true},  // 88.97 degrees
            {0.0f, -101.0f, 90, false},  // beyond the range
        };
        for (const SectorCase& c : cases) {
            // The range is not taken along the straight line: 99 across and 100 ahead is about 141
            // units away, yet it passes a range of 100. The larger of the two offsets would give
            // that result.
            u.orders.own.set_defend(kOrderDefend, 1, 0, 100, c.arc);
            t.position[0] = u.position[0] + c.dx;
            t.position[2] = u.position[2] + c.dz;
            EXPECT_EQ(u.target_in_sector(t, kOrderDefend), c.in) << c.dx << " " << c.dz << " arc " << c.arc;
        }
        // Moves: 250 for style 1, 25 for style 2.
        u.orders.add_move(false, 1, 1, u.position);
        u.orders.list_active = 1;
        t.position[0] = u.position[0];
        t.position[2] = u.position[2] - 200.0f;
        // 200 units straight ahead lies inside the 250 of style 1 but far outside the 25 of style
        // 2. The direction is right in both cases, so only the range decides.
        EXPECT_TRUE(u.target_in_sector(t, 1));
        EXPECT_FALSE(u.target_in_sector(t, 2));
    });
}

TEST_F(DecisionTest, ScoresByDistanceRangeAndWhoAimsAtWhom) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        soldier& t = Nth(*them_, 0);
        u.position[0] = u.position[2] = 80.0f;
        t.position[0] = 80.0f;
        t.position[2] = 80.0f - 5.0f;
        seed_random_draws(9);
        // Drawn ahead and then seeded again, so that the score below contains exactly this noise
        // and can be predicted to the point.
        const int noise = counted_rand() % 5;
        seed_random_draws(9);
        const int near = u.score_target(t);
        // 110 - 10 x 5 for 5 away, the range term, the class bonus (two rifle
        // groups: class 0 on class 0, 5) and the noise.
        const int row = u.get_weapon_row(u.get_active_weapon_slot());
        // The range depends on the kind of ammunition. A kind of -1 is taken as 0 so that the
        // index cannot fall in front of the range words.
        const int range = weapon_word_of(row, weapon_word::kMaxRange + std::max(u.ammo_kind, 0));
        // A range of 60 is 3 map units, and 5 / 3 in whole numbers is 1, so the term is 9. Ranges
        // that come to less than one map unit take the -10 instead, which also keeps the divisor
        // from being 0.
        const int range_term = range < 5 || float(range) * 0.05f < 1.0f ? -10 : 10 - 5 / int(float(range) * 0.05f);
        EXPECT_EQ(near, t.facts.target_value + 60 + range_term + 5 + noise);
        // Aiming at the scorer counts 15.
        seed_random_draws(9);
        t.target_unit = u.index;
        EXPECT_EQ(u.score_target(t), near + 15);
        // Being fired at already costs 5.
        seed_random_draws(9);
        t.attackers = 2;
        // The target still aims at the scorer, so the 15 from before stay in the score: 15 - 5
        // leaves 10.
        EXPECT_EQ(u.score_target(t), near + 10);
    });
}

TEST_F(DecisionTest, WithoutAnEnemyGroupCrouchingDependsOnCoverDangerAndQuiet) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 1);
        const int id = weapon_word_of(u.get_weapon_row(u.get_active_weapon_slot()), weapon_word::kId);
        // Weapons 1014 to 1021 have stance rules of their own. With one of them the cases below
        // would test something else.
        ASSERT_TRUE(id < 1014 || id > 1021) << "a rifleman carries no weapon of the stance sets";
        them_->out_state = 5;
        struct {
            // The first case sits exactly on the three limits and crouches: cover 200, danger 500,
            // quiet for 30 seconds. Each of the others misses just one limit by 1 and gives stance
            // 0.
            int cover, danger, quiet_ms, stance;
        } cases[] = {{200, 500, 30000, 1}, {199, 0, 30000, 0}, {300, 501, 30000, 0}, {300, 0, 29999, 0}};
        for (auto c : cases) {
            u.clear_actions();
            u.current_action = UNIT_ACT_REST;
            u.cover[0] = c.cover;
            u.danger = c.danger;
            us_->alert_time = int32_t(session_.time) - c.quiet_ms;
            // Starts from 2, a value that no case expects, so that a stance left unchanged is
            // noticed.
            u.anim.stance = 2;
            u.choose_stance(battle_game_time());
            EXPECT_EQ(u.anim.stance, c.stance) << c.cover << " " << c.danger << " " << c.quiet_ms;
        }
        // An enemy group within 49 keeps him down.
        them_->out_state = 0;
        // 40 units away is near enough to keep him down, although cover, danger and quiet would
        // now all let him crouch.
        PlaceAround(*them_, u.position[0] + 40.0f, u.position[2]);
        u.clear_actions();
        u.cover[0] = 300;
        u.danger = 0;
        us_->alert_time = int32_t(session_.time) - 40000;
        u.anim.stance = 2;
        u.choose_stance(battle_game_time());
        EXPECT_EQ(u.anim.stance, 0);
    });
}

TEST_F(DecisionTest, ADrivingVehicleOpensUpAwayFromTheFightAndShutsNearIt) {
    InGameBattle([&] {
        soldier& u = Nth(*us_, 0);
        const int row = us_->type_row;
        // The class is changed in the table that the tests share, so the old value is kept and put
        // back at the end.
        const int saved = group_type_table->rows[row][group_word::kTypeClass];
        group_type_table->rows[row][group_word::kTypeClass] = 11;
        us_->alert_time = int32_t(session_.time) - 30000;
        struct {
            int type;
            float distance;  // of the point or the defended range
            // 1 wants the vehicle open, 0 wants it shut, and -1 leaves it as it is.
            int wanted;
        } cases[] = {{0, 0, 1}, {1, 0, -1}, {2, 0, 0}, {3, 101, 1}, {3, 100, -1}, {6, 99, 0}, {6, 150, -1}, {6, 201, 1}};
        // The limits as the rows show them: type 3 opens at 101 but not at 100, while type 6 shuts
        // at 99, leaves things alone at 150 and opens at 201.
        for (auto c : cases) {
            const float p[3] = {u.position[0], u.position[1], u.position[2] - c.distance};
            us_->orders.list_active = 1;
            if (is_move_type(c.type)) us_->orders.add_move(false, c.type, 1, p);
            else if (c.type == kOrderDefend) us_->orders.add_defend(false, c.type, 1, 0, int(c.distance), 90);
            else us_->orders.add_attack_point(false, c.type, 1, p);
            EXPECT_EQ(wanted_exposure(u, *us_, battle_game_time()), c.wanted) << c.type << " " << c.distance;
        }
        // A fresh contact shuts it whatever the order.
        us_->orders.add_move(false, 0, 1, u.position);
        // One millisecond short of 30 seconds. The same move of type 0 opened the vehicle in the
        // first case, so only the recent contact makes the difference.
        us_->alert_time = int32_t(session_.time) - 29999;
        EXPECT_EQ(wanted_exposure(u, *us_, battle_game_time()), 0);
        group_type_table->rows[row][group_word::kTypeClass] = 8;
        // For a group type of class 8 the rule does not apply, and it gives no wish even right
        // after a contact.
        EXPECT_EQ(wanted_exposure(u, *us_, battle_game_time()), -1);
        group_type_table->rows[row][group_word::kTypeClass] = saved;
    });
}

TEST_F(DecisionTest, TheTargetSearchWalksTheOtherSidesList) {
    InGameBattle([&] {
        // Generated companions name each side's enemy as the other side.
        EXPECT_EQ(g_scenario->enemies[0][0], 1);
        // The search finds its opponents through these lists, so both sides have to name each
        // other before a target can turn up.
        EXPECT_EQ(g_scenario->enemies[1][0], 0);
        soldier& u = Nth(*us_, 0);
        // Nobody spotted: no sight test, no draw, no target.
        them_->for_each_unit([](soldier& t) { t.spotted = 0; });
        seed_random_draws(1);
        EXPECT_EQ(u.best_target_in_group(-1), -1);
        // An unspotted man is dropped before the score, which draws a random number for its noise.
        // With nobody spotted, no number may be used up.
        EXPECT_EQ(g_random_draws.first, 0);
        EXPECT_EQ(u.targets[0].unit, nullptr);
    });
}

TEST_F(DecisionTest, ATeamAttackingACountingGroupLetsEachManTakeHisBestTargetInIt) {
    InGameBattle([&] {
        // The enemy team's first man stands far off, another right in front of
        // the attackers: each man takes the near one, not the team's rotation.
        team* attackers = nullptr;
        // The walk cannot be stopped early, so the condition keeps the first team and ignores the
        // rest.
        us_->for_each_team([&](team& t) {
            if (!attackers) attackers = &t;
        });
        ASSERT_NE(attackers, nullptr);
        soldier& far = Nth(*them_, 0);
        soldier& near = Nth(*them_, 2);
        // Only spotted men are considered as targets, so without this line nobody would be chosen.
        them_->for_each_unit([](soldier& t) { t.spotted = 1; });
        near.position[0] = 81.0f;
        near.position[2] = 86.0f;
        int men = 0;
        for (soldier* u = attackers->first_unit; u; u = u->next(kTeamLink)) {
            u->fire_delay = -1;
            u->set_position(u->position, 0.0f);
            ++men;
        }
        // With one man alone, the free choice and the taking in turn could not be told apart.
        ASSERT_GE(men, 2);
        seed_random_draws(1);
        attackers->attack(nullptr, &far);
        int fired = 0;
        for (soldier* u = attackers->first_unit; u; u = u->next(kTeamLink)) {
            // A man who did not open fire on this call is passed over. The count below makes sure
            // that enough of them did.
            if (!u->firing) continue;
            ++fired;
            EXPECT_EQ(u->target_unit, near.index) << u->index;
            // The near man must also stand first in the list of targets, which shows that he was
            // chosen by score and not just assigned.
            EXPECT_EQ(u->targets[0].unit, &near) << u->index;
        }
        EXPECT_GE(fired, 2);
        // A group wiped out no longer counts: the men take the team in turn,
        // starting with its first man.
        for (soldier* u = attackers->first_unit; u; u = u->next(kTeamLink)) {
            // Clears the actions and targets of the first attack, so that what is found afterwards
            // comes from the second one.
            u->clear_actions();
            u->clear_target();
            u->fire_delay = -1;
        }
        them_->out_state = 5;
        attackers->attack(nullptr, &far);
        soldier* first = attackers->first_unit;
        while (first && !first->firing) first = first->next(kTeamLink);
        ASSERT_NE(first, nullptr);
        // The far man was named as the target, and the first to fire gets the first man of that
        // man's team. The near man is no longer preferred.
        EXPECT_EQ(first->target_unit, g_teams[far.team]->first_unit->index);
    });
}

}  // namespace
}  // namespace battletest
