// battle_pictures.cpp -- steel, khaki, lamps, symbols and silhouettes.
#include "hgcontent/battle_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "hgcontent/fonts.h"
#include "hgcontent/game_data.h"
#include "hgcontent/marks.h"
#include "hgcontent/mottle.h"
#include "hgcontent/paint.h"
#include "hgcontent/world_plan.h"
#include "platform/mathf.h"
#include "platform/paths.h"

namespace content::pictures {

namespace {

using namespace paint;

// A rectangle of a picture, right and bottom exclusive.
struct Bounds {
    int l, t, r, b;
    int Width() const { return r - l; }
    int Height() const { return b - t; }
};

// Whether a point (picture pixels, centres at +0.5) is inside a shape.
using ShapeTest = std::function<bool(float x, float y)>;

// Blends the colour over the box by the shape's coverage (16 samples a pixel).
void PaintShape(Picture& p, Bounds box, uint32_t colour, const ShapeTest& inside) {
    // The loop is clipped to the picture, so a box may stick out past its edges. The box clips the
    // shape as well: what a shape covers outside the box isn't painted, and callers use this to
    // keep strokes within a frame.
    for (int y = std::max(0, box.t); y < std::min(p.height, box.b); ++y) {
        for (int x = std::max(0, box.l); x < std::min(p.width, box.r); ++x) {
            int n = 0;
            // The samples form a 4 by 4 grid: k & 3 picks the column and k >> 2 the row. Sample 6
            // is column 2, row 1, at offset (0.625, 0.375) in the pixel.
            for (int k = 0; k < 16; ++k)
                if (inside(float(x) + (float(k & 3) + 0.5f) / 4.0f, float(y) + (float(k >> 2) + 0.5f) / 4.0f)) ++n;
            if (n == 0) continue;
            const uint32_t under = p.At(x, y);
            // Over a transparent pixel the shape is painted whole where it
            // covers at least half: no dark fringe of blending with black.
            if (under == 0) {
                // Zero marks an unpainted pixel, so a covered pixel is either set outright or left
                // at zero. A silhouette on an empty picture therefore has hard edges, while the
                // same shape on a painted ground is smoothed.
                if (n >= 8) p.At(x, y) = colour;
                continue;
            }
            // Full coverage stores the colour itself, untouched by rounding in Mix. Four samples
            // of sixteen blend a quarter of the colour into what lies below.
            p.At(x, y) = n == 16 ? colour : Mix(under, colour, float(n) / 16.0f);
        }
    }
}
// Tests the whole picture at 16 samples a pixel, however small the shape. That is cheap for icons,
// but on larger pictures a tight box given to PaintShape saves much work.
void PaintAll(Picture& p, uint32_t colour, const ShapeTest& inside) { PaintShape(p, {0, 0, p.width, p.height}, colour, inside); }

// The shape keeps its numbers by value, so it can be returned, stored and nested after the
// arguments are gone. Squared distances are compared, which needs no square root.
ShapeTest DiscShape(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
// Both radii count as inside. An inner radius of 0 gives a full disc, which WeaponGun uses for the
// wheel of the field piece.
ShapeTest RingShape(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}
// The right and bottom edges are exclusive, as in Bounds, so two rectangles that meet share no
// sample. Fractional edges are allowed and come out as partly covered pixels.
ShapeTest RectShape(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
// A capsule of the half width around the segment.
ShapeTest Segment(float ax, float ay, float bx, float by, float half) {
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // t is the place along the segment nearest to the point, 0 at the first end and 1 at the
        // second. Clamping it gives the round caps. A segment of no length would divide by zero,
        // so it takes t = 0 and becomes a disc around its first end.
        float t = len2 > 0.0f ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py <= half * half;
    };
}
ShapeTest Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    return [=](float x, float y) {
        // The sign of this cross product tells on which side of an edge the point lies.
        auto side = [&](float x0, float y0, float x1, float y1) { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
        const float a = side(ax, ay, bx, by), b = side(bx, by, cx, cy), c = side(cx, cy, ax, ay);
        // All three signs agreeing means inside, and both agreements are accepted, so the corners
        // may be listed clockwise or counter-clockwise. Points on an edge count as inside.
        return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
    };
}
// Both radii are divisors and must not be zero. Callers that subtract a line width to make a
// hollow oval have to keep the inner radii above it, as with 4.5 - 1.4 = 3.1 for the armour symbol
// in a group icon.
ShapeTest Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1.0f; };
}
// Both shapes are copied into the new one, so temporaries can be passed and nested freely. The
// second is asked only when the first says no.
ShapeTest Either(ShapeTest a, ShapeTest b) {
    return [=](float x, float y) { return a(x, y) || b(x, y); };
}
// Cuts b out of a. With a smaller copy of the same shape as b this makes an outline; with a
// rectangle it trims a ring to an arc, as the anchor does.
ShapeTest Without(ShapeTest a, ShapeTest b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

// Olive-drab plate with mottled paint, scratches and a raised edge.
Picture Steel(int w, int h, uint32_t seed, int cut) {
    Picture p(w, h);
    // One generator serves the mottle, the grain and the scratches, so a seed gives the same plate
    // on each run. Adding or reordering draws changes the look of the plates made here, even with
    // their seeds unchanged.
    platform::Lcg rng(seed);
    const Mottle mottle(w, h, 18, rng);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = Shade(kOliveDrab, int(std::lround(mottle.At(x, y) * 9.0f)) + rng.Next() % 7 - 3);
    // The number grows with the area: 30 for the 110 x 184 orders menu and 316 for the 1024 x 215
    // HUD plate. The 2 keeps a small plate from getting none.
    Scratches(p, rng, w * h / 700 + 2);
    // The frame comes after the paint and the scratches, so that its edge isn't scratched over.
    Frame(p, cut, 3, 34, -30);
    return p;
}

// A dark recess: shadowed along its top and left, a lit lip along the bottom and right.
void RecessBox(Picture& p, Bounds b, uint32_t seed) {
    NoteCover(p, b.l, b.t, b.r, b.b);
    platform::Lcg rng(seed);
    for (int y = b.t; y < b.b; ++y) {
        for (int x = b.l; x < b.r; ++x) {
            // The box may reach past the picture; those pixels are skipped before any random
            // number is drawn.
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            uint32_t c;
            // The first test that holds wins, so the top right and bottom left corners belong to
            // the dark edge and not to the lit lip. Inside the edge lies a band of shadow two
            // pixels wide, and only the floor beyond it gets grain and the slight brightening
            // downwards.
            if (y == b.t || x == b.l) c = 0x2A3014;
            else if (y == b.b - 1 || x == b.r - 1) c = 0x69703A;
            else if (y < b.t + 3 || x < b.l + 3) c = 0x12150B;
            else c = Shade(kRecess, (y - b.t) * 6 / std::max(1, b.Height()) + rng.Next() % 3 - 1);
            p.At(x, y) = c;
        }
    }
}

// A raised khaki enamel plate for black print, its corners cut by `cut`.
void KhakiPlate(Picture& p, Bounds b, uint32_t seed, uint32_t base = 0xC2B27A, int cut = 2) {
    NoteCover(p, b.l, b.t, b.r, b.b);
    // Frame works on a whole picture, so the plate is built on its own and pasted into place
    // afterwards.
    Picture k(b.Width(), b.Height());
    platform::Lcg rng(seed);
    for (int y = 0; y < k.height; ++y) {
        // Light at the top and dark at the bottom: a plate 28 high runs from +5 in its first row
        // to -4 in its last.
        const int gradient = (k.height / 2 - y) * 10 / std::max(1, k.height);
        for (int x = 0; x < k.width; ++x) k.At(x, y) = Shade(base, gradient + rng.Next() % 5 - 2);
    }
    Frame(k, cut, 2, 30, -34);
    Paste(p, k, b.l, b.t);
}

// A soldier's card, khaki for black print from the top of its slot to the
// bottom. The screen prints his name from a pixel above the slot and his
// weapon's name 25 below its top, both at 0.6: a rim round the card would
// run through both lines, so a dark rule along the top parts it from the
// card above (or the recess) and only the sides are bevelled.
void SlotCard(Picture& p, Bounds b, uint32_t seed) {
    NoteCover(p, b.l, b.t, b.r, b.b);
    platform::Lcg rng(seed);
    // Unlike RecessBox, this loop does no clipping, so the box has to lie wholly inside the
    // picture.
    for (int y = b.t; y < b.b; ++y) {
        const int gradient = (b.Height() / 2 - (y - b.t)) * 10 / std::max(1, b.Height());
        for (int x = b.l; x < b.r; ++x) {
            uint32_t c = Shade(0xCDBF8C, gradient + rng.Next() % 5 - 2);
            // The rule replaces the first row and both outer columns. Inside it the left side is
            // lifted by 30 and then 15, and the right side lowered by 17 and then 34 towards the
            // edge. There is no bottom rule, since the next card's top rule does that work. The
            // grain is drawn before this choice, so changing the rim doesn't shift the pattern of
            // the card.
            if (y == b.t || x == b.l || x == b.r - 1) c = kOutline;
            else if (x <= b.l + 2) c = Shade(c, x == b.l + 1 ? 30 : 15);
            else if (x >= b.r - 3) c = Shade(c, x == b.r - 2 ? -34 : -17);
            p.At(x, y) = c;
        }
    }
}

// Rivets along a box's corners, inset.
void Rivets(Picture& p, Bounds b, float inset) {
    // The inset is measured from the exclusive edges, so a half value lands on pixel centres on
    // both sides. For a box 522 wide and an inset of 10.5 the centres are 10.5 and 511.5, the
    // eleventh pixel from each side.
    Rivet(p, float(b.l) + inset, float(b.t) + inset);
    Rivet(p, float(b.r) - inset, float(b.t) + inset);
    Rivet(p, float(b.l) + inset, float(b.b) - inset);
    Rivet(p, float(b.r) - inset, float(b.b) - inset);
}

// The stencil font at a few sizes.
class Stencil {
public:
    // Must succeed before Text is called. It writes the reason through `error`, which can't be
    // null, and stops at the first size that fails, leaving the sizes before it loaded.
    bool Open(std::string* error) {
        const fonts::FontSpec* spec = fonts::FindGameFont("Cornerstone_AA_14");
        if (!spec) return *error = "no Cornerstone_AA_14 among the game fonts", false;
        // These are the only sizes Text can serve. A label in a new size needs its number added
        // here first.
        for (int size : {7, 9, 11, 13, 15, 20}) {
            auto face = std::make_unique<Typeface>();
            if (!face->Open(spec->source, size, error)) return false;
            faces_[size] = std::move(face);
        }
        return true;
    }
    // A size that Open didn't load makes at() throw std::out_of_range; no nearest size is chosen.
    Label Text(const char* text, int size, int tracking = 1) const { return RenderLabel(*faces_.at(size), text, tracking); }

private:
    // The faces by size. The map owns them, and each stays at its own address while others are
    // added.
    std::map<int, std::unique_ptr<Typeface>> faces_;
};

// The label centred on (cx, cy), engraved: a lit lower lip under the ink.
void Engrave(Picture& p, const Label& label, int cx, int cy, uint32_t ink, uint32_t lip) {
    // The halves are whole numbers: a label 9 wide centred on 9 starts at column 5 and ends at 13,
    // while one 10 wide starts at 4 and has its spare pixel on the left.
    const int left = cx - label.width / 2, top = cy - label.height / 2;
    // The lip hangs one row below the letters, so the noted area is a row taller when there is
    // one.
    NoteText(p, label.text, left, top, left + label.width, top + label.height + (lip ? 1 : 0));
    // The lip goes first, one pixel lower, and the ink second, so the ink wins where they overlap.
    // The other way round the lip would wash over the lower strokes.
    for (int pass = 0; pass < 2; ++pass) {
        const int dy = pass == 0 ? 1 : 0;
        const uint32_t colour = pass == 0 ? lip : ink;
        // A lip of 0 means none, so pure black can't serve as a lip colour.
        if (pass == 0 && lip == 0) continue;
        for (int y = 0; y < label.height; ++y)
            for (int x = 0; x < label.width; ++x) {
                const int px = left + x, py = top + y + dy;
                // Unpainted pixels take no ink. The ground has to be painted before its label, or
                // the text vanishes.
                if (px < 0 || py < 0 || px >= p.width || py >= p.height || p.At(px, py) == 0) continue;
                const float a = float(label.coverage[size_t(y) * size_t(label.width) + size_t(x)]) / 255.0f;
                if (a > 0.0f) p.At(px, py) = Mix(p.At(px, py), colour, a);
            }
    }
}
void Print(Picture& p, const Label& label, int cx, int cy) { Engrave(p, label, cx, cy, kStencil, 0xD6C890); }
// Plain text without a lip, for light lettering on steel and for tags too small to show an
// engraved edge.
void PaintOn(Picture& p, const Label& label, int cx, int cy, uint32_t colour) { Engrave(p, label, cx, cy, colour, 0); }

// Replaces exact black inside a picture that must stay opaque.
void Opaque(Picture& p) {
    // Zero reads as unpainted here, so black that should be seen is moved to the nearest visible
    // value. Run this after the drawing, and clear any columns meant to stay transparent only
    // afterwards, as TagPicture does.
    for (uint32_t& c : p.pixels)
        if (c == 0) c = 0x010101;
}

// ---------------------------------------------------------------- symbols

// The order symbols, drawn into a box (any size): assault, march, caution,
// defend, fire, smoke.
enum Order { kAssault, kMarch, kCaution, kDefend, kFire, kSmoke, kDeploy };

void OrderSymbol(Picture& p, Bounds b, Order order, bool bright) {
    const float x0 = float(b.l), y0 = float(b.t), w = float(b.Width()), h = float(b.Height());
    // X and Y turn fractions of the box into picture coordinates, so one drawing fits each size.
    // In the 17 x 18 button, X(0.5) is 8.5 and Y(0.5) is 9.
    auto X = [&](float u) { return x0 + u * w; };
    auto Y = [&](float v) { return y0 + v * h; };
    // Line widths and radii follow the shorter side, so they don't swell in a wide box such as
    // that of the HUD icon.
    const float s = std::min(w, h);
    switch (order) {
        // Each chevron is two capsules meeting at a tip 0.3 to the right of its start, so the tips
        // lie at 0.48 and 0.78 of the width.
        case kAssault: {  // a red double chevron charging right
            const uint32_t c = bright ? 0xFF4A32 : 0xB8281C;
            for (float u : {0.18f, 0.48f})
                PaintShape(p, b, c, Either(Segment(X(u), Y(0.18f), X(u + 0.3f), Y(0.5f), s * 0.09f),
                                      Segment(X(u + 0.3f), Y(0.5f), X(u), Y(0.82f), s * 0.09f)));
            break;
        }
        // The head starts at 0.58, before the shaft ends at 0.62. The overlap hides any seam
        // between the two.
        case kMarch: {  // a green arrow
            const uint32_t c = bright ? 0x6EE05A : 0x2F8A2A;
            PaintShape(p, b, c, Either(RectShape(X(0.12f), Y(0.4f), X(0.62f), Y(0.6f)),
                                  Triangle(X(0.58f), Y(0.16f), X(0.9f), Y(0.5f), X(0.58f), Y(0.84f))));
            break;
        }
        // Two free dashes, then a third that runs into the head: it ends at 0.6 and the head
        // begins at 0.58.
        case kCaution: {  // a yellow arrow of dashes
            const uint32_t c = bright ? 0xFFE24A : 0xC8A21E;
            PaintShape(p, b, c, Either(Either(RectShape(X(0.08f), Y(0.42f), X(0.22f), Y(0.58f)), RectShape(X(0.3f), Y(0.42f), X(0.44f), Y(0.58f))),
                                  Either(RectShape(X(0.5f), Y(0.42f), X(0.6f), Y(0.58f)),
                                         Triangle(X(0.58f), Y(0.18f), X(0.9f), Y(0.5f), X(0.58f), Y(0.82f)))));
            break;
        }
        case kDefend: {  // a blue shield
            const uint32_t c = bright ? 0x7AB4FF : 0x2E5EB4;
            // The lower half is a triangle lifted by 0.01, because the rectangle leaves out its
            // bottom edge; the small overlap closes the joint.
            const float cx = X(0.5f), top = Y(0.12f), bottom = Y(0.9f), half = w * 0.22f;
            PaintShape(p, b, c, Either(RectShape(cx - half, top, cx + half, Y(0.5f)), Triangle(cx - half, Y(0.5f) - 0.01f, cx + half, Y(0.5f) - 0.01f, cx, bottom)));
            // Painted after the shield so that it shows on top. Its width and insets are in
            // pixels, not fractions: in the 17 x 18 button it runs from about 4.2 to 13.2.
            PaintShape(p, b, bright ? 0xFFFFFF : 0xC8D2E6, RectShape(cx - 0.8f, top + 2.0f, cx + 0.8f, bottom - 3.0f));
            break;
        }
        case kFire: {  // a red aiming mark
            const uint32_t c = bright ? 0xFF5A3A : 0xC02A1A;
            // The hairs reach 2 pixels beyond the ring. With a shorter side of 17 the ring's
            // radius is 5.78 and the hairs reach 7.78, still inside the half side of 8.5.
            const float cx = X(0.5f), cy = Y(0.5f), r = s * 0.34f;
            PaintShape(p, b, c, Either(RingShape(cx, cy, r * 0.62f, r), Either(RectShape(cx - 0.75f, cy - r - 2.0f, cx + 0.75f, cy + r + 2.0f),
                                                                     RectShape(cx - r - 2.0f, cy - 0.75f, cx + r + 2.0f, cy + 0.75f))));
            break;
        }
        case kSmoke: {  // a grey cloud
            const uint32_t c = bright ? 0xF0F0EC : 0xA8AAA4;
            // Three discs make the billows, and the rectangle fills the gaps between them and
            // gives the cloud a flat base.
            PaintShape(p, b, c, Either(Either(DiscShape(X(0.32f), Y(0.6f), s * 0.24f), DiscShape(X(0.55f), Y(0.45f), s * 0.3f)),
                                  Either(DiscShape(X(0.74f), Y(0.62f), s * 0.22f), RectShape(X(0.32f), Y(0.6f), X(0.74f), Y(0.84f)))));
            break;
        }
        case kDeploy: {  // a flag on its pole
            const uint32_t c = bright ? 0xFFD84A : 0xC89A1E;
            // The pole is at least 1.2 pixels wide, so it doesn't fade away in boxes narrower than
            // 15. The cloth starts at 0.34 and leaves part of the pole free below.
            PaintShape(p, b, 0x4A3A22, RectShape(X(0.28f), Y(0.1f), X(0.28f) + std::max(1.2f, w * 0.08f), Y(0.92f)));
            PaintShape(p, b, c, Triangle(X(0.34f), Y(0.12f), X(0.86f), Y(0.3f), X(0.34f), Y(0.5f)));
            break;
        }
    }
}

// The support symbols: an artillery shell, an aircraft, an anchor.
enum Support { kArtillery, kAir, kNaval };

void SupportSymbol(Picture& p, Bounds b, Support kind, uint32_t c) {
    // The symbol is placed by its centre and sized by the shorter side. A spent slot's box and an
    // idle button's box share the centre (25, 17), but give sizes of 22 and 28, so the spent
    // symbol is smaller and stays in the same place.
    const float cx = float(b.l + b.r) / 2.0f, cy = float(b.t + b.b) / 2.0f, s = float(std::min(b.Width(), b.Height()));
    switch (kind) {
        case kArtillery:
            PaintShape(p, b, c, Either(RectShape(cx - s * 0.14f, cy - s * 0.1f, cx + s * 0.14f, cy + s * 0.38f),
                                  Either(Ellipse(cx, cy - s * 0.1f, s * 0.14f, s * 0.3f), RectShape(cx - s * 0.17f, cy + s * 0.26f, cx + s * 0.17f, cy + s * 0.32f))));
            break;
        case kAir:
            PaintShape(p, b, c, Either(Either(Ellipse(cx, cy, s * 0.09f, s * 0.42f), Ellipse(cx, cy - s * 0.06f, s * 0.46f, s * 0.09f)),
                                  Ellipse(cx, cy + s * 0.34f, s * 0.2f, s * 0.06f)));
            break;
        case kNaval:
            // The ring for the flukes is cut off above cy + 0.1 s, which leaves only its lower
            // arc. The small ring at the top is the eye, and the two rectangles are the shank and
            // the stock.
            PaintShape(p, b, c, Either(Either(RingShape(cx, cy - s * 0.3f, s * 0.07f, s * 0.13f), RectShape(cx - s * 0.05f, cy - s * 0.2f, cx + s * 0.05f, cy + s * 0.36f)),
                                  Either(RectShape(cx - s * 0.22f, cy - s * 0.14f, cx + s * 0.22f, cy - s * 0.06f),
                                         Without(RingShape(cx, cy + s * 0.08f, s * 0.24f, s * 0.32f), RectShape(cx - s, cy - s, cx + s, cy + s * 0.1f)))));
            break;
    }
}

// A white flag on its pole.
void FlagSymbol(Picture& p, Bounds b, uint32_t pole, uint32_t cloth) {
    const float x0 = float(b.l), y0 = float(b.t), w = float(b.Width()), h = float(b.Height());
    PaintShape(p, b, pole, RectShape(x0 + w * 0.3f, y0 + h * 0.1f, x0 + w * 0.3f + 2.0f, y0 + h * 0.92f));
    PaintShape(p, b, cloth, [=](float x, float y) {
        // u and v run from 0 to 1 across the cloth. One full sine wave shifts the top and bottom
        // edges by the same amount, up to 0.06 of the cloth's height, so it ripples without
        // growing thicker or thinner.
        const float u = (x - (x0 + w * 0.3f + 2.0f)) / (w * 0.46f), v = (y - (y0 + h * 0.12f)) / (h * 0.42f);
        return u >= 0.0f && u <= 1.0f && v >= 0.06f * hgm::sin(u * 6.2831853f) && v <= 1.0f + 0.06f * hgm::sin(u * 6.2831853f);
    });
}

// ---------------------------------------------------------------- buttons

constexpr int kButtonW = 50, kButtonH = 34;

// A khaki button with a symbol or a label; pressed, darker and sunk.
Picture SymbolButton(bool pressed, uint32_t seed, const std::function<void(Picture&, Bounds, int)>& face) {
    Picture b(kButtonW, kButtonH);
    // A named object, so that it lives until the function returns and the drawing by `face`
    // happens during its life. As an unnamed temporary it would end on this line.
    const ControlScope control(b, "button", 0, 0, kButtonW, kButtonH);
    // The idle and the pressed picture of a button are made with the same seed, so the grain stays
    // put when one replaces the other.
    platform::Lcg rng(seed);
    const uint32_t base = pressed ? kKhakiPressed : kKhaki;
    for (int y = 0; y < b.height; ++y) {
        // Idle, the light falls from +8 in the top row to -7 in the bottom row; pressed, the slope
        // is turned round, and the bevel below swaps its signs too.
        const int gradient = (pressed ? y - b.height / 2 : b.height / 2 - y) * 16 / b.height;
        for (int x = 0; x < b.width; ++x) b.At(x, y) = Shade(base, gradient + rng.Next() % 7 - 3);
    }
    Frame(b, 3, 2, pressed ? -40 : 38, pressed ? 20 : -44);
    const int shift = pressed ? 1 : 0;
    // The pressed face moves one pixel right and down. Its box moves with it, from {4, 3, 46, 31}
    // to {5, 4, 47, 32}, so a face that draws from its box needn't look at the shift.
    face(b, Bounds{4 + shift, 3 + shift, kButtonW - 4 + shift, kButtonH - 3 + shift}, shift);
    return b;
}

// A used-up support slot: a dark recess with the symbol faintly engraved.
Picture SpentSlot(Support kind) {
    Picture s(kButtonW, kButtonH);
    // The whole picture becomes a recess, so it has a button's full size and a button pasted over
    // it hides it completely.
    RecessBox(s, {0, 0, kButtonW, kButtonH}, 77 + uint32_t(kind));
    SupportSymbol(s, {12, 6, 38, 28}, kind, 0x2E3420);
    return s;
}

// ---------------------------------------------------------------- the HUD

constexpr int kHudTop = 553;
// Left edges of the six card columns and tops of the two rows, in screen pixels. The rows are 36
// apart, the height of a card, so the cards touch and the dark top rule of the lower one parts
// them.
const int kSlotX[6] = {12, 178, 345, 512, 679, 846};
const int kSlotY[2] = {589, 625};

Picture HudPlate(const Stencil& st, const Picture& surrender_idle, const Picture& start_idle, const Picture& brief_idle,
                 const Picture spent[3]) {
    // The plate covers screen rows 553 to 767. Positions below are given as screen rows and H
    // turns them into plate rows: H(586) is 33.
    Picture p = Steel(1024, 215, 5531, 0);
    auto H = [](int screen_y) { return screen_y - kHudTop; };
    // The top label plate: the order distance and the group's name.
    KhakiPlate(p, {384, H(555), 640, H(586)}, 61);
    // The box is 8 pixels wider than the khaki plate on each side, so the rivets sit in the steel
    // beside it, at columns 379.5 and 644.5.
    Rivets(p, {376, H(555), 648, H(586)}, 3.5f);
    // The soldier rows: one recess with twelve cards.
    RecessBox(p, {8, H(586), 1016, H(663)}, 62);
    // The seed is 100 to 111 by row and column, so no two cards share their grain.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col) {
            const int x = kSlotX[col], y = kSlotY[row];
            SlotCard(p, {x + 1, H(y), x + 165, H(y) + 36}, uint32_t(100 + row * 6 + col));
            // The well of the morale and health tags, ending where the
            // name and the weapon's name begin.
            PaintShape(p, {x, H(y), x + 12, H(y) + 36}, 0x8C7E52, RectShape(float(x + 1), float(H(y) + 1), float(x + 9), float(H(y) + 36)));
        }
    // The group row: sockets for the icons, their order symbols and lights.
    RecessBox(p, {8, H(663), 1016, H(735)}, 63);
    // Twenty sockets 50 pixels apart; the last starts at 965 and its light's socket ends at 1011,
    // inside the recess.
    for (int i = 0; i < 20; ++i) {
        const int x = 15 + 50 * i;
        // A 27 x 18 order icon with one pixel of rim around it. Keep this in step with the size in
        // OrderIcon.
        PaintShape(p, {x - 1, H(694) - 1, x + 28, H(712) + 1}, 0x3A4222, RectShape(float(x - 1), float(H(694) - 1), float(x + 28), float(H(712) + 1)));
        // The same for a 44 x 6 status light, the size given to Lamp. The ground is nearly black
        // so that an empty socket looks unlit.
        PaintShape(p, {x - 1, H(726) - 1, x + 45, H(732) + 1}, 0x0E100A, RectShape(float(x - 1), float(H(726) - 1), float(x + 45), float(H(732) + 1)));
    }
    // The bottom strip: the clock, the weather and the group's subtitle.
    PaintOn(p, st.Text("TIME", 9, 2), 95, H(751), 0xA8AE84);
    KhakiPlate(p, {124, H(737), 262, H(765)}, 64);
    KhakiPlate(p, {326, H(737), 432, H(765)}, 65);
    KhakiPlate(p, {440, H(737), 582, H(765)}, 66);
    PaintOn(p, st.Text("ORDERS", 9, 2), 655, H(751), 0xA8AE84);
    for (float x : {275.0f, 595.0f, 700.0f}) Rivet(p, x, float(H(751)));
    // The idle buttons (the gadgets draw only their other states) and the
    // support slots, spent until a button covers them.
    Paste(p, surrender_idle, 12, H(734));
    Paste(p, brief_idle, 728, H(735));
    Paste(p, start_idle, 786, H(734));
    // The slots start at 844, 902 and 960: 50 pixels of picture and 8 of steel between them.
    for (int k = 0; k < 3; ++k) Paste(p, spent[k], 844 + 58 * k, H(734));
    // The last step, so that it also catches zero pixels brought in by the pasted pieces.
    Opaque(p);
    return p;
}

// ---------------------------------------------------------------- indicators

Picture Lamp(int w, int h, uint32_t colour) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bright top row, dark bottom row, and between them a fall of 12 a row. For a height
            // of 6 the steps are 50, 6, -6, -18, -30 and -50; the outer columns lose another 40.
            int d = y == 0 ? 50 : (y == h - 1 ? -50 : 18 - 12 * y);
            if (x == 0 || x == w - 1) d -= 40;
            p.At(x, y) = Shade(colour, d);
        }
    Opaque(p);
    return p;
}

