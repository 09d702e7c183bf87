// The front end on the real stack over the generated data set: every
// screen finds every picture it asks for and draws; the main menu, the
// options, the save box, battle setup, force purchase and the map preview
// behave as the player sees them. Pictures go to build/test-output/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "front_rig.h"
#include "game/battle_life.h"
#include "net/session_manager.h"
#include "screens/basic_training.h"
#include "screens/front_end.h"
#include "screens/game_screen.h"
#include "screens/intro_screens.h"
#include "screens/main_menu.h"
#include "screens/map_screen.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/options_screen.h"
#include "screens/save_popup.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/app_state.h"
#include "util/font.h"
#include "world/world_load.h"

namespace {

using fronttest::FrontRig;
using fronttest::Near;
namespace fs = std::filesystem;

// Drives the real front-end screens through a rig that feeds them mouse and key input, then checks
// the window stack, gadget states, drawn pixels and stored options. A test sets the globals a
// screen starts from, pushes the screen on the shared interface controller, ticks the rig and
// reads the result. Screens, options and controller are process-wide objects, so tests set the
// values they depend on and the quit flag is cleared before and after each one. Clicks sent during
// a menu's fade are dropped, which is why most paths wait for the screen to settle first. Save box
// results come back through a plain callback and two file-level variables.
class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A failed start ends the set-up here, and the test body is then not run; the rig's own
        // error text goes into the report.
        ASSERT_TRUE(rig.Start(&error)) << error;
        g_app_settings.quit = 0;
    }
    // The exit test leaves the flag at 1, and it lives in a global that outlasts the fixture.
    void TearDown() override { g_app_settings.quit = 0; }

    // Pushes a screen over an empty stack and waits out its fade-in.
    void Show(GameWindowClass* screen) {
        g_interface_controller->Push(screen, 0);
        // The assertion returns from this helper alone: a test that calls Show carries on after a
        // timeout, so its later failures may just follow from this one.
        ASSERT_TRUE(rig.TickUntilTop(screen, 30));
    }
    // Aims at the middle of the gadget's hit rectangle, so the tests keep working when a button
    // moves. The click is sent even if the gadget is disabled, which some tests rely on.
    void ClickGadget(const GameWindowClass& w, int index) {
        const HG_UI::Gadget* g = w.GetGadget(unsigned(index));
        ASSERT_NE(g, nullptr) << index;
        rig.Click((g->hit_rect.left + g->hit_rect.right) / 2, (g->hit_rect.top + g->hit_rect.bottom) / 2);
    }
    // Every picture of the window and its gadgets is loaded.
    void ExpectAllPictures(const GameWindowClass& w, const std::string& what) {
        // An empty slot means the window asked for no picture there and is passed over; a slot
        // that is filled but not loaded is the failure.
        for (int i = 0; i < GameWindowClass::kPictureSlots; ++i)
            if (w.pictures[i]) {
                EXPECT_TRUE(w.pictures[i]->IsLoaded()) << what << " picture " << i;
            }
        for (size_t g = 0; g < w.gadgets.size(); ++g) {
            if (!w.gadgets[g]) continue;
            for (size_t s = 0; s < w.gadgets[g]->pictures.size(); ++s)
                if (w.gadgets[g]->pictures[s]) {
                    EXPECT_TRUE(w.gadgets[g]->pictures[s]->IsLoaded()) << what << " gadget " << g << " slot " << s;
                }
            // Text fields are told apart by their dynamic type; besides pictures they must have a
            // font.
            if (auto* t = dynamic_cast<HG_UI::TextEdit*>(w.gadgets[g].Get())) {
                EXPECT_NE(t->GetFont(), nullptr) << what << " text " << g;
            }
        }
    }
    // Writes the global options that describe the chosen battle, so it has to run before the setup
    // screen is pushed. The defaults give mission type 0 and a battle that is not a saved game.
    void SelectScenario(const char* name, int type = 0, bool saved = false) {
        g_options->mission_type = type;
        g_options->saved_game = saved;
        g_options->scenario_name = name;
    }

    FrontRig rig;
};

