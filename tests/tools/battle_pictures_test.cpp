// The battle screen's pictures: every name the battle screen, its HUD and its
// pop-ups read is written, each the size of the rectangle it is drawn into,
// in the message box's style (olive steel with transparent cut corners,
// khaki buttons); a group icon for every icon number and state, a weapon
// picture for every picture number, a jump map for every world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hgcontent/battle_pictures.h"
#include "hgcontent/fonts.h"
#include "hgcontent/game_data.h"
#include "hgcontent/world_gen.h"
#include "platform/kit/image.h"
#include "platform/paths.h"
#include "util/font.h"
#include "util/test_support.h"

namespace {

// Reads the battle screen's pictures from the data folder and checks their sizes and sampled
// colours against the places where the screen uses them. FixedPictures joins fixed lists with the
// game's icon, weapon and world tables into one list of names and sizes, and ReadGameBmp decodes a
// file for the tests to probe with Pixel, Olive and Khaki. The fixture must set the platform's
// data folder before any read, and it gives up when the environment variable is unset or empty,
// which Data reports as an empty string. The soldier card test also measures glyphs in a built
// font sheet, and the jump map test draws its picture in memory instead of reading one.
std::string Data() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env ? env : "";
}

// A picture of the data set by its game name (case and separators as the game spells them).
bool ReadGameBmp(const std::string& game_name, kit::Image* img) {
    std::string bytes;
    if (!platform::ReadWholeFile(game_name, &bytes, platform::PathScope::Data)) return false;
    // The decoder's message is dropped: a caller gets the same false for a file that cannot be
    // read and for one that cannot be decoded.
    std::string error;
    return kit::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img, &error);
}

// The name is relative to the menus folder, which the tests put in front when they read it; the
// size is in pixels.
struct Named {
    std::string name;
    int width, height;
};

std::vector<Named> FixedPictures() {
    std::vector<Named> out = {
        {"InGame\\InGameScreen.bmp", 1024, 215},         {"InGame\\Briefing_InGame.bmp", 522, 250},
        {"InGame\\Surrender_Box.bmp", 200, 100},          {"Gizmos\\Surrender_h.bmp", 50, 34},
        {"Gizmos\\Start_1.bmp", 50, 34},                  {"Gizmos\\View_Brief.bmp", 50, 34},
        {"Gizmos\\Support_Artillery_g.bmp", 50, 34},      {"Gizmos\\Support_Air_g.bmp", 50, 34},
        {"Gizmos\\Support_Naval_g.bmp", 50, 34},          {"Gizmos\\Blue_Dot.bmp", 4, 4},
        {"Gizmos\\Red_Dot.bmp", 4, 4},                    {"Gizmos\\Yellow_Dot.bmp", 3, 3},
        {"Gizmos\\Soldier_Selection.bmp", 169, 37},       {"Gizmos\\Camera_Arrow1.bmp", 32, 32},
        {"Gizmos\\Camera_Arrow1MASK.bmp", 32, 32},        {"Gizmos\\US_Grenade.bmp", 12, 18},
        {"Gizmos\\GE_Grenade.bmp", 12, 18},               {"Gizmos\\Smoke_Grenade.bmp", 11, 18},
        {"Gizmos\\Panzerfaust.bmp", 16, 17},              {"Gizmos\\OK_Unpressed.bmp", 65, 28},
        {"Gizmos\\OK_But1.bmp", 65, 28},                  {"Gizmos\\Charge_RO.bmp", 68, 28},
        {"Gizmos\\Surrender_RO.bmp", 68, 27},             {"OrdersMenu\\OrdersMenu.bmp", 110, 184},
        {"OrdersMenu\\Pre_battle_orders_box.bmp", 110, 211},
    };
    for (const char* m : {"D-blue_M", "L-blue_M", "D-green_M", "L-green_M", "yellow_M", "orange_M", "red_M", "black_M",
                          "green_health", "orange_health", "red_health", "black_health"})
        out.push_back({std::string("Gizmos\\") + m + ".bmp", 10, 17});
    for (const char* a : {"AP", "HE", "HT", "SK", "SC"}) out.push_back({std::string("Gizmos\\") + a + ".bmp", 17, 8});
    for (const char* o : {"assault", "march", "caution", "defend", "fire", "smoke"})
        out.push_back({std::string("Gizmos\\") + o + "_icon.bmp", 27, 18});
    for (const char* l : {"g", "y", "b", "r", "w"}) out.push_back({std::string("Gizmos\\status_light_") + l + ".bmp", 44, 6});
    for (const char* b : {"Assault", "March", "Caution", "Defend", "Smoke", "Fire", "deploy"})
        out.push_back({std::string("OrdersMenu\\OM_") + b + "_1.bmp", 17, 18});
    // Each icon stands for four files, the plain one and the _Y, _R and _B states, in the folder
    // of its side. An icon added to the game's table is therefore checked here without touching
    // this list.
    for (const gamedata::GroupIcon& i : gamedata::GroupIcons())
        for (const char* s : {"", "_Y", "_R", "_B"})
            out.push_back({std::string(i.side == 0 ? "USGroupIcons\\" : "GEGroupIcons\\") + std::to_string(i.icon) + s + ".bmp", 44, 29});
    // The file is named by the picture number, not by the weapon, so 1001 means Guns\1001.bmp.
    // Weapons that share a number only repeat the same check.
    for (const gamedata::WeaponPicture& w : gamedata::WeaponPictures())
        out.push_back({"Guns\\" + std::to_string(w.picture) + ".bmp", 116, 18});
    for (const worldgen::WorldSpec& w : worldgen::Worlds()) {
        // Cuts the world's path down to its bare name: a path like a\b\field.x becomes field.x,
        // then field, and asks for JumpMaps\field_jump.bmp. With no backslash, npos + 1 wraps to 0
        // and the whole path is kept.
        std::string base = w.path.substr(w.path.find_last_of('\\') + 1);
        base = base.substr(0, base.rfind('.'));
        out.push_back({"JumpMaps\\" + base + "_jump.bmp", 180, 180});
    }
    return out;
}

