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

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/team.h"
#include "front_rig.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "net/transport.h"
#include "net_support.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "screens/front_end.h"
#include "screens/game_screen.h"
#include "screens/message_box.h"
#include "screens/network_abort.h"
#include "screens/task_force_screen.h"
#include "test_support.h"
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
        if (fake_ping_clock) machine.ping_clock = &ping_clock;
        machine.executing = [this](const HG_Net::Event& e) {
            executed.push_back(
                std::string(e.GetClassInfo()->name) + " @" + std::to_string(HG_Net::g_session_manager->CurrentTurn()) +
                " q" + std::to_string(e.queue) + " t" + std::to_string(e.turn) + " p" + std::to_string(e.player));
        };
        std::string error;
        ASSERT_TRUE(rig.Start(&error, true, &machine)) << error;
        peer = std::make_unique<TestMachine>(program_hosts ? &line.Second() : &line.First(), 5000);
        peer->options.player_name = "Peer";
        // The players of a network game, as the multiplayer screen makes them.
        HG_Battle::g_player_manager->CreatePlayers();
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        if (program_hosts) {
            ASSERT_TRUE(s.HostSession());
            ASSERT_TRUE(peer->session->JoinSession("127.0.0.1"));
        } else {
            ASSERT_TRUE(peer->session->HostSession());
            ASSERT_TRUE(s.JoinSession("127.0.0.1"));
        }
        for (int i = 0; i < 300 && !(s.CurrentPhase() == 1 && peer->session->CurrentPhase() == 1 && s.Networked()); ++i)
            Tick();
        ASSERT_EQ(s.CurrentPhase(), 1);
        ASSERT_EQ(peer->session->CurrentPhase(), 1);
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
    // One tick of both machines; the peer's in its own save folder when it has one.
    void Tick() {
        rig.Tick();
        if (peer_away) return;
        if (peer_save_folder.empty()) {
            peer->Run(1);
            return;
        }
        const std::string own = platform::SaveFolder();
        platform::SetSaveFolder(peer_save_folder);
        peer->Run(1);
        platform::SetSaveFolder(own);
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
    // The program's ping clock, driven by hand where a fixture asks for it.
    bool fake_ping_clock = false;
    platform::FakeClock ping_clock;
    FrontRig rig;  // after the line: it ends the session before the line goes
    std::unique_ptr<TestMachine> peer;
    std::vector<std::string> executed;
    std::string peer_save_folder;
    // The peer runs no step: its program stands still (away, or hung).
    bool peer_away = false;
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
    EXPECT_EQ(peer->options.local_side, 0);
    EXPECT_EQ(peer->session->TimeLimit(), 2700000);
    EXPECT_EQ(peer->session->MsPerTurn(), 50);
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
    EXPECT_TRUE(s.ScenarioFileReady()) << "the client checks the operation's own file";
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
    EXPECT_EQ(s.Queue(1).Count(), 0);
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

// The host's custom battle comes with a companion whose lines would save a
// custom battle the client has and add a man to a team. The client (the
// program) loads the battle, with the man added as on the host, and its own
// custom battle stays byte for byte.
TEST_F(Peer, TheHostsCompanionLinesChangeTheBattleAndNoFileOfTheClient) {
    Begin(false);
    if (HasFatalFailure()) return;
    const std::string client_save = platform::SaveFolder();
    peer_save_folder = client_save + "/the-host";
    const std::string host_battles = peer_save_folder + "/game/save/custombattles/";
    std::string scn, ext;
    ASSERT_TRUE(platform::ReadWholeFile("game\\battles\\StAubin.scn", &scn, platform::PathScope::Data));
    ASSERT_TRUE(platform::ReadWholeFile("game\\battles\\StAubin.ext", &ext, platform::PathScope::Data));
    const size_t end = ext.find("[END]");
    ASSERT_NE(end, std::string::npos);
    ext.insert(end, "CONSOLE2 = \"save_scen Mine\"\nCONSOLE3 = \"addjoe 0 1\"\nCONSOLE4 = \"savereplay Mine.scn\"\n\n");
    ASSERT_TRUE(platform::MakeFolders(host_battles));
    ASSERT_TRUE(platform::WriteWholeFile(host_battles + "HostBattle.scn", scn.data(), scn.size()));
    ASSERT_TRUE(platform::WriteWholeFile(host_battles + "HostBattle.ext", ext.data(), ext.size()));
    const std::string mine_path = client_save + "/game/save/custombattles/Mine.scn";
    const std::string mine = "the client's own custom battle";
    ASSERT_TRUE(platform::MakeFolders(client_save + "/game/save/custombattles"));
    ASSERT_TRUE(platform::WriteWholeFile(mine_path, mine.data(), mine.size()));

    // The host's setup of its custom battle and its proceed.
    peer->options = *g_options;
    peer->options.mission_type = 0;
    peer->options.saved_game = 1;
    peer->options.scenario_name = "HostBattle";
    peer->options.local_side = 0;
    platform::SetSaveFolder(peer_save_folder);
    uint8_t sum = 0;
    ASSERT_TRUE(HG_Net::ChecksumFile("game\\save\\custombattles\\HostBattle.scn", &sum,
                                     platform::PathScope::Save));
    peer->session->Enqueue(new HG_Net::ScenarioData(peer->options, sum));
    platform::SetSaveFolder(client_save);
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    for (int i = 0; i < 100 && !s.ScenarioFileReady(); ++i) Tick();
    ASSERT_TRUE(s.ScenarioFileReady()) << "the host's battle and companion came";
    EXPECT_EQ(g_options->GetScenarioFileName().str(), "game\\save\\received\\HostBattle.scn");

    // On to force purchase, both forces as the scenario gives them, and the load.
    Show(&g_game_screen);
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen, 80));
    HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
    peer->session->Enqueue(new HG_Net::TaskForceData(*pm.GetPlayerReserve(0), *pm.GetPlayerGroups(0),
                                                     pm.GetPurchasePoints(0), 0));
    utiltest::DebugCapture log;
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    for (int i = 0; i < 60 && !g_battle_loaded; ++i) Tick();
    ASSERT_TRUE(g_battle_loaded);
    ASSERT_NE(g_scenario, nullptr);
    EXPECT_EQ(g_scenario->console_lines.size(), 5u) << "the host's companion";
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(mine_path, &after));
    EXPECT_EQ(after, mine);
    EXPECT_FALSE(platform::PathExists(client_save + "/Mine.scn"));
    EXPECT_NE(log.Get().find("save_scen skipped"), std::string::npos) << log.Get();
    EXPECT_NE(log.Get().find("savereplay skipped"), std::string::npos);
    // The host's battle lines ran here too: the man added (which clears the
    // companion's unit-skin switch) is team 0's newest, of class 1000.
    EXPECT_EQ(g_scenario->special_load, 0);
    const team& first = *g_teams[0];
    ASSERT_GT(first.unit_count, 0);
    EXPECT_EQ(g_soldiers[first.unit_indexes[first.unit_count - 1]]->facts.class_id, 1000);
    EXPECT_TRUE(line.Second().IsConnected());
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
    void SendPeerForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int points) {
        peer->session->Enqueue(new HG_Net::TaskForceData(available, purchased, points, 1));
    }
};

