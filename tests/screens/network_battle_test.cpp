// The host's battle on both machines, against a scripted peer on the
// sessions' in-memory line: the client's battle setup shows and selects the
// host's choice in every mission type, new or saved, shipped, custom or
// received from the host, and its proceed leads on; before every next battle
// of an operation the host's debriefing sends the settings again, and a
// client whose copy of that battle differs plays the host's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/scenario_files.h"
#include "front_rig.h"
#include "game/battle_life.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "net/transport.h"
#include "net_support.h"
#include "platform/paths.h"
#include "screens/debriefing.h"
#include "screens/game_screen.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"
#include "util/archive.h"

namespace {

namespace fs = std::filesystem;
using fronttest::FrontRig;
using nettest::TestMachine;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A game path of the rig's folder as a path of this system.
fs::path Local(const FrontRig& rig, std::string game_path) {
    for (char& c : game_path)
        if (c == '\\') c = '/';
    return rig.Folder() / game_path;
}

class NetBattle : public ::testing::Test {
protected:
    // The program hosts or joins over the line; the peer takes the other end.
    void Begin(bool program_hosts) {
        HG_Net::Machine machine;
        machine.transport = program_hosts ? &line.First() : &line.Second();
        machine.executing = [this](const HG_Net::Event& e) { executed.push_back(e.GetClassInfo()->name); };
        std::string error;
        ASSERT_TRUE(rig.Start(&error, true, &machine)) << error;
        peer = std::make_unique<TestMachine>(program_hosts ? &line.Second() : &line.First(), 5000);
        peer->options.player_name = "Peer";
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
    void Tick() {
        rig.Tick();
        peer->Run(1);
    }
    bool TickUntil(const std::function<bool()>& done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i) Tick();
        return done();
    }
    bool TickUntilTop(const GameWindowClass* screen, int limit = 200) {
        return TickUntil([&] { return rig.Top() == screen && !screen->IsFading(); }, limit);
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
    int Count(const std::string& name) const { return int(std::count(executed.begin(), executed.end(), name)); }
    // The companion the battle load reads beside a scenario of the options.
    std::string CompanionOf(const AIOptionsC& o) const {
        const fs::path own = Local(rig, (o.GetScenarioFolder() + o.scenario_name + ".ext").str());
        return ReadBytes(fs::exists(own) ? own : Local(rig, kDefaultCompanion));
    }
    // A saved operation or campaign of this machine, holding the options' battle.
    void WriteSave(AIOptionsC o, const std::string& save, const std::string& scenario) {
        o.saved_game = 1;
        o.scenario_name = scenario;
        o.save_name = save;
        HG_Util::Archive archive;
        ASSERT_TRUE(o.WriteScenarioOptions(archive));
        const HG_Util::String file = o.GetSaveFileName();
        fs::create_directories(Local(rig, file.str()).parent_path());
        ASSERT_TRUE(archive.Save(file.c_str(), scope_for_game_path(file)));
    }

    HG_Net::MemoryLine line;
    FrontRig rig;  // after the line: it ends the session before the line goes
    std::unique_ptr<TestMachine> peer;
    std::vector<std::string> executed;
};

// -- the client's setup shows the host's choice ---------------------------

struct Choice {
    const char* what;
    int mission;
    uint8_t saved;
    std::string scenario;  // the host's battle, operation or campaign
    std::string folder;    // an operation's or campaign's folder on the host
    // The host's file: the bytes of this data file, with a line of the host's
    // own when the client's copy must differ; "" for the client's own file.
    std::string host_bytes_of;
    bool differs;
    std::vector<std::string> own_customs;                     // custom battles of the client
    std::vector<std::pair<std::string, std::string>> saves;   // the client's saves: name, battle
    std::string shown;                                        // the entry the client's list selects
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.what; }

class ClientSetup : public NetBattle, public ::testing::WithParamInterface<Choice> {};

TEST_P(ClientSetup, ShowsAndSelectsTheHostsChoiceAndProceeds) {
    const Choice& c = GetParam();
    Begin(false);
    if (HasFatalFailure()) return;
    for (const std::string& custom : c.own_customs)
        WriteBytes(Local(rig, "game/save/custombattles/" + custom + ".scn"),
                   ReadBytes(Local(rig, "game/battles/StAubin.scn")));
    AIOptionsC& host = peer->options;
    host = *g_options;
    host.mission_type = c.mission;
    host.saved_game = c.saved;
    host.scenario_name = c.scenario;
    host.campaign_name = c.folder.empty() ? "" : c.folder + "\\";
    host.local_side = 0;
    for (const auto& [save, battle] : c.saves) WriteSave(host, save, battle);
    if (HasFatalFailure()) return;
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;

    std::string bytes = ReadBytes(Local(rig, host.GetScenarioFileName().str()));
    if (!c.host_bytes_of.empty()) {
        bytes = ReadBytes(Local(rig, c.host_bytes_of));
        ASSERT_FALSE(bytes.empty()) << c.host_bytes_of;
        if (c.differs) bytes += "\n# the host's own copy\n";
    }
    const std::string companion = CompanionOf(host);
    RefPtr<HG_Net::ScenarioData> setup = new HG_Net::ScenarioData(host, HG_Net::ChecksumBytes(bytes.data(), bytes.size()));
    setup->scenarioDigest = HG_Net::SumBytes(bytes).digest;  // the host's own copy's, as the byte
    peer->session->Enqueue(setup.Get());
    if (!c.host_bytes_of.empty()) {
        // The host answers the client's request with its files.
        ASSERT_TRUE(TickUntil([&] { return s.AwaitedScenarioFile() == c.scenario; }));
        peer->session->Enqueue(new HG_Net::FileXfer(c.scenario + ".scn", bytes));
        peer->session->Enqueue(new HG_Net::FileXfer(c.scenario + ".ext", companion));
    }
    ASSERT_TRUE(TickUntil([&] { return s.ScenarioFileReady(); })) << "the host's files are here";
    EXPECT_EQ(g_options->scenario_name.str(), c.scenario);
    if (!c.host_bytes_of.empty()) {
        EXPECT_EQ(g_options->GetScenarioFileName().str(), std::string(kReceivedFolder) + c.scenario + ".scn");
    }

    // The join lobby's push: the host's choice selected, forces lit.
    g_interface_controller->Push(&g_game_screen, 0);
    ASSERT_TRUE(TickUntilTop(&g_game_screen, 40));
    const GameScreen& g = g_game_screen;
    ASSERT_TRUE(g.isClient);
    ASSERT_GT(g.scenarioCount, 0) << "an empty list";
    EXPECT_EQ(g.scenarioNames[g.selectedIndex], c.shown);
    EXPECT_GE(g.selectedIndex, g.firstVisibleRow);
    EXPECT_LT(g.selectedIndex, g.firstVisibleRow + GameScreen::kVisibleRows);
    EXPECT_EQ(std::count(g.scenarioNames, g.scenarioNames + g.scenarioCount, c.shown), 1);
    EXPECT_TRUE(g.GetGadget(GameScreen::kProceed)->enabled) << "forces";
    // Disabled, the new or saved switch shows the host's choice.
    const HG_UI::Gadget& games = *g.GetGadget(GameScreen::kSavedGames);
    ASSERT_EQ(games.state, c.saved ? 3 : 2);
    EXPECT_EQ(size_t(games.state) < games.pictures.size() && games.pictures[size_t(games.state)], c.saved == 1);
    EXPECT_EQ(g.GetGadget(GameScreen::kMissionType)->state, c.mission);
    rig.Frame(std::string("net_battle_client_setup_") + c.what);
    // Nothing of the host's choice changed by showing it; forces leads on.
    EXPECT_EQ(g_options->scenario_name.str(), c.scenario);
    EXPECT_EQ(g_options->mission_type, c.mission);
    EXPECT_EQ(g_options->saved_game, c.saved);
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen, 80)) << (IsMessageBoxShowing() ? g_message_box.text.str() : "");
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
    EXPECT_EQ(g_options->scenario_name.str(), c.scenario);
}

