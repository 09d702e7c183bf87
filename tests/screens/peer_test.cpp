// Battle setup and force purchase against a scripted peer: the program's
// own session manager and screens on one end of the sessions' in-memory
// line, a test session on the other. The host's proceed, the client's
// locked settings and keys, the operation folder a client finds, the
// exchange of forces and the turn both machines load on, and a force its
// player could not have bought.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "front_rig.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "net/transport.h"
#include "net_support.h"
#include "screens/front_end.h"
#include "screens/game_screen.h"
#include "screens/message_box.h"
#include "screens/network_abort.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"

namespace {

using fronttest::FrontRig;
using nettest::TestMachine;

class Peer : public ::testing::Test {
protected:
    // The program hosts (or joins) over the line; the peer takes the other end.
    void Begin(bool program_hosts) {
        HG_Net::Machine machine;
        machine.transport = program_hosts ? &line.First() : &line.Second();
        machine.executing = [this](const HG_Net::Event& e) {
            executed.push_back(std::string(e.GetClassInfo()->name) + " @" +
                               std::to_string(HG_Net::g_session_manager->currentTurn) + " q" + std::to_string(e.queue) +
                               " t" + std::to_string(e.turn) + " p" + std::to_string(e.player));
        };
        std::string error;
        ASSERT_TRUE(rig.Start(&error, true, &machine)) << error;
        peer = std::make_unique<TestMachine>(program_hosts ? &line.Second() : &line.First(), 5000);
        peer->options.player_name = "Peer";
        // The players of a network game, as the multiplayer screen makes them.
        SAI::g_player_manager->CreatePlayers();
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        if (program_hosts) {
            ASSERT_TRUE(s.HostSession());
            ASSERT_TRUE(peer->session->JoinSession("127.0.0.1"));
        } else {
            ASSERT_TRUE(peer->session->HostSession());
            ASSERT_TRUE(s.JoinSession("127.0.0.1"));
        }
        for (int i = 0; i < 300 && !(s.phase == 1 && peer->session->phase == 1 && s.networked); ++i) Tick();
        ASSERT_EQ(s.phase, 1);
        ASSERT_EQ(peer->session->phase, 1);
    }
    // The program hosts a battle on StAubin and plays side 0; the peer
    // joins with the same settings as the second player.
    void HostStAubin() {
        Begin(true);
        if (HasFatalFailure()) return;
        g_options->mission_type = 0;
        g_options->saved_game = 0;
        g_options->scenario_name = "StAubin";
        g_options->local_side = 0;
        peer->options = *g_options;
        peer->players.SetSecondPlayer("Peer");
    }
    // One tick of both machines.
    void Tick() {
        rig.Tick();
        peer->Run(1);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    bool TickUntilTop(const GameWindowClass* screen, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (rig.Top() == screen && !screen->IsFading()) return true;
            Tick();
        }
        return false;
    }
    void Click(int x, int y) {
        rig.Device().MoveTo(x, y);
        Tick();
        rig.Device().ButtonDown(0);
        Tick();
        rig.Device().ButtonUp(0);
        Tick();
    }
    void ClickGadget(const GameWindowClass& w, int index) {
        const HG_UI::Gadget* g = w.GetGadget(unsigned(index));
        ASSERT_NE(g, nullptr);
        Click((g->hit_rect.left + g->hit_rect.right) / 2, (g->hit_rect.top + g->hit_rect.bottom) / 2);
    }
    void Show(GameWindowClass* screen) {
        g_interface_controller->Push(screen, 0);
        ASSERT_TRUE(TickUntilTop(screen, 40));
    }
    // The executed events of a class, with their turns.
    std::vector<std::string> Executed(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& e : executed)
            if (e.rfind(name + " @", 0) == 0) out.push_back(e);
        return out;
    }

    HG_Net::MemoryLine line;
    FrontRig rig;  // after the line: it ends the session before the line goes
    std::unique_ptr<TestMachine> peer;
    std::vector<std::string> executed;
};

