// map_grid.h -- the battle's cell grid over the world.
//
// One 32-bit word per 2.5-unit cell holds everything the inner loops of the
// path finder, the line of sight and the fire model read: the terrain type,
// the burning, blocked, smoke, reserved and occupied marks, and the ground
// height in eighths of a unit. Cells are indexed row[cx] + cz, rows running
// along z for each x.
//
// A cell's centre is its corner + 1.25 on x and z (cell_centre): the cell
// heights, the cover maps' sample points and the movement's control points
// all stand there, so that a cell's word describes the ground of that cell.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/kit_types.h"

class HeightFieldClass;
class TerrainLogicClass;

// The terrain-type row words the grid, the path finder, the line of sight and
// the cover maps read (terrain_kind_table rows, 40 words).
namespace terrain_word {
inline constexpr int kHeightClass = 8;     // above 12 counts as tall
inline constexpr int kCover = 9;           // 9..11 by stance, 12 indirect
inline constexpr int kConcealment = 13;    // 13..15 by stance, 16 indirect
inline constexpr int kObstruction = 17;    // 17..20 by clearance band
inline constexpr int kCoverMapValue = 21;
inline constexpr int kCoverKind = 22;
inline constexpr int kVehicleCover = 23;
inline constexpr int kStanceSpeed = 24;    // 24..26 prone, crouching, standing
inline constexpr int kClassSpeed = 27;     // 27..31 movement classes 0..4; 0 impassable
inline constexpr int kSightHeight = 35;
// Flag bit values of word 34 (terrain_word::kFlags).
inline constexpr int32_t kSolid = 1;
inline constexpr int32_t kRouteThroughCover = 4;
inline constexpr int32_t kBuildingFloor = 8;
inline constexpr int32_t kJointObstacle = 16;
inline constexpr int32_t kFlammable = 0x20000;
}  // namespace terrain_word

// The cell word. Bit 7 is the burning mark: it is what the movement code
// tests as a cell it may not step into or choose as a spot.
namespace cell_bits {
inline constexpr uint32_t kTypeMask = 0x7F;
inline constexpr uint32_t kBurning = 0x80;
inline constexpr uint32_t kBlockedClass4 = 0x100;
inline constexpr uint32_t kBlockedClass3 = 0x200;
inline constexpr uint32_t kBlockedClass2 = 0x400;
inline constexpr uint32_t kBlockedClass01 = 0x800;
inline constexpr uint32_t kSmokeMask = 0x3000;
inline constexpr uint32_t kSmokeStep = 0x1000;
inline constexpr int kSmokeShift = 12;
inline constexpr uint32_t kReserved = 0x4000;
inline constexpr uint32_t kOccupied = 0x8000;
inline constexpr int kHeightShift = 16;
}  // namespace cell_bits

inline int cell_type(uint32_t word) { return int(word & cell_bits::kTypeMask); }
inline int cell_smoke(uint32_t word) { return int((word & cell_bits::kSmokeMask) >> cell_bits::kSmokeShift); }
// Ground height x 8, signed: a world below its origin keeps its sign.
inline int cell_height(uint32_t word) { return int32_t(word) >> cell_bits::kHeightShift; }
// The word's blocked bit for movement class 0..4 (0 and 1 share bit 11).
uint32_t blocked_bit_for_class(int movement_class);

// A whole number of grid steps (cells, eighths of a unit of height) from a
// float, truncated toward zero. A point far beyond any grid, or one that is
// not a number, reads as a step far outside it rather than as a conversion
// out of range: 2^24 steps is past any grid, and far enough from the int
// limits for a radius to be added.
inline int grid_int(float steps) {
    constexpr float kFar = 16777216.0f;
    if (!(steps > -kFar)) return -16777216;
    if (steps > kFar) return 16777216;
    return int(steps);
}

// The world's grid frame: cell size, its inverse and the origin, taken from
// the element grid's placement.
struct GridFrame {
    float cell_size = 2.5f;
    float inverse = 0.4f;
    float origin[3] = {0.0f, 0.0f, 0.0f};
};
GridFrame grid_frame_of(const TerrainLogicClass& elements);

// A cell's centre on one axis: corner + half a cell.
inline float cell_centre(int c, float origin, float cell_size) {
    return float(c) * cell_size + origin + cell_size * 0.5f;
}

class MapGrid {
public:
    static constexpr int kLevels = 80;
    static constexpr float kHeightExtent = 200.0f;
    static constexpr int kFootprintMax = 900;

    // Sizes from the element grid and the frame; the words start at 0. The
    // heights are the land's (nullptr: every height 0).
    MapGrid(const TerrainLogicClass& elements, const HeightFieldClass* heights);

