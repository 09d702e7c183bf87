// The battlefield's scenery drawn through GL under Mesa: the sky's layers by
// their blend equations and its drift, the generated sky over the sample
// world, a hedge from both sides and above, and debug lines over the scene.
// Pictures are kept in build/test-output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "hgcontent/world_gen.h"
#include "hgcontent/world_textures.h"
#include "picture_output.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/image.h"
#include "world/dividers.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/lights.h"
#include "world/lines.h"
#include "world/registry.h"
#include "world/sky.h"

namespace {

using worldtest::SceneryRender;
using worldtest::Rgb;
using worldtest::Diff;
using worldtest::Of;
using worldtest::Bands;
using worldtest::Flat;

TEST_F(SceneryRender, SkyLayersBlendByTheirEquationsAndCloudsShiftWithTheCamera) {
    // Flat layers: a blue background, white clouds at half alpha in the left
    // half of their texture (clear in the right), a grey horizon band.
    WriteWorld("textures\\bg.bmp", Flat(0xFF2850A0u));
    WriteWorld("textures\\cloud.bmp", Bands(16, 16, {0xFFF0F0F0u}));
    kit::Image mask;
    mask.width = mask.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) mask.pixels.push_back(x < 8 ? 0xFF808080u : 0xFF000000u);
    WriteWorld("textures\\cloudMask.bmp", kit::WriteBmp24(mask));
    WriteWorld("textures\\band.bmp", Bands(8, 64, {0xFF000000u, 0xFF505050u, 0xFF505050u, 0xFF505050u,
                                                   0xFF505050u, 0xFF505050u, 0xFF505050u, 0xFF000000u}));
    SkyClass& sky = *EnvironmentSky();
    ASSERT_TRUE(sky.SetBackgroundTexture("bg.bmp"));
    ASSERT_TRUE(sky.SetCloudTexture("cloud.bmp"));
    const Rgb clear = Of(EnvironmentSettings()->FogColor()), bg{0x28, 0x50, 0xA0}, cloud{0xF0, 0xF0, 0xF0};
    // Far from the fog, which starts at 1280 units.

    // Overhead, the zenith: clouds over the background by alpha 128/255.
    LookAt({0, 0, 0}, {0.0f, 100.0f, 1.0f});
    Tick();
    const std::vector<uint32_t> zenith = Draw("sky_fixture_zenith");
    const float a = 128.0f / 255.0f;
    const Rgb blend{int(cloud.r * a + bg.r * (1 - a) + 0.5f), int(cloud.g * a + bg.g * (1 - a) + 0.5f),
                    int(cloud.b * a + bg.b * (1 - a) + 0.5f)};
    float cx, cy;
    ASSERT_TRUE(Project({0.0f, 60.0f, 0.0f}, &cx, &cy));
    EXPECT_LE(Diff(At(zenith, cx, cy), blend), 2);

    // 1300 units along x shift the clouds by half their texture: clear there.
    LookAt({1300, 0, 0}, {1300.0f, 100.0f, 1.0f});
    Tick();
    const std::vector<uint32_t> shifted = Draw("sky_fixture_zenith_1300");
    EXPECT_LE(Diff(At(shifted, cx, cy), bg), 2);
    // 2600 units shift them by a whole texture: the same picture.
    LookAt({2600, 0, 0}, {2600.0f, 100.0f, 1.0f});
    Tick();
    const std::vector<uint32_t> again = Draw("sky_fixture_zenith_2600");
    int differing = 0;
    for (size_t i = 0; i < again.size(); ++i) differing += Diff(Of(again[i]), Of(zenith[i])) > 2;
    EXPECT_EQ(differing, 0);

