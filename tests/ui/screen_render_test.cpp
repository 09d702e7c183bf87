// A whole screen drawn for real: a button in its three states, a switch, a
// text field with typed text, wrapped text in the game's two fonts, a faded
// pop-up over the screen and the cursor over everything. The pictures go to
// build/test-output/ and chosen pixels are checked.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "ui/interface_controller.h"
#include "ui/mouse_cursor.h"
#include "ui/text_edit.h"
#include "ui_support.h"
#include "util/font.h"

namespace {

using uitest::Near;

constexpr uint32_t kParchment = 0xC8B88A;
constexpr uint32_t kButtonUp = 0x3060A0, kButtonDown = 0x183050, kButtonHover = 0x60A0F0;
constexpr uint32_t kSwitchOff = 0x702020, kSwitchOn = 0x20A030;
constexpr uint32_t kBoxWhite = 0xF0F0F0;
const HG_Util::Rect kButton{100, 100, 228, 140}, kSwitch{300, 100, 340, 140}, kField{100, 200, 500, 240};
// Two fields showing white text, the first with its dark copy under it.
const HG_Util::Rect kShadowed{100, 300, 500, 340}, kPlain{100, 360, 500, 400};
constexpr const char* kOrders =
    "Hold the hedgerow until relieved. Enemy armour was seen moving along the sunken road at dawn.";

class Board : public uitest::TestScreen {
public:
    Board() : TestScreen(GameWindowClass::kFlagOpaque | GameWindowClass::kFlagCursor) {}
    void Open() override {
        if (set_up) return;
        GameWindowClass::Open();
        SetPicture(0, "Board.bmp", 0);
        RefPtr<HG_UI::Button> button = new HG_UI::Button;
        button->SetRect(&kButton);
        button->SetBitmap(0, "ButtonUp.bmp", 0);
        button->SetBitmap(1, "ButtonDown.bmp", 0);
        button->SetBitmap(2, "ButtonHover.bmp", 0);
        SetGadget(button.Get(), 0);
        RefPtr<HG_UI::Switch> sw = new HG_UI::Switch;
        sw->SetRect(&kSwitch);
        sw->SetBitmap(0, "SwitchOff.bmp", 0);
        sw->SetBitmap(1, "SwitchOn.bmp", 0);
        SetGadget(sw.Get(), 1);
        RefPtr<HG_UI::TextEdit> field = new HG_UI::TextEdit;
        field->SetFont("Times_AA_14");
        field->SetRectFromRect(&kField);
        field->SetColor(0, 0, 0, 255);
        field->SetMaxLength(30);
        SetGadget(field.Get(), 2);
        for (int i = 0; i < 2; ++i) {
            RefPtr<HG_UI::TextEdit> white = new HG_UI::TextEdit;
            white->SetFont("Times_AA_14");
            white->SetRectFromRect(i == 0 ? &kShadowed : &kPlain);
            white->SetColor(255, 255, 255, 255);
            white->SetShadow(i == 0);
            white->SetText("Hold the hedgerow", true);
            white->enabled = 0;
            SetGadget(white.Get(), 3 + i);
        }
        times = HG_Util::Font::Load("Times_AA_14");
        heading = HG_Util::Font::Load("Cornerstone_AA_14");
        set_up = 1;
    }
    void Close() override {
        times.Release();
        heading.Release();
        GameWindowClass::Close();
    }
    void Render() override {
        GameWindowClass::Render();
        heading->red = heading->green = heading->blue = 0;
        heading->DrawText("ORDERS", 750, 70, 1.0f, HG_Util::Font::kCentre);
        times->red = times->green = times->blue = 0;
        times->DrawWrappedText(kOrders, 600, 100, 1.0f, 300, 0, 10, 0);
        heading->red = 120, heading->green = 20, heading->blue = 20;
        heading->DrawWrappedText(kOrders, 600, 300, 1.0f, 300, 0, 10, 0);
    }
    RefPtr<HG_Util::Font> times, heading;
};

class Box : public uitest::TestScreen {
public:
    Box() : TestScreen(0x11) {}
    void Open() override {
        if (set_up) return;
        GameWindowClass::Open();
        SetPicture(0, "Box.bmp", 0);
        pictures[0]->dest = {312, 500, 712, 700};
        pictures[0]->dirty = 1;
        set_up = 1;
    }
};

// Lines in both fonts at the scales the screens use, each alignment, pens
// on and between pixels, in several colours and half faded: every glyph of
// the fonts' tables drawn somewhere.
class TextSheet : public uitest::TestScreen {
public:
    TextSheet() : TestScreen(GameWindowClass::kFlagOpaque) {}
    void Open() override {
        if (set_up) return;
        GameWindowClass::Open();
        SetPicture(0, "Board.bmp", 0);
        fonts[0] = HG_Util::Font::Load("Times_AA_14");
        fonts[1] = HG_Util::Font::Load("Cornerstone_AA_14");
        set_up = 1;
    }
    void Close() override {
        for (auto& f : fonts) f.Release();
        GameWindowClass::Close();
    }
    void Render() override {
        GameWindowClass::Render();
        if (!with_text) return;
        static const float kScales[] = {0.5f, 0.6f, 0.75f, 1.0f, 1.5f};
        static const int kColours[][4] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {160, 20, 20, 128}, {30, 90, 200, 255}};
        std::string all;
        for (int c = 32; c < 255; ++c) all += char(c);
        lines = 0;
        int row = 0;
        for (auto& font : fonts) {
            for (float scale : kScales) {
                for (int align = 0; align < 3; ++align, ++row) {
                    const int* colour = kColours[row % 4];
                    font->red = colour[0], font->green = colour[1], font->blue = colour[2], font->alpha = colour[3];
                    const int x = align == HG_Util::Font::kLeft ? 3 : align == HG_Util::Font::kRight ? 1021 : 511;
                    // A third of the characters a line, so that each line starts elsewhere.
                    const size_t third = all.size() / 3, from = third * size_t(row % 3);
                    font->DrawText(std::string_view(all).substr(from, third), x, 4 + row * 25, scale, align);
                    ++lines;
                }
            }
        }
    }
    RefPtr<HG_Util::Font> fonts[2];
    bool with_text = true;
    int lines = 0;
};

