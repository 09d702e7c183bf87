// dividers.cpp -- building, drawing and line-testing the dividers.
#include "world/dividers.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/device.h"
#include "platform/kit/spline.h"
#include "platform/msgbox.h"
#include "world/env_stream.h"
#include "world/environment.h"
#include "world/tick_priorities.h"
#include "world/world_format.h"

namespace {

constexpr uint32_t kDividerFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(1);
constexpr int kChords = 1000;
constexpr float kFirstT = 0.0001f;
constexpr float kLastT = 0.9999f;

DividerClass* g_first_divider = nullptr;

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const KitV3d& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

KitV3d At(const kit::Spline& curve, float t) {
    KitV3d p;
    curve.FindPosition(t, &p, nullptr);
    return p;
}

// How fast a point can move along the curve: the derivative is the spans
// times a weighted mean of neighbouring control point differences, so
// neither the speed nor any chord can outrun spans x the largest difference.
float MaxSpeed(const kit::Spline& curve) {
    const std::vector<KitV3d>& p = curve.ControlPoints();
    float largest = 0.0f;
    for (size_t i = 1; i < p.size(); ++i) largest = std::max(largest, kit::Length(p[i] - p[i - 1]));
    return float(p.size() + 1) * largest * 1.001f;
}

// The parameter, stepping from `from` by `step` (the k-th step at from +
// k x step), whose point first lies at least w from the point at `from`;
// `*ratio` is 1, or the share of w that was left to the curve's end when the
// steps reached it first (the result is then 1). Steps that cannot reach w
// yet (by the curve's speed, with room for rounding) are not evaluated; the
// result is the same as testing every one.
float NextRing(const kit::Spline& curve, float from, float step, float w, float speed, float slack,
               float* ratio) {
    const KitV3d origin = At(curve, from);
    const float per_step = speed * step;
    for (int64_t k = 0;;) {
        const float t = from + float(k) * step;
        if (!(t < 1.0f)) break;
        const float d = kit::Length(At(curve, t) - origin);
        if (d >= w) {
            *ratio = 1.0f;
            return t;
        }
        const float steps = per_step > 0.0f ? (w - d - slack) / per_step : 0.0f;
        k += steps >= 2.0f ? int64_t(std::min(steps, 1.0e9f)) : 1;
    }
    *ratio = kit::Length(At(curve, 1.0f) - origin) / w;
    return 1.0f;
}

// Where the kit's curve runs from its start (or toward its end): from the
// end point to the nearest control point that lies elsewhere on the ground.
// The curve repeats its end points, so its tangent fades to nothing at the
// ends (at the first ring rounding is most of what is left, at the last
// nothing is); it fades along this direction.
KitV3d EndDirection(const std::vector<KitV3d>& p, bool at_start) {
    const int n = int(p.size());
    const KitV3d& end = at_start ? p.front() : p.back();
    for (int k = 1; k < n; ++k) {
        const KitV3d& q = p[size_t(at_start ? k : n - 1 - k)];
        if (q.x != end.x || q.z != end.z) return at_start ? q - end : end - q;
    }
    return {0.0f, 0.0f, 0.0f};
}

bool Refuse(const char* why) {
    platform::DebugPrintf("DividerClass::Build() - %s; the divider is left out.\n", why);
    return false;
}

}  // namespace

// ---- segments ---------------------------------------------------------------

bool DividerSegment::Line(const KitV3d* start, const KitV3d* end, bool record) {
    if (hidden || !divider || index_count == 0) return false;
    if (!LineSphere(start, end, Root().centre, Root().radius_squared)) return false;
    const std::vector<KitV3d>& p = divider->CollisionPositions();
    return LineTriangles(start, end, p.data(), int(sizeof(KitV3d)), indices.data(), index_count / 3,
                         record ? this : nullptr);
}

bool DividerSegment::FindAgainstLine(const KitV3d* start, const KitV3d* end) { return Line(start, end, true); }
bool DividerSegment::TestAgainstLine(const KitV3d* start, const KitV3d* end) { return Line(start, end, false); }

