// typeface.h -- glyphs of an outline font drawn by FreeType at one pixel
// size, with its hinting and grey anti-aliasing. The settings are pinned and
// nothing is taken from the machine (no fontconfig, no FREETYPE_PROPERTIES),
// so the same font file gives the same pixels on every run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace content {

// A glyph's coverage (0..255, rows top to bottom) and its metrics in pixels.
struct GlyphImage {
    int advance = 0;
    int left = 0;  // from the pen to the first column of ink
    int top = 0;   // from the baseline up to the first row of ink
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

class Typeface {
public:
    Typeface();
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // False with *error (naming the file) when it cannot be opened as a
    // scalable font with a Unicode map, or FreeType refuses the settings.
    bool Open(const std::string& path, int pixels_per_em, std::string* error);

    // The line's extent around the baseline in whole pixels, as FreeType
    // rounds them at this size.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }  // below the baseline, positive

    // False when the font has no glyph for the code point or cannot draw it.
    bool Render(uint32_t code_point, GlyphImage* out) const;

private:
    struct Handles;
    std::unique_ptr<Handles> ft_;
    int ascent_ = 0, descent_ = 0;
};

}  // namespace content
