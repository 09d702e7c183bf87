// anim.h -- keyframe animations and animation hierarchies: the skeletons of
// skinned models and the player that poses them.
//
// An animation is a list of standard keyframes, each giving one node of a
// hierarchy a rotation (a quaternion) and a translation at a time, and
// linking back to the previous keyframe of the same node. The list keeps one
// order, fixed here for every reader and writer of animations: the first
// keyframes of nodes 0..N-1 come first, in node order, each linking to no
// keyframe (index -1); every later keyframe links to an earlier one of its
// own node, so the links alone say which node a keyframe belongs to. Built
// animations put the second keyframes of the nodes next, in node order, and
// the rest sorted by the time at which they are needed (the time of the
// keyframe they follow), then by node.
//
// A hierarchy holds the nodes of a skeleton in depth-first order with their
// push and pop flags, the current animation and time, one pose (rotation and
// translation) per node and one matrix per node. The matrices come from the
// poses by UpdateMatrices: in world space when the hierarchy has a frame (the
// frame holding it, whose parent places the skeleton), else relative to the
// skeleton's origin. A hierarchy that updates modelling matrices also writes
// each pose into its node's frame. A hierarchy given frames must not outlive
// them.
//
// All of it runs without a device, and every transcendental step goes
// through hgm::, so two machines pose a skeleton to the same bits: clip
// timing decides when weapons fire.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/math.h"

