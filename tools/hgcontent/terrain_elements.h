// terrain_elements.h -- the terrain element kinds ("3D_Elements.txt").
//
// The one definition of the element numbering: a world's element grid holds
// these numbers (the world generator paints them) and the battle reads each
// number as a row of the table written from here. Building plots carry the
// building-floor flag; rubble is the row a destroyed building's ground turns
// into.
#pragma once
#include <string>
#include <vector>

namespace terrain {

enum Element : int {
    kOpenGround = 0,
    kShortGrass = 1,
    kLongGrass = 2,
    kPavedRoad = 3,
    kDirtTrack = 4,
    kSunkenLane = 5,
    kPloughedField = 6,
    kPasture = 7,
    kOrchard = 8,
    kLightWoods = 9,
    kDenseWoods = 10,
    kWoodsEdge = 11,
    kScrub = 12,
    kHedgerow = 13,
    kHedgerowGap = 14,
    kStoneWall = 15,
    kWoodenFence = 16,
    kWheatField = 17,      // tall crops: infantry crouch in them
    kShallowStream = 18,
    kDeepWater = 19,
    kMarsh = 20,
    kStoneBridge = 21,
    kFarmyard = 22,
    kVillageStreet = 23,
    kVillageSquare = 24,
    kChurchyard = 25,
    kGraveyard = 26,
    kShellCraters = 27,
    kTrench = 28,
    kFoxholes = 29,
    kSandbagWall = 30,
    kBarbedWire = 31,
    kEmbankment = 32,
    kRailwayTrack = 33,
    kRockOutcrop = 34,
    kSteepSlope = 35,
    kBeachSand = 36,
    kDunes = 37,
    kStoneHouse = 38,      // building plots: the building-floor flag
    kFarmhouse = 39,
    kBarn = 40,
    kChurch = 41,
    kShop = 42,
    kMill = 43,
    kGarden = 44,
    kHayField = 45,
    kPotatoField = 46,
    kFloodedField = 47,
    kDitch = 48,
    kBombCrater = 49,
    kBurntGround = 50,
    kBurntWoods = 51,
    kTankDitch = 52,
    kPillbox = 53,
    kBunker = 54,
    kRubble = 55,          // the ground of a destroyed building
    kBocageBank = 56,      // an earth bank grown over with hedge: nothing passes it
    kElementCount = 57,
};

// Flag bits of the element's flag word.
inline constexpr int kFlagSolid = 1;
inline constexpr int kFlagLowObstacle = 4;
inline constexpr int kFlagBuildingFloor = 8;
inline constexpr int kFlagJointObstacle = 16;
inline constexpr int kFlagFlammable = 0x20000;

struct ElementRow {
    const char* name;       // at most 24 characters
    int category;           // 0 ground, 1 road, 2 crops, 3 woods, 4 obstacle, 5 water, 6 building, 7 works
    int height;             // height class in eighths of a unit (above 12 is tall)
    int cover[4];           // prone, crouching, standing, indirect
    int concealment[4];     // prone, crouching, standing, indirect
    int obstruction[4];     // line-of-sight obstruction by clearance band
    int prone_cover;        // the cover maps' prone value
    int cover_kind;         // 0 none, 1 and 2 full, 3 hedge or wall, 4 three quarters
    int vehicle_cover;      // a vehicle on it is hull-down
    int speed[3];           // infantry by stance: prone, crouching, standing (per cent)
    int class_speed[5];     // by movement class 0..4 (0: impassable)
    int flags;
    int los_height;         // the height the line of sight sees, in eighths of a unit
};

// Every element, in number order.
const std::vector<ElementRow>& ElementRows();
bool IsBuilding(int element);

// Writes "Data/Base/3D_Elements.txt" below the data folder.
bool WriteElements(const std::string& data_folder);

}  // namespace terrain
