// Weapon-row look-ups on rows made for the test, and the weapon instance.
#include <gtest/gtest.h>

#include <memory>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/weapons.h"
#include "game_battle_bound.h"

namespace {

// Checks the weapon look-ups on a small table filled by hand. They take a row number and read the
// global weapon_table, so the fixture points that at its own zeroed table of three rows and puts
// the old pointer back afterwards. A row is a run of 32-bit words, and a value that varies with
// the ammunition kind has one word a kind, found by adding the kind to the first word's index.
// Tests change words between calls and expect the next call to see them. The last test works on
// the battle's weapon instances instead.
class WeaponsTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = weapon_table;
        table_ = std::make_unique<WeaponTable>();
        *table_ = {};
        weapon_table = table_.get();
        // Rows 0 to 2 count as present; the tests ask for rows 5 and 7 to get the answers for a
        // row outside the table.
        weapon_table->count = 3;
    }
    // Runs before the fixture's members are destroyed, so the global never points at a freed
    // table.
    void TearDown() override { weapon_table = saved_; }

    int32_t* Row(int r) { return weapon_table->rows[r]; }

    // A rifle: kind 12, range 600 for ammunition 0, bands falling by 1.
    int32_t* Rifle(int r) {
        int32_t* w = Row(r);
        w[weapon_word::kId] = 1006;
        w[weapon_word::kKind] = 12;
        w[weapon_word::kFireMode] = 2;
        w[weapon_word::kAttackFlags] = 1;
        w[weapon_word::kRoundsPerShot] = 1;
        w[weapon_word::kMaxRange] = 600;
        w[weapon_word::kBlastEffect] = 1;
        // Band b holds 40 - b, from 40 down to 21, so an expected value tells which band was read:
        // 38 means band 2.
        for (int b = 0; b < 20; ++b) w[weapon_word::kBandsKind0 + b] = 40 - b;
        return w;
    }

    WeaponTable* saved_ = nullptr;
    std::unique_ptr<WeaponTable> table_;
};

TEST_F(WeaponsTest, BandsRoundToTheNearestHundredInsideTheRange) {
    Rifle(0);
    EXPECT_EQ(weapon_band_value(0, 0, 149), 39);  // 149 % 100 = 49: band 1
    EXPECT_EQ(weapon_band_value(0, 0, 150), 38);  // band 2
    EXPECT_EQ(weapon_band_value(0, 0, 600), 34);  // the maximum has a band...
    EXPECT_FALSE(weapon_can_fire(0, 0, 0, 600));  // ...but cannot be fired at
    EXPECT_TRUE(weapon_can_fire(0, 0, 0, 599));
    EXPECT_EQ(weapon_band_value(0, 0, 601), 0);
    EXPECT_EQ(weapon_band_value(0, 1, 100), 0);   // no range for kind 1
    // Kind 2 has one value in place of bands, so 2999 and 2500 both answer 77.
    Row(0)[weapon_word::kMaxRange + 2] = 3000;
    Row(0)[weapon_word::kValueKind2] = 77;
    EXPECT_EQ(weapon_band_value(0, 2, 2999), 77);
    EXPECT_EQ(weapon_band_value(0, 2, 2500), 77);
    EXPECT_EQ(weapon_band_value(0, 7, 10), 0);

    // A weapon of kind 0 answers its first band for every kind in range.
    int32_t* hands = Row(1);
    // The kind here is the weapon's own; the ammunition kind is the second argument of the calls
    // below, and range 5 is set for ammunition kind 1 only.
    hands[weapon_word::kKind] = 0;
    hands[weapon_word::kBandsKind0] = 25;
    hands[weapon_word::kMaxRange + 1] = 5;
    EXPECT_EQ(weapon_band_value(1, 1, 4), 25);
    EXPECT_EQ(weapon_range_value(1, 1, 4), 500);
    EXPECT_EQ(weapon_range_value(0, 0, 150), 75);
    // At 150 the target is now nearer than the minimum, so both look-ups drop to 0 where they gave
    // 75 and 38 before.
    Row(0)[weapon_word::kMinRange] = 200;
    EXPECT_EQ(weapon_range_value(0, 0, 150), 0);
    EXPECT_EQ(weapon_band_value(0, 0, 150), 0);
}

