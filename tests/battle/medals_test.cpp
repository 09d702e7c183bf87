// The medals a player awards after a battle, within his side's quota.
#include <gtest/gtest.h>

#include <vector>

#include "battle/bound_state.h"
#include "unit_fixture.h"

namespace {

using battletest::UnitTables;

// With unit -1, set_medal takes its third argument as a quota row; with a unit's index, as the
// kind of medal, and its last argument then awards (true) or takes back (false).
class Medals : public UnitTables {
protected:
    // The units of a fresh infantry group of the side, in list order.
    static std::vector<soldier*> Men(int side) {
        std::vector<soldier*> men;
        Group(side == 0 ? 101 : 1201, side).for_each_unit([&](soldier& u) { men.push_back(&u); });
        // The awards test uses men 0 to 2. It is EXPECT because a fatal ASSERT needs a function
        // that returns void, so after a smaller group the caller still runs on.
        EXPECT_GE(men.size(), 3u);
        return men;
    }
    // An element's position is its kind, so {0, 1, 1, 2, 3, 0} reads as three medals of kind 4.
    static std::vector<int> Left(int side) {
        std::vector<int> left;
        for (int kind = 0; kind <= 5; ++kind) left.push_back(g_scenario->get_medals_left(side, kind));
        return left;
    }
};

TEST_F(Medals, ASideTakesAQuotaRow) {
    battletest::InGameBattle([&] {
        scenario& s = *g_scenario;
        // Until a row is taken a side has no quota at all, so no kind can be awarded.
        EXPECT_EQ(Left(0), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        EXPECT_TRUE(s.set_medal(0, -1, 1, true));
        EXPECT_EQ(Left(0), (std::vector<int>{0, 1, 1, 2, 3, 0}));
        EXPECT_TRUE(s.set_medal(1, -1, 0, true));
        EXPECT_EQ(Left(1), (std::vector<int>{1, 1, 1, 2, 3, 0}));
        EXPECT_EQ(Left(0), (std::vector<int>{0, 1, 1, 2, 3, 0})) << "each side keeps its own";
        // A row outside 0..6 gives row 6 and false; a side outside 0..3 nothing.
        EXPECT_FALSE(s.set_medal(1, -1, 7, true));
        // The refused row still overwrites: side 1 goes from {1, 1, 1, 2, 3, 0} to all zeros.
        EXPECT_EQ(Left(1), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        EXPECT_FALSE(s.set_medal(4, -1, 0, true));
        EXPECT_FALSE(s.set_medal(-1, -1, 0, true));
        EXPECT_EQ(s.get_medals_left(4, 0), 0);
        EXPECT_EQ(s.get_medals_left(0, -1), 0);
    });
}

TEST_F(Medals, AwardsStayWithinTheQuotaAndComeBack) {
    battletest::InGameBattle([&] {
        scenario& s = *g_scenario;
        std::vector<soldier*> ours = Men(0), theirs = Men(1);
        soldier& a = *ours[0];
        soldier& b = *ours[1];
        ASSERT_TRUE(s.set_medal(0, -1, 4, true));  // two of kind 4, two awards at most

        EXPECT_TRUE(s.set_medal(0, a.index, 4, true));
        EXPECT_EQ(a.facts.awards[4], 1);
        EXPECT_EQ(s.get_medals_left(0, 4), 1);
        // Repeating an award returns true, yet neither his record nor the quota moves, so true
        // does not mean that a medal was spent.
        EXPECT_TRUE(s.set_medal(0, a.index, 4, true)) << "he holds it already";
        EXPECT_EQ(a.facts.awards[4], 1);
        EXPECT_EQ(s.get_medals_left(0, 4), 1);

        EXPECT_FALSE(s.set_medal(0, b.index, 3, true)) << "no quota of kind 3";
        EXPECT_FALSE(s.set_medal(0, b.index, 5, true)) << "the wound medal is not the player's to give";
        EXPECT_FALSE(s.set_medal(0, theirs[0]->index, 4, true)) << "a man of the other side";
        EXPECT_EQ(theirs[0]->facts.awards[4], 0);
        // -2 is the neighbour of -1, which would pick a quota row instead of naming a unit.
        for (int unit : {-2, kBattleRecords, 100000}) EXPECT_FALSE(s.set_medal(0, unit, 4, true)) << unit;
        EXPECT_FALSE(s.set_medal(0, b.index, 6, true));

        soldier& driver = *ours[2];
        driver.kind = 2;
        EXPECT_FALSE(s.set_medal(0, driver.index, 4, true)) << "a vehicle unit";
        // Back to kind 0, so that the later refusals of this man come from the quota and not from
        // his being a vehicle unit.
        driver.kind = 0;

        EXPECT_TRUE(s.set_medal(0, b.index, 4, true));
        EXPECT_EQ(s.get_medals_left(0, 4), 0);
        EXPECT_FALSE(s.set_medal(0, driver.index, 4, true)) << "the quota is spent";

        // Taking back restores the quota; the awards made still count.
        EXPECT_TRUE(s.set_medal(0, a.index, 4, false));
        EXPECT_EQ(a.facts.awards[4], 0);
        EXPECT_EQ(s.get_medals_left(0, 4), 1);
        EXPECT_FALSE(s.set_medal(0, a.index, 4, false)) << "nothing of his left to take";
        // One medal is left here, yet the award fails: the awards to a and b used up both allowed,
        // and taking one back does not lower that count.
        EXPECT_FALSE(s.set_medal(0, driver.index, 4, true)) << "two awards made of two";
        EXPECT_TRUE(s.set_medal(0, b.index, 4, false));
        EXPECT_FALSE(s.set_medal(0, b.index, 4, false)) << "the full quota is back";
        EXPECT_EQ(s.get_medals_left(0, 4), 2);
    });
}

}  // namespace
