// ownership_map.cpp -- cells, control and victory locations of the strategic map.
#include "sai/ownership_map.h"

#include <algorithm>
#include <cmath>

#include "battle/roster.h"
#include "sai/battle_access.h"
#include "world/lines.h"

namespace SAI {

// Holds the strategic grid and answers questions about it, from painting control to drawing
// outlines. Build lays the cells; ApplyCellControl sets a cell's side strengths and UpdateOwners
// then derives the owners, on which point counts, border lists, area checks and outlines rest.
// Each change of owners raises owners_version_, and the closest pair and the sorted lists are
// recomputed when their stored version differs. Victory holders come separately, from the
// influence grid in Update. ComputeCellBounds has to run before GetCentre or
// ClaimNearestObjective, which read the stored corners, and BuildBorderLists before the border
// cells are asked for.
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
    // UpdateOwner copies x and y back from the winning side's entry, so all three entries must
    // carry the cell's position; otherwise the cell would jump to (0, 0).
    for (ControlSetting& s : sides) {
        s.x = cx;
        s.y = cy;
    }
}

void CMapCell::SetControl(const ControlSetting& setting) {
    // A side outside 0..2 is ignored by SetSideStrength, so such a setting just wipes the cell and
    // UpdateOwner then makes it neutral.
    for (ControlSetting& s : sides) s.strength = 0;
    SetSideStrength(setting.side, setting.strength);
}

void CMapCell::SetSideStrength(int32_t side, int32_t strength) {
    if (side >= 0 && side < 3) sides[side].strength = strength;
}

void CMapCell::UpdateOwner() {
    const int32_t s0 = sides[0].strength, s1 = sides[1].strength;
    // Side 2 wins by a tie alone; its own strength is never compared. Strengths 5 and 3 give owner
    // 0 with strength 5, while 3 and 3 give owner 2 with whatever strength side 2 has.
    const ControlSetting& win = s0 == s1 ? sides[2] : s1 < s0 ? sides[0] : sides[1];
    x = win.x;
    y = win.y;
    owner_strength = win.strength;
    owner = win.side;
}

void CMapCell::RemoveAssignedGroup(int32_t group) {
    // Drops every entry equal to the group, so a group assigned twice is gone after one call.
    assigned_groups.erase(std::remove(assigned_groups.begin(), assigned_groups.end(), group), assigned_groups.end());
}

bool CMap::Build() {
    width_ = 10;
    height_ = 10;
    return true;
}

void CMap::Reset() { cells_.clear(); }

COwnershipMap::COwnershipMap(uint32_t now) { update_timer_.Reset(now); }

// The lines live in the line object, not in this map, so they must be removed while their handles
// are still known.
COwnershipMap::~COwnershipMap() { HideControlAreas(); }

bool COwnershipMap::Build() {
    Reset();
    ++owners_version_;
    last_zone_id_ = -1;
    // A negative size counts as 0; cast to size_t as it is, it would become a huge reserve.
    const int32_t w = std::max(width_, 0), h = std::max(height_, 0);
    cells_.reserve(size_t(w) * size_t(h));
    // x must be the outer loop: a cell's place in the vector has to equal x * height + y, as
    // GetCellIndex computes it. On a grid 3 wide and 4 high, cell (2, 1) is the tenth pushed,
    // index 9.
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
    // The deploy zones stay empty.
    HideControlAreas();
    // The base call empties the cells, and the version then goes up so that no cached list of the
    // old cells is taken for current.
    CMap::Reset();
    ++owners_version_;
}

void COwnershipMap::SetSize(int32_t width, int32_t height) {
    // The index formula uses the new height at once, while cells_ is still laid out for the old
    // one until Build runs.
    width_ = width;
    height_ = height;
}