TEST_F(Peer, TheHostsProceedSendsTheSettingsThenTheProceedInOneFrame) {
    Begin(true);
    g_options->mission_type = 0;
    g_options->saved_game = 0;
    g_options->scenario_name = "StAubin";
    g_options->time_limit = 2;
    g_options->game_speed = 0;
    g_options->combat_level = 4;
    g_options->local_side = 1;
    g_options->morale_off = 1;
    Show(&g_game_screen);
    ClickGadget(g_game_screen, GameScreen::kProceed);
    for (int i = 0; i < 30 && Executed("EventProceedToTaskForce").empty(); ++i) Tick();
    // Both in one frame, the settings first: the settings in queue 1 with no
    // turn or player, the proceed in the setup phase's queue for that frame.
    const std::vector<std::string> settings = Executed("ScenarioData"), proceed = Executed("EventProceedToTaskForce");
    ASSERT_EQ(settings.size(), 1u);
    ASSERT_EQ(proceed.size(), 1u);
    const std::string at = settings[0].substr(settings[0].find('@'), settings[0].find(' ', settings[0].find('@')) - settings[0].find('@'));
    EXPECT_EQ(settings[0], "ScenarioData " + at + " q1 t-1 p-1");
    // Stamped with the next frame turn when queued (the frame it joins may be a later one).
    EXPECT_EQ(proceed[0].rfind("EventProceedToTaskForce " + at + " q1 t", 0), 0u) << proceed[0];
    EXPECT_EQ(proceed[0].substr(proceed[0].size() - 4), " p-1");
    const auto first = std::find(executed.begin(), executed.end(), settings[0]);
    ASSERT_NE(first + 1, executed.end());
    EXPECT_EQ(*(first + 1), proceed[0]) << "one after the other";
    // The peer, as the client, takes both in one frame and plays the other side.
    for (int i = 0; i < 60 && peer->recorder.Joined().find("OnProceedToTaskForce") == std::string::npos; ++i) Tick();
    EXPECT_NE(peer->recorder.Joined().find("OnProceedToTaskForce"), std::string::npos);
    EXPECT_EQ(peer->options.scenario_name.str(), "StAubin");
    EXPECT_EQ(peer->options.time_limit, 2);
    EXPECT_EQ(peer->local_side, 0);
    EXPECT_EQ(peer->session->timeLimit, 2700000);
    EXPECT_EQ(peer->session->msPerTurn, 50);
}

TEST_F(Peer, AClientsSetupShowsTheHostsChoiceAndChangesNothing) {
    Begin(false);
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    // The host's settings arrive: an operation, new.
    peer->options = *g_options;
    peer->options.mission_type = 1;
    peer->options.saved_game = 0;
    peer->options.scenario_name = "Cobra";
    peer->options.campaign_name = "Cobra\\";
    uint8_t sum = 0;
    ASSERT_TRUE(HG_Net::ChecksumFile("game\\operations\\Cobra\\Cobra.scn", &sum));
    peer->session->Enqueue(new HG_Net::ScenarioData(peer->options, sum));
    for (int i = 0; i < 60 && g_options->mission_type != 1; ++i) Tick();
    ASSERT_EQ(g_options->mission_type, 1);
    EXPECT_EQ(g_options->scenario_name.str(), "Cobra");
    EXPECT_EQ(g_options->campaign_name.str(), "Cobra\\") << "the operation's folder, as the host reads it";
    EXPECT_EQ(g_options->save_name.str(), "default");
    EXPECT_TRUE(s.scenarioFileReady) << "the client checks the operation's own file";
    Show(&g_game_screen);
    EXPECT_TRUE(g_game_screen.isClient);
    EXPECT_EQ(g_game_screen.scenarioNames[g_game_screen.selectedIndex], "Cobra");
    for (int i : {int(GameScreen::kTimeLimit), int(GameScreen::kSavedGames), int(GameScreen::kMissionType),
                  int(GameScreen::kList), int(GameScreen::kListUp), int(GameScreen::kListDown), int(GameScreen::kSide),
                  int(GameScreen::kLevelPlus), int(GameScreen::kSpeed), int(GameScreen::kAid1)})
        EXPECT_FALSE(g_game_screen.GetGadget(unsigned(i))->enabled) << i;
    EXPECT_TRUE(g_game_screen.GetGadget(GameScreen::kBack)->enabled);
    EXPECT_TRUE(g_game_screen.GetGadget(GameScreen::kProceed)->enabled);
    // The keys move nothing on a client.
    rig.Device().Tap(208);
    Tick();
    rig.Device().Tap(200);
    Tick();
    EXPECT_EQ(g_options->scenario_name.str(), "Cobra");
    EXPECT_EQ(g_options->campaign_name.str(), "Cobra\\");
    // A client's proceed sends nothing.
    ClickGadget(g_game_screen, GameScreen::kProceed);
    EXPECT_EQ(s.queues[1].Count(), 0);
}