TEST_F(FrontEnd, EveryScreenFindsEveryPictureItAsksFor) {
    // The casts give the braced list a single element type; pointers to different screen classes
    // would not deduce one.
    for (GameWindowClass* s : {static_cast<GameWindowClass*>(&g_ng_logo_screen), static_cast<GameWindowClass*>(&g_larkspur_logo_screen),
                               static_cast<GameWindowClass*>(&g_hgr_logo_screen), static_cast<GameWindowClass*>(&g_main_menu),
                               static_cast<GameWindowClass*>(&g_options_screen)}) {
        g_interface_controller->Push(s, 0);
        // There is no tick between the push and this check, so a screen must have its pictures
        // loaded by the time Push returns.
        ExpectAllPictures(*s, typeid(*s).name());
        g_interface_controller->PopAll();
        // Restarts the controller with no first screen, so the next screen is pushed on an empty
        // stack.
        g_interface_controller->Start(nullptr);
    }
    g_interface_controller->Push(&g_intro_video_screen, 0);
    ExpectAllPictures(g_intro_video_screen, "intro");
    EXPECT_NE(g_intro_video_screen.video.Get(), nullptr) << "the publisher's video";
    g_interface_controller->PopAll();
    g_interface_controller->Start(nullptr);

    g_save_popup.name = "Cobra";
    g_interface_controller->Push(&g_save_popup, 0);
    ExpectAllPictures(g_save_popup, "save box");
    g_interface_controller->Pop();

    // The choice made here stays in force for battle setup, force purchase and the map load
    // further down.
    SelectScenario("Crossroads");
    g_interface_controller->Push(&g_game_screen, 0);
    ExpectAllPictures(g_game_screen, "battle setup");
    EXPECT_NE(g_game_screen.listFont.Get(), nullptr);
    g_interface_controller->Pop();
    g_interface_controller->Push(&g_task_force_screen, 0);
    ExpectAllPictures(g_task_force_screen, "force purchase");
    g_interface_controller->Pop();
    // The map is loaded before the preview screen is pushed over it.
    LoadGameBattleMap(nullptr, {});
    g_interface_controller->Push(&g_map_screen, 0);
    ExpectAllPictures(g_map_screen, "map preview");
    g_interface_controller->Pop();
}

TEST_F(FrontEnd, TheMainMenuShowsItsPlateVersionAndPreviewsAndTakesOnlyTheFirstClick) {
    Show(&g_main_menu);
    rig.Frame("front_main_menu");
    // The plate as painted: a button's idle lamp, and the version in black on its strip.
    EXPECT_TRUE(Near(rig.At(173, 232), fronttest::PicturePixel("menus/MainMenu/Main_Screen.bmp", 173, 232)));
    // Counts dark pixels in a strip of 20 rows by 101 columns, 2020 in total, and wants more than
    // 20 of them. Blue is the low byte; the shift by 16 keeps red and whatever lies above it, so
    // that upper byte must be zero as well. Green is not looked at.
    int dark = 0;
    for (int y = 24; y < 44; ++y)
        for (int x = 900; x < 1001; ++x) dark += (rig.At(x, y) & 0xFF) < 0x40 && (rig.At(x, y) >> 16) < 0x40;
    EXPECT_GT(dark, 20) << "the version text at (1001, 24)";

    // Hovering the options button shows its preview.
    rig.Device().MoveTo(170, 508);
    rig.Ticks(2);
    EXPECT_EQ(g_main_menu.GetGadget(MainMenuScreen::kPreview)->state, 3);
    rig.Frame("front_main_menu_hover");
    // The preview's top left corner lies at (512, 116), so its own pixel (200, 400) is expected on
    // the screen at (712, 516).
    EXPECT_TRUE(Near(rig.At(512 + 200, 116 + 400), fronttest::PicturePixel("menus/MainMenu/Game_Options_Pic.bmp", 200, 400)));

    ClickGadget(g_main_menu, MainMenuScreen::kOptions);
    EXPECT_EQ(g_main_menu.choice, MainMenuScreen::kOptions);
    // The second click falls while the first choice is still pending; the menu has to keep options
    // and go there, not to the game.
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    EXPECT_EQ(g_main_menu.choice, MainMenuScreen::kOptions) << "only the first click counts";
    ASSERT_TRUE(rig.TickUntilTop(&g_options_screen, 20));
}

