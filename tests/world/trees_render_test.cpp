// Trees, the world skirt and the whole battlefield drawn through GL under
// Mesa with the generated models and textures: trees at four distances with
// their crowns and trunks where they stand, the near one faded over what
// lies behind it; the skirt round the map and not over it, its hills above
// the ground line; the sample world with sky, hedges and trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hgcontent/world_gen.h"
#include "hgcontent/world_textures.h"
#include "models/clump_stream.h"
#include "models/plugins.h"
#include "platform/kit/camera.h"
#include "render_fixture.h"
#include "world/dividers.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/model_link.h"
#include "world/scenery_switches.h"
#include "world/skirt.h"
#include "world/static_mesh.h"
#include "world/trees.h"

namespace {

using worldtest::Diff;
using worldtest::Of;
using worldtest::Rgb;

kit::Clump* ReadModel(const char* path) { return models::read_dff_file(path); }

bool Greenish(Rgb c) { return c.g > c.r && c.g > c.b; }

// The generated trees and skirt (make data writes them), copied beside the
// test's own world, read as the game reads them.
class TreesRender : public worldtest::SceneryRender {
protected:
    void SetUp() override {
        SceneryRender::SetUp();
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        const std::filesystem::path data = env && *env ? env : std::string(HG_BINARY_DIR) + "/data";
        ASSERT_TRUE(std::filesystem::exists(data / "models/trees/Oak_0.dff")) << "no generated data in " << data;
        namespace fs = std::filesystem;
        for (const char* f : {"models/trees", "models/world/world_skirt1.dff", "models/world/world_skirt2.dff",
                              "models/world/world_skirt3.dff", "models/world/world_skirt4.dff", "textures/Trees",
                              "textures/skirt_grass.bmp", "textures/skirt_h.bmp"}) {
            fs::create_directories((fs::path(dir_) / f).parent_path());
            fs::copy(data / f, fs::path(dir_) / f, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        models::AttachModelPlugins();
        models_ = std::make_unique<worldtest::SceneryModels>(ReadModel);
        InitTrees();
    }
    void TearDown() override {
        models_.reset();
        SceneryRender::TearDown();
    }
    std::unique_ptr<worldtest::SceneryModels> models_;
    // Flat farmland of 2 x 2 patches, 5 units up, with these trees and no
    // hedges in the way.
    void LoadFarmland(const std::vector<wld::TreeRecord>& trees) {
        worldgen::Plan plan = worldgen::SampleFarmland(2, 32);
        plan.trees = trees;
        plan.dividers.clear();
        for (float& h : plan.heights) h = 5.0f;
        WriteWorld("models\\farm.wld", worldgen::Encode(plan));
        ASSERT_TRUE(LoadEnvironment("models\\farm.wld"));
    }
    // Pixels within r of a world point's projection that differ between two
    // frames by more than `by`, and those of them for which `is` holds in the
    // first frame.
    struct Changed {
        int changed = 0, matching = 0;
    };
    template <class Pred>
    Changed Around(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, KitV3d p, int r, int by, Pred is) {
        Changed c;
        float x, y;
        if (!Project(p, &x, &y)) return c;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const int px = int(x) + dx, py = int(y) + dy;
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                const Rgb ca = Of(a[size_t(py) * kWidth + size_t(px)]), cb = Of(b[size_t(py) * kWidth + size_t(px)]);
                if (Diff(ca, cb) <= by) continue;
                ++c.changed;
                c.matching += is(ca);
            }
        }
        return c;
    }
};

TEST_F(TreesRender, TreesStandWhereTheyAreAndTheNearestFadesOverWhatIsBehind) {
    // Apple trees (6 units high) 10, 20, 60 and 300 units from the camera
    // (2 units above their feet), each in its own direction.
    const KitV3d cam{30.0f, 7.0f, 30.0f};
    const float angles[4] = {0.45f, 1.1f, 0.78f, 0.70f};
    const float distances[4] = {10.0f, 20.0f, 60.0f, 300.0f};
    std::vector<wld::TreeRecord> records;
    for (int i = 0; i < 4; ++i) {
        const float across = std::sqrt(distances[i] * distances[i] - 4.0f);
        wld::TreeRecord r;
        r.x = cam.x + across * std::cos(angles[i]);
        r.z = cam.z + across * std::sin(angles[i]);
        r.kind = 5;
        records.push_back(r);
    }
    LoadFarmland(records);
    ASSERT_EQ(TreeCount(), 4);
    LookAt(cam, {cam.x + 100.0f * std::cos(0.78f), cam.y + 2.0f, cam.z + 100.0f * std::sin(0.78f)});
    Updateable::UpdateAll(0.067f, 1);
    rig_.DrawFrame();  // the land's culling marks the patches seen
    Updateable::UpdateAll(0.067f, 1);
    std::vector<Tree*> trees;  // in record order
    for (Tree* t = FirstTree(); t; t = t->next) trees.insert(trees.begin(), t);
    const int levels[4] = {4, 4, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(trees[size_t(i)]->visible, 1) << i;
        EXPECT_EQ(trees[size_t(i)]->level, levels[i]) << i;
    }
    const float a = trees[0]->fade;
    EXPECT_NEAR(a, 100.0f / 225.0f, 1e-4f);
    EXPECT_EQ(trees[1]->fade, 1.0f);
    EXPECT_EQ(TreeDrawList().front(), trees[3]);  // farthest first

    const std::vector<uint32_t> with = Draw("trees_four_distances");
    SetTreesShown(false);
    const std::vector<uint32_t> without = Draw("trees_switched_off");
    SetTreesShown(true);
    g_tree_detail_distance = 1.0f;  // every tree opaque
    Updateable::UpdateAll(0.067f, 1);
    const std::vector<uint32_t> opaque = Draw("trees_opaque");
    for (int i = 0; i < 4; ++i) {
        const Tree& t = *trees[size_t(i)];
        const float s = t.scale;
        const int r = i == 3 ? 2 : 4;
        const Changed crown = Around(opaque, without, {t.position.x, t.position.y + 4.3f * s, t.position.z}, r, 12, Greenish);
        EXPECT_GT(crown.changed, 0) << "crown " << i;
        EXPECT_GT(crown.matching * 2, crown.changed) << "crown " << i;
        if (i == 3) continue;  // 300 units away the trunk is thinner than a pixel
        const Changed trunk = Around(opaque, without, {t.position.x, t.position.y + 0.8f * s, t.position.z}, i == 2 ? 1 : 2, 12,
                                     [](Rgb c) { return c.r > c.b + 10 && c.r + 4 >= c.g; });
        EXPECT_GT(trunk.changed, 0) << "trunk " << i;
        EXPECT_GT(trunk.matching * 2, trunk.changed) << "trunk " << i;
    }
    // The nearest tree is drawn at its fade's alpha over the ground behind
    // it: none of its pixels is the opaque tree's or the ground's; each lies
    // that share of the way from the ground to the opaque tree, more where
    // its faces lie layer on layer (two layers: 1 - (1 - a)^2). The others
    // are opaque.
    const Tree& near = *trees[0];
    float x, y;
    ASSERT_TRUE(Project({near.position.x, near.position.y + 0.8f * near.scale, near.position.z}, &x, &y));
    int neither = 0, checked = 0;
    float share = 0.0f;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const size_t i = size_t(int(y) + dy) * kWidth + size_t(int(x) + dx);
            const Rgb o = Of(opaque[i]), b = Of(without[i]), w = Of(with[i]);
            if (Diff(o, b) <= 24) continue;
            ++checked;
            neither += Diff(w, o) > 4 && Diff(w, b) > 4;
            const int ch = std::abs(o.r - b.r) >= std::abs(o.g - b.g) ? 0 : 1;
            share += ch == 0 ? float(w.r - b.r) / float(o.r - b.r) : float(w.g - b.g) / float(o.g - b.g);
        }
    }
    ASSERT_GT(checked, 0);
    EXPECT_EQ(neither, checked);
    share /= float(checked);
    EXPECT_GT(share, a - 0.05f);
    EXPECT_LT(share, 1.0f - (1.0f - a) * (1.0f - a) + 0.05f);
    const Tree& far = *trees[2];
    ASSERT_TRUE(Project({far.position.x, far.position.y + 4.3f * far.scale, far.position.z}, &x, &y));
    EXPECT_EQ(Of(with[size_t(y) * kWidth + size_t(x)]).g, Of(opaque[size_t(y) * kWidth + size_t(x)]).g);
    // Switched off, only the ground: as without any trees at all.
    ClearTrees();
    const std::vector<uint32_t> none = Draw("trees_none");
    int differing = 0;
    for (size_t i = 0; i < none.size(); ++i) differing += Diff(Of(none[i]), Of(without[i])) > 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(TreesRender, TheSkirtSurroundsTheMapWithoutCoveringItAndItsHillsRiseOverTheGroundLine) {
    SkirtClass skirt;
    LoadFarmland({});
    ASSERT_FALSE(skirt.IsHidden());
    // From high above the centre: inside the map's outline nothing changes.
    LookAt({180.0f, 700.0f, 179.0f}, {180.0f, 0.0f, 180.0f});
    Updateable::UpdateAll(0.067f, 1);
    const std::vector<uint32_t> shown = Draw("skirt_from_above");
    skirt.Hide();
    const std::vector<uint32_t> hidden = Draw("skirt_hidden_from_above");
    skirt.Show();
    float x0, y0, x1, y1;
    ASSERT_TRUE(Project({0.0f, 10.0f, 0.0f}, &x0, &y0));
    ASSERT_TRUE(Project({360.0f, 10.0f, 360.0f}, &x1, &y1));
    const int left = int(std::min(x0, x1)) + 3, right = int(std::max(x0, x1)) - 3;
    const int top = int(std::min(y0, y1)) + 3, bottom = int(std::max(y0, y1)) - 3;
    ASSERT_GT(right - left, 50);
    int inside_differing = 0, outside_differing = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            const bool differs = shown[i] != hidden[i];
            if (x >= left && x <= right && y >= top && y <= bottom) inside_differing += differs;
            else if (x < left - 8 || x > right + 8 || y < top - 8 || y > bottom + 8) outside_differing += differs, ++outside;
        }
    }
    EXPECT_EQ(inside_differing, 0);
    EXPECT_GT(outside_differing, outside * 9 / 10);  // the apron all round
    // From low at the map's edge looking out: hills above the ground line.
    float ground;
    EnvironmentLand()->HeightField().GetHeight(180.0f, 358.0f, &ground);
    const KitV3d eye{180.0f, ground + 6.0f, 358.0f};
    LookAt(eye, {180.0f, 20.0f, 900.0f});
    Updateable::UpdateAll(0.067f, 1);
    const std::vector<uint32_t> low = Draw("skirt_hills");
    skirt.Hide();
    const std::vector<uint32_t> low_hidden = Draw("skirt_hills_hidden");
    skirt.Show();
    float hx, horizon;
    ASSERT_TRUE(Project({180.0f, eye.y, 5000.0f}, &hx, &horizon));
    int hills = 0;
    for (int y = 0; y < int(horizon) - 1; ++y)
        for (int x = 0; x < kWidth; ++x)
            hills += Diff(Of(low[size_t(y) * kWidth + size_t(x)]), Of(low_hidden[size_t(y) * kWidth + size_t(x)])) > 4;
    EXPECT_GT(hills, kWidth);  // more than a row's worth above the eye's level
}

