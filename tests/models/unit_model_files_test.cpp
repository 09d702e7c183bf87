// The files behind the units' models: clip and model names, the skin and
// face rewrite on small images, the offset cache's limits, the fallbacks, the
// face count, and the vehicle token reader on a model built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "models/frame_tokens.h"
#include "models/unit_model_files.h"
#include "models/vehicle_roles.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/msgbox.h"
#include "util/random_draws.h"

namespace {

TEST(UnitModelNames, ClipAndModelFiles) {
    struct Case {
        int clip;
        bool infantry, attached;
        const char* path;
    };
    const Case cases[] = {
        {0, true, false, "models\\rifle\\000.anm"},     {4, true, false, "models\\rifle\\004.anm"},
        {31, true, false, "models\\rifle\\031.anm"},    {531, true, false, "models\\sub\\531.anm"},
        {514, true, true, "models\\sub\\514b.anm"},     {4031, true, false, "models\\bazooka\\4031.anm"},
        {6010, true, false, "models\\heavy42\\6010.anm"}, {8151, false, false, "models\\vehicle\\8151.anm"},
        {3, false, false, "models\\vehicle\\003.anm"},  {6500, true, false, ""},
        {-1, true, false, ""},                          {12000, true, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(models::ClipFilePath(c.clip, c.infantry, c.attached), c.path) << c.clip;
    EXPECT_EQ(models::ModelFilePath(1001, true), "models\\unit_dff\\1001.dff");
    EXPECT_EQ(models::ModelFilePath(10001, false), "models\\vehicle\\10001.dff");
    EXPECT_EQ(models::DefaultModelPath(false), "models\\22001.dff");
    EXPECT_EQ(models::DefaultClipPath(true), "models\\22002.anm");
    // Through the rewrite the identifier picks the folder, the variant a letter.
    EXPECT_EQ(models::RewriteModelPath(8000, 0), "models\\vehicle\\8000.dff");
    EXPECT_EQ(models::RewriteModelPath(7999, 0), "models\\vehicle\\7999.dff");
    EXPECT_EQ(models::RewriteModelPath(11999, 2), "models\\vehicle\\11999n.dff");
    EXPECT_EQ(models::RewriteModelPath(12000, 0), "models\\unit_dff\\12000.dff");
    EXPECT_EQ(models::RewriteModelPath(7998, 1), "models\\unit_dff\\7998m.dff");
    EXPECT_EQ(models::RewriteModelPath(1001, 9), "models\\unit_dff\\1001u.dff");
    EXPECT_EQ(models::RewriteModelPath(1001, 10), "models\\unit_dff\\1001.dff");
}

// A small model image: filler with the names at the given offsets, and the
// 20 spare bytes an image has past its file.
struct Image {
    std::vector<uint8_t> bytes;
    size_t file_size;
    Image(size_t size, std::vector<std::pair<size_t, const char*>> names) : bytes(size + 20, '.'), file_size(size) {
        for (size_t i = size; i < bytes.size(); ++i) bytes[i] = 0;
        for (const auto& n : names) std::memcpy(bytes.data() + n.first, n.second, std::strlen(n.second) + 1);
    }
    std::string At(size_t offset) const { return std::string(reinterpret_cast<const char*>(bytes.data() + offset)); }
};

models::SkinRewrite How(int side, char skin, int face, int variant, bool every_skin = false) {
    models::SkinRewrite h;
    h.side = side;
    h.skin = skin;
    h.face = models::FaceText(face);
    h.variant = variant;
    h.every_skin = every_skin;
    return h;
}

TEST(SkinRewrite, InfantryTakesSkinAndFace) {
    struct Case {
        int side, face;
        char skin;
        const char* skin_text;
        const char* face_text;
    };
    const Case cases[] = {
        {0, 12, '3', "us_skin_expor3", "Hg_face_expor12"},
        {1, 0, '0', "ge_skin_expor0", "Hg_face_export"},  // face 0 keeps the name
        {0, 99, '5', "us_skin_expor5", "Hg_face_expor99"},
        {0, 150, '1', "us_skin_expor1", "Hg_face_expor50"},  // never three digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        Image img(64, {{4, c.side == 0 ? "us_skin_export" : "ge_skin_export"}, {40, "Hg_face_export"}});
        models::SkinOffsetCache::Entry e;
        models::RewriteSkinAndFace(e, img.bytes, img.file_size, How(c.side, c.skin, c.face, 0));
        EXPECT_EQ(img.At(4), c.skin_text);
        EXPECT_EQ(img.At(40), c.face_text);
        EXPECT_EQ(e.skin_count, 1);
        EXPECT_EQ(e.face_count, 1);
        // Nothing past the two names changed.
        EXPECT_EQ(img.bytes[57], '.');
        EXPECT_EQ(img.bytes[3], '.');
    }
}

TEST(SkinRewrite, EveryOccurrenceForKindOneAndNothingWhereTheNameIsNot) {
    // Kind 1: all three skins rewritten.
    Image img(120, {{0, "us_skin_export"}, {30, "us_skin_export"}, {60, "us_skin_export"}, {90, "Hg_face_export"}});
    models::SkinOffsetCache::Entry e;
    models::RewriteSkinAndFace(e, img.bytes, img.file_size, How(0, '2', 7, 0, true));
    for (size_t at : {0u, 30u, 60u}) EXPECT_EQ(img.At(at), "us_skin_expor2") << at;
    EXPECT_EQ(img.At(90), "Hg_face_expor7");
    EXPECT_EQ(e.skin_count, 3);

    // The name absent: nothing is written (offset 0 least of all).
    platform::SetDebugHook([](const char*) {});
    Image plain(40, {});
    const std::vector<uint8_t> before = plain.bytes;
    models::SkinOffsetCache::Entry none;
    none.model = 4242;
    models::RewriteSkinAndFace(none, plain.bytes, plain.file_size, How(0, '1', 3, 0));
    EXPECT_EQ(plain.bytes, before);
    EXPECT_EQ(none.skin_count, 0);
    platform::SetDebugHook(nullptr);
}

TEST(SkinRewrite, VariantsUseTheirOwnSlots) {
    models::SkinOffsetCache::Entry e;
    e.model = 1001;
    Image base(64, {{8, "us_skin_export"}, {32, "Hg_face_export"}});
    models::RewriteSkinAndFace(e, base.bytes, base.file_size, How(0, '0', 5, 0));
    // The detail file of variant 2 keeps its names elsewhere: it is scanned
    // into slot 2 and written there.
    Image detail(64, {{20, "us_skin_export"}, {44, "Hg_face_export"}});
    models::RewriteSkinAndFace(e, detail.bytes, detail.file_size, How(0, '0', 5, 2));
    EXPECT_EQ(e.skin[2], 20);
    EXPECT_EQ(detail.At(20), "us_skin_expor0");
    EXPECT_EQ(detail.At(44), "Hg_face_expor5");
    // A base file with three names is not scanned again for variant 2; slot 2
    // holds an offset of the base file, where the detail file has no name:
    // nothing is written there.
    models::SkinOffsetCache::Entry many;
    many.model = 1002;
    Image three(96, {{0, "us_skin_export"}, {30, "us_skin_export"}, {60, "us_skin_export"}, {80, "Hg_face_export"}});
    models::RewriteSkinAndFace(many, three.bytes, three.file_size, How(0, '1', 1, 0));
    platform::SetDebugHook([](const char*) {});
    Image other(96, {{10, "us_skin_export"}});
    const std::vector<uint8_t> before = other.bytes;
    models::RewriteSkinAndFace(many, other.bytes, other.file_size, How(0, '1', 1, 2));
    platform::SetDebugHook(nullptr);
    EXPECT_EQ(other.bytes, before);
    // Variant 9 writes the skin only.
    models::SkinOffsetCache::Entry nine;
    Image v9(64, {{8, "us_skin_export"}, {32, "Hg_face_export"}});
    models::RewriteSkinAndFace(nine, v9.bytes, v9.file_size, How(0, '4', 5, 9));
    EXPECT_EQ(v9.At(8), "us_skin_expor4");
    EXPECT_EQ(v9.At(32), "Hg_face_export");
}

TEST(SkinRewrite, TheCacheKeepsItsLimits) {
    models::SkinOffsetCache cache;
    for (int m = 0; m < models::SkinOffsetCache::kModels; ++m) ASSERT_NE(cache.Find(m), nullptr);
    EXPECT_EQ(cache.Find(5)->model, 5);
    EXPECT_EQ(cache.Find(100), nullptr);
    EXPECT_EQ(cache.Size(), 100);
    // Twelve names: the count says 12, the first 11 are kept and rewritten.
    std::vector<std::pair<size_t, const char*>> names;
    for (size_t i = 0; i < 12; ++i) names.push_back({i * 16, "us_skin_export"});
    Image img(200, names);
    models::SkinOffsetCache::Entry e;
    models::RewriteSkinAndFace(e, img.bytes, img.file_size, How(0, '3', 0, 0, true));
    EXPECT_EQ(e.skin_count, 12);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(img.At(i * 16), "us_skin_expor3");
    EXPECT_EQ(img.At(11 * 16), "us_skin_export");
}

TEST(UnitModelFallbacks, CountedEachTimeLoggedOnce) {
    models::ResetFallbacks();
    static std::string log;
    log.clear();
    platform::SetDebugHook([](const char* t) { log += t; });
    models::NoteFallback("clip models\\rifle\\999.anm did not load");
    models::NoteFallback("clip models\\rifle\\999.anm did not load");
    models::NoteFallback("model 77 did not load");
    platform::SetDebugHook(nullptr);
    EXPECT_EQ(models::FallbackCount(), 3);
    EXPECT_EQ(log, "Unit models: clip models\\rifle\\999.anm did not load\nUnit models: model 77 did not load\n");
    models::ResetFallbacks();
}

class UnitModelFiles : public hgtest::ModelTest {};

TEST_F(UnitModelFiles, FaceTexturesAreCounted) {
    std::filesystem::create_directories(scratch_ + "/textures/models");
    EXPECT_EQ(models::count_face_textures(), 1);
    for (int n = 1; n <= 3; ++n) std::fclose(std::fopen((scratch_ + "/textures/models/Hg_face_expor" + std::to_string(n) + ".bmp").c_str(), "wb"));
    EXPECT_EQ(models::count_face_textures(), 4);
    for (int n = 4; n <= 120; ++n) std::fclose(std::fopen((scratch_ + "/textures/models/Hg_face_expor" + std::to_string(n) + ".bmp").c_str(), "wb"));
    EXPECT_EQ(models::count_face_textures(), models::kFaceLimit);
}

// ---------------------------------------------------------------------------
// Vehicle tokens

kit::Geometry* OneTriangle() {
    kit::Geometry* g = kit::Geometry::Create(3, 1, kit::Geometry::kPositions);
    g->GetMorphTarget(0).positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g->Triangles()[0] = {{0, 1, 2}, 0};
    kit::Material* m = kit::Material::Create();
    g->AddMaterial(m);
    m->Release();
    g->CalculateBoundingSphere();
    return g;
}

kit::UserDataArray Strings(std::vector<std::optional<std::string>> s) {
    kit::UserDataArray a;
    a.format = kit::UserDataArray::Format::String;
    a.strings = std::move(s);
    return a;
}

// A frame under the root at `at`, with its user data; with an atomic unless `bare`.
kit::Frame* Part(kit::Clump* c, kit::Frame* parent, kit::V3d at, std::vector<kit::UserDataArray> data, bool bare = false,
                 bool skinned = false) {
    kit::Frame* f = kit::Frame::Create();
    f->Translate(at, kit::Combine::Replace);
    parent->AddChild(f);
    f->UserData() = std::move(data);
    if (bare) return f;
    kit::Atomic* a = kit::Atomic::Create();
    kit::Geometry* g = OneTriangle();
    if (skinned) g->SetSkin(std::make_unique<kit::Skin>());
    a->SetGeometry(g);
    g->Release();
    a->SetFrame(f);
    c->AddAtomic(a);
    return f;
}

TEST(VehicleRoles, TokensFillTheRolesWithinBounds) {
    seed_random_draws(1);
    kit::Clump* c = kit::Clump::Create();
    kit::Frame* root = kit::Frame::Create();
    c->SetFrame(root);
    // Thirty wheels first: the atomic list runs newest first, so they come last.
    for (int i = 0; i < 30; ++i) Part(c, root, {0, 0, float(i)}, {Strings({"2 1.0"})});
    kit::Frame* wheel = Part(c, root, {1, 0, 0}, {Strings({"1 3.0"})});
    Part(c, root, {2, 0, 0}, {Strings({"2"})});  // no roll length: passed over
    // Element i of array i: array 1's second element; a short array 2, a
    // number array and a null string give nothing.
    kit::UserDataArray numbers;
    numbers.format = kit::UserDataArray::Format::Int;
    numbers.ints = {1, 2, 3};
    kit::Frame* two = Part(c, root, {3, 0, 0},
                           {Strings({"2 2.5"}), Strings({"x", "2\t4.0\r\n"}), Strings({"1 9"}), numbers, Strings({std::nullopt})});
    kit::Frame* turret = Part(c, root, {0, 2, 0}, {Strings({"100 360 360"})});
    kit::Frame* coax = Part(c, turret, {0, 0, 1}, {Strings({"101 120 30"})});
    kit::Frame* hull_gun = Part(c, root, {0, 1, 2}, {Strings({"104 45 45"})});
    Part(c, root, {0, 1, -2}, {Strings({"107 10 400"})});
    Part(c, root, {0, 3, 0}, {Strings({"109 504 509 300"})});
    Part(c, root, {0, 4, 0}, {Strings({"crewman 1520"})});
    Part(c, root, {0, 5, 0}, {Strings({"2000"})});
    Part(c, root, {0, 6, 0}, {Strings({"3000"})});
    Part(c, root, {0, 7, 0}, {Strings({"1 2.0"})}, false, true);  // a crew figure: tokens not read
    kit::Frame* main_muzzle = Part(c, turret, {0, 0, 4}, {Strings({"500 1025"})}, true);
    kit::Frame* coax_muzzle = Part(c, coax, {0, 0, 1}, {Strings({"501 1010"})}, true);
    Part(c, root, {0, 0, 9}, {Strings({"502 555"})}, true);  // no such weapon
    kit::Frame* hull_muzzle = Part(c, hull_gun, {0, 0, 1}, {Strings({"505 1010"})}, true);
    kit::Frame* exhaust = Part(c, root, {0, 0, -3}, {Strings({"511"})}, true);

    models::MountWeapons w;
    w.turret_rows[0] = 25;
    w.turret_rows[1] = 10;
    w.hull_rows[0] = 10;
    w.row_of = [](int id) { return id == 1025 ? 25 : id == 1010 ? 10 : -1; };
    models::VehicleRoles r;
    const int64_t draws = g_random_draws.kit;
    models::ReadVehicleRoles(c, 1, w, &r);

    ASSERT_EQ(int(r.wheels.size()), models::VehicleRoles::kMaxWheels);
    EXPECT_EQ(g_random_draws.kit - draws, 30);  // one draw a wheel kept
    int side1 = 0;
    std::vector<float> rolls_of_two;
    for (const models::VehicleWheel& wh : r.wheels) {
        side1 += wh.side == 1;
        if (wh.frame == wheel) {
            EXPECT_EQ(wh.roll_length, 3.0f);
        }
        if (wh.frame == two) rolls_of_two.push_back(wh.roll_length);
        EXPECT_TRUE(wh.angle >= 0.0f && wh.angle < 360.0f);
    }
    EXPECT_EQ(side1, 1);
    EXPECT_EQ(rolls_of_two, (std::vector<float>{2.5f, 4.0f}));
    EXPECT_EQ(r.turret, turret);
    EXPECT_EQ(r.turret_mounts[0].limits[0], 360);
    EXPECT_EQ(r.turret_mounts[1].frame, coax);
    EXPECT_EQ(r.turret_mounts[1].limits[0], 89);  // above 90
    EXPECT_EQ(r.turret_mounts[1].limits[1], 30);
    EXPECT_EQ(r.hull_mounts[0].frame, hull_gun);
    EXPECT_EQ(r.hull_mounts[2].limits[1], 89);
    EXPECT_NE(r.gun, nullptr);
    EXPECT_EQ(r.turret_mounts[0].muzzle, main_muzzle);
    EXPECT_EQ(r.turret_mounts[1].muzzle, coax_muzzle);
    EXPECT_EQ(r.turret_mounts[2].muzzle, nullptr);
    EXPECT_EQ(r.hull_mounts[0].muzzle, hull_muzzle);
    EXPECT_EQ(r.frames[1], exhaust);
    ASSERT_NE(r.special_2000, nullptr);
    ASSERT_NE(r.special_3000, nullptr);
    EXPECT_EQ(r.crew.size(), 2u);  // the collision-only part and the crew figure
    EXPECT_EQ(r.turret_mounts[2].target, -1.0f);
    EXPECT_EQ(r.hull_mounts[2].target, 0.0f);
    EXPECT_EQ(r.hull_mounts[2].value, 12);
    // Offsets right after the load (a type below 4).
    EXPECT_TRUE(r.turret_flag);
    EXPECT_EQ(r.turret_muzzle_offsets[0], (kit::V3d{0, 2, 4}));
    EXPECT_EQ(r.mount_muzzle_offsets[4], (kit::V3d{0, 0, 4}));
    EXPECT_EQ(r.mount_muzzle_offsets[0], (kit::V3d{0, 0, 1}));
    EXPECT_EQ(r.mount_muzzle_offsets[5], (kit::V3d{0, 0, 1}));
    // From the gun frame at (0, 3, 0) to the turret's muzzle at (0, 2, 4).
    EXPECT_NEAR(r.gun_length, std::sqrt(17.0f), 1e-5f);
    // A type-2 vehicle only counts its crew figures.
    models::ReadVehicleRoles(c, 2, w, &r);
    EXPECT_EQ(r.crew_counted, 1);
    EXPECT_EQ(r.crew.size(), 1u);
    c->Destroy();
}

}  // namespace
