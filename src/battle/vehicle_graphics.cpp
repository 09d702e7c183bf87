// vehicle_graphics.cpp -- wheels, turrets and gun mounts each tick, vehicles
// turning in place and units turning to their desired heading.
#include "battle/vehicle_graphics.h"

#include <cmath>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "battle/unit_animation_local.h"
#include "battle/unit_models.h"
#include "battle/weapons.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "world/effects/muzzle_flashes.h"
#include "world/effects/tracers.h"
#include "world/environment.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The vehicle class whose crew figures its clips alone show and hide.
constexpr int kKeepsItsCrew = 12018;

float TickSeconds() { return float(unit_tick_ms()) * 0.001f; }

// Into [0, 2 pi), whichever way it left.
float WrapHeading(float h) {
    while (h >= hgm::kTwoPiF) h -= hgm::kTwoPiF;
    while (h < 0.0f) h += hgm::kTwoPiF;
    return h;
}

float ClassTurnRate(const vehicle& v) { return row_float(v.class_row, vehicle_word_models::kTurnRate); }

// A turn's step (degrees) cut to what is left to the target (`diff`, radians,
// either way round), so that a turret or a mount comes to rest on its target
// instead of swinging past it tick after tick.
float Land(float step, float diff) {
    // A difference past half a turn is measured the short way: 6.2 leaves 0.083 radians, or 4.77
    // degrees, so a step of 8 is cut to 4.77 and one of 3 passes unchanged.
    float left = std::fabs(diff);
    if (left > hgm::kPiF) left = hgm::kTwoPiF - left;
    left *= kDegreesPerRadian;
    return std::fabs(step) > left ? (step < 0.0f ? -left : left) : step;
}

}  // namespace

// Rebuilds the run-time mounts from roles, which must be filled already: indices 0 to 3 come from
// the hull mounts, 4 to 7 from the turret's. Each entry is reset first, so angles and targets from
// earlier use are dropped.
void vehicle_model::take_roles(const int32_t* class_row) {
    for (int i = 0; i < kMounts; ++i) {
        const models::MountEntry& e = i < 4 ? roles.hull_mounts[i] : roles.turret_mounts[i - 4];
        run_time_mount& m = mounts[i];
        m = run_time_mount{};
        m.frame = e.frame;
        m.muzzle = e.muzzle;
        m.limits[0] = e.limits[0];
        m.limits[1] = e.limits[1];
        m.rate = float(class_row[vehicle_word_models::kMountRates + i]);
    }
    turret_angle = turret_target = turret_heading = 0.0f;
    turret_step = hull_step = 0.0f;
    // The record lists 100 extra atoms at most; the rest are refused and
    // stay as the clips leave them.
    std::vector<kit::Atomic*>& extra = roles.crew;
    if (extra.size() > size_t(kExtraAtoms)) {
        platform::DebugPrintf("vehicle_model::take_roles() - %d extra atoms: the %d past the first %d are refused.\n",
                              int(extra.size()), int(extra.size()) - kExtraAtoms, kExtraAtoms);
        extra.resize(size_t(kExtraAtoms));
    }
}

// Gives its answer twice: value is scaled in place and the factor is returned. For class type 4 a
// value of 30 becomes 12 and 0.4 comes back; without a vehicle the factor is 1.
float soldier::vehicle_type_factor(float& value) const {
    const vehicle* v = own_vehicle();
    float factor = 1.0f;
    switch (v ? v->class_row[vehicle_word_models::kClassType] : 0) {
        case 3: factor = 0.1f; break;
        case 4: factor = 0.4f; break;
        case 5: factor = 0.95f; break;
        default: break;  // 6 and the types the table does not name turn at full rate
    }
    value *= factor;
    return factor;
}

