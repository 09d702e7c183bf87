// path_finder.h -- the path grid, routes from cell to cell, and the marks
// that keep units from sharing a cell or a goal.
//
// The search is a best-first search of the A* family over a cell's eight
// neighbours with the squared distance to the goal as its estimate. Its
// order is part of the game: routes decide later random draws, so the open
// list keeps its exact rules (a new node goes before the first node whose
// cost is not lower; a node whose cost improves stays where it is) however
// it is stored.
//
// A search may be left unfinished and resumed by a later call. Each search
// keeps its own tables in the caller's record, so other units' searches in
// between cannot disturb it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class MapGrid;
class soldier;

struct PathCell {
    uint8_t blocked = 0;     // bit c: not passable for movement class c (0..4)
    uint8_t terrain = 0;     // element type
    int16_t occupant = -1;   // unit index standing there, -1 none
};

class PathGrid {
public:
    // Sizes and types from the map grid's element grid, every occupant -1,
    // and the blocked flags of classes 0..4. The marks live in the map
    // grid's words, which the grid reads for its step costs.
    explicit PathGrid(MapGrid& map);

    bool contains(int x, int z) const { return x >= 0 && x < width && z >= 0 && z < height; }
    int index(int x, int z) const { return row[size_t(x)] + z; }
    PathCell& cell(int x, int z) { return cells[size_t(index(x, z))]; }

    int32_t width = 0, height = 0;  // along x, along z
    std::vector<int32_t> row;
    std::vector<PathCell> cells;
    MapGrid* map = nullptr;
    // The unit being routed: its kind, stance and movement class decide the
    // step costs.
    soldier* current_unit = nullptr;
};


// The battle's path grid over g_map_grid (nothing without one).
void build_path_grid();
void free_path_grid();

// The cost of entering cell (x, z) for the grid's current unit; -1 closed.
int path_step_cost(const PathGrid& grid, int x, int z);

// A search's own open list, tables and nodes (path_finder.cpp).
struct PathSearch;

// What the caller keeps of a route and of a search in progress.
struct PathRecord {
    PathRecord();
    ~PathRecord();
    PathRecord(PathRecord&&) noexcept;
    PathRecord& operator=(PathRecord&&) noexcept;

    // Evaluations of the earlier calls of the search in progress.
    int32_t total_evaluations = 0;
    // Steps of the route: points() holds length + 1 cells, from the route's
    // end back to its start, as (x, z) pairs.
    int16_t length = 0;
    std::vector<int32_t> points;
    std::unique_ptr<PathSearch> search;

    bool searching() const { return search != nullptr; }
    int point_x(int i) const { return points[size_t(2 * i)]; }
    int point_z(int i) const { return points[size_t(2 * i + 1)]; }
};

// The battle's limit of expansions per call, and the evaluations after which
// a resumed search settles for the nearest cell it reached.
inline constexpr int kPathMaxSteps = 7500;
inline constexpr int kPathEvaluationLimit = 5000;

// Searches from start to goal (cell x, z; clamped to the grid) for the grid's
// current unit, at most max_steps expansions in this call. True when the
// search is over and the record holds its route: to the goal, or, when the
// goal cannot be reached, to the explored cell nearest to it (an empty route
// when start and goal coincide). False when it must be called again.
bool FindPath(PathRecord& path, PathGrid& grid, const int start[2], const int goal[2], int max_steps);
// Frees the route and any search in progress; the record is as new.
void FreePath(PathRecord& path);
// Expansions of the last FindPath call (for the benchmarks).
int last_path_expansions();
// Expansions of every FindPath call since the program started.
int64_t path_expansions_made();

// Occupancy marks in the map grid's words (and the path grid's occupants): an
// infantryman marks its cell, a vehicle the 3 x 3 block around it (clipped to
// the grid); riders mark nothing.
void ReserveCell(int cell, const soldier& unit);
void ReleaseCell(int cell, const soldier& unit);
void EnterCell(int cell, const soldier& unit);
void LeaveCell(int cell, const soldier& unit);
// Every occupant gone and every reserved and occupied mark cleared.
void clear_cell_occupancy();
// The marks rebuilt from the units: movers reserve their goals, everyone
// enters the cell under him, and a man who finds his cell taken is flagged
// to look for another.
void RefreshCellOccupancy();
