// The keyframe player: poses checked against ones worked out by hand,
// interpolation along the shorter arc, the push and pop walk, blending, time
// that wraps, the one keyframe order, and skins posed by a hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/world.h"

namespace {

using kit::AnimHierarchy;
using kit::Keyframe;
using kit::Quat;
using kit::V3d;

constexpr float kTol = 1e-5f;
const float kR = std::sqrt(0.5f);  // sin 45 = cos 45

void ExpectNear(V3d a, V3d b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

Keyframe Key(float time, Quat q, V3d t) {
    Keyframe k;
    k.time = time;
    k.rotation = q;
    k.translation = t;
    return k;
}

struct AnimDeleter {
    void operator()(kit::Animation* a) const { a->Destroy(); }
};
struct HierarchyDeleter {
    void operator()(AnimHierarchy* h) const { h->Destroy(); }
};
using AnimPtr = std::unique_ptr<kit::Animation, AnimDeleter>;
using HierarchyPtr = std::unique_ptr<AnimHierarchy, HierarchyDeleter>;

AnimPtr Make(const std::vector<std::vector<Keyframe>>& nodes, float duration) {
    std::string error;
    AnimPtr a(kit::Animation::CreateFromNodes(nodes, duration, 0, &error));
    EXPECT_TRUE(a) << error;
    return a;
}

// A chain: 0 -> 1 -> 2.
HierarchyPtr Chain() {
    return HierarchyPtr(AnimHierarchy::Create({{10, 0}, {11, 0}, {12, AnimHierarchy::kPop}}, 0, Keyframe::kSize));
}

TEST(KitAnim, QuaternionMatricesAndTheShorterArc) {
    const kit::Matrix id = kit::KeyframeMatrix({0, 0, 0, 1}, {});
    ExpectNear(id.right, {1, 0, 0});
    ExpectNear(id.up, {0, 1, 0});
    ExpectNear(id.at, {0, 0, 1});
    EXPECT_EQ(id.flags, kit::Matrix::kOrthonormal);

    // Halfway between a rotation and its negation is that rotation, not a
    // half turn the long way round.
    Quat q;
    V3d t;
    kit::InterpolatePose({0, 0, 0, 1}, {}, {0, 0, 0, -1}, {2, 4, 6}, 0.5f, &q, &t);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    ExpectNear(t, {1, 2, 3});

    // Identity to 90 degrees about x: halfway is 45 degrees (slerp, not lerp).
    const Quat x90 = kit::QuatFromAxisAngle({1, 0, 0}, 90);
    kit::InterpolatePose({0, 0, 0, 1}, {}, x90, {}, 0.5f, &q, &t);
    EXPECT_NEAR(q.x, std::sin(0.3926991f), kTol);
    EXPECT_NEAR(q.w, std::cos(0.3926991f), kTol);
    const kit::Matrix m = kit::KeyframeMatrix(q, {});
    ExpectNear(m.up, {0, kR, kR});

    // The kit's rotation convention: 90 degrees about z takes x to y.
    ExpectNear(kit::KeyframeMatrix(kit::QuatFromAxisAngle({0, 0, 1}, 90), {}).right, {0, 1, 0});
    // Concatenation: x90 first, then z90, takes y to z then z stays z.
    const Quat both = kit::QuatConcat(x90, kit::QuatFromAxisAngle({0, 0, 1}, 90));
    ExpectNear(kit::KeyframeMatrix(both, {}).up, {0, 0, 1});
    ExpectNear(kit::KeyframeMatrix(both, {}).right, {0, 1, 0});
}

TEST(KitAnim, ChainPoseMatchesTheHandWorkedMatrices) {
    const Quat none{0, 0, 0, 1};
    const Quat y90 = kit::QuatFromAxisAngle({0, 1, 0}, 90);
    const Quat z90 = kit::QuatFromAxisAngle({0, 0, 1}, 90);
    AnimPtr anim = Make({{Key(0, none, {0, 1, 0}), Key(1, y90, {0, 1, 0})},
                         {Key(0, none, {0, 0, 2}), Key(1, none, {0, 0, 2})},
                         {Key(0, z90, {1, 0, 0}), Key(1, z90, {1, 0, 0})}},
                        1.0f);
    HierarchyPtr h = Chain();
    ASSERT_TRUE(h->SetCurrentAnim(anim.get()));
    h->SetCurrentTime(0.5f);
    h->UpdateMatrices();
    const auto& m = h->Matrices();
    // Node 0 turned 45 degrees about y, 1 up.
    ExpectNear(m[0].pos, {0, 1, 0});
    ExpectNear(m[0].at, {kR, 0, kR});
    // Node 1: 2 along node 0's z.
    ExpectNear(m[1].pos, {2 * kR, 1, 2 * kR});
    // Node 2: 1 along node 1's x, its own axes turned 90 about z first.
    ExpectNear(m[2].pos, {2 * kR + kR, 1, 2 * kR - kR});
    ExpectNear(m[2].right, {0, 1, 0});
    ExpectNear(m[2].up, {-kR, 0, kR});
}

TEST(KitAnim, PushAndPopHangSiblingsOnTheirParent) {
    // 0 with children 1 (a leaf followed by a sibling) and 2 (the last leaf).
    HierarchyPtr h(AnimHierarchy::Create(
        {{1, 0}, {2, AnimHierarchy::kPush | AnimHierarchy::kPop}, {3, AnimHierarchy::kPop}}, 0, 36));
    EXPECT_EQ(h->SubtreeSize(0), 3);
    EXPECT_EQ(h->SubtreeSize(1), 1);
    const Quat none{0, 0, 0, 1};
    h->SetPose(0, kit::QuatFromAxisAngle({0, 0, 1}, 90), {5, 0, 0});
    h->SetPose(1, none, {1, 0, 0});
    h->SetPose(2, none, {0, 1, 0});
    h->UpdateMatrices();
    // Both children are placed by node 0 (x -> y), not node 2 by node 1.
    ExpectNear(h->Matrices()[1].pos, {5, 1, 0});
    ExpectNear(h->Matrices()[2].pos, {4, 0, 0});

    // A deeper tree: 0 -> {1 -> {2, 3}, 4}.
    HierarchyPtr t(AnimHierarchy::Create({{0, 0},
                                          {1, AnimHierarchy::kPush},
                                          {2, AnimHierarchy::kPush | AnimHierarchy::kPop},
                                          {3, AnimHierarchy::kPop},
                                          {4, AnimHierarchy::kPop}},
                                         0, 36));
    EXPECT_EQ(t->SubtreeSize(1), 3);
    for (int i = 0; i < 5; ++i) t->SetPose(i, none, {float(i), 0, 0});
    t->UpdateMatrices();
    EXPECT_FLOAT_EQ(t->Matrices()[3].pos.x, 0 + 1 + 3);
    EXPECT_FLOAT_EQ(t->Matrices()[4].pos.x, 0 + 4);
}

TEST(KitAnim, BracketingKeysForwardBackwardAndWrapping) {
    const Quat none{0, 0, 0, 1};
    AnimPtr anim = Make({{Key(0, none, {0, 0, 0}), Key(0.5f, none, {1, 0, 0}), Key(1.0f, none, {3, 0, 0}),
                          Key(2.0f, none, {3, 0, 0})}},
                        2.0f);
    HierarchyPtr h(AnimHierarchy::Create({{1, AnimHierarchy::kPop}}, 0, 36));
    ASSERT_TRUE(h->SetCurrentAnim(anim.get()));
    h->AddTime(0.75f);
    EXPECT_FLOAT_EQ(h->PoseTranslation(0).x, 2.0f);
    h->SubTime(0.5f);
    EXPECT_FLOAT_EQ(h->PoseTranslation(0).x, 0.5f);
    // Past the end the time wraps round the duration, both ways.
    h->AddTime(2.25f);  // 2.5 -> 0.5
    EXPECT_FLOAT_EQ(h->CurrentTime(), 0.5f);
    EXPECT_FLOAT_EQ(h->PoseTranslation(0).x, 1.0f);
    h->SubTime(1.0f);  // -0.5 -> 1.5
    EXPECT_FLOAT_EQ(h->CurrentTime(), 1.5f);
    EXPECT_FLOAT_EQ(h->PoseTranslation(0).x, 3.0f);
    // An animation of another node count is refused.
    HierarchyPtr two = Chain();
    EXPECT_FALSE(two->SetCurrentAnim(anim.get()));
}

TEST(KitAnim, BlendTakesTheWeightedPoseOfTwoHierarchies) {
    const Quat none{0, 0, 0, 1};
    AnimPtr a = Make({{Key(0, none, {0, 0, 0}), Key(1, none, {0, 0, 0})}}, 1);
    AnimPtr b = Make({{Key(0, kit::QuatFromAxisAngle({0, 1, 0}, 90), {4, 0, 0}),
                       Key(1, kit::QuatFromAxisAngle({0, 1, 0}, 90), {4, 0, 0})}},
                     1);
    HierarchyPtr from(AnimHierarchy::Create({{1, AnimHierarchy::kPop}}, 0, 36));
    HierarchyPtr to(AnimHierarchy::CreateFromHierarchy(*from, 0, 36));
    HierarchyPtr out(AnimHierarchy::CreateFromHierarchy(*from, 0, 36));
    from->SetCurrentAnim(a.get());
    to->SetCurrentAnim(b.get());
    ASSERT_TRUE(out->Blend(*from, *to, 0.25f));
    out->UpdateMatrices();
    ExpectNear(out->Matrices()[0].pos, {1, 0, 0});
    const float rad = 22.5f * 3.14159265f / 180.0f;
    ExpectNear(out->Matrices()[0].at, {std::sin(rad), 0, std::cos(rad)});
    HierarchyPtr other = Chain();
    EXPECT_FALSE(other->Blend(*from, *to, 0.5f));
}

TEST(KitAnim, KeyframeOrderIsFixedAndCheckedOnTheWayIn) {
    const Quat none{0, 0, 0, 1};
    AnimPtr a = Make({{Key(0, none, {}), Key(1, none, {}), Key(2, none, {})},
                      {Key(0, none, {}), Key(0.5f, none, {}), Key(1.5f, none, {}), Key(2, none, {})}},
                     2);
    const auto& k = a->Keys();
    ASSERT_EQ(k.size(), 7u);
    // First keys of nodes 0 and 1, then their second keys, then the rest by
    // the time they are needed: node 1's third (needed at 0.5), node 0's
    // third (at 1.0), node 1's fourth (at 1.5).
    const int prev[] = {-1, -1, 0, 1, 3, 2, 4};
    const float time[] = {0, 0, 1, 0.5f, 1.5f, 2, 2};
    for (size_t i = 0; i < k.size(); ++i) {
        EXPECT_EQ(k[i].previous, prev[i]) << i;
        EXPECT_EQ(k[i].time, time[i]) << i;
    }
    EXPECT_EQ(a->NumNodes(), 2);
    EXPECT_EQ(a->NodeKeys(1), (std::vector<int32_t>{1, 3, 4, 6}));

    // The same keyframes read back in that order index the same way; any
    // other order is refused.
    std::string error;
    AnimPtr back(kit::Animation::Create(k, 2, 0, &error));
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->NodeKeys(0), (std::vector<int32_t>{0, 2, 5}));
    auto refused = [&](std::vector<Keyframe> keys) {
        AnimPtr bad(kit::Animation::Create(std::move(keys), 2, 0, &error));
        return !bad;
    };
    std::vector<Keyframe> keys = k;
    keys[0].previous = 1;  // the first keyframe links onwards
    EXPECT_TRUE(refused(keys));
    keys = k;
    keys[5].previous = 5;  // a link to itself
    EXPECT_TRUE(refused(keys));
    keys = k;
    keys[5].previous = 0;  // two keyframes follow keyframe 0
    EXPECT_TRUE(refused(keys));
    keys = k;
    keys[4].time = 0.25f;  // earlier than the keyframe it follows
    EXPECT_TRUE(refused(keys));
    keys = k;
    keys[6].previous = -1;  // a first keyframe after the others
    EXPECT_TRUE(refused(keys));
    EXPECT_TRUE(refused({Key(-1, none, {})}));
    AnimPtr empty(kit::Animation::Create({}, 0, 0, &error));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->NumNodes(), 0);
}

