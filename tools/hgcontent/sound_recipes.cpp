// sound_recipes.cpp
#include "hgcontent/sound_recipes.h"

#include <algorithm>
#include <cmath>

#include "platform/mathf.h"
#include "hgcontent/curves.h"

namespace content::recipes {

using synth::Biquad;
using synth::DecayFactor;
using synth::kRate;
using synth::Noise;
using synth::Samples;
using synth::Sine;

namespace {

using curves::Hz;

// Noise through a filter, shaped by an attack and an exponential decay.
Wave FilteredBurst(Noise& noise, int n, Biquad filter, float attack_s, float tau_s) {
    // The filter arrives by value, so its state starts fresh for this burst. The noise arrives by
    // reference, so each burst draws on from where the last one stopped. Reordering the bursts
    // within a recipe therefore changes its samples, even with the same seed.
    Wave w(size_t(n), 0.0f);
    const float k = DecayFactor(tau_s);
    // At least one sample, because the ramp below divides by this count.
    const int attack = std::max(1, Samples(attack_s));
    float env = 1.0f;
    for (int i = 0; i < n; ++i) {
        // The ramp counts from i + 1. With an attack of 4 samples the gains are 0.25, 0.5, 0.75
        // and 1, so the burst starts near silence yet reaches full level inside the attack.
        const float a = i < attack ? float(i + 1) / float(attack) : 1.0f;
        w[size_t(i)] = filter.Run(noise.Next()) * env * a;
        // The decay waits for the attack to end, so the burst reaches its full level however short
        // tau_s is. The first sample after the ramp still has env at 1, since the factor is
        // applied after use.
        if (i >= attack) env *= k;
    }
    return w;
}

// A decaying tone gliding from f0 to f1.
Wave Thump(int n, float f0, float f1, float tau_s) {
    Wave w(size_t(n), 0.0f);
    const float k = DecayFactor(tau_s);
    float env = 1.0f, phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // Phase counts cycles and gathers one small step per sample, so the pitch can glide
        // without a jump in the wave. From 95 to 38 Hz, the step halfway through is that of 66.5
        // Hz.
        phase += (f0 + (f1 - f0) * t) / float(kRate);
        // The first 40 samples ramp up from 1/40 to avoid a click at the start. Unlike in
        // FilteredBurst, the decay already runs during this ramp.
        w[size_t(i)] = Sine(phase) * env * std::min(1.0f, float(i + 1) / 40.0f);
        env *= k;
    }
    return w;
}

// Sparse clicks of falling earth and stones after a blast.
void Debris(Wave& w, Noise& noise, int from, float seconds, float density, float gain) {
    const int n = Samples(seconds);
    Biquad f = Biquad::BandPass(1800.0f, 1.2f);
    // Stops at the end of the debris time or of the wave, whichever comes first, so a start beyond
    // the end adds nothing.
    for (int i = 0; i < n && from + i < int(w.size()); ++i) {
        // Falls from 1 towards 0 and is used twice, for the chance of a click and for its
        // loudness, so the debris both thins out and dies down.
        const float fall = 1.0f - float(i) / float(n);
        // Tested once per sample, hence the small densities. With a density of 0.004 the threshold
        // has sunk to 0.002 halfway through.
        if (noise.Unit() < density * fall) {
            const int len = 30 + noise.Below(120);
            const float g = gain * fall * (0.3f + 0.7f * noise.Unit());
            // Clicks are added to the wave and the outer loop moves on by a single sample, so they
            // can overlap. All of them share one filter, whose state carries over from click to
            // click.
            for (int j = 0; j < len && from + i + j < int(w.size()); ++j)
                w[size_t(from + i + j)] += f.Run(noise.Next()) * g * (1.0f - float(j) / float(len));
        }
    }
}

// A voice: a glottal pulse train through three vowel formants.
Wave Voice(Noise& noise, int n, const float* pitch, const float formants[3], float breath) {
    // Reads pitch[i] in Hz for each of the n samples, so the caller must supply at least n values.
    // No envelope is applied here; callers shape the result themselves.
    Biquad f1 = Biquad::BandPass(formants[0], 6.0f), f2 = Biquad::BandPass(formants[1], 8.0f),
           f3 = Biquad::BandPass(formants[2], 10.0f);
    Wave w(size_t(n), 0.0f);
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        phase += pitch[i] / float(kRate);
        // The pulse below is defined over one cycle, so phase must stay between 0 and 1. It peaks
        // at phase 0.3, is back at zero by 0.6, drops at once to -0.6 and climbs to zero again at
        // 1.
        phase -= std::floor(phase);
        // A pulse that opens slowly and closes fast, rough at the edges.
        const float glottal = phase < 0.6f ? Sine(phase / 1.2f) : -0.6f * (1.0f - (phase - 0.6f) / 0.4f);
        const float source = glottal + breath * noise.Next();
        // The filters run side by side on the same source, not in a chain, so each contributes one
        // formant. The higher ones are mixed in more quietly.
        w[size_t(i)] = 1.0f * f1.Run(source) + 0.7f * f2.Run(source) + 0.35f * f3.Run(source);
    }
    return w;
}

}  // namespace

