// frame_tokens.h -- the number tokens model files put in their frames' user
// data to mark special parts (collision-only parts, wheels, turrets, mounts,
// muzzles).
//
// For each user-data array i of a frame that holds strings, its element i
// is split at blanks, tabs, line feeds and carriage returns. Arrays of
// numbers, arrays too short to have an element i and null strings give
// nothing: the reader never looks past what the file holds.
#pragma once
#include <string>
#include <vector>

namespace kit {
class Frame;
}

namespace models {

// The tokens of a frame in order; empty when it has none.
std::vector<std::string> FrameTokens(const kit::Frame& frame);
// Whether the frame carries any user data at all.
bool HasUserData(const kit::Frame& frame);
// A token read as an integer as the C library's atoi would (leading digits,
// 0 for none); `ok` tells whether it started with a number.
int TokenInt(const std::string& token, bool* ok = nullptr);
float TokenReal(const std::string& token, bool* ok = nullptr);

}  // namespace models
