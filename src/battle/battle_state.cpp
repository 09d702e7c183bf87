// battle_state.cpp -- the walk and the digest of a battle's state.
#include "battle/battle_state.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/cover_map.h"
#include "battle/databases.h"
#include "battle/fires.h"
#include "battle/decisions.h"
#include "battle/fnv_hash.h"
#include "battle/idle_schedules.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/movement.h"
#include "battle/path_finder.h"
#include "battle/person_names.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/strategic_link.h"
#include "battle/unit_models.h"
#include "battle/victory_flags.h"
#include "platform/kit/anim.h"
#include "platform/kit/frame.h"
#include "platform/kit/spline.h"
#include "platform/rand.h"
#include "util/random_draws.h"

// Reads a battle's state field by field in one fixed order and hands it to a BattleStateVisitor,
// which either hashes it or prints it. walk_battle_state offers the visitor the session's part and
// then the rows of kParts; an accepted part has its Walk function run, and that calls the record
// walkers (Unit, Vehicle, Team, Group) and the small helpers below. The walkers take no battle:
// they read it through globals and accessors, so the battle must be bound before a walk begins.
// The order of the calls is part of the result, since the hashes are built up in it. Pointers go
// in as indexes or small codes, because addresses mean nothing on another machine.
bool is_fires_part(const char* part) { return std::strcmp(part, kFiresPart) == 0; }

// Folds each part's name and hash in walk order, so a part that is renamed, moved or missing
// changes the total as a changed field does. The fires' hash is no part of it: digest_battle keeps
// that one in `fires`, outside `parts`.
uint64_t BattleDigest::total() const {
    FnvHash h;
    for (const Part& p : parts) {
        h.add_text(p.name);
        h.add_int64(int64_t(p.hash));
    }
    return h.h;
}

// ---------------------------------------------------------------------------
// The walk

