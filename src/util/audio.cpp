// audio.cpp -- the audio module's slots over the platform mixer.
#include "util/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace mixer = platform::audio;

namespace {

// Plays sounds through a fixed table of slots over the platform mixer: slot 0 streams music, the
// rest play clips that a loader caches by path. The sound calls choose a free slot,
// load_segment_wav_file stops what it held and attaches the new sound, and play_segment starts it
// and records its start tick, volume and pan. Later updates and the search for a free slot work
// from that record. Everything shares one module state, and open_audio must succeed before
// anything can be loaded or played.
constexpr int kMinChannels = 2;
constexpr int kMaxChannels = 24;
constexpr int k2dSlots = 6;
constexpr size_t kMaxFolder = 259;
constexpr uint32_t kFreeAfterMs = 1000;
constexpr uint32_t kMusicGraceMs = 6000;
constexpr uint32_t kBeatMs = 500;  // 120 beats a minute
// In hundredths of a decibel, like all volumes and pans here, so changes of up to half a decibel
// are skipped.
constexpr int kUnchangedBy = 50;
// Anything below -96 dB is given a gain of exactly zero.
constexpr int kSilentBelow = -9600;
// What the loader keeps of sounds no slot holds, before it lets go of the
// least recently used.
constexpr size_t kLoaderBytes = 48u << 20;

// A slot uses either clip or music, depending on its number. The clip is borrowed, so dropping the
// pointer does not free it.
struct Slot {
    AudioSlotRecord record;
    mixer::Clip* clip = nullptr;    // slots 1 .. 29, owned by the loader
    mixer::Music* music = nullptr;  // slot 0, owned here
};

struct LoadedClip {
    mixer::Clip* clip = nullptr;
    // The value of the uses counter at the last request, not a time; the smallest is the least
    // recently used.
    uint64_t last_use = 0;
};

struct Module {
    bool open = false;
    // Says that music is wanted, not that it is sounding; keep_music_playing restarts it only
    // while this is set.
    bool music_started = false;
    bool diagnostics = false;
    // Kept apart from open so that close_audio can also shut a mixer whose module never finished
    // opening.
    bool mixer_open = false;
    platform::Window* window = nullptr;
    std::string effects_folder, music_folder;
    int channels = kMinChannels;
    int slots_2d = k2dSlots;
    int music_files = 0;
    Slot slots[kAudioSlots];
    // The loader: each effect file once, by its game path.
    std::map<std::string, LoadedClip> loader;
    size_t loader_bytes = 0;
    uint64_t uses = 0;
};

Module g;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    if (!g.diagnostics) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    platform::DebugPrintf("%s\n", text);
}

uint32_t Now() { return platform::GetClock().TimeMs(); }

bool ValidSlot(int slot, const char* operation) {
    if (slot >= 0 && slot < kAudioSlots) return true;
    Log("Warning, invalid segment #%d! (%s)", slot, operation);
    return false;
}

bool ValidPath(int audiopath) {
    if (audiopath >= 0 && audiopath < kAudioPaths) return true;
    Log("Warning, invalid audiopath #%d!", audiopath);
    return false;
}

bool SlotPlaying(int slot) {
    const Slot& s = g.slots[slot];
    if (slot == kMusicSlot) return s.music && mixer::MusicPlaying();
    return s.clip && mixer::Playing(slot);
}

void StopNow(int slot) {
    if (slot == kMusicSlot) mixer::HaltMusic();
    else mixer::Halt(slot);
}

void StopAtNextBeat(int slot) {
    // Beats are counted on the clock, not from the start of the music. At 1230 ms the wait is 500
    // - 230 = 270 ms; exactly on a beat it is a full 500.
    const int ms = int(kBeatMs - Now() % kBeatMs);
    if (slot == kMusicSlot) mixer::FadeOutMusic(ms);
    else mixer::HaltAfter(slot, ms);
}

void ApplyVolume(int slot, int volume, int pan) {
    float left = 1.0f, right = 1.0f;
    audio_gains(volume, pan, &left, &right);
    mixer::SetGains(slot, left, right);
}