// A morale bar: the colour with a bevel and a pip pattern, eight pixels
// of its ten wide: the screen prints the soldier's name and his weapon's
// from its ninth column on, and the last two stay clear (black).
constexpr int kTagWidth = 8;
Picture MoraleBar(uint32_t colour) {
    // Columns 8 and 9 are never painted here and stay zero.
    Picture p(10, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < kTagWidth; ++x) {
            int d = 0;
            // The dark test comes second and overrides the light one, so the top right and bottom
            // left corners are dark.
            if (x == 0 || y == 0) d = 40;
            if (x == kTagWidth - 1 || y == 16) d = -40;
            p.At(x, y) = Shade(colour, d);
        }
    PaintShape(p, {0, 0, kTagWidth, 17}, Shade(colour, 60), RectShape(2.0f, 3.0f, 6.0f, 5.0f));
    return p;
}
// The tag opaque but for its clear columns.
Picture TagPicture(Picture p) {
    // The order matters: Opaque would turn the clear columns into near black, so they are set back
    // to zero after it. The picture comes in by value and the caller's copy isn't touched.
    Opaque(p);
    for (int y = 0; y < p.height; ++y)
        for (int x = kTagWidth; x < p.width; ++x) p.At(x, y) = 0;
    return p;
}

// A health tag: the colour with a light cross.
Picture HealthTag(uint32_t colour, uint32_t cross) {
    Picture p = MoraleBar(colour);
    // Drawn over a morale bar. The cross starts at row 5, just where the bar's light stripe ends,
    // so both stay readable.
    PaintShape(p, {0, 0, kTagWidth, 17}, cross, Either(RectShape(3.0f, 5.0f, 5.0f, 13.0f), RectShape(1.0f, 8.0f, 7.0f, 10.0f)));
    return p;
}

