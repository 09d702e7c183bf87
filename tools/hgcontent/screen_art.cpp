// screen_art.cpp -- the painting of the front end's plates and controls.
#include "hgcontent/screen_art.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "hgcontent/fonts.h"
#include "hgcontent/marks.h"
#include "hgcontent/mottle.h"
#include "hgcontent/typeface.h"
#include "platform/rand.h"

namespace content::art {

namespace {

using paint::Inside;

// Pixels outside the picture are dropped, so arrows and signs may run past its edge.
void Put(Picture& p, int x, int y, uint32_t c) {
    if (Inside(p, x, y)) p.At(x, y) = c;
}

using content::Mottle;

// Each face and pixel size is opened once and then served from the cache, which keeps ownership,
// so callers must not delete the pointer. The size comes from `pixels`; the spec supplies only the
// font's source. A face that fails to open is cached as null, so later calls return null at once
// without retrying, and callers have to check for it.
const Typeface* FaceAt(Face face, int pixels) {
    static std::map<std::pair<int, int>, std::unique_ptr<Typeface>> cache;
    auto key = std::make_pair(int(face), pixels);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    const fonts::FontSpec* spec = fonts::FindGameFont(face == Face::Stencil ? "Cornerstone_AA_14" : "Times_AA_14");
    auto t = std::make_unique<Typeface>();
    std::string error;
    if (!spec || !t->Open(spec->source, pixels, &error)) t.reset();
    return (cache[key] = std::move(t)).get();
}

}  // namespace

// Works on what is already painted: the outermost pixel becomes a dark outline and the ones inside
// it are shaded less and less, so the box's surface has to be drawn first. With width 4 and light
// 30, the pixels at distance 1, 2 and 3 change by 22, 15 and 7.
void Bevel(Picture& p, Box b, int width, int light, int shadow) {
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            if (!Inside(p, x, y)) continue;
            const int dl = x - b.left, dt = y - b.top, dr = b.right - 1 - x, db = b.bottom - 1 - y;
            const int d = std::min({dl, dt, dr, db});
            if (d >= width) continue;
            // The nearest edge decides the side; a tie, as on the top right and bottom left
            // diagonals, counts as lit.
            const bool lit = std::min(dl, dt) <= std::min(dr, db) && (dl == d || dt == d);
            if (d == 0) p.At(x, y) = 0x1A1D0E;
            else p.At(x, y) = Shade(p.At(x, y), (lit ? light : shadow) * (width - d) / width);
        }
    }
}

// The same seed and box give the same plate, as the mottle, grain and scratches all draw on one
// generator. Adding or reordering a draw changes everything painted after it.
void Plate(Picture& p, Box b, uint32_t paint, uint32_t seed, bool rivets) {
    pictures::NoteCover(p, b.left, b.top, b.right, b.bottom);
    platform::Lcg rng(seed);
    const Mottle mottle(b.Width(), b.Height(), 24, rng);
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (Inside(p, x, y))
                p.At(x, y) = Shade(paint, int(std::lround(mottle.At(x - b.left, y - b.top) * 9.0f)) + rng.Next() % 7 - 3);
    // Paint worn to the steel in short strokes.
    const int scratches = b.Width() * b.Height() / 4000;
    // One scratch for every 4000 square pixels, so a 200 by 100 plate gets five and a very small
    // one none. Starts keep 8 pixels off the edges, and the max with 1 keeps the modulo from
    // dividing by zero on narrow boxes.
    for (int i = 0; i < scratches; ++i) {
        int x = b.left + 8 + rng.Next() % std::max(1, b.Width() - 16);
        int y = b.top + 8 + rng.Next() % std::max(1, b.Height() - 16);
        // 0, 1 or 2 makes the stroke climb, run level or fall by one pixel a step.
        const int dir = rng.Next() % 3;
        const int length = 3 + rng.Next() % 8;
        for (int k = 0; k < length; ++k, ++x, y += dir - 1) {
            if (!Inside(p, x, y + 1)) break;
            p.At(x, y) = Mix(p.At(x, y), 0x9A9C88, 0.4f);
            p.At(x, y + 1) = Shade(p.At(x, y + 1), -10);
        }
    }
    // The bevel comes after the scratches so that its outline and shading also cover any that
    // reach the border.
    Bevel(p, b, 4, 30, -30);
    if (rivets && b.Width() > 40 && b.Height() > 40) {
        const float l = float(b.left) + 10.0f, t = float(b.top) + 10.0f;
        const float r = float(b.right) - 10.0f, bo = float(b.bottom) - 10.0f;
        for (auto [x, y] : {std::pair{l, t}, {r, t}, {l, bo}, {r, bo}}) Rivet(p, x, y);
    }
}

