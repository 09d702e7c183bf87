// fonts.h -- the screens' bitmap fonts: a picture of every character and its
// glyph table, drawn from free TrueType fonts by FreeType.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace content::fonts {

struct FontSpec {
    const char* name;      // the name the screens load, e.g. "Times_AA_14"
    const char* source;    // the TrueType file
    int pixels_per_em;
    int leading = 0;       // blank rows above the tallest ink of the line
};

// The fonts the screens load.
const std::vector<FontSpec>& GameFonts();
// The game font of that name; null when there is none.
const FontSpec* FindGameFont(const std::string& name);

// A font picture (grey coverage) and its glyph table text.
struct FontSheet {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // rows top to bottom
    std::string table;
};

// The characters with glyphs: the printable ASCII and Windows-1252 ranges
// that the font can show. False with *error when the source cannot be read.
bool BuildFontSheet(const FontSpec& spec, FontSheet* out, std::string* error);

// Writes menus\Fonts\<name>.bmp and .txt for every game font.
bool WriteFonts(const std::string& out);

}  // namespace content::fonts
