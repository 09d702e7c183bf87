// texture_manager.cpp -- the environment's textures and the search paths.
#include "world/texture_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/kit/image.h"
#include "platform/kit/texture.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/env_stream.h"

namespace {

// Turns image files, pixel arrays and stored 16-bit pixels into device surfaces, each held by a
// reference-counted record on one linked list. SetDevice has to come first, because MakeSurface
// gives nothing until a pixel format has been chosen there. A loader gets its surface from
// MakeSurface, hands it to NewRecord, which lists and counts it, and then writes the pixels under
// a lock. Unlink and Forget undo those two halves, for Release, the destructor and failed loads
// alike. The search paths are one table for the whole process, shared by all managers and passed
// on to the kit.
struct SearchPaths {
    std::array<std::string, TextureManager::kMaxSearchPaths> entry;
    // Eight table entries and a ninth that SetTextureSearchPaths empties.
    int count = 9;
};

SearchPaths& Paths() {
    // Built at the first call, so a manager constructed during static initialisation already finds
    // its table.
    static SearchPaths paths;
    return paths;
}

const char* const kFullResolution[8] = {
    "textures\\",          "textures\\effects\\", "menus\\",         "textures\\buildings\\",
    "textures\\Interface\\", "textures\\Models\\",  "textures\\Sky\\", "textures\\Trees\\",
};
// Entry 2 is the same in both tables, so menu images do not change with the resolution level.
const char* const kLowResolution[8] = {
    "textureslr\\",          "textureslr\\effects\\", "menus\\",           "textureslr\\buildings\\",
    "textureslr\\Interface\\", "textureslr\\Models\\",  "textureslr\\Sky\\", "textureslr\\Trees\\",
};

// The length test comes first and keeps b[i] within its string. Only A to Z are folded, whatever
// the locale; other bytes must match exactly.
bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The bytes of the first of the candidates that opens, and its game path.
bool ReadFirst(const std::vector<std::string>& candidates, std::string* bytes, std::string* found) {
    // The order of the candidates is their priority. When none opens, *found keeps its old value.
    for (const std::string& c : candidates) {
        if (platform::ReadWholeFile(c, bytes, platform::PathScope::Data)) {
            *found = c;
            return true;
        }
    }
    return false;
}

bool DecodeBmp(const std::string& bytes, kit::Image* img) {
    std::string error;
    return kit::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img, &error);
}

// "name.bmp" -> "name_MIP<n>.bmp": the last four characters give way.
std::string MipName(const std::string& path, int n) {
    // For n = 2, "textures\oak.bmp" gives "textures\oak_MIP2.bmp". The last four characters go
    // whatever they are; a shorter path is kept whole.
    std::string base = path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
    return base + "_MIP" + std::to_string(n) + ".bmp";
}

// Counts the levels down to 1 x 1. For 64 x 16 they are 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1,
// so 7; the max keeps the shorter side from reaching 0.
int MaxMipCount(int w, int h) {
    int n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2), h = std::max(1, h / 2);
        ++n;
    }
    return n;
}

void Store(uint8_t* row, int x, int bytes_per_pixel, uint32_t px) {
    // Any size other than 2 is written as four bytes. memcpy spares the row from having to be
    // aligned for the wider type.
    if (bytes_per_pixel == 2) {
        const uint16_t v = uint16_t(px);
        std::memcpy(row + size_t(x) * 2, &v, 2);
    } else {
        std::memcpy(row + size_t(x) * 4, &px, 4);
    }
}

