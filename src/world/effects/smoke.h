// smoke.h -- smoke screens, smoke columns and fires, drawn.
//
// The battle steps the emitters (battle/fires.h); this draws the ones the
// battle's link shows, each puff in the air as a camera-facing billboard
// that grows from the start size to the end size, fades by its kind and
// plays its kind's frames.
#pragma once
#include "world/effects/effect_common.h"
#include "world/effects/smoke_emitter.h"
#include "world/registry.h"

namespace kit {
class Texture;
}

class SmokeController : public Renderable {
public:
    explicit SmokeController(bool load_textures = true);
    ~SmokeController() override;

    void Render() override;

    // The kind's frame (kind 4 draws with kind 1's frames).
    kit::Texture* Texture(int kind, int frame) const;
    // A puff's alpha and billboard scale at age share u (0..1) and size s.
    static float PuffAlpha(int kind, float u);
    static KitV3d PuffScale(int kind, float s, float u);
    int DrawCount() const { return draws_; }

private:
    void RenderEmitter(gfx::Device* dev, const SmokeEmitter& e);

    kit::Texture* textures_[smoke::kKinds][16] = {};
    effects::EffectVertex quad_[4];
    int draws_ = 0;
};