TEST_F(Exchange, BothForcesKnownTheHostLoadsInTheNextUpdateAndWaitsForTheClient) {
    HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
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
    peer->session->Enqueue(
        new HG_Net::EventDataLoaded(peer->session->CurrentPhase(), peer->session->NextFrameTurn(), 1));
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    for (int i = 0; i < 60 && s.PendingPhase() != 3; ++i) Tick();
    ASSERT_EQ(s.PendingPhase(), 3) << "every world loaded: on to deployment";
    // The client asks for deployment too; the change runs for both.
    peer->session->SetPhase(3);
    for (int i = 0; i < 60 && s.CurrentPhase() != 3; ++i) Tick();
    EXPECT_EQ(s.CurrentPhase(), 3);
    EXPECT_EQ(peer->session->CurrentPhase(), 3);
}

// The host's BACK asks first; the second leaves, and the client is told
// that the host left, not that the connection was lost.
TEST_F(Exchange, TheHostsBackAsksFirstAndTheClientIsToldWhoLeft) {
    ClickGadget(g_task_force_screen, TaskForceScreen::kBack);
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "Press BACK again to leave the game. Peer will be told that you left.");
    Ticks(30);
    EXPECT_TRUE(line.First().IsConnected()) << "nothing left yet";
    EXPECT_TRUE(peer->session->Networked());
    ClickGadget(g_message_box, MessageBoxScreen::kOkGadget);
    Ticks(3);
    EXPECT_EQ(rig.Top(), &g_task_force_screen);
    ClickGadget(g_task_force_screen, TaskForceScreen::kBack);
    ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen, 120));
    EXPECT_FALSE(line.First().IsConnected());
    Ticks(5);
    EXPECT_FALSE(peer->session->Networked());
    EXPECT_EQ(peer->recorder.box_text, "The host has left the game.");
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
}

