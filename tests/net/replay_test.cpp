// The replay recorder: files, loading outside input, and running again.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"
#include "test_support.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::Serialize;
using nettest::TestMachine;

// Drives a session's replay from posting orders to running them a second time. An order enters the
// recording when it is posted, and executes later when its frame comes round, where the test
// machine's recorder collects it. Saving writes a small header and then the serialized orders.
// Loading replaces the recording, and RunReplay rewinds the session and queues the orders again,
// so a load has to come before the run. Each test builds its own machines and shares only the
// scratch folder's path helper.
class Replays : public NetTest {
protected:
    std::string dir = utiltest::ScratchDir();
    std::string Path(const char* name) const { return dir + "/" + name; }
};

TEST_F(Replays, PostedOrdersAreRecordedOnceSavedLoadedAndRunAgain) {
    TestMachine m;
    SessionManager& s = *m.session;
    s.EnterPhase(kPhaseBattle);
    s.SetRunning(true);
    RefPtr<OrderMove> move = new OrderMove(s, 0, 3, kMoveMarch, false, {1.0f, 2.0f, 3.0f});
    s.PostOrder(move.Get());
    // Adding an object that is already recorded changes nothing, so the count below is 3 and not
    // 4.
    s.GetReplay().AddEvent(move.Get());  // the same object again
    s.PostOrder(new OrderAttackGroup(s, 0, 3, kAttackFire, true, 8));
    s.PostOrder(new OrderSupport(s, 0, kSupportNaval, false, {5.0f, 0.0f, 6.0f}));
    EXPECT_EQ(s.GetReplay().Count(), 3);
    // Orders wait for a frame, the first being on turn 10, so 25 steps take the session well past
    // it.
    for (int i = 0; i < 25; ++i) s.Step();
    ASSERT_EQ(m.recorder.orders.size(), 3u);
    ASSERT_TRUE(s.GetReplay().Save(Path("r.rep").c_str()));
    const std::string bytes = utiltest::ReadFile(Path("r.rep"));
    EXPECT_EQ(bytes.size(), 8u + 54 + 53 + 57);
    // The explicit length 8 keeps the zero bytes, at which a plain literal would end. The header
    // is two little-endian 32-bit ones.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\1\0\0\0\1\0\0\0", 8));

    TestMachine other;
    SessionManager& t = *other.session;
    t.EnterPhase(kPhaseBattle);
    t.SetRunning(true);
    // Moves the turn off zero, so that the check for turn 0 after RunReplay proves a rewind.
    for (int i = 0; i < 15; ++i) t.Step();
    ASSERT_TRUE(t.GetReplay().Load(Path("r.rep").c_str()));
    ASSERT_EQ(t.GetReplay().Count(), 3);
    // RunReplay empties the queues before it fills them: with this line left in, the battle queue
    // would hold 4.
    t.Queue(kPhaseBattle).PushBack(new Chat(0, "dropped", kChatEveryPlayer));
    ASSERT_TRUE(t.RunReplay());
    ASSERT_TRUE(t.RunReplay());  // twice: still one copy in each queue
    EXPECT_EQ(t.CurrentTurn(), 0);
    EXPECT_EQ(t.Queue(kPhaseDeployment).Count(), 3);
    EXPECT_EQ(t.Queue(kPhaseBattle).Count(), 3);
    for (int i = 0; i < 25; ++i) t.Step();
    // All in the first frame filled after the command, in recording order.
    ASSERT_EQ(other.recorder.orders.size(), 3u);
    EXPECT_TRUE(other.recorder.orders[0]->Is<OrderMove>());
    EXPECT_EQ(static_cast<OrderMove&>(*other.recorder.orders[0]).position, (Point3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(static_cast<OrderAttackGroup&>(*other.recorder.orders[1]).targetGroup, 8);
    EXPECT_EQ(static_cast<OrderSupport&>(*other.recorder.orders[2]).kind, kSupportNaval);
    EXPECT_EQ(t.Queue(kPhaseDeployment).Count(), 3);  // the other copy waits for its phase
}

TEST_F(Replays, AnEmptyRecordingIsAnEightByteFile) {
    TestMachine m;
    ASSERT_TRUE(m.session->GetReplay().Save(Path("empty.rep").c_str()));
    EXPECT_EQ(utiltest::ReadFile(Path("empty.rep")).size(), 8u);
    ASSERT_TRUE(m.session->GetReplay().Load(Path("empty.rep").c_str()));
    EXPECT_EQ(m.session->GetReplay().Count(), 0);
    ASSERT_TRUE(m.session->RunReplay());
    EXPECT_EQ(m.session->Queue(kPhaseBattle).Count(), 0);
}

// A replay file comes from outside: only orders are read from it.
TEST_F(Replays, BadFilesAreRefusedOrCutAtTheFirstObjectThatIsNoOrder) {
    TestMachine m;
    SessionManager& s = *m.session;
    RefPtr<OrderDefend> order = new OrderDefend(4, 0, 0, 1, false);
    std::vector<uint8_t> one = Serialize(order.Get());
    RefPtr<EventEndGame> event = new EventEndGame(0, -1, 0);
    std::vector<uint8_t> not_order = Serialize(event.Get());
    const std::string header("\1\0\0\0\1\0\0\0", 8);
    auto join = [](std::initializer_list<std::string> parts) {
        std::string out;
        for (const auto& p : parts) out += p;
        return out;
    };
    // Built from iterator ranges, so zero bytes inside the serialized objects survive.
    const std::string o(one.begin(), one.end()), e(not_order.begin(), not_order.end());
    // The count matters only for a file that loads. In header, order, event, order, reading stops
    // at the event, so the last order is not reached and the count is 1.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        int count;
    } cases[] = {
        {"seven bytes", header.substr(0, 7), false, -1},
        {"major 10", "\x0A" + header.substr(1) + o, false, -1},
        {"minor 100", header.substr(0, 4) + "\x64\0\0\0" + o, false, -1},
        {"an event that is no order", join({header, o, e, o}), true, 1},
        {"an order cut short", join({header, o, o.substr(0, 30)}), true, 1},
        {"two orders", join({header, o, o}), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.GetReplay().Clear();
        // Group 9 marks the earlier recording, since the file's orders carry group 1. A refused
        // load must leave it in place, while a good one replaces it: two orders give 2, not 3.
        s.GetReplay().AddEvent(new OrderDefend(4, 0, 0, 9, false));
        utiltest::WriteFile(Path("bad.rep"), c.bytes);
        EXPECT_EQ(s.GetReplay().Load(Path("bad.rep").c_str()), c.loads);
        EXPECT_EQ(s.GetReplay().Count(), c.loads ? c.count : 1);
        if (!c.loads) {
            EXPECT_EQ(static_cast<Order*>(s.GetReplay().GetAt(0))->group, 9);  // kept
        }
    }
    EXPECT_FALSE(s.GetReplay().Load(Path("missing.rep").c_str()));
}

TEST_F(Replays, ABattleLoadStartsANewRecording) {
    TestMachine m;
    SessionManager& s = *m.session;
    // Recorded at once, though the session never steps; otherwise the zero below would prove
    // nothing about BeginBattleLoad.
    s.PostOrder(new OrderDefend(4, 0, 0, 1, false));
    s.BeginBattleLoad();
    EXPECT_EQ(s.GetReplay().Count(), 0);
    s.PostOrder(new OrderMove(s, 1, 2, kMoveDeploy, false, {}));  // the deployment's own orders
    EXPECT_EQ(s.GetReplay().Count(), 1);
}

}  // namespace
