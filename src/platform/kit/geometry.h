// geometry.h -- materials and geometries: what an atomic draws.
//
// A geometry holds vertices (per morph target: positions, normals and a
// bounding sphere), optional pre-lit colours, up to eight coordinate sets,
// triangles that name a material of its own material list, surface
// coefficients and user data. Its meshes (one triangle list per material, in
// material order) are rebuilt from the triangles whenever they are asked for
// after a change (MarkChanged).
//
// Materials and geometries are shared by reference count: a geometry holds
// its materials, an atomic its geometry, a material its texture.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/kit/frame.h"
#include "platform/kit/math.h"
#include "platform/kit/refcount.h"

namespace kit {

class Texture;
struct Skin;

// The plug-in that renders an object, as the model files name it.
struct RenderPlugin {
    int32_t id = 0;
    int32_t data = 0;
};

struct SurfaceProperties {
    float ambient = 1.0f;
    float specular = 1.0f;
    float diffuse = 1.0f;
};

class Material : public RefCounted {
public:
    static Material* Create();
    Rgba color{255, 255, 255, 255};
    SurfaceProperties surface;

    Texture* GetTexture() const { return texture_; }
    // Holds a reference to the texture (releasing the previous one).
    void SetTexture(Texture* texture);

    // The plug-in named to render the material (only world sectors act on it).
    const std::optional<RenderPlugin>& Renderer() const { return renderer_; }
    void SetRenderer(std::optional<RenderPlugin> r) { renderer_ = r; }

private:
    Material() = default;
    ~Material() override;
    Texture* texture_ = nullptr;
    std::optional<RenderPlugin> renderer_;
};

struct Triangle {
    uint16_t vertex[3] = {0, 0, 0};
    uint16_t material = 0;  // index into the geometry's material list
};

struct MorphTarget {
    Sphere bounding_sphere;
    std::vector<V3d> positions;
    std::vector<V3d> normals;
};

// The triangles of one material, as a triangle list.
struct Mesh {
    int material = 0;
    std::vector<uint16_t> indices;
};

// The meshes a model file carried with a geometry: triangle lists or strips.
struct BinMesh {
    uint32_t flags = 0;  // 1: strips, else lists
    std::vector<Mesh> meshes;
};

// A tree over a geometry's triangles for line queries, as model files carry it.
struct CollisionTree {
    struct Split {
        uint32_t kinds = 0;     // (axis byte offset << 16) | (first child kind << 8) | second child kind
        uint32_t children = 0;  // (first child index << 16) | second child index
        float first_bound = 0.0f;
        float second_bound = 0.0f;
    };
    std::vector<Split> splits;      // leaf count - 1 of them
    std::vector<uint32_t> leaves;   // (triangle count << 16) | first position in the map
    std::vector<uint16_t> map;      // triangle indices
};

class Geometry : public RefCounted {
public:
    enum Flags : uint32_t {
        kTriStrip = 0x01,
        kPositions = 0x02,
        kTextured = 0x04,
        kPrelit = 0x08,
        kNormals = 0x10,
        kLight = 0x20,
        kModulateMaterialColor = 0x40,
        kTextured2 = 0x80,
    };
    static constexpr int kMaxTexCoordSets = 8;
    static constexpr int kMaxVertices = 65536;

    // A geometry with vertex and triangle arrays of these sizes (zeroed),
    // one morph target, and as many coordinate sets as the flags ask
    // (tex_sets overrides when not 0). nullptr for counts out of range.
    static Geometry* Create(int vertices, int triangles, uint32_t flags, int tex_sets = 0);

    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    int NumVertices() const { return num_vertices_; }
    int NumTriangles() const { return static_cast<int>(triangles_.size()); }
    int NumTexCoordSets() const { return static_cast<int>(tex_coords_.size()); }
    int NumMorphTargets() const { return static_cast<int>(morph_targets_.size()); }
    // Adds morph targets with arrays of the vertex count; returns the index of the first.
    int AddMorphTargets(int count);

