// The battlefield effects advanced headless (null device, no textures) with a
// recording battle link: pools, timing, random draws and the calls into the
// battle, edge cases and the faults mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect_script.h"
#include "env_fixture.h"
#include "platform/kit/frame.h"
#include "platform/rand.h"
#include "recording_link.h"
#include "util/random_draws.h"
#include "world/effects/dirt_kickup.h"
#include "world/effects/grenade_explosions.h"
#include "world/effects/muzzle_flashes.h"
#include "world/effects/projectiles.h"
#include "world/effects/smoke.h"
#include "world/effects/tracers.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/registry.h"
#include "world/scenery_switches.h"

namespace {

using worldtest::EnvTest;
using worldtest::RecordingLink;

// One step at fifteen a second. Many expected values below rest on it: an ordinary tracer at 75
// units a second moves 5 units a tick, and a burst given this as its step time advances one step a
// tick.
constexpr float kTick = 1.0f / 15.0f;

// Runs the real controllers of a started environment over a known slope, with known random draws.
// A test adds effects, calls Tick to move them, then reads the pool slots and the calls that link_
// recorded.
class Effects : public EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        // The base SetUp comes first because the land belongs to the environment. Seeding after it
        // makes the draws start from seed 1 with the count at 0, which the tests that check exact
        // draws and totals need.
        seed_random_draws(1);
        // Ground rising one unit every ten along x.
        std::vector<float> heights;
        // Only the inner index sets the height, so the ground is x / 10 and does not change along
        // z: 2.1 at x 21, 4.2 at x 42.
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 20; ++i) heights.push_back(float(i));
        ASSERT_TRUE(EnvironmentLand()->HeightField().Set(20, 20, heights));
        g_explosion_debris = true;
    }
    void TearDown() override {
        // The switch is a global and one test turns it off, so it is put back here for whatever
        // test runs next.
        g_explosion_debris = true;
        EnvTest::TearDown();
    }
    // Both passes receive the full time, yet the figures below count on an effect moving by it
    // once per Tick. A tracer goes 5 units in a tick, not 10.
    static void Tick(float seconds = kTick) {
        Updateable::UpdateAll(seconds, 0);
        Updateable::UpdateAll(seconds, 1);
    }
    static DirtKickupController& Dirt() { return *EnvironmentDirtKickups(); }
    static GrenadeExplosionController& Bursts() { return *EnvironmentGrenadeExplosions(); }
    static TracerControllerClass& Tracers() { return *EnvironmentTracers(); }
    static MuzzleFlashController& Flashes() { return *EnvironmentMuzzleFlashes(); }
    static SmokeController& Smoke() { return *EnvironmentSmoke(); }
    static ProjectileController& Grenades() { return *EnvironmentProjectiles(); }
    static int ActiveDirt() {
        int n = 0;
        // The active field holds 0 or 1, so adding it up gives the count.
        for (int i = 0; i < DirtKickupController::kPool; ++i) n += Dirt().Particle(i).active;
        return n;
    }

    // Take returns the calls made since the last Take and empties the record, so tests also use it
    // to drop calls they do not care about.
    RecordingLink link_;
};

// ---------------------------------------------------------------------------
// The controllers in the environment

TEST_F(Effects, TheControllersStandInTheRegistriesWithTheirPrioritiesAndNames) {
    EnvironmentHandles h;
    GetEnvironmentHandles(&h);
    ASSERT_EQ(h.grenade_explosions, &Bursts());
    ASSERT_EQ(h.muzzle_flashes, &Flashes());
    ASSERT_EQ(h.tracers, &Tracers());
    ASSERT_EQ(h.smoke, &Smoke());
    ASSERT_EQ(h.dirt, &Dirt());
    ASSERT_EQ(h.projectiles, &Grenades());
    ASSERT_EQ(TheMuzzleFlashController(), &Flashes());
    // The same controller is given as both pointers, which convert to its two base classes. Each
    // registry can then be checked for its own priority and name.
    struct Row {
        const Updateable* u;
        const Renderable* r;
        int update, render;
        const char* name;
    };
    const Row rows[] = {
        {&Bursts(), &Bursts(), -890, 123, "GrenadeExplosions"}, {&Flashes(), &Flashes(), -890, 1, "MuzzleFlashes"},
        {&Dirt(), &Dirt(), -890, 1, "DirtKickups"},
        {&Tracers(), &Tracers(), 0, -889, "Tracers"},      {&Grenades(), &Grenades(), 2, 0, "Projectiles"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.u->GetPriority(), row.update) << row.name;
        EXPECT_EQ(row.r->GetPriority(), row.render) << row.name;
        EXPECT_STREQ(row.u->GetName(), row.name);
        EXPECT_STREQ(row.r->GetName(), row.name);
    }
    // The smoke only draws: the battle steps its emitters (battle/fires.h).
    EXPECT_EQ(Smoke().GetPriority(), 122);
    EXPECT_STREQ(Smoke().GetName(), "Smokes");
}

