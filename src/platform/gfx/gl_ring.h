// gl_ring.h -- the OpenGL device's streaming buffers and the fence of the
// renderer's progress they wait for.
#pragma once
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>

namespace gfx {

struct DeviceStats;

// The renderer's progress as the rings need it: a fence set at each
// present and each read-back, which a ring going back to its start waits for.
struct FrameFence {
    GLsync sync = nullptr;
    uint64_t frame = 0;  // presents and read-backs so far
};

// A streaming buffer written front to back, each write at the next free
// place. No place is written again before the renderer is done with it, so
// the writes map the buffer unsynchronised: a driver that checks whether
// the buffer is in use (a software rasteriser finishes every queued draw
// first) is spared the check. Going back to its start the ring waits for
// the fence of the last present or read-back, and so does the first write of the frame
// after one that went round (what lies ahead is that frame's). Only a frame
// that writes more than the whole ring orphans the storage (a fresh
// allocation the renderer clears, which a page-faulting virtual machine
// pays for dearly). The buffer must be bound to `target` when Write is called.
struct RingBuffer {
    GLenum target = 0;
    GLuint id = 0;
    size_t size = 0;
    size_t head = 0;
    uint32_t restarts = 0;  // what was written before one may be gone
    const FrameFence* fence = nullptr;
    uint64_t frame = 0;      // the frame frame_start belongs to
    size_t frame_start = 0;  // the head when that frame began
    bool wrapped = false;    // back at the start within that frame

    void Create(GLenum t, size_t bytes, const FrameFence* f);
    // Fresh storage, all of it free; going round again within the frame
    // would meet the frame's own writes.
    void Orphan();
    void WaitForFence() const;
    // Copies the bytes in at an offset aligned to `align`; returns the offset.
    size_t Write(const void* data, size_t bytes, size_t align, DeviceStats* stats);
};

}  // namespace gfx
