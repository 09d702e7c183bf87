// vehicle_roles.h -- what a vehicle model's frames are for, read from the
// number tokens in their user data (frame_tokens.h).
//
// | token     | role                                                 | numbers after it    |
// |-----------|------------------------------------------------------|---------------------|
// | 1, 2      | wheel or track segment of side 1 or 2 (30 at most)    | roll length (real)  |
// | 100       | the turret; also turret-mount entry 0                 | two limits          |
// | 101-103   | turret-mount entries 1-3                              | two limits          |
// | 104, 105  | hull-mount entry 0 (104 has no entry of its own)      | two limits          |
// | 106-108   | hull-mount entries 1-3                                | two limits          |
// | 200, 300  | the gun                                               |                     |
// | 500-503   | muzzle of the first turret mount with that weapon     | weapon id           |
// | 505-508   | muzzle of the first hull mount with that weapon       | weapon id           |
// | 510, 511  | two further frames                                    |                     |
// | 1500-1569 | a collision-only atomic, listed with the crew          |                     |
// | 2000      | special atomic 2000                                   |                     |
// | 3000      | special atomic 3000                                   |                     |
//
// Tokens 500-511 come from the frame tree below the model's root, the others
// from the frames of the model's atomics. A skinned atomic is a crew figure
// (only counted for vehicle type 2) and its tokens are not read. A token
// missing its numbers, an unknown muzzle weapon, a wheel past the 30th and
// the tokens nothing uses (109, 504, 509) are passed over. A limit of 360 is
// a full circle; any other limit above 90 becomes 89.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/kit/math.h"

namespace kit {
class Atomic;
class Clump;
class Frame;
}  // namespace kit

namespace models {

struct VehicleWheel {
    kit::Frame* frame = nullptr;
    int32_t side = 1;          // 1 or 2
    float angle = 0.0f;        // degrees, a kit draw modulo 360 at load
    float roll_length = 0.0f;  // distance rolled per full turn
};

struct MountEntry {
    kit::Frame* frame = nullptr;
    kit::Frame* muzzle = nullptr;
    kit::V3d aim_point;
    int32_t limits[2] = {0, 0};  // degrees either way; 360 a full circle
    float angle = 0.0f;
    float target = 0.0f;         // -1.0 for turret entries, 0 for hull entries at reset
    int32_t value = 12;
};

struct VehicleRoles {
    static constexpr int kMaxWheels = 30;
    static constexpr int kMounts = 4;

    std::vector<VehicleWheel> wheels;
    kit::Frame* turret = nullptr;
    MountEntry turret_mounts[kMounts];
    MountEntry hull_mounts[kMounts];
    kit::Frame* gun = nullptr;
    kit::Frame* frames[2] = {nullptr, nullptr};  // tokens 510, 511
    kit::Atomic* special_2000 = nullptr;
    kit::Atomic* special_3000 = nullptr;
    std::vector<kit::Atomic*> crew;  // crew figures and collision-only parts
    int32_t crew_counted = 0;        // crew figures of a type-2 vehicle

    // Offsets between frames' world positions right after the load.
    bool turret_flag = false;
    kit::V3d hull_muzzle_offsets[kMounts];    // from the root frame (types below 4)
    kit::V3d turret_muzzle_offsets[kMounts];  // from the root frame, with a turret
    kit::V3d mount_muzzle_offsets[2 * kMounts];  // run-time mounts: muzzle from its mount's frame
    float gun_length = 0.0f;                  // gun frame to the main muzzle

    // Resets every entry (turret targets -1.0, hull targets 0, value 12) and
    // clears the wheels, turret, gun, special slots and crew.
    void Reset();
};

// Which weapon each mount carries, to match muzzle tokens: the weapon row of
// hull mounts 0-3 and turret mounts 0-3 (-1 none), and how a weapon id
// becomes a weapon row (-1 when unknown).
struct MountWeapons {
    int32_t hull_rows[VehicleRoles::kMounts] = {-1, -1, -1, -1};
    int32_t turret_rows[VehicleRoles::kMounts] = {-1, -1, -1, -1};
    int (*row_of)(int weapon_id) = nullptr;
};

// Reads the roles of a vehicle model of the vehicle type (the class type)
// right after its load. Draws the kit's generator once for each wheel kept.
void ReadVehicleRoles(kit::Clump* clump, int vehicle_type, const MountWeapons& weapons, VehicleRoles* out);

// The heading of a frame's at-axis in [0, 2 pi).
float FrameHeading(kit::Frame* frame);

}  // namespace models
