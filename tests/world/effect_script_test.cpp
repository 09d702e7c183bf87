// Effect scripts on the generated sample world: a headless run (null device,
// no textures) and a GL run (with the data set's textures) dump the same
// pools, draws, random draws and battle calls tick by tick; and a seed-1
// trace of a burst and dirt with followers, draw by draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "effect_script.h"
#include "platform/rand.h"
#include "recording_link.h"
#include "util/random_draws.h"
#include "world/effects/dirt_kickup.h"
#include "world/effects/grenade_explosions.h"
#include "world/environment.h"
#include "sample_world.h"

namespace {

using worldtest::EffectScriptRun;
using worldtest::RecordingLink;
using worldtest::SampleWorld;

EffectScriptRun RunOn(bool gl, const std::string& script) {
    SampleWorld world;
    std::string error;
    if (!world.Start(gl, &error)) {
        ADD_FAILURE() << error;
        return {};
    }
    RecordingLink link;
    link.rounds = {{3, 3}, {4, 1}};
    seed_random_draws(1);
    return worldtest::RunEffectScript(script, &world.rig, &link);
}

// Every controller, its edge cases among them, over 130 ticks.
const char* const kMix = R"(
0 dirt 180 4 180 1.0 0 0.0303 2 0.25 1 0 0
0 explosion 5 190 4 190 4 1 5.9 1 0.0667
0 explosion -1 200 4 195 3 0 1.2 0 0.0667
2 explosion -1 185 4 205 5 2 0.3 1 0.0667
3 explosion -1 210 4 180 6 3 2.0 1 0.0667
0 tracer 160 6 160 200 4 200 1 3 1
0 tracer 160 6 170 200 4 190 4 -1 1
1 tracer 160 6 170 200 4 190 5 4 1
1 tracer 160 6 170 160 6 170 7 -1 1
2 tracer 150 6 150 230 3 230 14 3 1
0 throw 0 8 170 5 170 185 4 185 0.873 1.396
1 throw 1 8 190 5 170 175 4 180
2 throw 2 8 190 5 170 175 4 180
3 throw 0 0 190 5 170 175 4 180
0 gun 170 3 170 45
0 flash 0.3 8 1
0 flash 0.3 21 0 0.5
1 mflash 12 1
4 gun 172 3 171 60
5 flash 0.3 8 1
60 seconds 0
62 seconds 0.05
70 tracer 160 6 160 200 4 200 13 -1 1
80 clear
81 explosion -1 200 4 200 2 1 0 1 0.0667
130 end
)";

TEST(EffectScript, HeadlessAndGlRunsDumpTheSameTicks) {
    const EffectScriptRun headless = RunOn(false, kMix);
    ASSERT_TRUE(headless.error.empty()) << headless.error;
    ASSERT_EQ(headless.ticks.size(), 131u);
    const EffectScriptRun gl = RunOn(true, kMix);
    ASSERT_TRUE(gl.error.empty()) << gl.error;
    ASSERT_EQ(gl.ticks.size(), headless.ticks.size());
    for (size_t t = 0; t < gl.ticks.size(); ++t) ASSERT_EQ(gl.ticks[t], headless.ticks[t]) << "tick " << t;
    EXPECT_EQ(gl.Hash(), headless.Hash());
    // Kept for a person to read.
    const std::string path = std::string(HG_BINARY_DIR) + "/test-output/effect_script.txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        for (const std::string& t : headless.ticks) std::fputs(t.c_str(), f);
        std::fclose(f);
    }
    // Something ran: draws on the first ticks, nothing left at the end but
    // what the last burst leaves.
    EXPECT_NE(headless.ticks[1].find("draws dirt"), std::string::npos);
    EXPECT_NE(headless.ticks[4].find("link crater (190,4,190) 1 5 4 1"), std::string::npos);
    // Two runs of one process agree as well.
    EXPECT_EQ(RunOn(false, kMix).Hash(), headless.Hash());
}

TEST(EffectScript, ALineThatDoesNotParseStopsTheRun) {
    const EffectScriptRun run = RunOn(false, "0 dirt 1 2\n3 end\n");
    EXPECT_EQ(run.error, "0 dirt 1 2");
    EXPECT_EQ(RunOn(false, "0 fireworks\n").error, "0 fireworks");
}

// The draws in order on seed 1: the burst's two at its spawn, then the
// dirt's followers (one each): the dirt throws a follower from 0.25 s (tick 3
// of 0.067 s) through its last frame (tick 6).
TEST(EffectScript, ASeedOneTraceDrawByDraw) {
    const char* script = R"(
0 explosion -1 180 4 180 4 1 0 1 0.0667
0 dirt 170 4 170 1.0 0 0.0303 1 0.25 1 0 0
9 end
)";
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.Start(false, &error)) << error;
    RecordingLink link;
    seed_random_draws(1);
    const EffectScriptRun run = worldtest::RunEffectScript(script, &world.rig, &link);
    ASSERT_TRUE(run.error.empty());
    // Draws counted after each tick.
    const int counted[] = {2, 2, 2, 3, 4, 5, 6, 6, 6, 6};
    for (int t = 0; t < 10; ++t)
        EXPECT_NE(run.ticks[size_t(t)].find("random " + std::to_string(counted[t]) + " 0 "), std::string::npos)
            << run.ticks[size_t(t)];

    platform::Lcg rng(1);
    const GrenadeExplosion& e = EnvironmentGrenadeExplosions()->Explosion(0);
    EXPECT_EQ(e.variant, rng.Next() & 1);
    const int smoke_frame = rng.Next() & 15;
    EXPECT_EQ(e.smoke_frame, (smoke_frame + 10) & 15);  // ten frames drawn since
    float sizes[4];
    for (float& size : sizes) size = 1.0f * (1.0f + float(rng.Next() % 100) * 0.01f * 0.18f - 0.09f);
    // The followers took slots 1, 2, 3, then the particle's own slot 0.
    const DirtKickupController& dirt = *EnvironmentDirtKickups();
    const int slot_of[4] = {1, 2, 3, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(dirt.Particle(slot_of[k]).size, sizes[k]) << k;
        EXPECT_EQ(dirt.Particle(slot_of[k]).position.x, 171.0f) << k;
    }
}

}  // namespace
