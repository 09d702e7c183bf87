// The kit drawing through a started engine: worlds with frame hierarchies,
// kit lights and fog, masked textures, the character set and immediate mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "picture_output.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/charset.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/geometry.h"
#include "platform/kit/immediate.h"
#include "platform/kit/light.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/kit/world.h"
#include "platform/window.h"
#include "render_fixture.h"

namespace {

using hgtest::ColorNear;
using kit::V3d;

using hgtest::Px;
using hgtest::Py;

class KitRender : public ::testing::Test {
protected:
    // Together with the view window of 1.28 by 0.96 this gives round numbers: at distance 10 the
    // view reaches 12.8 units to each side, so 25.6 units fill 256 pixels and one unit is ten
    // pixels.
    static constexpr int kW = 256, kH = 192;

    // Starts things in the order they depend on each other: video, window, engine init, open,
    // mode, start, and only then the kit objects that need a device. A failed ASSERT skips the
    // test body but not TearDown, so the members start as null and are checked there.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(platform::InitVideo(&error)) << error;
        ASSERT_TRUE(window_.Create("kit test", kW, kH, &error)) << error;
        ASSERT_TRUE(kit::EngineInit());
        ASSERT_TRUE(kit::EngineOpen(&window_));
        ASSERT_GE(kit::EngineGetNumSubSystems(), 1);
        // A windowed mode keeps the test window as it is.
        const int mode = kit::EngineWindowedVideoMode();
        // A negative number means that no windowed mode exists.
        ASSERT_GE(mode, 0);
        ASSERT_TRUE(kit::EngineSetVideoMode(mode));
        ASSERT_TRUE(kit::EngineStart(&error)) << error;
        dev_ = kit::EngineDevice();
        ASSERT_TRUE(dev_);

        camera_raster_ = kit::Raster::Create(kW, kH, kit::RasterType::Camera);
        // The camera draws into this sub-raster, not into its parent. It covers the whole parent
        // here, and a test can narrow it.
        frame_buffer_ = kit::Raster::CreateSub(camera_raster_, 0, 0, kW, kH);
        z_raster_ = kit::Raster::Create(kW, kH, kit::RasterType::ZBuffer);
        camera_ = kit::Camera::Create();
        camera_frame_ = kit::Frame::Create();
        kit::Matrix m;
        // Turns the camera to look along -z with +y up. Both axes are flipped together so that
        // right remains up x at; flipping only one would mirror the picture.
        m.right = {-1, 0, 0};
        m.at = {0, 0, -1};
        camera_frame_->SetModelling(m);
        camera_->SetFrame(camera_frame_);
        camera_->SetRaster(frame_buffer_);
        camera_->SetZRaster(z_raster_);
        camera_->SetViewWindow({1.28f, 0.96f});
        camera_->SetNearClipPlane(1);
        camera_->SetFarClipPlane(100);
        camera_->SetFogDistance(50);
        world_ = kit::World::Create({{100, 100, 100}, {-100, -100, -100}});
        world_->AddCamera(camera_);
        // RenderWorld does not clear, so this is the black that the tests expect wherever nothing
        // was drawn.
        ASSERT_TRUE(camera_->Clear({0, 0, 0, 255}, kit::Camera::kClearImage | kit::Camera::kClearZ));
    }

    void TearDown() override {
        // Clumps and lights are destroyed here and not by the world, so they go while the world
        // still exists.
        for (kit::Clump* c : clumps_) c->Destroy();
        for (kit::Light* l : lights_) {
            // The frame is fetched first because the light cannot be asked once it is destroyed;
            // destroying a light does not take its frame along.
            kit::Frame* f = l->GetFrame();
            l->Destroy();
            if (f) f->Destroy();
        }
        if (world_) world_->Destroy();
        if (camera_) camera_->Destroy();
        if (camera_frame_) camera_frame_->Destroy();
        // The sub-raster goes before the raster it is part of.
        for (kit::Raster* r : {frame_buffer_, camera_raster_, z_raster_})
            if (r) r->Destroy();
        // The engine is shut down in the reverse order of its start, and before the window it was
        // opened on.
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        window_.Destroy();
        platform::QuitVideo();
    }

    // A failed read is recorded as a test failure before 0 is returned, so the black it looks like
    // cannot pass unnoticed.
    uint32_t Pixel(int x, int y) {
        std::vector<uint32_t> px;
        EXPECT_TRUE(dev_->ReadPixels(false, x, y, 1, 1, &px));
        return px.empty() ? 0 : px[0];
    }