TEST_F(Effects, AnUpdateOfNoTimeChangesNothingNotEvenTheClocks) {
    Dirt().AddKickup(3, 0, 3, 1, 0, 0.0303f);
    Bursts().AddExplosion(-1, 5, 0, 5, 4, 1, 0.5f, 1, kTick);
    Tracers().AddTracer({0, 1, 0}, {50, 1, 0}, 100, 1, -1, 1);
    kit::Frame* gun = kit::Frame::Create();
    const int flash = Flashes().AddFlash(gun, 0.1f, 8, 1);
    Flashes().Flash(flash).firing = 1;
    Grenades().Throw(0, 8.0f, 10, 2, 10, 20, 1, 20)->spin_rates = {1, 2, 3};
    // One real tick first moves the effects off their starting values, so the dump compared below
    // is of effects in mid-course. The Take drops the calls that this tick made.
    Tick();
    link_.Take();
    const std::string before = worldtest::DumpEffects();
    Tick(0.0f);
    EXPECT_EQ(worldtest::DumpEffects(), before);
    EXPECT_TRUE(link_.Take().empty());
    // The flash still points at the gun's frame, so it has to let go before the frame is
    // destroyed.
    Flashes().ForgetFramesUnder(gun);
    gun->Destroy();
}

TEST_F(Effects, ATracersDirtFirstAdvancesOnTheNextTick) {
    // Dirt updates before tracers within a tick, so the impact dirt made by
    // a tracer's update stands still until the following tick.
    Tracers().AddTracer({0, 0, 0}, {2, 0, 0}, 100, 1, -1, 1);
    Tick();
    ASSERT_EQ(ActiveDirt(), 1);
    EXPECT_EQ(Dirt().Particle(0).frame_clock, 0.0f);
    Tick();
    // The second tick gives the dirt 0.0667 s. Two frames of 0.0303 s fit into it, leaving about
    // 0.0061 s on the clock.
    EXPECT_NEAR(Dirt().Particle(0).frame_clock, kTick - 2 * 0.0303f, 1e-6f);
    EXPECT_EQ(Dirt().Particle(0).frame, 2);
}

TEST_F(Effects, TheResetClearsEveryPoolButTheBursts) {
    Dirt().AddKickup(3, 0, 3, 1, 0, 0.0303f);
    Bursts().AddExplosion(-1, 5, 0, 5, 4, 1, 0.5f, 1, kTick);
    Tracers().AddTracer({0, 1, 0}, {50, 1, 0}, 100, 1, -1, 1);
    kit::Frame* gun = kit::Frame::Create();
    Flashes().AddFlash(gun, 0.1f, 8, 0);
    Grenades().Throw(1, 8.0f, 10, 2, 10, 20, 1, 20);
    // Dropping the calls made so far means the empty Take below speaks for the reset alone:
    // clearing the pools makes no call into the battle.
    link_.Take();
    ASSERT_TRUE(ResetEnvironment());
    EXPECT_EQ(Grenades().Projectile(0).active, 0);
    EXPECT_EQ(ActiveDirt(), 0);
    EXPECT_EQ(Tracers().Round(0).active, 0);
    EXPECT_EQ(Flashes().Flash(0).active, 0);
    EXPECT_EQ(Bursts().Explosion(0).active, 1);
    EXPECT_TRUE(link_.Take().empty());
    EXPECT_TRUE(ResetEnvironment());  // twice is harmless
    gun->Destroy();
}

// ---------------------------------------------------------------------------
// Dirt

TEST_F(Effects, DirtPlaysFifteenFramesEvenWhenSeveralFallInOneTick) {
    const int slot = Dirt().AddKickup(1, 2, 3, 0.5f, 0, 0.01f);
    const DirtParticle& p = Dirt().Particle(slot);
    EXPECT_EQ(p.position, (KitV3d{1, 2, 3}));
    EXPECT_EQ(p.size, 0.5f);
    // At 0.01 s a frame, 0.067 s plays six frames and leaves 0.007 s. The next tick has 0.074 s,
    // so seven more, reaching 13. The third would pass 15, which ends the particle.
    Tick(0.067f);
    EXPECT_EQ(p.frame, 6);
    Tick(0.067f);
    EXPECT_EQ(p.frame, 13);
    EXPECT_EQ(p.active, 1);
    Tick(0.067f);
    EXPECT_EQ(p.active, 0);
}

// NaN is among the values because it fails every ordered comparison: a check written as "time <=
// 0" would let it through, while "not greater than 0" catches it.
TEST_F(Effects, DirtWithoutTimeAFrameEndsAtOnce) {
    // A frame time of 0 would never leave the frame loop.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        const int slot = Dirt().AddKickup(1, 2, 3, 0.5f, 0, bad);
        Tick();
        EXPECT_EQ(Dirt().Particle(slot).active, 0) << bad;
    }
}

TEST_F(Effects, TheTwoHundredAndFirstDirtReplacesSlotZero) {
    for (int i = 0; i < DirtKickupController::kPool; ++i) EXPECT_EQ(Dirt().AddKickup(float(i), 0, 0, 1, 0, 1.0f), i);
    // With no free slot left, the add neither fails nor searches for the oldest: it overwrites
    // slot 0 and leaves slot 1 as it was.
    EXPECT_EQ(Dirt().AddKickup(-5, 0, 0, 2, 0, 1.0f), 0);
    EXPECT_EQ(Dirt().Particle(0).position.x, -5.0f);
    EXPECT_EQ(Dirt().Particle(0).size, 2.0f);
    EXPECT_EQ(Dirt().Particle(1).position.x, 1.0f);
    Dirt().Clear();
    EXPECT_EQ(ActiveDirt(), 0);
}

