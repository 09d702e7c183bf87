// influence.cpp -- the fine and coarse influence grids.
#include "battle/influence.h"

#include <algorithm>

#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/map_grid.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "battle/scenario.h"


namespace {

// Keeps two grids of per-side danger over the battle map. Fire and losses find their fine cell
// from a world point and raise danger there. A timed step decays the fine values, then averages
// them into the coarse grid, which therefore lags behind events until the next rebuild. Ownership
// is a separate path that counts the units standing in fine cells and never touches danger. Both
// grids are globals sized from g_map_grid, so that must exist before they are created; updates do
// nothing while the fine grid is absent.
constexpr int kFineCells = 4;     // map cells a side of a fine cell
constexpr int kCoarseCells = 12;  // of a coarse cell

// A result of 2 leaves the owner byte as it is.
void SetOwner(InfluenceCell& c, int owner) {
    if (owner != 2) c.owner = int8_t(owner);
}

bool Counts(const soldier& u) { return (u.state == kFit || u.state == kWounded) && !u.out_of_play; }

// The distinct units standing in the fine cell's 4 x 4 map cells, in scan
// order.
template <class Fn>
void ForUnitsInBlock(int fine_cell, Fn fn) {
    // An index that passes this test also proves the grid has cells, so the division by height
    // below cannot be by zero.
    if (!g_fine_influence || !g_path_grid || fine_cell < 0 || fine_cell >= int(g_fine_influence->cells.size())) return;
    const InfluenceGrid& f = *g_fine_influence;
    // Cells are stored column by column along z: with height 20, cell 47 is fx 2, fz 7, covering
    // map cells x 8..11 and z 28..31.
    const int fx = fine_cell / f.height, fz = fine_cell % f.height;
    // Sixteen map cells can yield at most sixteen distinct units, so this cannot overflow.
    int seen[16];
    int n = 0;
    for (int x = fx * kFineCells; x < (fx + 1) * kFineCells; ++x) {
        for (int z = fz * kFineCells; z < (fz + 1) * kFineCells; ++z) {
            if (!g_path_grid->contains(x, z)) continue;
            const int who = g_path_grid->cell(x, z).occupant;
            soldier* u = g_soldiers[who];
            if (!u || std::find(seen, seen + n, who) != seen + n) continue;
            seen[n++] = who;
            fn(*u);
        }
    }
}

// The side with the largest weighted count (the first found among equals),
// -2 when it holds less than half; `none` when nobody counts.
int Majority(int fine_cell, int none) {
    int count[4] = {0, 0, 0, 0};
    int order[4];
    int sides = 0, total = 0;
    ForUnitsInBlock(fine_cell, [&](soldier& u) {
        if (!Counts(u) || u.side < 0 || u.side > 3) return;
        // Must run before the weight is added: a zero count is what marks a side as new, so each
        // side enters order once.
        if (count[u.side] == 0) order[sides++] = u.side;
        const int weight = u.kind != 0 ? 8 : 1;
        count[u.side] += weight;
        total += weight;
    });
    if (sides == 0) return none;
    int best = order[0];
    for (int i = 1; i < sides; ++i)
        if (count[order[i]] > count[best]) best = order[i];
    // Counts 3, 3 and 2 give 6 < 8, so -2. With two sides the larger always holds at least half,
    // so a 4 to 4 tie goes to the side met first.
    return 2 * count[best] < total ? -2 : best;
}

}  // namespace

// Division drops a partial strip at the far edge: 50 map cells at 4 a side give 12 cells, leaving
// 48 and 49 outside. The vectors rely on width and height being declared before them.
InfluenceGrid::InfluenceGrid(int map_x, int map_z, int cells_per_side)
    : width(std::max(map_x, 0) / cells_per_side),
      height(std::max(map_z, 0) / cells_per_side),
      map_cells(cells_per_side),
      row(size_t(width)),
      cells(size_t(width) * size_t(height)) {
    for (int x = 0; x < width; ++x) row[size_t(x)] = x * height;
}

int InfluenceGrid::index_of_map_cell(int cx, int cz) const {
    // Tested before dividing, because -3 / 4 truncates to 0 and would land in the first cell.
    if (cx < 0 || cz < 0) return -1;
    const int x = cx / map_cells, z = cz / map_cells;
    return x < width && z < height ? row[size_t(x)] + z : -1;
}

