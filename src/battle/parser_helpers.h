// parser_helpers.h -- small look-ups over a parsed key = value file.
#pragma once
#include "util/parser.h"

// The number of keys of the last section with this name (compared without
// regard to case), 0 when there is none. Bounds the loops over numbered keys.
int section_key_count(const ParserClass& parser, const char* section);
