// effect_images.cpp -- painting the effect frames.
#include "hgcontent/effect_images.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "hgcontent/pictures.h"
#include "platform/kit/image.h"
#include "platform/mathf.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "world/effects/effect_names.h"
#include "hgcontent/curves.h"

namespace effect_images {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kBorder = 3;  // pixels of every mask's edge that stay clear

using curves::Clamp01;
using curves::Smooth;
// 0 at or below e0, 1 at or above e1 (e1 may lie below e0: reversed).
using curves::SmoothStep;
float MixF(float a, float b, float f) { return a + (b - a) * f; }

struct Rgbf {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};
Rgbf MixF(Rgbf a, Rgbf b, float f) { return {MixF(a.r, b.r, f), MixF(a.g, b.g, f), MixF(a.b, b.b, f)}; }
Rgbf Scale(Rgbf a, float f) { return {a.r * f, a.g * f, a.b * f}; }

// Value noise on a lattice of nx x ny x nz cells that wraps in every
// direction; coordinates in cells, values in [0, 1].
class Lattice {
public:
    Lattice(int nx, int ny, int nz, uint32_t seed) : nx_(nx), ny_(ny), nz_(nz), v_(size_t(nx) * size_t(ny) * size_t(nz)) {
        platform::Lcg rng(seed);
        for (float& v : v_) v = float(rng.Next()) / 32767.0f;
    }
    float At(float x, float y, float z) const {
        const float fx0 = std::floor(x), fy0 = std::floor(y), fz0 = std::floor(z);
        const float fx = Smooth(x - fx0), fy = Smooth(y - fy0), fz = Smooth(z - fz0);
        const int x0 = Wrap(int(fx0), nx_), y0 = Wrap(int(fy0), ny_), z0 = Wrap(int(fz0), nz_);
        const int x1 = Wrap(x0 + 1, nx_), y1 = Wrap(y0 + 1, ny_), z1 = Wrap(z0 + 1, nz_);
        auto plane = [&](int z) {
            const float a = MixF(V(x0, y0, z), V(x1, y0, z), fx);
            const float b = MixF(V(x0, y1, z), V(x1, y1, z), fx);
            return MixF(a, b, fy);
        };
        return MixF(plane(z0), plane(z1), fz);
    }

private:
    static int Wrap(int i, int n) { return ((i % n) + n) % n; }
    float V(int x, int y, int z) const { return v_[(size_t(z) * size_t(ny_) + size_t(y)) * size_t(nx_) + size_t(x)]; }
    int nx_, ny_, nz_;
    std::vector<float> v_;
};

// Octaves of lattice noise, each twice as fine and half as strong; one
// period of u, v and w spans the coarsest lattice, so the sum wraps at 1.
// With `fine_in_w` false every octave keeps the coarsest depth, so that a
// step along w (time) changes the fine grain no faster than the coarse.
class Fbm {
public:
    Fbm(int cells, int depth, int octaves, uint32_t seed, bool fine_in_w = true) {
        for (int o = 0; o < octaves; ++o) {
            const int d = fine_in_w ? depth << o : depth;
            layers_.push_back({Lattice(cells << o, cells << o, d, seed + uint32_t(o) * 7919u), float(cells << o), float(d)});
        }
    }
    float At(float u, float v, float w) const {
        float sum = 0.0f, weight = 0.0f, a = 1.0f;
        for (const Layer& l : layers_) {
            sum += l.noise.At(u * l.cells, v * l.cells, w * l.depth) * a;
            weight += a;
            a *= 0.5f;
        }
        return sum / weight;
    }

private:
    struct Layer {
        Lattice noise;
        float cells, depth;
    };
    std::vector<Layer> layers_;
};

// A picture being painted: colour 0..1 and alpha 0..1 per pixel.
struct EffectCanvas {
    EffectCanvas(int w, int h) : width(w), height(h), colour(size_t(w) * size_t(h)), alpha(size_t(w) * size_t(h), 0.0f) {}
    int width, height;
    std::vector<Rgbf> colour;
    std::vector<float> alpha;

