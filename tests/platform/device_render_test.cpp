// The device's fixed-function rules, checked in the pixels it draws.
//
// The 3D cases look from the origin down -z at things 10 units away; with
// the view window below one world unit there is 10 pixels, and the point
// (x, y, -10) lands on pixel (128 + 10 x, 96 - 10 y).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/gfx/surface.h"
#include "platform/kit/camera.h"
#include "platform/kit/frame.h"
#include "render_fixture.h"

namespace {

using gfx::RenderState;
using gfx::StageState;
using gfx::TextureArg;
using gfx::TextureOp;
using hgtest::ColorNear;
using hgtest::DrawScreenQuad;

struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};
constexpr uint32_t kLitFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(1);

struct ColorVertex {
    float x, y, z;
    uint32_t color;
};
constexpr uint32_t kColorFvf = gfx::fvf::kXyz | gfx::fvf::kDiffuse;

using hgtest::Px;
using hgtest::Py;

// A solid-coloured texture surface in a 16-bit format, with `levels` mip
// levels coloured by `colours` (0xRRGGBB each).
std::unique_ptr<gfx::Surface> SolidSurface(gfx::SurfaceFormat f, int size, std::vector<uint32_t> colours,
                                           uint8_t alpha = 255) {
    gfx::SurfaceDesc d;
    d.width = d.height = size;
    d.format = f;
    d.mip_count = int(colours.size());
    auto s = gfx::Surface::Create(d);
    const gfx::ChannelLayout l = gfx::LayoutOf(gfx::DescribeFormat(f));
    const int bpp = gfx::BytesPerPixel(f);
    for (int level = 0; level < s->MipCount(); ++level) {
        gfx::Surface::Locked lk = s->Lock(level);
        const uint32_t c = colours[size_t(level)];
        const uint32_t px = gfx::PackPixel(l, c >> 16, (c >> 8) & 255, c & 255, alpha);
        for (int y = 0; y < lk.height; ++y)
            for (int x = 0; x < lk.width; ++x)
                std::memcpy(static_cast<uint8_t*>(lk.bits) + y * lk.pitch + x * bpp, &px, size_t(bpp));
        s->Unlock(level);
    }
    return s;
}

class DeviceRender : public hgtest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        // The kit camera gives the view and projection: at the origin, down -z.
        kit::Camera* cam = kit::Camera::Create();
        kit::Frame* f = kit::Frame::Create();
        kit::Matrix m;
        m.right = {-1, 0, 0};
        m.at = {0, 0, -1};
        f->SetModelling(m);
        cam->SetFrame(f);
        cam->SetViewWindow({1.28f, 0.96f});
        cam->SetNearClipPlane(1.0f);
        cam->SetFarClipPlane(100.0f);
        dev().SetTransform(gfx::TransformType::View, cam->ViewMatrix());
        dev().SetTransform(gfx::TransformType::Projection, cam->ProjectionMatrix());
        cam->Destroy();
        f->Destroy();
        dev().Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f);
    }

    // Lighting, a texture stage and linear fog, drawn and checked; `name` is
    // the saved picture's.
    void LitFoggedQuad(const char* name);

    // Colour straight from the vertices, no texture.
    void Unlit() {
        dev().SetRenderState(RenderState::Lighting, 0u);
        dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
        dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
        dev().SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
        dev().SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Diffuse);
    }

    // A square from (-h, -h) to (h, h) at depth z, facing +z, cut into n x n
    // cells so that per-vertex lighting is sampled finely.
    void DrawGrid(float h, float z, int n) {
        std::vector<LitVertex> v;
        std::vector<uint16_t> idx;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                float x = -h + 2 * h * i / n, y = -h + 2 * h * j / n;
                v.push_back({x, y, z, 0, 0, 1, float(i) / n, float(j) / n});
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                         d = uint16_t(c + 1);
                idx.insert(idx.end(), {a, b, d, a, d, c});
            }
        ASSERT_TRUE(dev().DrawIndexedPrimitive(gfx::Primitive::TriangleList, kLitFvf, v.data(),
                                               uint32_t(v.size()), idx.data(), uint32_t(idx.size())));
    }

    gfx::Material White() {
        gfx::Material m;
        m.diffuse = m.ambient = {1, 1, 1, 1};
        return m;
    }
};

TEST_F(DeviceRender, ScreenQuadCoversExactlyItsPixels) {
    Unlit();
    dev().SetRenderState(RenderState::CullMode, gfx::Cull::None);
    // Edges half a pixel out cover whole pixels 10..19 and 20..29.
    ASSERT_TRUE(DrawScreenQuad(dev(), 9.5f, 19.5f, 19.5f, 29.5f, 0xFFFF8000u));
    Save("device_screen_quad");
    EXPECT_TRUE(ColorNear(Pixel(10, 20), 0xFF8000, 0));
    EXPECT_TRUE(ColorNear(Pixel(19, 29), 0xFF8000, 0));
    EXPECT_TRUE(ColorNear(Pixel(9, 20), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(20, 20), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(10, 19), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(10, 30), 0x000000, 0));
}

TEST_F(DeviceRender, CullModesGoByTheWindingOnScreen) {
    Unlit();
    // Two screen triangles, the left clockwise as seen, the right counter-clockwise.
    hgtest::ScreenVertex v[6] = {{10, 10, 0, 1, 0xFFFFFFFFu, 0, 0}, {60, 10, 0, 1, 0xFFFFFFFFu, 0, 0},
                                 {10, 60, 0, 1, 0xFFFFFFFFu, 0, 0}, {110, 10, 0, 1, 0xFFFFFFFFu, 0, 0},
                                 {110, 60, 0, 1, 0xFFFFFFFFu, 0, 0}, {160, 10, 0, 1, 0xFFFFFFFFu, 0, 0}};
    for (auto [mode, left, right] : {std::tuple{gfx::Cull::None, 0xFFFFFFu, 0xFFFFFFu},
                                     std::tuple{gfx::Cull::Clockwise, 0x000000u, 0xFFFFFFu},
                                     std::tuple{gfx::Cull::CounterClockwise, 0xFFFFFFu, 0x000000u}}) {
        dev().Clear(gfx::kClearTarget, 0xFF000000u, 1.0f);
        dev().SetRenderState(RenderState::CullMode, mode);
        ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::TriangleList, hgtest::kScreenFvf, v, 6));
        EXPECT_TRUE(ColorNear(Pixel(20, 20), left, 0)) << int(mode);
        EXPECT_TRUE(ColorNear(Pixel(115, 20), right, 0)) << int(mode);
    }
}

