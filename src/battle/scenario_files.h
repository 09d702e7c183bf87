// scenario_files.h -- the scenario file (".scn"), its companion (".ext") and
// the custom-battle file the debug console writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/hgstring.h"

class ParserClass;

class scenario;

// The companion the battle load reads for a scenario whose folder has none.
inline constexpr const char kDefaultCompanion[] = "game\\battles\\default.ext";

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

// The custom scenario the scenario editor writes and reads back, as a plain
// record of its file: group types by their database ids, cells of the 36 x 36
// strategic map by their grid coordinates.
struct CustomScenarioFile {
    static constexpr int kSupportKinds = 9;
    static constexpr int kBriefingLength = 256;
    struct Cell {
        int32_t x = 0, y = 0;
        bool operator==(const Cell&) const = default;
    };
    struct Location {
        int32_t x = 0, y = 0, holder = 0, point_value = 0;
        bool operator==(const Location&) const = default;
    };

    std::string name;          // the first comment, as typed
    bool has_world = false;    // read: a WORLDFILE with text, inside the data folder
    std::string world_file;    // "models\world\<world>.wld", kept as written
    // One id per group, in file order, as each GROUPS_s section lists them.
    std::vector<int32_t> groups[2], reserve[2];
    std::vector<Cell> control[2];  // written in grid order (x, then y)
    std::vector<Location> locations;
    int32_t support[2][kSupportKinds] = {};
    int32_t purchase_points[2] = {0, 0};
    int32_t supply_status[2] = {0, 0};
    int32_t weather = 0;
    int32_t ground_condition = 0;
    bool has_victory_texts = false;  // read: all ten were there
    std::string victory_texts[10];   // side 0's five results, then side 1's
    bool has_briefings = false;      // read: both were there
    std::string briefings[2];
};

// The file's bytes: rows of comments, sections and keys in their fixed
// order. They depend on the record alone (no date, no machine, C-locale
// numbers), so two machines that compare its checksum agree.
std::string format_custom_scenario(const CustomScenarioFile& file);
// Reads a parsed file into the record, the editor's way: missing keys are 0,
// a count never exceeds the keys or sections present, a location that is
// not a finite whole cell is left out, a briefing is cut to 256 characters.
void read_custom_scenario(ParserClass& parser, CustomScenarioFile* out);
// Parses the file (data or save scope by its folder) and reads it; false,
// and the record untouched, when it cannot be parsed.
bool read_custom_scenario_file(const HG_Util::String& path, CustomScenarioFile* out);
// The editor's save names: the save box's letters, digits and blanks, at
// most 19 of them, and not blanks alone; and a plain file name.
bool custom_scenario_name_ok(const std::string& name);
// The path of a save name: "game\save\custombattles\<name>.scn".
std::string custom_scenario_path(const std::string& name);
// Writes the record under the name into the save folder's custom battles,
// replacing only the file of that name. The bytes go to a file beside it
// that takes its name once complete, so a failed write keeps the old file
// whole. Refused: a name that is not a save name, a link or a folder in the
// file's place. False with *error when nothing was saved.
bool write_custom_scenario_file(const CustomScenarioFile& file, const std::string& name, std::string* error);
