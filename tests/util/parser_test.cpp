// Key = value files: the reader, the writer, and the two agreeing; line
// reading and the retried file routines.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "util/fileio.h"
#include "util/parser.h"
#include "util/textwriter.h"

using namespace utiltest;

namespace {

// One parser serves a whole test, so a second Parse adds to the sections already held instead of
// starting afresh; the round-trip test makes a ParserClass of its own.
class ParserTest : public testing::Test {
protected:
    // Parses `text` as a file; the diagnostics land in `diag`.
    bool Parse(const std::string& text) {
        // ScratchDir empties the test's folder on each call, so a repeated Parse replaces the
        // earlier file while the parser keeps what it read from it.
        path_ = ScratchDir() + "/file.txt";
        WriteFile(path_, text);
        DebugCapture out;
        bool ok = parser.ParseFile(path_.c_str());
        diag = out.Get();
        return ok;
    }
    // Selecting is a side effect the tests count on: after Key("Forms", "count") a plain
    // parser.GetKey("Pos") looks in Forms. An unknown section gives null without asking for the
    // key.
    const ParserKey* Key(const char* section, const char* key) {
        return parser.SelectSection(section) ? parser.GetKey(key) : nullptr;
    }

    ParserClass parser;
    std::string diag;
    std::string path_;
};

TEST_F(ParserTest, ValueForms) {
    ASSERT_TRUE(Parse(
        "# a comment\n"
        "[Forms]\n"
        "   Count = 5\n"
        "Name = \"Hill 112\" trailing\n"
        "Empty = \"\"\n"
        "Open = \"no closing quote\n"
        "Pos = <1.5 -2 3e2>\n"
        "Short = <4 5\n"
        "Neg=-3.75\n"
        "Path = \"models\\noon.wld\"\n"
        "Zero = 0\n"));
    EXPECT_TRUE(parser.IsLoaded());
    const ParserKey* k = Key("Forms", "count");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->intValue, 5);
    EXPECT_TRUE(k->boolValue);
    EXPECT_EQ(k->floatValue, 5.0f);
    // An unquoted value has no text at all, which is not the same as the empty text that Empty =
    // "" gives below.
    EXPECT_FALSE(k->text);
    EXPECT_EQ(parser.GetKey("NAME")->text, "Hill 112");
    EXPECT_EQ(parser.GetKey("Name")->intValue, 0);
    EXPECT_EQ(parser.GetKey("Empty")->text, "");
    // With no closing quote the text runs to the end of the line and takes the newline with it.
    EXPECT_EQ(parser.GetKey("Open")->text, "no closing quote\n");
    const ParserKey* pos = parser.GetKey("Pos");
    EXPECT_EQ(pos->vector[0], 1.5f);
    EXPECT_EQ(pos->vector[1], -2.0f);
    EXPECT_EQ(pos->vector[2], 300.0f);
    EXPECT_FALSE(pos->text);
    const ParserKey* shrt = parser.GetKey("Short");
    EXPECT_EQ(shrt->vector[0], 4.0f);
    EXPECT_EQ(shrt->vector[1], 5.0f);
    EXPECT_EQ(shrt->vector[2], 0.0f);
    // Cut toward zero: -3.75 gives -3, where rounding or flooring would give -4.
    EXPECT_EQ(parser.GetKey("Neg")->intValue, -3);
    EXPECT_EQ(parser.GetKey("Neg")->floatValue, -3.75f);
    EXPECT_EQ(parser.GetKey("Path")->text, "models\\noon.wld");  // backslashes are plain characters
    EXPECT_FALSE(parser.GetKey("Zero")->boolValue);
    EXPECT_EQ(parser.GetKey("Missing"), nullptr);
    EXPECT_EQ(diag, "");
}

