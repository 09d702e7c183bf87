// computer_player.cpp -- the player manager's machine, purchases and results.
#include "sai/computer_player.h"

#include <vector>

#include "battle/battle_state.h"
#include "battle/battle_view.h"
#include "battle/databases.h"
#include "battle/roster.h"
#include "battle/table_room.h"
#include "battle/view_link.h"
#include "sai/battle_access.h"
#include "sai/map_manager.h"
#include "sai/player_mind.h"

namespace SAI {
namespace {

constexpr int32_t kMaxBoughtGroups = 20;

}  // namespace

CComputerPlayer& TheComputerPlayer() {
    static CComputerPlayer player;
    return player;
}

void CComputerPlayer::Init(uint32_t now) {
    machine_ = std::make_unique<CStateMachine>(kWaiting);
    machine_->AddState(kSettingUp, {{kPlayersSetUp, kRunning}, {kStop, kStopped}});
    machine_->AddState(kRunning, {{kShutDown, kWaiting}, {kStop, kStopped}});
    machine_->AddState(kWaiting, {{kScreenOpens, kSettingUp}});
    machine_->AddState(kStopped, {{kShutDown, kWaiting}, {kPlayersSetUp, kRunning}});
    state_ = kWaiting;
    input_ = kStop;
    active_ = true;
    // Every machine knows every side's attack direction from the load on,
    // before any battle screen opens: a deployment faces by it.
    for (int i = 0; i < HG_Battle::g_player_manager->GetNumPlayers(); ++i) {
        if (CPlayerMind* m = MindOf(i)) {
            m->Reset(now);
            m->ChooseHomeCell();
        }
    }
}

void CComputerPlayer::Shutdown(uint32_t now) {
    if (!active_) return;
    // The roster stays for the screens after the battle; the players' battles go.
    for (int i = 0; i < HG_Battle::g_player_manager->GetNumPlayers(); ++i)
        if (CPlayerMind* m = MindOf(i)) m->Reset(now);
    machine_.reset();
    input_ = kShutDown;
    active_ = false;
}

void CComputerPlayer::Update(const ::Battle& battle, uint32_t now) {
    if (!active_ || !machine_) return;
    BattleView(battle).Read([&] {
        Battle().BeginUpdate();
        state_ = machine_->Apply(input_);
        if (state_ == kSettingUp) {
            for (int i = 0; i < HG_Battle::g_player_manager->GetNumPlayers(); ++i)
                if (CPlayerMind* m = MindOf(i)) m->input = CPlayerMind::kSetUp;
            input_ = kPlayersSetUp;
        } else if (state_ == kRunning) {
            for (int i = 0; i < HG_Battle::g_player_manager->GetNumPlayers(); ++i)
                if (CPlayerMind* m = MindOf(i)) m->Update(now);
        }
        Battle().EndUpdate();
    });
}

void CComputerPlayer::JumpCamera() const {
    if (BattleViewLink* view = GetBattleViewLink()) view->JumpToNextUnit();
}

bool CComputerPlayer::IsComputerPlayer(int i) const {
    if (HG_Battle::g_player_manager->IsComputerPlayer(i)) return true;
    return all_computer_ && !HG_Battle::g_player_manager->IsNetworked() && i >= 0 &&
           i < HG_Battle::g_player_manager->GetNumPlayers();
}

void CComputerPlayer::StartComputerPlayers(uint32_t now) {
    for (int i = 0; i < HG_Battle::g_player_manager->GetNumPlayers(); ++i)
        if (IsComputerPlayer(i))
            if (CPlayerMind* m = MindOf(i)) m->Start(now);
}

void CComputerPlayer::HideControlAreas() {
    if (g_map_manager) g_map_manager->HideControlAreas();
}

bool CComputerPlayer::GetAttackDirection(int i, float* x, float* y) const {
    const CPlayerMind* m = MindOf(i);
    if (!m) return false;
    *x = m->attack_direction[0];
    *y = m->attack_direction[1];
    return true;
}

void CComputerPlayer::OnGroupOrderComplete(int32_t group) {
    if (CPlayerMind* m = MindOf(Battle().GroupPlayer(group))) m->OnGroupOrderComplete(group);
}

// ---------------------------------------------------------------- purchases

void AutoPurchase(HG_Battle::CPlayer& player, const TableRecords* room) {
    HG_Battle::GroupList& groups = player.GetGroups();
    HG_Battle::GroupList& reserve = player.GetReserve();
    int32_t n = groups.GetTotalCount();
    int32_t points = player.GetPurchasePoints();
    TableRecords force = room ? group_list_records(groups) : TableRecords{};
    auto fits = [&](int type) { return !room || records_fit(force + group_type_records(type), *room); };
    for (;;) {
        if (points <= 0 || reserve.IsEmpty() || n >= kMaxBoughtGroups) break;
        bool affordable = false;
        for (int i = 0; i < reserve.GetSize(); ++i)
            if (HG_Battle::GroupList::GetGroupCost(reserve.GetEntry(i).type) <= points) affordable = true;
        if (!affordable) break;
        int bought = 0;
        for (int i = 0; i < reserve.GetSize();) {
            const HG_Battle::GroupList::Entry e = reserve.GetEntry(i);
            const int32_t cost = HG_Battle::GroupList::GetGroupCost(e.type);
            const int size = reserve.GetSize();
            // A reserve entry with nothing left (from a save or the peer)
            // is not bought: only a removal that succeeds pays for a group.
            if (points > 0 && points >= cost && n < kMaxBoughtGroups && fits(e.type) && reserve.Remove(e.type)) {
                groups.Add(e.type);
                if (room) force += group_type_records(e.type);
                points -= cost;
                ++n;
                ++bought;
                if (reserve.GetSize() < size) continue;
            }
            ++i;
        }
        if (bought == 0) break;
    }
    player.SetPurchasePoints(points);
    if (groups.IsEmpty()) {
        const int type = group_type_index_from_key(player.GetSide() == 1 ? 12001 : 1001);
        if (type >= 0) groups.Add(type);
    }
}

void CComputerPlayer::PurchaseComputerGroups() {
    const int players = HG_Battle::g_player_manager->GetNumPlayers();
    std::vector<HG_Battle::CPlayer*> buyers;
    for (int i = 0; i < players; ++i)
        if (IsComputerPlayer(i))
            if (HG_Battle::CPlayer* p = HG_Battle::g_player_manager->GetPlayer(i)) buyers.push_back(p);
    // Each buys only what still fits the battle's tables beside every
    // player's force; the computer's players still to buy share what is left
    // evenly, so the first does not crowd out the others.
    for (size_t k = 0; k < buyers.size(); ++k) {
        TableRecords all;
        for (int i = 0; i < players; ++i)
            if (HG_Battle::CPlayer* p = HG_Battle::g_player_manager->GetPlayer(i))
                all += group_list_records(p->GetGroups());
        const TableRecords room = group_list_records(buyers[k]->GetGroups()) +
                                  even_part(battle_table_capacity() - all, int(buyers.size() - k));
        AutoPurchase(*buyers[k], &room);
    }
}

// ---------------------------------------------------------------- results

int32_t CComputerPlayer::ForceValue(int player) const {
    const CPlayerMind* m = MindOf(player);
    return m ? m->GetForceValue() : 0;
}

void CComputerPlayer::EndBattle() { input_ = kStop; }

// ---------------------------------------------------------------- the state walk

void CComputerPlayer::Walk(BattleStateVisitor& v) const {
    // A network game has no computer player, and each machine sets every
    // player up when its own battle screen opens: the machines and the
    // players' plans are this machine's. What both share is the attack
    // direction a deployment faces and the map below.
    const bool networked = HG_Battle::g_player_manager->IsNetworked();
    if (!networked) {
        v.i32("state", state_);
        v.i32("input", input_);
        v.u8("active", active_ ? 1 : 0);
    }
    for (int i = 0; i < HG_Battle::g_player_manager->GetNumPlayers(); ++i) {
        v.enter("player", i);
        if (const CPlayerMind* m = MindOf(i)) {
            if (networked) m->WalkShared(v);
            else m->Walk(v);
        }
        v.leave();
    }
    const COwnershipMap* map = g_map_manager ? g_map_manager->GetOwnershipMap() : nullptr;
    if (!map) return;
    v.enter("map");
    const std::vector<CMapCell>& cells = map->GetCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const CMapCell& c = cells[i];
        if (c.holder == -1 && c.assigned_groups.empty()) continue;
        v.enter("cell", int(i));
        v.i32("holder", c.holder);
        v.ints("assigned", c.assigned_groups.data(), c.assigned_groups.size(), true);
        v.leave();
    }
    v.ints("claimed", map->GetClaimedObjectives().data(), map->GetClaimedObjectives().size(), true);
    v.leave();
}

}  // namespace SAI
