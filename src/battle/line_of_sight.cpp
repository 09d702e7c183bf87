// line_of_sight.cpp -- the core walk and its three front ends.
#include "battle/line_of_sight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"

namespace {

constexpr int kBlockingObstruction = 1000;
// The traced walk has no cap of its own; a long wood doubles the count
// every cell, so it is held here rather than left to overflow.
constexpr int kObstructionCeiling = 0x3FFFFFFF;

int Band(int clearance) {
    if (clearance <= 6) return 0;
    if (clearance <= 12) return 1;
    if (clearance <= 16) return 2;
    return 3;
}

// Terrain rows straight from the table (the unit walks: no set-up cost).
struct KindRows {
    const TerrainKindTable* t = terrain_kind_table;
    int height_class(int type) const { return t ? t->rows[type][terrain_word::kHeightClass] : 0; }
    bool solid(int type) const { return t && (t->rows[type][terrain_word::kFlags] & terrain_word::kSolid); }
    int band(int type, int b) const { return t ? t->rows[type][terrain_word::kObstruction + b] : 0; }
};

// Terrain rows from a prepared table (the cover build).
struct TableRows {
    const SightTable& table;
    int height_class(int type) const { return table.rows[type].height_class; }
    bool solid(int type) const { return table.rows[type].solid != 0; }
    int band(int type, int b) const { return table.rows[type].band[b]; }
};

// The core walk. `after` sees the obstruction after each cell and returns
// true to cut the line there. Cells off the grid cut it too.
template <bool kChecked, class Rows, class After>
SightResult WalkCells(const MapGrid& g, const Rows& rows, const SightLine& l, int weather, bool smoke, After&& after) {
    SightResult r;
    const int dx = l.x1 - l.x0, dz = l.z1 - l.z0;
    const int adx = std::abs(dx), adz = std::abs(dz);
    const int n = std::max(adx, adz);
    if (n == 0) return r;
    const bool major_x = adx > adz;
    const int sx = dx < 0 ? -1 : 1, sz = dz < 0 ? -1 : 1;
    const int minor_delta = major_x ? adz : adx;
    const int step_major = major_x ? sx * g.z_count : sz;
    const int step_minor = major_x ? sz : sx * g.z_count;
    int64_t height = int64_t(l.h0) * 65536;
    const int64_t rise = int64_t(l.h1 - l.h0) * 65536 / n;
    const uint32_t* words = g.words.data();
    int x = l.x0, z = l.z0;
    int cell = kChecked ? 0 : g.index(x, z);
    int error = n / 2;
    int obstruction = 0;
    for (int i = 0; i < n; ++i) {
        bool cut = false;
        if constexpr (kChecked) {
            if (!g.contains(x, z)) cut = true;
            else cell = g.index(x, z);
        }
        if (!cut) {
            const uint32_t w = words[cell];
            const int clearance = int((height + 0x8000) >> 16) - cell_height(w);
            if (clearance <= 0) {
                cut = true;
            } else {
                if (i > 0) {
                    if (smoke) obstruction += 128 * cell_smoke(w);
                    const int type = cell_type(w);
                    if (clearance <= rows.height_class(type)) {
                        if (rows.solid(type)) cut = true;
                        else obstruction = std::min(2 * obstruction + rows.band(type, Band(clearance)), kObstructionCeiling);
                    }
                }
                if (!cut) {
                    obstruction = std::min(obstruction + weather, kObstructionCeiling);
                    cut = after(obstruction, x, z);
                }
            }
        }
        if (cut) {
            r.open = false;
            r.obstruction = obstruction;
            r.block_x = x, r.block_z = z;
            r.cells = i + 1;
            return r;
        }
        if (major_x) x += sx;
        else z += sz;
        cell += step_major;
        error += minor_delta;
        if (error >= n) {
            error -= n;
            if (major_x) z += sz;
            else x += sx;
            cell += step_minor;
        }
        height += rise;
    }
    r.obstruction = obstruction;
    r.cells = n;
    return r;
}

template <class Rows, class After>
SightResult Walk(const MapGrid& g, const Rows& rows, const SightLine& l, int weather, bool smoke, After&& after) {
    // Every cell of a line between two cells of the grid lies in the grid.
    if (g.contains(l.x0, l.z0) && g.contains(l.x1, l.z1))
        return WalkCells<false>(g, rows, l, weather, smoke, after);
    return WalkCells<true>(g, rows, l, weather, smoke, after);
}

bool CapAt1000(int obstruction, int, int) { return obstruction >= kBlockingObstruction; }

int Trunc8(float y) { return grid_int(y * 8.0f); }

}  // namespace