// Lit the opposite way to Bevel, dark at the top and left and light at the bottom and right, so
// the box looks sunk. The fill brightens downwards: in a box 40 high, row 20 gains 4.
void Recess(Picture& p, Box b, uint32_t fill) {
    pictures::NoteCover(p, b.left, b.top, b.right, b.bottom);
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            if (!Inside(p, x, y)) continue;
            uint32_t c;
            // The dark edges are tested first, so they also take the top right and bottom left
            // corners.
            if (y == b.top || x == b.left) c = 0x12150B;
            else if (y == b.bottom - 1 || x == b.right - 1) c = 0x6E7540;
            else if (y < b.top + 3 || x < b.left + 3) c = Shade(fill, -12);
            else c = Shade(fill, (y - b.top) * 8 / std::max(1, b.Height()));
            p.At(x, y) = c;
        }
    }
}

void Panel(Picture& p, Box b) {
    pictures::NoteCover(p, b.left, b.top, b.right, b.bottom);
    // Seeding from the position gives a panel the same grain each time it is painted at the same
    // place.
    platform::Lcg rng(uint32_t(b.left * 7919 + b.top));
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            if (!Inside(p, x, y)) continue;
            uint32_t c = Shade(kPaper, rng.Next() % 5 - 2);
            // The grain is drawn before the edge tests, so border pixels use up a random number
            // too.
            if (y == b.top || x == b.left) c = 0x2A2A18;
            else if (y == b.bottom - 1 || x == b.right - 1) c = 0x8A8A60;
            else if (y < b.top + 3 || x < b.left + 3) c = Shade(c, -34 + 10 * std::min(y - b.top, x - b.left));
            p.At(x, y) = c;
        }
    }
}

// Renders the glyphs first, because the alignment needs the whole width, and then paints them. `y`
// is the baseline. The result is the advance width in pixels, not the extent of the ink, and 0 if
// the face can't be opened.
int Text(Picture& p, int x, int y, const std::string& text, int pixels, uint32_t colour, Align align, Face face,
         int tracking) {
    const Typeface* tf = FaceAt(face, pixels);
    if (!tf) return 0;
    std::vector<std::pair<int, GlyphImage>> glyphs;
    int pen = 0;
    for (char ch : text) {
        GlyphImage g;
        // The text is read a byte at a time, one glyph each; the cast keeps bytes above 127 from
        // turning negative. A character that doesn't render is left out and takes no space.
        if (!tf->Render(uint8_t(ch), &g)) continue;
        const int advance = g.advance;
        glyphs.emplace_back(pen, std::move(g));
        pen += advance + tracking;
    }
    // Tracking belongs between glyphs, so the last one's is taken off: three advances of 8 with
    // tracking 1 leave the pen at 27 and the width at 26, which centred on x = 100 starts at 87.
    const int width = pen - (glyphs.empty() ? 0 : tracking);
    const int start = align == Align::Left ? x : align == Align::Right ? x - width : x - width / 2;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // The noted box is that of the ink, not clipped to the picture; glyphs without width, such as
    // blanks, don't extend it.
    for (const auto& [at, g] : glyphs)
        if (g.width > 0) {
            left = std::min(left, start + at + g.left);
            top = std::min(top, y - g.top);
            right = std::max(right, start + at + g.left + g.width);
            bottom = std::max(bottom, y - g.top + g.height);
        }
    pictures::NoteText(p, text, left, top, right, bottom);
    for (const auto& [at, g] : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                const int px = start + at + g.left + col, py = y - g.top + row;
                if (!Inside(p, px, py)) continue;
                // Coverage of 0 to 255 becomes the blend weight, so the glyphs' soft edges mix
                // with whatever lies beneath.
                const float a = float(g.coverage[size_t(row) * size_t(g.width) + size_t(col)]) / 255.0f;
                if (a > 0.0f) p.At(px, py) = Mix(p.At(px, py), colour, a);
            }
    return width;
}

