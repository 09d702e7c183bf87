// The environment test fixture.
#include "env_fixture.h"

#include <filesystem>

#include "platform/msgbox.h"
#include "platform/paths.h"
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

void EnvTest::StartEnvironment(bool gl, bool sky) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HG_BINARY_DIR) + "/test-output/world/" + info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_data_ = platform::DataFolder();
    platform::SetDataFolder(dir_);
    SetWorldVersion(-1);
    std::string error;
    rig_.create_sky = sky;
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

}  // namespace worldtest