TEST_F(FrontEnd, ClicksDuringTheMenusFadeInAreIgnored) {
    // Pushes directly instead of through Show, because Show would wait until the fade-in is over.
    g_interface_controller->Push(&g_main_menu, 0);
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    EXPECT_EQ(g_main_menu.choice, -1);
}

TEST_F(FrontEnd, TheExitCableSetsTheQuitFlagAndLeavesTheMenuOnTheStack) {
    Show(&g_main_menu);
    ClickGadget(g_main_menu, MainMenuScreen::kExit);
    // Eight ticks is the time in which the other buttons reach their screens, so a menu still on
    // top afterwards shows that exit starts no change of screen.
    rig.Ticks(8);
    EXPECT_EQ(g_app_settings.quit, 1);
    EXPECT_EQ(rig.Top(), &g_main_menu);
    EXPECT_EQ(g_main_menu.choice, -1);
}

// Each button leads to its screen; one whose screen is not part of the
// program returns to the main menu.
TEST_F(FrontEnd, EachMenuButtonLeadsToItsScreen) {
    // The editor's row takes its target from ScreenOrMenu, so it holds either an editor screen or
    // the main menu itself.
    const struct {
        int button;
        GameWindowClass* screen;
    } cases[] = {{MainMenuScreen::kPlay, &g_game_screen},
                 {MainMenuScreen::kTraining, &g_basic_training_screen},
                 {MainMenuScreen::kMultiplayer, &g_multiplayer_screen},
                 {MainMenuScreen::kOptions, &g_options_screen},
                 {MainMenuScreen::kEditor, ScreenOrMenu(FrontScreen::Editor)}};
    for (const auto& c : cases) {
        g_interface_controller->PopAll();
        Show(&g_main_menu);
        ClickGadget(g_main_menu, c.button);
        rig.Ticks(8);
        EXPECT_EQ(rig.Top(), c.screen) << "button " << c.button;
        // Once another screen is on top, the menu must be gone from the stack and not merely
        // covered. When the target is the menu itself the first half is false and the check
        // passes.
        EXPECT_FALSE(rig.Top() != &g_main_menu && g_interface_controller->Contains(&g_main_menu)) << "button " << c.button;
    }
}

TEST_F(FrontEnd, TheLogosRunFourSecondsEachAndAHeldKeySkipsEachIn0_2s) {
    g_interface_controller->Push(&g_ng_logo_screen, 0);
    int ticks = 0;
    // The limit of 200 ticks, 20 s of screen time, turns a logo that does not end into a failed
    // check instead of an endless loop.
    while (rig.Top() == &g_ng_logo_screen && ticks < 200) {
        rig.Tick(0.1f);
        ++ticks;
    }
    EXPECT_EQ(rig.Top(), &g_larkspur_logo_screen);
    // Four seconds at 0.1 s are 40 ticks, and one more sees the change; the tolerance accepts 39
    // to 43.
    EXPECT_NEAR(ticks, 41, 2) << "4 s at 0.1 s a tick";
    // Held from here on: each of the two logos left goes in about 0.2 s.
    rig.Device().KeyDown(57);
    ticks = 0;
    while (rig.Top() != &g_main_menu && ticks < 100) {
        rig.Tick(0.1f);
        ++ticks;
    }
    EXPECT_EQ(rig.Top(), &g_main_menu);
    // Two logos at about 0.2 s make some 4 ticks; 8 leaves room for the changes between them and
    // is still far below the 80 that two unskipped logos would need.
    EXPECT_LE(ticks, 8);
    rig.Device().KeyUp(57);
}

