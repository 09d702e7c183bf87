// group.cpp -- groups: the record and its stream form, set-up from a group
// type, statistics and permissions, centre, surrender and elimination, and
// the vehicle station queries the group code shares with the vehicles.
#include "battle/group.h"

#include <algorithm>
#include <cstring>

#include "battle/bound_state.h"
#include "battle/group_orders.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "battle/battle_local.h"

// Builds a group from a row of the group type table and keeps its totals, strength, permissions
// and centre. setup_from_type makes the teams, the vehicle and the men, then init_stats fixes the
// starting strength and calls recount, which goes on to update_strength and update_permissions.
// The group heads linked lists of teams and units, while the objects themselves are reached by
// index through global tables. Beyond the base class, four integers travel in the stream. An
// out_state of 2 means surrendered, and 5 eliminated or without a fit man.
HG_DEFINE_CLASS(full_group, HG_Util::Object, "full_group")

namespace {

constexpr int kGroupMemBytes = 3376;
// Four 32-bit integers, 4 x 4 bytes, as Write puts them out after the base part. A field added to
// Read and Write has to be added here too.
constexpr int kGroupBodyBytes = 16;

using battle_local::TypeRow;

}  // namespace

full_group::full_group() { construct(); }

void full_group::construct() {
    reserved = -1;
    next = nullptr;
    first_team = nullptr;
    first_unit = nullptr;
    index = spare_id = vehicle_index = side = player = -1;
    kind = 0;
    for (waypoint& w : waypoints) w = {{0.0f, 0.0f, 0.0f}, 0, {0, 0}};
    waypoint_count = 0;
    for (int i = 0; i < 3; ++i) centre[i] = goal[i] = start_point[i] = 0.0f;
    start_point[0] = -1.0f;
    living = 1;
    name = "Unknown";
    type_row = type_id = -1;
    vehicle_record = nullptr;
    team_count = unit_count = out_state = 0;
    initial_strength = fit_count = in_play_count = 0;
    cover_a = cover_b = morale_sum = stance = 0;
    strength_value = base_value = strength_per_mille = 0;
    may_attack0 = may_attack1 = takes_moves = 1;
    visibility = 0;
    alerted = 0;
    for (float& p : threat_position) p = 0.0f;
    attacking_team = nullptr;
    heading = -1.0f;
    threat_group = nullptr;
    alert_time = -60000;
}

full_group::full_group(const full_group& o) : HG_Util::Object(o) {
    // The list heads, the next link and the waypoints are not copied below and keep the empty
    // values set here. Teams and units carry their own links, so a second head on the same chain
    // would let one group's appends show up in the other. The counts are copied, so a copy can
    // have a unit_count above 0 and an empty list.
    construct();
    reserved = o.reserved;
    index = o.index;
    spare_id = o.spare_id;
    vehicle_index = o.vehicle_index;
    side = o.side;
    player = o.player;
    kind = o.kind;
    std::copy(std::begin(o.centre), std::end(o.centre), std::begin(centre));
    std::copy(std::begin(o.goal), std::end(o.goal), std::begin(goal));
    std::copy(std::begin(o.start_point), std::end(o.start_point), std::begin(start_point));
    living = o.living;
    name = o.name;
    type_row = o.type_row;
    type_id = o.type_id;
    vehicle_record = o.vehicle_record;
    team_count = o.team_count;
    unit_count = o.unit_count;
    out_state = o.out_state;
    initial_strength = o.initial_strength;
    fit_count = o.fit_count;
    in_play_count = o.in_play_count;
    cover_a = o.cover_a;
    cover_b = o.cover_b;
    morale_sum = o.morale_sum;
    stance = o.stance;
    strength_value = o.strength_value;
    base_value = o.base_value;
    strength_per_mille = o.strength_per_mille;
    may_attack0 = o.may_attack0;
    may_attack1 = o.may_attack1;
    takes_moves = o.takes_moves;
    visibility = o.visibility;
    alerted = o.alerted;
    std::copy(std::begin(o.threat_position), std::end(o.threat_position), std::begin(threat_position));
    attacking_team = o.attacking_team;
    heading = o.heading;
    threat_group = o.threat_group;
    alert_time = o.alert_time;
}

void full_group::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    reserved = ar.ReadInt32();
    type_id = ar.ReadInt32();
    index = ar.ReadInt32();
    initial_strength = ar.ReadInt32();
}

void full_group::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    // Written as 0 whatever the field holds. Read takes it into reserved, so a group read back has
    // 0 there and not the -1 that construct sets.
    ar.WriteInt32(0);
    ar.WriteInt32(type_id);
    ar.WriteInt32(index);
    ar.WriteInt32(initial_strength);
}

