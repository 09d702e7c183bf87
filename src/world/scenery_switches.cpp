// scenery_switches.cpp
#include "world/scenery_switches.h"

// Sets the starting values of the scenery settings shared across the program.
float g_tree_detail_floor = 0.02f;
float g_tree_detail_distance = 225.0f;
bool g_explosion_debris = true;
