// unit_fire.cpp -- how one unit attacks: the weapon and ammunition it
// chooses, its bursts, where each round goes and whether it hits, hand to
// hand, and the rounds it sends on their way.
//
// Every draw is counted as the attack's steps make it: burst lengths in the
// first counter, aim and hit rolls in the second. A roll is
// (rand() % 1000) x 0.001. Hits on vehicles go to the vehicle hit model.
#include <algorithm>
#include <climits>

#include "battle/bound_state.h"
#include "battle/combat_local.h"
#include "battle/decisions.h"
#include "battle/path_finder.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/unit_models.h"
#include "battle/vehicle_graphics.h"
#include "battle/influence.h"
#include "platform/mathf.h"
#include "world/effects/tracers.h"
#include "world/environment.h"
#include "world/math_helpers.h"

namespace {

// Two minutes; this interval goes on the target's attackers_timer when a direct attack on it
// starts.
constexpr int kUnderFireMs = 120000;
// Goes into fire_delay when a burst ends. CannotStart refuses a new attack as long as fire_delay
// is zero or more, so this is the pause between bursts.
constexpr int kEndOfBurstMs = 3000;
// Up to this distance start_hand_to_hand fights at once. Between it and kApproach the man closes
// in first, and beyond kApproach he does so only when forced.
constexpr float kMeleeReach = 5.0f;
constexpr float kApproach = 10.0f;

// The ammunition kinds a choice weighs, in order.
constexpr int kChoiceKinds[4] = {0, 1, 2, 4};

// Weapons held back from men: the panzerfausts, rifle grenades and
// anti-tank rockets count -1 against them.
bool AntiTankOnly(int id) { return id == 1017 || (id >= 12023 && id <= 12025) || (id >= 12027 && id <= 12030); }

// Kinds whose burst is a single round against units and points alike. They take no draw for the
// burst length.
bool SingleRoundKind(int weapon_kind) {
    return weapon_kind == 4 || weapon_kind == 5 || weapon_kind == 6 || weapon_kind == 10 || weapon_kind == 12;
}

// The maximum range is stored per ammunition kind, side by side from kMaxRange. A kind outside the
// table gets 0, which keeps the lookup inside the row.
int RowMaxRange(int row, int kind) {
    return kind >= 0 && kind < kAmmoKinds ? weapon_word_of(row, weapon_word::kMaxRange + kind) : 0;
}

// Both ends count as in range. The minimum is shared by the weapon's kinds while the maximum
// depends on the kind, so one weapon may reach a target with one kind and not with another.
bool InWeaponRange(int row, int kind, int d) { return weapon_word_of(row, weapon_word::kMinRange) <= d && d <= RowMaxRange(row, kind); }

// Weapons that may be chosen without a line of sight. The modes must agree with SetIndirect, which
// makes mode 1 always indirect and mode 3 indirect only when the sight is blocked.
bool ArcsOver(int row) {
    const int mode = weapon_word_of(row, weapon_word::kFireMode);
    return mode == 1 || mode == 3;
}

// The line of sight to the target point, walked once per choice.
struct PointSight {
    soldier& unit;
    // -1 means not asked yet, 0 blocked, 1 open. The answer is never refreshed, so target_point
    // must be final before the first call of open().
    int known = -1;
    bool open() {
        if (known < 0) known = unit.can_see_point(unit.target_point) ? 1 : 0;
        return known == 1;
    }
};

bool VehicleUsable(const soldier& u) {
    const vehicle* v = g_vehicles[u.vehicle_id];
    return v && !v->destroyed && !v->abandoned;
}

// The unit that stands for a rider's vehicle, when there is one.
soldier* CrewOf(const soldier& u) {
    // Null for a man on foot, for a missing vehicle and for a crew_unit that is not a crew, so
    // callers need only the one test.
    if (!u.rider) return nullptr;
    const vehicle* v = g_vehicles[u.vehicle_id];
    soldier* crew = v ? g_soldiers[v->crew_unit] : nullptr;
    return crew && crew->is_crew() ? crew : nullptr;
}

// A rider of a gun (vehicle kind 1) with its crewman bursts shorter.
bool GunRider(const soldier& u) {
    const vehicle* v = g_vehicles[u.vehicle_id];
    return v && v->kind == 1 && CrewOf(u);
}

// The rider's slot-0 instance is its vehicle's main gun.
bool FiresMainGun(const soldier& u) {
    const vehicle* v = g_vehicles[u.vehicle_id];
    return v && u.weapon_slots[0] >= 0 && u.weapon_slots[0] == v->main_gun();
}

float Distance3(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return hgm::sqrt(dx * dx + dy * dy + dz * dz);
}

// The target point moved by two pairs of rolls times the spread, snapped
// into the map and on the land.
void Scatter(soldier& u, float spread) {
    // The difference of two rolls lies between -0.999 and 0.999 and falls near zero most often, so
    // rounds gather round the target. Rolls of 0.2 and 0.7 with a spread of 10 move the point by
    // 5. Four draws are taken, x before z, and each has its own statement so that their order is
    // fixed.
    const float r1 = combat::roll(DrawCounter::Second);
    const float r2 = combat::roll(DrawCounter::Second);
    const float dx = (r2 - r1) * spread;
    const float r3 = combat::roll(DrawCounter::Second);
    const float r4 = combat::roll(DrawCounter::Second);
    const float dz = (r4 - r3) * spread;
    u.aim_point[0] = u.target_point[0] + dx;
    u.aim_point[1] = u.target_point[1];
    u.aim_point[2] = u.target_point[2] + dz;
    combat::clamp_on_terrain(u.aim_point);
}

bool ChooseBest(soldier& u, bool point_fire, bool vehicle_target, int allow_special, PointSight& sight);
bool SetIndirect(soldier& u, int row, PointSight& sight);

// A man's tracer: from his weapon frame (the raised position when his model
// has none) toward the aim point.
void ShowShot(const soldier& u) {
    TracerControllerClass* tracers = EnvironmentTracers();
    if (!tracers) return;
    float from[3] = {u.position[0], u.position[1] + 1.0f, u.position[2]};
    weapon_frame_position(u, from);
    const int s = u.shot_slot();
    const int instance = s >= 0 && s < kWeaponSlots ? u.weapon_slots[s] : -1;
    tracers->AddTracer({from[0], from[1], from[2]}, {u.aim_point[0], u.aim_point[1], u.aim_point[2]}, 100.0f,
                       weapon_word_of(u.get_weapon_row(s), weapon_word::kKind), instance, 1);
}

}  // namespace

