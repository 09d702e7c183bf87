// fonts.cpp -- font sheets: glyph cells on one line height, left to right.
#include "hgcontent/fonts.h"

#include <algorithm>
#include <cstdio>

#include "hgcontent/pictures.h"
#include "hgcontent/typeface.h"

namespace content::fonts {

namespace {

constexpr int kSheetWidth = 512;
constexpr int kGap = 1;  // blank pixels between cells

// Windows-1252's characters 128 to 159 in Unicode; 0 where it has none.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

uint32_t CodePoint(int c) {
    if (c >= 128 && c < 160) return kCp1252High[c - 128];
    return uint32_t(c);
}

}  // namespace

const std::vector<FontSpec>& GameFonts() {
    // Times for the body text of lists, fields and briefings; a bold
    // condensed face for headings and the battle screen's panels. The HUD
    // prints a soldier's name in the heading face at 0.6 from a pixel above
    // his card: a blank row over the accents puts the capitals a pixel
    // inside the card's top edge, and still leaves room for the weapon's
    // name 26 pixels lower.
    static const std::vector<FontSpec> fonts = {
        {"Times_AA_14", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 16, 0},
        {"Cornerstone_AA_14", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 14, 1},
    };
    return fonts;
}

const FontSpec* FindGameFont(const std::string& name) {
    for (const FontSpec& spec : GameFonts())
        if (name == spec.name) return &spec;
    return nullptr;
}

bool BuildFontSheet(const FontSpec& spec, FontSheet* out, std::string* error) {
    Typeface face;
    if (!face.Open(spec.source, spec.pixels_per_em, error)) return false;
    std::vector<std::pair<int, GlyphImage>> glyphs;
    for (int c = 32; c < 255; ++c) {
        if (c == 127) continue;
        const uint32_t cp = CodePoint(c);
        GlyphImage glyph;
        if (cp && face.Render(cp, &glyph)) glyphs.emplace_back(c, std::move(glyph));
    }
    // The line holds FreeType's ascent and descent, and more where the ink
    // of a character reaches beyond them (accents on capitals), so that
    // nothing is cut.
    int baseline = face.Ascent(), below = face.Descent();
    for (const auto& [c, g] : glyphs) {
        if (g.height == 0) continue;
        baseline = std::max(baseline, g.top);
        below = std::max(below, g.height - g.top);
    }
    baseline += spec.leading;
    const int cell_height = baseline + below;

    struct Cell {
        int character;
        int width;
        std::vector<uint8_t> coverage;
    };
    std::vector<Cell> cells;
    for (const auto& [c, g] : glyphs) {
        // The game advances by the cell's width alone: ink left of the pen
        // moves the glyph right and ink beyond the advance widens the cell,
        // so no glyph runs into the next.
        const int shift = std::max(0, -g.left);
        const int width = std::max({g.advance, shift + g.left + g.width, 1});
        Cell cell{c, width, std::vector<uint8_t>(size_t(width) * size_t(cell_height), 0)};
        for (int row = 0; row < g.height; ++row)
            std::copy_n(&g.coverage[size_t(row) * size_t(g.width)], size_t(g.width),
                        &cell.coverage[size_t(baseline - g.top + row) * size_t(width) + size_t(shift + g.left)]);
        cells.push_back(std::move(cell));
    }

    // Rows of cells across the sheet.
    int x = 0, y = 0;
    std::vector<std::pair<int, int>> at;
    for (const Cell& c : cells) {
        if (x + c.width > kSheetWidth) {
            x = 0;
            y += cell_height + kGap;
        }
        at.emplace_back(x, y);
        x += c.width + kGap;
    }
    out->width = kSheetWidth;
    out->height = y + cell_height;
    out->coverage.assign(size_t(out->width) * size_t(out->height), 0);
    char header[160];
    std::snprintf(header, sizeof header,
                  "# %s: %d pixels to the line. Lines: +<character> left top right bottom\n", spec.name,
                  cell_height);
    out->table = header;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        const auto [cx, cy] = at[i];
        for (int row = 0; row < cell_height; ++row)
            std::copy_n(&c.coverage[size_t(row) * size_t(c.width)], size_t(c.width),
                        &out->coverage[size_t(cy + row) * size_t(out->width) + size_t(cx)]);
        char line[64];
        std::snprintf(line, sizeof line, "+%c %d %d %d %d\n", char(c.character), cx, cy, cx + c.width,
                      cy + cell_height);
        out->table += line;
    }
    return true;
}

bool WriteFonts(const std::string& out) {
    for (const FontSpec& spec : GameFonts()) {
        FontSheet sheet;
        std::string error;
        if (!BuildFontSheet(spec, &sheet, &error)) {
            std::fprintf(stderr, "hgcontent: %s\n", error.c_str());
            return false;
        }
        pictures::Picture pic(sheet.width, sheet.height);
        for (size_t i = 0; i < sheet.coverage.size(); ++i) {
            const uint32_t v = sheet.coverage[i];
            pic.pixels[i] = v << 16 | v << 8 | v;
        }
        const std::string base = out + "/menus/Fonts/" + spec.name;
        if (!pictures::WriteBmp(base + ".bmp", pic) || !pictures::WriteText(base + ".txt", sheet.table)) return false;
    }
    return true;
}

}  // namespace content::fonts