    size_t At(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
    // Centred coordinates of a pixel: x -1..1 to the right, y -1..1 up.
    float X(int x) const { return (float(x) + 0.5f) / float(width) * 2.0f - 1.0f; }
    float Y(int y) const { return 1.0f - (float(y) + 0.5f) / float(height) * 2.0f; }
    // Texture coordinates of a pixel.
    float U(int x) const { return (float(x) + 0.5f) / float(width); }
    float V(int y) const { return (float(y) + 0.5f) / float(height); }
};

// Light from above on a cover field (0..1): where the cover falls upward the
// surface faces the sky and is brighter, underneath it is darker.
std::vector<float> LitFromAbove(const std::vector<float>& cover, int w, int h, int reach) {
    std::vector<float> shade(cover.size());
    for (int y = 0; y < h; ++y) {
        const int up = std::max(0, y - reach), down = std::min(h - 1, y + reach);
        for (int x = 0; x < w; ++x) {
            const float slope = Clamp01(cover[size_t(down) * size_t(w) + size_t(x)]) -
                                Clamp01(cover[size_t(up) * size_t(w) + size_t(x)]);
            shade[size_t(y) * size_t(w) + size_t(x)] = std::clamp(0.82f + 0.9f * slope, 0.55f, 1.15f);
        }
    }
    return shade;
}

// The heat of fire: black, dark red, orange, yellow, white.
Rgbf FireColour(float heat) {
    static const Rgbf stops[] = {{0.0f, 0.0f, 0.0f},   {0.45f, 0.05f, 0.02f}, {0.85f, 0.28f, 0.04f},
                                {1.0f, 0.62f, 0.12f}, {1.0f, 0.9f, 0.45f},   {1.0f, 1.0f, 0.88f}};
    const float at = Clamp01(heat) * 5.0f;
    const int i = std::min(4, int(at));
    return MixF(stops[i], stops[i + 1], at - float(i));
}

uint32_t JobSeed(int a, int b, int c) { return uint32_t(a) * 1000003u + uint32_t(b) * 7919u + uint32_t(c) * 131u + 17u; }

float Rand01(platform::Lcg& rng) { return float(rng.Next()) / 32767.0f; }
float RandIn(platform::Lcg& rng, float lo, float hi) { return lo + (hi - lo) * Rand01(rng); }

// A disc of radius r around (cx, cy) in centred coordinates: 1 at its
// centre falling smoothly to 0 at its rim.
float Bump2d(float x, float y, float cx, float cy, float r) {
    const float dx = x - cx, dy = y - cy;
    const float k = 1.0f - (dx * dx + dy * dy) / (r * r);
    return k > 0.0f ? k * k : 0.0f;
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
    t = Clamp01(t);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The frame's colour and mask; `upside_down` for the smoke and fire puffs,
// whose quads put v = 0 along their lower edge.
EffectFrame Finish(const EffectCanvas& c, bool upside_down = false) {
    EffectFrame f;
    f.width = c.width;
    f.height = c.height;
    f.colour.resize(c.colour.size());
    f.mask.resize(c.alpha.size());
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const size_t i = c.At(x, y), o = c.At(x, upside_down ? c.height - 1 - y : y);
            const bool edge = x < kBorder || y < kBorder || x >= c.width - kBorder || y >= c.height - kBorder;
            const Rgbf& k = c.colour[i];
            auto byte = [](float v) { return uint32_t(Clamp01(v) * 255.0f + 0.5f); };
            f.colour[o] = byte(k.r) << 16 | byte(k.g) << 8 | byte(k.b);
            f.mask[o] = edge ? 0 : uint8_t(byte(c.alpha[i]));
        }
    }
    return f;
}

// ---------------------------------------------------------------------------
// Explosions: a flash, a fireball of seeded blobs that cools into smoke and
// breaks up, with sparks, clods or flames by family.

struct Family {
    float size;         // reach of the fireball, in half-widths
    float cool;         // the time (0..1) by which the fire has turned to smoke
    float flash;        // strength of the first flash
    int sparks;
    float flames;       // tongues of flame above the ball
    Rgbf smoke;          // the smoke's colour
    float smoke_alpha;  // how thick the smoke
    float rise;         // how far the cloud rises by the end
};

const Family kFamilies[effects::kExplosionKinds] = {
    // Armour-piercing: small and sharp, many sparks, thin grey smoke.
    {0.5f, 0.22f, 1.0f, 26, 0.0f, {0.46f, 0.45f, 0.43f}, 0.72f, 0.22f},
    // High explosive: a large fireball and dark smoke.
    {0.86f, 0.36f, 1.0f, 10, 0.0f, {0.36f, 0.32f, 0.28f}, 1.0f, 0.3f},
    // Incendiary: flames that burn on through most of the burst.
    {0.78f, 0.82f, 0.8f, 6, 1.0f, {0.3f, 0.24f, 0.2f}, 0.78f, 0.34f},
    // Smoke: a small flash and a thick white cloud.
    {0.8f, 0.08f, 0.55f, 0, 0.0f, {0.9f, 0.9f, 0.88f}, 1.0f, 0.2f},
};

struct Blob {
    float dx, dy, reach, radius, lag, heat;
};
struct Streak {
    float dx, dy, speed, width, up;
};

// Fast at first, then slowing: 0 at x = 0, 1 from x = 0.3.
float Burst(float x) {
    const float k = 1.0f - Clamp01(x / 0.3f);
    return 1.0f - k * k * k;
}

EffectFrame PaintExplosion(int kind, int variant, int frame) {
    const Family& f = kFamilies[kind];
    const float t = float(frame) / float(effects::kExplosionFrames - 1);
    platform::Lcg rng(JobSeed(kind, variant, 1));
    // Puffs over a disc, flattened a little, each thrown out from the
    // centre; the inner ones burn hottest.
    std::vector<Blob> blobs(44);
    for (Blob& b : blobs) {
        const float a = RandIn(rng, 0.0f, kTwoPi), r = std::sqrt(Rand01(rng));
        b.dx = hgm::cos(a) * r;
        b.dy = hgm::sin(a) * r * 0.75f;
        b.reach = 1.0f;
        b.radius = RandIn(rng, 0.2f, 0.38f);
        b.lag = RandIn(rng, 0.0f, 0.1f) * r;
        b.heat = 1.0f - 0.55f * r;
    }
    std::vector<Streak> sparks(size_t(f.sparks));
    for (Streak& s : sparks) {
        const float a = RandIn(rng, 0.0f, kTwoPi);
        s = {hgm::cos(a), hgm::sin(a), RandIn(rng, 1.6f, 3.0f), RandIn(rng, 0.6f, 1.3f), 0.0f};
    }
    const Fbm noise(4, 2, 4, JobSeed(kind, variant, 2)), warp(2, 2, 3, JobSeed(kind, variant, 3));

    EffectCanvas c(128, 128);
    const int n = c.width * c.height;
    std::vector<float> density(static_cast<size_t>(n)), heat(density), grain(density);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // The puffs are looked up through a turbulent warp: ragged edges
            // that churn as the burst grows.
            const float u = c.U(x), v = c.V(y);
            const float wx = (warp.At(u, v, 0.6f * t) - 0.5f) * 0.4f * f.size;
            const float wy = (warp.At(u + 0.5f, v, 0.6f * t + 0.37f) - 0.5f) * 0.4f * f.size;
            const float px = c.X(x) + wx, py = c.Y(y) + wy;
            float d = 0.0f, h = 0.0f;
            for (const Blob& b : blobs) {
                const float e = Burst(std::max(0.0f, (t - b.lag) / (1.0f - b.lag)));
                const float cx = b.dx * f.size * (0.15f + 0.6f * e + 0.2f * t);
                const float cy = b.dy * f.size * (0.15f + 0.6f * e + 0.2f * t) + f.rise * t * t;
                const float r = b.radius * f.size * (0.25f + 0.75f * e + 0.5f * t);
                const float k = Bump2d(px, py, cx, cy, r);
                d += k;
                h += k * b.heat;
            }
            const float g = noise.At(u, v + 0.25f * t, 0.8f * t);
            // Flames lick upward out of the ball.
            if (f.flames > 0.0f) {
                const float tongue = noise.At(u * 2.0f, v * 0.5f + 0.6f * t, 0.3f + 0.8f * t);
                const float body = Bump2d(px, py * 0.5f, 0.0f, 0.25f * Burst(t) * f.size, 0.9f * f.size * Burst(t));
                const float licks = body * SmoothStep(0.4f, 0.75f, tongue) * f.flames * (1.0f - 0.5f * t);
                d += licks;
                h += licks * 1.1f;
            }
            const size_t i = c.At(x, y);
            grain[i] = g;
            density[i] = d;
            heat[i] = d > 0.0f ? h / d : 0.0f;
        }
    }
    // The burst thins and breaks up toward the end.
    const float erode = 0.6f * SmoothStep(0.35f, 1.0f, t);
    for (size_t i = 0; i < density.size(); ++i)
        density[i] = std::max(0.0f, density[i] * (0.35f + 1.3f * grain[i]) - erode);
    std::vector<float> body(density.size());
    for (size_t i = 0; i < density.size(); ++i) body[i] = 1.0f - hgm::exp(-2.6f * density[i]);
    const std::vector<float> shade = LitFromAbove(body, c.width, c.height, 4);
    const float fade = t > 0.7f ? 1.0f - 0.9f * (t - 0.7f) / 0.3f : 1.0f;
    const float cooling = Clamp01(1.3f * (1.0f - t / f.cool));
    const float flash = f.flash * std::max(0.0f, 1.0f - t / 0.14f);
    const float flash_r = (0.12f + 1.4f * t) * f.size;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const size_t i = c.At(x, y);
            const float px = c.X(x), py = c.Y(y);
            const float hot = cooling * heat[i] * Clamp01(density[i] * 1.4f) * (0.55f + 0.9f * grain[i]);
            const float fire = SmoothStep(0.04f, 0.35f, hot);
            const Rgbf smoke = Scale(f.smoke, shade[i] * (0.8f + 0.4f * grain[i]));
            Rgbf colour = MixF(smoke, FireColour(0.3f + 0.85f * hot), fire);
            float alpha = body[i] * MixF(f.smoke_alpha, 1.0f, fire) * fade;
            const float r = std::sqrt(px * px + py * py);
            const float glow = flash * Clamp01(1.0f - r / flash_r);
            if (glow > 0.0f) {
                colour = MixF(colour, {1.0f, 0.97f, 0.8f}, Clamp01(glow * 1.5f));
                alpha = std::max(alpha, Clamp01(glow * glow * 2.0f));
            }
            c.colour[i] = colour;
            c.alpha[i] = alpha;
        }
    }
    // Sparks fly straight out while the burst is young.
    const float spark_life = 0.34f;
    if (t < spark_life) {
        const float bright = 1.0f - t / spark_life;
        for (const Streak& s : sparks) {
            const float head = s.speed * t * f.size, tail = std::max(0.0f, head - 0.2f);
            const float w = s.width * 2.0f / float(c.width);
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const float k = Clamp01(1.0f - SegmentDistance(c.X(x), c.Y(y), s.dx * tail, s.dy * tail, s.dx * head,
                                                                    s.dy * head) / w) * bright;
                    if (k <= 0.0f) continue;
                    const size_t i = c.At(x, y);
                    c.colour[i] = MixF(c.colour[i], {1.0f, 0.92f, 0.6f}, k);
                    c.alpha[i] = std::max(c.alpha[i], k);
                }
            }
        }
    }
    // Nothing reaches the picture's edge.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float r = std::sqrt(c.X(x) * c.X(x) + c.Y(y) * c.Y(y));
            c.alpha[c.At(x, y)] *= SmoothStep(0.98f, 0.8f, r);
        }
    return Finish(c);
}