// The ground a man's height away carries the detail texture over the land
// texture: drawn first without the generated detail texture, then with it,
// the near ground's grain (the difference between neighbouring pixels) is
// several times what the land texture alone gives.
TEST_F(TreesRender, TheNearGroundCarriesTheDetailTexture) {
    const KitV3d eye{180.0f, 7.0f, 180.0f}, at{180.0f, 5.0f, 172.0f};
    auto grain = [&](const std::vector<uint32_t>& px) {
        int64_t sum = 0, n = 0;
        for (int y = kHeight / 2; y < kHeight; ++y)
            for (int x = 0; x + 1 < kWidth; ++x, ++n)
                sum += Diff(Of(px[size_t(y) * kWidth + size_t(x)]), Of(px[size_t(y) * kWidth + size_t(x) + 1]));
        return double(sum) / double(n);
    };
    LoadFarmland({});
    LookAt(eye, at);
    Updateable::UpdateAll(0.067f, 1);
    const double plain = grain(Draw("near_ground_without_detail"));
    // The land system takes the detail texture when it starts: start again
    // with the generated one beside the world.
    rig_.Stop();
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    const std::filesystem::path data = env && *env ? env : std::string(HG_BINARY_DIR) + "/data";
    for (const char* f : {"detail.bmp", "detail_MIP2.bmp", "detail_MIP3.bmp", "detail_MIP4.bmp"})
        std::filesystem::copy(data / "textures" / f, std::filesystem::path(dir_) / "textures" / f,
                              std::filesystem::copy_options::overwrite_existing);
    std::string error;
    ASSERT_TRUE(rig_.Start(kWidth, kHeight, true, &error)) << error;
    dev_ = rig_.dev;
    camera_ = rig_.camera;
    world_ = rig_.world;
    LoadFarmland({});
    LookAt(eye, at);
    Updateable::UpdateAll(0.067f, 1);
    const double detailed = grain(Draw("near_ground_with_detail"));
    EXPECT_GT(detailed, 1.0) << "without " << plain << ", with " << detailed;
    EXPECT_GT(detailed, plain * 3.0) << "without " << plain << ", with " << detailed;
}