TEST_F(Effects, DirtThrowsAFollowerEveryUpdateFromItsIntervalToItsLastFrame) {
    // Followers on the sloping ground one unit further along x, each a
    // counted draw of its size, until the particle's own animation ends.
    const int slot = Dirt().AddKickup(20, 5, 30, 1.0f, 0, 0.0303f);
    // The follower fields are set by hand because AddKickup has no arguments for them. The
    // reference stays on the slot, not on the particle, which matters at the end of this test.
    DirtParticle& p = Dirt().Particle(slot);
    p.follower_count = 1;
    p.follower_interval = 0.25f;
    p.follower_offset = {1, 0, 0};
    p.follower_clock = 0.0f;
    std::vector<int> ticks_with_followers;
    for (int tick = 1; tick <= 9; ++tick) {
        // A follower's size takes one draw, so a rise in the draw count marks an update that threw
        // one, and a rise of at most 1 shows that no update threw two.
        const int64_t draws = g_random_draws.first;
        Tick();
        if (g_random_draws.first > draws) ticks_with_followers.push_back(tick);
        EXPECT_LE(g_random_draws.first - draws, 1) << tick;
    }
    // 0.25 s passes on the fourth update; 15 frames of 0.0303 s end on the seventh.
    EXPECT_EQ(ticks_with_followers, (std::vector<int>{4, 5, 6, 7}));
    // Seed 1's first draws, 41, 18467, 6334 and 26500, size the followers in
    // slots 1, 2, 3 and, free again by the seventh update, the particle's own.
    const int drawn[] = {26500 % 100, 41 % 100, 18467 % 100, 6334 % 100};
    // Slot 0 shows the reuse: its own particle ended on the seventh update, and that update's
    // follower took the freed slot with the fourth draw.
    for (int i = 0; i < DirtKickupController::kPool; ++i) {
        const DirtParticle& f = Dirt().Particle(i);
        ASSERT_EQ(f.active, i < 4 ? 1 : 0) << i;
        if (!f.active) continue;
        // The last two digits of the draw vary the size from 9 percent below the parent's to
        // nearly 9 above. A draw of 41 gives 1 + 0.0738 - 0.09 = 0.9838, and 26500 gives 0.91.
        EXPECT_EQ(f.size, 1.0f * (1.0f + float(drawn[i]) * 0.01f * 0.18f - 0.09f)) << i;
        // The four followers share one place, since the offset is added to the parent's position
        // and does not build up. The height comes from the ground there, not from the parent's y
        // of 5.
        EXPECT_EQ(f.position.x, 21.0f);
        EXPECT_NEAR(f.position.y, 2.1f, 1e-5f);  // the ground at x 21
        EXPECT_EQ(f.position.z, 30.0f);
        EXPECT_EQ(f.follower_count, 0);  // followers never throw followers
        // The interval and offset are copied from the parent, but the count of 0 stops the chain.
        EXPECT_EQ(f.follower_interval, 0.25f);
        EXPECT_EQ(f.follower_offset, (KitV3d{1, 0, 0}));
    }
    // By now p names the follower that took over slot 0, not the particle that threw it.
    EXPECT_EQ(p.follower_count, 0);
}

// AddKickup restarts the animation but leaves the follower fields alone, and so does Clear. Code
// that adds a kickup has to set them itself or it gets those of the slot's last user.
TEST_F(Effects, AKickupKeepsTheFollowerFieldsItsSlotHad) {
    const int slot = Dirt().AddKickup(0, 0, 0, 1, 0, 0.0303f);
    DirtParticle& p = Dirt().Particle(slot);
    p.follower_count = 3;
    p.follower_interval = 0.5f;
    p.follower_clock = 0.2f;
    p.follower_offset = {1, 2, 3};
    Dirt().Clear();
    ASSERT_EQ(Dirt().AddKickup(9, 9, 9, 2, 0, 0.1f), slot);
    EXPECT_EQ(p.follower_count, 3);
    EXPECT_EQ(p.follower_interval, 0.5f);
    EXPECT_EQ(p.follower_clock, 0.2f);
    EXPECT_EQ(p.follower_offset, (KitV3d{1, 2, 3}));
    EXPECT_EQ(p.frame, 0);
    EXPECT_EQ(p.frame_clock, 0.0f);
}

// ---------------------------------------------------------------------------
// Explosions

TEST_F(Effects, ABurstDrawsItsVariantThenItsSmokeFrame) {
    // Seed 1 draws 41 and 18467.
    const int slot = Bursts().AddExplosion(7, 1, 2, 3, 4, 2, 5.9f, 1, kTick);
    const GrenadeExplosion& e = Bursts().Explosion(slot);
    // The order of the two draws is fixed: 41 is odd, so the variant is 1, and 18467 leaves 3 in
    // its low four bits, so the smoke starts at frame 3.
    EXPECT_EQ(g_random_draws.first, 2);
    EXPECT_EQ(e.variant, 41 & 1);
    EXPECT_EQ(e.smoke_frame, 18467 & 15);
    // The heading of 5.9 is cut to a whole number, not rounded.
    EXPECT_EQ(e.crater_heading, 5);
    EXPECT_EQ(e.source_weapon, 7);
    EXPECT_EQ(e.smoke_position, e.position);
}

