// scenery_switches.h -- tuning values of the battlefield's scenery that the
// debug console's commands set: the trees' detail and the explosions' debris.
#pragma once

// The smallest fade a tree's level of detail may reach (treet, 0.001 .. 1).
extern float g_tree_detail_floor;
// The squared distance within which trees keep full detail (treed; 225, a
// distance of 15).
extern float g_tree_detail_distance;
// Explosions throw debris (rocks).
extern bool g_explosion_debris;
