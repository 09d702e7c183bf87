// battle_state.h -- what a battle keeps outside its records, the reset that
// starts every battle from what a fresh process holds, and a digest of the
// whole battle state.
//
// Two players are in lockstep only when a battle computes the same on a
// machine that has fought battles before as on one that has just started.
// So every static the battle reads either belongs to the battle (its clocks
// below, the name marks, the extents...) and goes back to its start value in
// reset_battle_state, or is rebuilt by every load, or holds nothing that
// depends on a battle (the databases, the options, registries, scratch).
// State a new battle-scoped static adds goes here too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/timers.h"

// The battle's game-clock timers and the scheduler's resume indexes. Each
// starts as the first tick of a battle in a fresh process finds it.
struct BattleClocks {
    // The spotting and occupancy passes (interval 0: each runs on the first
    // tick after the start).
    GameTimer spotting{0};
    GameTimer occupancy{0};
    // The scheduler's budget and period, and where each phase resumes.
    GameTimer budget{0};
    GameTimer period{0};
    int32_t group_index = 0;
    int32_t unit_index = 0;
    // The influence decay: the first decay call of a battle starts it.
    GameTimer influence_decay{90000};
    bool influence_decay_started = false;
};
BattleClocks& battle_clocks();

// The start of every battle load (and of the map screen's): the clocks, the
// person names' usage marks, the skin counter of the unit models, the world
// extents, the weather penalty, the combat modifier, the clip strides a
// battle wrote into the animation table and the cell marks go back to what a
// fresh process holds. Units carried over from a saved force mark their own
// names again when they are set up. The callback timers belong to the
// battle map: its load starts them afresh and the unload clears them.
void reset_battle_state();

// A digest of the battle by part: the units' places, records and timers; their
// names, faces and the skin counter; groups and teams; the map, path and cover grids; the
// influence grids; the battle's clocks; the scenario's own fields; the two
// generators and the three draw counters. Two machines, or two battles of
// one process, that computed the same have equal digests.
struct BattleDigest {
    struct Part {
        std::string name;
        uint64_t hash = 0;
        bool operator==(const Part&) const = default;
    };
    std::vector<Part> parts;
    bool operator==(const BattleDigest&) const = default;
    // All parts in one number.
    uint64_t total() const;
};
BattleDigest digest_battle();
