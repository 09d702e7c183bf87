// pixel_rgb.h -- a pixel's channels, for the render tests' colour checks.
#pragma once
#include <cstdint>

namespace pixeltest {

struct Rgb {
    int r, g, b;
};
inline Rgb Of(uint32_t p) { return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; }

}  // namespace pixeltest
