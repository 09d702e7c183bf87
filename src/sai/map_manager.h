// map_manager.h -- SAI::CMapManager: the one owner of the strategic map.
//
// Creates and destroys the single ownership map, ticks it from the game
// update and forwards the calls of the battle's scenario reader and the
// editor in grid coordinates. Between Shutdown and the next Init there is no
// map: every forwarding call then answers as an empty map and changes
// nothing, as it does on a 0 x 0 map.
#pragma once
#include <memory>
#include <vector>

#include "sai/ownership_map.h"

namespace SAI {

class CMapManager {
public:
    // Already initialised: a map of 0 x 0 cells exists from start-up on.
    CMapManager();
    ~CMapManager();
    CMapManager(const CMapManager&) = delete;
    CMapManager& operator=(const CMapManager&) = delete;

    // Shutdown, then one fresh empty map (updates off), its update timer
    // started at `now`, the game time the caller was handed. Always true.
    bool Init(uint32_t now);
    void Shutdown();
    // Once per game update that advances time, handed its game time.
    void Update(uint32_t now);
    bool IsActive() const { return active_ != 0; }
    COwnershipMap* GetOwnershipMap() const { return current_; }
    // How many maps the manager holds (one after Init, none after Shutdown).
    int GetMapCount() const { return int(maps_.size()); }

    void SetMapSize(int width, int height);
    CMapCell GetCell(const GridPoint& at) const;
    std::vector<CMapCell> GetCells() const;
    // The second argument is ignored. False, and nothing changed, when the
    // map refuses the cell.
    bool SetCellControl(const ControlSetting& setting, int ignored);
    int GetCellOwner(int x, int y) const;
    void AddVictoryLocation(const GridPoint& at, const VictoryInfo& info);
    bool AddVictoryLocationInfo(int x, int y, int point_value, int holder);
    void ClearVictoryLocation(const GridPoint& at);
    void EnableUpdates();
    COwnershipMap* DisableUpdates();
    int GetVictoryPoints(int side) const;
    bool AllVictoryLocationsHeldBy(int side) const;
    void ComputeCellBounds();
    void BuildRegions();
    void ShowControlAreas();
    void HideControlAreas();
    void CellToWorld(float& x, float& y) const;
    // Any point while the debug all-sides switch is on.
    bool IsInOwnArea(const float point[3]) const;
    bool IsInSideArea(const float point[3], int side) const;

private:
    uint8_t active_ = 0;
    std::vector<std::unique_ptr<CMap>> maps_;
    COwnershipMap* current_ = nullptr;
};

// The one instance, set by its constructor and cleared by its destructor.
extern CMapManager* g_map_manager;

}  // namespace SAI