// The wait for the other force has a way out, also while the other machine
// stands still: the cancel leaves as a departure. The other machine, there,
// is told that the host left; back from standing still, it finds the
// connection lost.
class ForceWait : public Exchange {
protected:
    void CancelTheWait(bool away, const std::string& peer_reads) {
        peer_away = away;
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        ASSERT_TRUE(IsMessageBoxShowing());
        EXPECT_EQ(g_message_box.text.str(), "Waiting for remote player...");
        EXPECT_EQ(g_message_box.style, kMessageBoxCancel);
        ClickGadget(g_message_box, MessageBoxScreen::kCancelGadget);
        ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen, 150));
        EXPECT_FALSE(line.First().IsConnected());
        peer_away = false;
        Ticks(5);
        EXPECT_FALSE(peer->session->Networked());
        EXPECT_TRUE(peer->recorder.box_showing);
        EXPECT_EQ(peer->recorder.box_text, peer_reads);
    }
};

TEST_F(ForceWait, TheCancelLeavesAndTheClientIsToldWhoLeft) { CancelTheWait(false, "The host has left the game."); }

TEST_F(ForceWait, TheCancelLeavesWhileTheClientStandsStill) {
    CancelTheWait(true, "Connection lost. Press OK to abort.");
}

// DONE has sent the force: the other player away for 35 s (its machine
// answering the pings) and back, the wait box comes back over the screen,
// and the screen itself takes no click that would change the force sent.
class ForceSent : public Exchange {
protected:
    void SetUp() override {
        fake_ping_clock = true;
        Exchange::SetUp();
    }
    // The peer's game stands still for `seconds`; its loop answers the pings.
    void PeerAway(int seconds) {
        peer_away = true;
        for (int ms = 0; ms < seconds * 1000; ms += 67) {
            ping_clock.AdvanceMs(67);
            rig.Tick();
            peer->session->AnswerWhileAway();
        }
        peer_away = false;
    }
    static std::string Listed(const HG_Battle::GroupList& list) {
        std::string out;
        for (int i = 0; i < list.GetSize(); ++i)
            out += std::to_string(list.GetEntry(i).type) + "x" + std::to_string(list.GetEntry(i).count) + " ";
        return out;
    }
    std::string LocalForce() const {
        const TaskForceScreen& t = g_task_force_screen;
        return Listed(t.availableLists[0]) + "| " + Listed(t.purchasedLists[0]) + "| " +
               std::to_string(TaskForceScreen::purchasePoints[0]);
    }
    // A click on a list's first row.
    void ClickFirstRow(int gadget) {
        const HG_UI::Gadget* g = g_task_force_screen.GetGadget(unsigned(gadget));
        ASSERT_NE(g, nullptr);
        Click((g->hit_rect.left + g->hit_rect.right) / 2, TaskForceScreen::kRowTop + 5);
    }
};

