// map_grid.cpp -- the cell grid: building its words, conversions, footprints,
// smoke and fire marks, and the ground height units stand on.
#include "battle/map_grid.h"

#include <algorithm>
#include <cmath>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/scenario.h"
#include "world/environment.h"
#include "world/height_field.h"
#include "world/land_system.h"
#include "world/terrain_logic.h"
#include "battle/battle_local.h"


namespace {

// A float height x 8 as the grid keeps it: truncated, and held to what 16
// bits carry so that a wild height cannot spill into the marks.
int32_t HeightUnits(float h) {
    // A height of 1.3 gives 10.4 and is kept as 10; -1.3 gives -10.4 and is kept as -10, since the
    // conversion drops the fraction toward zero.
    const float v = h * 8.0f;
    // Written as a negated test so that a NaN, which fails every comparison, also ends here
    // instead of reaching the integer conversion, which is undefined for it.
    if (!(v > -32768.0f)) return -32768;
    if (v >= 32767.0f) return 32767;
    return int32_t(v);
}

using battle_local::KindRow;

// A type without a row and a class outside 0..4 both give 0, the same value as impassable ground,
// so callers need no separate error case.
int32_t ClassSpeed(int type, int movement_class) {
    const int32_t* r = KindRow(type);
    return r && movement_class >= 0 && movement_class <= 4 ? r[terrain_word::kClassSpeed + movement_class] : 0;
}

// The counter is raised before it is returned, so the first grid gets 1.
uint32_t NextSerial() {
    static uint32_t serial = 0;
    return ++serial;
}

// Level 3 fills both smoke bits. One more step would carry out of them into kReserved, the next
// bit up.
void RaiseSmoke(uint32_t& w) {
    if (cell_smoke(w) < 3) w += cell_bits::kSmokeStep;
}

}  // namespace

uint32_t blocked_bit_for_class(int movement_class) {
    switch (movement_class) {
        case 0:
        case 1: return cell_bits::kBlockedClass01;
        case 2: return cell_bits::kBlockedClass2;
        case 3: return cell_bits::kBlockedClass3;
        case 4: return cell_bits::kBlockedClass4;
        // An unknown class gets an empty mask, so testing a word against it never reports a block.
        default: return 0;
    }
}

GridFrame grid_frame_of(const TerrainLogicClass& elements) {
    GridFrame f;
    // Only the origin comes from the placement; the cell size and its inverse keep their defaults
    // of 2.5 and 0.4.
    for (int i = 0; i < 3; ++i) f.origin[i] = float(elements.Placement()[i]);
    return f;
}

// The initialisers build on one another in the order the members are declared: the counts come
// first, then the sizes, cell_count and the two vectors. Negative dimensions become 0 and give an
// empty grid. The grid keeps plain pointers to the source and the land, so both must outlive it.
MapGrid::MapGrid(const TerrainLogicClass& source, const HeightFieldClass* land)
    : x_count(std::max(source.Width(), 0)),
      z_count(std::max(source.Height(), 0)),
      x_size(float(x_count)),
      z_size(float(z_count)),
      x_extent(float(x_count) * 2.5f),
      z_extent(float(z_count) * 2.5f),
      cell_count(x_count * z_count),
      frame(grid_frame_of(source)),
      elements(&source),
      heights(land),
      row(size_t(x_count)),
      words(size_t(cell_count), 0u),
      serial(NextSerial()) {
    // With 100 cells along z, row[2] is 200 and cell (2, 5) has index 205.
    for (int x = 0; x < x_count; ++x) row[size_t(x)] = x * z_count;
    footprint.reserve(kFootprintMax);
}

// The grid points into the two objects made before it. Members are destroyed in reverse order of
// declaration, so grid_ goes before what it points to.
OwnedMapGrid::OwnedMapGrid(int size, std::vector<uint8_t> cells, int points, std::vector<float> heights)
    : elements_(std::make_unique<TerrainLogicClass>()), heights_(std::make_unique<HeightFieldClass>()) {
    TerrainLogicClass::Grid g;
    g.width = g.height = size;
    g.cells = std::move(cells);
    // A short cell array is padded with zero bytes, so its missing cells read as type 0, and a
    // long one is cut to four bytes a cell.
    g.cells.resize(size_t(size) * size_t(size) * 4, 0);
    elements_->Restore(std::move(g));
    heights_->Set(points, points, std::move(heights));
    grid_ = std::make_unique<MapGrid>(*elements_, heights_.get());
    build_cell_words(*grid_);
}

