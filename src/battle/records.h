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

// A vehicle, gun or truck of a group: its class row, station weapons and
// their ammunition, the men at the stations, and what hits have done to it.
// The unit that stands for it (its main crewman) moves and animates it; the
// other men of its team ride in it.
//
// Stations: two mounts (0 the hull, 1 the turret) of four stations each,
// kept mount 0 stations 0..3 then mount 1 stations 0..3 (station code =
// mount x 4 + station). Station 0 of the main mount is the main gun.
struct vehicle {
    static constexpr int kStations = 8;
    static constexpr int kExtraAtoms = vehicle_model::kExtraAtoms;

    std::string name = "Unknown";
    int32_t id = -1;
    int32_t index = -1;
    int32_t crew_unit = -1;   // the main crewman: the unit that stands for the vehicle
    uint8_t damage[4] = {0, 0, 0, 0};
    int32_t state = 2;
    uint8_t flag = 1;
    int32_t counters[2] = {0, 0};
    uint8_t station_out[kStations] = {};  // knocked out, by station code
    uint8_t damaged = 0;      // any station hit, immobilisation, knock-out or bail-out
    int32_t team = -1;
    int32_t group = -1;
    int32_t team_word = -1;
    int32_t side = -1;
    int32_t player = -1;
    int32_t reserved = -1;
    // Per station, mount 0 stations 0..3 then mount 1: weapon rows from the
    // class row until the station weapons are made, then instance indexes.
    int32_t weapons[kStations] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t loads[kStations][5] = {};  // ammunition by station and kind
    int32_t occupants[kStations] = {-1, -1, -1, -1, -1, -1, -1, -1};  // unit index at each station
    uint8_t immobilised = 0;
    uint8_t abandoned = 0;
    uint8_t destroyed = 0;
    int32_t kind = 0;          // 2 class type below 4, 1 types 4 and 5, 3 above
    int32_t class_index = -1;  // row of the vehicle-class table
    int32_t class_row[kVehicleWords] = {};  // a copy of that row
    int32_t crew_count = 0;    // men left in the crew
    int32_t main_mount = 0;    // the mount whose station 0 is the main gun
    int32_t traverse_limits[2] = {0, 0};  // the hull gun's, degrees left and right
    int32_t immobilised_clip = -1;  // the clip of its unit once immobilised: clip base + 27
    int32_t destroyed_clip = -1;    // ... once destroyed: clip base + 28
    // Hatches open: a driving vehicle shows its extra atoms (the crew in the
    // hatches) while this is set. Open at set-up; the vehicle's unit opens
    // and closes them by its group's orders and contacts.
    uint8_t opened_up = 1;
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

    // Set-up (vehicle.cpp). Name "Unknown", id -1, no station knocked out,
    // neither immobilised nor damaged.
    void reset_name();
    // The movement fields at rest and the record's own index.
    void reset(int index);
    // Takes the class row, links the vehicle with the team and its group
    // (kinds, indexes, side and player) and rolls the loads for the supply
    // (per mille). A class index outside the table sets nothing up.
    void set_up(::team& owner, int class_index, int supply);
    // Each station's load of each kind the class row carries: the full load
    // scaled by supply and two draws (+-10 % at 1000), at least 1.
    void roll_loads(int class_index, int supply);
    // The instances of the station weapons, mount 1 first; false when one
    // could not be made (a bad row or a full table).
    bool create_station_weapons();
    int create_station_weapon(int row, int side, int vehicle, int station, int mount);

    // Crew (vehicle.cpp): the group's fit men to the working stations, main
    // mount first; false when the vehicle is out or nobody was seated.
    bool assign_crew();
    bool station_has_ammunition(int mount, int station) const;
    // Takes `amount` of the kind from the station's load; what is left.
    int take_ammunition(int amount, int kind, int mount, int station);
    // The instance of the main gun (station 0 of the main mount), -1 none.
    int main_gun() const { return station_weapon(main_mount, 0); }
    // The family of its group's type class (0 first, 1 second, 2 third, -1
    // none): which kill count a knock-out earns and which sounds play.
    int family() const;
    // Its model has extra atoms to show or hide (crew figures, open hatches).
    bool can_open_up() const { return !model.roles.crew.empty(); }
    // Opens or closes the hatches, with the hatch sound at its unit; false
    // when they already were so.
    bool set_opened_up(bool open);

    // Turrets (vehicle.cpp). The heading of a mount: the hull's (its main
    // crewman's) for mount 0, the turret's for mount 1 when it has one.
    float mount_heading(int mount) const;
    // The heading of a station's frame, [0, 2 pi); its mount's heading when
    // the station has no frame.
    float get_turret_heading(int station_code) const;
    // The station of the instance can bring its weapon round to the heading.
    bool weapon_can_bear(float heading, int instance) const;
    // The model frame of a station, nullptr when it has none.
    kit::Frame* station_frame(int mount, int station) const;

    // Hits (vehicle_hits.cpp). Aspect (0 front, 1 side, 2 rear, 3 top) and
    // location (0..5) of a round coming along `direction` with `heading`.
    void hit_location(const float direction[3], float heading, int* location, int* aspect) const;
    bool armour_holds(int location, int aspect, int kind, int hit_value, int cover) const;
    int non_penetration_code(int location, int aspect) const;
    void penetration_codes(int location, int aspect, int* crew_code, int* damage_code) const;
    // Crew code 0 none, 1..3 men, 4 the crew; damage code 0 none, 1..8 a
    // station, 9 immobilised, 10 knocked out.
    void apply_hit(int location, int aspect, int crew_code, int damage_code, soldier* shooter);
    // A round along `direction` (with its heading) of the ammunition kind
    // and hit value, against the armour and the cover: where it strikes,
    // whether it gets through, and the hit that follows.
    void take_round(const float direction[3], float heading, int kind, int hit_value, int cover, soldier* shooter);
    bool kill_crew(soldier* shooter);
    bool kill_crewman(int index, soldier* shooter);
    bool hit_station(int mount, int station);
    bool immobilise();
    bool knock_out(soldier* shooter, bool explode);
    bool abandon();
    bool is_out() const;
    // Destroyed, abandoned or out: no longer fires nor is fired at.
    bool disabled() const { return destroyed || abandoned || is_out(); }
};

// The vehicle kind of a class type: 2 below 4, 1 for 4 and 5, 3 above.
int vehicle_kind_of_class_type(int type);
// The family (0 first, 1 second, 2 third) of a group type class, -1 none.
int vehicle_family_of_type_class(int type_class);
// The codes of a penetrating hit at the location (0..5) for a draw 0..999:
// the crew code 0..4 and the damage code 0..10 (before a gun's crew is
// counted as one man).
int vehicle_crew_code(int location, int draw);
int vehicle_damage_code(int location, int draw);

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

// The five tables of one battle (its object holds them, battle_object.h).
struct BattleRecords {
    RecordTable<soldier, kBattleRecords> soldiers;
    RecordTable<team, kBattleRecords> teams;
    RecordTable<full_group, kBattleRecords> groups;
    RecordTable<vehicle, kBattleRecords> vehicles;
    RecordTable<weapon_instance, kWeaponInstances> weapon_instances;
};
