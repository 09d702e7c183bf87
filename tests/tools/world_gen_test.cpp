// The world generator: the scenario worlds hold what their battles need,
// every world keeps the format's limits, and the patch meshes face up and
// share their borders at every level of detail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/cover_map.h"
#include "battle/databases.h"
#include "battle/map_grid.h"
#include "battle/scenario.h"
#include "hgcontent/scenarios.h"
#include "hgcontent/terrain_elements.h"
#include "hgcontent/world_gen.h"
#include "hgcontent/world_plan.h"
#include "platform/paths.h"
#include "world/math_helpers.h"
#include "world/world_load.h"
#include "world_rig.h"

namespace {

using worldgen::Plan;

// The path must match letter for letter. A miss is recorded as a failure but does not stop the
// test: the first world is returned in its place, so the caller still has a spec to plan from.
const worldgen::WorldSpec& Spec(const std::string& path) {
    for (const worldgen::WorldSpec& w : worldgen::Worlds())
        if (w.path == path) return w;
    ADD_FAILURE() << path;
    return worldgen::Worlds()[0];
}

// What lies within r of (x, z), by element.
std::map<int, int> KindsNear(const Plan& p, float x, float z, float r) {
    // Callers index the returned map directly: an element that does not occur reads as 0, because
    // operator[] adds it with that value.
    std::map<int, int> kinds;
    for (int cz = 0; cz < p.grid; ++cz)
        for (int cx = 0; cx < p.grid; ++cx) {
            // Cells are 2.5 units wide and the half steps to a cell's centre. Around (175, 175)
            // with r = 2 the centres at 173.75 and 176.25 are 1.25 off on each axis, 3.125 squared
            // in all and under 4, so exactly four cells count; the next centre, 178.75, is already
            // 3.75 off.
            const float dx = (float(cx) + 0.5f) * 2.5f - x, dz = (float(cz) + 0.5f) * 2.5f - z;
            // Cells run along x, then z, at four bytes a cell with the element in the first byte,
            // hence the factor 4 on the cell's index.
            if (dx * dx + dz * dz <= r * r) ++kinds[p.cells[(size_t(cz) * size_t(p.grid) + size_t(cx)) * 4]];
        }
    return kinds;
}

// Rounds to the nearest height point, the points being 10 units apart: x = 175 gives int(18.0),
// the point at 180. The cast cuts toward zero, so this rounds properly only for coordinates that
// are not negative.
float HeightNear(const Plan& p, float x, float z) { return p.Height(int(x / 10.0f + 0.5f), int(z / 10.0f + 0.5f)); }

// Averages every height point from row int(z0 / 10) to the far edge; z0 = 280 starts at row 28. z0
// must lie on the map: with no row left, sum and count are both zero and the mean is NaN.
float MeanHeightNorthOf(const Plan& p, float z0) {
    float sum = 0.0f;
    int n = 0;
    for (int j = int(z0 / 10.0f); j < p.HeightPoints(); ++j)
        for (int i = 0; i < p.HeightPoints(); ++i) sum += p.Height(i, j), ++n;
    return sum / float(n);
}

TEST(WorldGen, EveryWorldTheBattlesNameIsGenerated) {
    std::set<std::string> made;
    for (const worldgen::WorldSpec& w : worldgen::Worlds()) made.insert(w.path);
    // A set holds a path once at most, so a count of 1 is plain membership; the spelling,
    // backslashes and case included, has to agree between the two lists.
    for (const scenarios::WorldUse& use : scenarios::Worlds()) EXPECT_EQ(made.count(use.world), 1u) << use.world;
    EXPECT_EQ(made.count("models\\world\\Pont du Hoc.wld"), 1u);
    EXPECT_EQ(Spec("models\\world\\bocage.wld").patches, 2);
}

TEST(WorldGen, TheScenarioWorldsHoldTheirPlaces) {
    const Plan cross = worldgen::MakePlan(Spec("models\\crossroads.wld"), 8);
    EXPECT_EQ(KindsNear(cross, 175, 175, 2)[terrain::kPavedRoad], 4);  // the crossing
    EXPECT_GT(KindsNear(cross, 85, 215, 25)[terrain::kFarmhouse], 0);
    EXPECT_GT(KindsNear(cross, 85, 215, 25)[terrain::kBarn], 0);
    // A circle of radius 15 covers about 113 cells (707 / 6.25), so more than 20 asks for a real
    // stretch of wood and not a stray cell.
    EXPECT_GT(KindsNear(cross, 275, 145, 15)[terrain::kDenseWoods], 20);

    const Plan village = worldgen::MakePlan(Spec("models\\village.wld"), 8);
    EXPECT_GT(KindsNear(village, 175, 255, 8)[terrain::kChurch], 0);
    EXPECT_GT(KindsNear(village, 185, 215, 5)[terrain::kVillageSquare], 0);
    EXPECT_GT(KindsNear(village, 115, 285, 6)[terrain::kMill], 0);
    EXPECT_GT(KindsNear(village, 115, 285, 20)[terrain::kShallowStream], 0);
    EXPECT_GT(KindsNear(village, 185, 60, 4)[terrain::kPavedRoad], 0);  // the road south

    const Plan ridge = worldgen::MakePlan(Spec("models\\ridge.wld"), 8);
    // The ridge is measured against the mean of the ground beyond z = 280, so the checks below
    // hold whatever base height the terrain is given.
    const float north = MeanHeightNorthOf(ridge, 280.0f);
    EXPECT_GT(HeightNear(ridge, 175, 165), north + 10.0f);
    EXPECT_GT(HeightNear(ridge, 105, 155), north + 8.0f);
    EXPECT_GT(HeightNear(ridge, 255, 175), north + 8.0f);

    const Plan noon = worldgen::MakePlan(Spec("models\\noon.wld"), 8);
    EXPECT_GT(KindsNear(noon, 150, 160, 6)[terrain::kDirtTrack], 0);
    EXPECT_FALSE(noon.dividers.empty());
}

TEST(WorldGen, EveryWorldKeepsTheFormatsLimits) {
    for (const worldgen::WorldSpec& spec : worldgen::Worlds()) {
        SCOPED_TRACE(spec.path);
        const Plan p = worldgen::MakePlan(spec, 32);
        const float extent = float(p.patches) * 180.0f;
        // 72 cells of 2.5 units make the 180 units of a patch, the same figure the extent uses.
        ASSERT_EQ(p.grid, 72 * p.patches);
        ASSERT_EQ(p.textures.size(), size_t(p.patches * p.patches));
        for (const auto& levels : p.textures) {
            ASSERT_EQ(levels.size(), 3u);
            for (const worldgen::StoredTexture& t : levels) EXPECT_LE(t.width * t.height, 32768);
        }
        EXPECT_LE(p.buildings.size(), 50u);
        for (const worldgen::Divider& d : p.dividers) EXPECT_GE(d.points.size(), 2u);
        for (const wld::TreeRecord& t : p.trees) {
            EXPECT_TRUE(t.x >= 0 && t.z >= 0 && t.x < extent && t.z < extent);
            EXPECT_TRUE(t.kind >= 0 && t.kind < 24);
        }
        EXPECT_LT(p.settings.fog_start, p.settings.fog_end);
        // In the settings' own scale this keeps fog_end below 0.75, since 0.75 * 1600 = 1200.
        EXPECT_LT(p.settings.fog_end * 1600.0f, 1200.0f);
        // Cells: known elements; the building number exactly on building plots.
        std::set<int> ids;
        for (size_t c = 0; c < p.cells.size(); c += 4) {
            EXPECT_LT(p.cells[c], terrain::kElementCount);
            // Compares two truths, so it fails both ways: a building cell without a number, and a
            // number on a cell that is no building.
            EXPECT_EQ(p.cells[c + 1] != 0, terrain::IsBuilding(p.cells[c]));
            if (p.cells[c + 1]) ids.insert(p.cells[c + 1]);
        }
        // Zero means no building, so the set holds the distinct numbers in use. A building whose
        // plot was wholly overwritten by other cells would leave the set one short.
        EXPECT_EQ(ids.size(), p.buildings.size());
        EXPECT_EQ(p.lights_head.count, 2);
        EXPECT_EQ(p.lights.size(), 64u);
    }
}

TEST(WorldGen, PatchMeshesFaceUpAndShareTheirBorders) {
    const Plan p = worldgen::MakePlan(Spec("models\\ridge.wld"), 8);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            std::set<std::tuple<float, float, float>> border;
            for (int step : {1, 2, 3}) {
                std::vector<wld::StoredVertex> v;
                std::vector<uint16_t> ix;
                worldgen::PatchMesh(p, column, row, step, &v, &ix);
                ASSERT_LE(v.size(), size_t(wld::kMaxPatchVertices));
                ASSERT_LE(ix.size(), size_t(wld::kMaxPatchIndices));
                ASSERT_EQ(ix.size() % 3, 0u);
                // At step 1 a patch is 19 by 19 points, 18 spaces of 10 units each way, which
                // makes 361. The coarser steps must come out at some other size.
                EXPECT_EQ(v.size() == 361u, step == 1);
                for (size_t t = 0; t < ix.size(); t += 3) {
                    const float* a = v[ix[t]].position;
                    const float* b = v[ix[t + 1]].position;
                    const float* c = v[ix[t + 2]].position;
                    // The upward part of the cross product of edges ab and ac. With a at the
                    // origin, b 10 along z and c 10 along x it is 10 * 10 - 0 = 100; swapping b
                    // and c turns the sign, and a triangle with no area seen from above gives 0
                    // and fails too.
                    const float up = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
                    EXPECT_GT(up, 0.0f) << "step " << step << " triangle " << t / 3;
                }
                // Heights are part of each entry and floats are compared exactly, so a border
                // point moved even slightly at a coarser step shows as a difference.
                std::set<std::tuple<float, float, float>> on_border;
                const float x0 = float(column) * 180.0f, z0 = float(row) * 180.0f;
                for (const wld::StoredVertex& s : v)
                    if (s.position[0] == x0 || s.position[0] == x0 + 180.0f || s.position[2] == z0 ||
                        s.position[2] == z0 + 180.0f)
                        on_border.insert({s.position[0], s.position[1], s.position[2]});
                // Step 1 comes first in the list, so its border is the reference for steps 2 and
                // 3; reordering the steps would compare against an empty set.
                if (step == 1) {
                    border = on_border;
                }
                EXPECT_EQ(on_border, border) << "step " << step;
                // Four sides of 18 spaces, each corner counted once. Coarser meshes thin out the
                // inside but keep all 72, so neighbours at different detail leave no gaps.
                EXPECT_EQ(border.size(), 72u);
            }
        }
    }
}

}  // namespace

