// smoke.cpp
#include "world/effects/smoke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx/device.h"
#include "util/random_draws.h"
#include "world/effects/effect_link.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/lights.h"
#include "world/tick_priorities.h"

namespace {

using effects::kQuadIndices;

bool IsColumnOrBrown(int kind) {
    return kind == SmokeController::kBrown || kind == SmokeController::kBrownColumn ||
           kind == SmokeController::kWhiteColumn;
}

int Draw() { return counted_rand(DrawCounter::First); }

}  // namespace

SmokeController::SmokeController(bool load_textures)
    : Renderable(kRenderSmoke, "Smokes"), Updateable(kTickEffects, "Smokes") {
    // Centred on its point, v = 0 along its lower edge.
    quad_[0] = {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    quad_[1] = {0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    quad_[2] = {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    quad_[3] = {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    // One table for every emitter: the columns share the rows of their smoke.
    using effects::PuffLook;
    using effects::PuffName;
    for (int j = 0; j < effects::kBrownPuffFrames; ++j)
        textures_[kBrown][j] = effects::ReadTexture(PuffName(PuffLook::Brown, j, false), PuffName(PuffLook::Brown, j, true), load_textures);
    for (int j = 0; j < effects::kWhitePuffFrames; ++j)
        textures_[kWhite][j] = effects::ReadTexture(PuffName(PuffLook::White, j, false), PuffName(PuffLook::White, j, true), load_textures);
    for (int j = 0; j < effects::kFireFrames; ++j)
        textures_[kFire][j] = effects::ReadTexture(PuffName(PuffLook::Fire, j, false), PuffName(PuffLook::Fire, j, true), load_textures);
}

SmokeController::~SmokeController() {
    for (auto& row : textures_)
        for (kit::Texture*& t : row) effects::ReleaseTexture(&t);
}

int SmokeController::FrameCount(int kind) {
    return kind == kBrown || kind == kBrownColumn ? effects::kBrownPuffFrames : 16;
}

kit::Texture* SmokeController::Texture(int kind, int frame) const {
    const int row = kind == kBrownColumn ? kBrown : kind == kWhiteColumn ? kWhite : kind;
    if (row < 0 || row >= kKinds || frame < 0 || frame >= 16) return nullptr;
    return textures_[row][frame];
}

float SmokeController::PuffAlpha(int kind, float u) {
    if (kind == kWhite) return 1.0f;
    if (kind == kFire) return 0.5f;
    return u <= 0.25f ? 4.0f * u : 1.0f - (u - 0.25f) * 1.3333334f;
}

KitV3d SmokeController::PuffScale(int kind, float s, float u) {
    KitV3d scale{s, s, s};
    if (kind == kBrown) scale.y = 1.5f * s + 5.0f * u;
    else if (kind == kWhite) scale.x = 3.0f * s + 4.0f * u;
    else if (kind != kFire) scale.y = 1.5f * s + 50.0f * u;
    return scale;
}

void SmokeController::ClearMarks() {
    EffectBattleLink* link = GetEffectBattleLink();
    if (!link) return;
    for (const SmokeEmitter& e : pool_)
        if (e.active) link->ClearSmokeMarks(e.position, int(e.end_size));
}

void SmokeController::PutMarksBack() {
    EffectBattleLink* link = GetEffectBattleLink();
    if (!link) return;
    for (const SmokeEmitter& e : pool_)
        if (e.active) link->AddSmokeMarks(e.position, float(int(e.end_size)));
}

int SmokeController::AddSmoke(int puffs, float x, float y, float z, float lifetime, int launches, float start_size,
                              float end_size, int kind) {
    // No puffs would divide the lifetime by nothing, and a cloud that never
    // launches would stand (and block sight) all battle.
    if (puffs <= 0 || !(lifetime > 0.0f) || !std::isfinite(lifetime) || kind < 0 || kind >= kKinds) return -1;
    ClearMarks();
    const int slot = effects::FirstFreeOrZero(pool_);
    SmokeEmitter& e = pool_[slot];
    if (!e.active) {
        ++active_count_;
    } else if (e.kind == kFire) {
        // A fire restarted as another cloud stops burning its cells.
        if (EffectBattleLink* link = GetEffectBattleLink()) link->MarkFireCells(e.position, e.end_size, false);
        e.active = 0;
        RemarkFires();
    }
    Start(e, puffs, {x, y, z}, lifetime, launches, start_size, end_size, kind);
    PutMarksBack();
    return slot;
}

void SmokeController::RemoveSmoke(int slot) {
    ClearMarks();
    if (slot >= 0 && slot < kPool && pool_[slot].active) {
        Stop(pool_[slot]);
        --active_count_;
    }
    PutMarksBack();
}

void SmokeController::Clear() {
    for (int i = 0; i < kPool; ++i) RemoveSmoke(i);
}

void SmokeController::RemarkFires() {
    EffectBattleLink* link = GetEffectBattleLink();
    if (!link) return;
    for (const SmokeEmitter& e : pool_)
        if (e.active && e.kind == kFire) link->MarkFireCells(e.position, e.end_size, true);
}

void SmokeController::Start(SmokeEmitter& e, int puffs, const KitV3d& at, float lifetime, int launches,
                            float start_size, float end_size, int kind) {
    SmokePuff idle;
    idle.kind = kind;
    e.puffs.assign(size_t(puffs), idle);
    e.position = at;
    e.lifetime = lifetime;
    e.launches = launches;
    e.start_size = start_size;
    e.end_size = end_size;
    e.kind = kind;
    e.interval = lifetime / float(puffs);
    e.launch_clock = 0.0f;
    e.alive = 0;
    if (kind == kFire) {
        if (EffectBattleLink* link = GetEffectBattleLink()) {
            link->DamageBuildingAt(at, end_size, true);
            link->ApplyFireDamage(at, end_size);
            link->MarkFireCells(at, end_size, true);
        }
    }
    e.active = 1;
    e.finished = 0;
}

void SmokeController::Stop(SmokeEmitter& e) {
    e.launches = 0;
    const bool fire = e.kind == kFire;
    e.active = 0;
    e.finished = 0;
    if (!fire) return;
    // Clearing this fire's cells clears those of fires overlapping it too.
    if (EffectBattleLink* link = GetEffectBattleLink()) link->MarkFireCells(e.position, e.end_size, false);
    RemarkFires();
}

void SmokeController::Update(float seconds) {
    for (int i = 0; i < kPool; ++i) {
        SmokeEmitter& e = pool_[i];
        if (!e.active || e.finished) continue;
        UpdateEmitter(e, seconds);
        if (e.finished) RemoveSmoke(i);
    }
}

void SmokeController::UpdateEmitter(SmokeEmitter& e, float seconds) {
    if (seconds == 0.0f) return;
    e.alive = 0;
    for (SmokePuff& p : e.puffs) {
        UpdatePuff(p, seconds);
        if (!p.idle) ++e.alive;
    }
    if (e.launches > 0) {
        e.launch_clock += seconds;
        while (e.launch_clock > e.interval && e.launches > 0) {
            --e.launches;
            e.launch_clock -= e.interval;
            const auto idle = std::find_if(e.puffs.begin(), e.puffs.end(), [](const SmokePuff& p) { return p.idle != 0; });
            if (idle != e.puffs.end()) Launch(e, *idle);
        }
    }
    if (e.launches <= 0 && e.alive <= 0) e.finished = 1;
}

void SmokeController::Launch(SmokeEmitter& e, SmokePuff& p) {
    if (e.kind == kFire) {
        p.position = e.position;
        p.frame = Draw() % 16;
        p.jump = p.frame;
        p.frame_clock = 0.0f;
        p.anchor = p.position;
        p.drift = kFireDrift;
        if (EffectBattleLink* link = GetEffectBattleLink()) link->DamageBuildingAt(p.position, e.end_size, true);
    } else {
        p.position = e.position;
        if (e.kind != kWhite) p.position.y += 0.5f;
        p.position.x += float(Draw() % 100) * 0.01f * 2.0f;
        p.frame = Draw() % FrameCount(e.kind);
        p.jump = p.frame;
        p.frame_clock = float(Draw() % 100) * 0.01f * kStep;
    }
    p.idle = 0;
    p.age = 0.0f;
    p.lifetime = e.lifetime;
    ++e.alive;
}

void SmokeController::UpdatePuff(SmokePuff& p, float seconds) {
    if (seconds == 0.0f) return;
    p.frame_clock += seconds;
    p.age += seconds;
    if (p.age > p.lifetime) p.idle = 1;
    if (!p.idle) {
        while (p.frame_clock >= kStep) {
            p.frame_clock -= kStep;
            ++p.frame;
            if (p.kind == kFire) {
                if (p.frame >= 16) p.frame = 0;
                if (p.frame == p.jump) p.frame = p.jump = Draw() % 16;
            } else if (p.frame >= FrameCount(p.kind)) {
                p.frame = 2 - FrameCount(p.kind);  // and back again
            }
        }
    }
    if (IsColumnOrBrown(p.kind)) {
        p.position.y += 0.35f * seconds;
        p.position.x += 0.35f * 0.04f * std::min(p.position.y, 60.0f) * seconds;
    } else if (p.kind == kWhite) {
        p.position.y += 0.006f;
        p.position.x += 0.35f * seconds;
    } else {
        if (std::abs(int(p.position.x - p.anchor.x)) > 0.39f) p.drift = -p.drift;
        p.position.x += 0.35f * p.drift;
    }
}

void SmokeController::Render() {
    draws_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    const effects::BillboardPass pass(dev);
    const effects::LitDrawing lit(dev);
    dev->SetRenderState(gfx::RenderState::ZWriteEnable, 0u);
    for (const SmokeEmitter& e : pool_)
        if (e.active && !e.finished) RenderEmitter(dev, e);
}

void SmokeController::RenderEmitter(gfx::Device* dev, const SmokeEmitter& e) {
    for (const SmokePuff& p : e.puffs) {
        if (p.idle) continue;
        const float u = p.age / p.lifetime;
        effects::SetWhiteMaterialAlpha(dev, PuffAlpha(p.kind, u));
        const KitV3d scale = PuffScale(p.kind, e.start_size + u * (e.end_size - e.start_size), u);
        SetWorldMatrix(dev, effects::BillboardMatrix(p.position, scale));
        SetDeviceTexture(dev, Texture(p.kind, std::abs(p.frame)));
        dev->SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::Modulate);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, effects::kEffectFvf, quad_, 4, kQuadIndices, 6);
        ++draws_;
    }
}
