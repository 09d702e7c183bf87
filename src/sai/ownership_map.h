// ownership_map.h -- the strategic map: a grid of cells laid over the world,
// each knowing which side controls it and whether it is a victory location.
//
// A side's cells are its control area, which is also its deployment zone.
// The scenario reader and the editor fill the map; the battle and the
// computer player read it. Cells are stored column by column (all of x = 0
// first, y ascending), and every operation that takes coordinates clamps
// them onto the grid before it forms an index.
#pragma once
#include <cstdint>
#include <vector>

namespace SAI {

struct GridPoint {
    int32_t x = 0, y = 0;
};

// One side's claim on a cell.
struct ControlSetting {
    int32_t x = 0, y = 0, strength = 0, side = 0;
};

struct VictoryInfo {
    int32_t holder = -1;       // -1 none, 0 or 1 that side, 2 neutral
    int32_t point_value = 0;   // 4 major, 2 minor in the editor
};

class CMapCell {
public:
    // Holder -1, no zone, no owner, the three side strengths 0. Point value,
    // coordinates and the world rectangle stay.
    void Reset();
    void SetPosition(int32_t x, int32_t y);
    // Every side's strength 0, then the given side's (0..2) the strength.
    void SetControl(const ControlSetting& setting);
    // One side's strength, the others untouched.
    void SetSideStrength(int32_t side, int32_t strength);
    // Equal strengths of sides 0 and 1 make the cell neutral (2).
    void UpdateOwner();
    void RemoveAssignedGroup(int32_t group);

    int32_t holder = -1;
    int32_t point_value = 0;
    int32_t deploy_zone = -1;
    float corner1[3] = {0, 0, 0}, corner2[3] = {0, 0, 0};
    std::vector<int32_t> assigned_groups;
    int32_t x = 0, y = 0;
    int32_t owner_strength = 0;
    int32_t owner = -1;  // -1 not computed yet, 0 or 1, 2 neutral
    ControlSetting sides[3] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 2}};
};

class CMap {
public:
    virtual ~CMap() = default;
    virtual void Update() {}
    virtual bool Build();
    virtual void Reset();

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    bool IsEnabled() const { return enabled_ != 0; }
    void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }

protected:
    int32_t width_ = 0, height_ = 0;
    uint8_t enabled_ = 0;
    std::vector<CMapCell> cells_;
};

class COwnershipMap : public CMap {
public:
    bool Build() override;
    void Reset() override;

    // Build must follow.
    void SetSize(int32_t width, int32_t height);

    // x * height + y after clamping; -1 on a grid without cells.
    int32_t GetCellIndex(int32_t x, int32_t y) const;
    // Copies; an empty cell (owner -1) on a grid without cells.
    CMapCell GetCell(int32_t x, int32_t y) const;
    CMapCell GetCellByIndex(int32_t index) const;
    const std::vector<CMapCell>& GetCells() const { return cells_; }
    // No clamping: -1 when no cell has exactly these coordinates.
    int32_t GetCellOwner(int32_t x, int32_t y) const;
    std::vector<CMapCell> GetCellsOwnedBy(int32_t side) const;

    // A side may not take a cell next to (diagonals included) a cell the
    // other side owns; side 2 always may.
    bool CanControlCell(int32_t x, int32_t y, int32_t strength, int32_t side) const;
    void ApplyCellControl(const ControlSetting& setting);
    void UpdateOwners();

    // Writes both values into the cell and lists its index (cleared
    // locations stay listed).
    void SetVictoryLocation(const GridPoint& at, const VictoryInfo& info);
    const std::vector<int32_t>& GetVictoryLocations() const { return victory_locations_; }
    // Points of the cells the side holds and that it or nobody owns.
    int32_t GetVictoryPoints(int32_t side) const;
    std::vector<int32_t> GetHeldVictoryLocations(int32_t side) const;

    // The in-grid points of the square of radius r + 1 around (x, y),
    // without (x, y), dx the outer loop.
    std::vector<GridPoint> GetNeighbourPoints(int32_t x, int32_t y, int32_t radius) const;
    std::vector<CMapCell> GetNeighbourCells(int32_t x, int32_t y) const;
    std::vector<CMapCell> GetNeighbourCellsWithin(int32_t x, int32_t y, int32_t radius) const;

private:
    std::vector<int32_t> claimed_objectives_;
    std::vector<CMapCell> border_cells_[2];
    int32_t last_zone_id_ = -1;
    std::vector<int32_t> victory_locations_;
};

}  // namespace SAI
