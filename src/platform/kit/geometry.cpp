// geometry.cpp -- materials, geometries and their meshes.
#include "platform/kit/geometry.h"

#include <algorithm>

#include "platform/kit/resources.h"
#include "platform/kit/texture.h"
#include "platform/mathf.h"

namespace kit {

// Builds and edits the shared model data: materials holding a texture, and geometries holding
// materials, vertices and triangles. Callers write into the arrays directly and then call
// MarkChanged, which makes the next Meshes call sort the triangles by material again. A generation
// number rises with each such change, so that copies made from older data can be told apart.
Material* Material::Create() { return new Material; }

Material::~Material() {
    if (texture_) texture_->Release();
}

void Material::SetTexture(Texture* texture) {
    // The new texture gains its reference before the old one loses its own, so setting the same
    // texture again cannot drop the last reference.
    if (texture) texture->AddRef();
    if (texture_) texture_->Release();
    texture_ = texture;
}

Geometry* Geometry::Create(int vertices, int triangles, uint32_t flags, int tex_sets) {
    // Triangles hold 16-bit vertex indices, so 65536 vertices, numbered 0 to 65535, are the most
    // they can reach.
    if (vertices < 0 || vertices > kMaxVertices || triangles < 0 || triangles > (1 << 24)) return nullptr;
    if (tex_sets < 0 || tex_sets > kMaxTexCoordSets) return nullptr;
    if (tex_sets == 0) tex_sets = (flags & kTextured2) ? 2 : (flags & kTextured) ? 1 : 0;
    Geometry* g = new Geometry;
    g->flags_ = flags;
    g->num_vertices_ = vertices;
    g->triangles_.resize(size_t(triangles));
    if (flags & kPrelit) g->prelit_.assign(size_t(vertices), Rgba{255, 255, 255, 255});
    g->tex_coords_.assign(size_t(tex_sets), std::vector<V2d>(size_t(vertices)));
    g->AddMorphTargets(1);
    return g;
}

Geometry::~Geometry() {
    ForgetInstance(this);
    for (Material* m : materials_) m->Release();
}

int Geometry::AddMorphTargets(int count) {
    const int first = NumMorphTargets();
    for (int i = 0; i < count; ++i) {
        MorphTarget t;
        t.positions.resize(size_t(num_vertices_));
        if (flags_ & kNormals) t.normals.resize(size_t(num_vertices_));
        morph_targets_.push_back(std::move(t));
    }
    return first;
}

void Geometry::MarkChanged() {
    meshes_stale_ = true;
    bin_mesh_.reset();
    ++generation_;
}

int Geometry::AddMaterial(Material* m) {
    if (!m) return -1;
    m->AddRef();
    materials_.push_back(m);
    // Meshes are kept one per material, so a longer material list makes them stale just as changed
    // triangles do.
    meshes_stale_ = true;
    bin_mesh_.reset();
    ++generation_;
    return NumMaterials() - 1;
}

const std::vector<Mesh>& Geometry::Meshes() {
    if (!meshes_stale_) return meshes_;
    meshes_.clear();
    meshes_.resize(materials_.size());
    // Mesh i belongs to material i, and a material without triangles keeps an empty mesh so that
    // the numbering holds.
    for (size_t i = 0; i < materials_.size(); ++i) meshes_[i].material = static_cast<int>(i);
    for (const Triangle& t : triangles_) {
        if (t.material >= materials_.size()) continue;
        if (t.vertex[0] >= num_vertices_ || t.vertex[1] >= num_vertices_ || t.vertex[2] >= num_vertices_)
            continue;
        auto& idx = meshes_[t.material].indices;
        idx.insert(idx.end(), {t.vertex[0], t.vertex[1], t.vertex[2]});
    }
    meshes_stale_ = false;
    return meshes_;
}

Sphere Geometry::CalculateBoundingSphere(int i) {
    Sphere s;
    if (i < 0 || i >= NumMorphTargets()) return s;
    MorphTarget& mt = morph_targets_[size_t(i)];
    if (mt.positions.empty()) {
        mt.bounding_sphere = s;
        return s;
    }
    // Centre of the box, radius to the farthest vertex.
    V3d lo = mt.positions[0], hi = mt.positions[0];
    for (const V3d& p : mt.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    s.center = (lo + hi) * 0.5f;
    float r2 = 0.0f;
    for (const V3d& p : mt.positions) {
        V3d d = p - s.center;
        // Squared distances are compared and one root is taken at the end. Points (0,0,0) and
        // (4,0,0) give centre (2,0,0), r2 = 4 and radius 2.
        r2 = std::max(r2, Dot(d, d));
    }
    s.radius = hgm::sqrt(r2);
    mt.bounding_sphere = s;
    return s;
}

void Geometry::Transform(const Matrix& m) {
    Matrix axes = m;
    // Normals are directions, so the translation is cleared before inverting.
    axes.pos = {};
    Matrix inv;
    Invert(axes, &inv);
    // Normals go through the transpose of the inverse.
    Matrix nt;
    // With x scaled by 2, the normal (1,1,0) becomes (0.5,1,0) before it is normalised, which
    // keeps it at right angles to the stretched surface.
    nt.right = {inv.right.x, inv.up.x, inv.at.x};
    nt.up = {inv.right.y, inv.up.y, inv.at.y};
    nt.at = {inv.right.z, inv.up.z, inv.at.z};
    for (int i = 0; i < NumMorphTargets(); ++i) {
        MorphTarget& mt = morph_targets_[size_t(i)];
        for (V3d& p : mt.positions) p = TransformPoint(p, m);
        for (V3d& n : mt.normals) n = Normalize(TransformVector(n, nt));
        CalculateBoundingSphere(i);
    }
    MarkChanged();
}

bool Geometry::PrelitHasAlpha() const {
    return std::any_of(prelit_.begin(), prelit_.end(), [](const Rgba& c) { return c.alpha != 255; });
}

void Geometry::SetSkin(std::unique_ptr<Skin> skin) {
    skin_ = std::move(skin);
    // A skin leaves the triangles alone, so the generation moves on but the meshes stay valid.
    ++generation_;
}

}  // namespace kit