// An oak 16 units off, seen from a man's height: its near model, and the
// far model's two crossed cards drawn in its place (how near trees looked
// before they had a model of their own). The near crown shows limbs among
// its leaves, gaps the sky shows through, and is lit from above.
TEST_F(TreesRender, ANearTreeShowsLimbsGapsAndLightInItsCrown) {
    wld::TreeRecord record;
    record.x = 100.0f;
    record.z = 120.0f;
    record.kind = 0;
    LoadFarmland({record});
    ASSERT_EQ(TreeCount(), 1);
    LookAt({100.0f, 6.8f, 104.0f}, {100.0f, 11.5f, 120.0f});
    Updateable::UpdateAll(0.067f, 1);
    rig_.DrawFrame();
    Updateable::UpdateAll(0.067f, 1);
    Tree* tree = FirstTree();
    ASSERT_EQ(tree->level, 4);
    SetTreesShown(false);
    const std::vector<uint32_t> bare = Draw("near_tree_none");
    SetTreesShown(true);
    const std::vector<uint32_t> after = Draw("near_tree_after_near_model");
    tree->level = 0;
    const std::vector<uint32_t> before = Draw("near_tree_before_crossed_cards");
    // The crown: what the tree covers above the top of its trunk.
    float tx, trunk_top;
    ASSERT_TRUE(Project({100.0f, 5.0f + 12.0f * 0.55f, 120.0f}, &tx, &trunk_top));
    struct Crown {
        int pixels = 0, bark = 0, top = kHeight, bottom = 0, left = kWidth, right = 0;
        double upper = 0, lower = 0;
        int uppers = 0, lowers = 0, holes = 0;
    };
    auto crown = [&](const std::vector<uint32_t>& px) {
        Crown c;
        auto on = [&](int x, int y) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            return Diff(Of(px[i]), Of(bare[i])) > 12;
        };
        for (int y = 0; y < int(trunk_top); ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!on(x, y)) continue;
                const Rgb p = Of(px[size_t(y) * kWidth + size_t(x)]);
                ++c.pixels;
                c.bark += p.r >= p.g;
                c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
                c.left = std::min(c.left, x), c.right = std::max(c.right, x);
            }
        const int middle = (c.top + c.bottom) / 2;
        for (int y = c.top; y <= c.bottom; ++y)
            for (int x = c.left; x <= c.right; ++x) {
                if (!on(x, y)) {
                    ++c.holes;
                    continue;
                }
                const Rgb p = Of(px[size_t(y) * kWidth + size_t(x)]);
                (y < middle ? c.upper : c.lower) += p.r + p.g + p.b;
                ++(y < middle ? c.uppers : c.lowers);
            }
        return c;
    };
    const Crown near = crown(after), flat = crown(before);
    ASSERT_GT(near.pixels, 2000) << "the crown fills a good part of the picture";
    ASSERT_GT(flat.pixels, 500);
    SCOPED_TRACE(testing::Message() << "near: " << near.pixels << " pixels, " << near.bark << " bark, " << near.holes
                                    << " holes; cards: " << flat.pixels << " pixels, " << flat.bark << " bark");
    EXPECT_GT(near.bark, 40) << "limbs among the leaves";
    EXPECT_GT(near.bark, flat.bark * 3) << "near " << near.bark << ", cards " << flat.bark;
    const int box = (near.bottom - near.top + 1) * (near.right - near.left + 1);
    EXPECT_GT(near.holes * 10, box) << "gaps the sky shows through";
    EXPECT_LT(near.holes * 10, box * 7) << "but a crown, not a scatter";
    ASSERT_GT(near.uppers, 0);
    ASSERT_GT(near.lowers, 0);
    EXPECT_GT(near.upper / near.uppers, near.lower / near.lowers * 1.05) << "lit from above";
}

