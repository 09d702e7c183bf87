// basic_training.cpp -- the course buttons, their pictures and the set-up.
#include "game/battle_life.h"
#include "screens/basic_training.h"

#include "battle/battle_view.h"
#include "battle/roster.h"
#include "net/session_manager.h"
#include "screens/front_end.h"
#include "screens/screen_parts.h"
#include "ui/interface_controller.h"
#include "util/audio.h"
#include "screens/screens_local.h"

// Shows five course buttons with a picture that follows the mouse, and turns a click into a
// delayed change of screen. Open builds the gadgets and the single-player roster. HandleInput
// records the clicked gadget's id in leaveTarget and starts a fade; Update counts leaveTimer down
// and only then sets up the course and swaps screens. Gadget ids 0 to 4 serve as course numbers
// too, so the name table, button rectangles and pictures must keep one order.
BasicTrainingScreen g_basic_training_screen;

namespace {

using screens::Rect;

const char* const kCourseNames[BasicTrainingScreen::kCourses] = {
    "NCO School", "Communications School", "Viewing the Battlefield", "Infantry School", "Armor School"};
// Top and bottom edge of each button; the first spans y 217 to 248.
constexpr int kCourseTops[BasicTrainingScreen::kCourses][2] = {{217, 248}, {308, 339}, {400, 431}, {493, 524}, {586, 617}};

using screens_local::Players;

}  // namespace

const char* CourseName(int course) { return course >= 0 && course < BasicTrainingScreen::kCourses ? kCourseNames[course] : ""; }

// Reads the local side from the roster, so the players must exist first; without a roster the side
// is 0. The option's time limit is set to 0, and the 900000 ms go to the session alone.
void SetUpCourse(int course) {
    HG_Battle::CPlayerManager* players = Players();
    const int side = players ? players->GetLocalSide() : 0;
    set_this_machine_side(side);
    if (g_options) {
        g_options->scenario_name = CourseName(course);
        g_options->mission_type = 3;
        g_options->time_limit = 0;
    }
    if (HG_Net::SessionManager* session = HG_Net::g_session_manager)
        session->SetTimeLimit(BasicTrainingScreen::kTimeLimitMs);
}

BasicTrainingScreen::BasicTrainingScreen() : GameWindowClass(false) { window_flags = kFlagOpaque | kFlagCursor; }
BasicTrainingScreen::~BasicTrainingScreen() = default;

void BasicTrainingScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    if (battle_view().Loaded()) EndGameBattle(SessionBattleTurn());
    leaveTimer = 1.0f;
    leaveTarget = -1;
    screens::SetFullScreenBackground(*this, "BasicTraining\\Basic_Screen.bmp");
    for (int i = 0; i < kCourses; ++i)
        SetGadget(screens::MakeButton(Rect{148, kCourseTops[i][0], 199, kCourseTops[i][1]},
                                      {{1, "Gizmos\\Red_Button_1.bmp"}}, nullptr, "ClickD.wav")
                      .Get(),
                  kFirstCourse + i);
    // State 0 is the general picture; course i shows state i + 1.
    SetGadget(screens::MakePlain(Rect{510, 112, 914, 534},
                                 {{0, "BasicTraining\\Basic_Train_Pic.bmp"},
                                  {1, "BasicTraining\\NCO_Pic.bmp"},
                                  {2, "BasicTraining\\Comm_Pic.bmp"},
                                  {3, "BasicTraining\\View_Battle_Pic.bmp"},
                                  {4, "BasicTraining\\Inf_School_Pic.bmp"},
                                  {5, "BasicTraining\\Armor_School_Pic.bmp"}},
                                 0, 0)
                  .Get(),
              kPicture);
    SetGadget(screens::MakeButton(Rect{32, 662, 109, 741}, {{2, "Gizmos\\A_cable_1.bmp"}, {1, "Gizmos\\A_Cable_1.bmp"}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kBack);
    if (HG_Battle::CPlayerManager* players = Players()) {
        players->CreatePlayers();
        players->SetSinglePlayerMode();
    }
    StartFade(false, 0.4f);
    set_up = 1;
}

void BasicTrainingScreen::Close() {
    if (set_up) GameWindowClass::Close();
}

bool BasicTrainingScreen::HandleInput(float seconds) {
    // Once a choice is made, further input is ignored, so a second click can't replace it.
    if (IsFading() || leaveTarget >= 0) return false;
    const bool result = GameWindowClass::HandleInput(seconds);
    for (int i = 0; i <= kBack; ++i) {
        HG_UI::Gadget* g = GetGadget(unsigned(i));
        if (!g) continue;
        // Hovering course 2 selects state 3, the battlefield picture. Nothing resets it, so the
        // last hovered course stays shown.
        if (i < kCourses && g->hovered) GetGadget(kPicture)->state = i + 1;
        if (i != kPicture && g->left_clicked) leaveTarget = i;
    }
    if (leaveTarget >= 0) {
        // Slightly longer than the 0.4 fade, so the fade can finish before the screens change.
        leaveTimer = 0.45f;
        StartFade(true, 0.4f);
    }
    return result;
}

void BasicTrainingScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    if (leaveTarget < 0) return;
    leaveTimer -= seconds;
    if (leaveTimer > 0.0f) return;
    if (leaveTarget < kCourses) {
        // Comes before the push, so force purchase opens with the course's options already in
        // place.
        SetUpCourse(leaveTarget);
        screens::PopScreen();
        screens::PushScreen(ScreenOrMenu(FrontScreen::ForcePurchase));
    } else if (leaveTarget == kToBack) {
        screens::PopScreen();
        screens::PushScreen(ScreenOrMenu(FrontScreen::MainMenu));
    }
    // Without this the expired timer would change screens again on the next update.
    leaveTarget = -1;
}

void BasicTrainingScreen::Render() { GameWindowClass::Render(); }
