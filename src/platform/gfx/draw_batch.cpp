// draw_batch.cpp -- grouping draws by state without changing what any pixel
// receives.
#include "platform/gfx/draw_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {

// A full group holds exactly 65536 vertices, so the highest index is 65535, the last a uint16_t
// can carry.
constexpr uint32_t kMaxGroupVertices = 65536;  // 16-bit indices

// Whether a coordinate sits on the rasteriser's 256th-of-a-pixel grid,
// where snapping leaves it as it is.
bool OnGrid(float v) {
    // Scaling by a power of two is exact, so the test has no rounding of its own: 10.5 gives 2688
    // and is on the grid, 10.3 gives about 2636.8 and is not.
    const float s = v * 256.0f;
    return s == std::floor(s);
}

float Slack(float v) { return OnGrid(v) ? 0.0f : 1.0f / 256.0f; }

}  // namespace

// Lists are joined by appending corners, so a count that is no multiple of three would shift the
// triangles of the next draw in the group.
bool DrawBatch::Accepts(const DrawCall& call) {
    if (call.type != Primitive::TriangleList || call.vertex_count > kMaxGroupVertices) return false;
    const uint32_t corners = call.indices ? call.index_count : call.vertex_count;
    return corners > 0 && corners % 3 == 0;
}

// True for a draw that may be moved past others. It may test depth but must not write it, or a
// draw it passes could get another test result. A draw refused here still waits, but covers
// everywhere and joins only the newest group.
bool DrawBatch::IsScreenDraw(const DeviceState& s, const DrawCall& call) {
    if (!(call.fvf & fvf::kXyzRhw)) return false;
    if (s.R(RenderState::ZEnable) != 0 && s.R(RenderState::ZWriteEnable) != 0) return false;
    const Viewport& vp = s.viewport;
    // Screen coordinates of the viewport's edge pixels' outer edges, and a
    // pixel more: vertices beyond are clipped against the view volume.
    const float left = float(vp.x) - 1.5f, right = float(vp.x + vp.width) + 0.5f;
    // With y 0 and height 480 the limits are -1.5 and 480.5.
    const float top = float(vp.y) - 1.5f, bottom = float(vp.y + vp.height) + 0.5f;
    const auto* bytes = static_cast<const uint8_t*>(call.vertices);
    for (uint32_t i = 0; i < call.vertex_count; ++i) {
        float p[4];
        std::memcpy(p, bytes + size_t(i) * call.stride, sizeof p);
        if (!(p[0] >= left && p[0] <= right && p[1] >= top && p[1] <= bottom)) return false;  // NaN too
        // Written as a negated range so that NaN fails here as well.
        if (!(p[2] >= 0.0f && p[2] <= 1.0f && p[3] > 0.0f && p[3] < 1e30f)) return false;
    }
    return true;
}

// The extent is taken over all vertices, indexed or not, so the box can be too large but never too
// small. Its bounds are inclusive.
DrawBatch::Box DrawBatch::BoxOf(const DeviceState&, const DrawCall& call, bool screen) {
    if (!screen) return kEverywhere;
    const auto* bytes = static_cast<const uint8_t*>(call.vertices);
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (uint32_t i = 0; i < call.vertex_count; ++i) {
        float p[2];
        std::memcpy(p, bytes + size_t(i) * call.stride, sizeof p);
        if (i == 0 || p[0] < x0) x0 = p[0];
        if (i == 0 || p[0] > x1) x1 = p[0];
        if (i == 0 || p[1] < y0) y0 = p[1];
        if (i == 0 || p[1] > y1) y1 = p[1];
    }
    // Columns: centres in [x0, x1); rows: centres in (y0, y1].
    Box b;
    // A span of 10 to 20 gives columns 10..19 and rows 11..20. Off the grid the slack matters: x0
    // = 10.001 may snap to 10 and cover column 10, which a bare ceil would leave out.
    b.x0 = int(std::ceil(x0 - Slack(x0)));
    b.x1 = int(std::ceil(x1 + Slack(x1))) - 1;
    b.y0 = int(std::floor(y0 - Slack(y0))) + 1;
    b.y1 = int(std::floor(y1 + Slack(y1)));
    return b;
}

