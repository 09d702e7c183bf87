// scenario.cpp -- the scenario record, the battle tables, the battle's life
// and its share of each tick.
#include "battle/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/battle_doors_local.h"
#include "battle/battle_effects.h"
#include "battle/battle_object.h"
#include "battle/buildings.h"
#include "battle/companion_lines.h"
#include "battle/battle_state.h"
#include "battle/cover_map.h"
#include "battle/decisions.h"
#include "battle/group_orders.h"
#include "battle/idle_schedules.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/options.h"
#include "battle/path_finder.h"
#include "battle/projectiles.h"
#include "battle/scenario_files.h"
#include "battle/shell_holes.h"
#include "battle/spotting.h"
#include "battle/strategic_link.h"
#include "battle/survivors.h"
#include "battle/victory_flags.h"
#include "battle/view_link.h"
#include "battle/unit_models.h"
#include "models/unit_model_files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "util/refptr.h"
#include "util/texture.h"
#include "util/timers.h"
#include "world/environment.h"
#include "world/world_file.h"
#include "world/world_load.h"

// Carries one battle from load to teardown. load_battle and load_battle_map go through the Battle
// object, while load_battle_here and load_battle_map_here put a fresh scenario in g_scenario, fill
// it and let FinishLoad undo the load if load_failure was set. Records live in global tables, and
// the scenario keeps counts and linked lists over the same records, so all three must change
// together. Each step then moves projectiles, refreshes spotting and occupancy, ticks the units
// and gives the remaining work to the decision scheduler. unload_battle_here takes everything down
// in an order that keeps g_scenario alive until its records are gone.
HG_DEFINE_CLASS(scenario, HG_Util::Object, "scenario")

int32_t g_starting_posture = 1;

namespace {

bool world_loaded() { return g_world_loaded; }

// The camera of a fresh load: over the middle of the map, nearly level.
void place_camera_for_load() {
    BattleViewLink* view = GetBattleViewLink();
    if (!view) return;
    // Needs the extents of the loaded world, so both loads set them first. Extents of 400 by 600
    // put the camera at (200, 50, 300).
    const float position[3] = {battle_extents().extent_x / 2.0f, 50.0f, battle_extents().extent_z / 2.0f};
    const float angles[3] = {0.01f, 0.01f, 0.0f};
    view->PlaceCamera(position, angles);
}

// The new scenario gains its reference before the old one loses its own, so setting the current
// scenario again cannot destroy it in between.
void SetCurrent(scenario* s) {
    if (s) s->AddRef();
    scenario* old = g_scenario;
    g_scenario = s;
    if (old) old->Release();
}

}  // namespace

// The members set here are ones reset_for_load leaves alone, so a later reset keeps their values.
// Each side starts with the other as its first enemy, and the remaining three entries are -1.
scenario::scenario()
    : reserved(-1),
      clock_running(0),
      started(0),
      over(0),
      decided(0),
      defeated_side(-1),
      training(0),
      supply_status{1, 1},
      weather(0),
      support{},
      special_load(0),
      enemies{{1, -1, -1, -1}, {0, -1, -1, -1}} {
    reset_for_load();
}

// forget_records does not touch carried_over, so its groups have to be released here.
scenario::~scenario() { release_carried_over_groups(carried_over); }

// Drops counts and list heads without freeing a record; emptying the tables is the job of
// free_battle_records. The clock flags, texts and support allowances stay as they were.
void scenario::reset_for_load() {
    selection[0] = -2;
    selection[1] = -2;
    selection[2] = 0;
    selection_level = 2;
    eye_heights[0] = 0.67f;
    eye_heights[1] = 1.5f;
    eye_heights[2] = 2.0f;
    eye_heights[3] = 3.0f;
    further[0] = 2;
    further[1] = 0;
    forget_records();
    side_count = 2;
}

