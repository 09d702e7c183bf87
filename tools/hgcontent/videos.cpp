// videos.cpp -- the scenes of the videos and their sound.
#include "hgcontent/videos.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "hgcontent/sound_recipes.h"
#include "hgcontent/synth.h"
#include "hgcontent/typeface.h"
#include "platform/mathf.h"
#include "platform/video.h"
#include "hgcontent/curves.h"

namespace content::videos {

namespace {

using synth::Wave;

// RenderText opens these absolute paths. If one cannot be opened, the error is printed and the
// mask stays empty, so the video is still made, only without that line of text.
constexpr const char* kTitleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
constexpr const char* kTextFont = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// The house colours: the message box's steel and khaki.
constexpr uint32_t kVideoKhaki = 0xC8B47A, kSteelLight = 0x9AA0A6, kSteelDark = 0x4E5358;

// The weight k runs from 0 to 256 rather than 255, so both ends are exact: t = 0 gives a and t = 1
// gives b. With t = 0.5, k is 128, and a channel going from 0 to 255 becomes (255 * 128 + 128) >>
// 8 = 128. The top byte of both inputs is ignored and the result is opaque, which is why colours
// here may be written without alpha.
uint32_t MixColour(uint32_t a, uint32_t b, float t) {
    const uint32_t k = uint32_t(std::clamp(t, 0.0f, 1.0f) * 256.0f + 0.5f), j = 256 - k;
    // Red and blue together, then green: eight bits of weight each.
    const uint32_t rb = ((a & 0xFF00FFu) * j + (b & 0xFF00FFu) * k + 0x800080u) >> 8 & 0xFF00FFu;
    const uint32_t g = ((a & 0xFF00u) * j + (b & 0xFF00u) * k + 0x8000u) >> 8 & 0xFF00u;
    return 0xFF000000u | rb | g;
}

using curves::SmoothStep;

// Borrows the caller's pixels, which must already hold kWidth x kHeight entries. At checks
// nothing; Blend drops points outside the frame, and the other methods clip their loops before
// they use At.
struct FrameCanvas {
    std::vector<uint32_t>& px;
    uint32_t& At(int x, int y) { return px[size_t(y) * kWidth + size_t(x)]; }
    void Blend(int x, int y, uint32_t c, float a) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || a <= 0.0f) return;
        At(x, y) = MixColour(At(x, y), c, a);
    }
    void VerticalGradient(uint32_t top, uint32_t bottom, int y0, int y1) {
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y) {
            // Measured from the y0 passed in, not the clipped one, so a gradient that starts above
            // the frame keeps its colours in place. The divisor is at least 1 for an empty span.
            const uint32_t c = MixColour(top, bottom, float(y - y0) / float(std::max(1, y1 - y0)));
            for (int x = 0; x < kWidth; ++x) At(x, y) = c;
        }
    }
    // A disc with a soft edge one pixel wide.
    void Disc(float cx, float cy, float r, uint32_t c, float alpha) {
        for (int y = std::max(0, int(cy - r - 1)); y <= std::min(kHeight - 1, int(cy + r + 1)); ++y) {
            for (int x = std::max(0, int(cx - r - 1)); x <= std::min(kWidth - 1, int(cx + r + 1)); ++x) {
                const float d = std::sqrt((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy));
                // Coverage falls from 1 at half a pixel inside the radius to 0 half a pixel
                // outside it. For r = 24, a pixel at distance 24 gets half of alpha.
                Blend(x, y, c, alpha * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
            }
        }
    }
    // The right and bottom edges are exclusive: x0 = 10, x1 = 12 fills columns 10 and 11.
    void Rect(int x0, int y0, int x1, int y1, uint32_t c, float alpha) {
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) Blend(x, y, c, alpha);
    }
    // Land below a skyline: height(x) gives the top of the land at column x.
    template <class F>
    void Land(F height, uint32_t top, uint32_t bottom) {
        // Colours by depth below the skyline, reaching bottom after 120 rows and staying there,
        // since MixColour clamps its weight. One table serves every column, so the shading follows
        // the shape of the hill.
        uint32_t shade[kHeight];
        for (int i = 0; i < kHeight; ++i) shade[i] = MixColour(top, bottom, float(i) / 120.0f);
        for (int x = 0; x < kWidth; ++x) {
            // The fraction softens the skyline: a height of 250.3 blends row 250 with 0.7 of the
            // land colour, and the rows from 251 down are solid. A height above the frame is held
            // at row 0, and a column whose land starts below the frame is skipped.
            const float h = std::max(0.0f, height(float(x)));
            const int y0 = int(h);
            if (y0 >= kHeight) continue;
            Blend(x, y0, shade[0], 1.0f - (h - float(y0)));
            for (int y = y0 + 1; y < kHeight; ++y) At(x, y) = shade[y - y0];
        }
    }
    // Darkens whatever is already in the frame, so it has to come after all other drawing. At 0
    // the frame is black; at 1 or more it is left alone.
    void Fade(float brightness) {
        if (brightness >= 1.0f) return;
        for (uint32_t& p : px) p = MixColour(0xFF000000u, p, brightness);
    }
};

