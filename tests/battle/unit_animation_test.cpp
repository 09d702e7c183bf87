// Units animated tick by tick: clip timing at 50, 67 and 100 ms, blends and
// the folding of skipped transitions, the muzzle and the event frame, clip
// ends, the walk along a path spline, crowded cells and the vault over a low
// wall, vehicles (stored clips, turret, mounts, wheels, turning), skins and
// faces, and a clip that cannot load anything.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/movement.h"
#include "grid_fixture.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/spline.h"
#include "platform/mathf.h"
#include "unit_model_fixture.h"
#include "util/random_draws.h"
#include "util/small_utils.h"
#include "world/math_helpers.h"

namespace battletest {
namespace {

using Animation = UnitModels;

const int32_t* Record(const soldier& u) { return unit_anim::record(u.models->clip_id); }

TEST_F(Animation, ClipTimeFollowsTheTickAtEveryGameSpeed) {
    InGameBattle([&] {
        for (int ms : {50, 67, 100}) {
            SCOPED_TRACE(ms);
            unit_tick_ms() = ms;
            soldier& u = Infantry(1000, 2, 0);
            u.set_animation(41);  // STAND_REST, 30 frames, looping
            ASSERT_EQ(ClipNumber(u), 41);
            const float tick = float(ms) * 0.001f;
            float expected = 0.0f;
            for (int t = 0; t < 60; ++t) {
                const int frames_before = u.anim.frame_counter;
                u.animate(0.0f);
                expected += tick;
                EXPECT_EQ(u.anim.clip_time, expected);
                EXPECT_EQ(u.anim.frame_number, expected * 14.925373f);
                EXPECT_LE(u.anim.frame_counter - frames_before, 1);
            }
            // A looping clip never ends: nothing queued, the clip stays.
            EXPECT_GT(u.anim.clip_time, u.anim.clip_duration);
            EXPECT_EQ(ClipNumber(u), 41);
            EXPECT_EQ(u.actions[0].code, -1);
            // The hierarchy took the time, wrapped round the clip.
            EXPECT_NEAR(u.models->main().hierarchy->CurrentTime(), std::fmod(expected, u.anim.clip_duration), 1e-3f);
        }
        // After a second at 50 ms the frame number is 14.925373.
        unit_tick_ms() = 50;
        soldier& u = Infantry(1000, 2, 0);
        u.set_animation(41);
        for (int t = 0; t < 20; ++t) u.animate(0.0f);
        EXPECT_NEAR(u.anim.frame_number, 14.925373f, 1e-4f);
    });
}

TEST_F(Animation, DistanceWalkedDrivesMovingClips) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 2, 0);
        u.set_animation(19);  // WALK
        const float stride = unit_anim::stride(Record(u));
        ASSERT_GT(stride, 0.0f);
        for (int ms : {50, 100}) {
            unit_tick_ms() = ms;
            const float before = u.anim.clip_time;
            u.animate(0.75f);
            EXPECT_FLOAT_EQ(u.anim.clip_time - before, 0.75f / stride);
        }
        // A clip shorter than half a second counts a frame every tick.
        unit_tick_ms() = 67;
        soldier& s = Infantry(1000, 1, 0);
        s.set_animation(3);  // SLOW_TO_NEU, 8 frames
        ASSERT_LT(s.anim.clip_duration, 0.5f);
        for (int t = 1; t < 6; ++t) {
            s.animate(0.0f);
            EXPECT_EQ(s.anim.frame_counter, t);
        }
    });
}

TEST_F(Animation, SkippedTransitionsFoldIntoABlend) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 2, 0);
        u.set_animation(41);
        for (int t = 0; t < 5; ++t) u.animate(0.0f);
        // A clip request for SLOW_TO_NEU at the head is skipped: its wait and
        // the blend's go to the next entry, whose parameter takes the heading word.
        u.clear_actions();
        u.add_action(UNIT_ACT_GROUP, 3, -300, 0);
        u.actions[0].parameter = 1234;
        u.add_action(UNIT_ACT_FIRE, -1, 200, 0);
        u.set_animation(44);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_FIRE);
        EXPECT_EQ(u.actions[0].time, 200 - 300 + 560);
        EXPECT_EQ(u.actions[0].parameter, 1234);
        EXPECT_EQ(u.history[0].group, 3);
        EXPECT_FLOAT_EQ(u.anim.blend_remaining, 0.56f);
        // While it blends the clip time stands; then it runs again.
        int frozen = 0;
        while (u.anim.blend_remaining > 0.0f) {
            u.animate(0.0f);
            EXPECT_EQ(u.anim.clip_time, 0.0f);
            ++frozen;
        }
        EXPECT_EQ(frozen, 9);  // 0.56 s at 67 ms
        for (kit::Atomic* a : u.models->main().model->Atomics()) EXPECT_EQ(a->Hierarchy(), u.models->main().hierarchy);
        u.animate(0.0f);
        EXPECT_GT(u.anim.clip_time, 0.0f);

        // A turn that a move follows folds a rest request; 14, 18 and 24 fold
        // anything; other heads and other clips do not.
        struct Case {
            int clip;
            int head_code, head_group, second_code;
            bool folds;
        };
        const Case cases[] = {
            {5, UNIT_ACT_GROUP, 208, UNIT_ACT_MOVE_AVG, true},
            {5, UNIT_ACT_GROUP, 208, UNIT_ACT_FIRE, false},
            {14, UNIT_ACT_REST, -1, UNIT_ACT_MOVE_AVG, true},
            {10, UNIT_ACT_GROUP, 20, UNIT_ACT_REST, true},
            {10, UNIT_ACT_GROUP, 9, UNIT_ACT_REST, false},
        };
        soldier& w = Infantry(1000, 1, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.clip);
            w.set_animation(1);
            w.clear_actions();
            w.actions[0] = {c.head_code, c.head_group, 0, 0, 0, 0};
            w.actions[1] = {c.second_code, -1, 0, 0, 0, 0};
            w.set_animation(c.clip);
            EXPECT_EQ(w.anim.blend_remaining > 0.0f, c.folds);
        }
        // Vehicles never blend.
        soldier& tank = VehicleUnit(1501);
        tank.set_animation(208);
        tank.add_action(UNIT_ACT_GROUP, 3, 0, 0);
        tank.add_action(UNIT_ACT_REST, -1, 0, 0);
        tank.set_animation(9);
        EXPECT_EQ(tank.anim.blend_remaining, 0.0f);
        EXPECT_EQ(tank.actions[0].group, 3);
    });
}