// The smoke that rises from a burst: a darkish loop (it is added to the
// picture), its noise turning through one full period of time over 16 frames.
EffectFrame PaintExplosionSmoke(int kind, int frame) {
    const Family& f = kFamilies[kind];
    const float phase = float(frame) / float(effects::kExplosionSmokeFrames);
    const Fbm noise(4, 2, 4, JobSeed(kind, 9, 3), false);
    EffectCanvas c(128, 128);
    std::vector<float> density(c.alpha.size());
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float px = c.X(x), py = c.Y(y);
            const float envelope = Bump2d(px, py * 0.9f, 0.0f, -0.04f, 0.8f);
            const float g = noise.At(c.U(x), c.V(y), phase);
            density[c.At(x, y)] = envelope * Clamp01(g * 1.9f - 0.55f) * 1.6f;
        }
    const std::vector<float> shade = LitFromAbove(density, c.width, c.height, 3);
    const Rgbf tint = Scale(f.smoke, 0.5f);
    for (size_t i = 0; i < density.size(); ++i) {
        c.colour[i] = Scale(tint, shade[i]);
        c.alpha[i] = Clamp01(density[i] * f.smoke_alpha);
    }
    return Finish(c);
}

// ---------------------------------------------------------------------------
// Dirt kick-up: the billboard stands on its lower edge; clods fly up and fall
// back while a cloud of dust rises, spreads and thins.

