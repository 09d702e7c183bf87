// Static meshes, the trees (their kinds and files, the tree chunk with its
// draws, level of detail and fade, the draw order, line queries) and the
// world skirt (its pieces, its placement, the hidden flag).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "env_fixture.h"
#include "hgcontent/world_gen.h"
#include "platform/gfx/device.h"
#include "platform/kit/clump.h"
#include "platform/kit/geometry.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "util/random_draws.h"
#include "world/collideable.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/model_link.h"
#include "world/scenery_switches.h"
#include "world/skirt.h"
#include "world/static_mesh.h"
#include "world/trees.h"
#include "world/world_format.h"

namespace {

using worldtest::EnvTest;

// A clump of one atomic: a quad of two triangles with the given materials.
kit::Clump* QuadClump(int materials, std::vector<int> triangle_materials, bool normals = true) {
    // The quad has four vertices whatever the list holds, so an empty triangle_materials gives a
    // geometry with no triangles. Material indices are not checked against the materials count,
    // which lets a caller build a triangle that names an unlisted material.
    auto* g = kit::Geometry::Create(4, int(triangle_materials.size()),
                                    kit::Geometry::kPositions | kit::Geometry::kTextured |
                                        (normals ? kit::Geometry::kNormals : 0u));
    kit::MorphTarget& m = g->GetMorphTarget(0);
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
    if (normals) m.normals.assign(4, {0, 0, 1});
    else m.normals.clear();
    g->TexCoords(0) = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (size_t i = 0; i < triangle_materials.size(); ++i) {
        kit::Triangle& t = g->Triangles()[i];
        // Even triangles take corners 0, 1, 2 and odd ones 0, 2, 3, so two entries cover the quad
        // and a third lies over the first again.
        t.vertex[0] = 0, t.vertex[1] = uint16_t(1 + i % 2), t.vertex[2] = uint16_t(2 + i % 2);
        t.material = uint16_t(triangle_materials[i]);
    }
    for (int i = 0; i < materials; ++i) {
        kit::Material* mat = kit::Material::Create();
        g->AddMaterial(mat);
        // Creation gave this function a reference and AddMaterial took another. Dropping ours
        // leaves the geometry as the holder, so destroying the clump frees the material and lets
        // go of its texture.
        mat->Release();
    }
    kit::Atomic* a = kit::Atomic::Create();
    a->SetGeometry(g);
    // As with the materials, the atomic now holds the geometry. The caller owns the returned clump
    // and ends the whole chain with Destroy.
    g->Release();
    kit::Clump* c = kit::Clump::Create();
    c->AddAtomic(a);
    return c;
}

TEST(StaticMeshes, AGeometryFlattensIntoVerticesAndOneGroupPerMaterial) {
    // Triangles 0 and 2 name material 1 and triangle 1 names material 0, so the groups have to
    // gather triangles that are not neighbours in the list.
    kit::Clump* c = QuadClump(2, {1, 0, 1});
    std::unique_ptr<StaticMesh> m = MakeStaticMesh(c);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->VertexCount(), 4);
    EXPECT_EQ(m->vertices[2].y, 2.0f);
    EXPECT_EQ(m->vertices[2].nz, 1.0f);
    EXPECT_EQ(m->vertices[0].v, 1.0f);
    ASSERT_EQ(m->GroupCount(), 2);
    // Group 0 gets triangle 1, the odd one, as 0, 2, 3. Group 1 gets triangles 0 and 2, both 0, 1,
    // 2, in their first order. The doubled triangle is kept.
    EXPECT_EQ(m->groups[0].indices, (std::vector<uint16_t>{0, 2, 3}));
    EXPECT_EQ(m->groups[1].indices, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
    // SetNormals overwrites the normal of every vertex: the quad came with (0, 0, 1), so both ny
    // and nz have to change.
    m->SetNormals({0, 1, 0});
    EXPECT_EQ(m->vertices[3].ny, 1.0f);
    EXPECT_EQ(m->vertices[3].nz, 0.0f);
    c->Destroy();  // the mesh keeps its own copy
    EXPECT_EQ(m->vertices[1].x, 1.0f);
}

TEST(StaticMeshes, AGroupHoldsItsMaterialsTextureUntilTheMeshGoes) {
    kit::Clump* c = QuadClump(1, {0, 0});
    kit::Raster* r = kit::Raster::Create(4, 4, kit::RasterType::Texture);
    kit::Texture* t = kit::Texture::Create(r);
    c->Atomics().front()->GetGeometry()->GetMaterial(0)->SetTexture(t);
    // One reference is the test's own from Create, the other is the material's.
    EXPECT_EQ(t->RefCount(), 2);
    std::unique_ptr<StaticMesh> m = MakeStaticMesh(c);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->groups[0].texture, t);
    // The mesh group adds a third reference. Destroying the clump then drops the material's,
    // leaving 2, and resetting the mesh drops the group's, leaving the test's own for the last
    // Release.
    EXPECT_EQ(t->RefCount(), 3);
    c->Destroy();
    EXPECT_EQ(t->RefCount(), 2);
    m.reset();
    EXPECT_EQ(t->RefCount(), 1);
    t->Release();
}

