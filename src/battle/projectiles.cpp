// projectiles.cpp -- rounds in flight and the ground distances.
#include "battle/projectiles.h"

#include <cstdlib>

#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/combat_local.h"
#include "battle/decisions.h"
#include "battle/fires.h"
#include "battle/influence.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "battle/weapons.h"
#include "battle/wounds.h"
#include "platform/mathf.h"
#include "world/effects/grenade_explosions.h"
#include "world/effects/projectiles.h"
#include "world/environment.h"
#include "world/math_helpers.h"

namespace {

constexpr float kBurstFrameTime = 0.0667f;

int TruncAbs(float d) { return std::abs(int(d)); }

float KindSpeed(int weapon_kind) { return weapon_kind == 5 ? 20.0f : weapon_kind == 4 ? 30.0f : 75.0f; }

// The grenade seen in flight: the thrower's side's kind, tumbling and turning.
void ShowThrow(int shooter, const float hand[3], const float to[3]) {
    ProjectileController* flying = EnvironmentProjectiles();
    const soldier* thrower = g_soldiers[shooter];
    if (!flying || !thrower) return;
    ThrownProjectile* p = flying->Throw(thrower->side, ProjectileController::kArcHeight, hand[0], hand[1], hand[2],
                                        to[0], to[1], to[2]);
    if (!p) return;
    p->spin_rates.x = ProjectileController::kSpinTumble;
    p->spin_rates.y = ProjectileController::kSpinTurn;
}

// The burst: its look by the round's kind, smoke and phosphorus of their
// own, its crater turned along the flight.
void ShowBurst(const round_in_flight& r, const float impact[3], float size) {
    GrenadeExplosionController* bursts = EnvironmentGrenadeExplosions();
    if (!bursts) return;
    const int weapon_kind = weapon_word_of(r.weapon_row, weapon_word::kKind);
    int look = r.ammo_kind == 3 ? 3 : r.ammo_kind == 0 ? 0 : 1;
    if (weapon_kind == 5 || weapon_kind == 14) look = 2;
    const KitV3d flight{impact[0] - r.start[0], impact[1] - r.start[1], impact[2] - r.start[2]};
    bursts->AddExplosion(r.weapon_row, impact[0], impact[1], impact[2], size, look, GetHeading(&flight), 1,
                         kBurstFrameTime);
}

}  // namespace



int round_flight_ms(int weapon_row, float d) {
    const int t = int(d * 0.0014285714f * 1000.0f);
    return int(700.0f / KindSpeed(weapon_word_of(weapon_row, weapon_word::kKind)) * float(t));
}

int grenade_flight_ms(const float hand[3], const float to[3]) {
    const ThrowArc arc = ComputeThrowArc(8.0f, KitV3d{hand[0], hand[1], hand[2]}, KitV3d{to[0], to[1], to[2]});
    return int(arc.flight_time * 1000.0f);
}

void projectile(int weapon_row, const float from[3], const float to[3], int kind, bool visible, int shooter) {
    round_in_flight r{};
    for (int i = 0; i < 3; ++i) {
        r.start[i] = from[i];
        r.impact[i] = to[i];
    }
    r.visible = uint8_t(visible);
    r.weapon_row = weapon_row;
    r.ammo_kind = kind;
    r.shooter = shooter;
    if (weapon_row == kGrenadeRow) {
        // Thrown from the hand. A grenade the effects cannot show flies all
        // the same: its time is the arc's, on every machine.
        const float hand[3] = {from[0], from[1] + ProjectileController::kHandHeight, from[2]};
        r.time_left = grenade_flight_ms(hand, to);
        ShowThrow(shooter, hand, to);
    } else {
        const float dx = from[0] - to[0], dy = from[1] - to[1], dz = from[2] - to[2];
        r.time_left = round_flight_ms(weapon_row, hgm::sqrt(dx * dx + dy * dy + dz * dz));
    }
    rounds_in_flight_slot().push_back(r);
}

void resolve_impact(const round_in_flight& r) { apply_blast(r.impact, r.shooter, r.weapon_row, r.ammo_kind); }

void update_projectiles(int frame_ms) {
    // Indexes, not iterators: an impact may launch rounds, which join the
    // tail and are met later in this walk.
    for (size_t i = 0; i < rounds_in_flight_slot().size();) {
        rounds_in_flight_slot()[i].time_left -= frame_ms;
        if (rounds_in_flight_slot()[i].time_left >= 0) {
            ++i;
            continue;
        }
        const round_in_flight r = rounds_in_flight_slot()[i];
        // What the round hits.
        resolve_impact(r);
        // Where, on the ground.
        float impact[3] = {r.impact[0], r.impact[1], r.impact[2]};
        combat::on_terrain(impact);
        // Its sound.
        play_number_at(weapon_word_of(r.weapon_row, weapon_word::kImpactSound), impact);
        // Its burst, by the ammunition's size.
        const int k = r.ammo_kind;
        const float size = k >= 0 && k < kAmmoKinds ? float(weapon_word_of(r.weapon_row, weapon_word::kExplosionSize + k)) : 0.0f;
        ShowBurst(r, impact, size);
        // Buildings in reach are damaged.
        damage_building_at(impact, size, false);
        // A smoke round: a white cloud of the round's size.
        if (k == 3 && size > 0.0f) {
            const int puffs = int(size * 4.0f);
            battle_fires().AddSmoke(puffs, impact[0], impact[1], impact[2], size * 6.0f, puffs, size, 2.0f * size,
                                    smoke::kWhite);
        }
        // Suppression around it.
        if (k >= 0 && k < kAmmoKinds)
            influence_fire(impact, weapon_suppression(r.weapon_row, k),
                           weapon_word_of(r.weapon_row, weapon_word::kSuppressionRadius));
        // Gone.
        rounds_in_flight_slot().erase(rounds_in_flight_slot().begin() + std::ptrdiff_t(i));
    }
}

void clear_projectiles() { rounds_in_flight_slot().clear(); }

int xz_distance(const float a[3], const float b[3]) {
    const int dx = TruncAbs(a[0] - b[0]), dz = TruncAbs(a[2] - b[2]);
    return dx > dz ? dx : dz;
}

float xz_distance_float(const float a[3], const float b[3]) {
    const float dx = a[0] > b[0] ? a[0] - b[0] : b[0] - a[0];
    const float dz = float(TruncAbs(a[2] - b[2]));
    return dx > dz ? dx : dz;
}

int cell_distance(int x1, int z1, int x2, int z2) {
    const int dx = std::abs(x1 - x2), dz = std::abs(z1 - z2);
    return dx > dz ? dx : dz;
}
