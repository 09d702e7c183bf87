// The AVI writer and decoder: a lossless clip comes back pixel for pixel
// with its sound, frame durations follow the rate, the writer gives the same
// bytes twice, and bad files are refused at open or end the video cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video.h"

namespace {

namespace fs = std::filesystem;
using platform::video::AviSpec;
using platform::video::Codec;
using platform::video::Decoder;

// The folder is made on each call, so a test can write straight away. Nothing here deletes the
// files, so "missing.avi" stays missing only while no test writes that name.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(HG_BINARY_DIR) / "test-output/video";
    fs::create_directories(dir);
    return dir / name;
}

// Binary mode keeps newline translation from altering the bytes on Windows. A file that can't be
// opened gives an empty vector, not an error.
std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Frame 1 gives red 37, green 244, blue 5, or 0xFF25F405. Only red wraps, so green holds for
// frames up to 23; past that 255 - frame * 11 goes negative and spills into the other channels.
uint32_t ColourOf(int frame) { return 0xFF000000u | uint32_t(frame * 37 % 256) << 16 | uint32_t(255 - frame * 11) << 8 | uint32_t(frame * 5); }

// A clip of one colour a frame with a left half a shade darker, and a ramp of sound.
bool WriteColours(const fs::path& path, int w, int h, int frames, int fps, Codec codec, std::vector<int16_t>* sound) {
    AviSpec spec;
    spec.width = w;
    spec.height = h;
    spec.fps = fps;
    spec.codec = codec;
    // Callers pass the same vector to several clips, so old samples must go first.
    sound->clear();
    // Multiplying before dividing keeps the length right: 12 frames at 30 fps give 8820 samples,
    // while 12 / 30 alone would be 0. Values run from -10000 to 9999 and wrap about every 206
    // samples.
    for (int i = 0; i < frames * 22050 / fps; ++i) sound->push_back(int16_t((i * 97) % 20000 - 10000));
    std::string error;
    const bool ok = platform::video::WriteAvi(path.string(), spec, frames,
                                              [w, h](int f, std::vector<uint32_t>& px) {
                                                  // The mask clears the lowest bit of each channel, so
                                                  // frame 1 turns from 25F405 to 24F404. Green is odd
                                                  // on even frames and blue on odd ones, so the halves
                                                  // always differ, and by so little that any loss
                                                  // would show.
                                                  for (int y = 0; y < h; ++y)
                                                      for (int x = 0; x < w; ++x)
                                                          px[size_t(y * w + x)] = x < w / 2 ? ColourOf(f) & 0xFFFEFEFEu : ColourOf(f);
                                              },
                                              *sound, &error);
    // A fatal ASSERT needs a void function, so this records the failure and returns the result for
    // the caller to stop on.
    EXPECT_TRUE(ok) << error;
    return ok;
}

TEST(VideoFiles, ALosslessClipComesBackPixelForPixelWithItsSound) {
    const fs::path path = Scratch("colours.avi");
    std::vector<int16_t> sound;
    ASSERT_TRUE(WriteColours(path, 64, 48, 12, 30, Codec::Lossless, &sound));
    std::string error;
    auto d = Decoder::OpenFile(path.string(), platform::PathScope::Program, &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->Width(), 64);
    EXPECT_EQ(d->Height(), 48);
    EXPECT_EQ(d->FrameDuration(), 333333);
    std::vector<uint8_t> px(64 * 48 * 4);
    for (int f = 0; f < 12; ++f) {
        ASSERT_TRUE(d->NextFrame(px.data(), 64 * 4)) << f;
        const uint32_t want = ColourOf(f);
        // Both edges of the row and the two pixels either side of the seam at 32.
        for (int x : {0, 31, 32, 63}) {
            const uint8_t* p = &px[size_t((47 * 64 + x) * 4)];
            // Decoded pixels lie in memory as blue, green, red and a fourth byte, which is left
            // out of the comparison.
            const uint32_t got = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            EXPECT_EQ(got, (x < 32 ? want & 0xFEFEFE : want & 0xFFFFFF)) << "frame " << f << " x " << x;
        }
    }
    // Asked twice because the end must hold: a further call may not start over.
    EXPECT_FALSE(d->NextFrame(px.data(), 64 * 4));
    EXPECT_FALSE(d->NextFrame(px.data(), 64 * 4));
    std::vector<int16_t> got;
    int channels = 0, rate = 0;
    // The sound must still come back whole after the frames have run out.
    ASSERT_TRUE(d->ReadSound(&got, &channels, &rate));
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(got, sound);
}