TEST_F(Effects, ABurstThrowsDebrisOnItsFirstStepAndLeavesItsCraterOnItsFifthOnce) {
    Bursts().AddExplosion(-1, 1, 2, 3, 4, 1, 5.9f, 1, kTick);
    const GrenadeExplosion& e = Bursts().Explosion(0);
    const int variant = e.variant;
    std::vector<std::vector<std::string>> calls;
    // The step time equals the tick, so one Tick is one step. Taking the calls after each tick
    // ties them to the step that made them; calls[0] belongs to step 1.
    for (int step = 1; step <= 90; ++step) {
        Tick();
        calls.push_back(link_.Take());
    }
    EXPECT_EQ(calls[0], (std::vector<std::string>{"debris (1,2,3) 4 1 " + std::to_string(variant)}));
    for (int step : {2, 3, 4}) EXPECT_TRUE(calls[size_t(step - 1)].empty()) << step;
    EXPECT_EQ(calls[4], (std::vector<std::string>{"crater (1,2,3) 1 5 4 1"}));
    for (size_t i = 5; i < calls.size(); ++i) EXPECT_TRUE(calls[i].empty()) << i;
    // 90 steps: gone, the smoke 18 units up.
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.frame, 90);
    // The smoke rises 0.2 units a step, 18 over the 90 steps, from its start at y 2.
    EXPECT_NEAR(e.smoke_position.y, 2.0f + 18.0f, 1e-4f);
}

TEST_F(Effects, TheDebrisSwitchHoldsBackOnlyTheDebris) {
    g_explosion_debris = false;
    Bursts().AddExplosion(-1, 1, 2, 3, 4, 1, 0.0f, 0, kTick);
    // Six steps go past the fifth, so the crater has had its turn and a late debris call would
    // show too.
    for (int step = 1; step <= 6; ++step) Tick();
    EXPECT_EQ(link_.Take(), (std::vector<std::string>{"crater (1,2,3) 1 0 4 0"}));
    // The flag stays 0 when the switch holds the debris back, so it records a throw that took
    // place, not merely that the first step went by.
    EXPECT_EQ(Bursts().Explosion(0).debris_spawned, 0);
}

TEST_F(Effects, ABurstThatOutlivesItsBattleReachesNoOtherBattle) {
    // Debris in the first battle; the crater would come after it ended:
    // neither without a link nor under a later battle's link.
    Bursts().AddExplosion(-1, 1, 2, 3, 4, 1, 0.0f, 0, kTick);
    Tick();
    EXPECT_EQ(link_.Take().size(), 1u);
    // Taking the link away stands for the end of the battle. The burst is on its second step then,
    // with its debris thrown and its crater still to come.
    SetEffectBattleLink(nullptr);
    Tick();
    {
        RecordingLink later;
        // Ten more steps carry the old burst past its fifth while another link is in place, which
        // is when a stray crater call would appear.
        for (int step = 0; step < 10; ++step) Tick();
        EXPECT_TRUE(later.Take().empty());
        // The crater counts as placed although no link heard of it, so the burst will not try
        // again on a later step.
        EXPECT_EQ(Bursts().Explosion(0).crater_placed, 1);
    }
    // A burst of the later battle does reach it.
    RecordingLink later;
    Bursts().AddExplosion(-1, 1, 2, 3, 4, 1, 0.0f, 0, kTick);
    for (int step = 0; step < 5; ++step) Tick();
    // Two calls, the debris of the first step and the crater of the fifth, both from the new
    // burst. The old one is still playing and adds none.
    EXPECT_EQ(later.Take().size(), 2u);
}

TEST_F(Effects, ABurstWithoutTimeAStepEndsAtOnce) {
    Bursts().AddExplosion(-1, 1, 2, 3, 4, 1, 0.0f, 0, 0.0f);
    Tick();
    EXPECT_EQ(Bursts().Explosion(0).active, 0);
    // The burst ends before its first step, so not even the debris is thrown.
    EXPECT_TRUE(link_.Take().empty());
}

TEST_F(Effects, TheBurstsSmokeLoopTurnsWithTheDrawingNotTheClock) {
    Bursts().AddExplosion(-1, 1, 2, 3, 4, 1, 0.0f, 0, kTick);
    const GrenadeExplosion& e = Bursts().Explosion(0);
    const int first = e.smoke_frame;
    Tick();
    EXPECT_EQ(e.smoke_frame, first);
    // Each Render moves the smoke on by one frame and the low four bits wrap it after 15, so a
    // start at frame 14 would end at 1.
    for (int i = 0; i < 3; ++i) Bursts().Render();
    EXPECT_EQ(e.smoke_frame, (first + 3) & 15);
    // The explosion and its smoke while young, the smoke alone from step 45.
    EXPECT_EQ(Bursts().DrawCount(), 2);
    // The loop starts at 1 because one tick has already run: 44 more bring the burst to step 45.
    for (int step = 1; step < 45; ++step) Tick();
    Bursts().Render();
    EXPECT_EQ(Bursts().DrawCount(), 1);
}

