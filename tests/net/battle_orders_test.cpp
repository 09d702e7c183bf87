// Orders posted through the program's session reach a battle loaded from the
// generated data: on their frame they become entries of the group's order
// list, and orders with unusable points change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/orders.h"
#include "battle/scenario.h"
#include "battle_support.h"
#include "game/battle_life.h"
#include "net/links.h"
#include "net/net.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "net_support.h"
#include "sai/map_link.h"
#include "sai/map_manager.h"

namespace {

using namespace HG_Net;

// Every class registered, and Crossroads loaded from the generated data.
// The session runs with nothing bound but its doors; the test's own changes
// and reads of the battle go through a door or the face.
class CrossroadsTest : public battletest::BattleTest {
protected:
    static void SetUpTestSuite() {
        BattleTest::SetUpTestSuite();
        RegisterClasses();
    }
    void LoadCrossroads() {
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
        testing::internal::CaptureStderr();  // no world: the load says so and goes on
        start_game_battle().Load("Crossroads", nullptr, {});
        testing::internal::GetCapturedStderr();
        ASSERT_NE(battle_view().Scenario(), nullptr);
    }
    // The game's scenario, for a change inside a door or a read.
    static const scenario& Shown() { return *battle_view().Scenario(); }
};

class BattleOrders : public CrossroadsTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        LoadCrossroads();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Initialize());
        // As the program's start-up does: the executed orders go to the
        // game's battle.
        SetBattleOrderLink(&GameBattleOrders());
        session_ = g_session_manager;
        session_->SetRunning(true);  // as the battle screen does when it opens
        battletest::InGameBattle([&] {
            for (int i = 0; i < g_scenario->group_count; ++i) {
                full_group* g = g_groups[i];
                if (!g) continue;
                if (!ours_ && g->side == 0 && g->takes_moves && g->may_attack0) ours_ = g;
                if (!theirs_ && g->side == 1) theirs_ = g;
            }
        });
        ASSERT_TRUE(ours_ && theirs_);
    }
    void TearDown() override {
        SetBattleOrderLink(nullptr);
        Shutdown();
        BattleTest::TearDown();
    }

    // Steps until `done` holds; the turn of the step in which it came true,
    // or -1 when it did not within three frames.
    template <class Done>
    int64_t StepUntil(Done done) {
        for (int i = 0; i < 30; ++i) {
            const int64_t turn = session_->CurrentTurn();
            session_->Step();
            if (done()) return turn;
        }
        return -1;
    }
    void EnterPhase(int32_t phase) {
        session_->SetPhase(phase);
        ASSERT_GE(StepUntil([&] { return session_->CurrentPhase() == phase; }), 0);
    }
    // Posts the order and steps until its frame has executed; the turn it executed on.
    int64_t Post(Order* order) {
        RefPtr<Order> held(order);
        const int64_t frame = session_->NextFrameTurn();
        session_->PostOrder(order);
        return StepUntil([&] { return session_->CurrentTurn() > frame; }) == frame ? frame : -1;
    }

    SessionManager* session_ = nullptr;
    full_group* ours_ = nullptr;
    full_group* theirs_ = nullptr;
};

