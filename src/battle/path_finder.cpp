// path_finder.cpp -- the path grid, the search and the occupancy marks.
//
// The open list is a sequence in which a new node goes before the first node
// whose cost is not lower, and a node whose cost changes stays where it is,
// so it is not sorted and no heap can stand in for it. It is kept here as a
// list of small blocks, each with an upper bound of its nodes' costs: an
// insertion skips every block whose bound is lower than the new cost and
// scans only the block that holds its place.
//
// A search keeps one small record per grid cell, stamped with the search's
// generation so that it is never cleared. A node's children are always
// neighbours of its cell and are added in neighbour order during its single
// expansion, so they are kept as a bit per direction, and a parent as the
// direction it was reached in.
#include "battle/path_finder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "world/terrain_logic.h"
#include "battle/battle_local.h"


namespace {

int g_last_expansions = 0;
int64_t g_expansions_made = 0;

// Neighbour order of the search: (x-1, z-1), (x, z-1), (x+1, z-1), (x+1, z),
// (x+1, z+1), (x, z+1), (x-1, z+1), (x-1, z).
constexpr int kStepX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kStepZ[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr uint8_t kNoParent = 8;

// Calls fn.template operator()<d>() for d = 0..7 in order, unrolled: each
// direction's steps and offsets become constants, and what decides the next
// cell is a predicted branch rather than a lookup waiting on loaded bits.
template <class Fn>
inline void InNeighbourOrder(Fn& fn) {
    [&]<int... D>(std::integer_sequence<int, D...>) {
        (fn.template operator()<D>(), ...);
    }(std::make_integer_sequence<int, 8>{});
}

// Nodes travel as (x << 16) | z: the lists need no division to find a cell's
// coordinates again. (A grid is far narrower than 65536 cells.)
constexpr int kMaxSide = 1 << 16;
inline uint32_t KeyOf(int x, int z) { return uint32_t(x) << 16 | uint32_t(z); }
inline int KeyX(uint32_t key) { return int(key >> 16); }
inline int KeyZ(uint32_t key) { return int(key & 0xFFFF); }
// What a step in each direction adds to a key (wrapping where x falls).
constexpr uint32_t kKeyStep[8] = {uint32_t(-(1 << 16) - 1), uint32_t(-1), (1u << 16) - 1, 1u << 16,
                                  (1u << 16) + 1, 1u, uint32_t(-(1 << 16) + 1), uint32_t(-(1 << 16))};

}  // namespace

// PathSearch, which path_finder.h names, holds the nodes and the open list,
// so they share its linkage.

// One cell's node in one search; valid while its stamp is the search's.
// Eight bytes, so that a cell's neighbours share few cache lines. An open
// node's block in the open list is kept apart.
struct CellNode {
    int32_t g;
    uint16_t stamp;
    uint8_t children;  // bit d: the neighbour in direction d
    uint8_t parent;    // the direction it was reached in (kNoParent at the start), | kClosed
};
constexpr uint8_t kClosed = 0x80;
constexpr uint8_t kParentBits = 0x0F;

// The open list: blocks of nodes in sequence order. A block's bound is at
// least the cost of every node in it (costs that fall leave it high until
// the block is next scanned through). The bounds live in an array of their
// own: an insertion reads the bound of every block before its place, and
// that small array stays in cache where the blocks' own lines would not.
class OpenList {
public:
    static constexpr int kBlock = 32;

    void clear() {
        order_.clear();
        head_ = 0;
        free_.clear();
        used_ = 0;
    }
    bool empty() const { return head_ == order_.size(); }

    void insert(int32_t* block_at, int height, uint32_t key, int32_t f) {
        for (size_t p = head_; p < order_.size(); ++p) {
            const size_t id = size_t(order_[p]);
            if (bound_[id] < f) continue;
            Block& b = blocks_[id];
            int32_t exact = INT_MIN;
            for (int i = b.begin; i < b.end; ++i) {
                if (b.f[i] >= f) {
                    put(block_at, height, p, i, key, f);
                    return;
                }
                exact = std::max(exact, b.f[i]);
            }
            bound_[id] = exact;
        }
        if (empty()) {
            order_.clear();
            head_ = 0;
            order_.push_back(new_block());
        }
        put(block_at, height, order_.size() - 1, blocks_[size_t(order_.back())].end, key, f);
    }

    uint32_t pop_front() {
        Block& b = blocks_[size_t(order_[head_])];
        const uint32_t key = b.key[b.begin++];
        if (b.begin == b.end) {
            free_.push_back(order_[head_]);
            if (++head_ == order_.size()) {
                order_.clear();
                head_ = 0;
            }
        }
        return key;
    }