TEST_F(ForceSent, NoClickChangesTheForceAfterDoneThoughThePartnerWasAway) {
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    ASSERT_EQ(g_message_box.text.str(), "Waiting for remote player...");
    const std::string sent = LocalForce();
    PeerAway(35);
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_NE(g_message_box.text.str().find("Peer has been away for 3"), std::string::npos) << g_message_box.text.str();
    // Back: the away box goes, and the wait it stood over comes back.
    for (int i = 0; i < 200 && g_message_box.text.str().find("away") != std::string::npos; ++i) Tick();
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "Waiting for remote player...");
    EXPECT_EQ(g_message_box.style, kMessageBoxCancel);
    EXPECT_EQ(rig.Top(), &g_message_box);
    // Whatever box stands or not, the screen keeps what it sent.
    g_message_box.CloseIfTop();
    ASSERT_EQ(rig.Top(), &g_task_force_screen);
    for (int gadget : {int(TaskForceScreen::kAvailable), int(TaskForceScreen::kPurchased)}) {
        ClickFirstRow(gadget);
        EXPECT_EQ(LocalForce(), sent) << "after a click on gadget " << gadget;
    }
    ClickFirstRow(TaskForceScreen::kAvailable);
    ClickGadget(g_task_force_screen, TaskForceScreen::kReset);
    EXPECT_EQ(LocalForce(), sent) << "after a reset";
    // A second DONE sends nothing more.
    const size_t sent_events = Executed("TaskForceData").size();
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    Ticks(30);
    EXPECT_EQ(Executed("TaskForceData").size(), sent_events);
}

// Both in deployment of a single battle; this player has pressed START and
// waits for the other's, who goes away for 35 s (his machine answering the
// pings): the away box stands over the deployment wait. When he quits
// there, the battle starts here alone, and the wait, which is over, does not
// come back over it.
class DeploymentWait : public ForceSent, public testing::WithParamInterface<int> {
protected:
    void ReachDeployment() {
        HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        SendPeerForce(*pm.GetPlayerReserve(1), *pm.GetPlayerGroups(1), pm.GetPurchasePoints(1));
        for (int i = 0; i < 60 && !g_battle_loaded; ++i) Tick();
        ASSERT_TRUE(g_battle_loaded);
        peer->session->Enqueue(
            new HG_Net::EventDataLoaded(peer->session->CurrentPhase(), peer->session->NextFrameTurn(), 1));
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        for (int i = 0; i < 60 && s.PendingPhase() != HG_Net::kPhaseDeployment; ++i) Tick();
        peer->session->SetPhase(HG_Net::kPhaseDeployment);
        for (int i = 0; i < 60 && s.CurrentPhase() != HG_Net::kPhaseDeployment; ++i) Tick();
        ASSERT_EQ(s.CurrentPhase(), HG_Net::kPhaseDeployment);
        Ticks(40);
        ASSERT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
    }
};

TEST_P(DeploymentWait, ThePartnerQuittingUnderTheAwayBoxStartsTheBattleWithNoBox) {
    ReachDeployment();
    if (HasFatalFailure()) return;
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    s.StartGame();
    for (int i = 0; i < 60 && !IsMessageBoxShowing(); ++i) Tick();
    ASSERT_EQ(g_message_box.text.str(), "Waiting for other player to finish deployment...");
    PeerAway(35);
    ASSERT_TRUE(IsMessageBoxShowing());
    ASSERT_NE(g_message_box.text.str().find("Peer has been away for 3"), std::string::npos) << g_message_box.text.str();
    ASSERT_FALSE(g_message_box.under.empty()) << "the away box stands over the wait";
    // The partner's program ends while it is away.
    peer_away = true;
    line.Kill(line.Second(), GetParam());
    // The battle's clock, from its start at 0, has moved on.
    const auto battle_clock_moved = [&s] { return s.CurrentPhase() == HG_Net::kPhaseBattle && s.GameTimeMs() > 0; };
    for (int i = 0; i < 200 && !battle_clock_moved(); ++i) Tick();
    ASSERT_TRUE(battle_clock_moved()) << "the battle starts here alone";
    Ticks(40);
    EXPECT_EQ(s.CurrentPhase(), HG_Net::kPhaseBattle);
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
    EXPECT_TRUE(g_message_box.under.empty());
    const uint32_t time = s.GameTimeMs();
    Ticks(20);
    EXPECT_GT(s.GameTimeMs(), time) << "the battle runs";
}