// Turns the frames by the angles stored so far and then advances the angles, so what is added in
// this call shows on the next one. When not turning in place, d is the distance covered: 0.5 over
// a roll_length of 2 adds 90 degrees.
void rotate_wheels(soldier& u, float d) {
    vehicle* v = u.own_vehicle();
    if (!v) return;
    std::vector<models::VehicleWheel>& wheels = v->model.roles.wheels;
    for (models::VehicleWheel& w : wheels)
        if (w.frame) w.frame->Rotate({0.0f, 0.0f, 1.0f}, w.angle, kit::Combine::PreConcat);
    if (u.current_action != UNIT_ACT_TURN) {
        if (d == 0.0f) return;
        for (models::VehicleWheel& w : wheels) {
            if (!(w.roll_length > 0.0f)) continue;
            w.angle += d / w.roll_length * 360.0f;
            if (w.angle > 359.0f || w.angle < -359.0f) w.angle = std::fabs(359.0f - w.angle);
        }
        return;
    }
    // Turning in place: one side forwards (kind 1: the other backwards).
    const int forwards = u.anim.turn_side ? 2 : 1;
    float r = 0.0f;
    if (u.path.spline) {
        float rate = ClassTurnRate(*v);
        u.vehicle_type_factor(rate);
        // The ground a side covers in the turn, with turn_factor acting as the diameter of the
        // circle. A rate of 36 degrees a second, already scaled by type, over 0.05 s with
        // turn_factor 4 gives 0.1 * 0.05 * 4 * pi = 0.063.
        r = rate * (1.0f / 360.0f) * TickSeconds() * v->model.turn_factor * hgm::kPiF;
    }
    for (models::VehicleWheel& w : wheels) {
        if (!(w.roll_length > 0.0f)) continue;
        const float factor = u.kind == 1 ? 20.0f : 100.0f;
        // Without a path the step follows tick_factor, which turn_unit holds at 1 for kind 1 and
        // sets to 0 once the turn is done, so the wheels stop with the hull.
        const float step = u.path.spline ? r / w.roll_length * 360.0f : u.anim.tick_factor / w.roll_length * factor;
        if (w.side == forwards) w.angle += step;
        else if (u.kind == 1) w.angle -= u.anim.tick_factor / w.roll_length * 20.0f;
        if (w.angle > 359.0f || w.angle < -359.0f) w.angle = 0.0f;
    }
}

// Applies the stored angle first and then works out the next one, so the turret keeps its pose
// even with no target. The step and heading saved here are read by turn_gun_mounts, which needs to
// run afterwards to see this tick's values.
void turn_turret(soldier& u) {
    vehicle* v = u.own_vehicle();
    if (!v || u.life_phase >= 3) return;
    vehicle_model& m = v->model;
    kit::Frame* turret = m.roles.turret;
    if (!turret) return;
    turret->Rotate({0.0f, 1.0f, 0.0f}, -m.turret_angle, kit::Combine::PreConcat);
    // Zeroed before the early returns, or the mounts on a resting turret would go on adding the
    // last step.
    m.turret_step = 0.0f;
    if (m.turret_target == 0.0f) return;
    m.turret_heading = WrapHeading(m.turret_angle * (hgm::kPiF / 180.0f) + u.heading);
    const float diff = m.turret_target - m.turret_heading;
    if (std::fabs(diff) < 0.01f) return;
    bool up = diff > 0.0f;
    // Past half a turn the other way is shorter: from 0.2 to 6.0 the difference is 5.8, so the
    // turret goes down through zero, 0.48 radians.
    if (std::fabs(diff) > hgm::kPiF) up = !up;
    // Mount entry 4 supplies the turret's own rate, which is why turn_gun_mounts leaves index 4
    // out.
    float step = Land(TickSeconds() * m.mounts[4].rate + m.hull_step, diff);
    if (!up) step = -step;
    m.turret_angle += step;
    while (m.turret_angle >= 360.0f) m.turret_angle -= 360.0f;
    while (m.turret_angle < 0.0f) m.turret_angle += 360.0f;
    m.turret_step = step;
}

float mount_heading(const soldier& u, int mount) {
    const vehicle* v = u.own_vehicle();
    if (!v || mount < 0 || mount >= vehicle_model::kMounts) return 0.0f;
    return models::FrameHeading(v->model.mounts[mount].frame);
}

