// battle_screen_rig.cpp -- the battle screen's test rig.
#include "battle_screen_rig.h"

#include "battle/battle_object.h"
#include "battle/scenario.h"
#include "game/battle_life.h"
#include "interface/battle_popups.h"
#include "interface/order_builder.h"
#include "net/net.h"
#include "net/session_events.h"
#include "ui/interface_controller.h"
#include "util/app_state.h"
#include "util/session_link.h"

namespace itest {

// Builds a single-player session around the battle screen, points the program's global links at it
// and runs both turn by turn. Start comes first, then Open pushes the screen, and the input
// helpers change the device and run Turn so that the change is taken up by a tick. The screen
// link's callbacks take no arguments, so they find their rig through this static pointer. Start
// fills it and Stop clears it, so one rig runs at a time.
BattleScreenRig*& CurrentScreenRig() {
    static BattleScreenRig* rig = nullptr;
    return rig;
}

namespace {

// The screens after the battle, counted on the running rig.
class CountedScreens final : public BattleScreenLink {
public:
    void PushDebriefing() override {
        BattleScreenRig* r = CurrentScreenRig();
        ++r->debriefings;
        r->left_turn = r->session->CurrentTurn();
        if (r->step_battle) r->left_digest = game_battle().Digest({});
        r->left_clock_ms = g_in_game_screen.ShownClockMs();
        r->left_game_ms = r->session->GameTimeMs();
    }
    void PushMultiplayer() override { ++CurrentScreenRig()->multiplayer_screens; }
};
CountedScreens g_counted_screens;

}  // namespace

bool BattleScreenRig::Start(bool gl, const std::string& battle, std::string* error) {
    if (!rig.Start(gl, error, false)) return false;
    if (!rig.LoadBattle(battle)) return *error = "the battle " + battle + " does not load", false;
    HG_Net::RegisterClasses();
    players.CreatePlayers();
    players.SetSinglePlayerMode();
    HG_Net::Machine machine;
    machine.players = &players;
    machine.options = &session_options;
    machine.transport = transport;
    machine.ping_clock = &clock;
    // A constant seed and a reseed that does nothing keep the session's draw the same from run to
    // run.
    machine.draw_seed = [] { return 1234; };
    machine.reseed = [](int32_t) {};
    machine.owns_group = [](int32_t, int32_t) { return true; };
    machine.orders = &orders;
    // Executed compares these strings whole, so the class name, the space and "p" with the player
    // number must keep this form.
    machine.executing = [this](const HG_Net::Event& e) {
        executed.push_back(std::string(e.GetClassInfo()->name) + " p" + std::to_string(e.player));
    };
    machine.checksums = &checksums;
    machine.screens = &screens;
    session = std::make_unique<HG_Net::SessionManager>(machine);
    session->SetTimeLimit(-1);  // battle setup sets it; 0 would end the battle at once
    saved_session_ = HG_Net::g_session_manager;
    HG_Net::g_session_manager = session.get();
    SetSessionLink(session.get());
    CurrentScreenRig() = this;
    SetBattleScreenLink(&g_counted_screens);
    if (g_order_builder) {
        OrderBuilderLinks links;
        links.session = session.get();
        links.play_sound = [](int, int, const float*) {};
        g_order_builder->SetLinks(links);
    }
    started_ = true;
    return true;
}

void BattleScreenRig::Stop() {
    // The destructor calls Stop again after an explicit call; the flag ends that second pass
    // before the saved session pointer is put back twice.
    if (!started_) return;
    started_ = false;
    // The screens close while the session and its links still exist; the session is destroyed only
    // once the globals no longer point to it.
    if (g_interface_controller) g_interface_controller->PopAll();
    if (g_in_game_screen.set_up) g_in_game_screen.Close();
    g_surrender_box.Close();
    if (g_order_builder) {
        g_order_builder->ForgetBattle();
        g_order_builder->SetLinks({});
    }
    SetBattleScreenLink(nullptr);
    g_briefing_pending = 0;
    g_app_settings.quit = 0;
    SetSessionLink(nullptr);
    HG_Net::g_session_manager = saved_session_;
    CurrentScreenRig() = nullptr;
    session.reset();
    rig.Stop();
}

bool BattleScreenRig::Open(int phase) {
    session->EnterPhase(phase);
    const auto program = rig.Program();
    g_interface_controller->Push(&g_in_game_screen, 0);
    return RunUntil([] { return !g_in_game_screen.IsFading(); }, 60);
}

void BattleScreenRig::Turn() {
    const auto program = rig.Program();
    // Read once before the tick, so a pause set during this turn first holds the battle back on
    // the next one.
    const bool idle = session->Paused() || session->Stalled();
    if (step_battle && !idle) game_battle().Step({session->CurrentTurn(), session->GameTimeMs(), session->MsPerTurn()});
    rig.Tick(idle ? 0.0f : float(session->MsPerTurn()) * 0.001f);
    // The empty digest marks "not seen yet", so only the first turn with the flag set is kept,
    // before the session steps.
    if (step_battle && g_in_game_screen.battle_over && over_digest.parts.empty()) {
        over_digest = game_battle().Digest({});
        over_clock_ms = g_in_game_screen.ShownClockMs();
        over_game_ms = session->GameTimeMs();
    }
    // Overwritten on each unfinished turn, so the last one before the end remains.
    if (step_battle && !game_battle().state().finished) unfinished_digest = game_battle().Digest({});
    session->Step();
    if (step_battle && game_battle().state().finished && finished_digest.parts.empty())
        finished_digest = game_battle().Digest({});
    if (each_turn) each_turn();
    if (g_in_game_screen.all_ended && all_ended_turn < 0) all_ended_turn = session->CurrentTurn();
}

// The condition is tested before each turn and once after the last, so a limit of 0 tests it
// without running a turn.
bool BattleScreenRig::RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        Turn();
    }
    return done();
}

void BattleScreenRig::Hover(int x, int y) {
    rig.Device().MoveTo(x, y);
    Turn();
}

// Takes three turns: move, press, release. Press and release fall on separate ticks.
void BattleScreenRig::ClickAt(int x, int y, int button) {
    Hover(x, y);
    rig.Device().ButtonDown(button);
    Turn();
    rig.Device().ButtonUp(button);
    Turn();
}

void BattleScreenRig::Tap(uint8_t key) {
    rig.Device().Tap(key);
    Turn();
}

int BattleScreenRig::Executed(const std::string& what) const {
    int n = 0;
    for (const std::string& e : executed) n += e == what;
    return n;
}

}  // namespace itest