TEST_F(WeaponsTest, BlastRingsEndAtAQuarterOfTheRadiusButAtLeastTwiceTheRing) {
    int32_t* w = Row(0);
    // The rings of one ammunition kind lie five words apart. Kind 1 gets 100, 90, 80 and 70 for
    // rings 0 to 3.
    for (int ring = 0; ring < 4; ++ring) w[weapon_word::kBlastEffect + 1 + 5 * ring] = 100 - 10 * ring;
    w[weapon_word::kBlastRadius + 1] = 8;
    // A quarter of 8 is 2, so the rings end at 2, 4, 6 and 8, each including its end; 9 is
    // outside.
    const int radius8[] = {100, 100, 100, 90, 90, 80, 80, 70, 70, 0};
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(weapon_blast_effect(0, 1, d), radius8[d]) << d;
    w[weapon_word::kBlastRadius + 1] = 3;  // rings end at 0, 2, 4, 6
    EXPECT_EQ(weapon_blast_effect(0, 1, 0), 100);
    EXPECT_EQ(weapon_blast_effect(0, 1, 1), 90);
    EXPECT_EQ(weapon_blast_effect(0, 1, 3), 80);
    // Ring 2 would reach 4, but nothing past the radius of 3 has an effect, so ring 3 is never
    // used.
    EXPECT_EQ(weapon_blast_effect(0, 1, 4), 0);
}

TEST_F(WeaponsTest, FireModesDecideDirectAndIndirectFire) {
    int32_t* w = Rifle(0);
    struct Case {
        int fire_mode, mode;
        bool fires;
    };
    // Fire mode is a pair of bits: 2 admits mode 0 and 1 admits mode 1. Mode -1 is content with
    // either bit, 5000 passes with bit 2, and mode 2 is refused even with both set.
    for (Case c : {Case{2, 0, true}, Case{2, 1, false}, Case{1, 1, true}, Case{1, 0, false}, Case{3, 0, true},
                   Case{3, 1, true}, Case{1, -1, true}, Case{2, 5000, true}, Case{0, -1, false}, Case{3, 2, false}}) {
        w[weapon_word::kFireMode] = c.fire_mode;
        EXPECT_EQ(weapon_can_fire(0, c.mode, 0, 100), c.fires) << c.fire_mode << " " << c.mode;
    }
    w[weapon_word::kFireMode] = 3;
    w[weapon_word::kBlastEffect] = 0;  // no ring-0 effect: the kind cannot fire
    EXPECT_FALSE(weapon_can_fire(0, 0, 0, 100));
    w[weapon_word::kMaxRange + 3] = 300;  // smoke fires without one
    EXPECT_TRUE(weapon_can_fire(0, 0, 3, 100));
    EXPECT_FALSE(weapon_can_fire(7, 0, 0, 100));
}

