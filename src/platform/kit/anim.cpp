// anim.cpp -- keyframes, animations, hierarchies and the keyframe player.
#include "platform/kit/anim.h"

#include <algorithm>

#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/mathf.h"
#include "platform/kit/kit_local.h"

namespace kit {

// ---------------------------------------------------------------------------
// Quaternions and keyframes

Quat QuatFromAxisAngle(V3d axis, float degrees) {
    const V3d a = Normalize(axis);
    // Half the angle in radians, since pi/360 is half of pi/180: 90 degrees gives about 0.785, so
    // the sine and the cosine are both about 0.707.
    const float half = degrees * (hgm::kPiF / 360.0f);
    const float s = hgm::sin(half);
    return {a.x * s, a.y * s, a.z * s, hgm::cos(half)};
}

Quat QuatConcat(const Quat& first, const Quat& then) {
    // The product is taken as `then` times `first`, the order in which the right-hand rotation
    // acts first. Swapping the two would reverse the order of the turns.
    const Quat& a = then;
    const Quat& b = first;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The formulas hold for a unit quaternion; nothing here normalises q, yet the result is flagged
// orthonormal. Each row is where one axis ends up: a quarter turn about z, (0, 0, 0.707, 0.707),
// gives right = (0, 1, 0).
Matrix KeyframeMatrix(const Quat& q, V3d t) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix m;
    m.right = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)};
    m.up = {2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)};
    m.at = {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)};
    m.pos = t;
    m.flags = Matrix::kOrthonormal;
    return m;
}

namespace {

float Dot4(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat Neg(const Quat& q) { return {-q.x, -q.y, -q.z, -q.w}; }

// Rotations this close take the straight line: the arc is too short for
// the sine of its angle to divide by.
constexpr float kSlerpLimit = 0.999f;

Quat Weighted(const Quat& a, float wa, const Quat& b, float wb) {
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}
Quat Lerp(const Quat& a, const Quat& b, float f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
}
V3d LerpV(V3d a, V3d b, float f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f}; }

// The slerp weights of fraction f over an arc of angle theta.
Quat Slerp(const Quat& a, const Quat& b, float theta, float sin_theta, float f) {
    // The two weights are 1 and 0 at f = 0, and 0 and 1 at f = 1. Halfway along a 90 degree arc
    // both are about 0.707, which keeps the result at unit length. sin_theta must not be zero, so
    // callers come here only below kSlerpLimit.
    const float wa = hgm::sin((1.0f - f) * theta) / sin_theta;
    const float wb = hgm::sin(f * theta) / sin_theta;
    return Weighted(a, wa, b, wb);
}

}  // namespace

void InterpolatePose(const Quat& qa, V3d ta, const Quat& qb, V3d tb, float f, Quat* q, V3d* t) {
    *t = LerpV(ta, tb, f);
    // q and -q are the same rotation, so a negative dot product means the long way round. Negating
    // one end turns -0.8 into 0.8 and takes the shorter arc.
    float d = Dot4(qa, qb);
    Quat b = qb;
    if (d < 0.0f) {
        b = Neg(b);
        d = -d;
    }
    if (d < kSlerpLimit) {
        const float theta = hgm::acos(d);
        *q = Slerp(qa, b, theta, hgm::sin(theta), f);
    } else {
        *q = Lerp(qa, b, f);
    }
}

// ---------------------------------------------------------------------------
// Animations

namespace {

using local::Fail;

}  // namespace

Animation* Animation::Create(std::vector<Keyframe> keys, float duration, int32_t flags, std::string* error) {
    // The caller owns the result and frees it with Destroy; the destructor is private.
    Animation* a = new Animation;
    a->keys_ = std::move(keys);
    a->duration_ = duration;
    a->flags_ = flags;
    if (!a->Index(error)) {
        delete a;
        return nullptr;
    }
    return a;
}

