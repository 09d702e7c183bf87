// muzzle_flashes.cpp
#include "world/effects/muzzle_flashes.h"

#include "platform/gfx/device.h"
#include "platform/kit/frame.h"
#include "world/environment.h"
#include "world/tick_priorities.h"

namespace {

// Vertices 0 to 3 make the first side quad and 4 to 7 the second, each cut into two triangles that
// share a diagonal. Render turns culling off, so both faces of a quad show whichever way its
// triangles wind.
constexpr uint16_t kSideIndices[12] = {0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5};
constexpr uint16_t kFrontIndices[6] = {0, 2, 3, 0, 3, 1};

// Set by the constructor and cleared by the destructor. It does not own the controller, and the
// latest one built takes the place of an earlier one.
MuzzleFlashController* g_controller = nullptr;

}  // namespace

MuzzleFlashController::MuzzleFlashController(bool load_textures)
    : Renderable(kRenderMuzzleFlashes, "MuzzleFlashes"), Updateable(kTickEffects, "MuzzleFlashes") {
    // Two quads crossed along z, 0.05 wide and 0.3 long; the front quad
    // 0.15 square across z = 0.
    const float w = 0.025f, l = 0.3f, f = 0.075f;
    // The first side quad lies flat in x and z, the second stands in y and z. Both start at z = 0
    // and reach out to z = l, with v running from 0 to 1 along that length, so a scale stretches
    // them away from the muzzle and not around their middle.
    side_[0] = {-w, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    side_[1] = {w, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    side_[2] = {-w, 0.0f, l, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    side_[3] = {w, 0.0f, l, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    side_[4] = {0.0f, -w, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    side_[5] = {0.0f, w, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    side_[6] = {0.0f, -w, l, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    side_[7] = {0.0f, w, l, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    front_[0] = {-f, -f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    front_[1] = {f, -f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    front_[2] = {-f, f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    front_[3] = {f, f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    // Render relies on this order: textures 0 and 1 are the two steps of the side quads, texture 2
    // is the front quad in both steps.
    for (int i = 0; i < effects::kMuzzleFlashTextures; ++i)
        textures_[i] =
            effects::ReadTexture(effects::MuzzleFlashName(i, false), effects::MuzzleFlashName(i, true), load_textures);
    g_controller = this;
}

MuzzleFlashController::~MuzzleFlashController() {
    for (kit::Texture*& t : textures_) effects::ReleaseTexture(&t);
    // The test keeps a newer controller registered when an older one is destroyed after it.
    if (g_controller == this) g_controller = nullptr;
}

MuzzleFlashController* TheMuzzleFlashController() { return g_controller; }

// Does nothing without a controller or a root, so a model may go away before the controller exists
// or after it is gone.
void ForgetMuzzleFlashesOf(kit::Frame* model_root) {
    if (g_controller && model_root) g_controller->ForgetFramesUnder(model_root);
}

// The two ranges do not meet: size 20 gives 10, size 21 gives 6, and size 35 gives 10 again. At a
// scale of 10 the side quads are 3 long and the front quad 1.5 square.
float MuzzleFlashController::FlashScale(int size) { return size <= 20 ? float(size) * 0.5f : float(size) * 0.2857143f; }

// Scales first, then turns by pitch and heading, then moves to the anchor. The translation has to
// come last, or the scale and the turns would act on the position too. The frame is read without a
// check, so callers must pass a real one; Add refuses null for that reason.
DeviceMatrix MuzzleFlashController::Placement(kit::Frame* frame, float forward, int size, bool mounted) {
    const float c = FlashScale(size);
    const KitMatrix& l = frame->Ltm();
    const KitV3d d = -l.at;
    const float heading = GetHeading(&d), pitch = GetPitch(&d);
    // The quads' +z runs along the frame's at axis.
    DeviceMatrix m, step;
    const KitV3d scale{c, c, c};
    MakeScaleMatrix(&m, &scale);
    MakeRotationXMatrix(&step, pitch);
    MultiplyMatrices(&m, &m, &step);
    MakeRotationYMatrix(&step, heading);
    MultiplyMatrices(&m, &m, &step);
    // A mounted flash ignores forward and the small lift of 0.05 along the frame's up axis; an
    // ordinary one uses both.
    const KitV3d anchor = mounted ? l.pos : l.pos + l.at * forward + l.up * 0.05f;
    MakeTranslationMatrix(&step, &anchor);
    MultiplyMatrices(&m, &m, &step);
    return m;
}

// Takes the first slot that is not active. The slot counts as used from here on, but Update and
// Render pass over it until the caller sets its firing flag.
int MuzzleFlashController::Add(kit::Frame* frame, float forward, int size, uint8_t place_now, bool mounted) {
    if (!frame) return -1;
    for (int slot = 0; slot < kPool; ++slot) {
        MuzzleFlash& f = pool_[slot];
        if (f.active) continue;
        // The clock, frame and firing flag stay as the slot's last use left them.
        f.active = 1;
        f.model_frame = frame;
        f.placed = place_now;
        f.forward = forward;
        f.size = size;
        f.mounted = mounted;
        // Only a placed flash has its matrix stored. For an unplaced one the old matrix stays in
        // the slot, and Render works out a new one instead of reading it.
        if (place_now) f.world = Placement(frame, forward, size, mounted);
        return slot;
    }
    return -1;
}

int MuzzleFlashController::AddFlash(kit::Frame* frame, float forward, int size, uint8_t place_now) {
    return Add(frame, forward, size, place_now, false);
}

int MuzzleFlashController::AddMountedFlash(kit::Frame* frame, const void* mount, uint8_t place_now, int size) {
    return mount ? Add(frame, 0.0f, size, place_now, true) : -1;
}

// Frees the slots and touches nothing else. Old frame pointers stay behind in them, so loops over
// the pool must test active before they follow one.
void MuzzleFlashController::Clear() {
    for (MuzzleFlash& f : pool_) f.active = 0;
}

// Climbs from each flash's frame through its parents until it meets root or runs out. The parent
// links must still be whole, so this has to run before the model's frames are detached or
// destroyed. A flash on root itself counts, and a null root matches nothing.
void MuzzleFlashController::ForgetFramesUnder(kit::Frame* root) {
    for (MuzzleFlash& f : pool_) {
        if (!f.active || !f.model_frame) continue;
        kit::Frame* at = f.model_frame;
        while (at && at != root) at = at->Parent();
        if (!at) continue;
        // Unlike Clear this also resets the animation, so the slot's next flash starts at step 0
        // with an empty clock and not firing.
        f.active = 0;
        f.firing = 0;
        f.frame = 0;
        f.clock = 0.0f;
        f.model_frame = nullptr;
    }
}

void MuzzleFlashController::Update(float seconds) {
    if (seconds == 0.0f) return;
    for (MuzzleFlash& f : pool_) {
        if (!f.active || !f.firing) continue;
        // The clock goes back to 0 at each change, so time past the limit is dropped and one
        // update moves at most one step. With ticks of 0.05 s a step ends at 0.10 s, not at 0.067
        // s.
        f.clock += seconds;
        if (f.frame < 0) {
            if (f.clock >= f.pause) {
                f.clock = 0.0f;
                f.frame = 0;
            }
        } else if (f.clock >= kStep) {
            f.clock = 0.0f;
            if (++f.frame < 2) continue;
            // A placed flash resets its frame as it frees the slot, and its clock is already 0, so
            // the next flash there begins at the first step.
            if (f.placed) {
                f.firing = 0;
                f.active = 0;
                f.frame = 0;
            } else {
                f.frame = -1;  // a pause, then the two frames again
            }
        }
    }
}

void MuzzleFlashController::Render() {
    draws_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    using gfx::RenderState;
    // The list names the four render states this method changes; a further state set below belongs
    // in it too.
    const effects::SavedStates saved(
        dev, {RenderState::SrcBlend, RenderState::DestBlend, RenderState::AlphaBlendEnable, RenderState::CullMode}, {},
        false);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::None);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    for (const MuzzleFlash& f : pool_) {
        if (!f.active || !f.firing || f.frame < 0) continue;
        // Set again for every flash, because the front quad of the one before left additive
        // blending on. The side quads blend over the scene, while the front quad adds its light to
        // it.
        dev->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
        // An unplaced flash follows its frame.
        SetWorldMatrix(dev, f.placed ? f.world : Placement(f.model_frame, f.forward, f.size, f.mounted));
        SetDeviceTexture(dev, textures_[f.frame == 0 ? 0 : 1]);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, effects::kEffectFvf, side_, 8, kSideIndices, 12);
        dev->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
        SetDeviceTexture(dev, textures_[2]);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, effects::kEffectFvf, front_, 4, kFrontIndices, 6);
        // Counts draw calls, so three visible flashes give 6.
        draws_ += 2;
    }
}
