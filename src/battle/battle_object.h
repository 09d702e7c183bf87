// battle_object.h -- one battle: the object that owns the battle's lockstep
// state, and its doors.
//
// Everything two machines must compute alike lives in a Battle: the turn and
// game time it was handed, its clocks, its counts. A battle is only ever
// changed through its doors (load, step, apply an order, end) and read
// through its walk. Starting a battle builds a fresh object, so a second
// battle never runs on the first one's leftovers.
//
// The battle's routines are free functions that predate the object (unit_tick,
// the scheduler, the spotting pass ...). They reach the battle being computed
// through one binding, `bound_battle()`: each door binds its own object for
// the time it runs and restores the binding before it returns, so two
// battles can be stepped side by side in one process. Outside any door
// nothing is bound: a caller that means the game's battle (the one the
// program plays and its screens show) says so, with game_battle() or a
// BoundBattle of it; a stand-in reached with nothing bound is a forgotten
// bind, which the debug build stops at (the release build plays on with the
// game's battle).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/battle_turn.h"
#include "battle/buildings.h"
#include "battle/decisions.h"
#include "battle/fires.h"
#include "battle/idle_schedules.h"
#include "battle/movement.h"
#include "battle/person_names.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/unit_models.h"
#include "util/hgstring.h"
#include "util/random_draws.h"

struct unit_order;
class MapGrid;
class PathGrid;
struct CoverMaps;
struct InfluenceGrid;
class victory_location_store;
class debris_store;
class ShellHole;

// What a battle owns, reached by the free routines through bound_battle().
struct BattleState {
    explicit BattleState(const BattleTurn& now) : handed(now) { clocks.Start(now.game_time_ms); }

    // The turn and game time of the session, as the last door was handed
    // them: what the decisions and timers read as "now".
    BattleTurn handed;
    // The length of the running game tick in ms (0 while the game stands);
    // the step sets it before it ticks the units, and the models time their
    // clips by it.
    int32_t unit_tick_ms = 0;
    BattleClocks clocks;
    DecisionCounts decisions;
    // Units, teams, groups, vehicles and weapon instances.
    BattleRecords records;
    std::vector<round_in_flight> rounds;
    // Each side's units, chained through the side's link.
    soldier_list side_units[4] = {{nullptr, 0}, {nullptr, 1}, {nullptr, 2}, {nullptr, 3}};
    // The battle map's callback timers.
    timer_table timers;
    // The two generators and the draw counters, while another battle is
    // bound: the bound battle's live in the generators themselves.
    struct Generators {
        uint32_t crt = 1, kit = 1;
        RandomDrawCounters draws;
    } generators;

    // The scenario's running state (g_scenario, reference-counted), and what
    // its load set: loaded, the accuracy offset, the weather's sight penalty.
    scenario* current_scenario = nullptr;
    bool loaded = false;
    float combat_modifier = -1.0f;
    int32_t weather_penalty = 0;

    // The map grid with its path grid, cover and influence maps.
    MapGrid* map_grid = nullptr;
    PathGrid* path_grid = nullptr;
    CoverMaps* cover_maps = nullptr;
    InfluenceGrid* fine_influence = nullptr;
    InfluenceGrid* coarse_influence = nullptr;

    // The victory locations' holders and the debris; the craters' table.
    victory_location_store* victory_locations = nullptr;
    debris_store* debris = nullptr;
    ShellHole* shell_hole = nullptr;

    // The world's buildings as records, in index order, and the world's
    // extents: both set by the load from the world it reads.
    BuildingSlots buildings = {};
    int32_t building_count = 0;
    BattleExtents extents = {};
    // The names each side's men carry, and the count of skins worn, which
    // the next man's name and skin are drawn against.
    PersonNameMarks name_marks;
    int32_t skin_counter = 0;
    // The strides this battle's driving vehicles set, over the shared
    // animation table's.
    std::vector<ClipStride> clip_strides;
    // The cells marked for the unit markers (scratch of one tick).
    MarkedCells marked_cells;

    // The smoke clouds and fires, stepped after the rest of the step.
    BattleFires fires;
    // The battle screen has ended play: no step moves anything again, the
    // fires neither. Set only with the scenario's walked `over`.
    bool play_ended = false;
    // The game time play ended at, in ms: the clock the screen shows after.
    uint32_t play_ended_ms = 0;
};

class Battle {
public:
    // A fresh battle that was handed `now` (nothing loaded).
    explicit Battle(const BattleTurn& now = {});
    ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // The doors. Each binds this battle while it runs.
    //
    // Load: the scenario `name` with its world (false and the reason when
    // it finds none), or the map screen's world and grids alone.
    bool Load(const HG_Util::String& name, std::string* failure, const BattleTurn& now);
    bool LoadMap(std::string* failure, const BattleTurn& now);
    // One game tick, the fires last.
    void Step(const BattleTurn& now);
    // An executed order of the session; false when the battle refuses it.
    bool ApplyOrder(const unit_order& order, const BattleTurn& now);
    // A local player's order told to the battle directly (the debug orders
    // and the runner's direct lines, never in a network game): `order` runs
    // with this battle bound and handed `now`.
    template <class F>
    auto ApplyOrder(const BattleTurn& now, F&& order);
    // The end: everything the battle holds is let go.
    void End();
    // The whole state in walk order; `session` is the caller's turn and
    // game time (the walk's first part).
    void Walk(BattleStateVisitor& visitor, const BattleTurn& session);
    // The walk digested by part (digest_battle of this battle).
    BattleDigest Digest(const BattleTurn& session);

    BattleState& state() { return *state_; }
    const BattleState& state() const { return *state_; }

private:
    friend class BoundBattle;
    // The generators move between the process's and the battle's own copy
    // as the binding changes.
    void TakeGenerators();
    void LeaveGenerators();
    std::unique_ptr<BattleState> state_;
};

// Binds a battle as the one being computed for the scope's life and
// restores the one bound before.
class BoundBattle {
public:
    explicit BoundBattle(Battle& battle);
    ~BoundBattle();
    BoundBattle(const BoundBattle&) = delete;
    BoundBattle& operator=(const BoundBattle&) = delete;

private:
    static void Rebind(Battle* to);
    Battle* previous_;
    // The one bound before was the game's battle, which a start may have
    // replaced meanwhile: the scope gives back the game's battle of then.
    bool previous_was_game_;
};

// The battle being computed: the one a door (or a BoundBattle) bound. With
// none bound the debug build aborts, the release build gives the game's.
Battle& bound_battle();
// The bound battle inside a door, else, by name, the game's: for the few
// readers that serve both (the face).
Battle& bound_or_game_battle();
// The game's battle: the one the program plays and shows.
Battle& game_battle();
// Replaces the game's battle with a fresh one handed `now` (the start of a
// battle, or a test's fresh process) and returns it.
Battle& start_game_battle(const BattleTurn& now = {});

template <class F>
auto Battle::ApplyOrder(const BattleTurn& now, F&& order) {
    BoundBattle bound(*this);
    state_->handed = now;
    return order();
}
