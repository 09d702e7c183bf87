// group.h -- a group of a side in a battle: one to nine teams of units,
// maybe built around one vehicle, and what the players give orders to.
//
// Groups live in g_groups (index = slot) and in the scenario's group list.
// A group streams only its identity (its type, index and strength), so that
// the survivors of an operation can be carried into the next battle and
// checksummed; everything else is rebuilt from its group type.
#pragma once
#include <cstdint>
#include <string>

#include "battle/orders.h"
#include "battle/soldier.h"
#include "battle/team.h"
#include "util/archive.h"
#include "util/object.h"

struct vehicle;
struct unit_order;

class full_group : public HG_Util::Object {
    HG_DECLARE_CLASS(full_group)
public:
    static constexpr int kWaypoints = 40;
    static constexpr int kMaxTeams = 9;   // team numbers 0..8 of the member entries

    full_group();
    // Everything but the list links, the waypoints and the order list,
    // which start empty.
    full_group(const full_group& other);
    full_group& operator=(const full_group&) = delete;
    ~full_group() override = default;

    // The object header, then the reserved word, the group-type id, the
    // index and the initial strength.
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    uint8_t GetChecksum() const override;

    // Ready to be filled from a group type.
    void reset();

    // Appends the unit in that slot to the unit list; the new unit count.
    int add_soldier(int unit_index);
    // Appends the team in that slot to the team list and hands it the
    // group's identity and start point.
    void add_team(int team_index);
    // Builds the teams and units of the group type (with its vehicle and
    // crew). The units of `source`, a group of the same type from an earlier
    // battle, keep their identity. A full table ends the build early with
    // what was made; no unit is left outside a team.
    void setup_from_type(int type_id, const full_group* source);

    void init_stats();
    void recount();
    void update_strength();
    void update_permissions();
    // Group types of classes 0..7 and 17 are infantry, the others vehicles.
    bool infantry_class() const;

    // Mean of the living teams' centres (of all teams when none lives).
    void update_centre();
    // The centre update_centre would set, written to `out` and nothing of
    // the group changed (a reader's own copy); false, `out` untouched, for a
    // group without teams.
    bool teams_centre(float out[3]) const;
    void surrender();
    void eliminate();

    // Orders (group_orders.cpp).
    bool apply_move(const unit_order& order);
    bool apply_defend(const unit_order& order);
    bool apply_attack_location(const unit_order& order);
    bool apply_attack_group(const unit_order& order);
    bool pass_move(bool append, int type, int value, const float goal[3], const float displacement[3]);
    bool pass_defend(bool append, int type, int value, int heading, int distance, int arc);
    bool pass_attack_point(bool append, int type, int value, const float point[3]);
    bool pass_attack_group(bool append, int type, int value, int group);
    // Fresh: the order has just become current; otherwise it runs again
    // and takes the units' goals as its point.
    bool execute_current_order(bool fresh);
    bool execute_own_order();
    bool set_default_order();
    void halt_units();
    void set_orders_active(bool active);
    void set_order_done(bool done);
    bool order_in_progress();
    bool restart_current_order();
    bool has_next_order() const;
    bool start_next_order();
    bool is_order_done();
    bool on_order_done(const BattleTurn& now);
    int get_order_type(bool recompute);
    // The order get_order_type(false) would give, with nothing changed: what
    // this machine shows of the group. The battle's own read hands a list
    // run out back to the group's own order, and only the battle may do that
    // (when it happens is part of the lockstep).
    int shown_order_type() const;
    bool list_entry_at_hand() const;
    bool get_current_order(AIGroupOrder* out, bool recompute);
    void set_team_waypoints();
    void deploy_at_goal();
    void move_teams_to_goal(int style);
    void attack(const float* point, soldier* target);

    // The decision step and the states (group_decisions.cpp), handed the
    // turn (or its game time) the scheduler was.
    void update(const BattleTurn& now);
    void step_state(uint32_t now_ms);
    // The state wanted next; -1 none.
    int next_state(uint32_t now_ms);
    void pick_target_group();
    void update_out_state();
    void apply_state_morale();
    void announce_state(int state, int previous);
    bool choose_state_order(const BattleTurn& now);
    void follow_orders(const BattleTurn& now);
    // What the reporting unit queues for event `code`: 1 REST, 2
    // REST_AIM, 12 AIM, -1 nothing.
    int handle_unit_event(team* from, soldier& unit, int code);
    // A downed man's primary weapon goes to the nearest comrade without one.
    bool hand_over_weapon(soldier& unit);
    bool wants_to_fall_back();
    bool all_broken() const;
    bool has_recovered(uint32_t now_ms) const;
    bool is_cut_off() const;
    // The group-type words of the row: its class 0..3 and its type class.
    int group_class() const;
    int type_class() const;

    template <class F>
    void for_each_team(F f) const;
    template <class F>
    void for_each_unit(F f) const;

    int32_t reserved;
    full_group* next;          // the scenario's group list
    team* first_team;
    soldier* first_unit;       // units chained through their group link
    int32_t index;
    int32_t spare_id;
    int32_t vehicle_index;
    int32_t side;
    int32_t player;
    int32_t kind;              // 0 infantry; a vehicle group: 2 drives, 1 gun, 3 soft vehicle
    waypoint waypoints[kWaypoints];
    int32_t waypoint_count;
    float centre[3];
    float goal[3];
    float start_point[3];      // x = -1.0: unset
    uint8_t living;
    std::string name;
    int32_t type_row;
    int32_t type_id;
    vehicle* vehicle_record;
    int32_t team_count;
    int32_t unit_count;
    int32_t out_state;         // 0 in play, 2 surrendered, 3 vehicle lost, 5 eliminated
    int32_t initial_strength;
    int32_t fit_count;
    int32_t in_play_count;
    int32_t cover_a, cover_b;
    int32_t morale_sum;
    int32_t stance;
    int32_t strength_value;
    int32_t base_value;
    int32_t strength_per_mille;
    uint8_t may_attack0;
    uint8_t may_attack1;
    uint8_t takes_moves;
    int32_t visibility;        // 3: one of its fit units is visible to the local player
    uint8_t alerted;
    float threat_position[3];
    team* attacking_team;
    float heading;             // -1.0 unset
    full_group* threat_group;
    int32_t alert_time;
    AIGroupOrderList orders;

private:
    void construct();
};

// Makes a unit of the class (a crewman: of the vehicle class, linked to the
// vehicle) and adds it with its set-up to the team. Its index, or -1 when
// the unit table is full, no row has the id or the team refuses the unit;
// a refused unit is taken out again, so none is left outside a team.
int add_team_unit(int team_index, int class_id, bool crew, int vehicle_index, const soldier* source);

// A point up to 100 units from `from` toward `to` (two group centres);
// false when they are nearer than 10.
bool point_toward_centre(const float from[3], const float to[3], float out[3]);

template <class F>
void full_group::for_each_team(F f) const {
    for (team* t = first_team; t; t = t->next_in_group) f(*t);
}

template <class F>
void full_group::for_each_unit(F f) const {
    for (soldier* u = first_unit; u; u = u->next(kGroupLink)) f(*u);
}