// MakeStaticMesh answers null for a null clump, a clump without atomics, a geometry without
// normals or triangles, and a vertex index out of range. The caller still owns the clump after a
// refusal and destroys it here.
TEST(StaticMeshes, MissingPartsGiveNoMesh) {
    EXPECT_EQ(MakeStaticMesh(nullptr), nullptr);
    kit::Clump* empty = kit::Clump::Create();
    EXPECT_EQ(MakeStaticMesh(empty), nullptr);
    empty->Destroy();
    kit::Clump* no_normals = QuadClump(1, {0}, false);
    EXPECT_EQ(MakeStaticMesh(no_normals), nullptr);
    no_normals->Destroy();
    kit::Clump* no_triangles = QuadClump(1, {});
    EXPECT_EQ(MakeStaticMesh(no_triangles), nullptr);
    no_triangles->Destroy();
    kit::Clump* stray = QuadClump(1, {0});
    stray->Atomics().front()->GetGeometry()->Triangles()[0].vertex[2] = 4;  // past the last vertex
    EXPECT_EQ(MakeStaticMesh(stray), nullptr);
    stray->Destroy();
    kit::Clump* unlisted = QuadClump(1, {0, 3});  // a triangle naming no listed material is left out
    std::unique_ptr<StaticMesh> m = MakeStaticMesh(unlisted);
    ASSERT_NE(m, nullptr);
    // Triangle 0 names material 0 and gives three indices. Triangle 1 names material 3 where one
    // material is listed, so it is dropped without failing the mesh.
    EXPECT_EQ(m->groups[0].indices.size(), 3u);
    unlisted->Destroy();
}

// The world's model reader as a test sets it: every path asked for is kept;
// every model reads as a quad but trees' levels 1 and 3, which do not.
std::vector<std::string> g_asked;
// The fifth character from the end is the one before ".dff", so "Oak_3.dff" gives '3'. The folder
// test matters because "world_skirt1.dff" also ends in a 1 and must still read. The path is
// recorded before the answer is chosen, so failed reads count too.
kit::Clump* FakeRead(const char* path) {
    g_asked.push_back(path);
    const std::string p = path;
    const char level = p[p.size() - 5];
    const bool tree = p.find("\\trees\\") != std::string::npos;
    return tree && (level == '1' || level == '3') ? nullptr : QuadClump(1, {0, 0});
}

