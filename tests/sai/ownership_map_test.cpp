// The strategic map's cells, control areas and victory locations, and the
// map manager's life: the editor and the scenario readers paint through it.
#include <gtest/gtest.h>

#include "sai/map_manager.h"
#include "sai/ownership_map.h"

namespace {

using SAI::CMapCell;
using SAI::COwnershipMap;
using SAI::g_map_manager;

// Drives the global map manager directly, without a battle: each test starts on an unowned 36 x 36
// grid, paints cells through the manager and reads owners, holders and points back from it or from
// its ownership map. The manager outlives the tests, so SetUp and TearDown both call Init to keep
// one test's cells from reaching the next. Init has to come before SetMapSize, which gives the new
// map its cells.
class OwnershipMap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_map_manager, nullptr);
        g_map_manager->Init(0);
        g_map_manager->SetMapSize(36, 36);
    }
    void TearDown() override { g_map_manager->Init(0); }
    static int Owner(int x, int y) { return g_map_manager->GetCellOwner(x, y); }
    // Returns whether the paint was accepted; a refusal leaves the cell's owner as it was.
    static bool Paint(int x, int y, int side, int strength = 1) {
        return g_map_manager->SetCellControl({x, y, strength, side}, 0);
    }
};

// Owner -1 means never assigned and differs from 2, which is neutral. The first accepted paint
// turns the other 1295 cells from -1 to 2.
TEST_F(OwnershipMap, AFreshGridHasNoOwnersAndTheFirstControlGivesEveryCellOne) {
    for (const CMapCell& c : g_map_manager->GetCells()) ASSERT_EQ(c.owner, -1);
    ASSERT_EQ(g_map_manager->GetCells().size(), 36u * 36u);
    ASSERT_TRUE(Paint(3, 4, 0));
    EXPECT_EQ(Owner(3, 4), 0);
    int neutral = 0;
    for (const CMapCell& c : g_map_manager->GetCells()) neutral += c.owner == 2;
    EXPECT_EQ(neutral, 36 * 36 - 1);
    // Column by column: index = x * height + y.
    EXPECT_EQ(g_map_manager->GetOwnershipMap()->GetCellIndex(3, 4), 3 * 36 + 4);
    EXPECT_EQ(g_map_manager->GetOwnershipMap()->GetCellByIndex(3 * 36 + 4).owner, 0);
}

TEST_F(OwnershipMap, TwoSidesNeverTouchNotEvenDiagonally) {
    ASSERT_TRUE(Paint(10, 10, 1));
    struct Case {
        int x, y, side;
        bool allowed;
    } cases[] = {
        {9, 9, 0, false}, {11, 11, 0, false}, {10, 11, 0, false}, {11, 9, 0, false},
        {12, 12, 0, true},  {9, 9, 1, true},   {9, 9, 2, true},   {10, 12, 0, true},
    };
    // Every case starts again from side 1's single cell, so an accepted paint cannot affect the
    // next one. A refused cell reads 2 because painting (10, 10) has already made the rest of the
    // grid neutral.
    for (const Case& c : cases) {
        g_map_manager->Init(0);
        g_map_manager->SetMapSize(36, 36);
        ASSERT_TRUE(Paint(10, 10, 1));
        EXPECT_EQ(Paint(c.x, c.y, c.side), c.allowed) << c.x << "," << c.y << " side " << c.side;
        EXPECT_EQ(Owner(c.x, c.y), c.allowed ? c.side : 2) << c.x << "," << c.y;
    }
}

// Side 1 is refused at (6, 6) as long as side 0 holds the diagonal neighbour (5, 5), and accepted
// once that cell is neutral. In the last step strength 0 outweighs the side that is named, so (20,
// 20) does not go to side 0.
TEST_F(OwnershipMap, NeutralPaintClearsTheWayAndStrengthZeroIsNeutral) {
    ASSERT_TRUE(Paint(5, 5, 0));
    ASSERT_FALSE(Paint(6, 6, 1));
    ASSERT_TRUE(Paint(5, 5, 2));
    EXPECT_EQ(Owner(5, 5), 2);
    EXPECT_TRUE(Paint(6, 6, 1));
    EXPECT_EQ(Owner(6, 6), 1);
    g_map_manager->GetOwnershipMap()->ApplyCellControl({20, 20, 0, 0});
    EXPECT_EQ(Owner(20, 20), 2);
}

// Painting and GetCell pull (-4, 50) to the edge cell (0, 35). GetCellOwner does not, and answers
// -1 for the same pair.
TEST_F(OwnershipMap, CoordinatesOffTheGridAddressTheEdgeButOwnerLooksExactly) {
    ASSERT_TRUE(Paint(-4, 50, 0));
    EXPECT_EQ(Owner(0, 35), 0);
    EXPECT_EQ(Owner(-4, 50), -1);
    EXPECT_EQ(g_map_manager->GetCell({-4, 50}).x, 0);
    EXPECT_EQ(g_map_manager->GetCell({-4, 50}).y, 35);
}

