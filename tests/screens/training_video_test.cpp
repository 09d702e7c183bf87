// The result video (chosen by side and level only when the debriefing
// pushed it, skipped to 4 s of black, or back at once without a film) and
// basic training (its courses' set-up, the picture of the last hovered
// course, the battle it unloads and the courses' files).
#include <gtest/gtest.h>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "platform/input.h"
#include "screen_rig.h"
#include "screens/basic_training.h"
#include "screens/debriefing.h"
#include "screens/multiplayer.h"
#include "screens/victory_video.h"
#include "ui/interface_controller.h"
#include "util/parser.h"
#include "util/video_folder.h"

namespace {

using screentest::ScreenTest;
using uitest::Near;

// Drives the result video and basic training screens through the shared interface controller, tick
// by tick, and checks the globals and the screen stack they leave behind. The film tests set
// ScreenType, and where it matters the debriefing's static result, before they push the video
// screen, because the film is already chosen or refused when Push returns. The course tests go
// from the plain set-up function to the screen where a click has the same effect, then to the
// scenario files themselves.
TEST(ResultVideo, TheFilmBySideAndLevel) {
    // The first index is the side and the second the level, so side 0 at level 3 must give
    // AMVictory.avi, the film the skip test below plays.
    const char* const films[2][5] = {
        {"AMMDefeat.avi", "AMDefeat.avi", "AMDraw.avi", "AMVictory.avi", "AMMVictory.avi"},
        {"GEMDefeat.avi", "GEDefeat.avi", "GEDraw.avi", "GEVictory.avi", "GEMVictory.avi"}};
    for (int side = 0; side < 2; ++side)
        for (int level = 0; level < 5; ++level) EXPECT_EQ(ResultVideoFor(side, level), films[side][level]);
    // A level outside 0 to 4 or a side outside 0 to 1 gives an empty name, which stands for no
    // film.
    EXPECT_EQ(ResultVideoFor(0, -1), "");
    EXPECT_EQ(ResultVideoFor(0, 5), "");
    EXPECT_EQ(ResultVideoFor(2, 3), "");
}

class Video : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetVideoFolder(std::string(std::getenv("HEDGEROW_DATA_DIR")) + "/Videos/");
        NewBattle();
        AddGroup(101, 0);
        AddGroup(1201, 1);
        g_battle_loaded = true;
        HG_Battle::g_player_manager->SetResultLevel(0, 3);
        HG_Battle::g_player_manager->SetResultLevel(1, 1);
    }
    // Ticks until the debriefing is back, at most n.
    int TicksUntilDebriefing(int n) {
        // Counts from 1, so a result of 1 means a single tick was enough, and -1 that n ticks
        // passed in vain. Contains is asked rather than Top, so the debriefing counts even with
        // another screen above it.
        for (int i = 1; i <= n; ++i) {
            Tick();
            if (g_interface_controller->Contains(&g_debriefing_screen)) return i;
        }
        return -1;
    }
};

TEST_F(Video, PushedFromAnotherScreenItReturnsAtOnce) {
    ScreenType = kScreenTypeMultiplayer;
    g_interface_controller->Push(&g_victory_video_screen, 0);
    EXPECT_EQ(g_victory_video_screen.video.Get(), nullptr);
    // Three ticks are allowed though two is the limit, so a return one tick late is reported as 3
    // and not as -1.
    const int ticks = TicksUntilDebriefing(3);
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 2);
}

TEST_F(Video, WithoutAResultThereIsNoFilm) {
    ScreenType = kScreenTypeDebriefing;
    // The result is static and outlasts a test, so it is set here before the push; -1 is the level
    // for which ResultVideoFor has no name.
    DebriefingScreen::alliedResult = -1;
    g_interface_controller->Push(&g_victory_video_screen, 0);
    EXPECT_EQ(g_victory_video_screen.video.Get(), nullptr);
    EXPECT_GT(TicksUntilDebriefing(3), 0);
}

TEST_F(Video, ASkippedFilmStillLeavesFourSecondsOfBlack) {
    ScreenType = kScreenTypeDebriefing;
    DebriefingScreen::alliedResult = 3;
    g_interface_controller->Push(&g_victory_video_screen, 0);
    ASSERT_NE(g_victory_video_screen.video.Get(), nullptr) << "Videos/AMVictory.avi";
    // Some ticks must pass before the key, so that frames are decoded and the skip cuts off a film
    // that is really running.
    Ticks(5);
    Frame("screens_video_1_playing");
    EXPECT_GT(g_victory_video_screen.video->FramesDecoded(), 0);
    // The key is held across one whole tick, so that the screen's update sees it down before it is
    // released.
    rig_.Device().KeyDown(platform::key::kSpace);
    Tick();
    rig_.Device().KeyUp(platform::key::kSpace);
    EXPECT_FALSE(g_victory_video_screen.playing);
    // Four seconds in about 60 ticks makes some 15 ticks a second, with two ticks of slack either
    // way. The limit of 200 lets an overlong wait show its real count.
    const int ticks = TicksUntilDebriefing(200);
    EXPECT_GE(ticks, 58);
    EXPECT_LE(ticks, 62);
    EXPECT_EQ(g_victory_video_screen.window_flags & GameWindowClass::kFlagCursor, 0u) << "no cursor over the film";
}

