// The action step and turning toward a point, the per-unit tick, the idle
// schedules and the callback timers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/idle_schedules.h"
#include "models/unit_model_files.h"
#include "platform/mathf.h"
#include "platform/rand.h"
#include "unit_model_fixture.h"
#include "util/random_draws.h"

namespace battletest {
namespace {

// Units ticked by the battle: a running clock, the schedules built, the
// rifle clips' turn times read.
class UnitTick : public UnitModels {
protected:
    static void SetUpTestSuite() {
        // A static function of the same name hides the base's, and gtest would then run just this
        // one. The base's is called by hand, before the durations are read.
        UnitModels::SetUpTestSuite();
        models::load_rifle_anim_durations();
    }
    // The two scenario flags are set after the base set-up so that it cannot undo them. With
    // clock_running at 0 a tick leaves fire delays alone, and the timer checks below would find
    // nothing moving.
    void SetUp() override {
        InGameBattle([&] {
            UnitModels::SetUp();
            g_idle_schedules.build();
            g_scenario->clock_running = 1;
            g_scenario->started = 1;
        });
    }
    // An action entry's parameter is an integer, so a heading is carried by its bit pattern and
    // not rounded: 1.25 becomes 1067450368 and comes back as exactly 1.25.
    static int32_t Bits(float h) { return std::bit_cast<int32_t>(h); }
};

// ---------------------------------------------------------------------------
// The action step

TEST_F(UnitTick, TheActionStepWaitsStartsAndPops) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        // A timed head waits; both waits drop by the tick.
        Fill(u, {{UNIT_ACT_FIRE, -1, 100, 0}});
        // The entries given to Fill hold four values, none of them the second wait, so it is
        // written straight into the queue.
        u.actions[0].second_wait = 30;
        // A tick is 67 ms: 100 goes to 33 and then to -34, and 30 goes to -37. The step that
        // brings the wait below zero does not start the entry yet. The wait has to be used up when
        // a step begins, so the start comes on the third call.
        u.step_actions();
        EXPECT_EQ(u.actions[0].time, 33);
        EXPECT_EQ(u.actions[0].second_wait, -37);
        EXPECT_EQ(u.current_action, UNIT_ACT_REST);
        u.step_actions();
        EXPECT_EQ(u.actions[0].time, -34);
        // Then it starts, the old action becomes the previous one, the head goes
        // into the history.
        u.step_actions();
        EXPECT_EQ(u.current_action, UNIT_ACT_FIRE);
        EXPECT_EQ(u.previous_action, UNIT_ACT_REST);
        EXPECT_EQ(u.history[0].action, UNIT_ACT_FIRE);
        // An empty queue slot reads as code UNIT_ACT_GROUP with group -1, and a real group entry
        // has the same code. Where the two could be confused, the group has to be looked at too,
        // as the turn tests do.
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_GROUP);
        // Codes the step only pops change nothing.
        Fill(u, {{UNIT_ACT_PRONE, -1, 0, 0}, {UNIT_ACT_LOADER, -1, 0, 0}});
        u.step_actions();
        u.step_actions();
        EXPECT_EQ(u.current_action, UNIT_ACT_FIRE);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_GROUP);
    });
}

TEST_F(UnitTick, AGroupEntryOfMinus750StartsAtOnceAndDelaysTheNextBy750) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        Fill(u, {{UNIT_ACT_GROUP, clip_no::STANCE_TRANS, -750, 0}, {UNIT_ACT_FIRE, -1, 0, 0}});
        // The negative time is not a wait to count down. The entry is handled on the first step,
        // and its 750 ms are handed to the entry behind it, which then holds back for that long.
        u.step_actions();
        EXPECT_EQ(u.anim.next_group, clip_no::STANCE_TRANS);
        EXPECT_EQ(u.anim.next_group_direct, 1);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_FIRE);
        EXPECT_EQ(u.actions[0].second_wait, 750) << "the next entry's time was 0: its second wait takes the 750";
        int ticks = 0;
        // The bound of 100 ends the loop if the action does not start. 750 loses 67 a step: 13 is
        // left after 11 steps, -54 after 12, and the thirteenth starts FIRE, which is 750 / 67 + 2
        // in whole numbers.
        while (u.current_action != UNIT_ACT_FIRE && ticks < 100) {
            u.step_actions();
            ++ticks;
        }
        EXPECT_EQ(ticks, 750 / 67 + 2) << "12 ticks of waiting, then the start";
        EXPECT_EQ(u.anim.next_group_direct, 0) << "another head clears the asked-for mark";
        // A next entry with a wait of its own gets the 750 on its time.
        Fill(u, {{UNIT_ACT_GROUP, clip_no::STANCE_TRANS, -750, 0}, {UNIT_ACT_REST, -1, 100, 0}});
        u.step_actions();
        // This is 100 + 750. The step that makes the sum does not count it down.
        EXPECT_EQ(u.actions[0].time, 850);
    });
}

