// soldier.h -- the battle's unit: one infantryman, one crewman, or the
// single unit that stands for a vehicle or gun.
//
// Every unit of a battle lives in a slot of g_soldiers, and that slot is its
// index everywhere (targets, cell occupants, group and team lists). The
// record carries who the man is and what he has done (name, rank, skills,
// counters, awards: what a save keeps of him), and everything the battle
// does with him: place, weapons and ammunition, firing, movement, morale,
// visibility, actions, idle schedule and his own order list.
//
// Only infantry stream: the unit of a vehicle writes nothing, since the
// vehicle records rebuild it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_turn.h"
#include "battle/databases.h"
#include "battle/orders.h"
#include "battle/unit_anim_state.h"
#include "util/archive.h"
#include "util/object.h"
#include "util/timers.h"

namespace kit {
class Spline;
}
class soldier;
struct unit_models;
struct vehicle;
struct weapon_instance;

inline constexpr int kWeaponSlots = 3;   // slots 0..2 hold weapon instances
inline constexpr int kAmmoSlots = 4;     // slot 3: grenades (weapon row 1); slot 4 bare hands (row 0)
inline constexpr int kGrenadeSlot = 3;
inline constexpr int kSkills = 7;        // the second is the morale base
inline constexpr int kBattleCounters = 5;
// The battle counters in the record's order: vehicles destroyed of the
// first, second and third family, then men killed below rank 5 and of
// rank 5 and above.
enum battle_counter { kVehicleKills1, kVehicleKills2, kVehicleKills3, kSoldierKills, kOfficerKills };
inline constexpr int kAwardKinds = 6;
inline constexpr int kMaxNameLength = 27;

namespace unit_word {
// The class value that names a crewman's station in his vehicle: 0..3
// stations 0..3 of mount 0, 4..7 those of mount 1, -1 none.
inline constexpr int kCrewStation = 15;
}  // namespace unit_word

// Link slots of a unit: the side lists 0..3, then its team's, its group's
// and the scenario's list.
inline constexpr int kTeamLink = 4;
inline constexpr int kGroupLink = 5;
inline constexpr int kScenarioLink = 6;
inline constexpr int kLinkSlots = 7;

// Unit action codes. A queue entry's code -1 is a group entry: an animation
// group or clip for the models (or, with group -1 too, an empty entry).
inline constexpr int UNIT_ACT_GROUP = -1;
inline constexpr int UNIT_ACT_NONE = 0;
inline constexpr int UNIT_ACT_REST = 1;
inline constexpr int UNIT_ACT_REST_AIM = 2;   // stored as REST
inline constexpr int UNIT_ACT_COWER = 3;
inline constexpr int UNIT_ACT_TURN = 4;
inline constexpr int UNIT_ACT_PRONE = 5;
inline constexpr int UNIT_ACT_CROUCH = 6;
inline constexpr int UNIT_ACT_STAND = 7;
inline constexpr int UNIT_ACT_LOADER = 8;
inline constexpr int UNIT_ACT_SPOTTER = 9;
inline constexpr int UNIT_ACT_AMMO = 10;
inline constexpr int UNIT_ACT_SETTING_UP = 11;
inline constexpr int UNIT_ACT_AIM = 12;       // stored as REST
inline constexpr int UNIT_ACT_FIRE = 13;
inline constexpr int UNIT_ACT_SURRENDER = 14;
inline constexpr int UNIT_ACT_LOAD = 15;
inline constexpr int UNIT_ACT_RELOAD = 16;
inline constexpr int UNIT_ACT_REPAIR = 17;
inline constexpr int UNIT_ACT_DRIVE = 18;
inline constexpr int UNIT_ACT_ROTATE = 19;
inline constexpr int UNIT_ACT_MOVE_SLOW = 20;
inline constexpr int UNIT_ACT_MOVE_AVG = 21;  // the moving action
inline constexpr int UNIT_ACT_MOVE_FAST = 22;
inline constexpr int UNIT_ACT_H2H = 23;
inline constexpr int UNIT_ACT_IMMOBILE = 24;
inline constexpr int UNIT_ACT_BAIL_OUT = 25;
inline constexpr int UNIT_ACT_DEATH = 26;
inline constexpr int UNIT_ACT_OVERWATCH = 27;
inline constexpr int UNIT_SCRIPT_ORDER = 28;
inline constexpr int UNIT_ACT_MAX = 29;

