// Helpers of the battle tests: the generated data set, scratch copies of it,
// captured diagnostics, a session clock and a recording computer player.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/strategic_link.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "test_support.h"
#include "game_battle_bound.h"
#include "util/session_link.h"
#include "util/util.h"

namespace battletest {

using utiltest::DebugCapture;
using utiltest::ReadFile;

// A test that calls the battle's routines directly hands the game's battle
// the turn first, as a door would.
inline void HandTurn(const BattleTurn& now) { game_battle().state().handed = now; }

// The data folder `make data` generated, named by HEDGEROW_DATA_DIR (ctest
// sets it; run a test binary by hand with it set).
inline std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    if (!env || !*env) ADD_FAILURE() << "HEDGEROW_DATA_DIR names no data folder";
    return env ? env : "";
}

// A fresh folder for the running test.
inline std::string ScratchDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(HG_BINARY_DIR) + "/test-output/battle/" + info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A scratch data folder for tests that break the databases or the battles:
// those and the saves are copies, the rest of the set is linked.
inline std::string CopyOfData() {
    std::string dir = ScratchDir() + "/data";
    EXPECT_TRUE(utiltest::MirrorData(DataDir(), dir, {"Data/Base"}));
    return dir;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Makes `folder` the data folder and loads every database from it.
inline void LoadDataFrom(const std::string& folder) {
    platform::SetDataFolder(folder);
    platform::SetSaveFolder(folder);
    load_game_databases();
}

// The session's game time, moved by hand.
class FakeSession : public SessionLink {
public:
    FakeSession() { SetSessionLink(this); }
    ~FakeSession() override { SetSessionLink(nullptr); }
    int32_t MsPerTurn() const override { return 67; }
    bool Stalled() const override { return false; }
    bool Paused() const override { return false; }
    uint32_t GameTimeMs() const override { return time; }
    int64_t CurrentTurn() const override { return turn; }
    uint32_t GetFrameTimeDelta() override { return 0; }
    bool Update() override { return true; }
    // What a caller hands the battle of this session.
    BattleTurn Now(int32_t tick_ms = 0) const { return {turn, time, tick_ms}; }
    uint32_t time = 0;
    int64_t turn = 0;
};

// Records what the battle asks of the computer player.
class RecordingLink : public StrategicLink {
public:
    RecordingLink() { SetStrategicLink(this); }
    ~RecordingLink() override { SetStrategicLink(nullptr); }
    void MapInit() override { calls.push_back("MapInit"); }
    void SetMapSize(int w, int h) override { calls.push_back("SetMapSize " + N(w) + " " + N(h)); }
    bool SetCellControl(int x, int z, int strength, int side, int flag) override {
        calls.push_back("SetCellControl " + N(x) + " " + N(z) + " " + N(strength) + " " + N(side) + " " + N(flag));
        return true;
    }
    int GetCellOwner(int x, int z) override { return (x + z) % 3; }
    void AddVictoryLocation(int x, int z, int holder, int value) override {
        calls.push_back("AddVictoryLocation " + N(x) + " " + N(z) + " " + N(holder) + " " + N(value));
    }
    void ComputeCellBounds() override { calls.push_back("ComputeCellBounds"); }
    void BuildRegions() override { calls.push_back("BuildRegions"); }
    void MapShutdown() override { calls.push_back("MapShutdown"); }
    void PlayerManagerInit() override { calls.push_back("PlayerManagerInit"); }
    void PlayerManagerShutdown() override { calls.push_back("PlayerManagerShutdown"); }
    void PurchaseComputerGroups() override { calls.push_back("PurchaseComputerGroups"); }
    void SetPlayerManagerInput(int input) override { calls.push_back("SetPlayerManagerInput " + N(input)); }
    std::unique_ptr<HG_Battle::PlayerMind> CreatePlayerMind(HG_Battle::CPlayer&) override {
        calls.push_back("CreatePlayerMind");
        return std::make_unique<HG_Battle::PlayerMind>();
    }

    // The calls whose text starts with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::vector<std::string> calls;

private:
    static std::string N(int v) { return std::to_string(v); }
};

// The generated databases for the suite; for each test, options of its
// own and the two players, and no battle left behind. Nothing is bound but
// what a door or the face binds: a test sets the battle up and reads it
// inside one (InBattle, ReadBattle: game_battle_bound.h).
class BattleTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        LoadDataFrom(DataDir());
    }
    void SetUp() override {
        saved_options_ = g_options;
        g_options = &options_;
        HG_Battle::g_player_manager->CreatePlayers();
    }
    void TearDown() override {
        game_battle().End({});
        HG_Battle::g_player_manager->DropPlayers();
        g_options = saved_options_;
    }

    AIOptionsC options_;
    AIOptionsC* saved_options_ = nullptr;
};

}  // namespace battletest
