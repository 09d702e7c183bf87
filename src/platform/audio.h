// audio.h -- the mixer: numbered channels that play sound clips with a gain
// for each ear, and one music stream.
//
// The mixer runs at 44100 Hz in 16-bit stereo on its own thread. Channels
// 0 .. kChannels - 1 exist once it is open; the game's audio module gives
// each of its slots a channel of its own and the video player takes the
// last one. Opening is counted: every successful Open needs one Close, and
// the device goes when the last user closes it. Clips and music load from
// game paths through the path resolver and convert to the mixer's format
// once, when they load.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace platform::audio {

inline constexpr int kChannels = 31;
inline constexpr int kVideoChannel = 30;  // the video's sound, outside the audio module's slots
inline constexpr int kFrequency = 44100;

struct Clip;
struct Music;

// Opens the audio device and the mixer (SDL_AUDIODRIVER picks the driver;
// tests use "disk"). False with *error when there is no device.
bool Open(std::string* error);
void Close();
bool IsOpen();

// A WAV file as a clip; nullptr with *error when it does not load.
Clip* LoadClip(std::string_view game_path, PathScope scope, std::string* error);
// 16-bit interleaved PCM of any rate and channel count (1 or 2) as a clip.
Clip* ClipFromPcm(const int16_t* samples, size_t frames, int channels, int rate);
void FreeClip(Clip* clip);
// Bytes the clip holds in the mixer's format.
size_t ClipBytes(const Clip* clip);

// Starts the clip on the channel (replacing what it played), once or looping
// without end. The channel's gains stay as last set.
bool Play(int channel, Clip* clip, bool loop);
// Stops the channel now, or after ms milliseconds.
void Halt(int channel);
void HaltAfter(int channel, int ms);
bool Playing(int channel);
// Linear gains, 0 silent .. 1 as recorded; applied to every sample the
// channel mixes from now on.
void SetGains(int channel, float left, float right);

Music* LoadMusic(std::string_view game_path, PathScope scope, std::string* error);
void FreeMusic(Music* music);
bool PlayMusic(Music* music, bool loop);
void HaltMusic();
// Fades the music out over ms milliseconds.
void FadeOutMusic(int ms);
bool MusicPlaying();

// Frames the mixer has mixed since it opened (for measuring it).
uint64_t MixedFrames();

}  // namespace platform::audio
