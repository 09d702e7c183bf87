// vehicle_hits.cpp -- a round meets a vehicle: where it strikes, whether the
// armour holds, and what it does to the crew, the stations and the vehicle.
#include <algorithm>
#include <cmath>

#include "battle/bound_state.h"
#include "battle/influence.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "util/random_draws.h"
#include "world/environment.h"
#include "world/sound_system.h"

namespace {

// The weapon row whose round is a vehicle blowing up.
constexpr int kExplosionRow = 4;

// Cumulative thresholds out of 1000 of the crew codes 0..4 and the damage
// codes 0..10 of a penetrating hit, by location; 0 never matches.
constexpr int kCrewThresholds[6][5] = {
    {100, 500, 800, 900, 1000}, {750, 900, 1000, 0, 0},   {100, 500, 650, 750, 1000},
    {100, 650, 800, 900, 1000}, {400, 700, 900, 1000, 0}, {0, 0, 0, 0, 1000},
};
constexpr int kDamageThresholds[6][11] = {
    {200, 300, 450, 500, 550, 0, 0, 0, 0, 700, 1000}, {100, 0, 0, 0, 0, 0, 0, 0, 0, 750, 1000},
    {100, 200, 350, 400, 450, 500, 0, 0, 0, 700, 1000}, {150, 0, 0, 0, 0, 400, 700, 800, 900, 0, 1000},
    {300, 0, 400, 0, 0, 0, 0, 0, 0, 700, 1000},         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000},
};
// Sounds by family (first, second, third): a station hit, immobilised,
// knocked out.
constexpr int kStationSound[3] = {9, 25, 20};
constexpr int kImmobileSound[3] = {8, 24, 20};
constexpr int kKnockOutSound[3] = {10, 26, 21};
constexpr int kHatchSound = 704;  // hatches opened or closed

float Roll(DrawCounter c) { return float(counted_rand(c) % 1000) * 0.001f; }

// Sounds are this machine's alone: nothing here decides anything.
void PlaySound(int number, const float at[3]) {
    EnvironmentHandles handles;
    SoundSystemClass* sound = GetEnvironmentHandles(&handles) ? handles.sound : nullptr;
    if (sound) sound->PlayNumberedSound(number, at, false, false);
}

void PlayAtCamera(int number) {
    const KitV3d eye = EnvironmentCameraPosition();
    const float at[3] = {eye.x, eye.y, eye.z};
    PlaySound(number, at);
}

int LocationArmour(const int32_t* row, int location, int aspect) {
    const int a = std::clamp(aspect, 0, 3);
    switch (location) {
        case 0: return row[vehicle_word::kArmour0 + a];
        case 1: return row[vehicle_word::kArmour1];
        case 2: return row[vehicle_word::kArmour2 + a];
        case 3: return row[vehicle_word::kArmour3 + a];
        case 4: return row[vehicle_word::kArmour4];
        default: return row[vehicle_word::kArmour5];
    }
}

// Turns the heading difference into [0, pi]: which end of the hull faces
// the round does not depend on where the headings cross 0.
float FoldedDifference(float a, float b) {
    float d = std::fabs(a - b);
    while (d >= hgm::kTwoPiF) d -= hgm::kTwoPiF;
    return d > hgm::kPiF ? hgm::kTwoPiF - d : d;
}

// Protection against a hit value: true when the round is stopped.
bool PenetrationFails(int protection, int hit_value) {
    // No armour and no cover: nothing to stop it, and no draw.
    if (protection <= 0) return false;
    const float p = float(protection);
    const float h = float(hit_value);
    const float f = hit_value >= protection ? h / p : 2.0f * h / p - 1.0f;
    return f * 0.5f < Roll(DrawCounter::Second);
}

void KillUnit(soldier& u) {
    u.state = kDead;
    ++u.deaths;
}

}  // namespace

