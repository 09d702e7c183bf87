// A machine whose game does not tick (its window inactive or hidden) still
// answers the other machine's pings, so that the session's ping rule ends a
// game only for a machine that is gone, not for a player who looked away:
// the other machine's ping clock runs on for 90 s while it waits, and both
// then play on together in lockstep.
#include <gtest/gtest.h>

#include "net_support.h"

namespace {

using namespace HG_Net;
using nettest::TestMachine;

class AwayFromTheGame : public nettest::NetTest {
protected:
    MemoryLine line;
    TestMachine host{&line.First(), 1000};
    TestMachine client{&line.Second(), 5000};

    void SetUp() override {
        host.options.mission_type = client.options.mission_type = 1;  // a lost connection shows its box
        ASSERT_TRUE(host.session->HostSession());
        ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
        ASSERT_TRUE(Until([&] { return Both(kPhaseSetup); }));
        host.session->SetPhase(kPhaseBattle);
        client.session->SetPhase(kPhaseBattle);
        ASSERT_TRUE(Until([&] { return Both(kPhaseBattle) && host.session->currentTurn > 100; }));
    }
    bool Both(int32_t phase) const { return host.session->phase == phase && client.session->phase == phase; }
    template <class F>
    bool Until(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            host.Run(1);
            client.Run(1);
        }
        return done();
    }
    // The away machine's game stands still for `seconds` of the other's
    // clock; with `answers` its loop answers the pings meanwhile.
    void Away(TestMachine& away, bool answers, int seconds) {
        TestMachine& here = &away == &host ? client : host;
        const int steps = seconds * 1000 / here.session->msPerTurn;
        for (int i = 0; i < steps; ++i) {
            here.Run(1);
            if (answers) away.session->AnswerWhileAway();
        }
    }
};

TEST_F(AwayFromTheGame, APlayerAwayForLongerThanThePingRuleKeepsTheGame) {
    for (TestMachine* away : {&client, &host}) {
        SCOPED_TRACE(away == &host ? "the host away" : "the client away");
        TestMachine& here = away == &host ? client : host;
        Away(*away, true, 90);
        EXPECT_TRUE(here.session->Stalled()) << "the other machine waited for the away one's frame";
        EXPECT_TRUE(here.recorder.box_text.empty()) << here.recorder.box_text;
        EXPECT_TRUE(here.session->networked);
        // Back: both play on together, the frames kept while away in order.
        const int64_t turn = here.session->currentTurn;
        ASSERT_TRUE(Until([&] {
            return host.session->currentTurn > turn + 200 && client.session->currentTurn > turn + 200;
        })) << "host at " << host.session->currentTurn << ", client at " << client.session->currentTurn;
        EXPECT_TRUE(host.recorder.box_text.empty() && client.recorder.box_text.empty());
        const auto& a = host.recorder.executed;
        const auto& b = client.recorder.executed;
        const size_t common = std::min(a.size(), b.size());
        ASSERT_GT(common, 20u);
        for (size_t i = 0; i < common; ++i) ASSERT_EQ(a[i], b[i]) << "entry " << i;
    }
}

// A machine that answers nothing is gone: the ping rule ends the game within
// its two intervals, as before.
TEST_F(AwayFromTheGame, AMachineThatAnswersNothingIsTakenForGone) {
    Away(client, false, 61);
    EXPECT_FALSE(host.session->networked);
    EXPECT_NE(host.recorder.box_text.find("Connection lost"), std::string::npos) << host.recorder.box_text;
}

}  // namespace