void fill_sight_table(SightTable& table) {
    const KindRows k;
    for (int t = 0; t < 128; ++t) {
        SightRow& r = table.rows[t];
        r.height_class = k.height_class(t);
        r.solid = k.solid(t) ? 1 : 0;
        for (int b = 0; b < 4; ++b) r.band[b] = k.band(t, b);
    }
}

CoverSight::CoverSight(const MapGrid& g, const SightTable& table, int weather)
    : z_count_(g.z_count),
      weather_(weather),
      top_(size_t(g.cell_count)),
      cut_(size_t(g.cell_count)),
      ground_(size_t(g.cell_count)),
      type_(size_t(g.cell_count)),
      distance_(size_t(g.x_count) * size_t(g.z_count)),
      table_(table) {
    for (int c = 0; c < g.cell_count; ++c) {
        const uint32_t w = g.words[size_t(c)];
        const int ground = cell_height(w), type = cell_type(w);
        const SightRow& row = table.rows[type];
        // Past the ground a line meets the feature only up to its height
        // class, so the class is held where the sums cannot overflow.
        const int feature = std::clamp(row.height_class, 0, 1 << 24);
        top_[size_t(c)] = ground + feature;
        cut_[size_t(c)] = row.solid ? ground + feature : ground;
        ground_[size_t(c)] = ground;
        type_[size_t(c)] = uint8_t(type);
    }
    reciprocal_.resize(size_t(std::max(g.x_count, g.z_count)) + 1);
    for (size_t n = 1; n < reciprocal_.size(); ++n) reciprocal_[n] = ((uint64_t(1) << kReciprocalShift) + n - 1) / n;
    for (int dx = 0; dx < g.x_count; ++dx)
        for (int dz = 0; dz < g.z_count; ++dz) {
            const float fx = float(dx), fz = float(dz);
            distance_[size_t(dx) * size_t(z_count_) + size_t(dz)] = std::sqrt(fx * fx + fz * fz);
        }
}

float CoverSight::walk(int x0, int z0, int h0, int x1, int z1, int h1) const {
    const int dx = x1 - x0, dz = z1 - z0;
    const int adx = std::abs(dx), adz = std::abs(dz);
    const int n = std::max(adx, adz);
    if (n == 0) return -1.0f;
    const int start = x0 * z_count_ + z0;
    // The start cell: only the ground can cut there.
    int obstruction = std::min(weather_, kObstructionCeiling);
    if (h0 <= ground_[size_t(start)] || obstruction >= kBlockingObstruction) return 0.0f;
    const bool major_x = adx > adz;
    const int minor = major_x ? adz : adx;
    const int step_x = dx < 0 ? -z_count_ : z_count_, step_z = dz < 0 ? -1 : 1;
    const int step_major = major_x ? step_x : step_z, step_minor = major_x ? step_z : step_x;
    // |rise| < 2^53, so the double quotient truncates to the integer one.
    const int64_t rise = int64_t(double(int64_t(h1 - h0) * 65536) / double(n));
    int64_t line = int64_t(h0) * 65536 + 0x8000;  // rounded at one half
    // Between cells that change it, the obstruction only gains the weather:
    // `stop` is the first cell where that alone reaches the cut (or n).
    int last = 0;  // the last cell that was walked in full
    auto stop_after = [&] {
        if (weather_ <= 0) return n;
        const int64_t steps = (int64_t(kBlockingObstruction) - obstruction + weather_ - 1) / weather_;
        return int(std::min<int64_t>(n, last + steps));
    };
    int stop = stop_after();
    // The minor offset after k steps, floor((n / 2 + k minor) / n), taken
    // from a 24.40 fixed-point sum: it is exact while n^3 < 2^40, and no
    // step waits on the one before to decide it.
    const uint64_t inverse = reciprocal_[size_t(n)];
    const uint64_t per_step = uint64_t(minor) * inverse;
    uint64_t minor_sum = uint64_t(n / 2) * inverse;
    const int32_t* const top = top_.data();
    const int32_t* major_top = top + start;
    const ptrdiff_t minor_step = step_minor;
    ptrdiff_t i = 0, cell = 0;
    int r = 0;
    for (;;) {
        do {
            ++i;
            major_top += step_major;
            minor_sum += per_step;
            line += rise;
            r = int(line >> 16);
        } while (r > major_top[ptrdiff_t(minor_sum >> kReciprocalShift) * minor_step] && i < stop);
        cell = (major_top - top) + ptrdiff_t(minor_sum >> kReciprocalShift) * minor_step;
        if (i == n) return -1.0f;
        // Walked in full: the obstruction as it stood before this cell.
        obstruction += weather_ * (int(i) - 1 - last);
        if (r <= cut_[size_t(cell)]) break;
        if (r <= top[cell]) {
            const SightRow& row = table_.rows[type_[size_t(cell)]];
            obstruction = std::min(2 * obstruction + row.band[Band(r - ground_[size_t(cell)])], kObstructionCeiling);
        }
        obstruction = std::min(obstruction + weather_, kObstructionCeiling);
        if (obstruction >= kBlockingObstruction) break;
        last = int(i);
        stop = stop_after();
    }
    const int minor_steps = int(minor_sum >> kReciprocalShift);
    const int cx = major_x ? int(i) : minor_steps, cz = major_x ? minor_steps : int(i);
    return distance_[size_t(cx) * size_t(z_count_) + size_t(cz)];
}

