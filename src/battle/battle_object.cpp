// battle_object.cpp -- the battle object, its doors with their bodies, and
// the binding the free routines reach it through.
#include "battle/battle_object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "battle/battle_effects.h"
#include "battle/bound_state.h"
#include "battle/companion_lines.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/options.h"
#include "battle/path_finder.h"
#include "battle/person_names.h"
#include "battle/projectiles.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/shell_holes.h"
#include "battle/soldier.h"
#include "battle/spotting.h"
#include "battle/strategic_link.h"
#include "battle/survivors.h"
#include "battle/victory_flags.h"
#include "battle/view_link.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/rand.h"
#include "util/texture.h"
#include "util/timers.h"
#include "world/world_load.h"

namespace {

// The game's battle, and the one a door has bound (none outside the doors).
// These two are the only way the free routines find a battle. The game's
// battle is never freed at exit: the tables and caches its records let go
// of may be gone by then.
Battle* g_game_battle = nullptr;
Battle* g_bound = nullptr;

// The bound battle's scenario, reference-counted.
void SetCurrent(scenario* s) {
    if (s) s->AddRef();
    scenario* old = g_scenario;
    g_scenario = s;
    if (old) old->Release();
}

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
                 "Enter through a door of the battle, or read it through its face (BattleView::Read).\n");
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
    // The grids are made for the world the scenario names (load_scenario).
    free_map_grids();
    // A fresh scenario.
    SetCurrent(new scenario);
    // The effects reach this battle, and its craters its table, from
    // here on.
    create_victory_stores();
    delete g_shell_hole;
    g_shell_hole = new ShellHole;
    register_battle_effects();
    // Its file; a failed load unloads.
    g_scenario->load_scenario(name);
    if (!FinishLoad(failure)) return false;
    // Loaded.
    if (BattleViewLink* view = GetBattleViewLink()) view->ClearFollow();
    g_battle_loaded = true;
    // The companion's lines that change the battle, alike on both machines.
    run_test_soldiers_lines(g_scenario->console_lines);
    return true;
}

bool Battle::LoadMap(std::string* failure, const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    free_map_grids();
    SetCurrent(new scenario);
    g_scenario->load_scenario_environment();
    if (!FinishLoad(failure)) return false;
    if (BattleViewLink* view = GetBattleViewLink()) view->ClearFollow();
    return true;
}

// A load that found no world is undone; its reason goes to the caller.
bool Battle::FinishLoad(std::string* failure) {
    if (!g_scenario || g_scenario->load_failure.empty()) return true;
    platform::DebugPrintf("Battle::Load() - %s\n", g_scenario->load_failure.c_str());
    if (failure) *failure = g_scenario->load_failure;
    g_battle_loaded = true;
    End(state_->handed);
    return false;
}

void Battle::Step(const BattleTurn& now) {
    if (state_->play_ended) return;
    BoundBattle bound(*this);
    state_->handed = now;
    // The unit markers' cells are the scratch of one tick.
    state_->marked_cells.count = 0;
    if (end_play_if_over(now)) return;
    const int frame_ms = now.tick_ms;
    if (frame_ms > 0 && g_scenario && !g_scenario->over) {
        // Rounds in flight.
        update_projectiles(frame_ms);
        // Influence fades.
        if (g_fine_influence) decay_influence_grids(now.game_time_ms);
        // The rest needs the battle and its world.
        if (g_battle_loaded && g_world_loaded) {
            scenario& s = *g_scenario;
            // The spotting pass.
            GameTimer& spotting = battle_clocks().spotting;
            if (spotting.Due(now.game_time_ms) && s.started) {
                run_spotting_pass();
                s.update_group_visibility();
                spotting.interval = 500;
                spotting.Reset(now.game_time_ms);
            }
            // The occupancy pass.
            GameTimer& occupancy = battle_clocks().occupancy;
            if (occupancy.Due(now.game_time_ms) && s.started) {
                RefreshCellOccupancy();
                occupancy.interval = 9300;
                occupancy.Reset(now.game_time_ms);
            }
            // Never in parallel: a unit may make another re-plan inside its own tick.
            unit_tick_ms() = frame_ms;
            for (soldier* u = s.unit_list; u; u = u->next(kScenarioLink)) unit_tick(*u, now);
            if (g_victory_locations) g_victory_locations->step(s.clock_running != 0);
            g_timer_table->tick(frame_ms);
            // The decisions.
            s.run_scheduler(frame_ms, now);
        }
    }
    // Last, with the tick's seconds, whether or not the rest stepped (a
    // tick of 0 ms, a battle not yet loaded or already decided): the world
    // stepped them so after the battle's step before they were the
    // battle's, and the golden runs keep that order of draws. Once play has
    // ended the step returns above and they stand.
    state_->fires.Step(static_cast<float>(now.tick_ms) * 0.001f);
    // The time limit is looked at once the step has run: the step whose
    // game time reaches it is still played.
    end_play_at_time_limit(now);
}

