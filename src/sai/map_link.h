// map_link.h -- the battle's calls into the computer player, answered by the
// strategic map.
//
// The battle load sizes the map, fills it from the scenario file and shuts it
// down with the battle through this link. The player manager's part does
// nothing yet: the battle then runs without a computer player.
#pragma once
#include "battle/strategic_link.h"

namespace SAI {

class MapLink : public StrategicLink {
public:
    void MapInit() override;
    void SetMapSize(int width, int height) override;
    bool SetCellControl(int x, int z, int strength, int side, int flag) override;
    int GetCellOwner(int x, int z) override;
    void AddVictoryLocation(int x, int z, int holder, int point_value) override;
    // The cell rectangles and border lists serve the computer player.
    void ComputeCellBounds() override {}
    void BuildRegions() override {}
    void MapShutdown() override;

    void PlayerManagerInit() override {}
    void PlayerManagerShutdown() override {}
    void PurchaseComputerGroups() override {}
    void SetPlayerManagerInput(int) override {}
    std::unique_ptr<PlayerMind> CreatePlayerMind(CPlayer&) override { return nullptr; }
};

// The program's link, registered at start-up.
MapLink& GetMapLink();

}  // namespace SAI