Picture AmmoTag(const Stencil& st, const char* text, uint32_t colour, uint32_t ink) {
    Picture p(17, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 17; ++x) p.At(x, y) = Shade(colour, y == 0 ? 30 : (y == 7 ? -30 : 0));
    PaintOn(p, st.Text(text, 7, 0), 9, 4, ink);
    Opaque(p);
    return p;
}

// ---------------------------------------------------------------- group icons

// A unit symbol in a frame: what the group is, by its class.
void UnitSymbol(Picture& p, Bounds f, int group_class, uint32_t ink) {
    // The box is the inside of the symbol's frame. GroupIcon passes {10, 4, 34, 19}, so w is 24, h
    // is 15 and the centre is (22, 11.5).
    const float l = float(f.l), t = float(f.t), r = float(f.r), b = float(f.b);
    const float cx = (l + r) / 2, cy = (t + b) / 2, w = r - l, h = b - t;
    const float line = 1.1f;
    // Infantry: the crossed box.
    auto cross = [&] { PaintShape(p, f, ink, Either(Segment(l, t, r, b, line), Segment(l, b, r, t, line))); };
    // A class without a case of its own falls to the plain dot, so new data still gets an icon.
    // Classes 7 and 20 share the tube, and 20 gets a base line as well.
    switch (group_class) {
        case 0: cross(); break;                                                        // rifles
        case 1: cross(); PaintShape(p, f, ink, RectShape(cx - 1.0f, t, cx + 1.0f, b)); break;    // assault
        case 2: cross(); PaintShape(p, f, ink, DiscShape(cx, cy, 2.6f)); break;                  // machine guns
        case 3: PaintShape(p, f, ink, Either(Segment(l + w * 0.2f, b - 2, cx, t + 2, line), Segment(cx, t + 2, r - w * 0.2f, b - 2, line))); break;  // anti-tank
        case 4:  // snipers: a sight
            PaintShape(p, f, ink, Either(RingShape(cx, cy, h * 0.24f, h * 0.24f + 1.3f), Either(RectShape(cx - 0.6f, t + 1, cx + 0.6f, b - 1), RectShape(l + w * 0.25f, cy - 0.6f, r - w * 0.25f, cy + 0.6f))));
            break;
        case 7: case 20:  // mortars: a tube firing upward
            PaintShape(p, f, ink, Either(RingShape(cx, cy + h * 0.14f, 2.2f, 3.4f), Either(RectShape(cx - 0.7f, t + 3, cx + 0.7f, cy + h * 0.14f - 2.2f), Triangle(cx - 3.0f, t + 5, cx + 3.0f, t + 5, cx, t + 1))));
            if (group_class == 20) PaintShape(p, f, ink, RectShape(l + 3, b - 3, r - 3, b - 2));
            break;
        case 8: case 11: case 12: {  // armour: the track oval, one bar a weight
            // A larger oval less a smaller one leaves an outline 1.4 thick. Here the outer radii
            // are 8.64 and 4.5.
            PaintShape(p, f, ink, Without(Ellipse(cx, cy, w * 0.36f, h * 0.3f), Ellipse(cx, cy, w * 0.36f - 1.4f, h * 0.3f - 1.4f)));
            const int bars = group_class == 8 ? 1 : (group_class == 11 ? 2 : 3);
            // Each bar is 1.6 wide and starts 3.2 after the one before; the term with bars - 1
            // moves the row left as it grows. One bar covers cx - 1.6 to cx, two cover cx - 3.2 to
            // cx + 1.6, so the middle stays at cx - 0.8.
            for (int i = 0; i < bars; ++i) PaintShape(p, f, ink, RectShape(cx - 4.0f + 3.2f * float(i) - 1.6f * float(bars - 1) + 2.4f, t + 1.0f, cx - 4.0f + 3.2f * float(i) - 1.6f * float(bars - 1) + 4.0f, t + 3.6f));
            break;
        }
        case 14:  // mounted infantry: the oval and the cross
            cross();
            PaintShape(p, f, ink, Without(Ellipse(cx, cy, w * 0.3f, h * 0.26f), Ellipse(cx, cy, w * 0.3f - 1.3f, h * 0.26f - 1.3f)));
            break;
        case 15: PaintShape(p, f, ink, Segment(l, b, r, t, line)); break;  // reconnaissance
        case 17:  // headquarters: a pennant
            PaintShape(p, f, ink, Either(RectShape(l + w * 0.3f, t + 1, l + w * 0.3f + 1.3f, b - 1), Triangle(l + w * 0.3f + 1, t + 2, r - w * 0.18f, t + h * 0.3f, l + w * 0.3f + 1, t + h * 0.58f)));
            break;
        default: PaintShape(p, f, ink, DiscShape(cx, cy, 3.0f)); break;
    }
}