// Writes an image (0x00RRGGBB, scaled to the level by nearest texel when the
// sizes differ) into one level of a surface.
bool WriteImage(gfx::Surface* s, int level, const gfx::PixelFormat& pf, const kit::Image& img,
                const kit::Image* alpha, int flags) {
    gfx::Surface::Locked lk = s->Lock(level);
    if (!lk.bits) return false;
    const gfx::ChannelLayout cl = gfx::LayoutOf(pf);
    const int bpp = int(pf.bit_count / 8);
    for (int y = 0; y < lk.height; ++y) {
        // The pitch is in bytes and may be more than the width times the pixel size, so rows are
        // stepped by it.
        uint8_t* row = static_cast<uint8_t*>(lk.bits) + size_t(y) * size_t(lk.pitch);
        // The product is taken in 64 bits, and as y is below lk.height the result stays below
        // img.height. With 4 image rows on 8 level rows, y = 5 reads row 5 * 4 / 8 = 2.
        const int sy = int(int64_t(y) * img.height / lk.height);
        for (int x = 0; x < lk.width; ++x) {
            const int sx = int(int64_t(x) * img.width / lk.width);
            const uint32_t c = img.At(sx, sy);
            const uint32_t r = (c >> 16) & 255u, g = (c >> 8) & 255u, b = c & 255u;
            uint32_t px;
            if ((flags & TextureManager::kAlpha) && (flags & TextureManager::kAlphaFromRed)) {
                px = gfx::PackPixel(cl, 255, 255, 255, r);
            } else if (flags & TextureManager::kOneBitAlpha) {
                // Packed with alpha 0 first, so that px holds colour bits alone. A colour whose
                // bits all drop out in this format stays 0 and transparent, just as black does;
                // any other is packed again with its alpha set.
                px = gfx::PackPixel(cl, r, g, b, 0);
                if (px != 0) px = gfx::PackPixel(cl, r, g, b, 255);
            } else if ((flags & TextureManager::kAlpha) && alpha) {
                // The alpha image is scaled by its own size, so it need not match the colour
                // image.
                const int ax = int(int64_t(x) * alpha->width / lk.width);
                const int ay = int(int64_t(y) * alpha->height / lk.height);
                px = gfx::PackPixel(cl, r, g, b, (alpha->At(ax, ay) >> 16) & 255u);
            } else {
                px = gfx::PackPixel(cl, r, g, b, 255);
            }
            Store(row, x, bpp, px);
        }
    }
    s->Unlock(level);
    return true;
}

}  // namespace

TextureManager::TextureManager() {
    // The table belongs to the process, so constructing another manager puts everyone's paths back
    // to full resolution.
    SearchPaths& p = Paths();
    for (std::string& e : p.entry) e.clear();
    p.count = 9;
    SetTextureSearchPaths(1);
}

TextureManager::~TextureManager() {
    // Unlink moves head_ on, which is what ends this loop. Reference counts are ignored, so
    // pointers still held elsewhere are dead afterwards.
    while (TextureRecord* t = head_) {
        platform::DebugPrintf("TextureManager Destructor: Warning, cleaning up unreleased texture: %s\n",
                              t->name.c_str());
        // Released once per remaining reference: the record goes.
        Unlink(t);
        Forget(t);
        delete t;
    }
}

void TextureManager::SetDevice(gfx::Device* device) {
    device_ = device;
    // Cleared before the search, so that a null device, or one lacking a kind, leaves that format
    // marked absent.
    opaque_ = one_bit_ = alpha_ = Format{};
    if (device) {
        for (const gfx::PixelFormat& pf : device->EnumTextureFormats()) {
            if (!(pf.flags & gfx::PixelFormat::kRgb) || pf.bit_count != 16) continue;
            if (pf.flags & (gfx::PixelFormat::kFourCC | gfx::PixelFormat::kLuminance | gfx::PixelFormat::kBumpDuDv))
                continue;
            // A mask with one bit set gives 0 when ANDed with itself less one: 0x8000 & 0x7FFF is
            // 0, so one-bit alpha, while 0xF000 & 0xEFFF is 0xE000, so many-bit.
            if (!(pf.flags & gfx::PixelFormat::kAlphaPixels) || pf.a_mask == 0) opaque_ = {pf, true};
            else if ((pf.a_mask & (pf.a_mask - 1)) == 0) one_bit_ = {pf, true};
            else alpha_ = {pf, true};
        }
    }
    ready_ = device != nullptr;
}

const TextureManager::Format& TextureManager::FormatFor(int flags) const {
    // One-bit alpha wins when both alpha flags are set.
    if (flags & kOneBitAlpha) return one_bit_;
    if (flags & kAlpha) return alpha_;
    return opaque_;
}

