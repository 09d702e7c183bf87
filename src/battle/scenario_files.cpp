// scenario_files.cpp -- reading scenario and companion files, writing the
// custom-battle file.
#include "battle/scenario_files.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/strategic_link.h"
#include "battle/survivors.h"
#include "battle/table_room.h"
#include "battle/victory_flags.h"
#include "platform/msgbox.h"
#include "world/world_load.h"
#include "platform/paths.h"
#include "util/constants.h"
#include "util/numtext.h"
#include "util/parser.h"
#include "util/textwriter.h"

namespace {

// Both sides of the square grid that read_scenario_file gives the strategic map before any cell is
// set.
constexpr int kMapCells = 36;
// The order fixes where each text lands: a side's texts sit at side * 5 + level. Side 1's "DRAW"
// is 1 * 5 + 2 = 7, which the scenario keeps in texts[12], after its five links.
const char* const kResultKeys[5] = {"MAJOR_VICTORY", "MINOR_VICTORY", "DRAW", "MINOR_DEFEAT", "MAJOR_DEFEAT"};

HG_Util::String ScenarioFolder() { return g_options ? g_options->GetScenarioFolder() : HG_Util::String("game\\battles\\"); }

// The scope is taken from the path itself, so callers hand over data and save paths alike.
bool Parse(ParserClass& p, const HG_Util::String& path) {
    return p.ParseFile(path.c_str(), scope_for_game_path(path));
}

// Selecting the section is a lasting side effect: callers go on with p.GetKey() in the same
// section after this returns. Null means that either the section or the key is missing.
const ParserKey* Key(ParserClass& p, const char* section, const char* key) {
    return p.SelectSection(section) ? p.GetKey(key) : nullptr;
}

std::string KeyName(const char* prefix, int i) { return prefix + std::to_string(i); }

// The world the scenario names, kept only when it lies inside the data
// folder; what keeps it from loading is the scenario's load failure.
void TakeWorld(scenario& s, const ParserKey* key, const HG_Util::String& path) {
    // Both are cleared before any return, so neither the world nor the failure of an earlier
    // scenario survives into this one.
    s.world_file.clear();
    s.load_failure.clear();
    // Without the environment (the battle model alone) no world can load,
    // and the battle goes on without one.
    const bool environment = EnvironmentLand() != nullptr;
    // A WORLDFILE key that is present but carries no text is treated like a missing one.
    if (!key || !key->text) {
        if (environment) s.load_failure = path.str() + ": the scenario names no world (ENVIRONMENT, WORLDFILE)";
        return;
    }
    // The resolved path serves only as a check that the name stays within the data scope; what is
    // kept and loaded is the text as the file wrote it.
    platform::PathResult r = platform::ResolvePath(*key->text, platform::PathScope::Data);
    if (!r.ok) {
        platform::DebugPrintf("read_scenario_file() - WORLDFILE refused: %s\n", r.error.c_str());
        s.load_failure = *key->text + ": " + r.error;
        return;
    }
    // The name stays set even when the load below fails; load_failure tells the two cases apart.
    // The load is tried with or without an environment, but its error is recorded only with one.
    s.world_file = *key->text;
    std::string error;
    if (!LoadWorldFile(s.world_file.c_str(), &error) && environment) s.load_failure = s.world_file + ": " + error;
}

// A location's x and z as whole cells (truncated). The file may come from the
// peer: a coordinate that is not finite or does not fit an int is refused,
// with the file, section and key named, and the location is left out.
bool LocationCell(const HG_Util::String& path, const std::string& section, const ParserKey& key, int* x, int* z) {
    // The test must come before the cast, because converting a float outside int's range is
    // undefined. The upper bound is exclusive since 2147483648 is one above the largest int, and a
    // NaN fails both comparisons.
    auto fits = [](float v) { return v >= -2147483648.0f && v < 2147483648.0f; };
    const float* v = key.vector;
    // The middle component is not looked at. Truncation goes toward zero, so 12.7 gives cell 12
    // and -0.5 gives cell 0. When a coordinate is refused, *x and *z keep the caller's values.
    if (fits(v[0]) && fits(v[2])) {
        *x = int(v[0]);
        *z = int(v[2]);
        return true;
    }
    char text[3][16];
    for (int i = 0; i < 3; ++i) HG_Util::FormatG6(v[i], text[i], sizeof text[i]);
    platform::DebugPrintf("read_scenario_file() - %s [%s] %s: <%s %s %s> is no cell on the map, the location is left out\n",
                          path.c_str(), section.c_str(), key.name.c_str(), text[0], text[1], text[2]);
    return false;
}

void ReadControl(ParserClass& p, const HG_Util::String& path, StrategicLink* link) {
    for (int side = 0; side < 2; ++side) {
        std::string section = KeyName("CONTROL_", side);
        // Key() leaves CONTROL_<side> selected, and the LOCATION_ lookups below depend on that. A
        // count that was found also proves the section exists, which is why FindSection's result
        // is used without a test. NUM_CONTROL = 1000000 in a section of five keys gives five
        // rounds; a negative count gives none.
        const ParserKey* n = Key(p, section.c_str(), "NUM_CONTROL");
        // The file may come from the peer: no more locations than it holds keys.
        int count = n ? std::min(n->intValue, int(p.FindSection(section.c_str())->keys.size())) : 0;
        for (int k = 0; k < count; ++k) {
            std::string key = KeyName("LOCATION_", k);
            const ParserKey* loc = p.GetKey(key.c_str());
            int x = 0, z = 0;
            // A gap in the numbering or a refused cell skips only that entry, and later numbers
            // are still read. Without a link nothing is placed and no cell is checked.
            if (!loc || !link || !LocationCell(path, section, *loc, &x, &z)) continue;
            link->SetCellControl(x, z, 1, side, 0);
        }
    }
}

void ReadVictoryLocations(ParserClass& p, const HG_Util::String& path, StrategicLink* link) {
    const ParserKey* n = Key(p, "VICTORY_LOCATIONS", "NUM_VLOCS");
    // The count is copied out here, before the loop selects other sections.
    int count = n ? n->intValue : 0;
    // The file may come from the peer: no more locations than it has sections.
    count = std::min(count, int(p.GetSections().size()));
    for (int k = 0; k < count; ++k) {
        std::string section = KeyName("VLOC_", k);
        // CONTROL only has to be present. Its value is not used: the holder passed on below is the
        // cell's present owner on the strategic map.
        if (!p.SelectSection(section.c_str()) || !p.GetKey("CONTROL")) continue;
        const ParserKey* value = p.GetKey("POINT_VALUE");
        if (!value) continue;
        const ParserKey* loc = p.GetKey("LOCATION");
        int x = 0, z = 0;
        // Only a LOCATION that is present and unusable drops the entry. Without the key, x and z
        // stay 0 and the location is placed on cell 0, 0.
        if (loc && !LocationCell(path, section, *loc, &x, &z)) continue;
        if (link) link->AddVictoryLocation(x, z, link->GetCellOwner(x, z), value->intValue);
    }
}

void ReadCompanion(scenario& s, const HG_Util::String& name) {
    ParserClass p;
    if (!Parse(p, ScenarioFolder() + name + ".ext")) {
        // Whatever the failed parse left behind must not mix with the default companion's keys. If
        // the default cannot be read either, the lookups below find nothing, so there are no
        // console lines and the enemy table stays as it was.
        p.Clear();
        Parse(p, kDefaultCompanion);
    }
    // GENERAL / VERSION and END / FILECHECK are never compared with anything.
    s.special_load = Key(p, "GENERAL", "VESKLOAD") != nullptr;
    s.console_lines.clear();
    if (p.SelectSection("END_STUFF")) {
        const ParserKey* loops = p.GetKey("NUM_ENEMY_ARRAY_LOOPS");
        for (int side = 0; side < 2; ++side) {
            const ParserKey* which = p.GetKey(KeyName("WHICH_SIDE_", side).c_str());
            const ParserKey* slot = p.GetKey(KeyName("FIRST_ENEMY_SLOT_", side).c_str());
            const ParserKey* enemy = p.GetKey(KeyName("THE_ENEMY_", side).c_str());
            // The loop count stands in for a side's missing THE_ENEMY_ key. An entry that still
            // lacks one of its three values is skipped.
            if (!enemy) enemy = loops;
            if (!which || !slot || !enemy) continue;
            // Both values come from the file and index the enemies table directly, so anything
            // outside sides 0 to 1 and slots 0 to 3 is dropped here.
            if (which->intValue < 0 || which->intValue > 1 || slot->intValue < 0 || slot->intValue > 3) continue;
            s.enemies[which->intValue][slot->intValue] = enemy->intValue;
        }
        // The first missing number ends the list: with CONSOLE0, CONSOLE1 and CONSOLE3 only two
        // lines are taken. A key without text does not end it, but adds an empty line.
        for (int k = 0; k < scenario::kMaxConsoleLines; ++k) {
            const ParserKey* line = p.GetKey(KeyName("CONSOLE", k).c_str());
            if (!line) break;
            std::string text = line->text.value_or(std::string());
            if (text.size() > size_t(scenario::kConsoleLineLength)) text.resize(size_t(scenario::kConsoleLineLength));
            s.console_lines.push_back(text);
        }
    }
}

}  // namespace

