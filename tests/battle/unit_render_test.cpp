// Units drawn as the game draws them: the battle's own model loading puts
// them in the environment's world with their skins and faces rewritten, their
// clips pose them, and the kit draws the world through GL. Both sides rest,
// walk and lie prone; a gun with its crew and two tanks, one with its turret
// turned, stand behind them. The picture is kept under build/test-output/
// and its pixels checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/bound_state.h"
#include "lit_stage.h"
#include "picture_output.h"
#include "platform/kit/clump.h"
#include "platform/kit/geometry.h"
#include "platform/kit/texture.h"
#include "platform/mathf.h"
#include "unit_model_fixture.h"
#include "world/environment.h"

namespace battletest {
namespace {

constexpr int kW = 640, kH = 360;

struct Patch {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1, count = 0;
    int r = 0, g = 0, b = 0;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

class UnitRender : public UnitModels {
protected:
    void SetUp() override {
        InGameBattle([&] {
            UnitModels::SetUp();
            // The rig starts the kit on a window of its own.
            kit::EngineTerm();
            std::string error;
            ASSERT_TRUE(stage_.Start(kW, kH, "textures\\Models\\;textures\\", {0.45f, 0.45f, 0.45f, 1},
                                     {0.75f, 0.72f, 0.65f, 1}, &error))
                << error;
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            free_battle_records();  // the models leave the world before it goes
            stage_.Stop();
            kit::EngineInit();
            models::AttachModelPlugins();
            UnitModels::TearDown();
        });
    }

    // A unit placed and posed: its clip chosen, a few ticks played.
    void Pose(soldier& u, float x, float z, float heading, int clip, int ticks = 6) {
        u.visible = 1;  // the local player sees it: drawn
        const float at[3] = {x, 0.0f, z};
        u.set_position(at, heading);
        u.set_animation(clip);
        for (int t = 0; t < ticks; ++t) u.animate(0.0f);
    }

    Patch Find(int bx0, int bx1, int by0 = 0, int by1 = kH) const {
        Patch p;
        for (int y = by0; y < by1; ++y)
            for (int x = bx0; x < bx1; ++x) {
                const uint32_t px = pixels_[size_t(y) * kW + size_t(x)];
                const int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
                const int br = (background_ >> 16) & 255, bg = (background_ >> 8) & 255, bb = background_ & 255;
                if (std::abs(r - br) + std::abs(g - bg) + std::abs(b - bb) < 24) continue;
                p.x0 = std::min(p.x0, x), p.x1 = std::max(p.x1, x);
                p.y0 = std::min(p.y0, y), p.y1 = std::max(p.y1, y);
                p.r += r, p.g += g, p.b += b;
                ++p.count;
            }
        if (p.count) p.r /= p.count, p.g /= p.count, p.b /= p.count;
        return p;
    }

    // The figure drawn in the rows between heights `top` and `bottom` at
    // (x, z), within `half_w` pixels either side.
    Patch Band(float x, float z, int half_w, float top, float bottom) const {
        int cx, y0, y1, unused;
        Project({x, top, z}, &cx, &y0);
        Project({x, bottom, z}, &unused, &y1);
        return Find(std::max(0, cx - half_w), std::min(kW, cx + half_w), std::max(0, y0), std::min(kH, y1));
    }
    // Where a world point lands in the picture.
    void Project(kit::V3d p, int* sx, int* sy) const { stage_.Project(p, sx, sy); }
    void Draw(const std::string& name) {
        Updateable::UpdateAll(0.067f, 0);  // the models take their units' places
        ASSERT_TRUE(stage_.Frame(&pixels_));
        // The clear colour: the fog's, where nothing stands (the sky's haze
        // only tops the picture).
        background_ = pixels_[size_t(kH - 2) * kW + 2];
        ASSERT_TRUE(hgtest::SaveTestPicture(pixels_, kW, kH, name));
    }

    // The texture names the unit's model draws with.
    static std::string Textures(const soldier& u) {
        std::string names;
        for (kit::Atomic* a : u.models->instance()->GetClump()->Atomics())
            for (int m = 0; m < a->GetGeometry()->NumMaterials(); ++m)
                if (kit::Texture* t = a->GetGeometry()->GetMaterial(m)->GetTexture()) names += t->Name() + " ";
        return names;
    }