// A forced slot wins, then slot 0 for a rider, then the chosen slot. The weapon choosers write the
// same slot to forced_slot and firing_slot, so after a choice this returns the slot they picked.
int soldier::shot_slot() const { return forced_slot >= 0 ? forced_slot : rider ? 0 : firing_slot; }

// ---------------------------------------------------------------------------
// Aim geometry

bool soldier::update_aim_geometry(bool keep_point) {
    // A crew unit gets no aim of its own; its attacks go through its team.
    if (is_crew()) return false;
    // A rider aims from its vehicle.
    const float* origin = position;
    if (rider)
        if (const vehicle* v = g_vehicles[vehicle_id]) origin = v->position;
    // The target's point: the unit, or a vehicle's team centre.
    if (!keep_point) {
        // Reads target_unit, target_vehicle and target_team, so the caller must set them first.
        // With keep_point the caller must have filled target_point instead.
        if (target_unit >= 0 && target_vehicle < 0) {
            const soldier* t = g_soldiers[target_unit];
            if (!t) return false;
            std::copy(t->position, t->position + 3, target_point);
        } else if (target_vehicle >= 0) {
            const ::team* tt = g_teams[target_team];
            if (!tt) return false;
            std::copy(tt->centre, tt->centre + 3, target_point);
        } else {
            return false;
        }
    }
    // On the ground.
    combat::on_terrain(target_point);
    // Heading and distance to it, and the aim point.
    for (int i = 0; i < 3; ++i) target_vector[i] = target_point[i] - origin[i];
    const KitV3d v = {target_vector[0], target_vector[1], target_vector[2]};
    heading_to_target = GetHeading(&v);
    // Radians to whole degrees, cut toward zero: a heading of 1.5 is 85.9 degrees and is kept as
    // 85.
    aim_heading_degrees = int(heading_to_target * 57.295776f);
    aim_x = int(target_point[0]);
    aim_z = int(target_point[2]);
    // The distance includes the height difference. Range checks use the whole-number copy, so 10.9
    // counts as 10 and still passes a limit of 10.
    target_distance_f = hgm::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    target_distance = int(target_distance_f);
    // The aim starts exactly on the target; Scatter moves it from there for each burst or miss.
    std::copy(target_point, target_point + 3, aim_point);
    return true;
}

// ---------------------------------------------------------------------------
// Starting an attack

namespace {

// Refusals shared by both entry points.
bool CannotStart(const soldier& u) {
    // A delay of zero or more means a shot is pending or a burst has just ended.
    if (u.fire_delay >= 0) return true;
    // A rider shoots with slot 0, so without an instance there he has nothing to fire.
    if (u.rider && !g_weapon_instances[u.weapon_slots[0]]) return true;
    if (!u.fit_or_wounded()) return true;
    return u.rider && !VehicleUsable(u);
}

// Caps the burst to the rounds left, then aims the first round.
void FinishBurst(soldier& u) {
    // With 7 rounds left, 3 per shot and a burst of 5, the 15 rounds needed are too many and the
    // burst becomes 7 / 3 = 2. A row with less than one round per shot must not reach the
    // division.
    const int per_shot = weapon_word_of(u.get_weapon_row(u.firing_slot), weapon_word::kRoundsPerShot);
    if (u.rounds_left < per_shot * u.burst) u.burst = per_shot < 1 ? u.rounds_left : u.rounds_left / per_shot;
    // Better accuracy narrows the spread, and distance widens it in proportion. An accuracy of 1.1
    // at distance 100 gives 0.4 x 0.25 x 100 = 10.
    const float a = u.get_accuracy();
    Scatter(u, (1.5f - a) * 0.25f * u.target_distance_f);
}

}  // namespace

