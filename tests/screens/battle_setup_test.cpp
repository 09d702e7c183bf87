// Battle setup, force purchase and the map preview on the real stack over
// the generated data set: the steppers, the lists of battles, operations,
// campaigns and saves, the locks of a saved operation, the mission-type
// regions, the keys, the side; buying and selling with given, free and
// reserve groups; the briefing panel over the world; and the whole way from
// the menu to a loaded battle in deployment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "front_rig.h"
#include "game/battle_life.h"
#include "test_support.h"
#include "net/session_manager.h"
#include "screens/force_lists.h"
#include "screens/front_end.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/map_screen.h"
#include "screens/message_box.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/archive.h"
#include "world/world_load.h"

namespace {

using fronttest::FrontRig;
using fronttest::Near;
namespace fs = std::filesystem;

// Fixture for the tests here. gtest builds a new one for each test, so each gets its own rig and
// folder handle, while g_options and the screens are globals that carry values over. Tests
// therefore set the options they depend on with Select or by hand before Show opens a screen.
class Setup : public ::testing::Test {
protected:
    // The ASSERT leaves SetUp at once when the rig fails to start, and gtest then skips the test
    // body, so no test runs on a half-built stack.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig.Start(&error)) << error;
        // The stepping directions are static and outlive a screen and a test. Zeroed, a stepper
        // starting at 0 goes up first, which the click sequences below count on.
        for (int32_t& d : GameScreen::directions) d = 0;
    }

    // Puts a screen on the controller and ticks, at most 30 times, until it is on top. The ASSERT
    // returns from this helper only: the failure is recorded but the calling test goes on.
    void Show(GameWindowClass* screen) {
        g_interface_controller->Push(screen, 0);
        ASSERT_TRUE(rig.TickUntilTop(screen, 30));
    }
    // Clicks the centre of the gadget's hit rectangle, moved by dx and dy. The offsets reach one
    // region of a gadget that has several side by side. Whether the gadget is enabled is not
    // checked, so a disabled one is clicked as well.
    void ClickGadget(const GameWindowClass& w, int index, int dx = 0, int dy = 0) {
        const HG_UI::Gadget* g = w.GetGadget(unsigned(index));
        ASSERT_NE(g, nullptr) << index;
        rig.Click((g->hit_rect.left + g->hit_rect.right) / 2 + dx, (g->hit_rect.top + g->hit_rect.bottom) / 2 + dy);
    }
    // Writes the choice straight into the options, so it has to come before Show for the screen to
    // open with it. An empty name leaves the pick to the screen: with type 1 it settles on Cobra.
    void Select(const char* name, int type = 0, bool saved = false) {
        g_options->mission_type = type;
        g_options->saved_game = saved;
        g_options->scenario_name = name;
    }
    // Copies the names out of the screen's array, up to scenarioCount, so the result stays as it
    // was when a later click refills the list.
    std::vector<std::string> Listed() const {
        return std::vector<std::string>(g_game_screen.scenarioNames, g_game_screen.scenarioNames + g_game_screen.scenarioCount);
    }
    // Turns a group's key such as "101" into its index in the group types. The key must start with
    // a number, since std::stoi throws otherwise.
    int Type(const char* key) const { return group_type_index_from_key(std::stoi(key)); }
    // Creates the folders on the way and replaces a file that already exists. Binary mode keeps
    // the bytes exactly as given, with no line end translation.
    void WriteFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    FrontRig rig;
};

TEST_F(Setup, TheMultiStateControlsStepBackAndForth) {
    int32_t d = 0, s = 0;
    std::vector<int32_t> seen;
    // The pushed value is also the next call's input, and d carries the direction between calls.
    // Going up from 0 the stepper reaches 3, turns there, comes down to 0 and turns again, so no
    // value is repeated at either end.
    for (int i = 0; i < 8; ++i) seen.push_back(s = GameScreen::StepTimeLimit(s, &d));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 2, 1, 0, 1, 2}));
    d = 0, s = 0, seen.clear();
    // The same walk with three states: it turns at 2 instead of 3. Both s and d are reset above,
    // or it would go on from the first walk's end.
    for (int i = 0; i < 6; ++i) seen.push_back(s = GameScreen::StepThree(s, &d));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 1, 0, 1, 2}));
    // A step is 15 minutes: 15 * 60 * 1000 = 900000 ms, so state 2 gives 45 minutes. State 3 gives
    // -1, and so do values outside the range on either side.
    const int32_t limits[][2] = {{0, 900000}, {1, 1800000}, {2, 2700000}, {3, -1}, {7, -1}, {-1, -1}};
    for (const auto& c : limits) EXPECT_EQ(GameScreen::TimeLimitMs(c[0]), c[1]) << c[0];
    // A speed outside 0 to 2 falls back to 67 ms, the same as state 1.
    const int32_t speeds[][2] = {{0, 50}, {1, 67}, {2, 100}, {5, 67}};
    for (const auto& c : speeds) EXPECT_EQ(GameScreen::MsPerTurn(c[0]), c[1]) << c[0];
}

