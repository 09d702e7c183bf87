// cover_map.cpp -- building, caching and summarising the cover maps.
#include "battle/cover_map.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/fnv_hash.h"
#include "battle/line_of_sight.h"
#include "battle/map_grid.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/fileio.h"
#include "world/math_helpers.h"
#include "world/world_load.h"


namespace {

// What every cell's sampling reads, made once per build and shared by the
// threads read-only.
struct CoverInputs {
    const MapGrid& grid;
    SightTable table;
    std::vector<int32_t> eye;      // per cell: (ground + 1.5) x 8, truncated
    std::vector<uint8_t> sectors;  // by cell offset, (dx + X - 1) x (2Z - 1) + dz + Z - 1
    int span = 0;                  // 2Z - 1

    CoverInputs(const MapGrid& g, bool with_sectors) : grid(g), eye(size_t(g.cell_count)) {
        fill_sight_table(table);
        const float size = g.frame.cell_size;
        for (int x = 0; x < g.x_count; ++x) {
            for (int z = 0; z < g.z_count; ++z) {
                const float px = cell_centre(x, g.frame.origin[0], size), pz = cell_centre(z, g.frame.origin[2], size);
                const float y = land_height(g, px, pz, 0.0f) + 1.5f;
                eye[size_t(g.index(x, z))] = int32_t(y * 8.0f);
            }
        }
        if (!with_sectors) return;
        span = 2 * g.z_count - 1;
        sectors.resize(size_t(2 * g.x_count - 1) * size_t(span));
        for (int dx = 1 - g.x_count; dx < g.x_count; ++dx)
            for (int dz = 1 - g.z_count; dz < g.z_count; ++dz)
                sectors[size_t(dx + g.x_count - 1) * size_t(span) + size_t(dz + g.z_count - 1)] =
                    uint8_t(cover_sector(dx, dz));
    }
};

// One cell's record: every cell outside its 3 x 3 block is a target. The
// distances are summed in target order, as floats.
void SampleCell(const CoverInputs& in, const CoverSight& sight, int x, int z, uint8_t out[kCoverRecordBytes]) {
    const MapGrid& g = in.grid;
    int lines[8] = {}, blocked[8] = {};
    float distance[8] = {};
    const int h0 = in.eye[size_t(g.index(x, z))];
    for (int tx = 0; tx < g.x_count; ++tx) {
        const uint8_t* sector_row = &in.sectors[size_t(tx - x + g.x_count - 1) * size_t(in.span) + size_t(g.z_count - 1 - z)];
        const int32_t* eye_row = &in.eye[size_t(g.index(tx, 0))];
        const bool near_x = std::abs(tx - x) <= 1;
        for (int tz = 0; tz < g.z_count; ++tz) {
            if (near_x && std::abs(tz - z) <= 1) continue;
            const int s = sector_row[tz];
            ++lines[s];
            const float cut = sight.walk(x, z, h0, tx, tz, eye_row[tz]);
            if (cut >= 0.0f) {
                ++blocked[s];
                distance[s] += cut;
            }
        }
    }
    for (int s = 0; s < 8; ++s) {
        out[2 * s] = lines[s] ? uint8_t(blocked[s] * 255 / lines[s]) : 0;
        out[2 * s + 1] = lines[s] ? uint8_t(int(distance[s]) / lines[s]) : 0;
    }
}

void PutLittle32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

int32_t GetLittle32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

int cover_sector(int dx, int dz) {
    if (dx == 0 && dz == 0) return 0;
    // The sample points lie on the cell lattice, so their difference is the
    // offset times the cell size exactly.
    const KitV3d v = {float(dx) * 2.5f, 0.0f, float(dz) * 2.5f};
    const float h = GetHeading(&v);
    const float eighth = hgm::kPiF / 8.0f;
    if (h <= eighth || h > 15.0f * eighth) return 0;
    for (int k = 1; k < 7; ++k)
        if (h <= float(2 * k + 1) * eighth) return k;
    return 7;
}

void size_cover_maps(const MapGrid& grid, CoverMaps& maps) {
    maps.x_count = grid.x_count;
    maps.z_count = grid.z_count;
    maps.cells.assign(size_t(grid.cell_count) * kCoverRecordBytes, 0);
    maps.rows.assign(size_t(grid.x_count), 0);
    maps.blocks_x = grid.x_count / 4;
    maps.blocks_z = grid.z_count / 4;
    maps.blocks.assign(size_t(maps.blocks_x) * size_t(maps.blocks_z), BlockCover{});
}

void build_cell_cover(const MapGrid& grid, CoverMaps& maps, int threads) {
    size_cover_maps(grid, maps);
    if (grid.cell_count == 0) return;
    const CoverInputs in(grid, true);
    const CoverSight sight(grid, in.table, kCoverWeather);
    std::atomic<int> next_row{0};
    auto work = [&] {
        for (int x = next_row++; x < grid.x_count; x = next_row++) {
            for (int z = 0; z < grid.z_count; ++z)
                SampleCell(in, sight, x, z, &maps.cells[size_t(grid.index(x, z)) * kCoverRecordBytes]);
            maps.rows[size_t(x)] = grid.index(x, 0);
            platform::DebugPrintf("on line %d\n", grid.index(x, 0));
        }
    };
    if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, grid.x_count);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

void build_block_cover(const MapGrid& grid, CoverMaps& maps) {
    const TerrainKindTable* kinds = terrain_kind_table;
    for (int bx = 0; bx < maps.blocks_x; ++bx) {
        for (int bz = 0; bz < maps.blocks_z; ++bz) {
            int share[8] = {}, distance[8] = {}, cover = 0, concealment = 0;
            for (int x = 4 * bx; x < 4 * bx + 4; ++x) {
                for (int z = 4 * bz; z < 4 * bz + 4; ++z) {
                    const int cell = grid.index(x, z);
                    const uint8_t* r = maps.record(cell);
                    for (int d = 0; d < 8; ++d) {
                        const int c = (d & 1) ? (d + 6) & 7 : d;
                        const int lo = (c + 7) & 7, hi = (c + 1) & 7;
                        share[d] += (3 * r[2 * c] + r[2 * lo] + r[2 * hi]) * 20 / 100;
                        distance[d] += (3 * r[2 * c + 1] + r[2 * lo + 1] + r[2 * hi + 1]) * 20 / 100;
                    }
                    if (kinds) {
                        const int32_t* row = kinds->rows[cell_type(grid.words[size_t(cell)])];
                        cover += row[terrain_word::kCover + 1];
                        concealment += row[terrain_word::kConcealment + 1];
                    }
                }
            }
            BlockCover& b = maps.blocks[size_t(bx) * size_t(maps.blocks_z) + size_t(bz)];
            for (int d = 0; d < 8; ++d) {
                b.share[d] = uint8_t(share[d] / 16);
                b.distance[d] = uint8_t(distance[d] / 16);
            }
            b.cover = uint8_t(cover / 16);
            b.concealment = uint8_t(concealment / 16);
        }
    }
}

std::string cover_stamp(const MapGrid& grid) {
    // Everything a build reads: the types and heights of the words, the
    // eye heights, and the terrain rows of the walk. Marks are left out.
    FnvHash h;
    h.add_int(grid.x_count);
    h.add_int(grid.z_count);
    const CoverInputs in(grid, false);
    for (int c = 0; c < grid.cell_count; ++c) {
        h.add_int(int32_t(grid.words[size_t(c)] & (0xFFFF0000u | cell_bits::kTypeMask)));
        h.add_int(in.eye[size_t(c)]);
    }
    for (const SightRow& r : in.table.rows) {
        h.add_int(r.height_class);
        h.add_int(r.solid);
        for (int32_t b : r.band) h.add_int(b);
    }
    char text[96];
    std::snprintf(text, sizeof text, "hedgerow cover 1 %d %d %016" PRIx64 "\n", grid.x_count, grid.z_count, h.h);
    return text;
}

std::string cover_stamp_path(const std::string& cov_path) { return cov_path + ".stamp"; }

bool read_cover_file(const std::string& path, const MapGrid& grid, CoverMaps& maps) {
    std::string stamp;
    if (!platform::ReadWholeFile(cover_stamp_path(path), &stamp, platform::PathScope::Data) ||
        stamp != cover_stamp(grid))
        return false;
    std::string bytes;
    CoverMaps m;
    size_cover_maps(grid, m);
    if (!platform::ReadWholeFile(path, &bytes, platform::PathScope::Data) || bytes.size() != m.file_size()) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The row table must be the grid's own: it is checked, not used.
    const uint8_t* rows = data + m.cells.size();
    for (int x = 0; x < grid.x_count; ++x)
        if (GetLittle32(rows + 4 * size_t(x)) != grid.index(x, 0)) return false;
    std::memcpy(m.cells.data(), data, m.cells.size());
    for (int x = 0; x < grid.x_count; ++x) m.rows[size_t(x)] = grid.index(x, 0);
    maps = std::move(m);
    return true;
}

bool write_cover_file(const std::string& path, const MapGrid& grid, const CoverMaps& maps) {
    if (maps.cells.size() != size_t(grid.cell_count) * kCoverRecordBytes || int(maps.rows.size()) != grid.x_count)
        return false;
    const std::string stamp_path = cover_stamp_path(path);
    // The old stamp goes first, so that a write cut short is never trusted.
    const platform::PathResult old_stamp = platform::ResolvePath(stamp_path, platform::PathScope::Data);
    if (old_stamp.ok) std::remove(old_stamp.path.c_str());
    std::vector<uint8_t> rows(4 * maps.rows.size());
    for (size_t x = 0; x < maps.rows.size(); ++x) PutLittle32(&rows[4 * x], maps.rows[x]);
    FILE* f = open_file_retry(path.c_str(), "wb", platform::PathScope::Data);
    if (!f) return false;
    bool ok = write_file_retry(maps.cells.data(), 1, maps.cells.size(), f, path.c_str()) == maps.cells.size() &&
              write_file_retry(rows.data(), 1, rows.size(), f, path.c_str()) == rows.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return false;
    const std::string stamp = cover_stamp(grid);
    FILE* s = open_file_retry(stamp_path.c_str(), "wb", platform::PathScope::Data);
    if (!s) return false;
    ok = write_file_retry(stamp.data(), 1, stamp.size(), s, stamp_path.c_str()) == stamp.size();
    return std::fclose(s) == 0 && ok;
}

CoverSource load_or_build_cover_map(const std::string& path, const MapGrid& grid, CoverMaps& maps, int threads) {
    CoverSource source = CoverSource::kRead;
    if (!read_cover_file(path, grid, maps)) {
        build_cell_cover(grid, maps, threads);
        write_cover_file(path, grid, maps);
        source = CoverSource::kBuilt;
    }
    build_block_cover(grid, maps);
    return source;
}

bool allocate_cover_maps() {
    free_cover_maps();
    if (!g_map_grid) return false;
    g_cover_maps = new CoverMaps;
    size_cover_maps(*g_map_grid, *g_cover_maps);
    return true;
}

void free_cover_maps() {
    delete g_cover_maps;
    g_cover_maps = nullptr;
}

bool load_or_build_cover_map() {
    if (!g_map_grid || !g_cover_maps) return false;
    load_or_build_cover_map(g_world_base_path + ".cov", *g_map_grid, *g_cover_maps, 0);
    return true;
}

const BlockCover* block_cover(int block) {
    if (!g_cover_maps || block < 0 || block >= int(g_cover_maps->blocks.size())) return nullptr;
    return &g_cover_maps->blocks[size_t(block)];
}
