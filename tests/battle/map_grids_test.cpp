// The map grid's words and marks, the influence grids, the path finder
// against a plain list-and-chain search, the sight walks and the cover maps
// with their cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/cover_map.h"
#include "battle/influence.h"
#include "battle/line_of_sight.h"
#include "battle/map_grid.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "grid_fixture.h"
#include "game_battle_bound.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/math_helpers.h"

namespace {

using namespace gridtest;

// The grids are the game battle's: each test runs inside a door of it.
class MapGridsTest : public testing::Test {
protected:
    // Every row is zeroed and refilled before each test, so a test may add rows of its own or
    // alter one, as the cover tests do, without the next test seeing it. The debug hook is a
    // function that ignores the text it is handed.
    void SetUp() override {
        InstallTerrainKinds();
        platform::SetDebugHook([](const char*) {});
    }
    // Runs after the test body's door has closed, so it opens a door of its own to reach the
    // globals. By then the grids the tests made as locals are destroyed, and g_map_grid or
    // g_path_grid may still point at one; both are nulled before another test can follow them. The
    // influence grids are freed here too, whether or not the test created them.
    void TearDown() override {
        battletest::InGameBattle([] {
            g_map_grid = nullptr;
            g_path_grid = nullptr;
            free_fine_influence();
            free_coarse_influence();
        });
        platform::SetDebugHook(nullptr);
    }
};

// ---------------------------------------------------------------- map grid

TEST_F(MapGridsTest, WordsHoldTypeHeightAtTheCellCentreAndBlockedBits) {
    battletest::InGameBattle([&] {
        std::vector<uint8_t> t(16 * 16, kOpen);
        // The type array runs x + 16 z, so this is cell (5, 6).
        t[5 + 16 * 6] = kWall;
        // Sixteen cells make 16 / 4 + 1 = 5 height points a side, the ground rising 2 per point
        // along x and 1 per point along z.
        auto owned = MakeGrid(16, t, [](int i, int j) { return float(i) * 2.0f + float(j); });
        const MapGrid& g = owned->grid();
        // Height points every 10 units: at the centre (3.75, 6.25) of cell (1, 2)
        // the plane gives 0.75 + 0.625 -> x 8 = 11.
        EXPECT_EQ(cell_type(g.word(1, 2)), kOpen);
        EXPECT_EQ(cell_height(g.word(1, 2)), 11);
        // The border lacks neighbours; the wall's neighbours lack a passable one.
        const uint32_t all = cell_bits::kBlockedClass01 | cell_bits::kBlockedClass2 | cell_bits::kBlockedClass3 |
                             cell_bits::kBlockedClass4;
        EXPECT_EQ(g.word(0, 7) & all, all);
        EXPECT_EQ(g.word(15, 15) & all, all);
        // (4, 5) touches the wall at (5, 6) only by a corner, so diagonal neighbours count as
        // well.
        EXPECT_EQ(g.word(4, 5) & all, all);
        EXPECT_EQ(g.word(8, 8) & all, 0u);
        EXPECT_EQ(g.word(5, 6) & all, 0u);  // its own type does not count
    });
}

TEST_F(MapGridsTest, PointsMapToCellsAndClampToTheGrid) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(20);
        g_map_grid = &owned->grid();
        // 7.6 / 2.5 is 3.04 and 12.4 / 2.5 is 4.96, so the point lies in cell (3, 4). Cell indices
        // run x * 20 + z, giving 64; the type arrays' order, x + n z, would give 83.
        const float p[3] = {7.6f, 0.0f, 12.4f};
        EXPECT_EQ(CellIndexAt(p), 3 * 20 + 4);
        // -3 / 2.5 is -1.2, column -1. One axis off the grid is enough for -1, though the row here
        // is a good one.
        const float off[3] = {-3.0f, 0.0f, 3.0f};
        EXPECT_EQ(CellIndexAt(off), -1);
        // The upper limit on the ground is the low corner of the last cell, 19 x 2.5 = 47.5, not
        // the grid's far edge at 50, so a clamped point still maps to a cell. The height has a
        // limit of its own, 197.5.
        float q[3] = {-30.0f, 500.0f, 61.0f};
        clamp_to_map(q);
        EXPECT_FLOAT_EQ(q[0], 0.0f);
        EXPECT_FLOAT_EQ(q[1], 79.0f * 2.5f);
        EXPECT_FLOAT_EQ(q[2], 47.5f);
    });
}

// Points from a hostile file or a runaway computation: never a conversion out
// of range, always a cell outside the grid, clamped to its edge when asked.
TEST_F(MapGridsTest, PointsFarOffOrNotANumberFallOutsideTheGrid) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(20);
        g_map_grid = &owned->grid();
        const MapGrid& g = *g_map_grid;
        const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
        // Columns and rows stop at plus or minus 16777216, and not-a-number takes the negative
        // end. 3e9 / 2.5 would still fit an int, yet it stops there too. -0.5 gives 0 because the
        // conversion drops the fraction toward zero instead of rounding down.
        struct Case {
            float v;
            int cell;
        } cases[] = {{1e10f, 16777216}, {-1e10f, -16777216}, {inf, 16777216}, {-inf, -16777216},
                     {nan, -16777216},   {3e9f, 16777216},    {-0.5f, 0},         {7.6f, 3}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.v);
            EXPECT_EQ(g.column_of(c.v), c.cell);
            EXPECT_EQ(g.row_of(c.v), c.cell);
            // The z of 1e10 puts the point off the grid in every case, including the two whose
            // column is a good one.
            const float p[3] = {c.v, 0.0f, 1e10f};
            EXPECT_EQ(CellIndexAt(p), -1);
            EXPECT_FALSE(building_floor_at(g, c.v, nan));
            float q[3] = {c.v, c.v, c.v};
            clamp_to_map(q);
            // A comparison with not-a-number is false, so this also proves that clamping leaves
            // none behind. The bound is the height's, the widest of the three axes.
            for (float v : q) EXPECT_TRUE(v >= 0.0f && v <= 79.0f * 2.5f) << v;
            const float to[3] = {7.6f, 0.0f, 7.6f};
            // The line starts off the grid, so it must come back cut whatever the height given for
            // its far end.
            EXPECT_FALSE(walk_sight(g, sight_line_between(g, p, 0.0f, to, c.v), 0, true).open);
        }
    });
}

TEST_F(MapGridsTest, GroundHeightRisesOnBuildingFloors) {
    battletest::InGameBattle([&] {
        std::vector<uint8_t> t(16 * 16, kOpen);
        // The floor cell (2, 2) spans 5 to 7.5 on both axes: x = 6 stands on it, 0.36 above the
        // ground, and x = 9 is already in column 3.
        t[2 + 16 * 2] = kFloor;
        auto owned = MakeGrid(16, t, [](int, int) { return 3.0f; });
        const MapGrid& g = owned->grid();
        EXPECT_FLOAT_EQ(ground_height(g, 6.0f, 6.0f, 0.0f), 3.36f);
        EXPECT_FLOAT_EQ(ground_height(g, 9.0f, 6.0f, 0.0f), 3.0f);
    });
}

TEST_F(MapGridsTest, SmokeRisesTwiceAtTheCentreAndStopsAtThree) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(20);
        g_map_grid = &owned->grid();
        const MapGrid& g = *g_map_grid;
        const float p[3] = {26.0f, 0.0f, 26.0f};  // cell (10, 10)
        add_smoke_in_radius(p, 1.0f);             // half-width 1: the square from 9 to 10
        EXPECT_EQ(cell_smoke(g.word(10, 10)), 2);
        EXPECT_EQ(cell_smoke(g.word(9, 9)), 1);
        EXPECT_EQ(cell_smoke(g.word(11, 10)), 0);
        // Four calls would add up to 8 at the centre, but the level has two bits and holds at 3. A
        // carry out of them would land in the marks just above, which the path search takes for a
        // blocked cell.
        for (int i = 0; i < 3; ++i) add_smoke_in_radius(p, 1.0f);
        EXPECT_EQ(cell_smoke(g.word(10, 10)), 3);
        clear_smoke_in_radius(p, 2);
        EXPECT_EQ(cell_smoke(g.word(10, 10)), 0);
        mark_fire_cells_in_radius(p, 5.0f, true);  // 2 cells
        // (8, 11) lies two columns below the centre and is marked, while (12, 10), two columns
        // above it, is not: the upper edge is left out, as with the smoke.
        EXPECT_TRUE(g.word(8, 11) & cell_bits::kBurning);
        EXPECT_FALSE(g.word(12, 10) & cell_bits::kBurning);
        mark_fire_cells_in_radius(p, 5.0f, false);
        EXPECT_FALSE(g.word(8, 11) & cell_bits::kBurning);
    });
}

