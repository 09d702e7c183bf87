// video.cpp
#include "util/video.h"

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"
#include "platform/video.h"
#include "util/screen_quad.h"
#include "util/video_folder.h"

namespace HG_Util {

// Plays a video file as a textured quad over the screen. Open prepares the decoder, the surface
// and the picture rectangle and starts the sound; from then on Advance adds to target_time_ and
// Update spends it one frame at a time, decoding into the surface that Draw shows. The sound is
// started and stopped here but not matched to the frames.
HG_DEFINE_CLASS(Video, Object, "Video")

Video* Video::Open(const char* file_name) {
    const std::string path = VideoFolder() + (file_name ? file_name : "");
    std::string error;
    auto decoder = platform::video::Decoder::OpenFile(path, platform::PathScope::Program, &error);
    if (!decoder) {
        platform::DebugPrintf("HG_Util::Video::Open() - %s: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    gfx::SurfaceDesc desc;
    desc.width = decoder->Width();
    desc.height = decoder->Height();
    desc.format = gfx::SurfaceFormat::X8R8G8B8;
    desc.managed = false;
    auto surface = gfx::Surface::Create(desc);
    if (!surface) return nullptr;
    auto* v = new Video;
    v->decoder_ = std::move(decoder);
    v->surface_ = std::move(surface);
    v->frame_duration_ = v->decoder_->FrameDuration();
    gfx::Device* dev = kit::EngineDevice();
    const int sw = dev ? dev->Width() : 1024, sh = dev ? dev->Height() : 768;
    const int w = desc.width, h = desc.height;
    // An odd pixel goes to the right and bottom edge: a width of 321 on 1024 runs from 352 to 673,
    // still 321 across.
    v->picture_ = {sw / 2 - w / 2, sh / 2 - h / 2, sw / 2 + w / 2 + (w & 1), sh / 2 + h / 2 + (h & 1)};
    // The sound plays from the start; without a mixer the video is silent.
    std::vector<int16_t> pcm;
    int channels = 0, rate = 0;
    if (v->decoder_->ReadSound(&pcm, &channels, &rate)) {
        v->mixer_ = platform::audio::Open(&error);
        if (v->mixer_) {
            // The length is counted per channel: 88200 stereo samples make 44100.
            v->sound_ = platform::audio::ClipFromPcm(pcm.data(), pcm.size() / size_t(channels), channels, rate);
            platform::audio::SetGains(platform::audio::kVideoChannel, 1.0f, 1.0f);
            if (v->sound_) platform::audio::Play(platform::audio::kVideoChannel, v->sound_, false);
        }
    }
    return v;
}

Video::~Video() { StopSound(); }

// Runs at the stream's end and again from the destructor, so it resets what it releases. The
// channel is halted before its clip is freed.
void Video::StopSound() {
    if (sound_) {
        platform::audio::Halt(platform::audio::kVideoChannel);
        platform::audio::FreeClip(sound_);
        sound_ = nullptr;
    }
    if (mixer_) platform::audio::Close();
    mixer_ = false;
}

bool Video::Advance(float seconds) {
    // Each call drops the fraction of a millisecond: 0.0169 s adds 160000.
    target_time_ += int64_t(int(seconds * 1000.0f)) * 10000;
    return true;
}

bool Video::Update() {
    if (ended_) return false;
    // With a frame duration of 333333, a target of 700000 decodes two frames and carries 33334
    // over.
    while (target_time_ >= frame_duration_) {
        gfx::Surface::Locked lock = surface_->Lock(0);
        // A surface that cannot be locked ends the video just as a failed decode does.
        const bool decoded = lock.bits && decoder_->NextFrame(static_cast<uint8_t*>(lock.bits), lock.pitch);
        if (lock.bits) surface_->Unlock(0);
        if (!decoded) {
            ended_ = true;
            StopSound();
            return false;
        }
        ++frames_;
        target_time_ -= frame_duration_;
    }
    Draw();
    return true;
}

void Video::Draw() const {
    gfx::Device* dev = kit::EngineDevice();
    if (!dev || dev->IsNull() || frames_ == 0) return;
    ScreenQuadStates states(dev, ScreenQuadStates::kBitmap, 0);
    dev->SetTexture(0, surface_.get());
    // Half a pixel back, so that texel centres fall on pixel centres.
    DrawScreenQuad(dev, float(picture_.left) - 0.5f, float(picture_.top) - 0.5f, float(picture_.right) - 0.5f,
                   float(picture_.bottom) - 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    dev->SetTexture(0, nullptr);
}

}  // namespace HG_Util
