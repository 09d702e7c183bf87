// The editor driven by mouse and keys: the map's geometry, markers and
// painting, the lists, support, points and the save checks, New and a second
// visit, and a scenario built, saved and read back by the editor and by the
// game's own readers.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "battle/battle_object.h"
#include "battle/scenario.h"
#include "battle/scenario_files.h"
#include "editor_support.h"
#include "game/battle_life.h"
#include "platform/rand.h"
#include "platform/stringtable.h"
#include "sai/map_link.h"
#include "ui/text_edit.h"
#include "util/parser.h"
#include "util/random_draws.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;

int TypeNamed(const std::string& name) {
    for (int t = 0; t < Group_data_base::count(); ++t)
        if (Group_data_base::get_name(t) == name) return t;
    ADD_FAILURE() << "no group type " << name;
    return -1;
}

TEST(EditorGeometry, CellsAndMarkersLieWhereTheScreenSays) {
    EditorScreen& e = g_editor_screen;
    e.grid_width = e.grid_height = 36;
    int x = -1, y = -1;
    e.CellAt(487, 59, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(e.CellRect(1, 0).left, 487);  // cell 1 is drawn from 487 all the same
    e.CellAt(1006, 592, &x, &y);
    EXPECT_EQ(x, 35);
    EXPECT_EQ(y, 35);
    EXPECT_EQ(e.MarkerRect(0, 0, true), (HG_Util::Rect{469, 59, 491, 72}));
    EXPECT_EQ(e.MarkerRect(0, 0, false), (HG_Util::Rect{472, 61, 488, 70}));
    e.grid_width = e.grid_height = 0;
}

TEST(EditorTables, GroupTypesAreFiledByTheirSideAndCategory) {
    HG_Util::RegisterClasses();
    platform::SetDataFolder(DataDir());
    load_game_databases();
    EXPECT_EQ(EditorScreen::TabOf(TypeNamed("Rifle Squad")), 0);
    EXPECT_EQ(EditorScreen::TabOf(TypeNamed("MG Team")), 1);       // category 2
    EXPECT_EQ(EditorScreen::TabOf(TypeNamed("Platoon HQ")), 1);    // category 3
    EXPECT_EQ(EditorScreen::TabOf(TypeNamed("Medium Tank")), 2);   // category 4
    EXPECT_EQ(EditorScreen::SideOf(TypeNamed("Rifle Squad")), 0);
    EXPECT_EQ(EditorScreen::SideOf(TypeNamed("Schuetzengruppe")), 1);
}

TEST_F(EditorTest, WithoutAWorldTheMapAndSaveDoNothing) {
    EditorScreen& e = g_editor_screen;
    EXPECT_FALSE(e.world_loaded);
    EXPECT_FALSE(e.GetGadget(EditorScreen::kSave)->enabled);
    EXPECT_FALSE(e.GetGadget(EditorScreen::kBriefing)->enabled);
    Click(CellCentre(3, 3));
    Drag({CellCentre(5, 5), CellCentre(6, 5)});
    EXPECT_TRUE(SAI::g_map_manager->GetCells().empty());
}

TEST_F(EditorTest, MarkersToggleAndReplace) {
    NewWorld("bocage");
    EditorScreen& e = g_editor_screen;
    ASSERT_TRUE(e.world_loaded);
    EXPECT_EQ(e.world_path, "models\\world\\bocage.wld");
    EXPECT_TRUE(e.GetGadget(EditorScreen::kSave)->enabled);
    Click(Tool(0));
    EXPECT_EQ(e.tool, 0);
    Click(CellCentre(4, 5));
    EXPECT_EQ(Cell(4, 5).holder, 0);
    EXPECT_EQ(Cell(4, 5).point_value, 4);
    Click(CellCentre(4, 5));  // the same marker again clears the cell
    EXPECT_EQ(Cell(4, 5).holder, -1);
    Click(CellCentre(4, 5));
    Click(Tool(3));
    Click(CellCentre(4, 5));  // a minor Axis marker over it replaces it
    EXPECT_EQ(Cell(4, 5).holder, 1);
    EXPECT_EQ(Cell(4, 5).point_value, 2);
}

TEST_F(EditorTest, PaintingStopsShortOfTheEnemyAndRepeatsNothing) {
    NewWorld("bocage");
    Click(Tool(7));
    Drag({CellCentre(10, 10), CellCentre(11, 10)});
    EXPECT_EQ(Owner(10, 10), 1);
    EXPECT_EQ(Owner(11, 10), 1);
    Click(Tool(6));
    Drag({CellCentre(9, 9), CellCentre(8, 8), CellCentre(8, 9)});
    EXPECT_EQ(Owner(9, 9), 2);  // diagonally next to side 1: refused
    EXPECT_EQ(Owner(8, 8), 0);
    EXPECT_EQ(Owner(8, 9), 0);
    // Releasing an area tool over the map places no victory location.
    EXPECT_EQ(Cell(8, 9).holder, -1);
    EXPECT_EQ(Cell(11, 10).holder, -1);
    // Neutral paint clears the way.
    Click(Tool(8));
    Drag({CellCentre(10, 10), CellCentre(11, 10)});
    Click(Tool(6));
    Drag({CellCentre(9, 9)});
    EXPECT_EQ(Owner(9, 9), 0);
    // The last paint is remembered: a second press on the same cell with the
    // same tool paints nothing, even after the cell changed meanwhile.
    SAI::g_map_manager->SetCellControl({9, 9, 1, 2}, 0);
    Drag({CellCentre(9, 9)});
    EXPECT_EQ(Owner(9, 9), 2);
    // ... but a new map forgets it.
    NewWorld("bocage");
    Drag({CellCentre(9, 9)});
    EXPECT_EQ(Owner(9, 9), 0);
}

TEST_F(EditorTest, ListsFillFromCandidatesToReserveToForcesAndBack) {
    EditorScreen& e = g_editor_screen;
    const int rifles = TypeNamed("Rifle Squad");
    ASSERT_EQ(e.candidates[0][0].front(), rifles);
    Click(ListRow(0, 0));
    Click(ListRow(0, 0));
    EXPECT_EQ(e.reserve[0][0].GetCount(rifles), 2);
    Click(ListRow(1, 0));  // reserve -> forces
    EXPECT_EQ(e.reserve[0][0].GetCount(rifles), 1);
    EXPECT_EQ(e.groups[0][0].GetCount(rifles), 1);
    Click(ListRow(2, 0), 1);  // right: forces -> reserve
    EXPECT_EQ(e.groups[0][0].GetSize(), 0);
    EXPECT_EQ(e.reserve[0][0].GetCount(rifles), 2);
    Click(ListRow(1, 0), 1);  // right on the reserve: dropped
    EXPECT_EQ(e.reserve[0][0].GetCount(rifles), 1);
    // The forces list's last two pixels are no row: nothing moves back.
    Click(ListRow(1, 0));
    ASSERT_EQ(e.groups[0][0].GetCount(rifles), 1);
    Click({150, 662}, 1);
    EXPECT_EQ(e.groups[0][0].GetCount(rifles), 1);
    // Side 1 and its own lists, another tab.
    Click(SideSwitch(1));
    EXPECT_EQ(e.side_shown, 1);
    Click(Tab(2));
    EXPECT_EQ(e.category_tab[0], 2);
    EXPECT_EQ(e.category_tab[2], 2);
    Click(ListRow(0, 0));
    EXPECT_EQ(e.reserve[1][2].GetSize(), 1);
    EXPECT_EQ(EditorScreen::SideOf(e.reserve[1][2].GetEntry(0).type), 1);
}

TEST_F(EditorTest, SupportPointsSupplyAndWeather) {
    EditorScreen& e = g_editor_screen;
    Click(Plus(3));
    Click(Plus(3));
    Click(Minus(3));
    EXPECT_EQ(e.support[0][3], 1);
    EXPECT_FALSE(e.GetGadget(EditorScreen::kPlus0 + 1)->enabled);  // minus of kind 0 at 0
    e.support[0][8] = 150;  // as a file may hold
    Settle(1);
    Click({1, 1});
    EXPECT_FALSE(e.GetGadget(EditorScreen::kPlus0 + 16)->enabled);
    EXPECT_TRUE(e.GetGadget(EditorScreen::kPlus0 + 17)->enabled);
    Click(Supply(2));
    Click(Weather(4));
    EXPECT_EQ(e.supply_status[0], 2);
    EXPECT_EQ(e.weather, 4);
    // Points: digits only; emptied, the field shows 0.
    auto* field = static_cast<HG_UI::TextEdit*>(e.GetGadget(EditorScreen::kPoints));
    Click(kPointsField);
    rig_.Device().Type("12a3");
    Settle(2);
    EXPECT_EQ(field->GetText().str(), "123");
    EXPECT_EQ(e.purchase_points[0], 123);
    for (int i = 0; i < 3; ++i) {
        rig_.Device().Tap(14);  // backspace
        Settle(1);
    }
    Settle(1);
    EXPECT_EQ(field->GetText().str(), "0");
    EXPECT_EQ(e.purchase_points[0], 0);
}

TEST_F(EditorTest, SaveRefusesAnUnplayableSideThenOneWithoutGround) {
    EditorScreen& e = g_editor_screen;
    NewWorld("bocage");
    const int rifles = TypeNamed("Rifle Squad"), gruppe = TypeNamed("Schuetzengruppe");
    Click(kSaveButton);
    EXPECT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), platform::StringResource(15));
    Click({512, 433});  // OK
    Settle();
    // A reserve-only side plays when it can afford something.
    e.reserve[0][0].Add(rifles);
    e.groups[1][0].Add(gruppe);
    EXPECT_FALSE(e.IsSidePlayable(0));
    e.purchase_points[0] = HG_Battle::GroupList::GetGroupCost(rifles) - 1;
    EXPECT_FALSE(e.IsSidePlayable(0));
    e.purchase_points[0] = HG_Battle::GroupList::GetGroupCost(rifles);
    EXPECT_TRUE(e.IsSidePlayable(0));
    EXPECT_TRUE(e.IsSidePlayable(1));
    Click(kSaveButton);
    EXPECT_EQ(g_message_box.text.str(), platform::StringResource(16));
    Click({512, 433});
    Settle();
    EXPECT_FALSE(fs::exists(fs::path(save_) / "game" / "save" / "custombattles"));
}

