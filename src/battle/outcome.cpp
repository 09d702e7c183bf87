// outcome.cpp -- what a battle did to the men: who is lost, what the fit
// learned, who gets a medal, and the losses the debriefing shows.
#include <algorithm>

#include "battle/battle_end.h"
#include "battle/battle_object.h"
#include "battle/influence.h"
#include "battle/bound_state.h"
#include "battle/options.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/strategic_link.h"
#include "battle/victory_flags.h"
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


// Whether `side` holds every victory location: the fine influence grid's
// owner of each location's cell is the side. The grid, not the flags'
// holders, which change only while the clock runs; with no location every
// side holds them all.
bool holds_every_location(int side) {
    if (!g_victory_locations) return true;
    for (const victory_location& l : g_victory_locations->locations) {
        if (l.influence_cell < 0) continue;
        const InfluenceCell* c = g_fine_influence ? g_fine_influence->at(l.influence_cell) : nullptr;
        if (!c || c->owner != side) return false;
    }
    return true;
}

// The victory hold as the step leaves it at `at`: it runs while one side
// holds every location, from the first step that finds them held; true once
// it has run out. Only after the start: deployment holds nothing.
bool hold_run_out(scenario& s, uint32_t at) {
    int held_by = -1;
    if (s.victory_hold && s.started) {
        if (holds_every_location(0)) held_by = 0;
        else if (holds_every_location(1)) held_by = 1;
    }
    if (held_by != 0 && held_by != 1) {
        s.hold_running = 0;
        return false;
    }
    if (!s.hold_running) {
        s.hold_running = 1;
        s.hold_ends_ms = at + kVictoryHoldMs;
    }
    return at >= s.hold_ends_ms;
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

// ---------------------------------------------------------------- the end of play

const char* play_end_name(PlayEnd why) {
    switch (why) {
    case PlayEnd::Decided: return "decided";
    case PlayEnd::Surrender: return "surrender";
    case PlayEnd::Time: return "time";
    case PlayEnd::Hold: return "hold";
    case PlayEnd::None: break;
    }
    return "";
}

namespace {

// What the end is settled on, as the battle stands when play ends: the
// computer's map goes on refreshing its holders afterwards, and each machine
// settles at its own turn.
std::vector<PlayerTally> end_tallies() {
    std::vector<PlayerTally> tallies;
    HG_Battle::CPlayerManager* roster = HG_Battle::g_player_manager;
    if (!roster) return tallies;
    StrategicLink* link = GetStrategicLink();
    for (int p = 0; p < roster->GetNumPlayers(); ++p) {
        PlayerTally t;
        t.side = roster->GetPlayerSide(p);
        t.victory_points = link ? link->VictoryPoints(t.side) : 0;
        t.force_value = link ? link->ForceValue(p) : 0;
        t.experience = g_options ? g_options->GetExperience(t.side) : -1;
        tallies.push_back(t);
    }
    return tallies;
}

void end_play(BattleState& b, scenario& s, PlayEnd why, uint32_t at) {
    s.end_battle();
    s.hold_running = 0;
    // The machines reach their debriefings turns apart: whatever still
    // stepped would count a loss on one of them alone.
    b.play_ended = true;
    b.play_ended_ms = at;
    b.play_end = why;
    b.end_tallies = end_tallies();
}

}  // namespace

bool end_play_if_over(const BattleTurn& now) {
    BattleState& b = bound_battle().state();
    if (b.play_ended) return true;
    scenario* s = g_scenario;
    if (!s) return false;
    const uint32_t at = now.game_time_ms;
    // The hold counts on every step, whatever else ends play.
    PlayEnd why = hold_run_out(*s, at) ? PlayEnd::Hold : PlayEnd::None;
    if (why == PlayEnd::None && s->decided) why = PlayEnd::Decided;
    if (why == PlayEnd::None && s->defeated_side >= 0) why = PlayEnd::Surrender;
    if (why == PlayEnd::None) return false;
    end_play(b, *s, why, at);
    return true;
}

bool end_play_at_time_limit(const BattleTurn& now) {
    BattleState& b = bound_battle().state();
    if (b.play_ended) return true;
    scenario* s = g_scenario;
    if (!s || s->time_limit_ms < 0 || int64_t(now.game_time_ms) < int64_t(s->time_limit_ms)) return false;
    end_play(b, *s, PlayEnd::Time, now.game_time_ms);
    return true;
}

void settle_result_levels(const std::vector<PlayerTally>& players, int defeated_side, std::vector<int>& levels) {
    const size_t n = players.size();
    levels.resize(n, -1);
    if (defeated_side >= 0) {
        for (size_t p = 0; p < n; ++p) levels[p] = players[p].side == defeated_side ? 0 : 4;
        return;
    }
    std::vector<int32_t> scores;
    for (const PlayerTally& t : players) {
        int32_t points = t.victory_points * 50;
        int32_t force = t.force_value;
        if (t.experience == 0 || t.experience == 2) {
            const float scale = t.experience == 0 ? 1.25f : 0.75f;
            points = int32_t(float(points) * scale);
            force = int32_t(float(force) * scale);
        }
        scores.push_back(points + force);
    }
    int leader = -1;
    int32_t best = 0;
    for (size_t p = 0; p < n; ++p) {
        if (scores[p] > best) {
            best = scores[p];
            leader = int(p);
        }
    }
    if (leader < 0) {
        // No score above 0: a level never set would index the debriefing's
        // texts and videos at -1; nobody won, nobody lost.
        for (int& level : levels)
            if (level < 0) level = 2;
        return;
    }
    if (n == 2) {
        const size_t other = 1 - size_t(leader);
        const float ratio = float(scores[other]) / float(scores[size_t(leader)]);
        int lead = 2, trail = 2;
        if (ratio < 0.5f) lead = 4, trail = 0;
        else if (ratio < 0.9f) lead = 3, trail = 1;
        levels[size_t(leader)] = lead;
        levels[other] = trail;
    }
}
