// map_link.cpp -- the battle load's map calls forwarded to the map manager.
#include "sai/map_link.h"

#include "sai/map_manager.h"

namespace SAI {

void MapLink::MapInit() { g_map_manager->Init(); }

void MapLink::SetMapSize(int width, int height) { g_map_manager->SetMapSize(width, height); }

bool MapLink::SetCellControl(int x, int z, int strength, int side, int flag) {
    return g_map_manager->SetCellControl({x, z, strength, side}, flag);
}

int MapLink::GetCellOwner(int x, int z) { return g_map_manager->GetCellOwner(x, z); }

void MapLink::AddVictoryLocation(int x, int z, int holder, int point_value) {
    g_map_manager->AddVictoryLocation({x, z}, {holder, point_value});
}

void MapLink::MapShutdown() { g_map_manager->Shutdown(); }

MapLink& GetMapLink() {
    static MapLink link;
    return link;
}

}  // namespace SAI