TEST_F(DeviceRender, LitFoggedTexturedQuad) { LitFoggedQuad("device_lit_fogged_textured"); }

// Past the number of pixel combinations compiled as programs of their own,
// the general program draws, and draws the same.
TEST_F(DeviceRender, GeneralProgramDrawsAsTheSpecialisedOnes) {
    hgtest::ScreenVertex v[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {4, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                 {0, 4, 0, 1, 0xFFFFFFFFu, 0, 0}};
    // Stage 1 stays disabled, so its argument changes nothing drawn but makes
    // each draw a new combination.
    for (uint32_t arg = 100; arg < 180; ++arg) {
        dev().SetTextureStageState(1, StageState::ColorArg1, arg);
        ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::TriangleList, hgtest::kScreenFvf, v, 3));
    }
    dev().SetTextureStageState(1, StageState::ColorArg1, TextureArg::Texture);
    dev().Clear(gfx::kClearTarget, 0xFF000000u, 1.0f);
    LitFoggedQuad("device_lit_fogged_textured_general");
}

void DeviceRender::LitFoggedQuad(const char* name) {
    auto tex = SolidSurface(gfx::SurfaceFormat::R5G6B5, 2, {0xFF8000});  // 5-6-5: (1, 32/63, 0)
    dev().SetTexture(0, tex.get());
    dev().SetRenderState(RenderState::CullMode, gfx::Cull::Clockwise);
    dev().SetRenderState(RenderState::Lighting, 1u);
    dev().SetRenderState(RenderState::Ambient, 0xFF202020u);
    dev().SetMaterial(White());
    gfx::Light sun;
    sun.type = gfx::LightType::Directional;
    sun.diffuse = {0.5f, 0.5f, 0.5f, 1};
    sun.direction = {0, 0, -1};
    dev().SetLight(0, sun);
    dev().LightEnable(0, true);
    dev().SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
    dev().SetRenderState(RenderState::FogEnable, 1u);
    dev().SetRenderState(RenderState::FogTableMode, gfx::FogMode::Linear);
    dev().SetRenderState(RenderState::FogColor, 0xFF0000FFu);
    dev().SetRenderStateFloat(RenderState::FogStart, 5.0f);
    dev().SetRenderStateFloat(RenderState::FogEnd, 15.0f);
    DrawGrid(3, -10, 2);
    Save(name);
    // Light (32/255 + 0.5) times texel (1, 0.508, 0), then half fog (depth 10).
    const float lit = 32.0f / 255.0f + 0.5f;
    const float r = lit * 1.0f * 0.5f, g = lit * (32.0f / 63.0f) * 0.5f, b = 0.5f;
    const uint32_t want = uint32_t(std::lround(r * 255)) << 16 | uint32_t(std::lround(g * 255)) << 8 |
                          uint32_t(std::lround(b * 255));
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), want, 3));
    EXPECT_TRUE(ColorNear(Pixel(Px(2.5f), Py(-2.5f)), want, 3));
    // Beside the quad only the clear colour.
    EXPECT_TRUE(ColorNear(Pixel(Px(4), Py(0)), 0x000000, 0));
}

TEST_F(DeviceRender, PointLightFallsOffAndStopsAtItsRange) {
    dev().SetRenderState(RenderState::CullMode, gfx::Cull::None);
    dev().SetMaterial(White());
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
    gfx::Light l;
    l.type = gfx::LightType::Point;
    l.diffuse = {1, 1, 1, 1};
    l.position = {0, 0, -8};
    l.range = 3.0f;
    l.attenuation1 = 0.5f;
    dev().SetLight(3, l);
    dev().LightEnable(3, true);
    DrawGrid(6, -10, 24);
    Save("device_point_light");
    // Straight below: N.L 1, d 2, attenuation 1 / (0.5 d) = 1.
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0xFFFFFF, 2));
    // Two to the side: N.L = 0.707, attenuation 0.707: half.
    EXPECT_TRUE(ColorNear(Pixel(Px(2), Py(0)), 0x808080, 4));
    // Beyond the range (d = 3.6): dark.
    EXPECT_TRUE(ColorNear(Pixel(Px(3), Py(0)), 0x000000, 0));
    // Switched off, the light gives nothing.
    dev().Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f);
    dev().LightEnable(3, false);
    DrawGrid(6, -10, 24);
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0x000000, 0));
}

TEST_F(DeviceRender, SpotLightConeHasAFullCoreAndAFadingRim) {
    dev().SetRenderState(RenderState::CullMode, gfx::Cull::None);
    dev().SetMaterial(White());
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
    gfx::Light l;
    l.type = gfx::LightType::Spot;
    l.diffuse = {1, 1, 1, 1};
    l.position = {0, 0, -5};
    l.direction = {0, 0, -1};
    l.range = 100;
    l.attenuation0 = 1;
    l.falloff = 1;
    l.theta = 20.0f * 3.14159265f / 180;  // full inner cone
    l.phi = 40.0f * 3.14159265f / 180;    // full outer cone
    dev().SetLight(0, l);
    dev().LightEnable(0, true);
    DrawGrid(6, -10, 24);
    Save("device_spot_light");
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0xFFFFFF, 2));
    EXPECT_TRUE(ColorNear(Pixel(Px(0.5f), Py(0)), 0xFEFEFE, 2));  // inside the core: N.L only
    EXPECT_TRUE(ColorNear(Pixel(Px(3), Py(0)), 0x000000, 0));     // outside the cone
    // On the rim: N.L x (rho - cos 20) / (cos 10 - cos 20).
    const float d = std::sqrt(25.0f + 1.5f * 1.5f), rho = 5.0f / d;
    const float k = rho * (rho - std::cos(0.349066f)) / (std::cos(0.174533f) - std::cos(0.349066f));
    const uint32_t c = uint32_t(std::lround(k * 255));
    EXPECT_TRUE(ColorNear(Pixel(Px(1.5f), Py(0)), c << 16 | c << 8 | c, 4));
}