int full_group::MemSize() const { return Object::MemSize() + kGroupMemBytes; }

int full_group::StreamSize() const { return Object::StreamSize() + kGroupBodyBytes; }

uint8_t full_group::GetChecksum() const { return stream_checksum(*this); }

// Lets go of the lists without visiting the teams or units, whose own links and group numbers stay
// as they were. The group's index, side, player and positions are kept as well.
void full_group::reset() {
    name = "Unknown";
    type_row = type_id = -1;
    out_state = 0;
    next = nullptr;
    first_team = nullptr;
    first_unit = nullptr;
    unit_count = team_count = 0;
    kind = 0;
    spare_id = vehicle_index = -1;
}

int full_group::add_soldier(int unit_index) {
    soldier* u = g_soldiers[unit_index];
    if (!u) return unit_count;
    // The list object is a temporary that works on its own copy of the head, so the head has to be
    // stored back after an append. A refused append leaves the count alone.
    soldier_list units{first_unit, kGroupLink};
    if (units.append(u)) {
        first_unit = units.head;
        ++unit_count;
    }
    return unit_count;
}

void full_group::add_team(int team_index) {
    team* t = g_teams[team_index];
    if (!t) return;
    // Points at the link itself, so an empty list and the end of a long one are handled alike. The
    // new team goes last, which keeps the teams in the order they were added.
    team** at = &first_team;
    while (*at) at = &(*at)->next_in_group;
    *at = t;
    t->next_in_group = nullptr;
    // The team copies these values once, so the group's index, side, player and start point must
    // be set before its teams are added.
    t->group = index;
    t->spare_id = spare_id;
    t->player = player;
    t->side = side;
    ++team_count;
    std::copy(std::begin(start_point), std::end(start_point), std::begin(t->start_point));
}

int add_team_unit(int team_index, int class_id, bool crew, int vehicle_index, const soldier* source) {
    team* t = g_teams[team_index];
    if (!t || !g_scenario) return -1;
    int u = g_scenario->add_soldier(class_id, crew);
    if (u < 0) return -1;
    vehicle* v = g_vehicles[vehicle_index];
    if (v) {
        // Man and vehicle are tied together before the team takes him, so the team's add_soldier
        // already sees the vehicle index.
        g_soldiers[u]->vehicle_index = vehicle_index;
        v->crew_unit = u;
    }
    if (t->add_soldier(u, true, source) < 0) {
        // Untied before the soldier is discarded, or the vehicle would go on naming a unit that is
        // gone.
        if (v) v->crew_unit = -1;
        g_scenario->discard_soldier(u);
        return -1;
    }
    return u;
}

void full_group::setup_from_type(int id, const full_group* source) {
    // A carried-over group's men stand in for the new ones.
    const soldier* source_unit = source && source->type_id == id ? source->first_unit : nullptr;
    // The type's row, name and id.
    vehicle_record = nullptr;
    int row = group_type_index_from_key(id);
    const int32_t* type = TypeRow(row);
    // On this way out the group keeps its name, type and teams; only vehicle_record has been
    // cleared.
    if (!type || !g_scenario) {
        platform::DebugPrintf("full_group::setup_from_type() - No group type has the id %d.\n", id);
        return;
    }
    name = Group_data_base::get_name(row);
    type_row = row;
    type_id = id;
    // Member entries: team number x 100000 + unit-class id, -1 empty. A
    // member whose class no table holds (its link -1) is left out.
    int32_t members[group_word::kMemberCount];
    bool present[kMaxTeams] = {};
    for (int i = 0; i < group_word::kMemberCount; ++i) {
        // One word of the type row decides whether the entry counts, and another supplies the id.
        members[i] = type[group_word::kMembers + i] < 0 ? -1 : type[group_word::kMemberIds + i];
        if (members[i] < 0) continue;
        // An entry of 200015 means team 2, class 15: the division gives the team here, and the
        // remainder gives the class when the man is made.
        int number = members[i] / 100000;
        if (number >= kMaxTeams) {
            platform::DebugPrintf("full_group::setup_from_type() - Group type %d names team %d.\n", id, number);
            members[i] = -1;
            continue;
        }
        present[number] = true;
    }
    // One team for each number present, the first with the group's vehicle.
    bool first = true;
    // Teams are made in rising number, whatever order the entries stand in, so the vehicle goes to
    // the lowest number present.
    for (int number = 0; number < kMaxTeams; ++number) {
        if (!present[number]) continue;
        int t = g_scenario->add_team();
        // When no further team can be had, the remaining numbers are dropped and the group is
        // still counted with what it has.
        if (t < 0) break;
        add_team(t);
        team& tm = *g_teams[t];
        // A vehicle id no table holds (its link -1) makes no vehicle.
        if (first && type[group_word::kVehicleId] != 0 && type[group_word::kVehicle] >= 0) {
            int v = tm.add_vehicle(type[group_word::kVehicleId]);
            // The vehicle has a unit of its own, made with the vehicle's id as its class and added
            // before the team's men.
            if (v >= 0) add_team_unit(t, type[group_word::kVehicleId], true, v, nullptr);
        }
        first = false;
        // The team's members.
        for (int i = 0; i < group_word::kMemberCount; ++i) {
            if (members[i] < 0 || members[i] / 100000 != number) continue;
            add_team_unit(t, members[i] % 100000, false, -1, source_unit);
            // The old men are used up in list order, one for each entry, even if that entry's man
            // could not be made. Once they run out, the rest are made without a source.
            if (source_unit) source_unit = source_unit->next(kGroupLink);
        }
        // The crew mounts, the team is finished.
        if (vehicle_record) tm.seat_in_vehicle();
        tm.finish_setup();
    }
    // The group's counts.
    init_stats();
}

