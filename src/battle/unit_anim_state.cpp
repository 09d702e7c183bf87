// unit_anim_state.cpp -- a unit's animation state at construction.
#include "battle/unit_anim_state.h"

#include "util/random_draws.h"

int32_t g_face_count = 1;

// The four counted draws run in a fixed order: face, angle step, distance, variant. Reordering or
// skipping one changes what later draws return.
void unit_anim_state::init() {
    stance = previous_stance = pending_stance = -1;
    current_clip = current_clip_number = -1;
    next_group = -1;
    next_group_direct = 0;
    blend_weights[0] = blend_weights[1] = 0.0f;
    for (int32_t& c : counters) c = 0;
    turn_side = 0;
    insert_clip = -1;
    path_direction = 0;
    clip_direction = 1;
    for (float& f : speed_factors) f = 0.0f;
    play_rate_a = play_rate_b = speed_scale = max_speed_scale = 1.0f;
    for (anim_node_record& n : nodes) n = {1.0f, 1.0f, {0, 0, 0}};
    // A count of zero or less becomes 1, which avoids a modulo by zero and still spends the draw.
    int faces = g_face_count > 0 ? g_face_count : 1;
    face = int32_t(counted_kit_random() % uint32_t(faces));
    mark_angle_step = int32_t(counted_kit_random() % 35u);
    // Gives 0.45 to 0.84: a remainder of 39 makes 0.45 + 0.39.
    mark_distance = 0.45f + 0.01f * float(counted_kit_random() % 40u);
    mark_variant = int32_t(counted_kit_random() % 6u);
    camera_distance = kOutOfRange;
    // The half turn of a model that turns in place: pi at 0.22439769 radians a second.
    turn_length = 14.0f;
    clip_duration = clip_time = seconds_per_frame = pending_time = frame_number = 0.0f;
    frame_counter = last_event_frame = 0;
    // Differs from frame_counter, so animate() does not take frame 0 as already drawn.
    last_drawn_frame = -1;
    muzzle_scale = 0.0f;
    blend_remaining = blend_duration = 0.0f;
    tick_factor = 1.0f;
    turn_passed = 0;
    node_count = 0;
    weapon_node = muzzle_node = -1;
    // Not 0, so path position 0 still gets its check in check_crowding().
    checked_path_cell = -1;
}
