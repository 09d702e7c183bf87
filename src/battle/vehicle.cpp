// vehicle.cpp -- a vehicle's set-up from its class row, its ammunition loads
// and station weapons, the men at its stations and its turrets.
#include <algorithm>
#include <cmath>

#include "battle/bound_state.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "util/random_draws.h"

namespace {

// The group type's class, whose value names the vehicle's family.
constexpr int kTypeClassWord = 22;

bool ValidWeaponRow(int row) { return weapon_table && row >= 0 && row < weapon_table->count; }

int LoadWord(int mount, int station, int kind) {
    return (mount == 0 ? vehicle_word::kMount0Loads : vehicle_word::kMount1Loads) + station * 5 + kind;
}

int WeaponWord(int mount, int station) {
    return (mount == 0 ? vehicle_word::kMount0Weapons : vehicle_word::kMount1Weapons) + station;
}

bool ValidStation(int mount, int station) { return mount >= 0 && mount <= 1 && station >= 0 && station <= 3; }

}  // namespace

int vehicle_kind_of_class_type(int type) { return type < 4 ? 2 : type <= 5 ? 1 : 3; }

int vehicle_family_of_type_class(int c) {
    switch (c) {
        case 11: case 12: case 13: case 19: return 0;
        case 8: case 9: case 10: case 18: return 1;
        case 14: case 15: case 16: case 20: return 2;
        default: return -1;
    }
}

void vehicle::reset_name() {
    name = "Unknown";
    id = -1;
    std::fill(std::begin(station_out), std::end(station_out), uint8_t(0));
    immobilised = 0;
    damaged = 0;
}

void vehicle::reset(int i) {
    speed = 0.0f;
    rate = 0.2f;
    gear = 2;
    // set_up hands this index to the team and the group, so reset has to run before it.
    index = i;
}

// Links a vehicle to its team and group and fills it from a class row. A bad row returns before
// anything is written, leaving the owner as it was; with no group, just the group's own fields are
// skipped.
void vehicle::set_up(::team& owner, int class_row_index, int supply) {
    if (!vehicle_class_table || class_row_index < 0 || class_row_index >= vehicle_class_table->count) {
        platform::DebugPrintf("vehicle::set_up() - No vehicle class in row %d.\n", class_row_index);
        return;
    }
    std::copy(std::begin(vehicle_class_table->rows[class_row_index]), std::end(vehicle_class_table->rows[class_row_index]),
              std::begin(class_row));
    class_index = class_row_index;
    owner.vehicle_record = this;
    owner.vehicle_index = index;
    full_group* g = g_groups[owner.group];
    if (g) {
        g->vehicle_record = this;
        g->vehicle_index = index;
    }
    kind = vehicle_kind_of_class_type(class_row[vehicle_word::kClass]);
    owner.kind = kind;
    if (g) g->kind = kind;
    // roll_loads writes only the kinds the row gives a positive load, so old counts of the others
    // would survive without this clearing.
    for (auto& station : loads) std::fill(std::begin(station), std::end(station), 0);
    roll_loads(class_row_index, supply);
    team = owner.index;
    group = owner.group;
    team_word = owner.team_word;
    side = owner.side;
    player = owner.player;
    reserved = -1;
    // Hull gun, main mount and crew words of the row.
    main_mount = class_row[vehicle_word::kMainMount] == 1 ? 1 : 0;
    traverse_limits[0] = class_row[vehicle_word::kTraverseLeft];
    traverse_limits[1] = class_row[vehicle_word::kTraverseRight];
    crew_count = 0;
    // The reaction clips of its unit, read by the models from the start (a
    // vehicle knocked out at once has never bailed out).
    immobilised_clip = class_row[vehicle_word::kClipBase] + 27;
    destroyed_clip = class_row[vehicle_word::kClipBase] + 28;
}

// Each load is the row's full figure times supply in thousandths, shifted by the difference of two
// draws. With full 40 and supply 1000, draws ending in 30 and 80 give 40 * 1050 / 1000 = 42, and
// the same draws swapped give 38.
void vehicle::roll_loads(int class_row_index, int supply) {
    if (!vehicle_class_table || class_row_index < 0 || class_row_index >= vehicle_class_table->count) return;
    const int32_t* row = vehicle_class_table->rows[class_row_index];
    for (int mount = 0; mount < 2; ++mount) {
        for (int station = 0; station < 4; ++station) {
            for (int k = 0; k < kAmmoKinds; ++k) {
                const int full = row[LoadWord(mount, station, k)];
                if (full <= 0) continue;
                const int r1 = counted_rand(DrawCounter::First);
                const int r2 = counted_rand(DrawCounter::First);
                // The product is taken in 64 bits so a large load cannot overflow, and the floor
                // of 1 keeps a poor supply from leaving a carried kind empty.
                const int64_t load = int64_t(full) * ((r2 % 100) - (r1 % 100) + supply) / 1000;
                loads[mount * 4 + station][k] = int32_t(std::max<int64_t>(load, 1));
            }
        }
    }
}

