// Off-map support: allowances, the plans of the three strikes with their
// timings and draws, the queue's heap and its processing.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/support_fire.h"
#include "grid_fixture.h"
#include "unit_fixture.h"

namespace battletest {
namespace {

// Fixture for tests that place support orders on a live scenario and read back its queue. Most
// tests empty the queue with Drain and check the plan; the ones about timing let Process run it
// against the fake clock instead.
class SupportTest : public UnitTables {
protected:
    void SetUp() override {
        InGameBattle([&] {
            UnitTables::SetUp();
            // The grid has to be in place before any support is queued, since entries with a
            // weapon are checked against it.
            grid_ = gridtest::FlatGrid(64);
            g_map_grid = &grid_->grid();
            // The clock starts at a non-zero time, so a delay mistaken for an absolute time shows
            // up as a wrong result.
            session_.time = 50000;
            // Without the started flag a support order is dropped, so every test begins with the
            // battle running.
            g_scenario->started = g_scenario->clock_running = 1;
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            // The global only borrows the fixture's grid, so it is cleared before grid_ is
            // destroyed.
            g_map_grid = nullptr;
            UnitTables::TearDown();
        });
    }
    // A support order as a player gives it. Kind 0 asks for artillery, 1 for air and 2 for naval
    // gunfire; which strike is flown depends on the player's allowances, not on the order.
    static unit_order Order(int kind, int player, float x = 80.0f, float z = 80.0f) {
        unit_order o;
        o.order_class = OrderClass::Support;
        o.kind = kind;
        o.player = player;
        o.point[0] = x;
        o.point[2] = z;
        return o;
    }
    // The queue's entries in the order they come out.
    static std::vector<AISupportFireC> Drain() {
        std::vector<AISupportFireC> out;
        AISupportFireQueueC& q = g_scenario->support_queue;
        while (!q.empty()) {
            out.push_back(q.top());
            q.pop();
        }
        return out;
    }
    // The delays of one sort of entry, kept in queue order. A negative sound marks a round that
    // falls; any other value marks an entry that is only heard.
    static std::vector<int> Delays(const std::vector<AISupportFireC>& entries, bool rounds) {
        std::vector<int> d;
        for (const AISupportFireC& e : entries)
            if ((e.sound < 0) == rounds) d.push_back(e.delay);
        return d;
    }
    // The queue's pass as the step runs it, handed the session's clock.
    void Process() {
        // The turn is handed over first so that the battle's time and the time passed to the queue
        // agree.
        HandTurn(session_.Now());
        g_scenario->process_support_queue(session_.Now().game_time_ms);
    }
    FakeSession session_;
    std::unique_ptr<OwnedMapGrid> grid_;
};

// One player's nine allowances and the kind each query should pick: 0 to 3 are artillery, 4 is
// naval and 5 to 8 are air. An expected -1 means nothing is left.
struct AllowanceCase {
    int support[9];
    int artillery, air, naval;
};

TEST_F(SupportTest, WhichKindAPlayerHasLeft) {
    InGameBattle([&] {
        // The lowest usable index wins. In the second row artillery has 0 and 1 left and gives 0,
        // and air has 5 and 8 left and gives 5. In the third row the -1 at 0 and at 5 is passed
        // over, so the answers are 3 and 7.
        const AllowanceCase cases[] = {
            {{0, 0, 2, 0, 0, 0, 0, 0, 0}, 2, -1, -1},
            {{1, 3, 0, 0, 1, 1, 0, 0, 2}, 0, 5, 4},
            {{-1, 0, 0, -1, -1, -1, 0, -1, 0}, 3, 7, -1},  // -1 counts in 1-3 and 6-8 only
            {{0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, -1, -1},
        };
        for (const AllowanceCase& c : cases) {
            std::copy(c.support, c.support + 9, g_scenario->support[0]);
            EXPECT_EQ(g_scenario->get_artillery_support_kind(0), c.artillery);
            EXPECT_EQ(g_scenario->get_air_support_kind(0), c.air);
            EXPECT_EQ(g_scenario->get_naval_support_kind(0), c.naval);
            EXPECT_EQ(g_scenario->has_artillery_support(0), c.artillery != -1);
        }
        // Players come from the peer: a bad one has nothing.
        for (int bad : {-1, 2, 7}) {
            EXPECT_EQ(g_scenario->get_artillery_support_kind(bad), -1);
            EXPECT_EQ(g_scenario->get_support_allowance(bad, 0), -1);
            EXPECT_FALSE(g_scenario->has_air_support(bad));
        }
        // Kinds run from 0 to 8, so 9 is the first one past the end.
        EXPECT_EQ(g_scenario->get_support_allowance(0, 9), -1);
    });
}

TEST_F(SupportTest, ABadPlayerIndexIsRefusedSpendingNothing) {
    InGameBattle([&] {
        // Both players have everything, so a refusal below can only come from the player index.
        for (int k = 0; k < 9; ++k) g_scenario->support[0][k] = g_scenario->support[1][k] = 1;
        seed_random_draws(1);
        for (int player : {-1, 2, 1000000}) {
            for (int kind : {0, 1, 2}) EXPECT_FALSE(game_battle().ApplyOrder(Order(kind, player), session_.Now()));
        }
        EXPECT_TRUE(g_scenario->support_queue.empty());
        // Seeding sets both counters to zero, so a zero sum shows that the refusal came before any
        // random draw.
        EXPECT_EQ(g_random_draws.first + g_random_draws.second, 0);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(g_scenario->support[0][k], 1);
        // Before the start the order is dropped.
        g_scenario->started = 0;
        // An order dropped before the start still reports success, unlike one refused for its
        // player, so the empty queue is what proves it did nothing.
        EXPECT_TRUE(game_battle().ApplyOrder(Order(0, 0), session_.Now()));
        EXPECT_TRUE(g_scenario->support_queue.empty());
    });
}

TEST_F(SupportTest, ArtilleryFallsInSalvosOfFour) {
    InGameBattle([&] {
        // Three strikes, one for each seed below, use this up exactly.
        g_scenario->support[0][2] = 3;  // (0, 0, 3, 0): kind 2
        for (uint32_t seed : {1u, 2u, 77u}) {
            SCOPED_TRACE(seed);
            seed_random_draws(seed);
            ASSERT_TRUE(game_battle().ApplyOrder(Order(0, 0), session_.Now()));
            const std::vector<AISupportFireC> all = Drain();
            const std::vector<int> sounds = Delays(all, false), shells = Delays(all, true);
            // Comparing the whole list checks both that there is a single announcement and that it
            // comes at 5 s.
            ASSERT_EQ(sounds, std::vector<int>{5000});
            EXPECT_EQ(all[0].sound, 27);
            EXPECT_EQ(all[0].side, 0);
            // Three to five salvos of four shells.
            ASSERT_TRUE(shells.size() >= 12 && shells.size() <= 20 && shells.size() % 4 == 0) << shells.size();
            EXPECT_GE(shells[0], 5000);
            EXPECT_LE(shells[0], 9999);
            // Salvos start 4 s apart and shells within one follow at half a second. Shell 6 is the
            // third of the second salvo, so it falls 4000 + 1000 = 5000 ms after the first.
            for (size_t i = 0; i < shells.size(); ++i)
                EXPECT_EQ(shells[i], shells[0] + int(i / 4) * 4000 + int(i % 4) * 500) << i;
            for (const AISupportFireC& e : all)
                if (e.sound < 0) {
                    EXPECT_EQ(e.weapon_row, weapon_index_from_id(1042));
                    EXPECT_EQ(e.ammo_kind, 1);
                }
            // Two draws of the first counter, six a point of the second.
            EXPECT_EQ(g_random_draws.first, 2);
            // Each salvo costs five points although it fires four shells. Twelve shells are 3
            // salvos, so 15 points and 90 draws.
            EXPECT_EQ(g_random_draws.second, 6 * int64_t(shells.size() / 4 * 5));
        }
        EXPECT_EQ(g_scenario->support[0][2], 0);
    });
}

TEST_F(SupportTest, NavalGunfireComesLaterAndFaster) {
    InGameBattle([&] {
        g_scenario->support[1][4] = 1;
        seed_random_draws(5);
        ASSERT_TRUE(game_battle().ApplyOrder(Order(2, 1), session_.Now()));
        const std::vector<AISupportFireC> all = Drain();
        EXPECT_EQ(Delays(all, false), std::vector<int>{15000});
        const std::vector<int> shells = Delays(all, true);
        // An assertion rather than an expectation, because the first shell is read next.
        ASSERT_GE(shells.size(), 12u);
        EXPECT_GE(shells[0], 15000);
        EXPECT_LE(shells[0], 19999);
        // Shell 5 is the second of the second salvo, so it falls 3300 + 200 = 3500 ms after the
        // first.
        for (size_t i = 0; i < shells.size(); ++i) EXPECT_EQ(shells[i], shells[0] + int(i / 4) * 3300 + int(i % 4) * 200);
        for (const AISupportFireC& e : all)
            if (e.sound < 0) {
                EXPECT_EQ(e.weapon_row, weapon_index_from_id(12079));
            }
        EXPECT_EQ(g_scenario->support[1][4], 0);
    });
}

TEST_F(SupportTest, ABombingRunDropsElevenBombsAlongItsLine) {
    InGameBattle([&] {
        // Kind 8 is the bombing run.
        g_scenario->support[0][8] = 1;
        seed_random_draws(1);
        ASSERT_TRUE(game_battle().ApplyOrder(Order(1, 0), session_.Now()));
        const std::vector<AISupportFireC> all = Drain();
        std::vector<int> announce, aircraft;
        for (const AISupportFireC& e : all) {
            if (e.sound == 29) announce.push_back(e.delay);
            if (e.sound == 601) aircraft.push_back(e.delay);
        }
        EXPECT_EQ(announce, std::vector<int>{10000});
        ASSERT_EQ(aircraft.size(), 1u);
        EXPECT_GE(aircraft[0], 7000);
        EXPECT_LE(aircraft[0], 11999);
        // The aircraft's sound and the run share one random offset of 0 to 4999 ms, with the sound
        // 3 s ahead. Heard at 8200, the run's base time is 11200, its first bomb falls at 11575
        // and its last at 24075.
        const int t = aircraft[0] - 7000 + 10000;
        const std::vector<int> bombs = Delays(all, true);
        ASSERT_EQ(bombs.size(), 11u);
        for (size_t i = 0; i < bombs.size(); ++i) EXPECT_EQ(bombs[i], t + 375 + int(i) * 1250);
        EXPECT_EQ(bombs.back(), t + 12875);
        EXPECT_EQ(g_scenario->support[0][8], 0);
    });
}

TEST_F(SupportTest, AHeadingOfZeroDropsTheOffsetRoundsButNotTheSingleBomb) {
    InGameBattle([&] {
        // A seed whose heading draw (the seventh of the second counter) is 0.
        uint32_t seed = 0;
        // About one seed in a thousand fits, so the range is ample. The search starts at 1 because
        // 0 stands for nothing found.
        for (uint32_t s = 1; s < 200000 && !seed; ++s) {
            seed_random_draws(s);
            for (int i = 0; i < 6; ++i) counted_rand(DrawCounter::Second);
            if (counted_rand(DrawCounter::Second) % 1000 == 0) seed = s;
        }
        ASSERT_NE(seed, 0u);
        g_scenario->support[0][6] = 1;  // strafing run and one bomb
        // The search used up draws, so the seed is set again to make the strike see the same
        // sequence from its start.
        seed_random_draws(seed);
        EXPECT_TRUE(game_battle().ApplyOrder(Order(1, 0), session_.Now()));
        const std::vector<AISupportFireC> all = Drain();
        const std::vector<int> rounds = Delays(all, true);
        // Only the bomb is left of the strike, yet the order succeeds and the allowance is spent.
        ASSERT_EQ(rounds.size(), 1u);
        for (const AISupportFireC& e : all)
            if (e.sound < 0) {
                EXPECT_EQ(e.weapon_row, weapon_index_from_id(1004));
            }
        EXPECT_EQ(g_scenario->support[0][6], 0);
    });
}

TEST_F(SupportTest, AMissingWeaponStillUsesTheStrike) {
    InGameBattle([&] {
        const int row = weapon_index_from_id(1041);
        ASSERT_GE(row, 0);
        // Changing the id makes the lookup by 1041 fail while the row itself stays in the table.
        // Artillery of kind 1 fires this weapon.
        weapon_table->rows[row][weapon_word::kId] = 99999;
        g_scenario->support[0][1] = 1;
        const bool result = game_battle().ApplyOrder(Order(0, 0), session_.Now());
        // The id is put back before the expectations, so the shared table is whole again whatever
        // they find.
        weapon_table->rows[row][weapon_word::kId] = 1041;
        EXPECT_FALSE(result);
        EXPECT_TRUE(g_scenario->support_queue.empty());
        EXPECT_EQ(g_scenario->support[0][1], 0);
    });
}

// A strike of two patterns flies both: the strafing run's missing weapon
// fails the strike but leaves the bomb or the second pass to come.
TEST_F(SupportTest, ThePatternAfterAFailedStrafingRunStillFlies) {
    InGameBattle([&] {
        const struct {
            int kind;
            int weapon_id;  // of the pattern that follows the strafing run
            size_t rounds;
        } cases[] = {{6, 1004, 1}, {7, 1039, 4}};
        const int strafe = weapon_index_from_id(1038);
        ASSERT_GE(strafe, 0);
        for (const auto& c : cases) {
            // Clears what an earlier case may have left, so the rows collected below belong to
            // this strike alone.
            Drain();
            g_scenario->support[0][c.kind] = 1;
            weapon_table->rows[strafe][weapon_word::kId] = 99999;
            seed_random_draws(1);
            const bool result = game_battle().ApplyOrder(Order(1, 0), session_.Now());
            weapon_table->rows[strafe][weapon_word::kId] = 1038;
            EXPECT_FALSE(result) << c.kind;
            const std::vector<AISupportFireC> all = Drain();
            std::vector<int> rows;
            for (const AISupportFireC& e : all)
                if (e.sound < 0) rows.push_back(e.weapon_row);
            // The list must match in full, so a strafing round that slipped in would fail it as
            // surely as a missing bomb.
            EXPECT_EQ(rows, std::vector<int>(c.rounds, weapon_index_from_id(c.weapon_id))) << c.kind;
            EXPECT_EQ(g_scenario->support[0][c.kind], 0) << c.kind;
        }
    });
}

TEST_F(SupportTest, EqualDelaysLeaveTheHeapInOneFixedOrder) {
    InGameBattle([&] {
        AISupportFireQueueC q;
        // The sound serves as a tag for the push order. The delay of 1 comes out first (tag 4),
        // then the two of 3 (tags 1 and 3), then the three of 5 (tags 0, 2 and 5).
        const int delays[6] = {5, 3, 5, 3, 1, 5};
        for (int i = 0; i < 6; ++i) {
            AISupportFireC e;
            e.delay = delays[i];
            e.sound = i;
            q.push(e);
        }
        std::vector<int> order;
        while (!q.empty()) {
            order.push_back(q.top().sound);
            q.pop();
        }
        EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 0, 2, 5}));
        // The delay compares unsigned.
        AISupportFireC negative, small;
        // Read as unsigned, -1 is the largest delay there is, so it sorts behind 7.
        negative.delay = -1;
        small.delay = 7;
        q.push(negative);
        q.push(small);
        EXPECT_EQ(q.top().delay, 7);
    });
}

