// A generated video drawn for real: the intro's pictures centred on the
// 1024 x 768 screen pixel for pixel, black around them, and the last
// picture drawn again while no new frame is due.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/surface.h"
#include "ui_support.h"
#include "util/refptr.h"
#include "util/video.h"
#include "util/video_folder.h"
#include "world/registry.h"

namespace {

// The intro screen's way: the video steps and draws in the render pass.
class VideoLayer : public Renderable {
public:
    VideoLayer() : Renderable(100, "video test") {}
    void Render() override { playing = video && video->Update(); }
    RefPtr<HG_Util::Video> video;
    bool playing = false;
};

uint32_t SurfacePixel(const HG_Util::Video& v, int x, int y) {
    const gfx::Surface* s = v.Surface();
    const uint8_t* p = s->Bits(0) + size_t(y) * size_t(s->Pitch(0)) + size_t(x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(VideoRender, TheIntroIsDrawnCentredAndHeldWhileNoFrameIsDue) {
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    ASSERT_TRUE(data && *data);
    uitest::RenderRig rig;
    std::string error;
    ASSERT_TRUE(rig.Start(&error)) << error;
    const std::string saved = VideoFolder();
    SetVideoFolder(std::string(data) + "/Videos/");
    VideoLayer layer;
    layer.video = HG_Util::Video::Open("HGRIntro.avi");
    ASSERT_TRUE(layer.video);
    const HG_Util::Rect r = layer.video->Picture();
    EXPECT_TRUE((r == HG_Util::Rect{192, 144, 832, 624}));
    const int shots[] = {45, 120, 200};
    int at = 0;
    for (int frame : shots) {
        layer.video->Advance(float(frame - at) / 30.0f + 0.0005f);
        at = frame;
        rig.Frame("video_intro_" + std::to_string(frame), false);
        ASSERT_TRUE(layer.playing);
        EXPECT_EQ(layer.video->FramesDecoded(), frame);
        // Inside, the screen shows the decoded picture; outside, the clear.
        for (auto [x, y] : {std::pair{10, 10}, {320, 100}, {600, 400}, {639, 479}, {5, 470}})
            EXPECT_TRUE(uitest::Near(rig.At(r.left + x, r.top + y), SurfacePixel(*layer.video, x, y), 2))
                << frame << " at " << x << ", " << y;
        for (auto [x, y] : {std::pair{191, 300}, {832, 300}, {500, 143}, {500, 624}, {0, 0}, {1023, 767}})
            EXPECT_TRUE(uitest::Near(rig.At(x, y), 0x000000, 0)) << frame << " at " << x << ", " << y;
    }
    // No frame due: the same picture again, not a blank.
    const uint32_t before = rig.At(r.left + 320, r.top + 300);
    EXPECT_NE(before, 0u);
    rig.Frame("video_intro_held", false);
    EXPECT_EQ(layer.video->FramesDecoded(), 200);
    EXPECT_EQ(rig.At(r.left + 320, r.top + 300), before);
    layer.video = nullptr;
    SetVideoFolder(saved);
}

}  // namespace
