// sounds.h -- every sound file of the data set: 16-bit mono PCM WAV files of
// the music and effects folders, synthesised (and the radio lines spoken)
// the same way on every machine.
//
// One list names each file and how it is made. It holds the numbers of the
// sound-kind table, the sounds the weapon tables name, the aircraft, the
// engines, the ricochets and the hatch, hand to hand, the screens' clicks,
// the menu music and the two battle ambiences; a test checks that every
// number the game can ask for has its file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hgcontent/synth.h"

namespace content::sounds {

inline constexpr int kSampleRate = synth::kRate;

// A RIFF WAVE file: one "fmt " chunk (PCM, mono, 16 bits) and one "data" chunk.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int sample_rate);

// The click of the screens' buttons: a switch pressed and let go, about 50 ms.
std::vector<int16_t> ButtonClick();

struct SoundFile {
    std::string path;  // below the data folder, "Data/Effects/Snd101.wav"
    // Makes the samples; scratch is a folder for the speech program's files.
    std::function<bool(const std::string& scratch, std::vector<int16_t>* out)> make;
};
std::vector<SoundFile> SoundList();

// The sound numbers the game plays by number besides the kind table and the
// weapon tables: aircraft, engines, ricochets, the hatch, hand to hand.
std::vector<int> FixedSoundNumbers();

// Writes every file of the list.
bool WriteSounds(const std::string& out);

}  // namespace content::sounds