TEST_F(TreesRender, TheSampleWorldFromABattleCameraWithEverything) {
    SkirtClass skirt;
    const worldgen::WorldSpec& spec = worldgen::Worlds()[5];  // the bocage sample
    const worldgen::Plan plan = worldgen::MakePlan(spec, 64);
    WriteWorld(spec.path, worldgen::Encode(plan));
    ASSERT_TRUE(worldtex::WriteSky(dir_, spec.atmosphere));
    ASSERT_TRUE(worldtex::WriteDividerTextures(dir_));
    ASSERT_TRUE(LoadEnvironment(spec.path.c_str()));
    LookAt({120.0f, 45.0f, 90.0f}, {330.0f, 15.0f, 330.0f});
    Updateable::UpdateAll(0.067f, 1);
    rig_.DrawFrame();
    Updateable::UpdateAll(0.067f, 1);
    const std::vector<uint32_t> all = Draw("sample_world_everything");
    // The sky: across the top, clouds and blue, nowhere the clear colour.
    const Rgb clear = Of(EnvironmentSettings()->FogColor());
    int sky = 0, blue = 0;
    for (int x = 0; x < kWidth; ++x) {
        const Rgb c = Of(all[size_t(x)]);
        sky += Diff(c, clear) > 8;
        blue += c.b - c.r > clear.b - clear.r + 20;
    }
    EXPECT_GT(sky * 4, kWidth * 3);
    EXPECT_GT(blue, 10);
    // Crowns stand above the feet of the trees near enough to see.
    SetTreesShown(false);
    const std::vector<uint32_t> no_trees = Draw("sample_world_no_trees");
    SetTreesShown(true);
    int seen = 0, crowned = 0;
    for (const Tree* t : TreeDrawList()) {
        float fx, fy;
        if (t->distance_squared > 150.0f * 150.0f || !Project(t->position, &fx, &fy)) continue;
        if (fx < 4 || fy < 4 || fx > kWidth - 4 || fy > kHeight - 4) continue;
        ++seen;
        // Two thirds of the way up this kind's model.
        float height = 0.0f;
        for (const StaticMeshVertex& v : TreeMesh(t->kind, t->level)->vertices) height = std::max(height, v.y);
        const KitV3d crown_at{t->position.x, t->position.y + height * t->scale * 0.67f, t->position.z};
        float cx, cy;
        ASSERT_TRUE(Project(crown_at, &cx, &cy));
        crowned += cy < fy && Around(all, no_trees, crown_at, 3, 12, Greenish).matching > 0;
    }
    EXPECT_GT(seen, 10);
    EXPECT_GT(crowned * 10, seen * 7);  // some stand behind others or behind hedges
    // Hedges along the dividers: their tops where the walls are projected.
    ClearDividers();
    const std::vector<uint32_t> no_walls = Draw("sample_world_no_walls");
    int tops = 0, walled = 0;
    for (const worldgen::Divider& d : plan.dividers) {
        for (const wld::DividerPointRecord& p : d.points) {
            const KitV3d top{p.position[0], p.position[1] + d.head.height * 0.9f, p.position[2]};
            float x, y;
            const float dx = top.x - 120.0f, dz = top.z - 90.0f;
            if (dx * dx + dz * dz > 160.0f * 160.0f || !Project(top, &x, &y)) continue;
            if (x < 2 || y < 2 || x > kWidth - 2 || y > kHeight - 2) continue;
            ++tops;
            walled += Around(all, no_walls, top, 1, 6, [](Rgb) { return true; }).changed > 0;
        }
    }
    EXPECT_GT(tops, 20);
    EXPECT_GT(walled * 10, tops * 7);
}

}  // namespace