// Only keys that are present overwrite anything, so the caller has to set the defaults for supply,
// weather and weather penalty first.
void scenario::read_miscellaneous(ParserClass& p) {
    if (!p.SelectSection("MISCELLANEOUS")) return;
    // The shared key sets both sides and must be read before the per-side keys, which then
    // override it. SUPPLY_STATUS = 2 with SUPPLY_STATUS_1 = 3 ends as 2 for side 0 and 3 for side
    // 1.
    if (const ParserKey* k = p.GetKey("SUPPLY_STATUS")) supply_status[0] = supply_status[1] = k->intValue;
    for (int i = 0; i < 2; ++i)
        if (const ParserKey* k = p.GetKey(KeyName("SUPPLY_STATUS_", i).c_str())) supply_status[i] = k->intValue;
    if (const ParserKey* k = p.GetKey("WEATHER")) {
        weather = k->intValue;
        // The range test guards the table index. A weather outside 0 to 4 is still stored, but the
        // penalty stays at what was set before the call.
        if (weather >= 0 && weather <= 4) g_weather_penalty = g_mini_data.weather_penalty[weather];
    }
}

void scenario::read_links(ParserClass& p) {
    // The texts array is shared: 0 to 4 are the links, 5 to 14 the victory texts, 15 and 16 the
    // briefings. The links are emptied before the section is looked up, so a scenario without
    // LINKS does not inherit the last one's.
    for (int r = 0; r < 5; ++r) texts[r] = "";
    if (!p.SelectSection("LINKS")) return;
    for (int r = 0; r < 5; ++r) {
        const ParserKey* k = p.GetKey(KeyName("SCENARIO_", r).c_str());
        if (k && k->text) texts[r] = *k->text;
    }
}

