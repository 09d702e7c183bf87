// The generated models drawn by the kit as the game draws them: a soldier in
// three poses of his clips and a vehicle, from the data folder, each picture
// kept under build/test-output/ and its pixels checked: the figure stands,
// kneels and lies where it should, in the colours of its uniform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "picture_output.h"
#include "models/anim_file.h"
#include "models/clump_stream.h"
#include "models/plugins.h"
#include "platform/gfx/device.h"
#include "platform/kit/anim.h"
#include "platform/kit/camera.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/kit/light.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/kit/world.h"
#include "platform/paths.h"
#include "platform/window.h"

namespace {

constexpr int kW = 320, kH = 240;
const kit::Rgba kBackground{52, 70, 96, 255};

std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env && *env ? env : std::string(HG_BINARY_DIR) + "/data";
}

// Where the drawn figure lies in the picture and what colour it mostly is.
struct Silhouette {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1, count = 0;
    int r = 0, g = 0, b = 0;  // mean colour
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

class ModelRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(platform::InitVideo(&error)) << error;
        ASSERT_TRUE(window_.Create("model test", kW, kH, &error)) << error;
        ASSERT_TRUE(kit::EngineInit());
        ASSERT_TRUE(models::AttachModelPlugins());
        ASSERT_TRUE(kit::EngineOpen(&window_));
        const int mode = kit::EngineWindowedVideoMode();
        ASSERT_GE(mode, 0);
        ASSERT_TRUE(kit::EngineSetVideoMode(mode));
        ASSERT_TRUE(kit::EngineStart(&error)) << error;
        kit::RegisterImageFormat("bmp", kit::ReadBmp);
        old_data_ = platform::DataFolder();
        platform::SetDataFolder(DataDir());
        ASSERT_TRUE(platform::PathExists("models\\unit_dff\\1001.dff", platform::PathScope::Data))
            << "no generated data in " << DataDir() << " (make data)";
        kit::Texture::SetImagePath("textures\\Models\\;textures\\");

