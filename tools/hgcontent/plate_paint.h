// plate_paint.h -- the house style of the game's boxes and panels: olive-drab
// steel plate with rivets, bevels and cut corners, and khaki enamel buttons
// with stencilled labels. Black is transparent wherever the screens load a
// picture with one-bit alpha.
#pragma once
#include <cstdint>
#include <vector>

#include "hgcontent/mottle.h"
#include "hgcontent/pictures.h"
#include "hgcontent/typeface.h"
#include "platform/rand.h"

namespace content::pictures::paint {

inline constexpr uint32_t kOliveDrab = 0x4E5626;
inline constexpr uint32_t kOutline = 0x1A1D0E;
inline constexpr uint32_t kRecess = 0x1F2417;
inline constexpr uint32_t kKhaki = 0xB09F64, kKhakiPressed = 0x8E7F4A;
inline constexpr uint32_t kStencil = 0x2B2612;

// A rectangle of a picture, right and bottom exclusive.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
};

int Channel(uint32_t c, int shift);
uint32_t Rgb(int r, int g, int b);
uint32_t Shade(uint32_t c, int delta);
uint32_t Mix(uint32_t a, uint32_t b, float t);

// Soft blotches of uneven paint, shared with the screen art.
using content::Mottle;

// Olive-drab paint, mottled, over the whole picture.
void Paint(Picture& p, platform::Lcg& rng);
// Outside the cut corners (left black).
bool CutOff(int x, int y, int w, int h, int cut);
// Distance from the nearest edge, counting the cut corners as edges; and
// whether that edge faces the light (top or left).
int EdgeDistance(int x, int y, int w, int h, int cut, bool* lit);
// A raised frame: a dark outline, then `bevel` pixels lit on the top and
// left and shaded on the bottom and right; black outside the cut corners.
void Frame(Picture& p, int cut, int bevel, int light, int shadow);
// A domed rivet lit from the top left, with its shadow on the plate.
void Rivet(Picture& p, float cx, float cy);
// Paint worn through to the steel in short strokes, away from a box.
void Scratches(Picture& p, platform::Lcg& rng, int count, const Area& keep_clear);
// A dark recess, shadowed along its top and left, lit along its lip.
void Recess(Picture& p, const Area& r, platform::Lcg& rng);

// A label's ink: the smallest box holding it.
struct Label {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};
// The text in the face, letters `tracking` pixels further apart than their advances.
Label RenderLabel(const Typeface& face, const char* text, int tracking);
// Blends the label, centred on the picture and moved by (dx, dy); black
// (transparent) pixels stay untouched.
void Stamp(Picture& p, const Label& label, int dx, int dy, uint32_t colour);
// Blends the label with its ink's top left at (left, top).
void StampAt(Picture& p, const Label& label, int left, int top, uint32_t colour);
// A khaki enamel button with a stencilled label; pressed, it is darker,
// lit from below and its label sits a pixel lower and to the right.
Picture Button(int w, int h, bool pressed, const Label& label, uint32_t seed);

}  // namespace content::pictures::paint
