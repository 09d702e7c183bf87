// audio.h -- the audio module: one looping music track, up to six interface
// sounds without position and up to 23 positioned battle sounds.
//
// Thirty slots hold what plays: slot 0 the music (on the mixer's music
// stream), slots 1 .. 23 the positioned sounds (slot i on mixer channel i,
// with the loudness and balance the sound front end works out from the
// camera), slots 24 .. 29 the interface sounds (each on its own channel).
// Slot number 30 means "no slot". Volumes are in hundredths of a decibel
// (0 = as recorded), pans -10000 (left) .. 10000 (right); a volume v and pan
// p give the left ear 10^((v + min(0, -p)) / 2000) and the right ear
// 10^((v + min(0, p)) / 2000), and below -96 dB an ear is silent.
//
// Start ticks come from platform::GetClock (tests drive it by hand). Every
// function returns 0 and does nothing while the module is closed, and a
// missing folder or no "music*.wav" keeps it closed: the game runs silent.
// When the diagnostics flag is set each step writes its line to the
// debugger output.
#pragma once
#include <cstdint>

namespace platform {
class Window;
}

inline constexpr int kAudioSlots = 30;
inline constexpr int kNoSlot = 30;
inline constexpr int kAudioPaths = 24;
inline constexpr int kMusicSlot = 0;
inline constexpr int kFirst2dSlot = 24;

struct AudioSlotRecord {
    bool loaded = false;   // holds a segment
    uint32_t start_tick = 0;
    int32_t volume = -99999;
    int32_t pan = 0;
};

// channel_count is clamped to 2 .. 24 (one music path and up to 23
// positioned ones); music_file, when not null, starts at once.
int open_audio(platform::Window* window, int channel_count, const char* music_folder, const char* effects_folder,
               const char* music_file, int diagnostics);
int close_audio();
int get_number_of_music_files();
int load_segment_wav_file(const char* folder, const char* file_name, int slot, int audiopath);
int play_segment(int loop, int slot, int audiopath, int volume, int pan);
int update_segment(int slot, int volume, int pan, int keep);
int clear_segment(int slot);
int play_music(const char* file_name);
int stop_music();
bool is_music_playing();
int keep_music_playing();
int play_2d_sound(const char* file_name);
int play_3d_sound(const char* file_name, int distance, int pan, int loop, int steal);
int update_3d_sound(int slot, int distance, int pan, int keep);
int stop_3d_sound(int slot);
bool is_segment_playing(int slot);
int stop_all_sounds();

// What the module holds, for tests and the benchmarks.
bool audio_is_open();
int audio_channel_count();
AudioSlotRecord audio_slot(int slot);
// The two gains a volume and pan give (see the top of this file).
void audio_gains(int volume, int pan, float* left, float* right);
