// HG_Util::Video: a lossless clip of one colour a frame played through
// uneven advances to its end, the picture's place on the screen, the time
// arithmetic, and the sound on the mixer's video channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio_rig.h"
#include "platform/audio.h"
#include "platform/gfx/surface.h"
#include "platform/video.h"
#include "util/refptr.h"
#include "util/video.h"
#include "util/video_folder.h"

namespace {

namespace fs = std::filesystem;

uint32_t ColourOf(int frame) { return uint32_t(frame * 40 % 256) << 16 | uint32_t(200 - frame * 9) << 8 | uint32_t(frame * 13); }

class VideoPlay : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(HG_BINARY_DIR) / "test-output/video_play";
        fs::create_directories(folder_);
        saved_ = VideoFolder();
        SetVideoFolder(folder_.string() + "/");
    }
    void TearDown() override { SetVideoFolder(saved_); }

    // frames of w x h, each one colour, with a tone when asked.
    void Write(const std::string& name, int w, int h, int frames, bool tone = false) {
        platform::video::AviSpec spec;
        spec.width = w;
        spec.height = h;
        spec.codec = platform::video::Codec::Lossless;
        std::vector<int16_t> sound;
        if (tone)
            for (int i = 0; i < frames * 735; ++i) sound.push_back(int16_t(16000 * std::sin(2 * M_PI * 440 * i / 22050.0)));
        std::string error;
        ASSERT_TRUE(platform::video::WriteAvi((folder_ / name).string(), spec, frames,
                                              [](int f, std::vector<uint32_t>& px) {
                                                  for (uint32_t& p : px) p = 0xFF000000u | ColourOf(f);
                                              },
                                              sound, &error))
            << error;
    }
    static uint32_t Shown(const HG_Util::Video& v) {
        const gfx::Surface* s = v.Surface();
        if (!s) return 0xDEADBEEF;
        const uint8_t* p = s->Bits(0) + s->Pitch(0) * 3 + 4 * 5;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    fs::path folder_;
    std::string saved_;
};

TEST_F(VideoPlay, UnevenAdvancesShowWholeFramesToTheEnd) {
    Write("colours.avi", 40, 30, 10);
    RefPtr<HG_Util::Video> v = HG_Util::Video::Open("colours.avi");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->FrameDuration(), 333333);
    // 33 ms is not yet a frame: nothing is decoded.
    EXPECT_TRUE(v->Advance(0.0333f));
    EXPECT_EQ(v->TargetTime(), 330000);
    EXPECT_TRUE(v->Update());
    EXPECT_EQ(v->FramesDecoded(), 0);
    EXPECT_EQ(v->Surface(), nullptr);
    // Steps of uneven length: whole frames each time, the rest carried.
    const struct {
        float seconds;
        int frames;
    } steps[] = {{0.004f, 1}, {0.1f, 4}, {0.0f, 4}, {0.02f, 4}, {0.016f, 5}, {0.08f, 7}, {0.05f, 9}, {0.033f, 10}};
    int64_t target = 330000;
    int decoded = 0;
    for (const auto& s : steps) {
        v->Advance(s.seconds);
        target += int64_t(int(s.seconds * 1000.0f)) * 10000;
        ASSERT_TRUE(v->Update()) << s.frames;
        const int now = int(target / 333333);
        EXPECT_EQ(now, s.frames);
        decoded = now;
        EXPECT_EQ(v->FramesDecoded(), decoded);
        EXPECT_EQ(v->TargetTime(), target - int64_t(decoded) * 333333);
        EXPECT_EQ(Shown(*v), ColourOf(decoded - 1)) << "after " << decoded << " frames";
    }
    // Past the tenth frame the stream ends: false, now and afterwards.
    v->Advance(0.034f);
    EXPECT_FALSE(v->Update());
    EXPECT_FALSE(v->Update());
}

TEST_F(VideoPlay, ThePictureIsCentredAndNotClipped) {
    const struct {
        int w, h;
        HG_Util::Rect rect;
    } cases[] = {
        {640, 480, {192, 144, 832, 624}},
        {641, 481, {192, 144, 833, 625}},
        {1100, 20, {-38, 374, 1062, 394}},
        {2, 2, {511, 383, 513, 385}},
    };
    for (const auto& c : cases) {
        const std::string name = "size" + std::to_string(c.w) + ".avi";
        Write(name, c.w, c.h, 1);
        RefPtr<HG_Util::Video> v = HG_Util::Video::Open(name.c_str());
        ASSERT_TRUE(v) << name;
        EXPECT_TRUE(v->Picture() == c.rect) << name << ": " << v->Picture().left << " " << v->Picture().top << " "
                                            << v->Picture().right << " " << v->Picture().bottom;
    }
}

TEST_F(VideoPlay, AnEmptyFolderOpensTheBareNameAndAMissingFileGivesNone) {
    Write("bare.avi", 8, 8, 1);
    SetVideoFolder("");
    const std::string relative = fs::relative(folder_ / "bare.avi", fs::current_path()).string();
    RefPtr<HG_Util::Video> v = HG_Util::Video::Open(relative.c_str());
    EXPECT_TRUE(v);
    EXPECT_EQ(HG_Util::Video::Open("bare.avi"), nullptr);
    SetVideoFolder(folder_.string() + "/");
    EXPECT_EQ(HG_Util::Video::Open("no such video.avi"), nullptr);
    EXPECT_EQ(HG_Util::Video::Open(nullptr), nullptr);
}

TEST_F(VideoPlay, ItsSoundPlaysOnTheVideoChannelFromTheOpenAndStopsWithIt) {
    audiotest::AudioRig rig("video_sound");
    ASSERT_TRUE(rig.Open());
    Write("tone.avi", 16, 16, 30, true);
    RefPtr<HG_Util::Video> v = HG_Util::Video::Open("tone.avi");
    ASSERT_TRUE(v);
    EXPECT_TRUE(platform::audio::Playing(platform::audio::kVideoChannel));
    const audiotest::Levels heard = rig.CloseAndMeasure();
    // 16000 of full scale against the rig's 0.5 x 32767: about -0.2 dB, both ears.
    EXPECT_NEAR(heard.left_db, 20 * std::log10(16000.0 / (0.5 * 32767)), 0.5);
    EXPECT_NEAR(heard.right_db, heard.left_db, 0.1);
    // The module is closed, the video still holds the mixer: it ends and lets go.
    v->Advance(2.0f);
    EXPECT_FALSE(v->Update());
    EXPECT_FALSE(platform::audio::IsOpen());
}

}  // namespace
