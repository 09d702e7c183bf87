// screen_art.h -- the front end's house style, painted: olive-drab steel
// plates with rivets, dark recesses, pale panels that read black text,
// khaki enamel buttons with stencilled labels, red lamps, cables and
// arrows. Everything is drawn with the project's own generator and fixed
// fonts, so the pictures are the same bytes on every machine.
#pragma once
#include <cstdint>
#include <string>

#include "hgcontent/paint.h"
#include "hgcontent/pictures.h"

namespace content::art {

using pictures::Picture;

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

using paint::Mix;
using paint::Rgb;
using paint::Shade;

inline constexpr uint32_t kOliveDrab = 0x4E5626;
inline constexpr uint32_t kDarkSteel = 0x3A3F2A;
inline constexpr uint32_t kKhaki = 0xB09F64;
inline constexpr uint32_t kPaper = 0xD8CFA8;
inline constexpr uint32_t kStencil = 0x2B2612;
inline constexpr uint32_t kCream = 0xE8DEB8;
inline constexpr uint32_t kRed = 0xB0221A;

// A mottled painted plate filling the box, with a bevelled rim and rivets
// in its corners.
void Plate(Picture& p, Box b, uint32_t paint, uint32_t seed, bool rivets = true);
// A sunk area: shadow along the top and left, a lit lip along the bottom
// and right.
void Recess(Picture& p, Box b, uint32_t fill = 0x1F2417);
// A pale panel sunk into the plate, for black text.
void Panel(Picture& p, Box b);
// A raised bevel round the box's edge.
void Bevel(Picture& p, Box b, int width, int light, int shadow);
// A rivet of the front end's size.
inline void Rivet(Picture& p, float cx, float cy) { paint::Rivet(p, cx, cy, 3.0f); }

enum class Align { Left, Centre, Right };
enum class Face { Stencil, Serif };
// Text with its baseline at y; returns its width.
int Text(Picture& p, int x, int y, const std::string& text, int pixels, uint32_t colour, Align align = Align::Left,
         Face face = Face::Stencil, int tracking = 0);
// Text centred in the box, engraved: a light lower lip under dark letters.
void Engraved(Picture& p, Box b, const std::string& text, int pixels, uint32_t ink, uint32_t lip, int dx = 0,
              int dy = 0);

// A khaki enamel button in the box; pressed, darker and lit from below.
void KhakiButton(Picture& p, Box b, const std::string& label, bool pressed, uint32_t seed, int pixels = 13);
// A round red push lamp in the box; lit, glowing.
void RedLamp(Picture& p, Box b, bool lit);
// A heavy cable plug with an arrow pointing left (back) or right (go);
// hot shows it glowing.
void Cable(Picture& p, Box b, bool forward, bool hot, const std::string& label);
// A small arrow button; pressed, sunk.
void ArrowButton(Picture& p, Box b, bool up, bool pressed);
// A small sign button ('+' or '-').
void SignButton(Picture& p, Box b, char sign, bool pressed);
// A toggle: a recess with a lamp that is lit when on.
void Toggle(Picture& p, Box b, bool on);

// A copy of the part of p under the box.
inline Picture Crop(const Picture& p, Box b) { return paint::Crop(p, {b.left, b.top, b.right, b.bottom}); }

}  // namespace content::art