TEST(KitAnim, HierarchyOnFramesPosesFramesAndSkins) {
    // A clump frame carrying node 0's frame, which carries node 1's.
    kit::Frame* root = kit::Frame::Create();
    root->SetModelling(kit::Translation({10, 0, 0}));
    kit::Frame* f0 = kit::Frame::Create();
    kit::Frame* f1 = kit::Frame::Create();
    root->AddChild(f0);
    f0->AddChild(f1);
    f0->SetNodeId(7);
    f1->SetNodeId(8);
    AnimHierarchy* h = AnimHierarchy::Create({{7, 0}, {8, AnimHierarchy::kPop}}, AnimHierarchy::kUpdateModelling, 36);
    f0->SetHierarchy(h);
    h->SetFrame(f0);
    EXPECT_EQ(h->GetNode(1).frame, f1);
    EXPECT_EQ(h->IndexOf(8), 1);
    EXPECT_EQ(h->IndexOf(9), -1);
    EXPECT_EQ(kit::FindAnimHierarchy(root), h);
    const Quat none{0, 0, 0, 1};
    h->SetPose(0, none, {0, 1, 0});
    h->SetPose(1, kit::QuatFromAxisAngle({0, 0, 1}, 90), {0, 1, 0});
    h->UpdateMatrices();
    // World space through the clump frame; the frames follow.
    ExpectNear(h->Matrices()[1].pos, {10, 2, 0});
    ExpectNear(f1->Ltm().pos, {10, 2, 0});
    ExpectNear(f1->Ltm().right, {0, 1, 0});

    // A skin of one vertex per bone: bone 0 follows node 1, bone 1 node 0.
    kit::Geometry* g = kit::Geometry::Create(2, 0, kit::Geometry::kPositions);
    g->GetMorphTarget(0).positions = {{1, 2, 0}, {0, 1, 0}};
    auto skin = std::make_unique<kit::Skin>();
    skin->bone_count = 2;
    skin->bone_indices = {0, 0, 0, 0, 1, 0, 0, 0};
    skin->weights = {1, 0, 0, 0, 1, 0, 0, 0};
    skin->bone_nodes = {1, 0};
    // Binding pose: node 1 at (0, 2, 0), node 0 at (0, 1, 0), no turns.
    skin->inverse_bind = {kit::Translation({0, -2, 0}), kit::Translation({0, -1, 0})};
    g->SetSkin(std::move(skin));
    std::vector<kit::Matrix> bones;
    kit::SkinBoneMatrices(*g->GetSkin(), *h, &bones);
    std::vector<V3d> pos, nrm;
    ASSERT_TRUE(kit::SkinVertices(*g, bones, &pos, &nrm));
    // The vertex 1 right of node 1 turns with it to 1 above it.
    ExpectNear(pos[0], {10, 3, 0});
    ExpectNear(pos[1], {10, 1, 0});
    // A node scaled to nothing pulls its vertices onto it.
    h->ScaleNode(1, {0, 0, 0});
    kit::SkinBoneMatrices(*g->GetSkin(), *h, &bones);
    ASSERT_TRUE(kit::SkinVertices(*g, bones, &pos, &nrm));
    ExpectNear(pos[0], {10, 2, 0});
    g->Release();
    root->DestroyHierarchy();
}

}  // namespace