TEST_F(WeaponsTest, AttackValuesByTargetClass) {
    Rifle(0);
    // band 40, range 100: (20 + 6) x 1 + 1 x 0
    EXPECT_EQ(weapon_attack_value(0, 0, 0, 0), 26);
    // The divisions are whole: 100/32 gives 3 and 40/4 gives 10.
    EXPECT_EQ(weapon_attack_value(0, 0, 2, 0), 13);   // 100/32 + 40/4
    EXPECT_EQ(weapon_attack_value(0, 0, 1, 0), 42);   // (40 - 10)^1.1 = 42.17, cut
    EXPECT_EQ(weapon_attack_value(0, 0, 0, 3), 0);
    EXPECT_EQ(weapon_attack_value(0, 0, 0, -1), 0);
    // A row outside the table answers -2, apart from the 0 of a row that exists but has no value
    // for the kind.
    EXPECT_EQ(weapon_attack_value(5, 0, 0, 0), -2);

    int32_t* mortar = Row(1);
    mortar[weapon_word::kId] = 1013;
    mortar[weapon_word::kKind] = 5;
    mortar[weapon_word::kFireMode] = 1;
    mortar[weapon_word::kAttackFlags] = 4;
    mortar[weapon_word::kMaxRange + 1] = 1500;
    mortar[weapon_word::kBlastRadius + 1] = 10;
    mortar[weapon_word::kBlastEffect + 1] = 45;
    mortar[weapon_word::kSuppressionRadius + 1] = 15;
    // With every band alike, the result does not depend on which band is read.
    for (int b = 0; b < 20; ++b) mortar[weapon_word::kBandsKind1 + b] = 40;
    // a man: 40/64 + 100/64 + 45 x 15 x 2 = 1351; kind 1 keeps it whole
    EXPECT_EQ(weapon_attack_value(1, 0, 0, 1), 1351);
    // a vehicle it can fire at indirectly: 40 x 10 - 50, halved for kind 1
    EXPECT_EQ(weapon_attack_value(1, 0, 1, 1), 175);
    // The same figures again for ammunition kind 0, so the next result differs from 1351 by the
    // kind's factor alone: 1351 / 4 is cut to 337.
    mortar[weapon_word::kMaxRange] = 1500;
    mortar[weapon_word::kBlastRadius] = 10;
    mortar[weapon_word::kBlastEffect] = 45;
    mortar[weapon_word::kSuppressionRadius] = 15;
    for (int b = 0; b < 20; ++b) mortar[weapon_word::kBandsKind0 + b] = 40;
    EXPECT_EQ(weapon_attack_value(1, 0, 0, 0), 1351 / 4);  // other kinds quartered
    mortar[weapon_word::kId] = 1021;                       // a flame weapon never is
    EXPECT_EQ(weapon_attack_value(1, 0, 0, 0), 1351);
}

TEST_F(WeaponsTest, SuppressionStaysWithin1And999) {
    int32_t* w = Row(0);
    w[weapon_word::kSuppression] = 0;
    w[weapon_word::kSuppression + 1] = 5000;
    w[weapon_word::kSuppression + 2] = 40;
    // The stored 0 is raised to 1 and the 5000 lowered to 999, while 40 passes unchanged.
    EXPECT_EQ(weapon_suppression(0, 0), 1);
    EXPECT_EQ(weapon_suppression(0, 1), 999);
    EXPECT_EQ(weapon_suppression(0, 2), 40);
}

TEST_F(WeaponsTest, AResetKeepsTheSlotAndTheHighFlags) {
    // The instances are the game battle's: the test runs inside a door of it.
    battletest::InGameBattle([&] {
        g_weapon_instances.DeleteAll();
        int i = g_weapon_instances.Insert(new weapon_instance);
        // The reference is taken before the reset and read after it, so the reset has to clear the
        // instance in place and not replace it.
        weapon_instance& w = *g_weapon_instances[i];
        w.weapon_row = 4;
        w.owner_unit = 7;
        w.flags = kWeaponOwned | kWeaponLoaded | kWeaponOut;
        w.loaded_kind = 2;
        w.rounds_loaded = 9;
        w.load_average = 3;
        reset_weapon_instance(i);
        EXPECT_EQ(w.index, i);
        EXPECT_EQ(w.weapon_row, -1);
        EXPECT_EQ(w.owner_unit, -1);
        EXPECT_EQ(w.weapon_id, -1);
        // Loaded and out are cleared; of the three flags set above only the owned one survives.
        EXPECT_EQ(w.flags, kWeaponOwned);
        EXPECT_EQ(w.loaded_kind, -1);
        EXPECT_EQ(w.rounds_loaded, 0);
        EXPECT_EQ(w.load_average, 0);
        g_weapon_instances.DeleteAll();
    });
}

}  // namespace
