// The height field: the height under a point by the two triangles of a
// cell, in single precision, with clamping at the edges and a safe answer
// without a grid; and GetTerrainHeight on it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/height_field.h"

namespace {

// 3 x 3 points with distinct heights: (i, j) at (10 i, 10 j).
HeightFieldClass Grid() {
    HeightFieldClass hf;
    EXPECT_TRUE(hf.Set(3, 3, {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f, 128.0f, 256.0f}));
    return hf;
}

// The steps, written out in single precision.
float Expected(const HeightFieldClass& hf, int ci, int cj, float gx, float gz) {
    const std::vector<float>& h = hf.Heights();
    const int w = hf.Width();
    const float h00 = h[size_t(ci + w * cj)], h10 = h[size_t(ci + 1 + w * cj)];
    const float h01 = h[size_t(ci + w * (cj + 1))], h11 = h[size_t(ci + 1 + w * (cj + 1))];
    const float fx = gx - float(ci), fz = gz - float(cj);
    if (fz > fx) return h00 + fz * (h01 - h00) + fx * (h11 - h01);
    return h00 + fx * (h10 - h00) + fz * (h11 - h10);
}

TEST(HeightField, FollowsTheStepsBitForBit) {
    HeightFieldClass hf = Grid();
    struct Case {
        float x, z;
        int ci, cj;
        bool inside;
    };
    const Case cases[] = {
        {3.7f, 6.1f, 0, 0, true},     {6.1f, 3.7f, 0, 0, true},      // either triangle
        {17.3f, 12.9f, 1, 1, true},   {12.9f, 17.3f, 1, 1, true},
        {-5.0f, 4.0f, 0, 0, true},    // -0.5 truncates to cell 0: no clamping
        {-10.0f, 4.0f, 0, 0, false},  // -1 clamps
        {25.0f, 31.0f, 1, 1, false},  // beyond the last row: the plane extended
        {20.0f, 5.0f, 1, 0, false},   // on the last column line
        {19.99f, 5.0f, 1, 0, true},
    };
    for (const Case& c : cases) {
        float h = -1.0f;
        EXPECT_EQ(hf.GetHeight(c.x, c.z, &h), c.inside) << c.x << "," << c.z;
        EXPECT_EQ(h, Expected(hf, c.ci, c.cj, c.x * 0.1f, c.z * 0.1f)) << c.x << "," << c.z;
    }
}

TEST(HeightField, GridPointsAndTheDiagonal) {
    HeightFieldClass hf = Grid();
    float h;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(hf.GetHeight(10.0f * float(i), 10.0f * float(j), &h));
            EXPECT_EQ(h, hf.Heights()[size_t(i + 3 * j)]);
        }
    }
    // On the diagonal both triangles give the same height.
    EXPECT_TRUE(hf.GetHeight(5.0f, 5.0f, &h));
    EXPECT_FLOAT_EQ(h, (1.0f + 16.0f) * 0.5f);
}

TEST(HeightField, SafeWithoutAUsableGrid) {
    HeightFieldClass hf;
    float h = 7.0f;
    EXPECT_FALSE(hf.GetHeight(5.0f, 5.0f, &h));
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(hf.Cell(0, 0), nullptr);
    ASSERT_TRUE(hf.Set(1, 4, {1, 2, 3, 4}));
    EXPECT_FALSE(hf.GetHeight(0.0f, 0.0f, &h));
    EXPECT_EQ(h, 0.0f);
    EXPECT_FALSE(hf.Set(2, 2, {1.0f}));
    // Far and odd points never index outside the grid.
    hf = Grid();
    for (float v : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(hf.GetHeight(v, 5.0f, &h));
        EXPECT_FALSE(hf.GetHeight(5.0f, v, &h));
    }
    // Cell access clamps.
    EXPECT_EQ(*hf.Cell(-4, 9), 64.0f);
    EXPECT_EQ(*hf.Cell(2, 1), 32.0f);
}

}  // namespace
