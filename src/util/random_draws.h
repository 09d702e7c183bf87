// random_draws.h -- the battle's counted random draws.
//
// Both lockstep machines must draw the same numbers in the same order. Three
// counters record how many draws were made: two for the shared generator
// (`rand`; each caller says which one it counts in) and one for the 3D kit's
// generator. They only report: no decision ever reads them.
#pragma once
#include <cstdint>

enum class DrawCounter { First, Second, Kit };

struct RandomDrawCounters {
    int64_t first = 0;   // rand draws of choices (bursts, hit locations, wounds...)
    int64_t second = 0;  // rand draws of aim and hit rolls, random points
    int64_t kit = 0;     // draws of the 3D kit's generator
};
extern RandomDrawCounters g_random_draws;

// rand(), counted in the first or the second counter just before the draw.
int counted_rand(DrawCounter counter = DrawCounter::First);
// The kit's generator, counted in the kit counter just before the draw.
uint32_t counted_kit_random();

// The seed event: both generators take the seed and all three counters go
// back to 0.
void seed_random_draws(uint32_t seed);
