// front_end_screens.cpp -- this library's screens in the registry.
#include "screens/front_end.h"
#include "screens/game_screen.h"
#include "screens/intro_screens.h"
#include "screens/main_menu.h"
#include "screens/map_screen.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/save_popup.h"
#include "screens/task_force_screen.h"

void RegisterFrontEndScreens() {
    RegisterScreen(FrontScreen::IntroVideo, &g_intro_video_screen);
    RegisterScreen(FrontScreen::NGLogo, &g_ng_logo_screen);
    RegisterScreen(FrontScreen::LarkspurLogo, &g_larkspur_logo_screen);
    RegisterScreen(FrontScreen::HGRLogo, &g_hgr_logo_screen);
    RegisterScreen(FrontScreen::MainMenu, &g_main_menu);
    RegisterScreen(FrontScreen::Options, &g_options_screen);
    RegisterScreen(FrontScreen::SavePopup, &g_save_popup);
    RegisterScreen(FrontScreen::BattleSetup, &g_game_screen);
    RegisterScreen(FrontScreen::ForcePurchase, &g_task_force_screen);
    RegisterScreen(FrontScreen::MapPreview, &g_map_screen);
}