const Choice kChoices[] = {
    {"shipped_battle", 0, 0, "StAubin", "", "", false, {}, {}, "StAubin"},
    {"shipped_battle_that_differs", 0, 0, "Duel", "", "game/battles/Duel.scn", true, {}, {}, "Duel"},
    {"battle_new_to_the_client", 0, 0, "Outpost", "", "game/battles/StAubin.scn", false, {}, {}, "Outpost"},
    {"custom_battle_of_its_own", 0, 1, "Ridge 2", "", "", false, {"Alpha", "Ridge 2"}, {}, "Ridge 2"},
    {"custom_battle_with_no_custom_of_its_own", 0, 1, "Ridge 2", "", "game/battles/Ridge.scn", false, {}, {},
     "Ridge 2"},
    {"custom_battle_new_to_the_client", 0, 1, "Ridge 2", "", "game/battles/Ridge.scn", false, {"Alpha"}, {},
     "Ridge 2"},
    {"shipped_operation", 1, 0, "Cobra", "Cobra", "", false, {}, {}, "Cobra"},
    {"operation_new_to_the_client", 1, 0, "Overlord", "Overlord", "game/operations/Cobra/Cobra.scn", false, {}, {},
     "Overlord"},
    {"saved_operation", 1, 1, "Cobra2", "Cobra", "", false, {}, {{"Alpha", "Cobra"}, {"Zulu", "Cobra2"}}, "Zulu"},
    {"saved_operation_whose_battle_differs", 1, 1, "Cobra2", "Cobra", "game/operations/Cobra/Cobra2.scn", true, {},
     {{"Alpha", "Cobra"}, {"Zulu", "Cobra2"}}, "Zulu"},
    {"shipped_campaign", 2, 0, "Normandy", "Normandy", "", false, {}, {}, "Normandy"},
    {"campaign_new_to_the_client", 2, 0, "Market", "Market", "game/campaigns/Normandy/Normandy.scn", false, {}, {},
     "Market"},
    {"saved_campaign", 2, 1, "Normandy2", "Normandy", "", false, {}, {{"Alpha", "Normandy"}, {"Zulu", "Normandy2"}},
     "Zulu"},
};

