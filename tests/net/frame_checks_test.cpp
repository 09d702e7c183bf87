// What each machine checks of the other's frames: the host compares the
// client's battle digest with its own of the same frame, and the client
// refuses a host frame that orders its groups behind its back or ends a
// battle that has not ended. Both end the game with a box that says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "battle/battle_object.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "platform/paths.h"
#include "net_support.h"
#include "test_support.h"

namespace {

using namespace HG_Net;
using nettest::NetTest;
using nettest::Serialize;
using nettest::TakeMessage;
using nettest::TestMachine;

constexpr const char* kOutOfStepBox = "The two machines went out of step. The game will abort.";

// Two machines in a network battle whose digests the test sets: each
// machine's is the frame turn it is taken on, plus what `part` adds.
class Digests : public NetTest {
protected:
    MemoryLine line;
    // The battles the sessions play: nothing loaded, only where play stands.
    Battle host_battle, client_battle;
    TestMachine host{&line.First(), 1000};
    TestMachine client{&line.Second(), 5000};
    uint64_t host_part = 0, client_part = 0;
    int host_digests = 0, client_digests = 0;

    // Each machine's state text of a turn, as the battle's dump would give it.
    static std::string StateText(const char* who, int64_t turn, uint64_t part) {
        return std::string(who) + " turn " + std::to_string(turn) + " part " + std::to_string(part) + "\n";
    }
    std::filesystem::path save_;
    std::string previous_save_;