TEST_F(Animation, TheMuzzleFlashesInTheEventWindowOncePerPass) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 2, 0);
        u.set_animation(44);  // STAND_FIRE: event frame 3, span 2, model field 1
        const int32_t* rec = Record(u);
        ASSERT_EQ(rec[anim_word::kModel], 1);
        const int event = rec[anim_word::kEventFrame], span = rec[anim_word::kEventSpan];
        int draws_in_window = 0;
        for (int t = 0; t < 11; ++t) {
            const int64_t before = g_random_draws.kit;
            u.animate(0.0f);
            const int n = int(u.anim.frame_number);
            const bool inside = n >= event && n < event + span;
            EXPECT_EQ(g_random_draws.kit - before, inside ? 1 : 0) << n;
            if (inside) {
                ++draws_in_window;
                EXPECT_GE(u.anim.muzzle_scale, 0.75f);
                EXPECT_LT(u.anim.muzzle_scale, 1.25f);
                // The muzzle node is scaled: its matrix shrinks or grows with it.
                const kit::Matrix& m = u.models->main().hierarchy->Matrices()[size_t(u.anim.muzzle_node)];
                EXPECT_NEAR(kit::Length(m.right), u.anim.muzzle_scale, 1e-3f);
            } else {
                EXPECT_EQ(u.anim.muzzle_scale, 0.0f);
            }
        }
        EXPECT_EQ(draws_in_window, span);
        // Clips without a muzzle (model field 0) never draw.
        soldier& r = Infantry(1000, 2, 0);
        r.set_animation(41);
        const int64_t before = g_random_draws.kit;
        for (int t = 0; t < 40; ++t) r.animate(0.0f);
        EXPECT_EQ(g_random_draws.kit, before);
        // A surrendered man's weapon is hidden.
        r.condition = kSurrendered;
        r.animate(0.0f);
        const kit::Matrix& w = r.models->main().hierarchy->Matrices()[size_t(r.anim.weapon_node)];
        EXPECT_EQ(kit::Length(w.right), 0.0f);
    });
}

TEST_F(Animation, TheVehicleGunFiresOnceAtItsEventFrame) {
    InGameBattle([&] {
        soldier& tank = VehicleUnit(1501);
        soldier& rider = Infantry(1013, 3, 0);
        rider.rider = 1;
        rider.vehicle_id = tank.vehicle_index;
        rider.fire_frame = 1;
        rider.firing = 1;
        rider.burst = 2;
        tank.set_animation(10);  // the tank's FIRE: a multiple of 10, event frame 2
        ASSERT_EQ(tank.anim.current_clip % 10, 0);
        int shots = 0;
        for (int t = 0; t < 12; ++t) {
            tank.animate(0.0f);
            const int before = rider.shot_counter;
            rider.check_fire_frame();
            rider.check_fire_frame();  // the same frame twice: one shot
            shots += rider.shot_counter != before;
        }
        // The shot went off once, and the flag with it.
        EXPECT_EQ(shots, 1);
        EXPECT_EQ(rider.shot_counter, 1);
        EXPECT_EQ(rider.fire_frame, 0);
        // The next shot reaches the burst's length: the count restarts, the
        // burst ends and the vehicle rests.
        rider.fire_frame = 1;
        tank.set_animation(9);
        tank.set_animation(10);
        tank.clear_actions();
        for (int t = 0; t < 12 && rider.fire_frame; ++t) {
            tank.animate(0.0f);
            rider.check_fire_frame();
        }
        EXPECT_EQ(rider.fire_frame, 0);
        EXPECT_EQ(rider.shot_counter, 0);
        EXPECT_EQ(tank.actions[0].code, UNIT_ACT_REST);
        EXPECT_EQ(tank.actions[0].time, 1000);
    });
}

