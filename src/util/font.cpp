// font.cpp -- glyph tables, measuring, wrapping and drawing text.
#include "util/font.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "platform/paths.h"
#include "util/bitmap.h"
#include "util/screen_quad.h"
#include "util/numtext.h"

namespace HG_Util {

// Turns a picture and its glyph table into one texture per character, packs these into a layered
// atlas where it can, and measures, wraps and draws text with them. Load searches the list of live
// fonts first; for a new font ReadGlyphTable fills the glyphs and then calls BuildAtlas.
// DrawWrappedText takes lines from TakeLine and passes each to DrawText, which places the glyphs
// and draws them through DrawFromAtlas or one by one. The font list holds plain pointers, not
// references, and the destructor takes a font out of it.
HG_DEFINE_CLASS(Font, Object, "Font")

namespace {

Font* g_fonts = nullptr;
bool g_atlas_drawing = true;
constexpr size_t kLineSeen = 254;  // characters of a table line that count


// A decimal integer after optional blanks; false when there is none. Values
// beyond an int are held at its limits.
bool ReadInt(std::string_view s, size_t* pos, int* out) {
    size_t i = *pos;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    long long v = 0;
    // Held at INT_MAX + 1, so a long run of digits cannot overflow and -2147483648 still comes out
    // exactly.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), (long long)INT_MAX + 1);
    if (negative) v = -v;
    *out = int(std::clamp(v, (long long)INT_MIN, (long long)INT_MAX));
    *pos = i;
    return true;
}

}  // namespace

bool ParseGlyphLine(std::string_view line, GlyphLine* out) {
    if (line.size() > kLineSeen) line = line.substr(0, kLineSeen);
    if (line.size() < 2 || line[0] != '+') return false;
    GlyphLine g;
    // Taken as a raw byte before blanks are skipped, so "+  0 0 5 9" describes the space
    // character.
    g.character = static_cast<unsigned char>(line[1]);
    size_t pos = 2;
    if (!ReadInt(line, &pos, &g.left) || !ReadInt(line, &pos, &g.top) || !ReadInt(line, &pos, &g.right) ||
        !ReadInt(line, &pos, &g.bottom))
        return false;
    *out = g;
    // Text after the fourth number is ignored, and out is written only once all four have been
    // read.
    return true;
}

Font* Font::First() { return g_fonts; }

void Font::SetAtlasDrawing(bool on) { g_atlas_drawing = on; }

Font* Font::Load(const char* name) {
    if (!name) return nullptr;
    for (Font* f = g_fonts; f; f = f->next_)
        if (f->GetName().str() == name) return f;
    std::string picture;
    if (!Texture::LocateFile(std::string(name) + ".bmp", false, &picture) || picture.size() < 3) return nullptr;
    // Swaps the three letters of the extension and keeps the rest of the located path, so the
    // table is read from beside the picture. The size check above keeps this subtraction from
    // wrapping.
    const std::string table_path = picture.substr(0, picture.size() - 3) + "txt";
    std::string table;
    if (!platform::ReadWholeFile(table_path, &table, platform::PathScope::Program)) return nullptr;
    platform::StripCarriageReturns(table);

    // Made only after the table has been read, so a failed load leaves nothing in the list. The
    // links set here are Font's own and separate from Object's list of live objects.
    Font* f = new Font;
    f->next_ = g_fonts;
    if (g_fonts) g_fonts->prev_ = f;
    g_fonts = f;
    f->SetName(String(name));
    f->ReadGlyphTable(table, std::string(name) + ".bmp");
    return f;
}

void Font::ReadGlyphTable(const std::string& table, const std::string& picture) {
    // The picture goes by its game name: the texture cache finds it as Load did.
    int picture_w = 0, picture_h = 0;
    std::string located;
    // Without a picture size every rectangle is cut to nothing below, which leaves a font that has
    // no glyphs and measures every text as 0.
    if (!Texture::LocateFile(picture, false, &located) ||
        !Texture::GetLocatedImageSize(located, &picture_w, &picture_h))
        picture_w = picture_h = 0;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        const std::string_view line(table.data() + start, end - start);
        start = end + 1;
        GlyphLine g;
        if (!ParseGlyphLine(line, &g) || g.character >= kGlyphs) continue;
        Glyph& glyph = glyphs_[g.character];
        // An inverted side zeroes that measure alone. If an earlier line gave this character a
        // texture, the texture stays, and so do the font's maxima.
        if (g.right < g.left || g.bottom < g.top) {
            glyph.width = g.right < g.left ? 0 : glyph.width;
            glyph.height = g.bottom < g.top ? 0 : glyph.height;
            continue;
        }
        // A rectangle reaching beyond the picture is cut to it.
        const int l = std::clamp(g.left, 0, picture_w), r = std::clamp(g.right, 0, picture_w);
        const int t = std::clamp(g.top, 0, picture_h), b = std::clamp(g.bottom, 0, picture_h);
        const int w = r - l, h = b - t;
        // Drops empty rectangles and those outside the picture: left 260 and right 300 in a
        // picture 256 wide are both cut to 256, so w is 0.
        if (w <= 0 || h <= 0) continue;
        glyph.width = w;
        glyph.height = h;
        // Taken before the texture is loaded, so a glyph whose texture fails still counts towards
        // the line spacing.
        max_width_ = std::max(max_width_, w);
        max_height_ = std::max(max_height_, h);
        const int tw = PowerOfTwoAtLeast(w), th = PowerOfTwoAtLeast(h);
        glyph.texture = Texture::LoadLocatedRegion(located, tw, th, Texture::Rect{l, t, r, b},
                                                   Texture::kFontGlyph | Texture::kMaskFile);
        if (glyph.texture) {
            // A glyph 10 wide in a texture 16 wide gets u = 0.625, which keeps the padding out of
            // the drawn quad.
            glyph.u = float(w) / float(tw);
            glyph.v = float(h) / float(th);
        }
    }
    BuildAtlas();
}

