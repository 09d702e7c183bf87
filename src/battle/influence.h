// influence.h -- who holds each area of the map and how dangerous it has been.
//
// The fine grid has one cell per 4 x 4 map cells, the coarse grid one per
// 3 x 3 fine cells. Each cell keeps, per side, a danger (0..1000) that fire,
// casualties and losses raise and that decays back to a floor (0..500) every
// 90 s, and an owner: a side, -1 nobody, -2 contested.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class soldier;
struct vehicle;

struct InfluenceCell {
    int8_t owner = -1;
    int8_t spare[3] = {0, 0, 0};
    int32_t danger[4] = {0, 0, 0, 0};
    int32_t floor[4] = {0, 0, 0, 0};
};

struct InfluenceGrid {
    int32_t width = 0, height = 0;  // along x, along z
    int32_t map_cells = 0;          // map cells a side of one cell: 4 or 12
    std::vector<int32_t> row;
    std::vector<InfluenceCell> cells;

    InfluenceGrid(int map_x, int map_z, int cells_per_side);
    // The cell over map cell (cx, cz); -1 outside the grid.
    int index_of_map_cell(int cx, int cz) const;
    // The cell under a world point; -1 outside (or with no map grid).
    int index_at(const float point[3]) const;
    InfluenceCell* at(int index) { return index >= 0 && index < int(cells.size()) ? &cells[size_t(index)] : nullptr; }
};


// Both grids over the current map grid, every cell unowned and calm.
void create_influence_grids();
void free_fine_influence();
void free_coarse_influence();

// Once per 90000 ms of game time (the first call of a battle starts the
// clock): every danger loses a tenth, down to its floor; then the coarse grid
// follows. `now_ms`: the game time the step was handed.
void decay_influence_grids(uint32_t now_ms);
// One decay: every fine danger loses a tenth (not below its floor), then the
// coarse grid is rebuilt.
void decay_influence_step();
void rebuild_coarse_influence();

// A shot or an impact of strength s and radius r at the point.
void influence_fire(const float point[3], int strength, int radius);
// An infantryman on foot was killed, or a vehicle lost.
void influence_casualty(const soldier& unit);
void influence_vehicle_loss(const vehicle& v);

// The scheduled owner refresh of the cells where units stand.
void refresh_influence_owners();
// The side with most men in the fine cell's 4 x 4 map cells (an infantryman
// counts 1, a vehicle 8), -2 when it has less than half of them.
int influence_majority(int fine_cell);
// The cell's owner after counting the units in it (victory flags).
int influence_cell_owner(int fine_cell);
