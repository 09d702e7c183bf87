// game_data.h -- the databases of both sides: units, weapons, vehicles and
// group types, the names files, the mini data and the victory texts.
//
// Ids below 12000 are American, from 12000 German. The weapon, unit and
// vehicle rows are written word for word as the battle reads them; the
// columns no part of the game names yet hold the values documented at each
// writer, so the code that comes to read them finds plausible numbers.
#pragma once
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

}  // namespace gamedata
