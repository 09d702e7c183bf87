// The multiplayer screen and the two lobbies drawn for real on a session
// whose transport the test controls: names and addresses, the wait box a
// frame before the connection, each failure's text, the chat and its lines,
// the host's start, the client's proceed, the aborts and the command line's
// own session start.
#include <gtest/gtest.h>

#include "net/messages.h"
#include "net/session_events.h"
#include "platform/input.h"
#include "platform/local_address.h"
#include "screen_rig.h"
#include "screens/lobbies.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/network_abort.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"

namespace {

using screentest::ScreenTest;
using uitest::Near;


class Multiplayer : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        g_multiplayer_screen.hostMode = true;  // as a program starts
    }
    void Open() {
        g_interface_controller->Push(&g_multiplayer_screen, 0);
        Ticks(10);
    }
    HG_UI::TextEdit* Field(unsigned i) { return static_cast<HG_UI::TextEdit*>(g_multiplayer_screen.GetGadget(i)); }
    // The forward cable, then as many ticks as the two steps take.
    void Forward() { Click(950, 697); }
    std::string BoxText() const { return IsMessageBoxShowing() ? g_message_box.text.str() : ""; }
    // Dark text pixels in a field's rectangle.
    int Ink(int x0, int y0, int x1, int y1) const { return Dark(x0, y0, x1, y1); }
};

TEST_F(Multiplayer, OpensInHostModeWithTheLocalAddressAndTheOptionsName) {
    Open();
    Frame("screens_mp_1_open");
    EXPECT_EQ(ScreenType, kScreenTypeMultiplayer);
    EXPECT_EQ(session_->PendingPhase(), HG_Net::kPhaseOutside);
    EXPECT_TRUE(g_multiplayer_screen.hostMode);
    EXPECT_EQ(Field(MultiplayerScreen::kNameField)->GetText().str(), "Alice");
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->GetText().str(), GetLocalAddress());
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->enabled, 0);
    // The plate, the host/join switch in its left position, the idle cables
    // of the plate, and the name in black on the paper.
    for (auto [x, y] : {std::pair{30, 300}, {512, 300}, {900, 500}, {600, 380}})
        EXPECT_TRUE(Shows("Multiplayer/Multiplayer_Screen", 0, 0, x, y));
    for (auto [x, y] : {std::pair{42, 70}, {20, 30}, {60, 100}}) EXPECT_TRUE(Shows("Gizmos/Basic_Switch_L", 718, 180, x, y));
    EXPECT_TRUE(Shows("Multiplayer/Multiplayer_Screen", 0, 0, 949, 697));
    EXPECT_GT(Ink(355, 422, 670, 474), 150);
    EXPECT_EQ(checksums_.IsComputed(), true);
}

TEST_F(Multiplayer, TheSwitchFlipsToJoinAndKeepsATypedHostAddress) {
    options_.host_address = "10.0.0.5";
    Open();
    Click(760, 238);
    EXPECT_FALSE(g_multiplayer_screen.hostMode);
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->GetText().str(), "10.0.0.5");
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->enabled, 1);
    Frame("screens_mp_2_join_mode");
    for (auto [x, y] : {std::pair{42, 70}, {60, 100}}) EXPECT_TRUE(Shows("Gizmos/Basic_Switch_R", 718, 180, x, y));
    // Typed into the address field, then back to host mode.
    Click(500, 650);
    Type("1");
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->GetText().str(), "10.0.0.51");
    Click(730, 238);  // the HOST half
    EXPECT_TRUE(g_multiplayer_screen.hostMode);
    EXPECT_EQ(options_.host_address.str(), "10.0.0.51");
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->GetText().str(), GetLocalAddress());
}

