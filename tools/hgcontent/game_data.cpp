// game_data.cpp -- units, weapons, vehicles, group types and the small files
// around them.
#include "hgcontent/game_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "battle/databases.h"
#include "hgcontent/clip_list.h"
#include "hgcontent/fonts.h"
#include "hgcontent/period_figures.h"
#include "hgcontent/table_writer.h"
#include "util/constants.h"
#include "util/textwriter.h"

namespace gamedata {

namespace {

// Joins the output folder with an entry of DataFileNames. The second argument indexes that table
// directly, so it must be one of the numbers in the enum below. The victory texts have no number
// there, which is why WriteVictoryTexts spells out its own path.
std::string BasePath(const std::string& folder, int file) {
    return folder + "/Data/Base/" + DataFileNames[file];
}

// Data file numbers in DataFileNames.
enum { kGeGroups = 2, kGeUnits = 3, kGeVehicle = 4, kGeWeapons = 5, kMiniData = 6,
       // These values are positions in DataFileNames and have to follow the order of that table. A
       // wrong number still compiles, but it sends one table into another table's file.
       kUsGroups = 7, kUsUnits = 8, kUsVehicle = 9, kUsWeapons = 10, kGeNames = 11, kUsNames = 12 };

// Written to the Side column of the weapon tables. Unit and vehicle tables carry a different code,
// 1000 or 12000, handed in by WriteDatabases, so the two kinds of number must not be mixed.
constexpr int kUs = 1001, kGe = 12001;  // owning side codes of weapons

// ---------------------------------------------------------------- weapons

// Ammunition kinds: 0 ball, 1 high explosive, 2 hollow charge (one value at
// every range), 3 smoke, 4 armour-piercing.
struct Weapon {
    // The key by which unit slots, vehicle stations and the published figures refer to a weapon.
    // It is independent of the row's position: in the US table 1005 stands before 1004.
    int id;
    const char* name;
    int side;
    // One numbering serves both sides: the US rows use 1 to 30, 58 and 59, the German rows 31 to
    // 57 and 60 to 73. WeaponPictures merges the two tables by this number, so a number used twice
    // would give one entry named after the first row that has it.
    int picture;
    // Two places branch on this value. Kind 0 gets a single ball hit value instead of a table by
    // range band, and kind 5 with a smoke range of at most 50 gets the small grenade cloud (see
    // WeaponColumns).
    int kind;          // 0 no range bands; 4, 5, 6, 10, 12 single shots; 8 bursts of 6; 9 bursts of
                       // 1..7; 14 support rounds
    int anim_class;    // the animation set of its carrier (word 12)
    int attack_flags;  // 1 anti-personnel by band, 4 by blast
    int impact_sound, fire_sound;
    int arc;           // traverse arc of a mounted weapon, degrees
    int min_range;
    int fire_mode;     // 1 indirect, 2 direct, 3 both
    // Starting values only: WithFigures replaces per_load with a published magazine size and
    // per_shot with a count worked out from a published rate of fire, each on its own where the
    // figure exists.
    int per_load, per_shot;
    int close_combat;  // 1 hand-to-hand bonus, 2 close-range choice, 3 both
    // Besides being written to word 36, a non-zero value keeps the kind-4 hit values out of the
    // conversion to armour points in WeaponColumns.
    int incendiary;
    int flash;
    // The zero entries steer the rest of the code. WithFigures never fills them in, BandValue and
    // ApBandValue answer 0 for them, and the smoke words are set only when entry 3 is above zero.
    std::array<int, 5> range;      // maximum range by kind (0: the kind is not carried)
    // Entries 0, 1 and 4 are spread over range bands, while entries 2 and 3 each go into one word.
    // Entries 2 and 4 are penetration and pass through figures::ArmourPoints on writing, except
    // that entry 4 of an incendiary weapon does not.
    std::array<int, 5> hit;        // hit value at the muzzle (kinds 0, 1, 4) or at any range (2, 3)
    std::array<int, 5> blast_r;    // blast radius by kind
    // Only the centre is given here. WeaponColumns derives the three outer rings by taking off a
    // quarter of this value for each ring.
    std::array<int, 5> blast;      // ring-0 blast effect by kind
    std::array<int, 5> supp;       // suppression by kind
    std::array<int, 5> supp_r;     // suppression radius by kind
};

// Ranges, rates, magazines and penetration from the published figures
// (period_figures.cpp); a figure not published keeps the row's own value.
std::vector<Weapon> WithFigures(std::vector<Weapon> list) {
    // Works on the copy the caller passed in and returns it, so the literal tables stay as typed.
    // Each figure is tested by itself: a weapon may take its range from the published data and
    // still keep its own magazine. A weapon with no entry at all is skipped.
    for (Weapon& w : list) {
        const figures::WeaponFigures* f = figures::WeaponById(w.id);
        if (!f) continue;
        // The one published range goes to every kind the weapon already carries. With a figure of
        // 1800, ranges of {0, 1500, 0, 1500, 0} become {0, 1800, 0, 1800, 0}. Zeros stay zero,
        // since a positive range would give the weapon a kind of ammunition it does not have.
        if (f->range_m > 0)
            for (int& r : w.range)
                if (r > 0) r = f->range_m;
        // The published rate is in rounds per minute, while the table wants the rounds of one
        // trigger pull, hence the conversion.
        if (f->cyclic_rpm > 0) w.per_shot = figures::RoundsPerShot(f->cyclic_rpm);
        if (f->magazine > 0) w.per_load = f->magazine;
        // The first kind-4 value is the penetration at distance 0, matching the muzzle meaning of
        // this entry. The bands farther out are looked up separately in ApBandValue.
        if (!f->ap.empty()) w.hit[4] = figures::PenetrationAt(f->ap, 0);
        // A hollow charge does not depend on the speed of the round, so one thickness serves at
        // every range and no bands are made from it.
        if (f->hollow_charge_mm > 0) w.hit[2] = f->hollow_charge_mm;
    }
    return list;
}

// Each row follows the field order of Weapon: the single numbers first, then six groups of five
// for range, hit, blast radius, blast, suppression and suppression radius, each by ammunition
// kind. The rows marked below as read by position must keep their places, so new weapons belong at
// the end. The finished list has already been through WithFigures, and callers never see the typed
// values of a weapon with published figures.
std::vector<Weapon> UsWeapons() {
    // Small arms keep a ring-0 blast of 1 for the kinds they fire: a kind
    // without it cannot fire at all.
    return WithFigures({
        {1000, "Hand to hand", kUs, 1, 0, 0, 1, 201, 301, 0, 0, 2, 1, 1, 3, 0, 0,
         {2, 0, 0, 0, 0}, {25, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
        // Row 1: every man's grenade slot reads this row, whichever side he
        // is on, so its name belongs to no one side.
        {1001, "Hand grenade", kUs, 2, 5, 0, 4, 401, 302, 0, 5, 3, 1, 1, 0, 0, 0,
         {30, 0, 0, 25, 0}, {30, 0, 0, 0, 0}, {8, 0, 0, 0, 0}, {35, 0, 0, 1, 0}, {300, 0, 0, 100, 0}, {10, 0, 0, 8, 0}},
        {1002, "M15 WP grenade", kUs, 3, 5, 0, 4, 402, 302, 0, 5, 3, 1, 1, 0, 1, 0,
         {25, 0, 0, 25, 0}, {25, 0, 0, 0, 0}, {6, 0, 0, 0, 0}, {25, 0, 0, 1, 0}, {250, 0, 0, 100, 0}, {8, 0, 0, 8, 0}},
        {1003, "M18 smoke grenade", kUs, 4, 5, 0, 0, 203, 302, 0, 5, 3, 1, 1, 0, 0, 0,
         {0, 0, 0, 30, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 100, 0}, {0, 0, 0, 10, 0}},
        // Row 4 of the table: the blast of a vehicle that blows up.
        {1005, "Vehicle explosion", kUs, 5, 14, 0, 4, 451, 451, 0, 0, 3, 1, 1, 0, 1, 0,
         {0, 2, 0, 0, 0}, {0, 60, 0, 0, 0}, {0, 10, 0, 0, 0}, {0, 60, 0, 0, 0}, {0, 500, 0, 0, 0}, {0, 20, 0, 0, 0}},
        {1004, "AN-M64 bomb", kUs, 6, 14, 0, 4, 455, 455, 0, 0, 1, 1, 1, 0, 1, 0,
         {0, 3000, 0, 0, 0}, {0, 120, 0, 0, 0}, {0, 30, 0, 0, 0}, {0, 150, 0, 0, 0}, {0, 900, 0, 0, 0}, {0, 60, 0, 0, 0}},
        {1006, "M1 Garand", kUs, 7, 12, 10, 1, 201, 101, 0, 0, 2, 8, 1, 2, 0, 2,
         {600, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {1007, "M1 Carbine", kUs, 8, 12, 10, 1, 201, 102, 0, 0, 2, 15, 1, 2, 0, 2,
         {300, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {1008, "Thompson M1A1", kUs, 9, 9, 1, 1, 201, 103, 0, 0, 2, 30, 1, 2, 0, 2,
         {180, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {60, 0, 0, 0, 0}, {4, 0, 0, 0, 0}},
        {1009, "BAR M1918A2", kUs, 10, 8, 4, 1, 201, 104, 0, 0, 2, 20, 3, 0, 0, 3,
         {700, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {90, 0, 0, 0, 0}, {5, 0, 0, 0, 0}},
        {1010, "M1919A4 .30 MG", kUs, 11, 8, 7, 1, 201, 105, 90, 0, 2, 250, 1, 0, 0, 3,
         {900, 0, 0, 0, 0}, {42, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {150, 0, 0, 0, 0}, {8, 0, 0, 0, 0}},
        {1011, "M2 .50 MG", kUs, 12, 8, 11, 1, 202, 106, 360, 0, 2, 110, 1, 0, 0, 4,
         {1200, 0, 0, 0, 800}, {55, 0, 0, 0, 45}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, {200, 0, 0, 0, 100}, {10, 0, 0, 0, 4}},
        {1012, "M1911 pistol", kUs, 13, 10, 3, 1, 201, 107, 0, 0, 2, 7, 1, 2, 0, 1,
         {50, 0, 0, 0, 0}, {25, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
        {1013, "M2 60mm mortar", kUs, 14, 5, 9, 4, 403, 108, 0, 50, 1, 1, 1, 0, 1, 2,
         {0, 1500, 0, 1500, 0}, {0, 40, 0, 0, 0}, {0, 10, 0, 0, 0}, {0, 45, 0, 1, 0}, {0, 350, 0, 150, 0}, {0, 15, 0, 12, 0}},
        {1014, "M1 81mm mortar", kUs, 15, 5, 9, 4, 404, 109, 0, 75, 1, 1, 1, 0, 0, 3,
         {0, 2500, 0, 2500, 0}, {0, 50, 0, 0, 0}, {0, 14, 0, 0, 0}, {0, 60, 0, 1, 0}, {0, 450, 0, 200, 0}, {0, 20, 0, 16, 0}},
        {1015, "M1903A4 Springfield", kUs, 16, 6, 0, 1, 201, 110, 0, 0, 2, 5, 1, 0, 0, 2,
         {900, 0, 0, 0, 0}, {50, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {1017, "M1A1 Bazooka", kUs, 17, 4, 8, 4, 405, 111, 0, 10, 2, 1, 1, 0, 0, 4,
         {0, 0, 150, 0, 0}, {0, 0, 100, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 40, 0, 0}, {0, 0, 250, 0, 0}, {0, 0, 6, 0, 0}},
        {1020, "M3 grease gun", kUs, 18, 9, 1, 1, 201, 112, 0, 0, 2, 30, 1, 2, 0, 2,
         {150, 0, 0, 0, 0}, {28, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {55, 0, 0, 0, 0}, {4, 0, 0, 0, 0}},
        {1025, "37mm M6 gun", kUs, 19, 6, 0, 4, 406, 420, 360, 0, 2, 1, 1, 0, 0, 5,
         {0, 1200, 0, 0, 1200}, {0, 30, 0, 0, 55}, {0, 4, 0, 0, 0}, {0, 25, 0, 0, 1}, {0, 250, 0, 0, 60}, {0, 8, 0, 0, 3}},
        {1026, "75mm M3 gun", kUs, 20, 6, 0, 4, 407, 421, 360, 0, 2, 1, 1, 0, 0, 22,
         {0, 2000, 0, 1500, 2000}, {0, 45, 0, 0, 90}, {0, 8, 0, 0, 0}, {0, 55, 0, 1, 1}, {0, 400, 0, 150, 80}, {0, 16, 0, 12, 3}},
        {1027, "90mm M3 gun", kUs, 21, 6, 0, 4, 408, 422, 360, 0, 2, 1, 1, 0, 0, 24,
         {0, 2500, 0, 0, 2500}, {0, 55, 0, 0, 160}, {0, 10, 0, 0, 0}, {0, 65, 0, 0, 1}, {0, 450, 0, 0, 90}, {0, 18, 0, 0, 3}},
        {1038, "P-47 .50 strafing", kUs, 22, 8, 0, 1, 202, 460, 0, 0, 2, 400, 1, 0, 0, 0,
         {2000, 0, 0, 0, 0}, {60, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {300, 0, 0, 0, 0}, {12, 0, 0, 0, 0}},
        {1039, "HVAR rockets", kUs, 23, 14, 0, 4, 456, 461, 0, 0, 2, 1, 1, 0, 0, 0,
         {0, 0, 2000, 0, 0}, {0, 0, 120, 0, 0}, {0, 0, 8, 0, 0}, {0, 0, 80, 0, 0}, {0, 0, 500, 0, 0}, {0, 0, 20, 0, 0}},
        {1040, "105mm howitzers", kUs, 24, 14, 0, 4, 457, 462, 0, 200, 1, 1, 1, 0, 0, 0,
         {0, 10000, 0, 0, 0}, {0, 70, 0, 0, 0}, {0, 16, 0, 0, 0}, {0, 90, 0, 0, 0}, {0, 600, 0, 0, 0}, {0, 30, 0, 0, 0}},
        {1041, "155mm howitzers", kUs, 25, 14, 0, 4, 458, 463, 0, 300, 1, 1, 1, 0, 0, 0,
         {0, 14000, 0, 0, 0}, {0, 90, 0, 0, 0}, {0, 22, 0, 0, 0}, {0, 120, 0, 0, 0}, {0, 750, 0, 0, 0}, {0, 40, 0, 0, 0}},
        {1042, "4.2 inch mortars", kUs, 26, 14, 0, 4, 457, 464, 0, 100, 1, 1, 1, 0, 0, 0,
         {0, 4000, 0, 4000, 0}, {0, 65, 0, 0, 0}, {0, 14, 0, 0, 0}, {0, 70, 0, 1, 0}, {0, 550, 0, 250, 0}, {0, 26, 0, 20, 0}},
        {1043, "8 inch howitzers", kUs, 27, 14, 0, 4, 459, 465, 0, 400, 1, 1, 1, 0, 0, 0,
         {0, 16000, 0, 0, 0}, {0, 110, 0, 0, 0}, {0, 28, 0, 0, 0}, {0, 150, 0, 0, 0}, {0, 900, 0, 0, 0}, {0, 50, 0, 0, 0}},
        {1044, "5 inch naval guns", kUs, 28, 14, 0, 4, 458, 466, 0, 300, 1, 1, 1, 0, 0, 0,
         {0, 15000, 0, 0, 0}, {0, 95, 0, 0, 0}, {0, 20, 0, 0, 0}, {0, 110, 0, 0, 0}, {0, 700, 0, 0, 0}, {0, 36, 0, 0, 0}},
        // Burning fuel: a short jet of kind-4 rounds that burst where they land.
        {1021, "M2-2 flamethrower", kUs, 29, 4, 8, 4, 402, 111, 0, 0, 2, 6, 1, 0, 1, 6,
         {0, 0, 0, 0, 40}, {0, 0, 0, 0, 30}, {0, 0, 0, 0, 5}, {0, 0, 0, 0, 60}, {0, 0, 0, 0, 500}, {0, 0, 0, 0, 10}},
        // Nothing to shoot: it only helps its bearer hand to hand.
        {1018, "M3 trench knife", kUs, 30, 0, 0, 0, 201, 301, 0, 0, 2, 1, 1, 1, 0, 0,
         {2, 0, 0, 0, 0}, {25, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
        // The scoped Garand of the later snipers.
        {1016, "M1C sniper rifle", kUs, 58, 6, 0, 1, 201, 101, 0, 0, 2, 8, 1, 0, 0, 2,
         {1000, 0, 0, 0, 0}, {52, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        // An officer's flares: a point marked for his men, no harm done.
        {1019, "M8 signal pistol", kUs, 59, 10, 3, 0, 203, 107, 0, 5, 3, 1, 1, 0, 0, 1,
         {0, 0, 0, 150, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 50, 0}, {0, 0, 0, 5, 0}},
    });
}

// Same layout as the US rows. The hand grenade is again the second row, index 1, as in the US
// table, but the row for a vehicle blowing up exists only in the US table. Some weapons have two
// rows with different ids, such as the 12cm mortar: 12077 with kind 14 and a range of 6000, and
// 12020 as a crew weapon with kind 5 and a range of 3000.
std::vector<Weapon> GeWeapons() {
    return WithFigures({
        {12000, "Nahkampf", kGe, 31, 0, 0, 1, 201, 301, 0, 0, 2, 1, 1, 3, 0, 0,
         {2, 0, 0, 0, 0}, {25, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {12001, "Stielhandgranate 24", kGe, 32, 5, 0, 4, 401, 302, 0, 5, 3, 1, 1, 0, 0, 0,
         {35, 0, 0, 25, 0}, {28, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {32, 0, 0, 1, 0}, {280, 0, 0, 100, 0}, {9, 0, 0, 8, 0}},
        {12002, "Brandhandgranate", kGe, 33, 5, 0, 4, 402, 302, 0, 5, 3, 1, 1, 0, 1, 0,
         {25, 0, 0, 0, 0}, {25, 0, 0, 0, 0}, {6, 0, 0, 0, 0}, {25, 0, 0, 0, 0}, {250, 0, 0, 0, 0}, {8, 0, 0, 0, 0}},
        {12003, "Nebelhandgranate 39", kGe, 34, 5, 0, 0, 203, 302, 0, 5, 3, 1, 1, 0, 0, 0,
         {0, 0, 0, 30, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 100, 0}, {0, 0, 0, 10, 0}},
        {12006, "Karabiner 98k", kGe, 35, 6, 0, 1, 201, 121, 0, 0, 2, 5, 1, 2, 0, 2,
         {700, 0, 0, 0, 0}, {45, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {12007, "MP 40", kGe, 36, 9, 1, 1, 201, 122, 0, 0, 2, 32, 1, 2, 0, 2,
         {180, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {60, 0, 0, 0, 0}, {4, 0, 0, 0, 0}},
        {12008, "MG 42", kGe, 37, 8, 12, 1, 201, 123, 90, 0, 2, 250, 3, 0, 0, 3,
         {1000, 0, 0, 0, 0}, {45, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {180, 0, 0, 0, 0}, {9, 0, 0, 0, 0}},
        {12009, "MG 34", kGe, 38, 8, 5, 1, 201, 124, 90, 0, 2, 250, 1, 0, 0, 3,
         {1000, 0, 0, 0, 0}, {44, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {160, 0, 0, 0, 0}, {8, 0, 0, 0, 0}},
        {12010, "P 38 pistol", kGe, 39, 10, 3, 1, 201, 125, 0, 0, 2, 8, 1, 2, 0, 1,
         {50, 0, 0, 0, 0}, {25, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
        {12011, "8cm GrW 34", kGe, 40, 5, 9, 4, 404, 126, 0, 60, 1, 1, 1, 0, 0, 3,
         {0, 2400, 0, 2400, 0}, {0, 48, 0, 0, 0}, {0, 12, 0, 0, 0}, {0, 55, 0, 1, 0}, {0, 420, 0, 200, 0}, {0, 18, 0, 15, 0}},
        {12012, "Gewehr 43", kGe, 41, 12, 10, 1, 201, 127, 0, 0, 2, 10, 1, 2, 0, 2,
         {700, 0, 0, 0, 0}, {42, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {45, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {12013, "StG 44", kGe, 42, 9, 2, 1, 201, 128, 0, 0, 2, 30, 1, 2, 0, 2,
         {400, 0, 0, 0, 0}, {36, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {80, 0, 0, 0, 0}, {5, 0, 0, 0, 0}},
        {12014, "Karabiner 98k ZF", kGe, 43, 6, 0, 1, 201, 129, 0, 0, 2, 5, 1, 0, 0, 2,
         {1000, 0, 0, 0, 0}, {55, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {12027, "Panzerfaust 30", kGe, 44, 4, 8, 4, 405, 130, 0, 5, 2, 1, 1, 0, 0, 4,
         {0, 0, 30, 0, 0}, {0, 0, 140, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 45, 0, 0}, {0, 0, 250, 0, 0}, {0, 0, 6, 0, 0}},
        {12028, "Panzerfaust 60", kGe, 45, 4, 8, 4, 405, 130, 0, 5, 2, 1, 1, 0, 0, 4,
         {0, 0, 60, 0, 0}, {0, 0, 200, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 45, 0, 0}, {0, 0, 250, 0, 0}, {0, 0, 6, 0, 0}},
        {12030, "Panzerschreck", kGe, 46, 4, 8, 4, 405, 131, 0, 10, 2, 1, 1, 0, 0, 5,
         {0, 0, 150, 0, 0}, {0, 0, 160, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 45, 0, 0}, {0, 0, 250, 0, 0}, {0, 0, 6, 0, 0}},
        {12040, "2cm KwK 38", kGe, 47, 8, 0, 5, 406, 423, 360, 0, 2, 10, 2, 0, 0, 4,
         {0, 1000, 0, 0, 1000}, {0, 25, 0, 0, 40}, {0, 3, 0, 0, 0}, {0, 20, 0, 0, 1}, {0, 200, 0, 0, 60}, {0, 6, 0, 0, 3}},
        {12041, "7.5cm KwK 40", kGe, 48, 6, 0, 4, 407, 424, 360, 0, 2, 1, 1, 0, 0, 22,
         {0, 2000, 0, 1500, 2000}, {0, 45, 0, 0, 110}, {0, 8, 0, 0, 0}, {0, 55, 0, 1, 1}, {0, 400, 0, 150, 80}, {0, 16, 0, 12, 3}},
        {12042, "8.8cm KwK 36", kGe, 49, 6, 0, 4, 408, 425, 360, 0, 2, 1, 1, 0, 0, 24,
         {0, 2500, 0, 0, 2500}, {0, 55, 0, 0, 150}, {0, 10, 0, 0, 0}, {0, 70, 0, 0, 1}, {0, 450, 0, 0, 90}, {0, 18, 0, 0, 3}},
        {12065, "Fw 190 strafing", kGe, 50, 8, 0, 1, 202, 470, 0, 0, 2, 400, 1, 0, 0, 0,
         {2000, 0, 0, 0, 0}, {60, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {300, 0, 0, 0, 0}, {12, 0, 0, 0, 0}},
        {12066, "Fw 190 cannon", kGe, 51, 8, 0, 1, 202, 471, 0, 0, 2, 200, 1, 0, 0, 0,
         {2000, 0, 0, 0, 0}, {70, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {320, 0, 0, 0, 0}, {12, 0, 0, 0, 0}},
        {12075, "10.5cm leFH 18", kGe, 52, 14, 0, 4, 457, 472, 0, 200, 1, 1, 1, 0, 0, 0,
         {0, 10600, 0, 0, 0}, {0, 70, 0, 0, 0}, {0, 16, 0, 0, 0}, {0, 90, 0, 0, 0}, {0, 600, 0, 0, 0}, {0, 30, 0, 0, 0}},
        {12076, "15cm sFH 18", kGe, 53, 14, 0, 4, 458, 473, 0, 300, 1, 1, 1, 0, 0, 0,
         {0, 13000, 0, 0, 0}, {0, 90, 0, 0, 0}, {0, 22, 0, 0, 0}, {0, 120, 0, 0, 0}, {0, 750, 0, 0, 0}, {0, 40, 0, 0, 0}},
        {12077, "12cm GrW 42", kGe, 54, 14, 0, 4, 457, 474, 0, 100, 1, 1, 1, 0, 0, 0,
         {0, 6000, 0, 6000, 0}, {0, 65, 0, 0, 0}, {0, 14, 0, 0, 0}, {0, 70, 0, 1, 0}, {0, 550, 0, 250, 0}, {0, 26, 0, 20, 0}},
        {12078, "Nebelwerfer 41", kGe, 55, 14, 0, 4, 459, 475, 0, 300, 1, 1, 1, 0, 0, 0,
         {0, 6900, 0, 0, 0}, {0, 80, 0, 0, 0}, {0, 18, 0, 0, 0}, {0, 100, 0, 0, 0}, {0, 800, 0, 0, 0}, {0, 34, 0, 0, 0}},
        {12079, "17cm K 18", kGe, 56, 14, 0, 4, 458, 476, 0, 400, 1, 1, 1, 0, 0, 0,
         {0, 29000, 0, 0, 0}, {0, 100, 0, 0, 0}, {0, 24, 0, 0, 0}, {0, 130, 0, 0, 0}, {0, 800, 0, 0, 0}, {0, 44, 0, 0, 0}},
        {12034, "Flammenwerfer 41", kGe, 57, 4, 8, 4, 402, 131, 0, 0, 2, 7, 1, 0, 1, 6,
         {0, 0, 0, 0, 35}, {0, 0, 0, 0, 30}, {0, 0, 0, 0, 5}, {0, 0, 0, 0, 60}, {0, 0, 0, 0, 500}, {0, 0, 0, 0, 10}},
        // Crew weapons fired lying down: light and short mortars, machine
        // guns on their tripods, an old water-cooled gun and the heavy mortar.
        {12015, "5cm leGrW 36", kGe, 60, 5, 9, 4, 403, 108, 0, 50, 1, 1, 1, 0, 0, 2,
         {0, 520, 0, 0, 0}, {0, 30, 0, 0, 0}, {0, 6, 0, 0, 0}, {0, 30, 0, 0, 0}, {0, 280, 0, 0, 0}, {0, 12, 0, 0, 0}},
        {12016, "8cm kz GrW 42", kGe, 61, 5, 9, 4, 404, 126, 0, 50, 1, 1, 1, 0, 0, 3,
         {0, 1100, 0, 1100, 0}, {0, 46, 0, 0, 0}, {0, 12, 0, 0, 0}, {0, 52, 0, 1, 0}, {0, 400, 0, 180, 0}, {0, 17, 0, 14, 0}},
        {12017, "MG 42 auf Lafette", kGe, 62, 8, 12, 1, 201, 123, 60, 0, 2, 250, 3, 0, 0, 3,
         {2000, 0, 0, 0, 0}, {50, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {200, 0, 0, 0, 0}, {10, 0, 0, 0, 0}},
        {12018, "MG 34 auf Lafette", kGe, 63, 8, 5, 1, 201, 124, 60, 0, 2, 250, 1, 0, 0, 3,
         {1800, 0, 0, 0, 0}, {48, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {180, 0, 0, 0, 0}, {9, 0, 0, 0, 0}},
        {12019, "MG 08", kGe, 64, 8, 7, 1, 201, 105, 60, 0, 2, 250, 1, 0, 0, 3,
         {1500, 0, 0, 0, 0}, {44, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {160, 0, 0, 0, 0}, {8, 0, 0, 0, 0}},
        {12020, "12cm GrW 42", kGe, 65, 5, 9, 4, 404, 126, 0, 100, 1, 1, 1, 0, 0, 3,
         {0, 3000, 0, 0, 0}, {0, 60, 0, 0, 0}, {0, 16, 0, 0, 0}, {0, 75, 0, 0, 0}, {0, 550, 0, 0, 0}, {0, 24, 0, 0, 0}},
        // Marksmen's rifles, fired crouching.
        {12021, "Gewehr 43 ZF4", kGe, 66, 12, 10, 1, 201, 127, 0, 0, 2, 10, 1, 0, 0, 2,
         {900, 0, 0, 0, 0}, {50, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {45, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {12022, "FG 42", kGe, 67, 9, 2, 1, 201, 128, 0, 0, 2, 10, 1, 2, 0, 2,
         {600, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {90, 0, 0, 0, 0}, {5, 0, 0, 0, 0}},
        // Anti-tank rifles and the rifle grenade: chosen against vehicles,
        // fired lying down.
        {12023, "Panzerbuechse 39", kGe, 68, 6, 0, 4, 405, 129, 0, 0, 2, 1, 1, 0, 0, 3,
         {0, 0, 0, 0, 300}, {0, 0, 0, 0, 60}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 20}, {0, 0, 0, 0, 60}, {0, 0, 0, 0, 2}},
        {12024, "Granatbuechse 39", kGe, 69, 6, 0, 4, 405, 130, 0, 10, 2, 1, 1, 0, 0, 3,
         {0, 0, 125, 0, 0}, {0, 0, 80, 0, 0}, {0, 0, 2, 0, 0}, {0, 0, 35, 0, 0}, {0, 0, 200, 0, 0}, {0, 0, 5, 0, 0}},
        {12025, "2.8cm sPzB 41", kGe, 70, 6, 0, 4, 406, 423, 60, 0, 2, 1, 1, 0, 0, 4,
         {0, 0, 0, 0, 500}, {0, 0, 0, 0, 90}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 30}, {0, 0, 0, 0, 100}, {0, 0, 0, 0, 3}},
        {12029, "Panzerfaust 100", kGe, 71, 4, 8, 4, 405, 130, 0, 5, 2, 1, 1, 0, 0, 4,
         {0, 0, 100, 0, 0}, {0, 0, 200, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 45, 0, 0}, {0, 0, 250, 0, 0}, {0, 0, 6, 0, 0}},
        // Officers' flare pistols; the Kampfpistole also throws a small shell.
        {12031, "Leuchtpistole 34", kGe, 72, 10, 3, 0, 203, 125, 0, 5, 3, 1, 1, 0, 0, 1,
         {0, 0, 0, 150, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 50, 0}, {0, 0, 0, 5, 0}},
        {12032, "Kampfpistole", kGe, 73, 10, 3, 4, 401, 125, 0, 5, 3, 1, 1, 0, 0, 1,
         {0, 75, 0, 150, 0}, {0, 20, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 20, 0, 1, 0}, {0, 150, 0, 50, 0}, {0, 6, 0, 5, 0}},
    });
}

// The hit value of a band of 100 units: full at the muzzle, 40 per cent at
// the maximum range, nothing beyond it.
int BandValue(int hit, int range, int band) {
    // The fall is linear and computed in thousandths to stay in whole numbers. A hit of 40 at a
    // range of 600 gives 40 in band 0, 40 * 700 / 1000 = 28 in band 3 and 40 * 400 / 1000 = 16 in
    // band 6.
    int d = band * 100;
    // The test for a zero range comes first because the next line divides by it. A distance equal
    // to the range still counts as inside, so band 6 of a 600 range has a value and band 7 has
    // none. A grenade with a range of 30 has a value in band 0 only.
    if (range <= 0 || d > range) return 0;
    int v = hit * (1000 - 600 * d / range) / 1000;
    // Rounding down may give 0 for a small hit value near the end of the range, for example 2 *
    // 400 / 1000. Within range the result is kept at 1 or more, so that 0 keeps its meaning of out
    // of range.
    return v < 1 ? 1 : v;
}

// Armour-piercing shot by band: the published penetration at the band's
// range where there is one, else the straight fall above.
int ApBandValue(const Weapon& w, int band) {
    // Looks the weapon up again by id instead of relying on the row, because the row holds only
    // the muzzle value and the published table has the others.
    const figures::WeaponFigures* f = figures::WeaponById(w.id);
    if (!f || f->ap.empty()) return BandValue(w.hit[4], w.range[4], band);
    // The published table may be asked only within the weapon's own range. This keeps the same
    // rule as BandValue: beyond the maximum range, or without kind-4 rounds, the value is 0,
    // whatever the penetration table could still offer.
    if (w.range[4] <= 0 || band * 100 > w.range[4]) return 0;
    // The band number stands for its near edge in hundreds, so band 5 asks for the penetration at
    // 500.
    return figures::PenetrationAt(f->ap, band * 100);
}

// Turns one weapon into a table row. The values are first placed in an array indexed by the word
// numbers of the file format, then words 10 to 151 are written out in order. Words nobody sets
// stay 0. The highest one used is 132 + 4 + 15 = 151, the last of the 152 elements.
std::vector<std::string> WeaponColumns(const Weapon& w) {
    std::array<int32_t, 152> word{};
    word[10] = w.picture;
    word[11] = w.kind;
    word[12] = w.anim_class;
    word[13] = w.attack_flags;
    word[14] = w.impact_sound;
    word[15] = w.fire_sound;
    word[18] = w.arc;
    word[19] = w.min_range;
    word[20] = w.fire_mode;
    word[21] = w.per_load;
    word[22] = w.per_shot;
    word[34] = w.close_combat;
    word[36] = w.incendiary;
    // Each property takes a run of five neighbouring words, one for each ammunition kind. The runs
    // start at 40, 45, 50, 55 and 127, and k picks the place within them.
    for (int k = 0; k < 5; ++k) {
        // The explosion is drawn at twice the blast radius, so a radius of 14 gives 28. The smoke
        // entry of this run, word 43, is replaced further down.
        word[size_t(40 + k)] = w.blast_r[size_t(k)] * 2;  // explosion size drawn
        word[size_t(45 + k)] = w.supp[size_t(k)];
        word[size_t(50 + k)] = w.supp_r[size_t(k)];
        word[size_t(55 + k)] = w.range[size_t(k)];
        word[size_t(127 + k)] = w.blast_r[size_t(k)];
        // The rings are stored one after another, five kinds to a ring. The effect falls by
        // quarters and is rounded down: 35 gives 35, 26, 17 and 8. A small arm's blast of 1 gives
        // 1, 0, 0 and 0, which leaves it the ring-0 value it needs in order to fire.
        for (int ring = 0; ring < 4; ++ring)
            word[size_t(132 + k + 5 * ring)] = w.blast[size_t(k)] * (4 - ring) / 4;
    }
    // This has to come after the loop, because it overwrites two of the words set there: 43 is 40
    // + 3 and 130 is 127 + 3. With a high-explosive radius of 10 the cloud is 10 * 2 / 3 = 6, with
    // 14 it is 9, and a flare pistol without high explosive falls back to the minimum of 5.
    if (w.range[3] > 0) {
        // A smoke round is a round in flight that bursts where it lands (a
        // blast radius of 1: it harms only a man it falls on), and its
        // explosion size is the size of its cloud: a grenade's 5, a shell's
        // two thirds of its high-explosive blast radius.
        word[43] = w.kind == 5 && w.range[3] <= 50 ? 5 : std::max(5, w.blast_r[1] * 2 / 3);
        // The smoke rows leave their kind-3 blast radius at 0, so this lifts it to 1. A larger
        // radius typed into a row would be kept.
        word[130] = std::max(w.blast_r[3], 1);
    }
    word[60] = w.flash;
    // Hand-to-hand rows and the knife have kind 0. They get one ball value in word 65, and words
    // 66 to 124 stay 0 since no bands are worked out for them.
    if (w.kind == 0) {
        word[65] = w.hit[0];
    } else {
        // Twenty bands of 100 cover distances from 0 to 1900. The three runs of twenty words begin
        // at 65 for ball, 85 for high explosive and 105 for kind 4, and they fill words 65 to 124
        // without a gap. A weapon that reaches 2000 or more has a value in every band of that
        // kind.
        for (int b = 0; b < 20; ++b) {
            word[size_t(65 + b)] = BandValue(w.hit[0], w.range[0], b);
            word[size_t(85 + b)] = BandValue(w.hit[1], w.range[1], b);
            // Burning fuel is no shot at armour: its kind-4 rounds keep the
            // ball rounds' scale.
            const int ap = ApBandValue(w, b);
            // The row values are millimetres of penetration and the table wants armour points, the
            // same unit WriteVehicleTables uses for plates. Both sides of that comparison must go
            // through figures::ArmourPoints together, or guns and armour drift apart.
            word[size_t(105 + b)] = w.incendiary ? ap : figures::ArmourPoints(ap);
        }
    }
    // Hollow charge needs one word because its value does not change with distance. It is
    // converted to points like the kind-4 bands above.
    word[125] = figures::ArmourPoints(w.hit[2]);
    word[126] = w.hit[3];
    // Four leading columns are written by hand: name, side, id and a fixed 0 under the heading
    // Word8.
    std::vector<std::string> f = {w.name, Num(w.side), Num(w.id), "0"};
    // Column n holds word n + 6, so columns 4 to 145 carry words 10 to 151. WriteWeapons builds
    // its headings with the same bounds and offset; change both together.
    for (int n = 4; n <= 145; ++n) f.push_back(Num(word[size_t(n + 6)]));
    return f;
}

// Writes one weapon table. The headings come to 4 + 142 = 146 columns, exactly what WeaponColumns
// returns for a row. The rows keep the order of the list, which matters for the rows that are read
// by position.
bool WriteWeapons(const std::string& path, const std::vector<Weapon>& weapons) {
    std::vector<std::string> heads = {"Name", "Side", "Id", "Word8"};
    for (int n = 4; n <= 145; ++n) heads.push_back("W" + Num(n + 6));
    TableWriter t("Hedgerow weapons", heads);
    for (const Weapon& w : weapons) t.AddRow(WeaponColumns(w));
    return t.Save(path);
}

// ---------------------------------------------------------------- units

struct Slot {
    // Note that empty is 0 here but -1 in a vehicle's Station. ArmEveryRider tests for a value
    // above 0 in both, which covers either convention.
    int weapon;  // 0: none
    // Indexed by the same five ammunition kinds as Weapon. A mortarman's {0, 12, 0, 4, 0} means
    // twelve of high explosive and four of smoke.
    std::array<int, 5> loads;
};

// One soldier class as typed. Its ids share number ranges with other tables: 12001 is a section
// leader here, a hand grenade among the weapons and a fallback squad among the groups. Each table
// is searched by itself, so they do not clash.
struct UnitRow {
    int id;
    const char* name;
    // Several classes may share a figure, as the rifleman, the assistant leader and the BAR gunner
    // share 1001. InfantryModels then describes the figure from the first class in the list.
    int model;
    // Also feeds the target value in WriteUnits, 3 points for each rank, and the highest rank
    // among the classes of a model decides the rank reported by InfantryModels.
    int rank;
    // The first three are written next to each other, the specialist value only after the skills.
    // A support value of 2 or more adds 5 to the man's value as a target; an assistant or bearer
    // with 1 gets nothing extra.
    std::array<int, 4> roles;  // leadership, support, crew, specialist
    // InfantryModels treats 0 and above as a crewman, so a class outside vehicles needs -1 here
    // and not 0.
    int crew_role;             // -1 not a crewman
    // The first slot matters beyond the man himself. It sets the animation class of his model and
    // is the weapon he brings to a vehicle seat in ArmEveryRider.
    Slot slots[4];             // slot 3: grenades
    // Written in this order as Skill0 to Skill6. The columns have no names of their own, so
    // swapping two numbers goes unnoticed until the game reads them.
    std::array<int, 7> skills; // the second is the morale base
    std::array<int, 3> armour; // head, body, legs
};

// Shorthand for five values by kind, with the missing ones 0: L(2, 0, 0, 1) is two ordinary
// grenades and one smoke. The vehicle rows also use it for their five front and side weights,
// where the places have another meaning.
constexpr std::array<int, 5> L(int k0, int k1 = 0, int k2 = 0, int k3 = 0, int k4 = 0) { return {k0, k1, k2, k3, k4}; }
constexpr Slot kNone = {0, {0, 0, 0, 0, 0}};

// The rounds a man carries for his first weapon, where a published
// equipment list gives them (period_figures.cpp).
std::vector<UnitRow> WithFigures(std::vector<UnitRow> list) {
    // Only the ball count of the first slot is replaced. Grenades, pistol rounds and the shells of
    // mortars and launchers stay as typed, and a class without a published list is left alone.
    for (UnitRow& u : list)
        if (const figures::UnitLoadFigures* f = figures::UnitLoadById(u.id)) u.slots[0].loads[0] = f->loads;
    return list;
}

// The slot constants keep the common equipment in one place, so a change to one of them reaches
// every class that names it. A class with its own count, such as the BAR gunner with one grenade,
// writes the slot out. The fourth slot is meant for grenades, and the officers' flare pistols
// therefore sit in the third.
std::vector<UnitRow> UsUnits() {
    const Slot grenades = {1001, L(2)};
    const Slot leader_grenades = {1001, L(2, 0, 0, 1)};
    const Slot pistol = {1012, L(3)};
    return WithFigures({
        {1000, "Rifleman", 1001, 0, {0, 0, 0, 0}, -1, {{1006, L(10)}, kNone, kNone, grenades}, {480, 500, 450, 450, 500, 450, 420}, {12, 0, 0}},
        {1001, "Squad Leader", 1002, 3, {3, 0, 0, 0}, -1, {{1008, L(6)}, kNone, kNone, leader_grenades}, {540, 600, 550, 520, 600, 550, 520}, {12, 0, 0}},
        {1002, "Asst Squad Leader", 1001, 2, {2, 0, 0, 0}, -1, {{1006, L(10)}, kNone, kNone, leader_grenades}, {520, 560, 520, 500, 560, 520, 480}, {12, 0, 0}},
        {1003, "BAR Gunner", 1001, 1, {0, 1, 0, 0}, -1, {{1009, L(12)}, kNone, kNone, {1001, L(1)}}, {500, 520, 460, 460, 500, 450, 420}, {12, 0, 0}},
        {1004, "MG Gunner", 1003, 2, {0, 2, 0, 0}, -1, {{1010, L(4)}, pistol, kNone, kNone}, {520, 540, 480, 470, 520, 460, 440}, {12, 0, 0}},
        {1005, "MG Assistant", 1010, 1, {0, 1, 0, 0}, -1, {{1007, L(6)}, kNone, kNone, grenades}, {470, 500, 450, 450, 500, 450, 420}, {12, 0, 0}},
        {1006, "HMG Gunner", 1003, 2, {0, 2, 0, 0}, -1, {{1011, L(4, 0, 0, 0, 2)}, pistol, kNone, kNone}, {520, 540, 480, 470, 520, 460, 440}, {12, 0, 0}},
        {1007, "Mortarman", 1004, 2, {0, 3, 0, 0}, -1, {{1013, L(0, 12, 0, 4)}, pistol, kNone, kNone}, {500, 520, 480, 470, 520, 470, 450}, {12, 0, 0}},
        {1008, "Ammo Bearer", 1010, 0, {0, 1, 0, 0}, -1, {{1007, L(6)}, kNone, kNone, grenades}, {460, 480, 440, 440, 480, 440, 400}, {12, 0, 0}},
        {1009, "Bazooka Gunner", 1005, 1, {0, 4, 0, 0}, -1, {{1017, L(0, 0, 6)}, pistol, kNone, kNone}, {500, 520, 470, 460, 520, 460, 440}, {12, 0, 0}},
        {1010, "Bazooka Loader", 1010, 0, {0, 1, 0, 0}, -1, {{1007, L(6)}, kNone, kNone, grenades}, {460, 480, 440, 440, 480, 440, 400}, {12, 0, 0}},
        {1011, "Lieutenant", 1006, 5, {5, 0, 0, 0}, -1, {{1007, L(6)}, pistol, kNone, {1001, L(2, 0, 0, 2)}}, {540, 650, 600, 560, 620, 600, 560}, {12, 0, 0}},
        {1012, "Sniper", 1008, 2, {0, 0, 0, 5}, -1, {{1015, L(10)}, pistol, kNone, kNone}, {650, 560, 500, 600, 520, 500, 480}, {12, 0, 0}},
        {1013, "Tank Crewman", 1007, 1, {0, 0, 1, 0}, 1, {{1020, L(4)}, pistol, kNone, kNone}, {480, 520, 480, 460, 500, 460, 440}, {10, 0, 0}},
        {1014, "Tank Commander", 1007, 3, {3, 0, 1, 0}, 0, {{1020, L(4)}, pistol, kNone, kNone}, {520, 580, 540, 520, 560, 520, 500}, {10, 0, 0}},
        {1015, "81mm Mortarman", 1004, 2, {0, 3, 0, 0}, -1, {{1014, L(0, 10, 0, 4)}, pistol, kNone, kNone}, {500, 520, 480, 470, 520, 470, 450}, {12, 0, 0}},
        {1016, "Thompson Gunner", 1009, 1, {0, 0, 0, 0}, -1, {{1008, L(6)}, {1018, L(0)}, kNone, grenades}, {490, 520, 460, 460, 510, 460, 430}, {12, 0, 0}},
        {1017, "Flamethrower Operator", 1005, 1, {0, 4, 0, 0}, -1, {{1021, L(0, 0, 0, 0, 3)}, pistol, kNone, kNone}, {500, 520, 470, 460, 520, 460, 440}, {12, 0, 0}},
        // The company's command, from the platoon sergeant (rank 4) to the
        // battalion's observer (rank 7); the officers mark points with flares.
        {1018, "Platoon Sergeant", 1002, 4, {4, 0, 0, 0}, -1, {{1008, L(6)}, kNone, kNone, leader_grenades}, {540, 620, 570, 540, 610, 570, 530}, {12, 0, 0}},
        {1019, "Captain", 1006, 6, {6, 0, 0, 0}, -1, {{1007, L(6)}, pistol, {1019, L(0, 0, 0, 4)}, {1001, L(2, 0, 0, 2)}}, {550, 680, 640, 580, 640, 620, 580}, {12, 0, 0}},
        {1020, "Major", 1006, 7, {7, 0, 0, 0}, -1, {pistol, kNone, {1019, L(0, 0, 0, 3)}, kNone}, {540, 700, 660, 600, 650, 640, 600}, {12, 0, 0}},
        {1021, "Sniper (M1C)", 1008, 2, {0, 0, 0, 5}, -1, {{1016, L(10)}, pistol, kNone, kNone}, {660, 560, 500, 600, 520, 500, 480}, {12, 0, 0}},
        // Carries the gun team's boxes and only a pistol to fight with: with
        // no weapon of his own in the first slot he takes up the weapon of
        // a man who falls beside him.
        {1022, "Ammunition Carrier", 1010, 0, {0, 1, 0, 0}, -1, {kNone, pistol, kNone, kNone}, {450, 470, 430, 430, 470, 430, 390}, {12, 0, 0}},
    });
}

// Same layout as the US list with German weapon ids. The order of the rows has a meaning:
// InfantryModels takes a shared figure's weapon from the first class that uses it. Model 12009
// appears first with a rifle, so the later carrier who has no weapon in his first slot does not
// leave that figure without a weapon class.
std::vector<UnitRow> GeUnits() {
    const Slot grenades = {12001, L(2)};
    const Slot leader_grenades = {12001, L(2, 0, 0, 1)};
    const Slot pistol = {12010, L(3)};
    return WithFigures({
        {12000, "Schuetze", 12001, 0, {0, 0, 0, 0}, -1, {{12006, L(12)}, kNone, kNone, grenades}, {500, 520, 460, 470, 500, 460, 430}, {11, 0, 0}},
        {12001, "Gruppenfuehrer", 12002, 3, {3, 0, 0, 0}, -1, {{12007, L(6)}, kNone, kNone, leader_grenades}, {550, 620, 560, 540, 600, 560, 520}, {11, 0, 0}},
        {12002, "MG 42 Schuetze 1", 12003, 2, {0, 2, 0, 0}, -1, {{12008, L(5)}, pistol, kNone, kNone}, {540, 560, 500, 480, 540, 470, 450}, {11, 0, 0}},
        {12003, "MG Schuetze 2", 12009, 1, {0, 1, 0, 0}, -1, {{12006, L(8)}, kNone, kNone, grenades}, {480, 520, 460, 460, 500, 450, 420}, {11, 0, 0}},
        {12004, "Panzerfaust Schuetze", 12001, 1, {0, 4, 0, 0}, -1, {{12006, L(10)}, {12028, L(0, 0, 1)}, kNone, grenades}, {490, 520, 460, 460, 500, 460, 430}, {11, 0, 0}},
        {12005, "Panzerschreck Schuetze", 12005, 1, {0, 4, 0, 0}, -1, {{12030, L(0, 0, 5)}, pistol, kNone, kNone}, {510, 530, 480, 470, 520, 460, 440}, {11, 0, 0}},
        {12006, "Granatwerfer Schuetze", 12004, 2, {0, 3, 0, 0}, -1, {{12011, L(0, 12, 0, 4)}, pistol, kNone, kNone}, {510, 530, 490, 480, 520, 470, 450}, {11, 0, 0}},
        {12007, "Offizier", 12006, 5, {5, 0, 0, 0}, -1, {{12007, L(6)}, pistol, kNone, {12001, L(2, 0, 0, 2)}}, {550, 660, 610, 560, 620, 600, 560}, {11, 0, 0}},
        {12008, "Scharfschuetze", 12008, 2, {0, 0, 0, 5}, -1, {{12014, L(10)}, pistol, kNone, kNone}, {660, 570, 510, 610, 520, 500, 480}, {11, 0, 0}},
        {12009, "Sturmschuetze", 12010, 1, {0, 0, 0, 0}, -1, {{12013, L(6)}, kNone, kNone, grenades}, {510, 540, 480, 470, 520, 470, 440}, {11, 0, 0}},
        {12010, "Panzerbesatzung", 12007, 1, {0, 0, 1, 0}, 1, {{12007, L(4)}, pistol, kNone, kNone}, {490, 530, 490, 470, 510, 470, 450}, {10, 0, 0}},
        {12011, "Panzerkommandant", 12007, 3, {3, 0, 1, 0}, 0, {{12007, L(4)}, pistol, kNone, kNone}, {530, 600, 560, 530, 570, 530, 510}, {10, 0, 0}},
        {12012, "MG 34 Schuetze 1", 12003, 2, {0, 2, 0, 0}, -1, {{12009, L(5)}, pistol, kNone, kNone}, {530, 550, 490, 480, 530, 470, 450}, {11, 0, 0}},
        {12013, "Munitionsschuetze", 12009, 0, {0, 1, 0, 0}, -1, {{12006, L(8)}, kNone, kNone, grenades}, {470, 500, 450, 450, 490, 440, 410}, {11, 0, 0}},
        {12014, "Flammenwerfer Schuetze", 12005, 1, {0, 4, 0, 0}, -1, {{12034, L(0, 0, 0, 0, 3)}, pistol, kNone, kNone}, {510, 530, 480, 470, 520, 460, 440}, {11, 0, 0}},
        // The company's command, ranks 4, 6 and 7; the officers' flares.
        {12015, "Oberfeldwebel", 12002, 4, {4, 0, 0, 0}, -1, {{12007, L(6)}, kNone, kNone, leader_grenades}, {550, 630, 580, 550, 610, 570, 530}, {11, 0, 0}},
        {12016, "Hauptmann", 12006, 6, {6, 0, 0, 0}, -1, {{12007, L(6)}, pistol, {12031, L(0, 0, 0, 4)}, {12001, L(2, 0, 0, 2)}}, {560, 690, 650, 580, 640, 620, 580}, {11, 0, 0}},
        {12017, "Major", 12006, 7, {7, 0, 0, 0}, -1, {pistol, kNone, {12032, L(0, 2, 0, 3)}, kNone}, {550, 710, 670, 600, 650, 640, 600}, {11, 0, 0}},
        // Crews of the heavy weapons, and the marksmen; paratroops who
        // jumped with six short magazines and soon run out.
        {12018, "Granatwerfer Schuetze (5cm)", 12004, 1, {0, 3, 0, 0}, -1, {{12015, L(0, 16)}, pistol, kNone, kNone}, {500, 520, 480, 470, 510, 460, 440}, {11, 0, 0}},
        {12019, "Granatwerfer Schuetze (kz)", 12004, 2, {0, 3, 0, 0}, -1, {{12016, L(0, 10, 0, 4)}, pistol, kNone, kNone}, {510, 530, 490, 480, 520, 470, 450}, {11, 0, 0}},
        {12020, "sMG Schuetze", 12003, 2, {0, 2, 0, 0}, -1, {{12017, L(6)}, pistol, kNone, kNone}, {540, 560, 500, 480, 540, 470, 450}, {11, 0, 0}},
        {12021, "MG 34 Lafettenschuetze", 12003, 2, {0, 2, 0, 0}, -1, {{12018, L(6)}, pistol, kNone, kNone}, {530, 550, 490, 480, 530, 470, 450}, {11, 0, 0}},
        {12022, "MG 08 Schuetze", 12003, 1, {0, 2, 0, 0}, -1, {{12019, L(5)}, pistol, kNone, kNone}, {500, 520, 470, 460, 510, 460, 430}, {11, 0, 0}},
        {12023, "Schwerer Granatwerfer Schuetze", 12004, 2, {0, 3, 0, 0}, -1, {{12020, L(0, 8)}, pistol, kNone, kNone}, {510, 530, 490, 480, 520, 470, 450}, {11, 0, 0}},
        {12024, "Scharfschuetze (G 43)", 12008, 2, {0, 0, 0, 5}, -1, {{12021, L(8)}, pistol, kNone, kNone}, {650, 560, 500, 600, 520, 500, 480}, {11, 0, 0}},
        {12025, "Fallschirmjaeger", 12010, 1, {0, 0, 0, 0}, -1, {{12022, L(6)}, kNone, kNone, grenades}, {530, 560, 500, 480, 530, 480, 450}, {11, 0, 0}},
        {12026, "Panzerbuechsenschuetze", 12005, 1, {0, 4, 0, 0}, -1, {{12006, L(8)}, {12023, L(0, 0, 0, 0, 10)}, kNone, kNone}, {500, 520, 470, 460, 510, 460, 430}, {11, 0, 0}},
        {12027, "Gewehrgranatschuetze", 12001, 1, {0, 4, 0, 0}, -1, {{12006, L(8)}, {12024, L(0, 0, 6)}, kNone, grenades}, {490, 520, 460, 460, 500, 460, 430}, {11, 0, 0}},
        {12028, "Kanonier sPzB 41", 12005, 2, {0, 4, 0, 0}, -1, {{12025, L(0, 0, 0, 0, 12)}, pistol, kNone, kNone}, {510, 530, 480, 470, 520, 460, 440}, {11, 0, 0}},
        {12029, "Panzerfaust Schuetze (100)", 12001, 1, {0, 4, 0, 0}, -1, {{12006, L(10)}, {12029, L(0, 0, 1)}, kNone, grenades}, {490, 520, 460, 460, 500, 460, 430}, {11, 0, 0}},
        {12030, "Munitionstraeger", 12009, 0, {0, 1, 0, 0}, -1, {kNone, pistol, kNone, kNone}, {450, 480, 440, 440, 480, 440, 400}, {11, 0, 0}},
    });
}

// Writes one side's soldier classes. Headings and values are built separately and must stay in
// step: 10 class columns, 4 slots of 6, the rank, 7 skills, the specialist value and 6 closing
// columns make 49. The code is the same for every row of a table.
bool WriteUnits(const std::string& path, const std::vector<UnitRow>& units, int code) {
    std::vector<std::string> heads = {"Name", "Code", "Id", "Model", "Pace", "Load", "Lead", "Support", "Crew", "CrewRole"};
    // Each slot takes six columns, the weapon id and then its loads by kind, such as Weapon2
    // followed by Ammo2_0 to Ammo2_4.
    for (int s = 0; s < 4; ++s) {
        heads.push_back("Weapon" + Num(s));
        for (int k = 0; k < 5; ++k) heads.push_back("Ammo" + Num(s) + "_" + Num(k));
    }
    heads.push_back("Rank");
    for (int i = 0; i < 7; ++i) heads.push_back("Skill" + Num(i));
    heads.push_back("Specialist");
    for (const char* h : {"ArmourHead", "ArmourBody", "ArmourLegs", "Experience", "TargetValue", "Spare20"}) heads.push_back(h);
    TableWriter t("Hedgerow unit classes", heads);
    // The target value near the end of the row is 5, plus 3 for each rank, plus 5 for a support
    // role of 2 or more. A rifleman of rank 0 gets 5, a squad leader of rank 3 gets 14, and a
    // machine gunner of rank 2 gets 5 + 6 + 5 = 16, so he outranks his own leader as a target.
    for (const UnitRow& u : units) {
        // Class values, words 9..15: the model, walking pace in per cent, the
        // load carried, three role values and the crew station role.
        std::vector<std::string> f = {u.name, Num(code), Num(u.id), Num(u.model), "100", "20"};
        // Stops before the fourth role on purpose: the table has the specialist value after the
        // skills, where it is added from roles[3].
        for (int i = 0; i < 3; ++i) f.push_back(Num(u.roles[size_t(i)]));
        f.push_back(Num(u.crew_role));
        for (const Slot& s : u.slots) {
            f.push_back(Num(s.weapon));
            for (int v : s.loads) f.push_back(Num(v));
        }
        f.push_back(Num(u.rank));
        for (int v : u.skills) f.push_back(Num(v));
        f.push_back(Num(u.roles[3]));
        for (int v : u.armour) f.push_back(Num(v));
        // Experience has no value in the rows, so every class is written with 0.
        f.push_back("0");
        // The base of his score as a target: leaders and the crews of
        // support weapons draw fire first.
        f.push_back(Num(5 + 3 * u.rank + (u.roles[1] >= 2 ? 5 : 0)));
        f.push_back("0");
        t.AddRow(f);
    }
    return t.Save(path);
}

// ---------------------------------------------------------------- vehicles

struct Station {
    // A weapon id of the same side. Empty must be below zero here, since WithFigures accepts 0 and
    // above as a station whose rate it may change.
    int weapon;  // -1 none
    // Stations of a mount that share the first station's rate are taken to turn with the turret,
    // and WithFigures changes them together. Give a weapon that turns on its own a different
    // number.
    int rate;    // traverse rate, degrees per second
    // By ammunition kind, as in a soldier's slot. ArmEveryRider copies a rider's own loads here
    // when it makes him a seat.
    std::array<int, 5> loads;
};

// One vehicle as typed, with armour in millimetres. It passes through three steps before it is
// written: WithFigures puts in the published values, ArmEveryRider fills empty stations, and
// WriteVehicleTables turns millimetres into points.
struct Vehicle {
    // The group types refer to a vehicle by this id. The German half-track is 12018, outside the
    // run of the other German ids, and its group names that number.
    int id;
    const char* name;
    int model;
    const char* model_name;
    const char* engine;
    int vclass;        // below 4 tracked or half-tracked with mounts, 4 and 5 guns, above 5 soft vehicles
    // Only the road speed is replaced by a published figure. The country and reverse speeds, the
    // acceleration and the turn rate stay as typed, so a new road figure does not scale them.
    float road_speed, country_speed, reverse_speed, acceleration, turn_rate, length, width;
    int crew;
    int movement_class;  // 0 wheeled, 1 half-track, 2 tracked, 4 heavy tracked
    // 0 makes mount0 the main one, 1 makes it mount1. The tanks use 1, while half-tracks, jeeps
    // and towed guns use 0. It decides whose rates follow the turret and which seats ArmEveryRider
    // fills first.
    int main_mount;
    // VehicleModels hands these four on as the hull weapons and the next four as the turret
    // weapons, whichever of the two is the main mount.
    Station mount0[4];
    Station mount1[4];
    // The four aspects are in the order front, side, rear, top for all three armour arrays, and
    // WriteVehicleTables copies them by index.
    std::array<int, 4> hull_armour;    // location 0 by aspect: front, side, rear, top
    int superstructure;                // location 1
    std::array<int, 4> glacis_armour;  // location 2 by aspect
    std::array<int, 4> turret_armour;  // location 3 by aspect
    // Neither this nor the vitals is touched by the published plates, so these two keep the typed
    // thickness for every vehicle.
    int running_gear;                  // location 4
    int vitals;                        // location 5
    std::array<int, 5> front_weights;
    std::array<int, 5> side_weights;
    int common_weight;
    std::array<int, 3> top_weights;
    std::array<int, 6> resistance;
    int engine_sound;
};

// The weapon is -1 so that every test for a real one fails. The rate of 0 is still written to the
// table.
constexpr Station kNoStation = {-1, 0, {0, 0, 0, 0, 0}};

// Armour (thickness and slope by facing), road speed, crew and turret
// traverse from the published figures (period_figures.cpp).
std::vector<Vehicle> WithFigures(std::vector<Vehicle> list) {
    // Thickness alone would undervalue a sloped plate, so each published plate is reduced to one
    // effective thickness from its millimetres and its slope.
    auto e = [](figures::Plate p) { return figures::EffectiveArmour(p.mm, p.slope); };
    for (Vehicle& v : list) {
        const figures::VehicleFigures* f = figures::VehicleById(v.id);
        if (!f) continue;
        // The plates are replaced as one set or not at all. A vehicle without sourced armour keeps
        // all its typed values, so published and typed plates are never mixed within these three
        // locations.
        if (f->armour_source) {
            v.hull_armour = {e(f->nose), e(f->hull_side), e(f->hull_rear), e(f->roof)};
            // The superstructure has a single value and takes the upper side plate, the same one
            // that gives the side of the next location.
            v.superstructure = e(f->upper_side);
            // The roof plate serves here and for the hull above, because the figures hold one roof
            // for both. The turret has a roof of its own.
            v.glacis_armour = {e(f->upper_front), e(f->upper_side), e(f->upper_rear), e(f->roof)};
            v.turret_armour = {e(f->turret_front), e(f->turret_side), e(f->turret_rear), e(f->turret_roof)};
        }
        if (f->road_kmh > 0) v.road_speed = figures::SpeedFromKmh(f->road_kmh);
        // A published 0 stands for no figure, so the typed crew is kept. This number is written to
        // the table and does not change how many seats ArmEveryRider makes; that depends on the
        // group's members.
        if (f->crew > 0) v.crew = f->crew;
        if (f->turret_turn_s > 0) {
            // The main gun and whatever turns with it (the coaxial gun).
            Station* mount = v.main_mount ? v.mount1 : v.mount0;
            // Read before the loop because the loop changes mount[0].rate in its first pass.
            // Comparing with the live value would then miss the coaxial gun in the second station.
            const int turret_rate = mount[0].rate;
            // On the medium tank with rates 24, 24 and 40 the gun and its coaxial weapon get the
            // published traverse, and the machine gun with 40 keeps its own. Empty stations are
            // passed over by their -1.
            for (int s = 0; s < 4; ++s)
                if (mount[s].weapon >= 0 && mount[s].rate == turret_rate)
                    mount[s].rate = figures::TraverseRate(f->turret_turn_s);
        }
    }
    return list;
}

// The rows before riders are seated; UsVehicles gives the finished list. The order counts: each
// row takes the next clip block, and the German vehicles are numbered after these. A row added
// here moves the blocks of every vehicle behind it on both sides, so the clips and the tables have
// to be made again together.
std::vector<Vehicle> UsVehicleRows() {
    return WithFigures({
        {1500, "M5A1 Stuart", 10000, "m5a1", "engine_light", 2, 16.0f, 10.0f, 4.0f, 3.0f, 40.0f, 4.4f, 2.3f, 4, 2, 1,
         {{1010, 20, L(12)}, kNoStation, kNoStation, kNoStation},
         {{1025, 30, L(0, 40, 0, 0, 50)}, {1010, 30, L(20)}, kNoStation, kNoStation},
         {38, 25, 25, 12}, 25, {44, 25, 25, 12}, {51, 32, 32, 13}, 25, 25,
         L(35, 10, 15, 30, 10), L(30, 15, 10, 25, 20), 5, {40, 30, 20}, {100, 100, 100, 100, 100, 99}, 501},
        {1501, "M4A3 Sherman", 10001, "m4a3", "engine_medium", 1, 13.0f, 8.0f, 3.5f, 2.5f, 30.0f, 5.9f, 2.6f, 5, 2, 1,
         {{1010, 20, L(12)}, kNoStation, kNoStation, kNoStation},
         {{1026, 24, L(0, 50, 0, 6, 40)}, {1010, 24, L(20)}, {1011, 40, L(6, 0, 0, 0, 2)}, kNoStation},
         {76, 38, 38, 19}, 38, {64, 38, 38, 19}, {89, 51, 51, 25}, 25, 25,
         L(35, 10, 15, 30, 10), L(30, 15, 10, 25, 20), 5, {40, 30, 20}, {100, 100, 100, 100, 100, 99}, 502},
        {1502, "M26 Pershing", 10002, "m26", "engine_heavy", 1, 11.0f, 7.0f, 3.0f, 2.0f, 24.0f, 6.3f, 3.5f, 5, 4, 1,
         {{1010, 20, L(12)}, kNoStation, kNoStation, kNoStation},
         {{1027, 20, L(0, 40, 0, 0, 30)}, {1010, 20, L(20)}, {1011, 40, L(6, 0, 0, 0, 2)}, kNoStation},
         {102, 76, 51, 22}, 51, {90, 76, 51, 22}, {102, 76, 76, 25}, 25, 30,
         L(35, 10, 15, 30, 10), L(30, 15, 10, 25, 20), 5, {40, 30, 20}, {100, 100, 100, 100, 100, 99}, 503},
        {1503, "M3 Half-track", 10003, "m3ht", "engine_truck", 3, 18.0f, 10.0f, 5.0f, 3.5f, 35.0f, 6.2f, 2.2f, 2, 1, 0,
         {{1011, 40, L(8, 0, 0, 0, 3)}, {1010, 40, L(12)}, kNoStation, kNoStation},
         {kNoStation, kNoStation, kNoStation, kNoStation},
         {13, 6, 6, 0}, 6, {13, 6, 6, 0}, {6, 6, 6, 0}, 5, 8,
         L(30, 20, 15, 15, 20), L(25, 25, 10, 15, 25), 5, {50, 30, 20}, {50, 30, 50, 50, 70, 30}, 504},
        {1504, "Willys Jeep", 10004, "jeep", "engine_jeep", 6, 22.0f, 14.0f, 6.0f, 5.0f, 60.0f, 3.4f, 1.6f, 1, 0, 0,
         {{1010, 60, L(6)}, kNoStation, kNoStation, kNoStation},
         {kNoStation, kNoStation, kNoStation, kNoStation},
         {2, 2, 2, 0}, 2, {2, 2, 2, 0}, {2, 2, 2, 0}, 2, 2,
         L(30, 30, 10, 10, 20), L(25, 30, 10, 10, 25), 5, {50, 30, 20}, {20, 10, 20, 20, 40, 10}, 505},
        // A towed anti-tank gun, manhandled by its crew.
        {1505, "37mm Gun M3", 10005, "at37", "engine_none", 4, 2.0f, 1.5f, 1.0f, 1.0f, 20.0f, 3.2f, 1.7f, 3, 0, 0,
         {{1025, 15, L(0, 40, 0, 0, 30)}, kNoStation, kNoStation, kNoStation},
         {kNoStation, kNoStation, kNoStation, kNoStation},
         {6, 0, 0, 0}, 0, {6, 0, 0, 0}, {0, 0, 0, 0}, 4, 3,
         L(40, 10, 10, 10, 20), L(20, 20, 10, 10, 30), 10, {40, 30, 20}, {40, 20, 40, 40, 60, 20}, 0},
    });
}

// The counterpart of the US rows with the same order of fields. The light tank has no hull weapon
// at all, so its whole first mount is empty and both weapons sit on the second. Its two remaining
// crewmen are given seats by ArmEveryRider.
std::vector<Vehicle> GeVehicleRows() {
    return WithFigures({
        {12500, "PzKpfw II Luchs", 10500, "luchs", "engine_light", 2, 16.0f, 10.0f, 4.0f, 3.0f, 40.0f, 4.6f, 2.5f, 4, 2, 1,
         {kNoStation, kNoStation, kNoStation, kNoStation},
         {{12040, 30, L(0, 20, 0, 0, 20)}, {12009, 30, L(12)}, kNoStation, kNoStation},
         {30, 20, 20, 10}, 20, {30, 20, 20, 10}, {30, 20, 20, 12}, 25, 25,
         L(35, 10, 15, 30, 10), L(30, 15, 10, 25, 20), 5, {40, 30, 20}, {100, 100, 100, 100, 100, 99}, 511},
        {12501, "PzKpfw IV Ausf H", 10501, "pziv", "engine_medium", 1, 12.0f, 7.5f, 3.5f, 2.5f, 28.0f, 7.0f, 2.9f, 5, 2, 1,
         {{12009, 20, L(14)}, kNoStation, kNoStation, kNoStation},
         {{12041, 20, L(0, 45, 0, 6, 40)}, {12009, 20, L(20)}, kNoStation, kNoStation},
         {80, 30, 20, 10}, 30, {80, 30, 20, 10}, {50, 30, 30, 16}, 25, 25,
         L(35, 10, 15, 30, 10), L(30, 15, 10, 25, 20), 5, {40, 30, 20}, {100, 100, 100, 100, 100, 99}, 512},
        {12502, "PzKpfw VI Tiger", 10502, "tiger", "engine_heavy", 1, 10.0f, 6.0f, 3.0f, 1.8f, 22.0f, 8.4f, 3.7f, 5, 4, 1,
         {{12009, 20, L(14)}, kNoStation, kNoStation, kNoStation},
         {{12042, 16, L(0, 45, 0, 0, 45)}, {12009, 16, L(20)}, kNoStation, kNoStation},
         {100, 80, 80, 25}, 80, {100, 80, 80, 25}, {120, 80, 80, 25}, 30, 35,
         L(35, 10, 15, 30, 10), L(30, 15, 10, 25, 20), 5, {40, 30, 20}, {100, 100, 100, 100, 100, 99}, 513},
        // Class 12018: an open-topped half-track whose crew always shows.
        {12018, "SdKfz 251/1", 10503, "sdkfz251", "engine_truck", 3, 17.0f, 10.0f, 5.0f, 3.5f, 35.0f, 5.8f, 2.1f, 2, 1, 0,
         {{12008, 40, L(10)}, {12009, 40, L(10)}, kNoStation, kNoStation},
         {kNoStation, kNoStation, kNoStation, kNoStation},
         {14, 8, 8, 0}, 8, {14, 8, 8, 0}, {8, 8, 8, 0}, 5, 8,
         L(30, 20, 15, 15, 20), L(25, 25, 10, 15, 25), 5, {50, 30, 20}, {50, 30, 50, 50, 70, 30}, 514},
        {12504, "Kuebelwagen", 10504, "kuebel", "engine_jeep", 6, 21.0f, 13.0f, 6.0f, 5.0f, 60.0f, 3.7f, 1.6f, 1, 0, 0,
         {{12009, 60, L(6)}, kNoStation, kNoStation, kNoStation},
         {kNoStation, kNoStation, kNoStation, kNoStation},
         {2, 2, 2, 0}, 2, {2, 2, 2, 0}, {2, 2, 2, 0}, 2, 2,
         L(30, 30, 10, 10, 20), L(25, 30, 10, 10, 25), 5, {50, 30, 20}, {20, 10, 20, 20, 40, 10}, 515},
        {12505, "7.5cm PaK 40", 10505, "pak40", "engine_none", 4, 1.5f, 1.0f, 1.0f, 0.8f, 15.0f, 3.7f, 2.0f, 3, 0, 0,
         {{12041, 12, L(0, 40, 0, 4, 30)}, kNoStation, kNoStation, kNoStation},
         {kNoStation, kNoStation, kNoStation, kNoStation},
         {8, 0, 0, 0}, 0, {8, 0, 0, 0}, {0, 0, 0, 0}, 4, 3,
         L(40, 10, 10, 10, 20), L(20, 20, 10, 10, 30), 10, {40, 30, 20}, {40, 20, 40, 40, 60, 20}, 0},
    });
}

// Writes one side's vehicles: 14 columns with headings of their own, then words 33 to 161 as plain
// numbers. Those words are filled in an array by the names the battle uses to read them, and an
// unset word is written as 0. The first block tells where this side's clip blocks begin.
bool WriteVehicleTables(const std::string& path, const std::vector<Vehicle>& vehicles, int code, int first_block) {
    std::vector<std::string> heads = {"Name", "Code", "Id", "Model", "ModelName", "Engine", "Class",
                                      "RoadSpeed", "CountrySpeed", "ReverseSpeed", "Acceleration", "TurnRate",
                                      "Length", "Width"};
    for (int n = 14; n <= 142; ++n) heads.push_back("W" + Num(n + 19));
    TableWriter t("Hedgerow vehicle classes", heads);
    // Counts up by one for each row. VehicleModels numbers the blocks in the same way over both
    // lists, and the two must agree or a vehicle would play another one's clips.
    int block = first_block;
    for (const Vehicle& v : vehicles) {
        std::array<int32_t, 162> word{};
        // The words the battle reads by these names (databases.h).
        namespace w = vehicle_word;
        // Returns a reference so that the named word numbers can be assigned to directly without a
        // size_t cast on each line.
        auto at = [&word](int i) -> int32_t& { return word[size_t(i)]; };
        // The block is used and then advanced, so the first US vehicle has block 0. The table
        // holds the clip base plus 1.
        at(w::kClipBase) = clips::VehicleClipBase(block++) + 1;
        at(w::kCrew) = v.crew;
        at(w::kMovementClass) = v.movement_class;
        // The left and right limits are the same fixed 15 for every vehicle; the rows have no
        // field for them.
        at(w::kTraverseLeft) = 15;
        at(w::kTraverseRight) = 15;
        at(w::kMainMount) = v.main_mount;
        at(w::kEngineSound) = v.engine_sound;
        // Weapons and rates take four neighbouring words for each mount. An empty station is
        // written with its -1.
        for (int s = 0; s < 4; ++s) {
            at(w::kMount0Weapons + s) = v.mount0[s].weapon;
            at(w::kMount1Weapons + s) = v.mount1[s].weapon;
            at(w::kMount0Rates + s) = v.mount0[s].rate;
            at(w::kMount1Rates + s) = v.mount1[s].rate;
            // The loads lie station by station, five kinds each: station 2, kind 4 is word 5 * 2 +
            // 4 = 14 counted from the start of the mount's loads.
            for (int k = 0; k < 5; ++k) {
                at(w::kMount0Loads + 5 * s + k) = v.mount0[s].loads[size_t(k)];
                at(w::kMount1Loads + 5 * s + k) = v.mount1[s].loads[size_t(k)];
            }
        }
        // Millimetres in the rows, protection points in the table.
        const auto points = figures::ArmourPoints;
        // The three locations that differ by aspect are converted here, the three with one value
        // just after. Converting last means the rows and the published plates can both be kept in
        // millimetres.
        for (int a = 0; a < 4; ++a) {
            at(w::kArmour0 + a) = points(v.hull_armour[size_t(a)]);
            at(w::kArmour2 + a) = points(v.glacis_armour[size_t(a)]);
            at(w::kArmour3 + a) = points(v.turret_armour[size_t(a)]);
        }
        at(w::kArmour1) = points(v.superstructure);
        at(w::kArmour4) = points(v.running_gear);
        at(w::kArmour5) = points(v.vitals);
        for (int i = 0; i < 5; ++i) {
            at(w::kFrontWeights + i) = v.front_weights[size_t(i)];
            at(w::kSideWeights + i) = v.side_weights[size_t(i)];
        }
        at(w::kCommonWeight) = v.common_weight;
        for (int i = 0; i < 3; ++i) at(w::kTopWeights + i) = v.top_weights[size_t(i)];
        for (int i = 0; i < 6; ++i) at(w::kResistance + i) = v.resistance[size_t(i)];
        // These fourteen values match the named headings one for one. The decimal numbers go
        // through Flt, all others through Num.
        std::vector<std::string> f = {v.name, Num(code), Num(v.id), Num(v.model), v.model_name, v.engine, Num(v.vclass),
                                      Flt(v.road_speed), Flt(v.country_speed), Flt(v.reverse_speed),
                                      Flt(v.acceleration), Flt(v.turn_rate), Flt(v.length), Flt(v.width)};
        // Same bounds and offset as the heading loop at the top: column n carries word n + 19.
        // Changing one without the other shifts every value under a wrong heading.
        for (int n = 14; n <= 142; ++n) f.push_back(Num(word[size_t(n + 19)]));
        t.AddRow(f);
    }
    return t.Save(path);
}

// ---------------------------------------------------------------- groups

struct Group {
    // Its last two digits choose the picture when no thumbnail is given, so a new key with an
    // ending above 16 needs an explicit one.
    int key;
    const char* name;
    const char* short_name;
    // Besides the formation it tells the sides apart: ThumbnailNumber treats 12000 and above as
    // German.
    int code;          // formation, its plate and ranks: 1000 and 1001 US Army, 1002 Airborne, 1003 Rangers;
                       // 12000 and 12001 Heer, 12002 and 12003 Waffen-SS, 12004 and 12005 Fallschirmjaeger
    int cost;
    // For a group without a vehicle, 0 also means rifles in SpotClass and any other value support.
    int category;      // the editor's tab: 0 infantry, 2 and 3 support, others vehicles
    int skin;
    int type_word;     // 0 rifle team, 1 weapons team, 2 vehicle team, 3 headquarters
    // Written twice, as the icon and as the type class. GroupIcons relies on this, and groups of
    // one side with the same class share an icon.
    int group_class;   // the type class: 0..7 and 17 infantry, the others vehicles
    // Must be an id from the same side's vehicle rows. ArmEveryRider compares it to find who rides
    // in each vehicle.
    int vehicle;       // vehicle id, 0 none
    // 101002 is a man of class 1002 in team 1, and a plain 1001 is in team 0. In a vehicle group
    // team 0 is the crew that needs seats, and team 1 rides as passengers. At most twelve members
    // fit the columns of the table.
    std::vector<int> members;  // team x 100000 + unit-class id
    int priority;      // deployment order of the computer player
    const char* text;
    int thumbnail = 0;  // the picture of its kind (1..16); 0: the key modulo 100
    // The number written: the German types' pictures lie beyond the others.
    int ThumbnailNumber() const {
        // Without an explicit picture key 1201 gives 1, and the fallback squads 1001 and 12001
        // also give 1. Key 117 would give 17, beyond the sixteen kinds, so its row names picture 8
        // itself.
        const int kind_picture = thumbnail ? thumbnail : key % 100;
        // The offset keeps the two sides' numbers apart, so the same kind of squad can have a
        // picture for each side.
        return code >= 12000 ? kGermanThumbnails + kind_picture : kind_picture;
    }
};

// The rows are purchasable squads built from unit classes and vehicle rows by id. Nothing here
// checks those ids, so a member or vehicle that is not in its table is written as it stands. The
// thumbnail at the end may be left out and is then 0. New types go to the end so that existing
// rows keep their places.
std::vector<Group> UsGroups() {
    return {
        {101, "Rifle Squad", "Rifles", 1000, 100, 0, 2, 0, 0, 0,
         {1001, 1000, 1000, 1003, 101002, 101000, 101000, 101000, 101000}, 1,
         "A squad leader, his assistant, six riflemen and a BAR man: the backbone of the infantry."},
        {102, "Assault Squad", "Assault", 1000, 120, 0, 3, 0, 1, 0,
         {1001, 1016, 1016, 1017, 101002, 101016, 101016, 101003}, 2,
         "Thompson gunners and a flamethrower for clearing hedgerows and houses at close range."},
        {103, "MG Team", ".30 cal", 1001, 90, 2, 2, 1, 2, 0, {1004, 1005, 1005}, 2,
         "A Browning M1919 with its crew. Pins down whatever it can see."},
        {104, "Heavy MG Team", ".50 cal", 1001, 110, 2, 2, 1, 2, 0, {1006, 1005, 1005}, 3,
         "The Browning M2: long reach, and it worries light armour."},
        {105, "Light Mortar Team", "60mm", 1001, 80, 3, 2, 1, 7, 0, {1007, 1008, 1008}, 4,
         "An M2 60mm mortar with high explosive and smoke."},
        {106, "Heavy Mortar Section", "81mm", 1001, 120, 3, 2, 1, 7, 0, {1015, 1008, 1008, 1008}, 5,
         "An M1 81mm mortar: heavier shells from farther back."},
        {107, "Bazooka Team", "Bazooka", 1001, 70, 2, 2, 1, 3, 0, {1009, 1010}, 3,
         "Two men and a rocket launcher, hunting tanks in the hedgerows."},
        {108, "Platoon HQ", "HQ", 1000, 60, 3, 3, 3, 17, 0, {1011, 1002, 1000}, 6,
         "The platoon leader with his runner and radioman."},
        {109, "Sniper Team", "Sniper", 1001, 50, 2, 3, 1, 4, 0, {1012, 1000}, 4,
         "A marksman and his spotter."},
        {110, "Light Tank", "Stuart", 1001, 250, 4, 2, 2, 8, 1500, {1014, 1013, 1013, 1013}, 3,
         "An M5A1 Stuart: fast, lightly armed, lightly armoured."},
        {111, "Medium Tank", "Sherman", 1001, 350, 4, 2, 2, 11, 1501, {1014, 1013, 1013, 1013, 1013}, 3,
         "An M4A3 Sherman with its 75mm gun: the workhorse of the armour."},
        {112, "Heavy Tank", "Pershing", 1001, 500, 4, 3, 2, 12, 1502, {1014, 1013, 1013, 1013, 1013}, 3,
         "An M26 Pershing: a 90mm gun that can face the Tiger."},
        {113, "Half-track Squad", "M3 squad", 1001, 220, 4, 2, 2, 14, 1503,
         {1013, 1013, 101001, 101000, 101000, 101000, 101000, 101003}, 2,
         "A rifle squad mounted in an M3 half-track with a .50 on the ring."},
        {114, "Recon Jeep", "Jeep", 1001, 80, 4, 2, 2, 15, 1504, {1013, 1000, 1000}, 1,
         "A Willys jeep with a .30 cal: eyes ahead of the column."},
        {115, "Anti-tank Gun", "37mm AT", 1001, 150, 4, 2, 2, 13, 1505, {1013, 1013, 1013}, 4,
         "A 37mm M3 towed gun and its crew, dug in to cover a road."},
        {116, "Command Jeep", "HQ Jeep", 1001, 90, 4, 3, 2, 21, 1504, {1014, 1002}, 5,
         "The company commander's jeep with its .30 cal."},
        // The computer's last resort when it could buy nothing.
        {1001, "Replacement Squad", "Replacements", 1000, 90, 0, 2, 0, 0, 0,
         {1001, 1000, 1000, 1000, 101000, 101000, 101000}, 1,
         "Replacements fresh from the depot: a sergeant and six riflemen."},
        // Kept after the computer's fallback, so the rows before stay where
        // they were.
        {117, "Company HQ", "Co HQ", 1000, 90, 3, 3, 3, 17, 0, {1019, 1018, 1002, 1000}, 6,
         "The company commander with his first sergeant, runner and radioman.", 8},
        {118, "Forward Observer", "FO", 1001, 70, 3, 3, 3, 17, 0, {1020, 1000}, 6,
         "The battalion's observer: he marks the targets for the guns with flares.", 8},
        {119, "Sniper Team (M1C)", "M1C", 1001, 60, 2, 3, 1, 4, 0, {1021, 1000}, 4,
         "A marksman with the scoped Garand and his spotter.", 9},
        {120, "MG Section", "MG sect", 1001, 100, 2, 2, 1, 2, 0, {1004, 1005, 1022, 1022}, 2,
         "A Browning M1919 with its gunner, assistant and two ammunition carriers who fight with what "
         "the fallen leave.", 3},
    };
}

// Same fields as the US types, with members such as 112004 for class 12004 in team 1. The codes
// separate the formations: two types of the paratroops use 12004 and 12005, the rest the army's
// 12000 and 12001.
std::vector<Group> GeGroups() {
    return {
        {1201, "Schuetzengruppe", "Gruppe", 12000, 110, 0, 2, 0, 0, 0,
         {12001, 12002, 12003, 12000, 112000, 112000, 112000, 112004, 112000}, 1,
         "A rifle section built around its MG 42."},
        {1202, "Sturmgruppe", "Sturm", 12000, 130, 0, 3, 0, 1, 0,
         {12001, 12009, 12009, 12014, 112009, 112009, 112004}, 2,
         "Assault riflemen with StG 44s, a flamethrower and a Panzerfaust."},
        {1203, "MG 34 Trupp", "MG 34", 12001, 90, 2, 2, 1, 2, 0, {12012, 12003, 12003}, 2,
         "An MG 34 on its bipod with two ammunition carriers."},
        {1204, "Schweres MG 42", "sMG", 12001, 110, 2, 2, 1, 2, 0, {12002, 12003, 12003, 12013}, 3,
         "A heavy MG 42 team with plenty of belts."},
        {1205, "Granatwerfertrupp", "GrW 34", 12001, 100, 3, 2, 1, 7, 0, {12006, 12013, 12013}, 4,
         "An 8cm mortar with high explosive and smoke."},
        {1206, "Panzerschrecktrupp", "Schreck", 12001, 80, 2, 2, 1, 3, 0, {12005, 12013}, 3,
         "A Panzerschreck and its loader.", 7},
        {1207, "Panzerfausttrupp", "Faust", 12001, 70, 2, 2, 1, 3, 0, {12004, 12004, 12004}, 3,
         "Three men with Panzerfausts waiting behind a hedge."},
        {1208, "Zugtrupp", "Zug", 12000, 60, 3, 3, 3, 17, 0, {12007, 12001, 12000}, 6,
         "The platoon commander with his messengers."},
        {1209, "Scharfschuetzen", "Sniper", 12001, 55, 2, 3, 1, 4, 0, {12008, 12000}, 4,
         "A sniper with a scoped Kar 98k and his spotter."},
        {1210, "Leichter Panzer", "Luchs", 12001, 220, 4, 2, 2, 8, 12500, {12011, 12010, 12010, 12010}, 3,
         "A Panzer II Luchs: a reconnaissance tank with a 2cm gun."},
        {1211, "Mittlerer Panzer", "Pz IV", 12001, 330, 4, 2, 2, 11, 12501, {12011, 12010, 12010, 12010, 12010}, 3,
         "A Panzer IV with the long 7.5cm gun."},
        {1212, "Schwerer Panzer", "Tiger", 12001, 550, 4, 3, 2, 12, 12502, {12011, 12010, 12010, 12010, 12010}, 3,
         "A Tiger I. Its 8.8cm gun outranges everything on the field."},
        {1213, "Schuetzenpanzerwagen", "SPW 251", 12001, 230, 4, 2, 2, 14, 12018,
         {12010, 12010, 112001, 112000, 112000, 112000, 112002, 112003}, 2,
         "A panzergrenadier section in an Sd.Kfz. 251 with its MG 42."},
        {1214, "Kuebelwagen", "Kuebel", 12001, 75, 4, 2, 2, 15, 12504, {12010, 12000, 12000}, 1,
         "A Kuebelwagen with an MG 34 for scouting."},
        {1215, "Panzerabwehrkanone", "PaK 40", 12001, 180, 4, 2, 2, 19, 12505, {12010, 12010, 12010}, 4,
         "A 7.5cm PaK 40 and its crew, waiting in ambush for the Shermans."},
        // The computer's last resort when it could buy nothing.
        {12001, "Alarmgruppe", "Alarm", 12000, 90, 0, 2, 0, 0, 0,
         {12001, 12000, 12000, 12000, 112000, 112000, 112000}, 1,
         "A section scraped together from the rear: a leader and six riflemen."},
        // Kept after the computer's fallback, so the rows before stay where
        // they were.
        {1216, "Kompanietrupp", "Kp Trupp", 12000, 90, 3, 3, 3, 17, 0, {12016, 12015, 12001, 12000}, 6,
         "The company commander with his Oberfeldwebel and messengers.", 8},
        {1217, "Artilleriebeobachter", "VB", 12001, 70, 3, 3, 3, 17, 0, {12017, 12000}, 6,
         "The battalion's forward observer with his Kampfpistole.", 8},
        {1218, "Leichter Granatwerfertrupp", "leGrW", 12001, 70, 3, 2, 1, 7, 0, {12018, 12030, 12030}, 4,
         "A 5cm mortar with its crew carrying the bombs.", 5},
        {1219, "Granatwerfer 42 Trupp", "kz GrW", 12005, 90, 3, 2, 1, 7, 0, {12019, 12013, 12013}, 4,
         "The short 8cm mortar of the paratroops.", 5},
        {1220, "sMG Trupp (Lafette)", "sMG Laf", 12001, 120, 2, 2, 1, 2, 0, {12020, 12003, 12030, 12030}, 3,
         "An MG 42 on its tripod, two belt carriers without weapons of their own.", 3},
        {1221, "MG 34 Lafettentrupp", "MG34 Laf", 12001, 110, 2, 2, 1, 2, 0, {12021, 12003, 12030}, 3,
         "An MG 34 on its tripod for long-range fire.", 3},
        {1222, "MG 08 Trupp", "MG 08", 12001, 80, 2, 2, 1, 2, 0, {12022, 12030, 12030}, 3,
         "An old water-cooled MG 08 with second-line crew.", 4},
        {1223, "Schwerer Granatwerfertrupp", "sGrW", 12001, 140, 3, 2, 1, 7, 0, {12023, 12013, 12013}, 5,
         "A 12cm mortar: the heaviest the infantry carries.", 6},
        {1224, "Scharfschuetzentrupp (G 43)", "G 43 ZF", 12001, 60, 2, 3, 1, 4, 0, {12024, 12000}, 4,
         "A marksman with the scoped Gewehr 43 and his spotter.", 9},
        {1225, "Fallschirmjaegergruppe", "FJ", 12004, 140, 0, 3, 0, 0, 0,
         {12001, 12025, 12025, 12025, 12025, 12025, 12002}, 2, "Paratroops with FG 42s and an MG 42.", 1},
        {1226, "Panzerbuechsentrupp", "PzB", 12001, 90, 2, 2, 1, 3, 0, {12026, 12027, 12028}, 3,
         "Anti-tank rifles and a rifle grenadier for the light armour.", 7},
        {1227, "Panzerfausttrupp (100)", "Faust 100", 12001, 80, 2, 2, 1, 3, 0, {12029, 12029, 12029}, 3,
         "Three men with the long-range Panzerfaust.", 7},
    };
}

// Every man who rides in a vehicle takes a station when the crew is seated,
// and a man left without one has no weapon at all: each vehicle gets a
// station for every rider its group types bring, the ones it lacks holding
// the personal weapon of the man who sits there (the driver's grease gun,
// the passengers' rifles).
std::vector<Vehicle> ArmEveryRider(std::vector<Vehicle> vehicles, const std::vector<Group>& groups,
                                   const std::vector<UnitRow>& units) {
    // The vehicles come in by value, so the typed rows stay as they are. For each one the code
    // finds its largest crew, lists its eight stations in seating order, and gives an empty
    // station to each man who would not reach an armed one. A vehicle that no group uses has no
    // riders and stays unchanged.
    for (Vehicle& v : vehicles) {
        std::vector<int> riders;  // the unit classes of the most numerous crew
        // Several types may use one vehicle, and the seats are made for the largest crew. The jeep
        // is used with three men by one type and two by another, so three count. On a tie the
        // first type in the list stays, because the comparison is strict.
        for (const Group& g : groups) {
            if (g.vehicle != v.id) continue;
            std::vector<int> team0;
            for (int m : g.members)
                if (m / 100000 == 0) team0.push_back(m % 100000);
            if (team0.size() > riders.size()) riders = team0;
        }
        // Seats go in station order: the main mount's, then the other's.
        Station* seats[8];
        // The main mount's stations become seats 0 to 3 and the other mount's seats 4 to 7. The
        // array holds pointers, so filling a seat changes the vehicle itself.
        for (int i = 0; i < 4; ++i) {
            seats[i] = v.main_mount == 0 ? &v.mount0[i] : &v.mount1[i];
            seats[4 + i] = v.main_mount == 0 ? &v.mount1[i] : &v.mount0[i];
        }
        // Counts the built-in weapons that still wait for a man. It goes down as each is reached,
        // so at any seat it is the number of armed stations from there on.
        int armed = 0;
        for (Station* st : seats) armed += st->weapon > 0;
        size_t next = 0;
        for (Station* st : seats) {
            if (next >= riders.size()) break;
            // A built-in weapon takes the next rider as he comes, whatever his class, and is never
            // replaced by a personal one.
            if (st->weapon > 0) {
                ++next;
                --armed;
                continue;
            }
            // An empty seat is left empty when the men still standing are needed for the weapons
            // ahead. The light tank 1500 has four men and seats gun, machine gun, empty, empty,
            // hull gun: the third man gets his own weapon in the first empty seat, the second one
            // is skipped, and the last man reaches the hull gun.
            if (riders.size() - next <= size_t(armed)) continue;
            for (const UnitRow& u : units)
                if (u.id == riders[next] && u.slots[0].weapon > 0) *st = {u.slots[0].weapon, 40, u.slots[0].loads};
            // The rider counts as seated only if he brought a weapon. If his class has an empty
            // first slot, the station stays empty and the same man is tried again at the next
            // seat.
            if (st->weapon > 0) ++next;
        }
    }
    return vehicles;
}

// Rows, seats and published figures come together here. Everything outside the seating step should
// use these two functions and not the plain rows, so that the tables and VehicleModels show the
// same stations. Each call builds the list anew.
std::vector<Vehicle> UsVehicles() { return ArmEveryRider(UsVehicleRows(), UsGroups(), UsUnits()); }
std::vector<Vehicle> GeVehicles() { return ArmEveryRider(GeVehicleRows(), GeGroups(), GeUnits()); }

// The group class of spotting and morale: 0 rifles, 1 support weapons and
// headquarters, 2 soft vehicles, 3 armour.
int SpotClass(const Group& g) {
    // On foot the editor's tab decides: a rifle squad with category 0 gives 0, and a machine-gun
    // team with category 2 or a headquarters with 3 gives 1.
    if (g.vehicle == 0) return g.category == 0 ? 0 : 1;
    // The half-track's class 14 and the scout car's 15 give 2. Every other class with a vehicle
    // gives 3, for instance 11 for a medium tank.
    return g.group_class == 14 || g.group_class == 15 ? 2 : 3;
}

// Writes one side's group types: 13 leading columns, 12 members and 5 closing ones, 30 in all. The
// rows below must push their values in the order of these headings.
bool WriteGroups(const std::string& path, const std::vector<Group>& groups) {
    std::vector<std::string> heads = {"Name", "ShortName", "Code", "Key", "Cost", "Category", "Skin", "Thumbnail",
                                      "Icon", "TypeWord", "Class", "TypeClass", "Vehicle"};
    for (int i = 0; i < 12; ++i) heads.push_back("Member" + Num(i));
    for (const char* h : {"Priority", "Spare37", "Spare38", "Size", "Text"}) heads.push_back(h);
    TableWriter t("Hedgerow group types", heads);
    // The class appears twice in a row, first under Icon and again under TypeClass, with the
    // spotting class between them under Class.
    for (const Group& g : groups) {
        std::vector<std::string> f = {g.name, g.short_name, Num(g.code), Num(g.key), Num(g.cost), Num(g.category),
                                      Num(g.skin), Num(g.ThumbnailNumber()), Num(g.group_class), Num(g.type_word),
                                      Num(SpotClass(g)), Num(g.group_class), Num(g.vehicle)};
        // Unused member columns are filled with 0. The longest list has nine men. Size counts the
        // whole list, so it agrees with the columns only while no list exceeds twelve.
        for (size_t i = 0; i < 12; ++i) f.push_back(Num(i < g.members.size() ? g.members[i] : 0));
        f.push_back(Num(g.priority));
        f.push_back("0");
        f.push_back("0");
        f.push_back(Num(int64_t(g.members.size())));
        f.push_back(g.text);
        t.AddRow(f);
    }
    return t.Save(path);
}

// ---------------------------------------------------------------- names

// The names drawn for new men: as many as a draw can reach (its numbers run
// to 32767), so a side's men draw few names twice before one is free: 64
// given names, each meeting all 512 surnames once.
constexpr int kGivenNames = 64, kSurnames = 512;

// Surnames in the order they are taken: the plain ones first, then those a
// stem and an ending make, until there are enough.
std::vector<std::string> Surnames(const std::vector<const char*>& plain, const std::vector<const char*>& stems,
                                  const std::vector<const char*>& endings) {
    // With 40 stems and 15 endings, i / 40 shifts the ending by one more on each round. Without
    // that shift the pairs would repeat after 120, the least common multiple; with it all 600 are
    // met once. The first stem gets ending 0 at i = 0 and ending (1 + 40) % 15 = 11 at i = 40.
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        // Adds nothing once there are 512 names, and skips a name already taken, for instance a
        // made one that equals a plain one. A repeated surname would put the same full name in the
        // list twice.
        if (out.size() < size_t(kSurnames) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    };
    for (const char* n : plain) add(n);
    // Endings walk faster than stems, so neighbours in the list differ.
    for (size_t i = 0; out.size() < size_t(kSurnames) && i < stems.size() * endings.size(); ++i)
        add(std::string(stems[i % stems.size()]) + endings[(i / stems.size() + i) % endings.size()]);
    // The list may be shorter than 512 if the parts do not yield enough different names.
    // WriteNames then refuses it, so the shortage shows as a failed write.
    return out;
}

// The records' name column holds 113 pixels of the screens' stencil font,
// and a long name is drawn smaller to fit, down to three quarters of its
// size: a name wider than that would be unreadable, so it is not given.
constexpr int kNameRoomPixels = 113;
constexpr float kSmallestNameScale = 0.75f;

// The stencil font's glyph widths, as the game adds them up for a text.
bool NameFontWidths(std::array<int, 256>* widths) {
    // Builds the game's own font sheet and reads the widths from its table, so the check follows
    // the font if its size or shape changes. It fails if the font is unknown or cannot be built.
    const content::fonts::FontSpec* spec = content::fonts::FindGameFont("Cornerstone_AA_14");
    content::fonts::FontSheet sheet;
    std::string error;
    if (!spec || !content::fonts::BuildFontSheet(*spec, &sheet, &error)) return false;
    // A character without a glyph in the table keeps width 0, so it adds nothing to the length of
    // a name.
    widths->fill(0);
    // A glyph entry begins with a plus sign at the start of a line, then the character itself,
    // then its rectangle as left, top, right and bottom.
    size_t at = sheet.table.find("\n+");
    while (at != std::string::npos) {
        int left = 0, top = 0, right = 0, bottom = 0;
        // The cast matters where char is signed: a character above 127 would otherwise give a
        // negative index into the widths.
        const unsigned char ch = static_cast<unsigned char>(sheet.table[at + 2]);
        if (std::sscanf(sheet.table.c_str() + at + 3, "%d %d %d %d", &left, &top, &right, &bottom) == 4)
            (*widths)[ch] = right - left;
        // Goes on from one place after the line break just found, so each entry is met once and
        // the loop ends when no further entry follows.
        at = sheet.table.find("\n+", at + 1);
    }
    return true;
}

// Pairs given names with surnames, drops the pairs too wide for the records, and writes the count
// followed by one name on each line.
bool WriteNames(const std::string& path, const std::vector<const char*>& given, const std::vector<std::string>& surnames) {
    // The pairing below runs over exactly 64 and 512 and indexes both lists without further
    // checks, so lists of any other size are rejected before a file is touched.
    if (given.size() != size_t(kGivenNames) || surnames.size() != size_t(kSurnames)) return false;
    std::array<int, 256> widths;
    if (!NameFontWidths(&widths)) return false;
    // Adds up the glyph widths and compares them at the smallest allowed scale, with half a pixel
    // to spare. A sum of 150 gives 112.5 and just fits; 151 gives 113.25 and is left out.
    // Characters are measured byte by byte, which suits the plain letters used in the lists.
    const auto fits = [&widths](const std::string& name) {
        int sum = 0;
        for (char ch : name) sum += widths[static_cast<unsigned char>(ch)];
        return float(sum) * kSmallestNameScale <= float(kNameRoomPixels) - 0.5f;
    };
    // Line i pairs given name i mod 64 with a surname that moves on by 37
    // for each given name: every pair once, neighbours unlike; the pairs
    // too wide for the records are left out.
    std::string names;
    int count = 0;
    for (int i = 0; i < kGivenNames * kSurnames; ++i) {
        const int g = i % kGivenNames;
        const int s = (i / kGivenNames + g * 37) % kSurnames;
        const std::string name = std::string(given[size_t(g)]) + " " + surnames[size_t(s)];
        // Skipped pairs leave no gap and are not counted, so the number on the first line is that
        // of the names really written.
        if (!fits(name)) continue;
        names += name + "\n";
        ++count;
    }
    // The count stands first in the file but is known only after the loop, so the names are
    // gathered in a string beforehand.
    return WriteTextFile(path, Num(int64_t(count)) + "\n" + names);
}

// Holds the raw name lists and writes one file for each side. Each given list must have exactly 64
// entries, or WriteNames rejects it. The surname lists may vary in length, since Surnames fills
// them up to 512.
bool WriteAllNames(const std::string& folder) {
    const std::vector<const char*> us_given = {
        "James", "John", "Robert", "William", "Charles", "George", "Joseph", "Edward", "Frank", "Harold", "Walter",
        "Raymond", "Donald", "Paul", "Jack", "Henry", "Arthur", "Eugene", "Thomas", "Richard", "Albert", "Carl",
        "Louis", "Earl", "Fred", "Howard", "Ralph", "Clarence", "Roy", "Leonard", "Stanley", "Anthony", "Ernest",
        "Herbert", "Alfred", "Samuel", "Francis", "Andrew", "Elmer", "Lawrence", "Norman", "Peter", "Russell",
        "Melvin", "Chester", "Leroy", "Floyd", "Vernon", "Lloyd", "Clifford", "Marvin", "Wayne", "Dale", "Gordon",
        "Glenn", "Harry", "Irving", "Kenneth", "Lester", "Martin", "Milton", "Victor", "Willard", "Wilbur"};
    // All of these are taken before any made name. One more entry here therefore pushes a made
    // surname off the end, and the pairs behind it in the file change too.
    const std::vector<const char*> us_plain = {
        "Miller", "Johnson", "Kowalski", "Sullivan", "Garcia", "Anderson", "O'Brien", "Fischer", "Murphy", "Nelson",
        "Russo", "Carter", "Walsh", "Hughes", "Peterson", "Mendoza", "Baker", "Schultz", "Ward", "Price", "Hayes",
        "Duncan", "Lindqvist", "Morgan", "Kelly", "Novak", "Brooks", "Reyes", "Palmer", "Hansen", "Dawson",
        "Fletcher", "Smith", "Brown", "Jones", "Davis", "Wilson", "Moore", "Taylor", "Thomas", "Jackson", "White",
        "Harris", "Martin", "Thompson", "Martinez", "Robinson", "Clark", "Lewis", "Lee", "Walker", "Hall", "Allen",
        "Young", "King", "Wright", "Lopez", "Hill", "Scott", "Green", "Adams", "Campbell", "Mitchell", "Roberts",
        "Phillips", "Evans", "Turner", "Torres", "Parker", "Collins", "Edwards", "Stewart", "Flores", "Morris",
        "Nguyen", "Rogers", "Reed", "Cook", "Bell", "Murray", "Cooper", "Richardson", "Cox", "Howard", "Kim",
        "Romano", "Esposito", "Lombardi", "Marino", "Wisniewski", "Zielinski", "Nowak", "Lewandowski", "Dombrowski",
        "Jankowski", "O'Connor", "O'Neill", "McCarthy", "Gallagher", "Doyle", "Quinn", "Brennan", "Kennedy",
        "Olson", "Swanson", "Larson", "Carlson", "Lund", "Berg", "Dahl", "Hoffman", "Wagner", "Becker", "Schmitt",
        "Kraus", "Weber", "Dubois", "Lachance", "Boucher", "Gagnon", "Kovacs", "Horvath", "Petrov", "Sokolov",
        "Kaminski", "Greco", "Costa", "Ferrari", "Rossi", "Bianchi", "Santos", "Silva", "Ortega", "Vargas",
        "Castillo", "Ramos", "Hernandez", "Morales", "Jimenez", "Ruiz", "Aguilar", "Chavez", "Medina", "Herrera"};
    // For every stem to meet every ending, the number of stems plus one must share no factor with
    // the number of endings. Here 41 and 15 do not. With 44 stems, 45 and 15 would share one, and
    // many pairs would never come up.
    const std::vector<const char*> us_stems = {"Ash", "Black", "Brad", "Bran", "Brook", "Cald", "Chat", "Cran", "Dal",
                                               "Dun", "Ed", "Fair", "Hart", "Hat", "Hol", "Kings", "Lang", "Mar",
                                               "Mid", "Mill", "New", "Nor", "Oak", "Pen", "Red", "Rock", "Rad",
                                               "Sher", "Stan", "Sut", "Thorn", "West", "Whit", "Wind", "Wood", "Bur",
                                               "Crom", "Hamp", "Sel", "Wil"};
    const std::vector<const char*> us_endings = {"ford", "ley", "ton", "well", "wood", "field", "by", "worth",
                                                 "more", "ham", "dale", "brook", "stone", "wick", "burn"};
    const std::vector<const char*> ge_given = {
        "Hans", "Karl", "Heinz", "Werner", "Fritz", "Otto", "Walter", "Kurt", "Helmut", "Ernst", "Wilhelm",
        "Josef", "Herbert", "Gerhard", "Franz", "Paul", "Rudolf", "Willi", "Hermann", "Heinrich", "Friedrich",
        "Georg", "Johann", "Alfred", "Erich", "Richard", "Max", "Gustav", "Albert", "Bruno", "Emil", "Erwin",
        "Alois", "Anton", "August", "Bernhard", "Eduard", "Ewald", "Gottfried", "Guenther", "Horst", "Hubert",
        "Jakob", "Klaus", "Konrad", "Ludwig", "Manfred", "Martin", "Michael", "Oskar", "Peter", "Reinhold",
        "Robert", "Rolf", "Siegfried", "Theodor", "Ulrich", "Viktor", "Wolfgang", "Adolf", "Arnold", "Dieter",
        "Egon", "Harald"};
    // Umlauts are written out as ue, oe and ae, so each letter is one byte and gets its own width
    // in the font check.
    const std::vector<const char*> ge_plain = {
        "Mueller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann",
        "Koch", "Richter", "Klein", "Wolf", "Schroeder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krueger",
        "Hofmann", "Hartmann", "Lange", "Werner", "Krause", "Lehmann", "Koehler", "Maier", "Huber", "Kaiser",
        "Fuchs", "Vogel", "Schmitt", "Schaefer", "Bauer", "Keller", "Frank", "Berger", "Winkler", "Roth", "Beck",
        "Lorenz", "Baumann", "Franke", "Albrecht", "Schuster", "Simon", "Ludwig", "Boehm", "Winter", "Kraus",
        "Martin", "Schumacher", "Kraemer", "Vogt", "Stein", "Jaeger", "Otto", "Sommer", "Gross", "Seidel",
        "Heinrich", "Brandt", "Haas", "Schreiber", "Graf", "Schulte", "Dietrich", "Ziegler", "Kuhn", "Kuehn",
        "Pohl", "Engel", "Horn", "Busch", "Bergmann", "Thomas", "Voigt", "Sauer", "Arnold", "Wolff", "Pfeiffer"};
    // Again 40 stems and 15 endings, so the rule for the US parts holds here too.
    const std::vector<const char*> ge_stems = {"Acker", "Alt", "Bach", "Baum", "Birk", "Brand", "Bruck", "Eich",
                                               "Eisen", "Feld", "Fried", "Gold", "Gruen", "Heil", "Hoch", "Hof",
                                               "Holz", "Kirch", "Lind", "Mohr", "Neu", "Ober", "Ost", "Rosen",
                                               "Sand", "Schoen", "Sturm", "Wald", "Weiss", "Lang", "Mittel", "Unter",
                                               "Dorn", "Hasel", "Kalten", "Linden", "Mark", "Sonnen", "Stroh",
                                               "Tann"};
    const std::vector<const char*> ge_endings = {"mann", "er", "berger", "hofer", "bach", "feld", "meier", "stein",
                                                 "huber", "inger", "hardt", "mueller", "kamp", "brunner", "wieser"};
    // The two writes are joined by &&, so if the US file fails the German one is not attempted.
    // Either failure makes the whole step fail.
    return WriteNames(BasePath(folder, kUsNames), us_given, Surnames(us_plain, us_stems, us_endings)) &&
           WriteNames(BasePath(folder, kGeNames), ge_given, Surnames(ge_plain, ge_stems, ge_endings));
}

// ---------------------------------------------------------------- key = value files

bool WriteMiniData(const std::string& folder) {
    // Writes a small file of named sections with key and value lines instead of a table. The
    // headings and key names are the interface to the reader, while the comment lines only explain
    // them.
    TextWriterClass w(BasePath(folder, kMiniData));
    if (!w.Open()) return false;
    w.WriteComment("Damage thresholds of destructible buildings, three sets of five stages");
    w.WriteSection("DAMAGE_TRIGGER");
    // One set of five rising stages. All three sets in the file are copies of it, so to make the
    // sets differ the loop below would need more than this array.
    const int triggers[5] = {40, 100, 170, 270, 300};
    // The keys run from TRIGGER_0 to TRIGGER_14 and the values repeat every five: TRIGGER_7 gets
    // triggers[2], which is 170.
    for (int i = 0; i < 15; ++i) w.WriteInt("TRIGGER_" + Num(i), triggers[i % 5]);
    w.WriteBlankLine();
    w.WriteComment("Line-of-sight penalty per step by weather");
    w.WriteSection("WEATHER");
    // The penalties grow with worse sight, from 0 in clear weather to 14 at night.
    w.WriteInt("CLEAR", 0);
    w.WriteInt("RAIN", 2);
    w.WriteInt("LIGHTFOG", 4);
    w.WriteInt("HEAVYFOG", 9);
    w.WriteInt("NIGHT", 14);
    // The result of the file is that of closing it; the single writes before are not checked one
    // by one.
    return w.Close();
}

bool WriteVictoryTexts(const std::string& folder) {
    // The path is built by hand because this file has no number in the enum for BasePath.
    TextWriterClass w(folder + "/Data/Base/VictoryText.txt");
    if (!w.Open()) return false;
    // The first index is the number in the section name, the second the outcome. The five texts
    // run from major victory to major defeat and must keep the order of the keys below, since the
    // two are matched by position.
    const char* texts[2][5] = {
        {"The enemy is routed and the field is ours. A major victory.",
         "We hold the ground, though it cost us. A minor victory.",
         "Neither side could force the issue. The battle is a draw.",
         "We were pushed back and lost good men. A minor defeat.",
         "Our force is broken and the ground is lost. A major defeat."},
        {"The enemy is beaten and the ground is held. A major victory.",
         "The position is held, dearly bought. A minor victory.",
         "Neither side could carry the day. The battle is a draw.",
         "We had to give ground. A minor defeat.",
         "Our force is shattered. A major defeat."},
    };
    const char* keys[5] = {"MAJOR_VICTORY", "MINOR_VICTORY", "DRAW", "MINOR_DEFEAT", "MAJOR_DEFEAT"};
    // Both sections use the same five keys, so the section name alone separates the two sets of
    // texts.
    for (int side = 0; side < 2; ++side) {
        w.WriteSection(side == 0 ? "VICTORY_0" : "VICTORY_1");
        for (int k = 0; k < 5; ++k) w.WriteString(keys[k], texts[side][k]);
        w.WriteBlankLine();
    }
    return w.Close();
}

}  // namespace

// Lists every icon the group tables refer to, once for each side, so that the pictures made match
// what WriteGroups puts in the Icon column.
std::vector<GroupIcon> GroupIcons() {
    std::vector<GroupIcon> out;
    // The position in this array is the side number given out: 0 for the US types and 1 for the
    // German ones.
    const std::vector<Group> tables[2] = {UsGroups(), GeGroups()};
    for (int side = 0; side < 2; ++side) {
        for (const Group& g : tables[side]) {
            // The "Icon" column carries the group's class (see WriteGroups).
            const int icon = g.group_class;
            // The same class on the other side is a separate icon, so both values are compared.
            // Three US machine-gun types share class 2 and give one entry, and the first of them
            // decides whether it is marked as a vehicle.
            bool known = false;
            for (const GroupIcon& i : out) known = known || (i.side == side && i.icon == icon);
            if (!known) out.push_back({side, icon, g.group_class, g.vehicle != 0});
        }
    }
    // Ordered by side and then by icon number. No two entries are equal in both, so the order is
    // fully determined.
    std::sort(out.begin(), out.end(),
              [](const GroupIcon& a, const GroupIcon& b) { return a.side != b.side ? a.side < b.side : a.icon < b.icon; });
    return out;
}

// One entry for each group type, in table order with the US types first. Nothing is merged, so
// types that share a picture number each appear; a caller making pictures has to expect repeated
// numbers.
std::vector<GroupThumbnail> GroupThumbnails() {
    std::vector<GroupThumbnail> out;
    for (const std::vector<Group>& table : {UsGroups(), GeGroups()})
        for (const Group& g : table) out.push_back({g.key, g.group_class, g.ThumbnailNumber()});
    return out;
}

// One entry for each picture number over both sides. The first weapon with a number lends its
// name, kind and animation class, which a caller can use to decide what to show.
std::vector<WeaponPicture> WeaponPictures() {
    std::vector<WeaponPicture> out;
    for (const std::vector<Weapon>& table : {UsWeapons(), GeWeapons()}) {
        for (const Weapon& w : table) {
            bool known = false;
            for (const WeaponPicture& p : out) known = known || p.picture == w.picture;
            if (!known) out.push_back({w.picture, w.name, w.kind, w.anim_class});
        }
    }
    // Sorted by picture number, because the tables do not keep it in order: the US rows end with
    // 58 and 59, while the German ones begin at 31.
    std::sort(out.begin(), out.end(), [](const WeaponPicture& a, const WeaponPicture& b) { return a.picture < b.picture; });
    return out;
}

// Writes every data file of this module. Each call stands before && ok, so it runs even after an
// earlier one has failed; the other way round the first failure would stop the rest. The result is
// true only if all succeeded.
bool WriteDatabases(const std::string& folder) {
    bool ok = true;
    ok = WriteWeapons(BasePath(folder, kUsWeapons), UsWeapons()) && ok;
    ok = WriteWeapons(BasePath(folder, kGeWeapons), GeWeapons()) && ok;
    ok = WriteUnits(BasePath(folder, kUsUnits), UsUnits(), 1000) && ok;
    ok = WriteUnits(BasePath(folder, kGeUnits), GeUnits(), 12000) && ok;
    // The US vehicles take the clip blocks from 0, and the German ones go on where they end, at 6
    // with the six US rows. VehicleModels counts in the same order, so the sides must not be
    // swapped in one place alone.
    ok = WriteVehicleTables(BasePath(folder, kUsVehicle), UsVehicles(), 1000, 0) && ok;
    ok = WriteVehicleTables(BasePath(folder, kGeVehicle), GeVehicles(), 12000, int(UsVehicles().size())) && ok;
    ok = WriteGroups(BasePath(folder, kUsGroups), UsGroups()) && ok;
    ok = WriteGroups(BasePath(folder, kGeGroups), GeGroups()) && ok;
    // The names, the small values and the victory texts cover both sides in one call each, so they
    // take only the folder.
    ok = WriteAllNames(folder) && ok;
    ok = WriteMiniData(folder) && ok;
    ok = WriteVictoryTexts(folder) && ok;
    return ok;
}

// The distinct soldier figures of both sides in rising order. Many classes share a figure, so each
// number is looked for before it is added.
std::vector<int> InfantryModelIds() {
    std::vector<int> ids;
    for (const auto& list : {UsUnits(), GeUnits()})
        for (const UnitRow& u : list)
            if (std::find(ids.begin(), ids.end(), u.model) == ids.end()) ids.push_back(u.model);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Describes each soldier figure once: its side, the weapon it is shown with, the highest rank that
// wears it and whether it is a crewman.
std::vector<InfantryModel> InfantryModels() {
    std::vector<InfantryModel> out;
    // Both arrays are indexed by side, so a soldier's weapon is looked up only in his own side's
    // table.
    const std::vector<Weapon> weapons[2] = {UsWeapons(), GeWeapons()};
    const std::vector<UnitRow> units[2] = {UsUnits(), GeUnits()};
    for (int side = 0; side < 2; ++side) {
        for (const UnitRow& u : units[side]) {
            // Searches everything found so far, over both sides. The first class with a figure
            // sets its side, weapon and crew mark; later classes can only raise its rank.
            auto it = std::find_if(out.begin(), out.end(), [&](const InfantryModel& m) { return m.model == u.model; });
            if (it == out.end()) {
                // Stays 0 if the first slot is empty or names no weapon of this side. To avoid
                // that for a shared figure, list an armed class before an unarmed one, as the
                // tables do for the ammunition carriers.
                int weapon_class = 0;
                for (const Weapon& w : weapons[side])
                    if (w.id == u.slots[0].weapon) weapon_class = w.anim_class;
                out.push_back({u.model, side, weapon_class, u.slots[0].weapon, u.rank, u.crew_role >= 0});
            } else {
                // Model 1001 begins with the rifleman's rank 0 and ends with 2 from the assistant
                // squad leader. The weapon stays the rifleman's, although a BAR gunner uses the
                // same figure.
                it->rank = std::max(it->rank, u.rank);
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const InfantryModel& a, const InfantryModel& b) { return a.model < b.model; });
    return out;
}

// Gives the model side of each vehicle: its clip block, sizes, crew and weapons. There is one
// entry for each vehicle row, US first and then German.
std::vector<VehicleModel> VehicleModels() {
    std::vector<VehicleModel> out;
    // Declared outside the loop over the sides so that the numbers run on from one list to the
    // next, as they do in the tables written by WriteDatabases.
    int block = 0;
    const std::vector<Vehicle> lists[2] = {UsVehicles(), GeVehicles()};
    for (int side = 0; side < 2; ++side)
        for (const Vehicle& v : lists[side]) {
            VehicleModel m;
            m.model = v.model;
            m.side = side;
            m.clip_block = block++;
            m.model_name = v.model_name;
            m.vclass = v.vclass;
            m.movement_class = v.movement_class;
            m.length = v.length;
            m.width = v.width;
            m.crew = v.crew;
            // Taken after ArmEveryRider, so the lists also hold the personal weapons of riders who
            // were given a seat, and not just mounted guns. An empty station is -1.
            for (int s = 0; s < 4; ++s) {
                m.hull_weapons[size_t(s)] = v.mount0[s].weapon;
                m.turret_weapons[size_t(s)] = v.mount1[s].weapon;
            }
            out.push_back(m);
        }
    return out;
}

// Sorted model numbers of both sides. Unlike InfantryModelIds it does not remove repeats; the
// present rows each have a model of their own, and two vehicles sharing one would list it twice.
std::vector<int> VehicleModelIds() {
    std::vector<int> ids;
    for (const auto& list : {UsVehicles(), GeVehicles()})
        for (const Vehicle& v : list) ids.push_back(v.model);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace gamedata
