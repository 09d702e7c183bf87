// The strategic map's queries for the computer player (closest cells,
// sorting, claims, cover, crowding), its victory-location update from the
// influence grid, its own-area test and its deployment outlines, on the
// fake battle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/options.h"
#include "sai_fixture.h"

namespace {

using saitest::SaiTest;
using SAI::CMapCell;
using SAI::COwnershipMap;

// SetUp leaves the fixture's two 4 x 4 areas in place, side 0 on cells x 0 to 3 and side 1 on x 6
// to 9, both on y 0 to 3, with neutral ground between, and then computes cell bounds and regions.
// Tests that need other ground wipe it with Fresh() and paint their own. The map manager, the
// clock and the fake battle are shared state: a test sets influence, cover or the local side there
// and then asks the map.
class MapQueries : public SaiTest {
protected:
    void SetUp() override {
        SaiTest::SetUp();
        SAI::g_map_manager->ComputeCellBounds();
        SAI::g_map_manager->BuildRegions();
    }
    static COwnershipMap& Map() { return *SAI::g_map_manager->GetOwnershipMap(); }
    // Init drops the fixture's areas and victory locations, and SetMapSize gives an unowned 36 x
    // 36 grid. Cell bounds are not computed here, so a test that measures in world units calls
    // ComputeCellBounds itself.
    void Fresh() {
        SAI::g_map_manager->Init(clock.time);
        SAI::g_map_manager->SetMapSize(36, 36);
    }
    // The braces hold x, y, strength and side. A failed ASSERT_TRUE leaves just this helper, not
    // the calling test, which goes on with the cell unpainted.
    static void Paint(int x, int y, int side) { ASSERT_TRUE(SAI::g_map_manager->SetCellControl({x, y, 1, side}, 0)); }
};

// A cell's y runs along world z, so cell (3, 2) has its low corner at x 30, z 20 and its centre at
// 35, 25; index 1 of a position plays no part here.
TEST_F(MapQueries, CellsAndWorldMeetAtTenUnitsACell) {
    const CMapCell c = Map().GetCell(3, 2);
    EXPECT_EQ(c.corner1[0], 30.0f);
    EXPECT_EQ(c.corner1[2], 20.0f);
    EXPECT_EQ(c.corner2[0], 40.0f);
    float centre[3];
    COwnershipMap::GetCentre(c, centre);
    EXPECT_EQ(centre[0], 35.0f);
    EXPECT_EQ(centre[2], 25.0f);
    // ClampToGrid changes its arguments in place and returns whether either was outside. The upper
    // bound is the last cell's index, not the grid's size: 36 becomes 35, while 35.9 is still
    // inside cell 35 and keeps its fraction.
    struct Case {
        float x, y;
        bool outside;
        float cx, cy;
    } cases[] = {{-0.5f, 3, true, 0, 3}, {36, 35.9f, true, 35, 35.9f}, {2.5f, 7, false, 2.5f, 7}, {40, -1, true, 35, 0}};
    for (const Case& k : cases) {
        float x = k.x, y = k.y;
        EXPECT_EQ(Map().ClampToGrid(x, y), k.outside) << k.x << "," << k.y;
        EXPECT_EQ(x, k.cx);
        EXPECT_EQ(y, k.cy);
    }
}

// Side 0 sits in the grid's corner, so just its column x = 3 and row y = 3 count, 7 cells. Side 1
// has neutral ground on both flanks: columns 6 and 9 give 8 cells and row 3 adds 2 more, which
// makes 10.
TEST_F(MapQueries, BorderCellsTouchAnotherOwnerButNotTheGridsEdge) {
    std::vector<std::pair<int, int>> border;
    for (const CMapCell& c : Map().GetBorderCells(0)) border.push_back({c.x, c.y});
    EXPECT_EQ(border, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}));
    EXPECT_EQ(Map().GetBorderCells(1).size(), 10u);
}

