// raster.h -- rasters: the kit's pictures.
//
// A texture or normal raster owns its pixels (a device surface in 32-bit
// 0xAARRGGBB, optionally with mip levels) and can be locked for reading and
// writing without any device. A camera raster stands for the device's render
// target: it has a size but no pixels of its own, locking it reads the picture
// back from the device, and a sub-raster of it is the part a camera draws
// into (its viewport). A z-buffer raster likewise stands for the depth buffer.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {
class Surface;
}

namespace kit {

enum class RasterType { Normal, ZBuffer, Camera, Texture };

class Raster {
public:
    static constexpr int kMaxSide = 4096;

    // A raster of the type; texture and normal rasters get `mip_levels`
    // levels (0: a full chain down to 1 x 1) with every pixel 0.
    static Raster* Create(int width, int height, RasterType type, bool alpha = true,
                          int mip_levels = 1);
    // A window onto another raster (the camera's frame buffer within the
    // camera raster). Refused outside the parent.
    static Raster* CreateSub(Raster* parent, int x, int y, int width, int height);
    void Destroy();

    int Width() const { return width_; }
    int Height() const { return height_; }
    RasterType Type() const { return type_; }
    Raster* Parent() const { return parent_; }
    // The top-left corner within the topmost parent.
    int OffsetX() const { return x_; }
    int OffsetY() const { return y_; }
    // Moves and sizes a sub-raster within its parent.
    bool SetSubRect(int x, int y, int width, int height);

    bool HasAlpha() const { return alpha_; }
    int MipLevels() const;
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;

    // Pixel access, 32-bit 0xAARRGGBB rows with `Stride` bytes between them.
    // Texture and normal rasters: read and write; camera rasters: read only
    // (a copy of the device's picture). Every Lock needs its Unlock.
    uint8_t* Lock(int level = 0);
    void Unlock();
    int Stride() const { return lock_stride_; }

    // The surface a device draws with (texture and normal rasters).
    gfx::Surface* GetSurface() const { return surface_.get(); }

    // The raster drawing goes to: the camera raster (or a sub-raster of
    // it) of the camera in update. Push refuses any other raster.
    static bool PushContext(Raster* raster);
    static bool PopContext();
    static Raster* CurrentContext();

private:
    Raster() = default;
    ~Raster();

    int width_ = 0, height_ = 0;
    int x_ = 0, y_ = 0;
    RasterType type_ = RasterType::Normal;
    bool alpha_ = false;
    Raster* parent_ = nullptr;
    std::unique_ptr<gfx::Surface> surface_;
    int locked_level_ = -1;
    int lock_stride_ = 0;
    std::vector<uint32_t> readback_;
};

}  // namespace kit
