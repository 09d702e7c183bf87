// synth.h -- the building blocks of the generated sounds: noise, filters,
// envelopes, echoes and loops, in single precision with the project's own
// math and random generator, so every machine computes the same samples.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/rand.h"

namespace content::synth {

inline constexpr int kRate = 22050;
using Wave = std::vector<float>;

int Samples(float seconds);
float TwoPi();
// sin of 2 pi x phase, phase in turns.
float Sine(float phase);

// Uniform noise in -1 .. 1.
class Noise {
public:
    explicit Noise(uint32_t seed) : lcg_(seed) {}
    float Next() { return float(lcg_.Next()) / 16383.5f - 1.0f; }
    // 0 .. 1
    float Unit() { return float(lcg_.Next()) / 32767.0f; }
    int Below(int n) { return lcg_.Next() % n; }

private:
    platform::Lcg lcg_;
};

// A second-order filter (the audio cookbook's forms).
class Biquad {
public:
    static Biquad LowPass(float hz, float q = 0.7071f);
    static Biquad HighPass(float hz, float q = 0.7071f);
    static Biquad BandPass(float hz, float q);
    // New coefficients, the state kept (for a filter that glides).
    void Retune(const Biquad& other) {
        b0_ = other.b0_, b1_ = other.b1_, b2_ = other.b2_, a1_ = other.a1_, a2_ = other.a2_;
    }
    float Run(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }
    void Apply(Wave& w) {
        for (float& v : w) v = Run(v);
    }

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The per-sample factor of an exponential decay with time constant tau.
float DecayFactor(float tau_seconds);

// Adds src x gain into dst from sample `at`; with wrap, what runs past the
// end continues at the start (for loops).
void AddAt(Wave& dst, const Wave& src, int at, float gain, bool wrap = false);
// Echoes of the whole wave: each a delayed, darker, quieter copy.
void Echoes(Wave& w, const std::vector<float>& delays, const std::vector<float>& gains, float darken_hz,
            bool wrap = false);
void Normalise(Wave& w, float peak);
void FadeIn(Wave& w, int samples);
void FadeOut(Wave& w, int samples);
// A seamless loop of w.size() - fade samples: the tail fades into the head.
void LoopCrossfade(Wave& w, int fade);
std::vector<int16_t> Pcm(const Wave& w);

}  // namespace content::synth
