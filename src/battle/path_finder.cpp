// path_finder.cpp -- the path grid, the search and the occupancy marks.
//
// The open list is a sequence in which a new node goes before the first node
// whose cost is not lower, and a node whose cost changes stays where it is,
// so it is not sorted and no heap can stand in for it. It is kept here as a
// list of small blocks, each with an upper bound of its nodes' costs: an
// insertion skips every block whose bound is lower than the new cost and
// scans only the block that holds its place. Nodes are found by cell through
// a table the size of the grid, stamped per search so that it is never
// cleared.
#include "battle/path_finder.h"

#include <algorithm>
#include <climits>

#include "battle/databases.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "world/terrain_logic.h"

PathGrid* g_path_grid = nullptr;

namespace {

int g_last_expansions = 0;

struct Node {
    int32_t f = 0, h = 0, g = 0;
    int32_t x = 0, z = 0;
    int32_t parent = -1;
    int32_t children[8];
    int32_t child_count = 0;
    int32_t block = -1;  // open: the block that holds it; closed: -1
    bool closed = false;
};

// The open list: blocks of node ids in sequence order. A block's bound is at
// least the cost of every node in it (costs that fall leave it high until
// the block is next scanned through).
class OpenList {
public:
    static constexpr int kBlock = 64;

    void clear() {
        order_.clear();
        free_.clear();
        blocks_.clear();
    }
    bool empty() const { return order_.empty(); }

    void insert(std::vector<Node>& nodes, int32_t id) {
        const int32_t f = nodes[size_t(id)].f;
        for (size_t p = 0; p < order_.size(); ++p) {
            Block& b = blocks_[size_t(order_[p])];
            if (b.bound < f) continue;
            int32_t exact = INT_MIN;
            for (int i = b.begin; i < b.end; ++i) {
                if (b.f[i] >= f) {
                    put(nodes, p, i, id, f);
                    return;
                }
                exact = std::max(exact, b.f[i]);
            }
            b.bound = exact;
        }
        if (order_.empty()) order_.push_back(new_block());
        Block& last = blocks_[size_t(order_.back())];
        put(nodes, order_.size() - 1, last.end, id, f);
    }

    int32_t pop_front(std::vector<Node>& nodes) {
        Block& b = blocks_[size_t(order_.front())];
        const int32_t id = b.id[b.begin++];
        if (b.begin == b.end) {
            free_.push_back(order_.front());
            order_.erase(order_.begin());
        }
        nodes[size_t(id)].block = -1;
        return id;
    }

    // The node's cost changed in place.
    void changed(const std::vector<Node>& nodes, int32_t id) {
        const Node& n = nodes[size_t(id)];
        Block& b = blocks_[size_t(n.block)];
        for (int i = b.begin; i < b.end; ++i) {
            if (b.id[i] == id) {
                b.f[i] = n.f;
                break;
            }
        }
        b.bound = std::max(b.bound, n.f);
    }

private:
    struct Block {
        int32_t begin = 0, end = 0;
        int32_t bound = INT_MIN;
        int32_t f[kBlock];
        int32_t id[kBlock];
    };

    int32_t new_block() {
        int32_t b;
        if (!free_.empty()) {
            b = free_.back();
            free_.pop_back();
        } else {
            b = int32_t(blocks_.size());
            blocks_.emplace_back();
        }
        blocks_[size_t(b)].begin = blocks_[size_t(b)].end = 0;
        blocks_[size_t(b)].bound = INT_MIN;
        return b;
    }