TEST_F(MapGridsTest, FootprintsStayInsideTheGrid) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(20);
        g_map_grid = &owned->grid();
        const MapGrid& g = *g_map_grid;
        // A 4 x 4 footprint centred on the grid's corner would hang over two edges. All 16 cells
        // must still come back, distinct and inside, so it has to be moved in, not clipped or
        // folded onto the edge cells.
        const float corner[3] = {0.0f, 0.0f, 0.0f};
        struct Case {
            bool oriented;
            int o;
            size_t cells;
        } cases[] = {{false, 0, 16}, {true, 0, 16}, {true, 2, 16}, {true, 1, 16}, {true, 3, 16}};
        for (const Case& c : cases) {
            stamp_footprint(corner, 4, c.oriented, c.o);
            EXPECT_EQ(g.footprint.size(), c.cells) << c.o;
            std::set<int> distinct(g.footprint.begin(), g.footprint.end());
            EXPECT_EQ(distinct.size(), c.cells);
            for (int cell : g.footprint) EXPECT_TRUE(cell >= 0 && cell < g.cell_count);
        }
        stamp_footprint(corner, 40, false, 0);  // 1600 cells asked, the list holds 900
        EXPECT_LE(g.footprint.size(), 900u);
    });
}

// ---------------------------------------------------------------- influence

TEST_F(MapGridsTest, DangerDecaysByATenthDownToItsFloorAndFireRaisesIt) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(48);
        g_map_grid = &owned->grid();
        create_influence_grids();
        InfluenceCell& c = g_fine_influence->cells[0];
        c.danger[0] = 1000;
        c.danger[1] = 1000;
        c.floor[1] = 500;
        // Each step takes off a tenth: 1000, 900, 810, 729.
        for (int expected : {900, 810, 729}) {
            decay_influence_step();
            EXPECT_EQ(c.danger[0], expected);
        }
        // Thirteen steps in all would bring 1000 down to about 254; the floor of 500 stops it
        // after the seventh.
        for (int i = 0; i < 10; ++i) decay_influence_step();
        EXPECT_EQ(c.danger[1], 500);
        // The coarse cell is the mean of the fine cell at its centre and its
        // eight neighbours.
        g_fine_influence->cells[size_t(g_fine_influence->row[1] + 1)].danger[2] = 900;
        // The 900 sits alone in the first block of three by three fine cells, so the mean is 900 /
        // 9 = 100.
        rebuild_coarse_influence();
        EXPECT_EQ(g_coarse_influence->cells[0].danger[2], 100);

        const float p[3] = {30.0f, 0.0f, 30.0f};
        const int cell = g_fine_influence->index_at(p);
        InfluenceCell& f = g_fine_influence->cells[size_t(cell)];
        influence_fire(p, 300, 0);
        EXPECT_EQ(f.danger[3], 300);
        // The second fire adds 210, not 300: what is already there, 300 of 1000, takes three
        // tenths off the rise.
        influence_fire(p, 300, 0);
        EXPECT_EQ(f.danger[3], 510);
    });
}

// ---------------------------------------------------------------- paths

// The search written out plainly: a linked open list kept in insertion
// order, open and closed tables of chains by the first coordinate, nodes
// with child lists.
class ListSearch {
public:
    struct Node {
        // f orders the open list, h is the squared distance to the goal in cells, g the steps from
        // the start, and key the cell number x + z * width.
        int f = 0, h = 0, g = 0, x = 0, z = 0, key = 0;
        Node* parent = nullptr;
        // Eight are enough: a node is expanded once, since a closed one does not go back on the
        // open list, and each direction adds at most one child.
        Node* children[8] = {};
        int child_count = 0;
        // One link serves both lists because a node is on just one of them at a time; the same
        // goes for chain and the two tables.
        Node* next = nullptr;   // open or closed list
        Node* chain = nullptr;  // table chain
    };

    // Pairs of x and z, from the end of the route back to the start; length counts the steps, one
    // fewer than the pairs.
    std::vector<int> points;
    int length = 0;
    int expansions = 0;  // of the last call
    int evaluations() const { return total_; }

