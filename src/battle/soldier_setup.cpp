// soldier_setup.cpp -- making a unit ready for a battle: its reset, its
// ammunition and weapons from its unit class and its side's supply, its
// skills, its body model, and what a survivor carries into the next battle.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "battle/bound_state.h"
#include "battle/options.h"
#include "battle/person_names.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "platform/msgbox.h"
#include "util/random_draws.h"

namespace {

void ReportNegativeClass(char which) {
    char text[128];
    std::snprintf(text, sizeof(text),
                  "soldier::scen_init_unit (%c) - facts.unit_class was less than zero! (used as an array index)", which);
    platform::ShowMessageBox(text, "FIX", platform::MsgBoxIcon::Error);
}

// The group type's quality (0..5) makes its men better or worse.
int QualityBonus(int group_index) {
    static constexpr int kBonus[6] = {-100, -50, 0, 25, 50, 75};
    const full_group* g = g_groups[group_index];
    if (!g || !group_type_table || g->type_row < 0 || g->type_row >= group_type_table->count) return 0;
    int quality = group_type_table->rows[g->type_row][group_word::kSkin];
    return quality >= 0 && quality <= 5 ? kBonus[quality] : 0;
}

bool ValidClassRow(int row) { return unit_class_table && row >= 0 && row < unit_class_table->count; }

}  // namespace

int supply_factor(int side) {
    if (!g_scenario || (side != 0 && side != 1)) return 900;
    switch (g_scenario->supply_status[side]) {
        case 0: return 1000;
        case 2: return 600;
        default: return 900;  // status 1, and any status the scenario file should not hold
    }
}

void soldier::reset_for_battle() {
    // No model, cell, action or schedule.
    model_index = 0;
    current_cell = occupied_cell = goal_cell = -1000;
    current_action = previous_action = UNIT_ACT_REST;
    schedule = schedule_step_index = previous_schedule = 0;
    engine_sound = 30;
    marker_on = 0;
    marker = -1;
    clear_actions();
    for (schedule_entry& e : schedule_queue) e = {-1, 0, {0.0f, 0.0f, 0.0f}};
    // The spot radius and the scenario's eye heights.
    spot_radius = 6;
    if (g_scenario) {
        for (int i = 0; i < 3; ++i) eye_heights[i] = g_scenario->eye_heights[i];
        vehicle_eye_height = g_scenario->eye_heights[3];
    }
    anim.pending_stance = -1;
    // Fit, upright, unseen and unhurt.
    life_phase = 1;
    life_phase_target = 4;
    state = kFit;
    morale_threshold = 500;
    morale_state = 2;
    for (int32_t& w : working) w = 0;
    danger = 0;
    cover[0] = cover[1] = 0;
    anim.stance = anim.previous_stance = 1;
    heading_sector = 0;
    threat_direction = 0.0f;
    deaths = 0;
    visible = shown = 1;
    spotted = 0;
    spot_timer = 0;
    path.clear();
    attackers = 0;
    attacker_flags[0] = attacker_flags[1] = 0;
    last_attacker = nullptr;
    attack_counter = 0;
    attackers_timer.interval = 120000;
    attackers_timer.Reset(battle_game_time());
    morale_timer.interval = 10000;
    morale_timer.Reset(battle_game_time());
    ammo_low = ammo_empty = 0;
    // Full pace, no target, no counts.
    anim.play_rate_a = anim.speed_scale = anim.max_speed_scale = 1.0f;
    // Only the crew of a gun sets its own speed factors: everyone else walks
    // at full pace (the first factor at 0 would end every walk at once).
    for (float& f : anim.speed_factors) f = 1.0f;
    rider = 0;
    melee[0] = melee[1] = melee[2] = 0;
    firing_slot = ammo_kind = target_unit = -1;
    for (float& p : target_point) p = -1.0f;
    anim.path_direction = 1;
    anim.next_group_direct = 0;
    for (auto& block : tick_counters)
        for (int32_t& c : block) c = 0;
    facts.model_class = 0;
    // Then the class's equipment.
    scen_init_unit();
}