bool scenario::read_victory_texts(ParserClass& p) {
    // The texts are gathered here and copied over only when all ten keys were found, so a false
    // return leaves the scenario's own texts unchanged. A key without text counts as found and
    // gives an empty string.
    HG_Util::String read[10];
    for (int side = 0; side < 2; ++side) {
        if (!p.SelectSection(side == 0 ? "VICTORY_0" : "VICTORY_1")) return false;
        for (int level = 0; level < 5; ++level) {
            const ParserKey* k = p.GetKey(kResultKeys[level]);
            if (!k) return false;
            read[side * 5 + level] = k->text.value_or(std::string());
        }
    }
    for (int i = 0; i < 10; ++i) texts[5 + i] = read[i];
    return true;
}

void scenario::load_default_victory_texts() {
    ParserClass p;
    std::string path = std::string(DataBaseFolder) + "VictoryText.txt";
    // A file that cannot be parsed is not handled here; it shows up as missing sections in
    // read_victory_texts, and the scenario then keeps the victory texts it had.
    p.ParseFile(path.c_str(), platform::PathScope::Data);
    if (!read_victory_texts(p))
        platform::DebugPrintf("scenario::load_default_victory_texts() - %s lacks a victory text\n", path.c_str());
}

// False means that at least one briefing is missing, yet the one that was found is still stored.
// Both slots are emptied first, so no old briefing remains.
bool scenario::read_briefing(ParserClass& p) {
    texts[15] = "";
    texts[16] = "";
    if (!p.SelectSection("BRIEFING_TEXT")) return false;
    bool complete = true;
    for (int side = 0; side < 2; ++side) {
        const ParserKey* k = p.GetKey(KeyName("BRIEFING_", side).c_str());
        if (!k) {
            complete = false;
            continue;
        }
        std::string text = k->text.value_or(std::string());
        if (text.size() > size_t(kBriefingLength)) text.resize(size_t(kBriefingLength));
        texts[15 + side] = text;
    }
    return complete;
}

void scenario::read_support_lists(ParserClass& p) {
    HG_Battle::CPlayerManager& players = *HG_Battle::g_player_manager;
    // Rows of the support table go by player number, while the file's sections go by side. If
    // player 0 fights on side 1, SUPPORT_LIST_1 fills support[0]. A missing section or key writes
    // 0, but a player on neither side keeps his row as it is.
    for (int i = 0; i < std::min(players.GetNumPlayers(), 2); ++i) {
        int side = players.GetPlayerSide(i);
        if (side != 0 && side != 1) continue;
        bool found = p.SelectSection(KeyName("SUPPORT_LIST_", side).c_str());
        for (int kind = 0; kind < kSupportKinds; ++kind) {
            const ParserKey* k = found ? p.GetKey(KeyName("SUPPORT_", kind).c_str()) : nullptr;
            support[i][kind] = k ? k->intValue : 0;
        }
    }
}

