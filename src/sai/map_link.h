// map_link.h -- the battle's calls into the computer player.
//
// The battle load sizes the map, fills it from the scenario file, computes
// the cells' rectangles and borders, starts the player manager, and shuts
// both down with the battle through this link. Groups that finish their
// orders and the attack direction a deployment faces come through it too,
// and the battle screen's victory updates, its hold test and its end.
#pragma once
#include "battle/strategic_link.h"

namespace SAI {

class MapLink : public StrategicLink {
public:
    void MapInit() override;
    void SetMapSize(int width, int height) override;
    bool SetCellControl(int x, int z, int strength, int side, int flag) override;
    int GetCellOwner(int x, int z) override;
    bool IsInSideArea(const float point[3], int side) override;
    void AddVictoryLocation(int x, int z, int holder, int point_value) override;
    void ComputeCellBounds() override;
    void BuildRegions() override;
    void MapShutdown() override;
    void EnableMapUpdates(bool enabled) override;
    bool AllVictoryLocationsHeldBy(int side) override;

    void PlayerManagerInit() override;
    void PlayerManagerShutdown() override;
    void PurchaseComputerGroups() override;
    void SetPlayerManagerInput(int input) override;
    bool GetAttackDirection(int player, float* x, float* z) override;
    void OnGroupOrderComplete(int group) override;
    void EndBattle() override;
    int32_t VictoryPoints(int side) override;
    int32_t ForceValue(int player) override;
    bool PlaysPlayer(int player) override;
    std::unique_ptr<HG_Battle::PlayerMind> CreatePlayerMind(HG_Battle::CPlayer& player) override;
    void WalkState(BattleStateVisitor& visitor) override;
};

// The program's link, registered at start-up.
MapLink& GetMapLink();

}  // namespace SAI