INSTANTIATE_TEST_SUITE_P(EveryMission, ClientSetup, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<Choice>& i) { return std::string(i.param.what); });

// A battle the client lacks, set up twice in one game (an operation that comes
// back to it): the host answers each setup's request with the files.
TEST_F(NetBattle, TheHostSendsTheFilesForEverySetupThatAsksForThem) {
    Begin(true);
    if (HasFatalFailure()) return;
    g_options->mission_type = 1;
    g_options->saved_game = 0;
    g_options->scenario_name = "Cobra2";
    g_options->campaign_name = "Cobra\\";
    g_options->local_side = 0;
    peer->options = *g_options;
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    HG_Net::SessionManager& theirs = *peer->session;
    uint8_t sum = 0;
    ASSERT_TRUE(HG_Net::ChecksumFile(g_options->GetScenarioFileName().str(), &sum));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        s.Enqueue(new HG_Net::ScenarioData(*g_options, sum));
        ASSERT_TRUE(TickUntil([&] { return Count("ScenarioData") == round; }));
        // The client's own folder for a new operation named so is "Cobra2": it lacks the battle.
        EXPECT_EQ(peer->options.campaign_name.str(), "Cobra2\\");
        ASSERT_TRUE(TickUntil([&] { return theirs.ScenarioFileReady(); })) << "the files came";
        EXPECT_EQ(Count("FileXfer"), 2 * round);
        EXPECT_EQ(peer->options.received_scenario.str(), "Cobra2");
    }
}

// -- the next battle of an operation -----------------------------------------