TEST_F(DeviceRender, MaskedTextureWithAlphaTest) {
    // One-bit alpha: the left column opaque red, the right transparent green.
    gfx::SurfaceDesc d;
    d.width = 2, d.height = 2;
    d.format = gfx::SurfaceFormat::A1R5G5B5;
    auto tex = gfx::Surface::Create(d);
    auto lk = tex->Lock(0);
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lk.bits) + y * lk.pitch);
        row[0] = 0x8000 | 0x7C00;
        row[1] = 0x03E0;
    }
    tex->Unlock(0);
    dev().SetTexture(0, tex.get());
    dev().SetRenderState(RenderState::Lighting, 0u);
    dev().SetRenderState(RenderState::AlphaTestEnable, 1u);
    dev().SetRenderState(RenderState::AlphaFunc, gfx::Cmp::NotEqual);
    dev().SetRenderState(RenderState::AlphaRef, 0u);
    dev().Clear(gfx::kClearTarget, 0xFF0000FFu, 1.0f);
    ASSERT_TRUE(DrawScreenQuad(dev(), 19.5f, 19.5f, 59.5f, 59.5f, 0xFFFFFFFFu));
    Save("device_masked_alpha_test");
    EXPECT_TRUE(ColorNear(Pixel(25, 40), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(55, 40), 0x0000FF, 0));  // discarded: the clear colour shows
    // Without the test the transparent texels draw their colour.
    dev().SetRenderState(RenderState::AlphaTestEnable, 0u);
    ASSERT_TRUE(DrawScreenQuad(dev(), 19.5f, 19.5f, 59.5f, 59.5f, 0xFFFFFFFFu));
    EXPECT_TRUE(ColorNear(Pixel(55, 40), 0x00FF00, 0));
}

TEST_F(DeviceRender, BlendModes) {
    Unlit();
    dev().SetRenderState(RenderState::AlphaBlendEnable, 1u);
    struct Case {
        gfx::Blend src, dst;
        uint32_t colour, want;
    } cases[] = {
        {gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, 0x80FF0000u, 0x80007F},  // half over blue
        {gfx::Blend::One, gfx::Blend::One, 0xFF00FF00u, 0x00FFFF},             // additive
        {gfx::Blend::SrcAlpha, gfx::Blend::One, 0x40FF0000u, 0x4000FF},         // weighted add
        {gfx::Blend::Zero, gfx::Blend::SrcColor, 0xFF808080u, 0x000080},        // modulate
        {gfx::Blend::InvSrcAlpha, gfx::Blend::SrcAlpha, 0xC0FF0000u, 0x3F00C0},
    };
    int x = 0;
    for (const Case& c : cases) {
        dev().SetRenderState(RenderState::SrcBlend, c.src);
        dev().SetRenderState(RenderState::DestBlend, c.dst);
        dev().Clear(gfx::kClearTarget, 0xFF0000FFu, 1.0f);
        ASSERT_TRUE(DrawScreenQuad(dev(), x + 9.5f, 9.5f, x + 29.5f, 29.5f, c.colour));
        EXPECT_TRUE(ColorNear(Pixel(x + 20, 20), c.want, 1)) << int(c.src) << " " << int(c.dst);
        x += 25;
    }
    Save("device_blend_modes");
}

TEST_F(DeviceRender, TwoTextureStagesAddSignedDetail) {
    // The terrain's pattern: stage 0 texture x diffuse, stage 1 adds a
    // detail texture signed (t - 0.5), reading the second coordinate set.
    auto base = SolidSurface(gfx::SurfaceFormat::X8R8G8B8, 2, {0x808080});
    auto detail = SolidSurface(gfx::SurfaceFormat::X8R8G8B8, 2, {0xC04080});
    dev().SetTexture(0, base.get());
    dev().SetTexture(1, detail.get());
    dev().SetRenderState(RenderState::Lighting, 0u);
    dev().SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
    dev().SetTextureStageState(1, StageState::ColorOp, TextureOp::AddSigned);
    dev().SetTextureStageState(1, StageState::ColorArg1, TextureArg::Current);
    dev().SetTextureStageState(1, StageState::ColorArg2, TextureArg::Texture);
    dev().SetTextureStageState(1, StageState::TexCoordIndex, 1u);
    struct V {
        float x, y, z, rhw;
        uint32_t c;
        float u0, v0, u1, v1;
    } v[4] = {{10, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0}, {90, 10, 0, 1, 0xFFFFFFFF, 1, 0, 10, 0},
              {10, 90, 0, 1, 0xFFFFFFFF, 0, 1, 0, 10}, {90, 90, 0, 1, 0xFFFFFFFF, 1, 1, 10, 10}};
    const uint16_t idx[6] = {0, 3, 2, 0, 1, 3};
    ASSERT_TRUE(dev().DrawIndexedPrimitive(gfx::Primitive::TriangleList,
                                           gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(2), v, 4,
                                           idx, 6));
    Save("device_two_stages");
    // 0x80 + 0xC0 - 0x80 = 0xC0; 0x80 + 0x40 - 0x80 = 0x40; 0x80 + 0x80 - 0x80 = 0x80.
    EXPECT_TRUE(ColorNear(Pixel(50, 50), 0xC04080, 2));
    // Stage 1 switched off: the base alone.
    dev().SetTextureStageState(1, StageState::ColorOp, TextureOp::Disable);
    ASSERT_TRUE(dev().DrawIndexedPrimitive(gfx::Primitive::TriangleList,
                                           gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(2), v, 4,
                                           idx, 6));
    EXPECT_TRUE(ColorNear(Pixel(50, 50), 0x808080, 1));
}

