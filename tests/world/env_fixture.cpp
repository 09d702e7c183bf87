// The environment test fixture.
#include "env_fixture.h"

#include <filesystem>

#include "platform/gfx/types.h"
#include "platform/kit/camera.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/model_link.h"
#include "world/scenery_switches.h"
#include "world/trees.h"
#include "world/world_file.h"

namespace worldtest {

namespace {
// The hook below captures nothing, so the text it collects lives in a static and not in the
// LogCapture object. Two captures alive together would therefore share one text and one hook.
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

void EnvTest::StartEnvironment(bool gl, bool sky, bool effect_textures) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the suite and the test, so tests do not see each other's files,
    // and it is emptied first so nothing from an earlier run remains.
    dir_ = std::string(HG_BINARY_DIR) + "/test-output/world/" + info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_data_ = platform::DataFolder();
    platform::SetDataFolder(dir_);
    SetWorldVersion(-1);
    std::string error;
    rig_.create_sky = sky;
    rig_.effect_textures = effect_textures;
    // A failed assertion returns from this function only. The caller carries on, with dev_,
    // camera_ and world_ not set here.
    ASSERT_TRUE(rig_.Start(kWidth, kHeight, gl, &error)) << error;
    dev_ = rig_.dev;
    camera_ = rig_.camera;
    world_ = rig_.world;
}

void EnvTest::TearDown() {
    rig_.Stop();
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

SceneryModels::SceneryModels(kit::Clump* (*read_model)(const char* path)) : reader_(read_model) {
    SetWorldModelLink(&reader_);
    ResetSwitches();
}

SceneryModels::~SceneryModels() {
    // The trees go first, while the model link is still set; the link must then be cleared because
    // reader_ dies with this object.
    ShutdownTrees();
    SetWorldModelLink(nullptr);
    ResetSwitches();
}

void SceneryModels::ResetSwitches() {
    g_tree_detail_distance = 225.0f;
    g_tree_detail_floor = 0.02f;
    SetTreesShown(true);
}

// Returns pixel coordinates with y running down, so a point on the view axis lands at half the
// width and height. A point with w of 0 or less returns false and leaves x and y untouched.
bool EnvTest::Project(KitV3d p, float* x, float* y) const {
    const gfx::Matrix4 m = gfx::Multiply(camera_->ViewMatrix(), camera_->ProjectionMatrix());
    float c[4];
    for (int j = 0; j < 4; ++j) c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    if (c[3] <= 0.0f) return false;
    *x = (c[0] / c[3] + 1.0f) * 0.5f * float(kWidth);
    *y = (1.0f - c[1] / c[3]) * 0.5f * float(kHeight);
    return true;
}

}  // namespace worldtest
