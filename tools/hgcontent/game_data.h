// game_data.h -- the databases of both sides: units, weapons, vehicles and
// group types, the names files, the mini data and the victory texts.
//
// Ids below 12000 are American, from 12000 German. The weapon, unit and
// vehicle rows are written word for word as the battle reads them; the
// columns no part of the game names yet hold the values documented at each
// writer, so the code that comes to read them finds plausible numbers.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace gamedata {

// Writes every database file of "Data/Base" but the terrain elements and
// the animation table.
bool WriteDatabases(const std::string& data_folder);

// The model ids the unit classes and vehicle classes name, sorted (the
// models generator writes one model file for each).
std::vector<int> InfantryModelIds();
std::vector<int> VehicleModelIds();

// What the models generator needs of a model the unit classes name. The
// carriers of one model share its weapon family (the weapon node and
// muzzle of its clips), so the model shows the weapon they hold.
struct InfantryModel {
    int model;
    int side;          // 0 American, 1 German
    int weapon_class;  // the animation set of its first carrier's first weapon
    int weapon;        // that weapon's id
    int rank;          // the highest rank among its carriers
    bool crew;         // carried by vehicle crewmen
};
std::vector<InfantryModel> InfantryModels();  // by model id

// A vehicle class's model, in table order (clip block = position).
struct VehicleModel {
    int model;
    int side;
    int clip_block;          // the block of its clips (clips::VehicleClipBase)
    const char* model_name;  // also the name of its texture
    int vclass;              // below 4 tracked or half-tracked with mounts, above 5 soft vehicles
    int movement_class;      // 0 wheeled, 1 half-track, 2 tracked, 4 heavy tracked
    float length, width;
    int crew;
    std::array<int, 4> hull_weapons;    // weapon ids, -1 none
    std::array<int, 4> turret_weapons;
};
std::vector<VehicleModel> VehicleModels();

// Every icon number the group tables of a side name (column "Icon"), with
// the computer player's class of the first group type that shows it; sorted.
struct GroupIcon {
    int side;          // 0 American, 1 German
    int icon;
    int group_class;
    bool vehicle;      // the type brings a vehicle
};
std::vector<GroupIcon> GroupIcons();

// Each group type's thumbnail (column "Thumbnail"), with its class, in
// table order, Americans first.
struct GroupThumbnail {
    int key;
    int group_class;
    int thumbnail;  // German ones from kGermanThumbnails on
};
std::vector<GroupThumbnail> GroupThumbnails();

// Every weapon picture number of both weapon tables with the weapon that
// shows it (the first row of that number); sorted by number.
struct WeaponPicture {
    int picture;
    std::string name;
    int kind;
    int anim_class;
};
std::vector<WeaponPicture> WeaponPictures();

// The German group types' thumbnails are numbered from here on (their
// kind's number plus this), so they show German soldiers and vehicles.
inline constexpr int kGermanThumbnails = 100;

}  // namespace gamedata