// Every early return leaves atlas_ null, and DrawText then draws from the glyph textures. The
// atlas is stored only at the end, when all its layers are filled.
void Font::BuildAtlas() {
    // One layer per glyph texture (characters may share one), all of the
    // largest glyph texture's size. A smaller glyph texture is repeated
    // across its layer: both sides are powers of two, so the layer wraps
    // exactly as the glyph's own texture does, and its texture coordinates
    // are the glyph's own scaled by a power of two, which a float keeps
    // exactly. Filtering then weighs the same texels alike.
    std::vector<const Texture*> layers;
    gfx::SurfaceFormat format = gfx::SurfaceFormat::A8R8G8B8;
    int width = 1, height = 1;
    for (const Glyph& g : glyphs_) {
        if (!g.texture) continue;
        const gfx::Surface* s = g.texture->GetSurface();
        // The copy below takes level 0 of a single layer, so a texture with more than that could
        // not be carried over whole.
        if (!s || s->MipCount() != 1 || s->Layers() != 1) return;
        // The first texture sets the atlas format. Texels are copied as raw bytes, so one texture
        // of another format rules out the atlas.
        if (layers.empty()) format = s->Format();
        else if (s->Format() != format) return;
        if (std::find(layers.begin(), layers.end(), g.texture.Get()) != layers.end()) continue;
        layers.push_back(g.texture.Get());
        width = std::max(width, s->Width());
        height = std::max(height, s->Height());
    }
    if (layers.empty() || int(layers.size()) > gfx::Surface::kMaxLayers) return;
    gfx::SurfaceDesc d;
    d.width = width;
    d.height = height;
    d.format = format;
    d.layers = int(layers.size());
    std::unique_ptr<gfx::Surface> atlas = gfx::Surface::Create(d);
    if (!atlas) return;
    const size_t bpp = size_t(gfx::BytesPerPixel(format));
    gfx::Surface::Locked lk = atlas->Lock(0);
    if (!lk.bits) return;
    for (size_t k = 0; k < layers.size(); ++k) {
        const gfx::Surface* s = layers[k]->GetSurface();
        for (int y = 0; y < height; ++y) {
            // Layers lie one below the other in the locked memory: with height 32, row 5 of layer
            // 2 is row 69.
            uint8_t* row = static_cast<uint8_t*>(lk.bits) + (k * size_t(height) + size_t(y)) * size_t(lk.pitch);
            const uint8_t* from = s->Bits(0) + size_t(y % s->Height()) * size_t(s->Pitch(0));
            // A texture 16 wide fills a row of 64 with four copies. Its width must divide the
            // atlas width, or the last copy would run past the row.
            for (int x = 0; x < width; x += s->Width()) std::memcpy(row + size_t(x) * bpp, from, size_t(s->Width()) * bpp);
        }
    }
    atlas->Unlock(0);
    for (Glyph& g : glyphs_) {
        if (!g.texture) continue;
        // The search cannot miss, because the first loop put the texture of every such glyph into
        // layers.
        g.atlas_layer = int(std::find(layers.begin(), layers.end(), g.texture.Get()) - layers.begin());
        const gfx::Surface* s = g.texture->GetSurface();
        // For u = 0.625 in a texture 16 wide and an atlas 64 wide this gives 0.15625, still 10
        // texels.
        g.atlas_u = g.u * float(s->Width()) / float(width);
        g.atlas_v = g.v * float(s->Height()) / float(height);
    }
    atlas_ = std::move(atlas);
}

