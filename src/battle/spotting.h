// spotting.h -- which enemies each side has spotted, and the spotting pass.
//
// Every 500 ms of a running battle each unit looks for the enemies not yet
// spotted by its side, in unit-list order: a target spotted by an earlier
// spotter is not tested again, and a spotter keeps the obstruction of its
// last open sight line. The pass may look with several threads; it then
// merges what each spotter saw in the same order, so the flags and the
// obstructions are those of the plain pass whatever the thread count.
//
// What the local player sees (visible, shown, the spot timer, the
// visibility level, camera distances) follows from the flags here and never
// feeds back into a decision.
#pragma once

#include <cstdint>

class soldier;

// The automatic-spot distance of a spotter's group class against a
// target's (both 0..3; a class outside counts as 0).
int auto_spot_distance(int spotter_class, int target_class);
// The group class (0..3) of the unit's group; -1 without a valid group.
int unit_group_class(const soldier& unit);

// The view test of a spotter with the heading and eye height at a target:
// seen or not, and when a sight line was walked, whether it was open and
// its obstruction. No state changes.
struct ViewResult {
    bool seen = false;
    bool walked = false;
    bool open = false;
    int obstruction = 0;
};
ViewResult view_test(const soldier& spotter, float heading, float eye_height, const soldier& target);

// The spotted flags of every unit cleared, then each unit that is not dead
// (life phase 4) and not a rider spots (soldier::spot_enemies).
void run_spotting_pass();
// Threads the pass may use (1: none beside the caller). Any count gives the
// same result.
void set_spotting_threads(int threads);
int spotting_threads();
// The spotting's shortcuts (on by default): a target clearly behind a man or
// clearly within 45 degrees of his facing is told without the angle, and a
// sight line two men walked before over an unchanged grid is not walked
// again; both give the same answers. Off, every angle is worked out in full
// and every line walked.
void set_sight_shortcuts(bool on);
bool sight_shortcuts();
// Calls of `soldier::can_see` since the program started (for the benchmarks).
int64_t can_see_calls();
