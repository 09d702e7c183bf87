// sounds.h -- the interface sounds: 16-bit mono PCM WAV files, synthesised
// with the project's own random generator and math so that every machine
// writes the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace content::sounds {

inline constexpr int kSampleRate = 22050;

// A RIFF WAVE file: one "fmt " chunk (PCM, mono, 16 bits) and one "data" chunk.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int sample_rate);

// The click of the screens' buttons: a switch pressed and let go, about 50 ms.
std::vector<int16_t> ButtonClick();

// Writes Data\Effects\ClickD.wav.
bool WriteSounds(const std::string& out);

}  // namespace content::sounds
