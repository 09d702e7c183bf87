// The battle's smoke clouds and fires: their launches, draws and marks
// (with a reach that records what they touch), their walk in a lane of its
// own, and a ground fire stepped by the battle alone, burning its cells and
// the man in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/combat_local.h"
#include "battle/fires.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/weapons.h"
#include "battle/wounds.h"
#include "recording_link.h"
#include "side_by_side.h"
#include "util/random_draws.h"

namespace battletest {
namespace {

constexpr float kTick = 1.0f / 15.0f;

// Every call the fires make becomes a line of text.
class RecordingReach : public FireReach, public worldtest::CallLog {
public:
    void AddSmokeMarks(const KitV3d& p, float r) override { Log("smoke+ %s %.9g", P(p).c_str(), r); }
    void ClearSmokeMarks(const KitV3d& p, int r) override { Log("smoke- %s %d", P(p).c_str(), r); }
    void MarkFireCells(const KitV3d& p, float r, bool on) override { Log("fire%c %s %.9g", on ? '+' : '-', P(p).c_str(), r); }
    void DamageBuildingAt(const KitV3d& p, float damage, bool fire) override {
        Log("building %s %.9g %d", P(p).c_str(), damage, fire ? 1 : 0);
    }
    void ApplyFireDamage(const KitV3d& p, float r) override { Log("burn %s %.9g", P(p).c_str(), r); }
};

class Fires : public testing::Test {
protected:
    void SetUp() override {
        seed_random_draws(1);
        fires_.SetReach(&reach_);
    }
    void Tick(float seconds = kTick) { fires_.Step(seconds); }

