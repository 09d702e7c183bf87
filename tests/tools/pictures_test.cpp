// The fonts, pictures and sounds the content tool makes, some read back by
// the game's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "hgcontent/box_pictures.h"
#include "hgcontent/fonts.h"
#include "hgcontent/game_data.h"
#include "hgcontent/front_end_pictures.h"
#include "hgcontent/pictures.h"
#include "hgcontent/sounds.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "platform/paths.h"
#include "util/font.h"
#include "util/refptr.h"
#include "util/texture.h"

namespace {

using namespace content;

TEST(FontSheets, EveryGlyphLineReadsAndLiesOnTheSheet) {
    for (const fonts::FontSpec& spec : fonts::GameFonts()) {
        SCOPED_TRACE(spec.name);
        fonts::FontSheet sheet;
        std::string error;
        ASSERT_TRUE(fonts::BuildFontSheet(spec, &sheet, &error)) << error;
        EXPECT_LE(sheet.width, HG_Util::Texture::kMaxWidth);
        EXPECT_LE(sheet.height, HG_Util::Texture::kMaxHeight);
        int glyphs = 0;
        int ink_of_a = 0;
        size_t start = 0;
        while (start < sheet.table.size()) {
            const size_t end = sheet.table.find('\n', start);
            const std::string line = sheet.table.substr(start, end - start);
            start = end + 1;
            HG_Util::GlyphLine g;
            if (!HG_Util::ParseGlyphLine(line, &g)) {
                EXPECT_EQ(line[0], '#');
                continue;
            }
            ++glyphs;
            EXPECT_GE(g.left, 0);
            EXPECT_LE(g.right, sheet.width);
            EXPECT_LE(g.bottom, sheet.height);
            EXPECT_LT(g.left, g.right);
            if (g.character == 'A')
                for (int y = g.top; y < g.bottom; ++y)
                    for (int x = g.left; x < g.right; ++x) ink_of_a += sheet.coverage[size_t(y) * sheet.width + x] > 128;
        }
        EXPECT_GE(glyphs, 180);  // printable ASCII and most of Windows-1252
        EXPECT_GT(ink_of_a, 20);
    }
}

TEST(Pictures, CompanionsAreReadAsMaskAndMipLevels) {
    const std::filesystem::path dir = std::filesystem::path(HG_BINARY_DIR) / "test-output" / "tools_pictures";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "textures");
    platform::SetDataFolder(dir.string());
    pictures::Picture pic(8, 4), mask(8, 4);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) {
            pic.At(x, y) = x < 4 ? 0xF00000 : 0x0000F0;
            mask.At(x, y) = y < 2 ? 0xFFFFFF : 0;
        }
    ASSERT_TRUE(pictures::WritePictureSet((dir / "textures" / "Flag").string(), pic, &mask, 3));
    EXPECT_TRUE(std::filesystem::exists(dir / "textures/FlagMASK.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "textures/Flag_MIP3.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "textures/Flag_MIP4.bmp"));
    EXPECT_EQ(pictures::HalfSize(pictures::HalfSize(pic)).width, 2);

    ASSERT_TRUE(kit::EngineInit());
    ASSERT_TRUE(kit::EngineOpen(nullptr));
    ASSERT_TRUE(kit::EngineStart());
    {
        RefPtr<HG_Util::Texture> t = HG_Util::Texture::Load(
            "Flag.bmp", HG_Util::Texture::kMaskFile | HG_Util::Texture::kMipFiles);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetSurface()->MipCount(), 3);
        EXPECT_EQ(t->GetSurface()->Format(), gfx::SurfaceFormat::A4R4G4B4);
        uint16_t top, bottom;
        std::memcpy(&top, t->GetSurface()->Bits(0), 2);
        std::memcpy(&bottom, t->GetSurface()->Bits(0) + 3 * t->GetSurface()->Pitch(0), 2);
        EXPECT_EQ(top >> 12, 0xF);   // opaque where the mask is white
        EXPECT_EQ(bottom >> 12, 0);  // clear where it is black
    }
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
}

TEST(Pictures, TheCursorIsOnBlackAndTheFadeIsBlack) {
    const pictures::Picture cursor = pictures::BayonetCursor();
    EXPECT_EQ(cursor.width, 22);
    EXPECT_EQ(cursor.height, 44);
    EXPECT_NE(cursor.pixels[0], 0u);                // the point is the hot spot
    EXPECT_EQ(cursor.pixels[21], 0u);               // black around it is transparent
    for (uint32_t p : cursor.pixels) EXPECT_TRUE(p == 0 || (p >> 16 & 255) >= 8 || (p >> 8 & 255) >= 8 || (p & 255) >= 8);
    const pictures::Picture fade = pictures::BlackFade();
    EXPECT_EQ(fade.width, 1024);
    EXPECT_EQ(fade.height, 768);
}

