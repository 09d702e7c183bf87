// wounds.h -- what a hit does to a man, the blast of an exploding round, the
// ground fire it may start, burning ground, and one support-fire round.
//
// Draws go in the order the steps make them: a man hit draws his location
// (first counter), the penetration roll (second), the severity (first) and,
// for a flamethrower carrier, whether his tanks go up (first); a blast goes
// over the unit table's slots in order, then ground fire draws once per
// tested cell (first).
#pragma once

class soldier;

// 2 head (r < 100), 3 body (r < 700), 4 legs, from rand() % 1000.
int roll_hit_location();
// True when the round is stopped: f = hit / protection (or 2 hit /
// protection - 1 below it), stopped when f x 0.5 < roll.
bool penetration_fails(int protection, int hit_value);
// Severity 0..3 of a wound at the location (2, 3, 4; others count as body)
// in ring 0 (outer), 1 (a direct hit or the middle ring) or 2 (inner).
int roll_wound_severity(int location, int ring);
// 2 within R/3, 1 within 2R/3, else 0.
int blast_ring(int distance, int radius);

// Every unit within the weapon's blast radius for the kind, by ring, then
// ground fire.
void apply_blast(const float point[3], int shooter, int weapon_row, int kind);
// Draws for each tested cell around the point whether it catches fire.
// Answers whether the ground there burns (tested cells at most three times
// the candidates).
bool start_ground_fire(const float point[3], int weapon_row, int kind);
// Burning ground of the radius at the point: men within (int)(radius + 0.5)
// are killed.
void apply_fire_damage(const float point[3], float radius);
// One support-fire round at the point, on the target unit when one is given.
bool resolve_support_round(int weapon_row, int kind, const float point[3], soldier* target);