TEST_F(Animation, ClipEndsReactByClip) {
    InGameBattle([&] {
        constexpr int kWalk = -2;  // a standing walk variant
        struct Case {
            const char* what;
            int clip, stance, action;
            int queued;        // action code queued, -1 none
            int queued_time;
            int next_clip;     // the clip number after the end, -1 unchanged
        };
        const Case cases[] = {
            {"a reload asks for the aim (kept as REST)", 6, 1, UNIT_ACT_RELOAD, UNIT_ACT_REST, 0, 1},
            {"a transition rests", 20, 2, UNIT_ACT_REST, UNIT_ACT_REST, 0, 1},
            {"aiming rests aimed (kept as REST)", 9, 1, UNIT_ACT_AIM, UNIT_ACT_REST, 0, 103},
            {"a turn while moving drops its follow-up", 5, 1, UNIT_ACT_MOVE_AVG, -1, 0, -1},
            {"a turn at rest plays its follow-up", 5, 1, UNIT_ACT_TURN, -1, 0, 1},
            {"out of the trench, walk on", 57, 2, UNIT_ACT_MOVE_AVG, UNIT_ACT_MOVE_AVG, 1, kWalk},
            {"a wound while moving walks on", 77, 2, UNIT_ACT_MOVE_AVG, UNIT_ACT_MOVE_AVG, 1, kWalk},
            {"a wound at rest rests", 77, 2, UNIT_ACT_REST, UNIT_ACT_REST, 0, -1},
            {"a death that is no death action changes nothing", 46, 2, UNIT_ACT_REST, -1, 0, -1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            soldier& u = Infantry(1000, c.stance, 0);
            u.current_action = c.action;
            u.set_animation(c.clip);
            u.clear_actions();
            unit_anim::clip_end(u);
            EXPECT_EQ(u.actions[0].code, c.queued);
            if (c.queued != -1) {
                EXPECT_EQ(u.actions[0].time, c.queued_time);
            }
            if (c.next_clip == kWalk) {
                EXPECT_TRUE(ClipNumber(u) == 19 || ClipNumber(u) == 140 || ClipNumber(u) == 141);
            } else {
                EXPECT_EQ(ClipNumber(u), c.next_clip == -1 ? c.clip : c.next_clip);
            }
        }
        // A death ends the unit's ticks at its clip's end.
        soldier& d = Infantry(1000, 2, 0);
        d.current_action = UNIT_ACT_DEATH;
        d.life_phase_target = 4;
        d.set_animation(clip_no::DEATH);
        EXPECT_EQ(ClipNumber(d), 46);
        for (int t = 0; t < 40; ++t) d.animate(0.0f);
        EXPECT_EQ(d.life_phase, 4);
        EXPECT_EQ(d.anim.play_rate_b, 0.0f);
        EXPECT_EQ(ClipNumber(d), 46);
        // A vault from prone goes back prone.
        soldier& v = Infantry(1000, 0, 0);
        v.anim.change_stance(v, 2);
        v.anim.insert_clip = 53;
        v.set_animation(clip_no::INSERT_ACTION);
        ASSERT_EQ(ClipNumber(v), 53);
        v.clear_actions();
        unit_anim::clip_end(v);
        EXPECT_EQ(v.anim.stance, 0);
        // A driving vehicle stops ticking at the end of its destroyed clip.
        soldier& tank = VehicleUnit(1501);
        tank.set_animation(clip_no::BAIL_OUT);
        ASSERT_EQ(ClipNumber(tank), 29);
        unit_anim::clip_end(tank);
        EXPECT_EQ(tank.life_phase, 3);
        // Fire: a vehicle rests twice; a man whose shot went off at the event
        // frame fires no second one at the clip's end, and his spent burst ends.
        tank.set_animation(10);
        tank.clear_actions();
        unit_anim::clip_end(tank);
        EXPECT_EQ(tank.actions[0].code, UNIT_ACT_REST);
        soldier& f = Infantry(1000, 2, 0);
        f.set_animation(44);
        f.clear_actions();
        f.current_action = UNIT_ACT_FIRE;
        f.firing = 1;
        f.shot_taken = 1;
        f.burst = 3;
        f.shot_counter = 3;
        unit_anim::clip_end(f);
        EXPECT_EQ(f.shot_counter, 0);
        EXPECT_EQ(f.shot_taken, 0);
        EXPECT_EQ(f.firing, 0);
        EXPECT_EQ(f.fire_delay, 3000);
        EXPECT_EQ(f.actions[0].code, UNIT_ACT_REST);  // REST_AIM is kept as REST
    });
}

TEST_F(Animation, TurningUnitsStopOnTheirHeading) {
    InGameBattle([&] {
        soldier& gun = VehicleUnit(1505);
        gun.set_animation(208);
        gun.current_action = UNIT_ACT_TURN;
        gun.heading = 6.0f;
        gun.desired_heading = 0.2f;  // the short way round, over 0
        gun.anim.turn_side = 0;
        int ticks = 0;
        while (!gun.anim.turn_passed && ticks < 200) {
            gun.animate(0.0f);
            ++ticks;
            EXPECT_GE(gun.heading, 0.0f);
            EXPECT_LT(gun.heading, 2.0f * hgm::kPiF);
        }
        EXPECT_EQ(gun.heading, 0.2f);
        EXPECT_NEAR(float(ticks), std::ceil((2.0f * hgm::kPiF - 6.0f + 0.2f) / (0.22439769f * 0.067f)), 1.0f);
        // Passed, the clip and the tick factor stand until the next clip.
        const float t = gun.anim.clip_time;
        gun.animate(0.0f);
        EXPECT_EQ(gun.anim.clip_time, t);
        EXPECT_EQ(gun.anim.tick_factor, 0.0f);
        gun.set_animation(9);
        EXPECT_EQ(gun.anim.turn_passed, 0);
        // Decreasing, across 0 the other way.
        soldier& u = Infantry(1000, 2, 0);
        u.set_animation(51);
        u.current_action = UNIT_ACT_TURN;
        u.heading = 0.1f;
        u.desired_heading = 5.9f;
        u.anim.turn_side = 1;
        for (int i = 0; i < 100 && !u.anim.turn_passed; ++i) u.animate(0.0f);
        EXPECT_EQ(u.heading, 5.9f);
        // A driving vehicle turns in place at its class's rate.
        soldier& tank = VehicleUnit(1501);
        tank.set_animation(208);
        tank.current_action = UNIT_ACT_TURN;
        tank.heading = 1.0f;
        tank.anim.turn_side = 1;
        tank.animate(0.0f);
        const float rate = row_float(g_vehicles[tank.vehicle_index]->class_row, vehicle_word_models::kTurnRate);
        EXPECT_FLOAT_EQ(tank.heading, 1.0f - 0.067f * rate * 0.017453292f);
        EXPECT_FLOAT_EQ(g_vehicles[tank.vehicle_index]->model.hull_step, -0.067f * rate * 0.017453292f);
    });
}

TEST_F(Animation, UnitsWalkAlongTheirPathSpline) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 2, 0);
        u.set_animation(19);
        u.current_action = UNIT_ACT_MOVE_AVG;
        u.path.spline = kit::Spline::Create({{50, 0, 50}, {55, 0, 50}, {60, 0, 50}});
        u.path.length = 10.0f;
        u.path.covered = 0.001f;
        u.anim.path_direction = 1;
        float last_x = u.position[0];
        int ticks = 0;
        while (u.path.spline && ticks < 100) {
            Tick(u, 0.5f);
            ++ticks;
            if (!u.path.spline) break;
            EXPECT_GT(u.position[0], last_x);
            EXPECT_NEAR(u.position[2], 50.0f, 1e-3f);
            EXPECT_NEAR(u.heading, hgm::kPiF * 0.5f, 1e-3f);  // facing +x
            // The model stands where the spline puts it.
            kit::Matrix placed;
            PlaceOnSpline(&placed, u.path.spline.get(), u.path.covered);
            EXPECT_NEAR(placed.pos.x, u.position[0], 1e-4f);
            last_x = u.position[0];
        }
        // Twenty steps of a twentieth: at the end it stands where it was last
        // placed, near the last point, and halts.
        EXPECT_EQ(ticks, 20);
        EXPECT_NEAR(u.position[0], 60.0f, 0.01f);
        EXPECT_EQ(u.anim.path_direction, 1);
        // Without a spline or a matrix nothing is placed.
        kit::Matrix m;
        m.pos = {1, 2, 3};
        EXPECT_EQ(PlaceOnSpline(&m, nullptr, 0.5f), 0);
        EXPECT_EQ(m.pos, (kit::V3d{1, 2, 3}));
    });
}

