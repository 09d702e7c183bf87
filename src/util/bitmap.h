// bitmap.h -- HG_Util::Bitmap: a screen picture drawn in screen pixels.
//
// A BMP picture cut into textures of at most 256 x 256 (util/texture.h) and
// drawn as pre-transformed, alpha-blended quads: every screen background,
// gadget state and overlay, and the shared fade picture. A bitmap can show a
// part of its picture (the image rectangle) stretched into any destination
// rectangle, tinted by a colour and faded by an alpha. Whoever changes the
// rectangles, the colour or the alpha sets dirty, and the geometry is rebuilt
// at the next draw.
//
// Small pictures (icons, lights, buttons) draw from texture arrays they
// share, a layer each, so that a panel of them is a few draws rather than a
// texture switch a picture; the pixels are those of the picture's own
// texture (bitmap.cpp says why).
#pragma once
#include <cstdint>

#include "util/object.h"
#include "util/refptr.h"
#include "util/texture.h"

namespace HG_Util {

// A rectangle of pixels, right and bottom exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class Bitmap : public Object {
    HG_DECLARE_CLASS(Bitmap)
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaxTiles = 12;  // a 1024 x 768 picture

    // Loads the picture's tiles with the load flags (plus "stored"); a
    // picture that is missing or unreadable gives a bitmap that draws nothing.
    Bitmap(const char* file_name, int load_flags);
    ~Bitmap() override;

    // Draws the visible tiles; an even filter samples the nearest texel, an
    // odd one filters linearly. False when the picture did not load.
    bool Draw(int filter);
    // Draws the whole picture of a one-tile bitmap into many rectangles, each
    // with its own colour, in one draw call (the alpha and colour fields are
    // not used). False when the picture did not load or has several tiles.
    struct Placement {
        Rect dest;
        uint32_t colour = 0xFFFFFFFFu;  // PackQuadColor
    };
    bool DrawMany(const Placement* placements, int count, int filter);

    bool IsLoaded() const { return loaded != 0; }
    // Off, every picture draws from its own textures (the pictures are the
    // same; tests compare the two).
    static void SetSharedLayers(bool on);
    // Whether a draw gives every pixel of the area its own colour whatever
    // lay there: the area lies within dest, the alpha is full and every tile
    // shown is loaded and has no alpha.
    bool Covers(const Rect& area) const;
    int TileCount() const { return tile_count; }

    struct Tile {
        int texture_width = 0, texture_height = 0;
        Rect source;  // image pixels
        RefPtr<Texture> texture;
        uint8_t visible = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    const Tile& GetTile(int index) const { return tiles[index]; }

    // Set directly by the users; each change sets dirty.
    uint8_t dirty = 1;
    float alpha = 1.0f;
    int red = 255, green = 255, blue = 255;
    Rect dest;   // screen pixels
    Rect image;  // the part of the picture shown

private:
    void Rebuild();

    uint8_t loaded = 0;
    int columns = 0, rows = 0, tile_count = 0;
    Tile tiles[kMaxTiles];
};

// The diffuse colour of a quad: alpha 0..1 and channels 0..255, each clamped
// so that no value spills into its neighbour.
uint32_t PackQuadColor(float alpha, int red, int green, int blue);
uint32_t PackQuadColor(int alpha, int red, int green, int blue);

}  // namespace HG_Util