class Trees : public EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        // The list is a global that outlives a test, so it is emptied before the reader goes in.
        // Tests that check the number of paths rely on starting from zero.
        g_asked.clear();
        models_ = std::make_unique<worldtest::SceneryModels>(FakeRead);
    }
    void TearDown() override {
        // The teardown runs in the reverse order of SetUp: the model reader goes first, while the
        // environment beneath it still stands.
        models_.reset();
        EnvTest::TearDown();
    }

    // Farmland of 2 x 2 patches with these tree records.
    void LoadTrees(const std::vector<wld::TreeRecord>& trees) {
        // The trees go through the real route: a plan is encoded to a world file and loaded back.
        // An empty list still marks the trees as loaded, which lets a test add its own by hand. A
        // failed ASSERT_TRUE returns from this helper, not from the test that called it.
        worldgen::Plan plan = worldgen::SampleFarmland(2, 8);
        plan.trees = trees;
        WriteWorld("models\\trees.wld", worldgen::Encode(plan));
        ASSERT_TRUE(LoadEnvironment("models\\trees.wld"));
    }
    static wld::TreeRecord Record(float x, float z, int kind) {
        wld::TreeRecord r;
        r.x = x, r.z = z, r.kind = kind;
        return r;
    }

    std::unique_ptr<worldtest::SceneryModels> models_;
};

TEST_F(Trees, EveryKindReadsItsFiveLevelsAndItsTexture) {
    InitTrees();
    EXPECT_TRUE(TreesReady());
    // The files are read kind by kind with the levels inside, so a path's index is kind * 5 +
    // level. Index 5 * 11 + 2 = 57 is therefore level 2 of kind 11.
    ASSERT_EQ(g_asked.size(), size_t(kTreeKindCount * kTreeLevels));
    EXPECT_EQ(g_asked[0], "models\\trees\\Oak_0.dff");
    EXPECT_EQ(g_asked[4], "models\\trees\\Oak_4.dff");
    EXPECT_EQ(g_asked[5 * 11 + 2], "models\\trees\\Lompop_2.dff");
    EXPECT_EQ(g_asked.back(), "models\\trees\\oak_damage_4.dff");
    for (int k = 0; k < kTreeKindCount; ++k) {
        ASSERT_NE(TreeMesh(k, 0), nullptr) << k;
        EXPECT_EQ(TreeMesh(k, 1), nullptr) << k;  // a missing level stays empty
        EXPECT_NE(TreeMesh(k, 4), nullptr) << k;
        // The quad's own normals are (0, 0, 1), so finding (0, 1, 0) shows that InitTrees replaced
        // them after reading.
        for (const StaticMeshVertex& v : TreeMesh(k, 2)->vertices) {
            EXPECT_EQ(v.nx, 0.0f);
            EXPECT_EQ(v.ny, 1.0f);  // lit as the ground under it
            EXPECT_EQ(v.nz, 0.0f);
        }
    }
    // Kinds and levels count from zero, so 24 and 5 are the first values past the end. Both give
    // null rather than a read outside the table.
    EXPECT_EQ(TreeMesh(24, 0), nullptr);
    EXPECT_EQ(TreeMesh(0, 5), nullptr);
    const gfx::Material& m = TreeMaterial();
    EXPECT_EQ(m.diffuse, (gfx::ColorValue{0.75f, 0.75f, 0.75f, 1.0f}));
    EXPECT_EQ(m.ambient, (gfx::ColorValue{1, 1, 1, 1}));
    EXPECT_EQ(m.specular, (gfx::ColorValue{0, 0, 0, 1}));
    ShutdownTrees();
    EXPECT_FALSE(TreesReady());
    EXPECT_EQ(TreeMesh(0, 0), nullptr);
}

