// smoke.cpp
#include "world/effects/smoke.h"

#include <cstdlib>

#include "platform/gfx/device.h"
#include "world/effects/effect_link.h"
#include "world/environment.h"
#include "world/tick_priorities.h"

namespace {

using effects::kQuadIndices;

}  // namespace

// Registered for drawing only, since the puffs' ages and places are stepped by the battle. The
// quad has edges of 1, so the values from PuffScale are directly the billboard's width and height
// in units.
SmokeController::SmokeController(bool load_textures)
    : Renderable(kRenderSmoke, "Smokes") {
    // Centred on its point, v = 0 along its lower edge.
    quad_[0] = {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    quad_[1] = {0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    quad_[2] = {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    quad_[3] = {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    // One table for every emitter: the columns share the rows of their smoke.
    using effects::PuffLook;
    using effects::PuffName;
    // Only the brown, white and fire rows are filled. The two column rows stay null, and Texture
    // leads those kinds to the row of their smoke.
    for (int j = 0; j < effects::kBrownPuffFrames; ++j)
        textures_[smoke::kBrown][j] = effects::ReadTexture(PuffName(PuffLook::Brown, j, false), PuffName(PuffLook::Brown, j, true), load_textures);
    for (int j = 0; j < effects::kWhitePuffFrames; ++j)
        textures_[smoke::kWhite][j] = effects::ReadTexture(PuffName(PuffLook::White, j, false), PuffName(PuffLook::White, j, true), load_textures);
    for (int j = 0; j < effects::kFireFrames; ++j)
        textures_[smoke::kFire][j] = effects::ReadTexture(PuffName(PuffLook::Fire, j, false), PuffName(PuffLook::Fire, j, true), load_textures);
}

SmokeController::~SmokeController() {
    for (auto& row : textures_)
        for (kit::Texture*& t : row) effects::ReleaseTexture(&t);
}

// A kind or frame outside the table gives null instead of a read past its end.
kit::Texture* SmokeController::Texture(int kind, int frame) const {
    const int row = kind == smoke::kBrownColumn ? smoke::kBrown : kind == smoke::kWhiteColumn ? smoke::kWhite : kind;
    if (row < 0 || row >= smoke::kKinds || frame < 0 || frame >= 16) return nullptr;
    return textures_[row][frame];
}

// White smoke and fire keep a constant alpha. The other kinds rise from 0 to 1 over the first
// quarter of their life and fall back evenly: 0.5 at u = 0.125, 1 at 0.25, 0.5 again at 0.625 and
// about 0 at the end.
float SmokeController::PuffAlpha(int kind, float u) {
    if (kind == smoke::kWhite) return 1.0f;
    if (kind == smoke::kFire) return 0.5f;
    return u <= 0.25f ? 4.0f * u : 1.0f - (u - 0.25f) * 1.3333334f;
}

// Each kind but fire is stretched along one axis, more so with age. For s = 2 and u = 0.5, brown
// smoke is 5.5 high, white smoke 8 wide and a column 28 high, with the other sides staying at 2.
KitV3d SmokeController::PuffScale(int kind, float s, float u) {
    KitV3d scale{s, s, s};
    if (kind == smoke::kBrown) scale.y = 1.5f * s + 5.0f * u;
    else if (kind == smoke::kWhite) scale.x = 3.0f * s + 4.0f * u;
    else if (kind != smoke::kFire) scale.y = 1.5f * s + 50.0f * u;
    return scale;
}

void SmokeController::Render() {
    draws_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    const effects::BillboardPass pass(dev);
    const effects::LitDrawing lit(dev);
    // With depth writes off, a near puff does not cut away a farther one drawn after it; the puffs
    // are drawn in pool order, not sorted by distance.
    dev->SetRenderState(gfx::RenderState::ZWriteEnable, 0u);
    EffectBattleLink* link = GetEffectBattleLink();
    // Without a battle link the view is empty, so its null emitter pointer is never read.
    const SmokeView shown = link ? link->ShownSmoke() : SmokeView{};
    for (int i = 0; i < shown.count; ++i) {
        const SmokeEmitter& e = shown.emitters[i];
        if (e.active && !e.finished) RenderEmitter(dev, e);
    }
}

void SmokeController::RenderEmitter(gfx::Device* dev, const SmokeEmitter& e) {
    for (const SmokePuff& p : e.puffs) {
        if (p.idle) continue;
        // The age share drives both the fade and the growth. A puff in the air needs a lifetime
        // above 0 for this division.
        const float u = p.age / p.lifetime;
        effects::SetWhiteMaterialAlpha(dev, PuffAlpha(p.kind, u));
        // The size moves evenly from start to end: from 2 to 6 it is 4 at half the puff's life.
        // Alpha, scale and texture go by the puff's own kind, not the emitter's.
        const KitV3d scale = PuffScale(p.kind, e.start_size + u * (e.end_size - e.start_size), u);
        SetWorldMatrix(dev, effects::BillboardMatrix(p.position, scale));
        // Frames count as negative on the way back, so -5 shows the same picture as 5.
        SetDeviceTexture(dev, Texture(p.kind, std::abs(p.frame)));
        dev->SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::Modulate);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, effects::kEffectFvf, quad_, 4, kQuadIndices, 6);
        ++draws_;
    }
}
