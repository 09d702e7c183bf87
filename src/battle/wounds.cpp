// wounds.cpp -- hits, wounds, blasts, ground fire and burning ground.
#include "battle/wounds.h"

#include <algorithm>

#include "battle/bound_state.h"
#include "battle/combat_local.h"
#include "battle/decisions.h"
#include "battle/fires.h"
#include "battle/influence.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "world/math_helpers.h"

namespace {

// Cumulative thresholds out of 1000 by armour index + 3 x ring.
constexpr int kSeverity[9][4] = {
    {500, 700, 900, 1000}, {500, 800, 950, 1000}, {500, 900, 975, 1000},
    {0, 100, 400, 1000},   {0, 400, 700, 1000},   {0, 600, 900, 1000},
    {0, 50, 200, 1000},    {0, 100, 500, 1000},   {0, 200, 700, 1000},
};

// Column of the armour and severity tables. Any location but 2 and 4 counts as the body, also the
// 0 that burning ground passes.
int ArmourIndex(int location) { return location == 2 ? 0 : location == 4 ? 2 : 1; }

constexpr int kWoundGroup = 204;
constexpr int kInsertActionGroup = 206;

}  // namespace

// One draw: 10 in 100 hit location 2, 60 location 3 and 30 location 4.
int roll_hit_location() {
    const int r = counted_rand(DrawCounter::First) % 1000;
    return r < 100 ? 2 : r < 700 ? 3 : 4;
}

bool penetration_fails(int protection, int hit) {
    // Protection must be above 0, since it divides. The two branches meet at 1 when hit equals
    // protection. Against protection 100, a hit of 50 compares 0 with the roll, 100 compares 0.5
    // and 200 compares 1.0, so a stronger hit is stopped less often.
    const float f = hit >= protection ? float(hit) / float(protection) : 2.0f * float(hit) / float(protection) - 1.0f;
    return f * 0.5f < combat::roll(DrawCounter::Second);
}

int roll_wound_severity(int location, int ring) {
    const int row = ArmourIndex(location) + 3 * std::clamp(ring, 0, 2);
    const int r = counted_rand(DrawCounter::First) % 1000;
    // Takes the first threshold above r. Location 2 in ring 2 uses row 6, {0, 50, 200, 1000}: r =
    // 120 passes 0 and 50 and stops at 200, severity 2. The last column is 1000, so a severity is
    // found within the loop. Rows 3 to 8 start with 0, so only ring 0 can give severity 0.
    for (int s = 0; s < 4; ++s)
        if (kSeverity[row][s] > r) return s;
    return 3;
}

// Whole-number thirds: for radius 10, distances up to 3 give ring 2, up to 6 ring 1, and beyond
// that ring 0.
int blast_ring(int d, int radius) { return d <= radius / 3 ? 2 : d <= 2 * radius / 3 ? 1 : 0; }

// The penetration roll is drawn only when there is protection to test. A draw on the early returns
// would shift the later results of that counter.
bool soldier::armour_stops(int location, int hit, int cover_value) {
    const int armour = facts.armour[ArmourIndex(location)];
    if (armour < 1 && cover_value < 1) return false;
    // Protection that adds up to nothing stops nothing, without a roll.
    const int protection = armour + cover_value;
    if (protection <= 0) return false;
    return penetration_fails(protection, hit);
}

// target_unit must be a valid index into g_soldiers; an empty slot there ends the call before any
// draw.
void soldier::hit_target_unit() {
    soldier* victim = g_soldiers[target_unit];
    if (!victim) return;
    const int location = roll_hit_location();
    if (victim->armour_stops(location, hit_value, target_cover[1])) return;
    victim->take_wound(location, roll_wound_severity(location, 1), this);
}

// Gives the outcome take_wound acts on: 0 nothing, 1 wounded, 2 down, 3 dead. Wounds add up
// through the state: severity 1 wounds a fit man, puts a wounded one down and finishes one who is
// down.
int soldier::wound_effect(int severity) const {
    switch (severity) {
        case 1: return state == kFit ? 1 : state == kWounded ? 2 : 3;
        case 2: return state == kWounded || state == kDown ? 3 : 2;
        case 3: return 3;
        default: return 0;
    }
}

// Hits on the man's own side are not credited.
void soldier::count_kill_of(const soldier& victim) {
    if (victim.side != side) ++facts.counters[victim.facts.rank < 5 ? kSoldierKills : kOfficerKills];
}