namespace {

using Visitor = BattleStateVisitor;

// A scope that leaves itself.
class Scope {
public:
    // Enters on construction and leaves in the destructor, so a `return` or `continue` in a walker
    // still closes what it opened, and nested scopes close innermost first. DumpVisitor's stack of
    // lengths depends on that pairing. An index of -1 means the scope has no number.
    Scope(Visitor& v, const char* name, int index = -1) : v_(v) { v_.enter(name, index); }
    ~Scope() { v_.leave(); }
    // A copy would call leave() a second time for one enter().
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Visitor& v_;
};

// Named scalar fields, one call each, so that a dump names every one.
struct IntField {
    const char* name;
    // The rows are written in braces, where C++ refuses a narrowing conversion. A wider or
    // unsigned 32-bit variable therefore needs a visible cast, while bytes and shorts widen by
    // themselves.
    int32_t value;
};
struct FloatField {
    const char* name;
    float value;
};
struct ByteField {
    const char* name;
    uint8_t value;
};
// The fields reach the visitor in the order they are written in the braces. That order is what
// gets hashed, so moving a row changes the hash although no value changed.
void Ints(Visitor& v, std::initializer_list<IntField> fields) {
    for (const IntField& f : fields) v.i32(f.name, f.value);
}
void Floats(Visitor& v, std::initializer_list<FloatField> fields) {
    for (const FloatField& f : fields) v.f32(f.name, f.value);
}
void Bytes(Visitor& v, std::initializer_list<ByteField> fields) {
    for (const ByteField& f : fields) v.u8(f.name, f.value);
}

// Start and interval go in separately, not as the moment they add up to. A timer started at 1000
// for 500 and one started at 1200 for 300 both end at 1500, yet they count as different state.
void Timer(Visitor& v, const char* name, const GameTimer& t) {
    Scope s(v, name);
    Ints(v, {{"start", int32_t(t.start)}, {"interval", t.interval}});
}

// The parameter is a reference to an array of exactly three floats, so a bare pointer or an array
// of another length does not compile.
void Point(Visitor& v, const char* name, const float (&p)[3]) { v.f32s(name, p); }

// The index of a unit a pointer names, -1 for none.
int32_t UnitIndex(const soldier* u) { return u ? u->index : -1; }

// A function's address can differ from one process to the next, so the callback is walked as a
// small number: 0 for none, 1 to 3 for the idle routines known here. A further routine needs a
// number of its own, and the numbers in use must stay as they are for hashes to remain comparable.
int32_t StepCallback(void (*callback)(soldier&)) {
    if (!callback) return 0;
    if (callback == idle_turn_right) return 1;
    if (callback == idle_shift_position) return 2;
    if (callback == idle_nothing) return 3;
    // Set but not one of the three above. All such callbacks share -1 and look alike in the walk.
    return -1;
}

// The fields are walked whatever `set` holds, so values left in an order that is not set must
// agree between machines too. The index is passed for a list's entries and left at -1 for the
// list's own order.
void Order(Visitor& v, const char* name, const AIGroupOrder& o, int index = -1) {
    Scope s(v, name, index);
    v.u8("set", o.set);
    Ints(v, {{"type", o.type}, {"value", o.value}, {"heading", o.heading}, {"distance", o.distance}, {"arc", o.arc},
             {"target_group", o.target_group}});
    Point(v, "point_a", o.point_a);
    Point(v, "point_b", o.point_b);
}

// The list's own fields, its timer and its `own` order are walked even when the list is empty; the
// entries follow as far as `count` reaches.
void OrderList(Visitor& v, const AIGroupOrderList& l) {
    Scope s(v, "orders");
    Ints(v, {{"count", l.count}, {"current", l.current}, {"state", l.state}, {"previous_state", l.previous_state},
             {"target_group", l.target_group}});
    Bytes(v, {{"replan", l.replan}, {"list_active", l.list_active}, {"order_done", l.order_done},
              {"engaged", l.engaged}});
    Timer(v, "state_timer", l.state_timer);
    Order(v, "own", l.own);
    // The clamp keeps the loop inside `entries` whatever `count` holds, while the raw count was
    // already walked above. With a count of 2, entries 0 and 1 go in and what lies behind them is
    // ignored, so leftovers there make no difference.
    for (int i = 0; i < std::clamp(int(l.count), 0, AIGroupOrderList::kCapacity); ++i) Order(v, "entry", l.entries[i], i);
}

void Waypoints(Visitor& v, const waypoint* w, int count, int capacity) {
    // Points past the count are leftovers and stay out. The clamp bounds the reading by the
    // array's capacity, and the callers walk the unclamped count as a field of their own.
    for (int i = 0; i < std::clamp(count, 0, capacity); ++i) {
        Scope s(v, "waypoint", i);
        Point(v, "point", w[i].point);
        v.i32("style", w[i].style);
    }
}

void Matrix(Visitor& v, const char* name, const kit::Matrix& m) {
    // The twelve floats are picked out by name into a flat array, so anything else the kit's
    // matrix holds stays out. In a dump, indexes 0 to 2 are right, 3 to 5 up, 6 to 8 at and 9 to
    // 11 pos, so matrix[9] is the position's x.
    const float f[12] = {m.right.x, m.right.y, m.right.z, m.up.x, m.up.y, m.up.z,
                         m.at.x,    m.at.y,    m.at.z,    m.pos.x, m.pos.y, m.pos.z};
    v.floats(name, f, 12, true);
}

// The face and the mark fields of the same struct are not walked here; WalkNames takes them, so a
// difference in them shows under that part and not under the units.
void Animation(Visitor& v, const unit_anim_state& a) {
    Scope s(v, "anim");
    Ints(v, {{"stance", a.stance},
             {"previous_stance", a.previous_stance},
             {"pending_stance", a.pending_stance},
             {"current_clip", a.current_clip},
             {"current_clip_number", a.current_clip_number},
             {"next_group", a.next_group},
             {"insert_clip", a.insert_clip},
             {"path_direction", a.path_direction},
             {"clip_direction", a.clip_direction},
             {"frame_counter", a.frame_counter},
             {"last_drawn_frame", a.last_drawn_frame},
             {"last_event_frame", a.last_event_frame},
             {"node_count", a.node_count},
             {"weapon_node", a.weapon_node},
             {"muzzle_node", a.muzzle_node},
             {"checked_path_cell", a.checked_path_cell}});
    v.i32s("counters", a.counters);
    Bytes(v, {{"next_group_direct", a.next_group_direct}, {"turn_side", a.turn_side}, {"turn_passed", a.turn_passed}});
    v.f32s("blend_weights", a.blend_weights);
    v.f32s("speed_factors", a.speed_factors);
    Floats(v, {{"play_rate_a", a.play_rate_a},
               {"play_rate_b", a.play_rate_b},
               {"speed_scale", a.speed_scale},
               {"max_speed_scale", a.max_speed_scale},
               {"turn_length", a.turn_length},
               {"clip_duration", a.clip_duration},
               {"clip_time", a.clip_time},
               {"seconds_per_frame", a.seconds_per_frame},
               {"pending_time", a.pending_time},
               {"frame_number", a.frame_number},
               {"muzzle_scale", a.muzzle_scale},
               {"blend_remaining", a.blend_remaining},
               {"blend_duration", a.blend_duration},
               {"tick_factor", a.tick_factor}});
}

// A unit without models adds nothing, and a slot without a model is passed over. Within a filled
// slot the root and the hierarchy are tested separately, so either may be absent without losing
// the other.
void Models(Visitor& v, const soldier& u) {
    if (!u.models) return;
    const unit_models& m = *u.models;
    Scope s(v, "models");
    Ints(v, {{"current", m.current}, {"model_id", m.model_id}, {"clip_id", m.clip_id}});
    for (int i = 0; i < 3; ++i) {
        const unit_model_slot& slot = m.slots[i];
        if (!slot.model) continue;
        Scope sl(v, "slot", i);
        if (slot.root) Matrix(v, "matrix", slot.root->Modelling());
        if (slot.hierarchy) v.f32("clip_time", slot.hierarchy->CurrentTime());
    }
}

void Path(Visitor& v, const path_record& p) {
    Scope s(v, "path");
    v.i32("turn_side", p.turn_side);
    if (p.spline) {
        const std::vector<kit::V3d>& c = p.spline->ControlPoints();
        // Hands the vector's points over as one run of floats, which holds as long as V3d is
        // exactly x, y and z with nothing between or after them. Four control points give 12
        // floats, and index 3 is the second point's x.
        v.floats("control_points", &c.data()->x, c.size() * 3, true);
    }
    Point(v, "first_point", p.first_point);
    Floats(v, {{"covered", p.covered}, {"length", p.length}});
    v.i32("word", p.word);
    Point(v, "goal", p.goal);
    v.u8("subdivided", p.subdivided);
    v.i32("next_cell", p.next_cell);
    // The cells are read below as a flat run of 32-bit integers, three to a cell. The assertion
    // stops the build when a cell grows or gains padding; without it the run would end early and
    // read the wrong words.
    static_assert(sizeof(path_cell) == 12);
    // An empty vector may have a null data pointer, which must not be followed to reach `column`.
    // Five cells give 15 integers, with index 3 the second cell's column.
    if (!p.cells.empty()) v.ints("cells", &p.cells.data()->column, p.cells.size() * 3, true);
}

// The walk of one soldier, grouped in scopes so that a dump line tells where a field belongs. His
// name and face go in with WalkNames and his gains with WalkOutcome, so neither shows up as a
// difference in the units' part.
void Unit(Visitor& v, const soldier& u) {
    Scope s(v, "unit", u.index);
    // The index is walked as a field although the scope already carries it: HashVisitor ignores
    // scopes, so without this row the hash would not tell which slot the unit stands in.
    Ints(v, {{"slot", u.index},
             {"team", u.team},
             {"group", u.group},
             {"spare_id", u.spare_id},
             {"vehicle_id", u.vehicle_id},
             {"team_word", u.team_word},
             {"side", u.side},
             {"player", u.player},
             {"team_position", u.team_position},
             {"current_cell", u.current_cell},
             {"occupied_cell", u.occupied_cell},
             {"goal_cell", u.goal_cell},
             {"influence_cell", u.influence_cell},
             {"coarse_influence_cell", u.coarse_influence_cell},
             {"vehicle_index", u.vehicle_index},
             {"rider", u.rider},
             {"kind", u.kind},
             {"fire_frame", u.fire_frame},
             {"leader", u.leader},
             {"crew_station", u.crew_station},
             {"hold_range", u.hold_range}});
    Point(v, "position", u.position);
    Point(v, "start_position", u.start_position);
    Floats(v, {{"heading", u.heading}, {"desired_heading", u.desired_heading}});
    Animation(v, u.anim);
    Models(v, u);
    {
        // The braces around this block end the scope before the ammunition is walked. Without them
        // the fields that follow would be printed as if they belonged to the facts. The other
        // braced blocks in this function do the same.
        Scope f(v, "facts");
        v.i32("rank", u.facts.rank);
        v.i32s("skills", u.facts.skills);
        v.i32s("counters", u.facts.counters);
        v.i32s("awards", u.facts.awards);
        Ints(v, {{"class_id", u.facts.class_id},
                 {"unit_class", u.facts.unit_class},
                 {"model_class", u.facts.model_class},
                 {"last_award", u.facts.last_award}});
    }
    for (int slot = 0; slot < kAmmoSlots; ++slot) {
        Scope a(v, "ammo", slot);
        v.i32s("initial", u.initial_ammo[slot]);
        v.i32s("now", u.ammo[slot]);
    }
    v.i32s("weapon_slots", u.weapon_slots);
    Ints(v, {{"model_index", u.model_index},
             {"weapon_class", u.weapon_class},
             {"weapon_id", u.weapon_id},
             {"belt_rounds", u.belt_rounds},
             {"condition", u.condition},
             {"spot_radius", u.spot_radius},
             {"move_style", u.move_style}});
    v.f32s("eye_heights", u.eye_heights);
    for (int i = 0; i < 3; ++i) {
        Scope t(v, "target", i);
        Point(v, "offset", u.targets[i].offset);
        // The target is held as a pointer and walked as that unit's index, -1 when there is none,
        // so two processes agree on it although their addresses differ.
        Ints(v, {{"value", u.targets[i].value}, {"unit", UnitIndex(u.targets[i].unit)}});
    }
    {
        Scope f(v, "fire");
        Ints(v, {{"firing_slot", u.firing_slot},
                 {"ammo_kind", u.ammo_kind},
                 {"weapon_kind", u.weapon_kind},
                 {"indirect", u.indirect},
                 {"target_unit", u.target_unit},
                 {"target_vehicle", u.target_vehicle},
                 {"target_team", u.target_team},
                 {"target_group", u.target_group},
                 {"target_side", u.target_side},
                 {"aim_heading_degrees", u.aim_heading_degrees},
                 {"aim_x", u.aim_x},
                 {"aim_z", u.aim_z},
                 {"target_distance", u.target_distance},
                 {"target_cover", u.target_cover[0]},
                 {"target_concealment", u.target_cover[1]},
                 {"order_code", u.order_code},
                 {"hit_value", u.hit_value},
                 {"rounds_left", u.rounds_left},
                 {"obstruction", u.obstruction},
                 {"mount_aim", u.mount_aim},
                 {"rate", u.rate},
                 {"fire_delay", u.fire_delay},
                 {"burst", u.burst},
                 {"shot_counter", u.shot_counter},
                 {"forced_slot", u.forced_slot},
                 {"forced_kind", u.forced_kind},
                 {"preferred_slot", u.preferred_slot}});
        Bytes(v, {{"firing", u.firing}, {"shot_taken", u.shot_taken}, {"fires_through_crew", u.fires_through_crew}});
        Point(v, "target_point", u.target_point);
        Floats(v, {{"heading_to_target", u.heading_to_target}, {"target_distance_f", u.target_distance_f}});
        Point(v, "target_vector", u.target_vector);
        Point(v, "aim_point", u.aim_point);
        Timer(v, "ammo_timer", u.ammo_timer);
    }
    {
        Scope m(v, "move");
        Point(v, "destination", u.destination);
        Point(v, "goal", u.move_goal);
        Ints(v, {{"waypoint_index", u.waypoint_index},
                 {"waypoint_count", u.waypoint_count},
                 {"life_phase_target", u.life_phase_target},
                 {"life_phase", u.life_phase},
                 {"state", u.state},
                 {"deaths", u.deaths},
                 {"wounds", u.wounds},
                 {"morale_state", u.morale_state},
                 {"morale_threshold", u.morale_threshold},
                 {"danger", u.danger},
                 {"concealment", u.cover[0]},
                 {"protection", u.cover[1]},
                 {"cell_column", u.cell_column},
                 {"cell_row", u.cell_row},
                 {"previous_column", u.previous_column},
                 {"heading_sector", u.heading_sector},
                 {"cell_word", u.cell_word},
                 {"building", u.building},
                 {"reaction_factor", u.reaction_factor},
                 {"movement_class", u.movement_class}});
        v.i32s("further", u.further);
        v.i32s("working", u.working);
        v.i32s("cell_words", u.cell_words);
        v.f32("threat_direction", u.threat_direction);
        Bytes(v, {{"cell_check", u.cell_check},
                  {"halting", u.halting},
                  {"out_of_play", u.out_of_play},
                  {"spotted", u.spotted}});
        Waypoints(v, u.waypoints, u.waypoint_count, soldier::kWaypoints);
    }
    Path(v, u.path);
    {
        Scope a(v, "attack");
        Ints(v, {{"melee_word", u.melee_word},
                 {"attackers", u.attackers},
                 {"last_attacker", UnitIndex(u.last_attacker)},
                 {"attack_counter", u.attack_counter}});
        v.i32s("morale_copies", u.morale_copies);
        v.i32s("attack_words", u.attack_words);
        v.i32s("morale_words", u.morale_words);
        v.bytes("melee", u.melee, 3, true);
        v.bytes("attacker_flags", u.attacker_flags, 2, true);
        Timer(v, "attackers_timer", u.attackers_timer);
    }
    Ints(v, {{"current_action", u.current_action}, {"previous_action", u.previous_action}});
    for (int i = 0; i < 5; ++i) {
        const action_history_entry& h = u.history[i];
        Scope e(v, "history", i);
        Ints(v, {{"action", h.action}, {"group", h.group}, {"time", h.time}, {"last", h.last}});
    }
    // Every place of the queue is walked, with no count to stop at, so what is left in a place no
    // longer in use is part of the state and must be cleared or kept alike on both machines.
    for (int i = 0; i < soldier::kActions; ++i) {
        const action_entry& q = u.actions[i];
        Scope e(v, "queue", i);
        Ints(v, {{"code", q.code},
                 {"group", q.group},
                 {"time", q.time},
                 {"parameter", q.parameter},
                 {"second_wait", q.second_wait},
                 {"last", q.last}});
    }
    {
        Scope sc(v, "schedule");
        Ints(v, {{"current", u.schedule}, {"step_index", u.schedule_step_index}, {"previous", u.previous_schedule}});
        {
            // The step copied into the unit is walked by value, with its callback turned into a
            // number by StepCallback.
            Scope st(v, "step");
            Ints(v, {{"time_left", u.step.time_left},
                     {"random_span", u.step.random_span},
                     {"word_a", u.step.words[0]},
                     {"word_b", u.step.words[1]},
                     {"callback", StepCallback(u.step.callback)}});
        }
        for (int i = 0; i < soldier::kScheduleQueue; ++i) {
            const schedule_entry& e = u.schedule_queue[i];
            Scope q(v, "queue", i);
            Ints(v, {{"schedule", e.schedule}, {"delay", e.delay}});
            Point(v, "point", e.point);
        }
    }
    v.i32s("range_words", u.range_words);
    for (int i = 0; i < 2; ++i) {
        Scope c(v, "tick_counters", i);
        v.i32s("counter", u.tick_counters[i]);
    }
    OrderList(v, u.orders);
    Bytes(v, {{"report_sent", u.report_sent}, {"order_flag", u.order_flag}});
    v.i32s("morale_states", u.morale_states);
    Timer(v, "morale_timer", u.morale_timer);
    Timer(v, "stance_timer", u.stance_timer);
    Timer(v, "area_fire_timer", u.area_fire_timer);
    Bytes(v, {{"ammo_low", u.ammo_low}, {"ammo_empty", u.ammo_empty}});
}

// The walk of one vehicle: its own record first, then the angles and steps of its model. The index
// goes in as `slot` for the same reason as a unit's.
void Vehicle(Visitor& v, const vehicle& r) {
    Scope s(v, "vehicle", r.index);
    Ints(v, {{"slot", r.index},
             {"crew_unit", r.crew_unit},
             {"state", r.state},
             {"counter_a", r.counters[0]},
             {"counter_b", r.counters[1]},
             {"kind", r.kind},
             {"class_index", r.class_index},
             {"gear", r.gear},
             {"team", r.team},
             {"group", r.group},
             {"crew_count", r.crew_count},
             {"main_mount", r.main_mount},
             {"traverse_left", r.traverse_limits[0]},
             {"traverse_right", r.traverse_limits[1]},
             {"immobilised_clip", r.immobilised_clip},
             {"destroyed_clip", r.destroyed_clip}});
    v.bytes("station_out", r.station_out, vehicle::kStations, true);
    v.bytes("damage", r.damage, 4, true);
    Bytes(v, {{"flag", r.flag},
              {"immobilised", r.immobilised},
              {"abandoned", r.abandoned},
              {"destroyed", r.destroyed},
              {"damaged", r.damaged},
              {"opened_up", r.opened_up}});
    v.i32s("weapons", r.weapons);
    for (int i = 0; i < 8; ++i) {
        Scope st(v, "station", i);
        v.i32s("loads", r.loads[i]);
        v.i32("occupant", r.occupants[i]);
    }
    Floats(v, {{"speed", r.speed}, {"rate", r.rate}, {"heading", r.heading}, {"pitch", r.pitch}, {"roll", r.roll}});
    Point(v, "position", r.position);
    Point(v, "aim_point", r.aim_point);
    Point(v, "turret_point", r.turret_point);
    // Of the model, the turret, hull and mount numbers are walked here; they are kept in a struct
    // of their own and so are named one by one.
    const vehicle_model& vm = r.model;
    Floats(v, {{"turret_angle", vm.turret_angle},
               {"turret_target", vm.turret_target},
               {"turret_heading", vm.turret_heading},
               {"turret_step", vm.turret_step},
               {"hull_step", vm.hull_step},
               {"turn_factor", vm.turn_factor}});
    for (int i = 0; i < vehicle_model::kMounts; ++i) {
        Scope ms(v, "mount", i);
        Floats(v, {{"angle", vm.mounts[i].angle}, {"target", vm.mounts[i].target}});
    }
}

void Team(Visitor& v, const team& t) {
    Scope s(v, "team", t.index);
    Ints(v, {{"slot", t.index},
             {"group", t.group},
             {"vehicle_index", t.vehicle_index},
             {"side", t.side},
             {"player", t.player},
             {"kind", t.kind},
             {"type_word", t.type_word},
             {"group_class", t.group_class},
             {"team_state", t.team_state},
             {"unit_count", t.unit_count},
             {"waypoint_count", t.waypoint_count}});
    Bytes(v, {{"armed", t.armed}, {"living", t.living}});
    v.f32("heading", t.heading);
    Point(v, "centre", t.centre);
    Point(v, "goal", t.goal);
    Point(v, "start_point", t.start_point);
    // Cut at the clamped unit count, so a team of three gives three indexes and the rest of the
    // array stays out. The raw count is walked above.
    v.ints("unit_indexes", t.unit_indexes, size_t(std::clamp(int(t.unit_count), 0, team::kCapacity)), true);
    int32_t ordered[team::kCapacity];
    // Unlike the indexes above, this list is walked at its full capacity, with -1 for an empty
    // place. A gap in the middle therefore shows at its own position instead of closing up.
    for (int i = 0; i < team::kCapacity; ++i) ordered[i] = UnitIndex(t.ordered[i]);
    v.i32s("ordered", ordered);
    Waypoints(v, t.waypoints, t.waypoint_count, team::kWaypoints);
    OrderList(v, t.orders);
}

// The walk of one group. The team attacking it and the group threatening it are pointers, and go
// in as their indexes or -1 for none.
void Group(Visitor& v, const full_group& g) {
    Scope s(v, "group", g.index);
    v.text("name", g.name);
    Ints(v, {{"slot", g.index},
             {"vehicle_index", g.vehicle_index},
             {"side", g.side},
             {"player", g.player},
             {"kind", g.kind},
             {"type_row", g.type_row},
             {"type_id", g.type_id},
             {"team_count", g.team_count},
             {"unit_count", g.unit_count},
             {"out_state", g.out_state},
             {"initial_strength", g.initial_strength},
             {"fit_count", g.fit_count},
             {"in_play_count", g.in_play_count},
             {"cover_a", g.cover_a},
             {"cover_b", g.cover_b},
             {"morale_sum", g.morale_sum},
             {"stance", g.stance},
             {"strength_value", g.strength_value},
             {"base_value", g.base_value},
             {"strength_per_mille", g.strength_per_mille},
             {"alert_time", g.alert_time},
             {"waypoint_count", g.waypoint_count},
             {"attacking_team", g.attacking_team ? g.attacking_team->index : -1},
             {"threat_group", g.threat_group ? g.threat_group->index : -1}});
    Bytes(v, {{"living", g.living},
              {"may_attack0", g.may_attack0},
              {"may_attack1", g.may_attack1},
              {"takes_moves", g.takes_moves},
              {"alerted", g.alerted}});
    v.f32("heading", g.heading);
    Point(v, "centre", g.centre);
    Point(v, "goal", g.goal);
    Point(v, "start_point", g.start_point);
    Point(v, "threat_position", g.threat_position);
    Waypoints(v, g.waypoints, g.waypoint_count, full_group::kWaypoints);
    OrderList(v, g.orders);
}

// The session's counters as the walk's caller hands them.
void WalkSession(Visitor& v, const BattleTurn& session) {
    // The turn is split because the visitor takes 32-bit integers. Going through an unsigned type
    // makes the shift below fill with zeros. Turn 5 gives low 5 and high 0; turn 4294967297, which
    // is 2 to the 32nd plus 1, gives low 1 and high 1.
    const uint64_t turn = uint64_t(session.turn);
    Ints(v, {{"turn_low", int32_t(turn)},
             {"turn_high", int32_t(turn >> 32)},
             {"game_ms", int32_t(session.game_time_ms)}});
}

// Takes the states of both generators from the process, which is where the bound battle's
// generators are while a door or the face runs. The draw counters beside them can tell apart two
// runs whose generators happen to stand at the same state.
void WalkRandom(Visitor& v) {
    Ints(v, {{"crt_state", int32_t(platform::CrtGenerator().State())},
             {"kit_state", int32_t(platform::KitGenerator().State())}});
    const int64_t draws[3] = {g_random_draws.first, g_random_draws.second, g_random_draws.kit};
    const char* names[3] = {"draws_first", "draws_second", "draws_kit"};
    for (int i = 0; i < 3; ++i) {
        // Low half first, then high, as for the turn. A count of 4294967303 becomes 7 and 1,
        // printed as elements 0 and 1 of one name.
        const int32_t w[2] = {int32_t(draws[i]), int32_t(uint64_t(draws[i]) >> 32)};
        v.ints(names[i], w, 2, true);
    }
}

void WalkClocks(Visitor& v) {
    const BattleClocks& c = battle_clocks();
    Timer(v, "spotting", c.spotting);
    Timer(v, "occupancy", c.occupancy);
    Timer(v, "budget", c.budget);
    Timer(v, "period", c.period);
    Timer(v, "influence_decay", c.influence_decay);
    Ints(v, {{"group_index", c.group_index},
             {"unit_index", c.unit_index},
             {"influence_decay_started", c.influence_decay_started}});
}

void WalkTimers(Visitor& v) {
    const timer_table& t = g_timer_table;
    v.i32("counter", t.counter);
    // All slots are walked, free ones too, so two machines must also agree on which slot a timer
    // sits in and on what a finished one left behind.
    for (int i = 0; i < timer_table::kSlots; ++i) {
        const timer_slot& s = t.slots[i];
        Scope sl(v, "slot", i);
        // Of the callback it is recorded just whether one is set, since its address cannot be
        // compared between processes.
        Ints(v, {{"id", s.id}, {"time_left", s.time_left}, {"definition", s.definition}, {"callback", s.callback ? 1 : 0}});
        v.u8("repeat", s.repeat);
    }
}

// The loaded flag, the modifiers, the extents and the skin counter are walked whether or not a
// scenario exists. The counts, the play flags and the support fire need one and are left out when
// the pointer is null.
void WalkScenario(Visitor& v) {
    v.u8("battle_loaded", g_battle_loaded);
    v.f32("combat_modifier", g_combat_modifier);
    v.i32("weather_penalty", g_weather_penalty);
    const BattleExtents& e = battle_extents();
    Floats(v, {{"extent_x", e.extent_x},
               {"extent_z", e.extent_z},
               {"inner_x", e.inner_x},
               {"inner_z", e.inner_z},
               {"cell_size", e.cell_size},
               {"inverse_cell_size", e.inverse_cell_size}});
    Point(v, "lower", e.lower);
    Point(v, "upper", e.upper);
    Point(v, "further", e.further);
    Point(v, "origin", e.origin);
    v.i32("skin_counter", unit_skin_counter());
    if (const scenario* s = g_scenario) {
        Ints(v, {{"team_count", s->team_count},
                 {"group_count", s->group_count},
                 {"unit_count", s->unit_count},
                 {"weapon_instance_count", s->weapon_instance_count},
                 {"vehicle_count", s->vehicle_count},
                 {"defeated_side", s->defeated_side},
                 {"weather", s->weather},
                 {"supply_status_0", s->supply_status[0]},
                 {"supply_status_1", s->supply_status[1]}});
        Bytes(v, {{"clock_running", s->clock_running},
                  {"started", s->started},
                  {"over", s->over},
                  {"decided", s->decided},
                  {"training", s->training}});
        for (int p = 0; p < 2; ++p) {
            Scope sc(v, "support", p);
            v.i32s("allowance", s->support[p]);
        }
        const std::vector<AISupportFireC>& queue = s->support_queue.entries();
        // Entries go in by their place in the queue, inactive ones included, so the same requests
        // queued in another order give another hash.
        for (size_t i = 0; i < queue.size(); ++i) {
            const AISupportFireC& e = queue[i];
            Scope sc(v, "support_entry", int(i));
            v.u8("active", e.active);
            Ints(v, {{"weapon_row", e.weapon_row}, {"ammo_kind", e.ammo_kind}, {"side", e.side}, {"sound", e.sound},
                     {"delay", e.delay}});
            Point(v, "point", e.point);
            Timer(v, "timer", e.timer);
        }
    }
}

// Goes by slot number and passes over empty slots, so the order does not depend on when or in what
// sequence the units were made.
void WalkUnits(Visitor& v) {
    for (int i = 0; i < kBattleRecords; ++i)
        if (const soldier* u = g_soldiers[i]) Unit(v, *u);
}

// A part of its own, so that in a digest a differing name, face or mark is told apart from a
// difference in the units' fighting state.
void WalkNames(Visitor& v) {
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* u = g_soldiers[i];
        if (!u) continue;
        Scope s(v, "unit", i);
        v.text("name", u->name());
        Ints(v, {{"face", u->anim.face}, {"mark_angle_step", u->anim.mark_angle_step}, {"mark_variant", u->anim.mark_variant}});
        v.f32("mark_distance", u->anim.mark_distance);
    }
}

