// network_abort.cpp -- the abort of the network screens and the client's cancel.
#include "screens/network_abort.h"

#include "interface/battle_screen.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "screens/game_screen.h"
#include "screens/map_screen.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"

void ConnectionLostDispatcher() {
    // Each screen's abort starts its 0.5 s countdown and 0.4 s fade and sets
    // its abort flag; the battle screen's only marks the connection lost.
    switch (ScreenType) {
        case kScreenTypeBattleSetup: g_game_screen.OnConnectionLost(); break;
        case kScreenTypeMapPreview: g_map_screen.OnConnectionLost(); break;
        case kScreenTypeForcePurchase: g_task_force_screen.OnConnectionLost(); break;
        case kScreenTypeMultiplayer:   // MultiplayerScreen::OnConnectionLost -- with the multiplayer screen.
        case kScreenTypeHostLobby:     // MPHostScreen::OnConnectionLost -- with the lobbies.
        case kScreenTypeJoinLobby:     // MPJoinScreen::OnConnectionLost -- with the lobbies.
        case kScreenTypeBattle:
            g_in_game_screen.OnConnectionLost();
            break;
        case kScreenTypeDebriefing:    // DebriefingScreen::OnConnectionLost -- with the debriefing.
        default:                       // the briefing text and every other screen have no abort
            break;
    }
}

void SendClientCanceled() {
    HG_Net::SessionManager* session = HG_Net::g_session_manager;
    if (!session) return;
    session->Enqueue(new HG_Net::EventClientCanceled(session->phase, session->nextFrameTurn, session->LocalPlayer()));
}
