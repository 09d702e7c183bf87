// network_abort.cpp -- the abort of the network screens and the client's cancel.
#include "screens/network_abort.h"

#include "interface/battle_screen.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "screens/debriefing.h"
#include "screens/game_screen.h"
#include "screens/lobbies.h"
#include "screens/map_screen.h"
#include "screens/multiplayer.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"

void ConnectionLostDispatcher() {
    // Each screen's abort starts its 0.5 s countdown and 0.4 s fade and sets
    // its abort flag; the battle screen's only marks the connection lost.
    switch (ScreenType) {
        case kScreenTypeBattleSetup: g_game_screen.OnConnectionLost(); break;
        case kScreenTypeMapPreview: g_map_screen.OnConnectionLost(); break;
        case kScreenTypeForcePurchase: g_task_force_screen.OnConnectionLost(); break;
        case kScreenTypeMultiplayer: g_multiplayer_screen.OnConnectionLost(); break;
        case kScreenTypeHostLobby: g_host_lobby.OnConnectionLost(); break;
        case kScreenTypeJoinLobby: g_join_lobby.OnConnectionLost(); break;
        case kScreenTypeDebriefing: g_debriefing_screen.OnConnectionLost(); break;
        case kScreenTypeBattle: g_in_game_screen.OnConnectionLost(); break;
        default:                       // the briefing text and every other screen have no abort
            break;
    }
}

void SendClientCanceled() {
    HG_Net::SessionManager* session = HG_Net::g_session_manager;
    if (!session) return;
    session->Enqueue(
        new HG_Net::EventClientCanceled(session->CurrentPhase(), session->NextFrameTurn(), session->LocalPlayer()));
}

void LeaveAwayPartner() {
    if (HG_Net::SessionManager* session = HG_Net::g_session_manager) session->LeaveAwayPartner();
}