int InfluenceGrid::index_at(const float point[3]) const {
    if (!g_map_grid) return -1;
    return index_of_map_cell(g_map_grid->column_of(point[0]), g_map_grid->row_of(point[2]));
}

void create_influence_grids() {
    free_fine_influence();
    free_coarse_influence();
    // Without a map grid both grids are still allocated but empty, so lookups return -1.
    const int x = g_map_grid ? g_map_grid->x_count : 0, z = g_map_grid ? g_map_grid->z_count : 0;
    g_fine_influence = new InfluenceGrid(x, z, kFineCells);
    g_coarse_influence = new InfluenceGrid(x, z, kCoarseCells);
}

void free_fine_influence() {
    delete g_fine_influence;
    g_fine_influence = nullptr;
}

void free_coarse_influence() {
    delete g_coarse_influence;
    g_coarse_influence = nullptr;
}

void decay_influence_grids(uint32_t now_ms) {
    BattleClocks& c = battle_clocks();
    // The first call just arms the clock; no decay happens until a full period has passed.
    if (!c.influence_decay_started) {
        c.influence_decay_started = true;
        c.influence_decay.Reset(now_ms);
        return;
    }
    if (!c.influence_decay.Due(now_ms)) return;
    c.influence_decay.Reset(now_ms);
    decay_influence_step();
}

void decay_influence_step() {
    if (g_fine_influence) {
        for (InfluenceCell& c : g_fine_influence->cells) {
            for (int s = 0; s < 4; ++s) {
                // Danger 500 over floor 100 becomes 450; 105 would fall to 95 and is held at 100.
                // A danger below its floor is lifted to it.
                if (c.floor[s] < c.danger[s]) c.danger[s] = std::max(c.danger[s] - c.danger[s] / 10, c.floor[s]);
                else c.danger[s] = c.floor[s];
            }
        }
    }
    rebuild_coarse_influence();
}

void rebuild_coarse_influence() {
    if (!g_fine_influence || !g_coarse_influence) return;
    const InfluenceGrid& f = *g_fine_influence;
    for (int x = 0; x < g_coarse_influence->width; ++x) {
        for (int z = 0; z < g_coarse_influence->height; ++z) {
            // Coarse cell (2, 1) centres on fine cell (7, 4), spanning 6..8 by 3..5. Coarse sizes
            // are map size / 12 and fine ones map size / 4, so the whole 3 x 3 block lies inside
            // the fine grid.
            const int centre = f.row[size_t(3 * x + 1)] + 3 * z + 1;
            int danger[4] = {0, 0, 0, 0}, floor[4] = {0, 0, 0, 0};
            for (int d = -1; d < 8; ++d) {
                const InfluenceCell& c = f.cells[size_t(d < 0 ? centre : grid_neighbour(centre, d, f.height))];
                for (int s = 0; s < 4; ++s) {
                    danger[s] += c.danger[s];
                    floor[s] += c.floor[s];
                }
            }
            InfluenceCell& out = g_coarse_influence->cells[size_t(g_coarse_influence->row[size_t(x)] + z)];
            for (int s = 0; s < 4; ++s) {
                // Floor goes first because the danger below is clamped against the new floor.
                out.floor[s] = std::min(std::max(floor[s] / 9, 0), 500);
                out.danger[s] = std::min(std::max(danger[s] / 9, out.floor[s]), 1000);
            }
        }
    }
}

void influence_fire(const float point[3], int strength, int radius) {
    if (!g_fine_influence) return;
    InfluenceGrid& f = *g_fine_influence;
    const int centre = f.index_at(point);
    if (centre < 0) return;
    // Rounds radius to a reach in fine cells: 4 gives 0, 5 to 14 give 1, 15 gives 2.
    const int o = (radius + 5) / 10;
    if (o == 0) {
        // Closes a share of the gap to 1000 for all four sides: danger 200 with strength 500
        // becomes 600.
        for (int32_t& d : f.cells[size_t(centre)].danger) d = 1000 - (1000 - d) * (1000 - strength) / 1000;
        return;
    }
    // Strength 600 and radius 14 give m 40 and reach 1: the centre cell closes 80 thousandths of
    // its gap, the ring around it 40.
    const int m = strength / (radius + 1);
    const int fx = centre / f.height, fz = centre % f.height;
    for (int x = std::max(fx - o, 0); x <= std::min(fx + o, f.width - 1); ++x) {
        for (int z = std::max(fz - o, 0); z <= std::min(fz + o, f.height - 1); ++z) {
            // The larger axis offset is the distance, so the effect falls off in square rings.
            const int c = std::max(std::abs(x - fx), std::abs(z - fz));
            for (int32_t& d : f.cells[size_t(f.row[size_t(x)] + z)].danger)
                d = 1000 - (1000 - d) * (1000 - m * (o - c + 1)) / 1000;
        }
    }
}

