// video.h -- AVI files on FFmpeg: a decoder of their pictures and sound,
// and the writer the content tool makes the game's videos with.
//
// The decoder reads a file (through the path resolver) or bytes in memory,
// which are outside input: every size and count it reports has been checked,
// a stream without a positive frame duration or with a side over 4096 is
// refused at open, and a damaged stream ends the video instead of stopping
// the program. The writer encodes deterministically (one thread, FFmpeg's
// bit-exact mode, our own colour conversion), so the same frames and sound
// give the same file on every machine with the same FFmpeg.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace platform::video {

inline constexpr int kMaxSide = 4096;

class Decoder {
public:
    // nullptr with *error when the file is no video we can play.
    static std::unique_ptr<Decoder> OpenFile(std::string_view game_path, PathScope scope, std::string* error);
    static std::unique_ptr<Decoder> OpenMemory(std::vector<uint8_t> bytes, std::string* error);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int Width() const;
    int Height() const;
    // The stream's time per frame in 100-nanosecond units, truncated
    // (30 frames a second: 333,333); always positive.
    int64_t FrameDuration() const;
    // Decodes the next picture as 32-bit pixels (B, G, R, X in memory), rows
    // top down, pitch bytes apart. False at the end of the stream or when it
    // cannot be read on.
    bool NextFrame(uint8_t* pixels, int pitch);
    // The whole sound track as interleaved 16-bit PCM; false when the file
    // has none (or it cannot be read).
    bool ReadSound(std::vector<int16_t>* samples, int* channels, int* rate);

    struct State;

private:
    explicit Decoder(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

enum class Codec {
    Mpeg4,     // MPEG-4 part 2, 4:2:0: small files that decode fast
    Lossless,  // FFV1 in RGB: every pixel exact
};

struct AviSpec {
    int width = 640;
    int height = 480;
    int fps = 30;
    Codec codec = Codec::Mpeg4;
    int quality = 3;  // MPEG-4 quantiser, 2 (best) .. 31
    int sound_rate = 22050;
    int sound_channels = 1;
};

// Writes an AVI of `frames` pictures, each drawn by draw(frame, pixels) as
// 0xAARRGGBB (width x height, rows top down), with the 16-bit interleaved
// sound (may be empty: no sound track). False with *error on failure.
bool WriteAvi(const std::string& host_path, const AviSpec& spec, int frames,
              const std::function<void(int frame, std::vector<uint32_t>& pixels)>& draw,
              const std::vector<int16_t>& sound, std::string* error);

}  // namespace platform::video