    // True means the search is over: a route to the goal, a route to the closest cell reached, or
    // no step needed. False means max_steps ran out; the lists are kept, and a further call with
    // the same unit and ends goes on from there. Ends off the grid are first pulled to its edge.
    bool Find(const MapGrid& m, const soldier& u, int sx, int sz, int gx, int gz, int max_steps) {
        const int w = m.x_count;
        sx = std::clamp(sx, 0, w - 1), sz = std::clamp(sz, 0, m.z_count - 1);
        gx = std::clamp(gx, 0, w - 1), gz = std::clamp(gz, 0, m.z_count - 1);
        const int goal_key = gx + gz * w;
        // Start and goal in one cell: nothing is searched, points stay empty and length is 0.
        if (sx + sz * w == goal_key) {
            Free();
            return true;
        }
        // Only the first call of a search sets up the start node and the tables. The tables are
        // indexed by x, so a grid must be under 5000 cells wide.
        if (!searching_) {
            Node* s = Make(sx, sz, w);
            // The squared distance grows much faster than the steps, so the search heads greedily
            // for the goal and its route need not be the shortest. With the goal 3 columns and 4
            // rows away h is 25, though 4 steps would do.
            s->h = s->f = (sz - gz) * (sz - gz) + (sx - gx) * (sx - gx);
            open_table_.assign(5000, nullptr);
            closed_table_.assign(5000, nullptr);
            open_ = s;
            Chain(open_table_, s);
            searching_ = true;
            total_ = 0;
        }
        int evaluations = 0;
        expansions = 0;
        for (int step = 0; step < max_steps; ++step) {
            // total_ is brought up to date only when a call ends, so the limit of 5000 evaluations
            // acts between calls, not within one. A first call of 7500 steps may evaluate far
            // more, and the next call then settles at once.
            if (!open_ || total_ > 5000) {
                Node* best = nullptr;
                int d = 32767;
                // Falls back on the expanded cell with the least column plus row distance to the
                // goal. The closed list has the newest node first and <= lets later ones replace
                // earlier ones, so of equally close cells the one expanded first wins. This return
                // leaves the current call's evaluations out of total_.
                for (Node* n = closed_; n; n = n->next) {
                    const int e = std::abs(gx - n->x) + std::abs(gz - n->z);
                    if (e <= d) d = e, best = n;
                }
                if (best) Route(best);
                else Free();
                return true;
            }
            Node* p = open_;
            ++expansions;
            // The order matters: next and chain are each reused for the closed side, so the node
            // must leave the open list and its table before it is linked into the closed ones, or
            // the rest of the open list would be lost.
            open_ = p->next;
            Unchain(open_table_, p);
            p->next = closed_;
            closed_ = p;
            Chain(closed_table_, p);
            // The goal counts when it is taken from the open list, not when it is first seen
            // beside another cell.
            if (p->key == goal_key) {
                total_ += evaluations;
                Route(p);
                return true;
            }
            // Neighbours are taken in this order. It decides which of two equal nodes stands first
            // in the open list, and so the route, which is compared point by point; reordering the
            // table would change it.
            static const int kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, kDz[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
            for (int d = 0; d < 8; ++d) {
                const int x = p->x + kDx[d], z = p->z + kDz[d];
                if (!m.contains(x, z)) continue;
                const int c = Cost(m, u, x, z);
                // Only -1 itself bars a cell. Other negative costs are real ones: tall cover costs
                // -150.
                if (c == -1) continue;
                // Counted for every neighbour that can be entered, including those already open or
                // closed, so one expansion adds up to 8.
                ++evaluations;
                const int g2 = p->g + 1;
                Node* n = Lookup(open_table_, x, x + z * w);
                if (n) {
                    p->children[p->child_count++] = n;
                    // A shorter way to an open node changes its parent and f but not its place in
                    // the list. The new f leaves out the cell's cost, which enters only when the
                    // node is made.
                    if (g2 < n->g) n->parent = p, n->g = g2, n->f = n->h + g2;
                } else if ((n = Lookup(closed_table_, x, x + z * w))) {
                    p->children[p->child_count++] = n;
                    if (g2 < n->g) {
                        n->parent = p, n->g = g2, n->f = n->h + g2;
                        // A closed node reached in fewer steps passes the saving on. Each child
                        // whose g exceeds its parent's by more than 1 is hung under that parent
                        // and its own children are looked at in turn, so g stays in step along the
                        // chains of parents.
                        std::vector<Node*> stack{n};
                        while (!stack.empty()) {
                            Node* t = stack.back();
                            stack.pop_back();
                            for (int k = 0; k < t->child_count; ++k) {
                                Node* ch = t->children[k];
                                if (ch->g > t->g + 1) {
                                    ch->g = t->g + 1, ch->f = ch->h + ch->g, ch->parent = t;
                                    stack.push_back(ch);
                                }
                            }
                        }
                    }
                } else {
                    n = Make(x, z, w);
                    n->g = g2, n->parent = p;
                    n->h = (z - gz) * (z - gz) + (x - gx) * (x - gx);
                    // The cell's cost is added once to the node's place in the queue and is not
                    // summed along the route. Grass on foot adds 40, a wood 70 and a sunken lane
                    // -150, which draws the search into the lane.
                    n->f = n->h + g2 + c;
                    // Goes in before the first node whose f is not smaller, so of equal nodes the
                    // newest is expanded first.
                    Node** at = &open_;
                    while (*at && (*at)->f < n->f) at = &(*at)->next;
                    n->next = *at;
                    *at = n;
                    Chain(open_table_, n);
                    p->children[p->child_count++] = n;
                }
            }
        }
        total_ += evaluations;
        return false;
    }

    // Drops the search and its result. The lists point into nodes_, so they are nulled with it;
    // the tables keep stale pointers until the next search refills them, which searching_ = false
    // makes happen before they are read.
    void Free() {
        nodes_.clear();
        open_ = closed_ = nullptr;
        searching_ = false;
        points.clear();
        length = 0;
        total_ = 0;
    }

private:
    // The cost of entering a cell, or -1 when the unit may not. Speeds are taken from 100, so
    // slower ground costs more: on grass 100 - 60 = 40 on foot and 100 - 70 = 30 for a vehicle.
    static int Cost(const MapGrid& m, const soldier& u, int a, int b) {
        const uint32_t w = m.word(a, b);
        const int32_t* row = terrain_kind_table->rows[w & 0x7F];
        if (u.kind == 0) {
            if (w & (0x4000u | 0x8000u | 0x80u)) return -1;
            const int speed = row[24 + u.anim.stance];
            // On foot a speed of 0 in the unit's stance closes the cell, which is how walls stop
            // men.
            if (speed == 0) return -1;
            // Ground flagged as route-through cover ignores its speed: the sunken lane, 13 high,
            // gives -150 and is sought out, while the ditch, 4 high, gives 100 and is avoided.
            if (row[34] & 4) return row[8] > 12 ? -150 : 100;
            return 100 - speed;
        }
        // A vehicle needs its cell and all eight neighbours free of occupied and reserved marks;
        // neighbours off the grid do not count. The 0x80 mark, tested after the loop, matters only
        // in the cell itself.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                if (m.contains(a + dx, b + dz) && (m.word(a + dx, b + dz) & (0x4000u | 0x8000u))) return -1;
        if (w & 0x80u) return -1;
        // Classes 0 and 1 share one blocked bit and the others have one each. The bit decides
        // alone: a class speed of 0 gives a cost of 100 here, not -1 as it does on foot.
        const int cls = u.movement_class;
        const uint32_t bit = cls <= 1 ? 0x800u : cls == 2 ? 0x400u : cls == 3 ? 0x200u : 0x100u;
        if (w & bit) return -1;
        return 100 - row[27 + cls];
    }
    Node* Make(int x, int z, int w) {
        // Each node has an allocation of its own, so the pointers in the lists, chains and
        // children stay good while nodes_ grows.
        nodes_.push_back(std::make_unique<Node>());
        Node* n = nodes_.back().get();
        n->x = x, n->z = z, n->key = x + z * w;
        return n;
    }
    static void Chain(std::vector<Node*>& table, Node* n) {
        n->chain = table[size_t(n->x)];
        table[size_t(n->x)] = n;
    }
    static void Unchain(std::vector<Node*>& table, Node* n) {
        // Walks the links rather than the nodes, so the first node of a chain is taken out like
        // any other. A node that is not in the chain leaves it as it was.
        for (Node** at = &table[size_t(n->x)]; *at; at = &(*at)->chain)
            if (*at == n) {
                *at = n->chain;
                return;
            }
    }
    static Node* Lookup(const std::vector<Node*>& table, int x, int key) {
        for (Node* n = table[size_t(x)]; n; n = n->chain)
            if (n->key == key) return n;
        return nullptr;
    }
    // Follows the parents from n back to the start before the nodes are freed. Unlike Free it
    // leaves total_ alone, so the evaluations can still be read once the route is made.
    void Route(Node* n) {
        points.clear();
        int count = 0;
        for (Node* k = n; k; k = k->parent, ++count) points.push_back(k->x), points.push_back(k->z);
        length = count - 1;
        nodes_.clear();
        open_ = closed_ = nullptr;
        searching_ = false;
    }

    std::vector<std::unique_ptr<Node>> nodes_;
    Node* open_ = nullptr;
    Node* closed_ = nullptr;
    std::vector<Node*> open_table_, closed_table_;
    int total_ = 0;
    bool searching_ = false;
};

// Reserved, occupied and burning marks sprinkled over the grid.
void SprinkleMarks(MapGrid& g, uint32_t seed) {
    for (int i = 0; i < g.cell_count; ++i) {
        // The mark depends only on the seed and the cell. The tests are chained, so a cell gets at
        // most one of the three, and about one cell in 61 is occupied.
        const uint32_t r = Mix(seed ^ uint32_t(i) * 2246822519u);
        if (r % 61 == 0) g.words[size_t(i)] |= cell_bits::kOccupied;
        else if (r % 67 == 0) g.words[size_t(i)] |= cell_bits::kReserved;
        else if (r % 71 == 0) g.words[size_t(i)] |= cell_bits::kBurning;
    }
}

struct RouteCase {
    int size;
    uint32_t seed;
    int pairs;
    int slice;  // expansions per call
};

class PathOrderTest : public MapGridsTest, public testing::WithParamInterface<RouteCase> {};

// Every route, every call's answer, expansions and evaluations, for infantry
// in each stance and vehicles of each movement class, equal the plain
// search's.
TEST_P(PathOrderTest, RoutesMatchThePlainSearch) {
    battletest::InGameBattle([&] {
        const RouteCase rc = GetParam();
        auto owned = SampleWorld(rc.size, rc.seed);
        MapGrid& g = owned->grid();
        SprinkleMarks(g, rc.seed);
        PathGrid grid(g);
        soldier unit;
        // The path grid reads the unit through this pointer, so the changes made to unit for each
        // pair below take effect without setting it again.
        grid.current_unit = &unit;
        int routed = 0, fallbacks = 0;
        for (int i = 0; i < rc.pairs; ++i) {
            const uint32_t h = Mix(rc.seed * 31u + uint32_t(i));
            // The bits of h choose the unit and most of the ends. About a quarter of the pairs are
            // vehicles; the rest are on foot.
            unit.kind = (h & 3u) == 0 ? 2 : 0;
            unit.movement_class = int((h >> 2) % 5u);
            unit.anim.stance = int((h >> 5) % 3u);
            const int s[2] = {int((h >> 8) % uint32_t(rc.size)), int((h >> 14) % uint32_t(rc.size))};
            // The goal's column runs from -2 to size + 1, so some goals lie off the grid and both
            // searches must clamp them alike.
            const int t[2] = {int((h >> 20) % uint32_t(rc.size + 4)) - 2, int(Mix(h) % uint32_t(rc.size))};
            PathRecord record;
            ListSearch plain;
            for (int call = 0;; ++call) {
                // A search that stops making progress fails here instead of looping for ever.
                ASSERT_LT(call, 100);
                const bool done = FindPath(record, grid, s, t, rc.slice);
                // Both searches get the same slice and are compared after every call, so a
                // difference shows at the call where it arises and not only in the finished route.
                ASSERT_EQ(done, plain.Find(g, unit, s[0], s[1], t[0], t[1], rc.slice)) << i << " call " << call;
                ASSERT_EQ(last_path_expansions(), plain.expansions) << i << " call " << call;
                ASSERT_EQ(record.total_evaluations, plain.evaluations()) << i << " call " << call;
                if (done) break;
            }
            SCOPED_TRACE(testing::Message() << "pair " << i << " vehicle " << unit.kind);
            ASSERT_EQ(record.length, plain.length);
            ASSERT_EQ(record.points, plain.points);
            if (!record.points.empty()) {
                // Routes start with their far end, so the first point tells whether the clamped
                // goal was reached or the search settled for the closest cell. Pairs with start
                // and goal in one cell have no points and count as neither.
                const int gx = std::clamp(t[0], 0, rc.size - 1), gz = std::clamp(t[1], 0, rc.size - 1);
                (record.point_x(0) == gx && record.point_z(0) == gz ? routed : fallbacks)++;
            }
        }
        // The table covers both outcomes.
        EXPECT_GT(routed, rc.pairs / 4);
        EXPECT_GT(fallbacks, 0);
    });
}

// The cases with a short slice make searches stop and resume: at 97 steps a call, one of 265
// expansions takes three calls, 97 + 97 + 71.
INSTANTIATE_TEST_SUITE_P(SampleWorlds, PathOrderTest,
                         testing::Values(RouteCase{48, 1944, 400, 7500}, RouteCase{64, 4401, 400, 7500},
                                         RouteCase{64, 1706, 60, 97}, RouteCase{96, 3110, 100, 7500}, RouteCase{144, 1207, 40, 7500},
                                         RouteCase{144, 2718, 40, 611}, RouteCase{288, 1944, 16, 7500},
                                         RouteCase{288, 3301, 12, 1500}));

// The searches the speed figures time, on the largest grid, pinned: what
// each expands and evaluates and the route it settles on. A faster search
// must find exactly these.
enum PinnedLayout { kWallAcross, kUTrap, kGoalInARing, kFarmland, kMarkedFarmland };

std::unique_ptr<OwnedMapGrid> PinnedGrid(PinnedLayout layout) {
    // m = 144 is the middle column and row, which the shapes below are placed around.
    constexpr int n = 288, m = n / 2;
    if (layout == kFarmland || layout == kMarkedFarmland) {
        auto owned = SampleWorld(n, 1944);
        if (layout == kMarkedFarmland) SprinkleMarks(owned->grid(), 1944);
        return owned;
    }
    std::vector<uint8_t> t(size_t(n) * n, kOpen);
    auto at = [&](int x, int z) -> uint8_t& { return t[size_t(x) + size_t(n) * size_t(z)]; };
    // The wall stands at x = 144 from z = 0 to 281, leaving six open cells at the high end.
    if (layout == kWallAcross)  // a gap near one end
        for (int z = 0; z < n - 6; ++z) at(m, z) = kWall;
    // The closed side is at x = 154 and the arms run back to x = 134 at z = 124 and 164. A start
    // at (144, 144) must go back toward low x to get round to a goal at (282, 144).
    if (layout == kUTrap) {  // opening away from the goal
        for (int d = -20; d <= 20; ++d) at(m + 10, m + d) = kWall;
        for (int x = m - 10; x <= m + 10; ++x) at(x, m - 20) = at(x, m + 20) = kWall;
    }
    // A closed square of wall around (268, 268), six cells out on each side with its corners
    // filled, so no diagonal step slips through.
    if (layout == kGoalInARing)
        for (int d = -6; d <= 6; ++d)
            at(n - 20 + d, n - 26) = at(n - 20 + d, n - 14) = at(n - 26, n - 20 + d) = at(n - 14, n - 20 + d) = kWall;
    return MakeGrid(n, t, [](int, int) { return 0.0f; });
}

TEST_F(MapGridsTest, SearchesOnTheLargestGridArePinned) {
    battletest::InGameBattle([&] {
        struct Pinned {
            PinnedLayout layout;
            bool vehicle;
            int from[2], to[2];
            // expansions are summed over all the calls of the search; evaluations are the record's
            // own running total.
            int expansions, evaluations, length;
            uint32_t hash;  // FNV-1a over the route's points
        };
        // Rows with 7500 expansions spent a full first call and settled for the closest cell: from
        // x = 5 the man stops beside the wall at x = 143, 138 steps, and the vehicle one cell
        // sooner, as cells next to a wall are closed to it. Rows with 0 evaluations ran out of
        // open cells during their first call, whose evaluations are then not added.
        const Pinned table[] = {
            {kWallAcross, false, {5, 144}, {282, 144}, 7500, 59283, 138, 0xF2A79609u},
            {kWallAcross, true, {5, 144}, {282, 144}, 7500, 59283, 137, 0x269F3E06u},
            {kUTrap, false, {144, 144}, {282, 144}, 990, 7613, 169, 0x92637616u},
            {kGoalInARing, false, {5, 5}, {268, 268}, 7500, 59309, 263, 0x89D488F5u},
            {kMarkedFarmland, false, {12, 250}, {270, 31}, 265, 1965, 262, 0xA3737B2Eu},
            {kMarkedFarmland, true, {200, 8}, {40, 230}, 242, 0, 12, 0x9B33A143u},
            {kFarmland, false, {270, 20}, {15, 260}, 261, 2032, 260, 0xF9DF8131u},
            {kFarmland, true, {30, 30}, {250, 250}, 654, 0, 31, 0xE0C5B616u},
        };
        for (const Pinned& p : table) {
            SCOPED_TRACE(testing::Message() << "layout " << p.layout << " vehicle " << p.vehicle);
            auto owned = PinnedGrid(p.layout);
            PathGrid grid(owned->grid());
            soldier unit;
            unit.kind = p.vehicle ? 2 : 0;
            unit.movement_class = p.vehicle ? 3 : 0;
            unit.anim.stance = 2;
            grid.current_unit = &unit;
            PathRecord record;
            int expansions = 0, calls = 0;
            for (bool done = false; !done; ++calls) {
                ASSERT_LT(calls, 10);
                done = FindPath(record, grid, p.from, p.to, kPathMaxSteps);
                // last_path_expansions covers one call only, so it is added up here.
                expansions += last_path_expansions();
            }
            uint32_t hash = 2166136261u;
            // Each coordinate goes in as one 32-bit word, not as four bytes; a pin worked out byte
            // by byte would not match.
            for (int32_t v : record.points) hash = (hash ^ uint32_t(v)) * 16777619u;
            EXPECT_EQ(expansions, p.expansions);
            EXPECT_EQ(record.total_evaluations, p.evaluations);
            EXPECT_EQ(record.length, p.length);
            EXPECT_EQ(hash, p.hash);
        }
    });
}

// A sample world's path grid routing a standing infantryman.
struct InfantryRoutes {
    // owned is declared before grid because the path grid is built on the map it holds. grid
    // points at the unit of this same object, so the object must stay where it was made.
    InfantryRoutes(int size, uint32_t seed) : owned(SampleWorld(size, seed)), grid(owned->grid()) {
        unit.anim.stance = 2;
        grid.current_unit = &unit;
    }
    std::unique_ptr<OwnedMapGrid> owned;
    PathGrid grid;
    soldier unit;
};

// A search's records are stamped per search rather than cleared. When the
// stamps come round to those of an old search, its nodes must be gone: a
// long search, then enough tiny ones in a far corner for the stamps to come
// round, then the long search again.
TEST_F(MapGridsTest, RoutesHoldAfterTheSearchStampsComeRound) {
    battletest::InGameBattle([&] {
        InfantryRoutes r(64, 812);
        MapGrid& g = r.owned->grid();
        const int from[2] = {62, 40}, to[2] = {20, 60}, corner[2] = {0, 0}, next[2] = {1, 1};
        ListSearch plain;
        while (!plain.Find(g, r.unit, from[0], from[1], to[0], to[1], kPathMaxSteps)) {
        }
        // The long search has to leave its records on many cells far from the corner, or stale
        // ones could not show up later.
        ASSERT_GT(plain.length, 20);
        // A new record for each call makes each one a new search with a stamp of its own, while
        // all of them share one path grid.
        auto route = [&](const int s[2], const int t[2]) {
            PathRecord record;
            while (!FindPath(record, r.grid, s, t, kPathMaxSteps)) {
            }
            return record.points;
        };
        ASSERT_EQ(route(from, to), plain.points);
        // Stamps are 16 bits and never 0: the 65535th search after takes the
        // first one's stamp again.
        for (int i = 1; i < 65535; ++i) route(corner, next);
        EXPECT_EQ(route(from, to), plain.points);
    });
}

TEST_F(MapGridsTest, SearchesLeftUnfinishedResumeUndisturbedByOthers) {
    battletest::InGameBattle([&] {
        InfantryRoutes r(64, 606);
        MapGrid& g = r.owned->grid();
        const int pairs[3][4] = {{2, 2, 60, 61}, {61, 3, 4, 58}, {30, 0, 33, 63}};
        PathRecord records[3];
        ListSearch plain[3];
        bool done[3] = {false, false, false};
        // The three searches take turns of 40 expansions on one path grid, so each must find its
        // own state whole after the others have run. The count of rounds only bounds a search that
        // would not end.
        for (int round = 0; round < 200 && !(done[0] && done[1] && done[2]); ++round) {
            for (int k = 0; k < 3; ++k) {
                // A finished search is left alone; another call would start it over.
                if (done[k]) continue;
                const int s[2] = {pairs[k][0], pairs[k][1]}, t[2] = {pairs[k][2], pairs[k][3]};
                done[k] = FindPath(records[k], r.grid, s, t, 40);
                ASSERT_EQ(done[k], plain[k].Find(g, r.unit, s[0], s[1], t[0], t[1], 40));
            }
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(done[k]);
            EXPECT_EQ(records[k].points, plain[k].points);
            EXPECT_GT(records[k].length, 0);
        }
    });
}

TEST_F(MapGridsTest, RouteEdgeCases) {
    battletest::InGameBattle([&] {
        std::vector<uint8_t> t(32 * 32, kOpen);
        // Walls at z = 21 and 27 and at x = 21 and 27 make a closed ring around (24, 24).
        for (int d = -3; d <= 3; ++d) t[size_t(24 + d) + 32 * 21] = t[size_t(24 + d) + 32 * 27] = kWall;
        for (int d = -3; d <= 3; ++d) t[21 + 32 * size_t(24 + d)] = t[27 + 32 * size_t(24 + d)] = kWall;
        auto owned = MakeGrid(32, t, [](int, int) { return 0.0f; });
        PathGrid grid(owned->grid());
        soldier unit;
        unit.anim.stance = 2;
        grid.current_unit = &unit;
        PathRecord r;
        const int here[2] = {5, 5};
        EXPECT_TRUE(FindPath(r, grid, here, here, kPathMaxSteps));
        EXPECT_EQ(r.length, 0);
        EXPECT_TRUE(r.points.empty());
        // The goal inside the ring: the route ends at the closest cell reached.
        const int inside[2] = {24, 24};
        EXPECT_TRUE(FindPath(r, grid, here, inside, kPathMaxSteps));
        ASSERT_FALSE(r.points.empty());
        // Outside the ring the nearest cells are those such as (20, 24), straight out past the
        // wall at 21, four cells away.
        EXPECT_EQ(std::abs(r.point_x(0) - 24) + std::abs(r.point_z(0) - 24), 4);
        // Point 0 is the route's end, and the point numbered length is the start.
        EXPECT_EQ(r.point_x(r.length), 5);
        EXPECT_EQ(r.point_z(r.length), 5);
        FreePath(r);
        EXPECT_FALSE(r.searching());
        EXPECT_TRUE(r.points.empty());
    });
}

TEST_F(MapGridsTest, OccupancyMarksCoverAVehicleBlockClippedToTheGrid) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(16);
        // The marking routines are given only a cell and a unit and find both grids through these
        // globals.
        g_map_grid = &owned->grid();
        PathGrid grid(*g_map_grid);
        g_path_grid = &grid;
        const MapGrid& g = *g_map_grid;
        soldier man, tank;
        man.index = 3;
        tank.index = 4;
        tank.kind = 2;
        EnterCell(g.index(5, 5), man);
        EXPECT_TRUE(g.word(5, 5) & cell_bits::kOccupied);
        EXPECT_FALSE(g.word(5, 6) & cell_bits::kOccupied);
        EXPECT_EQ(grid.cell(5, 5).occupant, 3);
        ReserveCell(g.index(0, 8), tank);  // on the border: clipped
        int reserved = 0;
        for (uint32_t w : g.words) reserved += (w & cell_bits::kReserved) ? 1 : 0;
        // The block of three by three around (0, 8) loses its column at x = -1: 2 columns x 3 rows
        // = 6.
        EXPECT_EQ(reserved, 6);
        ReleaseCell(g.index(0, 8), tank);
        EnterCell(g.index(10, 10), tank);
        // (9, 11) is a corner of the tank's block around (10, 10), so the occupant is written to
        // all of the block and taken out of it again.
        EXPECT_EQ(grid.cell(9, 11).occupant, 4);
        LeaveCell(g.index(10, 10), tank);
        EXPECT_EQ(grid.cell(9, 11).occupant, -1);
        // A man may not step into an occupied cell; a vehicle keeps a free cell
        // on every side.
        grid.current_unit = &man;
        // The cell is closed even to the man who stands in it: the mark alone decides, not whose
        // it is.
        EXPECT_EQ(path_step_cost(grid, 5, 5), -1);
        EXPECT_EQ(path_step_cost(grid, 5, 6), 40);
        grid.current_unit = &tank;
        tank.movement_class = 1;
        // (6, 6) touches the man at (5, 5) by a corner, while (7, 7) has a free cell between: 100
        // - 70 = 30.
        EXPECT_EQ(path_step_cost(grid, 6, 6), -1);
        EXPECT_EQ(path_step_cost(grid, 7, 7), 30);
        clear_cell_occupancy();
        EXPECT_EQ(path_step_cost(grid, 6, 6), 30);
        for (uint32_t w : g.words) EXPECT_FALSE(w & (cell_bits::kOccupied | cell_bits::kReserved));
    });
}

