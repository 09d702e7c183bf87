// math.h -- the 3D kit's vectors, colours, spheres, lines and frame matrices.
//
// A kit matrix holds three axes and a position (right, up, at, pos). A point
// p maps to p.x right + p.y up + p.z at + pos, so matrices compose left to
// right: Multiply(a, b) applies a first, then b. Frames are right-handed:
// with up along +y and at along -z, right points along -x. Rotation angles
// are in degrees. The transcendental parts go through hgm::, so two machines
// compute the same frames.
#pragma once
#include <cstdint>

namespace gfx {
struct Matrix4;
}

namespace kit {

struct V2d {
    float x = 0.0f, y = 0.0f;
};

struct V3d {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline V3d operator+(V3d a, V3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3d operator-(V3d a, V3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3d operator-(V3d a) { return {-a.x, -a.y, -a.z}; }
inline V3d operator*(V3d a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3d operator*(float s, V3d a) { return a * s; }
inline bool operator==(V3d a, V3d b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline float Dot(V3d a, V3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3d Cross(V3d a, V3d b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(V3d a);
// The unit vector; a zero vector stays zero.
V3d Normalize(V3d a);

// Colour as 8-bit channels.
struct Rgba {
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Rgba& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
};
// Colour as reals 0..1.
struct RgbaReal {
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
};
inline uint32_t PackArgb(Rgba c) {
    return uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

struct Sphere {
    V3d center;
    float radius = 0.0f;
};

// A segment from start to end.
struct Line {
    V3d start;
    V3d end;
};

struct BBox {
    V3d sup;  // the largest corner
    V3d inf;  // the smallest corner
};

// How a new transformation meets a frame's present one.
enum class Combine {
    Replace,      // the new transformation alone
    PreConcat,    // the new one first, then the present one
    PostConcat,   // the present one first, then the new one
};

// Laid out as the model files and the world's helpers expect: each row
// followed by a word, the first of which carries the matrix's type flags.
struct Matrix {
    static constexpr uint32_t kOrthonormal = 0x3;     // axes of unit length at right angles
    static constexpr uint32_t kIdentity = 0x20000;

    V3d right{1, 0, 0};
    uint32_t flags = kOrthonormal | kIdentity;
    V3d up{0, 1, 0};
    uint32_t pad1 = 0;
    V3d at{0, 0, 1};
    uint32_t pad2 = 0;
    V3d pos{0, 0, 0};
    uint32_t pad3 = 0;

    static Matrix Identity() { return Matrix{}; }
    bool operator==(const Matrix& o) const {
        return right == o.right && up == o.up && at == o.at && pos == o.pos;
    }
};

// a first, then b. The result is orthonormal when both are.
Matrix Multiply(const Matrix& a, const Matrix& b);
// The general inverse; false (identity) for a singular matrix.
bool Invert(const Matrix& m, Matrix* out);
V3d TransformPoint(V3d p, const Matrix& m);
V3d TransformVector(V3d v, const Matrix& m);
Matrix Translation(V3d t);
Matrix Scaling(V3d s);
// Rotation about an axis through the origin, in degrees, counter-clockwise
// when looking down the axis towards the origin.
Matrix Rotation(V3d axis, float degrees);
// Combines a transformation into a matrix.
void Apply(Matrix* m, const Matrix& t, Combine how);
// True when the axes are unit length, at right angles and right-handed
// (within the tolerances a model reader uses to classify a frame).
bool IsOrthonormal(const Matrix& m);

// The device form of the same matrix: rows right, up, at, pos.
gfx::Matrix4 ToDevice(const Matrix& m);

}  // namespace kit