TEST_F(BattleOrders, PostedOrdersJoinTheGroupsListOnTheirTurn) {
    // Deployment: the placement puts the group where it was sent.
    EnterPhase(kPhaseDeployment);
    const Point3 spot{140.0f, 0.0f, 95.0f};
    ASSERT_GE(Post(new OrderMove(*session_, 0, ours_->index, kMoveDeploy, false, spot)), 0);
    EXPECT_FLOAT_EQ(ours_->goal[0], spot.x);
    EXPECT_FLOAT_EQ(ours_->goal[2], spot.z);

    session_->StartGame();
    ASSERT_GE(StepUntil([&] { return session_->CurrentPhase() == kPhaseBattle; }), 0);
    ASSERT_TRUE(Shown().started);

    // A march: nothing before its frame, then the list's first entry,
    // carrying the turn it was stamped with.
    const Point3 road{180.0f, 0.0f, 160.0f};
    RefPtr<OrderMove> march = new OrderMove(*session_, 0, ours_->index, kMoveMarch, false, road);
    const int64_t stamped = march->turn;
    session_->PostOrder(march.Get());
    const int64_t executed = StepUntil([&] { return ours_->orders.count > 0; });
    EXPECT_EQ(executed, stamped);
    ASSERT_EQ(ours_->orders.count, 1);
    EXPECT_EQ(ours_->orders.entries[0].type, kMoveMarch);
    EXPECT_EQ(ours_->orders.entries[0].value, int32_t(stamped));
    EXPECT_FLOAT_EQ(ours_->orders.entries[0].point_b[0], road.x);
    EXPECT_FLOAT_EQ(ours_->orders.entries[0].point_b[2], road.z);

    // A defend appended behind the march.
    RefPtr<OrderDefend> hold = new OrderDefend(kPhaseBattle, 0, 0, ours_->index, true);
    hold->StampTurn(*session_);
    hold->position = {200.0f, 0.0f, 200.0f};
    ASSERT_GE(Post(hold.Get()), 0);
    ASSERT_EQ(ours_->orders.count, 2);
    EXPECT_EQ(ours_->orders.entries[1].type, kOrderDefend);

    // Fire at an enemy group replaces both.
    ASSERT_GE(Post(new OrderAttackGroup(*session_, 0, ours_->index, kAttackFire, false, theirs_->index)), 0);
    ASSERT_EQ(ours_->orders.count, 1);
    EXPECT_EQ(ours_->orders.entries[0].type, kOrderAttackGroup);
    EXPECT_EQ(ours_->orders.entries[0].target_group, theirs_->index);

    ASSERT_GE(Post(new OrderAttackLocation(*session_, 0, ours_->index, kAttackFire, false, road)), 0);
    ASSERT_EQ(ours_->orders.count, 1);
    EXPECT_EQ(ours_->orders.entries[0].type, kOrderFirePoint);

    // Support names no group: the list is untouched.
    ASSERT_GE(Post(new OrderSupport(*session_, 0, kSupportArtillery, false, road)), 0);
    EXPECT_EQ(ours_->orders.count, 1);
    EXPECT_EQ(ours_->orders.entries[0].type, kOrderFirePoint);
}

// A strike spends the allowance of the player who sent it; a player index
// no session has (a forged frame or replay) spends nothing and plans nothing.
// The battle an executed order goes to is the one a link names: the
// registered one, or none at all, never whichever battle the process holds.
class TurnRecorder final : public BattleOrderLink {
public:
    explicit TurnRecorder(const SessionManager& session) : session_(session) {}
    bool ApplyOrder(Order& order, const BattleTurn& now) override {
        orders.emplace_back(order.group, now);
        session_turns.emplace_back(session_.CurrentTurn(), session_.GameTimeMs());
        return true;
    }
    std::vector<std::pair<int32_t, BattleTurn>> orders;
    std::vector<std::pair<int64_t, uint32_t>> session_turns;

private:
    const SessionManager& session_;
};

TEST_F(BattleOrders, TheRegisteredLinkTakesEachExecutedOrderAtItsTurn) {
    TurnRecorder recorder(*session_);
    SetBattleOrderLink(&recorder);
    EnterPhase(kPhaseDeployment);
    const float before[2] = {ours_->goal[0], ours_->goal[2]};
    const int64_t frame = Post(new OrderMove(*session_, 0, ours_->index, kMoveDeploy, false, {140.0f, 0.0f, 95.0f}));
    ASSERT_GE(frame, 0);
    ASSERT_EQ(recorder.orders.size(), 1u);
    EXPECT_EQ(recorder.orders[0].first, ours_->index);
    EXPECT_EQ(recorder.orders[0].second.turn, frame);
    EXPECT_EQ(recorder.orders[0].second.turn, recorder.session_turns[0].first);
    EXPECT_EQ(recorder.orders[0].second.game_time_ms, recorder.session_turns[0].second);
    // The link took it: the game's battle is not also handed it.
    EXPECT_FLOAT_EQ(ours_->goal[0], before[0]);
    EXPECT_FLOAT_EQ(ours_->goal[2], before[1]);
}