    void SetUp() override {
        // An out-of-step end writes each machine's state into the save folder.
        previous_save_ = platform::SaveFolder();
        save_ = std::filesystem::path(HG_BINARY_DIR) / "test-output" / "net" /
                testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(save_);
        std::filesystem::create_directories(save_);
        platform::SetSaveFolder(save_.string());
        host.machine.battle_dump = [this] { return StateText("host", host.session->CurrentTurn(), host_part); };
        client.machine.battle_dump = [this] { return StateText("client", client.session->CurrentTurn(), client_part); };
        host.machine.battle_digest = [this] {
            ++host_digests;
            return uint64_t(host.session->CurrentTurn()) * 0x9e3779b97f4a7c15ull + host_part;
        };
        client.machine.battle_digest = [this] {
            ++client_digests;
            return uint64_t(client.session->CurrentTurn()) * 0x9e3779b97f4a7c15ull + client_part;
        };
        host.machine.battle = &host_battle;
        client.machine.battle = &client_battle;
        // The machines were made before the hooks: remade with them.
        host.session = std::make_unique<SessionManager>(host.machine);
        client.session = std::make_unique<SessionManager>(client.machine);
        host.recorder.session = host.session.get();
        client.recorder.session = client.session.get();
    }
    void TearDown() override { platform::SetSaveFolder(previous_save_); }
    void Tick() {
        host.Run(1);
        client.Run(1);
    }
    static std::string ReadText(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Joined, in the battle phase with the clock running on both.
    testing::AssertionResult StartBattle() {
        if (!host.session->HostSession() || !client.session->JoinSession("127.0.0.1"))
            return testing::AssertionFailure() << "no session";
        for (int i = 0;
             i < 200 && !(host.session->CurrentPhase() == kPhaseSetup && client.session->CurrentPhase() == kPhaseSetup);
             ++i)
            Tick();
        host.session->SetPhase(kPhaseBattle);
        client.session->SetPhase(kPhaseBattle);
        for (int i = 0; i < 200 && !(host.session->CurrentPhase() == kPhaseBattle &&
                                     client.session->CurrentPhase() == kPhaseBattle);
             ++i)
            Tick();
        if (host.session->CurrentPhase() != kPhaseBattle || client.session->CurrentPhase() != kPhaseBattle)
            return testing::AssertionFailure() << "no battle";
        // As the start of the battle does on both, in the same frame.
        host.session->StartClock();
        client.session->StartClock();
        return testing::AssertionSuccess();
    }
    // The client's state parts; the client runs no further than the frame
    // before the one in which the host finds it out of step.
    void PartUntilTheHostSeesIt() {
        client_part = 1;
        for (int i = 0; i < 60 && host.session->OutOfStepTurn() < 0; ++i) {
            host.Run(1);
            if (host.session->OutOfStepTurn() < 0) client.Run(1);
        }
    }
};

// One unit's position differs: the next client frame's byte differs, the
// host's next frame carries the news, and both machines end the game at the
// same frame with the box, the turn logged.
TEST_F(Digests, BattlesThatPartEndBothMachinesAtTheSameFrame) {
    ASSERT_TRUE(StartBattle());
    for (int i = 0; i < 300; ++i) Tick();
    ASSERT_EQ(host.session->OutOfStepTurn(), -1);
    ASSERT_EQ(client.session->OutOfStepTurn(), -1);
    utiltest::DebugCapture log;
    client_part = 1;  // the low byte moves: the folded byte differs
    const int64_t parted = client.session->CurrentTurn();
    int ticks = 0;
    while (ticks < 100 && (host.session->OutOfStepTurn() < 0 || client.session->OutOfStepTurn() < 0)) {
        Tick();
        ++ticks;
    }
    const int64_t turn = host.session->OutOfStepTurn();
    EXPECT_GE(turn, parted);
    EXPECT_LE(turn, parted + 10) << "the first frame after the parting tells";
    EXPECT_EQ(client.session->OutOfStepTurn(), turn);
    EXPECT_LE(ticks, 30) << "within a frame of the digest that differed";
    for (TestMachine* m : {&host, &client}) {
        EXPECT_EQ(m->recorder.box_text, kOutOfStepBox);
        EXPECT_EQ(m->recorder.box_ok, BoxAction::AbortNetworkGame);
    }
    EXPECT_NE(log.Get().find("went out of step: their battles differed at turn " + std::to_string(turn)),
              std::string::npos)
        << log.Get();
    // The client leaves at once; the host once the client has gone.
    EXPECT_FALSE(client.session->Networked());
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_FALSE(host.session->Networked());
    EXPECT_FALSE(line.First().IsConnected());
    EXPECT_EQ(host.recorder.box_text, kOutOfStepBox) << "the departure changes nothing of the box";
    // Each wrote its state at the frame that ended both, one turn on both,
    // in a file named by the turn the digests differed at.
    const std::filesystem::path folder = save_ / "game" / "save" / "outofstep";
    const std::string t = std::to_string(turn);
    const std::string ours = ReadText(folder / ("host-turn-" + t + ".txt"));
    const std::string theirs = ReadText(folder / ("client-turn-" + t + ".txt"));
    const size_t at = ours.find(" part ");
    ASSERT_NE(at, std::string::npos) << ours;
    const int64_t ended = std::stoll(ours.substr(std::string("host turn ").size()));
    EXPECT_GT(ended, turn) << "the frame that told them, after the one that differed";
    EXPECT_EQ(ours, StateText("host", ended, 0));
    EXPECT_EQ(theirs, StateText("client", ended, 1));
    EXPECT_NE(log.Get().find("client-turn-" + t + ".txt"), std::string::npos) << "the log says where";
}

// The host's player presses OK before the client has run the frame that
// ends the game: the client, its line gone by then, still writes the
// client's dump, and the host's own stays as the host wrote it.
TEST_F(Digests, EachMachinesDumpCarriesItsOwnRoleWhenTheHostLeavesFirst) {
    ASSERT_TRUE(StartBattle());
    for (int i = 0; i < 100; ++i) Tick();
    PartUntilTheHostSeesIt();
    const int64_t turn = host.session->OutOfStepTurn();
    ASSERT_GE(turn, 0);
    ASSERT_LT(client.session->OutOfStepTurn(), 0) << "the client has not run the frame yet";
    // The host's OK: its game ends and its line goes.
    host.session->Disconnect();
    for (int i = 0; i < 60 && client.session->OutOfStepTurn() < 0; ++i) client.Run(1);
    ASSERT_EQ(client.session->OutOfStepTurn(), turn);
    const std::string t = std::to_string(turn);
    // Each in the file its own role names.
    const std::filesystem::path folder = save_ / "game" / "save" / "outofstep";
    EXPECT_EQ(ReadText(folder / ("host-turn-" + t + ".txt")).rfind("host turn ", 0), 0u)
        << "the client wrote over the host's dump";
    EXPECT_EQ(ReadText(folder / ("client-turn-" + t + ".txt")).rfind("client turn ", 0), 0u);
}

// A host still holding the line for a client that has not yet heard of the
// out-of-step end lets it go when its player hosts again at once.
TEST_F(Digests, AHostHoldingAnOutOfStepLineHostsAgainAtOnce) {
    ASSERT_TRUE(StartBattle());
    for (int i = 0; i < 100; ++i) Tick();
    PartUntilTheHostSeesIt();
    ASSERT_GE(host.session->OutOfStepTurn(), 0);
    ASSERT_TRUE(host.session->Networked()) << "the line is held for the client";
    EXPECT_TRUE(host.session->HostSession());
    EXPECT_FALSE(host.session->Networked());
    EXPECT_EQ(host.session->OutOfStepTurn(), -1);
}

// A game that ended out of step in its battle leaves nothing to the next one
// in the same programs: it starts outside any phase with its clock stopped,
// no frame, digest or queued event of the last game; its deployment's clock
// stands on both, and its battle stays in step.
TEST_F(Digests, AfterAnOutOfStepEndTheNextGameStartsClean) {
    ASSERT_TRUE(StartBattle());
    for (int i = 0; i < 100; ++i) Tick();
    client_part = 1;
    for (int i = 0; i < 60 && (host.session->OutOfStepTurn() < 0 || client.session->OutOfStepTurn() < 0); ++i) Tick();
    ASSERT_GE(host.session->OutOfStepTurn(), 0);
    for (int i = 0; i < 10; ++i) Tick();
    ASSERT_FALSE(host.session->Networked() || client.session->Networked());
    // Left as the battle screen leaves on the box: the old battle's orders
    // queued, nothing else of the session touched.
    host.session->Enqueue(new OrderMove(*host.session, 0, 1, kMoveAssault, false, {1.0f, 2.0f, 3.0f}));
    client_part = 0;
    host.recorder.box_text = client.recorder.box_text = "";
    for (int i = 0; i < 50; ++i) Tick();

    ASSERT_TRUE(host.session->HostSession());
    EXPECT_FALSE(nettest::ClockRuns(*host.session));
    EXPECT_EQ(host.session->CurrentPhase(), kPhaseOutside) << "a lobby stands outside any game";
    ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
    for (int i = 0;
         i < 200 && !(host.session->CurrentPhase() == kPhaseSetup && client.session->CurrentPhase() == kPhaseSetup);
         ++i)
        Tick();
    ASSERT_EQ(host.session->CurrentPhase(), kPhaseSetup);
    ASSERT_EQ(client.session->CurrentPhase(), kPhaseSetup);
    // The setup's change reset the game time: turns on, its clock stands.
    for (int i = 0; i < 20; ++i) Tick();
    for (TestMachine* m : {&host, &client}) {
        EXPECT_GT(m->session->CurrentTurn(), 10);
        EXPECT_EQ(m->session->GameTimeMs(), 0u) << "the clock stands";
        EXPECT_FALSE(m->session->Paused());
        EXPECT_EQ(m->session->OutOfStepTurn(), -1);
    }
    host.session->SetPhase(kPhaseDeployment);
    client.session->SetPhase(kPhaseDeployment);
    for (int i = 0; i < 200 && !(host.session->CurrentPhase() == kPhaseDeployment &&
                                 client.session->CurrentPhase() == kPhaseDeployment);
         ++i)
        Tick();
    for (int i = 0; i < 60; ++i) Tick();
    EXPECT_EQ(host.session->GameTimeMs(), 0u) << "deployment's clock stands";
    EXPECT_EQ(client.session->GameTimeMs(), 0u);
    host.recorder.orders.clear();
    client.recorder.orders.clear();
    host.session->SetPhase(kPhaseBattle);
    client.session->SetPhase(kPhaseBattle);
    for (int i = 0;
         i < 200 && !(host.session->CurrentPhase() == kPhaseBattle && client.session->CurrentPhase() == kPhaseBattle);
         ++i)
        Tick();
    host.session->StartClock();
    client.session->StartClock();
    for (int i = 0; i < 300; ++i) Tick();
    EXPECT_EQ(host.session->OutOfStepTurn(), -1);
    EXPECT_EQ(host.session->GameTimeMs(), client.session->GameTimeMs());
    EXPECT_TRUE(host.recorder.orders.empty()) << "the last game's order ran in this one";
    EXPECT_TRUE(host.session->Networked() && client.session->Networked());
    EXPECT_EQ(host.recorder.box_text, "");
}

// The client's frame carries the byte on the wire; equal battles never end,
// and each machine digests its battle once a frame, only while it runs.
TEST_F(Digests, EqualBattlesAreDigestedOnceAFrameAndGoOn) {
    ASSERT_TRUE(StartBattle());
    EXPECT_EQ(host_digests + client_digests, 0) << "nothing before the battle runs";
    const int64_t from = host.session->CurrentTurn();
    for (int i = 0; i < 1000; ++i) {
        if (i % 97 == 0) host.session->PauseGame();
        if (i % 97 == 40) client.session->UnpauseGame();
        Tick();
    }
    const int64_t frames = (host.session->CurrentTurn() - from) / 10;
    EXPECT_NEAR(host_digests, frames, 2);
    EXPECT_NEAR(client_digests, frames, 2);
    EXPECT_EQ(host.session->OutOfStepTurn(), -1);
    EXPECT_EQ(host.recorder.box_text, "");
    EXPECT_TRUE(host.session->Networked() && client.session->Networked());

    // The byte is the client's digest of the frame it answers: the one
    // executed ten turns before the turn the client frame is stamped with.
    RefPtr<Event> sent;
    for (int i = 0; i < 30 && !(sent && sent->Is<ClientFrame>()); ++i) {
        sent = TakeMessage(line.First());
        if (!sent) client.Run(1);
    }
    ASSERT_TRUE(sent && sent->Is<ClientFrame>());
    const ClientFrame& frame = static_cast<const ClientFrame&>(*sent);
    EXPECT_EQ(frame.spare, digest_byte(uint64_t(frame.turn - 10) * 0x9e3779b97f4a7c15ull));
}

// Once an end of the battle has executed the machines part on purpose (the
// host's final states, each one's own end): digests stop there.
TEST_F(Digests, NothingIsComparedOnceTheBattleEnds) {
    ASSERT_TRUE(StartBattle());
    for (int i = 0; i < 50; ++i) Tick();
    // Both battles' steps ended play on the same turn.
    host_battle.state().play_ended = client_battle.state().play_ended = true;
    host.session->Enqueue(new DataSync);
    host.session->Enqueue(new EventEndBattle(kPhaseBattle, host.session->NextFrameTurn(), 0));
    for (int i = 0; i < 40; ++i) Tick();
    const int host_before = host_digests, client_before = client_digests;
    client_part = 1;
    for (int i = 0; i < 200; ++i) Tick();
    EXPECT_EQ(host_digests, host_before);
    EXPECT_EQ(client_digests, client_before);
    EXPECT_EQ(host.session->OutOfStepTurn(), -1);
    EXPECT_EQ(client.recorder.box_text, "");
    EXPECT_TRUE(client.session->Networked());
}

// ---------------------------------------------------------------- the client's checks

struct SilentListener : TransportListener {
    void OnServerMessage(int, const PlayerEntry*) override {}
    void OnClientMessage(int, const PlayerEntry*) override {}
};

// A client in the battle phase joined to a bare host endpoint: it has sent
// its first frame, with a move of its own group 5, and waits at turn 20 for
// the host's answer, which each case forges.
struct ForgedFrameClient {
    MemoryLine line;
    SilentListener listener;
    // The battle the client plays: nothing loaded, only where play stands.
    Battle battle;
    TestMachine machine{&line.Second(), 5000};
    RefPtr<ClientFrame> sent;

