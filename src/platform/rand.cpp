// rand.cpp -- the two process-wide generators.
#include "platform/rand.h"

namespace platform {

// Built at the first call, so it can be used even while other files' globals are being
// initialised. Unseeded, it starts from 1.
Lcg& CrtGenerator() {
    static Lcg g(1);
    return g;
}
Lcg& KitGenerator() {
    static Lcg g(1);
    return g;
}

int crt_rand() { return CrtGenerator().Next(); }
void crt_srand(uint32_t seed) { CrtGenerator().Seed(seed); }
uint32_t RpRandom() { return static_cast<uint32_t>(KitGenerator().Next()); }
void RpRandomSeed(uint32_t seed) { KitGenerator().Seed(seed); }

}  // namespace platform