// A flat grid round the units, a low wall one cell ahead of (50, 50) on x.
class Ground : public UnitModels {
protected:
    void SetUp() override {
        InGameBattle([&] {
            UnitModels::SetUp();
            grid_ = gridtest::FlatGrid(48);
            saved_ = g_map_grid;
            g_map_grid = &grid_->grid();
            for (int k = 0; k < terrain_kind_table->count && low_ < 0; ++k) {
                const int32_t* r = terrain_kind_table->rows[k];
                if ((r[terrain_word::kFlags] & 4) && r[terrain_word::kHeightClass] < 13) low_ = k;
            }
            ASSERT_GE(low_, 0);
            uint32_t& w = g_map_grid->word(21, 20);
            w = (w & ~cell_bits::kTypeMask) | uint32_t(low_);
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            g_map_grid = saved_;
            UnitModels::TearDown();
        });
    }
    // A unit at (50, 50) facing +x, its path along x over the wall's cell.
    soldier& Walker(int stance) {
        soldier& u = Infantry(1000, stance, 0);
        u.set_animation(19);
        const float at[3] = {50.0f, 0.0f, 50.0f};
        u.set_position(at, hgm::kPiF * 0.5f);
        Updateable::UpdateAll(0.067f, 0);
        u.current_action = UNIT_ACT_MOVE_AVG;
        u.path.spline = kit::Spline::Create({{50, 0, 50}, {55, 0, 50}, {60, 0, 50}});
        u.path.length = 10.0f;
        u.path.covered = 0.001f;
        u.path.cells = {{21, 20, 4}, {22, 20, 4}, {23, 20, 4}};
        u.anim.path_direction = 1;
        return u;
    }
    std::unique_ptr<OwnedMapGrid> grid_;
    MapGrid* saved_ = nullptr;
    int low_ = -1;
};

