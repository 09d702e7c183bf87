// smoke_emitter.h -- a smoke cloud or fire as the battle steps it and the
// smoke draws it.
//
// The battle owns the emitters (battle/fires.h): their launches, ages and
// places, the cells they mark and the random numbers they draw are lockstep
// state. The world's smoke only reads them, through the battle's link
// (effect_link.h), to draw them. Kinds: 0 brown smoke, 1 white smoke, 2 brown
// column, 3 fire, 4 white column.
#pragma once
#include <cstdint>
#include <vector>

#include "world/effects/effect_names.h"
#include "world/kit_types.h"

namespace smoke {

inline constexpr int kPool = 25;
inline constexpr int kKinds = 5;
enum Kind { kBrown = 0, kWhite = 1, kBrownColumn = 2, kFire = 3, kWhiteColumn = 4 };
inline constexpr float kStep = 1.0f / 15.0f;  // seconds a frame
inline constexpr float kFireDrift = 0.0291f;

// The frames a kind plays through (kind 4 plays kind 1's).
inline int FrameCount(int kind) { return kind == kBrown || kind == kBrownColumn ? effects::kBrownPuffFrames : 16; }

}  // namespace smoke

struct SmokePuff {
    uint8_t idle = 1;  // 1: not in the air
    float age = 0.0f, frame_clock = 0.0f, lifetime = 0.0f;
    KitV3d position;
    KitV3d anchor;  // where a fire puff was launched
    float drift = 0.0f;  // a fire puff's sideways step
    int jump = 0;        // the frame at which a fire puff jumps to a random one
    int frame = 0;       // negative on the way back for the back-and-forth kinds
    int kind = 0;
};

struct SmokeEmitter {
    std::vector<SmokePuff> puffs;
    KitV3d position;
    int launches = 0;
    float launch_clock = 0.0f, interval = 0.0f;
    float lifetime = 0.0f;
    float start_size = 1.0f, end_size = 1.0f;  // the end size is also the cloud's radius
    int kind = 0;
    int alive = 0;  // puffs in the air after the last update
    uint8_t active = 0, finished = 0;
};

// The emitters a battle shows, read only.
struct SmokeView {
    const SmokeEmitter* emitters = nullptr;
    int count = 0;
};
