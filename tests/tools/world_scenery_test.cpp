// The generated scenery as the game reads it, with no fallback: every
// world's sky set and the default names, the divider textures with their
// mip levels in both detail sets, the 120 tree models and 24 tree textures,
// the four skirt models and their textures; one-bit alpha where the game
// asks for it; and the skirt's apron under every world's ground with its
// hills standing up round the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "hgcontent/model_list.h"
#include "hgcontent/world_gen.h"
#include "hgcontent/world_textures.h"
#include "models/clump_stream.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "platform/gfx/surface.h"
#include "platform/kit/image.h"
#include "platform/kit/texture.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/texture.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/model_link.h"
#include "world/skirt.h"
#include "world/sky.h"
#include "world/static_mesh.h"
#include "world/texture_manager.h"
#include "world/trees.h"
#include "world/world_format.h"
#include "world_rig.h"

namespace {

class WorldScenery : public ::testing::Test {
protected:
    void SetUp() override {
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        const std::string dir = env && *env ? env : std::string(HG_BINARY_DIR) + "/data";
        ASSERT_TRUE(platform::PathExists(dir + "/models/world/bocage.wld")) << "no generated data in " << dir;
        platform::SetDebugHook([](const char*) {});
        old_ = platform::DataFolder();
        platform::SetDataFolder(dir);
        std::string error;
        ASSERT_TRUE(rig_.Start(64, 48, false, &error)) << error;
        models::AttachModelPlugins();
        SetWorldModelLink(&ModelFileReader());
    }
    void TearDown() override {
        ShutdownTrees();
        SetWorldModelLink(nullptr);
        HG_Util::Texture::SetHighDetailTextures(true);
        TextureManager::SetTextureSearchPaths(1);
        rig_.Stop();
        platform::SetDataFolder(old_);
        platform::SetDebugHook(nullptr);
    }
    // The picture a texture name finds, through the folders as given.
    static kit::Image Picture(const std::string& game_path) {
        std::string bytes, error;
        kit::Image img;
        EXPECT_TRUE(platform::ReadWholeFile(game_path, &bytes, platform::PathScope::Data)) << game_path;
        EXPECT_TRUE(kit::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &img, &error))
            << game_path << ": " << error;
        return img;
    }
    // One-bit alpha drops a texel whose colour has no bit in five-bit channels.
    static bool Dropped(uint32_t c) { return ((c >> 16) & 255u) < 8 && ((c >> 8) & 255u) < 8 && (c & 255u) < 8; }

    worldtest::WorldRig rig_;
    std::string old_;
};

TEST_F(WorldScenery, EveryWorldsSkyAndTheDefaultNamesLoadWithTheirMasks) {
    SkyClass& sky = *EnvironmentSky();
    // Built at start-up from the default names: the clear set answers them.
    ASSERT_NE(sky.CloudTexture(), nullptr);
    EXPECT_EQ(sky.CloudTexture()->MaskName(), "sky7Mask.bmp");
    EXPECT_NE(sky.BackgroundTexture(), nullptr);
    EXPECT_NE(sky.HorizonTexture(), nullptr);
    // The default name and the settings' name reach one file.
    for (const char* name : {SkyClass::kDefaultCloud, SkyClass::kDefaultBackground, SkyClass::kDefaultHorizon}) {
        std::string found;
        for (int i = 0; i < TextureManager::SearchPathCount() && found.empty(); ++i) {
            const platform::PathResult r = platform::ResolvePath(TextureManager::SearchPath(i) + name, platform::PathScope::Data);
            if (r.ok && platform::PathExists(r.path)) found = r.path;
        }
        const std::string named = std::string("textures\\") + name;
        EXPECT_EQ(found, platform::ResolvePath(named, platform::PathScope::Data).path) << name;
    }
    std::set<std::string> skies;
    for (const worldgen::WorldSpec& spec : worldgen::Worlds()) {
        SCOPED_TRACE(spec.path);
        ResetEnvironment();
        ASSERT_TRUE(LoadEnvironment(spec.path.c_str()));
        const EnvironmentSettingsClass& s = *EnvironmentSettings();
        EXPECT_EQ(s.sky_texture, worldtex::SkyPath(spec.atmosphere.sky.cloud));
        EXPECT_EQ(sky.CloudName(), s.sky_texture);
        ASSERT_NE(sky.CloudTexture(), nullptr);
        EXPECT_FALSE(sky.CloudTexture()->MaskName().empty());
        ASSERT_NE(sky.BackgroundTexture(), nullptr);
        ASSERT_NE(sky.HorizonTexture(), nullptr);
        skies.insert(spec.atmosphere.sky.cloud);
        // The low-detail set holds each at half size.
        for (const char* name : {spec.atmosphere.sky.cloud, spec.atmosphere.sky.background, spec.atmosphere.sky.horizon}) {
            const kit::Image high = Picture(std::string("textures\\") + name + ".bmp");
            const kit::Image low = Picture(std::string("textureslr\\") + name + ".bmp");
            EXPECT_EQ(low.width * 2, high.width) << name;
        }
        // The background meets the fog colour at the dome's rim (six cells
        // out of 17 from the zenith at 8 / 17).
        const kit::Image bg = Picture(worldtex::SkyPath(spec.atmosphere.sky.background));
        const uint32_t rim = bg.At(bg.width * 15 / 17, bg.height * 8 / 17);
        EXPECT_NEAR(int(rim >> 16 & 255u), spec.atmosphere.fog[0], 2);
        EXPECT_NEAR(int(rim & 255u), spec.atmosphere.fog[2], 2);
    }
    EXPECT_EQ(skies.size(), 5u);  // clear, mist, rain, sea haze, heavy fog
}

