// Order lists, and orders driven through a group, its teams and its units:
// arrival, append and replacement, refusals, execution and completion.
#include <gtest/gtest.h>

#include <functional>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "grid_fixture.h"
#include "unit_fixture.h"

namespace battletest {
namespace {

// Tests the order list by itself and then whole orders, which ApplyOrder puts into a group's list
// and passes down to its teams and units. The fixture sets up two opposing groups, ours on side 0
// and theirs on side 1, with a link that records calls and answers with fixed attack directions.
// Build must run inside the game battle before a test touches the groups, since their pointers are
// null until then. Completion is driven by hand: a test sets flags or moves the men, then calls
// on_order_done, which starts the next entry or falls back on the group's own order.
const float kPoint[3] = {10.0f, 0.0f, 20.0f};

TEST(OrderListTest, AddingAppendingAndReading) {
    // The list's timer starts at the game's battle's time.
    ReadGameBattle([] {
        AIGroupOrderList list;
        EXPECT_EQ(list.current, -1);
        EXPECT_EQ(list.previous_state, -1);
        // Fills the list to its capacity of 20 with the values 0 to 19, cycling through the move
        // types 0, 1 and 2.
        for (int i = 0; i < AIGroupOrderList::kCapacity; ++i) ASSERT_TRUE(list.add_move(true, i % 3, i, kPoint));
        // A position in the middle, so that a refused append that restarted the list would show.
        list.current = 5;
        // A full list refuses an append and changes nothing.
        EXPECT_FALSE(list.add_attack_point(true, kOrderFirePoint, 99, kPoint));
        EXPECT_EQ(list.count, 20);
        EXPECT_EQ(list.current, 5);
        EXPECT_EQ(list.entries[19].value, 19);
        // Without append it replaces the list.
        EXPECT_TRUE(list.add_defend(false, kOrderDefend, 7, 90, 100, 90));
        EXPECT_EQ(list.count, 1);
        EXPECT_EQ(list.current, 0);
        // Replacing also unsets the old entries behind the new one; lowering the count would not
        // be enough.
        EXPECT_FALSE(list.entries[1].set);
        // A setter that refuses the type adds nothing, yet the list restarts.
        list.current = -1;
        EXPECT_FALSE(list.add_move(true, kOrderDefend, 8, kPoint));
        EXPECT_EQ(list.count, 1);
        EXPECT_EQ(list.current, 0);
        // Firing at a point is not a way to attack a group, so this setter refuses the type, while
        // it accepts area fire.
        EXPECT_FALSE(list.add_attack_group(true, kOrderFirePoint, 8, 3));
        EXPECT_TRUE(list.add_attack_group(true, kOrderAreaFire, 8, 3));
        EXPECT_EQ(list.entries[1].target_group, 3);
        // An entry aimed at a group has no point of its own, and its coordinates read -1.
        EXPECT_FLOAT_EQ(list.entries[1].point_a[0], -1.0f);

        // Reading outside the list gives entry 0, and type 3.
        EXPECT_EQ(list.get(-1).type, kOrderDefend);
        // With two entries, index 2 is just past the end and yields entry 0, whose value is 7.
        EXPECT_EQ(list.get(list.count).value, 7);
        EXPECT_EQ(list.type_at(1), kOrderAreaFire);
        EXPECT_EQ(list.type_at(2), kOrderDefend);
        EXPECT_EQ(list.type_at(-1), kOrderDefend);
        EXPECT_FALSE(list.is_move_at(0));
        // An entry within the count but not set is treated by type_at like one outside the list.
        list.entries[1].set = 0;
        EXPECT_EQ(list.type_at(1), kOrderDefend);
        AIGroupOrderList empty;
        EXPECT_FALSE(empty.get(0).set);
        // In an empty list the fallback entry 0 is itself unset and has type -1. A caller of get
        // must therefore look at the set flag, whereas type_at gives a defend for a bad index.
        EXPECT_EQ(empty.get(3).type, -1);

        // Clearing keeps the state record.
        list.state = 3;
        list.previous_state = 1;
        list.target_group = 4;
        list.state_timer.interval = 15000;
        // The flags are all put opposite to what clear should leave, list_active included, which
        // clear turns on rather than off.
        list.engaged = list.order_done = 1;
        list.list_active = 0;
        list.own.set_defend(kOrderDefend, 1, 0, 100, 90);
        list.clear();
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.current, -1);
        EXPECT_FALSE(list.own.set);
        EXPECT_TRUE(list.list_active);
        EXPECT_FALSE(list.engaged || list.order_done);
        EXPECT_EQ(list.state, 3);
        EXPECT_EQ(list.previous_state, 1);
        EXPECT_EQ(list.target_group, 4);
        EXPECT_EQ(list.state_timer.interval, 15000);
    });
}

TEST(OrderListTest, GroupStatesChangeOnlyAsTheTableAllows) {
    // The row is the state a group leaves, the column the state it enters, and '1' allows the
    // change. Row 2, "110001", allows 0, 1 and 5. No state may change to itself, state 3 leads on
    // to 4 or 5 alone, and state 5 is final.
    const char* rows[6] = {"011111", "101111", "110001", "000011", "000001", "000000"};
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to) EXPECT_EQ(group_state_allows(from, to), rows[from][to] == '1') << from << to;
    // Either index outside 0 to 5 gives false and must not reach the table.
    EXPECT_FALSE(group_state_allows(-1, 0));
    EXPECT_FALSE(group_state_allows(0, 6));
}