    void Save(const std::string& name) {
        // Through the camera raster's pixel access, as a screenshot would.
        uint8_t* bits = camera_raster_->Lock(0);
        ASSERT_TRUE(bits);
        std::vector<uint32_t> px(size_t(kW) * kH);
        // Copied row by row, because the raster's stride may be wider than 256 * 4 bytes, and
        // before Unlock, after which `bits` must not be used.
        for (int y = 0; y < kH; ++y)
            std::memcpy(&px[size_t(y) * kW], bits + size_t(y) * camera_raster_->Stride(), kW * 4);
        camera_raster_->Unlock();
        ASSERT_TRUE(hgtest::SaveTestPicture(std::move(px), kW, kH, name));
    }

    // A rectangle w x h in its frame's x/y plane facing +z, with one
    // material of the colour; lit when normals are asked for.
    kit::Geometry* Rect(float w, float h, kit::Rgba colour, bool lit = false, kit::Texture* tex = nullptr) {
        // The flags decide which arrays the geometry has, so they must name normals and texture
        // coordinates before those are filled in below.
        uint32_t flags = kit::Geometry::kPositions | (tex ? kit::Geometry::kTextured : 0u);
        if (lit) flags |= kit::Geometry::kNormals | kit::Geometry::kLight;
        kit::Geometry* g = kit::Geometry::Create(4, 2, flags);
        auto& mt = g->GetMorphTarget(0);
        // The order is lower left, lower right, upper left, upper right; the triangles and texture
        // coordinates below rely on it.
        mt.positions = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, h / 2, 0}};
        if (lit) mt.normals.assign(4, V3d{0, 0, 1});
        // v runs downwards: the upper corners get 0, so the image's first row appears at the top.
        if (tex) g->TexCoords(0) = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        // Both triangles run counter-clockwise seen from +z, which makes that the front. The
        // number after the corners is the material index.
        g->Triangles() = {{{0, 1, 3}, 0}, {{0, 3, 2}, 0}};
        kit::Material* m = kit::Material::Create();
        m->color = colour;
        m->SetTexture(tex);
        g->AddMaterial(m);
        // The geometry holds its own reference from here on.
        m->Release();
        // The sphere has to be worked out after the positions are final, and MarkChanged comes
        // last so that data derived earlier is not used again.
        g->CalculateBoundingSphere();
        g->MarkChanged();
        return g;
    }

    // Takes over the caller's reference to `g`, which allows a call such as AddAtomic(c, f,
    // Rect(...)) without a leak. The frame may be the clump's own or one below it.
    kit::Atomic* AddAtomic(kit::Clump* c, kit::Frame* f, kit::Geometry* g) {
        kit::Atomic* a = kit::Atomic::Create();
        a->SetGeometry(g);
        g->Release();
        a->SetFrame(f);
        c->AddAtomic(a);
        return a;
    }

    // The clump is noted in `clumps_` and destroyed by TearDown, so tests must not destroy it
    // themselves.
    kit::Clump* NewClump(V3d at) {
        kit::Clump* c = kit::Clump::Create();
        kit::Frame* f = kit::Frame::Create();
        f->Translate(at, kit::Combine::Replace);
        c->SetFrame(f);
        clumps_.push_back(c);
        world_->AddClump(c);
        return c;
    }

    // Gives each light a frame of its own, which TearDown destroys with it. A directional light
    // shines along the `at` axis of `place`.
    kit::Light* AddLight(kit::Light::Type type, kit::RgbaReal colour, const kit::Matrix& place) {
        kit::Light* l = kit::Light::Create(type);
        kit::Frame* f = kit::Frame::Create();
        f->SetModelling(place);
        l->SetFrame(f);
        l->SetColor(colour);
        world_->AddLight(l);
        lights_.push_back(l);
        return l;
    }

    // EndUpdate runs even when rendering fails; an update left open would make the next
    // BeginUpdate fail too.
    bool RenderWorld() {
        if (!camera_->BeginUpdate()) return false;
        const bool ok = world_->Render();
        camera_->EndUpdate();
        return ok;
    }

    platform::Window window_;
    gfx::Device* dev_ = nullptr;
    // Gives access to the pixels of the whole picture, whatever part `frame_buffer_` covers.
    kit::Raster* camera_raster_ = nullptr;
    kit::Raster* frame_buffer_ = nullptr;
    kit::Raster* z_raster_ = nullptr;
    kit::Camera* camera_ = nullptr;
    kit::Frame* camera_frame_ = nullptr;
    kit::World* world_ = nullptr;
    // Clumps and lights made through the helpers, kept for TearDown.
    std::vector<kit::Clump*> clumps_;
    std::vector<kit::Light*> lights_;
};