// Layers a short crack, a long filtered burst and a thump, all starting at sample 0, then adds
// echoes and settles the level. The seed feeds a local generator, so the same Shot gives the same
// wave.
Wave Gunshot(const Shot& s) {
    Noise noise(s.seed);
    const int n = Samples(s.length);
    Wave w(size_t(n), 0.0f);
    // The crack: bright noise gone within milliseconds.
    synth::AddAt(w, FilteredBurst(noise, Samples(0.03f), Biquad::HighPass(2500.0f), 0.0003f, 0.004f), 0, s.crack);
    // The report: a broad burst and the thump of the muzzle blast.
    const float bright = 1800.0f + 2600.0f * (1.0f - s.weight);
    // A heavier weapon sounds duller: the cutoff is 4400 Hz at weight 0, 3230 at 0.45 and 1800 at
    // 1.
    synth::AddAt(w, FilteredBurst(noise, n, Biquad::LowPass(bright), 0.0008f, s.body_tau), 0, 0.9f);
    // The pitch drops to body_hz from 1.6 times that, for instance from 224 to 140 Hz. Weight
    // raises the gain of this layer from 0.6 to 1.0.
    synth::AddAt(w, Thump(Samples(0.25f), s.body_hz * 1.6f, s.body_hz, s.body_tau * 1.4f), 0, 0.6f + 0.4f * s.weight);
    // The countryside answers.
    synth::Echoes(w, {0.09f, 0.21f, 0.38f}, {0.22f, 0.14f, 0.08f}, 900.0f);
    // Fading comes after the echoes so that their tails end quietly too.
    synth::FadeOut(w, Samples(0.05f));
    // The level is set last, once all layers and echoes are in, so the gains above matter only in
    // relation to each other.
    synth::Normalise(w, 0.85f);
    return w;
}

// One size value drives length, cutoff, decay and pitch together. At 0.45 the burst is cut at 1175
// Hz with a decay of 0.165 s, and the thump falls from 81.5 to 38 Hz. Sizes well above 1 would
// need new formulas, as the cutoff shrinks by 500 Hz per unit.
Wave Cannon(uint32_t seed, float size) {
    Noise noise(seed);
    const int n = Samples(1.6f + size);
    Wave w(size_t(n), 0.0f);
    synth::AddAt(w, FilteredBurst(noise, n, Biquad::LowPass(1400.0f - 500.0f * size), 0.001f, 0.12f + 0.1f * size), 0,
                 1.0f);
    synth::AddAt(w, Thump(Samples(0.8f), 95.0f - 30.0f * size, 38.0f, 0.18f + 0.1f * size), 0, 1.1f);
    synth::AddAt(w, FilteredBurst(noise, Samples(0.03f), Biquad::HighPass(3000.0f), 0.0002f, 0.005f), 0, 0.5f);
    // The last echo starts at 0.9 s, well inside the shortest length of 1.6 s at size 0.
    synth::Echoes(w, {0.12f, 0.3f, 0.55f, 0.9f}, {0.3f, 0.2f, 0.12f, 0.06f}, 500.0f);
    synth::FadeOut(w, Samples(0.2f));
    synth::Normalise(w, 0.9f);
    return w;
}

Wave Explosion(uint32_t seed, float size, bool far) {
    Noise noise(seed);
    const int n = Samples(1.4f + 1.6f * size);
    Wave w(size_t(n), 0.0f);
    // Near blasts darken with size, from 900 Hz down to 500. A far one is cut at 350 Hz whatever
    // its size, below the near range for sizes from 0 to 1.
    const float cut = far ? 350.0f : 900.0f - 400.0f * size;
    synth::AddAt(w, FilteredBurst(noise, n, Biquad::LowPass(cut, 0.9f), 0.004f, 0.25f + 0.45f * size), 0, 1.0f);
    synth::AddAt(w, Thump(Samples(1.0f), 70.0f - 25.0f * size, 28.0f, 0.3f + 0.3f * size), 0, 1.2f);
    // Distance takes away the sharp parts, so a far blast gets neither the crack nor the debris.
    if (!far) {
        synth::AddAt(w, FilteredBurst(noise, Samples(0.05f), Biquad::HighPass(1500.0f), 0.0005f, 0.01f), 0, 0.5f);
        // Starts a quarter of a second after the blast. At size 1 it lasts 1.4 s and ends at 1.65
        // s of a 3 s wave, which leaves the echoes to finish alone.
        Debris(w, noise, Samples(0.25f), 0.6f + 0.8f * size, 0.004f, 0.35f);
    }
    synth::Echoes(w, {0.15f, 0.4f, 0.75f}, {0.3f, 0.18f, 0.1f}, 400.0f);
    synth::FadeOut(w, Samples(0.3f));
    synth::Normalise(w, 0.95f);
    return w;
}

