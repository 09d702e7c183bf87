// Infantry combat on a flat field of the data set's grass: the view test,
// the spotting pass and what the local player sees, kill and surrender,
// weapon choice, bursts, delays and accuracy, rounds in flight, wounds,
// blasts, ground fire and burning ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/bound_state.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/path_finder.h"
#include "battle/projectiles.h"
#include "battle/spotting.h"
#include "battle/wounds.h"
#include "combat_fixture.h"
#include "platform/mathf.h"
#include "platform/rand.h"
#include "util/random_draws.h"

namespace battletest {
namespace {

// The case tables give angles in degrees, while headings and Toward work in radians.
constexpr float kDeg = 3.14159265f / 180.0f;

// ---------------------------------------------------------------------------
// The view test

TEST_F(Combat, ViewTestByAngleStanceAndMotion) {
    // Each case sets one watcher facing heading 0 and one target 400 away, a distance at which
    // concealment times the motion factor must stay strictly below 750. The two rows at 30 degrees
    // pin that bound: with factor 1, concealment 749 is seen and 750 is not.
    InGameBattle([&] {
        struct Case {
            // Bearing of the target off the watcher's heading. Rows with concealment 0 that are
            // still unseen show that the angle alone shuts the target out.
            float degrees;
            int stance;
            int action;
            // At scale 1 a standing fast mover is lost at 84 degrees even with concealment 0. At
            // scale 3 he is seen at 89 with concealment 1245, since 0.6 x 1245 = 747.
            float speed_scale;
            int concealment;
            bool seen;
        };
        // Concealment 700 at 400 away: seen only with a factor below 750/700.
        const Case cases[] = {
            {59, 0, UNIT_ACT_MOVE_AVG, 1.0f, 880, true},    // prone mover at 59: 0.85 x 880 = 748
            {59, 0, UNIT_ACT_MOVE_AVG, 1.0f, 890, false},   // 0.85 x 890 = 756.5
            {61, 0, UNIT_ACT_MOVE_AVG, 1.0f, 0, false},     // beyond pi/4 + 0.2618
            {89, 0, UNIT_ACT_REST, 1.0f, 700, true},        // still: factor 1 up to 90
            {91, 0, UNIT_ACT_REST, 1.0f, 0, false},
            {74, 1, UNIT_ACT_MOVE_SLOW, 1.0f, 1070, true},  // crouched mover: 0.7 x 1070 = 749
            {76, 1, UNIT_ACT_MOVE_SLOW, 1.0f, 0, false},
            {83, 2, UNIT_ACT_MOVE_FAST, 1.0f, 1150, true},  // standing: 0.65 x 1150 = 747.5
            {84, 2, UNIT_ACT_MOVE_FAST, 1.0f, 0, false},
            {89, 2, UNIT_ACT_MOVE_FAST, 3.0f, 1245, true},  // running: 0.6 whatever the angle
            {30, 0, UNIT_ACT_MOVE_AVG, 1.0f, 749, true},    // within pi/4: factor 1
            {30, 0, UNIT_ACT_MOVE_AVG, 1.0f, 750, false},
        };
        for (const Case& c : cases) {
            soldier& s = Man(600.0f, 600.0f, 0.0f);
            // At 59 degrees the target lands near (942.9, 394.0): 600 + 400 x 0.857 and 600 - 400
            // x 0.515. The watcher at the middle of the field leaves room for each bearing in the
            // table.
            const auto at = Toward(600.0f, 600.0f, c.degrees * kDeg, 400.0f);
            soldier& t = Man(at[0], at[1], 0.0f, c.stance, 12000);
            // These must come after Man, which puts the unit at rest and sets cover[1] to 0.
            t.current_action = c.action;
            t.anim.speed_scale = c.speed_scale;
            t.cover[1] = c.concealment;
            EXPECT_EQ(view_test(s, s.heading, s.eye_height(), t).seen, c.seen) << c.degrees << " degrees, stance " << c.stance;
            // EXPECT does not leave the loop on a failure, so both men are discarded either way
            // and the next case starts without them.
            g_scenario->discard_soldier(t.index);
            g_scenario->discard_soldier(s.index);
        }
    });
}

// The target is dead ahead and at rest, so distance alone picks the limit: up to 250 even
// concealment 5000 is seen, up to 500 it must be below 750, up to 1000 below 500, and beyond that
// below 250. The distances step one unit across each band's edge.
TEST_F(Combat, ConcealmentBandsByDistance) {
    InGameBattle([&] {
        struct Case {
            float d;
            int concealment;
            bool seen;
        };
        const Case cases[] = {{250, 5000, true}, {251, 749, true}, {251, 750, false}, {500, 749, true},
                              {501, 499, true},  {501, 500, false}, {1000, 499, true}, {1001, 249, true},
                              {1001, 250, false}};
        for (const Case& c : cases) {
            // The watcher stands near the high z edge so that the farthest target, 1001 away at z
            // = 149, is still on the 1200 unit field.
            soldier& s = Man(100.0f, 1150.0f, 0.0f);
            soldier& t = Man(100.0f, 1150.0f - c.d, 0.0f, 2, 12000);
            t.cover[1] = c.concealment;
            EXPECT_EQ(view_test(s, s.heading, s.eye_height(), t).seen, c.seen) << c.d << " away, concealment " << c.concealment;
            g_scenario->discard_soldier(t.index);
            g_scenario->discard_soldier(s.index);
        }
    });
}

TEST_F(Combat, AutomaticSpotDistancesByGroupClass) {
    InGameBattle([&] {
        EXPECT_EQ(auto_spot_distance(0, 0), 10);
        EXPECT_EQ(auto_spot_distance(1, 3), 40);
        EXPECT_EQ(auto_spot_distance(2, 1), 10);
        EXPECT_EQ(auto_spot_distance(3, 2), 20);
        EXPECT_EQ(auto_spot_distance(7, 1), 20);  // a class outside 0..3 counts as 0
    });
}

TEST_F(Combat, TrainingHoldsEverySight) {
    InGameBattle([&] {
        soldier& s = Man(600.0f, 600.0f);
        soldier& t = Man(600.0f, 550.0f, 0.0f, 2, 12000);
        // The target is 50 ahead with no concealment, so he is plainly in sight. This check shows
        // that the refusals below come from the training flag and not from the setup.
        EXPECT_TRUE(s.can_see(t));
        g_scenario->training = 1;
        EXPECT_FALSE(s.can_see(t));
        EXPECT_FALSE(s.can_see_unit_direct(t));
    });
}

// ---------------------------------------------------------------------------
// The spotting pass and the local view

TEST_F(Combat, SpottedStaysVisibleForTwoSeconds) {
    InGameBattle([&] {
        // Visibility is judged for the side at this machine. With side 0 here, the watcher counts
        // as its own man and the target of class 12000 as the enemy.
        set_this_machine_side(0);
        soldier& s = Man(600.0f, 600.0f);
        soldier& t = Man(600.0f, 500.0f, 0.0f, 2, 12000);
        // Man leaves the scenario's unit list null, so the list has to be rebuilt after the last
        // man is made and before a pass that works on listed units.
        ListAll();
        run_spotting_pass();
        EXPECT_TRUE(t.spotted);
        EXPECT_EQ(t.spot_timer, 2000);
        // The target stands toward -z, which is heading 0, so half a turn puts him straight behind
        // the watcher. The pass drops the spotted flag but leaves the timer to run out in
        // update_visibility.
        s.heading = 3.14159265f;  // looks away: the next pass no longer sees him
        run_spotting_pass();
        EXPECT_FALSE(t.spotted);
        int ticks = 0;
        // The count takes in just the ticks after which he is still visible: 29 x 67 = 1943 leaves
        // 57 ms, and the 30th tick uses that up and ends the loop.
        while (true) {
            t.update_visibility();
            if (!t.visible) break;
            ++ticks;
        }
        EXPECT_EQ(ticks, 29);  // 2000 ms at 67 ms a tick: the timer stays above 0 for 29 ticks
        EXPECT_EQ(t.visibility, 0);
        s.update_visibility();
        EXPECT_TRUE(s.visible);  // the local side's own are always visible
    });
}

// Splitting the pass over threads must not change its outcome. Each layout runs the same men and
// smoke with 1, 2 and 8 threads and compares the spotted flag, timer and obstruction man by man.
TEST_F(Combat, ParallelPassMatchesThePlainOne) {
    InGameBattle([&] {
        for (int layout = 0; layout < 4; ++layout) {
            DiscardAll();
            // The grid lives through the whole test, so the smoke bits set for the layout before
            // are cleared here; the other bits of each word stay as they were.
            for (uint32_t& w : g_map_grid->words) w &= ~0x3000u;
            // A seed of its own for each layout, 1 to 4, gives four different fields that come out
            // the same on a rerun.
            seed_random_draws(uint32_t(layout + 1));
            std::vector<soldier*> men;
            for (int i = 0; i < 60; ++i) {
                const float x = 100.0f + float(counted_rand() % 1000);
                const float z = 100.0f + float(counted_rand() % 1000);
                // Headings run from 0 to 6.27, nearly a full turn, and stances from 0 to 2. Odd
                // and even men get classes of opposite sides, 30 a side.
                soldier& u = Man(x, z, float(counted_rand() % 628) * 0.01f, counted_rand() % 3, i % 2 ? 12000 : 1000);
                u.cover[1] = counted_rand() % 1200;
                u.current_action = counted_rand() % 2 ? UNIT_ACT_MOVE_AVG : UNIT_ACT_REST;
                men.push_back(&u);
            }
            // Smoke on some cells, so that lines close and obstructions differ.
            g_weather_penalty = 4;  // lines beyond 250 cells close
            // At most 6000 of the 480 x 480 = 230400 cells get smoke, under 3 in 100, so some
            // lines are blocked and others stay open.
            for (int k = 0; k < 6000; ++k) g_map_grid->word(counted_rand() % kSize, counted_rand() % kSize) |= 0x3000;
            ListAll();
            std::vector<std::vector<int>> results;
            for (int threads : {1, 2, 8}) {
                set_spotting_threads(threads);
                // The marker wipes out what the run before left behind. A man whose obstruction
                // this run fails to write would show -7 instead of passing with the earlier
                // result.
                for (soldier* u : men) u->obstruction = -7;
                run_spotting_pass();
                std::vector<int> r;
                for (soldier* u : men) {
                    r.push_back(u->spotted);
                    r.push_back(u->spot_timer);
                    r.push_back(u->obstruction);
                }
                results.push_back(r);
            }
            // The thread count is a setting outside the fixture's setup, so it is put back to one
            // for the tests that follow.
            set_spotting_threads(1);
            EXPECT_EQ(results[0], results[1]) << "layout " << layout;
            EXPECT_EQ(results[0], results[2]) << "layout " << layout;
            // Equal results would prove little if nobody or everybody were spotted, so each layout
            // must give a mix. The flags read here are those of the last run, with 8 threads.
            int spotted = 0;
            for (soldier* u : men) spotted += u->spotted;
            EXPECT_GT(spotted, 0);
            EXPECT_LT(spotted, 60);
        }
    });
}

// ---------------------------------------------------------------------------
// Kill and surrender

TEST_F(Combat, KillTurnsByTwoKitDrawsAndQueuesDeath) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f, 1.0f);
        platform::RpRandomSeed(7);
        const uint32_t first = platform::RpRandom(), second = platform::RpRandom();
        // Seeding again with the same value makes kill draw the two numbers just read.
        platform::RpRandomSeed(7);
        // The first draw gives the size of the turn, 0 to 19 hundredths of pi, so at most about
        // 0.597 radians or 34 degrees. The lowest bit of the second gives its direction.
        float amount = float(int(first % 20u)) * 0.01f * hgm::kPiF;
        if (second & 1u) amount = -amount;
        float expected = 1.0f + amount;
        if (expected < 0.0f) expected += 6.2831855f;
        // The count is read after the draws made for the prediction, so the difference checked
        // below is kill's own.
        const int64_t kit_draws = g_random_draws.kit;
        u.kill();
        EXPECT_EQ(g_random_draws.kit, kit_draws + 2);
        EXPECT_FLOAT_EQ(u.heading, expected);
        EXPECT_EQ(u.state, kDead);
        EXPECT_EQ(u.deaths, 1);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_DEATH);
    });
}