int32_t COwnershipMap::GetCellIndex(int32_t x, int32_t y) const {
    // Also keeps std::clamp from an upper bound below the lower one, which is undefined. On a 5 x
    // 4 grid, (-3, 9) clamps to (0, 3) and gives index 3.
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
    // The claim is tried on a scratch cell, so the real one stays untouched. A positive strength
    // for side 0 or 1 makes that side the scratch owner; a strength of 0 ties and makes it
    // neutral.
    CMapCell scratch;
    scratch.Reset();
    scratch.SetSideStrength(side, strength);
    scratch.UpdateOwner();
    for (const CMapCell& n : GetNeighbourCells(x, y))
        if (HG_Battle::GetOtherSide(n.owner) == scratch.owner) return false;
    return true;
}

// Does not test the neighbour rule; CMapManager::SetCellControl asks CanControlCell first.
void COwnershipMap::ApplyCellControl(const ControlSetting& setting) {
    const int32_t index = GetCellIndex(setting.x, setting.y);
    if (index < 0) return;
    cells_[size_t(index)].SetControl(setting);
    UpdateOwners();
}

void COwnershipMap::UpdateOwners() {
    // Runs over the whole grid, so the first painted cell also turns the unpainted ones from -1 to
    // neutral: their strengths tie at 0.
    for (CMapCell& c : cells_) c.UpdateOwner();
    ++owners_version_;
}

void COwnershipMap::SetVictoryLocation(const GridPoint& at, const VictoryInfo& info) {
    const int32_t index = GetCellIndex(at.x, at.y);
    if (index < 0) return;
    CMapCell& c = cells_[size_t(index)];
    c.holder = info.holder;
    c.point_value = info.point_value;
    // Setting the same cell again lists its index again. The loops over the list tolerate that, as
    // a repeated index only repeats the same answer.
    victory_locations_.push_back(index);
}

