// grenade_explosions.cpp
#include "world/effects/grenade_explosions.h"

#include "platform/gfx/device.h"
#include "util/random_draws.h"
#include "world/effects/effect_link.h"
#include "world/environment.h"
#include "world/scenery_switches.h"
#include "world/tick_priorities.h"

namespace {

using effects::kQuadIndices;
// Plays grenade bursts from a fixed pool, each as an explosion picture with a smoke loop rising
// from the same point. AddExplosion fills a slot and makes its random choices, Update advances the
// steps and asks the battle link for debris and a crater once each, and Render draws the active
// slots. The link generation stored at the start ties a burst to the battle it began in.
constexpr int kShownSteps = effects::kExplosionFrames;
// Two variants of 45 frames fill slots 0..89 of a kind, so its smoke loop takes 90..105.
constexpr int kSmokeSlot = 90;

// The battle's link when the burst was started under it, else nullptr.
EffectBattleLink* LinkOf(const GrenadeExplosion& e) {
    // Taking a link away raises the generation too, so a burst left over from an unloaded battle
    // still gets nullptr after another battle registers. Callers must test the result.
    return e.link_generation == EffectBattleLinkGeneration() ? GetEffectBattleLink() : nullptr;
}

}  // namespace

GrenadeExplosionController::GrenadeExplosionController(bool load_textures)
    : Renderable(kRenderBursts, "GrenadeExplosions"), Updateable(kTickEffects, "GrenadeExplosions") {
    // Centred on its point: x and y -0.5..0.5.
    quad_[0] = {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    quad_[1] = {0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    quad_[2] = {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    quad_[3] = {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    using effects::ExplosionFrameName;
    using effects::ExplosionSmokeName;
    for (int k = 0; k < effects::kExplosionKinds; ++k) {
        for (int v = 0; v < 2; ++v)
            for (int j = 0; j < effects::kExplosionFrames; ++j)
                textures_[k][v * kShownSteps + j] = effects::ReadTexture(
                    ExplosionFrameName(k, v, j, false), ExplosionFrameName(k, v, j, true), load_textures);
        for (int j = 0; j < effects::kExplosionSmokeFrames; ++j)
            textures_[k][kSmokeSlot + j] =
                effects::ReadTexture(ExplosionSmokeName(k, j, false), ExplosionSmokeName(k, j, true), load_textures);
    }
}

GrenadeExplosionController::~GrenadeExplosionController() {
    for (auto& kind : textures_)
        for (kit::Texture*& t : kind) effects::ReleaseTexture(&t);
}

kit::Texture* GrenadeExplosionController::Texture(int kind, int slot) const {
    // AddExplosion stores the kind unchecked, so this test is what keeps a kind outside 0..3 from
    // reading past the table.
    if (kind < 0 || kind >= effects::kExplosionKinds || slot < 0 || slot >= kSlotsPerKind) return nullptr;
    return textures_[kind][slot];
}

int GrenadeExplosionController::AddExplosion(int source_weapon, float x, float y, float z, float size, int kind,
                                             float heading, uint8_t crater_flag, float frame_time) {
    const int slot = effects::FirstFreeOrZero(pool_);
    GrenadeExplosion& e = pool_[slot];
    e.source_weapon = source_weapon;
    // Each burst takes two counted draws, this one and then the smoke frame. They are made even
    // without textures, since skipping or reordering them would shift the later draws of the
    // lockstep.
    e.variant = counted_rand(DrawCounter::First) & 1;
    e.active = 1;
    e.position = e.smoke_position = {x, y, z};
    e.frame = 0;
    e.size = size;
    e.kind = kind;
    e.smoke_frame = counted_rand(DrawCounter::First) & 15;
    e.frame_clock = 0.0f;
    e.frame_time = frame_time;
    e.crater_heading = int(heading);
    e.crater_placed = 0;
    e.debris_spawned = 0;
    e.crater_flag = crater_flag;
    e.link_generation = EffectBattleLinkGeneration();
    return slot;
}

void GrenadeExplosionController::Update(float seconds) {
    if (seconds == 0.0f) return;
    for (GrenadeExplosion& e : pool_) {
        if (!e.active) continue;
        e.frame_clock += seconds;
        if (!(e.frame_time > 0.0f)) {
            e.active = 0;  // no time a step would never leave the loop
        } else {
            while (e.frame_clock >= e.frame_time) {
                e.frame_clock -= e.frame_time;
                if (++e.frame >= kLength) e.active = 0;
                // The rise goes with steps rather than updates, so the smoke climbs equally far
                // whether the time comes in one long update or several short ones.
                e.smoke_position.y += kSmokeRise;
            }
        }
        // Outside its battle a burst leaves nothing, and never will.
        if (e.frame >= 1 && !e.debris_spawned && g_explosion_debris) {
            if (EffectBattleLink* link = LinkOf(e)) link->SpawnDebris(e.position, e.size, e.kind, e.variant);
            e.debris_spawned = 1;
        }
        if (e.frame >= 5 && !e.crater_placed) {
            if (EffectBattleLink* link = LinkOf(e))
                link->AddCrater(e.position, e.kind, float(e.crater_heading), e.size, e.crater_flag);
            e.crater_placed = 1;
        }
    }
}

void GrenadeExplosionController::Render() {
    draws_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    const effects::BillboardPass pass(dev);
    using gfx::RenderState;
    // Without depth writes, overlapping billboards do not cut each other off. The pass restores
    // the old value.
    dev->SetRenderState(RenderState::ZWriteEnable, 0u);
    auto draw = [&](const KitV3d& at, float size, kit::Texture* texture) {
        SetWorldMatrix(dev, effects::BillboardMatrix(at, {size, size, size}));
        SetDeviceTexture(dev, texture);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, effects::kEffectFvf, quad_, 4, kQuadIndices, 6);
        ++draws_;
    };
    for (GrenadeExplosion& e : pool_) {
        if (!e.active) continue;
        effects::SetWhiteMaterialAlpha(dev, 1.0f);
        // From step 45 on there is no explosion picture: variant 0 would run into slot 45, the
        // first frame of variant 1, and variant 1 into the smoke at 90.
        if (e.frame < kShownSteps) {
            // Set again for every burst, because the smoke of the burst before left the factor at
            // One.
            dev->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
            draw(e.position, e.size, Texture(e.kind, e.variant * kShownSteps + e.frame));
        }
        const float r = float(e.frame) / float(kLength);
        // Full strength for the first half of the life, then a straight fade: r of 0.75 gives 0.5,
        // and the value nears 0 as r nears 1.
        effects::SetWhiteMaterialAlpha(dev, r < 0.5f ? 1.0f : 1.0f - (r - 0.5f) * 2.0f);
        // A destination factor of One adds the smoke to the background instead of covering it.
        dev->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
        draw(e.smoke_position, 2.0f * e.size, Texture(e.kind, kSmokeSlot + e.smoke_frame));
        // The smoke loop turns with the drawing, not with game time.
        e.smoke_frame = (e.smoke_frame + 1) & 15;
    }
}
