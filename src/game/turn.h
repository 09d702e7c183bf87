// turn.h -- one turn of the game: the battle's tick, then the session's step
// that executes the orders due on this turn.
//
// The program's game update and the golden runner each run it once a tick,
// so that the runner plays what the program plays. In order: the computer
// player's managers, the battle's step, the early registry pass, the camera's
// step, the full registry pass (game/battle_tick.h), then the session's step
// (SessionLink::Update: the transport, the frames, the turn's orders).
#pragma once
#include <cstdint>

class SessionLink;

struct TurnResult {
    // The tick's length: the session's turn length, 0 while stalled or paused.
    int32_t ms = 0;
    // The turn length as the battle's tick left it, which the main loop's
    // accumulator pays: the session's step may change it (a speed order
    // executes there), and that change counts from the next turn.
    int32_t ms_per_turn = 0;
    // Profiling only: the real seconds of the computer player's managers.
    double computer_seconds = 0.0;
};

// The length the session gives the next tick: 0 while stalled or paused.
int32_t TurnMs(const SessionLink& session);

// On the registered session link (util/session_link.h), taken again after the
// battle's tick: a tick may replace the session manager. One must be registered.
TurnResult RunTurn();