bool full_group::infantry_class() const {
    const int32_t* type = TypeRow(type_row);
    // A group without a type row falls to class 0 and so counts as infantry.
    int c = type ? type[group_word::kTypeClass] : 0;
    return (c >= 0 && c <= 7) || c == 17;
}

void full_group::init_stats() {
    // Outside the infantry classes one unit stands for the vehicle and is no part of the strength:
    // six units give 5.
    initial_strength = unit_count - (infantry_class() ? 0 : 1);
    const int32_t* type = TypeRow(type_row);
    base_value = type ? type[group_word::kCost] : 0;
    recount();
}

void full_group::recount() {
    fit_count = in_play_count = 0;
    cover_a = cover_b = morale_sum = stance = 0;
    for_each_unit([this](soldier& u) {
        if (u.is_vehicle_unit()) {
            // The vehicle's cover is taken as it is, since the averaging below is for infantry
            // groups only.
            cover_a = u.cover[0];
            cover_b = u.cover[1];
            stance = 2;
            return;
        }
        // Added before the state tests, so each man counts whatever his state; to match, the sum
        // is later divided by the starting strength and not by the fit men.
        morale_sum += u.morale_threshold;
        // This is a range test and hangs on the order of the state values: a state inserted
        // between kFit and kDown would count as in play.
        if (u.state >= kFit && u.state <= kDown) ++in_play_count;
        if (!u.fit_or_wounded()) return;
        ++fit_count;
        // A rider counts as fit but adds no cover or stance of his own.
        if (u.rider) return;
        cover_a += u.cover[0];
        cover_b += u.cover[1];
        stance = std::max(stance, u.anim.stance);
    });
    if (infantry_class() && fit_count > 0) {
        cover_a /= fit_count;
        cover_b /= fit_count;
    }
    if (initial_strength > 0) morale_sum /= initial_strength;
    update_strength();
    update_permissions();
}

void full_group::update_strength() {
    strength_value = base_value;
    if (!infantry_class() && vehicle_record) {
        if (vehicle_record->abandoned || vehicle_record->destroyed) strength_value = 0;
        else if (vehicle_record->immobilised) strength_value = base_value / 2;
    }
    if (fit_count > 0) {
        // Each man lost takes one off the value. With a base value of 40, a starting strength of 8
        // and 5 fit men it is 40 + 5 - 8 = 37; with the vehicle immobilised it is 20 + 5 - 8 = 17.
        strength_value = std::max(strength_value + fit_count - initial_strength, 0);
    } else {
        strength_value = 0;
        // The same state eliminate sets. It replaces a surrender's 2, and later fit men do not
        // take it back here.
        out_state = 5;
    }
    if (out_state == 2) strength_value = 0;
    // A group type without a value has no strength to measure.
    strength_per_mille = base_value > 0 ? strength_value * 1000 / base_value : 0;
}