// Sets the target, then the geometry, the weapon and the burst, in that order, since each step
// reads what the one before it stored. Targets that cannot be attacked directly are passed on to
// fire_at_point. True means the attack was started or handed to the team.
bool soldier::fire_at_unit(int target, int allow_special) {
    // Not while firing or fighting hand to hand.
    if (find_action(UNIT_ACT_FIRE) >= 0 || find_action(UNIT_ACT_H2H) >= 0) return false;
    // From here on a refusal also costs the unit its old target; only the check for a running
    // action above leaves that target alone.
    clear_target();
    soldier* t = g_soldiers[target];
    if (!t) return false;
    // A vehicle's crew hands the target to its team.
    if (is_crew()) {
        // The crew unit queues no shot itself. The call reports success here, whereas
        // fire_at_point reports false after the same hand-over.
        stop_moving();
        if (::team* own = g_teams[team]) own->attack(nullptr, t);
        return true;
    }
    // Reloading, unarmed or unfit units do not start.
    if (CannotStart(*this)) return false;
    // A man in a building is fired at as a point.
    if (t->building >= 0) return fire_at_point(t->position, false, allow_special);
    // A man riding a vehicle is not hit on his own; the vehicle is attacked through its crew unit.
    if (t->rider) return false;
    // A wreck or an abandoned vehicle is no target.
    if (t->is_crew())
        if (const vehicle* tv = t->own_vehicle(); !tv || tv->disabled()) return false;
    // An unseen target is fired at where it stands.
    obstruction = 0;
    // As a point attack it records no target_unit, so the man there is neither counted as attacked
    // nor told who is shooting.
    if (!t->spotted || !can_see_unit_direct(*t)) return fire_at_point(t->position, false, allow_special);
    // The target.
    target_vehicle = t->is_crew() ? t->vehicle_index : -1;
    // These fields must be in place before update_aim_geometry, which picks the target point from
    // them. The weapon choice in turn needs the distance worked out there.
    target_unit = t->index;
    target_side = t->side;
    target_team = t->team;
    target_group = t->group;
    shot_counter = 0;
    // Aim and a weapon for it, or no attack.
    if (!update_aim_geometry(false) || !choose_weapon(false, t->is_crew(), false, allow_special)) {
        clear_target();
        return false;
    }
    // The hit value and cover; the target knows it is fired at and by whom.
    const int row = get_weapon_row(firing_slot);
    // Read with the ammunition kind that was finally selected, which may be the one already loaded
    // and not the best rated.
    hit_value = weapon_band_value(row, ammo_kind, target_distance);
    // Must follow the weapon choice, because the cover that applies depends on whether the fire is
    // indirect.
    read_target_cover();
    if (!indirect) {
        // Counted for direct fire only. end_burst_at_unit takes one off under the same condition,
        // so the two tests must stay alike.
        ++t->attackers;
        t->attackers_timer.interval = kUnderFireMs;
        t->attackers_timer.Reset(battle_game_time());
    }
    if (!is_crew()) {
        soldier* shooter = this;
        if (rider)
            if (const vehicle* v = g_vehicles[vehicle_id])
                if (soldier* crew = g_soldiers[v->crew_unit]) shooter = crew;
        // When the shooter rides a vehicle with a crew unit, the target remembers that unit and
        // not the rider.
        t->last_attacker = shooter;
    }
    // Turn to it.
    if (rider) aim_vehicle_weapon();
    else face_point(target_point, 0);
    // The rounds for the chosen weapon.
    rounds_left = get_rounds(firing_slot, ammo_kind);
    // fire_shot_at_unit and fire_shot_at_point refuse to fire while this is zero, so it has to be
    // set before any shot comes due.
    firing = 1;
    // Close combat weapon: hand to hand.
    if (firing_slot == 4) {
        // Forced, so the man closes in even from beyond kApproach.
        if (!start_hand_to_hand(true)) {
            clear_target();
            return false;
        }
        // Hand to hand does not pass through queue_fire_action, so the delay is set here.
        fire_delay = get_attack_delay();
        burst = 6;
        shot_counter = 0;
        return true;
    }
    // Out of range: no attack.
    if (!InWeaponRange(row, ammo_kind, target_distance)) {
        clear_target();
        return false;
    }
    // Sets fire_delay and puts the first shot in the queue; later shots of a man's burst are
    // queued one at a time after each shot.
    queue_fire_action();
    // The burst's length by the weapon.
    shot_counter = 0;
    // A gun's rider gets 1 to 5 rounds and other weapons 1 to 7. Single-round kinds and kind 8,
    // with its fixed 6, take no draw, so reordering these cases would shift the first counter's
    // sequence.
    if (SingleRoundKind(weapon_kind)) burst = 1;
    else if (GunRider(*this)) burst = counted_rand(DrawCounter::First) % 5 + 1;
    else if (weapon_kind == 8) burst = 6;
    else burst = counted_rand(DrawCounter::First) % 7 + 1;
    // Capped to the rounds left, the first round aimed.
    FinishBurst(*this);
    return true;
}

// Follows the same steps as fire_at_unit but leaves target_unit at -1, which is how fire_shot
// later tells the two apart. With kind3_only just smoke is considered.
bool soldier::fire_at_point(const float point[3], bool kind3_only, int allow_special) {
    if (find_action(UNIT_ACT_FIRE) >= 0) return false;
    const float p[3] = {point[0], point[1], point[2]};
    clear_target();
    if (is_crew()) {
        stop_moving();
        if (::team* own = g_teams[team]) {
            if (kind3_only) own->area_fire(p);
            else own->attack(p, nullptr);
        }
        return false;
    }
    if (CannotStart(*this)) return false;
    // There is no target whose cover could be read. In get_accuracy the -1 adds only 0.0002, which
    // hardly matters.
    target_cover[0] = target_cover[1] = -1;
    std::copy(p, p + 3, target_point);
    shot_counter = 0;
    // The point is already stored, so the geometry keeps it and works out just heading and
    // distance.
    if (!update_aim_geometry(true) || !choose_weapon(true, false, kind3_only, allow_special)) {
        clear_target();
        return false;
    }
    const int row = get_weapon_row(firing_slot);
    hit_value = weapon_band_value(row, ammo_kind, target_distance);
    if (rider) aim_vehicle_weapon();
    else face_point(target_point, 0);
    rounds_left = get_rounds(firing_slot, ammo_kind);
    firing = 1;
    if (!InWeaponRange(row, ammo_kind, target_distance)) {
        clear_target();
        return false;
    }
    queue_fire_action();
    // Bursts at a point are shorter than at a unit: the last case keeps the two low bits of the
    // draw and gives 1 to 4. Smoke is always a single round.
    if (SingleRoundKind(weapon_kind) || kind3_only) burst = 1;
    else if (GunRider(*this)) burst = counted_rand(DrawCounter::First) % 5 + 1;
    else if (weapon_kind == 8) burst = 6;
    else burst = (counted_rand(DrawCounter::First) & 3) + 1;
    FinishBurst(*this);
    return true;
}

// ---------------------------------------------------------------------------
// The weapon choice

bool soldier::prefers_close_combat(bool point_fire, bool vehicle_target) const {
    // Uses the whole-number distance, so update_aim_geometry must have run.
    return !point_fire && !vehicle_target && !rider && kind == 0 && target_distance <= 10;
}