// Each mount with a frame is posed at its stored angle, then stepped toward its target; a target
// of 0 means there is none. Mounts 5 to 7 ride on the turret and take its heading and step into
// account.
void turn_gun_mounts(soldier& u) {
    vehicle* v = u.own_vehicle();
    if (!v) return;
    vehicle_model& vm = v->model;
    const float hull_degrees = u.heading * kDegreesPerRadian;
    bool hold = false;
    for (int i : {0, 1, 2, 3, 5, 6, 7}) {
        run_time_mount& m = vm.mounts[i];
        if (!m.frame) continue;
        m.frame->Rotate({0.0f, 1.0f, 0.0f}, -m.angle, kit::Combine::PreConcat);
        if (m.target == 0.0f) continue;
        // The heading the mount's frame faces now (vehicle::get_turret_heading).
        const float current = mount_heading(u, i);
        const float diff = m.target - current;
        if (std::fabs(diff) < 0.03f) {
            m.target = 0.0f;
            continue;
        }
        float sense = current <= m.target ? 1.0f : -1.0f;
        if (std::fabs(diff) > hgm::kPiF) sense = -sense;
        const float step = Land(m.rate * TickSeconds() + vm.hull_step + (i >= 5 ? vm.turret_step : 0.0f), diff);
        if (m.limits[0] == 360) {
            if (hold) continue;
            m.angle += sense * step;
            while (m.angle > 360.0f) m.angle -= 360.0f;
            while (m.angle < 0.0f) m.angle += 360.0f;
            continue;
        }
        // A limited mount turns only towards a target inside its arc.
        const float centre = float(v->class_row[vehicle_word_models::kMountCentres + i]);
        const float reference = i < 4 ? hull_degrees : vm.turret_heading * kDegreesPerRadian;
        int lo = int(centre - float(m.limits[0]) + reference);
        const int hi = int(centre + float(m.limits[1]) + reference);
        while (lo < 0) lo += 360;
        float t = (u.heading + m.target) * kDegreesPerRadian;
        while (t < 0.0f) t += 360.0f;
        // An arc across zero has lo above hi. With centre 0, limits of 45 and a reference of 10,
        // lo is -35, wrapped to 325, and hi is 55, so t = 340 is inside and t = 200 is not.
        const bool inside = lo < hi ? t >= float(lo) && t <= float(hi) : t >= float(lo) || t <= float(hi);
        // hold outlives this pass of the loop: later mounts are still posed but keep their angles
        // for the tick.
        if (!inside) hold = true;
        if (hold) continue;
        if (m.limits[0] + m.limits[1] > 179) {
            // A wide arc: the way round that stays inside it, straight from
            // the mount's angle to the target's within the arc.
            float wanted = t - (centre + reference);
            while (wanted > 180.0f) wanted -= 360.0f;
            while (wanted <= -180.0f) wanted += 360.0f;
            sense = wanted >= m.angle ? 1.0f : -1.0f;
        }
        m.angle += sense * step;
        if (m.angle < -float(m.limits[0])) m.angle = -float(m.limits[0]);
        if (m.angle > float(m.limits[1])) m.angle = float(m.limits[1]);
    }
}

void turn_vehicle_in_place(soldier& u) {
    vehicle* v = u.own_vehicle();
    if (!v) return;
    if (u.current_action != UNIT_ACT_TURN) {
        // turn_turret and turn_gun_mounts add hull_step to their own steps, so it must not linger
        // after the turn ends.
        v->model.hull_step = 0.0f;
        return;
    }
    // Set to 1 first because vehicle_type_factor multiplies it in place; on a path the play rate
    // and the turn rate then shrink by the same factor.
    u.anim.play_rate_b = 1.0f;
    float rate = ClassTurnRate(*v);
    if (u.path.spline) rate *= u.vehicle_type_factor(u.anim.play_rate_b);
    float step = TickSeconds() * rate * hgm::kRadiansPerDegreeF;
    if (u.anim.turn_side) step = -step;
    u.heading = WrapHeading(u.heading + step);
    v->model.hull_step = step;
}