TEST_F(FrontEnd, TheLogoFadesInAndOut) {
    g_interface_controller->Push(&g_hgr_logo_screen, 0);
    // The three samples are taken 0.05 s, 2.05 s and 3.35 s into a logo that lasts 4 s: in the
    // fade-in, at full brightness and in the fade-out.
    rig.Tick(0.05f);
    rig.Frame("front_logo_fading_in");
    const uint32_t early = rig.At(512, 360);
    rig.Ticks(20, 0.1f);
    rig.Frame("front_logo_shown");
    const uint32_t shown = rig.At(512, 360);
    EXPECT_TRUE(Near(shown, fronttest::PicturePixel("menus/Logos/HGRLogo.bmp", 512, 360), 12));
    // Adds the three colour channels, giving 0 for black and 765 for white, so that a fade can be
    // compared as one number.
    auto brightness = [](uint32_t c) { return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255); };
    EXPECT_LT(brightness(early), brightness(shown));
    rig.Ticks(13, 0.1f);
    rig.Frame("front_logo_fading_out");
    EXPECT_LT(brightness(rig.At(512, 360)), brightness(shown));
}

TEST_F(FrontEnd, TheVideosPlayAndASkipGoesToTheStartScreen) {
    g_interface_controller->Push(&g_intro_video_screen, 0);
    ASSERT_NE(g_intro_video_screen.video.Get(), nullptr);
    for (int i = 0; i < 5; ++i) {
        rig.Tick();
        rig.Frame("front_intro_video");
    }
    EXPECT_GT(g_intro_video_screen.video->FramesDecoded(), 0);
    // The button is held down across a whole tick, so the screen's poll sees it; it is released
    // only after the skip has registered.
    rig.Device().ButtonDown(0);
    rig.Tick();
    EXPECT_TRUE(g_intro_video_screen.skipping);
    rig.Device().ButtonUp(0);
    rig.Ticks(4);
    EXPECT_EQ(rig.Top(), &g_main_menu);
}

// ---- options -----------------------------------------------------------------

TEST_F(FrontEnd, OptionsAmbienceMapsBothWays) {
    // Pairs of stored value and screen button. Unknown values such as 7 and -5 fall on button 2
    // along with -1, and since button 2 turns back into -1, an unknown value does not survive a
    // round trip.
    const int32_t to_screen[][2] = {{0, 0}, {1, 1}, {-1, 2}, {7, 2}, {-5, 2}};
    for (const auto& c : to_screen) EXPECT_EQ(OptionsScreen::AmbienceToScreen(c[0]), c[1]) << c[0];
    const int32_t back[][2] = {{0, 0}, {1, 1}, {2, -1}};
    for (const auto& c : back) EXPECT_EQ(OptionsScreen::AmbienceFromScreen(c[0]), c[1]) << c[0];
}

