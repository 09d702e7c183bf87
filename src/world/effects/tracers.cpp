// tracers.cpp
#include "world/effects/tracers.h"

#include "platform/gfx/device.h"
#include "world/effects/dirt_kickup.h"
#include "world/effects/effect_link.h"
#include "world/environment.h"
#include "platform/mathf.h"
#include "world/tick_priorities.h"

namespace {

// Two quads of four vertices each, as two triangles apiece; culling is off while they are drawn.
constexpr uint16_t kStreakIndices[12] = {0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5};

// Rounds fired a shot by the weapon instance in the battle's table; 0
// without one.
int FollowersOf(int source) {
    // One less than the rounds a shot, because the kick-up made in Arrive stands for the first: 3
    // rounds give 2 followers. A negative source or a missing link gives none.
    EffectBattleLink* link = GetEffectBattleLink();
    return source >= 0 && link ? link->RoundsPerShot(source) - 1 : 0;
}

}  // namespace

// Units a second. Over 150 units an anti-tank round takes 5 s, a flame 7.5 s and any other type 2
// s.
float TracerSpeed(int type) {
    return type == TracerControllerClass::kAntiTank ? 30.0f : type == TracerControllerClass::kFlame ? 20.0f : 75.0f;
}

TracerControllerClass::TracerControllerClass(bool load_textures)
    : Updateable(kTickTracers, "Tracers"), Renderable(kRenderTracers, "Tracers") {
    // Two quads crossed along z, 1.44 wide and 28.8 long; the ends are
    // built as -14.4 and 14.4 moved by 14.400001.
    const float z0 = -14.4f + 14.400001f, z1 = 14.4f + 14.400001f;
    // Half the width. Because the quads begin almost exactly at z = 0, the length scale in Render
    // stretches them away from the anchor and leaves that end in place.
    const float w = 0.72f;
    streak_[0] = {-w, 0.0f, z0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    streak_[1] = {w, 0.0f, z0, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    streak_[2] = {-w, 0.0f, z1, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    streak_[3] = {w, 0.0f, z1, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    streak_[4] = {0.0f, -w, z0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    streak_[5] = {0.0f, w, z0, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    streak_[6] = {0.0f, -w, z1, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    streak_[7] = {0.0f, w, z1, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    for (int t = 0; t < effects::kTracerTypes; ++t)
        textures_[t] = effects::ReadTexture(effects::TracerName(t, false), effects::TracerName(t, true), load_textures);
}

TracerControllerClass::~TracerControllerClass() {
    for (kit::Texture*& t : textures_) effects::ReleaseTexture(&t);
}

// The unnamed float is ignored; the speed comes from the type alone. The share travelled is not
// set here but by Update, as is the count of live tracers.
int TracerControllerClass::AddTracer(const KitV3d& start, const KitV3d& end, float, int type, int source,
                                     uint8_t impact_dirt) {
    const int slot = effects::FirstFreeOrZero(pool_);
    TracerRound& t = pool_[slot];
    t.speed = TracerSpeed(type);
    t.active = 1;
    t.start = t.current = start;
    t.end = end;
    t.type = type;
    t.source = source;
    t.impact_dirt = impact_dirt;
    return slot;
}

void TracerControllerClass::Clear() {
    for (TracerRound& t : pool_) t.active = 0;
}

// Puts the kick-up on the terrain at the tracer's end point, whatever height the end itself has.
// The follower fields are filled in afterwards on the new particle, since AddKickup is not passed
// them. Without a dirt controller the tracer just ends.
void TracerControllerClass::Arrive(const TracerRound& t) {
    DirtKickupController* dirt = EnvironmentDirtKickups();
    if (!dirt) return;
    const KitV3d at = effects::OnTerrain(t.end);
    DirtParticle& p = dirt->Particle(dirt->AddKickup(at.x, at.y, at.z, kDirtSize, 0, kDirtFrameTime));
    p.follower_interval = kFollowerInterval;
    p.follower_offset.x = 1.0f;
    p.follower_count = FollowersOf(t.source);
}

void TracerControllerClass::Update(float seconds) {
    if (seconds == 0.0f || EffectsHeld()) return;
    // Reset only after the early return, so a held or zero-length update keeps the last count.
    count_ = 0;
    for (TracerRound& t : pool_) {
        if (t.active != 1) continue;
        const float total = kit::Length(t.end - t.start), remaining = kit::Length(t.end - t.current);
        // Taken before this update's move, so the drawn length runs one step behind the position.
        // With 25 of 100 units covered it is 0.25. A tracer whose start and end are the same
        // counts as fully travelled, which avoids dividing by 0.
        t.travelled = total == 0.0f ? 1.0f : (total - remaining) / total;
        float step = seconds * t.speed;
        // The last step is cut to what is left: with 3 units to go, a step of 7.5 becomes 3. The
        // test is strict, so a tracer that lands exactly on its end stays active and arrives on
        // the next update.
        if (step > remaining) {
            t.active = 0;
            step = remaining;
            if (t.impact_dirt) Arrive(t);
        }
        // Along the line from the start, so an arriving tracer ends on its end.
        t.current = t.start + kit::Normalize(t.end - t.start) * (kit::Length(t.current - t.start) + step);
        if (t.active) ++count_;
    }
}

void TracerControllerClass::Render() {
    draws_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    using gfx::RenderState;
    const effects::SavedStates saved(dev,
                                     {RenderState::SrcBlend, RenderState::DestBlend, RenderState::AlphaBlendEnable,
                                      RenderState::CullMode, RenderState::ZWriteEnable, RenderState::ZEnable},
                                     {}, false);
    // The additive streaks leave no depth behind, so they cannot hide what is drawn after them.
    dev->SetRenderState(RenderState::ZWriteEnable, 0u);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::None);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    for (const TracerRound& t : pool_) {
        if (t.active != 1) continue;
        dev->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
        // An anti-tank streak is fixed at its start and so takes its direction from the whole
        // line; the others use the part still ahead.
        const KitV3d d = t.type == kAntiTank ? t.end - t.start : t.end - t.current;
        float heading = GetHeading(&d);
        const float pitch = GetPitch(&d);
        DeviceMatrix m, step;
        // The streak grows with the share travelled: half way along, an ordinary one is 14.4 long
        // and a flame 7.2.
        const KitV3d scale{1.0f, 1.0f, t.type == kFlame ? t.travelled * 0.5f : t.travelled};
        MakeScaleMatrix(&m, &scale);
        MakeRotationXMatrix(&step, pitch);
        MultiplyMatrices(&m, &m, &step);
        KitV3d anchor = t.current;
        // For the other types the heading stays as it was read, which lays the streak's length
        // behind the tracer's current place. The half turn swings it round for these two.
        if (t.type == kAntiTank || t.type == kFlame) {
            // These point forward, from the start or from half way.
            heading += hgm::kPiF;
            // Brings the sum back into one turn: a heading of 4 becomes 7.14 and then about 0.86.
            if (heading > hgm::kTwoPiF) heading -= hgm::kTwoPiF;
            // For a flame that has covered 20 units the anchor lies 10 from the start.
            anchor = t.type == kAntiTank
                         ? t.start
                         : t.start + kit::Normalize(t.end - t.start) * (kit::Length(t.current - t.start) * 0.5f);
        }
        // The heading follows the pitch and the translation comes last, so the streak turns about
        // its own near end and not about the world's origin.
        MakeRotationYMatrix(&step, heading);
        MultiplyMatrices(&m, &m, &step);
        MakeTranslationMatrix(&step, &anchor);
        MultiplyMatrices(&m, &m, &step);
        SetWorldMatrix(dev, m);
        SetDeviceTexture(dev, Texture(t.type));
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, effects::kEffectFvf, streak_, 8, kStreakIndices, 12);
        ++draws_;
    }
}
