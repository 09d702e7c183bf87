// texture_manager.h -- the environment's own textures.
//
// Turns 24-bit BMP files, pixel arrays and the stored 16-bit textures of the
// world files into reference-counted 16-bit device textures, and keeps the
// texture search paths that both it and the kit's image reader use. The
// terrain's land textures, the sky and the screen images come from here;
// it is separate from HG_Util::Texture, which the rest of the program uses.
//
// Records live from their load to their last Release. Every failure gives
// nullptr (or the record to reload) after a "TextureManager::..." line on the
// debug output; callers draw without a texture then.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gfx/surface.h"

namespace gfx {
class Device;
}
class EnvFileStream;

struct TextureRecord {
    std::unique_ptr<gfx::Surface> surface;
    int ref_count = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;  // pixels per row while locked
    std::string name;
    int flags = 0;
    // Bits and lowest bit of each channel within the surface's pixel.
    int red_bits = 0, red_shift = 0;
    int green_bits = 0, green_shift = 0;
    int blue_bits = 0, blue_shift = 0;

    TextureRecord* prev = nullptr;
    TextureRecord* next = nullptr;
};

class TextureManager {
public:
    enum LoadFlags : int {
        kAlpha = 0x4,          // many-bit alpha format
        kOneBitAlpha = 0x8,    // colours that convert to zero are transparent
        kAlwaysNew = 0x10,     // no sharing by name
        kMipFiles = 0x40,      // mip levels from "_MIP2.bmp", "_MIP3.bmp"...
        kStage1 = 0x80,        // meant for texture stage 1
        kStage2 = 0x100,       // meant for stage 2 (when kStage1 is not set)
        kPlainSurface = 0x400, // a plain surface, not a texture
        kAlphaFromRed = 0x1000 // with kAlpha: white, alpha from the file's red
    };
    static constexpr int kMaxSearchPaths = 32;
    static constexpr int kSearchPathLength = 192;
    static constexpr int kMaxNameLength = 299;
    static constexpr const char* kArrayName = "@Made from array";
    static constexpr const char* kStoredName = "Load16GeneratedTexture";

    // Fills the search paths for the full-resolution level.
    TextureManager();
    // Releases, with a warning, every texture still listed.
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Takes the device's 16-bit texture formats: opaque, one-bit alpha and
    // many-bit alpha (the last of each kind wins).
    void SetDevice(gfx::Device* device);
    gfx::Device* GetDevice() const { return device_; }
    bool Ready() const { return ready_; }

    // A texture from a BMP file found as named or through the search paths;
    // shared by name (case-insensitive) unless kAlwaysNew. alpha_file, when
    // given with kAlpha (and not kAlphaFromRed), supplies the alpha from its
    // red channel. reload: a record to fill anew (its surface is dropped first).
    TextureRecord* Load(const char* name, const char* alpha_file, int flags, TextureRecord* reload);
    // A texture of width x height from 0x00RRGGBB pixels with the given row
    // length; pixels at or past the used width or height become 0.
    TextureRecord* MakeTextureFromArray(const uint32_t* pixels, int row_length, int width, int height,
                                        int used_width, int used_height, int flags);
    // Reads a stored 16-bit texture (width, height, 5-6-5 pixels) at the
    // stream's position into an opaque stage-1 texture.
    TextureRecord* Load16GeneratedTexture(EnvFileStream* stream);
    // Drops one reference; the last frees the record. False for nullptr.
    bool Release(TextureRecord* texture);

    TextureRecord* First() const { return head_; }
    int TextureCount() const { return texture_count_; }
    int64_t TextureBytes() const { return texture_bytes_; }

    // The process-wide search paths. Level 1 (full resolution) or 0 (low
    // resolution) fills the table; any level then applies it.
    static void SetTextureSearchPaths(int level);
    // Joins the listed entries with ";" into the kit's image search path.
    static void ApplyTextureSearchPaths();
    static int SearchPathCount();
    static std::string SearchPath(int index);
    // The first of path + name, in table order, that opens ("rb"); nullptr
    // when none does.
    static FILE* OpenOnSearchPaths(const char* name);

private:
    struct Format {
        gfx::PixelFormat pf;
        bool present = false;
    };
    const Format& FormatFor(int flags) const;
    TextureRecord* NewRecord(TextureRecord* reload, const std::string& name, int flags,
                             std::unique_ptr<gfx::Surface> surface);
    std::unique_ptr<gfx::Surface> MakeSurface(int width, int height, int flags, int mip_count) const;
    void Unlink(TextureRecord* t);
    void Forget(TextureRecord* t);

    gfx::Device* device_ = nullptr;
    Format opaque_, one_bit_, alpha_;
    TextureRecord* head_ = nullptr;
    int texture_count_ = 0;
    int64_t texture_bytes_ = 0;
    bool ready_ = false;
};
