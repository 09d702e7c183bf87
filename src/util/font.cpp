// font.cpp -- glyph tables, measuring, wrapping and drawing text.
#include "util/font.h"

#include <algorithm>
#include <climits>

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/paths.h"
#include "util/bitmap.h"
#include "util/screen_quad.h"
#include "util/numtext.h"

namespace HG_Util {

HG_DEFINE_CLASS(Font, Object, "Font")

namespace {

Font* g_fonts = nullptr;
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
    g.character = static_cast<unsigned char>(line[1]);
    size_t pos = 2;
    if (!ReadInt(line, &pos, &g.left) || !ReadInt(line, &pos, &g.top) || !ReadInt(line, &pos, &g.right) ||
        !ReadInt(line, &pos, &g.bottom))
        return false;
    *out = g;
    return true;
}

Font* Font::First() { return g_fonts; }

Font* Font::Load(const char* name) {
    if (!name) return nullptr;
    for (Font* f = g_fonts; f; f = f->next_)
        if (f->GetName().str() == name) return f;
    std::string picture;
    if (!Texture::LocateFile(std::string(name) + ".bmp", false, &picture) || picture.size() < 3) return nullptr;
    const std::string table_path = picture.substr(0, picture.size() - 3) + "txt";
    std::string table;
    if (!platform::ReadWholeFile(table_path, &table, platform::PathScope::Program)) return nullptr;
    platform::StripCarriageReturns(table);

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
        if (g.right < g.left || g.bottom < g.top) {
            glyph.width = g.right < g.left ? 0 : glyph.width;
            glyph.height = g.bottom < g.top ? 0 : glyph.height;
            continue;
        }
        // A rectangle reaching beyond the picture is cut to it.
        const int l = std::clamp(g.left, 0, picture_w), r = std::clamp(g.right, 0, picture_w);
        const int t = std::clamp(g.top, 0, picture_h), b = std::clamp(g.bottom, 0, picture_h);
        const int w = r - l, h = b - t;
        if (w <= 0 || h <= 0) continue;
        glyph.width = w;
        glyph.height = h;
        max_width_ = std::max(max_width_, w);
        max_height_ = std::max(max_height_, h);
        const int tw = PowerOfTwoAtLeast(w), th = PowerOfTwoAtLeast(h);
        glyph.texture = Texture::LoadLocatedRegion(located, tw, th, Texture::Rect{l, t, r, b},
                                                   Texture::kFontGlyph | Texture::kMaskFile);
        if (glyph.texture) {
            glyph.u = float(w) / float(tw);
            glyph.v = float(h) / float(th);
        }
    }
}

Font::~Font() {
    if (prev_) prev_->next_ = next_;
    else if (g_fonts == this) g_fonts = next_;
    if (next_) next_->prev_ = prev_;
}

const Font::Glyph* Font::GetGlyph(unsigned char c) const {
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
    const float top = float(y);
    auto draw = [&](const Glyph& g, float left) {
        dev->SetTexture(0, g.texture->GetSurface());
        DrawScreenQuad(dev, left, top, left + scale * float(g.width), top + scale * float(g.height), 0.0f, 0.0f, g.u,
                       g.v, colour);
    };
    if (alignment == kRight) {
        for (size_t i = text.size(); i-- > 0;) {
            const Glyph* g = GetGlyph(static_cast<unsigned char>(text[i]));
            if (!g) continue;
            pen -= scale * float(g->width);
            draw(*g, pen);
        }
    } else {
        for (char ch : text) {
            const Glyph* g = GetGlyph(static_cast<unsigned char>(ch));
            if (!g) continue;
            draw(*g, pen);
            pen += scale * float(g->width);
        }
    }
}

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
    if (MeasureText(text.substr(0, candidate), scale) <= limit) {
        *line = std::string(text.substr(0, candidate));
        *rest = std::string(text.substr(candidate));
        return;
    }
    if (accepted > 0) {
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
    *line = std::string(text.substr(0, cut));
    *rest = std::string(text.substr(cut));
}

int Font::CountWrappedLines(std::string_view text, float scale, int width) const {
    std::string rest(text), line, next;
    int count = 0;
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