TEST_F(Combat, KillingTheDowned) {
    InGameBattle([&] {
        // His death clip ended: dead, without a second death clip.
        soldier& ended = Man(600.0f, 600.0f);
        ended.state = kDown;
        // This phase is what sets him apart from the falling man below, whose clip has not ended;
        // the rest of their setup is the same.
        ended.life_phase = 3;
        ended.current_action = UNIT_ACT_DEATH;
        // With the queue emptied beforehand, a death action found afterwards could come from
        // nowhere but kill.
        ended.clear_actions();
        ended.kill();
        EXPECT_EQ(ended.state, kDead);
        EXPECT_EQ(ended.find_action(UNIT_ACT_DEATH), -1);
        // His death clip still plays: dead too, no draw, no second clip.
        soldier& falling = Man(620.0f, 600.0f);
        falling.state = kDown;
        falling.current_action = UNIT_ACT_DEATH;
        falling.clear_actions();
        const int64_t kit_draws = g_random_draws.kit;
        falling.kill();
        EXPECT_EQ(falling.state, kDead);
        EXPECT_EQ(g_random_draws.kit, kit_draws);
        EXPECT_EQ(falling.find_action(UNIT_ACT_DEATH), -1);
    });
}

TEST_F(Combat, SurrenderThenOnlyDeath) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f);
        u.surrender();
        EXPECT_EQ(u.condition, kSurrendered);
        EXPECT_TRUE(u.out_of_play);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_SURRENDER);
        // The return value tells whether the order was taken: a man who has given up refuses to
        // fire, yet he must still be able to die.
        EXPECT_FALSE(u.add_action(UNIT_ACT_FIRE, -1, 0, 0));
        EXPECT_TRUE(u.add_action(UNIT_ACT_DEATH, -1, 0, 0));
    });
}