// Each click must reach both the session, in milliseconds, and the options, as a state number. The
// test reads both sides to see that they agree.
TEST_F(Setup, TheTimeLimitAndSpeedStepTheSessionAndKeepTheirDirectionsAcrossReopening) {
    Select("Crossroads");
    g_options->time_limit = 0;
    g_options->game_speed = 0;
    Show(&g_game_screen);
    rig.Frame("front_battle_setup");
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    EXPECT_EQ(s.TimeLimit(), 900000);
    EXPECT_EQ(s.MsPerTurn(), 50);
    std::vector<int32_t> limits;
    for (int i = 0; i < 4; ++i) {
        // From state 0 the four clicks give 1, 2, 3 and 2. The last one has already turned, so the
        // stored direction is down when the screen is closed with the limit at 2.
        ClickGadget(g_game_screen, GameScreen::kTimeLimit);
        limits.push_back(s.TimeLimit());
    }
    EXPECT_EQ(limits, (std::vector<int32_t>{1800000, 2700000, -1, 2700000}));
    EXPECT_EQ(g_options->time_limit, 2);
    ClickGadget(g_game_screen, GameScreen::kSpeed);
    ClickGadget(g_game_screen, GameScreen::kSpeed);
    EXPECT_EQ(s.MsPerTurn(), 100);
    EXPECT_EQ(g_options->game_speed, 2);
    // Reopened, the directions hold: the time limit keeps going down.
    g_interface_controller->PopAll();
    g_interface_controller->Start(nullptr);
    Show(&g_game_screen);
    // From 2 with the direction still down the next state is 1, 1800000 ms. Had reopening cleared
    // the direction, the step would go up to 3 and the session would show -1.
    ClickGadget(g_game_screen, GameScreen::kTimeLimit);
    EXPECT_EQ(s.TimeLimit(), 1800000);
    // The speed stands at 2, its upper end, so the step leads to 1, which is 67 ms.
    ClickGadget(g_game_screen, GameScreen::kSpeed);
    EXPECT_EQ(s.MsPerTurn(), 67);
}

TEST_F(Setup, TheListHoldsAtMostAHundredEntriesAndTheSelectedRowIsRed) {
    // Together with the shipped battles these 101 files exceed the limit of 100. The prefix Zz
    // sorts them behind the shipped names, so the cut falls on them and Ridge stays in the list.
    // Starting at 1000 gives the numbers equal width.
    for (int i = 0; i < 101; ++i) WriteFile(rig.Folder() / "game/battles" / ("Zz" + std::to_string(1000 + i) + ".scn"), "x");
    Select("Ridge");
    Show(&g_game_screen);
    EXPECT_EQ(g_game_screen.scenarioCount, 100);
    const std::vector<std::string> names = Listed();
    EXPECT_EQ(names.front(), "Bocage");
    // When the name is absent, find returns the end and ridge becomes the list's size, 100 here.
    // The ASSERT_LT below catches that before the index is used.
    const int ridge = int(std::find(names.begin(), names.end(), "Ridge") - names.begin());
    ASSERT_LT(ridge, 100);
    EXPECT_EQ(g_game_screen.selectedIndex, ridge);
    rig.Frame("front_battle_setup_list");
    // The selected row's text is red, the others black.
    const int y0 = GameScreen::kListTop + (ridge - g_game_screen.firstVisibleRow) * (g_game_screen.RowPitch() + 1);
    // y0 is the top of Ridge's row on the screen: rows scrolled away are subtracted first, and
    // rows lie RowPitch() + 1 pixels apart, one more than the height scanned below.
    int red = 0, black = 0;
    for (int y = y0; y < y0 + g_game_screen.RowPitch(); ++y)
        for (int x = 542; x < 620; ++x) {
            const uint32_t c = rig.At(x, y);
            // Counts a pixel as red when its red channel is above 176 and green and blue are both
            // below 96. The whole condition is a bool, so it adds 0 or 1.
            red += (c >> 16 & 255) > 0xB0 && (c >> 8 & 255) < 0x60 && (c & 255) < 0x60;
        }
    // Scans the top visible row, which must not be the selected one. Testing the red channel alone
    // is enough to tell the two colours apart: a pixel counted as red above has more than 176
    // there, and one counted here has less than 80.
    for (int y = GameScreen::kListTop; y < GameScreen::kListTop + g_game_screen.RowPitch(); ++y)
        for (int x = 542; x < 620; ++x) black += (rig.At(x, y) >> 16 & 255) < 0x50;
    EXPECT_GT(red, 15);
    EXPECT_GT(black, 15);
}

// Covers how the list is filled for operations and campaigns, and what the options hold after each
// refill, since force purchase and the map preview start from those options and not from the row
// on the screen.
TEST_F(Setup, NewOperationsAreFoldersWithTheirScenarioAndSavesListTheirFiles) {
    fs::create_directories(rig.Folder() / "game/operations/Empty");
    WriteFile(rig.Folder() / "game/operations/Wrong/Other.scn", "x");
    // The empty name makes the screen choose. The folder Empty has no scenario and Wrong has one
    // with another name than its folder, so Cobra is the one entry left and becomes the selection.
    Select("", 1);
    Show(&g_game_screen);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Cobra"}));
    EXPECT_EQ(g_options->scenario_name.str(), "Cobra");
    // The campaign name keeps its trailing backslash, unlike the scenario name; both come from the
    // same folder here.
    EXPECT_EQ(g_options->campaign_name.str(), "Cobra\\");
    EXPECT_EQ(g_options->save_name.str(), "default");
    // The campaigns.
    ClickGadget(g_game_screen, GameScreen::kMissionType, 300 - 204, 0);
    // The offset 300 - 204 is 96 pixels right of the gadget's centre. With the centre at x 677 the
    // click lands at 773, in the campaign region.
    EXPECT_EQ(g_options->mission_type, 2);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Normandy"}));
    EXPECT_EQ(g_options->campaign_name.str(), "Normandy\\");
    // No saved campaign yet: nothing to proceed with.
    ClickGadget(g_game_screen, GameScreen::kSavedGames);
    EXPECT_EQ(g_options->saved_game, 1);
    EXPECT_EQ(g_game_screen.scenarioCount, 0);
    // An empty list also clears the scenario name taken from the last list. Otherwise Normandy
    // would still be selected although no row shows it, so the two buttons that need a scenario go
    // off as well.
    EXPECT_TRUE(g_options->scenario_name.IsEmpty());
    EXPECT_FALSE(g_game_screen.GetGadget(GameScreen::kProceed)->enabled);
    EXPECT_FALSE(g_game_screen.GetGadget(GameScreen::kViewMap)->enabled);
}

