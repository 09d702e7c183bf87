// typeface.cpp -- FreeType with every setting that changes pixels pinned.
#include "hgcontent/typeface.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace content {

namespace {

// FreeType's own auto-hinter in its light mode for every font, whatever
// hints the font carries (Liberation's are thorough, DejaVu Condensed's
// leave its glyphs unhinted): heights snap to whole pixels, widths keep
// their design. Drawn in 256 greys from the outlines, never from embedded
// bitmaps, and without stem darkening.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_BITMAP;
constexpr FT_Bool kNoStemDarkening = 1;

void* Alloc(FT_Memory, long size) { return std::malloc(size_t(size)); }
void Free(FT_Memory, void* block) { std::free(block); }
void* Realloc(FT_Memory, long, long size, void* block) { return std::realloc(block, size_t(size)); }

std::string Problem(FT_Error e) {
    switch (e) {
        case FT_Err_Cannot_Open_Resource: return "cannot open the font file";
        case FT_Err_Unknown_File_Format: return "not a font file FreeType reads";
        case FT_Err_Invalid_File_Format: return "the font file is damaged";
        case FT_Err_Invalid_Pixel_Size: return "the font cannot be drawn at that size";
        default: return "FreeType error " + std::to_string(e);
    }
}

}  // namespace

struct Typeface::Handles {
    FT_MemoryRec_ memory{nullptr, Alloc, Free, Realloc};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Handles() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_Library(library);
    }
};

Typeface::Typeface() = default;
Typeface::~Typeface() = default;

bool Typeface::Open(const std::string& path, int pixels_per_em, std::string* error) {
    auto fail = [&](const std::string& text) {
        ft_.reset();
        if (error) *error = path + ": " + text;
        return false;
    };
    if (pixels_per_em <= 0) return fail(Problem(FT_Err_Invalid_Pixel_Size));
    ft_ = std::make_unique<Handles>();
    // A library of our own rather than FT_Init_FreeType, which would take
    // driver settings from the environment.
    if (FT_Error e = FT_New_Library(&ft_->memory, &ft_->library)) return fail(Problem(e));
    FT_Add_Default_Modules(ft_->library);
    if (FT_Property_Set(ft_->library, "autofitter", "no-stem-darkening", &kNoStemDarkening))
        return fail("this FreeType has no auto-hinter to draw the fonts with");
    if (FT_Error e = FT_New_Face(ft_->library, path.c_str(), 0, &ft_->face)) return fail(Problem(e));
    if (!FT_IS_SCALABLE(ft_->face)) return fail("not an outline font");
    if (FT_Select_Charmap(ft_->face, FT_ENCODING_UNICODE)) return fail("the font has no Unicode map");
    if (FT_Error e = FT_Set_Pixel_Sizes(ft_->face, 0, FT_UInt(pixels_per_em))) return fail(Problem(e));
    const FT_Size_Metrics& m = ft_->face->size->metrics;
    ascent_ = int((m.ascender + 32) >> 6);
    descent_ = int((-m.descender + 32) >> 6);
    return true;
}

bool Typeface::Render(uint32_t code_point, GlyphImage* out) const {
    *out = GlyphImage{};
    if (!ft_) return false;
    const FT_UInt index = FT_Get_Char_Index(ft_->face, code_point);
    if (index == 0 || FT_Load_Glyph(ft_->face, index, kLoadFlags)) return false;
    FT_GlyphSlot slot = ft_->face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return false;
    const FT_Bitmap& b = slot->bitmap;
    if (b.rows > 0 && b.width > 0 && (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.num_grays != 256)) return false;
    out->advance = int((slot->advance.x + 32) >> 6);
    // The bitmap spans the outline's box rounded out to whole pixels; rows
    // and columns left blank by that are dropped, so the box is the ink's.
    // A negative pitch stores the rows bottom up.
    const int rows = int(b.rows), columns = int(b.width);
    auto at = [&](int row, int column) {
        const int stored = b.pitch >= 0 ? row : rows - 1 - row;
        return b.buffer[ptrdiff_t(stored) * std::abs(b.pitch) + column];
    };
    int x0 = columns, y0 = rows, x1 = 0, y1 = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (at(row, column)) {
                x0 = std::min(x0, column);
                x1 = std::max(x1, column + 1);
                y0 = std::min(y0, row);
                y1 = row + 1;
            }
    if (x1 <= x0) return true;  // no ink: a space
    out->left = slot->bitmap_left + x0;
    out->top = slot->bitmap_top - y0;
    out->width = x1 - x0;
    out->height = y1 - y0;
    out->coverage.reserve(size_t(out->width) * size_t(out->height));
    for (int row = y0; row < y1; ++row)
        for (int column = x0; column < x1; ++column) out->coverage.push_back(at(row, column));
    return true;
}

}  // namespace content
