// dirt_kickup.h -- puffs of earth where a shot strikes the ground.
//
// A dirt particle is a camera-facing billboard standing on its lower edge
// that plays 15 frames and ends. A particle may throw followers: once its
// follower clock has passed the interval it adds one more particle at its
// position plus the offset, on the ground, on every update until its own
// animation ends (the clock is never reset and the count never falls), so a
// burst of rounds shows as a short row of puffs. Followers never throw
// followers. A follower's size is drawn at random (one counted draw).
#pragma once
#include <cstdint>

#include "world/effects/effect_common.h"
#include "world/registry.h"

namespace kit {
class Texture;
}

struct DirtParticle {
    float size = 1.0f;  // edge of the billboard, world units
    float frame_clock = 0.0f;
    KitV3d position;
    int frame = 0;  // 0..14
    float frame_time = 0.0303f;  // seconds a frame
    int texture_set = 0;         // blocks of 15 frames; only block 0 exists
    uint8_t active = 0;
    int follower_count = 0;  // above 0: this particle throws followers
    float follower_interval = -1.0f;
    float follower_clock = 0.0f;
    KitV3d follower_offset;
};

class DirtKickupController : public Renderable, public Updateable {
public:
    static constexpr int kPool = 200;
    static constexpr int kFrames = 15;

    // load_textures false: a headless run that draws nothing it could see.
    explicit DirtKickupController(bool load_textures = true);
    ~DirtKickupController() override;

    // The particle's slot. Leaves the follower fields as the slot had them:
    // a caller that wants followers sets them through the slot.
    int AddKickup(float x, float y, float z, float size, int texture_set, float frame_time);
    void Clear();

    void Update(float seconds) override;
    void Render() override;

    DirtParticle& Particle(int slot) { return pool_[slot]; }
    const DirtParticle& Particle(int slot) const { return pool_[slot]; }
    kit::Texture* Texture(int frame) const { return textures_[frame]; }
    // Draws issued by the last Render.
    int DrawCount() const { return draws_; }

private:
    kit::Texture* textures_[kFrames] = {};
    DirtParticle pool_[kPool];
    effects::EffectVertex quad_[4];
    int draws_ = 0;
};