int soldier::take_wound(int location, int severity, soldier* attacker) {
    (void)location;
    // Worked out before anything changes, because it reads the state that the branches below
    // overwrite.
    const int e = wound_effect(severity);
    if (e == 1) {
        ++wounds;
        state = kWounded;
        anim.insert_clip = kWoundGroup;
        add_action(UNIT_ACT_GROUP, kInsertActionGroup, -10, 0);
        play_kind_at(kWoundedCry, side, position);
        const full_group* g = g_groups[group];
        // Raises morale_state by 2, at most to 6, except when the group's orders are in state 2. A
        // man without a group is always affected.
        if (!g || g->orders.state != 2) set_morale_state(std::min(morale_state + 2, 6));
        report_event(4);
    } else if (e == 2) {
        kill();
        // Written after kill(), so kDown is the state that stands. Going down credits no kill and
        // reports no casualty to the influence map; that comes if a later wound gives outcome 3.
        state = kDown;
        life_phase_target = 3;
        play_kind_at(kDeathCry, side, position);
        set_morale_state(6);
        report_event(6);
    } else if (e == 3) {
        if (attacker) attacker->count_kill_of(*this);
        influence_casualty(*this);
        kill();
        life_phase_target = 4;
        set_morale_state(6);
        report_event(6);
    }
    // Counted for the attacker's side, and only against the other side. Wounds without an
    // attacker, such as burning ground, are counted below by the victim's side.
    if (e != 0 && attacker && (attacker->side == 0 || attacker->side == 1) && attacker->side != side)
        ++decision_counts().hits[attacker->side];
    if (e != 0 && !attacker && (side == 0 || side == 1)) ++decision_counts().hits_by_none[side];
    if (e != 0 && kind == 0 && !rider) {
        weapon_instance* tanks = nullptr;
        for (int slot : {0, 1}) {
            weapon_instance* w = g_weapon_instances[weapon_slots[slot]];
            if (w && combat::flame_weapon(weapon_word_of(w->weapon_row, weapon_word::kId))) {
                tanks = w;
                break;
            }
        }
        // The draw comes before the kWeaponOut test, so a carrier whose tanks are already gone
        // still uses up a number. Swapping the tests would change the sequence of all later draws.
        if (tanks && counted_rand(DrawCounter::First) % 1000 < 500 && !(tanks->flags & kWeaponOut)) {
            // Starts and ends at the man's own position, as kind 4, and is credited to the
            // attacker if there is one. The flag set next keeps the same tanks from going up
            // twice.
            projectile(tanks->weapon_row, position, position, 4, false, attacker ? attacker->index : -1);
            tanks->flags = uint8_t(tanks->flags | kWeaponOut);
        }
    }
    return e;
}

void apply_blast(const float point[3], int shooter, int row, int kind) {
    const int R = kind >= 0 && kind < kAmmoKinds ? weapon_word_of(row, weapon_word::kBlastRadius + kind) : 0;
    for (int i = 0; i < kBattleRecords; ++i) {
        soldier* u = g_soldiers[i];
        if (!u || u->rider || u->state < kFit || u->state > kDown) continue;
        const int d = xz_distance(u->position, point);
        // Units out to twice the radius are told of the blast, but only those strictly inside the
        // radius are hurt. With a radius of 0 nobody is, and only the ground fire is left to try.
        if (d < 2 * R) u->report_event(1);
        if (d >= R) continue;
        if (u->is_crew()) {
            vehicle* v = u->own_vehicle();
            if (!v || v->destroyed) continue;
            const float direction[3] = {v->position[0] - point[0], v->position[1] - point[1], v->position[2] - point[2]};
            const KitV3d dv = {direction[0], direction[1], direction[2]};
            // The vehicle takes the round along the line from the burst to itself, as kind 1
            // whatever kind burst, at the blast effect for the crew unit's distance.
            v->take_round(direction, GetHeading(&dv), 1, weapon_blast_effect(row, kind, d),
                          combat::vehicle_cover(u->current_cell), g_soldiers[shooter]);
            continue;
        }
        // Two ring scales work side by side: this one picks the severity row, while
        // weapon_blast_effect picks the hit value. At R = 12 and d = 2 the man is in severity ring
        // 2 and effect ring 0, the innermost of each.
        const int ring = blast_ring(d, R);
        const int location = roll_hit_location();
        if (u->armour_stops(location, weapon_blast_effect(row, kind, d), u->cover[1])) continue;
        u->take_wound(location, roll_wound_severity(location, ring), g_soldiers[shooter]);
    }
    start_ground_fire(point, row, kind);
}