Wave BulletImpact(uint32_t seed, bool heavy) {
    Noise noise(seed);
    const int n = Samples(heavy ? 0.35f : 0.25f);
    Wave w(size_t(n), 0.0f);
    synth::AddAt(w, FilteredBurst(noise, Samples(0.02f), Biquad::HighPass(3500.0f), 0.0002f, 0.003f), 0, 0.8f);
    // The dull body follows the bright snap by 4 ms, so the ear gets the hit first and the thud
    // after it. A heavy round has a lower cutoff and a longer decay.
    synth::AddAt(w, FilteredBurst(noise, n, Biquad::LowPass(heavy ? 900.0f : 1400.0f), 0.001f, heavy ? 0.06f : 0.035f),
                 Samples(0.004f), 1.0f);
    Debris(w, noise, Samples(0.02f), 0.2f, 0.01f, 0.2f);
    synth::FadeOut(w, Samples(0.03f));
    synth::Normalise(w, 0.7f);
    return w;
}

Wave SmokePop(uint32_t seed) {
    Noise noise(seed);
    const int n = Samples(2.5f);
    Wave w(size_t(n), 0.0f);
    synth::AddAt(w, Thump(Samples(0.15f), 180.0f, 90.0f, 0.03f), 0, 0.8f);
    // Made 0.05 s shorter than the wave because it is placed 0.05 s in, so both end together. The
    // long 0.15 s attack lets the smoke swell after the pop.
    Wave hiss = FilteredBurst(noise, n - Samples(0.05f), Biquad::BandPass(4500.0f, 0.8f), 0.15f, 0.9f);
    synth::AddAt(w, hiss, Samples(0.05f), 0.6f);
    synth::FadeOut(w, Samples(0.3f));
    synth::Normalise(w, 0.6f);
    return w;
}

Wave Whoosh(uint32_t seed, float seconds, float from_hz, float to_hz) {
    Noise noise(seed);
    const int n = Samples(seconds);
    Wave w(size_t(n), 0.0f);
    // Has no band until the loop tunes it. The test i % 64 == 0 holds at i = 0, so that happens
    // before the first sample runs through.
    Biquad f;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // The centre glides; new coefficients every 64 samples are smooth enough.
        if (i % 64 == 0) f.Retune(Biquad::BandPass(from_hz + (to_hz - from_hz) * t, 2.0f));
        // Half a sine cycle: silent at the start, full in the middle and back near zero at the
        // end. That is why no separate fades follow.
        const float env = Sine(0.5f * t);
        w[size_t(i)] = f.Run(noise.Next()) * env;
    }
    synth::Normalise(w, 0.6f);
    return w;
}

Wave Rocket(uint32_t seed) {
    Noise noise(seed);
    // Whoosh seeds its own generator, so the one above has not moved when the rumble is made. The
    // wave comes back already normalised to 0.6, and the rumble's gain of 0.7 is chosen against
    // that level.
    Wave w = Whoosh(seed, 1.6f, 900.0f, 2400.0f);
    synth::AddAt(w, FilteredBurst(noise, Samples(1.6f), Biquad::LowPass(600.0f), 0.02f, 0.6f), 0, 0.7f);
    // Adding the rumble changes the peak, so the level has to be set a second time.
    synth::Normalise(w, 0.85f);
    return w;
}

Wave Scuffle(uint32_t seed, bool long_fight) {
    Noise noise(seed);
    const int n = Samples(long_fight ? 1.6f : 0.6f);
    Wave w(size_t(n), 0.0f);
    const int hits = long_fight ? 6 : 2;
    for (int h = 0; h < hits; ++h) {
        // Dividing by hits + 1 leaves an empty slot at the end where the last blow can ring out.
        // In the long fight the blows are about 0.23 s apart, and the random shift of up to 0.05 s
        // cannot swap their order.
        const int at = h * n / (hits + 1) + noise.Below(kRate / 20);
        synth::AddAt(w, FilteredBurst(noise, Samples(0.12f), Biquad::LowPass(500.0f + 300.0f * noise.Unit()), 0.002f,
                                      0.03f),
                     at, 0.9f);
        synth::AddAt(w, Thump(Samples(0.1f), 140.0f, 70.0f, 0.025f), at, 0.6f);
        // Odd blows only, which gives one grunt in the short fight and three in the long one.
        if (h % 2 == 1) {
            // A grunt with each second blow.
            const int m = Samples(0.18f);
            std::vector<float> pitch(static_cast<size_t>(m));
            // The voice drops from 150 towards 110 Hz over the grunt.
            for (int i = 0; i < m; ++i) pitch[size_t(i)] = 150.0f - 40.0f * float(i) / float(m);
            const float ugh[3] = {550.0f, 1000.0f, 2400.0f};
            Wave grunt = Voice(noise, m, pitch.data(), ugh, 0.5f);
            // Voice starts and stops abruptly, so the grunt needs its own fades before it is mixed
            // in.
            synth::FadeIn(grunt, Samples(0.02f));
            synth::FadeOut(grunt, Samples(0.08f));
            synth::AddAt(w, grunt, at + Samples(0.03f), 0.5f);
        }
    }
    synth::FadeOut(w, Samples(0.05f));
    synth::Normalise(w, 0.7f);
    return w;
}

