// scenery_skirt.cpp -- the world's skirt: the grass apron under and round
// every map and the rings of low hills beyond it, with their textures.
#include <algorithm>

#include "hgcontent/scenery_kit.h"

namespace models_gen::scenery_kit {

namespace {

// The skirt is drawn turned a quarter about x (without culling, so its
// faces are one-sided), which carries +z to the world's up: its ground is the x/y plane, up is +z. Piece 1 is a grass
// apron under and around the map, below the lowest ground of every world
// (stream beds included); pieces 2-4 rings of low hills farther out.
kit::Clump* BuildSkirt(int piece) {
    MeshBuilder m;
    m.Material(piece == 1 ? "skirt_grass" : "skirt_h");
    const int segments = 24;
    auto ground = [](float r, float a, float height) { return V3d{r * hgm::cos(a), r * hgm::sin(a), height}; };
    if (piece == 1) {
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * Pi() * float(i) / float(segments), a1 = 2.0f * Pi() * float(i + 1) / float(segments);
            m.SetUv({float(i) / float(segments) * 8.0f, 0.0f, float(i + 1) / float(segments) * 8.0f, 6.0f});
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

Canvas SkirtTexture(bool grass) {
    Canvas c(128, 128, grass ? 9600u : 9700u);
    c.Fill(grass ? Color{86, 112, 56} : Color{78, 100, 54});
    c.Blobs(0, 0, 128, 128, grass ? 60 : 30, 8.0f, grass ? Color{96, 120, 62} : Color{104, 112, 62});
    if (!grass)
        for (int y = 16; y < 128; y += 32) c.Line(0, float(y), 128, float(y) + 6, 3, {46, 70, 40});  // hedgerows
    c.Grain(0, 0, 128, 128, 8);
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