// Defaulted here because the header only forward-declares the element grid and height field
// classes, and unique_ptr needs their full definitions to delete them.
OwnedMapGrid::~OwnedMapGrid() = default;

// The old grid goes first, so without an element grid g_map_grid is left null. A new grid's words
// are all 0 until build_cell_words fills them.
void create_map_grid() {
    free_map_grid();
    TerrainLogicClass* elements = EnvironmentTerrainLogic();
    LandSystemClass* land = EnvironmentLand();
    if (!elements) return;
    g_map_grid = new MapGrid(*elements, land ? &land->HeightField() : nullptr);
}

void free_map_grid() {
    delete g_map_grid;
    // The functions here take a null pointer as "no grid", and it makes a second call harmless.
    g_map_grid = nullptr;
}

float land_height(const MapGrid& grid, float x, float z, float fallback) {
    if (!grid.heights || grid.heights->Count() == 0) return fallback;
    float y;
    grid.heights->GetHeight(x, z, &y);
    return y;
}

bool building_floor_at(const MapGrid& grid, float x, float z) {
    // Floored first because grid_int truncates toward zero: a point 1.25 before the origin is at
    // step -0.5, which would otherwise land in column 0 instead of being rejected as -1.
    const int cx = grid_int(std::floor((x - grid.frame.origin[0]) * grid.frame.inverse));
    const int cz = grid_int(std::floor((z - grid.frame.origin[2]) * grid.frame.inverse));
    if (!grid.contains(cx, cz)) return false;
    const int32_t* r = KindRow(cell_type(grid.word(cx, cz)));
    return r && (r[terrain_word::kFlags] & terrain_word::kBuildingFloor);
}

// The 0.36 is added to the fallback too when the grid has no heights.
float ground_height(const MapGrid& grid, float x, float z, float fallback) {
    const float y = land_height(grid, x, z, fallback);
    return building_floor_at(grid, x, z) ? y + 0.36f : y;
}

void GetGroundHeight(KitV3d* point) {
    GetTerrainHeight(point);
    if (g_map_grid && building_floor_at(*g_map_grid, point->x, point->z)) point->y += 0.36f;
}

bool neighbourhood_passable(const MapGrid& grid, int cx, int cz, int movement_class) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            // The cell's own type is not looked at; the answer is about the ring around it. A cell
            // on the grid's edge lacks a neighbour and so is never passable.
            if (dx == 0 && dz == 0) continue;
            if (!grid.contains(cx + dx, cz + dz)) return false;
            if (ClassSpeed(cell_type(grid.word(cx + dx, cz + dz)), movement_class) == 0) return false;
        }
    }
    return true;
}

// The first pass assigns whole words, so running this again also wipes the smoke, burning,
// reserved and occupied marks.
void build_cell_words(MapGrid& grid) {
    const std::vector<uint8_t>* cells = grid.elements ? &grid.elements->Data().cells : nullptr;
    const float size = grid.frame.cell_size;
    for (int cx = 0; cx < grid.x_count; ++cx) {
        grid.row[size_t(cx)] = cx * grid.z_count;
        for (int cz = 0; cz < grid.z_count; ++cz) {
            // Element (x, z) is byte 4 (x + width z) of the element grid.
            const size_t e = 4 * (size_t(cx) + size_t(grid.x_count) * size_t(cz));
            // The mask keeps the element byte's top bit from setting the burning mark.
            uint32_t w = cells && e < cells->size() ? uint32_t((*cells)[e]) & cell_bits::kTypeMask : 0u;
            const float x = cell_centre(cx, grid.frame.origin[0], size);
            const float z = cell_centre(cz, grid.frame.origin[2], size);
            // The shift pushes the sign extension out of the word: a height of -1 is -8 units,
            // stored as 0xFFF80000, and cell_height reads back -8.
            w |= uint32_t(HeightUnits(land_height(grid, x, z, 0.0f))) << cell_bits::kHeightShift;
            grid.word(cx, cz) = w;
        }
    }
    grid.sight_changed();
    // The blocked bits read the neighbours' types, so they follow once every
    // type is in.
    for (int cx = 0; cx < grid.x_count; ++cx) {
        for (int cz = 0; cz < grid.z_count; ++cz) {
            uint32_t& w = grid.word(cx, cz);
            // Bits are only ever set here, relying on the first pass having left them clear. Class
            // 0's speeds decide the bit it shares with class 1.
            if (!neighbourhood_passable(grid, cx, cz, 0)) w |= cell_bits::kBlockedClass01;
            if (!neighbourhood_passable(grid, cx, cz, 2)) w |= cell_bits::kBlockedClass2;
            if (!neighbourhood_passable(grid, cx, cz, 3)) w |= cell_bits::kBlockedClass3;
            if (!neighbourhood_passable(grid, cx, cz, 4)) w |= cell_bits::kBlockedClass4;
        }
    }
}

