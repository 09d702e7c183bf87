// dirt_kickup.cpp
#include "world/effects/dirt_kickup.h"

#include "platform/gfx/device.h"
#include "util/random_draws.h"
#include "world/effects/effect_names.h"
#include "world/environment.h"
#include "world/tick_priorities.h"

namespace {

using effects::kQuadIndices;

}  // namespace

// Keeps a fixed pool of ground puffs and shows them as camera-facing quads. AddKickup fills a
// slot, Update moves each active slot through its frames and may add followers by calling
// AddKickup itself, and Render draws the slots still active. Update and Render meet only in the
// pool and its active flags, so Update needs neither textures nor a device.
DirtKickupController::DirtKickupController(bool load_textures)
    : Renderable(kRenderDirt, "DirtKickups"), Updateable(kTickEffects, "DirtKickups") {
    // Standing on its base: x -0.5..0.5, y 0..1.
    quad_[0] = {-0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    quad_[1] = {0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    quad_[2] = {-0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    quad_[3] = {0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    for (int j = 0; j < kFrames; ++j)
        textures_[j] = effects::ReadTexture(effects::DirtFrameName(j, false), effects::DirtFrameName(j, true), load_textures);
}

DirtKickupController::~DirtKickupController() {
    for (kit::Texture*& t : textures_) effects::ReleaseTexture(&t);
}

int DirtKickupController::AddKickup(float x, float y, float z, float size, int texture_set, float frame_time) {
    const int slot = effects::FirstFreeOrZero(pool_);
    DirtParticle& p = pool_[slot];
    p.position = {x, y, z};
    p.size = size;
    p.texture_set = texture_set;
    p.frame_time = frame_time;
    p.frame = 0;
    p.frame_clock = 0.0f;
    p.active = 1;
    return slot;
}

void DirtKickupController::Clear() {
    for (DirtParticle& p : pool_) p.active = 0;
}

void DirtKickupController::Update(float seconds) {
    // A zero step has to stop here: a particle whose follower clock is already past its interval
    // would otherwise throw again and use up a random draw.
    if (seconds == 0.0f) return;
    // A follower may land in a later slot and is then advanced in this same
    // pass, as the pool is walked in slot order.
    for (DirtParticle& p : pool_) {
        if (!p.active) continue;
        p.frame_clock += seconds;
        if (!(p.frame_time > 0.0f)) {
            // No time a frame would never leave the loop: such a particle
            // ends at once.
            p.active = 0;
        } else {
            // A long step plays several frames: 0.1 s at 0.0303 s a frame advances 3 frames and
            // leaves about 0.0091 s on the clock.
            while (p.frame_clock >= p.frame_time) {
                p.frame_clock -= p.frame_time;
                if (++p.frame >= kFrames) p.active = 0;
            }
        }
        // The active flag is not tested again, so a particle that ended just above can still throw
        // a last follower, perhaps into its own freed slot.
        if (p.follower_count <= 0) continue;
        p.follower_clock += seconds;
        if (!(p.follower_clock >= p.follower_interval)) continue;
        const KitV3d at = effects::OnTerrain(p.position + p.follower_offset);
        const int r = counted_rand(DrawCounter::First) % 100;
        // A draw of 0 gives 0.91 of the parent's size, 50 gives 1.0 and 99 about 1.088.
        const float size = p.size * (1.0f + float(r) * 0.01f * 0.18f - 0.09f);
        // Copied first: the follower may take this particle's own slot.
        const KitV3d offset = p.follower_offset;
        const float interval = p.follower_interval;
        DirtParticle& f = pool_[AddKickup(at.x, at.y, at.z, size, p.texture_set, p.frame_time)];
        f.active = 1;
        f.follower_offset = offset;
        f.follower_interval = interval;
        f.follower_clock = 0.0f;
        f.follower_count = 0;
    }
}

void DirtKickupController::Render() {
    draws_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    const effects::BillboardPass pass(dev);
    for (const DirtParticle& p : pool_) {
        if (!p.active) continue;
        effects::SetWhiteMaterialAlpha(dev, 1.0f);
        SetWorldMatrix(dev, effects::BillboardMatrix(p.position, {p.size, p.size, p.size}));
        // Set 0 gives 0..14; set 1 would start at 15, fail the range test below and get no
        // texture.
        const int t = p.texture_set * kFrames + p.frame;
        SetDeviceTexture(dev, t >= 0 && t < kFrames ? textures_[t] : nullptr);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, effects::kEffectFvf, quad_, 4, kQuadIndices, 6);
        ++draws_;
    }
}
