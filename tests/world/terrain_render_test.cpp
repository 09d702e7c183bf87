// The battlefield drawn: a generated 2 x 2 world from a fixed camera through
// GL under Mesa, with the fog colour above the horizon, textured ground
// below it, and the terrain's silhouette where the height field puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "picture_output.h"
#include "env_fixture.h"
#include "hgcontent/world_gen.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/registry.h"

namespace {

using worldtest::EnvTest;

class TerrainRender : public EnvTest {
protected:
    // Without a sky: the fog colour stands above the ground.
    void SetUp() override { StartEnvironment(true, false); }

    // One frame as the game draws it: clear with the fog colour, the passes.
    std::vector<uint32_t> DrawFrame() {
        rig_.DrawFrame();
        std::vector<uint32_t> px;
        EXPECT_TRUE(dev_->ReadPixels(false, 0, 0, kWidth, kHeight, &px));
        return px;
    }

    void Save(const std::vector<uint32_t>& px, const std::string& name) {
        ASSERT_TRUE(hgtest::SaveTestPicture(px, kWidth, kHeight, name));
    }

    // The first row from the top whose pixel ray meets the height field
    // within the world (marched in steps of half a unit).
    int SilhouetteRow(int x) {
        LandSystemClass* land = EnvironmentLand();
        const float extent = float(land->PatchesX()) * 180.0f;
        for (int y = 0; y < kHeight; ++y) {
            kit::Line ray = camera_->CalcPixelRay({float(x) + 0.5f, float(y) + 0.5f});
            const KitV3d d = ray.end - ray.start;
            const float len = kit::Length(d);
            for (float t = 0.0f; t < len; t += 0.5f) {
                const KitV3d p = ray.start + d * (t / len);
                if (p.x < 0 || p.z < 0 || p.x >= extent || p.z >= extent) continue;
                float h;
                land->HeightField().GetHeight(p.x, p.z, &h);
                if (p.y <= h) return y;
            }
        }
        return kHeight;
    }
};

int Channel(uint32_t c, int shift) { return int((c >> shift) & 255u); }

TEST_F(TerrainRender, TwoByTwoWorldFromABattleCamera) {
    worldgen::Plan plan = worldgen::MakePlan(worldgen::Worlds()[1]);  // the crossroads
    WriteWorld("models\\crossroads.wld", worldgen::Encode(plan));
    ASSERT_TRUE(LoadEnvironment("models\\crossroads.wld"));
    // From above the southern edge, looking north across the world.
    LookAt({175.0f, 48.0f, -30.0f}, {175.0f, 12.0f, 140.0f});
    Updateable::UpdateAll(0.067f, 1);
    std::vector<uint32_t> px = DrawFrame();
    Save(px, "world_terrain_crossroads");
    auto at = [&](int x, int y) { return px[size_t(y) * kWidth + size_t(x)]; };

    const uint32_t fog = EnvironmentSettings()->FogColor();
    for (int x : {20, 128, 236}) {
        const int silhouette = SilhouetteRow(x);
        ASSERT_GT(silhouette, 8) << "column " << x;
        ASSERT_LT(silhouette, kHeight - 40) << "column " << x;
        // Sky (the fog colour) above the silhouette, ground below it.
        for (int y = 0; y < silhouette - 2; y += 4) {
            const uint32_t c = at(x, y);
            for (int s : {16, 8, 0}) EXPECT_NEAR(Channel(c, s), Channel(fog, s), 2) << x << "," << y;
        }
        int ground = 0;
        for (int y = silhouette + 3; y < kHeight; ++y) {
            const uint32_t c = at(x, y);
            int diff = 0;
            for (int s : {16, 8, 0}) diff += std::abs(Channel(c, s) - Channel(fog, s));
            ground += diff > 24;
        }
        EXPECT_GT(ground, (kHeight - silhouette - 3) * 9 / 10) << "column " << x;
    }
    // The ground is textured: the near half of the picture is not one colour.
    double sum = 0, sum2 = 0;
    int count = 0;
    for (int y = kHeight / 2; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double g = Channel(at(x, y), 8);
            sum += g, sum2 += g * g, ++count;
        }
    }
    const double mean = sum / count, sd = std::sqrt(sum2 / count - mean * mean);
    EXPECT_GT(sd, 8.0);
    EXPECT_LT(mean, 200.0);
    // Fog: the far ground is nearer the fog colour than the near ground.
    auto fogginess = [&](int y) {
        int d = 0;
        for (int x = 0; x < kWidth; x += 8)
            for (int s : {16, 8, 0}) d += std::abs(Channel(at(x, y), s) - Channel(fog, s));
        return d;
    };
    const int horizon = SilhouetteRow(128);
    EXPECT_LT(fogginess(horizon + 4), fogginess(kHeight - 4));
}

}  // namespace
