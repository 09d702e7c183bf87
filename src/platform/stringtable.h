// stringtable.h -- the program's string-table texts, compiled in.
//
// Available before start-up, like a Windows resource. Generated at build time
// from stringtable.txt.
#pragma once
#include <cstddef>

namespace platform {

// Copies the text with this id into buf (at most size - 1 bytes, always
// terminated); returns the number of bytes copied, 0 when the id has no text.
int LoadStringResource(int id, char* buf, int size);

// The text itself, or nullptr when the id has no text.
const char* StringResource(int id);

}  // namespace platform
