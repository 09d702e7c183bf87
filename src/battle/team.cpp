// team.cpp -- teams: set-up, centre and facing, formation, the orders the
// group hands down, fire and the end states.
#include "battle/bound_state.h"
#include "battle/person_names.h"
#include "battle/team.h"

#include <algorithm>
#include <cstring>

#include "battle/group_orders.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "util/small_utils.h"
#include "world/math_helpers.h"

// Offsets along x and z from the goal, one row per place. Place 0 is the goal itself.
const float kFormationOffsets[kFormationPlaces][2] = {
    {0.0f, 0.0f}, {1.5f, 1.5f}, {-1.5f, -1.5f}, {-1.5f, 1.5f}, {1.5f, -1.5f},
    {0.0f, 2.0f}, {0.0f, -2.0f}, {-2.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 3.0f},
};

namespace {

// `at` = the goal plus the formation offset of place p (places 10 and on
// have none).
void FormationPoint(const float goal[3], int p, float at[3]) {
    at[0] = goal[0];
    at[1] = goal[1];
    at[2] = goal[2];
    // A place outside the table leaves the bare goal, which move_in_formation asks for with -1.
    // Only x and z shift; the height stays the goal's.
    if (p >= 0 && p < kFormationPlaces) {
        at[0] += kFormationOffsets[p][0];
        at[2] += kFormationOffsets[p][1];
    }
}

}  // namespace

bool can_unit_act(const soldier& u) { return u.fit_or_wounded() && u.condition != kSurrendered && !u.out_of_play; }

team::team()
    : index(-1),
      group(-1),
      spare_id(-1),
      vehicle_index(-1),
      team_word(-1),
      side(-1),
      player(-1),
      kind(0),
      waypoint_count(0),
      next_in_scenario(nullptr),
      next_in_group(nullptr),
      first_unit(nullptr),
      type_word(-1),
      group_class(-1),
      armed(0),
      heading(-1.0f),
      centre{0.0f, 0.0f, 0.0f},
      goal{0.0f, 0.0f, 0.0f},
      start_point{-1.0f, 0.0f, 0.0f},
      living(1),
      unit_indexes{},
      ordered{},
      vehicle_record(nullptr),
      name("Unknown"),
      team_state(0),
      unit_count(0) {
    for (waypoint& w : waypoints) w = {{0.0f, 0.0f, 0.0f}, 0, {0, 0}};
    std::fill(std::begin(unit_indexes), std::end(unit_indexes), -1);
}

void team::reset_info() {
    name = "Unknown";
    spare_id = team_word = -1;
}

void team::reset(int i) {
    // The record is emptied for reuse, but group, side, player and vehicle_index keep their old
    // values here, and add_soldier hands those on to each man.
    index = i;
    reset_info();
    team_state = 0;
    first_unit = nullptr;
    unit_count = 0;
    std::fill(std::begin(unit_indexes), std::end(unit_indexes), -1);
    std::fill(std::begin(ordered), std::end(ordered), nullptr);
    next_in_scenario = next_in_group = nullptr;
    vehicle_record = nullptr;
    kind = 0;
    type_word = group_class = -1;
}

int team::add_vehicle(int vehicle_id) {
    int row = vehicle_class_index_from_id(vehicle_id);
    if (row < 0 || !g_scenario) {
        platform::DebugPrintf("team::add_vehicle() - No vehicle class has the id %d.\n", vehicle_id);
        return -1;
    }
    int v = g_scenario->add_vehicle();
    if (v < 0) return -1;
    vehicle& record = *g_vehicles[v];
    record.reset_name();
    record.reset(v);
    record.set_up(*this, row, supply_factor(side));
    return v;
}