TEST_F(EditorTest, NewKeepsTheListsAndASecondVisitKeepsTabSideToolAndPoints) {
    EditorScreen& e = g_editor_screen;
    Click(ListRow(0, 0));
    Click(Tab(1));
    Click(SideSwitch(1));
    Click(Tool(5));
    e.purchase_points[1] = 640;
    Click(kNewButton);
    EXPECT_EQ(e.reserve[0][0].GetSize(), 1);
    EXPECT_EQ(e.purchase_points[1], 0);
    EXPECT_FALSE(e.world_loaded);
    e.purchase_points[1] = 640;
    Click(kExitButton);
    Settle();
    EXPECT_EQ(g_interface_controller->Top(), nullptr);
    g_interface_controller->Start(&g_editor_screen);
    Settle();
    EXPECT_EQ(e.category_tab[0], 1);
    EXPECT_EQ(e.side_shown, 1);
    EXPECT_EQ(e.tool, 5);
    EXPECT_EQ(e.purchase_points[1], 640);
    EXPECT_EQ(static_cast<HG_UI::TextEdit*>(e.GetGadget(EditorScreen::kPoints))->GetText().str(), "640");
    EXPECT_EQ(e.reserve[0][0].GetSize(), 0);  // the lists went with the visit
}

TEST_F(EditorTest, AHolderOutsideTheThreeDrawsNoMarkerAndIsNotWritten) {
    NewWorld("bocage");
    SAI::g_map_manager->AddVictoryLocationInfo(3, 3, 4, 5);
    SAI::g_map_manager->AddVictoryLocationInfo(4, 4, 4, 2);
    const CustomScenarioFile f = g_editor_screen.BuildFile("x");
    ASSERT_EQ(f.locations.size(), 1u);
    EXPECT_EQ(f.locations[0].x, 4);
}

