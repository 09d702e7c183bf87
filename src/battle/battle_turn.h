// battle_turn.h -- what the battle is handed of the session's clock.
//
// The battle sits below the session manager and never asks it anything: the
// caller of each way into the battle (the tick, an executed order, the debug
// orders, the state walk) hands it the turn and the game time instead.
#pragma once
#include <cstdint>

struct BattleTurn {
    // The turn being run (64-bit, one per tick).
    int64_t turn = 0;
    // The running game time in ms: constant within one game update.
    uint32_t game_time_ms = 0;
    // The tick length in ms: 0 for a stalled or paused tick. Only the step
    // reads it.
    int32_t tick_ms = 0;
};

// The game time in ms the bound battle was last handed (a door): what the
// battle's timers start from and measure against.
uint32_t battle_game_time();
