// Unit paths and movement on a small battlefield of the data set's terrain
// elements: goals and cells, planning and the path's spline and cell list,
// the distance of a tick by terrain, the move command, the choice of a spot
// by cover, giving way, deployment, the end of a leg, blocked steps, the
// cell check and the engine sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/bound_state.h"
#include "battle/cover_map.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/movement.h"
#include "battle/path_finder.h"
#include "platform/kit/spline.h"
#include "platform/mathf.h"
#include "platform/rand.h"
#include "unit_model_fixture.h"
#include "util/random_draws.h"
#include "world/environment.h"
#include "world_rig.h"

namespace battletest {
namespace {

// Element rows of the generated table.
constexpr uint8_t kGrass = 1, kRoad = 3, kWallCell = 15, kWheat = 17, kWater = 19, kMarsh = 20;

// Tests paint cell types, call Build to turn them into the battle's grids, then place units and
// call their movement methods. Test bodies, SetUp and TearDown work inside InGameBattle, since the
// grids and units are reached through globals such as g_map_grid and g_scenario.
class Movement : public UnitModels {
protected:
    // A cell is therefore 2.5 units wide: a coordinate of 50.5 falls in cell 20, as 50.5 / 2.5 =
    // 20.2.
    static constexpr int kSize = 40;  // cells a side, 100 units

    // Leaves the field all grass and builds no grid, so a test has to call Build itself before it
    // places a unit.
    void SetUp() override {
        InGameBattle([&] {
            UnitModels::SetUp();
            g_scenario->clock_running = 1;
            g_scenario->started = 1;
            types_.assign(size_t(kSize) * kSize, kGrass);
        });
    }
    // The grids go before the base class tears down, the reverse of the order in which they came
    // to be.
    void TearDown() override {
        InGameBattle([&] {
            Drop();
            UnitModels::TearDown();
        });
    }
    // The battle's grids over the cell types (x + size z), flat at height 0,
    // with empty cover maps.
    void Build() {
        // Some tests build twice. Dropping the old grids first keeps the second Build from leaking
        // them, and lets g_map_grid change only when nothing built on the old grid remains.
        Drop();
        // Four bytes a cell with the type in the first; the other three stay 0.
        std::vector<uint8_t> cells(types_.size() * 4, 0);
        for (size_t i = 0; i < types_.size(); ++i) cells[4 * i] = types_[i];
        // One height point every 4 cells plus the closing one: 40 / 4 + 1 = 11 a side, 121 heights
        // in all.
        const int points = kSize / 4 + 1;
        owned_ = std::make_unique<OwnedMapGrid>(kSize, cells, points, std::vector<float>(size_t(points * points), 0.0f));
        // The map grid comes first because the path grid and the cover maps are made from it. It
        // is only borrowed from owned_, while the two objects made with new are released in Drop.
        g_map_grid = &owned_->grid();
        g_path_grid = new PathGrid(*g_map_grid);
        create_influence_grids();
        g_cover_maps = new CoverMaps;
        size_cover_maps(*g_map_grid, *g_cover_maps);
    }
    // Also runs when nothing has been built, at the start of the first Build. The dependent grids
    // are freed while the map grid still exists, and the global pointer is cleared before owned_
    // destroys its target.
    void Drop() {
        free_path_grid();
        free_cover_maps();
        free_fine_influence();
        free_coarse_influence();
        g_map_grid = nullptr;  // the fixture owns it
        owned_.reset();
    }
    // Both corners are included. Only types_ changes, so painting after a Build has no effect on
    // the grids until the next one.
    void Paint(int x0, int z0, int x1, int z1, uint8_t type) {
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) types_[size_t(x + kSize * z)] = type;
    }
    // Numbers cells column first, x * kSize + z, so (22, 19) is 899. types_ runs the other way, x
    // + kSize * z, and an index of one must not be used in the other.
    static int Cell(int x, int z) { return g_map_grid->index(x, z); }
    // Returns a copy for checks; a test that sets bits writes through g_map_grid->word instead.
    static uint32_t Word(int x, int z) { return g_map_grid->word(x, z); }
    // A point at the corner of cell (x, z) plus an offset inside it.
    static void At(soldier& u, float x, float z, float heading = 0.0f) {
        const float p[3] = {x, 0.0f, z};
        u.set_position(p, heading);
        // The goal follows the unit, so a unit that has just been placed has nowhere left to go.
        std::copy(u.position, u.position + 3, u.move_goal);
    }
    // An infantryman set up for the battle, standing at a point.
    soldier& Man(float x, float z, int stance = 1, int class_id = 1000) {
        // Stance and action are written after reset_for_battle, so the values a test asks for hold
        // whatever the reset leaves. At comes last and puts the man into the grid, which means
        // Build must have run.
        soldier& u = Infantry(class_id, stance, 0, x, z);
        u.reset_for_battle();
        u.anim.stance = stance;
        u.current_action = UNIT_ACT_REST;
        At(u, x, z);
        return u;
    }

    // The unit shows clip number n of its set (its model loaded first; the
    // models keep the record the clip id maps to).
    static void ShowClip(soldier& u, int n) {
        u.set_animation(clip_no::RANDOM_REST);
        // The clip number counts from the start of the unit's own set, and clip_map turns the sum
        // into the id the models hold. Writing clip_id directly makes the clip the shown one at
        // once.
        u.models->clip_id = anim_database->clip_map[u.get_animation_base() + n];
    }

