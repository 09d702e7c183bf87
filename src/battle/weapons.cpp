// weapons.cpp -- weapon-row look-ups and weapon instances.
#include "battle/weapons.h"

#include <algorithm>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "platform/mathf.h"

namespace {

// Every look-up below goes through here, so one null test covers both a missing weapon table and a
// row outside 0..count-1.
const int32_t* Row(int row) {
    if (!weapon_table || row < 0 || row >= weapon_table->count) return nullptr;
    return weapon_table->rows[row];
}

bool KnownKind(int kind) { return kind >= 0 && kind < kAmmoKinds; }

int MaxRange(const int32_t* w, int kind) { return KnownKind(kind) ? w[weapon_word::kMaxRange + kind] : 0; }

// The rings lie one after another, five words each: kind 2 in ring 1 is word kBlastEffect + 7. The
// ring is not checked, so callers keep it within 0..3.
int RingEffect(const int32_t* w, int kind, int ring) {
    return KnownKind(kind) ? w[weapon_word::kBlastEffect + kind + 5 * ring] : 0;
}

// Both ends count as in range. An unknown kind has a maximum of 0, so no distance above 0 passes.
bool OutOfRange(const int32_t* w, int kind, int distance) {
    return distance < w[weapon_word::kMinRange] || distance > MaxRange(w, kind);
}

}  // namespace

int weapon_word_of(int row, int word) {
    const int32_t* w = Row(row);
    return w && word >= 0 && word < kWeaponWords ? w[word] : 0;
}

int weapon_range_value(int row, int kind, int distance) {
    const int32_t* w = Row(row);
    if (!w || OutOfRange(w, kind, distance)) return 0;
    int max = MaxRange(w, kind);
    // Falls linearly to 0 at the maximum: with a maximum of 400, distance 100 gives 300 * 100 /
    // 400 = 75.
    if (w[weapon_word::kKind] != 0 && max > 0) return (max - distance) * 100 / max;
    return 500;
}

int weapon_band_value(int row, int kind, int distance) {
    const int32_t* w = Row(row);
    if (!w || OutOfRange(w, kind, distance)) return 0;
    if (w[weapon_word::kKind] == 0) return w[weapon_word::kBandsKind0];
    // 149 falls in band 1 and 150 in band 2. From 1950 up the rounding would give 20 or more, so
    // the cap keeps the read inside the kind's 20 words.
    int band = std::min(distance / 100 + (distance % 100 > 49 ? 1 : 0), 19);
    switch (kind) {
        case 0: return w[weapon_word::kBandsKind0 + band];
        case 1: return w[weapon_word::kBandsKind1 + band];
        case 2: return w[weapon_word::kValueKind2];
        case 3: return w[weapon_word::kValueKind3];
        case 4: return w[weapon_word::kBandsKind4 + band];
        default: return 0;
    }
}

// Ring 0 is the innermost here, the reverse of blast_ring, where 2 is the innermost. Don't pass a
// ring from one to the other.
int weapon_blast_effect(int row, int kind, int distance) {
    const int32_t* w = Row(row);
    if (!w || !KnownKind(kind)) return 0;
    if (distance == 0) return RingEffect(w, kind, 0);
    int radius = w[weapon_word::kBlastRadius + kind];
    if (distance > radius) return 0;
    for (int ring = 0; ring < 4; ++ring) {
        // Quarters of the radius in whole numbers, with a floor of 2 * ring. Radius 10 gives edges
        // 2, 5, 7 and 10; radius 3 gives 0, 2, 4 and 6, so distance 1 is already in ring 1. The
        // last edge is never below the radius.
        int edge = std::max(radius * (ring + 1) / 4, 2 * ring);
        if (edge >= distance) return RingEffect(w, kind, ring);
    }
    return 0;
}

bool weapon_can_fire(int row, int mode, int kind, int distance) {
    const int32_t* w = Row(row);
    if (!w) return false;
    int fire_mode = w[weapon_word::kFireMode];
    bool allowed = false;
    if (mode == 0) allowed = fire_mode == 2 || fire_mode == 3;
    else if (mode == 1) allowed = fire_mode == 1 || fire_mode == 3;
    else if (mode == -1 || mode == 5000) allowed = fire_mode >= 1 && fire_mode <= 3;
    if (!allowed) return false;
    // Stricter than OutOfRange at the far end: at exactly the maximum a weapon still has a band
    // value but cannot fire.
    if (distance >= MaxRange(w, kind) || distance < w[weapon_word::kMinRange]) return false;
    // Kind 3 may fire without a blast effect; the other kinds need at least 1 in ring 0.
    return kind == 3 || RingEffect(w, kind, 0) >= 1;
}

