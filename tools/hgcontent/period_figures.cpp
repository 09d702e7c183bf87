// period_figures.cpp -- published figures and their conversions.
#include "hgcontent/period_figures.h"

#include <algorithm>
#include <cmath>

namespace figures {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A statute mile is exactly 1.609344 km. Vehicle rows published in mph are multiplied by this in
// the table, so that road_kmh has one unit throughout.
constexpr double kKmPerMile = 1.609344;
// The Browning M1919A4's rate: the table's machine-gun row that fires one
// round a shot.
constexpr double kRoundsPerMinutePerShot = 450.0;

// Rounds to the nearest whole number, halves away from zero: 90.5 gives 91 and -2.5 gives -3. The
// value must be finite and fit an int, so callers may not pass on the result of a division by
// zero.
int Round(double v) { return int(std::lround(v)); }

// A weapon whose only published figure is its range.
WeaponFigures RangeOnly(int id, int metres, const char* source) {
    // The values are matched to WeaponFigures by position, so a field added or moved there must be
    // added or moved here too. The zeros, null sources and empty list mean that the table keeps
    // its own value.
    return {id, metres, source, 0, 0, nullptr, {}, 0, nullptr};
}

// A linear search that returns the first match, so a second row with the same id in one list would
// never be found. The pointer refers into the list itself and lasts only as long as the list does.
template <class T>
const T* FindById(const std::vector<T>& list, int id) {
    for (const T& f : list)
        if (f.id == id) return &f;
    // Null tells the caller that nothing is published for this id; it has to be tested before any
    // field is read.
    return nullptr;
}

// Short names of the works cited.
constexpr const char* kTME30451 = "TM-E 30-451 Handbook on German Military Forces (1945)";
constexpr const char* kFM2355 = "FM 23-55 Browning Machine Guns (1942)";
constexpr const char* kFM2365 = "FM 23-65 Browning Machine Gun Cal. .50 HB M2 (1942)";
constexpr const char* kFM235 = "FM 23-5 U.S. Rifle Cal. .30 M1 (1943)";
constexpr const char* kFM237 = "FM 23-7 U.S. Carbine Cal. .30 M1 (1942)";
constexpr const char* kFM2315 = "FM 23-15 Browning Automatic Rifle M1918A2 (1943)";
constexpr const char* kFM2385 = "FM 23-85 60-mm Mortar M2 (1944)";
constexpr const char* kFM2390 = "FM 23-90 81-mm Mortar M1 (1943)";
constexpr const char* kJentzTiger = "Jentz & Doyle, Germany's Tiger Tanks (2000)";
constexpr const char* kGander = "Gander & Chamberlain, Small Arms, Artillery and Special Weapons of the Third Reich (1978)";
constexpr const char* kChamberlain = "Chamberlain & Doyle, Encyclopedia of German Tanks of WWII (1978)";
constexpr const char* kHunnicuttSherman = "Hunnicutt, Sherman (1978), data sheets";
constexpr const char* kHunnicuttPershing = "Hunnicutt, Pershing (1971), data sheets";
constexpr const char* kStuartPage = "quartermastersection.com/american/afvs/154/M5 (after Hunnicutt, Stuart, 1992)";
constexpr const char* kFM101 = "FM 101-10 Staff Officers' Field Manual (1943), weapons data";

}  // namespace

// Rounds to whole metres: 500 yards is 457.2 m and gives 457, 1500 yards is 1371.6 m and gives
// 1372.
int MetresFromYards(double yards) { return Round(yards * kMetresPerYard); }

// Half an inch is 12.7 mm and gives 13, a quarter inch is 6.35 mm and gives 6: the plates of the
// half-track row 1503.
int MillimetresFromInches(double inches) { return Round(inches * kMetresPerInch * 1000.0); }

// A plate leaning back is longer along a level path by 1/cos of its slope. 51 mm at 56 degrees
// gives 51 / 0.559, or 91 mm; at slope 0 the thickness is unchanged. The slope must stay below 90
// degrees, where the cosine reaches zero.
int EffectiveArmour(double mm, double slope_degrees) {
    return Round(mm / std::cos(slope_degrees * kPi / 180.0));
}

// Takes whole millimetres, such as EffectiveArmour and PenetrationAt return, so armour and
// penetration land on one scale: 66 mm becomes 330 points.
int ArmourPoints(int mm) { return mm * 5; }