Font::~Font() {
    if (prev_) prev_->next_ = next_;
    else if (g_fonts == this) g_fonts = next_;
    if (next_) next_->prev_ = prev_;
}

const Font::Glyph* Font::GetGlyph(unsigned char c) const {
    // The range check comes first because glyphs_ has 255 entries and code 255 would read past its
    // end.
    if (c >= kGlyphs || !glyphs_[c].texture) return nullptr;
    return &glyphs_[c];
}

float Font::MeasureText(std::string_view text, float scale) const {
    int sum = 0;
    for (char ch : text)
        if (const Glyph* g = GetGlyph(static_cast<unsigned char>(ch))) sum += g->width;
    return scale * float(sum);
}

void Font::DrawText(std::string_view text, int x, int y, float scale, int alignment) {
    gfx::Device* dev = kit::EngineDevice();
    if (!dev || text.empty()) return;
    ScreenQuadStates states(dev, ScreenQuadStates::kGlyph, 1);
    const uint32_t colour = PackQuadColor(alpha, red, green, blue);
    float pen = float(x);
    if (alignment == kCentre) pen = float(x) - MeasureText(text, scale) / 2.0f;
    // Each glyph with its pen position, in the order the glyphs are drawn.
    static thread_local std::vector<std::pair<const Glyph*, float>> placed;
    placed.clear();
    if (alignment == kRight) {
        // Runs from the last character to the first and steps the pen back before placing. With x
        // = 100 and widths 8 and 10 at scale 1, the second glyph goes to 90 and the first to 82.
        for (size_t i = text.size(); i-- > 0;) {
            const Glyph* g = GetGlyph(static_cast<unsigned char>(text[i]));
            if (!g) continue;
            pen -= scale * float(g->width);
            placed.push_back({g, pen});
        }
    } else {
        for (char ch : text) {
            const Glyph* g = GetGlyph(static_cast<unsigned char>(ch));
            if (!g) continue;
            placed.push_back({g, pen});
            pen += scale * float(g->width);
        }
    }
    const float top = float(y);
    // The repeated layers match the glyph textures only under wrap addressing; with any other
    // address mode the loop below draws the line.
    if (atlas_ && g_atlas_drawing && StageZeroWraps(*dev)) return DrawFromAtlas(placed, top, scale, colour);
    for (const auto& [g, left] : placed) {
        dev->SetTexture(0, g->texture->GetSurface());
        DrawScreenQuad(dev, left, top, left + scale * float(g->width), top + scale * float(g->height), 0.0f, 0.0f,
                       g->u, g->v, colour);
    }
}

