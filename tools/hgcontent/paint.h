// paint.h -- a small painter for the screens' pictures: steel plate, rivets,
// recesses, paper panels, khaki enamel, cables, stencilled labels and plain
// shapes, all drawn with the project's own generator so every run writes the
// same bytes. Below the plain painter, the boxes' and the HUD's plate style:
// cut-cornered frames, mottled olive drab and enamel buttons with labels
// rendered once and stamped. Black is transparent wherever the screens load
// a picture with one-bit alpha.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hgcontent/pictures.h"
#include "hgcontent/typeface.h"
#include "platform/rand.h"

namespace content::paint {

using pictures::Picture;

int Channel(uint32_t c, int shift);
uint32_t Rgb(int r, int g, int b);
uint32_t Shade(uint32_t c, int delta);
uint32_t Mix(uint32_t a, uint32_t b, float t);

// House colours.
inline constexpr uint32_t kOliveDrab = 0x4E5626, kOutline = 0x1A1D0E, kKhaki = 0xB09F64, kPaper = 0xDCD2AE,
                          kStencil = 0x2B2612, kRecess = 0x1F2417, kKhakiPressed = 0x8E7F4A;

// A rectangle of a picture, right and bottom exclusive.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool Inside(const Picture& p, int x, int y);

void FillRect(Picture& p, int left, int top, int right, int bottom, uint32_t c);
inline void FillRect(Picture& p, const Area& a, uint32_t c) { FillRect(p, a.left, a.top, a.right, a.bottom, c); }
// A mottled steel plate with scratches over the rectangle.
void Plate(Picture& p, int left, int top, int right, int bottom, uint32_t base, uint32_t seed);
// A raised bevel (light top left) or sunken one round the rectangle.
void Bevel(Picture& p, int left, int top, int right, int bottom, int width, bool raised);
void Rivet(Picture& p, float cx, float cy, float r = 2.6f);
// A sunken panel of paper for black text.
void PaperPanel(Picture& p, int left, int top, int right, int bottom, uint32_t seed);
// A dark recess.
void Recess(Picture& p, int left, int top, int right, int bottom);
// Rivets along the edges of a rectangle.
void RivetRow(Picture& p, int left, int top, int right, int bottom, int step);
void Disc(Picture& p, float cx, float cy, float r, uint32_t c);
void Ring(Picture& p, float cx, float cy, float r0, float r1, uint32_t c);
// A filled polygon (even-odd).
void Polygon(Picture& p, const std::vector<std::pair<float, float>>& points, uint32_t c);
// A five-pointed star.
void Star(Picture& p, float cx, float cy, float r, uint32_t c, float inner = 0.382f);
// A cross pattée (the straight-armed cross of the old decorations).
void CrossPattee(Picture& p, float cx, float cy, float r, uint32_t c);
void Line(Picture& p, float x0, float y0, float x1, float y1, float width, uint32_t c);
// Vertical stripes of a ribbon: colours and their widths in parts of the whole.
void Ribbon(Picture& p, int left, int top, int right, int bottom, const std::vector<std::pair<uint32_t, int>>& stripes);

// Text in one of the game's outline fonts (by the game font name) at a pixel
// size; anchor 0 left, 1 centre, 2 right of x; y is the top of the capitals.
class Lettering {
public:
    Lettering(const char* game_font, int pixels);
    ~Lettering();
    bool Ok() const;
    int Width(const std::string& text, int tracking = 0) const;
    void Draw(Picture& p, const std::string& text, int x, int y, int anchor, uint32_t c, int tracking = 0) const;
    // Engraved: a light lip below the dark letters.
    void Engrave(Picture& p, const std::string& text, int x, int y, int anchor, uint32_t c, int tracking = 0) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};

// A cable plug seen from the front: a khaki connector with an arrow
// pointing right (forward) or left (back); lit when `lit`.
Picture CablePlug(int w, int h, bool forward, bool lit, bool disabled);
// An enamel push button, round or square, of a colour.
Picture PushButton(int w, int h, uint32_t colour, bool pressed, bool round);
// An arrow button, up or down.
Picture ArrowButton(int w, int h, bool up, bool pressed);
// Pastes a picture with black as transparent.
void Paste(Picture& to, const Picture& from, int left, int top);
// A copy of the part of p under the area (black outside p).
Picture Crop(const Picture& p, const Area& a);

// ---- the plate style ---------------------------------------------------------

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
// Paint worn through to the steel in short strokes, away from a box (none
// by default); nothing on a picture under 14 pixels a side.
void Scratches(Picture& p, platform::Lcg& rng, int count, const Area& keep_clear = {});
// A dark recess, shadowed along its top and left, lit along its lip.
void Recess(Picture& p, const Area& r, platform::Lcg& rng);

// A label's ink: the smallest box holding it.
struct Label {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
    std::string text;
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

}  // namespace content::paint
