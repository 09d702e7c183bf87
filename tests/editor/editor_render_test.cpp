// The editor drawn for real (build/test-output/editor_*.png): both control
// areas over the world's picture, the six markers, the lists, a chosen file
// row in red, side 1's support names, and the briefing box over it all.
#include "editor_support.h"

namespace editortest {
namespace {

int Red(uint32_t c) { return int(c >> 16 & 255); }
int Green(uint32_t c) { return int(c >> 8 & 255); }
int Blue(uint32_t c) { return int(c & 255); }

// Half the map's colour and half the tint, as the overlay box at alpha 0.5.
uint32_t HalfWith(uint32_t map, int r, int g, int b) {
    auto half = [](int a, int t) { return (a + t) / 2; };
    return uint32_t(half(Red(map), r)) << 16 | uint32_t(half(Green(map), g)) << 8 | uint32_t(half(Blue(map), b));
}

class EditorRender : public EditorTest {};

TEST_F(EditorRender, AreasMarkersListsAndTheFileRow) {
    EditorScreen& e = g_editor_screen;
    NewWorld("bocage");
    rig_.Frame("editor_map");
    // Every cell's middle on the bare map, to compare with.
    uint32_t bare[36][36];
    for (int x = 0; x < 36; ++x)
        for (int y = 0; y < 36; ++y) bare[x][y] = rig_.At(CellCentre(x, y).x, CellCentre(x, y).y);
    // Not a flat picture: the world's ground shows.
    EXPECT_NE(bare[3][3], bare[20][30]);

    for (int x = 0; x <= 16; ++x)
        for (int y = 0; y < 36; ++y) SAI::g_map_manager->SetCellControl({x, y, 1, 0}, 0);
    for (int x = 18; x < 36; ++x)
        for (int y = 0; y < 36; ++y) SAI::g_map_manager->SetCellControl({x, y, 1, 1}, 0);
    // x 17 stays neutral; six markers in neutral ground and in the areas.
    SAI::g_map_manager->SetCellControl({17, 5, 1, 2}, 0);
    const int cells[6][2] = {{17, 2}, {17, 6}, {17, 10}, {17, 14}, {17, 18}, {17, 22}};
    for (int m = 0; m < 6; ++m)
        SAI::g_map_manager->AddVictoryLocation({cells[m][0], cells[m][1]}, {m / 2, m % 2 == 0 ? 4 : 2});
    Click(ListRow(0, 0));
    Click(ListRow(0, 1));
    Click(ListRow(1, 0));
    // The battles' list shown, its first row chosen.
    Click(kLoadButton);
    e.selected_row = 0;
    rig_.Frame("editor_areas");

    for (int y : {0, 9, 20, 35}) {
        EXPECT_TRUE(uitest::Near(rig_.At(CellCentre(4, y).x, CellCentre(4, y).y), HalfWith(bare[4][y], 0, 0, 255), 12));
        EXPECT_TRUE(uitest::Near(rig_.At(CellCentre(30, y).x, CellCentre(30, y).y), HalfWith(bare[30][y], 255, 0, 0), 12));
    }
    // Neutral ground is the map.
    EXPECT_TRUE(uitest::Near(rig_.At(CellCentre(17, 30).x, CellCentre(17, 30).y), bare[17][30], 6));
    // The markers: the holder's colour in the badge's body.
    for (int m = 0; m < 6; ++m) {
        const HG_Util::Rect r = e.MarkerRect(cells[m][0], cells[m][1], m % 2 == 0);
        const uint32_t c = rig_.At(r.left + 2, (r.top + r.bottom) / 2);
        if (m / 2 == 0) EXPECT_GT(Blue(c), Red(c) + 60) << m;
        else if (m / 2 == 1) EXPECT_GT(Red(c), Blue(c) + 60) << m;
        else EXPECT_GT(Green(c), 150) << m;
    }
    // The chosen row of the file list is red, another row black.
    int red = 0, black = 0;
    for (int y = 615; y < 632; ++y)
        for (int x = 606; x < 760; ++x) red += Red(rig_.At(x, y)) > 180 && Green(rig_.At(x, y)) < 90;
    for (int y = 632; y < 649; ++y)
        for (int x = 606; x < 760; ++x) black += Red(rig_.At(x, y)) + Green(rig_.At(x, y)) + Blue(rig_.At(x, y)) < 300;
    EXPECT_GT(red, 20);
    EXPECT_GT(black, 20);
    // The lists' text: dark ink in the candidates' first row.
    int ink = 0;
    for (int y = 98; y < 112; ++y)
        for (int x = 67; x < 200; ++x) ink += Red(rig_.At(x, y)) + Green(rig_.At(x, y)) + Blue(rig_.At(x, y)) < 300;
    EXPECT_GT(ink, 20);

    // Side 1: its own support names over the rows.
    uint32_t allied[4];
    for (int k = 0; k < 4; ++k) allied[k] = rig_.At(340, 200 + 21 * k);
    Click(SideSwitch(1));
    rig_.Frame("editor_side1");
    int differ = 0;
    for (int k = 0; k < 4; ++k) differ += rig_.At(340, 200 + 21 * k) != allied[k];
    EXPECT_GT(differ, 0);
}

TEST_F(EditorRender, TheBriefingBoxStandsOverTheEditor) {
    NewWorld("bocage");
    rig_.Frame("editor_before_briefing");
    const uint32_t outside = rig_.At(100, 700), map = rig_.At(900, 100), under = rig_.At(230, 600);
    Click(kBriefingButton);
    Settle(3);
    ASSERT_EQ(g_interface_controller->Top(), &g_briefing_box);
    Click({500, 250});
    rig_.Device().Type("Cross at dawn");
    Settle(2);
    rig_.Frame("editor_briefing");
    EXPECT_EQ(rig_.At(100, 700), outside);  // the editor still drawn below
    EXPECT_EQ(rig_.At(900, 100), map);
    // The fields' recesses are dark; the typed text is white in them.
    EXPECT_LT(Red(rig_.At(760, 340)), 60);
    int white = 0;
    for (int y = 190; y < 215; ++y)
        for (int x = 290; x < 500; ++x) white += Red(rig_.At(x, y)) > 200 && Green(rig_.At(x, y)) > 200;
    EXPECT_GT(white, 10);
    // The box's plate, not the editor, inside it.
    EXPECT_NE(rig_.At(230, 600), under);
}

}  // namespace
}  // namespace editortest
