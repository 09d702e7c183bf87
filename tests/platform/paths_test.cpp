// The path resolver: backslashes, case, confinement, CRLF, listing order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "util/test_support.h"

namespace fs = std::filesystem;

namespace {

// Exercises path resolving, whole-file reads and writes, folder listing and wildcard matching,
// mostly against a real folder tree that is built before each fixture test and deleted after it.
// The fixture points the shared data folder at that tree, so calls made with PathScope::Data are
// judged against it, and puts the previous folder back at the end. The tests ask for files in
// other spellings than those on disk and compare the results with the disk's own. The wildcard
// test needs no folder.
class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = utiltest::ScratchDir();
        fs::create_directories(root_ / "Data" / "Base");
        fs::create_directories(root_ / "battles" / "Sub");
        // One CR stands alone between "bare" and "cr", so the text tells a CRLF conversion from
        // one that drops every CR.
        Write("Data/Base/US_Units.txt", "line one\r\nline two\r\nbare\rcr\r\n");
        for (const char* n : {"beta.scn", "Alpha.scn", "alpha2.SCN", "gamma.ext", "Zulu.scn", "noext"})
            Write(std::string("battles/") + n, "x");
        // Must be read before the next line replaces it, or TearDown would have nothing to
        // restore.
        old_data_ = platform::DataFolder();
        platform::SetDataFolder(root_.string());
    }
    void TearDown() override {
        platform::SetDataFolder(old_data_);
        fs::remove_all(root_);
    }
    void Write(const std::string& rel, const std::string& text) {
        // Binary mode keeps the CR and LF bytes as given, and the temporary stream closes at the
        // end of the statement, so the file is complete before a test reads it.
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    fs::path root_;
    std::string old_data_;
};

TEST_F(Paths, BackslashesAndAnyCaseFindTheFileOnDisk) {
    auto r = platform::ResolvePath("data\\BASE\\us_units.TXT", platform::PathScope::Data);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, (root_ / "Data" / "Base" / "US_Units.txt").string());
    std::string text, error;
    ASSERT_TRUE(platform::ReadWholeFile("DATA\\base\\US_UNITS.txt", &text, platform::PathScope::Data, &error)) << error;
    platform::StripCarriageReturns(text);
    EXPECT_EQ(text, "line one\nline two\nbare\rcr\n");  // a lone CR stays, as in Windows text mode
}

TEST_F(Paths, ConfinedPathsMayNotEscapeTheirFolder) {
    using platform::PathScope;
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {
        {"battles\\..\\Data\\Base\\US_Units.txt", true},  // climbs but stays inside
        {"..\\secret.txt", false},
        {"battles\\..\\..\\secret.txt", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"C:\\Windows\\win.ini", false},
        {"", false},
        {"./battles/./beta.scn", true},
    };
    for (const Case& c : cases) {
        auto r = platform::ResolvePath(c.path, PathScope::Data);
        EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
        if (!c.ok) {
            EXPECT_FALSE(r.error.empty());
        } else {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the path begins with the root.
            EXPECT_EQ(r.path.rfind(root_.string(), 0), 0u) << r.path;
        }
    }
    std::string text, error;
    EXPECT_FALSE(platform::ReadWholeFile("..\\..\\etc\\passwd", &text, PathScope::Data, &error));
    EXPECT_NE(error.find("escapes"), std::string::npos) << error;
    // The explicit length of 3 keeps the embedded NUL; without it the string would end after "a"
    // and test nothing special.
    EXPECT_FALSE(platform::ResolvePath(std::string("a\0b", 3), PathScope::Data).ok);
}

TEST_F(Paths, AWholeFileIsWrittenInOneGoOrNotAtAll) {
    using platform::PathScope;
    std::string text, error;
    ASSERT_TRUE(platform::WriteWholeFile("BATTLES\\BETA.scn", "new", 3, PathScope::Data, &error)) << error;
    ASSERT_TRUE(platform::ReadWholeFile("battles\\beta.scn", &text, PathScope::Data));
    EXPECT_EQ(text, "new") << "the file on disk keeps its name's case";
    EXPECT_FALSE(fs::exists(root_ / "battles" / "beta.scn.part"));
    EXPECT_FALSE(fs::exists(root_ / "battles" / "BETA.scn"));

    struct Case {
        const char* path;
    } refused[] = {{"nofolder\\x.scn"}, {"battles\\Sub"}, {"..\\x.scn"}};
    for (const Case& c : refused) {
        // Cleared so that the message of one case cannot satisfy the check of the next.
        error.clear();
        EXPECT_FALSE(platform::WriteWholeFile(c.path, "x", 1, PathScope::Data, &error)) << c.path;
        EXPECT_FALSE(error.empty()) << c.path;
    }
    // A refused write leaves no trace: no folder made for it, no file above the root, and Sub
    // still a folder.
    EXPECT_FALSE(fs::exists(root_ / "nofolder"));
    EXPECT_FALSE(fs::exists(root_.parent_path() / "x.scn"));
    EXPECT_TRUE(fs::is_directory(root_ / "battles" / "Sub"));
}

TEST_F(Paths, FolderListingsAreSortedWithoutRegardToCase) {
    // Plain byte order would put Zulu.scn before alpha2.SCN, as capitals sort first.
    EXPECT_EQ(platform::ListFolder("BATTLES\\*.scn", platform::PathScope::Data),
              (std::vector<std::string>{"Alpha.scn", "alpha2.SCN", "beta.scn", "Zulu.scn"}));
    // The pattern "*." takes names without an extension; the folder Sub fits it too, but is listed
    // only when the last argument is true.
    EXPECT_EQ(platform::ListFolder("battles\\*.", platform::PathScope::Data), (std::vector<std::string>{"noext"}));
    EXPECT_EQ(platform::ListFolder("battles\\*.", platform::PathScope::Data, true),
              (std::vector<std::string>{"noext", "Sub"}));
    EXPECT_TRUE(platform::ListFolder("..\\*.*", platform::PathScope::Data).empty());
    EXPECT_TRUE(platform::ListFolder("missing\\*.scn", platform::PathScope::Data).empty());
}

TEST(Wildcards, MatchLikeWindows) {
    EXPECT_TRUE(platform::WildcardMatch("*.scn", "Hill.SCN"));
    EXPECT_FALSE(platform::WildcardMatch("*.scn", "hill.scn.bak"));
    EXPECT_TRUE(platform::WildcardMatch("snd??.wav", "SND01.wav"));
    EXPECT_FALSE(platform::WildcardMatch("snd??.wav", "snd1.wav"));
    EXPECT_TRUE(platform::WildcardMatch("*.*", "anything"));
    EXPECT_TRUE(platform::WildcardMatch("*", ""));
}

}  // namespace
