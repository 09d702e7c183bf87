// texture_gen.cpp -- the canvas and the soldiers' textures.
#include "hgcontent/texture_gen.h"

#include <algorithm>
#include <cstdio>

#include "hgcontent/soldier.h"
#include "hgcontent/table_writer.h"
#include "platform/kit/image.h"
#include "platform/mathf.h"
#include "platform/paths.h"

namespace texgen {

// Paints small pictures in memory and writes them as BMP files at full and at half size. A canvas
// holds one row-major array of colours that its shape methods overwrite, so what is painted later
// covers what came before. Grain and blobs draw from the canvas's single random sequence, so
// adding, removing or reordering such a call changes the noise painted after it. The soldier code
// picks a palette from a side and a variant number, paints cloth or a face region by region, and
// hands the canvas to the saving step, which encodes it twice.
Color Shade(Color c, float f) {
    // Adding a half before the cut to int rounds to nearest, so 90 at 0.82 gives 73.8 and then 74.
    // The clamp keeps factors above 1 from pushing a channel past 255.
    auto k = [&](int v) { return std::clamp(int(float(v) * f + 0.5f), 0, 255); };
    return {k(c.r), k(c.g), k(c.b)};
}

// Moves each channel from a towards b: 100 and 200 at 0.25 give 125. Factors outside 0..1 run past
// the end colours until the clamp holds them.
Color Mix(Color a, Color b, float f) {
    auto k = [&](int x, int y) { return std::clamp(int(float(x) + float(y - x) * f + 0.5f), 0, 255); };
    return {k(a.r, b.r), k(a.g, b.g), k(a.b, b.b)};
}

void Courses(Canvas& c, int w, int h, int course, int block, Color mortar) {
    for (int y = 0; y < h; y += course) {
        c.Rect(0, y, w, y + 1, mortar);
        // Odd courses start half a block in: with courses of 8 and blocks of 16 the joints stand
        // at x 0, 16, 32 for y 0 and at 8, 24, 40 for y 8. Both sizes must be above zero for the
        // loops to advance.
        for (int x = (y / course) % 2 * (block / 2); x < w; x += block) c.Rect(x, y, x + 1, y + course, mortar);
    }
}

Canvas::Canvas(int width, int height, uint32_t seed)
    : w_(width), h_(height), px_(size_t(width) * size_t(height)), rng_(seed) {}

// Points off the canvas are dropped, which lets ellipses and lines run over an edge without
// clipping of their own.
void Canvas::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[size_t(y) * size_t(w_) + size_t(x)] = c;
}

// A read off the canvas returns the nearest edge pixel, so the canvas must have at least one
// pixel.
Color Canvas::Get(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    return px_[size_t(y) * size_t(w_) + size_t(x)];
}

// The far edges are exclusive, so rectangles that share an edge value meet without overlapping; a
// reversed one paints nothing.
void Canvas::Rect(int x0, int y0, int x1, int y1, Color c) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) px_[size_t(y) * size_t(w_) + size_t(x)] = c;
}

namespace {
int Px(float u, int size) { return int(u * float(size) + 0.5f); }
}  // namespace

void Canvas::RectUv(const meshgen::UvRect& r, Color c) {
    Rect(Px(r.u0, w_), Px(r.v0, h_), Px(r.u1, w_), Px(r.v1, h_), c);
}

void Canvas::Grain(int x0, int y0, int x1, int y1, int amount) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) {
            // One draw shifts all three channels alike, so the grain varies brightness rather than
            // hue. With amount 6 the draw is taken modulo 13 and lowered by 6, giving -6..6.
            const int d = rng_.Next() % (2 * amount + 1) - amount;
            Color& c = px_[size_t(y) * size_t(w_) + size_t(x)];
            c = {std::clamp(c.r + d, 0, 255), std::clamp(c.g + d, 0, 255), std::clamp(c.b + d, 0, 255)};
        }
}

void Canvas::GrainUv(const meshgen::UvRect& r, int amount) {
    Grain(Px(r.u0, w_), Px(r.v0, h_), Px(r.u1, w_), Px(r.v1, h_), amount);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Color c) {
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            // A pixel is painted when its centre lies in the ellipse, and both radii must be
            // nonzero. The loops reach one pixel further on each side because int() cuts towards
            // zero.
            const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Set(x, y, c);
        }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, Color c) {
    const float len = hgm::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    // Two steps per pixel of length make the stamped discs of a one-pixel stroke overlap. A
    // zero-length line still takes one step, which avoids dividing by zero below.
    const int steps = std::max(1, int(len * 2.0f));
    for (int i = 0; i <= steps; ++i) {
        const float f = float(i) / float(steps);
        Ellipse(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, width * 0.5f, width * 0.5f, c);
    }
}