// Dividing by 3.6 turns km/h into metres a second; scaling by ten around the rounding keeps one
// decimal. 38 km/h is 10.56 and gives 10.6.
float SpeedFromKmh(double kmh) { return float(std::round(kmh / 3.6 * 10.0) / 10.0); }

// Goes through km/h unrounded, so the result is rounded only once: 30 mph is 48.28 km/h and gives
// 13.4.
float SpeedFromMph(double mph) { return SpeedFromKmh(mph * kKmPerMile); }

// 1200 rounds a minute is 2.67 shots' worth and gives 3, while 575 gives 1. The lower limit of 1
// also covers a rate of 0, which marks single shots.
int RoundsPerShot(double cyclic_rpm) { return std::max(1, Round(cyclic_rpm / kRoundsPerMinutePerShot)); }

// A turn of 18 seconds gives 20 degrees a second. Very slow turrets are held at 1 instead of
// rounding to 0. A turn time of 0 means "kept" in the vehicle table and must be filtered out by
// the caller, as it would divide by zero here.
int TraverseRate(double seconds_per_turn) { return std::max(1, Round(360.0 / seconds_per_turn)); }

// The points must be sorted by strictly rising range: the search walks them in order, and two
// equal ranges would make the interpolation divide by zero.
int PenetrationAt(const std::vector<PenetrationPoint>& t, int metres) {
    // Has to come first, because front() may not be called on an empty vector.
    if (t.empty()) return 0;
    // A single point holds at every range. Returning here also guarantees that the code below has
    // two points to draw a line through.
    if (t.size() == 1 || metres <= t.front().metres) return t.front().mm;
    // i becomes the far end of the segment that holds the distance. It starts at 1 so that i - 1
    // exists, and stops at the last point, so a longer distance uses the last segment.
    size_t i = 1;
    while (i + 1 < t.size() && metres > t[i].metres) ++i;
    const PenetrationPoint& a = t[i - 1];
    const PenetrationPoint& b = t[i];
    // f runs from 0 to 1 within the segment and passes 1 beyond the last point. The casts matter,
    // since integer division would drop the fraction. For weapon 12041 at 750 m, f is 0.5 between
    // 96 and 85 mm, which is 90.5 and gives 91; at 2500 m, f is 2 and the line from 74 through 64
    // reaches 54.
    const double f = double(metres - a.metres) / double(b.metres - a.metres);
    // Far enough out the extended line drops below zero: weapon 12023 at 1400 m comes to -2.5, and
    // is returned as 1.
    return std::max(1, Round(a.mm + (b.mm - a.mm) * f));
}

// ---------------------------------------------------------------- weapons

