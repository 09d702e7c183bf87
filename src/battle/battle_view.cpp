// battle_view.cpp -- the read-only face and presentation's few changes.
#include "battle/battle_view.h"

#include <utility>

#include "battle/companion_lines.h"

namespace {

// A change presentation makes, through the game battle's local form of
// "apply an order", handed the turn and game time the battle already holds:
// none of them moves a clock.
template <class F>
auto ApplyHere(F&& change) {
    Battle& battle = bound_or_game_battle();
    const BattleTurn now = battle.state().handed;
    return battle.ApplyOrder(now, std::forward<F>(change));
}

}  // namespace

BattleView battle_view() { return BattleView(bound_or_game_battle()); }

void end_play() {
    Battle& battle = bound_or_game_battle();
    ApplyHere([&battle] {
        if (g_scenario) g_scenario->end_battle();
        // The machines reach their debriefings turns apart: whatever still
        // stepped would count a loss on one of them alone.
        battle.state().play_ended = true;
        battle.state().play_ended_ms = battle.state().handed.game_time_ms;
    });
}

void clear_selection_mark() {
    ApplyHere([] {
        if (!g_scenario) return;
        for (int32_t& slot : g_scenario->selection) {
            if (slot != -2) {
                slot = -1;
                break;
            }
        }
    });
}

bool award_medal(int side, int unit, int kind, bool give) {
    return ApplyHere([&] { return g_scenario && g_scenario->set_medal(side, unit, kind, give); });
}

bool write_surviving_force(HG_Util::Archive& archive) { return g_scenario && g_scenario->write_force(archive); }

std::string add_test_soldiers_here(const char* arg) {
    return ApplyHere([arg] { return add_test_soldiers(arg); });
}
