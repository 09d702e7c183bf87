// What a player reads on the painted screens: in every picture the content
// tool writes, no text crosses another text or a control (a button, lamp,
// cable, arrow or toggle; a button's own label is part of it and stays
// inside it), and none runs off the picture. The painters note the boxes
// while the test records them; where a screen's gadgets are not painted but
// lie over its picture, their rectangles are checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hgcontent/after_battle_pictures.h"
#include "hgcontent/battle_pictures.h"
#include "hgcontent/box_pictures.h"
#include "hgcontent/editor_pictures.h"
#include "hgcontent/front_end_pictures.h"
#include "hgcontent/marks.h"
#include "hgcontent/paint.h"
#include "hgcontent/screen_art.h"
#include "util/editor_layout.h"

namespace {

using content::pictures::Mark;
using content::pictures::Picture;

std::string Describe(const Mark& m) {
    std::ostringstream s;
    s << (m.kind == Mark::kText ? "text \"" : "") << m.what << (m.kind == Mark::kText ? "\"" : "") << " (" << m.left
      << "," << m.top << ")-(" << m.right << "," << m.bottom << ")";
    return s.str();
}

bool Cross(const Mark& a, const Mark& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Two texts on one line closer than a space read as one.
constexpr int kWordGap = 4;
bool RunTogether(const Mark& a, const Mark& b) {
    const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const int gap = std::max(a.left, b.left) - std::min(a.right, b.right);
    return shared * 2 > std::min(a.bottom - a.top, b.bottom - b.top) && gap >= 0 && gap < kWordGap;
}

bool Within(const Mark& inner, const Mark& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// What a player would read wrong in a picture of that size with those marks.
std::vector<std::string> Faults(int width, int height, const std::vector<Mark>& marks) {
    std::vector<std::string> faults;
    const Mark whole{Mark::kControl, 0, 0, width, height, -1, "the picture"};
    for (size_t i = 0; i < marks.size(); ++i) {
        const Mark& t = marks[i];
        if (t.kind != Mark::kText) continue;
        if (!Within(t, whole)) faults.push_back(Describe(t) + " runs off the picture");
        if (t.owner >= 0 && !Within(t, marks[size_t(t.owner)]))
            faults.push_back(Describe(t) + " is cut by its own " + Describe(marks[size_t(t.owner)]));
        for (size_t j = 0; j < marks.size(); ++j) {
            const Mark& o = marks[j];
            if (j == i || int(j) == t.owner || o.kind == Mark::kCovered || (o.kind == Mark::kText && j < i)) continue;
            if (Cross(t, o)) faults.push_back(Describe(t) + " crosses " + Describe(o));
            else if (o.kind == Mark::kText && RunTogether(t, o)) faults.push_back(Describe(t) + " runs into " + Describe(o));
        }
    }
    return faults;
}

// A screen's gadget that the picture does not paint, in the picture's pixels.
struct Gadget {
    const char* picture;  // under the data folder
    int left, top, right, bottom;
    const char* what;
};

// Taken from the screens: the gadgets that show nothing of their own in their
// idle state but text or a picture drawn over the plate at run time.
std::vector<Gadget> Gadgets() {
    std::vector<Gadget> g = {
        {"menus/MapScreen/MapScreen.bmp", 222, 41, 954, 159, "briefing text"},
        {"menus/Debriefing/Debrief_screen.bmp", 116, 154, 475, 346, "Allied result picture"},
        {"menus/Debriefing/Debrief_screen.bmp", 553, 156, 915, 354, "Axis result picture"},
        {"menus/Debriefing/Debrief_screen.bmp", 876, 642, 988, 656, "TO MAIN SCREEN caption"},
        {"menus/Multiplayer/Multiplayer_Screen.bmp", 718, 180, 802, 296, "host or join switch"},
        {"menus/Multiplayer/Multiplayer_Screen.bmp", 355, 422, 670, 474, "name field"},
        {"menus/Multiplayer/Multiplayer_Screen.bmp", 355, 625, 670, 675, "address field"},
        {"menus/Multiplayer/Multiplayer_Host.bmp", 179, 104, 813, 146, "chat field"},
        {"menus/Multiplayer/Multiplayer_Join.bmp", 179, 104, 813, 146, "chat field"},
        {"menus/BasicTraining/Basic_Screen.bmp", 510, 112, 914, 534, "course picture"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 828, 34, 927, 197, "side switch"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 131, 47, 301, 193, "medal"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 189, 585, 223, 621, "nation badge"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 480, 583, 544, 621, "formation badge"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 397, 623, 545, 736, "unit thumbnail"},
        {"menus/GameScreen/Scenario_Selection.bmp", 542, 121, 906, 454, "battle list"},
        {"menus/GameScreen/Scenario_Selection.bmp", 330, 696, 360, 716, "level"},
        {"menus/Options/OptionScreen.bmp", 238, 188, 298, 210, "view range"},
        {"menus/Options/OptionScreen.bmp", 698, 571, 758, 593, "camera lowest"},
        {"menus/Options/OptionScreen.bmp", 700, 654, 760, 676, "camera highest"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 140, 141, 424, 473, "available list"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 609, 141, 892, 473, "bought list"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 256, 562, 290, 598, "nation badge"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 547, 560, 611, 598, "formation badge"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 464, 599, 612, 712, "thumbnail"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 291, 563, 543, 579, "name"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 331, 575, 463, 590, "second name"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 348, 585, 365, 600, "size"},
        {"menus/TaskForce/TaskForce_Screen.bmp", 256, 603, 461, 710, "description"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 226, 586, 478, 602, "name"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 266, 598, 398, 613, "second name"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 283, 608, 300, 623, "size"},
        {"menus/SoldierDetail/Soldier_Detail_Screen.bmp", 191, 626, 396, 733, "description"},
        {"menus/Debriefing/Savegame_Window.bmp", 32, 62, 321, 85, "name field"},
        {"menus/common/OK_Window.bmp", 23, 20, 227, 96, "message text"},
        {"menus/common/Cancel_Window.bmp", 23, 20, 227, 96, "message text"},
    };
    // The editor's places are the screen's own.
    const char* editor = "menus/Editor/Editor_Screen.bmp";
    for (const auto& r : editor_layout::kListRects) g.push_back({editor, r.left, r.top, r.right, r.bottom, "list"});
    g.push_back({editor, editor_layout::kMapRect.left, editor_layout::kMapRect.top, editor_layout::kMapRect.right,
                 editor_layout::kMapRect.bottom, "map"});
    g.push_back({editor, editor_layout::kFileListRect.left, editor_layout::kFileListRect.top,
                 editor_layout::kFileListRect.right, editor_layout::kFileListRect.bottom, "file list"});
    g.push_back({editor, editor_layout::kPointsRect.left, editor_layout::kPointsRect.top, editor_layout::kPointsRect.right,
                 editor_layout::kPointsRect.bottom, "points"});
    // The battle screen's HUD (its plate lies at y 553): the soldier slots'
    // indicators, the group icons with their lights and the support buttons.
    const char* hud = "menus/InGame/InGameScreen.bmp";
    const int slot_x[6] = {12, 178, 345, 512, 679, 846};
    for (int row = 0; row < 2; ++row)
        for (int x : slot_x) g.push_back({hud, x, (row ? 625 : 589) - 553, x + 165, (row ? 625 : 589) - 553 + 36, "soldier slot"});
    for (int i = 0; i < 20; ++i) {
        const int x = 15 + 50 * i;
        g.push_back({hud, x, 663 - 553, x + 44, 694 - 553, "group icon"});
        g.push_back({hud, x, 685 - 553, x + 44, 732 - 553, "group order and lights"});
    }
    for (int k = 0; k < 3; ++k) g.push_back({hud, 844 + 58 * k, 734 - 553, 894 + 58 * k, 768 - 553, "support button"});
    return g;
}

class PictureMarks : public testing::Test {
protected:
    void TearDown() override {
        content::pictures::RecordMarks(false);
        content::pictures::TakeWritten();
    }
};

TEST_F(PictureMarks, NoTextCrossesAnotherOrAControlInAnyPicture) {
    const std::filesystem::path dir = std::filesystem::path(HG_BINARY_DIR) / "test-output" / "tools_marks";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string out = dir.string();
    content::pictures::RecordMarks(true);
    ASSERT_TRUE(content::pictures::WriteBoxPictures(out));
    ASSERT_TRUE(content::pictures::WriteEditorPictures(out));
    ASSERT_TRUE(content::front_end::WriteFrontEndPictures(out));
    ASSERT_TRUE(content::pictures::WriteBattleScreenPictures(out));
    ASSERT_TRUE(content::after_battle::WriteAfterBattlePictures(out));
    content::pictures::RecordMarks(false);

    std::map<std::string, content::pictures::WrittenPicture> written;
    int texts = 0, controls = 0;
    for (content::pictures::WrittenPicture& w : content::pictures::TakeWritten()) {
        for (const Mark& m : w.marks) {
            texts += m.kind == Mark::kText;
            controls += m.kind == Mark::kControl;
        }
        written[w.path.substr(out.size() + 1)] = std::move(w);
    }
    // The recorder saw the painters at work.
    EXPECT_GT(written.size(), 300u);
    EXPECT_GT(texts, 300);
    EXPECT_GT(controls, 150);

    for (const Gadget& g : Gadgets()) {
        auto it = written.find(g.picture);
        ASSERT_NE(it, written.end()) << g.picture;
        it->second.marks.push_back(Mark{Mark::kControl, g.left, g.top, g.right, g.bottom, -1, std::string("gadget: ") + g.what});
    }
    for (const auto& [path, w] : written)
        for (const std::string& fault : Faults(w.width, w.height, w.marks)) ADD_FAILURE() << path << ": " << fault;
}

TEST_F(PictureMarks, TheRecorderFollowsPastesAndCropsAndFindsALabelOverAControl) {
    using namespace content;
    // Off, painting leaves no marks.
    {
        Picture p(60, 40);
        art::Text(p, 2, 20, "BACK", 14, art::kCream);
        EXPECT_TRUE(p.marks.empty());
    }
    pictures::RecordMarks(true);
    // A word painted over an arrow button, as the map preview's BACK was.
    Picture panel(200, 80);
    art::ArrowButton(panel, art::Box{141, 10, 162, 55}, false, false);
    art::Text(panel, 118, 50, "BACK", 14, art::kCream, art::Align::Left, art::Face::Stencil, 1);
    ASSERT_EQ(panel.marks.size(), 2u);
    std::vector<std::string> faults = Faults(panel.width, panel.height, panel.marks);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("text \"BACK\""), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("down arrow (141,10)-(162,55)"), std::string::npos) << faults[0];

    // A button's label is its own; its engraving's lip is the same text.
    const Picture button = paint::Button(60, 24, false, paint::Label{}, 1);
    Picture with_label(60, 24);
    art::KhakiButton(with_label, art::Box{0, 0, 60, 24}, "GO", false, 1);
    ASSERT_EQ(with_label.marks.size(), 2u);
    EXPECT_EQ(with_label.marks[1].owner, 0);
    EXPECT_TRUE(Faults(60, 24, with_label.marks).empty());

    // Pasted, a picture's marks move with it and keep their owner; cropped,
    // what lies outside goes.
    Picture plate(300, 100);
    paint::Paste(plate, button, 10, 10);
    paint::Paste(plate, with_label, 100, 50);
    ASSERT_EQ(plate.marks.size(), 3u);
    EXPECT_EQ(plate.marks[0].left, 10);
    EXPECT_EQ(plate.marks[2].owner, 1);
    EXPECT_EQ(plate.marks[2].left, 100 + with_label.marks[1].left);
    const Picture crop = paint::Crop(plate, {90, 40, 300, 100});
    ASSERT_EQ(crop.marks.size(), 2u);
    EXPECT_EQ(crop.marks[0].left, 10);
    EXPECT_EQ(crop.marks[1].owner, 0);

    // Two texts that touch cross; a text past the edge runs off.
    Picture two(100, 30);
    art::Text(two, 4, 20, "ONE", 14, art::kCream);
    art::Text(two, two.marks[0].right - 4, 20, "TWO", 14, art::kCream);
    art::Text(two, 90, 20, "EDGE", 14, art::kCream);
    faults = Faults(two.width, two.height, two.marks);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("crosses text \"TWO\""), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("\"EDGE\""), std::string::npos) << faults[1];
    EXPECT_NE(faults[1].find("runs off"), std::string::npos) << faults[1];
}

}  // namespace
