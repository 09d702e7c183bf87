// The databases: the generated set loads clean and complete; broken files
// are read as far as they can be, with a diagnostic naming file and line.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/person_names.h"
#include "battle_support.h"
#include "game_battle_bound.h"
#include "util/constants.h"
#include "util/random_draws.h"

namespace battletest {
namespace {

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    // An empty field between two tabs is kept as an empty string, so the column numbers stay true.
    // A tab at the very end of the line adds no field.
    std::string f;
    while (std::getline(in, f, '\t')) out.push_back(f);
    return out;
}

// Puts a tab between fields but none after the last one. An empty field therefore shows up as two
// tabs in a row, which the case of the vanishing field depends on.
std::string Join(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
    return out;
}

// The lines of a text file, without their line feeds.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    // Empty lines are kept, so element n is line n + 1 of the file. The expected diagnostics count
    // on that when they name a line.
    std::stringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Ends each line with a line feed, the last one too, so a row pushed onto the vector becomes a
// line of its own.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    WriteFile(path, text);
}

// Uses forward slashes, while the loader's diagnostics spell the same files with backslashes, as
// in Data\Base\GE_Vehicle.txt.
std::string BaseFile(const std::string& data, const char* name) { return data + "/Data/Base/" + name; }

// The German group types with type 1290 right after the first row (1201):
// its second member's class is unknown, its third names team 9, its vehicle
// is unknown; the other members are 1201's.
std::vector<std::string> GroupsWithUnlinkedType(const std::string& data) {
    auto lines = Lines(BaseFile(data, "GE_Groups.txt"));
    // Starting from a copy of row 1201 keeps every column that is not overwritten below, so only
    // the changed links can fail.
    auto f = Split(lines[3]);
    f[3] = "1290";
    // Column 12 is the vehicle, and the members start at column 13. The second and third members
    // are therefore columns 14 and 15.
    f[12] = "12999";
    f[14] = "12777";
    // A member id carries its team above the last five digits: 912000 is team 9 and class 12000.
    // The class is known, so the team alone keeps this member from linking.
    f[15] = "912000";
    lines.insert(lines.begin() + 4, Join(f));
    return lines;
}

// The index goes into the rows unchecked, so the id must be one the table holds.
int WeaponWord(int id, int word) { return weapon_table->rows[weapon_index_from_id(id)][word]; }

// A name drawn for a man of the game's battle, which marks it carried
// (inside a door of the battle).
std::string PickName(int side) {
    return InGameBattle([side] { return pick_person_name(side); });
}

class DatabasesTest : public testing::Test {
protected:
    // A test may leave the tables filled from a broken copy. Loading the standard set again keeps
    // that away from the tests that follow.
    void TearDown() override { LoadDataFrom(DataDir()); }
};

TEST_F(DatabasesTest, GeneratedSetLoadsWithoutOneDiagnostic) {
    // Both captures have to be running before the load, because the diagnostics come out while the
    // files are read: some as debug output, some as error boxes that arrive on stderr here.
    DebugCapture out;
    testing::internal::CaptureStderr();
    LoadDataFrom(DataDir());
    std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.Get(), "");
    EXPECT_EQ(boxes, "");

    EXPECT_EQ(unit_class_table->count, 54);
    EXPECT_EQ(weapon_table->count, 73);
    // The files of both sides go into one table. Six of these twelve rows remain when the German
    // vehicle file is missing, as a later case shows.
    EXPECT_EQ(vehicle_class_table->count, 12);
    EXPECT_EQ(group_type_table->count, 49);
    EXPECT_EQ(terrain_kind_table->count, 57);
}