void WalkVehicles(Visitor& v) {
    for (int i = 0; i < kBattleRecords; ++i)
        if (const vehicle* r = g_vehicles[i]) Vehicle(v, *r);
}

void WalkWeapons(Visitor& v) {
    for (int i = 0; i < kWeaponInstances; ++i) {
        const weapon_instance* w = g_weapon_instances[i];
        if (!w) continue;
        Scope s(v, "weapon", i);
        Ints(v, {{"row", w->weapon_row},
                 {"owner_unit", w->owner_unit},
                 {"slot", w->slot},
                 {"loaded_kind", w->loaded_kind},
                 {"previous_kind", w->previous_kind},
                 {"requested_kind", w->requested_kind},
                 {"rounds_loaded", w->rounds_loaded}});
        v.u8("flags", w->flags);
    }
}

// Rounds have no number of their own, so their place in the vector serves as the index. Adding or
// removing them must follow the same order on both machines, or equal rounds will hash
// differently.
void WalkRounds(Visitor& v) {
    const std::vector<round_in_flight>& rounds = rounds_in_flight();
    for (size_t i = 0; i < rounds.size(); ++i) {
        const round_in_flight& r = rounds[i];
        Scope s(v, "round", int(i));
        Point(v, "start", r.start);
        Point(v, "impact", r.impact);
        v.u8("visible", r.visible);
        Ints(v, {{"time_left", r.time_left}, {"weapon_row", r.weapon_row}, {"ammo_kind", r.ammo_kind}, {"shooter", r.shooter}});
    }
}

