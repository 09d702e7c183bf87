// table_room.h -- what the groups of a force take of the battle's tables.
//
// The five tables have fixed sizes and a full one makes no record, so a man
// a force brings beyond them would be left out of the battle: the computer's
// purchase buys only what still fits them beside every player's force.
#pragma once
#include <string>

#include "battle/group_list.h"

struct TableRecords {
    int groups = 0;
    int teams = 0;
    int units = 0;  // men, and one unit for each vehicle
    int vehicles = 0;
    int weapon_instances = 0;

    TableRecords& operator+=(const TableRecords& o);
    TableRecords& operator-=(const TableRecords& o);
    TableRecords operator*(int n) const;
    bool operator==(const TableRecords&) const = default;
};
inline TableRecords operator+(TableRecords a, const TableRecords& b) { return a += b; }
inline TableRecords operator-(TableRecords a, const TableRecords& b) { return a -= b; }

// The five tables' sizes.
TableRecords battle_table_capacity();

// The records one group of the type (a group-type row) makes when a battle
// loads it: the group, a team for each team number its members name, its
// vehicle with the vehicle's unit and station weapons, its men with their
// weapons. Nothing outside the table.
TableRecords group_type_records(int type);
// The groups of a list (bought counts, as a battle loads them).
TableRecords group_list_records(const HG_Battle::GroupList& list);

// Every count of `need` is within `room`.
bool records_fit(const TableRecords& need, const TableRecords& room);
// The first table `need` overflows: what it holds ("men and vehicles" for
// the units, "vehicles", "teams", "groups", "weapons"), the need and the room
// (what is null when everything fits).
struct TableOverflow {
    const char* what = nullptr;
    int need = 0, room = 0;
    explicit operator bool() const { return what != nullptr; }
};
TableOverflow first_overflow(const TableRecords& need, const TableRecords& room);

// An even part of each count (a count below 0 stays as it is).
TableRecords even_part(const TableRecords& r, int parts);

// The room of the tables a player's force may take, given the groups every
// player brings when its force is not its own choice (the scenario's). With
// `shared` (every side chooses its own: a network game) the room left by
// all the given groups is split in halves, so that two forces chosen apart
// always fit together; otherwise the player may take all of it.
TableRecords force_room(int player, const HG_Battle::GroupList* const given[], int players, bool shared);