TEST_F(DeviceRender, SixteenBitFormatsWithMipChains) {
    Unlit();
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
    dev().SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
    dev().SetTextureStageState(0, StageState::MipFilter, gfx::MipFilter::Point);
    // A 4 x 4 texture drawn 4, 2 and 1 pixels wide picks levels 0, 1 and 2.
    int y = 10;
    for (gfx::SurfaceFormat f : {gfx::SurfaceFormat::R5G6B5, gfx::SurfaceFormat::A1R5G5B5,
                                 gfx::SurfaceFormat::A4R4G4B4}) {
        auto tex = SolidSurface(f, 4, {0xFF0000, 0x00FF00, 0x0000FF});
        ASSERT_EQ(tex->MipCount(), 3);
        dev().SetTexture(0, tex.get());
        ASSERT_TRUE(DrawScreenQuad(dev(), 9.5f, y - 0.5f, 13.5f, y + 3.5f, 0xFFFFFFFFu));
        ASSERT_TRUE(DrawScreenQuad(dev(), 19.5f, y - 0.5f, 21.5f, y + 1.5f, 0xFFFFFFFFu));
        ASSERT_TRUE(DrawScreenQuad(dev(), 29.5f, y - 0.5f, 30.5f, y + 0.5f, 0xFFFFFFFFu));
        EXPECT_TRUE(ColorNear(Pixel(11, y + 1), 0xFF0000, 0)) << int(f);
        EXPECT_TRUE(ColorNear(Pixel(20, y), 0x00FF00, 0)) << int(f);
        EXPECT_TRUE(ColorNear(Pixel(30, y), 0x0000FF, 0)) << int(f);
        y += 10;
    }
    Save("device_mip_chains");
}

// A texture of layers: each screen quad draws the layer its vertices name,
// between draws from plain textures on the same stage; what a layered
// surface may be is held.
TEST_F(DeviceRender, EachQuadDrawsTheLayerItsVerticesName) {
    gfx::SurfaceDesc d;
    d.width = d.height = 4;
    d.format = gfx::SurfaceFormat::R5G6B5;
    d.layers = 3;
    auto layers = gfx::Surface::Create(d);
    ASSERT_TRUE(layers);
    const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    {
        gfx::Surface::Locked lk = layers->Lock(0);
        ASSERT_EQ(lk.height, 12);
        const gfx::ChannelLayout l = gfx::LayoutOf(gfx::DescribeFormat(d.format));
        for (int y = 0; y < lk.height; ++y)
            for (int x = 0; x < lk.width; ++x) {
                const uint32_t c = colours[y / 4];
                const uint16_t px = uint16_t(gfx::PackPixel(l, c >> 16, (c >> 8) & 255, c & 255, 255));
                std::memcpy(static_cast<uint8_t*>(lk.bits) + y * lk.pitch + x * 2, &px, 2);
            }
        layers->Unlock(0);
    }
    auto plain = SolidSurface(gfx::SurfaceFormat::R5G6B5, 4, {0xFFFFFF});
    Unlit();
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v, layer, unused;
    };
    const uint16_t quad[6] = {0, 3, 2, 0, 1, 3};
    for (int k = 0; k < 3; ++k) {
        const float x0 = 10.0f + 20.0f * float(k), x1 = x0 + 8.0f, y0 = 10.0f, y1 = 18.0f, l = float(2 - k);
        const Vertex v[4] = {{x0, y0, 0, 1, ~0u, 0, 0, l, 0}, {x1, y0, 0, 1, ~0u, 1, 0, l, 0},
                             {x0, y1, 0, 1, ~0u, 0, 1, l, 0}, {x1, y1, 0, 1, ~0u, 1, 1, l, 0}};
        dev().SetTexture(0, layers.get());
        ASSERT_TRUE(dev().DrawIndexedPrimitive(gfx::Primitive::TriangleList,
                                               gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(2), v, 4, quad,
                                               6));
        dev().SetTexture(0, plain.get());
        ASSERT_TRUE(DrawScreenQuad(dev(), x0, 30.0f, x1, 38.0f, 0xFFFFFFFFu));
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(ColorNear(Pixel(14 + 20 * k, 14), colours[2 - k], 0)) << k;
        EXPECT_TRUE(ColorNear(Pixel(14 + 20 * k, 34), 0xFFFFFF, 0)) << k;
    }
    Save("device_texture_layers");

    d.layers = gfx::Surface::kMaxLayers + 1;
    EXPECT_FALSE(gfx::Surface::Create(d));
    d.layers = 2;
    d.mip_count = 2;
    EXPECT_FALSE(gfx::Surface::Create(d));
}

TEST_F(DeviceRender, LockedChangesAndEvictionReachTheScreen) {
    Unlit();
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
    auto tex = SolidSurface(gfx::SurfaceFormat::R5G6B5, 2, {0xFF0000});
    dev().SetTexture(0, tex.get());
    ASSERT_TRUE(DrawScreenQuad(dev(), 9.5f, 9.5f, 19.5f, 19.5f, 0xFFFFFFFFu));
    EXPECT_TRUE(ColorNear(Pixel(15, 15), 0xFF0000, 0));
    auto lk = tex->Lock(0);
    for (int i = 0; i < 4; ++i) reinterpret_cast<uint16_t*>(lk.bits)[i] = 0x001F;  // blue
    tex->Unlock(0);
    ASSERT_TRUE(DrawScreenQuad(dev(), 9.5f, 9.5f, 19.5f, 19.5f, 0xFFFFFFFFu));
    EXPECT_TRUE(ColorNear(Pixel(15, 15), 0x0000FF, 0));
    dev().EvictManagedTextures();
    ASSERT_TRUE(DrawScreenQuad(dev(), 29.5f, 9.5f, 39.5f, 19.5f, 0xFFFFFFFFu));
    EXPECT_TRUE(ColorNear(Pixel(35, 15), 0x0000FF, 0));
    // A surface that dies while bound leaves the stage empty (opaque white).
    tex.reset();
    EXPECT_EQ(dev().GetTexture(0), nullptr);
    ASSERT_TRUE(DrawScreenQuad(dev(), 49.5f, 9.5f, 59.5f, 19.5f, 0xFFFFFFFFu));
    EXPECT_TRUE(ColorNear(Pixel(55, 15), 0xFFFFFF, 0));
    // Plain surfaces cannot be bound.
    gfx::SurfaceDesc plain;
    plain.width = plain.height = 4;
    plain.texture = false;
    auto p = gfx::Surface::Create(plain);
    EXPECT_FALSE(dev().SetTexture(0, p.get()));
}