// The scale is drawn before a record is checked. A bad record thus uses up its number, and the
// trees after it keep the same scales whether or not it is accepted.
TEST_F(Trees, EachRecordDrawsItsScaleInOrderAndBadRecordsAreLeftOutAfterTheirDraw) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    seed_random_draws(1);  // the kit's generator gives 41, 18467, 6334, 26500, 19169, ...
    SetTreesShown(false);  // drawn or not, the draws are the same
    LoadTrees({Record(10, 20, 3), Record(30, 40, -1), Record(50, 60, 24), Record(nan, 5, 0), Record(200, 300, 7),
               Record(-5, 10, 1)});
    // Six records make six draws, though three of them are left out: kind -1, kind 24 and the NaN
    // position. The record at x = -5 is kept, since being off the land is no reason to refuse it.
    EXPECT_EQ(g_random_draws.kit, 6);
    EXPECT_TRUE(TreesLoaded());
    ASSERT_EQ(TreeCount(), 3);
    // Newest first: the last good record heads the list.
    const Tree* last = FirstTree();
    const Tree* second = last->next;
    const Tree* first = second->next;
    EXPECT_EQ(first->kind, 3);
    // The first draw is 41, so the scale is 1 + 0.041 * 0.05 = 1.00205.
    EXPECT_EQ(first->scale, 1.0f + float(41 % 1000) * 0.001f * 0.05f);
    EXPECT_EQ(second->kind, 7);
    // Kind 7 is the fifth record and gets the fifth draw: 19169 % 1000 = 169, a scale of 1.00845.
    // Had the bad records not drawn, it would have got 18467 and a scale of 1.02335. The largest
    // remainder, 999, gives 1.04995, hence the bound below 1.05.
    EXPECT_EQ(second->scale, 1.0f + float(19169 % 1000) * 0.001f * 0.05f);
    EXPECT_GE(second->scale, 1.0f);
    EXPECT_LT(second->scale, 1.05f);
    // The foot on the ground, the patch under it; off the patches none.
    float ground;
    EnvironmentLand()->HeightField().GetHeight(10.0f, 20.0f, &ground);
    EXPECT_EQ(first->position.y, ground);
    EXPECT_EQ(first->patch, EnvironmentLand()->Patch(0, 0));
    EXPECT_EQ(second->patch, EnvironmentLand()->Patch(1, 1));
    EXPECT_EQ(last->patch, nullptr);
    // This is the sphere at the foot that line queries test. The radius does not follow the tree's
    // scale, and its square is stored beside it, so the two must change together.
    EXPECT_EQ(first->Root().radius, 3.0f);
    EXPECT_EQ(first->Root().radius_squared, 9.0f);
    EXPECT_EQ(first->TypeMask(), collide::kTree);
    // A reset clears them, and a world's trees replace the last world's.
    ResetEnvironment();
    EXPECT_EQ(TreeCount(), 0);
    EXPECT_FALSE(TreesLoaded());
}

TEST_F(Trees, DetailAndFadeFollowTheDistance) {
    LoadTrees({});
    ASSERT_TRUE(TreesLoaded());
    TerrainPatch shown;
    shown.visible = 1;
    // With the starting settings the fade is the squared distance over 225 (15 squared), kept
    // between 0.02 and 1. At 1 unit, 1 / 225 is about 0.004 and is raised to 0.02; at 5 it is 25 /
    // 225. Level 4 is the nearest detail and level 0 the farthest. A distance of exactly 100 still
    // gets level 3.
    const struct {
        float distance;
        float fade;
        int level;
    } cases[] = {
        {1.0f, 0.02f, 4},           {5.0f, 25.0f / 225.0f, 4}, {10.0f, 100.0f / 225.0f, 4}, {15.0f, 1.0f, 4},
        {20.0f, 1.0f, 4},           {50.0f, 1.0f, 4},          {60.0f, 1.0f, 3},             {100.0f, 1.0f, 3},
        {100.5f, 1.0f, 2},          {300.0f, 1.0f, 1},         {400.5f, 1.0f, 0},
    };
    std::vector<Tree*> trees;
    for (const auto& c : cases) {
        // A new Tree joins the shared list by itself, which is how UpdateTrees finds it; the
        // vector here just keeps pointers for the checks. The patch must be set by hand, as a tree
        // without one is not shown.
        trees.push_back(new Tree({c.distance, 0.0f, 0.0f}, 1.0f, 0));
        trees.back()->patch = &shown;
    }
    SetEnvironmentCameraPosition(0.0f, 0.0f, 0.0f);
    UpdateTrees();
    for (size_t i = 0; i < trees.size(); ++i) {
        EXPECT_EQ(trees[i]->visible, 1) << cases[i].distance;
        EXPECT_FLOAT_EQ(trees[i]->fade, cases[i].fade) << cases[i].distance;
        EXPECT_EQ(trees[i]->level, cases[i].level) << cases[i].distance;
        EXPECT_EQ(trees[i]->distance_squared, cases[i].distance * cases[i].distance);
    }
    // Farthest first.
    const std::vector<Tree*>& drawn = TreeDrawList();
    ASSERT_EQ(drawn.size(), trees.size());
    // The trees were made nearest first, so the draw list has to be their exact reverse. Trees
    // that fade are blended over what lies behind them, which needs the far ones drawn first.
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], trees[trees.size() - 1 - i]);
    // The console's floor and distance.
    g_tree_detail_floor = 0.5f;
    // The setting is a squared distance: 400 means 20 units. The tree at 20 thus reaches 400 / 400
    // = 1, the one at 15 gets 225 / 400 = 0.5625, and the one at 1 falls to the new floor of 0.5.
    g_tree_detail_distance = 400.0f;
    UpdateTrees();
    EXPECT_FLOAT_EQ(trees[0]->fade, 0.5f);
    EXPECT_FLOAT_EQ(trees[4]->fade, 1.0f);   // exactly at the distance
    EXPECT_FLOAT_EQ(trees[3]->fade, 225.0f / 400.0f);
}