// Both machines in the debriefing of Cobra, the operation's first battle;
// the Allied side won, so Cobra2 follows. Each machine's operation folder is
// its own: the program's "Cobra", the peer's `peer_folder`, both copies of
// the shipped operation. `peer_points` rewrites the peer's Cobra2 points of
// side 1 (0 leaves its copy as shipped).
class NextBattle : public NetBattle {
protected:
    void IntoDebriefing(bool program_hosts, const std::string& peer_folder, int program_points, int peer_points) {
        Begin(program_hosts);
        if (HasFatalFailure()) return;
        const fs::path shipped = Local(rig, "game/operations/Cobra");
        fs::copy(shipped, Local(rig, "game/operations/" + peer_folder), fs::copy_options::recursive);
        auto rewrite = [&](const std::string& folder, int points) {
            if (points == 0) return;
            const fs::path file = Local(rig, "game/operations/" + folder + "/Cobra2.scn");
            std::string text = ReadBytes(file);
            const std::string key = "PURCHASE_POINTS_1 = 300";
            ASSERT_NE(text.find(key), std::string::npos);
            text.replace(text.find(key), key.size(), "PURCHASE_POINTS_1 = " + std::to_string(points));
            fs::remove(file);
            WriteBytes(file, text);
        };
        rewrite("Cobra", program_points);
        rewrite(peer_folder, peer_points);
        if (HasFatalFailure()) return;
        for (AIOptionsC* o : {g_options, &peer->options}) {
            o->mission_type = 1;
            o->saved_game = 0;
            o->scenario_name = "Cobra";
            o->save_name = "default";
        }
        g_options->campaign_name = "Cobra\\";
        peer->options.campaign_name = peer_folder + "\\";
        g_options->local_side = program_hosts ? 0 : 1;
        peer->options.local_side = program_hosts ? 1 : 0;
        HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
        ASSERT_TRUE(pm.LoadScenario(g_options->GetScenarioFileName()));
        std::string failure;
        ASSERT_TRUE(LoadGameBattle("Cobra", &failure, {})) << failure;
        pm.SetResultLevel(pm.FindPlayerBySide(0), 4);
        pm.SetResultLevel(pm.FindPlayerBySide(1), 0);
        if (!gone_before_open.empty()) {
            ASSERT_TRUE(fs::remove(Local(rig, gone_before_open)));
        }
        g_interface_controller->Push(&g_debriefing_screen, 0);
        peer->session->SetPhase(HG_Net::kPhaseDebriefing);
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        ASSERT_TRUE(TickUntil([&] {
            return s.CurrentPhase() == HG_Net::kPhaseDebriefing &&
                   peer->session->CurrentPhase() == HG_Net::kPhaseDebriefing &&
                   (rig.Top() == &g_debriefing_screen || (!gone_before_open.empty() && rig.Top() == &g_message_box)) &&
                   !g_debriefing_screen.IsFading();
        }));
        ASSERT_EQ(g_debriefing_screen.nextScenario.str(), "Cobra2");
    }
    // A file of the program's folder removed before its debriefing opens.
    std::string gone_before_open;
    // The peer's settings for the next battle, as a host's debriefing sends them.
    void PeerHostsNextBattle() {
        AIOptionsC next = peer->options;
        next.scenario_name = "Cobra2";
        uint8_t sum = 0;
        ASSERT_TRUE(HG_Net::ChecksumFile(next.GetScenarioFileName().str(), &sum));
        peer->options = next;
        auto* settings = new HG_Net::ScenarioData(next, sum);
        settings->queue = HG_Net::kPhaseDebriefing;
        peer->session->Enqueue(settings);
    }
    void PeerContinues() {
        HG_Net::SessionManager& p = *peer->session;
        p.Enqueue(new HG_Net::EventContinueOp(p.CurrentPhase(), p.NextFrameTurn(), p.LocalPlayer()));
    }
};