    // Outlives the grids: a second Build starts from the earlier paint plus whatever was added
    // since.
    std::vector<uint8_t> types_;
    std::unique_ptr<OwnedMapGrid> owned_;
};

// ---------------------------------------------------------------------------
// Place and cells

TEST_F(Movement, SettingThePositionKeepsTheCellsTheHeadingAndTheCover) {
    InGameBattle([&] {
        Paint(20, 20, 20, 20, kWheat);
        Build();
        soldier& u = Man(50.5f, 50.5f);
        EXPECT_EQ(u.current_cell, Cell(20, 20));
        EXPECT_EQ(u.occupied_cell, Cell(20, 20));
        EXPECT_TRUE(Word(20, 20) & cell_bits::kOccupied);
        EXPECT_EQ(g_path_grid->cell(20, 20).occupant, u.index);
        // Cover and concealment have one entry for each stance in the terrain row. Man stands in
        // stance 1 by default, hence the + 1.
        const int32_t* wheat = terrain_kind_table->rows[kWheat];
        EXPECT_EQ(u.cover[0], wheat[terrain_word::kCover + 1]);
        EXPECT_EQ(u.cover[1], wheat[terrain_word::kConcealment + 1]);
        // Into the next cell: the old one is left.
        const float east[3] = {53.0f, 0.0f, 50.5f};
        // 53 / 2.5 = 21.2, so the unit crosses from column 20 to 21, and the occupied bit has to
        // move with it.
        u.set_position(east, -0.5f);
        EXPECT_EQ(u.previous_column, 20);
        EXPECT_EQ(u.cell_column, 21);
        EXPECT_FALSE(Word(20, 20) & cell_bits::kOccupied);
        EXPECT_TRUE(Word(21, 20) & cell_bits::kOccupied);
        EXPECT_NEAR(u.heading, 2.0f * hgm::kPiF - 0.5f, 1e-6f) << "brought into [0, 2 pi)";
        // 1.2732395 is 8 / (2 pi), which cuts the circle into eight sectors: -0.5 becomes 5.783,
        // times 1.273 is 7.36, cut to 7.
        EXPECT_EQ(u.heading_sector, int(u.heading * 1.2732395f));
        EXPECT_EQ(u.heading_sector, 7);
        EXPECT_EQ(u.influence_cell, g_fine_influence->index_at(u.position));
        // The next cell of the path's list moves on as the unit enters it.
        u.path.cells = {{22, 20, 4}, {23, 20, -1}};
        // The list's first cell is (22, 20), and x = 55.5 lies in column 22, so the call below
        // enters exactly the cell that next_cell points at.
        u.path.next_cell = 0;
        const float on[3] = {55.5f, 0.0f, 50.5f};
        u.set_position(on, 1.0f);
        EXPECT_EQ(u.path.next_cell, 1);
        // The same call again changes no cell. If next_cell moved on position updates instead of
        // cell changes, a slow unit would skip cells of its path.
        u.set_position(on, 1.0f);
        EXPECT_EQ(u.path.next_cell, 1) << "only on entering";
    });
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(Movement, AMoveUnder2Point5PlansNoPath) {
    InGameBattle([&] {
        Build();
        soldier& u = Man(50.0f, 50.0f);
        // The move is 2 by 1 units, about 2.24 long and so under 2.5. The goal still lies in cell
        // (20, 20), as 52 / 2.5 = 20.8.
        const float near_goal[3] = {52.0f, 0.0f, 51.0f};
        EXPECT_FALSE(u.plan_path_move(u.position, near_goal));
        EXPECT_EQ(u.path.spline, nullptr);
        EXPECT_FLOAT_EQ(u.move_goal[0], 52.0f) << "the goal is set all the same";
        EXPECT_EQ(u.goal_cell, Cell(20, 20));
        // Goal and reservation are set even though the call returns false, so a caller cannot take
        // false to mean that nothing changed.
        EXPECT_TRUE(Word(20, 20) & cell_bits::kReserved);
    });
}

TEST_F(Movement, ShortPathsGetThreeTimesTheLegs) {
    InGameBattle([&] {
        Build();
        for (int cells = 1; cells <= 5; ++cells) {
            SCOPED_TRACE(cells);
            // The extra 1.25 is half a cell: start and goal are both cell centres, which makes
            // each leg exactly 2.5 long.
            soldier& u = Man(10.0f + 1.25f, 50.0f + 1.25f);
            const float goal[3] = {10.0f + 1.25f + 2.5f * float(cells), 0.0f, 51.25f};
            ASSERT_TRUE(u.plan_path_move(u.position, goal));
            const std::vector<kit::V3d>& points = u.path.spline->ControlPoints();
            // Up to three cells each leg is split in three: 2 cells give 3 * 2 + 1 = 7 control
            // points, while 5 cells give only 5 + 1 = 6.
            const bool subdivided = cells <= 3;
            EXPECT_EQ(u.path.subdivided, subdivided ? 1 : 0);
            EXPECT_EQ(int(points.size()), (subdivided ? 3 * cells : cells) + 1);
            EXPECT_EQ(int(u.path.cells.size()), cells);
            EXPECT_FLOAT_EQ(points[0].x, u.position[0]) << "from the unit itself";
            EXPECT_FLOAT_EQ(points.back().x, goal[0]) << "to the goal cell's centre";
            if (subdivided) {
                // With subdivision the first leg ends at points[3], so points[1] lies a third of
                // the way along it: 11.25 + 2.5 * 0.333 = 12.0825.
                EXPECT_NEAR(points[1].x, points[0].x + (points[3].x - points[0].x) * 0.333f, 1e-4f);
            }
            EXPECT_FLOAT_EQ(u.path.first_point[0], points[1].x);
            // A fresh path starts slightly above zero, not at 0.
            EXPECT_FLOAT_EQ(u.path.covered, 0.001f);
            EXPECT_FLOAT_EQ(u.path.length, 2.5f * float(cells));
            EXPECT_EQ(u.path.next_cell, 0);
            for (int i = 0; i < cells; ++i) {
                // The unit stands in column 4 and the list begins with column 5: its own cell is
                // not part of the path.
                EXPECT_EQ(u.path.cells[size_t(i)].column, 5 + i);
                EXPECT_EQ(u.path.cells[size_t(i)].direction, i + 1 < cells ? 4 : -1) << "+x, none after the last";
            }
            EXPECT_TRUE(Word(4 + cells, 20) & cell_bits::kReserved) << "the goal cell";
            EXPECT_TRUE(Word(4, 20) & cell_bits::kOccupied) << "the unit is back in its cell";
            EXPECT_EQ(u.anim.path_direction, 1);
            // The rounds share one battlefield. The path gives back its reservation, then the man
            // leaves cell (4, 20), and only then is his record discarded; otherwise the next
            // round's man would find the cell taken.
            u.clear_path();
            EXPECT_FALSE(Word(4 + cells, 20) & cell_bits::kReserved);
            LeaveCell(Cell(4, 20), u);
            g_scenario->discard_soldier(u.index);
        }
    });
}

TEST_F(Movement, PathsGoRoundWallsAndTheirLengthIsAtLeastTheStraightLine) {
    InGameBattle([&] {
        // A water wall across columns 16 to 24, where start and goal lie in row 20. It covers rows
        // 10 to 30, so the route has to pass above or below it.
        Paint(20, 10, 20, 30, kWater);
        Build();
        soldier& u = Man(40.0f, 51.25f);
        const float goal[3] = {61.25f, 0.0f, 51.25f};
        ASSERT_TRUE(u.plan_path_move(u.position, goal));
        for (const path_cell& c : u.path.cells)
            EXPECT_NE(types_[size_t(c.column + kSize * c.row)], kWater) << "no step into the water";
        EXPECT_GE(u.path.length, 21.25f);
        // A diagonal step counts 2.5 like a straight one. The length is a count of cells times the
        // cell size, not the true distance along the route.
        EXPECT_EQ(u.path.length, float(u.path.cells.size()) * 2.5f);
        // The diagonal steps carry their codes.
        static const int kDx[8] = {-1, -1, 0, 1, 1, 1, 0, -1}, kDz[8] = {0, -1, -1, -1, 0, 1, 1, 1};
        // The two tables give the column and row step of each direction code: even codes run along
        // an axis (4 is +x, 6 is +z), odd ones are diagonal. The last cell is left out because its
        // code is -1.
        for (size_t i = 0; i + 1 < u.path.cells.size(); ++i) {
            const path_cell& c = u.path.cells[i];
            const path_cell& n = u.path.cells[i + 1];
            ASSERT_GE(c.direction, 0);
            EXPECT_EQ(c.column + kDx[c.direction], n.column);
            EXPECT_EQ(c.row + kDz[c.direction], n.row);
        }
        // A goal walled in on every side: the route ends at the nearest cell reached.
        Paint(30, 5, 34, 5, kWater);
        // The four strips form a ring round columns 31 to 33 and rows 6 to 8. The goal (80, 17.5)
        // is cell (32, 7), its middle.
        Paint(30, 9, 34, 9, kWater);
        Paint(30, 5, 30, 9, kWater);
        Paint(34, 5, 34, 9, kWater);
        Build();
        // Starts in cell (8, 6), above the first wall's rows 10 to 30, so only the pen stands
        // between the unit and its goal.
        soldier& v = Man(20.0f, 17.0f);
        const float pen[3] = {80.0f, 0.0f, 17.5f};
        ASSERT_TRUE(v.plan_path_move(v.position, pen));
        const path_cell& last = v.path.cells.back();
        EXPECT_TRUE(last.column < 30 || last.column > 34 || last.row < 5 || last.row > 9) << "outside the pen";
        // The nearest cell straight out from the middle is three steps away: from column 32 to
        // column 29 past the ring at 30.
        EXPECT_LE(std::abs(last.column - 32) + std::abs(last.row - 7), 3);
    });
}

TEST_F(Movement, ADrivingVehicleReversesToAGoalFarBehindItOnAShortPath) {
    InGameBattle([&] {
        Build();
        struct Case {
            const char* what;
            float dx, dz;
            int direction;
        };
        // The rows bracket both limits. A short path reverses at 120 degrees but not at 90, and a
        // goal straight behind reverses at 10 units but not at 35.
        const Case cases[] = {
            {"ahead", 0.0f, -10.0f, 1},
            {"behind, short", 0.0f, 10.0f, -1},
            {"120 degrees off", 8.66f, 5.0f, -1},
            {"90 degrees off", 10.0f, 0.0f, 1},
            {"behind, long", 0.0f, 35.0f, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            soldier& t = VehicleUnit(1501, 50.0f, 30.0f);
            t.models.reset();
            // Heading 0 looks along -z, so a negative dz is ahead. The 120 degree case is (8.66,
            // 5): 10 units long, with its cosine to -z at -5 / 10.
            At(t, 50.0f, 30.0f, 0.0f);  // facing -z
            const float goal[3] = {50.0f + c.dx, 0.0f, 30.0f + c.dz};
            ASSERT_TRUE(t.plan_path_move(t.position, goal));
            EXPECT_EQ(t.anim.path_direction, c.direction);
            t.clear_path();
            // The next case places its vehicle on the same point, so this one must leave its cell
            // before its record goes.
            LeaveCell(t.occupied_cell, t);
            g_scenario->discard_soldier(t.index);
        }
    });
}

// ---------------------------------------------------------------------------
// The distance of a tick

TEST_F(Movement, TheDistanceOfATickFollowsTheStrideTheTerrainAndTheStance) {
    InGameBattle([&] {
        Paint(10, 10, 10, 10, kRoad);
        Paint(12, 10, 12, 10, kMarsh);
        Build();
        struct Case {
            uint8_t type;
            int x;
            int stance;
        };
        // The x column selects the painted cell: 10 * 2.5 + 1 = 26 lies in column 10, and z = 26
        // in row 10. Column 14 is unpainted and so still grass.
        for (const Case c : {Case{kRoad, 10, 2}, Case{kRoad, 10, 0}, Case{kMarsh, 12, 1}, Case{kGrass, 14, 2}}) {
            SCOPED_TRACE(int(c.type));
            soldier& u = Man(float(c.x) * 2.5f + 1.0f, 26.0f, c.stance);
            u.set_animation(clip_no::SLOW_WALK);
            const float stride = shown_clip_stride(u);
            ASSERT_GT(stride, 0.0f);
            u.anim.speed_scale = 0.8f;
            // The terrain row holds a speed for each stance in hundredths. An entry of 50 with the
            // scale of 0.8 would give a rate of 50 * 0.01 * 0.8 = 0.4.
            const int32_t h = terrain_kind_table->rows[c.type][terrain_word::kStanceSpeed + c.stance];
            const float rate = float(h) * 0.01f * 0.8f;
            EXPECT_FLOAT_EQ(u.compute_move_step(), stride * rate * 0.067f);
            // The clip plays at the same rate that scales the distance, which keeps the steps
            // shown in keeping with the ground covered.
            EXPECT_FLOAT_EQ(u.anim.play_rate_a, rate);
            // A clip that does not move the unit: no distance, rate 1.
            u.anim.speed_factors[0] = 0.0f;
            EXPECT_EQ(u.compute_move_step(), 0.0f);
            EXPECT_EQ(u.anim.play_rate_a, 1.0f);
        }
    });
}

TEST_F(Movement, AGunCrewWalksAtThePaceOfItsStanceAndADrivingVehicleGathersSpeed) {
    InGameBattle([&] {
        Build();
        soldier& gun = VehicleUnit(1505, 30.0f, 30.0f);
        At(gun, 30.0f, 30.0f);
        gun.set_animation(clip_no::SLOW_WALK);
        // The factor comes from the stance at the moment of the call: compute_move_step writes it
        // anew, so changing the stance is enough and the clip need not be set again.
        for (const auto& [stance, factor] : {std::pair{1, 0.962f}, std::pair{2, 1.5f}, std::pair{0, 0.203f}}) {
            gun.anim.stance = stance;
            gun.compute_move_step();
            EXPECT_FLOAT_EQ(gun.anim.speed_factors[0], factor);
            EXPECT_FLOAT_EQ(gun.anim.speed_factors[1], factor);
        }
        gun.set_animation(clip_no::RANDOM_REST);
        gun.compute_move_step();
        // At rest the two factors part: 0 means no movement, while the second stays at 1.
        EXPECT_EQ(gun.anim.speed_factors[0], 0.0f);
        EXPECT_EQ(gun.anim.speed_factors[1], 1.0f);

        soldier& tank = VehicleUnit(1501, 60.0f, 60.0f);
        At(tank, 60.0f, 60.0f);
        tank.set_animation(clip_no::SLOW_WALK);
        // Straight ahead of heading 0, so the path is driven forward and not in reverse.
        const float goal[3] = {60.0f, 0.0f, 30.0f};
        ASSERT_TRUE(tank.plan_path_move(tank.position, goal));
        vehicle& v = *g_vehicles[tank.vehicle_index];
        float top = row_float(v.class_row, vehicle_word_models::kMaxSpeed);
        const float factor = tank.vehicle_type_factor(top);
        float speed = 0.0f;
        const float step = factor * 0.7083f * 0.067f;
        // Follows the speed tick by tick beside the vehicle's own; ASSERT stops at the first tick
        // that differs, before the error can pile up.
        for (int tick = 0; tick < 400; ++tick) {
            const float d = tank.compute_move_step();
            // Up by the step while not above the top speed, else back to it.
            speed = !(speed > top) ? speed + step : top;
            ASSERT_FLOAT_EQ(v.speed, speed) << tick;
            ASSERT_FLOAT_EQ(d, speed * 1.0f * 0.067f);
        }
        // The speed rises whenever it is not above the top. At exactly the top it therefore gains
        // one more step and falls back on the next tick, so it swings between top and top + step
        // and does not settle.
        EXPECT_GE(v.speed, top);
        EXPECT_LE(v.speed, top + step);
        EXPECT_FLOAT_EQ(shown_clip_stride(tank), 2.021f);
    });
}

// A stride a battle sets is that battle's: the shared table keeps its own,
// and another battle (or the next) reads the table's.
TEST_F(Movement, AStrideABattleSetsIsThatBattlesAlone) {
    InGameBattle([&] {
        // Static, so that the lambda below can name it without capturing anything.
        static constexpr int clip = 500 + clip_no::SLOW_WALK;  // the rifle set's slow walk
        const float walk = row_float(anim_database->records[clip], anim_word::kStride);
        ASSERT_GT(walk, 0.0f);
        auto shown = [] { return unit_anim::stride(unit_anim::record(clip)); };
        set_clip_stride(clip, 2.021f);
        // The second value replaces the first, and the shared record must still show the walk's
        // own stride after both.
        set_clip_stride(clip, 3.0f);
        EXPECT_FLOAT_EQ(shown(), 3.0f);
        EXPECT_FLOAT_EQ(row_float(anim_database->records[clip], anim_word::kStride), walk);
        Battle next;
        // ApplyOrder runs the lambda with the other battle in force, so the same lookup now finds
        // the table's stride. The check after it shows that the first battle's value of 3 is in
        // force again on return.
        EXPECT_FLOAT_EQ(next.ApplyOrder(BattleTurn{}, shown), walk);
        EXPECT_FLOAT_EQ(shown(), 3.0f);
    });
}

// ---------------------------------------------------------------------------
// The move command

TEST_F(Movement, AMoveStandsCrouchesOrCrawlsAndStartsAfterItsRandomDelay) {
    InGameBattle([&] {
        Build();
        struct Case {
            int style, weapon_class;
            int stance, spot_radius;
        };
        // Columns are style, weapon class, stance and spot radius. Styles 0, 1 and 2 give stances
        // 2, 1 and 0, and the radius is 4 plus the stance. The last row asks for a crawl with
        // weapon class 5 and gets style 1.
        for (const Case c : {Case{0, 0, 2, 6}, Case{1, 0, 1, 5}, Case{2, 0, 0, 4}, Case{2, 5, 1, 5}}) {
            SCOPED_TRACE(c.style * 100 + c.weapon_class);
            soldier& u = Man(20.0f, 20.0f, 1);
            u.weapon_class = c.weapon_class;
            // The mirror generator has the same seed, so it foretells the draws move_to makes as
            // long as their number and order stay the same.
            seed_random_draws(99);
            platform::Lcg mirror(99);
            const float target[3] = {70.0f, 0.0f, 70.0f};
            u.move_to(target, c.style, 2000, 300);
            EXPECT_EQ(u.anim.stance, c.stance);
            EXPECT_EQ(u.move_style, c.weapon_class == 5 ? 1 : c.style);
            EXPECT_EQ(u.spot_radius, c.spot_radius);
            // One draw per square tried (the first qualifies), then the delay.
            mirror.Next();
            // The call's 2000 is the span and its 300 the base, so the delay lies between 300 and
            // 2299.
            const int delay = 300 + mirror.Next() % 2000;
            const int move = u.find_action(UNIT_ACT_MOVE_AVG);
            // The index is used right below, and -1 would read in front of the array, so a missing
            // move ends the test body here.
            ASSERT_GE(move, 0);
            EXPECT_EQ(u.actions[move].time, delay);
            EXPECT_EQ(u.actions[move + 1].code, UNIT_ACT_GROUP) << "the move took the place of the REST queued before it";
            EXPECT_TRUE(g_map_grid->word(g_map_grid->column_of(u.move_goal[0]), g_map_grid->row_of(u.move_goal[2])) &
                        cell_bits::kReserved);
        }
        // Even a span of 1 draws.
        soldier& u = Man(20.0f, 60.0f, 2);
        const int64_t before = g_random_draws.first;
        const float there[3] = {60.0f, 0.0f, 60.0f};
        u.move_to(there, 0, 1, 0);
        // One draw goes to the spot and one to the delay, though a remainder by 1 can only be 0.
        // Skipping that useless draw would shift the random numbers that follow.
        EXPECT_EQ(g_random_draws.first, before + 2);
        EXPECT_EQ(u.actions[u.find_action(UNIT_ACT_MOVE_AVG)].time, 0);
        // A vehicle takes the gear of the style and a spot radius of 2.
        soldier& t = VehicleUnit(1501, 30.0f, 80.0f);
        At(t, 30.0f, 80.0f);
        t.move_to(there, 1, 1, 0);
        EXPECT_EQ(t.spot_radius, 2);
        EXPECT_EQ(g_vehicles[t.vehicle_index]->gear, 4);
    });
}

// ---------------------------------------------------------------------------
// Spots by cover

TEST_F(Movement, SpotsAreScoredByTheirCoverTowardTheThreat) {
    InGameBattle([&] {
        Build();
        soldier& u = Man(10.0f, 10.0f, 1);
        // Cover bytes of sector 2 (threat 1.57) in three cells of the 2 x 2
        // square round (20, 20): share, distance.
        auto cover = [](int x, int z, int share, int distance) {
            // A cover record holds two bytes a sector, share then distance, so sector 2 sits at
            // bytes 4 and 5.
            uint8_t* r = &g_cover_maps->cells[size_t(Cell(x, z)) * kCoverRecordBytes];
            r[4] = uint8_t(share);
            r[5] = uint8_t(distance);
        };
        cover(19, 19, 200, 10);
        cover(20, 19, 150, 200);
        cover(19, 20, 0, 240);
        const int32_t* grass = terrain_kind_table->rows[kGrass];
        // The same for all four cells, as they are all grass. It raises the scores equally and
        // leaves the winner to the cover bytes.
        const int bonus = grass[terrain_word::kCover + 1] / 10 + grass[terrain_word::kConcealment + 1];
        struct Case {
            int mode;
            int x, z;  // the winner
        };
        for (const Case c : {Case{0, 19, 19}, Case{1, 20, 19}, Case{2, 19, 20}}) {
            SCOPED_TRACE(c.mode);
            // Scores: mode 0 max(0, 100 - d) + s (290, 150, 0, 100 for the four
            // cells); mode 1 d + s (210, 350, 240, 0); mode 2 d + 255 - s (65,
            // 305, 495, 255); each plus the same terrain bonus.
            float p[3] = {50.0f, 0.0f, 50.0f};
            // The seed does not decide the result: in each mode one cell scores strictly highest,
            // so it wins wherever the search starts.
            seed_random_draws(5);
            const int chosen = u.find_spot_near(p, 2, 1.6f, c.mode, 0);
            EXPECT_EQ(chosen, Cell(c.x, c.z));
            // The call overwrites p with the chosen spot: column 19 gives 19 * 2.5 = 47.5.
            EXPECT_FLOAT_EQ(p[0], float(c.x) * 2.5f) << "the cell's corner";
            EXPECT_FLOAT_EQ(p[2], float(c.z) * 2.5f);
            EXPECT_GT(bonus, 0);
        }
        // Threat sectors are centred on their directions: sector 0 reaches pi / 8, about 0.3927,
        // to either side of 0. So 0.4 is already sector 1, and 5.2 / 0.7854 = 6.62 rounds to 7.
        EXPECT_EQ(threat_sector(0.39269903f), 0);
        EXPECT_EQ(threat_sector(0.4f), 1);
        EXPECT_EQ(threat_sector(5.8904862f), 0);
        EXPECT_EQ(threat_sector(5.2f), 7);
        EXPECT_EQ(threat_sector(3.5f), 4);
    });
}

TEST_F(Movement, OnEqualScoresTheFirstCellExaminedFromTheRandomStartWins) {
    InGameBattle([&] {
        Build();
        soldier& u = Man(10.0f, 10.0f, 1);
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(seed);
            seed_random_draws(seed);
            platform::Lcg mirror(seed);
            // No cover is set, so the four cells tie and the start decides. The cells run along z
            // first: start 2 is (20, 19) and start 3 is (20, 20).
            const int start = mirror.Next() % 4;  // a 2 x 2 square
            float p[3] = {50.0f, 0.0f, 50.0f};
            const int chosen = u.find_spot_near(p, 1, 0.0f, 1, 0);  // a radius below 2 counts as 2
            EXPECT_EQ(chosen, Cell(19 + start / 2, 19 + start % 2));
        }
    });
}

TEST_F(Movement, TakenWalledWetAndBurningCellsAreNoSpotAndNothingFreeFallsBackToTheLastSquare) {
    InGameBattle([&] {
        Paint(18, 18, 21, 21, kWater);
        Paint(22, 19, 22, 19, kWallCell);
        Build();
        soldier& u = Man(10.0f, 10.0f, 1);
        // Placing the man registers him in the grid, and that alone makes (22, 20) taken.
        soldier& other = Man(55.5f, 50.5f, 1);  // stands in (22, 20)
        g_map_grid->word(23, 20) |= cell_bits::kReserved;
        g_map_grid->word(22, 21) |= cell_bits::kBurning;
        // The 4 x 4 square round (20, 20) is water; the 5 x 5 one adds column 22
        // and row 22: (22, 19) a wall, (22, 20) taken, (22, 21) burning.
        float p[3] = {50.0f, 0.0f, 50.0f};
        const int chosen = u.find_spot_near(p, 4, 0.0f, 1, 0);
        // A cell index is column * kSize + row, so the quotient is x and the remainder z; types_
        // needs them put together the other way round.
        const int x = chosen / kSize, z = chosen % kSize;
        // The 5 x 5 square still offers free grass at (22, 18) and along row 22, so the search has
        // to find one of those.
        EXPECT_FALSE(types_[size_t(x + kSize * z)] == kWater);
        EXPECT_NE(chosen, Cell(22, 19));
        EXPECT_NE(chosen, Cell(22, 20));
        EXPECT_NE(chosen, Cell(22, 21));
        EXPECT_NE(chosen, Cell(23, 20));
        (void)other;
        // All water: the first cell of the 20 x 20 square.
        types_.assign(types_.size(), kWater);
        Build();
        float q[3] = {50.0f, 0.0f, 50.0f};
        // The 20 x 20 square round cell (20, 20) begins ten cells back in both directions, hence
        // (10, 10). The caller gets this cell although it is water, so a result is no proof of
        // free ground.
        EXPECT_EQ(u.find_spot_near(q, 2, 0.0f, 0, 0), Cell(10, 10));
        // Riders choose none.
        u.rider = 1;
        float r[3] = {50.0f, 0.0f, 50.0f};
        // -1 means that no spot was sought, and the point passed in keeps its value.
        EXPECT_EQ(u.find_spot_near(r, 2, 0.0f, 0, 0), -1);
        EXPECT_EQ(r[0], 50.0f);
    });
}

// ---------------------------------------------------------------------------
// Giving way

TEST_F(Movement, UnitsInTheWayAreResolvedByHeadingAndPace) {
    InGameBattle([&] {
        Build();
        struct Case {
            const char* what;
            float my_heading, their_heading;
            int my_clip, their_clip;  // clip numbers of the rifle set: 2 walks (stride 1.1), 15 runs (3.8)
            float my_scale, their_scale;
            float my_after, their_after;  // speed scales afterwards (-1: re-planned)
        };
        const Case cases[] = {
            {"they are as fast: they hurry, I wait", 0.0f, 0.2f, 2, 2, 1.0f, 0.5f, 0.5f, 0.7f},
            {"I slow below 0.3: re-plan and full pace again", 0.0f, 0.2f, 2, 15, 0.5f, 1.0f, 1.0f, 1.0f},
            {"I am faster: they slow to three tenths", 0.0f, 0.2f, 15, 2, 0.5f, 1.0f, 0.7f, 0.3f},
            {"they slow below 0.2: re-planned, and held at 0.2", 0.0f, 0.2f, 15, 2, 1.0f, 0.6f, 1.0f, 0.2f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            soldier& me = Man(30.0f, 51.25f, 1);
            soldier& them = Man(36.25f, 51.25f, 1);
            At(me, 30.0f, 51.25f, c.my_heading);
            At(them, 36.25f, 51.25f, c.their_heading);
            ShowClip(me, c.my_clip);
            ShowClip(them, c.their_clip);
            me.anim.speed_scale = c.my_scale;
            them.anim.speed_scale = c.their_scale;
            const float goal[3] = {60.0f, 0.0f, 51.25f};
            // Resolving may plan the route again, so there must be a goal and a path before the
            // call.
            ASSERT_TRUE(me.plan_path_move(me.position, goal));
            me.resolve_blocking(them.occupied_cell);
            EXPECT_FLOAT_EQ(me.anim.speed_scale, c.my_after);
            EXPECT_FLOAT_EQ(them.anim.speed_scale, c.their_after);
            me.clear_path();
            them.clear_path();
            // Both units leave the grid before the next case puts a new pair on the same cells.
            LeaveCell(me.occupied_cell, me);
            LeaveCell(them.occupied_cell, them);
            g_scenario->discard_soldier(me.index);
            g_scenario->discard_soldier(them.index);
        }
    });
}

TEST_F(Movement, HeadOnTheUnitGoesRoundAndAStandingUnitOnItsGoalMovesTheGoal) {
    InGameBattle([&] {
        Build();
        soldier& me = Man(30.0f, 51.25f, 1);
        soldier& them = Man(36.25f, 51.25f, 1);
        const float goal[3] = {61.25f, 0.0f, 51.25f};
        ASSERT_TRUE(me.plan_path_move(me.position, goal));
        const size_t straight = me.path.cells.size();
        // Heading 3.0 is nearly opposite to mine. With both showing a walking clip this counts as
        // a meeting, not as one following the other.
        At(them, 36.25f, 51.25f, 3.0f);  // head on
        ShowClip(me, clip_no::SLOW_WALK);
        ShowClip(them, clip_no::SLOW_WALK);
        me.resolve_blocking(them.occupied_cell);
        for (const path_cell& c : me.path.cells)
            EXPECT_FALSE(c.column == 14 && c.row == 20) << "the new route avoids the other's cell";
        EXPECT_GE(me.path.cells.size(), straight);
        // A standing unit within 2.6 of the goal in x and z: a spot near it.
        ShowClip(them, clip_no::REST);
        At(them, 36.25f, 51.25f, 0.0f);
        const float on_them[3] = {37.0f, 0.0f, 52.0f};
        ASSERT_TRUE(me.plan_path_move(me.position, on_them));
        // Copied first, because resolve_blocking changes move_goal in place. The goal (37, 52) is
        // 0.75 from the other in x and in z, and in his cell.
        const float before[3] = {me.move_goal[0], me.move_goal[1], me.move_goal[2]};
        me.resolve_blocking(them.occupied_cell);
        EXPECT_TRUE(me.move_goal[0] != before[0] || me.move_goal[2] != before[2]);
        EXPECT_NE(me.goal_cell, them.occupied_cell);
    });
}

// ---------------------------------------------------------------------------
// Deployment

TEST_F(Movement, DeployingPutsTheUnitOnAFreeCellsCornerAndFacesItsTeamsHeading) {
    InGameBattle([&] {
        Build();
        const int t = g_scenario->add_team();
        team& tm = *g_teams[t];
        tm.heading = 2.0f;
        soldier& u = Man(10.0f, 10.0f, 1);
        u.team = t;
        // Gives deploy_at an action and a schedule to clear; without them the checks on the queues
        // below would prove little.
        u.add_action(UNIT_ACT_FIRE, -1, 0, 0);
        u.queue_schedule(3, 0);
        const float at[3] = {51.0f, 0.0f, 51.0f};
        u.deploy_at(at, true);
        // The remainder by the cell size is the offset inside the cell, so the check holds for
        // whichever free cell was picked.
        const float cx = std::fmod(u.position[0], 2.5f), cz = std::fmod(u.position[2], 2.5f);
        EXPECT_FLOAT_EQ(cx, 0.0f) << "on the corner in x";
        EXPECT_NEAR(cz, 0.15f, 1e-4f) << "0.15 into the cell in z";
        EXPECT_LE(std::fabs(u.position[0] - 51.0f), 12.5f);
        EXPECT_FLOAT_EQ(u.heading, 2.0f);
        EXPECT_FLOAT_EQ(u.threat_direction, 2.0f);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_REST);
        EXPECT_EQ(u.actions[1].code, UNIT_ACT_GROUP);
        // A schedule of -1 marks an empty slot.
        EXPECT_EQ(u.schedule_queue[0].schedule, -1);
        EXPECT_FLOAT_EQ(u.start_position[0], u.position[0]);
        // The man was created at (10, 10), which is cell (4, 4).
        EXPECT_FALSE(Word(4, 4) & cell_bits::kOccupied) << "it left its old cell";
        EXPECT_TRUE(g_map_grid->words[size_t(u.occupied_cell)] & cell_bits::kOccupied);
        EXPECT_FALSE(g_map_grid->words[size_t(u.goal_cell)] & cell_bits::kReserved) << "its goal is no reservation";
        soldier& v = Man(80.0f, 80.0f, 2);
        v.team = t;
        // The second argument decides on the team's heading: with false the unit keeps heading 0
        // although its team has 2.0.
        v.deploy_at(at, false);
        EXPECT_EQ(v.heading, 0.0f);
        EXPECT_NE(v.occupied_cell, u.occupied_cell) << "a free cell";
    });
}

// ---------------------------------------------------------------------------
// The end of a leg

TEST_F(Movement, TheEndOfALegStartsTheNextWaypointOrRestsAndReports) {
    InGameBattle([&] {
        Paint(30, 30, 31, 31, kWheat);
        Build();
        soldier& u = Man(20.0f, 20.0f, 2);
        // The number after the point is the style of the leg that leads there.
        u.waypoints[0] = {{60.0f, 0.0f, 60.0f}, 1, {0, 0}};
        u.waypoints[1] = {{76.0f, 0.0f, 76.0f}, 2, {0, 0}};
        u.waypoint_count = 2;
        u.waypoint_index = 0;
        // waypoint_index names the next leg to start. The first call starts leg 0 with style 1 and
        // moves the index to 1, the second starts leg 1 with style 2, and the third finds none
        // left, clears the count and reports.
        u.on_move_finished(0);
        EXPECT_EQ(u.waypoint_index, 1);
        EXPECT_EQ(u.move_style, 1);
        EXPECT_EQ(u.report_sent, 0);
        u.on_move_finished(0);
        EXPECT_EQ(u.move_style, 2);
        u.on_move_finished(0);
        EXPECT_EQ(u.waypoint_count, 0);
        EXPECT_EQ(u.report_sent, 1);
        // Ending in the wheat, a standing man crouches.
        soldier& w = Man(76.0f, 76.0f, 2);
        w.clear_actions();
        w.on_move_finished(0);
        EXPECT_EQ(w.anim.stance, 1);
        // A halting unit, or one of an engaged group, does not report.
        soldier& h = Man(40.0f, 40.0f, 1);
        h.halting = 1;
        h.on_move_finished(0);
        EXPECT_EQ(h.report_sent, 0);
        // The end of a burst always reports.
        h.on_move_finished(1);
        EXPECT_EQ(h.report_sent, 1);
    });
}

TEST_F(Movement, HaltingEndsTheLegAndStoppingClearsTheQueues) {
    InGameBattle([&] {
        Build();
        soldier& u = Man(20.0f, 20.0f, 1);
        const float goal[3] = {60.0f, 0.0f, 20.0f};
        ASSERT_TRUE(u.plan_path_move(u.position, goal));
        // Kept aside so that the reservation can be checked on the old goal cell after the halt,
        // whatever goal_cell then holds.
        const int goal_cell = u.goal_cell;
        // Set to reverse by hand, so that the check shows the halt turning it back to forward.
        u.anim.path_direction = -1;
        u.halt_movement();
        EXPECT_EQ(u.path.spline, nullptr);
        EXPECT_EQ(u.anim.path_direction, 1);
        EXPECT_EQ(u.report_sent, 1) << "no group holds it back";
        EXPECT_EQ(u.halting, 0);
        EXPECT_FALSE(g_map_grid->words[size_t(goal_cell)] & cell_bits::kReserved);
        // Stopping: nothing without a path; else the queues go and REST comes.
        u.waypoint_count = 3;
        u.add_action(UNIT_ACT_FIRE, -1, 0, 0);
        u.stop_moving();
        // The waypoints go even without a path; it is the action queue that then stays as it was,
        // with FIRE still in front.
        EXPECT_EQ(u.waypoint_count, 0);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_FIRE);
        // With a path in place the same call takes its other branch and clears the queues as well.
        ASSERT_TRUE(u.plan_path_move(u.position, goal));
        u.queue_schedule(2, 500);
        u.stop_moving();
        EXPECT_EQ(u.path.spline, nullptr);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_REST);
        EXPECT_EQ(u.actions[1].code, UNIT_ACT_GROUP);
        EXPECT_EQ(u.schedule_queue[0].schedule, -1);
        EXPECT_FLOAT_EQ(u.move_goal[0], u.position[0]) << "its goal is where it stands";
    });
}

