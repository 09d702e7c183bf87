// paint.cpp -- the painter's shapes, plates and lettering, and the plate style.
#include "hgcontent/paint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "hgcontent/fonts.h"
#include "hgcontent/marks.h"
#include "hgcontent/mottle.h"
#include "hgcontent/typeface.h"
#include "platform/mathf.h"
#include "platform/rand.h"

namespace content::paint {

namespace {

// Coverage of a pixel by a shape, from 4 x 4 samples.
template <class F>
void Cover(Picture& p, int x0, int y0, int x1, int y1, uint32_t c, F inside) {
    // The callers pass rough bounds that may reach past the picture, so the box is clipped here
    // before the loops touch a pixel. A shape wholly outside leaves an empty range and paints
    // nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, p.width);
    y1 = std::min(y1, p.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int n = 0;
            // The sixteen samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel each way: s %
            // 4 picks the column and s / 4 the row. With 4 hits the colour is blended in at 0.25;
            // with none the pixel is left as it was.
            for (int s = 0; s < 16; ++s)
                n += inside(float(x) + (float(s % 4) + 0.5f) / 4.0f, float(y) + (float(s / 4) + 0.5f) / 4.0f);
            if (n == 16) p.At(x, y) = c;
            else if (n > 0) p.At(x, y) = Mix(p.At(x, y), c, float(n) / 16.0f);
        }
}

}  // namespace

// The shift binds tighter than the mask, so 16 picks red, 8 green and 0 blue. The result is
// signed, which lets Shade go below zero before Rgb clamps.
int Channel(uint32_t c, int shift) { return int(c >> shift & 255u); }

bool Inside(const Picture& p, int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height; }

// Clamping each channel keeps an overflow from spilling into its neighbour, so callers may pass
// sums outside 0..255. The top byte stays zero.
uint32_t Rgb(int r, int g, int b) {
    return uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8 | uint32_t(std::clamp(b, 0, 255));
}

// The same step goes to all three channels, and each saturates on its own. A dark colour taken
// down far enough becomes 0, which Draw, StampAt and Paste treat as transparent: kOutline shaded
// by -30 ends there.
uint32_t Shade(uint32_t c, int d) { return Rgb(Channel(c, 16) + d, Channel(c, 8) + d, Channel(c, 0) + d); }

// t = 0 gives a and t = 1 gives b. Each channel is rounded, not truncated, so black and white
// mixed at 0.5 give 128 per channel.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto m = [&](int s) { return int(std::lround(float(Channel(a, s)) * (1.0f - t) + float(Channel(b, s)) * t)); };
    return Rgb(m(16), m(8), m(0));
}

void FillRect(Picture& p, int left, int top, int right, int bottom, uint32_t c) {
    // The rectangle is noted as the caller gave it, while the loops below clip it to the picture.
    // An empty or reversed rectangle paints nothing.
    NoteCover(p, left, top, right, bottom);
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) p.At(x, y) = c;
}