TEST_F(BattleOrders, WithNoBattleLinkedAnExecutedOrderIsDroppedAndSaid) {
    SetBattleOrderLink(nullptr);
    EnterPhase(kPhaseDeployment);
    const float before[2] = {ours_->goal[0], ours_->goal[2]};
    testing::internal::CaptureStderr();
    const int64_t frame = Post(new OrderMove(*session_, 0, ours_->index, kMoveDeploy, false, {140.0f, 0.0f, 95.0f}));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_GE(frame, 0);
    EXPECT_FLOAT_EQ(ours_->goal[0], before[0]);
    EXPECT_FLOAT_EQ(ours_->goal[2], before[1]);
    EXPECT_NE(said.find("no battle takes the orders"), std::string::npos) << said;
}

TEST_F(BattleOrders, SupportSpendsItsSendersAllowanceOnly) {
    EnterPhase(kPhaseDeployment);
    session_->StartGame();
    ASSERT_GE(StepUntil([&] { return session_->CurrentPhase() == kPhaseBattle; }), 0);
    battletest::InGameBattle([] { g_scenario->support[0][0] = g_scenario->support[1][0] = 1; });
    const Point3 road{180.0f, 0.0f, 160.0f};
    ASSERT_GE(Post(new OrderSupport(*session_, 5, kSupportArtillery, false, road)), 0);
    EXPECT_EQ(Shown().support[0][0], 1);
    EXPECT_EQ(Shown().support[1][0], 1);
    EXPECT_TRUE(Shown().support_queue.empty());
    ASSERT_GE(Post(new OrderSupport(*session_, 1, kSupportArtillery, false, road)), 0);
    EXPECT_EQ(Shown().support[0][0], 1);
    EXPECT_EQ(Shown().support[1][0], 0);
    // The announcement at least waits in the queue (without a world no shell lands on the map).
    EXPECT_FALSE(Shown().support_queue.empty());
}

// A peer's (or a replay file's) point that is not a number, infinite or far
// beyond any map is refused where the order reaches the battle.
TEST_F(BattleOrders, OrdersWithUnusablePointsChangeNothing) {
    EnterPhase(kPhaseDeployment);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float centre[3] = {ours_->centre[0], ours_->centre[1], ours_->centre[2]};
    for (const Point3& bad : {Point3{nan, 0.0f, 10.0f}, Point3{10.0f, -inf, 10.0f}, Point3{10.0f, 0.0f, inf},
                              Point3{1.0e30f, 0.0f, 10.0f}}) {
        ASSERT_GE(Post(new OrderMove(*session_, 0, ours_->index, kMoveDeploy, false, bad)), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ours_->centre[i], centre[i]);
    }
    session_->StartGame();
    ASSERT_GE(StepUntil([&] { return session_->CurrentPhase() == kPhaseBattle; }), 0);
    const int count = ours_->orders.count;
    const int32_t first_type = ours_->orders.entries[0].type;
    for (const Point3& bad : {Point3{nan, nan, nan}, Point3{-inf, 0.0f, 0.0f}}) {
        Order* orders[] = {new OrderMove(*session_, 0, ours_->index, kMoveAssault, false, bad),
                           new OrderAttackLocation(*session_, 0, ours_->index, kAttackSmoke, false, bad),
                           new OrderSupport(*session_, 0, kSupportAir, false, bad)};
        for (Order* o : orders) ASSERT_GE(Post(o), 0);
        RefPtr<OrderDefend> hold = new OrderDefend(kPhaseBattle, 0, 0, ours_->index, false);
        hold->StampTurn(*session_);
        hold->position = bad;
        ASSERT_GE(Post(hold.Get()), 0);
        EXPECT_EQ(ours_->orders.count, count);
        EXPECT_EQ(ours_->orders.entries[0].type, first_type);
    }
}