std::unique_ptr<gfx::Surface> TextureManager::MakeSurface(int width, int height, int flags, int mip_count) const {
    const Format& f = FormatFor(flags);
    gfx::SurfaceFormat format;
    // An absent format ends here, and each loader takes the null surface as its failure.
    if (!f.present || !gfx::FormatFromPixelFormat(f.pf, &format)) return nullptr;
    gfx::SurfaceDesc d;
    d.width = width;
    d.height = height;
    d.format = format;
    d.texture = !(flags & kPlainSurface);
    d.managed = d.texture;
    // Levels beyond 1 x 1 are cut off: a 4 x 4 image with five mip files asks for 6 and gets 3.
    d.mip_count = std::min(mip_count, MaxMipCount(width, height));
    d.texture_stage = (flags & kStage1) ? 1 : (flags & kStage2) ? 2 : 0;
    return gfx::Surface::Create(d);
}

TextureRecord* TextureManager::NewRecord(TextureRecord* reload, const std::string& name, int flags,
                                         std::unique_ptr<gfx::Surface> surface) {
    // A refilled record keeps its place in the list and its reference count, so pointers to it
    // stay good. Its old surface must have gone through Forget already, or the totals below would
    // count it twice.
    TextureRecord* t = reload;
    if (!t) {
        t = new TextureRecord;
        t->ref_count = 1;
        t->next = head_;
        if (head_) head_->prev = t;
        head_ = t;
    }
    t->width = surface->Width();
    t->height = surface->Height();
    t->pitch = t->width;
    t->name = name.substr(0, kMaxNameLength);
    t->flags = flags;
    const gfx::ChannelLayout cl = gfx::LayoutOf(gfx::DescribeFormat(surface->Format()));
    t->red_bits = cl.r_bits, t->red_shift = cl.r_shift;
    t->green_bits = cl.g_bits, t->green_shift = cl.g_shift;
    t->blue_bits = cl.b_bits, t->blue_shift = cl.b_shift;
    t->surface = std::move(surface);
    ++texture_count_;
    // Two bytes a pixel for the top level alone; mip levels are not counted. Forget subtracts the
    // same product, so width and height must not change in between.
    texture_bytes_ += int64_t(t->width) * t->height * 2;
    return t;
}

void TextureManager::Unlink(TextureRecord* t) {
    if (t->prev) t->prev->next = t->next;
    else if (head_ == t) head_ = t->next;
    if (t->next) t->next->prev = t->prev;
    // With both links cleared, unlinking the record a second time changes nothing.
    t->prev = t->next = nullptr;
}

// Takes the record's surface out of the statistics and drops it.
void TextureManager::Forget(TextureRecord* t) {
    // No surface means the record is already out of the totals. Load relies on this when a record
    // whose last refill failed is refilled again.
    if (!t->surface) return;
    --texture_count_;
    texture_bytes_ -= int64_t(t->width) * t->height * 2;
    t->surface.reset();
}

