// cover_map.h -- how much of the ground around each cell is hidden from it.
//
// For every cell and each of eight compass sectors: the share of sight lines
// to the other cells of the map that are cut (x 255) and the mean distance in
// cells at which they are cut. Sampling every cell against every other cell
// is quadratic in the cells, so the result is cached beside the world in a
// headerless ".cov" file (16 bytes a cell in cell order, then the 32-bit row
// table) and a stamp file beside that names the inputs the build read: the
// grid's types and heights and the terrain rows of the sight walk. A cache
// whose stamp or size does not match is rebuilt, never trusted.
//
// The build gives the same bytes for any number of threads: each cell's
// record depends only on the grid, and each thread keeps its own sums.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class MapGrid;

inline constexpr int kCoverRecordBytes = 16;
// The weather's obstruction per cell while the cover lines are walked.
inline constexpr int kCoverWeather = 10;

// The cover of a 4 x 4 block of cells, by block direction 0..7.
struct BlockCover {
    uint8_t share[8] = {};
    uint8_t distance[8] = {};
    uint8_t cover = 0;        // mean crouching cover of the block's terrain
    uint8_t concealment = 0;  // mean crouching concealment
};

struct CoverMaps {
    int x_count = 0, z_count = 0;
    // Byte 2s: blocked share of sector s; byte 2s + 1: blocking distance.
    std::vector<uint8_t> cells;
    std::vector<int32_t> rows;
    int blocks_x = 0, blocks_z = 0;
    std::vector<BlockCover> blocks;

    const uint8_t* record(int cell) const { return &cells[size_t(cell) * kCoverRecordBytes]; }
    // Bytes of the ".cov" file for this grid.
    size_t file_size() const { return size_t(x_count) * size_t(z_count) * kCoverRecordBytes + 4 * size_t(x_count); }
};


// Sized for the map grid, every record 0. False without a map grid.
bool allocate_cover_maps();
void free_cover_maps();
// Reads the cache beside the loaded world (g_world_base_path + ".cov"), or
// builds it on every core and writes it.
bool load_or_build_cover_map();
const BlockCover* block_cover(int block);

// Sizes `maps` for the grid.
void size_cover_maps(const MapGrid& grid, CoverMaps& maps);
// Every cell's record and the row table, with `threads` threads (0: one per
// core). The row progress goes to the debug output.
void build_cell_cover(const MapGrid& grid, CoverMaps& maps, int threads);
// The block records from the cell records and the terrain rows.
void build_block_cover(const MapGrid& grid, CoverMaps& maps);
// The sector 0..7 of the heading from a cell to one dx, dz cells away.
int cover_sector(int dx, int dz);

// The stamp text of the inputs a build over this grid reads.
std::string cover_stamp(const MapGrid& grid);
// The stamp's path beside a ".cov" path.
std::string cover_stamp_path(const std::string& cov_path);

// Reads a ".cov" file whose stamp matches the grid; false (maps untouched)
// when the stamp or the file is missing or differs, or the size is not
// exact.
bool read_cover_file(const std::string& path, const MapGrid& grid, CoverMaps& maps);
// Writes the ".cov" file and its stamp.
bool write_cover_file(const std::string& path, const MapGrid& grid, const CoverMaps& maps);

enum class CoverSource { kRead, kBuilt };
// Reads the cache at `path` or builds the records (and writes the cache);
// the block records follow either way.
CoverSource load_or_build_cover_map(const std::string& path, const MapGrid& grid, CoverMaps& maps, int threads);
