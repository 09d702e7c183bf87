// grenade_explosions.h -- the burst of a shell or grenade.
//
// A burst plays 90 steps of its frame time: a camera-facing explosion for
// the first 45, and over all of them a smoke billboard twice its size that
// rises 0.2 units a step and fades out over the second half. The smoke's own
// 16-frame loop advances once per drawn frame, not with game time. On its
// first step a burst throws debris (while the debris switch is on), on its
// fifth it leaves a crater, each once, through the battle's link. Bursts are
// not cleared between battles; one that outlives its battle reaches no
// later battle's link.
#pragma once
#include <cstdint>

#include "world/effects/effect_common.h"
#include "world/effects/effect_names.h"
#include "world/registry.h"

namespace kit {
class Texture;
}

struct GrenadeExplosion {
    float size = 0.0f;  // edge of the explosion billboard; the smoke's is twice it
    float frame_clock = 0.0f;
    KitV3d position;
    int frame = 0;        // steps since the burst
    int smoke_frame = 0;  // 0..15
    KitV3d smoke_position;
    float frame_time = 0.0f;
    int kind = 0;     // 0..3: the texture family
    int variant = 0;  // 0 or 1: one of the family's two animations
    int crater_heading = 0;
    uint8_t crater_flag = 0;
    uint8_t active = 0;
    uint8_t crater_placed = 0;
    uint8_t debris_spawned = 0;
    int source_weapon = -1;  // kept with the burst, read by nothing
    uint32_t link_generation = 0;  // the battle it was started in
};

class GrenadeExplosionController : public Renderable, public Updateable {
public:
    static constexpr int kPool = 20;
    static constexpr int kLength = 90;       // steps
    static constexpr float kSmokeRise = 0.2f;  // units a step
    static constexpr int kSlotsPerKind = 135;  // two animations of 45, the smoke's 16, room to spare

    explicit GrenadeExplosionController(bool load_textures = true);
    ~GrenadeExplosionController() override;

    // Draws the variant, then the smoke's first frame (two counted draws);
    // the crater heading is the heading truncated to whole radians.
    int AddExplosion(int source_weapon, float x, float y, float z, float size, int kind, float heading,
                     uint8_t crater_flag, float frame_time);

    void Update(float seconds) override;
    void Render() override;

    GrenadeExplosion& Explosion(int slot) { return pool_[slot]; }
    const GrenadeExplosion& Explosion(int slot) const { return pool_[slot]; }
    // Slot kind x 135 + variant x 45 + frame, smoke frames from kind x 135 + 90.
    kit::Texture* Texture(int kind, int slot) const;
    int DrawCount() const { return draws_; }

private:
    kit::Texture* textures_[effects::kExplosionKinds][kSlotsPerKind] = {};
    GrenadeExplosion pool_[kPool];
    effects::EffectVertex quad_[4];
    int draws_ = 0;
};