// Unit states.
inline constexpr int kFit = 1, kWounded = 2, kDown = 3, kDead = 4;
inline constexpr int kSurrendered = 6;   // condition

// Who the man is, in the layout of the unit database's personal row
// (204 bytes), copied from it when the unit is made.
struct unit_facts {
    char name[28];           // words 0..6, at most 27 characters
    int32_t rank;            // 7: 0..7
    int32_t skills[kSkills]; // 8..14
    // 15..21: values of the class from the file: armour of head, body and
    // legs, experience, target value (the base of his score as a target),
    // a spare word and the specialist role.
    int32_t armour[3];
    int32_t experience;
    int32_t target_value;
    int32_t spare_value;
    int32_t specialist;
    int32_t side_flag;       // 22: 1 when the unit-class id is 12000 or more
    int32_t unit_class;      // 23: row in the unit-class table (a crewman: the vehicle-class row)
    int32_t class_id;        // 24
    int32_t model_class;     // 25: the body model
    int32_t reserved;        // 26
    int32_t counters[kBattleCounters];  // 27..31
    int32_t unset[2];        // 32, 33: -1
    int32_t awards[kAwardKinds];        // 34..39
    int32_t last_award;      // 40
    int32_t further[10];     // 41..50
};
static_assert(sizeof(unit_facts) == 204);

struct waypoint {
    float point[3];
    int32_t style;           // move style 0..2
    int32_t spare[2];
};

struct target_record {
    float offset[3];
    int32_t value;
    soldier* unit;
};

// {code (-1 a group entry), animation group, time ms, parameter, second
// wait ms, last word}.
struct action_entry {
    int32_t code, group, time, parameter, second_wait, last;
};

struct action_history_entry {
    int32_t action, group, time, last;
};

struct schedule_step {
    int32_t time_left;
    int32_t random_span;
    int32_t words[2];
    void (*callback)(soldier&);
};

struct schedule_entry {
    int32_t schedule;        // -1 free
    int32_t delay;
    float point[3];
};

struct path_cell {
    int32_t column, row, direction;
};

// The unit's route along the path grid (null spline: no path).
struct path_record {
    int32_t turn_side = 0;
    std::unique_ptr<kit::Spline> spline;
    float first_point[3] = {0.0f, 0.0f, 0.0f};
    float covered = 0.0f;
    int32_t word = 0;
    float length = 0.0f;
    float goal[3] = {0.0f, 0.0f, 0.0f};
    uint8_t subdivided = 0;
    std::vector<path_cell> cells;
    int32_t next_cell = 0;

    path_record();
    ~path_record();
    void clear();
};

class soldier : public HG_Util::Object {
    HG_DECLARE_CLASS(soldier)
public:
    static constexpr int kWaypoints = 40;
    static constexpr int kActions = 10;
    static constexpr int kScheduleQueue = 10;

    soldier();
    // The copy kept of a survivor for the next battle: identity, facts,
    // weapons and ammunition; counters, awards and morale words only when
    // the source is another object. The rest starts fresh, the animation
    // state included (its four draws).
    soldier(const soldier& other);
    soldier& operator=(const soldier&) = delete;
    ~soldier() override;

    // The object header, then the body; a name longer than 27 characters
    // fails the read.
    void Read(HG_Util::Archive& ar) override;
    // A vehicle unit writes nothing at all.
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // XOR of the bytes of the unit's stream.
    uint8_t GetChecksum() const override;

    bool is_vehicle_unit() const { return kind != 0; }

    // The action queue (action_queue.cpp). Queues {code, group, time ms,
    // parameter}: while surrendered only DEATH; REST_AIM and AIM are stored
    // as REST; a rider's queue is cleared instead; refused (false) with 8
    // entries in use; a trailing REST or REST_AIM entry is replaced.
    bool add_action(int code, int group, int time, int32_t parameter);
    // Empties the action queue and its history.
    void clear_actions();
    // Records the head in the history (newest first) and moves the queue up.
    void next_action();
    // 0 when the head has the code, 1..9 for the first later entry, -1 none.
    int find_action(int code) const;
    // The same on the group words.
    int find_action_group(int group) const;
    // 0..4: the newest history entry whose group word equals it, -1 none.
    int find_in_action_history(int group) const;
    // The action is current or waits in the queue.
    bool has_action(int code) const;