TEST_F(KitRender, FrameHierarchyPlacesTheRotatedChild) {
    kit::Clump* c = NewClump({0, 0, -10});
    kit::Frame* root = c->GetFrame();
    kit::Frame* child = kit::Frame::Create();
    root->AddChild(child);
    AddAtomic(c, root, Rect(2, 2, {255, 0, 0, 255}));
    AddAtomic(c, child, Rect(2, 1, {0, 255, 0, 255}));  // long along its own x
    // A quarter turn about +z takes the child's offset (3, 0) to (0, 3). Its 2 x 1 rectangle then
    // covers x -0.5..0.5 and y 2..4, which is why y = 3.8 is green and x = 0.8 is black.
    child->Translate({3, 0, 0}, kit::Combine::Replace);
    // Turning the parent a quarter about +z swings the child up and turns it.
    root->Rotate({0, 0, 1}, 90, kit::Combine::PreConcat);
    ASSERT_TRUE(RenderWorld());
    Save("kit_frame_hierarchy");
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(3)), 0x00FF00, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(3.8f)), 0x00FF00, 0));  // its long side now runs along y
    EXPECT_TRUE(ColorNear(Pixel(Px(0.8f), Py(3)), 0x000000, 0));
    // Where the child would stand if the parent's turn were ignored.
    EXPECT_TRUE(ColorNear(Pixel(Px(3), Py(0)), 0x000000, 0));
}

TEST_F(KitRender, KitLightsLightTheModelsAndTheStateIsRestored) {
    kit::Clump* c = NewClump({0, 0, -10});
    AddAtomic(c, c->GetFrame(), Rect(4, 4, {255, 128, 0, 255}, true));
    AddLight(kit::Light::Type::Ambient, {0.2f, 0.2f, 0.2f, 1}, kit::Matrix::Identity());
    kit::Matrix down;  // shining along -z, onto the face
    down.right = {-1, 0, 0};
    down.at = {0, 0, -1};
    AddLight(kit::Light::Type::Directional, {0.5f, 0.5f, 0.5f, 1}, down);
    ASSERT_TRUE(camera_->BeginUpdate());
    // Both snapshots are taken inside the camera update, so whatever BeginUpdate and EndUpdate
    // change is left out and only world rendering is judged.
    const gfx::DeviceState before = dev_->State();
    ASSERT_TRUE(world_->Render());
    const gfx::DeviceState after = dev_->State();
    camera_->EndUpdate();
    Save("kit_lit_clump");
    // Material colour x (ambient 0.2 + 0.5 N.L).
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0xB35A00, 2));
    EXPECT_EQ(std::memcmp(before.render, after.render, sizeof before.render), 0);
    EXPECT_EQ(std::memcmp(before.stage, after.stage, sizeof before.stage), 0);
    EXPECT_EQ(std::memcmp(before.light_enabled, after.light_enabled, sizeof before.light_enabled), 0);
    EXPECT_TRUE(before.material == after.material);
    EXPECT_TRUE(before.world == after.world);
}

TEST_F(KitRender, CameraFogRunsFromItsFogDistanceToTheFarPlane) {
    // Fog begins at 5 and is complete at the far plane, 15. The rectangle at 10 is half way, so
    // white and blue mix evenly: 127.5, 127.5, 255.
    camera_->SetFogDistance(5);
    camera_->SetFarClipPlane(15);
    kit::Clump* c = NewClump({0, 0, -10});
    AddAtomic(c, c->GetFrame(), Rect(4, 4, {255, 255, 255, 255}));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::FogEnable, 1));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::FogType, uint32_t(kit::FogType::Linear)));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::FogColor, 0xFF0000FFu));
    ASSERT_TRUE(RenderWorld());
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0x8080FF, 2));
    uint32_t v = 0;
    ASSERT_TRUE(kit::RenderStateGet(kit::RenderState::FogType, &v));
    EXPECT_EQ(v, uint32_t(kit::FogType::Linear));
    // 9 is no fog type, and the setter has to say so instead of storing it.
    EXPECT_FALSE(kit::RenderStateSet(kit::RenderState::FogType, 9));
}

