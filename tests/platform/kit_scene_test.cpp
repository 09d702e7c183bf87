// The kit's scene data without any device: matrices, frames, splines,
// picking, the frustum test and the order of worlds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/kit/camera.h"
#include "platform/kit/clump.h"
#include "platform/kit/collision.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/light.h"
#include "platform/kit/engine.h"
#include "platform/kit/raster.h"
#include "platform/kit/resources.h"
#include "platform/kit/spline.h"
#include "platform/kit/world.h"

namespace {

using kit::V3d;

// The tolerance is absolute and applies to each axis by itself, so points far from the origin need
// a larger one.
void ExpectNearPoint(V3d a, V3d b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(KitMath, RotationFollowsTheRightHand) {
    // A quarter turn about +y takes +z to +x, and a half turn about -y then
    // a heading h gives the forward vector (sin h, 0, -cos h).
    ExpectNearPoint(kit::TransformVector({0, 0, 1}, kit::Rotation({0, 1, 0}, 90)), {1, 0, 0});
    const float h = 0.5f;
    kit::Matrix m = kit::Rotation({0, -1, 0}, 180.0f);
    // Rotation takes degrees, hence the factor 180 / pi. PostConcat adds the heading after the
    // half turn: +z first becomes -z and is then swung by h.
    kit::Apply(&m, kit::Rotation({0, -1, 0}, h * 57.2957763671875f), kit::Combine::PostConcat);
    ExpectNearPoint(kit::TransformVector({0, 0, 1}, m), {std::sin(h), 0, -std::cos(h)});
}

TEST(KitMath, InverseUndoesAGeneralMatrix) {
    // Unequal scaling combined with a rotation rules out inverting by mere transposition, and the
    // position set afterwards has to be undone as well.
    kit::Matrix m = kit::Multiply(kit::Scaling({2, 3, 0.5f}), kit::Rotation({1, 2, 3}, 40));
    m.pos = {5, -6, 7};
    kit::Matrix inv;
    ASSERT_TRUE(kit::Invert(m, &inv));
    ExpectNearPoint(kit::TransformPoint(kit::TransformPoint({1, 2, 3}, m), inv), {1, 2, 3});
    // Flattening y to zero loses information, so no inverse exists and the call reports it.
    EXPECT_FALSE(kit::Invert(kit::Scaling({1, 0, 1}), &inv));
}

TEST(KitMath, OrthonormalClassification) {
    EXPECT_TRUE(kit::IsOrthonormal(kit::Rotation({1, 1, 0}, 33)));
    // The axes are still at right angles, but one has length 1.2.
    EXPECT_FALSE(kit::IsOrthonormal(kit::Scaling({1, 1.2f, 1})));
    EXPECT_FALSE(kit::IsOrthonormal(kit::Scaling({1, 1, -1})));  // mirrored
}

TEST(KitFrame, ChildWorldMatrixFollowsItsParent) {
    kit::Frame* root = kit::Frame::Create();
    kit::Frame* child = kit::Frame::Create();
    root->AddChild(child);
    child->Translate({0, 0, 2}, kit::Combine::Replace);
    root->Rotate({0, 1, 0}, 90, kit::Combine::Replace);
    // Asking here makes the child's world matrix current once, so the next check would catch one
    // that is kept and not refreshed after the parent moves.
    ExpectNearPoint(child->Ltm().pos, {2, 0, 0});
    // Moving the parent after the child was asked still moves the child.
    root->Translate({10, 0, 0}, kit::Combine::PostConcat);
    ExpectNearPoint(child->Ltm().pos, {12, 0, 0});
    // Pre-concatenation turns the child within its own space.
    child->Rotate({0, 0, 1}, 90, kit::Combine::PreConcat);
    ExpectNearPoint(child->Ltm().pos, {12, 0, 0});
    root->DestroyHierarchy();
}

TEST(KitFrame, ChildrenListTheLastAddedFirstAndRefuseCycles) {
    kit::Frame* root = kit::Frame::Create();
    kit::Frame* a = kit::Frame::Create();
    kit::Frame* b = kit::Frame::Create();
    root->AddChild(a);
    root->AddChild(b);
    std::vector<kit::Frame*> seen;
    // Returning true asks for the next child.
    root->ForAllChildren([&](kit::Frame* f) {
        seen.push_back(f);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<kit::Frame*>{b, a}));
    // `root` is already above `a`; accepting it as a child would make every walk through the
    // hierarchy endless.
    EXPECT_FALSE(a->AddChild(root));
    // The count includes the frame it is asked on.
    EXPECT_EQ(root->CountHierarchy(), 3);
    a->Destroy();  // only a goes
    EXPECT_EQ(root->CountHierarchy(), 2);
    root->DestroyHierarchy();
}

TEST(KitFrame, DestroyedFrameLeavesItsObjectsWithoutAFrame) {
    kit::Frame* f = kit::Frame::Create();
    kit::Light* l = kit::Light::Create(kit::Light::Type::Point);
    l->SetFrame(f);
    f->Destroy();
    // The frame clears the light's pointer on its way out. It does not own the light, which is
    // still destroyed separately.
    EXPECT_EQ(l->GetFrame(), nullptr);
    l->Destroy();
}

TEST(KitSpline, StartsAndEndsOnItsEndPoints) {
    auto s = kit::Spline::Create({{0, 0, 0}, {10, 5, 0}, {20, 0, 10}, {30, 0, 0}});
    ASSERT_TRUE(s);
    V3d p, t;
    s->FindPosition(0.0f, &p, &t);
    ExpectNearPoint(p, {0, 0, 0});
    s->FindPosition(1.0f, &p, &t);
    ExpectNearPoint(p, {30, 0, 0});
    // The tangent is the derivative: a small step agrees with it.
    V3d a, b;
    // The step is 0.001, so the difference times 1000 approximates the derivative. The curve bends
    // within the step, hence a tolerance of five percent of the tangent's length.
    s->FindPosition(0.4f, &a, &t);
    s->FindPosition(0.401f, &b, nullptr);
    ExpectNearPoint((b - a) * 1000.0f, t, 0.05f * kit::Length(t));
    // No points give no spline, so callers have to check the result.
    EXPECT_FALSE(kit::Spline::Create({}));
}

TEST(KitSpline, TwoPointsMakeAStraightLineAndAFrameAlongIt) {
    auto s = kit::Spline::Create({{0, 0, 0}, {0, 0, 10}});
    V3d p;
    s->FindPosition(0.5f, &p, nullptr);
    ExpectNearPoint(p, {0, 0, 5});
    // `at` follows the tangent and the given up vector settles the roll: (0, 1, 0) x (0, 0, 1) =
    // (1, 0, 0).
    kit::Matrix m = s->FindMatrix(0.5f, {0, 1, 0});
    ExpectNearPoint(m.at, {0, 0, 1});
    ExpectNearPoint(m.up, {0, 1, 0});
    ExpectNearPoint(m.right, {1, 0, 0});  // up x at
}

// A unit square in the x/y plane at z = 0, two triangles, one material.
kit::Geometry* Square() {
    kit::Geometry* g = kit::Geometry::Create(4, 2, kit::Geometry::kPositions);
    auto& p = g->GetMorphTarget(0).positions;
    // It reaches from -1 to 1 on both axes, so its sides are 2 long; the picking tests count on
    // these limits.
    p = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    // Counter-clockwise seen from +z, which gives the normal (0, 0, 1) that the hit test expects.
    g->Triangles()[0] = {{0, 1, 3}, 0};
    g->Triangles()[1] = {{0, 3, 2}, 0};
    kit::Material* m = kit::Material::Create();
    g->AddMaterial(m);
    m->Release();
    g->CalculateBoundingSphere();
    g->MarkChanged();
    // The caller owns the reference returned and has to release it.
    return g;
}

// The atomic shares the clump's frame, so moving that frame moves both. Unlike a transfer of
// ownership, the caller keeps its reference to `g` and can pass one geometry to several clumps.
// Atomics are appended to `atomics` in the order of the calls.
kit::Clump* ClumpAt(V3d pos, kit::Geometry* g, std::vector<kit::Atomic*>* atomics = nullptr) {
    kit::Clump* c = kit::Clump::Create();
    kit::Frame* f = kit::Frame::Create();
    f->Translate(pos, kit::Combine::Replace);
    c->SetFrame(f);
    kit::Atomic* a = kit::Atomic::Create();
    a->SetGeometry(g);
    a->SetFrame(f);
    c->AddAtomic(a);
    if (atomics) atomics->push_back(a);
    return c;
}

TEST(KitPicking, TriangleTestFollowsTheSegmentRules) {
    float t = -1;
    kit::Line l{{0.2f, 0.2f, 5}, {0.2f, 0.2f, -5}};
    EXPECT_TRUE(kit::LineTriangle(l, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &t));
    // t is the fraction of the segment: from z = 5 to -5 the plane z = 0 is met half way.
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    // Short of the plane, beside the triangle, and lying in its plane.
    EXPECT_FALSE(kit::LineTriangle({{0.2f, 0.2f, 5}, {0.2f, 0.2f, 1}}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &t));
    EXPECT_FALSE(kit::LineTriangle({{2, 2, 5}, {2, 2, -5}}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &t));
    EXPECT_FALSE(kit::LineTriangle({{-1, 0.2f, 0}, {2, 0.2f, 0}}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &t));
    // The shared edge of two triangles counts for both.
    EXPECT_TRUE(kit::LineTriangle({{0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &t));
    // (0.5, 0.5) lies exactly on the diagonal of both triangles. Counting it for each means that a
    // pick on a seam cannot slip through.
    EXPECT_TRUE(kit::LineTriangle({{0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, &t));
}

TEST(KitPicking, WorldReportsHitsInInsertionOrderNotByDistance) {
    kit::Geometry* g = Square();
    kit::World* w = kit::World::Create({{100, 100, 100}, {-100, -100, -100}});
    std::vector<kit::Atomic*> atomics;
    // Added far one first: it must still be reported first.
    kit::Clump* far = ClumpAt({0, 0, -10}, g, &atomics);
    kit::Clump* near = ClumpAt({0, 0, -2}, g, &atomics);
    kit::Clump* hidden = ClumpAt({0, 0, -5}, g, &atomics);
    // It stands in the line's path at z = -5, so only the missing collision flag keeps it out of
    // the results.
    hidden->Atomics()[0]->SetFlags(kit::Atomic::kRender);  // not collision tested
    w->AddClump(far);
    w->AddClump(near);
    w->AddClump(hidden);
    std::vector<kit::LineHit> hits;
    int n = w->ForAllAtomicIntersections({{0.5f, 0.2f, 0}, {0.5f, 0.2f, -20}}, [&](const kit::LineHit& h) {
        hits.push_back(h);
        return true;
    });
    // The return value counts the hits reported. t is the distance over the length 20: 10 / 20 =
    // 0.5 for the far square and 2 / 20 = 0.1 for the near one. A caller that wants the closest
    // hit must compare t itself.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].atomic, atomics[0]);
    EXPECT_EQ(hits[1].atomic, atomics[1]);
    EXPECT_NEAR(hits[0].t, 0.5f, 1e-5f);
    EXPECT_NEAR(hits[1].t, 0.1f, 1e-5f);
    ExpectNearPoint(hits[1].point, {0.5f, 0.2f, -2});
    ExpectNearPoint(hits[1].normal, {0, 0, 1});
    // The sphere query sees the same atomics in the same order.
    std::vector<kit::Atomic*> touched;
    // Takes the same segment and tests it against bounding spheres only, so the callback gets
    // atomics and no hit points.
    w->ForAllAtomicsIntersectingSphere({{0.5f, 0.2f, 0}, {0.5f, 0.2f, -20}}, [&](kit::Atomic* a) {
        touched.push_back(a);
        return true;
    });
    EXPECT_EQ(touched, (std::vector<kit::Atomic*>{atomics[0], atomics[1]}));
    // A callback that stops after the first hit stops the query.
    n = w->ForAllAtomicIntersections({{0.5f, 0.2f, 0}, {0.5f, 0.2f, -20}}, [](const kit::LineHit&) { return false; });
    // The hit whose callback returned false is counted as well.
    EXPECT_EQ(n, 1);
    // Moving a clump moves its hits.
    near->GetFrame()->Translate({50, 0, 0}, kit::Combine::PostConcat);
    hits.clear();
    w->ForAllAtomicIntersections({{0.5f, 0.2f, 0}, {0.5f, 0.2f, -20}}, [&](const kit::LineHit& h) {
        hits.push_back(h);
        return true;
    });
    // Only the far square is left on the line, so the query used the frame's new position.
    EXPECT_EQ(hits.size(), 1u);
    // All three atomics share `g`, and the test's own reference to it is released last.
    for (kit::Clump* c : {far, near, hidden}) c->Destroy();
    w->Destroy();
    g->Release();
}

TEST(KitPicking, RotatedAndScaledAtomicsAreHitWhereTheyStand) {
    kit::Geometry* g = Square();
    std::vector<kit::Atomic*> atomics;
    kit::Clump* c = ClumpAt({0, 0, 0}, g, &atomics);
    // Turned to face +x and doubled: the square now spans z -2..2 at x = 5.
    c->GetFrame()->SetModelling(kit::Multiply(kit::Scaling({2, 2, 2}), kit::Rotation({0, 1, 0}, 90)));
    // Post-concatenation moves the finished shape by 5 in world units; applied before the scaling
    // the offset would be doubled, and the rotation would turn it.
    c->GetFrame()->Translate({5, 0, 0}, kit::Combine::PostConcat);
    // z = 1.5 lies outside the square's own limit of 1 but inside the doubled 2, while 2.5 below
    // misses. The hit point comes back in world space.
    int n = kit::ForAllAtomicIntersections({{0, 0, 1.5f}, {10, 0, 1.5f}}, atomics[0], [&](const kit::LineHit& h) {
        ExpectNearPoint(h.point, {5, 0, 1.5f});
        return true;
    });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(kit::ForAllAtomicIntersections({{0, 0, 2.5f}, {10, 0, 2.5f}}, atomics[0],
                                             [](const kit::LineHit&) { return true; }),
              0);
    c->Destroy();
    g->Release();
}

// A camera on a frame of its own looking along -z from `eye` (right axis -x, up +y).
kit::Camera* CameraDownZ(V3d eye, kit::V2d window, float near, float far) {
    kit::Camera* cam = kit::Camera::Create();
    kit::Frame* f = kit::Frame::Create();
    cam->SetFrame(f);
    cam->SetViewWindow(window);
    cam->SetNearClipPlane(near);
    cam->SetFarClipPlane(far);
    kit::Matrix m;
    m.right = {-1, 0, 0};
    m.at = {0, 0, -1};
    m.pos = eye;
    // The frame is placed after the camera was attached, which works because the camera refers to
    // it and keeps no copy of its position.
    f->SetModelling(m);
    return cam;
}

// The camera leaves its frame alive, so the frame is fetched first and destroyed second.
void DestroyCamera(kit::Camera* cam) {
    kit::Frame* f = cam->GetFrame();
    cam->Destroy();
    f->Destroy();
}

TEST(KitCamera, PixelRayRunsFromNearToFarThroughThePixel) {
    kit::Camera* cam = CameraDownZ({0, 10, 0}, {0.7f, 0.525f}, 0.5f, 1200);
    // The ray needs a raster, whose size turns pixels into fractions of the view window.
    kit::Raster* r = kit::Raster::Create(1024, 768, kit::RasterType::Camera);
    cam->SetRaster(r);
    kit::Line centre = cam->CalcPixelRay({512, 384});
    ExpectNearPoint(centre.start, {0, 10, -0.5f});
    // The tolerance is wider because rounding grows with the distance of 1200.
    ExpectNearPoint(centre.end, {0, 10, -1200}, 1e-2f);
    // The right edge of the picture is 0.7 to the right at distance 1.
    kit::Line edge = cam->CalcPixelRay({1024, 384});
    // The ray starts on the near plane, where 0.7 * 0.5 = 0.35. Right in the picture is +x in the
    // world, although the camera's own right axis points to -x.
    ExpectNearPoint(edge.start, {0.35f, 10, -0.5f});
    kit::Line top = cam->CalcPixelRay({512, 0});
    // Pixel row 0 is the top, so it lies higher by 0.525 * 0.5 = 0.2625.
    ExpectNearPoint(top.start, {0, 10 + 0.2625f, -0.5f});
    DestroyCamera(cam);
    r->Destroy();
}

TEST(KitCamera, FrustumTestSortsSpheres) {
    kit::Camera* cam = CameraDownZ({0, 0, 0}, {1, 1}, 1, 100);
    using R = kit::Camera::FrustumResult;
    EXPECT_EQ(cam->FrustumTestSphere({{0, 0, -50}, 1}), R::Inside);
    EXPECT_EQ(cam->FrustumTestSphere({{0, 0, 50}, 1}), R::Outside);     // behind
    EXPECT_EQ(cam->FrustumTestSphere({{0, 0, -200}, 10}), R::Outside);  // beyond far
    EXPECT_EQ(cam->FrustumTestSphere({{0, 0, -100}, 5}), R::Boundary);  // across far
    // 45 degrees to each side at view window 1: x = 50 at z = -50 is the edge.
    EXPECT_EQ(cam->FrustumTestSphere({{60, 0, -50}, 5}), R::Outside);
    EXPECT_EQ(cam->FrustumTestSphere({{50, 0, -50}, 5}), R::Boundary);
    EXPECT_EQ(cam->FrustumTestSphere({{40, 0, -50}, 5}), R::Inside);
    DestroyCamera(cam);
}

TEST(KitWorld, KeepsInsertionOrderAndMovesObjectsBetweenWorlds) {
    kit::World* a = kit::World::Create({});
    kit::World* b = kit::World::Create({});
    std::vector<kit::Light*> lights;
    for (auto t : {kit::Light::Type::Spot, kit::Light::Type::Ambient, kit::Light::Type::Point}) {
        lights.push_back(kit::Light::Create(t));
        a->AddLight(lights.back());
    }
    EXPECT_EQ(a->Lights(), lights);
    // An object is in one world at a time: adding it to `b` takes it out of `a`, and the others
    // keep their order.
    b->AddLight(lights[1]);
    EXPECT_EQ(a->Lights(), (std::vector<kit::Light*>{lights[0], lights[2]}));
    EXPECT_EQ(lights[1]->GetWorld(), b);
    lights[0]->Destroy();  // leaves its world on the way
    EXPECT_EQ(a->Lights(), (std::vector<kit::Light*>{lights[2]}));
    // Destroying a world does not destroy its lights; it only clears their link to it. That is why
    // they are destroyed one by one below.
    a->Destroy();
    EXPECT_EQ(lights[2]->GetWorld(), nullptr);
    b->Destroy();
    lights[1]->Destroy();
    lights[2]->Destroy();
}

TEST(KitClump, AtomicsListTheLastAddedFirst) {
    kit::Clump* c = kit::Clump::Create();
    kit::Atomic* a = kit::Atomic::Create();
    kit::Atomic* b = kit::Atomic::Create();
    c->AddAtomic(a);
    c->AddAtomic(b);
    // The opposite of a world's order, so code that walks both must not assume one rule.
    EXPECT_EQ(c->Atomics(), (std::vector<kit::Atomic*>{b, a}));
    b->Destroy();
    EXPECT_EQ(c->Atomics(), (std::vector<kit::Atomic*>{a}));
    c->Destroy();
}

TEST(KitGeometry, MeshesGroupTrianglesByMaterialAndSkipBadOnes) {
    kit::Geometry* g = kit::Geometry::Create(4, 4, kit::Geometry::kPositions);
    for (int i = 0; i < 2; ++i) {
        kit::Material* m = kit::Material::Create();
        g->AddMaterial(m);
        m->Release();
    }
    // The last number of each triangle is its material. Mesh 0 gets 1 2 3 only, since the other
    // triangle names vertex 9 of four and is left out; mesh 1 gets the first and third triangles
    // in their original order.
    g->Triangles() = {{{0, 1, 2}, 1}, {{1, 2, 3}, 0}, {{0, 2, 3}, 1}, {{0, 1, 9}, 0}};
    // Needed after writing to the triangles directly, because the meshes are derived from them.
    g->MarkChanged();
    const auto& meshes = g->Meshes();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].indices, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(meshes[1].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    g->Release();
}

TEST(KitGeometry, TransformScalesTheBoundingSphere) {
    kit::Geometry* g = Square();
    // Copied before the call, because Transform changes the sphere in place.
    const float r = g->GetMorphTarget(0).bounding_sphere.radius;
    g->Transform(kit::Scaling({3, 3, 3}));
    EXPECT_NEAR(g->GetMorphTarget(0).bounding_sphere.radius, 3 * r, 1e-4f);
    g->Release();
}

TEST(KitAtomic, LevelOfDetailPicksByScaledDistance) {
    kit::Geometry* g0 = Square();
    kit::Geometry* g2 = Square();
    kit::Atomic* a = kit::Atomic::Create();
    a->SetGeometry(g0);
    ASSERT_TRUE(a->SetLodGeometry(2, g2));
    // The level is the whole part of distance times scale: 5 gives 0.5 and level 0, 25 gives 2.5
    // and level 2.
    a->Lod()->scale = 0.1f;
    EXPECT_EQ(a->GeometryForDistance(5), g0);    // level 0
    EXPECT_EQ(a->GeometryForDistance(25), g2);   // level 2
    EXPECT_EQ(a->GeometryForDistance(15), nullptr);  // level 1 has none: not drawn
    EXPECT_EQ(a->GeometryForDistance(1e6f), nullptr);  // clamped to level 9
    a->Destroy();
    g0->Release();
    g2->Release();
}

TEST(KitSkin, VerticesFollowTheirWeightedBones) {
    kit::Geometry* g = Square();
    auto skin = std::make_unique<kit::Skin>();
    skin->bone_count = 2;
    // Four vertices with four influences each, so influence k of vertex v is at v * 4 + k. Unused
    // influences keep weight 0.
    skin->bone_indices.assign(16, 0);
    skin->weights.assign(16, 0.0f);
    for (int v = 0; v < 4; ++v) {
        skin->bone_indices[v * 4 + 1] = 1;
        // The two lower vertices follow bone 0 alone; the upper two are shared evenly by both
        // bones.
        skin->weights[v * 4] = v < 2 ? 1.0f : 0.5f;
        skin->weights[v * 4 + 1] = v < 2 ? 0.0f : 0.5f;
    }
    skin->inverse_bind = {kit::Matrix::Identity(), kit::Translation({0, -1, 0})};
    g->SetSkin(std::move(skin));
    // Bone 1 sits at y = 1 in the binding; posed, it moves up by 4.
    std::vector<kit::Matrix> bones = {kit::Matrix::Identity(), kit::Translation({0, 5, 0})};
    std::vector<V3d> pos, nrm;
    ASSERT_TRUE(kit::SkinVertices(*g, bones, &pos, &nrm));
    ExpectNearPoint(pos[0], {-1, -1, 0});
    // Bone 0 leaves y at 1. Bone 1 first takes it to its own space, 1 - 1 = 0, and then to 5. Half
    // of each gives 0.5 + 2.5 = 3.
    ExpectNearPoint(pos[3], {1, 1 + 2, 0});  // half way between staying and moving by 4
    bones.pop_back();
    // The skin needs a matrix for each of its two bones, so a shorter list is refused.
    EXPECT_FALSE(kit::SkinVertices(*g, bones, &pos, &nrm));
    g->Release();
}

}  // namespace

namespace {

TEST(KitResources, InstancedCopiesStayWithinTheArena) {
    kit::Geometry* a = Square();
    kit::Geometry* b = Square();
    int builds = 0;
    // Stands in for a vertex build of 600 bytes and counts how often it is called, which is how
    // the test tells a kept copy from a new one.
    auto build = [&](std::vector<uint8_t>* out) {
        ++builds;
        out->assign(600, 0);
    };
    // Room for one copy of 600 bytes but not for two, which would need 1200.
    kit::ResourcesSetArenaSize(1000);
    kit::InstanceVertices(a, 2, build);
    kit::InstanceVertices(a, 2, build);  // kept: no second build
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(kit::ResourcesBytesInUse(), 600u);
    kit::InstanceVertices(b, 2, build);  // a, drawn least recently, gives way
    EXPECT_EQ(kit::ResourcesBytesInUse(), 600u);
    // The copy taken away is emptied in the geometry itself, so drawing `a` again would mean
    // building it again.
    EXPECT_TRUE(a->GetRenderCache().vertices.empty());
    kit::InstanceVertices(b, 2, build);
    EXPECT_EQ(builds, 2);
    b->MarkChanged();  // a change makes the copy stale
    kit::InstanceVertices(b, 2, build);
    EXPECT_EQ(builds, 3);
    a->Release();
    b->Release();  // a geometry going away takes its copy with it
    EXPECT_EQ(kit::ResourcesBytesInUse(), 0u);
    kit::ResourcesSetArenaSize(0);
}

}  // namespace