TEST_F(Trees, TheHideNearDistanceHidesNearTreesAndLeavesTheOthersAsTheyWere) {
    LoadTrees({});
    TerrainPatch shown;
    shown.visible = 1;
    Tree* a = new Tree({10.0f, 0.0f, 0.0f}, 1.0f, 0);
    Tree* b = new Tree({50.0f, 0.0f, 0.0f}, 1.0f, 0);
    a->patch = b->patch = &shown;
    SetEnvironmentCameraPosition(0.0f, 0.0f, 0.0f);
    UpdateTrees();
    ASSERT_FLOAT_EQ(a->fade, 100.0f / 225.0f);
    // The camera moves on: a is 100 away, b 40.
    g_tree_detail_distance = kTreeHideNearDistance;
    // Seen from x = -90, a is 100 units away and b is 140, so both stay visible. The usual rule
    // would have raised a's fade to 1 at that range; the old 100 / 225 shows that it was not
    // worked out again.
    SetEnvironmentCameraPosition(-90.0f, 0.0f, 0.0f);
    UpdateTrees();
    EXPECT_EQ(b->visible, 1);
    EXPECT_EQ(a->visible, 1);
    EXPECT_FLOAT_EQ(a->fade, 100.0f / 225.0f);  // kept
    // The camera now stands on a, with b 40 units off. Both fall inside the hiding range, so both
    // flags clear and the draw list ends up empty.
    SetEnvironmentCameraPosition(10.0f, 0.0f, 0.0f);
    UpdateTrees();
    EXPECT_EQ(a->visible, 0);
    EXPECT_EQ(b->visible, 0);  // 40 away, within 75
    EXPECT_TRUE(TreeDrawList().empty());
}

