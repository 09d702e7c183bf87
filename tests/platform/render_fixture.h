// render_fixture.h -- a window, a GL context and a device for render tests,
// and helpers to look at the pixels and keep the pictures.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/window.h"

namespace hgtest {

// The pixel of a point of the test scenes' view: 10 pixels a unit about (128, 96).
inline int Px(float x) { return int(std::lround(128 + 10 * x)); }
inline int Py(float y) { return int(std::lround(96 - 10 * y)); }

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;

    void SetUp() override;
    void TearDown() override;
    // A window of width x height and a device of the fixture's picture size
    // on it, in place of those there were.
    void Open(int width, int height);

    // Reads the render target (or the picture after the gamma ramp).
    std::vector<uint32_t> Read(bool after_gamma = false);
    uint32_t Pixel(int x, int y, bool after_gamma = false);
    // Writes the picture to build/test-output/<name>.png.
    void Save(const std::string& name, bool after_gamma = false);

    gfx::Device& dev() { return *device_; }

    platform::Window window_;
    std::unique_ptr<gfx::Device> device_;
};

// |a - b| <= tol in every channel of two 0xAARRGGBB colours (alpha ignored).
::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tol);

// Pre-transformed vertex with colour and one coordinate set.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
inline constexpr uint32_t kScreenFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);

// Draws an axis-aligned screen quad from (x0, y0) to (x1, y1).
bool DrawScreenQuad(gfx::Device& d, float x0, float y0, float x1, float y1, uint32_t color,
                    float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

}  // namespace hgtest
