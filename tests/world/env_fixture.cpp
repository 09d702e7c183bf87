// The environment test fixture.
#include "env_fixture.h"

#include <filesystem>

#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/environment.h"
#include "world/world_file.h"

namespace worldtest {

namespace {
std::string& Captured() {
    static std::string text;
    return text;
}
}  // namespace

LogCapture::LogCapture() {
    Captured().clear();
    platform::SetDebugHook([](const char* t) { Captured() += t; });
}
LogCapture::~LogCapture() { platform::SetDebugHook(nullptr); }
const std::string& LogCapture::Text() const { return Captured(); }

void EnvTest::StartEnvironment(bool gl) {
    gl_ = gl;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HG_BINARY_DIR) + "/test-output/world/" + info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_data_ = platform::DataFolder();
    platform::SetDataFolder(dir_);
    SetWorldVersion(-1);

    std::string error;
    ASSERT_TRUE(kit::EngineInit());
    if (gl) {
        ASSERT_TRUE(platform::InitVideo(&error)) << error;
        ASSERT_TRUE(window_.Create("world test", kWidth, kHeight, &error)) << error;
        ASSERT_TRUE(kit::EngineOpen(&window_));
        int mode = -1;
        for (int i = 0; i < kit::EngineGetNumVideoModes() && mode < 0; ++i) {
            kit::VideoMode m;
            kit::EngineGetVideoModeInfo(i, &m);
            if (!(m.flags & kit::VideoMode::kExclusive)) mode = i;
        }
        ASSERT_GE(mode, 0);
        ASSERT_TRUE(kit::EngineSetVideoMode(mode));
    } else {
        ASSERT_TRUE(kit::EngineOpen(nullptr));
    }
    ASSERT_TRUE(kit::EngineStart(&error)) << error;
    dev_ = kit::EngineDevice();
    camera_raster_ = kit::Raster::Create(kWidth, kHeight, kit::RasterType::Camera);
    frame_buffer_ = kit::Raster::CreateSub(camera_raster_, 0, 0, kWidth, kHeight);
    z_raster_ = kit::Raster::Create(kWidth, kHeight, kit::RasterType::ZBuffer);
    camera_ = kit::Camera::Create();
    camera_frame_ = kit::Frame::Create();
    camera_->SetFrame(camera_frame_);
    camera_->SetRaster(frame_buffer_);
    camera_->SetZRaster(z_raster_);
    camera_->SetViewWindow({0.7f, 0.525f});
    camera_->SetNearClipPlane(0.5f);
    camera_->SetFarClipPlane(1200.0f);
    world_ = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
    world_->AddCamera(camera_);
    EnvironmentStartParams params;
    params.camera = camera_;
    params.world = world_;
    ASSERT_TRUE(InitEnvironmentSystem(&params));
}

void EnvTest::TearDown() {
    ShutdownEnvironmentSystem();
    if (world_) world_->Destroy();
    if (camera_) camera_->Destroy();
    if (camera_frame_) camera_frame_->Destroy();
    for (kit::Raster* r : {frame_buffer_, camera_raster_, z_raster_})
        if (r) r->Destroy();
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    if (gl_) {
        window_.Destroy();
        platform::QuitVideo();
    }
    platform::SetDataFolder(old_data_);
}

void EnvTest::WriteWorld(const std::string& game_path, const std::vector<uint8_t>& bytes) {
    std::string host = game_path;
    for (char& c : host)
        if (c == '\\') c = '/';
    std::filesystem::path p = std::filesystem::path(dir_) / host;
    std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(p.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void EnvTest::LookAt(KitV3d eye, KitV3d target, float far_clip) {
    kit::Matrix m;
    m.at = kit::Normalize(target - eye);
    // Frames are right-handed: with up along +y, right = up x at.
    m.right = kit::Normalize(kit::Cross({0, 1, 0}, m.at));
    m.up = kit::Cross(m.at, m.right);
    m.pos = eye;
    m.flags = kit::Matrix::kOrthonormal;
    camera_frame_->SetModelling(m);
    camera_->SetFarClipPlane(far_clip);
    SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
}

}  // namespace worldtest
