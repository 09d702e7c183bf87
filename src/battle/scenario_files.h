// scenario_files.h -- the scenario file (".scn"), its companion (".ext") and
// the custom-battle file the debug console writes.
#pragma once
#include "util/hgstring.h"

class scenario;

// The battle load's reading of the named scenario of the options' scenario
// folder and of its companion file (the battles folder's "default.ext" when
// it has none). Always true: a missing file or key keeps its defaults.
bool read_scenario_file(scenario& s, const HG_Util::String& name);
// The map screen's reading of the options' scenario file: the world and the
// briefings; false when the file names no world.
bool read_scenario_environment(scenario& s);
// Whether the options' scenario file can be fought: a world, both control
// sections with a first location, and the victory locations' count.
bool scenario_file_is_complete();
// Writes "game\save\custombattles\<name>.scn". The name comes from a console
// line: it must be a plain file name. False when it is not, or when the file
// cannot be written.
bool write_custom_battle_file(const HG_Util::String& name);