TEST_F(DatabasesTest, GeneratedSetHoldsTheIdsTheBattleNamesByNumber) {
    LoadDataFrom(DataDir());
    // Hand to hand and grenade first; row 4 is the blast of an exploding vehicle.
    EXPECT_EQ(weapon_table->rows[0][weapon_word::kId], 1000);
    EXPECT_EQ(weapon_table->rows[1][weapon_word::kId], 1001);
    EXPECT_EQ(row_text(weapon_table->rows[4], 0, 25), "Vehicle explosion");
    for (int id : {12000, 12001, 1004, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 12065, 12066, 12075, 12076, 12077,
                   12078, 12079, 1017, 12027, 12028, 12030})
        EXPECT_GE(weapon_index_from_id(id), 0) << id;
    // The lookup gives a row index, not an id, so 0 is a valid answer and a negative value means
    // unknown.
    EXPECT_EQ(unit_class_index_from_id(1000), 0);
    EXPECT_EQ(row_text(unit_class_table->class_rows[0], 0, 25), "Rifleman");
    EXPECT_EQ(row_text(terrain_kind_table->rows[55], 0, 24), "Rubble");
    EXPECT_EQ(row_text(terrain_kind_table->rows[17], 0, 24), "Wheat field");
    for (int t = 38; t <= 43; ++t) EXPECT_TRUE(terrain_kind_table->rows[t][terrain_word::kFlags] & 8) << t;
    // The counter-check: a load that set this bit in every row would pass the loop above but fail
    // here.
    EXPECT_FALSE(terrain_kind_table->rows[0][terrain_word::kFlags] & 8);
}

TEST_F(DatabasesTest, RowsKeepTheirDerivedWordsAndCrossLinks) {
    LoadDataFrom(DataDir());
    const UnitClassTable& u = *unit_class_table;
    for (int r = 0; r < u.count; ++r) {
        const int32_t* c = u.class_rows[r];
        int id = c[unit_word::kClassId];
        EXPECT_EQ(c[unit_word::kClassIdCopy], id);
        // The nation follows from the id alone: ids from 12000 up get 11, the lower ones 0.
        EXPECT_EQ(c[unit_word::kNation], id >= 12000 ? 11 : 0);
        EXPECT_EQ(c[8], 0);  // the class code stays in the temporary row
        EXPECT_EQ(u.personal_rows[r][32], -1);
        EXPECT_EQ(row_text(u.personal_rows[r], 0, 25), "");
        // Every class carries a first weapon but the ammunition carriers.
        const bool carrier = id == 1022 || id == 12030;
        // The weapon word holds a row index, so row 0 is a real weapon and only a negative value
        // means none. That is why the test is for >= 0 and not for non-zero.
        EXPECT_EQ(c[unit_word::kWeapons] >= 0, !carrier) << id;
        // Only the upper end is checked, because an empty slot is negative and must pass.
        for (int s = 0; s < 4; ++s) EXPECT_LT(c[unit_word::kWeapons + s], weapon_table->count);
    }
    for (int r = 0; r < weapon_table->count; ++r) {
        const int32_t* w = weapon_table->rows[r];
        EXPECT_EQ(w[weapon_word::kIdCopy], w[weapon_word::kId]);
        // The side word is a full code derived from the id: weapon 1026 gets 1001, weapon 12065
        // gets 12001.
        EXPECT_EQ(w[weapon_word::kSide], w[weapon_word::kId] >= 12000 ? 12001 : 1001);
    }
    for (int r = 0; r < vehicle_class_table->count; ++r)
        EXPECT_EQ(vehicle_class_table->rows[r][vehicle_word::kIdCopy], vehicle_class_table->rows[r][vehicle_word::kId]);
    const GroupTypeTable& g = *group_type_table;
    for (int r = 0; r < g.count; ++r) {
        const int32_t* w = g.rows[r];
        SCOPED_TRACE(Group_data_base::get_name(r));
        EXPECT_EQ(w[group_word::kKeyCopy], w[group_word::kKey]);
        EXPECT_GT(w[group_word::kCost], 0);
        // Members fill the slots from the front without gaps in the generated set. This count
        // therefore splits the twelve slots into linked ones and ones that hold -1 in both the
        // link and the id.
        int members = w[group_word::kMembersAboveZero];
        EXPECT_GT(members, 0);
        for (int i = 0; i < 12; ++i) {
            if (i < members) {
                EXPECT_GE(w[group_word::kMembers + i], 0);
                // The link leads to the class row, while the id column still carries the team:
                // 101000 % 100000 is class 1000. Without the remainder, ids with a team would not
                // match.
                EXPECT_EQ(unit_class_table->class_rows[w[group_word::kMembers + i]][unit_word::kClassId],
                          w[group_word::kMemberIds + i] % 100000);
            } else {
                EXPECT_EQ(w[group_word::kMembers + i], -1);
                EXPECT_EQ(w[group_word::kMemberIds + i], -1);
            }
        }
        // A vehicle id of 0 means that the type has no vehicle, so there is no link to follow.
        if (w[group_word::kVehicleId] != 0) {
            EXPECT_EQ(vehicle_class_table->rows[w[group_word::kVehicle]][vehicle_word::kId], w[group_word::kVehicleId]);
        }
    }
    // A vehicle's stations hold weapon rows, -1 where there is none.
    int sherman = vehicle_class_index_from_id(1501);
    // Stops the test here if the id is unknown, before a negative index is used to reach into the
    // rows.
    ASSERT_GE(sherman, 0);
    EXPECT_EQ(vehicle_class_table->rows[sherman][vehicle_word::kMount1Weapons], weapon_index_from_id(1026));
    // Its fifth man's own weapon at the station he rides at; a towed gun of
    // three men leaves its fourth station empty.
    EXPECT_GE(vehicle_class_table->rows[sherman][vehicle_word::kMount1Weapons + 3], 0);
    const int gun = vehicle_class_index_from_id(1505);
    ASSERT_GE(gun, 0);
    EXPECT_EQ(vehicle_class_table->rows[gun][vehicle_word::kMount1Weapons + 3], -1);
    EXPECT_EQ(row_text(vehicle_class_table->rows[sherman], vehicle_word::kText1Byte, 25), "m4a3");
    EXPECT_FLOAT_EQ(row_float(vehicle_class_table->rows[sherman], 25), 11.6f);  // 26 mph
    EXPECT_EQ(Group_data_base::get_second_name(group_type_index_from_key(111)), "Sherman");
    // Valid rows run from 0 to count - 1. The values just outside on both ends must give an empty
    // name instead of reading a row.
    EXPECT_EQ(Group_data_base::get_name(-1), "");
    EXPECT_EQ(Group_data_base::get_name(g.count), "");
}

