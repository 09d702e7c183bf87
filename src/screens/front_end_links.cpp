// front_end_links.cpp -- where the front end's other screens are found.
#include "screens/front_end_links.h"

GameWindowClass* MainMenuScreenWindow() {
    return nullptr;  // MainMenuScreen -- with the main menu.
}

GameWindowClass* TaskForceScreenWindow() {
    return nullptr;  // TaskForceScreen -- with force purchase.
}

GameWindowClass* GameScreenWindow() {
    return nullptr;  // GameScreen -- with battle setup.
}

bool PushSaveBox(const HG_Util::String& /*text*/, SaveNameCallback /*on_ok*/) {
    return false;  // SavePopupScreen -- with the save box.
}