// The client's copy of the next battle gives side 1 other points: the host's
// settings come before either continues, the client asks for the host's
// files and plays them, from its own operation and save.
TEST_F(NextBattle, AClientWhoseCopyDiffersPlaysTheHostsNextBattle) {
    IntoDebriefing(false, "HostCobra", 900, 0);
    if (HasFatalFailure()) return;
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    // The client's continue waits for the host's settings.
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_EQ(Count("EventContinueOp"), 0) << "held until the next battle's files are known";
    EXPECT_TRUE(IsMessageBoxShowing());
    EXPECT_TRUE(g_interface_controller->Contains(&g_debriefing_screen));

    PeerHostsNextBattle();
    if (HasFatalFailure()) return;
    PeerContinues();
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen, 300)) << (IsMessageBoxShowing() ? g_message_box.text.str() : "");
    EXPECT_EQ(Count("ScenarioData"), 1);
    EXPECT_EQ(Count("FileXfer"), 2) << "the battle and its companion";
    EXPECT_EQ(Count("EventContinueOp"), 2);
    EXPECT_TRUE(s.IsClient());
    EXPECT_EQ(g_options->scenario_name.str(), "Cobra2");
    EXPECT_EQ(g_options->campaign_name.str(), "Cobra\\") << "its own operation";
    EXPECT_EQ(g_options->save_name.str(), "default");
    EXPECT_EQ(g_options->GetScenarioFileName().str(), std::string(kReceivedFolder) + "Cobra2.scn");
    EXPECT_EQ(ReadBytes(Local(rig, g_options->GetScenarioFileName().str())),
              ReadBytes(Local(rig, "game/operations/HostCobra/Cobra2.scn")));
    HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
    EXPECT_EQ(pm.GetPlayerSide(pm.GetLocalPlayerIndex()), 1);
    EXPECT_EQ(pm.GetPurchasePoints(pm.GetLocalPlayerIndex()), 300) << "the host's battle, not its own copy's 900";
    EXPECT_TRUE(fs::exists(Local(rig, "game/save/operations/default.sav")));
}

// With its own copy the same as the host's, the client asks for nothing and
// plays its own file.
TEST_F(NextBattle, AClientWithTheHostsCopyPlaysItsOwn) {
    IntoDebriefing(false, "HostCobra", 0, 0);
    if (HasFatalFailure()) return;
    PeerHostsNextBattle();
    if (HasFatalFailure()) return;
    PeerContinues();
    for (int i = 0; i < 40; ++i) Tick();
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen, 300)) << (IsMessageBoxShowing() ? g_message_box.text.str() : "");
    EXPECT_EQ(Count("ScenarioData"), 1);
    EXPECT_EQ(Count("FileXfer"), 0);
    EXPECT_EQ(g_options->GetScenarioFileName().str(), "game\\operations\\Cobra\\Cobra2.scn");
}

// The program hosts: its continue sends the next battle's settings ahead of
// its continue, answers the client's request with its files, and goes on
// only with the client's continue.
TEST_F(NextBattle, TheHostsContinueSendsTheNextBattleAndItsFiles) {
    IntoDebriefing(true, "ClientCobra", 0, 900);
    if (HasFatalFailure()) return;
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    HG_Net::SessionManager& theirs = *peer->session;
    ASSERT_TRUE(TickUntil([&] { return Count("EventContinueOp") == 1; }));
    const auto settings = std::find(executed.begin(), executed.end(), "ScenarioData");
    ASSERT_NE(settings, executed.end()) << "the settings";
    EXPECT_LT(settings - executed.begin(),
              std::find(executed.begin(), executed.end(), "EventContinueOp") - executed.begin());
    ASSERT_TRUE(TickUntil([&] { return theirs.ScenarioFileReady(); })) << "the client has the host's battle";
    EXPECT_EQ(peer->options.scenario_name.str(), "Cobra2");
    EXPECT_EQ(peer->options.campaign_name.str(), "ClientCobra\\") << "the client's own operation";
    EXPECT_EQ(peer->options.received_scenario.str(), "Cobra2");
    EXPECT_EQ(ReadBytes(Local(rig, std::string("game/save/received/Cobra2.scn"))),
              ReadBytes(Local(rig, "game/operations/Cobra/Cobra2.scn")));
    // The host waits for the client's continue.
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_TRUE(g_interface_controller->Contains(&g_debriefing_screen));
    PeerContinues();
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen, 300)) << (IsMessageBoxShowing() ? g_message_box.text.str() : "");
    EXPECT_EQ(g_options->GetScenarioFileName().str(), "game\\operations\\Cobra\\Cobra2.scn");
}