// States: 0 plain, 1 selected (yellow), 2 out (red), 3 out and selected.
Picture GroupIcon(int side, int group_class, int state) {
    Picture p(44, 29);
    const uint32_t field = side == 0 ? 0x56602E : 0x5A6466;  // olive drab, field grey
    // State 3 answers to both flags, so it gets the yellow border of a selected group and the red
    // strokes of one that is out.
    const bool selected = state == 1 || state == 3, out = state >= 2;
    uint32_t base = field;
    if (selected) base = Shade(base, 26);
    // A group that is out turns reddish; when also selected it is mixed with a much darker brown,
    // so the yellow border stands out. The lift for selection is applied before this mix.
    if (out) base = state == 3 ? Mix(base, 0x301A14, 0.6f) : Mix(base, 0x9A2A1E, 0.55f);
    // The state is left out of the seed, so the four icons of a group have the same grain and only
    // the colours change when they are swapped.
    platform::Lcg rng(uint32_t(900 + side * 100 + group_class));
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 44; ++x) p.At(x, y) = Shade(base, (14 - y) / 3 + rng.Next() % 5 - 2);
    Frame(p, 2, 2, 30, -34);
    const uint32_t border = selected ? 0xFFD836 : (out ? 0x2A0E0A : 0x1A1D0E);
    // The border starts one pixel in, which leaves the outermost ring to the frame, and is 1.5
    // pixels thick.
    PaintShape(p, {0, 0, 44, 29}, border, Without(RectShape(1, 1, 43, 28), RectShape(2.5f, 2.5f, 41.5f, 26.5f)));
    if (selected) PaintShape(p, {0, 0, 44, 29}, border, Without(RectShape(1, 1, 43, 28), RectShape(2.0f, 2.0f, 42.0f, 27.0f)));
    // The symbol's frame and the symbol, in pale khaki (dimmed when out).
    const uint32_t ink = out ? 0xB09C8A : (side == 0 ? 0xE8DCA8 : 0xE0E4DC);
    // The frame keeps above row 21: the group's status light lies over the
    // icon's lower rows.
    const Bounds frame{9, 3, 35, 20};
    PaintShape(p, {0, 0, 44, 29}, ink, Without(RectShape(float(frame.l), float(frame.t), float(frame.r), float(frame.b)),
                                          RectShape(float(frame.l) + 1.2f, float(frame.t) + 1.2f, float(frame.r) - 1.2f, float(frame.b) - 1.2f)));
    UnitSymbol(p, {frame.l + 1, frame.t + 1, frame.r - 1, frame.b - 1}, group_class, ink);
    // Painted after the symbol, so the strokes cross it out. Opaque follows and only touches
    // pixels that are exactly zero.
    if (out) PaintShape(p, {0, 0, 44, 29}, 0xE03A2A, Either(Segment(6, 4, 38, 25, 1.2f), Segment(6, 25, 38, 4, 1.2f)));
    Opaque(p);
    return p;
}