TEST_F(FrontEnd, OptionsStepAndSwitchThenLeaveSavesThemInOptionsSav) {
    g_options->view_range = 175.0f;  // off the steps
    // The two camera heights start at the ends of their steps, so one button of each pair must
    // open disabled.
    g_options->camera_max_height = 300;
    g_options->camera_min_height = 2;
    g_options->ambient_sound = -1;
    g_options->show_trees = 1;
    Show(&g_options_screen);
    rig.Frame("front_options");
    // The cast is unchecked, so the index has to be that of a text gadget.
    auto text = [&](int i) { return static_cast<HG_UI::TextEdit*>(g_options_screen.GetGadget(unsigned(i)))->GetText().str(); };
    EXPECT_EQ(text(OptionsScreen::kViewRange), "175");
    EXPECT_FALSE(g_options_screen.GetGadget(OptionsScreen::kMinMinus)->enabled) << "2 is the lowest step";
    EXPECT_FALSE(g_options_screen.GetGadget(OptionsScreen::kMaxPlus)->enabled) << "300 is the highest step";
    // The stored -1 maps to button 2. The chosen button of the group is shown pressed and is
    // disabled, while the others stay free to be clicked.
    EXPECT_EQ(g_options_screen.GetGadget(OptionsScreen::kAmbience2)->state, 1);
    EXPECT_FALSE(g_options_screen.GetGadget(OptionsScreen::kAmbience2)->enabled);

    ClickGadget(g_options_screen, OptionsScreen::kViewPlus);
    EXPECT_EQ(text(OptionsScreen::kViewRange), "175") << "an off-step value stays";
    ClickGadget(g_options_screen, OptionsScreen::kMinPlus);
    EXPECT_EQ(text(OptionsScreen::kMinHeight), "8");
    EXPECT_TRUE(g_options_screen.GetGadget(OptionsScreen::kMinMinus)->enabled);
    ClickGadget(g_options_screen, OptionsScreen::kMaxMinus);
    EXPECT_EQ(text(OptionsScreen::kMaxHeight), "250");
    ClickGadget(g_options_screen, OptionsScreen::kAmbience0);
    EXPECT_EQ(g_options_screen.GetGadget(OptionsScreen::kAmbience0)->state, 1);
    // The three ambience buttons act as one group: choosing button 0 must release button 2.
    EXPECT_EQ(g_options_screen.GetGadget(OptionsScreen::kAmbience2)->state, 0);
    ClickGadget(g_options_screen, OptionsScreen::kTrees);
    EXPECT_FALSE(g_options_screen.trees);
    rig.Frame("front_options_changed");
    // Nothing is stored before leaving.
    EXPECT_EQ(g_options->camera_min_height, 2);
    ClickGadget(g_options_screen, OptionsScreen::kExit);
    ASSERT_TRUE(rig.TickUntilTop(&g_main_menu, 40));
    EXPECT_EQ(g_options->camera_min_height, 8);
    EXPECT_EQ(g_options->camera_max_height, 250);
    EXPECT_EQ(g_options->ambient_sound, 0);
    EXPECT_EQ(g_options->show_trees, 0);
    EXPECT_FLOAT_EQ(g_options->view_range, 175.0f);
    // A fresh options object is filled from the file, so these checks prove what was written to
    // disk and not just what the global holds.
    AIOptionsC saved;
    saved.Load((rig.Folder() / "options.sav").string().c_str());
    EXPECT_EQ(saved.camera_min_height, 8);
    EXPECT_EQ(saved.ambient_sound, 0);
    EXPECT_FLOAT_EQ(saved.view_range, 175.0f);
}

TEST_F(FrontEnd, OptionsOutsideTheirRangesAreSavedClamped) {
    g_options->view_range = 400.0f;
    // Lowest and highest camera height start the wrong way round. They are clamped to ranges of
    // their own, 40 down to 25 and 20 up to 100, which also puts them back in order.
    g_options->camera_min_height = 40;
    g_options->camera_max_height = 20;
    Show(&g_options_screen);
    ClickGadget(g_options_screen, OptionsScreen::kExit);
    ASSERT_TRUE(rig.TickUntilTop(&g_main_menu, 40));
    EXPECT_FLOAT_EQ(g_options->view_range, 300.0f);
    EXPECT_EQ(g_options->camera_min_height, 25);
    EXPECT_EQ(g_options->camera_max_height, 100);
}

TEST_F(FrontEnd, ATextureLevelChangeIsAppliedOnLeaving) {
    g_options->high_detail_textures = 1;
    Show(&g_options_screen);
    ClickGadget(g_options_screen, OptionsScreen::kTexturesLow);
    // The click changes the screen's own copy; the option itself must keep its old value until the
    // screen is left.
    EXPECT_EQ(g_options->high_detail_textures, 1) << "only on leaving";
    ClickGadget(g_options_screen, OptionsScreen::kExit);
    ASSERT_TRUE(rig.TickUntilTop(&g_main_menu, 40));
    EXPECT_EQ(g_options->high_detail_textures, 0);
}

