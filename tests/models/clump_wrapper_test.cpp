// Model instances: the frame built from heading, pitch and roll, the update
// that pushes it, collision parts by load mode, line queries, the static
// world objects, the shutdown report and the table the world calls through.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "models/clump_stream.h"
#include "models/clump_wrapper.h"
#include "models/stream.h"
#include "platform/kit/camera.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/model_link.h"

namespace {

using kit::V3d;

// A small closed shape (an octahedron) of radius r around c.
kit::Geometry* Blob(V3d c, float r) {
    // Six corners and eight triangles. The corners sit at c plus or minus r on each axis, so with
    // c = (0,0,0) and r = 0.5 the shape reaches 0.5 along an axis and less in between.
    kit::Geometry* g = kit::Geometry::Create(6, 8, kit::Geometry::kPositions);
    const V3d p[6] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    for (int i = 0; i < 6; ++i) g->GetMorphTarget(0).positions[size_t(i)] = c + p[i];
    // Entries index p. The corners of each triangle run so that the cross product of its edges
    // points away from c: 0, 2, 4 (+x, +y, +z) gives a normal along (1,1,1). Keep that order when
    // changing a row, or the face turns inward.
    const uint16_t t[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int i = 0; i < 8; ++i) g->Triangles()[size_t(i)] = {{t[i][0], t[i][1], t[i][2]}, 0};
    kit::Material* m = kit::Material::Create();
    g->AddMaterial(m);
    // Drops the reference held since Create. The geometry goes on using the material, so the
    // release has to follow AddMaterial.
    m->Release();
    // Has to come after the positions are filled in, since the sphere is worked out from them. The
    // tests rely on it for the model's centre and for scaling.
    g->CalculateBoundingSphere();
    g->MarkChanged();
    return g;
}

// One part of a model: where its blob stands and the text of its frame's user data.
struct PartSpec {
    V3d at;
    const char* tokens = nullptr;  // nullptr: no user data; "" an empty string
};

// A clump with one atomic per part, each on a child frame of the root.
kit::Clump* Model(const std::vector<PartSpec>& parts, float radius = 0.5f) {
    // The caller owns the clump that is returned. Save destroys the one it is given, so a clump
    // passed there must not be used again.
    kit::Clump* c = kit::Clump::Create();
    kit::Frame* root = kit::Frame::Create();
    c->SetFrame(root);
    for (const PartSpec& p : parts) {
        kit::Frame* f = kit::Frame::Create();
        f->Translate(p.at, kit::Combine::Replace);
        root->AddChild(f);
        // Tests the pointer and not the text, so "" still adds an array holding one empty string,
        // while nullptr leaves the frame without user data. CollisionPartsByLoadMode needs both
        // cases.
        if (p.tokens) {
            kit::UserDataArray a;
            a.format = kit::UserDataArray::Format::String;
            a.strings = {std::string(p.tokens)};
            f->UserData().push_back(a);
        }
        kit::Atomic* atomic = kit::Atomic::Create();
        kit::Geometry* g = Blob({0, 0, 0}, radius);
        atomic->SetGeometry(g);
        g->Release();
        atomic->SetFrame(f);
        c->AddAtomic(atomic);
    }
    return c;
}

// A started headless kit with a world, the environment on it and the
// world's model table installed.
class Instances : public hgtest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The base SetUp empties the scratch folder and makes just its texture folder again, so
        // this folder must be made after that call and before the first Save.
        std::filesystem::create_directories(scratch_ + "/models");
        ASSERT_TRUE(kit::EngineOpen(nullptr));
        ASSERT_TRUE(kit::EngineStart());
        raster_ = kit::Raster::Create(64, 64, kit::RasterType::Camera);
        z_raster_ = kit::Raster::Create(64, 64, kit::RasterType::ZBuffer);
        camera_ = kit::Camera::Create();
        camera_frame_ = kit::Frame::Create();
        camera_->SetFrame(camera_frame_);
        camera_->SetRaster(raster_);
        camera_->SetZRaster(z_raster_);
        world_ = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
        world_->AddCamera(camera_);
        // The environment gets the camera and the world by pointer and the fixture goes on owning
        // them. TearDown therefore shuts the environment down before it destroys either.
        EnvironmentStartParams params;
        params.camera = camera_;
        params.world = world_;
        ASSERT_TRUE(InitEnvironmentSystem(&params));
        SetWorldModelLink(&ModelsForTheWorld());
        // The lambda captures nothing, so it reaches its text through the static Log(). That
        // string outlives a single test, hence the clear, which also drops whatever SetUp itself
        // printed.
        platform::SetDebugHook([](const char* t) { Log() += t; });
        Log().clear();
    }
    // Runs after the test body, when wrappers local to it are already gone; CleanupAllClumps takes
    // those left on the heap. That must happen while the world still exists, and the hook goes
    // first so that these late reports are not logged.
    void TearDown() override {
        platform::SetDebugHook(nullptr);
        CleanupAllClumps();
        SetWorldModelLink(nullptr);
        ShutdownEnvironmentSystem();
        world_->Destroy();
        camera_->Destroy();
        camera_frame_->Destroy();
        raster_->Destroy();
        z_raster_->Destroy();
        kit::EngineStop();
        kit::EngineClose();
        ModelTest::TearDown();
    }

    static std::string& Log() {
        static std::string log;
        return log;
    }

    // Writes the model into the scratch data folder and returns its game path.
    std::string Save(kit::Clump* clump, const std::string& name) {
        // Sets the matrix flags a read would set, before the frames are written.
        models::ClassifyFrameMatrices(clump->GetFrame());
        const std::string path = "models\\" + name + ".dff";
        EXPECT_TRUE(models::write_dff_file(clump, path.c_str(), platform::PathScope::Data));
        clump->Destroy();
        return path;
    }

    kit::Raster* raster_ = nullptr;
    kit::Raster* z_raster_ = nullptr;
    kit::Camera* camera_ = nullptr;
    kit::Frame* camera_frame_ = nullptr;
    kit::World* world_ = nullptr;
};

