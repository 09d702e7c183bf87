// Vehicles: the set-up of every generated vehicle group (kinds, loads,
// station weapons, crews), the loads' formula, where hits strike, the
// armour, the code tables, what a hit does, and the turrets' arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/wounds.h"
#include "platform/mathf.h"
#include "platform/rand.h"
#include "unit_fixture.h"
#include "util/random_draws.h"
#include "world/math_helpers.h"

namespace battletest {
namespace {

constexpr float kPi = 3.14159265f;
constexpr int kTypeClassWord = 22;

class VehiclesTest : public UnitTables {
protected:
    void TearDown() override {
        InGameBattle([&] {
            for (auto& [row, word, value] : restore_) group_type_table->rows[row][word] = value;
            for (auto& [row, word, value] : restore_vehicle_) vehicle_class_table->rows[row][word] = value;
            UnitTables::TearDown();
        });
    }

    // The group's type class set for this test.
    void SetTypeClass(int type_id, int type_class) {
        const int row = group_type_index_from_key(type_id);
        ASSERT_GE(row, 0);
        restore_.push_back({row, kTypeClassWord, group_type_table->rows[row][kTypeClassWord]});
        group_type_table->rows[row][kTypeClassWord] = type_class;
    }

    static vehicle& VehicleOf(const full_group& g) {
        EXPECT_NE(g.vehicle_record, nullptr);
        return *g.vehicle_record;
    }

    static std::vector<soldier*> Riders(const full_group& g) {
        std::vector<soldier*> out;
        g.for_each_unit([&](soldier& u) {
            if (u.rider) out.push_back(&u);
        });
        return out;
    }

    static int FitRiders(const full_group& g) {
        int n = 0;
        g.for_each_unit([&](soldier& u) {
            if (u.rider && u.fit_or_wounded()) ++n;
        });
        return n;
    }

    // Ids of the group types of both sides that bring a vehicle.
    static std::vector<int> VehicleTypes() {
        std::vector<int> ids;
        for (int r = 0; r < group_type_table->count; ++r) {
            const int32_t* row = group_type_table->rows[r];
            if (row[group_word::kVehicleId] != 0 && row[group_word::kVehicle] >= 0) ids.push_back(row[group_word::kKey]);
        }
        return ids;
    }

    static int SideOf(int type_id) {
        return group_type_table->rows[group_type_index_from_key(type_id)][group_word::kCode] >= 12000 ? 1 : 0;
    }

