// editor_screen.h -- EditorScreen: the scenario editor.
//
// Reached from the main menu. The user starts on one of the installed worlds
// or loads a battle or a custom scenario, paints each side's control area and
// places victory locations on the 36 x 36 strategic map drawn over the
// world's picture, fills each side's groups and reserve from the group-type
// table, sets support, points, supply and weather, writes the briefings in
// their pop-up and saves a custom scenario under a typed name. The cells
// live in the strategic map (SAI::CMapManager); the screen keeps the rest.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/group_list.h"
#include "battle/scenario_files.h"
#include "ui/game_window.h"
#include "util/bitmap.h"
#include "util/font.h"
#include "util/hgstring.h"
#include "util/refptr.h"

class EditorScreen final : public GameWindowClass {
public:
    // Gadget numbers.
    enum {
        kTab0 = 0,
        kCandidateUp = 3, kCandidateDown = 4, kCandidateList = 5,
        kReserveUp = 6, kReserveDown = 7, kReserveList = 8,
        kGroupsUp = 9, kGroupsDown = 10, kGroupsList = 11,
        kSide0 = 12, kSide1 = 13,
        kSupply0 = 14, kWeather0 = 17,
        kBriefing = 22,
        kTool0 = 23,
        kPlus0 = 32,  // plus 32 + 2k, minus 33 + 2k
        kFileList = 50, kFileUp = 51, kFileDown = 52,
        kSave = 53, kLoad = 54, kSaved = 55, kNew = 56, kExit = 57,
        kMap = 58, kPoints = 59,
        kGadgets = 60,
    };
    static constexpr int kTabs = 3, kSupportKinds = 9, kVictoryTexts = 10;
    static constexpr int kMapLeft = 473, kMapTop = 59, kMapExtent = 534;
    static constexpr int kFileRows = 6;
    enum FileMode { kNoList = 0, kWorlds = 1, kBattles = 2, kCustom = 3 };
    enum PendingAction { kNone = -1, kOpenBriefing = 22, kLeave = 57 };

    EditorScreen();
    ~EditorScreen() override;

    bool HandleInput(float seconds) override;
    void Render() override;
    void Update(float seconds) override;
    void Open() override;
    void Close() override;

    void PlaceVictoryLocation();
    void PaintControl();
    void RefreshListCounts();
    bool IsSidePlayable(int side) const;
    bool SideHasTerritory(int side) const;
    // The save box's completion: writes the scenario under the typed name.
    static void OnSaveNameChosen();
    // True when the file was written; a failure is shown once the save box
    // has gone.
    bool WriteScenario(const std::string& name);
    void ReadScenario(const std::string& path);

    // The victory texts: all ten from a parsed file, or nothing changes.
    bool ReadVictoryTexts(const CustomScenarioFile& file);
    void LoadDefaultVictoryTexts();

    // The editor's view of the cell under a screen point, and a cell's
    // rectangle; the grid's width and height as it stands.
    void CellAt(int mx, int my, int* x, int* y) const;
    HG_Util::Rect CellRect(int x, int y) const;

    // Where a cell's victory marker is drawn (major or minor).
    HG_Util::Rect MarkerRect(int x, int y, bool major) const;
    // The file buttons' lists: battles, custom scenarios or worlds (New).
    void ShowFileList(int mode);
    // A click on a row of the file list shown.
    void ChooseFileRow(int row);

    // The scenario as the file would hold it (holders outside 0..2 left out).
    CustomScenarioFile BuildFile(const std::string& name) const;

    // Read and set directly by the tests and the save box's completion.
    float action_countdown = 1.0f;
    int32_t pending_action = kNone;
    int32_t category_tab[3] = {0, 0, 0};
    int32_t side_shown = 0;
    int32_t supply_status[2] = {0, 0};
    int32_t weather = 0;
    int32_t ground_condition = 0;
    int32_t tool = 0;
    int32_t purchase_points[2] = {0, 0};
    int32_t support[2][kSupportKinds] = {};
    std::vector<int32_t> candidates[2][kTabs];
    HG_Battle::GroupList reserve[2][kTabs];
    HG_Battle::GroupList groups[2][kTabs];

    // The shared editor state.
    std::string world_path;
    int32_t grid_width = 0, grid_height = 0;
    bool world_loaded = false;
    int32_t file_mode = kNoList;
    std::vector<std::string> file_list;
    int32_t file_scroll = 0;
    int32_t selected_row = -1;
    int32_t list_scroll[3] = {0, 0, 0};   // candidates, reserve, groups
    int32_t list_counts[3] = {0, 0, 0};
    HG_Util::String victory_texts[kVictoryTexts];
    int32_t last_paint_tool = -1;
    int32_t last_paint_x = -1, last_paint_y = -1;
    // A failed save waits here until the save box has gone.
    bool save_failed = false;
    // Draws the overlay's boxes and markers one quad a draw call, as a
    // picture at a time would (for comparing what the batching saves).
    static bool one_quad_per_draw;

    // The tab of a group type (by its category) and its side.
    static int TabOf(int type);
    static int SideOf(int type);

private:
    void BuildGadgets();
    void RefreshGadgets();
    void SetMapPicture();
    void NewMap();
    void ForgetLastPaint();
    // The lists scrolled home and counted empty, no file list, no world.
    void ClearListsAndWorld();
    void SetPointsText();
    int ListRow(int gadget, int rows) const;
    void DrawLists();
    void DrawOverlay();
    void Enable(int gadget, bool on);

    RefPtr<HG_Util::Font> font_;
    RefPtr<HG_Util::Bitmap> overlay_;
    RefPtr<HG_Util::Bitmap> markers_[6];
    RefPtr<HG_Util::Bitmap> labels_[2];
    HG_Util::String points_text_;
};

// The one instance.
extern EditorScreen g_editor_screen;
