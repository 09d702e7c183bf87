// world_textures.h -- the textures a world names beyond its land: a sky set
// for each atmosphere and the dividers' hedge, wall and fence.
//
// A sky set is a tileable cloud layer with a soft "<name>Mask" for its
// alpha, a background painted flat (the zenith at the texture's centre as
// the dome maps it, the horizon at its edge, meeting the world's fog colour
// at the dome's rim) and a horizon haze band (clear at v 0.1 and 0.9, its
// glow at 0.5, added to the sky). They lie in "textures\" itself, so that
// both a bare name through the search folders and "textures\<name>.bmp" as
// a world's settings give it reach the same file. Divider textures run up
// one face (v 0 to 0.45), over the top (to 0.55) and down the other face,
// one segment across, with "_MIP2" and smaller levels beside them. Every
// texture is also written at half size in the low-detail set.
#pragma once
#include <string>

namespace worldgen {
struct Atmosphere;
}

namespace worldtex {

// A world's sky names: "textures\<name>.bmp".
std::string SkyPath(const char* name);

bool WriteSky(const std::string& out, const worldgen::Atmosphere& atmosphere);

inline constexpr const char* kDividerTextures[] = {"hedge", "wall", "fence"};
inline constexpr int kDividerMipLevels = 5;  // the picture and _MIP2 to _MIP5
bool WriteDividerTextures(const std::string& out);

}  // namespace worldtex