    std::vector<std::tuple<int, int, int32_t>> restore_;
    std::vector<std::tuple<int, int, int32_t>> restore_vehicle_;
};

// ---------------------------------------------------------------- set-up

TEST_F(VehiclesTest, KindsOfClassTypes) {
    InGameBattle([&] {
        const struct {
            int type, kind;
        } cases[] = {{-1, 2}, {0, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 3}, {9, 3}};
        for (const auto& c : cases) EXPECT_EQ(vehicle_kind_of_class_type(c.type), c.kind) << c.type;
    });
}

TEST_F(VehiclesTest, FamiliesOfTypeClasses) {
    InGameBattle([&] {
        for (int c : {11, 12, 13, 19}) EXPECT_EQ(vehicle_family_of_type_class(c), 0) << c;
        for (int c : {8, 9, 10, 18}) EXPECT_EQ(vehicle_family_of_type_class(c), 1) << c;
        for (int c : {14, 15, 16, 20}) EXPECT_EQ(vehicle_family_of_type_class(c), 2) << c;
        for (int c : {0, 7, 17, 21, -1}) EXPECT_EQ(vehicle_family_of_type_class(c), -1) << c;
    });
}

// Every vehicle group of the data comes out of its set-up with its class
// row, kinds, loads, station weapons and men at the stations.
TEST_F(VehiclesTest, EveryGeneratedVehicleGroupIsSetUp) {
    InGameBattle([&] {
        const std::vector<int> types = VehicleTypes();
        ASSERT_GE(types.size(), 8u);
        for (int id : types) {
            SCOPED_TRACE(id);
            NewScenario();
            const int side = SideOf(id);
            full_group& g = Group(id, side);
            vehicle& v = VehicleOf(g);
            const int32_t* type = group_type_table->rows[g.type_row];
            ASSERT_EQ(v.class_index, type[group_word::kVehicle]);
            const int32_t* row = vehicle_class_table->rows[v.class_index];
            EXPECT_EQ(v.kind, vehicle_kind_of_class_type(row[vehicle_word::kClass]));
            EXPECT_EQ(g.kind, v.kind);
            const team& t = *g.first_team;
            EXPECT_EQ(t.kind, v.kind);
            EXPECT_EQ(t.vehicle_record, &v);
            EXPECT_EQ(g.vehicle_index, v.index);
            EXPECT_EQ(v.team, t.index);
            EXPECT_EQ(v.group, g.index);
            EXPECT_EQ(v.side, side);
            const soldier* crew = g_soldiers[v.crew_unit];
            ASSERT_NE(crew, nullptr);
            EXPECT_TRUE(crew->is_vehicle_unit());
            EXPECT_EQ(crew->vehicle_index, v.index);
            EXPECT_EQ(v.immobilised_clip, row[vehicle_word::kClipBase] + 27);
            EXPECT_EQ(v.destroyed_clip, row[vehicle_word::kClipBase] + 28);
            EXPECT_EQ(v.crew_count, int(Riders(g).size()));
            EXPECT_EQ(v.main_mount, row[vehicle_word::kMainMount]);

            // Loads: the full load at supply +-10 %, at least 1, less the load in
            // the station's weapon.
            const int supply = supply_factor(side);
            for (int code = 0; code < vehicle::kStations; ++code) {
                const int mount = code / 4, station = code % 4;
                const weapon_instance* w = g_weapon_instances[v.weapons[code]];
                for (int k = 0; k < kAmmoKinds; ++k) {
                    const int full =
                        row[(mount == 0 ? vehicle_word::kMount0Loads : vehicle_word::kMount1Loads) + 5 * station + k];
                    const int in_weapon = w && (w->flags & kWeaponLoaded) && w->loaded_kind == k ? 1 : 0;
                    const int load = v.loads[code][k] + in_weapon;
                    if (full <= 0) {
                        EXPECT_EQ(load, 0) << code << " " << k;
                        continue;
                    }
                    EXPECT_GE(load, std::max(1, full * (supply - 99) / 1000)) << code << " " << k;
                    EXPECT_LE(load, std::max(1, full * (supply + 99) / 1000)) << code << " " << k;
                }
                // The station weapon: an instance of the row's weapon, its first
                // kind with a load in it.
                const int weapon_row =
                    row[(mount == 0 ? vehicle_word::kMount0Weapons : vehicle_word::kMount1Weapons) + station];
                if (weapon_row < 0) {
                    EXPECT_EQ(v.weapons[code], -1);
                    continue;
                }
                ASSERT_NE(w, nullptr) << code;
                EXPECT_EQ(w->weapon_row, weapon_row);
                EXPECT_EQ(w->vehicle, v.index);
                EXPECT_EQ(w->mount, mount);
                EXPECT_EQ(w->station, station);
                EXPECT_EQ(w->owner_unit, v.crew_unit);
                EXPECT_EQ(w->owner_team, t.index);
                EXPECT_TRUE(w->flags & kWeaponOwned);
                EXPECT_EQ(w->rounds_loaded, weapon_word_of(weapon_row, weapon_word::kRoundsPerLoad));
                int first = -1;
                for (int k = 0; k < kAmmoKinds && first < 0; ++k)
                    if (v.loads[code][k] + (w->loaded_kind == k ? 1 : 0) > 0) first = k;
                EXPECT_EQ(w->loaded_kind, first);
                EXPECT_EQ(bool(w->flags & kWeaponLoaded), first >= 0);
            }

            // Crews: main mount first, the riders in list order, only to stations
            // with a weapon and ammunition.
            std::vector<soldier*> riders = Riders(g);
            size_t next = 0;
            for (int mount : {v.main_mount, 1 - v.main_mount}) {
                for (int station = 0; station < 4; ++station) {
                    const int code = mount * 4 + station;
                    const bool workable = v.station_has_weapon(mount, station) && v.station_has_ammunition(mount, station);
                    if (!workable || next >= riders.size()) {
                        EXPECT_EQ(v.occupants[code], -1) << code;
                        continue;
                    }
                    const soldier& man = *riders[next++];
                    EXPECT_EQ(v.occupants[code], man.index) << code;
                    EXPECT_EQ(man.weapon_slots[0], v.station_weapon(mount, station));
                    EXPECT_EQ(man.forced_slot, 0);
                    EXPECT_EQ(man.forced_kind, g_weapon_instances[man.weapon_slots[0]]->loaded_kind);
                    for (int k = 0; k < kAmmoKinds; ++k) EXPECT_EQ(man.ammo[0][k], v.loads[code][k]);
                }
            }
            for (size_t i = next; i < riders.size(); ++i) {
                EXPECT_EQ(riders[i]->weapon_slots[0], -1);
                EXPECT_EQ(riders[i]->forced_slot, -1);
            }
            // The men the group carries beside its crew keep their weapons.
            g.for_each_unit([](soldier& u) {
                if (!u.rider && !u.is_vehicle_unit()) {
                    EXPECT_GE(u.weapon_slots[0], 0) << u.name();
                }
            });
        }
    });
}

// Seed 1 draws 41, 18467, 6334, 26500: the first load takes 12 x (67 - 41 +
// supply) / 1000, the second F x (0 - 34 + supply) / 1000.
TEST_F(VehiclesTest, LoadsFollowTheirFormulaDrawForDraw) {
    InGameBattle([&] {
        const int row = vehicle_class_index_from_id(1501);  // M4A3: hull MG 12 loads, then the 75 mm
        ASSERT_GE(row, 0);
        ASSERT_EQ(vehicle_class_table->rows[row][vehicle_word::kMount0Loads], 12);
        const int second_full = vehicle_class_table->rows[row][vehicle_word::kMount1Loads + 1];
        ASSERT_EQ(second_full, 50);
        const struct {
            int supply, first, second;
        } cases[] = {
            {1000, 12 * 1026 / 1000, 50 * 966 / 1000},
            {600, 12 * 626 / 1000, 50 * 566 / 1000},
            {0, 1, 1},  // never below one
        };
        for (const auto& c : cases) {
            seed_random_draws(1);
            vehicle v;
            v.roll_loads(row, c.supply);
            EXPECT_EQ(v.loads[0][0], c.first) << c.supply;
            EXPECT_EQ(v.loads[4][1], c.second) << c.supply;
            int carried = 0;
            for (const auto& station : v.loads)
                for (int k : station) carried += k > 0;
            EXPECT_EQ(g_random_draws.first, 2 * carried);
            EXPECT_EQ(g_random_draws.second, 0);
        }
    });
}

TEST_F(VehiclesTest, TakingAmmunitionLeavesTheRest) {
    InGameBattle([&] {
        full_group& g = Group(111, 0);
        vehicle& v = VehicleOf(g);
        const int before = v.loads[4][1];
        EXPECT_EQ(v.take_ammunition(1, 1, 1, 0), before - 1);
        EXPECT_EQ(v.loads[4][1], before - 1);
        EXPECT_EQ(v.take_ammunition(1, 1, 2, 0), 0);  // no such mount
    });
}

TEST_F(VehiclesTest, ARiderReloadingAStationTakesTheLoadFromItsVehicle) {
    InGameBattle([&] {
        full_group& g = Group(111, 0);
        vehicle& v = VehicleOf(g);
        int reloads = 0;
        for (int code = 0; code < vehicle::kStations; ++code) {
            soldier* rider = g_soldiers[v.occupants[code]];
            if (!rider || !rider->rider) continue;
            weapon_instance* w = g_weapon_instances[rider->weapon_slots[0]];
            if (!w || w->loaded_kind < 0) continue;
            SCOPED_TRACE(code);
            const int k = w->loaded_kind;
            ASSERT_EQ(rider->ammo[0][k], v.loads[code][k]);
            const int loads = v.loads[code][k];
            if (loads < 1) continue;
            // The last rounds of the load go: a new load comes from the vehicle.
            w->rounds_loaded = weapon_word_of(w->weapon_row, weapon_word::kRoundsPerShot);
            rider->use_round(w);
            EXPECT_EQ(rider->ammo[0][k], loads - 1);
            EXPECT_EQ(v.loads[code][k], loads - 1);
            // Whoever mans the station next carries what is left.
            rider->leave_vehicle_station();
            rider->man_vehicle_station(v, code / 4, code % 4);
            EXPECT_EQ(rider->ammo[0][k], loads - 1);
            ++reloads;
        }
        EXPECT_GE(reloads, 1);
    });
}

// ---------------------------------------------------------------- where a round strikes

// A vehicle row of the test's own: every location weighted alike unless a
// case says otherwise.
class HitGeometry : public VehiclesTest {
protected:
    void SetUp() override {
        InGameBattle([&] {
            VehiclesTest::SetUp();
            g_ = &Group(111, 0);
            v_ = &VehicleOf(*g_);
            crew_ = g_soldiers[v_->crew_unit];
            crew_->heading = 0.0f;
        });
    }
    void Weights(std::initializer_list<int> front, std::initializer_list<int> side, int common,
                 std::initializer_list<int> top) {
        int i = 0;
        for (int w : front) v_->class_row[vehicle_word::kFrontWeights + i++] = w;
        i = 0;
        for (int w : side) v_->class_row[vehicle_word::kSideWeights + i++] = w;
        v_->class_row[vehicle_word::kCommonWeight] = common;
        i = 0;
        for (int w : top) v_->class_row[vehicle_word::kTopWeights + i++] = w;
    }
    full_group* g_ = nullptr;
    vehicle* v_ = nullptr;
    soldier* crew_ = nullptr;
};

TEST_F(HitGeometry, AspectsFromHeightAndHeading) {
    InGameBattle([&] {
        const struct {
            const char* what;
            float dy, round_heading, vehicle_heading;
            int aspect;
            int second_draws;
        } cases[] = {
            {"from 50 above: always the top", -50.0f, 1.0f, 0.0f, 3, 1},
            {"from far above", -400.0f, 1.0f, 0.0f, 3, 1},
            {"level, head on", 0.0f, kPi, 0.0f, 0, 2},
            {"level, from behind", 0.0f, 0.0f, 0.0f, 2, 2},
            {"from 10 above: never the top", -10.0f, 0.2f, 0.2f, 2, 2},
            {"broadside", 0.0f, kPi * 0.5f, 0.0f, 1, 2},
            // Headings either side of 0: the round comes from behind.
            {"rear across 0", 0.0f, 6.2f, 0.1f, 2, 2},
            {"front across 0", 0.0f, 3.3f, 0.1f, 0, 2},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Seeds whose side roll is not 0 (the broadside cosine is not quite 0).
            for (uint32_t seed : {7u, 11u, 2024u}) {
                seed_random_draws(seed);
                crew_->heading = c.vehicle_heading;
                const float dir[3] = {0.0f, c.dy, 10.0f};
                int location = -1, aspect = -1;
                v_->hit_location(dir, c.round_heading, &location, &aspect);
                EXPECT_EQ(aspect, c.aspect) << seed;
                EXPECT_EQ(g_random_draws.second, c.second_draws);
                EXPECT_EQ(g_random_draws.first, 1);
                EXPECT_GE(location, 0);
                EXPECT_LE(location, 5);
            }
        }
    });
}

TEST_F(HitGeometry, LocationsByWeights) {
    InGameBattle([&] {
        const struct {
            const char* what;
            std::vector<int> front, side;
            int common;
            std::vector<int> top;
            float dy, round_heading;
            int location;
        } cases[] = {
            {"front set, location 3", {0, 0, 0, 7, 0}, {9, 0, 0, 0, 0}, 0, {5, 0, 0}, 0.0f, kPi, 3},
            {"rear shares the front set", {0, 4, 0, 0, 0}, {9, 0, 0, 0, 0}, 0, {5, 0, 0}, 0.0f, 0.0f, 1},
            {"side set", {9, 0, 0, 0, 0}, {0, 0, 0, 0, 3}, 0, {5, 0, 0}, 0.0f, kPi * 0.5f, 4},
            {"common weight alone", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 6, {0, 0, 0}, 0.0f, kPi, 5},
            {"top, first weight: 0", {9, 0, 0, 0, 0}, {9, 0, 0, 0, 0}, 0, {5, 0, 0}, -60.0f, 0.0f, 0},
            {"top, second weight: 3", {9, 0, 0, 0, 0}, {9, 0, 0, 0, 0}, 0, {0, 5, 0}, -60.0f, 0.0f, 3},
            {"top, third weight: 2", {9, 0, 0, 0, 0}, {9, 0, 0, 0, 0}, 0, {0, 0, 5}, -60.0f, 0.0f, 2},
            {"top, common: 5", {9, 0, 0, 0, 0}, {9, 0, 0, 0, 0}, 4, {0, 0, 0}, -60.0f, 0.0f, 5},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            for (int i = 0; i < 5; ++i) {
                v_->class_row[vehicle_word::kFrontWeights + i] = c.front[size_t(i)];
                v_->class_row[vehicle_word::kSideWeights + i] = c.side[size_t(i)];
            }
            v_->class_row[vehicle_word::kCommonWeight] = c.common;
            for (int i = 0; i < 3; ++i) v_->class_row[vehicle_word::kTopWeights + i] = c.top[size_t(i)];
            for (uint32_t seed : {3u, 5u, 99u}) {
                seed_random_draws(seed);
                const float dir[3] = {0.0f, c.dy, 10.0f};
                int location = -1, aspect = -1;
                v_->hit_location(dir, c.round_heading, &location, &aspect);
                EXPECT_EQ(location, c.location) << seed;
            }
        }
    });
}

// Weights that add up to nothing leave the catch-all location, without the
// draw that would divide by the sum.
TEST_F(HitGeometry, ARowWithoutWeightsGivesLocationFiveWithoutADraw) {
    InGameBattle([&] {
        Weights({0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, {0, 0, 0});
        seed_random_draws(1);
        const float dir[3] = {0.0f, 0.0f, 10.0f};
        int location = -1, aspect = -1;
        v_->hit_location(dir, kPi, &location, &aspect);
        EXPECT_EQ(location, 5);
        EXPECT_EQ(g_random_draws.first, 0);
        EXPECT_EQ(vehicle_location_total(v_->class_row, 0), 0);
    });
}

TEST_F(VehiclesTest, EveryGeneratedRowWeighsEveryAspect) {
    InGameBattle([&] {
        for (int r = 0; r < vehicle_class_table->count; ++r)
            for (int aspect = 0; aspect < 4; ++aspect)
                EXPECT_GT(vehicle_location_total(vehicle_class_table->rows[r], aspect), 0)
                    << vehicle_class_table->rows[r][vehicle_word::kId] << " aspect " << aspect;
    });
}

// ---------------------------------------------------------------- armour

TEST_F(HitGeometry, ArmourOfEachLocationAndAspect) {
    InGameBattle([&] {
        const struct {
            int location, aspect, word;
        } cases[] = {
            {0, 0, vehicle_word::kArmour0}, {0, 1, vehicle_word::kArmour0 + 1}, {0, 2, vehicle_word::kArmour0 + 2},
            {0, 3, vehicle_word::kArmour0 + 3}, {1, 0, vehicle_word::kArmour1}, {1, 3, vehicle_word::kArmour1},
            {2, 0, vehicle_word::kArmour2}, {2, 2, vehicle_word::kArmour2 + 2}, {3, 1, vehicle_word::kArmour3 + 1},
            {3, 3, vehicle_word::kArmour3 + 3}, {4, 2, vehicle_word::kArmour4}, {5, 1, vehicle_word::kArmour5},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.word);
            // Everything thick but the case's own word: a hit of twice that
            // always gets through, and so proves which word was read.
            for (int w = vehicle_word::kArmour0; w <= vehicle_word::kArmour5; ++w) v_->class_row[w] = 1000;
            v_->class_row[c.word] = 10;
            for (uint32_t seed : {1u, 2u, 3u, 4u}) {
                seed_random_draws(seed);
                EXPECT_FALSE(v_->armour_holds(c.location, c.aspect, 1, 20, 0)) << seed;
                EXPECT_EQ(g_random_draws.second, 1);
            }
        }
    });
}

TEST_F(HitGeometry, ArmourBoundaries) {
    InGameBattle([&] {
        v_->class_row[vehicle_word::kArmour4] = 0;
        v_->class_row[vehicle_word::kArmour0] = 40;
        // Hollow charges never get through the running gear, whatever it has.
        seed_random_draws(1);
        EXPECT_TRUE(v_->armour_holds(4, 0, 2, 500, 0));
        EXPECT_EQ(g_random_draws.second, 0);
        // No armour and no cover: through, no draw.
        EXPECT_FALSE(v_->armour_holds(4, 0, 1, 1, 0));
        EXPECT_FALSE(v_->armour_holds(4, 0, 1, 1, -5));
        EXPECT_EQ(g_random_draws.second, 0);
        // Twice the protection always gets through; half of it never does (but
        // for a roll of 0); equal about half the time.
        int through_double = 0, through_half = 0, through_equal = 0;
        seed_random_draws(5);
        for (int i = 0; i < 1000; ++i) {
            through_double += !v_->armour_holds(0, 0, 1, 120, 20);
            through_half += !v_->armour_holds(0, 0, 1, 30, 20);
            through_equal += !v_->armour_holds(0, 0, 1, 40, 0);
        }
        EXPECT_EQ(through_double, 1000);
        EXPECT_LE(through_half, 5);
        EXPECT_GT(through_equal, 430);
        EXPECT_LT(through_equal, 570);
    });
}

// ---------------------------------------------------------------- codes

TEST_F(VehiclesTest, PenetrationTablesRowByRow) {
    InGameBattle([&] {
        const int crew[6][5] = {{100, 500, 800, 900, 1000}, {750, 900, 1000, 0, 0}, {100, 500, 650, 750, 1000},
                                {100, 650, 800, 900, 1000}, {400, 700, 900, 1000, 0}, {0, 0, 0, 0, 1000}};
        const int damage[6][11] = {
            {200, 300, 450, 500, 550, 0, 0, 0, 0, 700, 1000}, {100, 0, 0, 0, 0, 0, 0, 0, 0, 750, 1000},
            {100, 200, 350, 400, 450, 500, 0, 0, 0, 700, 1000}, {150, 0, 0, 0, 0, 400, 700, 800, 900, 0, 1000},
            {300, 0, 400, 0, 0, 0, 0, 0, 0, 700, 1000},         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000},
        };
        for (int l = 0; l < 6; ++l) {
            SCOPED_TRACE(l);
            // Each code from its lower edge (the last threshold below) to just
            // under its own; a 0 threshold never matches.
            int low = 0;
            for (int code = 0; code < 5; ++code) {
                if (crew[l][code] == 0) continue;
                EXPECT_EQ(vehicle_crew_code(l, low), code) << "draw " << low;
                EXPECT_EQ(vehicle_crew_code(l, crew[l][code] - 1), code);
                low = crew[l][code];
            }
            low = 0;
            for (int code = 0; code < 11; ++code) {
                if (damage[l][code] == 0) continue;
                EXPECT_EQ(vehicle_damage_code(l, low), code) << "draw " << low;
                EXPECT_EQ(vehicle_damage_code(l, damage[l][code] - 1), code);
                low = damage[l][code];
            }
        }
    });
}

// Location 5 always takes the whole crew and the vehicle.
TEST_F(HitGeometry, APenetrationAtLocationFiveKillsTheCrew) {
    InGameBattle([&] {
        for (uint32_t seed : {1u, 2u, 3u}) {
            seed_random_draws(seed);
            int crew = -1, damage = -1;
            v_->penetration_codes(5, 0, &crew, &damage);
            EXPECT_EQ(crew, 4);
            EXPECT_EQ(damage, 10);
            EXPECT_EQ(g_random_draws.first, 2);
        }
    });
}

// A gun's crew stands or falls together: only crew codes 0 and 4.
TEST_F(VehiclesTest, AGunTakesOnlyNoneOrTheWholeCrew) {
    InGameBattle([&] {
        for (int id : {115, 1215}) {
            NewScenario();
            full_group& g = Group(id, SideOf(id));
            vehicle& v = VehicleOf(g);
            ASSERT_EQ(v.kind, 1) << id;
            bool none = false, all = false;
            for (uint32_t seed = 1; seed < 400; ++seed) {
                seed_random_draws(seed);
                int crew = -1, damage = -1;
                v.penetration_codes(seed % 6, 0, &crew, &damage);
                EXPECT_TRUE(crew == 0 || crew == 4) << crew;
                const int code = v.non_penetration_code(seed % 6, 0);
                EXPECT_TRUE(code == 0 || code == 4) << code;
                none = none || crew == 0 || code == 0;
                all = all || crew == 4 || code == 4;
            }
            EXPECT_TRUE(none && all);
        }
    });
}

TEST_F(VehiclesTest, NonPenetratingHitsCountTheirDraws) {
    InGameBattle([&] {
        full_group& g = Group(111, 0);
        vehicle& v = VehicleOf(g);
        // Full resistance: one draw, nothing happens.
        v.class_row[vehicle_word::kResistance + 2] = 100;
        seed_random_draws(1);
        EXPECT_EQ(v.non_penetration_code(2, 0), 0);
        EXPECT_EQ(g_random_draws.first, 1);
        // No resistance: three more draws, and their count of rolls below 30.
        v.class_row[vehicle_word::kResistance + 2] = 0;
        seed_random_draws(1);  // 41, 18467, 6334, 26500: 67 and 34 are not below 30, 0 is
        EXPECT_EQ(v.non_penetration_code(2, 0), 1);
        EXPECT_EQ(g_random_draws.first, 4);
    });
}

// ---------------------------------------------------------------- what a hit does

class HitOutcomes : public VehiclesTest {
protected:
    full_group& Build(int id, int type_class) {
        SetTypeClass(id, type_class);
        full_group& g = Group(id, SideOf(id));
        v_ = &VehicleOf(g);
        crew_ = g_soldiers[v_->crew_unit];
        return g;
    }
    // A man of the other side to fire the rounds.
    soldier& Shooter(int side) {
        full_group& g = Group(side == 0 ? 101 : 1201, side);
        return *g.first_unit;
    }
    vehicle* v_ = nullptr;
    soldier* crew_ = nullptr;
};

TEST_F(HitOutcomes, ACrewCodeThatReachesTheCrewCountKnocksOutWithoutTheBlast) {
    InGameBattle([&] {
        full_group& g = Build(111, 11);
        soldier& shooter = Shooter(1);
        ASSERT_EQ(v_->crew_count, 5);
        EXPECT_TRUE(v_->kill_crewman(0, &shooter));
        EXPECT_TRUE(v_->kill_crewman(0, &shooter));
        ASSERT_EQ(v_->crew_count, 3);
        seed_random_draws(1);
        v_->apply_hit(0, 0, 3, 0, &shooter);
        EXPECT_EQ(v_->crew_count, 0);
        EXPECT_EQ(FitRiders(g), 0);
        EXPECT_TRUE(v_->destroyed && v_->immobilised && v_->damaged);
        EXPECT_FALSE(v_->abandoned);
        EXPECT_EQ(crew_->state, kDead);
        EXPECT_EQ(shooter.facts.counters[0], 1);  // a kill of the first family
        EXPECT_EQ(shooter.facts.counters[3], 5);  // five men below rank 5
        EXPECT_EQ(g.out_state, 5);
        EXPECT_EQ(g_random_draws.first, 0);       // the whole crew: no man drawn
        for (int code = 0; code < vehicle::kStations; ++code) EXPECT_EQ(v_->occupants[code], -1);
    });
}

TEST_F(HitOutcomes, CrewLossesInADrivingVehicleMakeItsCrewBailOut) {
    InGameBattle([&] {
        full_group& g = Build(111, 11);
        seed_random_draws(1);
        v_->apply_hit(2, 1, 2, 0, nullptr);
        EXPECT_EQ(g_random_draws.first, 2);  // one draw for each man killed
        EXPECT_EQ(v_->crew_count, 3);
        EXPECT_EQ(FitRiders(g), 3);
        EXPECT_TRUE(v_->abandoned && v_->damaged);
        EXPECT_FALSE(v_->destroyed);
        EXPECT_EQ(crew_->state, kDown);
        EXPECT_EQ(g.out_state, 3);
        EXPECT_TRUE(crew_->has_action(UNIT_ACT_BAIL_OUT));
        EXPECT_EQ(v_->destroyed_clip, v_->class_row[vehicle_word::kClipBase] + 28);
        g.for_each_unit([](soldier& u) {
            if (u.kind == 0 && u.fit_or_wounded()) {
                EXPECT_EQ(u.morale_state, 6);
            }
        });
        // Abandoned: nobody mans a station.
        for (int code = 0; code < vehicle::kStations; ++code) EXPECT_EQ(v_->occupants[code], -1);
        EXPECT_EQ(g.fit_count, 3);
    });
}

TEST_F(HitOutcomes, ASoftVehicleLosesMenAndKeepsGoing) {
    InGameBattle([&] {
        full_group& g = Build(114, 15);
        ASSERT_EQ(v_->kind, 3);
        const int before = v_->crew_count;
        ASSERT_GE(before, 2);
        const int gunner = v_->occupants[0];
        v_->apply_hit(1, 1, 1, 0, nullptr);
        EXPECT_EQ(v_->crew_count, before - 1);
        EXPECT_FALSE(v_->abandoned || v_->destroyed);
        // The first man fell; the next one took his gun.
        EXPECT_EQ(g_soldiers[gunner]->state, kDead);
        EXPECT_NE(v_->occupants[0], gunner);
        EXPECT_TRUE(g_soldiers[v_->occupants[0]]->fit_or_wounded());
        EXPECT_EQ(g.fit_count, before - 1);
    });
}

TEST_F(HitOutcomes, StationHitsImmobilisationAndKnockOut) {
    InGameBattle([&] {
        const struct {
            int damage_code, mount, station;
        } stations[] = {{1, 0, 0}, {5, 1, 0}, {6, 1, 1}};
        for (const auto& c : stations) {
            SCOPED_TRACE(c.damage_code);
            NewScenario();
            Build(111, 11);
            const int man = v_->occupants[c.mount * 4 + c.station];
            ASSERT_GE(man, 0);
            v_->apply_hit(0, 0, 0, c.damage_code, nullptr);
            EXPECT_TRUE(v_->station_out[c.mount * 4 + c.station]);
            EXPECT_TRUE(v_->station_weapon_out(c.mount, c.station));
            EXPECT_TRUE(v_->damaged);
            EXPECT_FALSE(v_->immobilised || v_->destroyed);
            // The station is left empty; its man went to the next free one.
            EXPECT_EQ(v_->occupants[c.mount * 4 + c.station], -1);
        }
        // Immobilised: the driving unit plays IMMOBILE, the crew stays put.
        NewScenario();
        full_group& g = Build(111, 11);
        int occupants[vehicle::kStations];
        std::copy(std::begin(v_->occupants), std::end(v_->occupants), occupants);
        v_->apply_hit(0, 0, 0, 9, nullptr);
        EXPECT_TRUE(v_->immobilised && v_->damaged);
        EXPECT_FALSE(v_->destroyed);
        EXPECT_TRUE(crew_->has_action(UNIT_ACT_IMMOBILE));
        EXPECT_TRUE(std::equal(std::begin(occupants), std::end(occupants), std::begin(v_->occupants)));
        EXPECT_EQ(g.takes_moves, 0);
        // Knocked out: the vehicle's unit dies with it.
        v_->apply_hit(0, 0, 0, 10, nullptr);
        EXPECT_TRUE(v_->destroyed);
        EXPECT_EQ(crew_->state, kDead);
        EXPECT_EQ(g.strength_value, 0);
    });
}

TEST_F(HitOutcomes, KnockOutCountsTheFamilyOfAnEnemyShooterOnly) {
    InGameBattle([&] {
        const struct {
            int id, type_class, counter;
            bool result;
        } cases[] = {{111, 11, 0, true}, {110, 8, 1, true}, {113, 14, 2, true}, {116, 21, -1, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            NewScenario();
            Build(c.id, c.type_class);
            soldier& enemy = Shooter(1);
            EXPECT_EQ(v_->knock_out(&enemy, true), c.result);
            EXPECT_TRUE(v_->destroyed);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(enemy.facts.counters[k], k == c.counter ? 1 : 0) << k;
        }
        NewScenario();
        Build(111, 11);
        soldier& friend_ = Shooter(0);
        EXPECT_TRUE(v_->knock_out(&friend_, false));
        EXPECT_EQ(friend_.facts.counters[0], 0);
        // Without its unit a vehicle is only marked.
        NewScenario();
        Build(111, 11);
        v_->crew_unit = -1;
        EXPECT_FALSE(v_->knock_out(nullptr, true));
        EXPECT_TRUE(v_->destroyed);
    });
}

// A dead man is never killed twice: each kill takes the first fit man of
// the crew, and none is left for a kill past the last.
TEST_F(HitOutcomes, KillingCrewmenTakesTheFitOnesOnce) {
    InGameBattle([&] {
        full_group& g = Build(111, 11);
        soldier& shooter = Shooter(1);
        const int men = v_->crew_count;
        for (int i = 0; i < men; ++i) EXPECT_TRUE(v_->kill_crewman(i % 2, &shooter));
        EXPECT_FALSE(v_->kill_crewman(1, &shooter));
        EXPECT_EQ(v_->crew_count, 0);
        EXPECT_EQ(shooter.facts.counters[3] + shooter.facts.counters[4], men);
        int deaths = 0;
        g.for_each_unit([&](soldier& u) {
            if (u.rider) deaths += u.deaths;
        });
        EXPECT_EQ(deaths, men);
    });
}

TEST_F(HitOutcomes, OutWhenSurrenderedOrItsUnitIsOutOfPlay) {
    InGameBattle([&] {
        full_group& g = Build(111, 11);
        EXPECT_FALSE(v_->is_out());
        g.out_state = 2;
        EXPECT_TRUE(v_->is_out());
        g.out_state = 0;
        crew_->out_of_play = 1;
        EXPECT_TRUE(v_->is_out());
        EXPECT_TRUE(v_->disabled());
    });
}

// Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, 11478. A round head on
// at an M4A3 (front weights 35, 10, 15, 30, 10, common 5; front hull armour
// 76 mm, 380 points; resistance 100 at location 0), worked by hand:
//   41 -> 0.041, not below (0 - 10) x 0.025: not the top (second counter);
//   18467 -> 0.467 below |cos(pi - 0)| = 1: not the side, the difference
//   pi is at least pi / 2: the front (second counter);
//   6334 % 105 = 34 < 35: location 0 (first counter);
//   26500 -> 0.5: hit 500 against 380 gives f = 1.316, 0.658 is not below
//   0.5, so the round gets through; hit 250 gives f = 2 x 250 / 380 - 1 =
//   0.316, 0.158 < 0.5: the armour holds (second counter).
// Through: 19169 % 1000 = 169 < 500: crew code 1; 15724 % 1000 = 724 < 1000
// (700 is not above it): damage code 10; 11478 % 5 picks the man (all
// first counter). Held: 19169 % 100 = 69 < 100: nothing (first counter).
TEST_F(HitOutcomes, ARoundAtATankDrawByDraw) {
    InGameBattle([&] {
        {
            full_group& g = Build(111, 11);
            crew_->heading = 0.0f;
            seed_random_draws(1);
            const float dir[3] = {0.0f, 0.0f, -300.0f};
            v_->take_round(dir, kPi, 4, 500, 0, nullptr);
            EXPECT_EQ(g_random_draws.second, 3);
            EXPECT_EQ(g_random_draws.first, 4);
            EXPECT_TRUE(v_->destroyed);
            EXPECT_TRUE(v_->abandoned);  // the crew code bails the rest out after the knock-out
            EXPECT_EQ(v_->crew_count, 4);
            // The knock-out takes the group with it.
            EXPECT_EQ(FitRiders(g), 0);
        }
        {
            NewScenario();
            full_group& g = Build(111, 11);
            crew_->heading = 0.0f;
            seed_random_draws(1);
            const float dir[3] = {0.0f, 0.0f, -300.0f};
            v_->take_round(dir, kPi, 4, 250, 0, nullptr);
            EXPECT_EQ(g_random_draws.second, 3);
            EXPECT_EQ(g_random_draws.first, 2);
            EXPECT_FALSE(v_->damaged || v_->destroyed || v_->abandoned);
            EXPECT_EQ(v_->crew_count, 5);
            EXPECT_EQ(FitRiders(g), 5);
        }
    });
}

// ---------------------------------------------------------------- rounds that reach a vehicle

// Puts the vehicle and its unit at a point of the ground.
void Place(vehicle& v, soldier& crew, float x, float z) {
    crew.position[0] = v.position[0] = x;
    crew.position[2] = v.position[2] = z;
    crew.position[1] = v.position[1] = 0.0f;
}

// Burning ground burns out a driving vehicle within r1 and a gun within
// r3: the whole crew and the vehicle, without the explosion round and
// without a draw; farther both are spared.
TEST_F(HitOutcomes, BurningGroundBurnsVehiclesByTheirKind) {
    InGameBattle([&] {
        const struct {
            int id, type_class, kind;
            float d;
            bool burns;
        } cases[] = {
            // radius 3.4: r1 = 3, r3 = 6
            {111, 11, 2, 2.0f, true},
            {111, 11, 2, 3.0f, false},
            {115, 13, 1, 5.0f, true},
            {115, 13, 1, 6.0f, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << " at " << c.d);
            NewScenario();
            clear_projectiles();
            full_group& g = Build(c.id, c.type_class);
            ASSERT_EQ(crew_->kind, c.kind);
            Place(*v_, *crew_, 100.0f, 100.0f);
            const float fire[3] = {100.0f + c.d, 0.0f, 100.0f};
            seed_random_draws(1);
            apply_fire_damage(fire, 3.4f);
            EXPECT_EQ(v_->destroyed != 0, c.burns);
            EXPECT_EQ(v_->crew_count == 0, c.burns);
            EXPECT_EQ(FitRiders(g) == 0, c.burns);
            EXPECT_EQ(g_random_draws.first + g_random_draws.second, 0);
            EXPECT_TRUE(rounds_in_flight().empty());
        }
    });
}

// A blast within its radius hits a crewman's vehicle through the vehicle
// hit model (the aspect roll, the location, the armour); a wreck is left
// alone, and so is a vehicle beyond the radius.
TEST_F(HitOutcomes, ABlastReachesTheVehicleWithinItsRadius) {
    InGameBattle([&] {
        const int mortar = weapon_index_from_id(1014);
        ASSERT_GE(mortar, 0);
        const int R = weapon_word_of(mortar, weapon_word::kBlastRadius + 1);
        ASSERT_GT(R, 2);
        const struct {
            float d;
            bool wreck, drawn;
        } cases[] = {{1.0f, false, true}, {float(R) - 1.0f, false, true}, {float(R) + 1.0f, false, false},
                     {1.0f, true, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.d << (c.wreck ? " wreck" : ""));
            NewScenario();
            Build(111, 11);
            Place(*v_, *crew_, 100.0f, 100.0f);
            if (c.wreck) v_->destroyed = 1;
            const float at[3] = {100.0f + c.d, 0.0f, 100.0f};
            seed_random_draws(1);
            // Men of the group are riders, whom blasts pass over: only the
            // vehicle can draw here, and the ground fire after it.
            const int fire_draws = [&] {
                seed_random_draws(1);
                start_ground_fire(at, mortar, 1);
                return g_random_draws.first;
            }();
            seed_random_draws(1);
            apply_blast(at, -1, mortar, 1);
            EXPECT_EQ(g_random_draws.second > 0, c.drawn);
            if (!c.drawn) {
                EXPECT_EQ(g_random_draws.first, fire_draws);
            }
        }
    });
}

// A support round on a crewman strikes the top: one aspect roll, then the
// location among the top weights and the armour of the top.
TEST_F(HitOutcomes, ASupportRoundComesDownOnTheTop) {
    InGameBattle([&] {
        Build(111, 11);
        Place(*v_, *crew_, 100.0f, 100.0f);
        // Every top hit lands on location 0, whose top armour stops nothing.
        v_->class_row[vehicle_word::kTopWeights] = 1;
        v_->class_row[vehicle_word::kTopWeights + 1] = 0;
        v_->class_row[vehicle_word::kTopWeights + 2] = 0;
        v_->class_row[vehicle_word::kCommonWeight] = 0;
        v_->class_row[vehicle_word::kArmour0 + 3] = 0;
        const int howitzer = weapon_index_from_id(1014);
        ASSERT_GE(howitzer, 0);
        seed_random_draws(3);
        const float at[3] = {100.0f, 0.0f, 100.0f};
        EXPECT_TRUE(resolve_support_round(howitzer, 1, at, crew_));
        // Aspect: one roll (top is certain from 50 above); armour: one roll
        // unless the terrain's cover is nothing too.
        EXPECT_GE(g_random_draws.second, 1);
        EXPECT_LE(g_random_draws.second, 2);
        // The location and the penetration codes: one, then two draws.
        EXPECT_GE(g_random_draws.first, 1);
        // A rider is never the target; a crewman without a vehicle is nothing.
        soldier* rider = nullptr;
        full_group& g = *g_groups[crew_->group];
        g.for_each_unit([&](soldier& u) {
            if (u.rider && !rider) rider = &u;
        });
        ASSERT_NE(rider, nullptr);
        EXPECT_FALSE(resolve_support_round(howitzer, 1, at, rider));
    });
}

// Knocked out with its explosion: one unseen round of the explosion row,
// kind 1, nobody's, bursts where the vehicle stands.
TEST_F(HitOutcomes, AKnockOutBlowsTheVehicleUp) {
    InGameBattle([&] {
        clear_projectiles();
        Build(111, 11);
        Place(*v_, *crew_, 120.0f, 80.0f);
        ASSERT_TRUE(v_->knock_out(nullptr, true));
        ASSERT_EQ(rounds_in_flight().size(), 1u);
        const round_in_flight& r = rounds_in_flight()[0];
        EXPECT_EQ(r.weapon_row, 4);
        EXPECT_EQ(r.ammo_kind, 1);
        EXPECT_EQ(r.shooter, -1);
        EXPECT_EQ(r.visible, 0);
        EXPECT_FLOAT_EQ(r.impact[0], 120.0f);
        EXPECT_FLOAT_EQ(r.impact[2], 80.0f);
        // Without the explosion, or without a family, no round.
        clear_projectiles();
        NewScenario();
        Build(111, 11);
        EXPECT_TRUE(v_->knock_out(nullptr, false));
        NewScenario();
        Build(116, 21);
        EXPECT_FALSE(v_->knock_out(nullptr, true));
        EXPECT_TRUE(rounds_in_flight().empty());
        clear_projectiles();
    });
}

// A wreck or an abandoned vehicle is no target, and a burst at one stops
// at its next shot.
TEST_F(HitOutcomes, WrecksAndAbandonedVehiclesAreNoTargets) {
    InGameBattle([&] {
        Build(111, 11);
        soldier& enemy = Shooter(1);
        enemy.fire_delay = -1;
        crew_->spotted = 1;
        for (int how = 0; how < 2; ++how) {
            SCOPED_TRACE(how);
            v_->destroyed = how == 0;
            v_->abandoned = how == 1;
            EXPECT_FALSE(enemy.fire_at_unit(crew_->index, 0));
            EXPECT_EQ(enemy.target_unit, -1);
            enemy.target_unit = crew_->index;
            enemy.target_vehicle = v_->index;
            enemy.firing = 1;
            EXPECT_FALSE(enemy.fire_shot_at_unit());
            EXPECT_EQ(enemy.firing, 0);
        }
    });
}

// A gun's rider bursts rand() % 5 + 1 with a weapon that is not a single
// shot one, and its main gun fires through the gun's unit: FIRE goes to
// the unit, with the rider's delay.
TEST_F(HitOutcomes, AGunsRiderFiresThroughItsUnit) {
    InGameBattle([&] {
        Build(115, 13);
        ASSERT_EQ(v_->kind, 1);
        soldier* rider = g_soldiers[v_->occupants[v_->main_mount * 4]];
        ASSERT_NE(rider, nullptr);
        Place(*v_, *crew_, 300.0f, 300.0f);
        std::copy(v_->position, v_->position + 3, rider->position);
        const int row = rider->get_weapon_row(0);
        ASSERT_GE(row, 0);
        const int kind = weapon_table->rows[row][weapon_word::kKind];
        weapon_table->rows[row][weapon_word::kKind] = 8;  // would burst 6 on foot
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(seed);
            platform::crt_srand(seed);
            const int first = platform::crt_rand();
            rider->clear_actions();
            crew_->clear_actions();
            rider->fire_delay = -1;
            rider->fires_through_crew = 0;
            seed_random_draws(seed);
            const float at[3] = {300.0f, 0.0f, 450.0f};
            ASSERT_TRUE(rider->fire_at_point(at, false, 0));
            EXPECT_EQ(rider->burst, first % 5 + 1);
            EXPECT_EQ(g_random_draws.first, 1);
            EXPECT_TRUE(crew_->has_action(UNIT_ACT_FIRE));
            EXPECT_EQ(rider->fires_through_crew, 1);
            rider->clear_target();
        }
        weapon_table->rows[row][weapon_word::kKind] = kind;
    });
}

// A tank's gunner rates his rounds against what he aims at: armour-piercing
// against a tank, high explosive against men or a place.
TEST_F(HitOutcomes, AGunnerChoosesHisRoundsForWhatHeAimsAt) {
    InGameBattle([&] {
        Build(111, 11);
        soldier* gunner = g_soldiers[v_->occupants[v_->main_mount * 4]];
        ASSERT_NE(gunner, nullptr);
        ASSERT_TRUE(gunner->rider);
        weapon_instance* gun = g_weapon_instances[gunner->weapon_slots[0]];
        ASSERT_NE(gun, nullptr);
        const struct {
            const char* what;
            bool point, vehicle;
            int kind;
        } cases[] = {{"a tank", false, true, 4}, {"men", false, false, 1}, {"a place", true, false, 1}};
        for (const auto& c : cases) {
            gunner->ammo[0][1] = gunner->ammo[0][4] = 20;
            gunner->target_distance = 300;
            gun->loaded_kind = gun->requested_kind = -1;
            ASSERT_TRUE(gunner->choose_weapon(c.point, c.vehicle, false, 0)) << c.what;
            EXPECT_EQ(gun->requested_kind, c.kind) << c.what;
            EXPECT_EQ(gunner->ammo_kind, c.kind) << c.what;
            EXPECT_EQ(gunner->firing_slot, 0) << c.what;
        }
    });
}

// A vehicle unit looks out through its crew: with men in it, it sees an
// enemy close ahead; with none left, nothing.
TEST_F(HitOutcomes, AVehicleSeesThroughItsCrew) {
    InGameBattle([&] {
        Build(111, 11);
        soldier& enemy = Shooter(1);
        Place(*v_, *crew_, 300.0f, 300.0f);
        enemy.position[0] = 304.0f;
        enemy.position[1] = 0.0f;
        enemy.position[2] = 300.0f;
        const KitV3d ahead = {4.0f, 0.0f, 0.0f};
        crew_->heading = GetHeading(&ahead);
        ASSERT_GT(v_->crew_count, 0);
        EXPECT_TRUE(crew_->can_see(enemy));
        v_->crew_count = 0;
        EXPECT_FALSE(crew_->can_see(enemy));
    });
}

// The hatches start open; closing and opening them changes the record (and
// so the battle's state) once each way.
TEST_F(HitOutcomes, HatchesOpenAndCloseOnceEachWay) {
    InGameBattle([&] {
        Build(111, 11);
        EXPECT_EQ(v_->opened_up, 1);
        const uint64_t open = hash_battle_state(BattleTurn{});
        EXPECT_FALSE(v_->set_opened_up(true));
        EXPECT_TRUE(v_->set_opened_up(false));
        EXPECT_EQ(v_->opened_up, 0);
        EXPECT_NE(hash_battle_state(BattleTurn{}), open);
        EXPECT_FALSE(v_->set_opened_up(false));
        EXPECT_TRUE(v_->set_opened_up(true));
        EXPECT_EQ(hash_battle_state(BattleTurn{}), open);
    });
}

// Its crew buttons up on an assault move and opens up again on a quiet one,
// each once, with its group's last contact long past.
TEST_F(HitOutcomes, TheCrewButtonsUpOnAnAssaultAndOpensUpOnAQuietMove) {
    InGameBattle([&] {
        Build(111, 11);
        full_group& g = *g_groups[v_->group];
        // The tables' tank has no model here: one crew figure lets it open up
        // (only the flag and the sound are touched, never the figure).
        v_->model.roles.crew.push_back(nullptr);
        g.alert_time = -30000;
        g.orders.list_active = 1;
        g.orders.add_move(false, 2, 1, crew_->position);
        crew_->update_vehicle_exposure(battle_game_time());
        EXPECT_EQ(v_->opened_up, 0);
        g.orders.add_move(false, 0, 1, crew_->position);
        crew_->update_vehicle_exposure(battle_game_time());
        EXPECT_EQ(v_->opened_up, 1);
        v_->model.roles.crew.clear();
        g.orders.add_move(false, 2, 1, crew_->position);
        crew_->update_vehicle_exposure(battle_game_time());
        EXPECT_EQ(v_->opened_up, 1) << "a vehicle that cannot open up is left alone";
    });
}

// ---------------------------------------------------------------- turrets

TEST_F(VehiclesTest, WeaponsBearWithinTheirArc) {
    InGameBattle([&] {
        full_group& g = Group(111, 0);
        vehicle& v = VehicleOf(g);
        g_soldiers[v.crew_unit]->heading = 0.0f;
        const int hull_mg = v.station_weapon(0, 0);  // 90 degrees either way
        const int ring_mg = v.station_weapon(1, 2);  // a full circle
        ASSERT_GE(hull_mg, 0);
        ASSERT_GE(ring_mg, 0);
        const float arc = 90.0f * 0.017453292f;
        const float two_pi = 2.0f * kPi;
        const struct {
            float heading;
            bool bears;
        } cases[] = {{0.0f, true},        {arc, true},          {arc + 0.01f, false}, {two_pi - arc, true},
                     {two_pi - arc - 0.01f, false}, {kPi, false}, {two_pi - 0.001f, true}};
        for (const auto& c : cases) {
            EXPECT_EQ(v.weapon_can_bear(c.heading, hull_mg), c.bears) << c.heading;
            EXPECT_TRUE(v.weapon_can_bear(c.heading, ring_mg)) << c.heading;
        }
        // From the hull's own heading.
        g_soldiers[v.crew_unit]->heading = kPi;
        EXPECT_TRUE(v.weapon_can_bear(kPi, hull_mg));
        EXPECT_FALSE(v.weapon_can_bear(0.0f, hull_mg));
        EXPECT_FALSE(v.weapon_can_bear(0.0f, -1));
    });
}

}  // namespace
}  // namespace battletest
