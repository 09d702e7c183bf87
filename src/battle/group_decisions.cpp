// group_decisions.cpp -- the group's decision step: who threatens it, its
// six states with their orders, morale and sounds, and its answers to what
// its units report.
#include "battle/decisions.h"

#include <algorithm>

#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/group_orders.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/options.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "platform/msgbox.h"
#include "util/random_draws.h"
#include "world/math_helpers.h"
#include "battle/battle_local.h"

namespace {

// Per state 0..5: the time it holds before the next state step, and the
// sound kind that announces it (-1 none).
constexpr int32_t kDwell[6] = {15000, 15000, 15000, 15000, 15000, 3600000};
constexpr int kStateSound[6] = {17, 15, 18, 16, 19, -1};

using battle_local::TypeRow;

using battle_local::InPlay;

// Keeps the attacker's team only while the man who fired is still fit or wounded and his team slot
// is filled. Otherwise the team noted earlier stays, so a dead attacker does not wipe it out.
void NoteAttacker(full_group& g, const soldier& unit) {
    const soldier* a = unit.last_attacker;
    if (a && a->fit_or_wounded() && g_teams[a->team]) g.attacking_team = g_teams[a->team];
}

}  // namespace

int full_group::group_class() const {
    const int32_t* type = TypeRow(type_row);
    return type ? type[group_word::kGroupClass] : -1;
}

int full_group::type_class() const {
    const int32_t* type = TypeRow(type_row);
    return type ? type[group_word::kTypeClass] : -1;
}

// The order of the steps matters. The teams move first because the group's centre is the mean of
// theirs, and the threat's heading is measured from that centre. The state step comes before
// follow_orders, so a replan flag raised by a new state is acted on in the same turn.
void full_group::update(const BattleTurn& now) {
    // The teams, then the centre.
    for_each_team([](team& t) { t.update(); });
    update_centre();
    // An alert lapses after 30 s.
    if (decision_elapsed(now.game_time_ms, alert_time, 30000)) alerted = 0;
    // The strongest group firing at or targeted by the men.
    full_group* threat = nullptr;
    for_each_unit([&](soldier& u) {
        // A man counts only when he has both a last attacker and a first target; the loop below
        // dereferences the two without a further test.
        if (!u.fit_or_wounded() || !u.last_attacker || !u.targets[0].unit) return;
        for (const soldier* s : {u.last_attacker, u.targets[0].unit}) {
            full_group* g = g_groups[s->group];
            // The strict comparison keeps the first group met when two are equally strong.
            if (InPlay(g) && (!threat || g->strength_value > threat->strength_value)) threat = g;
        }
    });
    // Replaced on every update, also with null, so pick_target_group sees this turn's threat and
    // not an older one.
    threat_group = threat;
    // A threat standing on the centre gives no heading: it is kept.
    bool located = false;
    if (threat) {
        std::copy(threat->centre, threat->centre + 3, threat_position);
        located = true;
    } else if (attacking_team) {
        std::copy(attacking_team->centre, attacking_team->centre + 3, threat_position);
        located = true;
    }
    float direction[2];
    if (located && ground_direction(centre, threat_position, direction)) {
        // The flat direction above serves only as the test; the heading is taken from the full
        // difference of the two points.
        KitV3d v = {threat_position[0] - centre[0], threat_position[1] - centre[1], threat_position[2] - centre[2]};
        heading = GetHeading(&v);
    }
    // The group's counts.
    recount();
    // Its state, when due.
    if (orders.state_timer.Due(now.game_time_ms)) step_state(now.game_time_ms);
    // Its orders, unless it is out.
    if (out_state != 0 && out_state != 2) return;
    // A surrendered group still gets here, so that its replan flag and order-done mark are
    // cleared; the other out states have returned above.
    follow_orders(now);
}

// The state is set first because everything after it reads it: the target, the out state, the
// morale and the sound. When group_state_allows refuses the wanted state, the old one stays, but
// these steps still run for it and a replan is still asked for.
void full_group::step_state(uint32_t now_ms) {
    AIGroupOrderList& l = orders;
    // The next state where allowed, and a target group.
    const int s = next_state(now_ms);
    if (s != -1) {
        if (s >= 0 && s <= 5 && group_state_allows(l.state, s)) {
            if (l.state >= 0 && l.state <= 5) ++decision_counts().state_changes[l.state][s];
            l.previous_state = l.state;
            l.state = s;
        }
        pick_target_group();
        update_out_state();
        apply_state_morale();
        l.replan = 1;
        announce_state(l.state, l.previous_state);
    }
    // The new state's dwell.
    l.state_timer.interval = l.state >= 0 && l.state <= 5 ? kDwell[l.state] : kDwell[0];
    // The dwell is that of the state just entered, so the interval must be set before the reset.
    // States 0 to 4 are looked at again after 15 s, state 5 after an hour.
    l.state_timer.Reset(now_ms);
}

