// databases.h -- the game's text databases, held in memory from start-up to
// shutdown.
//
// Units, weapons, vehicles and group types of both sides, the terrain
// element kinds and the animation records are read from "Data\Base\" into
// fixed tables of 32-bit words. A row keeps each column at the word the
// battle code reads it from, so the row layouts below are the contract
// between the files, the tables and every reader of a row. Ids that point
// into other tables are turned into row indexes once everything is in.
//
// Rows are found by linear search (a few hundred rows at most). Every
// look-up answers -1 for an id it does not know: callers must test it
// before they index a table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Row capacities and row sizes in words.
inline constexpr int kUnitClassRows = 500;
inline constexpr int kClassRowWords = 45;
inline constexpr int kPersonalRowWords = 51;
inline constexpr int kWeaponRows = 500;
inline constexpr int kWeaponWords = 198;
inline constexpr int kVehicleRows = 200;
inline constexpr int kVehicleWords = 188;
inline constexpr int kGroupTypeRows = 500;
inline constexpr int kGroupTypeWords = 181;
inline constexpr int kTerrainKindRows = 500;
inline constexpr int kTerrainKindWords = 40;
inline constexpr int kAnimRecords = 12000;  // clip ids 0..11999
inline constexpr int kAnimWords = 10;
inline constexpr int kWeaponClasses = 13;   // infantry animation sets of 500 clip ids
inline constexpr int kClipsPerSet = 500;

// Word positions of the fields the program reads by name.
namespace unit_word {
inline constexpr int kNation = 7;        // class code / 1000 - 1
inline constexpr int kClassValues = 9;   // seven class values, words 9..15
inline constexpr int kWeapons = 17;      // four weapon rows (ids in the file), words 17..20
inline constexpr int kAmmo = 21;         // 4 slots x 5 ammunition kinds, words 21..40
inline constexpr int kClassId = 41;      // the key
inline constexpr int kClassIdCopy = 44;
}  // namespace unit_word
namespace personal_word {
inline constexpr int kRank = 7;
inline constexpr int kSkills = 8;        // seven skills, words 8..14; word 9 the morale base
inline constexpr int kValues = 15;       // words 15..20
inline constexpr int kValue21 = 21;
}  // namespace personal_word
namespace weapon_word {
inline constexpr int kSide = 7;          // owning side code: 1001 US, 12001 German
inline constexpr int kWord8 = 8;
inline constexpr int kId = 9;            // the key
inline constexpr int kPicture = 10;
inline constexpr int kKind = 11;
inline constexpr int kFirstFileWord = 10;  // file column n (4..145) lands in word n + 6
inline constexpr int kIdCopy = 157;
}  // namespace weapon_word
namespace vehicle_word {
inline constexpr int kNation = 7;        // class code / 1000 - 1
inline constexpr int kCode = 8;
inline constexpr int kId = 9;            // the key
inline constexpr int kWord10 = 10;
inline constexpr int kText1Byte = 44;    // two texts of 26 bytes after word 10
inline constexpr int kText2Byte = 70;
inline constexpr int kClass = 24;        // vehicle class: crew kind 1 above 3, else 2
inline constexpr int kFloats = 25;       // words 25..29, then 31 and 32
inline constexpr int kLength = 31;       // float: the hull's length and width in world units
inline constexpr int kWidth = 32;
inline constexpr int kFirstFileWord = 33;  // file column n (14..142) lands in word n + 19
inline constexpr int kClipBase = 33;       // the first clip id of the vehicle's block + 1
inline constexpr int kCrew = 34;
inline constexpr int kMovementClass = 35;
inline constexpr int kTraverseLeft = 36;   // the hull gun's traverse limits, degrees
inline constexpr int kTraverseRight = 37;
inline constexpr int kMainMount = 38;      // 0 or 1: the mount whose station 0 is the main gun
inline constexpr int kEngineSound = 39;
inline constexpr int kMount0Weapons = 40;  // four weapon rows (ids in the file)
inline constexpr int kMount0Rates = 44;    // traverse rates of the stations, degrees a second
inline constexpr int kMount1Rates = 48;
inline constexpr int kMount0Loads = 52;    // full loads: 4 stations x 5 ammunition kinds
inline constexpr int kMount1Weapons = 72;
inline constexpr int kMountCentres = 76;   // 8 centre directions, degrees
inline constexpr int kMount1Loads = 84;
// Armour by hit location: 0, 2 and 3 by aspect (front, side, rear, top),
// 1, 4 and 5 one value each.
inline constexpr int kArmour0 = 104;
inline constexpr int kArmour1 = 108;
inline constexpr int kArmour2 = 109;
inline constexpr int kArmour3 = 113;
inline constexpr int kArmour4 = 118;
inline constexpr int kArmour5 = 119;
inline constexpr int kFrontWeights = 120;  // locations 0..4 of front and rear hits
inline constexpr int kSideWeights = 125;   // locations 0..4 of side hits
inline constexpr int kCommonWeight = 130;  // location 5, every aspect
inline constexpr int kTopWeights = 131;    // locations 0, 3 and 2 of top hits
inline constexpr int kResistance = 134;    // against non-penetrating hits, by location 0..5
inline constexpr int kIdCopy = 162;
}  // namespace vehicle_word
namespace group_word {
inline constexpr int kSecondNameByte = 26;  // the two names fill words 0..12
inline constexpr int kNation = 13;       // group code / 1000 - 1
inline constexpr int kKey = 14;          // the group-type key: the id scenarios and saves name
inline constexpr int kCost = 15;
inline constexpr int kCategory = 16;     // the editor's tab: 0 infantry, 2 and 3 support, others vehicles
inline constexpr int kSkin = 17;
inline constexpr int kTypeWord = 20;
// 0 rifles, 1 support, 2 soft vehicles, 3 armour: spotting and morale.
inline constexpr int kGroupClass = 21;
// The type class: 0..7 and 17 infantry, the others vehicles.
inline constexpr int kTypeClass = 22;
// The links: a vehicle id as read of 0 means no vehicle (the row word then
// holds 0 too); a link of -1 is an id no table holds, and names no member,
// no vehicle. Readers test both before they index a table.
inline constexpr int kVehicle = 23;      // vehicle-class row, -1 unknown; 0 when the type has no vehicle
inline constexpr int kMembers = 24;      // twelve unit-class rows, -1 for an empty or unknown entry
inline constexpr int kMemberCount = 12;
inline constexpr int kTextByte = 160;    // 500 bytes, words 40..164
inline constexpr int kMemberIds = 165;   // the member ids as read (team x 100000 + class id)
inline constexpr int kKeyCopy = 177;
inline constexpr int kVehicleId = 178;   // the vehicle id as read, 0 none
inline constexpr int kCode = 179;
inline constexpr int kMembersAboveZero = 180;
}  // namespace group_word
namespace terrain_word {
inline constexpr int kFlags = 34;        // bit values 1 solid, 4 low obstacle, 8 building floor...
}  // namespace terrain_word
namespace anim_word {
inline constexpr int kClipId = 0;
inline constexpr int kEventFrame = 1;
inline constexpr int kEventSpan = 2;
inline constexpr int kStride = 3;        // float
inline constexpr int kFrameCount = 4;
inline constexpr int kFollowUp = 5;      // as read (the clip players treat 1 as looping)
inline constexpr int kUnitValue = 6;     // copied to the unit: the play direction
inline constexpr int kFollowUpClip = 7;  // follow-up clip number within the set, -1 none
inline constexpr int kModel = 8;         // a model id above 1000, else the kind of model
inline constexpr int kNext = 9;          // next record of a chain, -1 ends it
}  // namespace anim_word

