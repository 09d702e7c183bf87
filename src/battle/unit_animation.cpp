// unit_animation.cpp -- a unit's animation each tick: clip time by the tick
// or by the distance walked, the hierarchies, blends over skipped
// transitions, the muzzle and the weapon's event frame, clip ends, crowded
// cells, the vault over a low wall and the walk along the path spline.
#include <cmath>

#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/map_grid.h"
#include "battle/movement.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/unit_animation_local.h"
#include "battle/unit_models.h"
#include "battle/view_link.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/kit/spline.h"
#include "platform/mathf.h"
#include "util/random_draws.h"
#include "util/small_utils.h"
#include "world/collideable.h"
#include "world/math_helpers.h"
#include "battle/battle_local.h"

namespace unit_anim {

namespace {

// A record for ids that have none: no chain, no follow-up.
constexpr int32_t kNoRecord[kAnimWords] = {0, 0, 0, 0, 0, 0, 0, -1, 0, -1};

using battle_local::In;
bool MovingAction(int a) { return a >= UNIT_ACT_MOVE_SLOW && a <= UNIT_ACT_MOVE_FAST; }

// The fire clips of the prone, crouching and standing sets.
bool FireClip(int c) { return c == 10 || c == 28 || c == 44; }

// One shot of the burst, once per fire or throw clip, and only once the
// next FIRE queued by the last shot has come up.
void take_shot(soldier& u) {
    // A rider's shots go off from its rider step.
    if (u.rider || u.shot_taken || !u.firing || u.current_action != UNIT_ACT_FIRE || u.find_action(UNIT_ACT_FIRE) >= 0)
        return;
    u.shot_taken = 1;
    u.fire_shot();
}

}  // namespace

const int32_t* record(int clip) {
    // A record the animation files never gave is none, whatever its zeros say.
    if (!anim_database || clip < 0 || clip >= kAnimRecords || anim_database->clip_map[clip] != clip) return kNoRecord;
    return anim_database->records[clip];
}

int identifier_map(int clip) {
    if (clip < 0 || clip >= kAnimRecords) return -1;
    return anim_database ? anim_database->clip_map[clip] : 0;
}

float stride(const int32_t* r) {
    // A stride the battle set for the clip stands over the table's.
    for (const ClipStride& s : clip_strides())
        if (anim_database && r == anim_database->records[s.clip]) return s.stride;
    return row_float(r, anim_word::kStride);
}

int frame_count(const int32_t* r) { return r[anim_word::kFrameCount] > 1 ? r[anim_word::kFrameCount] : 2; }

bool looping(const int32_t* r) { return r[anim_word::kFollowUp] == 1; }

// ---------------------------------------------------------------------------
// Blends

int start_blend(soldier& u, int c) {
    unit_anim_state& a = u.anim;
    a.blend_remaining = 0.0f;
    const int n = c % 500;
    if (u.is_vehicle_unit() || n >= clip_no::NO_BLEND_FROM) {
        a.blend_duration = 0.0f;
        return c;
    }
    const action_entry* q = u.actions;
    const int request = q[0].code == UNIT_ACT_GROUP ? q[0].group : -1;
    const bool rest_request = In(request, {1, 17, 22, 41, clip_no::RANDOM_REST}) || (request >= 124 && request <= 137);
    bool fold;
    if (In(n, {4, 5, 30, 31, 50, 51, clip_no::TURNING}))
        fold = q[1].code == UNIT_ACT_MOVE_AVG && q[0].code == UNIT_ACT_GROUP && rest_request;
    else
        fold = In(request, {3, 20, 26});
    if (In(n, {14, 18, 24})) fold = true;
    if (fold) {
        // The skipped transition's wait goes to the next entry, with the blend's.
        u.actions[1].time += u.actions[0].time + 560;
        u.actions[1].parameter = u.actions[0].parameter;
        u.next_action();
        a.blend_remaining = unit_anim_state::kBlendSeconds;
    }
    a.blend_duration = a.blend_remaining;
    return c;
}

namespace {

void Bind(kit::Clump* model, kit::AnimHierarchy* h) {
    for (kit::Atomic* atom : model->Atomics()) atom->SetHierarchy(h);
}

void BlendStep(soldier& u, float elapsed) {
    unit_models& m = *u.models;
    unit_anim_state& a = u.anim;
    unit_model_slot& slot = m.main();
    if (!slot.has_clip() || !m.blend[0] || !m.blend[1] || !m.blend_source) {
        a.blend_remaining = 0.0f;
        return;
    }
    Bind(slot.model, m.blend[0]);
    if (m.blend[1]->CurrentAnim() != m.blend_source) m.blend[1]->SetCurrentAnim(m.blend_source);
    m.blend[0]->Blend(*m.blend[1], *slot.hierarchy, 1.0f - a.blend_remaining / a.blend_duration);
    a.blend_remaining -= elapsed;
    m.blend[0]->UpdateMatrices();
    update_weapon_node(u, *m.blend[0]);
    if (a.blend_remaining <= 0.0f) {
        Bind(slot.model, slot.hierarchy);
        slot.hierarchy->UpdateMatrices();
        update_weapon_node(u, *slot.hierarchy);
        a.blend_remaining = 0.0f;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The weapon node

void update_weapon_node(soldier& u, kit::AnimHierarchy& h) {
    unit_anim_state& a = u.anim;
    if (u.condition == kSurrendered && a.weapon_node >= 0) h.ScaleNode(a.weapon_node, {0.0f, 0.0f, 0.0f});
    const int32_t* rec = record(u.models->clip_id);
    const int model = rec[anim_word::kModel];
    if (model == 0 || model == 2) {
        if (a.muzzle_node >= 0) h.ScaleNode(a.muzzle_node, {0.0f, 0.0f, 0.0f});
        return;
    }
    const int n = int(a.frame_number);
    if (n != a.last_event_frame) {
        a.last_event_frame = n;
        const int event = rec[anim_word::kEventFrame];
        if (n == event && u.kind == 0 && !u.rider && FireClip(a.current_clip - u.get_animation_base())) take_shot(u);
        a.muzzle_scale = 0.0f;
        if (a.last_event_frame >= event && a.last_event_frame < event + rec[anim_word::kEventSpan])
            a.muzzle_scale = 0.75f + 0.01f * float(counted_kit_random() % 50u);
    }
    // An unchanged frame keeps the scale it had.
    if (a.muzzle_node >= 0) h.ScaleNode(a.muzzle_node, {a.muzzle_scale, a.muzzle_scale, a.muzzle_scale});
}

// ---------------------------------------------------------------------------
// Clip ends

void clip_end(soldier& u) {
    unit_anim_state& a = u.anim;
    const int base = u.get_animation_base();
    const int c = a.current_clip - base;
    const int32_t* rec = record(u.models->clip_id);
    int follow_up = looping(rec) ? -1 : rec[anim_word::kFollowUpClip];
    const bool moving = MovingAction(u.current_action);
    // The shot of a clip that reached its end without it goes off now; a
    // burst whose shots are all gone ends.
    auto burst_shot = [&] {
        take_shot(u);
        u.shot_taken = 0;
        if (!u.firing || u.shot_counter < u.burst) return;
        u.shot_counter = 0;
        if (u.target_unit >= 0) u.end_burst_at_unit();
        else u.end_burst();
    };
    if (In(c, {4, 5, 30, 31, 50, 51})) {
        if (moving) follow_up = -1;
    } else if (In(c, {6, 33, 47})) {
        u.add_action(UNIT_ACT_AIM, -1, 0, 0);
    } else if (In(c, {8, 32, 48, 121, 122, 123})) {
        const vehicle* v = u.own_vehicle();
        if (v && v->model.turret_target != 0.0f) {
            u.add_action(UNIT_ACT_REST, -1, 0, 0);
        } else {
            burst_shot();
        }
    } else if (In(c, {3, 20, 26})) {
        u.add_action(UNIT_ACT_REST, -1, 0, 0);
    } else if (In(c, {9, 16, 27, 43})) {
        u.add_action(UNIT_ACT_REST_AIM, -1, 0, 0);
    } else if (In(c, {10, 28, 44})) {
        if (u.is_vehicle_unit()) {
            // A main-gun shot whose fire frame the clip stepped over goes off
            // at its end.
            if (const full_group* g = g_groups[u.group])
                g->for_each_unit([&](soldier& r) {
                    if (r.rider && r.fire_frame && r.vehicle_id == u.vehicle_index) r.release_pending_shot();
                });
            u.add_action(UNIT_ACT_REST, -1, 0, 0);
            u.add_action(UNIT_ACT_REST, -1, 0, 0);
        } else {
            burst_shot();
        }
    } else if (In(c, {12, 13, 35, 39, 46})) {
        if (u.current_action == UNIT_ACT_DEATH) {
            a.play_rate_b = 0.0f;
            u.life_phase = u.life_phase_target;
            play_kind_at(kDeathCry, u.side, u.position);
            u.clear_targets();
            follow_up = -1;
        }
    } else if (c == 29) {
        if (u.kind == 2) u.life_phase = 3;
    } else if (In(c, {36, 37, 38, 66})) {
        const soldier* t = g_soldiers[u.target_unit];
        const bool alive = t && t->state >= kFit && t->state <= kDown && !t->out_of_play && t->condition != kSurrendered;
        if (alive) {
            u.melee_strike();
            ++u.shot_counter;
            if (u.shot_counter < u.burst && (t->state == kFit || t->state == kWounded)) {
                u.add_action(UNIT_ACT_H2H, -1, u.get_attack_delay(), 0);
            } else {
                u.shot_counter = 0;
                u.end_burst();
                u.add_action(UNIT_ACT_REST, -1, 1200, 0);
            }
        } else {
            u.end_burst();
        }
    } else if (In(c, {53, 54, 56, 57, 58, 59})) {
        if ((c == 53 || c == 54) && a.previous_stance == 0 && a.stance != 0) a.change_stance(u, 0);
        u.add_action(UNIT_ACT_MOVE_AVG, -1, 1, 0);
        follow_up = clip_no::SLOW_WALK;
    } else if ((c >= 67 && c <= 96) || c == clip_no::WOUND) {
        follow_up = -1;
        if (MovingAction(u.current_action) || u.current_action == UNIT_ACT_TURN) {
            u.add_action(UNIT_ACT_MOVE_AVG, -1, 1, 0);
            follow_up = clip_no::SLOW_WALK;
        } else {
            u.add_action(UNIT_ACT_REST, -1, 0, 0);
        }
    }
    if (!a.next_group_direct && follow_up != -1) a.current_clip_number = u.set_animation(follow_up) - base;
}

// ---------------------------------------------------------------------------
// Crowded cells and low walls

namespace {

// Steps of the path's direction codes 0..7: -x, -x -z, -z, +x -z, +x, +x +z, +z, -x +z.
constexpr int kFacingStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kFacingStepZ[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// A cell of the grid taken by a unit other than u.
bool OccupiedByOther(const soldier& u, int cx, int cz) {
    if (!g_map_grid->contains(cx, cz)) return false;
    if (!(g_map_grid->word(cx, cz) & cell_bits::kOccupied)) return false;
    const int occupant = g_path_grid && g_path_grid->contains(cx, cz) ? g_path_grid->cell(cx, cz).occupant : -1;
    return occupant != u.index;
}

// Any of the cell one step on along the path's direction there and the two
// beside it across the direction is taken.
bool CrowdAhead(const soldier& u, const path_cell& p) {
    if (p.direction < 0 || p.direction > 7) return false;
    const int dx = kFacingStepX[p.direction], dz = kFacingStepZ[p.direction];
    const int ax = p.column + dx, az = p.row + dz;
    return OccupiedByOther(u, ax, az) || OccupiedByOther(u, ax - dz, az + dx) || OccupiedByOther(u, ax + dz, az - dx);
}

bool OwnInstance(const soldier& u, const Collideable* c) {
    for (const unit_model_slot& s : u.models->slots)
        if (s.wrapper && static_cast<const Collideable*>(s.wrapper.get()) == c) return true;
    return false;
}

}  // namespace

int check_crowding(soldier& u) {
    const path_record& p = u.path;
    if (!g_map_grid || p.cells.empty()) return 0;
    const int last = int(p.cells.size()) - 1;
    const int i1 = p.next_cell < 0 ? 0 : p.next_cell > last ? last : p.next_cell;
    const int i2 = i1 + 1 > last ? last : i1 + 1;
    // Copies: the blocking step below may plan a new path and free these cells.
    const path_cell c1 = p.cells[size_t(i1)];
    const path_cell c2 = p.cells[size_t(i2)];
    // The next cell, once for each path position.
    if (u.anim.checked_path_cell != p.next_cell && g_map_grid->contains(c1.column, c1.row)) {
        u.anim.checked_path_cell = p.next_cell;
        const int cell = g_map_grid->index(c1.column, c1.row);
        if (OccupiedByOther(u, c1.column, c1.row)) u.resolve_blocking(cell);
        if (g_map_grid->words[size_t(cell)] & cell_bits::kBurning) u.handle_blocked_step(cell);
    }
    // 3.-4. The ground speed scale.
    float g = 1.0f;
    if (!u.is_vehicle_unit()) {
        if (OccupiedByOther(u, c1.column, c1.row)) g = 0.8f;
        if (OccupiedByOther(u, c2.column, c2.row)) g *= 0.95f;
    } else {
        if (CrowdAhead(u, c1)) g *= 0.95f;
        if (CrowdAhead(u, c2)) g *= 0.8f;
    }
    unit_anim_state& a = u.anim;
    if (g >= 0.96f) {
        a.speed_scale *= 1.1f;
        if (a.speed_scale > a.max_speed_scale) a.speed_scale = a.max_speed_scale;
    } else {
        a.speed_scale *= g;
        if (a.speed_scale < 0.2f) a.speed_scale = 0.2f;
    }
    if (u.is_vehicle_unit()) return 0;
    // The vault over a low wall.
    const ClumpWrapperClass* model = u.models->instance();
    if (!model) return 0;
    for (const path_cell* pc : {&c1, &c2}) {
        if (!g_map_grid->contains(pc->column, pc->row)) continue;
        if (!is_low_obstacle_cell(g_map_grid->index(pc->column, pc->row))) continue;
        if (u.find_action_group(clip_no::INSERT_ACTION) != -1) continue;
        if (a.current_clip - u.get_animation_base() == clip_no::OVER_WALL) continue;
        const KitV3d at = model->GetPosition(), forward = model->GetForward();
        const KitV3d start = at + forward * 1.1f + KitV3d{0.0f, 0.5f, 0.0f};
        const KitV3d end = at + forward * 3.0f + KitV3d{0.0f, 0.5f, 0.0f};
        bool wall = false;
        if (Collideable::FindAllAgainstLine(&start, &end, -1)) {
            for (int h = 0; h < Collideable::HitCount() && !wall; ++h) {
                const CollisionHit& hit = Collideable::Hit(h);
                if (OwnInstance(u, hit.owner)) continue;
                const KitV3d d = KitV3d{hit.x, hit.y, hit.z} - at;
                wall = kit::Dot(d, d) <= 2.5f * 2.5f;
            }
        }
        if (!wall) continue;
        if (a.stance == 0 || a.stance == 1) a.change_stance(u, 2);
        a.insert_clip = clip_no::OVER_WALL;
        u.add_action(UNIT_ACT_GROUP, clip_no::INSERT_ACTION, -10, 0);
        break;
    }
    return 0;
}

}  // namespace unit_anim

// ---------------------------------------------------------------------------
// The tick

void soldier::update_animation() { animate(compute_move_step()); }

void soldier::animate(float d) {
    if (rider || !models) return;
    unit_anim_state& a = anim;
    unit_models& m = *models;
    const float tick = float(unit_tick_ms()) * 0.001f;
    const bool on_spline = path.spline != nullptr;
    const bool turning = current_action == UNIT_ACT_TURN;
    // The turn, by vehicle or by man.
    const int f = on_spline ? a.path_direction : 1;
    a.tick_factor = a.turn_passed ? 0.0f : 1.0f;
    if (kind == 2) turn_vehicle_in_place(*this);
    else turn_unit(*this);
    // Clip time by the tick or by the distance moved.
    const int32_t* rec = unit_anim::record(m.clip_id);
    if (a.blend_remaining <= 0.0f || is_vehicle_unit()) {
        const float stride = unit_anim::stride(rec);
        float dt = d != 0.0f ? (stride != 0.0f ? d / stride : -1.0f) : a.play_rate_b * a.tick_factor * tick;
        if (dt < 0.0f || dt > 20000.0f) dt = 0.0f;
        a.pending_time += dt;
        a.clip_time += dt;
        a.frame_number = a.clip_time * unit_anim_state::kFramesPerSecond;
        if (float(a.frame_counter + 1) * a.seconds_per_frame < a.clip_time || a.clip_duration < 0.5f) ++a.frame_counter;
        if (!unit_anim::looping(rec) && a.clip_time >= a.clip_duration) {
            unit_anim::clip_end(*this);
            a.pending_time = 0.0f;
        }
        if (a.frame_counter != a.last_drawn_frame || is_vehicle_unit()) {
            const bool backwards = a.clip_direction + f == 0;
            for (int i = 0; i < 3; ++i) {
                unit_model_slot& s = m.slots[i];
                if (!s.has_clip()) continue;
                if (backwards) s.hierarchy->SubTime(a.pending_time);
                else s.hierarchy->AddTime(a.pending_time);
                s.hierarchy->UpdateMatrices();
                if (!is_vehicle_unit() && i != unit_models::kAttached) unit_anim::update_weapon_node(*this, *s.hierarchy);
            }
            a.pending_time = 0.0f;
        }
    } else {
        // Blending: the clip time stands.
        unit_anim::BlendStep(*this, tick);
    }
    // The vehicle's wheels, mounts and turret.
    ClumpWrapperClass* model = m.instance();
    if (!model) return;
    const KitV3d at = model->GetPosition(), forward = model->GetForward();
    if (is_vehicle_unit()) {
        rotate_wheels(*this, 0.0f);
        if (kind == 2) {
            turn_gun_mounts(*this);
            turn_turret(*this);
        }
    }
    if (!on_spline) {
        // Off the path: a stop near the goal, or a turning vehicle creeps on.
        const float gx = move_goal[0] - position[0], gz = move_goal[2] - position[2];
        const float to_goal = std::sqrt(gx * gx + gz * gz);
        if (to_goal < 0.8f && !turning && unit_anim::stride(rec) != 0.0f) {
            halt_movement();
        } else if ((kind == 1 || kind == 2) && turning) {
            const KitV3d to = at + forward * d;
            const BattleExtents& e = battle_extents();
            if (to.x >= 0.0f && to.z >= 0.0f && to.x <= e.extent_x && to.z <= e.extent_z) {
                const float p[3] = {to.x, to.y, to.z};
                set_position(p, heading);
            }
        }
    } else {
        // Along the path spline.
        const float increment = d == 0.0f || turning || !(path.length > 0.0f) ? 0.0f : d / path.length;
        if (is_vehicle_unit()) rotate_wheels(*this, a.path_direction == -1 ? -d : d);
        unit_anim::check_crowding(*this);
        if (!path.spline) return;  // the blocking step may have re-planned
        path.covered += increment;
        kit::Frame* frame = m.main().root;
        if (path.covered > 1.0f) {
            path.covered = 1.0f;
        } else if (frame && (a.frame_counter != a.last_drawn_frame || is_vehicle_unit())) {
            kit::Matrix placed;
            if (PlaceOnSpline(&placed, path.spline.get(), path.covered)) frame->SetModelling(placed);
            a.last_drawn_frame = a.frame_counter;
        }
        const kit::Matrix& mm = frame ? frame->Modelling() : kit::Matrix::Identity();
        const float there[3] = {mm.pos.x, mm.pos.y, mm.pos.z};
        float along = GetHeading(&mm.at);
        if (a.path_direction == -1) along += hgm::kPiF;
        if (path.covered >= 1.0f) {
            path.covered -= 1.0f;
            if (a.play_rate_a > 0.0f) {
                set_position(there, along);
                halt_movement();
            }
        } else if (current_action == UNIT_ACT_MOVE_AVG) {
            const bool keep_heading = actions[0].code == UNIT_ACT_TURN || actions[0].code == UNIT_ACT_FIRE;
            set_position(there, keep_heading ? heading : along);
        }
    }
    // The close follow of the battle camera: nothing here feeds the battle.
    BattleViewLink* camera = GetBattleViewLink();
    if (camera && camera->FollowsClose(index)) {
        float eye[3] = {position[0], position[1] + 1.0f, position[2]};
        if (!(kind == 0 && a.stance == 0)) {
            eye[0] = position[0] - forward.x * 2.5f;
            eye[1] = position[1] + 2.0f;
            eye[2] = position[2] - forward.z * 2.5f;
        }
        if (is_vehicle_unit()) eye[1] += 2.1f;
        camera->MoveCameraTo(eye, kind == 2 ? 0.2f : 0.3f);
        camera->TurnCameraTo(heading, GetPitch(&forward), 0.3f);
    }
}

void soldier::check_fire_frame() {
    // A rider's link names its vehicle's unit.
    soldier* u = this;
    if (rider) {
        const vehicle* v = g_vehicles[vehicle_id];
        u = v ? g_soldiers[v->crew_unit] : nullptr;
    }
    if (!u || !u->models) return;
    unit_anim_state& a = u->anim;
    if (a.current_clip % 10 != 0) return;
    const int n = int(a.frame_number);
    if (n == a.last_event_frame) return;
    a.last_event_frame = n;
    if (n != unit_anim::record(u->models->clip_id)[anim_word::kEventFrame]) return;
    release_pending_shot();
}

void soldier::release_pending_shot() {
    // The shot resolved earlier goes off now, once.
    fire_frame = 0;
    const int s = shot_slot();
    launch_round();
    play_weapon_sound(false);
    rounds_left = use_round(s >= 0 && s < kWeaponSlots ? g_weapon_instances[weapon_slots[s]] : nullptr);
    ++shot_counter;
    if (firing && shot_counter >= burst) {
        shot_counter = 0;
        // The burst's end also rests the gunner (REST, 1000 ms).
        if (target_unit >= 0) end_burst_at_unit();
        else end_burst();
    }
}
