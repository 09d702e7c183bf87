// HG_Util::Texture: 16-bit surfaces from BMP pictures with their companions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/paths.h"
#include "util/refptr.h"
#include "util/texture.h"

namespace {

using HG_Util::Texture;

// Loads small BMP pictures, written by the cases themselves, through the texture loader and checks
// the 16-bit texels, formats, flags and sizes that come out. The fixture gives each case an empty
// data folder and a headless engine, Write puts a picture below that folder, and Texel reads a
// single value back from the finished surface. The expected texels follow from 0xAARRGGBB source
// pixels cut down to 5-6-5, 1-5-5-5 or 4-4-4-4. Several cases depend on which RefPtr is still
// alive, because a live texture is handed out again in place of a new build.
kit::Image Solid(int w, int h, uint32_t rgb) {
    kit::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * h, 0xFF000000u | rgb);
    return img;
}

// Engine, data folder and detail setting are process-wide state, so SetUp puts all three in a
// known condition before every case.
class TextureLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per case: ctest runs the cases side by side.
        dir_ = std::filesystem::path(HG_BINARY_DIR) / "test-output" /
               (std::string("util_texture_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Pictures left by an earlier run would still be found by name and spoil the cases that
        // expect a missing file, mask or mip level.
        std::filesystem::remove_all(dir_);
        // Write opens its file with fopen, which creates no folders, so each folder a case writes
        // into must exist beforehand.
        for (const char* d : {"menus", "textures/Sky", "textureslr/Sky"})
            std::filesystem::create_directories(dir_ / d);
        platform::SetDataFolder(dir_.string());
        // The loader takes its formats from the device: a headless one will do.
        ASSERT_TRUE(kit::EngineInit());
        ASSERT_TRUE(kit::EngineOpen(nullptr));
        ASSERT_TRUE(kit::EngineStart());
        Texture::SetHighDetailTextures(true);
    }
    void TearDown() override {
        // Takes the engine down in the reverse order of SetUp: start, open and init are undone
        // last to first.
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
    }
    // The path is relative to the case's folder. A failed ASSERT_TRUE here leaves only this
    // helper; the case itself runs on, marked as failed.
    void Write(const std::string& rel, const kit::Image& img) {
        std::vector<uint8_t> bytes = kit::WriteBmp24(img);
        FILE* f = std::fopen((dir_ / rel).string().c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Pitch is the byte distance between rows and a texel is two bytes, hence y * pitch + x * 2
    // within the chosen mip level. Coordinates are not checked against the surface. The memcpy
    // avoids reading a uint16_t through a byte pointer.
    static uint16_t Texel(const Texture* t, int x, int y, int level = 0) {
        const gfx::Surface* s = t->GetSurface();
        uint16_t v;
        std::memcpy(&v, s->Bits(level) + size_t(y) * s->Pitch(level) + size_t(x) * 2, 2);
        return v;
    }

    std::filesystem::path dir_;
};

TEST_F(TextureLoad, SameFileTwiceIsTheSameTextureInFiveSixFive) {
    Write("menus/Back.bmp", Solid(4, 2, 0xFF8040));
    // The request differs from the written name in its letter case and uses a backslash, and must
    // still find menus/Back.bmp.
    RefPtr<Texture> a = Texture::Load("menus\\back.bmp", 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetSurface()->Format(), gfx::SurfaceFormat::R5G6B5);
    // The top bits of each channel are kept: 0xFF gives 0x1F, 0x80 gives 0x20 of six bits and 0x40
    // gives 0x08, together 0xFC08.
    EXPECT_EQ(Texel(a.Get(), 0, 0), uint16_t(0x1F << 11 | (0x80 >> 2) << 5 | (0x40 >> 3)));
    RefPtr<Texture> b = Texture::Load("Back.bmp", 8);  // found through "menus\", flags differ
    EXPECT_EQ(a, b);
    // Just a and b are counted, so whatever remembers the texture between loads adds no reference
    // of its own.
    EXPECT_EQ(a->GetRefCount(), 2);
}

TEST_F(TextureLoad, OversizePicturesAndMissingFilesGiveNothing) {
    // One pixel over in a single direction is enough to refuse a picture; exactly 1024 x 768 is
    // still accepted.
    Write("menus/Wide.bmp", Solid(1025, 1, 0));
    Write("menus/Tall.bmp", Solid(1, 769, 0));
    Write("menus/Full.bmp", Solid(1024, 768, 0));
    EXPECT_EQ(Texture::Load("Wide.bmp", 0), nullptr);
    EXPECT_EQ(Texture::Load("Tall.bmp", 0), nullptr);
    EXPECT_EQ(Texture::Load("Nowhere.bmp", 0), nullptr);
    RefPtr<Texture> full = Texture::Load("Full.bmp", 0);
    EXPECT_TRUE(full);
}

TEST_F(TextureLoad, ColourKeyMakesBlackAndNearBlackTransparent) {
    kit::Image img = Solid(3, 1, 0);
    // Each channel loses its low three bits: 7 >> 3 and 3 >> 3 are both 0, so this pixel counts as
    // black.
    img.pixels[1] = 0xFF070307;  // vanishes in 5-5-5
    img.pixels[2] = 0xFF080000;
    Write("menus/Key.bmp", img);
    RefPtr<Texture> t = Texture::Load("Key.bmp", Texture::kOneBitAlpha);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetSurface()->Format(), gfx::SurfaceFormat::A1R5G5B5);
    EXPECT_EQ(Texel(t.Get(), 0, 0) & 0x8000, 0);
    EXPECT_EQ(Texel(t.Get(), 1, 0) & 0x8000, 0);
    // Red 0x08 >> 3 is 1, which lands in bit 10 as 0x0400; the smallest red that survives the cut
    // is therefore opaque.
    EXPECT_EQ(Texel(t.Get(), 2, 0), 0x8000 | 0x0400);
}

TEST_F(TextureLoad, MaskFileGivesAlphaAndItsAbsenceDropsTheFlag) {
    Write("menus/Cloud.bmp", Solid(2, 1, 0xFFFFFF));
    kit::Image mask = Solid(2, 1, 0);
    mask.pixels[1] = 0xFF80FFFF;  // red 0x80, the rest ignored
    Write("menus/CloudMASK.bmp", mask);
    RefPtr<Texture> t = Texture::Load("Cloud.bmp", Texture::kMaskFile);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetSurface()->Format(), gfx::SurfaceFormat::A4R4G4B4);
    EXPECT_EQ(Texel(t.Get(), 0, 0), 0x0FFF);
    // Alpha is the top four bits of the mask's red: 0x80 >> 4 is 8. The colour stays white even
    // where the alpha is 0.
    EXPECT_EQ(Texel(t.Get(), 1, 0), 0x8FFF);
    Write("menus/Bare.bmp", Solid(2, 1, 0xFFFFFF));
    RefPtr<Texture> bare = Texture::Load("Bare.bmp", Texture::kMaskFile);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetSurface()->Format(), gfx::SurfaceFormat::R5G6B5);
    // The flag is cleared on the texture when no mask is found, so GetLoadFlags tells what was
    // really loaded rather than what was asked.
    EXPECT_EQ(bare->GetLoadFlags() & Texture::kMaskFile, 0u);
}

