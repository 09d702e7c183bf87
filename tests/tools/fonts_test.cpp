// The screens' fonts as FreeType draws them for the content tool: refused
// files, glyphs that are never cut, settings the machine cannot change, and
// the pixels of this FreeType pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hgcontent/fonts.h"
#include "hgcontent/typeface.h"
#include "util/font.h"

namespace {

using namespace content;

const fonts::FontSpec& Game(const char* name) {
    const fonts::FontSpec* spec = fonts::FindGameFont(name);
    if (!spec) throw std::runtime_error(name);
    return *spec;
}

fonts::FontSheet Sheet(const fonts::FontSpec& spec) {
    fonts::FontSheet sheet;
    std::string error;
    EXPECT_TRUE(fonts::BuildFontSheet(spec, &sheet, &error)) << error;
    return sheet;
}

// Each glyph line of a sheet's table.
std::vector<HG_Util::GlyphLine> Lines(const fonts::FontSheet& sheet) {
    std::vector<HG_Util::GlyphLine> lines;
    size_t start = 0;
    while (start < sheet.table.size()) {
        const size_t end = sheet.table.find('\n', start);
        HG_Util::GlyphLine g;
        if (HG_Util::ParseGlyphLine(std::string_view(sheet.table).substr(start, end - start), &g)) lines.push_back(g);
        start = end + 1;
    }
    return lines;
}

TEST(Typeface, FilesThatAreNoFontsAreRefusedWithTheirNames) {
    const std::filesystem::path dir = std::filesystem::path(HG_BINARY_DIR) / "test-output" / "tools_fonts";
    std::filesystem::create_directories(dir);
    const std::string text = (dir / "notes.ttf").string(), empty = (dir / "empty.ttf").string();
    std::ofstream(text) << "not a font at all\n";
    std::ofstream{empty};
    const std::string font = Game("Times_AA_14").source;
    struct Case {
        std::string path;
        int pixels;
        const char* problem;
    } cases[] = {
        {(dir / "missing.ttf").string(), 16, "cannot open the font file"},
        {text, 16, "not a font file FreeType reads"},
        {empty, 16, "not a font file FreeType reads"},
        {font, 0, "cannot be drawn at that size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Typeface face;
        std::string error;
        EXPECT_FALSE(face.Open(c.path, c.pixels, &error));
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        GlyphImage g;
        EXPECT_FALSE(face.Render('A', &g));
    }
    // As `make data` reports it: the sheet is not built and the file is named.
    const fonts::FontSpec missing{"Times_AA_14", cases[0].path.c_str(), 16};
    fonts::FontSheet sheet;
    std::string error;
    EXPECT_FALSE(fonts::BuildFontSheet(missing, &sheet, &error));
    EXPECT_NE(error.find(cases[0].path), std::string::npos) << error;
}

TEST(Typeface, SpacesHaveAnAdvanceAndNoInkAndMissingCharactersNoGlyph) {
    Typeface face;
    std::string error;
    ASSERT_TRUE(face.Open(Game("Times_AA_14").source, 16, &error)) << error;
    GlyphImage g;
    ASSERT_TRUE(face.Render(' ', &g));
    EXPECT_GT(g.advance, 0);
    EXPECT_EQ(g.width, 0);
    EXPECT_TRUE(g.coverage.empty());
    EXPECT_FALSE(face.Render(0xE000, &g));  // private use: no glyph in the font
    EXPECT_FALSE(face.Render(0x10FFFF, &g));
}

// Every character's ink on the sheet is all FreeType drew: the line is tall
// enough for the accents on capitals and the cell wide enough for overhangs.
TEST(FontSheets, NoGlyphIsCut) {
    for (const fonts::FontSpec& spec : fonts::GameFonts()) {
        SCOPED_TRACE(spec.name);
        const fonts::FontSheet sheet = Sheet(spec);
        Typeface face;
        std::string error;
        ASSERT_TRUE(face.Open(spec.source, spec.pixels_per_em, &error)) << error;
        const std::vector<HG_Util::GlyphLine> lines = Lines(sheet);
        ASSERT_GE(lines.size(), 180u);
        for (const HG_Util::GlyphLine& line : lines) {
            // The sheet's characters are Windows-1252; the lines of the
            // ASCII and Latin-1 letters are the same code points.
            if (line.character >= 128 && line.character < 160) continue;
            GlyphImage g;
            ASSERT_TRUE(face.Render(line.character, &g)) << int(line.character);
            long drawn = 0, on_sheet = 0;
            for (uint8_t v : g.coverage) drawn += v;
            for (int y = line.top; y < line.bottom; ++y)
                for (int x = line.left; x < line.right; ++x) on_sheet += sheet.coverage[size_t(y) * sheet.width + x];
            EXPECT_EQ(on_sheet, drawn) << "character " << int(line.character);
            EXPECT_GE(line.right - line.left, g.advance) << "character " << int(line.character);
        }
    }
}

// FreeType reads settings from FREETYPE_PROPERTIES when a program lets it;
// the content tool must not, or each machine could draw other pixels.
TEST(FontSheets, TheEnvironmentDoesNotChangeThePixels) {
    const fonts::FontSpec& spec = Game("Cornerstone_AA_14");
    const fonts::FontSheet plain = Sheet(spec);
    ASSERT_EQ(setenv("FREETYPE_PROPERTIES",
                     "autofitter:no-stem-darkening=0 autofitter:darkening-parameters=500,600,1000,800,1667,800,2333,0 "
                     "truetype:interpreter-version=35",
                     1),
              0);
    const fonts::FontSheet with_env = Sheet(spec);
    unsetenv("FREETYPE_PROPERTIES");
    EXPECT_EQ(with_env.table, plain.table);
    EXPECT_TRUE(with_env.coverage == plain.coverage);
}

uint64_t Digest(const fonts::FontSheet& sheet) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (uint8_t v : sheet.coverage) add(v);
    for (char c : sheet.table) add(uint8_t(c));
    return h;
}

// Pinned to the sheets Debian 12's FreeType 2.12.1 draws with our settings.
// Another FreeType may draw other pixels, and data made with it would differ
// from other machines': if these change, say why in the commit.
TEST(FontSheets, FreeTypesPixelsArePinned) {
    const fonts::FontSheet times = Sheet(Game("Times_AA_14")), heading = Sheet(Game("Cornerstone_AA_14"));
    EXPECT_EQ(times.table.substr(0, times.table.find('\n')),
              "# Times_AA_14: 19 pixels to the line. Lines: +<character> left top right bottom");
    EXPECT_EQ(heading.table.substr(0, heading.table.find('\n')),
              "# Cornerstone_AA_14: 19 pixels to the line. Lines: +<character> left top right bottom");
    // The auto-hinter puts the heading face's capitals on whole rows: the H
    // of the bold face (coverage of half or more) has ten rows of stems on
    // the baseline, with a bar two rows thick, five rows below the cell's
    // top (its blank row of leading over the accents' four).
    const std::vector<HG_Util::GlyphLine> lines = Lines(heading);
    const auto h = std::find_if(lines.begin(), lines.end(), [](const HG_Util::GlyphLine& g) { return g.character == 'H'; });
    ASSERT_NE(h, lines.end());
    ASSERT_EQ(h->right - h->left, 11);
    ASSERT_EQ(h->bottom - h->top, 19);
    const char* const kH[] = {
        "...........", "...........", "...........", "...........", "...........", ".###...##..", ".###...##..",
        ".###...##..", ".###...##..", ".########..", ".########..", ".###...##..", ".###...##..",
        ".###...##..", ".###...##..", "...........", "...........", "...........", "...........",
    };
    for (int y = 0; y < 19; ++y) {
        std::string row;
        for (int x = h->left; x < h->right; ++x)
            row += heading.coverage[size_t(h->top + y) * heading.width + x] >= 128 ? '#' : '.';
        EXPECT_EQ(row, kH[y]) << "row " << y;
    }
    EXPECT_EQ(Digest(times), 5351242722365152105u);
    EXPECT_EQ(Digest(heading), 5076756418128658792u);
}

}  // namespace