// The instance is tagged with crew_unit and team and is given the station's loads, so crew_unit
// must be set and the loads rolled before this runs. Returns the instance number, or -1 when none
// was made.
int vehicle::create_station_weapon(int row, int side_of, int vehicle_of, int station, int mount) {
    (void)side_of;
    const int i = new_weapon_instance(row, {crew_unit, team, vehicle_of, station, mount, -1}, loads[mount * 4 + station]);
    if (i < 0) return -1;
    weapon_instance& w = *g_weapon_instances[i];
    w.reserved = -1;
    w.weapon_id = weapon_word_of(row, weapon_word::kId);
    return i;
}

// Row -1 means an unarmed station and is no failure. A row outside the table or a weapon that
// cannot be made turns the result false, but the loop goes on so the remaining stations still get
// theirs.
bool vehicle::create_station_weapons() {
    bool ok = true;
    for (int mount : {1, 0}) {
        for (int station = 0; station < 4; ++station) {
            const int code = mount * 4 + station;
            const int row = class_row[WeaponWord(mount, station)];
            weapons[code] = -1;
            if (row == -1) continue;
            if (!ValidWeaponRow(row)) {
                platform::DebugPrintf("vehicle::create_station_weapons() - Vehicle %d: station %d names weapon row %d.\n",
                                      class_row[vehicle_word::kId], code, row);
                ok = false;
                continue;
            }
            weapons[code] = create_station_weapon(row, side, index, station, mount);
            if (weapons[code] < 0) ok = false;
        }
    }
    return ok;
}

bool vehicle::station_has_ammunition(int mount, int station) const {
    for (int k = 0; k < kAmmoKinds; ++k)
        if (station_has_rounds(mount, station, k)) return true;
    return false;
}

int vehicle::take_ammunition(int amount, int k, int mount, int station) {
    if (!ValidStation(mount, station) || k < 0 || k >= kAmmoKinds) return 0;
    int32_t& load = loads[mount * 4 + station][k];
    load -= amount;
    return load;
}

int vehicle::family() const {
    const full_group* g = g_groups[group];
    if (!g || !group_type_table || g->type_row < 0 || g->type_row >= group_type_table->count) return -1;
    return vehicle_family_of_type_class(group_type_table->rows[g->type_row][kTypeClassWord]);
}

// Puts the station's weapon in the man's slot 0, where rider_fire looks for it, and forces that
// slot. The rounds are copied, so from here the man's ammo and the vehicle's loads are separate
// counts.
void soldier::man_vehicle_station(vehicle& v, int mount, int station) {
    const int code = mount * 4 + station;
    const weapon_instance* w = g_weapon_instances[v.station_weapon(mount, station)];
    weapon_slots[0] = v.station_weapon(mount, station);
    for (int k = 0; k < kAmmoKinds; ++k) ammo[0][k] = v.loads[code][k];
    crew_station = class_record[unit_word::kCrewStation];
    forced_slot = 0;
    forced_kind = w ? w->loaded_kind : -1;
}

void soldier::leave_vehicle_station() {
    weapon_slots[0] = -1;
    crew_station = -1;
    for (int k = 0; k < kAmmoKinds; ++k) ammo[0][k] = 0;
    forced_slot = forced_kind = -1;
}

// Reseats the crew from scratch: riders are first stripped of their stations, then the fit or
// wounded ones are placed in group order. With main_mount 1 the codes fill as 4 to 7, then 0 to 3,
// so a short crew mans the main mount first. Returns whether at least one man was seated.
bool vehicle::assign_crew() {
    const full_group* g = g_groups[group];
    if (!g) return false;
    // Only the men who ride in it hold its stations: the infantry a group
    // carries alongside keep their own weapons.
    g->for_each_unit([](soldier& u) {
        if (u.rider) u.leave_vehicle_station();
    });
    // Cleared before the abandoned or destroyed test, so such a vehicle ends with no occupants.
    std::fill(std::begin(occupants), std::end(occupants), -1);
    if (abandoned || destroyed) return false;
    soldier* next = g->first_unit;
    if (next && next->is_vehicle_unit()) next = next->next(kGroupLink);
    auto next_fit = [&next]() -> soldier* {
        while (next && !(next->rider && next->fit_or_wounded())) next = next->next(kGroupLink);
        soldier* u = next;
        if (next) next = next->next(kGroupLink);
        return u;
    };
    bool seated = false;
    for (int mount : {main_mount, 1 - main_mount}) {
        for (int station = 0; station < 4; ++station) {
            const int code = mount * 4 + station;
            if (!station_has_weapon(mount, station) || station_out[code] || occupants[code] >= 0 ||
                !station_has_ammunition(mount, station))
                continue;
            soldier* man = next_fit();
            if (!man) return seated;
            occupants[code] = man->index;
            man->man_vehicle_station(*this, mount, station);
            seated = true;
        }
    }
    return seated;
}