TEST_F(UnitTick, ASurrenderedUnitLeavesSurrenderOnlyForDeathAndDeathClearsTheQueue) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        Fill(u, {{UNIT_ACT_SURRENDER, -1, 0, 0}, {UNIT_ACT_FIRE, -1, 0, 0}});
        u.step_actions();
        EXPECT_EQ(u.current_action, UNIT_ACT_SURRENDER);
        // An ordinary start moves the old action into previous_action. Surrender writes itself
        // into both fields, so the action before it is not kept.
        EXPECT_EQ(u.previous_action, UNIT_ACT_SURRENDER);
        // FIRE has no wait, so these steps would start it if the surrender did not hold the queue.
        for (int i = 0; i < 3; ++i) u.step_actions();
        EXPECT_EQ(u.current_action, UNIT_ACT_SURRENDER);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_FIRE) << "the head waits, unpopped";
        u.condition = kSurrendered;
        EXPECT_FALSE(u.add_action(UNIT_ACT_FIRE, -1, 0, 0));
        // FIRE still waits at the head, so the queue is emptied to make DEATH the entry that the
        // next step looks at.
        u.clear_actions();
        EXPECT_TRUE(u.add_action(UNIT_ACT_DEATH, -1, 0, 0));
        // Written past add_action, which refuses FIRE for a surrendered unit. It puts something
        // behind DEATH, so that the empty queue below is the step's work.
        u.actions[1] = {UNIT_ACT_FIRE, -1, 0, 0, 0, 0};
        u.step_actions();
        EXPECT_EQ(u.current_action, UNIT_ACT_DEATH);
        EXPECT_EQ(u.previous_action, UNIT_ACT_DEATH);
        for (const action_entry& e : u.actions) EXPECT_EQ(e.code, UNIT_ACT_GROUP);
        // After death the step ends before anything starts.
        u.condition = 0;
        // With the condition at 0 again, REST is not turned away as FIRE was above, so what keeps
        // the action at DEATH is the step itself.
        u.add_action(UNIT_ACT_REST, -1, 0, 0);
        u.step_actions();
        EXPECT_EQ(u.current_action, UNIT_ACT_DEATH);
    });
}

TEST_F(UnitTick, ATurnEndsOnItsHeadingAndRestsUnlessAMoveFollowsWithinTwoEntries) {
    InGameBattle([&] {
        struct Case {
            const char* what;
            std::initializer_list<Entry> after;  // behind the turn's timed entry
            int started;
        };
        const float heading = 1.25f;
        const Case cases[] = {
            {"nothing after it", {}, UNIT_ACT_REST},
            {"a move next", {{UNIT_ACT_MOVE_AVG, -1, 500, 0}}, UNIT_ACT_TURN},
            {"a move two on", {{UNIT_ACT_FIRE, -1, 500, 0}, {UNIT_ACT_MOVE_AVG, -1, 0, 0}}, UNIT_ACT_TURN},
            {"a move three on", {{UNIT_ACT_FIRE, -1, 500, 0}, {UNIT_ACT_COWER, -1, 0, 0}, {UNIT_ACT_MOVE_AVG, -1, 0, 0}},
             UNIT_ACT_REST},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            soldier& u = Infantry(1000, 1, 0);
            u.models.reset();
            u.clear_actions();
            // Each case queues a TURN and behind it the entry that ends it, which carries the
            // final heading. When that entry comes up, the two entries after it decide what
            // follows: a move among them keeps TURN as the current action, and a move third in
            // line does not count.
            u.add_action(UNIT_ACT_TURN, -1, 0, 0);
            u.add_action(UNIT_ACT_GROUP, clip_no::RANDOM_REST, 0, Bits(heading));
            for (const Entry& e : c.after) u.add_action(e.code, e.group, e.time, e.parameter);
            // The heading differs from the target, so the exact equality below has to come from
            // the entry's parameter.
            u.heading = 0.75f;  // part way round
            u.step_actions();
            ASSERT_EQ(u.current_action, UNIT_ACT_TURN);
            // The first step started TURN. This one takes the entry behind it, whose time is 0,
            // and ends the turn.
            u.step_actions();
            EXPECT_EQ(u.heading, heading) << "exactly the heading the turn was timed for";
            EXPECT_EQ(u.current_action, c.started);
        }
    });
}