class BattlePictures : public testing::Test {
protected:
    void SetUp() override {
        if (Data().empty()) HG_CANNOT_START("HEDGEROW_DATA_DIR names no data folder");
        // ReadWholeFile looks up PathScope::Data names under this folder, so it has to be set
        // before a test reads its first picture.
        platform::SetDataFolder(Data());
    }
};

TEST_F(BattlePictures, EveryNameIsWrittenTheSizeOfItsRectangle) {
    for (const Named& n : FixedPictures()) {
        kit::Image img;
        // A picture that cannot be read ends the test here, since its size would mean nothing;
        // wrong sizes are only noted, so one run lists them all.
        ASSERT_TRUE(ReadGameBmp("menus\\" + n.name, &img)) << n.name;
        EXPECT_EQ(img.width, n.width) << n.name;
        EXPECT_EQ(img.height, n.height) << n.name;
    }
    for (const char* sound : {"Data\\Effects\\ClickF.wav", "Data\\Effects\\ClickD.wav", "Data\\Music\\birds.wav",
                              "Data\\Music\\amb_gunshotsnobirds(lower).wav"}) {
        // The sounds are only read, not decoded: this proves that the files are there under the
        // names given.
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(sound, &bytes, platform::PathScope::Data)) << sound;
    }
}

// Rows are stored one after another, so the index is y * width + x, and both must lie inside the
// picture. The top byte is masked off, which leaves plain RGB, with 0 meaning transparent.
uint32_t Pixel(const kit::Image& img, int x, int y) { return img.pixels[size_t(y) * size_t(img.width) + size_t(x)] & 0xFFFFFFu; }
// Green must lead blue by more than 15 and stay between 50 and 130, with red above blue. For
// example 90, 85, 60 passes: 85 > 75, 90 > 60, and 85 is in range.
bool Olive(uint32_t p) {
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    return g > b + 15 && r > b && g > 50 && g < 130;
}
// A light, warm tone: 180, 165, 120 passes, while white fails because its blue is not below its
// green.
bool Khaki(uint32_t p) {
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    return r > 130 && g > 120 && b < g && r >= g;
}