TEST_F(Effects, TheTwentyFirstBurstReplacesSlotZero) {
    for (int i = 0; i < GrenadeExplosionController::kPool; ++i)
        EXPECT_EQ(Bursts().AddExplosion(i, float(i), 0, 0, 1, 0, 0.0f, 0, kTick), i);
    EXPECT_EQ(Bursts().AddExplosion(99, -1, 0, 0, 1, 0, 0.0f, 0, kTick), 0);
    EXPECT_EQ(Bursts().Explosion(0).source_weapon, 99);
    // The burst that replaced slot 0 also took its two draws, so 21 adds make 42.
    EXPECT_EQ(g_random_draws.first, 2 * 21);
}

// ---------------------------------------------------------------------------
// Tracers

TEST_F(Effects, ARifleTracerOverTwelveUnitsArrivesOnItsThirdUpdateAtItsEnd) {
    const int slot = Tracers().AddTracer({0, 1, 0}, {12, 1, 0}, 100, 1, -1, 0);
    const TracerRound& t = Tracers().Round(slot);
    // The fraction is the one from which the update started, so it trails the position by one
    // step: after the first update it still reads 0 while the tracer is already at x 5.
    const float travelled[] = {0.0f, 5.0f / 12.0f, 10.0f / 12.0f};
    const float at[] = {5, 10, 12};
    for (int update = 0; update < 3; ++update) {
        Tick();
        EXPECT_NEAR(t.travelled, travelled[update], 1e-6f) << update;
        EXPECT_NEAR(t.current.x, at[update], 2e-6f) << update;
        EXPECT_EQ(t.current.y, 1.0f);
        EXPECT_EQ(t.active, update < 2 ? 1 : 0) << update;
        EXPECT_EQ(Tracers().ActiveCount(), update < 2 ? 1 : 0);
        EXPECT_EQ(Tracers().TriangleCount(), 4 * Tracers().ActiveCount());
    }
    // A third full step would reach 15, so the tracer is set on its end point itself, and the
    // comparison needs no tolerance.
    EXPECT_EQ(t.current, (KitV3d{12, 1, 0}));  // exactly
}

TEST_F(Effects, ATracerWhoseStartIsItsEndArrivesOnItsFirstUpdate) {
    const TracerRound& t = Tracers().Round(Tracers().AddTracer({3, 1, 3}, {3, 1, 3}, 100, 1, -1, 0));
    Tick();
    // With no length to divide by, the fraction is given as 1, that is, arrived. An ordinary
    // tracer ends with the fraction from which its last step started.
    EXPECT_EQ(t.travelled, 1.0f);
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(t.current, (KitV3d{3, 1, 3}));
}

TEST_F(Effects, TracerSpeedsByType) {
    struct Row {
        int type;
        float speed;
    };
    // Types outside 0..13 (rockets of weapon kind 14) fly as ordinary ones.
    for (const Row& r : {Row{0, 75}, Row{1, 75}, Row{4, 30}, Row{5, 20}, Row{13, 75}, Row{14, 75}, Row{-1, 75}}) {
        const int slot = Tracers().AddTracer({0, 0, 0}, {1000, 0, 0}, 100, r.type, -1, 0);
        EXPECT_EQ(Tracers().Round(slot).speed, r.speed) << r.type;
        EXPECT_EQ(TracerSpeed(r.type), r.speed) << r.type;
        // The texture follows the same rule as the speed: a type outside the table of 14 takes the
        // entry of type 0, so -1 and 14 do not index out of range.
        EXPECT_EQ(Tracers().Texture(r.type), Tracers().Texture(r.type >= 0 && r.type < 14 ? r.type : 0));
    }
}

TEST_F(Effects, ImpactDirtThrowsAFollowerForEachFurtherRoundOfAShot) {
    // Each pair is a source and the number of rounds it fires in a shot; the tracer asks the link
    // for it when it makes its dirt.
    link_.rounds = {{7, 3}, {8, 1}};
    struct Row {
        int source;
        int followers;
    };
    // No source: none; rounds 3: two; rounds 1: none.
    for (const Row& r : {Row{-1, 0}, Row{7, 2}, Row{8, 0}}) {
        Dirt().Clear();
        // Two units are less than one 5 unit step, so the tracer lands within the single tick
        // below. It flies at y 9 to show that the dirt goes to the ground at 4.2, not to the
        // tracer's end.
        Tracers().AddTracer({40, 9, 40}, {42, 9, 40}, 100, 1, r.source, 1);
        Tick();
        ASSERT_EQ(ActiveDirt(), 1) << r.source;
        const DirtParticle& p = Dirt().Particle(0);
        EXPECT_EQ(p.position.x, 42.0f);
        EXPECT_NEAR(p.position.y, 4.2f, 1e-5f);  // on the ground
        EXPECT_EQ(p.position.z, 40.0f);
        EXPECT_EQ(p.size, 0.5f);
        EXPECT_EQ(p.frame_time, 0.0303f);
        EXPECT_EQ(p.follower_interval, 0.25f);
        EXPECT_EQ(p.follower_offset.x, 1.0f);
        EXPECT_EQ(p.follower_count, r.followers) << r.source;
    }
    // Sources 7 and 8 were looked up once each. For source -1 the link is not asked at all.
    EXPECT_EQ(link_.Count("rounds"), 2);
    // Without the dirt flag, nothing.
    Dirt().Clear();
    // Source 7 would give two followers, so only the missing flag can explain that no dirt
    // appears.
    Tracers().AddTracer({40, 9, 40}, {42, 9, 40}, 100, 1, 7, 0);
    Tick();
    EXPECT_EQ(ActiveDirt(), 0);
}