// ---- the save box ------------------------------------------------------------

int g_finished = 0;
// The name as it stood when the callback ran. PushSaveBox resets the count but not this, so read
// it only once g_finished shows that a call was made.
std::string g_finished_name;
void OnFinish() {
    ++g_finished;
    g_finished_name = g_save_popup.name.str();
}
// Puts a message box on top of the save box from inside the save box's own callback.
void OnFinishShowsABox() {
    OnFinish();
    ShowMessageBox("Saved.", kMessageBoxOk, nullptr, nullptr);
}

// The save box pushed with a proposed name; nothing finished yet.
void PushSaveBox(const char* name, SavePopupCallback finish) {
    g_finished = 0;
    // Name and callback are set before the push, so the box opens with them already in place.
    g_save_popup.name = name;
    g_save_popup.onFinish = finish;
    g_interface_controller->Push(&g_save_popup, 0);
}

TEST_F(FrontEnd, TheSaveBoxEnablesFinishAtItsFirstInputAndHandsOverTheTypedName) {
    Show(&g_main_menu);
    PushSaveBox("Cobra", OnFinish);
    EXPECT_FALSE(g_save_popup.GetGadget(SavePopupScreen::kFinish)->enabled) << "disabled at open";
    rig.Tick();
    EXPECT_TRUE(g_save_popup.GetGadget(SavePopupScreen::kFinish)->enabled);
    rig.Frame("front_save_box");
    // Typing goes to the field once it is clicked; only letters, digits and blanks.
    rig.Click(500, 392);
    rig.Device().Type(" day-2!");
    rig.Tick();
    auto* field = static_cast<HG_UI::TextEdit*>(g_save_popup.GetGadget(SavePopupScreen::kName));
    // The dash and the exclamation mark are dropped and the rest is kept: \"Cobra\" plus \"
    // day2\", 10 characters.
    EXPECT_EQ(field->GetText().str(), "Cobra day2");
    rig.Device().Type("abcdefghijklmnop");
    rig.Tick();
    // Of the 16 letters typed, 9 fit behind the 10 characters already there, so the name ends at
    // \"i\".
    EXPECT_EQ(field->GetText().Length(), 19);
    ClickGadget(g_save_popup, SavePopupScreen::kFinish);
    EXPECT_EQ(g_finished, 1);
    EXPECT_EQ(g_finished_name, "Cobra day2abcdefghi");
    rig.Tick();
    EXPECT_EQ(rig.Top(), &g_main_menu);
}

TEST_F(FrontEnd, AnEmptiedSaveNameDisablesFinishAndCancelCallsNothing) {
    Show(&g_main_menu);
    PushSaveBox("A", OnFinish);
    rig.Click(500, 392);
    rig.Device().Tap(14);  // backspace
    rig.Ticks(2);
    EXPECT_FALSE(g_save_popup.GetGadget(SavePopupScreen::kFinish)->enabled);
    ClickGadget(g_save_popup, SavePopupScreen::kCancel);
    rig.Tick();
    EXPECT_EQ(g_finished, 0);
    // The field was emptied, yet the popup's name is still the proposed one: cancelling does not
    // carry the edited text over.
    EXPECT_EQ(g_save_popup.name.str(), "A");
    EXPECT_EQ(rig.Top(), &g_main_menu);
}