    // The cost of the node in `block` changed in place. Slots outside the
    // block's live range are never read, so the whole block is written
    // through without a search.
    void changed(int32_t block, uint32_t key, int32_t f) {
        Block& b = blocks_[size_t(block)];
        for (int i = 0; i < kBlock; ++i) b.f[i] = b.key[i] == key ? f : b.f[i];
        bound_[size_t(block)] = std::max(bound_[size_t(block)], f);
    }

private:
    struct Block {
        int32_t begin = 0, end = 0;
        int32_t f[kBlock];
        uint32_t key[kBlock];
    };

    static size_t CellOf(uint32_t key, int height) { return size_t(KeyX(key)) * size_t(height) + size_t(KeyZ(key)); }

    int32_t new_block() {
        int32_t b;
        if (!free_.empty()) {
            b = free_.back();
            free_.pop_back();
        } else {
            b = int32_t(used_++);
            if (used_ > blocks_.size()) {
                blocks_.emplace_back();
                bound_.push_back(INT_MIN);
            }
        }
        Block& n = blocks_[size_t(b)];
        n.begin = n.end = 0;
        bound_[size_t(b)] = INT_MIN;
        return b;
    }

    // Puts the node before position i of the block at sequence place p.
    void put(int32_t* block_at, int height, size_t p, int i, uint32_t key, int32_t f) {
        int32_t bi = order_[p];
        if (blocks_[size_t(bi)].end - blocks_[size_t(bi)].begin == kBlock) {
            // Full: its upper half moves to a new block after it.
            const int32_t nb = new_block();
            Block& b = blocks_[size_t(bi)];
            Block& n = blocks_[size_t(nb)];
            const int half = b.begin + kBlock / 2;
            n.end = b.end - half;
            std::copy(b.f + half, b.f + b.end, n.f);
            std::copy(b.key + half, b.key + b.end, n.key);
            b.end = half;
            bound_[size_t(bi)] = *std::max_element(b.f + b.begin, b.f + b.end);
            bound_[size_t(nb)] = *std::max_element(n.f, n.f + n.end);
            for (int k = 0; k < n.end; ++k) block_at[CellOf(n.key[k], height)] = nb;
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
            std::copy(b.key + b.begin, b.key + b.end, b.key);
            i -= b.begin;
            b.end -= b.begin;
            b.begin = 0;
        }
        std::copy_backward(b.f + i, b.f + b.end, b.f + b.end + 1);
        std::copy_backward(b.key + i, b.key + b.end, b.key + b.end + 1);
        b.f[i] = f;
        b.key[i] = key;
        ++b.end;
        bound_[size_t(bi)] = std::max(bound_[size_t(bi)], f);
        block_at[CellOf(key, height)] = bi;
    }

    std::vector<int32_t> order_;  // block ids in sequence order from head_
    size_t head_ = 0;
    std::vector<int32_t> free_;
    std::vector<Block> blocks_;
    std::vector<int32_t> bound_;  // by block id
    size_t used_ = 0;
};

// A node whose children the carry pass has still to look at.
struct Pending {
    uint32_t key;
    std::ptrdiff_t cell;
};

// One search's state, kept from call to call in the caller's record.
struct PathSearch {
    std::vector<CellNode> cells;
    std::vector<int32_t> block;  // by cell, open nodes only
    uint16_t generation = 0;
    OpenList open;
    std::vector<uint32_t> closed;  // keys in the order they closed
    std::vector<Pending> stack;