    ForgedFrameClient() {
        machine.machine.battle = &battle;
        machine.session = std::make_unique<SessionManager>(machine.machine);
        machine.recorder.session = machine.session.get();
    }

    // `steps` of 20 or more leave it waiting at turn 20; fewer take the
    // answer before its turn.
    testing::AssertionResult Join(int steps = 25) {
        for (int g = 0; g < 10; ++g) machine.owners[g] = g < 5 ? 0 : 1;
        if (!line.First().Host("Host", ConnectionSettings(), 2, &listener)) return testing::AssertionFailure();
        SessionManager& s = *machine.session;
        s.EnterPhase(kPhaseBattle);
        s.SetTimeLimit(900000);
        if (!s.JoinSession("127.0.0.1")) return testing::AssertionFailure() << "no join";
        s.PostOrder(new OrderMove(s, 1, 5, 0, false, Point3{1, 0, 2}));
        machine.Run(steps);
        if (steps >= 20 && !s.Stalled()) return testing::AssertionFailure() << "not waiting";
        RefPtr<Event> first = TakeMessage(line.First());
        if (!first || !first->Is<ClientFrame>()) return testing::AssertionFailure() << "no client frame";
        sent = static_cast<ClientFrame*>(first.Get());
        machine.recorder.executed.clear();
        return testing::AssertionSuccess();
    }
    // The host's merge: its own events, then what the client sent.
    RefPtr<HostFrame> Answer(const std::vector<Event*>& own) {
        RefPtr<HostFrame> frame = new HostFrame;
        frame->queue = kPhaseBattle;
        frame->turn = 20;
        for (Event* e : own) frame->AddEvent(e);
        for (int i = 0; i < sent->Count(); ++i) frame->AddEvent(sent->GetAt(i));
        return frame;
    }
    Order* Move(int32_t player, int32_t group, float x) {
        auto* o = new OrderMove(*machine.session, player, group, 0, false, Point3{x, 0, 2});
        o->turn = 20;
        return o;
    }
};

class ForgedHostFrames : public NetTest {};

namespace {

const char* kOrderBox = "The host sent an order for one of your groups. The game will abort.";
const char* kStatesBox = "The host sent the battle's final states before its end. The game will abort.";
const char* kEndBox = "The host sent the end of a battle that has not ended. The game will abort.";

struct ForgedCase {
    const char* name;
    std::function<std::vector<Event*>(ForgedFrameClient&)> own;
    bool play_ended;  // the client's battle's step has ended play
    const char* box;  // nullptr: the frame runs
};

std::vector<ForgedCase> ForgedCases() {
    return {
        {"the host's own orders and the client's echo", [](ForgedFrameClient& w) {
             return std::vector<Event*>{w.Move(0, 2, 3), new OrderAttackGroup(*w.machine.session, 0, 1, 0, false, 5)};
         }, false, nullptr},
        {"a move of the client's group it did not send",
         [](ForgedFrameClient& w) { return std::vector<Event*>{w.Move(0, 6, 3)}; }, false, kOrderBox},
        {"a second copy of the client's own move",
         [](ForgedFrameClient& w) { return std::vector<Event*>{w.Move(1, 5, 1)}; }, false, kOrderBox},
        {"a defence of the client's group stamped as the client's", [](ForgedFrameClient&) {
             auto* d = new OrderDefend(kPhaseBattle, 20, 1, 7, false);
             d->position = Point3{9, 0, 9};
             return std::vector<Event*>{d};
         }, false, kOrderBox},
        {"the final states in the middle of the battle",
         [](ForgedFrameClient&) { return std::vector<Event*>{new DataSync}; }, false, kStatesBox},
        {"the final states alone once play has ended",
         [](ForgedFrameClient&) { return std::vector<Event*>{new DataSync}; }, true, kStatesBox},
        {"the final states and the host's end while play goes on", [](ForgedFrameClient&) {
             return std::vector<Event*>{new DataSync, new EventEndBattle(kPhaseBattle, 20, 0)};
         }, false, kEndBox},
        {"the host's end alone while play goes on",
         [](ForgedFrameClient&) { return std::vector<Event*>{new EventEndBattle(kPhaseBattle, 20, 0)}; }, false, kEndBox},
        {"the final states and the host's end once play has ended", [](ForgedFrameClient&) {
             return std::vector<Event*>{new DataSync, new EventEndBattle(kPhaseBattle, 20, 0)};
         }, true, nullptr},
        {"the final states after the host's end", [](ForgedFrameClient&) {
             return std::vector<Event*>{new EventEndBattle(kPhaseBattle, 20, 0), new DataSync};
         }, true, kStatesBox},
    };
}

// The refused frame: the box says why, its OK aborts, nothing of it ran.
void ExpectRefused(ForgedFrameClient& w, const ForgedCase& c, const std::string& log) {
    TestMachine& m = w.machine;
    EXPECT_FALSE(m.session->Networked());
    EXPECT_FALSE(w.line.Second().IsConnected());
    EXPECT_EQ(m.recorder.box_text, c.box);
    EXPECT_EQ(m.recorder.box_ok, BoxAction::AbortNetworkGame);
    EXPECT_TRUE(m.recorder.executed.empty()) << "nothing of the refused frame ran";
    EXPECT_NE(log.find("The host's frame of turn 20 is refused"), std::string::npos) << log;
}

}  // namespace

TEST_F(ForgedHostFrames, EachIsRefusedWithTheReasonAndNothingOfItRuns) {
    for (const ForgedCase& c : ForgedCases()) {
        SCOPED_TRACE(c.name);
        ForgedFrameClient w;
        ASSERT_TRUE(w.Join());
        TestMachine& m = w.machine;
        w.battle.state().play_ended = c.play_ended;
        RefPtr<HostFrame> frame = w.Answer(c.own(w));
        utiltest::DebugCapture log;
        w.line.First().Send(Serialize(frame.Get()));
        m.Run(1);
        if (!c.box) {
            EXPECT_TRUE(m.session->Networked());
            EXPECT_EQ(m.recorder.box_text, "");
            EXPECT_FALSE(m.recorder.executed.empty());
            continue;
        }
        ExpectRefused(w, c, log.Get());
    }
}

// A host that forges a frame and leaves at once gets nothing of it run:
// the frame its departure leaves behind, and one the client took before
// the departure came, are judged as any frame of the host, whether the
// client plays on alone (a single battle) or its game ends.
TEST_F(ForgedHostFrames, AForgedFrameIsRefusedThoughTheHostLeftAtOnce) {
    for (const bool taken_before : {false, true}) {
        for (const int mission : {0, 1}) {
            for (const ForgedCase& c : ForgedCases()) {
                SCOPED_TRACE(std::string(c.name) + (taken_before ? ", taken before the departure" : ", left behind") +
                             (mission == 0 ? ", a single battle" : ", an operation"));
                ForgedFrameClient w;
                w.machine.options.mission_type = mission;
                ASSERT_TRUE(w.Join(taken_before ? 12 : 25));
                TestMachine& m = w.machine;
                w.battle.state().play_ended = c.play_ended;
                RefPtr<HostFrame> frame = w.Answer(c.own(w));
                utiltest::DebugCapture log;
                w.line.First().Send(Serialize(frame.Get()));
                if (taken_before) {
                    m.Run(1);
                    ASSERT_TRUE(m.session->FrameReady()) << "the frame waits for its turn";
                    ASSERT_LT(m.session->CurrentTurn(), 20);
                }
                w.line.Kill(w.line.First(), kConnectionLost);
                const int64_t to_turn_20 = 20 - m.session->CurrentTurn();
                m.Run(int(to_turn_20) + 1);
                if (!c.box) {
                    EXPECT_EQ(m.recorder.box_text, mission == 0 ? "" : "Connection lost. Press OK to abort.");
                    EXPECT_FALSE(m.recorder.executed.empty()) << "the host's own frame still runs";
                    continue;
                }
                ExpectRefused(w, c, log.Get());
            }
        }
    }
}

// The computer's map seeing one side hold every location ends nothing: a
// host's end then is refused while the client's battle plays on, and taken
// once its step has ended play.
TEST_F(ForgedHostFrames, TheHostsEndIsTakenOnlyOnceTheBattlesPlayHasEnded) {
    struct HeldBySideOne : battletest::RecordingLink {
        bool AllVictoryLocationsHeldBy(int side) override { return side == 1; }
    };
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "play has ended" : "play goes on");
        ForgedFrameClient w;
        ASSERT_TRUE(w.Join());
        HeldBySideOne held;
        w.machine.Run(1);  // a step that sees it
        w.battle.state().play_ended = ended;
        RefPtr<HostFrame> frame = w.Answer({new DataSync, new EventEndBattle(kPhaseBattle, 20, 0)});
        w.line.First().Send(Serialize(frame.Get()));
        w.machine.Run(1);
        EXPECT_EQ(w.machine.session->Networked(), ended);
        EXPECT_EQ(w.machine.recorder.box_text, ended ? "" : kEndBox);
    }
}