namespace {

// The data set's cover maps belong to its worlds as the battle sees them:
// the world loaded through the environment, the battle's own map grid built
// over it, and the cache beside the world reads back against that grid, so
// no battle builds one at load.
TEST(WorldGen, EveryGeneratedWorldCarriesItsCoverMap) {
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    ASSERT_TRUE(data && *data);
    platform::SetDataFolder(data);
    if (!terrain_kind_table) terrain_kind_table = new TerrainKindTable{};
    load_terrain_kinds();
    worldtest::WorldRig rig;
    std::string error;
    ASSERT_TRUE(rig.Start(320, 240, false, &error)) << error;
    // The grids built are the game's battle's, inside a door of it.
    Battle& game = game_battle();
    for (const worldgen::WorldSpec& spec : worldgen::Worlds()) {
        ASSERT_TRUE(LoadWorldFile(spec.path.c_str())) << spec.path;
        game.ApplyOrder(game.state().handed, [&] {
            prepare_map_grids();
            // An ASSERT inside the lambda leaves the lambda alone, not the test; the loop
            // therefore asks for a fatal failure itself further down.
            ASSERT_NE(g_map_grid, nullptr) << spec.path;
            CoverMaps maps;
            EXPECT_TRUE(read_cover_file(g_world_base_path + ".cov", *g_map_grid, maps)) << spec.path;
            // Sixteen entries for each square of the grid: a grid of 10 by 10 would need 1600.
            EXPECT_EQ(maps.cells.size(), size_t(g_map_grid->x_count) * size_t(g_map_grid->z_count) * 16u);
            free_map_grids();
        });
        // Comes before the break, so the world is unloaded and the rig stopped even when the grid
        // was not built.
        UnloadWorldFile();
        if (testing::Test::HasFatalFailure()) break;
    }
    rig.Stop();
}

}  // namespace
