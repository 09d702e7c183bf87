// force_lists.h -- the rules of force purchase, apart from the screen: a
// player's available and purchased groups and points left, buying and
// selling, and the check of a force another machine says its player made.
#pragma once
#include <string>

#include "battle/group_list.h"

struct TableRecords;

namespace front {

// The most groups a force may take into battle.
inline constexpr int kMaxForceGroups = 20;

struct ForceLists {
    HG_Battle::GroupList available;  // reserve, and given groups taken out (free)
    HG_Battle::GroupList purchased;  // what goes into battle
    int points = 0;            // purchase points left
};

// The lists a scenario starts a player with: its groups bought, its reserve
// available (plain counts).
ForceLists StartingForce(const HG_Battle::GroupList& given, const HG_Battle::GroupList& reserve, int points);

// Takes a group of the type into the force: a free one for nothing, else
// one of the reserve for its cost. False (nothing changes) without one or
// without the points.
bool BuyGroup(ForceLists& f, int type);
// Puts a group of the type back: one bought while more are in the force
// than the scenario gave is refunded, a given one goes back free. False
// when the force holds none.
bool SellGroup(ForceLists& f, const HG_Battle::GroupList& given, int type);

// Why the done button does not take the purchased force, "" when it does:
// it goes into battle with 1 to 20 groups, and its men, vehicles and
// weapons fit the room the battle's tables leave it beside the other side.
std::string ForceRule(const HG_Battle::GroupList& purchased, const TableRecords& room);

// The force is one its player could have made on the screen from what the
// scenario gave (groups, reserve, points): known types, 1 to 20 groups in
// battle, none beyond what was given and in reserve, the available counts
// what is left of the reserve, and the points left the start less the cost
// of what was bought.
bool ForceIsPossible(const HG_Battle::GroupList& given, const HG_Battle::GroupList& reserve, int start_points,
                     const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int points);

}  // namespace front