// Text as coverage, drawn once and blended into frames.
struct TextMask {
    // Both stay 0 when the font could not be opened, and DrawText then loops over nothing.
    int width = 0, height = 0;
    std::vector<uint8_t> cover;
};

// Works in two passes: the glyphs are rendered first to add up their advances, and only then can
// the mask be sized and filled. Each byte of the text is one character, so multi-byte encodings
// are not decoded.
TextMask RenderText(const std::string& text, const char* font_path, float pixel_height) {
    TextMask m;
    Typeface face;
    std::string error;
    if (!face.Open(font_path, int(pixel_height + 0.5f), &error)) {
        std::fprintf(stderr, "hgcontent: %s\n", error.c_str());
        return m;
    }
    std::vector<GlyphImage> glyphs;
    int width = 0;
    for (unsigned char c : text) {
        GlyphImage g;
        face.Render(c, &g);
        width += g.advance;
        glyphs.push_back(std::move(g));
    }
    // Two spare pixels on each side, matched by the pen starting at 2 and the baseline lying 2
    // below the ascent.
    m.width = width + 4;
    m.height = face.Ascent() + face.Descent() + 4;
    m.cover.assign(size_t(m.width) * size_t(m.height), 0);
    const int baseline = face.Ascent() + 2;
    int pen = 2;
    for (const GlyphImage& g : glyphs) {
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                // g.left moves the glyph from the pen and g.top is its height above the baseline.
                // Parts that reach past the margin are cut off instead of written outside the
                // mask.
                const int mx = pen + g.left + x, my = baseline - g.top + y;
                if (mx < 0 || my < 0 || mx >= m.width || my >= m.height) continue;
                uint8_t& cell = m.cover[size_t(my) * size_t(m.width) + size_t(mx)];
                // The larger value wins, so where the boxes of two glyphs overlap, the empty
                // corner of one does not erase the other and the sum cannot overflow a byte.
                cell = std::max(cell, g.coverage[size_t(y) * size_t(g.width) + size_t(x)]);
            }
        }
        pen += g.advance;
    }
    return m;
}

// The text centred on x, its top at y, with a dark shadow.
void DrawText(FrameCanvas& c, const TextMask& m, int cx, int y, uint32_t colour, float alpha) {
    const int x0 = cx - m.width / 2;
    // The shadow goes first, three pixels right and down at 60 percent, so that the letters cover
    // it.
    for (int pass = 0; pass < 2; ++pass) {
        const int off = pass == 0 ? 3 : 0;
        const uint32_t col = pass == 0 ? 0x101010u : colour;
        for (int j = 0; j < m.height; ++j)
            for (int i = 0; i < m.width; ++i)
                c.Blend(x0 + i + off, y + j + off, col,
                        alpha * (pass == 0 ? 0.6f : 1.0f) * float(m.cover[size_t(j) * size_t(m.width) + size_t(i)]) / 255.0f);
    }
}