// The return value carries no verdict: callers must look at s.load_failure, which holds a world
// that would not load, forces too large for the tables, or refused records. The first failure
// found is kept, since the later ones are written only while it is empty.
bool read_scenario_file(scenario& s, const HG_Util::String& name) {
    StrategicLink* link = GetStrategicLink();
    // The computer's players buy first.
    if (link) link->PurchaseComputerGroups();
    // No records of the last battle.
    free_battle_records();
    s.forget_records();
    // A fresh strategic map, and the file.
    HG_Util::String path = ScenarioFolder() + name + ".scn";
    // The map has to be set up before ReadControl and ReadVictoryLocations run further down,
    // because they write their cells into it.
    if (link) {
        link->MapInit();
        link->SetMapSize(kMapCells, kMapCells);
    }
    ParserClass p;
    // A failed parse does not end the load. It only skips read_miscellaneous, so the supply and
    // weather defaults below stand, and the players' groups are still built, since they come from
    // the player manager and not from this file.
    bool parsed = Parse(p, path);
    // Its world.
    TakeWorld(s, Key(p, "ENVIRONMENT", "WORLDFILE"), path);
    // A scenario without weather is fought in clear weather.
    s.supply_status[0] = s.supply_status[1] = 1;
    s.weather = 0;
    g_weather_penalty = g_mini_data.weather_penalty[0];
    if (parsed) s.read_miscellaneous(p);
    // A campaign's or operation's carried-over force.
    release_carried_over_groups(s.carried_over);
    // This fills the list emptied just above. The group loop below takes matching groups out of it
    // by type id, and what remains is released after the loop.
    if (g_options && g_options->saved_game && (g_options->mission_type == 1 || g_options->mission_type == 2))
        s.carried_over = read_saved_force(g_options->GetSaveFileName());
    // The groups of every player's list, when all of them fit the
    // tables: a man left out would not be seen to be missing.
    HG_Battle::CPlayerManager& players = *HG_Battle::g_player_manager;
    // The records of all lists are summed before the first group is added, so a force that is too
    // large is refused as a whole and not cut off partway.
    TableRecords forces;
    for (int i = 0; i < players.GetNumPlayers(); ++i)
        if (const HG_Battle::GroupList* list = players.GetPlayerGroups(i)) forces += group_list_records(*list);
    const TableOverflow overflow = first_overflow(forces, battle_table_capacity());
    if (overflow && s.load_failure.empty())
        s.load_failure = path.str() + ": the forces of both sides bring " + std::to_string(overflow.need) + " " +
                         overflow.what + ", and a battle holds " + std::to_string(overflow.room);
    // An overflow skips the building of groups, but the map, texts, support and companion file are
    // still read.
    bool full = bool(overflow);
    for (int i = 0; i < players.GetNumPlayers() && !full; ++i) {
        const HG_Battle::GroupList* list = players.GetPlayerGroups(i);
        for (int e = 0; e < list->GetSize() && !full; ++e) {
            HG_Battle::GroupList::Entry entry = list->GetEntry(e);
            // The type is used below as a row number in the group type table, so an entry outside
            // the database must be skipped before that.
            if (entry.type < 0 || entry.type >= Group_data_base::count()) continue;
            // An entry stands for entry.count separate groups, each with its own index in the
            // group table.
            for (int n = 0; n < entry.count; ++n) {
                int index = s.add_group();
                if (index < 0) {
                    platform::DebugPrintf("read_scenario_file() - %s: the group table is full, no further groups\n",
                                          path.c_str());
                    // The break leaves only the innermost loop; the flag is what stops the two
                    // outer ones.
                    full = true;
                    break;
                }
                full_group& g = *g_groups[index];
                g.reset();
                g.index = index;
                g.player = i;
                g.side = players.GetPlayerSide(i);
                // Each group starts 5 units further along both axes, so no two share a point:
                // index 0 stands at 50, 50 and index 3 at 65, 65.
                g.start_point[0] = 50.0f + 5.0f * float(index);
                g.start_point[1] = 50.0f + 5.0f * float(index);
                g.start_point[2] = 100.0f;
                g.type_row = entry.type;
                g.type_id = group_type_table->rows[entry.type][group_word::kKey];
                // The carried-over group leaves the list here, so a second group of the same type
                // cannot be set up from it. It is released only after setup_from_type has read it.
                full_group* source = take_carried_over_group(s.carried_over, g.type_id);
                g.setup_from_type(g.type_id, source);
                release_carried_over_group(source);
            }
        }
    }
    // Whatever a full table still refused is missing from the battle.
    if (s.records_refused > 0 && s.load_failure.empty())
        s.load_failure = path.str() + ": the battle's tables are full, " + std::to_string(s.records_refused) +
                         " of the forces' records are left out";
    // What was not taken over goes.
    release_carried_over_groups(s.carried_over);
    // Control areas and victory locations.
    ReadControl(p, path, link);
    // This must follow ReadControl: each victory location is entered with its cell's current
    // owner, which the control areas have just set.
    ReadVictoryLocations(p, path, link);
    // The victory locations' own.
    if (g_victory_locations) g_victory_locations->read_locations(p);
    // Links, victory texts, briefing and support.
    s.read_links(p);
    // One missing key is enough to take all ten texts from the default file; the two sources are
    // not mixed.
    if (!s.read_victory_texts(p)) s.load_default_victory_texts();
    s.read_briefing(p);
    s.read_support_lists(p);
    // The companion file.
    ReadCompanion(s, name);
    // The combat level's modifier.
    g_combat_modifier = float(g_options ? g_options->combat_level : 5) - 6.0f;
    return true;
}

