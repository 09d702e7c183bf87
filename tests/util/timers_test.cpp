// The clocks: multimedia time, the performance counter, game timers and the
// frame-stamp delta.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "util/timers.h"

namespace {

class Timers : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override { platform::SetClock(nullptr); }
    platform::FakeClock clock;
};

// A timer measures the game time it is handed, never a clock of its own.
TEST_F(Timers, AGameTimerIsDueOnceItsIntervalOfGameTimeHasPassed) {
    GameTimer t(500, 10000);
    EXPECT_EQ(t.start, 10000u);
    EXPECT_FALSE(t.Due(10499));
    EXPECT_TRUE(t.Due(10500));
    EXPECT_EQ(t.Reset(10500), 10500u);
    EXPECT_EQ(t.Elapsed(10500), 0u);
    clock.AdvanceMs(60000);  // real time passes; the handed game time decides
    EXPECT_FALSE(t.Due(10999));
}

TEST_F(Timers, IntervalZeroFiresAtOnceAndARestartedGameTimeMakesATimerDue) {
    EXPECT_TRUE(GameTimer(0, 777).Due(777));
    GameTimer t(9300, 777);
    // A new battle: game time restarts below the start.
    EXPECT_EQ(t.Elapsed(5), 5u - 777u);
    EXPECT_TRUE(t.Due(5));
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