TEST_F(UnitTick, AMoveStartsItsPlanAndAFailedPlanRetriesAfter3000Ms) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        // No path grid: no plan can be made.
        u.move_goal[0] = u.position[0] + 30.0f;
        u.move_goal[2] = u.position[2];
        Fill(u, {{UNIT_ACT_MOVE_AVG, -1, 0, 0}, {UNIT_ACT_FIRE, -1, 0, 0}});
        // The failed plan clears the queue, and FIRE goes with it. The unit is put to rest and the
        // move is queued again with a wait of 3000 ms.
        u.step_actions();
        EXPECT_EQ(u.current_action, UNIT_ACT_REST);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_MOVE_AVG) << "the queued REST is replaced by the retry, as any trailing REST";
        EXPECT_EQ(u.actions[0].time, 3000);
        EXPECT_EQ(u.actions[1].code, UNIT_ACT_GROUP) << "the queue was cleared first";
        // 3000 / 67 is 44, so 45 steps take the wait to 3000 - 3015 = -15. The entry is still at
        // the head then, and the step after the loop makes the second try.
        for (int tick = 0; tick < 3000 / 67 + 1; ++tick) u.step_actions();
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_MOVE_AVG) << "still waiting";
        u.step_actions();
        EXPECT_EQ(u.actions[0].time, 3000) << "tried again, and failed again";
        EXPECT_FLOAT_EQ(u.destination[0], u.move_goal[0]) << "the goal becomes the destination";
        // A goal nearer than a path is planned for ends the leg instead.
        u.move_goal[0] = u.position[0] + 1.0f;
        Fill(u, {{UNIT_ACT_MOVE_AVG, -1, 0, 0}});
        // A goal one unit away needs no plan, so the missing grid does not matter and the leg
        // counts as done.
        u.step_actions();
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_GROUP) << "no retry";
        EXPECT_EQ(u.report_sent, 1) << "the leg ended and the unit reported";
    });
}

TEST_F(UnitTick, AnImmobilisedDrivingVehicleDoesNotPlan) {
    InGameBattle([&] {
        soldier& t = VehicleUnit(1501);
        ASSERT_EQ(t.kind, 2);
        t.models.reset();
        g_vehicles[t.vehicle_index]->immobilised = 1;
        t.move_goal[0] = t.position[0] + 40.0f;
        // The unit starts from FIRE so that the REST below is seen to be set by the step.
        t.current_action = UNIT_ACT_FIRE;
        Fill(t, {{UNIT_ACT_MOVE_AVG, -1, 0, 0}});
        // The move is started and stopped in the same step. It shows as the previous action, the
        // unit rests, and unlike after a failed plan no retry is queued.
        t.step_actions();
        EXPECT_EQ(t.previous_action, UNIT_ACT_MOVE_AVG);
        EXPECT_EQ(t.current_action, UNIT_ACT_REST);
        EXPECT_EQ(t.actions[0].code, UNIT_ACT_GROUP);
    });
}

// ---------------------------------------------------------------------------
// Turning toward a point