TEST_F(Movement, ABlockedNextCellReplansOrMovesTheGoalAndHalts) {
    InGameBattle([&] {
        Build();
        soldier& u = Man(20.0f, 51.25f, 1);
        const float goal[3] = {60.0f, 0.0f, 51.25f};
        ASSERT_TRUE(u.plan_path_move(u.position, goal));
        // Free but not enterable from here: plan again (still on its way).
        const path_cell next = u.path.cells[1];
        u.handle_blocked_step(Cell(next.column, next.row));
        EXPECT_NE(u.path.spline, nullptr);
        // Burning: a new goal near the old one, and the unit halts.
        g_map_grid->word(next.column, next.row) |= cell_bits::kBurning;
        const float old_goal = u.move_goal[0];
        u.handle_blocked_step(Cell(next.column, next.row));
        EXPECT_EQ(u.path.spline, nullptr) << "halted";
        EXPECT_NE(u.move_goal[0], old_goal);
        // The new goal stays within 20 units, eight cells, of the old one in x.
        EXPECT_LE(std::fabs(u.move_goal[0] - old_goal), 20.0f);
    });
}

TEST_F(Movement, AUnitOnAnothersCellStepsAsideWhenChecked) {
    InGameBattle([&] {
        Build();
        soldier& owner = Man(50.5f, 50.5f, 1);
        soldier& u = Man(20.0f, 20.0f, 2);
        // Put u on the owner's cell without registering it there.
        LeaveCell(u.occupied_cell, u);
        // Written straight into the position, since set_position would register the unit in the
        // cell. 51 / 2.5 = 20.4 lies in the owner's cell (20, 20).
        u.position[0] = u.position[2] = 51.0f;
        u.current_cell = owner.current_cell;
        u.cell_check = 1;
        // The queue must be empty, because a unit already about to move is left alone.
        u.clear_actions();
        u.check_cell();
        EXPECT_EQ(u.halting, 1);
        // The check does not shift the unit itself: it queues a move, whose goal must lie in
        // another cell.
        EXPECT_GE(u.find_action(UNIT_ACT_MOVE_AVG), 0);
        EXPECT_EQ(u.move_style, 0) << "standing: style 0";
        EXPECT_NE(CellIndexAt(u.move_goal), owner.current_cell);
        // The owner itself, or a unit about to move, is left alone.
        owner.cell_check = 1;
        owner.clear_actions();
        owner.check_cell();
        // find_action gives -1 when the action is not in the queue.
        EXPECT_EQ(owner.find_action(UNIT_ACT_MOVE_AVG), -1);
    });
}

