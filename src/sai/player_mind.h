// player_mind.h -- a player's life in a battle: its machine, task forces,
// order queue and the decisions that belong to the whole side.
//
// Every player, human or computer, is set up when the battle screen opens:
// it collects its groups, builds its task forces and deploys them. Only a
// computer player goes on to run them; its orders leave the queue one per
// running tick, onto the session's queue and into the replay like a
// person's. Player machine: 4 waiting, 5 set-up, 1 about to run, 2 running,
// 3 stopped.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "battle/strategic_link.h"
#include "sai/state_machine.h"
#include "sai/task_force.h"
#include "util/refptr.h"
#include "util/timers.h"

class BattleStateVisitor;

namespace HG_Net {
class Order;
}

namespace HG_Battle {
class CPlayer;
}

namespace SAI {

struct OrderState {
    int32_t needs_orders = -1;
    int32_t spare = -1;
};

class CPlayerMind final : public HG_Battle::PlayerMind {
public:
    // `now` (here and below): the game time the caller was handed, which the
    // mind's timers start from and measure against.
    CPlayerMind(HG_Battle::CPlayer& player, uint32_t now);
    ~CPlayerMind() override;

    // Back to what a fresh player holds: its machine, kSetUpDone, active.
    void Reset(uint32_t now);
    void Update(uint32_t now);
    // The queue's new count.
    int AddOrder(HG_Net::Order* order);
    void OnGroupOrderComplete(int32_t group);
    void RequestHelp(int32_t asking_id, int32_t group, uint32_t now);
    // The first untaken infantry or tank task force, taken for the
    // commander; its id, or -1.
    int32_t AttachToTaskForce(CTaskForce& commander);
    CTaskForce* FindTaskForce(int32_t id) const;
    int32_t GetForceValue() const;
    // The home cell and attack direction from the map's closest pair of cells.
    void ChooseHomeCell();
    void Replan();
    // Restarts the plan timer and gives kStart (the battle starts).
    void Start(uint32_t now);

    HG_Battle::CPlayer& Player() const { return player_; }
    int32_t Index() const;
    int32_t Side() const;
    const std::vector<int32_t>& OwnGroups() const { return own_groups_; }
    const std::vector<std::unique_ptr<CTaskForce>>& TaskForces() const { return task_forces_; }
    bool NeedsOrders(int32_t group) const;
    size_t QueuedOrders() const { return queue_.size(); }
    const HG_Net::Order* QueuedOrder(size_t i) const { return queue_[i].Get(); }
    void Walk(BattleStateVisitor& v) const;
    // What both machines of a network game share of the player: its attack
    // direction and home cell, known from the load.
    void WalkShared(BattleStateVisitor& v) const;

    // The mind's machine (Reset builds it): waiting until the set-up is asked
    // for, then set up and waiting again until the battle starts; then
    // planning and running in turn, stopped when the mind goes.
    enum State : int32_t { kPlanning = 1, kRunning = 2, kStopped = 3, kWaiting = 4, kSettingUp = 5 };
    enum Input : int32_t { kStart = 6, kPlanned = 7, kStop = 8, kSetUpDone = 9, kSetUp = 10 };
    int32_t input = kSetUpDone;
    int32_t state = kWaiting;
    bool active = false;
    GameTimer plan_timer{0, 0}, dispatch_timer{0, 0}, support_timer{0, 0};
    bool support_started = false;
    int32_t support_target = -1;
    int32_t posture = 0;
    float attack_direction[2] = {0.0f, 0.0f};
    float home_cell[2] = {0.0f, 0.0f};

private:
    void SetUp(uint32_t now);
    void BuildTaskForces(uint32_t now);
    void Shuffle();
    void Dispatch(uint32_t now);
    void ChooseSupportTarget();
    void RequestSupportFire();
    void RequestSupport();

    HG_Battle::CPlayer& player_;
    std::unique_ptr<CStateMachine> machine_;
    std::vector<int32_t> own_groups_;  // ascending
    std::map<int32_t, OrderState> order_states_;
    std::vector<std::unique_ptr<CTaskForce>> task_forces_;
    std::deque<RefPtr<HG_Net::Order>> queue_;
};

// The mind of a player (nullptr when it has none of this kind).
CPlayerMind* MindOf(const HG_Battle::CPlayer* player);
CPlayerMind* MindOf(int player_index);

}  // namespace SAI