TEST_F(UnitTick, TurnsTakeTheTimeOfTheirKindClassAndStance) {
    InGameBattle([&] {
        // The index goes with the second argument of Infantry: 1 here, 2 in the next test. The
        // duration is in seconds and is the time for a turn by pi, to which 300 ms are added. A
        // clip of 2 s would give 1.0 / pi x 2000 + 300 = 936 ms for 1.0 rad.
        const float crouch = models::g_rifle_anim_durations[1];
        ASSERT_GT(crouch, 0.0f) << "the rifle clips' durations";
        struct Case {
            const char* what;
            int kind;  // 0 infantry, or a vehicle id
            int weapon_class;
            int mode;
            float d;    // the turn's angle, to the left (heading above the desired)
            int time;   // -1: at once; -2: nothing
        };
        // The crew takes 14 s for a turn by pi, with no 300 ms on top, so 1.0 rad gives 4456 ms.
        const float crew_turn = 14.0f;
        // The small angles sit just under a limit: 0.3 under pi / 10 = 0.314, 0.03 under 0.0314,
        // and 0.015 under one degree, 0.01745. A time of -3 means that it is worked out in the
        // loop from the vehicle's own turn rate.
        const Case cases[] = {
            {"a rifleman, 1.0 rad", 0, 0, 0, 1.0f, int(1.0f * 0.31830987f * crouch * 1000.0f + 300.0f)},
            {"a rifleman, under a tenth of pi: at once", 0, 0, 0, 0.3f, -1},
            {"a rifleman, under 0.01: nothing", 0, 0, 0, 0.005f, -2},
            {"a machine gunner (class 5): at once", 0, 5, 0, 2.0f, -1},
            {"class 12: at once", 0, 12, 0, 2.0f, -1},
            {"class 9: at once", 0, 9, 0, 2.0f, -1},
            {"class 9 turning for a move: timed", 0, 9, 21, 2.0f, int(2.0f * 0.31830987f * crouch * 1000.0f + 300.0f)},
            {"a gun crew's unit (kind 1)", 1505, 0, 0, 1.0f, int(1.0f * 0.31830987f * crew_turn * 1000.0f)},
            {"kind 1 under 0.0314: nothing", 1505, 0, 0, 0.03f, -2},
            {"a tank (kind 2), 1.0 rad at its rate", 1501, 0, 0, 1.0f, -3},
            {"a tank under a degree: nothing", 1501, 0, 0, 0.015f, -2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            soldier& u = c.kind ? VehicleUnit(c.kind) : Infantry(1000, 1, c.weapon_class);
            // VehicleUnit is given no weapon class, so the case's class is written here for both
            // sorts of unit.
            u.weapon_class = c.weapon_class;
            u.models.reset();
            u.clear_actions();
            u.heading = 2.0f;
            const float target = 2.0f - c.d;
            // Heading 0 looks along -z and pi / 2 along +x, hence the plus on the sine and the
            // minus on the cosine. The distance of 10 does not enter the heading.
            const float point[3] = {u.position[0] + 10.0f * hgm::sin(target), 0.0f, u.position[2] - 10.0f * hgm::cos(target)};
            u.face_point(point, c.mode);
            if (c.time == -2) {
                EXPECT_EQ(u.heading, 2.0f);
                EXPECT_EQ(u.actions[0].code, UNIT_ACT_GROUP);
                EXPECT_EQ(u.actions[0].group, -1);
                continue;
            }
            EXPECT_NEAR(u.desired_heading, target, 1e-5f);
            if (c.time == -1) {
                EXPECT_EQ(u.heading, u.desired_heading);
                EXPECT_EQ(u.actions[0].group, -1) << "nothing queued";
                continue;
            }
            int expected = c.time;
            if (c.time == -3) {
                // The class row holds the rate in degrees a second. At a rate of 30, a turn of 1.0
                // rad would take 1909 ms.
                const float rate = row_float(g_vehicles[u.vehicle_index]->class_row, vehicle_word_models::kTurnRate);
                expected = int(std::fabs(u.heading - u.desired_heading) / (rate * 0.017453292f) * 1000.0f);
            }
            EXPECT_EQ(u.anim.turn_side, 1);
            EXPECT_EQ(u.actions[0].code, UNIT_ACT_TURN);
            EXPECT_EQ(u.actions[1].code, UNIT_ACT_GROUP);
            EXPECT_EQ(u.actions[1].group, clip_no::RANDOM_REST);
            // The desired heading is found again from the point's coordinates, and a tiny
            // difference there can carry the cast to int over to the next whole number, hence the
            // 1 ms of room.
            EXPECT_NEAR(u.actions[1].time, expected, 1);
            EXPECT_EQ(u.actions[1].parameter, Bits(u.desired_heading)) << "the heading by its bits";
        }
    });
}

TEST_F(UnitTick, TheShortWayRoundFlipsTheTurnSide) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 2, 0);
        u.models.reset();
        u.heading = 0.2f;
        const float target = 6.0f;  // 0.48 rad the other way round
        const float point[3] = {u.position[0] + 10.0f * hgm::sin(target), 0.0f, u.position[2] - 10.0f * hgm::cos(target)};
        // From 0.2 to 6.0 is 5.8 the direct way, more than pi, so the turn goes down past 0
        // instead: 2 pi - 5.8 = 0.483. Both the side and the time have to come from this shorter
        // angle.
        u.face_point(point, 0);
        EXPECT_EQ(u.anim.turn_side, 1) << "heading below desired, but the short way is to the left";
        const float d = 2.0f * hgm::kPiF - std::fabs(0.2f - u.desired_heading);
        EXPECT_NEAR(u.actions[1].time, int(d * 0.31830987f * models::g_rifle_anim_durations[2] * 1000.0f + 300.0f), 1);
    });
}