TEST_F(Trees, OnlyTreesOnVisiblePatchesAreDrawnAndTheSwitchStopsEverything) {
    LoadTrees({});
    TerrainPatch shown, culled;
    shown.visible = 1;
    culled.visible = 0;
    Tree* on = new Tree({20.0f, 0.0f, 0.0f}, 1.0f, 0);
    Tree* off = new Tree({30.0f, 0.0f, 0.0f}, 1.0f, 0);
    Tree* nowhere = new Tree({40.0f, 0.0f, 0.0f}, 1.0f, 0);
    Tree* left_out = new Tree({50.0f, 0.0f, 0.0f}, 1.0f, 0);
    on->patch = left_out->patch = &shown;
    off->patch = &culled;
    // Exclusion acts on the draw list alone: the tree still gets its visible flag from the patch
    // but is not listed. Code that reads visible must not take it to mean drawn.
    left_out->excluded = 1;
    UpdateTrees();
    EXPECT_EQ(TreeDrawList(), std::vector<Tree*>{on});
    EXPECT_EQ(off->visible, 0);
    EXPECT_EQ(nowhere->visible, 0);
    EXPECT_EQ(left_out->visible, 1);
    // Switched off: nothing moves and nothing is drawn.
    SetTreesShown(false);
    // An update that ran would clear the visible flag now that the patch is culled. The flag
    // staying at 1 shows that UpdateTrees returns before touching any tree.
    on->patch = &culled;
    UpdateTrees();
    EXPECT_EQ(on->visible, 1);
    const uint64_t draws = dev_->Stats().draws;
    RenderTrees();
    EXPECT_EQ(dev_->Stats().draws, draws);
    // RenderTrees has to leave before its state setup, not merely skip the draws, so alpha testing
    // is still off.
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::AlphaTestEnable), 0u);
}

TEST_F(Trees, LinesStopAtTheSphereAtTheFootWhateverIsShown) {
    LoadTrees({Record(100, 100, 0), Record(150, 100, 5)});
    SetTreesShown(false);
    const Tree* far = FirstTree();       // at x 150
    const Tree* near = far->next;        // at x 100
    const KitV3d foot = near->position;
    // Expected hits are in list order, newest tree first, not in order along the line. The far
    // tree therefore comes before the near one although the line starts on the near side. The 2.9
    // and 3.1 cases sit on either side of the sphere's radius of 3.
    const struct {
        const char* what;
        KitV3d a, b;
        std::vector<const Tree*> hit;
    } cases[] = {
        {"through both", {90, foot.y + 1, 100}, {160, foot.y + 1, 100}, {far, near}},
        {"2.9 to the side", {102.9f, foot.y, 90}, {102.9f, foot.y, 110}, {near}},
        {"3.1 to the side", {103.1f, foot.y, 90}, {103.1f, foot.y, 110}, {}},
        // The test is the line's: a short probe on the line through a tree meets it.
        {"short, on the line", {40, foot.y + 1, 100}, {43, foot.y + 1, 100}, {far, near}},
    };
    for (const auto& c : cases) {
        // The hits live in storage shared by all queries, and each query starts it afresh: the
        // expected counts run 2, 1, 0, 2. Read the hits before asking again.
        Collideable::FindAllAgainstLine(&c.a, &c.b, collide::kTree);
        ASSERT_EQ(Collideable::HitCount(), int(c.hit.size())) << c.what;
        for (int i = 0; i < Collideable::HitCount(); ++i) {
            EXPECT_EQ(Collideable::Hit(i).owner, c.hit[size_t(i)]) << c.what;
            // A hit reports the tree's own position, not the point where the line enters the
            // sphere. The line at 2.9 to the side still gives x = 100.
            EXPECT_EQ(Collideable::Hit(i).x, c.hit[size_t(i)]->position.x) << c.what;
            EXPECT_EQ(Collideable::Hit(i).y, c.hit[size_t(i)]->position.y) << c.what;
        }
    }
    const KitV3d a{90, foot.y + 1, 100}, b{160, foot.y + 1, 100};
    // The same line that met both trees finds nothing under another type mask, so the mask is what
    // picks the trees out.
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&a, &b, collide::kDivider));
}

