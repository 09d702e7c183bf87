// interface_textures.cpp -- arrows, markers, marks and craters painted.
//
// Every picture is 64 x 64 so that a texture and the mask that gives its
// alpha always match. Arrows run along x (the arrow's length) and across y;
// the symbols and markers point up the picture, which the game turns to face
// where an order goes.
#include "hgcontent/interface_textures.h"

#include <algorithm>
#include <functional>

#include "hgcontent/texture_gen.h"
#include "platform/mathf.h"

namespace interface_textures {

namespace {

using texgen::Canvas;
using texgen::Color;

constexpr int kIconTexSize = 64;
constexpr const char* kFolder = "Interface";
const Color kPureWhite{255, 255, 255};

// Coverage of a shape at a point of the unit square (0..1 across, 0..1 down).
using FieldFn = std::function<float(float u, float v)>;

// A picture of the colour field, each pixel the mean of four samples.
Canvas PaintField(const std::function<Color(float u, float v)>& field, uint32_t seed) {
    Canvas c(kIconTexSize, kIconTexSize, seed);
    for (int y = 0; y < kIconTexSize; ++y)
        for (int x = 0; x < kIconTexSize; ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const float u = (float(x) + 0.25f + 0.5f * float(k & 1)) / float(kIconTexSize);
                const float v = (float(y) + 0.25f + 0.5f * float(k >> 1)) / float(kIconTexSize);
                const Color s = field(u, v);
                r += s.r, g += s.g, b += s.b;
            }
            c.Set(x, y, {(r + 2) / 4, (g + 2) / 4, (b + 2) / 4});
        }
    return c;
}

// A mask: white where the shape covers, scaled by the strength.
Canvas Mask(const FieldFn& shape, float strength = 1.0f) {
    return PaintField(
        [&](float u, float v) {
            const int a = std::clamp(int(std::clamp(shape(u, v), 0.0f, 1.0f) * strength * 255.0f + 0.5f), 0, 255);
            return Color{a, a, a};
        },
        1);
}

float Distance(float u, float v, float cu, float cv) {
    return hgm::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv));
}

// 1 inside, 0 outside, a soft step of the given width at the edge.
float Soft(float inside_by, float width) { return std::clamp(inside_by / width + 0.5f, 0.0f, 1.0f); }

float RingField(float u, float v, float inner, float outer) {
    const float d = Distance(u, v, 0.5f, 0.5f);
    return std::min(Soft(outer - d, 0.03f), Soft(d - inner, 0.03f));
}

float DiscField(float u, float v, float cu, float cv, float radius, float edge = 0.03f) {
    return Soft(radius - Distance(u, v, cu, cv), edge);
}

// Within half the width of the segment a-b.
float Stroke(float u, float v, float au, float av, float bu, float bv, float width) {
    const float du = bu - au, dv = bv - av;
    const float t = std::clamp(((u - au) * du + (v - av) * dv) / (du * du + dv * dv), 0.0f, 1.0f);
    return Soft(width * 0.5f - Distance(u, v, au + du * t, av + dv * t), 0.02f);
}

// A chevron pointing up, its tip at (0.5, tip).
float Chevron(float u, float v, float tip, float spread, float depth, float width) {
    return std::max(Stroke(u, v, 0.5f - spread, tip + depth, 0.5f, tip, width),
                    Stroke(u, v, 0.5f, tip, 0.5f + spread, tip + depth, width));
}

// A disc whose edge wanders with the angle round it (a splash, a crater).
float Ragged(float u, float v, float radius, float wobble, int seed, float edge) {
    const float du = u - 0.5f, dv = v - 0.5f;
    const float d = hgm::sqrt(du * du + dv * dv);
    const float a = hgm::atan2(dv, du);
    const float s = float(seed);
    const float r = radius * (1.0f + wobble * (0.5f * hgm::sin(3.0f * a + s) + 0.3f * hgm::sin(5.0f * a + 2.1f * s) +
                                               0.2f * hgm::sin(9.0f * a + 0.7f * s)));
    return Soft(r - d, edge);
}

// ---- order arrows ---------------------------------------------------------------

struct ArrowColour {
    const char* name;
    Color colour;
};
// Deep colours: most arrows are added to the ground's, and a pale one
// would only whiten it.
const ArrowColour kArrows[] = {
    {"ArrowTextureBlue", {30, 80, 205}},    {"ArrowTextureRed", {205, 25, 15}},
    {"ArrowTextureYellow", {215, 185, 20}}, {"ArrowTextureGreen", {30, 165, 40}},
    {"ArrowTextureLtGreen", {125, 215, 80}}, {"ArrowTextureOrange", {220, 110, 15}},
    {"ArrowTextureBlack", {35, 35, 35}},    {"ArrowTextureGrey", {150, 150, 150}},
};