TEST_F(ParserTest, EqualsSignIsOptional) {
    ASSERT_TRUE(Parse("[S]\nA=5\nB = 5\nC\t=\t5\nD 5\n"));
    for (const char* name : {"A", "B", "C", "D"}) {
        const ParserKey* k = Key("S", name);
        ASSERT_NE(k, nullptr) << name;
        EXPECT_EQ(k->intValue, 5) << name;
        EXPECT_TRUE(k->boolValue) << name;
        EXPECT_EQ(k->floatValue, 5.0f) << name;
    }
    // The message repeats the line with its own newline. Comparing the whole output also shows
    // that A, B and C, whose equals signs are spaced differently, raise no message.
    std::string want = "ParserClass::ParseFile(" + path_ + ") - Value with no equals sign: D 5\n";
    EXPECT_EQ(diag, want);
}

TEST_F(ParserTest, LaterSectionsAndKeysWin) {
    // The two General headers differ only in case and are not merged: the later one, holding just
    // Y, hides the earlier one with X.
    ASSERT_TRUE(Parse("[General]\nX = 1\nX = 2\n[GENERAL]\nY = 3\n[other]\nX = 9\n"));
    ASSERT_TRUE(parser.SelectSection("general"));
    EXPECT_EQ(parser.GetKey("Y")->intValue, 3);
    EXPECT_EQ(parser.GetKey("X"), nullptr);  // that one is in the earlier section
    EXPECT_EQ(Key("Other", "x")->intValue, 9);
    EXPECT_FALSE(parser.SelectSection("Nowhere"));
    EXPECT_EQ(parser.GetKey("X"), nullptr);  // nothing is current now

    ASSERT_TRUE(Parse("[A]\nK = 1\nK = 2\n"));  // appended to what is held
    EXPECT_EQ(Key("A", "K")->intValue, 2);
    EXPECT_EQ(Key("Other", "X")->intValue, 9);
}

TEST_F(ParserTest, OddLines) {
    // Longer than a key can be: the first 49 characters are kept, and the lookup below has to use
    // that cut form.
    std::string long_key(60, 'k');
    ASSERT_TRUE(Parse(
        "Early = 1\n"
        "[NoBracket\n"
        "A = 1\n"
        "[Sect] ignored = 7\n"
        "   \t  \n"
        "# comment\n"
        "\r\n"
        "Crlf = \"x\"\r\n"
        + long_key + " = 4\n"
        "Last = 8"));
    EXPECT_NE(diag.find(") - Value with no key: Early = 1\n"), std::string::npos) << diag;
    EXPECT_EQ(Key("NoBracket\n", "A")->intValue, 1);  // the name runs to the line's end
    EXPECT_FALSE(parser.SelectSection("NoBracket"));
    EXPECT_EQ(Key("Sect", "Crlf")->text, "x");
    EXPECT_EQ(parser.GetKey("ignored"), nullptr);
    EXPECT_EQ(parser.GetKey(long_key.substr(0, 49).c_str())->intValue, 4);
    EXPECT_EQ(parser.GetKey("Last")->intValue, 8);
}