// Needs target_point and target_distance. On success the slot, the ammunition kind, indirect and
// weapon_kind all describe the same weapon; the burst length and the cover are taken from them
// next. On failure some of these may already have changed.
bool soldier::choose_weapon(bool point_fire, bool vehicle_target, bool kind3_only, int allow_special) {
    if (is_crew()) return false;
    PointSight sight{*this};
    bool chosen;
    if (kind3_only) {
        chosen = choose_kind3_weapon(allow_special);
    } else if (rider) {
        chosen = choose_rider_weapon(point_fire, vehicle_target);
    } else if (prefers_close_combat(point_fire, vehicle_target)) {
        // Slot 4 unless a close-range weapon has a shot here.
        firing_slot = forced_slot = 4;
        ammo_kind = forced_kind = 0;
        bool found = false;
        // This loop only asks whether slot 1 or 2 holds a close-range weapon with rounds, range
        // and, where needed, a line of sight. It does not pick the weapon.
        for (int slot = 1; slot <= 2 && !found; ++slot) {
            const int row = get_weapon_row(slot);
            const int cc = weapon_word_of(row, weapon_word::kCloseCombat);
            if (row < 0 || (cc != 2 && cc != 3)) continue;
            for (int k : kChoiceKinds) {
                if (get_rounds(slot, k) < 1 || !InWeaponRange(row, k, target_distance)) continue;
                if (!ArcsOver(row) && !sight.open()) continue;
                found = true;
                break;
            }
        }
        // Once such a weapon is found all ordinary slots are rated, so another slot may win. If
        // none is found, slot 4 stays as set above.
        chosen = !found || ChooseBest(*this, point_fire, vehicle_target, 0, sight);
    } else {
        chosen = ChooseBest(*this, point_fire, vehicle_target, allow_special, sight);
    }
    if (!chosen) return false;
    // Goes through shot_slot, so the row belongs to the slot just chosen.
    const int row = get_weapon_row(shot_slot());
    if (!SetIndirect(*this, row, sight)) return false;
    weapon_kind = weapon_word_of(row, weapon_word::kKind);
    return true;
}

// Makes the same choice as the close-range branch of choose_weapon, but without checking the
// distance to the target, and it leaves indirect and weapon_kind untouched.
bool soldier::choose_close_weapon() {
    PointSight sight{*this};
    firing_slot = forced_slot = 4;
    ammo_kind = forced_kind = 0;
    for (int slot = 1; slot <= 2; ++slot) {
        const int row = get_weapon_row(slot);
        const int cc = weapon_word_of(row, weapon_word::kCloseCombat);
        if (row < 0 || (cc != 2 && cc != 3)) continue;
        for (int k : kChoiceKinds)
            if (get_rounds(slot, k) >= 1 && InWeaponRange(row, k, target_distance) && (ArcsOver(row) || sight.open()))
                return ChooseBest(*this, false, false, 0, sight);
    }
    return true;
}

// Like choose_close_weapon, it sets slot and ammunition but not indirect or weapon_kind. The sight
// is asked afresh on each call.
bool soldier::choose_best_weapon(bool point_fire, bool vehicle_target, int allow_special) {
    PointSight sight{*this};
    return ChooseBest(*this, point_fire, vehicle_target, allow_special, sight);
}

namespace {

// What the attack values rate a weapon against: 2 a point, 1 a vehicle, 0 men.
int TargetClass(bool point_fire, bool vehicle_target) { return point_fire ? 2 : vehicle_target ? 1 : 0; }

// Rates each pair of slot and kind that has rounds and range and keeps the highest. Returns false,
// changing nothing, when no pair qualifies.
bool ChooseBest(soldier& u, bool point_fire, bool vehicle_target, int allow_special, PointSight& sight) {
    const int target_class = TargetClass(point_fire, vehicle_target);
    int best = INT_MIN, best_slot = -1, best_kind = -1;
    // Special slots widen the search up to kGrenadeSlot.
    const int last = allow_special ? kGrenadeSlot : kWeaponSlots - 1;
    for (int slot = 0; slot <= last; ++slot) {
        const int row = u.get_weapon_row(slot);
        if (row < 0) continue;
        for (int k : kChoiceKinds) {
            if (u.get_rounds(slot, k) < 1 || !InWeaponRange(row, k, u.target_distance)) continue;
            int value = weapon_attack_value(row, u.target_distance, target_class, k);
            // A value of -1 marks a last resort, not a ban: it still beats the starting INT_MIN,
            // so such a weapon is taken when nothing rates higher.
            if (target_class == 0 && AntiTankOnly(weapon_word_of(row, weapon_word::kId))) value = -1;
            if (!ArcsOver(row) && !sight.open()) value = -1;
            // Strictly greater, so ties go to the lower slot and then to the earlier kind. With
            // values 20, 30 and 30 the first 30 is kept.
            if (value > best) {
                best = value;
                best_slot = slot;
                best_kind = k;
            }
        }
    }
    if (best_slot < 0) return false;
    // The kind returned may be the loaded one instead of the best, so the returned value is what
    // gets stored.
    const int k = u.select_ammunition(best_slot, best_kind);
    u.firing_slot = u.forced_slot = best_slot;
    u.ammo_kind = u.forced_kind = k;
    return true;
}

// Mode 1 is always indirect, mode 2 always direct, and mode 3 direct only with an open line of
// sight. A row with another mode cannot be used, and choose_weapon then fails.
bool SetIndirect(soldier& u, int row, PointSight& sight) {
    switch (weapon_word_of(row, weapon_word::kFireMode)) {
        case 1: u.indirect = 1; return true;
        case 2: u.indirect = 0; return true;
        case 3: u.indirect = sight.open() ? 0 : 1; return true;
        default: return false;
    }
}

// Slot s can put smoke (kind 3) at the target distance.
bool Kind3Fits(soldier& u, int slot, PointSight& sight) {
    const int row = u.get_weapon_row(slot);
    if (row < 0 || u.get_rounds(slot, 3) < 1 || !InWeaponRange(row, 3, u.target_distance)) return false;
    return ArcsOver(row) || sight.open();
}

}  // namespace

// Only slot 0 is weighed. Unlike ChooseBest this neither marks down anti-tank weapons against men
// nor looks at the line of sight.
bool soldier::choose_rider_weapon(bool point_fire, bool vehicle_target) {
    const int row = get_weapon_row(0);
    if (row < 0) return false;
    const int target_class = TargetClass(point_fire, vehicle_target);
    int best = INT_MIN, best_kind = -1;
    for (int k : kChoiceKinds) {
        if (get_rounds(0, k) < 1 || !InWeaponRange(row, k, target_distance)) continue;
        const int value = weapon_attack_value(row, target_distance, target_class, k);
        if (value > best) {
            best = value;
            best_kind = k;
        }
    }
    if (best_kind < 0) return false;
    // Counts the best rated kind, before select_ammunition may decide to fire off the loaded one.
    ++decision_counts().rider_rounds[target_class][best_kind];
    const int k = select_ammunition(0, best_kind);
    firing_slot = forced_slot = 0;
    ammo_kind = forced_kind = k;
    return true;
}