    // Weapons as the models and the fire code see them: the forced slot;
    // 0 for riders; the firing slot while firing; the preferred slot; the
    // first of slots 0..2 holding a weapon; else 1.
    int get_active_weapon_slot() const;
    // The weapon row in a slot: the instance's row for 0..2, the grenade
    // row for 3, bare hands for 4; -1 empty.
    int get_weapon_row(int slot) const;
    // The first clip id of the unit's animation set: weapon class x 500 for
    // infantry, the vehicle-class row's clip base - 1 for vehicle units.
    int get_animation_base() const;

    // The unit's models (unit_models.cpp, clip_choice.cpp, unit_animation.cpp).
    // Resolves a clip number or animation group for the stance and kind and
    // switches to it; the clip id (not stored when no model loaded).
    int set_animation(int clip_or_group, int variant = -1);
    // Each tick before update_animation: the clip of the current action.
    void choose_action_animation();
    // Each tick: turning, clip time, matrices, muzzle, clip ends, crowding,
    // the walk along the path spline.
    void update_animation();
    // update_animation with the distance moved this tick given.
    void animate(float distance);
    // While the fire-frame flag is set: the vehicle gun's shot at the event frame.
    void check_fire_frame();
    // Multiplies value by the factor of the unit's vehicle type (3: 0.1,
    // 4: 0.4, 5: 0.95, 6: 1.0, any other 1.0) and returns the factor.
    float vehicle_type_factor(float& value) const;
    // The vehicle record of a vehicle unit (nullptr for infantry or none).
    vehicle* own_vehicle() const;

    // The action step (action_queue.cpp): the schedule switch, then the
    // head of the queue waited out and started. Riders take no actions.
    void step_actions();
    // Turns toward the point: mode 0 a plain turn, 21 the turn before a
    // move, 100 a vehicle's turret turn (the turret instead of the hull).
    // Small turns and some weapon classes take the heading at once; others
    // queue TURN and a timed group entry that ends on the exact heading.
    void face_point(const float point[3], int mode);
    // The target heading of a vehicle's mount 0..3, or of its turret (4).
    void aim_turret(const float point[3], int mount);

    // Vehicle commands (vehicle.cpp). A rider takes the station's weapon,
    // its loads and the role of his class; leaving, he keeps none of them.
    void man_vehicle_station(vehicle& v, int mount, int station);
    void leave_vehicle_station();
    // The crew of a driving vehicle bails out: its bail-out clip, nothing
    // else queued, BAIL_OUT.
    void bail_out();
    // The vehicle can no longer move: a driving one plays IMMOBILE; another
    // stops its turn, or keeps its place instead of its goal.
    void immobilised();

