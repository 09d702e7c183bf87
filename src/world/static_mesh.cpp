// static_mesh.cpp -- flattening a model's geometry and drawing it.
#include "world/static_mesh.h"

#include "platform/gfx/device.h"
#include "platform/kit/clump.h"
#include "platform/kit/geometry.h"
#include "platform/kit/texture.h"

// Copies a model's first atomic into arrays the mesh owns and draws them one material group at a
// time. MakeStaticMesh picks the atomic, and BuildStaticMesh checks the geometry, copies it and
// takes a texture reference per group, which this destructor gives back. A caller sets its own
// states, or brackets its draws with BeginCutOutMeshes and EndCutOutMeshes, then calls DrawGroup
// for each group.
StaticMesh::~StaticMesh() {
    for (StaticMeshGroup& g : groups)
        if (g.texture) g.texture->Release();
}

// The vector is stored as given, without scaling to unit length.
void StaticMesh::SetNormals(KitV3d n) {
    for (StaticMeshVertex& v : vertices) v.nx = n.x, v.ny = n.y, v.nz = n.z;
}

// The group's texture is not bound here; the caller does that first.
bool StaticMesh::DrawGroup(gfx::Device* dev, int group) const {
    if (!dev || group < 0 || group >= GroupCount() || groups[size_t(group)].indices.empty()) return false;
    const std::vector<uint16_t>& i = groups[size_t(group)].indices;
    return dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kFvf, vertices.data(), uint32_t(vertices.size()),
                                     i.data(), uint32_t(i.size()));
}

void BeginCutOutMeshes(gfx::Device* dev) {
    using gfx::RenderState;
    using gfx::StageState;
    dev->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Current);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::None);
    // Point sampling keeps clear texels from blending into their neighbours at the cut edges.
    dev->SetTextureStageState(0, StageState::MinFilter, gfx::Filter::Point);
    dev->SetTextureStageState(0, StageState::MagFilter, gfx::Filter::Point);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev->SetRenderState(RenderState::AlphaTestEnable, 1u);
    // With a reference of 0 this drops only pixels whose alpha is exactly 0.
    dev->SetRenderState(RenderState::AlphaFunc, gfx::Cmp::NotEqual);
    dev->SetRenderState(RenderState::AlphaRef, 0u);
}

// Sets fixed values, not ones saved by BeginCutOutMeshes. AlphaArg1 stays at Current, so later
// drawing that needs another source must set it.
void EndCutOutMeshes(gfx::Device* dev) {
    using gfx::RenderState;
    using gfx::StageState;
    dev->SetTextureStageState(0, StageState::MinFilter, gfx::Filter::Linear);
    dev->SetTextureStageState(0, StageState::MagFilter, gfx::Filter::Linear);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::Clockwise);
    dev->SetTextureStageState(0, StageState::AddressU, gfx::Address::Wrap);
    dev->SetTextureStageState(0, StageState::AddressV, gfx::Address::Wrap);
    dev->SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::Texture);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    dev->SetRenderState(RenderState::AlphaTestEnable, 0u);
}

std::unique_ptr<StaticMesh> BuildStaticMesh(const kit::Atomic* atomic) {
    const kit::Geometry* g = atomic ? atomic->GetGeometry() : nullptr;
    if (!g || g->NumMorphTargets() < 1 || g->NumTexCoordSets() < 1 || g->NumTriangles() < 1) return nullptr;
    const size_t n = size_t(g->NumVertices());
    const kit::MorphTarget& m = g->GetMorphTarget(0);
    const std::vector<kit::V2d>& uv = g->TexCoords(0);
    // Equal lengths let the copy loop use one index for all three arrays.
    if (n == 0 || m.positions.size() != n || m.normals.size() != n || uv.size() != n) return nullptr;
    // Checked before any texture reference is taken, so a refusal has nothing to undo.
    for (const kit::Triangle& t : g->Triangles())
        for (uint16_t v : t.vertex)
            if (v >= n) return nullptr;

    auto mesh = std::make_unique<StaticMesh>();
    mesh->vertices.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const kit::V3d& p = m.positions[k];
        const kit::V3d& q = m.normals[k];
        mesh->vertices[k] = {p.x, p.y, p.z, q.x, q.y, q.z, uv[k].x, uv[k].y};
    }
    mesh->groups.resize(size_t(g->NumMaterials()));
    // A material without triangles still gets a group, so group i stays material i.
    for (int i = 0; i < g->NumMaterials(); ++i) {
        StaticMeshGroup& group = mesh->groups[size_t(i)];
        group.texture = g->GetMaterial(i) ? g->GetMaterial(i)->GetTexture() : nullptr;
        // The reference lets the mesh outlive the model. Two materials sharing a texture take two,
        // matching the destructor's release per group.
        if (group.texture) group.texture->AddRef();
    }
    for (const kit::Triangle& t : g->Triangles()) {
        // A triangle with a material past the list is dropped, while a bad vertex index refuses
        // the whole mesh.
        if (t.material >= mesh->groups.size()) continue;
        std::vector<uint16_t>& idx = mesh->groups[t.material].indices;
        idx.insert(idx.end(), std::begin(t.vertex), std::end(t.vertex));
    }
    return mesh;
}

// Positions are copied as stored, with no transform of the atomic applied.
std::unique_ptr<StaticMesh> MakeStaticMesh(const kit::Clump* clump) {
    if (!clump || clump->Atomics().empty()) return nullptr;
    return BuildStaticMesh(clump->Atomics().front());
}
