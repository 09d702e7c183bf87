// random_draws.cpp -- counted draws of the two generators.
#include "util/random_draws.h"

#include "platform/rand.h"

// Raises a counter before each draw it forwards to a platform generator; one seed call restarts
// both generators and zeroes the counts.
RandomDrawCounters g_random_draws;

int counted_rand(DrawCounter counter) {
    if (counter == DrawCounter::Second) ++g_random_draws.second;
    else ++g_random_draws.first;
    return platform::crt_rand();
}

uint32_t counted_kit_random() {
    ++g_random_draws.kit;
    return platform::RpRandom();
}

void seed_random_draws(uint32_t seed) {
    platform::crt_srand(seed);
    platform::RpRandomSeed(seed);
    g_random_draws = RandomDrawCounters{};
}