    // Movement (movement.cpp).
    // The goal on the ground, its cell reserved and copied into the path.
    void set_move_goal(const float point[3]);
    // Destination and goal both become the point on the ground.
    void place_at(const float point[3]);
    // Moves the unit to the point with the heading: cells, height, tilt,
    // cover of its cell, the models, and a vehicle's riders.
    void set_position(const float point[3], float heading);
    // Plans a route of cells from start to goal and lays the path spline
    // along it; false when the unit is left without a path.
    bool plan_path_move(const float start[3], const float goal[3]);
    // Frees the path and the reservation of its goal cell.
    void clear_path();
    // The distance the unit may move this tick (the models call it).
    float compute_move_step();
    // The move command: style 0 stands, 1 crouches, 2 goes prone (vehicles:
    // gears); the spot near the point becomes the goal, and MOVE_AVG starts
    // after base + rand() % span ms.
    void move_to(const float point[3], int style, int span, int base);
    // The end of the path (the models call it), or a stop on a blocked step.
    void halt_movement();
    // 0: a leg ended (next waypoint, or rest and report arrival); 1: a
    // burst ended.
    void on_move_finished(int what);
    // Stops where it stands: waypoints, path, actions and schedule queue go.
    void stop_moving();
    // The next cell of the path cannot be entered / is taken by another unit.
    void handle_blocked_step(int cell);
    void resolve_blocking(int cell);
    // Moves the point to the corner of the best free cell near it for the
    // unit, scored by cover toward the threat direction (mode 0, 1 or 2);
    // the chosen cell, -1 for a rider (the point unchanged).
    int find_spot_near(float point[3], int radius, float threat, int mode, int movement_class) const;
    // Places the unit at deployment near the point, facing its team's
    // heading when asked.
    void deploy_at(const float point[3], bool team_heading);
    // A unit flagged for sharing its cell steps to a free one nearby.
    void check_cell();
    // The move goal lies nearer than a move plans a path for (2.5).
    bool goal_in_reach() const;
    // A driving vehicle on a short path drives to a goal behind it in reverse.
    bool goal_is_behind() const;
    // The type of the unit's own current order (3 when it has none).
    int own_order_type() const;
    bool turning_or_moving() const {
        return current_action == UNIT_ACT_TURN ||
               (current_action >= UNIT_ACT_MOVE_SLOW && current_action <= UNIT_ACT_MOVE_FAST);
    }

    // The per-unit tick's steps (unit_tick.cpp).
    void update_timers(uint32_t now_ms);
    void refresh_weapon_class();
    void check_move_clip();
    void face_target();
    void rider_fire();
    void update_engine_sound();
    // Asks for idle schedule `schedule` after `delay` ms (nothing when it is
    // the current one; dropped when the 10 entries are taken).
    void queue_schedule(int schedule, int delay, const float* point = nullptr);
    void clear_schedule_queue();
    // The idle schedule: a step loaded with its random variation, the
    // advance each tick, the switch to a queued schedule.
    void load_schedule_step(int step_index);
    void advance_schedule();
    void switch_schedule();
    bool fit_or_wounded() const { return state == kFit || state == kWounded; }
    std::string name() const;
    void set_name(const std::string& name);
    int morale_base() const { return facts.skills[1]; }
    soldier* next(int link) const { return links[link]; }

    // Award kinds 0..5 (others ignored); kinds 0..4 move the morale base by
    // the award's value, on the unit and on its copy in the saved force.
    void add_award(int kind);
    void remove_award(int kind);

    // The orders the group hands down: appended after a last own move when
    // append is asked, else replacing the own list. A move goes to the last
    // own move's point, or the unit's position, plus the offset.
    bool order_move(bool append, int type, int value, const float offset[3]);
    bool order_attack_point(bool append, int type, int value, const float point[3]);
    bool order_attack_group(bool append, int type, int value, int group_index);
    bool order_defend(bool append, int type, int value, int heading, int distance, int arc);

    // True when the sight line between the points is open; its obstruction
    // then becomes the unit's (line_of_sight.cpp).
    bool walk_line_of_sight(const float from[3], const float to[3]);

    // Spotting, visibility and commands (spotting.cpp). Sight never reads
    // what the local player sees: only `spotted` and the walks decide.
    // One unit's share of the 500 ms spotting pass: every unit of the other
    // side not yet spotted that it sees is spotted.
    void spot_enemies();
    bool can_see(const soldier& target);
    // The line of sight alone (no field of view): the fire code's test.
    bool can_see_unit_direct(const soldier& target);
    // The ground at the point, raised by 3.
    bool can_see_point(const float point[3]);
    // The local player's view: visible, shown, the models' render flags.
    void update_visibility();
    // Stores the distance from the camera for the models (kOutOfRange beyond
    // the options' view range) and answers whether it is within.
    bool update_camera_distance();
    // The eye height of the unit's stance.
    float eye_height() const;
    void kill();
    void surrender();
    void clear_targets();
    // Rounds of ammunition kind 0..4 in the slot (0..4), the loaded ones included.
    int get_rounds(int slot, int kind) const;
    // Uses one shot's rounds of the slot in use; what is left in the slot.
    int use_round(weapon_instance* w);
    std::string get_weapon_name(int slot) const;
    int get_weapon_picture_id(int slot) const;
    // 0..6, others refused: threshold, copies and reaction factor follow.
    void set_morale_state(int state);

