// The world file: a file assembled by hand from the byte offsets, round
// trips of generated worlds, the fixtures a reader must take or refuse, what
// a failed load leaves, the version rule and the environment's surface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "env_fixture.h"
#include "hgcontent/world_fixtures.h"
#include "hgcontent/world_gen.h"
#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "world/dividers.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/lights.h"
#include "world/model_link.h"
#include "world/terrain_logic.h"
#include "world/texture_manager.h"
#include "world/trees.h"
#include "world/world_file.h"
#include "world/world_load.h"

namespace {

using worldtest::EnvTest;
using worldtest::LogCapture;

// Little-endian bytes, appended in file order.
class Bytes {
public:
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    Bytes& Zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& Fill(size_t n, uint8_t v) {
        b.insert(b.end(), n, v);
        return *this;
    }
    // A fixed text field: the text, then NULs up to n bytes.
    Bytes& Text(const char* s, size_t n) {
        const size_t len = std::strlen(s);
        Raw(s, len);
        return Zeros(n - len);
    }
    Bytes& Raw(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    size_t Size() const { return b.size(); }
    // Opens a chunk: type and a size filled in by Close.
    size_t Open(int32_t type) {
        I32(type);
        I32(0);
        return b.size();
    }
    void Close(size_t payload_start) {
        const int32_t size = int32_t(b.size() - payload_start);
        std::memcpy(b.data() + payload_start - 4, &size, 4);
    }

    std::vector<uint8_t> b;
};

// Every chunk type, its fields at the offsets the format gives, written
// without the project's record definitions.
std::vector<uint8_t> HandAssembledWorld() {
    Bytes w;
    size_t p = w.Open(27);  // header
    w.I32(2).I32(28).Zeros(2048);
    w.Close(p);
    EXPECT_EQ(w.Size() - p, 2056u);

    p = w.Open(6);  // settings
    w.F32(0.1f).F32(0.2f).F32(0.3f);         // 0 ambient
    w.F32(0.4f).F32(0.5f).F32(0.6f);         // 12 sun
    w.F32(0.25f).F32(-1.0f).F32(-0.75f);     // 24 sun x, unused, sun z
    w.I32(10).I32(20).I32(30);               // 36 fog colour
    w.F32(0.2f);                             // 48 fog start
    w.Text("textures\\SkyA.bmp", 80);        // 52
    w.Text("textures\\BackA.bmp", 80);       // 132
    w.Text("textures\\HorizonA.bmp", 80);    // 212
    w.F32(7.5f).F32(6.5f);                   // 292 reserved B, reserved A
    w.Zeros(16);                             // 300
    w.F32(0.6f);                             // 316 fog end
    w.Zeros(4).Zeros(2040);                  // 320, 324
    EXPECT_EQ(w.Size() - p, 2364u);
    w.I32(7);
    w.Close(p);

    p = w.Open(25);  // land, in the newer form
    w.I32(-42).I32(1).I32(2).I32(3).Fill(512, 0xEE);
    w.I32(1).I32(1);                                   // patches across, down
    w.I32(2).I32(2).F32(1).F32(2).F32(3).F32(4);       // height field 2 x 2
    w.I32(0).I32(0);                                   // column, row
    w.Zeros(24);                                       // box
    w.I32(3).I32(3).I32(3).I32(3).I32(3).I32(3);       // vertex and index counts
    for (int level = 0; level < 3; ++level) {
        const float y = float(level);
        w.F32(0).F32(y).F32(0).F32(0).F32(1).F32(0);
        w.F32(0).F32(y).F32(180).F32(0).F32(1).F32(0);
        w.F32(90).F32(y).F32(90).F32(0).F32(1).F32(0);
        w.U16(0).U16(1).U16(2);
    }
    w.F32(5).F32(5).F32(5);  // origin, replaced at run time
    w.I32(0);                // land texture
    const size_t block = w.Size();
    w.I32(1);                                 // one entry
    w.I32(5).I32(20).I32(36).I32(46);         // index, offsets from the block
    EXPECT_EQ(w.Size() - block, 20u);
    w.I32(2).I32(2).U16(0xF800).U16(0x07E0).U16(0x001F).U16(0xFFFF);  // 2 x 2
    w.I32(1).I32(1).U16(0x1234);
    w.I32(1).I32(1).U16(0x4321);
    w.I32(26);
    w.Close(p);

    p = w.Open(13);  // element grid 3 x 2
    w.I32(3).I32(2).I32(4).I32(5).I32(6);
    for (int cell = 0; cell < 6; ++cell) w.U8(uint8_t(cell * 10)).U8(uint8_t(cell)).U8(7).U8(8);
    w.I32(14);
    w.Close(p);

    p = w.Open(23);  // lights
    w.I32(2).F32(0.6f).F32(0.5f).F32(0.4f).F32(1.0f);
    const size_t lamp = w.Size();
    w.U8(1).U8(1).Text("Lamp", 20);                       // 0 in world, 1 enabled, 2 name
    w.I32(1).I32(3).F32(50);                              // 22 kind, 26 priority, 30 range
    w.F32(1).F32(0.5f).F32(0.25f).F32(1);                 // 34 diffuse
    w.Zeros(16).Zeros(16);                                // 50 specular, 66 ambient
    w.F32(1).F32(0.1f).F32(0.01f).F32(2);                 // 82 attenuation, 94 falloff
    w.F32(10).F32(20).F32(30).F32(0).F32(-1).F32(0);      // 98 position, 110 direction
    w.F32(0.3f).F32(0.6f).Zeros(48).I32(0);               // 122 cones, 130 reserved, 178
    EXPECT_EQ(w.Size() - lamp, 182u);
    w.Zeros(63 * 182);
    w.I32(24);
    w.Close(p);

    p = w.Open(8);  // a divider with two points
    w.I32(9).F32(0.5f).F32(1.5f).Text("hedge.bmp", 256);
    w.I32(2);
    for (int k = 0; k < 2; ++k) w.Zeros(48).F32(10.0f * float(k)).F32(0).F32(7);  // position last
    w.I32(9);
    w.Close(p);

    p = w.Open(19);  // trees
    w.I32(2).F32(10).F32(20).I32(3).I32(0).F32(30).F32(40).I32(7).I32(99);
    w.I32(20);
    w.Close(p);

    p = w.Open(21);  // buildings: a good one, one that would leave the data folder, one without a NUL
    w.I32(3).Text("models\\farm01.dff", 80).F32(1.25f).Zeros(4 + 4 + 12 + 1).F32(100).F32(5).F32(200);
    w.Text("models\\..\\..\\..\\..\\..\\outside.dff", 80).F32(0).Zeros(21).F32(0).F32(0).F32(0);
    w.Raw("models\\", 7).Fill(73, 'a').F32(0).Zeros(21).F32(0).F32(0).F32(0);
    w.I32(22);
    w.Close(p);

    p = w.Open(29);  // two static objects, one with a name too short to hold a model
    w.I32(2);
    w.Text("models\\well.dff", 80).F32(0.5f).Zeros(21).F32(50).F32(5).F32(60);
    w.Text("short", 80).F32(0).Zeros(21).F32(0).F32(0).F32(0);
    w.I32(30);
    w.Close(p);

    p = w.Open(77);  // unknown
    w.I32(123);
    w.Close(p);
    p = w.Open(4);  // a stored texture: skipped
    w.I32(1).I32(1).I32(1).U16(0).I32(5);
    w.Close(p);
    p = w.Open(2);
    w.Zeros(3);
    w.Close(p);
    w.I32(12).I32(0);
    return w.b;
}

uint16_t Texel(const TextureRecord* t, int x, int y) {
    uint16_t v;
    std::memcpy(&v, t->surface->Bits(0) + size_t(y) * t->surface->Pitch(0) + size_t(x) * 2, 2);
    return v;
}

using WorldFile = EnvTest;

TEST_F(WorldFile, HandAssembledFileLoadsEveryField) {
    WriteWorld("models\\hand.wld", HandAssembledWorld());
    LogCapture log;
    ASSERT_TRUE(LoadEnvironment("models\\hand.wld")) << log.Text();
    EXPECT_TRUE(log.Has("LoadEnvironment: Enter\n"));
    EXPECT_TRUE(log.Has("LoadEnvironment() - Loading file: models\\hand.wld\n"));
    EXPECT_TRUE(log.Has("LoadEnvironment() - Ready to parse World file.\n"));
    EXPECT_TRUE(log.Has("Read Header from WLD file. Version 2 found.\n"));
    EXPECT_TRUE(log.Has("Got Unknown chunk: Type 77, size 4\n"));
    EXPECT_EQ(WorldVersion(), 2);

    const EnvironmentSettingsClass& s = *EnvironmentSettings();
    EXPECT_FLOAT_EQ(s.ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(s.ambient[3], 1.0f);  // alpha is not stored
    EXPECT_FLOAT_EQ(s.sun[0], 0.4f);
    EXPECT_FLOAT_EQ(s.sun_direction_x, 0.25f);
    EXPECT_FLOAT_EQ(s.sun_direction_z, -0.75f);
    EXPECT_EQ(s.fog_blue, 30);
    EXPECT_FLOAT_EQ(s.fog_start, 0.2f);
    EXPECT_FLOAT_EQ(s.fog_end, 0.6f);
    EXPECT_EQ(s.sky_texture, "textures\\SkyA.bmp");
    EXPECT_EQ(s.background_texture, "textures\\BackA.bmp");
    EXPECT_EQ(s.horizon_texture, "textures\\HorizonA.bmp");
    EXPECT_FLOAT_EQ(s.reserved_a, 6.5f);
    EXPECT_FLOAT_EQ(s.reserved_b, 7.5f);
    EXPECT_EQ(s.FogColor(), 0xFF0A141Eu);
    EXPECT_FLOAT_EQ(camera_->FogDistance(), 1200.0f * 0.2f);

    LandSystemClass& land = *EnvironmentLand();
    ASSERT_EQ(land.PatchesX(), 1);
    EXPECT_EQ(land.HeightField().Width(), 2);
    EXPECT_EQ(*land.HeightField().Cell(1, 1), 4.0f);
    TerrainPatch* patch = land.Patch(0, 0);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->levels[2].vertices[2].y, 2.0f);
    EXPECT_EQ(patch->levels[0].vertices[1].v, 1.0f);   // z 180 spans the patch
    EXPECT_EQ(patch->levels[0].vertices[2].du, 5.0f);  // detail repeats ten times
    EXPECT_EQ(patch->texture, 0);
    ASSERT_EQ(land.Textures().Count(), 1);
    EXPECT_EQ(land.Textures().At(0).index, 5);
    TextureRecord* t = land.Textures().GetTexture(0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(Texel(t, 0, 0), 0xF800);
    EXPECT_EQ(Texel(t, 1, 1), 0xFFFF);
    TextureRecord* t2 = land.Textures().GetTexture(0, 2);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(Texel(t2, 0, 0), 0x4321);

    TerrainLogicClass& grid = *EnvironmentTerrainLogic();
    EXPECT_EQ(grid.Width(), 3);
    EXPECT_EQ(grid.Height(), 2);
    EXPECT_EQ(grid.Placement()[2], 6);
    EXPECT_EQ(grid.GetCell(2, 1)[0], 50);  // cell 2 + 3 x 1
    EXPECT_EQ(grid.GetCell(2, 1)[3], 8);

    LightSystemClass& lights = *EnvironmentLights();
    EXPECT_EQ(lights.LightCount(), 2);
    EXPECT_FLOAT_EQ(lights.Ambient()[1], 0.5f);
    const SceneLight& l = lights.Record(0);
    EXPECT_STREQ(l.name, "Lamp");
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.priority, 3);
    EXPECT_FLOAT_EQ(l.attenuation[2], 0.01f);
    EXPECT_FLOAT_EQ(l.falloff, 2.0f);
    EXPECT_FLOAT_EQ(l.position[1], 20.0f);
    EXPECT_FLOAT_EQ(l.outer_cone, 0.6f);
    EXPECT_EQ(l.device_light.type, gfx::LightType::Point);
    EXPECT_FLOAT_EQ(l.device_light.range, 50.0f);
    EXPECT_EQ(lights.Record(1).enabled, 0);

    ASSERT_EQ(DividerCount(), 1);
    const DividerClass& d = *DividerClass::First();
    EXPECT_EQ(d.Id(), 9);
    EXPECT_EQ(d.TextureName(), "hedge.bmp");
    EXPECT_FLOAT_EQ(d.Width(), 0.5f);
    EXPECT_FLOAT_EQ(d.Points().Point(1).position.x, 10.0f);
    EXPECT_EQ(d.SegmentCount(), 3);  // 10 units over a cross-section of 3.5

    const WorldPlacements& w = EnvironmentPlacements();
    ASSERT_EQ(TreeCount(), 2);
    EXPECT_EQ(FirstTree()->kind, 7);  // the newest first
    EXPECT_EQ(FirstTree()->position.x, 30.0f);
    ASSERT_EQ(w.buildings.size(), 3u);
    EXPECT_EQ(w.buildings[0].model, "models\\Buildings\\farm01.dff");
    EXPECT_EQ(w.buildings[1].model, "models\\buildings\\house01.dff");  // the default house
    EXPECT_EQ(w.buildings[2].model, "models\\Buildings\\" + std::string(79 - 7, 'a'));  // cut at 79
    EXPECT_EQ(w.buildings[2].index, 2);
    EXPECT_FLOAT_EQ(w.buildings[0].position.y, 5.36f);
    EXPECT_FLOAT_EQ(w.buildings[0].height, 5.36f + 0.2f);
    EXPECT_FLOAT_EQ(w.buildings[0].heading, 1.25f);
    ASSERT_EQ(w.static_objects.size(), 1u);  // the short name is dropped
    EXPECT_EQ(w.static_objects[0].model, "models\\wrenns_objects\\well.dff");
    EXPECT_FLOAT_EQ(w.static_objects[0].position.y, 4.9f);
}

// What the reader and the reset ask of the models library, recorded.
class ModelCalls final : public WorldModelLink {
public:
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    bool AddStaticWorldObject(const char* path, const KitV3d& p, float heading) override {
        char text[160];
        std::snprintf(text, sizeof text, "add %s %g %g %g %g", path, p.x, p.y, p.z, heading);
        Log().push_back(text);
        return std::string(path).find("well") != std::string::npos;
    }
    void ClearStaticWorldObjects() override { Log().push_back("clear"); }
};

TEST_F(WorldFile, StaticObjectsGoThroughTheModelTable) {
    WriteWorld("models\\hand.wld", HandAssembledWorld());
    static ModelCalls hooks;  // outlives an early failure's return
    SetWorldModelLink(&hooks);
    ModelCalls::Log().clear();
    ASSERT_TRUE(LoadEnvironment("models\\hand.wld"));
    ASSERT_EQ(ModelCalls::Log().size(), 1u);  // the short name is dropped before
    EXPECT_EQ(ModelCalls::Log()[0], "add models\\wrenns_objects\\well.dff 50 4.9 60 0.5");
    ResetEnvironment();
    EXPECT_EQ(ModelCalls::Log().back(), "clear");
    SetWorldModelLink(nullptr);
    const size_t calls = ModelCalls::Log().size();
    EXPECT_FALSE(WorldModels().AddStaticWorldObject("models\\wrenns_objects\\well.dff", {0, 0, 0}, 0.0f));
    EXPECT_EQ(ModelCalls::Log().size(), calls);
}

TEST_F(WorldFile, GeneratedWorldsRoundTrip) {
    worldgen::Plan plan = worldgen::MakePlan(worldgen::Worlds()[2], 16);  // the village
    WriteWorld("models\\village.wld", worldgen::Encode(plan));
    ASSERT_TRUE(LoadEnvironment("models\\village.wld"));
    LandSystemClass& land = *EnvironmentLand();
    ASSERT_EQ(land.PatchesX(), 2);
    EXPECT_EQ(land.HeightField().Heights(), plan.heights);
    EXPECT_EQ(EnvironmentTerrainLogic()->Data().cells, plan.cells);
    EXPECT_EQ(EnvironmentTerrainLogic()->Width(), 144);
    EXPECT_EQ(EnvironmentPlacements().buildings.size(), plan.buildings.size());
    EXPECT_EQ(TreeCount(), int(plan.trees.size()));
    EXPECT_EQ(DividerCount(), int(plan.dividers.size()));
    // Level 0 is the height field itself, within the patch and on its border.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const TerrainPatch* p = land.Patch(column, row);
            ASSERT_EQ(p->levels[0].vertices.size(), 361u);
            EXPECT_EQ(p->levels[0].indices.size(), 1944u);
            for (const TerrainVertex& v : p->levels[0].vertices) {
                float h;
                land.HeightField().GetHeight(v.x, v.z, &h);
                EXPECT_NEAR(v.y, h, 1e-4f);
            }
        }
    }
    // Every building stands on a plot of a building element numbered for it.
    for (const BuildingPlacement& b : EnvironmentPlacements().buildings) {
        const uint8_t* cell = EnvironmentTerrainLogic()->GetCell(int(b.position.x / 2.5f), int(b.position.z / 2.5f));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell[1], b.index + 1) << b.model;
        float h;
        land.HeightField().GetHeight(b.position.x, b.position.z, &h);
        EXPECT_NEAR(b.position.y, h + 0.36f, 1e-4f);
    }
    const EnvironmentSettingsClass& s = *EnvironmentSettings();
    EXPECT_LT(s.fog_end * EnvironmentSettingsClass::kFogScale, 1200.0f);  // fog shows within the far clip
    EXPECT_EQ(s.FogColor() & 0xFFFFFFu, uint32_t(plan.settings.fog[0]) << 16 | uint32_t(plan.settings.fog[1]) << 8 |
                                            uint32_t(plan.settings.fog[2]));
}

