// The players' lives in a battle, their task forces' missions and orders,
// help and support, and the deployment plans, on a fake battle with a
// steppable game clock.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/battle_state.h"
#include "battle/view_link.h"
#include "platform/rand.h"
#include "sai_fixture.h"
#include "util/random_draws.h"

namespace {

using saitest::SaiTest;
using namespace HG_Net;

struct Placed {
    int group;
    float x, z;
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> Deployments(const std::vector<Order*>& orders) {
    std::vector<Placed> out;
    for (Order* o : orders) {
        auto* m = dynamic_cast<OrderMove*>(o);
        if (!m || m->kind != kMoveDeploy) continue;
        out.push_back({m->group, m->position.x, m->position.z});
    }
    return out;
}

std::string Describe(const Order& o) {
    char text[160];
    if (auto* m = dynamic_cast<const OrderMove*>(&o))
        std::snprintf(text, sizeof text, "move p%d g%d k%d (%g %g %g)", o.player, o.group, m->kind, m->position.x,
                      m->position.y, m->position.z);
    else if (auto* d = dynamic_cast<const OrderDefend*>(&o))
        std::snprintf(text, sizeof text, "defend p%d g%d (%g %g %g)", o.player, o.group, d->position.x, d->position.y,
                      d->position.z);
    else if (auto* a = dynamic_cast<const OrderAttackGroup*>(&o))
        std::snprintf(text, sizeof text, "attack p%d g%d k%d t%d", o.player, o.group, a->kind, a->targetGroup);
    else if (auto* l = dynamic_cast<const OrderAttackLocation*>(&o))
        std::snprintf(text, sizeof text, "fire p%d g%d k%d (%g %g %g)", o.player, o.group, l->kind, l->position.x,
                      l->position.y, l->position.z);
    else if (auto* s = dynamic_cast<const OrderSupport*>(&o))
        std::snprintf(text, sizeof text, "support p%d k%d (%g %g %g)", o.player, s->kind, s->position.x,
                      s->position.y, s->position.z);
    else
        std::snprintf(text, sizeof text, "?");
    return text;
}

std::vector<std::string> QueuedOrders(const SAI::CPlayerMind& m) {
    std::vector<std::string> out;
    for (size_t i = 0; i < m.QueuedOrders(); ++i) out.push_back(Describe(*m.QueuedOrder(i)));
    return out;
}

// ---------------------------------------------------------------- lives

// The battle and its screen give the manager's inputs by number through the
// strategic link, and the state walk (the golden runs) records the numbers.
TEST(ComputerPlayerMachine, TheNamesKeepTheNumbers) {
    using CP = SAI::CComputerPlayer;
    const std::pair<int32_t, int32_t> cases[] = {
        {CP::kSettingUp, 1},    {CP::kRunning, 2},       {CP::kWaiting, 3},  {CP::kStopped, 4},
        {CP::kScreenOpens, 5},  {CP::kPlayersSetUp, 6},  {CP::kShutDown, 7}, {CP::kStop, 8},
    };
    for (const auto& [named, number] : cases) EXPECT_EQ(named, number);
}

// The update plans on the battle it is handed, bound while it runs: not the
// game's, and nothing stays bound after it.
TEST_F(SaiTest, TheUpdatePlansOnTheBattleItIsHanded) {
    AddGroup(0, 0);
    AddGroup(1, 0);
    Load();
    ::Battle other;
    SAI::TheComputerPlayer().Update(other, clock.time);
    EXPECT_EQ(battle.update_bound, &other);
    EXPECT_EQ(&bound_or_game_battle(), &game_battle());
    Tick();
    EXPECT_EQ(battle.update_bound, &game_battle());
}

TEST_F(SaiTest, TheBattleScreenSetsUpEveryPlayerAndTheStartRunsOnlyTheComputer) {
    AddGroup(0, 0);
    AddGroup(1, 0);
    Load();
    SAI::CComputerPlayer& cp = SAI::TheComputerPlayer();
    using CP = SAI::CComputerPlayer;
    EXPECT_EQ(cp.GetState(), CP::kWaiting);
    Tick();
    EXPECT_EQ(cp.GetState(), CP::kWaiting);  // kStop: nothing until the screen opens
    cp.SetInput(CP::kScreenOpens);
    Tick(0);
    EXPECT_EQ(cp.GetState(), CP::kSettingUp);
    EXPECT_EQ(Mind(0).input, 10);
    Tick(0);
    EXPECT_EQ(cp.GetState(), CP::kRunning);
    for (int i : {0, 1}) {
        EXPECT_EQ(Mind(i).state, 5) << i;
        EXPECT_EQ(Mind(i).input, 9) << i;
        EXPECT_EQ(Mind(i).TaskForces().size(), 1u) << i;
    }
    Tick(0);
    for (int i : {0, 1}) EXPECT_EQ(Mind(i).state, 4) << i;
    StartBattle();
    EXPECT_EQ(Mind(0).input, 9);  // the human's player stays put
    EXPECT_EQ(Mind(1).input, 6);
    // Re-plan once more than 3000 ms passed on the plan timer.
    Tick(3001);
    EXPECT_EQ(Mind(1).state, 1);
    EXPECT_EQ(Mind(1).TaskForces()[0]->activity_input, 0);
    Tick(67);
    EXPECT_EQ(Mind(1).state, 1);
    EXPECT_EQ(Mind(1).TaskForces()[0]->activity_input, 5);
    Tick();
    EXPECT_EQ(Mind(1).state, 2);
    EXPECT_EQ(Mind(0).state, 4);
    // Stopping the manager stops the players.
    cp.SetInput(CP::kStop);
    Tick();
    EXPECT_EQ(cp.GetState(), CP::kStopped);
}

TEST_F(SaiTest, TheSetUpDrawsTwiceTheTaskForcesLessOneAndANetworkGameDrawsNothing) {
    for (int i = 0; i < 5; ++i) AddGroup(0, 0);  // three infantry task forces
    AddGroup(0, 7);                              // one of indirect fire
    AddGroup(1, 12);
    Load();
    struct Case {
        bool networked;
        int64_t first_rise;
    } cases[] = {{false, 2 * 4 - 1 + 2 * 1 - 1}, {true, 0}};
    for (const Case& c : cases) {
        Load();
        if (c.networked) HG_Battle::g_player_manager->SetHostMode();
        else
            HG_Battle::g_player_manager->SetSinglePlayerMode();
        seed_random_draws(7);
        counted_rand();
        const RandomDrawCounters before = g_random_draws;
        const uint32_t state = platform::CrtGenerator().State();
        OpenBattleScreen();
        EXPECT_EQ(g_random_draws.first - before.first, c.first_rise) << c.networked;
        EXPECT_EQ(g_random_draws.second, before.second);
        EXPECT_EQ(g_random_draws.kit, before.kit);
        if (c.networked) {
            EXPECT_EQ(platform::CrtGenerator().State(), state);
        }
        EXPECT_EQ(Mind(0).TaskForces().size(), 4u);
    }
}

TEST_F(SaiTest, TheAttackDirectionIsKnownFromTheLoadAndTheSetUpKeepsIt) {
    AddGroup(0, 0);
    AddGroup(1, 0);
    Load();
    float x = 0, z = 0;
    ASSERT_TRUE(SAI::TheComputerPlayer().GetAttackDirection(0, &x, &z));
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(z, 0.0f);
    ASSERT_TRUE(SAI::TheComputerPlayer().GetAttackDirection(1, &x, &z));
    EXPECT_EQ(x, -3.0f);
    OpenBattleScreen();
    for (int i : {0, 1}) {
        float after_x = 0, after_z = 0;
        SAI::TheComputerPlayer().GetAttackDirection(i, &after_x, &after_z);
        EXPECT_EQ(after_x, i == 0 ? 3.0f : -3.0f);
        EXPECT_EQ(after_z, 0.0f);
        EXPECT_EQ(Mind(i).home_cell[0], i == 0 ? 3.0f : 6.0f);
    }
}

// A camera that counts the set-ups' jumps.
class JumpCounter final : public BattleViewLink {
public:
    void PlaceCamera(const float*, const float*) override {}
    void ClearFollow() override {}
    void ForgetBattle() override {}
    void JumpToNextUnit() override { ++jumps; }
    int jumps = 0;
};

// The battle screen reaches the computer player through the battle's link
// only: it switches the victory updates on and off, asks who holds every
// location, and ends the battle; each set-up moves the camera last.
TEST_F(SaiTest, TheBattleScreensCallsReachTheMapAndThePlayers) {
    AddGroup(0, 0);
    AddGroup(1, 0);
    SAI::g_map_manager->AddVictoryLocation({8, 1}, {-1, 4});
    Load();
    StrategicLink& link = *GetStrategicLink();
    SAI::CComputerPlayer& cp = SAI::TheComputerPlayer();
    static JumpCounter camera;  // outlives an early failure's return
    camera.jumps = 0;
    SetBattleViewLink(&camera);
    const auto holder = [] { return SAI::g_map_manager->GetCell({8, 1}).holder; };

    // The hold reads the influence grid; the holders wait for the update.
    EXPECT_FALSE(link.AllVictoryLocationsHeldBy(0));
    EXPECT_FALSE(link.AllVictoryLocationsHeldBy(1));
    battle.influence[{8, 1}] = 1;
    EXPECT_FALSE(link.AllVictoryLocationsHeldBy(0));
    EXPECT_TRUE(link.AllVictoryLocationsHeldBy(1));
    Tick(15001);
    Tick();
    EXPECT_EQ(holder(), -1);  // not before the screen opens

    link.SetPlayerManagerInput(5);
    link.EnableMapUpdates(true);
    Tick(0);
    EXPECT_EQ(camera.jumps, 0);
    Tick(0);
    EXPECT_EQ(camera.jumps, 2);  // every player's set-up
    EXPECT_EQ(holder(), 1);        // more than 15 s since the map was made
    battle.influence[{8, 1}] = 0;
    link.EnableMapUpdates(false);
    Tick(15001);
    Tick();
    EXPECT_EQ(holder(), 1);

    link.EndBattle();
    EXPECT_EQ(cp.GetInput(), SAI::CComputerPlayer::kStop);
    SetBattleViewLink(nullptr);
}

// The walk as text, to compare two moments of it.
class TextWalk final : public BattleStateVisitor {
public:
    bool part(const char* name) override { return Add(name); }
    void enter(const char* name, int index) override { Add(std::string(name) + "[" + std::to_string(index) + "]"); }
    void leave() override { Add("."); }
    void ints(const char* name, const int32_t* v, size_t n, bool) override {
        for (size_t i = 0; i < n; ++i) Add(std::string(name) + "=" + std::to_string(v[i]));
    }
    void shorts(const char* name, const int16_t* v, size_t n, bool) override {
        for (size_t i = 0; i < n; ++i) Add(std::string(name) + "=" + std::to_string(v[i]));
    }
    void bytes(const char* name, const uint8_t* v, size_t n, bool) override {
        for (size_t i = 0; i < n; ++i) Add(std::string(name) + "=" + std::to_string(v[i]));
    }
    void floats(const char* name, const float* v, size_t n, bool) override {
        for (size_t i = 0; i < n; ++i) Add(std::string(name) + "=" + std::to_string(v[i]));
    }
    void text(const char* name, const std::string& t) override { Add(std::string(name) + "=" + t); }
    std::string out;

private:
    bool Add(const std::string& s) {
        out += s + "\n";
        return true;
    }
};

std::string WalkComputerPlayer() {
    TextWalk w;
    SAI::TheComputerPlayer().Walk(w);
    return w.out;
}

// In a network game each machine sets the players up when its own battle
// screen opens, turns apart: the hash both compare leaves that out and keeps
// what they share (the attack directions from the load, the map).
TEST_F(SaiTest, ANetworkGamesWalkLeavesOutWhatEachMachineSetsUpAlone) {
    for (bool networked : {false, true}) {
        battle.groups.clear();
        AddGroup(0, 0);
        AddGroup(1, 0);
        Load();
        if (networked) HG_Battle::g_player_manager->SetHostMode();
        else
            HG_Battle::g_player_manager->SetSinglePlayerMode();
        const std::string before = WalkComputerPlayer();
        EXPECT_NE(before.find("attack direction=3.000000"), std::string::npos) << networked;
        OpenBattleScreen();
        const std::string after = WalkComputerPlayer();
        if (networked) EXPECT_EQ(after, before);
        else EXPECT_NE(after, before);
    }
    HG_Battle::g_player_manager->SetSinglePlayerMode();
}

TEST_F(SaiTest, PostureOneOnlyForTheSideWithFewerGroupsAndNeverForPlayerZero) {
    struct Case {
        int groups0, groups1, posture0, posture1;
    } cases[] = {{2, 1, 0, 1}, {1, 2, 0, 0}, {2, 2, 0, 0}, {0, 3, 0, 0}, {3, 0, 0, 1}};
    for (const Case& c : cases) {
        battle.groups.clear();
        for (int i = 0; i < c.groups0; ++i) AddGroup(0, 0);
        for (int i = 0; i < c.groups1; ++i) AddGroup(1, 0);
        Load();
        OpenBattleScreen();
        EXPECT_EQ(Mind(0).posture, c.posture0) << c.groups0 << ":" << c.groups1;
        EXPECT_EQ(Mind(1).posture, c.posture1) << c.groups0 << ":" << c.groups1;
    }
}

TEST_F(SaiTest, TaskForcesAreBuiltClassMapByClassMap) {
    // Classes: 0 infantry, 11 armour A, 18 commander, 7 and 20 indirect fire,
    // 9 armour B, 15 armour C, 25 infantry too.
    for (int cls : {0, 11, 18, 7, 20, 9, 15, 25, 0}) AddGroup(0, cls);
    AddGroup(1, 0);
    Load();
    seed_random_draws(1);
    SAI::TheComputerPlayer().SetInput(SAI::CComputerPlayer::kScreenOpens);
    Tick(0);
    // Before the shuffle: look at the built order through the ids.
    Tick(0);
    std::map<int, std::pair<int, std::vector<int32_t>>> by_id;
    for (const auto& tf : Mind(0).TaskForces()) by_id[tf->id] = {int(tf->Kind()), tf->Members()};
    using K = SAI::TaskForceKind;
    const std::map<int, std::pair<int, std::vector<int32_t>>> expected = {
        {1, {int(K::Tank), {0, 1}}},          // armour A takes the first infantry group
        {2, {int(K::Commander), {2}}},
        {3, {int(K::IndirectFire), {3, 4}}},
        {4, {int(K::Tank), {5, 7}}},          // armour B the next one
        {5, {int(K::Tank), {6}}},             // armour C alone
        {6, {int(K::Infantry), {8}}},
    };
    EXPECT_EQ(by_id, expected);
    for (const auto& tf : Mind(0).TaskForces()) {
        EXPECT_EQ(tf->initial_mission, tf->Kind() == K::Infantry ? 3 : 1) << tf->id;
        // Classes 14..16 and 20 make mission 2 the task force's input.
        const bool second = tf->id == 3 || tf->id == 5;
        EXPECT_EQ(tf->mission_input, second ? 7 : 0) << tf->id;
    }
}

// ---------------------------------------------------------------- dispatch

TEST_F(SaiTest, OrdersLeaveOnePerRunningTickStampedAtDispatchAndNotWhilePaused) {
    AddGroup(0, 0);
    const int g = AddGroup(1, 0);
    Load();
    OpenBattleScreen();
    StartBattle();
    Tick(3001);
    Tick();
    Tick();
    ASSERT_EQ(Mind(1).state, 2);
    SAI::CPlayerMind& m = Mind(1);
    for (int i = -1; i < 5; ++i) {
        RefPtr<Order> o = new OrderMove(*session, 1, g, kMoveMarch, false, {float(i), 0, 0});
        o->turn = 3;  // what it was built with
        m.AddOrder(o.Get());
    }
    // The dispatch timer was last restarted long ago: the first goes at once.
    Tick(0);
    const int before = session->Queue(kPhaseBattle).Count();
    ASSERT_EQ(before, 1);
    // Stopped clock: the restarted timer never passes 10 ms.
    for (int i = 0; i < 4; ++i) Tick(0);
    EXPECT_EQ(session->Queue(kPhaseBattle).Count(), before);
    EXPECT_EQ(m.QueuedOrders(), 5u);
    // The clock runs again from this tick on: the next ticks find 67 ms.
    Tick(67);
    EXPECT_EQ(session->Queue(kPhaseBattle).Count(), before);
    const int64_t first = session->NextFrameTurn();
    for (int i = 0; i < 5; ++i) {
        // The session on to its next frame; its steps run outside the
        // battle's phase, so that its queue stays as the dispatch left it.
        session->SetRunning(true);
        session->EnterPhase(kPhaseDebriefing);
        while (session->NextFrameTurn() == first + 10 * i) session->Step();
        session->EnterPhase(kPhaseBattle);
        ASSERT_EQ(session->NextFrameTurn(), first + 10 * (i + 1));
        Tick(67);
        ASSERT_EQ(session->Queue(kPhaseBattle).Count(), before + i + 1) << i;
        Order* sent = Queue(kPhaseBattle).back();
        EXPECT_EQ(sent->turn, first + 10 * (i + 1));
        EXPECT_EQ(static_cast<OrderMove*>(sent)->position.x, float(i));
        EXPECT_EQ(session->GetReplay().Count(), Queue(kPhaseDeployment).size() + size_t(before + i + 1));
    }
    EXPECT_EQ(m.QueuedOrders(), 0u);
}

TEST_F(SaiTest, APlayerWithNoGroupsBuildsNothingAndNeverTouchesItsDispatchTimer) {
    AddGroup(0, 0);
    Load();
    OpenBattleScreen();
    StartBattle();
    const uint32_t start = Mind(1).dispatch_timer.start;
    for (int i = 0; i < 400; ++i) Tick();
    EXPECT_EQ(Mind(1).state, 2);
    EXPECT_TRUE(Mind(1).TaskForces().empty());
    EXPECT_EQ(Mind(1).QueuedOrders(), 0u);
    EXPECT_EQ(Mind(1).dispatch_timer.start, start);
}

// ---------------------------------------------------------------- missions and orders

class Missions : public SaiTest {
protected:
    // What the computer queued and sent so far, in order.
    std::vector<std::string> Built() const {
        std::vector<std::string> out;
        for (Order* o : Queue(kPhaseBattle)) out.push_back(Describe(*o));
        for (const std::string& d : QueuedOrders(Mind(1))) out.push_back(d);
        return out;
    }
    // Runs until the computer built an order or the game time passes `limit`.
    void RunUntilBuilt(uint32_t limit) {
        for (int i = 0; i < 100000 && Built().empty() && clock.time < limit; ++i) Tick();
    }
};

TEST_F(Missions, TheFirstActionComesWhenTheActionTimerPassesTenSeconds) {
    AddGroup(0, 0, 100, 100);
    AddGroup(1, 11, 50, 50);  // a tank task force: mission 1, posture 0 engages
    battle.groups[1].has_point = true;
    Load();
    OpenBattleScreen();
    StartBattle();
    int first = -1;
    for (int i = 0; i < 300 && first < 0; ++i) {
        Tick();
        if (Mind(1).QueuedOrders() > 0 || session->Queue(kPhaseBattle).Count() > 0) first = int(clock.time);
    }
    // The action timer started at the set-up (game time 0): the first tick
    // with more than 10000 ms acts.
    EXPECT_EQ(first, 10050 + 67);
}

TEST_F(Missions, EachActionBuildsItsOrders) {
    struct Case {
        const char* name;
        int cls;             // of the computer's one group
        bool has_point;      // the member finds a point toward the target
        int enemy_cls;
        std::vector<std::string> orders;
    } cases[] = {
        // Armour engages: the armour choice finds the enemy tank.
        {"engage", 11, true, 12, {"move p1 g1 k1 (75 0 75)"}},
        {"engage, no point", 11, false, 12, {"defend p1 g1 (50 50 50)"}},
        // Armour C starts in mission 2: a tank engages.
        {"tank mission 2", 15, true, 0, {"move p1 g1 k1 (75 0 75)"}},
        // An infantry task force of posture 0 engages in mission 3.
        {"infantry", 0, true, 0, {"move p1 g1 k1 (75 0 75)"}},
        // A commander with nothing to follow issues nothing.
        {"commander", 18, true, 0, {}},
    };
    for (const Case& c : cases) {
        battle.groups.clear();
        AddGroup(0, c.enemy_cls, 100, 100);
        AddGroup(1, c.cls, 50, 50);
        battle.groups[1].has_point = c.has_point;
        session->Queue(kPhaseBattle).Clear();
        clock.time = 0;
        Load();
        OpenBattleScreen();
        ASSERT_EQ(Mind(1).posture, 0);
        StartBattle();
        RunUntilBuilt(12000);
        EXPECT_EQ(Built(), c.orders) << c.name;
    }
}

TEST_F(Missions, PostureOneHoldsAtTheHeldVictoryLocationOrBehindTheHomeCell) {
    struct Case {
        bool location;
        std::string order;
    } cases[] = {
        // Victory location at (8, 2), held by side 1: the centre of that cell.
        {true, "defend p1 g2 (85 0 25)"},
        // None: home (6, 0) - 3 x (-3, 0) = (15, 0).
        {false, "defend p1 g2 (155 0 5)"},
    };
    for (const Case& c : cases) {
        battle.groups.clear();
        AddGroup(0, 0, 100, 100);
        AddGroup(0, 0, 100, 120);
        AddGroup(1, 11, 60, 20);  // a tank: initial mission 1, posture 1 holds
        if (c.location) SAI::g_map_manager->AddVictoryLocation({8, 2}, {1, 4});
        else SAI::g_map_manager->ClearVictoryLocation({8, 2});
        session->Queue(kPhaseBattle).Clear();
        clock.time = 0;
        Load();
        OpenBattleScreen();
        ASSERT_EQ(Mind(1).posture, 1);
        StartBattle();
        RunUntilBuilt(12000);
        ASSERT_FALSE(Built().empty()) << c.location;
        EXPECT_EQ(Built().front(), c.order) << c.location;
    }
}

TEST_F(Missions, IndirectFireWaitsTwoMinutesThenFiresAtTheLastEnemyScanned) {
    AddGroup(0, 0, 100, 100);
    AddGroup(0, 0, 200, 120);
    AddGroup(1, 7, 60, 20);
    Load();
    OpenBattleScreen();
    StartBattle();
    std::vector<std::string> sent;
    for (int i = 0; i < 3000 && clock.time < 140000; ++i) {
        const int before = session->Queue(kPhaseBattle).Count();
        Tick();
        for (int k = before; k < session->Queue(kPhaseBattle).Count(); ++k) {
            sent.push_back(Describe(*Queue(kPhaseBattle)[size_t(k)]) + " @" + std::to_string(clock.time / 1000));
        }
    }
    ASSERT_FALSE(sent.empty());
    // Started at the re-plan (about 3 s); the first fire after 120 s more.
    EXPECT_EQ(sent.front().substr(0, sent.front().find(" @")), "fire p1 g2 k0 (200 0 120)");
    EXPECT_GE(std::stoi(sent.front().substr(sent.front().find('@') + 1)), 123);
}

TEST_F(Missions, NoTargetsWhenEveryEnemyIsOut) {
    AddGroup(0, 0, 100, 100);
    AddGroup(1, 0, 50, 50);
    AddGroup(1, 0, 50, 60);
    battle.groups[0].out = true;
    Load();
    OpenBattleScreen();
    StartBattle();
    for (int i = 0; i < 400; ++i) Tick();
    EXPECT_TRUE(Built().empty());
}

// ---------------------------------------------------------------- help and support

TEST_F(SaiTest, HelpAndSupportFollowTheRatioBoundsAndTheTimers) {
    struct Case {
        int value;  // of the asking task force's one group, of 1000
        bool asks;
    } cases[] = {{250, false}, {251, true}, {989, true}, {990, false}, {1000, false}, {0, false}};
    for (const Case& c : cases) {
        battle.groups.clear();
        AddGroup(0, 12, 100, 100);  // an enemy tank: the support target
        AddGroup(0, 0, 120, 100);
        AddGroup(1, 0, 50, 50);
        battle.groups[2].value = c.value;
        battle.groups[2].full = 1000;
        battle.support[{1, 1}] = true;  // air only
        clock.time = 0;
        Load();
        OpenBattleScreen();
        StartBattle();
        session->Queue(kPhaseBattle).Clear();
        std::vector<uint32_t> support_at;
        for (int i = 0; i < 6000 && clock.time < 320000; ++i) {
            const int before = session->Queue(kPhaseBattle).Count();
            Tick();
            for (int k = before; k < session->Queue(kPhaseBattle).Count(); ++k)
                if (Queue(kPhaseBattle)[size_t(k)]->Is<OrderSupport>()) support_at.push_back(clock.time);
        }
        if (!c.asks) {
            EXPECT_TRUE(support_at.empty()) << c.value;
            continue;
        }
        ASSERT_GE(support_at.size(), 3u) << c.value;
        // The support timer restarts every waiting tick: 120 s after the
        // re-plan, then every 60 s (the 10 s periodic check asks).
        EXPECT_GT(support_at[0], 120000u + 3000u);
        EXPECT_GT(support_at[1] - support_at[0], 60000u);
        EXPECT_LE(support_at[1] - support_at[0], 70000u);
        EXPECT_GT(support_at[2] - support_at[1], 60000u);
    }
}

TEST_F(SaiTest, SupportGoesByArtilleryThenAirThenNavalAndNeedsATarget) {
    struct Case {
        std::vector<int> kinds;
        bool target;
        int sent_kind;  // -1 none
    } cases[] = {{{0, 1, 2}, true, 0}, {{1, 2}, true, 1}, {{2}, true, 2}, {{}, true, -1}, {{0}, false, -1}};
    for (const Case& c : cases) {
        battle.groups.clear();
        battle.support.clear();
        AddGroup(0, 0, 100, 100);
        AddGroup(1, 0, 50, 50);
        if (!c.target) battle.groups[0].out = true;
        for (int k : c.kinds) battle.support[{1, k}] = true;
        Load();
        OpenBattleScreen();
        StartBattle();
        SAI::CPlayerMind& m = Mind(1);
        clock.time += 120001;
        m.RequestHelp(1, 1, clock.time);
        int sent = -1;
        for (size_t k = 0; k < m.QueuedOrders(); ++k)
            if (auto* s = dynamic_cast<const OrderSupport*>(m.QueuedOrder(k))) {
                sent = s->kind;
                EXPECT_EQ(s->player, 1);  // the player's index
                EXPECT_EQ(s->position.x, 100.0f);
            }
        EXPECT_EQ(sent, c.sent_kind);
    }
}

// ---------------------------------------------------------------- deployment plans

TEST_F(SaiTest, TheForwardPlanTakesTheNearestBorderCellAndItsFreeNeighbour) {
    AddGroup(0, 0);
    AddGroup(0, 0);
    AddGroup(1, 0);
    AddGroup(1, 0);
    AddGroup(1, 0);
    Load();
    OpenBattleScreen();
    ASSERT_EQ(Mind(0).posture, 0);
    const std::vector<Placed> side0 = [&] {
        std::vector<Placed> out;
        for (const Placed& p : Deployments(Queue(kPhaseDeployment)))
            if (p.group < 2) out.push_back(p);
        return out;
    }();
    // (3, 0) is nearest the enemy; its first free own neighbour is (2, 0).
    EXPECT_EQ(side0, (std::vector<Placed>{{0, 35, 5}, {1, 25, 5}}));
    for (Order* o : Queue(kPhaseDeployment)) {
        EXPECT_EQ(o->queue, kPhaseDeployment);
        EXPECT_EQ(o->player, battle.groups[size_t(o->group)].side);
    }
    // The lists are cleared after each player's plans.
    for (const SAI::CMapCell& c : SAI::g_map_manager->GetCells()) EXPECT_TRUE(c.assigned_groups.empty());
}

TEST_F(SaiTest, CrowdedBorderCellsSendTheNextTaskForcesFurther) {
    for (int i = 0; i < 6; ++i) AddGroup(0, 0);
    AddGroup(1, 0);
    Load();
    seed_random_draws(3);
    OpenBattleScreen();
    std::vector<Placed> side0;
    for (const Placed& p : Deployments(Queue(kPhaseDeployment)))
        if (p.group < 6) side0.push_back(p);
    ASSERT_EQ(side0.size(), 6u);
    // Every group lands in side 0's area, no two task forces on one cell.
    std::map<std::pair<float, float>, int> cells;
    for (const Placed& p : side0) {
        EXPECT_LT(p.x, 40.0f);
        EXPECT_LT(p.z, 40.0f);
        ++cells[{p.x, p.z}];
    }
    EXPECT_EQ(cells.size(), 6u);
}

TEST_F(SaiTest, TheDefensivePlanHoldsTheVictoryLocationThenMovesToCover) {
    AddGroup(0, 0);
    AddGroup(0, 0);
    AddGroup(0, 0);
    AddGroup(1, 0);  // one infantry task force for side 1 (fewer groups: posture 1)
    AddGroup(1, 0);
    SAI::g_map_manager->AddVictoryLocation({8, 2}, {1, 4});
    // Better cover east of the location.
    battle.cover[{9, 2}] = 50;
    Load();
    OpenBattleScreen();
    ASSERT_EQ(Mind(1).posture, 1);
    std::vector<Placed> side1;
    for (const Placed& p : Deployments(Queue(kPhaseDeployment)))
        if (p.group >= 3) side1.push_back(p);
    ASSERT_FALSE(side1.empty());
    // The location's cell (8, 2) takes the lower group first; the cover step
    // then moves it to (9, 2), its better neighbour.
    EXPECT_EQ(side1.front(), (Placed{3, 85, 25}));
    bool moved = false;
    for (const Placed& p : side1) moved = moved || (p.group == 3 && p.x == 95.0f && p.z == 25.0f);
    EXPECT_TRUE(moved);
}

TEST_F(SaiTest, ASideWithoutCellsPlacesNothingAndFacesNowhere) {
    AddGroup(0, 0);
    AddGroup(1, 0);
    SAI::g_map_manager->Init(clock.time);
    SAI::g_map_manager->SetMapSize(36, 36);
    SAI::g_map_manager->SetCellControl({3, 3, 1, 0}, 0);
    Load();
    OpenBattleScreen();
    for (const Placed& p : Deployments(Queue(kPhaseDeployment))) EXPECT_EQ(p.group, 0);
    EXPECT_EQ(Mind(1).attack_direction[0], 0.0f);
    EXPECT_EQ(Mind(1).home_cell[0], 0.0f);
}

}  // namespace
