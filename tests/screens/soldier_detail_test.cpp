// The soldier records over a small battle: icons by side, the roster by
// kinds, sides and scroll, insignia, weapon counts, bars, the allowance and
// the awards with their messages; drawn for real with pixels at their
// places.
#include <gtest/gtest.h>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/person_names.h"
#include "net/messages.h"
#include "screen_rig.h"
#include "screens/soldier_detail.h"
#include "ui/interface_controller.h"
#include "util/font.h"

namespace {

using screentest::ScreenTest;
using uitest::Near;


// Fixture with a small battle: two groups for side 0 and one for side 1. Cases open the screen
// over it, drive it with clicks at fixed screen positions, then check the screen's fields, the
// soldiers' facts, the queued messages and drawn pixels.
class Records : public ScreenTest {
protected:
    void SetUp() override {
        // The base fixture goes first: it creates the players and starts the session and the rig
        // that the battle and the clicks rely on.
        ScreenTest::SetUp();
        NewBattle();
        ours_ = AddGroup(101, 0);   // nine riflemen
        // Added straight after the riflemen, so cases reach this machine gun team as ours_ + 1; a
        // group inserted between the two would break them.
        AddGroup(103, 0);
        theirs_ = AddGroup(1201, 1);
        g_battle_loaded = true;
        g_scenario->set_medal(0, -1, 0, true);
        g_scenario->set_medal(1, -1, 0, true);
    }
    // Pushes the real screen and runs eight ticks, about half a second, before a case looks at it.
    // Groups a case wants listed are added before this call.
    void Open() {
        g_interface_controller->Push(&g_soldier_detail_screen, 0);
        Ticks(8);
    }
    // Collects pointers in for_each_unit order, which the roster cases expect to be the order of
    // the rows. The pointers refer to the battle's own soldiers, so writing through them changes
    // what the screen shows.
    std::vector<soldier*> Men(int group) const {
        std::vector<soldier*> men;
        g_groups[group]->for_each_unit([&](soldier& s) { men.push_back(&s); });
        return men;
    }
    SoldierDetailScreen& S() { return g_soldier_detail_screen; }
    // Rows are counted from the top of the visible list, not from the first man: with the roster
    // scrolled by one, row 0 is the second man. The 12 puts the pointer inside the row instead of
    // on its top edge.
    void ClickRow(int row) { Click(480, SoldierDetailScreen::kRowTop + 12 + SoldierDetailScreen::kRowStep * row); }
    // Counts the medal messages in the debriefing queue and passes over other events. They stay
    // queued through the ticks of later clicks, so the number is a running total for the case.
    int MedalsQueued() const {
        int n = 0;
        const HG_Net::EventQueue& q = session_->Queue(HG_Net::kPhaseDebriefing);
        for (int i = 0; i < q.Count(); ++i) n += q.GetAt(i)->Is<HG_Net::MedalData>();
        return n;
    }
    int ours_ = -1, theirs_ = -1;
};

// Every name the names files can give a man fits the records' name column,
// ending before the first medal, and stays readable: a long one is drawn a
// little smaller, never cut under the medals.
TEST_F(Records, EveryNameFitsTheNameColumn) {
    RefPtr<HG_Util::Font> font;
    font = HG_Util::Font::Load("Cornerstone_AA_14");
    ASSERT_TRUE(font);
    for (int side = 0; side < 2; ++side) {
        // An empty names list would let the loop below pass without checking a single name.
        ASSERT_FALSE(names_file(side).names.empty());
        for (const std::string& name : names_file(side).names) {
            const float scale = SoldierDetailScreen::NameScale(*font, name);
            EXPECT_LE(font->MeasureText(name, scale), float(SoldierDetailScreen::kNameRoom)) << name;
            EXPECT_GE(scale, 0.75f) << name;
            // A name that already fits at full size must not be shrunk.
            if (font->MeasureText(name, 1.0f) <= float(SoldierDetailScreen::kNameRoom)) {
                EXPECT_EQ(scale, 1.0f) << name;
            }
        }
    }
}

TEST_F(Records, RankInsigniaBySideAndFormation) {
    struct Case {
        int side, formation, rank, slot;
    } cases[] = {{0, 1000, 0, 1},     {0, 1002, 3, 4},     {0, 1000, 7, 8},     {0, 1000, 8, 0},
                 {1, 12000, 0, 9},    {1, 12001, 7, 16},   {1, 12002, 2, 19},   {1, 12003, 0, 17},
                 {1, 12004, 5, 30},   {1, 12005, 7, 32},   {1, 11999, 3, 0},    {1, 12006, 3, 0},
                 {1, 12000, -1, 0},   {2, 1000, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SoldierDetailScreen::RankSlot(c.side, c.formation, c.rank), c.slot)
            << c.side << " " << c.formation << " " << c.rank;
}

TEST_F(Records, BarsFillByValueAndOutOfRangeValuesFillWhole) {
    struct Case {
        int value, height;
    } cases[] = {{0, 0}, {999, 24}, {499, 11}, {250, 6}, {-1, 24}, {1000, 24}, {5000, 24}};
    for (const Case& c : cases) EXPECT_EQ(SoldierDetailScreen::BarHeight(c.value, 24), c.height) << c.value;
}

TEST_F(Records, WeaponCountsBySlotAndKind) {
    soldier& man = *Men(ours_)[0];
    // Every counter is cleared so the expected counts come only from the values set below.
    for (auto& slot : man.ammo)
        for (int& a : slot) a = 0;
    EXPECT_EQ(SoldierDetailScreen::WeaponCount(man, 3), 1) << "grenades with both first counters empty";
    man.ammo[3][0] = 2;
    man.ammo[3][2] = 1;
    // The counters add up, 2 + 1. Slots 0 and 2 still have no ammunition, so their count of 1
    // depends only on the man having a weapon row there.
    EXPECT_EQ(SoldierDetailScreen::WeaponCount(man, 3), 3);
    EXPECT_EQ(SoldierDetailScreen::WeaponCount(man, 0), man.get_weapon_row(0) >= 0 ? 1 : 0);
    EXPECT_EQ(SoldierDetailScreen::WeaponCount(man, 2), man.get_weapon_row(2) >= 0 ? 1 : 0);
}

TEST_F(Records, TheRosterShowsTheGroupsInfantryOfTheShownSideAndScrolls) {
    Open();
    Frame("screens_records_1");
    const std::vector<soldier*> men = Men(ours_);
    ASSERT_EQ(men.size(), 9u);
    EXPECT_EQ(S().rosterCount, 9);
    // Nine men over eight rows leave the last one out of view until the list scrolls. RowUnit is
    // compared with the soldier's index, not with his place in the roster.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(S().RowUnit(row), men[size_t(row)]->index) << row;
    // The rows: the row picture, the name in black, insignia, bars.
    for (int row = 0; row < 8; ++row) {
        const int y = SoldierDetailScreen::kRowTop + SoldierDetailScreen::kRowStep * row;
        EXPECT_TRUE(Shows("SoldierDetail/Stats_Field", 163, y, 150, 2)) << row;
        EXPECT_GT(Dark(320, y + 3, 430, y + 22), 20) << row;
        EXPECT_TRUE(Near(At(558, y + 20), 0x009600, 20)) << "fit: a full green bar";
    }
    static const char* const ranks[8] = {"pvt", "cpl", "sgt", "ssgt", "msgt", "2lt", "1lt", "cpt"};
    for (int row = 0; row < 8; ++row) {
        const int rank = men[size_t(row)]->facts.rank;
        // Keeps the rank within the eight picture names before it is used as an index.
        ASSERT_TRUE(rank >= 0 && rank < 8);
        // The middle column of the insignia (the chevrons' and bars' axis).
        for (int y : {6, 10, 14})
            EXPECT_TRUE(Shows(std::string("Ranks/us_") + ranks[rank], 163, 262 + 26 * row, 8, y)) << row;
    }
    // Scrolling stops when the last man is in the last row.
    Click(99, 375);
    // The furthest scroll is 9 men - 8 rows = 1, so the second click down changes nothing; the
    // second click up likewise stays at 0.
    EXPECT_EQ(S().rosterScroll, 1);
    EXPECT_EQ(S().RowUnit(7), men[8]->index);
    Click(99, 375);
    EXPECT_EQ(S().rosterScroll, 1);
    Click(99, 320);
    Click(99, 320);
    EXPECT_EQ(S().rosterScroll, 0);
    // A lost man shows the white flag in the third column.
    men[0]->state = 4;
    Frame("screens_records_2_lost");
    EXPECT_TRUE(Shows("SoldierDetail/Surrender_Icon", 602, 263, 12, 6, 20));
    EXPECT_TRUE(Near(At(558, 262 + 20), 0x000000, 200) || !Near(At(558, 262 + 20), 0x009600, 20));
}

TEST_F(Records, IconsBySideAndTheSwitchShowsTheOtherSide) {
    Open();
    EXPECT_EQ(S().groupIconGroups[0][0], ours_);
    EXPECT_EQ(S().groupIconGroups[1][0], theirs_);
    EXPECT_EQ(S().groupIcons[0][0]->state, 1) << "selected";
    EXPECT_EQ(S().groupIcons[0][1]->state, 0);
    EXPECT_EQ(S().groupIcons[1][0]->hidden, 1);
    Frame("screens_records_3_icons");
    EXPECT_TRUE(Shows("USGroupIcons/0_Y", 60, 517, 3, 3));
    // Set directly to a value other than 0, so the check after the switch proves that changing
    // sides resets the medal type.
    S().medalType = 3;
    Click(877, 115);
    EXPECT_EQ(S().shownPlayer, 1);
    EXPECT_EQ(S().medalType, 0);
    EXPECT_EQ(S().selectedGroup, theirs_);
    EXPECT_EQ(S().groupIcons[0][0]->hidden, 1);
    EXPECT_EQ(S().groupIcons[1][0]->hidden, 0);
    Frame("screens_records_4_axis");
    EXPECT_TRUE(Shows("Gizmos/Side_Selection_1", 828, 34, 50, 123, 20));
    // A second icon of ours, the machine gun team: its roster.
    Click(877, 115);
    // Icons start at x 60 and are 46 apart, so 60 + 46 + 20 = 126 falls 20 pixels into the second
    // one.
    Click(60 + 46 + 20, 530);
    EXPECT_EQ(S().selectedGroup, ours_ + 1);
    EXPECT_EQ(S().rosterCount, int(Men(ours_ + 1).size()));
}

TEST_F(Records, BeyondTwentyGroupsASideHasNoIcon) {
    // With the two groups from SetUp, side 0 now has 24, more than there are icon slots; the loop
    // below expects every slot to be filled.
    for (int i = 0; i < 22; ++i) AddGroup(109, 0);
    Open();
    int icons = 0;
    for (int s = 0; s < SoldierDetailScreen::kIconSlots; ++s) icons += S().groupIcons[0][s] ? 1 : 0;
    EXPECT_EQ(icons, SoldierDetailScreen::kIconSlots);
}

TEST_F(Records, TheMedalArrowsWrapAndTheAllowanceShows) {
    Open();
    // The types run from 0 to 5, so one step down from 0 wraps to 5 and one step up from 5 returns
    // to 0.
    Click(98, 97);  // type down from 0
    EXPECT_EQ(S().medalType, 5);
    Click(98, 142);  // up from 5
    EXPECT_EQ(S().medalType, 0);
    Frame("screens_records_5_wound");
    EXPECT_TRUE(Shows("Medals/A_Purple_Heart", 131, 47, 85, 100));
    Click(98, 142);
    Frame("screens_records_6_army_comm");
    EXPECT_EQ(S().medalType, 1);
    EXPECT_TRUE(Shows("Medals/A_Army_Comm", 131, 47, 85, 20));
    EXPECT_GT(Dark(135, 98, 156, 114), 5) << "the allowance, centred at (145, 101)";
}

TEST_F(Records, AnAwardGoesToTheManTheRowShowsWithinTheAllowance) {
    Open();
    const std::vector<soldier*> men = Men(ours_);
    ClickRow(0);
    EXPECT_EQ(men[0]->facts.awards[5], 0) << "type 0 awards nothing";
    EXPECT_EQ(MedalsQueued(), 0);
    Click(98, 142);  // type 1: kind 4
    // Scrolled one down, row 0 shows the second man.
    Click(99, 375);
    ClickRow(0);
    EXPECT_EQ(men[1]->facts.awards[4], 1);
    EXPECT_EQ(men[0]->facts.awards[4], 0);
    ASSERT_EQ(MedalsQueued(), 1);
    const auto* medal = static_cast<const HG_Net::MedalData*>(session_->Queue(HG_Net::kPhaseDebriefing).GetAt(0));
    EXPECT_EQ(medal->soldierIndex, men[1]->index);
    EXPECT_EQ(medal->medal, 4);
    EXPECT_EQ(medal->queue, 5);
    EXPECT_EQ(medal->turn, HG_Net::kNoTurn);
    EXPECT_EQ(medal->player, session_->LocalPlayer());
    // The allowance for this kind starts at 3. Rows 0, 1 and 2 give it to men[1], men[2] and
    // men[3], leaving none for men[4] in row 3, so the queue ends with three messages.
    EXPECT_EQ(g_scenario->get_medals_left(0, 4), 2);
    // The allowance runs out: no award, no message.
    ClickRow(1);
    ClickRow(2);
    EXPECT_EQ(g_scenario->get_medals_left(0, 4), 0);
    ClickRow(3);
    EXPECT_EQ(men[4]->facts.awards[4], 0);
    EXPECT_EQ(MedalsQueued(), 3);
    Frame("screens_records_7_awarded");
    EXPECT_TRUE(Shows("Medals/Mini_ArmyC", 435, 262, 8, 20, 20));
}

TEST_F(Records, TheOtherSidesRosterAwardsNothing) {
    Open();
    Click(877, 115);
    // Type 0 awards nothing on either side, so type 1 is chosen to make the shown side the reason
    // for no award. It comes after the switch, which resets the type.
    Click(98, 142);
    ClickRow(0);
    EXPECT_EQ(MedalsQueued(), 0);
    EXPECT_EQ(Men(theirs_)[0]->facts.awards[4], 0);
}

TEST_F(Records, AnEmptyRowAwardsNothing) {
    Open();
    // Switching twice returns to our own side, where awards are possible, so only the empty row
    // can stop this one. The medal type is picked afterwards because each switch sets it back to
    // 0.
    Click(877, 115);
    Click(877, 115);
    Click(60 + 46 + 20, 530);  // the machine gun team: three men
    Click(98, 142);
    // Three men fill rows 0 to 2, so row 5 has nobody in it.
    ClickRow(5);
    EXPECT_EQ(MedalsQueued(), 0);
}

}  // namespace