// Groups and teams alternate by slot: group 0, team 0, group 1, team 1 and so on, each passed over
// when its slot is empty. Splitting this into two loops would change the hash.
void WalkGroupsAndTeams(Visitor& v) {
    for (int i = 0; i < kBattleRecords; ++i) {
        if (const full_group* g = g_groups[i]) Group(v, *g);
        if (const team* t = g_teams[i]) Team(v, *t);
    }
}

void WalkGrids(Visitor& v) {
    if (const MapGrid* g = g_map_grid) {
        Ints(v, {{"x_count", g->x_count}, {"z_count", g->z_count}});
        // The unsigned words are read below through a pointer to the signed type of the same
        // width, which C++ allows. The bits are handed over unchanged, so a word with its top bit
        // set is printed as a negative number.
        static_assert(sizeof(uint32_t) == sizeof(int32_t));
        v.ints("cell_words", reinterpret_cast<const int32_t*>(g->words.data()), g->words.size(), true);
    }
    if (const PathGrid* p = g_path_grid) {
        // Kept from walk to walk, as WalkInfluence's columns.
        thread_local std::vector<int16_t> occupants;
        thread_local std::vector<uint8_t> blocked;
        // Resizing keeps the last walk's values in place, but the loop below writes each element,
        // so nothing old gets through. The memory is reused as long as the grid does not grow.
        occupants.resize(p->cells.size());
        blocked.resize(p->cells.size());
        for (size_t i = 0; i < p->cells.size(); ++i) {
            occupants[i] = p->cells[i].occupant;
            blocked[i] = p->cells[i].blocked;
        }
        v.shorts("occupants", occupants.data(), occupants.size(), true);
        v.bytes("blocked", blocked.data(), blocked.size(), true);
    }
}