namespace {

// The last line walked from each unit to each other, with its result: a
// spotter's row runs along its targets in record order, so the pass over
// them reads its row straight through. A slot counts only in the generation
// it was written in; a new grid, epoch or weather starts a new generation.
class SightMemo {
public:
    SightResult walk(const MapGrid& grid, const SightLine& l, int weather, int from, int to) {
        if (!Packable(l) || from < 0 || from >= kBattleRecords || to < 0 || to >= kBattleRecords)
            return walk_sight(grid, l, weather, true);
        if (grid.serial != serial_ || grid.sight_epoch != epoch_ || weather != weather_ || slots_.empty()) {
            if (slots_.empty()) slots_.resize(size_t(kBattleRecords) * size_t(kBattleRecords));
            serial_ = grid.serial;
            epoch_ = grid.sight_epoch;
            weather_ = weather;
            if (++generation_ == 0) {
                // Once in four billion changes: forget every slot for sure.
                std::fill(slots_.begin(), slots_.end(), Slot{});
                generation_ = 1;
            }
        }
        const uint64_t a = uint64_t(uint16_t(l.x0)) | uint64_t(uint16_t(l.z0)) << 16 | uint64_t(uint16_t(l.x1)) << 32 |
                           uint64_t(uint16_t(l.z1)) << 48;
        const uint64_t b = uint64_t(uint32_t(l.h0)) | uint64_t(uint32_t(l.h1)) << 32;
        Slot& slot = slots_[size_t(from) * size_t(kBattleRecords) + size_t(to)];
        if (slot.holds(a, b, generation_)) {
            ++counts_.remembered;
            return slot.result();
        }
        ++counts_.walked;
        const SightResult r = walk_sight(grid, l, weather, true);
        slot = Slot{a, b, generation_, r};
        return r;
    }
    const SightMemoCounts& counts() const { return counts_; }

private:
    // A result packed beside its line: the cells of a packable line, and
    // so its cut and its count, fit 16 bits.
    struct Slot {
        uint64_t a = 0, b = 0;
        uint32_t generation = 0;
        int32_t obstruction = 0;
        uint16_t block_x = 0, block_z = 0, cells = 0;
        uint8_t open = 0;
        Slot() = default;
        Slot(uint64_t a_, uint64_t b_, uint32_t g, const SightResult& r)
            : a(a_), b(b_), generation(g), obstruction(r.obstruction), block_x(uint16_t(r.block_x)),
              block_z(uint16_t(r.block_z)), cells(uint16_t(r.cells)), open(r.open ? 1 : 0) {}
        bool holds(uint64_t a_, uint64_t b_, uint32_t g) const { return generation == g && a == a_ && b == b_; }
        SightResult result() const {
            SightResult r;
            r.open = open != 0;
            r.obstruction = obstruction;
            r.block_x = block_x, r.block_z = block_z;
            r.cells = cells;
            return r;
        }
    };
    static_assert(sizeof(Slot) == 32);
    static bool Packable(const SightLine& l) {
        // The walk's cells lie between its ends, so their coordinates and
        // its count fit 16 bits with them.
        auto fits = [](int v) { return v >= 0 && v <= 0x7FFF; };
        return fits(l.x0) && fits(l.z0) && fits(l.x1) && fits(l.z1);
    }
    std::vector<Slot> slots_;
    uint32_t serial_ = 0, epoch_ = 0, generation_ = 0;
    int weather_ = 0;
    SightMemoCounts counts_;
};

SightMemo& Memo() {
    static SightMemo memo;
    return memo;
}

}  // namespace

