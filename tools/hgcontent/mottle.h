// mottle.h -- soft blotches of uneven paint for the steel plates: random
// values on a coarse grid, blended between the grid points; -1..1.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/rand.h"

namespace content {

class Mottle {
public:
    Mottle(int width, int height, int cell, platform::Lcg& rng)
        : cell_(cell), columns_(width / cell + 2), values_(size_t(columns_) * size_t(height / cell + 2)) {
        for (float& v : values_) v = float(rng.Next()) / 16383.5f - 1.0f;
    }
    float At(int x, int y) const {
        const int gx = x / cell_, gy = y / cell_;
        const float fx = float(x % cell_) / float(cell_), fy = float(y % cell_) / float(cell_);
        auto v = [&](int cx, int cy) { return values_[size_t(cy) * size_t(columns_) + size_t(cx)]; };
        const float top = v(gx, gy) * (1.0f - fx) + v(gx + 1, gy) * fx;
        const float bottom = v(gx, gy + 1) * (1.0f - fx) + v(gx + 1, gy + 1) * fx;
        return top * (1.0f - fy) + bottom * fy;
    }

private:
    int cell_, columns_;
    std::vector<float> values_;
};

}  // namespace content