TEST_F(Effects, TheSixtyFifthTracerReplacesSlotZeroAndNoTimeLeavesThemAll) {
    for (int i = 0; i < TracerControllerClass::kPool; ++i)
        EXPECT_EQ(Tracers().AddTracer({0, 0, float(i)}, {100, 0, float(i)}, 100, 1, -1, 0), i);
    EXPECT_EQ(Tracers().AddTracer({0, 5, 0}, {100, 5, 0}, 100, 7, -1, 0), 0);
    EXPECT_EQ(Tracers().Round(0).type, 7);
    Tick();
    // At 5 units a tick over 100 units none can have arrived, so a full count shows that the
    // replaced slot is counted once.
    EXPECT_EQ(Tracers().ActiveCount(), 64);
    Tick(0.0f);
    EXPECT_EQ(Tracers().ActiveCount(), 64);
    EXPECT_NEAR(Tracers().Round(3).current.x, 5.0f, 1e-6f);
    Tracers().Clear();
    Tick();
    EXPECT_EQ(Tracers().ActiveCount(), 0);
}

// ---------------------------------------------------------------------------
// Muzzle flashes

class Flash : public Effects {
protected:
    void SetUp() override {
        Effects::SetUp();
        gun_ = kit::Frame::Create();
        muzzle_ = kit::Frame::Create();
        gun_->AddChild(muzzle_);
    }
    void TearDown() override {
        // The flashes point at the muzzle frame, so they are dropped before the frames are
        // destroyed, and both steps come before the environment that owns the controller is taken
        // down. Naming the gun is enough, as the muzzle is its child.
        ForgetMuzzleFlashesOf(gun_);
        gun_->DestroyHierarchy();
        Effects::TearDown();
    }
    // Adding a flash only reserves a slot; setting firing is what starts it. A refused add returns
    // -1, which must not be used as an index.
    int Fire(uint8_t place, int size = 8) {
        const int slot = Flashes().AddFlash(muzzle_, 0.2f, size, place);
        if (slot >= 0) {
            Flashes().Flash(slot).pause = MuzzleFlashController::kFirePause;
            Flashes().Flash(slot).firing = 1;
        }
        return slot;
    }
    kit::Frame* gun_ = nullptr;
    kit::Frame* muzzle_ = nullptr;
};

TEST_F(Flash, SizesUpToTwentyScaleByHalfAboveByTwoSevenths) {
    EXPECT_EQ(MuzzleFlashController::FlashScale(20), 10.0f);
    // The scale drops at the boundary: 20 gives 20 / 2 = 10, while 21 gives 21 * 2 / 7 = 6.
    EXPECT_FLOAT_EQ(MuzzleFlashController::FlashScale(21), 6.0f);
    // The placed matrix carries the scale on each axis.
    const DeviceMatrix m = MuzzleFlashController::Placement(muzzle_, 0.0f, 21, false);
    // The rows of a pure rotation have length 1, so the length of a row here is the scale alone.
    EXPECT_NEAR(std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13), 6.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(m._31 * m._31 + m._32 * m._32 + m._33 * m._33), 6.0f, 1e-5f);
}

TEST_F(Flash, APlacedFlashSitsAheadOfItsFrameAndAlongIt) {
    // The muzzle faces +x, 2 up: the flash's quads run along +x from 0.2
    // ahead, 0.05 above.
    kit::Matrix m = kit::Rotation({0, 1, 0}, 90.0f);
    // The move is applied after the turn, so the muzzle ends at (10, 2, 10) itself. In the other
    // order the turn would swing that point about the origin.
    kit::Apply(&m, kit::Translation({10, 2, 10}), kit::Combine::PostConcat);
    muzzle_->SetModelling(m);
    // Size 2 gives a scale of 1, so the axis checked below has unit length.
    const int slot = Fire(1, 2);
    const DeviceMatrix& w = Flashes().Flash(slot).world;
    EXPECT_NEAR(w._41, 10.2f, 1e-5f);
    EXPECT_NEAR(w._42, 2.05f, 1e-5f);
    EXPECT_NEAR(w._43, 10.0f, 1e-5f);
    // Local +z (row 3) along the frame's at axis, at scale 1.
    EXPECT_NEAR(w._31, 1.0f, 1e-5f);
    EXPECT_NEAR(w._33, 0.0f, 1e-5f);
    // A placed flash stays where it was fired; an unplaced one follows.
    muzzle_->SetModelling(kit::Translation({0, 0, 0}));
    EXPECT_NEAR(Flashes().Flash(slot).world._41, 10.2f, 1e-5f);
}

TEST_F(Flash, APlacedFlashShowsTwoStepsAndFreesItsSlot) {
    const int slot = Fire(1);
    std::vector<int> drawn;
    for (int step = 0; step < 4; ++step) {
        // Drawing comes before the tick, so the first entry shows the flash as fired. It draws two
        // pieces on each of its two steps and none once its slot is free.
        Flashes().Render();
        drawn.push_back(Flashes().DrawCount());
        Tick(kTick);
    }
    EXPECT_EQ(drawn, (std::vector<int>{2, 2, 0, 0}));
    EXPECT_EQ(Flashes().Flash(slot).active, 0);
    EXPECT_EQ(Flashes().Flash(slot).frame, 0);
    EXPECT_EQ(Flashes().Flash(slot).firing, 0);
}

