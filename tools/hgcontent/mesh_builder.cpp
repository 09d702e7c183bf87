// mesh_builder.cpp
#include "hgcontent/mesh_builder.h"

#include <algorithm>

#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/mathf.h"

namespace meshgen {

// Builds kit geometries from simple solids, with the rigid-transform arithmetic they are placed
// by. Each shape is broken down into Vertex and Tri calls, which read the builder's current
// placement, texture region and material; so Place, SetUv, SetWeights and Use have to come before
// the shape they are meant for. Vertices gather in parallel lists of positions, normals, texture
// coordinates and weights. Build copies these into a geometry, and MakeSkin turns the weights into
// a skin in the same vertex order.
V3d Rotate(const Quat& q, V3d v) {
    const V3d u{q.x, q.y, q.z};
    // With t = 2(u x v), the turned vector is v + w t + u x t, which holds for unit quaternions
    // only.
    const V3d t = kit::Cross(u, v) * 2.0f;
    return v + t * q.w + kit::Cross(u, t);
}

V3d Apply(const Xf& x, V3d p) { return Rotate(x.q, p) + x.t; }

// The local offset is turned and moved by the parent, while the rotations join with the local one
// acting first.
Xf Then(const Xf& local, const Xf& parent) {
    return {kit::QuatConcat(local.q, parent.q), Apply(parent, local.t)};
}

// From p' = q p + t follows p = c p' - c t. The conjugate c undoes q only while q has unit length.
Xf Inverse(const Xf& x) {
    const Quat c{-x.q.x, -x.q.y, -x.q.z, x.q.w};
    return {c, -Rotate(c, x.t)};
}

kit::Matrix ToMatrix(const Xf& x) { return kit::KeyframeMatrix(x.q, x.t); }

Quat FromTo(V3d a, V3d b) {
    a = kit::Normalize(a);
    b = kit::Normalize(b);
    const float d = kit::Dot(a, b);
    if (d > 0.99999f) return {};
    // Near opposite directions s below goes to zero and the cross product has no usable direction,
    // so this case is taken apart.
    if (d < -0.99999f) {
        // Half a turn about any axis at right angles to a.
        V3d axis = kit::Cross(a, {1, 0, 0});
        // When a lies along x the first cross product vanishes; z is then certain to be at an
        // angle to a.
        if (kit::Length(axis) < 0.1f) axis = kit::Cross(a, {0, 0, 1});
        return kit::QuatFromAxisAngle(axis, 180.0f);
    }
    const V3d c = kit::Cross(a, b);
    // s is twice the cosine of half the angle. For directions at 90 degrees d = 0, s = 1.414 and c
    // has length 1, giving an axis part of 0.707 and w = 0.707.
    const float s = hgm::sqrt((1.0f + d) * 2.0f);
    return {c.x / s, c.y / s, c.z / s, s * 0.5f};
}

// Each turn is about the fixed axes, not axes carried along by the turns before it.
Quat Euler(float x, float y, float z) {
    Quat q = kit::QuatFromAxisAngle({1, 0, 0}, x);
    q = kit::QuatConcat(q, kit::QuatFromAxisAngle({0, 1, 0}, y));
    return kit::QuatConcat(q, kit::QuatFromAxisAngle({0, 0, 1}, z));
}

Quat Slerp(const Quat& a, const Quat& b, float f) {
    Quat q;
    V3d t;
    kit::InterpolatePose(a, {}, b, {}, f, &q, &t);
    // Keep it a unit quaternion: a pose built from this stays a rotation.
    const float n = hgm::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Both ways out leave the caller one reference to release, as Build does.
kit::Texture* NamedTexture(const std::string& name) {
    if (kit::Texture* t = kit::Texture::Find(name)) {
        t->AddRef();
        return t;
    }
    kit::Texture* t = kit::Texture::Create(kit::Raster::Create(1, 1, kit::RasterType::Texture, false));
    t->SetName(name);
    t->SetFilter(kit::TextureFilter::Linear);
    t->SetAddress(kit::TextureAddress::Wrap);
    return t;
}

// The returned number is what Use expects. Build adds the materials in this same order, so the
// numbers stored in triangles stay right.
int MeshBuilder::Material(const std::string& texture, kit::Rgba color, kit::SurfaceProperties surface) {
    materials_.push_back({texture, color, surface});
    return int(materials_.size()) - 1;
}

// The normal is turned but not moved, being a direction. u and v from 0 to 1 are spread over the
// current region: with u0 = 0.45 and u1 = 0.55, u = 0.5 gives 0.5 and u = 1 gives 0.55.
int MeshBuilder::Vertex(V3d p, V3d n, float u, float v, const Weights& w) {
    pos_.push_back(Apply(place_, p));
    nrm_.push_back(kit::Normalize(Rotate(place_.q, n)));
    uvs_.push_back({uv_.u0 + (uv_.u1 - uv_.u0) * u, uv_.v0 + (uv_.v1 - uv_.v0) * v});
    w_.push_back(w);
    return int(pos_.size()) - 1;
}

// Vertex numbers are kept in 16 bits, so one builder has room for 65536 vertices.
void MeshBuilder::Tri(int a, int b, int c) {
    kit::Triangle t;
    t.vertex[0] = uint16_t(a);
    t.vertex[1] = uint16_t(b);
    t.vertex[2] = uint16_t(c);
    t.material = uint16_t(material_);
    tris_.push_back(t);
}

void MeshBuilder::Quad(V3d a, V3d b, V3d c, V3d d, bool both_sides) {
    const V3d n = kit::Normalize(kit::Cross(b - a, c - a));
    const int i0 = Vertex(a, n, 0, 1, weights_), i1 = Vertex(b, n, 1, 1, weights_);
    const int i2 = Vertex(c, n, 1, 0, weights_), i3 = Vertex(d, n, 0, 0, weights_);
    Tri(i0, i1, i2);
    Tri(i0, i2, i3);
    if (!both_sides) return;
    // The back: the same corners wound the other way, each with its front
    // texture coordinate, so the picture reads from behind as through the
    // cloth (mirrored, not upside down).
    const V3d back = kit::Normalize(kit::Cross(c - d, b - d));
    const int j3 = Vertex(d, back, 0, 0, weights_), j2 = Vertex(c, back, 1, 0, weights_);
    const int j1 = Vertex(b, back, 1, 1, weights_), j0 = Vertex(a, back, 0, 1, weights_);
    Tri(j3, j2, j1);
    Tri(j3, j1, j0);
}

// `at` is called five times for each point, so it must give the same answer every time. Both
// counts must be at least 1, as they are divisors.
void MeshBuilder::Sheet(int rows, int cols, const std::function<V3d(int row, int col)>& at) {
    std::vector<int> index;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            // Steps span both neighbours, and at a border the clamp leaves a one-sided step. The
            // triangles below wind to match this cross product.
            const V3d along_rows = at(std::min(r + 1, rows), c) - at(std::max(r - 1, 0), c);
            const V3d along_cols = at(r, std::min(c + 1, cols)) - at(r, std::max(c - 1, 0));
            index.push_back(Vertex(at(r, c), kit::Normalize(kit::Cross(along_rows, along_cols)), float(c) / float(cols),
                                   float(r) / float(rows), weights_));
        }
    }
    // With 3 columns a row holds 4 points, so point (1, 2) is number 6.
    auto i = [&](int r, int c) { return index[size_t(r * (cols + 1) + c)]; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            Tri(i(r, c), i(r + 1, c), i(r + 1, c + 1));
            Tri(i(r, c), i(r + 1, c + 1), i(r, c + 1));
        }
}

