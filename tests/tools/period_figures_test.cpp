// The published figures and their conversions, and the tables `make data`
// wrote taking them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "battle/battle.h"
#include "battle/databases.h"
#include "hgcontent/period_figures.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

TEST(PeriodFiguresTest, ConversionsToTheTablesUnits) {
    struct Case {
        int got, want;
        const char* what;
    };
    const Case cases[] = {
        {figures::MetresFromYards(500), 457, "500 yd"},
        {figures::MillimetresFromInches(2.5), 64, "2.5 in"},
        {figures::EffectiveArmour(64, 47), 94, "Sherman glacis, 64 mm at 47 degrees"},
        {figures::EffectiveArmour(100, 0), 100, "an upright plate"},
        {figures::EffectiveArmour(29, 48), 43, "Stuart glacis"},
        {figures::ArmourPoints(38), 190, "38 mm in protection points"},
        {figures::ArmourPoints(0), 0, "no armour"},
        {figures::RoundsPerShot(1200), 3, "MG 42"},
        {figures::RoundsPerShot(850), 2, "MG 34"},
        {figures::RoundsPerShot(475), 1, "M1919A4"},
        {figures::RoundsPerShot(100), 1, "never below one"},
        {figures::TraverseRate(15), 24, "a turn in 15 s"},
        {figures::TraverseRate(60), 6, "a turn in 60 s"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_FLOAT_EQ(figures::SpeedFromKmh(38), 10.6f);
    EXPECT_FLOAT_EQ(figures::SpeedFromMph(26), 11.6f);
}

// Straight lines between the published points; the first point's value
// nearer, the last line carried on beyond.
TEST(PeriodFiguresTest, PenetrationBetweenThePublishedRanges) {
    const std::vector<figures::PenetrationPoint> t = {{100, 106}, {500, 96}, {1000, 85}};
    struct Case {
        int metres, mm;
    };
    for (const Case c : {Case{0, 106}, Case{100, 106}, Case{300, 101}, Case{500, 96}, Case{750, 91}, Case{1000, 85},
                         Case{1500, 74}, Case{100000, 1}})
        EXPECT_EQ(figures::PenetrationAt(t, c.metres), c.mm) << c.metres;
    EXPECT_EQ(figures::PenetrationAt({}, 500), 0);
}

// Every figure names its source, and a figure the tables take is one the
// rows carry.
TEST(PeriodFiguresTest, EveryFigureNamesItsSource) {
    for (const figures::WeaponFigures& w : figures::Weapons()) {
        EXPECT_TRUE(w.range_m == 0 || w.range_source) << w.id;
        EXPECT_TRUE((w.cyclic_rpm == 0 && w.magazine == 0) || w.rate_source) << w.id;
        EXPECT_TRUE((w.ap.empty() && w.hollow_charge_mm == 0) || w.penetration_source) << w.id;
        for (size_t i = 1; i < w.ap.size(); ++i) EXPECT_LT(w.ap[i - 1].metres, w.ap[i].metres) << w.id;
    }
    for (const figures::VehicleFigures& v : figures::Vehicles()) {
        EXPECT_NE(v.speed_source, nullptr) << v.id;
        EXPECT_TRUE(v.turret_turn_s == 0 || v.traverse_source) << v.id;
    }
    for (const figures::UnitLoadFigures& u : figures::UnitLoads()) EXPECT_NE(u.source, nullptr) << u.id;
}

class PeriodTablesTest : public testing::Test {
protected:
    void SetUp() override {
        const char* data = std::getenv("HEDGEROW_DATA_DIR");
        if (!data || !*data || !fs::exists(fs::path(data) / ".complete"))
            GTEST_FAIL() << "no complete data set in HEDGEROW_DATA_DIR: make data writes it";
        RegisterBattleClasses();
        platform::SetDataFolder(data);
        load_game_databases();
    }
    void TearDown() override { platform::SetDataFolder(platform::CurrentFolder()); }
    static const int32_t* Weapon(int id) { return weapon_table->rows[weapon_index_from_id(id)]; }
    static const int32_t* VehicleRow(int id) {
        for (int r = 0; r < vehicle_class_table->count; ++r)
            if (vehicle_class_table->rows[r][vehicle_word::kId] == id) return vehicle_class_table->rows[r];
        return nullptr;
    }
};

TEST_F(PeriodTablesTest, WeaponsTakeThePublishedFigures) {
    // The M1 rifle's effective 500 yards, the BAR's one round a shot at its
    // fast rate and the MG 42's three, the tripod MG 34's 2000 metres.
    EXPECT_EQ(Weapon(1006)[55], 457);
    EXPECT_EQ(Weapon(1009)[22], 1);
    EXPECT_EQ(Weapon(12008)[22], 3);
    EXPECT_EQ(Weapon(12018)[55], 2000);
    EXPECT_EQ(Weapon(1014)[56], 3008);
    // Armour-piercing shot by 100-metre band, in protection points: the KwK
    // 40's 96 mm at 500 m and 85 mm at 1000 m, the 75 mm M3's 66 mm at 500
    // yards and nearer, the Panzerfaust 60's 200 mm hollow charge.
    EXPECT_EQ(Weapon(12041)[105 + 5], 96 * 5);
    EXPECT_EQ(Weapon(12041)[105 + 10], 85 * 5);
    EXPECT_EQ(Weapon(1026)[105 + 2], 66 * 5);
    EXPECT_EQ(Weapon(12042)[105 + 1], 120 * 5);
    EXPECT_EQ(Weapon(12028)[125], 200 * 5);
    // Burning fuel keeps the ball rounds' scale.
    EXPECT_EQ(Weapon(1021)[105], 30);
}

TEST_F(PeriodTablesTest, VehiclesTakeThePublishedFigures) {
    const int32_t* sherman = VehicleRow(1501);
    const int32_t* tiger = VehicleRow(12502);
    ASSERT_NE(sherman, nullptr);
    ASSERT_NE(tiger, nullptr);
    EXPECT_EQ(sherman[vehicle_word::kArmour2], 94 * 5);      // 64 mm at 47 degrees
    EXPECT_EQ(sherman[vehicle_word::kArmour0 + 1], 38 * 5);  // upright sides
    EXPECT_EQ(tiger[vehicle_word::kArmour2], 101 * 5);       // 100 mm at 9 degrees
    EXPECT_EQ(tiger[vehicle_word::kArmour3 + 3], 25 * 5);    // turret roof
    EXPECT_FLOAT_EQ(row_float(sherman, 25), 11.6f);      // 26 mph
    EXPECT_FLOAT_EQ(row_float(tiger, 25), 10.6f);        // 38 km/h
    EXPECT_EQ(tiger[vehicle_word::kMount1Rates], 6);     // a turn in 60 s
    EXPECT_EQ(tiger[vehicle_word::kCrew], 5);
}

// Rifle and machine-gun fire neither goes through a tank's armour nor hurts
// its crew through it: a hit value of half the protection or less is
// stopped (but for a draw of 0 in 1000 at exactly half), and a
// non-penetrating hit on a tank's armour does nothing. Its guns still go
// through the other side's tanks at fighting ranges.
TEST_F(PeriodTablesTest, SmallArmsCannotHarmATankButItsGunsCan) {
    const int tanks[] = {1500, 1501, 1502, 12500, 12501, 12502};
    // Not the scoped rifles: their picked rounds may, rarely, go through a
    // light tank's 20 mm sides.
    const int small_arms[] = {1006,  1007,  1008,  1009,  1010,  1012,  1020,  12006, 12007,
                              12008, 12009, 12010, 12012, 12013, 12017, 12018, 12019, 12022};
    // Every location from the front, the side and the rear; the roof is met
    // only by rounds from above.
    namespace v = vehicle_word;
    const int faces[] = {v::kArmour0,     v::kArmour0 + 1, v::kArmour0 + 2, v::kArmour1,     v::kArmour2,
                         v::kArmour2 + 1, v::kArmour2 + 2, v::kArmour3,     v::kArmour3 + 1, v::kArmour3 + 2,
                         v::kArmour4,     v::kArmour5};
    for (int id : small_arms) {
        const int32_t* row = Weapon(id);
        int strongest = 0;
        for (int band = 0; band < 20; ++band) strongest = std::max(strongest, int(row[65 + band]));
        EXPECT_GT(strongest, 20) << id;
        for (int tank : tanks) {
            const int32_t* t = VehicleRow(tank);
            ASSERT_NE(t, nullptr);
            for (int word : faces) EXPECT_LE(2 * strongest, t[word]) << "weapon " << id << " tank " << tank << " word " << word;
        }
    }
    for (int tank : tanks)
        for (int location = 0; location < 5; ++location)
            EXPECT_EQ(VehicleRow(tank)[v::kResistance + location], 100) << tank << " location " << location;
    // The 75 mm guns at 500 m against the other's hull side, the 88 against
    // the Sherman's glacis.
    EXPECT_GT(Weapon(12041)[105 + 5], VehicleRow(1501)[vehicle_word::kArmour0 + 1]);
    EXPECT_GT(Weapon(1026)[105 + 5], VehicleRow(12501)[vehicle_word::kArmour0 + 1]);
    EXPECT_GT(Weapon(12042)[105 + 5], VehicleRow(1501)[vehicle_word::kArmour2]);
}

}  // namespace
