// unit_tick.cpp -- one unit's share of a game tick: its timers and idle
// schedule, its weapon class, the walking clip kept honest, the action
// step, the models and the movement, facing its target, a rider's gun and a
// vehicle's engine sound.
#include <chrono>
#include <cmath>

#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/unit_models.h"
#include "world/environment.h"
#include "world/sound_system.h"

namespace {

constexpr int kNoSound = 30;

bool ClockRuns() { return g_scenario && g_scenario->clock_running && unit_tick_ms() > 0; }

bool InFitToDown(const soldier* u) { return u && u->state >= kFit && u->state <= kDown; }

// Relative clip numbers of the walking clips.
bool WalkingClip(int c) { return c == 2 || c == 15 || c == 19 || c == 25 || (c >= 138 && c <= 143); }

AnimationTimer g_animation_timer = nullptr;

}  // namespace

void set_animation_timer(AnimationTimer timer) { g_animation_timer = timer; }

void unit_tick(soldier& u, const BattleTurn& now) {
    // Units out of the battle do nothing.
    if (u.life_phase > 2) return;
    // Timers, burst ends and reports.
    u.update_timers(now.game_time_ms);
    // The weapon class of a man on foot.
    if (u.kind == 0 && !u.rider) u.refresh_weapon_class();
    // The move clip.
    u.check_move_clip();
    // The action queue.
    u.step_actions();
    // The animation for the action.
    u.choose_action_animation();
    // The animation, timed when asked.
    if (g_animation_timer) {
        const auto t0 = std::chrono::steady_clock::now();
        u.update_animation();
        g_animation_timer(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    } else {
        u.update_animation();
    }
    // Turning toward the target.
    u.face_target();
    // Seen or hidden.
    u.update_visibility();
    // A rider's weapons.
    if (u.rider) u.rider_fire();
    // The shot at the clip's fire frame.
    if (u.fire_frame) u.check_fire_frame();
    // A vehicle's engine.
    if (u.kind == 2) u.update_engine_sound();
}

void soldier::update_timers(uint32_t now_ms) {
    if (!ClockRuns()) return;
    // The idle schedule.
    advance_schedule();
    // A burst at a target that is gone ends.
    if (firing && target_unit >= 0 && target_unit < kBattleRecords) {
        soldier* t = g_soldiers[target_unit];
        if (!InFitToDown(t) || t->out_of_play) {
            end_burst_at_unit();
            if (t && last_attacker == t) last_attacker = nullptr;
            target_unit = -1;
        }
    }
    // The fire delay runs down.
    if (fire_delay >= -999999) fire_delay -= unit_tick_ms();
    // Reports only for a unit under its group's control.
    if (actions[0].code != UNIT_ACT_GROUP) return;
    // Fired at on the move with nothing to shoot back at.
    if (turning_or_moving() && attackers > 0 && target_unit < 0) {
        report_event(1);
        if (!last_attacker || !last_attacker->fit_or_wounded()) {
            last_attacker = nullptr;
            attackers = 0;
            attackers_timer.interval = 120000;
            attackers_timer.Reset(now_ms);
            return;
        }
    }
    // Fired at while not fighting back.
    if (current_action == UNIT_ACT_AIM || current_action == UNIT_ACT_FIRE || current_action == UNIT_ACT_MOVE_AVG ||
        current_action == UNIT_ACT_H2H)
        return;
    if (target_unit < 0 && attackers > 0) report_event(1);
}

void soldier::refresh_weapon_class() {
    int slot;
    if (forced_slot >= 0) {
        slot = forced_slot;
    } else if (firing) {
        if (firing_slot < 0) return;
        slot = firing_slot;
    } else if (preferred_slot >= 0) {
        slot = preferred_slot;
    } else {
        slot = 1;
        for (int s = 0; s < kWeaponSlots; ++s) {
            if (g_weapon_instances[weapon_slots[s]]) {
                slot = s;
                break;
            }
        }
    }
    if (slot == kGrenadeSlot || slot == kGrenadeSlot + 1) return;
    const int row = get_weapon_row(slot);
    if (row < 0) return;
    const int id = weapon_word_of(row, weapon_word::kId);
    // The panzerfausts keep the set of the weapon carried beside them.
    if (id >= 12027 && id <= 12029) return;
    weapon_class = weapon_word_of(row, weapon_word::kAnimClass);
    weapon_id = id;
}

void soldier::check_move_clip() {
    if (life_phase >= 3 || rider || !ClockRuns() || has_action(UNIT_ACT_FIRE)) return;
    const int c = anim.current_clip - get_animation_base();
    if (WalkingClip(c) && (!path.spline || anim.speed_factors[0] == 0.0f)) add_action(UNIT_ACT_REST, -1, 0, 0);
    const bool move_ahead = current_action == UNIT_ACT_MOVE_AVG || actions[0].code == UNIT_ACT_MOVE_AVG ||
                            actions[1].code == UNIT_ACT_MOVE_AVG;
    if (shown_clip_stride(*this) != 0.0f && !path.spline && !move_ahead) {
        const float dx = move_goal[0] - position[0], dy = move_goal[1] - position[1], dz = move_goal[2] - position[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > 3.0f) add_action(UNIT_ACT_MOVE_AVG, -1, 1000, 0);
    }
}

void soldier::face_target() {
    if (current_action == UNIT_ACT_MOVE_AVG || current_action == UNIT_ACT_TURN) return;
    if (const soldier* t = g_soldiers[target_unit]) {
        face_point(t->position, 0);
    } else if (target_point[0] == -1.0f && attackers > 0 && last_attacker) {
        face_point(last_attacker->position, 100);
    }
}

void soldier::rider_fire() {
    if (!fit_or_wounded() || !firing) return;
    const vehicle* v = g_vehicles[vehicle_id];
    if (!v || v->abandoned || v->destroyed) return;
    const int row = get_weapon_row(0);
    if (row < 0 || !weapon_table || row >= weapon_table->count || !g_weapon_instances[weapon_slots[0]]) return;
    // The weapon must bear on the target.
    if (!v->weapon_can_bear(heading_to_target, weapon_slots[0])) return;
    // The hull and turret machine guns fire at once.
    if (weapon_slots[0] != v->main_gun()) {
        fire_shot();
        return;
    }
    // The main gun waits for its unit's fire clip; a shot gives it one.
    soldier* crew = g_soldiers[v->crew_unit];
    if (!crew || crew->current_action == UNIT_ACT_FIRE || crew->find_action(UNIT_ACT_FIRE) >= 0) return;
    const int counted = shot_counter;
    if (!fire_shot()) return;
    crew->add_action(UNIT_ACT_FIRE, -1, get_attack_delay(), 0);
    if (shot_counter == counted) {
        // Launched, heard and counted at the unit's fire frame.
        fire_frame = 1;
    } else if (firing && shot_counter >= burst) {
        shot_counter = 0;
        if (target_unit >= 0) end_burst_at_unit();
        else end_burst();
    }
}

void soldier::update_engine_sound() {
    EnvironmentHandles handles;
    SoundSystemClass* sound = GetEnvironmentHandles(&handles) ? handles.sound : nullptr;
    if (!sound || !g_scenario || !g_scenario->clock_running || !g_options || !g_options->sound_on) return;
    const vehicle* v = own_vehicle();
    const KitV3d eye = EnvironmentCameraPosition();
    const int d = std::max(int(std::fabs(position[0] - eye.x)), int(std::fabs(position[2] - eye.z)));
    const bool runs = v && !v->immobilised && !v->abandoned && !v->destroyed;
    if (runs && d <= 400 / (g_scenario->vehicle_count + 1)) {
        const full_group* g = g_groups[group];
        int type_class = -1;
        if (g && group_type_table && g->type_row >= 0 && g->type_row < group_type_table->count)
            type_class = group_type_table->rows[g->type_row][group_word::kTypeClass];
        int id = type_class == 8 || type_class == 9 ? 607 : 605;
        if (turning_or_moving()) --id;
        if (engine_sound != kNoSound && engine_sound_id == id && sound->IsSoundPlaying(engine_sound)) {
            sound->UpdateSound(engine_sound, position, true);
            return;
        }
        if (engine_sound != kNoSound) sound->StopSound(engine_sound);
        engine_sound = sound->PlayNumberedSound(id, position, true, true);
        engine_sound_id = id;
        return;
    }
    if (engine_sound != kNoSound) sound->StopSound(engine_sound);
    engine_sound = kNoSound;
    engine_sound_id = 0;
}