void DividerSegment::UpdateBounds() {
    if (!divider || index < 0) return;
    const KitV3d* v = divider->CollisionPositions().data() + 8 * index;
    KitV3d lo = v[0], hi = v[0];
    for (int i = 1; i < 8; ++i) {
        lo = {std::min(lo.x, v[i].x), std::min(lo.y, v[i].y), std::min(lo.z, v[i].z)};
        hi = {std::max(hi.x, v[i].x), std::max(hi.y, v[i].y), std::max(hi.z, v[i].z)};
    }
    const KitV3d centre = (lo + hi) * 0.5f;
    float radius = 0.0f;
    for (int i = 0; i < 8; ++i) radius = std::max(radius, kit::Length(v[i] - centre));
    Root().SetSphere(centre, radius);
}

// ---- a divider's walls in line queries ------------------------------------------

bool DividerClass::Walls::Near(const KitV3d* start, const KitV3d* end) const {
    if (empty_) return false;
    // Room for the rounding of a hit point at the box's edge.
    const float slack = 1.0e-3f + 1.0e-5f * std::max({std::fabs(lo_.x), std::fabs(lo_.z), std::fabs(hi_.x),
                                                      std::fabs(hi_.z), std::fabs(lo_.y), std::fabs(hi_.y)});
    auto apart = [&](float a, float b, float lo, float hi) {
        return std::max(a, b) < lo - slack || std::min(a, b) > hi + slack;
    };
    // NaN ends fall through to the segments, which refuse them themselves.
    return !(apart(start->x, end->x, lo_.x, hi_.x) || apart(start->y, end->y, lo_.y, hi_.y) ||
             apart(start->z, end->z, lo_.z, hi_.z));
}

bool DividerClass::Walls::FindAgainstLine(const KitV3d* start, const KitV3d* end) {
    if (!Near(start, end)) return false;
    bool any = false;
    for (int k = divider_->n_ - 1; k >= 0; --k) any = divider_->segments_[size_t(k)].FindAgainstLine(start, end) || any;
    return any;
}

bool DividerClass::Walls::TestAgainstLine(const KitV3d* start, const KitV3d* end) {
    if (!Near(start, end)) return false;
    for (int k = divider_->n_ - 1; k >= 0; --k)
        if (divider_->segments_[size_t(k)].TestAgainstLine(start, end)) return true;
    return false;
}

void DividerClass::Walls::UpdateBounds() {
    const std::vector<KitV3d>& p = divider_->positions_;
    empty_ = p.empty();
    if (empty_) return;
    lo_ = hi_ = p[0];
    for (const KitV3d& v : p) {
        lo_ = {std::min(lo_.x, v.x), std::min(lo_.y, v.y), std::min(lo_.z, v.z)};
        hi_ = {std::max(hi_.x, v.x), std::max(hi_.y, v.y), std::max(hi_.z, v.z)};
    }
    Root().SetSphere((lo_ + hi_) * 0.5f, kit::Length(hi_ - lo_) * 0.5f);
}

// ---- dividers ---------------------------------------------------------------

DividerClass::DividerClass() : Renderable(kRenderDividers, "Divider"), Updateable(kTickDividers, "Divider") {
    next_ = g_first_divider;
    g_first_divider = this;
}

DividerClass::~DividerClass() {
    for (DividerClass** p = &g_first_divider; *p; p = &(*p)->next_) {
        if (*p == this) {
            *p = next_;
            break;
        }
    }
}

DividerClass* DividerClass::First() { return g_first_divider; }

bool DividerClass::Read(EnvFileStream* stream) {
    wld::DividerRecord r;
    PointPicker points;
    if (!wld::ReadRecord(stream, &r) || !points.Read(stream)) return false;
    id_ = r.id;
    Build(points, r.height, r.width, wld::FieldText(r.texture).c_str());
    return true;
}