TEST_F(Peer, AClientWithoutASaveOfTheHostsSavedOperationEndsTheGame) {
    Begin(false);
    peer->options = *g_options;
    peer->options.mission_type = 1;
    peer->options.saved_game = 1;
    peer->options.scenario_name = "Cobra2";
    peer->session->Enqueue(new HG_Net::ScenarioData(peer->options, 0));
    for (int i = 0; i < 60 && !IsMessageBoxShowing(); ++i) Tick();
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str().rfind("Error! Unable to open or locate file: ", 0), 0u) << g_message_box.text.str();
    // The host is told in the next frame; both end the game there.
    for (int i = 0; i < 60 && line.Second().IsConnected(); ++i) Tick();
    EXPECT_FALSE(line.Second().IsConnected());
    EXPECT_EQ(g_message_box.text.str().rfind("Error! Unable to open or locate file: ", 0), 0u) << g_message_box.text.str();
    EXPECT_EQ(g_message_box.onOk, &ConnectionLostDispatcher);
    EXPECT_EQ(peer->recorder.box_text, "Data files do not match.  The game will abort.");
}

// Both in force purchase on StAubin: the program hosts, the peer is the client.
class Exchange : public Peer {
protected:
    void SetUp() override {
        HostStAubin();
        if (HasFatalFailure()) return;
        Show(&g_game_screen);
        ClickGadget(g_game_screen, GameScreen::kProceed);
        ASSERT_TRUE(TickUntilTop(&g_task_force_screen, 80));
        // The peer's own view of the scenario's lists (both machines read one file).
        peer->players.LoadScenario("game\\battles\\StAubin.scn");
    }
    // The client's force as its screen would send it.
    void SendPeerForce(const SAI::GroupList& available, const SAI::GroupList& purchased, int points) {
        peer->session->Enqueue(new HG_Net::TaskForceData(available, purchased, points, 1));
    }
};

