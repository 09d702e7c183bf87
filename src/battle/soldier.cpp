// soldier.cpp -- the unit record: construction, the survivor's copy, the
// stream form, the checksum, awards, and the side lists.
#include "battle/soldier.h"

#include <algorithm>
#include <cstring>

#include "battle/survivors.h"
#include "battle/unit_models.h"
#include "platform/kit/spline.h"

// Gives a unit its starting values, copies it, streams it and keeps its awards. Both constructors
// run construct, and the copy then lays chosen fields of its source over the fresh ones. Write,
// ReadBody and StreamSize follow one layout and have to change together; the checksum runs Write
// through a temporary archive, so it covers just what is streamed. An award changes the unit and
// is repeated on its survivor copy. Lists chain units through link slots inside the units
// themselves, and the order methods pass their requests on to the unit's own order list.
HG_DEFINE_CLASS(soldier, HG_Util::Object, "soldier")


namespace {

// The stream body without the name: the reserved word, the class id and
// the group index, rank and skills, counters, awards, and the name's length.
constexpr int kBodyBytes = 4 * (3 + 1 + 1 + kSkills + kBattleCounters + kAwardKinds);
// That is 3 + 1 + 1 + 7 + 5 + 6 = 23 words of 4 bytes. A field added to Write has to be counted
// here too.
static_assert(kBodyBytes == 92);
constexpr int kMemBytes = 109404;

// T is deduced from the array and from the value, and the two must agree exactly. That is why
// callers write uint8_t(0) for byte arrays and cast nullptr for the links.
template <class T, size_t N>
void Fill(T (&a)[N], T v) {
    std::fill(std::begin(a), std::end(a), v);
}

template <class T, size_t N, size_t M>
void Fill(T (&a)[N][M], T v) {
    for (auto& row : a) std::fill(std::begin(row), std::end(row), v);
}

template <class T, size_t N>
void Copy(T (&dst)[N], const T (&src)[N]) {
    std::copy(std::begin(src), std::end(src), std::begin(dst));
}

// Each row goes to the one-dimensional overload above; arrays of different shapes do not compile.
template <class T, size_t N, size_t M>
void Copy(T (&dst)[N][M], const T (&src)[N][M]) {
    for (size_t i = 0; i < N; ++i) Copy(dst[i], src[i]);
}

// Lets an archive write an object it does not own: the archive releases
// the stand-in, never the object.
class StreamStandIn final : public HG_Util::Object {
public:
    explicit StreamStandIn(const HG_Util::Object& target) : target_(target) {}
    const HG_Util::ClassInfo* GetClassInfo() const override { return target_.GetClassInfo(); }
    void Write(HG_Util::Archive& ar) const override { target_.Write(ar); }
    int StreamSize() const override { return target_.StreamSize(); }

private:
    const HG_Util::Object& target_;
};

}  // namespace

// Writes the object alone into a temporary archive and folds the bytes together. Bytes 0x12, 0x34,
// 0x12 give 0x34: equal bytes cancel in pairs and their order does not matter, so equal checksums
// do not prove equal streams.
uint8_t stream_checksum(const HG_Util::Object& obj) {
    HG_Util::Archive ar;
    ar.Add(new StreamStandIn(obj));
    std::vector<uint8_t> bytes;
    // A failed write answers 0, which a good stream can also give.
    if (!ar.WriteObjects(bytes)) return 0;
    uint8_t x = 0;
    for (uint8_t b : bytes) x ^= b;
    return x;
}

// Defined here and not in the header because the spline's unique_ptr needs the complete
// kit::Spline to destroy it, and the header only declares that class.
path_record::path_record() = default;
path_record::~path_record() = default;

// Returns the record to the values its member initialisers give; the null spline is what marks the
// unit as having no path.
void path_record::clear() {
    turn_side = 0;
    spline.reset();
    for (int i = 0; i < 3; ++i) first_point[i] = goal[i] = 0.0f;
    covered = length = 0.0f;
    word = 0;
    subdivided = 0;
    cells.clear();
    next_cell = 0;
}

soldier::soldier() { construct(); }