uint64_t DrawBatch::KeyOf(const DeviceState& s, uint32_t fvf, bool screen) {
    // FNV-1a over what the draw depends on; equal keys are then compared in full.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(s.render, sizeof s.render);
    mix(s.stage, sizeof s.stage);
    mix(s.texture, sizeof s.texture);
    mix(&s.viewport, sizeof s.viewport);
    mix(&fvf, sizeof fvf);
    // View, projection and lights stay out of the hash, so draws that differ only there share a
    // key and are told apart by SameKey.
    if (!screen) {
        mix(&s.world, sizeof s.world);
        mix(&s.material, sizeof s.material);
    }
    return h;
}

// Screen vertices are never lit or transformed: the material, the
// transforms and the lights leave them as they are. Any other draw needs
// the whole state.
bool DrawBatch::SameKey(const Group& g, const DeviceState& s, uint32_t fvf, bool screen) {
    const DeviceState& a = g.state;
    if (g.screen != screen || g.fvf != fvf || std::memcmp(a.render, s.render, sizeof s.render) != 0 ||
        std::memcmp(a.stage, s.stage, sizeof s.stage) != 0 || std::memcmp(a.texture, s.texture, sizeof s.texture) != 0 ||
        !(a.viewport == s.viewport))
        return false;
    return screen || DirtyBetween(a, s) == 0;
}

// Searches from the newest group back, since joining a group draws the call ahead of every later
// one; each group passed must therefore be free of shared pixels. Returns -1 when a new group is
// needed. A draw that is not a screen draw can only join the newest group.
int DrawBatch::Join(const DeviceState& s, uint64_t key, bool screen, const DrawCall& call, const Box& box) const {
    for (size_t i = used_; i-- > 0;) {
        const Group& g = groups_[i];
        // A matching group that is full ends the search: looking further back would move the draw
        // ahead of that group without testing for overlap.
        if (g.key == key && SameKey(g, s, call.fvf, screen))
            return g.vertex_count() + call.vertex_count <= kMaxGroupVertices ? int(i) : -1;
        // Only a screen draw moves past a group, and only a group of screen
        // draws it shares no pixel with.
        if (!screen || !g.screen ||
            (g.bounds.Meets(box) && std::any_of(g.boxes.begin(), g.boxes.end(),
                                                           [&](const Box& b) { return b.Meets(box); })))
            return -1;
    }
    return -1;
}

DrawBatch::Group& DrawBatch::Open(const DeviceState& s, uint64_t key, bool screen, const DrawCall& call,
                                  const Box& box) {
    // Slots past used_ are left from earlier flushes, and clearing their vectors keeps the
    // capacity. Growing groups_ can move every group, so no reference into it may be held across
    // this call.
    if (used_ == groups_.size()) groups_.emplace_back();
    Group& g = groups_[used_++];
    g.state = s;
    g.key = key;
    g.screen = screen;
    g.fvf = call.fvf;
    g.stride = call.stride;
    g.vertices.clear();
    g.indices.clear();
    g.boxes.clear();
    g.bounds = box;
    return g;
}