// A band along the arrow with a dark rim and two chevrons pointing on.
Canvas ArrowBand(Color c) {
    const bool dark = c.r + c.g + c.b < 150;
    const Color rim = dark ? Color{10, 10, 10} : texgen::Shade(c, 0.35f);
    const Color mark = dark ? Color{130, 130, 130} : texgen::Shade(c, 0.55f);
    return PaintField(
        [&](float u, float v) {
            if (v < 0.09f || v > 0.91f) return rim;
            Color body = c;
            // Chevrons point along u: tips at the right.
            for (float x0 : {0.14f, 0.58f}) {
                const float on = std::max(Stroke(u, v, x0, 0.18f, x0 + 0.24f, 0.5f, 0.11f),
                                          Stroke(u, v, x0 + 0.24f, 0.5f, x0, 0.82f, 0.11f));
                body = texgen::Mix(body, mark, on);
            }
            return body;
        },
        2);
}

// A target square's picture and the rings and cross its mask keeps.
float TargetShape(float u, float v) {
    const float rings = std::max(RingField(u, v, 0.40f, 0.47f), RingField(u, v, 0.17f, 0.24f));
    const float cross = std::max(Stroke(u, v, 0.5f, 0.04f, 0.5f, 0.96f, 0.06f), Stroke(u, v, 0.04f, 0.5f, 0.96f, 0.5f, 0.06f));
    return std::max({rings, cross, DiscField(u, v, 0.5f, 0.5f, 0.05f)});
}

// A glow of the colour, brightest at the middle.
Canvas Glow(Color c, float white) {
    return PaintField([&](float u, float v) { return texgen::Mix(c, kPureWhite, white * (1.0f - 2.0f * Distance(u, v, 0.5f, 0.5f))); },
                 3);
}

// Rings of the colour, for the attack symbols.
Canvas Rings(Color c) {
    return PaintField(
        [&](float u, float v) {
            const float d = Distance(u, v, 0.5f, 0.5f);
            return texgen::Mix(c, kPureWhite, 0.35f * (0.5f + 0.5f * hgm::cos(d * 40.0f)));
        },
        4);
}

// ---- markers, symbols and marks -----------------------------------------------

struct Named {
    const char* name;
    Canvas picture;
};

