// overlay.cpp -- the overlays' device states and ground quad.
#include "interface/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "world/math_helpers.h"
#include "world/registry.h"

namespace {

// The unit square of half-size 0.5 scaled by 2.2, facing up.
constexpr float kQuadHalf = 1.1f;
// Corners 0 and 3 lie diagonally opposite, and QuadBatch::Add takes their midpoint as the quad's
// centre, so the corner order matters beyond the drawing. The texture's top edge (v = 0) lies
// towards -z, the way heading 0 faces.
const OverlayVertex kQuad[4] = {
    {-kQuadHalf, 0.0f, -kQuadHalf, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {kQuadHalf, 0.0f, -kQuadHalf, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {-kQuadHalf, 0.0f, kQuadHalf, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
    {kQuadHalf, 0.0f, kQuadHalf, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f},
};
// Two triangles sharing the diagonal 0-3. A quad's six indices refer to its own four vertices and
// no others, which lets DrawVisible pack quads together without rebuilding indices.
const uint16_t kQuadIndices[6] = {0, 2, 3, 0, 3, 1};

using gfx::RenderState;

}  // namespace

// The old states are read before the first change, since the destructor puts back exactly what was
// read here. The destination blend is saved but not set, so a caller picks it with SetAdditive
// before drawing.
OverlayPass::OverlayPass(gfx::Device* dev) : dev_(dev) {
    if (!dev_) return;
    src_blend_ = dev_->GetRenderState(RenderState::SrcBlend);
    dest_blend_ = dev_->GetRenderState(RenderState::DestBlend);
    blending_ = dev_->GetRenderState(RenderState::AlphaBlendEnable);
    cull_ = dev_->GetRenderState(RenderState::CullMode);
    kit::RenderStateGet(kit::RenderState::ZTestEnable, &z_test_);
    kit::RenderStateGet(kit::RenderState::ZWriteEnable, &z_write_);
    world_ = dev_->GetTransform(gfx::TransformType::World);
    texture_ = dev_->GetTexture(0);
    SetDepth(false);
    dev_->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev_->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    dev_->SetRenderState(RenderState::CullMode, gfx::Cull::None);
}

// Restoring at the end of the scope lets passes nest: an inner one hands back the outer one's
// states. The saved texture is a plain pointer, so that texture has to outlive the pass.
OverlayPass::~OverlayPass() {
    if (!dev_) return;
    dev_->SetTransform(gfx::TransformType::World, world_);
    dev_->SetRenderState(RenderState::SrcBlend, src_blend_);
    dev_->SetRenderState(RenderState::DestBlend, dest_blend_);
    dev_->SetRenderState(RenderState::AlphaBlendEnable, blending_);
    dev_->SetRenderState(RenderState::CullMode, cull_);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, z_test_);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, z_write_);
    dev_->SetTexture(0, texture_);
}

void OverlayPass::SetDepth(bool on) {
    kit::RenderStateSet(kit::RenderState::ZTestEnable, on ? 1u : 0u);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, on ? 1u : 0u);
}

// The source factor stays at source alpha in both modes. A source of 200 at alpha 0.5 over a
// ground of 100 gives 100 + 100 = 200 when additive, and 100 + 50 = 150 otherwise.
void OverlayPass::SetAdditive(bool additive) {
    if (dev_) dev_->SetRenderState(RenderState::DestBlend, additive ? gfx::Blend::One : gfx::Blend::InvSrcAlpha);
}

void OverlayPass::SetTexture(gfx::Surface* texture) {
    if (dev_) dev_->SetTexture(0, texture);
}

void OverlayPass::SetIdentityWorld() {
    if (dev_) ::SetIdentityWorld(dev_);
}

bool OverlayPass::DrawTriangles(const OverlayVertex* vertices, uint32_t vertex_count, const uint16_t* indices,
                                uint32_t index_count) {
    return dev_ && dev_->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kOverlayFvf, vertices, vertex_count,
                                              indices, index_count);
}

// Vectors multiply from the left, so the steps apply in the order written. Turning before scaling
// would stretch the quad along the world's axes instead of its own, and moving before turning
// would swing it round the world's origin. MultiplyMatrices has to cope with an output that is
// also its first input.
DeviceMatrix GroundQuadMatrix(const KitV3d& scale, float heading, const KitV3d& at) {
    DeviceMatrix m, turn, move;
    MakeScaleMatrix(&m, &scale);
    if (heading != 0.0f) {
        MakeRotationYMatrix(&turn, heading);
        MultiplyMatrices(&m, &m, &turn);
    }
    MakeTranslationMatrix(&move, &at);
    MultiplyMatrices(&m, &m, &move);
    return m;
}