void Canvas::Blobs(int x0, int y0, int x1, int y1, int count, float radius, Color c) {
    for (int i = 0; i < count; ++i) {
        const float x = float(x0) + Rand01() * float(x1 - x0), y = float(y0) + Rand01() * float(y1 - y0);
        const float r = radius * (0.6f + 0.8f * Rand01());
        for (int py = int(y - r); py <= int(y + r); ++py)
            for (int px = int(x - r * 1.4f); px <= int(x + r * 1.4f); ++px) {
                // Blobs centred near the border would spill over it; cutting them here keeps them
                // out of neighbouring regions of the same texture.
                if (px < x0 || px >= x1 || py < y0 || py >= y1) continue;
                const float dx = (float(px) - x) / (r * 1.4f), dy = (float(py) - y) / r;
                if (dx * dx + dy * dy <= 1.0f) Set(px, py, c);
            }
    }
}

Canvas Canvas::Half() const {
    // An odd size loses its last column or row: width 5 becomes 2 and reads columns 0 to 3. A
    // width of 1 stays 1, and Get repeats the edge pixel for the missing neighbour.
    Canvas h(std::max(1, w_ / 2), std::max(1, h_ / 2), 1);
    for (int y = 0; y < h.h_; ++y)
        for (int x = 0; x < h.w_; ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const Color c = Get(x * 2 + (k & 1), y * 2 + (k >> 1));
                r += c.r, g += c.g, b += c.b;
            }
            h.Set(x, y, {(r + 2) / 4, (g + 2) / 4, (b + 2) / 4});
        }
    return h;
}

