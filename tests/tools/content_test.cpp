// The data-set generator: the same bytes on every run, a clip list and an
// element table that agree with themselves, and databases whose every
// weapon can fire what its carriers are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/databases.h"
#include "hgcontent/clip_list.h"
#include "hgcontent/game_data.h"
#include "hgcontent/generate.h"
#include "hgcontent/scenarios.h"
#include "hgcontent/sounds.h"
#include "hgcontent/table_writer.h"
#include "hgcontent/terrain_elements.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "test_support.h"
#include "util/parser.h"
#include "world/sound_system.h"

namespace {

namespace fs = std::filesystem;

std::string Scratch(const std::string& leaf) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(HG_BINARY_DIR) + "/test-output/tools/" + info->name() + "/" + leaf;
    fs::remove_all(dir);
    return dir;
}

std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(e.path().string(), &bytes));
        files[fs::relative(e.path(), root).string()] = bytes;
    }
    return files;
}

// The data set `make data` wrote, which the tests that read what the
// generator writes share: TwoRunsWriteTheSameBytes runs the generator
// itself, twice, and the data set comes from the same generator.
std::string MadeData() {
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    if (!data || !*data || !fs::exists(fs::path(data) / ".complete")) {
        ADD_FAILURE() << "no complete data set in HEDGEROW_DATA_DIR: make data writes it";
        return {};
    }
    return data;
}

TEST(ContentTest, TwoRunsWriteTheSameBytes) {
    std::string a = Scratch("a"), b = Scratch("b");
    utiltest::RemovedIfPassed sets(fs::path(a).parent_path());
    ASSERT_TRUE(content::Generate(a, false));
    ASSERT_TRUE(content::Generate(b, false));
    auto ta = Tree(a), tb = Tree(b);
    EXPECT_EQ(ta.size(), tb.size());
    EXPECT_TRUE(ta == tb);
    for (const char* f : {"Data/Base/3D_Elements.txt", "Data/Base/animdatabase.azz", "Data/Base/US_Weapons.txt",
                          "Data/Base/GE_Groups.txt", "Data/Base/USNames.txt", "Data/Base/Mini_data.txt",
                          "Data/Base/VictoryText.txt", "game/battles/default.ext", "game/battles/StAubin.scn",
                          "game/battles/StAubin.ext", "menus/common/OK_Window.bmp", "menus/Gizmos/Cancel_Brf.bmp",
                          "Data/Effects/ClickD.wav", "Data/Effects/12000.wav", "Data/Music/music0.wav",
                          "Videos/ngi-logo long.avi", "Videos/HGRIntro.avi", "Videos/GEMVictory.avi", ".complete"})
        EXPECT_EQ(ta.count(f), 1u) << f;
    EXPECT_TRUE(fs::is_directory(a + "/game/save/custombattles"));
}

TEST(ContentTest, ClipsHaveRecordsTheirFollowUpsExistAndFilesFollowTheSets) {
    std::set<int> ids;
    for (const clips::Clip& c : clips::AllClips()) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ids.insert(c.id).second);
        EXPECT_GE(c.id, 0);
        EXPECT_LT(c.id, kAnimRecords);
        EXPECT_GE(c.frames, 2);
        EXPECT_LT(c.event_frame, c.frames);
        EXPECT_TRUE(c.loops == 0 || c.follow_up == -1);
    }
    for (const clips::Clip& c : clips::AllClips())
        if (c.follow_up >= 0) {
            EXPECT_EQ(ids.count(c.id - c.number + c.follow_up), 1u) << c.id;
        }
    // The rifle clips whose lengths the battle reads at start-up.
    for (int id : {31, 4, 50}) EXPECT_EQ(ids.count(id), 1u);
    auto file = [](int id) {
        for (const clips::Clip& c : clips::AllClips())
            if (c.id == id) return clips::ClipFile(c);
        return std::string();
    };
    EXPECT_EQ(file(31), "models\\rifle\\031.anm");
    EXPECT_EQ(file(4), "models\\rifle\\004.anm");
    EXPECT_EQ(file(531), "models\\sub\\531.anm");
    EXPECT_EQ(file(4044), "models\\bazooka\\4044.anm");
    EXPECT_EQ(file(8010), "models\\vehicle\\8010.anm");
    EXPECT_GE(clips::VehicleBlocks(), 10);
}

