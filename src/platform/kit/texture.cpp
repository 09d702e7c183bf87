// texture.cpp -- textures, their dictionary and the image search path.
#include "platform/kit/texture.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gfx/surface.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/kit/raster.h"
#include "platform/kit/kit_local.h"

namespace kit {
namespace {

using local::Lower;

// Looked up by name only; its order decides nothing.
std::map<std::string, Texture*>& Dictionary() {
    // The map holds plain pointers and no references. SetName enters a texture and the destructor
    // takes it out, so an entry does not keep its texture alive.
    static std::map<std::string, Texture*> dict;
    return dict;
}

struct TextureSettings {
    bool mipmapping = false;
    bool auto_mipmapping = false;
    std::string image_path;
};

TextureSettings& Config() {
    static TextureSettings s;
    return s;
}

// The first image file for a name: each folder of the path (the name as
// given when the path is empty), each registered extension unless the name
// has one.
bool FindImage(std::string_view name, std::string* found) {
    std::vector<std::string> folders;
    const std::string& path = Config().image_path;
    size_t at = 0;
    // The `<=` lets an empty path yield one empty folder, which leaves the name as given. A path
    // ending in ";" likewise adds an empty folder at its end.
    while (at <= path.size()) {
        size_t semi = path.find(';', at);
        if (semi == std::string::npos) semi = path.size();
        folders.push_back(path.substr(at, semi - at));
        at = semi + 1;
    }
    // A name that carries a registered extension is taken as it is.
    std::vector<std::string> suffixes;
    // The dot counts only after the last slash, so in "set.a/wall" it belongs to the folder. A dot
    // followed by an unregistered ending also leaves the name open to the registered extensions.
    const size_t dot = name.find_last_of('.'), slash = name.find_last_of("\\/");
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) &&
        FindImageReader(name.substr(dot + 1)))
        suffixes.push_back("");
    else
        for (const std::string& ext : ImageFormats()) suffixes.push_back("." + ext);
    for (const std::string& folder : folders) {
        for (const std::string& suffix : suffixes) {
            // The parts are joined without a separator, so a folder in the path has to end in its
            // own slash. Folders are the outer loop: an earlier folder wins whatever the
            // extension.
            std::string candidate = folder + std::string(name) + suffix;
            if (platform::PathExists(candidate, platform::PathScope::Data)) {
                *found = candidate;
                return true;
            }
        }
    }
    return false;
}

