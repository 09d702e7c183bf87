// font.h -- HG_Util::Font: the bitmap fonts of the screens.
//
// A font is one picture holding every character and a glyph table beside it
// (same name, extension txt) giving each character's rectangle. Each glyph
// becomes its own small texture, white with the picture's red as its alpha,
// so text is drawn in any colour by tinting. Fonts are found by name through
// the texture search folders ("menus\Fonts\"), shared while referenced, and
// draw single lines (left, right-aligned or centred) and word-wrapped text.
//
// A software rasteriser pays for every draw and every texture switch, so a
// line is drawn as one draw from an atlas: a texture array with every glyph
// texture in a layer of its own, drawn to the same pixels as from the glyph
// textures (font.cpp says why). Drawn while a stage-0 texture address is not
// wrap, a line goes glyph by glyph from the glyph textures.
//
// Glyph table lines: '+', the character as a raw byte, then the left, top,
// right and bottom of its rectangle (right and bottom exclusive); every other
// line is a comment. Character codes 0 to 254 have glyphs; 255 has none.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "util/hgstring.h"
#include "util/object.h"
#include "util/refptr.h"
#include "util/texture.h"

namespace gfx {
class Surface;
}

namespace HG_Util {

class Font : public Object {
    HG_DECLARE_CLASS(Font)
public:
    static constexpr int kGlyphs = 255;
    enum Alignment { kLeft = 0, kRight = 1, kCentre = 2 };

    // The shared font of that name (case-sensitive) or one read from
    // <name>.bmp and its glyph table; null when either is missing. The
    // caller takes its own reference.
    static Font* Load(const char* name);
    ~Font() override;

    // One line with the tops of the glyphs at y; alignment 0 starts at x,
    // 1 ends at x, 2 is centred on x.
    void DrawText(std::string_view text, int x, int y, float scale, int alignment);
    // scale x the widths of the characters that have a glyph.
    float MeasureText(std::string_view text, float scale) const;
    // Splits the first display line of a word-wrapped text from the rest.
    void TakeLine(std::string_view text, float scale, int width, std::string* line, std::string* rest) const;
    // Wraps to width, skips skip_lines lines and draws at most max_lines,
    // one unscaled maximum glyph height apart.
    void DrawWrappedText(std::string_view text, int x, int y, float scale, int width, int alignment,
                         int max_lines, int skip_lines);
    int CountWrappedLines(std::string_view text, float scale, int width) const;

    struct Glyph {
        int width = 0, height = 0;
        float u = 0.0f, v = 0.0f;
        RefPtr<Texture> texture;
        int atlas_layer = -1;                    // the glyph's layer of the atlas; -1 when not there
        float atlas_u = 0.0f, atlas_v = 0.0f;  // u and v of the glyph's far corner in its layer
    };
    // The glyph of a character; null for code 255 and for characters without a texture.
    const Glyph* GetGlyph(unsigned char c) const;
    int MaxGlyphWidth() const { return max_width_; }
    int MaxGlyphHeight() const { return max_height_; }

    // The atlas the lines draw from; null when the glyphs did not fit one.
    const gfx::Surface* Atlas() const { return atlas_.get(); }
    // Off, every line goes glyph by glyph as when the atlas cannot serve
    // (the pictures are the same; tests compare the two).
    static void SetAtlasDrawing(bool on);

    // The list of live fonts, newest first.
    static Font* First();
    Font* Next() const { return next_; }

    // Set directly before drawing (0..255). Alpha goes into the vertex
    // colour; a glyph's transparency comes from its texture alone.
    int red = 0, green = 0, blue = 0, alpha = 255;

private:
    Font() = default;
    // Reads the glyph table (text) against the picture (its game name).
    void ReadGlyphTable(const std::string& table, const std::string& picture);
    // Copies every glyph texture into one surface, with its wrap border.
    void BuildAtlas();
    // Screen vertices for the glyphs at their pen positions, one draw.
    void DrawFromAtlas(const std::vector<std::pair<const Glyph*, float>>& placed, float top, float scale,
                       uint32_t colour);

    Glyph glyphs_[kGlyphs];
    int max_width_ = 0, max_height_ = 0;
    std::unique_ptr<gfx::Surface> atlas_;
    Font* prev_ = nullptr;
    Font* next_ = nullptr;
};

// One glyph line of a table: the character and its rectangle. False for a
// comment line and for a line whose four numbers are not all there.
struct GlyphLine {
    unsigned char character = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};
bool ParseGlyphLine(std::string_view line, GlyphLine* out);

}  // namespace HG_Util