    // Tells the geometry its arrays changed: the meshes and any instanced
    // copy are made again.
    void MarkChanged();

    std::vector<Triangle>& Triangles() { return triangles_; }
    const std::vector<Triangle>& Triangles() const { return triangles_; }
    std::vector<Rgba>& PrelitColors() { return prelit_; }
    const std::vector<Rgba>& PrelitColors() const { return prelit_; }
    std::vector<V2d>& TexCoords(int set) { return tex_coords_[set]; }
    const std::vector<V2d>& TexCoords(int set) const { return tex_coords_[set]; }
    MorphTarget& GetMorphTarget(int i) { return morph_targets_[i]; }
    const MorphTarget& GetMorphTarget(int i) const { return morph_targets_[i]; }

    SurfaceProperties surface;

    // The material list. Adding holds a reference; returns the index.
    int AddMaterial(Material* m);
    int NumMaterials() const { return static_cast<int>(materials_.size()); }
    Material* GetMaterial(int i) const { return materials_[i]; }

    std::vector<UserDataArray>& UserData() { return user_data_; }
    const std::vector<UserDataArray>& UserData() const { return user_data_; }

    // Per-material triangle lists (triangles naming no listed material are left out).
    const std::vector<Mesh>& Meshes();
    // The sphere around morph target `i`'s positions, stored into it.
    Sphere CalculateBoundingSphere(int i = 0);
    // Transforms every morph target's positions and normals (normals by the
    // inverse transpose, renormalised) and their spheres.
    void Transform(const Matrix& m);
    // True when any pre-lit colour is not opaque.
    bool PrelitHasAlpha() const;

    // Bumped by every change; drawing copies compare it.
    uint32_t Generation() const { return generation_; }

    // The skin that binds the vertices to an animation hierarchy (models
    // fill it); nullptr for a rigid geometry.
    Skin* GetSkin() const { return skin_.get(); }
    void SetSkin(std::unique_ptr<Skin> skin);

    // The meshes as a model file gave them; dropped by any change, after
    // which Meshes() stands for them.
    const std::optional<BinMesh>& FileMeshes() const { return bin_mesh_; }
    void SetFileMeshes(BinMesh meshes) { bin_mesh_ = std::move(meshes); }
    CollisionTree* GetCollisionTree() const { return collision_.get(); }
    void SetCollisionTree(std::unique_ptr<CollisionTree> tree) { collision_ = std::move(tree); }

    // The instanced copy of the vertices (resources.h owns its meaning).
    struct RenderCache {
        uint32_t generation = ~0u;
        uint32_t fvf = 0;
        std::vector<uint8_t> vertices;
    };
    RenderCache& GetRenderCache() { return render_cache_; }

private:
    Geometry() = default;
    ~Geometry() override;

    uint32_t flags_ = 0;
    int num_vertices_ = 0;
    std::vector<Triangle> triangles_;
    std::vector<Rgba> prelit_;
    std::vector<std::vector<V2d>> tex_coords_;
    std::vector<MorphTarget> morph_targets_;
    std::vector<Material*> materials_;
    std::vector<UserDataArray> user_data_;
    std::vector<Mesh> meshes_;
    bool meshes_stale_ = true;
    uint32_t generation_ = 0;
    std::unique_ptr<Skin> skin_;
    std::optional<BinMesh> bin_mesh_;
    std::unique_ptr<CollisionTree> collision_;
    RenderCache render_cache_;
};

// Vertex-to-bone binding of a skinned geometry: four bones and weights per
// vertex, and per bone the hierarchy node it follows and its inverse binding
// matrix (from the model's space to the bone's at the binding pose).
struct Skin {
    int bone_count = 0;
    std::vector<uint8_t> bone_indices;  // 4 per vertex, each below bone_count
    std::vector<float> weights;         // 4 per vertex
    std::vector<int32_t> bone_nodes;    // one per bone: a node index of the hierarchy
    std::vector<Matrix> inverse_bind;   // one per bone
};

}  // namespace kit
