// The battle's side of the effects' link: registered by the battle load and
// dropped by the unload; smoke and fire marks on a real map grid; the
// craters' random draws; the rounds a shot of a tracer's weapon.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/battle_effects.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/fires.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/shell_holes.h"
#include "battle/weapons.h"
#include "battle_support.h"
#include "grid_fixture.h"
#include "game_battle_bound.h"
#include "util/random_draws.h"
#include "world/effects/effect_link.h"

namespace battletest {
namespace {

class BattleEffectsTest : public BattleTest {
protected:
    void Load() {
        testing::internal::CaptureStderr();
        start_game_battle().Load("Crossroads", nullptr, {});
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(BattleEffectsTest, TheBattleLoadRegistersTheLinkAndTheUnloadDropsIt) {
    FakeSession session;
    RecordingLink strategic;
    ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
    const uint32_t before = EffectBattleLinkGeneration();
    Load();
    ASSERT_NE(GetEffectBattleLink(), nullptr);
    EXPECT_NE(EffectBattleLinkGeneration(), before);
    GetEffectBattleLink()->AddCrater({1, 2, 3}, 1, 0.5f, 4, 0);
    ASSERT_TRUE(battle_view().Craters());
    ASSERT_EQ(battle_view().Craters()->Count(), 1);
    game_battle().End({});
    EXPECT_EQ(GetEffectBattleLink(), nullptr);
    EXPECT_EQ(battle_view().Craters(), nullptr);
    // A second battle starts with no craters of the first.
    ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
    Load();
    EXPECT_EQ(battle_view().Craters()->Count(), 0);
}

// The battle's fires on their own over a flat grid, with the battle's link.
// The grid and the craters' table are the game battle's, set inside a door
// of it; a test of the marks runs inside one too.
class EffectMarksTest : public testing::Test {
protected:
    void SetUp() override {
        gridtest::InstallTerrainKinds();
        grid_ = gridtest::FlatGrid(64);
        InGameBattle([&] {
            g_map_grid = &grid_->grid();
            g_shell_hole = &craters_;
        });
        register_battle_effects();
    }
    void TearDown() override {
        fires_.reset();
        unregister_battle_effects();
        InGameBattle([] {
            g_shell_hole = nullptr;
            g_map_grid = nullptr;
        });
    }
    std::vector<uint32_t> Words() const { return grid_->grid().words; }
    std::unique_ptr<OwnedMapGrid> grid_;
    ShellHole craters_;
    std::unique_ptr<BattleFires> fires_ = std::make_unique<BattleFires>();
};

TEST_F(EffectMarksTest, TheGridsSmokeMarksAreTheUnionOfTheCloudsThatRemain) {
    InGameBattle([&] {
        const std::vector<uint32_t> clear = Words();
        const int a = fires_->AddSmoke(4, 40, 0, 40, 2, 4, 2, 12, smoke::kWhite);
        fires_->AddSmoke(4, 55, 0, 45, 2, 4, 2, 9, smoke::kBrown);
        fires_->AddSmoke(4, 120, 0, 120, 2, 4, 2, 6, smoke::kBrownColumn);
        EXPECT_NE(Words(), clear);
        fires_->RemoveSmoke(a);
        // The same two clouds marked on a fresh grid.
        const std::vector<uint32_t> left = Words();
        for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i] & ~cell_bits::kSmokeMask, clear[i] & ~cell_bits::kSmokeMask);
        auto fresh = gridtest::FlatGrid(64);
        g_map_grid = &fresh->grid();
        const float p1[3] = {55, 0, 45}, p2[3] = {120, 0, 120};
        add_smoke_in_radius(p1, 9.0f);
        add_smoke_in_radius(p2, 6.0f);
        g_map_grid = &grid_->grid();
        EXPECT_EQ(left, fresh->grid().words);
        fires_->Clear();
        EXPECT_EQ(Words(), clear);
    });
}

TEST_F(EffectMarksTest, AFireThatStopsLeavesAnOverlappingFireBurning) {
    InGameBattle([&] {
        const int a = fires_->AddSmoke(4, 40, 0, 40, 2, 4, 2, 10, smoke::kFire);
        fires_->AddSmoke(4, 45, 0, 40, 2, 4, 2, 10, smoke::kFire);
        const MapGrid& g = grid_->grid();
        const int x = g.column_of(45.0f), z = g.row_of(40.0f);
        ASSERT_TRUE(g.word(x, z) & cell_bits::kBurning);
        fires_->RemoveSmoke(a);
        EXPECT_TRUE(g.word(x, z) & cell_bits::kBurning);
        EXPECT_FALSE(g.word(g.column_of(34.0f), z) & cell_bits::kBurning);
        fires_->Clear();
        for (uint32_t w : Words()) EXPECT_FALSE(w & cell_bits::kBurning);
    });
}

TEST_F(EffectMarksTest, ACraterGoesToTheBattlesTableWithItsDraw) {
    struct Row {
        int kind;
        uint8_t blast;
        int draws;
        int lowest_texture;
    };
    // A plain crater picks one of two, a blast of kind 2 one of two burns; a
    // blast of any other kind takes the blast crater.
    const Row rows[] = {{0, 0, 1, 0}, {2, 0, 1, 0}, {1, 1, 0, 2}, {3, 1, 0, 2}, {2, 1, 1, 3}};
    for (const Row& r : rows) {
        const int64_t kit = g_random_draws.kit, first = g_random_draws.first;
        GetEffectBattleLink()->AddCrater({1, 2, 3}, r.kind, 5.0f, 4.0f, r.blast);
        EXPECT_EQ(g_random_draws.kit - kit, r.draws) << r.kind << " " << int(r.blast);
        EXPECT_EQ(g_random_draws.first, first);
        const ShellHole::Hole& h = craters_.At(craters_.Count() - 1);
        EXPECT_GE(h.texture, r.lowest_texture);
        EXPECT_LE(h.texture, r.lowest_texture + r.draws);
        EXPECT_FLOAT_EQ(h.rotation, 5.0f);
        EXPECT_FLOAT_EQ(h.size, 4.0f * ShellHole::kSizeScale);
    }
    EXPECT_EQ(craters_.Count(), 5);
}

TEST_F(BattleEffectsTest, ATracersWeaponGivesItsRoundsAShot) {
    InGameBattle([&] {
        register_battle_effects();
        // The machine gun's row set to fire bursts of three; a rifle's one round.
        ASSERT_NE(weapon_table, nullptr);
        const int burst_row = 10, single_row = 7;
        const int32_t saved = weapon_table->rows[burst_row][weapon_word::kRoundsPerShot];
        weapon_table->rows[burst_row][weapon_word::kRoundsPerShot] = 3;
        ASSERT_EQ(weapon_word_of(single_row, weapon_word::kRoundsPerShot), 1);
        auto* burst = new weapon_instance;
        burst->weapon_row = burst_row;
        auto* single = new weapon_instance;
        single->weapon_row = single_row;
        const int b = g_weapon_instances.Insert(burst), s = g_weapon_instances.Insert(single);
        EffectBattleLink* link = GetEffectBattleLink();
        EXPECT_EQ(link->RoundsPerShot(b), 3);
        EXPECT_EQ(link->RoundsPerShot(s), 1);
        // A slot that holds no weapon, or lies outside the table: one round.
        EXPECT_EQ(link->RoundsPerShot(kWeaponInstances - 1), 1);
        EXPECT_EQ(link->RoundsPerShot(kWeaponInstances), 1);
        g_weapon_instances.Remove(b);
        g_weapon_instances.Remove(s);
        weapon_table->rows[burst_row][weapon_word::kRoundsPerShot] = saved;
        unregister_battle_effects();
    });
}

}  // namespace
}  // namespace battletest
