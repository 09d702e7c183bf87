// The sky: its domes and horizon band, the cloud drift with time and camera,
// its textures with their masks and the order the settings set them, and
// the device states its drawing leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "env_fixture.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/image.h"
#include "platform/kit/texture.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/sky.h"

namespace {

using worldtest::EnvTest;
using worldtest::LogCapture;

int Alpha(const SkyVertex& v) { return int(v.color >> 24); }
// Vertices lie row by row: r steps along z and c along x, with the centre of the 17 x 17 grid at
// (8, 8).
const SkyVertex& DomeAt(const SkyClass::Dome& d, int r, int c) { return d[size_t(r * SkyClass::kGrid + c)]; }

std::vector<uint8_t> FlatBmp(int size, uint32_t argb) {
    kit::Image img;
    img.width = img.height = size;
    img.pixels.assign(size_t(size * size), argb);
    return kit::WriteBmp24(img);
}

class Sky : public EnvTest {
protected:
    // Dereferences the environment's sky, so the environment must have been started with one;
    // NoSky below shows a start that leaves it null.
    SkyClass& sky() { return *EnvironmentSky(); }
};

TEST_F(Sky, DomesStandAboveTheCameraAndFadeOutSixCellsFromTheCentre) {
    const SkyClass::Dome& clouds = sky().CloudDome();
    const SkyClass::Dome& bg = sky().BackgroundDome();
    EXPECT_FLOAT_EQ(DomeAt(clouds, 8, 8).y, 60.0f);
    // The background's height is the clouds' times 1.76: 105.6 at the centre, and -88 at the
    // corner where the clouds are held at -50.
    EXPECT_FLOAT_EQ(DomeAt(bg, 8, 8).y, 60.0f * 1.76f);
    EXPECT_FLOAT_EQ(DomeAt(clouds, 8, 16).x, 8 * 21.875f * 2.2f);
    EXPECT_FLOAT_EQ(DomeAt(clouds, 0, 8).z, -8 * 21.875f * 2.2f);
    // Alpha by grid distance from the centre: opaque to 3.6, then fading.
    const struct {
        // The values fit (6 - distance) / 2.4 * 255, cut to a whole number: (8, 12) is 4 cells out
        // and gives 212; (11, 12) is 3 and 4 cells off, so 5 out, and gives 106 as (8, 13) does.
        int r, c, alpha;
    } alpha[] = {{8, 8, 255}, {8, 11, 255}, {11, 8, 255}, {8, 12, 212}, {8, 13, 106}, {11, 12, 106},
                 {8, 14, 0},  {8, 16, 0},   {0, 0, 0},    {14, 8, 0}};
    for (const auto& a : alpha) {
        EXPECT_EQ(Alpha(DomeAt(clouds, a.r, a.c)), a.alpha) << a.r << "," << a.c;
        EXPECT_EQ(Alpha(DomeAt(bg, a.r, a.c)), a.alpha) << a.r << "," << a.c;
    }
    // The rim is held at -50 (the background's lifted with it).
    int held = 0;
    for (int r = 0; r < 17; ++r) {
        for (int c = 0; c < 17; ++c) {
            EXPECT_GE(DomeAt(clouds, r, c).y, -50.0f);
            held += DomeAt(clouds, r, c).y == -50.0f;
        }
    }
    EXPECT_GE(held, 32);
    EXPECT_EQ(DomeAt(clouds, 0, 0).y, -50.0f);
    EXPECT_EQ(DomeAt(clouds, 8, 0).y, -50.0f);
    EXPECT_FLOAT_EQ(DomeAt(bg, 0, 0).y, -50.0f * 1.76f);
    // Texture coordinates: clouds repeat three times, the background once.
    EXPECT_FLOAT_EQ(DomeAt(clouds, 16, 16).u, 16 * 0.1764706f);
    EXPECT_FLOAT_EQ(DomeAt(bg, 16, 16).u, 16.0f / 17.0f);
    // The scale acts on the dome at once, with no update: row 5 now has v = 5 * 3 / 17.
    sky().SetBackgroundScale(3);
    EXPECT_FLOAT_EQ(DomeAt(bg, 5, 16).v, 15.0f / 17.0f);
    // Two triangles a cell.
    const auto& i = sky().DomeIndices();
    // The cell's corners are 0 and 1 in row 0, 17 and 18 in row 1; both triangles share the
    // diagonal from 0 to 18.
    EXPECT_EQ((std::vector<int>{i[0], i[1], i[2], i[3], i[4], i[5]}), (std::vector<int>{0, 18, 17, 18, 0, 1}));
    // There are six indices a cell and 16 cells a row, so cell 17 is row 1, column 1, whose first
    // corner is vertex 1 * 17 + 1.
    EXPECT_EQ(i[6 * 17], 18);  // row 1, column 1
    // Drawn: every triangle but those clear at all three corners, in order.
    std::vector<uint16_t> drawn;
    for (size_t t = 0; t < i.size(); t += 3) {
        const bool clear = Alpha(clouds[i[t]]) == 0 && Alpha(clouds[i[t + 1]]) == 0 && Alpha(clouds[i[t + 2]]) == 0;
        if (!clear) drawn.insert(drawn.end(), &i[t], &i[t] + 3);
    }
    EXPECT_EQ(sky().DrawnDomeIndices(), drawn);
    EXPECT_LT(drawn.size(), i.size());
    EXPECT_GT(drawn.size(), i.size() / 2);
}

TEST_F(Sky, TheHorizonBandIsClearAboveAndBelowAndBrightInTheMiddle) {
    // Each column has three vertices, top, middle and bottom, so index 3k begins column k. The
    // band has twenty sides of 18 degrees: column 5 (index 15) is at 90 and column 20 (index 60)
    // is back at the start.
    const auto& h = sky().Horizon();
    EXPECT_FLOAT_EQ(h[0].z, 308.0f);
    EXPECT_FLOAT_EQ(h[0].y, 150.0f);
    EXPECT_FLOAT_EQ(h[1].y, 0.0f);
    EXPECT_FLOAT_EQ(h[2].y, -150.0f);
    EXPECT_EQ(Alpha(h[0]), 0);
    EXPECT_EQ(Alpha(h[1]), 255);
    EXPECT_EQ(Alpha(h[2]), 0);
    EXPECT_FLOAT_EQ(h[0].v, 0.1f);
    EXPECT_FLOAT_EQ(h[1].v, 0.5f);
    EXPECT_FLOAT_EQ(h[2].v, 0.9f);
    EXPECT_FLOAT_EQ(h[3].u, 0.99f);
    EXPECT_FLOAT_EQ(h[6].u, 0.0f);
    EXPECT_NEAR(h[15].x, 308.0f, 1e-3f);  // a quarter turn
    EXPECT_NEAR(h[60].z, 308.0f, 1e-3f);  // the band closes
    const auto& i = sky().HorizonIndices();
    // Each side takes twelve indices, so these are the second side's, between columns 1 and 2: two
    // triangles for the upper half, then two for the lower.
    EXPECT_EQ((std::vector<int>(i.begin() + 12, i.begin() + 24)),
              (std::vector<int>{3, 4, 7, 7, 6, 3, 4, 5, 8, 8, 7, 4}));
}

TEST_F(Sky, CloudsDriftWithTimeAndWithTheCamerasGroundMovement) {
    SkyClass& s = sky();
    // Taken before any update, while the cloud offset is still zero; the last two checks in the
    // loop add the offset to these.
    const float u0 = DomeAt(s.CloudDome(), 3, 4).u, v0 = DomeAt(s.CloudDome(), 3, 4).v;
    // du and dv are the expected shifts less whole textures: 1300 of 2600 units is 0.5, 2600 is 0
    // and 650 is 0.25. The paused step's camera is not taken in, so the next step still counts its
    // 1300 from 0.
    const struct {
        const char* what;
        float seconds;
        KitV3d camera;
        float du, dv;
    } steps[] = {
        {"at rest", 1.0f, {0, 0, 0}, 0.0f, 0.0f},
        {"paused", 0.0f, {500, 0, 500}, 0.0f, 0.0f},
        {"1300 along x", 0.0001f, {1300, 20, 0}, 0.5f, 0.0f},
        {"2600 along x", 0.0001f, {3900, 20, 0}, 0.0f, 0.0f},
        {"650 along z", 0.0001f, {3900, 20, 650}, 0.0f, 0.25f},
        {"back", 0.0001f, {3900, 20, 0}, 0.0f, -0.25f},
    };
    for (const auto& st : steps) {
        const float u = s.CloudU(), v = s.CloudV();
        SetEnvironmentCameraPosition(st.camera.x, st.camera.y, st.camera.z);
        s.Update(st.seconds);
        auto frac = [](float a) { return a - std::floor(a); };
        const float time = st.seconds / 300.0f;
        // Adding 0.5, taking the fraction and subtracting 0.5 wraps the error into -0.5 to 0.5, so
        // a whole texture's difference counts as none. Time moves u alone, by 1/300 a second.
        EXPECT_NEAR(frac(s.CloudU() - u - st.du - time + 0.5f) - 0.5f, 0.0f, 1e-5f) << st.what;
        EXPECT_NEAR(frac(s.CloudV() - v - st.dv + 0.5f) - 0.5f, 0.0f, 1e-5f) << st.what;
        EXPECT_GT(s.CloudU(), -1.0f);
        EXPECT_LT(s.CloudU(), 1.0f);
        EXPECT_FLOAT_EQ(DomeAt(s.CloudDome(), 3, 4).u, u0 + s.CloudU()) << st.what;
        EXPECT_FLOAT_EQ(DomeAt(s.CloudDome(), 3, 4).v, v0 + s.CloudV()) << st.what;
    }
    // Paused, the sky kept the camera it saw last; the height is kept at 0.9.
    EXPECT_FLOAT_EQ(s.LastCameraPosition().y, 18.0f);
}

// Two plays of one world: the first after the camera went far elsewhere (a
// battle before it, the start's jump to the deployment), the second straight
// to the same place. Both see the same clouds over that place.
TEST_F(Sky, TheCloudsOverAPlaceDoNotDependOnWhereTheCameraWasBefore) {
    SkyClass& s = sky();
    const std::string clouds = s.CloudName();
    auto play = [&](const std::vector<KitV3d>& before) {
        s.SetCloudTexture(clouds.c_str());  // the world's sky set again
        for (const KitV3d& at : before) {
            SetEnvironmentCameraPosition(at.x, at.y, at.z);
            s.Update(0.5f);
        }
        SetEnvironmentCameraPosition(240.0f, 30.0f, 610.0f);
        // Every play gets four updates, 2 seconds of drift; one fewer would shift u by 0.5 / 300,
        // about 0.0017, beyond the 1e-4 allowed. before must hold fewer than four places, or no
        // update would see the final camera.
        for (size_t i = before.size(); i < 4; ++i) s.Update(0.5f);
        return std::pair<float, float>{s.CloudU(), s.CloudV()};
    };
    const auto straight = play({});
    const auto after_elsewhere = play({{1700.0f, 40.0f, 90.0f}, {5.0f, 10.0f, 2900.0f}, {880.0f, 25.0f, 1310.0f}});
    EXPECT_NEAR(after_elsewhere.first, straight.first, 1e-4f);
    EXPECT_NEAR(after_elsewhere.second, straight.second, 1e-4f);
    // A third play must not carry over the drift of the two before it: setting the texture starts
    // it anew.
    EXPECT_NEAR(play({}).first, straight.first, 1e-4f);
}

TEST_F(Sky, TheDomeFollowsTheCameraAtNineTenthsOfItsHeightScaledOnce) {
    SkyClass& s = sky();
    SetEnvironmentCameraPosition(100.0f, 50.0f, 200.0f);
    s.Update(0.067f);
    SetEnvironmentCameraPosition(110.0f, 70.0f, 210.0f);  // not yet seen by an update
    // Called directly and not through a render pass, which would put the device states back and
    // hide what the sky leaves.
    s.Render();
    const gfx::Matrix4& w = dev_->GetTransform(gfx::TransformType::World);
    EXPECT_EQ(w.m[3][0], 110.0f);
    // x and z follow the camera of this moment, but the height is the last update's 50 * 0.9. The
    // moved camera would give 63, and scaling twice 40.5.
    EXPECT_EQ(w.m[3][1], 45.0f);
    EXPECT_EQ(w.m[3][2], 210.0f);
    // What the drawing leaves behind.
    using gfx::RenderState;
    EXPECT_EQ(dev_->GetRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(dev_->GetRenderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(dev_->GetRenderState(RenderState::ZEnable), 1u);
    EXPECT_EQ(dev_->GetRenderState(RenderState::CullMode), uint32_t(gfx::Cull::Clockwise));
    EXPECT_EQ(dev_->GetRenderState(RenderState::Lighting), 1u);
}

TEST_F(Sky, TexturesComeWithTheirMasksAndAMissingOneLeavesItsLayerOut) {
    WriteWorld("textures\\sky7.bmp", FlatBmp(8, 0xFF808080u));
    WriteWorld("textures\\sky7Mask.bmp", FlatBmp(8, 0xFF404040u));
    WriteWorld("textures\\Sky\\haze.bmp", FlatBmp(8, 0xFF202020u));
    SkyClass& s = sky();
    LogCapture log;
    ASSERT_TRUE(s.SetCloudTexture("sky7.bmp"));
    EXPECT_TRUE(log.Has("Attempting to set CLOUD Texture: sky7.bmp (cwd="));
    ASSERT_NE(s.CloudTexture(), nullptr);
    EXPECT_EQ(s.CloudTexture()->MaskName(), "sky7Mask.bmp");
    EXPECT_TRUE(s.SetHorizonTexture("haze.bmp"));  // found in the sky folder, no mask
    EXPECT_TRUE(log.Has("Attempting to set HORIZON Texture: haze.bmp\n"));
    EXPECT_EQ(s.HorizonTexture()->MaskName(), "");
    EXPECT_FALSE(s.SetBackgroundTexture("missing.bmp"));
    EXPECT_TRUE(log.Has("Attempting to set BG Texture: missing.bmp\n"));
    // A failed load leaves the layer without a texture but keeps the requested name.
    EXPECT_EQ(s.BackgroundTexture(), nullptr);
    EXPECT_EQ(s.BackgroundName(), "missing.bmp");
    // An empty name fails too, and drops the texture that sky7.bmp had set.
    EXPECT_FALSE(s.SetCloudTexture(""));
    EXPECT_EQ(s.CloudTexture(), nullptr);
}

TEST_F(Sky, TheSettingsSetBackgroundCloudsAndHorizonInThatOrder) {
    EnvironmentSettingsClass settings;
    LogCapture log;
    settings.Apply(camera_, EnvironmentSky());
    const std::string& t = log.Text();
    const size_t bg = t.find("set BG Texture: textures\\SkyBG_Standardblue2.bmp");
    const size_t cloud = t.find("set CLOUD Texture: textures\\Sky7.bmp");
    const size_t horizon = t.find("set HORIZON Texture: textures\\Horizon2.bmp");
    // npos is the largest size_t, so without these checks a missing horizon line would still pass
    // as later than the clouds.
    ASSERT_NE(bg, std::string::npos);
    ASSERT_NE(cloud, std::string::npos);
    ASSERT_NE(horizon, std::string::npos);
    EXPECT_LT(bg, cloud);
    EXPECT_LT(cloud, horizon);
}

// Replaces EnvTest's start with one whose second argument is false, which leaves the environment
// without a sky.
class NoSky : public EnvTest {
protected:
    void SetUp() override { StartEnvironment(false, false); }
};

TEST_F(NoSky, StartUpWithoutTheFlagLeavesNoSkyAndTheSettingsStillApply) {
    EXPECT_EQ(EnvironmentSky(), nullptr);
    EnvironmentHandles h;
    EXPECT_EQ(GetEnvironmentHandles(&h)->sky, nullptr);
    EXPECT_NE(h.lines, nullptr);
    EnvironmentSettingsClass settings;
    // With a null sky there are no layers to set, but the camera still gets its fog, at 0.8 of the
    // far plane.
    settings.Apply(camera_, nullptr);
    EXPECT_FLOAT_EQ(camera_->FogDistance(), camera_->FarClipPlane() * 0.8f);
}

}  // namespace