    // Below the horizon, where the domes have faded out, the rim: the clear
    // colour.
    LookAt({0, 0, 0}, {100.0f, -2.0f, 0.0f});
    Tick();
    const std::vector<uint32_t> rim = Draw("sky_fixture_rim");
    EXPECT_LE(Diff(AtPoint(rim, {300.0f, -40.0f, 0.0f}), clear), 1);
    // The horizon band adds its colour, all of it at its middle (level with
    // 0.9 of the camera's height), and is brighter than the sky above it.
    ASSERT_TRUE(sky.SetHorizonTexture("band.bmp"));
    const std::vector<uint32_t> band = Draw("sky_fixture_horizon");
    const KitV3d middle{308.0f, 0.0f, 0.0f};
    const Rgb under = AtPoint(rim, middle), glow = AtPoint(band, middle);
    EXPECT_LE(Diff(glow, {std::min(255, under.r + 0x50), std::min(255, under.g + 0x50), std::min(255, under.b + 0x50)}),
              2);
    const Rgb above = At(band, kWidth / 2, 0);
    EXPECT_GT(glow.r + glow.g + glow.b, above.r + above.g + above.b + 60);
}

// The sample world under its generated sky, from a battle camera.
class SampleWorldRender : public SceneryRender {
protected:
    void LoadSample() {
        const worldgen::WorldSpec& spec = worldgen::Worlds()[5];  // the bocage sample
        WriteWorld(spec.path, worldgen::Encode(worldgen::MakePlan(spec, 64)));
        ASSERT_TRUE(worldtex::WriteSky(dir_, spec.atmosphere));
        ASSERT_TRUE(worldtex::WriteDividerTextures(dir_));
        ASSERT_TRUE(LoadEnvironment(spec.path.c_str()));
    }
};

TEST_F(SampleWorldRender, TheGeneratedSkyRunsWithoutStepsAndIsBluerAtTheTop) {
    LoadSample();
    ASSERT_NE(EnvironmentSky()->BackgroundTexture(), nullptr);
    ASSERT_NE(EnvironmentSky()->CloudTexture(), nullptr);
    ASSERT_NE(EnvironmentSky()->HorizonTexture(), nullptr);
    LookAt({120.0f, 45.0f, 90.0f}, {330.0f, 40.0f, 330.0f});
    Updateable::UpdateAll(0.067f, 1);
    const std::vector<uint32_t> px = Draw("sky_sample_world");
    // Every column from the top down to where the ground begins.
    int top_blue = 0, low_blue = 0;
    for (int x = 10; x < kWidth; x += 59) {
        int ground = kHeight;
        for (int y = 0; y < kHeight; ++y) {
            const kit::Line ray = camera_->CalcPixelRay({float(x) + 0.5f, float(y) + 0.5f});
            if ((ray.end - ray.start).y < -0.05f * kit::Length(ray.end - ray.start)) {
                ground = y;
                break;
            }
        }
        ASSERT_GT(ground, 20) << x;
        int steepest = 0;
        for (int y = 1; y < ground; ++y) steepest = std::max(steepest, Diff(At(px, x, y), At(px, x, y - 1)));
        EXPECT_LE(steepest, 14) << "column " << x;  // the clouds' soft edges at most
        for (int y = 0; y < 10; ++y) {
            const Rgb top = At(px, x, y), low = At(px, x, ground - 1 - y);
            top_blue += top.b - top.r;
            low_blue += low.b - low.r;
        }
    }
    EXPECT_GT(top_blue, low_blue + 5 * 10 * 5);
}