EffectFrame PaintDirt(int frame) {
    const float t = float(frame) / 14.0f;
    platform::Lcg rng(JobSeed(20, 0, 1));
    std::vector<Streak> clods(22);
    for (Streak& s : clods) s = {RandIn(rng, -0.9f, 0.9f), RandIn(rng, 1.8f, 3.2f), 0.0f, RandIn(rng, 1.4f, 2.8f), 0.0f};
    const Fbm noise(4, 2, 3, JobSeed(20, 0, 2));
    EffectCanvas c(64, 64);
    std::vector<float> density(c.alpha.size());
    const float cy = -0.7f + 0.8f * Burst(t) + 0.2f * t, r = 0.36f + 0.45f * t;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float px = c.X(x), py = c.Y(y);
            // A spray column early, a rounder cloud later.
            const float column = Bump2d(px * (1.6f - 0.8f * t), py, 0.0f, cy, r * (1.2f + 0.6f * (1.0f - t)));
            const float g = noise.At(c.U(x), c.V(y) + 0.3f * t, 0.9f * t);
            density[c.At(x, y)] = column * (0.4f + 1.2f * g);
        }
    const std::vector<float> shade = LitFromAbove(density, c.width, c.height, 2);
    const float thin = hgm::pow(1.0f - t, 1.3f);
    for (size_t i = 0; i < density.size(); ++i) {
        c.colour[i] = Scale({0.48f, 0.38f, 0.27f}, shade[i]);
        c.alpha[i] = Clamp01(SmoothStep(0.05f, 0.4f, density[i]) * 1.5f * thin);
    }
    for (const Streak& s : clods) {
        const float px0 = s.dx * t, py0 = -0.9f + s.dy * t - 2.9f * t * t;
        if (py0 < -0.9f) continue;
        const float rr = s.width * (1.0f - 0.45f * t) * 2.0f / float(c.width);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const float dx = c.X(x) - px0, dy = c.Y(y) - py0;
                const float k = Clamp01(1.5f - std::sqrt(dx * dx + dy * dy) / rr);
                if (k <= 0.0f) continue;
                const size_t i = c.At(x, y);
                c.colour[i] = MixF(c.colour[i], {0.24f, 0.17f, 0.11f}, k);
                c.alpha[i] = std::max(c.alpha[i], k);
            }
    }
    return Finish(c);
}