// The call must have passed Accepts, as nothing here checks its size again. Vertices and indices
// are copied, so the caller's memory is free afterwards.
void DrawBatch::Add(const DeviceState& s, uint32_t dirty, const DrawCall& call) {
    // The caller's dirty bits tell what changed since the back end last drew, which only the first
    // waiting draw needs; Flush works out the rest from neighbouring groups.
    if (used_ == 0) first_dirty_ = dirty;
    const bool screen = IsScreenDraw(s, call);
    const Box box = BoxOf(s, call, screen);
    const uint64_t key = KeyOf(s, call.fvf, screen);
    const int at = Join(s, key, screen, call, box);
    Group& g = at >= 0 ? groups_[size_t(at)] : Open(s, key, screen, call, box);
    // Taken before the vertices are appended: in a group already holding 100, the indices 0, 1, 2
    // become 100, 101, 102.
    const uint32_t base = g.vertex_count();
    const auto* bytes = static_cast<const uint8_t*>(call.vertices);
    g.vertices.insert(g.vertices.end(), bytes, bytes + size_t(call.vertex_count) * call.stride);
    if (call.indices) {
        for (uint32_t i = 0; i < call.index_count; ++i) g.indices.push_back(uint16_t(base + call.indices[i]));
    } else {
        for (uint32_t i = 0; i < call.vertex_count; ++i) g.indices.push_back(uint16_t(base + i));
    }
    // Other groups keep the bounds from Open and no boxes; Join stops at them without looking at
    // either.
    if (!screen) return;
    g.boxes.push_back(box);
    g.bounds = Box{std::min(g.bounds.x0, box.x0), std::max(g.bounds.x1, box.x1), std::min(g.bounds.y0, box.y0),
                   std::max(g.bounds.y1, box.y1)};
}

// Looks only at waiting groups, because spare slots still hold old texture pointers. A texture
// bound to a stage counts whether or not the stage samples it.
bool DrawBatch::Uses(const Surface* surface) const {
    for (size_t i = 0; i < used_; ++i)
        for (const Surface* t : groups_[i].state.texture)
            if (t == surface) return true;
    return false;
}

// Draws the groups in the order they were opened and returns the state of the last one, or null if
// nothing waited. The pointer leads into groups_, so it holds only until the next Add or
// ReleaseSpare.
const DeviceState* DrawBatch::Flush(Backend* backend, DeviceStats* stats) {
    const DeviceState* last = nullptr;
    for (size_t i = 0; i < used_; ++i) {
        Group& g = groups_[i];
        // Groups may have been joined out of call order, so the change is measured against the
        // group drawn just before, not against the order of the calls.
        const uint32_t dirty = last ? DirtyBetween(*last, g.state) : first_dirty_;
        const DrawCall call{Primitive::TriangleList, g.fvf,          g.stride,        g.vertices.data(),
                            g.vertex_count(),        g.indices.data(), uint32_t(g.indices.size())};
        backend->Draw(g.state, dirty, call, stats);
        last = &g.state;
    }
    // Only the count is reset; the slots keep their buffers for the next frame and the returned
    // state stays readable.
    used_ = 0;
    return last;
}

// Waiting groups survive, but may move in memory.
void DrawBatch::ReleaseSpare() {
    groups_.resize(used_);
    groups_.shrink_to_fit();
}

// Gives the dirty bits that take a back end from state a to state b. SameKey also uses it as an
// equality test, so a field left out here would let differing draws share a group.
uint32_t DirtyBetween(const DeviceState& a, const DeviceState& b) {
    uint32_t d = 0;
    for (int i = 0; i < int(RenderState::Count); ++i)
        if (a.render[i] != b.render[i]) d |= DirtyOf(RenderState(i));
    for (int st = 0; st < kMaxTextureStages; ++st) {
        for (int i = 0; i < int(StageState::Count); ++i)
            if (a.stage[st][i] != b.stage[st][i]) d |= DirtyOf(StageState(i));
        if (a.texture[st] != b.texture[st]) d |= dirty::kTextures;
    }
    if (!(a.material == b.material)) d |= dirty::kShading;
    if (!(a.world == b.world) || !(a.view == b.view) || !(a.projection == b.projection)) d |= dirty::kTransforms;
    // Compared as raw bytes, so a difference in bytes alone costs an extra update but never misses
    // a change.
    if (std::memcmp(a.lights, b.lights, sizeof a.lights) != 0 ||
        std::memcmp(a.light_set, b.light_set, sizeof a.light_set) != 0 ||
        std::memcmp(a.light_enabled, b.light_enabled, sizeof a.light_enabled) != 0)
        d |= dirty::kLights;
    // A new viewport also marks the shader's inputs as changed, not just the GL viewport.
    if (!(a.viewport == b.viewport)) d |= dirty::kViewport | dirty::kShading;
    return d;
}

}  // namespace gfx