TEST_F(WorldScenery, DividerTexturesLoadWithTheirMipLevelsInBothDetailSets) {
    std::set<std::string> named;
    for (const worldgen::WorldSpec& spec : worldgen::Worlds())
        for (const worldgen::Divider& d : worldgen::MakePlan(spec, 8).dividers) named.insert(wld::FieldText(d.head.texture));
    EXPECT_EQ(named, (std::set<std::string>{"fence.bmp", "hedge.bmp", "wall.bmp"}));
    for (bool high : {true, false}) {
        HG_Util::Texture::SetHighDetailTextures(high);
        for (const std::string& name : named) {
            HG_Util::Texture* t = HG_Util::Texture::Load(name.c_str(), 64);
            ASSERT_NE(t, nullptr) << name;
            EXPECT_EQ(t->GetWidth(), high ? 128 : 64) << name;
            ASSERT_NE(t->GetSurface(), nullptr);
            EXPECT_EQ(t->GetSurface()->MipCount(), worldtex::kDividerMipLevels) << name;
        }
    }
}

TEST_F(WorldScenery, EveryTreeKindAndTheSkirtLoadWhole) {
    InitTrees();
    for (int k = 0; k < kTreeKindCount; ++k) {
        SCOPED_TRACE(kTreeKindNames[k]);
        EXPECT_EQ(std::string(kTreeKindNames[k]), scenery::kTreeKinds[k]);
        for (int l = 0; l < kTreeLevels; ++l) {
            const StaticMesh* m = TreeMesh(k, l);
            ASSERT_NE(m, nullptr) << l;
            ASSERT_GE(m->GroupCount(), 1);
            EXPECT_FALSE(m->groups[0].indices.empty());
        }
        ASSERT_NE(TreeTexture(k), nullptr);
        EXPECT_EQ(TreeTexture(k)->GetLoadFlags() & HG_Util::Texture::kOneBitAlpha, HG_Util::Texture::kOneBitAlpha);
        // Black is for the holes between the leaves only: the bark strip (the
        // texture's left quarter) has none, the crown has both.
        const kit::Image img = Picture(std::string("textures\\Trees\\") + kTreeKindNames[k] + ".bmp");
        int bark_holes = 0, crown_holes = 0, crown = 0;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const bool hole = Dropped(img.At(x, y));
                (x < img.width / 4 ? bark_holes : crown_holes) += hole;
                crown += x >= img.width / 4 && !hole;
            }
        }
        EXPECT_EQ(bark_holes, 0);
        EXPECT_GT(crown_holes, 0);
        EXPECT_GT(crown, 0);
    }
    SkirtClass skirt;
    for (int i = 0; i < SkirtClass::kPieces; ++i) {
        ASSERT_NE(skirt.Piece(i), nullptr) << i;
        ASSERT_NE(skirt.PieceTexture(i), nullptr) << i;
    }
    for (const char* name : {"textures\\skirt_grass.bmp", "textures\\skirt_h.bmp"}) {
        const kit::Image img = Picture(name);
        int dropped = 0;
        for (uint32_t c : img.pixels) dropped += Dropped(c);
        EXPECT_EQ(dropped, 0) << name;
    }
}