    // Puts the node before position i of the block at sequence place p.
    void put(std::vector<Node>& nodes, size_t p, int i, int32_t id, int32_t f) {
        int32_t bi = order_[p];
        if (blocks_[size_t(bi)].end - blocks_[size_t(bi)].begin == kBlock) {
            // Full: its upper half moves to a new block after it.
            const int32_t nb = new_block();
            Block& b = blocks_[size_t(bi)];
            Block& n = blocks_[size_t(nb)];
            const int half = b.begin + kBlock / 2;
            n.end = b.end - half;
            std::copy(b.f + half, b.f + b.end, n.f);
            std::copy(b.id + half, b.id + b.end, n.id);
            b.end = half;
            b.bound = *std::max_element(b.f + b.begin, b.f + b.end);
            n.bound = *std::max_element(n.f, n.f + n.end);
            for (int k = 0; k < n.end; ++k) nodes[size_t(n.id[k])].block = nb;
            order_.insert(order_.begin() + std::ptrdiff_t(p) + 1, nb);
            if (i > half) {
                i -= half;
                bi = nb;
            }
        }
        Block& b = blocks_[size_t(bi)];
        if (b.end == kBlock) {
            // Room at the front only: close up the block first.
            std::copy(b.f + b.begin, b.f + b.end, b.f);
            std::copy(b.id + b.begin, b.id + b.end, b.id);
            i -= b.begin;
            b.end -= b.begin;
            b.begin = 0;
        }
        std::copy_backward(b.f + i, b.f + b.end, b.f + b.end + 1);
        std::copy_backward(b.id + i, b.id + b.end, b.id + b.end + 1);
        b.f[i] = f;
        b.id[i] = id;
        ++b.end;
        b.bound = std::max(b.bound, f);
        nodes[size_t(id)].block = bi;
    }

    std::vector<int32_t> order_;   // block ids in sequence order
    std::vector<int32_t> free_;
    std::vector<Block> blocks_;
};

}  // namespace

// One search's state, kept from call to call in the caller's record.
struct PathSearch {
    std::vector<Node> nodes;
    std::vector<int32_t> closed_order;  // node ids in the order they closed
    OpenList open;
    // Cell -> node id, valid where the cell's stamp is this search's.
    std::vector<int32_t> node_at;
    std::vector<uint32_t> stamp;
    uint32_t generation = 0;
    std::vector<int32_t> stack;

    void start(int cells) {
        if (int(node_at.size()) != cells) {
            node_at.assign(size_t(cells), -1);
            stamp.assign(size_t(cells), 0u);
            generation = 0;
        }
        if (++generation == 0) {
            std::fill(stamp.begin(), stamp.end(), 0u);
            generation = 1;
        }
        nodes.clear();
        closed_order.clear();
        open.clear();
    }
    int32_t find(int cell) const { return stamp[size_t(cell)] == generation ? node_at[size_t(cell)] : -1; }
    void place(int cell, int32_t id) {
        stamp[size_t(cell)] = generation;
        node_at[size_t(cell)] = id;
    }
};

namespace {

// Finished searches' states, reused so that their tables need no clearing.
std::vector<std::unique_ptr<PathSearch>>& SearchPool() {
    static std::vector<std::unique_ptr<PathSearch>> pool;
    return pool;
}

std::unique_ptr<PathSearch> TakeSearch() {
    auto& pool = SearchPool();
    if (pool.empty()) return std::make_unique<PathSearch>();
    std::unique_ptr<PathSearch> s = std::move(pool.back());
    pool.pop_back();
    return s;
}

void GiveBack(std::unique_ptr<PathSearch> s) {
    if (s) SearchPool().push_back(std::move(s));
}

const int32_t* KindRow(int type) { return terrain_kind_table ? terrain_kind_table->rows[type & 0x7F] : nullptr; }

// The step costs of the current unit by terrain type (-1 closed), worked out
// once per call: the marks and the unit do not change within one.
struct StepCosts {
    bool vehicle = false;
    uint32_t closing = 0;      // marks of the entered cell that close it
    uint32_t block_marks = 0;  // marks of the 3 x 3 block that close it (vehicles)
    int32_t by_type[128];