TEST_F(KitRender, MaskedTextureLetsTheBackgroundThrough) {
    kit::Image colour, mask;
    colour.width = mask.width = 2;
    colour.height = mask.height = 1;
    colour.pixels = {0xFFFFFF00u, 0xFFFFFF00u};
    // The mask's red becomes alpha, so the left texel is opaque and the right one clear.
    mask.pixels = {0xFFFF0000u, 0xFF000000u};  // left opaque, right clear
    kit::Texture* tex = kit::Texture::CreateFromImage(colour, &mask, false);
    // With two texels across four units, nearest sampling gives a hard edge at x = 0 and no blend
    // between the halves.
    tex->SetFilter(kit::TextureFilter::Nearest);
    kit::Clump* back = NewClump({0, 0, -20});
    // At twice the distance its 20 units to each side look like 10 at the front rectangle, far
    // more than the 2 which that one covers.
    AddAtomic(back, back->GetFrame(), Rect(40, 40, {0, 0, 255, 255}));
    kit::Clump* front = NewClump({0, 0, -10});
    AddAtomic(front, front->GetFrame(), Rect(4, 4, {255, 255, 255, 255}, false, tex));
    tex->Release();  // the material keeps it
    ASSERT_TRUE(RenderWorld());
    Save("kit_masked_texture");
    EXPECT_TRUE(ColorNear(Pixel(Px(-1), Py(0)), 0xFFFF00, 0));
    EXPECT_TRUE(ColorNear(Pixel(Px(1), Py(0)), 0x0000FF, 0));
}

TEST_F(KitRender, AtomicsOutsideTheViewOrNotFlaggedAreNotDrawn) {
    kit::Clump* c = NewClump({0, 0, -10});
    kit::Atomic* a = AddAtomic(c, c->GetFrame(), Rect(4, 4, {255, 255, 255, 255}));
    // SetFlags replaces the whole set, so the render flag is gone.
    a->SetFlags(kit::Atomic::kCollisionTest);
    ASSERT_TRUE(RenderWorld());
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0x000000, 0));
    a->SetFlags(kit::Atomic::kRender);
    c->GetFrame()->Translate({0, 0, 20}, kit::Combine::PostConcat);  // behind the camera
    // The picture is not cleared between the three renders. The two that must draw nothing
    // therefore come first, while the centre is still black.
    ASSERT_TRUE(RenderWorld());
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0x000000, 0));
    c->GetFrame()->Translate({0, 0, -20}, kit::Combine::PostConcat);
    // Back in view the same atomic does draw, which shows that flags and position kept it out
    // before and not a broken scene.
    ASSERT_TRUE(RenderWorld());
    EXPECT_TRUE(ColorNear(Pixel(Px(0), Py(0)), 0xFFFFFF, 0));
}

TEST_F(KitRender, CharsetPrintsGlyphsOnTheirCells) {
    // Black on white, because the picture itself is black and a missing background would otherwise
    // not be seen.
    kit::Charset* cs = kit::Charset::Create({0, 0, 0, 255}, {255, 255, 255, 255});
    ASSERT_TRUE(cs);
    EXPECT_EQ(cs->GetDesc().width, 8);
    // Five characters of eight pixels from x = 10 cover 10 to 49, which the checks at 49 and 50
    // pin down.
    ASSERT_TRUE(cs->Print("FPS 1", 10, 20));
    Save("kit_charset");
    // 'F' is a full bar down its left column and across its top row.
    EXPECT_TRUE(ColorNear(Pixel(11, 24), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(11, 30), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(15, 24), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(15, 26), 0xFFFFFF, 0));
    EXPECT_TRUE(ColorNear(Pixel(10, 20), 0xFFFFFF, 0));  // the cell's background
    EXPECT_TRUE(ColorNear(Pixel(49, 33), 0xFFFFFF, 0));  // last cell ends at x 49
    EXPECT_TRUE(ColorNear(Pixel(50, 33), 0x000000, 0));
    // A transparent background leaves the picture alone.
    ASSERT_TRUE(cs->SetColors({255, 0, 0, 255}, {0, 0, 0, 0}));
    ASSERT_TRUE(cs->Print("F", 100, 20));
    EXPECT_TRUE(ColorNear(Pixel(101, 24), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(104, 26), 0x000000, 0));
    // TearDown does not know about the character set, so it has to be destroyed here while the
    // engine still runs.
    cs->Destroy();
}

