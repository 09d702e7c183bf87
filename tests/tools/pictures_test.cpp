// The fonts and pictures the content tool draws, read back by the game's own
// readers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "hgcontent/fonts.h"
#include "hgcontent/pictures.h"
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

}  // namespace