TEST_F(DeviceRender, LineListDrawsOnePixelLines) {
    Unlit();
    dev().SetRenderState(RenderState::ZEnable, 0u);
    ColorVertex v[4] = {{-5, 0, -10, 0xFFFF0000u}, {5, 0, -10, 0xFFFF0000u},
                        {0, -5, -10, 0xFF00FF00u}, {0, 5, -10, 0xFF00FF00u}};
    ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::LineList, kColorFvf, v, 4));
    Save("device_lines");
    EXPECT_TRUE(ColorNear(Pixel(Px(-3), Py(0)), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(3), Py(0)), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(3)), 0x00FF00, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(-3), Py(0) - 2), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(7), Py(0)), 0x000000, 0));
}

TEST_F(DeviceRender, GammaRampShowsInThePresentedPixels) {
    Unlit();
    // Grey steps 0, 64, 128, 255 side by side.
    const uint32_t greys[4] = {0, 64, 128, 255};
    for (int i = 0; i < 4; ++i)
        DrawScreenQuad(dev(), 9.5f + 20 * i, 9.5f, 29.5f + 20 * i, 29.5f,
                       0xFF000000u | greys[i] * 0x010101u);
    // The brightness 0.75 ramp: from 32767.5 up to 65535.
    gfx::GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        const double lo = (0.75 - 0.5) * 131070, hi = 65535;
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(lo + i * (1.0 / 255) * (hi - lo));
    }
    ASSERT_TRUE(dev().HasGammaControl());
    ASSERT_TRUE(dev().SetGammaRamp(ramp));
    ASSERT_TRUE(dev().Present());
    Save("device_gamma", true);
    for (int i = 0; i < 4; ++i) {
        const uint32_t out = uint32_t(std::lround(ramp.red[greys[i]] / 65535.0 * 255));
        EXPECT_TRUE(ColorNear(Pixel(20 + 20 * i, 20, true), out * 0x010101u, 1)) << greys[i];
        // The picture itself is untouched.
        EXPECT_TRUE(ColorNear(Pixel(20 + 20 * i, 20, false), greys[i] * 0x010101u, 0));
    }
    gfx::GammaRamp back;
    ASSERT_TRUE(dev().GetGammaRamp(&back));
    EXPECT_EQ(std::memcmp(&back, &ramp, sizeof ramp), 0);
}

// The screens' way of drawing: runs of small textured quads side by side
// and in touching lines (glyphs at the scales the HUD uses, whole and
// fractional positions), lines laid half over others, a translucent wash in
// another blend over part of it, a quad that writes depth and 3-D squares
// in between. Grouped by state or drawn one by one, every pixel
// comes out the same; grouped, far fewer draws reach the renderer.
class Batching : public DeviceRender {
protected:
    void SetUp() override {
        DeviceRender::SetUp();
        if (HasFatalFailure()) return;
        // Three "glyphs": white with patterned four-bit alpha, as fonts are.
        for (int k = 0; k < 3; ++k) {
            gfx::SurfaceDesc d;
            d.width = 8;
            d.height = 16;
            d.format = gfx::SurfaceFormat::A4R4G4B4;
            glyphs_[k] = gfx::Surface::Create(d);
            gfx::Surface::Locked lk = glyphs_[k]->Lock(0);
            for (int y = 0; y < lk.height; ++y)
                for (int x = 0; x < lk.width; ++x) {
                    const uint16_t a = uint16_t(((x * 5 + y * 3 + k * 7) % 16));
                    const uint16_t px = uint16_t(a << 12 | 0x0FFF);
                    std::memcpy(static_cast<uint8_t*>(lk.bits) + y * lk.pitch + x * 2, &px, 2);
                }
            glyphs_[k]->Unlock(0);
        }
    }

    void GlyphStates() {
        Unlit();
        dev().SetRenderState(RenderState::CullMode, gfx::Cull::None);
        dev().SetRenderState(RenderState::ZEnable, 0u);
        dev().SetRenderState(RenderState::ZWriteEnable, 0u);
        dev().SetRenderState(RenderState::AlphaBlendEnable, 1u);
        dev().SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
        dev().SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
        dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
        dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
        dev().SetTextureStageState(0, StageState::ColorArg2, TextureArg::Texture);
        dev().SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
        dev().SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
        dev().SetTextureStageState(0, StageState::MinFilter, gfx::Filter::Linear);
        dev().SetTextureStageState(0, StageState::MagFilter, gfx::Filter::Linear);
    }

    // A line of n glyphs from (x, y) at the scale, their textures cycling;
    // where it ends.
    float Line(float x, float y, float scale, int n, int first, uint32_t colour) {
        for (int i = 0; i < n; ++i) {
            const int k = (first + i * (i % 2 ? 1 : 2)) % 3;
            const float w = float(3 + (first + i) % 6);
            dev().SetTexture(0, glyphs_[k].get());
            EXPECT_TRUE(DrawScreenQuad(dev(), x, y, x + scale * w, y + scale * 14.0f, colour, 0, 0, w / 8.0f,
                                       14.0f / 16.0f));
            x += scale * w;
        }
        return x;
    }

    std::vector<uint32_t> Scene() {
        DrawScene();
        return Read();
    }

