// movement.cpp -- a unit's steps along its route, as the models call them.
#include "battle/movement.h"

#include "battle/databases.h"
#include "battle/map_grid.h"
#include "battle/soldier.h"
#include "battle/unit_models.h"
#include "platform/mathf.h"

bool is_low_obstacle_cell(int cell) {
    if (!g_map_grid || !terrain_kind_table || cell < 0 || cell >= int(g_map_grid->words.size())) return false;
    const int type = cell_type(g_map_grid->words[size_t(cell)]);
    if (type >= terrain_kind_table->count) return false;
    const int32_t* row = terrain_kind_table->rows[type];
    return (row[terrain_word::kFlags] & terrain_word::kRouteThroughCover) && row[terrain_word::kHeightClass] < 13;
}

float soldier::compute_move_step() {
    // The distance by stance, terrain and vehicle speed -- with the unit paths.
    return 0.0f;
}

void soldier::set_position(const float point[3], float heading_to) {
    const float two_pi = 2.0f * hgm::kPiF;
    if (heading_to < 0.0f) heading_to += two_pi;
    else if (heading_to >= two_pi) heading_to -= two_pi;
    for (int i = 0; i < 3; ++i) position[i] = point[i];
    heading = heading_to;
    // The cell, the ground height, the tilt on the ground and the crew carried
    // -- with the unit paths.
    if (models) models->place(position, heading);
}

void soldier::halt_movement() {
    // Only a unit without a move order halts, and the end of its leg runs --
    // with the unit paths.
    anim.path_direction = 1;
    path.clear();
}

void soldier::handle_blocked_step(int) {
    // A new route or a new goal near the old one -- with the unit paths.
}

void soldier::resolve_blocking(int) {
    // Giving way to the unit in the next cell -- with the unit paths.
}
