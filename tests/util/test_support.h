// Helpers for the tests: captured debug output, scratch folders and data
// folders of a test's own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

namespace detail {

inline void Mirror(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& rel,
                   const std::vector<std::string>& copied, std::error_code& ec) {
    namespace fs = std::filesystem;
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (ec) return;
        const std::string name = entry.path().filename().string();
        const std::string path = rel.empty() ? name : rel + "/" + name;
        const bool whole = std::find(copied.begin(), copied.end(), path) != copied.end();
        const bool holds = std::any_of(copied.begin(), copied.end(),
                                       [&](const std::string& c) { return c.rfind(path + "/", 0) == 0; });
        if (whole) fs::copy(entry.path(), to / name, fs::copy_options::recursive, ec);
        else if (holds) Mirror(entry.path(), to / name, path, copied, ec);
        else if (entry.is_directory()) fs::create_directory_symlink(entry.path(), to / name, ec);
        else fs::create_symlink(entry.path(), to / name, ec);
        if (ec) return;
    }
}

}  // namespace detail

// A data folder of the test's own at `folder`, made from the data set at
// `data`: the paths in `copied` are copied, as the test or the game writes
// there; everything else is linked, so a test never pays for a whole copy of
// the set. Writing anywhere else would write through into the shared set.
inline ::testing::AssertionResult MirrorData(const std::filesystem::path& data, const std::filesystem::path& folder,
                                             std::initializer_list<std::string_view> copied = {"game"}) {
    if (data.empty()) return ::testing::AssertionFailure() << "HEDGEROW_DATA_DIR names no data folder";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    detail::Mirror(data, folder, "", std::vector<std::string>(copied.begin(), copied.end()), ec);
    if (ec) return ::testing::AssertionFailure() << folder.string() << ": " << ec.message();
    return ::testing::AssertionSuccess();
}

// Removes a scratch tree when the test that made it has passed; a failing
// test leaves its tree to look at.
class RemovedIfPassed {
public:
    explicit RemovedIfPassed(std::string dir) : dir_(std::move(dir)) {}
    ~RemovedIfPassed() {
        std::error_code ec;
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_, ec);
    }
    RemovedIfPassed(const RemovedIfPassed&) = delete;
    RemovedIfPassed& operator=(const RemovedIfPassed&) = delete;

private:
    std::string dir_;
};

}  // namespace utiltest