// ---------------------------------------------------------------------------
// Weapons, delays, accuracy and bursts

TEST_F(Combat, AttackDelayBySkillAndMorale) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f);
        // The skill is the same in both readings, so the rise from 1002 to 1803 comes from the
        // morale state alone.
        u.facts.skills[1] = 499;
        u.set_morale_state(2);
        EXPECT_EQ(u.get_attack_delay(), 1002);
        u.set_morale_state(6);
        EXPECT_EQ(u.get_attack_delay(), 1803);
        u.set_morale_state(9);  // refused
        EXPECT_EQ(u.morale_state, 6);
    });
}

TEST_F(Combat, AccuracyByExperience) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f, 0.0f, 2);
        // With obstruction and target cover at 0, a standing man in morale state 2 has a base
        // accuracy of exactly 1, and what differs from it is the experience bonus.
        u.obstruction = 0;
        u.target_cover[0] = 0;
        u.set_morale_state(2);
        const struct {
            int experience;
            float bonus;
        } cases[] = {{199, -0.2f}, {200, -0.1f}, {399, -0.1f}, {400, 0.0f}, {600, 0.1f}, {999, 0.2f}, {1000, -0.2f}};
        for (const auto& c : cases) {
            u.facts.skills[2] = c.experience;
            EXPECT_FLOAT_EQ(u.get_accuracy(), 1.0f + c.bonus) << c.experience;
        }
    });
}