TEST_F(Ground, LowObstacleCells) {
    InGameBattle([&] {
        EXPECT_TRUE(is_low_obstacle_cell(g_map_grid->index(21, 20)));
        EXPECT_FALSE(is_low_obstacle_cell(g_map_grid->index(22, 20)));
        EXPECT_FALSE(is_low_obstacle_cell(-1));
        EXPECT_FALSE(is_low_obstacle_cell(int(g_map_grid->words.size())));
    });
}

TEST_F(Ground, CrowdedCellsSlowAUnitDown) {
    InGameBattle([&] {
        soldier& u = Walker(1);
        u.anim.speed_scale = u.anim.max_speed_scale = 1.0f;
        g_map_grid->word(21, 20) |= cell_bits::kOccupied;
        g_map_grid->word(22, 20) |= cell_bits::kOccupied;
        unit_anim::check_crowding(u);
        EXPECT_FLOAT_EQ(u.anim.speed_scale, 0.8f * 0.95f);
        for (int i = 0; i < 10; ++i) unit_anim::check_crowding(u);
        EXPECT_FLOAT_EQ(u.anim.speed_scale, 0.2f);
        g_map_grid->word(21, 20) &= ~cell_bits::kOccupied;
        g_map_grid->word(22, 20) &= ~cell_bits::kOccupied;
        unit_anim::check_crowding(u);
        EXPECT_FLOAT_EQ(u.anim.speed_scale, 0.22f);
        for (int i = 0; i < 30; ++i) unit_anim::check_crowding(u);
        EXPECT_FLOAT_EQ(u.anim.speed_scale, 1.0f);
    });
}

TEST_F(Ground, AUnitVaultsALowWall) {
    InGameBattle([&] {
        soldier& u = Walker(1);
        // The wall: a model two units ahead.
        ClumpWrapperClass wall;
        ASSERT_EQ(wall.Load("models\\22001.dff"), 1);
        wall.SetPosition({52.0f, 0.0f, 50.0f});
        wall.ApplyPlacement();
        bool vaulted = false;
        for (int t = 0; t < 120 && u.path.spline; ++t) {
            Tick(u, 0.2f);
            vaulted = vaulted || ClipNumber(u) == clip_no::OVER_WALL;
            if (t == 0) {
                // Stood up, the transition and the vault queued.
                EXPECT_EQ(u.anim.stance, 2);
                EXPECT_EQ(u.anim.insert_clip, 53);
                EXPECT_NE(u.find_action_group(clip_no::INSERT_ACTION), -1);
            }
        }
        EXPECT_TRUE(vaulted);
        // Without a wall ahead nothing happens; its own models are no wall.
        soldier& alone = Walker(1);
        wall.Unload();
        Tick(alone, 0.2f);
        EXPECT_EQ(alone.anim.stance, 1);
        EXPECT_EQ(alone.find_action_group(clip_no::INSERT_ACTION), -1);
    });
}

TEST_F(Animation, VehiclesPlayStoredClipsAndTurnTheirGuns) {
    InGameBattle([&] {
        soldier& tank = VehicleUnit(1501);
        vehicle& v = *g_vehicles[tank.vehicle_index];
        tank.set_animation(208);
        ASSERT_NE(tank.models->instance(), nullptr);
        const int base = Base(tank);
        EXPECT_EQ(tank.models->clip_id, base + 1);
        // The model's roles: a turret with its gun, wheels, the hidden box.
        ASSERT_NE(v.model.roles.turret, nullptr);
        EXPECT_GE(v.model.roles.wheels.size(), 4u);
        ASSERT_NE(v.model.roles.special_2000, nullptr);
        EXPECT_EQ(v.model.roles.special_2000->Flags(), 0u);
        EXPECT_EQ(tank.models->instance()->PartCount(), 1);  // the box alone
        EXPECT_EQ(v.model.mounts[4].rate, float(v.class_row[vehicle_word_models::kMountRates + 4]));
        // Immobilised it plays its stored clip, except its death; destroyed the other one.
        v.immobilised = 1;
        tank.set_animation(9);
        EXPECT_EQ(tank.models->clip_id, base + 28);
        tank.set_animation(211);
        EXPECT_EQ(tank.models->clip_id, base + 12);
        v.destroyed = 1;
        tank.set_animation(1);
        EXPECT_EQ(tank.models->clip_id, base + 29);
        v.immobilised = v.destroyed = 0;
        tank.set_animation(9);
        Updateable::UpdateAll(0.067f, 0);

        // The turret turns the short way and comes to rest on its target.
        v.model.turret_target = 1.0f;
        int turning = 0;
        for (int t = 0; t < 200; ++t) {
            tank.animate(0.0f);
            turning += v.model.turret_step != 0.0f;
        }
        const float step = 0.067f * v.model.mounts[4].rate;
        EXPECT_NEAR(float(turning), std::ceil(1.0f * 57.29578f / step), 1.0f);
        EXPECT_NEAR(v.model.turret_angle * hgm::kPiF / 180.0f + tank.heading, 1.0f, 0.01f);
        // Within 0.01 it does not move and reports no step.
        const float angle = v.model.turret_angle;
        tank.animate(0.0f);
        EXPECT_EQ(v.model.turret_step, 0.0f);
        EXPECT_EQ(v.model.turret_angle, angle);
        // The hull gun turns to a target inside its arc and clears it.
        run_time_mount& hull = v.model.mounts[0];
        ASSERT_NE(hull.frame, nullptr);
        hull.target = 0.1f;
        for (int t = 0; t < 100 && hull.target != 0.0f; ++t) {
            tank.animate(0.0f);
            Updateable::UpdateAll(0.067f, 0);
        }
        EXPECT_EQ(hull.target, 0.0f);
        EXPECT_GT(hull.angle, 0.0f);
        EXPECT_LE(hull.angle, float(hull.limits[1]));
        // Outside the arc it holds.
        hull.target = 2.0f;
        const float held = hull.angle;
        tank.animate(0.0f);
        EXPECT_EQ(hull.angle, held);
    });
}

