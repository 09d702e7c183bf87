// model_list.h -- the scenery models the generator writes, by the names the
// world and battle files give them. The world generator places buildings
// and objects only from these lists, so a world names nothing that is not
// written.
#pragma once

namespace scenery {

// Tree kinds 0..23: "models\trees\<name>_<level>.dff" (levels 0, farthest,
// to 4) and the texture "<name>".
inline constexpr int kTreeKindCount = 24;
inline constexpr const char* kTreeKinds[kTreeKindCount] = {
    "Oak", "Oak_B", "Oak_C", "Maple", "Maple_B", "Apple", "Apple_B", "Fir", "Fir_B", "Spruce", "Spruce_B",
    "Lompop", "Lompop_B", "Bush_A", "Bush_AB", "Bush_B", "Bush_C", "Bush_D", "Shrubby_Tree", "apple_damage",
    "fir_damage", "maple_B_damage", "oak_B_damage", "oak_damage"};

// The world skirt's apron lies this far below the skirt's origin, under the
// lowest ground of every generated world.
inline constexpr float kSkirtApronHeight = -2.5f;

// Damage table rows: houses, wooden barns (both burn) and stone or concrete
// (which does not).
enum BuildingKind { kHouseKind = 0, kWoodKind = 1, kStoneKind = 2 };

// Buildings: "models\buildings\<name>.dff" and their damage stages
// "<name>d1.dff" ... up to the last stage. A world file names one as
// "models\<name>.dff" (the part from the eighth character on) and gives it
// the footprint w x d: across (the model's x) and along its heading (the
// model's z, its front towards +z).
struct Building {
    const char* name;
    float w, d;
    int stages;  // damage stages after the standing model
    int kind;    // BuildingKind
};
inline constexpr Building kHouse01{"house01", 10.0f, 8.0f, 3, kHouseKind};
inline constexpr Building kHouse02{"house02", 10.0f, 8.0f, 3, kHouseKind};
inline constexpr Building kFarmhouse01{"farmhouse01", 12.0f, 8.0f, 3, kHouseKind};
inline constexpr Building kShop01{"shop01", 9.0f, 7.0f, 3, kHouseKind};
inline constexpr Building kBarn01{"barn01", 16.0f, 9.0f, 2, kWoodKind};
inline constexpr Building kChurch01{"church01", 10.0f, 22.0f, 3, kStoneKind};
inline constexpr Building kMill01{"mill01", 12.0f, 10.0f, 3, kStoneKind};
inline constexpr Building kBunker01{"bunker01", 10.0f, 10.0f, 2, kStoneKind};
inline constexpr Building kPillbox01{"pillbox01", 6.0f, 6.0f, 2, kStoneKind};
inline constexpr Building kBuildings[] = {kHouse01, kHouse02, kFarmhouse01, kShop01,   kBarn01,
                                          kChurch01, kMill01,  kBunker01,    kPillbox01};

// Static objects: "models\wrenns_objects\<name>.dff", named in a world file
// as "models\<name>.dff".
struct StaticObject {
    const char* name;
};
inline constexpr StaticObject kCart01{"cart01"};
inline constexpr StaticObject kWell01{"well01"};
inline constexpr StaticObject kStaticObjects[] = {kCart01, kWell01};

}  // namespace scenery