float Seconds(int frame) { return float(frame) / float(kFps); }

// The flicker of a newsreel projector: every other frame a shade darker,
// wandering slowly, so no frame looks like the one before or after it.
float Flicker(int frame) {
    // With the sine between -1 and 1, even frames lie in 0.905 to 0.935 and odd ones in 0.95 to
    // 0.98. The ranges do not meet, so neighbouring frames always differ.
    return 0.92f + 0.045f * float(frame % 2) + 0.015f * synth::Sine(0.237f * float(frame) + 0.1f);
}

// Fades in and out in straight lines, each frame a step; in between, the
// flicker.
float FadeInOut(int frame, float in, float out_start, float end) {
    // All times are in seconds; in must be above 0 and end later than out_start, as both spans are
    // divisors. With in = 1, frame 0 is black and frame 15 has brightness 0.5. The flicker takes
    // over only once both ramps are at 1.
    const float t = Seconds(frame);
    const float fade = std::clamp(t / in, 0.0f, 1.0f) * std::clamp((end - t) / (end - out_start), 0.0f, 1.0f);
    return fade < 1.0f ? fade : Flicker(frame);
}

// ---- Sound -----------------------------------------------------------------

using curves::Hz;

// A brass note: seven harmonics, a soft attack, a little vibrato.
void Brass(Wave& w, int midi, float at_s, float len_s, float gain) {
    // Adds to what is in the wave, so chords are built by repeated calls, and stops at the end of
    // the wave if the note runs over.
    const int at = synth::Samples(at_s), n = synth::Samples(len_s);
    const float hz = Hz(midi);
    synth::Biquad f = synth::Biquad::LowPass(1800.0f, 0.9f);
    float phase = 0.0f;
    for (int i = 0; i < n && at + i < int(w.size()); ++i) {
        const float t = float(i) / float(kSoundRate);
        // The phase is summed sample by sample, so the vibrato (half a percent, five times a
        // second, after the first 0.2 s) bends the pitch without a jump in the waveform.
        phase += hz * (1.0f + (t > 0.2f ? 0.005f * synth::Sine(5.0f * t) : 0.0f)) / float(kSoundRate);
        float saw = 0.0f;
        // Each harmonic at 1/h of the strength approximates a sawtooth, which the low-pass filter
        // then dulls.
        for (int h = 1; h <= 7; ++h) saw += synth::Sine(phase * float(h)) / float(h);
        // The attack takes 0.06 s and the release the last 0.15 s. A note of 0.24 s thus holds
        // full level for only 0.03 s, and one shorter than 0.21 s would never reach it.
        const float env = std::min(1.0f, t / 0.06f) * std::min(1.0f, float(n - i) / float(synth::Samples(0.15f)));
        w[size_t(at + i)] += gain * f.Run(saw) * env;
    }
}

void Drum(Wave& w, float at_s, float gain, uint32_t seed) {
    synth::Noise noise(seed);
    const int at = synth::Samples(at_s), n = synth::Samples(0.5f);
    synth::Biquad f = synth::Biquad::LowPass(180.0f);
    float env = 1.0f, phase = 0.0f;
    const float k = synth::DecayFactor(0.12f);
    for (int i = 0; i < n && at + i < int(w.size()); ++i) {
        // The pitch slides from 70 Hz down towards 45 Hz over the half second, passing 57.5 Hz
        // midway.
        phase += (70.0f - 25.0f * float(i) / float(n)) / float(kSoundRate);
        w[size_t(at + i)] += gain * env * (synth::Sine(phase) + 0.4f * f.Run(noise.Next()));
        env *= k;
    }
}

// Normalise comes last so that the peak is set on the sound with its fades already applied.
void FinishSound(Wave& w, float peak) {
    synth::FadeIn(w, synth::Samples(0.02f));
    synth::FadeOut(w, synth::Samples(0.4f));
    synth::Normalise(w, peak);
}

