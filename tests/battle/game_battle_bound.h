// The game's battle bound by name, for a test that sets the battle's state
// up or reads it outside any door (records, grids, the scenario). Without it
// such a read is a forgotten bind, which the debug build stops at.
#pragma once
#include <optional>

#include "battle/battle_object.h"

namespace battletest {

class GameBattleBound {
public:
    GameBattleBound() : bound_(std::in_place, game_battle()) {}
    // From here on nothing is bound but what a door binds.
    void Unbind() { bound_.reset(); }

    // The program's own code a rig runs (its ticks, frames, input and
    // screens) runs as in the program, with nothing bound for the scope's
    // life, so that a forgotten bind in it stops the debug build; the test's
    // own reads bind again after it.
    class AsTheProgram {
    public:
        explicit AsTheProgram(GameBattleBound& test) : test_(test), was_bound_(test.bound_.has_value()) {
            test.bound_.reset();
        }
        ~AsTheProgram() {
            if (was_bound_) test_.bound_.emplace(game_battle());
        }
        AsTheProgram(const AsTheProgram&) = delete;
        AsTheProgram& operator=(const AsTheProgram&) = delete;

    private:
        GameBattleBound& test_;
        bool was_bound_;
    };

    // The same scope, for a rig's caller.
    AsTheProgram Program() { return AsTheProgram(*this); }

private:
    std::optional<BoundBattle> bound_;
};

}  // namespace battletest