// With no cover maps the part adds nothing. Otherwise the cells go in as one run of bytes,
// followed by the blocks one at a time, each with its eight shares, its eight distances and its
// two totals.
void WalkCover(Visitor& v) {
    const CoverMaps* c = g_cover_maps;
    if (!c) return;
    v.bytes("cells", c->cells.data(), c->cells.size(), true);
    for (size_t i = 0; i < c->blocks.size(); ++i) {
        const BlockCover& b = c->blocks[i];
        Scope s(v, "block", int(i));
        v.bytes("share", b.share, 8, true);
        v.bytes("distance", b.distance, 8, true);
        Bytes(v, {{"cover", b.cover}, {"concealment", b.concealment}});
    }
}

// Walks the fine grid and then the coarse one, passing over one that does not exist. Each grid is
// turned from an array of cells into three columns, so the visitor gets three long runs and not a
// few calls for every cell.
void WalkInfluence(Visitor& v) {
    const char* names[2] = {"fine", "coarse"};
    const InfluenceGrid* grids[2] = {g_fine_influence, g_coarse_influence};
    for (int k = 0; k < 2; ++k) {
        const InfluenceGrid* g = grids[k];
        if (!g) continue;
        Scope s(v, names[k]);
        Ints(v, {{"width", g->width}, {"height", g->height}});
        // The columns are kept from walk to walk: the state is hashed every
        // tick, and grids allocated, cleared and grown afresh each time cost
        // the sanitizer build about a tenth of a golden battle's time.
        thread_local std::vector<int32_t> owners, danger, floor;
        // The clearing is needed because the columns outlive the call and serve both grids in
        // turn: without it the coarse grid would be appended to the fine one. Clearing a vector
        // keeps its memory, which is the point of holding on to it.
        owners.clear();
        danger.clear();
        floor.clear();
        for (const InfluenceCell& c : g->cells) {
            owners.push_back(c.owner);
            // Each cell adds its whole row of values, so the column runs cell by cell. If a cell
            // keeps two values, those of cell 3 stand at indexes 6 and 7.
            danger.insert(danger.end(), std::begin(c.danger), std::end(c.danger));
            floor.insert(floor.end(), std::begin(c.floor), std::end(c.floor));
        }
        v.ints("owner", owners.data(), owners.size(), true);
        v.ints("danger", danger.data(), danger.size(), true);
        v.ints("floor", floor.data(), floor.size(), true);
    }
}

