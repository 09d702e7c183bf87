// decisions.h -- what the unit and group decisions share: the game clock
// they read, the sounds they announce with, the ground-plane steps they
// take, and the counts of what they decided.
//
// Nothing here reads what one machine alone has: the counts only report
// (the golden runner and the benchmarks print them), and a sound decides
// nothing.
#pragma once
#include <cstdint>

#include "battle/battle_turn.h"

class full_group;
class soldier;

// The turn and game time the bound battle was last handed: every door of the
// battle object (battle_object.h) is handed them, and the decisions read them
// from here.
const BattleTurn& handed_battle_turn();

// The game time in ms the battle was handed. Only a unit's report reads it
// (group_decisions.cpp): reports come from the wounds the effects deal.
uint32_t decision_now();
// now_ms >= start + span, without overflow.
bool decision_elapsed(uint32_t now_ms, int32_t start, int32_t span);

// The cries of a man of a side: going down or dying, and wounded.
inline constexpr int kDeathCry = 13;
inline constexpr int kWoundedCry = 14;
// The scuffle of hand to hand.
inline constexpr int kHandToHandSound = 801;

// Sound kind `kind` of the side at the camera, or numbered sound at a point.
void play_kind_at_camera(int kind, int side);
void play_kind_at(int kind, int side, const float point[3]);
// `steal`: a sound that may take the slot of the oldest one playing.
void play_number_at(int number, const float point[3], bool steal = false);

// The ground-plane unit vector from `from` toward `to`; false (and the
// vector 0) when the two coincide or a coordinate is not a number.
bool ground_direction(const float from[3], const float to[3], float out[2]);
// The ground-plane unit vector of a side's attack direction; false when the
// side has none (no computer player, or a zero direction).
bool attack_vector_of_side(int side, float out[2]);
// `from` + d x the ground vector, snapped into the map and on the ground.
void step_along(const float from[3], const float direction[2], float d, float out[3]);

// The hatches a driving vehicle of the group wants for the group's current
// order: 1 open, 0 shut, -1 as they are (also for a type class that has no
// hatches to open: only 11, 12, 13 and 19 do). `now_ms`: the game time.
int wanted_exposure(const soldier& unit, full_group& g, uint32_t now_ms);

// The counts of what the decisions did since the battle loaded (the bound
// battle's).
struct DecisionCounts {
    int64_t state_changes[6][6] = {};  // by (from, to)
    int64_t hand_overs = 0;
    int64_t shares = 0;
    int64_t area_fire_shots = 0;
    int64_t stance_changes = 0;
    int64_t strikes = 0;
    int64_t unit_decisions = 0;
    int64_t group_decisions = 0;
    int64_t sight_tests = 0;
    // A vehicle weapon's rounds as its rider chose them, by what he aimed at
    // (0 men, 1 a vehicle, 2 a point) and ammunition kind.
    int64_t rider_rounds[3][5] = {};
    // Each side's shots (a round, a grenade, a burst's step), and those at a
    // man or vehicle the side had spotted when the shot went off.
    int64_t shots[2] = {};
    int64_t shots_at_spotted[2] = {};
    // Each side's hits: an enemy man wounded, downed or killed by its fire;
    // and the hits each side's men took from no man's fire (a support
    // strike, burning ground, a group's end).
    int64_t hits[2] = {};
    int64_t hits_by_none[2] = {};
};