// Walks the cells, not the victory list, so a location listed twice counts once. A cell worth 4
// held by side 0 but owned by side 1 adds nothing for either.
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
    // Radius 0 already means the eight cells around the point; a grid corner has three of them.
    // Radius 1 reaches two cells out.
    const int32_t r = radius + 1;
    for (int32_t dx = -r; dx <= r; ++dx) {
        for (int32_t dy = -r; dy <= r; ++dy) {
            if (dx == 0 && dy == 0) continue;
            // Summed in 64 bits, so coordinates near the int32_t limits cannot overflow before the
            // range test.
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

// ---------------------------------------------------------------- geometry

void COwnershipMap::CellToWorld(float& x, float& y) const {
    // Without a grid the values stay as they came, which also avoids dividing by zero. With a
    // world extent of 402 and a width of 10, x = 3 becomes 3 * 400 / 10 = 120.
    if (width_ <= 0 || height_ <= 0) return;
    BattleAccess& b = Battle();
    x = x * (b.WorldExtentX() - 2.0f) / float(width_);
    y = y * (b.WorldExtentZ() - 2.0f) / float(height_);
}

void COwnershipMap::WorldToCell(const float point[3], float* cx, float* cy) const {
    BattleAccess& b = Battle();
    const float ex = b.WorldExtentX() - 2.0f, ez = b.WorldExtentZ() - 2.0f;
    *cx = ex != 0.0f ? float(width_) * point[0] / ex : 0.0f;
    *cy = ez != 0.0f ? float(height_) * point[2] / ez : 0.0f;
}

void COwnershipMap::ComputeCellBounds() {
    BattleAccess& b = Battle();
    for (CMapCell& c : cells_) {
        // The far corner is the near corner of the diagonal neighbour, so adjoining cells share
        // their edges without a gap.
        float x1 = float(c.x), y1 = float(c.y), x2 = float(c.x + 1), y2 = float(c.y + 1);
        CellToWorld(x1, y1);
        CellToWorld(x2, y2);
        c.corner1[0] = x1;
        c.corner1[2] = y1;
        c.corner1[1] = b.GroundHeight(x1, y1);
        c.corner2[0] = x2;
        c.corner2[2] = y2;
        c.corner2[1] = b.GroundHeight(x2, y2);
    }
}

bool COwnershipMap::ClampToGrid(float& x, float& y) const {
    const bool outside = !(x >= 0.0f && x < float(width_) && y >= 0.0f && y < float(height_));
    if (!outside) return false;
    if (x < 0.0f) x = 0.0f;
    // The upper limit is the last cell's index, not the grid's edge: with a width of 10, 12.5
    // becomes 9, while 9.7 counts as inside and stays.
    if (x >= float(width_)) x = float(width_ - 1);
    if (y < 0.0f) y = 0.0f;
    if (y >= float(height_)) y = float(height_ - 1);
    return true;
}

// Reads the corners ComputeCellBounds stored, not the grid position. Corners at 10 and 25 differ
// by 15, halved as an integer to 7, so the centre lies at 17.
void COwnershipMap::GetCentre(const CMapCell& cell, float out[3]) {
    // The half extent goes through a whole number, as the cells are laid.
    const int32_t hx = std::abs(int32_t(cell.corner2[0] - cell.corner1[0])) / 2;
    const int32_t hz = std::abs(int32_t(cell.corner2[2] - cell.corner1[2])) / 2;
    out[0] = cell.corner1[0] + float(hx);
    out[2] = cell.corner1[2] + float(hz);
    out[1] = Battle().GroundHeight(out[0], out[2]);
}

// ---------------------------------------------------------------- victory locations

void COwnershipMap::Update(uint32_t now) {
    // The timer restarts only in UpdateVictoryLocations, not when updates are enabled, so the
    // first refresh after a late enabling can come at once.
    if (enabled_ && update_timer_.Elapsed(now) > 15000u) UpdateVictoryLocations(now);
}

void COwnershipMap::UpdateVictoryLocations(uint32_t now) {
    BattleAccess& b = Battle();
    for (int32_t index : victory_locations_) {
        if (index < 0 || size_t(index) >= cells_.size()) continue;
        CMapCell& c = cells_[size_t(index)];
        const int owner = b.InfluenceOwner(c.x, c.y);
        // Influence owner 0 or 1 becomes the holder as it is, -1 becomes neutral (2), and any
        // other value becomes no holder (-1).
        c.holder = owner == 0 || owner == 1 ? owner : owner == -1 ? 2 : -1;
    }
    update_timer_.Reset(now);
}

bool COwnershipMap::AllVictoryLocationsHeldBy(int32_t side) const {
    BattleAccess& b = Battle();
    for (int32_t index : victory_locations_) {
        if (index < 0 || size_t(index) >= cells_.size()) continue;
        const CMapCell& c = cells_[size_t(index)];
        // Asks the influence grid directly instead of reading the cell's holder, which may be up
        // to one refresh interval old.
        if (b.InfluenceOwner(c.x, c.y) != side) return false;
    }
    return true;
}

// ---------------------------------------------------------------- the computer player's queries

void COwnershipMap::BuildBorderLists() {
    for (int32_t side : {1, 0}) {
        std::vector<CMapCell> owned = GetCellsOwnedBy(side), border;
        for (const CMapCell& c : owned) {
            bool interior = true;
            // Only cells inside the grid are compared, so the map's edge alone makes no border: a
            // side that owns the whole grid has an empty list.
            for (const CMapCell& n : GetNeighbourCells(c.x, c.y))
                if (n.owner != owned.front().owner) interior = false;
            if (!interior) border.push_back(c);
        }
        border_cells_[side] = std::move(border);
    }
    // The owners are unchanged, but sorted border lists made from the previous border_cells_ must
    // be thrown away.
    ++owners_version_;
}

const std::vector<CMapCell>& COwnershipMap::GetBorderCells(int32_t side) const {
    // A static empty vector, so that the returned reference outlives the call.
    static const std::vector<CMapCell> kNone;
    return side == 0 || side == 1 ? border_cells_[side] : kNone;
}

std::vector<CMapCell> COwnershipMap::GetClosestCells() const {
    // The cached version starts at ~0u and owners_version_ at 0, so the first call computes. An
    // empty result is cached as well.
    if (closest_version_ == owners_version_) {
        // The cached pair's assigned groups may have changed since: fresh copies.
        std::vector<CMapCell> out;
        for (const CMapCell& c : closest_) out.push_back(GetCell(c.x, c.y));
        return out;
    }
    std::vector<size_t> side0, side1;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].owner == 0) side0.push_back(i);
        if (cells_[i].owner == 1) side1.push_back(i);
    }
    float best = 1000000.0f;
    const CMapCell *c0 = nullptr, *c1 = nullptr;
    for (size_t i1 : side1) {
        const CMapCell& a = cells_[i1];
        for (size_t i0 : side0) {
            const CMapCell& b = cells_[i0];
            const float dx = float(a.x - b.x), dy = float(a.y - b.y);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                // With the truncated distance kept, a later pair must beat the whole number: after
                // a pair at 2.83 the limit is 2, so one at 2.24 is passed over and one at 1.41
                // still wins.
                best = std::trunc(d);
                c1 = &a;
                c0 = &b;
            }
        }
    }
    closest_.clear();
    if (c0 && c1) closest_ = {*c0, *c1};
    closest_version_ = owners_version_;
    return closest_;
}