TEST_F(DatabasesTest, ClipMapDefaultsToTheSharedSetsAndRecordsMapToThemselves) {
    LoadDataFrom(DataDir());
    const AnimDatabase& a = *anim_database;
    EXPECT_EQ(a.clip_map[0], 1);       // clip 0 of a set stands for clip 1
    EXPECT_EQ(a.clip_map[31], 31);     // a rifle clip of the table
    EXPECT_EQ(a.clip_map[1005], 505);  // assault rifles play the sub-machine gun set
    // Two rules meet here: 1000 is clip 0 of its set, which stands for clip 1, and the set is
    // played from the one at 500. The result is 501, not 500.
    EXPECT_EQ(a.clip_map[1000], 501);
    EXPECT_EQ(a.clip_map[6010], 510);
    EXPECT_EQ(a.clip_map[4044], 4044);   // rocket launchers have their own set
    EXPECT_EQ(a.clip_map[8010], 8010);   // a vehicle clip of the table
    EXPECT_EQ(a.clip_map[11999], 0);     // nothing is known past the vehicle blocks
    EXPECT_EQ(a.records[44][anim_word::kClipId], 44);
    EXPECT_EQ(a.records[44][anim_word::kFollowUpClip], 106);
    EXPECT_EQ(a.records[1544][anim_word::kFollowUpClip], 106);  // pistol set: the number within the set
    EXPECT_EQ(a.records[8010][anim_word::kFollowUpClip], 9);
    EXPECT_EQ(a.records[12][anim_word::kFollowUpClip], -1);
    EXPECT_EQ(a.records[19][anim_word::kFollowUp], 1);  // walking loops
    EXPECT_FLOAT_EQ(row_float(a.records[19], anim_word::kStride), 1.5f);
    // Records whose id word differs from their index, or whose frame count is 0, are passed over.
    // Only records that were really filled have to show two frames or more.
    for (int id = 0; id < kAnimRecords; ++id)
        if (a.records[id][anim_word::kClipId] == id && a.records[id][anim_word::kFrameCount] != 0) {
            EXPECT_GE(a.records[id][anim_word::kFrameCount], 2) << id;
        }
}

