// audio.cpp -- the mixer on SDL2_mixer.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace platform::audio {

// Plays clips on numbered channels and one music stream through SDL2_mixer. The first Open starts
// the device and the last Close stops it; loading and playing are refused in between times, when
// nothing holds it open. Sounds are loaded or converted first, then started on a channel, where an
// effect on the mixer's thread scales the samples. Gains and the frame counter are atomics because
// that thread shares them with the callers.
struct Clip {
    Mix_Chunk* chunk = nullptr;
    uint8_t* owned = nullptr;  // converted PCM the chunk points into (ClipFromPcm)
};
struct Music {
    Mix_Music* music = nullptr;
};

namespace {

int g_open_count = 0;
std::atomic<uint64_t> g_mixed_frames{0};
std::atomic<float> g_left[kChannels];
std::atomic<float> g_right[kChannels];

bool ValidChannel(int channel) { return channel >= 0 && channel < kChannels; }

// Runs on the mixer's thread for every block a channel mixes: the channel's
// samples times its two gains (as 16.16 fixed point), before they join the mix.
void GainEffect(int channel, void* stream, int length, void*) {
    if (!ValidChannel(channel)) return;
    const float left = g_left[channel].load(std::memory_order_relaxed);
    const float right = g_right[channel].load(std::memory_order_relaxed);
    if (left == 1.0f && right == 1.0f) return;
    // A gain of 0.5 becomes 32768, and a sample of 1001 comes out as 501, since adding 32768
    // before the shift rounds. SetGains caps gains at 1, or 65536 here, which keeps even -32768
    // times the gain inside int32_t.
    const int32_t gl = int32_t(left * 65536.0f + 0.5f), gr = int32_t(right * 65536.0f + 0.5f);
    auto* s = static_cast<int16_t*>(stream);
    // Four bytes make one frame, a 16-bit sample for each ear, so a block of 4096 bytes holds 1024
    // frames.
    const int n = length / 4;
    for (int i = 0; i < n; ++i) {
        s[2 * i] = int16_t((int32_t(s[2 * i]) * gl + 32768) >> 16);
        s[2 * i + 1] = int16_t((int32_t(s[2 * i + 1]) * gr + 32768) >> 16);
    }
}

void CountMixed(void*, Uint8*, int length) { g_mixed_frames.fetch_add(uint64_t(length) / 4, std::memory_order_relaxed); }

// Failure comes back as an empty path, with the resolver's reason in *error if the caller gave
// one. Both loaders stop on it.
std::string Resolved(std::string_view game_path, PathScope scope, std::string* error) {
    PathResult r = ResolvePath(game_path, scope);
    if (!r.ok) {
        if (error) *error = r.error;
        return {};
    }
    return r.path;
}

}  // namespace

bool Open(std::string* error) {
    if (g_open_count > 0) {
        ++g_open_count;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // GainEffect and CountMixed rely on the 16-bit stereo asked for here. Blocks of 1024 frames
    // last about 23 ms at 44100 Hz.
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL_mixer starts with only 8 channels, too few for the numbers ValidChannel accepts.
    Mix_AllocateChannels(kChannels);
    g_mixed_frames = 0;
    Mix_SetPostMix(CountMixed, nullptr);
    // Gains set before the first Open are lost here, so callers set them afterwards.
    for (int i = 0; i < kChannels; ++i) {
        g_left[i] = 1.0f;
        g_right[i] = 1.0f;
    }
    // Counted only once everything has succeeded, so a failed Open needs no Close.
    g_open_count = 1;
    return true;
}

void Close() {
    // An extra Close does nothing. With two users the count drops from 2 to 1 and the device
    // stays; the next Close shuts it down.
    if (g_open_count == 0 || --g_open_count > 0) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool IsOpen() { return g_open_count > 0; }

Clip* LoadClip(std::string_view game_path, PathScope scope, std::string* error) {
    if (!IsOpen()) {
        if (error) *error = "the mixer is not open";
        return nullptr;
    }
    const std::string path = Resolved(game_path, scope, error);
    if (path.empty()) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    // No owned buffer: Mix_LoadWAV allocated the samples, and Mix_FreeChunk releases them with the
    // chunk.
    return new Clip{chunk, nullptr};
}

Clip* ClipFromPcm(const int16_t* samples, size_t frames, int channels, int rate) {
    if (!IsOpen() || !samples || frames == 0 || channels < 1 || channels > 2 || rate <= 0) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, uint8_t(channels), rate, AUDIO_S16SYS, 2, kFrequency) < 0)
        return nullptr;
    const size_t bytes = frames * size_t(channels) * 2;
    // SDL keeps lengths in int, so the largest size the conversion may reach has to fit one.
    if (bytes > size_t(INT32_MAX) / size_t(cvt.len_mult ? cvt.len_mult : 1)) return nullptr;
    cvt.len = int(bytes);
    // SDL converts in place, so the buffer needs room for the growth: 1000 mono frames at 22050 Hz
    // enter as 2000 bytes and leave as roughly 8000.
    auto* buf = static_cast<uint8_t*>(SDL_malloc(bytes * size_t(cvt.len_mult ? cvt.len_mult : 1)));
    if (!buf) return nullptr;
    std::memcpy(buf, samples, bytes);
    cvt.buf = buf;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(buf);
        return nullptr;
    }
    const int out_len = cvt.needed ? cvt.len_cvt : cvt.len;
    // The chunk points into buf without copying or owning it, so the Clip keeps buf for FreeClip
    // to release.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(buf, Uint32(out_len));
    if (!chunk) {
        SDL_free(buf);
        return nullptr;
    }
    return new Clip{chunk, buf};
}

