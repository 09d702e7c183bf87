// surface.h -- image surfaces in CPU memory: textures with their mip chains
// and plain surfaces, in the 16-bit and 32-bit pixel formats of the device.
//
// A surface is plain data and lives without a device or a GL context, so the
// headless battle can load models and their textures. The device that first
// draws with a surface uploads it and keeps its own copy up to date: every
// Unlock marks the level for upload.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {

class Device;

enum class SurfaceFormat : uint32_t {
    R5G6B5,    // 16-bit opaque
    A1R5G5B5,  // 16-bit, one alpha bit
    A4R4G4B4,  // 16-bit, four alpha bits
    A8R8G8B8,  // 32-bit with alpha
    X8R8G8B8,  // 32-bit opaque
};

// A format as the texture-format enumeration reports it: the bits of each
// channel within a pixel.
struct PixelFormat {
    static constexpr uint32_t kRgb = 0x40;
    static constexpr uint32_t kAlphaPixels = 0x1;
    static constexpr uint32_t kFourCC = 0x4;
    static constexpr uint32_t kLuminance = 0x20000;
    static constexpr uint32_t kBumpDuDv = 0x80000;

    uint32_t flags = 0;
    uint32_t bit_count = 0;
    uint32_t r_mask = 0, g_mask = 0, b_mask = 0, a_mask = 0;
};

PixelFormat DescribeFormat(SurfaceFormat format);
// The surface format with exactly these masks, if there is one.
bool FormatFromPixelFormat(const PixelFormat& pf, SurfaceFormat* out);
int BytesPerPixel(SurfaceFormat format);
bool FormatHasAlpha(SurfaceFormat format);

struct SurfaceDesc {
    int width = 0;
    int height = 0;
    SurfaceFormat format = SurfaceFormat::R5G6B5;
    bool texture = true;    // false: a plain surface, which cannot be bound to a stage
    bool managed = true;    // the device may evict its copy and upload it again
    int mip_count = 1;      // levels including the top one; each halves the size (at least 1)
    int texture_stage = 0;  // the stage the surface is meant for (a hint only)
    // Above 1: a texture of this many width x height pictures, stacked one
    // under the other in memory (one level only). A screen draw chooses the
    // picture by the first coordinate of the texture set after the stage's own.
    int layers = 1;
};

class Surface {
public:
    // Largest side the device accepts; anything larger is refused.
    static constexpr int kMaxSide = 4096;
    static constexpr int kMaxLayers = 256;  // what every GL 3.3 device holds

    // A surface with every pixel 0; nullptr for a size or mip count out of range.
    static std::unique_ptr<Surface> Create(const SurfaceDesc& desc);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    const SurfaceDesc& Desc() const { return desc_; }
    int Width() const { return desc_.width; }
    int Height() const { return desc_.height; }
    SurfaceFormat Format() const { return desc_.format; }
    int MipCount() const { return static_cast<int>(levels_.size()); }
    int Layers() const { return desc_.layers; }
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;

    struct Locked {
        void* bits = nullptr;
        int pitch = 0;  // bytes per row
        int width = 0;
        int height = 0;
    };
    // Gives write access to one level (every layer: height x layers rows);
    // nullptr bits for a bad level or a
    // level already locked. Every Lock needs its Unlock.
    Locked Lock(int level = 0);
    void Unlock(int level = 0);
    bool IsLocked(int level) const;
    // Read access without a lock (uploads, tests).
    const uint8_t* Bits(int level) const;
    int Pitch(int level) const;

    // Bumped by every Unlock; the device compares it with what it uploaded.
    uint32_t Generation() const { return generation_; }
    // A level changed since the device last looked (the device clears it).
    uint32_t DirtyLevels() const { return dirty_levels_; }
    void ClearDirty() { dirty_levels_ = 0; }
    void MarkAllDirty();

    // The device's private record of this surface (its GPU copy).
    Device* owner() const { return owner_; }
    void* device_data() const { return device_data_; }
    void SetDeviceData(Device* owner, void* data) {
        owner_ = owner;
        device_data_ = data;
    }

private:
    explicit Surface(const SurfaceDesc& desc) : desc_(desc) {}

    struct Level {
        int width = 0, height = 0, pitch = 0;
        std::vector<uint8_t> bytes;
        bool locked = false;
    };
    SurfaceDesc desc_;
    std::vector<Level> levels_;
    uint32_t generation_ = 0;
    uint32_t dirty_levels_ = 0;
    Device* owner_ = nullptr;
    void* device_data_ = nullptr;
};

// Channel placement within a 16- or 32-bit pixel: the lowest bit and the
// number of bits of each channel, found from the format's masks.
struct ChannelLayout {
    int r_shift = 0, r_bits = 0;
    int g_shift = 0, g_bits = 0;
    int b_shift = 0, b_bits = 0;
    int a_shift = 0, a_bits = 0;
};
ChannelLayout LayoutOf(const PixelFormat& pf);
// Packs 8-bit channels by keeping the top bits of each.
uint32_t PackPixel(const ChannelLayout& l, uint32_t r, uint32_t g, uint32_t b, uint32_t a);

}  // namespace gfx