std::vector<CMapCell> COwnershipMap::SortCellsByDistance(std::vector<CMapCell> cells,
                                                         const CMapCell& reference) const {
    struct Key {
        float distance;
        int32_t index;
        size_t at;
    };
    std::vector<Key> keys;
    keys.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const float dx = float(cells[i].x - reference.x), dy = float(cells[i].y - reference.y);
        keys.push_back({std::sqrt(dx * dx + dy * dy), GetCellIndex(cells[i].x, cells[i].y), i});
    }
    // std::sort is not stable; the index and then the input position settle equal distances, so
    // the same input gives the same order.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.index != b.index) return a.index < b.index;
        return a.at < b.at;
    });
    std::vector<CMapCell> out;
    out.reserve(cells.size());
    // Each input position occurs in exactly one key, so no cell is read after it was moved out.
    for (const Key& k : keys) out.push_back(std::move(cells[k.at]));
    return out;
}

const std::vector<CMapCell>& COwnershipMap::GetSortedCells(int32_t side, bool border,
                                                           const CMapCell& reference) const {
    static const std::vector<CMapCell> kNone;
    if (side != 0 && side != 1) return kNone;
    // One slot per side and kind. Asking again with another reference cell, or after the owners
    // changed, refills the slot, so a list returned earlier for it changes under its holder.
    SortedCells& s = sorted_[side][border ? 1 : 0];
    if (s.version != owners_version_ || s.x != reference.x || s.y != reference.y) {
        s.cells = SortCellsByDistance(border ? GetBorderCells(side) : GetCellsOwnedBy(side), reference);
        s.x = reference.x;
        s.y = reference.y;
        s.version = owners_version_;
    }
    return s.cells;
}

int32_t COwnershipMap::ClaimNearestObjective(int32_t side, const float point[3]) {
    const int32_t other = HG_Battle::GetOtherSide(side);
    int32_t winner = -1;
    float best = 400.0f;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const CMapCell& c = cells_[i];
        // Cells without a holder (-1) are passed over here, which keeps ordinary cells out of the
        // search.
        if (c.holder != other && c.holder != 2) continue;
        // The claims are one list for both sides, so a location claimed for one is hidden from the
        // other too.
        if (std::find(claimed_objectives_.begin(), claimed_objectives_.end(), int32_t(i)) != claimed_objectives_.end())
            continue;
        float centre[3];
        GetCentre(c, centre);
        const float dx = centre[0] - point[0], dz = centre[2] - point[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        // Strictly less, so a centre at exactly 400 is out of reach and the lower index wins a
        // tie. Height plays no part in the distance.
        if (d < best) {
            best = d;
            winner = int32_t(i);
        }
    }
    if (winner >= 0) claimed_objectives_.push_back(winner);
    return winner;
}

