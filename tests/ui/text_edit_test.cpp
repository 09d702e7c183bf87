// The text field: typing with its limits, the caret, wrapping, scrolling.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "ui_support.h"

namespace {

using namespace platform::key;

class TextEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CaseFolder also makes this folder the data folder, so the font has to be written below
        // it before SetFont looks it up by name.
        dir_ = uitest::CaseFolder("ui_textedit");
        uitest::WriteBlockFont(dir_ / "menus/Fonts", "Eight", "abcdefghijklmnopqrstuvwxyz0123456789 |!#", 8, 10);
        field_ = new HG_UI::TextEdit;
        field_->SetFont("Eight");
        field_->SetRect(100, 50, 180, 89);  // 80 wide: ten characters; 40 high: five lines of 8
        screen_.SetGadget(field_.Get(), 0);
        g_interface_controller->Push(&screen_, 0);
        screen_.SelectGadget(field_.Get());
    }
    // screen_ is a member destroyed before rig_, so it has to leave the stack while the screen and
    // the controller both still exist.
    void TearDown() override { g_interface_controller->Pop(); }
    // Feeds one tick of keys.
    void Keys(const std::function<void(FakeInputDevice&)>& feed) {
        feed(rig_.device);
        rig_.Tick();
    }
    std::string Text() const { return field_->GetText().str(); }

    // Declared first so that the kit runs before anything loads textures and stops after the other
    // members are gone.
    uitest::HeadlessKit kit_;
    std::filesystem::path dir_;
    uitest::InputRig rig_;
    uitest::TestScreen screen_;
    RefPtr<HG_UI::TextEdit> field_;
};

