// after_battle_pictures.h -- the pictures of the debriefing, the soldier
// records, the basic training and the multiplayer screens: their plates,
// the cables and buttons, the result pictures, medals as our own ribbons and
// crosses, ranks as chevrons, bars and pips, group icons, thumbnails and the
// weapons' pictures.
#pragma once
#include <string>
#include <vector>

#include "hgcontent/pictures.h"

namespace content::after_battle {

// Each picture by its game name (under menus\), for the tests.
pictures::Picture DrawPicture(const std::string& name, bool* known);

// Every picture of these screens, written under out/menus.
bool WriteAfterBattlePictures(const std::string& out);

// The game names written.
std::vector<std::string> PictureNames();

}  // namespace content::after_battle
