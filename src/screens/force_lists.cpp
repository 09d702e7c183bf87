// force_lists.cpp -- buying, selling and the check of a peer's force.
#include "screens/force_lists.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "battle/table_room.h"

namespace front {

// Holds a player's force as an available list, a purchased list and a point balance, and moves
// groups between them. StartingForce copies the scenario's lists; BuyGroup and SellGroup then
// shift one group at a time and keep the points in step. ForceRule words the reason a force cannot
// go into battle, while ForceIsPossible recomputes counts and points from the scenario's own
// numbers to judge lists that came from elsewhere.
ForceLists StartingForce(const HG_Battle::GroupList& given, const HG_Battle::GroupList& reserve, int points) {
    ForceLists f;
    f.available.CopyFrom(reserve);
    f.purchased.CopyFrom(given);
    f.points = points;
    return f;
}

bool BuyGroup(ForceLists& f, int type) {
    if (f.available.GetFreeCount(type) > 0) {
        f.purchased.Add(type);
        f.available.Remove(type);  // takes the free one
        return true;
    }
    // Reached only without a free group of the type, so a given group that was sold comes back
    // even with 0 points left.
    const int cost = HG_Battle::GroupList::GetGroupCost(type);
    if (f.available.GetCount(type) <= 0 || f.points < cost) return false;
    f.purchased.Add(type);
    f.available.Remove(type);
    f.points -= cost;
    return true;
}

bool SellGroup(ForceLists& f, const HG_Battle::GroupList& given, int type) {
    if (f.purchased.GetCount(type) + f.purchased.GetFreeCount(type) <= 0) return false;
    // Must be compared before the Remove below: with 2 given and 3 in the force the first sale
    // refunds, the next finds 2 > 2 false and goes back free.
    if (f.purchased.GetCount(type) > given.GetCount(type)) {
        f.available.Add(type);
        f.points += HG_Battle::GroupList::GetGroupCost(type);
    } else {
        f.available.AddFree(type);
    }
    f.purchased.Remove(type);
    return true;
}

std::string ForceRule(const HG_Battle::GroupList& purchased, const TableRecords& room) {
    const int total = purchased.GetTotalCount();
    if (total < 1) return "A force goes into battle with at least one group.";
    if (total > kMaxForceGroups)
        return "A force goes into battle with at most " + std::to_string(kMaxForceGroups) + " groups.";
    const TableOverflow over = first_overflow(group_list_records(purchased), room);
    if (!over) return std::string();
    return "This force brings " + std::to_string(over.need) + " " + over.what + ": the battle has room for " +
           std::to_string(std::max(over.room, 0)) + " beside the other side's.";
}

bool ForceIsPossible(const HG_Battle::GroupList& given, const HG_Battle::GroupList& reserve, int start_points,
                     const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int points) {
    const int total = purchased.GetTotalCount();
    if (total < 1 || total > kMaxForceGroups) return false;
    // Types are gathered from all four lists, so one that appears only in the claimed lists is
    // checked too and fails against zero given and zero in reserve.
    std::set<int> types;
    for (const HG_Battle::GroupList* l : {&given, &reserve, &available, &purchased})
        for (int i = 0; i < l->GetSize(); ++i) types.insert(l->GetEntry(i).type);
    int64_t spent = 0;
    for (int t : types) {
        if (HG_Battle::GroupList::GetGroupCost(t) < 0 || t < 0) return false;
        const int g = given.GetCount(t), r = reserve.GetCount(t);
        const int p = purchased.GetCount(t), a = available.GetCount(t);
        if (p < 0 || a < 0 || purchased.GetFreeCount(t) != 0) return false;
        if (int64_t(p) > int64_t(g) + r) return false;
        // With 2 given, 3 in reserve and 4 in the force, 2 were bought and exactly 1 must remain
        // available.
        const int bought = p > g ? p - g : 0;
        // What is left of the reserve stays available.
        if (a != r - bought) return false;
        spent += int64_t(bought) * HG_Battle::GroupList::GetGroupCost(t);
    }
    return points >= 0 && int64_t(points) == int64_t(start_points) - spent;
}

}  // namespace front