TEST_F(Flash, AnUnplacedFlashPausesAndRepeatsUntilCleared) {
    const int slot = Fire(0);
    const MuzzleFlash& f = Flashes().Flash(slot);
    std::vector<int> frames;
    for (int step = 0; step < 6; ++step) {
        Tick(kTick);
        frames.push_back(f.frame);
    }
    // Two frames, a pause of 0.0125 s (shorter than a step), two frames...
    EXPECT_EQ(frames, (std::vector<int>{1, -1, 0, 1, -1, 0}));
    Flashes().Clear();
    EXPECT_EQ(f.active, 0);
}

TEST_F(Flash, AFlashThatIsNotFiringNeitherAdvancesNorDraws) {
    const int slot = Flashes().AddFlash(muzzle_, 0.2f, 8, 1);
    Tick();
    Flashes().Render();
    EXPECT_EQ(Flashes().Flash(slot).clock, 0.0f);
    EXPECT_EQ(Flashes().DrawCount(), 0);
}

TEST_F(Flash, AddsRefuseANullFrameANullMountAndAFullPool) {
    EXPECT_EQ(Flashes().AddFlash(nullptr, 0.2f, 8, 1), -1);
    EXPECT_EQ(Flashes().AddMountedFlash(muzzle_, nullptr, 1, 8), -1);
    EXPECT_EQ(Flashes().AddMountedFlash(nullptr, this, 1, 8), -1);
    // Mounted flashes fill the same slots as plain ones. A full pool refuses both kinds of add,
    // unlike the dirt, burst, tracer and grenade pools, which overwrite slot 0.
    for (int i = 0; i < MuzzleFlashController::kPool; ++i) EXPECT_EQ(Flashes().AddMountedFlash(muzzle_, this, 0, 8), i);
    EXPECT_EQ(Flashes().AddFlash(muzzle_, 0.2f, 8, 1), -1);
    EXPECT_EQ(Flashes().AddMountedFlash(muzzle_, this, 0, 8), -1);
}

TEST_F(Flash, AModelGoingAwayTakesItsFlashesWithIt) {
    kit::Frame* other = kit::Frame::Create();
    const int mine = Fire(0), theirs = Flashes().AddFlash(other, 0.2f, 8, 0);
    ForgetMuzzleFlashesOf(gun_);
    EXPECT_EQ(Flashes().Flash(mine).active, 0);
    // Freeing the slot is not enough: the pointer is cleared as well, so nothing in it refers to a
    // frame about to be destroyed.
    EXPECT_EQ(Flashes().Flash(mine).model_frame, nullptr);
    EXPECT_EQ(Flashes().Flash(theirs).active, 1);
    ForgetMuzzleFlashesOf(other);
    other->Destroy();
}

// ---------------------------------------------------------------------------
// Thrown grenades

TEST_F(Effects, AThrowToATargetEightUpRisesToItAndFliesTwoAndAHalfSeconds) {
    const ThrowArc arc = ComputeThrowArc(8.0f, {0, 1, 0}, {10, 9, 5});
    EXPECT_EQ(arc.velocity.y, std::sqrt(2.0f * 9.8f * 8.0f));
    EXPECT_NEAR(arc.velocity.y, 12.52f, 0.005f);
    EXPECT_NEAR(arc.flight_time, 2.556f, 0.0005f);
    // The time is that of rising and falling back to the hand's height, 2 * 12.52 / 9.8 = 2.556 s.
    // The constant is -1 / 9.8, and the product is written out like this so that the floats match
    // exactly.
    EXPECT_EQ(arc.flight_time, arc.velocity.y * -2.0f * -0.10204081f);
    EXPECT_EQ(arc.velocity.x, 10.0f / arc.flight_time);
    EXPECT_EQ(arc.velocity.z, 5.0f / arc.flight_time);
    // A target above the arc height is the apex.
    EXPECT_EQ(ComputeThrowArc(8.0f, {0, 1, 0}, {3, 12, 0}).velocity.y, std::sqrt(2.0f * 9.8f * 11.0f));
    const ThrownProjectile* p = Grenades().Throw(1, 8.0f, 0, 1, 0, 10, 9, 5);
    EXPECT_EQ(p->velocity.y, arc.velocity.y);
    EXPECT_EQ(p->flight_time, arc.flight_time);
    EXPECT_EQ(p->target, (KitV3d{10, 9, 5}));
    EXPECT_EQ(p->kind, 1);
}