// ---------------------------------------------------------------------------
// Smoke puffs: a soft cloud of a few wobbling blobs; the grey masks are
// shared by the brown and the white smoke, so both paint the same shapes.

std::vector<float> PuffShape(int frame, const EffectCanvas& c) {
    const float phase = float(frame) / 16.0f;
    platform::Lcg rng(JobSeed(30, 0, 1));
    struct Lobe {
        float x, y, r, turn;
    };
    std::vector<Lobe> lobes(7);
    for (Lobe& l : lobes) l = {RandIn(rng, -0.3f, 0.3f), RandIn(rng, -0.25f, 0.3f), RandIn(rng, 0.32f, 0.5f), Rand01(rng)};
    const Fbm noise(4, 2, 4, JobSeed(30, 0, 2));
    std::vector<float> density(c.alpha.size());
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            float d = 0.0f;
            for (const Lobe& l : lobes) {
                const float a = kTwoPi * (phase + l.turn);
                d += Bump2d(c.X(x), c.Y(y), l.x + 0.1f * hgm::cos(a), l.y + 0.1f * hgm::sin(a),
                          l.r * (1.0f + 0.12f * hgm::sin(a)));
            }
            const float g = noise.At(c.U(x), c.V(y), phase);
            density[c.At(x, y)] = 1.0f - hgm::exp(-1.8f * std::max(0.0f, d * (0.3f + 1.3f * g) - 0.12f));
        }
    return density;
}

