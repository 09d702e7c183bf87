// world_fixtures.h -- small world files for the reader's tests and the fuzz
// corpus: good ones, and the faulty ones a reader must refuse.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace worldgen {

struct Fixture {
    std::string name;
    std::vector<uint8_t> bytes;
    bool loads = false;  // whether a reader must accept it
};

// A one-patch world and its variants: version 1 (textures in line), header
// and end only, an unknown chunk of size 0 (loads); a negative chunk size, a
// huge chunk size, a payload cut short, 51 buildings, a patch of 362
// vertices, a land texture offset past the end, no end chunk (refused).
std::vector<Fixture> WorldFixtures();

}  // namespace worldgen