// group_count changes only after the value has been read and checked, so a failed archive leaves
// the old count in place. The reserved word has already been replaced by then.
void scenario::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    reserved = ar.ReadInt32();
    int32_t groups = ar.ReadInt32();
    if (ar.Failed()) return;
    // Both 0 and kBattleRecords itself are accepted.
    if (groups < 0 || groups > kBattleRecords) return ar.Fail("scenario: group count out of range");
    group_count = groups;
}

// The reserved word goes out as 0 whatever Read stored in it, so its value does not survive a
// round trip.
void scenario::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(0);
    ar.WriteInt32(group_count);
}

int scenario::MemSize() const { return int(sizeof(scenario)); }

// Two 32-bit words follow the object header, 4 + 4 = 8 bytes. This must change whenever Write
// gains or loses a field.
int scenario::StreamSize() const { return Object::StreamSize() + 8; }

namespace {

// Hands the record over to its table. After a result of -1 the caller must not touch the pointer
// again, and the count has not moved; only the refusal counter has.
template <class T, int N, RecordTable<T, N> BattleRecords::*Table>
int Place(const BoundRecordTable<T, N, Table>& table, T* record, int32_t& count, int32_t& refused,
          const char* function) {
    int index = table.Insert(record);
    if (index < 0) {
        // The table has freed the record.
        platform::DebugPrintf("%s() - The table of %d records is full.\n", function, N);
        ++refused;
        return -1;
    }
    // Stored in the record so that code holding just a pointer can find its slot.
    record->index = index;
    ++count;
    return index;
}

// Appends to a list chained through a member pointer.
template <class T>
void Append(T*& head, T* record, T* T::*next) {
    // `at` points at the link to fill, not at a record, so an empty list needs no special case.
    // The new record's own next link is not cleared here and must already be null.
    T** at = &head;
    while (*at) at = &((*at)->*next);
    *at = record;
}

}  // namespace

// The group joins the list only once the table has accepted it, since a refused one is already
// freed.
int scenario::add_group() {
    auto* g = new full_group;
    int index = Place(g_groups, g, group_count, records_refused, "scenario::add_group");
    if (index >= 0) Append(group_list, g, &full_group::next);
    return index;
}

int scenario::add_team() {
    auto* t = new team;
    int index = Place(g_teams, t, team_count, records_refused, "scenario::add_team");
    if (index < 0) return -1;
    Append(team_list, t, &team::next_in_scenario);
    t->reset(index);
    return index;
}

// Kind 0 is a man on foot, kinds 1 and 2 are vehicle crew. For crew, `row` indexes the vehicle
// table and has no meaning in the unit-class table, so their class data is copied from unit-class
// row 0 instead. A crewman of vehicle row 7 gets the data of class row 0 but keeps 7 in
// facts.unit_class.
int scenario::add_soldier(int class_id, bool crew) {
    // A row of -1 would be read as a row: an unknown id makes no unit.
    int row = crew ? vehicle_class_index_from_id(class_id) : unit_class_index_from_id(class_id);
    if (row < 0) {
        platform::DebugPrintf("scenario::add_soldier() - No %s row has the id %d.\n", crew ? "vehicle" : "unit-class",
                              class_id);
        return -1;
    }
    // Tested before anything is allocated. Place is not reached on this path, so the refusal is
    // counted here.
    if (g_soldiers.Full()) {
        platform::DebugPrintf("scenario::add_soldier() - The table of %d records is full.\n", kBattleRecords);
        ++records_refused;
        return -1;
    }
    auto* s = new soldier;
    int index = Place(g_soldiers, s, unit_count, records_refused, "scenario::add_soldier");
    // This is a temporary list object over unit_list. The head must be copied back, because
    // appending to an empty list changes it.
    soldier_list all{unit_list, kScenarioLink};
    all.append(s);
    unit_list = all.head;
    int copy_row = crew ? 0 : row;
    std::memcpy(s->class_record, unit_class_table->class_rows[copy_row], sizeof(s->class_record));
    static_assert(sizeof(s->facts) == sizeof(unit_class_table->personal_rows[0]));
    // The whole personal row is copied first and the unit's own row and id are written over it;
    // the other order would lose them.
    std::memcpy(&s->facts, unit_class_table->personal_rows[copy_row], sizeof(s->facts));
    s->facts.unit_class = row;
    s->facts.class_id = class_id;
    if (crew) {
        // A vehicle class of 4 gives kind 1, a class of 3 gives kind 2.
        s->kind = vehicle_class_table->rows[row][vehicle_word::kClass] > 3 ? 1 : 2;
    } else {
        s->kind = 0;
        // Id 11999 gives flag 0, id 12000 gives flag 1.
        s->facts.side_flag = class_id >= 12000 ? 1 : 0;
    }
    return index;
}