    void start(size_t cell_count) {
        fit(cell_count);
        if (++generation == 0) {
            for (CellNode& c : cells) c.stamp = 0;
            generation = 1;
        }
        open.clear();
        closed.clear();
    }
    void fit(size_t cell_count) {
        if (cells.size() < cell_count) {
            cells.resize(cell_count, CellNode{});
            block.resize(cell_count, -1);
        }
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

using battle_local::KindRow;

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

// A vehicle's marked cells in the 5 x 5 block around the expanded cell: bit
// j of row r is cell (x - 2 + r, z - 2 + j). A neighbour's 3 x 3 footprint is
// three bits of three rows.
struct MarkWindow {
    uint32_t rows[5] = {};

    MarkWindow() = default;
    MarkWindow(const MapGrid& map, uint32_t marks, int x, int z, size_t cell) {
        if (x >= 2 && x + 2 < map.x_count && z >= 2 && z + 2 < map.z_count) {
            // Clear of the edges (nearly always): the rows are height apart,
            // and a window with no mark at all, the usual case, is found by
            // one test.
            const size_t h = size_t(map.z_count);
            const uint32_t* w = map.words.data() + cell - 2 * h - 2;
            uint32_t any = 0;
            for (size_t r = 0; r < 5; ++r)
                any |= w[r * h] | w[r * h + 1] | w[r * h + 2] | w[r * h + 3] | w[r * h + 4];
            if ((any & marks) == 0) return;
            for (size_t r = 0; r < 5; ++r)
                for (size_t j = 0; j < 5; ++j)
                    if (w[r * h + j] & marks) rows[r] |= 1u << j;
            return;
        }
        const int z0 = std::max(z - 2, 0), z1 = std::min(z + 2, map.z_count - 1);
        for (int r = 0; r < 5; ++r) {
            rows[r] = 0;
            const int cx = x - 2 + r;
            if (cx < 0 || cx >= map.x_count) continue;
            const uint32_t* w = &map.words[size_t(map.index(cx, 0))];
            for (int cz = z0; cz <= z1; ++cz)
                if (w[cz] & marks) rows[r] |= 1u << (cz - z + 2);
        }
    }
    bool marked(int d) const {
        const int r = kStepX[d] + 1;
        return (((rows[r] | rows[r + 1] | rows[r + 2]) >> (kStepZ[d] + 1)) & 7u) != 0;
    }
};

int Estimate(int x, int z, int gx, int gz) { return (z - gz) * (z - gz) + (x - gx) * (x - gx); }

void BuildRoute(PathRecord& path, const PathSearch& s, int height, uint32_t from) {
    auto walk = [&](auto visit) {
        int x = KeyX(from), z = KeyZ(from);
        for (;;) {
            visit(x, z);
            const uint8_t d = s.cells[size_t(x) * size_t(height) + size_t(z)].parent & kParentBits;
            if (d == kNoParent) return;
            x -= kStepX[d], z -= kStepZ[d];
        }
    };
    int count = 0;
    walk([&](int, int) { ++count; });
    path.points.resize(size_t(2 * count));
    int i = 0;
    walk([&](int x, int z) {
        path.points[size_t(2 * i)] = x;
        path.points[size_t(2 * i + 1)] = z;
        ++i;
    });
    path.length = int16_t(count - 1);
}

// The closed node nearest the goal by |dx| + |dz|; among equals the one
// closed first. False when nothing is closed.
bool NearestClosed(const PathSearch& s, int gx, int gz, uint32_t& found) {
    int best = 32767;
    bool any = false;
    for (uint32_t key : s.closed) {
        const int d = std::abs(gx - KeyX(key)) + std::abs(gz - KeyZ(key));
        if (d < best || (!any && d <= best)) {
            best = d;
            found = key;
            any = true;
        }
    }
    return any;
}

// The route is in the record (none: the record is freed); the search's
// state goes back to the pool.
bool Finish(PathRecord& path, int height, const uint32_t* node) {
    if (node) BuildRoute(path, *path.search, height, *node);
    GiveBack(std::move(path.search));
    if (!node) FreePath(path);
    return true;
}

// A closed node's cost fell: every descendant whose steps exceed its
// parent's + 1 takes the shorter way, through a stack as the nodes come.
// The walk is bound by how soon it knows the next node's cell: the
// directions are unrolled, and the node pushed last, the next one taken, is
// kept in registers rather than read back from the stack.
void CarryDown(PathSearch& s, int height, int gx, int gz, uint32_t root) {
    CellNode* cells = s.cells.data();
    const int32_t* block = s.block.data();
    std::ptrdiff_t offset[8];
    for (int d = 0; d < 8; ++d) offset[d] = std::ptrdiff_t(kStepX[d]) * height + kStepZ[d];
    if (s.stack.size() < 16) s.stack.resize(16);
    Pending* stack = s.stack.data();
    size_t room = s.stack.size(), top = 0;
    Pending t{root, std::ptrdiff_t(KeyX(root)) * height + KeyZ(root)};
    int32_t g = cells[t.cell].g + 1;  // the steps of t's children through t
    for (;;) {
        if (top + 8 > room) {
            s.stack.resize(2 * room);
            stack = s.stack.data();
            room = s.stack.size();
        }
        const unsigned children = cells[t.cell].children;
        Pending next{0, -1};
        auto visit = [&]<int D>() {
            if (!(children & (1u << D))) return;
            const std::ptrdiff_t c = t.cell + offset[D];
            CellNode& child = cells[c];
            if (child.g <= g) return;
            child.g = g;
            child.parent = uint8_t((child.parent & kClosed) | D);
            const uint32_t ckey = t.key + kKeyStep[D];
            if (!(child.parent & kClosed)) s.open.changed(block[c], ckey, Estimate(KeyX(ckey), KeyZ(ckey), gx, gz) + g);
            if (next.cell >= 0) stack[top++] = next;
            next = Pending{ckey, c};
        };
        InNeighbourOrder(visit);
        if (next.cell >= 0) {
            t = next;
            ++g;
        } else {
            if (top == 0) return;
            t = stack[--top];
            g = cells[t.cell].g + 1;
        }
    }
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
int64_t path_expansions_made() { return g_expansions_made; }

// ---------------------------------------------------------------- search

bool FindPath(PathRecord& path, PathGrid& grid, const int start_cell[2], const int goal_cell[2], int max_steps) {
    g_last_expansions = 0;
    if (grid.width <= 0 || grid.height <= 0 || grid.width >= kMaxSide || grid.height >= kMaxSide || !grid.map) {
        FreePath(path);
        return true;
    }
    const int width = grid.width, height = grid.height;
    const int sx = std::clamp(start_cell[0], 0, width - 1), sz = std::clamp(start_cell[1], 0, height - 1);
    const int gx = std::clamp(goal_cell[0], 0, width - 1), gz = std::clamp(goal_cell[1], 0, height - 1);
    if (sx == gx && sz == gz) {
        FreePath(path);
        return true;
    }
    const size_t cell_count = size_t(width) * size_t(height);
    if (!path.search) {
        path.search = TakeSearch();
        path.total_evaluations = 0;
        PathSearch& s = *path.search;
        s.start(cell_count);
        CellNode& n = s.cells[size_t(grid.index(sx, sz))];
        n = CellNode{0, s.generation, 0, kNoParent};
        s.open.insert(s.block.data(), height, KeyOf(sx, sz), Estimate(sx, sz, gx, gz));
    }
    PathSearch& s = *path.search;
    s.fit(cell_count);
    CellNode* cells = s.cells.data();
    int32_t* block = s.block.data();
    const uint16_t generation = s.generation;
    const StepCosts costs(grid.current_unit);
    const MapGrid& map = *grid.map;
    const uint32_t* words = map.words.data();
    int offset[8];
    for (int d = 0; d < 8; ++d) offset[d] = kStepX[d] * height + kStepZ[d];
    int evaluations = 0;
    for (int step = 0; step < max_steps; ++step) {
        if (s.open.empty() || path.total_evaluations > kPathEvaluationLimit) {
            uint32_t nearest;
            return Finish(path, height, NearestClosed(s, gx, gz, nearest) ? &nearest : nullptr);
        }
        const uint32_t key = s.open.pop_front();
        ++g_last_expansions;
        ++g_expansions_made;
        s.closed.push_back(key);
        const int px = KeyX(key), pz = KeyZ(key);
        const size_t pcell = size_t(px) * size_t(height) + size_t(pz);
        cells[pcell].parent |= kClosed;
        if (px == gx && pz == gz) {
            path.total_evaluations += evaluations;
            return Finish(path, height, &key);
        }
        // The expanded node's steps cannot fall while it is expanded: every
        // cost carried down from here is at least its own + 2.
        const int32_t g2 = cells[pcell].g + 1;
        unsigned children = 0;
        const MarkWindow marks = costs.vehicle ? MarkWindow(map, costs.block_marks, px, pz, pcell) : MarkWindow{};
        auto visit = [&]<int d>() {
            const int x = px + kStepX[d], z = pz + kStepZ[d];
            if ((kStepX[d] != 0 && unsigned(x) >= unsigned(width)) || (kStepZ[d] != 0 && unsigned(z) >= unsigned(height)))
                return;
            const size_t cell = pcell + size_t(std::ptrdiff_t(offset[d]));
            const uint32_t w = words[cell];
            if ((w & costs.closing) || (costs.vehicle && marks.marked(d))) return;
            const int c = costs.by_type[cell_type(w)];
            if (c == -1) return;
            ++evaluations;
            children |= 1u << d;
            CellNode& n = cells[cell];
            if (n.stamp == generation) {
                if (g2 >= n.g) return;
                n.g = g2;
                n.parent = uint8_t((n.parent & kClosed) | d);
                if (!(n.parent & kClosed)) s.open.changed(block[cell], KeyOf(x, z), Estimate(x, z, gx, gz) + g2);
                else {
                    cells[pcell].children = uint8_t(children);
                    CarryDown(s, height, gx, gz, KeyOf(x, z));
                }
                return;
            }
            n = CellNode{g2, generation, 0, uint8_t(d)};
            s.open.insert(block, height, KeyOf(x, z), Estimate(x, z, gx, gz) + g2 + c);
        };
        InNeighbourOrder(visit);
        cells[pcell].children = uint8_t(children);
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
