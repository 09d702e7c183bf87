// lines.cpp -- the debug line pool, divider control points and the token
// reader.
#include "world/lines.h"

#include <algorithm>
#include <cctype>

#include "platform/gfx/device.h"
#include "platform/kit/spline.h"
#include "platform/msgbox.h"
#include "world/env_stream.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/tick_priorities.h"
#include "world/world_format.h"

namespace {

// Keeps a fixed pool of line segments, packs the active ones into a vertex array and draws that
// array as one line list; it also holds a divider's control points and cuts text into tokens.
// Adding, removing or colouring a line only changes the pool and sets rebuild_. Update then
// repacks the vertices, and Render draws what was packed. Control points may hold handles into the
// environment's pool, which Clear gives back.
constexpr uint32_t kLineFvf = gfx::fvf::kXyz | gfx::fvf::kDiffuse;

// Clamping happens here because SetColor stores its products as they come: a red of 1.5 is kept as
// 382 and packed as 255.
uint32_t PackColor(const int (&c)[4]) {
    auto ch = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return gfx::PackArgb(ch(c[3]), ch(c[0]), ch(c[1]), ch(c[2]));
}

}  // namespace

LineClass::LineClass()
    : Updateable(kTickDebugLines, "LineClass"),
      Renderable(kRenderDebugLines, "LineClass"),
      lines_(kMaxLines),
      vertices_(2 * kMaxLines) {}

LineClass::~LineClass() = default;

// next_ already names the slot to hand out, so the search afterwards only prepares the following
// call. With slots 0 to 4 in use and 2 removed, this returns 2, then scans 2, 3 and 4 and leaves
// next_ at 5.
int LineClass::AddLine(const KitV3d* start, const KitV3d* end) {
    if (count_ > kMaxLines - 1 || next_ < 0) return -1;
    const int handle = next_;
    DebugLine& l = lines_[size_t(handle)];
    l.start = *start;
    l.end = *end;
    // Must be set before the search below, which would otherwise find this same slot free.
    l.active = 1;
    l.visible = 1;
    next_ = -1;
    // The lowest free slot; every slot below low_free_ is in use.
    if (count_ <= kMaxLines - 1) {
        for (int i = low_free_; i < kMaxLines; ++i) {
            if (!lines_[size_t(i)].active) {
                next_ = i;
                break;
            }
        }
    }
    // A full pool parks the mark past the end; the next RemoveLine pulls it down again through its
    // min.
    low_free_ = next_ < 0 ? kMaxLines : next_;
    rebuild_ = 1;
    ++count_;
    return handle;
}

bool LineClass::RemoveLine(int handle) {
    if (handle < 0 || handle >= kMaxLines || !lines_[size_t(handle)].active) return false;
    lines_[size_t(handle)].active = 0;
    // The latest freed slot is reused first, even with a lower one free. After freeing 2 and then
    // 7, next_ is 7 and low_free_ is 2, so the add that takes 7 finds 2 for the one after.
    next_ = handle;
    low_free_ = std::min(low_free_, handle);
    --count_;
    rebuild_ = 1;
    return true;
}

void LineClass::SetColor(int handle, float r, float g, float b, float a) {
    if (handle < 0 || handle >= kMaxLines) return;
    DebugLine& l = lines_[size_t(handle)];
    const int c[4] = {int(r * 255.0f), int(g * 255.0f), int(b * 255.0f), int(a * 255.0f)};
    std::copy(c, c + 4, l.start_color);
    std::copy(c, c + 4, l.end_color);
    rebuild_ = 1;
}

void LineClass::Update(float seconds) {
    // With a zero step rebuild_ stays set, so changes made while time stands still are picked up
    // by the first update that moves.
    if (seconds == 0.0f || !rebuild_) return;
    Rebuild();
    rebuild_ = 0;
}

void LineClass::Rebuild() {
    int n = 0;
    for (const DebugLine& l : lines_) {
        if (!l.active) continue;
        // n counts active lines, not slots, so gaps close up: if slot 5 is the first active one,
        // it fills vertices 0 and 1.
        vertices_[size_t(2 * n)] = {l.start.x, l.start.y, l.start.z, PackColor(l.start_color)};
        vertices_[size_t(2 * n + 1)] = {l.end.x, l.end.y, l.end.z, PackColor(l.end_color)};
        ++n;
    }
    built_ = n;
}