bool COwnershipMap::HasAssignedGroupNear(const CMapCell& cell) const {
    const int32_t index = GetCellIndex(cell.x, cell.y);
    if (index < 0) return false;
    // Looks at the map's own cell, since the caller's copy may carry an old list of groups. Here
    // the owner does not matter; for the cells around it, it must match.
    if (!cells_[size_t(index)].assigned_groups.empty()) return true;
    // The 5 x 5 square round the cell, in the grid (as GetNeighbourPoints
    // with radius 1 walks it).
    for (int32_t dx = -2; dx <= 2; ++dx) {
        for (int32_t dy = -2; dy <= 2; ++dy) {
            const int64_t px = int64_t(cell.x) + dx, py = int64_t(cell.y) + dy;
            // Cells off the grid are skipped, not clamped, so the index can be formed directly
            // below and no edge cell is looked at twice.
            if ((dx == 0 && dy == 0) || px < 0 || px >= width_ || py < 0 || py >= height_) continue;
            const CMapCell& n = cells_[size_t(px * height_ + py)];
            if (n.owner == cell.owner && !n.assigned_groups.empty()) return true;
        }
    }
    return false;
}

int32_t COwnershipMap::CoverScore(const CMapCell& cell) const { return Battle().CoverScore(cell.x, cell.y); }

// Starts from the cell itself and takes the highest score among its free neighbours of the same
// owner. With 3 here and neighbours at 5, 4 and 5, the first 5 wins, because an equal score does
// not replace it.
int32_t COwnershipMap::FindBestCoverCell(const CMapCell& cell) const {
    int32_t best = GetCellIndex(cell.x, cell.y);
    int32_t best_score = CoverScore(cell);
    for (const GridPoint& p : GetNeighbourPoints(cell.x, cell.y, 0)) {
        const int32_t index = GetCellIndex(p.x, p.y);
        const CMapCell& n = cells_[size_t(index)];
        if (n.owner != cell.owner || !n.assigned_groups.empty()) continue;
        const int32_t score = CoverScore(n);
        if (score > best_score) {
            best = index;
            best_score = score;
        }
    }
    return best;
}

void COwnershipMap::AssignGroup(int32_t index, int32_t group) {
    if (index >= 0 && size_t(index) < cells_.size()) cells_[size_t(index)].assigned_groups.push_back(group);
}

void COwnershipMap::UnassignGroup(int32_t index, int32_t group) {
    if (index >= 0 && size_t(index) < cells_.size()) cells_[size_t(index)].RemoveAssignedGroup(group);
}

void COwnershipMap::ClearAssignedGroups() {
    for (CMapCell& c : cells_) c.assigned_groups.clear();
}

// ---------------------------------------------------------------- own area and outlines

bool COwnershipMap::IsInOwnArea(const float point[3]) const { return IsInSideArea(point, Battle().LocalSide()); }

bool COwnershipMap::IsInSideArea(const float point[3], int32_t side) const {
    // At an extent of 2 or less the usable world size is zero or negative, and WorldToCell could
    // give no meaningful position.
    if (cells_.empty() || Battle().WorldExtentX() <= 2.0f || Battle().WorldExtentZ() <= 2.0f) return false;
    // A point from the wire may be anything.
    if (!(point[0] == point[0]) || !(point[2] == point[2])) return false;
    float cx = 0.0f, cy = 0.0f;
    WorldToCell(point, &cx, &cy);
    // Far outside, the float would not fit an int: the nearest edge still answers.
    auto whole = [](float v) { return v < -1e9f ? int32_t(-1000000000) : v > 1e9f ? int32_t(1000000000) : int32_t(v); };
    // The conversion cuts toward zero and GetCellIndex clamps the rest, so a point just off the
    // map is judged by the edge cell beside it.
    const CMapCell& c = cells_[size_t(GetCellIndex(whole(cx), whole(cy)))];
    for (const CMapCell& o : cells_)
        if (o.owner == side && o.x == c.x && o.y == c.y) return true;
    return false;
}

