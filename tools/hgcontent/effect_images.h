// effect_images.h -- the battlefield effects' images, painted by a small
// procedural renderer: seeded particles and periodic fractal noise, lit from
// above.
//
// Every frame is a colour image and a grey mask (its alpha), 0 on a border
// three pixels wide so that the half-size copies stay clear at their edges
// too. Explosions are 128 x 128, tracer streaks 32 x 128, everything else
// 64 x 64. Looping animations (the explosions' smoke, the fire) take their
// noise through a full period over the loop, so the last frame leads back
// into the first. The smoke and fire puffs are stored upside down: their
// quads put v = 0 along the lower edge. The images go to "textures\effects\"
// and at half size to "textureslr\effects\", under the names the effect
// controllers read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace effect_images {

struct EffectFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> colour;  // 0x00RRGGBB, rows top to bottom
    std::vector<uint8_t> mask;     // alpha 0..255
};

// The frame of the effect image list's entry (effects::AllEffectImages order).
EffectFrame PaintEffectImage(int index);

// Writes every effect image with its mask in both detail sets, a few at a
// time; false, with a message, when a file could not be written.
bool WriteEffectImages(const std::string& out);

}  // namespace effect_images
