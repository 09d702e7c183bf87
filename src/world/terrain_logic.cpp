// terrain_logic.cpp -- the terrain element grid.
#include "world/terrain_logic.h"

#include <cstring>

#include "world/env_stream.h"
#include "world/world_format.h"

// Loads the grid into a local copy that replaces grid_ only once everything has been read, and
// gives access to its cells by coordinate.
bool TerrainLogicClass::Read(EnvFileStream* stream) {
    wld::ElementGridRecord r;
    if (!wld::ReadRecord(stream, &r)) return false;
    // Checking against the bytes left, in 64 bits, stops a damaged size from causing a huge
    // allocation.
    if (r.width < 0 || r.height < 0 || int64_t(r.width) * r.height > stream->Remaining() / 4) return false;
    Grid g;
    g.width = r.width;
    g.height = r.height;
    std::memcpy(g.placement, r.placement, sizeof g.placement);
    g.cells.assign(size_t(r.width) * size_t(r.height) * 4, kNoElement);
    if (!stream->Read(g.cells.data(), int64_t(g.cells.size()))) return false;
    grid_ = std::move(g);
    return true;
}

uint8_t* TerrainLogicClass::GetCell(int x, int z) {
    if (x < 0 || z < 0 || x >= grid_.width || z >= grid_.height) return nullptr;
    // With width 10, cell (3, 2) starts at byte 92.
    return &grid_.cells[(size_t(x) + size_t(grid_.width) * size_t(z)) * 4];
}

void TerrainLogicClass::Free() { grid_ = Grid{}; }