TEST_F(Instances, FrameFollowsHeadingPitchAndRoll) {
    ClumpWrapperClass w;
    ASSERT_EQ(w.Load(Save(Model({{{0, 0, 0}}}), "one").c_str()), 1);
    EXPECT_EQ(w.Flags() & ClumpWrapperClass::kInWorld, ClumpWrapperClass::kInWorld);
    EXPECT_EQ(w.GetClump()->GetWorld(), world_);
    const float pi = hgm::kPiF;
    // The headings cover the four quarter turns and values between them. 6.0 is just short of a
    // full turn (about 6.283) and must read back as 6.0, not as the equal angle of about -0.283.
    for (float h : {0.0f, 0.3f, pi * 0.5f, pi, pi * 1.5f, 6.0f}) {
        SCOPED_TRACE(h);
        w.SetHeading(h);
        w.SetPitch(0.0f);
        w.SetRoll(0.0f);
        w.SetPosition({3.0f, 1.0f, -7.0f});
        // Placement is applied directly here, so the matrix can be checked without running an
        // update pass.
        w.ApplyPlacement();
        const kit::Matrix& m = w.GetClump()->GetFrame()->Ltm();
        const V3d f = w.GetForward();
        EXPECT_NEAR(m.at.x, f.x, 1e-5f);
        EXPECT_NEAR(m.at.y, 0.0f, 1e-5f);
        EXPECT_NEAR(m.at.z, f.z, 1e-5f);
        // A heading reads back from the at-axis.
        EXPECT_NEAR(GetHeading(&m.at), h, 1e-4f);
        EXPECT_EQ(m.pos, (V3d{3.0f, 1.0f, -7.0f}));
        // Right = forward of h + pi/2.
        EXPECT_NEAR(w.GetRight().x, hgm::sin(h + pi * 0.5f), 1e-6f);
    }
    // Pitch tips the at-axis down for positive values; roll keeps it.
    w.SetHeading(0.7f);
    w.SetPitch(0.25f);
    w.SetRoll(0.4f);
    w.ApplyPlacement();
    const kit::Matrix& m = w.GetClump()->GetFrame()->Ltm();
    EXPECT_NEAR(GetPitch(&m.at), 0.25f, 1e-5f);
    EXPECT_NEAR(GetHeading(&m.at), 0.7f, 1e-4f);
    EXPECT_TRUE(kit::IsOrthonormal(m));
}