bool Animation::Index(std::string* error) {
    // Written as a negated comparison so that NaN fails too; the keyframe times below are tested
    // the same way.
    if (!(duration_ >= 0.0f)) return Fail(error, "the duration is negative or not a number");
    // The leading run of unlinked keyframes sets the node count. Links of -1, -1, 0, 1, 2 give two
    // nodes, with key lists {0, 2, 4} and {1, 3}.
    size_t n = 0;
    while (n < keys_.size() && keys_[n].previous == -1) ++n;
    // An empty list passes and makes an animation of zero nodes.
    if (!keys_.empty() && n == 0) return Fail(error, "the first keyframe links to another");
    node_keys_.assign(n, {});
    // The node of each keyframe, and which keyframes already have a successor.
    std::vector<int32_t> node_of(keys_.size(), -1);
    std::vector<uint8_t> followed(keys_.size(), 0);
    for (size_t k = 0; k < keys_.size(); ++k) {
        const float t = keys_[k].time;
        if (!(t >= 0.0f)) return Fail(error, "a keyframe time is negative or not a number");
        if (k < n) {
            node_of[k] = int32_t(k);
            node_keys_[k].push_back(int32_t(k));
            continue;
        }
        const int32_t p = keys_[k].previous;
        // The link must point backwards, so node_of is already filled in for p. A further -1 after
        // the leading run is refused here as well.
        if (p < 0 || size_t(p) >= k) return Fail(error, "a keyframe links to no earlier keyframe");
        // One successor per keyframe makes each node's keyframes a single chain. Together with the
        // time check below, this puts every node's key list in time order, which SampleNode's
        // search relies on. Equal times are allowed.
        if (followed[size_t(p)]) return Fail(error, "two keyframes link to the same keyframe");
        if (t < keys_[size_t(p)].time) return Fail(error, "a keyframe is earlier than the one it follows");
        followed[size_t(p)] = 1;
        node_of[k] = node_of[size_t(p)];
        node_keys_[size_t(node_of[k])].push_back(int32_t(k));
    }
    return true;
}

Animation* Animation::CreateFromNodes(const std::vector<std::vector<Keyframe>>& node_keys, float duration,
                                      int32_t flags, std::string* error) {
    struct Entry {
        float needed;  // the time of the keyframe it follows
        int node;
        int index;     // position in the node's list
    };
    std::vector<Entry> later;
    for (size_t node = 0; node < node_keys.size(); ++node) {
        const auto& list = node_keys[node];
        if (list.empty()) {
            Fail(error, "a node has no keyframe");
            return nullptr;
        }
        // Starts at 2 because the first two keyframes of each node are placed separately below.
        // Each one is needed once playback reaches the keyframe before it.
        for (size_t i = 2; i < list.size(); ++i) later.push_back({list[i - 1].time, int(node), int(i)});
    }
    // The sort must be stable: with node times 0, 1, 1, 2 the last two entries are both needed at
    // 1, and they must stay in list order for `put` to link them correctly.
    std::stable_sort(later.begin(), later.end(), [](const Entry& a, const Entry& b) {
        return a.needed < b.needed || (a.needed == b.needed && a.node < b.node);
    });
    std::vector<Keyframe> keys;
    // Where each node's latest keyframe went.
    std::vector<int32_t> last(node_keys.size(), -1);
    // Appends one keyframe and links it to the last one placed for its node, replacing whatever
    // link the caller's copy held. A node's keyframes must therefore be put in their list order.
    auto put = [&](int node, int index) {
        Keyframe k = node_keys[size_t(node)][size_t(index)];
        k.previous = last[size_t(node)];
        last[size_t(node)] = int32_t(keys.size());
        keys.push_back(k);
    };
    for (size_t node = 0; node < node_keys.size(); ++node) put(int(node), 0);
    for (size_t node = 0; node < node_keys.size(); ++node)
        if (node_keys[node].size() > 1) put(int(node), 1);
    for (const Entry& e : later) put(e.node, e.index);
    // Create checks the finished list again, so bad times in the input are reported there.
    return Create(std::move(keys), duration, flags, error);
}

void Animation::Destroy() { delete this; }

// ---------------------------------------------------------------------------
// Hierarchies

AnimHierarchy* AnimHierarchy::Create(const std::vector<Node>& nodes, int32_t flags, int32_t keyframe_size) {
    if (nodes.empty() || nodes.size() > size_t(kMaxNodes)) return nullptr;
    AnimHierarchy* h = new AnimHierarchy;
    h->nodes_ = nodes;
    // Frame pointers are dropped from the copy; SetFrame finds them for this hierarchy.
    for (Node& n : h->nodes_) n.frame = nullptr;
    h->flags_ = flags;
    h->keyframe_size_ = keyframe_size;
    // The per-node arrays get their size here and keep it, so one node index serves them all.
    h->poses_.resize(nodes.size());
    h->cursors_.resize(nodes.size());
    h->matrices_.resize(nodes.size());
    return h;
}

AnimHierarchy* AnimHierarchy::CreateFromHierarchy(const AnimHierarchy& other, int32_t flags,
                                                  int32_t keyframe_size) {
    return Create(other.nodes_, flags, keyframe_size);
}