TEST_F(Movement, OnlyKindSevenMarksACellAndTheListHolds900) {
    InGameBattle([&] {
        Build();
        // Emptied first so that the mark below lands in entry 0, and again at the end so that no
        // marks are left behind.
        marked_cells().count = 0;
        // Any mark that is taken returns 1; kind 2 returns 0 and adds nothing, so the next one
        // still goes to entry 0.
        EXPECT_EQ(mark_grid_cell(Cell(3, 4), 2), 0);
        EXPECT_EQ(mark_grid_cell(Cell(3, 4), 7), 1);
        // The cell's centre is stored: (3, 4) gives x = 8.75 and z = 11.25.
        EXPECT_FLOAT_EQ(marked_cells().cells[0].x, 3.0f * 2.5f + 1.25f);
        EXPECT_FLOAT_EQ(marked_cells().cells[0].z, 4.0f * 2.5f + 1.25f);
        EXPECT_EQ(marked_cells().cells[0].kind, 7);
        // The same cell a thousand times: repeats are not merged, so the list fills up, and calls
        // beyond entry 900 are dropped without harm to the count.
        for (int i = 0; i < 1000; ++i) mark_grid_cell(Cell(1, 1), 7);
        EXPECT_EQ(marked_cells().count, 900);
        marked_cells().count = 0;
    });
}