TEST_F(BattlePictures, BoxesAreSteelWithCutCornersAndKhakiButtons) {
    // One point on the bare plate and one on a button or light panel, in the picture's own pixels.
    // They are tied to the drawn layout, so moving a button in a picture means moving its point
    // here.
    struct Box {
        const char* name;
        int steel_x, steel_y;
        int khaki_x, khaki_y;  // -1: none
    };
    for (const Box& b : {Box{"InGame\\Surrender_Box.bmp", 5, 50, 30, 70}, Box{"InGame\\Briefing_InGame.bmp", 8, 120, 261, 19},
                         Box{"OrdersMenu\\OrdersMenu.bmp", 4, 100, 12, 20},
                         Box{"OrdersMenu\\Pre_battle_orders_box.bmp", 4, 100, 12, 185}}) {
        kit::Image img;
        ASSERT_TRUE(ReadGameBmp(std::string("menus\\") + b.name, &img)) << b.name;
        EXPECT_EQ(Pixel(img, 0, 0), 0u) << b.name << ": a cut corner is transparent";
        EXPECT_EQ(Pixel(img, img.width - 1, img.height - 1), 0u) << b.name;
        EXPECT_TRUE(Olive(Pixel(img, b.steel_x, b.steel_y))) << b.name << std::hex << " " << Pixel(img, b.steel_x, b.steel_y);
        EXPECT_TRUE(Khaki(Pixel(img, b.khaki_x, b.khaki_y))) << b.name << std::hex << " " << Pixel(img, b.khaki_x, b.khaki_y);
    }
    kit::Image hud;
    ASSERT_TRUE(ReadGameBmp("menus\\InGame\\InGameScreen.bmp", &hud));
    // The plate is 215 rows high and sits at the bottom of a 768-row screen, so its top is at 768
    // - 215 = 553. Subtracting 553 turns a screen row into a row of the picture.
    EXPECT_TRUE(Olive(Pixel(hud, 300, 10)));
    // The soldier cards and the clock's plate take black print.
    EXPECT_TRUE(Khaki(Pixel(hud, 100, 589 - 553 + 18))) << std::hex << Pixel(hud, 100, 54);
    // Screen row 742 + 6 = 748 is row 195 of the picture, within its 215.
    EXPECT_TRUE(Khaki(Pixel(hud, 190, 742 - 553 + 6)));
    // ASSERT stops at the first hole; with EXPECT a bad plate could print up to 1024 * 215 =
    // 220160 failures.
    for (size_t i = 0; i < hud.pixels.size(); ++i) ASSERT_NE(hud.pixels[i] & 0xFFFFFFu, 0u) << "the plate is opaque: " << i;
}

// The first and last rows of a character's ink in its cell of the sheet.
bool InkRows(const content::fonts::FontSheet& sheet, char c, int* first, int* last) {
    // The sheet's table is text with one glyph to a line; it is walked line by line until the
    // wanted character turns up.
    size_t start = 0;
    while (start < sheet.table.size()) {
        const size_t end = sheet.table.find('\n', start);
        HG_Util::GlyphLine g;
        const bool glyph = HG_Util::ParseGlyphLine(std::string_view(sheet.table).substr(start, end - start), &g);
        start = end + 1;
        // Lines that do not parse as a glyph are passed over. The cast to uint8_t keeps characters
        // above 127 from comparing as negative numbers.
        if (!glyph || g.character != uint8_t(c)) continue;
        *first = -1;
        // The cell's right and bottom edges are exclusive. The first inked row is set once and the
        // last is overwritten as the scan goes down, both counted from the cell's top.
        for (int y = g.top; y < g.bottom; ++y)
            for (int x = g.left; x < g.right; ++x)
                if (sheet.coverage[size_t(y) * size_t(sheet.width) + size_t(x)] > 0) {
                    if (*first < 0) *first = y - g.top;
                    *last = y - g.top;
                }
        // A glyph without any ink, such as a space, is found but still gives false, with *first
        // left at -1.
        return *first >= 0;
    }
    return false;
}