    explicit StepCosts(const soldier* unit) {
        vehicle = unit && unit->kind != 0;
        const int cls = unit ? unit->movement_class : 0;
        const int stance = std::clamp(unit ? unit->anim.stance : 2, 0, 2);
        if (vehicle) {
            closing = cell_bits::kBurning | blocked_bit_for_class(cls);
            block_marks = cell_bits::kReserved | cell_bits::kOccupied;
        } else {
            closing = cell_bits::kReserved | cell_bits::kOccupied | cell_bits::kBurning;
        }
        for (int t = 0; t < 128; ++t) {
            const int32_t* r = KindRow(t);
            if (vehicle) {
                by_type[t] = 100 - (r && cls >= 0 && cls <= 4 ? r[terrain_word::kClassSpeed + cls] : 0);
                continue;
            }
            const int32_t speed = r ? r[terrain_word::kStanceSpeed + stance] : 0;
            if (speed == 0) by_type[t] = -1;
            else if (r[terrain_word::kFlags] & terrain_word::kRouteThroughCover)
                by_type[t] = r[terrain_word::kHeightClass] > 12 ? -150 : 100;
            else by_type[t] = 100 - speed;
        }
    }

    int cost(const MapGrid& map, int x, int z) const {
        const uint32_t w = map.word(x, z);
        if (w & closing) return -1;
        if (vehicle) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz)
                    if (map.contains(x + dx, z + dz) && (map.word(x + dx, z + dz) & block_marks)) return -1;
        }
        return by_type[cell_type(w)];
    }
};