TEST_F(UnitTick, TurretAimsSetTheTargetHeadingOfTheirMount) {
    InGameBattle([&] {
        soldier& t = VehicleUnit(1501);
        vehicle& v = *g_vehicles[t.vehicle_index];
        t.heading = 0.0f;
        const float east[3] = {t.position[0] + 50.0f, 0.0f, t.position[2]};
        // The second argument picks the mount: 4 writes turret_target, while 1 and 2 write the
        // target of the mount with that number. From heading 0, a point on +x lies pi / 2 round.
        t.aim_turret(east, 4);
        EXPECT_NEAR(v.model.turret_target, hgm::kPiF * 0.5f, 1e-5f);
        EXPECT_FLOAT_EQ(v.aim_point[0], east[0]);
        EXPECT_FLOAT_EQ(v.turret_point[0], east[0]);
        t.aim_turret(east, 2);
        EXPECT_NEAR(v.model.mounts[2].target, hgm::kPiF * 0.5f, 1e-5f);
        const float ahead[3] = {t.position[0], 0.0f, t.position[2] - 50.0f};
        v.model.mounts[1].target = 0.0f;
        t.aim_turret(ahead, 1);
        EXPECT_EQ(v.model.mounts[1].target, 0.0f) << "under a degree: nothing";
        v.destroyed = 1;
        // Put back to 0 so that an aim taken by the destroyed vehicle would show as pi / 2.
        v.model.turret_target = 0.0f;
        t.aim_turret(east, 4);
        EXPECT_EQ(v.model.turret_target, 0.0f);
    });
}

// ---------------------------------------------------------------------------
// The tick

TEST_F(UnitTick, ATickOfNoMillisecondsChangesNoTimerFireDelayOrSchedule) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        u.fire_delay = 500;
        u.schedule = 2;
        u.load_schedule_step(0);
        // The step's length is partly random, so the checks compare with this copy and not with a
        // fixed number.
        const schedule_step before = u.step;
        u.schedule_queue[0] = {3, 400, {0.0f, 0.0f, 0.0f}};
        // This writes the tick length that the ticked code reads. It has to be back at 67 before
        // 500 - 67 = 433 can hold below.
        unit_tick_ms() = 0;
        for (int i = 0; i < 5; ++i) unit_tick(u, handed_battle_turn());
        EXPECT_EQ(u.fire_delay, 500);
        EXPECT_EQ(u.step.time_left, before.time_left);
        EXPECT_EQ(u.schedule, 2);
        EXPECT_EQ(u.schedule_queue[0].delay, 400);
        unit_tick_ms() = 67;
        unit_tick(u, handed_battle_turn());
        EXPECT_EQ(u.fire_delay, 433);
        EXPECT_EQ(u.step.time_left, before.time_left - 67);
        // A stopped clock stops the timers as well; the action step still runs.
        g_scenario->clock_running = 0;
        // The entry has no wait, so it can start on the very tick that leaves the fire delay at
        // 433.
        u.add_action(UNIT_ACT_FIRE, -1, 0, 0);
        unit_tick(u, handed_battle_turn());
        EXPECT_EQ(u.fire_delay, 433);
        EXPECT_EQ(u.current_action, UNIT_ACT_FIRE);
    });
}

