// unit_anim_state.h -- the animation state inside every unit record.
//
// The unit models drive it tick by tick; the battle reads its stance, speed
// scales and play direction. A new state draws four numbers from the kit's
// generator (the face and the mark left where the man falls), so every unit
// made, copies included, makes those four draws before anything else of
// its set-up draws.
#pragma once
#include <cstdint>

// The number of face textures; 1 until the battle's data load counts them.
extern int32_t g_face_count;

struct anim_node_record {
    float weight_a, weight_b;
    int32_t words[3];
};

struct unit_anim_state {
    static constexpr int kNodes = 35;  // hierarchy nodes with a record
    static constexpr float kOutOfRange = 45678.0f;

    // Resets every field and makes the four counted kit draws.
    void init();

    int32_t stance;            // 0 prone, 1 crouch, 2 stand (riders also 3); -1 before the first
    int32_t previous_stance;
    int32_t pending_stance;    // -1 none
    int32_t current_clip;
    int32_t current_clip_number;
    int32_t next_group;        // the animation group to play next
    uint8_t next_group_direct; // ... asked for directly
    float blend_weights[2];
    int32_t counters[4];
    uint8_t turn_side;         // 1 when the heading is above the desired heading
    int32_t insert_clip;       // -1 none
    int32_t direction;
    int32_t play_direction;    // 1 forward, -1 reversed
    float speed_factors[3];    // the first 0: the clip does not move the unit
    float play_rate;
    float speed_scale;
    float max_speed_scale;
    anim_node_record nodes[kNodes];
    // Drawn at construction.
    int32_t face;
    int32_t mark_angle_step;   // x pi / 6
    float mark_distance;
    int32_t mark_variant;      // mark texture 16 + variant
    float camera_distance;     // kOutOfRange until measured
    float turn_length;         // seconds for the model's half turn
};