// A name of blanks is no name; a letter the name cannot hold is refused with
// a word as it is typed; a full field says so.
TEST_F(FrontEnd, TheSaveBoxRefusesBlankNamesAndForeignLettersWithAWord) {
    Show(&g_main_menu);
    PushSaveBox("", OnFinish);
    rig.Tick();
    auto* field = static_cast<HG_UI::TextEdit*>(g_save_popup.GetGadget(SavePopupScreen::kName));
    EXPECT_STREQ(g_save_popup.Note(), "");
    rig.Click(500, 392);
    rig.Device().Type("     ");
    rig.Ticks(2);
    EXPECT_EQ(field->GetText().str(), "     ");
    EXPECT_FALSE(g_save_popup.GetGadget(SavePopupScreen::kFinish)->enabled) << "blanks alone";
    EXPECT_STREQ(g_save_popup.Note(), "A name needs a letter or a digit");
    // Clicks the disabled button on purpose; the callback must not run.
    ClickGadget(g_save_popup, SavePopupScreen::kFinish);
    EXPECT_EQ(g_finished, 0);
    // Five backspaces take away the five blanks, so the next name starts in an empty field.
    for (int i = 0; i < 5; ++i) rig.Device().Tap(14);
    // The two escaped bytes are one accented letter in UTF-8. Neither may reach the field, which
    // leaves the five letters of \"Mller\".
    rig.Device().Type("M\xC3\xBCller");
    rig.Ticks(2);
    EXPECT_EQ(field->GetText().str(), "Mller");
    EXPECT_STREQ(g_save_popup.Note(), "Only letters A-Z, digits and blanks") << "at once, as it is typed";
    rig.Frame("front_save_box_refused");
    rig.Ticks(60);
    EXPECT_STREQ(g_save_popup.Note(), "") << "the word goes after a while";
    // These 19 characters meet 5 already in the field, so 14 of them fit and it reads \"Mller
    // Strasse 12345\".
    rig.Device().Type(" Strasse 12345678 9");
    rig.Ticks(2);
    EXPECT_EQ(field->GetText().Length(), SavePopupScreen::kMaxNameLength);
    EXPECT_STREQ(g_save_popup.Note(), "The name is full: 19 letters");
    rig.Frame("front_save_box_full");
    // Two backspaces remove the 4 and the 5, and the blank typed next becomes a trailing one for
    // the finish to strip.
    rig.Device().Tap(14);
    rig.Device().Tap(14);
    rig.Device().Type(" ");
    rig.Ticks(2);
    ClickGadget(g_save_popup, SavePopupScreen::kFinish);
    EXPECT_EQ(g_finished, 1);
    EXPECT_EQ(g_finished_name, "Mller Strasse 123") << "without its outer blanks";
}