// A file's groups go to their own type's side, whatever the section says,
// and an id that no group type has is skipped.
TEST_F(EditorTest, AReadFileFilesEachGroupUnderItsTypesSide) {
    const int rifles = TypeNamed("Rifle Squad"), gruppe = TypeNamed("Schuetzengruppe");
    const fs::path folder = fs::path(save_) / "game" / "save" / "custombattles";
    fs::create_directories(folder);
    std::ofstream(folder / "Mixed.scn") << "[GROUPS_0]\nNUM_GROUPS = 3\nGROUP_ID_0 = "
                                        << group_type_table->rows[rifles][group_word::kKey] << "\nGROUP_ID_1 = "
                                        << group_type_table->rows[gruppe][group_word::kKey]
                                        << "\nGROUP_ID_2 = 987654\n";
    EditorScreen& e = g_editor_screen;
    e.ReadScenario("game\\save\\custombattles\\Mixed.scn");
    EXPECT_EQ(e.groups[0][0].GetCount(rifles), 1);
    EXPECT_EQ(e.groups[1][0].GetCount(gruppe), 1);
    int total = 0;
    for (int side = 0; side < 2; ++side)
        for (int tab = 0; tab < EditorScreen::kTabs; ++tab) total += e.groups[side][tab].GetTotalCount();
    EXPECT_EQ(total, 2);
}