void Plate(Picture& p, int left, int top, int right, int bottom, uint32_t base, uint32_t seed) {
    NoteCover(p, left, top, right, bottom);
    platform::Lcg rng(seed);
    const int cell = 24;
    // The two extra columns and rows give every pixel a grid point to its right and below. At a
    // width of 100 there are 6 columns, and the last pixel, 99, blends columns 4 and 5.
    const int cols = (right - left) / cell + 2, rows = (bottom - top) / cell + 2;
    std::vector<float> v(size_t(cols) * size_t(rows));
    for (float& f : v) f = float(rng.Next()) / 16383.5f - 1.0f;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // Pixels off the picture are skipped before their grain is drawn from the generator. A
            // plate that hangs over the edge therefore gets different grain and strokes from the
            // same plate lying fully inside, even with the same seed.
            if (!Inside(p, x, y)) continue;
            const int gx = (x - left) / cell, gy = (y - top) / cell;
            const float fx = float((x - left) % cell) / cell, fy = float((y - top) % cell) / cell;
            auto at = [&](int cx, int cy) { return v[size_t(cy) * size_t(cols) + size_t(cx)]; };
            const float m = (at(gx, gy) * (1 - fx) + at(gx + 1, gy) * fx) * (1 - fy) +
                            (at(gx, gy + 1) * (1 - fx) + at(gx + 1, gy + 1) * fx) * fy;
            // The blotch moves the base by up to 9 and the grain by up to 3, so a pixel strays at
            // most 12 from the base colour.
            p.At(x, y) = Shade(base, int(std::lround(m * 9.0f)) + int(rng.Next() % 7) - 3);
        }
    // Paint worn to the steel in short strokes.
    const int strokes = (right - left) * (bottom - top) / 2500;
    // There is one stroke for each 2500 pixels of area, so a plate of 200 x 100 gets 8 and one
    // smaller than 2500 pixels gets none.
    for (int i = 0; i < strokes; ++i) {
        // Strokes start 6 pixels in from the edges. On a plate 12 pixels wide or less the modulus
        // is held at 1, which avoids a division by zero and puts each start at left + 6.
        int x = left + 6 + int(rng.Next() % uint32_t(std::max(1, right - left - 12)));
        int y = top + 6 + int(rng.Next() % uint32_t(std::max(1, bottom - top - 12)));
        // With dx at 0 the stroke is sent straight down, so that it cannot stand still on one
        // pixel. That case also uses one random number fewer, which shifts everything drawn after
        // it.
        const int dx = int(rng.Next() % 3) - 1, dy = dx == 0 ? 1 : int(rng.Next() % 3) - 1;
        const int length = 3 + int(rng.Next() % 8);
        for (int k = 0; k < length; ++k, x += dx == 0 && dy == 0 ? 1 : dx, y += dy)
            if (Inside(p, x, y)) p.At(x, y) = Mix(p.At(x, y), 0x9A9C88, 0.4f);
    }
}

void Bevel(Picture& p, int left, int top, int right, int bottom, int width, bool raised) {
    for (int d = 0; d < width; ++d) {
        // The strength fades inward from the outer line: raised with a width of 3, the light side
        // gets 34, 22 and 11 and the dark side -30, -20 and -10. The steps are added to the paint
        // already there, so the surface must be filled first.
        const int light = (raised ? 34 : -30) * (width - d) / width, dark = (raised ? -30 : 30) * (width - d) / width;
        for (int x = left + d; x < right - d; ++x) {
            if (Inside(p, x, top + d)) p.At(x, top + d) = Shade(p.At(x, top + d), light);
            if (Inside(p, x, bottom - 1 - d)) p.At(x, bottom - 1 - d) = Shade(p.At(x, bottom - 1 - d), dark);
        }
        // The sides leave out the first and last row of each ring, since the loop above has
        // already shaded the corners and a second pass would double the effect there.
        for (int y = top + d + 1; y < bottom - d - 1; ++y) {
            if (Inside(p, left + d, y)) p.At(left + d, y) = Shade(p.At(left + d, y), light);
            if (Inside(p, right - 1 - d, y)) p.At(right - 1 - d, y) = Shade(p.At(right - 1 - d, y), dark);
        }
    }
}

void Rivet(Picture& p, float cx, float cy, float r) {
    for (int y = int(cy - r) - 2; y <= int(cy + r) + 2; ++y)
        for (int x = int(cx - r) - 2; x <= int(cx + r) + 2; ++x) {
            if (!Inside(p, x, y)) continue;
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The dome is lit along the diagonal: +46 at the upper left rim, 0 at the centre, -46
            // at the lower right rim. Beyond the rim a shadow 1.2 pixels wide is blended in on the
            // lower right half alone.
            if (d <= r) p.At(x, y) = Shade(0x646C30, int(std::lround(-(dx + dy) / (r * 1.4142f) * 46.0f)));
            else if (d <= r + 1.2f && dx + dy > 0.0f) p.At(x, y) = Mix(p.At(x, y), 0x161909, 0.7f);
        }
}

void RivetRow(Picture& p, int left, int top, int right, int bottom, int step) {
    // The right end is included but reached only when the width is a multiple of step: from 0 to
    // 100 by 30 the rivets sit at 0, 30, 60 and 90. The step must be positive, or the loop would
    // not advance.
    for (int x = left; x <= right; x += step) {
        Rivet(p, float(x), float(top));
        Rivet(p, float(x), float(bottom));
    }
    // The columns start one step down and stop short of the bottom, because the rows above have
    // already set the corner rivets.
    for (int y = top + step; y < bottom; y += step) {
        Rivet(p, float(left), float(y));
        Rivet(p, float(right), float(y));
    }
}

