// group_orders.cpp -- orders into the lists of a group, its teams and its
// units; carrying out, completing and replacing them; the group commands.
#include "battle/group_orders.h"

#include <algorithm>

#include "battle/battle_doors_local.h"
#include "battle/battle_object.h"
#include "battle/decisions.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/strategic_link.h"
#include "platform/mathf.h"
#include "world/environment.h"
#include "world/math_helpers.h"

namespace {

// Defend headings of the units around the group's, in turn.
constexpr int kDefendOffsets[12] = {0, -45, 45, -15, 15, -60, 60, 0, -30, 30, -15, 15};

bool Started() { return g_scenario && g_scenario->started; }

void Copy3(float out[3], const float in[3]) { std::copy(in, in + 3, out); }

float Radians(int degrees) { return float(degrees) * (hgm::kPiF / 180.0f); }

// The point d along heading h (whole degrees) from `from`, snapped and on
// the ground.
void PointAlong(const float from[3], int h, int d, float out[3]) {
    float a = Radians(h);
    out[0] = from[0] + hgm::sin(a) * float(d);
    out[1] = from[1];
    out[2] = from[2] - hgm::cos(a) * float(d);
    clamp_to_map(out);
    out[1] = terrain_height(out[0], out[2], out[1]);
}

// The mean x and z of the actual goals of the group's fit units on foot,
// written into point A of each one's order (`own` or its current entry);
// false when there is none.
bool MeanOfUnitGoals(const full_group& g, bool own, float out[3]) {
    float sum[2] = {0.0f, 0.0f};
    int n = 0;
    g.for_each_unit([&](soldier& u) {
        if (u.rider || !u.fit_or_wounded()) return;
        AIGroupOrder* o = own ? &u.orders.own : nullptr;
        if (!own && u.orders.current >= 0 && u.orders.current < u.orders.count) o = &u.orders.entries[u.orders.current];
        if (o) Copy3(o->point_a, u.move_goal);
        sum[0] += u.move_goal[0];
        sum[1] += u.move_goal[2];
        ++n;
    });
    if (n == 0) return false;
    out[0] = sum[0] / float(n);
    out[2] = sum[1] / float(n);
    clamp_to_map(out);
    out[1] = terrain_height(out[0], out[2], out[1]);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- helpers

float attack_direction_of_side(int side) {
    StrategicLink* link = GetStrategicLink();
    int player = HG_Battle::g_player_manager ? HG_Battle::g_player_manager->FindPlayerBySide(side) : -1;
    float x = 0.0f, z = 0.0f;
    if (!link || player < 0 || !link->GetAttackDirection(player, &x, &z)) return 0.0f;
    KitV3d v = {x, 0.0f, z};
    return GetHeading(&v);
}

float terrain_height(float x, float z, float fallback) {
    KitV3d p = {x, fallback, z};
    GetTerrainHeight(&p);
    return p.y;
}

float order_ground_distance(const float a[3], const float b[3]) {
    return std::max(hgm::fabs(a[0] - b[0]), float(int(hgm::fabs(a[2] - b[2]))));
}

int32_t current_turn_value() { return int32_t(uint32_t(uint64_t(handed_battle_turn().turn))); }

int heading_degrees(float radians) { return int(radians * (180.0f / hgm::kPiF)); }

// ---------------------------------------------------------------- arrival

bool apply_order(const unit_order& order, const BattleTurn& now) { return bound_or_game_battle().ApplyOrder(order, now); }

bool apply_order_here(const unit_order& order) {
    // Nothing is ordered once the battle is over.
    if (!g_scenario || g_scenario->over) return false;
    // Support goes to the scenario, and only after the start.
    if (order.order_class == OrderClass::Support) {
        if (!g_scenario->started) return true;  // dropped
        switch (order.kind) {
            case 0: return g_scenario->order_artillery(order);
            case 1: return g_scenario->order_air(order);
            case 2: return g_scenario->order_naval(order);
            default: return false;
        }
    }
    // A group's order goes to its handler.
    if (order.group < 0 || order.group >= g_scenario->group_count) return false;
    full_group* g = g_groups[order.group];
    if (!g) return false;
    switch (order.order_class) {
        case OrderClass::Move: return g->apply_move(order);
        case OrderClass::Defend: return g->apply_defend(order);
        case OrderClass::AttackLocation: return g->apply_attack_location(order);
        case OrderClass::AttackGroup: return g->apply_attack_group(order);
        default: return false;
    }
}

namespace {

// The handlers' common tail: pass the order down when the list took it,
// hand control to the list only in state 0, and carry a fresh order out.
template <class Pass>
bool Tail(full_group& g, bool listed, bool appended, bool before_start, Pass pass) {
    bool result = listed && pass();
    g.set_orders_active(result && g.orders.state == 0);
    if ((Started() || before_start) && result && !appended && g.orders.list_active)
        result = g.execute_current_order(true);
    return result;
}

// Where an arriving order starts from and goes to: the last queued move's
// point when it is appended, else the group centre; its point snapped.
struct Leg {
    bool append;
    float from[3];
    float to[3];
    float vector[3];

    Leg(full_group& g, const unit_order& o) {
        append = g.orders.appends(o.append);
        g.update_centre();
        Copy3(from, append ? g.orders.last()->point_a : g.centre);
        Copy3(to, o.point);
        clamp_to_map(to);
        for (int i = 0; i < 3; ++i) vector[i] = to[i] - from[i];
    }
};

int OrderValue(const unit_order& o) { return int32_t(uint32_t(uint64_t(o.turn))); }

}  // namespace

bool full_group::apply_move(const unit_order& o) {
    int value = OrderValue(o);
    // A deployment places the group before the start.
    if (o.kind == 3) {
        if (Started()) return false;
        // The point comes from the sender's machine: both machines refuse
        // one outside the group's own area, whoever looks at the battle.
        StrategicLink* link = GetStrategicLink();
        if (link && !link->IsInSideArea(o.point, side)) return false;
        Copy3(goal, o.point);
        deploy_at_goal();
        return true;
    }
    // Only a group that takes moves moves.
    if (!takes_moves || !is_move_type(o.kind)) return false;
    // Where the leg starts and ends.
    Leg leg(*this, o);
    // Listed, then passed down.
    bool listed = orders.add_move(leg.append, o.kind, value, leg.to);
    return Tail(*this, listed, leg.append, false,
                [&] { return pass_move(leg.append, o.kind, value, leg.to, leg.vector); });
}

bool full_group::apply_defend(const unit_order& o) {
    int value = OrderValue(o);
    // The leg from the centre or the last queued point.
    Leg leg(*this, o);
    bool append = leg.append;
    KitV3d v = {leg.vector[0], leg.vector[1], leg.vector[2]};
    // Its heading and length.
    int h = heading_degrees(GetHeading(&v));
    int distance = int(hgm::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    // Listed, then passed down.
    bool listed = orders.add_defend(append, kOrderDefend, value, h, distance, 90);
    return Tail(*this, listed, append, true,
                [&] { return pass_defend(append, kOrderDefend, value, h, distance, 90); });
}

bool full_group::apply_attack_location(const unit_order& o) {
    int value = OrderValue(o);
    // Only a kind the group may attack with.
    if (o.kind == 0 ? !may_attack0 : o.kind == 1 ? !may_attack1 : true) return false;
    int type = o.kind == 0 ? kOrderFirePoint : kOrderAreaFire;
    // The point, kept on the map.
    update_centre();
    bool append = orders.appends(o.append);
    float point[3];
    Copy3(point, o.point);
    clamp_to_map(point);
    // Listed, then passed down.
    bool listed = orders.add_attack_point(append, type, value, point);
    return Tail(*this, listed, append, false, [&] { return pass_attack_point(append, type, value, point); });
}

bool full_group::apply_attack_group(const unit_order& o) {
    int value = OrderValue(o);
    // Only a kind the group may attack with.
    if (o.kind == 0 ? !may_attack0 : o.kind == 1 ? !may_attack1 : true) return false;
    int type = o.kind == 0 ? kOrderAttackGroup : kOrderAreaFire;
    // Appended or not, from the current centre.
    bool append = orders.appends(o.append);
    update_centre();
    // The target is a group of the other side.
    if (o.target_group < 0 || o.target_group >= g_scenario->group_count) return false;
    const full_group* target = g_groups[o.target_group];
    if (!target || target->side == side) return false;
    // Area fire aims at the target's centre as it is now.
    if (type == kOrderAreaFire) {
        float point[3];
        Copy3(point, target->centre);
        clamp_to_map(point);
        bool listed = orders.add_attack_point(append, type, value, point);
        return Tail(*this, listed, append, false, [&] { return pass_attack_point(append, type, value, point); });
    }
    bool listed = orders.add_attack_group(append, type, value, o.target_group);
    return Tail(*this, listed, append, false,
                [&] { return pass_attack_group(append, type, value, o.target_group); });
}

// ---------------------------------------------------------------- passing down

bool full_group::pass_move(bool append, int type, int value, const float goal_point[3], const float displacement[3]) {
    bool ok = true;
    for_each_team([&](team& t) { ok = t.add_move(append, type, value, displacement) && ok; });
    for_each_unit([&](soldier& u) {
        if (u.fit_or_wounded()) ok = u.order_move(append, type, value, displacement) && ok;
    });
    return ok;
}

bool full_group::pass_defend(bool append, int type, int value, int h, int distance, int arc) {
    bool ok = true;
    for_each_team([&](team& t) { ok = t.add_defend(append, type, value, h, distance, arc) && ok; });
    int turn = 0;
    for_each_unit([&](soldier& u) {
        if (!u.fit_or_wounded()) return;
        ok = u.order_defend(append, type, value, h + kDefendOffsets[turn], distance, arc) && ok;
        turn = (turn + 1) % 12;
    });
    return ok;
}

bool full_group::pass_attack_point(bool append, int type, int value, const float point[3]) {
    bool ok = true;
    for_each_team([&](team& t) { ok = t.add_attack_point(append, type, value, point) && ok; });
    for_each_unit([&](soldier& u) {
        if (u.fit_or_wounded()) ok = u.order_attack_point(append, type, value, point) && ok;
    });
    return ok;
}

bool full_group::pass_attack_group(bool append, int type, int value, int target) {
    bool ok = true;
    for_each_team([&](team& t) { ok = t.add_attack_group(append, type, value, target) && ok; });
    for_each_unit([&](soldier& u) {
        if (u.fit_or_wounded()) ok = u.order_attack_group(append, type, value, target) && ok;
    });
    return ok;
}

void full_group::set_orders_active(bool active) {
    orders.list_active = active;
    for_each_team([&](team& t) { t.orders.list_active = active; });
    for_each_unit([&](soldier& u) {
        if (u.fit_or_wounded()) u.orders.list_active = active;
    });
}

void full_group::set_order_done(bool done) {
    orders.order_done = done;
    for_each_team([&](team& t) { t.orders.order_done = done; });
    for_each_unit([&](soldier& u) {
        if (u.fit_or_wounded()) u.orders.order_done = done;
    });
}

void full_group::halt_units() {
    for_each_unit([](soldier& u) {
        if (!u.rider) u.stop_moving();
    });
}

// ---------------------------------------------------------------- carrying out

bool full_group::execute_current_order(bool fresh) {
    // The units stop; no current order leaves them so.
    AIGroupOrder o = orders.get_current();
    halt_units();
    if (!o.set) return false;
    // The teams carry the order out by its type.
    bool result = true;
    switch (o.type) {
        case 0:
        case 1:
        case 2: {
            waypoint_count = 1;
            waypoints[0] = {{o.point_b[0], o.point_b[1], o.point_b[2]}, o.type, {0, 0}};
            Copy3(goal, o.point_b);
            set_team_waypoints();
            move_teams_to_goal(o.type);
            float mean[3] = {0.0f, 0.0f, 0.0f};
            if (MeanOfUnitGoals(*this, false, mean) && !fresh && orders.is_set(orders.current))
                Copy3(orders.entries[orders.current].point_a, mean);
            break;
        }
        case kOrderDefend: {
            float point[3];
            PointAlong(centre, o.heading, o.distance, point);
            for_each_team([&](team& t) { t.face_point(point, o.distance); });
            break;
        }
        case kOrderAreaFire:
            for_each_team([&](team& t) { t.area_fire(o.point_a); });
            break;
        case kOrderAttackGroup: {
            const full_group* target = g_scenario && o.target_group >= 0 && o.target_group < g_scenario->group_count
                                           ? g_groups[o.target_group]
                                           : nullptr;
            if (target && target->out_state == 0 && target->first_unit)
                for_each_team([&](team& t) { t.attack(nullptr, target->first_unit); });
            else
                result = false;
            break;
        }
        case kOrderFirePoint:
            for_each_team([&](team& t) { t.attack(o.point_a, nullptr); });
            break;
        default:
            break;
    }
    // Under way until the units report it done.
    set_order_done(false);
    return result;
}

bool full_group::execute_own_order() {
    AIGroupOrder& own = orders.own;
    // The units stop first.
    halt_units();
    bool result = true;
    // A move shifts the whole group by the centre's way to its point.
    bool move = own.set && is_move_type(own.type);
    float displacement[3] = {0.0f, 0.0f, 0.0f};
    if (move)
        for (int i = 0; i < 3; ++i) displacement[i] = own.point_a[i] - centre[i];
    bool attack_type = own.type >= kOrderAreaFire && own.type <= kOrderFirePoint;
    // Each team takes the order.
    for_each_team([&](team& t) {
        if (own.set && own.type < 0) result = false;
        else if (move) result = t.orders.own.set_move(own.type, own.value, own.point_a) && result;
        else if (attack_type) result = false;
        else result = t.orders.own.set_defend(kOrderDefend, own.value, own.heading, own.distance, own.arc) && result;
    });
    // Each unit takes it, a defence fanned out by its place.
    int position = 0;
    for_each_unit([&](soldier& u) {
        int at = position;
        position = position == 11 ? 0 : position + 1;
        if (!u.fit_or_wounded()) return;
        if (move) {
            float to[3] = {u.position[0] + displacement[0], u.position[1] + displacement[1],
                           u.position[2] + displacement[2]};
            clamp_to_map(to);
            result = u.orders.own.set_move(own.type, own.value, to) && result;
        } else if (attack_type || own.type < 0) {
            result = false;
        } else {
            result = u.orders.own.set_defend(kOrderDefend, own.value, own.heading + kDefendOffsets[at], own.distance,
                                             own.arc) &&
                     result;
        }
    });
    // The teams move, or face the target or the defended point.
    if (move) {
        for (int i = 0; i < 3; ++i) goal[i] = centre[i] + displacement[i];
        clamp_to_map(goal);
        waypoint_count = 1;
        waypoints[0] = {{goal[0], goal[1], goal[2]}, own.type, {0, 0}};
        set_team_waypoints();
        move_teams_to_goal(own.type);
        float mean[3] = {0.0f, 0.0f, 0.0f};
        if (MeanOfUnitGoals(*this, true, mean)) Copy3(own.point_a, mean);
    } else if (own.type >= 0 && !attack_type) {
        const full_group* target = group_state::target(orders);
        if (target) {
            float v[3] = {target->centre[0] - centre[0], target->centre[1] - centre[1], target->centre[2] - centre[2]};
            int hold = int(hgm::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
            for_each_team([&](team& t) { t.face_point(target->centre, hold); });
        } else {
            float point[3];
            PointAlong(centre, own.heading, own.distance, point);
            for_each_team([&](team& t) { t.face_point(point, own.distance); });
        }
    }
    // Under way until the units report it done.
    set_order_done(false);
    return result;
}

bool full_group::set_default_order() {
    if (heading < 0.0f) heading = attack_direction_of_side(side);
    return orders.own.set_defend(kOrderDefend, current_turn_value(), heading_degrees(heading), 100, 90);
}

// ---------------------------------------------------------------- completion

bool full_group::order_in_progress() {
    if (orders.engaged) {
        orders.engaged = 0;
        return true;
    }
    if (!orders.list_active || !orders.is_set(orders.current)) return false;
    const AIGroupOrder& o = orders.entries[orders.current];
    if (is_move_type(o.type)) return order_ground_distance(centre, o.point_a) > 5.0f;
    if (o.type == kOrderAreaFire || o.type == kOrderFirePoint) return false;
    if (o.type == kOrderAttackGroup) {
        const full_group* target = g_scenario && o.target_group >= 0 && o.target_group < g_scenario->group_count
                                       ? g_groups[o.target_group]
                                       : nullptr;
        return target && target->out_state == 0;
    }
    return true;
}

bool full_group::restart_current_order() {
    bool ok = execute_current_order(false);
    if (ok) set_order_done(false);
    return ok;
}

bool full_group::has_next_order() const { return orders.list_active && orders.is_set(orders.current + 1); }

bool full_group::start_next_order() {
    ++orders.current;
    bool ok = execute_current_order(true);
    if (ok) set_order_done(false);
    return ok;
}

bool full_group::is_order_done() {
    // Already done.
    if (orders.order_done) return true;
    // Done when every able unit is done, or none is left.
    bool all_done = true;
    for_each_unit([&](soldier& u) {
        if (u.fit_or_wounded() && !u.orders.order_done) all_done = false;
    });
    if (!first_unit || all_done) {
        orders.order_done = 1;
        return true;
    }
    // A move is done within 3 of its point.
    AIGroupOrder current;
    if (is_move_type(get_order_type(true)) && get_current_order(&current, true) &&
        order_ground_distance(centre, current.point_a) < 3.0f) {
        halt_units();
        orders.order_done = 1;
        return true;
    }
    // An engagement is done once nobody fights.
    if (orders.engaged && !alerted) {
        bool fighting = false;
        for_each_unit([&](soldier& u) {
            if (!u.fit_or_wounded()) return;
            fighting = fighting || u.has_action(UNIT_ACT_AIM) || u.has_action(UNIT_ACT_FIRE) || u.has_action(UNIT_ACT_H2H);
        });
        if (!fighting) {
            orders.order_done = 1;
            return true;
        }
    }
    return false;
}

bool full_group::on_order_done() {
    // In state 0 the list goes on to its next order.
    if (orders.state == 0) {
        if (StrategicLink* link = GetStrategicLink()) link->OnGroupOrderComplete(index);
        bool result = false;
        if (order_in_progress()) result = restart_current_order();
        else if (has_next_order()) result = start_next_order();
        if (result) return true;
    }
    // Else the list empties.
    orders.clear();
    // The state's own order, or the default defence, is carried out.
    bool result = false;
    if (orders.state != 0) {
        result = choose_state_order();
    } else {
        result = set_default_order();
    }
    if (result) result = execute_own_order();
    return result;
}

bool full_group::list_entry_at_hand() const {
    const int c = orders.current;
    return c >= 0 && c < AIGroupOrderList::kCapacity && orders.entries[c].set;
}

int full_group::shown_order_type() const {
    if (out_state != 0) return -1;
    if (orders.list_active && list_entry_at_hand())
        return orders.current < orders.count ? orders.entries[orders.current].type : kOrderDefend;
    return orders.own.set ? orders.own.type : -1;
}

int full_group::get_order_type(bool recompute) {
    if (out_state != 0) return -1;
    // A list run out hands the group back to its own order.
    if (orders.list_active && !list_entry_at_hand()) orders.list_active = 0;
    if (orders.list_active || orders.own.set || !recompute) return shown_order_type();
    set_default_order();
    execute_own_order();
    return orders.own.set ? orders.own.type : kOrderDefend;
}

bool full_group::get_current_order(AIGroupOrder* out, bool recompute) {
    if (out_state != 0) return false;
    if (orders.list_active) {
        if (orders.is_set(orders.current)) {
            *out = orders.entries[orders.current];
            return true;
        }
        orders.list_active = 0;
    }
    if (!orders.own.set) {
        if (!recompute) return false;
        set_default_order();
        execute_own_order();
    }
    *out = orders.own;
    return true;
}

// ---------------------------------------------------------------- commands

void full_group::set_team_waypoints() {
    for_each_team([&](team& t) {
        t.waypoint_count = waypoint_count;
        for (int i = 0; i < waypoint_count && i < kWaypoints; ++i) {
            t.waypoints[i] = waypoints[i];
            t.set_soldier_waypoints();
        }
    });
}

void full_group::deploy_at_goal() {
    for_each_team([&](team& t) {
        Copy3(t.goal, goal);
        t.deploy();
        t.update_centre();
    });
    update_centre();
    set_default_order();
    execute_own_order();
}

void full_group::move_teams_to_goal(int style) {
    int delay = 0;
    for_each_team([&](team& t) {
        Copy3(t.goal, goal);
        t.move_in_formation(style, delay);
        delay += 2000;
    });
}

void full_group::attack(const float* point, soldier* target) {
    for_each_team([&](team& t) { t.attack(point, target); });
}