// What a vehicle shows of itself: a driving vehicle its crew and the open
// hatch while its hatches are open or its unit is down, never its two
// collision boxes; class 12018 leaves its crew to its clips; a gun hides its
// crew once destroyed. Only drawn units change; the battle state does not.
TEST_F(Animation, VehiclesShowTheirExtraPartsByHatchesAndWrecks) {
    InGameBattle([&] {
        const int local_side = this_machine_side();
        set_this_machine_side(0);
        constexpr uint32_t kShown = kit::Atomic::kRender | kit::Atomic::kCollisionTest;
        constexpr uint32_t kNotShown = kit::Atomic::kCollisionTest;
        const struct {
            int vehicle_id;
            uint8_t opened_up;
            int life_phase;
            uint8_t destroyed;
            uint32_t extra;  // the flags of every extra atom afterwards
        } cases[] = {
            {1501, 1, 1, 0, kShown},     // a Sherman with its hatches open
            {1501, 0, 1, 0, kNotShown},  // closed down
            {1501, 0, 3, 0, kShown},     // its unit down: the crew shows whatever the hatches
            {1503, 0, 1, 0, kNotShown},  // the half-track's crew closes up too
            {12018, 0, 1, 0, kShown},    // left as the clip has them: all drawn
            {1505, 0, 1, 0, kShown},     // a gun keeps its crew and shield
            {1505, 1, 1, 1, kNotShown},  // until it is destroyed
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.vehicle_id);
            soldier& u = VehicleUnit(c.vehicle_id);
            u.side = 0;
            vehicle& v = *g_vehicles[u.vehicle_index];
            u.set_animation(208);
            ASSERT_NE(u.models->instance(), nullptr);
            const models::VehicleRoles& roles = v.model.roles;
            ASSERT_FALSE(roles.crew.empty());
            EXPECT_TRUE(v.can_open_up());
            v.opened_up = c.opened_up;
            u.life_phase = c.life_phase;
            v.destroyed = c.destroyed;
            const uint64_t before = hash_battle_state(BattleTurn{});
            u.update_visibility();
            EXPECT_EQ(u.shown, 1);
            for (kit::Atomic* a : roles.crew) EXPECT_EQ(a->Flags(), c.extra);
            if (u.kind == 2) {
                ASSERT_NE(roles.special_2000, nullptr);
                ASSERT_NE(roles.special_3000, nullptr);
                EXPECT_EQ(roles.special_2000->Flags(), 0u);
                EXPECT_EQ(roles.special_3000->Flags(), 0u);
            }
            EXPECT_EQ(hash_battle_state(BattleTurn{}), before);
            // A new clip keeps them as they are.
            u.set_animation(211);
            for (kit::Atomic* a : roles.crew) EXPECT_EQ(a->Flags(), c.extra);
        }
        // A tank lists its commander and the hatch lid; a light tank's crew is
        // only counted (class type 2), so it lists the lid alone.
        soldier& sherman = VehicleUnit(1501);
        sherman.set_animation(208);
        EXPECT_EQ(g_vehicles[sherman.vehicle_index]->model.roles.crew.size(), 2u);
        soldier& stuart = VehicleUnit(1500);
        stuart.set_animation(208);
        const models::VehicleRoles& light = g_vehicles[stuart.vehicle_index]->model.roles;
        EXPECT_EQ(light.crew.size(), 1u);
        EXPECT_EQ(light.crew_counted, 1);
        set_this_machine_side(local_side);
    });
}

