// truetype.h -- reading glyph outlines from TrueType fonts and turning them
// into anti-aliased coverage, with our own code so that the pictures made
// from them are the same on every machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct OutlinePoint {
    float x = 0, y = 0;  // font units, y up
    bool on_curve = true;
};
using Contour = std::vector<OutlinePoint>;

struct GlyphOutline {
    int advance = 0;  // font units
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    std::vector<Contour> contours;
};

class TrueTypeFont {
public:
    // False with *error set for a file that is not a TrueType font with
    // glyph outlines, or whose tables do not fit it.
    bool Load(const std::string& path, std::string* error);
    bool Parse(std::vector<uint8_t> bytes, std::string* error);

    int UnitsPerEm() const { return units_per_em_; }
    int Ascender() const { return ascender_; }
    int Descender() const { return descender_; }  // negative
    // The glyph of a Unicode code point (0: none).
    int GlyphIndex(uint32_t code_point) const;
    // False for an index out of range or a malformed glyph.
    bool Outline(int glyph, GlyphOutline* out) const;

private:
    bool OutlineAt(int glyph, int depth, GlyphOutline* out) const;
    uint32_t GlyphOffset(int glyph, uint32_t* length) const;

    std::vector<uint8_t> data_;
    uint32_t glyf_ = 0, glyf_len_ = 0, loca_ = 0, loca_len_ = 0, hmtx_ = 0, hmtx_len_ = 0, cmap4_ = 0;
    int units_per_em_ = 0, ascender_ = 0, descender_ = 0, num_glyphs_ = 0, num_hmetrics_ = 0;
    bool long_loca_ = false;
};

// Coverage of an outline drawn at `scale` pixels per font unit with its
// origin at (origin_x, baseline) of a width x height picture (y down):
// 0..255 per pixel, rows top to bottom.
std::vector<uint8_t> RasteriseOutline(const GlyphOutline& outline, float scale, float origin_x, float baseline,
                                      int width, int height);

}  // namespace content