Wave EngineLoop(uint32_t seed, float firing_hz, float weight, bool moving) {
    Noise noise(seed);
    // Whole firing periods in about two seconds, and one period for the
    // crossfade, so the loop meets itself without a step.
    const float hz = moving ? firing_hz * 1.5f : firing_hz;
    // Rounded down to whole samples, so the true firing rate may be slightly above hz. The rate
    // must be positive, as it is the divisor.
    const int period = std::max(1, int(float(kRate) / hz));
    // The integer division has to come first: it drops the part period, and multiplying back gives
    // a whole number of firings. At 22050 samples a second and 28 Hz, the period is 787 and the
    // loop 56 of them, 44072 samples. Below half a firing a second the loop would come out as 0.
    const int loop = (2 * kRate / period) * period;
    // The crossfade spans eight periods. As loop is a multiple of period, the extra tail begins at
    // the same point of a firing as sample 0, so its pulses line up with those at the start.
    const int fade = period * 8;
    const int n = loop + fade;
    Wave w(size_t(n), 0.0f);
    Biquad body = Biquad::LowPass(220.0f + 180.0f * (1.0f - weight) + (moving ? 120.0f : 0.0f), 1.2f);
    Biquad rattle = Biquad::BandPass(1300.0f - 400.0f * weight, 1.5f);
    Biquad tracks = Biquad::BandPass(2600.0f, 3.0f);
    for (int i = 0; i < n; ++i) {
        // Runs from 0 to just under 1 in each firing. The pulse below has sunk to about a
        // thousandth by the end, so each push stands clear of the next.
        const float p = float(i % period) / float(period);
        // Each firing a sharp push that dies within the period.
        const float pulse = hgm::exp(-7.0f * p) * (1.0f + 0.15f * noise.Next());
        // The offset makes the pulse swing from about 1.4 down to -0.6 instead of staying on one
        // side of zero.
        float v = body.Run(pulse * 2.0f - 0.6f) * 1.4f;
        // Scaling the noise by the pulse makes the rattle come and go with each firing.
        v += 0.25f * rattle.Run(noise.Next() * pulse);
        // Heard only from moving vehicles with a weight above 0.3, swelling between silence and
        // full every 2756 samples. In other cases this noise value is not drawn, so the later
        // sequence differs as well.
        if (moving && weight > 0.3f) v += 0.12f * tracks.Run(noise.Next()) * (0.5f + 0.5f * Sine(float(i) / 2756.0f));
        w[size_t(i)] = v;
    }
    synth::LoopCrossfade(w, fade);
    synth::Normalise(w, moving ? 0.8f : 0.6f);
    return w;
}

Wave Aircraft(uint32_t seed, bool bomber) {
    Noise noise(seed);
    const float seconds = 7.0f;
    const int n = Samples(seconds);
    Wave w(size_t(n), 0.0f);
    Biquad drone = Biquad::LowPass(bomber ? 500.0f : 800.0f, 1.0f);
    Biquad air = Biquad::BandPass(900.0f, 0.7f);
    float phase = 0.0f;
    const float base = bomber ? 68.0f : 95.0f;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // Towards, over and away: louder, then the pitch falls as it passes.
        const float x = (t - 0.5f) * 6.0f;
        // x runs from -3 to 3, so this is 0.1 at both ends and 1 overhead.
        const float near = 1.0f / (1.0f + x * x);
        // About 1.114 on approach, 1 overhead and 0.886 going away. For the bomber's 68 Hz that is
        // a slide from roughly 76 to 60 Hz, steepest as it passes.
        const float doppler = 1.0f + 0.12f * (-x / std::sqrt(1.0f + x * x));
        phase += base * doppler / float(kRate);
        float saw = 0.0f;
        // Eight harmonics, each weaker by its number, approximate a sawtooth, which gives the
        // drone filter a rich tone to work on.
        for (int h = 1; h <= 8; ++h) saw += Sine(phase * float(h)) / float(h);
        // The small constant keeps the aircraft faintly audible far off: the gain is 0.15 at the
        // ends and 1.05 overhead.
        w[size_t(i)] = (drone.Run(saw) * 0.9f + 0.5f * air.Run(noise.Next())) * (0.05f + near);
    }
    synth::FadeIn(w, Samples(0.5f));
    synth::FadeOut(w, Samples(0.8f));
    synth::Normalise(w, 0.85f);
    return w;
}