    // Unit fire (unit_fire.cpp).
    bool fire_at_unit(int target, int allow_special);
    bool fire_at_point(const float point[3], bool kind3_only, int allow_special);
    bool update_aim_geometry(bool keep_point);
    bool choose_weapon(bool point_fire, bool vehicle_target, bool kind3_only, int allow_special);
    bool prefers_close_combat(bool point_fire, bool vehicle_target) const;
    bool choose_close_weapon();
    bool choose_best_weapon(bool point_fire, bool vehicle_target, int allow_special);
    bool choose_rider_weapon(bool point_fire, bool vehicle_target);
    bool choose_kind3_weapon(int allow_special);
    int select_ammunition(int slot, int kind);
    bool set_indirect_flag(int row);
    bool queue_fire_action();
    int get_attack_delay() const;
    float get_accuracy() const;
    void read_target_cover();
    bool fire_shot_at_unit();
    bool fire_shot_at_point();
    // One shot of the burst: at the target unit, or at the point without one.
    bool fire_shot();
    void release_round();
    int launch_round();
    void fire_machine_gun();
    void play_weapon_sound(bool alternate);
    void end_burst_at_unit();
    void end_burst();
    void clear_target();
    bool start_hand_to_hand(bool force);
    bool melee_strike();
    void aim_vehicle_weapon();
    // A rider's main-gun shot, resolved already, is launched, heard, uses
    // its round and is counted; the burst ends at its length.
    void release_pending_shot();
    // The shot hit the target vehicle: where, whether the armour holds, and
    // what the hit does (the vehicle hit model).
    void hit_target_vehicle();
    bool has_panzerfaust() const;
    bool can_fire_kind3_at(int distance) const;
    bool get_team_weapon_flag() const;
    bool is_crew() const { return kind >= 1 && kind <= 3; }
    // The slot a shot uses: the forced slot, 0 for a rider, else the firing slot.
    int shot_slot() const;

    // Wounds (wounds.cpp).
    void hit_target_unit();
    bool armour_stops(int location, int hit, int cover_value);
    int wound_effect(int severity) const;
    int take_wound(int location, int severity, soldier* attacker);
    // The killer of a man of the other side counts him by his rank.
    void count_kill_of(const soldier& victim);

    // Set-up (soldier_setup.cpp).
    void reset_for_battle();
    void scen_init_unit();
    void roll_skills();
    void set_model_class();
    void carry_over(const soldier* previous, bool keep_rank);
    void make_recruit();
    int create_weapon_instance(int weapon_row, int slot, int side, int vehicle, int station, int mount);
    void set_initial_weapon_class();

    // Decisions (unit_decisions.cpp): the scheduler's step for a fit or
    // wounded unit, and what it is made of.
    // Each is handed the turn (or its game time) the scheduler was.
    void decision_step(const BattleTurn& now);
    void refresh_status(uint32_t now_ms);
    void check_ammunition(uint32_t now_ms);
    // Takes ammunition from fallen comrades nearby; whether any came.
    bool share_ammunition(uint32_t now_ms);
    void update_morale(uint32_t now_ms);
    void carry_out_orders(const BattleTurn& now);
    void set_default_facing_order(const BattleTurn& now);
    // The best enemy unit (in the group, -1 any / in the engagement sector
    // of the move type), also kept as the best target; -1 none.
    int best_target_in_group(int group_index);
    int best_target_in_sector(int move_type);
    int score_target(const soldier& target);
    bool target_in_sector(const soldier& target, int move_type) const;
    // Whether a shot at the area went off.
    bool consider_area_fire(uint32_t now_ms);
    void update_stance_timer(uint32_t now_ms);
    void choose_stance(uint32_t now_ms);
    void update_vehicle_exposure(uint32_t now_ms);
    // Tells the team of event `code` (0 arrived, 1 under fire, 4 wounded,
    // 6 down or killed, 9 burst ended) and queues the action it answers;
    // the answer (-1 none).
    int report_event(int code);
    // The report mark: the unit has done what its order asked.
    void mark_reported() {
        report_sent = 1;
        orders.order_done = 1;
    }
    bool reported() const { return orders.order_done != 0; }