class ScreenRender : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = uitest::CaseFolder("ui_render");
        ASSERT_TRUE(uitest::CopyDataFiles(
            dir_, {"menus/Fonts/Times_AA_14.bmp", "menus/Fonts/Times_AA_14.txt", "menus/Fonts/Cornerstone_AA_14.bmp",
                   "menus/Fonts/Cornerstone_AA_14.txt", "menus/common/blackfade.bmp", "menus/bayonet_cursor.bmp"}));
        const std::pair<const char*, kit::Image> pictures[] = {
            {"Board.bmp", uitest::Solid(1024, 768, kParchment)}, {"ButtonUp.bmp", uitest::Solid(128, 40, kButtonUp)},
            {"ButtonDown.bmp", uitest::Solid(128, 40, kButtonDown)},
            {"ButtonHover.bmp", uitest::Solid(128, 40, kButtonHover)},
            {"SwitchOff.bmp", uitest::Solid(40, 40, kSwitchOff)}, {"SwitchOn.bmp", uitest::Solid(40, 40, kSwitchOn)},
            {"Box.bmp", uitest::Solid(400, 200, kBoxWhite)}};
        for (const auto& [name, img] : pictures) uitest::WriteBmp(dir_ / "menus" / name, img);

        std::string error;
        ASSERT_TRUE(rig_.Start(&error)) << error;
        g_interface_controller->Start(&board_);
    }
    void Frame(const std::string& name, bool tick = true) { rig_.Frame(name, tick); }
    uint32_t At(int x, int y) const { return rig_.At(x, y); }
    // Pixels clearly darker than the parchment in a rectangle.
    int Ink(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (At(x, y) >> 8 & 255) < 0x70;
        return n;
    }

    std::filesystem::path dir_;
    TextSheet sheet_;
    Board board_;
    Box box_;
    uitest::RenderRig rig_;  // last: it empties the stack before the screens go
};

// A field told to draw a shadow has a dark copy of its text a pixel down
// and right: white text on pale ground stays readable. Without, none.
TEST_F(ScreenRender, AShadowedFieldDrawsADarkCopyUnderItsText) {
    rig_.Device().MoveTo(900, 740);
    Frame("ui_screen_shadowed_field");
    int light = 0;
    for (int y = kShadowed.top; y < kShadowed.bottom; ++y)
        for (int x = kShadowed.left; x < kShadowed.right; ++x) light += (At(x, y) >> 8 & 255) > 0xD8;  // well above the parchment
    EXPECT_GT(light, 40) << "the white text";
    EXPECT_GT(Ink(kShadowed.left, kShadowed.top, kShadowed.right, kShadowed.bottom), 40) << "its dark copy";
    EXPECT_EQ(Ink(kPlain.left, kPlain.top, kPlain.right, kPlain.bottom), 0);
}

