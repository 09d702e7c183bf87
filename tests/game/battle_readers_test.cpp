// What reads the game's battle outside its step leaves it as it is: the
// computer player reckons group centres of its own from the teams, and the
// local view and the effects' craters and debris enter by doors of their
// own, which bind the battle they are called on.
#include <gtest/gtest.h>

#include "battle/battle_object.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/shell_holes.h"
#include "battle/team.h"
#include "battle_support.h"
#include "game/battle_life.h"
#include "sai/battle_access.h"

namespace {

// The test's own changes and reads go through a door or the face's Read, as
// the computer player's reads do.
class BattleReaders : public battletest::BattleTest {
protected:
    // Crossroads without its world: its groups and teams are built all the same.
    void Load() {
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
        testing::internal::CaptureStderr();
        const bool loaded = LoadGameBattle("Crossroads", nullptr, {30, 2010, 0});
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded);
    }
    // The first group of `side` with a team, its first team moved by (dx, dz)
    // behind the group's back, as the units' tick moves men between two of
    // the group's own updates.
    static int MovedGroup(int side, float dx, float dz) {
        return battletest::InGameBattle([&] {
            for (int i = 0; i < g_scenario->group_count; ++i) {
                full_group* g = g_groups[i];
                if (!g || g->side != side || !g->first_team || g->out_state != 0) continue;
                g->update_centre();
                g->first_team->centre[0] += dx;
                g->first_team->centre[2] += dz;
                return i;
            }
            return -1;
        });
    }
    static BattleDigest Digest() { return game_battle().Digest({30, 2010, 0}); }
};

// A group's centre as the computer asks for it, in and out of its update,
// is the teams' as they stand, and the group's own record (walked, so
// compared between machines) keeps the centre the battle last gave it.
TEST_F(BattleReaders, TheComputersCentreOfAGroupIsItsOwnAndTheBattleKeepsItsRecord) {
    Load();
    const int i = MovedGroup(0, 40.0f, 30.0f);
    ASSERT_GE(i, 0);
    const full_group& g = *battle_view().Group(i);
    float expected[3];
    ASSERT_TRUE(battletest::ReadGameBattle([&] { return g.teams_centre(expected); }));
    const float kept[3] = {g.centre[0], g.centre[1], g.centre[2]};
    ASSERT_NE(kept[0], expected[0]);
    const BattleDigest before = Digest();

    SAI::BattleAccess& computer = SAI::Battle();
    struct Case {
        const char* when;
        bool in_update;
    };
    for (const Case c : {Case{"outside an update", false}, Case{"inside an update", true}}) {
        float centre[3];
        // The computer reads inside the face's Read, as its update runs.
        battletest::ReadGameBattle([&] {
            if (c.in_update) computer.BeginUpdate();
            computer.GroupCentre(i, centre);
            computer.GroupCentre(i, centre);
            if (c.in_update) computer.EndUpdate();
        });
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(centre[k], expected[k]) << c.when << " " << k;
            EXPECT_EQ(g.centre[k], kept[k]) << c.when << " " << k;
        }
        EXPECT_TRUE(Digest() == before) << c.when;
    }
}

// A point toward a target is reckoned from the two groups' teams as they
// stand, not from the group records' centres, and changes nothing.
TEST_F(BattleReaders, ThePointTowardATargetStartsFromTheTeamsAsTheyStand) {
    Load();
    const int own = MovedGroup(0, 60.0f, 0.0f);
    const int target = MovedGroup(1, 0.0f, -60.0f);
    ASSERT_GE(own, 0);
    ASSERT_GE(target, 0);
    float from[3], to[3], expected[3];
    bool reachable = false;
    battletest::ReadGameBattle([&] {
        ASSERT_TRUE(g_groups[own]->teams_centre(from));
        ASSERT_TRUE(g_groups[target]->teams_centre(to));
        reachable = point_toward_centre(from, to, expected);
    });
    ASSERT_FALSE(HasFatalFailure());
    const BattleDigest before = Digest();

    SAI::BattleAccess& computer = SAI::Battle();
    float point[3] = {0.0f, 0.0f, 0.0f};
    bool found = false;
    battletest::ReadGameBattle([&] {
        computer.BeginUpdate();
        found = computer.PointToward(own, target, point);
        computer.EndUpdate();
    });
    EXPECT_EQ(found, reachable);
    if (reachable) {
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(point[k], expected[k]) << k;
    }
    EXPECT_TRUE(Digest() == before);
    // No group, no point.
    EXPECT_FALSE(battletest::ReadGameBattle([&] { return computer.PointToward(own, -1, point); }));
}

// The local view's update and the effects' crater and debris are doors: with
// nothing bound they bind the battle they are called on, and the local view
// changes nothing the machines compare.
TEST_F(BattleReaders, TheLocalViewAndTheEffectsEnterByDoors) {
    Load();
    Battle& battle = game_battle();
    const BattleDigest before = Digest();
    battle.UpdateLocalView(67);
    EXPECT_TRUE(Digest() == before);

    const BattleView view(battle);
    ASSERT_NE(view.Craters(), nullptr);
    const int craters = view.Craters()->Count();
    const float at[3] = {10.0f, 0.0f, 10.0f};
    battle.LeaveCrater(at, 1, 0.5f, 4.0f, false);
    EXPECT_EQ(view.Craters()->Count(), craters + 1);
    // The debris' door binds the battle itself too: with nothing bound, a
    // stand-in reached outside a door stops the debug build.
    battle.SpawnDebris(at, 8.0f, 0, 0);
    EXPECT_EQ(view.Craters()->Count(), craters + 1);
}

}  // namespace