    void DrawScene() {
        dev().ResetState();
        dev().Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF203040u, 1.0f);
        dev().ResetStats();
        GlyphStates();
        const float scales[4] = {1.0f, 0.6f, 0.75f, 1.5f};
        for (int row = 0; row < 6; ++row) {
            const float scale = scales[row % 4];
            Line(3.0f, 2.0f + 14.0f * float(row), scale, 30, row, 0xFFFFFFFFu);
            Line(130.5f + 0.25f * float(row), 2.0f + 14.0f * scale * float(row), scale, 14, row + 1, 0xFFFFC040u);
        }
        // Half a line down, over the lines above.
        Line(20.25f, 9.0f, 1.0f, 20, 2, 0xFF40FF80u);
        // A wash in another blend, untextured, over part of it; then more text.
        dev().SetTexture(0, nullptr);
        dev().SetRenderState(RenderState::DestBlend, gfx::Blend::One);
        EXPECT_TRUE(DrawScreenQuad(dev(), 40.5f, 20.5f, 150.5f, 60.5f, 0x80FF0000u));
        dev().SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
        Line(50.0f, 30.0f, 0.6f, 24, 1, 0xFF8080FFu);
        // A quad that writes depth, then two 3-D squares in one state (they
        // join), which no later text moves past.
        dev().SetRenderState(RenderState::ZEnable, 1u);
        dev().SetRenderState(RenderState::ZWriteEnable, 1u);
        EXPECT_TRUE(DrawScreenQuad(dev(), 60.0f, 100.0f, 90.0f, 130.0f, 0xFF00FFFFu));
        dev().SetTransform(gfx::TransformType::World, gfx::Matrix4::Identity());
        dev().SetMaterial(White());
        dev().SetRenderState(RenderState::Lighting, 0u);
        DrawGrid(2.0f, -10.0f, 2);
        DrawGrid(1.0f, -9.0f, 3);
        GlyphStates();
        Line(0.0f, 110.0f, 1.0f, 40, 0, 0xFFFFFFFFu);
        Line(7.5f, 124.0f, 1.5f, 25, 2, 0xFF80FF80u);
        // A line one pixel column over the end of another, and one a pixel
        // row over a third, nothing else near.
        const float end = Line(10.0f, 150.0f, 1.0f, 5, 0, 0xFFFF8080u);
        Line(end - 1.0f, 150.0f, 1.0f, 5, 1, 0xFF80FFFFu);
        Line(120.0f, 150.0f, 1.0f, 8, 0, 0xFFFFFFFFu);
        Line(120.0f, 163.0f, 1.0f, 8, 2, 0xFF8040FFu);
    }

    std::unique_ptr<gfx::Surface> glyphs_[3];
};

TEST_F(Batching, GroupedOrOneByOneEveryPixelIsTheSame) {
    dev().SetBatching(false);
    const std::vector<uint32_t> single = Scene();
    const uint64_t single_draws = dev().Stats().renderer_draws;
    dev().SetBatching(true);
    const std::vector<uint32_t> grouped = Scene();
    Save("device_batching");
    const gfx::DeviceStats& stats = dev().Stats();
    EXPECT_EQ(stats.draws, single_draws);
    EXPECT_LT(stats.renderer_draws * 4, stats.draws);
    ASSERT_EQ(single.size(), grouped.size());
    size_t differing = 0;
    for (size_t i = 0; i < single.size(); ++i) differing += single[i] != grouped[i];
    EXPECT_EQ(differing, 0u);
    // Something was drawn: the picture is not the clear colour alone.
    EXPECT_NE(std::count(grouped.begin(), grouped.end(), grouped[0]), std::ptrdiff_t(grouped.size()));
}

// The renderer set to work after every draw, or only when the frame is read:
// the overlapping translucent draws reach every pixel in the same order.
TEST_F(Batching, SlicedOrWholeEveryPixelIsTheSame) {
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "one by one");
        dev().SetBatching(grouped);
        dev().SetRendererSlice(-1);
        const std::vector<uint32_t> whole = Scene();
        EXPECT_EQ(dev().Stats().renderer_slices, 0u);
        dev().SetRendererSlice(0);
        const std::vector<uint32_t> sliced = Scene();
        EXPECT_EQ(dev().Stats().renderer_slices, dev().Stats().renderer_draws);
        ASSERT_EQ(whole.size(), sliced.size());
        size_t differing = 0;
        for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != sliced[i];
        EXPECT_EQ(differing, 0u);
    }
    dev().SetRendererSlice(gfx::Device::kDefaultSliceNs);
}

TEST_F(Batching, ATextureWrittenWhileDrawsWaitIsWrittenAfterThem) {
    GlyphStates();
    dev().SetRenderState(RenderState::AlphaBlendEnable, 0u);
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
    auto tex = SolidSurface(gfx::SurfaceFormat::R5G6B5, 2, {0xFF0000});
    dev().SetTexture(0, tex.get());
    ASSERT_TRUE(DrawScreenQuad(dev(), 9.5f, 9.5f, 19.5f, 19.5f, 0xFFFFFFFFu));
    auto lk = tex->Lock(0);
    for (int i = 0; i < 4; ++i) reinterpret_cast<uint16_t*>(lk.bits)[i] = 0x001F;  // blue
    tex->Unlock(0);
    ASSERT_TRUE(DrawScreenQuad(dev(), 29.5f, 9.5f, 39.5f, 19.5f, 0xFFFFFFFFu));
    // A texture going away takes its waiting draws to the renderer first.
    auto green = SolidSurface(gfx::SurfaceFormat::R5G6B5, 2, {0x00FF00});
    dev().SetTexture(0, green.get());
    ASSERT_TRUE(DrawScreenQuad(dev(), 49.5f, 9.5f, 59.5f, 19.5f, 0xFFFFFFFFu));
    green.reset();
    EXPECT_TRUE(ColorNear(Pixel(15, 15), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(35, 15), 0x0000FF, 0));
    EXPECT_TRUE(ColorNear(Pixel(55, 15), 0x00FF00, 0));
}

// Frames held for reuse: the same frame again, call for call, is neither
// drawn nor shown again, and the picture stays the one drawn without reuse;
// a moved quad, a texture written since, a new gamma ramp or a window that
// lost its picture has the frame drawn in full; reading the picture in the
// middle of a frame draws what waits.
using FrameReuse = Batching;

