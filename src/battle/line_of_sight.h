// line_of_sight.h -- sight lines walked cell by cell over the map grid.
//
// A line runs from the start cell toward the end cell by Bresenham's rule
// along the major axis while its height moves in 16.16 fixed point from the
// start height to the end height (both in eighths of a unit, as the cell
// words keep the ground). The end cell itself is not visited. At each cell
// the ground may cut the line; past the start cell smoke, the terrain's
// features and the weather add to its obstruction.
//
// The walk is integer-only and reads one cell word and one terrain row per
// cell; the unit's walk, the cover maps' walk and the traced walk of the
// order arrows share it.
#pragma once
#include <cstdint>
#include <vector>

class MapGrid;

// The terrain-type values the walk reads, one row per terrain type.
struct SightRow {
    int32_t height_class = 0;  // clearances up to this pass through the feature
    int32_t solid = 0;         // a feature that cuts the line
    int32_t band[4] = {0, 0, 0, 0};  // obstruction for clearances <= 6, 7..12, 13..16, 17+
};
struct SightTable {
    SightRow rows[128];
};
// The rows of terrain_kind_table (all zero without one).
void fill_sight_table(SightTable& table);

// One walk from cell (x0, z0) at height h0 to (x1, z1) at height h1.
struct SightLine {
    int x0 = 0, z0 = 0, h0 = 0;
    int x1 = 0, z1 = 0, h1 = 0;
};
// What a walk found: the obstruction gathered, and where it was cut.
struct SightResult {
    bool open = true;
    int obstruction = 0;
    int block_x = 0, block_z = 0;  // the cell that cut the line
    int cells = 0;                 // cells visited
};

// The straight distance in cells between the start and the cell that cut
// the line.
float sight_block_distance(const SightLine& line, const SightResult& r);

// The walk of a unit's spotting and fire, and of the cover maps: smoke
// counts (not in the cover walk), and an obstruction of 1000 or more cuts
// the line. Cells off the grid cut the line.
SightResult walk_sight(const MapGrid& grid, const SightLine& line, int weather, bool smoke);
// The same, reading a prepared sight table (the cover build).
SightResult walk_sight(const MapGrid& grid, const SightTable& table, const SightLine& line, int weather, bool smoke);

// walk_sight with smoke for the line from one unit's record to another's,
// remembering the last line walked between them: the same line again, over
// the same grid, with no cell's sight changed since (the grid's sight
// epoch) and the same weather, gives what it gave before without a walk.
// Lines whose cells lie outside 0..32767, and records outside the battle's,
// are always walked.
SightResult walk_sight_remembered(const MapGrid& grid, const SightLine& line, int weather, int from_unit, int to_unit);
// How many of those walks were answered from memory, and how many walked.
struct SightMemoCounts {
    int64_t remembered = 0, walked = 0;
};
SightMemoCounts sight_memo_counts();

// The cover build's walk, over the cells of one grid laid out once for it:
// lines between two cells of the grid, no smoke, a fixed weather, cut at an
// obstruction of 1000. It visits the cells walk_sight visits and cuts where
// it cuts.
class CoverSight {
public:
    CoverSight(const MapGrid& grid, const SightTable& table, int weather);

    // From (x0, z0) at h0 to (x1, z1) at h1, both on the grid (of fewer
    // than 8192 cells a side): the straight distance in cells to the cell
    // that cut the line, or -1 when it is open.
    float walk(int x0, int z0, int h0, int x1, int z1, int h1) const;

private:
    int z_count_;
    int weather_;
    // By cell: a line at or below `top_` meets the ground or the cell's
    // feature; at or below `cut_` it is cut (past the start cell).
    std::vector<int32_t> top_, cut_, ground_;
    std::vector<uint8_t> type_;
    std::vector<float> distance_;  // by |dx| x z count + |dz|
    static constexpr int kReciprocalShift = 40;
    std::vector<uint64_t> reciprocal_;  // by line length n: 2^40 / n, rounded up
    const SightTable& table_;
};

// The walk of the order arrows: the first cells where the obstruction
// reaches t1, then t2, then t3 are reported as the x distance from the start
// (d1..d3); once t3 is reached, t_block or more cuts the line, reported as
// the straight distance (d_block). Each distance is written only when it is
// reached and not 0. False when the line was cut beyond the start cell.
struct SightTrace {
    float* d1 = nullptr;
    float* d2 = nullptr;
    float* d3 = nullptr;
    float* d_block = nullptr;
    int t1 = 0, t2 = 0, t3 = 0, t_block = 0;
};
bool trace_sight(const MapGrid& grid, const SightLine& line, int weather, const SightTrace& trace);

// The cell line between two world points on the battle's grid; heights are
// the points' y plus the given lifts, in eighths of a unit.
SightLine sight_line_between(const MapGrid& grid, const float from[3], float from_lift, const float to[3], float to_lift);

// The order arrows' test between two points for the stances' eye heights
// (the scenario's), with the scenario's weather.
bool trace_line_of_sight(const float from[3], const float to[3], int from_stance, int to_stance, float* d1, float* d2,
                         float* d3, float* d_block, int t1, int t2, int t3, int t_block);
