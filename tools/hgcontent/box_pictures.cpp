// box_pictures.cpp -- painted steel, rivets, a recess and enamel buttons.
#include "hgcontent/box_pictures.h"
#include "hgcontent/plate_paint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "hgcontent/fonts.h"
#include "hgcontent/mottle.h"
#include "hgcontent/typeface.h"
#include "platform/paths.h"
#include "platform/rand.h"

namespace content::pictures {

namespace {

// The recess the text is shown in (the text rectangle with a margin).
constexpr int kRecessLeft = 17, kRecessTop = 13, kRecessRight = 233, kRecessBottom = 103;

}  // namespace

namespace paint {

int Channel(uint32_t c, int shift) { return int(c >> shift & 255u); }

uint32_t Rgb(int r, int g, int b) {
    return uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8 | uint32_t(std::clamp(b, 0, 255));
}

uint32_t Shade(uint32_t c, int delta) {
    return Rgb(Channel(c, 16) + delta, Channel(c, 8) + delta, Channel(c, 0) + delta);
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto m = [&](int shift) { return int(std::lround(float(Channel(a, shift)) * (1.0f - t) + float(Channel(b, shift)) * t)); };
    return Rgb(m(16), m(8), m(0));
}

// Outside the cut corners: left black, which the screens draw as transparent.
bool CutOff(int x, int y, int w, int h, int cut) {
    const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
    return dx + dy < cut;
}

// Distance from the nearest edge, counting the cut corners as edges; and
// whether that edge faces the light (top or left).
int EdgeDistance(int x, int y, int w, int h, int cut, bool* lit) {
    const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
    const int diagonal = dx + dy - cut;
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
            if (d == 0) p.At(x, y) = kOutline;
            else if (d <= bevel) p.At(x, y) = Shade(p.At(x, y), (lit ? light : shadow) * (bevel + 1 - d) / bevel);
        }
    }
}

// A domed rivet lit from the top left, with its shadow on the plate.
void Rivet(Picture& p, float cx, float cy) {
    constexpr float r = 2.6f;
    for (int y = int(cy - r) - 2; y <= int(cy + r) + 2; ++y) {
        for (int x = int(cx - r) - 2; x <= int(cx + r) + 2; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float dist = std::sqrt(dx * dx + dy * dy);
            if (dist <= r) {
                const float light = -(dx + dy) / (r * 1.4142f);
                p.At(x, y) = Shade(0x646C30, int(std::lround(light * 46.0f)));
            } else if (dist <= r + 1.2f && dx + dy > 0.0f) {
                p.At(x, y) = Mix(p.At(x, y), 0x161909, 0.7f);
            }
        }
    }
}

void Scratches(Picture& p, platform::Lcg& rng, int count, const Area& keep_clear) {
    static constexpr int kDirections[4][2] = {{1, 0}, {1, 1}, {1, -1}, {0, 1}};
    for (int i = 0; i < count; ++i) {
        int x = 6 + rng.Next() % (p.width - 12), y = 6 + rng.Next() % (p.height - 12);
        const int* d = kDirections[rng.Next() % 4];
        const int length = 3 + rng.Next() % 7;
        for (int k = 0; k < length; ++k, x += d[0], y += d[1]) {
            if (x < 5 || y < 5 || x >= p.width - 5 || y >= p.height - 5) break;
            if (x >= keep_clear.left - 2 && x < keep_clear.right + 2 && y >= keep_clear.top - 2 && y < keep_clear.bottom + 2)
                break;
            p.At(x, y) = Mix(p.At(x, y), 0x9A9C88, 0.45f);
            if (y + 1 < p.height) p.At(x, y + 1) = Shade(p.At(x, y + 1), -10);
        }
    }
}

void Recess(Picture& p, const Area& r, platform::Lcg& rng) {
    const Mottle dark(p.width, p.height, 24, rng);
    for (int y = r.top - 1; y <= r.bottom; ++y) {
        for (int x = r.left - 1; x <= r.right; ++x) {
            uint32_t c;
            if (y == r.top - 1 || x == r.left - 1) c = 0x2A3014;
            else if (y == r.bottom || x == r.right) c = 0x69703A;
            else if (y < r.top + 2 || x < r.left + 2) c = 0x12150B;
            else c = Shade(kRecess, int(std::lround(dark.At(x, y) * 3.0f)) + (y - r.top) * 6 / std::max(r.bottom - r.top, 1) + rng.Next() % 3 - 1);
            p.At(x, y) = c;
        }
    }
}

void Paint(Picture& p, platform::Lcg& rng) {
    const Mottle mottle(p.width, p.height, 18, rng);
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
            bottom = std::min(bottom, g.top - g.height);
        }
        const int advance = g.advance;
        glyphs.emplace_back(pen, std::move(g));
        pen += advance + tracking;
    }
    Label label;
    if (right <= left) return label;
    label.width = right - left;
    label.height = top - bottom;
    label.coverage.assign(size_t(label.width) * size_t(label.height), 0);
    for (const auto& [at, g] : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                uint8_t& to = label.coverage[size_t(top - g.top + row) * size_t(label.width) + size_t(at + g.left + col - left)];
                to = std::max(to, g.coverage[size_t(row) * size_t(g.width) + size_t(col)]);
            }
    return label;
}