TEST_F(DatabasesTest, NamesAndMiniDataComeFromTheirFiles) {
    LoadDataFrom(DataDir());
    // Every pair of given name and surname that the records can show.
    EXPECT_EQ(names_file(0).count, int(names_file(0).names.size()));
    EXPECT_GT(names_file(0).names.size(), 30000u);
    // Side 1 is the German list. The vector starts at 0, so its front is the first name after the
    // count line.
    EXPECT_EQ(names_file(1).names.front(), "Hans Mueller");
    EXPECT_EQ(g_mini_data.damage_triggers[0], 40);
    EXPECT_EQ(g_mini_data.damage_triggers[14], 300);
    EXPECT_EQ(g_mini_data.weather_penalty[3], 9);
}

TEST_F(DatabasesTest, PersonNamesAreDrawnFromTheKitGeneratorAndMarkedUsed) {
    LoadDataFrom(DataDir());
    // Seeding also sets the count of kit draws back to 0, so the count below is the number of
    // draws since this line.
    seed_random_draws(1);
    std::string first = PickName(0);
    // One draw was enough. Names are numbered from 1, so draw 41 gives name 42, which is element
    // 41 of the vector.
    EXPECT_EQ(g_random_draws.kit, 1);
    // The first kit draw of seed 1 is 41: name 41 % 64 + 1.
    EXPECT_EQ(first, names_file(0).names[41]);
    // Drawing the same name again draws once more.
    seed_random_draws(1);
    PickName(0);
    // The same seed leads to the same first name, but that name is already marked from the first
    // pick. It is refused, and a second draw is needed.
    EXPECT_EQ(g_random_draws.kit, 2);
    // Side 7 has no names to draw from, and the picker answers with a fixed word instead of
    // failing.
    EXPECT_EQ(PickName(7), "Unknown");
}

// A side never draws a name it already carries, however far down the list
// the name lies; a list drawn empty still gives a name after a bounded number
// of draws.
TEST_F(DatabasesTest, APersonNameIsNeverDrawnTwiceForOneSide) {
    const std::string data = CopyOfData();
    // The first line of a names file states how many names follow.
    std::string list = "1500\n";
    for (int i = 1; i <= 1500; ++i) list += "Name" + std::to_string(i) + "\n";
    WriteFile(BaseFile(data, "USNames.txt"), list);
    WriteFile(BaseFile(data, "GENames.txt"), "3\nAnton\nBerthold\nCaesar\n");
    LoadDataFrom(data);
    seed_random_draws(7);
    std::set<std::string> drawn;
    // There are as many draws as names, so each name must come out exactly once. A picker that
    // gave up early or looked only at the front of the list would repeat one.
    for (int i = 0; i < 1500; ++i) EXPECT_TRUE(drawn.insert(PickName(0)).second) << "draw " << i;
    std::set<std::string> three;
    for (int i = 0; i < 3; ++i) three.insert(PickName(1));
    EXPECT_EQ(three.size(), 3u);
    // All three names are marked by now. The next pick has to fall back on a used one, and it may
    // spend at most 64 draws before it does.
    const int64_t before = g_random_draws.kit;
    EXPECT_EQ(three.count(PickName(1)), 1u);
    EXPECT_LE(g_random_draws.kit - before, 64);
    // A man carried over into the battle keeps his name from the new men.
    game_battle().ClearNameMarks();
    InGameBattle([] {
        for (const char* name : {"Anton", "Caesar"}) mark_person_name(1, name);
    });
    // The marks were cleared and then set again for two of the three names, so only one free name
    // is left, whatever the draws are.
    EXPECT_EQ(PickName(1), "Berthold");
}