int team::add_soldier(int unit_index, bool set_up, const soldier* source) {
    soldier* u = g_soldiers[unit_index];
    if (!u) return -1;
    // Refused before anything is linked, so a man who finds no room stays out of the team's list,
    // the group and unit_indexes alike.
    if (unit_count >= kCapacity) {
        platform::DebugPrintf("team::add_soldier() - Team %d holds %d units already.\n", index, kCapacity);
        return -1;
    }
    // The man joins the team's list and its group.
    soldier_list units{first_unit, kTeamLink};
    units.append(u);
    // The list object is local. Its head is written back because the first man appended to an
    // empty team becomes the head.
    first_unit = units.head;
    if (full_group* g = g_groups[group]) g->add_soldier(unit_index);
    // He takes the team's marks.
    u->team = index;
    u->group = group;
    u->spare_id = spare_id;
    u->vehicle_id = vehicle_index;
    u->team_word = team_word;
    u->side = side;
    u->player = player;
    // Counted from 0, as unit_count goes up only at the end; the returned value is the new count.
    u->team_position = unit_count;
    // Set up for battle: a carried-over man keeps his name and record, a new one draws them.
    if (set_up) {
        u->reset_for_battle();
        // The team crews the kind of its vehicle once the vehicle has set
        // it; until then its vehicle unit gives its own.
        if (u->kind != 0 && kind == 0) kind = u->kind;
        // Only a source of the same class hands on his name, rank, skills, counters and awards.
        // Otherwise, or without a source, the unit gets a name and skills of its own.
        if (source && source->facts.class_id == u->facts.class_id) {
            std::memcpy(u->facts.name, source->facts.name, sizeof(u->facts.name));
            // The name is taken again in this battle: a new man must not draw it.
            if (!u->is_vehicle_unit()) mark_person_name(side, u->name());
            u->facts.rank = source->facts.rank;
            u->set_model_class();
            std::memcpy(u->facts.skills, source->facts.skills, sizeof(u->facts.skills));
            std::memcpy(u->facts.counters, source->facts.counters, sizeof(u->facts.counters));
            std::memcpy(u->facts.awards, source->facts.awards, sizeof(u->facts.awards));
        } else {
            const vehicle* v = g_vehicles[u->vehicle_index];
            u->set_name(u->is_vehicle_unit() && v ? v->name : pick_person_name(side));
            u->set_model_class();
            u->roll_skills();
        }
    }
    // His place in the team.
    unit_indexes[unit_count] = unit_index;
    return ++unit_count;
}

void team::seat_in_vehicle() {
    vehicle* v = vehicle_record;
    if (!v) return;
    for (soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        if (u->is_vehicle_unit()) {
            // The crew fetch their weapons from the stations further on in this loop, so the
            // vehicle's unit has to stand before them in the list.
            v->create_station_weapons();
            u->leader = first_unit->index;
            continue;
        }
        u->rider = 1;
        u->leader = first_unit->index;
        u->visible = 0;
        int code = u->class_record[unit_word::kCrewStation];
        // Codes 0 to 7 name mount and station together: 6 is mount 1, station 2. With any other
        // code he rides along, counted as crew but given no station here.
        if (code >= 0 && code <= 7) {
            u->weapon_slots[0] = v->station_weapon(code / 4, code % 4);
            u->crew_station = code;
        }
        ++v->crew_count;
    }
    for (soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        if (!u->rider) continue;
        u->preferred_slot = 0;
        // The first unit ends up with at least the highest rank among the riders.
        if (u->facts.rank > first_unit->facts.rank) first_unit->facts.rank = u->facts.rank;
    }
    v->assign_crew();
}

void team::finish_setup() {
    const full_group* g = g_groups[group];
    if (g && group_type_table && g->type_row >= 0 && g->type_row < group_type_table->count) {
        type_word = group_type_table->rows[g->type_row][group_word::kTypeWord];
        group_class = group_type_table->rows[g->type_row][group_word::kGroupClass];
    }
    armed = 0;
    if (is_infantry()) {
        for (int i = 0; i < unit_count && !armed; ++i) {
            const soldier* u = g_soldiers[unit_indexes[i]];
            const weapon_instance* w = u ? g_weapon_instances[u->weapon_slots[0]] : nullptr;
            armed = w && w->weapon_row >= 0 && weapon_table && w->weapon_row < weapon_table->count;
        }
        // An unarmed infantry team leaves its men's movement_class untouched.
        if (!armed) return;
        for (soldier* u = first_unit; u; u = u->next(kTeamLink)) u->movement_class = 3;
    } else {
        for (soldier* u = first_unit; u; u = u->next(kTeamLink)) u->movement_class = 2;
    }
}