struct UnitClassTable {
    int32_t class_rows[kUnitClassRows][kClassRowWords];
    int32_t personal_rows[kUnitClassRows][kPersonalRowWords];
    int32_t count;
};
struct WeaponTable {
    int32_t rows[kWeaponRows][kWeaponWords];
    int32_t count;
};
struct VehicleClassTable {
    int32_t rows[kVehicleRows][kVehicleWords];
    int32_t count;
};
struct GroupTypeTable {
    int32_t count;
    int32_t rows[kGroupTypeRows][kGroupTypeWords];
};
struct TerrainKindTable {
    int32_t rows[kTerrainKindRows][kTerrainKindWords];
    int32_t count;
};
struct AnimDatabase {
    int32_t records[kAnimRecords][kAnimWords];  // indexed by clip id
    // Clip id -> animation record index. Sized for every clip id: records
    // name ids up to 11999, beyond the 13 x 500 weapon-class blocks.
    int32_t clip_map[kAnimRecords];
};

// The tables, allocated by init_game_tables (nullptr before and after).
extern UnitClassTable* unit_class_table;
extern WeaponTable* weapon_table;
extern VehicleClassTable* vehicle_class_table;
extern GroupTypeTable* group_type_table;
extern TerrainKindTable* terrain_kind_table;
extern AnimDatabase* anim_database;

// Fifteen damage thresholds of destructible buildings and the line-of-sight
// penalty per step of each weather kind 0..4 ("MINI_DATA.TXT").
struct MiniData {
    int32_t damage_triggers[20];
    int32_t weather_penalty[5];
};
extern MiniData g_mini_data;

// Start-up: allocates the tables (row counts 0), creates the options and
// loads them, then loads the databases. Calling it again starts over.
void init_game_tables();
// Shutdown: frees the tables, saves the options and releases them.
void free_game_tables();
// Reads every database into the tables, in the fixed order: animation files,
// names, terrain elements, units, weapons, vehicles, groups, cross-links,
// mini data. Rows already held are dropped first.
void load_game_databases();
// The animation files the load reads, as the data folder lists them (every
// "*.azz" of "Data\Base\", in name order, whatever their case).
std::vector<std::string> animation_file_names();
// The file holds a line the load takes as a record (not only head lines):
// without one it leaves the animations as they were.
bool animation_file_gives_records(const std::string& path);
// The first side table (units, weapons, vehicles, group types of either
// nation) the last load found unreadable or empty, as the file and what is
// wrong with it; "" when every one holds rows. No battle is fought without them.
std::string battle_tables_problem();
// Reads "3d_elements.txt" into the terrain element kinds (the map-grid
// set-up's read of the element file), after emptying the table.
void load_terrain_kinds();

// Row look-ups by key; -1 when no row has it.
int unit_class_index_from_id(int id);
int weapon_index_from_id(int id);  // also -1 for id 0
int vehicle_class_index_from_id(int id);
int group_type_index_from_key(int key);

// The sum of a vehicle-class row's hit-location weights for an aspect (0
// front, 1 side, 2 rear, 3 top), the common weight with them.
int vehicle_location_total(const int32_t* class_row, int aspect);

// Texts of a row (copied out of its words).
std::string row_text(const int32_t* row, int first_byte, int max_chars);
float row_float(const int32_t* row, int word);

struct Group_data_base {
    static int count();
    // The names of group type t; "" outside the table.
    static std::string get_name(int t);
    static std::string get_second_name(int t);
    // The third text column: the type's description; "" outside the table.
    static std::string get_description(int t);
};
