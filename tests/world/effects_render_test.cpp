// The effects drawn through GL under Mesa on the data set's sample world with
// their generated textures: each picture is compared with the same view
// without the effect. Pictures are kept in build/test-output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "picture_output.h"
#include "platform/kit/frame.h"
#include "recording_link.h"
#include "sample_world.h"
#include "util/random_draws.h"
#include "world/effects/dirt_kickup.h"
#include "world/effects/grenade_explosions.h"
#include "world/effects/muzzle_flashes.h"
#include "world/effects/projectiles.h"
#include "world/effects/smoke.h"
#include "world/effects/tracers.h"
#include "world/rain.h"
#include "world/registry.h"

namespace {

using worldtest::SampleWorld;
constexpr int kW = SampleWorld::kWidth, kH = SampleWorld::kHeight;
// A fifteenth of a second. The burst test also gives it as the burst's frame time, so that one
// Tick() is one frame.
constexpr float kStep = 0.06666667f;

struct SumRgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};
// Unpacks red, green and blue from the high byte down and drops the top byte: 0xFF8040 gives 255,
// 128, 64.
SumRgb SumRgbOf(uint32_t c) { return {int(c >> 16 & 255u), int(c >> 8 & 255u), int(c & 255u)}; }

// A test spawns its effects, moves them with Tick(), then calls Draw(), which takes the view
// without effects and the picture with them at the same moment. At() and Contrast() then compare
// the two around projected world points, so what they find comes from the effects and not from the
// land.
class EffectsRender : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(world_.Start(true, &error)) << error;
        // Each test starts from the same seed, so its random draws do not depend on the tests
        // before it.
        seed_random_draws(1);
        Tick(0.001f);  // the terrain picks its patches
    }
    // The same view with the effects' drawing switched off.
    void Baseline() {
        Renderable* effects[] = {EnvironmentDirtKickups(), EnvironmentGrenadeExplosions(), EnvironmentTracers(),
                                 EnvironmentMuzzleFlashes(), EnvironmentSmoke(), EnvironmentProjectiles()};
        // Only the drawing is switched off and no tick runs, so the effects keep their state. All
        // are left enabled afterwards, whatever they were before. Rain is not in the list and
        // would show in both pictures.
        for (Renderable* r : effects) r->SetEnabled(0);
        baseline_ = world_.Draw();
        for (Renderable* r : effects) r->SetEnabled(1);
    }
    static void Tick(float seconds = kStep) {
        Updateable::UpdateAll(seconds, 0);
        Updateable::UpdateAll(seconds, 1);
    }
    // The terrain lookup writes the height into y in place; up is then added to it, so the point
    // is given relative to the ground.
    static KitV3d Ground(float x, float z, float up = 0.0f) {
        KitV3d p{x, 0, z};
        GetTerrainHeight(&p);
        p.y += up;
        return p;
    }
    // The picture with the effects, and the baseline without them.
    std::vector<uint32_t> Draw(const std::string& name) {
        // The baseline comes first, so the last frame drawn is the one with the effects and a
        // DrawCount() read afterwards belongs to it.
        Baseline();
        std::vector<uint32_t> px = world_.Draw();
        EXPECT_TRUE(hgtest::SaveTestPicture(px, kW, kH, name));
        return px;
    }
    // Points off the picture read the nearest edge pixel, so a square that reaches over the border
    // counts edge pixels more than once.
    static SumRgb At(const std::vector<uint32_t>& px, int x, int y) {
        return SumRgbOf(px[size_t(std::clamp(y, 0, kH - 1)) * kW + size_t(std::clamp(x, 0, kW - 1))]);
    }
    // The screen point of a world point (the test fails behind the camera).
    void Screen(KitV3d p, int* x, int* y) {
        float fx = 0, fy = 0;
        EXPECT_TRUE(world_.Project(p, &fx, &fy));
        *x = int(fx), *y = int(fy);
    }
    // A cloud of one puff on the ground ahead, just launched, shown by the
    // link as a battle's.
    SmokePuff& OnePuff(int kind, float up, float lifetime, float start_size, float end_size) {
        // The emitter is the fixture's own member, because the link is given its address and must
        // still find it when the picture is drawn.
        SmokeEmitter& e = cloud_;
        e.position = Ground(176, 181, up);
        e.lifetime = lifetime;
        e.start_size = start_size;
        e.end_size = end_size;
        e.kind = kind;
        e.active = 1;
        e.alive = 1;
        SmokePuff p;
        p.idle = 0;
        p.kind = kind;
        p.lifetime = lifetime;
        p.position = e.position;
        // Kinds other than white and fire sit half a unit above their emitter: a brown puff with
        // up 1.0 is 1.5 over the ground, a fire with 1.5 is at 1.5.
        if (kind != smoke::kWhite && kind != smoke::kFire) p.position.y += 0.5f;
        e.puffs.assign(1, p);
        link_.shown = {&cloud_, 1};
        // A reference into the emitter's list, so a test can set the age or frame of the very puff
        // that is drawn. It holds until the list changes.
        return e.puffs[0];
    }
    // How much a picture differs from the view without effects around a
    // world point: the mean of the channels' differences over a square of
    // half-width r pixels.
    float Contrast(const std::vector<uint32_t>& px, KitV3d p, int r) {
        // Needs a Draw() before it, for the baseline. With r = 2 the square is 5 by 5, so 75
        // channel differences are averaged; if each were 8 levels, the result would be 8.
        int cx, cy;
        Screen(p, &cx, &cy);
        double sum = 0.0;
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const SumRgb a = At(px, x, y), b = At(baseline_, x, y);
                sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                ++n;
            }
        return float(sum / (3.0 * n));
    }

    SampleWorld world_;
    worldtest::RecordingLink link_;
    SmokeEmitter cloud_;
    // Empty until the first Draw(), and replaced by each one after it.
    std::vector<uint32_t> baseline_;
};