// Many members have no initialiser in the class, so a new one has to be set here or be given its
// own. Both constructors depend on this for every field they do not set afterwards.
void soldier::construct() {
    index = team = group = spare_id = vehicle_id = team_word = -1;
    side = player = -1;
    team_position = -1;
    Fill(position, 0.0f);
    Fill(start_position, 0.0f);
    heading = desired_heading = 0.0f;
    current_cell = occupied_cell = goal_cell = influence_cell = coarse_influence_cell = -1;
    vehicle_index = -1;
    rider = kind = fire_frame = 0;
    leader = crew_station = hold_range = -1;

    // This draws random numbers, also when a survivor is copied, so adding, dropping or moving the
    // call changes the sequence later draws see.
    anim.init();

    // Zeroes the whole personal record first; the words that use -1 for none are then set over it.
    std::memset(&facts, 0, sizeof(facts));
    facts.unit_class = facts.class_id = facts.model_class = -1;
    facts.unset[0] = facts.unset[1] = -1;
    Fill(class_record, 0);

    Fill(initial_ammo, 0);
    Fill(links, static_cast<soldier*>(nullptr));
    model_index = 0;
    weapon_class = 0;
    weapon_id = -1;
    Fill(weapon_slots, -1);
    reserved = -1;
    model_loaded = 1;
    Fill(ammo, 0);
    belt_rounds = 0;
    Fill(class_triples, 0);
    Fill(carried, 0);
    class_word16 = 0;
    Fill(setup_words, 0);
    cell_check = halting = 0;
    condition = 0;
    marker_on = 0;
    marker = -1;
    spot_radius = 0;
    Fill(eye_heights, 0.0f);
    vehicle_eye_height = 0.0f;
    move_style = 0;
    for (target_record& t : targets) t = {{0.0f, 0.0f, 0.0f}, -1, nullptr};

    firing_slot = ammo_kind = weapon_kind = indirect = target_unit = -1;
    target_vehicle = target_team = -1;
    target_group = obstruction = mount_aim = -1;
    Fill(target_point, -1.0f);
    rate = -1;
    firing = 0;
    fire_delay = 0;
    burst = -1;
    shot_counter = 0;
    shot_taken = 0;
    fires_through_crew = 0;
    forced_slot = forced_kind = preferred_slot = -1;
    // The timers start from the battle's game time, here and below, with -1 as their interval
    // until other code sets one.
    ammo_timer.interval = -1;
    ammo_timer.Reset(battle_game_time());
    target_side = -1;
    aim_heading_degrees = aim_x = aim_z = 0;
    target_distance = 0;
    heading_to_target = 0.0f;
    Fill(target_cover, -1);
    order_code = 0;
    hit_value = 0;
    Fill(target_vector, 0.0f);
    target_distance_f = 0.0f;
    Fill(aim_point, 0.0f);
    rounds_left = 0;

    Fill(destination, 0.0f);
    Fill(move_goal, 0.0f);
    for (waypoint& w : waypoints) w = {{0.0f, 0.0f, 0.0f}, 0, {0, 0}};
    waypoint_index = waypoint_count = 0;
    life_phase_target = 4;
    life_phase = 1;
    state = kFit;
    deaths = wounds = 0;
    Fill(further, 0);
    morale_state = 2;
    morale_threshold = 500;
    Fill(working, 0);
    danger = 0;
    Fill(cover, 0);
    cell_column = cell_row = previous_column = 0;
    heading_sector = 0;
    Fill(cell_words, 0);
    threat_direction = 0.0f;
    cell_word = 0;
    building = -1;
    reserved_flag = out_of_play = 0;
    reaction_factor = 1000;
    movement_class = 0;
    path.clear();

    visible = shown = spotted = 0;
    spot_timer = -1;
    visibility = -1;

    Fill(melee, uint8_t(0));
    melee_word = -1;
    Fill(morale_copies, 0);
    Fill(morale_words, 0);
    attackers = 0;
    Fill(attacker_flags, uint8_t(0));
    Fill(attack_words, 0);
    last_attacker = nullptr;
    attack_counter = 0;
    attackers_timer.interval = -1;
    attackers_timer.Reset(battle_game_time());

    current_action = previous_action = UNIT_ACT_NONE;
    clear_actions();

    schedule = schedule_step_index = previous_schedule = 0;
    step = {0, 0, {0, 0}, nullptr};
    for (schedule_entry& e : schedule_queue) e = {-1, 0, {0.0f, 0.0f, 0.0f}};

    engine_sound = 30;
    engine_sound_id = -1;
    Fill(range_words, 0);
    Fill(tick_counters, 0);

    orders.own.clear();
    report_sent = order_flag = 0;

    // The current and previous states start at 2, the same value as morale_state above.
    Fill(morale_states, 2);
    morale_timer.interval = -1;
    morale_timer.Reset(battle_game_time());
    stance_timer.interval = -1;
    stance_timer.Reset(battle_game_time());
    area_fire_timer.interval = -1;
    area_fire_timer.Reset(battle_game_time());

    Fill(skill_gains, 0);
    morale_gain = 0;
    survivor_of = -1;
}