void PaperPanel(Picture& p, int left, int top, int right, int bottom, uint32_t seed) {
    NoteCover(p, left, top, right, bottom);
    platform::Lcg rng(seed);
    // Each pixel gets a grain of -4..4, and the paper darkens downward: in a panel 100 pixels high
    // the last row is 9 darker than the first, before grain.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Inside(p, x, y)) p.At(x, y) = Shade(kPaper, int(rng.Next() % 9) - 4 - (y - top) * 10 / std::max(1, bottom - top));
    // The sunken edge lies in the 3 pixels outside the rectangle, so the paper keeps its full
    // size. The surroundings must be painted before the panel, since the bevel shades what it
    // finds there.
    Bevel(p, left - 3, top - 3, right + 3, bottom + 3, 3, false);
}

void Recess(Picture& p, int left, int top, int right, int bottom) {
    FillRect(p, left, top, right, bottom, kRecess);
    // As with the paper panel, the rim takes 3 pixels of the surroundings. The overload that takes
    // a generator uses a rim of one pixel instead.
    Bevel(p, left - 3, top - 3, right + 3, bottom + 3, 3, false);
}

void Disc(Picture& p, float cx, float cy, float r, uint32_t c) {
    // Squared distances spare a root per sample. The box has a margin on each side because the int
    // casts cut off fractions and the right and bottom bounds are exclusive.
    Cover(p, int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2, c,
          [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
}

void Ring(Picture& p, float cx, float cy, float r0, float r1, uint32_t c) {
    Cover(p, int(cx - r1) - 1, int(cy - r1) - 1, int(cx + r1) + 2, int(cy + r1) + 2, c, [&](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= r1 * r1 && d >= r0 * r0;
    });
}

void Polygon(Picture& p, const std::vector<std::pair<float, float>>& pts, uint32_t c) {
    if (pts.size() < 3) return;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto [x, y] : pts) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    Cover(p, int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2, c, [&](float x, float y) {
        bool in = false;
        // j trails i by one and starts at the last point, so the closing edge is tested without
        // the caller repeating the first point.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto [xi, yi] = pts[i];
            const auto [xj, yj] = pts[j];
            // Each edge crossed to the right of the sample flips the state, so an odd count means
            // inside. An edge counts only when its ends lie on different sides of y, which skips
            // level edges and so keeps yj - yi from being zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

void Star(Picture& p, float cx, float cy, float r, uint32_t c, float inner) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 10; ++i) {
        // The first point is at -90 degrees, straight up as y grows downward, and the rest follow
        // in steps of 36 degrees. Even points lie on the outer radius and odd ones on the inner.
        const float a = -1.5707963f + float(i) * 0.62831853f;
        const float rr = i % 2 ? r * inner : r;
        pts.emplace_back(cx + rr * hgm::cos(a), cy + rr * hgm::sin(a));
    }
    Polygon(p, pts, c);
}

void CrossPattee(Picture& p, float cx, float cy, float r, uint32_t c) {
    // Four flared arms meeting at the centre.
    const float w0 = r * 0.16f, w1 = r * 0.5f;
    // Each arm is a trapezoid from a narrow waist at the centre to a wide end: with r = 100 it
    // grows from 32 to 100 pixels across.
    Polygon(p, {{cx - w0, cy}, {cx - w1, cy - r}, {cx + w1, cy - r}, {cx + w0, cy}}, c);
    Polygon(p, {{cx - w0, cy}, {cx - w1, cy + r}, {cx + w1, cy + r}, {cx + w0, cy}}, c);
    Polygon(p, {{cx, cy - w0}, {cx - r, cy - w1}, {cx - r, cy + w1}, {cx, cy + w0}}, c);
    Polygon(p, {{cx, cy - w0}, {cx + r, cy - w1}, {cx + r, cy + w1}, {cx, cy + w0}}, c);
    // The disc is wider than the waists, so it covers the joint where the four arms run together.
    Disc(p, cx, cy, w0 * 1.6f, c);
}

void Line(Picture& p, float x0, float y0, float x1, float y1, float width, uint32_t c) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    // Two equal end points give no direction, and the division by len below would fail.
    if (len <= 0.0f) return;
    // This is half the width at right angles to the line. A level line at y = 10 with a width of 4
    // becomes a box from y = 8 to 12, cut square at its end points.
    const float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
    Polygon(p, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Ribbon(Picture& p, int left, int top, int right, int bottom, const std::vector<std::pair<uint32_t, int>>& stripes) {
    int parts = 0;
    for (auto& s : stripes) parts += s.second;
    if (parts <= 0) return;
    int at = 0;
    for (auto& [colour, share] : stripes) {
        // Both edges come from the running total of shares, so neighbours meet without gaps and
        // rounding does not add up. Three equal shares over 10 pixels give 0..3, 3..6 and 6..10.
        const int x0 = left + (right - left) * at / parts, x1 = left + (right - left) * (at + share) / parts;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                if (Inside(p, x, y)) p.At(x, y) = Shade(colour, ((x + y) % 3 == 0) ? -8 : 0);
        at += share;
    }
    Bevel(p, left, top, right, bottom, 1, true);
}

// The outcome of opening the face is kept beside it, so that Width and Draw can test ok before
// they ask for a glyph.
struct Lettering::Face {
    Typeface face;
    bool ok = false;
};

Lettering::Lettering(const char* game_font, int pixels) : face_(std::make_unique<Face>()) {
    const fonts::FontSpec* spec = fonts::FindGameFont(game_font);
    std::string error;
    // An unknown font name or a face that fails to open leaves ok false, and the error text is
    // dropped. The caller has to ask Ok(), as Draw then returns silently.
    face_->ok = spec && face_->face.Open(spec->source, pixels, &error);
}

// The destructor is defined here because unique_ptr needs the complete Face to delete it, and the
// header only declares that type.
Lettering::~Lettering() = default;

bool Lettering::Ok() const { return face_->ok; }

int Lettering::Width(const std::string& text, int tracking) const {
    int w = 0;
    for (char ch : text) {
        GlyphImage g;
        // Each byte is one glyph; the cast keeps bytes above 127 from turning negative. Glyphs
        // that fail to render are skipped here just as in Draw, so the measured and drawn widths
        // agree.
        if (face_->ok && face_->face.Render(uint8_t(ch), &g)) w += g.advance + tracking;
    }
    // The spacing after the last letter is taken off again: advances of 10 and 12 with a tracking
    // of 2 give 24.
    return std::max(0, w - tracking);
}

void Lettering::Draw(Picture& p, const std::string& text, int x, int y, int anchor, uint32_t c, int tracking) const {
    if (!face_->ok) return;
    const int w = Width(text, tracking);
    int pen = anchor == 0 ? x : anchor == 1 ? x - w / 2 : x - w;
    // The baseline is set at 72 percent of the ascent below y, which brings the tops of the
    // capitals close to y. An ascent of 50 puts it 36 pixels down.
    const int baseline = y + face_->face.Ascent() * 72 / 100;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (char ch : text) {
        GlyphImage g;
        if (!face_->face.Render(uint8_t(ch), &g)) continue;
        // Glyphs without ink, such as a space, move the pen but do not widen the noted box.
        if (g.width > 0) {
            left = std::min(left, pen + g.left);
            top = std::min(top, baseline - g.top);
            right = std::max(right, pen + g.left + g.width);
            bottom = std::max(bottom, baseline - g.top + g.height);
        }
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                const int px = pen + g.left + col, py = baseline - g.top + row;
                const uint8_t a = g.coverage[size_t(row) * size_t(g.width) + size_t(col)];
                // Black pixels count as transparent and stay black, so the background must be
                // painted before any text.
                if (a && Inside(p, px, py) && p.At(px, py) != 0) p.At(px, py) = Mix(p.At(px, py), c, float(a) / 255.0f);
            }
        pen += g.advance + tracking;
    }
    NoteText(p, text, left, top, right, bottom);
}

void Lettering::Engrave(Picture& p, const std::string& text, int x, int y, int anchor, uint32_t c, int tracking) const {
    // The light lip goes down first, one pixel lower, and the letters then cover all but its lower
    // edge. In the other order the lip would paint over the letters.
    Draw(p, text, x, y + 1, anchor, Mix(c, 0xE0D8B0, 0.7f), tracking);
    Draw(p, text, x, y, anchor, c, tracking);
}

void Paste(Picture& to, const Picture& from, int left, int top) {
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x)
            if (from.At(x, y) && Inside(to, left + x, top + y)) to.At(left + x, top + y) = from.At(x, y);
    CarryMarks(to, from, left, top);
}

Picture Crop(const Picture& p, const Area& a) {
    Picture out(a.right - a.left, a.bottom - a.top);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.At(x, y) = Inside(p, a.left + x, a.top + y) ? p.At(a.left + x, a.top + y) : 0;
    // The offset is negated because the area's top left corner becomes (0, 0) in the copy.
    CarryMarks(out, p, -a.left, -a.top);
    return out;
}

Picture CablePlug(int w, int h, bool forward, bool lit, bool disabled) {
    Picture p(w, h);
    NoteControl(p, "cable", 0, 0, w, h);
    // The radius leaves a 2 pixel margin on the shorter side. The cable is drawn before the discs,
    // so the plug hides the end that starts at its centre.
    const float cx = float(w) / 2, cy = float(h) / 2, r = float(std::min(w, h)) / 2 - 2;
    // The cable leaves toward the screen's edge, a braided dark line.
    Line(p, forward ? cx : cx, cy, forward ? float(w) : 0.0f, cy + r * 0.6f, r * 0.35f, 0x2A2A1C);
    // Disabled takes precedence over lit, here and in the choice of the arrow's ink.
    const uint32_t body = disabled ? 0x6A6656 : lit ? 0xD8C47A : kKhaki;
    Disc(p, cx, cy, r, kOutline);
    Disc(p, cx, cy, r - 2, Shade(body, -18));
    Disc(p, cx - 2, cy - 2, r - 5, body);
    Ring(p, cx, cy, r * 0.62f, r * 0.7f, Shade(body, -40));
    // The arrow of the way it leads.
    const float s = forward ? 1.0f : -1.0f, a = r * 0.45f;
    const uint32_t ink = disabled ? 0x4A4838 : lit ? 0x7A1A0A : kStencil;
    // Multiplying the x offsets by s mirrors the arrow. That reverses the order of the points
    // round the shape, which the even-odd fill does not mind.
    Polygon(p, {{cx - s * a * 0.7f, cy - a * 0.45f}, {cx + s * a * 0.1f, cy - a * 0.45f}, {cx + s * a * 0.1f, cy - a * 0.9f},
                {cx + s * a, cy}, {cx + s * a * 0.1f, cy + a * 0.9f}, {cx + s * a * 0.1f, cy + a * 0.45f},
                {cx - s * a * 0.7f, cy + a * 0.45f}},
            ink);
    // The bright ring replaces the 2 pixel dark rim that the second disc left visible, so it has
    // to come last.
    if (lit) Ring(p, cx, cy, r - 2, r, 0xF0E0A0);
    return p;
}

Picture PushButton(int w, int h, uint32_t colour, bool pressed, bool round) {
    Picture p(w, h);
    NoteControl(p, "button", 0, 0, w, h);
    if (round) {
        const float cx = float(w) / 2, cy = float(h) / 2, r = float(std::min(w, h)) / 2 - 1;
        Disc(p, cx, cy, r, kOutline);
        Disc(p, cx, cy, r - 2, Shade(colour, pressed ? -40 : -10));
        // The highlight sits 2 pixels up and to the left while the button is out; pressed, it is
        // centred and darker, which takes away the raised look.
        Disc(p, cx - (pressed ? 0 : 2), cy - (pressed ? 0 : 2), r - 5, Shade(colour, pressed ? -25 : 20));
    } else {
        FillRect(p, 0, 0, w, h, kOutline);
        // The face is inset by one pixel so that the first fill stays as an outline. The bevel
        // then works on the face, with its light side reversed when pressed.
        FillRect(p, 1, 1, w - 1, h - 1, Shade(colour, pressed ? -30 : 0));
        Bevel(p, 1, 1, w - 1, h - 1, 3, !pressed);
    }
    return p;
}

Picture ArrowButton(int w, int h, bool up, bool pressed) {
    Picture p = PushButton(w, h, kKhaki, pressed, false);
    const float cx = float(w) / 2 + (pressed ? 1 : 0), cy = float(h) / 2 + (pressed ? 1 : 0), a = float(w) * 0.32f;
    // y grows downward, so -1 turns the tip up. At a width of 50, a is 16 and the tip lies 14.4
    // pixels above the centre, with the base 9.6 below it.
    const float s = up ? -1.0f : 1.0f;
    Polygon(p, {{cx - a, cy - s * a * 0.6f}, {cx + a, cy - s * a * 0.6f}, {cx, cy + s * a * 0.9f}}, kStencil);
    return p;
}

// ---- the plate style ---------------------------------------------------------

// Outside the cut corners: left black, which the screens draw as transparent.
bool CutOff(int x, int y, int w, int h, int cut) {
    const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
    // The sum of the two edge distances cuts a triangle off each corner. A cut of 3 removes 3, 2
    // and 1 pixels from the first three rows, and a cut of 0 removes none.
    return dx + dy < cut;
}

// Distance from the nearest edge, counting the cut corners as edges; and
// whether that edge faces the light (top or left).
int EdgeDistance(int x, int y, int w, int h, int cut, bool* lit) {
    const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
    const int diagonal = dx + dy - cut;
    // The diagonal is nearest when both dx and dy are below cut. Pixels beyond it would give a
    // negative distance, so Frame tests CutOff first.
    if (diagonal < std::min(dx, dy)) {
        *lit = x + y < (w + h) / 2;
        return diagonal;
    }
    *lit = dx <= dy ? x < w / 2 : y < h / 2;
    return std::min(dx, dy);
}

// A raised frame: a dark outline, then `bevel` pixels lit on the top and
// left and shaded on the bottom and right.
void Frame(Picture& p, int cut, int bevel, int light, int shadow) {
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (CutOff(x, y, p.width, p.height, cut)) {
                p.At(x, y) = 0;
                continue;
            }
            bool lit = false;
            const int d = EdgeDistance(x, y, p.width, p.height, cut, &lit);
            // Distance 0 also occurs along the diagonals, so the outline follows the cut corners.
            // Inside it the shading fades: a bevel of 2 with a light of 38 adds 38 and then 19 to
            // the paint already there.
            if (d == 0) p.At(x, y) = kOutline;
            else if (d <= bevel) p.At(x, y) = Shade(p.At(x, y), (lit ? light : shadow) * (bevel + 1 - d) / bevel);
        }
    }
}

