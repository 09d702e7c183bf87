// render_fixture.cpp -- the shared set-up of the render tests.
#include "render_fixture.h"

#include <cstdlib>

#include "picture_output.h"

namespace hgtest {

// Brings up the video system, a window with a GL context and a device on it, and offers helpers
// that read pixels back, save and compare them, and draw quads. Teardown goes in reverse, because
// the device draws through the window's context. The picture keeps the fixture's fixed size
// whatever window size Open is given, so the reading helpers can use the same bounds throughout.
void RenderTest::SetUp() {
    std::string error;
    ASSERT_TRUE(platform::InitVideo(&error)) << error;
    Open(kWidth, kHeight);
}

void RenderTest::Open(int width, int height) {
    // The old device goes before the window it was made on; on the first call it is still null and
    // the reset does nothing.
    device_.reset();
    window_.Destroy();
    std::string error;
    ASSERT_TRUE(window_.Create("render test", width, height, &error)) << error;
    ASSERT_TRUE(window_.CreateGLContext(&error)) << error;
    device_ = gfx::Device::CreateGL(&window_, kWidth, kHeight, &error);
    ASSERT_TRUE(device_) << error;
}

void RenderTest::TearDown() {
    device_.reset();
    window_.Destroy();
    platform::QuitVideo();
}

std::vector<uint32_t> RenderTest::Read(bool after_gamma) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(device_->ReadPixels(after_gamma, 0, 0, kWidth, kHeight, &px));
    return px;
}

uint32_t RenderTest::Pixel(int x, int y, bool after_gamma) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(device_->ReadPixels(after_gamma, x, y, 1, 1, &px));
    // EXPECT_TRUE does not leave the function, so a failed read can arrive here with no pixels.
    return px.empty() ? 0 : px[0];
}

void RenderTest::Save(const std::string& name, bool after_gamma) {
    ASSERT_TRUE(SaveTestPicture(Read(after_gamma), kWidth, kHeight, name));
}

::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tol) {
    // Red, green and blue in turn: 336699 against 346699 differs by 1 in red and passes with a
    // tolerance of 1, but not 0.
    for (int shift : {16, 8, 0}) {
        int a = int((actual >> shift) & 255u), e = int((expected >> shift) & 255u);
        if (std::abs(a - e) > tol) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "colour %06X, expected %06X (tolerance %d)",
                          actual & 0xFFFFFFu, expected & 0xFFFFFFu, tol);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

bool DrawScreenQuad(gfx::Device& d, float x0, float y0, float x1, float y1, uint32_t color,
                    float u0, float v0, float u1, float v1) {
    ScreenVertex v[4] = {{x0, y0, 0, 1, color, u0, v0},
                         {x1, y0, 0, 1, color, u1, v0},
                         {x0, y1, 0, 1, color, u0, v1},
                         {x1, y1, 0, 1, color, u1, v1}};
    // The triangles share the diagonal from corner 0 to corner 3 and both run clockwise on screen
    // when x1 > x0 and y1 > y0, so culling treats them alike.
    const uint16_t idx[6] = {0, 3, 2, 0, 1, 3};
    return d.DrawIndexedPrimitive(gfx::Primitive::TriangleList, kScreenFvf, v, 4, idx, 6);
}

}  // namespace hgtest
