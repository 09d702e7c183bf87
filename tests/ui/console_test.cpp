// The console window: its version line, the character rules against the
// grid, the printing limit, and the window drawn for real with its flag set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/console.h"
#include "ui_support.h"
#include "world/registry.h"

namespace {

class Console : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenConsole()); }
    void TearDown() override {
        CloseConsole();
        g_console_visible = 0;
    }
    ConsoleWindow& W() { return *g_console; }
    // Empties the grid and puts the cursor at (column, row).
    void Reset(int column, int row) {
        W().grid.assign(W().grid.size(), 0);
        W().column = column;
        W().row = row;
    }
    void Put(const std::string& text) {
        for (unsigned char c : text) ConsolePutChar(g_console, c);
    }
};

TEST_F(Console, OpensWithTheKitsVersionLineAndTheCursorOnTheLastRow) {
    EXPECT_EQ(W().width, 80);
    EXPECT_EQ(W().height, 16);
    EXPECT_EQ(W().Row(14), "RenderWare V3.10 started.");
    for (int r = 0; r < 14; ++r) EXPECT_EQ(W().Row(r), "") << r;
    EXPECT_EQ(W().Row(15), "");
    EXPECT_EQ(W().column, 0);
    EXPECT_EQ(W().row, 15);
    EXPECT_EQ(g_console_visible, 0);
    // A second open keeps the window; close, then close again, is harmless.
    EXPECT_TRUE(OpenConsole());
    EXPECT_TRUE(CloseConsole());
    EXPECT_EQ(g_console, nullptr);
    EXPECT_TRUE(CloseConsole());
    ConsolePrint("nowhere\n");  // no window: nothing happens
    ASSERT_TRUE(OpenConsole());
}

struct CharCase {
    const char* what;
    int column, row;          // the cursor before
    std::string input;
    int end_column, end_row;  // the cursor after
    std::vector<std::pair<int, std::string>> rows;  // rows whose text is checked
};

TEST_F(Console, CharactersMoveTheCursorAndFillTheGridByTheirRules) {
    const std::string eighty(80, 'x');
    const CharCase cases[] = {
        {"plain text", 0, 3, "abc", 3, 3, {{3, "abc"}}},
        {"a line end clears the rest of the row", 0, 3, "abcdef\b\b\b\n", 0, 4, {{3, "abc"}}},
        {"carriage return is a line end too", 0, 3, "ab\rcd", 2, 4, {{3, "ab"}, {4, "cd"}}},
        {"exactly 80 characters wrap at the 80th", 0, 3, eighty, 0, 4, {{3, eighty}, {4, ""}}},
        {"the 81st goes to the next row", 0, 3, eighty + "y", 1, 4, {{3, eighty}, {4, "y"}}},
        {"tab at column 0 goes to 8", 0, 3, "\t", 8, 3, {{3, ""}}},
        {"tab at column 9 goes to 16", 9, 3, "\t", 16, 3, {}},
        {"tab at column 79 goes to column 0 of the same row", 79, 3, "\t", 0, 3, {}},
        {"tab at column 72 wraps to 0 of the same row", 72, 3, "\tz", 1, 3, {{3, "z"}}},
        {"backspace at column 0 blanks the first cell", 0, 3, "\b", 0, 3, {{3, " "}}},
        {"backspace steps back and blanks", 0, 3, "abc\b", 2, 3, {{3, "ab "}}},
        {"127 is ignored", 0, 3, "a\x7f" "b", 2, 3, {{3, "ab"}}},
        {"codes below 8 and above 127 are stored", 0, 3, "\x01\x07\x80\xff", 4, 3, {{3, "\x01\x07\x80\xff"}}},
        {"a line end on the last row scrolls", 0, 15, "last\n", 0, 15, {{14, "last"}, {15, ""}}},
        {"a wrap on the last row scrolls", 0, 15, eighty + "fg", 2, 15, {{14, eighty}, {15, "fg"}}},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.column, c.row);
        Put(c.input);
        EXPECT_EQ(W().column, c.end_column);
        EXPECT_EQ(W().row, c.end_row);
        for (const auto& [r, text] : c.rows) EXPECT_EQ(W().Row(r), text) << r;
    }
}

TEST_F(Console, TheSeventeenthLineScrollsTheFirstAway) {
    Reset(0, 0);
    for (int i = 0; i < 17; ++i) ConsolePrint("line %d\n", i);
    EXPECT_EQ(W().row, 15);
    EXPECT_EQ(W().column, 0);
    EXPECT_EQ(W().Row(0), "line 2");
    EXPECT_EQ(W().Row(14), "line 16");
    EXPECT_EQ(W().Row(15), "");
}

TEST_F(Console, PrintingIsCutAt127CharactersAndNeverReadsItsTextAsAFormat) {
    Reset(0, 0);
    const std::string long_text(200, 'q');
    ConsolePrint("%s", long_text.c_str());
    EXPECT_EQ(W().Row(0), std::string(80, 'q'));
    EXPECT_EQ(W().Row(1), std::string(47, 'q'));
    EXPECT_EQ(W().column, 47);
    Reset(0, 0);
    ConsolePrint("%s", "100%d %s %n");
    EXPECT_EQ(W().Row(0), "100%d %s %n");
    Reset(0, 0);
    ConsolePrint("%.2f", 2.5);
    EXPECT_EQ(W().Row(0), "2.50");
}

// The console drawn over a black frame by a renderable of the registry.
class ConsoleLayer : public Renderable {
public:
    ConsoleLayer() : Renderable(20000, "console test") {}
    void Render() override { DrawConsole(); }
};

TEST(ConsoleRender, DrawsItsRowsAndABlinkingCursorOnlyWhileTheFlagIsSet) {
    uitest::RenderRig rig;
    std::string error;
    ASSERT_TRUE(rig.Start(&error)) << error;
    ASSERT_TRUE(OpenConsole());
    ConsolePrint("ABC\n");
    ConsoleLayer layer;
    // Cells are 8 x 14; 'A' of row 14 starts at x 0, y 196. The glyph sits
    // one pixel in and four down: its left bar is lit at x 1, y 201.
    rig.Frame("console_0_hidden", false);
    EXPECT_TRUE(uitest::Near(rig.At(1, 14 * 14 + 5), 0x000000));
    g_console_visible = 1;
    std::vector<bool> cursor;
    for (int frame = 1; frame <= 22; ++frame) {
        rig.Frame(frame == 6 ? "console_6_cursor" : "console_frame", false);
        // The cursor '_' at column 0 of row 15: its bottom stroke.
        bool lit = false;
        for (int y = 15 * 14; y < 16 * 14; ++y)
            for (int x = 0; x < 8; ++x) lit = lit || rig.At(x, y) != 0;
        cursor.push_back(lit);
        EXPECT_TRUE(uitest::Near(rig.At(1, 14 * 14 + 5), 0xFFFFFF)) << frame;
        EXPECT_TRUE(uitest::Near(rig.At(7, 14 * 14 + 5), 0x000000)) << frame;  // transparent cell
    }
    // Frames 1..5 without, 6..11 with, then the cycle again.
    const std::vector<bool> expected = {false, false, false, false, false, true, true, true, true, true, true,
                                        false, false, false, false, false, true, true, true, true, true, true};
    EXPECT_EQ(cursor, expected);
    EXPECT_EQ(g_console->Row(14), "ABC");
    g_console_visible = 0;
    CloseConsole();
}

}  // namespace