void Scratches(Picture& p, platform::Lcg& rng, int count, const Area& keep_clear) {
    static constexpr int kDirections[4][2] = {{1, 0}, {1, 1}, {1, -1}, {0, 1}};
    // Starts are chosen at least 6 pixels from each edge, and this limit keeps both modulus values
    // positive.
    if (p.width < 14 || p.height < 14) return;
    for (int i = 0; i < count; ++i) {
        // Place, direction and length are drawn before any stroke is cut short, so the box to keep
        // clear does not change where later strokes start.
        int x = 6 + rng.Next() % (p.width - 12), y = 6 + rng.Next() % (p.height - 12);
        const int* d = kDirections[rng.Next() % 4];
        const int length = 3 + rng.Next() % 7;
        for (int k = 0; k < length; ++k, x += d[0], y += d[1]) {
            if (x < 5 || y < 5 || x >= p.width - 5 || y >= p.height - 5) break;
            // A stroke ends 2 pixels before the box. The default empty box at the origin has no
            // effect, since the margin test above has already stopped strokes there.
            if (x >= keep_clear.left - 2 && x < keep_clear.right + 2 && y >= keep_clear.top - 2 && y < keep_clear.bottom + 2)
                break;
            p.At(x, y) = Mix(p.At(x, y), 0x9A9C88, 0.45f);
            if (y + 1 < p.height) p.At(x, y + 1) = Shade(p.At(x, y + 1), -10);
        }
    }
}