// Takes the first slot that fits instead of rating them, since only the one kind is wanted.
bool soldier::choose_kind3_weapon(int allow_special) {
    PointSight sight{*this};
    int slot = -1;
    if (rider) {
        if (Kind3Fits(*this, 0, sight)) slot = 0;
    } else {
        const int last = allow_special ? kGrenadeSlot : kWeaponSlots - 1;
        for (int s = 0; s <= last && slot < 0; ++s)
            if (Kind3Fits(*this, s, sight)) slot = s;
    }
    if (slot < 0) return false;
    // The result can be ignored: asked for kind 3, it returns 3 on every path.
    select_ammunition(slot, 3);
    firing_slot = forced_slot = slot;
    ammo_kind = forced_kind = 3;
    return true;
}

// Returns the kind to fire and updates the weapon's loaded, requested and previous kinds. Slots
// without a weapon instance have nothing to reload and get the asked kind back.
int soldier::select_ammunition(int slot, int k) {
    if (slot >= kGrenadeSlot || slot < 0) return k;
    weapon_instance* w = g_weapon_instances[weapon_slots[slot]];
    if (!w) return k;
    if (k == 3) {
        // Remembers what was loaded before the smoke. The test keeps a second smoke order from
        // overwriting that with 3.
        if (w->loaded_kind != 3) w->previous_kind = w->loaded_kind;
        w->loaded_kind = 3;
        w->requested_kind = 3;
        return 3;
    }
    // The wish is recorded even when the loaded kind is fired first.
    w->requested_kind = k;
    if (k != w->loaded_kind) {
        const int loaded = w->loaded_kind;
        // A loaded round that reaches the target is fired instead of being swapped. With kind 0
        // loaded and good to 500, a request for kind 1 at distance 300 returns 0 and leaves
        // requested_kind at 1.
        if (loaded >= 0 && loaded < kAmmoKinds && InWeaponRange(w->weapon_row, loaded, target_distance)) return loaded;
        w->previous_kind = loaded;
        w->loaded_kind = k;
    }
    return k;
}

// For callers that picked a weapon without choose_weapon; target_point must already be set.
bool soldier::set_indirect_flag(int row) {
    PointSight sight{*this};
    return SetIndirect(*this, row, sight);
}

// ---------------------------------------------------------------------------
// Delays and accuracy

bool soldier::queue_fire_action() {
    // The same delay goes to the unit's own field and to whichever action is queued below.
    fire_delay = get_attack_delay();
    const bool gun_class = weapon_class == 5 || weapon_class == 7 || weapon_class == 9 || weapon_class == 11 ||
                           weapon_class == 12;
    // A man on foot always queues his own shot. A rider does so only with one of these weapon
    // classes and while not in the rest-aim action.
    if ((current_action != UNIT_ACT_REST_AIM && gun_class) || !rider) {
        add_action(UNIT_ACT_FIRE, -1, fire_delay, 0);
        return true;
    }
    // A gun's rider fires its main gun through the gun's unit.
    soldier* crew = CrewOf(*this);
    const int s = shot_slot();
    if (crew && crew->kind == 1 && s != kGrenadeSlot && s != 4 && FiresMainGun(*this)) {
        // The shot waits in the crew's queue, and the flag records this until end_burst clears it.
        // A rider who meets neither condition gets only the delay.
        crew->add_action(UNIT_ACT_FIRE, -1, fire_delay, 0);
        fires_through_crew = 1;
    }
    return true;
}

// In milliseconds. Riding adds 500, or 1500 for class 9, unless the unit is already in the
// rest-aim action. Skill shortens the rest: a skill of 500 with a reaction factor of 999 gives 999
// x 1000 / 999 = 1000. Multiplying before dividing keeps the precision of whole numbers.
int soldier::get_attack_delay() const {
    int base = 0;
    if (current_action != UNIT_ACT_REST_AIM && vehicle_id != -1) base = weapon_class == 9 ? 1500 : 500;
    if (is_crew()) return base;
    return base + (1499 - facts.skills[1]) * 1000 / 999 * reaction_factor / 999;
}

// Starts at 1 and adds small corrections, with no limit at either end. Cover 500 takes off 0.1,
// skill 700 adds 0.1, the shooter's stance 0 adds 0.1 and a man in stance 2 as target adds 0.1,
// giving 1.2 in a neutral morale state without orders.
float soldier::get_accuracy() const {
    float a = 1.0f;
    a += -0.0002f * float(obstruction);
    a += -0.0002f * float(target_cover[0]);
    const int e = facts.skills[2];
    if (e < 200) a += -0.2f;
    else if (e < 400) a += -0.1f;
    else if (e < 600) a += 0.0f;
    else if (e < 800) a += 0.1f;
    else if (e < 1000) a += 0.2f;
    else a += -0.2f;
    if (morale_state == 0 || morale_state == 1) a += 0.15f;
    else if (morale_state == 3 || morale_state == 4) a += -0.1f;
    else if (morale_state != 2) a += -0.2f;
    if (anim.stance == 0) a += 0.1f;
    else if (anim.stance == 1) a += 0.05f;
    if (order_code > 0) a += 0.1f;
    // The target's own part, counted only when a target unit is found.
    if (const soldier* t = g_soldiers[target_unit]) {
        if (t->kind == 0) {
            if (t->anim.stance == 0) a += -0.1f;
            else if (t->anim.stance == 2) a += 0.1f;
            else if (t->anim.stance == 3) a += 0.2f;
        } else {
            // For a target that is not a man the ground decides: terrain with vehicle cover costs
            // 0.1, and other ground or a missing terrain row gives 0.1.
            const int32_t* row = combat::terrain_row(t->current_cell);
            a += row && row[terrain_word::kVehicleCover] ? -0.1f : 0.1f;
        }
    }
    return a;
}

