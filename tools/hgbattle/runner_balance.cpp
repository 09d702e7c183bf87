// runner_balance.cpp -- the balance report's line of one battle.
#include "runner_balance.h"

#include <sstream>

#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "runner_output.h"

namespace hgbattle {
namespace {

// The per-side arrays here have two slots, so this check comes before a side is used as an index.
// It also rejects the -1 that stands for a side not yet known.
bool InSide(int side) { return side == 0 || side == 1; }

// A vehicle's side is read from the soldier in its crew_unit record. With no soldier there the
// answer is -1, and Tick asks again next time.
int SideOfVehicle(const vehicle& v) {
    const soldier* crew = g_soldiers[v.crew_unit];
    return crew ? crew->side : -1;
}

}  // namespace

void BalanceWatch::Tick(int64_t game_ms) {
    ReadGameBattle([&] {
        // Bought groups come in after the load: a vehicle is taken when first met.
        for (int i = 0; i < kBattleRecords; ++i) {
            const vehicle* v = g_vehicles[i];
            Seen& seen = vehicles_[size_t(i)];
            // An empty record leaves its Seen entry alone, so a side or loss already noted still
            // counts below.
            if (!v) continue;
            if (seen.side < 0) seen.side = SideOfVehicle(*v);
            if (seen.lost || !InSide(seen.side) || !v->disabled()) continue;
            seen.lost = true;
            // Only the first loss is kept, at the resolution of a tick. With losses at 1000, 4000
            // and 9000 ms among three vehicles, this holds 1000 and all_lost_ms_ becomes 9000.
            if (first_loss_ms_[seen.side] < 0) first_loss_ms_[seen.side] = game_ms;
        }
        int have[2] = {}, lost[2] = {};
        for (const Seen& v : vehicles_) {
            if (!InSide(v.side)) continue;
            ++have[v.side];
            lost[v.side] += v.lost;
        }
        // Without the have test, a side with no vehicles would match 0 == 0 and be reported as
        // having lost them all.
        for (int side = 0; side < 2; ++side)
            if (have[side] > 0 && lost[side] == have[side] && all_lost_ms_[side] < 0) all_lost_ms_[side] = game_ms;
    });
}

// Call this once per battle: the men and vehicle totals are added to, not reset, so a second call
// would double them.
void BalanceWatch::End(const std::string& over, int64_t game_ms) {
    ReadGameBattle([&] {
        Tick(game_ms);
        ms_ = game_ms;
        end_ = over.empty() ? "none" : over == "decided" ? "defeat" : over;
        const scenario* s = g_scenario;
        if (s && (over == "decided" || over == "surrender") && InSide(s->defeated_side)) {
            winner_ = 1 - s->defeated_side;
        }
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            if (!u || u->kind != 0 || !InSide(u->side)) continue;
            ++men_[u->side];
            // States 1 and 2 count as lost only when out of play; any other state counts
            // regardless. Hence men_out_ is a subset of men_lost_.
            if ((u->state != 1 && u->state != 2) || u->out_of_play) ++men_lost_[u->side];
            if ((u->state == 1 || u->state == 2) && u->out_of_play) ++men_out_[u->side];
        }
        for (const Seen& v : vehicles_) {
            if (!InSide(v.side)) continue;
            ++vehicles_count_[v.side];
            vehicles_lost_[v.side] += v.lost;
        }
        const DecisionCounts& c = decision_counts();
        for (int side = 0; side < 2; ++side) {
            shots_[side] = c.shots[side];
            seen_shots_[side] = c.shots_at_spotted[side];
            hits_[side] = c.hits[side];
            hits_by_none_[side] = c.hits_by_none[side];
        }
    });
}

void BalanceWatch::Levels(const int levels_by_side[2]) {
    // A winner set by End stands. Otherwise levels 2 and 4 give side 1, and equal levels leave -1.
    if (winner_ < 0 && levels_by_side[0] != levels_by_side[1]) winner_ = levels_by_side[0] > levels_by_side[1] ? 0 : 1;
}

std::string BalanceWatch::Line(const RunnerOptions& o) const {
    std::ostringstream line;
    const auto pair = [&line](const char* name, auto a, auto b) { line << " " << name << "=" << a << "," << b; };
    line << "balance scenario=" << o.scenario << " seed=" << o.seed << " end=" << end_ << " winner=" << winner_
         << " ms=" << ms_;
    pair("men", men_[0], men_[1]);
    pair("men_lost", men_lost_[0], men_lost_[1]);
    pair("men_out", men_out_[0], men_out_[1]);
    pair("vehicles", vehicles_count_[0], vehicles_count_[1]);
    pair("vehicles_lost", vehicles_lost_[0], vehicles_lost_[1]);
    pair("first_vehicle_loss_ms", first_loss_ms_[0], first_loss_ms_[1]);
    pair("all_vehicles_lost_ms", all_lost_ms_[0], all_lost_ms_[1]);
    pair("shots", shots_[0], shots_[1]);
    pair("seen_shots", seen_shots_[0], seen_shots_[1]);
    pair("hits", hits_[0], hits_[1]);
    pair("hits_by_none", hits_by_none_[0], hits_by_none_[1]);
    if (o.plain != RunnerOptions::Plain::Computer) {
        // Indexed by the value of Plain, so the names must follow its order; the test above keeps
        // "computer" from being printed.
        const char* plays[] = {"computer", "none", "defend", "assault", "march"};
        line << " plain=" << o.plain_side << ":" << plays[int(o.plain)];
        if (o.unbought) line << " unbought=1";
    }
    return line.str();
}

}  // namespace hgbattle
