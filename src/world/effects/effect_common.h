// effect_common.h -- what the battlefield effect controllers share.
//
// Every controller is a fixed pool of short-lived records that it advances
// once per tick (an Updateable) and draws once per frame (a Renderable).
// Nothing is allocated per effect (the smoke emitters' puffs excepted). A
// spawn takes the first record whose active flag is clear; when every record
// is busy it takes slot 0 and the effect that ran there is lost (the muzzle
// flashes refuse instead).
//
// Updates decide battle state (their random draws are part of the lockstep),
// so they run in every build on every machine, with or without textures;
// renders draw no random numbers and change nothing an update reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/gfx/types.h"
#include "world/kit_types.h"
#include "world/math_helpers.h"

namespace gfx {
class Device;
}
namespace kit {
class Texture;
}

namespace effects {

// Position, normal and one texture coordinate pair.
struct EffectVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
inline constexpr uint32_t kEffectFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(1);
// A quad of four effect vertices as two triangles.
inline constexpr uint16_t kQuadIndices[6] = {0, 2, 3, 0, 3, 1};

// The first record whose active flag is clear, else slot 0.
template <class Record, size_t N>
int FirstFreeOrZero(const Record (&pool)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!pool[i].active) return int(i);
    return 0;
}

// A texture through the kit's reader with its mask; nullptr when it cannot
// be read or when `load` is false (a headless run that skips its textures).
kit::Texture* ReadTexture(const std::string& name, const std::string& mask, bool load);
// Drops the reference and clears the pointer.
void ReleaseTexture(kit::Texture** texture);

// The world matrix of a camera-facing billboard: scaled in its own axes by
// `scale`, turned to face along the direction from the environment camera to
// the point, and moved to the point.
DeviceMatrix BillboardMatrix(const KitV3d& point, const KitV3d& scale);

// The terrain height at (x, z) in point.y, when there is a height field.
KitV3d OnTerrain(KitV3d point);

// Saves the render states, texture stage 0's states, the material and the
// world transform a render changes; puts them back, in the order given, when
// it goes.
class SavedStates {
public:
    static constexpr int kMax = 8;
    SavedStates(gfx::Device* dev, std::initializer_list<gfx::RenderState> render,
                std::initializer_list<gfx::StageState> stage0, bool material);
    ~SavedStates();
    SavedStates(const SavedStates&) = delete;
    SavedStates& operator=(const SavedStates&) = delete;

private:
    gfx::Device* dev_;
    gfx::RenderState render_[kMax];
    uint32_t render_values_[kMax];
    int render_count_ = 0;
    gfx::StageState stage_[kMax];
    uint32_t stage_values_[kMax];
    int stage_count_ = 0;
    bool material_ = false;
    gfx::Material saved_material_;
    gfx::Matrix4 saved_world_;
};

// The drawing of camera-facing billboards: the blend, stage-0 alpha and
// depth states, the material and the world transform saved; then the
// texture's alpha times the material's, blended over what is drawn (inverse
// source alpha), both faces. Afterwards the saved states come back and
// clockwise faces are culled.
class BillboardPass : public SavedStates {
public:
    explicit BillboardPass(gfx::Device* dev);
    ~BillboardPass();

private:
    gfx::Device* dev_;
};

// Drawing lit by the world's lights and in its fog: the light system's begin
// step unless a render pass has begun it already (its end step then waits
// for the pass's end), and the settings' fog states.
class LitDrawing {
public:
    explicit LitDrawing(gfx::Device* dev);
    ~LitDrawing();
    LitDrawing(const LitDrawing&) = delete;
    LitDrawing& operator=(const LitDrawing&) = delete;

private:
    bool began_ = false;
};

// The white material with its diffuse alpha set.
void SetWhiteMaterialAlpha(gfx::Device* dev, float alpha);

}  // namespace effects