// The briefing box over the editor: only Finish takes what the fields hold,
// an emptied field is an empty briefing, and a full field takes no more.
TEST_F(EditorTest, TheBriefingBoxTakesItsFieldsOnlyOnFinish) {
    NewWorld("bocage");
    const std::string full(BriefingTextScreen::kMaxLength, 'f');
    constexpr Point kField0{500, 250}, kCancel{615, 613}, kFinish{730, 613};
    struct Case {
        const char* name;
        std::string before;
        int backspaces;
        const char* typed;
        Point button;
        std::string after;
    } cases[] = {
        {"cancel after typing", "Before", 0, "more", kCancel, "Before"},
        {"finish with the field emptied", "Old", 3, "", kFinish, ""},
        {"typing beyond the length", full, 0, "xyz", kFinish, full},
        {"finish after typing", "", 0, "Hold", kFinish, "Hold"},
    };
    for (const Case& c : cases) {
        g_briefing_box.briefing[0] = HG_Util::String(c.before);
        g_briefing_box.briefing[1] = "Other side";
        Click(kBriefingButton);
        Settle(2);
        ASSERT_EQ(g_interface_controller->Top(), &g_briefing_box) << c.name;
        Click(kField0);
        for (int i = 0; i < c.backspaces; ++i) {
            rig_.Device().Tap(14);  // backspace
            Settle(1);
        }
        rig_.Device().Type(c.typed);
        Settle(2);
        Click(c.button);
        Settle(2);
        ASSERT_EQ(g_interface_controller->Top(), &g_editor_screen) << c.name;
        EXPECT_EQ(g_briefing_box.briefing[0].str(), c.after) << c.name;
        EXPECT_EQ(g_briefing_box.briefing[1].str(), "Other side") << c.name;
    }
}

