// skeleton.cpp
#include "hgcontent/skeleton.h"

#include <cstdio>
#include <cstring>

#include "hgcontent/table_writer.h"
#include "models/anim_file.h"
#include "models/clump_stream.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/mathf.h"
#include "platform/paths.h"

namespace meshgen {

// Turns a depth-first list of bones into binding transforms, frames and skin matrices, and thins
// sampled poses into keyframe clips. The constructor chains each bone's local transform onto its
// parent's finished one, so a parent must come earlier in the list; World and BuildFrames lean on
// the same order. SkinnedClump joins the frames, the mesh and the inverse binding matrices, and
// the Write functions make the folders before saving and return false on failure.
Skeleton::Skeleton(std::vector<Bone> bones) : bones_(std::move(bones)) {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const Xf local{bones_[i].turn, bones_[i].offset};
        const int p = bones_[i].parent;
        bind_world_.push_back(p < 0 ? local : Then(local, bind_world_[size_t(p)]));
    }
}

int32_t Skeleton::Flags(int i) const {
    const int n = Count();
    int32_t f = 0;
    // Depth-first order puts a first child directly after its parent, so one look ahead is enough.
    // With parents -1, 0, 1, 0, bone 1 gets push only (bone 3 is a later sibling), while bones 2
    // and 3 get pop only.
    const bool has_child = i + 1 < n && bones_[size_t(i + 1)].parent == i;
    if (!has_child) f |= kit::AnimHierarchy::kPop;
    for (int j = i + 1; j < n; ++j)
        if (bones_[size_t(j)].parent == bones_[size_t(i)].parent) {
            f |= kit::AnimHierarchy::kPush;
            break;
        }
    return f;
}

std::vector<Xf> Skeleton::World(const std::vector<Xf>& local) const {
    std::vector<Xf> w(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        const int p = bones_[i].parent;
        w[i] = p < 0 ? local[i] : Then(local[i], w[size_t(p)]);
    }
    return w;
}

std::vector<Xf> Skeleton::BindLocal() const {
    std::vector<Xf> out;
    for (const Bone& b : bones_) out.push_back({b.turn, b.offset});
    return out;
}

kit::Frame* Skeleton::BuildFrames(std::vector<kit::Frame*>* bone_frames) const {
    kit::Frame* root = kit::Frame::Create();
    std::vector<kit::Frame*> frames;
    std::vector<kit::AnimHierarchy::Node> nodes;
    for (int i = 0; i < Count(); ++i) {
        kit::Frame* f = kit::Frame::Create();
        f->SetModelling(ToMatrix({bones_[size_t(i)].turn, bones_[size_t(i)].offset}));
        f->SetNodeId(NodeId(i));
        // The parent's frame is already in the list because parents come first. The extra root is
        // not in it, so frames[i] stays bone i.
        const int p = bones_[size_t(i)].parent;
        (p < 0 ? root : frames[size_t(p)])->AddChild(f);
        frames.push_back(f);
        nodes.push_back({NodeId(i), Flags(i), nullptr});
    }
    kit::AnimHierarchy* h = kit::AnimHierarchy::Create(nodes, 0, kit::Keyframe::kSize);
    frames[0]->SetHierarchy(h);
    h->SetFrame(frames[0]);
    if (bone_frames) *bone_frames = frames;
    return root;
}

std::vector<int32_t> Skeleton::BoneNodes() const {
    std::vector<int32_t> v;
    // These are node indices, not node ids: bone 3 gives 3, while NodeId(3) is 4.
    for (int i = 0; i < Count(); ++i) v.push_back(i);
    return v;
}

std::vector<kit::Matrix> Skeleton::InverseBinds() const {
    std::vector<kit::Matrix> v;
    for (const Xf& w : bind_world_) {
        kit::Matrix m = ToMatrix(Inverse(w));
        // Kept as a 4 x 4 matrix: the last column (0, 0, 0, 1).
        m.flags = 0;
        // Copies the bits of 1.0f, since an assignment would convert the value to the field's own
        // type.
        const float one = 1.0f;
        std::memcpy(&m.pad3, &one, 4);
        v.push_back(m);
    }
    return v;
}