// Undoes only the table slot, the count and the scenario link, so the unit must not yet be in a
// side list or a team. It should also be the one made last: slots are not closed up, while
// run_scheduler visits just slots 0 to unit_count - 1.
void scenario::discard_soldier(int index) {
    soldier* s = g_soldiers[index];
    if (!s) return;
    // Walks the links themselves, so the first unit is unlinked the same way as one in the middle.
    // This happens before the table lets the record go, leaving no link to it.
    for (soldier** at = &unit_list; *at; at = &(*at)->links[kScenarioLink]) {
        if (*at == s) {
            *at = s->links[kScenarioLink];
            break;
        }
    }
    g_soldiers.Remove(index);
    --unit_count;
}

// The scenario keeps no list of vehicles; they are reached through their table.
int scenario::add_vehicle() {
    auto* v = new vehicle;
    return Place(g_vehicles, v, vehicle_count, records_refused, "scenario::add_vehicle");
}

int scenario::add_weapon_instance() {
    auto* w = new weapon_instance;
    return Place(g_weapon_instances, w, weapon_instance_count, records_refused, "scenario::add_weapon_instance");
}

// The list heads are dropped without being followed, so this may run after the records are
// deleted.
void scenario::forget_records() {
    team_count = group_count = unit_count = weapon_instance_count = vehicle_count = 0;
    records_refused = 0;
    group_list = nullptr;
    team_list = nullptr;
    unit_list = nullptr;
}

void free_battle_records() {
    g_soldiers.DeleteAll();
    g_teams.DeleteAll();
    g_groups.DeleteAll();
    g_vehicles.DeleteAll();
    g_weapon_instances.DeleteAll();
    // The battle's model files and shared clips go with the units that used them.
    models::ClearModelCaches();
    // The lists are threaded through the soldier records, so the heads must be cleared together
    // with the tables or they would point at freed units.
    for (soldier_list& list : g_side_units) list.head = nullptr;
    if (g_scenario) g_scenario->forget_records();
}

// Keeps the best infantryman and the best vehicle unit apart, because they have different limits,
// and compares them at the end. With radius 10, a man at 8 beats a vehicle at 15, a vehicle at 6
// beats the man, and the vehicle at 15 is returned when no man is within 10. Equal distances go to
// the infantryman, or within one kind to the earlier unit in the list.
soldier* scenario::find_nearest_unit(const float point[3], float radius) const {
    soldier* infantry = nullptr;
    soldier* vehicle_unit = nullptr;
    float best_infantry = 0.0f, best_vehicle = 0.0f;
    for (soldier* s = unit_list; s; s = s->next(kScenarioLink)) {
        if (s->state < 1 || s->state > 3 || s->rider) continue;
        float dx = s->position[0] - point[0], dy = s->position[1] - point[1], dz = s->position[2] - point[2];
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (s->kind == 0) {
            if (d <= radius && (!infantry || d < best_infantry)) {
                infantry = s;
                best_infantry = d;
            }
        } else if (d <= 2.0f * radius && (!vehicle_unit || d < best_vehicle)) {
            vehicle_unit = s;
            best_vehicle = d;
        }
    }
    if (infantry && vehicle_unit && best_vehicle < best_infantry) return vehicle_unit;
    return infantry ? infantry : vehicle_unit;
}