// ---------------------------------------------------------------- frames at the edges

// The host counts the client's frame before its own events: a legitimate
// client frame goes through beside a file that fills a message, and the
// file follows in the next frame.
TEST_F(ForgedHostFrames, ALargeFileWaitingLeavesALegitimateClientFrameAlone) {
    MemoryLine line;
    TestMachine host{&line.First(), 1000};
    SilentListener listener;
    ASSERT_TRUE(host.session->HostSession());
    ASSERT_TRUE(line.Second().Join("Client", "127.0.0.1", kSessionPort, &listener));
    host.Run(25);
    host.session->Enqueue(new FileXfer("a.scn", std::string(kMaxScenarioFileBytes, 'f')));
    RefPtr<ClientFrame> frame = new ClientFrame;
    for (int i = 0; i < 40; ++i) frame->AddEvent(new Chat(1, std::string(8000, 'c'), kChatEveryPlayer));
    line.Second().Send(Serialize(frame.Get()));
    host.Run(1);
    EXPECT_TRUE(host.session->Networked());
    EXPECT_EQ(host.recorder.box_text, "");
    const auto take = [&] {
        RefPtr<Event> e = TakeMessage(line.Second());
        EXPECT_TRUE(e && e->Is<HostFrame>());
        std::string names;
        if (e && e->Is<HostFrame>())
            for (int i = 0; i < static_cast<Frame&>(*e).Count(); ++i)
                names += std::string(static_cast<Frame&>(*e).GetAt(i)->GetClassInfo()->name) + " ";
        return names;
    };
    const std::string first = take();
    EXPECT_EQ(first.find("FileXfer"), std::string::npos) << first;
    EXPECT_NE(first.find("Chat"), std::string::npos) << first;
    host.Run(12);
    RefPtr<ClientFrame> next = new ClientFrame;
    line.Second().Send(Serialize(next.Get()));
    host.Run(1);
    EXPECT_NE(take().find("FileXfer"), std::string::npos);
    EXPECT_TRUE(host.session->Networked());
}

