// front_end_links.h -- the screens of the rest of the front end that the
// after-battle, training and network screens lead to. Each answers null
// while its screen is not part of the program; a null screen is not pushed.
#pragma once
#include "ui/game_window.h"
#include "util/hgstring.h"

GameWindowClass* MainMenuScreenWindow();
// Force purchase.
GameWindowClass* TaskForceScreenWindow();
// Battle setup.
GameWindowClass* GameScreenWindow();

// The save-name box over the top screen with the text to start from; OK
// hands the typed name to the callback. False when there is no save box.
using SaveNameCallback = void (*)(const HG_Util::String& typed);
bool PushSaveBox(const HG_Util::String& text, SaveNameCallback on_ok);
