// fonts.cpp -- font sheets: glyph cells on one line height, left to right.
#include "hgcontent/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hgcontent/pictures.h"
#include "hgcontent/truetype.h"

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
    // condensed face for headings and the battle screen's panels.
    static const std::vector<FontSpec> fonts = {
        {"Times_AA_14", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 16.0f},
        {"Cornerstone_AA_14", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 14.0f},
    };
    return fonts;
}

bool BuildFontSheet(const FontSpec& spec, FontSheet* out, std::string* error) {
    TrueTypeFont font;
    if (!font.Load(spec.source, error)) {
        if (error) *error = std::string(spec.source) + ": " + *error;
        return false;
    }
    const float scale = spec.pixels_per_em / float(font.UnitsPerEm());
    const int baseline = int(std::lround(float(font.Ascender()) * scale));
    const int cell_height = baseline + int(std::lround(float(-font.Descender()) * scale));

    struct Cell {
        int character;
        int width;
        std::vector<uint8_t> coverage;
    };
    std::vector<Cell> cells;
    for (int c = 32; c < 255; ++c) {
        if (c == 127) continue;
        const uint32_t cp = CodePoint(c);
        const int glyph = cp ? font.GlyphIndex(cp) : 0;
        if (!glyph) continue;
        GlyphOutline outline;
        if (!font.Outline(glyph, &outline)) continue;
        // Ink left of the origin moves the glyph right; ink beyond the
        // advance widens the cell, so no glyph is cut.
        const int shift = outline.contours.empty() ? 0 : std::max(0, int(std::ceil(-float(outline.x_min) * scale)));
        int width = int(std::lround(float(outline.advance) * scale));
        if (!outline.contours.empty())
            width = std::max(width, int(std::ceil(float(outline.x_max) * scale)) + shift);
        width = std::max(width, 1);
        cells.push_back({c, width, RasteriseOutline(outline, scale, float(shift), float(baseline), width, cell_height)});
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