bool Battle::ApplyOrder(const unit_order& order, const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    // Nothing is ordered once the battle is over.
    if (!g_scenario || g_scenario->over) return false;
    // Support goes to the scenario, and only after the start.
    if (order.order_class == OrderClass::Support) {
        if (!g_scenario->started) return true;  // dropped
        switch (order.kind) {
            case 0: return g_scenario->order_artillery(order, now.game_time_ms);
            case 1: return g_scenario->order_air(order, now.game_time_ms);
            case 2: return g_scenario->order_naval(order, now.game_time_ms);
            default: return false;
        }
    }
    // A group's order goes to its handler.
    if (order.group < 0 || order.group >= g_scenario->group_count) return false;
    full_group* g = g_groups[order.group];
    if (!g) return false;
    switch (order.order_class) {
        case OrderClass::Move: return g->apply_move(order);
        case OrderClass::Defend: return g->apply_defend(order);
        case OrderClass::AttackLocation: return g->apply_attack_location(order);
        case OrderClass::AttackGroup: return g->apply_attack_group(order);
        default: return false;
    }
}

bool Battle::Start(int32_t time_limit_ms, bool victory_hold) {
    BoundBattle bound(*this);
    return g_scenario && g_scenario->start_battle(time_limit_ms, victory_hold);
}

bool Battle::Pause() {
    BoundBattle bound(*this);
    return g_scenario && g_scenario->pause();
}

bool Battle::Resume() {
    BoundBattle bound(*this);
    return g_scenario && g_scenario->resume();
}

bool Battle::Surrender(int side) {
    BoundBattle bound(*this);
    if (!g_scenario) return false;
    g_scenario->surrender(side);
    return true;
}

void Battle::Finish(const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    scenario* s = g_scenario;
    // Nothing is settled while play goes on: an end that came early would
    // leave the real one's bookkeeping undone.
    if (!s || state_->finished || !state_->play_ended) return;
    state_->finished = true;
    s->mark_lost_soldiers();
    s->apply_experience();
    const int mission = g_options ? g_options->mission_type : 0;
    if (mission == 1 || mission == 2) s->store_survivors();
    HG_Battle::CPlayerManager* roster = HG_Battle::g_player_manager;
    if (!roster) return;
    StrategicLink* link = GetStrategicLink();
    // The tallies of the step that ended play; the levels of this battle
    // alone, never an earlier battle's.
    const std::vector<PlayerTally>& tallies = state_->end_tallies;
    const int n = std::min(roster->GetNumPlayers(), int(tallies.size()));
    std::vector<int> levels(size_t(n), -1);
    settle_result_levels({tallies.begin(), tallies.begin() + n}, s->defeated_side, levels);
    for (int p = 0; p < n; ++p) {
        roster->SetResultLevel(p, levels[size_t(p)]);
        const bool human = roster->IsHumanPlayer(p) && !(link && link->PlaysPlayer(p));
        s->award_medals(tallies[size_t(p)].side, levels[size_t(p)], human);
    }
}

bool Battle::TakeFinalStates(const std::vector<FinalUnitState>& states, const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    // The host's states are its battle's at the end of play; before, they
    // would overwrite a battle still moving.
    if (!state_->play_ended) return false;
    const int n = std::min(int(states.size()), kBattleRecords);
    for (int i = 0; i < n; ++i) {
        soldier* u = g_soldiers[i];
        if (!u) continue;
        const FinalUnitState& f = states[size_t(i)];
        for (int k = 0; k < 5; ++k) u->facts.counters[k] = f.counters[k];
        if (f.state >= kFit && f.state <= kDead) u->state = f.state;
        u->out_of_play = f.lost != 0;
    }
    return true;
}

bool Battle::AwardMedal(int side, int soldier_index, int medal, const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    if (!g_scenario || side < 0 || soldier_index < 0 || soldier_index >= kBattleRecords || medal < 0 ||
        medal >= kAwardKinds)
        return false;
    const soldier* u = g_soldiers[soldier_index];
    if (!u || u->side != side || g_scenario->get_medals_left(side, medal) <= 0) return false;
    return g_scenario->set_medal(side, soldier_index, medal, true);
}

void Battle::UpdateLocalView(int32_t tick_ms) {
    BoundBattle bound(*this);
    update_local_battle_view(tick_ms);
}

void Battle::LeaveCrater(const float at[3], int kind, float heading, float size, bool blast) {
    BoundBattle bound(*this);
    if (g_shell_hole) g_shell_hole->AddHole(at, kind, heading, size, blast);
}

void Battle::SpawnDebris(const float at[3], float size, int kind, int variant) {
    BoundBattle bound(*this);
    spawn_explosion_debris(at, size, kind, variant);
}

void Battle::ClearNameMarks() {
    BoundBattle bound(*this);
    clear_person_name_marks();
}

void Battle::End(const BattleTurn& now) {
    BoundBattle bound(*this);
    state_->handed = now;
    if (BattleViewLink* view = GetBattleViewLink()) view->ForgetBattle();
    if (StrategicLink* link = GetStrategicLink()) {
        link->MapShutdown();
        link->PlayerManagerShutdown();
    }
    // The buildings' models leave the world before it goes.
    free_buildings();
    if (g_world_loaded) UnloadWorldFile();
    free_map_grids();
    free_victory_stores();
    unregister_battle_effects();
    delete g_shell_hole;
    g_shell_hole = nullptr;
    if (g_scenario) release_carried_over_groups(g_scenario->carried_over);
    free_battle_records();
    clear_projectiles();
    g_timer_table->clear();
    SetCurrent(nullptr);
    HG_Util::Texture::EvictManagedTextures();
    g_battle_loaded = false;
    // What the battle took is free now; the allocator gives it back.
    platform::ReturnFreeMemory();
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