// One broken data set per case: what is written, then what must hold.
struct Breakage {
    const char* name;
    // Runs before the load and gets the root folder of a private copy of the data, which it may
    // change freely.
    std::function<void(const std::string& data)> brk;
    // Runs after the load and looks at the global tables as they were filled from the broken copy.
    std::function<void()> check;
    const char* diagnostic;  // must appear in the debug output or an error box
};

TEST_F(DatabasesTest, BrokenFilesAreReadAsFarAsTheyCanBe) {
    const std::vector<Breakage> cases = {
        {"wrong version",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "US_Units.txt"));
             lines[1] = "1\tversion";
             WriteLines(BaseFile(d, "US_Units.txt"), lines);
         },
         [] { EXPECT_EQ(unit_class_table->count, 54); },
         "Wrong version of Unit_data_base Data\\Base\\US_Units.txt"},
        {"an id both files hold keeps the US row",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "GE_Units.txt"));
             auto f = Split(lines[3]);
             // The copied row takes an id that the US file already holds. The new name makes it
             // visible which of the two rows survived.
             f[0] = "Impostor";
             f[2] = "1000";
             lines.push_back(Join(f));
             WriteLines(BaseFile(d, "GE_Units.txt"), lines);
         },
         [] {
             EXPECT_EQ(unit_class_table->count, 54);
             EXPECT_EQ(row_text(unit_class_table->class_rows[unit_class_index_from_id(1000)], 0, 25), "Rifleman");
         },
         "GE_Units.txt:35: unit class 1000 is already known"},
        {"a weapons file of 501 rows",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "GE_Weapons.txt"));
             auto f = Split(lines[3]);
             // Keeps the three lines in front of the data and drops the generated rows.
             lines.resize(3);
             for (int i = 0; i < 501; ++i) {
                 // Distinct ids from 20000 to 20500 keep the rows from being duplicates, so only
                 // the limit can stop them. 501 rows are already one more than the table takes,
                 // whatever the US file adds.
                 f[2] = std::to_string(20000 + i);
                 lines.push_back(Join(f));
             }
             WriteLines(BaseFile(d, "GE_Weapons.txt"), lines);
         },
         [] { EXPECT_EQ(weapon_table->count, 500); },
         "Data base has more units then game expects Data\\Base\\GE_Weapons.txt"},
        {"an empty field vanishes and the later columns shift left",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "US_Weapons.txt"));
             auto f = Split(lines[3]);
             f[0] = "Shifted";
             f[1] = "";  // the side code is missing: the id lands in its column
             // With column 1 gone, 5555 is read as the side and 7777 from the next column as the
             // id. The row is therefore found under 7777.
             f[2] = "5555";
             f[3] = "7777";
             lines.push_back(Join(f));
             WriteLines(BaseFile(d, "US_Weapons.txt"), lines);
         },
         [] { EXPECT_EQ(WeaponWord(7777, weapon_word::kSide), 5555); },
         "US_Weapons.txt:36: 145 columns where 146 are expected"},
        {"a side code of -1 follows the id",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "US_Weapons.txt"));
             auto f = Split(lines[3]);
             f[1] = "-1";
             // 5999 and 6000 are neighbours on the two sides of the boundary: the first gets side
             // 1001, the second 12001.
             f[2] = "5999";
             lines.push_back(Join(f));
             f[2] = "6000";
             lines.push_back(Join(f));
             WriteLines(BaseFile(d, "US_Weapons.txt"), lines);
         },
         [] {
             EXPECT_EQ(WeaponWord(5999, weapon_word::kSide), 1001);
             EXPECT_EQ(WeaponWord(6000, weapon_word::kSide), 12001);
             EXPECT_EQ(WeaponWord(6000, weapon_word::kWord8), 0);
         },
         ""},
        {"a field with no number reads as 0",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "US_Units.txt"));
             auto f = Split(lines[3]);
             f[34] = "sergeant";
             lines[3] = Join(f);
             WriteLines(BaseFile(d, "US_Units.txt"), lines);
         },
         [] { EXPECT_EQ(unit_class_table->personal_rows[0][personal_word::kRank], 0); },
         "US_Units.txt:4: column 34 holds no number (\"sergeant\"), read as 0"},
        {"a rank or skill beyond a million is read at the limit",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "US_Units.txt"));
             auto f = Split(lines[3]);
             f[34] = "2147483647";
             // This number does not even fit into 32 bits, so it has to be caught at the limit and
             // must not wrap round to some other value.
             f[36] = "-99999999999";
             lines[3] = Join(f);
             WriteLines(BaseFile(d, "US_Units.txt"), lines);
         },
         [] {
             const int32_t* p = unit_class_table->personal_rows[0];
             EXPECT_EQ(p[personal_word::kRank], 1000000);
             EXPECT_EQ(p[personal_word::kSkills + 1], -1000000);
             EXPECT_EQ(p[personal_word::kSkills], 480);  // the others as read
         },
         "US_Units.txt:4: unit class 1000: the rank 2147483647 lies beyond +-1000000: it is read as 1000000"},
        {"a short row leaves its missing columns 0, an empty line is skipped",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "US_Vehicle.txt"));
             auto f = Split(lines[3]);
             // Leaves columns 0 to 9, enough for the id in column 2 but not for the weapon
             // stations.
             f.resize(10);
             f[2] = "1599";
             lines.push_back("");
             lines.push_back(Join(f));
             WriteLines(BaseFile(d, "US_Vehicle.txt"), lines);
         },
         [] {
             int r = vehicle_class_index_from_id(1599);
             ASSERT_GE(r, 0);
             // A missing column reads as 0, and a weapon id of 0 becomes the link -1, not row 0.
             EXPECT_EQ(vehicle_class_table->rows[r][vehicle_word::kMount0Weapons], -1);
             EXPECT_EQ(vehicle_class_table->count, 13);
         },
         "US_Vehicle.txt:11: 10 columns where 143 are expected"},
        {"group members end at the first 0 and keep their ids as read",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "US_Groups.txt"));
             auto f = Split(lines[3]);
             f[3] = "150";
             f[13] = "1001";
             f[14] = "101000";
             // The 0 ends the list. The valid id in the next column must not be picked up, so the
             // slots from 2 on hold -1.
             f[15] = "0";
             f[16] = "1000";
             lines.push_back(Join(f));
             WriteLines(BaseFile(d, "US_Groups.txt"), lines);
         },
         [] {
             const int32_t* w = group_type_table->rows[group_type_index_from_key(150)];
             EXPECT_EQ(w[group_word::kMembers], unit_class_index_from_id(1001));
             EXPECT_EQ(w[group_word::kMembers + 1], unit_class_index_from_id(1000));
             EXPECT_EQ(w[group_word::kMemberIds + 1], 101000);
             for (int i = 2; i < 12; ++i) {
                 EXPECT_EQ(w[group_word::kMembers + i], -1);
                 EXPECT_EQ(w[group_word::kMemberIds + i], -1);
             }
             EXPECT_EQ(w[group_word::kVehicleId], 0);
         },
         ""},
        {"a group type whose member or vehicle will not link keeps its place",
         [](const std::string& d) { WriteLines(BaseFile(d, "GE_Groups.txt"), GroupsWithUnlinkedType(d)); },
         [] {
             // Between good rows: the rows after it do not move up.
             const int bad = group_type_index_from_key(1290);
             // The row keeps its place from the file, right between its neighbours, although three
             // of its links fail.
             EXPECT_EQ(bad, group_type_index_from_key(1201) + 1);
             EXPECT_EQ(group_type_index_from_key(1202), bad + 1);
             EXPECT_EQ(group_type_table->count, 50);
             const int32_t* w = group_type_table->rows[bad];
             // The failed links are -1, the ids stay as read, the next members link.
             EXPECT_EQ(w[group_word::kMembers], unit_class_index_from_id(12001));
             EXPECT_EQ(w[group_word::kMembers + 1], -1);
             EXPECT_EQ(w[group_word::kMemberIds + 1], 12777);
             EXPECT_EQ(w[group_word::kMembers + 2], -1);
             EXPECT_EQ(w[group_word::kMemberIds + 2], 912000);
             // The fourth member stays in the fourth slot. The failed ones leave holes, and the
             // later members do not move up.
             EXPECT_EQ(w[group_word::kMembers + 3], unit_class_index_from_id(12000));
             EXPECT_EQ(w[group_word::kVehicle], -1);
             EXPECT_EQ(w[group_word::kVehicleId], 12999);
             // This word counts ids above zero, not links that worked: nine ids were read, but
             // only seven of them lead to a class.
             EXPECT_EQ(w[group_word::kMembersAboveZero], 9);
         },
         "GE_Groups.txt:5: member class 12777 is unknown: the member is left out"},
        {"a row of a name alone leaves its other texts empty",
         [](const std::string& d) {
             auto lines = Lines(BaseFile(d, "GE_Groups.txt"));
             lines.push_back("Lonely");
             WriteLines(BaseFile(d, "GE_Groups.txt"), lines);
         },
         [] {
             // The row was added at the end of the German file and is expected as the last row of
             // the table.
             const int t = group_type_table->count - 1;
             EXPECT_EQ(Group_data_base::get_name(t), "Lonely");
             EXPECT_EQ(Group_data_base::get_second_name(t), "");
             EXPECT_EQ(group_type_table->rows[t][group_word::kMembers], -1);
         },
         "GE_Groups.txt:32: 1 columns where 30 are expected"},
        {"animation records: follow-ups, head lines and clip ids out of range",
         [](const std::string& d) {
             // An extra file of records beside the generated ones. It replaces record 8010, whose
             // follow-up was 9 before, its head line has to be passed over, and 12000 is the first
             // id past the valid range.
             WriteFile(BaseFile(d, "extra.azz"),
                       "Head line\n"
                       "8010\t2\t3\t0.5\t0\t8031\t14\t1\t1\t-1\n"
                       "10\t3\t2\t0\t0\t1000\t12\t1\t1\t-1\n"
                       "11\t0\t0\t0\t0\t-1\t8\t0\t1\t-1\n"
                       "12000\t0\t0\t0\t0\t-1\t8\t0\t1\t-1\n");
         },
         [] {
             EXPECT_EQ(anim_database->records[8010][anim_word::kFollowUpClip], 1);
             EXPECT_EQ(anim_database->records[10][anim_word::kFollowUpClip], 1);
             EXPECT_EQ(anim_database->records[11][anim_word::kFollowUpClip], -1);
         },
         "extra.azz:5: clip id outside 0..11999: the record is skipped"},
        {"a missing file adds nothing",
         [](const std::string& d) { std::filesystem::remove(BaseFile(d, "GE_Vehicle.txt")); },
         [] {
             EXPECT_EQ(vehicle_class_table->count, 6);
             // Its vehicle is gone with the file: the type stays, without it.
             const int t = group_type_index_from_key(1211);
             // The type must still be there before its row is read: losing the vehicle may not
             // remove the group type.
             ASSERT_GE(t, 0);
             EXPECT_EQ(group_type_table->rows[t][group_word::kVehicle], -1);
             EXPECT_EQ(group_type_table->count, 49);
         },
         "Data\\Base\\GE_Vehicle.txt: the file cannot be opened"},
        {"a names file that counts no names",
         [](const std::string& d) {
             // The stated count rules, so the name on the second line is not used. The other side
             // has no file at all, and both must end the same way.
             WriteFile(BaseFile(d, "USNames.txt"), "0\nSomebody\n");
             std::filesystem::remove(BaseFile(d, "GENames.txt"));
         },
         [] {
             int64_t before = g_random_draws.kit;
             EXPECT_EQ(PickName(0), "Unknown");
             EXPECT_EQ(PickName(1), "Unknown");
             // With no names there is nothing to choose from, so no random number may be used up.
             // A draw here would shift the later results of the same seed.
             EXPECT_EQ(g_random_draws.kit, before);
         },
         "no names file"},
    };
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that the damage of one does not reach the next.
        std::string data = CopyOfData();
        c.brk(data);
        DebugCapture out;
        testing::internal::CaptureStderr();
        LoadDataFrom(data);
        // This ends the capture. Only one capture of stderr can run at a time, so it must be
        // closed before the next round opens its own.
        std::string boxes = testing::internal::GetCapturedStderr();
        c.check();
        // Some messages go to the debug output and others to an error box, so the text is looked
        // for in both together.
        EXPECT_NE((out.Get() + boxes).find(c.diagnostic), std::string::npos) << out.Get() << boxes;
    }
}

