// team.h -- the fire team of a group: a handful of units that deploy, move
// in formation and fire together, or the crew of one vehicle.
//
// Teams live in g_teams (index = slot) and in the scenario's team list, and
// each belongs to one group. They are not streamed: a battle rebuilds them
// from the group types.
#pragma once
#include <cstdint>
#include <string>

#include "battle/orders.h"
#include "battle/soldier.h"

struct vehicle;

// Formation offsets (x, z) of the first ten places; the others are (0, 0).
inline constexpr int kFormationPlaces = 10;
extern const float kFormationOffsets[kFormationPlaces][2];

class team {
public:
    static constexpr int kCapacity = 30;   // units a team can hold
    static constexpr int kWaypoints = 40;

    team();
    ~team() = default;
    team(const team&) = delete;
    team& operator=(const team&) = delete;

    // A new team in slot `index`: name "Unknown", in play, no units, no
    // vehicle, infantry.
    void reset(int index);
    void reset_info();

    // Makes the team's vehicle; its index, or -1 when the vehicle table is
    // full or no vehicle class has the id.
    int add_vehicle(int vehicle_id);
    // Takes in the unit (and, with set_up, makes it ready for battle, a
    // survivor's source record keeping his identity). The new unit count;
    // -1, with nothing changed, when the unit does not exist or the team
    // already holds kCapacity units.
    int add_soldier(int unit_index, bool set_up, const soldier* source);
    void seat_in_vehicle();
    void finish_setup();

    // Mean position of the fit or wounded units (of all, when none is).
    void update_centre();
    void update() { update_centre(); }
    // Radians toward the other side's teams while the battle clock runs,
    // else along the side's attack direction.
    float heading_to_enemy(const float point[3]) const;
    void deploy();
    void move_in_formation(int style, int start_delay);
    void order_units(int mode);
    void set_soldier_waypoints();

    // Orders handed down by the group (the group's append flag); each
    // answers whether an entry was added.
    bool add_move(bool append, int type, int value, const float displacement[3]);
    bool add_attack_point(bool append, int type, int value, const float point[3]);
    bool add_attack_group(bool append, int type, int value, int group);
    bool add_defend(bool append, int type, int value, int heading, int distance, int arc);

    void face_point(const float point[3], int hold_range);
    // At the point (nullptr: none) or the unit (nullptr: none).
    void attack(const float* point, soldier* target);
    bool area_fire(const float point[3]);
    // The group's answer to a unit's event (-1 none).
    int handle_unit_event(soldier& unit, int code);
    // The range of the first able unit's indirect-fire weapon; false without one.
    bool get_support_weapon_range(int* min_range, int* max_range) const;

    // Of the units in state 1..3 that nobody fires at, that have no target
    // and that `unit` sees, the nearest (within 2000); nullptr unless
    // `other` is given and that unit is within 300.
    soldier* nearest_free_unit(soldier& unit, const soldier* other);

    void surrender();
    void eliminate();

    soldier* first() const { return first_unit; }
    bool is_infantry() const { return kind == 0; }

    int32_t index;
    int32_t group;
    int32_t spare_id;
    int32_t vehicle_index;
    int32_t team_word;
    int32_t side;
    int32_t player;
    int32_t kind;            // 0 infantry; 1..3 the kind of the vehicle it crews
    waypoint waypoints[kWaypoints];
    int32_t waypoint_count;
    team* next_in_scenario;
    team* next_in_group;
    soldier* first_unit;     // units chained through their team link
    int32_t type_word;       // group-type word 20
    int32_t group_class;     // group-type word 21
    uint8_t armed;
    float heading;           // -1.0 unset
    float centre[3];
    float goal[3];
    float start_point[3];    // x = -1.0 unset
    uint8_t living;          // the centre came from fit or wounded units
    int32_t unit_indexes[kCapacity];  // in joining order
    soldier* ordered[kCapacity];      // formation order
    vehicle* vehicle_record;
    std::string name;
    int32_t team_state;      // 0 in play, 2 surrendered, 5 eliminated
    int32_t unit_count;
    AIGroupOrderList orders;
};

// The per mille of the supply a side's status hands out: 1000, 900 or 600
// for statuses 0, 1, 2; 900 for any other status and any other side.
int supply_factor(int side);

// The unit is fit or wounded and neither surrendered nor out of play.
bool can_unit_act(const soldier& unit);
