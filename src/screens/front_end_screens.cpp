// front_end_screens.cpp -- this library's screens in the registry.
#include "screens/basic_training.h"
#include "screens/debriefing.h"
#include "screens/front_end.h"
#include "screens/game_screen.h"
#include "screens/intro_screens.h"
#include "screens/lobbies.h"
#include "screens/main_menu.h"
#include "screens/map_screen.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/options_screen.h"
#include "screens/save_popup.h"
#include "screens/soldier_detail.h"
#include "screens/task_force_screen.h"
#include "screens/victory_video.h"

// Puts the addresses of this library's global screen objects into the registry, where the switches
// find them by name. Each call writes its own slot, so the order does not matter and a second run
// stores the same pointers again. It has to run before the first switch by name, since an empty
// slot is answered with the main menu.
void RegisterFrontEndScreens() {
    RegisterScreen(FrontScreen::IntroVideo, &g_intro_video_screen);
    RegisterScreen(FrontScreen::NGLogo, &g_ng_logo_screen);
    RegisterScreen(FrontScreen::LarkspurLogo, &g_larkspur_logo_screen);
    RegisterScreen(FrontScreen::HGRLogo, &g_hgr_logo_screen);
    // This slot is also the fallback of ScreenOrMenu; without it a switch to an absent screen
    // would push nothing.
    RegisterScreen(FrontScreen::MainMenu, &g_main_menu);
    RegisterScreen(FrontScreen::Options, &g_options_screen);
    RegisterScreen(FrontScreen::SavePopup, &g_save_popup);
    RegisterScreen(FrontScreen::BattleSetup, &g_game_screen);
    RegisterScreen(FrontScreen::ForcePurchase, &g_task_force_screen);
    RegisterScreen(FrontScreen::MapPreview, &g_map_screen);
    RegisterScreen(FrontScreen::BasicTraining, &g_basic_training_screen);
    RegisterScreen(FrontScreen::Multiplayer, &g_multiplayer_screen);
    RegisterScreen(FrontScreen::HostLobby, &g_host_lobby);
    RegisterScreen(FrontScreen::JoinLobby, &g_join_lobby);
    RegisterScreen(FrontScreen::Debriefing, &g_debriefing_screen);
    RegisterScreen(FrontScreen::SoldierRecords, &g_soldier_detail_screen);
    RegisterScreen(FrontScreen::ResultVideo, &g_victory_video_screen);
}