TEST(ContentTest, TheElementTableNumbersBuildingsAndRubbleWhereTheBattleLooks) {
    const auto& rows = terrain::ElementRows();
    ASSERT_EQ(int(rows.size()), terrain::kElementCount);
    EXPECT_LE(rows.size(), 128u);  // a cell word holds the element in 7 bits
    for (const auto& r : rows) EXPECT_LE(std::string(r.name).size(), 24u) << r.name;
    EXPECT_STREQ(rows[terrain::kRubble].name, "Rubble");
    EXPECT_STREQ(rows[terrain::kWheatField].name, "Wheat field");
    for (int e : {terrain::kStoneHouse, terrain::kFarmhouse, terrain::kBarn, terrain::kChurch, terrain::kShop,
                  terrain::kMill, terrain::kPillbox, terrain::kBunker})
        EXPECT_TRUE(terrain::IsBuilding(e)) << e;
    EXPECT_FALSE(terrain::IsBuilding(terrain::kRubble));
    EXPECT_FALSE(terrain::IsBuilding(terrain::kOpenGround));
    EXPECT_EQ(rows[terrain::kDeepWater].class_speed[3], 0);
}

TEST(ContentTest, EveryWorldTheDataNamesIsListedForTheWorldGenerator) {
    const std::string out = MadeData();
    ASSERT_FALSE(out.empty());
    std::set<std::string> listed;
    for (const auto& w : scenarios::Worlds()) listed.insert(w.world);
    EXPECT_EQ(listed.count("models\\noon.wld"), 1u);
    for (const auto& e : fs::directory_iterator(out + "/game/battles")) {
        if (e.path().extension() != ".scn") continue;
        ParserClass p;
        ASSERT_TRUE(p.ParseFile(e.path().string().c_str()));
        ASSERT_TRUE(p.SelectSection("ENVIRONMENT"));
        const ParserKey* k = p.GetKey("WORLDFILE");
        ASSERT_TRUE(k && k->text) << e.path();
        EXPECT_EQ(listed.count(*k->text), 1u) << *k->text;
    }
}

TEST(ContentTest, TheTableWriterRefusesRowsTheReaderWouldShift) {
    TableWriter t("t", {"A", "B"});
    EXPECT_TRUE(t.AddRow({"x", "1"}));
    EXPECT_FALSE(t.AddRow({"x", ""}));
    EXPECT_FALSE(t.AddRow({"x\ty", "1"}));
    EXPECT_FALSE(t.AddRow({"x"}));
    EXPECT_FALSE(t.Save(Scratch("t.txt")));
    EXPECT_EQ(Flt(1.5), "1.5");
    EXPECT_EQ(Flt(16.0), "16");
}

// A full disk or a missing folder is named, not just "cannot write": the
// generator's failures are otherwise hard to tell from its faults.
TEST(ContentTest, AFileThatCannotBeWrittenSaysWhy) {
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{"/dev/full", "No space left on device"}, {Scratch("none") + "/t.txt", "No such file or directory"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteTextFile(c.path, "A\tB\n"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot write " + c.path + ": " + c.reason), std::string::npos) << said;
    }
}

// Every kind of ammunition a unit or a vehicle station is given is a kind
// its weapon fires: some range, and a blast of at least 1 where the battle
// demands one before it lets a weapon fire.
// How many lines of the data set's result and briefing files begin with
// one of the keys; every such line is English, without a German word.
int EnglishLinesOf(const std::vector<std::string>& keys) {
    const std::string out = MadeData();
    if (out.empty()) return 0;
    std::vector<std::string> files = {out + "/Data/Base/VictoryText.txt"};
    for (const auto& e : fs::recursive_directory_iterator(out + "/game"))
        if (e.is_regular_file() && e.path().extension() == ".scn") files.push_back(e.path().string());
    const char* const kGerman[] = {"Sieg", "Niederlage", "Unentschieden", " ist ", " der ", " die ", " das ",
                                   " und ", "Haltet", "Feind", "Amerikaner", "Uebung"};
    int texts = 0;
    for (const std::string& f : files) {
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(f, &bytes)) << f;
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t end = std::min(bytes.find('\n', at), bytes.size());
            const std::string line = bytes.substr(at, end - at);
            at = end + 1;
            bool keyed = false;
            for (const std::string& k : keys) keyed = keyed || line.rfind(k + " ", 0) == 0;
            if (!keyed) continue;
            ++texts;
            for (const char* word : kGerman) EXPECT_EQ(line.find(word), std::string::npos) << f << ": " << line;
        }
    }
    return texts;
}