// Drops what the loader keeps beyond its budget, oldest first, never a
// sound a slot holds.
void CollectGarbage() {
    while (g.loader_bytes > kLoaderBytes) {
        auto oldest = g.loader.end();
        for (auto it = g.loader.begin(); it != g.loader.end(); ++it) {
            bool held = false;
            // A clip counts as held while a slot points to it, even if it has finished playing,
            // since the slot could be played again.
            for (const Slot& s : g.slots) held = held || s.clip == it->second.clip;
            if (!held && (oldest == g.loader.end() || it->second.last_use < oldest->second.last_use)) oldest = it;
        }
        // Every remaining clip is held, so the loader stays over its budget instead of pulling one
        // from under a slot.
        if (oldest == g.loader.end()) return;
        // The size has to be asked for before the clip is freed.
        g.loader_bytes -= mixer::ClipBytes(oldest->second.clip);
        mixer::FreeClip(oldest->second.clip);
        g.loader.erase(oldest);
    }
}

mixer::Clip* LoadClip(const std::string& path, std::string* error) {
    auto it = g.loader.find(path);
    if (it == g.loader.end()) {
        // A failed load is not remembered, so the next request tries the file again.
        mixer::Clip* clip = mixer::LoadClip(path, platform::PathScope::Data, error);
        if (!clip) return nullptr;
        it = g.loader.emplace(path, LoadedClip{clip, 0}).first;
        g.loader_bytes += mixer::ClipBytes(clip);
    }
    // Cached and fresh clips are both stamped here, which makes this the most recently used one.
    it->second.last_use = ++g.uses;
    return it->second.clip;
}

void FreeLoader() {
    for (auto& [path, loaded] : g.loader) mixer::FreeClip(loaded.clip);
    g.loader.clear();
    g.loader_bytes = 0;
}

// The first slot of first .. last - 1 that is empty, or that started over a
// second ago and has stopped; else, when stealing, the one started first.
int FreeSlot(int first, int last, bool steal) {
    const uint32_t now = Now();
    int oldest = first;
    uint32_t oldest_tick = UINT32_MAX;
    for (int i = first; i < last; ++i) {
        const AudioSlotRecord& r = g.slots[i].record;
        // The unsigned subtraction stays right when the millisecond clock wraps: a start at
        // 4294967000 and a now of 705 are 1001 ms apart. The one-second wait keeps a sound that
        // has only just been started from losing its slot.
        if (!r.loaded || (now - r.start_tick > kFreeAfterMs && !SlotPlaying(i))) return i;
        if (r.start_tick < oldest_tick) {
            oldest_tick = r.start_tick;
            oldest = i;
        }
    }
    return steal ? oldest : kNoSlot;
}

std::string Folder(const char* folder) {
    std::string f = folder ? folder : "";
    if (f.size() > kMaxFolder) f.resize(kMaxFolder);
    return f;
}

}  // namespace

// Turns volume and pan, in hundredths of a decibel, into linear gains. A positive pan lowers the
// left side and a negative one the right; neither side is raised. Volume -1200 with pan 600 gives
// -1800 on the left, a gain of about 0.126, and -1200 on the right, about 0.251.
void audio_gains(int volume, int pan, float* left, float* right) {
    auto gain = [](int db100) { return db100 < kSilentBelow ? 0.0f : float(std::pow(10.0, db100 / 2000.0)); };
    *left = gain(volume + std::min(0, -pan));
    *right = gain(volume + std::min(0, pan));
}

int open_audio(platform::Window* window, int channel_count, const char* music_folder, const char* effects_folder,
               const char* music_file, int diagnostics) {
    // Opening again first releases the previous sounds and mixer, since the slots are reset below.
    if (g.open) close_audio();
    g.diagnostics = diagnostics != 0;
    Log("Begin open_audio()");
    g.window = window;
    g.channels = std::clamp(channel_count, kMinChannels, kMaxChannels);
    for (Slot& s : g.slots) s = Slot{};
    g.slots_2d = k2dSlots;
    if (!music_folder || !*music_folder || !effects_folder || !*effects_folder) {
        Log("...open_audio() failed, no paths");
        return 0;
    }
    g.music_folder = Folder(music_folder);
    g.effects_folder = Folder(effects_folder);
    // Lists g.music_folder, so the folder must be stored first. Having no music files fails the
    // whole opening before the mixer is touched.
    g.music_files = get_number_of_music_files();
    if (g.music_files == 0) {
        Log("...open_audio() failed, no music files found.");
        return 0;
    }
    std::string error;
    g.mixer_open = mixer::Open(&error);
    if (!g.mixer_open) {
        close_audio();
        Log("open_audio() failed, could not init music manager.");
        Log("open_audio() - %s", error.c_str());
        return 0;
    }
    // Audiopath 0 is the music stream and the interface channels; each of
    // the others is a mixer channel with its own gains.
    for (int i = 1; i < g.channels; ++i) {
        mixer::SetGains(i, 1.0f, 1.0f);
        Log("open_audio() succesfully created audiopath #%d.", i);
        Log("open_audio() succesfully retrieved s3d buffer #%d.", i);
    }
    // Must be set before play_music, which does nothing while the module is closed. A failure of
    // that music does not change the result.
    g.open = true;
    Log("...open_audio() succeeded.");
    Log("......1 music channel available.");
    Log("......%d 2d channels available.", g.slots_2d);
    Log("......%d 3d channels available.", g.channels - 1);
    if (music_file) play_music(music_file);
    return 1;
}

