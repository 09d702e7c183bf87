// A GL environment for the scenery's render tests: frames drawn and kept
// as pictures, pixels read at projected world points, and flat test
// pictures.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "env_fixture.h"
#include "picture_output.h"
#include "platform/gfx/device.h"
#include "platform/kit/image.h"
#include "world/registry.h"

namespace worldtest {

struct Rgb {
    int r, g, b;
};
inline Rgb Of(uint32_t c) { return {int(c >> 16 & 255u), int(c >> 8 & 255u), int(c & 255u)}; }
inline int Diff(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// A picture of w x h pixels: rows top to bottom, each row its own colour.
inline std::vector<uint8_t> Bands(int w, int h, const std::vector<uint32_t>& rows) {
    kit::Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y) img.pixels.insert(img.pixels.end(), size_t(w), rows[size_t(y * int(rows.size()) / h)]);
    return kit::WriteBmp24(img);
}
inline std::vector<uint8_t> Flat(uint32_t argb) { return Bands(8, 8, {argb}); }

class SceneryRender : public EnvTest {
protected:
    void SetUp() override { StartEnvironment(true); }

    std::vector<uint32_t> Draw(const std::string& name) {
        rig_.DrawFrame();
        std::vector<uint32_t> px;
        EXPECT_TRUE(dev_->ReadPixels(false, 0, 0, kWidth, kHeight, &px));
        EXPECT_TRUE(hgtest::SaveTestPicture(px, kWidth, kHeight, name));
        return px;
    }
    static Rgb At(const std::vector<uint32_t>& px, float x, float y) {
        const int ix = std::clamp(int(x), 0, kWidth - 1), iy = std::clamp(int(y), 0, kHeight - 1);
        return Of(px[size_t(iy) * kWidth + size_t(ix)]);
    }
    Rgb AtPoint(const std::vector<uint32_t>& px, KitV3d p) {
        float x, y;
        EXPECT_TRUE(Project(p, &x, &y));
        return At(px, x, y);
    }
    // The pixel nearest `want` within one pixel of the point (a line is one
    // pixel wide and may fall beside the projected centre).
    Rgb NearPoint(const std::vector<uint32_t>& px, KitV3d p, Rgb want) {
        float x, y;
        EXPECT_TRUE(Project(p, &x, &y));
        Rgb best = At(px, x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Diff(At(px, x + float(dx), y + float(dy)), want) < Diff(best, want))
                    best = At(px, x + float(dx), y + float(dy));
        return best;
    }
    // The sky moves only in an update with time: a hair of a second.
    void Tick() { Updateable::UpdateAll(0.0001f, 1); }
};

}  // namespace worldtest