// The result texts a debriefing shows, the default ones and every battle's
// own, are English as the rest of the game is, for either side.
TEST(ContentTest, EveryResultTextIsEnglish) {
    EXPECT_GE(EnglishLinesOf({"MAJOR_VICTORY", "MINOR_VICTORY", "DRAW", "MINOR_DEFEAT", "MAJOR_DEFEAT"}), 10)
        << "the default texts at least";
}

// So is every battle's briefing, the German side's as the American's.
TEST(ContentTest, EveryBriefingIsEnglishForEitherSide) {
    EXPECT_GE(EnglishLinesOf({"BRIEFING_0", "BRIEFING_1"}), 2 * 11) << "the shipped battles' at least";
}

TEST(ContentTest, EveryCarriedKindOfAmmunitionCanBeFired) {
    const std::string out = MadeData();
    ASSERT_FALSE(out.empty());
    RegisterBattleClasses();
    platform::SetDataFolder(out);
    load_game_databases();
    auto can_fire = [](int row, int kind) {
        const int32_t* w = weapon_table->rows[row];
        return w[55 + kind] > 0 && (kind == 3 || w[132 + kind] >= 1);
    };
    for (int r = 0; r < unit_class_table->count; ++r) {
        const int32_t* c = unit_class_table->class_rows[r];
        for (int slot = 0; slot < 4; ++slot) {
            int row = c[unit_word::kWeapons + slot];
            for (int kind = 0; kind < 5; ++kind) {
                if (c[unit_word::kAmmo + 5 * slot + kind] <= 0) continue;
                ASSERT_GE(row, 0) << c[unit_word::kClassId];
                EXPECT_TRUE(can_fire(row, kind)) << c[unit_word::kClassId] << " slot " << slot << " kind " << kind;
            }
        }
    }
    for (int r = 0; r < vehicle_class_table->count; ++r) {
        const int32_t* v = vehicle_class_table->rows[r];
        for (int mount = 0; mount < 2; ++mount) {
            for (int s = 0; s < 4; ++s) {
                int row = v[(mount ? vehicle_word::kMount1Weapons : vehicle_word::kMount0Weapons) + s];
                for (int kind = 0; kind < 5; ++kind) {
                    if (v[(mount ? 84 : 52) + 5 * s + kind] <= 0) continue;
                    ASSERT_GE(row, 0) << v[vehicle_word::kId];
                    EXPECT_TRUE(can_fire(row, kind)) << v[vehicle_word::kId] << " station " << s;
                }
            }
        }
        // A hit somewhere is always possible: the location weights never all vanish.
        int front = v[130], side = v[130];
        for (int i = 0; i < 5; ++i) {
            front += v[120 + i];
            side += v[125 + i];
        }
        EXPECT_GT(front, 0);
        EXPECT_GT(side, 0);
    }
    // Every model a class names is in the models generator's lists: infantry
    // below the vehicle range or from 12000, vehicles in 7999..11999.
    std::vector<int> infantry = gamedata::InfantryModelIds(), vehicles = gamedata::VehicleModelIds();
    for (int r = 0; r < unit_class_table->count; ++r) {
        int model = unit_class_table->class_rows[r][unit_word::kClassValues];
        EXPECT_TRUE(std::binary_search(infantry.begin(), infantry.end(), model)) << model;
        EXPECT_TRUE(model > 1000 && (model < 7999 || model >= 12000)) << model;
    }
    for (int r = 0; r < vehicle_class_table->count; ++r) {
        int model = vehicle_class_table->rows[r][vehicle_word::kWord10];
        EXPECT_TRUE(std::binary_search(vehicles.begin(), vehicles.end(), model)) << model;
        EXPECT_TRUE(model >= 7999 && model <= 11999) << model;
    }
    // Hit values fall with range, and a heavy gun outreaches a rifle.
    const int32_t* rifle = weapon_table->rows[weapon_index_from_id(1006)];
    EXPECT_GT(rifle[65], rifle[65 + 5]);
    EXPECT_EQ(rifle[65 + 7], 0);
    EXPECT_GT(weapon_table->rows[weapon_index_from_id(12042)][105 + 10], 0);
    platform::SetDataFolder(platform::CurrentFolder());
}

