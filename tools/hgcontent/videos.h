// videos.h -- the game's videos: the studio logo, the intro and the ten
// result scenes, drawn frame by frame with our own code and encoded as AVI
// (MPEG-4 pictures, PCM sound) by the platform's writer, 640 x 480 at 30
// frames a second.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content::videos {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kFps = 30;
inline constexpr int kSoundRate = 22050;

struct Clip {
    std::string name;  // the file name in "Videos"
    int frames = 0;
    // Draws frame i as 0xAARRGGBB pixels, kWidth x kHeight, rows top down.
    std::function<void(int frame, std::vector<uint32_t>& pixels)> draw;
    std::vector<int16_t> sound;  // mono at kSoundRate
};

// The names of every video, in the order they are written.
std::vector<std::string> VideoNames();
// The clip of that name, ready to draw (an empty clip for an unknown name).
Clip MakeClip(const std::string& name);

bool WriteVideos(const std::string& out);

}  // namespace content::videos
