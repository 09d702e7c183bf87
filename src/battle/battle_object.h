// battle_object.h -- the battle: the object that owns one battle's lockstep
// state (its BattleState, battle_state.h), and its doors.
//
// Everything two machines must compute alike lives in a Battle: the turn and
// game time it was handed, its clocks, its counts. A battle is changed
// through its doors (load, step, apply an order, the session's start, pause,
// resume and surrender, the end's bookkeeping, the host's final states, a
// medal, this machine's local view, a burst's crater and debris, the names'
// marks the databases' load clears, end) and
// read through its face (battle_view.h) or its walk. The computer player
// reads it through the face and changes it only by the orders it posts.
// Starting a battle builds a fresh object, so a second battle never runs on
// the first one's leftovers.
//
// The battle's routines are free functions that predate the object (unit_tick,
// the scheduler, the spotting pass ...). They reach the battle being computed
// through one binding, `bound_battle()`: each door, and the face's Read,
// binds its own object for the time it runs and restores the binding before
// it returns, so two battles can be stepped side by side in one process.
// Nobody else binds: `BoundBattle` is private to the doors and the face, so
// a reader outside the battle (the session's digest, dump, a group's owner)
// goes through the face, and a writer through a door. The program and the
// runner bind nothing for their life; the tests set up and read the battle
// through a door or the face for a statement or a few (the one exception
// left, TEST_ONLY_GameBind in tests/battle/game_battle_bound.h, serves the
// presentation rigs' reads between the program's steps). Where nothing is
// bound, a stand-in reached is a forgotten bind, which the debug build stops
// at (the release build plays on with the game's battle).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_end.h"
#include "battle/battle_state.h"
#include "battle/battle_turn.h"
#include "util/hgstring.h"

struct unit_order;

// One man's final state as the host sends it with its end: his five
// counters in the order the man keeps them, his state and whether he is
// out of play.
struct FinalUnitState {
    uint8_t counters[5] = {};
    uint8_t state = 0;
    uint8_t lost = 0;
};

class Battle {
public:
    // A fresh battle that was handed `now` (nothing loaded).
    explicit Battle(const BattleTurn& now = {});
    ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // The doors. Each binds this battle while it runs.
    //
    // Load: the scenario `name` with its world (false and the reason when
    // it finds none), or the map screen's world and grids alone.
    bool Load(const HG_Util::String& name, std::string* failure, const BattleTurn& now);
    bool LoadMap(std::string* failure, const BattleTurn& now);
    // One game tick, the fires last.
    void Step(const BattleTurn& now);
    // An executed order of the session; false when the battle refuses it.
    bool ApplyOrder(const unit_order& order, const BattleTurn& now);
    // A local player's order told to the battle directly (the debug orders
    // and the runner's direct lines, never in a network game): `order` runs
    // with this battle bound and handed `now`.
    template <class F>
    auto ApplyOrder(const BattleTurn& now, F&& order);
    // The session's start, pause, resume and surrender, each an executed
    // event of the session. They are handed no turn: they read no time,
    // and the turn the battle was last handed stays the step's. Each is
    // false when no battle is loaded, and changes nothing then.
    //
    // Start: play begins, ended by `time_limit_ms` of game time (-1: none)
    // and, with `victory_hold`, by one side's hold of every victory location.
    bool Start(int32_t time_limit_ms, bool victory_hold);
    // The battle's clock stops; resumed, it runs again if play has begun
    // and not ended.
    bool Pause();
    bool Resume();
    // The surrendering player's `side` is defeated.
    bool Surrender(int side);
    // The end's bookkeeping, once a battle, where the end-of-battle event
    // executes (after a client took the host's final states): the lost men
    // are marked, the fit learn, an operation's survivors are stored, each
    // player's result level is settled afresh from the tallies the step
    // that ended play took, and the medals handed out. Nothing while play
    // goes on. The debriefing reads what it leaves.
    void Finish(const BattleTurn& now);
    // A client's end: the host's final states, slot by slot, written over
    // this battle's men, only once its play has ended (false before, and
    // nothing is written). A state outside fit..dead leaves the man's own.
    bool TakeFinalStates(const std::vector<FinalUnitState>& states, const BattleTurn& now);
    // A medal another machine's player gave a man of `side`, from the
    // side's quota; false when the man is not of that side, the kind is
    // none or the quota has none left.
    bool AwardMedal(int side, int soldier_index, int medal, const BattleTurn& now);
    // This machine's own view of the battle after a tick of `tick_ms`: the
    // buildings' cutaway, the flag each victory location shows, the debris'
    // models. None of it is walked or read by the step, and no turn is
    // handed: two machines may differ here and stay in step.
    void UpdateLocalView(int32_t tick_ms);
    // What a burst of the world's effects leaves as it ages in the world's
    // tick, outside the step: its crater (the craters' table, walked) and
    // its debris (this machine's models). Handed no turn; neither reads one.
    void LeaveCrater(const float at[3], int kind, float heading, float size, bool blast);
    void SpawnDebris(const float at[3], float size, int kind, int variant);
    // The databases' load: the lists of names are read anew, so no name
    // of them is marked as one a man of this battle carries.
    void ClearNameMarks();
    // The end: everything the battle holds is let go; `now` is the
    // session's turn and game time (what the unload hands the computer
    // player).
    void End(const BattleTurn& now);
    // The whole state in walk order; `session` is the caller's turn and
    // game time (the walk's first part).
    void Walk(BattleStateVisitor& visitor, const BattleTurn& session);
    // The walk digested by part (digest_battle of this battle).
    BattleDigest Digest(const BattleTurn& session);

    BattleState& state() { return *state_; }
    const BattleState& state() const { return *state_; }

private:
    friend class BoundBattle;
    // A load that found no world is undone (End) and its reason handed on.
    bool FinishLoad(std::string* failure);
    // The generators move between the process's and the battle's own copy
    // as the binding changes.
    void TakeGenerators();
    void LeaveGenerators();
    std::unique_ptr<BattleState> state_;
};

namespace battletest {
class TEST_ONLY_GameBind;
}

// Binds a battle as the one being computed for the scope's life and
// restores the one bound before. Only the doors and the face bind (and the
// tests' one exception, which binds the game's battle by name).
class BoundBattle {
public:
    ~BoundBattle();
    BoundBattle(const BoundBattle&) = delete;
    BoundBattle& operator=(const BoundBattle&) = delete;

private:
    friend class Battle;
    friend class BattleView;
    friend class battletest::TEST_ONLY_GameBind;
    explicit BoundBattle(Battle& battle);
    static void Rebind(Battle* to);
    Battle* previous_;
    // The one bound before was the game's battle, which a start may have
    // replaced meanwhile: the scope gives back the game's battle of then.
    bool previous_was_game_;
};

// The battle being computed: the one a door (or the face's Read) bound. With
// none bound the debug build aborts, the release build gives the game's.
Battle& bound_battle();
// The bound battle inside a door, else, by name, the game's: for the few
// readers that serve both (the face).
Battle& bound_or_game_battle();
// The game's battle: the one the program plays and shows.
Battle& game_battle();
// Replaces the game's battle with a fresh one handed `now` (the start of a
// battle, or a test's fresh process) and returns it.
Battle& start_game_battle(const BattleTurn& now = {});

template <class F>
auto Battle::ApplyOrder(const BattleTurn& now, F&& order) {
    BoundBattle bound(*this);
    state_->handed = now;
    return order();
}