TEST_F(Effects, AGrenadeThrownBelowItsHandStillRisesAndLiesOnTheGroundUntilItsTime) {
    // Up the slope from x 100 (the hand 1.5 over ground 10) at a point below
    // the hand, x 190: it rises 8 units anyway, comes down on the rising
    // ground before its time and slides on along it.
    ThrownProjectile* p = Grenades().Throw(0, 8.0f, 100, 11.5f, 100, 190, 10, 100);
    p->spin_rates = {ProjectileController::kSpinTumble, ProjectileController::kSpinTurn, 5.0f};
    const float t = p->flight_time;
    // The target's height plays no part here: it is below the hand, so the arc of 8 alone decides
    // the rise and the time.
    EXPECT_NEAR(t, 2.0f * std::sqrt(2.0f * 9.8f * 8.0f) / 9.8f, 1e-4f);
    float top = 0.0f, elapsed = 0.0f;
    bool landed = false;
    while (p->active) {
        Tick(kTick);
        elapsed += kTick;
        top = std::max(top, p->position.y);
        const float ground = p->position.x / 10.0f;
        EXPECT_GE(p->position.y, ground - 1e-4f);
        // Only a falling grenade counts as landed, so touching the ground on the way up would not
        // satisfy the test.
        if (p->velocity.y < 0.0f && std::fabs(p->position.y - ground) < 1e-4f) landed = true;
        ASSERT_LT(elapsed, 10.0f);
    }
    EXPECT_TRUE(landed);
    EXPECT_NEAR(top, 11.5f + 8.0f, 0.5f);  // sampled once a tick
    EXPECT_GT(elapsed, t);
    // The grenade ends on the first tick past its time. At 2.556 s that is the 39th tick, at 2.6
    // s, so the excess is never more than one tick.
    EXPECT_LE(elapsed, t + kTick + 1e-5f);
    EXPECT_EQ(p->spin_rates.z, 0.0f);
    // The angles match the rate times the whole elapsed time, so the grenade keeps turning after
    // it lands. The z rate of 5 set above has become 0 by the end.
    EXPECT_NEAR(p->spin_angles.x, ProjectileController::kSpinTumble * elapsed, 1e-4f);
    EXPECT_NEAR(p->spin_angles.y, ProjectileController::kSpinTurn * elapsed, 1e-4f);
}

TEST_F(Effects, AThrowThatDoesNotRiseIsGoneOnItsNextUpdate) {
    // No arc height and a target below: no flight time, nothing to divide.
    const ThrownProjectile* p = Grenades().Throw(0, 0.0f, 10, 5, 10, 20, 1, 20);
    EXPECT_EQ(p->flight_time, 0.0f);
    // The sideways speeds are distance over flight time, so with a time of 0 they stay 0 instead
    // of becoming infinite.
    EXPECT_EQ(p->velocity, (KitV3d{}));
    Tick();
    EXPECT_EQ(p->active, 0);
    // A negative arc with a level target counts as no rise; a square root of the negative height
    // would give NaN.
    EXPECT_EQ(ComputeThrowArc(-3.0f, {0, 5, 0}, {1, 5, 1}).flight_time, 0.0f);
}

TEST_F(Effects, GrenadesOfOtherKindsFlyAndTheTwoHundredAndFirstReplacesSlotZero) {
    ThrownProjectile* odd = Grenades().Throw(2, 8.0f, 10, 2, 10, 20, 1, 20);
    Tick();
    EXPECT_EQ(odd->active, 1);
    EXPECT_NE(odd->position.x, 10.0f);
    Grenades().Clear();
    for (int i = 0; i < ProjectileController::kPool; ++i)
        EXPECT_EQ(Grenades().Spawn(0, float(i), 0, 0, 0, 0, 0, 1.0f), &Grenades().Projectile(i));
    // Spawn hands out the slots in order and, when they are used up, returns slot 0 again. A
    // pointer kept from an earlier throw may then refer to a different grenade.
    EXPECT_EQ(Grenades().Spawn(1, -4, 0, 0, 0, 0, 0, 1.0f), &Grenades().Projectile(0));
    EXPECT_EQ(Grenades().Projectile(0).position.x, -4.0f);
    EXPECT_EQ(Grenades().Projectile(0).kind, 1);
}

// ---------------------------------------------------------------------------
// Smoke and fire

TEST_F(Effects, PuffAlphaPeaksAtAQuarterOfItsLife) {
    EXPECT_EQ(SmokeController::PuffAlpha(0, 0.0f), 0.0f);
    EXPECT_EQ(SmokeController::PuffAlpha(0, 0.25f), 1.0f);
    EXPECT_LT(SmokeController::PuffAlpha(0, 0.2f), 1.0f);
    EXPECT_LT(SmokeController::PuffAlpha(2, 0.3f), 1.0f);
    EXPECT_NEAR(SmokeController::PuffAlpha(4, 1.0f), 0.0f, 1e-6f);
    // The first argument picks the curve: kind 1 is already at 1 after a tenth of its life, while
    // kind 0 is still below 1 after a fifth.
    EXPECT_EQ(SmokeController::PuffAlpha(1, 0.1f), 1.0f);
    EXPECT_EQ(SmokeController::PuffAlpha(3, 0.9f), 0.5f);
    // At half its life a puff of size 2 is stretched along one axis: kind 0 to 5.5 and kind 2 to
    // 28 in y, kind 1 to 8 in x. Kind 3 keeps its size.
    EXPECT_EQ(SmokeController::PuffScale(0, 2, 0.5f), (KitV3d{2, 5.5f, 2}));
    EXPECT_EQ(SmokeController::PuffScale(1, 2, 0.5f), (KitV3d{8, 2, 2}));
    EXPECT_EQ(SmokeController::PuffScale(2, 2, 0.5f), (KitV3d{2, 28, 2}));
    EXPECT_EQ(SmokeController::PuffScale(3, 2, 0.5f), (KitV3d{2, 2, 2}));
}

}  // namespace