    // Identity and placement.
    int32_t index;
    int32_t team;
    int32_t group;
    int32_t spare_id;
    int32_t vehicle_id;      // the vehicle the unit belongs to, -1 for an infantryman
    int32_t team_word;
    int32_t side;
    int32_t player;
    int32_t team_position;   // place in its team at joining
    float position[3];
    float start_position[3];
    float heading;
    float desired_heading;
    int32_t current_cell;
    int32_t occupied_cell;
    int32_t goal_cell;
    int32_t influence_cell;
    int32_t coarse_influence_cell;
    int32_t vehicle_index;   // the unit of a vehicle or gun: its vehicle
    int32_t rider;           // a crewman riding in a vehicle
    int32_t kind;            // 0 infantry; 2 drives its vehicle; 1 any other vehicle unit
    int32_t fire_frame;
    int32_t leader;          // unit index of the man a rider follows, -1
    int32_t crew_station;    // station code 0..7 of a rider, -1
    int32_t hold_range;      // how far the unit holds its ground when told to face a point; -1 none

    unit_anim_state anim;
    // The three model instances and their hierarchies (nullptr until the
    // first clip request loads a model).
    std::unique_ptr<unit_models> models;

    unit_facts facts;
    int32_t class_record[45];

    // Weapons and ammunition.
    int32_t initial_ammo[kAmmoSlots][5];
    soldier* links[kLinkSlots];
    int32_t model_index;     // 0..2
    int32_t weapon_class;    // the animation set and weapon family of the first weapon
    int32_t weapon_id;       // of the first weapon
    int32_t weapon_slots[kWeaponSlots];
    int32_t reserved;        // -1 constructed, 0 a new recruit; the first word of the stream body
    uint8_t model_loaded;
    int32_t ammo[kAmmoSlots][5];
    int32_t belt_rounds;
    int32_t class_triples[2][3];
    int32_t carried[10];
    int32_t class_word16;
    int32_t setup_words[2];
    uint8_t cell_check;
    uint8_t halting;
    int32_t condition;       // 6 surrendered
    uint8_t marker_on;
    int32_t marker;
    int32_t spot_radius;
    float eye_heights[3];
    float vehicle_eye_height;
    int32_t move_style;
    target_record targets[3];

    // Firing.
    int32_t firing_slot;     // 0..2 weapon instances, 3 grenades, 4 hand to hand
    int32_t ammo_kind;
    int32_t weapon_kind;     // the firing weapon's kind: it decides bursts
    int32_t indirect;        // 1: the attack arcs over (no line of sight needed)
    int32_t target_unit;     // -1: fire at the target point
    int32_t target_vehicle;  // a crewman target's vehicle, else -1
    int32_t target_team;
    int32_t target_group;
    int32_t obstruction;     // of the last line-of-sight walk
    int32_t mount_aim;
    float target_point[3];
    int32_t rate;
    uint8_t firing;
    int32_t fire_delay;      // ms, negative = ready
    int32_t burst;
    int32_t shot_counter;    // shots of the current burst
    uint8_t shot_taken;      // the clip playing has fired its shot
    uint8_t fires_through_crew;  // a rider's main gun goes off through its gun's unit
    int32_t forced_slot;
    int32_t forced_kind;
    int32_t preferred_slot;
    // construct() starts each of the unit's timers.
    GameTimer ammo_timer{0, 0};
    // The geometry and bookkeeping of the current attack.
    int32_t target_side;
    int32_t aim_heading_degrees, aim_x, aim_z;
    int32_t target_distance;         // integer 3-D distance to the target point
    float heading_to_target;
    int32_t target_cover[2];         // the target's cover and concealment, -1 none
    int32_t order_code;              // above 0: firing as ordered
    int32_t hit_value;               // the penetration of this attack's rounds
    float target_vector[3];
    float target_distance_f;
    float aim_point[3];              // where the current round goes
    int32_t rounds_left;