    LitStage stage_;
    std::vector<uint32_t> pixels_;
    uint32_t background_ = 0;
};

TEST_F(UnitRender, BothSidesAGunCrewAndATankWithItsTurretTurned) {
    InGameBattle([&] {
        g_scenario->special_load = 1;
        // Front row: Americans left, Germans right; resting, walking, prone.
        // Heading pi/2 faces +x: the camera on +z sees them side on.
        const float side_on = hgm::kPiF * 0.5f;
        const float row_x[6] = {-7.5f, -5.0f, -2.5f, 2.5f, 5.0f, 7.5f};
        soldier* men[2][3];
        for (int side = 0; side < 2; ++side) {
            for (int pose = 0; pose < 3; ++pose) {
                soldier& u = Infantry(side == 0 ? 1000 : 12000, pose == 2 ? 0 : 2, 0);
                u.anim.face = 1 + pose + 3 * side;
                Pose(u, row_x[3 * side + pose], 4.0f, side_on, pose == 0 ? 41 : pose == 1 ? 19 : 22);
                men[side][pose] = &u;
            }
        }
        // Behind them: the American gun with its crew, a Sherman with its gun
        // along the hull and one with its turret turned across it.
        soldier& gun = VehicleUnit(1505);
        Pose(gun, -9.0f, -6.0f, side_on, clip_no::RANDOM_REST);
        soldier& straight = VehicleUnit(1501);
        Pose(straight, -1.5f, -9.0f, side_on, clip_no::RANDOM_REST);
        soldier& turned = VehicleUnit(1501);
        Pose(turned, 8.5f, -9.0f, side_on, clip_no::RANDOM_REST);
        g_vehicles[turned.vehicle_index]->model.turret_angle = 90.0f;
        turned.animate(0.0f);
        EXPECT_EQ(models::FallbackCount(), 0);

        // The skins and faces were rewritten into the models' texture names.
        for (int side = 0; side < 2; ++side)
            for (int pose = 0; pose < 3; ++pose) {
                const std::string t = Textures(*men[side][pose]);
                EXPECT_NE(t.find(side == 0 ? "us_skin_expor" : "ge_skin_expor"), std::string::npos) << t;
                EXPECT_EQ(t.find("skin_export"), std::string::npos) << t;
                EXPECT_NE(t.find("Hg_face_expor" + std::to_string(1 + pose + 3 * side)), std::string::npos) << t;
            }
        EXPECT_NE(Textures(gun).find("us_skin_expor"), std::string::npos);

        stage_.rig.LookAt({0.0f, 6.0f, 15.0f}, {0.0f, 0.0f, -2.0f}, 200.0f);
        Draw("units_both_sides_gun_and_tanks");

        // Six men along the front row, standing taller than lying, the prone
        // man wider than tall.
        Patch m[2][3];
        for (int side = 0; side < 2; ++side)
            for (int pose = 0; pose < 3; ++pose) {
                m[side][pose] = Band(row_x[3 * side + pose], 4.0f, 36, 2.0f, -0.2f);
                EXPECT_GT(m[side][pose].count, 150) << side << " " << pose;
            }
        for (int side = 0; side < 2; ++side) {
            EXPECT_GT(m[side][0].Height(), m[side][2].Height() * 2) << side;
            EXPECT_GT(m[side][2].Width(), m[side][2].Height()) << side;
        }
        // Olive drab against field grey: the Americans greener than the Germans.
        EXPECT_GT(m[0][0].g - m[0][0].b, m[1][0].g - m[1][0].b + 4);
        // The gun and its crew stand behind.
        EXPECT_GT(Band(-9.0f, -6.0f, 60, 1.8f, 0.0f).count, 800);
        // The tanks: side on, the turret of the one with its gun across the hull
        // is narrower than that of the one whose gun points along it.
        EXPECT_GT(Band(-1.5f, -9.0f, 110, 2.6f, 0.0f).count, 3000);
        EXPECT_GT(Band(8.5f, -9.0f, 110, 2.6f, 0.0f).count, 3000);
        const Patch along = Band(-1.5f, -9.0f, 110, 2.6f, 1.9f);
        const Patch across = Band(8.5f, -9.0f, 110, 2.6f, 1.9f);
        EXPECT_GT(along.Width(), across.Width() + 20);
    });
}

}  // namespace
}  // namespace battletest