// Computer players whose attack directions are known.
class DirectionLink : public RecordingLink {
public:
    // The directions lie along x so that the default defend heading is a round number: +x is
    // heading 90.
    bool GetAttackDirection(int player, float* x, float* z) override {
        *x = player == 0 ? 1.0f : -1.0f;  // side 0 attacks toward +x
        *z = 0.0f;
        return true;
    }
    void OnGroupOrderComplete(int group) override { calls.push_back("OnGroupOrderComplete " + std::to_string(group)); }
    // With areas on, side 0 owns the west of x 150 and side 1 the east.
    bool IsInSideArea(const float point[3], int side) override {
        // With areas off the call returns before it is recorded, so the other tests neither lose a
        // deployment to it nor find it among their calls.
        if (!areas) return true;
        calls.push_back("IsInSideArea " + std::to_string(side));
        // The comparison is strict, so a point at exactly x 150 belongs to side 1.
        return point[0] < 150.0f ? side == 0 : side == 1;
    }
    bool areas = false;
};

class GroupOrdersTest : public UnitTables {
protected:
    // Starts again from a new scenario, so it can be called once per case without orders carrying
    // over. The fixed seed makes the random draws repeat. Our group stands at x 100 and theirs at
    // x 200, on either side of the area border at 150.
    void Build() {
        NewScenario();
        seed_random_draws(5);
        ours = &Group(101, 0);     // a rifle squad: two teams, nine men
        theirs = &Group(1201, 1);
        PlaceAround(*ours, 100.0f, 100.0f);
        PlaceAround(*theirs, 200.0f, 140.0f);
    }
    static unit_order Order(OrderClass c, int kind, const float point[3], bool append = false, int group = 0) {
        unit_order o;
        o.order_class = c;
        o.group = group;
        o.kind = kind;
        o.append = append;
        // The turn is wider than 32 bits on purpose. An entry keeps the low 32 bits as its value,
        // so the tests expect 300 there.
        o.turn = (int64_t(1) << 32) + 300;
        std::copy(point, point + 3, o.point);
        return o;
    }
    // Every team and fit unit holds `count` entries and the list activity.
    static void ExpectPassedDown(const full_group& g, int count, bool active) {
        g.for_each_team([&](team& t) {
            EXPECT_EQ(t.orders.count, count);
            EXPECT_EQ(bool(t.orders.list_active), active);
        });
        g.for_each_unit([&](soldier& u) {
            EXPECT_EQ(u.orders.count, count);
            EXPECT_EQ(bool(u.orders.list_active), active);
        });
    }

