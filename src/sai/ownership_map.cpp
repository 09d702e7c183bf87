// ownership_map.cpp -- cells, control and victory locations of the strategic map.
#include "sai/ownership_map.h"

#include <algorithm>

#include "battle/roster.h"

namespace SAI {

void CMapCell::Reset() {
    holder = -1;
    deploy_zone = -1;
    owner_strength = 0;
    owner = -1;
    for (int s = 0; s < 3; ++s) {
        sides[s].strength = 0;
        sides[s].side = s;
    }
}

void CMapCell::SetPosition(int32_t cx, int32_t cy) {
    x = cx;
    y = cy;
    for (ControlSetting& s : sides) {
        s.x = cx;
        s.y = cy;
    }
}

void CMapCell::SetControl(const ControlSetting& setting) {
    for (ControlSetting& s : sides) s.strength = 0;
    SetSideStrength(setting.side, setting.strength);
}

void CMapCell::SetSideStrength(int32_t side, int32_t strength) {
    if (side >= 0 && side < 3) sides[side].strength = strength;
}

void CMapCell::UpdateOwner() {
    const int32_t s0 = sides[0].strength, s1 = sides[1].strength;
    const ControlSetting& win = s0 == s1 ? sides[2] : s1 < s0 ? sides[0] : sides[1];
    x = win.x;
    y = win.y;
    owner_strength = win.strength;
    owner = win.side;
}

void CMapCell::RemoveAssignedGroup(int32_t group) {
    assigned_groups.erase(std::remove(assigned_groups.begin(), assigned_groups.end(), group), assigned_groups.end());
}

bool CMap::Build() {
    width_ = 10;
    height_ = 10;
    return true;
}

void CMap::Reset() { cells_.clear(); }

bool COwnershipMap::Build() {
    Reset();
    last_zone_id_ = -1;
    const int32_t w = std::max(width_, 0), h = std::max(height_, 0);
    cells_.reserve(size_t(w) * size_t(h));
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < h; ++y) {
            CMapCell c;
            c.Reset();
            c.SetPosition(x, y);
            cells_.push_back(c);
        }
    }
    return true;
}

void COwnershipMap::Reset() {
    enabled_ = 0;
    victory_locations_.clear();
    // The deploy zones stay empty and the outlines are drawn by the computer
    // player; both have nothing to take down here.
    CMap::Reset();
}

void COwnershipMap::SetSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
}

int32_t COwnershipMap::GetCellIndex(int32_t x, int32_t y) const {
    if (cells_.empty() || width_ <= 0 || height_ <= 0) return -1;
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return x * height_ + y;
}

CMapCell COwnershipMap::GetCell(int32_t x, int32_t y) const { return GetCellByIndex(GetCellIndex(x, y)); }

CMapCell COwnershipMap::GetCellByIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= cells_.size()) {
        CMapCell none;
        none.Reset();
        return none;
    }
    return cells_[size_t(index)];
}

int32_t COwnershipMap::GetCellOwner(int32_t x, int32_t y) const {
    for (const CMapCell& c : cells_)
        if (c.x == x && c.y == y) return c.owner;
    return -1;
}

std::vector<CMapCell> COwnershipMap::GetCellsOwnedBy(int32_t side) const {
    std::vector<CMapCell> out;
    for (const CMapCell& c : cells_)
        if (c.owner == side) out.push_back(c);
    return out;
}

bool COwnershipMap::CanControlCell(int32_t x, int32_t y, int32_t strength, int32_t side) const {
    if (side == 2) return true;
    CMapCell scratch;
    scratch.Reset();
    scratch.SetSideStrength(side, strength);
    scratch.UpdateOwner();
    for (const CMapCell& n : GetNeighbourCells(x, y))
        if (GetOtherSide(n.owner) == scratch.owner) return false;
    return true;
}

void COwnershipMap::ApplyCellControl(const ControlSetting& setting) {
    const int32_t index = GetCellIndex(setting.x, setting.y);
    if (index < 0) return;
    cells_[size_t(index)].SetControl(setting);
    UpdateOwners();
}

void COwnershipMap::UpdateOwners() {
    for (CMapCell& c : cells_) c.UpdateOwner();
}

void COwnershipMap::SetVictoryLocation(const GridPoint& at, const VictoryInfo& info) {
    const int32_t index = GetCellIndex(at.x, at.y);
    if (index < 0) return;
    CMapCell& c = cells_[size_t(index)];
    c.holder = info.holder;
    c.point_value = info.point_value;
    victory_locations_.push_back(index);
}

int32_t COwnershipMap::GetVictoryPoints(int32_t side) const {
    int32_t total = 0;
    for (const CMapCell& c : cells_)
        if (c.holder == side && (c.owner == side || c.owner == 2)) total += c.point_value;
    return total;
}

std::vector<int32_t> COwnershipMap::GetHeldVictoryLocations(int32_t side) const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].owner == side && cells_[i].holder == side) out.push_back(int32_t(i));
    return out;
}

std::vector<GridPoint> COwnershipMap::GetNeighbourPoints(int32_t x, int32_t y, int32_t radius) const {
    std::vector<GridPoint> out;
    const int32_t r = radius + 1;
    for (int32_t dx = -r; dx <= r; ++dx) {
        for (int32_t dy = -r; dy <= r; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const int64_t px = int64_t(x) + dx, py = int64_t(y) + dy;
            if (px >= 0 && px < width_ && py >= 0 && py < height_) out.push_back({int32_t(px), int32_t(py)});
        }
    }
    return out;
}

std::vector<CMapCell> COwnershipMap::GetNeighbourCells(int32_t x, int32_t y) const {
    return GetNeighbourCellsWithin(x, y, 0);
}

std::vector<CMapCell> COwnershipMap::GetNeighbourCellsWithin(int32_t x, int32_t y, int32_t radius) const {
    std::vector<CMapCell> out;
    if (cells_.empty()) return out;
    for (const GridPoint& p : GetNeighbourPoints(x, y, radius)) out.push_back(GetCell(p.x, p.y));
    return out;
}

}  // namespace SAI
