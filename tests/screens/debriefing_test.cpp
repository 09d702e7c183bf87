// The debriefing drawn for real over a small battle: result names,
// pictures, text and losses at their places; the next battle by mission
// type, link and file; continue in single player and in a network game
// (held until the debriefing's phase, the waiting box and its mark), the
// saved operation and a failed save, the records and video visits, and the
// abort.
#include <gtest/gtest.h>

#include <filesystem>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "net/session_events.h"
#include "screen_rig.h"
#include "screens/debriefing.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/network_abort.h"
#include "screens/soldier_detail.h"
#include "screens/victory_video.h"
#include "ui/interface_controller.h"
#include "util/archive.h"
#include "util/video_folder.h"

namespace {

using screentest::ScreenTest;


class Debriefing : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        NewBattle();
        AddGroup(101, 0);
        AddGroup(1201, 1);
        g_battle_loaded = true;
        session_->SetRunning(true);
        // An abort a test left behind would act at the next open.
        g_debriefing_screen.abortToLobby = false;
        SetVideoFolder(std::string(std::getenv("HEDGEROW_DATA_DIR")) + "/Videos/");
        for (int i = 0; i < 10; ++i) g_scenario->texts[5 + i] = "Text " + std::to_string(i);
    }
    // The mean of the three channels over a rectangle of the screen, without
    // the points of an inner one when given.
    double MeanLevel(int x0, int y0, int x1, int y1, HG_Util::Rect hole = {0, 0, 0, 0}) const {
        double sum = 0.0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom) continue;
                const uint32_t c = At(x, y);
                sum += double((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) / 3.0;
                ++n;
            }
        return n ? sum / n : 0.0;
    }
    void Results(int allied, int axis) {
        HG_Battle::g_player_manager->SetResultLevel(0, allied);
        HG_Battle::g_player_manager->SetResultLevel(1, axis);
    }
    void Open() {
        g_interface_controller->Push(&g_debriefing_screen, 0);
        Ticks(8);
    }
    int Ink(int x0, int y0, int x1, int y1) const { return Dark(x0, y0, x1, y1); }
    // The queued continue events of the debriefing's queue.
    int ContinuesQueued() const {
        int n = 0;
        const HG_Net::EventQueue& q = session_->Queue(HG_Net::kPhaseDebriefing);
        for (int i = 0; i < q.Count(); ++i) n += q.GetAt(i)->Is<HG_Net::EventContinueOp>();
        return n;
    }
    // An operation whose link for the Allied level names a battle of the folder.
    void Operation(const std::string& link) {
        options_.mission_type = 1;
        options_.campaign_name = "";
        for (int l = 0; l < 5; ++l) g_scenario->texts[l] = link;
    }
};

// Level x side: the result picture, the level's name and the local side's text.
TEST_F(Debriefing, LevelAndSideChooseThePictureNameAndText) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        static const char* const names[5] = {"Major_Defeat", "Minor_Defeat", "Draw", "Minor_Victory", "Major_Victory"};
        EXPECT_EQ(ResultPictureFor(0, level), std::string("Debriefing\\Allied_") + names[level] + ".bmp");
        EXPECT_EQ(ResultPictureFor(1, level), std::string("Debriefing\\Axis_") + names[level] + ".bmp");
        // The texts run from major victory; levels from major defeat.
        EXPECT_EQ(ResultTextFor(0, level).str(), "Text " + std::to_string(4 - level));
        EXPECT_EQ(ResultTextFor(1, level).str(), "Text " + std::to_string(9 - level));
    }
    for (int bad : {-1, 5}) {
        EXPECT_EQ(ResultPictureFor(0, bad), "");
        EXPECT_EQ(ResultTextFor(0, bad).str(), "");
    }
    EXPECT_EQ(ResultTextFor(2, 3).str(), "");
}