// A divider texture the data set lacks draws untextured and is named in the
// log once, however many walls use it and however often the world loads.
TEST_F(WorldFile, AMissingDividerTextureIsLoggedByNameOnce) {
    Bytes w;
    size_t p = w.Open(27);
    w.I32(2).I32(28).Zeros(2048);
    w.Close(p);
    for (int id : {1, 2}) {
        p = w.Open(8);
        w.I32(id).F32(0.5f).F32(1.5f).Text("textures\\no_such_hedge.bmp", 256);
        w.I32(2);
        for (int k = 0; k < 2; ++k) w.Zeros(48).F32(10.0f * float(k)).F32(0).F32(7.0f * float(id));
        w.I32(9);
        w.Close(p);
    }
    w.I32(12).I32(0);
    WriteWorld("models\\hedges.wld", w.b);
    LogCapture log;
    for (int load = 0; load < 2; ++load) {
        ResetEnvironment();
        ASSERT_TRUE(LoadEnvironment("models\\hedges.wld")) << log.Text();
        ASSERT_EQ(DividerCount(), 2);
    }
    const std::string line =
        "Texture::Load() - textures\\no_such_hedge.bmp: no such file in the texture folders; drawn untextured\n";
    size_t count = 0;
    for (size_t at = log.Text().find(line); at != std::string::npos; at = log.Text().find(line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << log.Text();
}

TEST_F(WorldFile, FixturesAreTakenOrRefused) {
    for (const worldgen::Fixture& f : worldgen::WorldFixtures()) {
        SCOPED_TRACE(f.name);
        ResetEnvironment();
        WriteWorld("models\\" + f.name + ".wld", f.bytes);
        LogCapture log;
        std::string error;
        EXPECT_EQ(LoadEnvironment(("models\\" + f.name + ".wld").c_str(), &error), f.loads);
        // A refusal says why, for the box that names the world.
        EXPECT_EQ(error.empty(), f.loads) << error;
        if (f.name == "unknown_chunk_size_0") {
            EXPECT_TRUE(log.Has("Got Unknown chunk: Type 99, size 0\n"));
        }
        if (f.name == "one_patch" || f.name == "version_1" || f.name == "unknown_chunk_size_0") {
            EXPECT_EQ(EnvironmentLand()->PatchesX(), 1);
            EXPECT_EQ(EnvironmentTerrainLogic()->Width(), 72);
        }
        if (!f.loads) {
            EXPECT_TRUE(log.Has("LoadEnvironment() - The world file could not be read; the environment is reset.\n"));
            EXPECT_EQ(EnvironmentLand()->PatchesX(), 0);
            EXPECT_EQ(EnvironmentLand()->HeightField().Count(), 0);
            EXPECT_TRUE(EnvironmentPlacements().buildings.empty());
        }
    }
}

TEST_F(WorldFile, LandTexturesLoadAtOnceForVersionOneAndOnDemandOtherwise) {
    const std::vector<worldgen::Fixture> fixtures = worldgen::WorldFixtures();
    WriteWorld("models\\v2.wld", fixtures[0].bytes);
    WriteWorld("models\\v1.wld", fixtures[1].bytes);
    TextureManager& tm = *EnvironmentTextures();
    ASSERT_TRUE(LoadEnvironment("models\\v2.wld"));
    EXPECT_EQ(tm.TextureCount(), 0);
    EXPECT_NE(EnvironmentLand()->Textures().GetTexture(0, 1), nullptr);
    EXPECT_EQ(tm.TextureCount(), 1);
    ResetEnvironment();
    EXPECT_EQ(tm.TextureCount(), 0);
    ASSERT_TRUE(LoadEnvironment("models\\v1.wld"));
    EXPECT_EQ(WorldVersion(), 1);
    EXPECT_EQ(tm.TextureCount(), 3);
    // Textures not asked for age out on the seventh land update; asked for
    // again, they come back from the file.
    LandTextureSet& set = EnvironmentLand()->Textures();
    for (int i = 0; i < 6; ++i) set.Age();
    EXPECT_EQ(tm.TextureCount(), 3);
    set.Age();
    EXPECT_EQ(tm.TextureCount(), 0);
    EXPECT_NE(set.GetTexture(0, 2), nullptr);
    EXPECT_EQ(set.GetTexture(0, 3), nullptr);
    EXPECT_EQ(set.GetTexture(1, 0), nullptr);
    EXPECT_EQ(set.GetTexture(-1, 0), nullptr);
    EXPECT_EQ(tm.TextureCount(), 1);
}

TEST_F(WorldFile, TexturesAskedForEveryUpdateStay) {
    WriteWorld("models\\v2.wld", worldgen::WorldFixtures()[0].bytes);
    ASSERT_TRUE(LoadEnvironment("models\\v2.wld"));
    LandTextureSet& set = EnvironmentLand()->Textures();
    TextureRecord* first = set.GetTexture(0, 0);
    set.GetTexture(0, 1);  // a second level shares the entry's use count
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(set.GetTexture(0, 0), first);
        set.Age();
        EXPECT_LE(set.At(0).age[0], 1);
    }
    // The second level aged out after two updates past its age: one per use
    // of the shared count, which that leaves at 0.
    EXPECT_EQ(set.At(0).texture[1], nullptr);
    EXPECT_EQ(set.At(0).texture[0], first);
    EXPECT_EQ(set.At(0).use_count, 0);
}

TEST_F(WorldFile, FailedLoadPutsBackSettingsGridAndVersion) {
    const std::vector<worldgen::Fixture> fixtures = worldgen::WorldFixtures();
    WriteWorld("models\\good.wld", fixtures[0].bytes);
    ASSERT_TRUE(LoadEnvironment("models\\good.wld"));
    const float fog_start = EnvironmentSettings()->fog_start;
    const std::vector<uint8_t> cells = EnvironmentTerrainLogic()->Data().cells;
    // A world whose settings, grid and header are read whole before the
    // file fails: none of them stays.
    worldgen::Plan other = worldgen::SampleFarmland(1, 8);
    other.version = 1;
    other.settings.fog_start = 0.01f;
    other.cells.assign(other.cells.size(), 3);
    std::vector<uint8_t> bytes = worldgen::Encode(other);
    bytes.resize(bytes.size() - 8);  // no end chunk
    WriteWorld("models\\bad.wld", bytes);
    EXPECT_FALSE(LoadEnvironment("models\\bad.wld"));
    EXPECT_EQ(EnvironmentSettings()->fog_start, fog_start);
    EXPECT_FLOAT_EQ(camera_->FogDistance(), 1200.0f * fog_start);
    EXPECT_EQ(EnvironmentTerrainLogic()->Data().cells, cells);
    EXPECT_EQ(WorldVersion(), 2);
    EXPECT_EQ(EnvironmentLand()->PatchesX(), 0);
    EXPECT_EQ(EnvironmentTextures()->TextureCount(), 0);
    // A file that does not open changes nothing at all.
    ASSERT_TRUE(LoadEnvironment("models\\good.wld"));
    LogCapture log;
    EXPECT_FALSE(LoadEnvironment("models\\missing.wld"));
    EXPECT_TRUE(log.Has("LoadEnvironment() - Error opening file.\n"));
    EXPECT_EQ(EnvironmentLand()->PatchesX(), 1);
}

TEST_F(WorldFile, LoadWorldFileMarksOnlyWholeWorldsLoaded) {
    const std::vector<worldgen::Fixture> fixtures = worldgen::WorldFixtures();
    WriteWorld("models\\good.wld", fixtures[0].bytes);
    WriteWorld("models\\bad.wld", fixtures.back().bytes);
    ASSERT_TRUE(LoadWorldFile("models\\good.wld"));
    EXPECT_TRUE(g_world_loaded);
    EXPECT_EQ(g_world_base_path, "models\\good");
    EXPECT_EQ(g_world_handles.land, EnvironmentLand());
    EXPECT_EQ(g_world_handles.sky, EnvironmentSky());
    EXPECT_NE(g_world_handles.sky, nullptr);
    EXPECT_FALSE(LoadWorldFile("models\\bad.wld"));
    EXPECT_FALSE(g_world_loaded);
    EXPECT_EQ(g_world_handles.land, nullptr);
    ASSERT_TRUE(LoadWorldFile("models\\good.wld"));
    UnloadWorldFile();
    EXPECT_FALSE(g_world_loaded);
    EXPECT_EQ(EnvironmentLand()->PatchesX(), 0);
    // A name from a data file cannot leave the data folder.
    EXPECT_FALSE(LoadWorldFile("..\\outside.wld"));
}

TEST_F(WorldFile, HeadersAndTheWorldVersion) {
    // The old header alone leaves the version as it was.
    Bytes old;
    size_t p = old.Open(0);
    old.I32(4).I32(1).Zeros(2048);
    old.Close(p);
    p = old.Open(0);
    old.I32(5).I32(2).I32(0).I32(0).Zeros(2048);  // a value other than 1: two more words
    old.Close(p);
    old.I32(12).I32(0);
    WriteWorld("models\\old.wld", old.b);
    LogCapture log;
    ASSERT_TRUE(LoadEnvironment("models\\old.wld"));
    EXPECT_TRUE(log.Has("Read OLD Header from WLD file. Version 4 found.\n"));
    EXPECT_TRUE(log.Has("Read OLD Header from WLD file. Version 5 found.\n"));
    EXPECT_EQ(WorldVersion(), -1);
    // An end chunk first: nothing read, and a success.
    Bytes end;
    end.I32(12).I32(-5).I32(27);
    WriteWorld("models\\end.wld", end.b);
    EXPECT_TRUE(LoadEnvironment("models\\end.wld"));
}

TEST_F(WorldFile, SettingsDefaultsAndTheSkirtRule) {
    EnvironmentSettingsClass defaults;
    EXPECT_FLOAT_EQ(defaults.fog_start * EnvironmentSettingsClass::kFogScale, 1280.0f);
    EXPECT_FLOAT_EQ(defaults.fog_end * EnvironmentSettingsClass::kFogScale, 1584.0f);
    defaults.Apply(camera_);
    EXPECT_FLOAT_EQ(camera_->FogDistance(), 960.0f);
    defaults.SetFog(dev_);
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::FogColor), 0xFFC6A6D0u);
    EXPECT_EQ(dev_->GetRenderStateFloat(gfx::RenderState::FogEnd), 1584.0f);
    EXPECT_EQ(dev_->GetRenderState(gfx::RenderState::FogTableMode), uint32_t(gfx::FogMode::Linear));
    // Only the exact name hides the skirt, whether or not the file is there.
    LoadEnvironment("models\\world\\Pont du Hoc.wld");
    EXPECT_TRUE(EnvironmentSkirtHidden());
    LoadEnvironment("models\\world\\pont du hoc.wld");
    EXPECT_FALSE(EnvironmentSkirtHidden());
    EXPECT_TRUE(ResetEnvironment());
    EXPECT_TRUE(ResetEnvironment());
    EnvironmentHandles h;
    GetEnvironmentHandles(&h);
    EXPECT_EQ(h.sky, EnvironmentSky());
    EXPECT_NE(h.textures, nullptr);
    EXPECT_NE(h.terrain_logic, nullptr);
}

