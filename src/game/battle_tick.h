// battle_tick.h -- the battle's share of one turn, in its order.
//
// The first half of RunTurn (game/turn.h), which the program and the golden
// runner call: the computer player's managers, the battle's step (its fires
// last), this machine's own view of the battle (update_local_battle_view),
// the early registry pass, the camera's step (through the battle's view link; its eye
// goes to the environment) and the full registry pass. A stalled or paused
// tick (0 ms) runs the two registry passes alone.
#pragma once
#include <cstdint>

#include "battle/battle_turn.h"

// `now`: the session's turn and game time and the tick's length (0 stalled or
// paused). Returns the real seconds the computer player's managers took, for
// profiling only (0 for a tick of 0 ms).
double RunBattleTick(const BattleTurn& now);
