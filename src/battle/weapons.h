// weapons.h -- what the battle reads of a weapon row, the numbers it looks
// up in one, and the weapon instance: one carried or mounted weapon with its
// loaded ammunition.
//
// Ammunition kinds are 0..4; a weapon row holds for each its maximum range,
// suppression, blast radius and blast effect by ring, and hit values by
// 100-unit range band (kinds 0, 1 and 4) or one value at any range (2, 3).
#pragma once
#include <cstdint>

#include "battle/databases.h"

// Word positions of a weapon row beyond those the databases name.
namespace weapon_word {
// The animation weapon class of its carrier (0..12), the set of clips a
// man with this weapon plays. Word 20 is the fire mode: the weapon class
// lives in a word the weapon record leaves to the data.
inline constexpr int kAnimClass = 12;
inline constexpr int kAttackFlags = 13;      // 1 anti-personnel by band, 4 by blast
inline constexpr int kImpactSound = 14;
inline constexpr int kFireSound = 15;
inline constexpr int kTraverseArc = 18;      // degrees, mounted weapons
inline constexpr int kMinRange = 19;
inline constexpr int kFireMode = 20;         // 1 indirect only, 2 direct only, 3 both
inline constexpr int kRoundsPerLoad = 21;
inline constexpr int kRoundsPerShot = 22;
inline constexpr int kCloseCombat = 34;      // 1 hand-to-hand bonus, 2 close-range choice, 3 both
inline constexpr int kIncendiary = 36;       // for ammunition kind 3
inline constexpr int kExplosionSize = 40;    // by kind, words 40..44
inline constexpr int kSuppression = 45;      // by kind, words 45..49
inline constexpr int kSuppressionRadius = 50;
inline constexpr int kMaxRange = 55;         // by kind, words 55..59
inline constexpr int kFlashSize = 60;
inline constexpr int kBandsKind0 = 65;       // 20 bands each
inline constexpr int kBandsKind1 = 85;
inline constexpr int kBandsKind4 = 105;
inline constexpr int kValueKind2 = 125;
inline constexpr int kValueKind3 = 126;
inline constexpr int kBlastRadius = 127;     // by kind
inline constexpr int kBlastEffect = 132;     // ring 0 kinds 0..4, then rings 1..3
}  // namespace weapon_word

inline constexpr int kAmmoKinds = 5;
// Weapon rows of the grenade slot (3) and the bare-hands slot (4).
inline constexpr int kBareHandsRow = 0;
inline constexpr int kGrenadeRow = 1;

// The row's word, or 0 for a row outside the table.
int weapon_word_of(int row, int word);

// (max - d) x 100 / max inside min..max of the kind; 500 for a weapon of
// kind 0 or a kind without a maximum; 0 outside the range.
int weapon_range_value(int row, int kind, int distance);
// The hit value at the distance's band of 100 units (rounded to the
// nearest), 0 outside the kind's range.
int weapon_band_value(int row, int kind, int distance);
// The blast effect of the ring the distance falls in.
int weapon_blast_effect(int row, int kind, int distance);
// Mode 0 direct, 1 indirect, -1 and 5000 either.
bool weapon_can_fire(int row, int mode, int kind, int distance);
// What the weapon choice compares; target class 0 a man, 1 a vehicle, 2 a
// point. -2 for a row outside the table.
int weapon_attack_value(int row, int distance, int target_class, int kind);
// The kind's suppression, 1..999.
int weapon_suppression(int row, int kind);

// Weapon instance flags.
inline constexpr uint8_t kWeaponOut = 4;      // exploded or knocked out
inline constexpr uint8_t kWeaponLoaded = 8;
inline constexpr uint8_t kWeaponOwned = 16;   // held by a man or a vehicle station

struct weapon_instance {
    int32_t index = -1;          // own slot in g_weapon_instances
    int32_t weapon_row = -1;
    int32_t owner_unit = -1;
    int32_t owner_team = -1;
    int32_t slot = -1;           // the carrier's weapon slot; -1 for a station weapon
    int32_t vehicle = -1;        // for a mounted weapon
    int32_t station = -1;        // 0..3 on the mount
    int32_t mount = -1;          // 0 or 1
    int32_t weapon_id = -1;
    uint8_t flags = 0;
    int32_t loaded_kind = -1;
    int32_t previous_kind = -1;
    int32_t requested_kind = -1;
    int32_t rounds_loaded = 0;   // rounds left in the current load
    int32_t reserved = 0;
    int32_t load_average = 0;    // the low-ammunition mark
    uint8_t tail[2] = {0, 0};
};

// Back to the unused state, keeping the slot.
void reset_weapon_instance(int index);

// Who holds a new weapon instance: a man's slot, or a vehicle's station
// and mount (slot -1) under its crew unit.
struct weapon_owner {
    int unit, team, vehicle, station, mount, slot;
};
// A fresh instance of the weapon row for its owner, loaded with the first
// kind of round its load holds (that round leaves the load); -1 when the
// scenario's table is full.
int new_weapon_instance(int row, const weapon_owner& owner, int32_t load[kAmmoKinds]);
