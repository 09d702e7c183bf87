// collision.h -- line picking against geometry, atomics and worlds.
//
// Every query reports all its hits, in a fixed order that two machines agree
// on: a world walks its clumps in the order they were added and each clump's
// atomics in list order; an atomic reports its triangles in triangle order.
// A hit carries the segment parameter t (0 at the start, 1 at the end), so a
// caller that wants the nearest compares t itself.
#pragma once
#include <functional>

#include "platform/kit/math.h"

namespace kit {

class Atomic;
class Geometry;

struct LineHit {
    Atomic* atomic = nullptr;   // nullptr for a bare geometry query
    int triangle = -1;
    float t = 0.0f;
    V3d point;                  // world space
    V3d normal;                 // unit normal of the triangle, world space
};

// Segment against a triangle (both sides). Rejects a triangle seen edge-on.
bool LineTriangle(const Line& line, V3d a, V3d b, V3d c, float* t);
// Whether the infinite line through the segment passes within the sphere.
bool LineSphere(const Line& line, const Sphere& s);
// Whether the segment itself meets the sphere.
bool SegmentSphere(const Line& line, const Sphere& s);

using HitCallback = std::function<bool(const LineHit&)>;  // false stops the query

// Every triangle of morph target 0 of the geometry, placed by `ltm`, that
// the world-space segment meets. Returns the number of hits reported.
int ForAllGeometryIntersections(const Line& line, Geometry* geometry, const Matrix& ltm,
                                const HitCallback& fn);
// The same for an atomic's geometry at its frame (no flag test).
int ForAllAtomicIntersections(const Line& line, Atomic* atomic, const HitCallback& fn);

}  // namespace kit