    RecordingReach reach_;
    BattleFires fires_;
};

TEST_F(Fires, EightPuffsOverSixSecondsLaunchOnlyPastTheInterval) {
    const int slot = fires_.AddSmoke(8, 10, 0, 10, 6.0f, 8, 1, 2, smoke::kBrown);
    const SmokeEmitter& e = fires_.Emitter(slot);
    EXPECT_EQ(e.interval, 0.75f);
    for (int q = 1; q <= 3; ++q) {
        Tick(0.25f);
        EXPECT_EQ(e.alive, 0) << q;  // at 0.75 s the clock equals the interval
    }
    const int64_t draws = g_random_draws.first;
    Tick(0.25f);
    EXPECT_EQ(e.alive, 1);
    EXPECT_EQ(e.launches, 7);
    EXPECT_EQ(g_random_draws.first - draws, 3);  // place, frame, clock
}

TEST_F(Fires, PuffsLaunchByKind) {
    struct Row {
        int kind;
        float rise;  // of the launch point
        int frames;
    };
    for (const Row& r : {Row{0, 0.5f, 8}, Row{1, 0.0f, 16}, Row{2, 0.5f, 8}, Row{4, 0.5f, 16}}) {
        seed_random_draws(1);
        const int slot = fires_.AddSmoke(1, 10, 3, 10, 1.0f, 1, 1, 2, r.kind);
        Tick(1.5f);
        const SmokePuff& p = fires_.Emitter(slot).puffs[0];
        ASSERT_EQ(p.idle, 0) << r.kind;
        // Seed 1: 41, 18467, 6334 -- x + 0.82, frame 18467 % frames, clock 0.34 steps.
        EXPECT_NEAR(p.position.x, 10.0f + 0.82f, 1e-5f) << r.kind;
        EXPECT_EQ(p.frame, 18467 % r.frames) << r.kind;
        EXPECT_EQ(p.jump, p.frame);
        EXPECT_EQ(p.position.y, 3.0f + r.rise);
        fires_.RemoveSmoke(slot);
    }
}

TEST_F(Fires, AFireStartsWithItsDamageAndMarksAndDamagesTheBuildingAgainEachLaunch) {
    const int slot = fires_.AddSmoke(2, 10, 0, 10, 2.0f, 2, 1, 3, smoke::kFire);
    EXPECT_EQ(reach_.Take(), (std::vector<std::string>{"building (10,0,10) 3 1", "burn (10,0,10) 3", "fire+ (10,0,10) 3",
                                                      "smoke+ (10,0,10) 3"}));
    const int64_t draws = g_random_draws.first;
    Tick(1.01f);
    EXPECT_EQ(g_random_draws.first - draws, 1);  // the frame only
    EXPECT_EQ(reach_.Take(), (std::vector<std::string>{"building (10,0,10) 3 1"}));
    const SmokePuff& p = fires_.Emitter(slot).puffs[0];
    EXPECT_EQ(p.anchor, (KitV3d{10, 0, 10}));
    EXPECT_EQ(p.drift, smoke::kFireDrift);
    EXPECT_EQ(p.frame_clock, 0.0f);
}

TEST_F(Fires, AFireJumpsToARandomFrameAtItsMark) {
    const int slot = fires_.AddSmoke(1, 10, 0, 10, 100.0f, 1, 1, 3, smoke::kFire);
    Tick(100.0f + 1e-3f);  // launched
    SmokePuff& p = fires_.Emitter(slot).puffs[0];
    ASSERT_EQ(p.idle, 0);
    p.frame = 4;
    p.jump = 6;
    p.frame_clock = 0.0f;
    int64_t draws = g_random_draws.first;
    Tick(kTick);
    EXPECT_EQ(p.frame, 5);
    EXPECT_EQ(g_random_draws.first, draws);
    Tick(kTick);
    EXPECT_EQ(g_random_draws.first, draws + 1);
    EXPECT_EQ(p.frame, p.jump);
    // And wraps at 16.
    p.frame = 15;
    p.jump = 3;
    draws = g_random_draws.first;
    Tick(kTick);
    EXPECT_EQ(p.frame, 0);
    EXPECT_EQ(g_random_draws.first, draws);
}

TEST_F(Fires, PuffsGoBackAndForthThroughTheirFrames) {
    const int slot = fires_.AddSmoke(1, 10, 0, 10, 100.0f, 1, 1, 3, smoke::kWhite);
    Tick(100.0f + 1e-3f);
    SmokePuff& p = fires_.Emitter(slot).puffs[0];
    p.frame = 15;
    p.frame_clock = 0.0f;
    Tick(kTick);
    EXPECT_EQ(p.frame, -14);  // drawn as frame 14
}

TEST_F(Fires, BrownSmokeDriftsFasterTheHigherItRisesUpToSixty) {
    const int slot = fires_.AddSmoke(1, 10, 0, 10, 1000.0f, 1, 1, 3, smoke::kBrown);
    Tick(1000.0f + 1e-3f);
    SmokePuff& p = fires_.Emitter(slot).puffs[0];
    struct Row {
        float y;
        float drift;  // units a second
    };
    for (const Row& r : {Row{-0.35f * kTick, 0.0f}, Row{60.0f, 0.84f}, Row{200.0f, 0.84f}}) {
        p.position = {0, r.y, 0};
        Tick(kTick);
        EXPECT_NEAR(p.position.x / kTick, r.drift, 1e-4f) << r.y;
        EXPECT_NEAR(p.position.y - r.y, 0.35f * kTick, 1e-5f);
    }
}

TEST_F(Fires, TheSmokeMarksAreTheUnionOfTheActiveCloudsAfterEveryChange) {
    const int a = fires_.AddSmoke(4, 10, 0, 10, 2.0f, 4, 1, 5.5f, smoke::kBrown);
    EXPECT_EQ(reach_.Take(), (std::vector<std::string>{"smoke+ (10,0,10) 5"}));
    const int b = fires_.AddSmoke(4, 20, 0, 20, 2.0f, 4, 1, 3, smoke::kWhite);
    EXPECT_EQ(reach_.Take(), (std::vector<std::string>{"smoke- (10,0,10) 5", "smoke+ (10,0,10) 5", "smoke+ (20,0,20) 3"}));
    fires_.RemoveSmoke(a);
    EXPECT_EQ(reach_.Take(), (std::vector<std::string>{"smoke- (10,0,10) 5", "smoke- (20,0,20) 3", "smoke+ (20,0,20) 3"}));
    fires_.RemoveSmoke(-1);  // only puts the marks back
    EXPECT_EQ(reach_.Take(), (std::vector<std::string>{"smoke- (20,0,20) 3", "smoke+ (20,0,20) 3"}));
    EXPECT_EQ(fires_.ActiveCount(), 1);
    (void)b;
}

TEST_F(Fires, AStoppedFireReMarksTheFiresThatRemain) {
    const int a = fires_.AddSmoke(4, 10, 0, 10, 2.0f, 4, 1, 5, smoke::kFire);
    fires_.AddSmoke(4, 12, 0, 10, 2.0f, 4, 1, 5, smoke::kFire);
    reach_.Take();
    fires_.RemoveSmoke(a);
    EXPECT_EQ(reach_.Take(), (std::vector<std::string>{"smoke- (10,0,10) 5", "smoke- (12,0,10) 5", "fire- (10,0,10) 5",
                                                      "fire+ (12,0,10) 5", "smoke+ (12,0,10) 5"}));
}

TEST_F(Fires, TheTwentySixthCloudRestartsSlotZero) {
    for (int i = 0; i < smoke::kPool; ++i)
        EXPECT_EQ(fires_.AddSmoke(2, float(i), 0, 0, 1.0f, 2, 1, 2, i == 0 ? smoke::kFire : smoke::kBrown), i);
    reach_.Take();
    EXPECT_EQ(fires_.AddSmoke(3, -10, 0, 0, 1.0f, 3, 1, 2, smoke::kWhite), 0);
    EXPECT_EQ(fires_.ActiveCount(), 25);
    EXPECT_EQ(fires_.Emitter(0).kind, smoke::kWhite);
    EXPECT_EQ(fires_.Emitter(0).puffs.size(), 3u);
    // The fire it replaced no longer burns its cells.
    const std::vector<std::string> calls = reach_.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fire- (0,0,0) 2"), calls.end());
}

TEST_F(Fires, ACloudRunsItsLaunchesAndOneLifetimeAndIsRemovedTheTickItFinishes) {
    fires_.AddSmoke(2, 10, 0, 10, 1.0f, 2, 1, 2, smoke::kWhite);
    int ticks = 0;
    while (fires_.ActiveCount() > 0 && ticks < 100) {
        Tick(0.125f);
        ++ticks;
    }
    // Launches past 0.5 s (ticks 5 and 9), the last puff gone past 1 s more.
    EXPECT_EQ(ticks, 18);
    EXPECT_EQ(fires_.Emitter(0).active, 0);
}

TEST_F(Fires, CloudsThatCouldNeverEndOrDrawStartNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        int puffs;
        float lifetime;
        int kind;
    };
    // No puffs (a smoke shell under size 0.25), a lifetime not positive and
    // finite, a kind outside 0..4.
    for (const Row& r : {Row{0, 6, 1}, Row{-3, 6, 1}, Row{8, 0, 1}, Row{8, -1, 1}, Row{8, inf, 1},
                         Row{8, std::nanf(""), 1}, Row{8, 6, 5}, Row{8, 6, -1}}) {
        EXPECT_EQ(fires_.AddSmoke(r.puffs, 1, 0, 1, r.lifetime, 8, 1, 2, r.kind), -1);
        EXPECT_EQ(fires_.ActiveCount(), 0);
        EXPECT_TRUE(reach_.Take().empty());
    }
}


// ---------------------------------------------------------------------------
// The battle's own fires

class BattleFiresTest : public SideBySideTest {
protected:
    // The centre of the first flammable cell of the bound battle's grid
    // whose row of cells around it burns too (the fire needs a third of its
    // cells to catch), else false.
    static bool FlammablePoint(float out[3]) {
        const MapGrid& g = *g_map_grid;
        auto flammable = [&](int x, int z) {
            if (!g.contains(x, z)) return false;
            const int32_t* t = combat::terrain_row(g.index(x, z));
            return t && (t[terrain_word::kFlags] & terrain_word::kFlammable);
        };
        for (int z = 2; z < g.z_count - 2; ++z)
            for (int x = 2; x < g.x_count - 2; ++x) {
                bool all = true;
                for (int dz = -2; dz <= 2; ++dz)
                    for (int dx = -2; dx <= 2; ++dx) all = all && flammable(x + dx, z + dz);
                if (!all) continue;
                out[0] = cell_centre(x, g.frame.origin[0], g.frame.cell_size);
                out[1] = 0.0f;
                out[2] = cell_centre(z, g.frame.origin[2], g.frame.cell_size);
                return true;
            }
        return false;
    }
    // A flame weapon's ground fire at the point: true when it caught.
    static bool Ignite(const float at[3]) {
        const int flame = weapon_index_from_id(1021);
        EXPECT_GE(flame, 0);
        return flame >= 0 && start_ground_fire(at, flame, 0);
    }
    static bool Burning(const float at[3]) {
        return (g_map_grid->word(g_map_grid->column_of(at[0]), g_map_grid->row_of(at[2])) & cell_bits::kBurning) != 0;
    }
    // The hash two machines compare (every part but the cover maps) and the
    // golden runner's tick hash (the fires' lane left out) of the bound battle.
    static bool Compared(const char* part) { return std::strcmp(part, "cover maps") != 0; }
    static bool Ticked(const char* part) { return Compared(part) && !is_fires_part(part); }
};

// A fire changed in one of two battles that computed alike shows in the
// digest the machines compare from that tick, while the tick hash the golden
// runs pin stays equal.
TEST_F(BattleFiresTest, AFireChangedInOneOfTwoBattlesPartsTheComparedDigestButNotTheTickHash) {
    Battle& a = Start();
    Battle& b = Start();
    // The fire launches a flame every 4 s: it has flames in the air 5 s on.
    constexpr int kIgniteAt = 5, kChangeAt = 85, kTicks = 110;
    for (int tick = 0; tick < kTicks; ++tick) {
        session_.time += 67;
        const BattleTurn now{tick + 1, session_.time, 67};
        if (tick == kIgniteAt) {
            for (Battle* battle : {&a, &b})
                battle->ApplyOrder(now, [] {
                    float at[3];
                    ASSERT_TRUE(FlammablePoint(at));
                    seed_random_draws(7);
                    ASSERT_TRUE(Ignite(at));
                    ASSERT_TRUE(Burning(at));
                });
        }
        if (tick == kChangeAt) {
            // A puff in the air of b's fire lives a little longer.
            b.ApplyOrder(now, [] {
                BattleFires& fires = battle_fires();
                for (int s = 0; s < smoke::kPool; ++s) {
                    SmokeEmitter& e = fires.Emitter(s);
                    if (!e.active || e.kind != smoke::kFire) continue;
                    for (SmokePuff& p : e.puffs)
                        if (!p.idle) {
                            p.lifetime += 0.5f;
                            return;
                        }
                }
                FAIL() << "no puff of a fire in the air";
            });
        }
        a.Step(now);
        b.Step(now);
        const BattleDigest da = a.Digest(now), db = b.Digest(now);
        const uint64_t ca = a.ApplyOrder(now, [&] { return hash_battle_state(now, Compared); });
        const uint64_t cb = b.ApplyOrder(now, [&] { return hash_battle_state(now, Compared); });
        const uint64_t ta = a.ApplyOrder(now, [&] { return hash_battle_state(now, Ticked); });
        const uint64_t tb = b.ApplyOrder(now, [&] { return hash_battle_state(now, Ticked); });
        ASSERT_EQ(da.parts, db.parts) << "tick " << tick;
        ASSERT_EQ(ta, tb) << "tick " << tick;
        if (tick < kChangeAt) {
            ASSERT_EQ(da, db) << "tick " << tick;
            ASSERT_EQ(ca, cb) << "tick " << tick;
        } else {
            ASSERT_NE(da.fires, db.fires) << "tick " << tick;
            ASSERT_NE(da, db) << "tick " << tick;
            ASSERT_NE(ca, cb) << "tick " << tick;
        }
    }
    // The fires burned all along, in both.
    EXPECT_GT(a.state().fires.ActiveCount(), 0);
    EXPECT_GT(b.state().fires.ActiveCount(), 0);
}

// A ground fire hurts the man standing in it as it starts, and the battle's
// step alone (no world update) launches its flames, keeps its cells burning
// and, once it has burned out, clears them.
TEST_F(BattleFiresTest, AGroundFireWoundsTheManInItAndBurnsOutThroughTheBattlesStep) {
    Battle& a = Start();
    float at[3] = {};
    a.ApplyOrder(BattleTurn{}, [&] {
        ASSERT_TRUE(FlammablePoint(at));
        soldier* u = nullptr;
        for (soldier* s = g_scenario->unit_list; s && !u; s = s->next(kScenarioLink))
            if (s->kind == 0 && !s->rider && s->state == kFit) u = s;
        ASSERT_NE(u, nullptr);
        u->position[0] = at[0];
        u->position[2] = at[2];
        seed_random_draws(7);
        ASSERT_TRUE(Ignite(at));
        EXPECT_NE(u->state, kFit);
        EXPECT_TRUE(Burning(at));
        EXPECT_EQ(battle_fires().ActiveCount(), 2);  // the smoke and the fire
    });
    const BattleFires& fires = a.state().fires;
    int launched = 0, burning_ticks = 0;
    int64_t draws = 0;
    int tick = 0;
    for (; tick < 2000 && fires.ActiveCount() > 0; ++tick) {
        session_.time += 67;
        const BattleTurn now{tick + 1, session_.time, 67};
        const int64_t before = a.state().generators.draws.first;
        a.Step(now);
        draws += a.state().generators.draws.first - before;
        int alive = 0;
        for (int s = 0; s < smoke::kPool; ++s) alive += fires.Emitter(s).active ? fires.Emitter(s).alive : 0;
        launched = std::max(launched, alive);
        burning_ticks += a.ApplyOrder(now, [&] { return Burning(at); }) ? 1 : 0;
    }
    EXPECT_GT(launched, 10);
    EXPECT_GT(draws, 0);
    // Sixty seconds of launches and one lifetime more: about 1790 ticks.
    EXPECT_EQ(fires.ActiveCount(), 0);
    EXPECT_GT(tick, 1700);
    EXPECT_EQ(burning_ticks, tick - 1);
    a.ApplyOrder(BattleTurn{}, [&] { EXPECT_FALSE(Burning(at)); });
}

// Once the step has ended play, a step moves nothing of the battle, its fire
// neither: two machines reach their debriefings turns apart.
TEST_F(BattleFiresTest, OnceThePlayHasEndedAStepMovesNothingItsFireNeither) {
    Battle& a = Start();
    float at[3] = {};
    a.ApplyOrder(BattleTurn{}, [&] {
        ASSERT_TRUE(FlammablePoint(at));
        seed_random_draws(7);
        ASSERT_TRUE(Ignite(at));
    });
    for (int tick = 1; tick <= 30; ++tick) a.Step({tick, uint32_t(tick * 67), 67});
    ASSERT_GT(a.state().fires.ActiveCount(), 0);
    a.ApplyOrder(BattleTurn{30, 30 * 67, 0}, [] { g_scenario->decided = 1; });
    a.Step({31, 31 * 67, 67});
    EXPECT_TRUE(a.state().play_ended);
    const BattleDigest ended = a.Digest({});
    for (int tick = 32; tick <= 300; ++tick) a.Step({tick, uint32_t(tick * 67), 67});
    EXPECT_EQ(a.Digest({}), ended);
    a.ApplyOrder(BattleTurn{}, [&] { EXPECT_TRUE(Burning(at)) << "the fire stands as play ended"; });
}

}  // namespace
}  // namespace battletest
