// skeleton.h -- animated models in general: a skeleton of nodes with their
// binding pose, its frames, hierarchy and skin bindings, and the clips sampled
// from a pose function and written as keyframe animations.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "hgcontent/mesh_builder.h"
#include "platform/kit/anim.h"

namespace kit {
class Clump;
class Frame;
}  // namespace kit

namespace meshgen {

struct Bone {
    const char* name;
    int parent;    // -1: hangs on the clump's frame
    V3d offset;    // from the parent in the binding pose
    Quat turn{};   // the node's own turn in the binding pose
};

// A skeleton of bones listed depth first (parents before children, each
// subtree contiguous).
class Skeleton {
public:
    explicit Skeleton(std::vector<Bone> bones);

    int Count() const { return int(bones_.size()); }
    const Bone& At(int i) const { return bones_[size_t(i)]; }
    // The push and pop flags of each node, from the tree.
    int32_t Flags(int i) const;
    // Node ids: the node index + 1.
    static int32_t NodeId(int i) { return i + 1; }
    // Binding pose in the model's space.
    Xf BindWorld(int i) const { return bind_world_[size_t(i)]; }
    // World transforms of local ones (one per bone).
    std::vector<Xf> World(const std::vector<Xf>& local) const;

    // The model's frames (a root, then one frame per bone in the binding
    // pose, bone 0's holding the hierarchy); returns the root.
    kit::Frame* BuildFrames(std::vector<kit::Frame*>* bone_frames = nullptr) const;
    // Skin bindings: bone b follows node b.
    std::vector<int32_t> BoneNodes() const;
    std::vector<kit::Matrix> InverseBinds() const;
    // The local transforms of the binding pose.
    std::vector<Xf> BindLocal() const;

private:
    std::vector<Bone> bones_;
    std::vector<Xf> bind_world_;
};

// The frames per second of clip time the game counts in.
inline constexpr float kClipFps = 14.925373f;
// A clip's duration: (frames - 1) / 14.925373 s.
inline float ClipDuration(int frames) { return float(frames - 1) / kClipFps; }

// Samples a clip at every frame (local transforms of every node at frame k
// of `frames`) and drops the keyframes that interpolation gives back anyway.
kit::Animation* SampleClip(int frames, int nodes, const std::function<std::vector<Xf>(int frame)>& pose);

// Writes an animation file; false (with a message) when it cannot.
bool WriteClip(const kit::Animation* anim, const std::string& path);
// Writes a model file (the frames' matrix flags set as a read sets them).
bool WriteModel(kit::Clump* clump, const std::string& path);

// A skinned clump of one atomic: the skeleton's frames, the geometry bound
// to its bones, the atomic on the root frame. The clump owns everything.
kit::Clump* SkinnedClump(const Skeleton& skeleton, const MeshBuilder& mesh, float sphere_scale);

// Game paths ("models\vehicle\9000.dff") to files below the output folder.
std::string OutPath(const std::string& out, const std::string& game_path);

}  // namespace meshgen
