// battle_end.h -- how a battle's play ends: the rule its step applies.
//
// Play ends on the step after the scenario is decided or a side surrenders,
// after the step whose game time reaches the time limit the start was
// handed, or once one side has held every victory location for the hold (when the
// start was handed it, never before the start): the influence grid's owner
// of each location's cell is the side, and with no location every side
// holds them all. Every machine steps alike,
// so every machine ends play on the same turn; nothing above the battle
// decides it.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/battle_turn.h"

enum class PlayEnd : uint8_t { None, Decided, Surrender, Time, Hold };

// "decided", "surrender", "time", "hold" ("" for None).
const char* play_end_name(PlayEnd why);

// How long one side must hold every victory location, in ms of game time.
inline constexpr uint32_t kVictoryHoldMs = 120000;

// The bound battle's end rule, run first by its step: ends play (the
// scenario's end, play_ended and the game time handed, the reason, the
// end's tallies) once a reason holds, and the step then moves nothing. What
// the last step decided and what executed since (a surrender) end play
// before anything moves again; the hold is measured at the game time
// handed. The hold's deadline follows from the walked holders and game
// time, so the walk leaves it out. True once play has ended.
bool end_play_if_over(const BattleTurn& now);

// The time limit, checked last by the step: the step whose game time
// reaches the limit runs, then play ends. True once play has ended.
bool end_play_at_time_limit(const BattleTurn& now);

// One player's part in the end's result levels.
struct PlayerTally {
    int side = -1;
    int32_t victory_points = 0;
    int32_t force_value = 0;
    int experience = 1;  // the side's: 0 green, 1 regular, 2 veteran
};

// Each player's result level, 0 major defeat .. 4 major victory: a
// surrender's side loses outright; otherwise by the ratio of the two
// players' scores (victory points x 50 plus the force, a green side's
// grown by a quarter, a veteran's shrunk). `levels` holds the levels set
// so far (-1 none); with no score above 0 nobody won, and a level not set
// becomes a draw (2). Finish hands it none set: each battle settles its own.
void settle_result_levels(const std::vector<PlayerTally>& players, int defeated_side, std::vector<int>& levels);
