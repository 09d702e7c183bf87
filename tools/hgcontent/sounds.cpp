// sounds.cpp -- WAV files and the button click.
#include "hgcontent/sounds.h"

#include <algorithm>
#include <cmath>

#include "hgcontent/pictures.h"
#include "platform/mathf.h"
#include "platform/rand.h"

namespace content::sounds {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int sample_rate) {
    const uint32_t data_bytes = uint32_t(samples.size()) * 2u;
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + data_bytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, uint32_t(sample_rate));
    Put32(out, uint32_t(sample_rate) * 2u);  // bytes per second
    Put16(out, 2);                           // bytes per sample frame
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, data_bytes);
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return out;
}

std::vector<int16_t> ButtonClick() {
    constexpr float kRate = float(kSampleRate);
    const int n = kSampleRate * 52 / 1000;
    std::vector<float> mix(size_t(n), 0.0f);
    platform::Lcg noise(1944);
    // One contact of the switch: a burst of noise gone within a couple of
    // milliseconds, and the ring of the housing at two pitches.
    auto contact = [&](int start, float gain, float pitch) {
        for (int i = start; i < n; ++i) {
            const float t = float(i - start) / kRate;
            const float white = float(noise.Next()) / 16383.5f - 1.0f;
            const float attack = std::min(1.0f, float(i - start + 1) / 6.0f);
            const float burst = white * hgm::exp(-t / 0.0012f);
            const float ring = 0.55f * hgm::sin(2.0f * hgm::kPiF * 2650.0f * pitch * t) * hgm::exp(-t / 0.0045f) +
                               0.30f * hgm::sin(2.0f * hgm::kPiF * 1180.0f * pitch * t) * hgm::exp(-t / 0.009f);
            mix[size_t(i)] += gain * attack * (burst + ring);
        }
    };
    contact(0, 1.0f, 1.0f);                          // pressed
    contact(int(0.024f * kRate), 0.45f, 1.12f);      // let go: softer, a little higher
    // The last 4 ms fade to silence, so the sound ends without a step.
    const int tail = kSampleRate * 4 / 1000;
    for (int i = 0; i < tail; ++i) mix[size_t(n - 1 - i)] *= float(i) / float(tail);
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    const float scale = peak > 0.0f ? 0.7f * 32767.0f / peak : 0.0f;
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) samples[size_t(i)] = int16_t(std::lround(mix[size_t(i)] * scale));
    return samples;
}

bool WriteSounds(const std::string& out) {
    const std::vector<uint8_t> click = WavBytes(ButtonClick(), kSampleRate);
    return pictures::WriteText(out + "/Data/Effects/ClickD.wav", std::string(click.begin(), click.end()));
}

}  // namespace content::sounds