void COwnershipMap::ShowControlAreas() {
    // A second computer player's set-up would draw every line twice.
    HideControlAreas();
    for (const CMapCell& c : cells_) DrawCellOutline(c);
}

int32_t COwnershipMap::OwnerAt(int32_t x, int32_t y) const {
    // GetCell would clamp to the edge cell and return the cell's own owner; -1 makes the grid's
    // edge count as a border, so the outline closes there.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return GetCellByIndex(GetCellIndex(x, y)).owner;
}

void COwnershipMap::DrawCellOutline(const CMapCell& cell) {
    const int32_t local = Battle().LocalSide();
    float colour[4];
    // The second test matters if GetOtherSide hands back the local side itself: the cell then
    // takes the own colour. Neutral and unowned cells get no outline.
    if (cell.owner == HG_Battle::GetOtherSide(local) && cell.owner != local) {
        const float enemy[4] = {1.0f, 0.5f, 0.5f, 1.0f};
        std::copy(enemy, enemy + 4, colour);
    } else if (cell.owner == local) {
        const float own[4] = {0.5f, 0.5f, 1.0f, 1.0f};
        std::copy(own, own + 4, colour);
    } else {
        return;
    }
    LineClass* lines = Battle().Lines();
    if (!lines) return;
    float x1 = float(cell.x), y1 = float(cell.y), x2 = float(cell.x + 1), y2 = float(cell.y + 1);
    CellToWorld(x1, y1);
    CellToWorld(x2, y2);
    // The corners run round the rectangle, so edge e joins corner e to the next, and the entries
    // of `across` must keep the same order: edge 0 lies along y1 and faces the cell at y - 1.
    const float corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    // The cell across each edge: an edge inside the area is no border, and
    // every cell's four edges drew a mesh over the whole area.
    const int32_t across[4][2] = {{cell.x, cell.y - 1}, {cell.x + 1, cell.y}, {cell.x, cell.y + 1}, {cell.x - 1, cell.y}};
    BattleAccess& b = Battle();
    for (int e = 0; e < 4; ++e) {
        if (OwnerAt(across[e][0], across[e][1]) == cell.owner) continue;
        const float* p = corners[e];
        const float* q = corners[(e + 1) % 4];
        // In pieces on the ground, not one straight line from corner to
        // corner through the rises and banks between.
        for (int i = 0; i < kOutlinePieces; ++i) {
            // With four pieces, piece 1 runs from 0.25 to 0.5 of the edge; each starts where the
            // last one ended, so the outline has no gaps.
            const float f0 = float(i) / float(kOutlinePieces), f1 = float(i + 1) / float(kOutlinePieces);
            const float ax = p[0] + (q[0] - p[0]) * f0, az = p[1] + (q[1] - p[1]) * f0;
            const float bx = p[0] + (q[0] - p[0]) * f1, bz = p[1] + (q[1] - p[1]) * f1;
            KitV3d start = {ax, b.GroundHeight(ax, az), az};
            KitV3d end = {bx, b.GroundHeight(bx, bz), bz};
            const int handle = lines->AddLine(&start, &end);
            // No line was made, so there is nothing to colour and no handle to keep for
            // HideControlAreas.
            if (handle == -1) continue;
            lines->SetColor(handle, colour[0], colour[1], colour[2], colour[3]);
            outlines_.push_back(handle);
        }
    }
}

void COwnershipMap::HideControlAreas() {
    // Leaves before Battle() is called, so a map that never drew an outline can be reset or
    // destroyed without it.
    if (outlines_.empty()) return;
    if (LineClass* lines = Battle().Lines())
        for (int32_t handle : outlines_) lines->RemoveLine(handle);
    // Cleared even when there is no line object, so old handles are not used on a later one.
    outlines_.clear();
}

}  // namespace SAI