// The tests run from strongest to weakest: the final state, elimination, a lost vehicle, then
// morale. The first three also hold with morale off or in training. A group already in 3 or 4
// after losing its vehicle goes on to the morale part, where 3 can still become 4.
int full_group::next_state(uint32_t now_ms) {
    const int state = orders.state;
    // State 5 is the last.
    if (state == 5) return -1;
    // An eliminated group goes to it.
    if (out_state == 5) return 5;
    // A group out of its vehicle falls to 3, or 4 when cut off.
    if (out_state == 3 && state != 3 && state != 4) return is_cut_off() ? 4 : 3;
    // Morale moves the others, unless it is off.
    if ((g_options && g_options->morale_off) || (g_scenario && g_scenario->training)) return -1;
    switch (state) {
        case 0:
            if (!wants_to_fall_back()) return -1;
            // A second draw, made only when the first one let the group fall back. About 50 in
            // 1000 turn to state 2 instead of 1; with the 250 in 1000 of wants_to_fall_back that
            // is roughly 1.25 % of the steps that get as far as drawing.
            return counted_rand(DrawCounter::First) % 1000 < 50 ? 2 : 1;
        case 1:
            if (all_broken()) return is_cut_off() ? 4 : 3;
            return has_recovered(now_ms) ? 0 : -1;
        case 2:
            // State 2 lasts as long as its target is in play, whatever the men's morale; after
            // that the group recovers or falls back.
            if (InPlay(group_state::target(orders))) return -1;
            return has_recovered(now_ms) ? 0 : 1;
        case 3:
            return is_cut_off() ? 4 : -1;
        default:
            return -1;
    }
}

// Morale 6 is broken and lower numbers are better. The group goes on to the draw when no man is at
// 3 or lower, or when at least half the initial strength is broken. With strength 9 the half is 4:
// one man at 2 and three broken hold the group, a fourth broken man does not. The draw comes last,
// so a group held by these tests uses up no random number.
bool full_group::wants_to_fall_back() {
    if (!alerted) return false;
    int broken = 0;
    int lowest = 6;
    for_each_unit([&](soldier& u) {
        if (u.is_vehicle_unit()) return;
        if (u.morale_state == 6) ++broken;
        else lowest = std::min(lowest, u.morale_state);
    });
    if (lowest <= 3 && broken < initial_strength / 2) return false;
    return counted_rand(DrawCounter::First) % 1000 < 250;
}

// A group with no fit or wounded men left also counts as broken, since nobody contradicts it; the
// alert is needed in either case.
bool full_group::all_broken() const {
    bool broken = true;
    for_each_unit([&](soldier& u) {
        if (!u.is_vehicle_unit() && u.fit_or_wounded() && u.morale_state < 6) broken = false;
    });
    return broken && alerted;
}

// The update clears the alert flag after 30 s but leaves alert_time alone, so the longer wait of
// just over 60 s can be measured from the same moment. One man at morale 3 or better is enough.
bool full_group::has_recovered(uint32_t now_ms) const {
    if (alerted || !decision_elapsed(now_ms, alert_time, 60001) || !first_unit) return false;
    bool recovered = false;
    for_each_unit([&](soldier& u) {
        if (!u.is_vehicle_unit() && u.morale_state <= 3) recovered = true;
    });
    return recovered;
}

// Looks only at groups in play whose centre is within 20, the limit included. One friendly group
// in that circle outweighs any number of enemies, and without an enemy there the group is not cut
// off.
bool full_group::is_cut_off() const {
    if (!g_scenario) return false;
    bool enemy = false, friend_near = false;
    for (const full_group* g = g_scenario->group_list; g; g = g->next) {
        if (g == this || g->out_state != 0 || xz_distance(g->centre, centre) > 20) continue;
        if (g->side != side) enemy = true;
        else friend_near = true;
    }
    return enemy && !friend_near;
}

// Falls through three sources in turn: this turn's threat, the team noted as attacker, then the
// first target of a fit or wounded man. In state 0 the target stays -1.
void full_group::pick_target_group() {
    AIGroupOrderList& l = orders;
    l.target_group = -1;
    if (l.state <= 0 || l.state > 5) return;
    if (InPlay(threat_group)) {
        l.target_group = threat_group->index;
        return;
    }
    if (attacking_team && attacking_team->team_state == 0) {
        l.target_group = attacking_team->group;
        return;
    }
    bool found = false;
    for_each_unit([&](soldier& u) {
        const soldier* e = u.targets[0].unit;
        // for_each_unit cannot be left early, so the flag makes the remaining men pass and the
        // first match stands.
        if (found || !u.fit_or_wounded() || !e || !e->fit_or_wounded()) return;
        l.target_group = e->group;
        found = true;
    });
}