// Only the presence of the WORLDFILE key decides the result. A world that is refused or fails to
// load still gives true, with the reason in s.load_failure, and without the key the briefings are
// not read.
bool read_scenario_environment(scenario& s) {
    if (!g_options) return false;
    ParserClass p;
    const HG_Util::String path = g_options->GetScenarioFileName();
    Parse(p, path);
    const ParserKey* world = Key(p, "ENVIRONMENT", "WORLDFILE");
    TakeWorld(s, world, path);
    if (!world) return false;
    s.read_briefing(p);
    return true;
}

// This only looks: no world is loaded and no scenario is changed. Presence is what counts, so
// LOCATION_0 may hold any coordinates and NUM_VLOCS may be 0, while NUM_CONTROL must be above 0
// for both sides.
bool scenario_file_is_complete() {
    if (!g_options) return false;
    ParserClass p;
    if (!Parse(p, g_options->GetScenarioFileName())) return false;
    const ParserKey* world = Key(p, "ENVIRONMENT", "WORLDFILE");
    if (!world || !world->text) return false;
    for (const char* section : {"CONTROL_0", "CONTROL_1"}) {
        const ParserKey* n = Key(p, section, "NUM_CONTROL");
        if (!n || n->intValue <= 0 || !p.GetKey("LOCATION_0")) return false;
    }
    return Key(p, "VICTORY_LOCATIONS", "NUM_VLOCS") != nullptr;
}

namespace {

// A console line's name: a plain file name, nothing that could leave the folder.
bool PlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    // Separators and the colon would let the name point to another folder or drive, and a null
    // character would cut the path short where it is passed on as a C string.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || c == '*' || c == '?') return false;
    return true;
}

}  // namespace

bool write_custom_battle_file(const HG_Util::String& name) {
    if (!PlainFileName(name.str())) {
        platform::DebugPrintf("write_custom_battle_file() - \"%s\" is not a plain file name\n", name.c_str());
        return false;
    }
    const char* folder = "game\\save\\custombattles\\";
    // The result is not needed: if the folder could not be made, opening the file fails and
    // reports why.
    platform::MakeFolders(folder, platform::PathScope::Save);
    std::string path = std::string(folder) + name.str() + ".scn";
    std::string why;
    FILE* f = platform::OpenFile(path, "wb", platform::PathScope::Save, &why);
    if (!f) {
        platform::DebugPrintf("write_custom_battle_file() - %s\n", why.c_str());
        return false;
    }
    // Without a current scenario the file is still written, with all three counts 0.
    const scenario* s = g_scenario;
    std::string out;
    // A row with text ends in a blank and a newline, so "VERSION = 1" becomes "VERSION = 1 \n"; an
    // empty row is the newline alone.
    auto line = [&out](const std::string& text) { out += text.empty() ? "\n" : text + " \n"; };
    line("[General]");
    line("VESKLOAD = 1");
    line("VERSION = 1");
    line("NUMGROUPS = " + std::to_string(s ? s->group_count : 0));
    line("NUMTEAMS = " + std::to_string(s ? s->team_count : 0));
    line("NUMUNITS = " + std::to_string(s ? s->unit_count : 0));
    line("");
    line("[Environment]");
    line("WORLDFILE = \"models\\noon.wld\"");
    line("");
    // These are the keys ReadCompanion understands. By its rules they put 1 in side 0's slot 0 and
    // 0 in side 1's slot 0, making each side the other's enemy.
    line("[END_STUFF]");
    line("NUM_ENEMY_ARRAY_LOOPS = 2");
    line("WHICH_SIDE_0 = 0");
    line("FIRST_ENEMY_SLOT_0 = 0");
    line("THE_ENEMY_0 = 1");
    line("WHICH_SIDE_1 = 1");
    line("FIRST_ENEMY_SLOT_1 = 0");
    line("THE_ENEMY_1 = 0");
    line("");
    line("[END]");
    line("FILECHECK = 1");
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered bytes may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) platform::DebugPrintf("write_custom_battle_file() - Could not write %s\n", path.c_str());
    return ok;
}

