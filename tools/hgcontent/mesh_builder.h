// mesh_builder.h -- what the model generators build with: rigid transforms
// of a rotation and a translation, and a builder of kit geometries from
// boxes, prisms, ellipsoids and quads, textured from regions of a texture,
// optionally skinned.
//
// Every number goes through the kit's and hgm's own arithmetic, so the
// models come out the same bytes on every machine.
#pragma once
#include <functional>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/anim.h"
#include "platform/kit/geometry.h"
#include "platform/kit/math.h"

namespace meshgen {

using kit::Quat;
using kit::QuatConcat;
using kit::V3d;

// A rotation followed by a translation.
struct Xf {
    Quat q;
    V3d t;

    static Xf At(V3d t) { return {Quat{}, t}; }
    static Xf Turn(V3d axis, float degrees, V3d t = {}) { return {kit::QuatFromAxisAngle(axis, degrees), t}; }
};
V3d Rotate(const Quat& q, V3d v);
V3d Apply(const Xf& x, V3d p);
// `local` placed by `parent`: first local, then parent.
Xf Then(const Xf& local, const Xf& parent);
Xf Inverse(const Xf& x);
kit::Matrix ToMatrix(const Xf& x);
// The shortest rotation taking direction a onto direction b.
Quat FromTo(V3d a, V3d b);
// Rotations about x, then y, then z (degrees).
Quat Euler(float x, float y, float z);
Quat Slerp(const Quat& a, const Quat& b, float f);

// Up to four bones and their weights for the vertices being added.
struct Weights {
    std::array<uint8_t, 4> bone{0, 0, 0, 0};
    std::array<float, 4> weight{1, 0, 0, 0};

    static Weights One(int bone) {
        Weights w;
        w.bone[0] = uint8_t(bone);
        return w;
    }
    static Weights Two(int a, int b, float wa) {
        Weights w;
        w.bone = {uint8_t(a), uint8_t(b), 0, 0};
        w.weight = {wa, 1.0f - wa, 0, 0};
        return w;
    }
};

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A named placeholder texture for a material: the files name it, the
// images are written apart. One reference for the caller.
kit::Texture* NamedTexture(const std::string& name);

class MeshBuilder {
public:
    // Materials, in list order; `texture` empty for none.
    int Material(const std::string& texture, kit::Rgba color = {255, 255, 255, 255},
                 kit::SurfaceProperties surface = {0.6f, 0.2f, 0.8f});
    void Use(int material) { material_ = material; }
    // Placement of what is added next, in the model's space.
    void Place(const Xf& x) { place_ = x; }
    void SetWeights(const Weights& w) { weights_ = w; }
    void SetUv(const UvRect& r) { uv_ = r; }

    // An axis-aligned box, faces flat.
    void Box(V3d lo, V3d hi);
    // A prism along +y from y0 to y1 with elliptic rings (radii rx, rz at
    // each end), smooth round its sides, with flat caps when asked; the
    // bottom and top rings may take different bone weights.
    void Prism(int sides, float y0, float rx0, float rz0, float y1, float rx1, float rz1, bool caps,
               const Weights& bottom, const Weights& top);
    // An ellipsoid about c, smooth; `upper_only` keeps the upper half
    // (domes). The texture's u runs round from the longitude lon0 (radians
    // from +z towards +x).
    void Ellipsoid(V3d c, V3d r, int rings, int segments, bool upper_only = false, float lon0 = 0.0f);
    // A quad a b c d (counter-clockwise seen from its front), flat; both
    // sides when asked.
    void Quad(V3d a, V3d b, V3d c, V3d d, bool both_sides = false);
    // A triangle fan of the points round the first, flat.
    void Polygon(const std::vector<V3d>& points, bool both_sides = false);

    // A smooth sheet through (rows + 1) x (cols + 1) points at(row, col),
    // normals along the cross of the row step and the column step, taken
    // from each point's neighbours; u runs over the columns, v over the rows.
    void Sheet(int rows, int cols, const std::function<V3d(int row, int col)>& at);

    // The geometry (lit, textured, with normals); its sphere grown by
    // `sphere_scale` for meshes that move away from their binding pose.
    kit::Geometry* Build(float sphere_scale = 1.0f) const;
    // The skin of the vertices' weights over `bones` bones.
    std::unique_ptr<kit::Skin> MakeSkin(const std::vector<int32_t>& bone_nodes,
                                        const std::vector<kit::Matrix>& inverse_bind) const;

private:
    int Vertex(V3d p, V3d n, float u, float v, const Weights& w);
    void Tri(int a, int b, int c);

    struct Mat {
        std::string texture;
        kit::Rgba color;
        kit::SurfaceProperties surface;
    };
    std::vector<Mat> materials_;
    int material_ = 0;
    Xf place_;
    Weights weights_;
    UvRect uv_;
    std::vector<V3d> pos_, nrm_;
    std::vector<kit::V2d> uvs_;
    std::vector<Weights> w_;
    std::vector<kit::Triangle> tris_;
};

}  // namespace meshgen
