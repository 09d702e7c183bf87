// The pictures of the debriefing, records, training and network screens:
// every one in the data set, each gadget's picture the size of its
// rectangle, the plates in olive drab, ribbons and crosses in their colours,
// and a contact sheet of the small ones for the eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hgcontent/after_battle_pictures.h"
#include "picture_output.h"

namespace {

using content::after_battle::DrawPicture;
using content::after_battle::PictureNames;
using content::pictures::Picture;

Picture Draw(const std::string& name) {
    bool known = false;
    Picture p = DrawPicture(name, &known);
    EXPECT_TRUE(known) << name;
    return p;
}

int Channel(uint32_t c, int shift) { return int(c >> shift & 255u); }

TEST(AfterBattlePictures, EveryPictureIsInTheDataSet) {
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    ASSERT_NE(data, nullptr);
    const std::vector<std::string> names = PictureNames();
    EXPECT_GT(names.size(), 80u);
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(std::string(data) + "/menus/" + name + ".bmp")) << name;
}

// Each picture the size of the rectangle the screens draw it into.
TEST(AfterBattlePictures, EachIsTheSizeOfItsRectangle) {
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {{"Multiplayer/Multiplayer_Screen", 1024, 768}, {"Debriefing/Debrief_screen", 1024, 768},
                 {"SoldierDetail/Soldier_Detail_Screen", 1024, 768}, {"BasicTraining/Basic_Screen", 1024, 768},
                 {"Gizmos/Basic_Switch_L", 84, 116}, {"Gizmos/Up_Arrow_1", 18, 33},
                 {"Debriefing/Allied_Draw", 359, 192},
                 {"Debriefing/Axis_Draw", 362, 198}, {"Debriefing/To_Main_Screen", 112, 14},
                 {"Debriefing/To_Next_Battle", 112, 14},
                 {"SoldierDetail/Stats_Field", 735, 26}, {"Medals/A_MOH", 170, 146}, {"Medals/Mini_KC", 17, 27},
                 {"Ranks/fj_cpt", 17, 26},
                 {"Guns/1001", 116, 18}, {"BasicTraining/NCO_Pic", 404, 422}};
    for (const Case& c : cases) {
        const Picture p = Draw(c.name);
        EXPECT_EQ(p.width, c.w) << c.name;
        EXPECT_EQ(p.height, c.h) << c.name;
    }
}

TEST(AfterBattlePictures, ThePlatesAreOliveDrabSteel) {
    for (const char* name : {"Multiplayer/Multiplayer_Screen", "Multiplayer/Multiplayer_Host", "Debriefing/Debrief_screen",
                             "SoldierDetail/Soldier_Detail_Screen", "BasicTraining/Basic_Screen"}) {
        const Picture p = Draw(name);
        int olive = 0;
        for (int y = 40; y < 760; y += 37)
            for (int x = 20; x < 1010; x += 41) {
                const uint32_t c = p.At(x, y);
                olive += Channel(c, 8) > Channel(c, 0) + 15 && Channel(c, 16) > Channel(c, 0);
            }
        EXPECT_GT(olive, 150) << name;
    }
}

// The debriefing's plate keeps its labels and recesses clear of one another:
// the film's label beside its cable, not under the save button; nothing dark
// where the screen lays the "TO MAIN SCREEN" caption between the cables, and
// the losses panel ending short of it.
TEST(AfterBattlePictures, TheDebriefingsLabelsStandClearOfTheControls) {
    const Picture p = Draw("Debriefing/Debrief_screen");
    // The engraved letters' ink and the recesses' fill are both near black-green.
    auto dark = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t c = p.At(x, y);
                n += Channel(c, 16) < 0x30 && Channel(c, 8) < 0x34 && Channel(c, 0) < 0x28;
            }
        return n;
    };
    auto paper = [&](int x, int y) { return Channel(p.At(x, y), 16) > 0xB0 && Channel(p.At(x, y), 0) > 0x90; };
    const struct {
        const char* name;
        int left, top, right, bottom;
        bool has_dark;
    } cases[] = {
        {"between the save button and the film cable", 906, 541, 990, 552, false},
        {"under the caption", 876, 642, 989, 654, false},
        {"the film label left of its cable", 850, 588, 900, 606, true},
        {"the save label over its button", 920, 466, 975, 480, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = dark(c.left, c.top, c.right, c.bottom);
        if (c.has_dark) {
            EXPECT_GT(n, 20);
        } else {
            EXPECT_EQ(n, 0);
        }
    }
    EXPECT_TRUE(paper(860, 700));
    EXPECT_FALSE(paper(880, 700)) << "the losses panel ends before the caption's left edge";
}

// The medals are our own: every picture of a side differs, ribbons have colour.
TEST(AfterBattlePictures, TheMedalsDifferAndCarryTheirRibbons) {
    static const char* const medals[12] = {"A_Purple_Heart", "A_Army_Comm", "A_Bronze_Star", "A_Silver_Star", "A_DSC", "A_MOH",
                                           "G_Wound_Medal", "G_IronCross_2", "G_IronCross_1", "G_Inf_Assault_Badge",
                                           "G_German_Cross", "G_Knights_Cross"};
    std::vector<Picture> drawn;
    for (const char* m : medals) drawn.push_back(Draw(std::string("Medals/") + m));
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_NE(drawn[i].pixels, drawn[j].pixels) << medals[i] << " " << medals[j];
    const uint32_t purple = drawn[0].At(85, 30);
    EXPECT_GT(Channel(purple, 16), Channel(purple, 8) + 30) << "the Purple Heart's purple ribbon";
    EXPECT_GT(Channel(purple, 0), Channel(purple, 8) + 30);
    // The Iron Cross: a black cross edged in white on its ribbon.
    const Picture& cross = drawn[7];
    EXPECT_LT(Channel(cross.At(85, 78), 16), 40) << "the upper arm";
    EXPECT_GT(Channel(cross.At(85, 100), 16), 150) << "the silver centre";
    EXPECT_EQ(cross.At(2, 2), 0u) << "transparent round the medal";
}

TEST(AfterBattlePictures, ContactSheet) {
    std::vector<uint32_t> sheet(1024 * 768, 0xFF404030u);
    int x = 4, y = 4, row = 0;
    auto place = [&](const Picture& p) {
        if (x + p.width > 1020) {
            x = 4;
            y += row + 4;
            row = 0;
        }
        for (int py = 0; py < p.height && y + py < 768; ++py)
            for (int px = 0; px < p.width; ++px) sheet[size_t(y + py) * 1024 + size_t(x + px)] = 0xFF000000u | p.At(px, py);
        x += p.width + 4;
        row = std::max(row, p.height);
    };
    for (const std::string& name : PictureNames())
        if (name.rfind("Medals/", 0) == 0 || name.rfind("Ranks/", 0) == 0 || name.rfind("Gizmos/", 0) == 0) place(Draw(name));
    for (const char* g : {"Guns/1001", "Guns/12001"}) place(Draw(g));
    place(Draw("Debriefing/Axis_Minor_Victory"));
    EXPECT_TRUE(hgtest::SaveTestPicture(std::move(sheet), 1024, 768, "tools_after_battle_sheet"));
}

}  // namespace
