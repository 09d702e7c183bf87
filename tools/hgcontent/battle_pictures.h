// battle_pictures.h -- the battle screen's pictures: the HUD plate along the
// bottom of the screen with its buttons, lights, soldier-row indicators and
// group icons, the weapon pictures, the orders menu, the in-battle briefing
// and the surrender box, and each world's jump map. All in the house style
// of the message box: olive-drab steel plate, khaki enamel and stencils.
//
// Every picture is the size of the rectangle the screen draws it into. The
// screens load them with one-bit alpha (black is transparent), except the
// camera arrow, whose mask gives its alpha.
#pragma once
#include <string>

#include "hgcontent/pictures.h"

namespace worldgen {
struct Plan;
}

namespace content::pictures {

// The whole set under menus\: InGame\, Gizmos\, OrdersMenu\,
// USGroupIcons\, GEGroupIcons\ and Guns\. False with a line on standard
// error when a picture cannot be written or the stencil font not read.
bool WriteBattleScreenPictures(const std::string& out);

// A world's jump map (180 x 180): the ground from above, hill-shaded, with
// its trees, hedgerows and walls and buildings; row 0 is the world's low-z edge.
Picture JumpMap(const worldgen::Plan& plan);
// menus\JumpMaps\<base name of the world file>_jump.bmp
bool WriteJumpMap(const std::string& out, const std::string& world_path, const worldgen::Plan& plan);

}  // namespace content::pictures