TEST_F(Combat, FlightTimes) {
    InGameBattle([&] {
        const float a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
        // Rows are looked up by weapon kind, so the test does not depend on their order in the
        // data. The first row of the kind is taken.
        auto row_of_kind = [](int kind) {
            for (int r = 0; r < weapon_table->count; ++r)
                if (weapon_table->rows[r][weapon_word::kKind] == kind) return r;
            return -1;
        };
        EXPECT_EQ(round_flight_ms(row_of_kind(5), 100.0f), 4970);
        EXPECT_EQ(round_flight_ms(row_of_kind(4), 100.0f), 3313);
        EXPECT_EQ(round_flight_ms(row_of_kind(8), 100.0f), 1325);
        // Kind 8 takes 13.25 ms a unit over 100 units, which would make 6 ms for half a unit. The
        // result is 0, so a distance below one unit counts as none.
        EXPECT_EQ(round_flight_ms(row_of_kind(8), 0.5f), 0);
        (void)a;
        (void)b;
        const float hand[3] = {0, 1.5f, 0}, to[3] = {20, 0, 0};
        EXPECT_EQ(grenade_flight_ms(hand, to), 2555);
    });
}

TEST_F(Combat, GroundDistances) {
    InGameBattle([&] {
        // The straight line to p is 1.27 long and to q 8.29, yet the results are 0 and 7. These
        // distances are therefore not the true length cut to a whole number, and code that
        // compares them with a radius must reckon with the difference. The float form gives a
        // whole value too.
        const float o[3] = {0, 0, 0}, p[3] = {0.9f, 0, 0.9f}, q[3] = {2.5f, 0, -7.9f};
        EXPECT_EQ(xz_distance(p, o), 0);
        EXPECT_EQ(xz_distance(q, o), 7);
        EXPECT_FLOAT_EQ(xz_distance_float(q, o), 7.0f);
        EXPECT_EQ(cell_distance(1, 5, 4, -2), 7);
    });
}

// ---------------------------------------------------------------------------
// Rounds in flight

TEST_F(Combat, RoundsResolveInLaunchOrderAndTimeZeroNextTick) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f);
        const int grenade = kGrenadeRow;
        const float near[3] = {600.2f, 0.0f, 600.2f};
        const float at[3] = {600.0f, 0.0f, 600.0f};
        projectile(4, at, near, 1, false, u.index);  // the vehicle blast row: time 0
        ASSERT_EQ(rounds_in_flight().size(), 1u);
        EXPECT_EQ(rounds_in_flight()[0].time_left, 0);
        // Both points are 100 away, so these rounds are still flying after one tick of 67 ms.
        // Their differing impact points tell them apart in the list.
        const float far1[3] = {700.0f, 0.0f, 600.0f}, far2[3] = {600.0f, 0.0f, 700.0f};
        projectile(grenade, at, far1, 0, false, u.index);
        projectile(grenade, at, far2, 0, false, u.index);
        // The round with time 0 was not resolved at launch but goes now. The two left close up and
        // keep their launch order, so far1 moves to index 0.
        update_projectiles(67);
        EXPECT_EQ(rounds_in_flight().size(), 2u);
        EXPECT_EQ(rounds_in_flight()[0].impact[0], 700.0f);
        EXPECT_EQ(rounds_in_flight()[1].impact[2], 700.0f);
        clear_projectiles();
        EXPECT_TRUE(rounds_in_flight().empty());
    });
}

