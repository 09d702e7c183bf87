// battle_state.h -- what one battle owns (BattleState, held by its object in
// battle_object.h), its clocks, and the walk and digest of the whole of it.
//
// Two players are in lockstep only when a battle computes the same on a
// machine that has fought battles before as on one that has just started.
// So the battle's state lives in its object (battle_object.h), which every
// load builds afresh; the few statics the battle reads besides hold nothing
// that depends on a battle (the databases, the options, registries, caches
// keyed so that no battle reads another's).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/battle_end.h"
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
#include "util/random_draws.h"
#include "util/timers.h"

// The battle's game-clock timers and the scheduler's resume indexes.
struct BattleClocks {
    // The spotting and occupancy passes (interval 0: each runs on the first
    // tick after the start).
    GameTimer spotting{0, 0};
    GameTimer occupancy{0, 0};
    // The scheduler's budget and period, and where each phase resumes.
    GameTimer budget{0, 0};
    GameTimer period{0, 0};
    int32_t group_index = 0;
    int32_t unit_index = 0;
    // The influence decay: the first decay call of a battle starts it.
    GameTimer influence_decay{90000, 0};
    bool influence_decay_started = false;

    // Every timer started at `now`, the game time the battle was built with.
    void Start(uint32_t now) {
        for (GameTimer* t : {&spotting, &occupancy, &budget, &period, &influence_decay}) t->Reset(now);
    }
};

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
    // The step has ended play (battle_end.h): no step moves anything again,
    // the fires neither. Set only with the scenario's walked `over`.
    bool play_ended = false;
    // The game time play ended at, in ms: the clock the screen shows after.
    uint32_t play_ended_ms = 0;
    // Why it ended.
    PlayEnd play_end = PlayEnd::None;
    // Each player's victory points, force and experience as play ended:
    // what Finish settles the levels and medals on, whatever turn it runs.
    // Derived on every machine from walked state on the same step, so not
    // walked itself.
    std::vector<PlayerTally> end_tallies;
    // The end's bookkeeping has been done (Finish), once a battle.
    bool finished = false;
};

// One walk over the whole battle state, in a fixed order: the digest, the
// golden runner's hash and its readable dump all read it, so what one sees
// the others see. It visits the parts below in this order, and within a part
// the records slot by slot, each record's fields in a fixed order; ints,
// bytes and floats keep their width, floats go by their bits. Nothing that
// only one machine has (what the local player sees, the camera, sounds)
// enters it.
//
// Battle code that adds state adds it here, in the walk of the record that
// holds it (battle_state.cpp); a part of its own goes into the part list.
class BattleStateVisitor {
public:
    virtual ~BattleStateVisitor() = default;
    // The start of a part ("units", "grids" ...); false skips it.
    virtual bool part(const char* name) = 0;
    // A record or member scope: enter("unit", 17) is unit[17], enter("path")
    // a member; leave closes the last one.
    virtual void enter(const char* name, int index = -1) = 0;
    virtual void leave() = 0;
    // n values; `array` says whether they are one field or elements.
    virtual void ints(const char* name, const int32_t* v, size_t n, bool array) = 0;
    virtual void shorts(const char* name, const int16_t* v, size_t n, bool array) = 0;
    virtual void bytes(const char* name, const uint8_t* v, size_t n, bool array) = 0;
    virtual void floats(const char* name, const float* v, size_t n, bool array) = 0;
    virtual void text(const char* name, const std::string& t) = 0;

    void i32(const char* name, int32_t v) { ints(name, &v, 1, false); }
    void u8(const char* name, uint8_t v) { bytes(name, &v, 1, false); }
    void f32(const char* name, float v) { floats(name, &v, 1, false); }
    template <size_t N>
    void i32s(const char* name, const int32_t (&v)[N]) { ints(name, v, N, true); }
    template <size_t N>
    void f32s(const char* name, const float (&v)[N]) { floats(name, v, N, true); }
};
// The fires' part walks last, in a lane of its own: the golden runner's tick
// hash and the load's digest total leave it out (they were pinned before the
// fires joined the walk); the digest two machines compare and the dump take
// it in.
inline constexpr char kFiresPart[] = "fires";
bool is_fires_part(const char* part);

// Its first part, "session", is the turn and game time of `session`, which
// the caller reads off its session (zeros without one).
void walk_battle_state(BattleStateVisitor& visitor, const BattleTurn& session);

// The 64-bit FNV-1a of the parts a filter lets through (all without one):
// the golden runner's tick hash.
uint64_t hash_battle_state(const BattleTurn& session, bool (*wants)(const char* part) = nullptr);
// The walk as text, one field a line: "unit[17].queue[2].time = 1250",
// floats with their bits.
std::string dump_battle_state(const BattleTurn& session, bool (*wants)(const char* part) = nullptr);

// A digest of the battle by part, each part hashed on its own. Two machines,
// or two battles of one process, that computed the same have equal digests.
struct BattleDigest {
    struct Part {
        std::string name;
        uint64_t hash = 0;
        bool operator==(const Part&) const = default;
    };
    std::vector<Part> parts;
    // The fires' lane (kFiresPart).
    uint64_t fires = 0;
    bool operator==(const BattleDigest&) const = default;
    // All parts in one number, the fires' lane left out.
    uint64_t total() const;
};
BattleDigest digest_battle(const BattleTurn& session);