void AnimHierarchy::Destroy() { delete this; }

int AnimHierarchy::IndexOf(int32_t id) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].id == id) return int(i);
    return -1;
}

int AnimHierarchy::SubtreeSize(int i) const {
    if (i < 0 || i >= NumNodes()) return 0;
    // depth counts the branches still open. The node's own push flag is left out, as it concerns a
    // sibling outside the subtree. For a root with two leaf children flagged push|pop and pop,
    // depth goes 1, 2, 1, 0 and the size is 3.
    int depth = (nodes_[size_t(i)].flags & kPop) ? 0 : 1;
    int j = i + 1;
    for (; depth > 0 && j < NumNodes(); ++j) {
        if (nodes_[size_t(j)].flags & kPush) ++depth;
        if (nodes_[size_t(j)].flags & kPop) --depth;
    }
    return j - i;
}

void AnimHierarchy::SetFrame(Frame* frame) {
    frame_ = frame;
    // Old links go first, so nodes with no match under the new frame, or a null frame, are left
    // with none.
    for (Node& n : nodes_) n.frame = nullptr;
    if (!frame) return;
    frame->ForHierarchy([&](Frame* f) {
        if (f->NodeId() < 0) return;
        // The first frame visited with a given id keeps the node; later ones with the same id are
        // ignored.
        for (Node& n : nodes_)
            if (n.id == f->NodeId() && !n.frame) n.frame = f;
    });
}

bool AnimHierarchy::SetCurrentAnim(const Animation* anim) {
    // SampleNode looks up a key list for every node of the hierarchy, so the counts must agree.
    if (anim && anim->NumNodes() != NumNodes()) return false;
    anim_ = anim;
    time_ = 0.0f;
    // The cached brackets and slerp terms belong to the previous animation. With a null animation,
    // Sample does nothing and the poses stay as they were.
    for (Cursor& c : cursors_) c = Cursor{};
    Sample();
    return true;
}

namespace {

float Wrap(float t, float duration) {
    // A zero duration pins the time at 0 and keeps fmod from dividing by zero.
    if (!(duration > 0.0f)) return 0.0f;
    // A time equal to the duration is kept, so the last pose can be shown. With a duration of 2,
    // 2.5 becomes 0.5, 4 becomes 0 and -0.5 becomes 1.5.
    if (t > duration) return hgm::fmod(t, duration);
    if (t < 0.0f) {
        const float r = duration - hgm::fmod(-t, duration);
        return r > duration ? duration : r;
    }
    return t;
}

}  // namespace

void AnimHierarchy::SetCurrentTime(float t) {
    time_ = anim_ ? Wrap(t, anim_->Duration()) : t;
    Sample();
}

void AnimHierarchy::AddTime(float dt) { SetCurrentTime(time_ + dt); }
void AnimHierarchy::SubTime(float dt) { SetCurrentTime(time_ - dt); }

void AnimHierarchy::Sample() {
    if (!anim_) return;
    for (int i = 0; i < NumNodes(); ++i) SampleNode(i);
}

void AnimHierarchy::SampleNode(int i) {
    const std::vector<int32_t>& list = anim_->NodeKeys(i);
    const std::vector<Keyframe>& keys = anim_->Keys();
    Pose& p = poses_[size_t(i)];
    const int n = int(list.size());
    // A lone keyframe has no bracket, and the clamp below needs at least two.
    if (n == 1) {
        p.rotation = keys[size_t(list[0])].rotation;
        p.translation = keys[size_t(list[0])].translation;
        return;
    }
    Cursor& c = cursors_[size_t(i)];
    // The search starts from the last bracket, so steady playback moves few steps; the second loop
    // walks back after a wrap or a step backwards. With keys at 0, 1 and 3, time 1 picks k = 1,
    // and any later time stays there.
    int k = std::clamp(c.k, 0, n - 2);
    while (k + 2 < n && keys[size_t(list[size_t(k + 1)])].time <= time_) ++k;
    while (k > 0 && keys[size_t(list[size_t(k)])].time > time_) --k;
    const Keyframe& a = keys[size_t(list[size_t(k)])];
    const Keyframe& b = keys[size_t(list[size_t(k + 1)])];
    // The acos and sine are computed only when the bracket changes, not on every sample.
    if (!c.known || c.k != k) {
        // A new bracket: the arc between its rotations, once.
        c.k = k;
        c.known = true;
        float d = Dot4(a.rotation, b.rotation);
        c.negate = d < 0.0f;
        if (c.negate) d = -d;
        c.slerp = d < kSlerpLimit;
        if (c.slerp) {
            c.theta = hgm::acos(d);
            c.sin_theta = hgm::sin(c.theta);
        }
    }
    // The division is reached only when a.time < time_ < b.time, so keyframes sharing a time never
    // divide by zero. Keys at 0.5 and 1.5 with time 0.75 give f = 0.25; at or past the later key f
    // stays 1.
    float f = 1.0f;
    if (time_ <= a.time) f = 0.0f;
    else if (time_ < b.time) f = (time_ - a.time) / (b.time - a.time);
    const Quat qb = c.negate ? Neg(b.rotation) : b.rotation;
    p.rotation = c.slerp ? Slerp(a.rotation, qb, c.theta, c.sin_theta, f) : Lerp(a.rotation, qb, f);
    p.translation = LerpV(a.translation, b.translation, f);
}

