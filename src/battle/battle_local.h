// battle_local.h -- small helpers the battle's sources share.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "battle/databases.h"
#include "battle/group.h"
#include "battle/soldier.h"

namespace battle_local {

inline bool In(int n, std::initializer_list<int> set) {
    for (int v : set)
        if (v == n) return true;
    return false;
}

// A group still in the battle.
inline bool InPlay(const full_group* g) { return g && g->out_state == 0; }

// A unit that crews a vehicle (driver, gunner, commander).
inline bool is_crewman(const soldier& u) { return u.kind >= 1 && u.kind <= 3; }

// The terrain-kind row of a map cell's type.
inline const int32_t* KindRow(int type) {
    return terrain_kind_table ? terrain_kind_table->rows[type & 0x7F] : nullptr;
}

// A group-type row; nullptr outside the table.
inline const int32_t* TypeRow(int row) {
    return group_type_table && row >= 0 && row < group_type_table->count ? group_type_table->rows[row] : nullptr;
}

// The medal quota table's rows, and the kinds with a quota (0..4; kind 5,
// the wound medal, has none).
inline constexpr int kQuotaRows = 7;
inline constexpr int kMeritKinds = 5;

}  // namespace battle_local
