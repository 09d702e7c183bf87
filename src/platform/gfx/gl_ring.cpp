// gl_ring.cpp -- the OpenGL device's streaming buffers.
#include "platform/gfx/gl_ring.h"

#include <cstring>

#include "platform/gfx/device.h"

namespace gfx {

// A streaming buffer handed out front to back, with a fence deciding when old places may be
// reused. Create allocates the storage; Write then picks an aligned offset, makes room by waiting
// or by orphaning, copies through an unsynchronised map and returns the offset. Because that map
// skips the driver's own checks, head, frame_start and wrapped must keep new bytes off places
// still being read.
void RingBuffer::Create(GLenum t, size_t bytes, const FrameFence* f) {
    target = t;
    size = bytes;
    fence = f;
    glGenBuffers(1, &id);
    glBindBuffer(target, id);
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
}

void RingBuffer::Orphan() {
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
    head = 0;
    frame_start = 0;
    wrapped = false;
    ++restarts;
}

void RingBuffer::WaitForFence() const {
    if (!fence->sync) return;
    while (glClientWaitSync(fence->sync, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {
    }
}

size_t RingBuffer::Write(const void* data, size_t bytes, size_t align, DeviceStats* stats) {
    if (frame != fence->frame) {
        if (wrapped) WaitForFence();
        frame = fence->frame;
        frame_start = head;
        wrapped = false;
    }
    if (bytes > size) {  // grow for an unusually large draw
        size = bytes * 2;
        Orphan();
        ++stats->stream_reallocations;
    }
    size_t at = (head + align - 1) / align * align;
    // Within this frame's own writes after a wrap, or past the end.
    const size_t limit = wrapped ? frame_start : size;
    if (at + bytes > limit) {
        // The fence covers only places below frame_start, so the write has to fit there. With size
        // 1000, frame_start 600 and head 900, 200 bytes would end at 1100, so the ring waits and
        // restarts at 0, with 600 as its new limit.
        if (!wrapped && fence->sync && bytes <= frame_start) {
            WaitForFence();
            head = 0;
            wrapped = true;
            ++restarts;
        } else {
            Orphan();
            ++stats->stream_reallocations;
        }
        at = 0;
    }
    void* to = glMapBufferRange(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (to) {
        std::memcpy(to, data, bytes);
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    }
    head = at + bytes;
    return at;
}

}  // namespace gfx
