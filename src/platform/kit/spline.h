// spline.h -- the kit's open spline: a uniform cubic B-spline through its
// end points.
//
// The first and last control points are each repeated three times, so the
// curve starts on the first and ends on the last; in between it is pulled
// towards the other points without passing through them. With n control
// points the curve has n + 1 spans, and its parameter runs from 0 to 1
// over all of them, each span taking an equal share.
#pragma once
#include <memory>
#include <vector>

#include "platform/kit/math.h"

namespace kit {

class Spline {
public:
    // nullptr for an empty list.
    static std::unique_ptr<Spline> Create(const std::vector<V3d>& control_points);

    int NumControlPoints() const { return static_cast<int>(points_.size()); }
    const std::vector<V3d>& ControlPoints() const { return points_; }

    // Position and tangent (the derivative with respect to t) at t, clamped
    // to 0..1.
    void FindPosition(float t, V3d* position, V3d* tangent) const;
    // A frame on the curve at t: at along the tangent, up as near to `up` as
    // the tangent allows, right = up x at.
    Matrix FindMatrix(float t, V3d up) const;

private:
    explicit Spline(std::vector<V3d> points);
    std::vector<V3d> points_;
    std::vector<V3d> padded_;  // the ends three times each
};

}  // namespace kit