// Damage, stages and fire of the buildings; never what they show.
void WalkBuildings(Visitor& v) {
    v.i32("count", g_building_count);
    for (int i = 0; i < g_building_count; ++i) {
        const building* b = g_buildings[i];
        if (!b) continue;
        Scope s(v, "building", i);
        // Of the ground list just the length is walked, cast because a size does not fit the
        // 32-bit field without it.
        Ints(v, {{"damage", b->damage},
                 {"stage", b->stage},
                 {"last_stage", b->last_stage},
                 {"kind", b->kind},
                 {"plot", b->plot},
                 {"ground", int32_t(b->ground.size())}});
        Bytes(v, {{"burning", uint8_t(b->burning)}, {"has_stages", uint8_t(b->has_stages)}});
        Floats(v, {{"radius", b->radius}, {"height", b->height}});
    }
}

// The victory locations' holders; never the flag a machine shows.
void WalkVictory(Visitor& v) {
    const victory_location_store* store = g_victory_locations;
    if (!store) return;
    for (size_t i = 0; i < store->locations.size(); ++i) {
        const victory_location& l = store->locations[i];
        Scope s(v, "location", int(i));
        Ints(v, {{"holder", l.holder}, {"point_value", l.point_value}, {"influence_cell", l.influence_cell}});
        Point(v, "position", l.position);
        v.f32("heading", l.heading);
    }
}

