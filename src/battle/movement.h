// movement.h -- the ground units move over, as the models ask about it.
//
// The unit's own movement steps (the distance of a tick, moving it to a
// point, the end of a move, a next cell taken or blocked) are soldier
// members; their homes are in movement.cpp.
#pragma once

// True for a cell of a low wall or a similar obstacle that units cross
// crouched: its terrain type has flag bit 2 (value 4) and its height class
// (word 8) is below 13. False off the grid or without one.
bool is_low_obstacle_cell(int cell);