void Stamp(Picture& p, const Label& label, int dx, int dy, uint32_t colour) {
    StampAt(p, label, (p.width - label.width) / 2 + dx, (p.height - label.height) / 2 + dy, colour);
}

void StampAt(Picture& p, const Label& label, int left, int top, uint32_t colour) {
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height || p.At(px, py) == 0) continue;
            const float a = float(label.coverage[size_t(y) * size_t(label.width) + size_t(x)]) / 255.0f;
            if (a > 0.0f) p.At(px, py) = Mix(p.At(px, py), colour, a);
        }
    }
}

Picture Button(int w, int h, bool pressed, const Label& label, uint32_t seed) {
    Picture b(w, h);
    platform::Lcg rng(seed);
    const uint32_t base = pressed ? kKhakiPressed : kKhaki;
    for (int y = 0; y < h; ++y) {
        const int gradient = (pressed ? y - h / 2 : h / 2 - y) * 16 / h;
        for (int x = 0; x < w; ++x) b.At(x, y) = Shade(base, gradient + rng.Next() % 7 - 3);
    }
    Frame(b, 3, 2, pressed ? -40 : 38, pressed ? 20 : -44);
    const int shift = pressed ? 1 : 0;
    Stamp(b, label, shift, shift + 1, pressed ? 0x6E6236 : 0xD6C890);  // the lower lip of the engraving
    Stamp(b, label, shift, shift, kStencil);
    return b;
}

}  // namespace paint

namespace {

using namespace paint;

// The box's plate without buttons.
Picture Plate() {
    Picture p(kBoxWidth, kBoxHeight);
    platform::Lcg rng(4406);
    Paint(p, rng);
    Scratches(p, rng, 22, {kRecessLeft, kRecessTop, kRecessRight, kRecessBottom});
    // The recess: shadowed along its top and left, a lit lip along the bottom and right.
    Recess(p, {kRecessLeft, kRecessTop, kRecessRight, kRecessBottom}, rng);
    Frame(p, 5, 3, 34, -30);
    for (const auto& [x, y] : {std::pair{9.0f, 9.0f}, {241.0f, 9.0f}, {9.0f, 141.0f}, {241.0f, 141.0f},
                               {40.0f, 124.5f}, {210.0f, 124.5f}})
        Rivet(p, x, y);
    return p;
}

}  // namespace

bool DrawBoxPictures(BoxPictures* out, std::string* error) {
    const fonts::FontSpec* spec = fonts::FindGameFont("Cornerstone_AA_14");
    if (!spec) {
        if (error) *error = "no Cornerstone_AA_14 among the game fonts";
        return false;
    }
    Typeface ok_face, cancel_face;
    if (!ok_face.Open(spec->source, 15, error) || !cancel_face.Open(spec->source, 13, error)) return false;
    const Label ok = RenderLabel(ok_face, "OK", 2);
    const Label cancel = RenderLabel(cancel_face, "CANCEL", 1);
    out->ok_window = Plate();
    out->ok_idle = Button(kOkWidth, kOkHeight, false, ok, 11);
    out->ok_pressed = Button(kOkWidth, kOkHeight, true, ok, 11);
    out->cancel_pressed = Button(kCancelWidth, kCancelHeight, true, cancel, 12);
    out->cancel_window = out->ok_window;
    const Picture cancel_idle = Button(kCancelWidth, kCancelHeight, false, cancel, 12);
    for (int y = 0; y < kCancelHeight; ++y)
        for (int x = 0; x < kCancelWidth; ++x)
            if (const uint32_t c = cancel_idle.At(x, y))
                out->cancel_window.At(kCancelLeft + x, kCancelTop + y) = c;
    return true;
}

bool WriteBoxPictures(const std::string& out) {
    BoxPictures p;
    std::string error;
    if (!DrawBoxPictures(&p, &error)) {
        std::fprintf(stderr, "hgcontent: %s\n", error.c_str());
        return false;
    }
    const std::string common = out + "/menus/common/", gizmos = out + "/menus/Gizmos/";
    return platform::MakeFolders(common) && platform::MakeFolders(gizmos) &&
           WriteBmp(common + "OK_Window.bmp", p.ok_window) && WriteBmp(common + "Cancel_Window.bmp", p.cancel_window) &&
           WriteBmp(gizmos + "OK_Unpressed.bmp", p.ok_idle) && WriteBmp(gizmos + "OK_But1.bmp", p.ok_pressed) &&
           WriteBmp(gizmos + "Cancel_Brf.bmp", p.cancel_pressed);
}

}  // namespace content::pictures
