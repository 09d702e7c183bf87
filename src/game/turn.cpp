// turn.cpp
#include "game/turn.h"

#include "game/battle_tick.h"
#include "util/session_link.h"

// Runs one turn: the battle ticks on the session's clock, then the session is fetched afresh, its
// turn length noted, and only then is it stepped.
int32_t TurnMs(const SessionLink& session) {
    return session.Stalled() || session.Paused() ? 0 : session.MsPerTurn();
}

TurnResult RunTurn() {
    TurnResult turn;
    const SessionLink& before = *GetSessionLink();
    turn.ms = TurnMs(before);
    turn.computer_seconds = RunBattleTick({before.CurrentTurn(), before.GameTimeMs(), turn.ms});
    SessionLink& session = *GetSessionLink();
    turn.ms_per_turn = session.MsPerTurn();
    session.Update();
    return turn;
}
