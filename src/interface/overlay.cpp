// overlay.cpp -- the overlays' device states and ground quad.
#include "interface/overlay.h"

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "world/math_helpers.h"
#include "world/registry.h"

namespace {

// The unit square of half-size 0.5 scaled by 2.2, facing up.
constexpr float kQuadHalf = 1.1f;
const OverlayVertex kQuad[4] = {
    {-kQuadHalf, 0.0f, -kQuadHalf, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {kQuadHalf, 0.0f, -kQuadHalf, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {-kQuadHalf, 0.0f, kQuadHalf, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
    {kQuadHalf, 0.0f, kQuadHalf, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f},
};
const uint16_t kQuadIndices[6] = {0, 2, 3, 0, 3, 1};

using gfx::RenderState;

}  // namespace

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

void OverlayPass::SetAdditive(bool additive) {
    if (dev_) dev_->SetRenderState(RenderState::DestBlend, additive ? gfx::Blend::One : gfx::Blend::InvSrcAlpha);
}

void OverlayPass::SetTexture(gfx::Surface* texture) {
    if (dev_) dev_->SetTexture(0, texture);
}

void OverlayPass::SetWorld(const DeviceMatrix& world) {
    if (dev_) SetWorldMatrix(dev_, world);
}

void OverlayPass::SetIdentityWorld() {
    if (dev_) ::SetIdentityWorld(dev_);
}

bool OverlayPass::DrawTriangles(const OverlayVertex* vertices, uint32_t vertex_count, const uint16_t* indices,
                                uint32_t index_count) {
    return dev_ && dev_->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kOverlayFvf, vertices, vertex_count,
                                              indices, index_count);
}

bool OverlayPass::DrawQuad() { return DrawTriangles(kQuad, 4, kQuadIndices, 6); }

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

MaskedTextures::MaskedTextures(const Name* names, int count) : count_(count < kMax ? count : kMax) {
    for (int i = 0; i < count_; ++i) textures_[i] = kit::Texture::Read(names[i].texture, names[i].mask);
}

MaskedTextures::~MaskedTextures() {
    for (int i = 0; i < count_; ++i)
        if (textures_[i]) textures_[i]->Release();
}

gfx::Surface* MaskedTextures::Surface(int i) const {
    const kit::Texture* t = Texture(i);
    return t && t->GetRaster() ? t->GetRaster()->GetSurface() : nullptr;
}