TEST_F(Exchange, BothForcesKnownTheHostLoadsInTheNextUpdateAndWaitsForTheClient) {
    SAI::CPlayerManager& pm = *SAI::g_player_manager;
    ASSERT_TRUE(pm.IsNetworked());
    ASSERT_EQ(pm.GetRemotePlayerIndex(), 1);
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    EXPECT_TRUE(IsMessageBoxShowing()) << "waiting for the other force";
    EXPECT_EQ(g_message_box.text.str(), "Waiting for remote player...");
    Ticks(25);
    EXPECT_FALSE(g_battle_loaded);
    // The client's force: what the scenario gave, untouched.
    SendPeerForce(*pm.GetPlayerReserve(1), *pm.GetPlayerGroups(1), pm.GetPurchasePoints(1));
    // The exchange executes in a tick's session step; the screen sees it in
    // the next tick's update and loads in the one after, on both machines alike.
    int exchange_tick = -1, load_tick = -1;
    for (int i = 0; i < 60 && !g_battle_loaded; ++i) {
        Tick();
        if (exchange_tick < 0 && Executed("TaskForceData").size() == 2) exchange_tick = i;
        if (g_battle_loaded) load_tick = i;
    }
    ASSERT_TRUE(g_battle_loaded);
    ASSERT_GE(exchange_tick, 0);
    EXPECT_EQ(load_tick, exchange_tick + 2) << "the update after the one that saw the exchange";
    EXPECT_EQ(g_message_box.text.str(), "Loading world...");
    // The host waits for the client's data-loaded event.
    Ticks(30);
    EXPECT_EQ(ScreenType, kScreenTypeForcePurchase);
    peer->session->Enqueue(new HG_Net::EventDataLoaded(peer->session->phase, peer->session->nextFrameTurn, 1));
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    for (int i = 0; i < 60 && s.pendingPhase != 3; ++i) Tick();
    ASSERT_EQ(s.pendingPhase, 3) << "every world loaded: on to deployment";
    // The client asks for deployment too; the change runs for both.
    peer->session->SetPhase(3);
    for (int i = 0; i < 60 && s.phase != 3; ++i) Tick();
    EXPECT_EQ(s.phase, 3);
    EXPECT_EQ(peer->session->phase, 3);
}

TEST_F(Exchange, AForceThePeersPlayerCouldNotHaveBoughtEndsTheGame) {
    SAI::CPlayerManager& pm = *SAI::g_player_manager;
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    // Every reserve group taken and the points kept.
    SAI::GroupList purchased = *pm.GetPlayerGroups(1);
    const SAI::GroupList& reserve = *pm.GetPlayerReserve(1);
    for (int i = 0; i < reserve.GetSize(); ++i)
        for (int n = 0; n < reserve.GetEntry(i).count; ++n) purchased.Add(reserve.GetEntry(i).type);
    SendPeerForce(SAI::GroupList(), purchased, pm.GetPurchasePoints(1));
    for (int i = 0; i < 60 && !g_task_force_screen.remoteRefused; ++i) Tick();
    ASSERT_TRUE(g_task_force_screen.remoteRefused);
    Ticks(10);
    EXPECT_FALSE(g_battle_loaded);
    EXPECT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "Connection lost. Press OK to abort.");
    EXPECT_FALSE(line.First().IsConnected());
}

// The other player was quicker: his force comes while this machine is still
// in battle setup. It is checked once force purchase has read the scenario,
// and the game goes on to the battle.
TEST_F(Peer, AForceSentBeforeTheForcePurchaseOpensIsCheckedThere) {
    HostStAubin();
    if (HasFatalFailure()) return;
    peer->players.LoadScenario("game\\battles\\StAubin.scn");
    Show(&g_game_screen);
    SAI::CPlayerManager& theirs = peer->players;
    peer->session->Enqueue(new HG_Net::TaskForceData(*theirs.GetPlayerReserve(1), *theirs.GetPlayerGroups(1),
                                                     theirs.GetPurchasePoints(1), 1));
    for (int i = 0; i < 60 && Executed("TaskForceData").empty(); ++i) Tick();
    ASSERT_EQ(Executed("TaskForceData").size(), 1u);
    EXPECT_FALSE(g_task_force_screen.remoteRefused);
    EXPECT_TRUE(line.First().IsConnected());
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen, 80));
    EXPECT_FALSE(g_task_force_screen.remoteRefused);
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    for (int i = 0; i < 60 && !g_battle_loaded; ++i) Tick();
    EXPECT_TRUE(g_battle_loaded) << "both forces known";
    EXPECT_FALSE(g_task_force_screen.remoteRefused);
    EXPECT_TRUE(line.First().IsConnected());
}

}  // namespace