// An empty address or name: its box, and nothing else happens.
TEST_F(Multiplayer, AnEmptyAddressOrNameShowsItsText) {
    struct Case {
        const char* address;
        const char* name;
        const char* text;
    } cases[] = {{"", "Bob", "Please enter an IP address."}, {"10.0.0.5", "", "Please enter a name."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        options_.host_address = c.address;
        options_.player_name = c.name;
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
        Open();
        Click(760, 238);  // join mode
        Forward();
        EXPECT_EQ(BoxText(), c.text);
        EXPECT_EQ(g_message_box.style, kMessageBoxOk);
        EXPECT_FALSE(MultiplayerScreen::goRequested);
        EXPECT_TRUE(transport_.joins.empty());
        g_message_box.CloseIfTop();
    }
}

TEST_F(Multiplayer, HostingShowsTheWaitBoxForAFrameThenGoesToTheHostLobby) {
    Open();
    Click(500, 448);
    Type("x");
    rig_.Device().MoveTo(950, 697);
    Tick();
    rig_.Device().ButtonDown(0);
    Tick();
    rig_.Device().ButtonUp(0);
    Tick();  // the click: the same tick's update shows the wait box
    EXPECT_TRUE(MultiplayerScreen::connectPending);
    EXPECT_EQ(BoxText(), "Initializing TCP/IP. Please Wait.");
    Frame("screens_mp_3_wait", false);  // drawn before the blocking call
    EXPECT_GT(Count(410, 329, 614, 405, 0xFFFFFF, 60), 100) << "the box's white text";
    EXPECT_EQ(g_message_box.style, 0);
    EXPECT_TRUE(transport_.host_names.empty());
    Tick();
    EXPECT_EQ(transport_.host_names, std::vector<std::string>{"Alicex"});
    EXPECT_EQ(options_.player_name.str(), "Alicex");
    EXPECT_FALSE(IsMessageBoxShowing());
    EXPECT_EQ(g_multiplayer_screen.choice, MultiplayerScreen::kToLobby);
    Ticks(10);
    EXPECT_EQ(Top(), &g_host_lobby);
    EXPECT_EQ(ScreenType, kScreenTypeHostLobby);
}

// Hosting or joining that fails: the wait box goes, the failure's text
// stays with OK, and the screen stays.
TEST_F(Multiplayer, EachFailureHasItsText) {
    struct Case {
        bool host;
        int32_t error;
        const char* text;
    } cases[] = {{true, 0, "Failed to create game session."},
                 {false, HG_Net::kErrorSessionFull, "Game full, failed to join."},
                 {false, HG_Net::kErrorNoConnection,
                  "Failed to join game session. No game answered at 10.0.0.5 on port 1944."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
        transport_.host_ok = false;
        transport_.join_results.clear();
        transport_.join_error = c.error;
        options_.host_address = "10.0.0.5";
        Open();
        if (!c.host) Click(760, 238);
        Forward();
        Ticks(2);
        EXPECT_EQ(BoxText(), c.text);
        EXPECT_EQ(g_message_box.style, kMessageBoxOk);
        EXPECT_EQ(g_multiplayer_screen.choice, -1);
        Ticks(12);
        EXPECT_TRUE(g_interface_controller->Contains(&g_multiplayer_screen));
        g_message_box.CloseIfTop();
    }
}

// An install that moved its port names the port it asked on.
TEST_F(Multiplayer, AnUnansweredJoinNamesThePortAsked) {
    transport_.session_port = 2301;
    transport_.join_error = HG_Net::kErrorNoConnection;
    options_.host_address = "127.0.0.1";
    Open();
    Click(795, 238);
    Forward();
    Ticks(2);
    EXPECT_EQ(BoxText(), "Failed to join game session. No game answered at 127.0.0.1 on port 2301.");
    g_message_box.CloseIfTop();
}

// A host that fails on a port another program holds says so: the player can
// end the other program, or move this install's port.
TEST_F(Multiplayer, HostingOnAPortInUseSaysWhichPort) {
    transport_.host_ok = false;
    transport_.port_in_use = 1944;
    Open();
    Forward();
    Ticks(2);
    EXPECT_EQ(BoxText(), "Failed to create game session. Port 1944 is in use by another program.");
    EXPECT_EQ(g_message_box.style, kMessageBoxOk);
    Frame("screens_mp_port_in_use");
    g_message_box.CloseIfTop();
}

TEST_F(Multiplayer, JoiningGoesToTheJoinLobbyAndBackEndsTheSession) {
    options_.host_address = "10.0.0.5";
    transport_.join_results = {true};
    Open();
    Click(760, 238);
    Forward();
    Ticks(2);
    EXPECT_EQ(transport_.joins, std::vector<std::string>{"Alice@10.0.0.5"});
    Ticks(20);
    EXPECT_EQ(Top(), &g_join_lobby);
    // Back from the join lobby ends the session at once, before the fade.
    Click(71, 697);
    EXPECT_FALSE(transport_.joined);
    Ticks(10);
    EXPECT_EQ(Top(), &g_multiplayer_screen);
}

TEST_F(Multiplayer, AnAbortReopensTheScreenAfterHalfASecond) {
    options_.host_address = "10.0.0.5";
    Open();
    Click(760, 238);  // join mode, kept through the fresh open
    ConnectionLostDispatcher();
    EXPECT_TRUE(g_multiplayer_screen.abortRequested);
    Ticks(3);
    EXPECT_FALSE(g_multiplayer_screen.hostMode);
    Ticks(6);
    EXPECT_EQ(Top(), &g_multiplayer_screen);
    EXPECT_FALSE(g_multiplayer_screen.hostMode) << "the last choice stands after a game";
    EXPECT_EQ(g_multiplayer_screen.GetGadget(MultiplayerScreen::kHostJoinSwitch)->state, 1);
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->GetText().str(), "10.0.0.5");
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->enabled, 1);
    EXPECT_FALSE(g_multiplayer_screen.abortRequested);
}

