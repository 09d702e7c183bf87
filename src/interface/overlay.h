// overlay.h -- what the battlefield overlays share: the device states saved
// and restored around each pass, and the quad they stamp on the ground.
//
// The order arrows, the unit markers and the craters draw flat textured
// shapes over the terrain with depth testing off (the camera's priority for
// the arrows, and the order of the render passes, decide what covers them).
// A pass saves every state it touches and puts it back when it ends.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"
#include "world/kit_types.h"

namespace gfx {
class Device;
class Surface;
}  // namespace gfx
namespace kit {
class Texture;
}
struct DeviceMatrix;

// A vertex of the overlays: position, normal, one texture coordinate pair.
struct OverlayVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
inline constexpr uint32_t kOverlayFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(1);

class OverlayPass {
public:
    // Saves the blend, depth and cull states, the world transform and the
    // first texture; then depth off, alpha blending from the source alpha,
    // no culling.
    explicit OverlayPass(gfx::Device* dev);
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    // Depth test and depth write together.
    void SetDepth(bool on);
    // Additive (the destination kept whole) or over it (inverse source alpha).
    void SetAdditive(bool additive);
    void SetTexture(gfx::Surface* texture);
    void SetIdentityWorld();
    bool DrawTriangles(const OverlayVertex* vertices, uint32_t vertex_count, const uint16_t* indices,
                       uint32_t index_count);

private:
    gfx::Device* dev_;
    uint32_t src_blend_ = 0, dest_blend_ = 0, blending_ = 0, cull_ = 0;
    uint32_t z_test_ = 0, z_write_ = 0;
    gfx::Matrix4 world_;
    gfx::Surface* texture_ = nullptr;
};

// The transform of the ground quad (half-size 1.1, facing up): scaled,
// turned about the vertical by `heading` (radians, 0 facing -z) and moved
// to `at`.
DeviceMatrix GroundQuadMatrix(const KitV3d& scale, float heading, const KitV3d& at);

// The part of an atlas one texture takes (texture coordinates).
struct AtlasTile {
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    bool present = false;
};

// Surfaces of any of the device's formats side by side in one 32-bit
// surface, one tile each (a null surface has none); nullptr when none.
std::unique_ptr<gfx::Surface> MakeSurfaceAtlas(const gfx::Surface* const* surfaces, int count, AtlasTile* tiles);

// Textures read through the kit by name with a mask name (the mask's red
// is the alpha), and all of them side by side in one atlas, so that quads of
// any of them go to the device in one draw. A texture that does not read
// has no tile, and what would use it is not drawn.
class MaskedTextures {
public:
    struct Name {
        const char* texture;
        const char* mask;
    };
    using Tile = AtlasTile;
    MaskedTextures(const Name* names, int count);
    ~MaskedTextures();
    MaskedTextures(const MaskedTextures&) = delete;
    MaskedTextures& operator=(const MaskedTextures&) = delete;

    int Count() const { return count_; }
    kit::Texture* Texture(int i) const { return i >= 0 && i < count_ ? textures_[i] : nullptr; }
    const Tile& TileOf(int i) const { return tiles_[i >= 0 && i < count_ ? i : kMax]; }
    gfx::Surface* AtlasSurface() const;

private:
    void BuildAtlas();

    static constexpr int kMax = 32;
    kit::Texture* textures_[kMax] = {};
    Tile tiles_[kMax + 1];  // the last one absent, for indexes outside the set
    kit::Texture* atlas_ = nullptr;
    int count_ = 0;
};

// Ground quads gathered with their transforms applied, drawn in one go with
// the identity world transform.
class QuadBatch {
public:
    void Clear();
    // The ground quad under the world transform, its texture coordinates
    // from the tile; a missing tile adds nothing.
    void Add(const DeviceMatrix& world, const MaskedTextures::Tile& tile);
    bool Empty() const { return vertices_.empty(); }
    bool Draw(OverlayPass& pass) const;
    // Only the quads the camera can see, still in the order they were added:
    // a long battle's craters lie mostly out of view.
    bool DrawVisible(OverlayPass& pass, gfx::Device* dev);

private:
    std::vector<OverlayVertex> vertices_;
    std::vector<uint16_t> indices_;
    // Each quad's bounding sphere, and the scratch of the visible ones.
    std::vector<gfx::Vec3> centres_;
    std::vector<float> radii_;
    std::vector<uint32_t> results_;
    std::vector<OverlayVertex> visible_;
};