void Engraved(Picture& p, Box b, const std::string& text, int pixels, uint32_t ink, uint32_t lip, int dx, int dy) {
    const Typeface* tf = FaceAt(Face::Stencil, pixels);
    if (!tf) return;
    const int cx = (b.left + b.right) / 2 + dx;
    // Centres the line by the face's metrics rather than by its ink, so labels of one size share a
    // baseline: an ascent of 12 and a descent of 4 put it 4 pixels below the middle.
    const int baseline = (b.top + b.bottom) / 2 + (tf->Ascent() - tf->Descent()) / 2 + dy;
    // The lip goes down first, one pixel lower; the ink then covers all but its lower rim, which
    // reads as the cut's lit edge.
    Text(p, cx, baseline + 1, text, pixels, lip, Align::Centre, Face::Stencil, 1);
    Text(p, cx, baseline, text, pixels, ink, Align::Centre, Face::Stencil, 1);
}

void KhakiButton(Picture& p, Box b, const std::string& label, bool pressed, uint32_t seed, int pixels) {
    const pictures::ControlScope control(p, "button " + label, b.left, b.top, b.right, b.bottom);
    platform::Lcg rng(seed);
    const uint32_t base = pressed ? 0x8E7F4A : kKhaki;
    const int h = std::max(1, b.Height());
    for (int y = b.top; y < b.bottom; ++y) {
        // Runs from light to dark down the button, and the other way when pressed: at height 32
        // from 8 to -7, or from -8 to 7.
        const int gradient = (pressed ? y - b.top - h / 2 : h / 2 - (y - b.top)) * 16 / h;
        for (int x = b.left; x < b.right; ++x)
            if (Inside(p, x, y)) p.At(x, y) = Shade(base, gradient + rng.Next() % 7 - 3);
    }
    Bevel(p, b, 3, pressed ? -40 : 38, pressed ? 20 : -44);
    if (!label.empty()) {
        // A pressed label moves one pixel right and down; ArrowButton and SignButton shift their
        // marks to match.
        const int s = pressed ? 1 : 0;
        Engraved(p, b, label, pixels, kStencil, pressed ? 0x6E6236 : 0xD6C890, s, s);
    }
}

void RedLamp(Picture& p, Box b, bool lit) {
    pictures::NoteControl(p, "lamp", b.left, b.top, b.right, b.bottom);
    const float cx = float(b.left + b.right) / 2.0f, cy = float(b.top + b.bottom) / 2.0f;
    // Offsets are divided by these radii, so the rim lies at distance 1 even when the box isn't
    // square. Pixels beyond it keep the background.
    const float rx = float(b.Width()) / 2.0f - 1.0f, ry = float(b.Height()) / 2.0f - 1.0f;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            if (!Inside(p, x, y)) continue;
            const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 1.0f) continue;
            if (d > 0.86f) {
                p.At(x, y) = Shade(0x5A5A48, int(std::lround(-(dx + dy) * 30.0f)));
                continue;
            }
            // A highlight up and left of the centre, fading to nothing one radius away.
            const float light = std::max(0.0f, 1.0f - std::sqrt((dx + 0.3f) * (dx + 0.3f) + (dy + 0.35f) * (dy + 0.35f)));
            const uint32_t base = lit ? 0xF0402A : 0x6A1410;
            uint32_t c = Mix(base, lit ? 0xFFF0C0 : 0xC05040, light * (lit ? 0.8f : 0.5f));
            p.At(x, y) = c;
        }
    }
}