TEST_F(TextureLoad, MipFilesFillTheChainAndTheirAbsenceDropsIt) {
    Write("menus/Grass.bmp", Solid(4, 4, 0xFF0000));
    // Level 0 is the picture itself, so the file numbers begin at 2 for level 1. The two names are
    // cased differently on purpose: both must be found.
    Write("menus/grass_mip2.bmp", Solid(2, 2, 0x00FF00));
    Write("menus/Grass_MIP3.bmp", Solid(1, 1, 0x0000FF));
    RefPtr<Texture> t = Texture::Load("Grass.bmp", Texture::kMipFiles);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetSurface()->MipCount(), 3);
    EXPECT_EQ(Texel(t.Get(), 0, 0, 0), 0xF800);
    EXPECT_EQ(Texel(t.Get(), 1, 1, 1), 0x07E0);
    EXPECT_EQ(Texel(t.Get(), 0, 0, 2), 0x001F);
    Write("menus/Dirt.bmp", Solid(4, 4, 0xFF0000));
    RefPtr<Texture> d = Texture::Load("Dirt.bmp", Texture::kMipFiles | Texture::kStage1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetSurface()->MipCount(), 1);
    EXPECT_EQ(d->GetLoadFlags() & Texture::kMipFiles, 0u);
    EXPECT_EQ(d->GetSurface()->Desc().texture_stage, 1);
}

TEST_F(TextureLoad, RegionsLeaveTheRestBlackAndTransparent) {
    kit::Image img = Solid(300, 200, 0x00FF00);
    // Column 260 lies 4 to the right of the region's left edge at 256, so it must turn up at texel
    // (4, 10).
    img.pixels[size_t(10) * 300 + 260] = 0xFFFF0000;
    Write("menus/Wide.bmp", img);
    Texture::Rect r{256, 0, -1, -1};  // the rest of the picture: 44 x 200
    RefPtr<Texture> t = Texture::LoadRegion("Wide.bmp", 64, 256, r, Texture::kOneBitAlpha);
    ASSERT_TRUE(t);
    // The name carries the rectangle as it was requested, with -1 left in place rather than
    // resolved to 44 x 200.
    EXPECT_TRUE(t->GetName().str().ends_with("/menus/Wide.bmp Tile(256,0,-1,-1)")) << t->GetName().str();
    EXPECT_EQ(t->GetWidth(), 64);
    EXPECT_EQ(Texel(t.Get(), 4, 10), 0x8000 | 0x7C00);  // the red pixel, opaque
    EXPECT_EQ(Texel(t.Get(), 0, 0), 0x8000 | 0x03E0);
    EXPECT_EQ(Texel(t.Get(), 44, 0), 0);   // beyond the width: black, transparent
    EXPECT_EQ(Texel(t.Get(), 0, 200), 0);  // beyond the height
    // The same region again is the cached texture whatever its size and flags.
    RefPtr<Texture> again = Texture::LoadRegion("Wide.bmp", 8, 8, r, 0);
    EXPECT_EQ(again, t);
}