// Fills the pair from the target's terrain or from the man himself. The first value lowers the
// shooter's accuracy; the second is handed to the vehicle hit model.
void soldier::read_target_cover() {
    const soldier* t = g_soldiers[target_unit];
    if (!t) {
        target_cover[0] = target_cover[1] = -1;
        return;
    }
    const int32_t* row = combat::terrain_row(t->current_cell);
    // Indirect fire takes the terrain's fourth column whatever the target is, so a man's own cover
    // values do not count against it.
    if (indirect) {
        target_cover[0] = row ? row[terrain_word::kCover + 3] : 0;
        target_cover[1] = row ? row[terrain_word::kConcealment + 3] : 0;
    } else if (t->kind == 0) {
        target_cover[0] = t->cover[0];
        target_cover[1] = t->cover[1];
    } else {
        // Both tables use the same column: the first where the terrain has vehicle cover, the
        // third elsewhere.
        const int s = row && row[terrain_word::kVehicleCover] ? 0 : 2;
        target_cover[0] = row ? row[terrain_word::kCover + s] : 0;
        target_cover[1] = row ? row[terrain_word::kConcealment + s] : 0;
    }
}

// ---------------------------------------------------------------------------
// Shots

namespace {

// The chance of a hit at the distance: a x e^x.
float HitChance(const soldier& u, int row, int k, int t, float a) {
    // Treats ranges under 100 as 100, which also keeps the division below away from zero.
    const float R = float(std::max(RowMaxRange(row, k), 100));
    // At maximum range the chance is about a hundredth of a. For R = 500, distance 250 and no
    // bonus, x is -2.3 and the chance 0.10 x a. One extra round or one point of the modifier takes
    // 5 percent of R off the distance: 225 gives x = -2.07 and about 0.13 x a. Results above 1 are
    // certain hits.
    const float x = (float(u.target_distance) - (float(t) + g_combat_modifier) * 0.05f * R) * -4.6f / R;
    return a * hgm::exp(x);
}

bool StillShooting(const soldier& u, int slot, int k) {
    return u.get_rounds(slot, k) >= 1 && u.fit_or_wounded() && (!u.rider || VehicleUsable(u));
}

}  // namespace

// Fires one round of the burst. Target and shooter are checked again each time, since either may
// have been put out of action between rounds. False means the attack is over and the target
// dropped.
bool soldier::fire_shot_at_unit() {
    // Only while firing; the weapon of this shot.
    if (!firing) return false;
    const int s = shot_slot();
    const weapon_instance* w = s >= 0 && s < kWeaponSlots ? g_weapon_instances[weapon_slots[s]] : nullptr;
    // The burst goes on while the target is still in the fight.
    const soldier* t = g_soldiers[target_unit];
    // A vehicle target is judged by the vehicle's state, not by that of its crew unit.
    bool goes_on;
    if (target_vehicle >= 0) {
        const vehicle* v = g_vehicles[target_vehicle];
        goes_on = v && !v->disabled();
    } else {
        goes_on = t && t->fit_or_wounded() && !t->out_of_play;
    }
    if (!goes_on) {
        clear_target();
        return false;
    }
    // And while the unit has rounds and can still shoot.
    const int k = forced_kind >= 0 ? forced_kind : std::max(ammo_kind, 0);
    if (!StillShooting(*this, s, k)) {
        clear_target();
        return false;
    }
    // Face the target.
    const int row = get_weapon_row(s);
    face_point(target_point, 0);
    // Extra rounds a shot fires.
    const int per_shot = weapon_word_of(row, weapon_word::kRoundsPerShot);
    // A shot cannot use more than is loaded: 3 per shot with 2 loaded leaves 1 extra round. The
    // extras raise the hit chance.
    const int extra = per_shot > 0 && w ? std::min(per_shot, w->rounds_loaded) - 1 : 0;
    // The hit roll.
    const float a = get_accuracy();
    const float P = HitChance(*this, row, k, extra, a);
    // One draw decides the hit, and a miss takes four more in Scatter, so the number of draws
    // depends on the outcome.
    const float r = combat::roll(DrawCounter::Second);
    if (r > P) {
        // A miss scatters by the distance.
        const float d = float(target_distance);
        // The floor of 0.02 keeps a miss off the mark even for a very accurate shooter. An
        // accuracy of 1.0 at distance 100 gives a spread of 10.
        Scatter(*this, (a < 1.5f ? (1.5f - a) * 0.2f : 0.02f) * d);
    } else if (target_vehicle < 0) {
        // A hit strikes the man or the vehicle.
        hit_target_unit();
    } else {
        hit_target_vehicle();
    }
    // The round is fired; the burst goes on.
    release_round();
    // release_round has already counted this shot, so a burst of 3 queues again after the first
    // and second and stops after the third. A rider's next shot is not queued here.
    if (!is_crew() && !rider && shot_counter < burst) queue_fire_action();
    return true;
}

// Hits nothing directly: the roll only decides how close to the point the round lands, and any
// effect comes from the round itself. An attack with a target unit is refused.
bool soldier::fire_shot_at_point() {
    if (!firing || target_unit >= 0) {
        clear_target();
        return false;
    }
    const int s = shot_slot();
    const int k = forced_kind >= 0 ? forced_kind : std::max(ammo_kind, 0);
    if (!StillShooting(*this, s, k)) {
        clear_target();
        return false;
    }
    const int row = get_weapon_row(s);
    const float a = get_accuracy();
    const float P = HitChance(*this, row, k, 0, a);
    const float r = combat::roll(DrawCounter::Second);
    const float d = float(target_distance);
    // Both outcomes scatter, so five draws are used either way. With accuracy 1.0 at distance 100
    // the spread is 12.5 on a miss and 5 on a hit.
    Scatter(*this, r > P ? d * (1.5f - a) * 0.25f : d * (1.5f - a) * 0.1f);
    release_round();
    if (!is_crew() && !rider && shot_counter < burst) queue_fire_action();
    return true;
}

bool soldier::fire_shot() { return target_unit >= 0 ? fire_shot_at_unit() : fire_shot_at_point(); }