// The length comes from the frame count, so sound and pictures end together: 120 frames are 4 s,
// or 88200 samples.
std::vector<int16_t> LogoSound(int frames) {
    Wave w(size_t(synth::Samples(Seconds(frames))), 0.0f);
    // A swelling D major chord over a soft roll.
    for (int m : {50, 57, 62, 66, 69}) Brass(w, m, 0.3f, 3.0f, 0.18f);
    // Ten strokes from 0.1 s to 0.82 s, rising in gain from 0.05 to 0.23. Each has its own noise
    // seed, so the strokes are not copies of one another.
    for (int k = 0; k < 10; ++k) Drum(w, 0.1f + 0.08f * float(k), 0.05f + 0.02f * float(k), 40u + uint32_t(k));
    Drum(w, 1.0f, 0.5f, 99);
    // Echoes go in before FinishSound, so their tails are part of the final fade and level.
    synth::Echoes(w, {0.15f, 0.32f}, {0.25f, 0.12f}, 2000.0f);
    FinishSound(w, 0.8f);
    return synth::Pcm(w);
}

std::vector<int16_t> IntroSound(int frames) {
    Wave w(size_t(synth::Samples(Seconds(frames))), 0.0f);
    Wave wind = recipes::Birds(5);
    synth::AddAt(w, wind, 0, 0.5f);
    Wave boom = recipes::Explosion(7, 0.7f, true);
    // One explosion is made and mixed in twice, the second time quieter.
    synth::AddAt(w, boom, synth::Samples(1.2f), 0.5f);
    synth::AddAt(w, boom, synth::Samples(2.9f), 0.35f);
    // The theme's opening bars under the title.
    const int melody[] = {62, 69, 69, 67, 65, 64, 62};
    const float beats[] = {1, 1, 1.5f, 0.5f, 1, 1, 2};
    // A beat is half a second. The seven notes add up to 8 beats, so the tune runs from 3.5 s to
    // 7.5 s and is over before the closing fade begins at 7.6 s of the 8 s clip.
    float t = 3.5f;
    for (int i = 0; i < 7; ++i) {
        // Notes sound for 95 percent of their time, leaving a small gap before the next: 1.5 beats
        // give 0.7125 s of sound in a 0.75 s slot.
        Brass(w, melody[i], t, beats[i] * 0.5f * 0.95f, 0.3f);
        t += beats[i] * 0.5f;
    }
    for (int m : {50, 57, 62}) Brass(w, m, 3.5f, 4.0f, 0.1f);
    FinishSound(w, 0.8f);
    return synth::Pcm(w);
}

// level runs from 0, major defeat, to 4, major victory, the same order as the tables in Result.
std::vector<int16_t> ResultSound(int frames, int level, uint32_t seed) {
    Wave w(size_t(synth::Samples(Seconds(frames))), 0.0f);
    if (level >= 3) {
        // A fanfare: the major arpeggio, longer for the major victory.
        const int notes[] = {62, 66, 69, 74, 69, 74};
        // Level 3 stops at the first 74; level 4 goes on to 69 and 74 again. The last note is held
        // for 1.2 s, ending at 2.15 s or 2.65 s, inside the 3 s clip.
        const int count = level == 4 ? 6 : 4;
        for (int i = 0; i < count; ++i) Brass(w, notes[i], 0.2f + 0.25f * float(i), i == count - 1 ? 1.2f : 0.24f, 0.3f);
        for (int m : {50, 57}) Brass(w, m, 0.2f + 0.25f * float(count - 1), 1.2f, 0.12f);
        Drum(w, 0.2f, 0.4f, seed);
    } else if (level == 2) {
        for (int k = 0; k < 6; ++k) Drum(w, 0.3f + 0.3f * float(k), 0.25f, seed + uint32_t(k));
        Brass(w, 57, 0.4f, 1.6f, 0.15f);
        Brass(w, 62, 0.4f, 1.6f, 0.15f);
    } else {
        // Low, minor and slow, with the battle still rumbling.
        const int notes[] = {50, 53, 48, 45};
        // A major defeat plays the same four notes an octave, 12 semitones, lower.
        for (int i = 0; i < 4; ++i) Brass(w, notes[i] - (level == 0 ? 12 : 0), 0.3f + 0.55f * float(i), 0.6f, 0.3f);
        Wave boom = recipes::Explosion(seed, 0.8f, true);
        synth::AddAt(w, boom, synth::Samples(0.6f), 0.4f);
        if (level == 0) synth::AddAt(w, boom, synth::Samples(1.7f), 0.3f);
    }
    synth::Echoes(w, {0.13f, 0.29f}, {0.25f, 0.12f}, 1800.0f);
    FinishSound(w, 0.8f);
    return synth::Pcm(w);
}