// ---------------------------------------------------------------- weapons

bool Has(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

// A weapon's silhouette across a 116 x 18 picture, from its name.
Picture WeaponGun(const gamedata::WeaponPicture& w) {
    // The ground stays zero and Opaque isn't called, so the silhouette has clear surroundings.
    // Later shapes cover earlier ones, which is why wood goes before the metal that lies on it.
    Picture p(116, 18);
    const uint32_t metal = 0x3A3C38, wood = 0x6E4C2C, olive = 0x4E5A30;
    const std::string& n = w.name;
    // A butt that tapers towards the receiver, with a straight strip along its top. Later metal
    // parts overlap its right end.
    auto stock = [&](float x0, float x1) {
        PaintAll(p, wood, Either(Triangle(x0, 8.5f, x0, 15.5f, x1, 9.5f), RectShape(x0, 8.5f, x1, 10.5f)));
    };
    // The first family that matches decides, so the order of these tests is part of the rules. A
    // name with both "grenade" and "Garand" is drawn as a grenade, and one with both ".30" and
    // "Carbine" as a machine gun.
    if (Has(n, "grenade") || Has(n, "granate")) {
        // Stick grenades get a handle and a head; the others get an egg-shaped body with a fuse
        // and a lever.
        if (Has(n, "Stiel") || Has(n, "Nebelhand") || Has(n, "Brand")) {
            PaintAll(p, wood, RectShape(40, 7.5f, 74, 10.5f));
            PaintAll(p, Has(n, "Nebel") ? 0x8A8C84 : olive, RectShape(74, 4.5f, 86, 13.5f));
        } else {
            PaintAll(p, Has(n, "smoke") || Has(n, "WP") ? 0x8A8C84 : olive, Ellipse(58, 10, 8, 6.5f));
            PaintAll(p, metal, Either(RectShape(55, 1.5f, 61, 4.5f), Segment(61, 3, 66, 12, 0.9f)));
        }
    } else if (Has(n, "Hand to hand") || Has(n, "Nahkampf")) {
        PaintAll(p, 0x9A9C94, Triangle(30, 8, 88, 9.5f, 30, 11));
        PaintAll(p, wood, RectShape(14, 7, 30, 12));
    } else if (Has(n, "pistol") || Has(n, "M1911")) {
        PaintAll(p, metal, Either(RectShape(44, 4, 72, 8.5f), Triangle(48, 8, 54, 8, 50, 16)));
        PaintAll(p, wood, Triangle(46, 8, 54, 8, 48, 16));
    } else if (Has(n, "mortar") || Has(n, "GrW") || Has(n, "Nebelwerfer")) {
        PaintAll(p, metal, Either(Segment(40, 15, 78, 3, 2.4f), Either(Segment(62, 9, 70, 16, 0.8f), RectShape(30, 14.5f, 52, 17))));
    } else if (Has(n, "Bazooka") || Has(n, "Panzerschreck")) {
        PaintAll(p, olive, RectShape(8, 6, 104, 11));
        PaintAll(p, metal, Either(RectShape(36, 11, 40, 16), RectShape(56, 11, 59, 15)));
        PaintAll(p, metal, RectShape(104, 5, 108, 12));
    } else if (Has(n, "Panzerfaust")) {
        PaintAll(p, olive, RectShape(14, 8, 88, 11));
        PaintAll(p, olive, Ellipse(94, 9.5f, 10, 5.5f));
        PaintAll(p, metal, RectShape(40, 5, 43, 8));
    } else if (Has(n, "MG") || Has(n, "BAR") || Has(n, ".30") || Has(n, ".50") || Has(n, "strafing")) {
        stock(6, 28);
        PaintAll(p, metal, Either(RectShape(26, 6, 70, 11), RectShape(70, 7.5f, 108, 9.5f)));
        PaintAll(p, metal, Either(Segment(88, 9, 82, 17, 0.8f), Segment(88, 9, 94, 17, 0.8f)));
        // "MG 3" and "MG 4" are prefixes and so match MG 34 and MG 42. These belt-fed guns get a
        // wide box under the receiver, the rest of the family a narrow magazine.
        if (Has(n, "MG 3") || Has(n, "MG 4") || Has(n, "M1919") || Has(n, "M2")) PaintAll(p, 0x6C5E2C, RectShape(40, 11, 52, 16));
        else PaintAll(p, metal, RectShape(42, 11, 47, 16));
    } else if (Has(n, "Thompson") || Has(n, "grease") || Has(n, "MP 40") || Has(n, "StG")) {
        stock(14, 36);
        PaintAll(p, metal, Either(RectShape(34, 6, 78, 11), RectShape(78, 7.5f, 96, 9.5f)));
        PaintAll(p, metal, Has(n, "StG") ? Triangle(52, 11, 58, 11, 60, 17) : RectShape(50, 11, 54, 17));
    } else if (Has(n, "Garand") || Has(n, "Carbine") || Has(n, "Springfield") || Has(n, "98k") || Has(n, "Gewehr")) {
        stock(4, 34);
        PaintAll(p, wood, RectShape(34, 7, 84, 11));
        PaintAll(p, metal, Either(RectShape(44, 5.5f, 84, 7.5f), RectShape(84, 7, 110, 8.8f)));
        // A telescope above the receiver and its mount, for the names that mean a sniper's rifle
        // here.
        if (Has(n, "Springfield") || Has(n, "ZF")) PaintAll(p, metal, Either(RectShape(42, 2, 64, 4.5f), RectShape(46, 4, 48, 6)));
        if (Has(n, "Gewehr") || Has(n, "Carbine")) PaintAll(p, metal, RectShape(48, 11, 53, 15));
    } else {
        // Guns, howitzers, bombs and rockets: a field piece.
        PaintAll(p, olive, Either(RectShape(20, 7, 100, 10), RectShape(30, 5, 48, 12)));
        // The wheel is a ring with no hole, and the capsule is the trail reaching back to the
        // ground.
        PaintAll(p, metal, Either(RingShape(40, 13, 0, 4.2f), Segment(42, 12, 14, 17, 1.2f)));
    }
    return p;
}

// ---------------------------------------------------------------- boxes

Picture OrdersMenuPicture(const Stencil& st, bool deployment) {
    const int h = deployment ? 211 : 184;
    Picture p = Steel(110, h, deployment ? 7201 : 7202, 4);
    struct Row {
        int top;
        Order order;
        const char* label;
        const char* key;
    };
    const Row rows[7] = {{58, kAssault, "ASSAULT", "Z"}, {86, kMarch, "MARCH", "X"},   {114, kCaution, "CAUTION", "C"},
                         {143, kDefend, "DEFEND", "V"},  {172, kSmoke, "SMOKE", "B"},  {200, kFire, "FIRE", "N"},
                         {228, kDeploy, "DEPLOY", "M"}};
    // The two menus share this table and the shorter one stops before the last entry, so DEPLOY
    // has to stay last.
    for (int i = 0; i < (deployment ? 7 : 6); ++i) {
        const Row& r = rows[i];
        // The table's tops carry an offset of 50 that is taken off here. The last row of the short
        // menu runs from 150 to 176 in a height of 184; DEPLOY runs from 178 to 204 in a height of
        // 211.
        const int top = r.top - 50;
        // The whole row is the button: its label and key are its own.
        const ControlScope control(p, std::string("order row ") + r.label, 9, top, 101, top + 26);
        KhakiPlate(p, {9, top, 101, top + 26}, uint32_t(300 + i));
        // The idle symbol sits where the button's picture goes.
        OrderSymbol(p, {18, top + 3 + (i == 3 ? 1 : 0), 35, top + 21 + (i == 3 ? 1 : 0)}, r.order, false);
        // The symbol's box above is 17 x 18, the size of OrderButton's picture, so the bright one
        // covers the idle one exactly. The fourth row's is a pixel lower.
        Print(p, st.Text(r.label, 9, 1), 64, top + 11);
        PaintOn(p, st.Text(r.key, 7, 0), 94, top + 20, 0x5A4E2A);
    }
    return p;
}

// The bright symbol of a button of the orders menu, on its own khaki.
Picture OrderButton(Order order) {
    // The same box size as the idle symbol in the menu row; change both together or the symbol
    // will jump.
    Picture p(17, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 17; ++x) p.At(x, y) = Shade(0xE0D294, (9 - y) * 2);
    Frame(p, 1, 1, 20, -30);
    OrderSymbol(p, {0, 0, 17, 18}, order, true);
    Opaque(p);
    return p;
}

// The HUD's order icon of a group: the symbol on a small plate.
Picture OrderIcon(Order order) {
    // The symbol's box leaves 2 pixels free at the sides and 1 above and below, so it stays off
    // the plate's edge.
    Picture p(27, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 27; ++x) p.At(x, y) = Shade(0x2A3018, (9 - y));
    Frame(p, 1, 1, 20, -20);
    OrderSymbol(p, {2, 1, 25, 17}, order, true);
    Opaque(p);
    return p;
}

Picture BriefingBox(const Stencil& st) {
    Picture p = Steel(522, 250, 4471, 6);
    RecessBox(p, {14, 34, 508, 211}, 4472);
    KhakiPlate(p, {191, 8, 331, 30}, 4473);
    Print(p, st.Text("BRIEFING", 13, 3), 261, 19);
    Rivets(p, {0, 0, 522, 250}, 10.5f);
    for (float x : {160.0f, 362.0f}) Rivet(p, x, 231.0f);
    Opaque(p);
    // Frame runs again with the values Steel used, since Opaque has just filled the zero pixels
    // and would otherwise leave no clear ones at the cut corners.
    Frame(p, 6, 3, 34, -30);
    return p;
}

Picture SurrenderBox(const Stencil& st, const Picture& charge_idle, const Picture& surrender_idle) {
    Picture p = Steel(200, 100, 4481, 5);
    RecessBox(p, {10, 9, 190, 55}, 4482);
    PaintOn(p, st.Text("SURRENDER THE FIELD?", 9, 1), 100, 24, 0xE8DCA8);
    PaintOn(p, st.Text("Fight on, or give up.", 9, 0), 100, 40, 0xB8B08A);
    // Both idle buttons belong to the box itself. They cover columns 11 to 78 and 122 to 189, and
    // the rivet at 100 sits in the gap between them.
    Paste(p, charge_idle, 11, 64);
    Paste(p, surrender_idle, 122, 64);
    Rivet(p, 100.0f, 78.0f);
    Opaque(p);
    Frame(p, 5, 3, 34, -30);
    return p;
}

// ---------------------------------------------------------------- small pieces

Picture DotPicture(int size, uint32_t colour) {
    Picture p(size, size);
    // The lighter top row and left column give the small square a raised look.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p.At(x, y) = (x == 0 || y == 0) ? Shade(colour, 50) : colour;
    return p;
}

// A hollow frame, bright brass, transparent inside. Its top and bottom
// are one pixel: the slot's name and its weapon's descenders reach the
// rows next to them.
Picture SelectionFrame() {
    Picture p(169, 37);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 169; ++x) {
            // Distance to the nearer side edge: 0 at columns 0 and 168, 1 just inside them. The
            // outer column is dark and the next bright, but the top and bottom rows are tested
            // first and stay bright up to the corners.
            const int side = std::min(x, 168 - x);
            if (y == 0 || y == 36) p.At(x, y) = 0xF2C230;
            else if (side < 2) p.At(x, y) = side == 0 ? 0x8A6A10 : 0xF2C230;
        }
    return p;
}

