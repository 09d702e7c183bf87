// Screen pictures: the tiles of bitmaps and screen images, their geometry,
// and pictures that must be refused.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "platform/kit/engine.h"
#include "ui_support.h"
#include "util/bitmap.h"
#include "util/refptr.h"
#include "world/screen_image.h"
#include "world/texture_manager.h"

namespace {

using HG_Util::Bitmap;

// Each test writes its pictures under menus/ in its own folder and loads them by bare name. The
// order of the members matters: kit_ is built before manager_ and destroyed after it.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = uitest::CaseFolder("ui_picture");
        manager_.SetDevice(kit::EngineDevice());
        ScreenImageClass::SetTextureManager(&manager_);
    }
    // The pointer is static and outlives the fixture, so it is cleared before manager_ is
    // destroyed and would dangle.
    void TearDown() override { ScreenImageClass::SetTextureManager(nullptr); }
    // A BMP whose header says more than its bytes hold.
    void WriteLyingBmp(const std::string& name) {
        std::vector<uint8_t> bytes = kit::WriteBmp24(uitest::Solid(16, 16, 0xFF0000));
        // The height is little-endian from byte 22: 0x00, 0x10 reads as 0x1000, while the pixels
        // that follow are still 16 rows of 48 bytes.
        bytes[22] = 0x00, bytes[23] = 0x10;  // height 4096
        std::ofstream(dir_ / "menus" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    uitest::HeadlessKit kit_;
    TextureManager manager_;
    std::filesystem::path dir_;
};

TEST_F(PictureTest, BitmapTilesArePowersOfTwoAtTheEdges) {
    uitest::WriteBmp(dir_ / "menus/Wide.bmp", uitest::Solid(300, 200, 0x336699));
    RefPtr<Bitmap> b = new Bitmap("Wide.bmp", 0);
    ASSERT_TRUE(b->IsLoaded());
    // The width of 300 is cut at 256, leaving an edge tile of 44. Textures round up to a power of
    // two: 44 becomes 64, and the height of 200 becomes 256.
    ASSERT_EQ(b->TileCount(), 2);
    EXPECT_EQ(b->GetTile(0).source, (HG_Util::Rect{0, 0, 256, 200}));
    EXPECT_EQ(b->GetTile(0).texture_width, 256);
    EXPECT_EQ(b->GetTile(0).texture_height, 256);
    EXPECT_EQ(b->GetTile(1).source, (HG_Util::Rect{256, 0, 300, 200}));
    EXPECT_EQ(b->GetTile(1).texture_width, 64);
    ASSERT_TRUE(b->GetTile(1).texture);
    EXPECT_EQ(b->GetTile(1).texture->GetLoadFlags() & HG_Util::Texture::kStored, HG_Util::Texture::kStored);
    RefPtr<Bitmap> again = new Bitmap("Wide.bmp", 0);
    EXPECT_EQ(again->GetTile(1).texture, b->GetTile(1).texture);  // shared through the texture cache
}

TEST_F(PictureTest, TheImageRectangleChoosesTheTilesDrawn) {
    uitest::WriteBmp(dir_ / "menus/Half.bmp", uitest::Solid(512, 256, 0x00FF00));
    RefPtr<Bitmap> b = new Bitmap("Half.bmp", 0);
    // The right half of the picture is exactly tile 1, so tile 0 is left out and tile 1 fills the
    // whole 100 pixel destination, its u1 reaching 1.
    b->image = {256, 0, 512, 256};
    b->dest = {0, 0, 100, 100};
    b->dirty = 1;
    b->Draw(0);
    EXPECT_FALSE(b->GetTile(0).visible);
    ASSERT_TRUE(b->GetTile(1).visible);
    EXPECT_FLOAT_EQ(b->GetTile(1).x0, 0.0f);
    EXPECT_FLOAT_EQ(b->GetTile(1).x1, 100.0f);
    EXPECT_FLOAT_EQ(b->GetTile(1).u1, 1.0f);
    EXPECT_EQ(b->dirty, 0);
}

TEST_F(PictureTest, MissingAndLyingPicturesDrawNothing) {
    WriteLyingBmp("Lying.bmp");
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second finds the remembered size
        RefPtr<Bitmap> lying = new Bitmap("Lying.bmp", 0);
        EXPECT_FALSE(lying->IsLoaded());
        EXPECT_FALSE(lying->Draw(0));
    }
    RefPtr<Bitmap> missing = new Bitmap("Nowhere.bmp", 0);
    EXPECT_FALSE(missing->Draw(0));
    ScreenImageClass image;
    EXPECT_FALSE(image.Load("Lying.bmp", 8));
    EXPECT_FALSE(image.Load("Nowhere.bmp", 8));
    // Nothing is loaded at this point; the call passes by returning without a crash.
    image.Render(0);
}