// ---- the editor's custom scenario ----

namespace {

constexpr const char* kCustomFolder = "game\\save\\custombattles\\";
constexpr size_t kSaveNameLength = 19;

// A count read from a file: never negative, never more than `present`.
int Capped(const ParserKey* n, int present) { return n ? std::clamp(n->intValue, 0, std::max(present, 0)) : 0; }

// The count covers every key of the section, including the NUM_ keys, so as a cap it is a little
// larger than the number of entries. It does not change which section is selected.
int KeysOf(const ParserClass& p, const char* section) {
    const ParserSection* s = p.FindSection(section);
    return s ? int(s->keys.size()) : 0;
}

// A location of the custom scenario: a whole cell, finite, within reach of
// any grid, so that it is written back as the same numbers.
bool CustomCell(const HG_Util::String& path, const std::string& section, const ParserKey& key, int* x, int* z) {
    if (!LocationCell(path, section, key, x, z)) return false;
    // The largest whole number of six digits. Cells pass through float when they are written, and
    // float holds whole numbers of this size exactly.
    constexpr int kReach = 999999;
    return *x >= -kReach && *x <= kReach && *z >= -kReach && *z <= kReach;
}

// Reads from whichever section is selected at the moment, so the caller must select one first. A
// missing key cannot be told from a written 0.
int IntOr0(const ParserClass& p, const char* key) {
    const ParserKey* k = p.GetKey(key);
    return k ? k->intValue : 0;
}

}  // namespace

// The counts come from the vectors' sizes and the entries are numbered from 0 without gaps, which
// is what read_custom_scenario expects. The has_ flags are not consulted: world, victory texts and
// briefings are written whatever they say. Any change in row order or spelling changes the bytes
// that two machines compare.
std::string format_custom_scenario(const CustomScenarioFile& f) {
    std::string out;
    TextWriterClass w;
    w.OpenMemory(&out);
    w.WriteComment("Scenario file " + f.name);
    w.WriteComment("");
    w.WriteBlankLine();
    w.WriteSection("Environment");
    w.WriteString("WORLDFILE", f.world_file);
    w.WriteBlankLine();
    for (int side = 0; side < 2; ++side) {
        w.WriteSection(KeyName("GROUPS_", side));
        w.WriteInt("NUM_GROUPS", int(f.groups[side].size()));
        for (size_t i = 0; i < f.groups[side].size(); ++i) w.WriteInt(KeyName("GROUP_ID_", int(i)), f.groups[side][i]);
        w.WriteInt("NUM_RESERVE", int(f.reserve[side].size()));
        for (size_t i = 0; i < f.reserve[side].size(); ++i)
            w.WriteInt(KeyName("RESERVE_ID_", int(i)), f.reserve[side][i]);
        w.WriteBlankLine();
    }
    for (int side = 0; side < 2; ++side) {
        w.WriteSection(KeyName("CONTROL_", side));
        w.WriteInt("NUM_CONTROL", int(f.control[side].size()));
        for (size_t i = 0; i < f.control[side].size(); ++i) {
            const CustomScenarioFile::Cell& c = f.control[side][i];
            // The record's y goes into the third component, the one LocationCell reads as z. Cell
            // 12, 7 is written as 12, 0, 7.
            w.WriteVector(KeyName("LOCATION_", int(i)), float(c.x), 0.0f, float(c.y));
        }
        w.WriteBlankLine();
    }
    w.WriteSection("VICTORY_LOCATIONS");
    w.WriteInt("NUM_VLOCS", int(f.locations.size()));
    w.WriteBlankLine();
    for (size_t i = 0; i < f.locations.size(); ++i) {
        const CustomScenarioFile::Location& l = f.locations[i];
        w.WriteSection(KeyName("VLOC_", int(i)));
        w.WriteInt("CONTROL", l.holder);
        w.WriteVector("LOCATION", float(l.x), 0.0f, float(l.y));
        w.WriteInt("POINT_VALUE", l.point_value);
        w.WriteBlankLine();
    }
    for (int side = 0; side < 2; ++side) {
        w.WriteSection(KeyName("SUPPORT_LIST_", side));
        for (int k = 0; k < CustomScenarioFile::kSupportKinds; ++k) w.WriteInt(KeyName("SUPPORT_", k), f.support[side][k]);
        w.WriteBlankLine();
    }
    w.WriteSection("MISCELLANEOUS");
    w.WriteInt("PURCHASE_POINTS_0", f.purchase_points[0]);
    w.WriteInt("PURCHASE_POINTS_1", f.purchase_points[1]);
    w.WriteInt("SUPPLY_STATUS_0", f.supply_status[0]);
    w.WriteInt("SUPPLY_STATUS_1", f.supply_status[1]);
    w.WriteInt("WEATHER", f.weather);
    w.WriteInt("GROUND_CONDITION", f.ground_condition);
    w.WriteBlankLine();
    for (int side = 0; side < 2; ++side) {
        w.WriteSection(KeyName("VICTORY_", side));
        for (int level = 0; level < 5; ++level) w.WriteString(kResultKeys[level], f.victory_texts[side * 5 + level]);
        w.WriteBlankLine();
    }
    w.WriteSection("BRIEFING_TEXT");
    w.WriteString("BRIEFING_0", f.briefings[0]);
    w.WriteString("BRIEFING_1", f.briefings[1]);
    w.WriteBlankLine();
    w.WriteSection("END_OF_FILE");
    // The writer fills the local string through the pointer given to OpenMemory, so it is closed
    // before that string is returned.
    w.Close();
    return out;
}

