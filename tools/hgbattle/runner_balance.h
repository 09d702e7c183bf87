// runner_balance.h -- what a computer-against-computer battle did, in one
// line for the balance report (scripts/balance-report): who won and how,
// when it was decided, each side's losses and its first vehicle lost, and
// how many of its shots went at an enemy it had spotted.
//
//   balance scenario=S seed=N end=defeat|surrender|time|over|none winner=0|1|-1
//           ms=T men=A,B men_lost=A,B men_out=A,B vehicles=A,B vehicles_lost=A,B
//           first_vehicle_loss_ms=A,B all_vehicles_lost_ms=A,B shots=A,B seen_shots=A,B
//           hits=A,B hits_by_none=A,B [plain=SIDE:PLAY]
//
// men_out: of the men lost, those still fit or wounded, out of play (they
// gave up, or their group left the field). hits: the enemy men each side's
// fire wounded, downed or killed (a man hit twice counts twice).
// hits_by_none: the hits each side's men took from no man's fire: a support
// strike, burning ground, the end of a group whose vehicle was lost. plain: with --plain, the side a player's plain play
// gave its orders.
//
// A man is lost once he is neither fit nor wounded, or out of play; a
// vehicle (a gun too) once it is disabled. -1: no vehicle lost, no winner.
// Everything is read from the battle's state after each tick and from its
// report-only counts: nothing here feeds the battle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/records.h"
#include "runner.h"

namespace hgbattle {

class BalanceWatch {
public:
    // After each tick, with the game time it reached.
    void Tick(int64_t game_ms);
    // Before the end of battle's bookkeeping marks the beaten side's men lost.
    void End(const std::string& over, int64_t game_ms);
    // The result levels the bookkeeping gave each side (higher is better):
    // the winner of a battle no side lost outright.
    void Levels(const int levels_by_side[2]);
    std::string Line(const RunnerOptions& o) const;

private:
    struct Seen {
        int side = -1;
        bool lost = false;
    };
    std::vector<Seen> vehicles_ = std::vector<Seen>(kBattleRecords);
    int64_t first_loss_ms_[2] = {-1, -1};
    int64_t all_lost_ms_[2] = {-1, -1};
    std::string end_ = "none";
    int winner_ = -1;
    int64_t ms_ = 0;
    int men_[2] = {}, men_lost_[2] = {}, men_out_[2] = {}, vehicles_count_[2] = {}, vehicles_lost_[2] = {};
    int64_t shots_[2] = {}, seen_shots_[2] = {}, hits_[2] = {}, hits_by_none_[2] = {};
};

}  // namespace hgbattle
