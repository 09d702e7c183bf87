// video.h -- HG_Util::Video: an AVI file of the video folder played centred
// on the screen, with its sound.
//
// The owner's frame: Advance with the frame's elapsed seconds, then Update,
// which decodes the frames that are due (whole frames, so a slow frame
// catches up with several) and draws the current picture centred on the
// render target; false means the video has ended and the owner drops it.
// Times are in 100-nanosecond units. The sound starts when the video opens,
// on the mixer's video channel (outside the audio module's slots), and stops
// with the video.
#pragma once
#include <cstdint>
#include <memory>

#include "util/bitmap.h"
#include "util/object.h"

namespace gfx {
class Surface;
}
namespace platform::audio {
struct Clip;
}
namespace platform::video {
class Decoder;
}

namespace HG_Util {

class Video : public Object {
    HG_DECLARE_CLASS(Video)
public:
    // The file of that name in the video folder (video_folder.h), opened and
    // started; nullptr when it cannot be played.
    static Video* Open(const char* file_name);
    ~Video() override;

    // target time += (whole milliseconds of the seconds) x 10000. True.
    bool Advance(float seconds);
    // Decodes what is due and draws the picture (the last one again when no
    // frame is due); false once the stream has ended.
    bool Update();

    int64_t TargetTime() const { return target_time_; }
    int64_t FrameDuration() const { return frame_duration_; }
    // Where the picture goes, centred on the render target (not clipped).
    const Rect& Picture() const { return picture_; }
    int FramesDecoded() const { return frames_; }
    // The current picture, 32-bit B, G, R, X rows (nullptr before the first).
    const gfx::Surface* Surface() const { return frames_ ? surface_.get() : nullptr; }

private:
    Video() = default;
    void Draw() const;
    void StopSound();

    int64_t target_time_ = 0;
    int64_t frame_duration_ = 0;
    Rect picture_;
    int frames_ = 0;
    bool ended_ = false;
    std::unique_ptr<platform::video::Decoder> decoder_;
    std::unique_ptr<gfx::Surface> surface_;
    platform::audio::Clip* sound_ = nullptr;
    bool mixer_ = false;
};

}  // namespace HG_Util