void scenario::load_scenario(const HG_Util::String& name) {
    // How many faces the men may wear.
    g_face_count = models::count_face_textures();
    // Nothing of the last battle.
    reset_for_load();
    // The scenario's file.
    read_scenario_file(*this, name);
    // A world that cannot be read would leave the battle on empty ground:
    // it is not fought.
    if (!load_failure.empty()) return;
    // The first unit selected.
    if (BattleViewLink* view = GetBattleViewLink()) view->SelectUnit(g_soldiers[0]);
    // The grids of its world.
    prepare_map_grids();
    // The ground: extents, buildings, paths and cover.
    if (world_loaded()) {
        // The order matters: buildings are created from the world's placements, then stamped into
        // the map grid, and only then are the path grid and cover map built.
        set_battle_extents();
        create_buildings(EnvironmentPlacements().buildings);
        if (g_map_grid) stamp_buildings(*g_map_grid);
        build_path_grid();
        if (allocate_cover_maps()) load_or_build_cover_map();
    } else {
        platform::ShowMessageBox("Need a Main World at this time KWB", "Hedgerow Application Error");
    }
    // Each side's units.
    build_side_list(0);
    build_side_list(1);
    // Units and teams in place.
    prepare_units_for_battle();
    place_teams();
    // The idle schedules.
    g_idle_schedules.build();
    // The camera.
    place_camera_for_load();
    // The battle's clock from here.
    ResetBattleFrameClock();
    // Not started; a training battle by its mission type.
    clock_running = started = decided = over = 0;
    defeated_side = -1;
    // Without options the battle is not a training one.
    training = g_options && g_options->mission_type == 3;
    // No support asked for yet.
    support_queue.clear();
    // The strategic map, victory locations and players.
    StrategicLink* link = GetStrategicLink();
    if (link) {
        link->ComputeCellBounds();
        link->BuildRegions();
    }
    if (g_victory_locations) g_victory_locations->set_up();
    if (link) link->PlayerManagerInit();
}

void scenario::build_side_list(int side) {
    // Only sides 0 to 3 are accepted; another number leaves the lists untouched.
    if (side < 0 || side > 3) return;
    soldier_list& list = g_side_units[side];
    list.head = nullptr;
    for (soldier* s = unit_list; s; s = s->next(kScenarioLink))
        if (s->side == side) list.append(s);
}

void scenario::prepare_units_for_battle() {
    for (soldier* s = unit_list; s; s = s->next(kScenarioLink)) {
        if (s->rider) continue;
        s->anim.stance = g_starting_posture;
        s->set_animation(clip_no::RANDOM_REST, -1);
    }
}

void scenario::place_teams() {
    for (team* t = team_list; t; t = t->next_in_scenario) {
        float at[3] = {t->start_point[0], t->start_point[1], t->start_point[2]};
        // An x of exactly -1 marks a missing start point, and z is then replaced too. Team 2
        // without one goes to x = z = 150. The height is taken from the terrain in either case.
        if (at[0] == -1.0f) at[0] = at[2] = 50.0f + 50.0f * float(t->index);
        at[1] = terrain_height(at[0], at[2], at[1]);
        // The goal is the deployment point itself, set before deploy and order_units run.
        std::copy(at, at + 3, t->goal);
        t->deploy();
        t->order_units(0);
    }
}