TEST_F(Debriefing, DrawsBothResultsTheTextAndTheLossesInPlace) {
    Results(4, 0);
    std::string text = "The crossroads are ours.";
    for (int i = 0; i < 12; ++i) text += " Hold the line and dig in.";
    g_scenario->texts[5] = text;
    Open();
    Frame("screens_debrief_1");
    EXPECT_EQ(ScreenType, kScreenTypeDebriefing);
    // Picture gadgets at their rectangles.
    for (auto [x, y] : {std::pair{20, 20}, {180, 60}, {300, 150}})
        EXPECT_TRUE(Shows("Debriefing/Allied_Major_Victory", 116, 154, x, y));
    for (auto [x, y] : {std::pair{20, 20}, {180, 60}, {300, 150}})
        EXPECT_TRUE(Shows("Debriefing/Axis_Major_Defeat", 553, 156, x, y));
    // "Major Victory" centred on 281 at y 90, "Major Defeat" on 728 at 93.
    const int left = Ink(150, 88, 281, 115), right = Ink(281, 88, 412, 115);
    EXPECT_GT(left, 60);
    EXPECT_GT(right, 60);
    EXPECT_LT(std::abs(left - right), (left + right) / 3) << "centred";
    EXPECT_GT(Ink(600, 91, 856, 118), 60);
    // The loss labels from their x, the figures ending 8 pixels left of it.
    for (int y : {630, 669, 708}) {
        EXPECT_GT(Ink(225, y, 520, y + 16), 80) << y;
        EXPECT_GT(Ink(593, y, 880, y + 16), 80) << y;
        EXPECT_GT(Ink(200, y, 218, y + 16), 5) << y;
        EXPECT_EQ(Ink(218, y, 224, y + 16), 0) << y;
    }
    // The text from (172, 417), 687 wide.
    EXPECT_GT(Ink(172, 417, 859, 440), 100);
    EXPECT_EQ(Ink(861, 412, 869, 518), 0) << "wrapped at 687 pixels";
    EXPECT_GE(g_debriefing_screen.lineCount, 2);
    EXPECT_GT(Ink(172, 437, 859, 460), 100) << "the second line";
    EXPECT_TRUE(g_debriefing_screen.resultText.str().rfind("The crossroads", 0) == 0);
}

// Hovered or pressed, each control lights its own unlettered picture, never
// the front end's "BACK", "GO" or "RESET" (the plate letters the controls).
TEST_F(Debriefing, HoveredAndPressedControlsShowTheirOwnPictures) {
    Results(4, 0);
    Operation("NCO School");
    options_.campaign_name = "..\\Basic\\";
    Open();
    ASSERT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kSave)->enabled, 1);
    struct Case {
        const char* name;
        int left, top, w, h;
        const char* picture;
        const char* front_end;  // the shared picture it must not be
        bool hover_lights;      // the save button lights only when pressed
    } cases[] = {{"records", 32, 657, 77, 79, "Debriefing/Records_Cable_Lit", "Gizmos/A_cable_1", true},
                 {"continue", 908, 655, 83, 84, "Debriefing/Forward_Cable_Lit", "Gizmos/B_cable_1", true},
                 {"video", 906, 556, 83, 84, "Debriefing/Forward_Cable_Lit", "Gizmos/B_cable_1", true},
                 {"save", 920, 486, 54, 54, "Debriefing/Save_Pressed", "Gizmos/A_button_1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int cx = c.w / 2, cy = c.h / 2;
        // Where the front end's lettering sits: the centre band of the picture.
        int lettered = 0;
        for (int y = cy - 6; y <= cy + 6; y += 3)
            for (int x = cx - 12; x <= cx + 12; x += 3) lettered += PicturePixel(c.picture, x, y) != PicturePixel(c.front_end, x, y);
        EXPECT_GT(lettered, 10) << "differs from the shared picture where it is lettered";
        Frame(std::string("screens_debrief_idle_") + c.name);
        // (Points up and left of the pointer, which the cursor does not cover.)
        const uint32_t idle_centre = At(c.left + cx - 4, c.top + cy - 4);
        rig_.Device().MoveTo(c.left + cx, c.top + cy);
        Tick();
        Frame(std::string("screens_debrief_hover_") + c.name);
        if (c.hover_lights) {
            for (auto [x, y] : {std::pair{cx - 4, cy - 4}, {cx - 8, cy + 4}, {cx + 10, cy - 6}, {cx, 6}})
                EXPECT_TRUE(Shows(c.picture, c.left, c.top, x, y)) << "hovered";
        } else {
            EXPECT_TRUE(uitest::Near(At(c.left + cx - 4, c.top + cy - 4), idle_centre, 12)) << "hover leaves the plate's button";
        }
        rig_.Device().ButtonDown(0);
        Tick();
        Frame(std::string("screens_debrief_pressed_") + c.name);
        for (auto [x, y] : {std::pair{cx - 4, cy - 4}, {cx - 8, cy + 4}, {cx + 10, cy - 6}, {cx, 6}})
            EXPECT_TRUE(Shows(c.picture, c.left, c.top, x, y)) << "pressed";
        // Let go off the control: no click.
        rig_.Device().MoveTo(512, 300);
        Tick();
        rig_.Device().ButtonUp(0);
        Tick();
        ASSERT_EQ(Top(), &g_debriefing_screen);
    }
}

