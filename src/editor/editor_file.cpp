// editor_file.cpp -- the editor's scenario as a custom scenario file, and a
// battle or custom scenario read back into the editor.
#include <algorithm>

#include "battle/databases.h"
#include "editor/briefing_box.h"
#include "editor/editor_screen.h"
#include "platform/msgbox.h"
#include "sai/map_manager.h"
#include "screens/save_popup.h"
#include "util/constants.h"
#include "util/parser.h"
#include "editor/editor_local.h"

namespace {

using editor_local::kGridCells;

// The first group type with the id, -1 for none.
int TypeOfId(int id) {
    // Scenario files hold group ids while the editor's lists hold row numbers; this and IdOfType
    // convert between them. If two rows share an id, both read back as the first.
    const int types = Group_data_base::count();
    for (int t = 0; t < types; ++t)
        if (group_type_table->rows[t][group_word::kKey] == id) return t;
    return -1;
}

// The type is not checked, so it must be a valid row of the table.
int IdOfType(int type) { return group_type_table->rows[type][group_word::kKey]; }

}  // namespace

CustomScenarioFile EditorScreen::BuildFile(const std::string& name) const {
    CustomScenarioFile f;
    f.name = name;
    f.world_file = world_path;
    for (int side = 0; side < 2; ++side) {
        for (int tab = 0; tab < kTabs; ++tab) {
            // The file has no tabs: all tabs of a side run together into one list for its groups
            // and one for its reserve. ReadScenario finds the tab again from the type.
            const HG_Battle::GroupList* lists[2] = {&groups[side][tab], &reserve[side][tab]};
            std::vector<int32_t>* ids[2] = {&f.groups[side], &f.reserve[side]};
            for (int l = 0; l < 2; ++l)
                for (int e = 0; e < lists[l]->GetSize(); ++e) {
                    const HG_Battle::GroupList::Entry entry = lists[l]->GetEntry(e);
                    // A count is written as repeated ids: three groups with id 12 become 12, 12,
                    // 12. A negative count is raised to 0 and writes nothing, where the plain
                    // conversion to size_t would ask for a huge number.
                    ids[l]->insert(ids[l]->end(), size_t(std::max(entry.count, 0)), IdOfType(entry.type));
                }
        }
    }
    // Grid order: x, then y, which is the map's own order.
    for (const SAI::CMapCell& c : SAI::g_map_manager->GetCells()) {
        // Cells owned by neither side are left out of both control lists.
        if (c.owner == 0 || c.owner == 1) f.control[c.owner].push_back({c.x, c.y});
        // Three kinds of holder have markers; any other is no location.
        if (c.holder >= 0 && c.holder <= 2) f.locations.push_back({c.x, c.y, c.holder, c.point_value});
    }
    for (int side = 0; side < 2; ++side) {
        std::copy(support[side], support[side] + kSupportKinds, f.support[side]);
        f.purchase_points[side] = purchase_points[side];
        f.supply_status[side] = supply_status[side];
        f.briefings[side] = g_briefing_box.briefing[side].str();
    }
    f.weather = weather;
    f.ground_condition = ground_condition;
    for (int i = 0; i < kVictoryTexts; ++i) f.victory_texts[i] = victory_texts[i].str();
    return f;
}

bool EditorScreen::WriteScenario(const std::string& name) {
    if (name.empty()) return false;
    std::string error;
    // The name as the save box gave it, without an extension.
    const size_t dot = name.rfind('.');
    // Cuts at the last dot only: "Hill.txt" becomes "Hill". The stem serves both as the name
    // inside the file and as the name it is saved under.
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (write_custom_scenario_file(BuildFile(stem), stem, &error)) return true;
    platform::DebugPrintf("EditorScreen::WriteScenario() - %s\n", error.c_str());
    save_failed = true;
    return false;
}

// Works on g_editor_screen and takes the name from the save box, so the box must still hold it
// when this runs.
void EditorScreen::OnSaveNameChosen() {
    g_editor_screen.WriteScenario(g_save_popup.name.str());
}

// Returns false and keeps the present texts when the file has none, which lets ReadScenario fall
// back on the defaults.
bool EditorScreen::ReadVictoryTexts(const CustomScenarioFile& file) {
    if (!file.has_victory_texts) return false;
    for (int i = 0; i < kVictoryTexts; ++i) victory_texts[i] = file.victory_texts[i];
    return true;
}

// The default texts are read with the scenario parser, and only the victory texts of the result
// are used. If the file can't be read, the present texts stay.
void EditorScreen::LoadDefaultVictoryTexts() {
    CustomScenarioFile defaults;
    const std::string path = std::string(DataBaseFolder) + "VictoryText.txt";
    if (read_custom_scenario_file(path, &defaults)) ReadVictoryTexts(defaults);
}

void EditorScreen::ReadScenario(const std::string& path) {
    if (path.empty()) return;
    CustomScenarioFile f;
    // The file is parsed into a local first, so one that can't be read leaves the editor's
    // scenario as it was.
    if (!read_custom_scenario_file(path, &f)) return;
    // A file without a world keeps the current map and its picture; the groups, points and texts
    // below are replaced all the same.
    if (f.has_world) {
        world_path = f.world_file;
        grid_width = grid_height = kGridCells;
        SetMapPicture();
        // The size must be set before the control cells and victory locations are entered further
        // down.
        SAI::g_map_manager->SetMapSize(kGridCells, kGridCells);
        ForgetLastPaint();
        world_loaded = true;
        Enable(kSave, true);
        Enable(kBriefing, true);
    }
    for (int side = 0; side < 2; ++side)
        for (int tab = 0; tab < kTabs; ++tab) {
            // Emptied first because the loop below only adds; otherwise the groups of the previous
            // scenario would remain among the new ones.
            groups[side][tab].Clear();
            reserve[side][tab].Clear();
        }
    // Each type goes to its own side's list, whatever the section's side.
    for (int section = 0; section < 2; ++section) {
        for (int l = 0; l < 2; ++l) {
            for (int32_t id : l == 0 ? f.groups[section] : f.reserve[section]) {
                const int type = TypeOfId(id);
                // An id that the group table doesn't know is skipped, and the rest of the scenario
                // still loads.
                if (type < 0) continue;
                (l == 0 ? groups : reserve)[SideOf(type)][TabOf(type)].Add(type);
            }
        }
    }
    for (int side = 0; side < 2; ++side)
        for (const CustomScenarioFile::Cell& c : f.control[side]) SAI::g_map_manager->SetCellControl({c.x, c.y, 1, side}, 0);
    for (const CustomScenarioFile::Location& l : f.locations)
        SAI::g_map_manager->AddVictoryLocationInfo(l.x, l.y, l.point_value, l.holder);
    for (int side = 0; side < 2; ++side) {
        std::copy(f.support[side], f.support[side] + kSupportKinds, support[side]);
        purchase_points[side] = f.purchase_points[side];
        supply_status[side] = f.supply_status[side];
    }
    // Comes after the loop that sets purchase_points, so the text is made from the loaded values.
    SetPointsText();
    weather = f.weather;
    ground_condition = f.ground_condition;
    if (!ReadVictoryTexts(f)) LoadDefaultVictoryTexts();
    // Goes straight into the briefing box's strings, which its fields pick up the next time it
    // opens.
    for (int side = 0; side < 2; ++side) g_briefing_box.briefing[side] = f.briefings[side];
    RefreshListCounts();
}