void Font::DrawFromAtlas(const std::vector<std::pair<const Glyph*, float>>& placed, float top, float scale,
                         uint32_t colour) {
    // The field order must match kFvf below: position, colour, then two pairs of texture
    // coordinates, the second of which carries the layer number.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
        float layer, unused;
    };
    static thread_local std::vector<Vertex> vertices;
    static thread_local std::vector<uint16_t> indices;
    // Not tested for null here, since DrawText has already done so before calling.
    gfx::Device* dev = kit::EngineDevice();
    dev->SetTexture(0, atlas_.get());
    // Four vertices a quad make 65536, so the highest index is 65535, the largest that 16 bits
    // hold.
    constexpr size_t kQuadsPerDraw = 16384;  // 16-bit indices
    for (size_t first = 0; first < placed.size(); first += kQuadsPerDraw) {
        vertices.clear();
        indices.clear();
        for (size_t k = first; k < std::min(placed.size(), first + kQuadsPerDraw); ++k) {
            const Glyph& g = *placed[k].first;
            const float x0 = placed[k].second, x1 = x0 + scale * float(g.width);
            const float y0 = top, y1 = top + scale * float(g.height);
            const float layer = float(g.atlas_layer);
            const uint16_t base = uint16_t(vertices.size());
            vertices.push_back({x0, y0, 0.0f, 2.0f, colour, 0.0f, 0.0f, layer, 0.0f});
            vertices.push_back({x1, y0, 0.0f, 2.0f, colour, g.atlas_u, 0.0f, layer, 0.0f});
            vertices.push_back({x0, y1, 0.0f, 2.0f, colour, 0.0f, g.atlas_v, layer, 0.0f});
            vertices.push_back({x1, y1, 0.0f, 2.0f, colour, g.atlas_u, g.atlas_v, layer, 0.0f});
            // Corners 0 to 3 are top left, top right, bottom left and bottom right; the two
            // triangles share the diagonal from 0 to 3.
            for (uint16_t i : {0, 3, 2, 0, 1, 3}) indices.push_back(uint16_t(base + i));
        }
        constexpr uint32_t kFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(2);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kFvf, vertices.data(), uint32_t(vertices.size()),
                                  indices.data(), uint32_t(indices.size()));
    }
}

// Extends the candidate by one word at a time, with the blanks before it, and remembers the last
// one that fits. With every character 10 wide and width 55, "AB CD EF" measures 20, 50 and 80, so
// the line is "AB CD" and the rest "EF". A line feed is a blank like any other and forces no
// break.
void Font::TakeLine(std::string_view text, float scale, int width, std::string* line, std::string* rest) const {
    const float limit = float(width);
    size_t accepted = 0;   // characters of text in the accepted line
    size_t candidate = 0;  // characters of text in the candidate line
    while (candidate < text.size()) {
        if (MeasureText(text.substr(0, candidate), scale) > limit) break;
        accepted = candidate;
        while (candidate < text.size() && IsBlank(text[candidate])) ++candidate;
        while (candidate < text.size() && !IsBlank(text[candidate])) ++candidate;
    }
    // The loop can end at the end of the text with the last candidate still unmeasured, so it is
    // measured here.
    if (MeasureText(text.substr(0, candidate), scale) <= limit) {
        *line = std::string(text.substr(0, candidate));
        *rest = std::string(text.substr(candidate));
        return;
    }
    if (accepted > 0) {
        // The blanks at the break belong to neither line, so the rest starts with a word or is
        // empty.
        size_t after = accepted;
        while (after < text.size() && IsBlank(text[after])) ++after;
        *line = std::string(text.substr(0, accepted));
        *rest = std::string(text.substr(after));
        return;
    }
    // The first word alone is too wide: its longest prefix that fits, at
    // least one character, so that every call takes something.
    size_t cut = 1;
    while (cut + 1 < candidate && MeasureText(text.substr(0, cut + 1), scale) <= limit) ++cut;
    // A path breaks after one of its separators rather than inside a name.
    for (size_t i = cut; i > 1; --i) {
        // With cut at 10, "C:\data\file" is cut back to 8 and gives "C:\data\". A separator that
        // is the very first character is not used.
        if (text[i - 1] == '\\' || text[i - 1] == '/') {
            cut = i;
            break;
        }
    }
    *line = std::string(text.substr(0, cut));
    *rest = std::string(text.substr(cut));
}

int Font::CountWrappedLines(std::string_view text, float scale, int width) const {
    std::string rest(text), line, next;
    int count = 0;
    // Ends because TakeLine removes at least one character from a text that is not empty, even
    // when width is 0 or negative.
    while (!rest.empty()) {
        TakeLine(rest, scale, width, &line, &next);
        rest.swap(next);
        ++count;
    }
    return count;
}

void Font::DrawWrappedText(std::string_view text, int x, int y, float scale, int width, int alignment,
                           int max_lines, int skip_lines) {
    std::string rest(text), line, next;
    int index = 0, drawn = 0;
    while (!rest.empty() && drawn < max_lines) {
        TakeLine(rest, scale, width, &line, &next);
        rest.swap(next);
        if (index++ < skip_lines) continue;
        DrawText(line, x, y, scale, alignment);
        y += max_height_;
        ++drawn;
    }
}

}  // namespace HG_Util
