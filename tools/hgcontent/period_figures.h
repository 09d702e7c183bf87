// period_figures.h -- the published figures the weapon, vehicle and unit
// tables are built from, each in its published unit with its source, and
// the conversions to the tables' units. A world unit is one metre.
#pragma once
#include <vector>

namespace figures {

// ---------------------------------------------------------------- conversions

constexpr double kMetresPerYard = 0.9144;
constexpr double kMetresPerInch = 0.0254;

// A published distance in yards, in metres (the table's range unit).
int MetresFromYards(double yards);
// Armour in inches, in millimetres.
int MillimetresFromInches(double inches);
// The thickness a horizontal shot meets in a plate of thickness mm laid back
// slope degrees from the vertical.
int EffectiveArmour(double mm, double slope_degrees);
// Armour and the penetration of armour-piercing and hollow-charge rounds in
// the tables' protection points: five to the millimetre. A ball round's hit
// value is the game's own measure of what it does against a man's cover
// (40 to 45 for a rifle at the muzzle); on this scale it meets plate as 8
// to 9 mm, and rifle fire does not go through a tank's 20 to 30 mm sides.
int ArmourPoints(int mm);
// A road speed in km/h (or mph), in world units a second.
float SpeedFromKmh(double kmh);
float SpeedFromMph(double mph);
// Rounds fired at each shot the battle rolls for a weapon of this cyclic
// rate: one shot stands for 450 rounds a minute.
int RoundsPerShot(double cyclic_rpm);
// A turret's traverse rate, degrees a second, from the seconds a full turn
// takes.
int TraverseRate(double seconds_per_turn);

// ---------------------------------------------------------------- weapons

// Penetration of a plate laid back 30 degrees at a range (metres).
struct PenetrationPoint {
    int metres;
    int mm;
};

// Millimetres at a distance: straight lines between the published points,
// the first point's value nearer, the last point's line carried on beyond
// it (never below 1).
int PenetrationAt(const std::vector<PenetrationPoint>& table, int metres);

struct WeaponFigures {
    int id;
    // The range the table's hit chance is built on: the published maximum
    // effective range (aimed fire) or, for mortars and artillery, the maximum
    // range; metres. 0: the table keeps its own.
    int range_m;
    const char* range_source;
    // Rounds a minute (cyclic); 0: single shots, the table keeps its own.
    double cyclic_rpm;
    // Rounds in a magazine, belt or clip; 0: the table keeps its own.
    int magazine;
    const char* rate_source;
    // Armour-piercing shot (the table's kind 4) by range; empty: kept.
    std::vector<PenetrationPoint> ap;
    // A hollow charge: millimetres at any range; 0: kept.
    int hollow_charge_mm;
    const char* penetration_source;
};

const std::vector<WeaponFigures>& Weapons();
const WeaponFigures* WeaponById(int id);

// ---------------------------------------------------------------- vehicles

struct Plate {
    double mm;
    double slope;  // degrees from the vertical
};

struct VehicleFigures {
    int id;
    // Hull nose (lower front), hull sides and rear, the upper hull front
    // (glacis or driver's plate), the superstructure sides, turret by facing,
    // roof.
    Plate nose, hull_side, hull_rear, upper_front, upper_side, upper_rear;
    Plate turret_front, turret_side, turret_rear, roof, turret_roof;
    const char* armour_source;
    double road_kmh;
    const char* speed_source;
    int crew;
    const char* crew_source;
    double turret_turn_s;  // seconds a full turn of the turret takes; 0: kept
    const char* traverse_source;
};

const std::vector<VehicleFigures>& Vehicles();
const VehicleFigures* VehicleById(int id);

// ---------------------------------------------------------------- units

struct UnitLoadFigures {
    int id;       // unit class
    int loads;    // loads of its first weapon carried
    const char* what;
    const char* source;
};

const std::vector<UnitLoadFigures>& UnitLoads();
const UnitLoadFigures* UnitLoadById(int id);

}  // namespace figures