TEST_F(WorldScenery, TheApronLiesUnderEveryWorldsGroundAndTheHillsStandUp) {
    SkirtClass skirt;
    for (const worldgen::WorldSpec& spec : worldgen::Worlds()) {
        SCOPED_TRACE(spec.path);
        ResetEnvironment();
        ASSERT_TRUE(LoadEnvironment(spec.path.c_str()));
        if (EnvironmentSkirtHidden()) continue;  // the one world without it
        const DeviceMatrix m = SkirtClass::Placement();
        auto place = [&](const StaticMeshVertex& v) {
            return KitV3d{v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
                          v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
        };
        float apron = 1e9f;
        for (const StaticMeshVertex& v : skirt.Piece(0)->vertices) apron = std::min(apron, place(v).y);
        const std::vector<float>& h = EnvironmentLand()->HeightField().Heights();
        EXPECT_GE(*std::min_element(h.begin(), h.end()), apron + 1.0f);
        // The hills: their feet on the apron, their tops well above the map,
        // all of them outside it.
        const float half = float(EnvironmentLand()->PatchesX()) * 90.0f;
        for (int i = 1; i < SkirtClass::kPieces; ++i) {
            float top = -1e9f;
            for (const StaticMeshVertex& v : skirt.Piece(i)->vertices) {
                const KitV3d p = place(v);
                EXPECT_GE(p.y, apron - 0.01f);
                top = std::max(top, p.y);
                EXPECT_GT(std::max(std::fabs(p.x - m._41), std::fabs(p.z - m._43)), half * 2.0f);
            }
            EXPECT_GT(top, 20.0f) << i;
        }
    }
}

// The map's edge is a hedge, not a hard line where the hedges stop: the
// skirt stands one just outside the ground all round, from below the apron
// to above the edge's height, and follows each world's size and ground.
TEST_F(WorldScenery, AHedgeRunsRoundTheMapsEdge) {
    SkirtClass skirt;
    for (const char* world : {"models\\world\\bocage.wld", "models\\ridge.wld"}) {
        SCOPED_TRACE(world);
        ASSERT_TRUE(LoadEnvironment(world));
        skirt.FollowLand();
        const std::vector<StaticMeshVertex>& v = skirt.BorderVertices();
        ASSERT_FALSE(v.empty());
        const float sx = float(EnvironmentLand()->PatchesX()) * wld::kPatchSize;
        const float sz = float(EnvironmentLand()->PatchesZ()) * wld::kPatchSize;
        float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
        for (const StaticMeshVertex& p : v) {
            lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x), lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
            EXPECT_TRUE(p.x <= 0.0f || p.x >= sx || p.z <= 0.0f || p.z >= sz) << "inside the map at " << p.x << "," << p.z;
            if (p.y < -2.5f) continue;  // its foot, under the apron
            KitV3d ground{std::clamp(p.x, 0.05f, sx - 0.05f), 0.0f, std::clamp(p.z, 0.05f, sz - 0.05f)};
            GetTerrainHeight(&ground);
            EXPECT_NEAR(p.y, ground.y + SkirtClass::kBorderHeight, 0.01f) << "its top over the edge";
        }
        EXPECT_FLOAT_EQ(lo_x, -SkirtClass::kBorderThickness);
        EXPECT_FLOAT_EQ(hi_x, sx + SkirtClass::kBorderThickness);
        EXPECT_FLOAT_EQ(lo_z, -SkirtClass::kBorderThickness);
        EXPECT_FLOAT_EQ(hi_z, sz + SkirtClass::kBorderThickness);
    }
}