    bool contains(int cx, int cz) const { return cx >= 0 && cx < x_count && cz >= 0 && cz < z_count; }
    int index(int cx, int cz) const { return row[size_t(cx)] + cz; }
    uint32_t& word(int cx, int cz) { return words[size_t(index(cx, cz))]; }
    uint32_t word(int cx, int cz) const { return words[size_t(index(cx, cz))]; }
    // Cell coordinates of a world point, truncated toward zero (see grid_int
    // for points far off the grid).
    int column_of(float x) const { return grid_int((x - frame.origin[0]) * frame.inverse); }
    int row_of(float z) const { return grid_int((z - frame.origin[2]) * frame.inverse); }

    int32_t x_count = 0, z_count = 0;
    int32_t level_count = kLevels;
    float x_size = 0.0f, z_size = 0.0f, level_size = float(kLevels);
    float x_extent = 0.0f, z_extent = 0.0f;
    float height_extent = kHeightExtent;
    int32_t cell_count = 0;
    GridFrame frame;
    const TerrainLogicClass* elements = nullptr;
    const HeightFieldClass* heights = nullptr;
    std::vector<int32_t> row;
    std::vector<uint32_t> words;
    // The cell indexes of the last stamped footprint.
    std::vector<int32_t> footprint;
    // Moved on by every write that changes what a sight line meets (a
    // cell's type, smoke or height), so remembered lines are walked again.
    uint32_t sight_epoch = 0;
    void sight_changed() { ++sight_epoch; }
    // Unique to this grid: a later battle's grid never reads what an
    // earlier one's lines found.
    const uint32_t serial;
};

// A grid over its own element grid and heights rather than the loaded
// world's (the content tool's cover maps, tests): `cells` as the element
// grid keeps them (4 bytes a cell, x + size z), `heights` (points x points,
// 10 units apart) as the height field keeps them. The words are built.
class OwnedMapGrid {
public:
    OwnedMapGrid(int size, std::vector<uint8_t> cells, int points, std::vector<float> heights);
    ~OwnedMapGrid();
    MapGrid& grid() { return *grid_; }

private:
    std::unique_ptr<TerrainLogicClass> elements_;
    std::unique_ptr<HeightFieldClass> heights_;
    std::unique_ptr<MapGrid> grid_;
};


// Makes the battle's grid for the environment's element grid and land, in
// place of any grid before; free_map_grid lets it go.
void create_map_grid();
void free_map_grid();
// Fills the words from the element grid and the land, and the blocked bits
// by movement class. Reads terrain_kind_table.
void build_cell_words(MapGrid& grid);
// battle_extents() from the loaded world: the land's patch extents, the
// element grid's counts and placement.
void set_battle_extents();

// The land height under (x, z) by the grid's height field; `fallback` with
// no heights.
float land_height(const MapGrid& grid, float x, float z, float fallback);
// The cell under (x, z) (floored) has a terrain type with the building-floor
// flag.
bool building_floor_at(const MapGrid& grid, float x, float z);
// The height units stand on at (x, z): the land height, 0.36 higher on a
// building floor.
float ground_height(const MapGrid& grid, float x, float z, float fallback);

// True when all eight neighbours exist and their terrain types have a
// non-zero speed for the movement class.
bool neighbourhood_passable(const MapGrid& grid, int cx, int cz, int movement_class);

// The index of the cell under the point; -1 off the grid or without one.
int CellIndexAt(const float point[3]);
// Snaps the point to the corner of its cell, clamped into the grid (its
// height to the 80 levels). No grid: unchanged.
void clamp_to_map(float point[3]);
// The cell in direction 0..7 of `cell`: (x-1), (x-1, z+1), (z+1), (x+1, z+1),
// (x+1), (x+1, z-1), (z-1), (x-1, z-1), for rows of `row_length` cells.
inline int grid_neighbour(int cell, int direction, int row_length) {
    const int n = row_length;
    const int steps[8] = {-n, -n + 1, 1, n + 1, n, n - 1, -1, -n - 1};
    return cell + steps[direction & 7];
}
// The square of half-width r around (cx, cz), clamped to the grid; upper
// bounds exclusive.
struct CellRect {
    int x0, x1, z0, z1;
};
CellRect clamp_cell_rect(const MapGrid& grid, int cx, int cz, int r);

// Fills the grid's footprint list: n x n cells around the point's cell, or,
// oriented by heading sector o (0..7), n/2 x 2n along the heading, 2n x n/2
// across it, or n x n sheared along a diagonal. The centre is moved in so
// that the footprint fits; at most 900 cells.
void stamp_footprint(const float point[3], int n, bool oriented, int orientation);

// Smoke marks, levels 0..3.
void add_smoke_in_radius(const float point[3], float radius);
void clear_smoke_in_radius(const float point[3], int radius);
// Sets or clears the burning mark around the point.
void mark_fire_cells_in_radius(const float point[3], float radius, bool on);

// Sets the point's height to the ground units stand on (see ground_height);
// without a land it keeps its height.
void GetGroundHeight(KitV3d* point);