void set_battle_extents() {
    BattleExtents& e = battle_extents();
    LandSystemClass* land = EnvironmentLand();
    TerrainLogicClass* elements = EnvironmentTerrainLogic();
    e.extent_x = land ? float(land->PatchesX()) * 180.0f : 0.0f;
    e.extent_z = land ? float(land->PatchesZ()) * 180.0f : 0.0f;
    // Four patches give an extent of 720 and an inner extent of 718; without a land they are 0 and
    // -2.
    e.inner_x = e.extent_x - 2.0f;
    e.inner_z = e.extent_z - 2.0f;
    for (float& v : e.lower) v = 4.0f;
    e.upper[0] = (elements ? float(elements->Width()) : 0.0f) - 4.0f;
    e.upper[1] = float(MapGrid::kLevels) - 4.0f;
    e.upper[2] = (elements ? float(elements->Height()) : 0.0f) - 4.0f;
    for (float& v : e.further) v = 4.0f;
    const GridFrame f = elements ? grid_frame_of(*elements) : GridFrame{};
    e.cell_size = f.cell_size;
    e.inverse_cell_size = f.inverse;
    std::copy(f.origin, f.origin + 3, e.origin);
}

// The conversion truncates, so a point less than a cell before the origin still counts as column
// or row 0. The point's height is not read.
int CellIndexAt(const float point[3]) {
    if (!g_map_grid) return -1;
    const MapGrid& g = *g_map_grid;
    const int cx = g.column_of(point[0]), cz = g.row_of(point[2]);
    return g.contains(cx, cz) ? g.index(cx, cz) : -1;
}

void clamp_to_map(float point[3]) {
    if (!g_map_grid) return;
    const MapGrid& g = *g_map_grid;
    const GridFrame& f = g.frame;
    // std::clamp needs its upper bound not below the lower one, which an empty grid would break.
    if (g.x_count <= 0 || g.z_count <= 0) return;
    int c[3];
    for (int i = 0; i < 3; ++i) c[i] = grid_int((point[i] - f.origin[i]) * f.inverse);
    c[0] = std::clamp(c[0], 0, g.x_count - 1);
    c[1] = std::clamp(c[1], 0, g.level_count - 1);
    c[2] = std::clamp(c[2], 0, g.z_count - 1);
    // With the origin at 0, an x of 6 is step 2.4, cell 2, and comes back as 5. The height is
    // snapped to a 2.5 step in the same way.
    for (int i = 0; i < 3; ++i) point[i] = float(c[i]) * f.cell_size + f.origin[i];
}

// With exclusive upper bounds the square is 2r cells wide: cx 10 and r 2 cover columns 8 to 11,
// and r 0 covers nothing.
CellRect clamp_cell_rect(const MapGrid& grid, int cx, int cz, int r) {
    return {std::max(cx - r, 0), std::min(cx + r, grid.x_count), std::max(cz - r, 0), std::min(cz + r, grid.z_count)};
}