TEST_F(Setup, ClicksBetweenTheMissionRegionsStoreABattle) {
    // BATTLE is clicked at 540, OPERATION at 676 and the campaigns at 773 in the other tests. 608
    // and 744 lie between neighbours, inside the gadget but in none of its regions.
    for (int x : {608, 744}) {
        SCOPED_TRACE(x);
        // Starting from type 1 makes the change visible: a click that was ignored would leave 1
        // and the list of operations.
        Select("", 1);
        Show(&g_game_screen);
        rig.Click(x, 540);
        EXPECT_EQ(g_options->mission_type, 0);
        // The gadget's state is -1, no region lit, while the stored type is 0. The two differ
        // here, so code that needs the mission type has to read the options.
        EXPECT_EQ(g_game_screen.GetGadget(GameScreen::kMissionType)->state, -1);
        EXPECT_EQ(Listed().front(), "Bocage");
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
    }
}

TEST_F(Setup, ASavedOperationLocksItsSettingsAndANewBattleFreesThem) {
    // A save of the operation's second battle, with settings of its own.
    AIOptionsC saved = *g_options;
    // The struct is a copy, so the values for the save file do not touch g_options. Those that
    // matter below differ from what the test puts into g_options before the screen opens.
    saved.mission_type = 1;
    saved.saved_game = 1;
    saved.scenario_name = "Cobra2";
    saved.campaign_name = "Cobra\\";
    saved.save_name = "Mine";
    saved.time_limit = 2;
    saved.combat_level = 7;
    {
        // The inner block ends the archive's life before the screen reads the file it wrote.
        HG_Util::Archive ar;
        ASSERT_TRUE(saved.WriteScenarioOptions(ar));
        fs::create_directories(rig.Folder() / "game/save/operations");
        ASSERT_TRUE(ar.Save((rig.Folder() / "game/save/operations/Mine.sav").string().c_str()));
    }
    Select("", 1, true);
    // Differs from the 7 in the save, so the check for 7 below proves that the level came from the
    // file and was not simply left standing.
    g_options->combat_level = 3;
    Show(&g_game_screen);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Mine"}));
    // The row shows the save's file name, Mine, but the scenario comes from inside the save:
    // Cobra2, the battle the operation has reached.
    EXPECT_EQ(g_options->scenario_name.str(), "Cobra2");
    EXPECT_EQ(g_options->campaign_name.str(), "Cobra\\");
    EXPECT_EQ(g_options->save_name.str(), "Mine");
    EXPECT_EQ(g_options->combat_level, 7);
    // These settings belong to the running operation and are locked with it. Proceed, checked
    // after the loop, must stay on, or the save could not be continued.
    for (int i : {int(GameScreen::kTimeLimit), int(GameScreen::kAid1), int(GameScreen::kSide), int(GameScreen::kSpeed),
                  int(GameScreen::kAlliedExperience)})
        EXPECT_FALSE(g_game_screen.GetGadget(unsigned(i))->enabled) << i;
    EXPECT_TRUE(g_game_screen.GetGadget(GameScreen::kProceed)->enabled);
    rig.Frame("front_battle_setup_saved_operation");
    // Back to new battles: the settings come free again.
    ClickGadget(g_game_screen, GameScreen::kMissionType, 540 - 677, 0);
    // The click above is 540 - 677 = -137 from the gadget's centre, which puts it on BATTLE. The
    // checks below look at the state after both clicks, the type's and this one's.
    rig.Click(712, 671);  // NEW
    EXPECT_EQ(g_options->mission_type, 0);
    EXPECT_EQ(g_options->saved_game, 0);
    EXPECT_TRUE(g_game_screen.GetGadget(GameScreen::kTimeLimit)->enabled);
}

TEST_F(Setup, TheArrowKeyAndTheSideSwitchChangeTheOptionsAndThePlayers) {
    Select("Bocage");
    g_options->local_side = 0;
    Show(&g_game_screen);
    EXPECT_EQ(g_game_screen.selectedIndex, 0);
    rig.Device().Tap(208);  // Down
    // The tap is only queued on the device; the screen sees it when a tick reads the input.
    rig.Tick();
    EXPECT_EQ(g_game_screen.selectedIndex, 1);
    // The expected name is taken from the list itself, so the check holds whatever battle follows
    // Bocage.
    EXPECT_EQ(g_options->scenario_name.str(), Listed()[1]);
    ClickGadget(g_game_screen, GameScreen::kSide);
    EXPECT_EQ(g_options->local_side, 1);
    // The switch changes the local option and both players together. Player 0 takes the chosen
    // side and player 1 the other, so the two are never on the same side after a click.
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerSide(0), 1);
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerSide(1), 0);
    rig.Frame("front_battle_setup_axis");
    EXPECT_EQ(g_game_screen.GetGadget(GameScreen::kSide)->state, 1);
}

TEST_F(Setup, TheRealismGaugeCountsTheClearAids) {
    Select("Crossroads");
    // All four aids are cleared, since the gauge shows how many of them are off. With none set it
    // reads 4, and each aid turned on takes one away, as the 3 after the first click shows.
    g_options->morale_off = g_options->fixed_skills = g_options->show_all_units = g_options->victory_hold = 0;
    Show(&g_game_screen);
    EXPECT_EQ(g_game_screen.GetGadget(GameScreen::kRealism)->state, 4);
    rig.Frame("front_battle_setup_gauge_4");
    // State 4 has no picture: the plate's own gauge shows.
    EXPECT_TRUE(Near(rig.At(239, 360), fronttest::PicturePixel("menus/GameScreen/Scenario_Selection.bmp", 239, 360)));
    ClickGadget(g_game_screen, GameScreen::kAid1);
    EXPECT_EQ(g_options->morale_off, 1);
    EXPECT_EQ(g_game_screen.GetGadget(GameScreen::kRealism)->state, 3);
    ClickGadget(g_game_screen, GameScreen::kAid1);
    EXPECT_EQ(g_options->morale_off, 0);
}