// A model that lists more than 100 extra atoms keeps the first 100.
TEST_F(Animation, ExtraAtomsPastAHundredAreRefused) {
    InGameBattle([&] {
        vehicle_model m;
        std::vector<kit::Atomic*> made;
        for (int i = 0; i < 101; ++i) made.push_back(kit::Atomic::Create());
        m.roles.crew = made;
        const int32_t row[kVehicleWords] = {};
        m.take_roles(row);
        ASSERT_EQ(m.roles.crew.size(), 100u);
        EXPECT_EQ(m.roles.crew.back(), made[99]);
        for (kit::Atomic* a : made) a->Destroy();
    });
}

TEST_F(Animation, WheelsRollAndFactorsByVehicleType) {
    InGameBattle([&] {
        soldier& tank = VehicleUnit(1501);
        tank.set_animation(208);
        vehicle& v = *g_vehicles[tank.vehicle_index];
        ASSERT_FALSE(v.model.roles.wheels.empty());
        models::VehicleWheel& w = v.model.roles.wheels[0];
        w.roll_length = 3.0f;
        w.angle = 0.0f;
        rotate_wheels(tank, 1.5f);
        EXPECT_FLOAT_EQ(w.angle, 180.0f);
        w.angle = 300.0f;
        rotate_wheels(tank, 1.0f);
        EXPECT_FLOAT_EQ(w.angle, 61.0f);  // past 359: |359 - 420|
        // A full-circle mount past 360 goes on at 1.
        run_time_mount& m = v.model.mounts[4];
        m.angle = 359.0f;
        m.limits[0] = 360;
        for (int type : {3, 4, 5, 6, 1, 9}) {
            v.class_row[vehicle_word_models::kClassType] = type;
            float value = 2.0f;
            const float factor = tank.vehicle_type_factor(value);
            const float expected = type == 3 ? 0.1f : type == 4 ? 0.4f : type == 5 ? 0.95f : 1.0f;
            EXPECT_EQ(factor, expected) << type;
            EXPECT_EQ(value, 2.0f * expected);
        }
    });
}

TEST_F(Animation, SkinsByGroupTypeOrInTurnAndTheFace) {
    InGameBattle([&] {
        full_group& g = Group(101, 0);
        soldier* u = nullptr;
        g.for_each_unit([&](soldier& s) {
            if (!u) u = &s;
        });
        ASSERT_NE(u, nullptr);
        u->anim.face = 12;
        const int model = u->class_record[unit_word::kClassValues];
        const int skin = group_type_table->rows[g.type_row][group_word::kSkin] % 1000;
        g_scenario->special_load = 1;
        models::MemoryBlock image;
        ASSERT_TRUE(load_unit_dff_image(model, *u, &image, 0));
        const std::string bytes(image.bytes.begin(), image.bytes.end());
        EXPECT_NE(bytes.find("us_skin_expor" + std::to_string(skin).substr(0, 1)), std::string::npos);
        EXPECT_NE(bytes.find("Hg_face_expor12"), std::string::npos);
        EXPECT_EQ(image.bytes.size(), models::ModelFileBytes(models::RewriteModelPath(model, 0))->size() + 20);
        // Without VESKLOAD the skins go in turn; a variant-9 read moves the turn on.
        g_scenario->special_load = 0;
        unit_skin_counter() = 2;
        ASSERT_TRUE(load_unit_dff_image(model, *u, &image, 0));
        EXPECT_NE(std::string(image.bytes.begin(), image.bytes.end()).find("us_skin_expor2"), std::string::npos);
        // The turn moves on after a read of variant 9, which the data set has not.
        EXPECT_FALSE(load_unit_dff_image(model, *u, &image, 9));
        EXPECT_EQ(unit_skin_counter(), 2);
        unit_skin_counter() = 0;
        EXPECT_FALSE(load_unit_dff_image(99999, *u, &image, 0));
        EXPECT_TRUE(image.bytes.empty());
    });
}

