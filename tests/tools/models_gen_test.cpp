// The models generator: every model and clip it writes reads back and
// writes again to the same bytes (a read reverses the atomics and the
// children of each frame, which is put back first), clips agree with their
// table records, soldiers carry the skeleton and texture names the game
// looks for, vehicles the tokens of their parts, buildings their parts and
// damage stages on their footprints, and every building and object the
// worlds place is a model that was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "hgcontent/clip_list.h"
#include "battle/battle.h"
#include "battle/databases.h"
#include "battle/weapons.h"
#include "hgcontent/game_data.h"
#include "hgcontent/mesh_builder.h"
#include "hgcontent/model_list.h"
#include "hgcontent/models_gen.h"
#include "hgcontent/scenery_kit.h"
#include "hgcontent/world_gen.h"
#include "models/anim_file.h"
#include "models/clump_stream.h"
#include "models/frame_tokens.h"
#include "models/plugins.h"
#include "models/vehicle_roles.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/image.h"
#include "platform/kit/texture.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/env_stream.h"
#include "world/world_file.h"

namespace {

namespace fs = std::filesystem;

// The generated data set (make data writes it; two runs of the generator
// writing the same bytes is the content test's), read through a headless
// kit whose textures come from it.
class ModelsGen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        dir_ = env && *env ? env : std::string(HG_BINARY_DIR) + "/data";
        platform::SetDebugHook([](const char*) {});
    }
    void SetUp() override {
        ASSERT_TRUE(fs::exists(dir_ + "/models/unit_dff/1001.dff")) << "no generated data in " << dir_ << " (make data)";
        ASSERT_TRUE(kit::EngineInit());
        ASSERT_TRUE(models::AttachModelPlugins());
        kit::RegisterImageFormat("bmp", kit::ReadBmp);
        old_ = platform::DataFolder();
        platform::SetDataFolder(dir_);
        kit::Texture::SetImagePath("textures\\Models\\;textures\\Trees\\;textures\\buildings\\;textures\\effects\\;textures\\");
    }
    void TearDown() override {
        kit::Texture::SetImagePath("");
        platform::SetDataFolder(old_);
        kit::ClearImageFormats();
        kit::EngineTerm();
    }

    static std::string Bytes(const std::string& game_path) {
        std::string b;
        EXPECT_TRUE(platform::ReadWholeFile(game_path, &b, platform::PathScope::Data)) << game_path;
        return b;
    }
    kit::Clump* Model(const std::string& game_path) {
        kit::Clump* c = models::read_dff_file(game_path.c_str());
        EXPECT_TRUE(c) << game_path << ": " << models::LastStreamError().text;
        return c;
    }
    kit::Animation* Clip(const std::string& game_path) {
        kit::Animation* a = models::anim_file_read(game_path.c_str());
        EXPECT_TRUE(a) << game_path << ": " << models::LastStreamError().text;
        return a;
    }
    static std::vector<std::string> AllClipFiles() {
        std::vector<std::string> f;
        for (const clips::Clip& c : clips::AllClips()) f.push_back(clips::ClipFile(c));
        for (const std::string& s : models_gen::SceneryClipFiles()) f.push_back(s);
        f.push_back(models_gen::kDefaultClip);
        f.push_back(models_gen::kDefaultAttachedClip);
        return f;
    }
    // The corners of the box round every vertex of a model (its parts' frames
    // stand at the root), after checking each part has something to draw.
    static std::pair<kit::V3d, kit::V3d> Bounds(const kit::Clump* c) {
        kit::V3d lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        EXPECT_GT(c->CountAtomics(), 0);
        for (const kit::Atomic* a : c->Atomics()) {
            const kit::Geometry* g = a->GetGeometry();
            EXPECT_GT(g->NumVertices(), 0);
            EXPECT_GT(g->NumTriangles(), 0);
            for (const kit::V3d& p : g->GetMorphTarget(0).positions) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        }
        return {lo, hi};
    }
    // The strings of a frame's tokens (element 0 of its first array).
    static std::string Token(const kit::Frame* f) {
        if (f->UserData().empty() || f->UserData()[0].strings.empty() || !f->UserData()[0].strings[0]) return "";
        return *f->UserData()[0].strings[0];
    }

    static std::string dir_;
    std::string old_;
};
std::string ModelsGen::dir_;