void full_group::update_permissions() {
    // All three start at 0, so a group outside the infantry classes with no vehicle record leaves
    // with none of them.
    may_attack0 = may_attack1 = takes_moves = 0;
    if (infantry_class()) {
        may_attack0 = takes_moves = 1;
        for_each_unit([this](soldier& u) {
            if (!u.fit_or_wounded()) return;
            // One fit or wounded man with ammunition of index 3 is enough for may_attack1, while
            // infantry gets may_attack0 without a look at its ammunition.
            for (int slot = 0; slot < kAmmoSlots; ++slot)
                if (u.ammo[slot][3] > 0) may_attack1 = 1;
        });
        return;
    }
    const vehicle* v = vehicle_record;
    if (!v) return;
    auto counts = [v](int mount, int station) {
        return v->station_has_weapon(mount, station) && !v->station_weapon_out(mount, station);
    };
    auto loaded_kind = [v](int mount, int station) {
        const weapon_instance* w = g_weapon_instances[v->station_weapon(mount, station)];
        // Kind 0 is a real kind and -1 means nothing loaded, so callers compare the answer with a
        // number and do not test it for truth.
        return w && (w->flags & kWeaponLoaded) ? w->loaded_kind : -1;
    };
    for (int mount = 0; mount < 2 && !may_attack0; ++mount) {
        for (int station = 0; station < 4; ++station) {
            if (!counts(mount, station)) continue;
            // A round already in the weapon counts even when the station's stock is spent.
            bool rounds = loaded_kind(mount, station) >= 0;
            for (int kind = 0; kind < kAmmoKinds; ++kind) rounds = rounds || v->station_has_rounds(mount, station, kind);
            if (rounds) may_attack0 = 1;
        }
    }
    for (int mount = 0; mount < 2; ++mount)
        for (int station = 0; station < 4; ++station)
            if (counts(mount, station) && (v->station_has_rounds(mount, station, 3) || loaded_kind(mount, station) == 3))
                may_attack1 = 1;
    takes_moves = !v->immobilised;
}

void full_group::update_centre() {
    bool any_living = false;
    for_each_team([&](const team& t) { any_living = any_living || t.living; });
    living = any_living;
    // The answer is not needed: with no team at all teams_centre writes nothing, and the centre
    // keeps its last value.
    teams_centre(centre);
}

bool full_group::teams_centre(float out[3]) const {
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int n = 0;
    for_each_team([&](const team& t) {
        if (!t.living) return;
        for (int i = 0; i < 3; ++i) sum[i] += t.centre[i];
        ++n;
    });
    // With no living team, the centres of the others are averaged instead. sum and n are still 0
    // here, so nothing has to be reset.
    if (n == 0) {
        for_each_team([&](const team& t) {
            for (int i = 0; i < 3; ++i) sum[i] += t.centre[i];
            ++n;
        });
    }
    if (n == 0) return false;
    for (int i = 0; i < 3; ++i) out[i] = sum[i] / float(n);
    // The mean of the teams' heights need not lie on the ground between them, so the terrain
    // height at the averaged spot replaces it.
    out[1] = terrain_height(out[0], out[2], out[1]);
    return true;
}

void full_group::surrender() {
    for_each_team([](team& t) { t.surrender(); });
    out_state = 2;
}

void full_group::eliminate() {
    for_each_team([](team& t) { t.eliminate(); });
    out_state = 5;
}

bool point_toward_centre(const float from[3], const float to[3], float out[3]) {
    float v[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    float d = std::max(hgm::fabs(v[0]), hgm::fabs(v[2]));
    // Nearness goes by the larger of the x and z offsets, with height left out. Past this test the
    // length is at least 10, so the division below is never by zero.
    if (d < 10.0f) return false;
    // At an offset of 60 the step is about 40, two thirds of the way; from 100 upward it is a flat
    // 100, so the point does not overshoot the target.
    float step = d >= 100.0f ? 100.0f : d * 0.667f;
    float length = hgm::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) out[i] = from[i] + step * (v[i] / length);
    clamp_to_map(out);
    out[1] = terrain_height(out[0], out[2], out[1]);
    return true;
}

int vehicle::station_weapon(int mount, int station) const {
    if (mount < 0 || mount > 1 || station < 0 || station > 3) return -1;
    // Four stations to a mount in one flat array: mount 1, station 2 is entry 6.
    return weapons[mount * 4 + station];
}

bool vehicle::station_has_rounds(int mount, int station, int kind) const {
    if (mount < 0 || mount > 1 || station < 0 || station > 3 || kind < 0 || kind >= kAmmoKinds) return false;
    return loads[mount * 4 + station][kind] > 0;
}

bool vehicle::station_weapon_out(int mount, int station) const {
    // A missing weapon answers false, the same as a working one, so update_permissions asks
    // station_has_weapon first.
    const weapon_instance* w = g_weapon_instances[station_weapon(mount, station)];
    return w && (w->flags & kWeaponOut);
}