int close_audio() {
    if (!g.open && !g.mixer_open) return 0;
    Log("Begin close_audio().");
    // Slots are stopped and emptied before FreeLoader, because they borrow its clips and the mixer
    // may still be playing them. The mixer itself closes last.
    for (int i = 0; i < kAudioSlots; ++i) {
        Slot& s = g.slots[i];
        if (s.music) {
            mixer::HaltMusic();
            mixer::FreeMusic(s.music);
        } else if (s.clip) {
            mixer::Halt(i);
        }
        s = Slot{};
    }
    FreeLoader();
    if (g.mixer_open) mixer::Close();
    g.mixer_open = false;
    g.open = false;
    g.music_started = false;
    Log("...close_audio() succeeded.");
    return 1;
}

int get_number_of_music_files() {
    const std::vector<std::string> files =
        platform::ListFolder(g.music_folder + "\\music*.wav", platform::PathScope::Data);
    for (const std::string& f : files) Log("get_number_of_music_files() located file %s.", f.c_str());
    Log("...get_number_of_music_files() located %d music files.", int(files.size()));
    return int(files.size());
}

int load_segment_wav_file(const char* folder, const char* file_name, int slot, int audiopath) {
    if (!g.open || !ValidSlot(slot, "load_segment_wav_file") || !ValidPath(audiopath)) return 0;
    const std::string path = std::string(folder ? folder : "") + "\\" + (file_name ? file_name : "");
    Log("Loading segment #%d with %s.", slot, path.c_str());
    // Stops the old sound and drops its clip but keeps a music pointer, which is freed just below
    // now that nothing plays it.
    clear_segment(slot);
    Slot& s = g.slots[slot];
    if (s.music) {
        mixer::FreeMusic(s.music);
        s.music = nullptr;
    }
    s.clip = nullptr;
    // Runs after the slot let go of its old clip, so that one may be evicted, and before the new
    // load, so the new clip cannot be evicted before the slot holds it.
    CollectGarbage();
    std::string error;
    if (slot == kMusicSlot) s.music = mixer::LoadMusic(path, platform::PathScope::Data, &error);
    else s.clip = LoadClip(path, &error);
    if (!s.music && !s.clip) {
        Log("Could not create segment #%d from %s.", slot, path.c_str());
        Log("load_segment_wav_file() - %s", error.c_str());
        return 0;
    }
    s.record.loaded = true;
    Log("...segment loaded");
    return 1;
}

int play_segment(int loop, int slot, int audiopath, int volume, int pan) {
    if (!g.open || !ValidSlot(slot, "play_segment") || !ValidPath(audiopath)) return 0;
    Slot& s = g.slots[slot];
    // Always set, also for full volume: a sound played at the camera must
    // not keep the attenuation of the slot's last sound.
    if (slot != kMusicSlot) ApplyVolume(slot, volume, slot < kFirst2dSlot ? pan : 0);
    const bool ok = slot == kMusicSlot ? mixer::PlayMusic(s.music, loop != 0) : mixer::Play(slot, s.clip, loop != 0);
    if (!ok) return 0;
    // The record changes only once the mixer has accepted the sound. For music, volume and pan are
    // recorded but not applied.
    s.record.start_tick = Now();
    s.record.volume = volume;
    s.record.pan = pan;
    Log("...segment playing.");
    return 1;
}

int update_segment(int slot, int volume, int pan, int keep) {
    if (!g.open || !ValidSlot(slot, "update_segment")) return 0;
    Slot& s = g.slots[slot];
    // Without keep the sound is only scheduled to stop; the slot stays loaded until it is cleared
    // or reused.
    if (!keep) {
        StopAtNextBeat(slot);
        return 1;
    }
    // Compares with the values last applied, not last requested, so slow drift still gets through.
    // From -600, a request for -630 is skipped, and -660 then differs by 60 and is applied.
    if (std::abs(volume - s.record.volume) <= kUnchangedBy && std::abs(pan - s.record.pan) <= kUnchangedBy) return 1;
    if (slot == kMusicSlot) {
        Log("Failed update segment #%d.", slot);
        return 0;
    }
    ApplyVolume(slot, volume, slot < kFirst2dSlot ? pan : 0);
    s.record.volume = volume;
    s.record.pan = pan;
    Log("updated segment #%d.", slot);
    return 1;
}