TEST_F(MapGridsTest, TheOccupancyRefreshReservesGoalsAndFlagsCrowdedMen) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(16);
        g_map_grid = &owned->grid();
        PathGrid grid(*g_map_grid);
        g_path_grid = &grid;
        const MapGrid& g = *g_map_grid;
        auto add = [&](int cell, int action) {
            // The soldier is left in the battle's own list, and Insert gives the slot that the
            // occupancy marks name.
            soldier* u = new soldier;
            u->state = kFit;
            u->current_cell = cell;
            u->goal_cell = g.index(12, 12);
            u->current_action = action;
            u->index = g_soldiers.Insert(u);
            return u;
        };
        soldier* first = add(g.index(3, 3), 0);
        soldier* second = add(g.index(3, 3), 0);
        soldier* mover = add(g.index(7, 7), 21);
        RefreshCellOccupancy();
        // Both men stand in (3, 3). The one in the earlier slot keeps the cell as its occupant and
        // the later one is flagged.
        EXPECT_EQ(first->cell_check, 0);
        EXPECT_EQ(second->cell_check, 1);
        EXPECT_EQ(grid.cell(3, 3).occupant, first->index);
        EXPECT_TRUE(g.word(12, 12) & cell_bits::kReserved);
        EXPECT_TRUE(g.word(7, 7) & cell_bits::kOccupied);
        EXPECT_EQ(grid.cell(7, 7).occupant, mover->index);
        // The game's battle outlives this test, so its soldiers are taken out here, before another
        // test can meet them.
        g_soldiers.DeleteAll();
    });
}