// A deployment order forged on the wire: a client's frame deploys one of its
// own groups into the host's area. The host takes it (the group is the
// client's) and the battle refuses it by the group's side, so both machines
// leave the group where it was, whichever side each shows; a point in the
// group's own area is taken.
class ForgedDeployment : public CrossroadsTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        SetStrategicLink(&SAI::GetMapLink());
        LoadCrossroads();
        if (HasFatalFailure()) return;
        // The world's size, as its load would give it: the areas lie on it.
        battletest::InGameBattle([&] {
            saved_extents_ = battle_extents();
            battle_extents().extent_x = battle_extents().extent_z = 362.0f;
            for (int i = 0; i < g_scenario->group_count; ++i)
                if (full_group* g = g_groups[i]; g && g->side == 1 && g->player == 1 && !theirs_) theirs_ = g;
        });
        battletest::ReadGameBattle([] { SAI::g_map_manager->ComputeCellBounds(); });
        ASSERT_TRUE(theirs_);
        Machine machine;
        machine.transport = &line_.First();
        machine.orders = &GameBattleOrders();
        machine.executing = [this](const Event& e) { moves_run_ += e.Is<OrderMove>(); };
        ASSERT_TRUE(Initialize(machine));
        session_ = g_session_manager;
        ASSERT_TRUE(session_->HostSession());
        ASSERT_TRUE(line_.Second().Join("Client", "127.0.0.1", kSessionPort, &listener_));
    }
    void TearDown() override {
        Shutdown();
        battletest::InGameBattle([&] { battle_extents() = saved_extents_; });
        SetStrategicLink(nullptr);
        BattleTest::TearDown();
    }
    // A point in the middle of a cell the side owns.
    static Point3 InAreaOf(int side) {
        for (int x = 0; x < 36; ++x)
            for (int z = 0; z < 36; ++z)
                if (SAI::g_map_manager->GetCellOwner(x, z) == side) {
                    float cx = x + 0.5f, cz = z + 0.5f;
                    SAI::g_map_manager->CellToWorld(cx, cz);
                    return {cx, 0.0f, cz};
                }
        ADD_FAILURE() << "side " << side << " owns no cell";
        return {};
    }
    // The client's frame with the deployment, as a modified client would send it.
    void SendDeployment(const Point3& at) {
        RefPtr<ClientFrame> frame = new ClientFrame;
        auto* order = new OrderMove;
        order->queue = kPhaseDeployment;
        order->player = 1;
        order->group = theirs_->index;
        order->kind = kMoveDeploy;
        order->position = at;
        frame->AddEvent(order);
        ASSERT_TRUE(line_.Second().Send(nettest::Serialize(frame.Get())));
        // Taken into the host's next frame and executed on its turn.
        for (int i = 0; i < 30; ++i) session_->Step();
    }

    struct Quiet : TransportListener {
        void OnServerMessage(int, const PlayerEntry*) override {}
        void OnClientMessage(int, const PlayerEntry*) override {}
    } listener_;
    MemoryLine line_;
    SessionManager* session_ = nullptr;
    full_group* theirs_ = nullptr;
    BattleExtents saved_extents_{};
    int moves_run_ = 0;  // the move orders the host executed
};

TEST_F(ForgedDeployment, OutsideTheSendersAreaIsRefusedWhicheverSideIsShown) {
    const Point3 enemy = InAreaOf(0), own = InAreaOf(1);
    for (int local : {0, 1}) {
        SCOPED_TRACE(local);
        set_this_machine_side(local);
        const float goal[3] = {theirs_->goal[0], theirs_->goal[1], theirs_->goal[2]};
        const int run = moves_run_;
        SendDeployment(enemy);
        EXPECT_EQ(moves_run_, run + 1) << "the group is the client's: the host takes the order";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(theirs_->goal[i], goal[i]);
    }
    set_this_machine_side(0);
    SendDeployment(own);
    EXPECT_EQ(theirs_->goal[0], own.x);
    EXPECT_EQ(theirs_->goal[2], own.z);
}

}  // namespace
