// Any bytes as a cover-map cache beside a small world: with its own stamp
// (an input that starts "hedgerow cover" brings its stamp line), the reader
// takes only a cache of the exact size and row table and leaves the maps
// untouched otherwise; the block records follow from what it took.
#include <cstdint>
#include <string>
#include <string_view>

#include "battle/cover_map.h"
#include "grid_fixture.h"
#include "scratch_files.h"

namespace {

using fuzzcheck::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder scratch("cover_cache", true);
    static const auto world = [] {
        gridtest::InstallTerrainKinds();
        return gridtest::SampleWorld(16, 5);
    }();
    static const std::string own_stamp = cover_stamp(world->grid());
    const MapGrid& grid = world->grid();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view stamp = own_stamp;
    if (input.rfind("hedgerow cover", 0) == 0) {
        const size_t end = input.find('\n');
        stamp = input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
        input.remove_prefix(stamp.size());
    }
    scratch.Write("w.cov", input);
    scratch.Write("w.cov.stamp", stamp);

    CoverMaps maps;
    size_cover_maps(grid, maps);
    maps.cells.assign(maps.cells.size(), 0xA5);
    const bool read = read_cover_file("w.cov", grid, maps);
    Check(!read || (stamp == own_stamp && input.size() == maps.file_size()));
    Check(maps.cells.size() == size_t(grid.cell_count) * kCoverRecordBytes);
    Check(int(maps.rows.size()) == grid.x_count);
    if (read) {
        Check(std::string_view(reinterpret_cast<const char*>(maps.cells.data()), maps.cells.size()) ==
              input.substr(0, maps.cells.size()));
    } else {
        for (uint8_t b : maps.cells) Check(b == 0xA5);
    }
    build_block_cover(grid, maps);
    return 0;
}