// ---------------------------------------------------------------- sight

// The walk's rule written out: the cells in visiting order with the sight
// line's height at each.
struct PlainWalk {
    // The last cell is the one that cut the line, if it was cut. An open line's list stops short
    // of its end cell, which is not visited.
    std::vector<std::pair<int, int>> cells;
    bool open = true;
    int obstruction = 0;
};
PlainWalk WalkPlainly(const MapGrid& g, const SightLine& l, int weather, bool smoke) {
    PlainWalk out;
    const int dx = l.x1 - l.x0, dz = l.z1 - l.z0;
    // One step for each cell of the longer axis. A line that starts and ends in one cell is open
    // with no cells and no weather.
    const int n = std::max(std::abs(dx), std::abs(dz));
    if (n == 0) return out;
    const bool major_x = std::abs(dx) > std::abs(dz);
    // The line's height in eighths with 16 fraction bits, held in 64 bits so that the products
    // cannot overflow. The division drops the fraction of the rise toward zero, which a walk must
    // do alike to round to the same heights.
    long long line = (long long)l.h0 * 65536;
    const long long rise = (long long)(l.h1 - l.h0) * 65536 / n;
    int error = n / 2, x = l.x0, z = l.z0;
    for (int i = 0; i < n; ++i) {
        // Noted before the grid test, so a line that leaves the grid reports the first cell
        // outside as the one that cut it.
        out.cells.push_back({x, z});
        if (!g.contains(x, z)) return out.open = false, out;
        const uint32_t w = g.word(x, z);
        const int r = int(line >> 16) + ((line & 0xFFFF) >= 0x8000 ? 1 : 0);
        // The clearance: the line's height rounded to the nearest eighth, halves up, less the
        // ground's signed height in the word's top 16 bits. Clearance 0, level with the ground,
        // already cuts.
        const int c = r - (int32_t(w) >> 16);
        if (c <= 0) return out.open = false, out;
        // The viewer's own cell adds neither smoke nor terrain; its ground and the weather still
        // count.
        if (i > 0) {
            if (smoke) out.obstruction += 128 * int((w >> 12) & 3);
            const int32_t* row = terrain_kind_table->rows[w & 0x7F];
            // Terrain matters only when the line passes within its height. Solid terrain cuts;
            // other terrain doubles all that was gathered so far, this cell's smoke included, and
            // adds the band for the clearance: up to 6, 12, 16 or above.
            if (c <= row[8]) {
                if (row[34] & 1) return out.open = false, out;
                out.obstruction = 2 * out.obstruction + row[c <= 6 ? 17 : c <= 12 ? 18 : c <= 16 ? 19 : 20];
            }
        }
        // Weather is added in every cell, the first included, and after the doubling, so the limit
        // of 1000 is tested on the cell's full sum.
        out.obstruction += weather;
        if (out.obstruction >= 1000) return out.open = false, out;
        if (major_x) x += dx < 0 ? -1 : 1;
        else z += dz < 0 ? -1 : 1;
        // The shorter axis steps each time the sum passes n. Starting at n / 2 puts the first such
        // step near the middle of a run instead of at its end.
        error += major_x ? std::abs(dz) : std::abs(dx);
        if (error >= n) {
            error -= n;
            if (major_x) z += dz < 0 ? -1 : 1;
            else x += dx < 0 ? -1 : 1;
        }
        line += rise;
    }
    return out;
}

