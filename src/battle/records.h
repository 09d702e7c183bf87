// records.h -- the battle's records as the scenario creates, counts, tests
// and frees them.
//
// Each record holds here the fields that the scenario's own code sets or
// reads (creation, the defeat test, group visibility, the nearest-unit
// query); the code that runs units, teams, groups, vehicles and weapons adds
// the rest of its record.
#pragma once
#include <cstdint>
#include <string>

#include "battle/databases.h"

struct soldier {
    int32_t index = -1;
    // The unit-class row and the personal row, copied at creation.
    int32_t class_row[kClassRowWords] = {};
    int32_t personal_row[kPersonalRowWords] = {};
    int32_t unit_class = -1;  // row in the unit-class table (a crewman: the vehicle-class row)
    int32_t class_id = -1;
    int32_t kind = 0;         // 0 infantry; 1, 2, 3 the vehicle kinds
    int32_t second_side = 0;  // class id of the second side (12000 and above)
    int32_t side = 0;
    int32_t group = -1;       // group index
    int32_t state = 1;        // 1 fit, 2 wounded, 3 down, 4 dead
    int32_t life_phase = 1;
    uint8_t rider = 0;        // a passenger on a vehicle
    uint8_t lost = 0;         // marked lost at the end of a battle
    uint8_t spotted = 0;
    int32_t visibility = 0;   // 3: visible to the local player
    float position[3] = {0.0f, 0.0f, 0.0f};
    soldier* next_in_scenario = nullptr;
};

struct team {
    int32_t index = -1;
    int32_t group = -1;
    team* next_in_scenario = nullptr;
};

struct full_group {
    int32_t index = -1;
    int32_t vehicle_index = -1;
    int32_t side = -1;
    int32_t player = -1;
    int32_t kind = 0;
    float start_point[3] = {-1.0f, 0.0f, 0.0f};  // x = -1.0: unset
    std::string name = "Unknown";
    int32_t type_row = -1;   // row in the group-type table
    int32_t type_id = -1;
    int32_t team_count = 0;
    int32_t unit_count = 0;
    int32_t out_state = 0;   // 0 in play, 2 surrendered, 3 vehicle lost, 5 eliminated
    int32_t state = 0;       // the morale state of the decision step, 0..5
    int32_t visibility = 0;  // 3: one of its units is visible to the local player
    full_group* next = nullptr;

    // Ready to be filled from a group type.
    void reset() {
        name = "Unknown";
        type_row = -1;
        type_id = -1;
        out_state = 0;
        next = nullptr;
        unit_count = 0;
        team_count = 0;
        kind = 0;
    }
};

struct vehicle {
    int32_t index = -1;
    int32_t crew_unit = -1;
    uint8_t damage[4] = {0, 0, 0, 0};
    int32_t state = 2;
    uint8_t flag = 1;
    int32_t counters[2] = {0, 0};
    int32_t weapons[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

struct weapon_instance {
    int32_t index = -1;
    int32_t weapon_row = -1;
};

// A battle table: a record's index is its slot; a new record takes the
// first empty slot, and a full table refuses it.
template <class T, int Capacity>
class RecordTable {
public:
    RecordTable() = default;
    ~RecordTable() { DeleteAll(); }
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    static constexpr int capacity() { return Capacity; }
    // The record in slot i; nullptr for an empty slot or an index outside the table.
    T* operator[](int i) const { return i >= 0 && i < Capacity ? slots_[i] : nullptr; }
    // The record's slot, or -1 (and the record is deleted) when the table is full.
    int Insert(T* record) {
        for (int i = 0; i < Capacity; ++i) {
            if (!slots_[i]) {
                slots_[i] = record;
                return i;
            }
        }
        delete record;
        return -1;
    }
    void DeleteAll() {
        for (T*& slot : slots_) {
            delete slot;
            slot = nullptr;
        }
    }

private:
    T* slots_[Capacity] = {};
};

inline constexpr int kBattleRecords = 280;
inline constexpr int kWeaponInstances = 2000;

extern RecordTable<soldier, kBattleRecords> g_soldiers;
extern RecordTable<team, kBattleRecords> g_teams;
extern RecordTable<full_group, kBattleRecords> g_groups;
extern RecordTable<vehicle, kBattleRecords> g_vehicles;
extern RecordTable<weapon_instance, kWeaponInstances> g_weapon_instances;
