// draw_batch.h -- draws held back and handed to the renderer grouped by
// state. Private to the device.
//
// A software rasteriser pays for every draw and every state switch on the
// thread that submits it. The screens and the HUD draw hundreds of small
// quads, a glyph or a tile each, with the texture changing from one to the
// next; the world draws runs of pieces in one state (the hedges, a divider
// a draw). Triangle lists wait here and go out as one draw per group:
//
// - A screen draw (pre-transformed vertices that leave the depth buffer
//   alone) joins the latest group of its state, provided it covers no pixel
//   of a draw waiting in a group opened after that one; otherwise it opens
//   a group of its own.
// - Any other triangle list joins the latest group only, when that group's
//   whole state is its own; it counts as covering every pixel.
//
// Groups are drawn in the order they were opened. Every pixel then receives
// the same triangles in the same order as it would one draw at a time, so
// the picture is the same to the bit.
//
// Which pixels a screen draw may cover: the rasteriser covers a pixel whose
// centre lies in [left, right) across and (top, bottom] down (device
// coordinates, pixel centres on whole numbers), at vertices snapped to a
// 256th of a pixel; a coordinate that is not a whole 256th is widened by a
// 256th each way. A screen draw reaching more than a pixel outside the
// viewport, or outside the depth range, counts as covering every pixel.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/backend.h"

namespace gfx {

class DrawBatch {
public:
    // Whether the draw may wait: a triangle list.
    static bool Accepts(const DrawCall& call);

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
    // Frees the memory the groups not waiting keep: the busiest frame of a
    // battle sizes them, and the front end after it needs a fraction.
    void ReleaseSpare();

private:
    static constexpr size_t kMaxGroups = 4096;

    // Pixel centres a draw may cover, both ends included.
    struct Box {
        int x0, x1, y0, y1;
        bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    };
    static constexpr Box kEverywhere{-(1 << 30), 1 << 30, -(1 << 30), 1 << 30};
    struct Group {
        DeviceState state;
        uint64_t key = 0;
        bool screen = false;  // screen draws only; else draws in the whole state
        uint32_t fvf = 0, stride = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        std::vector<Box> boxes;
        Box bounds{};
        uint32_t vertex_count() const { return uint32_t(vertices.size() / stride); }
    };
    // Whether a draw may move past others: screen vertices that leave the
    // depth buffer alone.
    static bool IsScreenDraw(const DeviceState& s, const DrawCall& call);
    // Where a screen draw may leave pixels; everywhere for any other.
    static Box BoxOf(const DeviceState& s, const DrawCall& call, bool screen);
    static uint64_t KeyOf(const DeviceState& s, uint32_t fvf, bool screen);
    static bool SameKey(const Group& g, const DeviceState& s, uint32_t fvf, bool screen);
    // The group the draw may join, or -1.
    int Join(const DeviceState& s, uint64_t key, bool screen, const DrawCall& call, const Box& box) const;
    Group& Open(const DeviceState& s, uint64_t key, bool screen, const DrawCall& call, const Box& box);

    std::vector<Group> groups_;  // the first used_ are waiting; the rest keep their memory
    size_t used_ = 0;
    uint32_t first_dirty_ = 0;
};

// What differs between two states, as dirty bits.
uint32_t DirtyBetween(const DeviceState& a, const DeviceState& b);

}  // namespace gfx