TEST_F(EffectsRender, ATracerBrightensItsStreakBehindItsHeadAndNothingAhead) {
    const KitV3d start = Ground(165, 175, 2.5f), end = Ground(200, 185, 1.5f);
    const int slot = EnvironmentTracers()->AddTracer(start, end, 100, 1, -1, 0);
    for (int i = 0; i < 3; ++i) Tick(0.1f);
    const TracerRound& t = EnvironmentTracers()->Round(slot);
    ASSERT_EQ(t.active, 1);
    const std::vector<uint32_t> px = Draw("effect_tracer");
    const KitV3d d = kit::Normalize(end - start);
    int brighter = 0, behind = 0;
    // Eleven points, from 0.5 to 5.5 units behind the head. A point counts as brighter when its
    // three channels together gain more than 30, about 10 each; one of the eleven may miss.
    for (float back = 0.5f; back < 6.0f; back += 0.5f) {
        int x, y;
        Screen(t.current - d * back, &x, &y);
        ++behind;
        brighter += At(px, x, y).Sum() > At(baseline_, x, y).Sum() + 30;
    }
    EXPECT_GE(brighter, behind - 1);
    for (float ahead : {1.5f, 3.0f, 6.0f}) {
        int x, y;
        Screen(t.current + d * ahead, &x, &y);
        // Three levels over the summed channels, one for each, is all the change allowed ahead of
        // the head.
        EXPECT_LE(std::abs(At(px, x, y).Sum() - At(baseline_, x, y).Sum()), 3) << ahead;
    }
}