void soldier::scen_init_unit() {
    // A vehicle unit's class field names a vehicle row: it takes the
    // first unit class.
    int row = is_vehicle_unit() ? 0 : facts.unit_class;
    bool valid = row >= 0;
    if (!valid) ReportNegativeClass('a');
    valid = valid && ValidClassRow(row);
    const int32_t* class_row = valid ? unit_class_table->class_rows[row] : nullptr;
    // No forced weapon yet.
    forced_slot = forced_kind = preferred_slot = -1;
    ammo_timer.interval = 0;
    ammo_timer.Reset(battle_game_time());
    // The first stance and area fire checks at random times.
    stance_timer.interval = counted_rand() % 5000;
    stance_timer.Reset(battle_game_time());
    area_fire_timer.interval = counted_rand() % 90000;
    area_fire_timer.Reset(battle_game_time());
    // Without a class row (reported above) the unit gets nothing.
    int supply = supply_factor(side);
    for (int slot = 0; slot < kAmmoSlots; ++slot) {
        for (int kind = 0; kind < 5; ++kind) {
            int a = class_row && !is_vehicle_unit() ? class_row[unit_word::kAmmo + 5 * slot + kind] : 0;
            if (a > 0) {
                int r1 = counted_rand();
                int r2 = counted_rand();
                // Table counts are outside input: a huge one saturates rather than overflow.
                int64_t scaled = (int64_t{a} * (supply + r2 % 200 - r1 % 200) + 500) / 1000;
                a = static_cast<int>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
            }
            initial_ammo[slot][kind] = ammo[slot][kind] = a;
            if (a != 0 && slot != kGrenadeSlot && firing_slot == -1) {
                preferred_slot = firing_slot = forced_slot = slot;
                ammo_kind = forced_kind = kind;
            }
        }
    }
    // Nothing carried.
    for (int i = 0; i < 5; ++i) carried[i] = 0;
    // The class's weapons.
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        weapon_slots[slot] = -1;
        if (row < 0) {
            ReportNegativeClass('b');
            continue;
        }
        int weapon = class_row ? class_row[unit_word::kWeapons + slot] : -1;
        if (weapon >= 0) weapon_slots[slot] = create_weapon_instance(weapon, slot, side, -1, -1, -1);
    }
    // Morale and the class's words.
    morale_copies[0] = morale_copies[1] = morale_base();
    setup_words[0] = 0;
    setup_words[1] = 1;
    if (class_row) {
        class_word16 = class_row[16];
        for (int i = 0; i < 3; ++i) {
            class_triples[0][i] = class_row[9 + i];
            class_triples[1][i] = class_row[12 + i];
        }
    }
    // The weapon class from them.
    set_initial_weapon_class();
}

int soldier::create_weapon_instance(int weapon_row, int slot, int side_of, int vehicle_of, int station, int mount) {
    return new_weapon_instance(weapon_row, {index, team, vehicle_of, station, mount, slot}, ammo[slot]);
}

void soldier::set_initial_weapon_class() {
    if (is_vehicle_unit()) return;
    const weapon_instance* first = nullptr;
    for (int slot = 0; slot < kWeaponSlots && !first; ++slot) first = g_weapon_instances[weapon_slots[slot]];
    // Any real instance decides, whatever its slot in the instance table.
    if (!first || first->weapon_row < 0) {
        weapon_class = 0;
        weapon_id = side == 1 ? 12001 : 1001;
        return;
    }
    weapon_class = weapon_word_of(first->weapon_row, weapon_word::kAnimClass);
    weapon_id = weapon_word_of(first->weapon_row, weapon_word::kId);
}

void soldier::roll_skills() {
    // The group's quality and the man's rank.
    int b = QualityBonus(group);
    // A rank from an outside table can be any value: the sums below are
    // taken wide and saturate, never wrap.
    const int64_t r = int64_t(facts.rank) * 20;
    // The class's base skills.
    if (ValidClassRow(facts.unit_class) && !is_vehicle_unit()) {
        const int32_t* row = unit_class_table->personal_rows[facts.unit_class];
        for (int i = 0; i < kSkills; ++i) facts.skills[i] = row[personal_word::kSkills + i];
    }
    // The options' fixed skills leave out the random spread only: rank
    // and quality still count.
    bool random = !(g_options && g_options->fixed_skills);
    for (int i = 0; i < kSkills; ++i) {
        int64_t change = r;
        if (random) {
            int r1 = counted_rand();
            int r2 = counted_rand();
            change += (r2 & 1) ? r1 % 150 : -(r1 % 150);
        }
        if (i == 1 || i == 2 || i == 3 || i == 6) change += b;
        const int64_t skill = int64_t(facts.skills[i]) + change;
        facts.skills[i] = int(std::clamp<int64_t>(skill, INT32_MIN, INT32_MAX));
    }
    morale_threshold = morale_copies[0] = morale_base();
}

void soldier::set_model_class() {
    if (is_vehicle_unit()) {
        facts.rank = 0;
        facts.model_class = -1;
    } else if (facts.rank == 7) {
        facts.model_class = 4;
    } else if (rider) {
        facts.model_class = facts.rank >= 5 ? 5 : 2;
    } else {
        facts.model_class = facts.rank >= 5 ? 1 : 0;
    }
}

void soldier::carry_over(const soldier* previous, bool keep_rank) {
    if (!previous || previous->is_vehicle_unit() || previous->state != kFit || previous->out_of_play) {
        make_recruit();
        return;
    }
    std::memcpy(facts.name, previous->facts.name, sizeof(facts.name));
    if (!keep_rank) facts.rank = previous->facts.rank;
    std::memcpy(facts.skills, previous->facts.skills, sizeof(facts.skills));
    std::memcpy(facts.counters, previous->facts.counters, sizeof(facts.counters));
    std::memcpy(facts.awards, previous->facts.awards, sizeof(facts.awards));
    state = kFit;
    out_of_play = 0;
}

void soldier::make_recruit() {
    reserved = 0;
    int row = unit_class_index_from_id(facts.class_id);
    if (row >= 0) std::memcpy(class_record, unit_class_table->class_rows[row], sizeof(class_record));
    // A recruit is a new man: he draws a man's name as one set up for a
    // battle does, not his role's ("MG 42 Schuetze 1") for the records.
    set_name(pick_person_name(side));
    roll_skills();
    std::memset(facts.counters, 0, sizeof(facts.counters));
    std::memset(facts.awards, 0, sizeof(facts.awards));
    state = kFit;
    out_of_play = 0;
}
