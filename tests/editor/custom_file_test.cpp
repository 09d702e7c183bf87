// The custom scenario file: its bytes, its reading with every default and
// guard, and its saving (only the named file, whole or not at all).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "battle/scenario_files.h"
#include "platform/paths.h"
#include "util/parser.h"
#include "util/textwriter.h"

namespace {

namespace fs = std::filesystem;

// Checks the custom scenario file in two halves: its text, formatted from a record and parsed back
// in memory, and its saving to disk. Example supplies one filled record, which serves for the
// pinned bytes, the round trip and the saves. The reading tests feed short hand-written texts
// through Read and look at what is kept, cut or dropped. The saving tests run in SaveTable, with
// the data and save folders pointed at a folder of the test's own. Scratch names that folder after
// the running test and empties it first, so nothing from an earlier run can decide a result.
std::string Scratch() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(HG_BINARY_DIR) + "/test-output/editor/" + info->test_suite_name() + "." + info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison.
std::string ReadBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Makes the parent folders and replaces what the file held. The stream is a temporary that closes
// at the end of the statement, so the bytes are written out before the next line runs.
void Spit(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Parses text straight from memory, with a new parser and a new record at each call, so nothing
// carries over from one reading to the next.
CustomScenarioFile Read(const std::string& text) {
    ParserClass p;
    p.SetQuiet(true);
    p.ParseText("test", text);
    CustomScenarioFile f;
    read_custom_scenario(p, &f);
    return f;
}

// The example of a side with {A, 2} and {B, 1} on its first tab and {C, 1}
// on its third: the groups as the editor lists them, one id a group.
CustomScenarioFile Example() {
    CustomScenarioFile f;
    f.name = "Example";
    f.world_file = "models\\world\\bocage.wld";
    f.groups[0] = {101, 101, 102, 110};
    f.reserve[0] = {103};
    f.groups[1] = {1201};
    f.reserve[1] = {1210, 1210};
    f.control[0] = {{0, 0}, {0, 1}, {1, 0}};
    f.control[1] = {{30, 30}, {35, 35}};
    // A location is x, y, side and point value. The side agrees with the control lists above: (0,
    // 1) is in side 0's, (35, 35) in side 1's, and (17, 17) in neither, which is written as 2.
    f.locations = {{0, 1, 0, 4}, {17, 17, 2, 2}, {35, 35, 1, 4}};
    // The two sides differ at every k, since k never equals 9 - k, so counts swapped between the
    // sides would show.
    for (int k = 0; k < 9; ++k) {
        f.support[0][k] = k;
        f.support[1][k] = 9 - k;
    }
    f.purchase_points[0] = 500;
    f.purchase_points[1] = 750;
    f.supply_status[0] = 1;
    f.supply_status[1] = 2;
    f.weather = 3;
    f.ground_condition = 1;
    const char* levels[5] = {"Major victory", "Minor victory", "Draw", "Minor defeat", "Major defeat"};
    // Side 0's five texts come first and side 1's after them, in the same order of levels: 2 is
    // "Allied Draw" and 7 is "Axis Draw".
    for (int i = 0; i < 10; ++i) f.victory_texts[i] = std::string(i < 5 ? "Allied " : "Axis ") + levels[i % 5];
    f.briefings[0] = "Take the crossroads before noon.";
    f.briefings[1] = "Hold the hedgerows.";
    return f;
}

TEST(CustomFile, TheExampleIsPinnedByteForByte) {
    const std::string bytes = format_custom_scenario(Example());
    const std::string golden = std::string(HG_SOURCE_DIR) + "/tests/editor/golden/example.scn";
    // With this variable set the golden file is rewritten from the current output, and the
    // comparison below then holds by itself. Look at the change to the golden file before keeping
    // it.
    if (std::getenv("HEDGEROW_PIN_GOLDEN")) Spit(golden, bytes);
    EXPECT_EQ(bytes, ReadBytes(golden));
    // Rows in their order, the four groups numbered across the tabs.
    const std::vector<std::string> order = {"# Scenario file Example", "[Environment]", "[GROUPS_0]", "NUM_GROUPS = 4",
                                            "GROUP_ID_0 = 101", "GROUP_ID_1 = 101", "GROUP_ID_2 = 102",
                                            "GROUP_ID_3 = 110", "NUM_RESERVE = 1", "[GROUPS_1]", "[CONTROL_0]",
                                            "LOCATION_2 = <1 0 0>", "[CONTROL_1]", "[VICTORY_LOCATIONS]", "[VLOC_0]",
                                            "[VLOC_2]", "[SUPPORT_LIST_0]", "[SUPPORT_LIST_1]", "[MISCELLANEOUS]",
                                            "[VICTORY_0]", "[VICTORY_1]", "[BRIEFING_TEXT]", "[END_OF_FILE]"};
    size_t at = 0;
    for (const std::string& line : order) {
        // The search starts where the last match ended, so the rows must come in this order,
        // though others may stand between them. The added line break keeps "NUM_GROUPS = 4" from
        // matching a 40.
        size_t found = bytes.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    // Rows end in a bare line feed on every platform.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
}

TEST(CustomFile, WhatIsWrittenReadsBackTheSame) {
    const CustomScenarioFile written = Example();
    CustomScenarioFile read = Read(format_custom_scenario(written));
    EXPECT_TRUE(read.has_world);
    EXPECT_EQ(read.world_file, written.world_file);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(read.groups[s], written.groups[s]);
        EXPECT_EQ(read.reserve[s], written.reserve[s]);
        EXPECT_EQ(read.control[s], written.control[s]);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(read.support[s][k], written.support[s][k]);
        EXPECT_EQ(read.purchase_points[s], written.purchase_points[s]);
        EXPECT_EQ(read.supply_status[s], written.supply_status[s]);
        EXPECT_EQ(read.briefings[s], written.briefings[s]);
    }
    EXPECT_EQ(read.locations, written.locations);
    EXPECT_EQ(read.weather, 3);
    EXPECT_EQ(read.ground_condition, 1);
    EXPECT_TRUE(read.has_victory_texts);
    EXPECT_TRUE(read.has_briefings);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(read.victory_texts[i], written.victory_texts[i]);
    // The name is copied by hand because the formatted text carries it in its "# Scenario file"
    // row, and the two texts are compared whole.
    read.name = written.name;
    // Formatting both records also covers what the field checks above leave out.
    EXPECT_EQ(format_custom_scenario(read), format_custom_scenario(written));
}

TEST(CustomFile, QuotesAndLineBreaksInTextsStillReadBack) {
    CustomScenarioFile f = Example();
    // A double quote ends a text when it is read, so the writer turns it into a single one, and a
    // line break into a space. The change is one way: the reader does not bring the originals
    // back.
    f.briefings[0] = "Say \"hold\" and\nwait";
    f.victory_texts[2] = "A \"draw\"";
    CustomScenarioFile read = Read(format_custom_scenario(f));
    EXPECT_EQ(read.briefings[0], "Say 'hold' and wait");
    EXPECT_EQ(read.victory_texts[2], "A 'draw'");
    EXPECT_EQ(read.briefings[1], f.briefings[1]);
}

TEST(CustomFile, TheReaderKeepsItsDefaultsAndGuards) {
    // A 300-character briefing is cut; one briefing alone counts as none.
    EXPECT_EQ(Read("[BRIEFING_TEXT]\nBRIEFING_0 = \"" + std::string(300, 'b') + "\"\nBRIEFING_1 = \"x\"\n")
                  .briefings[0]
                  .size(),
              256u);
    EXPECT_FALSE(Read("[BRIEFING_TEXT]\nBRIEFING_0 = \"only\"\n").has_briefings);
    // The one briefing that was there is dropped too, so a caller gets both or neither.
    EXPECT_EQ(Read("[BRIEFING_TEXT]\nBRIEFING_0 = \"only\"\n").briefings[0], "");
    // A quote inside a text ends it.
    EXPECT_EQ(Read("[BRIEFING_TEXT]\nBRIEFING_0 = \"Go\"now\"\nBRIEFING_1 = \"\"\n").briefings[0], "Go");
    // VICTORY_1 without DRAW: none of the ten.
    std::string victory = "[VICTORY_0]\n";
    for (const char* k : {"MAJOR_VICTORY", "MINOR_VICTORY", "DRAW", "MINOR_DEFEAT", "MAJOR_DEFEAT"})
        victory += std::string(k) + " = \"a\"\n";
    std::string victory1 = victory;
    // The heading "[VICTORY_0]" is 11 characters long, so this swaps it for side 1's and leaves
    // the five rows alone.
    victory1.replace(0, 11, "[VICTORY_1]");
    EXPECT_TRUE(Read(victory + victory1).has_victory_texts);
    // The row DRAW = "a" is 11 characters with its line break, so exactly that row goes.
    victory1.erase(victory1.find("DRAW"), 11);
    EXPECT_FALSE(Read(victory + victory1).has_victory_texts);
    // Side 0's five rows were complete, and they are still given up along with side 1's.
    EXPECT_EQ(Read(victory + victory1).victory_texts[0], "");
    // Supply: the side's key, else the shared one, else 0.
    CustomScenarioFile m = Read("[MISCELLANEOUS]\nSUPPLY_STATUS = 2\nSUPPLY_STATUS_1 = 1\n");
    // Side 0 has no key of its own and takes the shared 2; side 1's own key wins over it.
    EXPECT_EQ(m.supply_status[0], 2);
    EXPECT_EQ(m.supply_status[1], 1);
    EXPECT_EQ(m.purchase_points[0], 0);
    // Support counts beyond the buttons' 99 are kept.
    EXPECT_EQ(Read("[SUPPORT_LIST_1]\nSUPPORT_8 = 150\n").support[1][8], 150);
    // Nothing at all: every default.
    CustomScenarioFile empty = Read("");
    EXPECT_FALSE(empty.has_world);
    EXPECT_TRUE(empty.groups[0].empty() && empty.control[1].empty() && empty.locations.empty());
    EXPECT_EQ(empty.weather, 0);
}

TEST(CustomFile, CountsAndLocationsFromAFileCannotRunAway) {
    // The two numbers are how many entries should be left in side 0's control list and in the
    // locations. A count in the text is only a claim: two thousand million with one row present
    // gives one entry. In "not finite" the two bad rows are passed over and the third is kept, so
    // a bad row does not end the list. In "beyond int" both 1e30 and -3e9 are outside the 32-bit
    // range.
    struct Case {
        const char* name;
        std::string text;
        size_t control0, locations;
    } cases[] = {
        {"lying counts", "[CONTROL_0]\nNUM_CONTROL = 2000000000\nLOCATION_0 = <1 0 2>\n[VICTORY_LOCATIONS]\nNUM_VLOCS = 999999999\n[VLOC_0]\nCONTROL = 1\nLOCATION = <3 0 4>\n", 1, 1},
        {"negative counts", "[CONTROL_0]\nNUM_CONTROL = -5\nLOCATION_0 = <1 0 2>\n[VICTORY_LOCATIONS]\nNUM_VLOCS = -1\n", 0, 0},
        {"not finite", "[CONTROL_0]\nNUM_CONTROL = 3\nLOCATION_0 = <nan 0 2>\nLOCATION_1 = <1 0 inf>\nLOCATION_2 = <4 0 5>\n", 1, 0},
        {"beyond int", "[CONTROL_0]\nNUM_CONTROL = 2\nLOCATION_0 = <1e30 0 2>\nLOCATION_1 = <-3e9 0 1>\n", 0, 0},
        {"no location", "[VICTORY_LOCATIONS]\nNUM_VLOCS = 1\n[VLOC_0]\nCONTROL = 1\nPOINT_VALUE = 4\n", 0, 0},
    };
    for (const Case& c : cases) {
        CustomScenarioFile f = Read(c.text);
        EXPECT_EQ(f.control[0].size(), c.control0) << c.name;
        EXPECT_EQ(f.locations.size(), c.locations) << c.name;
    }
    CustomScenarioFile f = Read(cases[0].text);
    // Stops the test here if the list is not as expected, since the next line indexes it.
    ASSERT_EQ(f.locations.size(), 1u);
    EXPECT_EQ(f.locations[0], (CustomScenarioFile::Location{3, 4, 1, 0}));  // no POINT_VALUE: 0
    // Truncated towards zero.
    EXPECT_EQ(Read("[CONTROL_1]\nNUM_CONTROL = 1\nLOCATION_0 = <2.9 0 7.5>\n").control[1][0],
              (CustomScenarioFile::Cell{2, 7}));
    // An Axis type listed among side 0's groups stays in side 0's record: the
    // editor files it by the type's side.
    EXPECT_EQ(Read("[GROUPS_0]\nNUM_GROUPS = 1\nGROUP_ID_0 = 1201\n").groups[0], (std::vector<int32_t>{1201}));
}

TEST(CustomFile, AWorldOutsideTheDataFolderCountsAsNone) {
    EXPECT_FALSE(Read("[Environment]\nWORLDFILE = \"..\\..\\etc\\passwd\"\n").has_world);
    EXPECT_FALSE(Read("[Environment]\nWORLDFILE = \"/etc/passwd\"\n").has_world);
    EXPECT_FALSE(Read("[Environment]\nWORLDFILE = 5\n").has_world);
    // The section is in capitals here and in mixed case above; both spellings are read.
    CustomScenarioFile kept = Read("[ENVIRONMENT]\nWORLDFILE = \"models\\crossroads.wld\"\n");
    EXPECT_TRUE(kept.has_world);
    EXPECT_EQ(kept.world_file, "models\\crossroads.wld");
}

// Gives each saving test a folder of its own that stands for both the data and the save folder, so
// shipped battles and custom ones can lie side by side in it. The two folders are settings of the
// whole process, which is why TearDown points them elsewhere again.
class SaveTable : public testing::Test {
protected:
    void SetUp() override {
        dir_ = Scratch();
        platform::SetDataFolder(dir_);
        platform::SetSaveFolder(dir_);
        // Only the path is worked out here. The folder is not created, so a test can see whether
        // saving makes it.
        folder_ = fs::path(dir_) / "game" / "save" / "custombattles";
    }
    void TearDown() override {
        platform::SetDataFolder(HG_BINARY_DIR);
        platform::SetSaveFolder(HG_BINARY_DIR);
    }
    // Saves the same record under the given name; the name is the only thing in which two saved
    // files differ.
    bool Save(const std::string& name, std::string* error) {
        return write_custom_scenario_file(Example(), name, error);
    }
    // No temporary is ever left behind.
    void ExpectNoTemporary() {
        // Iterating over a missing folder would throw, and a folder that was never made holds no
        // temporary.
        if (!fs::exists(folder_)) return;
        for (const auto& e : fs::directory_iterator(folder_))
            EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
    }
    std::string dir_;
    fs::path folder_;
};

TEST_F(SaveTable, NamesAreCheckedAgainAndOnlyTheNamedFileIsReplaced) {
    std::string error;
    // A missing folder is made.
    ASSERT_TRUE(Save("Hill 112", &error)) << error;
    CustomScenarioFile named = Example();
    // The saved text carries the name it was saved under, not the "Example" of the record passed
    // in.
    named.name = "Hill 112";
    EXPECT_EQ(ReadBytes(folder_ / "Hill 112.scn"), format_custom_scenario(named));
    // Same name again, then another case of it: one file, the one on disk.
    Spit(folder_ / "Other.scn", "other");
    ASSERT_TRUE(Save("Hill 112", &error)) << error;
    ASSERT_TRUE(Save("HILL 112", &error)) << error;
    int files = 0;
    for (const auto& e : fs::directory_iterator(folder_)) files += e.path().extension() == ".scn";
    // Hill 112.scn and Other.scn. On a file system that tells case apart, a save that ignored the
    // existing spelling would leave a third file.
    EXPECT_EQ(files, 2);
    EXPECT_TRUE(fs::exists(folder_ / "Hill 112.scn"));
    EXPECT_EQ(ReadBytes(folder_ / "Other.scn"), "other");
    // A shipped battle's name lands among the custom battles; the battle stays.
    Spit(fs::path(dir_) / "game" / "battles" / "StAubin.scn", "shipped");
    ASSERT_TRUE(Save("StAubin", &error)) << error;
    EXPECT_EQ(ReadBytes(fs::path(dir_) / "game" / "battles" / "StAubin.scn"), "shipped");
    // Names the save box could not have made.
    for (const char* bad : {"", "   ", "..", "a.b", "..\\battles\\StAubin", "x/y", "twenty characters xx", "new\nline"}) {
        EXPECT_FALSE(Save(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    ExpectNoTemporary();
}

TEST_F(SaveTable, ALinkOrAFolderOfThatNameIsRefused) {
    fs::create_directories(folder_ / "Folder.scn");
    Spit(fs::path(dir_) / "outside.txt", "outside");
    // Writing through this link would change outside.txt, a file beyond the custom battles'
    // folder. The save must fail and leave both the link and its target as they were.
    fs::create_symlink(fs::path(dir_) / "outside.txt", folder_ / "Linked.scn");
    std::string error;
    EXPECT_FALSE(Save("Folder", &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_FALSE(Save("Linked", &error));
    EXPECT_EQ(ReadBytes(fs::path(dir_) / "outside.txt"), "outside");
    EXPECT_TRUE(fs::is_symlink(folder_ / "Linked.scn"));
    // The whole folder a link to the shipped battles: nothing is written there.
    fs::remove_all(folder_);
    fs::create_directories(fs::path(dir_) / "game" / "battles");
    // Here the file name is harmless and the folder itself is the link, so checking the last part
    // of the path alone would not be enough.
    fs::create_directory_symlink(fs::path(dir_) / "game" / "battles", folder_);
    EXPECT_FALSE(Save("Sneaky", &error));
    EXPECT_FALSE(fs::exists(fs::path(dir_) / "game" / "battles" / "Sneaky.scn"));
    // Removes the link and not the folder it points to, so that a real folder can be made in its
    // place.
    fs::remove(folder_);
    // A temporary a crash left behind, even a link, is not followed.
    fs::create_directories(folder_);
    // A save writes to the name with .part added, so this link stands exactly where the temporary
    // goes. The save still has to succeed, without writing through the link.
    fs::create_symlink(fs::path(dir_) / "outside.txt", folder_ / "Crash.scn.part");
    ASSERT_TRUE(Save("Crash", &error)) << error;
    EXPECT_EQ(ReadBytes(fs::path(dir_) / "outside.txt"), "outside");
    ExpectNoTemporary();
}

TEST_F(SaveTable, AFailingWriteKeepsTheOldFileWhole) {
    Spit(folder_ / "Kept.scn", "the old scenario");
    // A child whose files may not grow past 64 bytes: the write fails.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Growing a file past the limit raises this signal, which ends the process by default.
        // Ignored, it lets the write return an error instead, and that error is what the test is
        // after.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool saved = write_custom_scenario_file(Example(), "Kept", &error);
        // Exit code 0 means the save failed and said why, 1 that it claimed success, and 2 that it
        // failed without a message. _exit leaves without running the exit handlers the child
        // copied from the parent.
        _exit(saved ? 1 : error.empty() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old text is still there in full, so the failed write never touched the file under its
    // own name.
    EXPECT_EQ(ReadBytes(folder_ / "Kept.scn"), "the old scenario");
    ExpectNoTemporary();
}

TEST(TextWriter, MemoryLinesEqualFileLines) {
    std::string out;
    TextWriterClass w;
    // The writer gets a pointer to the string. The string is declared first and so outlives the
    // writer.
    w.OpenMemory(&out);
    EXPECT_TRUE(w.IsOpen());
    // The quote becomes a single one and the carriage return a space, so the text stays on one
    // row. Whole floats are written without a decimal point.
    w.WriteString("T", "a\"b\rc");
    w.WriteVector("V", 1.0f, 0.0f, 35.0f);
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(out, "T = \"a'b c\"\nV = <1 0 35>\n");
}

}  // namespace