// The switch's halves: HOST on the left, JOIN on the right. A click chooses
// the half it lands on; a click on the lit half leaves it lit.
TEST_F(Multiplayer, TheSwitchChoosesTheHalfClicked) {
    struct Case {
        const char* name;
        bool host_before;
        int x;
        bool host_after;
    } const cases[] = {
        {"host, its own half", true, 725, true},   {"host, the join half", true, 795, false},
        {"join, its own half", false, 795, false}, {"join, the host half", false, 725, true},
        {"host, the middle", true, 760, false},     {"join, just left of it", false, 759, true},
    };
    options_.host_address = "10.0.0.5";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
        g_multiplayer_screen.hostMode = c.host_before;
        Open();
        ASSERT_EQ(g_multiplayer_screen.GetGadget(MultiplayerScreen::kHostJoinSwitch)->state, c.host_before ? 0 : 1);
        Click(c.x, 238);
        Ticks(2);
        EXPECT_EQ(g_multiplayer_screen.hostMode, c.host_after);
        EXPECT_EQ(g_multiplayer_screen.GetGadget(MultiplayerScreen::kHostJoinSwitch)->state, c.host_after ? 0 : 1);
        EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->GetText().str(),
                  c.host_after ? GetLocalAddress() : std::string("10.0.0.5"));
    }
}

TEST(LocalAddress, TheFirstOtherThanLoopbackElseLoopbackElseNothing) {
    using platform::ChooseLocalAddress;
    EXPECT_EQ(ChooseLocalAddress({{"127.0.0.1", true}, {"192.168.1.4", false}, {"10.0.0.2", false}}), "192.168.1.4");
    EXPECT_EQ(ChooseLocalAddress({{"127.0.0.1", true}}), "127.0.0.1");
    EXPECT_EQ(ChooseLocalAddress({}), "");
    EXPECT_FALSE(platform::LocalIPv4Address().empty());
}

// ---- the lobbies

class Lobby : public Multiplayer {
protected:
    void OpenHost() {
        g_interface_controller->Push(&g_host_lobby, 0);
        Ticks(10);
    }
    void OpenJoin() {
        g_interface_controller->Push(&g_join_lobby, 0);
        Ticks(10);
    }
    // The events queued in a queue.
    std::vector<const HG_Net::Event*> Queued(int queue) const {
        std::vector<const HG_Net::Event*> out;
        for (int i = 0; i < session_->Queue(queue).Count(); ++i) out.push_back(session_->Queue(queue).GetAt(i));
        return out;
    }
    void AddLine(int player, const std::string& text) {
        RefPtr<HG_Net::Chat> chat = new HG_Net::Chat(player, text, HG_Net::kChatEveryPlayer);
        session_->AddChatLine(chat.Get());
    }
};