// The out states 3, 4 and 5 are kept. Otherwise the value follows the state, so a group that
// leaves state 4 is in play again.
void full_group::update_out_state() {
    if (out_state == 3 || out_state == 4 || out_state == 5) return;
    out_state = orders.state == 4 ? 2 : 0;
}

void full_group::apply_state_morale() {
    const int state = orders.state;
    if (state < 0 || state > 5) {
        platform::DebugPrintf("full_group::apply_state_morale() - Group state %d is outside 0..5.\n", state);
        return;
    }
    // Indexed by state. Coming back to 0 from state 2 leaves the men at 1 rather than 2.
    const int morale[6] = {orders.previous_state == 2 ? 1 : 2, 4, 0, 6, 6, 6};
    for_each_unit([&](soldier& u) {
        if (!u.fit_or_wounded()) return;
        // Falling back only lowers spirits: a man at 2 goes to 4, while one at 6 stays there
        // instead of being lifted.
        if (state == 1 && u.morale_state >= 4) return;
        u.set_morale_state(morale[state]);
    });
    if (state == 4) surrender();
}

void full_group::announce_state(int state, int previous) {
    if (state < 0 || state > 5 || (state == 0 && previous == 2) || kStateSound[state] < 0) return;
    play_kind_at_camera(kStateSound[state], side);
}

// Replaces the group's own order with the one its state calls for; follow_orders then executes it.
bool full_group::choose_state_order(const BattleTurn& now) {
    AIGroupOrderList& l = orders;
    l.own.clear();
    const int32_t value = turn_value(now);
    const int state = l.state;
    // Falling back and retreating start only away from the map's border.
    if ((state == 1 || state == 3) && g_map_grid && g_fine_influence && g_fine_influence->map_cells > 0) {
        // Map cells are divided down to influence cells, and the outermost ring counts as border.
        // With 8 map cells to one, column 37 falls in cell 4; in a grid 10 wide, cells 1 to 8 are
        // inside.
        const int x = g_map_grid->column_of(centre[0]) / g_fine_influence->map_cells;
        const int z = g_map_grid->row_of(centre[2]) / g_fine_influence->map_cells;
        if (x <= 0 || z <= 0 || x >= g_fine_influence->width - 1 || z >= g_fine_influence->height - 1)
            return set_default_order();
    }
    float direction[2] = {0.0f, 0.0f};
    float point[3];
    switch (state) {
        case 1:
        case 2: {
            const full_group* target = group_state::target(l);
            // With no target in play there is nothing to run from or charge at, so the group
            // defends, facing its last heading.
            if (!InPlay(target)) return l.own.set_defend(kOrderDefend, value, heading_degrees(heading), 100, 90);
            if (state == 2) return l.own.set_move(0, value, target->centre);
            // Straight away from the target; on its centre, nowhere.
            ground_direction(target->centre, centre, direction);
            step_along(centre, direction, 20.0f, point);
            return l.own.set_move(0, value, point);
        }
        case 3: {
            const full_group* target = group_state::target(l);
            // The target serves only to name the enemy side, so it need not be in play. The group
            // then steps 20 along that side's own direction of attack, away from where it comes.
            const int enemy = target ? target->side : HG_Battle::GetOtherSide(side);
            attack_vector_of_side(enemy, direction);
            step_along(centre, direction, 20.0f, point);
            return l.own.set_move(0, value, point);
        }
        case 4:
        case 5:
            return true;
        default:
            return set_default_order();
    }
}

// A replan is handled once and ends the call, so whether the new order is done is first asked on
// the next update. In state 0 the default order is set only when the group has list entries or an
// order of its own.
void full_group::follow_orders(const BattleTurn& now) {
    AIGroupOrderList& l = orders;
    if (l.replan) {
        if (l.state != 0) {
            if (out_state != 2) {
                choose_state_order(now);
                execute_own_order();
            }
            set_order_done(false);
        } else if (l.count > 0 || l.own.set) {
            set_default_order();
            execute_own_order();
        }
        l.replan = 0;
        return;
    }
    if (is_order_done()) on_order_done(now);
}

