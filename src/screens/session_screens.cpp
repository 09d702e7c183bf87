// session_screens.cpp -- the message box and the screens behind the sessions' calls.
#include "screens/session_screens.h"

#include "interface/battle_screen.h"
#include "screens/debriefing.h"
#include "screens/lobbies.h"
#include "screens/message_box.h"
#include "screens/network_abort.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"

namespace {

// Passes requests from the session code on to the screens. The session code calls the
// SessionScreenLink interface, and the single object behind it forwards to the message box or to
// one of the global screens. Box buttons arrive as BoxAction values, which CallbackOf turns into
// the functions the box is given, so the session code needs no screen function of its own.
MessageBoxCallback CallbackOf(HG_Net::BoxAction action) {
    switch (action) {
        case HG_Net::BoxAction::AbortNetworkGame: return ConnectionLostDispatcher;
        case HG_Net::BoxAction::CancelJoin: return SendClientCanceled;
        case HG_Net::BoxAction::LeaveAwayPartner: return LeaveAwayPartner;
        case HG_Net::BoxAction::None: break;
    }
    return nullptr;
}

class ScreensForTheSession final : public HG_Net::SessionScreenLink {
public:
    void ShowMessageBox(const std::string& text, int style, HG_Net::BoxAction on_ok,
                        HG_Net::BoxAction on_cancel) override {
        ::ShowMessageBox(text, style, CallbackOf(on_ok), CallbackOf(on_cancel));
    }
    // The leading :: is needed here and below: without it the member would call itself without
    // end.
    void CloseMessageBox() override { ::CloseMessageBox(); }
    void EndMessageBoxWait() override { ::EndMessageBoxWait(); }
    // Calls the function that the AbortNetworkGame box button maps to, so both ways out run the
    // same code.
    void AbortNetworkGame() override { ConnectionLostDispatcher(); }
    void OnSurrender() override { g_in_game_screen.OnSurrender(); }
    void StartInGameFade() override {
        // Outside the battle screen type the request is dropped.
        if (ScreenType != kScreenTypeBattle) return;
        g_in_game_screen.StartInGameFade();
    }
    void OnEndBattle() override { g_in_game_screen.OnEndBattle(); }
    void SetRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased,
                            int points) override {
        g_task_force_screen.SetRemoteTaskForce(available, purchased, points);
    }
    void OnTaskForcesExchanged() override { g_task_force_screen.OnTaskForcesExchanged(); }
    void OnAllWorldsLoaded() override { g_task_force_screen.OnAllWorldsLoaded(); }
    void OnContinueOp() override { g_debriefing_screen.OnContinueOp(); }
    void OnProceedToTaskForce() override { g_join_lobby.OnProceedToTaskForce(); }
};

}  // namespace

HG_Net::SessionScreenLink& TheSessionScreens() {
    // Built on the first call and kept until the program ends, so a registered reference stays
    // valid.
    static ScreensForTheSession screens;
    return screens;
}
