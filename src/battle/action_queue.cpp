// action_queue.cpp -- the unit's action queue and its history: what decision
// code queues, the action step that starts its head, and the turns toward a
// point that queue themselves as actions.
#include <bit>
#include <cmath>

#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "models/unit_model_files.h"
#include "platform/mathf.h"
#include "world/math_helpers.h"

namespace {

constexpr action_entry kEmptyEntry = {-1, -1, 0, 0, 0, 0};
constexpr int kMaxUsed = 8;

bool Used(const action_entry& a) { return a.code != -1 || a.group != -1; }

}  // namespace

bool soldier::add_action(int code, int group, int time, int32_t parameter) {
    if (condition == kSurrendered && code != UNIT_ACT_DEATH) return false;
    if (code == UNIT_ACT_REST_AIM || code == UNIT_ACT_AIM) code = UNIT_ACT_REST;
    if (rider) {
        clear_actions();
        return false;
    }
    int used = 0;
    while (used < kActions && Used(actions[used])) ++used;
    if (used >= kMaxUsed) return false;
    int at = used;
    if (used > 0 && (actions[used - 1].code == UNIT_ACT_REST || actions[used - 1].code == UNIT_ACT_REST_AIM)) at = used - 1;
    action_entry& e = actions[at];
    e.code = code;
    e.group = group;
    e.time = time;
    e.parameter = parameter;
    return true;
}

void soldier::clear_actions() {
    for (action_entry& a : actions) a = kEmptyEntry;
    for (action_history_entry& h : history) h = {-1, -1, 0, 0};
}

void soldier::next_action() {
    for (int i = 4; i > 0; --i) history[i] = history[i - 1];
    history[0] = {actions[0].code, actions[0].group, actions[0].time, actions[0].last};
    for (int i = 0; i + 1 < kActions; ++i) actions[i] = actions[i + 1];
    actions[kActions - 1] = kEmptyEntry;
}

int soldier::find_action(int code) const {
    for (int i = 0; i < kActions; ++i)
        if (actions[i].code == code) return i;
    return -1;
}

int soldier::find_action_group(int group) const {
    for (int i = 0; i < kActions; ++i)
        if (actions[i].group == group) return i;
    return -1;
}

int soldier::find_in_action_history(int group) const {
    for (int i = 0; i < 5; ++i)
        if (history[i].group == group) return i;
    return -1;
}