const std::vector<WeaponFigures>& Weapons() {
    // Built on the first call and kept until the program ends, so pointers from WeaponById stay
    // good. Rows are filled by position in the order of WeaponFigures. Penetration points must be
    // listed nearest first, as PenetrationAt relies on it.
    static const std::vector<WeaponFigures> w = {
        // Rifles and carbines: the published maximum effective range.
        {1006, MetresFromYards(500), kFM235, 0, 8, kFM235, {}, 0, nullptr},
        {1007, MetresFromYards(300), kFM237, 0, 15, kFM237, {}, 0, nullptr},
        {12006, 500, kTME30451, 0, 5, kTME30451, {}, 0, nullptr},
        {12012, 500, kTME30451, 0, 10, kTME30451, {}, 0, nullptr},
        // Pistols.
        {1012, MetresFromYards(50), "TM 9-1295 Pistol Cal. .45 M1911A1 (1942)", 0, 7,
         "TM 9-1295 Pistol Cal. .45 M1911A1 (1942)", {}, 0, nullptr},
        {12010, 50, kTME30451, 0, 8, kTME30451, {}, 0, nullptr},
        // Machine pistols and automatic rifles.
        {1008, 150, "dday-overlord.com, Thompson M1A1 data sheet", 700, 30,
         "dday-overlord.com, Thompson M1A1 data sheet (700 rpm, 20/30-round magazines)", {}, 0, nullptr},
        {1020, 0, nullptr, 450, 30, "TM 9-1217 Submachine Gun Cal. .45 M3 (1943)", {}, 0, nullptr},
        {12007, 200, "MP 40 rear sight, 100 and 200 m (TM-E 30-451)", 500, 32, kTME30451, {}, 0, nullptr},
        {12013, 300, "MP 43/44, effective in automatic fire (TM-E 30-451)", 575, 30, kTME30451, {}, 0, nullptr},
        {12022, 0, nullptr, 825, 10, "FG 42: 750-900 rpm; 10- and 20-round magazines (TM-E 30-451)", {}, 0, nullptr},
        {1009, MetresFromYards(600), kFM2315, 575, 20, kFM2315 /* fast rate 500-650 */, {}, 0, nullptr},
        // Machine guns: bipod and tripod.
        {1010, MetresFromYards(1000), kFM2355, 475, 250, kFM2355 /* 400-550 rpm */, {}, 0, nullptr},
        {1011, MetresFromYards(2000), kFM2365, 500, 0, kFM2365 /* 450-575 rpm */, {}, 0, nullptr},
        {12008, 1000, kTME30451, 1200, 0, kTME30451, {}, 0, nullptr},
        {12009, 1000, kTME30451, 850, 0, kTME30451 /* 800-900 rpm */, {}, 0, nullptr},
        {12017, 2000, kTME30451, 1200, 0, kTME30451, {}, 0, nullptr},
        {12018, 2000, kTME30451, 850, 0, kTME30451, {}, 0, nullptr},
        {12019, 0, nullptr, 475, 0, kTME30451 /* MG 08: 450-500 rpm */, {}, 0, nullptr},
        // Mortars and the guns of support fire: the published maximum range.
        RangeOnly(1013, MetresFromYards(1985), kFM2385),
        RangeOnly(1014, MetresFromYards(3290), kFM2390),
        RangeOnly(12011, 2400, kTME30451),
        RangeOnly(12015, 520, kTME30451),
        RangeOnly(12016, 1100, kTME30451),
        RangeOnly(12020, 6050, kTME30451),
        RangeOnly(1040, MetresFromYards(12205), kFM101),
        RangeOnly(1041, MetresFromYards(16355), kFM101),
        RangeOnly(1042, MetresFromYards(4400), kFM101),
        RangeOnly(1043, MetresFromYards(18510), kFM101),
        RangeOnly(12075, 10675, kTME30451),
        RangeOnly(12076, 13325, kTME30451),
        RangeOnly(12077, 6050, kTME30451),
        RangeOnly(12078, 6900, kTME30451),
        RangeOnly(12079, 29600, kTME30451),
        // Tank guns: armour-piercing shot against a plate laid back 30
        // degrees.
        {1026, 0, nullptr, 0, 0, nullptr,
         {{MetresFromYards(500), 66}, {MetresFromYards(1000), 60}, {MetresFromYards(1500), 55},
          {MetresFromYards(2000), 50}},
         0, kHunnicuttSherman},
        {1027, 0, nullptr, 0, 0, nullptr,
         {{MetresFromYards(500), 120}, {MetresFromYards(1000), 112}, {MetresFromYards(1500), 104},
          {MetresFromYards(2000), 96}},
         0, kHunnicuttPershing},
        {12041, 0, nullptr, 0, 0, nullptr, {{100, 106}, {500, 96}, {1000, 85}, {1500, 74}, {2000, 64}}, 0,
         kJentzTiger},
        {12042, 0, nullptr, 0, 0, nullptr, {{100, 120}, {500, 110}, {1000, 100}, {1500, 91}, {2000, 84}}, 0,
         kJentzTiger},
        {12040, 0, nullptr, 450, 0, kChamberlain, {}, 0, nullptr},
        // Anti-tank rifles and hollow charges.
        {12023, 300, kTME30451, 0, 0, nullptr, {{100, 30}, {300, 25}}, 0, kTME30451},
        {12027, 30, kTME30451, 0, 0, nullptr, {}, 140, kGander},
        {12028, 60, kTME30451, 0, 0, nullptr, {}, 200, kGander},
        {12029, 100, kTME30451, 0, 0, nullptr, {}, 200, kGander},
        {12030, 150, kTME30451, 0, 0, nullptr, {}, 160, kGander},
    };
    return w;
}

// A row that is found may still hold zeros or an empty list, so each field needs its own test for
// "kept".
const WeaponFigures* WeaponById(int id) { return FindById(Weapons(), id); }

// ---------------------------------------------------------------- vehicles