TEST_F(TextEditTest, TypingEditsAtTheCaretWithinItsLimits) {
    struct Step {
        const char* what;
        std::function<void(FakeInputDevice&)> feed;
        const char* text;
        int caret;
    };
    field_->SetMaxLength(8);
    // The steps share one field, so each starts from the text and caret the one before left. With
    // "xc" in place only six of the eight letters in "defghijk" fit. In the step with the typed
    // backspace the caret goes home from 7 first and nothing is deleted; characters first would
    // have removed the h.
    const Step steps[] = {
        {"typing", [](FakeInputDevice& d) { d.Type("abc"); }, "abc", 3},
        {"home then typing", [](FakeInputDevice& d) { d.Tap(kHome); d.Type("x"); }, "xabc", 1},
        {"right, backspace", [](FakeInputDevice& d) { d.Tap(kRight); d.Tap(kBackspace); }, "xbc", 1},
        {"delete", [](FakeInputDevice& d) { d.Tap(kDelete); }, "xc", 1},
        {"end, delete at the end", [](FakeInputDevice& d) { d.Tap(kEnd); d.Tap(kDelete); }, "xc", 2},
        {"F2 and Return type nothing", [](FakeInputDevice& d) { d.Tap(kF2); d.Tap(kReturn); }, "xc", 2},
        {"the maximum length", [](FakeInputDevice& d) { d.Type("defghijk"); }, "xcdefghi", 8},
        {"a key acts once a tick however often it is pressed", [](FakeInputDevice& d) { d.Tap(kLeft); d.Tap(kLeft); }, "xcdefghi", 7},
        {"the keys act before the characters", [](FakeInputDevice& d) { d.Type("\b"); d.Tap(kHome); }, "xcdefghi", 0},
        {"backspace at the start", [](FakeInputDevice& d) { d.Tap(kBackspace); }, "xcdefghi", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Keys(s.feed);
        EXPECT_EQ(Text(), s.text);
        EXPECT_EQ(field_->GetCaret(), s.caret);
    }
}

TEST_F(TextEditTest, MaximumLengthZeroAndAllowedCharacters) {
    Keys([](FakeInputDevice& d) { d.Type("abc"); });
    EXPECT_EQ(Text(), "");  // the default maximum is 0
    // SetText is not held to the maximum: five characters go in while it is still 0, and deleting
    // works at that maximum too.
    field_->SetText("12345", true);
    Keys([](FakeInputDevice& d) { d.Tap(kHome); d.Tap(kDelete); });
    Keys([](FakeInputDevice& d) { d.Tap(kEnd); d.Tap(kBackspace); });
    EXPECT_EQ(Text(), "234");
    field_->SetMaxLength(10);
    field_->SetMaxLength(-1);  // ignored
    field_->SetAllowedChars("0123456789");
    Keys([](FakeInputDevice& d) { d.Type("a7b!8"); });
    EXPECT_EQ(Text(), "23478");
    // Typing reaches only the selected field.
    screen_.SelectGadget(nullptr);
    Keys([](FakeInputDevice& d) { d.Type("9"); });
    EXPECT_EQ(Text(), "23478");
}

// What the field cannot hold is counted as it is typed, so the screen can
// say so at once: a letter beyond the key tables, one the font cannot draw,
// one outside the allowed set, one past the maximum length.
TEST_F(TextEditTest, CharactersTheFieldCannotHoldAreRefusedAsTheyAreTyped) {
    struct Step {
        const char* what;
        const char* typed;
        const char* text;
        int refused;
        bool full;
    };
    field_->SetMaxLength(6);
    // The refused count runs on through the steps: two accented letters add 2 although they are
    // four bytes, Q makes 3, and the last step takes bcdef to reach six characters and refuses
    // only g, making 4. Only that last refusal sets RefusedFull.
    const Step steps[] = {
        {"letters it can draw", "ab", "ab", 0, false},
        {"accented letters", "\xC3\xBC\xC3\x9F", "ab", 2, false},
        {"a capital the font lacks", "Q", "ab", 3, false},
        {"backspace is no refusal", "\b", "a", 3, false},
        {"up to the maximum length", "bcdefg", "abcdef", 4, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Keys([&](FakeInputDevice& d) { ASSERT_TRUE(d.Type(s.typed)); });
        EXPECT_EQ(Text(), s.text);
        EXPECT_EQ(field_->RefusedCount(), s.refused);
        EXPECT_EQ(field_->RefusedFull(), s.full);
    }
    EXPECT_TRUE(field_->IsFull());
    field_->SetAllowedChars("abc");
    field_->SetText("", true);
    Keys([](FakeInputDevice& d) { d.Type("abz"); });
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(field_->RefusedCount(), 1) << "counted afresh from the text set";
    EXPECT_FALSE(field_->IsFull());
}

TEST_F(TextEditTest, CaretPlacementWrapAndVisibleLines) {
    EXPECT_EQ(field_->GetVisibleLineCount(), 5);  // (89 - 50 + 1) / 8
    // Ten glyphs fit in a line and this text has fourteen characters, so it breaks at the second
    // space, which neither line keeps. The caret ends after ijkl, four glyphs into the second
    // line.
    field_->SetText("abcd efgh ijkl", true);
    EXPECT_EQ(field_->GetLines(), (std::vector<std::string>{"abcd efgh", "ijkl"}));
    int x, y;
    field_->GetCaretPoint(&x, &y);
    EXPECT_EQ(x, 100 + 32);
    EXPECT_EQ(y, 50 + 8);
    field_->SetText("abcd", false);  // the caret beyond the end comes back to it
    EXPECT_EQ(field_->GetCaret(), 4);
    field_->SetText("abcdefgh", false);
    EXPECT_EQ(field_->GetCaret(), 4);  // inside: it stays
    field_->SetAlignment(1);
    field_->SetAlignment(2);  // ignored
    // The eight glyphs now fill 116 to 180; with the caret still at 4, four of them lie to its
    // right, which gives 148.
    field_->SetText("abcdefgh", false);
    field_->GetCaretPoint(&x, &y);
    EXPECT_EQ(x, 180 - 32);  // measured from the right edge
    EXPECT_EQ(y, 50);
    field_->SetTextScale(0.0f);  // ignored
    field_->SetTextScale(0.5f);
    EXPECT_EQ(field_->GetVisibleLineCount(), 10);
}

TEST_F(TextEditTest, TheCaretBlinksEveryHalfSecondWhileSelected) {
    EXPECT_TRUE(field_->CaretVisible());  // selecting shows it at once
    std::vector<bool> seen;
    // The caret flips when 0.5 and 1.0 seconds are reached. Quarters add up exactly in binary, so
    // no rounding can shift a flip to a neighbouring step.
    for (int i = 0; i < 4; ++i) {
        field_->Update(0.25f);
        seen.push_back(field_->CaretVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(field_->state, 1);
    field_->enabled = 0;
    field_->Update(0.0f);
    EXPECT_EQ(field_->state, 2);
    screen_.SelectGadget(nullptr);
    EXPECT_FALSE(field_->CaretVisible());
}

TEST_F(TextEditTest, AFontWithoutGlyphsShowsNoLines) {
    uitest::WriteBmp(dir_ / "menus/Fonts/Empty.bmp", uitest::Solid(8, 8, 0));
    // The row's right and bottom edges, 1 and 1, lie before its left and top, 5 and 5, so it
    // yields no glyph although the font itself loads.
    std::ofstream(dir_ / "menus/Fonts/Empty.txt") << "# no glyphs\n+a 5 5 1 1\n";
    RefPtr<HG_UI::TextEdit> f = new HG_UI::TextEdit;
    f->SetRect(0, 0, 100, 100);
    f->SetFont("Empty");
    ASSERT_TRUE(f->GetFont());
    EXPECT_EQ(f->GetVisibleLineCount(), 0);
    f->SetText("abc", true);
    f->Render();
    // A name that cannot be found drops the old font instead of keeping it.
    f->SetFont("NoSuchFont");
    EXPECT_EQ(f->GetFont(), nullptr);
    EXPECT_EQ(f->GetVisibleLineCount(), 0);
}

}  // namespace