// The HUD prints a soldier's rank and name from a pixel above his slot and
// his weapon's name 25 pixels below its top, both at 0.6 of the heading
// font. Their ink, from a row above the capitals down to the descenders,
// lies on his card's khaki, clear of its top rule and of the next card's;
// the morale and health tags at the slot's left stop short of its ninth
// column, where both lines begin.
TEST_F(BattlePictures, ASoldiersCardHoldsHisNameAndHisWeaponsName) {
    content::fonts::FontSheet sheet;
    std::string error;
    ASSERT_TRUE(content::fonts::BuildFontSheet(*content::fonts::FindGameFont("Cornerstone_AA_14"), &sheet, &error)) << error;
    int caps_top = 0, caps_bottom = 0, descender_top = 0, descender_bottom = 0;
    // M gives the top of the capitals and p the bottom of the descenders; the other two values are
    // filled in only because InkRows needs somewhere to put them.
    ASSERT_TRUE(InkRows(sheet, 'M', &caps_top, &caps_bottom));
    ASSERT_TRUE(InkRows(sheet, 'p', &descender_top, &descender_bottom));
    kit::Image hud;
    ASSERT_TRUE(ReadGameBmp("menus\\InGame\\InGameScreen.bmp", &hud));
    constexpr float kScale = 0.6f;
    // Two rows of six slots, given by their top left corners on the screen and not in the picture.
    for (int slot_y : {589, 625})
        for (int slot_x : {12, 178, 345, 512, 679, 846}) {
            // Rounding down here and up below takes in rows the scaled ink only partly covers. If
            // the capitals began at row 3, slot 589 would give 588 + 1.8 = 589.8, so row 589.
            const int name_top = int(std::floor(float(slot_y - 1) + kScale * float(caps_top)));
            // The + 1 turns the last inked row into the edge below it. If that row were 15, slot
            // 589 would give 614 + 9.6 = 623.6, rounded up to 624, so the loop would end at row
            // 623, short of the next slot at 625.
            const int weapon_bottom = int(std::ceil(float(slot_y + 25) + kScale * float(descender_bottom + 1)));
            for (int y = name_top - 1; y < weapon_bottom; ++y)
                EXPECT_TRUE(Khaki(Pixel(hud, slot_x + 60, y - 553)))
                    << "slot at " << slot_x << "," << slot_y << ", row " << y << ": " << std::hex << Pixel(hud, slot_x + 60, y - 553);
        }
    for (const char* tag : {"D-blue_M", "L-green_M", "black_M", "green_health", "black_health"}) {
        kit::Image img;
        ASSERT_TRUE(ReadGameBmp(std::string("menus\\Gizmos\\") + tag + ".bmp", &img)) << tag;
        for (int y = 0; y < img.height; ++y) {
            // Ink is required in the first column of every row, so an empty picture cannot pass
            // merely by being transparent on the right.
            EXPECT_NE(Pixel(img, 0, y), 0u) << tag;
            for (int x = 8; x < img.width; ++x) EXPECT_EQ(Pixel(img, x, y), 0u) << tag << " " << x << "," << y;
        }
    }
}

TEST_F(BattlePictures, GroupIconStatesDifferAndWeaponsAreSilhouettes) {
    for (const gamedata::GroupIcon& i : gamedata::GroupIcons()) {
        const std::string base = std::string("menus\\") + (i.side == 0 ? "USGroupIcons\\" : "GEGroupIcons\\") + std::to_string(i.icon);
        kit::Image states[4];
        // The index picks the suffix: 0 is the plain icon, then _Y, _R and _B. All four must load
        // before the six pairs are compared, or two empty images would count as equal.
        for (int s = 0; s < 4; ++s) ASSERT_TRUE(ReadGameBmp(base + (s == 0 ? "" : s == 1 ? "_Y" : s == 2 ? "_R" : "_B") + ".bmp", &states[s]));
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) EXPECT_NE(states[a].pixels, states[b].pixels) << base << " " << a << " " << b;
    }
    for (const gamedata::WeaponPicture& w : gamedata::WeaponPictures()) {
        kit::Image img;
        ASSERT_TRUE(ReadGameBmp("menus\\Guns\\" + std::to_string(w.picture) + ".bmp", &img));
        int ink = 0;
        for (uint32_t p : img.pixels) ink += (p & 0xFFFFFFu) != 0;
        EXPECT_GT(ink, 40) << w.name;
        // Half of the 116 by 18 picture is 1044 pixels, so the ink must lie between 41 and 1043:
        // enough to show a shape, too little for a filled plate.
        EXPECT_LT(ink, 116 * 18 / 2) << w.name << ": a silhouette on a transparent ground";
    }
}

TEST_F(BattlePictures, AJumpMapIsTheGroundFromAboveWithItsFeatures) {
    for (const worldgen::WorldSpec& w : worldgen::Worlds()) {
        if (w.path.find("bocage") == std::string::npos) continue;
        // The map is drawn afresh from the world's plan, so this tests the drawing code itself;
        // the written _jump.bmp files have their size checked through FixedPictures.
        const content::pictures::Picture map = content::pictures::JumpMap(worldgen::MakePlan(w, 16));
        ASSERT_EQ(map.width, 180);
        ASSERT_EQ(map.height, 180);
        // Green fields, dark hedges: many colours, no transparent hole.
        int green = 0, dark = 0;
        for (uint32_t p : map.pixels) {
            // The whole 32-bit value is compared here, without the mask that Pixel applies.
            ASSERT_NE(p, 0u);
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            // A pixel may count for both: 40, 60, 30 has green strongest and adds up to 130, below
            // 150.
            green += g > r && g > b;
            dark += r + g + b < 150;
        }
        // A quarter of the 32400 pixels, so more than 8100 must be green.
        EXPECT_GT(green, 180 * 180 / 4);
        EXPECT_GT(dark, 200) << "hedgerows and trees";
    }
}

}  // namespace