void LineClass::Render() {
    gfx::Device* dev = EnvironmentDevice();
    // The count may run ahead of the last rebuild: draw only what it wrote.
    const int n = std::min(count_, built_);
    if (!dev || count_ < 1 || n < 1) return;
    using gfx::RenderState;
    // The end points are already world coordinates, so no earlier object's world matrix may apply.
    SetIdentityWorld(dev);
    gfx::Surface* texture = dev->GetTexture(0);
    dev->SetTexture(0, nullptr);  // the lines' own colours, whatever was bound last
    dev->SetRenderState(RenderState::Lighting, 0u);
    dev->SetRenderState(RenderState::ZWriteEnable, 0u);
    dev->SetRenderState(RenderState::ZEnable, 0u);
    dev->DrawPrimitive(gfx::Primitive::LineList, kLineFvf, vertices_.data(), uint32_t(2 * n));
    dev->SetRenderState(RenderState::Lighting, 1u);
    dev->SetRenderState(RenderState::ZWriteEnable, 1u);
    dev->SetRenderState(RenderState::ZEnable, 1u);
    dev->SetTexture(0, texture);
}

// ---- control points ---------------------------------------------------------

PointPicker::~PointPicker() { Clear(); }

// A copy holds the positions; marker lines stay with the original.
PointPicker::PointPicker(const PointPicker& other) : points_(other.points_) {
    // Two lists holding one handle would both remove it, and the second removal could hit a newer
    // line in the reused slot.
    for (PickedPoint& p : points_) p.line_handle = -1;
}

PointPicker& PointPicker::operator=(const PointPicker& other) {
    if (this == &other) return *this;
    // Has to come before the assignment, which would overwrite the handles and strand their lines
    // in the pool. It is also why self-assignment returns early: it would empty its own source.
    Clear();
    points_ = other.points_;
    for (PickedPoint& p : points_) p.line_handle = -1;
    return *this;
}

bool PointPicker::Add(const PickedPoint& p) {
    if (Count() >= kMaxPoints) return false;
    points_.push_back(p);
    return true;
}

void PointPicker::Clear() {
    LineClass* lines = EnvironmentLineClass();
    for (PickedPoint& p : points_) {
        if (p.line_handle >= 0 && lines) lines->RemoveLine(p.line_handle);
        p.line_handle = -1;
    }
    points_.clear();
}

bool PointPicker::Read(EnvFileStream* stream) {
    Clear();
    int32_t n = 0;
    if (!stream->Read(&n, 4) || n < 0) return false;
    if (n > kMaxPoints) {
        platform::DebugPrintf("PointPicker::Read() - %d points: at most %d fit.\n", n, kMaxPoints);
        return false;
    }
    // Checked before the first record is read, with the product in 64 bits; 256 points need 15360
    // bytes.
    if (int64_t(n) * wld::RecordSize<wld::DividerPointRecord>() > stream->Remaining()) return false;
    for (int32_t i = 0; i < n; ++i) {
        wld::DividerPointRecord r;
        if (!wld::ReadRecord(stream, &r)) {
            points_.clear();
            return false;
        }
        auto v = [](const float (&f)[3]) { return KitV3d{f[0], f[1], f[2]}; };
        // Marker handles are not part of the stored form, so a point read from a file starts
        // without one.
        points_.push_back({v(r.up), v(r.left), v(r.right), v(r.forward), v(r.position), -1});
    }
    return true;
}

void PointPicker::Write(std::vector<uint8_t>* out) const {
    const int32_t n = Count();
    wld::FieldWriter(out).Bytes(&n, 4);
    for (const PickedPoint& p : points_) {
        wld::DividerPointRecord r;
        auto f = [](const KitV3d& v, float (&o)[3]) { o[0] = v.x, o[1] = v.y, o[2] = v.z; };
        f(p.up, r.up), f(p.left, r.left), f(p.right, r.right), f(p.forward, r.forward), f(p.position, r.position);
        wld::WriteRecord(out, r);
    }
}

std::unique_ptr<kit::Spline> PointPicker::MakeSpline() const {
    std::vector<kit::V3d> positions;
    positions.reserve(points_.size());
    for (const PickedPoint& p : points_) positions.push_back(p.position);
    return kit::Spline::Create(positions);
}

// ---- tokens -----------------------------------------------------------------

const char* ReadToken(const char* text, char* out, size_t out_size) {
    while (*text && (std::isspace(static_cast<unsigned char>(*text)) || *text == '\r')) ++text;
    size_t written = 0;
    bool quoted = false;
    for (;; ++text) {
        const char c = *text;
        if (c == '\0' || c == '\r') break;
        if (c == '"') {
            // Quotes may open and close inside a token: a"b c"d comes out as ab cd. An unclosed
            // quote runs on to the carriage return or NUL.
            quoted = !quoted;
            continue;
        }
        if (!quoted && std::isspace(static_cast<unsigned char>(c))) break;
        // One place is kept for the NUL: with out_size 4, trees is stored as tre, while text still
        // moves past the whole word.
        if (written + 1 < out_size) out[written++] = c;
    }
    if (out_size > 0) out[written] = '\0';
    return text;
}