namespace {

// Whether interpolating keys a and b reproduces sample s at fraction f.
bool Close(const Xf& a, const Xf& b, const Xf& s, float f) {
    Quat q;
    V3d t;
    kit::InterpolatePose(a.q, a.t, b.q, b.t, f, &q, &t);
    // For unit quaternions the dot product is the cosine of half the angle between them. Its sign
    // is dropped below because q and -q are the same turn.
    const float dot = q.x * s.q.x + q.y * s.q.y + q.z * s.q.z + q.w * s.q.w;
    const V3d d = t - s.t;
    // Within about half a degree and two millimetres.
    return hgm::fabs(dot) > 0.99999f && kit::Dot(d, d) < 4e-6f;
}

}  // namespace

kit::Animation* SampleClip(int frames, int nodes, const std::function<std::vector<Xf>(int frame)>& pose) {
    std::vector<std::vector<Xf>> samples;
    for (int k = 0; k < frames; ++k) samples.push_back(pose(k));
    std::vector<std::vector<kit::Keyframe>> node_keys(static_cast<size_t>(nodes));
    auto key = [&](int node, int k) {
        kit::Keyframe key;
        key.time = float(k) / kClipFps;
        key.rotation = samples[size_t(k)][size_t(node)].q;
        key.translation = samples[size_t(k)][size_t(node)].t;
        node_keys[size_t(node)].push_back(key);
    };
    for (int n = 0; n < nodes; ++n) {
        key(n, 0);
        // The last frame kept for this node; each node is thinned on its own, so nodes may end up
        // with different key times.
        int last = 0;
        for (int k = 1; k < frames - 1; ++k) {
            // Keep frame k when leaving it out would bend what lies between.
            bool skip = true;
            // Tests every sample dropped since the last key, not just frame k, so small errors
            // cannot add up. With last = 0 and k = 2, frames 1 and 2 are compared at 1/3 and 2/3
            // of the way from frame 0 to frame 3.
            for (int j = last + 1; j <= k && skip; ++j)
                skip = Close(samples[size_t(last)][size_t(n)], samples[size_t(k + 1)][size_t(n)],
                             samples[size_t(j)][size_t(n)], float(j - last) / float(k + 1 - last));
            if (!skip) {
                key(n, k);
                last = k;
            }
        }
        key(n, frames - 1);
    }
    return kit::Animation::CreateFromNodes(node_keys, ClipDuration(frames), 0);
}

std::string OutPath(const std::string& out, const std::string& game_path) {
    std::string p = game_path;
    for (char& c : p)
        if (c == '\\') c = '/';
    return out + "/" + p;
}

bool WriteClip(const kit::Animation* anim, const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) platform::MakeFolders(path.substr(0, slash));
    // A null animation is reported like a failed write.
    if (!anim || !models::anim_file_write(anim, path.c_str())) {
        ReportWriteFailure(path);
        return false;
    }
    return true;
}

bool WriteModel(kit::Clump* clump, const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) platform::MakeFolders(path.substr(0, slash));
    // Must run before the write, so that the file carries the flags.
    models::ClassifyFrameMatrices(clump->GetFrame());
    if (!models::write_dff_file(clump, path.c_str())) {
        ReportWriteFailure(path);
        return false;
    }
    return true;
}

kit::Clump* SkinnedClump(const Skeleton& skeleton, const MeshBuilder& mesh, float sphere_scale) {
    kit::Clump* clump = kit::Clump::Create();
    kit::Frame* root = skeleton.BuildFrames();
    clump->SetFrame(root);
    kit::Geometry* g = mesh.Build(sphere_scale);
    // Both lists run in bone order, so a bone number in the mesh's weights picks the matching node
    // and matrix.
    g->SetSkin(mesh.MakeSkin(skeleton.BoneNodes(), skeleton.InverseBinds()));
    kit::Atomic* a = kit::Atomic::Create();
    a->SetGeometry(g);
    g->Release();
    a->SetFrame(root);
    a->SetRenderer(kit::RenderPlugin{0x116, 0});
    clump->AddAtomic(a);
    return clump;
}

}  // namespace meshgen
