// movement.h -- the ground units move over, as the models and the battle
// interface ask about it.
//
// The unit's own movement (goals, paths, the distance of a tick, moving it
// to a point, the end of a move, blocked steps, spots and deployment) are
// soldier members; their homes are in movement.cpp.
#pragma once
#include <cstdint>

// True for a cell of a low wall or a similar obstacle that units cross
// crouched: its terrain type has flag bit 2 (value 4) and its height class
// (word 8) is below 13. False off the grid or without one.
bool is_low_obstacle_cell(int cell);

// Paths planned (searches made) since the program started, for the
// benchmarks: nothing in the battle reads it.
int64_t path_plans_made();

// The sector 0..7 of a threat direction (radians): 0 within 22.5 degrees of
// 0, then one for each further 45 degrees.
int threat_sector(float direction);

// Debug marks of grid cells for the unit-marker graphics: kind 7 adds the
// cell's centre on the ground, at most 900 a tick; other kinds add nothing.
// The game update empties the list at the start of each running tick. The
// bound battle's (battle_object.h).
struct MarkedCell {
    float x, y, z;
    int32_t kind;
};
struct MarkedCells {
    static constexpr int kCapacity = 900;
    int32_t count = 0;
    MarkedCell cells[kCapacity];
};
// The number of entries afterwards.
int mark_grid_cell(int cell, int kind);