std::vector<uint8_t> ToVec(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A quad drawn on both sides shows each corner's texel from behind too: a
// flag read from behind is mirrored, as through the cloth, never upside down.
TEST(MeshBuilder, ABothSidedQuadsBackKeepsEachCornersTexel) {
    meshgen::MeshBuilder m;
    m.Material("flag");
    m.SetUv({0.0f, 0.0f, 1.0f, 0.78f});
    m.Quad({0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, true);
    kit::Geometry* g = m.Build();
    ASSERT_EQ(g->NumVertices(), 8);
    ASSERT_EQ(g->NumTriangles(), 4);
    const kit::MorphTarget& t = g->GetMorphTarget(0);
    const std::vector<kit::V2d>& uv = g->TexCoords(0);
    for (int front = 0; front < 4; ++front)
        for (int back = 4; back < 8; ++back) {
            if (t.positions[size_t(front)].x != t.positions[size_t(back)].x ||
                t.positions[size_t(front)].y != t.positions[size_t(back)].y)
                continue;
            SCOPED_TRACE("corner " + std::to_string(front));
            EXPECT_EQ(uv[size_t(back)].x, uv[size_t(front)].x);
            EXPECT_EQ(uv[size_t(back)].y, uv[size_t(front)].y);
            EXPECT_LT(t.normals[size_t(back)].z * t.normals[size_t(front)].z, 0.0f) << "the back faces the other way";
        }
    g->Release();
}

TEST_F(ModelsGen, EveryModelReadsAndWritesBackToItsBytes) {
    std::vector<std::string> files = models_gen::InfantryModelFiles();
    for (const auto& list : {models_gen::VehicleModelFiles(), models_gen::SceneryModelFiles()})
        files.insert(files.end(), list.begin(), list.end());
    ASSERT_GT(files.size(), 200u);
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const std::string bytes = Bytes(f);
        kit::Clump* c = Model(f);
        if (!c) continue;
        models::ReverseReadOrders(c);
        models::MemoryBlock out;
        ASSERT_TRUE(models::write_dff_to_memory(c, &out));
        EXPECT_TRUE(out.bytes == ToVec(bytes)) << "written " << out.bytes.size() << " of " << bytes.size();
        c->Destroy();
    }
}

TEST_F(ModelsGen, EveryClipReadsBackToItsBytesAndMatchesItsRecord) {
    for (const std::string& f : AllClipFiles()) {
        SCOPED_TRACE(f);
        const std::string bytes = Bytes(f);
        kit::Animation* a = Clip(f);
        if (!a) continue;
        models::MemoryBlock empty, out;
        models::Stream* s = models::stream_open(models::StreamKind::Memory, models::StreamAccess::Write, &empty);
        ASSERT_TRUE(models::anim_stream_write(a, s));
        models::stream_close(s, &out);
        EXPECT_TRUE(out.bytes == ToVec(bytes));
        a->Destroy();
    }
    // Frame counts and durations as the table has them: (frames - 1) / 14.925373.
    std::map<int, int> vehicle_nodes;  // clip base -> node count of its vehicle
    for (const gamedata::VehicleModel& v : gamedata::VehicleModels()) {
        kit::Clump* c = Model("models\\vehicle\\" + std::to_string(v.model) + ".dff");
        ASSERT_TRUE(c);
        vehicle_nodes[clips::VehicleClipBase(v.clip_block)] = kit::FindAnimHierarchy(c->GetFrame())->NumNodes();
        c->Destroy();
    }
    for (const clips::Clip& c : clips::AllClips()) {
        SCOPED_TRACE(c.id);
        kit::Animation* a = Clip(clips::ClipFile(c));
        if (!a) continue;
        EXPECT_EQ(a->Duration(), float(c.frames - 1) / 14.925373f);
        EXPECT_LT(c.event_frame, c.frames);
        EXPECT_EQ(a->NumNodes(), c.vehicle ? vehicle_nodes[c.id - c.number] : 22);
        for (const kit::Keyframe& k : a->Keys()) EXPECT_LE(k.time, a->Duration());
        // A looping clip ends where it starts, so it loops without a jump.
        if (c.loops) {
            for (int n = 0; n < a->NumNodes(); ++n) {
                const kit::Keyframe& first = a->Keys()[size_t(a->NodeKeys(n).front())];
                const kit::Keyframe& last = a->Keys()[size_t(a->NodeKeys(n).back())];
                EXPECT_NEAR(first.translation.y, last.translation.y, 0.02f) << n;
                EXPECT_NEAR(std::abs(first.rotation.w), std::abs(last.rotation.w), 0.02f) << n;
            }
        }
        a->Destroy();
    }
}

TEST_F(ModelsGen, SoldiersCarryTheSkeletonAndTheNamesTheGameRewrites) {
    const auto models = gamedata::InfantryModels();
    std::set<int> ids;
    for (const auto& m : models) ids.insert(m.model);
    for (const auto& v : gamedata::VehicleModels())
        if (v.vclass > 3) ids.insert(v.model);  // the crew kind that is read through the rewrite
    EXPECT_LE(ids.size(), 100u);
    for (const auto& m : models) {
        const std::string skin = m.side == 0 ? "us_skin_export" : "ge_skin_export";
        size_t first_atoms = 0;
        for (const char* suffix : models_gen::kDetailSuffixes) {
            const std::string f = "models\\unit_dff\\" + std::to_string(m.model) + suffix + ".dff";
            SCOPED_TRACE(f);
            const std::string bytes = Bytes(f);
            // Each name once, inside a string chunk (type 2) of 16 bytes.
            for (const std::string& name : {skin, std::string("Hg_face_export")}) {
                const size_t at = bytes.find(name);
                ASSERT_NE(at, std::string::npos) << name;
                EXPECT_EQ(bytes.find(name, at + 1), std::string::npos) << name;
                uint32_t type, length;
                std::memcpy(&type, bytes.data() + at - 12, 4);
                std::memcpy(&length, bytes.data() + at - 8, 4);
                EXPECT_EQ(type, 2u);
                EXPECT_EQ(length, 16u);
            }
            kit::Clump* c = Model(f);
            ASSERT_TRUE(c);
            kit::AnimHierarchy* h = kit::FindAnimHierarchy(c->GetFrame());
            ASSERT_TRUE(h);
            EXPECT_EQ(h->NumNodes(), 22);
            // Weapon and muzzle nodes of both families have frames.
            for (int n : {12, 13, 20, 21}) EXPECT_TRUE(h->GetNode(n).frame) << n;
            EXPECT_EQ(h->GetNode(13).frame->Parent(), h->GetNode(12).frame);
            EXPECT_EQ(h->GetNode(21).frame->Parent(), h->GetNode(20).frame);
            // The detail files hold the same atomics in the same order.
            if (!first_atoms) first_atoms = size_t(c->CountAtomics());
            EXPECT_EQ(size_t(c->CountAtomics()), first_atoms);
            const kit::Geometry* g = c->Atomics()[0]->GetGeometry();
            ASSERT_TRUE(g->GetSkin());
            EXPECT_EQ(g->GetSkin()->bone_count, 22);
            c->Destroy();
        }
    }
    for (const char* f : {models_gen::kDefaultModel, models_gen::kDefaultAttached}) {
        kit::Clump* c = Model(f);
        ASSERT_TRUE(c);
        c->Destroy();
    }
}

TEST_F(ModelsGen, VehiclesCarryTheTokensOfTheirParts) {
    // Read as the game reads them; between them the vehicles use every row
    // of the token table, a limit of 360 and one above 90.
    std::set<int> rows_used;
    bool full_circle = false, cut_to_89 = false;
    for (const gamedata::VehicleModel& v : gamedata::VehicleModels()) {
        const std::string f = "models\\vehicle\\" + std::to_string(v.model) + ".dff";
        SCOPED_TRACE(f);
        kit::Clump* c = Model(f);
        ASSERT_TRUE(c);
        const int kind = clips::VehicleKind(v.vclass);
        models::MountWeapons weapons;
        for (int i = 0; i < 4; ++i) {
            weapons.hull_rows[i] = v.hull_weapons[size_t(i)];
            weapons.turret_rows[i] = v.turret_weapons[size_t(i)];
        }
        weapons.row_of = [](int id) { return id; };
        models::VehicleRoles r;
        models::ReadVehicleRoles(c, v.vclass, weapons, &r);
        int sides[3] = {0, 0, 0};
        for (const models::VehicleWheel& w : r.wheels) {
            ++sides[w.side];
            EXPECT_GT(w.roll_length, 0.5f);
            EXPECT_TRUE(w.angle >= 0.0f && w.angle < 360.0f);
        }
        EXPECT_EQ(sides[1], sides[2]);
        EXPECT_GE(sides[1], 1);
        const bool turreted = v.turret_weapons[0] >= 0;
        EXPECT_EQ(r.turret != nullptr, turreted);
        EXPECT_EQ(r.gun != nullptr, turreted || kind == 1);
        // Driving vehicles hide a collision box; guns keep their shield with the crew.
        EXPECT_EQ(r.special_2000 != nullptr, kind == 2);
        if (kind == 2) {
            EXPECT_NE(r.special_3000, nullptr);
        }
        // A tank's open hatch lid goes with its crew.
        if (turreted && kind == 2) {
            EXPECT_GE(r.crew.size(), 1u);
        }
        EXPECT_GE(r.crew_counted + int(r.crew.size()), 1);
        // Every weapon has its mount's muzzle.
        for (int i = 0; i < 4; ++i) {
            if (v.hull_weapons[size_t(i)] >= 0) {
                EXPECT_NE(r.hull_mounts[i].muzzle, nullptr) << "hull " << i;
            }
            if (v.turret_weapons[size_t(i)] >= 0) {
                EXPECT_NE(r.turret_mounts[i].muzzle, nullptr) << "turret " << i;
            }
            for (const models::MountEntry* e : {&r.hull_mounts[i], &r.turret_mounts[i]}) {
                if (!e->frame) continue;
                full_circle = full_circle || e->limits[0] == 360;
                cut_to_89 = cut_to_89 || e->limits[0] == 89;
            }
        }
        c->GetFrame()->ForHierarchy([&](kit::Frame* fr) {
            for (const std::string& t : models::FrameTokens(*fr)) {
                const int role = models::TokenInt(t);
                const int row = role == 2 ? 1 : role == 104 ? 105 : role == 300 ? 200 : role == 511 ? 510
                              : (role >= 101 && role <= 103) ? 101 : (role >= 106 && role <= 108) ? 106
                              : (role >= 500 && role <= 503) ? 500 : (role >= 505 && role <= 508) ? 505
                              : (role >= 1500 && role <= 1569) ? 1500 : role;
                rows_used.insert(row);
            }
        });
        // Guns and soft vehicles are read through the skin rewrite: their crew's names are there.
        if (v.vclass > 3) {
            const std::string bytes = Bytes(f);
            EXPECT_NE(bytes.find(v.side == 0 ? "us_skin_export" : "ge_skin_export"), std::string::npos);
            EXPECT_NE(bytes.find("Hg_face_export"), std::string::npos);
        }
        c->Destroy();
    }
    for (int row : {1, 100, 101, 105, 106, 200, 500, 505, 510, 1500, 2000, 3000}) EXPECT_TRUE(rows_used.count(row)) << row;
    EXPECT_TRUE(full_circle);
    EXPECT_TRUE(cut_to_89);
}

TEST_F(ModelsGen, BuildingsHaveNumberedPartsAndTheirDamageStages) {
    for (const scenery::Building& b : scenery::kBuildings) {
        for (int s = 0; s <= b.stages + 1; ++s) {
            const std::string f = std::string("models\\buildings\\") + b.name + (s ? "d" + std::to_string(s) : "") + ".dff";
            SCOPED_TRACE(f);
            // The stage search stops at the first missing stage.
            if (s == b.stages + 1) {
                EXPECT_FALSE(platform::PathExists(f, platform::PathScope::Data));
                continue;
            }
            kit::Clump* c = Model(f);
            ASSERT_TRUE(c);
            EXPECT_LE(c->CountAtomics(), 10);
            // Standing, it fills the footprint the worlds give it (eaves and
            // wheels may reach a little over), from the ground up.
            const auto [lo, hi] = Bounds(c);
            if (s == 0) {
                for (float half : {-lo.x, hi.x}) EXPECT_TRUE(half > b.w * 0.4f && half < b.w * 0.5f + 0.5f) << half;
                for (float half : {-lo.z, hi.z}) EXPECT_TRUE(half > b.d * 0.4f && half < b.d * 0.5f + 0.5f) << half;
                EXPECT_GT(hi.y, 2.0f);
            }
            EXPECT_LT(lo.y, 0.1f);
            for (kit::Atomic* a : c->Atomics()) {
                const std::string t = Token(a->GetFrame());
                ASSERT_FALSE(t.empty());
                const int part = std::stoi(t), second = std::stoi(t.substr(t.find(' ') + 1));
                EXPECT_TRUE(part < 40 || (part >= 50 && part < 60) || part == 70) << part;
                EXPECT_EQ(second / 10, b.kind);
            }
            c->Destroy();
        }
    }
    EXPECT_TRUE(platform::PathExists("models\\buildings\\house01.dff", platform::PathScope::Data));
}

TEST_F(ModelsGen, StaticObjectsStandOnTheGround) {
    for (const scenery::StaticObject& o : scenery::kStaticObjects) {
        const std::string f = std::string("models\\wrenns_objects\\") + o.name + ".dff";
        SCOPED_TRACE(f);
        kit::Clump* c = Model(f);
        ASSERT_TRUE(c);
        const auto [lo, hi] = Bounds(c);
        EXPECT_NEAR(lo.y, 0.0f, 0.1f);
        EXPECT_GT(hi.y, 1.0f);
        EXPECT_LT(std::max({-lo.x, hi.x, -lo.z, hi.z}), 5.0f);
        c->Destroy();
    }
}

// Each world read as the game reads it: every building resolves to its own
// model (not the reader's stand-in house), no static object is dropped as
// missing (the trees' kinds are the world generator's test).
TEST_F(ModelsGen, EveryWorldPlacesOnlyModelsThatWereWritten) {
    std::set<std::string> written;
    for (std::string f : models_gen::SceneryModelFiles()) {
        for (char& ch : f) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        written.insert(f);
    }
    auto was_written = [&](std::string path) {
        for (char& ch : path) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return written.count(path) == 1 && platform::PathExists(path, platform::PathScope::Data);
    };
    size_t buildings = 0, objects = 0;
    for (const worldgen::WorldSpec& spec : worldgen::Worlds()) {
        SCOPED_TRACE(spec.path);
        EnvFileStream stream;
        ASSERT_TRUE(stream.Open(spec.path.c_str(), "rb"));
        WorldPlacements placed;
        WorldFileReader::Targets targets;
        targets.placements = &placed;
        ASSERT_TRUE(WorldFileReader(&stream, targets).Read());
        const worldgen::Plan plan = worldgen::MakePlan(spec, 8);
        ASSERT_EQ(placed.buildings.size(), plan.buildings.size());
        EXPECT_EQ(placed.static_objects.size(), plan.static_objects.size());
        for (const BuildingPlacement& b : placed.buildings) {
            EXPECT_NE(b.model, WorldFileReader::kDefaultBuilding);
            EXPECT_TRUE(was_written(b.model)) << b.model;
        }
        for (const StaticPlacement& s : placed.static_objects) EXPECT_TRUE(was_written(s.model)) << s.model;
        buildings += placed.buildings.size();
        objects += placed.static_objects.size();
    }
    EXPECT_GT(buildings, 20u);
    EXPECT_GT(objects, 5u);
}

// A burst throws its debris model scaled by its size / 8, several times
// for a shell or a bomb: at the heaviest burst any weapon makes every piece
// is still smaller than a man, where pieces of several metres flew across
// the screen as crates.
TEST_F(ModelsGen, BurstDebrisStaysSmallerThanAManAtTheHeaviestBurst) {
    RegisterBattleClasses();
    load_game_databases();
    int heaviest = 0;
    for (int r = 0; r < weapon_table->count; ++r)
        for (int kind = 0; kind < kAmmoKinds; ++kind)
            heaviest = std::max(heaviest, weapon_table->rows[r][weapon_word::kExplosionSize + kind]);
    free_game_tables();
    ASSERT_GT(heaviest, 8) << "some burst scales the debris up";
    const float scale = float(heaviest) / 8.0f;
    for (int n = 1; n <= 5; ++n) {
        const std::string f = models_gen::scenery_kit::DebrisFile(n, ".dff");
        SCOPED_TRACE(f);
        kit::Clump* c = Model(f);
        ASSERT_TRUE(c);
        // Every piece stands at one bone's place: the box round them all is
        // the largest piece's.
        const auto [lo, hi] = Bounds(c);
        const float across = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        EXPECT_LT(across * scale, 1.5f) << "heaviest burst size " << heaviest;
        EXPECT_GT(across * scale, 0.1f) << "still seen";
        c->Destroy();
    }
}

}  // namespace