TextureRecord* TextureManager::Load(const char* name, const char* alpha_file, int flags, TextureRecord* reload) {
    // The one early return that leaves a reload record's surface in place.
    if (!name) return reload;
    // This comes before the file is looked for, so a failed refill leaves the record listed but
    // without a surface.
    if (reload) Forget(reload);
    // A record being refilled is never shared: it would find itself.
    if (!(flags & kAlwaysNew) && !reload) {
        // The name alone decides. The flags and alpha file of this call are not compared, so a
        // caller who wants another variant of a loaded file needs kAlwaysNew.
        for (TextureRecord* t = head_; t; t = t->next) {
            if (SameName(t->name, name)) {
                ++t->ref_count;
                return t;
            }
        }
    }
    // The name as given is tried before any search path.
    std::vector<std::string> candidates{name};
    for (int i = 0; i < SearchPathCount(); ++i) candidates.push_back(SearchPath(i) + name);
    std::string bytes, found;
    if (!ReadFirst(candidates, &bytes, &found)) {
        platform::DebugPrintf("TextureManager::Load() - File not found: %s\n", name);
        return reload;
    }
    std::vector<kit::Image> mips;
    if (flags & kMipFiles) {
        std::string mip_bytes;
        // File n fills level n - 1, the main file being level 0. The first number that is missing
        // or does not decode ends the run: with _MIP2 and _MIP4 alone, one level is taken.
        // Starting from found keeps the levels in the main file's folder.
        for (int n = 2;; ++n) {
            if (!platform::ReadWholeFile(MipName(found, n), &mip_bytes, platform::PathScope::Data)) break;
            kit::Image m;
            if (!DecodeBmp(mip_bytes, &m)) break;
            mips.push_back(std::move(m));
        }
        // The record stores these flags, so there kMipFiles means that mip files were really read.
        if (mips.empty()) flags &= ~kMipFiles;
    }
    kit::Image img;
    if (!DecodeBmp(bytes, &img)) {
        platform::DebugPrintf("TextureManager::Load() - failed on bitmap file: %s (w,h = %d,%d)\n", name, 0, 0);
        return reload;
    }
    kit::Image alpha_img;
    const kit::Image* alpha = nullptr;
    // A missing or undecodable alpha file does not fail the load: alpha stays null and WriteImage
    // makes the pixels opaque.
    if ((flags & kAlpha) && !(flags & kAlphaFromRed) && alpha_file && *alpha_file) {
        std::vector<std::string> alpha_candidates{alpha_file};
        for (int i = 0; i < SearchPathCount(); ++i) alpha_candidates.push_back(SearchPath(i) + alpha_file);
        std::string alpha_bytes, alpha_found;
        if (ReadFirst(alpha_candidates, &alpha_bytes, &alpha_found) && DecodeBmp(alpha_bytes, &alpha_img))
            alpha = &alpha_img;
    }
    std::unique_ptr<gfx::Surface> surface = MakeSurface(img.width, img.height, flags, int(mips.size()) + 1);
    if (!surface) {
        platform::DebugPrintf("TextureManager::Load() - failed on bitmap file: %s (w,h = %d,%d)\n", name,
                              img.width, img.height);
        // From here on failure gives nullptr for a reload too. That record stays listed, and its
        // references are still to be released.
        return nullptr;
    }
    const bool was_reload = reload != nullptr;
    TextureRecord* t = NewRecord(reload, name, flags, std::move(surface));
    const gfx::PixelFormat pf = gfx::DescribeFormat(t->surface->Format());
    if (!WriteImage(t->surface.get(), 0, pf, img, alpha, flags)) {
        platform::DebugPrintf("TextureManager::Load() - Lock() failed on bitmap file: %s (w,h = %d,%d)\n", name,
                              img.width, img.height);
        Forget(t);
        // Only a record made by this call is deleted; a refilled one has other holders.
        if (!was_reload) {
            Unlink(t);
            delete t;
        }
        return nullptr;
    }
    // MakeSurface was asked for at most one level more than there are files, which keeps level - 1
    // inside mips.
    for (int level = 1; level < t->surface->MipCount(); ++level)
        WriteImage(t->surface.get(), level, pf, mips[size_t(level - 1)], nullptr, flags);
    return t;
}

TextureRecord* TextureManager::MakeTextureFromArray(const uint32_t* pixels, int row_length, int width, int height,
                                                    int used_width, int used_height, int flags) {
    std::unique_ptr<gfx::Surface> surface;
    // The row length need only cover the columns that are read. With width 256 and used width 200,
    // a row length of 200 will do.
    if (pixels && row_length >= std::min(width, used_width)) surface = MakeSurface(width, height, flags, 1);
    if (!surface) {
        platform::DebugPrintf("TextureManager::MakeTextureFromArray() - failed (w,h=%d,%d).\n", width, height);
        return nullptr;
    }
    kit::Image img;
    img.width = width;
    img.height = height;
    // Filled with 0 first, so the part past the used area needs no loop of its own; with
    // kOneBitAlpha it comes out transparent.
    img.pixels.assign(size_t(width) * size_t(height), 0u);
    for (int y = 0; y < std::min(height, used_height); ++y)
        for (int x = 0; x < std::min(width, used_width); ++x)
            img.pixels[size_t(y) * size_t(width) + size_t(x)] = pixels[size_t(y) * size_t(row_length) + size_t(x)];
    // All array textures carry this one name, and each call makes its own record.
    TextureRecord* t = NewRecord(nullptr, kArrayName, flags, std::move(surface));
    WriteImage(t->surface.get(), 0, gfx::DescribeFormat(t->surface->Format()), img, nullptr, flags);
    return t;
}

