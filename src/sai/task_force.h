// task_force.h -- the computer player's unit of command: one or two groups
// under one mission.
//
// A player builds its task forces once, when the battle screen opens; each
// plans its groups' deployment at once. A computer player's task forces
// then choose missions, targets and objectives every running tick and put
// their orders into the player's queue, never onto the session themselves.
// Each runs three small machines: its activity, its mission and its action
// (below). Inputs stand until replaced.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "sai/state_machine.h"
#include "util/timers.h"

class BattleStateVisitor;

namespace HG_Net {
class Order;
class SessionManager;
struct Point3;
}

namespace SAI {

class CPlayerMind;

enum class TaskForceKind : int32_t { Infantry = 0, Tank = 1, IndirectFire = 2, Commander = 3 };

class CTaskForce {
public:
    // `now` (here and below): the game time the owner was handed, which the
    // timers start from and measure against.
    CTaskForce(CPlayerMind& owner, TaskForceKind kind, uint32_t now);
    virtual ~CTaskForce();
    CTaskForce(const CTaskForce&) = delete;
    CTaskForce& operator=(const CTaskForce&) = delete;

    // One running tick of the owning player.
    void Update(uint32_t now);
    // Id (1-based place of creation), initial mission (kEngage infantry,
    // kHold the others); draws the first objective delay (one counted draw).
    void Init(int32_t id, int32_t initial_mission, int32_t player_index, int32_t side);
    void Release();
    // Joins the group; a member of class 14..16 or 20 turns the mission to kAttack.
    void AddGroup(int32_t group);
    void Wake() { action_input = kAct; }
    // Wakes when every member needs orders.
    void WakeIfAllIdle();
    // Help target := group, mission kHelp, and the move toward it at once.
    void SendToHelp(int32_t group);

    // The deployment plan of the owner's posture (every kind plans alike).
    void Plan();
    virtual void OnStart(uint32_t) {}
    virtual void RunMission1(uint32_t now);
    virtual void RunMission3(uint32_t now);
    virtual void RunMission2(uint32_t now);
    virtual void RunMission4(uint32_t now);
    void RunMission5();

    bool Holds(int32_t group) const;
    const std::vector<int32_t>& Members() const { return members_; }
    TaskForceKind Kind() const { return kind_; }
    void Walk(BattleStateVisitor& v) const;

    int32_t attack_target = -1;
    int32_t help_target = -1;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // The activity: idle until the owner's go, then starting (one tick),
    // running, and stopped when released.
    enum Activity : int32_t { kStarting = 1, kActive = 2, kHalted = 3, kIdle = 4 };
    enum ActivityInput : int32_t { kGo = 5, kStarted = 6, kHalt = 7 };
    // The mission; its input is the mission to take, plus kMissionInput.
    enum Mission : int32_t { kHold = 1, kAttack = 2, kEngage = 3, kHelp = 4, kObjective = 5 };
    static constexpr int32_t kMissionInput = 5;
    // The action: ready to act on the mission, or waiting after it acted.
    enum Action : int32_t { kReady = 1, kWaiting = 2 };
    enum ActionInput : int32_t { kAct = 3, kWait = 4 };
    static constexpr int32_t MissionInput(Mission m) { return m + kMissionInput; }

    std::unique_ptr<CStateMachine> activity;
    int32_t activity_state = kIdle, activity_input = 0;
    std::unique_ptr<CStateMachine> mission;
    int32_t initial_mission = kHold, mission_state = kHold, mission_input = 0;
    std::unique_ptr<CStateMachine> action;
    int32_t action_state = kWaiting, action_input = 0;
    int32_t id = 0;
    int32_t side = -1;
    int32_t player_index = -1;
    bool taken = false;
    float defend_point[2] = {0.0f, 0.0f};
    bool active = false;
    GameTimer mission_timer{0, 0}, action_timer{0, 0}, periodic_timer{0, 0}, objective_timer{0, 0}, age_timer{0, 0};
    int32_t objective_delay = 0;
    int32_t objective = -1;
    // Indirect fire: restarted when the task force starts.
    GameTimer fire_timer{0, 0};
    // A commander: the task force it follows (-1 none).
    int32_t attached = -1;

protected:
    CPlayerMind& owner_;

    void RefreshPosition();
    void DamageCheck();
    void StrengthCheck(uint32_t now);
    bool OpposingSideWeakened() const;
    void ChooseTarget();
    void ChooseArmourTarget();
    void Engage();
    void Attack();
    void Hold();
    void MoveToHelpTarget();
    void Fire(uint32_t now);
    void Follow();
    void Queue(HG_Net::Order* order);
    void QueueDefend(HG_Net::SessionManager& s, int32_t member, const HG_Net::Point3& position);
    void QueueApproach(HG_Net::SessionManager& s, int32_t member, int32_t target);
    void ForwardPlan();
    void DefensivePlan();

private:
    TaskForceKind kind_;
    std::vector<int32_t> members_;  // ascending group index
};

std::unique_ptr<CTaskForce> MakeTaskForce(CPlayerMind& owner, TaskForceKind kind, uint32_t now);

// A group's strength: current value x 1000 / full value (0 without one).
int32_t GroupStrength(int32_t group);

}  // namespace SAI