// Black is transparent in the box's pictures: only the cut corners may be
// black (every channel below 8 once in 16 bits), never a pixel inside.
bool SeeThrough(uint32_t c) { return (c >> 16 & 255) < 8 && (c >> 8 & 255) < 8 && (c & 255) < 8; }

// Pixels of the dark stencil in a rectangle.
int Stencil(const pictures::Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += (p.At(x, y) >> 8 & 255) < 0x50;
    return n;
}

TEST(Pictures, TheMessageBoxHasCutCornersLabelledButtonsAndTheIdleCancelOnItsWindow) {
    pictures::BoxPictures box;
    std::string error;
    ASSERT_TRUE(pictures::DrawBoxPictures(&box, &error)) << error;
    struct Expected {
        const char* name;
        pictures::Picture* picture;
        int width, height;
    } all[] = {{"OK window", &box.ok_window, 250, 150},
               {"Cancel window", &box.cancel_window, 250, 150},
               {"OK", &box.ok_idle, 65, 28},
               {"OK pressed", &box.ok_pressed, 65, 28},
               {"Cancel pressed", &box.cancel_pressed, 94, 25}};
    for (Expected& e : all) {
        SCOPED_TRACE(e.name);
        pictures::Picture& p = *e.picture;
        ASSERT_EQ(p.width, e.width);
        ASSERT_EQ(p.height, e.height);
        for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}})
            EXPECT_EQ(p.At(x, y), 0u);
        int holes = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (std::min(x, p.width - 1 - x) + std::min(y, p.height - 1 - y) >= 5) holes += SeeThrough(p.At(x, y));
        EXPECT_EQ(holes, 0);
    }
    // The labels sit in the middle of the buttons.
    EXPECT_GT(Stencil(box.ok_idle, 16, 6, 49, 22), 40);
    EXPECT_GT(Stencil(box.cancel_pressed, 12, 5, 82, 20), 60);
    EXPECT_NE(box.ok_idle.pixels, box.ok_pressed.pixels);
    // The two windows differ only where the idle Cancel button lies.
    int outside = 0, inside = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 250; ++x) {
            const bool on_button = x >= pictures::kCancelLeft && x < pictures::kCancelLeft + 94 &&
                                   y >= pictures::kCancelTop && y < pictures::kCancelTop + 25;
            (on_button ? inside : outside) += box.ok_window.At(x, y) != box.cancel_window.At(x, y);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 94 * 25 / 2);
    EXPECT_GT(Stencil(box.cancel_window, 87, 115, 157, 130), 60);
}

// Pixels of a box whose colour lies within `tolerance` of `colour` on every channel.
int CountNear(const pictures::Picture& p, int l, int t, int r, int b, uint32_t colour, int tolerance) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const uint32_t c = p.At(x, y);
            bool near = true;
            for (int shift : {0, 8, 16}) near = near && std::abs(int((c >> shift) & 255) - int((colour >> shift) & 255)) <= tolerance;
            n += near;
        }
    return n;
}

const pictures::Picture& FrontEndPicture(const std::vector<front_end::NamedPicture>& all, const std::string& name) {
    for (const front_end::NamedPicture& p : all)
        if (p.name == name) return p.picture;
    static const pictures::Picture none;
    ADD_FAILURE() << "no picture " << name;
    return none;
}

// The menu's red lamps are its buttons: the word beside each is engraved
// in the plate, with no khaki plate that looks pressable. The cables'
// shared pictures stand on screens whose labels say back, exit, records,
// done or map, so they carry no word of their own.
TEST(Pictures, TheMenuLampsAreItsOnlyButtonsAndTheSharedCablesCarryNoWord) {
    const std::vector<front_end::NamedPicture> all = front_end::FrontEndPictures();
    const pictures::Picture& menu = FrontEndPicture(all, "MainMenu\\Main_Screen.bmp");
    ASSERT_EQ(menu.width, 1024);
    const int lamp_tops[5] = {217, 308, 400, 493, 586};
    for (int top : lamp_tops) {
        SCOPED_TRACE(top);
        const int l = 199 + 18, t = top - 2, r = 199 + 250, b = top + 33;
        EXPECT_LT(CountNear(menu, l, t, r, b, 0xB09F64, 24), (r - l) * (b - t) / 50) << "a khaki plate beside the lamp";
        EXPECT_GT(CountNear(menu, l, t, r, b, 0xE8DEB8, 12), 40) << "the word beside the lamp";
    }
    for (const char* name : {"Gizmos\\A_cable_1.bmp", "Gizmos\\B_cable_1.bmp"}) {
        SCOPED_TRACE(name);
        const pictures::Picture& cable = FrontEndPicture(all, name);
        ASSERT_GT(cable.width, 0);
        // Below the plug's arrow, where a word would stand: khaki only.
        const int cx = cable.width / 2, cy = cable.height / 2;
        EXPECT_EQ(CountNear(cable, cx - 16, cy + 10, cx + 16, cy + 20, 0x8A1A10, 40), 0);
        EXPECT_EQ(CountNear(cable, cx - 16, cy + 10, cx + 16, cy + 20, 0x2B2612, 30), 0);
    }
}