// The skirt's pictures tile without a seam (the rings repeat them round and
// across: a seam shows as an edge between every two panels of the hills) and
// carry no line across (it would run round a ring as a contour). The apron's
// grass repeats every few metres: stretched over a hundred, each texel was
// a square a metre or more across, a coarse chequer by the map's edge.
TEST_F(WorldScenery, TheSkirtTexturesTileWithoutLinesAndTheApronsTexelsAreSmall) {
    auto step = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 255u) - int((b >> shift) & 255u));
        return float(d);
    };
    auto brightness = [](uint32_t c) { return float(((c >> 16) & 255u) + ((c >> 8) & 255u) + (c & 255u)); };
    for (const char* name : {"textures\\skirt_grass.bmp", "textures\\skirt_h.bmp"}) {
        SCOPED_TRACE(name);
        const kit::Image img = Picture(name);
        const int w = img.width, h = img.height;
        ASSERT_GT(w, 8);
        ASSERT_GT(h, 8);
        float inside = 0.0f, across_x = 0.0f, across_y = 0.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x + 1 < w; ++x) inside += step(img.At(x, y), img.At(x + 1, y));
        inside /= float(h * (w - 1));
        for (int y = 0; y < h; ++y) across_x += step(img.At(w - 1, y), img.At(0, y));
        for (int x = 0; x < w; ++x) across_y += step(img.At(x, h - 1), img.At(x, 0));
        EXPECT_LT(across_x / float(h), inside * 1.5f + 2.0f) << "a seam where the picture repeats round";
        EXPECT_LT(across_y / float(w), inside * 1.5f + 2.0f) << "a seam where the picture repeats across";
        // No row stands out from the rows a few above and below as a line
        // would (the rows' means: a line across darkens its rows).
        std::vector<float> rows(size_t(h), 0.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) rows[size_t(y)] += brightness(img.At(x, y)) / float(w);
        float worst = 0.0f;
        for (int y = 0; y < h; ++y)
            worst = std::max(worst, std::fabs(rows[size_t(y)] - 0.5f * (rows[size_t((y + 4) % h)] +
                                                                        rows[size_t((y + h - 4) % h)])));
        EXPECT_LT(worst, 8.0f) << "a line across the picture";
    }
    // The apron repeats its grass every ten metres or so, over and over: a
    // band of rows or columns darker than the rest became a regular pattern
    // of dark stripes. Bands of eight rows, and of eight columns, are alike.
    {
        const kit::Image img = Picture("textures\\skirt_grass.bmp");
        const int w = img.width, h = img.height;
        for (bool across : {true, false}) {
            const int n = across ? h : w;
            std::vector<float> band(size_t(n / 8), 0.0f);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) band[size_t((across ? y : x) / 8)] += brightness(img.At(x, y));
            const auto [lo, hi] = std::minmax_element(band.begin(), band.end());
            EXPECT_LT((*hi - *lo) / float(8 * (across ? w : h)), 6.0f) << (across ? "rows" : "columns");
        }
    }
    // The apron's texels: for each of its triangles, the texels a metre
    // (the root of its area in texels over its area in square metres).
    SkirtClass skirt;
    const StaticMesh& apron = *skirt.Piece(0);
    const kit::Image grass = Picture("textures\\skirt_grass.bmp");
    float fewest = 1e9f;
    for (const StaticMeshGroup& g : apron.groups)
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const StaticMeshVertex& a = apron.vertices[g.indices[t]];
            const StaticMeshVertex& b = apron.vertices[g.indices[t + 1]];
            const StaticMeshVertex& c = apron.vertices[g.indices[t + 2]];
            const float ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z, fx = c.x - a.x, fy = c.y - a.y, fz = c.z - a.z;
            const float cx = ey * fz - ez * fy, cy = ez * fx - ex * fz, cz = ex * fy - ey * fx;
            const float metres = std::sqrt(cx * cx + cy * cy + cz * cz);
            const float tex = std::fabs((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v)) * float(grass.width) *
                              float(grass.height);
            if (metres > 0.0f) fewest = std::min(fewest, std::sqrt(tex / metres));
        }
    ASSERT_LT(fewest, 1e9f);
    EXPECT_GT(fewest, 2.0f) << "texels a metre on the apron";
}

}  // namespace
