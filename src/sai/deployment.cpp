// deployment.cpp -- the initial deployment plans of a task force.
//
// When the battle screen opens every task force of every player picks cells
// of its side's area for its groups and sends each a deployment order. The
// cells' assigned-group lists are the plans' only memory: the task forces of
// one player see each other's placements (the player clears the lists after
// the last of them), never those of the other player.
#include <algorithm>
#include <deque>

#include "battle/roster.h"
#include "net/orders.h"
#include "net/session_manager.h"
#include "sai/map_manager.h"
#include "sai/player_mind.h"
#include "sai/task_force.h"

namespace SAI {
namespace {

class Planner {
public:
    Planner(COwnershipMap& map, int32_t side, const std::vector<int32_t>& members)
        : map_(map),
          side_(side),
          remaining_(members.begin(), members.end()),
          home_(Home(map, side)),
          border_(map.GetSortedCells(side, true, home_)),
          area_(map.GetSortedCells(side, false, home_)) {}

    static CMapCell Home(const COwnershipMap& map, int32_t side) {
        CMapCell home;
        home.Reset();
        home.x = home.y = 0;
        for (const CMapCell& c : map.GetClosestCells())
            if (c.owner == side) home = c;
        return home;
    }

    bool Remains() const { return !remaining_.empty(); }

    bool Crowded(const CMapCell& c) const { return map_.HasAssignedGroupNear(c); }

    // The first of the eight neighbours owned by the side with an empty list.
    const CMapCell* FreeNeighbour(const CMapCell& c) {
        scratch_ = map_.GetNeighbourCells(c.x, c.y);
        for (const CMapCell& n : scratch_)
            if (n.owner == side_ && n.assigned_groups.empty()) return &n;
        return nullptr;
    }

    void PlaceNext(const CMapCell& c) {
        const int32_t g = remaining_.front();
        remaining_.pop_front();
        const int32_t index = map_.GetCellIndex(c.x, c.y);
        map_.AssignGroup(index, g);
        SendDeployment(g, map_.GetCellByIndex(index));
    }

    // The next group at c and, when one remains, the one after at c's free
    // neighbour (judged after the first placement).
    void PlacePair(const CMapCell& c) {
        PlaceNext(c);
        if (!Remains()) return;
        if (const CMapCell* n = FreeNeighbour(c)) {
            const CMapCell copy = *n;
            PlaceNext(copy);
        }
    }

    void SendDeployment(int32_t group, const CMapCell& cell) const {
        HG_Net::SessionManager* s = HG_Net::g_session_manager;
        if (!s) return;
        float centre[3];
        COwnershipMap::GetCentre(cell, centre);
        RefPtr<HG_Net::Order> o =
            new HG_Net::OrderMove(*s, side_, group, HG_Net::kMoveDeploy, false, {centre[0], centre[1], centre[2]});
        s->PostOrder(o.Get());
    }

    void AreaPassAndLastResort() {
        for (size_t n = remaining_.size(); n > 0 && Remains(); --n) {
            bool placed = false;
            for (const CMapCell& c : area_) {
                if (Crowded(c)) continue;
                PlaceNext(c);
                placed = true;
                break;
            }
            // A group no cell takes stays remaining: try the next one.
            if (!placed) {
                remaining_.push_back(remaining_.front());
                remaining_.pop_front();
            }
        }
        while (Remains() && !area_.empty()) PlaceNext(area_.front());
    }

    void Forward() {
        // Which border cells held a group when the plan started.
        std::vector<bool> empty_at_start;
        for (const CMapCell& c : border_)
            empty_at_start.push_back(map_.GetCell(c.x, c.y).assigned_groups.empty());
        for (const CMapCell& c : border_) {
            if (Crowded(c)) continue;
            PlacePair(c);
            break;
        }
        if (Remains()) {
            for (size_t i = 0; i < border_.size(); ++i) {
                if (!empty_at_start[i]) continue;
                PlacePair(border_[i]);
                break;
            }
        }
        AreaPassAndLastResort();
    }

    void Defensive() {
        for (int32_t index : map_.GetHeldVictoryLocations(side_)) {
            const CMapCell c = map_.GetCellByIndex(index);
            if (Crowded(c)) continue;
            if (!Remains()) return;
            PlaceNext(c);
        }
        while (Remains()) {
            const CMapCell* found = nullptr;
            for (const CMapCell& c : border_) {
                if (Crowded(c)) continue;
                found = &c;
                break;
            }
            if (!found) break;
            PlacePair(*found);
        }
        AreaPassAndLastResort();
        // Every placed group of the player moves to its cell's best cover.
        std::vector<std::pair<int32_t, std::vector<int32_t>>> lists;
        for (size_t i = 0; i < map_.GetCells().size(); ++i) {
            const CMapCell& c = map_.GetCells()[i];
            if (c.owner == side_) lists.emplace_back(int32_t(i), c.assigned_groups);
        }
        for (const auto& [index, groups] : lists) {
            for (int32_t g : groups) {
                map_.UnassignGroup(index, g);
                const int32_t best = map_.FindBestCoverCell(map_.GetCellByIndex(index));
                map_.AssignGroup(best, g);
                SendDeployment(g, map_.GetCellByIndex(best));
            }
        }
    }

private:
    COwnershipMap& map_;
    int32_t side_;
    std::deque<int32_t> remaining_;
    CMapCell home_;
    // The map keeps the sorted lists for the player's later task forces.
    const std::vector<CMapCell>& border_;
    const std::vector<CMapCell>& area_;
    std::vector<CMapCell> scratch_;
};

}  // namespace

void CTaskForce::Plan() {
    if (owner_.posture == 1) DefensivePlan();
    else ForwardPlan();
}

void CTaskForce::ForwardPlan() {
    COwnershipMap* map = g_map_manager ? g_map_manager->GetOwnershipMap() : nullptr;
    if (!map) return;
    Planner(*map, side, members_).Forward();
}

void CTaskForce::DefensivePlan() {
    COwnershipMap* map = g_map_manager ? g_map_manager->GetOwnershipMap() : nullptr;
    if (!map) return;
    Planner(*map, side, members_).Defensive();
}

}  // namespace SAI