TEST_F(ScreenRender, AScreenOfGadgetsTextAFadedPopUpAndTheCursor) {
    FakeInputDevice& in = rig_.Device();
    in.MoveTo(900, 740);
    Frame("ui_screen_1_normal");
    EXPECT_TRUE(Near(At(104, 104), kButtonUp));
    EXPECT_TRUE(Near(At(20, 400), kParchment));
    EXPECT_TRUE(Near(At(305, 105), kSwitchOff));

    in.MoveTo(164, 120);
    Frame("ui_screen_2_hover");
    EXPECT_TRUE(Near(At(104, 104), kButtonHover));
    in.ButtonDown(0);
    Frame("ui_screen_3_pressed");
    EXPECT_TRUE(Near(At(104, 104), kButtonDown));
    in.ButtonUp(0);
    Frame("ui_screen_4_released");
    EXPECT_TRUE(Near(At(104, 104), kButtonHover));

    // The switch: pressed and released over it, in two ticks.
    in.MoveTo(320, 120);
    in.ButtonDown(0);
    Frame("ui_screen_5");
    in.ButtonUp(0);
    Frame("ui_screen_6_switch");
    EXPECT_TRUE(Near(At(305, 105), kSwitchOn));

    // The text field: selected by a click, then typed into.
    in.MoveTo(110, 210);
    in.ButtonDown(0);
    Frame("ui_screen_7");
    in.ButtonUp(0);
    Frame("ui_screen_8");
    in.Type("Hello, ");  // a tick's buffer holds 32 key events
    Frame("ui_screen_9");
    in.Type("Sergeant!");
    in.MoveTo(900, 740);
    Frame("ui_screen_10_typed");
    auto* field = static_cast<HG_UI::TextEdit*>(board_.GetGadget(2));
    EXPECT_EQ(field->GetText().str(), "Hello, Sergeant!");
    const int text_width = int(board_.times->MeasureText("Hello, Sergeant!", 1.0f));
    EXPECT_GT(text_width, 80);
    EXPECT_GT(Ink(100, 200, 100 + text_width, 220), 60);     // the typed text
    EXPECT_EQ(Ink(100 + text_width + 12, 200, 500, 240), 0);  // nothing past it (the caret aside)

    // Wrapped text: several lines in each font, each line within the width.
    const int times_lines = board_.times->CountWrappedLines(kOrders, 1.0f, 300);
    const int heading_lines = board_.heading->CountWrappedLines(kOrders, 1.0f, 300);
    EXPECT_GE(times_lines, 3);
    EXPECT_GE(heading_lines, 3);
    const int th = board_.times->MaxGlyphHeight(), hh = board_.heading->MaxGlyphHeight();
    for (int i = 0; i < times_lines; ++i) EXPECT_GT(Ink(600, 100 + i * th, 900, 100 + (i + 1) * th), 40) << i;
    EXPECT_EQ(Ink(600, 100 + times_lines * th, 900, 100 + times_lines * th + 10), 0);
    EXPECT_EQ(Ink(901, 100, 1024, 300), 0);
    for (int i = 0; i < heading_lines; ++i) EXPECT_GT(Ink(600, 300 + i * hh, 900, 300 + (i + 1) * hh), 40) << i;
    EXPECT_GT(Ink(700, 70, 800, 70 + hh), 20);  // the centred heading

    // A pop-up fading in over the screen, half way, and the cursor on top.
    g_interface_controller->Push(&box_, 0);
    box_.StartFade(false, 1.0f);
    in.MoveTo(500, 600);
    Frame("ui_screen_11");  // the first update after the push leaves the fade
    Frame("ui_screen_11");
    for (int i = 0; i < 5; ++i) rig_.Tick(0.0732f);
    Frame("ui_screen_12_faded");
    EXPECT_NEAR(box_.fade_level, 0.5f, 0.01f);
    const int level = int(box_.fade_level * 255.0f);
    auto darkened = [&](uint32_t c) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) out |= uint32_t((int(c >> shift & 255) * (255 - level) + 127) / 255) << shift;
        return out;
    };
    EXPECT_TRUE(Near(At(20, 400), darkened(kParchment), 10));  // the screen below, under the fade
    EXPECT_TRUE(Near(At(320, 690), darkened(kBoxWhite), 10));  // the pop-up itself
    EXPECT_TRUE(Near(At(104, 104), darkened(kButtonUp), 10));
    // The cursor is drawn over the fade: its steel is bright, its hot spot
    // at the mouse, and black around it stays transparent.
    EXPECT_EQ(g_mouse_cursor->hidden, 1);  // a fading screen hides the cursor...
    g_mouse_cursor->hidden = 0;            // ...shown by hand to see it drawn over the fade
    Frame("ui_screen_13_cursor", false);
    EXPECT_GT(At(500 + 4, 600 + 8) >> 8 & 255, 0xA0u);
    EXPECT_TRUE(Near(At(500 + 20, 600 + 2), darkened(kBoxWhite), 10));
}