// A group type's details show its own side: each kind has an American
// thumbnail in olive drab and a German one, numbered beyond, in field grey.
TEST(Pictures, EachKindOfGroupHasAnAmericanAndAGermanThumbnail) {
    const std::vector<front_end::NamedPicture> all = front_end::FrontEndPictures();
    constexpr uint32_t kOlive = 0x3C4424, kFieldGrey = 0x4E5348;
    for (int kind : {1, 2, 3, 8, 9}) {
        SCOPED_TRACE(kind);
        const pictures::Picture& us = FrontEndPicture(all, "Thumbnails\\" + std::to_string(kind) + ".bmp");
        const pictures::Picture& de = FrontEndPicture(all, "Thumbnails\\" + std::to_string(100 + kind) + ".bmp");
        ASSERT_EQ(de.width, us.width);
        const int w = us.width, h = us.height;
        EXPECT_GT(CountNear(us, 0, 0, w, h, kOlive, 3), 100);
        EXPECT_EQ(CountNear(us, 0, 0, w, h, kFieldGrey, 3), 0);
        EXPECT_GT(CountNear(de, 0, 0, w, h, kFieldGrey, 3), 100);
        EXPECT_EQ(CountNear(de, 0, 0, w, h, kOlive, 3), 0);
    }
}

// A group type's card shows what the type is: the anti-tank teams (class 3:
// bazooka, Panzerschreck, Panzerfaust) the anti-tank picture, the mortar
// teams (classes 7 and 20) a mortar, on either side.
TEST(Pictures, EachGroupTypesThumbnailShowsItsKind) {
    constexpr int kAntiTank = 7, kMortar = 5, kHeavyMortar = 6;
    for (const gamedata::GroupThumbnail& g : gamedata::GroupThumbnails()) {
        SCOPED_TRACE("group type " + std::to_string(g.key));
        const int kind = g.thumbnail % gamedata::kGermanThumbnails;
        if (g.group_class == 3) {
            EXPECT_EQ(kind, kAntiTank);
        }
        if (g.group_class == 7 || g.group_class == 20) {
            EXPECT_TRUE(kind == kMortar || kind == kHeavyMortar) << kind;
        }
        if (kind == kMortar || kind == kHeavyMortar) {
            EXPECT_TRUE(g.group_class == 7 || g.group_class == 20);
        }
    }
}

TEST(Sounds, TheClickIsAShortMonoPcmWave) {
    const std::vector<int16_t> click = sounds::ButtonClick();
    const std::vector<uint8_t> wav = sounds::WavBytes(click, sounds::kSampleRate);
    auto u32 = [&](size_t at) { return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8 | uint32_t(wav[at + 2]) << 16 | uint32_t(wav[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8; };
    ASSERT_EQ(wav.size(), 44 + click.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(4), wav.size() - 8);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);  // PCM
    EXPECT_EQ(u16(22), 1u);  // mono
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(u16(32), 2u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(40), click.size() * 2);
    EXPECT_EQ(int16_t(u16(44)), click[0]);

    // About 50 ms: loud at once, a second softer contact, silent at the end.
    const double ms = double(click.size()) * 1000.0 / sounds::kSampleRate;
    EXPECT_GT(ms, 30.0);
    EXPECT_LT(ms, 80.0);
    auto peak = [&](double from_ms, double to_ms) {
        int p = 0;
        for (size_t i = size_t(from_ms * 22.05); i < size_t(to_ms * 22.05) && i < click.size(); ++i)
            p = std::max(p, std::abs(int(click[i])));
        return p;
    };
    EXPECT_GT(peak(0, 3), 16000);
    EXPECT_LT(peak(15, 22), peak(0, 3) / 4);
    EXPECT_GT(peak(24, 27), 2 * peak(15, 22));
    EXPECT_EQ(click.back(), 0);
}

}  // namespace
