// battle_effects.h -- the battle's side of the effects' link.
//
// The world's effects reach the battle through one link that load_battle
// registers (headless too) and unload_battle takes away: smoke marks and
// burning cells on the map grid, building and fire damage, the craters and
// the debris of bursts, and the rounds a shot of a tracer's weapon. Effects
// started in one battle reach nothing of a later one.
#pragma once
#include <cstdint>
#include <vector>

#include "world/kit_types.h"

// A crater the battle interface's decal layer is to show. Until that layer
// exists the battle keeps the calls (and makes the layer's random draw).
struct CraterCall {
    KitV3d point;
    int kind = 0;
    float heading = 0.0f;
    float size = 0.0f;
    uint8_t blast = 0;
};
const std::vector<CraterCall>& battle_craters();

void register_battle_effects();
void unregister_battle_effects();