// A scenario made by hand through the editor, saved under a typed name.
class RoundTrip : public EditorTest {
protected:
    void Build() {
        EditorScreen& e = g_editor_screen;
        NewWorld("bocage");
        // Side 0: two rifle squads and an MG team fielded, a tank in reserve.
        Click(ListRow(0, 0));
        Click(ListRow(0, 0));
        Click(ListRow(1, 0));
        Click(ListRow(1, 0));
        Click(Tab(1));
        Click(ListRow(0, 0));
        Click(ListRow(1, 0));
        Click(Tab(2));
        Click(ListRow(0, 1));
        Click(Plus(0));
        Click(Plus(0));
        Click(Plus(5));
        Click(Supply(1));
        Click(kPointsField);
        rig_.Device().Type("450");
        Settle(2);
        // Side 1.
        Click(SideSwitch(1));
        Click(Tab(0));
        Click(ListRow(0, 1));
        Click(ListRow(1, 0));
        Click(ListRow(0, 0));
        Click(Plus(8));
        Click(Supply(2));
        Click(kPointsField);
        rig_.Device().Type("300");
        Settle(2);
        Click(Weather(2));
        // Areas: side 0 the west, side 1 the east.
        Click(Tool(6));
        Drag({CellCentre(1, 1), CellCentre(2, 1), CellCentre(3, 1), CellCentre(3, 2), CellCentre(2, 2)});
        Click(Tool(7));
        Drag({CellCentre(30, 30), CellCentre(31, 30), CellCentre(31, 31)});
        Click(Tool(0));
        Click(CellCentre(2, 1));
        Click(Tool(3));
        Click(CellCentre(31, 31));
        Click(Tool(5));
        Click(CellCentre(17, 17));
        // Briefings through their box.
        Click(kBriefingButton);
        Settle(2);
        ASSERT_EQ(g_interface_controller->Top(), &g_briefing_box);
        Click({500, 250});
        rig_.Device().Type("Take the bridge");
        Click({500, 500});
        rig_.Device().Type("Hold the bridge");
        Settle(2);
        Click({730, 613});  // Finish
        Settle(2);
        ASSERT_EQ(g_interface_controller->Top(), &g_editor_screen);
        EXPECT_EQ(g_briefing_box.briefing[0].str(), "Take the bridge");
        EXPECT_EQ(g_briefing_box.briefing[1].str(), "Hold the bridge");
        EXPECT_EQ(e.purchase_points[0], 450);
        EXPECT_EQ(e.purchase_points[1], 300);
        // The name typed into the save box, then Finish.
        Click(kSaveButton);
        EXPECT_FALSE(IsMessageBoxShowing());
        Settle();
        ASSERT_EQ(g_interface_controller->Top(), &g_save_popup);
        EXPECT_EQ(g_save_popup.name.str(), "");
        Click({512, 392});
        rig_.Device().Type("Bridge At ");  // the device's key buffer holds 32 strokes
        Settle(1);
        rig_.Device().Type("Dawn");
        Settle(2);
        Click({584, 426});
        Settle(3);
        EXPECT_FALSE(g_interface_controller->Contains(&g_save_popup));
    }
};