// ---- Pictures --------------------------------------------------------------

void DrawBadge(FrameCanvas& c, float cx, float cy, float alpha, float shine) {
    // The steel plate of radius 119 is drawn over this disc, leaving a khaki rim 9 pixels wide.
    c.Disc(cx, cy, 128.0f, kVideoKhaki, alpha);
    for (int y = int(cy) - 118; y <= int(cy) + 118; ++y) {
        for (int x = int(cx) - 118; x <= int(cx) + 118; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 119.0f) continue;
            uint32_t steel = MixColour(kSteelLight, kSteelDark, (dy + 118.0f) / 236.0f);
            // A band of light crosses the plate.
            const float band = std::fabs((dx + dy * 0.5f) - (shine * 420.0f - 210.0f));
            // As shine goes from 0 to 1, the middle of the band moves from -210 to 210. On the
            // plate dx + dy * 0.5 stays within about 133 either way, so with its half width of 30
            // the band is off the plate at both ends.
            if (band < 30.0f) steel = MixColour(steel, 0xF0F0F0u, 0.35f * (1.0f - band / 30.0f));
            c.Blend(x, y, steel, alpha * std::clamp(119.0f - d + 0.5f, 0.0f, 1.0f));
        }
    }
    // Three bushes of a hedgerow on a ground line.
    const float bushes[3][3] = {{-52, 22, 38}, {0, 8, 50}, {52, 22, 38}};
    for (const auto& b : bushes) {
        c.Disc(cx + b[0], cy + b[1], b[2], 0x2E4A22u, alpha);
        // A smaller, lighter disc up and to the left makes the bush look lit from that side.
        c.Disc(cx + b[0] - b[2] * 0.3f, cy + b[1] - b[2] * 0.35f, b[2] * 0.45f, 0x4C6E36u, alpha);
    }
    // Drawn last to hide the round undersides of the bushes, which reach at most 60 below the
    // centre.
    c.Rect(int(cx) - 100, int(cy) + 52, int(cx) + 100, int(cy) + 62, 0x3B2F1Eu, alpha);
}

Clip Logo() {
    Clip clip;
    clip.name = "ngi-logo long.avi";
    clip.frames = 4 * kFps;
    // The draw function outlives this call, so it holds the masks by shared pointer; copies of the
    // clip then share them, and the text is rendered once, not for every frame.
    auto title = std::make_shared<TextMask>(RenderText("HEDGEROW", kTitleFont, 64.0f));
    auto sub = std::make_shared<TextMask>(RenderText("INTERACTIVE", kTextFont, 26.0f));
    const int frames = clip.frames;
    clip.draw = [title, sub, frames](int f, std::vector<uint32_t>& px) {
        FrameCanvas c{px};
        c.VerticalGradient(0x06080Au, 0x15181Cu, 0, kHeight);
        const float t = Seconds(f), end = Seconds(frames);
        DrawBadge(c, 320.0f, 190.0f, 1.0f, SmoothStep(1.0f, 2.4f, t));
        DrawText(c, *title, 320, 335, kVideoKhaki, 1.0f);
        DrawText(c, *sub, 320, 408, 0xB0B4B8u, SmoothStep(0.8f, 1.8f, t));
        c.Fade(FadeInOut(f, 1.0f, end - 0.7f, end));
    };
    clip.sound = LogoSound(clip.frames);
    return clip;
}

