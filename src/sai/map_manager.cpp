// map_manager.cpp -- the strategic map's life and its forwarding calls.
#include "sai/map_manager.h"

#include "battle/options.h"

namespace SAI {

// Keeps a single strategic map alive and hands calls on to it, testing current_ before each use
// because there is no map between Shutdown and Init. maps_ owns the map and current_ is a plain
// pointer to it, so the two are set and dropped together. Init leaves a map without cells;
// SetMapSize must lay the grid before cells can be painted or victory locations listed. Laying it
// also switches updates off, so EnableUpdates belongs after it.
CMapManager* g_map_manager = nullptr;

namespace {

// g_map_manager is constant-initialised, so its nullptr cannot overwrite the pointer this
// constructor stores.
CMapManager g_the_map_manager;

}  // namespace

CMapManager::CMapManager() {
    g_map_manager = this;
    Init(0);
}

CMapManager::~CMapManager() {
    Shutdown();
    if (g_map_manager == this) g_map_manager = nullptr;
}

bool CMapManager::Init(uint32_t now) {
    Shutdown();
    auto map = std::make_unique<COwnershipMap>(now);
    // Taken before the move empties `map`; the object stays put on the heap, so the pointer holds
    // until maps_.clear().
    current_ = map.get();
    maps_.push_back(std::move(map));
    active_ = 1;
    return true;
}

void CMapManager::Shutdown() {
    active_ = 0;
    maps_.clear();
    current_ = nullptr;
}

void CMapManager::Update(uint32_t now) {
    if (active_ && current_) current_->Update(now);
}

void CMapManager::SetMapSize(int width, int height) {
    if (!current_) return;
    current_->SetSize(width, height);
    current_->Build();
}

CMapCell CMapManager::GetCell(const GridPoint& at) const {
    if (current_) return current_->GetCell(at.x, at.y);
    CMapCell none;
    none.Reset();
    return none;
}

std::vector<CMapCell> CMapManager::GetCells() const {
    return current_ ? current_->GetCells() : std::vector<CMapCell>();
}

bool CMapManager::SetCellControl(const ControlSetting& setting, int) {
    // GetCellIndex clamps, so a negative index means a grid without cells, not a point off the
    // grid.
    if (!current_ || current_->GetCellIndex(setting.x, setting.y) < 0) return false;
    if (!current_->CanControlCell(setting.x, setting.y, setting.strength, setting.side)) return false;
    current_->ApplyCellControl(setting);
    return true;
}

int CMapManager::GetCellOwner(int x, int y) const { return current_ ? current_->GetCellOwner(x, y) : -1; }

void CMapManager::AddVictoryLocation(const GridPoint& at, const VictoryInfo& info) {
    if (current_) current_->SetVictoryLocation(at, info);
}

bool CMapManager::AddVictoryLocationInfo(int x, int y, int point_value, int holder) {
    // VictoryInfo takes the holder first, the reverse of this parameter order.
    AddVictoryLocation({x, y}, {holder, point_value});
    return true;
}

void CMapManager::ClearVictoryLocation(const GridPoint& at) { AddVictoryLocation(at, {-1, 0}); }

void CMapManager::EnableUpdates() {
    if (current_) current_->SetEnabled(true);
}

COwnershipMap* CMapManager::DisableUpdates() {
    if (current_) current_->SetEnabled(false);
    return current_;
}

int CMapManager::GetVictoryPoints(int side) const { return current_ ? current_->GetVictoryPoints(side) : 0; }

bool CMapManager::AllVictoryLocationsHeldBy(int side) const {
    // No map counts as no listed location, so nothing speaks against the side.
    return current_ ? current_->AllVictoryLocationsHeldBy(side) : true;
}

void CMapManager::ComputeCellBounds() {
    if (current_) current_->ComputeCellBounds();
}

void CMapManager::BuildRegions() {
    if (current_) current_->BuildBorderLists();
}

void CMapManager::ShowControlAreas() {
    if (current_) current_->ShowControlAreas();
}

void CMapManager::HideControlAreas() {
    if (current_) current_->HideControlAreas();
}

void CMapManager::CellToWorld(float& x, float& y) const {
    if (current_) current_->CellToWorld(x, y);
}

bool CMapManager::IsInOwnArea(const float point[3]) const {
    // Tested before the map, so the switch answers true even while none exists.
    if (g_options && g_options->show_all_units) return true;
    return current_ && current_->IsInOwnArea(point);
}

bool CMapManager::IsInSideArea(const float point[3], int side) const {
    if (g_options && g_options->show_all_units) return true;
    return current_ && current_->IsInSideArea(point, side);
}

}  // namespace SAI