void Cable(Picture& p, Box b, bool forward, bool hot, const std::string& label) {
    const pictures::ControlScope control(p, "cable", b.left, b.top, b.right, b.bottom);
    // A round steel socket plate with a khaki plug and its arrow.
    const float cx = float(b.left + b.right) / 2.0f, cy = float(b.top + b.bottom) / 2.0f;
    // The shorter side sets the radius, so the socket stays round in an oblong box.
    const float r = float(std::min(b.Width(), b.Height())) / 2.0f - 1.0f;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            if (!Inside(p, x, y)) continue;
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            if (d > 1.0f) continue;
            uint32_t c;
            if (d > 0.9f) c = 0x1A1D0E;
            else if (d > 0.72f) c = Shade(0x6A6E50, int(std::lround(-(dx + dy) / r * 36.0f)));
            else c = Shade(hot ? 0xD8C37A : kKhaki, int(std::lround(-(dx + dy) / r * 24.0f)));
            p.At(x, y) = c;
        }
    }
    // The arrow.
    const int len = int(r * 0.9f), half = int(r * 0.35f);
    const uint32_t ink = hot ? 0x8A1A10 : kStencil;
    for (int i = 0; i < len; ++i) {
        const int x = forward ? int(cx) - len / 2 + i : int(cx) + len / 2 - i;
        // The first half is a shaft 5 pixels thick, the rest a head tapering to the tip. With r =
        // 29, len is 26 and half 10, so the head starts with extent 9 and ends with 0. The 1 added
        // to the divisor keeps it from being zero.
        const int extent = i < len / 2 ? 2 : (len - i) * half / (len / 2 + 1);
        // Raised 4 pixels above the centre to leave room for the label below.
        for (int k = -extent; k <= extent; ++k) Put(p, x, int(cy) - 4 + k, ink);
    }
    if (!label.empty()) {
        Box t{b.left, int(cy) + 4, b.right, int(cy) + int(r * 0.6f)};
        Engraved(p, t, label, 11, ink, hot ? 0xF0E0A0 : 0xD6C890);
    }
}

void ArrowButton(Picture& p, Box b, bool up, bool pressed) {
    const pictures::ControlScope control(p, up ? "up arrow" : "down arrow", b.left, b.top, b.right, b.bottom);
    // The empty label leaves the face blank for the arrow, which has to be painted after it.
    KhakiButton(p, b, "", pressed, uint32_t(b.left * 31 + b.top), 10);
    const int cx = (b.left + b.right) / 2 + (pressed ? 1 : 0);
    const int cy = (b.top + b.bottom) / 2 + (pressed ? 1 : 0);
    const int half = std::max(3, std::min(b.Width(), b.Height()) / 3);
    for (int row = 0; row < half; ++row) {
        // Row 0 is the single-pixel tip and each further row is two pixels wider; a down arrow
        // counts from the bottom up.
        const int y = up ? cy - half / 2 + row : cy + half / 2 - row;
        for (int k = -row; k <= row; ++k) Put(p, cx + k, y, kStencil);
    }
}

void SignButton(Picture& p, Box b, char sign, bool pressed) {
    const pictures::ControlScope control(p, std::string("button ") + sign, b.left, b.top, b.right, b.bottom);
    KhakiButton(p, b, "", pressed, uint32_t(b.left * 17 + b.top), 10);
    const int cx = (b.left + b.right) / 2 + (pressed ? 1 : 0), cy = (b.top + b.bottom) / 2 + (pressed ? 1 : 0);
    const int arm = std::max(2, std::min(b.Width(), b.Height()) / 4);
    for (int k = -arm; k <= arm; ++k) {
        Put(p, cx + k, cy, kStencil);
        Put(p, cx + k, cy - 1, kStencil);
        // Any sign other than '+' gets just the level bar, two pixels thick.
        if (sign == '+') {
            Put(p, cx, cy + k, kStencil);
            Put(p, cx - 1, cy + k, kStencil);
        }
    }
}

void Toggle(Picture& p, Box b, bool on) {
    const pictures::ControlScope control(p, "toggle", b.left, b.top, b.right, b.bottom);
    Recess(p, b, 0x23281A);
    const int w = b.Width() / 2 - 3;
    // The knob is w + 1 wide in both positions, and the lamp sits in the half it leaves free. For
    // a box 60 by 24 that is on, the knob spans 30 to 58 from the left and the lamp 4 to 20; off,
    // they span 2 to 30 and 40 to 56.
    Box knob = on ? Box{b.right - 3 - w, b.top + 2, b.right - 2, b.bottom - 2} : Box{b.left + 2, b.top + 2, b.left + 3 + w, b.bottom - 2};
    KhakiButton(p, knob, "", false, uint32_t(b.left + b.top), 8);
    Box lamp{on ? b.left + 4 : b.right - 4 - (b.Height() - 8), b.top + 4, on ? b.left + 4 + (b.Height() - 8) : b.right - 4,
             b.bottom - 4};
    RedLamp(p, lamp, on);
}

}  // namespace content::art