TEST_F(Lobby, EnterSendsTheChatLineOnlyWithTextAndEscapeEmptiesIt) {
    OpenHost();
    Press(platform::key::kReturn);
    EXPECT_TRUE(Queued(0).empty());
    Type("hello all");
    auto* field = static_cast<HG_UI::TextEdit*>(g_host_lobby.GetGadget(MPHostScreen::kChatField));
    EXPECT_EQ(field->GetText().str(), "hello all");
    Press(platform::key::kReturn);
    auto queued = Queued(0);
    ASSERT_EQ(queued.size(), 1u);
    ASSERT_TRUE(queued[0]->Is<HG_Net::Chat>());
    const auto* chat = static_cast<const HG_Net::Chat*>(queued[0]);
    EXPECT_EQ(chat->text.str(), "hello all");
    EXPECT_EQ(chat->target, HG_Net::kChatEveryPlayer);
    EXPECT_EQ(chat->player, session_->LocalPlayer());
    EXPECT_EQ(field->GetText().str(), "");
    Type("oops");
    Press(platform::key::kEscape);
    EXPECT_EQ(field->GetText().str(), "");
    EXPECT_EQ(Queued(0).size(), 1u);
}

TEST_F(Lobby, ChatLinesShowTheSenderAndStopAtTwoWrappedLines) {
    HG_Battle::g_player_manager->SetPlayerName(1, "Bob %s%n");
    OpenJoin();
    AddLine(-1, "Bob has joined the game.");
    AddLine(1, "ready when you are");
    AddLine(0, std::string(38, 'w'));
    EXPECT_EQ(g_join_lobby.ChatLineText(0), "System: Bob has joined the game.");
    EXPECT_EQ(g_join_lobby.ChatLineText(1), "Bob %s%n: ready when you are");
    EXPECT_EQ(g_join_lobby.ChatLineText(2), "Alice: " + std::string(38, 'w'));
    Frame("screens_lobby_1_chat");
    for (int i = 0; i < 3; ++i) EXPECT_GT(Ink(350, 250 + 50 * i, 676, 270 + 50 * i), 40) << i;
    EXPECT_EQ(Ink(677, 245, 689, 400), 0) << "wrapped at 326 pixels";
    // The third line wraps to a second line; nothing below it.
    EXPECT_GT(Ink(350, 270 + 100, 676, 290 + 100), 10);
    EXPECT_EQ(Ink(350, 395, 676, 400), 0);
    // Only five lines are kept.
    for (int i = 0; i < 4; ++i) AddLine(-1, "line " + std::to_string(i));
    EXPECT_EQ(session_->GetChatLogSize(), 5);
    EXPECT_EQ(g_join_lobby.ChatLineText(4), "System: line 3");
}

TEST_F(Lobby, TheHostsStartWaitsForAClientAndTakesBothToBattleSetup) {
    OpenHost();
    Frame("screens_lobby_2_host");
    auto* start = g_host_lobby.GetGadget(MPHostScreen::kStart);
    EXPECT_EQ(start->enabled, 0);
    for (auto [x, y] : {std::pair{30, 30}, {40, 42}, {55, 50}}) EXPECT_TRUE(Shows("Gizmos/B_cable_2", 908, 655, x, y));
    transport_.hosting = true;
    session_->SetNetworked(true);
    Ticks(1);
    EXPECT_EQ(start->enabled, 1);
    session_->SetNetworked(false);  // the client left
    Ticks(1);
    EXPECT_EQ(start->enabled, 0);
    session_->SetNetworked(true);
    Ticks(1);
    session_->EnterPhase(HG_Net::kPhaseSetup);
    Click(950, 697);
    auto queued = Queued(HG_Net::kPhaseSetup);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(queued[0]->Is<HG_Net::EventHostToScenario>());
    EXPECT_EQ(queued[0]->turn, session_->NextFrameTurn());
    EXPECT_EQ(g_host_lobby.choice, MPHostScreen::kToSetup);
    Ticks(10);
    EXPECT_EQ(Top(), &battle_setup_);
}