TEST(VideoFiles, FrameDurationsFollowTheRateTruncatedTo100Nanoseconds) {
    // Durations are 10,000,000 / fps. The 24 and 15 rows tell truncation from rounding: 416666.67
    // must give 416666, not 416667.
    const struct {
        int fps;
        int64_t duration;
    } cases[] = {{30, 333333}, {25, 400000}, {24, 416666}, {15, 666666}};
    for (const auto& c : cases) {
        const fs::path path = Scratch("rate" + std::to_string(c.fps) + ".avi");
        std::vector<int16_t> sound;
        ASSERT_TRUE(WriteColours(path, 16, 16, 3, c.fps, Codec::Lossless, &sound));
        auto d = Decoder::OpenFile(path.string(), platform::PathScope::Program, nullptr);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->FrameDuration(), c.duration) << c.fps;
    }
}

TEST(VideoFiles, TheWriterGivesTheSameBytesEachTime) {
    std::vector<int16_t> sound;
    for (Codec codec : {Codec::Mpeg4, Codec::Lossless}) {
        ASSERT_TRUE(WriteColours(Scratch("same_a.avi"), 96, 64, 10, 30, codec, &sound));
        ASSERT_TRUE(WriteColours(Scratch("same_b.avi"), 96, 64, 10, 30, codec, &sound));
        const std::vector<uint8_t> a = Bytes(Scratch("same_a.avi")), b = Bytes(Scratch("same_b.avi"));
        // Two unreadable files would both load empty and compare equal, so a minimum size is
        // checked first.
        EXPECT_GT(a.size(), 1000u);
        EXPECT_TRUE(a == b);
    }
}

TEST(VideoFiles, BadInputIsRefusedOrEndsTheVideo) {
    std::string error;
    EXPECT_FALSE(Decoder::OpenFile(Scratch("missing.avi").string(), platform::PathScope::Program, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Decoder::OpenMemory({}, &error));
    EXPECT_FALSE(Decoder::OpenMemory(std::vector<uint8_t>(1000, 0x41), &error));
    std::vector<int16_t> sound;
    const fs::path path = Scratch("whole.avi");
    ASSERT_TRUE(WriteColours(path, 32, 32, 8, 30, Codec::Lossless, &sound));
    const std::vector<uint8_t> whole = Bytes(path);
    // The undamaged bytes must open, or the refusals below would prove nothing about the damage.
    ASSERT_TRUE(Decoder::OpenMemory(whole, &error)) << error;
    // Cut anywhere: either no video, or one that ends early and cleanly.
    for (size_t cut : {size_t(12), size_t(100), whole.size() / 3, whole.size() / 2, whole.size() - 40}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        auto d = Decoder::OpenMemory(part, &error);
        if (!d) continue;
        std::vector<uint8_t> px(size_t(d->Width()) * size_t(d->Height()) * 4);
        // The cap of 100 keeps a decoder that never ends from hanging the test; the count then
        // fails the limit of 8.
        int frames = 0;
        while (frames < 100 && d->NextFrame(px.data(), d->Width() * 4)) ++frames;
        EXPECT_LE(frames, 8) << cut;
        EXPECT_FALSE(d->NextFrame(px.data(), d->Width() * 4));
    }
    // A picture claimed wider than 4096 is refused: the width of the stream
    // header's picture format ("strf") patched to 5000.
    std::vector<uint8_t> wide = whole;
    bool patched = false;
    // The width sits 12 bytes past the start of the tag, after the tag, the chunk size and the
    // header's own size, 4 bytes each. It is little-endian, so 5000 is written as 136 then 19. The
    // search stops at the first "strf".
    for (size_t i = 0; i + 12 < wide.size(); ++i) {
        if (wide[i] == 's' && wide[i + 1] == 't' && wide[i + 2] == 'r' && wide[i + 3] == 'f') {
            wide[i + 12] = 5000 & 255, wide[i + 13] = 5000 >> 8;
            patched = true;
            break;
        }
    }
    // Without the patch these bytes equal the whole clip, which opens.
    ASSERT_TRUE(patched);
    EXPECT_FALSE(Decoder::OpenMemory(wide, &error));
    // A short row pitch decodes nothing.
    auto d = Decoder::OpenMemory(whole, &error);
    ASSERT_TRUE(d);
    std::vector<uint8_t> px(32 * 32 * 4);
    // A row needs 32 * 4 = 128 bytes. The buffer is full size, so only the pitch of 16 can be the
    // cause.
    EXPECT_FALSE(d->NextFrame(px.data(), 16));
    // The writer refuses sizes it would not play.
    EXPECT_FALSE(platform::video::WriteAvi(Scratch("huge.avi").string(), AviSpec{5000, 16, 30}, 1,
                                           [](int, std::vector<uint32_t>&) {}, {}, &error));
}

}  // namespace