// Reads no units, so the side lists, team placement and cover map of load_scenario have no part
// here, and the view's selection is cleared. The timers started here are the ones load_battle
// later carries into the battle.
void scenario::load_scenario_environment() {
    reset_for_load();
    read_scenario_environment(*this);
    if (!load_failure.empty()) return;
    if (BattleViewLink* view = GetBattleViewLink()) view->SelectUnit(nullptr);
    prepare_map_grids();
    if (world_loaded()) {
        set_battle_extents();
        create_buildings(EnvironmentPlacements().buildings);
        if (g_map_grid) stamp_buildings(*g_map_grid);
        build_path_grid();
    } else {
        platform::ShowMessageBox("Need a Main World at this time KWB", "Hedgerow Application Error");
    }
    g_idle_schedules.build();
    // Each visit of the map screen used to start one more influence timer;
    // the battle map has one.
    start_battle_timers();
    place_camera_for_load();
    ResetBattleFrameClock();
}

bool scenario::start_battle() {
    clock_running = 1;
    started = 1;
    if (training) {
        if (StrategicLink* link = GetStrategicLink()) link->SetPlayerManagerInput(8);
    }
    return true;
}

bool scenario::pause() {
    clock_running = 0;
    return true;
}

bool scenario::resume() {
    // A battle that never started or has already ended stays stopped, so a late resume has no
    // effect.
    if (started && !over) clock_running = 1;
    return true;
}

bool scenario::end_battle() {
    // A second call changes nothing. Once over is set, the step and the local view return early.
    if (!over) {
        clock_running = 0;
        over = 1;
    }
    return true;
}

// A group gets 3 as soon as one member in state 1 or 2, not riding, has visibility 3; otherwise it
// gets 0. Groups with a nonzero out_state stay at 0 whatever their men show.
void scenario::update_group_visibility() {
    for (int g = 0; g < kBattleRecords; ++g) {
        full_group* group = g_groups[g];
        if (!group) continue;
        group->visibility = 0;
        if (group->out_state != 0) continue;
        for (soldier* s = unit_list; s; s = s->next(kScenarioLink)) {
            if (s->group == g && (s->state == 1 || s->state == 2) && !s->rider && s->visibility == 3) {
                group->visibility = 3;
                break;
            }
        }
    }
}

// The result latches: once decided is set, no side is examined again and the answer stays true.
// Only infantry keep a side in the fight, and only while their group's order state is not 3, so a
// side left with vehicle crews alone is defeated. Sides are tested in order, so if both are
// finished on the same tick, side 0 is the defeated one.
bool scenario::check_defeat() {
    for (int side = 0; side < side_count && !decided; ++side) {
        bool fights = false;
        for (int i = 0; i < kBattleRecords && !fights; ++i) {
            soldier* s = g_soldiers[i];
            if (!s || s->side != side || s->kind != 0 || (s->state != 1 && s->state != 2) || s->out_of_play) continue;
            full_group* g = g_groups[s->group];
            fights = g && g->orders.state != 3;
        }
        if (!fights) {
            decided = 1;
            defeated_side = side;
        }
    }
    return decided != 0;
}

// Runs either the group phase or the unit phase in a tick, never both. The positions are kept in
// battle_clocks, so a tick that stops with unit_index at 80 is followed by one that begins at slot
// 80. An index that reached the end goes back to 0 only at the start of a later phase, so no unit
// decides twice in one tick.
void scenario::run_scheduler(int frame_ms) {
    if (!clock_running || frame_ms <= 0) return;
    BattleClocks& s = battle_clocks();
    // A 10 ms budget each tick.
    s.budget.interval = 10;
    s.budget.Reset(battle_game_time());
    if (s.period.Due(battle_game_time())) {
        // The group phase.
        if (s.group_index < 0 || s.group_index >= group_count) s.group_index = 0;
        while (!s.budget.Due(battle_game_time()) && s.group_index >= 0 && s.group_index < group_count) {
            if (full_group* g = g_groups[s.group_index]) {
                ++decision_counts().group_decisions;
                g->update();
            }
            ++s.group_index;
        }
        // The next group phase is timed from the end of this one, 1000 ms of game time later.
        // Ticks in between go to the units.
        s.period.interval = 1000;
        s.period.Reset(battle_game_time());
    } else {
        // The unit phase.
        if (s.unit_index < 0 || s.unit_index >= unit_count) s.unit_index = 0;
        while (!s.budget.Due(battle_game_time()) && s.unit_index >= 0 && s.unit_index < unit_count) {
            soldier* u = g_soldiers[s.unit_index];
            if (u && u->fit_or_wounded()) {
                ++decision_counts().unit_decisions;
                u->decision_step();
            }
            ++s.unit_index;
        }
    }
    // Support requests, then defeat.
    process_support_queue();
    check_defeat();
}

