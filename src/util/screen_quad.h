// screen_quad.h -- the 2-D pictures' way onto the render device: the states
// a picture, a glyph or a screen image draws with (saved and put back around
// the draw), and one textured quad in screen pixels.
#pragma once
#include <cstdint>

#include "platform/gfx/types.h"

namespace gfx {
class Device;
}

namespace HG_Util {

class ScreenQuadStates {
public:
    enum Kind {
        kBitmap,  // alpha = diffuse x texture; culling ends counter-clockwise
        kGlyph,   // colour = diffuse x texture, alpha = texture; linear filtering
        kImage,   // as kBitmap, but culling ends clockwise
    };
    // An even filter samples the nearest texel, an odd one filters linearly.
    ScreenQuadStates(gfx::Device* device, Kind kind, int filter);
    ~ScreenQuadStates();
    ScreenQuadStates(const ScreenQuadStates&) = delete;
    ScreenQuadStates& operator=(const ScreenQuadStates&) = delete;

private:
    gfx::Device* dev_;
    Kind kind_;
    uint32_t min_filter_, mag_filter_, color_arg1_, color_arg2_, color_op_, alpha_arg1_, alpha_arg2_, alpha_op_;
    uint32_t z_write_ = 0, z_test_ = 0;
    uint32_t blend_, src_blend_, dest_blend_;
};

// One quad of pre-transformed vertices (z 0, reciprocal w 2) from (x0, y0)
// to (x1, y1) with the texture coordinates (u0, v0) to (u1, v1), drawn as
// the triangles 0 3 2 and 0 1 3 with the stage-0 texture the caller bound;
// with a layer (0 or more), from that layer of a texture array.
bool DrawScreenQuad(gfx::Device* device, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, uint32_t color, int layer = -1);

// Whether the stage-0 texture wraps both ways: the atlases' layers repeat
// their pictures, so that they stand in for the pictures' own textures
// only then.
bool StageZeroWraps(const gfx::Device& device);

// The smallest power of two not below n (1 for n up to 1): the texture size
// of a picture's last tile or of a glyph.
inline int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

}  // namespace HG_Util