    // Movement.
    float destination[3];
    float move_goal[3];
    waypoint waypoints[kWaypoints];
    int32_t waypoint_index;
    int32_t waypoint_count;
    int32_t life_phase_target;
    int32_t life_phase;      // 1 active; 3 downed; 4 dead, death clip ended
    int32_t state;           // 1 fit, 2 wounded, 3 down, 4 dead
    int32_t deaths;
    int32_t wounds;
    int32_t further[5];
    int32_t morale_state;    // 0..6, higher is worse
    int32_t morale_threshold;
    int32_t working[5];
    int32_t danger;
    int32_t cover[2];        // concealment and protection of the cell for the stance
    int32_t cell_column, cell_row, previous_column;
    int32_t heading_sector;
    int32_t cell_words[2];
    float threat_direction;
    int32_t cell_word;
    int32_t building;
    uint8_t reserved_flag;
    uint8_t out_of_play;     // surrendered or settled at the end of a battle: no decisions, no target
    int32_t reaction_factor;
    int32_t movement_class;  // in the path grid
    path_record path;

    // Visibility: shown to the local player, its model drawn, seen by the
    // other side in the last spotting pass.
    uint8_t visible;
    uint8_t shown;
    uint8_t spotted;
    int32_t spot_timer;
    int32_t visibility;      // 3 visible, 0 not

    uint8_t melee[3];        // in hand-to-hand, against a vehicle, against infantry
    int32_t melee_word;
    int32_t morale_copies[2];
    int32_t morale_words[3];
    int32_t attackers;
    uint8_t attacker_flags[2];
    int32_t attack_words[6];
    soldier* last_attacker;
    int32_t attack_counter;
    GameTimer attackers_timer{0, 0};

    int32_t current_action;
    action_history_entry history[5];
    int32_t previous_action;
    action_entry actions[kActions];

    int32_t schedule;
    int32_t schedule_step_index;
    int32_t previous_schedule;
    schedule_step step;
    schedule_entry schedule_queue[kScheduleQueue];

    int32_t engine_sound;    // 30 none
    int32_t engine_sound_id;
    int32_t range_words[2];
    int32_t tick_counters[2][4];

    // Its own order is the unit's default order, made by itself or handed
    // down by its group.
    AIGroupOrderList orders;
    uint8_t report_sent;
    uint8_t order_flag;

    int32_t morale_states[2];  // current and previous
    GameTimer morale_timer{0, 0};
    GameTimer stance_timer{0, 0};
    GameTimer area_fire_timer{0, 0};
    // The low and empty ammunition announcements, each made once.
    uint8_t ammo_low = 0;
    uint8_t ammo_empty = 0;

    // The end of a battle (outcome.cpp, survivors.cpp): what skills 3, 6 and
    // 7 gained from experience and what the morale base gained with a
    // promotion, kept for the soldier screen.
    int32_t skill_gains[3];
    int32_t morale_gain;
    // A survivor copy: the unit index of the man it holds (-1: a unit of the
    // battle, a recruit, or a copy whose man moved to another copy).
    int32_t survivor_of;

private:
    void construct();
    void ReadBody(HG_Util::Archive& ar);
};

// An intrusive list of units chained through one link slot of each unit.
struct soldier_list {
    soldier* head = nullptr;
    int32_t link_slot = 0;

    bool contains(const soldier* unit) const;
    // False when the unit is already in the list; otherwise it is linked
    // after the last unit with its own link at the slot cleared.
    bool append(soldier* unit);
};

// Advances one unit by one game tick (unit_tick_ms()) of the step handed
// `now`: its timers and idle schedule, weapon class, action queue, models
// and movement, facing, a rider's gun and a vehicle's engine sound. Units are
// ticked one after another in list order: a later unit sees what earlier ones
// did.
void unit_tick(soldier& unit, const BattleTurn& now);
// While set, told how long each unit's animation step took (the benchmarks'
// breakdown of a tick); nothing is timed otherwise.
using AnimationTimer = void (*)(double seconds);
void set_animation_timer(AnimationTimer timer);

// One list per side index 0..3; list s uses link slot s.
using SideUnitLists = soldier_list[4];

// The XOR of the bytes an object writes on its own into an archive.
uint8_t stream_checksum(const HG_Util::Object& obj);