// The host's START lies where CONNECT was: the pointer that clicked
// CONNECT rests on it, disabled, until a client comes. Once START is
// enabled, a click there without moving the mouse counts: an instant one
// (pressed and let go between two polls) or a 0.2 s hold.
TEST_F(Lobby, TheHostsStartTakesAClickWhereTheConnectClickLeftThePointer) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held 0.2 s" : "instant");
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
        transport_.hosting = false;
        session_->SetNetworked(false);
        Open();
        Click(500, 448);
        Type("x");
        Click(950, 697);  // CONNECT, as the host
        Ticks(10);
        session_->SetNetworked(false);  // no client yet
        ASSERT_EQ(Top(), &g_host_lobby);
        for (int i = 0; i < 20 && g_host_lobby.IsFading(); ++i) Tick();
        Ticks(3);  // the lobby has had its first input with the pointer there
        HG_UI::Gadget* start = g_host_lobby.GetGadget(MPHostScreen::kStart);
        EXPECT_EQ(start->enabled, 0);
        transport_.hosting = true;  // a client came
        session_->SetNetworked(true);
        Ticks(10);
        ASSERT_EQ(start->enabled, 1);
        session_->EnterPhase(HG_Net::kPhaseSetup);
        if (hold) {
            rig_.Device().ButtonDown(0);
            Ticks(3);
            rig_.Device().ButtonUp(0);
        } else {
            rig_.Device().Click(0);
        }
        Tick();
        EXPECT_EQ(g_host_lobby.choice, MPHostScreen::kToSetup);
        Ticks(10);
        EXPECT_EQ(Top(), &battle_setup_);
    }
}

TEST_F(Lobby, TheHostsBackTellsTheClientWhenThereIsOne) {
    OpenHost();
    session_->SetNetworked(true);
    Click(71, 697);
    auto queued = Queued(HG_Net::kPhaseControl);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(queued[0]->Is<HG_Net::EventPlayerQuit>());
    EXPECT_EQ(queued[0]->turn, HG_Net::kNoTurn);
    Ticks(10);
    EXPECT_EQ(Top(), &g_multiplayer_screen);
}

TEST_F(Lobby, TheClientProceedsOnlyWithTheHostsScenarioHere) {
    OpenJoin();
    g_join_lobby.OnProceedToTaskForce();
    Ticks(10);
    EXPECT_EQ(Top(), &g_join_lobby) << "the scenario is not here yet";
    ShowMessageBox("The host has entered the game scenario screen.  Please wait.", kMessageBoxCancel, nullptr, SendClientCanceled);
    session_->SetScenarioFileReady(true);
    Ticks(1);
    EXPECT_TRUE(MPJoinScreen::proceedFadeStarted);
    Ticks(9);
    EXPECT_FALSE(IsMessageBoxShowing()) << "the client's wait box goes with the lobby";
    EXPECT_FALSE(g_interface_controller->Contains(&g_join_lobby));
    EXPECT_FALSE(MPJoinScreen::proceedFadeStarted);
}

TEST_F(Lobby, EveryLobbyAbortEndsInTheMultiplayerScreen) {
    for (MPHostScreen* host : {&g_host_lobby}) {
        g_interface_controller->Push(host, 0);
        Ticks(10);
        ConnectionLostDispatcher();
        Ticks(10);
        EXPECT_EQ(Top(), &g_multiplayer_screen);
    }
    g_interface_controller->PopAll();
    g_interface_controller->Start(nullptr);
    OpenJoin();
    ConnectionLostDispatcher();
    Ticks(10);
    EXPECT_EQ(Top(), &g_multiplayer_screen);
}

// ---- the command line