// ---------------------------------------------------------------------------
// The engine sound

class EngineSound : public Movement {
protected:
    // The rig starts the kit itself.
    static void SetUpTestSuite() { UnitTables::SetUpTestSuite(); }
    // Empty to match the set-up above, which calls the UnitTables version directly and so passes
    // over anything the classes between would start.
    static void TearDownTestSuite() {}
    void SetUp() override {
        InGameBattle([&] {
            // Movement::SetUp enters InGameBattle itself, so the two calls nest. The fixture is
            // ready before the rig starts, and TearDown undoes them in reverse.
            Movement::SetUp();
            std::string error;
            ASSERT_TRUE(rig_.Start(64, 48, false, &error)) << error;
            SetEnvironmentCameraPosition(0.0f, 10.0f, 0.0f);
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            Movement::TearDown();
            rig_.Stop();
        });
    }
    worldtest::WorldRig rig_;
};

TEST_F(EngineSound, ADrivingVehicleNearTheCameraRunsItsEngineAndStopsItOutOfRange) {
    InGameBattle([&] {
        Build();
        AIOptionsC options;
        options.sound_on = 1;
        AIOptionsC* saved = g_options;
        // Points the global at a local object. It has to be put back before the lambda returns, so
        // the checks in between are EXPECTs, which do not leave early.
        g_options = &options;
        soldier& t = VehicleUnit(1501, 20.0f, 20.0f);
        At(t, 20.0f, 20.0f);
        // The range is 400 divided by the count plus one, so more vehicles mean a shorter range
        // for each.
        g_scenario->vehicle_count = 4;  // in range up to 400 / 5 = 80
        t.update_engine_sound();
        EXPECT_EQ(t.engine_sound_id, 605);
        // 30 stands for no running sound: it is the value the field takes below once the vehicle
        // is out of range.
        EXPECT_NE(t.engine_sound, 30);
        t.current_action = UNIT_ACT_MOVE_AVG;
        t.update_engine_sound();
        EXPECT_EQ(t.engine_sound_id, 604) << "one less while it moves";
        // 85 units along x alone is already beyond the range of 80.
        At(t, 85.0f, 20.0f);
        t.update_engine_sound();
        EXPECT_EQ(t.engine_sound, 30);
        EXPECT_EQ(t.engine_sound_id, 0);
        // Back in range: (75, 20) is about 78 from the camera at height 10. Only the immobilised
        // flag can then keep the engine silent.
        At(t, 75.0f, 20.0f);
        g_vehicles[t.vehicle_index]->immobilised = 1;
        t.update_engine_sound();
        EXPECT_EQ(t.engine_sound_id, 0) << "immobilised: silent";
        g_options = saved;
    });
}

}  // namespace
}  // namespace battletest
