// smoke.h -- smoke screens, smoke columns and fires.
//
// An emitter launches a puff every lifetime / n seconds (strictly after the
// interval has passed) until its launches run out; each puff lives one
// lifetime, grows from the start size to the end size, moves and animates by
// its kind, and is drawn as a camera-facing billboard. Kinds: 0 brown smoke,
// 1 white smoke, 2 brown column, 3 fire, 4 white column.
//
// The battle is kept informed through its link: while a cloud exists the
// cells under it carry a smoke level that blocks sight, and the marks always
// equal the union of the active emitters' circles (every change takes all
// marks away and puts back those of the emitters that remain). A fire
// damages the nearest building when it starts and with each launch, hurts
// the men around it when it starts, and marks its cells as burning until it
// stops; a fire that stops re-marks the fires that remain, whose cells it may
// have cleared.
#pragma once
#include <cstdint>
#include <vector>

#include "world/effects/effect_common.h"
#include "world/effects/effect_names.h"
#include "world/registry.h"

namespace kit {
class Texture;
}

struct SmokePuff {
    uint8_t idle = 1;  // 1: not in the air
    float age = 0.0f, frame_clock = 0.0f, lifetime = 0.0f;
    KitV3d position;
    KitV3d anchor;  // where a fire puff was launched
    float drift = 0.0f;  // a fire puff's sideways step
    int jump = 0;        // the frame at which a fire puff jumps to a random one
    int frame = 0;       // negative on the way back for the back-and-forth kinds
    int kind = 0;
};

struct SmokeEmitter {
    std::vector<SmokePuff> puffs;
    KitV3d position;
    int launches = 0;
    float launch_clock = 0.0f, interval = 0.0f;
    float lifetime = 0.0f;
    float start_size = 1.0f, end_size = 1.0f;  // the end size is also the cloud's radius
    int kind = 0;
    int alive = 0;  // puffs in the air after the last update
    uint8_t active = 0, finished = 0;
};

class SmokeController : public Renderable, public Updateable {
public:
    static constexpr int kPool = 25;
    static constexpr int kKinds = 5;
    enum Kind { kBrown = 0, kWhite = 1, kBrownColumn = 2, kFire = 3, kWhiteColumn = 4 };
    static constexpr float kStep = 1.0f / 15.0f;  // seconds a frame
    static constexpr float kFireDrift = 0.0291f;

    explicit SmokeController(bool load_textures = true);
    ~SmokeController() override;

    // Starts a cloud in the first free emitter, or restarts emitter 0 when
    // all are busy; its slot. A cloud of no puffs, of a lifetime that is not
    // positive and finite, or of a kind outside 0..4 starts nothing and
    // answers -1.
    int AddSmoke(int puffs, float x, float y, float z, float lifetime, int launches, float start_size, float end_size,
                 int kind);
    // Stops the emitter; a slot outside the pool only puts the marks back.
    void RemoveSmoke(int slot);
    void Clear();

    void Update(float seconds) override;
    void Render() override;

    int ActiveCount() const { return active_count_; }
    const SmokeEmitter& Emitter(int slot) const { return pool_[slot]; }
    SmokeEmitter& Emitter(int slot) { return pool_[slot]; }
    // The kind's frame (kind 4 draws with kind 1's frames).
    kit::Texture* Texture(int kind, int frame) const;
    static int FrameCount(int kind);
    // A puff's alpha and billboard scale at age share u (0..1) and size s.
    static float PuffAlpha(int kind, float u);
    static KitV3d PuffScale(int kind, float s, float u);
    int DrawCount() const { return draws_; }

private:
    void ClearMarks();
    void PutMarksBack();
    void RemarkFires();
    void Start(SmokeEmitter& e, int puffs, const KitV3d& at, float lifetime, int launches, float start_size,
               float end_size, int kind);
    void Stop(SmokeEmitter& e);
    void UpdateEmitter(SmokeEmitter& e, float seconds);
    void Launch(SmokeEmitter& e, SmokePuff& p);
    void UpdatePuff(SmokePuff& p, float seconds);
    void RenderEmitter(gfx::Device* dev, const SmokeEmitter& e);

    SmokeEmitter pool_[kPool];
    int active_count_ = 0;
    kit::Texture* textures_[kKinds][16] = {};
    effects::EffectVertex quad_[4];
    int draws_ = 0;
};