TEST_F(MapQueries, TheClosestPairKeepsTheTruncatedBest) {
    struct Case {
        std::vector<std::pair<int, int>> side0, side1;
        std::pair<int, int> c0, c1;  // (-1, -1): no pair
    } cases[] = {
        {{{0, 0}}, {{3, 0}}, {0, 0}, {3, 0}},
        // (5, 7) to (3, 4) is 3.6, kept as 3: the later pair at 3.16 does
        // not beat it.
        {{{3, 4}, {4, 4}}, {{5, 7}}, {3, 4}, {5, 7}},
        // A later pair at 2.8 beats the truncated 3.
        {{{3, 4}, {7, 5}}, {{5, 7}}, {7, 5}, {5, 7}},
        {{{3, 4}}, {}, {-1, -1}, {-1, -1}},
    };
    // Distances are in cells and the best one is stored as a whole number, so the order of the
    // cells matters. When a side has no cells the result is an empty vector, which has to be
    // checked before pair[0] is read.
    for (const Case& k : cases) {
        Fresh();
        for (auto [x, y] : k.side0) Paint(x, y, 0);
        for (auto [x, y] : k.side1) Paint(x, y, 1);
        const std::vector<CMapCell> pair = Map().GetClosestCells();
        if (k.c0.first < 0) {
            EXPECT_TRUE(pair.empty());
            continue;
        }
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_EQ(std::make_pair(pair[0].x, pair[0].y), k.c0);
        EXPECT_EQ(std::make_pair(pair[1].x, pair[1].y), k.c1);
    }
}

// The four neighbours all lie at distance 1, so the index x * 36 + y decides: (3, 4) is 112, (4,
// 3) is 147, (4, 5) is 149 and (5, 4) is 184. The reference cell itself, at distance 0, comes
// first.
TEST_F(MapQueries, SortingByDistanceBreaksTiesByCellIndex) {
    std::vector<CMapCell> cells = {Map().GetCell(5, 4), Map().GetCell(4, 5), Map().GetCell(3, 4), Map().GetCell(4, 3),
                                   Map().GetCell(4, 4)};
    std::vector<std::pair<int, int>> order;
    for (const CMapCell& c : Map().SortCellsByDistance(cells, Map().GetCell(4, 4))) order.push_back({c.x, c.y});
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{4, 4}, {3, 4}, {4, 3}, {4, 5}, {5, 4}}));
}

TEST_F(MapQueries, ObjectivesAreClaimedOnceNearestFirstBelowFourHundredUnits) {
    SAI::g_map_manager->AddVictoryLocation({20, 20}, {2, 4});  // neutral, centre (205, 205)
    SAI::g_map_manager->AddVictoryLocation({10, 10}, {1, 2});  // held by side 1, (105, 105)
    SAI::g_map_manager->AddVictoryLocation({2, 2}, {0, 2});    // side 0's own
    // From here (10, 10) is about 7 units away and (20, 20) about 148. Each successful call marks
    // its objective as claimed, so the same question gives the next one and finally -1; side 0's
    // own location is not offered to it.
    const float near[3] = {100, 0, 100};
    EXPECT_EQ(Map().ClaimNearestObjective(0, near), Map().GetCellIndex(10, 10));
    EXPECT_EQ(Map().ClaimNearestObjective(0, near), Map().GetCellIndex(20, 20));
    EXPECT_EQ(Map().ClaimNearestObjective(0, near), -1);
    // Side 1 already holds (10, 10). Cell (2, 2), about 106 units away, is nearer than (20, 20),
    // so the answer does not hang on whether side 0's claim also binds side 1.
    EXPECT_EQ(Map().ClaimNearestObjective(1, near), Map().GetCellIndex(2, 2));
    // In world units: 400 or more away is too far.
    Fresh();
    SAI::g_map_manager->ComputeCellBounds();
    SAI::g_map_manager->AddVictoryLocation({30, 0}, {2, 4});  // centre (305, 5)
    const float far[3] = {-95, 0, 5};                         // exactly 400
    EXPECT_EQ(Map().ClaimNearestObjective(0, far), -1);
    const float inside[3] = {-94, 0, 5};
    EXPECT_EQ(Map().ClaimNearestObjective(0, inside), Map().GetCellIndex(30, 0));
}

// (3, 3) is two cells from the group at (1, 1) in both directions and still counts as crowded. The
// neutral (3, 4) and side 1's (6, 1) do not, because the search stays with cells of the asking
// cell's owner.
TEST_F(MapQueries, CrowdingAndBestCoverLookAtTheSameOwnersCellsOnly) {
    Map().AssignGroup(Map().GetCellIndex(1, 1), 7);
    struct Case {
        int x, y;
        bool crowded;
    } cases[] = {{1, 1, true}, {3, 3, true}, {0, 3, true}, {3, 4, false}, {6, 1, false}};
    for (const Case& k : cases) EXPECT_EQ(Map().HasAssignedGroupNear(Map().GetCell(k.x, k.y)), k.crowded) << k.x << "," << k.y;
    // Cover: the better of the own, empty neighbours; ties keep the cell.
    battle.cover[{2, 2}] = 10;
    battle.cover[{1, 1}] = 90;   // taken by group 7
    battle.cover[{3, 3}] = 30;
    battle.cover[{4, 3}] = 99;   // neutral
    battle.cover[{2, 1}] = 30;
    // (2, 1) and (3, 3) both offer 30 against the cell's own 10; the one with the lower index, 73
    // against 111, wins. Once the cell itself has 30, no neighbour is strictly better and it
    // stays.
    EXPECT_EQ(Map().FindBestCoverCell(Map().GetCell(2, 2)), Map().GetCellIndex(2, 1));
    battle.cover[{2, 2}] = 30;
    EXPECT_EQ(Map().FindBestCoverCell(Map().GetCell(2, 2)), Map().GetCellIndex(2, 2));
}