void stamp_footprint(const float point[3], int n, bool oriented, int orientation) {
    if (!g_map_grid) return;
    MapGrid& g = *g_map_grid;
    // Cleared before the size checks, so a refused stamp leaves an empty list, not the previous
    // footprint.
    g.footprint.clear();
    if (n <= 0 || g.cell_count == 0) return;
    // Rows along x, `length` cells along z each, row r starting `shift` x r
    // further along z.
    int rows = n, length = n, shift = 0;
    // Opposite headings share a shape. For n = 4, sectors 0 and 4 give 2 rows of 8 cells, 2 and 6
    // give 8 rows of 2, and the diagonals keep 4 by 4 but slide each row by one cell.
    if (oriented) {
        switch (orientation & 7) {
            case 0:
            case 4: rows = n / 2, length = 2 * n; break;
            case 2:
            case 6: rows = 2 * n, length = n / 2; break;
            case 1:
            case 5: shift = -1; break;
            default: shift = 1; break;
        }
    }
    if (rows <= 0 || length <= 0) return;
    // The extent on each side of the centre cell, the shear included.
    const int x_lo = -(rows / 2), x_hi = x_lo + rows - 1;
    const int z_base = -(length / 2);
    // For n = 4 and shift 1, x runs from -2 to 1 and z_base is -2, so z runs from -4 to 2. The min
    // and max serve either sign of the shift.
    const int z_lo = z_base + std::min(shift * x_lo, shift * x_hi);
    const int z_hi = z_base + length - 1 + std::max(shift * x_lo, shift * x_hi);
    int cx = std::clamp(g.column_of(point[0]), 0, g.x_count - 1);
    int cz = std::clamp(g.row_of(point[2]), 0, g.z_count - 1);
    // The far edge is fitted first and the near edge last, so a footprint larger than the grid
    // starts at cell 0 and the contains test drops what sticks out.
    cx = std::max(std::min(cx, g.x_count - 1 - x_hi), -x_lo);
    cz = std::max(std::min(cz, g.z_count - 1 - z_hi), -z_lo);
    for (int r = 0; r < rows; ++r) {
        const int x = cx + x_lo + r;
        const int z0 = cz + z_base + shift * (x_lo + r);
        for (int k = 0; k < length; ++k) {
            if (!g.contains(x, z0 + k)) continue;
            // An n of 30 fills the list exactly; a larger one keeps the cells gathered so far.
            if (int(g.footprint.size()) >= MapGrid::kFootprintMax) return;
            g.footprint.push_back(g.index(x, z0 + k));
        }
    }
}

void add_smoke_in_radius(const float point[3], float radius) {
    if (!g_map_grid || g_map_grid->cell_count == 0) return;
    MapGrid& g = *g_map_grid;
    // clamp_to_map writes to its argument, so it works on a copy. The clamped point also
    // guarantees that the centre cell used below exists.
    float p[3] = {point[0], point[1], point[2]};
    clamp_to_map(p);
    const int cx = g.column_of(p[0]), cz = g.row_of(p[2]);
    // World units to cells: a radius of 10 gives 4, and a tiny radius still gives 1.
    const int m = std::max(int(g.frame.inverse * radius), 1);
    CellRect r = clamp_cell_rect(g, cx, cz, m);
    g.sight_changed();
    for (int x = r.x0; x < r.x1; ++x)
        for (int z = r.z0; z < r.z1; ++z) RaiseSmoke(g.word(x, z));
    // The inner third is raised a second time, so the middle is thicker than the rim. Below m = 3
    // that third is 0 cells and its square would be empty, so the centre cell is raised by itself.
    if (m / 3 == 0) {
        RaiseSmoke(g.word(cx, cz));
        return;
    }
    r = clamp_cell_rect(g, cx, cz, m / 3);
    for (int x = r.x0; x < r.x1; ++x)
        for (int z = r.z0; z < r.z1; ++z) RaiseSmoke(g.word(x, z));
}

// The radius is in cells here, not in world units as in add_smoke_in_radius, and 0 clears nothing.
void clear_smoke_in_radius(const float point[3], int radius) {
    if (!g_map_grid || g_map_grid->cell_count == 0) return;
    MapGrid& g = *g_map_grid;
    float p[3] = {point[0], point[1], point[2]};
    clamp_to_map(p);
    const CellRect r = clamp_cell_rect(g, g.column_of(p[0]), g.row_of(p[2]), radius);
    g.sight_changed();
    for (int x = r.x0; x < r.x1; ++x)
        for (int z = r.z0; z < r.z1; ++z) g.word(x, z) &= ~cell_bits::kSmokeMask;
}

void mark_fire_cells_in_radius(const float point[3], float radius, bool on) {
    if (!g_map_grid || g_map_grid->cell_count == 0) return;
    MapGrid& g = *g_map_grid;
    float p[3] = {point[0], point[1], point[2]};
    clamp_to_map(p);
    // Whole-number division by 2.5: a radius of 7.9 becomes 7, then 70 / 25 = 2 cells. A radius
    // below 3 gives 0 and marks nothing.
    const int n = int(radius) * 10 / 25;
    const CellRect r = clamp_cell_rect(g, g.column_of(p[0]), g.row_of(p[2]), n);
    for (int x = r.x0; x < r.x1; ++x) {
        for (int z = r.z0; z < r.z1; ++z) {
            if (on) g.word(x, z) |= cell_bits::kBurning;
            else g.word(x, z) &= ~cell_bits::kBurning;
        }
    }
}
