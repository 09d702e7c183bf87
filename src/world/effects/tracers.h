// tracers.h -- the glowing streak of every shot.
//
// A tracer travels from its start to its end at the speed of its type
// (anti-tank 30, flame 20, everything else 75 units a second; the rounds in
// flight read the same speeds so that a shot lands when its tracer does) and
// throws up a dirt kick-up where it arrives. The streak trails behind the
// tracer's head and grows with the share of the path travelled; anti-tank
// and flame streaks point forward from the start, or from half way.
//
// Types 0..13 pick a texture; any other type flies at 75 and draws as an
// ordinary streak with "Tracer0". A tracer names its weapon by the instance's
// slot in the battle's table, never by pointer; the impact dirt throws as
// many followers as the weapon fires rounds a shot, less one.
#pragma once
#include <cstdint>

#include "world/effects/effect_common.h"
#include "world/effects/effect_names.h"
#include "world/registry.h"

namespace kit {
class Texture;
}
struct TracerRound {
    uint8_t impact_dirt = 0;
    float travelled = 0.0f;  // share of the path behind it, 0..1, as of the last update
    uint8_t active = 0;
    KitV3d start, end, current;
    int source = -1;  // the firing weapon instance's slot, -1 none
    float speed = 0.0f;
    int type = 0;
};

// Units a second by tracer type.
float TracerSpeed(int type);

class TracerControllerClass : public Updateable, public Renderable {
public:
    static constexpr int kPool = 64;
    static constexpr int kAntiTank = 4;
    static constexpr int kFlame = 5;
    // Impact dirt.
    static constexpr float kDirtSize = 0.5f;
    static constexpr float kDirtFrameTime = 0.0303f;
    static constexpr float kFollowerInterval = 0.25f;

    // Impact dirt goes to the environment's dirt kick-ups.
    explicit TracerControllerClass(bool load_textures = true);
    ~TracerControllerClass() override;

    // The length is not used.
    int AddTracer(const KitV3d& start, const KitV3d& end, float length, int type, int source, uint8_t impact_dirt);
    void Clear();

    void Update(float seconds) override;
    void Render() override;
    // Triangles drawn: four a tracer active after the last update.
    int TriangleCount() const { return 4 * count_; }

    int ActiveCount() const { return count_; }
    TracerRound& Round(int slot) { return pool_[slot]; }
    const TracerRound& Round(int slot) const { return pool_[slot]; }
    kit::Texture* Texture(int type) const { return textures_[type >= 0 && type < effects::kTracerTypes ? type : 0]; }
    int DrawCount() const { return draws_; }

private:
    void Arrive(const TracerRound& t);

    int count_ = 0;
    TracerRound pool_[kPool];
    kit::Texture* textures_[effects::kTracerTypes] = {};
    effects::EffectVertex streak_[8];
    int draws_ = 0;
};