// The camera arrow, pointing to the top right: the screen turns it by the
// view's heading less 45 degrees. Its mask gives the alpha.
void CameraArrow(Picture* picture, Picture* mask) {
    *picture = Picture(32, 32);
    *mask = Picture(32, 32);
    // The shaft runs 14 right and 14 up, an exact 45 degrees. Turning the arrow in the picture
    // would upset the screen's reckoning of the heading.
    const ShapeTest arrow = Either(Segment(7, 25, 21, 11, 2.2f), Triangle(27.5f, 4.5f, 14.0f, 9.0f, 23.0f, 18.0f));
    const ShapeTest halo = Either(Segment(7, 25, 21, 11, 3.6f), Triangle(29.5f, 2.5f, 11.5f, 8.0f, 24.0f, 20.5f));
    // The wider halo goes first and shows as a dark rim around the arrow. The mask repeats both
    // shapes in the same order, so its grey rim and white body line up with the colours.
    PaintAll(*picture, 0x1A1D0E, halo);
    PaintAll(*picture, 0xFFF2A8, arrow);
    PaintAll(*mask, 0x606060, halo);
    PaintAll(*mask, 0xFFFFFF, arrow);
}

// The name is appended as it is, so the folder has to end with a slash.
bool Write(const std::string& folder, const char* name, const Picture& p) { return WriteBmp(folder + name, p); }

}  // namespace

