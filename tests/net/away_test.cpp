// A machine whose game does not tick (its window inactive or hidden) still
// answers the other machine's pings, so that the session's ping rule ends a
// game only for a machine that is gone, not for a player who looked away:
// the other machine's ping clock runs on for 90 s while it waits, and both
// then play on together in lockstep.
#include <gtest/gtest.h>

#include "net/messages.h"
#include "net/session_events.h"
#include "net_support.h"

namespace {

using namespace HG_Net;
using nettest::TestMachine;

// A host and a client on one in-memory line, stepped together.
class TwoOnALine : public nettest::NetTest {
protected:
    MemoryLine line;
    TestMachine host{&line.First(), 1000};
    TestMachine client{&line.Second(), 5000};
    template <class F>
    bool Until(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            host.Run(1);
            client.Run(1);
        }
        return done();
    }
};

class AwayFromTheGame : public TwoOnALine {
protected:

    void SetUp() override {
        host.options.mission_type = client.options.mission_type = 1;  // a lost connection shows its box
        client.options.player_name = "Monty";
        for (TestMachine* m : {&host, &client}) m->session->SetChatLogLimit(10);
        ASSERT_TRUE(host.session->HostSession());
        ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
        ASSERT_TRUE(Until([&] { return Both(kPhaseSetup); }));
        host.session->SetPhase(kPhaseBattle);
        client.session->SetPhase(kPhaseBattle);
        ASSERT_TRUE(Until([&] { return Both(kPhaseBattle) && host.session->CurrentTurn() > 100; }));
    }
    bool Both(int32_t phase) const {
        return host.session->CurrentPhase() == phase && client.session->CurrentPhase() == phase;
    }
    // The away machine's game stands still for `seconds` of the other's
    // clock; with `answers` its loop answers the pings meanwhile.
    void Away(TestMachine& away, bool answers, int seconds) {
        TestMachine& here = &away == &host ? client : host;
        const int steps = seconds * 1000 / here.session->MsPerTurn();
        for (int i = 0; i < steps; ++i) {
            here.Run(1);
            if (answers) away.session->AnswerWhileAway();
        }
    }
    // The host's player as the client knows him.
    std::string HostName() const { return client.players.GetPlayerName(0).str(); }
    // The client has just sent its frame, which the host has not merged yet:
    // what the host enqueues now goes in its next frame, which the client,
    // away from here on, keeps.
    testing::AssertionResult ClientJustSentItsFrame() {
        if (Until([&] { return client.session->CurrentTurn() % 10 == 1; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no frame sent";
    }
};

TEST_F(AwayFromTheGame, APlayerAwayForLongerThanThePingRuleKeepsTheGame) {
    for (TestMachine* away : {&client, &host}) {
        SCOPED_TRACE(away == &host ? "the host away" : "the client away");
        TestMachine& here = away == &host ? client : host;
        Away(*away, true, 90);
        EXPECT_TRUE(here.session->Stalled()) << "the other machine waited for the away one's frame";
        // The wait's own box, nothing that ends the game.
        EXPECT_NE(here.recorder.box_text.find(" has been away for 1 minute"), std::string::npos)
            << here.recorder.box_text;
        EXPECT_TRUE(here.session->Networked());
        // Back: both play on together, the frames kept while away in order.
        const int64_t turn = here.session->CurrentTurn();
        ASSERT_TRUE(Until([&] {
            return host.session->CurrentTurn() > turn + 200 && client.session->CurrentTurn() > turn + 200;
        })) << "host at "
            << host.session->CurrentTurn() << ", client at " << client.session->CurrentTurn();
        EXPECT_FALSE(host.recorder.box_showing || client.recorder.box_showing);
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
    EXPECT_FALSE(host.session->Networked());
    EXPECT_NE(host.recorder.box_text.find("Connection lost"), std::string::npos) << host.recorder.box_text;
}

std::string AwayLastChat(const TestMachine& m) {
    const int n = m.session->GetChatLogSize();
    return n ? m.session->GetChatLogEntry(n - 1)->GetText().str() : std::string();
}

int AwayBoxesShown(const TestMachine& m, const std::string& text) {
    int n = 0;
    for (const std::string& call : m.recorder.calls) n += call == "ShowMessageBox " + text;
    return n;
}

constexpr const char* kLostBox = "Connection lost. Press OK to abort.";

// ---------------------------------------------------------------- what was kept while away

// The host's quit reached the client while it was away, and then the host
// died: the departure reads what was kept first, and the quit's own text
// is shown.
TEST_F(AwayFromTheGame, AQuitKeptWhileAwayIsReadFirstWhenTheHostDies) {
    ASSERT_TRUE(ClientJustSentItsFrame());
    host.session->Enqueue(new EventPlayerQuit(kPhaseControl, kNoTurn, 0));
    Away(client, true, 2);
    line.Kill(line.First(), kConnectionLost);
    client.session->AnswerWhileAway();
    EXPECT_EQ(client.recorder.box_text, "The host has left the game.");
    EXPECT_EQ(AwayBoxesShown(client, kLostBox), 0) << client.recorder.Joined();
    EXPECT_FALSE(client.session->Networked());
}

// A frame kept while away goes with the session it came in: the host dies
// in a single battle, the client plays on alone, and the next game in the
// same program (a new host on the same line) executes nothing of the old.
TEST_F(AwayFromTheGame, NothingKeptWhileAwayReachesTheNextGame) {
    host.options.mission_type = client.options.mission_type = 0;
    for (TestMachine* m : {&host, &client}) m->owners[2] = 0;
    ASSERT_TRUE(ClientJustSentItsFrame());
    host.session->PostOrder(new OrderMove(*host.session, 0, 2, 0, false, Point3{4, 0, 4}));
    Away(client, true, 2);
    line.Kill(line.First(), kConnectionLost);
    client.session->AnswerWhileAway();
    EXPECT_FALSE(client.session->Networked());
    EXPECT_EQ(client.recorder.box_text, "");
    client.Run(50);  // the single battle goes on alone

    TestMachine next_host{&line.First(), 7000};
    client.recorder.executed.clear();
    ASSERT_TRUE(next_host.session->HostSession());
    ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
    for (int i = 0; i < 100; ++i) {
        next_host.Run(1);
        client.Run(1);
    }
    ASSERT_EQ(client.session->CurrentPhase(), kPhaseSetup);
    EXPECT_TRUE(client.session->Networked());
    EXPECT_EQ(client.recorder.box_text, "");
    ASSERT_FALSE(client.recorder.executed.empty());
    for (const std::string& e : client.recorder.executed) {
        EXPECT_EQ(e.find("Order"), std::string::npos) << e;
        EXPECT_EQ(e.find("seed 1"), std::string::npos) << "the old host's seed: " << e;
    }
}

// A peer that sends and sends while this machine is away does not grow its
// queue without limit: past what the transport lets wait, the session ends
// as a lost connection, as the transport's own flood rule ends it.
TEST_F(AwayFromTheGame, APeerFloodingAnAwayMachineEndsTheSession) {
    RefPtr<Chat> chat = new Chat(0, "spam", kChatEveryPlayer);
    RefPtr<ClientFrame> frame = new ClientFrame;
    frame->AddEvent(chat.Get());
    for (int i = 0; i < 100; ++i) {
        line.First().Send(nettest::Serialize(frame.Get()));
        if (i % 10 == 9) client.session->AnswerWhileAway();
    }
    EXPECT_FALSE(client.session->Networked());
    EXPECT_EQ(client.recorder.box_text, kLostBox);
}

// ---------------------------------------------------------------- a departure while away

// The host's ping waits unanswered when the client's transport lets the
// connection go without a word: the away loop's update finds it gone, a
// departure as in a tick, so a single battle plays on alone; answering the
// ping first would fail, and the failed send would end the game with a box.
TEST_F(AwayFromTheGame, AConnectionFoundGoneWhileAwayIsADeparture) {
    host.options.mission_type = client.options.mission_type = 0;
    Away(client, false, 31);  // the host's first ping is on its way
    line.Second().DropSilently();
    client.session->AnswerWhileAway();
    EXPECT_FALSE(client.session->Networked());
    EXPECT_EQ(client.recorder.box_text, "") << client.recorder.Joined();
    const int64_t turn = client.session->CurrentTurn();
    client.Run(20);
    EXPECT_GT(client.session->CurrentTurn(), turn) << "plays on alone";
    EXPECT_EQ(AwayLastChat(client), HostName() + " has left the game.");
}

// ---------------------------------------------------------------- a partner who does not come back

constexpr const char* kAwayTail = ". Press Cancel to end the battle for both and leave the game.";

// Ten minutes away: after 30 s of waiting the other player reads who is
// away and for how long, the box growing with the wait; its Cancel leaves
// the game as a departure on both machines: a single battle plays on
// alone, an operation goes back to the multiplayer screen.
class LeavingAnAwayPartner : public AwayFromTheGame, public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(LeavingAnAwayPartner, AfterThirtySecondsTheWaitingPlayerIsToldAndMayLeave) {
    const auto [mission, host_away] = GetParam();
    host.options.mission_type = client.options.mission_type = mission;
    TestMachine& away = host_away ? host : client;
    TestMachine& here = host_away ? client : host;
    const std::string name = host_away ? HostName() : "Monty";
    here.recorder.calls.clear();
    Away(away, true, 29);
    EXPECT_FALSE(here.recorder.box_showing) << here.recorder.Joined();
    Away(away, true, 3);  // its wait began up to two frames after the other went
    ASSERT_TRUE(here.recorder.box_showing) << here.recorder.Joined();
    // The Cancel says what it does here: a single battle plays on alone.
    const std::string tail = mission == 0 ? ". Press Cancel to play on alone." : kAwayTail;
    EXPECT_EQ(here.recorder.box_text, name + " has been away for 30 seconds" + tail);
    EXPECT_EQ(here.recorder.box_style, kBoxCancel);
    EXPECT_EQ(here.recorder.box_cancel, BoxAction::LeaveAwayPartner);
    Away(away, true, 600 - 32);
    EXPECT_EQ(here.recorder.box_text, name + " has been away for 9 minutes" + tail);
    EXPECT_TRUE(here.session->Networked());

    // Cancel: the one who waited leaves without a box of its own.
    here.recorder.calls.clear();
    here.session->LeaveAwayPartner();
    EXPECT_FALSE(here.session->Networked());
    EXPECT_FALSE(here.players.IsNetworked());
    // The away one, back, hears of the departure.
    away.Run(5);
    EXPECT_FALSE(away.session->Networked());
    if (mission == 0) {
        EXPECT_EQ(here.recorder.Joined().find("ShowMessageBox"), std::string::npos) << here.recorder.Joined();
        EXPECT_EQ(away.recorder.box_text, "");
        for (TestMachine* m : {&here, &away}) {
            const int64_t turn = m->session->CurrentTurn();
            m->Run(20);
            EXPECT_GT(m->session->CurrentTurn(), turn) << "plays on alone";
        }
        // The one who pressed Cancel reads what he did, not that the other left.
        EXPECT_EQ(AwayLastChat(here), "You stopped waiting for " + name + ", who is out of the game.");
        EXPECT_EQ(AwayLastChat(away), (host_away ? std::string("Monty") : HostName()) + " has left the game.");
    } else {
        EXPECT_EQ(here.recorder.Joined(), "AbortNetworkGame");
        // Either hears that the other left: a host says who, a client
        // reads the host's word sent ahead of the line's end.
        EXPECT_EQ(away.recorder.box_text,
                  host_away ? std::string("Monty has left the game.") : std::string("The host has left the game."));
        // The battle stops behind the box that ends it.
        EXPECT_TRUE(away.session->Paused());
        const uint32_t time = away.session->GameTimeMs();
        away.Run(30);
        EXPECT_EQ(away.session->GameTimeMs(), time);
        EXPECT_EQ(away.recorder.box_ok, BoxAction::AbortNetworkGame);
    }
}

INSTANTIATE_TEST_SUITE_P(MissionsAndSides, LeavingAnAwayPartner,
                         testing::Combine(testing::Values(0, 1), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return std::string(std::get<0>(info.param) == 0 ? "SingleBattle" : "Operation") +
                                    (std::get<1>(info.param) ? "HostAway" : "ClientAway");
                         });

// A partner back within the minute: the box goes by itself and both play on.
TEST_F(AwayFromTheGame, ThePartnersReturnClosesTheBox) {
    Away(client, true, 50);
    ASSERT_TRUE(host.recorder.box_showing);
    EXPECT_EQ(host.recorder.box_text, std::string("Monty has been away for 45 seconds") + kAwayTail);
    const int64_t turn = host.session->CurrentTurn();
    ASSERT_TRUE(Until([&] { return host.session->CurrentTurn() > turn + 5; }));
    EXPECT_FALSE(host.recorder.box_showing) << "closed as the wait ended";
    ASSERT_TRUE(Until([&] { return host.session->CurrentTurn() > turn + 100; }));
    EXPECT_FALSE(host.recorder.box_showing);
    EXPECT_TRUE(host.session->Networked() && client.session->Networked());
}

}  // namespace

namespace {

// A fault that waits for the frame which tells both machines has a way out
// while the other machine is away: its box gets an OK within a bounded
// time, with the pings on or off (the debriefing's), and the game ends here.
class FaultWhileAway : public AwayFromTheGame, public testing::WithParamInterface<bool> {};

TEST_P(FaultWhileAway, TheFaultsBoxGetsAWayOut) {
    const bool pings = GetParam();
    host.session->EnablePing(pings);
    const std::string text = "The next battle cannot be read.";
    host.session->EndGameForFault(text);
    EXPECT_EQ(host.recorder.box_text, text);
    EXPECT_EQ(host.recorder.box_style, kBoxNoButton) << "told in the next frame first";
    Away(client, true, 60);
    ASSERT_TRUE(host.recorder.box_showing);
    EXPECT_EQ(host.recorder.box_text, text);
    EXPECT_EQ(host.recorder.box_style, kBoxOk);
    EXPECT_EQ(host.recorder.box_ok, BoxAction::AbortNetworkGame);
    EXPECT_FALSE(host.session->Networked()) << "the game has ended here";
    // The client, back, finds the host gone.
    client.Run(5);
    EXPECT_FALSE(client.session->Networked());
    EXPECT_TRUE(client.recorder.box_showing);
}

// The other machine away before the fault, as when the host's next battle
// cannot be read at the debriefing's continue while the client's player has
// switched away: the fault's own words stay once its box has the way out,
// and the event that was to tell both, never sent, says nothing more here.
TEST_P(FaultWhileAway, TheFaultsOwnWordsStayAfterTheWayOut) {
    host.session->EnablePing(GetParam());
    Away(client, true, 5);
    const std::string text = "Error! Unable to open or locate file: game\\operations\\Cobra\\Cobra2.scn";
    host.session->EndGameForFault(text, "game\\operations\\Cobra\\Cobra2.scn");
    EXPECT_EQ(host.recorder.box_style, kBoxNoButton);
    Away(client, true, 60);
    ASSERT_TRUE(host.recorder.box_showing);
    EXPECT_EQ(host.recorder.box_text, text);
    EXPECT_EQ(host.recorder.box_style, kBoxOk);
    EXPECT_FALSE(host.session->Networked());
}

// The partner away as the fault's way out came reads the cause when he
// looks again, not only that the other left: the fault's event went ahead
// of the departure, in a frame of its own.
TEST_P(FaultWhileAway, ThePartnerBackReadsTheCause) {
    host.session->EnablePing(GetParam());
    Away(client, true, 5);
    const std::string file = "game\\operations\\Cobra\\Cobra2.scn";
    host.session->EndGameForFault("Error! Unable to open or locate file: " + file, file);
    Away(client, true, 60);
    ASSERT_FALSE(host.session->Networked());
    client.recorder.calls.clear();
    client.Run(10);
    EXPECT_FALSE(client.session->Networked());
    ASSERT_TRUE(client.recorder.box_showing) << client.recorder.Joined();
    EXPECT_EQ(client.recorder.box_text, HostCouldNotReadText(HostName(), file));
    EXPECT_EQ(client.recorder.box_ok, BoxAction::AbortNetworkGame);
}

INSTANTIATE_TEST_SUITE_P(Pings, FaultWhileAway, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace

namespace {

// In the host's lobby the away box's Cancel drops the away client and the
// lobby hosts on, as when a client leaves by itself: the next one joins.
class AwayInTheLobby : public TwoOnALine {};

TEST_F(AwayInTheLobby, TheHostsCancelDropsTheAwayClientAndHostsOn) {
    client.options.player_name = "Monty";
    ASSERT_TRUE(host.session->HostSession());
    ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
    ASSERT_TRUE(Until([&] { return host.session->Networked() && client.session->CurrentPhase() == kPhaseSetup; }));
    const int steps = 33 * 1000 / host.session->MsPerTurn();
    for (int i = 0; i < steps; ++i) {
        host.Run(1);
        client.session->AnswerWhileAway();
    }
    ASSERT_TRUE(host.recorder.box_showing);
    EXPECT_EQ(host.recorder.box_text, "Monty has been away for 30 seconds. Press Cancel to drop Monty and host on.");
    host.recorder.calls.clear();
    host.session->LeaveAwayPartner();
    EXPECT_EQ(host.recorder.Joined().find("AbortNetworkGame"), std::string::npos) << host.recorder.Joined();
    host.Run(1);  // the lobby's word reaches its line on its next step
    EXPECT_FALSE(line.First().JoinsClosed()) << "the lobby hosts on";
    EXPECT_FALSE(host.session->Networked());
    client.Run(5);
    EXPECT_FALSE(client.session->Networked());
    // The next player joins the same lobby.
    client.session->Disconnect();
    client.players.SetClientMode();
    ASSERT_TRUE(client.session->JoinSession("127.0.0.1"));
    EXPECT_TRUE(Until([&] { return host.session->Networked() && client.session->Networked(); }));
}

}  // namespace