TEST_F(Combat, SmokeRoundsFlyAndBurstWhereTheyLand) {
    InGameBattle([&] {
        // A mortar's smoke round and a leader's smoke grenade, each fired at a
        // point 100 (30 for the grenade) away: the round flies with its kind and
        // bursts with the blast radius of smoke, harming only a man it falls on.
        const struct {
            int class_id, slot, distance;
        } cases[] = {{1007, 0, 100}, {12006, 0, 100}, {1001, kGrenadeSlot, 20}};
        for (const auto& c : cases) {
            DiscardAll();
            // Discarding the men does not empty the list of rounds, and the checks below expect
            // this case's round alone.
            clear_projectiles();
            soldier& u = Man(600.0f, 600.0f, 0.0f, 2, c.class_id);
            u.scen_init_unit();
            u.fire_delay = -1;
            const float at[3] = {600.0f, 0.0f, 600.0f - float(c.distance)};
            // The second argument asks for smoke, which shows up as ammo kind 3. The third picks
            // the grenade slot when 1 and the man's weapon when 0.
            ASSERT_TRUE(u.fire_at_point(at, true, c.slot == kGrenadeSlot ? 1 : 0)) << c.class_id;
            EXPECT_EQ(u.firing_slot, c.slot) << c.class_id;
            EXPECT_EQ(u.ammo_kind, 3) << c.class_id;
            u.release_round();
            ASSERT_EQ(rounds_in_flight().size(), 1u) << c.class_id;
            const round_in_flight& r = rounds_in_flight()[0];
            EXPECT_EQ(r.ammo_kind, 3) << c.class_id;
            EXPECT_EQ(r.shooter, u.index) << c.class_id;
            // The blast radius has one word per ammo kind, starting at kBlastRadius, so adding 3
            // reads the one for smoke. The explosion size is laid out the same way.
            EXPECT_EQ(weapon_word_of(r.weapon_row, weapon_word::kBlastRadius + 3), 1) << c.class_id;
            EXPECT_GE(weapon_word_of(r.weapon_row, weapon_word::kExplosionSize + 3), 5) << c.class_id;
        }
        clear_projectiles();
    });
}

// ---------------------------------------------------------------------------
// Wounds

TEST_F(Combat, WoundEffectsByStateAndSeverity) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f);
        // In these rows the effect is the severity, plus one for a wounded man and two for a
        // downed one, held at 3. A wounded man hit with severity 2 gets 3, and a downed man with
        // the same gets 3 rather than 4.
        const struct {
            int state, severity, effect;
        } cases[] = {{kFit, 0, 0}, {kFit, 1, 1}, {kWounded, 1, 2}, {kDown, 1, 3}, {kFit, 2, 2},
                     {kWounded, 2, 3}, {kDown, 2, 3}, {kFit, 3, 3}};
        for (const auto& c : cases) {
            u.state = c.state;
            EXPECT_EQ(u.wound_effect(c.severity), c.effect) << c.state << " " << c.severity;
        }
    });
}

TEST_F(Combat, SecondLightWoundDownsAThirdKills) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f);
        soldier& shooter = Man(620.0f, 600.0f, 0.0f, 2, 12000);
        // The same light wound is given three times and take_wound returns its effect, which grows
        // with the state the man is already in: 1, then 2, then 3.
        EXPECT_EQ(u.take_wound(3, 1, &shooter), 1);
        EXPECT_EQ(u.state, kWounded);
        EXPECT_EQ(u.wounds, 1);
        EXPECT_EQ(u.morale_state, 4);
        EXPECT_EQ(u.take_wound(3, 1, &shooter), 2);
        EXPECT_EQ(u.state, kDown);
        EXPECT_EQ(u.life_phase_target, 3);
        EXPECT_EQ(u.take_wound(3, 1, &shooter), 3);
        EXPECT_EQ(u.state, kDead);
        // Wounding and downing him count for nothing; the shooter is credited once, when the man
        // dies.
        EXPECT_EQ(shooter.facts.counters[kSoldierKills], 1);
    });
}

// A kill is a man's, counted by the victim's rank in the record's soldier
// and officer columns; the vehicle columns are a vehicle's.
TEST_F(Combat, AKillCountsInTheColumnOfTheVictimsRank) {
    // The cases put the line between the columns from rank 4 to rank 5. A comrade's death, or one
    // without an attacker, leaves the shooter's counters at 0.
    InGameBattle([&] {
        const struct {
            const char* what;
            int rank;
            bool other_side, attacker;
            int soldiers, officers;
        } cases[] = {
            {"a private", 0, true, true, 1, 0},       {"a sergeant of rank 4", 4, true, true, 1, 0},
            {"an officer of rank 5", 5, true, true, 0, 1}, {"a major", 7, true, true, 0, 1},
            {"a comrade", 2, false, true, 0, 0},      {"nobody's kill", 6, true, false, 0, 0},
        };
        for (const auto& c : cases) {
            DiscardAll();
            soldier& victim = Man(600.0f, 600.0f);
            victim.facts.rank = c.rank;
            soldier& shooter = Man(620.0f, 600.0f, 0.0f, 2, c.other_side ? 12000 : 1000);
            // The table relies on classes 1000 and 12000 being on opposite sides, so that is
            // confirmed before the counters are read.
            ASSERT_EQ(shooter.side != victim.side, c.other_side) << c.what;
            // Severity 3 kills a fit man in one blow, so each case makes one kill at most.
            EXPECT_EQ(victim.take_wound(0, 3, c.attacker ? &shooter : nullptr), 3) << c.what;
            const int32_t* n = shooter.facts.counters;
            EXPECT_EQ(n[kSoldierKills], c.soldiers) << c.what;
            EXPECT_EQ(n[kOfficerKills], c.officers) << c.what;
            EXPECT_EQ(n[kVehicleKills1] + n[kVehicleKills2] + n[kVehicleKills3], 0) << c.what;
        }
    });
}

