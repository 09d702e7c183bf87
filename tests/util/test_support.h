// Helpers for the tests: captured debug output, scratch folders and data
// folders of a test's own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/msgbox.h"
#include "platform/paths.h"

namespace utiltest {

// May a test that cannot start what it tests (no display, no data set) go
// as skipped? Only when run by hand without a display: under `make test`
// (which sets HEDGEROW_NO_SKIP) the display and the data set are there, so
// such a start has found a fault.
inline bool MaySkipUnstarted() {
    const char* strict = std::getenv("HEDGEROW_NO_SKIP");
    const char* display = std::getenv("DISPLAY");
    return !(strict && *strict) && !(display && *display);
}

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

inline bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }
inline bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What a player's games leave in the install folder: the options, the
// connection log, saved games and custom battles, and scenarios received
// from a host (each scenario of the set comes with its .ext; a received one
// comes alone).
inline bool PlayersOwn(const std::filesystem::path& file, const std::string& rel) {
    if (rel == "options.sav" || rel == "dp_log.txt" || StartsWith(rel, "game/save/")) return true;
    if (StartsWith(rel, "game/") && file.extension() == ".scn") {
        std::filesystem::path ext = file;
        return !std::filesystem::exists(ext.replace_extension(".ext"));
    }
    return false;
}

// What the game writes or replaces in a set of its own: anything in the game
// folder (saves, custom and received scenarios) and the cover maps it
// rebuilds when their stamps no longer match.
inline bool GameWrites(const std::string& rel) {
    return StartsWith(rel, "game/") || EndsWith(rel, ".cov") || EndsWith(rel, ".cov.stamp");
}

inline bool Copied(const std::string& rel, const std::vector<std::string>& copied) {
    return std::any_of(copied.begin(), copied.end(),
                       [&](const std::string& c) { return rel == c || StartsWith(rel, c + "/"); });
}

// A folder that holds nothing the game or the test writes, and nothing of
// the player's, is linked whole.
inline bool OnlyRead(const std::filesystem::path& dir, const std::string& rel, const std::vector<std::string>& copied) {
    if (rel == "game" || StartsWith(rel, "game/") || Copied(rel, copied)) return false;
    for (const std::string& c : copied)
        if (StartsWith(c, rel + "/")) return false;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it)(); it.increment(ec))
        if (GameWrites(it->path().filename().string())) return false;
    return !ec;
}

inline void Mirror(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& rel,
                   const std::vector<std::string>& copied, std::error_code& ec) {
    namespace fs = std::filesystem;
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (ec) return;
        const std::string name = entry.path().filename().string();
        const std::string path = rel.empty() ? name : rel + "/" + name;
        if (entry.is_directory()) {
            if (OnlyRead(entry.path(), path, copied)) fs::create_directory_symlink(entry.path(), to / name, ec);
            else Mirror(entry.path(), to / name, path, copied, ec);
        } else if (PlayersOwn(entry.path(), path)) {
            continue;
        } else if (GameWrites(path) || Copied(path, copied)) {
            fs::copy_file(entry.path(), to / name, ec);
        } else {
            fs::create_symlink(entry.path(), to / name, ec);
        }
        if (ec) return;
    }
}

}  // namespace detail

// An install folder of the test's own at `folder`, made from the data set at
// `data` as `make data` wrote it. What the game writes or replaces is copied
// (see GameWrites), and so are the paths in `copied`, which the test itself
// changes, in folders of the install's own, so that whatever the game makes
// there lands there too. What is only read is linked, a folder at a time
// where it can be (see OnlyRead), so a test never pays for a whole copy of
// the set. What a player has left in the set (see PlayersOwn) is left out:
// the test starts from the defaults whatever has been played.
inline ::testing::AssertionResult MirrorData(const std::filesystem::path& data, const std::filesystem::path& folder,
                                             std::initializer_list<std::string_view> copied = {}) {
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

// Ends a test that cannot start what it tests, saying why: skipped where
// utiltest::MaySkipUnstarted allows it, failed everywhere else.
#define HG_CANNOT_START(why)                                                   \
    do {                                                                       \
        if (::utiltest::MaySkipUnstarted()) {                                  \
            GTEST_SKIP() << "run by hand without a display: " << (why);        \
        } else {                                                               \
            FAIL() << "cannot start what it tests: " << (why);                 \
        }                                                                      \
    } while (0)
