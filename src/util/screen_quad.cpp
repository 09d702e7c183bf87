// screen_quad.cpp -- state save and restore around 2-D draws, and the quad.
#include "util/screen_quad.h"

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"

namespace HG_Util {

using gfx::RenderState;
using gfx::StageState;

// Saves the states a 2-D draw changes, sets up alpha blending without depth testing, and puts the
// states back in the destructor. An instance must therefore stay in scope around its
// DrawScreenQuad calls, and the device must outlive it. Depth states go through the kit, the
// others straight to the device. Cull mode is the exception to saving: the destructor sets a fixed
// value chosen by kind.
ScreenQuadStates::ScreenQuadStates(gfx::Device* device, Kind kind, int filter) : dev_(device), kind_(kind) {
    min_filter_ = dev_->GetTextureStageState(0, StageState::MinFilter);
    mag_filter_ = dev_->GetTextureStageState(0, StageState::MagFilter);
    color_arg1_ = dev_->GetTextureStageState(0, StageState::ColorArg1);
    color_arg2_ = dev_->GetTextureStageState(0, StageState::ColorArg2);
    color_op_ = dev_->GetTextureStageState(0, StageState::ColorOp);
    alpha_arg1_ = dev_->GetTextureStageState(0, StageState::AlphaArg1);
    alpha_arg2_ = dev_->GetTextureStageState(0, StageState::AlphaArg2);
    alpha_op_ = dev_->GetTextureStageState(0, StageState::AlphaOp);
    kit::RenderStateGet(kit::RenderState::ZWriteEnable, &z_write_);
    kit::RenderStateGet(kit::RenderState::ZTestEnable, &z_test_);
    blend_ = dev_->GetRenderState(RenderState::AlphaBlendEnable);
    src_blend_ = dev_->GetRenderState(RenderState::SrcBlend);
    dest_blend_ = dev_->GetRenderState(RenderState::DestBlend);

    if (kind_ == kGlyph) {
        // A kFontGlyph texture is white with its shape in alpha, so this product gives the plain
        // diffuse colour. Alpha comes from the texture alone, so diffuse alpha does not fade a
        // glyph.
        dev_->SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Diffuse);
        dev_->SetTextureStageState(0, StageState::ColorArg2, gfx::TextureArg::Texture);
        dev_->SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::Modulate);
        dev_->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Texture);
        dev_->SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::SelectArg1);
        // Overrides the caller's filter, so glyphs are filtered linearly whatever was passed.
        filter = 1;
    } else {
        // The colour stage is left as the caller set it; pictures and images change alpha alone.
        dev_->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Diffuse);
        dev_->SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::Texture);
        dev_->SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::Modulate);
    }
    dev_->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev_->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    dev_->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    // Just the lowest bit counts: 2 gives Point, 3 gives Linear.
    const gfx::Filter f = (filter & 1) ? gfx::Filter::Linear : gfx::Filter::Point;
    dev_->SetTextureStageState(0, StageState::MinFilter, f);
    dev_->SetTextureStageState(0, StageState::MagFilter, f);
    // With depth writes and tests off, overlapping quads show in draw order and leave the depth
    // buffer unchanged.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    // Without culling, a quad mirrored by swapped corners is still drawn.
    dev_->SetRenderState(RenderState::CullMode, gfx::Cull::None);
}

ScreenQuadStates::~ScreenQuadStates() {
    // The constructor never reads the cull mode, so a caller that had another one set must set it
    // again afterwards.
    dev_->SetRenderState(RenderState::CullMode,
                         kind_ == kImage ? gfx::Cull::Clockwise : gfx::Cull::CounterClockwise);
    dev_->SetTextureStageState(0, StageState::MinFilter, min_filter_);
    dev_->SetTextureStageState(0, StageState::MagFilter, mag_filter_);
    // Mirrors the constructor, which changes the colour states for glyphs alone.
    if (kind_ == kGlyph) {
        dev_->SetTextureStageState(0, StageState::ColorArg1, color_arg1_);
        dev_->SetTextureStageState(0, StageState::ColorArg2, color_arg2_);
        dev_->SetTextureStageState(0, StageState::ColorOp, color_op_);
    }
    dev_->SetTextureStageState(0, StageState::AlphaArg1, alpha_arg1_);
    dev_->SetTextureStageState(0, StageState::AlphaArg2, alpha_arg2_);
    dev_->SetTextureStageState(0, StageState::AlphaOp, alpha_op_);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, z_write_);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, z_test_);
    dev_->SetRenderState(RenderState::AlphaBlendEnable, blend_);
    dev_->SetRenderState(RenderState::SrcBlend, src_blend_);
    dev_->SetRenderState(RenderState::DestBlend, dest_blend_);
}

bool StageZeroWraps(const gfx::Device& device) {
    constexpr uint32_t kWrap = static_cast<uint32_t>(gfx::Address::Wrap);
    return device.GetTextureStageState(0, StageState::AddressU) == kWrap &&
           device.GetTextureStageState(0, StageState::AddressV) == kWrap;
}

bool DrawScreenQuad(gfx::Device* device, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, uint32_t color, int layer) {
    // Corners are 0 top left, 1 top right, 2 bottom left, 3 bottom right when x0 < x1 and y0 < y1.
    // The triangles share the diagonal 0-3 and both run clockwise on screen.
    static constexpr uint16_t kIndices[6] = {0, 3, 2, 0, 1, 3};
    // Layer 0 is a real layer; a negative number selects the plain texture path.
    if (layer >= 0) {
        // Members must keep the order the vertex format implies: position, colour, then texture
        // sets. The second set carries the layer in its first coordinate.
        struct Vertex {
            float x, y, z, rhw;
            uint32_t color;
            float u, v;
            float layer, unused;
        };
        const float l = float(layer);
        // All four corners have the same reciprocal w, so texture coordinates interpolate
        // linearly, without perspective.
        const Vertex quad[4] = {{x0, y0, 0.0f, 2.0f, color, u0, v0, l, 0.0f},
                                {x1, y0, 0.0f, 2.0f, color, u1, v0, l, 0.0f},
                                {x0, y1, 0.0f, 2.0f, color, u0, v1, l, 0.0f},
                                {x1, y1, 0.0f, 2.0f, color, u1, v1, l, 0.0f}};
        constexpr uint32_t kFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(2);
        return device->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kFvf, quad, 4, kIndices, 6);
    }
    // The same layout without the second texture set: 28 bytes a vertex instead of 36.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    const Vertex quad[4] = {{x0, y0, 0.0f, 2.0f, color, u0, v0},
                            {x1, y0, 0.0f, 2.0f, color, u1, v0},
                            {x0, y1, 0.0f, 2.0f, color, u0, v1},
                            {x1, y1, 0.0f, 2.0f, color, u1, v1}};
    constexpr uint32_t kFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);
    return device->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kFvf, quad, 4, kIndices, 6);
}

}  // namespace HG_Util