TEST_F(Instances, UpdateRunsInTheEarlyPassOfARunningTick) {
    ClumpWrapperClass w;
    ASSERT_EQ(w.Load(Save(Model({{{0, 0, 0}}}), "one").c_str()), 1);
    w.SetPosition({5, 0, 0});
    Updateable::UpdateAll(0.067f, 0);
    EXPECT_EQ(w.GetClump()->GetFrame()->Ltm().pos, (V3d{5, 0, 0}));
    // The single blob is centred on the model's origin, so the root sphere's centre must equal the
    // position. This shows that the update moves the collision bounds along with the frame.
    EXPECT_EQ(w.Root().centre, (V3d{5, 0, 0}));
    // Paused, or the full pass: the model keeps its last matrix.
    w.SetPosition({9, 0, 0});
    Updateable::UpdateAll(0.0f, 0);
    Updateable::UpdateAll(0.067f, 1);
    EXPECT_EQ(w.GetClump()->GetFrame()->Ltm().pos, (V3d{5, 0, 0}));
    Updateable::UpdateAll(0.067f, 0);
    EXPECT_EQ(w.GetClump()->GetFrame()->Ltm().pos, (V3d{9, 0, 0}));
}

TEST_F(Instances, CollisionPartsByLoadMode) {
    // A hull without user data, a collision box (2000), a wheel ("1 3.0") and a
    // part whose user data is an empty text.
    auto model = [] {
        return Model({{{0, 0, 0}, nullptr}, {{0, 1, 0}, "2000"}, {{1, 0, 0}, "1 3.0"}, {{-1, 0, 0}, ""}});
    };
    // One file serves the three modes. Any difference in the counts below therefore comes from the
    // load mode and not from the model.
    const std::string path = Save(model(), "vehicle");
    struct Case {
        int mode;
        int parts;
    };
    for (const Case& c : {Case{ModelInstance::kDefaultMode, 4}, Case{ModelInstance::kNoCollisionMode, 0},
                          Case{ModelInstance::kCollisionPartsMode, 2}}) {
        SCOPED_TRACE(c.mode);
        ClumpWrapperClass w;
        ASSERT_EQ(w.Load(path.c_str(), c.mode), 1);
        EXPECT_EQ(w.PartCount(), c.parts);
        // There is one node more than there are parts. With no parts at all the root node is still
        // counted, which gives 1.
        EXPECT_EQ(w.NodeCount(), 1 + c.parts);
        if (c.mode != ModelInstance::kCollisionPartsMode) continue;
        for (kit::Atomic* a : w.GetClump()->Atomics()) {
            const std::vector<kit::UserDataArray>& ud = a->GetFrame()->UserData();
            // A frame without user data becomes "none" and the empty text stays "", so a failure
            // message tells them apart. Both expect the default flags: drawn and tested for
            // collision.
            const std::string text = ud.empty() ? "none" : *ud[0].strings[0];
            uint32_t expected = kit::Atomic::kRender | kit::Atomic::kCollisionTest;
            if (text == "2000") expected = 0;
            if (text == "1 3.0") expected = kit::Atomic::kRender;
            EXPECT_EQ(a->Flags(), expected) << text;
        }
    }
    // Without a 2000 part, mode 2 makes every atomic a part.
    ClumpWrapperClass w;
    // The wheel text alone does not switch on the selection by part. Both atomics count here,
    // although one carries "1 3.0".
    ASSERT_EQ(w.Load(Save(Model({{{0, 0, 0}, "1 3.0"}, {{1, 0, 0}, nullptr}}), "car").c_str(),
                     ModelInstance::kCollisionPartsMode),
              1);
    EXPECT_EQ(w.PartCount(), 2);
}

TEST_F(Instances, PartTableKeepsTheFirst528) {
    // Two parts more than the table holds. The surplus must not make the load fail or drop atomics
    // from the clump: all 530 stay there, and just the part count stops at kMaxParts.
    std::vector<PartSpec> parts(530, PartSpec{{0, 0, 0}});
    ClumpWrapperClass w;
    ASSERT_EQ(w.Load(Save(Model(parts, 0.1f), "many").c_str()), 1);
    EXPECT_EQ(w.GetClump()->CountAtomics(), 530);
    EXPECT_EQ(w.PartCount(), ClumpWrapperClass::kMaxParts);
}

