// A house and the victory flags drawn as the battle puts them in the world:
// the house standing, cut away round a man inside it and at its last damage
// stage, and the three flags side by side. Pictures under
// build/test-output/, pixels checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/records.h"
#include "battle/victory_flags.h"
#include "battle_support.h"
#include "lit_stage.h"
#include "models/clump_wrapper.h"
#include "picture_output.h"
#include "platform/kit/anim.h"
#include "world/registry.h"

namespace battletest {
namespace {

constexpr int kShotW = 640, kShotH = 360;

class BuildingRender : public BattleTest {
protected:
    void SetUp() override {
        InGameBattle([&] {
            BattleTest::SetUp();
            std::string error;
            ASSERT_TRUE(stage_.Start(kShotW, kShotH, "textures\\buildings\\;textures\\Models\\;textures\\", {0.5f, 0.5f, 0.5f, 1},
                                     {0.7f, 0.68f, 0.62f, 1}, &error))
                << error;
            g_scenario = new scenario;
            g_scenario->AddRef();
        });
    }
    void ClearFlags() {
        for (auto& f : flags_) f->Unload();
        flags_.clear();
    }
    void TearDown() override {
        InGameBattle([&] {
            ClearFlags();
            free_buildings();
            free_battle_records();
            stage_.Stop();
            BattleTest::TearDown();
        });
    }
    std::vector<uint32_t> Draw(const std::string& name) {
        Updateable::UpdateAll(0.067f, 0);
        std::vector<uint32_t> px;
        const bool read = stage_.Frame(&px);
        EXPECT_TRUE(read);
        if (!read) return px;
        EXPECT_TRUE(hgtest::SaveTestPicture(px, kShotW, kShotH, name));
        return px;
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const int d = std::abs(int(a[i] >> 16 & 255) - int(b[i] >> 16 & 255)) +
                          std::abs(int(a[i] >> 8 & 255) - int(b[i] >> 8 & 255)) + std::abs(int(a[i] & 255) - int(b[i] & 255));
            n += d > 24 ? 1 : 0;
        }
        return n;
    }
    void Project(kit::V3d p, int* sx, int* sy) const { stage_.Project(p, sx, sy); }
    // Mean colour of the pixels in the box that differ from the background.
    static std::array<int, 4> Mean(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1, uint32_t bg) {
        std::array<int, 4> m{0, 0, 0, 0};
        for (int y = std::max(0, y0); y < std::min(kShotH, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kShotW, x1); ++x) {
                const uint32_t p = px[size_t(y) * kShotW + size_t(x)];
                const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
                if (std::abs(r - int(bg >> 16 & 255)) + std::abs(g - int(bg >> 8 & 255)) + std::abs(b - int(bg & 255)) < 24)
                    continue;
                m[0] += r, m[1] += g, m[2] += b, ++m[3];
            }
        if (m[3]) m[0] /= m[3], m[1] /= m[3], m[2] /= m[3];
        return m;
    }