void DividerClass::Write(std::vector<uint8_t>* out) const {
    wld::DividerRecord r;
    r.id = id_;
    r.width = width_;
    r.height = height_;
    wld::SetFieldText(r.texture, texture_name_);
    wld::WriteRecord(out, r);
    points_.Write(out);
}

bool DividerClass::Build(const PointPicker& points, float height, float width, const char* texture_name) {
    points_ = points;
    height_ = height;
    width_ = width;
    texture_name_ = texture_name ? texture_name : "";
    segments_.reset();
    n_ = 0;
    vertices_.clear();
    positions_.clear();
    packed_.clear();
    built_ = false;
    walls_.UpdateBounds();

    if (!Finite(height) || !Finite(width)) return Refuse("its height or width is not a number");
    for (int i = 0; i < points.Count(); ++i)
        if (!Finite(points.Point(i).position)) return Refuse("a control point is not a number");
    const float section = 2.0f * height + width;
    if (!(section > 0.0f)) return Refuse("its cross-section is not above 0");

    const std::unique_ptr<kit::Spline> curve = points.MakeSpline();
    float length = 0.0f;
    if (curve) {
        KitV3d prev = At(*curve, 0.0f);
        for (int i = 1; i <= kChords; ++i) {
            const KitV3d p = At(*curve, float(i) * 0.001f);
            length += kit::Length(p - prev);
            prev = p;
        }
    }
    const float segments = length / section + 0.5f;
    if (!(segments < float(kMaxSegments + 1))) return Refuse("it needs more segments than 16-bit indices reach");
    const int n = int(segments);
    // Walls share a few textures: another wall's (found or not) saves
    // searching the folders again.
    const DividerClass* same = nullptr;
    for (const DividerClass* d = First(); d && !same; d = d->Next())
        if (d != this && d->built_ && d->texture_name_ == texture_name_) same = d;
    texture_ = same ? same->texture_.Get() : HG_Util::Texture::Load(texture_name_.c_str(), kTextureFlags);
    built_ = true;
    if (n == 0) return true;

    // The rings' parameters and how far along a whole segment each ends.
    std::vector<float> t(size_t(n) + 1), r(size_t(n) + 1, 1.0f);
    const float w = length / float(n);
    const float step = 1.0f / (float(n + 1) * 1000.0f);
    const float speed = MaxSpeed(*curve);
    float extent = 0.0f;
    for (const KitV3d& c : curve->ControlPoints())
        extent = std::max({extent, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    // Far more than the evaluation's rounding of a distance and of t.
    const float slack = 1.0e-5f * (1.0f + extent) + speed * 3.0e-7f;
    t[0] = kFirstT;
    for (int i = 1; i <= n; ++i)
        t[size_t(i)] = NextRing(*curve, t[size_t(i - 1)], step, w, speed, slack, &r[size_t(i)]);
    t[size_t(n)] = kLastT;

    n_ = n;
    segments_.reset(new DividerSegment[size_t(n)]);
    vertices_.resize(size_t(8 * n));
    for (int k = 0; k < n; ++k) {
        for (int ring = 0; ring < 2; ++ring) {
            KitV3d p, tangent;
            const size_t at = size_t(k + ring);
            curve->FindPosition(t[at], &p, &tangent);
            if (at == 0 || at == size_t(n) || (tangent.x == 0.0f && tangent.z == 0.0f))
                tangent = EndDirection(curve->ControlPoints(), t[at] < 0.5f);
            GetTerrainHeight(&p);
            const KitV3d s = kit::Normalize({-tangent.z, 0.0f, tangent.x}) * width;
            const KitV3d up{0.0f, height, 0.0f};
            const float u = ring == 0 ? 0.0f : r[size_t(k + 1)];
            DividerVertex* v = &vertices_[size_t(8 * k + 4 * ring)];
            const KitV3d pos[4] = {p, p + up, p + s + up, p + s};
            const KitV3d normal[4] = {-s, up, up, s};
            const float vs[4] = {0.0f, 0.45f, 0.55f, 1.0f};
            for (int i = 0; i < 4; ++i)
                v[i] = {pos[i].x, pos[i].y, pos[i].z, normal[i].x, normal[i].y, normal[i].z, u, vs[i]};
        }
    }
    positions_.resize(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) positions_[i] = {vertices_[i].x, vertices_[i].y, vertices_[i].z};
    for (int k = 0; k < n; ++k) {
        DividerSegment& seg = segments_[size_t(k)];
        seg.divider = this;
        seg.index = k;
        seg.start_cap = seg.end_cap = 0;
        const uint16_t b = uint16_t(8 * k);
        const uint16_t faces[18] = {uint16_t(b + 1), uint16_t(b + 4), b,           uint16_t(b + 4), uint16_t(b + 1),
                                    uint16_t(b + 5), uint16_t(b + 2), uint16_t(b + 5), uint16_t(b + 1), uint16_t(b + 5),
                                    uint16_t(b + 2), uint16_t(b + 6), uint16_t(b + 3), uint16_t(b + 6), uint16_t(b + 2),
                                    uint16_t(b + 6), uint16_t(b + 3), uint16_t(b + 7)};
        std::copy(std::begin(faces), std::end(faces), seg.indices.begin());
        seg.index_count = 18;
    }
    RebuildIndices();
    for (int k = 0; k < n; ++k) segments_[size_t(k)].UpdateBounds();
    walls_.UpdateBounds();
    return true;
}

void DividerClass::RebuildIndices() {
    packed_.clear();
    for (int k = 0; k < n_; ++k) {
        DividerSegment& seg = segments_[size_t(k)];
        seg.start_cap = seg.end_cap = 0;
        seg.index_count = 18;
        if (seg.hidden) continue;
        if (k == 0) seg.start_cap = 1;
        else if (k == n_ - 1) seg.end_cap = 1;
        else if (segments_[size_t(k - 1)].hidden) seg.start_cap = 1;
        else if (segments_[size_t(k + 1)].hidden) seg.end_cap = 1;
        const uint16_t b = uint16_t(8 * k);
        if (seg.start_cap) {
            const uint16_t cap[6] = {uint16_t(b + 3), uint16_t(b + 1), b, uint16_t(b + 1), uint16_t(b + 3),
                                     uint16_t(b + 2)};
            std::copy(std::begin(cap), std::end(cap), seg.indices.begin() + seg.index_count);
            seg.index_count += 6;
        }
        if (seg.end_cap) {
            const uint16_t cap[6] = {uint16_t(b + 6), uint16_t(b + 4), uint16_t(b + 5), uint16_t(b + 4),
                                     uint16_t(b + 6), uint16_t(b + 7)};
            std::copy(std::begin(cap), std::end(cap), seg.indices.begin() + seg.index_count);
            seg.index_count += 6;
        }
        packed_.insert(packed_.end(), seg.indices.begin(), seg.indices.begin() + seg.index_count);
    }
}

void DividerClass::Render() {
    gfx::Device* dev = EnvironmentDevice();
    if (!dev || packed_.empty()) return;
    dev->SetTexture(0, texture_ ? texture_->GetSurface() : nullptr);
    SetWhiteMaterial(dev);
    SetIdentityWorld(dev);
    const uint32_t mip = dev->GetTextureStageState(0, gfx::StageState::MipFilter);
    dev->SetTextureStageState(0, gfx::StageState::MipFilter, gfx::MipFilter::Linear);
    dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kDividerFvf, vertices_.data(),
                              uint32_t(vertices_.size()), packed_.data(), uint32_t(packed_.size()));
    dev->SetTextureStageState(0, gfx::StageState::MipFilter, mip);
}

void ClearDividers() {
    while (DividerClass* d = DividerClass::First()) delete d;
}

int DividerCount() {
    int n = 0;
    for (const DividerClass* d = DividerClass::First(); d; d = d->Next()) ++n;
    return n;
}