// Measures the row first, then converts and copies. Entries of tiles are written just for the
// surfaces that are copied, so the caller passes them in cleared; on a nullptr return they are
// untouched.
std::unique_ptr<gfx::Surface> MakeSurfaceAtlas(const gfx::Surface* const* surfaces, int count, AtlasTile* tiles) {
    int width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        if (!surfaces[i]) continue;
        width += surfaces[i]->Width();
        height = std::max(height, surfaces[i]->Height());
    }
    if (width == 0 || width > gfx::Surface::kMaxSide) return nullptr;
    gfx::SurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = gfx::SurfaceFormat::A8R8G8B8;
    std::unique_ptr<gfx::Surface> atlas = gfx::Surface::Create(desc);
    if (!atlas) return nullptr;
    const gfx::Surface::Locked out = atlas->Lock(0);
    int x0 = 0;
    for (int i = 0; i < count; ++i) {
        const gfx::Surface* s = surfaces[i];
        if (!s) continue;
        const gfx::ChannelLayout l = gfx::LayoutOf(gfx::DescribeFormat(s->Format()));
        const int bytes = gfx::BytesPerPixel(s->Format());
        // A channel of n bits widened to 8; a missing alpha is opaque.
        auto widen = [](uint32_t pixel, int shift, int bits, uint32_t none) {
            if (bits == 0) return none;
            // Multiplying before dividing maps the channel's full value to exactly 255. For 5
            // bits, 31 gives 255 and 16 gives 4080 / 31 = 131.
            const uint32_t top = (1u << bits) - 1u;
            return ((pixel >> shift) & top) * 255u / top;
        };
        for (int y = 0; y < s->Height(); ++y) {
            const uint8_t* row = s->Bits(0) + size_t(y) * size_t(s->Pitch(0));
            auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out.bits) + size_t(y) * size_t(out.pitch));
            for (int x = 0; x < s->Width(); ++x) {
                // Starts from zero because a 16-bit format fills just two of the four bytes, and
                // the rest must not leak into the channels.
                uint32_t p = 0;
                std::memcpy(&p, row + size_t(x) * size_t(bytes), size_t(bytes));
                dst[x0 + x] = widen(p, l.a_shift, l.a_bits, 255u) << 24 | widen(p, l.r_shift, l.r_bits, 0u) << 16 |
                              widen(p, l.g_shift, l.g_bits, 0u) << 8 | widen(p, l.b_shift, l.b_bits, 0u);
            }
        }
        // With surfaces of 64x64 and 32x32 the atlas is 96x64, and the second tile runs from u
        // 0.667 to 1 and from v 0 to 0.5. Stopping v at the surface's own height keeps the
        // unfilled rows below it out of the tile.
        tiles[i] = {float(x0) / float(width), 0.0f, float(x0 + s->Width()) / float(width),
                    float(s->Height()) / float(height), true};
        x0 += s->Width();
    }
    atlas->Unlock(0);
    return atlas;
}

// Names past kMax are ignored. The atlas is built last because it is copied from the textures just
// read.
MaskedTextures::MaskedTextures(const Name* names, int count) : count_(count < kMax ? count : kMax) {
    for (int i = 0; i < count_; ++i) textures_[i] = kit::Texture::Read(names[i].texture, names[i].mask);
    BuildAtlas();
}

MaskedTextures::~MaskedTextures() {
    for (int i = 0; i < count_; ++i)
        if (textures_[i]) textures_[i]->Release();
    if (atlas_) atlas_->Release();
}

gfx::Surface* MaskedTextures::AtlasSurface() const {
    return atlas_ && atlas_->GetRaster() ? atlas_->GetRaster()->GetSurface() : nullptr;
}