bool WriteBattleScreenPictures(const std::string& out) {
    Stencil st;
    std::string error;
    // The lettering is loaded before any folder is made, so a missing font leaves nothing behind.
    if (!st.Open(&error)) {
        std::fprintf(stderr, "hgcontent: %s\n", error.c_str());
        return false;
    }
    const std::string menus = out + "/menus/";
    const std::string in_game = menus + "InGame/", gizmos = menus + "Gizmos/", orders = menus + "OrdersMenu/";
    const std::string us_icons = menus + "USGroupIcons/", ge_icons = menus + "GEGroupIcons/", guns = menus + "Guns/";
    bool ok = true;
    // The call stands left of `&& ok`, so it runs even after an earlier failure. The writes below
    // follow the same pattern: one failed picture doesn't stop the others, yet the result is
    // false.
    for (const std::string& f : {in_game, gizmos, orders, us_icons, ge_icons, guns}) ok = platform::MakeFolders(f) && ok;
    if (!ok) return false;

    // The buttons of the bottom strip, idle (into the plate) and pressed.
    auto flag = [](bool pressed) {
        return SymbolButton(pressed, 811, [&](Picture& b, Bounds f, int) { FlagSymbol(b, f, 0x4A3A22, pressed ? 0xF8F8F0 : 0xE8E6DA); });
    };
    auto worded = [&](const char* word, uint32_t seed) {
        // The returned function outlives this call, so the word and the seed are kept by value.
        // Only the stencil is held by reference, and it lives to the end of the outer function.
        return [&st, word, seed](bool pressed) {
            return SymbolButton(pressed, seed, [&](Picture& b, Bounds f, int) {
                Print(b, st.Text(word, 9, 1), (f.l + f.r) / 2, (f.t + f.b) / 2);
            });
        };
    };
    auto start = worded("START", 812);
    auto brief = worded("BRIEF", 813);
    const Support kinds[3] = {kArtillery, kAir, kNaval};
    const char* support_names[3] = {"Support_Artillery_g.bmp", "Support_Air_g.bmp", "Support_Naval_g.bmp"};
    Picture spent[3];
    // Each support kind gets two pictures: the raised button goes to its own file, the spent slot
    // into the HUD plate below.
    for (int k = 0; k < 3; ++k) {
        spent[k] = SpentSlot(kinds[k]);
        const Picture b = SymbolButton(false, 820 + uint32_t(k), [&](Picture& pic, Bounds f, int) { SupportSymbol(pic, f, kinds[k], 0x3A3418); });
        ok = Write(gizmos, support_names[k], b) && ok;
    }
    ok = Write(in_game, "InGameScreen.bmp", HudPlate(st, flag(false), start(false), brief(false), spent)) && ok;
    ok = Write(gizmos, "Surrender_h.bmp", flag(true)) && ok;
    ok = Write(gizmos, "Start_1.bmp", start(true)) && ok;
    ok = Write(gizmos, "View_Brief.bmp", brief(true)) && ok;

    // The boxes and their buttons.
    const Label charge = st.Text("CHARGE", 11, 1), give_up = st.Text("SURRENDER", 9, 0);
    // The idle buttons are drawn into the surrender box; the lit ones are written as files. Size,
    // label and seed match within a pair, so one covers the other exactly.
    const Picture charge_idle = Button(68, 28, false, charge, 830), give_up_idle = Button(68, 27, false, give_up, 831);
    ok = Write(gizmos, "Charge_RO.bmp", Button(68, 28, true, charge, 830)) && ok;
    ok = Write(gizmos, "Surrender_RO.bmp", Button(68, 27, true, give_up, 831)) && ok;
    ok = Write(in_game, "Surrender_Box.bmp", SurrenderBox(st, charge_idle, give_up_idle)) && ok;
    ok = Write(in_game, "Briefing_InGame.bmp", BriefingBox(st)) && ok;

    // The orders menu.
    ok = Write(orders, "OrdersMenu.bmp", OrdersMenuPicture(st, false)) && ok;
    ok = Write(orders, "Pre_battle_orders_box.bmp", OrdersMenuPicture(st, true)) && ok;
    const std::pair<const char*, Order> order_buttons[7] = {
        {"OM_Assault_1.bmp", kAssault}, {"OM_March_1.bmp", kMarch}, {"OM_Caution_1.bmp", kCaution}, {"OM_Defend_1.bmp", kDefend},
        {"OM_Smoke_1.bmp", kSmoke},     {"OM_Fire_1.bmp", kFire},   {"OM_deploy_1.bmp", kDeploy}};
    for (const auto& [name, order] : order_buttons) ok = Write(orders, name, OrderButton(order)) && ok;

    // The group panel.
    const std::pair<const char*, Order> order_icons[6] = {{"assault_icon.bmp", kAssault}, {"march_icon.bmp", kMarch},
                                                          {"caution_icon.bmp", kCaution}, {"defend_icon.bmp", kDefend},
                                                          {"fire_icon.bmp", kFire},       {"smoke_icon.bmp", kSmoke}};
    for (const auto& [name, order] : order_icons) ok = Write(gizmos, name, OrderIcon(order)) && ok;
    const std::pair<const char*, uint32_t> lights[5] = {{"status_light_g.bmp", 0x3CC83A}, {"status_light_y.bmp", 0xF0CC32},
                                                        {"status_light_b.bmp", 0x3A78E8}, {"status_light_r.bmp", 0xE0342A},
                                                        {"status_light_w.bmp", 0xEAEAE4}};
    for (const auto& [name, colour] : lights) ok = Write(gizmos, name, Lamp(44, 6, colour)) && ok;
    for (const gamedata::GroupIcon& icon : gamedata::GroupIcons()) {
        const std::string base = (icon.side == 0 ? us_icons : ge_icons) + std::to_string(icon.icon);
        // The index is GroupIcon's state, so the order is fixed: plain, selected, out, out and
        // selected.
        const char* suffix[4] = {"", "_Y", "_R", "_B"};
        for (int s = 0; s < 4; ++s) ok = WriteBmp(base + suffix[s] + ".bmp", GroupIcon(icon.side, icon.group_class, s)) && ok;
    }

    // The soldier rows.
    const std::pair<const char*, uint32_t> morale[8] = {
        {"D-blue_M.bmp", 0x1E3C9C}, {"L-blue_M.bmp", 0x4A8AE0},   {"D-green_M.bmp", 0x1E7A2A}, {"L-green_M.bmp", 0x62C452},
        {"yellow_M.bmp", 0xF0D030}, {"orange_M.bmp", 0xF08A1E}, {"red_M.bmp", 0xD8281C},     {"black_M.bmp", 0x1C1C1A}};
    for (const auto& [name, colour] : morale) ok = Write(gizmos, name, TagPicture(MoraleBar(colour))) && ok;
    ok = Write(gizmos, "green_health.bmp", TagPicture(HealthTag(0x2E9A34, 0xF0F0E8))) && ok;
    ok = Write(gizmos, "orange_health.bmp", TagPicture(HealthTag(0xE0821C, 0xF8F0E0))) && ok;
    ok = Write(gizmos, "red_health.bmp", TagPicture(HealthTag(0xC4241A, 0xF8E8E0))) && ok;
    ok = Write(gizmos, "black_health.bmp", TagPicture(HealthTag(0x1C1C1A, 0x8A8A84))) && ok;
    {
        Picture us(12, 18), ge(12, 18), smoke(11, 18), faust(16, 17);
        // The pieces are layered: the body first, then the fuse and lever, then the dark bands
        // across the body.
        PaintAll(us, 0x55622E, Ellipse(6, 11, 4.6f, 5.8f));
        PaintAll(us, 0x3A3C36, Either(RectShape(4, 2, 8, 5.5f), Segment(8, 4, 10.5f, 11, 0.8f)));
        PaintAll(us, 0x3A4420, Either(RectShape(2, 10, 10, 11), RectShape(2, 13, 10, 14)));
        PaintAll(ge, 0x6E4C2C, RectShape(5, 7, 7.5f, 17));
        PaintAll(ge, 0x5A6466, RectShape(2, 1, 10, 7.5f));
        PaintAll(smoke, 0x8E9088, RectShape(2, 3, 9, 17));
        PaintAll(smoke, 0xF0F0EC, RectShape(2, 7, 9, 9.5f));
        PaintAll(smoke, 0x3A3C36, RectShape(3.5f, 1, 7.5f, 3));
        PaintAll(faust, 0x55622E, Segment(1.5f, 15.5f, 9.5f, 7.5f, 1.4f));
        PaintAll(faust, 0x55622E, Ellipse(11.5f, 5.5f, 4.0f, 4.0f));
        ok = Write(gizmos, "US_Grenade.bmp", us) && ok;
        ok = Write(gizmos, "GE_Grenade.bmp", ge) && ok;
        ok = Write(gizmos, "Smoke_Grenade.bmp", smoke) && ok;
        ok = Write(gizmos, "Panzerfaust.bmp", faust) && ok;
    }
    // File, printed text, ground and ink. Dark grounds carry light ink and light grounds dark ink.
    const std::tuple<const char*, const char*, uint32_t, uint32_t> ammo[5] = {
        {"AP.bmp", "AP", 0x1C1C1A, 0xF0F0E8}, {"HE.bmp", "HE", 0xC8A21E, 0x1C1C1A}, {"HT.bmp", "HT", 0x8A2A1E, 0xF0F0E8},
        {"SK.bmp", "SK", 0x3A6A3A, 0xF0F0E8}, {"SC.bmp", "SC", 0xB8BAB2, 0x1C1C1A}};
    for (const auto& [file, text, colour, ink] : ammo) ok = Write(gizmos, file, AmmoTag(st, text, colour, ink)) && ok;
    for (const gamedata::WeaponPicture& w : gamedata::WeaponPictures())
        ok = WriteBmp(guns + std::to_string(w.picture) + ".bmp", WeaponGun(w)) && ok;

    // The jump map's marks and the selection frame.
    ok = Write(gizmos, "Blue_Dot.bmp", DotPicture(4, 0x3A78FF)) && ok;
    ok = Write(gizmos, "Red_Dot.bmp", DotPicture(4, 0xE82A1E)) && ok;
    ok = Write(gizmos, "Yellow_Dot.bmp", DotPicture(3, 0xFFE02A)) && ok;
    ok = Write(gizmos, "Soldier_Selection.bmp", SelectionFrame()) && ok;
    Picture arrow, arrow_mask;
    CameraArrow(&arrow, &arrow_mask);
    ok = WritePictureSet(gizmos + "Camera_Arrow1", arrow, &arrow_mask, 1) && ok;
    return ok;
}