Clip Intro() {
    Clip clip;
    clip.name = "HGRIntro.avi";
    clip.frames = 8 * kFps;
    auto title = std::make_shared<TextMask>(RenderText("HEDGEROW", kTitleFont, 80.0f));
    auto sub = std::make_shared<TextMask>(RenderText("Normandy, June 1944", kTextFont, 30.0f));
    const int frames = clip.frames;
    clip.draw = [title, sub, frames](int f, std::vector<uint32_t>& px) {
        FrameCanvas c{px};
        const float t = Seconds(f), end = Seconds(frames);
        // One value from 0 to 1 over the first six seconds drives the sky, the sun's height and
        // the brightness of the land, so they change together.
        const float dawn = SmoothStep(0.0f, 6.0f, t);
        c.VerticalGradient(MixColour(0x0B1430u, 0x5E8CC8u, dawn), MixColour(0x7A3A28u, 0xF2C48Au, dawn), 0, 300);
        // The sun climbs out of the fields.
        const float sun_y = 330.0f - 90.0f * dawn;
        // Six nested discs, radius 60 down to 30, at 6 percent each: the glow builds up to about
        // 31 percent near the sun. At the start even the widest lies below row 270, behind the far
        // field, which is drawn later.
        for (int r = 60; r > 24; r -= 6) c.Disc(470.0f, sun_y, float(r), 0xFFE2A0u, 0.06f);
        c.Disc(470.0f, sun_y, 24.0f, 0xFFF0C8u, 1.0f);
        // Fields and hedgerows, nearer ones passing faster.
        const float layers[3][4] = {{250, 0.6f, 9.0f, 12}, {300, 1.4f, 14.0f, 20}, {370, 3.0f, 22.0f, 34}};
        const uint32_t tops[3] = {0x5B6E45, 0x4A6234, 0x3C5528};
        for (int l = 0; l < 3; ++l) {
            // The columns are base row, speed, wave height and hedge size. Speeds become 12, 28
            // and 60 pixels a second. The layers go from far to near, each covering the lower part
            // of the one before.
            const float base = layers[l][0], speed = layers[l][1] * 20.0f, wave = layers[l][2];
            const float shift = t * speed;
            c.Land([&](float x) { return base + wave * hgm::sin((x + shift) * 0.011f + float(l)); },
                   MixColour(tops[l], 0x202818u, 0.6f - 0.4f * dawn), MixColour(tops[l], 0x141A0Cu, 0.5f));
            // The hedge along the top of the field: a row of dark bumps.
            for (int k = -1; k < 12; ++k) {
                // The bumps are 64 pixels apart and the shift wraps at 64, so when the row jumps
                // back, each bump lands where its neighbour was and the motion looks unbroken.
                // Counting from -1 to 11 keeps both frame edges filled.
                const float hx = float(k) * 64.0f - std::fmod(shift, 64.0f) + 10.0f * float(l);
                // Must stay the same formula as the skyline passed to Land, or the hedge would
                // drift off the hilltop.
                const float hy = base + wave * hgm::sin((hx + shift) * 0.011f + float(l));
                c.Disc(hx, hy - layers[l][3] * 0.3f, layers[l][3] * 0.5f, MixColour(0x1E2E14u, 0x324A22u, dawn), 1.0f);
            }
        }
        DrawText(c, *title, 320, 70, kVideoKhaki, SmoothStep(3.0f, 4.5f, t));
        DrawText(c, *sub, 320, 165, 0xF0E8D8u, SmoothStep(4.5f, 5.8f, t));
        c.Fade(FadeInOut(f, 0.8f, end - 0.6f, end));
    };
    clip.sound = IntroSound(clip.frames);
    return clip;
}