kit::Frame* vehicle::station_frame(int mount, int station) const {
    if (!ValidStation(mount, station)) return nullptr;
    return model.mounts[mount * 4 + station].frame;
}

// Works from stored angles instead of a frame: the hull heading in radians plus the turret angle
// in degrees. A hull at 6.0 with the turret at 90 degrees gives 7.571, wrapped to 1.288. Mount 0
// and a vehicle without a turret give the hull's heading.
float vehicle::mount_heading(int mount) const {
    const soldier* crew = g_soldiers[crew_unit];
    const float hull = crew ? crew->heading : 0.0f;
    if (mount != 1 || !model.roles.turret) return hull;
    float h = model.turret_angle * hgm::kRadiansPerDegreeF + hull;
    while (h >= hgm::kTwoPiF) h -= hgm::kTwoPiF;
    while (h < 0.0f) h += hgm::kTwoPiF;
    return h;
}

float vehicle::get_turret_heading(int station_code) const {
    if (station_code < 0 || station_code >= kStations) return 0.0f;
    kit::Frame* frame = model.mounts[station_code].frame;
    if (!frame) return mount_heading(station_code / 4);
    return models::FrameHeading(frame);
}

// Measures against where the mount points now, so a gun still swinging toward its target is
// refused until it comes within the weapon's arc.
bool vehicle::weapon_can_bear(float heading_to, int instance) const {
    const weapon_instance* w = g_weapon_instances[instance];
    if (!w || !ValidStation(w->mount, w->station)) return false;
    const int code = w->mount * 4 + w->station;
    const float reference = get_turret_heading(code);
    const int row = class_row[WeaponWord(w->mount, w->station)];
    const float arc = float(weapon_word_of(row, weapon_word::kTraverseArc)) * hgm::kRadiansPerDegreeF;
    float d = std::fabs(heading_to - reference);
    while (d >= hgm::kTwoPiF) d -= hgm::kTwoPiF;
    // The second test catches headings on either side of zero: 0.1 against 6.2 gives d = 6.1, and
    // with a 15 degree arc (0.262) anything from 6.021 up counts as on target.
    return d <= arc || (hgm::kTwoPiF - arc <= d && d <= hgm::kTwoPiF);
}

// Acts on kind 2 alone, and a unit already bailing out is left as it is so the action is not
// restarted. The queues are emptied before the new action is added, since clearing afterwards
// would remove it.
void soldier::bail_out() {
    if (kind != 2 || current_action == UNIT_ACT_BAIL_OUT) return;
    if (vehicle* v = own_vehicle()) v->destroyed_clip = v->class_row[vehicle_word::kClipBase] + 28;
    clear_actions();
    clear_schedule_queue();
    clear_path();
    const float here[3] = {position[0], position[1], position[2]};
    place_at(here);
    set_position(here, heading);
    add_action(UNIT_ACT_BAIL_OUT, -1, 0, 0);
}

// Kind 1 gets no immobile action: a turn is broken off, a move is given up, and in another action
// it is left as it was. The other kinds drop everything for UNIT_ACT_IMMOBILE, once.
void soldier::immobilised() {
    const float here[3] = {position[0], position[1], position[2]};
    if (kind != 1) {
        if (current_action == UNIT_ACT_IMMOBILE) return;
        if (vehicle* v = own_vehicle()) v->immobilised_clip = v->class_row[vehicle_word::kClipBase] + 27;
        clear_actions();
        clear_schedule_queue();
        clear_path();
        place_at(here);
        set_position(here, heading);
        add_action(UNIT_ACT_IMMOBILE, -1, 0, 0);
        return;
    }
    if (current_action == UNIT_ACT_TURN) {
        clear_actions();
        clear_schedule_queue();
        clear_path();
        desired_heading = heading;
        add_action(UNIT_ACT_REST, -91, 0, 0);
    } else if (current_action >= UNIT_ACT_MOVE_SLOW && current_action <= UNIT_ACT_MOVE_FAST) {
        // It stays where it is: the cell it stands on is kept for it, the
        // goal it will not reach is given up.
        ReleaseCell(goal_cell, *this);
        // check_move_clip can order a fresh move when the goal lies more than 3 units away and
        // there is no path, so a goal left standing could set the unit off again.
        set_move_goal(here);
    }
}
