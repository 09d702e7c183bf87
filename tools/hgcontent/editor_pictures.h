// editor_pictures.h -- the scenario editor's pictures in the message box's
// house style: the screen with every control's idle look and caption, the
// pressed and lit states, the victory markers, the briefing pop-up, and a
// plan view of every world for the map area.
#pragma once
#include <string>

#include "hgcontent/pictures.h"
#include "hgcontent/world_plan.h"

namespace content::pictures {

// The editor's map area: a world's plan view, 533 x 533.
inline constexpr int kEditorMapSize = 533;

// menus\Editor\*.bmp (screen, overlay box, support labels, pop-up) and the
// editor's menus\Gizmos\ pictures.
bool WriteEditorPictures(const std::string& out);

// The plan view of a world: x to the right, z down, over world 0 .. extent - 2
// as the strategic map's cells lie, from the land textures, shaded by the
// heights, with hedges, walls, trees and buildings marked.
Picture EditorMap(const worldgen::Plan& plan);
// menus\Editor\<world's file name without extension>.bmp.
bool WriteEditorMap(const std::string& out, const std::string& world_path, const worldgen::Plan& plan);

}  // namespace content::pictures
