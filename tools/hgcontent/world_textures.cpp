// world_textures.cpp -- painting the skies and the divider textures.
#include "hgcontent/world_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "hgcontent/texture_gen.h"
#include "hgcontent/world_gen.h"
#include "platform/rand.h"
#include "hgcontent/curves.h"

namespace worldtex {

namespace {

using texgen::Canvas;
using texgen::Color;

using curves::Clamp01;
using curves::Smooth;
Color ColorOf(const int (&c)[3]) { return {c[0], c[1], c[2]}; }
Color Scaled(const int (&c)[3], float f) { return texgen::Shade(ColorOf(c), f); }

// Value noise on a lattice that wraps every `cells` cells, in [0, 1].
class TiledNoise {
public:
    TiledNoise(int cells, uint32_t seed) : n_(cells), v_(size_t(cells) * size_t(cells)) {
        platform::Lcg rng(seed);
        for (float& v : v_) v = float(rng.Next()) / 32767.0f;
    }
    // u and v in textures (0..1 wraps once).
    float At(float u, float v) const {
        const float x = u * float(n_), y = v * float(n_);
        const float fx0 = std::floor(x), fy0 = std::floor(y);
        const float fx = Smooth(x - fx0), fy = Smooth(y - fy0);
        const int ix = Wrap(int(fx0)), iy = Wrap(int(fy0));
        const int jx = Wrap(ix + 1), jy = Wrap(iy + 1);
        const float top = V(ix, iy) + (V(jx, iy) - V(ix, iy)) * fx;
        const float bottom = V(ix, jy) + (V(jx, jy) - V(ix, jy)) * fx;
        return top + (bottom - top) * fy;
    }

private:
    int Wrap(int i) const { return ((i % n_) + n_) % n_; }
    float V(int x, int y) const { return v_[size_t(y) * size_t(n_) + size_t(x)]; }
    int n_;
    std::vector<float> v_;
};

// Octaves of tiled noise, each twice as fine and half as strong, in [0, 1].
class Clouds {
public:
    Clouds(int base_cells, int octaves, uint32_t seed) {
        for (int o = 0; o < octaves; ++o) layers_.emplace_back(base_cells << o, seed + uint32_t(o) * 101u);
    }
    float At(float u, float v) const {
        float sum = 0.0f, weight = 0.0f, a = 1.0f;
        for (const TiledNoise& n : layers_) {
            sum += n.At(u, v) * a;
            weight += a;
            a *= 0.5f;
        }
        return sum / weight;
    }

private:
    std::vector<TiledNoise> layers_;
};

uint32_t SeedOf(const char* name) {
    uint32_t s = 7001u;
    for (const char* c = name; *c; ++c) s = s * 31u + uint32_t(uint8_t(*c));
    return s;
}

// The cloud layer and its mask: the thickest `cover` of the noise is cloud,
// with a soft edge, shaded a little underneath.
void PaintClouds(const worldgen::SkyLook& sky, Canvas* colour, Canvas* mask) {
    const int size = colour->Width();
    const Clouds shape(4, 4, SeedOf(sky.cloud)), shade(8, 3, SeedOf(sky.cloud) + 17u);
    std::vector<float> n(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            n[size_t(y * size + x)] = shape.At((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
    std::vector<float> sorted = n;
    std::sort(sorted.begin(), sorted.end());
    const size_t at = std::min(sorted.size() - 1, size_t(float(sorted.size()) * (1.0f - sky.cover)));
    // Thin at the edges, thickest well inside.
    const float threshold = sorted[at], soft = 0.22f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float a = sky.cloud_alpha * Smooth(Clamp01((n[size_t(y * size + x)] - threshold) / soft + 0.2f));
            const float s = shade.At((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            colour->Set(x, y, Scaled(sky.cloud_colour, 0.84f + 0.16f * s));
            const int m = int(a * 255.0f + 0.5f);
            mask->Set(x, y, {m, m, m});
        }
    }
}

// The background as the dome maps it: texture coordinates c / 17 for grid
// column c, so the zenith (column 8) lies at 8 / 17 and the dome has faded
// out six cells from it.
void PaintBackground(const worldgen::Atmosphere& a, Canvas* c) {
    const int size = c->Width();
    const float centre = 8.0f / 17.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float du = (float(x) + 0.5f) / float(size) - centre, dv = (float(y) + 0.5f) / float(size) - centre;
            const float f = Clamp01(std::sqrt(du * du + dv * dv) * 17.0f / 6.0f);
            c->Set(x, y, texgen::Mix(ColorOf(a.sky.zenith), ColorOf(a.fog), f * std::sqrt(f)));
        }
    }
}

// The horizon band: black (adding nothing) above v 0.1 and below v 0.9,
// its glow at v 0.5.
void PaintHorizon(const worldgen::SkyLook& sky, Canvas* c) {
    for (int y = 0; y < c->Height(); ++y) {
        const float v = (float(y) + 0.5f) / float(c->Height());
        const float b = Smooth(Clamp01(1.0f - std::fabs(v - 0.5f) / 0.4f));
        for (int x = 0; x < c->Width(); ++x) c->Set(x, y, Scaled(sky.glow, b));
    }
}

// ---- divider textures -----------------------------------------------------

constexpr int kWorldTexSize = 128;
constexpr int kFaceRows = 58;   // v 0 .. 0.45: the first face, ground first
constexpr int kTopEnd = 71;     // v 0.45 .. 0.55: the top

// How high up its face a row lies (0 at the ground, 1 at the top edge), or
// -1 on the top.
float RowHeight(int y) {
    if (y < kFaceRows) return float(y) / float(kFaceRows - 1);
    if (y < kTopEnd) return -1.0f;
    return float(kWorldTexSize - 1 - y) / float(kWorldTexSize - 1 - kTopEnd);
}

Canvas Hedge() {
    Canvas c(kWorldTexSize, kWorldTexSize, 9801u);
    for (int y = 0; y < kWorldTexSize; ++y) {
        const float h = RowHeight(y);
        const Color base = h < 0.0f ? Color{74, 100, 48} : texgen::Mix({34, 50, 26}, {66, 92, 44}, Smooth(h));
        c.Rect(0, y, kWorldTexSize, y + 1, base);
    }
    // Stems near the ground, then leaves over everything.
    for (int x = 3; x < kWorldTexSize; x += 9) {
        c.Line(float(x), 0.0f, float(x) + 2.0f, 12.0f, 1.5f, {70, 54, 36});
        c.Line(float(x) + 4.0f, float(kWorldTexSize - 1), float(x) + 2.0f, float(kWorldTexSize - 13), 1.5f, {70, 54, 36});
    }
    c.Blobs(0, 6, kWorldTexSize, kWorldTexSize - 6, 260, 3.2f, {48, 70, 34});
    c.Blobs(0, 10, kWorldTexSize, kWorldTexSize - 10, 200, 2.6f, {72, 100, 46});
    c.Blobs(0, kFaceRows - 6, kWorldTexSize, kTopEnd + 6, 90, 2.4f, {88, 116, 56});
    c.Grain(0, 0, kWorldTexSize, kWorldTexSize, 9);
    return c;
}

// Courses of stones in mortar; joints fall at u 0 so that segments meet.
Canvas StoneWall() {
    Canvas c(kWorldTexSize, kWorldTexSize, 9802u);
    c.Fill({88, 84, 76});
    platform::Lcg rng(9803u);
    auto stones = [&](int y0, int y1) {
        int x = 0;
        while (x < kWorldTexSize) {
            int w = 14 + rng.Next() % 17;
            if (kWorldTexSize - (x + w) < 10) w = kWorldTexSize - x;
            const int g = 116 + rng.Next() % 36;
            c.Rect(x + 1, y0 + 1, x + w, y1, {g, g - 4, g - 12});
            x += w;
        }
    };
    for (int y = 0; y < kFaceRows; y += 14) stones(y, std::min(y + 14, kFaceRows));
    stones(kFaceRows, kTopEnd);  // cap stones
    for (int y = kTopEnd; y < kWorldTexSize; y += 14) stones(y, std::min(y + 14, kWorldTexSize));
    c.Grain(0, 0, kWorldTexSize, kWorldTexSize, 10);
    return c;
}

// Upright boards with dark gaps, their end grain on the top.
Canvas Fence() {
    Canvas c(kWorldTexSize, kWorldTexSize, 9804u);
    c.Fill({122, 96, 64});
    for (int x = 0; x < kWorldTexSize; x += 16) {
        c.Rect(x, 0, x + 2, kWorldTexSize, {62, 48, 34});
        const int tone = (x / 16) % 3;
        c.Rect(x + 2, 0, x + 16, kWorldTexSize, texgen::Shade({122, 96, 64}, 0.92f + 0.06f * float(tone)));
    }
    c.Rect(0, kFaceRows, kWorldTexSize, kTopEnd, {98, 76, 52});
    c.Rect(0, 44, kWorldTexSize, 48, {84, 64, 44});  // the rail behind, seen through the gaps
    c.Rect(0, kWorldTexSize - 48, kWorldTexSize, kWorldTexSize - 44, {84, 64, 44});
    c.Grain(0, 0, kWorldTexSize, kWorldTexSize, 8);
    return c;
}

}  // namespace

std::string SkyPath(const char* name) { return std::string("textures\\") + name + ".bmp"; }

bool WriteSky(const std::string& out, const worldgen::Atmosphere& a) {
    Canvas clouds(256, 256, 1), mask(256, 256, 1), background(128, 128, 1), horizon(32, 128, 1);
    PaintClouds(a.sky, &clouds, &mask);
    PaintBackground(a, &background);
    PaintHorizon(a.sky, &horizon);
    return texgen::SaveTexture(out, "", a.sky.cloud, clouds) &&
           texgen::SaveTexture(out, "", std::string(a.sky.cloud) + "Mask", mask) &&
           texgen::SaveTexture(out, "", a.sky.background, background) &&
           texgen::SaveTexture(out, "", a.sky.horizon, horizon);
}

bool WriteDividerTextures(const std::string& out) {
    bool ok = true;
    const Canvas pictures[] = {Hedge(), StoneWall(), Fence()};
    for (size_t i = 0; i < std::size(kDividerTextures); ++i) {
        Canvas level = pictures[i];
        ok = texgen::SaveTexture(out, "", kDividerTextures[i], level) && ok;
        for (int k = 2; k <= kDividerMipLevels; ++k) {
            level = level.Half();
            ok = texgen::SaveTexture(out, "", std::string(kDividerTextures[i]) + "_MIP" + std::to_string(k), level) && ok;
        }
    }
    return ok;
}

}  // namespace worldtex