// A battle in rain shows it: pale streaks over the view while the rain
// falls, moving with each tick, still while a tick brings no time (paused),
// and nothing at all once it stops. Its drops draw no battle random number.
TEST_F(EffectsRender, RainFallsAsPaleStreaksOnlyWhileItIsFalling) {
    RainClass rain;
    // Making the object is what sets the world's rain; without that, SetRainFalling() would not be
    // working on the one tested here.
    ASSERT_EQ(WorldRain(), &rain);
    Renderable& drawing = rain;
    // The same frame without the rain's drawing.
    auto dry = [&] {
        // No tick runs in here, so the frame matches the rainy one drawn just before it in
        // everything but the drops.
        drawing.SetEnabled(0);
        std::vector<uint32_t> px = world_.Draw();
        drawing.SetEnabled(1);
        return px;
    };
    world_.Draw();
    EXPECT_EQ(rain.DrawnCount(), 0) << "no rain before it falls";
    // A copy, not a reference, so the counters can be compared after the rain has run.
    const RandomDrawCounters draws = g_random_draws;
    SetRainFalling(true);
    Tick();
    // The wet view is drawn first and the dry one from the same moment, so each pixel that differs
    // is a streak.
    const std::vector<uint32_t> wet = world_.Draw(), without = dry();
    ASSERT_TRUE(hgtest::SaveTestPicture(wet, kW, kH, "effects_rain"));
    EXPECT_EQ(rain.DrawnCount(), RainClass::kDrops);
    int changed = 0, paler = 0;
    for (size_t i = 0; i < wet.size(); ++i) {
        // The top byte is no colour and is left out of the comparison.
        if ((wet[i] & 0xFFFFFF) == (without[i] & 0xFFFFFF)) continue;
        ++changed;
        paler += SumRgbOf(wet[i]).Sum() > SumRgbOf(without[i]).Sum();
    }
    // More than one pixel in fifty, 2 percent of the view.
    EXPECT_GT(changed, kW * kH / 50) << "streaks over the view";
    // Grey streaks lighten the land and darken the brightest sky.
    EXPECT_GT(paler, changed * 2 / 3) << "pale grey rain";
    Tick(0.0f);
    EXPECT_EQ(world_.Draw(), wet) << "a tick without time leaves the drops where they hang";
    Tick();
    const std::vector<uint32_t> later = world_.Draw();
    // Two checks are needed: against the dry view of the same tick, that rain is still drawn, and
    // against the earlier wet view, that it has moved.
    EXPECT_NE(later, dry()) << "still raining";
    EXPECT_NE(later, wet) << "the drops fall on";
    EXPECT_EQ(g_random_draws.first, draws.first) << "the rain draws no battle random number";
    EXPECT_EQ(g_random_draws.second, draws.second);
    EXPECT_EQ(g_random_draws.kit, draws.kit);
    SetRainFalling(false);
    Tick();
    EXPECT_EQ(world_.Draw(), dry()) << "stopped: nothing drawn";
    EXPECT_EQ(rain.DrawnCount(), 0);
}

TEST_F(EffectsRender, DirtStandsOnItsPoint) {
    const KitV3d at = Ground(175, 180);
    EnvironmentDirtKickups()->AddKickup(at.x, at.y, at.z, 3.0f, 0, 0.0303f);
    Tick();
    const std::vector<uint32_t> px = Draw("effect_dirt");
    // Looks one unit above the point, well inside a kickup of size 3. The limits below are near
    // zero and not zero, so tiny differences do not fail the test.
    EXPECT_GT(Contrast(px, at + KitV3d{0, 1.0f, 0}, 2), 8.0f);
    // Nothing above the billboard or beside it.
    EXPECT_LT(Contrast(px, at + KitV3d{0, 4.5f, 0}, 1), 1.0f);
    EXPECT_LT(Contrast(px, at + KitV3d{4.0f, 1.0f, -4.0f}, 1), 1.0f);
}