Wave Ricochet(uint32_t seed, bool loud) {
    Noise noise(seed);
    const int n = Samples(0.6f);
    Wave w(size_t(n), 0.0f);
    synth::AddAt(w, FilteredBurst(noise, Samples(0.03f), Biquad::HighPass(2000.0f), 0.0002f, 0.004f), 0, 1.0f);
    // Each ricochet gets its own whine, starting at 3200 to 4000 Hz and falling towards 1100 to
    // 1400 Hz.
    const float f0 = 3200.0f + 800.0f * noise.Unit(), f1 = 1100.0f + 300.0f * noise.Unit();
    float phase = 0.0f, env = 1.0f;
    const float k = DecayFactor(0.18f);
    // The whine sets in 5 ms after the strike. Its envelope starts at full there, while the glide
    // is measured from the start of the wave.
    for (int i = Samples(0.005f); i < n; ++i) {
        const float t = float(i) / float(n);
        // Besides the glide, a 2 percent wobble 30 times a second makes the whine flutter like a
        // tumbling bullet.
        phase += (f0 + (f1 - f0) * t) * (1.0f + 0.02f * Sine(float(i) * 30.0f / float(kRate))) / float(kRate);
        w[size_t(i)] += 0.5f * Sine(phase) * env;
        env *= k;
    }
    synth::FadeOut(w, Samples(0.05f));
    synth::Normalise(w, loud ? 0.95f : 0.55f);
    return w;
}

Wave Clank(uint32_t seed) {
    Noise noise(seed);
    const int n = Samples(0.7f);
    Wave w(size_t(n), 0.0f);
    // Not whole multiples of the lowest (743 is about 2.4 times 310), so the tones fuse into
    // struck metal instead of a musical note.
    const float partials[5] = {310.0f, 743.0f, 1322.0f, 2117.0f, 3061.0f};
    for (int hit = 0; hit < 2; ++hit) {
        const int at = hit * Samples(0.09f);
        for (int p = 0; p < 5; ++p) {
            // Each tone is cut to n - at samples so that it ends with the wave. It starts slightly
            // off pitch and settles on its partial. Higher partials ring longer here, from 0.08 to
            // 0.24 s, but are mixed in more softly.
            Wave tone = Thump(n - at, partials[p] * (1.0f + 0.01f * noise.Next()), partials[p], 0.08f + 0.04f * p);
            synth::AddAt(w, tone, at, (hit ? 0.5f : 1.0f) / float(p + 1));
        }
        synth::AddAt(w, FilteredBurst(noise, Samples(0.04f), Biquad::BandPass(1500.0f, 0.8f), 0.0005f, 0.01f), at, 0.6f);
    }
    synth::FadeOut(w, Samples(0.05f));
    synth::Normalise(w, 0.8f);
    return w;
}

Wave Cry(uint32_t seed, bool death, float pitch_hz) {
    Noise noise(seed);
    const float seconds = death ? 1.1f + 0.3f * noise.Unit() : 0.55f + 0.2f * noise.Unit();
    const int n = Samples(seconds);
    std::vector<float> pitch(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // A sharp rise, a strained hold with a shake, then a fall.
        const float contour = t < 0.1f ? 0.8f + 3.0f * t : (t < 0.6f ? 1.1f : 1.1f - (t - 0.6f) * (death ? 1.2f : 0.7f));
        // The contour rises from 0.8 to 1.1 in the first tenth and holds until 0.6. It then falls
        // to 0.62 for a death or 0.82 for a wound. On top lies a 3 percent shake, seven times a
        // second.
        pitch[size_t(i)] = pitch_hz * contour * (1.0f + 0.03f * Sine(float(i) * 7.0f / float(kRate)));
    }
    const float ah[3] = {780.0f, 1250.0f, 2600.0f};
    const float uh[3] = {600.0f, 1050.0f, 2450.0f};
    Wave w = Voice(noise, n, pitch.data(), death ? ah : uh, death ? 0.35f : 0.5f);
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // Fades in over the first twentieth and out over the last three tenths. At t = 0.85, for
        // instance, the gain is half.
        w[size_t(i)] *= std::min(1.0f, t * 20.0f) * (t > 0.7f ? (1.0f - t) / 0.3f : 1.0f);
    }
    synth::Echoes(w, {0.12f}, {0.12f}, 1500.0f);
    synth::Normalise(w, 0.8f);
    return w;
}