TEST(Courses, EveryCourseSetsItsOptionsAndAFifteenMinuteLimit) {
    AIOptionsC options;
    // The global points at a local object during the loop and must be put back before the test
    // returns. The checks are EXPECT and not ASSERT, since an ASSERT would return early and leave
    // g_options pointing at a dead object.
    AIOptionsC* saved = g_options;
    g_options = &options;
    const char* const names[5] = {"NCO School", "Communications School", "Viewing the Battlefield", "Infantry School",
                                  "Armor School"};
    for (int c = 0; c < 5; ++c) {
        // Both fields start from values the course must not leave, so every pass proves that
        // SetUpCourse writes them and does not just inherit the pass before.
        options.mission_type = 1;
        options.time_limit = 3;
        SetUpCourse(c);
        EXPECT_EQ(options.scenario_name.str(), names[c]);
        EXPECT_EQ(options.mission_type, 3);
        EXPECT_EQ(options.time_limit, 0);
        EXPECT_EQ(options.GetScenarioFileName().str(), std::string("game\\Basic\\") + names[c] + ".scn");
    }
    EXPECT_STREQ(CourseName(5), "");
    g_options = saved;
}

class Training : public ScreenTest {};

TEST_F(Training, HoveringShowsACoursesPictureAndAClickSetsItUp) {
    NewBattle();
    g_battle_loaded = true;
    // 1800000 ms is thirty minutes and the side is 1; both differ from what the course sets, so
    // the 900000 ms (fifteen minutes) and side 0 checked at the end can only come from the click.
    session_->SetTimeLimit(1800000);
    set_this_machine_side(1);
    g_interface_controller->Push(&g_basic_training_screen, 0);
    EXPECT_FALSE(g_battle_loaded) << "opening unloads the battle";
    Ticks(8);
    Frame("screens_training_1");
    EXPECT_TRUE(Shows("BasicTraining/Basic_Train_Pic", 510, 112, 200, 200));
    EXPECT_TRUE(Shows("BasicTraining/Basic_Screen", 0, 0, 300, 700));
    Hover(170, 420);
    // The second hover moves the pointer off the courses; the picture must stay with the one left
    // behind.
    Hover(400, 700);
    Frame("screens_training_2_hovered");
    // Course 2, Viewing the Battlefield, shows as state 3: the states run one ahead of the course
    // numbers.
    EXPECT_EQ(g_basic_training_screen.GetGadget(BasicTrainingScreen::kPicture)->state, 3);
    EXPECT_TRUE(Shows("BasicTraining/View_Battle_Pic", 510, 112, 200, 200));
    Click(170, 600);
    // Read straight after the click, before the ticks below take the screen down; 4 is the index
    // of Armor School.
    EXPECT_EQ(g_basic_training_screen.leaveTarget, 4);
    Ticks(8);
    EXPECT_FALSE(g_interface_controller->Contains(&g_basic_training_screen));
    EXPECT_EQ(Top(), &force_purchase_);
    EXPECT_EQ(options_.scenario_name.str(), "Armor School");
    EXPECT_EQ(options_.mission_type, 3);
    EXPECT_EQ(session_->TimeLimit(), 900000);
    EXPECT_EQ(this_machine_side(), 0);
}

// The back cables of basic training and of the multiplayer screen lead to
// the main menu; leaving the multiplayer screen ends its session.
TEST_F(Training, TheBackCablesLeadToTheMainMenu) {
    struct Case {
        GameWindowClass* screen;
        int x, y;
    } cases[] = {{&g_basic_training_screen, 70, 700}, {&g_multiplayer_screen, 71, 697}};
    for (const Case& c : cases) {
        // The stack is emptied and started afresh for each screen, so the second case owes nothing
        // to where the first one ended.
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
        g_interface_controller->Push(c.screen, 0);
        Ticks(8);
        Click(c.x, c.y);
        Ticks(10);
        EXPECT_EQ(Top(), &main_menu_);
        EXPECT_FALSE(g_interface_controller->Contains(c.screen));
    }
}

// The five courses are battles of the basic-training folder whose briefings
// teach what their names say.
TEST_F(Training, TheCoursesAreInTheDataSet) {
    const char* const words[5] = {"NCO School", "Communications School", "Viewing the Battlefield", "Infantry School",
                                  "Armor School"};
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(words[c]);
        ParserClass p;
        ASSERT_TRUE(p.ParseFile((std::string("game\\Basic\\") + CourseName(c) + ".scn").c_str(), platform::PathScope::Data));
        ASSERT_TRUE(p.SelectSection("BRIEFING_TEXT"));
        const ParserKey* k = p.GetKey("BRIEFING_0");
        ASSERT_NE(k, nullptr);
        ASSERT_TRUE(k->text.has_value());
        // rfind with position 0 can match only at the very start, so the briefing has to open with
        // the course's name, not just mention it.
        EXPECT_EQ(k->text->rfind(words[c], 0), 0u) << *k->text;
        ASSERT_TRUE(p.SelectSection("GROUPS_0"));
        ASSERT_TRUE(p.SelectSection("GROUPS_1"));
    }
}

}  // namespace