HG_Util::String scenario::get_linked_scenario(int level) const {
    // The range test also keeps callers away from the victory texts and briefings stored in the
    // same array from index 5 on.
    return level >= 0 && level < 5 ? texts[level] : HG_Util::String();
}

namespace {

// A load that found no world is undone; its reason goes to the caller.
bool FinishLoad(std::string* failure) {
    if (!g_scenario || g_scenario->load_failure.empty()) return true;
    platform::DebugPrintf("load_battle() - %s\n", g_scenario->load_failure.c_str());
    // Copied before the unload, because tearing the battle down releases g_scenario together with
    // this string.
    if (failure) *failure = g_scenario->load_failure;
    g_battle_loaded = true;
    unload_battle();
    return false;
}

}  // namespace

bool load_battle(const HG_Util::String& name, std::string* failure, const BattleTurn& now) {
    // The battle map's timers, which the map's load starts, run on into the
    // battle fought on it.
    const timer_table map_timers = game_battle().state().timers;
    // The timers were copied by value beforehand, so they can be put into the battle this call
    // returns before its load begins.
    Battle& battle = start_game_battle(now);
    battle.state().timers = map_timers;
    return battle.Load(name, failure, now);
}

bool load_battle_map(std::string* failure, const BattleTurn& now) {
    return start_game_battle(now).LoadMap(failure, now);
}

void unload_battle() { bound_or_game_battle().End(); }

void run_battle_step(const BattleTurn& now) { bound_or_game_battle().Step(now); }

// The victory stores must exist before load_scenario, which sets up g_victory_locations near its
// end and skips that when there is none. g_battle_loaded is set only after FinishLoad succeeds,
// and the console lines come last so that they act on a complete battle.
bool load_battle_here(const HG_Util::String& name, std::string* failure) {
    // The grids are made for the world the scenario names (load_scenario).
    free_map_grids();
    // A fresh scenario.
    SetCurrent(new scenario);
    // The effects reach this battle, and its craters its table, from
    // here on.
    create_victory_stores();
    delete g_shell_hole;
    g_shell_hole = new ShellHole;
    register_battle_effects();
    // Its file; a failed load unloads.
    g_scenario->load_scenario(name);
    if (!FinishLoad(failure)) return false;
    // Loaded.
    if (BattleViewLink* view = GetBattleViewLink()) view->ClearFollow();
    g_battle_loaded = true;
    // The companion's lines that change the battle, alike on both machines.
    run_test_soldiers_lines(g_scenario->console_lines);
    return true;
}

// Starts by freeing, so it can be called again for another world. Without a world or a map grid it
// returns early and no influence grids are made.
void prepare_map_grids() {
    free_map_grids();
    if (!world_loaded()) return;
    create_map_grid();
    if (!g_map_grid) return;
    build_cell_words(*g_map_grid);
    create_influence_grids();
}

// The map grid is created first and released last, after the grids made for the same ground.
void free_map_grids() {
    free_path_grid();
    free_cover_maps();
    free_fine_influence();
    free_coarse_influence();
    free_map_grid();
}

