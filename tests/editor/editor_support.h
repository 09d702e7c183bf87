// editor_support.h -- the editor drawn for real on the generated data set,
// driven by mouse and keys through the fake input device, with a scratch
// save folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "battle/battle.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "editor/briefing_box.h"
#include "editor/editor_screen.h"
#include "platform/paths.h"
#include "sai/map_manager.h"
#include "screens/message_box.h"
#include "screens/save_popup.h"
#include "ui/interface_controller.h"
#include "ui_support.h"
#include "util/util.h"

namespace editortest {

inline std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    if (!env || !*env) ADD_FAILURE() << "HEDGEROW_DATA_DIR names no data folder";
    return env ? env : "";
}

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Screen points of the editor's controls.
struct Point {
    int x, y;
};
inline Point CellCentre(int x, int y) { return {473 + x * 534 / 36 + 7, 59 + y * 534 / 36 + 7}; }
inline Point Tool(int t) {
    static constexpr int lefts[9] = {562, 599, 636, 673, 710, 747, 870, 914, 958};
    return {lefts[t] + 14, 38};
}
inline constexpr Point kNewButton{970, 631}, kLoadButton{970, 692}, kSavedButton{970, 662}, kSaveButton{970, 721};
inline constexpr Point kExitButton{53, 733}, kBriefingButton{499, 727}, kPointsField{215, 732};
inline Point FileRow(int row) { return {700, 615 + 17 * row + 8}; }
inline Point SideSwitch(int side) { return {389, side == 0 ? 80 : 115}; }
inline Point Tab(int tab) { return {tab == 0 ? 98 : tab == 1 ? 180 : 261, 67}; }
inline Point Plus(int kind) {
    static constexpr int tops[9] = {192, 213, 234, 256, 277, 298, 319, 340, 361};
    return {398, tops[kind] + 8};
}
inline Point Minus(int kind) { return {Plus(kind).x + 23, Plus(kind).y}; }
inline Point ListRow(int list, int row) {
    static constexpr int tops[3] = {98, 257, 492};
    return {150, tops[list] + 17 * row + 8};
}
inline Point Supply(int s) { return {426, 462 + 36 * s}; }
inline Point Weather(int w) { return {340 + 47 * w, 665}; }

// The editor on the real screen stack, opened from an empty stack as the
// main menu would push it.
class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        platform::SetDataFolder(DataDir());
        platform::SetSaveFolder(DataDir());
        load_game_databases();
    }
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        save_ = std::string(HG_BINARY_DIR) + "/test-output/editor/" + info->test_suite_name() + "." + info->name();
        std::filesystem::remove_all(save_);
        std::filesystem::create_directories(save_);
        platform::SetDataFolder(DataDir());
        platform::SetSaveFolder(save_);
        // What the editor keeps from an earlier visit, as a first visit has it.
        EditorScreen& e = g_editor_screen;
        for (int& t : e.category_tab) t = 0;
        e.side_shown = 0;
        e.tool = 0;
        e.purchase_points[0] = e.purchase_points[1] = 0;
        g_briefing_box.briefing[0] = g_briefing_box.briefing[1] = "";
        std::string error;
        ASSERT_TRUE(rig_.Start(&error)) << error;
        g_interface_controller->Start(&g_editor_screen);
        Settle();
    }
    void TearDown() override {
        rig_.Stop();
        platform::SetSaveFolder(DataDir());
    }

    // Enough ticks for a fade or a countdown to run out.
    void Settle(int ticks = 10) {
        for (int i = 0; i < ticks; ++i) rig_.Tick();
    }
    void Click(Point p, int button = 0) {
        rig_.Device().MoveTo(p.x, p.y);
        rig_.Tick();
        rig_.Device().ButtonDown(button);
        rig_.Tick();
        rig_.Device().ButtonUp(button);
        rig_.Tick();
    }
    // Presses at the first point, moves through the others, releases.
    void Drag(std::initializer_list<Point> points) {
        auto it = points.begin();
        rig_.Device().MoveTo(it->x, it->y);
        rig_.Tick();
        rig_.Device().ButtonDown(0);
        rig_.Tick();
        for (++it; it != points.end(); ++it) {
            rig_.Device().MoveTo(it->x, it->y);
            rig_.Tick();
        }
        rig_.Device().ButtonUp(0);
        rig_.Tick();
    }
    // New, then the world of that name from the list.
    void NewWorld(const std::string& world) {
        Click(kNewButton);
        EditorScreen& e = g_editor_screen;
        for (size_t i = 0; i < e.file_list.size(); ++i) {
            if (e.file_list[i] != world) continue;
            while (int(i) - e.file_scroll >= EditorScreen::kFileRows) Click({577, 700});
            Click(FileRow(int(i) - e.file_scroll));
            return;
        }
        ADD_FAILURE() << "no world " << world;
    }
    int Owner(int x, int y) const { return SAI::g_map_manager->GetCellOwner(x, y); }
    SAI::CMapCell Cell(int x, int y) const { return SAI::g_map_manager->GetCell({x, y}); }
    std::filesystem::path CustomFile(const std::string& name) const {
        return std::filesystem::path(save_) / "game" / "save" / "custombattles" / (name + ".scn");
    }

    uitest::RenderRig rig_;
    std::string save_;
};

}  // namespace editortest
