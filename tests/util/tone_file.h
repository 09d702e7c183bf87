// tone_file.h -- a sine tone as a 16-bit mono WAV file, for the audio tests
// and benchmarks.
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace audiotest {

namespace fs = std::filesystem;

inline constexpr double kTonePeak = 0.5;  // of full scale

// A 16-bit mono WAV of a sine at 22050 Hz, seconds long.
inline void WriteTone(const fs::path& path, double hz, double seconds) {
    const int rate = 22050;
    const int n = int(seconds * rate);
    std::string b = "RIFF";
    auto put32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
    auto put16 = [&b](uint32_t v) { for (int i = 0; i < 2; ++i) b += char(v >> (8 * i)); };
    put32(36 + uint32_t(n) * 2);
    b += "WAVEfmt ";
    put32(16), put16(1), put16(1), put32(rate), put32(rate * 2), put16(2), put16(16);
    b += "data";
    put32(uint32_t(n) * 2);
    for (int i = 0; i < n; ++i) put16(uint16_t(int16_t(std::lround(kTonePeak * 32767.0 * std::sin(2 * M_PI * hz * i / rate)))));
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << b;
}

}  // namespace audiotest