// The battle gives a group of a vehicle class no move and no fire order
// unless it has a vehicle: every group type without one is of an infantry
// class (0..7, 17), the mortar sections that carry their weapons too.
TEST(ContentTest, EveryGroupTypeWithoutAVehicleTakesOrdersAsInfantry) {
    const std::string out = MadeData();
    ASSERT_FALSE(out.empty());
    RegisterBattleClasses();
    platform::SetDataFolder(out);
    load_game_databases();
    ASSERT_TRUE(group_type_table);
    for (int r = 0; r < group_type_table->count; ++r) {
        const int32_t* g = group_type_table->rows[r];
        if (g[group_word::kVehicleId] != 0) continue;
        const int c = g[group_word::kTypeClass];
        EXPECT_TRUE((c >= 0 && c <= 7) || c == 17) << Group_data_base::get_name(r) << " class " << c;
    }
    platform::SetDataFolder(platform::CurrentFolder());
}

// Every sound the game can ask for by number, and every file it names,
// is in the data set `make data` wrote.
TEST(ContentTest, EverySoundTheGameAsksForHasItsFile) {
    const std::string data = MadeData();
    ASSERT_FALSE(data.empty());
    const fs::path effects = fs::path(data) / "Data/Effects";
    std::set<int> numbers;
    for (int row = 0; row < SoundSystemClass::kKindRows; ++row)
        for (int v = 0; v < 3; ++v) numbers.insert(SoundSystemClass::KindRow(row)[v]);
    numbers.erase(0);      // a silent row
    numbers.erase(15000);  // beyond the numbered files: refused
    RegisterBattleClasses();
    platform::SetDataFolder(data);
    load_game_databases();
    for (int r = 0; r < weapon_table->count; ++r)
        for (int word : {14, 15}) numbers.insert(weapon_table->rows[r][word]);
    for (int n : content::sounds::FixedSoundNumbers()) numbers.insert(n);
    // The numbers the battle plays by itself: aircraft, engines, ricochets
    // and hatches, hand to hand, and a vehicle's hits by family (a station,
    // immobilised, knocked out).
    for (int n : {601, 602, 604, 605, 606, 607, 703, 704, 705, 801, 8, 9, 10, 24, 25, 26, 20, 21})
        EXPECT_EQ(numbers.count(n), 1u) << n;
    for (int n : numbers) {
        const std::string file = SoundSystemClass::FileNameOf(n);
        ASSERT_FALSE(file.empty()) << n;
        EXPECT_TRUE(fs::exists(effects / file)) << file;
    }
    for (const char* file : {"ClickA.wav", "ClickB.wav", "ClickC.wav", "ClickD.wav", "ClickF.wav", "MouseClick.wav",
                             "highbeep.wav", "quickstatic.wav"})
        EXPECT_TRUE(fs::exists(effects / file)) << file;
    for (const char* file : {"music0.wav", "birds.wav", "amb_gunshotsnobirds(lower).wav"})
        EXPECT_TRUE(fs::exists(fs::path(data) / "Data/Music" / file)) << file;
    // Every file of the list is a mono 16-bit WAV at 22050 Hz with samples.
    for (const content::sounds::SoundFile& f : content::sounds::SoundList()) {
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile((fs::path(data) / f.path).string(), &bytes)) << f.path;
        ASSERT_GT(bytes.size(), 44u + 200u) << f.path;
        EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0) << f.path;
        EXPECT_EQ(bytes.substr(20, 16), std::string("\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00", 16))
            << f.path;
    }
    platform::SetDataFolder(platform::CurrentFolder());
}

}  // namespace
