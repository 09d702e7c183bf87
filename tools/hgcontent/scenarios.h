// scenarios.h -- the battles of the data set and their companion files.
//
// Each battle is fought on a 2 x 2 world of 360 units, so its strategic map
// of 36 x 36 cells of 10 units covers the whole field.
#pragma once
#include <string>
#include <vector>

namespace scenarios {

struct WorldUse {
    std::string world;       // the game path of the world file ("models\...wld")
    std::string scenario;    // the battle that fights on it ("" for none)
    std::string description; // what the world generator must lay out
};

// Every world file the data set names, with what each must hold.
const std::vector<WorldUse>& Worlds();

// Writes "game/battles/*.scn" with their ".ext" files and "default.ext".
bool WriteScenarios(const std::string& data_folder);

}  // namespace scenarios