TEST_F(MapGridsTest, WalksVisitTheLineRulesCellsWithItsObstruction) {
    battletest::InGameBattle([&] {
        auto owned = SampleWorld(64, 3110);
        MapGrid& g = owned->grid();
        // Every thirteenth cell gets a smoke level from 0 to 3, so all levels occur along the
        // lines.
        for (int i = 0; i < g.cell_count; i += 13) g.words[size_t(i)] |= cell_bits::kSmokeStep * (uint32_t(i) % 4u);
        SightTable table;
        fill_sight_table(table);
        int cut = 0;
        for (uint32_t i = 0; i < 3000; ++i) {
            const uint32_t h = Mix(i + 77u);
            SightLine l;
            l.x0 = int(h % 64u), l.z0 = int((h >> 6) % 64u);
            // The ends run from -4 to 67 on a grid of 64.
            l.x1 = int((h >> 12) % 72u) - 4, l.z1 = int((h >> 18) % 72u) - 4;  // some ends off the grid
            l.h0 = int(Mix(h) % 160u) + 40, l.h1 = int(Mix(h + 1u) % 160u) + 40;
            const int weather = int(i % 3u) * 5;
            const bool smoke = (i & 4u) != 0;
            const PlainWalk p = WalkPlainly(g, l, weather, smoke);
            const SightResult r = walk_sight(g, l, weather, smoke);
            const SightResult t = walk_sight(g, table, l, weather, smoke);
            SCOPED_TRACE(testing::Message() << "line " << i);
            ASSERT_EQ(r.open, p.open);
            ASSERT_EQ(r.cells, int(p.cells.size()));
            // The plain walk is asked for the obstruction only on open lines. The two forms of
            // walk_sight must agree on it for cut lines as well.
            if (r.open) ASSERT_EQ(r.obstruction, p.obstruction);
            else {
                ASSERT_EQ(r.block_x, p.cells.back().first);
                ASSERT_EQ(r.block_z, p.cells.back().second);
                ++cut;
            }
            ASSERT_EQ(t.open, r.open);
            ASSERT_EQ(t.obstruction, r.obstruction);
        }
        // At least a tenth of the lines must be cut, or the comparison of the blocking cells would
        // prove little.
        EXPECT_GT(cut, 300);
        // (0, 0) to (5, 2): a minor step at the second and fourth steps.
        const PlainWalk p = WalkPlainly(g, SightLine{0, 0, 4000, 5, 2, 4000}, 0, false);
        const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
        EXPECT_EQ(p.cells, expected);
    });
}

TEST_F(MapGridsTest, SightEdgeCases) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(128);
        MapGrid& g = owned->grid();
        // Along one row only; level with a ridge is cut.
        g.word(3, 9) |= 8u << cell_bits::kHeightShift;
        // The line is 8 eighths up and so is the ground in cell (3, 9): clearance 0.
        EXPECT_FALSE(walk_sight(g, SightLine{0, 9, 8, 20, 9, 8}, 0, true).open);
        EXPECT_TRUE(walk_sight(g, SightLine{0, 8, 8, 20, 8, 8}, 0, true).open);
        // Falling from 9 to 8 over 20 cells, the line is at 8.85 in column 3 and rounds to 9, one
        // eighth clear of the ridge.
        EXPECT_TRUE(walk_sight(g, SightLine{0, 9, 9, 20, 9, 8}, 0, true).open);
        // No cells: open with nothing in the way.
        const SightResult none = walk_sight(g, SightLine{4, 4, 8, 4, 4, 8}, 500, true);
        EXPECT_TRUE(none.open);
        EXPECT_EQ(none.obstruction, 0);
        // Four cells of thick smoke stop any line; the cover walk ignores smoke.
        for (int x = 31; x < 35; ++x) g.word(x, 20) |= cell_bits::kSmokeMask;
        // Each cell at level 3 adds 3 x 128 = 384, so the third one brings the sum to 1152, past
        // 1000.
        EXPECT_FALSE(walk_sight(g, SightLine{30, 20, 20, 40, 20, 20}, 0, true).open);
        EXPECT_TRUE(walk_sight(g, SightLine{30, 20, 20, 40, 20, 20}, 0, false).open);
        // Weather 10 reaches 1000 at the hundredth cell.
        SightResult w = walk_sight(g, SightLine{0, 50, 20, 100, 50, 20}, 10, true);
        EXPECT_FALSE(w.open);
        EXPECT_EQ(w.cells, 100);
        w = walk_sight(g, SightLine{0, 50, 20, 99, 50, 20}, 10, true);
        EXPECT_TRUE(w.open);
        // 99 cells x 10 = 990: the end cell is not visited, so the line stays just under the
        // limit.
        EXPECT_EQ(w.obstruction, 990);
        float d1 = 0, d2 = 0, d3 = 0, db = 0;
        // Each output takes the distance at which the sum first reaches its threshold: at 10 a
        // cell, 200 is reached in the twentieth cell, 19 from the start. The last threshold, 5000,
        // is not reached, so db stays 0 and the line is open although the sum gets to 1000.
        EXPECT_TRUE(trace_sight(g, SightLine{0, 50, 20, 100, 50, 20}, 10, {&d1, &d2, &d3, &db, 200, 500, 800, 5000}));
        EXPECT_FLOAT_EQ(d1, 19.0f);
        EXPECT_FLOAT_EQ(d2, 49.0f);
        EXPECT_FLOAT_EQ(d3, 79.0f);
        EXPECT_FLOAT_EQ(db, 0.0f);
        d1 = d2 = d3 = db = 0;
        // With a last threshold of 900 the ninetieth cell cuts the line, 89 columns out and a
        // little more along the slant.
        EXPECT_FALSE(trace_sight(g, SightLine{0, 50, 20, 100, 60, 20}, 10, {&d1, &d2, &d3, &db, 200, 500, 800, 900}));
        EXPECT_GT(db, 89.0f);
        d1 = d2 = d3 = db = 0;
        EXPECT_TRUE(trace_sight(g, SightLine{0, 50, 20, 100, 50, 20}, 0, {&d1, &d2, &d3, &db, 10, 20, 30, 40}));
        EXPECT_EQ(d1 + d2 + d3 + db, 0.0f);
        // Woods double the obstruction cell by cell; a solid wall within its
        // height cuts the line, above it the line passes.
        g.word(60, 70) = (g.word(60, 70) & ~cell_bits::kTypeMask) | kWall;
        // Clearance 8 over a wall 8 high is still within it; at 9 the line clears it.
        EXPECT_FALSE(walk_sight(g, SightLine{55, 70, 8, 65, 70, 8}, 0, true).open);
        EXPECT_TRUE(walk_sight(g, SightLine{55, 70, 9, 65, 70, 9}, 0, true).open);
        for (int x = 81; x < 84; ++x) g.word(x, 90) = (g.word(x, 90) & ~cell_bits::kTypeMask) | kWood;
        const SightResult wood = walk_sight(g, SightLine{80, 90, 12, 90, 90, 12}, 0, true);
        EXPECT_TRUE(wood.open);
        EXPECT_EQ(wood.obstruction, ((40 * 2) + 40) * 2 + 40);  // clearance 12: the second band
    });
}