// The host's next battle was removed before its continue: the client's box
// says the host could not read it, naming the file (the client's own files
// are sound), the host's says it cannot read it, and both end the game.
TEST_F(NextBattle, AHostWhoseNextBattleIsGoneTellsTheClientTheFile) {
    IntoDebriefing(true, "ClientCobra", 0, 0);
    if (HasFatalFailure()) return;
    const std::string next = "game\\operations\\Cobra\\Cobra2.scn";
    ASSERT_TRUE(fs::remove(Local(rig, next)));
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    HG_Net::SessionManager& theirs = *peer->session;
    ASSERT_TRUE(TickUntil([&] { return peer->recorder.box_showing && !theirs.Networked(); }, 100))
        << "the client was told nothing";
    EXPECT_EQ(peer->recorder.box_text,
              HG_Net::HostCouldNotReadText(theirs.Players().GetPlayerName(0).str(), next));
    EXPECT_EQ(peer->recorder.box_text.find("Data files do not match"), std::string::npos);
    EXPECT_EQ(peer->recorder.box_ok, HG_Net::BoxAction::AbortNetworkGame);
    Tick();
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), HG_Net::MakeFileErrorText(next));
    EXPECT_EQ(Count("EventContinueOp"), 0);
    ClickGadget(g_message_box, MessageBoxScreen::kOkGadget);
    EXPECT_TRUE(TickUntilTop(&g_multiplayer_screen, 100));
}

// The host's next battle is gone as the debriefing opens: the host is told
// which file, and shows TO NEXT BATTLE as its client does; its continue
// ends the game on both with the file named.
TEST_F(NextBattle, AHostWhoseNextBattleIsGoneAtTheOpeningIsToldAndAgreesWithTheClient) {
    const std::string next = "game\\operations\\Cobra\\Cobra2.scn";
    gone_before_open = "game/operations/Cobra/Cobra2.scn";
    IntoDebriefing(true, "ClientCobra", 0, 0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TickUntil([&] { return IsMessageBoxShowing(); }, 40)) << "the host was told nothing";
    EXPECT_EQ(g_message_box.text.str(), HG_Net::MakeFileErrorText(next));
    EXPECT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kToNextCaption)->hidden, 0) << "as the client's";
    EXPECT_EQ(g_debriefing_screen.GetGadget(DebriefingScreen::kToMainCaption)->hidden, 1);
    ClickGadget(g_message_box, MessageBoxScreen::kOkGadget);
    ASSERT_TRUE(TickUntil([&] { return !IsMessageBoxShowing(); }, 40));
    EXPECT_TRUE(peer->session->Networked()) << "the box ends nothing";
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    HG_Net::SessionManager& theirs = *peer->session;
    ASSERT_TRUE(TickUntil([&] { return peer->recorder.box_showing && !theirs.Networked(); }, 100));
    EXPECT_EQ(peer->recorder.box_text, HG_Net::HostCouldNotReadText(theirs.Players().GetPlayerName(0).str(), next));
    EXPECT_EQ(Count("EventContinueOp"), 0);
}

// The client waits for the host's next battle; its cancel ends the game.
TEST_F(NextBattle, CancelWhileWaitingForTheHostEndsInTheMultiplayerScreen) {
    IntoDebriefing(false, "HostCobra", 0, 0);
    if (HasFatalFailure()) return;
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    ASSERT_TRUE(TickUntilTop(&g_message_box, 40));
    ASSERT_EQ(g_message_box.style, kMessageBoxCancel);
    ClickGadget(g_message_box, MessageBoxScreen::kCancelGadget);
    ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen, 100));
    EXPECT_FALSE(line.Second().IsConnected());
}

}  // namespace
