// generate.h -- writes the complete data set into a folder.
#pragma once
#include <string>

namespace content {

// The folders the game reads and writes, the databases, the animation table
// and the battles; false, with a message, when anything could not be written.
// The worlds' cover maps are built too unless `cover_maps` is false (they
// take seconds a world; a cover map already there for the same world and
// terrain rows is kept), and the effect images, sounds and videos unless
// `media` is false.
bool Generate(const std::string& out, bool cover_maps = true, bool media = true);

}  // namespace content