TEST_F(PictureTest, QuadColoursAreClampedBeforePacking) {
    // Alpha is the top byte, then red, green and blue. 0.5 * 255 is 127.5, cut down to 127, or
    // 0x7F.
    EXPECT_EQ(HG_Util::PackQuadColor(0.5f, 255, 0, 0), 0x7FFF0000u);
    EXPECT_EQ(HG_Util::PackQuadColor(2.0f, 300, -4, 12), 0xFFFF000Cu);
    // 0.0f / 0.0f is NaN, which fails every ordered comparison, so a plain clamp could let it
    // through; it must pack as alpha 0.
    EXPECT_EQ(HG_Util::PackQuadColor(0.0f / 0.0f, 1, 2, 3), 0x00010203u);
}

TEST_F(PictureTest, ScreenImageTiles) {
    struct Case {
        int w, h;
        std::vector<std::array<int, 4>> tiles;  // used w, h, texture w, h
    };
    const Case cases[] = {
        {22, 44, {{22, 44, 32, 64}}},
        {256, 256, {{256, 256, 256, 256}}},
        {300, 100, {{256, 100, 256, 128}, {44, 100, 64, 128}}},
        {1024, 768, std::vector<std::array<int, 4>>(12, {256, 256, 256, 256})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // Every case reuses this file name with another size, so a round must leave no texture
        // behind; the count after Unload checks that.
        uitest::WriteBmp(dir_ / "menus/Tiles.bmp", uitest::Solid(c.w, c.h, 0x808080));
        ScreenImageClass image;
        ASSERT_TRUE(image.Load("Tiles.bmp", 8));
        ASSERT_EQ(image.TileCount(), int(c.tiles.size()));
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            const ScreenImageClass::Tile& t = image.GetTile(int(i));
            EXPECT_EQ(int(t.w), c.tiles[i][0]);
            EXPECT_EQ(int(t.h), c.tiles[i][1]);
            EXPECT_EQ(t.texture_width, c.tiles[i][2]);
            EXPECT_EQ(t.texture_height, c.tiles[i][3]);
            ASSERT_TRUE(t.texture);
        }
        image.Render(0);
        // The used part of the first tile over its texture width: 22 / 32 = 0.6875 for the
        // smallest picture, 256 / 256 = 1 for the wide ones.
        EXPECT_FLOAT_EQ(image.GetTile(0).u1, std::min(c.w, 256) / float(c.tiles[0][2]));
        image.Unload();
        EXPECT_EQ(manager_.TextureCount(), 0);
    }
    // More than twelve tiles does not fit the table: refused.
    uitest::WriteBmp(dir_ / "menus/Huge.bmp", uitest::Solid(1280, 768, 0));
    // 1280 x 768 needs 5 columns by 3 rows, 15 tiles. The refused load must also leave no texture
    // in the manager.
    ScreenImageClass huge;
    EXPECT_FALSE(huge.Load("Huge.bmp", 8));
    EXPECT_EQ(manager_.TextureCount(), 0);
}

}  // namespace
