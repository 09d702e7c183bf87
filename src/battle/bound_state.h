// bound_state.h -- the battle's way to its own state: the bound battle's
// fields (battle_object.h), each reached through an accessor (`*_slot()`,
// battle_fires() ...) and most under the name the battle's code has always
// used (g_scenario, g_map_grid ...), a stateless stand-in. They hold
// nothing themselves: every use reads or writes the field of the battle
// being computed.
//
// Only the battle and what runs it (the computer player, the session, the
// game, the tools, the tests) include this header. Presentation reads the
// battle through battle_view.h, which includes neither this nor
// battle_object.h, so a screen that writes the battle's state does not
// compile; hglayers bans every name declared here from presentation.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/buildings.h"
#include "battle/records.h"
#include "battle/soldier.h"

class scenario;
class MapGrid;
class PathGrid;
struct CoverMaps;
struct InfluenceGrid;
class victory_location_store;
class debris_store;
class ShellHole;
struct timer_table;
class BattleFires;
struct BattleClocks;
struct DecisionCounts;
struct BattleExtents;
struct round_in_flight;
struct PersonNameMarks;
struct ClipStride;
struct MarkedCells;

// A pointer field: `g_scenario->x`, `if (g_map_grid)`, `g_shell_hole = p`.
template <class P, P& (*Field)()>
struct BoundPointer {
    operator P() const { return Field(); }
    P operator->() const { return Field(); }
    auto& operator*() const { return *Field(); }
    const BoundPointer& operator=(P p) const {
        Field() = p;
        return *this;
    }
};

// A record field: `g_timer_table->tick(ms)`, `const timer_table& t = g_timer_table`.
template <class T, T& (*Field)()>
struct BoundRecord {
    operator T&() const { return Field(); }
    T* operator->() const { return &Field(); }
};

// An array field: `g_side_units[side]`, and a range over it.
template <class T, int N, T (&(*Field)())[N]>
struct BoundArray {
    T& operator[](int i) const { return Field()[i]; }
    T* begin() const { return Field(); }
    T* end() const { return Field() + N; }
};

// A number or flag field.
template <class T, T& (*Field)()>
struct BoundValue {
    operator T() const { return Field(); }
    const BoundValue& operator=(T v) const {
        Field() = v;
        return *this;
    }
    T& operator+=(T v) const { return Field() += v; }
    T& operator-=(T v) const { return Field() -= v; }
    T& operator++() const { return ++Field(); }
    T& operator--() const { return --Field(); }
    T operator++(int) const { return Field()++; }
    T operator--(int) const { return Field()--; }
};

// ---- the bound battle's fields (each defined in battle_object.cpp) ----

// The current scenario (reference-counted; nullptr when no battle exists),
// whether it is loaded, the accuracy offset (the options' combat level - 6)
// and the line-of-sight penalty per step of the scenario's weather.
scenario*& scenario_slot();
inline constexpr BoundPointer<scenario*, scenario_slot> g_scenario{};
bool& battle_loaded_slot();
inline constexpr BoundValue<bool, battle_loaded_slot> g_battle_loaded{};
float& combat_modifier_slot();
inline constexpr BoundValue<float, combat_modifier_slot> g_combat_modifier{};
int32_t& weather_penalty_slot();
inline constexpr BoundValue<int32_t, weather_penalty_slot> g_weather_penalty{};
// The world's extents and grid frame (set_battle_extents, map_grid.h).
BattleExtents& battle_extents();

// The five tables.
BattleRecords& battle_records();
// A table under the name the code has always used: g_soldiers[i] is the
// bound battle's unit i.
template <class T, int Capacity, RecordTable<T, Capacity> BattleRecords::*Table>
struct BoundRecordTable {
    static constexpr int capacity() { return Capacity; }
    RecordTable<T, Capacity>& table() const { return battle_records().*Table; }
    T* operator[](int i) const { return table()[i]; }
    bool Full() const { return table().Full(); }
    int Insert(T* record) const { return table().Insert(record); }
    void Remove(int i) const { table().Remove(i); }
    void DeleteAll() const { table().DeleteAll(); }
};
inline constexpr BoundRecordTable<soldier, kBattleRecords, &BattleRecords::soldiers> g_soldiers{};
inline constexpr BoundRecordTable<team, kBattleRecords, &BattleRecords::teams> g_teams{};
inline constexpr BoundRecordTable<full_group, kBattleRecords, &BattleRecords::groups> g_groups{};
inline constexpr BoundRecordTable<vehicle, kBattleRecords, &BattleRecords::vehicles> g_vehicles{};
inline constexpr BoundRecordTable<weapon_instance, kWeaponInstances, &BattleRecords::weapon_instances>
    g_weapon_instances{};
// Each side's units, chained through the side's link (list s uses link slot s).
SideUnitLists& side_units_slot();
inline constexpr BoundArray<soldier_list, 4, side_units_slot> g_side_units{};

// The map grid (nullptr while no battle map is loaded) with its path grid,
// cover maps and influence maps.
MapGrid*& map_grid_slot();
inline constexpr BoundPointer<MapGrid*, map_grid_slot> g_map_grid{};
PathGrid*& path_grid_slot();
inline constexpr BoundPointer<PathGrid*, path_grid_slot> g_path_grid{};
CoverMaps*& cover_maps_slot();
inline constexpr BoundPointer<CoverMaps*, cover_maps_slot> g_cover_maps{};
InfluenceGrid*& fine_influence_slot();
inline constexpr BoundPointer<InfluenceGrid*, fine_influence_slot> g_fine_influence{};
InfluenceGrid*& coarse_influence_slot();
inline constexpr BoundPointer<InfluenceGrid*, coarse_influence_slot> g_coarse_influence{};

// The victory locations' holders, the debris and the craters' table
// (nullptr outside a battle).
victory_location_store*& victory_locations_slot();
inline constexpr BoundPointer<victory_location_store*, victory_locations_slot> g_victory_locations{};
debris_store*& debris_store_slot();
inline constexpr BoundPointer<debris_store*, debris_store_slot> g_debris{};
ShellHole*& shell_hole_slot();
inline constexpr BoundPointer<ShellHole*, shell_hole_slot> g_shell_hole{};

// The world's buildings as records in index order, and how many are filled.
BuildingSlots& building_slots();
int32_t& building_count_slot();
inline constexpr BoundArray<building*, kMaxBuildings, building_slots> g_buildings{};
inline constexpr BoundValue<int32_t, building_count_slot> g_building_count{};

// The battle map's callback timers.
timer_table& timer_table_slot();
inline constexpr BoundRecord<timer_table, timer_table_slot> g_timer_table{};

// The rounds in flight in launch order, and a read of them.
std::vector<round_in_flight>& rounds_in_flight_slot();
inline const std::vector<round_in_flight>& rounds_in_flight() { return rounds_in_flight_slot(); }
// The smoke clouds and fires.
BattleFires& battle_fires();
// The clocks, the decisions' counts, and the length of the running game
// tick in ms (0 while the game stands; the step sets it before it ticks the
// units, and the models time their clips by it).
BattleClocks& battle_clocks();
DecisionCounts& decision_counts();
int32_t& unit_tick_ms();
// The names each side's men carry, the count of skins worn (grows after
// each variant-9 read), the strides the driving vehicles set and the cells
// marked for the unit markers.
PersonNameMarks& person_name_marks();
int32_t& unit_skin_counter();
std::vector<ClipStride>& clip_strides();
MarkedCells& marked_cells();