TEST_F(Instances, LineQueriesHitTheNearestPartOfEachModel) {
    const std::string path = Save(Model({{{0, 0, 1.5f}}, {{0, 0, -1.5f}}}), "pair");
    ClumpWrapperClass near_model, far_model, never;
    for (ClumpWrapperClass* w : {&near_model, &far_model}) ASSERT_EQ(w->Load(path.c_str()), 1);
    ASSERT_EQ(never.Load(path.c_str(), ModelInstance::kNoCollisionMode), 1);
    near_model.SetPosition({0, 0, -10});
    far_model.SetPosition({0, 0, -20});
    // Stands on the line between the other two models, so its absence from the hits can come only
    // from its load mode and not from its place.
    never.SetPosition({0, 0, -15});
    // The query works on placed matrices and bounds, so the new positions have to be applied
    // before it.
    for (ClumpWrapperClass* w : {&near_model, &far_model, &never}) w->ApplyPlacement();
    const V3d start{0, 0, 0}, end{0, 0, -30};
    ASSERT_TRUE(Collideable::FindAllAgainstLine(&start, &end, collide::kModel));
    ASSERT_EQ(Collideable::HitCount(), 2);
    // Newest first; each at its part nearest the start (heading 0 turns +z to -z).
    EXPECT_EQ(Collideable::Hit(0).owner, &far_model);
    // The hit lies at the part's centre and not on its surface: -20 + 1.5 = -18.5, while the
    // blob's near tip is at -18. The nearer model gives -10 + 1.5 = -8.5 in the same way.
    EXPECT_FLOAT_EQ(Collideable::Hit(0).z, -18.5f);
    EXPECT_EQ(Collideable::Hit(1).owner, &near_model);
    EXPECT_FLOAT_EQ(Collideable::Hit(1).z, -8.5f);
    EXPECT_TRUE(near_model.TestAgainstLine(&start, &end));
    EXPECT_FALSE(never.TestAgainstLine(&start, &end));
    // A line beside the models touches neither.
    const V3d side_start{5, 0, 0}, side_end{5, 0, -30};
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&side_start, &side_end, collide::kModel));
    // A search that finds nothing also clears the two hits of the search before it.
    EXPECT_EQ(Collideable::HitCount(), 0);
}

TEST_F(Instances, StaticWorldObjectsAreNeverHitAndGoTogether) {
    const std::string path = Save(Model({{{0, 0, 0}}}), "well");
    WorldModelLink& hooks = WorldModels();
    // The first object is added through the table and the second through the free function; both
    // land in the same list.
    EXPECT_TRUE(hooks.AddStaticWorldObject(path.c_str(), {1, 2, 3}, 0.5f));
    EXPECT_TRUE(AddStaticWorldObject(path.c_str(), {4, 5, 6}, 1.5f));
    EXPECT_FALSE(AddStaticWorldObject("models\\missing.dff", {0, 0, 0}, 0.0f));
    ASSERT_EQ(StaticWorldObjectCount(), 2);
    EXPECT_EQ(ClumpWrapperCount(), 2);  // the failed one was deleted
    // Index 0 is the object added last, so it has the second call's position and heading.
    ClumpWrapperClass* newest = StaticWorldObject(0);
    EXPECT_EQ(newest->GetPosition(), (V3d{4, 5, 6}));
    EXPECT_FLOAT_EQ(newest->GetHeading(), 1.5f);
    EXPECT_EQ(newest->TypeMask(), 0);
    EXPECT_EQ(newest->PartCount(), 0);
    EXPECT_EQ(newest->GetClump()->GetWorld(), world_);
    // The line runs along z straight through the object at (4,5,6), and the mask -1 has all bits
    // set. The object is still not found: its type mask is 0 and it has no parts.
    const V3d a{4, 5, 0}, b{4, 5, 20};
    EXPECT_FALSE(Collideable::FindAllAgainstLine(&a, &b, -1));
    hooks.ClearStaticWorldObjects();
    EXPECT_EQ(StaticWorldObjectCount(), 0);
    EXPECT_EQ(ClumpWrapperCount(), 0);
    EXPECT_TRUE(world_->Clumps().empty());
    // Clearing the list is an orderly removal and leaves no report, unlike CleanupAllClumps, which
    // reports static objects still in the world.
    EXPECT_EQ(Log().find("still in world"), std::string::npos);

    // The reader and the instance maker of the table.
    kit::Clump* c = hooks.ReadModel(path.c_str());
    ASSERT_TRUE(c);
    c->Destroy();
    EXPECT_EQ(hooks.ReadModel("models\\missing.dff"), nullptr);
    std::unique_ptr<ModelInstance> instance(hooks.CreateInstance());
    EXPECT_EQ(instance->Load(path.c_str(), ModelInstance::kDefaultMode), 1);
    EXPECT_EQ(dynamic_cast<ClumpWrapperClass*>(instance.get())->PartCount(), 1);
}

