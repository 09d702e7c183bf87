// runner_output.h -- the pieces of the runner's output (runner.h gives the lines).
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "battle/battle_object.h"
#include "runner.h"

namespace HG_Net {
class Order;
}

namespace hgbattle {

// Nothing is bound for the runner's run, as for the program's: it reads the
// game's battle through the battle's face (bound while `read` runs), and
// what it changes outside the session goes through the battle's local door,
// handed the turn the battle holds, so that no clock moves.
void ReadGameBattle(const std::function<void()>& read);
template <class F>
auto ChangeGameBattle(F&& change) {
    Battle& battle = game_battle();
    const BattleTurn held = battle.state().handed;
    return battle.ApplyOrder(held, std::forward<F>(change));
}

// A hash as 16 hexadecimal digits.
std::string Hex(uint64_t h);
std::string BaseName(const std::string& path);
// The parts of the state walk a tick's hash covers.
bool TickPart(const char* part);
// The end of battle's bookkeeping in its order, then what it settled.
void PrintOutcome(const RunnerOptions& o, std::ostream& out);
// What the end of battle settled: the outcome, each man, the medals, the
// force written.
void PrintSettled(const RunnerOptions& o, std::ostream& out);
// One order as the log prints it: turn, class, player, group, then its own fields.
std::string DescribeOrder(const HG_Net::Order& o);
// "decisions states ..." and "rider_rounds ...".
std::string DecisionLine();
std::string RiderRoundsLine();

}  // namespace hgbattle