// The weights come from an outside table and can be any value: summed wide,
// the total saturates instead of wrapping.
int vehicle_location_total(const int32_t* row, int aspect) {
    int64_t total = row[vehicle_word::kCommonWeight];
    if (aspect == 3) {
        for (int i = 0; i < 3; ++i) total += row[vehicle_word::kTopWeights + i];
    } else {
        const int set = aspect == 1 ? vehicle_word::kSideWeights : vehicle_word::kFrontWeights;
        for (int i = 0; i < 5; ++i) total += row[set + i];
    }
    return int(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void vehicle::hit_location(const float direction[3], float heading_of, int* location, int* aspect) const {
    // From above: a chance that grows with the height the round comes from.
    int a;
    if (Roll(DrawCounter::Second) < (-direction[1] - 10.0f) * 0.025f) {
        a = 3;
    } else {
        // Else front, side or rear by the way the vehicle faces.
        const float r2 = Roll(DrawCounter::Second);
        const soldier* crew = g_soldiers[crew_unit];
        const float own = crew ? crew->heading : 0.0f;
        const float c = std::fabs(hgm::cos(heading_of - own));
        if (c <= r2) a = 1;
        else a = FoldedDifference(heading_of, own) >= hgm::kPiF * 0.5f ? 0 : 2;
    }
    *aspect = a;
    // A row without weights for the aspect has only the catch-all location.
    const int total = vehicle_location_total(class_row, a);
    if (total <= 0) {
        *location = 5;
        return;
    }
    const int x = counted_rand(DrawCounter::First) % total;
    int64_t sum = 0;
    if (a == 3) {
        const int order[3] = {0, 3, 2};
        for (int i = 0; i < 3; ++i) {
            sum += class_row[vehicle_word::kTopWeights + i];
            if (x < sum) {
                *location = order[i];
                return;
            }
        }
        *location = 5;
        return;
    }
    const int set = a == 1 ? vehicle_word::kSideWeights : vehicle_word::kFrontWeights;
    for (int i = 0; i < 5; ++i) {
        sum += class_row[set + i];
        if (x < sum) {
            *location = i;
            return;
        }
    }
    *location = 5;
}

bool vehicle::armour_holds(int location, int aspect, int ammo_kind, int hit_value, int cover) const {
    bool holds;
    if (ammo_kind == 2 && location == 4) {
        holds = true;
    } else {
        holds = PenetrationFails(LocationArmour(class_row, location, aspect) + cover, hit_value);
    }
    if (holds) {
        if (const full_group* g = g_groups[group]) PlaySound(hit_value < 21 ? 705 : 703, g->centre);
    }
    return holds;
}

int vehicle::non_penetration_code(int location, int aspect) const {
    (void)aspect;
    const int resistance = class_row[vehicle_word::kResistance + std::clamp(location, 0, 5)];
    if (counted_rand(DrawCounter::First) % 100 < resistance) return 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (counted_rand(DrawCounter::First) % 100 < 30) ++count;
    if (kind == 1) return count >= 2 ? 4 : 0;
    return count;
}

int vehicle_crew_code(int location, int draw) {
    const int l = std::clamp(location, 0, 5);
    for (int i = 0; i < 5; ++i)
        if (draw < kCrewThresholds[l][i]) return i;
    return 0;
}

int vehicle_damage_code(int location, int draw) {
    const int l = std::clamp(location, 0, 5);
    for (int i = 0; i < 11; ++i)
        if (draw < kDamageThresholds[l][i]) return i;
    return 0;
}

void vehicle::penetration_codes(int location, int aspect, int* crew_code, int* damage_code) const {
    (void)aspect;
    int crew = vehicle_crew_code(location, counted_rand(DrawCounter::First) % 1000);
    // A gun's crew stands or falls together.
    if (kind == 1) crew = crew >= 2 ? 4 : 0;
    *crew_code = crew;
    *damage_code = vehicle_damage_code(location, counted_rand(DrawCounter::First) % 1000);
}

void vehicle::apply_hit(int location, int aspect, int crew_code, int damage_code, soldier* shooter) {
    (void)location;
    (void)aspect;
    const int crew_in = crew_code;
    const int damage_in = damage_code;
    bool explode = true;
    bool leave = false;
    bool changed = false;
    // Crew losses: all of them knock the vehicle out; some make a tank's crew leave.
    if (crew_count > 0 && crew_code >= 1) {
        if (crew_code == 4 || crew_code >= crew_count) {
            kill_crew(shooter);
            damage_code = 10;
            explode = false;
        } else {
            for (int i = 0; i < crew_code; ++i) kill_crewman(counted_rand(DrawCounter::First) % crew_count, shooter);
            leave = kind == 2;
        }
        changed = true;
    }
    // The damage: a station, the tracks, or the whole vehicle.
    if (damage_code >= 1 && damage_code <= 4) {
        hit_station(0, damage_code - 1);
        changed = true;
    } else if (damage_code >= 5 && damage_code <= 8) {
        hit_station(1, damage_code - 5);
        changed = true;
    } else if (damage_code == 9) {
        immobilise();
    } else if (damage_code == 10) {
        if (soldier* crew = g_soldiers[crew_unit]) KillUnit(*crew);
        knock_out(shooter, explode);
        changed = true;
    }
    // The crew leaves or takes its stations again.
    if (leave) {
        abandon();
        assign_crew();
    } else if (changed) {
        assign_crew();
    }
    // The group counts again.
    if (crew_in != 0 || damage_in != 0) {
        if (full_group* g = g_groups[group]) g->recount();
    }
}

void vehicle::take_round(const float direction[3], float heading_of, int ammo_kind, int hit_value, int cover,
                         soldier* shooter) {
    int location = 5, aspect = 0;
    hit_location(direction, heading_of, &location, &aspect);
    int crew = 0, damage = 0;
    if (armour_holds(location, aspect, ammo_kind, hit_value, cover)) crew = non_penetration_code(location, aspect);
    else penetration_codes(location, aspect, &crew, &damage);
    apply_hit(location, aspect, crew, damage, shooter);
}

bool vehicle::kill_crewman(int which, soldier* shooter) {
    (void)which;
    const full_group* g = g_groups[group];
    if (!g) return false;
    soldier* u = g->first_unit;
    if (u && u->is_vehicle_unit()) u = u->next(kGroupLink);
    // The first fit man of the crew: the dead are not killed twice.
    while (u && !(u->rider && u->fit_or_wounded())) u = u->next(kGroupLink);
    if (!u) return false;
    if (shooter) shooter->count_kill_of(*u);
    KillUnit(*u);
    --crew_count;
    u->morale_state = 6;
    return true;
}

bool vehicle::kill_crew(soldier* shooter) {
    bool all = true;
    while (crew_count > 0) {
        if (!kill_crewman(0, shooter)) {
            all = false;
            break;
        }
    }
    return all;
}

bool vehicle::hit_station(int mount, int station) {
    damaged = 1;
    if (mount < 0 || mount > 1 || station < 0 || station > 3) return false;
    weapon_instance* w = g_weapon_instances[station_weapon(mount, station)];
    if (!w) return false;
    station_out[mount * 4 + station] = 1;
    w->flags |= kWeaponOut;
    const int f = family();
    if (f >= 0) PlayAtCamera(kStationSound[f]);
    return true;
}

bool vehicle::immobilise() {
    if (!immobilised) {
        if (soldier* crew = g_soldiers[crew_unit]) crew->immobilised();
    }
    damaged = 1;
    immobilised = 1;
    const int f = family();
    if (f >= 0) PlayAtCamera(kImmobileSound[f]);
    return true;
}

bool vehicle::knock_out(soldier* shooter, bool explode) {
    damaged = immobilised = destroyed = 1;
    soldier* crew = g_soldiers[crew_unit];
    if (!crew) return false;
    influence_vehicle_loss(*this);
    if (full_group* g = g_groups[group]) g->eliminate();
    const int f = family();
    if (f < 0) return false;
    if (shooter && shooter->side != side) ++shooter->facts.counters[kVehicleKills1 + f];
    PlayAtCamera(kKnockOutSound[f]);
    if (explode) {
        // The vehicle blows up: a round of the explosion row (row 4), kind 1,
        // unseen and nobody's, bursts where it stands.
        if (weapon_table && weapon_table->count > kExplosionRow) {
            projectile(kExplosionRow, position, position, 1, false, -1);
        } else {
            platform::DebugPrintf("vehicle::knock_out() - No weapon row %d for the explosion.\n", kExplosionRow);
        }
    }
    return true;
}

bool vehicle::abandon() {
    soldier* crew = g_soldiers[crew_unit];
    if (!abandoned && crew) crew->bail_out();
    damaged = abandoned = 1;
    if (crew) crew->state = kDown;
    influence_vehicle_loss(*this);
    if (full_group* g = g_groups[group]) {
        g->out_state = 3;
        g->for_each_unit([](soldier& u) {
            if (u.kind == 0 && u.fit_or_wounded()) u.morale_state = 6;
        });
    }
    return true;
}

bool vehicle::is_out() const {
    const full_group* g = g_groups[group];
    if (g && g->out_state == 2) return true;
    const soldier* crew = g_soldiers[crew_unit];
    return crew && crew->out_of_play;
}

bool vehicle::set_opened_up(bool open) {
    if (opened_up == uint8_t(open)) return false;
    opened_up = uint8_t(open);
    if (const soldier* u = g_soldiers[crew_unit]) PlaySound(kHatchSound, u->position);
    return true;
}
