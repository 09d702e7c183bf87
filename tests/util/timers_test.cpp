// The clocks: multimedia time, the performance counter, game timers and the
// frame-stamp delta.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "util/session_link.h"
#include "util/timers.h"

namespace {

class GameTime : public SessionLink {
public:
    uint32_t now = 0;
    int32_t MsPerTurn() const override { return 67; }
    bool Stalled() const override { return false; }
    bool Paused() const override { return false; }
    uint32_t GameTimeMs() const override { return now; }
    uint32_t GetFrameTimeDelta() override { return 0; }
    bool Update() override { return true; }
};

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        SetSessionLink(&session);
    }
    void TearDown() override {
        SetSessionLink(nullptr);
        platform::SetClock(nullptr);
    }
    platform::FakeClock clock;
    GameTime session;
};

TEST_F(Timers, AGameTimerIsDueOnceItsIntervalOfGameTimeHasPassed) {
    session.now = 10000;
    GameTimer t(500);
    EXPECT_EQ(t.start, 10000u);
    session.now = 10499;
    EXPECT_FALSE(t.Due());
    session.now = 10500;
    EXPECT_TRUE(t.Due());
    EXPECT_EQ(t.Reset(), 10500u);
    EXPECT_EQ(t.Elapsed(), 0u);
}

TEST_F(Timers, IntervalZeroFiresAtOnceAndARestartedGameTimeMakesATimerDue) {
    session.now = 777;
    EXPECT_TRUE(GameTimer(0).Due());
    GameTimer t(9300);
    session.now = 5;  // a new battle: game time restarts below the start
    EXPECT_EQ(t.Elapsed(), 5u - 777u);
    EXPECT_TRUE(t.Due());
}

TEST_F(Timers, PausedGameTimeNeverMakesATimerDue) {
    session.now = 2000;
    GameTimer t(500);
    clock.AdvanceMs(60000);  // real time passes; game time stands
    EXPECT_FALSE(t.Due());
}

TEST_F(Timers, WithoutASessionGameTimeReadsZero) {
    SetSessionLink(nullptr);
    GameTimer t(100);
    EXPECT_EQ(t.start, 0u);
    EXPECT_EQ(t.Elapsed(), 0u);
    EXPECT_FALSE(t.Due());
}

TEST_F(Timers, PerformanceTimerCountsMillisecondsOfTheCounter) {
    PerformanceTimer p;
    clock.SetPerf(123456789, 3579545);  // an odd frequency: 3579 ticks a millisecond
    p.Initialise();
    EXPECT_EQ(p.GetMilliseconds(), 123456789u / 3579u);
    clock.SetPerf(5, 999);  // no usable counter: the multimedia clock stands in
    clock.SetMs(4242);
    p.Initialise();
    EXPECT_EQ(p.GetMilliseconds(), 4242u);
    EXPECT_EQ(GetTimeMs(), 4242u);
}

TEST_F(Timers, FrameStampDeltaIsZeroFirstThenTheStampsMovementAcrossTheWrap) {
    FrameStampDelta d;
    g_last_frame_stamp = 0xfffffff0u;
    EXPECT_EQ(d.Take(), 0u);
    g_last_frame_stamp = 0x00000010u;  // the millisecond clock wrapped
    EXPECT_EQ(d.Take(), 0x20u);
    EXPECT_EQ(d.Take(), 0u);
    clock.SetMs(99);
    g_battle_real_time = 12345;
    ResetBattleFrameClock();
    EXPECT_EQ(g_battle_real_time, 0u);
    EXPECT_EQ(g_last_frame_stamp, 99u);
}

}  // namespace