// A remembered line answers what a fresh walk over the grid as it now
// stands answers, through every change a battle makes to what lines meet:
// smoke raised and cleared, a building's ground turned to rubble, the
// weather, the men at either end moving, and another battle's grid.
TEST_F(MapGridsTest, RememberedSightLinesFollowEveryChangeOfTheGrid) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(128);
        MapGrid& g = owned->grid();
        g_map_grid = &g;
        const SightLine line{10, 20, 8, 60, 20, 8};  // at a wall's height
        // Asks the memory and a fresh walk the same question and holds them to the same answer,
        // the blocking cell included when the line is cut. from and to are the records the line is
        // remembered under.
        auto same_as_walked = [&](const SightLine& l, int weather, int from, int to) {
            const SightResult r = walk_sight_remembered(g, l, weather, from, to);
            const SightResult w = walk_sight(g, l, weather, true);
            EXPECT_EQ(r.open, w.open);
            EXPECT_EQ(r.obstruction, w.obstruction);
            EXPECT_EQ(r.cells, w.cells);
            if (!w.open) {
                EXPECT_EQ(std::make_pair(r.block_x, r.block_z), std::make_pair(w.block_x, w.block_z));
            }
            return r;
        };
        const SightResult clear = same_as_walked(line, 0, 3, 7);
        ASSERT_TRUE(clear.open);
        ASSERT_EQ(clear.obstruction, 0);
        // Asked again, it is not walked.
        const SightMemoCounts before = sight_memo_counts();
        same_as_walked(line, 0, 3, 7);
        EXPECT_EQ(sight_memo_counts().remembered, before.remembered + 1);
        // The fresh walk inside same_as_walked does not go into these counts, so an unchanged
        // count means that the remembered answer was used.
        EXPECT_EQ(sight_memo_counts().walked, before.walked);

        // Smoke across the middle of the line, then cleared.
        const float middle[3] = {cell_centre(35, g.frame.origin[0], g.frame.cell_size), 0.0f,
                                 cell_centre(20, g.frame.origin[2], g.frame.cell_size)};
        add_smoke_in_radius(middle, 10.0f);
        add_smoke_in_radius(middle, 10.0f);
        const SightResult smoky = same_as_walked(line, 0, 3, 7);
        // The smoke may thicken the line or cut it outright; either shows that the answer from
        // before the smoke was dropped.
        EXPECT_TRUE(!smoky.open || smoky.obstruction > 0);
        clear_smoke_in_radius(middle, 10);
        EXPECT_EQ(same_as_walked(line, 0, 3, 7).obstruction, 0);

        // A wall on the line, as a building's ground, cuts it; as rubble, not.
        building house(0);
        for (int x = 40; x < 43; ++x) {
            g.word(x, 20) = (g.word(x, 20) & ~cell_bits::kTypeMask) | kWall;
            house.ground.push_back(g.index(x, 20));
        }
        // The types above were written straight into the words, so the grid has to be told that
        // its lines may have changed. turn_to_rubble below needs no such call from the test.
        g.sight_changed();
        EXPECT_FALSE(same_as_walked(line, 0, 3, 7).open);
        house.turn_to_rubble();
        EXPECT_TRUE(same_as_walked(line, 0, 3, 7).open);

        // The weather thickens.
        EXPECT_EQ(same_as_walked(line, 15, 3, 7).obstruction, 15 * 50);
        // Either man moves: a new line for the pair.
        EXPECT_EQ(same_as_walked(SightLine{10, 20, 8, 20, 20, 8}, 15, 3, 7).obstruction, 15 * 10);
        // Records outside the battle's are walked every time.
        same_as_walked(line, 15, -1, kBattleRecords);

        // The next battle's grid, perhaps where this one stood, has a wall on
        // the line: what this grid's lines found is not its answer.
        g_map_grid = nullptr;
        owned.reset();
        auto next = FlatGrid(128);
        MapGrid& h = next->grid();
        // sight_changed is not called for this wall: being another grid must be enough to set the
        // old answers aside.
        h.word(30, 20) = (h.word(30, 20) & ~cell_bits::kTypeMask) | kWall;
        const SightResult walled = walk_sight_remembered(h, line, 15, 3, 7);
        EXPECT_FALSE(walled.open);
        EXPECT_EQ(walled.block_x, 30);
    });
}

// ---------------------------------------------------------------- cover

TEST_F(MapGridsTest, CoverSectorsFollowTheHeading) {
    battletest::InGameBattle([&] {
        // Heading 0 looks along -z; a quarter turn is +x.
        EXPECT_EQ(cover_sector(0, -5), 0);
        EXPECT_EQ(cover_sector(5, 0), 2);
        EXPECT_EQ(cover_sector(0, 5), 4);
        EXPECT_EQ(cover_sector(-5, 0), 6);
        EXPECT_EQ(cover_sector(5, -5), 1);
        EXPECT_EQ(cover_sector(-5, -5), 7);
        // Just either side of pi/8 off -z.
        EXPECT_EQ(cover_sector(3, -5), 1);
        EXPECT_EQ(cover_sector(2, -5), 0);
    });
}

// One cell's record worked out line by line from world points.
std::vector<uint8_t> PlainRecord(const MapGrid& g, int x, int z) {
    int lines[8] = {}, blocked[8] = {};
    float sum[8] = {};
    auto eye = [&](int cx, int cz) {
        const float px = float(cx) * 2.5f + 1.25f, pz = float(cz) * 2.5f + 1.25f;
        // An eye stands 1.5 units over the ground at the cell's centre, in whole eighths with the
        // rest dropped: 12 on ground at height 0.
        return int((land_height(g, px, pz, 0.0f) + 1.5f) * 8.0f);
    };
    for (int tx = 0; tx < g.x_count; ++tx) {
        for (int tz = 0; tz < g.z_count; ++tz) {
            // The cell itself and its eight neighbours are not looked at.
            if (std::abs(tx - x) <= 1 && std::abs(tz - z) <= 1) continue;
            const KitV3d v = {float(tx - x) * 2.5f, 0.0f, float(tz - z) * 2.5f};
            const float h = GetHeading(&v);
            // Sectors are 45 degrees wide and centred on their direction. Sector 0 straddles the
            // turn from the last heading to 0, so it is what remains when none of the other seven
            // fits.
            int s = 0;
            for (int k = 1; k < 8; ++k)
                if (h > float(2 * k - 1) * (hgm::kPiF / 8.0f) && h <= float(2 * k + 1) * (hgm::kPiF / 8.0f)) s = k;
            ++lines[s];
            const SightLine l{x, z, eye(x, z), tx, tz, eye(tx, tz)};
            // Cover is worked out with weather 10 and without smoke, so a line is also cut at its
            // hundredth cell on open ground.
            const PlainWalk p = WalkPlainly(g, l, 10, false);
            if (!p.open) {
                ++blocked[s];
                const float ddx = float(p.cells.back().first - x), ddz = float(p.cells.back().second - z);
                sum[s] += std::sqrt(ddx * ddx + ddz * ddz);
            }
        }
    }
    std::vector<uint8_t> out(16, 0);
    for (int s = 0; s < 8; ++s) {
        // A cell at the map's edge has sectors without a single line. They stay 0, and the
        // divisions below are spared a zero.
        if (!lines[s]) continue;
        // The share of blocked lines out of 255, then the distance to the cut averaged over all
        // the sector's lines, not the blocked ones alone. With 10 lines, 4 of them cut 5 cells
        // away, the bytes are 4 x 255 / 10 = 102 and 20 / 10 = 2.
        out[size_t(2 * s)] = uint8_t(blocked[s] * 255 / lines[s]);
        out[size_t(2 * s + 1)] = uint8_t(int(sum[s]) / lines[s]);
    }
    return out;
}

TEST_F(MapGridsTest, CoverBytesDoNotDependOnTheThreadCount) {
    battletest::InGameBattle([&] {
        auto owned = SampleWorld(40, 1207);
        const MapGrid& g = owned->grid();
        CoverMaps one, two, five;
        build_cell_cover(g, one, 1);
        build_cell_cover(g, two, 2);
        build_cell_cover(g, five, 5);
        EXPECT_EQ(one.cells, two.cells);
        EXPECT_EQ(one.cells, five.cells);
        for (int x = 0; x < 40; ++x) EXPECT_EQ(one.rows[size_t(x)], 40 * x);
        // Both ends of the grid, a cell one in from the corner and one near the middle. An index
        // divided by the width gives x, the remainder z.
        for (int cell : {0, 41, 40 * 20 + 17, 40 * 39 + 39}) {
            const std::vector<uint8_t> plain = PlainRecord(g, cell / 40, cell % 40);
            EXPECT_EQ(std::vector<uint8_t>(one.record(cell), one.record(cell) + 16), plain) << cell;
        }
        // The corner cell sees nothing toward the outside of the map.
        const uint8_t* corner = one.record(0);
        // From cell (0, 0) every target has x and z of at least 0, so these sectors hold no lines;
        // sector 3 looks diagonally into the map.
        for (int s : {5, 6, 7}) EXPECT_EQ(corner[2 * s] + corner[2 * s + 1], 0) << s;
        EXPECT_GT(corner[2 * 3], 0);
    });
}