TEST_F(Lobby, ACommandLineJoinTriesTwentyTimesThenOkReturnsToTheMultiplayerScreen) {
    g_join_lobby.SetJoinInfo("Bob", "127.0.0.1");
    g_interface_controller->Push(&g_join_lobby, 0);
    bool waited = false;
    for (int i = 0; i < 20 && !waited; ++i) {
        Tick();
        waited = transport_.joins.empty() && BoxText() == "Initializing TCP/IP. Please Wait.";
    }
    EXPECT_TRUE(waited) << "the wait box stands a frame before the first attempt";
    EXPECT_EQ(g_message_box.style, kMessageBoxCancel) << "the wait has a way out";
    // An attempt a step: the box and its Cancel stay live between them.
    for (int i = 0; i < 2 * MPJoinScreen::kJoinAttempts + 5 && BoxText().rfind("Failed", 0) != 0; ++i) Tick();
    EXPECT_EQ(transport_.joins.size(), size_t(MPJoinScreen::kJoinAttempts));
    EXPECT_EQ(transport_.joins[0], "Bob@127.0.0.1");
    EXPECT_EQ(BoxText(), "Failed to create game session. No game answered at 127.0.0.1 on port 1944.");
    EXPECT_EQ(g_message_box.onOk, &ConnectionLostDispatcher);
    EXPECT_FALSE(g_join_lobby.autoJoin) << "used once";
    Click(512, 432);
    Ticks(10);
    EXPECT_EQ(Top(), &g_multiplayer_screen);
    // The command line's join was the player's last choice, as the screen keeps it.
    EXPECT_FALSE(g_multiplayer_screen.hostMode);
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->GetText().str(), "127.0.0.1");
    EXPECT_EQ(Field(MultiplayerScreen::kAddressField)->enabled, 1);
}

// A running game refuses the join: the player is told so at once, from the
// command line's lobby after one attempt and from the multiplayer screen.
TEST_F(Lobby, AJoinRefusedByARunningGameSaysTheGameHasStarted) {
    transport_.join_error = HG_Net::kErrorGameStarted;
    g_join_lobby.SetJoinInfo("Bob", "127.0.0.1");
    OpenJoin();
    Ticks(1);
    EXPECT_EQ(transport_.joins.size(), 1u) << "a host that says its game has begun is not asked again";
    EXPECT_EQ(BoxText(), "The game has already started.");
    EXPECT_EQ(g_message_box.onOk, &ConnectionLostDispatcher);
}

TEST_F(Multiplayer, AJoinRefusedByARunningGameSaysTheGameHasStarted) {
    options_.host_address = "10.0.0.5";
    transport_.join_error = HG_Net::kErrorGameStarted;
    Open();
    Click(760, 238);
    Forward();
    Ticks(2);
    EXPECT_EQ(transport_.joins.size(), 1u);
    EXPECT_EQ(BoxText(), "The game has already started.");
    g_message_box.CloseIfTop();
}

TEST_F(Lobby, ACommandLineJoinStopsAtItsFirstSuccess) {
    transport_.join_results = {false, false, true};
    g_join_lobby.SetJoinInfo("Bob", "10.1.2.3");
    OpenJoin();
    Ticks(1);
    EXPECT_EQ(transport_.joins.size(), 3u);
    EXPECT_FALSE(IsMessageBoxShowing());
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerName(session_->LocalPlayer()).str(), "Bob");
    EXPECT_EQ(options_.player_name.str(), "Bob");
}

TEST_F(Lobby, ACommandLineHostHostsAsItsPlayer) {
    g_host_lobby.SetSessionInfo("Alexandra-the-great-of-a-very-long-name-indeed-more", "127.0.0.1");
    EXPECT_EQ(g_host_lobby.name.size(), size_t(LobbyScreen::kNameMax));
    OpenHost();
    Ticks(1);
    ASSERT_EQ(transport_.host_names.size(), 1u);
    EXPECT_EQ(transport_.host_names[0], g_host_lobby.name);
    EXPECT_FALSE(IsMessageBoxShowing());
    EXPECT_FALSE(g_host_lobby.autoHost);
    EXPECT_TRUE(HG_Battle::g_player_manager->IsHost());
    EXPECT_TRUE(g_multiplayer_screen.hostMode) << "the command line's choice, kept for the multiplayer screen";
}

TEST_F(Lobby, AFailedChecksumShowsTheErrorAndNeitherHostsNorJoins) {
    const std::string empty = SaveDir() + "/nodata";
    std::filesystem::create_directories(empty);
    platform::SetDataFolder(empty);
    g_host_lobby.SetSessionInfo("Alice", "127.0.0.1");
    OpenHost();
    Ticks(1);
    EXPECT_TRUE(transport_.host_names.empty());
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str().rfind("Error! Unable to open or locate file: ", 0), 0u) << g_message_box.text.str();
    EXPECT_EQ(g_message_box.onOk, &ConnectionLostDispatcher);
    Ticks(5);
    EXPECT_TRUE(IsMessageBoxShowing()) << "nothing closes the error";
}

}  // namespace