bool start_ground_fire(const float point[3], int row, int kind) {
    const int id = weapon_word_of(row, weapon_word::kId);
    const int R = kind >= 0 && kind < kAmmoKinds ? weapon_word_of(row, weapon_word::kBlastRadius + kind) : 0;
    int chance = 0;
    // The first matching case sets the chance per cell, out of 1000. A round that fits none
    // returns before any draw.
    if (combat::flame_weapon(id) || id == 1002 || id == 12002) chance = 800;
    else if (kind == 3 && weapon_word_of(row, weapon_word::kIncendiary) != 0) chance = 400;
    else if (R > 0) chance = 200;
    else return false;
    if (!g_map_grid) return false;
    // Half-width of the tested square in cells, each division cutting to a whole number: R = 30
    // gives 10 * 10 / 25 = 4, a square of 9 x 9 cells. Below R = 9 it is 0 and only the cell under
    // the point is tested.
    const int n = (R / 3) * 10 / 25;
    const int cx = g_map_grid->column_of(point[0]), cz = g_map_grid->row_of(point[2]);
    int tested = 0, candidates = 0;
    auto test = [&](int x, int z) {
        ++tested;
        const uint32_t word = g_map_grid->word(x, z);
        const int32_t* t = combat::terrain_row(g_map_grid->index(x, z));
        // Drawn for each tested cell, flammable or not, so the number of draws depends on the
        // square and the map's edge, not on the terrain.
        const int r = counted_rand(DrawCounter::First) % 1000;
        const bool flammable = t && (t[terrain_word::kFlags] & terrain_word::kFlammable);
        if (flammable && !(word & cell_bits::kBurning) && r < chance) ++candidates;
    };
    if (n < 1) {
        if (g_map_grid->contains(cx, cz)) test(cx, cz);
    } else {
        // Cells cut off by the map's edge are not tested, so they don't count against the fire.
        const int x0 = std::max(cx - n, 0), x1 = std::min(cx + n, g_map_grid->x_count - 1);
        const int z0 = std::max(cz - n, 0), z1 = std::min(cz + n, g_map_grid->z_count - 1);
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) test(x, z);
    }
    // At least a third of the tested cells must catch: of 81, 27 are enough and 26 are not. The
    // test for 0 is needed because 0 > 0 is false, and a square wholly off the map would otherwise
    // burn.
    if (tested == 0 || tested > 3 * candidates) return false;
    // The ground catches: smoke and a fire over it. The fire burns its cells,
    // and what stands in them, as it starts.
    // A whole third, as the cells' count above.
    const float third = float(R / 3);
    const float start = 0.5f * third + 1.5f, end = third + 5.0f;
    BattleFires& fires = battle_fires();
    fires.AddSmoke(40, point[0], point[1], point[2], 60.0f, 40, start, end, smoke::kBrown);
    fires.AddSmoke(15, point[0], point[1], point[2], 60.0f, 15, start, end, smoke::kFire);
    return true;
}

void apply_fire_damage(const float point[3], float radius) {
    if (!g_scenario) return;
    // Units of kind 1 are reached from farther out than the rest: a radius of 4.6 gives r1 = 5 and
    // r3 = 7, and the distance must be below the limit.
    const int r1 = int(radius + 0.5f), r3 = int(radius + 3.0f);
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        if (u->state < kFit || u->state > kDown || u->rider) continue;
        const int d = xz_distance(u->position, point);
        if (u->kind == 0) {
            // Severity 3 kills in any state, with no armour roll and no draw for location or
            // severity.
            if (d < r1) u->take_wound(0, 3, nullptr);
        } else if ((u->kind == 2 && d < r1) || (u->kind == 1 && d < r3)) {
            // The vehicle burns out with its crew.
            vehicle* v = u->own_vehicle();
            if (v && !v->destroyed) v->apply_hit(5, 3, 4, 10, nullptr);
        }
    }
}

bool resolve_support_round(int row, int kind, const float point[3], soldier* target) {
    if (target) {
        if (target->rider) return false;
        // The hit value is read at a fixed distance of 500, wherever the round came from; it is 0
        // if the kind's range does not include 500.
        const int hit = weapon_band_value(row, kind, 500);
        const int32_t* t = combat::terrain_row(target->current_cell);
        const int cover_value = t ? t[terrain_word::kCover + 3] : 0;
        if (target->kind == 0) {
            const int location = roll_hit_location();
            if (!target->armour_stops(location, hit, cover_value))
                target->take_wound(location, roll_wound_severity(location, 1), nullptr);
        } else {
            vehicle* v = g_vehicles[target->vehicle_index];
            if (!v) return false;
            // Straight down: always the top.
            const float down[3] = {0.0f, -50.0f, 0.0f};
            v->take_round(down, 0.0f, kind, hit, cover_value, nullptr);
        }
    }
    const int R = kind >= 0 && kind < kAmmoKinds ? weapon_word_of(row, weapon_word::kBlastRadius + kind) : 0;
    // This part runs with or without a target. A round without a blast radius only suppresses
    // around the point; one with a radius is sent as a projectile from 1 unit above it.
    if (R < 1) {
        influence_fire(point, weapon_suppression(row, kind), weapon_word_of(row, weapon_word::kSuppressionRadius));
    } else {
        const float above[3] = {point[0], point[1] + 1.0f, point[2]};
        projectile(row, above, point, kind, false, -1);
    }
    return true;
}
