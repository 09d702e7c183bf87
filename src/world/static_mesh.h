// static_mesh.h -- a model flattened into plain vertex and index arrays.
//
// Scenery that never animates (trees, the world skirt, thrown grenades) is
// not kept as kit models: each model is read once and its first atomic's
// geometry copied into a StaticMesh, one index group per material, drawn
// straight from these arrays with whatever states and transform the caller
// sets. Each group holds a reference to its material's kit texture.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"
#include "world/kit_types.h"

namespace gfx {
class Device;
}
namespace kit {
class Atomic;
class Clump;
class Texture;
}  // namespace kit

struct StaticMeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct StaticMeshGroup {
    kit::Texture* texture = nullptr;  // the material's texture, one reference held; may be null
    std::vector<uint16_t> indices;    // a triangle list
};

class StaticMesh {
public:
    static constexpr uint32_t kFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(1);

    StaticMesh() = default;
    ~StaticMesh();
    StaticMesh(const StaticMesh&) = delete;
    StaticMesh& operator=(const StaticMesh&) = delete;

    int VertexCount() const { return int(vertices.size()); }
    int GroupCount() const { return int(groups.size()); }
    // Every vertex normal becomes n.
    void SetNormals(KitV3d n);
    // One group as an indexed triangle list over all the vertices; false for
    // a group that is not there or has no triangles.
    bool DrawGroup(gfx::Device* dev, int group) const;

    std::vector<StaticMeshVertex> vertices;
    std::vector<StaticMeshGroup> groups;
};

// The states trees and the skirt draw their meshes in: both faces, point
// filtering, the alpha of the texture times the material's (stage 0 reading
// it from "current"), blended, with texels of no alpha left out; and the
// states they leave behind: linear filtering, clockwise faces culled,
// wrapping, neither blending nor the alpha test.
void BeginCutOutMeshes(gfx::Device* dev);
void EndCutOutMeshes(gfx::Device* dev);

// The atomic's geometry: vertex k from the first morph target's position and
// normal and the first coordinate set; a group per material of the material
// list, in its order, with that material's triangles in triangle order.
// nullptr without a geometry, morph target, positions, normals, texture
// coordinates or triangles, or when a triangle names a vertex that is not
// there.
std::unique_ptr<StaticMesh> BuildStaticMesh(const kit::Atomic* atomic);
// The same from a clump's first atomic; nullptr without a clump or an atomic.
std::unique_ptr<StaticMesh> MakeStaticMesh(const kit::Clump* clump);
