// battle_object.cpp -- the battle object, its doors and the binding the free
// routines reach it through.
#include "battle/battle_object.h"

#include "battle/battle_doors_local.h"

namespace {

// The game's battle, and the one a door has bound (none outside the doors).
// These two are the only way the free routines find a battle.
std::unique_ptr<Battle> g_game_battle;
Battle* g_bound = nullptr;

}  // namespace

Battle::Battle(const BattleTurn& now) : state_(std::make_unique<BattleState>(now)) {}

Battle::~Battle() = default;

BoundBattle::BoundBattle(Battle& battle) : previous_(g_bound) { g_bound = &battle; }

BoundBattle::~BoundBattle() { g_bound = previous_; }

Battle& game_battle() {
    if (!g_game_battle) g_game_battle = std::make_unique<Battle>();
    return *g_game_battle;
}

Battle& bound_battle() { return g_bound ? *g_bound : game_battle(); }

Battle& start_game_battle(const BattleTurn& now) {
    g_game_battle = std::make_unique<Battle>(now);
    return *g_game_battle;
}

bool Battle::Load(const HG_Util::String& name, std::string* failure, const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    return load_battle_here(name, failure);
}

bool Battle::LoadMap(std::string* failure, const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    return load_battle_map_here(failure);
}

void Battle::Step(const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    run_battle_step_here();
}

bool Battle::ApplyOrder(const unit_order& order, const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    return apply_order_here(order);
}

void Battle::End() {
    BoundBattle bound(*this);
    unload_battle_here();
}

void Battle::Walk(BattleStateVisitor& visitor, const BattleTurn& session) {
    BoundBattle bound(*this);
    walk_battle_state(visitor, session);
}

int32_t& unit_tick_ms() { return bound_battle().state().unit_tick_ms; }

const BattleTurn& handed_battle_turn() { return bound_battle().state().handed; }

uint32_t battle_game_time() { return bound_battle().state().handed.game_time_ms; }

BattleClocks& battle_clocks() { return bound_battle().state().clocks; }

DecisionCounts& decision_counts() { return bound_battle().state().decisions; }