EffectFrame PaintPuff(bool brown, int frame) {
    EffectCanvas c(64, 64);
    const std::vector<float> cover = PuffShape(frame, c);
    const std::vector<float> shade = LitFromAbove(cover, c.width, c.height, 3);
    const Rgbf tone = brown ? Rgbf{0.45f, 0.35f, 0.25f} : Rgbf{0.88f, 0.88f, 0.86f};
    for (size_t i = 0; i < cover.size(); ++i) {
        c.colour[i] = Scale(tone, shade[i]);
        c.alpha[i] = cover[i];
    }
    return Finish(c, true);
}

// Fire: tongues of flame rising through a narrowing envelope, the coarse
// noise scrolled up one period over the loop; black wherever it adds
// nothing.
EffectFrame PaintFire(int frame) {
    const float phase = float(frame) / float(effects::kFireFrames);
    const Fbm noise(2, 2, 2, JobSeed(40, 0, 1), false), grain(6, 2, 3, JobSeed(40, 0, 2), false);
    EffectCanvas c(64, 64);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float px = c.X(x), py = c.Y(y), u = c.U(x), v = c.V(y);
            const float up = Clamp01((py + 0.8f) / 1.55f);  // 0 at the base, 1 at the tips
            const float across = std::fabs(px) / (0.55f * (1.0f - 0.7f * up) + 0.08f);
            const float envelope =
                Clamp01(1.0f - across * across) * SmoothStep(-0.88f, -0.7f, py) * SmoothStep(0.9f, 0.6f, py);
            const float g = noise.At(u * 1.5f, v * 0.75f + phase, phase);
            const float fine = grain.At(u, v * 0.5f, phase);
            // Solid at the base, torn into tongues toward the tips.
            const float turbulence = (g - 0.5f) * 2.0f + (fine - 0.5f) * 3.0f;
            const float heat =
                Clamp01((envelope * 1.2f - 0.3f - 0.7f * up + turbulence * (0.25f + 0.6f * up)) * 2.0f * envelope);
            const size_t i = c.At(x, y);
            c.colour[i] = heat > 0.0f ? FireColour(0.25f + 0.75f * heat * heat) : Rgbf{};
            c.alpha[i] = Clamp01(heat * 1.7f);
        }
    return Finish(c, true);
}

// ---------------------------------------------------------------------------
// Tracer streaks: brightest at the head (v = 0), fading down to the tail.
// The small arms' glow fills most of the streak's width: at 300 units it is
// the one sign of a shot, and it must show wide enough to lead the eye back
// to the firer.

struct TracerLook {
    const char* name;
    Rgbf colour;
    float width;   // of the glow across, in half-widths
    float length;  // share of the picture the streak fades over
    float flicker;
};
const TracerLook kTracerLooks[] = {
    {"Tracer0", {1.0f, 0.74f, 0.34f}, 0.42f, 1.0f, 0.0f},
    {"Tracer0_rifle", {1.0f, 0.88f, 0.52f}, 0.62f, 0.9f, 0.0f},
    {"Tracer0_sub", {1.0f, 0.84f, 0.44f}, 0.6f, 0.6f, 0.0f},
    {"Tracer0_AT", {1.0f, 0.44f, 0.18f}, 0.62f, 1.0f, 0.0f},
    {"Tracer0_flame", {1.0f, 0.52f, 0.12f}, 0.75f, 1.0f, 0.7f},
    {"Tracer0_mg", {1.0f, 0.5f, 0.24f}, 0.66f, 1.0f, 0.0f},
    {"Tracer0_Tank", {1.0f, 0.8f, 0.5f}, 0.6f, 1.0f, 0.0f},
    {"Tracer0_pistol", {1.0f, 0.92f, 0.64f}, 0.6f, 0.5f, 0.0f},
    {"Tracer0_light_mg", {1.0f, 0.6f, 0.3f}, 0.64f, 0.85f, 0.0f},
};