// Spends the ammunition, counts the shot and shows or launches the round, by the kind of shooter.
// It runs after the hit was decided and relies on aim_point being final.
void soldier::release_round() {
    // The weapon and ammunition of this shot.
    const int s = shot_slot();
    // Grenades and the close combat slot have no weapon instance; their rounds are spent through
    // use_round(nullptr).
    const bool special = s == kGrenadeSlot || s == 4;
    const int row = get_weapon_row(s);
    weapon_instance* w = !special && s >= 0 && s < kWeaponSlots ? g_weapon_instances[weapon_slots[s]] : nullptr;
    const int k = std::max(ammo_kind, 0);
    // A rider in a driving vehicle: its hull and turret weapons go off at
    // once, the main gun with a large flash at its crewman's fire frame.
    const soldier* crew = CrewOf(*this);
    if (crew && crew->kind == 2 && !special) {
        const vehicle* v = g_vehicles[vehicle_id];
        if (!indirect && w) {
            // Four stations to a mount, so mount 1, station 2 is entry 6. The bounds are checked
            // before the table is read.
            const int code = w->mount * 4 + w->station;
            const bool framed = code >= 0 && code < vehicle::kStations && v->model.mounts[code].frame;
            // Other weapons than the main gun go off here, and so does a main gun with a frame and
            // a flash size below 21. For any other main gun this branch neither launches, spends
            // nor counts a round.
            if (weapon_slots[s] != v->main_gun() || (framed && weapon_word_of(row, weapon_word::kFlashSize) < 21)) {
                launch_round();
                play_weapon_sound(false);
                rounds_left = use_round(w);
                // The end of the burst is handled here for these riders; the other branches only
                // count the shot.
                if (++shot_counter >= burst) {
                    shot_counter = 0;
                    // The unit version must be used when there is a target unit, so that its count
                    // of attackers goes down again.
                    if (target_unit >= 0) end_burst_at_unit();
                    else end_burst();
                }
            }
        } else if (indirect) {
            // Only smoke is launched from here for indirect fire, but a round is spent for every
            // kind.
            if (k == 3) projectile(row, position, aim_point, 3, false, index);
            rounds_left = use_round(w);
        }
    } else if (special) {
        // A grenade or close combat round.
        rounds_left = use_round(nullptr);
        ++shot_counter;
        // Only kinds with a blast radius fly as projectiles.
        if (k < kAmmoKinds && weapon_word_of(row, weapon_word::kBlastRadius + k) > 0)
            projectile(row, position, aim_point, k, false, index);
    } else if (weapon_class == 5 || weapon_class == 7 || weapon_class == 11 || weapon_class == 12) {
        // Launches and spends but does not count, so the counter is raised here.
        fire_machine_gun();
        ++shot_counter;
    } else {
        launch_round();
        play_weapon_sound(false);
        rounds_left = use_round(w);
        ++shot_counter;
    }
    // A round that does not burst suppresses where it lands.
    if (k < kAmmoKinds && weapon_word_of(row, weapon_word::kBlastRadius + k) < 1)
        influence_fire(aim_point, weapon_suppression(row, k), weapon_word_of(row, weapon_word::kSuppressionRadius));
}

// Shows the shot and launches a projectile if the kind bursts. Returns 0 when there is nothing to
// fire from, else 1, even when only a tracer was shown. Ammunition and the shot counter are left
// to the caller.
int soldier::launch_round() {
    // The round leaves one unit above the ground position.
    float muzzle[3] = {position[0], position[1] + 1.0f, position[2]};
    int k = ammo_kind;
    if (k < 0 || k >= kAmmoKinds) k = 1;
    if (is_crew()) return 0;
    if (rider) {
        const vehicle* v = g_vehicles[vehicle_id];
        if (!v) return 0;
        // The station weapon's tracer and flash.
        if (!indirect && forced_slot <= 0 && weapon_slots[0] >= 0) show_station_shot(*v, weapon_slots[0], aim_point);
    } else if (!indirect) {
        ShowShot(*this);
    }
    const int row = get_weapon_row(shot_slot());
    // A kind without blast needs no projectile, since its hit was already settled by the roll
    // before the launch.
    if (weapon_word_of(row, weapon_word::kBlastRadius + k) > 0)
        projectile(row, muzzle, aim_point, k, indirect == 0, index);
    return 1;
}

void soldier::fire_machine_gun() {
    const int s = shot_slot();
    weapon_instance* w = s >= 0 && s < kWeaponSlots ? g_weapon_instances[weapon_slots[s]] : nullptr;
    launch_round();
    play_weapon_sound(false);
    rounds_left = use_round(w);
}

// The alternate sound is the impact one, but both play at the shooter's position.
void soldier::play_weapon_sound(bool alternate) {
    const int s = shot_slot();
    if (s < 0 || s == kGrenadeSlot) return;
    const int number = weapon_word_of(get_weapon_row(s), alternate ? weapon_word::kImpactSound : weapon_word::kFireSound);
    // The louder sounds may take the slot of the oldest one playing.
    play_number_at(number, position, number > 400);
}

// ---------------------------------------------------------------------------
// The end of a burst

void soldier::end_burst_at_unit() {
    // Undoes the count made when the direct attack started, and never goes below zero.
    if (!indirect)
        if (soldier* t = g_soldiers[target_unit]) t->attackers = std::max(t->attackers - 1, 0);
    end_burst();
}

// Stops the firing but keeps the target fields, so the unit still knows whom it was shooting at.
void soldier::end_burst() {
    fire_delay = kEndOfBurstMs;
    firing = 0;
    add_action(UNIT_ACT_REST_AIM, -1, 0, 0);
    fires_through_crew = 0;
    if (soldier* crew = CrewOf(*this)) crew->add_action(UNIT_ACT_REST, -1, 1000, 0);
}

// Resets only the firing flag and the target numbers. The points, the chosen weapon, fire_delay
// and any queued action stay; a queued shot then fails its firing check.
void soldier::clear_target() {
    firing = 0;
    target_unit = target_vehicle = target_team = target_group = target_side = -1;
}

// ---------------------------------------------------------------------------
// Hand to hand

