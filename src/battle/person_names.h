// person_names.h -- the pool of the men's names: the two sides' names files
// and which names each side already carries in the battle.
#pragma once
#include <string>
#include <vector>

// Reads side 0's or 1's names file (a file of the database folder) into the
// pool; a missing file leaves the side without names.
void read_person_names(int side, const char* file);

// A random person's name for a new unit of side 0 or 1 ("Unknown" when the
// side's names file is missing or empty). Draws the kit's generator; a name
// the side already carries in the battle is drawn again (a bounded number of
// times, then the next free name is taken), so no two men of a side share one.
std::string pick_person_name(int side);
// Which names each side's men carry in the battle, one mark for every name
// a draw can reach (the kit's draws run to 32767). A battle's own
// (battle_object.h): a new battle starts with none.
struct PersonNameMarks {
    static constexpr int kCount = 32769;
    bool used[2][kCount] = {};
};
// Clears the bound battle's marks (the databases' load does); a unit
// carried over from a saved force marks its own name.
void clear_person_name_marks();
void mark_person_name(int side, const std::string& name);

// The parsed contents of the names files, for tests: the count on line 1
// and the names after it.
struct NamesFile {
    int count = 0;
    std::vector<std::string> names;
    bool loaded = false;
};
const NamesFile& names_file(int side);