TEST_F(EffectsRender, ABurstBurnsEarlyAndSmokesLateFadingOverItsSecondHalf) {
    const KitV3d at = Ground(178, 182, 2.0f);
    EnvironmentGrenadeExplosions()->AddExplosion(-1, at.x, at.y, at.z, 8.0f, 1, 0.0f, 1, kStep);
    // The first burst of a fresh world takes slot 0. The reference follows the live record through
    // the ticks.
    const GrenadeExplosion& e = EnvironmentGrenadeExplosions()->Explosion(0);
    float contrast[4] = {};
    SumRgb warmest{};
    const int steps[] = {5, 30, 60, 85};
    int done = 0;
    for (int k = 0; k < 4; ++k) {
        // The steps are totals, not further ticks: 5, then 25 more to reach 30, and so on. The
        // frame must equal the total, or the pictures would show other moments than the checks
        // below assume.
        while (done < steps[k]) {
            Tick();
            ++done;
        }
        ASSERT_EQ(e.frame, steps[k]);
        char name[32];
        std::snprintf(name, sizeof name, "effect_burst_%02d", steps[k]);
        const std::vector<uint32_t> px = Draw(name);
        // The smoke has its own position, read afresh at each step, so the square stays on it if
        // it moves.
        contrast[k] = Contrast(px, e.smoke_position, 8);
        if (k == 0) {
            int cx, cy;
            Screen(at, &cx, &cy);
            // Searches 13 by 13 pixels for the largest lead of red over blue. The start value has
            // a lead of 0, so only pixels redder than they are blue can replace it.
            for (int y = cy - 6; y <= cy + 6; ++y)
                for (int x = cx - 6; x <= cx + 6; ++x)
                    if (At(px, x, y).r - At(px, x, y).b > warmest.r - warmest.b) warmest = At(px, x, y);
        }
    }
    // Fire at step 5: a red well above its blue.
    EXPECT_GT(warmest.r - warmest.b, 60);
    EXPECT_GT(contrast[0], 10.0f);
    EXPECT_GT(contrast[1], 5.0f);
    // The smoke alone fades from step 45 to 90.
    EXPECT_GT(contrast[2], contrast[3] * 1.5f);
    // The ratio alone would also hold between two differences too small to see, so the smoke at
    // step 60 must be visible as well.
    EXPECT_GT(contrast[2], 1.0f);
}

TEST_F(EffectsRender, ABrownPuffShowsMostAtAQuarterOfItsLife) {
    SmokePuff& p = OnePuff(smoke::kBrown, 1.0f, 4.0f, 3.0f, 4.0f);
    ASSERT_EQ(p.idle, 0);
    const float ages[] = {0.05f, 0.15f, 0.25f, 0.5f, 0.8f};
    std::vector<float> contrast;
    for (float u : ages) {
        // Ages are shares of the four-second life: 0.25 is 1 second, 0.8 is 3.2. No tick runs in
        // this loop, so the age is just what is set here.
        p.age = u * p.lifetime;
        char name[32];
        std::snprintf(name, sizeof name, "effect_puff_%02d", int(u * 100.0f));
        contrast.push_back(Contrast(Draw(name), p.position, 6));
    }
    // The contrast must rise over the first three ages and fall over the last two, which puts the
    // peak at a quarter.
    EXPECT_LT(contrast[0], contrast[1]);
    EXPECT_LT(contrast[1], contrast[2]);
    EXPECT_GT(contrast[2], contrast[3]);
    EXPECT_GT(contrast[3], contrast[4]);
    EXPECT_GT(contrast[2], 5.0f);
}

TEST_F(EffectsRender, FireFlickers) {
    // Start and end sizes are equal, so a change between pictures cannot come from the puff
    // growing.
    SmokePuff& p = OnePuff(smoke::kFire, 1.5f, 60.0f, 5.0f, 5.0f);
    ASSERT_EQ(p.idle, 0);
    std::vector<std::vector<uint32_t>> frames;
    for (int f : {0, 5, 10}) {
        p.frame = f;
        frames.push_back(Draw("effect_fire_" + std::to_string(f)));
        EXPECT_GT(Contrast(frames.back(), p.position, 5), 5.0f) << f;
    }
    // Between frames the flames move.
    int cx, cy;
    Screen(p.position, &cx, &cy);
    int changed = 0;
    // Of the 289 pixels, more than 10 must change by over 24 in summed channels, about 8 each.
    // Only frames 0 and 5 are compared; frame 10 is just checked to be visible.
    for (int y = cy - 8; y <= cy + 8; ++y)
        for (int x = cx - 8; x <= cx + 8; ++x)
            changed += std::abs(At(frames[0], x, y).Sum() - At(frames[1], x, y).Sum()) > 24;
    EXPECT_GT(changed, 10);
}