// Next battle by mission type, link and file.
TEST_F(Debriefing, TheNextBattleFollowsTheAlliedResultAndNeedsItsFile) {
    struct Case {
        int mission;
        std::string link;
        std::string next;
    } cases[] = {{0, "NCO School", ""},
                 {1, "Armor School", "Armor School"},
                 {2, "Infantry School", "Infantry School"},
                 {1, "No Such Battle", ""},
                 {1, "..\\..\\Basic\\NCO School", ""},
                 {1, "", ""}};
    Results(3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        options_.mission_type = c.mission;
        // The courses' folder stands in for an operation's.
        options_.campaign_name = "..\\Basic\\";
        for (int l = 0; l < 5; ++l) g_scenario->texts[l] = l == 3 ? c.link : "wrong level";
        EXPECT_EQ(NextBattleFor(c.mission, 3).str(), c.next);
    }
    options_.mission_type = 0;
    options_.scenario_name = "Bocage";
    Open();
    EXPECT_EQ(options_.scenario_name.str(), "") << "a battle's name is emptied";
    Frame("screens_debrief_2_no_next");
    EXPECT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kSave)->enabled, 0);
    EXPECT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kToMainCaption)->hidden, 0);
    for (auto [x, y] : {std::pair{10, 5}, {100, 7}}) EXPECT_TRUE(Shows("Debriefing/To_Main_Screen", 876, 642, x, y));
}

// Only a debriefing with a next battle offers the save: otherwise a bare
// stretch of the plate covers the plate's save button and its label, and
// a click there does nothing.
TEST_F(Debriefing, TheSaveIsOfferedOnlyWhereThereIsSomethingToSave) {
    const std::string plate = "Debriefing/Debrief_screen";
    const struct {
        const char* name;
        int mission;
        bool offered;
    } cases[] = {{"a battle", 0, false}, {"an operation with its next battle", 1, true}};
    Results(3, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.offered) Operation("NCO School");
        else options_.mission_type = c.mission;
        options_.campaign_name = "..\\Basic\\";
        Open();
        Frame(std::string("screens_debrief_save_") + (c.offered ? "offered" : "not_offered"));
        EXPECT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kSave)->enabled, c.offered ? 1 : 0);
        // The plate's red button and the "SAVE" above it, or the bare plate.
        for (auto [x, y] : {std::pair{947, 513}, {930, 495}, {964, 530}})
            EXPECT_EQ(bool(Shows(plate, 0, 0, x, y)), c.offered) << x << "," << y;
        // Screen points of the cover's rectangle that show the bare plate's patch.
        int bare = 0, points = 0;
        for (int y = 460; y < 545; y += 3)
            for (int x = 912; x < 982; x += 3, ++points)
                bare += bool(Shows("Debriefing/Save_Cover", 912, 460, x - 912, y - 460));
        if (c.offered) {
            EXPECT_LT(bare, points * 2 / 3) << "the label and the button: " << bare << " of " << points;
        } else {
            EXPECT_GT(bare, points * 17 / 20) << bare << " of " << points;
            // The patch is the plate's own shade: no lighter or darker square
            // against the plate round it.
            EXPECT_NEAR(MeanLevel(912, 460, 982, 545), MeanLevel(900, 448, 994, 555, {912, 460, 982, 545}), 2.0);
        }
        g_interface_controller->Pop();
        g_debriefing_screen.Close();
        Ticks(2);
    }
}

// An operation's continue arrow leads to its next battle and says so.
TEST_F(Debriefing, AnOperationsContinueArrowIsCaptionedForTheNextBattle) {
    Results(4, 0);
    Operation("NCO School");
    options_.campaign_name = "..\\Basic\\";
    Open();
    ASSERT_FALSE(g_debriefing_screen.nextScenario.IsEmpty());
    Frame("screens_debrief_next_caption");
    EXPECT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kToMainCaption)->hidden, 1);
    ASSERT_NE(g_debriefing_screen.GetGadget(DebriefingScreen::kToNextCaption), nullptr);
    EXPECT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kToNextCaption)->hidden, 0);
    for (auto [x, y] : {std::pair{10, 5}, {100, 7}}) EXPECT_TRUE(Shows("Debriefing/To_Next_Battle", 876, 642, x, y));
}