int full_group::handle_unit_event(team*, soldier& unit, int code) {
    const int answer = alerted ? UNIT_ACT_REST_AIM : UNIT_ACT_REST;
    // With infantry_only set, units of another kind are not waited for.
    auto someone_not_done = [this](bool infantry_only) {
        bool waiting = false;
        for_each_unit([&](soldier& u) {
            if (u.fit_or_wounded() && (!infantry_only || u.kind == 0) && !u.reported()) waiting = true;
        });
        return waiting;
    };
    switch (code) {
        case 0:
            // Infantry has finished only when each fit or wounded unit has reported; in a vehicle
            // group the report of one unit of kind 1 to 3 settles it.
            if (infantry_class()) {
                if (someone_not_done(false)) return answer;
                orders.order_done = 1;
            } else if (unit.kind >= 1 && unit.kind <= 3) {
                orders.order_done = 1;
            }
            return answer;
        case 1: {
            alerted = 1;
            alert_time = int32_t(decision_now());
            NoteAttacker(*this, unit);
            const int type = get_order_type(true);
            // Only order types 1 to 3 are interrupted to aim; under others the men are alerted but
            // carry on.
            if (type < 1 || type > 3) return -1;
            halt_units();
            return UNIT_ACT_AIM;
        }
        case 4:
        case 6:
            alerted = 1;
            alert_time = int32_t(decision_now());
            NoteAttacker(*this, unit);
            if (code == 6 && infantry_class() && unit.get_weapon_row(0) >= 0) hand_over_weapon(unit);
            return -1;
        case 9: {
            if (someone_not_done(true)) return answer;
            const int c = orders.current;
            const bool attacking = orders.list_active && c >= 0 && c < AIGroupOrderList::kCapacity &&
                                   c < orders.count && orders.entries[c].set &&
                                   orders.entries[c].type == kOrderAttackGroup && InPlay(group_state::target(orders));
            // An attack on a group is not over because the men have reported; it runs on while the
            // target is in play. The range tests on the current entry must come before it is
            // indexed.
            if (!attacking) orders.order_done = 1;
            return answer;
        }
        default:
            return -1;
    }
}

bool full_group::hand_over_weapon(soldier& unit) {
    // Only a crew weapon that is whole and not carried.
    weapon_instance* w = g_weapon_instances[unit.weapon_slots[0]];
    if (!w || w->tail[1] != 0 || (w->flags & (2 | 4))) return false;
    // The nearest unarmed man to take it.
    auto candidate = [&unit](const soldier& u) {
        return &u != &unit && u.fit_or_wounded() && u.condition != kSurrendered && !u.out_of_play &&
               u.get_weapon_row(0) < 0;
    };
    // Pass 0 the man's own team, pass 1 the whole group, which must beat
    // the nearest of pass 0; the first in list order wins a tie.
    auto nearest = [&](auto&& each, soldier* bound, int bound_distance, int* distance) {
        soldier* found = nullptr;
        each([&](soldier& u) {
            if (!candidate(u)) return;
            const int d = xz_distance(u.position, unit.position);
            // With a bound, only a man strictly nearer than it can be chosen.
            if (bound && d >= bound_distance) return;
            if (!found || d < *distance) {
                found = &u;
                *distance = d;
            }
        });
        return found;
    };
    const team* own = g_teams[unit.team];
    int d0 = 0, d1 = 0;
    soldier* best = nearest(
        [own](auto&& f) {
            for (soldier* u = own ? own->first_unit : nullptr; u; u = u->next(kTeamLink)) f(*u);
        },
        nullptr, 0, &d0);
    // A team mate within 10 is taken at once. With the nearest at 14, a man of another team at 9
    // gets the weapon; one at 12 beats the 14 but is dropped for being over 10, and one at 15 is
    // not considered.
    if (best && d0 > 10) {
        soldier* first = best;
        best = nearest([this](auto&& f) { for_each_unit(f); }, first, d0, &d1);
        if (best && d1 > 10) best = nullptr;
    } else if (!best) {
        best = nearest([this](auto&& f) { for_each_unit(f); }, nullptr, 0, &d1);
        if (best && d1 > 10) best = nullptr;
    }
    if (!best) return false;
    // He takes the weapon and its rounds; the giver his next weapon.
    best->weapon_slots[0] = w->index;
    unit.weapon_slots[0] = -1;
    // The rounds of slot 0 move with the weapon and replace what the taker had there, so none are
    // counted twice.
    for (int k = 0; k < kAmmoKinds; ++k) {
        best->ammo[0][k] = unit.ammo[0][k];
        unit.ammo[0][k] = 0;
    }
    best->preferred_slot = 0;
    const int next = g_weapon_instances[unit.weapon_slots[1]] ? 1 : g_weapon_instances[unit.weapon_slots[2]] ? 2 : 4;
    unit.forced_slot = unit.preferred_slot = next;
    unit.forced_kind = 0;
    // The weapon's own record must name the new holder too, to agree with the slots changed above.
    w->owner_unit = best->index;
    w->owner_team = best->team;
    ++decision_counts().hand_overs;
    return true;
}

// Passes the report to the group; -1, nothing to queue, when its slot is empty.
int team::handle_unit_event(soldier& unit, int code) {
    full_group* g = g_groups[group];
    return g ? g->handle_unit_event(this, unit, code) : -1;
}
