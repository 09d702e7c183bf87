// muzzle_flashes.h -- the flash at a weapon's muzzle for each shot.
//
// A flash sits on a frame of the firing model (the weapon's frame, or a
// vehicle station's): a small star of two crossed side quads along the
// frame's forward axis and a bright front quad. It shows two steps of 1/15 s
// of game time. A flash placed when it was added keeps where it was fired
// and frees its slot after the two steps; an unplaced one follows its frame
// (placed afresh at every draw) and repeats the two steps after each pause
// until the pool is cleared. The fire code sets the pause and the firing
// flag through the slot after a successful add. When all 200 slots are busy
// an add refuses with -1.
//
// A flash holds its model's frame, so a model that goes away must forget
// its flashes first (ForgetMuzzleFlashesOf).
#pragma once
#include <cstdint>

#include "world/effects/effect_common.h"
#include "world/effects/effect_names.h"
#include "world/registry.h"

namespace kit {
class Frame;
class Texture;
}  // namespace kit

struct MuzzleFlash {
    DeviceMatrix world = g_identity_matrix;  // where it is drawn
    float clock = 0.0f;
    float pause = 1.0f;  // seconds between the repeats of an unplaced flash
    int frame = 0;       // 0 or 1 while showing, -1 during a pause
    uint8_t firing = 0;  // it advances and draws only while set
    uint8_t active = 0;
    kit::Frame* model_frame = nullptr;
    uint8_t placed = 0;  // placed once, when added
    float forward = 0.0f;  // along the frame's at axis (ordinary flashes)
    int size = 0;
    uint8_t mounted = 0;  // sits at its frame's origin
};

class MuzzleFlashController : public Renderable, public Updateable {
public:
    static constexpr int kPool = 200;
    static constexpr float kStep = 0.06666667f;  // seconds a frame
    // What the fire code writes into a new flash.
    static constexpr float kFirePause = 0.0125f;

    // Becomes the process-wide muzzle-flash controller.
    explicit MuzzleFlashController(bool load_textures = true);
    ~MuzzleFlashController() override;

    // -1 for a null frame or a full pool.
    int AddFlash(kit::Frame* frame, float forward, int size, uint8_t place_now);
    // For weapons on vehicle mounts: at the frame's origin; -1 also for a
    // null mount (which is otherwise not used).
    int AddMountedFlash(kit::Frame* frame, const void* mount, uint8_t place_now, int size);
    void Clear();
    // Clears every flash whose frame lies in the hierarchy under root.
    void ForgetFramesUnder(kit::Frame* root);

    void Update(float seconds) override;
    void Render() override;

    MuzzleFlash& Flash(int slot) { return pool_[slot]; }
    const MuzzleFlash& Flash(int slot) const { return pool_[slot]; }
    kit::Texture* Texture(int i) const { return textures_[i]; }
    int DrawCount() const { return draws_; }

    // The scale of a flash of the given size.
    static float FlashScale(int size);
    // The flash's matrix on its frame as the frame stands now.
    static DeviceMatrix Placement(kit::Frame* frame, float forward, int size, bool mounted);

private:
    int Add(kit::Frame* frame, float forward, int size, uint8_t place_now, bool mounted);

    MuzzleFlash pool_[kPool];
    effects::EffectVertex side_[8];
    effects::EffectVertex front_[4];
    kit::Texture* textures_[effects::kMuzzleFlashTextures] = {};
    int draws_ = 0;
};

// The process-wide controller (nullptr outside its life).
MuzzleFlashController* TheMuzzleFlashController();
// A model going away: its flashes are forgotten before its frames go.
void ForgetMuzzleFlashesOf(kit::Frame* model_root);
