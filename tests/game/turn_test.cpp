// One turn: the battle's tick, then the session's step that executes the
// turn's orders, each once, on the registered session link.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/turn.h"
#include "util/session_link.h"
#include "util/timers.h"
#include "world/registry.h"

namespace {

using Log = std::vector<std::string>;

class RecordingSession final : public SessionLink {
public:
    RecordingSession(const char* name, Log* log) : name_(name), log_(log) {}
    int32_t MsPerTurn() const override { return ms_per_turn; }
    bool Stalled() const override { return stalled; }
    bool Paused() const override { return paused; }
    uint32_t GameTimeMs() const override { return 0; }
    uint32_t GetFrameTimeDelta() override { return 0; }
    bool Update() override {
        log_->push_back(std::string(name_) + " step");
        if (speed_order) ms_per_turn = speed_order;  // a speed order executes in the step
        return true;
    }
    int32_t ms_per_turn = 67;
    bool stalled = false;
    bool paused = false;
    int32_t speed_order = 0;

private:
    const char* name_;
    Log* log_;
};

class RecordingUpdateable final : public Updateable {
public:
    RecordingUpdateable(int priority, const char* name, Log* log, bool early = false)
        : Updateable(priority, name), log_(log) {
        if (early) SetFirstPass(1);
    }
    void Update(float seconds) override {
        log_->push_back(std::string(GetName()) + "@" + std::to_string(CurrentPass()));
        last_seconds = seconds;
        if (during) during();
    }
    std::function<void()> during;
    float last_seconds = -1.0f;

private:
    Log* log_;
};

class TurnTest : public ::testing::Test {
protected:
    void SetUp() override { SetSessionLink(&session); }
    void TearDown() override { SetSessionLink(nullptr); }
    Log log;
    RecordingSession session{"session", &log};
    RecordingUpdateable early{0, "early", &log, /*early=*/true};
    RecordingUpdateable screens{-5000, "screens", &log};
};

TEST_F(TurnTest, TheBattlesTickRunsBeforeTheSessionsStep) {
    const TurnResult turn = RunTurn();
    EXPECT_EQ(log, (Log{"early@0", "screens@1", "early@1", "session step"}));
    EXPECT_EQ(turn.ms, 67);
    // Both passes are handed the tick's own length.
    EXPECT_FLOAT_EQ(early.last_seconds, 0.067f);
    EXPECT_FLOAT_EQ(screens.last_seconds, 0.067f);
}

// A stalled or paused session still takes its step; the tick is 0 ms.
TEST_F(TurnTest, TheTicksLengthComesFromTheSession) {
    struct Case {
        const char* name;
        bool stalled, paused;
        int32_t ms;
    };
    for (const Case& c : {Case{"running", false, false, 100}, Case{"stalled", true, false, 0},
                          Case{"paused", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        session.ms_per_turn = 100;
        session.stalled = c.stalled;
        session.paused = c.paused;
        EXPECT_EQ(TurnMs(session), c.ms);
        const TurnResult turn = RunTurn();
        EXPECT_EQ(turn.ms, c.ms);
        EXPECT_FLOAT_EQ(screens.last_seconds, float(c.ms) * 0.001f);
        EXPECT_EQ(turn.ms_per_turn, 100);
        EXPECT_EQ(log.back(), "session step");
        EXPECT_EQ(log.size(), 4u);  // both registry passes ran
    }
}

// The turn the loop pays for is the length the tick ran at: a speed order
// executed in the step counts from the next turn.
TEST_F(TurnTest, ASpeedChangeInTheStepCountsFromTheNextTurn) {
    session.speed_order = 50;
    const TurnResult first = RunTurn();
    EXPECT_EQ(first.ms, 67);
    EXPECT_EQ(first.ms_per_turn, 67);
    const TurnResult second = RunTurn();
    EXPECT_EQ(second.ms, 50);
    EXPECT_EQ(second.ms_per_turn, 50);
}

// The session link is read again after the tick: a session manager that the
// tick put in place takes the step.
TEST_F(TurnTest, ASessionRegisteredDuringTheTickTakesTheStep) {
    RecordingSession next{"next", &log};
    screens.during = [&] { SetSessionLink(&next); };
    RunTurn();
    EXPECT_EQ(log, (Log{"early@0", "screens@1", "early@1", "next step"}));
}

}  // namespace