bool LoadImage(std::string_view name, Image* out) {
    std::string path, error;
    // A name with no file fails silently; a file that is found but cannot be read is also reported
    // to the debug output.
    if (!FindImage(name, &path)) return false;
    if (!ReadImageFile(path, out, &error)) {
        platform::DebugPrintf("Texture::Read() - %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

// The texture owns the raster from here on and destroys it in its destructor. The caller holds the
// first reference, since RefCounted starts at 1.
Texture* Texture::Create(Raster* raster) {
    if (!raster) return nullptr;
    Texture* t = new Texture;
    t->raster_ = raster;
    return t;
}

Texture* Texture::CreateFromImage(const Image& image, const Image* mask, bool mipmaps) {
    // A mask of another size is ignored and the texture is made without it, because the loop below
    // reads both images at the same x and y.
    if (mask && (mask->width != image.width || mask->height != image.height)) mask = nullptr;
    const bool alpha = mask || image.has_alpha;
    // 0 asks the raster for its full mip chain, 1 for the top level alone. Sizes outside 1 to
    // Raster::kMaxSide fail here.
    Raster* r = Raster::Create(image.width, image.height, RasterType::Texture, alpha, mipmaps ? 0 : 1);
    if (!r) return nullptr;
    uint8_t* bits = r->Lock(0);
    const int stride = r->Stride();
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.At(x, y);
            // The mask's red byte moves up 8 bits into the alpha byte and replaces the image's own
            // alpha: a mask pixel of 0x00804020 gives alpha 0x80. Without a mask, an image lacking
            // alpha is made opaque and one having it is copied unchanged.
            if (mask) c = (c & 0x00FFFFFFu) | (mask->At(x, y) & 0x00FF0000u) << 8;
            else if (!alpha) c |= 0xFF000000u;
            row[x] = c;
        }
    }
    r->Unlock();
    // This must follow Unlock: BuildMipLevels locks the lower levels itself, and a raster refuses
    // a second lock.
    if (r->MipLevels() > 1) BuildMipLevels(r);
    Texture* t = Create(r);
    t->filter_ = mipmaps ? TextureFilter::LinearMipLinear : TextureFilter::Linear;
    return t;
}

Texture* Texture::Read(std::string_view name, std::string_view mask_name) {
    if (name.empty()) return nullptr;
    // A listed texture is returned as it is, so the mask name and the present mipmap settings have
    // no effect on it. Both paths hand the caller one reference to release.
    if (Texture* t = Find(name)) {
        t->AddRef();
        return t;
    }
    Image image, mask;
    if (!LoadImage(name, &image)) return nullptr;
    // A mask that cannot be loaded does not fail the read; the texture is then made from the image
    // alone, though the mask name is still recorded below.
    const bool has_mask = !mask_name.empty() && LoadImage(mask_name, &mask);
    if (has_mask && (mask.width != image.width || mask.height != image.height)) {
        platform::DebugPrintf("Texture::Read() - mask %.*s does not match %.*s in size\n",
                              int(mask_name.size()), mask_name.data(), int(name.size()), name.data());
    }
    Texture* t = CreateFromImage(image, has_mask ? &mask : nullptr, Config().mipmapping);
    if (!t) return nullptr;
    t->SetName(name);
    t->SetMaskName(mask_name);
    t->auto_mipmaps_ = Config().auto_mipmapping;
    return t;
}

Texture* Texture::Find(std::string_view name) {
    auto& dict = Dictionary();
    auto it = dict.find(Lower(name));
    return it == dict.end() ? nullptr : it->second;
}

void Texture::SetName(std::string_view name) {
    auto& dict = Dictionary();
    // The old entry has to go while name_ still holds the name it was filed under. An empty new
    // name then leaves the texture unlisted.
    if (in_dictionary_) {
        auto it = dict.find(Lower(name_));
        if (it != dict.end() && it->second == this) dict.erase(it);
        in_dictionary_ = false;
    }
    name_ = name;
    if (name_.empty()) return;
    // A later texture of the same name takes the entry; the earlier one
    // keeps working, unlisted.
    auto [it, inserted] = dict.emplace(Lower(name_), this);
    if (!inserted) {
        // Clearing the flag keeps the displaced texture's destructor and later renaming away from
        // an entry that now belongs to this one.
        it->second->in_dictionary_ = false;
        it->second = this;
    }
    in_dictionary_ = true;
}

Texture::~Texture() {
    if (in_dictionary_) {
        auto& dict = Dictionary();
        auto it = dict.find(Lower(name_));
        // The entry is erased only if it still points here, so another texture under the same name
        // stays listed.
        if (it != dict.end() && it->second == this) dict.erase(it);
    }
    if (raster_) raster_->Destroy();
}

void Texture::SetMipmapping(bool on) { Config().mipmapping = on; }
bool Texture::Mipmapping() { return Config().mipmapping; }
void Texture::SetAutoMipmapping(bool on) { Config().auto_mipmapping = on; }
bool Texture::AutoMipmapping() { return Config().auto_mipmapping; }
void Texture::SetImagePath(std::string_view path) { Config().image_path = path; }
const std::string& Texture::ImagePath() { return Config().image_path; }

// Each level is made from the one just above it, so the loop has to run from large to small. A
// raster without a surface or with a single level is left alone.
void BuildMipLevels(Raster* raster) {
    if (!raster || !raster->GetSurface()) return;
    for (int level = 1; level < raster->MipLevels(); ++level) {
        const int sw = raster->LevelWidth(level - 1), sh = raster->LevelHeight(level - 1);
        const int dw = raster->LevelWidth(level), dh = raster->LevelHeight(level);
        gfx::Surface* s = raster->GetSurface();
        // The source is read straight from the surface, since the raster's one lock is needed for
        // the level being written.
        const uint8_t* src = s->Bits(level - 1);
        const int sp = s->Pitch(level - 1);
        uint8_t* dst = raster->Lock(level);
        if (!dst) return;
        const int dp = raster->Stride();
        for (int y = 0; y < dh; ++y) {
            for (int x = 0; x < dw; ++x) {
                uint32_t sum[4] = {0, 0, 0, 0};
                int n = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp repeats the last column or row where a side is already 1:
                        // shrinking 4 x 1 to 2 x 1 reads row 0 twice. With an odd width of 5 going
                        // to 2, columns 0 to 3 are read and the last one is left out.
                        int sx = std::min(x * 2 + dx, sw - 1), sy = std::min(y * 2 + dy, sh - 1);
                        uint32_t c;
                        std::memcpy(&c, src + size_t(sy) * sp + size_t(sx) * 4, 4);
                        for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 255u;
                        ++n;
                    }
                }
                uint32_t out = 0;
                // Adding n / 2 rounds to nearest: channel values 0, 0, 1 and 1 sum to 2, and (2 +
                // 2) / 4 gives 1 where plain division would give 0.
                for (int k = 0; k < 4; ++k) out |= ((sum[k] + n / 2) / n) << (8 * k);
                std::memcpy(dst + size_t(y) * dp + size_t(x) * 4, &out, 4);
            }
        }
        raster->Unlock();
    }
}

}  // namespace kit