TEST_F(SceneryRender, AHedgeShowsItsFacesFromEitherSideItsTopFromAboveAndItsCaps) {
    // Texture rows: the first face (v below 0.45), the top, the other face.
    WriteWorld("textures\\hedge.bmp", Bands(32, 100, [] {
                   std::vector<uint32_t> rows(100);
                   for (int i = 0; i < 100; ++i) rows[size_t(i)] = i < 45 ? 0xFF208030u : i < 55 ? 0xFFC0C020u : 0xFF2030A0u;
                   return rows;
               }()));
    EnvironmentLights()->SetAmbient(1, 1, 1, 1);  // lit colour = the texture's
    PointPicker points;
    for (float z : {-5.0f, 5.0f}) {
        PickedPoint p;
        p.position = {0.0f, 0.0f, z};
        points.Add(p);
    }
    auto* hedge = new DividerClass;
    hedge->Build(points, 2.0f, 0.6f, "hedge.bmp");
    ASSERT_EQ(hedge->SegmentCount(), 2);
    const Rgb face_a{0x20, 0x80, 0x30}, top{0xC0, 0xC0, 0x20}, face_b{0x20, 0x30, 0xA0};
    const Rgb clear = Of(EnvironmentSettings()->FogColor());
    struct View {
        const char* name;
        KitV3d eye;
        KitV3d look;  // a point on the face
        Rgb expect;
    };
    const View views[] = {
        {"hedge_from_plus_x", {8.0f, 1.2f, 0.7f}, {0.0f, 1.0f, 1.3f}, face_a},
        {"hedge_from_minus_x", {-8.0f, 1.2f, 0.7f}, {-0.6f, 1.0f, 1.3f}, face_b},
        {"hedge_from_above", {-0.3f, 9.0f, -2.0f}, {-0.3f, 2.0f, 1.3f}, top},
    };
    // The texture is 16-bit: within one step of five bits.
    constexpr int kStep = 8;
    for (const View& v : views) {
        LookAt(v.eye, v.look);
        const std::vector<uint32_t> px = Draw(v.name);
        EXPECT_LE(Diff(AtPoint(px, v.look), v.expect), kStep) << v.name;
        EXPECT_LE(Diff(AtPoint(px, {v.look.x, v.look.y, -1.9f}), v.expect), kStep) << v.name;
        EXPECT_LE(Diff(At(px, 2, 2), clear), 1) << v.name;
    }
    // The caps close both ends: from beyond either end the wall's whole
    // section shows the hedge's colours (the cap runs through all three
    // bands), nowhere the clear colour through it.
    for (float end : {-5.0f, 5.0f}) {
        LookAt({-0.3f, 1.0f, end * 1.6f}, {-0.3f, 1.0f, 0.0f});
        const std::vector<uint32_t> px = Draw(end < 0 ? "hedge_start_cap" : "hedge_end_cap");
        for (float x : {-0.5f, -0.3f, -0.1f}) {
            for (float y : {0.2f, 1.0f, 1.8f}) {
                const Rgb c = AtPoint(px, {x, y, end});
                EXPECT_GT(Diff(c, clear), 60) << end << ": " << x << "," << y;
                EXPECT_GE(c.g + kStep, c.r) << end << ": " << x << "," << y;  // no band is reddish
            }
        }
    }
}

TEST_F(SceneryRender, LinesDrawInTheirColoursOverWhateverStandsInFront) {
    EnvironmentLights()->SetAmbient(1, 1, 1, 1);
    PointPicker points;
    for (float z : {-10.0f, 10.0f}) {
        PickedPoint p;
        p.position = {0.0f, 0.0f, z};
        points.Add(p);
    }
    auto* wall = new DividerClass;
    wall->Build(points, 3.0f, 0.5f, "");
    LineClass& lines = *EnvironmentLineClass();
    // A red line behind the wall, a green one in front of it.
    const KitV3d r0{-3.0f, 1.5f, -8.0f}, r1{-3.0f, 1.5f, 8.0f};
    const KitV3d g0{4.0f, 0.5f, -8.0f}, g1{4.0f, 0.5f, 8.0f};
    lines.SetColor(lines.AddLine(&r0, &r1), 1.0f, 0.0f, 0.0f, 1.0f);
    lines.SetColor(lines.AddLine(&g0, &g1), 0.0f, 1.0f, 0.0f, 1.0f);
    LookAt({12.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    const std::vector<uint32_t> before = Draw("lines_before_update");
    EXPECT_GT(Diff(NearPoint(before, {-3.0f, 1.5f, 2.0f}, {255, 0, 0}), {255, 0, 0}), 100);  // not yet rebuilt
    Updateable::UpdateAll(0.067f, 1);
    const std::vector<uint32_t> px = Draw("lines");
    EXPECT_LE(Diff(NearPoint(px, {-3.0f, 1.5f, 2.0f}, {255, 0, 0}), {255, 0, 0}), 1);
    EXPECT_LE(Diff(NearPoint(px, {4.0f, 0.5f, -3.0f}, {0, 255, 0}), {0, 255, 0}), 1);
    // Beside the line, the wall (untextured: white, lit by the ambient).
    EXPECT_LE(Diff(AtPoint(px, {0.0f, 2.4f, 2.0f}), {255, 255, 255}), 1);
}

}  // namespace
