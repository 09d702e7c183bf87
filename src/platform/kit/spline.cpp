// spline.cpp -- evaluation of the open B-spline.
#include "platform/kit/spline.h"

namespace kit {

// Evaluates a uniform cubic B-spline over a padded copy of the control points. FindPosition picks
// a span and blends its four points, and FindMatrix builds a frame from the resulting position and
// tangent. Create refuses an empty list because the constructor reads the first and last points.
std::unique_ptr<Spline> Spline::Create(const std::vector<V3d>& control_points) {
    if (control_points.empty()) return nullptr;
    return std::unique_ptr<Spline>(new Spline(control_points));
}

Spline::Spline(std::vector<V3d> points) : points_(std::move(points)) {
    // The padded sequence: the ends three times each.
    padded_.reserve(points_.size() + 4);
    padded_.insert(padded_.end(), 2, points_.front());
    padded_.insert(padded_.end(), points_.begin(), points_.end());
    padded_.insert(padded_.end(), 2, points_.back());
}

// Example with 4 points, so 5 spans: t = 0.5 gives s = 2.5, span 2 and u = 0.5, which blends
// padded entries 2 to 5, the four original points.
void Spline::FindPosition(float t, V3d* position, V3d* tangent) const {
    const int spans = NumControlPoints() + 1;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const float s = t * float(spans);
    int span = int(s);
    // t = 1 lands one past the last span; stepping back gives u = 1 there and keeps the four reads
    // inside padded_.
    if (span >= spans) span = spans - 1;
    const float u = s - float(span);
    const V3d* p = padded_.data() + span;
    const V3d p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
    const float u2 = u * u, u3 = u2 * u;
    // Uniform cubic B-spline basis.
    const float b0 = (1.0f - 3.0f * u + 3.0f * u2 - u3) / 6.0f;
    const float b1 = (4.0f - 6.0f * u2 + 3.0f * u3) / 6.0f;
    const float b2 = (1.0f + 3.0f * u + 3.0f * u2 - 3.0f * u3) / 6.0f;
    const float b3 = u3 / 6.0f;
    if (position) *position = p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
    if (tangent) {
        const float d0 = (-1.0f + 2.0f * u - u2) * 0.5f;
        const float d1 = (-4.0f * u + 3.0f * u2) * 0.5f;
        const float d2 = (1.0f + 2.0f * u - 3.0f * u2) * 0.5f;
        const float d3 = u2 * 0.5f;
        // d/dt = d/du x spans.
        *tangent = (p0 * d0 + p1 * d1 + p2 * d2 + p3 * d3) * float(spans);
    }
}

Matrix Spline::FindMatrix(float t, V3d up) const {
    V3d pos, tan;
    FindPosition(t, &pos, &tan);
    Matrix m;
    m.at = Normalize(tan);
    if (Length(m.at) == 0.0f) m.at = {0, 0, 1};
    V3d right = Cross(up, m.at);
    // With `up` nearly parallel to the tangent the cross product has no usable direction, so the x
    // axis takes the place of `up`.
    if (Length(right) < 1e-6f) right = Cross(V3d{1, 0, 0}, m.at);
    m.right = Normalize(right);
    m.up = Cross(m.at, m.right);
    m.pos = pos;
    m.flags = Matrix::kOrthonormal;
    return m;
}

}  // namespace kit
