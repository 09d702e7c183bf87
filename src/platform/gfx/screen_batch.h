// screen_batch.h -- screen-space draws held back and handed to the renderer
// grouped by state. Private to the device.
//
// A software rasteriser pays for every draw and every texture switch, and
// the screens and the HUD draw hundreds of small quads, a glyph or a tile
// each, with the texture changing from one to the next. Pre-transformed
// triangle lists that leave the depth buffer alone wait here instead: each
// joins the latest group of draws with the same state, provided it covers no
// pixel of a draw waiting in a group opened after that one; otherwise it
// opens a group of its own. Groups are drawn in the order they were opened,
// each as one draw. Every pixel then receives the same triangles in the same
// order as it would one draw at a time, so the picture is the same to the bit.
//
// Which pixels a draw may cover: the rasteriser covers a pixel whose centre
// lies in [left, right) across and (top, bottom] down (device coordinates,
// pixel centres on whole numbers), at vertices snapped to a 256th of a
// pixel; a coordinate that is not a whole 256th is widened by a 256th each
// way. A draw reaching outside the viewport, or in front of or behind the
// depth range, is left to draw at once: clipping makes new vertices.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/backend.h"

namespace gfx {

class ScreenBatch {
public:
    // Whether the draw may wait: screen vertices in a triangle list, depth
    // not written, every vertex inside the viewport and the depth range.
    static bool Accepts(const DeviceState& s, const DrawCall& call);

    // Keeps a copy of the draw, which Accepts took; `dirty` is what the
    // renderer has not seen of this state yet, needed only by the first
    // draw held.
    void Add(const DeviceState& s, uint32_t dirty, const DrawCall& call);
    bool Empty() const { return used_ == 0; }
    // Held this many groups, the batch wants flushing before the next draw.
    bool Full() const { return used_ >= kMaxGroups; }
    bool Uses(const Surface* surface) const;
    // Draws every group in order and empties the batch; the state of the
    // last group drawn is what the renderer now has (nullptr when empty).
    const DeviceState* Flush(Backend* backend, DeviceStats* stats);

private:
    static constexpr size_t kMaxGroups = 4096;

    // Pixel centres a draw may cover, both ends included.
    struct Box {
        int x0, x1, y0, y1;
        bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    };
    struct Group {
        DeviceState state;
        uint64_t key = 0;
        uint32_t fvf = 0, stride = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        std::vector<Box> boxes;
        Box bounds{};
        uint32_t vertex_count() const { return uint32_t(vertices.size() / stride); }
    };
    static Box BoxOf(const DrawCall& call);
    static uint64_t KeyOf(const DeviceState& s, uint32_t fvf);
    static bool SameKey(const Group& g, const DeviceState& s, uint32_t fvf);
    // The group the draw may join, or -1.
    int Join(const DeviceState& s, uint64_t key, const DrawCall& call, const Box& box) const;
    Group& Open(const DeviceState& s, uint64_t key, const DrawCall& call, const Box& box);

    std::vector<Group> groups_;  // the first used_ are waiting; the rest keep their memory
    size_t used_ = 0;
    uint32_t first_dirty_ = 0;
};

// What differs between two states, as dirty bits.
uint32_t DirtyBetween(const DeviceState& a, const DeviceState& b);

}  // namespace gfx