    DirectionLink link;
    full_group* ours = nullptr;
    full_group* theirs = nullptr;
};

// A deployment point comes from the sender's machine: it counts only in the
// group's own side's area, whichever side this machine shows, so both
// machines refuse a forged one alike.
TEST_F(GroupOrdersTest, ADeploymentOutsideTheGroupsOwnAreaIsRefused) {
    InGameBattle([&] {
        const float west[3] = {100.0f, 0.0f, 110.0f};
        const float east[3] = {200.0f, 0.0f, 110.0f};
        link.areas = true;
        // The same orders run with the machine showing either side, and the results must not
        // differ.
        for (int local : {0, 1}) {
            SCOPED_TRACE(local);
            Build();
            set_this_machine_side(local);
            // A copy, because the goal changes in place when a deployment is accepted.
            const float before[3] = {ours->goal[0], ours->goal[1], ours->goal[2]};
            // Calls recorded so far are dropped, so that the exact comparison below sees those of
            // this one order.
            link.calls.clear();
            EXPECT_FALSE(game_battle().ApplyOrder(Order(OrderClass::Move, 3, east), BattleTurn{}));
            // The one question asked names side 0, the group's side, even in the pass where this
            // machine shows side 1.
            EXPECT_EQ(link.Calls("IsInSideArea"), std::vector<std::string>{"IsInSideArea 0"});
            EXPECT_EQ(ours->goal[0], before[0]);
            EXPECT_EQ(ours->goal[2], before[2]);
            // An accepted deployment, move style 3, sets the group's goal at once.
            EXPECT_TRUE(game_battle().ApplyOrder(Order(OrderClass::Move, 3, west), BattleTurn{}));
            EXPECT_EQ(ours->goal[0], west[0]);
            EXPECT_EQ(ours->goal[2], west[2]);
            // The enemy's group deploys in its own area, east.
            EXPECT_FALSE(game_battle().ApplyOrder(Order(OrderClass::Move, 3, west, false, theirs->index), BattleTurn{}));
            EXPECT_TRUE(game_battle().ApplyOrder(Order(OrderClass::Move, 3, east, false, theirs->index), BattleTurn{}));
            EXPECT_EQ(theirs->goal[0], east[0]);
        }
        // The loop ends with side 1 set, so the machine's side is put back to 0 for later tests.
        set_this_machine_side(0);
    });
}