SightResult walk_sight_remembered(const MapGrid& grid, const SightLine& line, int weather, int from_unit, int to_unit) {
    return Memo().walk(grid, line, weather, from_unit, to_unit);
}

SightMemoCounts sight_memo_counts() { return Memo().counts(); }

float sight_block_distance(const SightLine& line, const SightResult& r) {
    const float dx = float(r.block_x - line.x0), dz = float(r.block_z - line.z0);
    return std::sqrt(dx * dx + dz * dz);
}

SightResult walk_sight(const MapGrid& grid, const SightLine& line, int weather, bool smoke) {
    return Walk(grid, KindRows{}, line, weather, smoke, CapAt1000);
}

SightResult walk_sight(const MapGrid& grid, const SightTable& table, const SightLine& line, int weather, bool smoke) {
    return Walk(grid, TableRows{table}, line, weather, smoke, CapAt1000);
}

bool trace_sight(const MapGrid& grid, const SightLine& line, int weather, const SightTrace& t) {
    int reached = 0;  // thresholds passed, in order
    auto after = [&](int obstruction, int x, int) {
        const int thresholds[3] = {t.t1, t.t2, t.t3};
        float* const out[3] = {t.d1, t.d2, t.d3};
        while (reached < 3 && obstruction >= thresholds[reached]) {
            const float d = float(std::abs(x - line.x0));
            if (d != 0.0f && out[reached]) *out[reached] = d;
            ++reached;
        }
        return reached == 3 && obstruction >= t.t_block;
    };
    const SightResult r = Walk(grid, KindRows{}, line, weather, true, after);
    if (r.open) return true;
    const float d = sight_block_distance(line, r);
    if (d != 0.0f && t.d_block) *t.d_block = d;
    return !(d > 0.0f);
}

SightLine sight_line_between(const MapGrid& grid, const float from[3], float from_lift, const float to[3], float to_lift) {
    SightLine l;
    l.x0 = grid.column_of(from[0]), l.z0 = grid.row_of(from[2]);
    l.x1 = grid.column_of(to[0]), l.z1 = grid.row_of(to[2]);
    l.h0 = Trunc8(from_lift + from[1]);
    l.h1 = Trunc8(to_lift + to[1]);
    return l;
}

bool trace_line_of_sight(const float from[3], const float to[3], int from_stance, int to_stance, float* d1, float* d2,
                         float* d3, float* d_block, int t1, int t2, int t3, int t_block) {
    if (!g_map_grid) return true;
    auto eye = [](int stance) { return g_scenario && stance >= 0 && stance < 4 ? g_scenario->eye_heights[stance] : 0.0f; };
    const SightLine line = sight_line_between(*g_map_grid, from, eye(from_stance), to, eye(to_stance));
    return trace_sight(*g_map_grid, line, g_weather_penalty, SightTrace{d1, d2, d3, d_block, t1, t2, t3, t_block});
}

bool soldier::walk_line_of_sight(const float from[3], const float to[3]) {
    if (!g_map_grid) return true;
    const SightResult r = walk_sight(*g_map_grid, sight_line_between(*g_map_grid, from, 0.0f, to, 0.0f), g_weather_penalty, true);
    if (r.open) obstruction = r.obstruction;
    return r.open;
}