TEST_F(KitRender, ImmediateModeDrawsWithTheTextureRaster) {
    kit::Raster* r = kit::Raster::Create(2, 2, kit::RasterType::Texture, false, 1);
    auto* px = reinterpret_cast<uint32_t*>(r->Lock(0));
    // Stride counts bytes, so it is divided by 4 to step in pixels. The second row starts at
    // px[stride], which need not be px[2].
    const int stride = r->Stride() / 4;
    px[0] = 0xFFFF0000u, px[1] = 0xFF00FF00u, px[stride] = 0xFF0000FFu, px[stride + 1] = 0xFFFFFFFFu;
    r->Unlock();
    kit::SetTextureRaster(r);
    kit::RenderStateSet(kit::RenderState::TextureFilter, uint32_t(kit::TextureFilter::Nearest));
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    // The quad is 40 pixels on a side, so each of the 2 x 2 texels covers 20: pixel 15 falls into
    // the first column or row and 45 into the second.
    kit::Im2DVertex v[4] = {{9.5f, 9.5f, 0, 1, 0xFFFFFFFFu, 0, 0}, {49.5f, 9.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                            {9.5f, 49.5f, 0, 1, 0xFFFFFFFFu, 0, 1}, {49.5f, 49.5f, 0, 1, 0xFFFFFFFFu, 1, 1}};
    const uint16_t idx[6] = {0, 3, 2, 0, 1, 3};
    // Immediate drawing needs its own stage setup; this value shows that the caller's is put back
    // afterwards.
    const uint32_t op_before = dev_->GetTextureStageState(0, gfx::StageState::ColorOp);
    ASSERT_TRUE(kit::Im2DRenderIndexedPrimitive(gfx::Primitive::TriangleList, v, 4, idx, 6));
    EXPECT_EQ(dev_->GetTextureStageState(0, gfx::StageState::ColorOp), op_before);
    EXPECT_TRUE(ColorNear(Pixel(15, 15), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(45, 15), 0x00FF00, 0));
    EXPECT_TRUE(ColorNear(Pixel(15, 45), 0x0000FF, 0));
    // A 3D line through the camera, untextured.
    kit::SetTextureRaster(nullptr);
    ASSERT_TRUE(camera_->BeginUpdate());
    kit::Im3DVertex line[2] = {{{-5, -3, -10}, 0xFFFFFF00u}, {{5, -3, -10}, 0xFFFFFF00u}};
    // Transform takes the vertices, RenderPrimitive draws from them and End closes the pair, all
    // between BeginUpdate and EndUpdate. With no matrix the points count as world positions, so
    // the line lies at y = -3, ten units in front of the camera.
    ASSERT_TRUE(kit::Im3DTransform(line, 2, nullptr));
    ASSERT_TRUE(kit::Im3DRenderPrimitive(gfx::Primitive::LineList));
    kit::Im3DEnd();
    camera_->EndUpdate();
    Save("kit_immediate");
    EXPECT_TRUE(ColorNear(Pixel(Px(2), Py(-3)), 0xFFFF00, 0));
    r->Destroy();
    EXPECT_EQ(kit::GetTextureRaster(), nullptr);
}

TEST_F(KitRender, CameraUpdatesNestOnlyOnceAndShowThePicture) {
    ASSERT_TRUE(camera_->BeginUpdate());
    kit::Camera* other = kit::Camera::Create();
    // The second camera has a raster and a frame, so its refusal can only come from the update
    // that is already open.
    other->SetRaster(frame_buffer_);
    other->SetFrame(camera_frame_);
    EXPECT_FALSE(other->BeginUpdate());
    // A refused BeginUpdate must leave the current camera alone.
    EXPECT_EQ(kit::Camera::Current(), camera_);
    EXPECT_TRUE(camera_->EndUpdate());
    EXPECT_FALSE(camera_->EndUpdate());
    // It shares its frame and raster with `camera_`, so only the camera itself is destroyed here.
    other->Destroy();
    // A sub-raster narrows what Clear touches.
    ASSERT_TRUE(frame_buffer_->SetSubRect(100, 50, 20, 10));
    ASSERT_TRUE(camera_->Clear({255, 0, 0, 255}, kit::Camera::kClearImage));
    EXPECT_TRUE(ColorNear(Pixel(100, 50), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(119, 59), 0xFF0000, 0));
    EXPECT_TRUE(ColorNear(Pixel(99, 50), 0x000000, 0));
    EXPECT_TRUE(ColorNear(Pixel(120, 59), 0x000000, 0));
    EXPECT_TRUE(camera_->ShowRaster());
}

TEST(KitEngine, HeadlessStartGivesTheNullDeviceWithoutAWindow) {
    ASSERT_TRUE(kit::EngineInit());
    // A second Init without a Term in between is refused.
    EXPECT_FALSE(kit::EngineInit());
    ASSERT_TRUE(kit::PluginAttach(kit::Plugin::World));
    ASSERT_TRUE(kit::PluginAttach(kit::Plugin::Random));
    // Attaching a plugin again succeeds, but it stays listed once, at its first position.
    ASSERT_TRUE(kit::PluginAttach(kit::Plugin::World));
    EXPECT_EQ(kit::AttachedPlugins(), (std::vector<kit::Plugin>{kit::Plugin::World, kit::Plugin::Random}));
    ASSERT_TRUE(kit::EngineOpen(nullptr));
    ASSERT_EQ(kit::EngineGetNumVideoModes(), 1);
    kit::VideoMode m;
    ASSERT_TRUE(kit::EngineGetVideoModeInfo(0, &m));
    EXPECT_EQ(m.width, 1024);
    // The one headless mode is full screen, and index 1 is already out of range.
    EXPECT_TRUE(m.flags & kit::VideoMode::kExclusive);
    EXPECT_FALSE(kit::EngineSetVideoMode(1));
    ASSERT_TRUE(kit::EngineStart());
    gfx::Device* d = kit::EngineDevice();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->IsNull());
    // States answer; drawing is refused, honestly.
    d->SetRenderState(gfx::RenderState::CullMode, gfx::Cull::None);
    // The null device remembers states although it draws nothing, so code that reads a state back
    // keeps working.
    EXPECT_EQ(d->GetRenderState(gfx::RenderState::CullMode), uint32_t(gfx::Cull::None));
    EXPECT_FALSE(d->Clear(gfx::kClearTarget, 0, 1));
    EXPECT_FALSE(d->HasGammaControl());
    EXPECT_FALSE(d->Present());
    uint32_t r = 0;
    const gfx::Vec3 c{0, 0, 5};
    const float radius = 1;
    // With an identity projection depth passes through unchanged. The sphere spans z 4 to 6 and so
    // lies wholly beyond 1.
    d->SetTransform(gfx::TransformType::Projection, gfx::Matrix4::Identity());
    EXPECT_TRUE(d->ComputeSphereVisibility(&c, &radius, 1, &r));
    EXPECT_TRUE(r & gfx::clip::kZNotVisible);  // beyond the unit depth range
    EXPECT_TRUE(kit::EngineStop());
    EXPECT_TRUE(kit::EngineClose());
    EXPECT_TRUE(kit::EngineTerm());
    EXPECT_EQ(kit::EngineDevice(), nullptr);
}

// The tools' and the rigs' one step: on no window the kit opens headless and
// starts, and its one mode is full screen, so none is windowed; before Init
// it says why it cannot open.
TEST(KitEngine, OpenAndStartOnNoWindowIsHeadless) {
    std::string error;
    // Init has not run yet, so this fails and must leave a reason in `error`.
    EXPECT_FALSE(kit::EngineOpenAndStart(nullptr, &error));
    EXPECT_EQ(error, "the 3D kit does not open headless");
    ASSERT_TRUE(kit::EngineInit());
    ASSERT_TRUE(kit::EngineOpenAndStart(nullptr, &error)) << error;
    EXPECT_EQ(kit::EngineWindowedVideoMode(), -1);
    ASSERT_TRUE(kit::EngineDevice());
    EXPECT_TRUE(kit::EngineDevice()->IsNull());
    // All three steps are needed: an engine left initialised would make the next EngineInit return
    // false.
    EXPECT_TRUE(kit::EngineStop());
    EXPECT_TRUE(kit::EngineClose());
    EXPECT_TRUE(kit::EngineTerm());
}

}  // namespace