// FINISH looks as it acts: dim and grey beside CANCEL while there is no
// name to finish with, as bright as CANCEL once there is one.
TEST_F(FrontEnd, TheSaveBoxsFinishLooksDisabledWhileItCannotBeUsed) {
    Show(&g_main_menu);
    PushSaveBox("", OnFinish);
    rig.Tick();
    // Average grey level, 0 to 255, of a patch 86 pixels wide and 20 high that starts 4 pixels
    // inside the button's left edge. Both buttons are measured over the same rows, so the two
    // results can be compared directly.
    auto mean = [this](int left) {
        double sum = 0.0;
        int n = 0;
        for (int y = 417; y < 437; ++y)
            for (int x = left + 4; x < left + 90; ++x, ++n) {
                const uint32_t c = rig.At(x, y);
                sum += double((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) / 3.0;
            }
        return sum / n;
    };
    constexpr int kCancelLeft = 396, kFinishLeft = 537;
    rig.Click(500, 392);
    // The field is not cleared between the rounds: the first leaves it empty, the second puts
    // three blanks in it.
    for (const char* typed : {"", "   "}) {
        SCOPED_TRACE(std::string("\"") + typed + "\"");
        rig.Device().Type(typed);
        rig.Ticks(2);
        ASSERT_FALSE(g_save_popup.GetGadget(SavePopupScreen::kFinish)->enabled);
        // The suffix keeps the two rounds from writing their pictures under the same name.
        rig.Frame(std::string("front_save_box_finish_off") + (*typed ? "_blanks" : ""));
        EXPECT_LT(mean(kFinishLeft), mean(kCancelLeft) * 0.75) << "dim beside CANCEL";
    }
    // The letters follow the three blanks still in the field; leading blanks must not keep a real
    // name from enabling the button.
    rig.Device().Type("Ops");
    rig.Ticks(2);
    ASSERT_TRUE(g_save_popup.GetGadget(SavePopupScreen::kFinish)->enabled);
    rig.Frame("front_save_box_finish_on");
    EXPECT_NEAR(mean(kFinishLeft), mean(kCancelLeft), 12.0);
    ClickGadget(g_save_popup, SavePopupScreen::kCancel);
    rig.Tick();
}

TEST_F(FrontEnd, TheSaveBoxPopsOnlyItselfWhenItsFunctionShowedABox) {
    Show(&g_main_menu);
    g_save_popup.name = "Ops";
    // Set up by hand without PushSaveBox, so the finish count is not reset here, and this test
    // does not read it.
    g_save_popup.onFinish = OnFinishShowsABox;
    g_interface_controller->Push(&g_save_popup, 0);
    rig.Tick();
    ClickGadget(g_save_popup, SavePopupScreen::kFinish);
    rig.Ticks(2);
    EXPECT_TRUE(IsMessageBoxShowing()) << "the box its function showed stays";
    // Both windows are still on the stack at this point. Had the save box simply popped the top
    // window, the message box would have gone in its place.
    EXPECT_TRUE(g_interface_controller->Contains(&g_save_popup));
    CloseMessageBox();
    rig.Tick();
    EXPECT_EQ(rig.Top(), &g_main_menu);
}

}  // namespace

namespace {

// A skip key tapped between two polls skips the films (the tap counted as a
// held key), at ticks of 50, 67 and 100 ms; so the first click the player
// then gives the main menu is the menu's, not the skip the films still
// waited for.
TEST_F(FrontEnd, ATappedSkipKeySkipsTheFilmsAndTheMenuTakesTheFirstClick) {
    // Runs nine cases, three tick lengths by three keys, since whether a short tap is noticed
    // could depend on how far apart the polls are.
    for (float tick : {0.05f, 0.067f, 0.1f}) {
        for (uint8_t key : {uint8_t(1), uint8_t(57), uint8_t(28)}) {  // Escape, Space, Enter
            SCOPED_TRACE(std::to_string(tick) + " s ticks, key " + std::to_string(key));
            g_interface_controller->PopAll();
            g_interface_controller->Start(&g_intro_video_screen);
            rig.Device().MoveTo(600, 700);
            rig.Ticks(3, tick);
            ASSERT_EQ(rig.Top(), &g_intro_video_screen);
            // The key goes down and up again before the next tick, so a poll that looked just at
            // keys held at that moment would miss it.
            rig.Device().Tap(key);
            rig.Tick(tick);
            EXPECT_TRUE(g_intro_video_screen.skipping);
            int ticks = 0;
            while (rig.Top() != &g_main_menu && ticks < 20) {
                rig.Tick(tick);
                ++ticks;
            }
            ASSERT_EQ(rig.Top(), &g_main_menu) << "0.2 s after the tap";
            // The menu ignores clicks while it fades in, so the first click has to wait. The
            // counter runs on from the loop above, so 40 ticks bound both waits together.
            while (g_main_menu.IsFading() && ticks < 40) {
                rig.Tick(tick);
                ++ticks;
            }
            rig.Device().MoveTo(173, 232);  // PLAY GAME
            // One tick with the pointer already on the button comes before the click, so the menu
            // has seen the move by then.
            rig.Tick(tick);
            rig.Device().Click(0);
            rig.Tick(tick);
            EXPECT_EQ(g_main_menu.choice, MainMenuScreen::kPlay);
        }
    }
    // Leaves an empty stack behind, since the controller is shared with whatever runs next.
    g_interface_controller->PopAll();
    g_interface_controller->Start(nullptr);
}

}  // namespace
