// The debriefing after the other machine of a network game left: a client
// whose host went reads its own side's result, and an operation's continue
// that waits for the partner ends its wait with the lost-connection box,
// whose OK leads to the multiplayer screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "net/session_events.h"
#include "screen_rig.h"
#include "screens/debriefing.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/network_abort.h"
#include "ui/interface_controller.h"
#include "util/video_folder.h"

namespace {

using screentest::ScreenTest;

class DebriefingAfterDeparture : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        NewBattle();
        AddGroup(101, 0);
        AddGroup(1201, 1);
        g_battle_loaded = true;
        session_->SetRunning(true);
        g_debriefing_screen.abortToLobby = false;
        SetVideoFolder(std::string(std::getenv("HEDGEROW_DATA_DIR")) + "/Videos/");
        for (int i = 0; i < 10; ++i) g_scenario->texts[5 + i] = "Text " + std::to_string(i);
        HG_Battle::g_player_manager->SetPlayerSide(0, 0);
        HG_Battle::g_player_manager->SetPlayerSide(1, 1);
    }
    void Open() {
        g_interface_controller->Push(&g_debriefing_screen, 0);
        Ticks(8);
    }
};

// An Axis client whose host died in the battle: its debriefing is the Axis
// side's, not the departed host's.
TEST_F(DebriefingAfterDeparture, AClientWhoseHostLeftReadsItsOwnSide) {
    HG_Battle::g_player_manager->SetResultLevel(0, 4);
    HG_Battle::g_player_manager->SetResultLevel(1, 0);
    HG_Battle::g_player_manager->SetClientMode();
    session_->SetNetworked(true);
    session_->EnterPhase(HG_Net::kPhaseBattle);
    session_->OnClientMessage(HG_Net::kConnectionLost, nullptr);
    ASSERT_FALSE(session_->Networked());
    EXPECT_EQ(HG_Battle::g_player_manager->GetLocalSide(), 1);
    Open();
    EXPECT_EQ(g_debriefing_screen.resultText.str(), ResultTextFor(1, 0).str());
    EXPECT_NE(g_debriefing_screen.resultText.str(), ResultTextFor(0, 4).str());
}

// Both read a single battle's debriefing; the host is killed: the client's
// debriefing says who left, with no box in the way of its buttons. A
// departure told before the debriefing opened is not told again, nor one
// whose box already says why the game ended.
TEST_F(DebriefingAfterDeparture, ADepartureInASingleBattlesDebriefingIsTold) {
    struct Case {
        const char* name;
        bool gone_before, box_first;
        const char* line;
    } cases[] = {
        {"gone in the debriefing", false, false, "Ike has left the game."},
        {"gone in the battle", true, false, ""},
        {"gone with a fault's box", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HG_Battle::g_player_manager->SetResultLevel(0, 4);
        HG_Battle::g_player_manager->SetResultLevel(1, 0);
        HG_Battle::g_player_manager->SetClientMode();
        HG_Battle::g_player_manager->SetPlayerName(0, "Ike");
        session_->SetNetworked(true);
        session_->EnterPhase(c.gone_before ? HG_Net::kPhaseBattle : HG_Net::kPhaseDebriefing);
        if (c.gone_before) session_->OnClientMessage(HG_Net::kConnectionLost, nullptr);
        Open();
        session_->EnterPhase(HG_Net::kPhaseDebriefing);
        if (c.box_first) ShowMessageBox("Data files do not match.  The game will abort.", kMessageBoxOk, nullptr, nullptr);
        if (!c.gone_before) session_->OnClientMessage(HG_Net::kConnectionLost, nullptr);
        Ticks(3);
        EXPECT_EQ(g_debriefing_screen.departureLine.str(), c.line);
        EXPECT_EQ(IsMessageBoxShowing(), c.box_first);
        EXPECT_EQ(g_interface_controller->Contains(&g_debriefing_screen), true);
        g_interface_controller->PopAll();
        g_debriefing_screen.Close();
    }
}

// The host waits for its client's continue; the client leaves: the wait
// ends with one box, and its OK reaches the multiplayer screen.
TEST_F(DebriefingAfterDeparture, AnOperationsWaitForThePartnerEndsWhenItLeaves) {
    HG_Battle::g_player_manager->SetResultLevel(0, 3);
    HG_Battle::g_player_manager->SetResultLevel(1, 1);
    options_.mission_type = 1;
    options_.campaign_name = "..\\Basic\\";
    for (int l = 0; l < 5; ++l) g_scenario->texts[l] = "NCO School";
    HG_Battle::g_player_manager->SetHostMode();
    session_->SetNetworked(true);
    Open();
    session_->EnterPhase(HG_Net::kPhaseDebriefing);
    Click(950, 697);
    Tick();
    ASSERT_TRUE(IsMessageBoxShowing());
    ASSERT_TRUE(g_debriefing_screen.waitingBoxShown);
    HG_Net::PlayerEntry client{2, "Monty", "127.0.0.1"};
    session_->OnServerMessage(HG_Net::kPlayerLeft, &client);
    Ticks(3);
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "Connection lost. Press OK to abort.");
    EXPECT_EQ(g_message_box.onOk, &ConnectionLostDispatcher);
    Ticks(20);
    EXPECT_EQ(g_message_box.text.str(), "Connection lost. Press OK to abort.") << "shown once, and it stays";
    Click(512, 432);
    for (int i = 0; i < 60 && Top() != &g_multiplayer_screen; ++i) Tick();
    EXPECT_EQ(Top(), &g_multiplayer_screen);
}

}  // namespace
