// rain.cpp -- the drops, their fall and their streaks.
#include "world/rain.h"

#include "platform/gfx/device.h"
#include "world/effects/effect_common.h"
#include "world/environment.h"
#include "world/tick_priorities.h"

namespace {
// Moves a fixed set of drops through a cylinder about the camera and draws each as a two-vertex
// line. SetFalling starts and stops the rain; after a start the next Update scatters the drops,
// and Render draws nothing until then. Drops are kept in world coordinates, so those a moving
// camera leaves behind are put back around it. The free functions reach the instance that
// registered itself in g_rain.
RainClass* g_rain = nullptr;
constexpr uint32_t kStreakFvf = gfx::fvf::kXyz | gfx::fvf::kDiffuse;
// Pale grey-blue, faint at the head and stronger down the streak.
constexpr uint32_t kHeadColor = 0x30B8C4D0u, kTailColor = 0x80C8D2DCu;
}  // namespace

RainClass* WorldRain() { return g_rain; }

void SetRainFalling(bool falling) {
    if (g_rain) g_rain->SetFalling(falling);
}

RainClass::RainClass() : Updateable(kTickRain, "Rain"), Renderable(kRenderRain, "Rain") {
    drops_.resize(kDrops);
    vertices_.resize(2 * size_t(kDrops));
    if (!g_rain) g_rain = this;
}

RainClass::~RainClass() {
    // An instance that never registered must not clear the pointer to the one that did.
    if (g_rain == this) g_rain = nullptr;
}

void RainClass::SetFalling(bool falling) {
    falling_ = falling;
    // Fresh rain fills the whole cylinder at once, not a sheet from the top.
    if (falling) scattered_ = false;
}

void RainClass::Scatter(Drop* d, const KitV3d& eye, bool anywhere) {
    // Uniform over the disc: the square root of a uniform radius.
    float r = 0.0f;
    // Draws points in the surrounding square until one lies in the disc, which about 79 in 100 do;
    // r is the squared distance.
    do {
        d->x = (Random01() * 2.0f - 1.0f) * kRadius;
        d->z = (Random01() * 2.0f - 1.0f) * kRadius;
        r = d->x * d->x + d->z * d->z;
    } while (r > kRadius * kRadius);
    d->x += eye.x;
    d->z += eye.z;
    // With the eye at height 10, anywhere spans -4 to 28, otherwise 26 to 28; that spread keeps
    // returning drops from forming a flat sheet.
    d->y = anywhere ? eye.y - kBelow + Random01() * (kAbove + kBelow) : eye.y + kAbove - Random01() * 2.0f;
}

void RainClass::Update(float seconds) {
    if (!falling_) return;
    const KitV3d eye = EnvironmentCameraPosition();
    // Comes before the time check, so rain started while time stands still is already in place to
    // be drawn.
    if (!scattered_) {
        for (Drop& d : drops_) Scatter(&d, eye, true);
        scattered_ = true;
    }
    if (seconds <= 0.0f) return;
    for (Drop& d : drops_) {
        d.y -= kFallSpeed * seconds;
        d.x += kDrift * seconds;
        const float dx = d.x - eye.x, dz = d.z - eye.z;
        // Below the floor, or left behind by a moving eye: back in at the top.
        if (d.y < eye.y - kBelow || dx * dx + dz * dz > kRadius * kRadius) Scatter(&d, eye, d.y >= eye.y - kBelow);
    }
}

void RainClass::Render() {
    // Reset before the early return, so a frame without rain reports 0.
    drawn_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev || !falling_ || !scattered_) return;
    // 1.2 / 9 x 0.55 is about 0.073: the upper end sits that far back along x, which lays the
    // streak along the drop's path.
    const float slant = kDrift / kFallSpeed * kStreak;
    for (size_t i = 0; i < drops_.size(); ++i) {
        const Drop& d = drops_[i];
        vertices_[2 * i] = {d.x - slant, d.y + kStreak, d.z, kHeadColor};
        vertices_[2 * i + 1] = {d.x, d.y, d.z, kTailColor};
    }
    using gfx::RenderState;
    const effects::SavedStates saved(dev,
                                     {RenderState::Lighting, RenderState::ZWriteEnable, RenderState::AlphaBlendEnable,
                                      RenderState::SrcBlend, RenderState::DestBlend},
                                     {}, false);
    SetIdentityWorld(dev);
    gfx::Surface* texture = dev->GetTexture(0);
    dev->SetTexture(0, nullptr);
    dev->SetRenderState(RenderState::Lighting, 0u);
    // Streaks leave no depth behind to hide what is drawn later; the depth test itself stays as it
    // was found.
    dev->SetRenderState(RenderState::ZWriteEnable, 0u);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    dev->DrawPrimitive(gfx::Primitive::LineList, kStreakFvf, vertices_.data(), uint32_t(vertices_.size()));
    dev->SetTexture(0, texture);
    drawn_ = int(drops_.size());
}