// A battle that fields the group type whose links failed loads without the
// members and the vehicle no table holds.
class GroupLinksTest : public BattleTest {
protected:
    // The base class clears up first. The tables are exchanged only after that, since the battle
    // was loaded from the rows in them.
    void TearDown() override {
        BattleTest::TearDown();
        LoadDataFrom(DataDir());
    }
};

TEST_F(GroupLinksTest, ABattleFieldsATypeWithoutTheMembersThatDoNotLink) {
    std::string data = CopyOfData();
    WriteLines(BaseFile(data, "GE_Groups.txt"), GroupsWithUnlinkedType(data));
    // The groups are numbered across the sides in this order: 101 becomes group 0, the type with
    // failed links group 1, and 1202 group 2.
    WriteFile(data + "/game/battles/Linkless.scn",
              "[GROUPS_0]\nNUM_GROUPS = 1\nGROUP_ID_0 = 101\n"
              "[GROUPS_1]\nNUM_GROUPS = 2\nGROUP_ID_0 = 1290\nGROUP_ID_1 = 1202\n");
    DebugCapture out;
    testing::internal::CaptureStderr();
    LoadDataFrom(data);
    for (const char* said : {"GE_Groups.txt:5: member class 12777 is unknown: the member is left out",
                             "GE_Groups.txt:5: member 912000 has no team 0..8: the member is left out",
                             "GE_Groups.txt:5: vehicle 12999 is unknown: the group type has no vehicle"})
        EXPECT_NE(out.Get().find(said), std::string::npos) << said;
    ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Linkless.scn"));
    start_game_battle().Load("Linkless", nullptr, {});
    // Closes the capture opened before the load. Its text is dropped, because the three messages
    // were already checked in the debug output.
    testing::internal::GetCapturedStderr();
    ReadGameBattle([] {
        ASSERT_NE(g_scenario, nullptr);
        ASSERT_EQ(g_scenario->group_count, 3);
        const full_group& linkless = *g_groups[1];
        EXPECT_EQ(linkless.type_id, 1290);
        EXPECT_EQ(linkless.unit_count, 7);  // 1201's nine men but the two that do not link
        EXPECT_EQ(linkless.vehicle_record, nullptr);
        // The US group and 1202 bring no vehicle, so an entry here could only come from the link
        // that failed.
        EXPECT_EQ(g_scenario->vehicle_count, 0);
        std::vector<int> classes;
        linkless.for_each_unit([&](soldier& u) { classes.push_back(u.facts.class_id); });
        // The order of the member slots with the second and third left out. It shows that the
        // remaining men keep their order and classes.
        EXPECT_EQ(classes, (std::vector<int>{12001, 12000, 12000, 12000, 12000, 12004, 12000}));
        // The groups on either side of it are whole.
        EXPECT_EQ(g_groups[2]->type_id, 1202);
        EXPECT_EQ(g_groups[2]->unit_count, 7);
    });
}

}  // namespace
}  // namespace battletest
