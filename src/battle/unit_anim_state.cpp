// unit_anim_state.cpp -- a unit's animation state at construction.
#include "battle/unit_anim_state.h"

#include "util/random_draws.h"

int32_t g_face_count = 1;

void unit_anim_state::init() {
    stance = previous_stance = pending_stance = -1;
    current_clip = current_clip_number = -1;
    next_group = -1;
    next_group_direct = 0;
    blend_weights[0] = blend_weights[1] = 0.0f;
    for (int32_t& c : counters) c = 0;
    turn_side = 0;
    insert_clip = -1;
    direction = 0;
    play_direction = 1;
    for (float& f : speed_factors) f = 0.0f;
    play_rate = speed_scale = max_speed_scale = 1.0f;
    for (anim_node_record& n : nodes) n = {1.0f, 1.0f, {0, 0, 0}};
    int faces = g_face_count > 0 ? g_face_count : 1;
    face = int32_t(counted_kit_random() % uint32_t(faces));
    mark_angle_step = int32_t(counted_kit_random() % 35u);
    mark_distance = 0.45f + 0.01f * float(counted_kit_random() % 40u);
    mark_variant = int32_t(counted_kit_random() % 6u);
    camera_distance = kOutOfRange;
    turn_length = 0.0f;
}
