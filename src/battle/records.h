// records.h -- the battle's five tables and the vehicle record.
//
// Units, teams, groups, vehicles and weapon instances live in fixed tables
// of slots: a record's index is its slot, a new record takes the first empty
// slot, and a full table refuses it. The scenario creates the records and
// frees them all together when the battle is unloaded.
#pragma once
#include <cstdint>
#include <string>

#include "battle/databases.h"
#include "battle/group.h"
#include "battle/soldier.h"
#include "battle/team.h"
#include "battle/vehicle_graphics.h"
#include "battle/weapons.h"

// The vehicle record as far as the group and team code read it; the vehicle
// code adds the rest (its class row, crew, turrets and hits).
struct vehicle {
    std::string name = "Unknown";
    int32_t index = -1;
    int32_t crew_unit = -1;   // the main crewman: the unit that stands for the vehicle
    uint8_t damage[4] = {0, 0, 0, 0};
    int32_t state = 2;
    uint8_t flag = 1;
    int32_t counters[2] = {0, 0};
    // Per station, mount 0 stations 0..3 then mount 1: weapon rows from the
    // class row until the station weapons are made, then instance indexes.
    int32_t weapons[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t loads[8][5] = {};  // ammunition by station and kind
    int32_t occupants[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // unit index at each station
    uint8_t immobilised = 0;
    uint8_t abandoned = 0;
    uint8_t destroyed = 0;
    int32_t kind = 0;          // of its units: 2 drives (class type below 4), 1 types 4 and 5, 3 above
    int32_t class_index = -1;  // row of the vehicle-class table
    int32_t class_row[kVehicleWords] = {};  // a copy of that row
    int32_t immobilised_clip = -1;  // the clip of its unit once immobilised: clip base + 27
    int32_t destroyed_clip = -1;    // ... once destroyed: clip base + 28
    vehicle_model model;            // the frames of its unit's model
    // Movement, kept by its unit's movement.
    float speed = 0.0f;             // current ground speed, units a second
    float rate = 0.2f;
    int32_t gear = 2;               // 5, 4, 3 for move styles 0, 1, 2
    float position[3] = {0.0f, 0.0f, 0.0f};
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    // Where the turret was last aimed.
    float aim_point[3] = {-1.0f, -1.0f, -1.0f};
    float turret_point[3] = {-1.0f, -1.0f, -1.0f};

    // Station queries (mount 0 or 1, station 0..3).
    bool station_has_weapon(int mount, int station) const { return station_weapon(mount, station) >= 0; }
    // The station's weapon-instance index; -1 for a mount other than 0 and 1.
    int station_weapon(int mount, int station) const;
    // The station's load of ammunition kind 0..4 is above 0.
    bool station_has_rounds(int mount, int station, int kind) const;
    // The station's weapon instance is knocked out.
    bool station_weapon_out(int mount, int station) const;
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
    bool Full() const {
        for (T* slot : slots_)
            if (!slot) return false;
        return true;
    }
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
    // Deletes the record in slot i and empties the slot.
    void Remove(int i) {
        if (i < 0 || i >= Capacity) return;
        delete slots_[i];
        slots_[i] = nullptr;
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