// The pitch scales both ring tones, weight makes them ring longer, and release_at is the time in
// seconds of the second contact, with 0 for none.
Wave Click(uint32_t seed, float pitch, float release_at, float seconds, float weight) {
    Noise noise(seed);
    const int n = Samples(seconds);
    Wave w(size_t(n), 0.0f);
    // Adds to the wave instead of writing over it, so the release sounds on top of what still
    // rings from the press. A start at or beyond n adds nothing.
    auto contact = [&](int start, float gain, float p) {
        for (int i = start; i < n; ++i) {
            const float t = float(i - start) / float(kRate);
            const float attack = std::min(1.0f, float(i - start + 1) / 6.0f);
            const float burst = noise.Next() * hgm::exp(-t / 0.0012f);
            // Two ring tones, the higher one dying sooner. Going from weight 0 to 1 stretches
            // their decays from 4.5 to 8.5 ms and from 9 to 19 ms, and makes the lower tone
            // louder.
            const float ring = 0.55f * Sine(2650.0f * p * t) * hgm::exp(-t / (0.0045f + 0.004f * weight)) +
                               (0.3f + 0.4f * weight) * Sine(1180.0f * p * t) * hgm::exp(-t / (0.009f + 0.01f * weight));
            w[size_t(i)] += gain * attack * (burst + ring);
        }
    };
    contact(0, 1.0f, pitch);
    if (release_at > 0.0f) contact(Samples(release_at), 0.45f, pitch * 1.12f);
    synth::FadeOut(w, Samples(0.004f));
    synth::Normalise(w, 0.7f);
    return w;
}

Wave Beep(float hz, float seconds) {
    const int n = Samples(seconds);
    Wave w(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        // The pitch is constant, so the phase can be worked out straight from the sample number
        // with no running sum.
        const float ph = hz * float(i) / float(kRate);
        w[size_t(i)] = 0.8f * Sine(ph) + 0.15f * Sine(2.0f * ph);
    }
    synth::FadeIn(w, Samples(0.005f));
    synth::FadeOut(w, Samples(0.02f));
    synth::Normalise(w, 0.5f);
    return w;
}

Wave Static(uint32_t seed, float seconds) {
    Noise noise(seed);
    const int n = Samples(seconds);
    Wave w(size_t(n), 0.0f);
    Biquad band = Biquad::BandPass(2200.0f, 0.6f);
    for (int i = 0; i < n; ++i) {
        // Hiss with crackles.
        float v = band.Run(noise.Next()) * 0.6f;
        // A crackle is added after the band filter, so it stays a sharp single-sample spike above
        // the hiss.
        if (noise.Unit() < 0.004f) v += noise.Next() * 1.5f;
        w[size_t(i)] = v;
    }
    synth::FadeIn(w, Samples(0.01f));
    synth::FadeOut(w, Samples(0.03f));
    synth::Normalise(w, 0.55f);
    return w;
}