// Stripes and stars, or the cross on field grey; waving, at a height.
void DrawFlag(FrameCanvas& c, int side, float t, float raise) {
    // A raise of 1 puts the flag's top at row 120; 0.25 leaves it at 232.5.
    const float pole_x = 470.0f, top = 120.0f + (1.0f - raise) * 150.0f;
    c.Rect(int(pole_x) - 3, 110, int(pole_x) + 3, 400, 0xB8B8B0u, 1.0f);
    c.Disc(pole_x, 108.0f, 6.0f, kVideoKhaki, 1.0f);
    const int fw = 150, fh = 96;
    for (int x = 0; x < fw; ++x) {
        const float u = float(x) / float(fw);
        // The swing grows with u, so the cloth stays fixed at the pole and moves most at its free
        // end. The shade below uses the same angle, which ties light and dark to the folds.
        const float wave = 7.0f * u * hgm::sin(6.0f * u - 5.0f * t);
        const float shade = 0.85f + 0.15f * hgm::cos(6.0f * u - 5.0f * t);
        for (int y = 0; y < fh; ++y) {
            const float v = float(y) / float(fh);
            uint32_t col;
            if (side == 0) {
                // 0.54 of the height is rows 0 to 51, exactly the first seven of the thirteen
                // stripes, so the canton ends on a stripe's edge.
                const bool canton = u < 0.4f && v < 0.54f;
                if (canton) {
                    const bool star = (x % 12 > 4 && x % 12 < 8) && (y % 10 > 3 && y % 10 < 7);
                    col = star ? 0xF4F4F4u : 0x24306Eu;
                } else {
                    // Thirteen stripes numbered 0 to 12; the even ones are red, so both the top
                    // and the bottom stripe are.
                    col = (y * 13 / fh) % 2 == 0 ? 0xB22234u : 0xF4F4F4u;
                }
            } else {
                col = 0x6E7468u;
                const float du = std::fabs(u - 0.5f) * float(fw), dv = std::fabs(v - 0.5f) * float(fh);
                const bool arm = (du < 9.0f && dv < 34.0f) || (dv < 9.0f && du < 34.0f);
                // The rim is the arm widened by 4 pixels on every side. The arm lies wholly inside
                // it, so testing the rim first is enough.
                const bool rim = (du < 13.0f && dv < 38.0f) || (dv < 13.0f && du < 38.0f);
                if (rim) col = arm ? 0x141414u : 0xF0F0F0u;
            }
            c.Blend(int(pole_x) + 4 + x, int(top + float(y) + wave), MixColour(0xFF000000u, col, shade), 1.0f);
        }
    }
}

