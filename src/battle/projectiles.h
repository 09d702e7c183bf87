// projectiles.h -- rounds in flight, and the battle's ground distances.
//
// A round that explodes (shell, grenade, mortar bomb, support shell) is kept
// in one list from its launch until its time runs out, then bursts. New
// rounds go to the tail and the list is walked once a tick from the head, so
// rounds resolve in launch order; a round launched during the walk (a
// flamethrower carrier going up in a blast) is met later in the same walk.
// The list is battle state: it is reset at every load and hashed.
#pragma once
#include <cstdint>
#include <vector>

struct round_in_flight {
    float start[3];
    float impact[3];
    uint8_t visible;         // a visible shell (direct fire)
    int32_t time_left;       // ms
    int32_t weapon_row;
    int32_t ammo_kind;
    int32_t shooter;         // unit index, -1 none
};

// Launches one round from `from` to `to`. A grenade (weapon row 1) flies the
// thrown arc's time from 1.5 above its start; any other round flies at the
// speed of its weapon kind (kind 5: 20, kind 4: 30, others: 75 units a
// second).
void projectile(int weapon_row, const float from[3], const float to[3], int kind, bool visible, int shooter);
// Counts every round down by the tick and bursts those whose time went below 0.
void update_projectiles(int frame_ms);
// The blast part of an impact.
void resolve_impact(const round_in_flight& r);
void clear_projectiles();

// The time of flight in ms of a round other than a grenade over the distance.
int round_flight_ms(int weapon_row, float distance);
// A grenade thrown from `from` (the hand, 1.5 above the thrower's point) to
// `to` over an arc 8.0 high: the thrown arc's time, in ms.
int grenade_flight_ms(const float hand[3], const float to[3]);

// max(|trunc(dx)|, |trunc(dz)|): the battle's range test.
int xz_distance(const float a[3], const float b[3]);
// max(|dx|, |trunc(dz)|).
float xz_distance_float(const float a[3], const float b[3]);
int cell_distance(int x1, int z1, int x2, int z2);