TEST_F(Setup, TheLevelStaysWithinZeroToNine) {
    Select("Crossroads");
    // Starts at the upper end, where plus must do nothing: 9 stays 9 instead of going to 10 or
    // round to 0. Minus then gives 8, in the option and in the text shown.
    g_options->combat_level = 9;
    Show(&g_game_screen);
    ClickGadget(g_game_screen, GameScreen::kLevelPlus);
    EXPECT_EQ(g_options->combat_level, 9);
    ClickGadget(g_game_screen, GameScreen::kLevelMinus);
    EXPECT_EQ(g_options->combat_level, 8);
    EXPECT_EQ(static_cast<HG_UI::TextEdit*>(g_game_screen.GetGadget(GameScreen::kLevel))->GetText().str(), "8");
}

TEST_F(Setup, AnIncompleteScenarioShowsTheCorruptText) {
    // The file has a section head and nothing else, so it is listed by its name but fails when it
    // is checked.
    WriteFile(rig.Folder() / "game/battles/Broken.scn", "[ENVIRONMENT]\n");
    Select("Broken");
    Show(&g_game_screen);
    ClickGadget(g_game_screen, GameScreen::kProceed);
    EXPECT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(),
              "The selected scenario file is corrupt and cannot be used. File: game\\battles\\Broken.scn");
    // The check comes before the screen starts to leave. A true value here would mean the switch
    // to force purchase was already under way behind the box.
    EXPECT_FALSE(g_game_screen.leaving);
    CloseMessageBox();
    ClickGadget(g_game_screen, GameScreen::kViewMap);
    EXPECT_NE(g_message_box.text.str().find("Broken.scn"), std::string::npos) << "the map preview's refusal too";
}

// ---- data a battle cannot do without ---------------------------------------------

