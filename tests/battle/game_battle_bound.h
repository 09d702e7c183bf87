// How a test reaches the battle's state outside the doors it drives.
//
// A test that sets a battle up or reads it through the battle's own routines
// (records, grids, the scenario, a free routine such as unit_tick) does so
// for a statement or a few, inside a door (InBattle) or the face's Read
// (ReadBattle). Everything else runs with only what a door binds, so a
// forgotten bind in the code a test drives stops the debug build.
#pragma once
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "battle/battle_object.h"
#include "battle/battle_view.h"

namespace battletest {

// `change` runs inside a door of `battle`, the local "apply an order",
// handed the turn the battle already holds (no clock moves); its result is
// handed back.
template <class F>
auto InBattle(Battle& battle, F&& change) {
    const BattleTurn now = battle.state().handed;
    return battle.ApplyOrder(now, std::forward<F>(change));
}
template <class F>
auto InGameBattle(F&& change) {
    return InBattle(game_battle(), std::forward<F>(change));
}

// `read` runs inside the face's Read of `battle` (the game's by default):
// the battle bound, nothing handed.
template <class F>
auto ReadBattle(const Battle& battle, F&& read) {
    using R = decltype(read());
    if constexpr (std::is_void_v<R>) {
        BattleView(battle).Read(std::forward<F>(read));
    } else {
        std::optional<R> out;
        BattleView(battle).Read([&] { out.emplace(read()); });
        return std::move(*out);
    }
}
template <class F>
auto ReadGameBattle(F&& read) {
    return ReadBattle(game_battle(), std::forward<F>(read));
}

// The one test-only exception to "only the doors and the face bind": the
// game's battle bound by name for the life of a presentation rig (the
// screens', the interface's and the front end script's) or a fuzz
// harness, whose code still reads the battle's records outside any door
// between the program's steps or the reader's runs. One moved to InBattle
// and ReadBattle drops it.
class TEST_ONLY_GameBind {
public:
    TEST_ONLY_GameBind() : bound_(new BoundBattle(game_battle())) {}

private:
    std::unique_ptr<BoundBattle> bound_;
};

// The game's battle bound by name for a rig's life (TEST_ONLY_GameBind),
// lifted while the program's code runs.
class GameBattleBound {
public:
    GameBattleBound() : bound_(std::in_place) {}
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
            if (was_bound_) test_.bound_.emplace();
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
    std::optional<TEST_ONLY_GameBind> bound_;
};

}  // namespace battletest
