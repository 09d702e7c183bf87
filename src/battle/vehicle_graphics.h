// vehicle_graphics.h -- a vehicle's model at run time: its frame roles,
// the eight gun mounts, the turret and the turns of hull and turret.
//
// The roles are read from the model's tokens whenever a vehicle unit loads a
// model. Mount and turret angles decide where guns can bear, so they are
// battle state worked out with our own maths; the wheels only turn.
//
// Words of the vehicle-class row the models read (Part of the row layout in
// databases.h): the class type (24), the maximum speed (float, 25), the
// turn rate (float, 29), the clip base (33: the first clip id of the
// vehicle's block + 1), the main mount (38), the rotation rate of each
// mount (44..51: mount 0 stations 0..3, then mount 1) and the centre
// direction of each run-time mount (76..83, degrees).
#pragma once
#include <cstdint>

#include "models/vehicle_roles.h"

class soldier;
struct vehicle;

namespace vehicle_word_models {
inline constexpr int kClassType = 24;
inline constexpr int kMaxSpeed = 25;       // float, units a second (the road speed)
inline constexpr int kTurnRate = 29;       // float, degrees per second
inline constexpr int kClipBase = 33;
inline constexpr int kMainMount = 38;      // 0 or 1: the mount whose station 0 is the main gun
inline constexpr int kMountRates = 44;     // 8 ints, degrees per second
inline constexpr int kMountCentres = 76;   // 8 ints, degrees
}  // namespace vehicle_word_models

// A gun mount at run time: 0-3 on the hull (the hull-mount table), 4-7 on
// the turret (4 the turret itself).
struct run_time_mount {
    kit::Frame* frame = nullptr;
    kit::Frame* muzzle = nullptr;
    int32_t limits[2] = {0, 0};  // degrees either way; 360 a full circle
    float rate = 0.0f;           // degrees per second
    float angle = 0.0f;          // degrees from the centre
    float target = 0.0f;         // heading to turn to (radians), 0 none
};

struct vehicle_model {
    static constexpr int kMounts = 8;
    static constexpr int kExtraAtoms = 100;  // the extra atoms a vehicle lists

    models::VehicleRoles roles;
    run_time_mount mounts[kMounts];
    float turret_angle = 0.0f;    // degrees from the hull's heading
    float turret_target = 0.0f;   // heading (radians), 0 none
    float turret_heading = 0.0f;  // world heading of the turret (radians)
    float turret_step = 0.0f;     // this tick's turret turn
    float hull_step = 0.0f;       // this tick's hull turn (radians)
    float turn_factor = 1.0f;

    // Takes the roles of a newly loaded model and makes the run-time mounts
    // from them and the class row's rates; refuses extra atoms past 100.
    void take_roles(const int32_t* class_row);
};

// The per-tick steps (vehicle_graphics.cpp), each for the unit's vehicle.
// Wheels and tracks by the distance driven (degrees a full roll).
void rotate_wheels(soldier& unit, float distance);
// The turret towards its target heading, while the unit ticks.
void turn_turret(soldier& unit);
// Mounts 0-3 and 5-7 towards their targets within their arcs.
void turn_gun_mounts(soldier& unit);
// A driving vehicle turning in place, and any other unit turning towards
// its desired heading (before the clip time advances).
void turn_vehicle_in_place(soldier& unit);
void turn_unit(soldier& unit);
// The vehicle's extra atoms (the crew figures and the parts listed with
// them) and its two hidden parts, for a unit drawn or not: a driving vehicle
// shows the extra atoms while its hatches are open or once its unit is down
// (class 12018 leaves them as its clips have them) and hides the two parts
// completely; any other vehicle hides its extra atoms once destroyed. What
// is drawn is the local player's view only: no battle state changes.
void show_vehicle_parts(soldier& unit, bool drawn);
// The effects of a shot of a vehicle's station weapon (the instance) at the
// aim point: a tracer from the station's muzzle when the station has a
// model frame, and the flash on the main gun's frame or the station's
// muzzle. Only the effects' pools change; the battle reads nothing back.
void show_station_shot(const vehicle& v, int instance, const float aim_point[3]);
// The current heading of a mount's frame in [0, 2 pi).
float mount_heading(const soldier& unit, int mount);
