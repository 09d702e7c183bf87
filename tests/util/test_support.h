// Helpers for the util tests: captured debug output and a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/msgbox.h"
#include "platform/paths.h"

namespace utiltest {

// Collects the debug output while it lives.
class DebugCapture {
public:
    DebugCapture() {
        Text().clear();
        platform::SetDebugHook([](const char* t) { Text() += t; });
    }
    ~DebugCapture() { platform::SetDebugHook(nullptr); }
    const std::string& Get() const { return Text(); }

private:
    static std::string& Text() {
        static std::string text;
        return text;
    }
};

// A fresh folder for this test under the build's test output.
inline std::string ScratchDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(HG_BINARY_DIR) + "/test-output/util/" + info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string ReadFile(const std::string& path) {
    std::string out;
    EXPECT_TRUE(platform::ReadWholeFile(path, &out)) << path;
    return out;
}

}  // namespace utiltest