int weapon_attack_value(int row, int distance, int target_class, int kind) {
    const int32_t* w = Row(row);
    if (!w) return -2;
    if (!KnownKind(kind) || kind == 3) return 0;
    int band = weapon_band_value(row, kind, distance);
    int range = weapon_range_value(row, kind, distance);
    int per_shot = w[weapon_word::kRoundsPerShot];
    int blast = RingEffect(w, kind, 0) * w[weapon_word::kSuppressionRadius + kind];
    int value = 0;
    if (target_class == 0) {
        int flags = w[weapon_word::kAttackFlags];
        // Flag 1 wins over flag 4, and with neither the value stays 0. Band 80, range 75 and 3
        // rounds a shot give (40 + 4) * 3 = 132 before the blast.
        if (flags & 1) value = (band / 2 + range / 16) * per_shot + blast;
        else if (flags & 4) value = band / 64 + range / 64 + blast * 2;
    } else if (target_class == 2) {
        value = (range / 32 + band / 4) * per_shot + blast;
    } else if (target_class == 1) {
        // Band 30 is worth 250 to a weapon that can fire indirectly, otherwise 20 to the power
        // 1.1, cut to 26. The floor of 0 keeps a negative base away from pow, which would give
        // NaN.
        if (weapon_can_fire(row, 1, kind, distance))
            value = std::max(band * 10 - 50, 0);
        else
            value = int(hgm::pow(double(std::max(band - 10, 0)), 1.1));
    }
    int id = w[weapon_word::kId];
    bool flame = id == 1021 || (id >= 12034 && id <= 12036);
    // Weapons with a blast radius are marked down: kind 1 to half against a vehicle, other kinds
    // to a quarter against a man or a point, so 132 becomes 33. The listed ids keep their full
    // value.
    if (w[weapon_word::kBlastRadius + kind] > 0 && !flame) {
        if (target_class == 1) {
            if (kind == 1) value /= 2;
        } else if (kind != 1) {
            value /= 4;
        }
    }
    return value;
}

int weapon_suppression(int row, int kind) {
    const int32_t* w = Row(row);
    int s = w && KnownKind(kind) ? w[weapon_word::kSuppression + kind] : 0;
    return std::clamp(s, 1, 999);
}

void reset_weapon_instance(int index) {
    weapon_instance* w = g_weapon_instances[index];
    if (!w) return;
    // Only the upper four bits survive: kWeaponOwned stays, while kWeaponLoaded and kWeaponOut are
    // cleared.
    uint8_t kept_flags = uint8_t(w->flags & 0xf0);
    *w = weapon_instance{};
    w->index = index;
    w->flags = kept_flags;
}

int new_weapon_instance(int row, const weapon_owner& owner, int32_t load[kAmmoKinds]) {
    const int i = g_scenario ? g_scenario->add_weapon_instance() : -1;
    if (i < 0) return -1;
    reset_weapon_instance(i);
    weapon_instance& w = *g_weapon_instances[i];
    w.weapon_row = row;
    w.owner_unit = owner.unit;
    w.owner_team = owner.team;
    w.vehicle = owner.vehicle;
    w.station = owner.station;
    w.mount = owner.mount;
    w.slot = owner.slot;
    w.flags = uint8_t((w.flags & ~kWeaponLoaded) | kWeaponOwned);
    w.loaded_kind = w.previous_kind = -1;
    for (int kind = 0; kind < kAmmoKinds; ++kind) {
        // The lowest kind with rounds is taken: a load of {0, 3, 0, 0, 5} loads kind 1 and leaves
        // {0, 2, 0, 0, 5} in the caller's array. The average below counts what remains, without
        // kind 3: (0 + 2 + 0 + 5) / 4 = 1. An empty load leaves the kinds at -1 and the loaded
        // flag off.
        if (load[kind] <= 0) continue;
        --load[kind];
        w.loaded_kind = w.previous_kind = w.requested_kind = kind;
        w.flags |= kWeaponLoaded;
        break;
    }
    w.rounds_loaded = weapon_word_of(row, weapon_word::kRoundsPerLoad);
    // The low-ammunition mark.
    w.load_average = (load[0] + load[1] + load[2] + load[4]) / 4;
    return i;
}
