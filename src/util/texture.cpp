// texture.cpp -- the HG_Util texture loader.
#include "util/texture.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/constants.h"

namespace HG_Util {

HG_DEFINE_CLASS(Texture, Object, "Texture")

namespace {

// One picture held in memory with the path it came from. The colour and
// mask buffers each remember their file, so the tiles of one bitmap and the
// glyphs of one font read their file once.
struct ImageBuffer {
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

struct SizeRecord {
    int width = 0;
    int height = 0;
    bool ok = false;
};

// A region texture's finished levels, kept after the texture goes: the
// screens release their pictures when they close and build the same ones
// when they open again. Files are read once a run (the size records and the
// decoded picture above are never read again either), so what was built
// from a file stays what the file gives.
struct KeptRegion {
    std::vector<std::vector<uint8_t>> levels;
    size_t bytes = 0;
    uint64_t last_use = 0;
};
constexpr size_t kKeptRegionBudget = size_t(64) << 20;

struct Loader {
    gfx::Device* device = nullptr;
    gfx::PixelFormat plain, one_bit, alpha;
    bool have_plain = false, have_one_bit = false, have_alpha = false;
    Texture* head = nullptr;
    ImageBuffer colour, mask;
    std::map<std::string, SizeRecord> sizes;  // by located path
    std::map<std::string, KeptRegion> kept;    // by KeptKey
    size_t kept_bytes = 0;
    uint64_t kept_clock = 0;
    bool high_detail = true;
    // The newest texture of each name, as a walk of the list from its head
    // finds it: a screen looks up every tile and glyph it opens by name
    // among hundreds of textures.
    std::map<std::string, Texture*> by_name;
};

Loader& L() {
    static Loader loader;
    return loader;
}

// Takes the device's 16-bit formats; the last of each kind wins.
bool Initialise() {
    Loader& l = L();
    gfx::Device* dev = kit::EngineDevice();
    if (!dev) return false;
    if (dev == l.device) return true;
    l.device = dev;
    l.have_plain = l.have_one_bit = l.have_alpha = false;
    for (const gfx::PixelFormat& pf : dev->EnumTextureFormats()) {
        if (!(pf.flags & gfx::PixelFormat::kRgb) || pf.bit_count != 16) continue;
        if (pf.flags & (gfx::PixelFormat::kFourCC | gfx::PixelFormat::kLuminance | gfx::PixelFormat::kBumpDuDv))
            continue;
        if (!(pf.flags & gfx::PixelFormat::kAlphaPixels) || pf.a_mask == 0) {
            l.plain = pf, l.have_plain = true;
        } else if ((pf.a_mask & (pf.a_mask - 1)) == 0) {
            l.one_bit = pf, l.have_one_bit = true;
        } else {
            l.alpha = pf, l.have_alpha = true;
        }
    }
    return true;
}

// Names from the program and the data are confined to the data folder; a
// located path is already resolved there and is opened as it stands.
bool Opens(const std::string& path, platform::PathScope scope = platform::PathScope::Data) {
    FILE* f = platform::OpenFile(path, "rb", scope);
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Reads a located picture into a buffer unless the buffer holds it already.
bool ReadInto(ImageBuffer* buf, const std::string& path, std::string* why = nullptr) {
    if (buf->path == path && !path.empty()) return true;
    std::string bytes, error;
    kit::Image img;
    if (!platform::ReadWholeFile(path, &bytes, platform::PathScope::Program, &error) ||
        !kit::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &img, &error) ||
        img.width > Texture::kMaxWidth || img.height > Texture::kMaxHeight) {
        if (why) *why = error.empty() ? "larger than a texture may be" : error;
        buf->path.clear();
        return false;
    }
    buf->path = path;
    buf->width = img.width;
    buf->height = img.height;
    buf->pixels.resize(img.pixels.size());
    for (size_t i = 0; i < img.pixels.size(); ++i) buf->pixels[i] = img.pixels[i] & 0x00FFFFFFu;
    return true;
}

// A texture that cannot be had draws untextured, which shows only as a white
// or missing surface: its name goes to the log, once a run.
void ReportUnusable(const std::string& name, const std::string& why) {
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        platform::DebugPrintf("Texture::Load() - %s: %s; drawn untextured\n", name.c_str(), why.c_str());
}

std::string WithoutExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// Writes a rectangle of the colour buffer (and the mask buffer's red for
// kMaskFile) into one level of a surface; outside the rectangle is black.
void CopyPixels(gfx::Surface* s, int level, const gfx::PixelFormat& pf, int left, int top, int rw, int rh,
                unsigned flags) {
    const Loader& l = L();
    gfx::Surface::Locked lk = s->Lock(level);
    if (!lk.bits) return;
    const gfx::ChannelLayout cl = gfx::LayoutOf(pf);
    const int bpp = int(pf.bit_count / 8);
    // Each channel's bits by its 8-bit value, as PackPixel places them: a
    // full-screen picture is a million pixels.
    uint32_t put[4][256];
    for (uint32_t v = 0; v < 256; ++v) {
        put[0][v] = gfx::PackPixel(cl, v, 0, 0, 0);
        put[1][v] = gfx::PackPixel(cl, 0, v, 0, 0);
        put[2][v] = gfx::PackPixel(cl, 0, 0, v, 0);
        put[3][v] = gfx::PackPixel(cl, 0, 0, 0, v);
    }
    auto pack = [&](uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return put[0][r] | put[1][g] | put[2][b] | put[3][a]; };
    // The columns of a row that read the buffer (the others read 0), and
    // where the row's column 0 falls in the buffer.
    auto span = [&](const ImageBuffer& b, int y, int* x0, int* x1) -> std::ptrdiff_t {
        const int sy = top + y;
        *x0 = *x1 = 0;
        if (y >= rh || sy < 0 || sy >= b.height) return 0;
        *x0 = std::max(0, -left);
        *x1 = std::min({lk.width, rw, b.width - left});
        return std::ptrdiff_t(sy) * b.width + left;
    };
    const bool glyph = flags & Texture::kFontGlyph, masked = !glyph && (flags & Texture::kMaskFile);
    const bool one_bit = flags & Texture::kOneBitAlpha;
    for (int y = 0; y < lk.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(lk.bits) + size_t(y) * size_t(lk.pitch);
        int c0, c1, m0 = 0, m1 = 0;
        const std::ptrdiff_t colour = span(l.colour, y, &c0, &c1);
        const std::ptrdiff_t mask = masked ? span(l.mask, y, &m0, &m1) : 0;
        for (int x = 0; x < lk.width; ++x) {
            const uint32_t c = x >= c0 && x < c1 ? l.colour.pixels[size_t(colour + x)] : 0u;
            const uint32_t r = (c >> 16) & 255u, g = (c >> 8) & 255u, b = c & 255u;
            uint32_t px;
            if (glyph) {
                px = pack(255, 255, 255, r);
            } else if (masked) {
                px = pack(r, g, b, x >= m0 && x < m1 ? (l.mask.pixels[size_t(mask + x)] >> 16) & 255u : 0u);
            } else {
                px = pack(r, g, b, 0);
                if (one_bit && px != 0) px = pack(r, g, b, 255);
            }
            if (bpp == 2) {
                const uint16_t v = uint16_t(px);
                std::memcpy(row + size_t(x) * 2, &v, 2);
            } else {
                std::memcpy(row + size_t(x) * 4, &px, 4);
            }
        }
    }
    s->Unlock(level);
}

const gfx::PixelFormat* FormatFor(unsigned flags) {
    Loader& l = L();
    if (flags & Texture::kOneBitAlpha) return l.have_one_bit ? &l.one_bit : nullptr;
    if (flags & (Texture::kMaskFile | Texture::kFontGlyph)) return l.have_alpha ? &l.alpha : nullptr;
    return l.have_plain ? &l.plain : nullptr;
}

std::unique_ptr<gfx::Surface> MakeSurface(int w, int h, unsigned flags, int mips, int stage) {
    const gfx::PixelFormat* pf = FormatFor(flags);
    gfx::SurfaceFormat format;
    if (!pf || !gfx::FormatFromPixelFormat(*pf, &format)) return nullptr;
    gfx::SurfaceDesc d;
    d.width = w;
    d.height = h;
    d.format = format;
    d.texture = !(flags & Texture::kPlain);
    d.managed = d.texture;
    d.mip_count = mips;
    d.texture_stage = d.texture ? stage : 0;
    return gfx::Surface::Create(d);
}

// What a region's pixels depend on besides its file and rectangle (its name).
std::string KeptKey(const std::string& name, int width, int height, unsigned flags, gfx::SurfaceFormat format) {
    return name + '|' + std::to_string(width) + 'x' + std::to_string(height) + '|' + std::to_string(flags) + '|' +
           std::to_string(int(format));
}

bool TakeKept(const std::string& key, gfx::Surface* s) {
    Loader& l = L();
    const auto it = l.kept.find(key);
    if (it == l.kept.end() || int(it->second.levels.size()) != s->MipCount()) return false;
    for (int k = 0; k < s->MipCount(); ++k) {
        const std::vector<uint8_t>& bytes = it->second.levels[size_t(k)];
        if (bytes.size() != size_t(s->Pitch(k)) * size_t(s->LevelHeight(k))) return false;
    }
    for (int k = 0; k < s->MipCount(); ++k) {
        const gfx::Surface::Locked lk = s->Lock(k);
        if (!lk.bits) return false;
        std::memcpy(lk.bits, it->second.levels[size_t(k)].data(), it->second.levels[size_t(k)].size());
        s->Unlock(k);
    }
    it->second.last_use = ++l.kept_clock;
    return true;
}

// Keeps a copy of a region's levels; the longest unused go past the budget.
void Keep(const std::string& key, const gfx::Surface& s) {
    Loader& l = L();
    KeptRegion region;
    for (int k = 0; k < s.MipCount(); ++k) {
        const uint8_t* bits = s.Bits(k);
        region.levels.emplace_back(bits, bits + size_t(s.Pitch(k)) * size_t(s.LevelHeight(k)));
        region.bytes += region.levels.back().size();
    }
    if (region.bytes > kKeptRegionBudget / 4) return;
    region.last_use = ++l.kept_clock;
    if (auto it = l.kept.find(key); it != l.kept.end()) {
        l.kept_bytes -= it->second.bytes;
        l.kept.erase(it);
    }
    while (!l.kept.empty() && l.kept_bytes + region.bytes > kKeptRegionBudget) {
        auto oldest = l.kept.begin();
        for (auto it = l.kept.begin(); it != l.kept.end(); ++it)
            if (it->second.last_use < oldest->second.last_use) oldest = it;
        l.kept_bytes -= oldest->second.bytes;
        l.kept.erase(oldest);
    }
    l.kept_bytes += region.bytes;
    l.kept.emplace(key, std::move(region));
}

Texture* FindByNameInList(const std::string& name, const Texture* except) {
    for (Texture* t = Texture::First(); t; t = t->Next())
        if (t != except && t->GetName().str() == name) return t;
    return nullptr;
}

Texture* FindByName(const std::string& name) {
    const auto& index = L().by_name;
    const auto it = index.find(name);
    if (it == index.end()) return nullptr;
    // A texture renamed since it was linked is found the long way.
    return it->second->GetName().str() == name ? it->second : FindByNameInList(name, nullptr);
}

}  // namespace

bool Texture::LocateFile(const std::string& name, bool low_detail, std::string* located) {
    if (name.empty()) return false;
    // Where a picture was found is kept for the run: every screen opening
    // and every line of text looks its pictures up again, and each search
    // walks the folders with their names matched without regard to case.
    // A file that was not found, or has gone since, is searched for again.
    static std::map<std::string, std::string> found;
    const std::string key = std::string(low_detail ? "1" : "0") + platform::DataFolder() + '\n' + name;
    if (auto it = found.find(key); it != found.end()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(it->second, error)) {
            *located = it->second;
            return true;
        }
        found.erase(it);
    }
    std::string path;
    if (Opens(name)) {
        path = platform::ResolvePath(name, platform::PathScope::Data).path;
    } else {
        const char* const* folders = low_detail ? TextureFoldersLowRes : TextureFolders;
        for (int i = 0; i < TextureFolderCount && path.empty(); ++i) {
            std::string candidate = std::string(folders[i]) + name;
            if (Opens(candidate)) path = platform::ResolvePath(candidate, platform::PathScope::Data).path;
        }
    }
    if (path.empty()) return false;
    found.emplace(key, path);
    *located = path;
    return true;
}

void Texture::SetHighDetailTextures(bool on) { L().high_detail = on; }

Texture* Texture::First() { return L().head; }

void Texture::LinkFirst() {
    Loader& l = L();
    next_ = l.head;
    if (l.head) l.head->prev_ = this;
    l.head = this;
    linked_name_ = GetName().str();
    l.by_name[linked_name_] = this;
}

Texture::~Texture() {
    Loader& l = L();
    if (prev_) prev_->next_ = next_;
    else if (l.head == this) l.head = next_;
    if (next_) next_->prev_ = prev_;
    if (auto it = l.by_name.find(linked_name_); it != l.by_name.end() && it->second == this) {
        if (Texture* older = FindByNameInList(linked_name_, this)) it->second = older;
        else l.by_name.erase(it);
    }
}

Texture* Texture::Load(const char* file_name, unsigned flags) {
    if (!file_name || !Initialise()) return nullptr;
    Loader& l = L();
    std::string located;
    if (!LocateFile(file_name, !l.high_detail, &located)) {
        ReportUnusable(file_name, "no such file in the texture folders");
        return nullptr;
    }
    if (Texture* t = FindByName(located)) return t;

    const std::string base = WithoutExtension(located);
    int mip_files = 0;
    if (flags & kMipFiles) {
        while (mip_files < 12 &&
               Opens(base + "_MIP" + std::to_string(mip_files + 2) + ".bmp", platform::PathScope::Program))
            ++mip_files;
        if (mip_files == 0) flags &= ~kMipFiles;
    }
    std::string why;
    if (!ReadInto(&l.colour, located, &why)) {
        ReportUnusable(located, why);
        return nullptr;
    }
    if ((flags & kMaskFile) && !ReadInto(&l.mask, base + "MASK.bmp")) flags &= ~kMaskFile;

    const int stage = (flags & kStage1) ? 1 : (flags & kStage2) ? 2 : 0;
    auto surface = MakeSurface(l.colour.width, l.colour.height, flags, (flags & kMipFiles) ? mip_files + 1 : 1, stage);
    if (!surface) return nullptr;
    const gfx::PixelFormat pf = gfx::DescribeFormat(surface->Format());

    Texture* t = new Texture;
    t->SetName(String(located));
    t->width_ = l.colour.width;
    t->height_ = l.colour.height;
    t->flags_ = flags;
    t->surface_ = std::move(surface);
    t->LinkFirst();
    CopyPixels(t->surface_.get(), 0, pf, 0, 0, l.colour.width, l.colour.height, flags);
    for (int k = 1; k < t->surface_->MipCount(); ++k) {
        // A level whose file does not read keeps what it holds.
        if (!ReadInto(&l.colour, base + "_MIP" + std::to_string(k + 1) + ".bmp")) continue;
        CopyPixels(t->surface_.get(), k, pf, 0, 0, l.colour.width, l.colour.height, flags);
    }
    return t;
}

Texture* Texture::LoadRegion(const char* file_name, int width, int height, const Rect& src, unsigned flags) {
    if (!file_name || !Initialise()) return nullptr;
    std::string located;
    if (!LocateFile(file_name, false, &located)) return nullptr;
    return LoadLocatedRegion(located, width, height, src, flags);
}

Texture* Texture::LoadLocatedRegion(const std::string& located, int width, int height, const Rect& src,
                                    unsigned flags) {
    if (located.empty() || !Initialise()) return nullptr;
    Loader& l = L();
    const std::string key = located + " Tile(" + std::to_string(src.left) + "," + std::to_string(src.top) +
                            "," + std::to_string(src.right) + "," + std::to_string(src.bottom) + ")";
    if (Texture* t = FindByName(key)) return t;
    flags &= ~(kMipFiles | kMaskFile);
    auto surface = MakeSurface(width, height, flags, 1, 0);
    if (!surface) return nullptr;
    const std::string kept = KeptKey(key, width, height, flags, surface->Format());
    const bool built = TakeKept(kept, surface.get());
    if (!built && !ReadInto(&l.colour, located)) return nullptr;
    const gfx::PixelFormat pf = gfx::DescribeFormat(surface->Format());

    Texture* t = new Texture;
    t->SetName(String(key));
    t->width_ = width;
    t->height_ = height;
    t->flags_ = flags;
    t->surface_ = std::move(surface);
    t->LinkFirst();
    if (built) return t;
    const int right = src.right < 0 ? l.colour.width : src.right;
    const int bottom = src.bottom < 0 ? l.colour.height : src.bottom;
    CopyPixels(t->surface_.get(), 0, pf, src.left, src.top, right - src.left, bottom - src.top, flags);
    Keep(kept, *t->surface_);
    return t;
}

bool Texture::GetImageSize(const char* file_name, int* width, int* height) {
    std::string located;
    if (!file_name || !LocateFile(file_name, false, &located)) return false;
    return GetLocatedImageSize(located, width, height);
}

bool Texture::GetLocatedImageSize(const std::string& located, int* width, int* height) {
    Loader& l = L();
    auto it = l.sizes.find(located);
    if (it == l.sizes.end()) {
        const bool ok = ReadInto(&l.colour, located);
        it = l.sizes.emplace(located, SizeRecord{ok ? l.colour.width : 0, ok ? l.colour.height : 0, ok}).first;
    }
    *width = it->second.width;
    *height = it->second.height;
    return it->second.ok;
}

void Texture::EvictManagedTextures() {
    if (gfx::Device* dev = kit::EngineDevice()) dev->EvictManagedTextures();
}

}  // namespace HG_Util