TEST_F(UnitTick, AWalkingClipWithoutAPathIsPutBackToRestAndAFarGoalResumesTheMove) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.current_action = UNIT_ACT_REST;
        u.set_animation(clip_no::SLOW_WALK);
        ASSERT_TRUE(ClipNumber(u) == 2 || ClipNumber(u) == 138 || ClipNumber(u) == 139) << ClipNumber(u);
        u.clear_actions();
        // With the goal on the unit's own position the walking clip has no move to belong to, so a
        // rest is queued and nothing more.
        std::copy(u.position, u.position + 3, u.move_goal);
        u.check_move_clip();
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_REST);
        EXPECT_EQ(u.actions[1].code, UNIT_ACT_GROUP) << "at its goal: no move";
        u.clear_actions();
        u.move_goal[0] += 10.0f;
        u.check_move_clip();
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_MOVE_AVG) << "the move takes the place of the trailing REST";
        EXPECT_EQ(u.actions[0].time, 1000);
        // With FIRE current or queued the check does nothing.
        u.clear_actions();
        // The goal is still 10 units off, so the queue stays empty because of the current action
        // and not for want of a move.
        u.current_action = UNIT_ACT_FIRE;
        u.check_move_clip();
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_GROUP);
    });
}

TEST_F(UnitTick, ABurstAtATargetThatIsGoneEndsAndTheUnitForgetsIt) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        soldier& t = Infantry(12000, 1, 0, 80.0f, 80.0f);
        u.models.reset();
        u.firing = 1;
        u.target_unit = t.index;
        u.last_attacker = &t;
        // The first call has a fit target and must keep it, so the loss after the second can be
        // put down to the target's state.
        u.update_timers(battle_game_time());
        EXPECT_EQ(u.target_unit, t.index) << "a fit target";
        t.state = kDead;
        u.update_timers(battle_game_time());
        EXPECT_EQ(u.target_unit, -1);
        EXPECT_EQ(u.last_attacker, nullptr);
    });
}

TEST_F(UnitTick, TheWeaponClassFollowsTheActiveSlotButNotAPanzerfaust) {
    InGameBattle([&] {
        soldier& r = Infantry(1000, 1, 0);
        r.reset_for_battle();
        // A value that the refresh has to overwrite. The same 7 is set again further down, there
        // to show the cases in which the class is left alone.
        r.weapon_class = 7;
        r.refresh_weapon_class();
        const int row = r.get_weapon_row(r.get_active_weapon_slot());
        ASSERT_GE(row, 0);
        EXPECT_EQ(r.weapon_class, weapon_word_of(row, weapon_word::kAnimClass));
        EXPECT_EQ(r.weapon_id, weapon_word_of(row, weapon_word::kId));
        r.weapon_class = 7;
        r.forced_slot = -1;  // the set-up forces the first loaded slot
        r.firing = 1;
        r.firing_slot = -1;
        r.refresh_weapon_class();
        EXPECT_EQ(r.weapon_class, 7) << "firing without a firing slot changes nothing";
        r.firing = 0;
        r.forced_slot = kGrenadeSlot;
        r.refresh_weapon_class();
        EXPECT_EQ(r.weapon_class, 7) << "the grenade slot changes nothing";
        // A man with a Panzerfaust keeps the set of the weapon beside it.
        soldier& f = Infantry(12004, 1, 0);
        f.reset_for_battle();
        int faust = -1;
        // The slot depends on the data, so it is looked up by weapon id. If several matched, the
        // last would be used.
        for (int slot = 0; slot < kWeaponSlots; ++slot) {
            const int id = weapon_word_of(f.get_weapon_row(slot), weapon_word::kId);
            if (id >= 12027 && id <= 12029) faust = slot;
        }
        ASSERT_GE(faust, 0) << "the Panzerfaust man carries one";
        // Forcing the slot makes it the active one, so its class would be taken if this weapon
        // were not excepted.
        f.forced_slot = faust;
        f.weapon_class = 4;
        f.refresh_weapon_class();
        EXPECT_EQ(f.weapon_class, 4);
    });
}

// ---------------------------------------------------------------------------
// Idle schedules