soldier::soldier(const soldier& o) : HG_Util::Object(o) {
    // What is not copied below keeps these fresh values: path, timers, action queue and orders
    // among them. survivor_of also stays -1, so whoever stores the copy as a survivor has to set
    // it.
    construct();
    index = o.index;
    team = o.team;
    group = o.group;
    spare_id = o.spare_id;
    vehicle_id = o.vehicle_id;
    team_word = o.team_word;
    side = o.side;
    player = o.player;
    team_position = o.team_position;
    vehicle_index = o.vehicle_index;
    rider = o.rider;
    kind = o.kind;
    fire_frame = o.fire_frame;

    // The facts are copied in pieces that rely on the field order of unit_facts. After the name
    // come words 7 to 26, rank to reserved: 1 + 7 + 3 + 4 + 5 = 20. The words in unset and further
    // keep what construct gave them.
    std::memcpy(facts.name, o.facts.name, sizeof(facts.name));
    // The 20 words from the rank on.
    std::memcpy(&facts.rank, &o.facts.rank, 20 * sizeof(int32_t));
    Copy(class_record, o.class_record);
    Copy(initial_ammo, o.initial_ammo);
    Copy(ammo, o.ammo);
    Copy(weapon_slots, o.weapon_slots);
    model_index = o.model_index;
    weapon_class = o.weapon_class;
    weapon_id = o.weapon_id;
    belt_rounds = o.belt_rounds;
    Copy(class_triples, o.class_triples);
    Copy(carried, o.carried);
    class_word16 = o.class_word16;
    condition = o.condition;
    spot_radius = o.spot_radius;
    Copy(eye_heights, o.eye_heights);
    vehicle_eye_height = o.vehicle_eye_height;
    move_style = o.move_style;

    // A copy is always another object than its source.
    Copy(facts.counters, o.facts.counters);
    Copy(facts.awards, o.facts.awards);
    facts.last_award = o.facts.last_award;
    // Offsets and values are kept; the unit pointers that come along belong to the source's battle
    // and are cleared at the end.
    for (int i = 0; i < 3; ++i) targets[i] = o.targets[i];
    life_phase = o.life_phase;
    state = o.state;
    morale_state = o.morale_state;
    morale_threshold = o.morale_threshold;
    Copy(working, o.working);
    danger = o.danger;
    Copy(cover, o.cover);
    cell_column = o.cell_column;
    cell_row = o.cell_row;
    previous_column = o.previous_column;
    heading_sector = o.heading_sector;
    Copy(cell_words, o.cell_words);
    threat_direction = o.threat_direction;
    cell_word = o.cell_word;
    building = o.building;
    out_of_play = o.out_of_play;
    reaction_factor = o.reaction_factor;
    Copy(morale_copies, o.morale_copies);

    // The copy belongs to no list and aims at nothing; its model is not loaded.
    links[kTeamLink] = links[kGroupLink] = links[kScenarioLink] = nullptr;
    firing = 0;
    target_unit = target_group = -1;
    for (target_record& t : targets) t.unit = nullptr;
    // construct left this at 1, so it has to be lowered after it.
    model_loaded = 0;
}

// Lists hold plain pointers and nothing here unlinks the unit, so no list still in use may contain
// it.
soldier::~soldier() {
    models.reset();
    path.clear();
}

// The length is bounded by the array, so a name without a closing zero does not read into the
// rank.
std::string soldier::name() const { return std::string(facts.name, strnlen(facts.name, sizeof(facts.name))); }

// Clearing first removes the tail of a longer old name and keeps the 28th byte zero. The cut is by
// bytes: 30 bytes keep their first 27.
void soldier::set_name(const std::string& name) {
    std::memset(facts.name, 0, sizeof(facts.name));
    std::memcpy(facts.name, name.data(), std::min(name.size(), size_t(kMaxNameLength)));
}

void soldier::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    ReadBody(ar);
    model_loaded = 0;
}

// Reads the words in the order Write puts them out. A failure on the name leaves the old name in
// place, but reserved, class id and group have already been replaced.
void soldier::ReadBody(HG_Util::Archive& ar) {
    reserved = ar.ReadInt32();
    facts.class_id = ar.ReadInt32();
    group = ar.ReadInt32();
    // Taken as unsigned so that one comparison refuses negative lengths too: -1 becomes
    // 4294967295, far above 27.
    uint32_t length = uint32_t(ar.ReadInt32());
    if (ar.Failed()) return;
    // The record holds 27 characters: a longer name comes from a damaged or
    // crafted stream.
    if (length > uint32_t(kMaxNameLength)) return ar.Fail("soldier: a name of more than 27 characters");
    char text[kMaxNameLength] = {};
    if (!ar.ReadBytes(text, length)) return;
    std::memset(facts.name, 0, sizeof(facts.name));
    std::memcpy(facts.name, text, length);
    facts.rank = ar.ReadInt32();
    for (int32_t& s : facts.skills) s = ar.ReadInt32();
    for (int32_t& c : facts.counters) c = ar.ReadInt32();
    for (int32_t& a : facts.awards) a = ar.ReadInt32();
}