TEST_F(OwnershipMap, VictoryLocationsAreSetClearedAndCounted) {
    COwnershipMap& map = *g_map_manager->GetOwnershipMap();
    g_map_manager->AddVictoryLocation({2, 3}, {0, 4});
    g_map_manager->ClearVictoryLocation({2, 3});
    // Clearing enters the cell in the list a second time and does not remove it; what it resets is
    // the holder, to -1, and the points, to 0. Code that walks this list must expect duplicates.
    EXPECT_EQ(map.GetVictoryLocations(), (std::vector<int32_t>{2 * 36 + 3, 2 * 36 + 3}));
    EXPECT_EQ(map.GetCell(2, 3).holder, -1);
    EXPECT_EQ(map.GetCell(2, 3).point_value, 0);
    ASSERT_TRUE(Paint(2, 3, 0));
    EXPECT_TRUE(g_map_manager->AddVictoryLocationInfo(2, 3, 4, 0));
    g_map_manager->AddVictoryLocation({30, 30}, {0, 2});  // neutral ground counts too
    g_map_manager->AddVictoryLocation({31, 31}, {1, 2});
    // Side 0 has 4 points at (2, 3) and 2 at (30, 30). The sum is 6 although (2, 3) was listed
    // before, so a cell's points count once.
    EXPECT_EQ(g_map_manager->GetVictoryPoints(0), 6);
    EXPECT_EQ(g_map_manager->GetVictoryPoints(1), 2);
    // (30, 30) is missing here although its points count for side 0: it lies on neutral ground,
    // while (2, 3) was painted for the side.
    EXPECT_EQ(map.GetHeldVictoryLocations(0), (std::vector<int32_t>{2 * 36 + 3}));
}

TEST_F(OwnershipMap, NeighboursRunDxOuterAndStayInTheGrid) {
    const COwnershipMap& map = *g_map_manager->GetOwnershipMap();
    auto corner = map.GetNeighbourPoints(0, 0, 0);
    ASSERT_EQ(corner.size(), 3u);
    EXPECT_EQ(corner[0].x, 0);
    EXPECT_EQ(corner[0].y, 1);
    EXPECT_EQ(corner[1].x, 1);
    EXPECT_EQ(corner[1].y, 0);
    EXPECT_EQ(corner[2].x, 1);
    EXPECT_EQ(corner[2].y, 1);
    // The last argument widens the ring: 0 gives the adjacent cells, 1 reaches two cells out, 5 x
    // 5 less the centre = 24. At the edge x = 35 the column beyond is dropped, which leaves 5 of
    // 8.
    EXPECT_EQ(map.GetNeighbourPoints(10, 10, 1).size(), 24u);
    EXPECT_EQ(map.GetNeighbourCells(35, 17).size(), 5u);
}

// A second Init replaces the map and does not add another. Both the 0 x 0 map and the state after
// Shutdown answer with the same neutral values: false, owner -1, no cells or points.
TEST(MapManager, AnEmptyOrMissingMapAnswersEmptyAndChangesNothing) {
    g_map_manager->Init(0);
    g_map_manager->Init(0);
    EXPECT_EQ(g_map_manager->GetMapCount(), 1);
    // 0 x 0 cells, as right after start-up.
    EXPECT_FALSE(g_map_manager->SetCellControl({0, 0, 1, 0}, 0));
    g_map_manager->AddVictoryLocation({0, 0}, {0, 4});
    EXPECT_EQ(g_map_manager->GetCellOwner(0, 0), -1);
    EXPECT_TRUE(g_map_manager->GetCells().empty());
    EXPECT_EQ(g_map_manager->GetOwnershipMap()->GetVictoryLocations().size(), 0u);
    g_map_manager->Shutdown();
    EXPECT_EQ(g_map_manager->GetMapCount(), 0);
    EXPECT_FALSE(g_map_manager->IsActive());
    EXPECT_FALSE(g_map_manager->SetCellControl({0, 0, 1, 0}, 0));
    g_map_manager->ClearVictoryLocation({1, 1});
    EXPECT_EQ(g_map_manager->GetCell({1, 1}).owner, -1);
    EXPECT_EQ(g_map_manager->GetVictoryPoints(0), 0);
    g_map_manager->Update(0);
    // Init brings the manager back after Shutdown, which also leaves the shared manager active for
    // whatever test runs next.
    g_map_manager->Init(0);
    EXPECT_TRUE(g_map_manager->IsActive());
}

}  // namespace
