// idle_schedules.h -- what units do when nothing occupies them, and the
// battle's callback timers.
//
// An idle schedule is a short list of timed steps (look round, shift to a
// better spot now and then, wait); each unit runs one at a time (the runner
// is in the unit tick). The timer table counts down up to 20 timers on game
// time and calls a function when one runs out, once or over and over; the
// battle keeps one of them refreshing the owners of the influence grid.
//
// Both tables advance inside the lockstep tick: a step's random variation
// draws from the shared generator in unit order.
#pragma once
#include <cstdint>

#include "battle/soldier.h"

struct idle_schedule {
    static constexpr int kSteps = 20;
    int32_t step_count = 0;
    int32_t loop = 0;        // 1: after the last step, step 0 again
    int32_t follow_on = -1;  // the schedule after the last step of one that does not loop
    schedule_step steps[kSteps] = {};
};

struct idle_schedule_table {
    static constexpr int kSchedules = 6;
    idle_schedule schedules[kSchedules];

    // The six schedules: 0, 4 and 5 empty, 1 turning right every 10 s, 2
    // shifting position between long waits, 3 standing still.
    void build();
    // Schedule s, or nullptr outside 0..5.
    const idle_schedule* get(int s) const { return s >= 0 && s < kSchedules ? &schedules[s] : nullptr; }
};
extern idle_schedule_table g_idle_schedules;

// The steps' callbacks.
void idle_turn_right(soldier& unit);
void idle_shift_position(soldier& unit);
void idle_nothing(soldier& unit);

struct timer_slot {
    int32_t id = -1;         // -1 free
    int32_t time_left = -1;  // ms
    void (*callback)(int32_t) = nullptr;
    uint8_t repeat = 0;
    int32_t definition = 0;
};

struct timer_definition {
    int32_t period = 0;  // ms
    void (*callback)(int32_t) = nullptr;
    uint8_t repeat = 0;
};

struct timer_table {
    static constexpr int kSlots = 20;
    static constexpr int kDefinitions = 300;

    timer_slot slots[kSlots];
    timer_definition definitions[kDefinitions];
    int32_t counter = 0;  // slots taken since the last clear

    // Every slot free, the counter 0.
    void clear();
    // Definition 0: the influence owners every 2000 ms, repeating; the
    // others empty.
    void set_definitions();
    // A slot for the definition (slot 0 again when all 20 are taken); its index.
    int start(int definition);
    int alloc_slot();
    void free_slot(int slot);
    // One tick of ms: every taken slot runs, in slot order.
    void tick(int32_t ms);
    void run_slot(int slot, int32_t ms);
};

// The callback timers of a battle map: the table cleared, the definitions
// set and definition 0 started once (the map load; the unload clears it).
void start_battle_timers();