Clip Result(int side, int level) {
    // Indexed by side (0 or 1) and level (0 to 4) without a check. The order must match
    // VideoNames, because MakeClip finds side and level from a name's place there.
    static const char* const kFiles[2][5] = {
        {"AMMDefeat.avi", "AMDefeat.avi", "AMDraw.avi", "AMVictory.avi", "AMMVictory.avi"},
        {"GEMDefeat.avi", "GEDefeat.avi", "GEDraw.avi", "GEVictory.avi", "GEMVictory.avi"}};
    static const char* const kTexts[2][5] = {
        {"MAJOR DEFEAT", "DEFEAT", "DRAW", "VICTORY", "MAJOR VICTORY"},
        {"SCHWERE NIEDERLAGE", "NIEDERLAGE", "UNENTSCHIEDEN", "SIEG", "GROSSER SIEG"}};
    Clip clip;
    clip.name = kFiles[side][level];
    clip.frames = 3 * kFps;
    auto title = std::make_shared<TextMask>(RenderText(kTexts[side][level], kTitleFont, 56.0f));
    const int frames = clip.frames;
    clip.draw = [title, side, level, frames](int f, std::vector<uint32_t>& px) {
        FrameCanvas c{px};
        const float t = Seconds(f), end = Seconds(frames);
        static const uint32_t kSkyTop[5] = {0x2A0E0A, 0x3A1E16, 0x4A5058, 0x3C6EB4, 0x2E64C0};
        static const uint32_t kSkyLow[5] = {0xA04A22, 0xB06A3A, 0x9AA0A4, 0xB8D4EC, 0xE8D8A8};
        c.VerticalGradient(kSkyTop[level], kSkyLow[level], 0, 330);
        if (level >= 3) {
            for (int r = 56; r > 20; r -= 6) c.Disc(150.0f, 110.0f, float(r), 0xFFF0C0u, 0.07f);
            c.Disc(150.0f, 110.0f, 20.0f, 0xFFF8E0u, 1.0f);
        }
        c.Land([](float x) { return 320.0f + 12.0f * hgm::sin(x * 0.013f); }, 0x55673Cu, 0x2C3620u);
        c.Land([](float x) { return 390.0f + 8.0f * hgm::sin(x * 0.02f + 2.0f); }, 0x46582Eu, 0x222A16u);
        // Smoke over the field after a hard fight.
        if (level <= 2) {
            for (int k = 0; k < 5; ++k) {
                const float x0 = 60.0f + 110.0f * float(k);
                for (int p = 0; p < 7; ++p) {
                    // Seven puffs 30 apart fill the 210 pixel climb evenly. A puff has faded to
                    // nothing by the time it wraps to the ground, so the jump is not seen.
                    const float rise = std::fmod(t * 25.0f + float(p) * 30.0f, 210.0f);
                    c.Disc(x0 + 8.0f * hgm::sin(rise * 0.05f + float(k)), 330.0f - rise, 14.0f + rise * 0.12f,
                           level == 2 ? 0x8A8C8Eu : 0x3A3430u, 0.35f * (1.0f - rise / 210.0f));
                }
            }
        }
        DrawFlag(c, side, t, level == 4 ? 1.0f : level == 3 ? 0.9f : level == 2 ? 0.6f : 0.25f);
        DrawText(c, *title, 320, 40, level >= 3 ? kVideoKhaki : 0xE8E0D0u, SmoothStep(0.4f, 1.2f, t));
        c.Fade(FadeInOut(f, 0.4f, end - 0.4f, end));
    };
    // Gives each result its own seed, 500 to 504 for side 0 and 510 to 514 for side 1, so their
    // noise differs.
    clip.sound = ResultSound(clip.frames, level, 500u + uint32_t(side * 10 + level));
    return clip;
}

}  // namespace

// MakeClip relies on this order: two single clips, then five results for each side. "GEDraw.avi"
// has side 1 and level 2, so it sits at 2 + 5 + 2 = 9.
std::vector<std::string> VideoNames() {
    return {"ngi-logo long.avi", "HGRIntro.avi",   "AMMDefeat.avi", "AMDefeat.avi",  "AMDraw.avi",
            "AMVictory.avi",     "AMMVictory.avi", "GEMDefeat.avi", "GEDefeat.avi",  "GEDraw.avi",
            "GEVictory.avi",     "GEMVictory.avi"};
}

Clip MakeClip(const std::string& name) {
    if (name == "ngi-logo long.avi") return Logo();
    if (name == "HGRIntro.avi") return Intro();
    for (int side = 0; side < 2; ++side)
        for (int level = 0; level < 5; ++level)
            if (VideoNames()[size_t(2 + side * 5 + level)] == name) return Result(side, level);
    // This clip has no frames and an empty draw function, which must not be called.
    return Clip{};
}

bool WriteVideos(const std::string& out) {
    const std::vector<std::string> names = VideoNames();
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        // The shared counter hands each index to one thread, so a thread that finishes a short
        // clip simply takes the next name.
        for (size_t i = next++; i < names.size(); i = next++) {
            Clip clip = MakeClip(names[i]);
            platform::video::AviSpec spec;
            spec.width = kWidth;
            spec.height = kHeight;
            spec.fps = kFps;
            spec.sound_rate = kSoundRate;
            spec.quality = 2;
            std::string error;
            if (!platform::video::WriteAvi(out + "/Videos/" + clip.name, spec, clip.frames, clip.draw, clip.sound,
                                           &error)) {
                std::fprintf(stderr, "hgcontent: %s: %s\n", clip.name.c_str(), error.c_str());
                // A failure is only noted; the remaining videos are still written, and the caller
                // gets false at the end.
                ok = false;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work);
    // The threads use names, next, ok and out by reference, so all must be finished before this
    // function returns.
    for (std::thread& t : threads) t.join();
    return ok;
}

}  // namespace content::videos
