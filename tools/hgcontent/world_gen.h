// world_gen.h -- the battlefields of the data set.
//
// Each world is generated from a seed into a plan (heights, element grid,
// land textures, lights, settings, dividers, trees, buildings, static
// objects) and encoded in the game's world file format. Worlds are square;
// the scenario worlds are 2 x 2 patches (360 units, the strategic map's 36
// cells of 10 units). The same seed gives the same bytes on every machine:
// the generator uses its own random generator and hash noise, single
// precision arithmetic and hgm for anything transcendental.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hgcontent/world_plan.h"

namespace worldgen {

// The sky over an atmosphere: its textures' names and how they are painted.
struct SkyLook {
    const char* cloud;       // "textures\<cloud>.bmp" and its "<cloud>Mask.bmp"
    const char* background;
    const char* horizon;
    int zenith[3];           // the background overhead; it meets the fog colour at the rim
    int cloud_colour[3];
    float cover;             // the share of the sky under cloud, 0..1
    float cloud_alpha;       // the thickest cloud's alpha, 0..1
    int glow[3];             // the horizon band at its brightest, added to the sky
};

struct Atmosphere {
    int fog[3];
    float fog_start;  // factors of 1600 units
    float fog_end;
    float sun[3];
    float ambient;
    float sun_direction[2];  // x, z; the sun shines along (x, -1, z)
    SkyLook sky;
};

class Map;

struct WorldSpec {
    std::string path;  // the game path ("models\\noon.wld")
    int patches = 2;
    uint32_t seed = 1;
    Atmosphere atmosphere;
    float hedge_chance = 0.5f;  // of a field edge carrying a hedgerow
    void (*features)(Map& map) = nullptr;
};

// Every world the data set carries.
const std::vector<WorldSpec>& Worlds();
// A world's plan; land textures of texture_size texels a side at level 0.
Plan MakePlan(const WorldSpec& spec, int texture_size = 128);
// Writes every world and the terrain's detail texture with its mip levels,
// and, with cover_maps, each world's cover map beside it (the terrain rows
// are read from the element table already in the folder).
bool WriteWorlds(const std::string& data_folder, bool cover_maps = true);
// Builds (or keeps, when its stamp matches) the cover map of a world's plan
// at the world's game path in the data folder.
bool WriteCoverMap(const std::string& world_path, const Plan& plan);

// A fixed test world: plain rolling farmland of the given size, version 2.
Plan SampleFarmland(int patches, int texture_size);

}  // namespace worldgen