TEST_F(Debriefing, ContinueWithoutANextBattleGoesToTheMainMenu) {
    Results(2, 2);
    Open();
    Click(950, 697);
    EXPECT_EQ(ContinuesQueued(), 0);
    Ticks(12);
    EXPECT_FALSE(g_interface_controller->Contains(&g_debriefing_screen));
    EXPECT_EQ(Top(), &main_menu_);
    EXPECT_FALSE(g_battle_loaded);
}

// Continue clicked on every tick from the fade-in's end to 2 s, at each
// game speed: the event waits for the debriefing's phase, then both the
// phase change and the continue execute and the operation is saved.
TEST_F(Debriefing, ContinueIsNeverStrandedBeforeTheDebriefingsPhase) {
    for (int ms : {50, 67, 100}) {
        for (int wait = 0; wait * ms <= 2000; wait += 3) {
            SCOPED_TRACE(std::to_string(ms) + " ms, " + std::to_string(wait) + " ticks");
            g_interface_controller->PopAll();
            g_interface_controller->Start(nullptr);
            if (!g_battle_loaded) {
                NewBattle();
                AddGroup(101, 0);
                AddGroup(1201, 1);
                g_battle_loaded = true;
            }
            session_->SetMsPerTurn(ms);
            // The battle's phase, entered as its executed change enters it:
            // turn 0, game time 0.
            session_->EnterPhase(HG_Net::kPhaseBattle);
            session_->ChangePhase();
            Results(4, 0);
            Operation("NCO School");
            options_.campaign_name = "..\\Basic\\";
            options_.save_name = "";
            std::filesystem::remove(SaveDir() + "/game/save/operations/default.sav");
            const float seconds = float(ms) / 1000.0f;
            g_interface_controller->Push(&g_debriefing_screen, 0);
            Ticks(int(0.45f / seconds) + 1, seconds);  // the fade-in
            Ticks(wait, seconds);
            rig_.Device().MoveTo(950, 697);
            Tick(seconds);
            rig_.Device().ButtonDown(0);
            Tick(seconds);
            rig_.Device().ButtonUp(0);
            Tick(seconds);
            for (int i = 0; i < 200 && g_interface_controller->Contains(&g_debriefing_screen); ++i) Tick(seconds);
            EXPECT_FALSE(g_interface_controller->Contains(&g_debriefing_screen));
            EXPECT_EQ(Top(), &force_purchase_);
            EXPECT_TRUE(std::filesystem::exists(SaveDir() + "/game/save/operations/default.sav"));
            EXPECT_EQ(session_->CurrentPhase(), HG_Net::kPhaseDebriefing);
        }
    }
}

TEST_F(Debriefing, TheSavedOperationHoldsTheOptionsAndThePlayers) {
    Results(3, 1);
    Operation("NCO School");
    options_.campaign_name = "..\\Basic\\";
    options_.save_name = "Cobra";
    options_.local_side = 0;
    Open();
    ASSERT_TRUE(g_debriefing_screen.SaveOperation());
    const std::string file = SaveDir() + "/game/save/operations/Cobra.sav";
    ASSERT_TRUE(std::filesystem::exists(file));
    AIOptionsC read;
    EXPECT_TRUE(read.LoadScenarioOptions("game\\save\\operations\\Cobra.sav"));
    EXPECT_EQ(read.scenario_name.str(), "NCO School");
    EXPECT_EQ(read.mission_type, 1);
    EXPECT_EQ(read.saved_game, 1);
    HG_Battle::CPlayerManager players;
    EXPECT_EQ(players.LoadPlayers("game\\save\\operations\\Cobra.sav"), 2);
    EXPECT_EQ(players.GetPlayerName(0).str(), HG_Battle::g_player_manager->GetPlayerName(0).str());
}

TEST_F(Debriefing, AFailedSaveOnContinueLeadsToTheMainMenuWithTheFileNamed) {
    Results(3, 1);
    Operation("NCO School");
    options_.campaign_name = "..\\Basic\\";
    options_.save_name = "Cobra";
    std::filesystem::remove_all(SaveDir() + "/game/save/operations");
    Open();
    Click(950, 697);
    for (int i = 0; i < 40 && g_interface_controller->Contains(&g_debriefing_screen); ++i) Tick();
    EXPECT_FALSE(g_interface_controller->Contains(&g_debriefing_screen));
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_TRUE(g_interface_controller->Contains(&main_menu_)) << "under the box";
    EXPECT_FALSE(g_interface_controller->Contains(&force_purchase_));
    EXPECT_NE(g_message_box.text.str().find("Cobra.sav"), std::string::npos) << g_message_box.text.str();
}