void turn_unit(soldier& u) {
    if (u.current_action != UNIT_ACT_TURN || u.rider || u.anim.blend_remaining > 0.0f) return;
    unit_anim_state& a = u.anim;
    float step;
    if (u.kind == 1) {
        step = 0.22439769f * TickSeconds();
    } else {
        const int frames = u.models ? unit_anim::frame_count(unit_anim::record(u.models->clip_id)) : 2;
        step = (15.0f / float(frames)) * TickSeconds() * hgm::kPiF;
    }
    u.heading = WrapHeading(a.turn_side ? u.heading - step : u.heading + step);
    const float target = u.desired_heading;
    // Compares the two headings, flips the answer when they lie more than half a turn apart, and
    // flips again for a falling turn. Rising from 6.2 to 0.1 is not yet past, as 6.2 > 0.1 is
    // undone by the 6.1 gap; at 0.15 it is.
    const bool passed = ((u.heading > target) != (std::fabs(u.heading - target) > hgm::kPiF)) != (a.turn_side != 0);
    if (!passed) {
        if (u.kind == 1) a.play_rate_b = a.tick_factor = 1.0f;
        return;
    }
    u.heading = target;
    a.play_rate_b = a.tick_factor = 0.0f;
    a.turn_passed = 1;
}

void show_vehicle_parts(soldier& unit, bool drawn) {
    const vehicle* v = unit.own_vehicle();
    if (!v) return;
    const models::VehicleRoles& roles = v->model.roles;
    constexpr uint32_t kShown = kit::Atomic::kRender | kit::Atomic::kCollisionTest;
    // Hidden atoms keep the collision flag, so they still take part in collision tests though not
    // drawn.
    constexpr uint32_t kNotShown = kit::Atomic::kCollisionTest;
    if (unit.kind == 2) {
        if (drawn && v->class_row[vehicle_word::kId] != kKeepsItsCrew) {
            const uint32_t flags = unit.life_phase > 2 || v->opened_up ? kShown : kNotShown;
            for (kit::Atomic* a : roles.crew) a->SetFlags(flags);
        }
        // Outside the drawn test, so for kind 2 these two are switched off on each call, for
        // drawing and collision both.
        for (kit::Atomic* a : {roles.special_2000, roles.special_3000})
            if (a) a->SetFlags(0);
    } else if (drawn && v->destroyed) {
        for (kit::Atomic* a : roles.crew) a->SetFlags(kNotShown);
    }
}

void show_station_shot(const vehicle& v, int instance, const float aim_point[3]) {
    const weapon_instance* w = g_weapon_instances[instance];
    if (!w) return;
    const int code = w->mount * 4 + w->station;
    if (code < 0 || code >= vehicle::kStations) return;
    const run_time_mount& m = v.model.mounts[code];
    kit::Frame* muzzle = m.muzzle ? m.muzzle : m.frame;
    if (m.frame)
        if (TracerControllerClass* tracers = EnvironmentTracers()) {
            const kit::V3d from = muzzle->Ltm().pos;
            tracers->AddTracer({from.x, from.y, from.z}, {aim_point[0], aim_point[1], aim_point[2]}, 100.0f,
                               weapon_word_of(w->weapon_row, weapon_word::kKind), instance, 1);
        }
    MuzzleFlashController* flashes = TheMuzzleFlashController();
    if (!flashes) return;
    const int size = weapon_word_of(w->weapon_row, weapon_word::kFlashSize);
    // The main gun's flash is placed by the gun frame and its length; other stations hang theirs
    // on the mount's muzzle.
    const int slot = instance == v.main_gun()
                         ? flashes->AddFlash(v.model.roles.gun, v.model.roles.gun_length, size, 1)
                         : flashes->AddMountedFlash(muzzle, &m, 1, size);
    if (slot < 0) return;
    flashes->Flash(slot).pause = MuzzleFlashController::kFirePause;
    flashes->Flash(slot).firing = 1;
}
