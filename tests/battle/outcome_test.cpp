// The end of a battle: lost men, experience, medals and losses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/bound_state.h"
#include "unit_fixture.h"

namespace {

using battletest::UnitTables;

// Tests run inside InGameBattle: they make groups, set states, scores or places by hand, call the
// steps of the battle's end on g_scenario and read the results off the soldiers. The steps feed
// one another through shared fields. check_defeat sets defeated_side, mark_lost_soldiers reads it
// and sets out_of_play, and apply_experience gives nothing to a man so marked. award_medals works
// from the men's states and scores, and count_losses sums up at the end. The exact numbers of men
// matter, because they choose the row of the medal table.
class Outcome : public UnitTables {
protected:
    // Exactly n infantrymen of the side from fresh groups of the type; the
    // men made beyond n leave the battle's sides.
    static std::vector<soldier*> Men(int side, int n) {
        std::vector<soldier*> men;
        const int type = side == 0 ? 101 : 1201;
        // One group may hold fewer than n infantrymen, so groups are added until there are enough;
        // units of other kinds are passed over.
        while (int(men.size()) < n) {
            size_t before = men.size();
            Group(type, side).for_each_unit([&](soldier& u) {
                if (u.kind == 0) men.push_back(&u);
            });
            // A group without infantry would keep this loop running forever. ADD_FAILURE records
            // the error but does not leave the function, hence the break.
            if (men.size() == before) {
                ADD_FAILURE() << "the group type makes no infantry";
                break;
            }
        }
        // Side 3 is neither of the two sides in play, so the surplus men no longer count in the
        // fit men of side 0 or 1. This has to come before the resize, which drops the pointers to
        // them.
        for (size_t i = size_t(n); i < men.size(); ++i) men[i]->side = 3;
        men.resize(size_t(n));
        return men;
    }
    // Award counts of kinds 0..5 over the men.
    static std::vector<int> Awards(const std::vector<soldier*>& men) {
        std::vector<int> counts(6, 0);
        for (const soldier* u : men)
            for (int k = 0; k < 6; ++k) counts[size_t(k)] += u->facts.awards[k];
        return counts;
    }
    // The man who holds an award of the kind (nullptr none).
    static soldier* Holder(const std::vector<soldier*>& men, int kind) {
        for (soldier* u : men)
            if (u->facts.awards[kind] > 0) return u;
        return nullptr;
    }
};

TEST_F(Outcome, MedalsFollowTheResultAndTheScores) {
    battletest::InGameBattle([&] {
        struct Case {
            int level;
            std::vector<int> awards;  // kinds 0..5
        };
        // The level picks a divisor for the number of fit men, and the quotient picks the row: 40
        // men give 40, 20, 10 and 8 for the divisors 1, 2, 4 and 5.
        const Case cases[] = {
            {4, {0, 1, 1, 2, 3, 0}},  // 40 / 1 reaches 30: row 1
            {3, {0, 0, 1, 1, 2, 0}},  // 40 / 2 = 20: row 2
            {1, {0, 0, 0, 1, 2, 0}},  // 40 / 4 = 10: row 3
            {0, {0, 0, 0, 0, 2, 0}},  // 40 / 5 = 8: row 4
            {7, {0, 0, 0, 0, 2, 0}},  // any other level divides by 5 too
        };
        for (const Case& c : cases) {
            // A fresh scenario for each case keeps the count at exactly 40; men left from the case
            // before would change the quotient.
            NewScenario();
            std::vector<soldier*> men = Men(0, 40);
            // Scores 50 apart: the draw of 0..9 cannot reorder them.
            for (size_t i = 0; i < men.size(); ++i) men[i]->facts.counters[0] = int(i) * 10;
            // With false as the last argument the medals go straight to the men with the best
            // scores.
            EXPECT_TRUE(g_scenario->award_medals(0, c.level, false));
            EXPECT_EQ(Awards(men), c.awards) << "level " << c.level;
        }
        // The winners of level 4 in order: kinds 1, 2, 3, 3, 4, 4, 4.
        NewScenario();
        std::vector<soldier*> men = Men(0, 40);
        for (size_t i = 0; i < men.size(); ++i) men[i]->facts.counters[0] = int(i) * 10;
        g_scenario->award_medals(0, 4, false);
        // The row {0, 1, 1, 2, 3} makes seven winners: man 39 gets kind 1, man 38 kind 2, men 37
        // and 36 kind 3, and men 35 to 33 kind 4.
        const int expected[7] = {1, 2, 3, 3, 4, 4, 4};
        for (int w = 0; w < 7; ++w) {
            // Scores rise with the index, so winner w counted from the best is man 39 - w.
            const soldier& u = *men[size_t(39 - w)];
            EXPECT_EQ(u.facts.awards[expected[w]], 1) << "winner " << w;
        }
        // Man 32 is eighth by score, the first one after the row has run out.
        EXPECT_EQ(men[32]->facts.awards[4], 0);
        // The table's row is untouched: a second side gets the full row.
        NewScenario();
        std::vector<soldier*> ours = Men(0, 40), theirs = Men(1, 40);
        g_scenario->award_medals(0, 4, false);
        // If the first call had counted down the shared table instead of a copy, this side would
        // find its row used up.
        g_scenario->award_medals(1, 4, false);
        EXPECT_EQ(Awards(ours), (std::vector<int>{0, 1, 1, 2, 3, 0}));
        EXPECT_EQ(Awards(theirs), (std::vector<int>{0, 1, 1, 2, 3, 0}));
    });
}

TEST_F(Outcome, TheWoundedGetTheWoundMedalAndMayWinMore) {
    battletest::InGameBattle([&] {
        std::vector<soldier*> men = Men(0, 12);
        // Wounded and dead men are not fit, so of the 12 men 10 are left to choose the row.
        men[3]->state = kWounded;
        men[3]->facts.counters[0] = 100;  // the best score of the side
        men[4]->state = kDead;
        g_scenario->award_medals(0, 4, false);
        EXPECT_EQ(men[3]->facts.awards[5], 1);
        EXPECT_EQ(men[4]->facts.awards[5], 1);
        // 10 fit / 1 = 10: row 3, kinds 3, 4, 4; the wounded man scores best.
        EXPECT_EQ(men[3]->facts.awards[3], 1);
        // The two wound medals, kind 5, come on top of the row: row 3 itself gives one of kind 3
        // and two of kind 4.
        EXPECT_EQ(Awards(men), (std::vector<int>{0, 0, 0, 1, 2, 2}));
    });
}

TEST_F(Outcome, APlayerAwardsHisOwnWithinTheRow) {
    battletest::InGameBattle([&] {
        std::vector<soldier*> men = Men(1, 40);
        // With true nothing is handed out; the call only sets up the side's quota, which
        // get_medals_left reports and set_medal draws on.
        EXPECT_TRUE(g_scenario->award_medals(1, 4, true));
        EXPECT_EQ(Awards(men), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        const int row1[5] = {0, 1, 1, 2, 3};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(g_scenario->get_medals_left(1, k), row1[k]);
        EXPECT_EQ(g_scenario->get_medals_left(0, 4), 0) << "the other side's quota is its own";
        // set_medal wants the unit's own index in the battle, not its place in the men list.
        EXPECT_TRUE(g_scenario->set_medal(1, men[0]->index, 1, true));
        EXPECT_EQ(men[0]->facts.awards[1], 1);
    });
}

TEST_F(Outcome, ExperienceComesFromTheCounters) {
    battletest::InGameBattle([&] {
        std::vector<soldier*> men = Men(0, 4);
        struct Case {
            int counters[5];
            int state;
            bool lost;
            int skills[3];  // skills 3, 6, 7 before
            int gains[3];
        };
        // Each gain is (1000 - skill) x e / 1000, rounded down, with the full e for skill 3 and
        // half of it for skills 6 and 7. In the second case 500 x 119 / 1000 gives 59, 500 x 59 /
        // 1000 gives 29, and a skill of 999 gains 1 x 59 / 1000 = 0. A man who is down still
        // learns; the dead and the lost do not.
        const Case cases[] = {
            // e = 0 x 3 + 5 x 10 = 50: (1000 - 400) x 50 / 1000 = 30; e / 2 = 25.
            {{0, 0, 0, 0, 0}, kFit, false, {400, 600, 0}, {30, 10, 25}},
            // e = (2 + 1) x 3 + (1 + 2 + 3 + 5) x 10 = 119; e / 2 = 59.
            {{3, 2, 1, 2, 1}, kDown, false, {500, 500, 999}, {59, 29, 0}},
            {{3, 2, 1, 2, 1}, kDead, false, {500, 500, 500}, {0, 0, 0}},
            {{3, 2, 1, 2, 1}, kFit, true, {500, 500, 500}, {0, 0, 0}},
        };
        for (size_t i = 0; i < std::size(cases); ++i) {
            soldier& u = *men[i];
            const Case& c = cases[i];
            std::copy(std::begin(c.counters), std::end(c.counters), u.facts.counters);
            u.state = c.state;
            u.out_of_play = c.lost;
            // Skills are numbered from 1 in the table above but stored from 0, so skill 3 sits in
            // slot 2.
            u.facts.skills[2] = c.skills[0];
            u.facts.skills[5] = c.skills[1];
            u.facts.skills[6] = c.skills[2];
        }
        // One call covers all the men, so all four have to be set up before it.
        g_scenario->apply_experience();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const soldier& u = *men[i];
            const Case& c = cases[i];
            // skill_gains keeps the gains of skills 3, 6 and 7 in that order, while the skills
            // themselves already include them.
            EXPECT_EQ(std::vector<int>(u.skill_gains, u.skill_gains + 3), std::vector<int>(c.gains, c.gains + 3)) << i;
            EXPECT_EQ(u.facts.skills[2], c.skills[0] + c.gains[0]) << i;
            EXPECT_EQ(u.facts.skills[5], c.skills[1] + c.gains[1]) << i;
            EXPECT_EQ(u.facts.skills[6], c.skills[2] + c.gains[2]) << i;
        }
    });
}

// A crewman: a unit of the group made the unit of a lost vehicle.
soldier& MakeCrewman(soldier& u, bool destroyed) {
    const int v = g_scenario->add_vehicle();
    EXPECT_GE(v, 0);
    // The link runs both ways: the vehicle holds the unit's index and the unit the vehicle's, and
    // both must agree for the crew to be found.
    g_vehicles[v]->crew_unit = u.index;
    g_vehicles[v]->destroyed = destroyed;
    g_vehicles[v]->kind = 2;
    u.kind = 2;
    u.vehicle_index = v;
    return u;
}

TEST_F(Outcome, TheDefeatedLoseEveryManOnHisFeet) {
    battletest::InGameBattle([&] {
        full_group& ours = Group(101, 0);
        full_group& theirs = Group(1201, 1);
        std::vector<soldier*> men;
        theirs.for_each_unit([&](soldier& u) { men.push_back(&u); });
        ASSERT_GE(men.size(), 4u);
        men[1]->state = kDead;
        men[2]->rider = 1;
        // The beaten side is set directly here, without check_defeat, so that the marking is
        // tested by itself.
        g_scenario->defeated_side = 1;
        g_scenario->mark_lost_soldiers();
        // The dead man and the rider are not marked: the first is lost by his state already, the
        // second gets away.
        for (size_t i = 0; i < men.size(); ++i) EXPECT_EQ(men[i]->out_of_play, i == 1 || i == 2 ? 0 : 1) << i;
        ours.for_each_unit([](soldier& u) { EXPECT_EQ(u.out_of_play, 0); });
        // The dead man counts as a loss beside the marked ones: of ten men, eight marked and one
        // dead would make nine.
        EXPECT_EQ(g_scenario->count_losses(1, 0), int(men.size()) - 1) << "all but the rider";
        EXPECT_EQ(g_scenario->count_losses(0, 0), 0);
    });
}

// A side is beaten when every group that still has fit or wounded men is
// retreating, however many of them are fit: then every man of it still on
// his feet is lost and nobody of it carries over, and the wound medal goes
// to the hurt and the dead of it alone.
TEST_F(Outcome, ASideWhoseGroupsAllRetreatLosesEveryManOnHisFeetTheUnhurtWithoutAWoundMedal) {
    battletest::InGameBattle([&] {
        full_group& ours = Group(101, 0);
        full_group& first = Group(1201, 1);
        full_group& second = Group(1201, 1);
        EXPECT_FALSE(g_scenario->check_defeat()) << "every group fights";
        // State 3 is the retreat order. One retreating group is not enough while another of the
        // side still fights.
        first.orders.state = 3;
        EXPECT_FALSE(g_scenario->check_defeat()) << "the second group still fights";
        second.orders.state = 3;
        std::vector<soldier*> men;
        for (full_group* g : {&first, &second})
            g->for_each_unit([&](soldier& u) {
                if (u.kind == 0) men.push_back(&u);
            });
        ASSERT_GE(men.size(), 6u);
        men[1]->state = kWounded;
        men[2]->state = kDown;
        men[3]->state = kDead;
        // A fatal check, since the steps below depend on the defeated_side that this call sets.
        ASSERT_TRUE(g_scenario->check_defeat());
        EXPECT_EQ(g_scenario->defeated_side, 1);
        // Marking must come before the experience: a fit man starts from a base of 50 even with
        // empty counters, and only out_of_play holds that back.
        g_scenario->mark_lost_soldiers();
        g_scenario->apply_experience();
        EXPECT_TRUE(g_scenario->award_medals(1, 0, false));
        for (size_t i = 0; i < men.size(); ++i) {
            const soldier& u = *men[i];
            EXPECT_EQ(u.out_of_play, u.state == kDead ? 0 : 1) << i;
            // Being lost earns no wound medal; the state alone decides, and anything but fit
            // brings one.
            EXPECT_EQ(u.facts.awards[5], u.state == kFit ? 0 : 1) << i;
            EXPECT_EQ(u.skill_gains[0], 0) << i;
        }
        EXPECT_EQ(g_scenario->count_losses(1, 0), int(men.size()));
        ours.for_each_unit([](soldier& u) { EXPECT_EQ(u.out_of_play, 0); });
    });
}

TEST_F(Outcome, TheOtherSideLosesTheCrewsAnEnemyIsNearestTo) {
    battletest::InGameBattle([&] {
        full_group& crew_a = Group(101, 0);
        full_group& crew_b = Group(101, 0);
        full_group& friends = Group(101, 0);
        full_group& enemy = Group(1201, 1);
        PlaceAround(crew_a, 100, 100);
        PlaceAround(crew_b, 400, 400);
        PlaceAround(enemy, 110, 100);
        // The crew at 100 has the enemy 10 away and these friends 310 away; the crew at 400 has
        // the friends 10 away and the enemy 290.
        PlaceAround(friends, 410, 400);
        soldier& a = MakeCrewman(*crew_a.first_unit, true);
        soldier& b = MakeCrewman(*crew_b.first_unit, true);
        soldier* after_a = a.next(kGroupLink);
        ASSERT_NE(after_a, nullptr);
        // The third man in the group's chain is dead, to show that the crewman's loss passes over
        // him.
        after_a->next(kGroupLink)->state = kDead;
        // Side 1 is beaten, so side 0 can lose men here only through its crews.
        g_scenario->defeated_side = 1;
        g_scenario->mark_lost_soldiers();
        EXPECT_EQ(a.out_of_play, 1) << "an enemy group is nearest";
        EXPECT_EQ(crew_a.out_state, 2);
        EXPECT_EQ(after_a->out_of_play, 1) << "the crewman takes the men after him";
        EXPECT_EQ(after_a->next(kGroupLink)->out_of_play, 0) << "not the dead";
        EXPECT_EQ(b.out_of_play, 0) << "a friendly group is nearest";
        EXPECT_EQ(crew_b.out_state, 0);
        friends.for_each_unit([](soldier& u) { EXPECT_EQ(u.out_of_play, 0); });
        // The vehicle counts among the losses of its kind.
        EXPECT_EQ(g_scenario->count_losses(0, 2), 1);
        EXPECT_EQ(g_scenario->count_losses(0, 3), 1);
        EXPECT_EQ(g_scenario->count_losses(0, 1), 0);
        // Kinds run from 0 to 3; outside them the answer is -1, which cannot be mistaken for no
        // losses.
        EXPECT_EQ(g_scenario->count_losses(0, 4), -1);
        EXPECT_EQ(g_scenario->count_losses(0, -1), -1);
    });
}

// Nearest by the battle's ground distance: the larger of the truncated x and
// z differences, ties to the group met first.
TEST_F(Outcome, TheNearestGroupToALostCrewIsTakenByTheBattlesDistance) {
    battletest::InGameBattle([&] {
        // The first two cases would turn out the other way by straight-line distance, as 10 across
        // both is about 14.1, more than 13. In the third 10.9 and 10.2 both become 10. In the
        // fourth 9.99 becomes 9 and beats 10.
        const struct {
            const char* what;
            float friends[2], enemy[2];  // centres from the crewman
            bool lost;
        } cases[] = {
            {"enemy 10 across both, friends 13 along x", {13, 0}, {10, 10}, true},
            {"friends 10 across both, enemy 13 along z", {10, 10}, {0, 13}, false},
            {"both 10 once truncated: the friends come first", {10.9f, 3}, {-10.2f, 0}, false},
            {"enemy 9.99 against friends 10", {10, 0}, {9.99f, -9.99f}, true},
        };
        // No side is beaten, so the rule for crews is the only one at work.
        g_scenario->defeated_side = -1;
        float x = 100.0f;
        for (const auto& c : cases) {
            // The order of creation matters: the friends are made before the enemy, so they are
            // met first and win a tie.
            full_group& crew = Group(101, 0);
            full_group& friends = Group(101, 0);
            full_group& enemy = Group(1201, 1);
            soldier& u = MakeCrewman(*crew.first_unit, true);
            u.position[0] = x;
            u.position[2] = 100.0f;
            // The crew's own centre lies at distance 0, yet the enemy can still be nearest, so the
            // crewman's own group takes no part in the search.
            crew.centre[0] = x;
            crew.centre[2] = 100.0f;
            friends.centre[0] = x + c.friends[0];
            friends.centre[2] = 100.0f + c.friends[1];
            enemy.centre[0] = x + c.enemy[0];
            enemy.centre[2] = 100.0f + c.enemy[1];
            g_scenario->mark_lost_soldiers();
            EXPECT_EQ(u.out_of_play, c.lost ? 1 : 0) << c.what;
            EXPECT_EQ(crew.out_state, c.lost ? 2 : 0) << c.what;
            x += 1000.0f;  // far from the cases before
        }
    });
}

TEST_F(Outcome, AnIntactVehicleKeepsItsCrew) {
    battletest::InGameBattle([&] {
        full_group& crew = Group(101, 0);
        full_group& enemy = Group(1201, 1);
        PlaceAround(crew, 100, 100);
        PlaceAround(enemy, 105, 100);
        soldier& a = MakeCrewman(*crew.first_unit, false);
        g_scenario->mark_lost_soldiers();
        EXPECT_EQ(a.out_of_play, 0);
        // Abandoning counts like destruction: the same crew, kept a moment ago with the enemy 5
        // away, is now lost together with its vehicle.
        g_vehicles[a.vehicle_index]->abandoned = 1;
        g_scenario->mark_lost_soldiers();
        EXPECT_EQ(a.out_of_play, 1);
        EXPECT_EQ(g_scenario->count_losses(0, 2), 1);
    });
}

}  // namespace
