// The game's battle bound by name, for a test that sets the battle's state
// up or reads it outside any door (records, grids, the scenario), as the
// program's own callers name the game's battle. Without it such a read is a
// forgotten bind, which the debug build stops at.
#pragma once
#include <optional>

#include "battle/battle_object.h"

namespace battletest {

class GameBattleBound {
public:
    GameBattleBound() : bound_(std::in_place, game_battle()) {}
    // From here on nothing is bound but what a door binds.
    void Unbind() { bound_.reset(); }

private:
    std::optional<BoundBattle> bound_;
};

}  // namespace battletest