// The menu music: a march in D minor at 120 beats a minute, sixteen bars
// that loop (32 seconds): brass melody, strings, bass, snare and drum.
Wave MarchTheme() {
    constexpr float kBeat = 0.5f;
    const int beats = 64;
    const int n = Samples(kBeat * float(beats));
    Wave w(size_t(n), 0.0f);
    // A fixed seed, so the snare noise and with it the whole track come out the same on every run.
    Noise noise(1944);
    // Lengths are in beats. The melody's add up to 64, the same as the sixteen bars of
    // accompaniment; a change to one note must be balanced by another or the two drift apart.
    struct Note {
        int midi;
        float beats;
    };
    // D4 62, E4 64, F4 65, G4 67, A4 69, Bb4 70, C5 72, D5 74.
    const Note melody[] = {
        {62, 1}, {69, 1}, {69, 1.5f}, {67, 0.5f}, {65, 1}, {64, 1}, {62, 2}, {65, 1}, {69, 1}, {74, 1.5f}, {72, 0.5f},
        {69, 4}, {70, 1}, {69, 1}, {67, 1}, {65, 1}, {64, 1}, {65, 1}, {67, 2}, {69, 1}, {67, 1}, {65, 1}, {64, 1},
        {62, 4}, {65, 1}, {67, 1}, {69, 2}, {70, 1}, {72, 1}, {74, 2}, {72, 1}, {70, 1}, {69, 1}, {67, 1}, {69, 4},
        {74, 1}, {72, 1}, {70, 1}, {69, 1}, {67, 1}, {69, 1}, {70, 2}, {69, 1.5f}, {67, 0.5f}, {65, 1}, {64, 1},
        {62, 4},
    };
    // One chord a bar: its root and its third above (minor 3, major 4).
    const int roots[16] = {50, 45, 50, 45, 43, 48, 45, 50, 41, 46, 48, 45, 50, 43, 45, 50};
    // Read with roots by bar number. Bar 0 has root 50 and third 3, so the strings below play 62,
    // 65 and 69, a D minor chord.
    const int thirds[16] = {3, 4, 3, 4, 3, 4, 4, 3, 4, 4, 4, 4, 3, 3, 4, 3};

    auto brass = [&](int midi, float len_s, float gain, int at) {
        const int m = Samples(len_s);
        Wave tone(size_t(m), 0.0f);
        Biquad f = Biquad::LowPass(1600.0f, 0.9f);
        float phase = 0.0f;
        const float hz = Hz(midi);
        for (int i = 0; i < m; ++i) {
            const float t = float(i) / float(kRate);
            // Vibrato waits 0.15 s, so short notes stay straight and long ones come alive.
            const float vib = t > 0.15f ? 1.0f + 0.006f * Sine(5.5f * t) : 1.0f;
            phase += hz * vib / float(kRate);
            float saw = 0.0f;
            for (int h = 1; h <= 7; ++h) saw += Sine(phase * float(h)) / float(h);
            // The attack takes 30 ms and the release 60 ms. Both are multiplied, so a very short
            // note still starts and ends near zero.
            const float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, float(m - i) / float(Samples(0.06f)));
            tone[size_t(i)] = f.Run(saw) * env;
        }
        synth::AddAt(w, tone, at, gain, true);
    };
    auto strings = [&](int midi, float len_s, float gain, int at) {
        const int m = Samples(len_s);
        Wave tone(size_t(m), 0.0f);
        // Three copies, one 0.3 percent flat and one as much sharp. They drift slowly against each
        // other, which makes one line sound like a section.
        for (int d = -1; d <= 1; ++d) {
            const float hz = Hz(midi) * (1.0f + 0.003f * float(d));
            for (int i = 0; i < m; ++i) {
                const float t = float(i) / float(kRate);
                const float env = std::min(1.0f, t / 0.25f) * std::min(1.0f, float(m - i) / float(Samples(0.3f)));
                tone[size_t(i)] += (Sine(hz * t) + 0.3f * Sine(2.0f * hz * t)) * env;
            }
        }
        synth::AddAt(w, tone, at, gain, true);
    };
    auto bass = [&](int midi, float len_s, float gain, int at) {
        const int m = Samples(len_s);
        Wave tone(size_t(m), 0.0f);
        const float hz = Hz(midi);
        for (int i = 0; i < m; ++i) {
            const float t = float(i) / float(kRate);
            const float env = std::min(1.0f, t / 0.01f) * hgm::exp(-t / 0.35f);
            // Only odd harmonics, which keeps the bass hollow and apart from the brass, where all
            // of the first seven sound.
            tone[size_t(i)] = (Sine(hz * t) + 0.33f * Sine(3.0f * hz * t) + 0.2f * Sine(5.0f * hz * t)) * env;
        }
        synth::AddAt(w, tone, at, gain, true);
    };
    auto snare = [&](float gain, int at) {
        Wave s = FilteredBurst(noise, Samples(0.18f), Biquad::BandPass(2200.0f, 0.7f), 0.001f, 0.05f);
        synth::AddAt(s, Thump(Samples(0.08f), 220.0f, 180.0f, 0.02f), 0, 0.5f);
        synth::AddAt(w, s, at, gain, true);
    };
    auto drum = [&](float gain, int at) { synth::AddAt(w, Thump(Samples(0.35f), 85.0f, 48.0f, 0.09f), at, gain, true); };

    int at = 0;
    for (const Note& note : melody) {
        // The note sounds for 95 percent of its time while the position moves on by all of it,
        // leaving a small gap so repeated notes are heard apart.
        brass(note.midi, note.beats * kBeat * 0.95f, 0.30f, at);
        at += Samples(note.beats * kBeat);
    }
    for (int bar = 0; bar < 16; ++bar) {
        // Worked out from the bar number each time, so rounding to whole samples does not build up
        // from bar to bar.
        const int start = Samples(float(bar * 4) * kBeat);
        const int root = roots[bar];
        strings(root + 12, 4.0f * kBeat, 0.05f, start);
        strings(root + 12 + thirds[bar], 4.0f * kBeat, 0.045f, start);
        strings(root + 19, 4.0f * kBeat, 0.04f, start);
        for (int beat = 0; beat < 4; ++beat) {
            const int b = start + Samples(float(beat) * kBeat);
            // Alternates between the root an octave down and the fifth above that. For root 50
            // these are 38 and 45.
            bass(beat % 2 == 0 ? root - 12 : root - 5, kBeat, 0.22f, b);
            if (beat % 2 == 0) drum(0.35f, b);
            snare(beat % 2 == 1 ? 0.22f : 0.1f, b);
            if (beat == 3) snare(0.12f, b + Samples(kBeat * 0.5f));
            // A short roll closes every fourth bar. Its middle stroke falls on the same sample as
            // the offbeat hit above, so the two add up.
            if (bar % 4 == 3 && beat == 3) {
                for (int r = 1; r < 4; ++r) snare(0.08f, b + Samples(kBeat * 0.25f * float(r)));
            }
        }
    }
    synth::Echoes(w, {0.11f, 0.23f, 0.37f}, {0.18f, 0.11f, 0.07f}, 2500.0f, true);
    // No fade comes before this, as a fade would leave a dip each time the track starts over.
    synth::Normalise(w, 0.8f);
    return w;
}