// Every field except name is reset or assigned, so a record can be used again without remains of
// the last file. The name is left alone, since it is written only as a comment.
void read_custom_scenario(ParserClass& p, CustomScenarioFile* out) {
    CustomScenarioFile& f = *out;
    // No file is opened under this name; it only labels the debug messages about refused
    // locations.
    const HG_Util::String path = "custom scenario";
    f.has_world = false;
    f.world_file.clear();
    if (const ParserKey* world = Key(p, "ENVIRONMENT", "WORLDFILE"); world && world->text) {
        // A world outside the data folder counts as none.
        if (platform::ResolvePath(*world->text, platform::PathScope::Data).ok) {
            f.has_world = true;
            f.world_file = *world->text;
        }
    }
    for (int side = 0; side < 2; ++side) {
        // Both lists are emptied before the section test, so a file without this section leaves
        // the side empty.
        f.groups[side].clear();
        f.reserve[side].clear();
        std::string section = KeyName("GROUPS_", side);
        if (!p.SelectSection(section.c_str())) continue;
        const int keys = KeysOf(p, section.c_str());
        struct {
            const char* count;
            const char* prefix;
            // A reference into the record, so the one loop below fills both the groups and the
            // reserve directly.
            std::vector<int32_t>& ids;
        } parts[] = {{"NUM_GROUPS", "GROUP_ID_", f.groups[side]}, {"NUM_RESERVE", "RESERVE_ID_", f.reserve[side]}};
        for (auto& part : parts) {
            // With GROUP_ID_0 and GROUP_ID_2 among four keys, NUM_GROUPS = 50 is capped to 4.
            // Numbers 0 to 3 are tried and two ids are stored, so the list can be shorter than its
            // count and gaps close up.
            const int n = Capped(p.GetKey(part.count), keys);
            for (int i = 0; i < n; ++i)
                if (const ParserKey* k = p.GetKey(KeyName(part.prefix, i).c_str())) part.ids.push_back(k->intValue);
        }
    }
    for (int side = 0; side < 2; ++side) {
        f.control[side].clear();
        std::string section = KeyName("CONTROL_", side);
        const ParserKey* n = Key(p, section.c_str(), "NUM_CONTROL");
        const int count = Capped(n, KeysOf(p, section.c_str()));
        for (int i = 0; i < count; ++i) {
            const ParserKey* loc = p.GetKey(KeyName("LOCATION_", i).c_str());
            int x = 0, z = 0;
            if (loc && CustomCell(path, section, *loc, &x, &z)) f.control[side].push_back({x, z});
        }
    }
    f.locations.clear();
    // The cap is the number of sections in the whole file, as each location has a section of its
    // own. It is worked out before the loop selects the first of them.
    const int vlocs = Capped(Key(p, "VICTORY_LOCATIONS", "NUM_VLOCS"), int(p.GetSections().size()));
    for (int i = 0; i < vlocs; ++i) {
        std::string section = KeyName("VLOC_", i);
        if (!p.SelectSection(section.c_str())) continue;
        const ParserKey* loc = p.GetKey("LOCATION");
        int x = 0, z = 0;
        // Stricter than the battle load: a location without a LOCATION key is left out here, where
        // ReadVictoryLocations would place it on cell 0, 0.
        if (!loc || !CustomCell(path, section, *loc, &x, &z)) continue;
        f.locations.push_back({x, z, IntOr0(p, "CONTROL"), IntOr0(p, "POINT_VALUE")});
    }
    for (int side = 0; side < 2; ++side) {
        const bool found = p.SelectSection(KeyName("SUPPORT_LIST_", side).c_str());
        for (int k = 0; k < CustomScenarioFile::kSupportKinds; ++k)
            f.support[side][k] = found ? IntOr0(p, KeyName("SUPPORT_", k).c_str()) : 0;
    }
    for (int side = 0; side < 2; ++side) f.purchase_points[side] = f.supply_status[side] = 0;
    f.weather = f.ground_condition = 0;
    if (p.SelectSection("MISCELLANEOUS")) {
        for (int side = 0; side < 2; ++side) {
            f.purchase_points[side] = IntOr0(p, KeyName("PURCHASE_POINTS_", side).c_str());
            const ParserKey* k = p.GetKey(KeyName("SUPPLY_STATUS_", side).c_str());
            // The side's own key wins over the shared one, as in read_miscellaneous. With neither
            // present the record holds 0, while the battle load starts from 1.
            if (!k) k = p.GetKey("SUPPLY_STATUS");
            f.supply_status[side] = k ? k->intValue : 0;
        }
        f.weather = IntOr0(p, "WEATHER");
        f.ground_condition = IntOr0(p, "GROUND_CONDITION");
    }
    // All ten victory texts, or none.
    f.has_victory_texts = true;
    std::string texts[10];
    for (int side = 0; side < 2 && f.has_victory_texts; ++side) {
        if (!p.SelectSection(KeyName("VICTORY_", side).c_str())) f.has_victory_texts = false;
        for (int level = 0; level < 5 && f.has_victory_texts; ++level) {
            const ParserKey* k = p.GetKey(kResultKeys[level]);
            // The key must carry text here, whereas read_victory_texts accepts one without. The
            // first failure ends both loops through the flag.
            if (!k || !k->text) f.has_victory_texts = false;
            else texts[side * 5 + level] = *k->text;
        }
    }
    // All ten slots are written either way, so a partly read set never reaches the record and old
    // texts are wiped.
    for (int i = 0; i < 10; ++i) f.victory_texts[i] = f.has_victory_texts ? texts[i] : std::string();
    // Both briefings, or none.
    f.briefings[0].clear();
    f.briefings[1].clear();
    f.has_briefings = false;
    if (p.SelectSection("BRIEFING_TEXT")) {
        const ParserKey* b0 = p.GetKey("BRIEFING_0");
        const ParserKey* b1 = p.GetKey("BRIEFING_1");
        if (b0 && b0->text && b1 && b1->text) {
            f.has_briefings = true;
            // Starting at position 0 is valid for a string of any length, so a shorter or empty
            // briefing is taken whole.
            f.briefings[0] = b0->text->substr(0, CustomScenarioFile::kBriefingLength);
            f.briefings[1] = b1->text->substr(0, CustomScenarioFile::kBriefingLength);
        }
    }
}