void FreeClip(Clip* clip) {
    if (!clip) return;
    // The chunk goes before the PCM, as the mixer's thread may read those samples until the
    // channels are halted.
    Mix_FreeChunk(clip->chunk);  // halts the channels that play it first
    if (clip->owned) SDL_free(clip->owned);
    delete clip;
}

size_t ClipBytes(const Clip* clip) { return clip && clip->chunk ? clip->chunk->alen : 0; }

bool Play(int channel, Clip* clip, bool loop) {
    if (!IsOpen() || !ValidChannel(channel) || !clip) return false;
    if (Mix_PlayChannel(channel, clip->chunk, loop ? -1 : 0) != channel) return false;
    // A channel loses its effects whenever it stops, so each start registers the gains anew.
    Mix_RegisterEffect(channel, GainEffect, nullptr, nullptr);
    return true;
}

void Halt(int channel) {
    // The range check also keeps out -1, which SDL_mixer would take as every channel.
    if (IsOpen() && ValidChannel(channel)) Mix_HaltChannel(channel);
}

void HaltAfter(int channel, int ms) {
    if (!IsOpen() || !ValidChannel(channel)) return;
    // Mix_ExpireChannel treats a time of 0 or less as no expiry, so an immediate stop needs its
    // own call.
    if (ms <= 0) Mix_HaltChannel(channel);
    else Mix_ExpireChannel(channel, ms);
}

bool Playing(int channel) { return IsOpen() && ValidChannel(channel) && Mix_Playing(channel) != 0; }

void SetGains(int channel, float left, float right) {
    if (!ValidChannel(channel)) return;
    g_left[channel].store(std::clamp(left, 0.0f, 1.0f), std::memory_order_relaxed);
    g_right[channel].store(std::clamp(right, 0.0f, 1.0f), std::memory_order_relaxed);
}

Music* LoadMusic(std::string_view game_path, PathScope scope, std::string* error) {
    if (!IsOpen()) {
        if (error) *error = "the mixer is not open";
        return nullptr;
    }
    const std::string path = Resolved(game_path, scope, error);
    if (path.empty()) return nullptr;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    return new Music{m};
}

void FreeMusic(Music* music) {
    if (!music) return;
    Mix_FreeMusic(music->music);  // halts it first when it plays
    delete music;
}

bool PlayMusic(Music* music, bool loop) {
    if (!IsOpen() || !music) return false;
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    // Music counts plays, so 1 means once, whereas Mix_PlayChannel in Play counts repeats and uses
    // 0 for once.
    return Mix_PlayMusic(music->music, loop ? -1 : 1) == 0;
}

void HaltMusic() {
    if (IsOpen()) Mix_HaltMusic();
}

// Returns without waiting; MusicPlaying stays true until the fade is over.
void FadeOutMusic(int ms) {
    if (!IsOpen()) return;
    if (ms <= 0) Mix_HaltMusic();
    else Mix_FadeOutMusic(ms);
}

bool MusicPlaying() { return IsOpen() && Mix_PlayingMusic() != 0; }

// Keeps its last value after Close, until the next first Open resets it.
uint64_t MixedFrames() { return g_mixed_frames.load(std::memory_order_relaxed); }

}  // namespace platform::audio