namespace kit {

class Frame;
struct Skin;

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Rotation by `degrees` about `axis` (counter-clockwise looking down the
// axis, as Rotation does).
Quat QuatFromAxisAngle(V3d axis, float degrees);
// The rotation `first`, then `then`.
Quat QuatConcat(const Quat& first, const Quat& then);

// A standard keyframe (keyframe type 1).
struct Keyframe {
    static constexpr int32_t kTypeId = 1;
    static constexpr int32_t kSize = 36;  // bytes a keyframe takes in a file and in memory

    float time = 0.0f;
    Quat rotation;
    V3d translation;
    int32_t previous = -1;  // index of the same node's previous keyframe; -1 for a node's first
};

// The matrix a keyframe's rotation and translation stand for, marked orthonormal.
Matrix KeyframeMatrix(const Quat& q, V3d t);
// Interpolates between two poses at fraction f: the translation linearly,
// the rotation along the shorter arc (slerp, or linearly when nearly equal).
void InterpolatePose(const Quat& qa, V3d ta, const Quat& qb, V3d tb, float f, Quat* q, V3d* t);

class Animation {
public:
    // From keyframes in file order, checked against the order above: the
    // leading keyframes that link to no keyframe are the nodes' first ones;
    // every later one must link to the latest earlier keyframe of one node,
    // no earlier in time. nullptr, with a reason, otherwise.
    static Animation* Create(std::vector<Keyframe> keys, float duration, int32_t flags,
                             std::string* error = nullptr);
    // From each node's keyframes in time order (at least one per node):
    // ordered and linked as above.
    static Animation* CreateFromNodes(const std::vector<std::vector<Keyframe>>& node_keys, float duration,
                                      int32_t flags, std::string* error = nullptr);
    void Destroy();

    int32_t TypeId() const { return Keyframe::kTypeId; }
    int32_t Flags() const { return flags_; }
    float Duration() const { return duration_; }
    int NumNodes() const { return static_cast<int>(node_keys_.size()); }
    const std::vector<Keyframe>& Keys() const { return keys_; }
    // Indexes into Keys() of one node's keyframes, in time order.
    const std::vector<int32_t>& NodeKeys(int node) const { return node_keys_[size_t(node)]; }

private:
    Animation() = default;
    ~Animation() = default;
    bool Index(std::string* error);

    std::vector<Keyframe> keys_;
    std::vector<std::vector<int32_t>> node_keys_;
    float duration_ = 0.0f;
    int32_t flags_ = 0;
};

class AnimHierarchy {
public:
    enum Flags : int32_t {
        kSubHierarchy = 0x1,        // a part of another hierarchy
        kNoMatrices = 0x2,          // keeps no matrix array of its own
        kUpdateModelling = 0x1000,  // writes each node's pose into its frame
        kUpdateLtms = 0x2000,       // the frames' world matrices follow (from their modelling matrices)
    };
    enum NodeFlags : int32_t {
        kPop = 0x1,   // a node without children: the next node hangs on the parent last pushed
        kPush = 0x2,  // a node whose subtree a sibling follows: its parent stays for that sibling
    };
    struct Node {
        int32_t id = -1;
        int32_t flags = 0;
        Frame* frame = nullptr;
    };
    static constexpr int kMaxNodes = 4096;

    // nullptr for no nodes or too many.
    static AnimHierarchy* Create(const std::vector<Node>& nodes, int32_t flags, int32_t keyframe_size);
    // A hierarchy with the same nodes (ids and flags, not frames).
    static AnimHierarchy* CreateFromHierarchy(const AnimHierarchy& other, int32_t flags, int32_t keyframe_size);
    void Destroy();

    int NumNodes() const { return static_cast<int>(nodes_.size()); }
    const Node& GetNode(int i) const { return nodes_[size_t(i)]; }
    // The node with this id, -1 when none.
    int IndexOf(int32_t id) const;
    // The nodes of the subtree of node i (itself included), by the push and pop walk.
    int SubtreeSize(int i) const;
    int32_t Flags() const { return flags_; }
    void SetFlags(int32_t flags) { flags_ = flags; }
    int32_t KeyframeSize() const { return keyframe_size_; }

    // The frame the hierarchy works from: its parent's world matrix places
    // the skeleton. Setting it also finds each node's frame (the frame of
    // the node's id at or below it); nodes without one keep none.
    Frame* GetFrame() const { return frame_; }
    void SetFrame(Frame* frame);

    // The animation played; nullptr clears it. False (and nothing changes)
    // for an animation of another node count. The time goes back to 0.
    bool SetCurrentAnim(const Animation* anim);
    const Animation* CurrentAnim() const { return anim_; }
    float CurrentTime() const { return time_; }
    // Times beyond the animation's ends wrap around its duration.
    void SetCurrentTime(float t);
    void AddTime(float dt);
    void SubTime(float dt);

    // Each node's pose: the interpolation of its two keyframes that bracket
    // the time (the first or last keyframe outside them), or what a blend left.
    const Quat& PoseRotation(int i) const { return poses_[size_t(i)].rotation; }
    V3d PoseTranslation(int i) const { return poses_[size_t(i)].translation; }
    void SetPose(int i, const Quat& q, V3d t);
    // This hierarchy's poses become the interpolation from `from` to `to` at
    // `alpha` (0 all `from`). False when the node counts differ.
    bool Blend(const AnimHierarchy& from, const AnimHierarchy& to, float alpha);

    // Node matrices from the poses, walking the push and pop flags.
    void UpdateMatrices();
    const std::vector<Matrix>& Matrices() const { return matrices_; }
    // Scales one node's matrix in its own space (a node scaled to zero
    // hides what is bound to it alone); lasts until the next update.
    void ScaleNode(int i, V3d scale);

private:
    struct Pose {
        Quat rotation;
        V3d translation;
    };
    // The bracket of one node's keyframes last used, and its slerp terms.
    struct Cursor {
        int k = 0;             // position in the node's key list of the earlier keyframe
        float theta = 0.0f;    // the angle between its rotations, once known
        float sin_theta = 0.0f;
        bool negate = false;   // the later rotation taken negated (shorter arc)
        bool slerp = false;
        bool known = false;
    };
    AnimHierarchy() = default;
    ~AnimHierarchy() = default;
    void Sample();
    void SampleNode(int i);

    std::vector<Node> nodes_;
    std::vector<Pose> poses_;
    std::vector<Cursor> cursors_;
    std::vector<Matrix> matrices_;
    int32_t flags_ = 0;
    int32_t keyframe_size_ = Keyframe::kSize;
    Frame* frame_ = nullptr;
    const Animation* anim_ = nullptr;
    float time_ = 0.0f;
};

// The hierarchy on this frame, else the first one held by a frame below it
// (depth first); nullptr when none.
AnimHierarchy* FindAnimHierarchy(Frame* frame);

// One matrix per bone of the skin: the matrix of the hierarchy node the bone
// follows (identity for a node the hierarchy does not have).
void SkinBoneMatrices(const Skin& skin, const AnimHierarchy& h, std::vector<Matrix>* bones);

}  // namespace kit