TEST_F(MapQueries, VictoryLocationsFollowTheInfluenceOwnerEveryFifteenSeconds) {
    SAI::g_map_manager->AddVictoryLocation({8, 2}, {1, 4});
    SAI::g_map_manager->AddVictoryLocation({20, 20}, {2, 2});
    SAI::g_map_manager->AddVictoryLocation({2, 2}, {0, 2});
    // Influence values are turned into holders: 0 and 1 are taken as sides, -1 becomes neutral
    // (2), and a value that is no side, such as 5, becomes -1. The starting holders differ from
    // these results, so a skipped update would show.
    battle.influence[{8, 2}] = 0;
    battle.influence[{20, 20}] = 5;
    battle.influence[{2, 2}] = -1;
    clock.time = 20000;
    SAI::g_map_manager->Update(clock.time);  // disabled: nothing
    EXPECT_EQ(Map().GetCell(8, 2).holder, 1);
    SAI::g_map_manager->EnableUpdates();
    SAI::g_map_manager->Update(clock.time);
    EXPECT_EQ(Map().GetCell(8, 2).holder, 0);
    EXPECT_EQ(Map().GetCell(20, 20).holder, -1);
    EXPECT_EQ(Map().GetCell(2, 2).holder, 2);
    battle.influence[{8, 2}] = 1;
    // Exactly 15000 after the last update is still too early, so the holder stays 0 although the
    // grid already says 1. One millisecond more lets the update through.
    clock.time += 15000;
    SAI::g_map_manager->Update(clock.time);
    EXPECT_EQ(Map().GetCell(8, 2).holder, 0);
    clock.time += 1;
    SAI::g_map_manager->Update(clock.time);
    EXPECT_EQ(Map().GetCell(8, 2).holder, 1);
    // The all-held test reads the grid itself.
    EXPECT_FALSE(SAI::g_map_manager->AllVictoryLocationsHeldBy(1));
    // No Update follows these changes, so the stored holders are still -1 and 2; the answer turns
    // true because the influence values are looked up directly.
    battle.influence[{20, 20}] = 1;
    battle.influence[{2, 2}] = 1;
    EXPECT_TRUE(SAI::g_map_manager->AllVictoryLocationsHeldBy(1));
    // With no victory locations left there is nothing to contradict the claim, so the answer is
    // true for both sides at once.
    Fresh();
    EXPECT_TRUE(SAI::g_map_manager->AllVictoryLocationsHeldBy(0));
    EXPECT_TRUE(SAI::g_map_manager->AllVictoryLocationsHeldBy(1));
}

// A deployment order's point is checked against its group's side on both
// machines: the answer must not depend on the side this machine shows, and
// a point that is no number is in nobody's area.
TEST_F(MapQueries, ASidesAreaIsTheSameWhicheverSideIsShown) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, z;
        int side;
        bool in;
    } cases[] = {{15, 15, 0, true}, {15, 15, 1, false}, {75, 5, 1, true}, {75, 5, 0, false},
                 {45, 5, 0, false}, {45, 5, 1, false}, {nan, 5, 0, false}, {15, nan, 0, false}};
    // Each point is asked with both local sides, and through the manager as well as the map link,
    // so a dependence on the machine in either path would show. The neutral cell at x 45 belongs
    // to neither side.
    for (int local : {0, 1}) {
        battle.local_side = local;
        for (const Case& k : cases) {
            const float p[3] = {k.x, 0, k.z};
            EXPECT_EQ(SAI::g_map_manager->IsInSideArea(p, k.side), k.in) << k.x << "," << k.z << " local " << local;
            EXPECT_EQ(SAI::GetMapLink().IsInSideArea(p, k.side), k.in);
        }
    }
    // The all-sides aid is a setting of the game, the same on both machines.
    AIOptionsC options;
    options.show_all_units = 1;
    AIOptionsC* saved = g_options;
    // The global points at a local object, so it must be set back before the test returns.
    // EXPECT_TRUE does not leave the function on failure, so the restoring line is reached either
    // way.
    g_options = &options;
    const float enemy[3] = {75, 0, 5};
    EXPECT_TRUE(SAI::g_map_manager->IsInSideArea(enemy, 0));
    g_options = saved;
}