void AnimHierarchy::SetPose(int i, const Quat& q, V3d t) {
    if (i < 0 || i >= NumNodes()) return;
    // Lasts until the animation is next sampled, which overwrites every pose. The matrices follow
    // only at UpdateMatrices.
    poses_[size_t(i)] = {q, t};
}

bool AnimHierarchy::Blend(const AnimHierarchy& from, const AnimHierarchy& to, float alpha) {
    if (from.NumNodes() != NumNodes() || to.NumNodes() != NumNodes()) return false;
    for (size_t i = 0; i < poses_.size(); ++i) {
        // Built in a local first, so either source may be this hierarchy itself.
        Pose p;
        InterpolatePose(from.poses_[i].rotation, from.poses_[i].translation, to.poses_[i].rotation,
                        to.poses_[i].translation, alpha, &p.rotation, &p.translation);
        poses_[i] = p;
    }
    return true;
}

void AnimHierarchy::UpdateMatrices() {
    // The skeleton hangs where node 0's frame hangs, else on the hierarchy's frame.
    Matrix root = Matrix::Identity();
    // If node 0's frame has no parent, the root stays identity.
    if (!nodes_.empty() && nodes_[0].frame) {
        if (Frame* parent = nodes_[0].frame->Parent()) root = parent->Ltm();
    } else if (frame_) {
        root = frame_->Ltm();
    }
    const bool write_frames = flags_ & kUpdateModelling;
    std::vector<Matrix> stack;
    stack.reserve(16);
    Matrix parent = root;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Matrix local = KeyframeMatrix(poses_[i].rotation, poses_[i].translation);
        matrices_[i] = Multiply(local, parent);
        // The frame gets the matrix relative to its parent, not the accumulated one.
        if (write_frames && nodes_[i].frame) nodes_[i].frame->SetModelling(local);
        const int32_t f = nodes_[i].flags;
        // Push comes before pop: a leaf with both flags saves its parent and takes it straight
        // back, so the next node becomes its sibling.
        if (f & kPush) stack.push_back(parent);
        if (f & kPop) {
            if (stack.empty()) {
                // The last leaf normally pops with nothing pushed; any node after such a pop would
                // hang on the root.
                parent = root;
            } else {
                parent = stack.back();
                stack.pop_back();
            }
        } else {
            // Without a pop, the next node is this one's child.
            parent = matrices_[i];
        }
    }
}

void AnimHierarchy::ScaleNode(int i, V3d scale) {
    if (i < 0 || i >= NumNodes()) return;
    // The scale is applied before the node's own matrix, hence in its own space. Matrices already
    // computed for nodes below it do not change.
    matrices_[size_t(i)] = Multiply(Scaling(scale), matrices_[size_t(i)]);
}

AnimHierarchy* FindAnimHierarchy(Frame* frame) {
    AnimHierarchy* found = nullptr;
    if (frame)
        frame->ForHierarchy([&](Frame* f) {
            if (!found) found = f->Hierarchy();
        });
    return found;
}

void SkinBoneMatrices(const Skin& skin, const AnimHierarchy& h, std::vector<Matrix>* bones) {
    // A negative bone count gives an empty list.
    bones->assign(size_t(std::max(skin.bone_count, 0)), Matrix::Identity());
    for (size_t b = 0; b < bones->size(); ++b) {
        // A bone beyond the end of bone_nodes follows the node of its own index: with bone_nodes
        // {4, 2} and three bones, bone 2 follows node 2.
        const int32_t node = b < skin.bone_nodes.size() ? skin.bone_nodes[b] : int32_t(b);
        if (node >= 0 && node < h.NumNodes()) (*bones)[b] = h.Matrices()[size_t(node)];
    }
}

}  // namespace kit