TEST_F(WorldFile, ElementGridCells) {
    Bytes w;
    size_t p = w.Open(13);
    w.I32(0).I32(4).I32(0).I32(0).I32(0).I32(14);
    w.Close(p);
    w.I32(12).I32(0);
    WriteWorld("models\\empty_grid.wld", w.b);
    ASSERT_TRUE(LoadEnvironment("models\\empty_grid.wld"));
    TerrainLogicClass& grid = *EnvironmentTerrainLogic();
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
    WriteWorld("models\\hand.wld", HandAssembledWorld());
    ASSERT_TRUE(LoadEnvironment("models\\hand.wld"));
    EXPECT_EQ(grid.GetCell(3, 0), nullptr);
    EXPECT_EQ(grid.GetCell(0, 2), nullptr);
    EXPECT_EQ(grid.GetCell(-1, 0), nullptr);
    ASSERT_NE(grid.GetCell(2, 1), nullptr);
    grid.GetCell(2, 1)[0] = 55;  // the battle may change a cell
    EXPECT_EQ(grid.GetCell(2, 1)[0], 55);
    // A world without a grid keeps the previous one, reset or not.
    ResetEnvironment();
    WriteWorld("models\\end.wld", std::vector<uint8_t>{12, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(LoadEnvironment("models\\end.wld"));
    EXPECT_EQ(grid.Width(), 3);
}

}  // namespace