// Unlike IsInSideArea, this test uses the battle's local side. Points off the map take the nearest
// cell: x -500 falls to column 0, side 0's, and x 3000 to column 35, which is neutral. A z of
// -1e12 does not fit a 32-bit int, so it must be limited before it is converted to a cell number.
TEST_F(MapQueries, OwnAreaGoesByTheNearestCellAndAnEmptyMapHasNone) {
    struct Case {
        float x, z;
        int local;
        bool own;
    } cases[] = {{15, 15, 0, true}, {15, 15, 1, false}, {-500, 5, 0, true}, {75, -1e12f, 1, true},
                 {45, 5, 0, false}, {3000, 5, 0, false}};
    for (const Case& k : cases) {
        battle.local_side = k.local;
        const float p[3] = {k.x, 0, k.z};
        EXPECT_EQ(SAI::g_map_manager->IsInOwnArea(p), k.own) << k.x << "," << k.z;
    }
    const float p[3] = {15, 0, 15};
    battle.extent = 2.0f;
    EXPECT_FALSE(SAI::g_map_manager->IsInOwnArea(p));
    // The larger extent is set again before Shutdown, so the next false comes from the missing map
    // and not from the small extent.
    battle.extent = 362.0f;
    SAI::g_map_manager->Shutdown();
    EXPECT_FALSE(SAI::g_map_manager->IsInOwnArea(p));
    EXPECT_EQ(SAI::g_map_manager->GetCellOwner(0, 0), -1);
    EXPECT_EQ(SAI::g_map_manager->GetVictoryPoints(0), 0);
    EXPECT_TRUE(SAI::g_map_manager->AllVictoryLocationsHeldBy(0));
}

TEST_F(MapQueries, OutlinesDrawBothAreasInTheirColoursAndGoAway) {
    LineClass lines;
    battle.lines = &lines;
    battle.local_side = 1;
    SAI::g_map_manager->ShowControlAreas();
    // Two 4 x 4 areas: each one's 16 border edges in pieces, no edge
    // between two cells of one area.
    constexpr int kPieces = COwnershipMap::kOutlinePieces;
    EXPECT_EQ(lines.Count(), 2 * 16 * kPieces);
    EXPECT_EQ(Map().GetOutlines().size(), size_t(2 * 16 * kPieces));
    // A piece's midpoint must lie on the rim of its own square, x 0 to 40 or 60 to 100 and z 0 to
    // 40. A piece on an edge between two cells of one area, say at x = 10, would fail.
    for (int32_t handle : Map().GetOutlines()) {
        const DebugLine& l = lines.Line(handle);
        const float mx = (l.start.x + l.end.x) * 0.5f, mz = (l.start.z + l.end.z) * 0.5f;
        const float left = mx < 50.0f ? 0.0f : 60.0f;
        const bool border = mx == left || mx == left + 40.0f || mz == 0.0f || mz == 40.0f;
        EXPECT_TRUE(border) << mx << "," << mz;
        EXPECT_NEAR(std::hypot(l.end.x - l.start.x, l.end.z - l.start.z), 10.0f / float(kPieces), 1e-4f);
    }
    // Side 0's cells come first in index order: the enemy's colour.
    const DebugLine& first = lines.Line(Map().GetOutlines().front());
    EXPECT_EQ(first.start_color[0], 255);
    EXPECT_EQ(first.start_color[1], 127);
    EXPECT_EQ(first.start.x, 0.0f);
    EXPECT_EQ(first.end.x, 10.0f / float(kPieces));
    // Shown again (a second computer player's set-up), nothing doubles.
    SAI::g_map_manager->ShowControlAreas();
    EXPECT_EQ(lines.Count(), 2 * 16 * kPieces);
    // The line is fetched again through the new handle list, as showing the areas twice may have
    // replaced the earlier lines.
    const DebugLine& last = lines.Line(Map().GetOutlines().back());
    EXPECT_EQ(last.start_color[0], 127);
    EXPECT_EQ(last.start_color[2], 255);
    SAI::g_map_manager->HideControlAreas();
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_TRUE(Map().GetOutlines().empty());
    // The line store is local to this test, so the fake battle must not keep pointing at it.
    battle.lines = nullptr;
}

}  // namespace
