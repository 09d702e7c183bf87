// databases.cpp -- reading, merging and cross-linking the text databases.
#include "battle/databases.h"

#include <array>
#include <algorithm>
#include <cstring>
#include <string>

#include "battle/battle_object.h"
#include "battle/options.h"
#include "battle/person_names.h"
#include "battle/table_file.h"
#include "models/unit_model_files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/constants.h"
#include "util/parser.h"

UnitClassTable* unit_class_table = nullptr;
WeaponTable* weapon_table = nullptr;
VehicleClassTable* vehicle_class_table = nullptr;
GroupTypeTable* group_type_table = nullptr;
TerrainKindTable* terrain_kind_table = nullptr;
AnimDatabase* anim_database = nullptr;
MiniData g_mini_data;

namespace {

constexpr const char* kErrorCaption = "Hedgerow Application Error";

// Columns of each file.
constexpr int kUnitColumns = 49;
constexpr int kWeaponColumns = 146;
constexpr int kVehicleColumns = 143;
constexpr int kGroupColumns = 30;
constexpr int kTerrainColumns = 52;
constexpr int kAnimColumns = 10;

// The default record of each weapon-class block of clip ids.
constexpr int kClipBlockBase[kWeaponClasses] = {0, 500, 500, 1500, 0, 500, 500, 500, 4000, 500, 0, 500, 500};

std::string DataPath(const char* file) { return std::string(DataBaseFolder) + file; }

enum DataFile {
    kElementsFile = 0,
    kAnimFile = 1,
    kGeGroupsFile = 2,
    kGeUnitsFile = 3,
    kGeVehicleFile = 4,
    kGeWeaponsFile = 5,
    kMiniDataFile = 6,
    kUsGroupsFile = 7,
    kUsUnitsFile = 8,
    kUsVehicleFile = 9,
    kUsWeaponsFile = 10,
    kGeNamesFile = 11,
    kUsNamesFile = 12,
};

void SetText(int32_t* row, int first_byte, int max_chars, std::string_view text) {
    char* bytes = reinterpret_cast<char*>(row) + first_byte;
    size_t n = std::min(text.size(), size_t(max_chars));
    if (n > 0) std::memcpy(bytes, text.data(), n);
    bytes[n] = 0;
}

void SetFloat(int32_t* row, int word, float v) { std::memcpy(&row[word], &v, sizeof(v)); }

void WrongVersion(const char* kind, const TableFile& f) {
    char text[600];
    std::snprintf(text, sizeof(text), "Wrong version of %s %s", kind, f.Path().c_str());
    platform::ShowMessageBox(text, kErrorCaption);
}

// One row read from a file, before it joins a table.
template <int Words>
struct TempRow {
    std::array<int32_t, Words> words{};
    int line = 0;
};

// A file's rows, read into a temporary table of the table's layout (at most
// `capacity` rows; the rest of the file is not read).
template <int Words, class Fill>
std::vector<TempRow<Words>> ReadTemporary(TableFile& f, int columns, int capacity, Fill fill,
                                          const char* too_many) {
    std::vector<TempRow<Words>> rows;
    while (f.NextRow()) {
        if (int(rows.size()) >= capacity) {
            if (too_many) {
                char text[600];
                std::snprintf(text, sizeof(text), too_many, f.Path().c_str());
                platform::ShowMessageBox(text, kErrorCaption);
            }
            f.Report("the table is full: this row and the rest of the file are not read");
            break;
        }
        f.ExpectColumns(columns);
        TempRow<Words> r;
        r.line = f.Line();
        fill(f, r.words.data());
        rows.push_back(r);
    }
    return rows;
}

void ReportRow(const std::string& path, int line, const std::string& what) {
    platform::DebugPrintf("load_game_databases() - %s:%d: %s\n", path.c_str(), line, what.c_str());
}

// ---- units ----

// A unit's temporary row holds its class row, then its personal row.
constexpr int kUnitTempWords = kClassRowWords + kPersonalRowWords;
constexpr int32_t kPersonalValueLimit = 1000000;

// The rows the file holds; -1 when it does not open.
int ReadUnits(const char* file) {
    TableFile f;
    if (!f.Open(DataPath(file))) return -1;
    if (f.Version() != 0) WrongVersion("Unit_data_base", f);
    auto temp = ReadTemporary<kUnitTempWords>(
        f, kUnitColumns, kUnitClassRows,
        [](const TableFile& f, int32_t* c) {
            int32_t* p = c + kClassRowWords;
            SetText(c, 0, 25, f.Text(0));
            c[8] = f.Int(1);
            c[unit_word::kNation] = c[8] / 1000 - 1;
            c[unit_word::kClassId] = f.Int(2);
            for (int i = 0; i < 7; ++i) c[unit_word::kClassValues + i] = f.Int(3 + i);
            for (int slot = 0; slot < 4; ++slot) {
                int col = 10 + 6 * slot;
                c[unit_word::kWeapons + slot] = f.Int(col);
                for (int kind = 0; kind < 5; ++kind) c[unit_word::kAmmo + slot * 5 + kind] = f.Int(col + 1 + kind);
            }
            p[personal_word::kRank] = f.Int(34);
            for (int i = 0; i < 7; ++i) p[personal_word::kSkills + i] = f.Int(35 + i);
            p[personal_word::kValue21] = f.Int(42);
            for (int i = 0; i < 6; ++i) p[personal_word::kValues + i] = f.Int(43 + i);
            p[32] = -1;
            p[33] = -1;
        },
        nullptr);
    UnitClassTable& t = *unit_class_table;
    for (const auto& u : temp) {
        int id = u.words[unit_word::kClassId];
        if (unit_class_index_from_id(id) >= 0) {
            ReportRow(f.Path(), u.line, "unit class " + std::to_string(id) + " is already known: the earlier row is kept");
            continue;
        }
        if (t.count >= kUnitClassRows) break;
        int32_t* c = t.class_rows[t.count];
        std::memcpy(c, u.words.data(), sizeof(t.class_rows[0]));
        c[8] = 0;  // the code stays in the temporary row
        c[unit_word::kClassIdCopy] = id;
        // The personal row's name stays empty: a unit gets a person's name.
        int32_t* p = t.personal_rows[t.count];
        std::memcpy(p, u.words.data() + kClassRowWords, sizeof(t.personal_rows[0]));
        // Rank and skills are scaled, summed over groups and averaged: a
        // value beyond any a man could have would overflow that arithmetic.
        for (int w = personal_word::kRank; w < personal_word::kSkills + 7; ++w) {
            if (p[w] >= -kPersonalValueLimit && p[w] <= kPersonalValueLimit) continue;
            ReportRow(f.Path(), u.line, "unit class " + std::to_string(id) + ": " +
                                            (w == personal_word::kRank ? "the rank " : "a skill ") +
                                            std::to_string(p[w]) + " lies beyond +-1000000: it is read as " +
                                            (p[w] < 0 ? "-1000000" : "1000000"));
            p[w] = std::clamp(p[w], -kPersonalValueLimit, kPersonalValueLimit);
        }
        ++t.count;
    }
    return int(temp.size());
}

// ---- weapons ----

// The rows the file holds; -1 when it does not open.
int ReadWeapons(const char* file) {
    TableFile f;
    if (!f.Open(DataPath(file))) return -1;
    if (f.Version() != 0) WrongVersion("Unit_data_base", f);
    auto temp = ReadTemporary<kWeaponWords>(
        f, kWeaponColumns, kWeaponRows,
        [](const TableFile& f, int32_t* w) {
            SetText(w, 0, 25, f.Text(0));
            w[weapon_word::kSide] = f.Int(1);
            w[weapon_word::kWord8] = f.Int(3);
            w[weapon_word::kId] = f.Int(2);
            for (int n = 4; n < kWeaponColumns; ++n) w[n + 6] = f.Int(n);
        },
        "Data base has more units then game expects %s");
    WeaponTable& t = *weapon_table;
    for (const auto& r : temp) {
        int id = r.words[weapon_word::kId];
        if (weapon_index_from_id(id) >= 0) {
            ReportRow(f.Path(), r.line, "weapon " + std::to_string(id) + " is already known: the earlier row is kept");
            continue;
        }
        if (t.count >= kWeaponRows) break;
        int32_t* w = t.rows[t.count];
        std::memcpy(w, r.words.data(), sizeof(t.rows[0]));
        w[weapon_word::kIdCopy] = id;
        if (w[weapon_word::kSide] == -1) {
            w[weapon_word::kSide] = id < 6000 ? 1001 : 12001;
            w[weapon_word::kWord8] = 0;
        }
        ++t.count;
    }
    return int(temp.size());
}

// ---- vehicles ----

// The rows the file holds; -1 when it does not open.
int ReadVehicles(const char* file) {
    TableFile f;
    if (!f.Open(DataPath(file))) return -1;
    if (f.Version() != 0) WrongVersion("Vehicle_data_base", f);
    auto temp = ReadTemporary<kVehicleWords>(
        f, kVehicleColumns, kVehicleRows,
        [](const TableFile& f, int32_t* w) {
            SetText(w, 0, 25, f.Text(0));
            w[vehicle_word::kCode] = f.Int(1);
            w[vehicle_word::kNation] = w[vehicle_word::kCode] / 1000 - 1;
            w[vehicle_word::kId] = f.Int(2);
            w[vehicle_word::kWord10] = f.Int(3);
            SetText(w, vehicle_word::kText1Byte, 25, f.Text(4));
            SetText(w, vehicle_word::kText2Byte, 25, f.Text(5));
            w[vehicle_word::kClass] = f.Int(6);
            for (int i = 0; i < 5; ++i) SetFloat(w, vehicle_word::kFloats + i, f.Float(7 + i));
            SetFloat(w, 31, f.Float(12));
            SetFloat(w, 32, f.Float(13));
            for (int n = 14; n < kVehicleColumns; ++n) w[n + 19] = f.Int(n);
        },
        nullptr);
    VehicleClassTable& t = *vehicle_class_table;
    for (const auto& r : temp) {
        int id = r.words[vehicle_word::kId];
        if (vehicle_class_index_from_id(id) >= 0) {
            ReportRow(f.Path(), r.line, "vehicle " + std::to_string(id) + " is already known: the earlier row is kept");
            continue;
        }
        if (t.count >= kVehicleRows) break;
        // A hit's location is drawn out of the weights' sum: without any,
        // every hit of that aspect strikes the catch-all location.
        const char* aspects[4] = {"front and rear", "side", "side", "top"};
        for (int aspect : {0, 1, 3}) {
            if (vehicle_location_total(r.words.data(), aspect) <= 0)
                ReportRow(f.Path(), r.line, "vehicle " + std::to_string(id) + ": the hit-location weights of " +
                                                aspects[aspect] + " hits add up to nothing: they strike location 5");
        }
        std::memcpy(t.rows[t.count], r.words.data(), sizeof(t.rows[0]));
        t.rows[t.count][vehicle_word::kIdCopy] = id;
        ++t.count;
    }
    return int(temp.size());
}

// ---- groups ----

// A member team outside 0..8 has no team to go to.
bool MemberTeamFits(int id) { return id > 0 && id / 100000 <= 8; }

// A group type keeps its place in the table whatever its links: row indexes
// are held by group lists and saves. What will not link is named here, where
// the file and line are still known; the cross-links leave it at -1.
void ReportUnlinked(const std::string& path, int line, const int32_t* w) {
    for (int i = 0; i < group_word::kMemberCount; ++i) {
        int id = w[group_word::kMembers + i];
        if (id == 0) break;
        if (!MemberTeamFits(id))
            ReportRow(path, line, "member " + std::to_string(id) + " has no team 0..8: the member is left out");
        else if (unit_class_index_from_id(id % 100000) < 0)
            ReportRow(path, line, "member class " + std::to_string(id % 100000) + " is unknown: the member is left out");
    }
    int vehicle = w[group_word::kVehicle];
    if (vehicle != 0 && vehicle_class_index_from_id(vehicle) < 0)
        ReportRow(path, line, "vehicle " + std::to_string(vehicle) + " is unknown: the group type has no vehicle");
}

// The rows the file holds; -1 when it does not open.
int ReadGroups(const char* file) {
    TableFile f;
    if (!f.Open(DataPath(file))) return -1;
    if (f.Version() != 0) WrongVersion("Group_data_base", f);
    auto temp = ReadTemporary<kGroupTypeWords>(
        f, kGroupColumns, kGroupTypeRows,
        [](const TableFile& f, int32_t* w) {
            SetText(w, 0, 25, f.Text(0));
            SetText(w, group_word::kSecondNameByte, 25, f.Text(1));
            w[group_word::kCode] = f.Int(2);
            w[group_word::kNation] = w[group_word::kCode] / 1000 - 1;
            w[group_word::kKey] = f.Int(3);
            for (int n = 4; n <= 28; ++n) w[n + 11] = f.Int(n);
            SetText(w, group_word::kTextByte, 499, f.Text(29));
        },
        nullptr);
    GroupTypeTable& t = *group_type_table;
    for (const auto& r : temp) {
        int key = r.words[group_word::kKey];
        if (group_type_index_from_key(key) >= 0) {
            ReportRow(f.Path(), r.line, "group type " + std::to_string(key) + " is already known: the earlier row is kept");
            continue;
        }
        if (t.count >= kGroupTypeRows) break;
        ReportUnlinked(f.Path(), r.line, r.words.data());
        int32_t* w = t.rows[t.count];
        std::memcpy(w, r.words.data(), sizeof(t.rows[0]));
        w[group_word::kKeyCopy] = key;
        int above = 0;
        for (int i = 0; i < group_word::kMemberCount; ++i)
            if (w[group_word::kMembers + i] > 0) ++above;
        w[group_word::kMembersAboveZero] = above;
        ++t.count;
    }
    return int(temp.size());
}

// ---- what a battle cannot do without ----

// The side tables that did not open or hold no rows, in reading order.
std::vector<std::string> g_table_problems;

void NoteRows(int file, int rows, const char* what) {
    if (rows > 0) return;
    const std::string path = DataPath(DataFileNames[file]);
    const std::string problem = rows < 0 ? path + ": the file cannot be opened" : path + ": the file holds no " + what;
    platform::DebugPrintf("load_game_databases() - %s\n", problem.c_str());
    g_table_problems.push_back(problem);
}

// ---- cross-links ----

void CrossLink() {
    UnitClassTable& u = *unit_class_table;
    for (int r = 0; r < u.count; ++r) {
        int32_t* c = u.class_rows[r];
        for (int slot = 0; slot < 4; ++slot) {
            int id = c[unit_word::kWeapons + slot];
            int row = weapon_index_from_id(id);
            if (row < 0 && id != 0 && id != -1)
                platform::DebugPrintf("load_game_databases() - unit class %d: weapon %d is unknown, the slot stays empty\n",
                                      c[unit_word::kClassId], id);
            c[unit_word::kWeapons + slot] = row;
        }
    }
    GroupTypeTable& g = *group_type_table;
    for (int r = 0; r < g.count; ++r) {
        int32_t* w = g.rows[r];
        bool ended = false;
        for (int i = 0; i < group_word::kMemberCount; ++i) {
            int id = w[group_word::kMembers + i];
            if (ended || id == 0) {
                ended = true;
                w[group_word::kMembers + i] = -1;
                w[group_word::kMemberIds + i] = -1;
                continue;
            }
            w[group_word::kMemberIds + i] = id;
            w[group_word::kMembers + i] = MemberTeamFits(id) ? unit_class_index_from_id(id % 100000) : -1;
        }
        int vehicle = w[group_word::kVehicle];
        w[group_word::kVehicleId] = vehicle;
        if (vehicle != 0) w[group_word::kVehicle] = vehicle_class_index_from_id(vehicle);
    }
    VehicleClassTable& v = *vehicle_class_table;
    for (int r = 0; r < v.count; ++r) {
        int32_t* w = v.rows[r];
        for (int base : {vehicle_word::kMount0Weapons, vehicle_word::kMount1Weapons}) {
            for (int i = 0; i < 4; ++i) {
                int id = w[base + i];
                if (id == -1) continue;
                int row = weapon_index_from_id(id);
                if (row < 0 && id != 0)
                    platform::DebugPrintf("load_game_databases() - vehicle %d: weapon %d is unknown, the station stays empty\n",
                                          w[vehicle_word::kId], id);
                w[base + i] = row;
            }
        }
    }
}

// ---- animation ----

void BuildClipMapDefaults() {
    AnimDatabase& a = *anim_database;
    for (int id = 0; id < kAnimRecords; ++id) a.clip_map[id] = 0;
    for (int k = 0; k < kWeaponClasses; ++k) {
        for (int i = 0; i < kClipsPerSet; ++i) a.clip_map[k * kClipsPerSet + i] = kClipBlockBase[k] + i;
        a.clip_map[k * kClipsPerSet] = kClipBlockBase[k] + 1;
    }
}

// Head lines start with a letter (the first field is the line's start
// unless the line opens with a separator).
bool IsAnimationHeadLine(const TableFile& f) {
    const char first = f.Text(0).empty() ? 0 : f.Text(0)[0];
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

void ReadAnimationFile(const std::string& path) {
    TableFile f;
    if (!f.OpenHeadless(path)) return;
    AnimDatabase& a = *anim_database;
    while (f.NextRow()) {
        if (IsAnimationHeadLine(f)) continue;
        f.ExpectColumns(kAnimColumns);
        int id = f.Int(0);
        if (id < 0 || id >= kAnimRecords) {
            f.Report("clip id outside 0..11999: the record is skipped");
            continue;
        }
        int32_t* r = a.records[id];
        r[anim_word::kClipId] = id;
        r[anim_word::kEventFrame] = f.Int(1);
        r[anim_word::kEventSpan] = f.Int(2);
        SetFloat(r, anim_word::kStride, f.Float(3));
        r[anim_word::kFollowUp] = f.Int(4);
        int follow = f.Int(5);
        if (follow != -1) {
            if (id <= 8000) {
                follow %= kClipsPerSet;
                if (follow == 0) follow = 1;
            } else {
                follow = (follow - 8000) % 30;
            }
        }
        r[anim_word::kFollowUpClip] = follow;
        r[anim_word::kFrameCount] = f.Int(6);
        r[anim_word::kModel] = f.Int(7);
        r[anim_word::kUnitValue] = f.Int(8);
        r[anim_word::kNext] = f.Int(9);
        a.clip_map[id] = id;
    }
}

// ---- mini data ----

void ReadMiniData() {
    static const int32_t kTriggers[5] = {40, 100, 170, 270, 300};
    for (int i = 0; i < 20; ++i) g_mini_data.damage_triggers[i] = kTriggers[i % 5];
    for (int32_t& w : g_mini_data.weather_penalty) w = 0;
    ParserClass p;
    std::string path = DataPath(DataFileNames[kMiniDataFile]);
    if (!p.ParseFile(path.c_str(), platform::PathScope::Data)) return;
    if (p.SelectSection("DAMAGE_TRIGGER")) {
        for (int i = 0; i < 20; ++i) {
            std::string key = "TRIGGER_" + std::to_string(i);
            if (const ParserKey* k = p.GetKey(key.c_str())) g_mini_data.damage_triggers[i] = k->intValue;
        }
    }
    if (p.SelectSection("WEATHER")) {
        static const char* const kKinds[5] = {"CLEAR", "RAIN", "LIGHTFOG", "HEAVYFOG", "NIGHT"};
        for (int i = 0; i < 5; ++i)
            if (const ParserKey* k = p.GetKey(kKinds[i])) g_mini_data.weather_penalty[i] = k->intValue;
    }
}

template <class T>
void Allocate(T*& table) {
    delete table;
    table = new T;
    std::memset(static_cast<void*>(table), 0, sizeof(T));
}

template <class T>
void Free(T*& table) {
    delete table;
    table = nullptr;
}

void AllocateTables() {
    Allocate(unit_class_table);
    Allocate(weapon_table);
    Allocate(vehicle_class_table);
    Allocate(group_type_table);
    Allocate(terrain_kind_table);
    Allocate(anim_database);
}

}  // namespace

void load_terrain_kinds() {
    TerrainKindTable& t = *terrain_kind_table;
    std::memset(static_cast<void*>(&t), 0, sizeof(t));
    TableFile f;
    if (!f.Open(DataPath(DataFileNames[kElementsFile]))) return;
    if (f.Version() != 0) WrongVersion("elements_data_base", f);
    while (f.NextRow()) {
        if (t.count >= kTerrainKindRows) {
            f.Report("the table is full: this row and the rest of the file are not read");
            break;
        }
        f.ExpectColumns(kTerrainColumns);
        int32_t* w = t.rows[t.count];
        SetText(w, 0, 24, f.Text(0));
        w[7] = f.Int(1);
        w[8] = f.Int(2);
        for (int n = 3; n <= 14; ++n) w[n + 6] = f.Int(n);
        int32_t flags = 0;
        flags |= (f.Int(15) & 1) << 0;
        flags |= (f.Int(16) & 1) << 1;
        for (int n = 17; n <= 29; ++n) w[n + 4] = f.Int(n);
        for (int n = 30; n <= 46; ++n) flags |= (f.Int(n) & 1) << (n - 28);
        w[terrain_word::kFlags] = flags;
        for (int n = 47; n <= 51; ++n) w[n - 12] = f.Int(n);
        ++t.count;
    }
}

void load_game_databases() {
    if (!unit_class_table) AllocateTables();
    unit_class_table->count = 0;
    weapon_table->count = 0;
    vehicle_class_table->count = 0;
    group_type_table->count = 0;
    std::memset(static_cast<void*>(anim_database), 0, sizeof(AnimDatabase));

    // The clip map's defaults, then every animation file in name order.
    BuildClipMapDefaults();
    for (const std::string& name : animation_file_names()) ReadAnimationFile(std::string(DataBaseFolder) + name);

    // Names, and the usage marks of the game's battle, which name lines of
    // the lists read here (a battle built later starts with none).
    game_battle().ClearNameMarks();
    read_person_names(0, DataFileNames[kUsNamesFile]);
    read_person_names(1, DataFileNames[kGeNamesFile]);

    // The terrain element kinds, read for the map grids.
    g_table_problems.clear();
    load_terrain_kinds();
    NoteRows(kElementsFile, terrain_kind_table->count, "terrain kinds");

    // Each pair, US first: a key both files hold keeps the US row.
    NoteRows(kUsUnitsFile, ReadUnits(DataFileNames[kUsUnitsFile]), "unit classes");
    NoteRows(kGeUnitsFile, ReadUnits(DataFileNames[kGeUnitsFile]), "unit classes");
    NoteRows(kUsWeaponsFile, ReadWeapons(DataFileNames[kUsWeaponsFile]), "weapons");
    NoteRows(kGeWeaponsFile, ReadWeapons(DataFileNames[kGeWeaponsFile]), "weapons");
    NoteRows(kUsVehicleFile, ReadVehicles(DataFileNames[kUsVehicleFile]), "vehicles");
    NoteRows(kGeVehicleFile, ReadVehicles(DataFileNames[kGeVehicleFile]), "vehicles");
    NoteRows(kUsGroupsFile, ReadGroups(DataFileNames[kUsGroupsFile]), "group types");
    NoteRows(kGeGroupsFile, ReadGroups(DataFileNames[kGeGroupsFile]), "group types");

    // Ids into row indexes.
    CrossLink();

    // The small data file.
    ReadMiniData();
}

std::vector<std::string> animation_file_names() {
    return platform::ListFolder(std::string(DataBaseFolder) + "*.azz", platform::PathScope::Data);
}

bool animation_file_gives_records(const std::string& path) {
    TableFile f;
    if (!f.OpenHeadless(path)) return false;
    while (f.NextRow())
        if (!IsAnimationHeadLine(f)) return true;
    return false;
}

std::string battle_tables_problem() { return g_table_problems.empty() ? std::string() : g_table_problems.front(); }

void init_game_tables() {
    AllocateTables();
    if (g_options) g_options->Release();
    g_options = new AIOptionsC;
    g_options->AddRef();
    g_options->Load();
    models::load_rifle_anim_durations();
    load_game_databases();
    apply_texture_detail();
    apply_tree_switch();
}

void free_game_tables() {
    Free(unit_class_table);
    Free(weapon_table);
    Free(vehicle_class_table);
    Free(group_type_table);
    Free(terrain_kind_table);
    Free(anim_database);
    if (g_options) {
        g_options->Save();
        g_options->Release();
        g_options = nullptr;
    }
}

int unit_class_index_from_id(int id) {
    if (!unit_class_table) return -1;
    for (int r = 0; r < unit_class_table->count; ++r)
        if (unit_class_table->class_rows[r][unit_word::kClassId] == id) return r;
    return -1;
}

int weapon_index_from_id(int id) {
    if (!weapon_table || id == 0) return -1;
    for (int r = 0; r < weapon_table->count; ++r)
        if (weapon_table->rows[r][weapon_word::kId] == id) return r;
    return -1;
}

int vehicle_class_index_from_id(int id) {
    if (!vehicle_class_table) return -1;
    for (int r = 0; r < vehicle_class_table->count; ++r)
        if (vehicle_class_table->rows[r][vehicle_word::kId] == id) return r;
    return -1;
}

int group_type_index_from_key(int key) {
    if (!group_type_table) return -1;
    for (int r = 0; r < group_type_table->count; ++r)
        if (group_type_table->rows[r][group_word::kKey] == key) return r;
    return -1;
}

std::string row_text(const int32_t* row, int first_byte, int max_chars) {
    const char* bytes = reinterpret_cast<const char*>(row) + first_byte;
    return std::string(bytes, strnlen(bytes, size_t(max_chars) + 1));
}

float row_float(const int32_t* row, int word) {
    float v;
    std::memcpy(&v, &row[word], sizeof(v));
    return v;
}

int Group_data_base::count() { return group_type_table ? group_type_table->count : 0; }

std::string Group_data_base::get_name(int t) {
    if (t < 0 || t >= count()) return std::string();
    return row_text(group_type_table->rows[t], 0, 25);
}

std::string Group_data_base::get_second_name(int t) {
    if (t < 0 || t >= count()) return std::string();
    return row_text(group_type_table->rows[t], group_word::kSecondNameByte, 25);
}

std::string Group_data_base::get_description(int t) {
    if (t < 0 || t >= count()) return std::string();
    return row_text(group_type_table->rows[t], group_word::kTextByte, 499);
}
