// models_gen.h -- every model and clip the game names, made procedurally and
// written through the game's own writers: soldiers with their detail levels
// and every infantry clip of the animation table, vehicles with their clips,
// the default and attached models, trees, buildings with their damage stages,
// static objects, victory flags, explosion debris, grenades and the world
// skirt, and the textures they name.
#pragma once
#include <string>
#include <vector>

namespace models_gen {

// Writes everything below the output folder; false, with a message, when
// anything could not be written.
bool WriteModels(const std::string& out);

// The parts, for tests.
bool WriteInfantry(const std::string& out);
bool WriteInfantryClips(const std::string& out);
bool WriteVehicles(const std::string& out);
bool WriteScenery(const std::string& out);

// The files the parts write, as game paths ("models\unit_dff\1001.dff").
std::vector<std::string> InfantryModelFiles();
std::vector<std::string> VehicleModelFiles();
std::vector<std::string> SceneryModelFiles();
std::vector<std::string> SceneryClipFiles();

// The detail-level files of an infantry model: "", "n", "p", "r".
inline constexpr const char* kDetailSuffixes[] = {"", "n", "p", "r"};

// The default models and clips, and the attached model.
inline constexpr const char* kDefaultModel = "models\\22001.dff";
inline constexpr const char* kDefaultClip = "models\\22001.anm";
inline constexpr const char* kDefaultAttached = "models\\22002.dff";
inline constexpr const char* kDefaultAttachedClip = "models\\22002.anm";
inline constexpr int kAttachedModel = 26666;

}  // namespace models_gen
