// effect_common.cpp
#include "world/effects/effect_common.h"

#include "platform/gfx/device.h"
#include "platform/kit/texture.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/lights.h"

namespace effects {

// Gives the effect controllers their shared texture, placement and device-state helpers. The state
// classes work by scope: SavedStates reads device values when built and writes them back when
// destroyed, and BillboardPass sets its blending on top of that. LitDrawing pairs the start and
// end of the lights in the same way, so each object must live until the last draw that depends on
// it.
kit::Texture* ReadTexture(const std::string& name, const std::string& mask, bool load) {
    return load ? kit::Texture::Read(name, mask) : nullptr;
}

void ReleaseTexture(kit::Texture** texture) {
    if (*texture) (*texture)->Release();
    *texture = nullptr;
}

DeviceMatrix BillboardMatrix(const KitV3d& point, const KitV3d& scale) {
    const KitV3d eye = EnvironmentCameraPosition();
    const KitV3d direction = point - eye;
    KitMatrix facing;
    MakeFacingMatrix(&facing, &direction);
    // Scale x facing x translation: each axis row scaled, then the point.
    DeviceMatrix m;
    KitMatrixToDeviceMatrix(&facing, &m);
    // Rows 1 to 3 hold the quad's own axes, so a scale.x of 2 doubles the width whichever way the
    // quad is turned. The translation row is left out of the scaling.
    m._11 *= scale.x, m._12 *= scale.x, m._13 *= scale.x;
    m._21 *= scale.y, m._22 *= scale.y, m._23 *= scale.y;
    m._31 *= scale.z, m._32 *= scale.z, m._33 *= scale.z;
    m._41 = point.x, m._42 = point.y, m._43 = point.z;
    return m;
}

KitV3d OnTerrain(KitV3d point) {
    GetTerrainHeight(&point);
    return point;
}

SavedStates::SavedStates(gfx::Device* dev, std::initializer_list<gfx::RenderState> render,
                         std::initializer_list<gfx::StageState> stage0, bool material)
    : dev_(dev), material_(material) {
    for (gfx::RenderState s : render) {
        // States beyond the eighth are neither saved nor restored, so a longer list needs a larger
        // kMax.
        if (render_count_ == kMax) break;
        render_[render_count_] = s;
        render_values_[render_count_++] = dev->GetRenderState(s);
    }
    for (gfx::StageState s : stage0) {
        if (stage_count_ == kMax) break;
        stage_[stage_count_] = s;
        stage_values_[stage_count_++] = dev->GetTextureStageState(0, s);
    }
    if (material_) saved_material_ = dev->GetMaterial();
    saved_world_ = dev->GetTransform(gfx::TransformType::World);
}

SavedStates::~SavedStates() {
    dev_->SetTransform(gfx::TransformType::World, saved_world_);
    for (int i = 0; i < render_count_; ++i) dev_->SetRenderState(render_[i], render_values_[i]);
    for (int i = 0; i < stage_count_; ++i) dev_->SetTextureStageState(0, stage_[i], stage_values_[i]);
    if (material_) dev_->SetMaterial(saved_material_);
}

// The base constructor runs before the body, so the values it saves are those from before this
// pass. ZWriteEnable is saved although it is not changed here, which lets a render switch it off
// after building the pass.
BillboardPass::BillboardPass(gfx::Device* dev)
    : SavedStates(dev,
                  {gfx::RenderState::SrcBlend, gfx::RenderState::DestBlend, gfx::RenderState::AlphaBlendEnable,
                   gfx::RenderState::ZWriteEnable, gfx::RenderState::ZEnable},
                  {gfx::StageState::AlphaArg1, gfx::StageState::AlphaArg2, gfx::StageState::AlphaOp}, true),
      dev_(dev) {
    using gfx::RenderState;
    using gfx::StageState;
    dev->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Diffuse);
    dev->SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::Texture);
    // Modulate multiplies the two alphas: material 0.5 and texel 0.5 give 0.25, so a quarter of
    // the source covers three quarters of the background.
    dev->SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::Modulate);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::None);
}

// Runs before the base destructor restores the rest. CullMode is not in the saved list, so it gets
// a fixed value here.
BillboardPass::~BillboardPass() { dev_->SetRenderState(gfx::RenderState::CullMode, gfx::Cull::Clockwise); }

LitDrawing::LitDrawing(gfx::Device* dev) {
    LightSystemClass* lights = EnvironmentLights();
    if (lights && !lights->Begun()) {
        lights->BeginLights();
        // Remembered so that the destructor ends only lights begun here and never cuts short an
        // enclosing pass.
        began_ = true;
    }
    if (const EnvironmentSettingsClass* settings = EnvironmentSettings()) settings->SetFog(dev);
}

LitDrawing::~LitDrawing() {
    if (LightSystemClass* lights = EnvironmentLights(); lights && began_) lights->EndLights();
}

void SetWhiteMaterialAlpha(gfx::Device* dev, float alpha) {
    gfx::Material m;
    m.diffuse = m.ambient = m.specular = {1, 1, 1, 1};
    m.diffuse.a = alpha;
    dev->SetMaterial(m);
}

}  // namespace effects