// ---------------------------------------------------------------- jump maps

Picture JumpMap(const worldgen::Plan& plan) {
    constexpr int kSize = 180;
    Picture p(kSize, kSize);
    // The map's side in world units. It is square, with the same number of patches both ways.
    const float extent = float(plan.patches) * wld::kPatchSize;
    const int points = plan.HeightPoints();
    auto height = [&](float x, float z) {
        // Height points are 10 units apart. The clamp stays just below the last point, because i +
        // 1 is read too and must exist.
        const float fx = std::clamp(x / 10.0f, 0.0f, float(points - 1) - 0.001f);
        const float fz = std::clamp(z / 10.0f, 0.0f, float(points - 1) - 0.001f);
        const int i = int(fx), j = int(fz);
        const float u = fx - float(i), v = fz - float(j);
        // Blends the four points around the place, first along x and then along z. At x = 25, fx
        // is 2.5, so points 2 and 3 count by half each.
        const float top = plan.Height(i, j) * (1 - u) + plan.Height(i + 1, j) * u;
        const float bottom = plan.Height(i, j + 1) * (1 - u) + plan.Height(i + 1, j + 1) * u;
        return top * (1 - v) + bottom * v;
    };
    auto ground = [&](float x, float z) -> uint32_t {
        const int column = std::clamp(int(x / wld::kPatchSize), 0, plan.patches - 1);
        const int row = std::clamp(int(z / wld::kPatchSize), 0, plan.patches - 1);
        const size_t index = size_t(row) * size_t(plan.patches) + size_t(column);
        // A patch without a texture gets a plain green, so a plan with missing textures still
        // gives a map.
        if (index >= plan.textures.size() || plan.textures[index].empty()) return 0x5A7A3A;
        const worldgen::StoredTexture& t = plan.textures[index][0];
        // The first and last texels lie on the patch's edges, so a width of 65 has 64 steps. The
        // lower bound of 1 avoids dividing by zero for a texture one texel wide.
        const float spacing = wld::kPatchSize / float(std::max(1, t.width - 1));
        const int tx = std::clamp(int((x - float(column) * wld::kPatchSize) / spacing + 0.5f), 0, t.width - 1);
        const int ty = std::clamp(int((z - float(row) * wld::kPatchSize) / spacing + 0.5f), 0, t.height - 1);
        const uint16_t c = t.pixels[size_t(ty) * size_t(t.width) + size_t(tx)];
        // Unpacks 5 bits of red, 6 of green and 5 of blue and stretches each to 0 to 255: a red of
        // 31 becomes 255 and one of 15 becomes 123.
        return Rgb((c >> 11 & 31) * 255 / 31, (c >> 5 & 63) * 255 / 63, (c & 31) * 255 / 31);
    };
    const float step = extent / float(kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Sampled at the pixel's centre, so the map isn't shifted by half a pixel.
            const float wx = (float(x) + 0.5f) * step, wz = (float(y) + 0.5f) * step;
            // Light from the top left of the map: slopes facing it are lit.
            const float dx = height(wx + step, wz) - height(wx - step, wz);
            const float dz = height(wx, wz + step) - height(wx, wz - step);
            const int shade = std::clamp(int(std::lround(-(dx + dz) * 9.0f)), -40, 40);
            p.At(x, y) = Shade(ground(wx, wz), shade);
        }
    }
    const float scale = float(kSize) / extent;
    for (const worldgen::Divider& d : plan.dividers) {
        // Dividers over 1.5 high are drawn as hedges, dark green and a little thicker; lower ones
        // are grey.
        const bool hedge = d.head.height > 1.5f;
        const uint32_t colour = hedge ? 0x1E3A16 : 0x8A8A7A;
        // Starts at the second point, so a divider with fewer than two draws nothing. Positions
        // are x, height, z, hence the indices 0 and 2. Each piece tests the full 180 x 180 map,
        // about half a million samples, which makes long dividers the slow part.
        for (size_t i = 1; i < d.points.size(); ++i) {
            const float* a = d.points[i - 1].position;
            const float* b = d.points[i].position;
            PaintAll(p, colour, Segment(a[0] * scale, a[2] * scale, b[0] * scale, b[2] * scale, hedge ? 0.75f : 0.55f));
        }
    }
    for (const wld::TreeRecord& t : plan.trees) {
        const int x = int(t.x * scale), y = int(t.z * scale);
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
        // A tree is a single pixel, mixed in by 70 percent, so several trees on one pixel make it
        // darker still.
        p.At(x, y) = Mix(p.At(x, y), 0x143010, 0.7f);
    }
    for (const wld::PlacedObjectRecord& b : plan.buildings) {
        const float x = b.position[0] * scale, y = b.position[2] * scale;
        // A square of 3.2 pixels around the building's position, whatever its real size or turn,
        // drawn over hedges and trees so that it stays visible.
        PaintAll(p, 0x7A3A26, RectShape(x - 1.6f, y - 1.6f, x + 1.6f, y + 1.6f));
    }
    // A thin dark frame so the map reads against the sky.
    for (int i = 0; i < kSize; ++i) p.At(i, 0) = p.At(i, kSize - 1) = p.At(0, i) = p.At(kSize - 1, i) = 0x1A1D0E;
    Opaque(p);
    return p;
}

bool WriteJumpMap(const std::string& out, const std::string& world_path, const worldgen::Plan& plan) {
    std::string base = world_path;
    // Both kinds of slash are accepted. The folder goes before the extension does, so a dot in a
    // folder's name can't cut the path short.
    if (const size_t slash = base.find_last_of("\\/"); slash != std::string::npos) base = base.substr(slash + 1);
    // Only the last extension is dropped: "worlds\hill.old.wld" gives "hill.old", and the picture
    // is "hill.old_jump.bmp".
    if (const size_t dot = base.rfind('.'); dot != std::string::npos) base = base.substr(0, dot);
    const std::string folder = out + "/menus/JumpMaps/";
    // The map is drawn only once the folder exists, so a failure there skips the costly work.
    return platform::MakeFolders(folder) && WriteBmp(folder + base + "_jump.bmp", JumpMap(plan));
}

}  // namespace content::pictures