TEST_F(ParserTest, OverlongLinesGoOnAsNewLines) {
    // A = " takes 5 characters, so a 998-character piece holds 993 of the 995 x's. The other two
    // start the next piece, which reads as xxB = 6.
    std::string line = "[S]\nA = \"" + std::string(995, 'x') + "B = 6\n";
    ASSERT_TRUE(Parse(line));
    const ParserKey* a = Key("S", "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text->size(), 993u);  // 998 characters in all, then a new line
    ASSERT_NE(parser.GetKey("xxB"), nullptr);
    EXPECT_EQ(parser.GetKey("xxB")->intValue, 6);
}

TEST_F(ParserTest, MissingFileLeavesItNotLoaded) {
    // Loaded once first, so the false from IsLoaded below must come from the failed open and not
    // from a new parser's initial state.
    ASSERT_TRUE(Parse("[A]\n"));
    DebugCapture out;
    EXPECT_FALSE(parser.ParseFile("no/such/file.scn"));
    EXPECT_FALSE(parser.IsLoaded());
    // Must be read before the next Parse, whose own DebugCapture clears the shared text and, when
    // it ends, removes the hook.
    EXPECT_EQ(out.Get(), "ParserClass::ParseFile() - Could not open file no/such/file.scn\n");
    parser.SetQuiet(true);
    EXPECT_TRUE(Parse("K = 1\n"));  // a key with no section, quietly dropped
    EXPECT_EQ(diag, "");
    parser.Clear();
    EXPECT_FALSE(parser.IsLoaded());
    EXPECT_FALSE(parser.SelectSection("A"));
}

TEST_F(ParserTest, ZeroBytesAndOddBytesAreSafe) {
    // The length is given because a plain literal would end at its first zero byte. The 34 is 33
    // written bytes and the literal's own terminating zero, so the file ends in a zero byte after
    // the last newline.
    ASSERT_TRUE(Parse(std::string("[S]\nA = 1\0 junk\nB = \"t\0u\"\n\xff\xfe = 2\n", 34)));
    EXPECT_EQ(Key("S", "A")->intValue, 1);
    EXPECT_EQ(parser.GetKey("B")->text, "t");
    EXPECT_EQ(parser.GetKey("\xff\xfe")->intValue, 2);
}

TEST_F(ParserTest, WriterAndReaderAgree) {
    std::string path = ScratchDir() + "/out.scn";
    TextWriterClass w;
    ASSERT_TRUE(w.Open(path));
    w.WriteComment("made by the test");
    w.WriteSection("ENVIRONMENT");
    w.WriteString("WORLDFILE", "models\\noon.wld");
    w.WriteInt("NUM", -12);
    w.WriteVector("POS", 0.1f, 2.0f, 3e7f);
    w.WriteBlankLine();
    w.WriteSection("TEXTS");
    w.WriteString("QUOTED", "He said \"go\"");
    // CR and LF each turn into a blank, so the CR LF pair before "three" comes back as two.
    w.WriteString("LINES", "one\ntwo\r\nthree");
    w.WriteString("EMPTY", "");
    // LONG = " and the closing quote take 9 characters, leaving 988 z's in a line of 997; its
    // newline makes the 998 the reader takes at once.
    w.WriteString("LONG", std::string(2000, 'z'));
    // Unless the second half stays inside a comment, the reader would take "that" as a key.
    w.WriteComment("a comment\nthat breaks");
    w.WriteInt("AFTER", 1);
    EXPECT_TRUE(w.Close());

    EXPECT_TRUE(ReadFile(path).starts_with(
              "# made by the test\n"
              "[ENVIRONMENT]\n"
              "WORLDFILE = \"models\\noon.wld\"\n"
              "NUM = -12\n"
              "POS = <0.1 2 3e+07>\n"
              "\n"
              "[TEXTS]\n"));

    ParserClass p;
    DebugCapture out;
    ASSERT_TRUE(p.ParseFile(path.c_str()));
    EXPECT_EQ(out.Get(), "");
    ASSERT_TRUE(p.SelectSection("ENVIRONMENT"));
    EXPECT_EQ(p.GetKey("WORLDFILE")->text, "models\\noon.wld");
    EXPECT_EQ(p.GetKey("NUM")->intValue, -12);
    EXPECT_EQ(p.GetKey("POS")->vector[0], 0.1f);
    EXPECT_EQ(p.GetKey("POS")->vector[2], 3e7f);
    ASSERT_TRUE(p.SelectSection("TEXTS"));
    EXPECT_EQ(p.GetKey("QUOTED")->text, "He said 'go'");
    EXPECT_EQ(p.GetKey("LINES")->text, "one two  three");
    EXPECT_EQ(p.GetKey("EMPTY")->text, "");
    EXPECT_EQ(p.GetKey("LONG")->text->size(), 997u - 9u);  // cut to fit the reader's line with its quotes
    EXPECT_EQ(p.GetKey("AFTER")->intValue, 1);
    EXPECT_EQ(p.GetKey("that"), nullptr);
}

TEST_F(ParserTest, VectorsKeepSixDigits) {
    std::string path = ScratchDir() + "/v.txt";
    TextWriterClass w(path);
    ASSERT_TRUE(w.Open());
    w.WriteVector("A", 1234.5678f, -0.000012345f, 1e-10f);
    w.WriteVector("B", 0.0f, 100.0f, 1234567.0f);
    w.Close();
    // Six significant digits: 1234.5678 becomes 1234.57, and 1234567 needs the exponent form
    // because its exponent, 6, is not below the digit count.
    EXPECT_EQ(ReadFile(path), "A = <1234.57 -1.2345e-05 1e-10>\nB = <0 100 1.23457e+06>\n");
}

TEST_F(ParserTest, WriterThatDidNotOpenWritesNothing) {
    std::string dir = ScratchDir();
    TextWriterClass w;
    EXPECT_FALSE(w.Open(dir + "/no/such/folder/x.scn"));
    EXPECT_FALSE(w.IsOpen());
    w.WriteSection("S");
    w.WriteInt("K", 1);
    EXPECT_FALSE(w.Close());
    EXPECT_FALSE(TextWriterClass().Open());  // no path at all
}

TEST(FileRoutines, ReadTextLineLikeTextMode) {
    std::string path = ScratchDir() + "/lines.txt";
    WriteFile(path, "one\r\ntwo\rx\nlonger line\nlast");
    // Opened in binary, so turning CR LF into LF is the work of read_text_line; the lone CR in the
    // second line has to stay.
    FILE* f = platform::OpenFile(path, "rb");
    ASSERT_NE(f, nullptr);
    // An 8-byte buffer: 7 characters at most; the end of the file gives "".
    char buf[8];
    for (std::string want : {"one\n", "two\rx\n", "longer ", "line\n", "last", "", ""}) {
        EXPECT_EQ(read_text_line(buf, sizeof(buf), f), int(want.size()));
        EXPECT_EQ(buf, want);
    }
    std::fclose(f);
}

TEST(FileRoutines, CountTableRowsSkipsTheHeader) {
    std::string dir = ScratchDir();
    struct Case {
        std::string text;
        int rows;
    } cases[] = {
        {"v1\nnames\ntypes\n", 0},
        {"v1\nnames\ntypes\na\tb\nc\td\ne\tf", 3},
        {"v1\r\nnames\r\ntypes\r\nrow\r\n", 1},
        {"", 0},
        {"only\n", 0},
    };
    // The first three lines are the header and count for nothing, files with fewer give 0, and a
    // last row without a newline still counts, as the one with e and f does.
    for (const Case& c : cases) {
        WriteFile(dir + "/t.txt", c.text);
        FILE* f = platform::OpenFile(dir + "/t.txt", "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(count_table_rows(f), c.rows) << c.text;
        EXPECT_EQ(std::ftell(f), 0);  // rewound
        std::fclose(f);
    }
}

TEST(FileRoutines, RetriedOpenAndWrite) {
    std::string dir = ScratchDir();
    std::string path = dir + "/cache.cov";
    FILE* f = open_file_retry(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const int words[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(write_file_retry(words, sizeof(int), 5, f, path.c_str()), 5u);
    std::fclose(f);
    f = open_file_retry(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Moved off the start so that the 0 from ftell shows get_file_length rewinds rather than
    // restoring the old position.
    std::fseek(f, 7, SEEK_SET);
    EXPECT_EQ(get_file_length(f), 20);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);

    testing::internal::CaptureStderr();
    EXPECT_EQ(open_file_retry((dir + "/missing.cov").c_str(), "rb"), nullptr);
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("Hedgerow Application Error"), std::string::npos) << box;
    EXPECT_NE(box.find("Unable to open " + dir + "/missing.cov"), std::string::npos) << box;

    // A stream that cannot be written: every try falls short.
    f = open_file_retry(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_file_retry(words, sizeof(int), 5, f, "cache.cov"), 0u);
    box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("Unable to write to cache.cov"), std::string::npos) << box;
    std::fclose(f);
}

}  // namespace
