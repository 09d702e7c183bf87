// decisions.cpp -- the clock, sounds, steps and counts the unit and group
// decisions share.
#include "battle/decisions.h"

#include <cmath>

#include "battle/group_orders.h"
#include "battle/map_grid.h"
#include "battle/roster.h"
#include "battle/strategic_link.h"
#include "platform/mathf.h"
#include "world/environment.h"
#include "world/sound_system.h"

// Wraps the game clock, the sound system and ground-plane vectors for the decision code. Sounds go
// through one lookup that may come back empty, in which case nothing plays. A direction is two
// floats, x then z: ground_direction makes one, and step_along moves along one and puts the result
// back on the ground.
uint32_t decision_now() { return battle_game_time(); }

bool decision_elapsed(uint32_t now_ms, int32_t start, int32_t span) {
    // Both sides are widened first: a start of -60000 with a span of 1000 gives -59000, which any
    // now_ms has passed, where unsigned arithmetic would wrap.
    return int64_t(now_ms) >= int64_t(start) + int64_t(span);
}

namespace {

SoundSystemClass* Sound() {
    EnvironmentHandles handles;
    return GetEnvironmentHandles(&handles) ? handles.sound : nullptr;
}

}  // namespace

void play_kind_at_camera(int kind, int side) {
    const KitV3d eye = EnvironmentCameraPosition();
    const float at[3] = {eye.x, eye.y, eye.z};
    play_kind_at(kind, side, at);
}

void play_kind_at(int kind, int side, const float point[3]) {
    if (SoundSystemClass* s = Sound()) s->PlaySoundOfKind(kind, side, point, false);
}

void play_number_at(int number, const float point[3], bool steal) {
    if (SoundSystemClass* s = Sound()) s->PlayNumberedSound(number, point, false, steal);
}

bool ground_direction(const float from[3], const float to[3], float out[2]) {
    out[0] = out[1] = 0.0f;
    const float dx = to[0] - from[0], dz = to[2] - from[2];
    const float length = hgm::sqrt(dx * dx + dz * dz);
    // A zero or not-a-number length gives no direction: nothing moves.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    out[0] = dx / length;
    out[1] = dz / length;
    return true;
}

bool attack_vector_of_side(int side, float out[2]) {
    out[0] = out[1] = 0.0f;
    StrategicLink* link = GetStrategicLink();
    const int player = HG_Battle::g_player_manager ? HG_Battle::g_player_manager->FindPlayerBySide(side) : -1;
    float x = 0.0f, z = 0.0f;
    // out is already zero here, so a failed lookup leaves the same vector as a zero direction.
    if (!link || player < 0 || !link->GetAttackDirection(player, &x, &z)) return false;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float to[3] = {x, 0.0f, z};
    return ground_direction(origin, to, out);
}

void step_along(const float from[3], const float direction[2], float d, float out[3]) {
    out[0] = from[0] + d * direction[0];
    out[1] = from[1];
    out[2] = from[2] + d * direction[1];
    clamp_to_map(out);
    // The clamp may have moved x or z, so the height is looked up after it.
    out[1] = terrain_height(out[0], out[2], out[1]);
}