// Neighbour order of the search: (x-1, z-1), (x, z-1), (x+1, z-1), (x+1, z),
// (x+1, z+1), (x, z+1), (x-1, z+1), (x-1, z).
constexpr int kStepX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kStepZ[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

void BuildRoute(PathRecord& path, const PathSearch& s, int32_t from) {
    int count = 0;
    for (int32_t n = from; n >= 0; n = s.nodes[size_t(n)].parent) ++count;
    path.points.resize(size_t(2 * count));
    int i = 0;
    for (int32_t n = from; n >= 0; n = s.nodes[size_t(n)].parent, ++i) {
        path.points[size_t(2 * i)] = s.nodes[size_t(n)].x;
        path.points[size_t(2 * i + 1)] = s.nodes[size_t(n)].z;
    }
    path.length = int16_t(count - 1);
}

// The closed node nearest the goal by |dx| + |dz|; among equals the one
// closed first.
int32_t NearestClosed(const PathSearch& s, int gx, int gz) {
    int best = 32767;
    int32_t found = -1;
    for (int32_t id : s.closed_order) {
        const Node& n = s.nodes[size_t(id)];
        const int d = std::abs(gx - n.x) + std::abs(gz - n.z);
        if (d < best || (found < 0 && d <= best)) {
            best = d;
            found = id;
        }
    }
    return found;
}

// The route is in the record; the search's state goes back to the pool.
bool Finish(PathRecord& path, int32_t node) {
    if (node >= 0) BuildRoute(path, *path.search, node);
    GiveBack(std::move(path.search));
    if (node < 0) FreePath(path);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the grid

PathGrid::PathGrid(MapGrid& m)
    : width(m.x_count), height(m.z_count), row(size_t(std::max(m.x_count, 0))), cells(size_t(m.cell_count)), map(&m) {
    const std::vector<uint8_t>* elements = m.elements ? &m.elements->Data().cells : nullptr;
    for (int x = 0; x < width; ++x) {
        row[size_t(x)] = x * height;
        for (int z = 0; z < height; ++z) {
            PathCell& c = cell(x, z);
            const size_t e = 4 * (size_t(x) + size_t(width) * size_t(z));
            if (elements && e < elements->size()) c.terrain = (*elements)[e];
            for (int cls = 0; cls <= 4; ++cls)
                if (!neighbourhood_passable(m, x, z, cls)) c.blocked |= uint8_t(1 << cls);
        }
    }
}

void build_path_grid() {
    free_path_grid();
    if (g_map_grid) g_path_grid = new PathGrid(*g_map_grid);
}

void free_path_grid() {
    delete g_path_grid;
    g_path_grid = nullptr;
}

int path_step_cost(const PathGrid& grid, int x, int z) { return StepCosts(grid.current_unit).cost(*grid.map, x, z); }

// ---------------------------------------------------------------- records

PathRecord::PathRecord() = default;
PathRecord::~PathRecord() { FreePath(*this); }
PathRecord::PathRecord(PathRecord&&) noexcept = default;
PathRecord& PathRecord::operator=(PathRecord&&) noexcept = default;

void FreePath(PathRecord& path) {
    GiveBack(std::move(path.search));
    path.points.clear();
    path.length = 0;
    path.total_evaluations = 0;
}

int last_path_expansions() { return g_last_expansions; }

// ---------------------------------------------------------------- search

bool FindPath(PathRecord& path, PathGrid& grid, const int start_cell[2], const int goal_cell[2], int max_steps) {
    g_last_expansions = 0;
    if (grid.width <= 0 || grid.height <= 0 || !grid.map) {
        FreePath(path);
        return true;
    }
    const int sx = std::clamp(start_cell[0], 0, grid.width - 1), sz = std::clamp(start_cell[1], 0, grid.height - 1);
    const int gx = std::clamp(goal_cell[0], 0, grid.width - 1), gz = std::clamp(goal_cell[1], 0, grid.height - 1);
    if (sx == gx && sz == gz) {
        FreePath(path);
        return true;
    }
    if (!path.search) {
        path.search = TakeSearch();
        path.total_evaluations = 0;
        PathSearch& s = *path.search;
        s.start(grid.width * grid.height);
        Node n;
        n.x = sx, n.z = sz;
        n.h = n.f = (sz - gz) * (sz - gz) + (sx - gx) * (sx - gx);
        s.nodes.push_back(n);
        s.place(grid.index(sx, sz), 0);
        s.open.insert(s.nodes, 0);
    }
    PathSearch& s = *path.search;
    const StepCosts costs(grid.current_unit);
    const MapGrid& map = *grid.map;
    int evaluations = 0;
    for (int step = 0; step < max_steps; ++step) {
        if (s.open.empty() || path.total_evaluations > kPathEvaluationLimit)
            return Finish(path, NearestClosed(s, gx, gz));
        const int32_t pid = s.open.pop_front(s.nodes);
        ++g_last_expansions;
        s.nodes[size_t(pid)].closed = true;
        s.closed_order.push_back(pid);
        const int px = s.nodes[size_t(pid)].x, pz = s.nodes[size_t(pid)].z;
        if (px == gx && pz == gz) {
            path.total_evaluations += evaluations;
            return Finish(path, pid);
        }
        for (int d = 0; d < 8; ++d) {
            const int x = px + kStepX[d], z = pz + kStepZ[d];
            if (!grid.contains(x, z)) continue;
            const int c = costs.cost(map, x, z);
            if (c == -1) continue;
            ++evaluations;
            const int cell = grid.index(x, z);
            const int32_t g2 = s.nodes[size_t(pid)].g + 1;
            int32_t id = s.find(cell);
            if (id >= 0) {
                Node& n = s.nodes[size_t(id)];
                Node& parent = s.nodes[size_t(pid)];
                parent.children[parent.child_count++] = id;
                if (g2 >= n.g) continue;
                n.parent = pid;
                n.g = g2;
                n.f = n.h + g2;
                if (!n.closed) {
                    s.open.changed(s.nodes, id);
                    continue;
                }
                // Carried to the descendants.
                s.stack.clear();
                s.stack.push_back(id);
                while (!s.stack.empty()) {
                    const int32_t top = s.stack.back();
                    s.stack.pop_back();
                    const Node& t = s.nodes[size_t(top)];
                    for (int k = 0; k < t.child_count; ++k) {
                        const int32_t cid = t.children[k];
                        Node& ch = s.nodes[size_t(cid)];
                        if (ch.g <= t.g + 1) continue;
                        ch.g = t.g + 1;
                        ch.f = ch.h + ch.g;
                        ch.parent = top;
                        if (!ch.closed) s.open.changed(s.nodes, cid);
                        s.stack.push_back(cid);
                    }
                }
                continue;
            }
            Node n;
            n.x = x, n.z = z;
            n.g = g2;
            n.parent = pid;
            n.h = (z - gz) * (z - gz) + (x - gx) * (x - gx);
            n.f = n.h + g2 + c;
            id = int32_t(s.nodes.size());
            s.nodes.push_back(n);
            s.place(cell, id);
            s.open.insert(s.nodes, id);
            Node& parent = s.nodes[size_t(pid)];
            parent.children[parent.child_count++] = id;
        }
    }
    path.total_evaluations += evaluations;
    return false;
}

// ---------------------------------------------------------------- occupancy

namespace {

// The cells of the unit's footprint around `cell`, clipped to the grid.
template <class Fn>
void ForFootprint(int cell, const soldier& unit, Fn fn) {
    if (!g_map_grid || unit.rider || cell < 0 || cell >= g_map_grid->cell_count) return;
    const MapGrid& m = *g_map_grid;
    const int x = cell / m.z_count, z = cell % m.z_count;
    const int r = unit.kind != 0 ? 1 : 0;
    for (int dx = -r; dx <= r; ++dx)
        for (int dz = -r; dz <= r; ++dz)
            if (m.contains(x + dx, z + dz)) fn(m.index(x + dx, z + dz));
}

void SetOccupant(int cell, int16_t occupant) {
    if (g_path_grid && cell < int(g_path_grid->cells.size())) g_path_grid->cells[size_t(cell)].occupant = occupant;
}

bool MovingSoon(const soldier& u) {
    constexpr int kMoveAvg = 21;
    return u.current_action == kMoveAvg || u.actions[0].code == kMoveAvg || u.actions[1].code == kMoveAvg;
}

}  // namespace

void ReserveCell(int cell, const soldier& unit) {
    ForFootprint(cell, unit, [](int c) { g_map_grid->words[size_t(c)] |= cell_bits::kReserved; });
}

void ReleaseCell(int cell, const soldier& unit) {
    ForFootprint(cell, unit, [](int c) { g_map_grid->words[size_t(c)] &= ~cell_bits::kReserved; });
}

void EnterCell(int cell, const soldier& unit) {
    ForFootprint(cell, unit, [&](int c) {
        g_map_grid->words[size_t(c)] |= cell_bits::kOccupied;
        SetOccupant(c, int16_t(unit.index));
    });
}

void LeaveCell(int cell, const soldier& unit) {
    ForFootprint(cell, unit, [](int c) {
        g_map_grid->words[size_t(c)] &= ~cell_bits::kOccupied;
        SetOccupant(c, -1);
    });
}

void clear_cell_occupancy() {
    if (g_path_grid)
        for (PathCell& c : g_path_grid->cells) c.occupant = -1;
    if (g_map_grid)
        for (uint32_t& w : g_map_grid->words) w &= ~(cell_bits::kReserved | cell_bits::kOccupied);
}

void RefreshCellOccupancy() {
    clear_cell_occupancy();
    if (!g_map_grid) return;
    const MapGrid& m = *g_map_grid;
    auto occupied = [&](int cell) { return (m.words[size_t(cell)] & cell_bits::kOccupied) != 0; };
    for (int i = 0; i < kBattleRecords; ++i) {
        soldier* u = g_soldiers[i];
        if (!u || u->state < kFit || u->state > kDown || u->rider) continue;
        const int cell = u->current_cell;
        const bool on_grid = cell >= 0 && cell < m.cell_count;
        if (MovingSoon(*u)) {
            ReserveCell(u->goal_cell, *u);
            if (on_grid && !occupied(cell)) EnterCell(cell, *u);
        } else if (on_grid) {
            if (!occupied(cell)) EnterCell(cell, *u);
            else u->cell_check = 1;
        }
    }
}