// The radius is cut into thirds and a distance on the boundary belongs to the inner ring. With
// radius 9, distances up to 3 are ring 2, 4 to 6 ring 1, and 7 is ring 0.
TEST_F(Combat, BlastRings) {
    InGameBattle([&] {
        EXPECT_EQ(blast_ring(3, 9), 2);
        EXPECT_EQ(blast_ring(4, 9), 1);
        EXPECT_EQ(blast_ring(6, 9), 1);
        EXPECT_EQ(blast_ring(7, 9), 0);
        EXPECT_EQ(blast_ring(0, 1), 2);
    });
}

TEST_F(Combat, PenetrationAgainstTheRoll) {
    InGameBattle([&] {
        // Each draw predicted from a second generator with the same seed.
        int through_equal = 0;
        for (uint32_t seed = 1; seed <= 1000; ++seed) {
            platform::crt_srand(seed);
            const float r = float(platform::crt_rand() % 1000) * 0.001f;
            platform::crt_srand(seed);
            const bool stopped = penetration_fails(40, 40);
            // Protection comes first and hit value second. Equal values give a ratio of 1, halved
            // to 0.5, and a roll above that stops the round.
            EXPECT_EQ(stopped, 0.5f < r);
            through_equal += stopped ? 0 : 1;
            platform::crt_srand(seed);
            // A hit of twice the protection gives 80 / 40 x 0.5 = 1, while the roll is at most
            // 0.999, so the round gets through on each seed.
            EXPECT_FALSE(penetration_fails(40, 80));
            platform::crt_srand(seed);
            // Below half the protection the bound turns negative: (2 x 19 / 40 - 1) x 0.5 =
            // -0.025, which the rolls exceed.
            EXPECT_TRUE(penetration_fails(40, 19) || r == 0.0f);
        }
        // Rolls from 0 to 0.500 let an equal hit through, about half of them. The wide margin
        // allows for the spread over 1000 seeds.
        EXPECT_GT(through_equal, 400);
        EXPECT_LT(through_equal, 600);
    });
}

TEST_F(Combat, NoProtectionStopsNothingWithoutARoll) {
    InGameBattle([&] {
        soldier& u = Man(600.0f, 600.0f);
        u.facts.armour[1] = 5;
        // Penetration rolls are counted under second, so an unchanged count shows that the answer
        // came without a roll.
        const int64_t second = g_random_draws.second;
        EXPECT_FALSE(u.armour_stops(3, 30, -5));  // armour + cover = 0
        EXPECT_EQ(g_random_draws.second, second);
    });
}

TEST_F(Combat, BurningGroundKillsWithinTheRoundedRadius) {
    InGameBattle([&] {
        soldier& inside = Man(600.0f, 600.0f);
        soldier& edge = Man(600.0f, 600.0f);
        const float p[3] = {600.0f, 600.0f, 600.0f};
        const float q[3] = {600.0f, 0.0f, 600.0f};
        inside.position[0] = 603.9f;  // d = 3 = r1 - 1 for radius 3.6
        edge.position[0] = 604.0f;    // d = 4 = r1
        ListAll();
        // The men are really 3.9 and 4.0 away, so an exact comparison with 3.6 would spare both.
        // Rounding the radius to 4 and cutting the distances to 3 and 4 takes the nearer man and
        // leaves the other.
        apply_fire_damage(q, 3.6f);
        EXPECT_EQ(inside.state, kDead);
        EXPECT_EQ(edge.state, kFit);
        (void)p;
    });
}

TEST_F(Combat, FlamethrowerCarrierGoesUpOncePerInstance) {
    InGameBattle([&] {
        int bursts = 0;
        // Whether the load goes up is a matter of chance, so many seeds are tried and at least one
        // must burst on the first wound.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            DiscardAll();
            seed_random_draws(seed);
            soldier& u = Man(600.0f, 600.0f, 0.0f, 2, 1017);
            clear_projectiles();
            u.take_wound(3, 1, nullptr);
            const size_t first = rounds_in_flight().size();
            u.take_wound(3, 1, nullptr);
            const size_t second = rounds_in_flight().size();
            // If the first wound already set off the burst, the second must not add another; if it
            // did not, the second may still bring the one.
            EXPECT_LE(second, 1u);
            bursts += int(first);
            if (first == 1) {
                EXPECT_EQ(rounds_in_flight()[0].ammo_kind, 4);
            }
        }
        EXPECT_GT(bursts, 0);
        clear_projectiles();
    });
}

