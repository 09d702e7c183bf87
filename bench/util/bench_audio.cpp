// The audio module on the real mixer, SDL's disk driver writing to
// /dev/null with no delay, so the mixer runs flat out: the processor time it
// takes to mix one 67 ms tick with all 30 slots sounding (goal: at most
// 0.5 ms; the main thread sleeps meanwhile, so the process's time is the
// mixer's), and a warm play_3d_sound, its file already loaded (goal: at
// most 50 us).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/audio.h"
#include "platform/paths.h"
#include "tone_file.h"
#include "util/audio.h"

namespace {

namespace fs = std::filesystem;

struct Mixer {
    explicit Mixer(bool flat_out) {
        root = fs::path(HG_BINARY_DIR) / "bench-data/audio";
        audiotest::WriteTone(root / "Data/Music/music0.wav", 220, 20);
        audiotest::WriteTone(root / "Data/Effects/tone.wav", 440, 20);
        // Flat out, the mixer runs through a minute of sound in a second: the
        // interface sounds, which play once, last two.
        audiotest::WriteTone(root / "Data/Effects/long.wav", 660, 120);
        platform::SetDataFolder(root.string());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", flat_out ? "0" : "20", 1);
        ok = open_audio(nullptr, 24, "Data\\Music", "Data\\Effects", nullptr, 0) == 1;
    }
    ~Mixer() { close_audio(); }
    fs::path root;
    bool ok = false;
};

void BM_MixOneTickAllSlotsBusy(benchmark::State& state) {
    Mixer mixer(true);
    if (!mixer.ok) {
        state.SkipWithError("no mixer");
        return;
    }
    play_music("music0.wav");
    for (int i = 1; i <= 23; ++i) play_3d_sound("tone.wav", 10 * i, (i % 3 - 1) * 500, 1, 0);
    for (int i = 0; i < 6; ++i) play_2d_sound("long.wav");
    constexpr double kTickFrames = 44100.0 * 0.067;
    for (auto _ : state) {
        const uint64_t before = platform::audio::MixedFrames();
        const std::clock_t c0 = std::clock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
        const double ticks = double(platform::audio::MixedFrames() - before) / kTickFrames;
        state.SetIterationTime(ticks > 0 ? cpu / ticks : cpu);
        state.counters["ticks_mixed"] = ticks;
    }
    int busy = 0;
    for (int s = 1; s < kAudioSlots; ++s) busy += is_segment_playing(s) ? 1 : 0;
    state.counters["slots_playing"] = busy + (is_music_playing() ? 1 : 0);
}
BENCHMARK(BM_MixOneTickAllSlotsBusy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_WarmPlay3dSound(benchmark::State& state) {
    Mixer mixer(false);
    if (!mixer.ok) {
        state.SkipWithError("no mixer");
        return;
    }
    play_3d_sound("tone.wav", 10, 0, 0, 1);  // loads it once
    int distance = 0;
    for (auto _ : state) {
        distance = (distance + 37) % 500;
        if (play_3d_sound("tone.wav", distance, 500, 0, 1) == kNoSlot) state.SkipWithError("not played");
    }
}
BENCHMARK(BM_WarmPlay3dSound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
