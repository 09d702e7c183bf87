// combat_local.h -- small helpers the fire, wound and round code share.
#pragma once
#include <cstdint>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/map_grid.h"
#include "util/random_draws.h"

namespace combat {

// A roll of 0 .. 0.999: (rand() % 1000) x 0.001, counted.
inline float roll(DrawCounter counter) { return float(counted_rand(counter) % 1000) * 0.001f; }

// The terrain-type row of a map cell; nullptr off the grid.
inline const int32_t* terrain_row(int cell) {
    if (!g_map_grid || !terrain_kind_table || cell < 0 || cell >= int(g_map_grid->words.size())) return nullptr;
    const int type = cell_type(g_map_grid->words[size_t(cell)]);
    return type < terrain_kind_table->count ? terrain_kind_table->rows[type] : nullptr;
}
inline const int32_t* terrain_row_at(const float point[3]) { return terrain_row(CellIndexAt(point)); }

// The point's height on the land.
inline void on_terrain(float p[3]) {
    if (g_map_grid) p[1] = land_height(*g_map_grid, p[0], p[2], p[1]);
}

// Snapped into the map grid, then on the land.
inline void clamp_on_terrain(float p[3]) {
    clamp_to_map(p);
    on_terrain(p);
}

// The cover a vehicle has from the terrain of a cell against a round: the
// prone concealment where the terrain hides vehicles, else the standing one.
inline int vehicle_cover(int cell) {
    const int32_t* row = terrain_row(cell);
    if (!row) return 0;
    return row[terrain_word::kConcealment + (row[terrain_word::kVehicleCover] ? 0 : 2)];
}

inline bool flame_weapon(int id) { return id == 1021 || (id >= 12034 && id <= 12036); }

}  // namespace combat
