// unit_decisions.cpp -- the unit's own decision step: danger and
// ammunition, morale, its orders, targets and fire, area fire, stance and
// a vehicle's hatches.
#include "battle/decisions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/bound_state.h"
#include "battle/group_orders.h"
#include "battle/influence.h"
#include "battle/options.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/spotting.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "util/random_draws.h"
#include "world/math_helpers.h"
#include "battle/battle_local.h"

namespace {

// Per mille tables by morale state 0..6, rank 0..7 and group class 0..3.
constexpr int kRecoveryChance[7] = {0, 5, 10, 100, 100, 50, 50};
// 1000 leaves the threshold as it is; class 0 halves it and class 3 raises it by half.
constexpr int kClassMoraleFactor[4] = {500, 750, 1000, 1500};
constexpr int kLeadershipBonus[8] = {0, 100, 150, 200, 250, 300, 350, 400};
constexpr int kLeadershipRadius[8] = {0, 10, 20, 30, 40, 50, 60, 70};
// By the target group's class + 4 x the unit's group class.
constexpr int kTargetBonus[16] = {5, 7, 5, 3, 3, 5, 7, 10, 3, 7, 7, 7, 5, 8, 5, 7};

// A value from a table by index; outside it `fallback`, with a diagnostic.
template <size_t N>
int Lookup(const int (&table)[N], int i, int fallback, const char* what) {
    // The lower bound is tested first, and N is turned into an int so that a negative index is not
    // compared as a huge unsigned number.
    if (i >= 0 && i < int(N)) return table[i];
    platform::DebugPrintf("soldier::decision_step() - %s %d is outside its table.\n", what, i);
    return fallback;
}

// The weapon id sets the stance and fire choices go by.
enum WeaponSet { kSetNone, kSetA, kSetB, kSetC, kSetD, kSetE, kSetF };

// An id in none of the lists gives kSetNone, which choose_stance() treats as "decide by cover and
// danger" rather than as an error.
WeaponSet SetOfId(int id) {
    switch (id) {
        case 1021: case 12034: case 12035: case 12036: return kSetA;
        case 1014: case 12015: case 12016: case 12017: case 12018: case 12019: case 12020: return kSetB;
        case 1015: case 1016: case 12021: case 12022: return kSetC;
        case 1017: case 12027: case 12028: case 12029: case 12030: return kSetD;
        case 12023: case 12024: case 12025: return kSetE;
        case 1018: case 1019: case 12031: case 12032: return kSetF;
        default: return kSetNone;
    }
}

WeaponSet SetOfRow(int row) { return row >= 0 ? SetOfId(weapon_word_of(row, weapon_word::kId)) : kSetNone; }

bool Alive(const soldier* u) { return u && u->fit_or_wounded(); }

// Null for an index outside the scenario's groups or when no scenario is loaded, so a result has
// to be tested before use.
full_group* GroupAt(int i) { return g_scenario && i >= 0 && i < g_scenario->group_count ? g_groups[i] : nullptr; }

using battle_local::InPlay;

// Aiming, firing or fighting hand to hand, now or queued.
bool Engaged(const soldier& u) {
    return u.has_action(UNIT_ACT_AIM) || u.has_action(UNIT_ACT_FIRE) || u.has_action(UNIT_ACT_H2H);
}

// The remainder keeps the sign of d, so both ends need a correction. A difference of 340 becomes
// -20 and one of -340 becomes 20; the result lies within -180..180.
int WrapDegrees(int d) {
    d %= 360;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Whether a target at ground vector (x, z) from a man facing `heading` lies
// surely inside (1) or surely outside (-1) the arc of the whole-degree test,
// 0 when only the test can tell. Each whole-degree heading is off the true
// one by less than a degree, so their wrapped difference is within 2 degrees
// of the true angle; a margin of 2.5 leaves room for the rounding of the
// angle's own work.
// The facing and the arc's bounds SurelyInArc reads, worked out once for a
// heading and arc: a man's target search asks for them target after target.
struct ArcBounds {
    float heading = 0.0f;
    int arc = 0;
    // False until the first call, so the zero heading and arc above are not taken for a worked-out
    // entry.
    bool set = false;
    double sin_h = 0.0, cos_h = 0.0;
    bool all_inside = false, has_inside = false, has_outside = false;
    double cos_inside = 0.0, cos_outside = 0.0;
};

const ArcBounds& BoundsOf(float heading, int arc) {
    static ArcBounds b;
    if (b.set && b.arc == arc && std::memcmp(&b.heading, &heading, sizeof heading) == 0) return b;
    b.set = true;
    b.heading = heading;
    b.arc = arc;
    b.sin_h = hgm::sin(double(heading));
    b.cos_h = hgm::cos(double(heading));
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    // An arc of 90 gives 87.5 and 92.5 degrees. From an arc of 183 up every direction is surely
    // inside; from 178 up no direction is surely outside; up to 2 none is surely inside. The three
    // flags record these cases, and the cosines are worked out only where they mean something.
    const double inside = double(arc) - 2.5, outside = double(arc) + 2.5;
    b.all_inside = inside >= 180.0;
    b.has_inside = inside > 0.0;
    b.cos_inside = b.has_inside && !b.all_inside ? hgm::cos(inside * kDegree) : 0.0;
    b.has_outside = outside < 180.0;
    b.cos_outside = b.has_outside ? hgm::cos(outside * kDegree) : 0.0;
    return b;
}

int SurelyInArc(float heading, float x, float z, int arc) {
    // The negated comparison also turns away a heading that is not a number. An answer of 0 sends
    // the caller on to the whole-degree test, so giving up here costs time and not correctness.
    if (!sight_shortcuts() || !(std::fabs(heading) <= 1000.0f)) return 0;
    const double flat = std::sqrt(double(x) * x + double(z) * z);
    // A target exactly on the man has no direction, and the division below needs a length above
    // zero.
    if (!(flat > 0.0)) return 0;
    const ArcBounds& b = BoundsOf(heading, arc);
    if (b.all_inside) return 1;
    // The dot product of the facing (sin h, -cos h) with the target vector, divided by its length,
    // is the cosine of the angle between them. A larger cosine means a smaller angle, hence
    // "greater" for inside and "less" for outside, without an arc cosine per target.
    const double c = (double(x) * b.sin_h - double(z) * b.cos_h) / flat;
    if (b.has_inside && c > b.cos_inside) return 1;
    if (b.has_outside && c < b.cos_outside) return -1;
    return 0;
}

// The total of ammunition kinds 0, 1, 2 and 4 of a slot.
int SlotTotal(const soldier& u, int slot) { return u.ammo[slot][0] + u.ammo[slot][1] + u.ammo[slot][2] + u.ammo[slot][4]; }

// Moves up to what `to` lacks of its initial amount from `from`.
void TopUp(soldier& to, int to_slot, soldier& from, int from_slot, int kind, bool& gave) {
    // With an initial 30 rounds and 12 left the lack is 18; a giver holding 10 hands over all 10.
    // Both clamps at zero keep a surplus or a negative count from moving rounds the wrong way.
    const int lack = std::max(to.initial_ammo[to_slot][kind] - to.ammo[to_slot][kind], 0);
    const int give = std::min(std::max(from.ammo[from_slot][kind], 0), lack);
    if (give <= 0) return;
    to.ammo[to_slot][kind] += give;
    from.ammo[from_slot][kind] -= give;
    // Set but never cleared here, so one flag can gather the outcome of many calls.
    gave = true;
}

}  // namespace

// One step of the unit. The status comes first because the morale roll and the stance read the
// danger it stores. Orders follow morale, and the stance follows orders so that it sees the
// actions they have just queued. The unit's condition is tested again before each stage.
void soldier::decision_step(const BattleTurn& now) {
    const uint32_t now_ms = now.game_time_ms;
    // Wounds, danger and ammunition.
    if (fit_or_wounded()) refresh_status(now_ms);
    // Morale and orders, for a unit still in the fight.
    if (fit_or_wounded() && !out_of_play) {
        if (morale_timer.Due(now_ms)) update_morale(now_ms);
        carry_out_orders(now);
        update_stance_timer(now_ms);
    }
    // A cell asked to be checked is.
    if (cell_check) {
        if (fit_or_wounded() && !rider) check_cell();
        // The request is dropped even when the unit was riding or no longer fit, so it does not
        // wait for a later step.
        cell_check = 0;
    }
}

void soldier::refresh_status(uint32_t now_ms) {
    // Without an influence map, a side of 0 or 1 or a cell, danger keeps its last value.
    if (g_fine_influence && (side == 0 || side == 1))
        if (const InfluenceCell* c = g_fine_influence->at(influence_cell)) danger = c->danger[side];
    check_ammunition(now_ms);
    // score_target() takes points off a target whose attackers count is above zero; clearing the
    // count every 120 s lets that penalty lapse.
    if (attackers_timer.Due(now_ms)) {
        attackers = 0;
        attackers_timer.interval = 120000;
        attackers_timer.Reset(now_ms);
    }
}

// Watches the preferred slot only. ammo_low and ammo_empty work as latches: each sound plays when
// its flag goes up, and here the flags come down only after a successful share.
void soldier::check_ammunition(uint32_t now_ms) {
    const int slot = preferred_slot;
    if (slot < 0 || slot >= kWeaponSlots) return;
    const weapon_instance* w = g_weapon_instances[weapon_slots[slot]];
    if (!w || w->load_average <= 0) return;
    const int mark = w->load_average;
    const bool loaded = (w->flags & kWeaponLoaded) != 0;
    // Short of rounds: a comrade may share his.
    if ((ammo_low || mark >= SlotTotal(*this, slot)) && share_ammunition(now_ms)) {
        const int total = SlotTotal(*this, slot);
        // Low means a total at or below the weapon's load_average. With a load_average of 8, a
        // share that brings the total to 8 leaves the flag up and one that brings it to 9 clears
        // it.
        if (mark < total) ammo_low = 0;
        if (total != 0 || loaded) ammo_empty = 0;
    }
    // Counted again, since sharing may just have added rounds.
    const int total = SlotTotal(*this, slot);
    // Low on ammunition, said once.
    if (!ammo_low && mark >= total) {
        ammo_low = 1;
        play_kind_at_camera(11, side);
    }
    // Out of ammunition, said once.
    if (!ammo_empty && total == 0 && !loaded) {
        ammo_empty = 1;
        play_kind_at_camera(12, side);
    }
}

// Refills this man from men of his side who are neither fit nor wounded any more; those still fit
// or wounded are passed over as givers. It works only while his group's order is to defend, and
// returns whether anything changed hands.
bool soldier::share_ammunition(uint32_t now_ms) {
    const full_group* g = GroupAt(group);
    if (!g || const_cast<full_group*>(g)->get_order_type(false) != kOrderDefend) return false;
    // The timer is restarted only after a full search, so a call refused here does not use up the
    // next chance.
    if (kind != 0 || rider || !ammo_timer.Due(now_ms) || !g_scenario) return false;
    bool gave = false;
    for (soldier* d = g_scenario->unit_list; d; d = d->next(kScenarioLink)) {
        if (d == this || d->side != side || d->kind != 0 || d->rider || d->fit_or_wounded()) continue;
        if (xz_distance(position, d->position) > 9) continue;
        for (int slot = 0; slot < kWeaponSlots; ++slot) {
            const weapon_instance* w = g_weapon_instances[weapon_slots[slot]];
            if (!w || (w->flags & (2 | 4))) continue;
            for (int ds = 0; ds < kWeaponSlots; ++ds) {
                const weapon_instance* dw = g_weapon_instances[d->weapon_slots[ds]];
                // Rounds pass only between weapons of the same row, whatever slots they are in.
                // The grenade slot below is topped up without such a match.
                if (!dw || dw->weapon_row != w->weapon_row) continue;
                for (int k = 0; k < kAmmoKinds; ++k) TopUp(*this, slot, *d, ds, k, gave);
            }
        }
        for (int k = 0; k < kAmmoKinds; ++k) TopUp(*this, kGrenadeSlot, *d, kGrenadeSlot, k, gave);
    }
    // The wait of 120 s follows an empty-handed search as well, which keeps the walk over the unit
    // list rare.
    ammo_timer.interval = 120000;
    ammo_timer.Reset(now_ms);
    if (gave) ++decision_counts().shares;
    return gave;
}

void soldier::update_morale(uint32_t now_ms) {
    const full_group* g = GroupAt(group);
    // Only infantry of a group not in a fixed state.
    if (!(g && g->orders.state != 0 && g->orders.state != 1) && kind == 0) {
        // Out of play: the lowest morale; else a morale roll.
        if (out_of_play) {
            if (morale_state != 6) set_morale_state(6);
        } else if (!(g_options && g_options->morale_off) && !(g_scenario && g_scenario->training)) {
            // 2.1 The highest-ranking leader in reach.
            int lead = 0, highest = 0;
            // The unit itself is not left out, so a ranked man counts as his own leader at
            // distance 0.
            for (int i = 0; i < kBattleRecords; ++i) {
                const soldier* u = g_soldiers[i];
                // Equal and lower ranks are skipped, and as the search starts from 0 a man of rank
                // 0 never leads. A higher rank out of reach does not displace a lower one in
                // reach, because `highest` changes only inside the radius test.
                if (!u || !u->fit_or_wounded() || u->kind != 0 || u->side != side || u->facts.rank <= highest) continue;
                const int r = u->facts.rank;
                if (xz_distance(u->position, position) <= Lookup(kLeadershipRadius, r, 0, "Rank")) {
                    lead = Lookup(kLeadershipBonus, r, 0, "Rank");
                    highest = r;
                }
            }
            // The roll against the threshold: worse, or a chance to recover.
            const int r1 = counted_rand(DrawCounter::First);
            const int r2 = counted_rand(DrawCounter::First);
            const int threshold = morale_threshold;
            const int base = lead > 0 ? threshold * (lead + 1000) / 1000 : threshold;
            const int factor = Lookup(kClassMoraleFactor, g ? g->group_class() : -1, 1000, "Group class");
            // With threshold 500, a leader of rank 3 (200) and class 1 (750), base is 600 and its
            // share 450. Draws of 120 and 40 and a danger of 100 give 430, above half the
            // threshold, so recovery is tried. A danger of 700 gives -170 and morale drops one
            // state. Values from 0 to 250 change nothing.
            const int v = base * factor / 1000 + r2 % 200 - danger - r1 % 200;
            int next = morale_state;
            if (v < 0) {
                next = std::min(morale_state + 1, 6);
            } else if (v > threshold / 2) {
                int chance = Lookup(kRecoveryChance, morale_state, 0, "Morale state");
                // Integer halves: a rider's 5 per mille in state 1 becomes 2, and the 10 in state
                // 2 becomes 5.
                if (rider && morale_state <= 2) chance /= 2;
                if (counted_rand(DrawCounter::First) % 1000 < chance) next = std::max(morale_state - 1, 0);
            }
            if (next != morale_state) set_morale_state(next);
        }
    }
    // The next check in 10 s.
    morale_timer.interval = 10000;
    // Restarted even when the roll was skipped, so a unit in a fixed group is looked at no more
    // often than the others.
    morale_timer.Reset(now_ms);
}

// Runs in a fixed order: take up the group's move, watch the unit's own move, carry out an attack,
// clear what is finished, fall back to a defend order, end the firing state, then look for a
// target. Later stages read the order again because earlier ones may have replaced it. Riders do
// none of this.
void soldier::carry_out_orders(const BattleTurn& now) {
    if (rider) return;
    full_group* g = GroupAt(group);
    // Following the group's move to its current point.
    if (!is_move_type(own_order_type())) {
        const int group_type = g ? g->get_order_type(true) : -1;
        if (is_move_type(group_type) && !reported()) {
            AIGroupOrder order;
            const bool at_hand = g->get_current_order(&order, true);
            // Without an active list or a current group order, or with the point less than 5 away,
            // the unit is marked as reported instead of being sent off.
            if (orders.list_active && at_hand && xz_distance(order.point_a, position) >= 5) {
                const float offset[3] = {order.point_a[0] - position[0], order.point_a[1] - position[1],
                                         order.point_a[2] - position[2]};
                order_move(false, order.type, turn_value(now), offset);
                move_to(order.point_a, order.type, 1, 0);
            } else {
                mark_reported();
            }
        }
    }
    // The unit's own move: arrived, or moving again when stalled.
    const int own = own_order_type();
    // Read afresh, since the block above may just have given the unit a move order.
    if (is_move_type(own) && !reported()) {
        const AIGroupOrder o = orders.list_active && orders.is_set(orders.current) ? orders.entries[orders.current]
                                                                                    : orders.own;
        // The distance comes in whole units, so this means 2 or less.
        if (xz_distance(o.point_a, position) < 2.5f) {
            mark_reported();
        } else if (!path.spline && !turning_or_moving() && find_action(UNIT_ACT_MOVE_AVG) < 0 && g &&
                   int64_t(turn_value(now)) - int64_t(o.value) > 150 &&
                   decision_elapsed(now.game_time_ms, g->alert_time, 30000) && !g->orders.engaged) {
            // The move is issued again only when no path, movement or queued move is left, the
            // order is more than 150 turn values old, and the group is neither engaged nor alerted
            // within the last 30 s. Otherwise a unit that had stopped to fight would be sent
            // walking again.
            move_to(o.point_a, o.type, 1, 0);
        }
    }
    // An attack order fires at its target or point.
    const bool attack_order = orders.list_active && orders.is_set(orders.current) &&
                              orders.entries[orders.current].type >= kOrderAreaFire &&
                              orders.entries[orders.current].type <= kOrderFirePoint;
    if (reported() && attack_order && fire_delay < 0) {
        // A copy, because the branches below may empty the order list.
        const AIGroupOrder o = orders.entries[orders.current];
        const WeaponSet set = SetOfRow(get_weapon_row(firing_slot));
        auto mark_group = [g]() {
            if (g) g->for_each_unit([](soldier& u) { u.mark_reported(); });
        };
        auto clear_mark = [this]() {
            orders.order_done = 0;
            report_sent = 0;
        };
        // Falls back step by step: the present target if it is alive, visible and can be fired at,
        // then the best one in the target group, then turning towards that group's centre. The
        // last step also covers a group that exists but is no longer in play; only when there is
        // no such group is the order list emptied.
        if (o.type == kOrderAttackGroup) {
            soldier* t = g_soldiers[target_unit];
            full_group* tg = GroupAt(o.target_group);
            if (Alive(t) && can_see(*t) && fire_at_unit(t->index, t->is_vehicle_unit() || t->rider)) {
                clear_mark();
            } else if (InPlay(tg) && [&] {
                           const int best = best_target_in_group(tg->index);
                           const int c = tg->type_class();
                           return best >= 0 && fire_at_unit(best, c >= 8 && c != 17);
                       }()) {
                clear_mark();
            } else if (tg) {
                face_point(tg->centre, 0);
                add_action(UNIT_ACT_REST_AIM, -1, 0, 0);
            } else {
                orders.count = 0;
                orders.current = -1;
            }
        } else if (o.type == kOrderFirePoint) {
            // A unit with a weapon of set F and indirect equal to 1 does not fire here; it marks
            // its whole group as reported instead.
            if (set == kSetF && indirect == 1) mark_group();
            else if (fire_at_point(o.point_a, false, 0)) clear_mark();
        } else {
            if (set == kSetF && indirect == 1) mark_group();
            face_point(o.point_a, 0);
            add_action(UNIT_ACT_REST_AIM, -1, 0, 0);
        }
    }
    // A finished order other than an attack is cleared.
    const int now_type = own_order_type();
    if (reported() && (now_type < kOrderAreaFire || now_type > kOrderFirePoint)) {
        if (orders.count > 0) {
            orders.count = 0;
            orders.current = -1;
        }
        // With its own order cleared, the unit gets a default defend order further down in this
        // same step, so it does not stand without one.
        if (!orders.list_active) orders.own.clear();
    }
    // A vehicle's arrival ends its group's order.
    if (reported() && is_vehicle_unit() && g && g->orders.state == 0) g->orders.order_done = 1;
    // Without an order the unit faces the default way.
    if (!orders.own.set) set_default_facing_order(now);
    // Firing ends when no attack is running or waiting.
    if (firing && fire_delay < 0) {
        // Moving counts as busy and a queued turn as waiting, so the firing state outlasts the
        // turn or step that comes before a shot. Once it drops, the target search below can run in
        // the same step.
        const bool busy = current_action == UNIT_ACT_AIM || current_action == UNIT_ACT_FIRE ||
                          current_action == UNIT_ACT_H2H || current_action == UNIT_ACT_MOVE_AVG;
        const bool waiting = find_action(UNIT_ACT_AIM) >= 0 || find_action(UNIT_ACT_FIRE) >= 0 ||
                             find_action(UNIT_ACT_H2H) >= 0 || find_action(UNIT_ACT_MOVE_AVG) >= 0 ||
                             find_action(UNIT_ACT_TURN) >= 0;
        if (!busy && !waiting) firing = 0;
    }
    // An idle unit picks a target by its order.
    if (firing || fire_delay >= 0 || (g_scenario && g_scenario->training)) return;
    const int type = own_order_type();
    // Uses g without a test, so callers check the group first. When the target group is not in
    // play, -1 is passed on, and the search then accepts targets of any group.
    auto fire_in_target_group = [&]() {
        const full_group* tg = GroupAt(g->orders.target_group);
        const int best = best_target_in_group(InPlay(tg) ? tg->index : -1);
        const soldier* t = g_soldiers[best];
        return t && fire_at_unit(best, t->is_vehicle_unit());
    };
    auto fire_in_sector = [&](int m) {
        const int best = best_target_in_sector(m);
        const soldier* t = g_soldiers[best];
        return t && fire_at_unit(best, t->is_vehicle_unit());
    };
    // Only the first alert stamps the time; later shots do not move it. The 30 s quiet periods
    // elsewhere are counted from that first moment.
    auto alert = [&]() {
        if (g->alerted) return;
        g->alerted = 1;
        g->alert_time = int32_t(now.game_time_ms);
    };
    if (is_move_type(type)) {
        if (!g || g->orders.state != 0) return;
        bool shot = false;
        if (g->alerted && type != 0) {
            shot = consider_area_fire(now.game_time_ms);
            // The call stands left of `||` so that it is always made; with `shot` first, a
            // successful area fire would skip the aimed shot.
            shot = fire_in_target_group() || shot;
        }
        if (!firing) shot = fire_in_sector(type) || shot;
        // On a move of a type other than 0 an alerted group becomes engaged even without a shot;
        // on type 0 only a shot does it.
        if (shot || (g->alerted && type != 0)) {
            g->orders.engaged = 1;
            alert();
        }
    } else if (type == kOrderDefend) {
        // A unit without a group still fires in its sector but has no group to alert.
        bool shot = false;
        if (g && g->alerted) {
            shot = consider_area_fire(now.game_time_ms);
            shot = fire_in_target_group() || shot;
        }
        if (!firing) shot = fire_in_sector(kOrderDefend) || shot;
        if (g && (shot || g->alerted)) {
            if (g->get_order_type(false) == kOrderDefend) g->orders.engaged = 1;
            alert();
        }
    }
}

// Gives the unit a defend order towards the best point known: its last target if alive, its own
// target group, its group's target while in play, or else a point 100 along the side's attack
// direction. The range is the distance to the point but at least 15, so an enemy 6 away still
// gives 15 and one 40 away gives 40.
void soldier::set_default_facing_order(const BattleTurn& now) {
    const full_group* g = GroupAt(group);
    float point[3] = {position[0], position[1], position[2]};
    int range = 100;
    bool aimed = true;
    const soldier* best = targets[0].unit;
    const full_group* own_target = GroupAt(target_group);
    const full_group* group_target = g ? group_state::target(g->orders) : nullptr;
    if (Alive(best)) {
        std::copy(best->position, best->position + 3, point);
        range = std::max(xz_distance(position, point), 15);
    } else if (own_target) {
        std::copy(own_target->centre, own_target->centre + 3, point);
        range = std::max(xz_distance(position, point), 15);
    } else if (InPlay(group_target)) {
        std::copy(group_target->centre, group_target->centre + 3, point);
        range = std::max(xz_distance(position, point), 15);
    } else {
        float direction[2];
        aimed = attack_vector_of_side(side, direction);
        if (aimed) step_along(position, direction, 100.0f, point);
    }
    // A point on the unit itself gives no heading: the unit keeps its own.
    float direction[2];
    aimed = aimed && ground_direction(position, point, direction);
    float h = heading;
    if (aimed) {
        KitV3d v = {point[0] - position[0], 0.0f, point[2] - position[2]};
        h = GetHeading(&v);
    }
    orders.own.set_defend(kOrderDefend, turn_value(now), heading_degrees(h), range, 90);
    if (aimed) face_point(point, 0);
    if (!rider) add_action(UNIT_ACT_REST_AIM, -1, 0, 0);
}

namespace {

// The walk shared by both searches: filters first, the score's draw last.
template <class InScope>
int SearchTargets(soldier& u, InScope in_scope) {
    soldier* best = nullptr;
    // Scores below zero are never taken, and a tie keeps the target found first.
    int best_score = -1;
    if (u.side == 0 || u.side == 1) {
        for (soldier* t = g_side_units[1 - u.side].head; t; t = t->next(1 - u.side)) {
            if (!t->fit_or_wounded() || t->out_of_play || !t->spotted || t->rider || !in_scope(*t)) continue;
            ++decision_counts().sight_tests;
            // The sight test comes after the plain filters, and scoring, which draws a random
            // number, after that. Moving the score earlier would change how many draws are used.
            if (!u.can_see(*t)) continue;
            const int score = u.score_target(*t);
            if (score >= 0 && score > best_score) {
                best = t;
                best_score = score;
            }
        }
    }
    // Stored even when nothing was found, which wipes the earlier target. Area fire and the
    // default facing read this entry.
    u.targets[0].unit = best;
    return best ? best->index : -1;
}

}  // namespace

int soldier::best_target_in_group(int group_index) {
    const bool any = !GroupAt(group_index);
    return SearchTargets(*this, [&](const soldier& t) { return any || t.group == group_index; });
}

int soldier::best_target_in_sector(int move_type) {
    return SearchTargets(*this, [&](const soldier& t) { return target_in_sector(t, move_type); });
}

// Sums the points and adds a random 0..4 last. The sum may be negative, and SearchTargets() then
// passes the target over.
int soldier::score_target(const soldier& t) {
    // The target's own value.
    int score = t.facts.target_value;
    // Close targets score more.
    const int d = xz_distance(position, t.position);
    // A target at distance 3 gains 80, one at 10 gains 10, and those from 11 to 25 gain 5.
    if (d <= 10) score += 110 - 10 * d;
    else if (d <= 25) score += 5;
    // And targets well within the weapon's range.
    const int row = get_weapon_row(get_active_weapon_slot());
    const int k = ammo_kind >= 0 && ammo_kind < kAmmoKinds ? ammo_kind : 0;
    const int range = row >= 0 ? weapon_word_of(row, weapon_word::kMaxRange + k) : 0;
    // One step is a twentieth of the range. With a range of 400 it is 20, so a target at 120 gains
    // 10 - 6 = 4 and one at 400 loses 10. Ranges too short for a whole step take the flat penalty,
    // which also keeps the division below from dividing by zero.
    const float step = float(range) * 0.05f;
    if (range < d || step < 1.0f) score -= 10;
    else score += 10 - d / int(step);
    // The bonus of the target's group class against the unit's.
    const full_group* mine = GroupAt(group);
    const full_group* theirs = GroupAt(t.group);
    const int own_class = mine ? mine->group_class() : -1;
    const int their_class = theirs ? theirs->group_class() : -1;
    // Both classes must be within 0..3 to index the table: own class 1 against class 3 reads entry
    // 7, worth 10. Otherwise no bonus is added and Lookup() is called just for its diagnostic
    // about the class that is out of range.
    if (own_class >= 0 && own_class < 4 && their_class >= 0 && their_class < 4)
        score += kTargetBonus[their_class + 4 * own_class];
    else
        Lookup(kClassMoraleFactor, own_class >= 0 && own_class < 4 ? their_class : own_class, 0, "Group class");
    // Fewer points for one already under fire, more for one firing at this unit or its group.
    if (t.attackers > 0) score -= 5;
    if (t.target_unit == index) score += 15;
    else if (t.target_group == group) score += 5;
    // A random tie-breaker.
    return score + counted_rand(DrawCounter::First) % 5;
}

bool soldier::target_in_sector(const soldier& t, int move_type) const {
    int range = 15, arc = 90;
    if (own_order_type() == kOrderDefend) {
        const AIGroupOrder& o = orders.list_active && orders.is_set(orders.current) ? orders.entries[orders.current]
                                                                                      : orders.own;
        range = o.distance;
        arc = o.arc;
    } else {
        range = move_type == 0 ? 5 : move_type == 1 ? 250 : move_type == 2 ? 25 : 15;
    }
    const int d = xz_distance(position, t.position);
    // Closer than 11 the direction and the range do not matter, so even the 5 of move type 0 lets
    // in targets up to 10.
    if (d < 11) return true;
    if (range < d) return false;
    KitV3d v = {t.position[0] - position[0], 0.0f, t.position[2] - position[2]};
    if (const int sure = SurelyInArc(heading, v.x, v.z, arc)) return sure > 0;
    // The arc is measured to each side, with its bounds excluded. Facing 350 with the target at
    // 20, the difference of -330 wraps to 30, which is inside an arc of 90.
    const int off = WrapDegrees(heading_degrees(GetHeading(&v)) - heading_degrees(heading));
    return off > -arc && off < arc;
}

bool soldier::consider_area_fire(uint32_t now_ms) {
    if (!area_fire_timer.Due(now_ms)) return false;
    const full_group* g = GroupAt(group);
    bool fired = false;
    // The point: the best target, or the target group's centre.
    const soldier* best = targets[0].unit;
    const full_group* tg = g && g->alerted ? GroupAt(g->orders.target_group) : nullptr;
    // When called before a search in the same step, this is still the target of an earlier one,
    // hence the test that it is alive.
    const float* aim = Alive(best) ? best->position : tg ? tg->centre : nullptr;
    if (aim && g && g->alerted && !Engaged(*this) && fire_delay < 0) {
        // A third of the way there, at most 30.
        const int d = xz_distance(position, aim);
        float direction[2];
        float point[3] = {position[0], position[1], position[2]};
        // At a distance of 60 the point lies 19.8 ahead; at 100 the cap of 30 applies.
        if (ground_direction(position, aim, direction)) step_along(position, direction, std::min(float(d) * 0.33f, 30.0f), point);
        // A chance by the smoke rounds the unit carries.
        int chance = 0;
        if (kind == 0 && !rider) {
            for (int slot = 0; slot < kAmmoSlots; ++slot)
                if (ammo[slot][3] > 0) chance = 200;
        } else if (kind != 0) {
            const vehicle* v = own_vehicle();
            bool smoke = false;
            for (int s = 0; v && s < 8; ++s) {
                const weapon_instance* w = g_weapon_instances[v->weapons[s]];
                // A smoke round already in the barrel counts as well as those in the loads.
                smoke = smoke || v->loads[s][3] > 0 || (w && (w->flags & kWeaponLoaded) && w->loaded_kind == 3);
            }
            if (smoke) chance = kind == 2 ? 500 : 800;
        }
        // The draw comes last, so units without smoke or too close to the target use up no random
        // number.
        if (chance > 0 && d > 15 && counted_rand(DrawCounter::First) % 1000 < chance) {
            fired = fire_at_point(point, true, 1);
            if (fired) ++decision_counts().area_fire_shots;
        }
    }
    // The next try in 90 s.
    area_fire_timer.interval = 90000;
    // Restarted whether or not a shot was fired, so a failed chance also costs the full wait.
    area_fire_timer.Reset(now_ms);
    return fired;
}

void soldier::update_stance_timer(uint32_t now_ms) {
    if (!stance_timer.Due(now_ms)) return;
    stance_timer.interval = 5000;
    stance_timer.Reset(now_ms);
    if (kind == 0 && !rider) choose_stance(now_ms);
    else if (kind == 2) update_vehicle_exposure(now_ms);
}

// Leaves the stance alone while the unit moves, turns or is already changing stance. Otherwise
// close combat decides first, then the weapon set, and only for weapons in no set the
// surroundings.
void soldier::choose_stance(uint32_t now_ms) {
    if (turning_or_moving() || find_action(UNIT_ACT_MOVE_AVG) >= 0 || find_action(UNIT_ACT_TURN) >= 0 ||
        find_action_group(clip_no::STANCE_TRANS) >= 0)
        return;
    const int relative = anim.current_clip - get_animation_base();
    if (relative == 23 || relative == 40 || relative == 42) return;
    int want;
    if (melee[0] || current_action == UNIT_ACT_H2H || find_action(UNIT_ACT_H2H) >= 0) {
        // Close combat only takes a unit out of stance 0; in any other it stays as it is.
        if (anim.stance != 0) return;
        want = 1;
    } else {
        const WeaponSet set = SetOfRow(get_weapon_row(get_active_weapon_slot()));
        if (set == kSetB || set == kSetE) {
            want = 0;
        } else if (set != kSetNone) {
            want = 1;
        } else {
            int nearest = 99999;
            if (g_scenario)
                for (const full_group* e = g_scenario->group_list; e; e = e->next)
                    if (e->side != side && e->out_state == 0) nearest = std::min(nearest, xz_distance(e->centre, position));
            const full_group* g = GroupAt(group);
            const bool quiet = !g || decision_elapsed(now_ms, g->alert_time, 30000);
            // Stance 1 needs all four: cover of at least 200, danger of at most 500, the nearest
            // enemy group at 50 or more, and 30 s since the group's alert. With no enemy group
            // left, nearest stays 99999 and passes.
            want = cover[0] >= 200 && danger <= 500 && nearest > 49 && quiet ? 1 : 0;
        }
    }
    if (want == anim.stance) return;
    anim.change_stance(*this, want);
    ++decision_counts().stance_changes;
}

// Returns 1 for open hatches, 0 for closed ones and -1 to leave them alone, which is also the
// answer for other group classes and without a current order.
int wanted_exposure(const soldier& unit, full_group& g, uint32_t now_ms) {
    const int c = g.type_class();
    if (c != 11 && c != 12 && c != 13 && c != 19) return -1;
    AIGroupOrder o;
    if (!g.get_current_order(&o, false)) return -1;
    int d = -1;
    if (o.type == kOrderDefend) {
        d = o.distance;
    } else if (o.type == kOrderAreaFire || o.type == kOrderFirePoint) {
        d = xz_distance(unit.position, o.point_a);
    } else if (o.type == kOrderAttackGroup) {
        const full_group* t = GroupAt(o.target_group);
        d = InPlay(t) ? xz_distance(unit.position, t->centre) : -1;
    }
    const bool attack = o.type >= kOrderAreaFire && o.type <= kOrderFirePoint;
    // Tested before the opening rule, so a recent alert closes the hatches whatever the order. On
    // a quiet field an attack at 80 closes them, one at 150 changes nothing and one at 250 opens
    // them.
    if (!decision_elapsed(now_ms, g.alert_time, 30000) || o.type == 2 || (attack && d < 100)) return 0;
    if (o.type == 0 || (o.type == kOrderDefend && d > 100) || (attack && d > 200)) return 1;
    return -1;
}

void soldier::update_vehicle_exposure(uint32_t now_ms) {
    // Crews button up under fire or close to the enemy and open the hatches
    // again on quiet moves; any other order leaves them as they are.
    ::team* t = g_teams[team];
    vehicle* v = t ? t->vehicle_record : nullptr;
    full_group* g = GroupAt(group);
    if (!v || !g || !v->can_open_up()) return;
    const int want = wanted_exposure(*this, *g, now_ms);
    if (want >= 0) v->set_opened_up(want == 1);
}

int soldier::report_event(int code) {
    ::team* t = g_teams[team];
    // The team's answer doubles as the action to queue; a negative one, as for a unit without a
    // team, queues nothing and is passed back to the caller.
    const int answer = t ? t->handle_unit_event(*this, code) : -1;
    if (answer >= 0) add_action(answer, -1, 0, 0);
    return answer;
}