// Does not set g_battle_loaded itself. While that flag is clear, a step stops after projectiles
// and influence fading, and the local view is not updated.
bool load_battle_map_here(std::string* failure) {
    free_map_grids();
    SetCurrent(new scenario);
    g_scenario->load_scenario_environment();
    if (!FinishLoad(failure)) return false;
    if (BattleViewLink* view = GetBattleViewLink()) view->ClearFollow();
    return true;
}

// The view forgets the battle first, before the units it may have selected are freed.
// free_battle_records must run while g_scenario is still set, since it also empties that
// scenario's counts and lists.
void unload_battle_here() {
    if (BattleViewLink* view = GetBattleViewLink()) view->ForgetBattle();
    if (StrategicLink* link = GetStrategicLink()) {
        link->MapShutdown();
        link->PlayerManagerShutdown();
    }
    // The buildings' models leave the world before it goes.
    free_buildings();
    if (g_world_loaded) UnloadWorldFile();
    free_map_grids();
    free_victory_stores();
    unregister_battle_effects();
    delete g_shell_hole;
    g_shell_hole = nullptr;
    if (g_scenario) release_carried_over_groups(g_scenario->carried_over);
    free_battle_records();
    clear_projectiles();
    g_timer_table->clear();
    SetCurrent(nullptr);
    HG_Util::Texture::EvictManagedTextures();
    g_battle_loaded = false;
    // What the battle took is free now; the allocator gives it back.
    platform::ReturnFreeMemory();
}

void update_local_battle_view(int32_t tick_ms) {
    if (tick_ms <= 0 || !g_scenario || g_scenario->over || !g_battle_loaded || !world_loaded()) return;
    float heading = 0.0f, pitch = 0.0f;
    BattleViewLink* view = GetBattleViewLink();
    const bool has_camera = view && view->CameraAngles(&heading, &pitch);
    const bool every_side = g_options && g_options->show_all_units;
    // Without a camera the heading is passed as null and the pitch stays 0.
    update_building_cutaway(this_machine_side(), every_side, has_camera ? &heading : nullptr, pitch);
    const float seconds = float(tick_ms) / 1000.0f;
    if (g_victory_locations) g_victory_locations->show(this_machine_side(), g_scenario->clock_running != 0, seconds);
    if (g_debris) g_debris->update(seconds);
}

void run_battle_step_here() {
    const int frame_ms = handed_battle_turn().tick_ms;
    if (frame_ms <= 0 || !g_scenario || g_scenario->over) return;
    // Rounds in flight.
    update_projectiles(frame_ms);
    // Influence fades.
    if (g_fine_influence) decay_influence_grids();
    // The rest needs the battle and its world.
    if (!g_battle_loaded || !world_loaded()) return;
    scenario& s = *g_scenario;
    // The spotting pass.
    GameTimer& spotting = battle_clocks().spotting;
    // The timer is reset only when the pass runs, so one that falls due before the start remains
    // due and spotting happens on the first step after it. Later passes come 500 ms of game time
    // apart.
    if (spotting.Due(battle_game_time()) && s.started) {
        run_spotting_pass();
        s.update_group_visibility();
        spotting.interval = 500;
        spotting.Reset(battle_game_time());
    }
    // The occupancy pass.
    GameTimer& occupancy = battle_clocks().occupancy;
    // Same rule as for spotting, with 9300 ms between passes.
    if (occupancy.Due(battle_game_time()) && s.started) {
        RefreshCellOccupancy();
        occupancy.interval = 9300;
        occupancy.Reset(battle_game_time());
    }
    // Never in parallel: a unit may make another re-plan inside its own tick.
    unit_tick_ms() = frame_ms;
    // The next link is read after unit_tick returns, so a tick must not free its own unit or take
    // it off this list.
    for (soldier* u = s.unit_list; u; u = u->next(kScenarioLink)) unit_tick(*u);
    if (g_victory_locations) g_victory_locations->step(s.clock_running != 0);
    g_timer_table->tick(frame_ms);
    // The decisions.
    s.run_scheduler(frame_ms);
}
