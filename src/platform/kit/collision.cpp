// collision.cpp -- segment tests.
#include "platform/kit/collision.h"

#include "platform/kit/clump.h"
#include "platform/kit/geometry.h"
#include "platform/mathf.h"

namespace kit {

// Finds where a segment meets triangles, with cheap sphere rejections ahead of the exact test. The
// atomic query tries the world sphere, then the geometry query moves the segment into model space,
// tries the model's sphere and runs LineTriangle on the triangles in order. An affine map keeps
// ratios along a line, so t found in model space also places the hit on the world segment.
bool LineTriangle(const Line& line, V3d a, V3d b, V3d c, float* t) {
    const V3d d = line.end - line.start;
    const V3d e1 = b - a, e2 = c - a;
    const V3d p = Cross(d, e2);
    const float det = Dot(e1, p);
    // A determinant near zero means the segment runs parallel to the plane or the triangle has no
    // area. Either sign is accepted, so both sides count.
    if (det > -1e-6f && det < 1e-6f) return false;
    const float inv = 1.0f / det;
    const V3d s = line.start - a;
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const V3d q = Cross(s, e1);
    const float v = Dot(d, q) * inv;
    // u and v are the weights of b and c, so u = 0.7 with v = 0.5 lies outside although each is
    // below 1.
    if (v < 0.0f || u + v > 1.0f) return false;
    const float tt = Dot(e2, q) * inv;
    if (tt < 0.0f || tt > 1.0f) return false;
    *t = tt;
    return true;
}

bool LineSphere(const Line& line, const Sphere& s) {
    const V3d d = line.end - line.start;
    const float dd = Dot(d, d);
    V3d foot = line.start;
    // The foot is not limited to the segment; a zero-length segment tests its start point.
    if (dd > 0.0f) foot = line.start + d * (Dot(s.center - line.start, d) / dd);
    const V3d off = foot - s.center;
    return Dot(off, off) < s.radius * s.radius;
}

bool SegmentSphere(const Line& line, const Sphere& s) {
    const V3d d = line.end - line.start;
    const float dd = Dot(d, d);
    float t = dd > 0.0f ? Dot(s.center - line.start, d) / dd : 0.0f;
    // Holds the nearest point on the segment: t = 1.4 becomes 1, and the distance is measured from
    // the end.
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const V3d off = line.start + d * t - s.center;
    return Dot(off, off) <= s.radius * s.radius;
}

int ForAllGeometryIntersections(const Line& line, Geometry* g, const Matrix& ltm, const HitCallback& fn) {
    if (!g || g->NumMorphTargets() == 0) return 0;
    // Test in the geometry's own space, report in the world's.
    Matrix inv;
    // A matrix with no inverse, such as one with a zero scale, yields no hits.
    if (!Invert(ltm, &inv)) return 0;
    const Line local{TransformPoint(line.start, inv), TransformPoint(line.end, inv)};
    const MorphTarget& mt = g->GetMorphTarget(0);
    // A radius of zero is taken as no bound, and the triangles are tested without rejection.
    if (mt.bounding_sphere.radius > 0.0f && !SegmentSphere(local, mt.bounding_sphere)) return 0;
    const int nv = g->NumVertices();
    int hits = 0;
    const auto& tris = g->Triangles();
    for (size_t i = 0; i < tris.size(); ++i) {
        const Triangle& tri = tris[i];
        if (tri.vertex[0] >= nv || tri.vertex[1] >= nv || tri.vertex[2] >= nv) continue;
        const V3d a = mt.positions[tri.vertex[0]], b = mt.positions[tri.vertex[1]],
                  c = mt.positions[tri.vertex[2]];
        float t;
        if (!LineTriangle(local, a, b, c, &t)) continue;
        LineHit hit;
        hit.triangle = static_cast<int>(i);
        hit.t = t;
        hit.point = line.start + (line.end - line.start) * t;
        // Built from world-space corners because uneven scale would tilt a model-space normal. It
        // follows the winding, not the side that was hit.
        hit.normal = Normalize(Cross(TransformPoint(b, ltm) - TransformPoint(a, ltm),
                                     TransformPoint(c, ltm) - TransformPoint(a, ltm)));
        // Counted before the callback, so the hit that stops the query is included.
        ++hits;
        if (!fn(hit)) break;
    }
    return hits;
}

int ForAllAtomicIntersections(const Line& line, Atomic* atomic, const HitCallback& fn) {
    if (!atomic || !atomic->GetGeometry()) return 0;
    Frame* f = atomic->GetFrame();
    const Matrix ltm = f ? f->Ltm() : Matrix::Identity();
    const Sphere& bound = atomic->WorldBoundingSphere();
    if (bound.radius > 0.0f && !SegmentSphere(line, bound)) return 0;
    return ForAllGeometryIntersections(line, atomic->GetGeometry(), ltm, [&](const LineHit& h) {
        LineHit hit = h;
        hit.atomic = atomic;
        return fn(hit);
    });
}

}  // namespace kit
