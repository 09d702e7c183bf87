// speech.cpp
#include "hgcontent/speech.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/mathf.h"
#include "platform/paths.h"

namespace content::speech {

namespace {

// Turns a line of text into radio-sounding samples in two steps. Say writes the text to a scratch
// file, has espeak-ng render it to a WAV file and parses that into floats; Radio takes a wave,
// band-limits and overdrives it and adds static, touching no files. The two share no state, so a
// caller hands Say's output to Radio itself.
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The samples of a 16-bit mono WAV file at the synth's rate.
bool ReadWav(const std::string& bytes, synth::Wave* out) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    size_t at = 12;
    bool format_ok = false;
    // Each chunk is a four-byte name, a four-byte size and a body. The loop asks for all eight
    // header bytes, so Le32 stays inside the string.
    while (at + 8 <= bytes.size()) {
        const uint32_t size = Le32(bytes, at + 4);
        const size_t body = at + 8;
        const size_t have = bytes.size() - body;
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16 && have >= 16) {
            const int channels = uint8_t(bytes[body + 2]) | uint8_t(bytes[body + 3]) << 8;
            const uint32_t rate = Le32(bytes, body + 4);
            const int bits = uint8_t(bytes[body + 14]) | uint8_t(bytes[body + 15]) << 8;
            // Samples are taken only after a format chunk has passed here. Another rate is
            // refused, since nothing below resamples.
            format_ok = channels == 1 && rate == uint32_t(synth::kRate) && bits == 16;
        } else if (bytes.compare(at, 4, "data") == 0 && format_ok) {
            // A stream that could not seek back leaves the size unset: take what is there.
            const size_t n = std::min<size_t>(size, have) / 2;
            // Whole samples only: a size of 0xFFFFFFFF with 1001 bytes present gives 500 samples,
            // the odd byte dropped.
            out->resize(n);
            for (size_t i = 0; i < n; ++i) {
                const int16_t s = int16_t(uint16_t(uint8_t(bytes[body + 2 * i])) |
                                          uint16_t(uint8_t(bytes[body + 2 * i + 1])) << 8);
                (*out)[i] = float(s) / 32768.0f;
            }
            return true;
        }
        if (size > have) return false;
        // Chunk bodies are padded to an even length, so a size of 27 moves on by 28.
        at = body + size + (size & 1u);
    }
    return false;
}

// Gives each call its own file names, also when several threads of this process share a scratch
// folder.
std::atomic<int> g_counter{0};

}  // namespace

bool Say(const std::string& text, const VoiceSpec& voice, const std::string& scratch, synth::Wave* out) {
    const int id = g_counter.fetch_add(1);
    const std::string base = scratch + "/speech" + std::to_string(id);
    const std::string text_file = base + ".txt", wav_file = base + ".wav";
    FILE* f = std::fopen(text_file.c_str(), "wb");
    if (!f) return false;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    // Our own constant texts and names: nothing from outside reaches the command.
    const std::string command = "espeak-ng -b 1 -v " + std::string(voice.voice) + " -p " +
                                std::to_string(voice.pitch) + " -s " + std::to_string(voice.speed) + " -w '" +
                                wav_file + "' -f '" + text_file + "'";
    const int status = std::system(command.c_str());
    std::string bytes;
    const bool read = status == 0 && platform::ReadWholeFile(wav_file, &bytes);
    // Both files go before the result is judged, so failed calls clean up too; removing a file
    // that was never made only returns false.
    std::filesystem::remove(text_file);
    std::filesystem::remove(wav_file);
    if (!read || !ReadWav(bytes, out)) {
        std::fprintf(stderr, "hgcontent: espeak-ng could not read \"%s\" (scripts/install-deps installs it)\n",
                     text.c_str());
        return false;
    }
    return true;
}

synth::Wave Radio(const synth::Wave& line, uint32_t seed) {
    using synth::Biquad;
    synth::Noise noise(seed);
    const int lead = synth::Samples(0.12f), tail = synth::Samples(0.15f);
    synth::Wave voice = line;
    // Brings each line to the same peak first, so a quiet recording is overdriven as hard as a
    // loud one.
    synth::Normalise(voice, 1.0f);
    Biquad low = Biquad::HighPass(350.0f), high = Biquad::LowPass(2800.0f), presence = Biquad::BandPass(1600.0f, 1.0f);
    synth::Wave w(size_t(lead) + voice.size() + size_t(tail), 0.0f);
    Biquad hiss = Biquad::BandPass(2400.0f, 0.5f);
    for (size_t i = 0; i < w.size(); ++i) {
        float v = 0.0f;
        if (i >= size_t(lead) && i < size_t(lead) + voice.size()) {
            // The gain pushes the voice into the clipping below, which keeps it inside -1 .. 1: a
            // filtered value of 1.8 leaves as 1.8 / 2.8, about 0.64.
            v = voice[i - size_t(lead)] * 1.8f;
            v = high.Run(low.Run(v)) + 0.4f * presence.Run(v);
            // The set's overdrive: soft clipping.
            v = v / (1.0f + std::fabs(v));
        }
        w[i] = v + 0.05f * hiss.Run(noise.Next());
    }
    // The squelch: a burst of static as the key opens and as it closes.
    auto burst = [&](size_t at, int len) {
        // Draws from the same generator as the hiss, so the order of the loop and the two bursts
        // decides the samples a seed gives.
        for (int i = 0; i < len && at + size_t(i) < w.size(); ++i)
            w[at + size_t(i)] += 0.35f * noise.Next() * (1.0f - float(i) / float(len));
    };
    burst(0, synth::Samples(0.04f));
    // Starts 0.05 s after the voice and lasts 0.06 s, which fits in the 0.15 s tail.
    burst(size_t(lead) + voice.size() + size_t(synth::Samples(0.05f)), synth::Samples(0.06f));
    synth::FadeOut(w, synth::Samples(0.01f));
    synth::Normalise(w, 0.8f);
    return w;
}

}  // namespace content::speech
