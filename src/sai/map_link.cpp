// map_link.cpp -- the battle's calls forwarded to the map manager and the
// computer player.
#include "sai/map_link.h"

#include "sai/battle_access.h"
#include "sai/computer_player.h"
#include "sai/map_manager.h"
#include "sai/player_mind.h"

namespace SAI {

// The battle's own calls are handed its game time: the load's, the unload's.
void MapLink::MapInit() { g_map_manager->Init(Battle().HandedGameTime()); }

// The map forwards use g_map_manager untested, so the manager must exist before the battle calls
// any of them.
void MapLink::SetMapSize(int width, int height) { g_map_manager->SetMapSize(width, height); }

// The braces fill the struct by position; swapping two of these ints would still compile.
bool MapLink::SetCellControl(int x, int z, int strength, int side, int flag) {
    return g_map_manager->SetCellControl({x, z, strength, side}, flag);
}

int MapLink::GetCellOwner(int x, int z) { return g_map_manager->GetCellOwner(x, z); }

bool MapLink::IsInSideArea(const float point[3], int side) { return g_map_manager->IsInSideArea(point, side); }

void MapLink::AddVictoryLocation(int x, int z, int holder, int point_value) {
    g_map_manager->AddVictoryLocation({x, z}, {holder, point_value});
}

void MapLink::ComputeCellBounds() { g_map_manager->ComputeCellBounds(); }

void MapLink::BuildRegions() { g_map_manager->BuildRegions(); }

void MapLink::MapShutdown() { g_map_manager->Shutdown(); }

void MapLink::EnableMapUpdates(bool enabled) {
    if (enabled) g_map_manager->EnableUpdates();
    else g_map_manager->DisableUpdates();
}

bool MapLink::AllVictoryLocationsHeldBy(int side) { return g_map_manager->AllVictoryLocationsHeldBy(side); }

void MapLink::PlayerManagerInit() { TheComputerPlayer().Init(Battle().HandedGameTime()); }

// A second call returns early, since the first clears the active flag.
void MapLink::PlayerManagerShutdown() { TheComputerPlayer().Shutdown(Battle().HandedGameTime()); }

// Room is recounted before each buyer: with three, the free table space is divided by 3, then 2,
// then 1.
void MapLink::PurchaseComputerGroups() { TheComputerPlayer().PurchaseComputerGroups(); }

// The number is stored unchecked and read at the next update. Input 5 takes a waiting machine to
// set-up, and that same update replaces it with 6, so the following one runs the players.
void MapLink::SetPlayerManagerInput(int input) { TheComputerPlayer().SetInput(input); }

// Returns false and leaves both outputs untouched when the player has no mind.
bool MapLink::GetAttackDirection(int player, float* x, float* z) {
    return TheComputerPlayer().GetAttackDirection(player, x, z);
}

void MapLink::OnGroupOrderComplete(int group) { TheComputerPlayer().OnGroupOrderComplete(group); }

// Only sets the stop input; the minds keep their state until PlayerManagerShutdown resets them.
void MapLink::EndBattle() { TheComputerPlayer().EndBattle(); }
int32_t MapLink::VictoryPoints(int side) { return g_map_manager->GetVictoryPoints(side); }
int32_t MapLink::ForceValue(int player) { return TheComputerPlayer().ForceValue(player); }
bool MapLink::PlaysPlayer(int player) { return TheComputerPlayer().IsComputerPlayer(player); }

// The caller owns the new mind.
std::unique_ptr<HG_Battle::PlayerMind> MapLink::CreatePlayerMind(HG_Battle::CPlayer& player) {
    return std::make_unique<CPlayerMind>(player, Battle().HandedGameTime());
}

void MapLink::WalkState(BattleStateVisitor& visitor) { TheComputerPlayer().Walk(visitor); }

// Built on the first call and kept until exit, so the reference stays valid.
MapLink& GetMapLink() {
    static MapLink link;
    return link;
}

}  // namespace SAI