// ---------------------------------------------------------------------------
// Seeded traces, draw by draw

// The shared generator's next draws for a seed, predicted by a second run.
std::vector<int> Draws(uint32_t seed, int n) {
    // This reseeds the shared generator and leaves it n draws further on. A caller has to seed
    // again before running the code it wants to trace, as both tests below do.
    platform::crt_srand(seed);
    std::vector<int> d;
    for (int i = 0; i < n; ++i) d.push_back(platform::crt_rand());
    return d;
}
// Turns a draw into a roll from 0.000 to 0.999, in steps of a thousandth.
float Roll(int d) { return float(d % 1000) * 0.001f; }

TEST_F(Combat, BurstAtAManDrawByDraw) {
    InGameBattle([&] {
        soldier& shooter = Man(600.0f, 600.0f, 0.0f, 2, 1016);  // a Thompson gunner
        shooter.scen_init_unit();
        soldier& target = Man(600.0f, 500.0f, 0.0f, 2, 12000);
        target.scen_init_unit();
        target.spotted = 1;
        shooter.fire_delay = -1;
        weapon_instance& w = *g_weapon_instances[shooter.weapon_slots[0]];
        const int row = w.weapon_row;
        ASSERT_EQ(weapon_word_of(row, weapon_word::kKind), 9);
        // Five rounds left, two a shot: a burst drawn as 6 holds 2 shots.
        const int per_shot = weapon_table->rows[row][weapon_word::kRoundsPerShot];
        // The weapon table is shared beyond this test, so the changed value is saved above and put
        // back at the end.
        weapon_table->rows[row][weapon_word::kRoundsPerShot] = 2;
        w.rounds_loaded = 5;
        // With no spare ammunition in any kind, the burst has just the 5 loaded rounds to draw on:
        // 5 / 2 gives 2 whole shots.
        for (int k = 0; k < kAmmoKinds; ++k) shooter.ammo[0][k] = 0;
        uint32_t seed = 1;
        while (Draws(seed, 1)[0] % 7 + 1 != 6) ++seed;
        // The draws are used in order: d[0] for the burst, d[1] to d[4] for the aim, d[5] for the
        // hit roll, and the rest for what follows a miss or a hit.
        const std::vector<int> d = Draws(seed, 16);
        // Seeding also starts the draw counts afresh, so the totals below count from this point.
        seed_random_draws(seed);
        ASSERT_TRUE(shooter.fire_at_unit(target.index, 0));
        EXPECT_EQ(g_random_draws.first, 1);   // the burst
        EXPECT_EQ(g_random_draws.second, 4);  // the first aim
        EXPECT_EQ(shooter.burst, 2);
        EXPECT_EQ(shooter.target_distance, 100);
        const float a = shooter.get_accuracy();
        // The scatter grows with distance and shrinks with accuracy: at accuracy 1 and 100 units
        // it is 0.5 x 0.25 x 100 = 12.5. Each axis takes the difference of two rolls, so the aim
        // can fall on either side of the target.
        const float spread = (1.5f - a) * 0.25f * shooter.target_distance_f;
        float aim[3] = {target.position[0] + (Roll(d[2]) - Roll(d[1])) * spread, 0.0f,
                        target.position[2] + (Roll(d[4]) - Roll(d[3])) * spread};
        clamp_to_map(aim);
        EXPECT_FLOAT_EQ(shooter.aim_point[0], aim[0]);
        EXPECT_FLOAT_EQ(shooter.aim_point[2], aim[2]);
        // One shot: the hit roll, then a miss's scatter or the hit on the man.
        shooter.current_action = UNIT_ACT_FIRE;
        // The queue is emptied so that the action read at the end is the one this shot adds for
        // the next.
        shooter.clear_actions();
        const float R = float(std::max(weapon_word_of(row, weapon_word::kMaxRange), 100));
        // The chance equals the accuracy at 5 hundredths of the range, as the fixture sets the
        // modifier to 0, and falls off from there. At full range the exponent is -4.6 x 0.95 =
        // -4.37, about 0.013 of the accuracy.
        const float P = a * hgm::exp((100.0f - (1.0f + g_combat_modifier) * 0.05f * R) * -4.6f / R);
        ASSERT_TRUE(shooter.fire_shot_at_unit());
        EXPECT_EQ(shooter.shot_counter, 1);
        EXPECT_EQ(w.rounds_loaded, 3);
        // A miss costs four more second draws for the scatter, 5 + 4 = 9, and none for location or
        // severity.
        if (Roll(d[5]) > P) {
            EXPECT_EQ(g_random_draws.second, 9);
            EXPECT_EQ(g_random_draws.first, 1);
            EXPECT_EQ(target.state, kFit);
        } else {
            const int r = d[6] % 1000;
            // Location 2 takes 10 hits in 100, location 3 takes 60 and location 4 takes 30. Each
            // has its own armour value, in the order 0, 1, 2.
            const int location = r < 100 ? 2 : r < 700 ? 3 : 4;
            const int armour = target.facts.armour[location == 2 ? 0 : location == 4 ? 2 : 1];
            const int hit = shooter.hit_value;
            // From equal values upward the plain ratio counts. Below that it falls twice as fast
            // and reaches 0 when the hit is half the armour: 20 against 40 gives 2 x 0.5 - 1 = 0.
            const float f = hit >= armour ? float(hit) / float(armour) : 2.0f * float(hit) / float(armour) - 1.0f;
            const bool stopped = f * 0.5f < Roll(d[7]);
            EXPECT_EQ(g_random_draws.second, 6);
            // The location is drawn either way, but a severity only when the round gets through,
            // hence 2 or 3 counting the burst.
            EXPECT_EQ(g_random_draws.first, stopped ? 2 : 3);
            if (!stopped) {
                const int sev = d[8] % 1000;
                EXPECT_EQ(target.wounds + (target.state == kFit ? 0 : 1) > 0, sev >= 0) << sev;
            }
        }
        // The next shot waits its attack delay.
        EXPECT_EQ(shooter.actions[0].code, UNIT_ACT_FIRE);
        EXPECT_EQ(shooter.actions[0].time, shooter.get_attack_delay());
        weapon_table->rows[row][weapon_word::kRoundsPerShot] = per_shot;
    });
}