Wave Birds(uint32_t seed) {
    Noise noise(seed);
    const float seconds = 24.0f;
    const int n = Samples(seconds);
    Wave w(size_t(n), 0.0f);
    // Wind in the hedges, swelling and easing in whole cycles of the loop.
    Biquad wind = Biquad::LowPass(420.0f, 0.8f);
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // Both sines complete whole cycles over the wave, 3 and 7, so the wind is as strong at the
        // end as at the start. The gain stays between 0.15 and 0.95.
        const float gust = 0.55f + 0.25f * Sine(3.0f * t) + 0.15f * Sine(7.0f * t + 0.3f);
        w[size_t(i)] = wind.Run(noise.Next()) * gust * 0.8f;
    }
    // Songs of a few birds: each a run of rising, warbling chirps.
    for (int song = 0; song < 22; ++song) {
        const int at = noise.Below(n);
        const float base = 2300.0f + 2200.0f * noise.Unit();
        const int notes = 2 + noise.Below(5);
        const float gain = 0.12f + 0.2f * noise.Unit();
        int t0 = at;
        for (int k = 0; k < notes; ++k) {
            const int m = Samples(0.05f + 0.09f * noise.Unit());
            Wave chirp(size_t(m), 0.0f);
            const float rise = 0.7f + 0.8f * noise.Unit();
            float phase = 0.0f;
            for (int i = 0; i < m; ++i) {
                const float t = float(i) / float(m);
                // Each chirp climbs by 28 to 60 percent of the base pitch, with a fast 5 percent
                // warble on top.
                phase += base * (1.0f + rise * t * 0.4f) * (1.0f + 0.05f * Sine(float(i) * 35.0f / float(kRate))) /
                         float(kRate);
                chirp[size_t(i)] = Sine(phase) * Sine(0.5f * t);
            }
            synth::AddAt(w, chirp, t0, gain, true);
            // The next chirp waits for this one to end, plus a random gap. A song begun late can
            // push t0 past n.
            t0 += m + Samples(0.03f + 0.08f * noise.Unit());
        }
    }
    synth::Normalise(w, 0.6f);
    return w;
}

Wave DistantFire(uint32_t seed) {
    Noise noise(seed);
    const float seconds = 30.0f;
    const int n = Samples(seconds);
    Wave w(size_t(n), 0.0f);
    Biquad wind = Biquad::LowPass(300.0f, 0.8f);
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // Four whole swells of wind over the track, between 0.2 and 0.5, so the level at the end
        // meets that at the start.
        w[size_t(i)] = wind.Run(noise.Next()) * (0.35f + 0.15f * Sine(4.0f * t));
    }
    // Rifles and machine guns far off, now and then a shell.
    for (int k = 0; k < 26; ++k) {
        const int at = noise.Below(n);
        // Each shot gets its own seed. Gunshot uses a generator of its own, so it does not disturb
        // the sequence that places the shots here.
        Shot s{seed + uint32_t(k) * 7u, 0.1f, 120.0f, 0.05f, 0.5f, 0.9f};
        Wave shot = Gunshot(s);
        Biquad::LowPass(900.0f).Apply(shot);
        // Some shots become a machine gun burst; the rest stay single.
        const int burst = noise.Unit() < 0.35f ? 4 + noise.Below(6) : 1;
        const float gain = 0.12f + 0.2f * noise.Unit();
        // The same wave is reused for the whole burst, one round every 0.11 s, or about 545 a
        // minute.
        for (int b = 0; b < burst; ++b) synth::AddAt(w, shot, at + b * Samples(0.11f), gain, true);
    }
    for (int k = 0; k < 4; ++k) {
        Wave boom = Explosion(seed + 100u + uint32_t(k), 0.6f, true);
        synth::AddAt(w, boom, noise.Below(n), 0.35f, true);
    }
    // "Lower": it sits under the battle.
    synth::Normalise(w, 0.45f);
    return w;
}

}  // namespace content::recipes