TEST_F(GroupOrdersTest, OrdersArriveThroughTheGroupItsTeamsAndItsUnits) {
    InGameBattle([&] {
        const float east[3] = {150.0f, 0.0f, 101.0f};
        struct Case {
            const char* what;
            bool started;
            // Runs right after Build and before the started flag is set from the row, so the
            // orders given here arrive before the start even in rows that then start the battle.
            std::function<void(full_group&)> before;
            std::function<unit_order()> order;
            bool result;
            int count;       // entries of the group's list afterwards
            int last_type;   // type of its last entry, -1 none
            bool active;
            int passed;      // entries of every team and fit unit
        };
        auto move = [](int kind, bool append = false) { return Order(OrderClass::Move, kind, kPoint, append); };
        // Gives a step that appends n moves of style 1, used to fill the list to a chosen length.
        auto moves = [](int n) {
            return [n](full_group& g) {
                for (int i = 0; i < n; ++i)
                    game_battle().ApplyOrder(Order(OrderClass::Move, 1, kPoint, true), BattleTurn{});
                (void)g;
            };
        };
        auto none = [](full_group&) {};
        // For moves the style becomes the entry's type: 0 to 2 are stored, 3 is a deployment and 4
        // is unknown. In the full-list row twenty moves fill the list, and the next append returns
        // false and leaves 20 entries. The list is no longer active, though, and the teams and
        // units must show the same.
        const Case cases[] = {
            {"a move before the start is stored", false, none, [&] { return move(1); }, true, 1, 1, true, 1},
            {"a move after the start is carried out", true, none, [&] { return move(2); }, true, 1, 2, true, 1},
            {"an appended move goes behind a move", false, moves(1), [&] { return move(0, true); }, true, 2, 0, true, 2},
            {"an appended move after a defend replaces the list", false,
             [](full_group&) { game_battle().ApplyOrder(Order(OrderClass::Defend, 0, kPoint), BattleTurn{}); },
             [&] { return move(1, true); }, true, 1, 1, true, 1},
            {"a defend goes behind moves", false, moves(2),
             [&] { return Order(OrderClass::Defend, 0, east, true); }, true, 3, kOrderDefend, true, 3},
            {"a full list refuses an appended move and hands control to the own order", false, moves(20),
             [&] { return move(1, true); }, false, 20, 1, false, 20},
            {"a full list takes a move that replaces it", false, moves(20), [&] { return move(1); }, true, 1, 1, true, 1},
            {"a move of an unknown style is refused", false, none, [&] { return move(4); }, false, 0, -1, true, 0},
            {"a group that takes no moves refuses one", false, [](full_group& g) { g.takes_moves = 0; },
             [&] { return move(1); }, false, 0, -1, true, 0},
            {"a deployment move after the start is refused", true, none, [&] { return move(3); }, false, 0, -1, true, 0},
            {"a group in state 1 stores a move and keeps its own order", false, [](full_group& g) { g.orders.state = 1; },
             [&] { return move(1); }, true, 1, 1, false, 1},
            {"fire at a point", true, none, [&] { return Order(OrderClass::AttackLocation, 0, kPoint); }, true, 1,
             kOrderFirePoint, true, 1},
            {"area fire needs smoke", false, [](full_group& g) { g.may_attack1 = 0; },
             [&] { return Order(OrderClass::AttackLocation, 1, kPoint); }, false, 0, -1, true, 0},
            {"an attack of an unknown kind is refused", false, none,
             [&] { return Order(OrderClass::AttackLocation, 2, kPoint); }, false, 0, -1, true, 0},
            {"an attack on a group", false, none,
             [&] {
                 unit_order o = Order(OrderClass::AttackGroup, 0, kPoint);
                 // Order has no argument for the target, so it is set here; index 1 is the enemy
                 // group.
                 o.target_group = 1;
                 return o;
             },
             true, 1, kOrderAttackGroup, true, 1},
            {"an attack on the own side is refused", false, none,
             [&] {
                 unit_order o = Order(OrderClass::AttackGroup, 0, kPoint);
                 o.target_group = 0;
                 return o;
             },
             false, 0, -1, true, 0},
            // A fire click on one of the group's own men: the assault it was
            // given goes on (and the panel keeps its assault icon).
            {"an attack on the own side leaves an assault running", true,
             [](full_group&) { game_battle().ApplyOrder(Order(OrderClass::Move, 0, kPoint), BattleTurn{}); },
             [&] {
                 unit_order o = Order(OrderClass::AttackGroup, 0, kPoint);
                 o.target_group = 0;
                 return o;
             },
             false, 1, kOrderMove0, true, 1},
            {"an attack on a group outside the table is refused", false, none,
             [&] {
                 unit_order o = Order(OrderClass::AttackGroup, 0, kPoint);
                 // Build makes two groups, 0 and 1, so 2 is the first index past the table.
                 o.target_group = 2;
                 return o;
             },
             false, 0, -1, true, 0},
            {"an order for a group outside the table is refused", false, none,
             [&] { return Order(OrderClass::Move, 1, kPoint, false, 7); }, false, 0, -1, true, 0},
            {"an order of no known class is refused", false, none, [&] { return Order(OrderClass::Other, 1, kPoint); },
             false, 0, -1, true, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A new scenario per row, so no row depends on the rows before it.
            Build();
            c.before(*ours);
            // The two flags are set together after the preparation, so that the order under test
            // meets the state its row describes.
            g_scenario->started = c.started;
            g_scenario->clock_running = c.started;
            EXPECT_EQ(game_battle().ApplyOrder(c.order(), BattleTurn{}), c.result);
            EXPECT_EQ(ours->orders.count, c.count);
            // For an empty list the expression gives -1 instead of reading an entry before the
            // first.
            EXPECT_EQ(c.count ? ours->orders.entries[c.count - 1].type : -1, c.last_type);
            EXPECT_EQ(bool(ours->orders.list_active), c.active);
            ExpectPassedDown(*ours, c.passed, c.active);
            if (c.count) {
                EXPECT_EQ(ours->orders.entries[c.count - 1].value, 300);
            }
            // The order must not spill over to the other group.
            EXPECT_EQ(theirs->orders.count, 0);
        }
    });
}

TEST_F(GroupOrdersTest, MovesSnapAndCarryTheirDisplacementToTeamsAndUnits) {
    InGameBattle([&] {
        Build();
        game_battle().ApplyOrder(Order(OrderClass::Move, 1, kPoint), BattleTurn{});
        const float further[3] = {30.0f, 0.0f, 50.0f};
        game_battle().ApplyOrder(Order(OrderClass::Move, 2, further, true), BattleTurn{});
        ASSERT_EQ(ours->orders.count, 2);
        EXPECT_FLOAT_EQ(ours->orders.entries[1].point_a[2], 50.0f);
        // Each team and unit moves by the same displacement from where it was.
        team& t = *ours->first_team;
        soldier& u = *ours->first_unit;
        for (int i : {0, 2}) {
            // In x this is 30 - 10 = 20 and in z 50 - 20 = 30. Height is left out of the
            // comparison.
            float d = further[i] - kPoint[i];
            EXPECT_FLOAT_EQ(t.orders.entries[1].point_a[i], t.orders.entries[0].point_a[i] + d);
            EXPECT_FLOAT_EQ(u.orders.entries[1].point_a[i], u.orders.entries[0].point_a[i] + d);
            // The first move shifts a unit by the way from the group's centre to the goal, so the
            // men keep their places relative to one another. With the centre at x 100 and the goal
            // at 10, each goes 90 to the west.
            EXPECT_FLOAT_EQ(u.orders.entries[0].point_a[i], u.position[i] + (kPoint[i] - ours->centre[i]));
        }
        // With a map grid, a point outside is brought onto its edge cells.
        gridtest::InstallTerrainKinds();
        // The last of 144 cells has index 143, and 143 * 2.5 = 357.5 is the z expected below for a
        // point at 400. The x of -20 comes up to 0.
        auto grid = gridtest::FlatGrid(144);
        g_map_grid = &grid->grid();
        const float outside[3] = {-20.0f, 0.0f, 400.0f};
        game_battle().ApplyOrder(Order(OrderClass::Move, 1, outside), BattleTurn{});
        // The global points into the local grid, so it is reset before the grid goes out of scope.
        g_map_grid = nullptr;
        EXPECT_FLOAT_EQ(ours->orders.entries[0].point_a[0], 0.0f);
        EXPECT_FLOAT_EQ(ours->orders.entries[0].point_a[2], 357.5f);
    });
}

TEST_F(GroupOrdersTest, DefendOrdersAreCarriedOutAtOnceAndFanOutTheUnits) {
    InGameBattle([&] {
        Build();
        // Sixty units along +x from the centre, which makes the expected heading 90 and the
        // distance 60.
        const float east[3] = {ours->centre[0] + 60.0f, 0.0f, ours->centre[2]};
        ASSERT_TRUE(game_battle().ApplyOrder(Order(OrderClass::Defend, 0, east), BattleTurn{}));
        const AIGroupOrder& d = ours->orders.entries[0];
        EXPECT_EQ(d.heading, 90);
        EXPECT_EQ(d.distance, 60);
        EXPECT_EQ(d.arc, 90);
        // Offsets from the group's heading in the order for_each_unit visits the men. The headings
        // come to 90, 45, 135, 75, 105, 30, 150, 90 and 60. The array fits a squad of nine
        // exactly, so a group with more men would need more entries.
        const int offsets[9] = {0, -45, 45, -15, 15, -60, 60, 0, -30};
        int k = 0;
        ours->for_each_unit([&](soldier& u) { EXPECT_EQ(u.orders.entries[0].heading, 90 + offsets[k++]); });
        // Carried out before the start: the teams hold the point.
        ours->for_each_unit([](soldier& u) { EXPECT_EQ(u.hold_range, 60); });
    });
}

TEST_F(GroupOrdersTest, AreaFireAtAGroupAimsWhereItStoodWhenTheOrderCame) {
    InGameBattle([&] {
        Build();
        theirs->may_attack1 = 1;
        // Area fire is refused for a group without this ability, so it is switched on before the
        // order.
        ours->may_attack1 = 1;
        unit_order o = Order(OrderClass::AttackGroup, 1, kPoint);
        o.target_group = 1;
        // The centre is copied because PlaceAround moves the group afterwards.
        float then[3] = {theirs->centre[0], theirs->centre[1], theirs->centre[2]};
        ASSERT_TRUE(game_battle().ApplyOrder(o, BattleTurn{}));
        PlaceAround(*theirs, 300.0f, 300.0f);
        EXPECT_EQ(ours->orders.entries[0].type, kOrderAreaFire);
        EXPECT_FLOAT_EQ(ours->orders.entries[0].point_a[0], then[0]);
        EXPECT_FLOAT_EQ(ours->orders.entries[0].point_a[2], then[2]);
        // The order has become a plain point: with target -1 it doesn't follow the group to its
        // new place at 300, 300.
        EXPECT_EQ(ours->orders.entries[0].target_group, -1);
    });
}

TEST_F(GroupOrdersTest, SupportOrdersAndAnEndedBattle) {
    InGameBattle([&] {
        Build();
        // Support orders are sent here with group -1, so they must be dealt with before the group
        // index is checked.
        unit_order support = Order(OrderClass::Support, 0, kPoint, false, -1);
        EXPECT_TRUE(game_battle().ApplyOrder(support, BattleTurn{}));  // dropped before the start
        g_scenario->started = 1;
        EXPECT_FALSE(game_battle().ApplyOrder(support, BattleTurn{}));
        // Once the battle is over, even a move that would otherwise be stored is refused.
        g_scenario->over = 1;
        EXPECT_FALSE(game_battle().ApplyOrder(Order(OrderClass::Move, 1, kPoint), BattleTurn{}));
        EXPECT_EQ(ours->orders.count, 0);
    });
}

TEST_F(GroupOrdersTest, CompletionRunsTheNextEntryOrFallsBackOnTheDefaultOrder) {
    InGameBattle([&] {
        Build();
        g_scenario->started = g_scenario->clock_running = 1;
        // Far from the group's place at 100, 100, so the move can't count as finished right away.
        const float far_away[3] = {300.0f, 0.0f, 300.0f};
        game_battle().ApplyOrder(Order(OrderClass::Move, 1, far_away), BattleTurn{});
        game_battle().ApplyOrder(Order(OrderClass::Move, 1, kPoint, true), BattleTurn{});
        ASSERT_EQ(ours->orders.count, 2);
        EXPECT_FALSE(ours->is_order_done());

        // Every unit has reported: done, however far the goal.
        ours->for_each_unit([](soldier& u) { u.orders.order_done = 1; });
        EXPECT_TRUE(ours->is_order_done());
        EXPECT_TRUE(ours->order_in_progress());  // still far from its point
        // Cleared by hand, so that the next part starts from an order that isn't marked done.
        ours->orders.order_done = 0;

        // Near its point a move is over; the next entry starts.
        PlaceAround(*ours, 300.0f, 299.0f);
        EXPECT_FALSE(ours->order_in_progress());
        EXPECT_TRUE(ours->on_order_done(handed_battle_turn()));
        EXPECT_EQ(ours->orders.current, 1);
        EXPECT_EQ(link.Calls("OnGroupOrderComplete"), std::vector<std::string>{"OnGroupOrderComplete 0"});
        // The flag must be down again for the next entry, or that entry would count as done as
        // soon as it starts.
        EXPECT_FALSE(ours->orders.order_done);

        // After the last entry the list is emptied and the group defends facing
        // its heading.
        PlaceAround(*ours, 10.0f, 20.0f);
        // With heading -1 the group has no direction of its own, so the 90 expected below comes
        // from the attack direction the link gives for side 0.
        ours->heading = -1.0f;
        EXPECT_TRUE(ours->on_order_done(handed_battle_turn()));
        EXPECT_EQ(ours->orders.count, 0);
        ASSERT_TRUE(ours->orders.own.set);
        EXPECT_EQ(ours->orders.own.type, kOrderDefend);
        EXPECT_EQ(ours->orders.own.heading, 90);  // side 0 attacks toward +x
        EXPECT_EQ(ours->orders.own.distance, 100);
        ours->for_each_team([](team& t) { EXPECT_EQ(t.orders.own.type, kOrderDefend); });
        // The list is empty now, so the type comes from the group's own order.
        EXPECT_EQ(ours->get_order_type(false), kOrderDefend);
    });
}

TEST_F(GroupOrdersTest, AGroupInAnotherStateDropsItsStoredOrdersWhenItsOrderIsDone) {
    InGameBattle([&] {
        Build();
        // In state 1 an order is accepted and stored, but the list doesn't become active.
        ours->orders.state = 1;
        ASSERT_TRUE(game_battle().ApplyOrder(Order(OrderClass::Move, 1, kPoint), BattleTurn{}));
        EXPECT_FALSE(ours->orders.list_active);
        EXPECT_EQ(ours->get_order_type(false), -1);  // the own order drives it, and it has none yet
        ours->on_order_done(handed_battle_turn());
        EXPECT_EQ(ours->orders.count, 0);
        // The stored move was never carried out, so dropping it reports no completion.
        EXPECT_TRUE(link.Calls("OnGroupOrderComplete").empty());
        // With a recompute the group falls back on its default order.
        EXPECT_EQ(ours->get_order_type(true), kOrderDefend);
        // A group with this out_state gets no default order, even when a recompute is asked for.
        ours->out_state = 2;
        EXPECT_EQ(ours->get_order_type(true), -1);
    });
}

TEST_F(GroupOrdersTest, AnEngagedGroupIsDoneOnceNobodyFights) {
    InGameBattle([&] {
        Build();
        game_battle().ApplyOrder(Order(OrderClass::Move, 1, kPoint), BattleTurn{});
        // Being engaged changes the rule for completion: the order now ends when the fighting
        // does, although no unit has reported and the goal is still far off.
        ours->orders.engaged = 1;
        // One man firing, in any of his action slots that count, keeps the whole group's order
        // open; slot 2 is used here.
        ours->first_unit->actions[2].code = UNIT_ACT_FIRE;
        EXPECT_FALSE(ours->is_order_done());
        ours->first_unit->actions[2].code = -1;
        // With nobody firing any more, the alert alone still holds the order open, so both
        // conditions are checked separately.
        ours->alerted = 1;
        EXPECT_FALSE(ours->is_order_done());
        ours->alerted = 0;
        EXPECT_TRUE(ours->is_order_done());
    });
}

}  // namespace
}  // namespace battletest
