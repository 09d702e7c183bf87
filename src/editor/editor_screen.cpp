// editor_screen.cpp -- the editor's gadgets, its clicks and drags, its lists
// and the map overlay.
#include "editor/editor_screen.h"

#include <algorithm>
#include <cstdio>

#include "battle/databases.h"
#include "editor/briefing_box.h"
#include "util/editor_layout.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "net/session_manager.h"
#include "platform/stringtable.h"
#include "sai/map_manager.h"
#include "screens/front_end.h"
#include "screens/message_box.h"
#include "screens/save_popup.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "util/constants.h"
#include "util/parser.h"
#include "editor/editor_local.h"

// Runs the scenario editor: builds its gadgets, turns clicks and drags into changes to the lists,
// settings and strategic map, and starts loading and saving. Open() comes first, since it prepares
// the map manager, gadgets and candidate lists that the rest work on, and Close() gives them up.
// HandleInput() changes the state and then has RefreshGadgets() bring switches and buttons in line
// with it. Actions that open or leave a screen wait in pending_action until Update() has run down
// their countdown. Most edits go to the side in side_shown and the tab in category_tab[0].
EditorScreen g_editor_screen;

namespace {

constexpr const char* kClick = "ClickD.wav";
using editor_local::kGridCells;
// The height of a list row in pixels; DrawLists() spaces its text by the same 17.
constexpr int kRowStep = 17;
constexpr int kMaxSupport = 99;
// The texts the save checks show; the last is this program's own.
constexpr int kTextUnplayable = 15;
constexpr int kTextNoTerritory = 16;
constexpr int kTextNotSaved = 68;

using Rect = HG_Util::Rect;
using namespace editor_layout;

// The strategic map's update timer starts at the session's game time.
uint32_t SessionGameTime() { return HG_Net::g_session_manager ? HG_Net::g_session_manager->GameTimeMs() : 0; }

// One of the three group lists: its gadget number, the y of its first row and the rows it shows at
// once.
struct ListPlace {
    int gadget, top, rows;
};
// The order is that of list_scroll and list_counts, so one index serves all three arrays.
constexpr ListPlace kLists[3] = {{EditorScreen::kCandidateList, 98, 7},
                                 {EditorScreen::kReserveList, 257, 10},
                                 {EditorScreen::kGroupsList, 492, 10}};

// In the order of the gadget numbers kSave to kExit; BuildGadgets() adds the index to kSave.
constexpr const char* kFileButtonPictures[5] = {"Gizmos\\Editor_Save.bmp", "Gizmos\\Editor_Load.bmp",
                                                "Gizmos\\Editor_Saved.bmp", "Gizmos\\Editor_New.bmp",
                                                "Gizmos\\Editor_Exit.bmp"};
// Tools 0 to 5 place victory locations, in pairs of major and minor for each holder. Tools 6 to 8
// paint control and reuse the major pictures.
constexpr const char* kToolPictures[9] = {"Gizmos\\VL_A1.bmp", "Gizmos\\VL_A2.bmp", "Gizmos\\VL_X1.bmp",
                                          "Gizmos\\VL_X2.bmp", "Gizmos\\VL_N1.bmp", "Gizmos\\VL_N2.bmp",
                                          "Gizmos\\VL_A1.bmp", "Gizmos\\VL_X1.bmp", "Gizmos\\VL_N1.bmp"};
// Two for each holder, major then minor; DrawOverlay() computes its index from this order.
constexpr const char* kMarkerPictures[6] = {"Gizmos\\Allied_VL_Major.bmp", "Gizmos\\Allied_VL_Minor.bmp",
                                            "Gizmos\\Axis_VL_Major.bmp",   "Gizmos\\Axis_VL_Minor.bmp",
                                            "Gizmos\\Neutral_VL_Major.bmp", "Gizmos\\Neutral_VL_Minor.bmp"};
// Indexed by FileMode, as is kFileFolders below; the two must stay in step, since a name listed by
// a pattern is later joined to the folder of the same index.
constexpr const char* kFilePatterns[4] = {"", "models\\world\\*.wld", "game\\battles\\*.scn",
                                          "game\\save\\custombattles\\*.scn"};
constexpr const char* kFileFolders[4] = {"", "models\\world\\", "game\\battles\\", "game\\save\\custombattles\\"};

// Makes a clickable gadget with its picture in slot 1 and the click sound. The returned reference
// lasts only to the end of the caller's statement, which hands the raw pointer to SetGadget().
template <class G>
RefPtr<G> Make(const Rect& rect, const char* picture) {
    RefPtr<G> g = new G;
    g->SetRect(&rect);
    if (picture) g->SetBitmap(1, picture, HG_Util::Texture::kOneBitAlpha);
    g->click_sound = kClick;
    return g;
}

// A gadget with neither picture nor click sound, for the lists and the map, where only the area
// matters at first.
RefPtr<HG_UI::Gadget> Plain(const Rect& rect) {
    RefPtr<HG_UI::Gadget> g = new HG_UI::Gadget;
    g->SetRect(&rect);
    return g;
}

// Cuts at the last dot, so "a.b.wld" becomes "a.b"; a name without a dot comes back whole. A dot
// in a folder name would count too, so a path goes through StripPath() first.
std::string StripExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string StripPath(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

using editor_local::Number;

// Turns a missing string resource into an empty text, so callers never get null.
const char* Text(int id) {
    const char* t = platform::StringResource(id);
    return t ? t : "";
}

}  // namespace

EditorScreen::EditorScreen() : GameWindowClass(false) { window_flags = kFlagOpaque | kFlagCursor; }

EditorScreen::~EditorScreen() = default;

// Category 0 goes to tab 0, categories 2 and 3 to tab 1, and everything else to tab 2, including a
// type outside the table or a table not loaded.
int EditorScreen::TabOf(int type) {
    if (!group_type_table || type < 0 || type >= group_type_table->count) return 2;
    const int category = group_type_table->rows[type][group_word::kCategory];
    return category == 0 ? 0 : category == 2 || category == 3 ? 1 : 2;
}

// Nation 0 is side 0 and every other nation side 1; a type outside the table also counts as side
// 1.
int EditorScreen::SideOf(int type) {
    if (!group_type_table || type < 0 || type >= group_type_table->count) return 1;
    return group_type_table->rows[type][group_word::kNation] == 0 ? 0 : 1;
}

// ---- opening and closing ----

void EditorScreen::Open() {
    // A second call while the editor is open must not start the work over.
    if (set_up) return;
    SAI::g_map_manager->Init(SessionGameTime());
    ForgetLastPaint();
    GameWindowClass::Open();
    supply_status[0] = supply_status[1] = 0;
    weather = 0;
    font_ = HG_Util::Font::Load("Times_AA_14");
    action_countdown = 1.0f;
    pending_action = kNone;
    BuildGadgets();
    // Emptied before the refill below, or types already there would be listed twice.
    for (auto& side : candidates)
        for (auto& tab : side) tab.clear();
    const int types = Group_data_base::count();
    // Types go in by rising number, so each list keeps the order of the group-type table.
    for (int t = 0; t < types; ++t) candidates[SideOf(t)][TabOf(t)].push_back(t);
    ClearListsAndWorld();
    for (HG_Util::String& t : victory_texts) t = "";
    save_failed = false;
    // Must follow ClearListsAndWorld(), which zeroes the counts; left at zero, the down arrows
    // would never scroll.
    RefreshListCounts();
    for (auto& side : support)
        for (int& count : side) count = 0;
    RefreshGadgets();
    StartFade(false, 0.4f);
    set_up = 1;
}

void EditorScreen::BuildGadgets() {
    SetPicture(0, "Editor\\Editor_Screen.bmp", 0);
    for (int i = 0; i < 3; ++i) SetGadget(Make<HG_UI::Switch>(kTabRects[i], "Gizmos\\Editor_Button.bmp").Get(), kTab0 + i);
    const int arrows[6] = {kCandidateUp, kCandidateDown, kReserveUp, kReserveDown, kGroupsUp, kGroupsDown};
    // The arrows come in pairs, list by list: even indices are up, odd ones down.
    for (int i = 0; i < 6; ++i)
        SetGadget(Make<HG_UI::Button>(kArrowRects[i], i % 2 ? "Gizmos\\Down_Arrow_1.bmp" : "Gizmos\\Up_Arrow_1.bmp").Get(),
                  arrows[i]);
    for (int i = 0; i < 3; ++i) SetGadget(Plain(kListRects[i]).Get(), kLists[i].gadget);
    SetGadget(Make<HG_UI::Switch>(kSideRects[0], "Gizmos\\Allied_Select.bmp").Get(), kSide0);
    SetGadget(Make<HG_UI::Switch>(kSideRects[1], "Gizmos\\Axis_Select.bmp").Get(), kSide1);
    for (int i = 0; i < 3; ++i) SetGadget(Make<HG_UI::Switch>(kSupplyRects[i], "Gizmos\\Editor_but_1.bmp").Get(), kSupply0 + i);
    for (int i = 0; i < 5; ++i) {
        const Rect r{kWeatherLefts[i], 657, kWeatherLefts[i] + 46, 674};
        SetGadget(Make<HG_UI::Switch>(r, "Gizmos\\Editor_but_1.bmp").Get(), kWeather0 + i);
    }
    SetGadget(Make<HG_UI::Button>(kBriefingRect, "Gizmos\\Editor_but_1.bmp").Get(), kBriefing);
    for (int i = 0; i < 6; ++i) {
        const Rect r{kToolLefts[i], 24, kToolLefts[i] + 28, 52};
        SetGadget(Make<HG_UI::Switch>(r, kToolPictures[i]).Get(), kTool0 + i);
    }
    for (int i = 0; i < 3; ++i) SetGadget(Make<HG_UI::Switch>(kAreaToolRects[i], kToolPictures[6 + i]).Get(), kTool0 + 6 + i);
    for (int k = 0; k < kSupportKinds; ++k) {
        const int y = kSupportTops[k];
        // Each support kind takes two gadget numbers, plus then minus: kind 3 has 38 and 39.
        // HandleInput() undoes this by division and remainder.
        SetGadget(Make<HG_UI::Button>(Rect{387, y, 410, y + 17}, "Gizmos\\Plus_Down.bmp").Get(), kPlus0 + 2 * k);
        SetGadget(Make<HG_UI::Button>(Rect{410, y, 433, y + 17}, "Gizmos\\Minus_Down.bmp").Get(), kPlus0 + 2 * k + 1);
    }
    SetGadget(Plain(kFileListRect).Get(), kFileList);
    SetGadget(Make<HG_UI::Button>(kFileArrowRects[0], "Gizmos\\Up_Arrow_1.bmp").Get(), kFileUp);
    SetGadget(Make<HG_UI::Button>(kFileArrowRects[1], "Gizmos\\Down_Arrow_1.bmp").Get(), kFileDown);
    for (int i = 0; i < 5; ++i) SetGadget(Make<HG_UI::Button>(kFileButtonRects[i], kFileButtonPictures[i]).Get(), kSave + i);
    RefPtr<HG_UI::Gadget> map = Plain(kMapRect);
    // The map has a single picture in slot 0, the one SetMapPicture() replaces, so its state is
    // held at 0.
    map->SetBitmapCount(1);
    map->state = 0;
    SetGadget(map.Get(), kMap);
    RefPtr<HG_UI::TextEdit> points = new HG_UI::TextEdit;
    points->SetFont("Times_AA_14");
    // Seven digits, with only digits allowed below, keep the points from 0 to 9999999, well within
    // an int32_t.
    points->SetMaxLength(7);
    points->SetTextScale(0.8f);
    points->SetColor(0, 0, 0, 255);
    points->SetAlignment(1);
    points->SetAllowedChars("0123456789");
    points->SetRectFromRect(&kPointsRect);
    SetGadget(points.Get(), kPoints);
    // Comes after SetGadget(), since it finds the field through its gadget number.
    SetPointsText();
    // There is nothing to save or brief until a file row is chosen, and no rows to click until a
    // file list is shown.
    for (int g : {int(kBriefing), int(kFileList), int(kFileUp), int(kFileDown), int(kSave)}) Enable(g, false);

    overlay_ = new HG_Util::Bitmap("Editor\\whitebox.bmp", 0);
    overlay_->alpha = 0.5f;
    for (int i = 0; i < 6; ++i) {
        markers_[i] = new HG_Util::Bitmap(kMarkerPictures[i], HG_Util::Texture::kOneBitAlpha);
    }
    // These cover the support names of the background picture; Render() draws them only while side
    // 1 is shown.
    labels_[0] = new HG_Util::Bitmap("Editor\\Arty_Support_Swap.bmp", 0);
    labels_[0]->dest = {322, 191, 379, 275};
    labels_[1] = new HG_Util::Bitmap("Editor\\Air_Support_Swap.bmp", 0);
    labels_[1]->dest = {323, 296, 380, 380};
}

void EditorScreen::Close() {
    // Closing a screen that is not open does nothing, so the map manager is not shut down without
    // its Init().
    if (!set_up) return;
    GameWindowClass::Close();
    SAI::g_map_manager->Shutdown();
    font_.Release();
    overlay_.Release();
    for (auto& m : markers_) m.Release();
    for (auto& l : labels_) l.Release();
    for (int s = 0; s < 2; ++s) {
        for (int t = 0; t < kTabs; ++t) {
            candidates[s][t].clear();
            reserve[s][t].Clear();
            groups[s][t].Clear();
        }
    }
    ClearListsAndWorld();
}

// Puts the list positions and the world back to their starting values. The contents of candidates,
// reserve and groups are left to the caller, which is why Open() and Close() deal with those
// themselves.
void EditorScreen::ClearListsAndWorld() {
    for (int& s : list_scroll) s = 0;
    for (int& c : list_counts) c = 0;
    file_scroll = 0;
    selected_row = -1;
    world_path.clear();
    grid_width = grid_height = 0;
    world_loaded = false;
    file_mode = kNoList;
    file_list.clear();
}

// ---- input ----

void EditorScreen::Enable(int gadget, bool on) {
    HG_UI::Gadget* g = GetGadget(unsigned(gadget));
    if (!g) return;
    g->enabled = on ? 1 : 0;
    // Also drops any hover, press or click already recorded, so a gadget switched off partway
    // through the walk in HandleInput() does not still act on it.
    if (!on) {
        g->hovered = 0;
        g->left_pressed = g->right_pressed = 0;
        g->left_clicked = g->right_clicked = 0;
    }
}

// Turns the mouse height into a visible row, without the scroll position: in the reserve list, y =
// 300 gives (300 - 257) / 17 = 2. Callers add the scroll and check against the list's length.
int EditorScreen::ListRow(int gadget, int rows) const {
    const int top = gadget == kFileList ? kFileListRect.top : gadget == kCandidateList ? 98 : gadget == kReserveList ? 257 : 492;
    const int row = (last_mouse_y - top) / kRowStep;
    // A click on the list's last few pixels is no row of it.
    return row >= 0 && row < rows ? row : -1;
}

// Scales a screen point to a cell: with 36 columns, mx = 600 gives 127 * 36 / 534 = 8. Without a
// grid the answer is cell 0, 0. The result is not clamped, so the point must lie inside the map.
void EditorScreen::CellAt(int mx, int my, int* x, int* y) const {
    *x = grid_width > 0 ? (mx - kMapLeft) * grid_width / kMapExtent : 0;
    *y = grid_height > 0 ? (my - kMapTop) * grid_height / kMapExtent : 0;
}

// The right edge uses the same formula as the next cell's left edge, so cells meet without gaps or
// overlap though their widths differ: with 36 columns, cell 0 spans 473 to 487 and cell 1 spans
// 487 to 502.
Rect EditorScreen::CellRect(int x, int y) const {
    // Before a world is chosen the grid is 0 by 0; the minimum of 1 avoids dividing by zero.
    const int w = std::max(grid_width, 1), h = std::max(grid_height, 1);
    return {kMapLeft + x * kMapExtent / w, kMapTop + y * kMapExtent / h, kMapLeft + (x + 1) * kMapExtent / w,
            kMapTop + (y + 1) * kMapExtent / h};
}

void EditorScreen::PlaceVictoryLocation() {
    int x = 0, y = 0;
    CellAt(last_mouse_x, last_mouse_y, &x, &y);
    // Valid for tools 0 to 5 only: tool 3 gives holder 1 and 2 points, a minor location.
    const int holder = tool < 2 ? 0 : tool < 4 ? 1 : 2;
    const int points = tool % 2 == 0 ? 4 : 2;
    const SAI::CMapCell cell = SAI::g_map_manager->GetCell({x, y});
    // Clicking with the tool that matches what the cell already holds takes the location away, so
    // the same click works as a toggle.
    if (cell.holder == holder && cell.point_value == points) SAI::g_map_manager->ClearVictoryLocation({x, y});
    else SAI::g_map_manager->AddVictoryLocation({x, y}, {holder, points});
}

void EditorScreen::PaintControl() {
    int x = 0, y = 0;
    CellAt(last_mouse_x, last_mouse_y, &x, &y);
    // This runs on every input pass while the button is held; a cell just painted with the same
    // tool is not set again.
    if (tool == last_paint_tool && x == last_paint_x && y == last_paint_y) return;
    // Tools 6, 7 and 8 become 0, 1 and 2; the first two are the side numbers.
    SAI::g_map_manager->SetCellControl({x, y, 1, tool - 6}, 0);
    last_paint_tool = tool;
    last_paint_x = x;
    last_paint_y = y;
}

// No tool or cell is -1, so the next stroke is sure to paint. Needed whenever the map starts
// afresh, or a stroke on the cell last painted would be skipped.
void EditorScreen::ForgetLastPaint() {
    last_paint_tool = -1;
    last_paint_x = last_paint_y = -1;
}

// Keeps the list lengths that limit the down arrows. Call it after any change of side, tab or list
// contents.
void EditorScreen::RefreshListCounts() {
    const int tab = category_tab[0];
    list_counts[0] = int(candidates[side_shown][tab].size());
    list_counts[1] = reserve[side_shown][tab].GetSize();
    list_counts[2] = groups[side_shown][tab].GetSize();
}

// A side can play if it fields any group, or if its points cover at least one group in reserve.
// With nothing fielded, a cheapest reserve group of 120 needs 120 points; 119 fail.
bool EditorScreen::IsSidePlayable(int side) const {
    for (int t = 0; t < kTabs; ++t)
        if (!groups[side][t].IsEmpty()) return true;
    for (int t = 0; t < kTabs; ++t)
        for (int e = 0; e < reserve[side][t].GetSize(); ++e)
            if (HG_Battle::GroupList::GetGroupCost(reserve[side][t].GetEntry(e).type) <= purchase_points[side])
                return true;
    return false;
}

bool EditorScreen::SideHasTerritory(int side) const {
    for (const SAI::CMapCell& c : SAI::g_map_manager->GetCells())
        if (c.owner == side) return true;
    return false;
}

void EditorScreen::SetPointsText() {
    // Remembered so that RefreshGadgets() can tell typing in the field from text set here.
    points_text_ = Number(purchase_points[side_shown]);
    if (auto* field = static_cast<HG_UI::TextEdit*>(GetGadget(kPoints))) field->SetText(points_text_, true);
}

// Starts the strategic map over at 36 by 36; the size must match the grid_width and grid_height
// that ChooseFileRow() sets.
void EditorScreen::NewMap() {
    SAI::g_map_manager->Init(SessionGameTime());
    SAI::g_map_manager->SetMapSize(kGridCells, kGridCells);
    ForgetLastPaint();
}

void EditorScreen::SetMapPicture() {
    HG_UI::Gadget* map = GetGadget(kMap);
    if (!map) return;
    std::string picture;
    if (!world_path.empty()) {
        // The picture shares the world's bare name: "models\world\X.wld" looks for
        // "Menus\Editor\X.bmp".
        picture = "Menus\\Editor\\" + StripExtension(StripPath(world_path)) + ".bmp";
        if (!platform::PathExists(picture, platform::PathScope::Data)) picture.clear();
    }
    map->SetBitmap(0, picture, 0);
}

void EditorScreen::ShowFileList(int mode) {
    // Pressing the button of the list already shown keeps its scroll position and does not read
    // the folder again.
    if (file_mode == mode) return;
    file_mode = mode;
    file_list.clear();
    for (const std::string& name : platform::ListFolder(kFilePatterns[mode], platform::PathScope::Data))
        file_list.push_back(StripExtension(name));
    file_scroll = 0;
    // The arrows work only when there are more names than the six rows shown.
    const bool long_list = file_list.size() > size_t(kFileRows);
    Enable(kFileUp, long_list);
    Enable(kFileDown, long_list);
    Enable(kFileList, true);
    selected_row = -1;
    // Asking for a new scenario drops the present world at once, before a row is picked, so saving
    // and the briefing stay off until then.
    if (mode == kWorlds) {
        Enable(kSave, false);
        Enable(kBriefing, false);
        world_loaded = false;
        world_path.clear();
        SetMapPicture();
        LoadDefaultVictoryTexts();
        purchase_points[0] = purchase_points[1] = 0;
        SetPointsText();
        for (auto& side : support)
            for (int& count : side) count = 0;
    }
}

void EditorScreen::ChooseFileRow(int row) {
    // Also turns away the -1 that ListRow() gives for a click on no row, and clicks below the last
    // name.
    if (file_mode == kNoList || row < 0 || row >= kFileRows || row + file_scroll >= int(file_list.size())) return;
    selected_row = row + file_scroll;
    const std::string& entry = file_list[size_t(selected_row)];
    if (file_mode == kWorlds) {
        // The listed names have lost folder and extension, so both are put back here.
        world_path = std::string(kFileFolders[kWorlds]) + entry + ".wld";
        grid_width = grid_height = kGridCells;
        SetMapPicture();
        NewMap();
        world_loaded = true;
        g_briefing_box.briefing[0] = "";
        g_briefing_box.briefing[1] = "";
    } else if (!entry.empty()) {
        ReadScenario(std::string(kFileFolders[file_mode]) + entry + ".scn");
    } else {
        return;
    }
    // With the choice made, the list closes and its gadgets go off, while saving and the briefing
    // become available.
    file_mode = kNoList;
    for (int g : {int(kFileList), int(kFileUp), int(kFileDown)}) Enable(g, false);
    Enable(kSave, true);
    Enable(kBriefing, true);
}

bool EditorScreen::HandleInput(float seconds) {
    // No input during a fade or while an action waits, so a second click cannot replace the
    // pending one.
    if (IsFading() || pending_action != kNone) return false;
    const bool handled = GameWindowClass::HandleInput(seconds);
    for (int index = 0; index < kGadgets; ++index) {
        HG_UI::Gadget* g = GetGadget(unsigned(index));
        if (!g) continue;
        if (g->left_clicked) {
            if (index <= 2) {
                if (category_tab[0] != index) {
                    for (int& t : category_tab) t = index;
                    for (int& s : list_scroll) s = 0;
                    RefreshListCounts();
                }
            } else if (index == kCandidateUp || index == kReserveUp || index == kGroupsUp) {
                // Up arrows are gadgets 3, 6 and 9, so this gives list 0, 1 or 2; the down arrows
                // are each one higher.
                const int list = (index - kCandidateUp) / 3;
                if (list_scroll[list] > 0) --list_scroll[list];
            } else if (index == kCandidateDown || index == kReserveDown || index == kGroupsDown) {
                const int list = (index - kCandidateDown) / 3;
                // Stops once the last entry is in view: 12 entries in 10 rows scroll by 2 at most.
                // A list shorter than its window gives a negative limit and never moves.
                if (list_scroll[list] < list_counts[list] - kLists[list].rows) ++list_scroll[list];
            } else if (index == kCandidateList) {
                const int row = ListRow(index, 7);
                const auto& list = candidates[side_shown][category_tab[0]];
                if (row >= 0 && row + list_scroll[0] < int(list.size())) {
                    const int type = list[size_t(row + list_scroll[0])];
                    // The type stays among the candidates, so it can be added again with another
                    // click.
                    reserve[side_shown][category_tab[0]].Add(type);
                }
                RefreshListCounts();
            } else if (index == kReserveList) {
                const int row = ListRow(index, 10);
                HG_Battle::GroupList& from = reserve[side_shown][category_tab[0]];
                if (row >= 0 && row + list_scroll[1] < from.GetSize()) {
                    // Read before the Remove() below, which may take the entry itself out of the
                    // list.
                    const int type = from.GetEntry(row + list_scroll[1]).type;
                    groups[side_shown][category_tab[0]].Add(type);
                    from.Remove(type);
                }
                RefreshListCounts();
            } else if (index == kSide0 || index == kSide1) {
                if (side_shown != index - kSide0) {
                    side_shown = index - kSide0;
                    for (int& s : list_scroll) s = 0;
                    RefreshListCounts();
                    // The points field is shared by both sides; without this it would go on
                    // showing the other side's number.
                    SetPointsText();
                }
            } else if (index >= kSupply0 && index < kSupply0 + 3) {
                supply_status[side_shown] = index - kSupply0;
            } else if (index >= kWeather0 && index < kWeather0 + 5) {
                weather = index - kWeather0;
            } else if (index >= kTool0 && index < kTool0 + 9) {
                tool = index - kTool0;
            } else if (index == kBriefing) {
                // Left to Update(), so the pop-up is not pushed in the middle of this walk over
                // the gadgets.
                pending_action = kOpenBriefing;
                action_countdown = 0.0f;
            } else if (index >= kPlus0 && index < kPlus0 + 2 * kSupportKinds) {
                // Gadget 39 is (39 - 32) / 2 = kind 3 with remainder 1, a minus. The limits of 0
                // and 99 are not tested here: RefreshGadgets() disables the button that would pass
                // them.
                int& count = support[side_shown][(index - kPlus0) / 2];
                count += (index - kPlus0) % 2 == 0 ? 1 : -1;
            } else if (index == kFileList) {
                ChooseFileRow(ListRow(index, kFileRows));
            } else if (index == kFileUp) {
                if (file_scroll > 0) --file_scroll;
            } else if (index == kFileDown) {
                if (file_scroll < int(file_list.size()) - kFileRows) ++file_scroll;
            } else if (index == kSave) {
                // Both sides are checked for forces before either is checked for territory, and
                // only the first failure is told.
                if (!IsSidePlayable(0) || !IsSidePlayable(1)) {
                    ShowMessageBox(Text(kTextUnplayable), kMessageBoxOk, nullptr, nullptr);
                } else if (!SideHasTerritory(0) || !SideHasTerritory(1)) {
                    ShowMessageBox(Text(kTextNoTerritory), kMessageBoxOk, nullptr, nullptr);
                } else {
                    g_save_popup.name = "";
                    g_save_popup.onFinish = &EditorScreen::OnSaveNameChosen;
                    if (g_interface_controller) g_interface_controller->Push(&g_save_popup, 0);
                    file_mode = kNoList;
                }
            } else if (index == kLoad) {
                ShowFileList(kBattles);
            } else if (index == kSaved) {
                ShowFileList(kCustom);
            } else if (index == kNew) {
                ShowFileList(kWorlds);
            } else if (index == kExit) {
                pending_action = kLeave;
                // A little longer than the fade of 0.4, so the screen is dark before it is left.
                action_countdown = 0.5f;
                StartFade(true, 0.4f);
            } else if (index == kMap) {
                // The area tools paint while held; their release places nothing.
                if (world_loaded && tool < 6) PlaceVictoryLocation();
            }
        } else if (g->right_clicked) {
            // A right click undoes a left click: it takes a group out of the reserve, or moves a
            // fielded one back there.
            if (index == kReserveList || index == kGroupsList) {
                const int list = index == kReserveList ? 1 : 2;
                const int row = ListRow(index, 10);
                HG_Battle::GroupList& from = (list == 1 ? reserve : groups)[side_shown][category_tab[0]];
                if (row >= 0 && row + list_scroll[list] < from.GetSize()) {
                    const int type = from.GetEntry(row + list_scroll[list]).type;
                    from.Remove(type);
                    if (list == 2) reserve[side_shown][category_tab[0]].Add(type);
                }
                RefreshListCounts();
            }
        } else if (index == kMap && g->hovered && left_down && world_loaded && tool >= 6) {
            PaintControl();
        }
    }
    // Last, so that the gadgets show every change made above in this same pass.
    RefreshGadgets();
    return handled;
}

// Sets the gadgets from the state, never the other way round, except for the points field, whose
// typed text is read back here.
void EditorScreen::RefreshGadgets() {
    auto set_switch = [this](int index, bool on) {
        HG_UI::Gadget* g = GetGadget(unsigned(index));
        if (!g) return;
        g->manual_state = 1;
        g->state = on ? 1 : 0;
        // The chosen switch is disabled, so a click cannot turn it off and leave its row with no
        // choice.
        Enable(index, !on);
    };
    for (int i = 0; i < 3; ++i) set_switch(kTab0 + i, category_tab[0] == i);
    for (int i = 0; i < 2; ++i) set_switch(kSide0 + i, side_shown == i);
    for (int i = 0; i < 3; ++i) set_switch(kSupply0 + i, supply_status[side_shown] == i);
    for (int i = 0; i < 5; ++i) set_switch(kWeather0 + i, weather == i);
    for (int i = 0; i < 9; ++i) set_switch(kTool0 + i, tool == i);
    for (int k = 0; k < kSupportKinds; ++k) {
        Enable(kPlus0 + 2 * k, support[side_shown][k] < kMaxSupport);
        Enable(kPlus0 + 2 * k + 1, support[side_shown][k] > 0);
    }
    if (auto* field = static_cast<HG_UI::TextEdit*>(GetGadget(kPoints))) {
        if (!(field->GetText() == points_text_)) {
            // The text differs from what SetPointsText() last wrote, so the user has typed.
            // Writing the number back tidies it: "007" becomes "7".
            purchase_points[side_shown] = HG_Util::String(field->GetText()).ToInt();
            SetPointsText();
        }
    }
}

// ---- update ----

void EditorScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    // A failed save is told once the save box has gone.
    if (save_failed && g_interface_controller && g_interface_controller->Top() == this) {
        // Cleared before the box is shown, so the failure is told only once.
        save_failed = false;
        ShowMessageBox(Text(kTextNotSaved), kMessageBoxOk, nullptr, nullptr);
    }
    if (pending_action == kNone) return;
    action_countdown -= seconds;
    if (action_countdown > 0.0f) return;
    const int action = pending_action;
    // Cleared before acting; otherwise the action would repeat on each update and HandleInput()
    // would go on refusing input.
    pending_action = kNone;
    if (!g_interface_controller) return;
    if (action == kOpenBriefing) {
        g_interface_controller->Push(&g_briefing_box, 0);
    } else if (action == kLeave) {
        ResetScreens(FrontScreen::MainMenu);
    }
}
