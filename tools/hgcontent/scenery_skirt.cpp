// scenery_skirt.cpp -- the world's skirt: the grass apron under and round
// every map and the rings of low hills beyond it, with their textures.
#include <algorithm>
#include <vector>

#include "hgcontent/scenery_kit.h"

namespace models_gen::scenery_kit {

namespace {

// The skirt is drawn turned a quarter about x (without culling, so its
// faces are one-sided), which carries +z to the world's up: its ground is the x/y plane, up is +z. Piece 1 is a grass
// apron under and around the map, below the lowest ground of every world
// (stream beds included); pieces 2-4 rings of low hills farther out.
// The apron's grass: 4 repeats a segment round (about 10 m at the map's
// corners, 150 m out) and 120 across its 1350 m.
constexpr float kApronRepeatsPerSegment = 4.0f;
constexpr float kApronRepeatsAcross = 120.0f;

kit::Clump* BuildSkirt(int piece) {
    MeshBuilder m;
    m.Material(piece == 1 ? "skirt_grass" : "skirt_h");
    const int segments = 24;
    auto ground = [](float r, float a, float height) { return V3d{r * hgm::cos(a), r * hgm::sin(a), height}; };
    if (piece == 1) {
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * Pi() * float(i) / float(segments), a1 = 2.0f * Pi() * float(i + 1) / float(segments);
            // The grass repeats about every ten metres near the map (a
            // texel of a few centimetres); stretched over a hundred metres,
            // each texel was a square a metre or more across.
            m.SetUv({float(i) * kApronRepeatsPerSegment, 0.0f, float(i + 1) * kApronRepeatsPerSegment,
                     kApronRepeatsAcross});
            m.Quad(ground(150.0f, a1, scenery::kSkirtApronHeight), ground(150.0f, a0, scenery::kSkirtApronHeight),
                   ground(1500.0f, a0, scenery::kSkirtApronHeight), ground(1500.0f, a1, scenery::kSkirtApronHeight));
        }
    } else {
        // A ring of rolling hills: the height swells from the apron at the
        // ring's edges to crests in its middle, and rises and falls round
        // the ring with a few slow waves, smooth enough to read as ground.
        platform::Lcg rng(uint32_t(9500 + piece));
        const float r0 = 520.0f + 160.0f * float(piece - 2), r1 = r0 + 260.0f;
        struct Wave {
            float count, amplitude, phase;
        };
        Wave waves[4];
        const float counts[4] = {3.0f, 5.0f, 9.0f, 14.0f};
        for (int k = 0; k < 4; ++k)
            waves[k] = {counts[k] + float(piece), 14.0f / float(k + 1), float(rng.Next() % 628) * 0.01f};
        const float crest = 22.0f + 8.0f * float(piece);
        const int rings = 10, around = 144;
        auto at = [&](int row, int col) {
            const float t = float(row) / float(rings);
            const float a = 2.0f * Pi() * float(col) / float(around);
            float h = crest;
            for (const Wave& w : waves) h += w.amplitude * hgm::cos(w.count * a + w.phase + 1.3f * t);
            const float swell = hgm::sin(Pi() * t);
            return ground(r0 + (r1 - r0) * t, a, scenery::kSkirtApronHeight + std::max(0.0f, h) * swell * swell);
        };
        m.SetUv({0.0f, 0.0f, 24.0f, 2.0f});
        m.Sheet(rings, around, at);
    }
    Parts p;
    p.Add(m);
    return p.clump.release();
}

// Value noise whose lattice wraps at the texture's size, so the picture
// tiles without a seam: the skirt repeats it many times round its rings.
// About 0..1.
float SkirtNoise(int x, int y, int size, int cells, uint32_t seed) {
    auto lattice = [&](int i, int j) {
        uint32_t h = uint32_t((i + cells) % cells) * 73856093u ^ uint32_t((j + cells) % cells) * 19349663u ^ seed;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return float(h & 0xffffu) / 65535.0f;
    };
    const float gx = float(x) * float(cells) / float(size), gy = float(y) * float(cells) / float(size);
    const int ix = int(gx), iy = int(gy);
    float fx = gx - float(ix), fy = gy - float(iy);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * fx;
    const float bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Both pictures tile in both directions. The apron's is fine grass (it is
// repeated every few metres, so a texel is a few centimetres and no grain
// of it reads as a chequer); the hills' is soft patches of lighter and
// darker fields, with no lines: a line across the picture would run round
// the ring as a contour.
Canvas SkirtTexture(bool grass) {
    constexpr int kSize = 128;
    Canvas c(kSize, kSize, grass ? 9600u : 9700u);
    const uint32_t seed = grass ? 9600u : 9700u;
    const Color base = grass ? Color{86, 112, 56} : Color{78, 100, 54};
    const Color light = grass ? Color{96, 120, 62} : Color{100, 110, 62};
    const Color dark = grass ? Color{74, 100, 50} : Color{60, 84, 44};
    std::vector<float> tone(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float broad = SkirtNoise(x, y, kSize, grass ? 4 : 2, seed);
            const float mid = SkirtNoise(x, y, kSize, grass ? 16 : 8, seed + 1);
            const float fine = SkirtNoise(x, y, kSize, 32, seed + 2);
            // Little of the finest: drawn point-filtered far off, fine
            // contrast shimmers in rows.
            tone[size_t(y) * kSize + size_t(x)] = 0.55f * broad + 0.35f * mid + 0.1f * fine;  // 0..1, about 0.5
        }
    if (grass) {
        // The apron repeats the picture 120 times across and 96 round: a row
        // or a column darker on the whole than the others becomes a dark
        // stripe every ten metres. Each row's and column's mean is brought
        // to the picture's, so the patches stay and the stripes go.
        std::vector<float> rows(size_t(kSize), 0.0f), cols(size_t(kSize), 0.0f);
        float all = 0.0f;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float t = tone[size_t(y) * kSize + size_t(x)];
                rows[size_t(y)] += t / float(kSize);
                cols[size_t(x)] += t / float(kSize);
                all += t / float(kSize * kSize);
            }
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) tone[size_t(y) * kSize + size_t(x)] += all - rows[size_t(y)] - cols[size_t(x)] + all;
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float t = tone[size_t(y) * kSize + size_t(x)];
            const Color col = t > 0.5f ? Mix(base, light, std::min(1.0f, (t - 0.5f) * 3.0f))
                                       : Mix(base, dark, std::min(1.0f, (0.5f - t) * 3.0f));
            c.Set(x, y, col);
        }
    c.Grain(0, 0, kSize, kSize, grass ? 2 : 1);
    return c;
}

}  // namespace

bool WriteSkirt(const std::string& out) {
    bool ok = true;
    ok = texgen::SaveTexture(out, "", "skirt_grass", SkirtTexture(true)) && ok;
    ok = texgen::SaveTexture(out, "", "skirt_h", SkirtTexture(false)) && ok;
    for (int p = 1; p <= 4; ++p) ok = SaveModel(BuildSkirt(p), out, SkirtFile(p)) && ok;
    return ok;
}

}  // namespace models_gen::scenery_kit
