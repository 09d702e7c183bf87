// terrain_logic.h -- the terrain element grid.
//
// For every small square of the battlefield, which kind of ground or feature
// lies there: byte 0 of a cell is the element type (a row of the element
// table, 128 for none), bytes 1-3 are kept as stored (byte 1 numbers the
// building that stands on a building plot, from 1). The battle model reads
// the types, and may change them, through GetCell.
#pragma once
#include <cstdint>
#include <vector>

class EnvFileStream;

class TerrainLogicClass {
public:
    static constexpr uint8_t kNoElement = 128;

    struct Grid {
        int width = 0;
        int height = 0;
        int32_t placement[3] = {};  // stored with the grid: the battle's grid origin
        std::vector<uint8_t> cells;  // width x height x 4, row by row
    };

    // Reads a grid and its cells; false, with the previous grid kept, when
    // the sizes are negative or the cells are not all there.
    bool Read(EnvFileStream* stream);
    // The 4 bytes of cell (x, z) = element x + width x z; nullptr off the grid.
    uint8_t* GetCell(int x, int z);
    int Width() const { return grid_.width; }
    int Height() const { return grid_.height; }
    const int32_t* Placement() const { return grid_.placement; }
    void Free();

    // The whole grid, to keep and put back around a load that fails.
    const Grid& Data() const { return grid_; }
    void Restore(Grid grid) { grid_ = std::move(grid); }

private:
    Grid grid_;
};