// A scenario copied from Crossroads whose world is the given file of the
// game folder (copied, so the test may write there).
void WriteWorldScenario(const fs::path& folder, const std::string& name, const std::string& world) {
    // Reads the whole scenario as bytes, so that everything but the world's name stays the same as
    // in Crossroads.
    std::ifstream in(folder / "game/battles/Crossroads.scn", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("models\\crossroads.wld");
    // The search needs the exact spelling in the shipped file. If that changes, the test fails
    // here and no scenario is written, rather than replace throwing on npos.
    ASSERT_NE(at, std::string::npos);
    // The length replaced is that of the old name, so the new one may be shorter or longer.
    text.replace(at, std::string("models\\crossroads.wld").size(), world);
    std::ofstream(folder / ("game/battles/" + name + ".scn"), std::ios::binary) << text;
}

// A battle whose world cannot be read is not fought: force purchase's done
// and the map preview lead back to battle setup with a box that names the
// world and what is wrong with it; nothing of the battle stays loaded.
TEST_F(Setup, ABattleWhoseWorldCannotBeReadGoesBackWithTheFileNamed) {
    // The bytes come from a fixed seed, so each run sees the same file and the same message.
    // Unsigned arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such
    // a generator repeat after short cycles.
    std::string noise(4096, '\0');
    uint32_t x = 12345;
    for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
    std::ifstream whole(rig.Folder() / "models/crossroads.wld", std::ios::binary);
    std::string half((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Makes sure the shipped world was really read. From a missing file the half would be empty,
    // and the case would test something else.
    ASSERT_GT(half.size(), 1000u);
    half.resize(half.size() / 2);
    // The bytes are held by pointer so that a file with no bytes and no file at all can be told
    // apart. The text is matched as a fragment: where the cut falls decides how the message for
    // the half file goes on.
    struct Case {
        const char* name;
        const std::string* bytes;  // nullptr: no file
        std::string text;
    } cases[] = {
        {"random bytes", &noise, "game\\battles\\noise.wld: the chunk size does not fit the file"},
        {"cut in half", &half, "game\\battles\\noise.wld: the chunk"},
        {"no file", nullptr, "game\\battles\\noise.wld: the file cannot be opened"},
    };
    // One scenario serves all the cases; only the world file it names is changed between them.
    WriteWorldScenario(rig.Folder(), "Noise", "game\\battles\\noise.wld");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path world = rig.Folder() / "game/battles/noise.wld";
        // Clears the file of the round before, which the case without a file depends on. Removing
        // a file that is not there is no error.
        fs::remove(world);
        if (c.bytes) std::ofstream(world, std::ios::binary) << *c.bytes;
        // The world is first read at a different point on each way, on View Map or on force
        // purchase's done, and both must unwind to the same place.
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(preview ? "the map preview" : "force purchase");
            g_interface_controller->PopAll();
            Select("Noise");
            Show(&g_game_screen);
            if (preview) {
                ClickGadget(g_game_screen, GameScreen::kViewMap);
            } else {
                ClickGadget(g_game_screen, GameScreen::kProceed);
                // Force purchase still opens, because the world is not needed until the battle is
                // started with done.
                ASSERT_TRUE(rig.TickUntilTop(&g_task_force_screen, 40));
                ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
            }
            // Past the box that says the world loads: the one with an OK.
            auto told = [] { return IsMessageBoxShowing() && (g_message_box.style & kMessageBoxOk); };
            // Waits for at most 120 ticks. Waiting for just any box would stop at the loading
            // notice, which has no OK in its style.
            for (int i = 0; i < 120 && !told(); ++i) rig.Tick();
            ASSERT_TRUE(told());
            const std::string text = g_message_box.text.str();
            // rfind with position 0 can match at the very start only, so this tests how the text
            // begins. The two ways share the reason but not the opening sentence.
            EXPECT_EQ(text.rfind(preview ? "The map cannot be shown. " : "The battle cannot start. ", 0), 0u) << text;
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
            // A world that fails to load comes after the scenario has been read, so everything set
            // up before the failure has to be taken down again. One of these left standing would
            // make the next start believe a battle is there.
            EXPECT_FALSE(g_battle_loaded);
            EXPECT_FALSE(g_world_loaded);
            EXPECT_EQ(g_scenario, nullptr);
            EXPECT_TRUE(g_interface_controller->Contains(&g_game_screen)) << "back in battle setup";
            EXPECT_FALSE(g_interface_controller->Contains(&g_task_force_screen));
            EXPECT_FALSE(g_interface_controller->Contains(&g_map_screen));
            // The box must be closed before the next round, or the wait above would end at once on
            // the old text.
            g_message_box.CloseIfTop();
            rig.Ticks(3);
        }
    }
    // The battle's own world still loads after them.
    g_interface_controller->PopAll();
    // Loads without the screens, to show that the failed attempts left nothing behind that blocks
    // a later load.
    ASSERT_TRUE(LoadGameBattle("Crossroads", nullptr, {}));
    EXPECT_TRUE(g_world_loaded);
    // The battle lives in globals, so it is unloaded here and not left to the next test.
    EndGameBattle({});
}

// A side table that is empty or missing stops force purchase: back to battle
// setup with the file named; the tables read whole again let it open.
TEST_F(Setup, AnEmptiedGroupTableGoesBackWithTheFileNamed) {
    // The tables of this test's own: Data/Base copied, not linked.
    const fs::path data = rig.Folder() / "Data";
    // Data is a link in the rig's folder. remove takes away the link itself and not what it points
    // to, so the shared data stays whole when the table below is changed.
    fs::remove(data);
    std::error_code ec;
    // Base is copied for real because the test writes in it. HEDGEROW_DATA_DIR has to be set: a
    // null pointer from getenv cannot be made into a path.
    utiltest::detail::Mirror(fs::path(std::getenv("HEDGEROW_DATA_DIR")) / "Data", data, "", {"Base"}, ec);
    ASSERT_FALSE(ec) << ec.message();
    const fs::path table = data / "Base/US_Groups.txt";
    std::ifstream in(table, std::ios::binary);
    // The extra parentheses round the first iterator keep the compiler from reading the line as a
    // function declaration.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the loop removes and rewrites the file; some platforms refuse to remove an
    // open one.
    in.close();
    std::string head;
    // Collects the first three lines with their line ends. If a line starts at 0 and its newline
    // is at 9, substr takes 10 characters and the next line starts at 10.
    for (size_t at = 0, lines = 0; lines < 3 && at < whole.size(); ++lines) {
        const size_t nl = whole.find('\n', at);
        head += whole.substr(at, nl - at + 1);
        at = nl + 1;
    }
    // present separates an empty file from a missing one, as both have empty bytes but give
    // different problems.
    struct Case {
        const char* name;
        std::string bytes;
        bool present;
        std::string problem;
    } cases[] = {
        {"emptied", "", true, "Data\\Base\\US_Groups.txt: the file holds no group types"},
        {"its heads only", head, true, "Data\\Base\\US_Groups.txt: the file holds no group types"},
        {"gone", "", false, "Data\\Base\\US_Groups.txt: the file cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(table);
        if (c.present) std::ofstream(table, std::ios::binary) << c.bytes;
        // The tables are kept in memory, so a changed file has no effect until they are loaded
        // again. This must come before the screen asks for the problem.
        load_game_databases();
        EXPECT_EQ(battle_tables_problem(), c.problem);
        g_interface_controller->PopAll();
        Select("Crossroads");
        Show(&g_game_screen);
        ClickGadget(g_game_screen, GameScreen::kProceed);
        for (int i = 0; i < 80 && !IsMessageBoxShowing(); ++i) rig.Tick();
        ASSERT_TRUE(IsMessageBoxShowing());
        // The box wraps the same text that battle_tables_problem returns, so the path and the
        // reason are written in one place.
        EXPECT_EQ(g_message_box.text.str(), "The battle cannot start. " + c.problem + ".");
        EXPECT_TRUE(g_interface_controller->Contains(&g_game_screen));
        EXPECT_FALSE(g_interface_controller->Contains(&g_task_force_screen));
        g_message_box.CloseIfTop();
    }
    // Restores the file and then loads it again; without the second step the last case's problem
    // would remain in memory and Proceed would be refused.
    std::ofstream(table, std::ios::binary) << whole;
    load_game_databases();
    EXPECT_EQ(battle_tables_problem(), "");
    g_interface_controller->PopAll();
    Show(&g_game_screen);
    ClickGadget(g_game_screen, GameScreen::kProceed);
    EXPECT_TRUE(rig.TickUntilTop(&g_task_force_screen, 40));
}

// ---- force purchase ------------------------------------------------------------

TEST_F(Setup, BuyingAndSellingFollowGivenFreeAndReserveGroups) {
    const int rifle = Type("101"), mg = Type("103"), tank = Type("110");
    HG_Battle::GroupList given, reserve;
    // The force starts with two rifle groups that were given, and one more can be bought from the
    // reserve along with the tank. Points are spent on the reserve only.
    given.Add(rifle);
    given.Add(rifle);
    reserve.Add(rifle);
    reserve.Add(tank);
    front::ForceLists f = front::StartingForce(given, reserve, 300);
    const int rifle_cost = HG_Battle::GroupList::GetGroupCost(rifle);
    // Selling a given group puts it back free and refunds nothing.
    ASSERT_TRUE(front::SellGroup(f, given, rifle));
    // A given group sold leaves a mark: one rifle in the available list is now free. Without the
    // mark, buying it back would cost points that were never refunded.
    EXPECT_EQ(f.available.GetFreeCount(rifle), 1);
    EXPECT_EQ(f.points, 300);
    // Buying it again takes the free one for nothing.
    ASSERT_TRUE(front::BuyGroup(f, rifle));
    EXPECT_EQ(f.available.GetFreeCount(rifle), 0);
    EXPECT_EQ(f.points, 300);
    // A bought rifle squad beyond the given two is refunded; then no more.
    ASSERT_TRUE(front::BuyGroup(f, rifle));
    // The two given groups are held again, so this third one comes from the reserve and is paid
    // for.
    EXPECT_EQ(f.points, 300 - rifle_cost);
    // Three held against two given means that one was bought, so this sale pays its price back.
    // The next leaves fewer than the given two, so it pays nothing and marks a free group instead.
    ASSERT_TRUE(front::SellGroup(f, given, rifle));
    EXPECT_EQ(f.points, 300);
    ASSERT_TRUE(front::SellGroup(f, given, rifle));
    EXPECT_EQ(f.points, 300);
    EXPECT_EQ(f.available.GetFreeCount(rifle), 1);
    // Not enough points: nothing happens. A type not in the lists: nothing.
    f.points = HG_Battle::GroupList::GetGroupCost(tank) - 1;
    // One point short of the price is enough to refuse. A refused purchase must leave the lists as
    // they were, which the count below checks.
    EXPECT_FALSE(front::BuyGroup(f, tank));
    EXPECT_EQ(f.purchased.GetCount(tank), 0);
    // The type is in neither list: there is none to buy from the reserve and none held to sell.
    EXPECT_FALSE(front::BuyGroup(f, mg));
    EXPECT_FALSE(front::SellGroup(f, given, mg));
}

// One force to be judged: what is left to buy, what is held and the points left, with the expected
// verdict. The groups are written as keys, which Type turns into indexes when the case runs.
struct ForceCase {
    const char* what;
    std::vector<const char*> available, purchased;
    int points;
    bool possible;
};

TEST_F(Setup, AForceIsAcceptedOnlyWhenItsPlayerCouldHaveBoughtIt) {
    HG_Battle::GroupList given, reserve;
    given.Add(Type("1201"));
    given.Add(Type("1201"));
    reserve.Add(Type("1203"));
    reserve.Add(Type("1210"));
    // The price is looked up, so the cases still balance when the data's prices change.
    const int mg = HG_Battle::GroupList::GetGroupCost(Type("1203"));
    // Points, reserve and purchases have to balance exactly. One 1203 moved to the purchased list
    // must cost its price, giving 500 - mg, and keeping 500 is refused. Fewer points than the
    // purchases explain, 400 with nothing bought, are refused too. A given group sold earns
    // nothing, so there the points stay at 500.
    const ForceCase cases[] = {
        {"untouched", {"1203", "1210"}, {"1201", "1201"}, 500, true},
        {"one bought", {"1210"}, {"1201", "1201", "1203"}, 500 - mg, true},
        {"a given sold", {"1203", "1210"}, {"1201"}, 500, true},
        {"free points", {"1210"}, {"1201", "1201", "1203"}, 500, false},
        {"points kept back", {"1203", "1210"}, {"1201", "1201"}, 400, false},
        {"beyond the reserve", {}, {"1201", "1201", "1203", "1203"}, 500 - 2 * mg, false},
        {"a type never offered", {"1203", "1210"}, {"1201", "1201", "1211"}, 500, false},
        {"nothing in battle", {"1203", "1210"}, {}, 500, false},
        {"the reserve grows", {"1203", "1203", "1210"}, {"1201", "1201"}, 500, false},
        {"negative points", {"1203", "1210"}, {"1201", "1201"}, -1, false},
    };
    for (const ForceCase& c : cases) {
        HG_Battle::GroupList available, purchased;
        for (const char* k : c.available) available.Add(Type(k));
        for (const char* k : c.purchased) purchased.Add(Type(k));
        EXPECT_EQ(front::ForceIsPossible(given, reserve, 500, available, purchased, c.points), c.possible) << c.what;
    }
    HG_Battle::GroupList many, none;
    // All 21 groups are also given and no points are involved, so the balance is right and the
    // count alone, one over 20, causes the refusal.
    for (int i = 0; i < 21; ++i) many.Add(Type("1201"));
    HG_Battle::GroupList big;
    for (int i = 0; i < 21; ++i) big.Add(Type("1201"));
    EXPECT_FALSE(front::ForceIsPossible(big, none, 0, none, many, 0)) << "more than 20 groups";
}

TEST_F(Setup, ForcePurchaseBuysSellsResetsAndLeavesDoneAsTheCountSays) {
    Select("Crossroads");
    g_options->local_side = 0;
    Show(&g_game_screen);
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(rig.TickUntilTop(&g_task_force_screen, 40));
    EXPECT_EQ(ScreenType, kScreenTypeForcePurchase);
    TaskForceScreen& t = g_task_force_screen;
    // Taken from the screen and not written as a number, so that the test does not depend on what
    // the scenario gives.
    const int given = t.purchasedLists[0].GetTotalCount();
    ASSERT_GT(given, 0);
    const int points = TaskForceScreen::purchasePoints[0];
    rig.Frame("front_force_purchase");
    EXPECT_TRUE(t.GetGadget(TaskForceScreen::kDone)->enabled);
    // Buy the first available row.
    const int first = t.availableLists[0].GetEntry(0).type;
    // The available rows are clicked at x 200 and the purchased ones at x 700. Five pixels below
    // kRowTop is inside the first row.
    rig.Click(200, TaskForceScreen::kRowTop + 5);
    EXPECT_EQ(t.purchasedLists[0].GetTotalCount(), given + 1);
    EXPECT_EQ(TaskForceScreen::purchasePoints[0], points - HG_Battle::GroupList::GetGroupCost(first));
    // Sell every purchased row: done goes off at none.
    for (int guard = 0; guard < 40 && t.purchasedLists[0].GetSize() > 0; ++guard) rig.Click(700, TaskForceScreen::kRowTop + 5);
    EXPECT_EQ(t.purchasedLists[0].GetTotalCount(), 0);
    // The bought group is refunded in full and the given ones bring nothing, so the points end
    // exactly where they began, in whatever order the rows are sold. The loop above clicks the
    // first row because the next one moves up into its place, and stops after 40 clicks if selling
    // fails.
    EXPECT_EQ(TaskForceScreen::purchasePoints[0], points);
    EXPECT_FALSE(t.GetGadget(TaskForceScreen::kDone)->enabled);
    rig.Frame("front_force_purchase_sold");
    // A click below the last row does nothing.
    const int size = t.availableLists[0].GetSize();
    // Row 18 is past the end of the list, so the click must not be turned into an index beyond its
    // entries.
    rig.Click(200, TaskForceScreen::kRowTop + 18 * TaskForceScreen::kRowPitch + 5);
    EXPECT_EQ(t.availableLists[0].GetSize(), size);
    // Reset restores the lists and the done button with them.
    ClickGadget(t, TaskForceScreen::kReset);
    EXPECT_EQ(t.purchasedLists[0].GetTotalCount(), given);
    EXPECT_TRUE(t.GetGadget(TaskForceScreen::kDone)->enabled);
    // The computer's lists can be shown, not changed; a right click shows details.
    ClickGadget(t, TaskForceScreen::kSideView);
    EXPECT_EQ(t.shownPlayer, 1);
    const int computer = t.purchasedLists[1].GetTotalCount();
    // The left click that sold a row for the player must do nothing on the computer's list; the
    // count before and after shows it.
    rig.Click(700, TaskForceScreen::kRowTop + 5);
    EXPECT_EQ(t.purchasedLists[1].GetTotalCount(), computer);
    rig.Click(700, TaskForceScreen::kRowTop + 5, 1);
    EXPECT_EQ(TaskForceScreen::selectedGroupType, t.purchasedLists[1].GetEntry(0).type);
    EXPECT_EQ(static_cast<HG_UI::TextEdit*>(t.GetGadget(TaskForceScreen::kName))->GetText().str(),
              Group_data_base::get_name(TaskForceScreen::selectedGroupType));
    EXPECT_EQ(t.GetGadget(TaskForceScreen::kNation)->state, 1) << "the German mark";
}

TEST_F(Setup, TheWayFromTheMenuToTheBattleInDeployment) {
    Select("Crossroads");
    // Side, time limit and speed are set before the menu opens and have to survive every screen on
    // the way: the session must end with 1800000 ms, state 1, and 100 ms a turn, state 2.
    g_options->local_side = 1;
    g_options->time_limit = 1;
    g_options->game_speed = 2;
    Show(&g_main_menu);
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    ASSERT_TRUE(rig.TickUntilTop(&g_game_screen, 40));
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(rig.TickUntilTop(&g_task_force_screen, 40));
    EXPECT_EQ(this_machine_side(), 1);
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    // Loading is spread over ticks, so the loop stops as soon as the battle is there and gives up
    // after 60.
    for (int i = 0; i < 60 && !g_battle_loaded; ++i) rig.Tick();
    ASSERT_TRUE(g_battle_loaded);
    ASSERT_NE(g_scenario, nullptr);
    EXPECT_TRUE(g_world_loaded);
    // No battle screen yet: the switch to it returns to the main menu.
    for (int i = 0; i < 40 && g_interface_controller->Contains(&g_task_force_screen); ++i) rig.Tick();
    EXPECT_FALSE(g_interface_controller->Contains(&g_task_force_screen));
    // Deployment is asked for; a single player's session runs its turns, and
    // so takes it, once the battle screen opens.
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    EXPECT_EQ(s.PendingPhase(), 3);
    EXPECT_EQ(s.TimeLimit(), 1800000);
    EXPECT_EQ(s.MsPerTurn(), 100);
    EXPECT_EQ(this_machine_side(), 1);
    EXPECT_GT(g_scenario->group_count, 0);
}

// Every shipped battle, operation and campaign goes from force purchase,
// with the groups it gives and nothing bought or sold, to a loaded battle,
// on either side.
TEST_F(Setup, EveryShippedBattleStartsWithItsGivenGroupsOnEitherSide) {
    struct Case {
        std::string name;
        int type;  // 0 battle, 1 operation, 2 campaign
    };
    std::vector<Case> cases;
    for (const auto& e : fs::directory_iterator(rig.Folder() / "game/battles"))
        if (e.path().extension() == ".scn") cases.push_back({e.path().stem().string(), 0});
    // Guards against an empty or wrong folder, with which the loop would run few cases and still
    // pass.
    ASSERT_GE(cases.size(), 10u);
    cases.push_back({"Cobra", 1});
    cases.push_back({"Normandy", 2});
    for (const Case& c : cases) {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(c.name + " side " + std::to_string(side));
            // Opened with an empty name, the screen selects an entry of the list by itself. For a
            // battle the name is then replaced; for the operation and the campaign the screen's
            // own choice must already be the right one.
            Select("", c.type);
            g_options->local_side = side;
            Show(&g_game_screen);
            if (c.type == 0) g_options->scenario_name = c.name.c_str();
            ASSERT_EQ(g_options->scenario_name.str(), c.name);
            ClickGadget(g_game_screen, GameScreen::kProceed);
            ASSERT_TRUE(rig.TickUntilTop(&g_task_force_screen, 40));
            // A reference into the screen's own list, so it is read before done is clicked and the
            // screen goes.
            const HG_Battle::GroupList& given = g_task_force_screen.purchasedLists[g_task_force_screen.shownPlayer];
            EXPECT_GE(given.GetTotalCount(), 1);
            EXPECT_LE(given.GetTotalCount(), 20);
            ASSERT_TRUE(g_task_force_screen.GetGadget(TaskForceScreen::kDone)->enabled);
            ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
            for (int i = 0; i < 60 && !g_battle_loaded; ++i) rig.Tick();
            ASSERT_TRUE(g_battle_loaded);
            ASSERT_TRUE(g_world_loaded);
            EXPECT_GT(g_scenario->group_count, 0);
            // The battle is unloaded at the end of each round. If g_battle_loaded stayed true, the
            // wait above would end at once in the next round and its checks would pass on the old
            // battle.
            g_interface_controller->PopAll();
            EndGameBattle({});
            g_interface_controller->Start(nullptr);
        }
    }
}

// ---- the map preview -------------------------------------------------------------

TEST_F(Setup, TheMapPreviewDrawsTheWorldAboveItsPanelAndScrollsALongBriefing) {
    Select("Cobra", 1);
    g_options->local_side = 0;
    Show(&g_game_screen);
    ClickGadget(g_game_screen, GameScreen::kViewMap);
    ASSERT_TRUE(rig.TickUntilTop(&g_map_screen, 40));
    EXPECT_EQ(ScreenType, kScreenTypeMapPreview);
    ASSERT_TRUE(g_world_loaded);
    rig.Ticks(3);
    rig.Frame("front_map_preview");
    // Terrain above the panel: not the panel's picture, not black.
    int lit = 0;
    // Takes 16 points along one line, x 100 to 850, and asks for more than ten that are not black,
    // so a few dark spots of terrain do no harm. The mask leaves out the top byte.
    for (int x = 100; x < 900; x += 50) lit += (rig.At(x, 400) & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 10);
    // Screen row 600 shows row 30 of the panel's picture, so the picture begins at row 570.
    EXPECT_TRUE(Near(rig.At(60, 600), fronttest::PicturePixel("menus/MapScreen/MapScreen.bmp", 60, 30)));
    auto* briefing = static_cast<HG_UI::TextEdit*>(g_map_screen.GetGadget(MapScreen::kBriefing));
    const int lines = briefing->GetLineCount(), visible = briefing->GetVisibleLineCount();
    ASSERT_GT(lines, visible) << "the operation's briefing is longer than the panel";
    ClickGadget(g_map_screen, MapScreen::kUp);
    EXPECT_EQ(briefingScrollLine, 0);
    for (int i = 0; i < lines + 2; ++i) ClickGadget(g_map_screen, MapScreen::kDown);
    EXPECT_EQ(briefingScrollLine, lines - visible) << "the last line comes into view, no further";
    rig.Frame("front_map_preview_scrolled");
    // Back: the battle is unloaded before battle setup reappears.
    ClickGadget(g_map_screen, MapScreen::kBack);
    ASSERT_TRUE(rig.TickUntilTop(&g_game_screen, 40));
    EXPECT_FALSE(g_world_loaded);
    EXPECT_EQ(g_scenario, nullptr);
}

// NEW and SAVED are the two halves of one switch. The choice is kept from
// the last visit, so a player opening battle setup often clicks the half
// already lit: it stays lit, and the other half's click changes the list.
TEST_F(Setup, NewAndSavedEachChooseTheirOwnListWhateverWasLitBefore) {
    // Puts one entry on the SAVED side, so that the first name tells which list is shown.
    WriteFile(rig.Folder() / "game/save/custombattles/Mine.scn", "[Environment]\n");
    // from is the half lit when the screen opens and to is the half that was clicked, so the four
    // rows cover each click from each starting state. A switch that merely toggled would fail the
    // second and the fourth.
    const struct {
        const char* name;
        bool from;
        int x;
        int to;
    } clicks[] = {{"SAVED when NEW is lit", false, 780, 1},
                  {"SAVED when SAVED is lit", true, 780, 1},
                  {"NEW when SAVED is lit", true, 712, 0},
                  {"NEW when NEW is lit", false, 712, 0}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        Select("", 0, c.from);
        Show(&g_game_screen);
        rig.Click(c.x, 671);
        rig.Tick();
        EXPECT_EQ(g_options->saved_game, c.to);
        EXPECT_EQ(g_game_screen.GetGadget(GameScreen::kSavedGames)->state, c.to);
        // Has to stop the test on an empty list, since front may not be called on an empty vector.
        ASSERT_FALSE(Listed().empty());
        EXPECT_EQ(Listed().front(), c.to ? "Mine" : "Bocage");
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
    }
}

// A click on SAVED soon after a click on a mission type (0 to 1.2 s later,
// at ticks of 50, 67 and 100 ms), whether the type changed or BATTLE was
// clicked again: the switch turns on, each time.
TEST_F(Setup, SavedTakesAClickSoonAfterTheMissionTypeChanged) {
    const struct {
        const char* name;
        int from;  // the type before the click
        int x;     // the clicked region
        int to;
    } regions[] = {{"OPERATION", 0, 676, 1}, {"BATTLE after OPERATION", 1, 540, 0}, {"BATTLE again", 0, 540, 0}};
    for (const auto& r : regions) {
        for (float tick : {0.05f, 0.067f, 0.1f}) {
            // Tries each whole number of ticks up to 1.25 s: at 0.1 s that is 0 to 12, at 0.067 s
            // 0 to 18.
            for (int gap = 0; gap * tick <= 1.25f; ++gap) {
                SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(tick) + " s ticks, " + std::to_string(gap) + " ticks later");
                Select("", r.from);
                Show(&g_game_screen);
                const HG_UI::Gadget* saved = g_game_screen.GetGadget(GameScreen::kSavedGames);
                ASSERT_EQ(saved->state, 0);
                // The pointer is moved one tick before the press, so the press finds it already
                // over the region.
                rig.Device().MoveTo(r.x, 545);
                rig.Tick(tick);
                rig.Device().Click(0);
                rig.Tick(tick);
                ASSERT_EQ(g_options->mission_type, r.to);
                // The pointer rests on SAVED for the whole gap before it presses. With a gap of 0
                // the move and the press fall into the same tick.
                rig.Device().MoveTo(780, 671);  // SAVED
                rig.Ticks(gap, tick);
                rig.Device().Click(0);
                rig.Tick(tick);
                rig.Tick(tick);
                EXPECT_EQ(g_options->saved_game, 1);
                EXPECT_EQ(saved->state, 1);
                g_interface_controller->PopAll();
                g_interface_controller->Start(nullptr);
            }
        }
    }
}

}  // namespace