TEST_F(Debriefing, ANetworkContinueWaitsForThePartnerAndClearsItsBox) {
    Results(3, 1);
    Operation("NCO School");
    options_.campaign_name = "..\\Basic\\";
    HG_Battle::g_player_manager->SetHostMode();
    session_->SetNetworked(true);
    Open();
    session_->EnterPhase(HG_Net::kPhaseDebriefing);
    Click(950, 697);
    Tick();
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "Waiting for other player.  Pressing cancel will terminate your game.");
    EXPECT_EQ(g_message_box.onCancel, &ConnectionLostDispatcher);
    EXPECT_TRUE(g_debriefing_screen.waitingBoxShown);
    Ticks(5);
    EXPECT_TRUE(g_interface_controller->Contains(&g_debriefing_screen));
    g_debriefing_screen.OnContinueOp();
    Tick();
    EXPECT_FALSE(IsMessageBoxShowing());
    EXPECT_FALSE(g_debriefing_screen.waitingBoxShown) << "the mark goes with the box";
    EXPECT_TRUE(g_debriefing_screen.continueStarted);
}

TEST_F(Debriefing, TheRecordsAndTheVideoReopenItAfreshWithoutAskingThePhaseAgain) {
    Results(3, 1);
    Open();
    Ticks(40);  // the phase change executes
    ASSERT_EQ(session_->CurrentPhase(), HG_Net::kPhaseDebriefing);
    Click(70, 697);
    Ticks(16);
    EXPECT_EQ(Top(), &g_soldier_detail_screen);
    EXPECT_EQ(ScreenType, kScreenTypeDebriefing) << "the records set no screen type";
    Click(70, 697);
    Ticks(16);
    EXPECT_EQ(Top(), &g_debriefing_screen);
    EXPECT_EQ(session_->Queue(HG_Net::kPhaseControl).Count(), 0) << "no second phase change";
    EXPECT_EQ(session_->PendingPhase(), HG_Net::kPhaseDebriefing);
    Ticks(8);
    // The video of the local side's result, skipped, then back.
    Click(947, 598);
    Ticks(8);
    EXPECT_FALSE(g_interface_controller->Contains(&g_debriefing_screen));
    Click(500, 400);  // the film skipped
    for (int i = 0; i < 150 && !g_interface_controller->Contains(&g_debriefing_screen); ++i) Tick();
    EXPECT_EQ(Top(), &g_debriefing_screen);
    EXPECT_EQ(session_->Queue(HG_Net::kPhaseControl).Count(), 0);
}

TEST_F(Debriefing, AnAbortDuringTheRecordsEndsInTheMultiplayerScreen) {
    Results(3, 1);
    Open();
    Click(70, 697);
    Ticks(16);
    ASSERT_EQ(Top(), &g_soldier_detail_screen);
    ConnectionLostDispatcher();
    Click(70, 697);
    for (int i = 0; i < 40 && Top() != &g_multiplayer_screen; ++i) Tick();
    EXPECT_EQ(Top(), &g_multiplayer_screen);
}

TEST_F(Debriefing, TheTextScrollsOnlyWhileLinesRemain) {
    Results(4, 0);
    g_scenario->texts[5] = "Short.";
    Open();
    Click(117, 530);
    EXPECT_EQ(g_debriefing_screen.firstLine, 0);
    g_interface_controller->PopAll();
    g_interface_controller->Start(nullptr);
    std::string long_text;
    for (int i = 0; i < 40; ++i) long_text += "word" + std::to_string(i) + " and more words to fill ";
    g_scenario->texts[5] = long_text;
    Open();
    const int lines = g_debriefing_screen.lineCount;
    ASSERT_GT(lines, 6);
    for (int i = 0; i < lines + 3; ++i) Click(117, 530);
    EXPECT_EQ(g_debriefing_screen.firstLine, lines - 5);
    Click(117, 470);
    EXPECT_EQ(g_debriefing_screen.firstLine, lines - 6);
}

}  // namespace