bool soldier::has_action(int code) const {
    if (current_action == code) return true;
    for (const action_entry& a : actions)
        if (a.code == code) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The action step

namespace {

bool MovesWithin(const action_entry* q, int entries) {
    for (int i = 0; i < entries; ++i)
        if (q[i].code == UNIT_ACT_MOVE_AVG) return true;
    return false;
}

// How the step starts a code: 0 popped, 1 made current, 2 made current and
// previous alike.
int StartKind(int code) {
    switch (code) {
        case UNIT_ACT_REST:
        case UNIT_ACT_COWER:
        case UNIT_ACT_TURN:
        case UNIT_ACT_FIRE:
        case UNIT_ACT_RELOAD:
        case UNIT_ACT_MOVE_AVG:
        case UNIT_ACT_H2H: return 1;
        case UNIT_ACT_SURRENDER:
        case UNIT_ACT_IMMOBILE:
        case UNIT_ACT_BAIL_OUT:
        case UNIT_ACT_DEATH: return 2;
        default: return 0;
    }
}

}  // namespace

void soldier::step_actions() {
    if (rider) return;
    // A schedule waiting its turn takes over.
    switch_schedule();
    // The head waits out its time.
    action_entry& head = actions[0];
    if (head.time > 0 || head.second_wait > 0) {
        head.time -= unit_tick_ms();
        head.second_wait -= unit_tick_ms();
        return;
    }
    // A clip group entry names the next clips; its overrun delays the next entry.
    if (head.code == UNIT_ACT_GROUP) {
        if (head.group == -1) return;
        anim.next_group = head.group;
        anim.next_group_direct = 1;
        const int wait = head.time < 0 ? -head.time : 0;
        if (actions[1].time > 0) actions[1].time += wait;
        else actions[1].second_wait += wait;
    } else {
        anim.next_group_direct = 0;
    }
    // A surrender holds until death.
    if (current_action == UNIT_ACT_SURRENDER && head.code != UNIT_ACT_DEATH) return;
    // A turn ends on the heading it was timed for.
    if (current_action == UNIT_ACT_TURN && head.parameter != 0) {
        set_position(position, std::bit_cast<float>(head.parameter));
        if (!MovesWithin(actions, 3)) head.code = UNIT_ACT_REST;
    }
    if (current_action == UNIT_ACT_BAIL_OUT || current_action == UNIT_ACT_DEATH) return;
    // The head becomes the current action.
    const int code = head.code;
    switch (StartKind(code)) {
        case 1:
            previous_action = current_action;
            current_action = code;
            break;
        case 2:
            previous_action = current_action = code;
            break;
        default: break;
    }
    if (code == UNIT_ACT_H2H) play_number_at(kHandToHandSound, position);
    if (code == UNIT_ACT_DEATH) clear_actions();
    // A move plans its path, or ends, or tries again later.
    if (code == UNIT_ACT_MOVE_AVG) {
        const vehicle* v = kind == 2 ? own_vehicle() : nullptr;
        if (v && v->immobilised) {
            previous_action = UNIT_ACT_MOVE_AVG;
            current_action = UNIT_ACT_REST;
        } else {
            bool retry = false;
            if (!path.spline) {
                const float goal[3] = {move_goal[0], move_goal[1], move_goal[2]};
                if (plan_path_move(position, goal)) {
                    // The move follows the turn toward the path.
                    float toward[3] = {path.first_point[0], path.first_point[1], path.first_point[2]};
                    if (anim.path_direction == -1)
                        for (int i : {0, 2}) toward[i] = 2.0f * position[i] - toward[i];
                    face_point(toward, 21);
                    add_action(UNIT_ACT_MOVE_AVG, -1, 0, 0);
                } else if (goal_in_reach()) {
                    // There is nowhere to walk to: the leg ends here.
                    halt_movement();
                } else {
                    // The queue goes and the move is tried again in 3 s.
                    clear_actions();
                    add_action(UNIT_ACT_REST, -1, 0, 0);
                    add_action(UNIT_ACT_MOVE_AVG, -1, 3000, 0);
                    current_action = UNIT_ACT_REST;
                    retry = true;
                }
            }
            const float goal[3] = {move_goal[0], move_goal[1], move_goal[2]};
            place_at(goal);
            // The entry started here went with the queue: popping now would
            // drop the retry.
            if (retry) return;
        }
    }
    // The next entry.
    next_action();
}

// ---------------------------------------------------------------------------
// Turning toward a point

namespace {


bool TurnsAtOnce(int weapon_class, int mode) {
    return weapon_class == 5 || weapon_class == 7 || weapon_class == 11 || weapon_class == 12 ||
           (weapon_class == 9 && mode != 21);
}

// Seconds of a half turn for a stance: the rifle turn clips of prone,
// crouching and standing men.
float StanceTurnTime(int stance) { return models::g_rifle_anim_durations[stance < 0 ? 0 : stance > 2 ? 2 : stance]; }

}  // namespace

void soldier::face_point(const float point[3], int mode) {
    if (life_phase > 2 || rider) return;
    // The heading wanted.
    const KitV3d to = {point[0] - position[0], point[1] - position[1], point[2] - position[2]};
    desired_heading = GetHeading(&to);
    // Some weapons turn at once.
    if (TurnsAtOnce(weapon_class, mode)) {
        set_position(position, desired_heading);
        return;
    }
    // The short way round, and how far.
    float d = std::fabs(heading - desired_heading);
    if (d < 0.01f) return;
    anim.turn_side = heading > desired_heading ? 1 : 0;
    if (d > hgm::kPiF) {
        anim.turn_side = anim.turn_side ? 0 : 1;
        d = hgm::kTwoPiF - d;
    }
    float ms;
    const vehicle* v = own_vehicle();
    if (kind == 2) {
        // A vehicle turns at its class's rate, or its turret alone.
        if (d < hgm::kRadiansPerDegreeF) return;
        if (mode == 100 && v && v->model.roles.turret) {
            aim_turret(point, 4);
            return;
        }
        if (!v || v->immobilised || v->destroyed) return;
        float rate = row_float(v->class_row, vehicle_word_models::kTurnRate);
        if (path.spline) vehicle_type_factor(rate);
        ms = d / (rate * hgm::kRadiansPerDegreeF) * 1000.0f;
    } else if (kind == 1) {
        // A gun crew by the length of its turn clip.
        if (!v || v->immobilised || v->destroyed || d < 0.03141593f) return;
        ms = d * 0.31830987f * anim.turn_length * 1000.0f;
    } else {
        // A man snaps through small turns; larger ones take his stance's time.
        if (d < 0.31415927f) {
            set_position(position, desired_heading);
            return;
        }
        ms = d * 0.31830987f * StanceTurnTime(anim.stance) * 1000.0f + 300.0f;
    }
    // The turn, then a rest clip ending on the heading.
    add_action(UNIT_ACT_TURN, -1, 0, 0);
    add_action(UNIT_ACT_GROUP, clip_no::RANDOM_REST, int(ms), std::bit_cast<int32_t>(desired_heading));
}

void soldier::aim_turret(const float point[3], int mount) {
    if (!is_vehicle_unit() || rider || life_phase >= 3) return;
    vehicle* v = own_vehicle();
    if (!v || v->destroyed) return;
    const KitV3d to = {point[0] - position[0], point[1] - position[1], point[2] - position[2]};
    const float wanted = GetHeading(&to);
    if (std::fabs(wanted - heading) < hgm::kRadiansPerDegreeF) return;
    if (mount == 4) {
        v->model.turret_target = wanted;
        for (int i = 0; i < 3; ++i) v->aim_point[i] = v->turret_point[i] = point[i];
    } else if (mount >= 0 && mount < 4) {
        v->model.mounts[mount].target = wanted;
    }
}