        camera_raster_ = kit::Raster::Create(kW, kH, kit::RasterType::Camera);
        frame_buffer_ = kit::Raster::CreateSub(camera_raster_, 0, 0, kW, kH);
        z_raster_ = kit::Raster::Create(kW, kH, kit::RasterType::ZBuffer);
        camera_ = kit::Camera::Create();
        camera_frame_ = kit::Frame::Create();
        camera_->SetFrame(camera_frame_);
        camera_->SetRaster(frame_buffer_);
        camera_->SetZRaster(z_raster_);
        camera_->SetViewWindow({0.4f, 0.3f});
        camera_->SetNearClipPlane(0.5f);
        camera_->SetFarClipPlane(100);
        camera_->SetFogDistance(90);
        world_ = kit::World::Create({{100, 100, 100}, {-100, -100, -100}});
        world_->AddCamera(camera_);
        AddLight(kit::Light::Type::Ambient, {0.45f, 0.45f, 0.45f, 1}, kit::Matrix::Identity());
        kit::Matrix sun = kit::Rotation({1, 0, 0}, 40);
        sun = kit::Multiply(sun, kit::Rotation({0, 1, 0}, 150));
        AddLight(kit::Light::Type::Directional, {0.75f, 0.72f, 0.65f, 1}, sun);
    }

    void TearDown() override {
        for (kit::Animation* a : anims_) a->Destroy();
        for (kit::Clump* c : clumps_) c->Destroy();
        for (kit::Light* l : lights_) {
            kit::Frame* f = l->GetFrame();
            l->Destroy();
            if (f) f->Destroy();
        }
        if (world_) world_->Destroy();
        if (camera_) camera_->Destroy();
        if (camera_frame_) camera_frame_->Destroy();
        for (kit::Raster* r : {frame_buffer_, camera_raster_, z_raster_})
            if (r) r->Destroy();
        kit::Texture::SetImagePath("");
        platform::SetDataFolder(old_data_);
        kit::ClearImageFormats();
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        window_.Destroy();
        platform::QuitVideo();
    }

    void AddLight(kit::Light::Type type, kit::RgbaReal colour, const kit::Matrix& place) {
        kit::Light* l = kit::Light::Create(type);
        kit::Frame* f = kit::Frame::Create();
        f->SetModelling(place);
        l->SetFrame(f);
        l->SetColor(colour);
        world_->AddLight(l);
        lights_.push_back(l);
    }

    // Puts the camera at `eye` looking at `target` (up is +y).
    void LookAt(kit::V3d eye, kit::V3d target) {
        kit::Matrix m;
        m.at = kit::Normalize(target - eye);
        m.right = kit::Normalize(kit::Cross({0, 1, 0}, m.at));
        m.up = kit::Cross(m.at, m.right);
        m.pos = eye;
        camera_frame_->SetModelling(m);
    }

    // A model from the data folder, posed by a clip at a time, placed at
    // `at` turned by `heading` degrees; the node `hide` scaled away, as the
    // game hides a muzzle flash outside the firing frames.
    kit::Clump* Load(const char* model, const char* clip, float time, kit::V3d at, float heading, int hide = -1) {
        kit::Clump* c = models::read_dff_file(model);
        EXPECT_TRUE(c) << model << ": " << models::LastStreamError().text;
        if (!c) return nullptr;
        clumps_.push_back(c);
        kit::Frame* root = c->GetFrame();
        root->SetModelling(kit::Rotation({0, 1, 0}, heading));
        root->Translate(at, kit::Combine::PostConcat);
        kit::AnimHierarchy* h = kit::FindAnimHierarchy(root);
        EXPECT_TRUE(h) << model;
        if (h && clip) {
            h->SetFlags(h->Flags() | kit::AnimHierarchy::kUpdateModelling | kit::AnimHierarchy::kUpdateLtms);
            kit::Animation* a = models::anim_file_read(clip);
            EXPECT_TRUE(a) << clip << ": " << models::LastStreamError().text;
            if (a) {
                anims_.push_back(a);
                EXPECT_TRUE(h->SetCurrentAnim(a)) << clip;
                h->AddTime(time);
            }
            h->UpdateMatrices();
            if (hide >= 0) h->ScaleNode(hide, {0, 0, 0});
            for (kit::Atomic* at_ : c->Atomics())
                if (at_->GetGeometry() && at_->GetGeometry()->GetSkin()) at_->SetHierarchy(h);
        }
        world_->AddClump(c);
        return c;
    }

    void Draw(const std::string& name) {
        ASSERT_TRUE(camera_->Clear(kBackground, kit::Camera::kClearImage | kit::Camera::kClearZ));
        ASSERT_TRUE(camera_->BeginUpdate());
        ASSERT_TRUE(world_->Render());
        camera_->EndUpdate();
        uint8_t* bits = camera_raster_->Lock(0);
        ASSERT_TRUE(bits);
        pixels_.assign(size_t(kW) * kH, 0);
        for (int y = 0; y < kH; ++y)
            std::memcpy(&pixels_[size_t(y) * kW], bits + size_t(y) * camera_raster_->Stride(), kW * 4);
        camera_raster_->Unlock();
        ASSERT_TRUE(hgtest::SaveTestPicture(pixels_, kW, kH, name));
    }

    // The pixels that are not background, within a box of the picture.
    Silhouette Figure(int bx0 = 0, int bx1 = kW) const {
        Silhouette s;
        for (int y = 0; y < kH; ++y)
            for (int x = bx0; x < bx1; ++x) {
                const uint32_t p = pixels_[size_t(y) * kW + size_t(x)];
                const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                if (std::abs(r - kBackground.red) + std::abs(g - kBackground.green) + std::abs(b - kBackground.blue) < 24)
                    continue;
                s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
                s.y0 = std::min(s.y0, y), s.y1 = std::max(s.y1, y);
                s.r += r, s.g += g, s.b += b;
                ++s.count;
            }
        if (s.count) s.r /= s.count, s.g /= s.count, s.b /= s.count;
        return s;
    }

    platform::Window window_;
    kit::Raster* camera_raster_ = nullptr;
    kit::Raster* frame_buffer_ = nullptr;
    kit::Raster* z_raster_ = nullptr;
    kit::Camera* camera_ = nullptr;
    kit::Frame* camera_frame_ = nullptr;
    kit::World* world_ = nullptr;
    std::vector<kit::Clump*> clumps_;
    std::vector<kit::Animation*> anims_;
    std::vector<kit::Light*> lights_;
    std::vector<uint32_t> pixels_;
    std::string old_data_;
};