TEST_F(UnitTick, ScheduleStepsTakeTheirRandomSpanAsTheTableSays) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        seed_random_draws(77);
        // Seeded like the game's generator, this one gives the same numbers as long as it is asked
        // exactly as often. One draw more or less in load_schedule_step puts the two out of step.
        platform::Lcg mirror(77);
        u.schedule = 2;
        u.load_schedule_step(0);  // 10000, span -3000
        // A negative span is centred on the base: a remainder of 0 gives 8500 and one of 2999
        // gives 11499.
        EXPECT_EQ(u.step.time_left, 10000 + mirror.Next() % 3000 - 1500);
        EXPECT_EQ(u.step.callback, idle_shift_position);
        u.schedule = 1;
        const int64_t draws = g_random_draws.first;
        u.load_schedule_step(0);  // span 0: no draw
        EXPECT_EQ(u.step.time_left, 10000);
        EXPECT_EQ(g_random_draws.first, draws);
        // A positive span draws rand() % span.
        g_idle_schedules.schedules[5].steps[0] = {500, 200, {-1, -1}, nullptr};
        u.schedule = 5;
        u.load_schedule_step(0);
        // The result lies between 500 and 699. The mirror is on its second number here, which is
        // right because the step with span 0 drew none.
        EXPECT_EQ(u.step.time_left, 500 + mirror.Next() % 200);
    });
}

TEST_F(UnitTick, SchedulesAdvanceLoopAndPassOn) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        // Schedule 0 stays, doing nothing.
        u.schedule = 0;
        for (int i = 0; i < 200; ++i) u.advance_schedule();
        EXPECT_EQ(u.schedule, 0);
        // Schedules 4 and 5 pass to 2 on their next tick.
        for (int s : {4, 5}) {
            SCOPED_TRACE(s);
            u.queue_schedule(s, 0);
            u.switch_schedule();
            ASSERT_EQ(u.schedule, s);
            u.advance_schedule();
            EXPECT_EQ(u.schedule, 2);
            EXPECT_EQ(u.previous_schedule, s);
            EXPECT_EQ(u.schedule_step_index, 0);
        }
        // Schedule 3 loops over its four steps.
        u.schedule = 3;
        u.schedule_step_index = 3;
        // The step's time is made to run out on this call. Index 3 is the last of the four steps,
        // so the next one is 0 again.
        u.step.time_left = 0;
        u.advance_schedule();
        EXPECT_EQ(u.schedule, 3);
        EXPECT_EQ(u.schedule_step_index, 0);
        // Schedule 1 turns the unit right at each step's end.
        u.schedule = 1;
        u.schedule_step_index = 0;
        // The step is the unit's own copy, so writing to it leaves the table alone. With no time
        // left, the callback runs on this call and turns the unit from 0 to pi / 2, which is large
        // enough to be queued as a TURN and not taken at once.
        u.step = {0, 0, {-1, -1}, idle_turn_right};
        u.heading = 0.0f;
        u.clear_actions();
        u.advance_schedule();
        EXPECT_NEAR(u.desired_heading, hgm::kPiF * 0.5f, 1e-4f);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_TURN);
        EXPECT_EQ(u.schedule_step_index, 1);
    });
}

TEST_F(UnitTick, TheScheduleQueueSwitchesAfterItsDelayAndDropsAnEleventhRequest) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.models.reset();
        u.schedule = 0;
        u.queue_schedule(0, 100);
        EXPECT_EQ(u.schedule_queue[0].schedule, -1) << "the current schedule is not queued";
        const float point[3] = {1.0f, 2.0f, 3.0f};
        u.queue_schedule(3, 100, point);
        // This request has no delay of its own but still waits behind the one before it.
        u.queue_schedule(1, 0);
        EXPECT_EQ(u.schedule_queue[0].point[1], 2.0f);
        // 100 goes to 33 and then to -34. As with actions, a request is acted on by the call that
        // finds its delay already used up, here the third.
        u.switch_schedule();
        u.switch_schedule();
        EXPECT_EQ(u.schedule, 0) << "waiting its delay";
        u.switch_schedule();
        EXPECT_EQ(u.schedule, 3);
        EXPECT_EQ(u.schedule_queue[0].schedule, 1) << "the queue moved up";
        u.switch_schedule();
        EXPECT_EQ(u.schedule, 1);
        EXPECT_EQ(u.previous_schedule, 3);
        // The requests alternate 3, 2, 3 and so on, and neither is the current schedule 1, so none
        // is dropped as a repeat. Slot 9 gets the tenth, a 2; if the eleventh had replaced it, a 3
        // would stand there.
        for (int i = 0; i < 11; ++i) u.queue_schedule(i % 2 ? 2 : 3, 1000);
        EXPECT_EQ(u.schedule_queue[9].schedule, 2);
        u.clear_schedule_queue();
        for (const schedule_entry& e : u.schedule_queue) EXPECT_EQ(e.schedule, -1);
    });
}

