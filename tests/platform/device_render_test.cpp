// The device's fixed-function rules, checked in the pixels it draws.
#include "render_fixture.h"

namespace {

using hgtest::ColorNear;
using hgtest::DrawScreenQuad;
using gfx::RenderState;
using gfx::StageState;

class DeviceRender : public hgtest::RenderTest {};

TEST_F(DeviceRender, ScreenQuadCoversExactlyItsPixels) {
    dev().Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f);
    dev().SetRenderState(RenderState::Lighting, 0u);
    dev().SetRenderState(RenderState::CullMode, gfx::Cull::None);
    dev().SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::SelectArg1);
    dev().SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Diffuse);
    // Half-pixel aligned edges cover pixels 10..19 and 20..29.
    ASSERT_TRUE(DrawScreenQuad(dev(), 9.5f, 19.5f, 19.5f, 29.5f, 0xFFFF8000u));
    Save("device_screen_quad");
    EXPECT_TRUE(ColorNear(Pixel(10, 20), 0xFF8000, 0));
    EXPECT_TRUE(ColorNear(Pixel(19, 29), 0xFF8000, 0));
    EXPECT_TRUE(ColorNear(Pixel(9, 20), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(20, 20), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(10, 19), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(10, 30), 0x000000, 0));
}

}  // namespace
