// curves.h -- the easing and shaping curves several generators share.
#pragma once
#include <algorithm>

#include "platform/mathf.h"

namespace curves {

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Smooth 0..1 over 0..1, flat at both ends.
inline float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
// The same from e0 to e1, held beyond them.
inline float SmoothStep(float e0, float e1, float x) { return Smooth(Clamp01((x - e0) / (e1 - e0))); }

inline float Ease(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

inline float Wave(float u, float cycles, float phase = 0.0f) {
    return hgm::sin(2.0f * hgm::kPiF * (cycles * u + phase));
}

// Half a sine between a and b, 0 outside.
inline float Bump(float u, float a, float b) {
    if (u <= a || u >= b) return 0.0f;
    return hgm::sin(hgm::kPiF * (u - a) / (b - a));
}

// The frequency of a MIDI note.
inline float Hz(int midi) { return 440.0f * hgm::pow(2.0f, float(midi - 69) / 12.0f); }

}  // namespace curves
