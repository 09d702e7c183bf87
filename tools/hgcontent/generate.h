// generate.h -- writes the complete data set into a folder.
#pragma once
#include <string>

namespace content {

// The folders the game reads and writes, the databases, the animation table
// and the battles; false, with a message, when anything could not be written.
bool Generate(const std::string& out);

}  // namespace content
