// unit_anim_state.h -- the animation state inside every unit record.
//
// The unit models drive it tick by tick; the battle reads its stance, speed
// scales and play direction. A new state draws four numbers from the kit's
// generator (the face and the mark left where the man falls), so every unit
// made, copies included, makes those four draws before anything else of
// its set-up draws.
//
// The clip timing decides when weapons fire and when actions follow one
// another, so all of it is battle state: clip time and frame number are
// float32 worked out with our own maths on every machine alike.
#pragma once
#include <cstdint>

class soldier;

// The number of face textures; 1 until the battle's data load counts them.
extern int32_t g_face_count;
struct anim_node_record {
    float weight_a, weight_b;
    int32_t words[3];
};

// Clip numbers within a set and the animation groups (numbers from 197) the
// clip choice resolves.
namespace clip_no {
inline constexpr int REST = 1;
inline constexpr int SLOW_WALK = 2;
inline constexpr int SLOW_TO_NEU = 3;
inline constexpr int TURN_180_LEFT = 4;
inline constexpr int TURN_180_RIGHT = 5;
inline constexpr int CROUCH_RELOAD = 6;
inline constexpr int CROUCH_GRENADE = 8;
inline constexpr int NEU_TO_AIM = 9;
inline constexpr int FIRE_RIFLE = 10;
inline constexpr int FIRE_TO_NEU = 11;
inline constexpr int CROUCH_DEATH0 = 12;
inline constexpr int OPEN_SLOT_1 = 14;
inline constexpr int OVER_WALL = 53;
inline constexpr int FAUST_CROUCH_FIRE = 121;
// Groups.
inline constexpr int BAIL_OUT = 197;
inline constexpr int IMMOBILE = 198;
inline constexpr int SURRENDER = 199;
inline constexpr int AIM_REST = 200;
inline constexpr int AIM_TO_NEU_TRANS = 201;
inline constexpr int AIM = 202;
inline constexpr int FIRE = 203;
inline constexpr int WOUND = 204;
inline constexpr int COWER = 205;
inline constexpr int INSERT_ACTION = 206;
inline constexpr int TURNING = 207;
inline constexpr int RANDOM_REST = 208;
inline constexpr int HAND_2_HAND = 209;
inline constexpr int STANCE_TRANS = 210;
inline constexpr int DEATH = 211;
// Clip numbers from here start no blend.
inline constexpr int NO_BLEND_FROM = 220;
}  // namespace clip_no

struct unit_anim_state {
    static constexpr int kNodes = 35;  // hierarchy nodes with a record
    static constexpr float kOutOfRange = 45678.0f;
    static constexpr float kFramesPerSecond = 14.925373f;
    static constexpr float kBlendSeconds = 0.56f;

    // Resets every field and makes the four counted kit draws.
    void init();
    // The clip identifier (set base + number) of a clip number or group for
    // the unit's stance and kind; random variants draw rand(), counted,
    // only when the current clip is outside the variant's family.
    int resolve_clip(soldier& unit, int n);
    // Prone 0, crouched 1, standing 2: queues the transition clip and REST
    // and takes the new stance at once; nothing for vehicle units, and
    // machine gunners neither go prone nor stand.
    void change_stance(soldier& unit, int requested);

    int32_t stance;            // 0 prone, 1 crouch, 2 stand (riders also 3); -1 before the first
    int32_t previous_stance;
    int32_t pending_stance;    // -1 none
    int32_t current_clip;      // clip id shown, -1 none
    int32_t current_clip_number;  // the clip number last chosen for the action
    int32_t next_group;        // the animation group to play next (the override clip)
    uint8_t next_group_direct; // ... asked for directly (the override flag)
    float blend_weights[2];
    int32_t counters[4];
    uint8_t turn_side;         // 1 when the heading is above the desired heading
    int32_t insert_clip;       // 53..57 or 204; -1 none
    int32_t path_direction;    // 1 forward, -1 following the path backwards (0 before a path)
    int32_t clip_direction;    // the clip's play direction from its record: 1 forward, -1 backwards
    float speed_factors[3];    // the first 0: the clip does not move the unit
    float play_rate_a;         // the movement's play rate
    float play_rate_b;         // the clip's own rate; turning sets it
    float speed_scale;         // ground speed scale in crowded cells
    float max_speed_scale;
    anim_node_record nodes[kNodes];
    // Drawn at construction.
    int32_t face;
    int32_t mark_angle_step;   // x pi / 6
    float mark_distance;
    int32_t mark_variant;      // mark texture 16 + variant
    float camera_distance;     // kOutOfRange until measured
    float turn_length;         // seconds for the model's half turn

    // Clip timing, reset by each clip start.
    float clip_duration;       // s
    float clip_time;           // s into the clip
    float seconds_per_frame;
    int32_t frame_counter;     // whole frames passed, at most one more a tick
    int32_t last_drawn_frame;  // -1 after a clip starts
    float pending_time;        // s not yet handed to the hierarchies
    float frame_number;        // clip time x 14.925373
    int32_t last_event_frame;  // the whole frame last examined for events
    float muzzle_scale;        // the muzzle node's last scale
    float blend_remaining, blend_duration;  // s; 0 without a blend
    float tick_factor;         // 1.0 at the start of each tick
    uint8_t turn_passed;       // the turn reached its heading: rate B and the tick factor stay 0
    int32_t node_count;        // animated nodes, at most kNodes
    int32_t weapon_node;       // hierarchy nodes of the weapon and its muzzle
    int32_t muzzle_node;
    int32_t checked_path_cell; // the path position of the last crowding check
};
