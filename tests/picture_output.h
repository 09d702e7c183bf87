// picture_output.h -- keeps a picture a render test drew as
// build/test-output/<name>.png, for a person to look at when a pixel check
// fails.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/image.h"

namespace hgtest {

// px: 0xAARRGGBB, rows top to bottom, width x height. Saved opaque: what a
// render target holds in alpha is not what the eye should see.
inline ::testing::AssertionResult SaveTestPicture(std::vector<uint32_t> px, int width, int height,
                                                  const std::string& name) {
    kit::Image img;
    img.width = width;
    img.height = height;
    img.pixels = std::move(px);
    for (uint32_t& p : img.pixels) p |= 0xFF000000u;
    std::vector<uint8_t> png;
    if (!kit::WritePng(img, &png)) return ::testing::AssertionFailure() << name << ": the PNG writer refused it";
    const std::filesystem::path dir = std::filesystem::path(HG_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".png")).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return ::testing::AssertionFailure() << path << " does not open";
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) != 0 || !ok) return ::testing::AssertionFailure() << path << " is not written whole";
    return ::testing::AssertionSuccess();
}

}  // namespace hgtest