INSTANTIATE_TEST_SUITE_P(LeftOrLost, DeploymentWait, testing::Values(HG_Net::kPlayerLeft, HG_Net::kConnectionLost),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == HG_Net::kPlayerLeft ? "Left" : "Lost";
                         });

// Both forces known, this machine loaded; the client's load has not
// ended. The wait for it has a way out; and the client killed there, this
// single battle goes on into deployment in the host's own seat and side,
// told in the battle screen.
class LoadWait : public Exchange {
protected:
    void LoadHere() {
        // As the host's start in its lobby does.
        HG_Net::g_session_manager->CloseLobby();
        HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        SendPeerForce(*pm.GetPlayerReserve(1), *pm.GetPlayerGroups(1), pm.GetPurchasePoints(1));
        for (int i = 0; i < 60 && !g_battle_loaded; ++i) Tick();
        ASSERT_TRUE(g_battle_loaded);
        // The client's program is in its own load: it stands still.
        peer_away = true;
        Ticks(20);
        ASSERT_TRUE(IsMessageBoxShowing());
        EXPECT_EQ(g_message_box.text.str(), "Loading world...");
        EXPECT_EQ(g_message_box.style, kMessageBoxCancel);
    }
};

TEST_F(LoadWait, TheCancelLeavesTheGame) {
    LoadHere();
    if (HasFatalFailure()) return;
    ClickGadget(g_message_box, MessageBoxScreen::kCancelGadget);
    ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen, 200));
    EXPECT_FALSE(line.First().IsConnected());
    EXPECT_NE(HG_Net::g_session_manager->CurrentPhase(), HG_Net::kPhaseDeployment);
}

TEST_F(LoadWait, TheClientKilledTheHostPlaysOnInItsOwnSeatAndIsTold) {
    LoadHere();
    if (HasFatalFailure()) return;
    HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
    const int side = pm.GetLocalSide();
    line.Kill(line.Second(), HG_Net::kConnectionLost);
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    for (int i = 0; i < 200 && s.PendingPhase() != HG_Net::kPhaseDeployment; ++i) Tick();
    ASSERT_EQ(s.PendingPhase(), HG_Net::kPhaseDeployment) << "on to deployment";
    // The battle screen, which this rig does not open, starts with an empty chat log.
    s.ClearChatLog();
    s.SetChatLogLimit(5);
    for (int i = 0; i < 200 && s.CurrentPhase() != HG_Net::kPhaseDeployment; ++i) Tick();
    ASSERT_EQ(s.CurrentPhase(), HG_Net::kPhaseDeployment);
    Ticks(20);
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
    EXPECT_EQ(pm.GetLocalPlayerIndex(), 0);
    EXPECT_EQ(pm.GetLocalSide(), side);
    EXPECT_TRUE(pm.IsComputerPlayer(1));
    bool told = false;
    for (int i = 0; i < s.GetChatLogSize(); ++i)
        told = told || s.GetChatLogEntry(i)->GetText().str() == "Peer has left the game.";
    std::string log;
    for (int i = 0; i < s.GetChatLogSize(); ++i) log += s.GetChatLogEntry(i)->GetText().str() + "\n";
    EXPECT_TRUE(told) << "in the battle screen's chat:\n" << log;
}

TEST_F(Exchange, AForceThePeersPlayerCouldNotHaveBoughtEndsTheGame) {
    HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    // Every reserve group taken and the points kept.
    HG_Battle::GroupList purchased = *pm.GetPlayerGroups(1);
    const HG_Battle::GroupList& reserve = *pm.GetPlayerReserve(1);
    for (int i = 0; i < reserve.GetSize(); ++i)
        for (int n = 0; n < reserve.GetEntry(i).count; ++n) purchased.Add(reserve.GetEntry(i).type);
    SendPeerForce(HG_Battle::GroupList(), purchased, pm.GetPurchasePoints(1));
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
    HG_Battle::CPlayerManager& theirs = peer->players;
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
