// frame.h -- frames: the kit's tree of placements.
//
// A frame carries a modelling matrix relative to its parent and answers its
// world matrix (the modelling matrices from the root down), computed when
// asked and kept until the frame or one above it moves. Children are kept as
// a list whose head is the child added last, so a reader that adds frames in
// file order ends with siblings in reverse order, as the model files expect.
//
// Atomics, lights and cameras hang on frames (FrameObject). A frame also
// carries user data: named arrays of integers, reals or strings, which the
// models use to mark special parts.
//
// A frame may stand for a node of an animation hierarchy (its node id) and
// hold the hierarchy of a skeleton whose root it is; it also keeps the data
// of the kit's older frame-animation scheme that model files may carry.
//
// Frames are created and destroyed explicitly; a clump destroys its own
// hierarchy. Destroying a frame leaves the objects that hung on it without
// a frame and destroys the animation hierarchy it holds.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/math.h"

namespace kit {

class AnimHierarchy;
class Frame;

struct UserDataArray {
    enum class Format : int32_t { Int = 1, Real = 2, String = 3 };
    std::string name;  // may be empty
    Format format = Format::Int;
    std::vector<int32_t> ints;
    std::vector<float> reals;
    std::vector<std::optional<std::string>> strings;  // nullopt: a null string

    int Count() const;
};

// One sequence of the older frame-animation scheme: carried, never played.
struct FrameSequence {
    struct Interpolator {
        int32_t start_key = 0;
        int32_t end_key = 0;
        float time = 0.0f;
    };
    std::string name;
    int32_t key_type = 1;      // 1: keys of 3 reals, 2: keys of 4 reals
    std::vector<float> keys;   // 3 or 4 reals a key
    std::vector<Interpolator> interpolators;

    int KeyWidth() const { return key_type == 2 ? 4 : 3; }
};
struct FrameSequences {
    int32_t value = -1;       // the frame's sequence value
    bool present = false;     // the frame has sequences (the lists below)
    int32_t second_value = 0;
    int32_t first_count = 0;  // how many of `list` belong to the first list
    std::vector<FrameSequence> list;
};

// Anything that sits on a frame: atomics, lights, cameras.
class FrameObject {
public:
    Frame* GetFrame() const { return frame_; }
    // Hangs the object on a frame (nullptr takes it off).
    void SetFrame(Frame* frame);

protected:
    FrameObject() = default;
    virtual ~FrameObject();
    FrameObject(const FrameObject&) = delete;
    FrameObject& operator=(const FrameObject&) = delete;

private:
    friend class Frame;
    Frame* frame_ = nullptr;
};

class Frame {
public:
    static Frame* Create();
    // Destroys this frame alone: it leaves its parent, its children become
    // roots of their own, its objects lose their frame.
    void Destroy();
    // Destroys this frame and every frame below it.
    void DestroyHierarchy();

    Frame* Parent() const { return parent_; }
    Frame* FirstChild() const { return child_; }
    Frame* NextSibling() const { return next_; }
    Frame* Root();
    // Makes `child` the first child of this frame, taking it from any
    // parent it had. Refuses (false) a frame that is this one or above it.
    bool AddChild(Frame* child);
    // Takes this frame from its parent (it becomes a root).
    void Detach();
    // Children in list order; the callback returns false to stop.
    void ForAllChildren(const std::function<bool(Frame*)>& fn);
    // This frame and every frame below it, depth first, parents before children.
    void ForHierarchy(const std::function<void(Frame*)>& fn);
    int CountHierarchy();

    const Matrix& Modelling() const { return modelling_; }
    void SetModelling(const Matrix& m, Combine how = Combine::Replace);
    void Translate(V3d t, Combine how);
    void Rotate(V3d axis, float degrees, Combine how);
    void Scale(V3d s, Combine how);
    // The world matrix.
    const Matrix& Ltm();
    // The frame or one above it moved since the world matrix was last made.
    bool IsDirty() const { return dirty_; }
    // Counts the times the world matrix was made anew.
    uint32_t LtmVersion() const { return ltm_version_; }

    // Objects hanging on this frame, in the order they were hung.
    const std::vector<FrameObject*>& Objects() const { return objects_; }

    std::vector<UserDataArray>& UserData() { return user_data_; }
    const std::vector<UserDataArray>& UserData() const { return user_data_; }

    // The animation-hierarchy node this frame stands for, -1 for none.
    int32_t NodeId() const { return node_id_; }
    void SetNodeId(int32_t id) { node_id_ = id; }
    // The hierarchy held by this frame (a skeleton's root). Setting one
    // takes it over, destroying any held before.
    AnimHierarchy* Hierarchy() const { return hierarchy_; }
    void SetHierarchy(AnimHierarchy* h);

    FrameSequences& Sequences() { return sequences_; }
    const FrameSequences& Sequences() const { return sequences_; }

private:
    friend class FrameObject;
    Frame() = default;
    ~Frame();
    void MarkDirty();

    Frame* parent_ = nullptr;
    Frame* child_ = nullptr;
    Frame* next_ = nullptr;
    Matrix modelling_;
    Matrix ltm_;
    bool dirty_ = true;
    uint32_t ltm_version_ = 0;
    std::vector<FrameObject*> objects_;
    std::vector<UserDataArray> user_data_;
    int32_t node_id_ = -1;
    AnimHierarchy* hierarchy_ = nullptr;
    FrameSequences sequences_;
};

}  // namespace kit