void team::update_centre() {
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int n = 0;
    // The first pass takes the able men alone; if there are none, the second takes everyone, so
    // the centre of a lost team lies among its fallen. Able men at x 0 and 3 with a dead one at 9
    // give 1.5.
    for (int pass = 0; pass < 2 && n == 0; ++pass) {
        for (const soldier* u = first_unit; u; u = u->next(kTeamLink)) {
            if (pass == 0 && !u->fit_or_wounded()) continue;
            for (int i = 0; i < 3; ++i) sum[i] += u->position[i];
            ++n;
        }
        living = pass == 0 && n > 0;
    }
    // A team without units keeps its last centre and has living at 0.
    if (n == 0) return;
    for (int i = 0; i < 3; ++i) centre[i] = sum[i] / float(n);
    centre[1] = terrain_height(centre[0], centre[2], centre[1]);
}

float team::heading_to_enemy(const float point[3]) const {
    // Uses the centres of the other side's teams, each with equal weight whatever its size or
    // state. While the clock is not running, or with no enemy team, the side's attack direction
    // serves instead.
    if (g_scenario && g_scenario->clock_running) {
        float sum[3] = {0.0f, 0.0f, 0.0f};
        int n = 0;
        for (const team* t = g_scenario->team_list; t; t = t->next_in_scenario) {
            if (t->side == side) continue;
            for (int i = 0; i < 3; ++i) sum[i] += t->centre[i];
            ++n;
        }
        if (n > 0) {
            KitV3d v = {sum[0] / float(n) - point[0], sum[1] / float(n) - point[1], sum[2] / float(n) - point[2]};
            return GetHeading(&v);
        }
    }
    return attack_direction_of_side(side);
}

void team::deploy() {
    // The team's goal is its centre, facing the enemy; the group faces so too.
    std::copy(std::begin(goal), std::end(goal), std::begin(centre));
    // Depends on goal being set. Every team deployed writes its group's heading again, so the last
    // one decides it.
    heading = heading_to_enemy(goal);
    if (full_group* g = g_groups[group]) g->heading = heading;
    // Each man at his place of the formation.
    int place = 0;
    for (soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        float at[3];
        FormationPoint(goal, is_infantry() ? place : 0, at);
        u->deploy_at(at, true);
        // Wraps after ten places, so the eleventh man gets the first man's spot. A vehicle team
        // puts all its units on the goal.
        if (is_infantry()) place = (place + 1) % kFormationPlaces;
    }
}

void team::order_units(int mode) {
    std::fill(std::begin(ordered), std::end(ordered), nullptr);
    int n = 0;
    for (soldier* u = first_unit; u && n < kCapacity; u = u->next(kTeamLink)) ordered[n++] = u;
}

void team::move_in_formation(int style, int start_delay) {
    // The men in order, and the places shuffled.
    order_units(0);
    const int* permutation = random_permutation(unit_count);
    // Each able man to his place, each starting later than the last.
    int k = 0;
    int lag = 1;
    for (int i = 0; i < unit_count; ++i) {
        soldier* u = ordered[i];
        if (!u) continue;
        // Riders and the lost get no place and use none up: k and lag advance only for men who
        // move.
        if (u->rider || !u->fit_or_wounded()) {
            u->firing = 0;
            continue;
        }
        float target[3];
        // k never runs ahead of i, so permutation[k] stays within the unit_count numbers. A lone
        // man or a vehicle team gets -1 and goes to the goal itself.
        FormationPoint(goal, is_infantry() && unit_count >= 2 ? permutation[k] : -1, target);
        k = (k + 1) % kFormationPlaces;
        const int delay_bound = start_delay + 500 + lag;
        lag += 1500;
        u->move_to(target, style, delay_bound, 0);
        u->waypoint_index = 1;
    }
}

void team::set_soldier_waypoints() {
    for (soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        if (!u->fit_or_wounded()) continue;
        // The whole array is copied and waypoint_count tells how much of it is in use; each able
        // man starts again at index 0.
        u->waypoint_count = waypoint_count;
        std::copy(std::begin(waypoints), std::end(waypoints), std::begin(u->waypoints));
        u->waypoint_index = 0;
    }
}

bool team::add_move(bool append, int type, int value, const float displacement[3]) {
    return orders.add_move_by(append, type, value, centre, displacement);
}

bool team::add_attack_point(bool append, int type, int value, const float point[3]) {
    return orders.add_attack_point(orders.appends(append), type, value, point);
}

