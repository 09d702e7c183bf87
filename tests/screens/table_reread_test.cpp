// The side tables are read again whenever force purchase sets a battle up: a
// table taken away while the game runs refuses the next battle at once, and
// one put back lets the next battle start, both without a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "battle/databases.h"
#include "battle/options.h"
#include "front_rig.h"
#include "platform/msgbox.h"
#include "screens/game_screen.h"
#include "screens/message_box.h"
#include "screens/task_force_screen.h"
#include "test_support.h"
#include "ui/interface_controller.h"

namespace {

using fronttest::FrontRig;
namespace fs = std::filesystem;

class TableReread : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig.Start(&error)) << error;
        // The tables of this test's own: Data/Base copied, not linked.
        const fs::path data = rig.Folder() / "Data";
        fs::remove(data);
        std::error_code ec;
        utiltest::detail::Mirror(fs::path(std::getenv("HEDGEROW_DATA_DIR")) / "Data", data, "", {"Base"}, ec);
        ASSERT_FALSE(ec) << ec.message();
        table = data / "Base/GE_Units.txt";
        std::ifstream in(table, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(whole.empty());
    }

    // Battle setup's proceed for Crossroads: true when force purchase opens
    // and stays, false when a box sends the player back (its text kept).
    bool Proceed() {
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
        g_options->mission_type = 0;
        g_options->saved_game = false;
        g_options->scenario_name = "Crossroads";
        g_interface_controller->Push(&g_game_screen, 0);
        EXPECT_TRUE(rig.TickUntilTop(&g_game_screen, 30));
        const HG_UI::Gadget* g = g_game_screen.GetGadget(GameScreen::kProceed);
        rig.Click((g->hit_rect.left + g->hit_rect.right) / 2, (g->hit_rect.top + g->hit_rect.bottom) / 2);
        box.clear();
        for (int i = 0; i < 80 && !IsMessageBoxShowing(); ++i) {
            rig.Tick();
            if (rig.Top() == &g_task_force_screen && !g_task_force_screen.IsFading()) break;
        }
        for (int i = 0; i < 40 && !IsMessageBoxShowing(); ++i) rig.Tick();
        if (IsMessageBoxShowing()) {
            box = g_message_box.text.str();
            g_message_box.CloseIfTop();
            return false;
        }
        return g_interface_controller->Contains(&g_task_force_screen);
    }

    FrontRig rig;
    fs::path table;
    std::string whole;
    std::string box;
};

TEST_F(TableReread, ATableTakenAwayOrPutBackCountsFromTheNextBattle) {
    const std::string refused =
        "The battle cannot start. Data\\Base\\GE_Units.txt: the file cannot be opened.";
    // Read whole at start-up, taken away since: the next battle is refused.
    load_game_databases();
    ASSERT_EQ(battle_tables_problem(), "");
    fs::remove(table);
    EXPECT_FALSE(Proceed());
    EXPECT_EQ(box, refused);
    // Missing at start-up, put back since: the next battle starts.
    std::ofstream(table, std::ios::binary) << whole;
    EXPECT_TRUE(Proceed()) << box;
    EXPECT_EQ(battle_tables_problem(), "");
    // And away again.
    fs::remove(table);
    EXPECT_FALSE(Proceed());
    EXPECT_EQ(box, refused);
    std::ofstream(table, std::ios::binary) << whole;
    EXPECT_TRUE(Proceed()) << box;
}

// A missing table is told once, in the game's own box over battle setup,
// naming the file: never the plain system box on a black screen, neither at
// start-up nor when the battle is set up.
TEST_F(TableReread, AMissingTableShowsNoSystemBox) {
    fs::remove(table);
    const long boxes = platform::MessageBoxCount();
    load_game_databases();  // as start-up reads them
    EXPECT_EQ(battle_tables_problem(), "Data\\Base\\GE_Units.txt: the file cannot be opened");
    EXPECT_FALSE(Proceed());
    EXPECT_EQ(box, "The battle cannot start. Data\\Base\\GE_Units.txt: the file cannot be opened.");
    EXPECT_EQ(platform::MessageBoxCount(), boxes);
    std::ofstream(table, std::ios::binary) << whole;
}

}  // namespace