const std::vector<VehicleFigures>& Vehicles() {
    // Each pair is a thickness in millimetres and a slope in degrees. All eleven plates have the
    // same type, so two in the wrong order would still compile. Thicknesses are stored without the
    // slope applied; EffectiveArmour combines the two. Speeds are already km/h, so SpeedFromKmh
    // fits every row: 26 mph is stored as 41.84 and gives 11.6.
    static const std::vector<VehicleFigures> v = {
        // nose, hull side, hull rear, upper front, upper side, upper rear,
        // turret front (gun shield), side, rear, hull roof, turret roof.
        {1500, {29, 0}, {25, 0}, {25, 0}, {29, 48}, {29, 0}, {25, 0}, {51, 0}, {25, 0}, {25, 0}, {13, 0}, {13, 0},
         kStuartPage, 58, kStuartPage, 4, kStuartPage, 18, kStuartPage},
        {1501, {51, 56}, {38, 0}, {38, 10}, {64, 47}, {38, 0}, {38, 10}, {89, 0}, {51, 5}, {51, 0}, {19, 0}, {25, 0},
         kHunnicuttSherman, 26 * kKmPerMile, kHunnicuttSherman, 5, kHunnicuttSherman, 15,
         kHunnicuttSherman},
        {1502, {76, 53}, {76, 0}, {51, 10}, {102, 46}, {76, 0}, {51, 10}, {114, 0}, {76, 0}, {76, 0}, {22, 0}, {25, 0},
         kHunnicuttPershing, 30 * kKmPerMile, kHunnicuttPershing, 5, kHunnicuttPershing, 0, nullptr},
        {1503, {13, 0}, {6, 0}, {6, 0}, {13, 0}, {6, 0}, {6, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
         "TM 9-710 Basic Half-Track Vehicles (1944): 1/2 in front, 1/4 in sides and rear", 45 * kKmPerMile,
         "TM 9-710 (1944)", 2, "game's own, kept (driver and commander; the squad rides)", 0, nullptr},
        {12500, {30, 0}, {20, 0}, {20, 0}, {30, 0}, {20, 0}, {20, 0}, {30, 0}, {20, 0}, {20, 0}, {10, 0}, {12, 0},
         kChamberlain, 60, kChamberlain, 4, kChamberlain, 0, nullptr},
        {12501, {80, 12}, {30, 0}, {20, 10}, {80, 10}, {30, 0}, {20, 10}, {50, 11}, {30, 25}, {30, 15}, {11, 0}, {16, 0},
         kChamberlain, 38, kChamberlain, 5, kChamberlain, 0, nullptr},
        {12502, {100, 24}, {60, 0}, {80, 8}, {100, 9}, {80, 0}, {80, 8}, {100, 8}, {80, 0}, {80, 0}, {25, 0}, {25, 0},
         kChamberlain, 38, kChamberlain, 5, kChamberlain, 60,
         kJentzTiger},
        {12018, {14.5, 0}, {8, 0}, {8, 0}, {14.5, 0}, {8, 0}, {8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
         kTME30451, 53, kTME30451, 2, "game's own, kept (driver and commander; the squad rides)", 0, nullptr},
        {12504, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
         nullptr, 80, kTME30451, 1, nullptr, 0, nullptr},
        {1504, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
         nullptr, 65 * kKmPerMile, "TM 9-803 1/4-Ton 4x4 Truck (1944)", 1, nullptr, 0, nullptr},
    };
    return v;
}

const VehicleFigures* VehicleById(int id) { return FindById(Vehicles(), id); }

// ---------------------------------------------------------------- units

const std::vector<UnitLoadFigures>& UnitLoads() {
    // A load is a clip, charger or magazine and not a round: twelve 20-round magazines are 12
    // loads, or 240 rounds.
    static const std::vector<UnitLoadFigures> u = {
        {1000, 10, "M1923 cartridge belt: ten 8-round clips", kFM235},
        {1002, 10, "M1923 cartridge belt: ten 8-round clips", kFM235},
        {1003, 12, "M1937 BAR belt: twelve 20-round magazines", kFM2315},
        {12000, 12, "two cartridge pouches: twelve 5-round chargers", kTME30451},
    };
    return u;
}

const UnitLoadFigures* UnitLoadById(int id) { return FindById(UnitLoads(), id); }

}  // namespace figures