    LitStage stage_;
    std::vector<std::unique_ptr<ClumpWrapperClass>> flags_;
};

TEST_F(BuildingRender, AHouseStandingCutAwayRoundAManAndInRuins) {
    InGameBattle([&] {
        auto* b = new building(0);
        g_buildings[0] = b;
        g_building_count = 1;
        ASSERT_TRUE(b->load_model("models\\buildings\\house01.dff"));
        b->count_damage_stages();
        ASSERT_EQ(b->last_stage, 3);
        // A man of the local side inside, and a flag standing in the room to
        // be seen once the walls are cut away.
        const int man = g_scenario->add_soldier(1000, false);
        ASSERT_GE(man, 0);
        g_soldiers[man]->side = 0;
        g_soldiers[man]->building = 0;
        auto flag = std::make_unique<ClumpWrapperClass>();
        ASSERT_TRUE(flag->Load(victory_flag_file(0, 1, ".dff").c_str()));
        flag->SetPosition({0.0f, 0.0f, 0.0f});
        flag->SetScale(1.3f);
        flag->ApplyPlacement();
        flags_.push_back(std::move(flag));

        stage_.rig.LookAt({0.0f, 6.0f, 24.0f}, {0.0f, 2.5f, 0.0f}, 300.0f);
        update_building_cutaway(0, false, nullptr, 0.2f);
        const std::vector<uint32_t> standing = Draw("building_house_standing");
        const uint32_t bg = standing[size_t(2) * kShotW + 2];
        int hx0, hy0, hx1, hy1;
        Project({-b->radius, 8.0f, 0.0f}, &hx0, &hy0);
        Project({b->radius, 0.0f, 0.0f}, &hx1, &hy1);
        EXPECT_GT(Mean(standing, hx0, hy0, hx1, hy1, bg)[3], 5000) << "the house stands in the picture";

        // The camera looks along heading 0 (towards -z) from low down: the roof
        // and the walls facing that way, the near ones, go; the flag inside
        // shows.
        const float heading = 0.0f;
        update_building_cutaway(0, false, &heading, 0.2f);
        int hidden = 0;
        for (int p = 0; p < b->part_count; ++p) hidden += b->parts[p].shown ? 0 : 1;
        EXPECT_GE(hidden, 3) << "the roof's slopes and the front wall";
        const std::vector<uint32_t> cut = Draw("building_house_cut_away");
        EXPECT_GT(Differing(standing, cut), 2000);
        // The flag's cloth flies high on its pole: about 6.5 above the floor.
        int fx0, fy0, fx1, fy1;
        Project({0.2f, 7.0f, 0.0f}, &fx0, &fy0);
        Project({1.8f, 6.0f, 0.0f}, &fx1, &fy1);
        const std::array<int, 4> inside = Mean(cut, fx0, fy0, fx1, fy1, bg);
        const std::array<int, 4> wall = Mean(standing, fx0, fy0, fx1, fy1, bg);
        EXPECT_GT(std::abs(inside[0] - wall[0]) + std::abs(inside[1] - wall[1]) + std::abs(inside[2] - wall[2]), 30)
            << "the flag's cloth where the wall was";

        // Nothing hidden again without a camera: the same picture as before.
        update_building_cutaway(0, false, nullptr, 0.2f);
        EXPECT_LT(Differing(standing, Draw("building_house_restored")), 50);

        // The last stage: walls down, no roof.
        ClearFlags();
        ASSERT_TRUE(b->advance_stage(3));
        EXPECT_EQ(b->stage, 3);
        const std::vector<uint32_t> ruin = Draw("building_house_last_stage");
        EXPECT_GT(Differing(standing, ruin), 3000);
        const std::array<int, 4> ruin_mean = Mean(ruin, hx0, hy0, hx1, hy1, bg);
        EXPECT_LT(ruin_mean[3], Mean(standing, hx0, hy0, hx1, hy1, bg)[3]) << "less of it stands";
    });
}

TEST_F(BuildingRender, TheThreeFlags) {
    InGameBattle([&] {
        for (int holder = 0; holder < 3; ++holder) {
            auto w = std::make_unique<ClumpWrapperClass>();
            ASSERT_TRUE(w->Load(victory_flag_file(holder, 1, ".dff").c_str()));
            w->SetPosition({-6.0f + 5.0f * float(holder), 0.0f, 0.0f});
            w->SetScale(1.3f);
            w->ApplyPlacement();
            // Posed where it stands, as the flags' tick poses them.
            ASSERT_TRUE(w->LoadAnimation(victory_flag_file(holder, 1, ".anm").c_str()));
            ASSERT_NE(w->GetHierarchy(), nullptr);
            w->GetHierarchy()->AddTime(0.2f);
            w->GetHierarchy()->UpdateMatrices();
            flags_.push_back(std::move(w));
        }
        stage_.rig.LookAt({-1.0f, 3.5f, 14.0f}, {-1.0f, 3.0f, 0.0f}, 300.0f);
        const std::vector<uint32_t> px = Draw("victory_flags_three_holders");
        const uint32_t bg = px[size_t(2) * kShotW + 2];
        std::array<int, 4> cloth[3];
        for (int holder = 0; holder < 3; ++holder) {
            const float x = -6.0f + 5.0f * float(holder);
            int x0, y0, x1, y1;
            // The cloth flies from the pole's top towards -x, turned with the
            // model, between about 5 and 6.6 above the ground.
            Project({x - 1.8f, 6.3f, 0.0f}, &x0, &y0);
            Project({x - 0.3f, 5.4f, 0.0f}, &x1, &y1);
            cloth[holder] = Mean(px, x0, y0, x1, y1, bg);
            EXPECT_GT(cloth[holder][3], 300) << "flag " << holder;
        }
        for (int a = 0; a < 3; ++a)
            for (int c = a + 1; c < 3; ++c)
                EXPECT_GT(std::abs(cloth[a][0] - cloth[c][0]) + std::abs(cloth[a][1] - cloth[c][1]) +
                              std::abs(cloth[a][2] - cloth[c][2]),
                          20)
                    << "flags " << a << " and " << c;
        // The American stripes are red, the German cross darkens its flag,
        // the neutral flag is plain and pale.
        EXPECT_GT(cloth[0][0] - cloth[0][1], 30);
        EXPECT_LT(cloth[1][0] + cloth[1][1] + cloth[1][2], cloth[2][0] + cloth[2][1] + cloth[2][2]);
        EXPECT_LT(std::max({cloth[2][0], cloth[2][1], cloth[2][2]}) - std::min({cloth[2][0], cloth[2][1], cloth[2][2]}), 40);
    });
}

}  // namespace
}  // namespace battletest