TEST_F(FrameReuse, AnUnchangedFrameIsShownWithoutDrawingAndAnyChangeIsDrawn) {
    const std::vector<uint32_t> plain = Scene();
    dev().SetFrameReuse(true);
    ASSERT_TRUE(dev().Present());  // the frame it was turned on in is shown as drawn
    // Draws a frame (the scene, then `extra`) and shows it; whether it was drawn.
    auto frame = [&](const std::function<void()>& extra) {
        DrawScene();
        extra();
        EXPECT_TRUE(dev().Present());
        const gfx::DeviceStats& stats = dev().Stats();
        EXPECT_EQ(stats.frames_reused, stats.renderer_draws > 0 ? 0u : 1u);
        return stats.renderer_draws > 0;
    };
    const auto nothing = [] {};
    EXPECT_TRUE(frame(nothing)) << "the first frame held has nothing to compare with";
    EXPECT_FALSE(frame(nothing));
    EXPECT_FALSE(frame(nothing));
    EXPECT_EQ(Read(), plain);
    // Frames until one is reused: the one after a read is drawn.
    auto settle = [&] {
        for (int i = 0; i < 3; ++i)
            if (!frame(nothing)) return;
        ADD_FAILURE() << "no frame was reused";
    };

    const struct {
        const char* what;
        std::function<void()> before;  // between the frames
        std::function<void()> extra;   // in the frame
    } changes[] = {
        {"a quad a pixel to the right", nothing, [&] { Line(120.0f + 1.0f, 163.0f, 1.0f, 8, 2, 0xFF8040FFu); }},
        {"a texture written between the frames",
         [&] {
             gfx::Surface::Locked lk = glyphs_[1]->Lock(0);
             std::memset(lk.bits, 0xFF, size_t(lk.pitch));
             glyphs_[1]->Unlock(0);
         },
         nothing},
        {"a gamma ramp", [&] { dev().SetGammaRamp(gfx::GammaRamp::Identity()); }, nothing},
        {"the window's picture lost", [&] { dev().ForgetShownFrame(); }, nothing},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        settle();
        c.before();
        EXPECT_TRUE(frame(c.extra));
        const std::vector<uint32_t> shown = Read();
        // The same change drawn without reuse gives the same picture.
        dev().SetFrameReuse(false);
        DrawScene();
        c.extra();
        EXPECT_EQ(Read(), shown);
        dev().SetFrameReuse(true);
        EXPECT_TRUE(dev().Present());
    }

    // Read in the middle of a frame: the held draws are drawn first, and the
    // frame, no longer held whole, cannot stand for the next.
    DrawScene();
    const std::vector<uint32_t> mid = Read();
    EXPECT_NE(std::count(mid.begin(), mid.end(), mid[0]), std::ptrdiff_t(mid.size()));
    EXPECT_GT(dev().Stats().renderer_draws, 0u);
    EXPECT_TRUE(dev().Present());
    EXPECT_TRUE(frame(nothing));
    EXPECT_FALSE(frame(nothing));
}

// A frame held past the record's size is drawn as it goes; a texture freed
// while a held draw reads it is drawn with it first.
TEST_F(FrameReuse, ALargeFrameAndAFreedTextureAreDrawnAtOnce) {
    dev().SetFrameReuse(true);
    ASSERT_TRUE(dev().Present());
    Unlit();
    std::vector<hgtest::ScreenVertex> big(60000, hgtest::ScreenVertex{-5.0f, -5.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0, 0});
    dev().ResetStats();
    const size_t draws = gfx::Device::kMaxReuseBytes / (big.size() * sizeof big[0]) + 1;
    for (size_t i = 0; i < draws; ++i)
        ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::TriangleList, hgtest::kScreenFvf, big.data(), uint32_t(big.size())));
    EXPECT_EQ(dev().Stats().draws, draws) << "handed on once the record grew too large";
    ASSERT_TRUE(dev().Present());

    GlyphStates();
    dev().SetRenderState(RenderState::AlphaBlendEnable, 0u);
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
    auto red = SolidSurface(gfx::SurfaceFormat::R5G6B5, 2, {0xFF0000});
    dev().SetTexture(0, red.get());
    ASSERT_TRUE(DrawScreenQuad(dev(), 9.5f, 9.5f, 19.5f, 19.5f, 0xFFFFFFFFu));
    red.reset();
    EXPECT_TRUE(ColorNear(Pixel(15, 15), 0xFF0000, 0));
}

// A frame at the window's own size, through a ramp that changes no pixel,
// is drawn into the window itself and shown as it is; a window of another
// size, or a ramp that changes pixels, takes the frame through the picture.
// Either way each pixel is the picture's, to a level of the rasteriser's
// rounding, and the ramp shows in what is presented.
class WindowFrames : public Batching {
protected:
    // The brightness 0.75 ramp: from 32767.5 up to 65535.
    static gfx::GammaRamp Brighter() {
        gfx::GammaRamp ramp;
        for (int i = 0; i < 256; ++i) {
            const double lo = (0.75 - 0.5) * 131070, hi = 65535;
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(lo + i * (1.0 / 255) * (hi - lo));
        }
        return ramp;
    }
    // Pixels of two pictures further apart than `levels` in any colour.
    static size_t Apart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int levels) {
        EXPECT_EQ(a.size(), b.size());
        size_t n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += !ColorNear(a[i], b[i], levels);
        return n;
    }
    // The picture through the ramp, as the presented pixels should be.
    static std::vector<uint32_t> Ramped(std::vector<uint32_t> px, const gfx::GammaRamp& ramp) {
        for (uint32_t& p : px) {
            uint32_t out = 0xFF000000u;
            for (int shift : {16, 8, 0})
                out |= uint32_t(std::lround(ramp.red[(p >> shift) & 255u] / 65535.0 * 255)) << shift;
            p = out;
        }
        return px;
    }
};

