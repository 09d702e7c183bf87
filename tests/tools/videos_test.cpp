// The generated videos as the game reads them: every clip of the data set
// decodes frame for frame into pictures each nearer its own frame of the
// generator than the frames before and after it (a held logo repeats
// itself, so frames far apart may look alike) and close to it, at
// 640 x 480 and 30 frames a second, with the generator's sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <string>
#include <vector>

#include "hgcontent/videos.h"
#include "platform/video.h"

namespace {

namespace fs = std::filesystem;
using content::videos::kHeight;
using content::videos::kWidth;

constexpr int kCell = 8;  // pictures compared as means of 8 x 8 cells
constexpr int kCw = kWidth / kCell, kCh = kHeight / kCell;

// Decoded pixels are B, G, R, X bytes: read as little-endian words they are
// 0xXXRRGGBB, as the generator draws.
std::vector<float> Cells(const uint32_t* px) {
    std::vector<float> out(size_t(kCw) * kCh * 3, 0.0f);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = px[size_t(y) * kWidth + size_t(x)];
            float* c = &out[size_t((y / kCell) * kCw + x / kCell) * 3];
            c[0] += float(p >> 16 & 255), c[1] += float(p >> 8 & 255), c[2] += float(p & 255);
        }
    }
    return out;
}

double Distance(const std::vector<float>& a, const std::vector<float>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += double(a[i] - b[i]) * double(a[i] - b[i]);
    return d;
}

TEST(GeneratedVideos, EachClipDecodesFrameForFrameWithItsSound) {
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    ASSERT_TRUE(data && *data);
    for (const std::string& name : content::videos::VideoNames()) {
        SCOPED_TRACE(name);
        const content::videos::Clip clip = content::videos::MakeClip(name);
        ASSERT_GT(clip.frames, 0);
        std::vector<std::vector<float>> made;
        std::vector<uint32_t> px(size_t(kWidth) * kHeight);
        for (int f = 0; f < clip.frames; ++f) {
            std::fill(px.begin(), px.end(), 0xFF000000u);
            clip.draw(f, px);
            made.push_back(Cells(px.data()));
        }
        std::string error;
        auto d = platform::video::Decoder::OpenFile((fs::path(data) / "Videos" / name).string(),
                                                    platform::PathScope::Program, &error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(d->Width(), kWidth);
        EXPECT_EQ(d->Height(), kHeight);
        EXPECT_EQ(d->FrameDuration(), 333333);
        int frame = 0;
        while (d->NextFrame(reinterpret_cast<uint8_t*>(px.data()), kWidth * 4)) {
            ASSERT_LT(frame, clip.frames);
            const std::vector<float> got = Cells(px.data());
            const double own = Distance(got, made[size_t(frame)]);
            for (int other = std::max(0, frame - 1); other <= std::min(clip.frames - 1, frame + 1); ++other) {
                if (other == frame) continue;
                EXPECT_LE(own, Distance(got, made[size_t(other)])) << "frame " << frame << " against " << other;
            }
            // On average within 2 of 255 in each channel of each 8 x 8 cell.
            EXPECT_LT(std::sqrt(own / double(got.size())) / (kCell * kCell), 2.0) << "frame " << frame;
            ++frame;
        }
        EXPECT_EQ(frame, clip.frames);
        std::vector<int16_t> sound;
        int channels = 0, rate = 0;
        ASSERT_TRUE(d->ReadSound(&sound, &channels, &rate));
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(rate, content::videos::kSoundRate);
        EXPECT_TRUE(sound == clip.sound) << sound.size() << " samples against " << clip.sound.size();
    }
}

}  // namespace