// The cover build's own walk against the plain one, on ground with a row of
// odd terrain: negative obstruction bands and a negative height class.
TEST_F(MapGridsTest, CoverWalkCutsWhereThePlainWalkCuts) {
    battletest::InGameBattle([&] {
        auto owned = SampleWorld(64, 4021);
        MapGrid& g = owned->grid();
        // The first type number after the fixture's own, which end at 8.
        constexpr int kOdd = 9;
        SetRow(kOdd, 20, 0, 40, 40, {-30, 400, -5, 7});
        // A line that gets as far as the terrain test has a clearance of at least 1, so a height
        // of -3 is not met and this solid row must cut nothing.
        SetRow(kOdd + 1, -3, terrain_word::kSolid, 40, 40, {});
        for (int i = 0; i < g.cell_count; i += 29)
            g.words[size_t(i)] = (g.words[size_t(i)] & ~cell_bits::kTypeMask) | uint32_t(kOdd + (i / 29) % 2);
        SightTable table;
        // Filled after the two rows are set, so that the table can hold them.
        fill_sight_table(table);
        int cut = 0, open = 0;
        // The range takes in weather that lowers the sum as it goes, and weather so thick that the
        // third cell, at 1200, cuts any line that gets there.
        for (const int weather : {0, -4, 3, 10, 400}) {
            const CoverSight sight(g, table, weather);
            for (uint32_t i = 0; i < 4000; ++i) {
                const uint32_t h = Mix(i * 7u + uint32_t(weather + 50));
                const SightLine l{int(h % 64u), int((h >> 6) % 64u), int(Mix(h) % 200u) + 20,
                                  int((h >> 12) % 64u), int((h >> 18) % 64u), int(Mix(h + 1u) % 200u) + 20};
                const PlainWalk p = WalkPlainly(g, l, weather, false);
                const float d = sight.walk(l.x0, l.z0, l.h0, l.x1, l.z1, l.h1);
                SCOPED_TRACE(testing::Message() << "weather " << weather << " line " << i);
                // A negative distance stands for an open line. Zero is a cut in the very first
                // cell, so the test has to be < 0 and not <= 0.
                ASSERT_EQ(d < 0.0f, p.open);
                if (p.open) {
                    ++open;
                    continue;
                }
                ++cut;
                const float ddx = float(p.cells.back().first - l.x0), ddz = float(p.cells.back().second - l.z0);
                ASSERT_EQ(d, std::sqrt(ddx * ddx + ddz * ddz));
            }
        }
        EXPECT_GT(cut, 2000);
        EXPECT_GT(open, 2000);
        // Over open ground only the weather cuts: at the hundredth cell.
        auto flat = FlatGrid(128);
        const CoverSight far(flat->grid(), table, 10);
        // The lengths lie on both sides of 100: up to 99 cells the line is open, from 100 on it is
        // cut in the hundredth cell, 99 columns out.
        for (int len = 96; len < 128; ++len) {
            const SightLine l{0, 3, 20, len, len / 3, 20};
            const PlainWalk p = WalkPlainly(flat->grid(), l, 10, false);
            const float d = far.walk(l.x0, l.z0, l.h0, l.x1, l.z1, l.h1);
            ASSERT_EQ(d < 0.0f, p.open) << len;
            ASSERT_EQ(p.cells.size(), size_t(std::min(len, 100))) << len;
            if (!p.open) {
                EXPECT_FLOAT_EQ(d, std::sqrt(99.0f * 99.0f + float(p.cells.back().second - 3) * float(p.cells.back().second - 3)));
            }
        }
    });
}

// Every cell of a small hilly grid, built as the build does and line by line.
TEST_F(MapGridsTest, CoverBuildMatchesThePlainRecordsByteForByte) {
    battletest::InGameBattle([&] {
        auto hills = SampleWorld(20, 6607);
        const MapGrid& g = hills->grid();
        CoverMaps built;
        build_cell_cover(g, built, 3);
        for (int cell = 0; cell < g.cell_count; ++cell)
            ASSERT_EQ(std::vector<uint8_t>(built.record(cell), built.record(cell) + 16), PlainRecord(g, cell / 20, cell % 20))
                << cell;
    });
}

TEST_F(MapGridsTest, BlockCoverAveragesNeighbouringSectors) {
    battletest::InGameBattle([&] {
        auto owned = FlatGrid(8, kWood);
        const MapGrid& g = owned->grid();
        CoverMaps maps;
        size_cover_maps(g, maps);
        // Every cell: share 10 s + 10 in sector s, distance 1.
        for (int c = 0; c < g.cell_count; ++c)
            for (int s = 0; s < 8; ++s) {
                // Shares run from 10 in sector 0 to 80 in sector 7, so that each sector taken into
                // an average shows in the sum.
                maps.cells[size_t(c) * 16 + size_t(2 * s)] = uint8_t(10 * s + 10);
                maps.cells[size_t(c) * 16 + size_t(2 * s + 1)] = 1;
            }
        build_block_cover(g, maps);
        // Blocks are 4 x 4 cells, so 8 x 8 cells make 2 x 2 blocks.
        ASSERT_EQ(maps.blocks.size(), 4u);
        const BlockCover& b = maps.blocks[3];
        // d = 1 takes sectors 7, 6 and 0: (3 x 80 + 70 + 10) x 20 / 100.
        EXPECT_EQ(b.share[1], 64);
        // d = 2 takes 2, 1 and 3: (90 + 20 + 40) x 20 / 100.
        EXPECT_EQ(b.share[2], 30);
        EXPECT_EQ(b.distance[0], 1);
        // The fixture gives each type a cover of ten times its number and a concealment of five
        // times: 30 and 15 for wood, type 3.
        EXPECT_EQ(b.cover, 30);
        EXPECT_EQ(b.concealment, 15);
    });
}

TEST_F(MapGridsTest, TheCacheIsReadOnlyWhenItsStampAndSizeMatch) {
    battletest::InGameBattle([&] {
        const std::string dir = std::string(HG_BINARY_DIR) + "/test-output/battle/cover_cache";
        // A cache left by an earlier run would be read where the first call below must build.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/models");
        platform::SetDataFolder(dir);
        // The same file under two names: the data folder's own, with a backslash, and the host's
        // full path.
        const std::string cov = "models\\field.cov", host = dir + "/models/field.cov";
        auto owned = SampleWorld(24, 77);
        MapGrid& g = owned->grid();
        CoverMaps built;
        EXPECT_EQ(load_or_build_cover_map(cov, g, built, 2), CoverSource::kBuilt);
        // 16 bytes for each of the 576 cells and 4 for each of the 24 rows, 9312 in all. That
        // leaves no room for the blocks, so a read has to work them out again.
        ASSERT_EQ(std::filesystem::file_size(host), 24u * 24u * 16u + 24u * 4u);
        ASSERT_TRUE(std::filesystem::exists(host + ".stamp"));
        CoverMaps read;
        EXPECT_EQ(load_or_build_cover_map(cov, g, read, 2), CoverSource::kRead);
        EXPECT_EQ(read.cells, built.cells);
        EXPECT_EQ(read.rows, built.rows);
        ASSERT_EQ(read.blocks.size(), 36u);
        EXPECT_EQ(read.blocks[7].share[3], built.blocks[7].share[3]);

        // Spoils the cached file in one way, then checks that it is refused, built anew with the
        // same bytes and written back at its full size. Each call therefore starts from a good
        // file.
        auto damage = [&](auto change) {
            std::string bytes;
            ASSERT_TRUE(platform::ReadWholeFile(host, &bytes));
            change(bytes);
            FILE* f = std::fopen(host.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            CoverMaps again;
            EXPECT_FALSE(read_cover_file(cov, g, again));
            EXPECT_EQ(load_or_build_cover_map(cov, g, again, 1), CoverSource::kBuilt);
            EXPECT_EQ(again.cells, built.cells);
            EXPECT_EQ(std::filesystem::file_size(host), 24u * 24u * 16u + 24u * 4u);
        };
        damage([](std::string& b) { b.pop_back(); });                   // truncated
        damage([](std::string& b) { b.push_back('\0'); });              // oversized
        // The length stays right here. The byte is the low one of the last row's offset, 23 x 24 =
        // 552, which becomes 639.
        damage([](std::string& b) { b[b.size() - 4] = char(0x7F); });    // a row table not the grid's
        // The stamp stays behind, so a matching stamp without its file must also lead to a build.
        std::filesystem::remove(host);
        CoverMaps missing;
        EXPECT_EQ(load_or_build_cover_map(cov, g, missing, 1), CoverSource::kBuilt);

        // Another ground, or other terrain rows, under the same name: rebuilt.
        g.word(5, 5) = (g.word(5, 5) & ~cell_bits::kTypeMask) | kWall;
        CoverMaps changed;
        EXPECT_FALSE(read_cover_file(cov, g, changed));
        // The file and its stamp now belong to the changed ground, so the next refusal can come
        // only from the terrain row.
        EXPECT_EQ(load_or_build_cover_map(cov, g, changed, 1), CoverSource::kBuilt);
        terrain_kind_table->rows[kWood][terrain_word::kObstruction] += 1;
        EXPECT_FALSE(read_cover_file(cov, g, changed));
        // Smoke and occupancy marks are not part of the stamp.
        terrain_kind_table->rows[kWood][terrain_word::kObstruction] -= 1;
        g.word(9, 9) |= cell_bits::kSmokeMask | cell_bits::kOccupied;
        // With the row put back the stamp fits again, and the marks just set on (9, 9) do not
        // upset it.
        EXPECT_TRUE(read_cover_file(cov, g, changed));
    });
}

}  // namespace
