// speech.h -- spoken radio lines: espeak-ng reads the text, then the line
// goes through a field radio (a narrow band, a little overdrive, static and
// the squelch clicks at both ends).
//
// espeak-ng is deterministic: the same version reads the same text into the
// same samples on every run, and scripts/install-deps installs the one
// Debian ships, so the generated lines are the same on every machine set up
// by it.
#pragma once
#include <cstdint>
#include <string>

#include "hgcontent/synth.h"

namespace content::speech {

struct VoiceSpec {
    const char* voice;  // espeak-ng voice and variant, "en-us+m3", "de+m2"
    int pitch;          // 0 .. 99
    int speed;          // words a minute
};

// The text read by espeak-ng at the synth's rate; false with a message on
// standard error when the program is missing or fails. scratch names a
// folder for the program's files.
bool Say(const std::string& text, const VoiceSpec& voice, const std::string& scratch, synth::Wave* out);
// The line as heard over the radio.
synth::Wave Radio(const synth::Wave& line, uint32_t seed);

}  // namespace content::speech