TEST_F(SupportTest, EntriesAreRefusedOutsideTheGridOrTheirRanges) {
    InGameBattle([&] {
        const float in[3] = {50.0f, 0.0f, 50.0f};
        const float out[3] = {-1.0f, 0.0f, 50.0f};
        // Every ordered comparison with NaN is false, so a range check written the wrong way round
        // would let this point in.
        const float nan[3] = {50.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
        EXPECT_TRUE(g_scenario->queue_support_entry(in, 10, 0, 1, -1, -1, battle_game_time()));
        EXPECT_FALSE(g_scenario->queue_support_entry(out, 10, 0, 1, -1, -1, battle_game_time()));
        EXPECT_FALSE(g_scenario->queue_support_entry(nan, 10, 0, 1, -1, -1, battle_game_time()));
        EXPECT_FALSE(g_scenario->queue_support_entry(in, 10, -1, 1, -1, -1, battle_game_time()));
        // The count is one past the last row.
        EXPECT_FALSE(g_scenario->queue_support_entry(in, 10, weapon_table->count, 1, -1, -1, battle_game_time()));
        EXPECT_FALSE(g_scenario->queue_support_entry(in, 10, 0, -2, -1, -1, battle_game_time()));
        // A sound entry has no weapon and is accepted even at a point off the grid; its side is
        // still checked, as the next line shows.
        EXPECT_TRUE(g_scenario->queue_support_entry(out, 10, -1, -1, 1, 27, battle_game_time()));
        EXPECT_FALSE(g_scenario->queue_support_entry(in, 10, -1, -1, 2, 27, battle_game_time()));
        EXPECT_EQ(g_scenario->support_queue.size(), 2);
    });
}

// Alone in the queue, an air strike of any kind is over well within 40 s of
// game time: nothing of it before the aircraft is heard (7 s at the
// earliest), its last round by 28 s (a bombing run's last bomb at
// T + 12875 with T below 15000).
TEST_F(SupportTest, AnAirStrikeOfEveryKindHasFlownWithinTwentyEightSeconds) {
    InGameBattle([&] {
        for (int kind = 5; kind <= 8; ++kind) {
            for (uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(::testing::Message() << "kind " << kind << " seed " << seed);
                Drain();
                // Leaves one air kind available, so the order has to pick the kind under test.
                for (int k = 5; k <= 8; ++k) g_scenario->support[0][k] = k == kind ? 1 : 0;
                seed_random_draws(seed);
                const uint32_t ordered = session_.time;
                ASSERT_TRUE(game_battle().ApplyOrder(Order(1, 0), session_.Now()));
                const int planned = g_scenario->support_queue.size();
                ASSERT_GT(planned, 2);
                int first_gone = -1, all_gone = -1;
                // Time is counted from the order in steps of 100 ms, so an entry is seen to go up
                // to 100 ms late. The latest possible bomb, at 14999 + 12875 = 27874, is noticed
                // at 27900, still inside the limit.
                for (int t = 0; t <= 40000 && all_gone < 0; t += 100) {
                    session_.time = ordered + uint32_t(t);
                    Process();
                    const int left = g_scenario->support_queue.size();
                    if (first_gone < 0 && left < planned) first_gone = t;
                    if (left == 0) all_gone = t;
                }
                EXPECT_GE(first_gone, 7000);
                EXPECT_GE(all_gone, 0) << "still queued after 40 s";
                EXPECT_LE(all_gone, 28000);
                EXPECT_EQ(g_scenario->support[0][kind], 0);
            }
        }
    });
}

TEST_F(SupportTest, AShortDelayQueuedLaterHoldsUpEntriesAlreadyDue) {
    InGameBattle([&] {
        const float p[3] = {50.0f, 0.0f, 50.0f};
        // Queued as an executed order queues them: handed the session's clock.
        HandTurn(session_.Now());
        // Ordered at 50000, so due at 60000.
        g_scenario->queue_support_entry(p, 10000, -1, -1, -1, 601, battle_game_time());
        session_.time += 9000;
        HandTurn(session_.Now());
        // Ordered at 59000, so due at 61000. Its shorter delay puts it at the head of the heap,
        // ahead of the entry that is due sooner.
        g_scenario->queue_support_entry(p, 2000, -1, -1, -1, 602, battle_game_time());
        session_.time += 1500;  // the first is due, the second is not
        Process();
        // At 60500 the head is not yet due and the pass stops there, so the first entry waits
        // behind it. At 61000 both go in one pass.
        EXPECT_EQ(g_scenario->support_queue.size(), 2);
        session_.time += 500;
        Process();
        EXPECT_TRUE(g_scenario->support_queue.empty());
    });
}

TEST_F(SupportTest, AnAnnouncementPutsMenStrictlyWithinFiftyUnderFire) {
    InGameBattle([&] {
        full_group& g = Group(101, 0);
        soldier* near = g.first_unit;
        soldier* edge = near->next(kGroupLink);
        soldier* rider = edge->next(kGroupLink);
        const float p[3] = {60.0f, 0.0f, 60.0f};
        // Moves the whole group about 113 away from the point, so only the men placed below can be
        // near it.
        g.for_each_unit([](soldier& u) { u.position[0] = u.position[2] = 140.0f; });
        // The three cases: just inside the radius, exactly 50 away, and at the very centre but
        // riding.
        near->position[0] = 60.0f + 49.9f;
        near->position[2] = 60.0f;
        edge->position[0] = 60.0f;
        edge->position[2] = 110.0f;
        rider->position[0] = rider->position[2] = 60.0f;
        rider->rider = 1;
        // A non-zero interval to start from, so a man put under fire shows it by dropping to 0.
        for (soldier* u : {near, edge, rider}) u->stance_timer.interval = 4000;
        // With no delay the entry is due in the very next pass.
        g_scenario->queue_support_entry(p, 0, -1, -1, 1, 27, battle_game_time());
        Process();
        EXPECT_EQ(near->stance_timer.interval, 0);
        EXPECT_EQ(edge->stance_timer.interval, 4000);
        EXPECT_EQ(rider->stance_timer.interval, 4000);
        EXPECT_TRUE(g.alerted);
    });
}

}  // namespace
}  // namespace battletest
