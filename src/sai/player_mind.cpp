// player_mind.cpp -- a player's set-up, re-plan, order dispatch, help and support.
#include "sai/player_mind.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_state.h"
#include "battle/roster.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "platform/rand.h"
#include "sai/battle_access.h"
#include "sai/computer_player.h"
#include "sai/map_manager.h"
#include "util/random_draws.h"

namespace SAI {
namespace {

// The six class maps, in the order the task forces drain them.
enum ClassMap { kArmourA, kCommanders, kIndirect, kArmourB, kArmourC, kInfantry, kClassMaps };

// Classes 7 and 20 have to be tested before the ranges: 7 would otherwise match c < 8 and end up
// with the infantry. A class that no test claims also falls through to infantry, so 21 gives
// kInfantry.
ClassMap ClassMapOf(int32_t c) {
    if (c == 7 || c == 20) return kIndirect;
    if (c >= 17 && c <= 19) return kCommanders;
    if (c < 8) return kInfantry;
    if (c >= 11 && c <= 13) return kArmourA;
    if (c >= 14 && c <= 16) return kArmourC;
    if (c >= 8 && c <= 10) return kArmourB;
    return kInfantry;
}

int32_t Take(std::vector<int32_t>& map) {
    const int32_t g = map.front();
    map.erase(map.begin());
    return g;
}

}  // namespace

CPlayerMind* MindOf(const HG_Battle::CPlayer* player) {
    return player ? dynamic_cast<CPlayerMind*>(player->GetMind()) : nullptr;
}

CPlayerMind* MindOf(int player_index) {
    return HG_Battle::g_player_manager ? MindOf(HG_Battle::g_player_manager->GetPlayer(player_index)) : nullptr;
}

CPlayerMind::CPlayerMind(HG_Battle::CPlayer& player, uint32_t now) : player_(player) { Reset(now); }

CPlayerMind::~CPlayerMind() {
    if (active) input = kStop;
    task_forces_.clear();
    queue_.clear();
    active = false;
}

void CPlayerMind::Reset(uint32_t now) {
    // The machine starts in kWaiting with kSetUpDone as its input. kWaiting has no move for that
    // input, so Update idles until the input becomes kSetUp or kStart. State ids must not be 0,
    // which CState uses for a free slot.
    machine_ = std::make_unique<CStateMachine>(kWaiting);
    machine_->AddState(kPlanning, {{kPlanned, kRunning}});
    machine_->AddState(kRunning, {{kStop, kStopped}});
    machine_->AddState(kStopped, {{kStart, kPlanning}});
    machine_->AddState(kWaiting, {{kStart, kPlanning}, {kSetUp, kSettingUp}});
    // SetUp leaves kSetUpDone behind, but a Start before the next Update replaces it with kStart.
    // The second move lets the battle begin straight from set-up in that case.
    machine_->AddState(kSettingUp, {{kSetUpDone, kWaiting}, {kStart, kPlanning}});
    state = kWaiting;
    input = kSetUpDone;
    active = true;
    own_groups_.clear();
    order_states_.clear();
    task_forces_.clear();
    queue_.clear();
    for (GameTimer* t : {&plan_timer, &dispatch_timer, &support_timer}) t->Reset(now);
    support_started = false;
    support_target = -1;
    posture = 0;
    attack_direction[0] = attack_direction[1] = 0.0f;
    home_cell[0] = home_cell[1] = 0.0f;
}

int32_t CPlayerMind::Index() const { return player_.GetIndex(); }
int32_t CPlayerMind::Side() const { return player_.GetSide(); }

bool CPlayerMind::NeedsOrders(int32_t group) const {
    auto it = order_states_.find(group);
    return it != order_states_.end() && it->second.needs_orders == 1;
}

// Applies the standing input once, then does the work of the state reached, so an input set during
// a tick acts in the next one. After Start the next Update enters kPlanning and stays there, as
// kStart has no move in it, until the plan timer passes 3000. Replan then runs once and kPlanned
// leads to kRunning a tick later.
void CPlayerMind::Update(uint32_t now) {
    state = machine_->Apply(input);
    switch (state) {
        case kSettingUp: SetUp(now); break;
        case kPlanning:
            if (plan_timer.Elapsed(now) > 3000u) {
                Replan();
                input = kPlanned;
            }
            support_timer.Reset(now);
            break;
        case kRunning:
            // The task forces run before Dispatch, so an order they queue can leave in the same
            // tick. Nothing reached from their Update may add or remove task forces, as this loop
            // is still walking the vector.
            for (const auto& tf : task_forces_) tf->Update(now);
            Dispatch(now);
            break;
        default:
            break;
    }
}

void CPlayerMind::Start(uint32_t now) {
    plan_timer.Reset(now);
    input = kStart;
}

// ---------------------------------------------------------------- set-up

void CPlayerMind::SetUp(uint32_t now) {
    // Both machines of a network game set up both players, each when its
    // own battle screen opens: the shared generator must not notice.
    const bool networked = HG_Battle::g_player_manager->IsNetworked();
    // Task force Init and Shuffle both draw from the generator, so its state and the counters have
    // to be saved before the forces are built.
    const uint32_t generator = platform::CrtGenerator().State();
    const RandomDrawCounters counters = g_random_draws;

    BattleAccess& b = Battle();
    own_groups_.clear();
    order_states_.clear();
    for (int32_t g = 0; g < b.GroupCount(); ++g) {
        if (!b.GroupExists(g) || b.GroupSide(g) != Side()) continue;
        own_groups_.push_back(g);
        // A fresh entry holds -1, so NeedsOrders says false until Replan or a completed order sets
        // it to 1.
        order_states_[g] = OrderState{};
    }
    BuildTaskForces(now);
    // The initial plan.
    int32_t opposing = 0;
    for (HG_Battle::CPlayer* p : HG_Battle::g_player_manager->GetOpposingPlayers(Side()))
        if (const CPlayerMind* m = MindOf(p)) opposing += int32_t(m->OwnGroups().size());
    // Posture 1 marks a player with fewer groups than the opposing minds hold between them: 5
    // against 6 gives 1, 6 against 6 gives 0. It switches on DamageCheck and the sending of help,
    // and makes the kHold mission of the tank forces defend a point instead of engaging.
    posture = int32_t(own_groups_.size()) < opposing ? 1 : 0;
    ChooseHomeCell();
    Shuffle();
    for (const auto& tf : task_forces_) tf->Plan();
    if (g_map_manager) {
        if (COwnershipMap* map = g_map_manager->GetOwnershipMap()) map->ClearAssignedGroups();
        g_map_manager->ShowControlAreas();
    }
    input = kSetUpDone;
    if (networked) {
        platform::CrtGenerator().SetState(generator);
        g_random_draws = counters;
    }
    // Machine-local: the camera reads no shared state.
    TheComputerPlayer().JumpCamera();
}

// Sorts the groups by class and drains the maps in a fixed order. Armour A has first call on the
// infantry, armour B takes from what is left, and the remaining infantry forms pairs of its own.
// With two armour A groups, one armour B and four infantry, three tank forces get one infantry
// group each and the fourth makes a force alone.
void CPlayerMind::BuildTaskForces(uint32_t now) {
    task_forces_.clear();
    BattleAccess& b = Battle();
    std::vector<int32_t> maps[kClassMaps];
    for (int32_t g : own_groups_) maps[ClassMapOf(b.GroupClass(g))].push_back(g);
    auto make = [&](TaskForceKind kind, int32_t initial, std::initializer_list<int32_t> groups) {
        task_forces_.push_back(MakeTaskForce(*this, kind, now));
        CTaskForce& tf = *task_forces_.back();
        for (int32_t g : groups) tf.AddGroup(g);
        // Init comes after AddGroup, which may have set the mission input; Init leaves that alone,
        // so such a force changes mission at its first Update. The id is the count after the push,
        // so ids run from 1 and -1 can mean none.
        tf.Init(int32_t(task_forces_.size()), initial, Index(), Side());
    };
    while (!maps[kArmourA].empty()) {
        const int32_t a = Take(maps[kArmourA]);
        if (!maps[kInfantry].empty()) make(TaskForceKind::Tank, CTaskForce::kHold, {a, Take(maps[kInfantry])});
        else make(TaskForceKind::Tank, CTaskForce::kHold, {a});
    }
    while (!maps[kCommanders].empty()) make(TaskForceKind::Commander, CTaskForce::kHold, {Take(maps[kCommanders])});
    while (!maps[kIndirect].empty()) {
        const int32_t a = Take(maps[kIndirect]);
        if (!maps[kIndirect].empty()) make(TaskForceKind::IndirectFire, CTaskForce::kHold, {a, Take(maps[kIndirect])});
        else make(TaskForceKind::IndirectFire, CTaskForce::kHold, {a});
    }
    while (!maps[kArmourB].empty()) {
        const int32_t a = Take(maps[kArmourB]);
        if (!maps[kInfantry].empty()) make(TaskForceKind::Tank, CTaskForce::kHold, {a, Take(maps[kInfantry])});
        else make(TaskForceKind::Tank, CTaskForce::kHold, {a});
    }
    while (!maps[kArmourC].empty()) make(TaskForceKind::Tank, CTaskForce::kHold, {Take(maps[kArmourC])});
    while (!maps[kInfantry].empty()) {
        const int32_t a = Take(maps[kInfantry]);
        if (!maps[kInfantry].empty()) make(TaskForceKind::Infantry, CTaskForce::kEngage, {a, Take(maps[kInfantry])});
        else make(TaskForceKind::Infantry, CTaskForce::kEngage, {a});
    }
}

void CPlayerMind::Shuffle() {
    for (size_t i = 1; i < task_forces_.size(); ++i) {
        // j is taken below i, so element i changes places on each pass and, with two or more
        // forces, none keeps the place it was built in. Four forces cost three draws.
        const size_t j = size_t(counted_rand(DrawCounter::First)) % i;
        std::swap(task_forces_[i], task_forces_[j]);
    }
}

// The direction is the plain difference between the two cells, in cells and not scaled to length
// one. Own cell (4, 2) and enemy cell (7, 2) give home (4, 2) and direction (3, 0). With no map,
// no pair or no cell of this side, both stay zero.
void CPlayerMind::ChooseHomeCell() {
    home_cell[0] = home_cell[1] = 0.0f;
    attack_direction[0] = attack_direction[1] = 0.0f;
    COwnershipMap* map = g_map_manager ? g_map_manager->GetOwnershipMap() : nullptr;
    if (!map) return;
    const std::vector<CMapCell> pair = map->GetClosestCells();
    if (pair.size() != 2) return;
    const CMapCell& own = pair[0].owner == Side() ? pair[0] : pair[1];
    const CMapCell& enemy = pair[0].owner == Side() ? pair[1] : pair[0];
    if (own.owner != Side()) return;
    home_cell[0] = float(own.x);
    home_cell[1] = float(own.y);
    attack_direction[0] = float(enemy.x - own.x);
    attack_direction[1] = float(enemy.y - own.y);
}

// The flags come first because WakeIfAllIdle asks NeedsOrders about the members and returns
// without waking if one of them says no. The forces apply the kGo input in their next Update.
void CPlayerMind::Replan() {
    for (auto& [group, s] : order_states_) s.needs_orders = 1;
    for (const auto& tf : task_forces_) tf->activity_input = CTaskForce::kGo;
    for (const auto& tf : task_forces_) tf->WakeIfAllIdle();
}

// ---------------------------------------------------------------- orders

int CPlayerMind::AddOrder(HG_Net::Order* order) {
    if (order) queue_.emplace_back(order);
    return int(queue_.size());
}

void CPlayerMind::Dispatch(uint32_t now) {
    if (queue_.empty()) return;
    if (dispatch_timer.Elapsed(now) > 10u) {
        if (HG_Net::SessionManager* s = HG_Net::g_session_manager) {
            RefPtr<HG_Net::Order> o = queue_.front();
            queue_.pop_front();
            // The turn is set at posting, because the order may have waited behind others since it
            // was built. With no session the order stays in the queue.
            o->turn = s->NextFrameTurn();
            s->PostOrder(o.Get());
        }
    }
    // Restarted whether or not an order went out, so the test above measures the time since the
    // previous call that found orders waiting. An empty queue returns earlier and leaves the timer
    // running.
    dispatch_timer.Reset(now);
}

// Groups of other players are ignored. BuildTaskForces puts a group into one force, so the search
// ends at the first holder, which wakes if its other members need orders too.
void CPlayerMind::OnGroupOrderComplete(int32_t group) {
    auto it = order_states_.find(group);
    if (it == order_states_.end()) return;
    it->second.needs_orders = 1;
    for (const auto& tf : task_forces_) {
        if (!tf->Holds(group)) continue;
        tf->WakeIfAllIdle();
        return;
    }
}

int32_t CPlayerMind::GetForceValue() const {
    int32_t total = 0;
    for (int32_t g : own_groups_) total += Battle().GroupValue(g);
    return total;
}

CTaskForce* CPlayerMind::FindTaskForce(int32_t id) const {
    for (const auto& tf : task_forces_)
        if (tf->id == id) return tf.get();
    return nullptr;
}

// Takes the first match in shuffled order. The taken mark keeps a second commander from following
// the same force, and on -1 Follow asks again at its next run.
int32_t CPlayerMind::AttachToTaskForce(CTaskForce&) {
    for (const auto& tf : task_forces_) {
        if (tf->taken) continue;
        if (tf->Kind() != TaskForceKind::Infantry && tf->Kind() != TaskForceKind::Tank) continue;
        tf->taken = true;
        return tf->id;
    }
    return -1;
}

// ---------------------------------------------------------------- help and support

void CPlayerMind::RequestHelp(int32_t asking_id, int32_t group, uint32_t now) {
    if (posture == 1) {
        for (const auto& tf : task_forces_) {
            if (tf->id == asking_id) continue;
            tf->SendToHelp(group);
            break;
        }
    }
    // The first support request needs a call for help more than 120000 after planning ended, later
    // ones more than 60000 after the last try. The timer restarts even when no target or support
    // was found, so a failed try costs the full wait too.
    const uint32_t wait = support_started ? 60000u : 120000u;
    if (support_timer.Elapsed(now) > wait) {
        ChooseSupportTarget();
        RequestSupportFire();
        support_timer.Reset(now);
        support_started = true;
    }
}

// Works in two passes. The first returns the first armour target that is not out, with no regard
// to distance. The second takes the group nearest to the centre of the home cell, and without a
// map it leaves the target at -1.
void CPlayerMind::ChooseSupportTarget() {
    support_target = -1;
    BattleAccess& b = Battle();
    const std::vector<HG_Battle::CPlayer*> opposing = HG_Battle::g_player_manager->GetOpposingPlayers(Side());
    for (HG_Battle::CPlayer* p : opposing) {
        const CPlayerMind* m = MindOf(p);
        if (!m) continue;
        for (int32_t g : m->OwnGroups()) {
            if (ArmourTargetClass(b.GroupClass(g)) && !b.GroupOut(g)) {
                support_target = g;
                return;
            }
        }
    }
    COwnershipMap* map = g_map_manager ? g_map_manager->GetOwnershipMap() : nullptr;
    if (!map) return;
    float home[3];
    COwnershipMap::GetCentre(map->GetCell(int32_t(home_cell[0]), int32_t(home_cell[1])), home);
    int32_t best = 1000000;
    for (HG_Battle::CPlayer* p : opposing) {
        const CPlayerMind* m = MindOf(p);
        if (!m) continue;
        for (int32_t g : m->OwnGroups()) {
            if (b.GroupOut(g)) continue;
            float c[3];
            b.GroupCentre(g, c);
            const float dx = c[0] - home[0], dy = c[1] - home[1], dz = c[2] - home[2];
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            const int32_t whole = d >= 2147483520.0f ? 2147483647 : int32_t(d);
            // best starts at 1000000, so groups that far away or farther are not chosen. The test
            // is strict on whole distances: 12.1 and 12.9 both become 12, and the group found
            // first stays.
            if (whole < best) {
                best = whole;
                support_target = g;
            }
        }
    }
}

void CPlayerMind::RequestSupportFire() {
    BattleAccess& b = Battle();
    int32_t kind = -1;
    if (b.HasSupport(Index(), 0)) kind = 0;
    else if (b.HasSupport(Index(), 1)) kind = 1;
    else if (b.HasSupport(Index(), 2)) kind = 2;
    if (kind == -1 || support_target == -1) return;
    HG_Net::SessionManager* s = HG_Net::g_session_manager;
    if (!s) return;
    float c[3];
    b.GroupCentre(support_target, c);
    RefPtr<HG_Net::Order> o = new HG_Net::OrderSupport(*s, Index(), kind, false, {c[0], c[1], c[2]});
    AddOrder(o.Get());
}

// ---------------------------------------------------------------- the state walk

void CPlayerMind::WalkShared(BattleStateVisitor& v) const {
    v.f32s("attack direction", attack_direction);
    v.f32s("home cell", home_cell);
}

void CPlayerMind::Walk(BattleStateVisitor& v) const {
    v.i32("state", state);
    v.i32("input", input);
    v.u8("active", active ? 1 : 0);
    v.ints("own groups", own_groups_.data(), own_groups_.size(), true);
    for (const auto& [g, s] : order_states_) {
        v.enter("order state", g);
        v.i32("needs orders", s.needs_orders);
        v.leave();
    }
    const int32_t starts[] = {int32_t(plan_timer.start), int32_t(dispatch_timer.start), int32_t(support_timer.start)};
    v.i32s("timer starts", starts);
    v.u8("support started", support_started ? 1 : 0);
    v.i32("support target", support_target);
    v.i32("posture", posture);
    WalkShared(v);
    for (size_t i = 0; i < task_forces_.size(); ++i) {
        // The number is the force's place after Shuffle, not its id, which its own Walk reports.
        v.enter("task force", int(i));
        task_forces_[i]->Walk(v);
        v.leave();
    }
    for (size_t i = 0; i < queue_.size(); ++i) {
        const HG_Net::Order& o = *queue_[i];
        v.enter("queued", int(i));
        v.text("class", o.GetClassInfo()->name);
        v.i32("queue", o.queue);
        v.i32("player", o.player);
        v.i32("group", o.group);
        v.u8("append", o.append);
        if (const auto* m = dynamic_cast<const HG_Net::OrderMove*>(&o)) {
            v.i32("kind", m->kind);
            const float p[3] = {m->position.x, m->position.y, m->position.z};
            v.f32s("position", p);
        } else if (const auto* d = dynamic_cast<const HG_Net::OrderDefend*>(&o)) {
            const float p[3] = {d->position.x, d->position.y, d->position.z};
            v.f32s("position", p);
        } else if (const auto* a = dynamic_cast<const HG_Net::OrderAttackGroup*>(&o)) {
            v.i32("kind", a->kind);
            v.i32("target", a->targetGroup);
        } else if (const auto* l = dynamic_cast<const HG_Net::OrderAttackLocation*>(&o)) {
            v.i32("kind", l->kind);
            const float p[3] = {l->position.x, l->position.y, l->position.z};
            v.f32s("position", p);
        } else if (const auto* s = dynamic_cast<const HG_Net::OrderSupport*>(&o)) {
            v.i32("kind", s->kind);
            const float p[3] = {s->position.x, s->position.y, s->position.z};
            v.f32s("position", p);
        }
        v.leave();
    }
}

}  // namespace SAI
