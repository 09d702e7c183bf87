// math.cpp -- the kit's matrix arithmetic.
#include "platform/kit/math.h"

#include "platform/gfx/types.h"
#include "platform/mathf.h"

namespace kit {

float Length(V3d a) { return hgm::sqrt(Dot(a, a)); }

V3d Normalize(V3d a) {
    const float len = Length(a);
    // Only an exact zero length is caught, which keeps the division from producing NaN.
    if (len == 0.0f) return a;
    return {a.x / len, a.y / len, a.z / len};
}

// Vectors are rows multiplied from the left; the position is left out, so directions and axes do
// not shift.
V3d TransformVector(V3d v, const Matrix& m) {
    return m.right * v.x + m.up * v.y + m.at * v.z;
}

V3d TransformPoint(V3d p, const Matrix& m) {
    return TransformVector(p, m) + m.pos;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    r.right = TransformVector(a.right, b);
    r.up = TransformVector(a.up, b);
    r.at = TransformVector(a.at, b);
    r.pos = TransformPoint(a.pos, b);
    // A flag survives only if both factors carry it: an orthonormal matrix times a scaling, whose
    // flags are 0, is not marked orthonormal.
    r.flags = a.flags & b.flags;
    return r;
}

bool Invert(const Matrix& m, Matrix* out) {
    // Rows of the 3 x 3 are the axes; its inverse is the adjugate over the
    // determinant.
    const V3d r = m.right, u = m.up, a = m.at;
    const float det = Dot(r, Cross(u, a));
    // The determinant grows with the cube of a uniform scale: 1e-6 gives about 1e-18 and is
    // inverted, 1e-7 gives about 1e-21 and is refused.
    if (hgm::fabs(det) < 1e-20f) {
        *out = Matrix::Identity();
        return false;
    }
    const float inv = 1.0f / det;
    // Columns of the inverse are the cross products of pairs of rows.
    const V3d c0 = Cross(u, a) * inv, c1 = Cross(a, r) * inv, c2 = Cross(r, u) * inv;
    Matrix o;
    o.right = {c0.x, c1.x, c2.x};
    o.up = {c0.y, c1.y, c2.y};
    o.at = {c0.z, c1.z, c2.z};
    // Undoes the translation in the inverted axes. With scale 2 and position (4, 0, 0) the inverse
    // has scale 0.5 and position (-2, 0, 0).
    o.pos = -TransformVector(m.pos, o);
    o.flags = m.flags;
    *out = o;
    return true;
}

Matrix Translation(V3d t) {
    Matrix m;
    m.pos = t;
    // Replaces the default flags, which would still claim identity.
    m.flags = Matrix::kOrthonormal;
    return m;
}

Matrix Scaling(V3d s) {
    Matrix m;
    m.right = {s.x, 0, 0};
    m.up = {0, s.y, 0};
    m.at = {0, 0, s.z};
    m.flags = 0;
    return m;
}

Matrix Rotation(V3d axis, float degrees) {
    const V3d a = Normalize(axis);
    const float rad = degrees * (hgm::kPiF / 180.0f);
    const float c = hgm::cos(rad), s = hgm::sin(rad);
    // Rodrigues' formula, applied to each base axis. For 90 degrees about +z, (1, 0, 0) becomes
    // (0, 1, 0).
    auto turn = [&](V3d v) { return v * c + Cross(a, v) * s + a * (Dot(a, v) * (1.0f - c)); };
    Matrix m;
    m.right = turn({1, 0, 0});
    m.up = turn({0, 1, 0});
    m.at = turn({0, 0, 1});
    m.flags = Matrix::kOrthonormal;
    return m;
}

// Multiply returns a new matrix, so *m can be both operand and target.
void Apply(Matrix* m, const Matrix& t, Combine how) {
    switch (how) {
        case Combine::Replace: *m = t; break;
        case Combine::PreConcat: *m = Multiply(t, *m); break;
        case Combine::PostConcat: *m = Multiply(*m, t); break;
    }
}

bool IsOrthonormal(const Matrix& m) {
    auto sq = [](float x) { return x * x; };
    const float lengths = sq(Dot(m.right, m.right) - 1.0f) + sq(Dot(m.up, m.up) - 1.0f) +
                          sq(Dot(m.at, m.at) - 1.0f);
    const float dots = sq(Dot(m.right, m.up)) + sq(Dot(m.up, m.at)) + sq(Dot(m.at, m.right));
    const float det = Dot(m.right, Cross(m.up, m.at));
    // One axis of length 1.04 passes, its squared error being about 0.0067; 1.05 gives about
    // 0.0105 and fails. A mirrored frame passes the first two tests, but its determinant is near
    // -1.
    return lengths <= 0.01f && dots <= 0.01f && det >= 0.99f;
}

gfx::Matrix4 ToDevice(const Matrix& m) {
    gfx::Matrix4 d;
    const V3d rows[4] = {m.right, m.up, m.at, m.pos};
    for (int i = 0; i < 4; ++i) {
        d.m[i][0] = rows[i].x;
        d.m[i][1] = rows[i].y;
        d.m[i][2] = rows[i].z;
        // The last column is 0, 0, 0, 1, so the position row acts as the translation for row
        // vectors.
        d.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    return d;
}

}  // namespace kit
