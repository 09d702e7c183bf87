// support_fire.h -- off-map support: artillery, naval gunfire and aircraft.
//
// A support order becomes one timed plan: a smoke marker at the target, a
// spoken announcement, an aircraft's sound for air strikes, and its rounds,
// each waiting in the scenario's queue for its own delay on the game clock.
// The queue is a heap by delay with our own sift rule, so that entries of
// equal delay come out in the same order on every machine.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/battle_turn.h"
#include "util/timers.h"

struct unit_order;

class AISupportFireC {
public:
    AISupportFireC() { reset(); }
    virtual ~AISupportFireC() = default;
    AISupportFireC(const AISupportFireC&) = default;
    AISupportFireC& operator=(const AISupportFireC&) = default;
    // Inactive, every int -1, the point (-1, -1, -1).
    void reset();

    uint8_t active;
    int32_t weapon_row;   // -1 for a sound
    int32_t ammo_kind;    // -1 for a sound
    int32_t side;         // an announcement's side; -1 for rounds and the aircraft
    int32_t sound;        // sound number or kind; -1 for a round
    float point[3];
    int32_t delay;        // ms after queuing
    GameTimer timer{0, 0};  // started where it is queued (queue_support_entry)
};

class AISupportFireQueueC {
public:
    bool empty() const { return heap_.empty(); }
    int size() const { return int(heap_.size()); }
    // Smallest delay (unsigned) first; among equal delays the heap's order.
    void push(const AISupportFireC& entry);
    const AISupportFireC& top() const { return heap_.front(); }
    void pop();
    void clear() { heap_.clear(); }
    // In heap order, for the state walk.
    const std::vector<AISupportFireC>& entries() const { return heap_; }

private:
    std::vector<AISupportFireC> heap_;
};

// A point within about `radius` of the centre from six draws; on the ground
// when it lies inside the map grid, else at height 0.
void random_point_near(const float centre[3], float radius, float out[3]);
// The point's cell coordinates lie inside the map grid (a coordinate that
// is not a number lies outside).
bool inside_map_grid(const float point[3]);