// A small picture drawn from the shared layers shows what its texture holds
// now: one written after it was first drawn is drawn as written.
TEST_F(ScreenRender, APictureWrittenAfterItsFirstDrawShowsAsWritten) {
    rig_.Device().MoveTo(900, 740);
    Frame("ui_screen_picture_before");
    EXPECT_TRUE(Near(At(305, 105), kSwitchOff));
    gfx::Surface* s = board_.GetGadget(1)->pictures[0]->GetTile(0).texture->GetSurface();
    ASSERT_TRUE(s);
    gfx::Surface::Locked lk = s->Lock(0);
    ASSERT_TRUE(lk.bits);
    const gfx::ChannelLayout l = gfx::LayoutOf(gfx::DescribeFormat(s->Format()));
    const uint16_t white = uint16_t(gfx::PackPixel(l, 255, 255, 255, 255));
    ASSERT_EQ(gfx::BytesPerPixel(s->Format()), 2);
    for (int y = 0; y < lk.height; ++y)
        for (int x = 0; x < lk.width; ++x) std::memcpy(static_cast<uint8_t*>(lk.bits) + y * lk.pitch + x * 2, &white, 2);
    s->Unlock(0);
    Frame("ui_screen_picture_after");
    EXPECT_TRUE(Near(At(305, 105), 0xFFFFFF));
}

// A line goes out as one draw from the font's atlas, and its pixels are
// those the glyphs give drawn one by one from their own textures.
TEST_F(ScreenRender, TextFromTheAtlasIsGlyphByGlyphToThePixelInOneDrawALine) {
    g_interface_controller->Start(&sheet_);
    for (const auto& f : sheet_.fonts) ASSERT_TRUE(f && f->Atlas());
    gfx::Device* dev = kit::EngineDevice();
    auto draws = [&](const std::string& name) {
        dev->ResetStats();
        Frame(name);
        return dev->Stats().draws;
    };
    sheet_.with_text = false;
    const uint64_t ground = draws("ui_text_sheet_ground");
    sheet_.with_text = true;
    const uint64_t batched = draws("ui_text_sheet_atlas");
    const std::vector<uint32_t> atlas = rig_.Pixels();
    EXPECT_EQ(batched - ground, uint64_t(sheet_.lines));

    HG_Util::Font::SetAtlasDrawing(false);
    const uint64_t one_by_one = draws("ui_text_sheet_glyphs");
    HG_Util::Font::SetAtlasDrawing(true);
    EXPECT_GT(one_by_one - ground, uint64_t(sheet_.lines) * 30);
    const std::vector<uint32_t>& glyphs = rig_.Pixels();
    ASSERT_EQ(atlas.size(), glyphs.size());
    int differ = 0, first = -1;
    for (size_t i = 0; i < atlas.size(); ++i) {
        if ((atlas[i] & 0xFFFFFF) == (glyphs[i] & 0xFFFFFF)) continue;
        if (differ++ == 0) first = int(i);
    }
    EXPECT_EQ(differ, 0) << "first at " << first % 1024 << ", " << first / 1024;
    int ink = 0;
    for (uint32_t p : atlas) ink += Near(p & 0xFFFFFF, kParchment, 2) ? 0 : 1;
    EXPECT_GT(ink, 20000) << "the sheet's text";
}

}  // namespace
