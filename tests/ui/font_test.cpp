// Fonts: glyph tables (including bad lines), measuring, wrapping, sharing.
#include <gtest/gtest.h>

#include <fstream>

#include "ui_support.h"
#include "util/font.h"
#include "util/refptr.h"

namespace {

using HG_Util::Font;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = uitest::CaseFolder("ui_font"); }
    uitest::HeadlessKit kit_;
    std::filesystem::path dir_;
};

TEST_F(FontTest, GlyphTableLinesGiveGlyphsAndBadLinesNone) {
    // A 64 x 32 picture; the table has comments, bad rectangles, a short line,
    // character 255, a duplicate, and a rectangle reaching past the picture.
    uitest::WriteBmp(dir_ / "menus/Fonts/Odd.bmp", uitest::Solid(64, 32, 0xFFFFFF));
    std::string table =
        "# comment\n"
        "A 0 0 5 5\n"
        "+A 0 0 10 16\n"
        "+B 20 0 10 16\n"   // right < left
        "+C 0 0 8\n"        // three numbers
        "+\xff 0 0 8 8\n"   // 255 has no entry
        "+\xe9 0 0 9 12\n"  // a byte above 127
        "+D 0 0 4 4\n+D 0 0 6 6\n"
        "+E 60 20 90 40\n"  // past the right and bottom edges
        "+  40 0 44 16\r\n";
    std::ofstream(dir_ / "menus/Fonts/Odd.txt", std::ios::binary) << table;
    RefPtr<Font> f = Font::Load("Odd");
    ASSERT_TRUE(f);
    const Font::Glyph* a = f->GetGlyph('A');
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(a->height, 16);
    EXPECT_FLOAT_EQ(a->u, 0.625f);
    EXPECT_FLOAT_EQ(a->v, 1.0f);
    EXPECT_EQ(f->GetGlyph('B'), nullptr);
    EXPECT_EQ(f->GetGlyph('C'), nullptr);
    EXPECT_EQ(f->GetGlyph(0xFF), nullptr);
    ASSERT_TRUE(f->GetGlyph(0xE9));
    EXPECT_EQ(f->GetGlyph('D')->width, 6);
    ASSERT_TRUE(f->GetGlyph('E'));
    EXPECT_EQ(f->GetGlyph('E')->width, 4);   // cut at the picture's edge
    EXPECT_EQ(f->GetGlyph('E')->height, 12);
    EXPECT_EQ(f->GetGlyph(' ')->width, 4);
    EXPECT_EQ(f->MaxGlyphWidth(), 10);
    EXPECT_EQ(f->MaxGlyphHeight(), 16);
    // Characters without glyphs, 255 and bytes that are negative as char, measure nothing.
    EXPECT_FLOAT_EQ(f->MeasureText("A\xff\x01" "A", 1.0f), 20.0f);
    EXPECT_FLOAT_EQ(f->MeasureText("\xe9", 0.5f), 4.5f);
    f->DrawText("A\xff\x80\xe9", 10, 10, 1.0f, 0);  // draws without reading outside the table
}

TEST_F(FontTest, LoadingSharesByNameAndMissingFilesGiveNothing) {
    uitest::WriteBlockFont(dir_ / "menus/Fonts", "Block", "ab", 8, 10);
    uitest::WriteBmp(dir_ / "menus/Fonts/NoTable.bmp", uitest::Solid(8, 8, 0));
    RefPtr<Font> a = Font::Load("Block");
    ASSERT_TRUE(a);
    EXPECT_EQ(Font::Load("Block"), a.Get());
    {
        // The cache tells names apart by case; the files are found without regard to it.
        RefPtr<Font> other = Font::Load("block");
        EXPECT_TRUE(other);
        EXPECT_NE(other.Get(), a.Get());
    }
    EXPECT_EQ(Font::Load("NoTable"), nullptr);
    EXPECT_EQ(Font::Load("Missing"), nullptr);
    a.Release();
    EXPECT_EQ(Font::First(), nullptr);  // the list holds no reference
    RefPtr<Font> again = Font::Load("Block");
    EXPECT_TRUE(again);
}

TEST_F(FontTest, WrappingTakesWholeWordsAndCutsOverlongOnes) {
    // Every glyph 8 pixels wide.
    uitest::WriteBlockFont(dir_ / "menus/Fonts", "Eight", "abcdefghijklmnopqrstuvwxyz .\\/", 8, 10);
    RefPtr<Font> f = Font::Load("Eight");
    ASSERT_TRUE(f);
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"abc def", 24, {"abc", "def"}},           // the blank belongs to neither line
        {"abc def", 56, {"abc def"}},
        {"abc def ghi", 60, {"abc def", "ghi"}},
        {"abcdefghij", 32, {"abcd", "efgh", "ij"}},  // cut at the longest prefix that fits
        {"ab", 3, {"a", "b"}},                       // not one character fits: one anyway
        {"  ab", 16, {"  ", "ab"}},
        {"ab   cd", 16, {"ab", "cd"}},
        // An overlong path breaks after a separator, not inside a name.
        {"abc\\defg\\hi.scn", 64, {"abc\\", "defg\\", "hi.scn"}},
        {"ab/cdef/gh", 56, {"ab/", "cdef/gh"}},
        {"ab cdef/ghijklmn", 48, {"ab", "cdef/", "ghijkl", "mn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines;
        std::string rest = c.text, line, next;
        while (!rest.empty()) {
            f->TakeLine(rest, 1.0f, c.width, &line, &next);
            lines.push_back(line);
            rest = next;
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(f->CountWrappedLines(c.text, 1.0f, c.width), int(c.lines.size()));
    }
    EXPECT_EQ(f->CountWrappedLines("abc def", 0.5f, 28), 1);
}

TEST(GlyphLine, ParsesWithinTheLine) {
    HG_Util::GlyphLine g;
    EXPECT_TRUE(HG_Util::ParseGlyphLine("+x 1 2 3 4", &g));
    EXPECT_EQ(g.character, 'x');
    EXPECT_EQ(g.bottom, 4);
    EXPECT_TRUE(HG_Util::ParseGlyphLine("++  -5\t6 +7 99999999999", &g));
    EXPECT_EQ(g.left, -5);
    EXPECT_EQ(g.bottom, 2147483647);
    for (const char* bad : {"", "+", "+x", "+x 1 2 3", "+x 1 2 3 -", "x 1 2 3 4", "+x a 2 3 4"})
        EXPECT_FALSE(HG_Util::ParseGlyphLine(bad, &g)) << bad;
    // Only 254 characters of a line count.
    std::string long_line = "+x" + std::string(250, ' ') + "1 2 3 4";
    EXPECT_FALSE(HG_Util::ParseGlyphLine(long_line, &g));
}

}  // namespace