TEST_F(ModelRender, SoldierStandsKneelsAndLiesInHisClips) {
    LookAt({0.6f, 1.3f, 4.2f}, {0, 0.75f, 0});
    struct Shot {
        const char* name;
        const char* clip;
        float time;
        int hide;  // the muzzle, but on the firing frame
    };
    constexpr int kMuzzle = 13;
    const Shot shots[] = {
        {"soldier_standing_rest", "models\\rifle\\041.anm", 0.5f, kMuzzle},
        {"soldier_kneeling_aim", "models\\rifle\\103.anm", 0.3f, kMuzzle},
        {"soldier_prone_fire", "models\\rifle\\028.anm", 3 / 14.925373f, -1},
    };
    Silhouette s[3];
    for (int i = 0; i < 3; ++i) {
        kit::Clump* c = Load("models\\unit_dff\\1001.dff", shots[i].clip, shots[i].time, {0, 0, 0}, 70, shots[i].hide);
        ASSERT_TRUE(c);
        Draw(shots[i].name);
        s[i] = Figure();
        world_->RemoveClump(c);
        ASSERT_GT(s[i].count, 800) << shots[i].name;
        // Olive drab: more green than blue, and no bright primary anywhere.
        EXPECT_GT(s[i].g, s[i].b) << shots[i].name;
        EXPECT_LT(s[i].r, 200) << shots[i].name;
    }
    // Standing is taller than wide; kneeling lower; lying wider than tall.
    EXPECT_GT(s[0].Height(), s[0].Width() * 3 / 2);
    EXPECT_LT(s[1].Height(), s[0].Height() * 85 / 100);
    EXPECT_GT(s[2].Width(), s[2].Height());
    EXPECT_LT(s[2].Height(), s[1].Height());
    // All three stand on the same ground.
    EXPECT_NEAR(s[1].y1, s[0].y1, 12);
}

TEST_F(ModelRender, VehiclesStandOnTheirWheelsInTheirColours) {
    LookAt({0.0f, 6.0f, 22.0f}, {0, 1.0f, 0});
    // A Sherman at rest (its block's clip 1) and a Tiger one behind the other, side on.
    Load("models\\vehicle\\10001.dff", "models\\vehicle\\8151.anm", 0.4f, {-4.6f, 0, 0}, 70);
    Load("models\\vehicle\\10502.dff", "models\\vehicle\\9201.anm", 0.4f, {4.4f, 0, 0}, 110);
    Draw("vehicles_sherman_tiger");
    const Silhouette us = Figure(0, kW / 2), ge = Figure(kW / 2, kW);
    ASSERT_GT(us.count, 3000);
    ASSERT_GT(ge.count, 3000);
    // Longer than high, both on the same ground.
    EXPECT_GT(us.Width(), us.Height());
    EXPECT_GT(ge.Width(), ge.Height());
    EXPECT_NEAR(us.y1, ge.y1, 12);
    // Olive drab against dark yellow.
    EXPECT_GT(us.g, us.b + 5);
    EXPECT_GT(ge.r, ge.b + 25);
    EXPECT_GT(ge.r, us.r);
}

}  // namespace
