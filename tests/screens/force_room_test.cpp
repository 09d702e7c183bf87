// Force purchase's done button takes a force only when it fits the battle's
// tables beside the other side's, and says why when it does not.
#include <gtest/gtest.h>

#include <string>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/table_room.h"
#include "front_rig.h"
#include "game/battle_life.h"
#include "screens/force_lists.h"
#include "screens/game_screen.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"

namespace {

using fronttest::FrontRig;

// The rig binds the game's battle for the test's own reads.
class ForceRoom : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig.Start(&error)) << error;
    }
    void Open(const char* battle, int side) {
        g_options->mission_type = 0;
        g_options->saved_game = false;
        g_options->scenario_name = battle;
        g_options->local_side = side;
        g_interface_controller->Push(&g_game_screen, 0);
        ASSERT_TRUE(rig.TickUntilTop(&g_game_screen, 30));
        Click(g_game_screen, GameScreen::kProceed);
        ASSERT_TRUE(rig.TickUntilTop(&g_task_force_screen, 40));
    }
    void Click(const GameWindowClass& w, int index) {
        const HG_UI::Gadget* g = w.GetGadget(unsigned(index));
        ASSERT_NE(g, nullptr) << index;
        rig.Click((g->hit_rect.left + g->hit_rect.right) / 2, (g->hit_rect.top + g->hit_rect.bottom) / 2);
    }
    static bool DoneTakes() { return g_task_force_screen.GetGadget(TaskForceScreen::kDone)->enabled; }

    FrontRig rig;
};

// The Meadow's two companies fill the tables: its given force goes, one
// group more does not, and the line under the list says why; selling it
// again lets the force go, and the battle loads every man.
TEST_F(ForceRoom, AForceBeyondTheTablesIsRefusedWithItsRule) {
    Open("Meadow", 0);
    TaskForceScreen& t = g_task_force_screen;
    EXPECT_TRUE(DoneTakes());
    EXPECT_EQ(t.doneRule, "");
    TaskForceScreen::purchasePoints[0] = 100000;
    const int before = t.purchasedLists[0].GetTotalCount();
    rig.Click(200, TaskForceScreen::kRowTop + 5);
    ASSERT_EQ(t.purchasedLists[0].GetTotalCount(), before + 1);
    EXPECT_FALSE(DoneTakes());
    const int men = group_list_records(t.purchasedLists[0]).units;
    EXPECT_EQ(t.doneRule, "This force brings " + std::to_string(men) +
                              " men and vehicles: the battle has room for 140 beside the other side's.");
    rig.Frame("force_purchase_beyond_the_tables");
    // Done does nothing while it refuses.
    Click(t, TaskForceScreen::kDone);
    rig.Ticks(10);
    EXPECT_FALSE(g_battle_loaded);
    // Sold again, the force goes and loads whole.
    for (int row = 0; row < t.purchasedLists[0].GetSize(); ++row) {
        if (t.purchasedLists[0].GetEntry(row).count <=
            HG_Battle::g_player_manager->GetPlayerGroups(0)->GetCount(t.purchasedLists[0].GetEntry(row).type))
            continue;
        rig.Click(700, TaskForceScreen::kRowTop + 5 + row * TaskForceScreen::kRowPitch);
        break;
    }
    EXPECT_EQ(t.purchasedLists[0].GetTotalCount(), before);
    EXPECT_TRUE(DoneTakes());
    EXPECT_EQ(t.doneRule, "");
    Click(t, TaskForceScreen::kDone);
    for (int i = 0; i < 60 && !g_battle_loaded; ++i) rig.Tick();
    ASSERT_TRUE(g_battle_loaded);
    EXPECT_EQ(g_scenario->records_refused, 0);
    EXPECT_EQ(g_scenario->unit_count, kBattleRecords);
    g_interface_controller->PopAll();
    EndGameBattle({});
}

// The rule, its words for each case.
TEST_F(ForceRoom, TheRuleNamesGroupsOrTheTableThatOverflows) {
    HG_Battle::GroupList none, one, many;
    one.Add(0);
    for (int i = 0; i < 21; ++i) many.Add(0);
    const TableRecords all = battle_table_capacity();
    EXPECT_EQ(front::ForceRule(none, all), "A force goes into battle with at least one group.");
    EXPECT_EQ(front::ForceRule(many, all), "A force goes into battle with at most 20 groups.");
    EXPECT_EQ(front::ForceRule(one, all), "");
    TableRecords tight = group_type_records(0);
    EXPECT_EQ(front::ForceRule(one, tight), "");
    tight.units -= 1;
    EXPECT_EQ(front::ForceRule(one, tight), "This force brings " + std::to_string(tight.units + 1) +
                                                " men and vehicles: the battle has room for " + std::to_string(tight.units) +
                                                " beside the other side's.");
}

}  // namespace