// What the end of a battle settles: the men's gains, the medals' quotas
// and records, the carried-over force.
void WalkOutcome(Visitor& v) {
    // The gains are walked for the units in play order of their slots, before the scenario is
    // looked at, so they go in even when there is none.
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* u = g_soldiers[i];
        if (!u) continue;
        Scope s(v, "unit", i);
        v.i32s("skill_gains", u->skill_gains);
        v.i32("morale_gain", u->morale_gain);
    }
    const scenario* sc = g_scenario;
    if (!sc) return;
    for (int side = 0; side < 4; ++side) {
        const scenario::medal_awarding& a = sc->medal_awards[side];
        Scope s(v, "medals", side);
        Ints(v, {{"row", a.row}, {"made", a.made}, {"maximum", a.maximum}});
        v.i32s("left", a.left);
        for (const auto& r : a.awards) Ints(v, {{"award_unit", r.unit}, {"award_kind", r.kind}});
    }
    int g = 0;
    // The carried-over groups form a linked list, and the index is the group's place in it, not
    // its slot. The order of the list is therefore part of the state.
    for (const full_group* c = sc->carried_over; c; c = c->next, ++g) {
        Scope s(v, "carried", g);
        Ints(v, {{"type_id", c->type_id}, {"out_state", c->out_state}, {"initial_strength", c->initial_strength}});
        int m = 0;
        // Follows the men through their group link, starting from the group's first. A man's
        // number here is his place in that chain. His name is walked along with his record, since
        // WalkNames covers just the men in the battle's slots.
        for (const soldier* u = c->first_unit; u; u = u->next(kGroupLink), ++m) {
            Scope us(v, "man", m);
            v.text("name", u->name());
            Ints(v, {{"rank", u->facts.rank}, {"state", u->state}, {"survivor_of", u->survivor_of}});
            Bytes(v, {{"out_of_play", u->out_of_play}});
            v.i32s("skills", u->facts.skills);
            v.i32s("counters", u->facts.counters);
            v.i32s("awards", u->facts.awards);
        }
    }
}

// What the computer player keeps of the battle, when one is linked.
void WalkComputerPlayer(Visitor& v) {
    // Hands the visitor on, and the link walks what it keeps. With none linked the part stays
    // empty, but it has already been announced, so a digest still lists it with the hash of no
    // data.
    if (StrategicLink* link = GetStrategicLink()) link->WalkState(v);
}

void WalkFires(Visitor& v) { battle_fires().Walk(v); }

// The parts in walk order, after the session's (walked from what the
// caller hands).
struct WalkPart {
    // Serves as the heading in a dump, as the key a `wants` filter tests and as the label in a
    // digest, where BattleDigest::total hashes it too.
    const char* name;
    void (*walk)(Visitor&);
};
// The order of the rows is the order of the walk and so part of both the whole hash and the
// digest's total. State added to the battle needs a row here, or a field in one of these walkers,
// before a difference in it can be noticed. The fires' row uses the shared constant because
// digest_battle picks that part out by its name.
constexpr WalkPart kParts[] = {
    {"generators and draws", WalkRandom},
    {"clocks", WalkClocks},
    {"timers", WalkTimers},
    {"scenario", WalkScenario},
    {"units", WalkUnits},
    {"names and faces", WalkNames},
    {"vehicles", WalkVehicles},
    {"weapons", WalkWeapons},
    {"rounds in flight", WalkRounds},
    {"groups and teams", WalkGroupsAndTeams},
    {"grids", WalkGrids},
    {"cover maps", WalkCover},
    {"influence", WalkInfluence},
    {"buildings", WalkBuildings},
    {"victory", WalkVictory},
    {"outcome", WalkOutcome},
    {"computer player", WalkComputerPlayer},
    {kFiresPart, WalkFires},
};

