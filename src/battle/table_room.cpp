// table_room.cpp -- the records of a group type, as its set-up makes them.
#include "battle/table_room.h"

#include <algorithm>

#include "battle/databases.h"
#include "battle/group.h"
#include "battle/records.h"
#include "battle/soldier.h"

namespace {

// The weapon instances a unit of the class row makes (a vehicle's unit takes
// the first row).
int UnitWeapons(int class_row) {
    if (!unit_class_table || class_row < 0 || class_row >= unit_class_table->count) return 0;
    int n = 0;
    for (int slot = 0; slot < kWeaponSlots; ++slot)
        if (unit_class_table->class_rows[class_row][unit_word::kWeapons + slot] >= 0) ++n;
    return n;
}

// Goes through two mounts of four stations each and counts those whose entry is a row of the
// weapon table.
int StationWeapons(int vehicle_row) {
    if (!vehicle_class_table || vehicle_row < 0 || vehicle_row >= vehicle_class_table->count) return 0;
    const int32_t* row = vehicle_class_table->rows[vehicle_row];
    int n = 0;
    for (int base : {vehicle_word::kMount0Weapons, vehicle_word::kMount1Weapons})
        for (int station = 0; station < 4; ++station) {
            const int w = row[base + station];
            if (w != -1 && weapon_table && w >= 0 && w < weapon_table->count) ++n;
        }
    return n;
}

// The callers compute in long long, so the result is cut to the int range and does not wrap:
// 2000000000 + 2000000000 becomes 2147483647.
int Clamped(long long v) { return int(std::clamp<long long>(v, -2147483647LL, 2147483647LL)); }

}  // namespace

TableRecords& TableRecords::operator+=(const TableRecords& o) {
    groups = Clamped((long long)groups + o.groups);
    teams = Clamped((long long)teams + o.teams);
    units = Clamped((long long)units + o.units);
    vehicles = Clamped((long long)vehicles + o.vehicles);
    weapon_instances = Clamped((long long)weapon_instances + o.weapon_instances);
    return *this;
}

// A count may fall below 0 here, when more is taken than there was. records_fit then refuses any
// need of 0 or more, and even_part keeps the negative count.
TableRecords& TableRecords::operator-=(const TableRecords& o) {
    groups = Clamped((long long)groups - o.groups);
    teams = Clamped((long long)teams - o.teams);
    units = Clamped((long long)units - o.units);
    vehicles = Clamped((long long)vehicles - o.vehicles);
    weapon_instances = Clamped((long long)weapon_instances - o.weapon_instances);
    return *this;
}

TableRecords TableRecords::operator*(int n) const {
    return {Clamped((long long)groups * n), Clamped((long long)teams * n), Clamped((long long)units * n),
            Clamped((long long)vehicles * n), Clamped((long long)weapon_instances * n)};
}

TableRecords battle_table_capacity() {
    return {kBattleRecords, kBattleRecords, kBattleRecords, kBattleRecords, kWeaponInstances};
}

TableRecords group_type_records(int type) {
    TableRecords r;
    if (!group_type_table || type < 0 || type >= group_type_table->count) return r;
    const int32_t* row = group_type_table->rows[type];
    r.groups = 1;
    // As the set-up reads the member entries: a class no table holds, or a
    // team number beyond the group's, makes nobody.
    bool present[full_group::kMaxTeams] = {};
    int per_team[full_group::kMaxTeams] = {};
    int weapons[full_group::kMaxTeams] = {};
    for (int i = 0; i < group_word::kMemberCount; ++i) {
        const int class_row = row[group_word::kMembers + i];
        if (class_row < 0) continue;
        // The team number is the member id without its last five digits: 200003 belongs to team 2.
        const int number = row[group_word::kMemberIds + i] / 100000;
        if (number < 0 || number >= full_group::kMaxTeams) continue;
        present[number] = true;
        ++per_team[number];
        weapons[number] += UnitWeapons(class_row);
    }
    static_assert(group_word::kMemberCount + 1 <= team::kCapacity);
    bool first = true;
    for (int number = 0; number < full_group::kMaxTeams; ++number) {
        // A team exists only through its members. A vehicle entry in a type without a usable
        // member therefore adds no vehicle either.
        if (!present[number]) continue;
        ++r.teams;
        // Its first team holds the vehicle, whose unit takes the first class
        // row. Twelve members and a vehicle never fill a team.
        if (first && row[group_word::kVehicleId] != 0 && row[group_word::kVehicle] >= 0) {
            ++r.vehicles;
            ++r.units;
            // The vehicle's unit counts its weapons as class row 0 does, and the station weapons
            // come on top.
            r.weapon_instances += UnitWeapons(0) + StationWeapons(row[group_word::kVehicle]);
        }
        // Cleared at the first team present, whatever its number: with members in teams 1 and 2
        // only, team 1 gets the vehicle.
        first = false;
        r.units += per_team[number];
        r.weapon_instances += weapons[number];
    }
    return r;
}

TableRecords group_list_records(const HG_Battle::GroupList& list) {
    TableRecords r;
    for (int i = 0; i < list.GetSize(); ++i) {
        const HG_Battle::GroupList::Entry e = list.GetEntry(i);
        // One group's records are multiplied by the bought count: three groups of 2 teams and 10
        // units each need 3 groups, 6 teams and 30 units.
        if (e.count > 0) r += group_type_records(e.type) * e.count;
    }
    return r;
}

bool records_fit(const TableRecords& need, const TableRecords& room) {
    return need.groups <= room.groups && need.teams <= room.teams && need.units <= room.units &&
           need.vehicles <= room.vehicles && need.weapon_instances <= room.weapon_instances;
}

// When several tables overflow, the order of the parts decides which one is named.
TableOverflow first_overflow(const TableRecords& need, const TableRecords& room) {
    const TableOverflow parts[] = {{"men and vehicles", need.units, room.units},
                                   {"vehicles", need.vehicles, room.vehicles},
                                   {"teams", need.teams, room.teams},
                                   {"groups", need.groups, room.groups},
                                   {"weapons", need.weapon_instances, room.weapon_instances}};
    for (const TableOverflow& p : parts)
        if (p.need > p.room) return p;
    return {};
}

TableRecords force_room(int player, const HG_Battle::GroupList* const given[], int players, bool shared) {
    TableRecords others, all;
    for (int i = 0; i < players; ++i) {
        if (!given[i]) continue;
        const TableRecords r = group_list_records(*given[i]);
        all += r;
        if (i != player) others += r;
    }
    // What the others' given groups leave; the player's own given groups are not taken off.
    const TableRecords room = battle_table_capacity() - others;
    // Suppose a capacity of 100 units, 10 given to this player and 30 to the other. Two sharing
    // players get 10 + 60 / 2 = 40 and 30 + 30 = 60, which together fill the table exactly.
    // Unshared, this player may take 70.
    if (!shared || players <= 1) return room;
    // Its own given groups, and an even part of what all the given groups leave.
    return (all - others) + even_part(battle_table_capacity() - all, players);
}

TableRecords even_part(const TableRecords& r, int parts) {
    // Division rounds down, so the parts of a positive count never add up to more than the whole:
    // 7 in 2 parts gives 3 each. A count below 0 is passed on undivided, and with parts of 0 or
    // less nothing is divided.
    auto part = [parts](int v) { return v < 0 || parts <= 0 ? v : v / parts; };
    return {part(r.groups), part(r.teams), part(r.units), part(r.vehicles), part(r.weapon_instances)};
}
