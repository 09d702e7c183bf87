// turn.cpp
#include "game/turn.h"

#include "game/battle_tick.h"
#include "util/session_link.h"

int32_t TurnMs(const SessionLink& session) {
    return session.Stalled() || session.Paused() ? 0 : session.MsPerTurn();
}

TurnResult RunTurn() {
    TurnResult turn;
    turn.ms = TurnMs(*GetSessionLink());
    turn.computer_seconds = RunBattleTick(turn.ms);
    SessionLink& session = *GetSessionLink();
    turn.ms_per_turn = session.MsPerTurn();
    session.Update();
    return turn;
}