TEST_F(Trees, TheSkirtReadsItsFourPiecesAndTurnsThemOntoTheMapCentre) {
    SkirtClass skirt;
    ASSERT_EQ(g_asked.size(), 4u);
    EXPECT_EQ(g_asked[0], "models\\World\\world_skirt1.dff");
    EXPECT_EQ(g_asked[3], "models\\World\\world_skirt4.dff");
    for (int i = 0; i < SkirtClass::kPieces; ++i) ASSERT_NE(skirt.Piece(i), nullptr);
    for (const StaticMeshVertex& v : skirt.Piece(0)->vertices) EXPECT_EQ(v.nz, 1.0f);
    EXPECT_FALSE(skirt.IsHidden());
    // A quarter turn about x carries the models' up (+z) to the world's up.
    const DeviceMatrix m = SkirtClass::Placement();
    // Vectors are rows here, so _32 is what z adds to y. A normal of (0, 0, 1), as the pieces
    // carry, comes out as (0, 1, 0), and _23 = -1 sends y to -z.
    EXPECT_NEAR(m._32, 1.0f, 1e-6f);  // z goes to y
    EXPECT_NEAR(m._23, -1.0f, 1e-6f);
    EXPECT_EQ(m._41, 0.0f);  // no land: the origin
    // A land of 10 x 8 patches (flat, without meshes).
    wld::WorldWriter w;
    // The writer puts down bare values, so the order must match the loader's: columns, rows, the
    // height field record, its heights, a head and tail for each patch, then the texture count.
    w.BeginChunk(wld::kLandChunk);
    w.PutInt(10);
    w.PutInt(8);
    wld::HeightFieldRecord hf;
    // Two by two samples call for exactly the four heights written below.
    hf.width = hf.depth = 2;
    w.Put(hf);
    const float heights[4] = {};
    w.PutBytes(heights, sizeof heights);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 10; ++column) {
            wld::PatchHeadRecord head;
            head.column = column, head.row = row;
            w.Put(head);
            wld::PatchTailRecord tail;
            // The texture list of this land is empty, so no index from zero up would name an
            // entry.
            tail.texture = -1;
            w.Put(tail);
        }
    }
    w.PutInt(0);  // no land textures
    w.EndChunk();
    w.End();
    WriteWorld("models\\wide.wld", w.Take());
    ASSERT_TRUE(LoadEnvironment("models\\wide.wld"));
    ASSERT_EQ(EnvironmentLand()->PatchesX(), 10);
    const DeviceMatrix on = SkirtClass::Placement();
    // Ten patches across and eight deep at 180 units each measure 1800 by 1440, with the centre at
    // (900, 720). The height field is square, so these unequal values follow from the patch
    // counts.
    EXPECT_EQ(on._41, 900.0f);
    EXPECT_EQ(on._42, 0.0f);
    EXPECT_EQ(on._43, 720.0f);
}

TEST_F(Trees, AHiddenSkirtChangesNoStateAndAMissingPieceHasNoTexture) {
    WorldModelLink none;  // no model reads
    // This takes the place of the fixture's reader, and must come before the skirt is made because
    // the constructor is what reads the pieces.
    SetWorldModelLink(&none);
    SkirtClass empty;
    for (int i = 0; i < SkirtClass::kPieces; ++i) {
        EXPECT_EQ(empty.Piece(i), nullptr);
        EXPECT_EQ(empty.PieceTexture(i), nullptr);
    }
    empty.Hide();
    EXPECT_TRUE(empty.IsHidden());
    EXPECT_TRUE(EnvironmentSkirtHidden());  // the console reads the same flag
    // This is a copy, not a reference, so it still holds the old values when Render has run and
    // the live state is compared with it.
    const gfx::DeviceState before = dev_->State();
    dev_->ResetStats();
    empty.Render();
    EXPECT_EQ(std::memcmp(&before.render, &dev_->State().render, sizeof before.render), 0);
    EXPECT_EQ(std::memcmp(&before.stage, &dev_->State().stage, sizeof before.stage), 0);
    EXPECT_EQ(before.world, dev_->State().world);
    empty.Show();
    EXPECT_FALSE(EnvironmentSkirtHidden());
    // With every piece missing, a shown skirt still sets its render states: blending off and
    // clockwise culling. Those stay set afterwards, while the world matrix is restored, so code
    // that draws next must set its own states.
    empty.Render();
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::CullMode), uint32_t(gfx::Cull::Clockwise));
    EXPECT_EQ(before.world, dev_->State().world);  // put back
}

}  // namespace