// A screen closed and opened again builds its tiles from the pixels kept
// when they went; a request in other flags or at another size is built anew.
TEST_F(TextureLoad, ARegionBuiltAgainAfterItWentHasTheSamePixelsInItsOwnFlags) {
    kit::Image img = Solid(4, 2, 0x00FF00);
    img.pixels[1] = 0xFF000000;  // black: transparent under the colour key
    Write("menus/Again.bmp", img);
    const Texture::Rect r{0, 0, 4, 2};
    uint16_t keyed[2];
    {
        // The inner block ends this texture's life before the next request. While it lived, the
        // same region would be answered with it, whatever the flags.
        RefPtr<Texture> t = Texture::LoadRegion("Again.bmp", 4, 2, r, Texture::kOneBitAlpha);
        ASSERT_TRUE(t);
        keyed[0] = Texel(t.Get(), 0, 0);
        keyed[1] = Texel(t.Get(), 1, 0);
    }
    RefPtr<Texture> plain = Texture::LoadRegion("Again.bmp", 4, 2, r, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetLoadFlags(), 0u);
    EXPECT_EQ(Texel(plain.Get(), 0, 0), 0x07E0);  // 5-6-5 green, not the keyed texel
    // Must go before the next request, or that would get this 5-6-5 texture back instead of a new
    // one 8 wide.
    plain.Release();
    RefPtr<Texture> wider = Texture::LoadRegion("Again.bmp", 8, 2, r, Texture::kOneBitAlpha);
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->GetWidth(), 8);
    EXPECT_EQ(Texel(wider.Get(), 0, 0), keyed[0]);
    // The region is 4 wide, so column 4 is the first one of padding: black and transparent.
    EXPECT_EQ(Texel(wider.Get(), 4, 0), 0);
    wider.Release();
    RefPtr<Texture> again = Texture::LoadRegion("Again.bmp", 4, 2, r, Texture::kOneBitAlpha);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetLoadFlags(), unsigned(Texture::kOneBitAlpha));
    EXPECT_EQ(Texel(again.Get(), 0, 0), keyed[0]);
    EXPECT_EQ(Texel(again.Get(), 1, 0), keyed[1]);
    EXPECT_EQ(keyed[1], 0);
}

TEST_F(TextureLoad, FontGlyphsAreWhiteWithAlphaFromRed) {
    kit::Image img = Solid(2, 1, 0x0000FF);
    img.pixels[1] = 0xFFF00000;
    Write("menus/Font.bmp", img);
    // No FontMASK.bmp is written, although the mask flag is set: the alpha comes from the glyph
    // picture's own red. Blue has red 0 and gives 0x0FFF; red 0xF0 gives alpha 15 and 0xFFFF.
    RefPtr<Texture> t = Texture::LoadRegion("Font.bmp", 2, 1, {0, 0, 2, 1}, Texture::kFontGlyph | Texture::kMaskFile);
    ASSERT_TRUE(t);
    EXPECT_EQ(Texel(t.Get(), 0, 0), 0x0FFF);
    EXPECT_EQ(Texel(t.Get(), 1, 0), 0xFFFF);
}

TEST_F(TextureLoad, LowDetailTakesTheLowResolutionFolders) {
    Write("textures/Sky/Sky7.bmp", Solid(2, 2, 0xFFFFFF));
    Write("textureslr/Sky/Sky7.bmp", Solid(1, 1, 0xFFFFFF));
    RefPtr<Texture> hi = Texture::Load("Sky7.bmp", 0);
    ASSERT_TRUE(hi);
    EXPECT_EQ(hi->GetWidth(), 2);
    Texture::SetHighDetailTextures(false);
    // hi is still alive here, yet the same name must now give the 1 x 1 picture: the two folders'
    // textures are kept apart.
    RefPtr<Texture> lo = Texture::Load("Sky7.bmp", 0);
    ASSERT_TRUE(lo);
    EXPECT_EQ(lo->GetWidth(), 1);
    Texture::SetHighDetailTextures(true);
}

TEST_F(TextureLoad, ImageSizesAreRememberedAndPlainSurfacesAreNoTextures) {
    Write("menus/Logo.bmp", Solid(300, 20, 0));
    int w = 0, h = 0;
    ASSERT_TRUE(Texture::GetImageSize("Logo.bmp", &w, &h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 20);
    // With the file gone the answer must be false, even though its size was asked for successfully
    // a moment ago.
    std::filesystem::remove(dir_ / "menus/Logo.bmp");
    EXPECT_FALSE(Texture::GetImageSize("Logo.bmp", &w, &h));  // no longer found at all
    EXPECT_FALSE(Texture::GetImageSize("Missing.bmp", &w, &h));
    Write("menus/Plain.bmp", Solid(2, 2, 0));
    RefPtr<Texture> p = Texture::Load("Plain.bmp", Texture::kPlain);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->GetSurface()->Desc().texture);
}

}  // namespace
