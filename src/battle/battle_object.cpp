// battle_object.cpp -- the battle object, its doors and the binding the free
// routines reach it through.
#include "battle/battle_object.h"

#include <cstdio>
#include <cstdlib>

#include "battle/battle_doors_local.h"
#include "battle/scenario.h"
#include "battle/shell_holes.h"
#include "battle/victory_flags.h"
#include "platform/rand.h"

namespace {

// The game's battle, and the one a door has bound (none outside the doors).
// These two are the only way the free routines find a battle. The game's
// battle is never freed at exit: the tables and caches its records let go
// of may be gone by then.
Battle* g_game_battle = nullptr;
Battle* g_bound = nullptr;

}  // namespace

// A new battle starts from the generators as they stand (the seed event
// comes before the load).
Battle::Battle(const BattleTurn& now) : state_(std::make_unique<BattleState>(now)) { LeaveGenerators(); }

Battle::~Battle() {
    {
        // What it lets go of belongs to this battle.
        BoundBattle bound(*this);
        BattleState& s = *state_;
        free_buildings();
        free_map_grids();
        free_victory_stores();
        delete s.shell_hole;
        s.shell_hole = nullptr;
        if (scenario* sc = s.current_scenario) {
            s.current_scenario = nullptr;
            sc->Release();
        }
        BattleRecords& r = s.records;
        r.soldiers.DeleteAll();
        r.teams.DeleteAll();
        r.groups.DeleteAll();
        r.vehicles.DeleteAll();
        r.weapon_instances.DeleteAll();
    }
    state_.reset();
}

void Battle::LeaveGenerators() {
    BattleState::Generators& g = state_->generators;
    g.crt = platform::CrtGenerator().State();
    g.kit = platform::KitGenerator().State();
    g.draws = g_random_draws;
}

void Battle::TakeGenerators() {
    const BattleState::Generators& g = state_->generators;
    platform::CrtGenerator().SetState(g.crt);
    platform::KitGenerator().SetState(g.kit);
    g_random_draws = g.draws;
}

// The bound battle's generators (the game's with none bound) are the
// process's own: a change of binding puts the old battle's away and takes
// out the new one's.
void BoundBattle::Rebind(Battle* to) {
    Battle& from = bound_or_game_battle();
    g_bound = to;
    Battle& now = bound_or_game_battle();
    if (&from == &now) return;
    from.LeaveGenerators();
    now.TakeGenerators();
}

BoundBattle::BoundBattle(Battle& battle)
    : previous_(g_bound), previous_was_game_(g_bound && g_bound == g_game_battle) {
    Rebind(&battle);
}

BoundBattle::~BoundBattle() { Rebind(previous_was_game_ ? g_game_battle : previous_); }

Battle& game_battle() {
    if (!g_game_battle) g_game_battle = new Battle;
    return *g_game_battle;
}

Battle& bound_battle() {
    if (g_bound) return *g_bound;
#ifndef NDEBUG
    // A routine of the battle ran with no battle bound: a door forgot to
    // bind, or a caller meant the game's battle without saying so.
    std::fprintf(stderr,
                 "bound_battle(): the battle's state was reached outside any door, with no battle bound. "
                 "Enter through a door of the battle, bind one (BoundBattle), or read game_battle() by name.\n");
    std::abort();
#else
    // Play goes on with the game's battle rather than end.
    return game_battle();
#endif
}

Battle& bound_or_game_battle() { return g_bound ? *g_bound : game_battle(); }

Battle& start_game_battle(const BattleTurn& now) {
    Battle* old = g_game_battle;
    g_game_battle = new Battle(now);
    // A scope that bound the game's battle by name goes on with the new one.
    if (g_bound && g_bound == old) g_bound = g_game_battle;
    delete old;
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
    if (state_->play_ended) return;
    BoundBattle bound(*this);
    state_->handed = now;
    run_battle_step_here();
    // Whatever the step did, even once the battle is over: the fires ran
    // after it with the tick's seconds when the world stepped them, and the
    // golden runs keep that order of draws.
    state_->fires.Step(static_cast<float>(now.tick_ms) * 0.001f);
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

BattleDigest Battle::Digest(const BattleTurn& session) {
    BoundBattle bound(*this);
    return digest_battle(session);
}

int32_t& unit_tick_ms() { return bound_battle().state().unit_tick_ms; }

const BattleTurn& handed_battle_turn() { return bound_battle().state().handed; }

uint32_t battle_game_time() { return bound_battle().state().handed.game_time_ms; }

BattleClocks& battle_clocks() { return bound_battle().state().clocks; }

DecisionCounts& decision_counts() { return bound_battle().state().decisions; }

BattleRecords& battle_records() { return bound_battle().state().records; }

std::vector<round_in_flight>& rounds_in_flight_slot() { return bound_battle().state().rounds; }

scenario*& scenario_slot() { return bound_battle().state().current_scenario; }
bool& battle_loaded_slot() { return bound_battle().state().loaded; }
float& combat_modifier_slot() { return bound_battle().state().combat_modifier; }
int32_t& weather_penalty_slot() { return bound_battle().state().weather_penalty; }

MapGrid*& map_grid_slot() { return bound_battle().state().map_grid; }
PathGrid*& path_grid_slot() { return bound_battle().state().path_grid; }
CoverMaps*& cover_maps_slot() { return bound_battle().state().cover_maps; }
InfluenceGrid*& fine_influence_slot() { return bound_battle().state().fine_influence; }
InfluenceGrid*& coarse_influence_slot() { return bound_battle().state().coarse_influence; }

victory_location_store*& victory_locations_slot() { return bound_battle().state().victory_locations; }
debris_store*& debris_store_slot() { return bound_battle().state().debris; }
ShellHole*& shell_hole_slot() { return bound_battle().state().shell_hole; }
BattleFires& battle_fires() { return bound_battle().state().fires; }

SideUnitLists& side_units_slot() { return bound_battle().state().side_units; }
timer_table& timer_table_slot() { return bound_battle().state().timers; }

BuildingSlots& building_slots() { return bound_battle().state().buildings; }
int32_t& building_count_slot() { return bound_battle().state().building_count; }
BattleExtents& battle_extents() { return bound_battle().state().extents; }
PersonNameMarks& person_name_marks() { return bound_battle().state().name_marks; }
int32_t& unit_skin_counter() { return bound_battle().state().skin_counter; }
std::vector<ClipStride>& clip_strides() { return bound_battle().state().clip_strides; }
MarkedCells& marked_cells() { return bound_battle().state().marked_cells; }