// The plane comes from the first three points, which must not lie on one line; the fan suits flat,
// convex outlines.
void MeshBuilder::Polygon(const std::vector<V3d>& p, bool both_sides) {
    if (p.size() < 3) return;
    const V3d n = kit::Normalize(kit::Cross(p[1] - p[0], p[2] - p[0]));
    // Coordinates from the polygon's own box in its plane.
    const V3d ax = kit::Normalize(p[1] - p[0]), ay = kit::Cross(n, ax);
    // Starting from 0 is right because p[0] is the origin of these coordinates.
    float lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    for (const V3d& q : p) {
        lo_x = std::min(lo_x, kit::Dot(q - p[0], ax)), hi_x = std::max(hi_x, kit::Dot(q - p[0], ax));
        lo_y = std::min(lo_y, kit::Dot(q - p[0], ay)), hi_y = std::max(hi_y, kit::Dot(q - p[0], ay));
    }
    const float sx = hi_x > lo_x ? hi_x - lo_x : 1.0f, sy = hi_y > lo_y ? hi_y - lo_y : 1.0f;
    std::vector<int> idx;
    for (const V3d& q : p)
        idx.push_back(Vertex(q, n, (kit::Dot(q - p[0], ax) - lo_x) / sx, 1.0f - (kit::Dot(q - p[0], ay) - lo_y) / sy,
                             weights_));
    for (size_t i = 1; i + 1 < p.size(); ++i) Tri(idx[0], idx[i], idx[i + 1]);
    if (both_sides) {
        // Reversing the points flips both winding and normal; the back gets coordinates from its
        // own axes, unlike the back of a Quad.
        std::vector<V3d> r(p.rbegin(), p.rend());
        Polygon(r, false);
    }
}