std::vector<Named> Pictures() {
    std::vector<Named> out;
    auto add = [&](const char* name, Canvas c) { out.push_back({name, std::move(c)}); };

    for (const ArrowColour& a : kArrows) add(a.name, ArrowBand(a.colour));
    add("Arti_Target", Glow({240, 70, 30}, 0.4f));
    add("Arti_TargetMASK", Mask(TargetShape));
    add("attackArrowTextureYellow", Rings({245, 215, 40}));
    add("attackArrowTexturered", Rings({225, 40, 30}));

    // Markers: the colour says how a unit stands to the acting one, the mask
    // its side (a ring for the Americans, a diamond for the Germans).
    add("Mark0", Glow({240, 220, 90}, 0.2f));  // selected group
    add("Mark3", Glow({240, 210, 70}, 0.2f));
    add("Mark1", Glow({210, 30, 20}, 0.1f));   // the other side
    add("Mark4", Glow({210, 30, 20}, 0.1f));
    add("Mark2", Glow({60, 120, 240}, 0.1f));  // own side, another group
    add("Mark5", Glow({60, 120, 240}, 0.1f));
    add("Mark7", Glow({230, 170, 30}, 0.2f));  // with Space held
    add("Mark8", Glow({90, 190, 240}, 0.2f));
    add("US_M_0", Mask([](float u, float v) { return RingField(u, v, 0.33f, 0.46f); }));
    add("GE_M_0", Mask([](float u, float v) {
            const float d = hgm::fabs(u - 0.5f) + hgm::fabs(v - 0.5f);
            return std::min(Soft(0.47f - d, 0.03f), Soft(d - 0.32f, 0.03f));
        }));
    add("com_0", Mask([](float u, float v) { return std::max(RingField(u, v, 0.42f, 0.48f), 0.15f * DiscField(u, v, 0.5f, 0.5f, 0.42f)); }));
    add("US_M_2", Mask([](float u, float v) { return DiscField(u, v, 0.5f, 0.5f, 0.25f); }));

    // Order symbols, pointing up the picture (where the order goes).
    add("mkassualt", Mask([](float u, float v) {
            const float shaft = std::min(Soft(0.1f - hgm::fabs(u - 0.5f), 0.02f), Soft(std::min(v - 0.45f, 0.92f - v), 0.02f));
            // The head: a triangle from (0.5, 0.06) down to the line v = 0.5.
            const float half = (v - 0.06f) * (0.36f / 0.44f);
            const float head = std::min(Soft(half - hgm::fabs(u - 0.5f), 0.02f), Soft(0.5f - v, 0.02f));
            return std::max(shaft, head);
        }));
    add("mkmarch", Mask([](float u, float v) {
            return std::max(Chevron(u, v, 0.12f, 0.34f, 0.30f, 0.13f), Chevron(u, v, 0.48f, 0.34f, 0.30f, 0.13f));
        }));
    add("mkcaution", Mask([](float u, float v) {
            return std::max(Chevron(u, v, 0.14f, 0.34f, 0.30f, 0.13f), DiscField(u, v, 0.5f, 0.74f, 0.12f));
        }));
    add("mkfire", Mask([](float u, float v) {
            const float ring = RingField(u, v, 0.28f, 0.38f);
            const float gap = Soft(Distance(u, v, 0.5f, 0.5f) - 0.14f, 0.02f);
            const float cross = std::max(Stroke(u, v, 0.5f, 0.04f, 0.5f, 0.96f, 0.08f),
                                         Stroke(u, v, 0.04f, 0.5f, 0.96f, 0.5f, 0.08f));
            return std::max(ring, cross * gap);
        }));
    add("mksmoke", Mask([](float u, float v) {
            return std::max({DiscField(u, v, 0.34f, 0.58f, 0.22f, 0.08f), DiscField(u, v, 0.60f, 0.44f, 0.26f, 0.08f),
                             DiscField(u, v, 0.55f, 0.68f, 0.2f, 0.08f)});
        }));

    // The shadow under a vehicle: dark, its edge soft.
    add("veh_shadow2", PaintField([](float, float) { return Color{15, 15, 15}; }, 5));
    add("veh_shadow2mask", Mask(
                               [](float u, float v) {
                                   const float du = std::max(hgm::fabs(u - 0.5f) - 0.30f, 0.0f);
                                   const float dv = std::max(hgm::fabs(v - 0.5f) - 0.34f, 0.0f);
                                   return Soft(0.12f - hgm::sqrt(du * du + dv * dv), 0.1f);
                               },
                               0.7f));

    // Blood where a man fell: six splashes.
    static const char* const kBloodMarks[6] = {"BMark1", "BMark2", "BMark3", "BMark4", "BMark5", "BMark6"};
    static const char* const kBloodMasks[6] = {"Blood01", "Blood02", "Blood03", "Blood04", "Blood05", "Blood06"};
    for (int i = 0; i < 6; ++i) {
        Canvas mark = PaintField([i](float, float) { return Color{105 + 6 * i, 8, 6}; }, 6);
        mark.Grain(0, 0, kIconTexSize, kIconTexSize, 14);
        add(kBloodMarks[i], std::move(mark));
        add(kBloodMasks[i], Mask([i](float u, float v) {
                const float body = Ragged(u, v, 0.26f, 0.45f, 3 + 7 * i, 0.06f);
                const float drop = DiscField(u, v, 0.5f + 0.3f * hgm::cos(float(i) * 1.9f),
                                        0.5f + 0.3f * hgm::sin(float(i) * 1.9f), 0.07f);
                return std::max(body, drop);
            }, 0.85f));
    }

    // Craters: a dark bowl inside a lighter rim of thrown earth.
    auto crater = [&](const char* name, const char* mask, float bowl, int seed) {
        Canvas c = PaintField(
            [bowl](float u, float v) {
                const float d = Distance(u, v, 0.5f, 0.5f) / 0.5f;
                const Color pit{40, 32, 24}, rim{125, 104, 72}, earth{92, 76, 52};
                if (d < bowl) return texgen::Mix(pit, rim, d / bowl * d / bowl);
                return texgen::Mix(rim, earth, std::min(1.0f, (d - bowl) / (1.0f - bowl)));
            },
            uint32_t(7 + seed));
        c.Grain(0, 0, kIconTexSize, kIconTexSize, 12);
        add(name, std::move(c));
        add(mask, Mask([seed](float u, float v) { return Ragged(u, v, 0.42f, 0.15f, seed, 0.12f); }));
    };
    crater("Blast_A", "Blast_A_Mask", 0.55f, 11);
    crater("Blast_B", "Blast_B_Mask", 0.45f, 23);
    crater("Blast_C", "Blast_C_Mask", 0.7f, 37);
    Canvas burn = PaintField(
        [](float u, float v) { return texgen::Mix(Color{18, 16, 14}, Color{70, 64, 56}, Distance(u, v, 0.5f, 0.5f)); }, 9);
    burn.Grain(0, 0, kIconTexSize, kIconTexSize, 10);
    add("Burn_a", std::move(burn));
    add("burn_a_Mask", Mask([](float u, float v) { return Ragged(u, v, 0.36f, 0.3f, 51, 0.2f); }, 0.9f));
    return out;
}

}  // namespace

std::vector<std::string> FileNames() {
    std::vector<std::string> names;
    for (const Named& n : Pictures()) names.push_back(n.name);
    return names;
}

bool WriteInterfaceTextures(const std::string& out) {
    bool ok = true;
    for (const Named& n : Pictures()) ok = texgen::SaveTexture(out, kFolder, n.name, n.picture) && ok;
    return ok;
}

}  // namespace interface_textures
