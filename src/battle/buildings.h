// buildings.h -- the battlefield's buildings as battle objects.
//
// Each building the world places becomes a record here when a battle loads
// its world: rounds that land inside add damage, enough damage swaps the
// model for the next damage stage's ("<base>d<stage>.dff"), the last stage
// turns its ground to rubble, fire sets its ground burning, and men stand on
// its floor. While the local side's men are inside, the walls facing the
// camera and the roof are hidden so that they can be seen; that changes
// what is drawn only, never what the battle computes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>


class ClumpWrapperClass;
struct BuildingPlacement;
class MapGrid;

namespace kit {
class Atomic;
}

inline constexpr int kMaxBuildings = 50;
// The terrain type of rubble.
inline constexpr int kRubbleType = 55;

struct building_part {
    kit::Atomic* atomic = nullptr;
    int32_t number = -1;   // 0..39 walls, 50..59 roof
    int32_t second = -1;   // second number / 10 is the building kind
    bool shown = true;
    float facing = 0.0f;   // radians, below 2 pi
};

class building {
public:
    static constexpr int kMaxParts = 10;

    explicit building(int index);
    ~building();
    building(const building&) = delete;
    building& operator=(const building&) = delete;

    // Loads the model (the file's path kept), in the world at the centre
    // and heading; false when it does not load.
    bool load_model(const std::string& path);
    // (Re)reads the numbered parts of the current model and its radius.
    void collect_numbered_parts();
    // The stage the model's name says and the last stage with a model file.
    void count_damage_stages();
    // Moves on `steps` stages (the last stage turns the ground to rubble);
    // false at the last stage or when the stage's model does not load.
    bool advance_stage(int steps);
    // The building's ground burns; -1 at the last stage, for kind 2 or
    // without ground.
    int set_on_fire();
    // The building's ground becomes rubble (terrain type bits only).
    void turn_to_rubble();
    // Finds the cells of the building's ground in the grid; false (and none)
    // when no square near it holds a building plot.
    bool find_ground(const MapGrid& grid);
    // The threshold table's entry 5 x kind + stage, 0 outside it.
    int threshold(int stage) const;

    int32_t index;
    building_part parts[kMaxParts];
    std::unique_ptr<ClumpWrapperClass> model;
    std::string path;        // of the current model
    std::string base;        // the path without ".dff" and its stage
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    float radius = 0.0f;
    float height = 0.0f;     // the floor men stand on inside
    int32_t part_count = 0;
    bool occupied = false;
    bool has_stages = false;
    int32_t damage = 0;
    int32_t stage = 0;
    int32_t last_stage = 0;
    int32_t kind = 0;
    bool burning = false;
    int32_t plot = -1;                // the plot number of its ground, -1 none
    std::vector<int32_t> ground;      // map-grid cell indexes, in square order
};

// A battle's buildings: the slots in index order (battle/bound_state.h
// reaches the bound battle's).
using BuildingSlots = building* [kMaxBuildings];

// The damage thresholds, rows of 5 by kind: entries 1..15 are the game
// data's triggers (entry j is trigger j - 1); 0 and 16..19 are 0, 0, 0, 0,
// 100; outside the table 0.
int32_t building_threshold(int entry);

// A record for each placement of the loaded world, in order, with its model
// in the world (a model that does not load falls back to the default house).
void create_buildings(const std::vector<BuildingPlacement>& placements);
// Stamps every building in index order into the grid: its ground is found
// and kept; the buildings without ground are named on the debug output.
// The number that found none.
int stamp_buildings(const MapGrid& grid);
// Destroys every record and empties the slots.
void free_buildings();

// The nearest building whose centre lies within its radius of the point
// (and nearer than 1000); -1 none.
int building_at(const float point[3]);
// A round's damage (or a fire) at the point: the building's index when it
// changed stage or caught fire, -1 when that failed, 1 when no building
// holds the point or nothing changed.
int damage_building_at(const float point[3], float damage, bool fire);

// Every tick: the buildings with the local side's men inside (or anyone's,
// with every side shown) hide the roof, and the walls that face the camera
// when it looks down less than 0.619252 rad. Rendering and collision bits
// of the atomics only.
// Without a camera (headless) every part stays shown.
void update_building_cutaway(int local_side, bool every_side, const float* camera_heading, float camera_pitch);
