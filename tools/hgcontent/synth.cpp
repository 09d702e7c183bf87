// synth.cpp
#include "hgcontent/synth.h"

#include <algorithm>
#include <cmath>

#include "platform/mathf.h"

namespace content::synth {

// Makes filters and shapes float waves at kRate samples a second, with Pcm as the last step to 16
// bits. Prepare supplies the terms the three filter makers share, and each maker divides by a0
// beforehand so that Biquad::Run need not. The wave functions keep no state between calls, and Pcm
// clips what lies outside -1 .. 1, so levels have to be set before it.
int Samples(float seconds) { return int(seconds * float(kRate) + 0.5f); }
float TwoPi() { return 2.0f * hgm::kPiF; }
float Sine(float phase) { return hgm::sin(TwoPi() * (phase - std::floor(phase))); }

namespace {

struct Coefficients {
    float cosw, alpha;
};

// Needs q above zero and hz below half of kRate. A larger q makes alpha smaller and the resonance
// sharper.
Coefficients Prepare(float hz, float q) {
    const float w = TwoPi() * hz / float(kRate);
    return {hgm::cos(w), hgm::sin(w) / (2.0f * q)};
}

}  // namespace

Biquad Biquad::LowPass(float hz, float q) {
    const auto [c, a] = Prepare(hz, q);
    Biquad f;
    const float a0 = 1.0f + a;
    f.b0_ = (1.0f - c) / 2.0f / a0;
    f.b1_ = (1.0f - c) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0f * c / a0;
    f.a2_ = (1.0f - a) / a0;
    return f;
}

Biquad Biquad::HighPass(float hz, float q) {
    const auto [c, a] = Prepare(hz, q);
    Biquad f;
    const float a0 = 1.0f + a;
    f.b0_ = (1.0f + c) / 2.0f / a0;
    f.b1_ = -(1.0f + c) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0f * c / a0;
    f.a2_ = (1.0f - a) / a0;
    return f;
}

// b1 is zero and b0 and b2 cancel, so a constant offset is removed, while the centre frequency
// passes at gain 1.
Biquad Biquad::BandPass(float hz, float q) {
    const auto [c, a] = Prepare(hz, q);
    Biquad f;
    const float a0 = 1.0f + a;
    f.b0_ = a / a0;
    f.b1_ = 0.0f;
    f.b2_ = -a / a0;
    f.a1_ = -2.0f * c / a0;
    f.a2_ = (1.0f - a) / a0;
    return f;
}

// Multiplying by this once per sample leaves about 0.37 of the level after tau seconds; tau must
// not be zero.
float DecayFactor(float tau_seconds) { return hgm::exp(-1.0f / (tau_seconds * float(kRate))); }

void AddAt(Wave& dst, const Wave& src, int at, float gain, bool wrap) {
    const int n = int(dst.size());
    if (n == 0) return;
    for (size_t i = 0; i < src.size(); ++i) {
        int j = at + int(i);
        // The second modulo handles negative positions: with n = 10, j = -3 gives -3, then 7.
        if (wrap) j = ((j % n) + n) % n;
        else if (j < 0 || j >= n) continue;
        dst[size_t(j)] += gain * src[i];
    }
}

void Echoes(Wave& w, const std::vector<float>& delays, const std::vector<float>& gains, float darken_hz, bool wrap) {
    Wave dark = w;
    Biquad::LowPass(darken_hz).Apply(dark);
    Wave out = w;
    // Every echo is taken from the filtered copy of the input, not from out, so echoes are not
    // echoed again. Without wrap the wave keeps its length and later parts are cut.
    for (size_t k = 0; k < delays.size() && k < gains.size(); ++k) AddAt(out, dark, Samples(delays[k]), gains[k], wrap);
    w = std::move(out);
}

void Normalise(Wave& w, float peak) {
    float top = 0.0f;
    for (float v : w) top = std::max(top, std::fabs(v));
    // Silence stays as it is; scaling it would divide by zero.
    if (top <= 0.0f) return;
    const float scale = peak / top;
    for (float& v : w) v *= scale;
}

void FadeIn(Wave& w, int samples) {
    samples = std::min(samples, int(w.size()));
    for (int i = 0; i < samples; ++i) w[size_t(i)] *= float(i) / float(samples);
}

void FadeOut(Wave& w, int samples) {
    samples = std::min(samples, int(w.size()));
    const size_t n = w.size();
    // Counts back from the end, so the very last sample becomes exactly 0.
    for (int i = 0; i < samples; ++i) w[n - 1 - size_t(i)] *= float(i) / float(samples);
}

void LoopCrossfade(Wave& w, int fade) {
    const int n = int(w.size()) - fade;
    if (n <= fade || fade <= 0) return;
    for (int i = 0; i < fade; ++i) {
        const float t = float(i) / float(fade);
        // At i = 0 this is w[n] alone, the sample that followed w[n - 1], so the jump from the new
        // end to the start is continuous.
        w[size_t(i)] = w[size_t(i)] * t + w[size_t(n + i)] * (1.0f - t);
    }
    w.resize(size_t(n));
}

std::vector<int16_t> Pcm(const Wave& w) {
    std::vector<int16_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        const float v = std::clamp(w[i], -1.0f, 1.0f) * 32767.0f;
        // The cast truncates, so half a step away from zero rounds to nearest; -1.0 becomes
        // -32767.
        out[i] = int16_t(v < 0.0f ? v - 0.5f : v + 0.5f);
    }
    return out;
}

}  // namespace content::synth
