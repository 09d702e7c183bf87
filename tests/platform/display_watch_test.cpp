// The display is watched only where the video driver is X11: elsewhere
// (Wayland, KMS, SDL's offscreen driver) DISPLAY names no server of the
// program's, and a watch would end a healthy run within a second.
#include <gtest/gtest.h>

#include "platform/window.h"

namespace {

TEST(DisplayWatch, OnlyUnderX11) {
    const struct {
        const char* driver;
        bool watched;
    } cases[] = {
        {"x11", true}, {"wayland", false}, {"KMSDRM", false}, {"offscreen", false},
        {"dummy", false}, {"X11", false}, {"", false}, {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::DisplayWatchedUnder(c.driver), c.watched) << (c.driver ? c.driver : "none");
}

}  // namespace