TEST_F(Animation, AClipNothingLoadsForShowsTheBox) {
    InGameBattle([&] {
        const std::string empty = ScratchDir();
        platform::SetDataFolder(empty);
        setenv("HEDGEROW_NO_DIALOGS", "1", 1);
        soldier& u = Infantry(1000, 2, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(u.set_animation(41), 41);
        const std::string box = testing::internal::GetCapturedStderr();
        platform::SetDataFolder(DataDir());
        EXPECT_NE(box.find("Load Anim Error"), std::string::npos) << box;
        EXPECT_NE(box.find("Couldn't load anim: which_anim = 41   "), std::string::npos) << box;
        EXPECT_EQ(u.anim.current_clip, -1);
        EXPECT_GE(models::FallbackCount(), 1);
    });
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

using ModelFiles = UnitModels;

TEST_F(ModelFiles, InfantryModelsTakeTheirDetailLevels) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 2, 0);
        u.set_animation(41);
        kit::Clump* model = u.models->instance()->GetClump();
        ASSERT_EQ(model->CountAtomics(), 1);
        kit::Atomic* a = model->Atomics()[0];
        const kit::LevelOfDetail* lod = a->Lod();
        ASSERT_NE(lod, nullptr);
        EXPECT_FLOAT_EQ(lod->scale, 1.0f / 110.0f);
        // Levels 0 and 1 the model itself; 2-3, 4-5 and 6-8 the "n", "p" and "r"
        // files; level 9 names a file level the nine levels never reach.
        EXPECT_EQ(lod->geometry[0], a->GetGeometry());
        EXPECT_EQ(lod->geometry[1], a->GetGeometry());
        for (int l : {2, 4, 6}) {
            ASSERT_NE(lod->geometry[size_t(l)], nullptr) << l;
            EXPECT_NE(lod->geometry[size_t(l)], a->GetGeometry()) << l;
            EXPECT_EQ(lod->geometry[size_t(l) + 1], lod->geometry[size_t(l)]) << l;
        }
        EXPECT_EQ(lod->geometry[8], lod->geometry[6]);
        EXPECT_EQ(lod->geometry[9], nullptr);
        // Coarser levels have fewer triangles.
        EXPECT_LT(lod->geometry[6]->NumTriangles(), lod->geometry[2]->NumTriangles());
        EXPECT_LT(lod->geometry[2]->NumTriangles(), a->GetGeometry()->NumTriangles());
        // The model's frames stand where the model stands.
        const float at[3] = {12.0f, 3.0f, -4.0f};
        u.set_position(at, 0.0f);
        Updateable::UpdateAll(0.067f, 0);
        float p[3] = {0, 0, 0};
        ASSERT_TRUE(model_frame_position(p, model, 0));
        EXPECT_FLOAT_EQ(p[0], 12.0f);
        EXPECT_FLOAT_EQ(p[1], 3.0f);
        EXPECT_FLOAT_EQ(p[2], -4.0f);
        EXPECT_FALSE(model_frame_position(p, model, 1000));
        EXPECT_FALSE(model_frame_position(p, nullptr, 0));
    });
}

TEST_F(ModelFiles, WeaponClassesOutsideTheSetsTakeTheDefaultClip) {
    InGameBattle([&] {
        for (int wc : {13, 30, -2}) {
            SCOPED_TRACE(wc);
            models::ResetFallbacks();
            soldier& u = Infantry(1000, 2, wc);
            u.set_animation(41);
            ASSERT_NE(u.models->instance(), nullptr);
            EXPECT_EQ(u.models->main().clip, models::SharedClip(models::DefaultClipPath(false)));
            EXPECT_EQ(models::FallbackCount(), 1);
            // The timing runs on the default clip.
            u.animate(0.0f);
            EXPECT_GT(u.anim.clip_time, 0.0f);
        }
    });
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

using Switching = UnitModels;

TEST_F(Switching, AStanceChangePlaysItsTransitionThenRests) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.set_animation(clip_no::RANDOM_REST);
        Tick(u);
        u.anim.change_stance(u, 0);
        std::vector<int> clips;
        for (int t = 0; t < 30; ++t) {
            Tick(u);
            if (clips.empty() || clips.back() != ClipNumber(u)) clips.push_back(ClipNumber(u));
        }
        // CROUCH_TO_PRONE, its follow-up PRONE_REST1, and the prone rest the
        // REST action chooses once its 750 ms are out (a variant of the family).
        ASSERT_GE(clips.size(), 2u);
        EXPECT_EQ(clips[0], 21);
        const int last = clips.back();
        EXPECT_TRUE(last == 22 || (last >= 133 && last <= 137)) << last;
        EXPECT_EQ(u.current_action, UNIT_ACT_REST);
        EXPECT_EQ(u.anim.next_group_direct, 0);
    });
}

TEST_F(Switching, ModelsChangeSlotsAndBringTheirAttachedModel) {
    InGameBattle([&] {
        soldier& u = Infantry(1004, 1, 5);  // a machine gunner
        u.set_animation(41);
        const int first_slot = u.models->current;
        ClumpWrapperClass* first = u.models->instance();
        ASSERT_NE(first, nullptr);
        // The same clip again does nothing; another clip keeps the model.
        kit::Clump* model = first->GetClump();
        u.set_animation(41);
        u.set_animation(47);
        EXPECT_EQ(u.models->current, first_slot);
        EXPECT_EQ(u.models->instance()->GetClump(), model);
        // Moving he carries the gun on its tripod: the attached model with its "b" clip.
        u.set_animation(clip_no::OPEN_SLOT_1);
        const unit_model_slot& attached = u.models->slots[unit_models::kAttached];
        ASSERT_NE(attached.model, nullptr);
        EXPECT_EQ(attached.clip, models::SharedClip("models\\sub\\514b.anm"));
        EXPECT_EQ(u.models->instance()->GetClump(), model);
        // Resting it goes again.
        u.set_animation(41);
        EXPECT_EQ(u.models->slots[unit_models::kAttached].model, nullptr);
        // Another model loads into the other slot and empties this one.
        u.class_record[unit_word::kClassValues] = 1002;
        u.set_animation(47);
        EXPECT_EQ(u.models->current, 1 - first_slot);
        EXPECT_EQ(u.models->slots[first_slot].model, nullptr);
        EXPECT_EQ(u.models->model_id, 1002);
        EXPECT_EQ(models::FallbackCount(), 0);
    });
}

}  // namespace
}  // namespace battletest