bool team::add_attack_group(bool append, int type, int value, int target) {
    return orders.add_attack_group(orders.appends(append), type, value, target);
}

bool team::add_defend(bool append, int type, int value, int h, int distance, int arc) {
    return orders.add_defend(orders.appends(append), type, value, h, distance, arc);
}

void team::face_point(const float point[3], int hold) {
    for (soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        if (!u->fit_or_wounded()) continue;
        // In a vehicle team only the vehicle's own unit turns, and only while the vehicle works;
        // the crew are passed over.
        if (u->vehicle_id >= 0) {
            const vehicle* v = g_vehicles[u->vehicle_id];
            bool working_vehicle_unit = u->is_vehicle_unit() && v && !v->abandoned && !v->destroyed;
            if (!working_vehicle_unit) continue;
        }
        u->face_point(point, 0);
        if (hold != -1) u->hold_range = hold;
    }
}

// Fires at the target when there is one and at the point only without it. The point still has
// first say in where infantry who did not fire will look.
void team::attack(const float* point, soldier* target) {
    // A vehicle team is attacked through its crew unit.
    const team* target_team = nullptr;
    bool group_counts = false;
    bool at_vehicle = false;
    if (target) {
        target_team = g_teams[target->team];
        const full_group* tg = g_groups[target->group];
        group_counts = tg && tg->out_state != 5;
        if (target_team && !target_team->is_infantry()) {
            at_vehicle = true;
            const vehicle* v = target_team->vehicle_record;
            // From here on target is the crew unit, so the shots aim at it whichever unit of the
            // team was named.
            if (v && g_soldiers[v->crew_unit]) target = g_soldiers[v->crew_unit];
        }
    }
    // A lost vehicle's team does not attack.
    if (vehicle_record && (vehicle_record->abandoned || vehicle_record->destroyed)) return;
    // A third of an infantry team, at least one, may use special weapons.
    int allowance = is_infantry() ? std::max(unit_count / 3, 1) : 0;
    // Each man fires at his target, or at the point.
    soldier* rotation = target_team ? target_team->first_unit : nullptr;
    int chosen = -1;
    for (soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        if (!u->fit_or_wounded() || u->is_vehicle_unit()) continue;
        bool fired = false;
        if (at_vehicle) {
            fired = u->fire_at_unit(target->index, allowance > 0);
        } else if (target) {
            // With a counting target group, each man's own best target in it
            // when he has one still on his feet or down; otherwise the target
            // team in rotation. Without a counting group the first unit
            // taken stays the target.
            int aim = -1;
            if (group_counts) {
                const soldier* best = g_soldiers[u->best_target_in_group(target->group)];
                if (best && best->state >= kFit && best->state <= kDown) aim = best->index;
            }
            if (aim < 0) {
                // With a counting group each man who lacks a target of his own takes the next
                // unit: five such men against a team of three get units 0, 1, 2, 0, 1. Otherwise
                // only the first draw is made and chosen stays.
                if ((chosen < 0 || group_counts) && rotation) {
                    chosen = rotation->index;
                    rotation = rotation->next(kTeamLink) ? rotation->next(kTeamLink) : target_team->first_unit;
                }
                aim = chosen;
            }
            fired = u->fire_at_unit(aim, allowance > 0);
        } else if (point) {
            fired = u->fire_at_point(point, false, allowance > 0);
        }
        // A team of 8 starts with 2. Only a shot from kGrenadeSlot uses one up, and at 0 the men
        // behind are called without leave for special weapons.
        if (fired && u->firing_slot == kGrenadeSlot) --allowance;
        if (!fired && is_infantry()) {
            const soldier* last = at_vehicle ? target : g_soldiers[chosen];
            // Nobody may have been drawn from the rotation yet; the target team's first unit then
            // gives the direction.
            if (!last && target_team) last = target_team->first_unit;
            if (point) u->face_point(point, 101);
            else if (last) u->face_point(last->position, 101);
        }
    }
}

