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

#include "util/timers.h"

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
    // Handed the game time of the update.
    virtual void Update(uint32_t) {}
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
    // Empty; the update timer starts at `now`, the game time the load was
    // handed.
    explicit COwnershipMap(uint32_t now);
    ~COwnershipMap() override;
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

    // Geometry, between grid and world units (the world's size along x and
    // z less 2 spans the grid). The y of a grid point is a world z.
    void CellToWorld(float& x, float& y) const;
    void WorldToCell(const float point[3], float* cx, float* cy) const;
    // Every cell's world rectangle, corners on the ground.
    void ComputeCellBounds();
    // True when the point lay outside the grid; it is then moved onto it.
    bool ClampToGrid(float& x, float& y) const;
    // The cell's centre on the ground (the half extent truncated).
    static void GetCentre(const CMapCell& cell, float out[3]);

    // Victory locations: holders from the influence grid, every 15 s of game
    // time while enabled.
    void Update(uint32_t now) override;
    void UpdateVictoryLocations(uint32_t now);
    // True when every listed location's influence owner is the side (and
    // when there is none).
    bool AllVictoryLocationsHeldBy(int32_t side) const;

    // The computer player's queries.
    // The cells of each side that touch a cell of another owner, built once
    // after the load.
    void BuildBorderLists();
    const std::vector<CMapCell>& GetBorderCells(int32_t side) const;
    // [side-0 cell, side-1 cell] of the closest pair (the best distance kept
    // truncated), or empty when a side owns no cell.
    std::vector<CMapCell> GetClosestCells() const;
    // Ascending grid distance from the reference; ties in index order.
    std::vector<CMapCell> SortCellsByDistance(std::vector<CMapCell> cells, const CMapCell& reference) const;
    // The side's border cells (or all its cells) sorted from the reference,
    // kept until the owners or the borders change. The copies' assigned
    // groups are those of when they were sorted: ask the map for the lists.
    const std::vector<CMapCell>& GetSortedCells(int32_t side, bool border, const CMapCell& reference) const;
    // The nearest unclaimed victory location held by the other side or
    // nobody, below 400 world units from the point; claimed for good. -1 none.
    int32_t ClaimNearestObjective(int32_t side, const float point[3]);
    const std::vector<int32_t>& GetClaimedObjectives() const { return claimed_objectives_; }
    // The cell, or a cell of its owner in the 5 x 5 square round it, holds
    // an assigned group.
    bool HasAssignedGroupNear(const CMapCell& cell) const;
    // The cell, or its first neighbour of the same owner, empty, with a
    // strictly better cover score.
    int32_t FindBestCoverCell(const CMapCell& cell) const;
    int32_t CoverScore(const CMapCell& cell) const;
    void AssignGroup(int32_t index, int32_t group);
    void UnassignGroup(int32_t index, int32_t group);
    void ClearAssignedGroups();

    // A world point in the local player's area (an outside point goes by
    // the nearest edge cell).
    bool IsInOwnArea(const float point[3]) const;
    // The same for the side's area; a point that is no number is in none.
    bool IsInSideArea(const float point[3], int32_t side) const;
    // The outlines of both areas during deployment (display only): each
    // area's border, in pieces that follow the ground; shown again, the
    // old outlines go first.
    void ShowControlAreas();
    void HideControlAreas();
    const std::vector<int32_t>& GetOutlines() const { return outlines_; }

    // Pieces of one cell edge of an outline.
    static constexpr int kOutlinePieces = 4;

private:
    void DrawCellOutline(const CMapCell& cell);
    // The owner of the cell at x, y; -1 outside the grid.
    int32_t OwnerAt(int32_t x, int32_t y) const;

    // Owners change only while the map is built and painted: the closest
    // pair is kept until they change again.
    uint32_t owners_version_ = 0;
    mutable uint32_t closest_version_ = ~0u;
    mutable std::vector<CMapCell> closest_;
    // One sorted list per side and kind (area, border): a list stays valid
    // while the other kind's is asked for.
    struct SortedCells {
        int32_t x = 0, y = 0;
        uint32_t version = ~0u;
        std::vector<CMapCell> cells;
    };
    mutable SortedCells sorted_[2][2];

    std::vector<int32_t> claimed_objectives_;
    std::vector<CMapCell> border_cells_[2];
    int32_t last_zone_id_ = -1;
    std::vector<int32_t> outlines_;
    GameTimer update_timer_{0, 0};
    std::vector<int32_t> victory_locations_;
};

}  // namespace SAI
