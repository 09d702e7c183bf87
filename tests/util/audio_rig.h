// audio_rig.h -- the audio module on the real mixer through SDL's disk
// driver: a scratch data folder with tone files, a fake clock for the
// slots, and the mixer's output read back as left and right levels.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tone_file.h"
#include "util/audio.h"

namespace audiotest {

namespace fs = std::filesystem;

// Left and right RMS of the mixer's output, in dB against the tone's own
// RMS (0 = as recorded).
struct Levels {
    double left_db = -200, right_db = -200;
    size_t frames = 0;  // frames measured after the sound began
};

class AudioRig {
public:
    // A data folder of its own with "Data/Music/music0.wav" (a long tone)
    // and "Data/Effects": tone.wav (3 s), long.wav (30 s), blip.wav (0.05 s).
    explicit AudioRig(const std::string& name, bool music = true) {
        root_ = fs::path(HG_BINARY_DIR) / "test-output/audio" / name;
        fs::remove_all(root_);
        fs::create_directories(root_ / "Data/Music");
        if (music) WriteTone(root_ / "Data/Music/music0.wav", 440, 40);
        WriteTone(root_ / "Data/Effects/tone.wav", 440, 3);
        WriteTone(root_ / "Data/Effects/long.wav", 330, 30);
        WriteTone(root_ / "Data/Effects/blip.wav", 880, 0.05);
        saved_data_ = platform::DataFolder();
        platform::SetDataFolder(root_.string());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (root_ / "mix.raw").c_str(), 1);
        clock_.SetMs(100000);
        platform::SetClock(&clock_);
        platform::SetDebugHook([](const char* t) { Log() += t; });
        Log().clear();
    }
    ~AudioRig() {
        close_audio();
        platform::SetDebugHook(nullptr);
        platform::SetClock(nullptr);
        platform::SetDataFolder(saved_data_);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    bool Open(int channels = 24) {
        return open_audio(nullptr, channels, "Data\\Music", "Data\\Effects", nullptr, 1) == 1;
    }
    // Waits until the mixer has written what is measured (or a generous
    // deadline has passed: a loaded machine may be slow to mix), closes the
    // module and measures it from the first sounding frame on.
    Levels CloseAndMeasure() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline && !Enough(ReadMix())) platform::SleepMs(10);
        close_audio();
        const std::string raw = ReadMix();
        const size_t frames = raw.size() / 4;
        size_t start = FirstSounding(raw) + kLeadIn;
        Levels out;
        if (start + kLeast > frames) return out;
        const size_t n = std::min(frames - start, kMeasured);
        double l = 0, r = 0;
        for (size_t i = start; i < start + n; ++i) {
            l += Sample(raw, 2 * i) * Sample(raw, 2 * i);
            r += Sample(raw, 2 * i + 1) * Sample(raw, 2 * i + 1);
        }
        const double tone_rms = kTonePeak * 32767.0 / std::sqrt(2.0);
        auto db = [&](double sum) { return sum <= 0 ? -200.0 : 20.0 * std::log10(std::sqrt(sum / double(n)) / tone_rms); };
        out.left_db = db(l);
        out.right_db = db(r);
        out.frames = n;
        return out;
    }
    platform::FakeClock& Clock() { return clock_; }
    static std::string& Log() {
        static std::string log;
        return log;
    }
    const fs::path& Root() const { return root_; }

private:
    // The first block after the sound begins is left out; then whole periods
    // of the tones are measured: 0.2 s, and never less than 0.1 s.
    static constexpr size_t kLeadIn = 1024, kMeasured = 8820, kLeast = 4410;

    std::string ReadMix() const {
        std::ifstream f(root_ / "mix.raw", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    static double Sample(const std::string& raw, size_t i) {
        return double(int16_t(uint16_t(uint8_t(raw[2 * i])) | uint16_t(uint8_t(raw[2 * i + 1])) << 8));
    }
    static size_t FirstSounding(const std::string& raw) {
        const size_t frames = raw.size() / 4;
        size_t start = 0;
        while (start < frames && Sample(raw, 2 * start) == 0 && Sample(raw, 2 * start + 1) == 0) ++start;
        return start;
    }
    static bool Enough(const std::string& raw) {
        const size_t frames = raw.size() / 4;
        const size_t start = FirstSounding(raw);
        return start < frames && frames - start >= kLeadIn + kMeasured;
    }

    fs::path root_;
    std::string saved_data_;
    platform::FakeClock clock_;
};

}  // namespace audiotest
