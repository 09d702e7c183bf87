// rand.h -- the game's two random generators, identical on every machine.
//
// Lockstep needs both machines to draw the same numbers in the same order, so
// neither generator may come from the C library. Both are the classic linear
// congruential generator: state = state * 214013 + 2531011 (mod 2^32), result
// = bits 16..30 of the new state (0..32767). Seed 1 gives 41, 18467, 6334...
#pragma once
#include <cstdint>

namespace platform {

inline constexpr int kRandMax = 32767;

class Lcg {
public:
    explicit constexpr Lcg(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fffu);
    }
    uint32_t State() const { return state_; }
    void SetState(uint32_t s) { state_ = s; }

private:
    uint32_t state_;
};

// The process-wide generator behind the game's `rand`/`srand` calls.
int crt_rand();
void crt_srand(uint32_t seed);
Lcg& CrtGenerator();

// The 3D kit's generator: a second instance with its own state.
uint32_t RpRandom();
void RpRandomSeed(uint32_t seed);
Lcg& KitGenerator();

}  // namespace platform