TEST_F(EffectsRender, AFlashShowsOnItsFirstTwoStepsAndIsGoneOnTheThird) {
    kit::Frame* gun = kit::Frame::Create();
    kit::Matrix m = kit::Rotation({0, 1, 0}, 90.0f);  // the muzzle faces +x
    const KitV3d at = Ground(176, 181, 1.5f);
    kit::Apply(&m, kit::Translation(at), kit::Combine::PostConcat);
    gun->SetModelling(m);
    const int slot = EnvironmentMuzzleFlashes()->AddFlash(gun, 0.0f, 20, 1);
    ASSERT_GE(slot, 0);
    // Adding a flash does not fire it: the pause and the firing mark are set by hand, as the
    // effect script does.
    EnvironmentMuzzleFlashes()->Flash(slot).pause = MuzzleFlashController::kFirePause;
    EnvironmentMuzzleFlashes()->Flash(slot).firing = 1;
    float contrast[3];
    for (int step = 0; step < 3; ++step) {
        // Drawn before the tick, so the three pictures show the flash after 0, 1 and 2 ticks. The
        // point looked at is 0.75 units along +x, in front of the muzzle.
        contrast[step] = Contrast(Draw("effect_flash_" + std::to_string(step + 1)), at + KitV3d{0.75f, 0.05f, 0}, 3);
        Tick();
    }
    EXPECT_GT(contrast[0], 5.0f);
    EXPECT_GT(contrast[1], 5.0f);
    EXPECT_LT(contrast[2], 0.5f);
    // The flash was given this frame, so it is forgotten before the frame goes.
    ForgetMuzzleFlashesOf(gun);
    gun->Destroy();
}

TEST_F(EffectsRender, AGrenadeFliesOnItsArc) {
    const KitV3d from = Ground(176, 181, 1.5f), to = Ground(188, 181);
    // The throw runs along x from 176 to 188; the camera stands level with its middle, at x 182,
    // and looks along z, so the arc is seen from the side.
    world_.rig.LookAt({182, from.y + 3.0f, 171}, {182, from.y + 4.0f, 181});
    ThrownProjectile* p = EnvironmentProjectiles()->Throw(0, 8.0f, from.x, from.y, from.z, to.x, to.y, to.z);
    p->spin_rates = {ProjectileController::kSpinTumble, ProjectileController::kSpinTurn, 0.0f};
    // Checked first, so that a mesh that did not load is not taken for a wrong flight.
    ASSERT_NE(EnvironmentProjectiles()->Mesh(0), nullptr);
    const ThrowArc arc = ComputeThrowArc(8.0f, from, to);
    for (int i = 0; i < 6; ++i) Tick(0.1f);
    const std::vector<uint32_t> px = Draw("effect_grenade");
    EXPECT_EQ(EnvironmentProjectiles()->DrawCount(), 1);
    // Where it is, on the arc of its throw; not where it will be.
    const float t = p->elapsed;
    // Start plus velocity times time, less half of 9.8 times the time squared: after 0.6 seconds
    // the fall is 4.9 * 0.36, about 1.76 units. Stepping in tenths need not land exactly on the
    // curve, hence the 0.3 allowed.
    const KitV3d on_arc = from + arc.velocity * t - KitV3d{0, 4.9f * t * t, 0};
    EXPECT_NEAR(kit::Length(p->position - on_arc), 0.0f, 0.3f);
    EXPECT_GT(Contrast(px, p->position, 1), 10.0f);
    // The same arc 0.6 seconds further on must still look like the view without effects.
    const float later = t + 0.6f;
    EXPECT_LT(Contrast(px, from + arc.velocity * later - KitV3d{0, 4.9f * later * later, 0}, 1), 0.5f);
}

}  // namespace
