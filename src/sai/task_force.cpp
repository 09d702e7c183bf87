// task_force.cpp -- missions, targets, objectives and the orders they build.
#include "sai/task_force.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_state.h"
#include "battle/roster.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "sai/battle_access.h"
#include "sai/map_manager.h"
#include "sai/player_mind.h"
#include "util/random_draws.h"

namespace SAI {
namespace {

// 2147483520 is the largest float below 2^31. Casting a larger one to int32_t would be undefined,
// so distances from there up become the largest int32_t.
int32_t Trunc(float d) { return d >= 2147483520.0f ? 2147483647 : int32_t(d); }

float Distance3(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

HG_Net::Point3 ToPoint(const float p[3]) { return {p[0], p[1], p[2]}; }

COwnershipMap* Map() { return g_map_manager ? g_map_manager->GetOwnershipMap() : nullptr; }

}  // namespace

// Strength in thousandths of the full value, rounded down: 45 of 60 gives 750. A group with no
// full value counts as 0, which also avoids dividing by zero.
int32_t GroupStrength(int32_t group) {
    BattleAccess& b = Battle();
    const int32_t full = b.GroupFullValue(group);
    return full > 0 ? b.GroupValue(group) * 1000 / full : 0;
}

CTaskForce::CTaskForce(CPlayerMind& owner, TaskForceKind kind, uint32_t now) : owner_(owner), kind_(kind) {
    for (GameTimer* t : {&mission_timer, &action_timer, &periodic_timer, &objective_timer, &age_timer, &fire_timer})
        t->Reset(now);
}

CTaskForce::~CTaskForce() { Release(); }

void CTaskForce::Init(int32_t new_id, int32_t initial, int32_t player, int32_t new_side) {
    id = new_id;
    initial_mission = initial;
    player_index = player;
    side = new_side;
    activity = std::make_unique<CStateMachine>(kIdle);
    activity->AddState(kStarting, {{kStarted, kActive}});
    activity->AddState(kActive, {{kHalt, kHalted}});
    activity->AddState(kHalted, {{kGo, kStarting}});
    activity->AddState(kIdle, {{kGo, kStarting}});
    activity_state = kIdle;
    // Every mission but the objective's leads to each other one; the
    // objective's is left only by a new task force.
    mission = std::make_unique<CStateMachine>(initial);
    for (int32_t s = kHold; s <= kHelp; ++s) {
        // Four slots, one for each other mission. With fewer, AddTransition would store nothing
        // for the last pair and that move would be missing.
        auto st = std::make_unique<CState>(s, 4);
        for (int32_t m = kHold; m <= kObjective; ++m)
            if (m != s) st->AddTransition(m + kMissionInput, m);
        mission->AddState(st);
    }
    mission->AddState(kObjective, {});
    mission_state = initial;
    action = std::make_unique<CStateMachine>(kWaiting);
    action->AddState(kReady, {{kWait, kWaiting}});
    action->AddState(kWaiting, {{kAct, kReady}});
    action_state = kWaiting;
    active = true;
    attack_target = help_target = objective = -1;
    // A multiple of 100 from 0 to 99900: a draw of 12345 gives 34500. It spreads the forces' first
    // objective checks over time. Each Init takes one draw, so the number of forces shifts the
    // draws that follow.
    objective_delay = (counted_rand(DrawCounter::First) % 1000) * 100;
}

// Drops the machines and clears active, on which Update returns before it would call Apply on a
// null machine. A second call, such as the one from the destructor, does nothing.
void CTaskForce::Release() {
    if (!active) return;
    activity.reset();
    mission.reset();
    action.reset();
    activity_input = kHalt;
    active = false;
}

// upper_bound keeps members_ sorted, which the binary search in Holds relies on. One member of
// class 14 to 16 or 20 is enough to give the whole force the attack mission.
void CTaskForce::AddGroup(int32_t group) {
    members_.insert(std::upper_bound(members_.begin(), members_.end(), group), group);
    for (int32_t m : members_) {
        const int32_t c = Battle().GroupClass(m);
        if ((c >= 14 && c <= 16) || c == 20) mission_input = MissionInput(kAttack);
    }
}

bool CTaskForce::Holds(int32_t group) const {
    return std::binary_search(members_.begin(), members_.end(), group);
}

// A pair waits until both groups need orders. A force without members passes the loop and wakes at
// once.
void CTaskForce::WakeIfAllIdle() {
    for (int32_t m : members_)
        if (!owner_.NeedsOrders(m)) return;
    Wake();
}

// The marches are queued at once, while the mission changes at the next Apply. A force on its
// objective has no move for kHelp, so it gets the marches but keeps its mission.
void CTaskForce::SendToHelp(int32_t group) {
    help_target = group;
    mission_input = MissionInput(kHelp);
    MoveToHelpTarget();
}

// ---------------------------------------------------------------- the tick

void CTaskForce::Update(uint32_t now) {
    if (!active) return;
    // The periodic checks, while running (as the last tick left it).
    if (activity_state == kActive) {
        // The position is refreshed here because the objective claim below measures from it.
        // DamageCheck writes mission_input before the claim does, so when both fall in one tick
        // the objective wins.
        if (periodic_timer.Elapsed(now) > 10000u) {
            RefreshPosition();
            if (owner_.posture == 1) DamageCheck();
            StrengthCheck(now);
            periodic_timer.Reset(now);
        }
        if (objective_timer.Elapsed(now) > uint32_t(objective_delay)) {
            // A force claims one objective: once objective holds a cell, no other is asked for. A
            // claim that gives -1 is tried again after the next delay.
            if ((age_timer.Elapsed(now) > 600000u || OpposingSideWeakened()) && objective == -1) {
                if (COwnershipMap* map = Map()) {
                    const int32_t cell = map->ClaimNearestObjective(side, position);
                    if (cell != -1) {
                        mission_input = MissionInput(kObjective);
                        objective = cell;
                    }
                }
            }
            objective_timer.Reset(now);
            objective_delay = (counted_rand(DrawCounter::First) % 1000) * 100 + 20;
        }
    }
    // The machines.
    activity_state = activity->Apply(activity_input);
    mission_state = mission->Apply(mission_input);
    action_state = action->Apply(action_input);
    // The action step.
    if (activity_state == kStarting) {
        action_input = kAct;
        activity_input = kStarted;
        OnStart(now);
    }
    if (action_state == kReady && action_timer.Elapsed(now) > 10000u) {
        if (mission_state >= kHold && mission_state <= kObjective) {
            switch (mission_state) {
                case kHold: RunMission1(now); break;
                case kAttack: RunMission2(now); break;
                case kEngage: RunMission3(now); break;
                case kHelp: RunMission4(now); break;
                default: RunMission5(); break;
            }
            mission_timer.Reset(now);
            action_input = kWait;
        }
        action_timer.Reset(now);
    }
    if (action_state == kWaiting && activity_state == kActive && mission_timer.Elapsed(now) > 120000u)
        action_input = kAct;
}

void CTaskForce::RefreshPosition() {
    if (!members_.empty()) Battle().GroupCentre(members_.front(), position);
}

// Strengths from 1 to 899 call for help. Healthy members write kHold and the first damaged one
// overrides it: 950 followed by 700 ends with kHelp and the second member as the target. When none
// is damaged, kHold stands and also ends an earlier kHelp or kAttack.
void CTaskForce::DamageCheck() {
    for (int32_t m : members_) {
        const int32_t s = GroupStrength(m);
        if (s >= 900 || s <= 0) {
            mission_input = MissionInput(kHold);
            continue;
        }
        help_target = m;
        mission_input = MissionInput(kHelp);
        MoveToHelpTarget();
        return;
    }
}

void CTaskForce::StrengthCheck(uint32_t now) {
    BattleAccess& b = Battle();
    int32_t value = 0, full = 0;
    for (int32_t m : members_) {
        value += b.GroupValue(m);
        full += b.GroupFullValue(m);
    }
    // With no full value the ratio is 0, below the range, so nothing is asked. 150 of 200 gives
    // 0.75 and asks; at 0.25 or less the force no longer does. The first member is the one named,
    // though another may be the weak one.
    const float ratio = full > 0 ? float(value) / float(full) : 0.0f;
    if (ratio > 0.25f && ratio < 0.99f && !members_.empty()) owner_.RequestHelp(id, members_.front(), now);
}

bool CTaskForce::OpposingSideWeakened() const {
    int32_t all = 0, in = 0;
    for (HG_Battle::CPlayer* p : HG_Battle::g_player_manager->GetOpposingPlayers(side)) {
        const CPlayerMind* mind = MindOf(p);
        if (!mind) continue;
        for (int32_t g : mind->OwnGroups()) {
            ++all;
            if (!Battle().GroupOut(g)) ++in;
        }
    }
    if (all < 1) return false;
    // Four of ten left is 0.4 and counts as weakened; two of four is exactly 0.5 but passes
    // through in < 3. A side that has just one or two groups therefore counts as weakened from the
    // start.
    return float(in) / float(all) < 0.5f || in < 3;
}

// ---------------------------------------------------------------- targets

void CTaskForce::ChooseTarget() {
    attack_target = -1;
    BattleAccess& b = Battle();
    for (HG_Battle::CPlayer* p : HG_Battle::g_player_manager->GetOpposingPlayers(side)) {
        const CPlayerMind* mind = MindOf(p);
        if (!mind) continue;
        for (int32_t g : mind->OwnGroups()) {
            float centre[3];
            b.GroupCentre(g, centre);
            RefreshPosition();
            // A group that qualifies overwrites the one before, so the last in player and group
            // order stays, not the nearest. If none is within reach, attack_target remains -1.
            if (!b.GroupOut(g) && Trunc(Distance3(position, centre)) < 1000000) attack_target = g;
        }
    }
}

void CTaskForce::ChooseArmourTarget() {
    attack_target = -1;
    std::vector<HG_Battle::CPlayer*> opposing = HG_Battle::g_player_manager->GetOpposingPlayers(side);
    if (opposing.empty()) return ChooseTarget();
    BattleAccess& b = Battle();
    for (HG_Battle::CPlayer* p : opposing) {
        const CPlayerMind* mind = MindOf(p);
        if (!mind) continue;
        for (int32_t g : mind->OwnGroups()) {
            float centre[3];
            b.GroupCentre(g, centre);
            RefreshPosition();
            if (ArmourTargetClass(b.GroupClass(g)) && !b.GroupOut(g) && Trunc(Distance3(position, centre)) <= 999999)
                attack_target = g;
        }
    }
    if (attack_target == -1) ChooseTarget();
}

// ---------------------------------------------------------------- actions

void CTaskForce::Queue(HG_Net::Order* order) {
    RefPtr<HG_Net::Order> held(order);
    owner_.AddOrder(order);
}

void CTaskForce::QueueDefend(HG_Net::SessionManager& s, int32_t member, const HG_Net::Point3& position) {
    auto* d = new HG_Net::OrderDefend(HG_Net::kPhaseBattle, 0, side, member, false);
    // This constructor is given no session, so the turn is stamped separately. Dispatch sets it
    // anew when the order is posted.
    d->StampTurn(s);
    d->position = position;
    Queue(d);
}

// A march toward the target group; a member with no way toward it is told
// to defend instead.
void CTaskForce::QueueApproach(HG_Net::SessionManager& s, int32_t member, int32_t target) {
    float point[3];
    if (Battle().PointToward(member, target, point))
        Queue(new HG_Net::OrderMove(s, side, member, HG_Net::kMoveMarch, false, ToPoint(point)));
    else
        QueueDefend(s, member, {50.0f, 50.0f, 50.0f});
}

void CTaskForce::Engage() {
    HG_Net::SessionManager* s = HG_Net::g_session_manager;
    if (!s) return;
    for (int32_t m : members_) {
        // Forces that began on kHold, such as the tanks, look for armour first; the infantry,
        // which began on kEngage, takes what ChooseTarget gives.
        if (initial_mission == kHold) ChooseArmourTarget();
        else ChooseTarget();
        if (attack_target == -1) continue;
        QueueApproach(*s, m, attack_target);
    }
}

void CTaskForce::Attack() {
    HG_Net::SessionManager* s = HG_Net::g_session_manager;
    if (!s) return;
    for (int32_t m : members_) {
        ChooseTarget();
        if (attack_target != -1)
            Queue(new HG_Net::OrderAttackGroup(*s, side, m, HG_Net::kAttackFire, false, attack_target));
    }
}

void CTaskForce::Hold() {
    HG_Net::SessionManager* s = HG_Net::g_session_manager;
    COwnershipMap* map = Map();
    if (!s || !map) return;
    // defend_point is in cells and may lie off the grid when RunMission1 worked it out from the
    // home cell, so it is clamped before it picks a cell.
    map->ClampToGrid(defend_point[0], defend_point[1]);
    float centre[3];
    COwnershipMap::GetCentre(map->GetCell(Trunc(defend_point[0]), Trunc(defend_point[1])), centre);
    for (int32_t m : members_) QueueDefend(*s, m, ToPoint(centre));
}

void CTaskForce::MoveToHelpTarget() {
    HG_Net::SessionManager* s = HG_Net::g_session_manager;
    if (!s) return;
    BattleAccess& b = Battle();
    for (int32_t m : members_) {
        if (help_target == -1) return;
        if (b.GroupOut(help_target)) {
            // Cleared once the group is out, so the next member ends the loop and later runs queue
            // nothing until a new target is set.
            help_target = -1;
            continue;
        }
        QueueApproach(*s, m, help_target);
    }
}

void CTaskForce::RunMission1(uint32_t) {
    if (owner_.posture == 0) return Engage();
    if (initial_mission == kEngage) return Engage();
    COwnershipMap* map = Map();
    std::vector<int32_t> held = map ? map->GetHeldVictoryLocations(side) : std::vector<int32_t>();
    if (!held.empty()) {
        const CMapCell c = map->GetCellByIndex(held.front());
        defend_point[0] = float(c.x);
        defend_point[1] = float(c.y);
    } else {
        // Three times the attack direction behind the home cell, away from the enemy. Home (4, 2)
        // and direction (3, 0) give (-5, 2), which Hold brings back onto the grid.
        defend_point[0] = owner_.home_cell[0] - 3.0f * owner_.attack_direction[0];
        defend_point[1] = owner_.home_cell[1] - 3.0f * owner_.attack_direction[1];
    }
    Hold();
}

void CTaskForce::RunMission3(uint32_t) {
    if (owner_.posture == 0) Engage();
}

void CTaskForce::RunMission2(uint32_t) { Attack(); }

void CTaskForce::RunMission4(uint32_t) { MoveToHelpTarget(); }

void CTaskForce::RunMission5() {
    HG_Net::SessionManager* s = HG_Net::g_session_manager;
    COwnershipMap* map = Map();
    if (objective == -1 || !s || !map) return;
    float centre[3];
    COwnershipMap::GetCentre(map->GetCellByIndex(objective), centre);
    for (int32_t m : members_) Queue(new HG_Net::OrderMove(*s, side, m, HG_Net::kMoveMarch, false, ToPoint(centre)));
}

void CTaskForce::Fire(uint32_t now) {
    HG_Net::SessionManager* s = HG_Net::g_session_manager;
    // Fire does not restart fire_timer; the indirect fire force does so in OnStart. The wait
    // therefore holds back the first shots after a start, and later ones are spaced by the mission
    // timer.
    if (!s || fire_timer.Elapsed(now) <= 120000u) return;
    for (int32_t m : members_) {
        ChooseTarget();
        if (attack_target == -1) continue;
        float centre[3];
        Battle().GroupCentre(attack_target, centre);
        Queue(new HG_Net::OrderAttackLocation(*s, side, m, HG_Net::kAttackFire, false, ToPoint(centre)));
    }
}

void CTaskForce::Follow() {
    // attached stays -1 until a force is free, and the request is repeated at each run.
    // FindTaskForce finds nothing for -1, because ids start at 1.
    if (attached == -1) attached = owner_.AttachToTaskForce(*this);
    help_target = -1;
    if (const CTaskForce* followed = owner_.FindTaskForce(attached)) {
        // Follows the first member with strength left. If none has any, help_target stays -1 and
        // MoveToHelpTarget queues nothing.
        for (int32_t m : followed->Members()) {
            if (GroupStrength(m) > 0) {
                help_target = m;
                break;
            }
        }
    }
    MoveToHelpTarget();
}

void CTaskForce::Walk(BattleStateVisitor& v) const {
    v.i32("kind", int32_t(kind_));
    v.ints("members", members_.data(), members_.size(), true);
    v.i32("attack target", attack_target);
    v.i32("help target", help_target);
    v.f32s("position", position);
    v.i32("activity", activity_state);
    v.i32("activity input", activity_input);
    v.i32("initial mission", initial_mission);
    v.i32("mission", mission_state);
    v.i32("mission input", mission_input);
    v.i32("action", action_state);
    v.i32("action input", action_input);
    v.i32("id", id);
    v.i32("side", side);
    v.i32("player", player_index);
    v.u8("taken", taken ? 1 : 0);
    v.f32s("defend point", defend_point);
    v.u8("active", active ? 1 : 0);
    const int32_t starts[] = {int32_t(mission_timer.start), int32_t(action_timer.start), int32_t(periodic_timer.start),
                              int32_t(objective_timer.start), int32_t(age_timer.start), int32_t(fire_timer.start)};
    v.i32s("timer starts", starts);
    v.i32("objective delay", objective_delay);
    v.i32("objective", objective);
    v.i32("attached", attached);
}

// ---------------------------------------------------------------- the kinds

namespace {

class CInfantryTF final : public CTaskForce {
public:
    CInfantryTF(CPlayerMind& owner, uint32_t now) : CTaskForce(owner, TaskForceKind::Infantry, now) {}
};

// For a tank force the attack mission means marching at the target through Engage, not the fire
// orders of the base Attack.
class CTankTF final : public CTaskForce {
public:
    CTankTF(CPlayerMind& owner, uint32_t now) : CTaskForce(owner, TaskForceKind::Tank, now) {}
    void RunMission2(uint32_t) override { Engage(); }
};

// Four missions end in Fire, so the force shoots from where it stands. The objective mission is
// not overridden and still marches to its cell.
class CIndirectFireTF final : public CTaskForce {
public:
    CIndirectFireTF(CPlayerMind& owner, uint32_t now) : CTaskForce(owner, TaskForceKind::IndirectFire, now) {}
    void OnStart(uint32_t now) override { fire_timer.Reset(now); }
    void RunMission1(uint32_t now) override { Fire(now); }
    void RunMission3(uint32_t now) override { Fire(now); }
    void RunMission2(uint32_t now) override { Fire(now); }
    void RunMission4(uint32_t now) override { Fire(now); }
};

// SendToHelp can still queue marches for this force at once, but the next run of one of these
// missions lets Follow set the target back to the followed force.
class CCommanderTF final : public CTaskForce {
public:
    CCommanderTF(CPlayerMind& owner, uint32_t now) : CTaskForce(owner, TaskForceKind::Commander, now) {}
    void RunMission1(uint32_t) override { Follow(); }
    void RunMission3(uint32_t) override { Follow(); }
    void RunMission2(uint32_t) override { Follow(); }
    void RunMission4(uint32_t) override { Follow(); }
};

}  // namespace

std::unique_ptr<CTaskForce> MakeTaskForce(CPlayerMind& owner, TaskForceKind kind, uint32_t now) {
    switch (kind) {
        case TaskForceKind::Tank: return std::make_unique<CTankTF>(owner, now);
        case TaskForceKind::IndirectFire: return std::make_unique<CIndirectFireTF>(owner, now);
        case TaskForceKind::Commander: return std::make_unique<CCommanderTF>(owner, now);
        default: return std::make_unique<CInfantryTF>(owner, now);
    }
}

}  // namespace SAI