// One row of tiles, each texture's top level copied in.
void MaskedTextures::BuildAtlas() {
    int width = 0, height = 0;
    for (int i = 0; i < count_; ++i) {
        const kit::Raster* r = textures_[i] ? textures_[i]->GetRaster() : nullptr;
        if (!r) continue;
        width += r->Width();
        height = std::max(height, r->Height());
    }
    // With no atlas the tiles stay absent, so QuadBatch::Add drops whatever would have used them.
    if (width == 0 || width > kit::Raster::kMaxSide) return;
    kit::Image image;
    image.width = width;
    image.height = height;
    image.has_alpha = true;
    // Zero pixels are fully transparent, which covers the space below textures shorter than the
    // tallest.
    image.pixels.assign(size_t(width) * size_t(height), 0u);
    int x0 = 0;
    for (int i = 0; i < count_; ++i) {
        kit::Raster* r = textures_[i] ? textures_[i]->GetRaster() : nullptr;
        const uint8_t* bits = r ? r->Lock(0) : nullptr;
        // A raster that cannot be locked gets no tile and x0 does not advance, so the next texture
        // takes its place. The coordinates stay right because they are divided by the image's real
        // width.
        if (!bits) continue;
        for (int y = 0; y < r->Height(); ++y) {
            // The stride counts bytes while the copy counts 32-bit pixels, so the rasters must
            // hold 32 bits a pixel.
            const auto* row = reinterpret_cast<const uint32_t*>(bits + size_t(y) * size_t(r->Stride()));
            std::copy(row, row + r->Width(), &image.pixels[size_t(y) * size_t(width) + size_t(x0)]);
        }
        r->Unlock();
        tiles_[i] = {float(x0) / float(width), 0.0f, float(x0 + r->Width()) / float(width),
                     float(r->Height()) / float(height), true};
        x0 += r->Width();
    }
    atlas_ = kit::Texture::CreateFromImage(image, nullptr, kit::Texture::Mipmapping());
}

void QuadBatch::Clear() {
    vertices_.clear();
    indices_.clear();
    centres_.clear();
    radii_.clear();
}

void QuadBatch::Add(const DeviceMatrix& m, const MaskedTextures::Tile& tile) {
    // 16-bit indices reach 65536 vertices.
    if (!tile.present || vertices_.size() + 4 > 65536) return;
    // The third quad has base 8 and indices 8, 10, 11, 8, 11, 9. The limit above allows 16384
    // quads, and later ones are dropped silently.
    const uint16_t base = uint16_t(vertices_.size());
    for (const OverlayVertex& q : kQuad) {
        OverlayVertex v = q;
        // The matrix is applied here so that quads with different transforms can share one draw.
        // The normal is left pointing straight up.
        v.x = q.x * m._11 + q.y * m._21 + q.z * m._31 + m._41;
        v.y = q.x * m._12 + q.y * m._22 + q.z * m._32 + m._42;
        v.z = q.x * m._13 + q.y * m._23 + q.z * m._33 + m._43;
        v.u = tile.u0 + (tile.u1 - tile.u0) * q.u;
        v.v = tile.v0 + (tile.v1 - tile.v0) * q.v;
        vertices_.push_back(v);
    }
    for (uint16_t i : kQuadIndices) indices_.push_back(uint16_t(base + i));
    // The sphere through the quad's corners, round their middle.
    const OverlayVertex* q = &vertices_[base];
    const gfx::Vec3 c{(q[0].x + q[3].x) * 0.5f, (q[0].y + q[3].y) * 0.5f, (q[0].z + q[3].z) * 0.5f};
    float r = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const float dx = q[k].x - c.x, dy = q[k].y - c.y, dz = q[k].z - c.z;
        r = std::max(r, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    centres_.push_back(c);
    radii_.push_back(r);
}

// Returns true when there is nothing to draw; false means that the device refused the draw.
bool QuadBatch::DrawVisible(OverlayPass& pass, gfx::Device* dev) {
    if (vertices_.empty()) return true;
    pass.SetIdentityWorld();
    const uint32_t quads = uint32_t(centres_.size());
    results_.resize(quads);
    // If the visibility test fails, the whole batch is drawn: slower, but nothing goes missing.
    if (!dev->ComputeSphereVisibility(centres_.data(), radii_.data(), quads, results_.data())) return Draw(pass);
    // If quads 0, 2 and 5 are visible, vertices 0-3, 8-11 and 20-23 are packed into 12, drawn with
    // the first 18 indices. Keeping their order matters because overlapping blended quads depend
    // on it.
    visible_.clear();
    for (uint32_t i = 0; i < quads; ++i)
        if (!(results_[i] & (gfx::clip::kOutsideAny | gfx::clip::kZNotVisible)))
            visible_.insert(visible_.end(), vertices_.data() + i * 4, vertices_.data() + i * 4 + 4);
    if (visible_.empty()) return true;
    // The first quads' indices serve any run of quads.
    return pass.DrawTriangles(visible_.data(), uint32_t(visible_.size()), indices_.data(),
                              uint32_t(visible_.size() / 4 * 6));
}

bool QuadBatch::Draw(OverlayPass& pass) const {
    if (vertices_.empty()) return true;
    pass.SetIdentityWorld();
    return pass.DrawTriangles(vertices_.data(), uint32_t(vertices_.size()), indices_.data(), uint32_t(indices_.size()));
}