void influence_casualty(const soldier& unit) {
    if (!g_fine_influence || unit.side < 0 || unit.side > 3) return;
    InfluenceCell* c = g_fine_influence->at(g_fine_influence->index_at(unit.position));
    if (!c) return;
    const bool senior = unit.facts.rank >= 5;
    int32_t& floor = c->floor[unit.side];
    int32_t& danger = c->danger[unit.side];
    // From zero, an ordinary loss gives floor 50 and danger 100, a senior one 100 and 200.
    // Repeated losses approach 1000, but the floor stops at 500.
    floor = std::min(1000 - (1000 - floor) * (senior ? 900 : 950) / 1000, 500);
    danger = std::min(1000 + (danger - 1000) * (senior ? 800 : 900) / 1000, 1000);
}

void influence_vehicle_loss(const vehicle& v) {
    // Side and place come from the crew's record, so a vehicle without one leaves no mark.
    const soldier* crew = g_soldiers[v.crew_unit];
    if (!g_fine_influence || !crew || crew->side < 0 || crew->side > 3) return;
    InfluenceCell* c = g_fine_influence->at(g_fine_influence->index_at(crew->position));
    if (!c) return;
    int32_t& floor = c->floor[crew->side];
    int32_t& danger = c->danger[crew->side];
    floor = std::min(1000 + (floor - 1000) * 800 / 1000, 500);
    danger = std::min(1000 + (danger - 1000) * 600 / 1000, 1000);
}

void refresh_influence_owners() {
    if (!g_fine_influence || !g_scenario) return;
    InfluenceGrid& f = *g_fine_influence;
    std::vector<int> listed;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        if (!(u->state == kFit || u->state == kWounded) && u->kind == 0) continue;
        const int cell = f.index_at(u->position);
        if (cell < 0) continue;
        InfluenceCell& c = f.cells[size_t(cell)];
        // The first unit found claims an unowned cell at once; a later unit of another side in the
        // same pass still gets it listed for a count.
        if (c.owner == -1) {
            c.owner = int8_t(u->side);
            continue;
        }
        if ((c.owner == -2 || c.owner != u->side) && std::find(listed.begin(), listed.end(), cell) == listed.end())
            listed.push_back(cell);
    }
    // Counting waits until the walk ends, so a cell shared by many units is counted once. Passing
    // the current owner keeps it when nobody counts.
    for (int cell : listed) SetOwner(f.cells[size_t(cell)], Majority(cell, f.cells[size_t(cell)].owner));
}

// Answers without storing anything, unlike influence_cell_owner.
int influence_majority(int fine_cell) {
    const InfluenceCell* c = g_fine_influence ? g_fine_influence->at(fine_cell) : nullptr;
    return c ? Majority(fine_cell, c->owner) : -1;
}

int influence_cell_owner(int fine_cell) {
    InfluenceCell* c = g_fine_influence ? g_fine_influence->at(fine_cell) : nullptr;
    if (!c) return -1;
    int side = -1;
    bool mixed = false;
    ForUnitsInBlock(fine_cell, [&](soldier& u) {
        const soldier* link = u.kind != 0 ? g_soldiers[u.leader] : nullptr;
        // A unit of nonzero kind also counts through its leader's state, even when its own state
        // fails.
        const bool counts = Counts(u) || (link && (link->state == kFit || link->state == kWounded) && !u.out_of_play);
        if (!counts) return;
        if (side == -1) side = u.side;
        else if (u.side != side) mixed = true;
    });
    // One side alone takes the cell without weighing. A mixed cell goes to Majority, which applies
    // Counts alone, so units admitted through their leader add no weight there. With nobody
    // counted the owner stays.
    if (side != -1) SetOwner(*c, mixed ? Majority(fine_cell, c->owner) : side);
    return c->owner;
}
