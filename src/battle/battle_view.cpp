// battle_view.cpp -- the read-only face and presentation's few changes.
#include "battle/battle_view.h"

#include <utility>

#include "battle/battle_end.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/companion_lines.h"
#include "battle/soldier.h"
#include "battle/team.h"

namespace {

// A change presentation makes, through the game battle's local form of
// "apply an order", handed the turn and game time the battle already holds:
// none of them moves a clock.
template <class F>
auto ApplyHere(F&& change) {
    Battle& battle = bound_or_game_battle();
    // Copied by value, so the turn passed in does not alias the `handed` field of the state the
    // order runs on.
    const BattleTurn now = battle.state().handed;
    return battle.ApplyOrder(now, std::forward<F>(change));
}

}  // namespace

BattleView battle_view() { return BattleView(bound_or_game_battle()); }

// Resets only the first slot that is not -2, then stops: slots of -2, 5, 7 become -2, -1, 7. A
// first such slot already at -1 ends the search too, so a second call changes nothing. Without a
// scenario it does nothing.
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

// False means either that there is no scenario or that set_medal returned false; the caller can't
// tell which.
bool award_medal(int side, int unit, int kind, bool give) {
    return ApplyHere([&] { return g_scenario && g_scenario->set_medal(side, unit, kind, give); });
}

bool write_surviving_force(HG_Util::Archive& archive) {
    bool written = false;
    // Read's callback returns nothing, so the result comes out through the captured local, which
    // stays false without a scenario.
    battle_view().Read([&] { written = g_scenario && g_scenario->write_force(archive); });
    return written;
}

std::string add_test_soldiers_here(const char* arg) {
    return ApplyHere([arg] { return add_test_soldiers(arg); });
}

// The view owns nothing: both pointers lead into the battle, which must outlive it.
BattleView::BattleView(const Battle& battle) : battle_(&battle), state_(&battle.state()) {}

void BattleView::Read(const std::function<void()>& read) const {
    // Binding moves no state of the battle; the routines read it alone.
    BoundBattle bound(const_cast<Battle&>(*battle_));
    read();
}
bool BattleView::Loaded() const { return state_->loaded; }
const scenario* BattleView::Scenario() const { return state_->current_scenario; }
// This and the four lookups below pass the index on unchecked, so the caller keeps it in range.
const soldier* BattleView::Unit(int i) const { return state_->records.soldiers[i]; }
const team* BattleView::Team(int i) const { return state_->records.teams[i]; }
const full_group* BattleView::Group(int i) const { return state_->records.groups[i]; }
const vehicle* BattleView::Vehicle(int i) const { return state_->records.vehicles[i]; }
const weapon_instance* BattleView::WeaponInstance(int i) const { return state_->records.weapon_instances[i]; }
const BattleExtents& BattleView::Extents() const { return state_->extents; }
const ShellHole* BattleView::Craters() const { return state_->shell_hole; }
const victory_location_store* BattleView::VictoryLocations() const { return state_->victory_locations; }
uint32_t BattleView::GameTimeMs() const { return state_->handed.game_time_ms; }
bool BattleView::PlayEnded() const { return state_->play_ended; }
// Stays 0 until play ends, so ask PlayEnded first.
uint32_t BattleView::PlayEndedMs() const { return state_->play_ended_ms; }
PlayEnd BattleView::PlayEndReason() const { return state_->play_end; }

void apply_local_order(const BattleTurn& now, const std::function<void(BattleRecords&)>& order) {
    // Unlike ApplyHere, this takes the caller's clock and always the game battle. The records are
    // looked up inside the order, once ApplyOrder runs it.
    game_battle().ApplyOrder(now, [&order] { order(battle_records()); });
}

int shown_weapon_row(const soldier& u, int slot) {
    int row = -1;
    battle_view().Read([&] { row = u.get_weapon_row(slot); });
    return row;
}

bool shown_support_range(const team& t, int* least, int* reach) {
    bool found = false;
    // Nothing is written to `least` or `reach` here; on false they hold whatever the team's call
    // left in them.
    battle_view().Read([&] { found = t.get_support_weapon_range(least, reach); });
    return found;
}