// Hashes each part on its own, or all of them as one.
class HashVisitor final : public Visitor {
public:
    explicit HashVisitor(bool (*wants)(const char*)) : wants_(wants) {}
    // Returning false makes the walk pass over the part, so nothing of it is hashed. A null filter
    // accepts all parts.
    bool part(const char* name) override {
        if (wants_ && !wants_(name)) return false;
        if (split) {
            parts.push_back({name, FnvHash{}});
            // Adding a part can move the vector's elements, which would leave the old pointer
            // dangling. It is set again right after each addition, before anything more is hashed.
            current_ = &parts.back().second;
        }
        return true;
    }
    // Scopes and field names are left out of the hash; values and their order are what count.
    // Renaming a field changes nothing, while walking it elsewhere does.
    void enter(const char*, int) override {}
    void leave() override {}
    void ints(const char*, const int32_t* v, size_t n, bool) override { h().add_ints(v, n); }
    void shorts(const char*, const int16_t* v, size_t n, bool) override { h().add_shorts(v, n); }
    void bytes(const char*, const uint8_t* v, size_t n, bool) override { h().add(v, n); }
    void floats(const char*, const float* v, size_t n, bool) override { h().add_floats(v, n); }
    void text(const char*, const std::string& t) override { h().add_text(t); }

    // Must be set before the walk. When it is false all accepted parts run into `whole`; when it
    // is true each gets a hash of its own and `whole` keeps its starting value.
    bool split = false;
    std::vector<std::pair<std::string, FnvHash>> parts;
    FnvHash whole;

private:
    FnvHash& h() { return current_ ? *current_ : whole; }
    bool (*wants_)(const char*);
    // Stays null when the walk is not split, which sends the values to `whole`; otherwise it
    // points at the last element of `parts`.
    FnvHash* current_ = nullptr;
};

// One line a field: the scope path, the name, the value.
class DumpVisitor final : public Visitor {
public:
    explicit DumpVisitor(bool (*wants)(const char*)) : wants_(wants) {}
    bool part(const char* name) override {
        if (wants_ && !wants_(name)) return false;
        out += "# ";
        out += name;
        out += '\n';
        return true;
    }
    void enter(const char* name, int index) override {
        // Remembers how long the prefix was before this scope, so leave() can cut back to it
        // without parsing. Entering unit 3 saves 0 and makes "unit[3]."; entering its facts saves
        // 8 and makes "unit[3].facts."; leaving those cuts back to 8 characters.
        scopes_.push_back(prefix_.size());
        prefix_ += name;
        if (index >= 0) prefix_ += "[" + std::to_string(index) + "]";
        prefix_ += '.';
    }
    void leave() override {
        prefix_.resize(scopes_.back());
        scopes_.pop_back();
    }
    void ints(const char* name, const int32_t* v, size_t n, bool array) override {
        for (size_t i = 0; i < n; ++i) Line(name, i, array, std::to_string(v[i]));
    }
    void shorts(const char* name, const int16_t* v, size_t n, bool array) override {
        for (size_t i = 0; i < n; ++i) Line(name, i, array, std::to_string(v[i]));
    }
    void bytes(const char* name, const uint8_t* v, size_t n, bool array) override {
        // A byte is promoted to int by to_string, so it is printed as a number and not as a
        // character.
        for (size_t i = 0; i < n; ++i) Line(name, i, array, std::to_string(v[i]));
    }
    void floats(const char* name, const float* v, size_t n, bool array) override {
        for (size_t i = 0; i < n; ++i) {
            char text[48];
            // Nine significant digits are enough to tell any two floats apart, and the bits beside
            // them also separate 0 from -0 and one NaN from another. The value 1 prints as "1
            // (0x3f800000)". The longest ordinary number takes 28 characters, well within the
            // buffer.
            std::snprintf(text, sizeof text, "%.9g (0x%08" PRIx32 ")", double(v[i]), std::bit_cast<uint32_t>(v[i]));
            Line(name, i, array, text);
        }
    }
    // The quotes make an empty name or a trailing space visible. The text itself is written as it
    // stands, without escaping.
    void text(const char* name, const std::string& t) override { Line(name, 0, false, "\"" + t + "\""); }

    std::string out;

private:
    // Joins prefix, name, index and value, for example "unit[3].attack.melee[1] = 0". The index is
    // written for arrays alone, even for those of one element. An array of no elements leaves no
    // line.
    void Line(const char* name, size_t i, bool array, const std::string& value) {
        out += prefix_;
        out += name;
        if (array) out += "[" + std::to_string(i) + "]";
        out += " = ";
        out += value;
        out += '\n';
    }
    bool (*wants_)(const char*);
    std::string prefix_;
    std::vector<size_t> scopes_;
};

}  // namespace

// The session's counters come from the caller's argument, while the other parts come from the
// bound battle, which this function does not bind itself. The visitor is asked before each part,
// and one it refuses costs no walking.
void walk_battle_state(BattleStateVisitor& v, const BattleTurn& session) {
    if (v.part("session")) WalkSession(v, session);
    for (const WalkPart& p : kParts)
        if (v.part(p.name)) p.walk(v);
}

// One hash over the accepted parts together. With a null filter it covers the fires as well and
// leaves the parts' names out, so it is not to be compared with a BattleDigest's total.
uint64_t hash_battle_state(const BattleTurn& session, bool (*wants)(const char*)) {
    HashVisitor v(wants);
    walk_battle_state(v, session);
    return v.whole.h;
}

std::string dump_battle_state(const BattleTurn& session, bool (*wants)(const char*)) {
    DumpVisitor v(wants);
    walk_battle_state(v, session);
    // The string is a member of the visitor and not a local variable, so it would be copied
    // without the explicit move, and a dump of a whole battle is long.
    return std::move(v.out);
}

// Hashes the parts separately in a single walk, so that two machines that disagree can see which
// part differs. No filter is applied.
BattleDigest digest_battle(const BattleTurn& session) {
    HashVisitor v(nullptr);
    v.split = true;
    walk_battle_state(v, session);
    BattleDigest d;
    for (auto& [name, h] : v.parts) {
        // The fires are set apart from the other parts, which leaves them out of the total while
        // their hash can still be compared by itself.
        if (is_fires_part(name.c_str())) d.fires = h.h;
        else d.parts.push_back({name, h.h});
    }
    return d;
}