TEST_F(Instances, ModelsLeftInTheWorldAreReported) {
    const std::string path = Save(Model({{{0, 0, 0}}}), "tank");
    {
        // The inner block ends the wrapper's life while its clump is still in the world, which
        // triggers the destructor's report.
        ClumpWrapperClass w;
        ASSERT_EQ(w.Load(path.c_str()), 1);
    }
    EXPECT_NE(Log().find("~ClumpWrapperClass() - Clump models\\tank.dff was still in world.\n"), std::string::npos);
    EXPECT_TRUE(world_->Clumps().empty());
    // Three wrappers of different kinds: one without a model, one loaded and one static.
    // CleanupAllClumps deletes them all, so the test keeps no pointers to them.
    new ClumpWrapperClass;
    (new ClumpWrapperClass)->Load(path.c_str());
    ASSERT_TRUE(AddStaticWorldObject(path.c_str(), {0, 0, 0}, 0.0f));
    EXPECT_EQ(ClumpWrapperCount(), 3);
    // Removes the destructor's report from above, because the log is compared as a whole below.
    Log().clear();
    CleanupAllClumps();
    EXPECT_EQ(ClumpWrapperCount(), 0);
    EXPECT_EQ(StaticWorldObjectCount(), 0);
    // Two models were still in the world; the empty wrapper says nothing.
    EXPECT_EQ(Log(), "CleanupAllClumps() - Clump models\\tank.dff was still in world.\n"
                     "CleanupAllClumps() - Clump models\\tank.dff was still in world.\n");
}

TEST_F(Instances, LoadsFailEmptyAndAnimationsNeedAHierarchy) {
    ClumpWrapperClass w;
    EXPECT_EQ(w.Load("models\\missing.dff"), 0);
    EXPECT_EQ(w.GetClump(), nullptr);
    // The name is stored even though the load failed.
    EXPECT_EQ(w.Name(), "models\\missing.dff");
    // A long name keeps 79 characters.
    const std::string long_name(100, 'x');
    EXPECT_EQ(w.Load(long_name.c_str()), 0);
    EXPECT_EQ(w.Name().size(), 79u);
    ASSERT_EQ(w.Load(Save(Model({{{0, 0, 0}}}), "plain").c_str()), 1);
    // An animation that does not read leaves the animated flag set.
    EXPECT_FALSE(w.LoadAnimation("models\\missing.anm"));
    EXPECT_TRUE(w.Flags() & ClumpWrapperClass::kAnimated);
    // Memory images load too, keeping the name.
    models::MemoryBlock block;
    kit::Clump* c = Model({{{0, 0, 0}}, {{1, 1, 1}}});
    ASSERT_TRUE(models::write_dff_to_memory(c, &block));
    // The block holds its own bytes, so the clump can go before the load.
    c->Destroy();
    EXPECT_EQ(w.LoadFromMemory(&block, false), 1);
    EXPECT_TRUE(block.bytes.empty());
    EXPECT_EQ(w.Name(), "models\\plain.dff");
    EXPECT_EQ(w.PartCount(), 2);
    // An exact comparison: loading the new model has also cleared the animated flag left by the
    // failed animation.
    EXPECT_EQ(w.Flags(), ClumpWrapperClass::kInWorld);
    w.Unload();
    EXPECT_EQ(w.Flags(), 0);
    EXPECT_EQ(w.PartCount(), 0);
    EXPECT_TRUE(w.Name().empty());
}

TEST_F(Instances, ScaleClumpToSizeSetsTheSphereDiameter) {
    kit::Clump* c = Model({{{0, 0, 0}}, {{2, 0, 0}}}, 2.0f);
    ScaleClumpToSize(c, 0.3f);
    // Both blobs start with radius 2 and end at 0.3 / 2 = 0.15, a factor of 0.075, so each
    // geometry is scaled by its own sphere. Scaling by one sphere around both blobs (radius 3)
    // would leave each at 0.1.
    for (kit::Atomic* a : c->Atomics()) EXPECT_NEAR(a->GetGeometry()->GetMorphTarget(0).bounding_sphere.radius, 0.15f, 1e-5f);
    c->Destroy();
}

}  // namespace
