// The debriefing's continue in a network game: a medal one player awards
// before he continues executes on both machines before the pair of
// continues completes, whichever player continues first and on whichever
// turn, so both save the operation from one state.
#include <gtest/gtest.h>

#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::TestMachine;

class ContinueOp : public NetTest {
protected:
    static void Continue(TestMachine& m) {
        SessionManager& s = *m.session;
        s.Enqueue(new EventContinueOp(s.CurrentPhase(), s.NextFrameTurn(), s.LocalPlayer()));
    }
    static void Award(TestMachine& m) {
        SessionManager& s = *m.session;
        s.Enqueue(new MedalData(s.LocalPlayer(), 3, 4));
    }
    // The calls from the first medal on: the medal must come first.
    static std::vector<std::string> Tail(const TestMachine& m) {
        std::vector<std::string> out;
        for (const std::string& c : m.recorder.calls)
            if (c == "MedalData" || c == "OnContinueOp") out.push_back(c);
        return out;
    }
};

TEST_F(ContinueOp, AnAwardBeforeContinuingExecutesBeforeThePairCompletesOnBothMachines) {
    for (int early = 0; early < 2; ++early) {
        for (int gap = 0; gap < 25; gap += 4) {
            SCOPED_TRACE(std::to_string(early) + " gap " + std::to_string(gap));
            MemoryLine l;
            TestMachine h(&l.First(), 1000), c(&l.Second(), 5000);
            for (TestMachine* m : {&h, &c}) {
                m->machine.executing = [m](const Event& e) {
                    if (e.Is<MedalData>()) m->recorder.calls.push_back("MedalData");
                };
                m->session = std::make_unique<SessionManager>(m->machine);
                m->recorder.session = m->session.get();
            }
            auto tick = [&] {
                h.Run(1);
                c.Run(1);
            };
            ASSERT_TRUE(h.session->HostSession());
            ASSERT_TRUE(c.session->JoinSession("127.0.0.1"));
            for (int i = 0;
                 i < 200 && !(h.session->CurrentPhase() == kPhaseSetup && c.session->CurrentPhase() == kPhaseSetup);
                 ++i)
                tick();
            h.session->SetPhase(kPhaseDebriefing);
            c.session->SetPhase(kPhaseDebriefing);
            for (int i = 0; i < 200 && !(h.session->CurrentPhase() == kPhaseDebriefing &&
                                         c.session->CurrentPhase() == kPhaseDebriefing);
                 ++i)
                tick();
            ASSERT_EQ(h.session->CurrentPhase(), kPhaseDebriefing);
            // One player continues early; the other awards, waits, continues.
            TestMachine& first = early ? c : h;
            TestMachine& second = early ? h : c;
            Continue(first);
            for (int i = 0; i < 3; ++i) tick();
            Award(second);
            for (int i = 0; i < gap; ++i) tick();
            Continue(second);
            for (int i = 0; i < 80; ++i) tick();
            const std::vector<std::string> expected = {"MedalData", "OnContinueOp"};
            EXPECT_EQ(Tail(h), expected);
            EXPECT_EQ(Tail(c), expected);
        }
    }
}

}  // namespace