EffectFrame PaintTracer(const TracerLook& look, int index) {
    const Fbm noise(2, 8, 1, JobSeed(50, index, 1));
    EffectCanvas c(32, 128);
    const float head = float(kBorder) + 0.5f;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float along = (float(y) - head) / (float(c.height - kBorder - 1) - head) / look.length;
            float k = along < 0.0f ? 0.0f : hgm::pow(Clamp01(1.0f - along), 1.6f);
            const float across = c.X(x) / look.width;
            k *= Clamp01(1.0f - across * across);
            if (look.flicker > 0.0f) k *= 1.0f - look.flicker + look.flicker * 1.6f * noise.At(c.U(x), c.V(y), 0.0f);
            const size_t i = c.At(x, y);
            c.colour[i] = MixF(look.colour, {1.0f, 1.0f, 0.92f}, Clamp01(k * k * 1.2f));
            c.alpha[i] = Clamp01(k * 1.3f);
        }
    return Finish(c);
}

// Muzzle flashes: the side quads show a flame along v from the muzzle (the
// first frame short, the second long and ragged), the front a star.
EffectFrame PaintMuzzleFlash(int index) {
    EffectCanvas c(64, 64);
    if (index == 2) {
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const float px = c.X(x), py = c.Y(y);
                const float r = std::sqrt(px * px + py * py);
                const float a = hgm::atan2(py, px);
                const float spike = hgm::pow(std::fabs(hgm::cos(2.5f * a)), 6.0f);
                const float reach = 0.35f + 0.55f * spike;
                const float k = hgm::pow(Clamp01(1.0f - r / reach), 1.5f);
                const size_t i = c.At(x, y);
                c.colour[i] = MixF({1.0f, 0.55f, 0.15f}, {1.0f, 0.97f, 0.8f}, Clamp01(k * 1.4f));
                c.alpha[i] = Clamp01(k * 1.5f);
            }
        return Finish(c);
    }
    const bool big = index == 1;
    const float length = big ? 0.92f : 0.55f, width = big ? 0.5f : 0.38f;
    const Fbm noise(2, 4, 1, JobSeed(60, index, 1));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float v = (float(y) - float(kBorder)) / float(c.height - 2 * kBorder);
            if (v < 0.0f) continue;
            const float along = v / length;
            const float ragged = big ? 0.75f + 0.5f * noise.At(c.U(x), c.V(y), 0.0f) : 1.0f;
            const float w = width * hgm::pow(Clamp01(1.0f - along), 0.7f) * ragged;
            const float across = w > 0.0f ? std::fabs(c.X(x)) / w : 2.0f;
            const float k = Clamp01(1.0f - across * across) * hgm::pow(Clamp01(1.0f - along), 0.8f);
            const size_t i = c.At(x, y);
            c.colour[i] = MixF({1.0f, 0.5f, 0.12f}, {1.0f, 0.96f, 0.75f}, Clamp01(k * 1.3f));
            c.alpha[i] = Clamp01(k * 1.4f);
        }
    return Finish(c);
}

// ---------------------------------------------------------------------------
// The job list: one entry per colour image, in effects::AllEffectImages order.

struct Job {
    int kind;  // what paints it
    int a, b, c;
    bool writes_mask;  // the brown smoke shares the white smoke's masks
};
enum JobKind { kDirt, kExplosion, kExplosionSmoke, kBrown, kWhitePuffJob, kFireJob, kTracer, kFlash };

std::vector<Job> Jobs() {
    std::vector<Job> jobs;
    for (int j = 0; j < 15; ++j) jobs.push_back({kDirt, j, 0, 0, true});
    for (int k = 0; k < effects::kExplosionKinds; ++k) {
        for (int v = 0; v < 2; ++v)
            for (int j = 0; j < effects::kExplosionFrames; ++j) jobs.push_back({kExplosion, k, v, j, true});
        for (int j = 0; j < effects::kExplosionSmokeFrames; ++j) jobs.push_back({kExplosionSmoke, k, j, 0, true});
    }
    for (int j = 0; j < effects::kBrownPuffFrames; ++j) jobs.push_back({kBrown, j, 0, 0, false});
    for (int j = 0; j < effects::kWhitePuffFrames; ++j) jobs.push_back({kWhitePuffJob, j, 0, 0, true});
    for (int j = 0; j < effects::kFireFrames; ++j) jobs.push_back({kFireJob, j, 0, 0, true});
    for (int i = 0; i < int(std::size(kTracerLooks)); ++i) jobs.push_back({kTracer, i, 0, 0, true});
    for (int i = 0; i < effects::kMuzzleFlashTextures; ++i) jobs.push_back({kFlash, i, 0, 0, true});
    return jobs;
}