TEST_F(RoundTrip, TheEditorAndTheGameReadWhatWasMade) {
    // The editor draws nothing from either generator and counts no draw.
    platform::crt_srand(77);
    platform::RpRandomSeed(77);
    const int crt_first = platform::crt_rand(), kit_first = int(platform::RpRandom());
    platform::crt_srand(77);
    platform::RpRandomSeed(77);
    const RandomDrawCounters counters = g_random_draws;
    Build();
    EXPECT_EQ(platform::crt_rand(), crt_first);
    EXPECT_EQ(int(platform::RpRandom()), kit_first);
    EXPECT_EQ(std::memcmp(&counters, &g_random_draws, sizeof counters), 0);
    EditorScreen& e = g_editor_screen;
    EXPECT_EQ(g_interface_controller->Top(), &g_editor_screen);
    const fs::path file = CustomFile("Bridge At Dawn");
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = Slurp(file);
    const int rifles = TypeNamed("Rifle Squad");
    // Every value of the editor, kept to compare.
    CustomScenarioFile made = e.BuildFile("Bridge At Dawn");
    EXPECT_EQ(made.groups[0].size(), 3u);
    EXPECT_EQ(made.groups[0][0], group_type_table->rows[rifles][group_word::kKey]);
    EXPECT_EQ(made.control[0].size(), 5u);
    EXPECT_EQ(made.control[1].size(), 3u);
    EXPECT_EQ(made.locations.size(), 3u);

    // Read back into a fresh editor visit: all equal.
    g_interface_controller->PopAll();
    g_interface_controller->Start(&g_editor_screen);
    Settle();
    e.ReadScenario("game\\save\\custombattles\\Bridge At Dawn.scn");
    EXPECT_TRUE(e.world_loaded);
    EXPECT_TRUE(e.GetGadget(EditorScreen::kSave)->enabled);
    EXPECT_EQ(format_custom_scenario(e.BuildFile("Bridge At Dawn")), bytes);
    // Saving again gives the same bytes.
    g_save_popup.name = "Bridge At Dawn";
    EditorScreen::OnSaveNameChosen();
    EXPECT_EQ(Slurp(file), bytes);

    // The game's readers: a complete scenario, the players' lists and points.
    AIOptionsC options;
    AIOptionsC* saved = g_options;
    g_options = &options;
    options.mission_type = 0;
    options.saved_game = 1;
    options.scenario_name = "Bridge At Dawn";
    EXPECT_TRUE(scenario_file_is_complete());
    HG_Battle::g_player_manager->CreatePlayers();
    ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario(options.GetScenarioFileName()));
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerGroups(0)->GetTotalCount(), 3);
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerGroups(0)->GetCount(rifles), 2);
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerReserve(0)->GetTotalCount(), 1);
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerGroups(1)->GetTotalCount(), 1);
    EXPECT_EQ(HG_Battle::g_player_manager->GetPurchasePoints(0), 450);
    EXPECT_EQ(HG_Battle::g_player_manager->GetPurchasePoints(1), 300);
    // The battle's reader: areas, locations held by their cells' owners,
    // support, supply, weather and the texts.
    SetStrategicLink(&SAI::GetMapLink());
    RefPtr<scenario> s = new scenario;
    // The reader sets the game's battle's weather and accuracy: it runs inside a door of it.
    Battle& game = game_battle();
    EXPECT_TRUE(game.ApplyOrder(game.state().handed, [&] { return read_scenario_file(*s, "Bridge At Dawn"); }));
    for (const CustomScenarioFile::Cell& c : made.control[0]) EXPECT_EQ(Owner(c.x, c.y), 0);
    for (const CustomScenarioFile::Cell& c : made.control[1]) EXPECT_EQ(Owner(c.x, c.y), 1);
    for (const CustomScenarioFile::Location& l : made.locations) {
        EXPECT_EQ(Cell(l.x, l.y).holder, Owner(l.x, l.y)) << l.x << "," << l.y;
        EXPECT_EQ(Cell(l.x, l.y).point_value, l.point_value);
    }
    EXPECT_EQ(s->support[0][0], 2);
    EXPECT_EQ(s->support[0][5], 1);
    EXPECT_EQ(s->support[1][8], 1);
    EXPECT_EQ(s->supply_status[0], 1);
    EXPECT_EQ(s->supply_status[1], 2);
    EXPECT_EQ(s->weather, 2);
    EXPECT_EQ(s->texts[15].str(), "Take the bridge");
    EXPECT_EQ(s->texts[16].str(), "Hold the bridge");
    EXPECT_EQ(s->world_file, "models\\world\\bocage.wld");
    EndGameBattle({});
    SetStrategicLink(nullptr);
    HG_Battle::g_player_manager->DropPlayers();
    g_options = saved;
}

TEST_F(RoundTrip, AFailedSaveIsToldOnceTheSaveBoxHasGone) {
    // The custom battles' folder is a file: nothing can be written.
    fs::create_directories(fs::path(save_) / "game" / "save");
    std::ofstream(fs::path(save_) / "game" / "save" / "custombattles") << "in the way";
    Build();
    EXPECT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), platform::StringResource(68));
    EXPECT_EQ(g_interface_controller->Top(), &g_message_box);
}

TEST_F(EditorTest, TheFileListsShowBattlesAndCustomScenarios) {
    EditorScreen& e = g_editor_screen;
    Click(kLoadButton);
    EXPECT_EQ(e.file_mode, EditorScreen::kBattles);
    ASSERT_FALSE(e.file_list.empty());
    for (const std::string& name : e.file_list) EXPECT_EQ(name.find('.'), std::string::npos) << name;
    const std::string first = e.file_list[0];
    Click(FileRow(0));
    EXPECT_EQ(e.file_mode, EditorScreen::kNoList);
    EXPECT_TRUE(e.world_loaded);
    EXPECT_FALSE(e.world_path.empty());
    EXPECT_FALSE(e.GetGadget(EditorScreen::kFileList)->enabled);
    Click(kSavedButton);
    EXPECT_EQ(e.file_mode, EditorScreen::kCustom);
    EXPECT_TRUE(e.file_list.empty());
}

}  // namespace
}  // namespace editortest
