// battle_life.h -- the game's battle loaded and ended, the session's
// executed orders applied to it and its end's bookkeeping done.
//
// The screens, the program and the runner load and end the battle the
// program plays through these calls alone, so that every load builds the
// game's battle afresh the same way. The battle's own doors (Battle::Load,
// Step, ApplyOrder, End, battle/battle_object.h) do the work.
#pragma once
#include <memory>
#include <string>

#include "battle/battle_turn.h"
#include "util/hgstring.h"

namespace HG_Net {
class BattleOrderLink;
}
class BoundBattle;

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

// The program's own reading of the battle it shows. Its screens, its
// console and its start-up read and set up the game's battle outside any
// door; the program names that battle once, for its life, with this scope
// (HedgerowMain). The runner binds the game's battle for its run in the
// same way, and the tests' rigs and the fuzz targets for their life; code
// run with none of these has nothing bound outside a door, and a forgotten
// bind there stops the debug build. A new game battle takes the binding over.
class ProgramGameBattle {
public:
    ProgramGameBattle();
    ~ProgramGameBattle();
    ProgramGameBattle(const ProgramGameBattle&) = delete;
    ProgramGameBattle& operator=(const ProgramGameBattle&) = delete;

private:
    std::unique_ptr<BoundBattle> bound_;
};