bool soldier::start_hand_to_hand(bool force) {
    // Only for two men on foot. Within reach the fight is queued at once, otherwise the man is
    // sent toward his opponent. False means neither happened and the caller drops the attack.
    soldier* t = g_soldiers[target_unit];
    if (!t || kind != 0 || rider || t->kind != 0 || t->rider) return false;
    if (t->state < kFit || t->state > kDown) return false;
    const float d = Distance3(position, t->position);
    if (d <= kMeleeReach) {
        // Changing stance takes a second, so the fight waits for it.
        int wait = 0;
        if (anim.stance != 2) {
            anim.change_stance(*this, 2);
            wait = 1000;
        }
        add_action(UNIT_ACT_H2H, -1, wait, 0);
        // A man who can still fight turns on his attacker. Clearing his delay lifts the refusal in
        // CannotStart. The target_unit test keeps the two from calling each other without end, as
        // each would otherwise set the other off again.
        if (t->fit_or_wounded() && !t->melee[0] && t->target_unit != index) {
            t->fire_delay = -1;
            t->fire_at_unit(index, 0);
        }
        melee[0] = 0;
        t->melee[0] = 0;
        return true;
    }
    if (d > kApproach && !force) return false;
    // Marks that the man is still closing in; it goes back to 0 when he is within reach.
    melee[0] = 1;
    anim.change_stance(*this, 2);
    clear_path();
    // He heads for a free spot near the halfway point: from x = 2 toward an opponent at x = 12 the
    // search starts at 7.
    float mid[3] = {(position[0] + t->position[0]) * 0.5f, (position[1] + t->position[1]) * 0.5f,
                    (position[2] + t->position[2]) * 0.5f};
    find_spot_near(mid, 2, threat_direction, 0, 2);
    place_at(mid);
    ReleaseCell(goal_cell, *this);
    add_action(UNIT_ACT_MOVE_AVG, -1, 1000, 0);
    return true;
}

// One blow. The result is true for a miss as well; false means the striker can no longer fight and
// has dropped his target.
bool soldier::melee_strike() {
    if (!fit_or_wounded() || (rider && !VehicleUsable(*this))) {
        clear_target();
        return false;
    }
    face_point(target_point, 0);
    // Skill 600 gives 0.6, and a close combat weapon in slot 1 or 2 adds 0.1 once, even if both
    // slots hold one. With accuracy 1.1 and no modifier the chance is 0.7 x 1.1 = 0.77.
    float chance = float(facts.skills[0]) * 0.001f;
    for (int slot = 1; slot <= 2; ++slot) {
        const int cc = weapon_word_of(get_weapon_row(slot), weapon_word::kCloseCombat);
        if (get_weapon_row(slot) >= 0 && (cc == 1 || cc == 3)) {
            chance += 0.1f;
            break;
        }
    }
    chance *= get_accuracy() + 0.1f * g_combat_modifier;
    if (combat::roll(DrawCounter::Second) <= chance) hit_target_unit();
    return true;
}

// Turns what carries the rider's weapon: the turret if the mount has a frame, the whole unit for a
// gun, or the hull for a hull weapon that cannot reach the target by itself.
void soldier::aim_vehicle_weapon() {
    vehicle* v = g_vehicles[vehicle_id];
    soldier* crew = v ? g_soldiers[v->crew_unit] : nullptr;
    const weapon_instance* w = g_weapon_instances[weapon_slots[0]];
    if (!crew || !w) return;
    const int code = w->mount * 4 + w->station;
    if (code < 0 || code >= vehicle::kStations) return;
    const bool framed = v->model.mounts[code].frame != nullptr;
    if (framed) crew->aim_turret(target_point, code);
    // Codes above 3 are on mounts other than the first, and the hull does not turn for those.
    if (code > 3) return;
    if (crew->kind == 1) {
        crew->face_point(target_point, 0);
        return;
    }
    // A hull gun: the vehicle turns for it, at once without a frame of its
    // own, else only once the point lies past the hull's traverse limit.
    if (v->main_mount != 0 || code != 0) return;
    if (!framed) {
        crew->face_point(target_point, 0);
        return;
    }
    const KitV3d to = {target_point[0] - v->position[0], 0.0f, target_point[2] - v->position[2]};
    // The difference is brought into half a turn either way, so the shorter side is used: 3.0
    // against -3.0 gives 6.0, which becomes about -0.28.
    float d = GetHeading(&to) - crew->heading;
    while (d > hgm::kPiF) d -= 2.0f * hgm::kPiF;
    while (d < -hgm::kPiF) d += 2.0f * hgm::kPiF;
    // Under about half a degree counts as already aimed.
    if (std::fabs(d) < 0.01f) return;
    const float degrees = d * 57.295776f;
    // Each side has its own limit in degrees. With 15 on the right, a point at 10 degrees is left
    // to the mount and one at 20 turns the vehicle.
    if ((degrees < 0.0f && -degrees >= float(v->traverse_limits[0])) ||
        (degrees > 0.0f && degrees >= float(v->traverse_limits[1])))
        crew->face_point(target_point, 0);
}

// Passes on the direction, hit value and cover stored when the attack began. A vehicle already
// destroyed takes no further rounds.
void soldier::hit_target_vehicle() {
    vehicle* v = g_vehicles[target_vehicle];
    if (!v || v->destroyed) return;
    const int k = std::max(forced_kind >= 0 ? forced_kind : ammo_kind, 0);
    v->take_round(target_vector, heading_to_target, k, hit_value, target_cover[1], this);
}

// ---------------------------------------------------------------------------
// Small queries

bool soldier::has_panzerfaust() const {
    // Looks in slots 1 and 2 for ids 12027 to 12029, a narrower range than AntiTankOnly uses. A
    // round in the weapon or a spare of any kind is enough.
    for (int slot = 1; slot <= 2; ++slot) {
        const weapon_instance* w = g_weapon_instances[weapon_slots[slot]];
        if (!w) continue;
        const int id = weapon_word_of(w->weapon_row, weapon_word::kId);
        if (id < 12027 || id > 12029) continue;
        bool rounds = (w->flags & kWeaponLoaded) != 0;
        for (int k = 0; k < kAmmoKinds && !rounds; ++k) rounds = ammo[slot][k] > 0;
        if (rounds) return true;
    }
    return false;
}

// Tests rounds and range only. The line of sight is not asked, so choose_kind3_weapon may still
// find nothing where this says yes.
bool soldier::can_fire_kind3_at(int d) const {
    for (int slot = 0; slot <= kGrenadeSlot; ++slot) {
        const int row = get_weapon_row(slot);
        if (row >= 0 && get_rounds(slot, 3) > 0 && InWeaponRange(row, 3, d)) return true;
    }
    return false;
}

bool soldier::get_team_weapon_flag() const {
    const ::team* t = g_teams[team];
    return t && t->armed;
}