TEST_F(Combat, GrenadeDrawByDraw) {
    InGameBattle([&] {
        soldier& thrower = Man(600.0f, 600.0f, 0.0f, 2, 1000);
        thrower.scen_init_unit();
        // Without weapons in his slots, the two grenades are all he can use.
        for (int slot = 0; slot < kWeaponSlots; ++slot) thrower.weapon_slots[slot] = -1;
        thrower.ammo[kGrenadeSlot][0] = 2;
        thrower.fire_delay = -1;
        soldier& target = Man(600.0f, 580.0f, 0.0f, 2, 12000);
        target.scen_init_unit();
        ListAll();
        const uint32_t seed = 5;
        const std::vector<int> d = Draws(seed, 24);
        seed_random_draws(seed);
        const float at[3] = {600.0f, 0.0f, 580.0f};
        ASSERT_TRUE(thrower.fire_at_point(at, false, 1));
        EXPECT_EQ(thrower.firing_slot, kGrenadeSlot);
        EXPECT_EQ(thrower.burst, 1);             // weapon kind 5: one round, no draw
        EXPECT_EQ(g_random_draws.first, 0);
        EXPECT_EQ(g_random_draws.second, 4);     // the first aim
        thrower.current_action = UNIT_ACT_FIRE;
        thrower.clear_actions();
        ASSERT_TRUE(thrower.fire_shot_at_point());
        EXPECT_EQ(g_random_draws.second, 9);     // the roll and the scatter
        EXPECT_EQ(thrower.ammo[kGrenadeSlot][0], 1);
        ASSERT_EQ(rounds_in_flight().size(), 1u);
        // A copy, not a reference: the loop below empties the list, and the round's time and
        // impact are still needed after that.
        const round_in_flight r = rounds_in_flight()[0];
        const float hand[3] = {600.0f, 1.5f, 600.0f};
        EXPECT_EQ(r.time_left, grenade_flight_ms(hand, thrower.aim_point));
        EXPECT_EQ(r.shooter, thrower.index);
        // It bursts on the tick its time runs out, not before.
        int ticks = 0;
        // The cap of 100 ticks, 6700 ms, ends the loop even if the round never bursts; the tick
        // check then fails.
        while (!rounds_in_flight().empty() && ticks < 100) {
            update_projectiles(67);
            ++ticks;
        }
        // The time has to drop below 0. A flight of 2555 ms would have 9 ms left after 38 ticks
        // and burst on the 39th, which is 2555 / 67 + 1.
        EXPECT_EQ(ticks, r.time_left / 67 + 1);
        // Within 8 of the thrower and the target: each a location, a penetration
        // roll where he wears armour (only helmets: a head hit) and, when it
        // gets through, a severity; then one cell for fire.
        const int radius = weapon_word_of(kGrenadeRow, weapon_word::kBlastRadius);
        int men = 0;
        for (soldier* u : {&thrower, &target})
            if (xz_distance(u->position, r.impact) < radius) ++men;
        // How many rolls are made depends on where each man is hit, so the totals are checked as
        // ranges. With both men in reach, second ends between 9 and 11 and first between 3 and 5.
        EXPECT_GE(g_random_draws.second, 9);
        EXPECT_LE(g_random_draws.second, 9 + men);
        EXPECT_GE(g_random_draws.first, men + 1);
        EXPECT_LE(g_random_draws.first, 2 * men + 1);
    });
}

}  // namespace
}  // namespace battletest
