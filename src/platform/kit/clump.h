// clump.h -- atomics and clumps: the kit's model instances.
//
// An atomic draws one geometry at its frame. A clump is a model: a frame
// hierarchy and a list of atomics on frames of it. The atomic list keeps the
// atomic added last at its head, so a reader that adds atomics in file order
// lists them in reverse, as the model files expect.
//
// An atomic may carry level-of-detail geometries (up to ten, chosen at draw
// time by the distance along the camera's view, scaled), a name, and, for a
// skinned geometry, the bone matrices its animation hierarchy last computed.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/math.h"

namespace kit {

class AnimHierarchy;
class Clump;
class Geometry;
class World;

// The detail levels of an atomic.
struct LevelOfDetail {
    static constexpr int kLevels = 10;
    std::array<Geometry*, kLevels> geometry{};  // references held
    float scale = 1.0f;
    int current = 0;
    int32_t reserved = 0;  // a word the model files carry with the levels
};


class Atomic : public FrameObject {
public:
    enum Flags : uint32_t {
        kCollisionTest = 0x01,  // line queries see it
        kRender = 0x04,         // the world draws it
    };

    static Atomic* Create();
    // Takes the atomic out of its clump and destroys it.
    void Destroy();

    Geometry* GetGeometry() const { return geometry_; }
    // Holds a reference to the geometry (releasing the previous one).
    void SetGeometry(Geometry* geometry);

    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    Clump* GetClump() const { return clump_; }

    // The geometry's sphere (morph target 0), in the frame's space.
    Sphere BoundingSphere() const;
    // The same in world space, remade only when the frame or the geometry
    // changed since the last call.
    const Sphere& WorldBoundingSphere();

    // The name the model files may give an atomic.
    const std::optional<std::string>& Name() const { return name_; }
    void SetName(std::optional<std::string> name) { name_ = std::move(name); }

    // Level of detail.
    static constexpr int kLodLevels = LevelOfDetail::kLevels;
    // Sets one level's geometry (nullptr clears it); creates the level table
    // with the atomic's own geometry at level 0 when there was none.
    bool SetLodGeometry(int level, Geometry* geometry);
    LevelOfDetail* Lod() { return lod_ ? &*lod_ : nullptr; }
    const LevelOfDetail* Lod() const { return lod_ ? &*lod_ : nullptr; }
    // The geometry to draw from this distance along the view (nullptr: none).
    Geometry* GeometryForDistance(float view_distance);

    // Bone matrices of a skinned geometry, in world space, for an atomic
    // bound to no hierarchy; empty for a rigid atomic.
    std::vector<Matrix>& BoneMatrices() { return bones_; }
    // The hierarchy that poses the skin of a skinned geometry (not owned);
    // drawing takes the bone matrices from it when set.
    AnimHierarchy* Hierarchy() const { return hierarchy_; }
    void SetHierarchy(AnimHierarchy* h) { hierarchy_ = h; }

    // The plug-in named to render the atomic (none for the default).
    const std::optional<RenderPlugin>& Renderer() const { return renderer_; }
    void SetRenderer(std::optional<RenderPlugin> r) { renderer_ = r; }

private:
    friend class Clump;
    Atomic() = default;
    ~Atomic() override;

    Geometry* geometry_ = nullptr;
    uint32_t flags_ = kCollisionTest | kRender;
    Clump* clump_ = nullptr;
    Sphere world_sphere_;
    uint32_t sphere_generation_ = ~0u;
    const Geometry* sphere_geometry_ = nullptr;
    const Frame* sphere_frame_ = nullptr;
    uint32_t sphere_frame_version_ = 0;
    std::optional<std::string> name_;
    std::optional<LevelOfDetail> lod_;
    std::vector<Matrix> bones_;
    AnimHierarchy* hierarchy_ = nullptr;
    std::optional<RenderPlugin> renderer_;
};

class Clump {
public:
    static Clump* Create();
    // Takes the clump out of its world, destroys its atomics and its frame
    // hierarchy.
    void Destroy();

    Frame* GetFrame() const { return frame_; }
    void SetFrame(Frame* frame) { frame_ = frame; }

    // Adds the atomic at the head of the list (taking it from another clump).
    void AddAtomic(Atomic* atomic);
    void RemoveAtomic(Atomic* atomic);
    // Head first.
    const std::vector<Atomic*>& Atomics() const { return atomics_; }
    int CountAtomics() const { return static_cast<int>(atomics_.size()); }
    void ForAllAtomics(const std::function<bool(Atomic*)>& fn);

    World* GetWorld() const { return world_; }

private:
    friend class World;
    Clump() = default;
    ~Clump() = default;

    Frame* frame_ = nullptr;
    std::vector<Atomic*> atomics_;
    World* world_ = nullptr;
};

}  // namespace kit