// The host's set-up places every player's groups; its frame carries only
// the placements of its own, the client's come from the client.
TEST_F(Digests, TheHostSendsNoOrderForTheClientsGroups) {
    for (int g = 0; g < 10; ++g) host.owners[g] = client.owners[g] = g < 5 ? 0 : 1;
    ASSERT_TRUE(StartBattle());
    for (int g = 0; g < 10; ++g) {
        host.session->PostOrder(new OrderMove(*host.session, g < 5 ? 0 : 1, g, 1, false, Point3{1, 0, 1}));
        client.session->PostOrder(new OrderMove(*client.session, g < 5 ? 0 : 1, g, 1, false, Point3{2, 0, 2}));
    }
    for (int i = 0; i < 60; ++i) Tick();
    std::vector<std::string> expected;
    for (int g = 0; g < 10; ++g) expected.push_back("g" + std::to_string(g) + (g < 5 ? " x1" : " x2"));
    for (TestMachine* m : {&host, &client}) {
        std::vector<std::string> got;
        for (const RefPtr<Order>& o : m->recorder.orders)
            got.push_back("g" + std::to_string(o->group) + " x" +
                          std::to_string(int(static_cast<const OrderMove&>(*o).position.x)));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    }
    EXPECT_TRUE(client.session->Networked());
    EXPECT_EQ(client.recorder.box_text, "");
}

}  // namespace
