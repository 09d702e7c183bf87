// survivors.h -- the groups an operation or a campaign carries from one
// battle to the next.
//
// A carried-over list is a chain of group copies (through their next link),
// each holding its own chain of unit copies (through their group link).
// Every copy is a counted object held once by its list. A copy remembers
// whose man it holds (survivor_of), so that awards given on the debriefing
// reach the copy of the right man after the gaps were filled.
#pragma once
#include "util/archive.h"
#include "util/hgstring.h"

class full_group;
class soldier;

// The carried-over list of a saved force (a game path: one under
// "game\\save\\" lies in the save folder); nullptr when the file cannot be loaded or is no sound save.
full_group* read_saved_force(const HG_Util::String& file);
// Rebuilds the list from a loaded archive: the first scenario's group count
// gives the groups to read; each group takes as many following units as
// its initial strength. Objects of other classes are skipped. nullptr when
// no scenario is found or a count cannot be right.
full_group* parse_saved_force(const HG_Util::Archive& ar);
// Unlinks and returns the first group of the list whose group-type key is
// `key`; nullptr when none. The caller releases it.
full_group* take_carried_over_group(full_group*& list, int key);
// Releases one group copy with the unit copies of its list.
void release_carried_over_group(full_group* group);
// Releases every group of the list; the list becomes empty.
void release_carried_over_groups(full_group*& list);
// The copy in the current scenario's carried-over list that holds the man
// of unit index `unit`; nullptr when none.
soldier* find_survivor_soldier(int unit);