void Recess(Picture& p, const Area& r, platform::Lcg& rng) {
    NoteCover(p, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    // The blotches span the whole picture and are read at picture coordinates, so the random
    // numbers used up here depend on the picture's size, not the recess's.
    const Mottle dark(p.width, p.height, 24, rng);
    for (int y = r.top - 1; y <= r.bottom; ++y) {
        for (int x = r.left - 1; x <= r.right; ++x) {
            uint32_t c;
            // The order of the tests settles the corners: the top right and bottom left ones go to
            // the dark edge. The rim lies one pixel outside the area and is written without a
            // bounds check, so the area needs that margin within the picture.
            if (y == r.top - 1 || x == r.left - 1) c = 0x2A3014;
            else if (y == r.bottom || x == r.right) c = 0x69703A;
            else if (y < r.top + 2 || x < r.left + 2) c = 0x12150B;
            else c = Shade(kRecess, int(std::lround(dark.At(x, y) * 3.0f)) + (y - r.top) * 6 / std::max(r.bottom - r.top, 1) + rng.Next() % 3 - 1);
            p.At(x, y) = c;
        }
    }
}

void Paint(Picture& p, platform::Lcg& rng) {
    NoteCover(p, 0, 0, p.width, p.height);
    const Mottle mottle(p.width, p.height, 18, rng);
    // The corners are painted too, so Frame has to come afterwards to blacken them. The offsets
    // stay within 12, which keeps this base colour clear of black and lets labels stamp on it.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.At(x, y) = Shade(kOliveDrab, int(std::lround(mottle.At(x, y) * 9.0f)) + rng.Next() % 7 - 3);
}

Label RenderLabel(const Typeface& face, const char* text, int tracking) {
    std::vector<std::pair<int, GlyphImage>> glyphs;
    int pen = 0, left = INT_MAX, right = INT_MIN, top = INT_MIN, bottom = INT_MAX;  // bottom: y up from the baseline
    for (const char* c = text; *c; ++c) {
        GlyphImage g;
        if (!face.Render(uint8_t(*c), &g)) continue;
        if (g.width > 0) {
            left = std::min(left, pen + g.left);
            right = std::max(right, pen + g.left + g.width);
            top = std::max(top, g.top);
            // Heights count upward from the baseline here, so a letter with a top of 8 and a
            // height of 11 reaches down to -3.
            bottom = std::min(bottom, g.top - g.height);
        }
        const int advance = g.advance;
        glyphs.emplace_back(pen, std::move(g));
        pen += advance + tracking;
    }
    Label label;
    label.text = text;
    // Text without ink returns a label of zero size that still carries its text; stamping it
    // changes no pixels.
    if (right <= left) return label;
    label.width = right - left;
    label.height = top - bottom;
    label.coverage.assign(size_t(label.width) * size_t(label.height), 0);
    for (const auto& [at, g] : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                uint8_t& to = label.coverage[size_t(top - g.top + row) * size_t(label.width) + size_t(at + g.left + col - left)];
                // Where letters overlap, as they may with negative tracking, the stronger coverage
                // wins. Adding them could overflow the byte, and overwriting could erase a
                // neighbour's edge.
                to = std::max(to, g.coverage[size_t(row) * size_t(g.width) + size_t(col)]);
            }
    return label;
}

void Stamp(Picture& p, const Label& label, int dx, int dy, uint32_t colour) {
    StampAt(p, label, (p.width - label.width) / 2 + dx, (p.height - label.height) / 2 + dy, colour);
}

void StampAt(Picture& p, const Label& label, int left, int top, uint32_t colour) {
    NoteText(p, label.text, left, top, left + label.width, top + label.height);
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            const int px = left + x, py = top + y;
            // The label is clipped pixel by pixel, and black pixels are passed over, so it cannot
            // fill in the cut corners of a frame.
            if (px < 0 || py < 0 || px >= p.width || py >= p.height || p.At(px, py) == 0) continue;
            const float a = float(label.coverage[size_t(y) * size_t(label.width) + size_t(x)]) / 255.0f;
            if (a > 0.0f) p.At(px, py) = Mix(p.At(px, py), colour, a);
        }
    }
}