void soldier::Write(HG_Util::Archive& ar) const {
    // Leaves before the object header, so StreamSize has to answer 0 for the same units.
    if (is_vehicle_unit()) return;
    Object::Write(ar);
    // Written as 0 whatever the member holds: a unit read back has reserved at 0 even if it was
    // -1, and the checksum does not depend on it.
    ar.WriteInt32(0);
    ar.WriteInt32(facts.class_id);
    ar.WriteInt32(group);
    std::string n = name();
    // The length goes first and the name follows without padding or closing zero, which makes the
    // body vary in size.
    ar.WriteInt32(int32_t(n.size()));
    ar.WriteBytes(n.data(), n.size());
    ar.WriteInt32(facts.rank);
    for (int32_t s : facts.skills) ar.WriteInt32(s);
    for (int32_t c : facts.counters) ar.WriteInt32(c);
    for (int32_t a : facts.awards) ar.WriteInt32(a);
}

int soldier::MemSize() const { return Object::MemSize() + int(name().size()) + kMemBytes; }

// What Write appends: nothing for the unit of a vehicle, so that an archive
// holding one stays whole.
int soldier::StreamSize() const {
    // A five-letter name gives 5 + 92 = 97 bytes after the object header.
    return is_vehicle_unit() ? 0 : Object::StreamSize() + int(name().size()) + kBodyBytes;
}

uint8_t soldier::GetChecksum() const { return stream_checksum(*this); }

namespace {

// Indexed by award kinds 0 to 4; kind 5 is counted but has no value, hence the tests for kind < 5.
constexpr int kAwardPoints[5] = {100, 70, 50, 30, 20};

}  // namespace

void soldier::add_award(int kind) {
    if (kind < 0 || kind >= kAwardKinds) return;
    ++facts.awards[kind];
    if (kind < 5) {
        // The gain shrinks as the morale base nears 1000. With kind 0 and a base of 400 it is 100
        // * 600 / 1000 = 60, and the base becomes 460. The division drops fractions.
        facts.last_award = kAwardPoints[kind] * (1000 - morale_base()) / 1000;
        facts.skills[1] += facts.last_award;
    }
    // Only a unit that is not itself marked as a copy passes the award on, which keeps a marked
    // copy from looking itself up again. The copy works out its gain from its own morale base.
    if (survivor_of < 0) {
        if (soldier* copy = find_survivor_soldier(index)) copy->add_award(kind);
    }
}

void soldier::remove_award(int kind) {
    if (kind < 0 || kind >= kAwardKinds) return;
    --facts.awards[kind];
    if (kind < 5) {
        // Takes back the stored gain instead of computing it anew, since the base has moved: at
        // 460 the formula would give 54, not the 60 that was added. The removal therefore has to
        // follow the award it undoes.
        facts.last_award = -facts.last_award;
        facts.skills[1] += facts.last_award;
    }
    if (survivor_of < 0) {
        if (soldier* copy = find_survivor_soldier(index)) copy->remove_award(kind);
    }
}

// Follows this list's link slot only; the same unit may stand in other lists through its other
// slots.
bool soldier_list::contains(const soldier* unit) const {
    for (const soldier* u = head; u; u = u->links[link_slot])
        if (u == unit) return true;
    return false;
}

bool soldier_list::append(soldier* unit) {
    // Linking a unit twice would cut the list: with A, B, C, appending A again would clear A's
    // link and lose B and C.
    if (!unit || contains(unit)) return false;
    // Points at the link to fill, the head itself when the list is empty, so an empty list needs
    // no case of its own.
    soldier** at = &head;
    while (*at) at = &(*at)->links[link_slot];
    *at = unit;
    // The slot may still hold a link from an earlier list, which would drag that list's units in
    // behind this one.
    unit->links[link_slot] = nullptr;
    return true;
}

// Hands over the append wish as asked, together with the unit's position as the starting point
// when no earlier move supplies one.
bool soldier::order_move(bool append, int type, int value, const float offset[3]) {
    return orders.add_move_by(append, type, value, position, offset);
}

// Here and in the two orders below, the order list first decides whether the wish to append holds;
// its answer, not the caller's flag, goes into the add.
bool soldier::order_attack_point(bool append, int type, int value, const float point[3]) {
    return orders.add_attack_point(orders.appends(append), type, value, point);
}

bool soldier::order_attack_group(bool append, int type, int value, int group_index) {
    return orders.add_attack_group(orders.appends(append), type, value, group_index);
}

bool soldier::order_defend(bool append, int type, int value, int h, int distance, int arc) {
    return orders.add_defend(orders.appends(append), type, value, h, distance, arc);
}
