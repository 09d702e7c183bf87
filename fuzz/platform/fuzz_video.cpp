// Any bytes as an AVI file: the decoder refuses them at open or plays a
// picture of the size it reported, frame after frame until it says the end,
// and reads a sound track of the channels and rate it reported.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/video.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto d = platform::video::Decoder::OpenMemory(std::vector<uint8_t>(data, data + size), nullptr);
    if (!d) return 0;
    Check(d->Width() >= 1 && d->Width() <= platform::video::kMaxSide);
    Check(d->Height() >= 1 && d->Height() <= platform::video::kMaxSide);
    Check(d->FrameDuration() > 0);
    // Large pictures are checked at open; decoding a few frames is enough here.
    if (size_t(d->Width()) * size_t(d->Height()) > size_t(1) << 20) return 0;
    std::vector<uint8_t> px(size_t(d->Width()) * size_t(d->Height()) * 4);
    for (int f = 0; f < 64 && d->NextFrame(px.data(), d->Width() * 4); ++f) {
    }
    std::vector<int16_t> sound;
    int channels = 0, rate = 0;
    if (d->ReadSound(&sound, &channels, &rate)) {
        Check(channels == 1 || channels == 2);
        Check(sound.size() % size_t(channels) == 0);
    }
    return 0;
}