Picture Button(int w, int h, bool pressed, const Label& label, uint32_t seed) {
    Picture b(w, h);
    // The scope object has a name so that it lives until the function returns, through the frame
    // and both stamps.
    const pictures::ControlScope control(b, "button " + label.text, 0, 0, w, h);
    platform::Lcg rng(seed);
    const uint32_t base = pressed ? kKhakiPressed : kKhaki;
    for (int y = 0; y < h; ++y) {
        // Out, the button is lighter at the top: at a height of 40 the gradient runs from +8 to
        // -7. Pressed, it runs the other way.
        const int gradient = (pressed ? y - h / 2 : h / 2 - y) * 16 / h;
        for (int x = 0; x < w; ++x) b.At(x, y) = Shade(base, gradient + rng.Next() % 7 - 3);
    }
    // Pressed, the two strengths trade signs, so the top and left edges darken and the bottom and
    // right ones lighten.
    Frame(b, 3, 2, pressed ? -40 : 38, pressed ? 20 : -44);
    const int shift = pressed ? 1 : 0;
    Stamp(b, label, shift, shift + 1, pressed ? 0x6E6236 : 0xD6C890);  // the lower lip of the engraving
    Stamp(b, label, shift, shift, kStencil);
    return b;
}

}  // namespace content::paint
