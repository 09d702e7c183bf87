// immediate.h -- immediate-mode primitives: vertices drawn straight away.
//
// 2D vertices are in pixels of the device picture (x right, y down, pixel
// centres on whole coordinates), with a depth 0..1 and a reciprocal of the
// camera distance. 3D vertices are transformed (by a matrix or none) when
// handed over and drawn unlit by their colours through the current camera.
// Both take their texture from the kit's texture raster state (none: the
// colours alone) and its filter and address states; blending, depth and
// fog are the device's current states. The device's texture stage and
// transform states are as they were afterwards.
#pragma once
#include <cstdint>

#include "platform/gfx/types.h"
#include "platform/kit/math.h"

namespace kit {

struct Im2DVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB
    float u = 0, v = 0;
};

bool Im2DRenderPrimitive(gfx::Primitive type, const Im2DVertex* vertices, int count);
bool Im2DRenderIndexedPrimitive(gfx::Primitive type, const Im2DVertex* vertices, int count,
                                const uint16_t* indices, int index_count);

struct Im3DVertex {
    V3d pos;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0, v = 0;
};

// Takes the vertices (copied) with an optional model matrix; false for none.
bool Im3DTransform(const Im3DVertex* vertices, int count, const Matrix* ltm);
bool Im3DRenderPrimitive(gfx::Primitive type);
bool Im3DRenderIndexedPrimitive(gfx::Primitive type, const uint16_t* indices, int index_count);
// Lets go of the transformed vertices.
bool Im3DEnd();

}  // namespace kit
