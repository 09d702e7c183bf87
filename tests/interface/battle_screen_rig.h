// battle_screen_rig.h -- the real battle screen on a generated battle, with a
// real single-player session of its own (roster, options, fake clock), the
// session's screen link forwarded to the screen as the program's are, and the
// screens that follow the battle counted instead of pushed.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "interface/battle_screen.h"
#include "interface_rig.h"
#include "net/checksums.h"
#include "net/links.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "platform/clock.h"
#include "ui/interface_controller.h"

namespace itest {

// The program's screen link, as far as the battle screen goes.
class ScreenForwarder final : public HG_Net::SessionScreenLink {
public:
    void ShowMessageBox(const std::string& text, int style, HG_Net::BoxAction, HG_Net::BoxAction cancel) override {
        boxes.push_back(text);
        last_style = style;
        last_cancel = cancel;
    }
    void CloseMessageBox() override {}
    void EndMessageBoxWait() override {}
    void AbortNetworkGame() override {}
    void OnSurrender() override { g_in_game_screen.OnSurrender(); }
    void StartInGameFade() override {
        if (ScreenType == kScreenTypeBattle) g_in_game_screen.StartInGameFade();
    }
    void OnEndBattle() override { g_in_game_screen.OnEndBattle(); }
    void SetRemoteTaskForce(const HG_Battle::GroupList&, const HG_Battle::GroupList&, int) override {}
    void OnTaskForcesExchanged() override {}
    void OnAllWorldsLoaded() override {}
    void OnContinueOp() override {}
    void OnProceedToTaskForce() override {}
    std::vector<std::string> boxes;
    int last_style = -1;
    HG_Net::BoxAction last_cancel = HG_Net::BoxAction::None;
};

// Executed orders are kept, not applied: the battle stays as the test put it.
class OrderKeeper final : public HG_Net::BattleOrderLink {
public:
    bool ApplyOrder(HG_Net::Order& order, const BattleTurn&) override {
        orders.emplace_back(&order);
        return true;
    }
    std::vector<RefPtr<HG_Net::Order>> orders;
};

class BattleScreenRig {
public:
    ~BattleScreenRig() { Stop(); }

    // The rig (GL or headless), the battle, the session; the screen not yet pushed.
    bool Start(bool gl, const std::string& battle, std::string* error);
    void Stop();
    // Pushes the battle screen in the phase and runs until its fade-in is over.
    bool Open(int phase);

    // One tick as the main loop runs it: the game update (0 ms while paused
    // or stalled), then the session's step.
    void Turn();
    void Turns(int n) {
        for (int i = 0; i < n; ++i) Turn();
    }
    // Turns until the condition holds (at most `limit`); whether it did.
    bool RunUntil(const std::function<bool()>& done, int limit = 200);
    // The battle's clock runs: the session is in the battle and its game
    // time, which the screen's clock shows, has moved on from the phase's 0.
    bool BattleClockMoved() const {
        return session->CurrentPhase() == HG_Net::kPhaseBattle && session->GameTimeMs() > 0;
    }
    // Whether the game clock runs: a turn moves the game time on.
    bool ClockRuns() {
        const uint32_t before = session->GameTimeMs();
        Turn();
        return session->GameTimeMs() != before;
    }

    // The cursor to a pixel and a left click there, each with its tick.
    void ClickAt(int x, int y, int button = 0);
    void Hover(int x, int y);
    void Tap(uint8_t key);

    // What executed, by class name ("EventEndBattle p0"), in order.
    int Executed(const std::string& what) const;

    // Set before Start: the session's transport (none: a single-player one).
    HG_Net::Transport* transport = nullptr;
    // Run after every turn (another machine's step).
    std::function<void()> each_turn;

    InterfaceRig rig;
    HG_Battle::CPlayerManager players;
    AIOptionsC session_options;
    platform::FakeClock clock;
    HG_Net::DataFileChecksums checksums;
    ScreenForwarder screens;
    OrderKeeper orders;
    std::vector<std::string> executed;
    std::unique_ptr<HG_Net::SessionManager> session;
    int debriefings = 0, multiplayer_screens = 0;
    // The turn of the session on which the screen's end-of-battle flag was
    // first seen set, and on which it left for the debriefing.
    int64_t all_ended_turn = -1, left_turn = -1;
    // Set: each turn steps the battle first, as the game's tick does, and
    // the battle's digest is kept on the turn the screen first saw the
    // battle over and on the one it left for the debriefing.
    bool step_battle = false;
    BattleDigest over_digest, left_digest;
    // The battle just before the end's bookkeeping ran (the last turn it
    // was unfinished) and just after.
    BattleDigest unfinished_digest, finished_digest;
    // The panel's clock and the session's game time on those two turns.
    uint32_t over_clock_ms = 0, over_game_ms = 0, left_clock_ms = 0, left_game_ms = 0;

private:
    HG_Net::SessionManager* saved_session_ = nullptr;
    bool started_ = false;
};

// The rig of the running test (for the link functions).
BattleScreenRig*& CurrentScreenRig();

}  // namespace itest