// ---------------------------------------------------------------------------
// Callback timers

int g_fired = 0;
void CountFiring(int32_t) { ++g_fired; }

TEST(CallbackTimers, ARepeatingTimerFiresWhenItsPeriodHasPassedAtEveryTickLength) {
    struct Case {
        int tick_ms;
        int first_tick;
        int left;  // after the firing tick, before the restart
    };
    // A timer fires when its time falls below 0, not at 0. At 50 ms the fortieth tick reaches
    // exactly 0 and the next one fires; at 67 ms, 29 ticks leave 57 and the thirtieth gives -10;
    // at 100 ms the twentieth reaches 0 and the next one fires.
    for (const Case c : {Case{50, 41, -50}, Case{67, 30, -10}, Case{100, 21, -100}}) {
        SCOPED_TRACE(c.tick_ms);
        timer_table t;
        t.clear();
        t.set_definitions();
        // The callback is put in after set_definitions, which would otherwise write over it.
        t.definitions[0].callback = CountFiring;
        g_fired = 0;
        ASSERT_EQ(t.start(0), 0);
        EXPECT_EQ(t.slots[0].time_left, 2000);
        int fired_on = -1;
        for (int tick = 1; tick <= 200 && fired_on < 0; ++tick) {
            // Read before the tick, because the firing tick also restarts the slot, and the
            // negative rest cannot be seen afterwards.
            const int32_t before = t.slots[0].time_left;
            t.tick(c.tick_ms);
            if (g_fired) {
                fired_on = tick;
                EXPECT_EQ(before - c.tick_ms, c.left);
            }
        }
        EXPECT_EQ(fired_on, c.first_tick);
        // The overshoot is dropped: after a rest of -50 the slot starts again from 2000, not from
        // 1950.
        EXPECT_EQ(t.slots[0].time_left, 2000) << "restarted with its period";
        EXPECT_EQ(t.slots[0].id, 0);
    }
}

TEST(CallbackTimers, AOneShotFreesItsSlotAndAFullTableTakesSlotZero) {
    timer_table t;
    t.clear();
    t.set_definitions();
    t.definitions[5] = {100, CountFiring, 0};
    g_fired = 0;
    const int slot = t.start(5);
    EXPECT_EQ(t.counter, 1);
    t.tick(67);
    // 100 goes to 33 and then to -34, so the second tick fires the timer and frees its slot, and
    // the counter goes back from 1 to 0.
    t.tick(67);
    EXPECT_EQ(g_fired, 1);
    EXPECT_EQ(t.slots[slot].id, -1);
    EXPECT_EQ(t.slots[slot].time_left, -1);
    EXPECT_EQ(t.counter, 0);
    // The same definition may run in several slots at once, so starting number 0 over and over
    // fills the table in order.
    for (int i = 0; i < timer_table::kSlots; ++i) EXPECT_EQ(t.start(0), i);
    t.slots[0].time_left = 7;
    EXPECT_EQ(t.start(5), 0) << "all 20 taken: slot 0 is overwritten";
    EXPECT_EQ(t.slots[0].time_left, 100);
    // The overwritten slot was already counted, so the counter stays at 20.
    EXPECT_EQ(t.counter, 20);
}

TEST_F(UnitTick, ABattleMapHasOneInfluenceTimerHoweverOftenItLoads) {
    InGameBattle([&] {
        // Three loads with no unload between them. The table itself would take the same timer
        // three times, so the start has to see to it that one remains.
        for (int visit = 0; visit < 3; ++visit) start_battle_timers();
        int taken = 0;
        for (const timer_slot& s : g_timer_table->slots) taken += s.id != -1;
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(g_timer_table->slots[0].time_left, 2000);
        EXPECT_EQ(g_timer_table->slots[0].repeat, 1);
        game_battle().End({});
        for (const timer_slot& s : g_timer_table->slots) EXPECT_EQ(s.id, -1) << "the unload clears them";
    });
}

}  // namespace
}  // namespace battletest