bool read_custom_scenario_file(const HG_Util::String& path, CustomScenarioFile* out) {
    if (path.str().empty()) return false;
    ParserClass p;
    // The record is first touched after the parse has succeeded, so on a false return the caller
    // can keep using what it had.
    if (!Parse(p, path)) return false;
    read_custom_scenario(p, out);
    return true;
}

bool custom_scenario_name_ok(const std::string& name) {
    if (name.empty() || name.size() > kSaveNameLength || !PlainFileName(name)) return false;
    bool letters = false;
    for (char c : name) {
        // Plain character ranges keep the answer independent of the locale, so accented letters
        // are refused everywhere.
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && c != ' ') return false;
        // Digits set this flag as well, so "7 7" is accepted; only a name made up entirely of
        // blanks fails on it.
        letters = letters || alnum;
    }
    return letters;
}

// The name is put in as it stands, without a check. Callers must have passed it through
// custom_scenario_name_ok, as write_custom_scenario_file does.
std::string custom_scenario_path(const std::string& name) { return std::string(kCustomFolder) + name + ".scn"; }

bool write_custom_scenario_file(const CustomScenarioFile& file, const std::string& name, std::string* error) {
    if (!custom_scenario_name_ok(name)) {
        if (error) *error = "\"" + name + "\" is not a scenario name";
        return false;
    }
    // The caller's record is const, so a copy takes the save name; the file's first comment
    // therefore matches the name it is saved under, whatever the record held before.
    CustomScenarioFile named = file;
    named.name = name;
    // The whole text is built in memory before the disk is touched, so the write below gets all
    // its bytes in one call.
    const std::string bytes = format_custom_scenario(named);
    if (!platform::MakeFolders(kCustomFolder, platform::PathScope::Save)) {
        if (error) *error = std::string("cannot make the folder ") + kCustomFolder;
        return false;
    }
    std::string why;
    if (!platform::WriteWholeFile(custom_scenario_path(name), bytes.data(), bytes.size(), platform::PathScope::Save,
                                  &why)) {
        platform::DebugPrintf("write_custom_scenario_file() - %s\n", why.c_str());
        // error may be null, in which case only the debug output tells why. On success *error is
        // left as it was, so the return value is what counts.
        if (error) *error = why;
        return false;
    }
    return true;
}