// Every face has its own four vertices, 24 in all, which keeps the edges hard, and each shows the
// whole texture region. lo must be below hi on each axis, or faces turn inwards.
void MeshBuilder::Box(V3d lo, V3d hi) {
    const V3d c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                      {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    Quad(c[4], c[5], c[6], c[7]);  // +z
    Quad(c[1], c[0], c[3], c[2]);  // -z
    Quad(c[5], c[1], c[2], c[6]);  // +x
    Quad(c[0], c[4], c[7], c[3]);  // -x
    Quad(c[7], c[6], c[2], c[3]);  // +y
    Quad(c[0], c[1], c[5], c[4]);  // -y
}

void MeshBuilder::Prism(int sides, float y0, float rx0, float rz0, float y1, float rx1, float rz1, bool caps,
                        const Weights& bottom, const Weights& top) {
    std::vector<int> lo, hi;
    // Tilts the normals by the taper: radii of 2 below and 1 above over a height of 2 give 0.5. y1
    // must lie above y0 for the sides to face out.
    const float slope = (rx0 + rz0 - rx1 - rz1) * 0.5f / (y1 - y0);
    // The first corner is repeated at the end with u = 1, so the texture does not run backwards
    // across the last side.
    for (int i = 0; i <= sides; ++i) {
        const float a = 2.0f * hgm::kPiF * float(i) / float(sides);
        const float s = hgm::sin(a), c = hgm::cos(a);
        const V3d n = kit::Normalize({s, slope, c});
        const float u = float(i) / float(sides);
        lo.push_back(Vertex({s * rx0, y0, c * rz0}, n, u, 1, bottom));
        hi.push_back(Vertex({s * rx1, y1, c * rz1}, n, u, 0, top));
    }
    for (int i = 0; i < sides; ++i) {
        Tri(lo[size_t(i)], lo[size_t(i + 1)], hi[size_t(i + 1)]);
        Tri(lo[size_t(i)], hi[size_t(i + 1)], hi[size_t(i)]);
    }
    if (!caps) return;
    // Caps need vertices of their own, since their normals point straight up or down. Six sides
    // with caps make 14 + 14 = 28 vertices.
    auto cap = [&](float y, float rx, float rz, const Weights& w, bool up) {
        const V3d n{0, up ? 1.0f : -1.0f, 0};
        const int centre = Vertex({0, y, 0}, n, 0.5f, 0.5f, w);
        std::vector<int> ring;
        for (int i = 0; i < sides; ++i) {
            const float a = 2.0f * hgm::kPiF * float(i) / float(sides);
            const float s = hgm::sin(a), c = hgm::cos(a);
            ring.push_back(Vertex({s * rx, y, c * rz}, n, 0.5f + 0.5f * s, 0.5f + 0.5f * c, w));
        }
        for (int i = 0; i < sides; ++i) {
            const int a = ring[size_t(i)], b = ring[size_t((i + 1) % sides)];
            if (up) Tri(centre, a, b);
            else Tri(centre, b, a);
        }
    };
    cap(y0, rx0, rz0, bottom, false);
    cap(y1, rx1, rz1, top, true);
}

void MeshBuilder::Ellipsoid(V3d c, V3d r, int rings, int segments, bool upper_only, float lon0) {
    std::vector<std::vector<int>> grid;
    // The half starts exactly at the equator only for an even number of rings, as with 6, where i
    // = 3 is latitude 0.
    const int first = upper_only ? rings / 2 : 0;
    for (int i = first; i <= rings; ++i) {
        const float lat = hgm::kPiF * (float(i) / float(rings) - 0.5f);  // -pi/2 .. pi/2
        const float cl = hgm::cos(lat), sl = hgm::sin(lat);
        std::vector<int> row;
        for (int j = 0; j <= segments; ++j) {
            const float lon = lon0 + 2.0f * hgm::kPiF * float(j) / float(segments);
            const V3d unit{cl * hgm::sin(lon), sl, cl * hgm::cos(lon)};
            const V3d p{c.x + unit.x * r.x, c.y + unit.y * r.y, c.z + unit.z * r.z};
            // Dividing by the radii, not multiplying, keeps the normal at right angles to a
            // stretched surface.
            const V3d n = kit::Normalize({unit.x / r.x, unit.y / r.y, unit.z / r.z});
            row.push_back(Vertex(p, n, float(j) / float(segments), 1.0f - float(i) / float(rings), weights_));
        }
        grid.push_back(row);
    }
    for (size_t i = 0; i + 1 < grid.size(); ++i)
        for (int j = 0; j < segments; ++j) {
            const int a = grid[i][size_t(j)], b = grid[i][size_t(j + 1)];
            const int c2 = grid[i + 1][size_t(j + 1)], d = grid[i + 1][size_t(j)];
            Tri(a, b, c2);
            Tri(a, c2, d);
        }
}

kit::Geometry* MeshBuilder::Build(float sphere_scale) const {
    uint32_t flags = kit::Geometry::kPositions | kit::Geometry::kNormals | kit::Geometry::kLight |
                     kit::Geometry::kModulateMaterialColor;
    bool textured = false;
    // One textured material is enough to give the whole geometry texture coordinates.
    for (const Mat& m : materials_) textured = textured || !m.texture.empty();
    if (textured) flags |= kit::Geometry::kTextured;
    kit::Geometry* g = kit::Geometry::Create(int(pos_.size()), int(tris_.size()), flags);
    kit::MorphTarget& mt = g->GetMorphTarget(0);
    mt.positions = pos_;
    mt.normals = nrm_;
    if (textured) g->TexCoords(0) = uvs_;
    g->Triangles() = tris_;
    g->surface = {1.0f, 1.0f, 1.0f};
    for (const Mat& m : materials_) {
        kit::Material* mat = kit::Material::Create();
        mat->color = m.color;
        mat->surface = m.surface;
        if (!m.texture.empty()) {
            kit::Texture* t = NamedTexture(m.texture);
            mat->SetTexture(t);
            t->Release();
        }
        g->AddMaterial(mat);
        mat->Release();
    }
    // Measured from the positions set above, then enlarged, so it has to follow them.
    kit::Sphere s = g->CalculateBoundingSphere();
    s.radius *= sphere_scale;
    mt.bounding_sphere = s;
    g->MarkChanged();
    return g;
}

std::unique_ptr<kit::Skin> MeshBuilder::MakeSkin(const std::vector<int32_t>& bone_nodes,
                                                 const std::vector<kit::Matrix>& inverse_bind) const {
    auto skin = std::make_unique<kit::Skin>();
    skin->bone_count = int(bone_nodes.size());
    skin->bone_nodes = bone_nodes;
    skin->inverse_bind = inverse_bind;
    // Four entries per vertex, in order: vertex 5 has entries 20 to 23. The skin therefore fits
    // only geometry built from the same vertices.
    for (const Weights& w : w_) {
        for (int k = 0; k < 4; ++k) {
            skin->bone_indices.push_back(w.bone[size_t(k)]);
            skin->weights.push_back(w.weight[size_t(k)]);
        }
    }
    return skin;
}

}  // namespace meshgen