TextureRecord* TextureManager::Load16GeneratedTexture(EnvFileStream* stream) {
    int32_t size[2] = {0, 0};
    if (!stream || !stream->Read(size, sizeof size)) return nullptr;
    const int w = size[0], h = size[1];
    // Checked before the buffer is allocated, so a damaged size cannot ask for more than the
    // stream holds. The product is taken in 64 bits; 256 x 256 needs 131072 bytes left.
    if (w < 1 || h < 1 || w > gfx::Surface::kMaxSide || h > gfx::Surface::kMaxSide ||
        int64_t(w) * h * 2 > stream->Remaining()) {
        platform::DebugPrintf("TextureManager::Load16GeneratedTexture() - bad stored texture (w,h = %d,%d).\n", w, h);
        return nullptr;
    }
    std::vector<uint16_t> stored(size_t(w) * size_t(h));
    // Read before the surface is made, so that a missing format still leaves the stream just past
    // this texture.
    if (!stream->Read(stored.data(), int64_t(stored.size()) * 2)) return nullptr;
    std::unique_ptr<gfx::Surface> surface = MakeSurface(w, h, kStage1, 1);
    if (!surface) return nullptr;
    TextureRecord* t = NewRecord(nullptr, kStoredName, kStage1, std::move(surface));
    gfx::Surface::Locked lk = t->surface->Lock(0);
    const gfx::ChannelLayout cl = gfx::LayoutOf(gfx::DescribeFormat(t->surface->Format()));
    const int bpp = gfx::BytesPerPixel(t->surface->Format());
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(lk.bits) + size_t(y) * size_t(lk.pitch);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = stored[size_t(y) * size_t(w) + size_t(x)];
            // 5-6-5 widened to 8 bits by repeating the top bits, so that the
            // device's own 5-6-5 gets the stored value back exactly.
            const uint32_t r5 = p >> 11, g6 = (p >> 5) & 63u, b5 = p & 31u;
            // A stored red of 17 becomes 136 | 4 = 140, whose top five bits are 17 again; 31
            // becomes 248 | 7 = 255, full brightness.
            Store(row, x, bpp, gfx::PackPixel(cl, r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2, 255));
        }
    }
    t->surface->Unlock(0);
    return t;
}

bool TextureManager::Release(TextureRecord* texture) {
    if (!texture) return false;
    // True says that a reference was dropped, not that the record still exists.
    if (--texture->ref_count > 0) return true;
    Unlink(texture);
    Forget(texture);
    delete texture;
    return true;
}

void TextureManager::SetTextureSearchPaths(int level) {
    SearchPaths& p = Paths();
    // Any other level leaves the entries alone and only hands them to the kit again.
    if (level == 1 || level == 0) {
        const char* const* table = level == 1 ? kFullResolution : kLowResolution;
        for (int i = 0; i < 8; ++i) p.entry[size_t(i)] = table[i];
        // An empty entry puts nothing before the name, so a search ends with the name as given.
        p.entry[8].clear();
    }
    ApplyTextureSearchPaths();
}

void TextureManager::ApplyTextureSearchPaths() {
    const SearchPaths& p = Paths();
    std::string joined;
    for (int i = 0; i < p.count; ++i) {
        if (i) joined += ';';
        joined += p.entry[size_t(i)];
    }
    kit::Texture::SetImagePath(joined);
}

int TextureManager::SearchPathCount() { return Paths().count; }

std::string TextureManager::SearchPath(int index) {
    // The limit is the table's size and not the count, so the entries past the count can be read
    // as well.
    if (index < 0 || index >= kMaxSearchPaths) return {};
    return Paths().entry[size_t(index)];
}

FILE* TextureManager::OpenOnSearchPaths(const char* name) {
    if (!name) return nullptr;
    // Unlike Load, this does not try the bare name first. The caller owns the returned file and
    // must close it.
    for (int i = 0; i < SearchPathCount(); ++i) {
        if (FILE* f = platform::OpenFile(SearchPath(i) + name, "rb", platform::PathScope::Data)) return f;
    }
    return nullptr;
}