// Stops the slot and resets its record, which makes it free at once. The clip stays cached in the
// loader, and a music object stays until the next load or close_audio.
int clear_segment(int slot) {
    if (!g.open || !ValidSlot(slot, "clear_segment")) return 0;
    Slot& s = g.slots[slot];
    if (s.record.loaded) StopNow(slot);
    s.record = AudioSlotRecord{};
    s.clip = nullptr;
    return 1;
}

int play_music(const char* file_name) {
    if (!g.open) return 0;
    Log("play_music(%s)", file_name ? file_name : "");
    if (!load_segment_wav_file(g.music_folder.c_str(), file_name, kMusicSlot, 0)) {
        Log("...could not load music segment.");
        Log("...play_music() failed.");
        return 0;
    }
    if (!play_segment(1, kMusicSlot, 0, 0, 0)) {
        Log("...could not play music segment.");
        Log("...play_music() failed.");
        return 0;
    }
    g.music_started = true;
    Log("...play_music() succeeded.");
    return 1;
}

int stop_music() {
    if (!g.open) return 0;
    // Cleared so that keep_music_playing does not start the music again.
    g.music_started = false;
    return clear_segment(kMusicSlot);
}

bool is_music_playing() {
    if (!g.open || !g.music_started) return false;
    // For the first six seconds after a start the music counts as playing without asking the
    // mixer.
    if (Now() - g.slots[kMusicSlot].record.start_tick < kMusicGraceMs) return true;
    return SlotPlaying(kMusicSlot);
}

int keep_music_playing() {
    if (!g.open) return 0;
    // Restarts with this fixed file whatever was playing before. A failed restart leaves
    // music_started set, so a later call can try again.
    if (g.music_started && !is_music_playing()) return play_music("music0.wav");
    return 1;
}

int play_2d_sound(const char* file_name) {
    if (!g.open) return 0;
    // Does not steal: when all the 2d slots are busy the new sound is dropped.
    const int slot = FreeSlot(kFirst2dSlot, kFirst2dSlot + g.slots_2d, false);
    if (slot == kNoSlot) return 0;
    if (!load_segment_wav_file(g.effects_folder.c_str(), file_name, slot, 0)) return 0;
    return play_segment(0, slot, 0, 0, 0);
}

int play_3d_sound(const char* file_name, int distance, int pan, int loop, int steal) {
    if (!g.open) return 0;
    // Beyond 500 the volume would be under -6000, more than 60 dB down, so a one-shot is not worth
    // a slot. A loop is started anyway, since update_3d_sound can bring it nearer later.
    if (distance > 500 && !loop) return kNoSlot;
    const int slot = FreeSlot(1, g.channels, steal != 0);
    if (slot == kNoSlot) return kNoSlot;
    if (!load_segment_wav_file(g.effects_folder.c_str(), file_name, slot, slot)) return kNoSlot;
    // Each unit of distance costs 0.12 dB: a distance of 100 gives -1200, or 12 dB down.
    if (!play_segment(loop, slot, slot, distance * -12, pan)) return kNoSlot;
    return slot;
}

int update_3d_sound(int slot, int distance, int pan, int keep) {
    return update_segment(slot, distance * -12, pan, keep);
}

int stop_3d_sound(int slot) {
    if (!g.open || slot < 1 || slot >= g.channels) return 0;
    // Stops the sound but keeps the record, unlike clear_segment, so FreeSlot offers the slot
    // again only once a second has passed since its start.
    if (g.slots[slot].record.loaded) StopNow(slot);
    return 1;
}

bool is_segment_playing(int slot) {
    if (!g.open || !ValidSlot(slot, "is_segment_playing")) return false;
    return g.slots[slot].record.loaded && SlotPlaying(slot);
}

int stop_all_sounds() {
    if (!g.open) return 0;
    // Starts at 1 to leave the music playing.
    for (int i = 1; i < kAudioSlots; ++i) clear_segment(i);
    return 1;
}

bool audio_is_open() { return g.open; }
int audio_channel_count() { return g.channels; }
// Returns a copy, so callers cannot alter the slot; a number out of range gives a default record.
AudioSlotRecord audio_slot(int slot) {
    return slot >= 0 && slot < kAudioSlots ? g.slots[slot].record : AudioSlotRecord{};
}