std::vector<uint8_t> Canvas::Bmp() const {
    kit::Image img;
    img.width = w_;
    img.height = h_;
    // Channels must already lie in 0..255, since a larger value would run into the next channel's
    // bits. Shade, Mix and Grain clamp for this, while Set and Rect store what they are given.
    for (const Color& c : px_)
        img.pixels.push_back(0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
    return kit::WriteBmp24(img);
}

namespace {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) platform::MakeFolders(path.substr(0, slash));
    return WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

bool SaveTexture(const std::string& out, const std::string& folder, const std::string& name, const Canvas& c) {
    const std::string sub = folder.empty() ? "" : folder + "/";
    // The half-size copy is only attempted once the full-size one has been written.
    return WriteBytes(out + "/textures/" + sub + name + ".bmp", c.Bmp()) &&
           WriteBytes(out + "/textureslr/" + sub + name + ".bmp", c.Half().Bmp());
}

// ---------------------------------------------------------------------------
// Soldiers

namespace {

struct UniformColors {
    Color helmet, tunic, trousers, boots, webbing, skin, wood, metal;
};

UniformColors Uniform(int side, int variant) {
    // Each skin a little different: cloth faded or dark, webbing old or new.
    const float tone = 0.9f + 0.05f * float(variant % 5);
    // Variants 0 to 3 give 0.9, 1.08, 1.02 and 0.96. Cloth repeats every 5 variants and webbing
    // every 4, so a pair of tones recurs only after 20.
    const float web = 0.9f + 0.06f * float((variant * 3) % 4);
    if (side == 0)
        return {Shade({86, 90, 58}, tone), Shade({112, 104, 70}, tone), Shade({104, 96, 70}, tone),
                Shade({84, 56, 36}, 1.0f), Shade({150, 138, 96}, web), {214, 164, 128},
                {112, 70, 36}, {52, 54, 56}};
    return {Shade({80, 86, 76}, tone), Shade({92, 100, 86}, tone), Shade({100, 102, 94}, tone),
            Shade({34, 32, 30}, 1.0f), Shade({58, 46, 36}, web), {214, 164, 128},
            {104, 64, 34}, {48, 50, 52}};
}

Canvas UniformTexture(int side, int variant) {
    using namespace soldier::atlas;
    const UniformColors u = Uniform(side, variant);
    // The seed differs for each side and variant below 100, so each skin gets its own grain and
    // repeats it on every run. The pixel positions below are tied to this 128 x 128 size.
    Canvas c(128, 128, uint32_t(1000 + side * 100 + variant));
    c.Fill(u.tunic);
    c.RectUv(kHelmet, u.helmet);
    c.GrainUv(kHelmet, 6);
    if (side == 0) c.Blobs(0, 0, 32, 32, 10, 2.0f, Shade(u.helmet, 0.75f));  // the net's shadow
    c.RectUv(kTunic, u.tunic);
    c.GrainUv(kTunic, 5);
    // Pockets, buttons and the collar opening on the front of the chest.
    for (int px : {48, 76}) {
        // The darker flap goes on second, over the top three rows of the pocket.
        c.Rect(px, 34, px + 16, 48, Shade(u.tunic, 0.82f));
        c.Rect(px, 34, px + 16, 37, Shade(u.tunic, 0.7f));
    }
    for (int by = 18; by < 60; by += 10) c.Ellipse(64, float(by), 1.5f, 1.5f, Shade(u.tunic, 0.55f));
    c.Line(64, 0, 64, 62, 1.0f, Shade(u.tunic, 0.75f));
    c.RectUv(kCollar, Shade(u.tunic, 0.9f));
    c.RectUv(kSleeve, Shade(u.tunic, 0.95f));
    c.GrainUv(kSleeve, 5);
    // The cuffs must follow the sleeve's fill, which would otherwise cover them.
    c.Rect(96, 58, 128, 62, Shade(u.tunic, 0.75f));  // cuffs
    c.RectUv(kTrousersDark, Shade(u.trousers, 0.85f));
    c.RectUv(kTrousers, u.trousers);
    c.GrainUv(kTrousers, 6);
    c.Rect(0, 64, 64, 66, Shade(u.trousers, 0.8f));
    c.RectUv(kBoots, u.boots);
    c.GrainUv(kBoots, 4);
    c.Rect(64, 88, 96, 96, Shade(u.boots, 0.7f));  // soles
    c.RectUv(kSkin, u.skin);
    c.GrainUv(kSkin, 3);
    c.RectUv(kWebbing, u.webbing);
    c.GrainUv(kWebbing, 5);
    for (int y = 100; y < 128; y += 7) c.Rect(0, y, 32, y + 1, Shade(u.webbing, 0.75f));
    c.RectUv(kWood, u.wood);
    for (int y = 96; y < 128; y += 3) c.Line(32, float(y), 64, float(y) + 1.0f, 1.0f, Shade(u.wood, 0.85f));
    c.RectUv(kMetal, u.metal);
    c.GrainUv(kMetal, 3);
    c.RectUv(kSpare, {200, 170, 90});
    return c;
}

Canvas FaceTexture(int variant) {
    static const Color kTones[] = {{224, 178, 142}, {206, 156, 118}, {232, 190, 160}, {190, 140, 100},
                                   {214, 168, 130}};
    static const Color kHair[] = {{60, 44, 30}, {120, 90, 50}, {30, 26, 24}, {150, 120, 70}, {80, 60, 40}};
    const Color skin = kTones[variant % 5];
    // Variants 0 to 4 take hair 1, 3, 0, 2, 4. Skin and hair both repeat after five, so faces 0
    // and 5 share them and differ in brows, eye colour and grain.
    const Color hair = kHair[(variant * 2 + 1) % 5];
    Canvas c(64, 64, uint32_t(2000 + variant));
    c.Fill(skin);
    c.Grain(0, 0, 64, 64, 3);
    // Cropped hair over the top and back of the head.
    c.Rect(0, 0, 64, 14, hair);
    c.Rect(0, 14, 14, 36, hair);
    c.Rect(50, 14, 64, 36, hair);
    c.Grain(0, 0, 64, 36, 6);
    // Ears, brows, eyes, nose and mouth round the middle (the front).
    c.Ellipse(15, 34, 2.5f, 4, Shade(skin, 0.85f));
    c.Ellipse(49, 34, 2.5f, 4, Shade(skin, 0.85f));
    const float brow = variant % 3 == 2 ? 2.0f : 1.3f;
    c.Line(25, 25, 30, 24, brow, Shade(hair, 0.9f));
    c.Line(34, 24, 39, 25, brow, Shade(hair, 0.9f));
    for (float ex : {27.5f, 36.5f}) {
        c.Ellipse(ex, 29, 2.6f, 1.6f, {235, 232, 226});
        c.Ellipse(ex, 29, 1.2f, 1.4f, variant % 2 ? Color{60, 80, 110} : Color{70, 50, 35});
    }
    c.Rect(31, 30, 33, 38, Shade(skin, 0.85f));
    c.Rect(30, 37, 34, 39, Shade(skin, 0.75f));
    c.Rect(28, 43, 36, 45, Shade(skin, 0.6f));
    // Variants 3 and 7 get this coarser grain; the jaw shadow painted next covers its last two
    // rows.
    if (variant % 4 == 3) c.Grain(22, 38, 42, 52, 12);  // stubble
    c.Rect(20, 50, 44, 56, Shade(skin, 0.9f));  // jaw shadow
    return c;
}

}  // namespace

bool WriteSoldierTextures(const std::string& out) {
    bool ok = true;
    for (int side = 0; side < 2; ++side) {
        const std::string base = soldier::SkinTexture(side);
        // The save stands left of "&& ok", so it still runs after an earlier failure and one bad
        // file doesn't stop the rest.
        ok = SaveTexture(out, "Models", base, UniformTexture(side, 0)) && ok;
        // The skin rewrite names a numbered skin by the last letter.
        for (int v = 0; v < kSkins; ++v)
            ok = SaveTexture(out, "Models", base.substr(0, base.size() - 1) + std::to_string(v),
                             UniformTexture(side, v)) && ok;
    }
    const std::string face = soldier::kFaceTexture;
    ok = SaveTexture(out, "Models", face, FaceTexture(0)) && ok;
    // The base picture is variant 0, so the numbers start at 1. Only the last character of the
    // name is replaced, and with kFaces at 9 the number stays one digit.
    for (int v = 1; v <= kFaces; ++v)
        ok = SaveTexture(out, "Models", face.substr(0, face.size() - 1) + std::to_string(v), FaceTexture(v)) && ok;
    return ok;
}

}  // namespace texgen