EffectFrame PaintJob(const Job& j) {
    switch (j.kind) {
        case kDirt: return PaintDirt(j.a);
        case kExplosion: return PaintExplosion(j.a, j.b, j.c);
        case kExplosionSmoke: return PaintExplosionSmoke(j.a, j.b);
        case kBrown: return PaintPuff(true, j.a);
        case kWhitePuffJob: return PaintPuff(false, j.a);
        case kFireJob: return PaintFire(j.a);
        case kTracer: return PaintTracer(kTracerLooks[j.a], j.a);
        default: return PaintMuzzleFlash(j.a);
    }
}

// A game path's file below a folder of the output: backslashes become
// slashes and ".bmp" is added unless the name has it.
std::string FileOf(const std::string& out, const char* folder, const std::string& name) {
    std::string path = out + "/" + folder + "/effects/" + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".bmp") != 0) path += ".bmp";
    return path;
}

kit::Image ImageOf(int w, int h, const std::vector<uint32_t>& px) {
    kit::Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) img.pixels[i] = 0xFF000000u | px[i];
    return img;
}

bool WriteEffectBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return content::pictures::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

bool WriteFrame(const std::string& out, const effects::EffectImage& names, const EffectFrame& f, bool mask) {
    content::pictures::Picture colour(f.width, f.height), grey(f.width, f.height);
    colour.pixels = f.colour;
    for (size_t i = 0; i < f.mask.size(); ++i) grey.pixels[i] = uint32_t(f.mask[i]) * 0x010101u;
    const content::pictures::Picture half = content::pictures::HalfSize(colour), grey_half = content::pictures::HalfSize(grey);
    bool ok = WriteEffectBytes(FileOf(out, "textures", names.name), kit::WriteBmp24(ImageOf(f.width, f.height, colour.pixels))) &&
              WriteEffectBytes(FileOf(out, "textureslr", names.name), kit::WriteBmp24(ImageOf(half.width, half.height, half.pixels)));
    if (mask) {
        ok = ok && WriteEffectBytes(FileOf(out, "textures", names.mask), kit::WriteBmp8Grey(ImageOf(f.width, f.height, grey.pixels))) &&
             WriteEffectBytes(FileOf(out, "textureslr", names.mask),
                        kit::WriteBmp8Grey(ImageOf(grey_half.width, grey_half.height, grey_half.pixels)));
    }
    return ok;
}

}  // namespace

EffectFrame PaintEffectImage(int index) {
    const std::vector<Job> jobs = Jobs();
    return index >= 0 && index < int(jobs.size()) ? PaintJob(jobs[size_t(index)]) : EffectFrame{};
}

bool WriteEffectImages(const std::string& out) {
    const std::vector<Job> jobs = Jobs();
    const std::vector<effects::EffectImage> names = effects::AllEffectImages();
    bool named = names.size() == jobs.size();
    for (size_t i = 0; named && i < jobs.size(); ++i)
        named = jobs[i].kind != kTracer || names[i].name == kTracerLooks[jobs[i].a].name;
    if (!named) {
        std::fprintf(stderr, "hgcontent: %zu effect images named, %zu painted\n", names.size(), jobs.size());
        return false;
    }
    for (const char* level : {"textures", "textureslr"})
        for (const char* sub : {"DirtKick", "AP_exp", "HE_exp", "fire_exp", "SM_exp"})
            if (!platform::MakeFolders(out + "/" + level + "/effects/" + sub)) return false;
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++)
            if (!WriteFrame(out, names[i], PaintJob(jobs[i]), jobs[i].writes_mask)) ok = false;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    return ok;
}

}  // namespace effect_images
