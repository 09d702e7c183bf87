// model_list.h -- the scenery models the generator writes, by the names the
// world and battle files give them, so that a world generator places only
// what exists.
#pragma once
#include <string>
#include <vector>

namespace scenery {

// Tree kinds 0..23: "models\trees\<name>_<level>.dff" (levels 0, farthest,
// to 4) and the texture "<name>".
inline constexpr const char* kTreeKinds[24] = {
    "Oak", "Oak_B", "Oak_C", "Maple", "Maple_B", "Apple", "Apple_B", "Fir", "Fir_B", "Spruce", "Spruce_B",
    "Lompop", "Lompop_B", "Bush_A", "Bush_AB", "Bush_B", "Bush_C", "Bush_D", "Shrubby_Tree", "apple_damage",
    "fir_damage", "maple_B_damage", "oak_B_damage", "oak_damage"};

// Buildings: "models\buildings\<name>.dff" and their damage stages
// "<name>d1.dff" ... up to the last stage. A world file names one as
// "models\<name>.dff" (the part from the eighth character on).
struct Building {
    const char* name;
    int stages;  // damage stages after the standing model
    int kind;    // damage table row: 0 houses, 1 wooden barns (they burn), 2 stone (they do not)
};
inline constexpr Building kBuildings[] = {
    {"house01", 3, 0}, {"house02", 3, 0}, {"farm01", 3, 0}, {"barn01", 2, 1}, {"church01", 3, 2},
};

}  // namespace scenery