TEST_F(WindowFrames, AtTheWindowsSizeTheFrameIsDrawnInTheWindowWithThePicturesPixels) {
    const std::vector<uint32_t> in_window = Scene();
    Save("device_frame_in_window");
    EXPECT_EQ(Apart(Read(true), in_window, 0), 0u);  // the ramp changes nothing
    ASSERT_TRUE(dev().Present());
    EXPECT_EQ(dev().Stats().frames_in_window, 1u);

    // The picture's size in a window a quarter larger: through the picture.
    Open(kWidth * 5 / 4, kHeight * 5 / 4);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint32_t> through = Scene();
    ASSERT_TRUE(dev().Present());
    EXPECT_EQ(dev().Stats().frames_in_window, 0u);
    // Something was drawn, and drawn the same either way.
    EXPECT_NE(std::count(through.begin(), through.end(), through[0]), std::ptrdiff_t(through.size()));
    EXPECT_EQ(Apart(in_window, through, 1), 0u);
    EXPECT_LT(Apart(in_window, through, 0) * 100, through.size());
}

TEST_F(WindowFrames, ARampThatChangesPixelsTakesTheFrameThroughThePicture) {
    const gfx::GammaRamp brighter = Brighter();
    // Set while a frame is drawn into the window: it is shown through the ramp.
    DrawScene();
    ASSERT_TRUE(dev().SetGammaRamp(brighter));
    const std::vector<uint32_t> drawn = Read(false);
    EXPECT_EQ(Apart(Read(true), Ramped(drawn, brighter), 1), 0u);
    ASSERT_TRUE(dev().Present());
    // The frames after it go through the picture, the same pixels shown.
    const std::vector<uint32_t> next = Scene();
    EXPECT_EQ(Apart(next, drawn, 1), 0u);
    EXPECT_EQ(Apart(Read(true), Ramped(next, brighter), 1), 0u);
    ASSERT_TRUE(dev().Present());
    EXPECT_EQ(dev().Stats().frames_in_window, 0u);
    // The ramp that changes nothing brings the frames back into the window.
    ASSERT_TRUE(dev().SetGammaRamp(gfx::GammaRamp::Identity()));
    ASSERT_TRUE(dev().Present());
    const std::vector<uint32_t> back = Scene();
    ASSERT_TRUE(dev().Present());
    EXPECT_EQ(dev().Stats().frames_in_window, 1u);
    EXPECT_EQ(Apart(back, next, 1), 0u);
}

// The uniform blocks go to fresh places in a ring that is replaced when it
// fills; a run of draws that change only their transform fills it several
// times over, and the pixels' inputs set before the run must still reach the
// last draw.
TEST_F(DeviceRender, PixelInputsOutliveTheUniformRingFillingUp) {
    dev().SetRenderState(RenderState::Lighting, 0u);
    dev().SetRenderState(RenderState::CullMode, gfx::Cull::None);
    dev().SetRenderState(RenderState::TextureFactor, 0xFF20C040u);
    dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::TFactor);
    dev().SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::AlphaArg1, TextureArg::TFactor);
    const ColorVertex tri[3] = {{-1, -1, -10, 0xFFFFFFFFu}, {1, -1, -10, 0xFFFFFFFFu}, {0, 1, -10, 0xFFFFFFFFu}};
    gfx::Matrix4 m = gfx::Matrix4::Identity();
    dev().ResetStats();
    for (int i = 0; i < 6000; ++i) {
        m.m[3][0] = 100.0f + float(i % 7);  // out of sight, each a new transform
        dev().SetTransform(gfx::TransformType::World, m);
        ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::TriangleList, kColorFvf, tri, 3));
    }
    dev().FlushDraws();  // each draw its own group: none joins another
    EXPECT_GE(dev().Stats().uniform_uploads, 6000u);
    m.m[3][0] = 0.0f;
    dev().SetTransform(gfx::TransformType::World, m);
    ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::TriangleList, kColorFvf, tri, 3));
    Save("device_uniform_ring");
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0x20C040, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(-3)), 0x000000, 0));
}

// Frame after frame the vertex, index and uniform rings fill and go back to
// their start, waiting for the last present's drawing (or the last read's,
// in a program that reads its frames back and never presents them) instead
// of taking fresh storage; every frame's draws still find their own data.
TEST_F(DeviceRender, StreamingRingsGoRoundFromFrameToFrame) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "presented" : "read back only");
        dev().SetRenderState(RenderState::Lighting, 0u);
        dev().SetRenderState(RenderState::CullMode, gfx::Cull::None);
        dev().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
        dev().SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
        // 60000 corners, every triangle but the last a point out of sight.
        std::vector<ColorVertex> big(60000, ColorVertex{100, 100, -10, 0});
        const ColorVertex tiny[3] = {{100, 100, -10, 0}, {100, 101, -10, 0}, {101, 100, -10, 0}};
        dev().ResetStats();
        for (int frame = 0; frame < 40; ++frame) {
            dev().Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f);
            gfx::Matrix4 m = gfx::Matrix4::Identity();
            for (int i = 0; i < 300; ++i) {  // a transform each: a uniform block each
                m.m[3][2] = -float(i + 1);
                dev().SetTransform(gfx::TransformType::World, m);
                ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::TriangleList, kColorFvf, tiny, 3));
            }
            dev().SetTransform(gfx::TransformType::World, gfx::Matrix4::Identity());
            const uint32_t colour = 0xFF000000u | uint32_t(frame * 6) << 16 | uint32_t(255 - frame * 6);
            big[59997] = {-2, -2, -10, colour};
            big[59998] = {2, -2, -10, colour};
            big[59999] = {0, 2, -10, colour};
            ASSERT_TRUE(dev().DrawPrimitive(gfx::Primitive::TriangleList, kColorFvf, big.data(), 60000));
            if (present) {
                ASSERT_TRUE(dev().Present());
            }
            ASSERT_TRUE(ColorNear(Pixel(Px(0), Py(0)), colour, 0)) << "frame " << frame;
        }
        // Far more than the rings hold went through them.
        EXPECT_GT(dev().Stats().vertices_streamed, 2000000u);
        EXPECT_GT(dev().Stats().uniform_uploads, 12000u);
        EXPECT_EQ(dev().Stats().stream_reallocations, 0u);
    }
}

}  // namespace
