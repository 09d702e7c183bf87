// The scenario editor's plan views: one for every world the generator makes,
// 533 x 533, with x to the right and z down over the strategic map's
// 0 .. extent - 2, so each building is painted inside the cell in which the
// battle's map holds it.
#include <gtest/gtest.h>

#include "hgcontent/editor_pictures.h"
#include "hgcontent/world_gen.h"
#include "hgcontent/world_plan.h"

namespace {

constexpr uint32_t kRoof = 0x9C6B4E;

TEST(EditorPictures, EveryWorldsPlanViewPutsItsBuildingsInTheirCells) {
    int buildings = 0;
    for (const worldgen::WorldSpec& spec : worldgen::Worlds()) {
        SCOPED_TRACE(spec.path);
        const worldgen::Plan plan = worldgen::MakePlan(spec, 8);
        const content::pictures::Picture p = content::pictures::EditorMap(plan);
        ASSERT_EQ(p.width, 533);
        ASSERT_EQ(p.height, 533);
        // A strategic cell in world units, as the battle's grid of 36 spans
        // the world's inner extent.
        const float cell = (float(plan.patches) * 180.0f - 2.0f) / 36.0f;
        for (const wld::PlacedObjectRecord& b : plan.buildings) {
            const int cx = int(b.position[0] / cell), cy = int(b.position[2] / cell);
            if (cx < 0 || cy < 0 || cx >= 36 || cy >= 36) continue;
            // The cell's pixels as the editor draws the grid: 534 for 36 cells.
            int roof = 0;
            for (int y = cy * 534 / 36; y < (cy + 1) * 534 / 36 && y < p.height; ++y)
                for (int x = cx * 534 / 36; x < (cx + 1) * 534 / 36 && x < p.width; ++x) roof += p.At(x, y) == kRoof;
            EXPECT_GT(roof, 0) << "a building at " << b.position[0] << ", " << b.position[2];
            ++buildings;
        }
    }
    EXPECT_GT(buildings, 0);
}

}  // namespace
