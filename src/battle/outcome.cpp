// outcome.cpp -- what a battle did to the men: who is lost, what the fit
// learned, who gets a medal, and the losses the debriefing shows.
#include <algorithm>

#include "battle/bound_state.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "util/random_draws.h"
#include "battle/battle_local.h"

namespace {

using battle_local::kQuotaRows;
using battle_local::kMeritKinds;
constexpr int kWoundMedal = 5;

constexpr int32_t kMedalThresholds[kQuotaRows] = {50, 30, 20, 10, 5, 1, -999};
// Quotas of kinds 0..4, then the row's total (the same table the player's
// awarding uses).
constexpr int32_t kQuotaRowsTable[kQuotaRows][kMeritKinds + 1] = {
    {1, 1, 1, 2, 3, 8}, {0, 1, 1, 2, 3, 7}, {0, 0, 1, 1, 2, 4}, {0, 0, 0, 1, 2, 3},
    {0, 0, 0, 0, 2, 2}, {0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0},
};

// A crewman of a vehicle: the unit that stands for it or drives it.
using battle_local::is_crewman;

bool on_his_feet(const soldier& u) { return u.state >= kFit && u.state <= kDown; }

// Marks the man lost; a crewman takes every man after him in his group's
// list who is still on his feet with him.
void mark_lost(soldier& u) {
    u.out_of_play = 1;
    if (!is_crewman(u)) return;
    for (soldier* after = u.next(kGroupLink); after; after = after->next(kGroupLink))
        if (on_his_feet(*after)) after->out_of_play = 1;
}

// The vehicle is lost as its crew sees it: the vehicle code destroys it or
// its crew bails out.
bool vehicle_lost(const vehicle* v) { return v && (v->destroyed || v->abandoned); }

// The vehicle's main crewman is out of play, or its group surrendered.
bool vehicle_out(const vehicle& v) {
    const soldier* crew = g_soldiers[v.crew_unit];
    if (crew && crew->out_of_play) return true;
    const full_group* g = crew ? g_groups[crew->group] : nullptr;
    return g && g->out_state == 2;
}

// The group nearest to the unit among those in play other than its own.
const full_group* nearest_other_group(const soldier& u) {
    const full_group* nearest = nullptr;
    int best = 99999;
    for (int i = 0; i < kBattleRecords; ++i) {
        const full_group* g = g_groups[i];
        if (!g || g->out_state != 0 || g->index == u.group) continue;
        const int d = xz_distance(g->centre, u.position);
        if (d < best) {
            best = d;
            nearest = g;
        }
    }
    return nearest;
}

}  // namespace

void scenario::mark_lost_soldiers() {
    for (int side = 0; side <= 1; ++side) {
        const bool defeated = defeated_side == side;
        for (int i = 0; i < kBattleRecords; ++i) {
            soldier* u = g_soldiers[i];
            if (!u || u->side != side || u->rider || u->out_of_play) continue;
            if (!on_his_feet(*u) && !is_crewman(*u)) continue;
            if (defeated) {
                mark_lost(*u);
                continue;
            }
            if (!is_crewman(*u) || !vehicle_lost(u->own_vehicle())) continue;
            const full_group* nearest = nearest_other_group(*u);
            if (!nearest || nearest->side == side) continue;
            if (full_group* own = g_groups[u->group]) own->out_state = 2;
            mark_lost(*u);
        }
    }
}

void scenario::apply_experience() {
    for (int i = 0; i < kBattleRecords; ++i) {
        soldier* u = g_soldiers[i];
        if (!u || u->kind != 0 || !on_his_feet(*u) || u->out_of_play) continue;
        int32_t* c = u->facts.counters;
        int32_t* skill = u->facts.skills;
        const int e = (c[3] + c[4]) * 3 + (c[2] + c[1] + c[0] + 5) * 10;
        // Skills 3, 6 and 7 of the seven.
        u->skill_gains[0] = (1000 - skill[2]) * e / 1000;
        skill[2] += u->skill_gains[0];
        u->skill_gains[1] = (1000 - skill[5]) * (e / 2) / 1000;
        skill[5] += u->skill_gains[1];
        u->skill_gains[2] = (1000 - skill[6]) * (e / 2) / 1000;
        skill[6] += u->skill_gains[2];
    }
}

bool scenario::award_medals(int side, int level, bool player_awards) {
    // The wounded, downed and dead get the wound medal.
    int fit = 0, wounded = 0;
    for (int i = 0; i < kBattleRecords; ++i) {
        soldier* u = g_soldiers[i];
        if (!u || u->side != side || u->kind != 0) continue;
        if (u->state >= kWounded && u->state <= kDead) {
            u->add_award(kWoundMedal);
            ++wounded;
        } else {
            ++fit;
        }
    }
    // The quota row by the result level and the fit men.
    int divisor = 5;
    switch (level) {
    case 1: divisor = 4; break;
    case 2: divisor = 3; break;
    case 3: divisor = 2; break;
    case 4: divisor = 1; break;
    default: break;
    }
    int row = kQuotaRows - 1;
    for (int r = 0; r < kQuotaRows; ++r) {
        if (fit / divisor >= kMedalThresholds[r]) {
            row = r;
            break;
        }
    }
    // A player gives his side's medals himself, from the row's quota.
    if (player_awards) return set_medal(side, -1, row, true);
    // The row is the table's: a copy runs down.
    int32_t quota[kMeritKinds];
    for (int k = 0; k < kMeritKinds; ++k) quota[k] = kQuotaRowsTable[row][k];
    const int to_award = std::min(fit + wounded, int(kQuotaRowsTable[row][kMeritKinds]));
    bool has_medal[kBattleRecords] = {};
    for (int n = 0; n < to_award; ++n) {
        soldier* winner = nullptr;
        int best = 0;
        for (int i = 0; i < kBattleRecords; ++i) {
            soldier* u = g_soldiers[i];
            if (!u || u->side != side || u->kind != 0 || has_medal[i]) continue;
            const int32_t* c = u->facts.counters;
            const int score = c[3] + c[0] * 5 + counted_rand(DrawCounter::First) % 10 + (c[1] + c[2]) * 3 + c[4] * 4;
            if (!winner || score > best) {
                winner = u;
                best = score;
            }
        }
        if (!winner) break;
        has_medal[winner->index] = true;
        for (int k = 0; k < kMeritKinds; ++k) {
            if (quota[k] > 0) {
                winner->add_award(k);
                --quota[k];
                break;
            }
        }
    }
    return true;
}

int32_t scenario::count_losses(int side, int type) const {
    int32_t lost = 0;
    if (type == 0) {
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            if (u && u->side == side && u->kind == 0 && (!on_his_feet(*u) || u->out_of_play)) ++lost;
        }
        return lost;
    }
    if (type < 1 || type > 3) return -1;
    const int kind = type == 1 ? 1 : 2;
    for (int i = 0; i < kBattleRecords; ++i) {
        const vehicle* v = g_vehicles[i];
        const soldier* crew = v ? g_soldiers[v->crew_unit] : nullptr;
        if (!crew || crew->side != side || v->kind != kind) continue;
        if (v->abandoned || vehicle_out(*v)) ++lost;
    }
    return lost;
}