bool team::area_fire(const float point[3]) {
    float dx = point[0] - centre[0], dy = point[1] - centre[1], dz = point[2] - centre[2];
    int x = int(hgm::sqrt(dx * dx + dy * dy + dz * dz));
    if (is_infantry() && !vehicle_record) {
        // Comes before the shooting, so the team turns even when nobody has a suitable round or
        // the range is wrong. The hold range is twice the distance: 300 away gives 600.
        face_point(point, 2 * x);
        int allowance = std::max(unit_count / 4, 1);
        int shooters = 0;
        for (soldier* u = first_unit; u && shooters < allowance; u = u->next(kTeamLink)) {
            if (!u->fit_or_wounded()) continue;
            bool smoke = false;
            for (int slot = 0; slot < kAmmoSlots; ++slot) smoke = smoke || u->ammo[slot][3] > 0;
            // The range test comes before the shot, and only a shot that went off counts, so a man
            // who fails leaves his turn to the next.
            if (smoke && u->can_fire_kind3_at(x) && u->fire_at_point(point, true, 1)) ++shooters;
        }
        return shooters > 0;
    }
    const vehicle* v = vehicle_record;
    if (!v || v->abandoned || v->destroyed) return false;
    // From mount 1, station 3 down to mount 0, station 0. Loads and occupants share the index
    // mount * 4 + station, so mount 1, station 2 is entry 6.
    for (int mount = 1; mount >= 0; --mount) {
        for (int station = 3; station >= 0; --station) {
            if (!v->station_has_weapon(mount, station) || v->loads[mount * 4 + station][3] < 1) continue;
            const soldier* gunner = g_soldiers[v->occupants[mount * 4 + station]];
            const weapon_instance* w = gunner ? g_weapon_instances[gunner->weapon_slots[0]] : nullptr;
            if (!w) continue;
            int min_range = weapon_word_of(w->weapon_row, weapon_word::kMinRange);
            int max_range = weapon_word_of(w->weapon_row, weapon_word::kMaxRange + 3);
            if (min_range > x || max_range < x) continue;
            // The first station that suits decides: if its shot fails, false is returned and no
            // other station is tried.
            return g_soldiers[gunner->index]->fire_at_point(point, true, 0);
        }
    }
    face_point(point, 2 * x);
    return false;
}

bool team::get_support_weapon_range(int* min_range, int* max_range) const {
    for (const soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        if (!can_unit_act(*u)) continue;
        const weapon_instance* w = g_weapon_instances[u->weapon_slots[0]];
        if (!w) continue;
        int mode = weapon_word_of(w->weapon_row, weapon_word::kFireMode);
        // Only fire modes 1 and 3 qualify, and the first able man with one decides. The outputs
        // are written only on true.
        if (mode != 1 && mode != 3) continue;
        *min_range = weapon_word_of(w->weapon_row, weapon_word::kMinRange);
        *max_range = 0;
        for (int kind = 0; kind < kAmmoKinds; ++kind)
            *max_range = std::max(*max_range, weapon_word_of(w->weapon_row, weapon_word::kMaxRange + kind));
        return true;
    }
    return false;
}

soldier* team::nearest_free_unit(soldier& unit, const soldier* other) {
    soldier* best = nullptr;
    float best_distance = 2000.0f;
    for (soldier* u = first_unit; u; u = u->next(kTeamLink)) {
        // Free means a state from kFit to kDown, no attackers, no target of his own, and in sight
        // of `unit`.
        if (u->state < kFit || u->state > kDown || u->attackers > 0 || u->target_unit >= 0 || !unit.can_see(*u))
            continue;
        const float dx = u->position[0] - unit.position[0], dy = u->position[1] - unit.position[1],
                    dz = u->position[2] - unit.position[2];
        const float d = hgm::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best_distance) {
            best_distance = d;
            best = u;
        }
    }
    // The 2000 above only bounds the search: a best man at 450 is found but not returned, as the
    // limit here is 300. `other` counts only as present or absent.
    return other && best_distance <= 300.0f ? best : nullptr;
}

void team::surrender() {
    // Only units from kFit to kDown are asked; the team's state is set in any case.
    for (soldier* u = first_unit; u; u = u->next(kTeamLink))
        if (u->state >= kFit && u->state <= kDown) u->surrender();
    team_state = 2;
}

void team::eliminate() {
    // Units outside kFit to kDown are left as they are, and the team ends in state 5 whatever
    // take_wound does.
    for (soldier* u = first_unit; u; u = u->next(kTeamLink))
        if (u->state >= kFit && u->state <= kDown) u->take_wound(0, 3, nullptr);
    team_state = 5;
}
