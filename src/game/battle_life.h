// battle_life.h -- the game's battle loaded and ended, the session's
// executed orders applied to it and its end's bookkeeping done.
//
// The screens, the program and the runner load and end the battle the
// program plays through these calls alone, so that every load builds the
// game's battle afresh the same way. The battle's own doors (Battle::Load,
// Step, ApplyOrder, End, battle/battle_object.h) do the work.
#pragma once
#include <string>

#include "battle/battle_turn.h"
#include "util/hgstring.h"

namespace HG_Net {
class BattleOrderLink;
}

// The scenario `name` of the options' scenario folder (the force-purchase
// screen's load), or the options' scenario's world and grids alone (the map
// screen's). Each builds the game's battle afresh, handed `now` (the
// session's turn and game time, zeros with no session); the full load keeps
// the battle map's timers, which the map's load started, running on into the
// battle fought on it. A battle without a world it can read is not fought:
// false, with the file and what is wrong with it in `failure`.
bool LoadGameBattle(const HG_Util::String& name, std::string* failure, const BattleTurn& now);
bool LoadGameBattleMap(std::string* failure, const BattleTurn& now);
// The game's battle lets go of everything it holds.
void EndGameBattle(const BattleTurn& now);

// The registered session's turn and game time (zeros without one), for the
// loads and ends that happen outside a turn.
BattleTurn SessionBattleTurn();

// What the program and the runner register (HG_Net::SetBattleOrderLink):
// the session's executed orders go to the game's battle.
HG_Net::BattleOrderLink& GameBattleOrders();
