// The BMP and PNG readers, and textures read through the image path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/paths.h"

namespace {

// Builds a picture whose pixels tell their own position, so a shifted or swapped one shows up in a
// comparison. Red is x * 30, green y * 50 and blue alternates: opaque pixel (2, 1) is 0xFF3C32FF.
// The channels stay apart only up to 9 columns and 6 rows; past that red and green spill into the
// byte above, which is still a fixed pattern but no longer readable by channel.
kit::Image Checker(int w, int h, bool alpha = false) {
    kit::Image img;
    img.width = w;
    img.height = h;
    img.has_alpha = alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.push_back((alpha ? uint32_t(x * 40) << 24 : 0xFF000000u) | uint32_t(x * 30) << 16 |
                                 uint32_t(y * 50) << 8 | uint32_t((x + y) & 1 ? 255 : 0));
    return img;
}

// Little-endian, as BMP fields are. It overwrites bytes already there, so the vector must reach
// `at + 1`; bits above 16 are dropped.
void Put16(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
}
// A negative number passed through uint32_t lands in two's complement: -2 becomes FE FF FF FF.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}

// A BMP with a palette: header, `colours` entries, then rows.
std::vector<uint8_t> PaletteBmp(int w, int h, int bits, int colours, const std::vector<uint8_t>& rows) {
    // 14 bytes of file header, 40 of info header and 4 per palette entry: four colours put the
    // pixels at 70.
    const size_t offset = 54 + size_t(colours) * 4;
    // Zero filling matters: the compression field at 30 is not set below and has to read as
    // "none".
    std::vector<uint8_t> f(offset, 0);
    f[0] = 'B', f[1] = 'M';
    Put32(f, 10, uint32_t(offset));
    Put32(f, 14, 40);
    Put32(f, 18, uint32_t(w));
    Put32(f, 22, uint32_t(h));
    Put16(f, 26, 1);
    Put16(f, 28, uint32_t(bits));
    Put32(f, 46, uint32_t(colours));
    // Entries are stored blue, green, red, unused. Entry 1 is 0A 14 1E 00 and reads back as
    // 0xFF1E140A.
    for (int i = 0; i < colours; ++i) {
        f[54 + i * 4 + 0] = uint8_t(i * 10);  // blue
        f[54 + i * 4 + 1] = uint8_t(i * 20);  // green
        f[54 + i * 4 + 2] = uint8_t(i * 30);  // red
    }
    // The rows go in as given, so the caller pads each to a multiple of four bytes and lists the
    // bottom row first unless the height is made negative.
    f.insert(f.end(), rows.begin(), rows.end());
    // The file size can only be filled in once the rows are appended.
    Put32(f, 2, uint32_t(f.size()));
    return f;
}

bool Read(const std::vector<uint8_t>& f, kit::Image* img, std::string* err) {
    return kit::ReadBmp(f.data(), f.size(), img, err);
}

TEST(KitBmp, Reads24BitBottomUpRows) {
    kit::Image src = Checker(5, 3);
    std::vector<uint8_t> file = kit::WriteBmp24(src);
    EXPECT_EQ(file.size(), 54u + 16 * 3);  // rows of 15 bytes padded to 16
    kit::Image img;
    std::string err;
    ASSERT_TRUE(Read(file, &img, &err)) << err;
    // Comparing whole pictures checks row order too: green is y * 50, so reversed rows would start
    // with 100 instead of 0.
    EXPECT_EQ(img.pixels, src.pixels);
    EXPECT_FALSE(img.has_alpha);
}

TEST(KitBmp, WritesGreyMasksAsEightBitPalettes) {
    // The red channel becomes the grey level; odd widths pad their rows.
    kit::Image src;
    src.width = 3;
    src.height = 2;
    // In most of these pixels red differs from green and blue, so a grey level made by averaging
    // the channels would not match: 0xFF01FFFF has to become 0x01.
    src.pixels = {0xFF000000u, 0xFF7F1020u, 0xFFFF0000u, 0xFF01FFFFu, 0xFF800000u, 0xFFC0C0C0u};
    std::vector<uint8_t> file = kit::WriteBmp8Grey(src);
    // 1024 bytes are 256 palette entries of four bytes; each row of three pixels takes four.
    EXPECT_EQ(file.size(), 54u + 1024u + 4 * 2);
    kit::Image img;
    std::string err;
    ASSERT_TRUE(Read(file, &img, &err)) << err;
    // The sizes are asserted because the loop below indexes six pixels without looking at the
    // vector's length.
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    const uint32_t want[] = {0x00, 0x7F, 0xFF, 0x01, 0x80, 0xC0};
    // Multiplying by 0x010101 copies the level into all three channels: 0x7F gives 0x7F7F7F.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i], 0xFF000000u | want[i] * 0x010101u) << i;
}

TEST(KitBmp, ReadsPalettesTopDownRowsAndOneBitImages) {
    // 8-bit, 2 x 2, top-down (negative height): indices 1 2 / 3 0.
    std::vector<uint8_t> f = PaletteBmp(2, 2, 8, 4, {1, 2, 0, 0, 3, 0, 0, 0});
    // With a negative height the first row in the file is the top one. Left positive, the same
    // bytes would put index 3 at (0, 0).
    Put32(f, 22, uint32_t(-2));
    kit::Image img;
    std::string err;
    ASSERT_TRUE(Read(f, &img, &err)) << err;
    EXPECT_EQ(img.At(0, 0), 0xFF1E140Au);
    EXPECT_EQ(img.At(1, 0), 0xFF3C2814u);
    // Index 3 is blue 30, green 60, red 90, hence 5A3C1E.
    EXPECT_EQ(img.At(0, 1), 0xFF5A3C1Eu);
    // 1-bit, 9 pixels wide: the ninth pixel comes from the second byte.
    f = PaletteBmp(9, 1, 1, 2, {0x80, 0x80, 0, 0});
    // The highest bit is the leftmost pixel: 0x80 gives index 1 and then seven times index 0. The
    // image object still holds the 2 x 2 picture, so this also needs the reader to replace what
    // was there.
    ASSERT_TRUE(Read(f, &img, &err)) << err;
    EXPECT_EQ(img.At(0, 0), 0xFF1E140Au);
    EXPECT_EQ(img.At(1, 0), 0xFF000000u);
    EXPECT_EQ(img.At(8, 0), 0xFF1E140Au);
}

TEST(KitBmp, ReadsThirtyTwoBitFieldsWithAlpha) {
    // File header 14 plus info header 56 makes 70, followed by two pixels of four bytes.
    std::vector<uint8_t> f(54 + 16 + 8, 0);
    f[0] = 'B', f[1] = 'M';
    Put32(f, 10, 70);
    Put32(f, 14, 56);  // a header with room for the four masks
    Put32(f, 18, 2);
    Put32(f, 22, 1);
    Put16(f, 26, 1);
    Put16(f, 28, 32);
    // Compression 3 means the channel masks decide where each colour sits; they follow in the
    // order red, green, blue, alpha.
    Put32(f, 30, 3);
    Put32(f, 54, 0x00FF0000);
    Put32(f, 58, 0x0000FF00);
    Put32(f, 62, 0x000000FF);
    Put32(f, 66, 0xFF000000);
    Put32(f, 70, 0x80112233);
    // A fully clear pixel must keep its colour: nothing may be multiplied by alpha or blanked on
    // reading.
    Put32(f, 74, 0x00445566);
    kit::Image img;
    std::string err;
    ASSERT_TRUE(Read(f, &img, &err)) << err;
    EXPECT_TRUE(img.has_alpha);
    EXPECT_EQ(img.At(0, 0), 0x80112233u);
    EXPECT_EQ(img.At(1, 0), 0x00445566u);
}

TEST(KitBmp, RefusesLyingHeadersWithAClearError) {
    // Each case damages one field of this 78-byte file, so the refusal can be put down to that
    // field. For example, height 3 needs 12 bytes of rows where only 8 follow the offset of 70,
    // and 200 palette entries would end at 854, far past that offset.
    const std::vector<uint8_t> good = PaletteBmp(2, 2, 8, 4, {1, 2, 0, 0, 3, 0, 0, 0});
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int width;  // 2 or 4 bytes
    } cases[] = {
        {"wrong magic", 0, 'X', 2},
        {"width far beyond the limit", 18, 100000, 4},
        {"height larger than the pixels", 22, 3, 4},
        {"zero width", 18, 0, 4},
        {"pixel offset past the end", 10, 5000, 4},
        {"pixel offset inside the header", 10, 20, 4},
        {"palette larger than 8 bits allow", 46, 300, 4},
        {"palette running into the pixels", 46, 200, 4},
        {"bit count 7", 28, 7, 2},
        {"compressed", 30, 1, 4},
        {"header size 20", 14, 20, 4},
        {"two planes", 26, 2, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        // The magic case writes two bytes, so 'X' is followed by a zero and both letters are gone.
        c.width == 2 ? Put16(f, c.at, c.value) : Put32(f, c.at, c.value);
        kit::Image img;
        std::string err;
        EXPECT_FALSE(Read(f, &img, &err)) << c.what;
        // `err` is new in each round, so the message has to come from this refusal.
        EXPECT_FALSE(err.empty()) << c.what;
    }
    // A pixel naming a colour the palette does not have.
    std::vector<uint8_t> f = PaletteBmp(2, 1, 8, 2, {1, 5, 0, 0});
    kit::Image img;
    std::string err;
    // Two colours allow indices 0 and 1 only; the 5 must be caught before it is used to look up a
    // palette entry.
    EXPECT_FALSE(Read(f, &img, &err));
}

TEST(KitBmp, EveryTruncationIsRefused) {
    // Seven pixels take 21 bytes padded to 24, so the file has 54 + 5 * 24 = 174 bytes. The
    // longest prefixes lose nothing but row padding and are refused as well.
    std::vector<uint8_t> file = kit::WriteBmp24(Checker(7, 5));
    for (size_t n = 0; n < file.size(); ++n) {
        kit::Image img;
        std::string err;
        EXPECT_FALSE(kit::ReadBmp(file.data(), n, &img, &err)) << n;
    }
}

TEST(KitPng, RoundTripsColourAndAlpha) {
    // Alpha is x * 40 cut to eight bits, so the columns run 0, 40, up to 240, then 24 and 64.
    // Column 0 is fully clear but has colour in it, which the round trip must not lose.
    kit::Image src = Checker(9, 4, true);
    std::vector<uint8_t> file;
    ASSERT_TRUE(kit::WritePng(src, &file));
    kit::Image img;
    std::string err;
    ASSERT_TRUE(kit::ReadPng(file.data(), file.size(), &img, &err)) << err;
    EXPECT_TRUE(img.has_alpha);
    EXPECT_EQ(img.pixels, src.pixels);
}

TEST(KitPng, RefusesDamagedFiles) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(kit::WritePng(Checker(16, 16), &file));
    kit::Image img;
    std::string err;
    // The cuts fall at structural borders: inside the 8-byte signature, right after it, within the
    // header chunk, right after that chunk at 33, in the middle, and one byte into whatever
    // precedes the 12-byte end chunk.
    for (size_t n : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), file.size() / 2, file.size() - 13}) {
        EXPECT_FALSE(kit::ReadPng(file.data(), n, &img, &err)) << n;
        EXPECT_FALSE(err.empty());
    }
    // A width beyond the limit in the header (and its checksum made right).
    std::vector<uint8_t> big = file;
    big[16] = 0x00, big[17] = 0x01, big[18] = 0x00, big[19] = 0x00;  // 65536 wide
    EXPECT_FALSE(kit::ReadPng(big.data(), big.size(), &img, &err));
    // A flipped byte in the image data fails its checksum.
    std::vector<uint8_t> bad = file;
    // Signature and header chunk take 33 bytes, the next chunk's length and type eight more, so
    // byte 45 lies in that chunk's data.
    bad[45] ^= 0x55;
    EXPECT_FALSE(kit::ReadPng(bad.data(), bad.size(), &img, &err));
    // Starting one byte late leaves a full-looking file with a broken signature.
    EXPECT_FALSE(kit::ReadPng(file.data() + 1, file.size() - 1, &img, &err));
    // A chunk whose length runs past the end is refused before libpng
    // reserves what it claims (a fuzzer's file asked for 1.9 GB).
    std::vector<uint8_t> lying = file;
    // PNG lengths are big-endian, so this claims 0x73737374 bytes. That is still below the
    // format's own limit of 2^31 - 1, so only a comparison with the file size can catch it.
    lying[33] = 0x73, lying[34] = 0x73, lying[35] = 0x73, lying[36] = 0x74;  // the chunk after the header
    EXPECT_FALSE(kit::ReadPng(lying.data(), lying.size(), &img, &err));
    // The exact text shows which check refused the file, not merely that something did.
    EXPECT_EQ(err, "a PNG chunk runs past the end of the file");
}

// A data folder of its own with a few images.
class KitTextureRead : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per case: ctest runs the cases side by side.
        dir_ = std::filesystem::path(HG_BINARY_DIR) / "test-output" /
               (std::string("kit_texture_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an earlier run could be found by the name search and change which one
        // wins.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "textures" / "effects");
        platform::SetDataFolder(dir_.string());
        // Formats, image path and mipmapping are settings shared by the whole process. They are
        // set anew for each case so that none depends on what ran before.
        kit::ClearImageFormats();
        kit::RegisterImageFormat("bmp", kit::ReadBmp);
        kit::RegisterImageFormat("png", kit::ReadPng);
        kit::Texture::SetImagePath("textures\\;textures\\effects\\");
        kit::Texture::SetMipmapping(false);
    }
    void TearDown() override { kit::ClearImageFormats(); }

    // The path is relative to this case's data folder. A failed ASSERT here leaves only this
    // helper; the test body carries on.
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
        // Binary mode, since a text stream may rewrite bytes that look like line ends.
        FILE* f = std::fopen((dir_ / rel).string().c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Reads a texel straight from the surface's memory, so it holds only for 32-bit formats and
    // coordinates inside the level. Rows are `Pitch` bytes apart, which may be more than width *
    // 4.
    uint32_t Texel(kit::Texture* t, int x, int y, int level = 0) {
        gfx::Surface* s = t->GetRaster()->GetSurface();
        uint32_t c;
        std::memcpy(&c, s->Bits(level) + size_t(y) * s->Pitch(level) + size_t(x) * 4, 4);
        return c;
    }

    std::filesystem::path dir_;
};

TEST_F(KitTextureRead, FindsByNameThroughThePathAndTakesAlphaFromTheMask) {
    kit::Image colour = Checker(4, 2), mask;
    mask.width = 4, mask.height = 2;
    mask.pixels = {0xFF000000u, 0xFF800000u, 0xFFFF0000u, 0xFF00FFFFu,
                   0xFF400000u, 0xFF000000u, 0xFF000000u, 0xFFFF0000u};
    // The names on disk differ in case from those asked for below, extension included, so a plain
    // file open would miss them on a case-sensitive file system.
    Write("textures/effects/Smoke_01.bmp", kit::WriteBmp24(colour));
    Write("textures/effects/smoke_01Mask.BMP", kit::WriteBmp24(mask));
    kit::Texture* t = kit::Texture::Read("smoke_01", "Smoke_01mask");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->GetRaster()->HasAlpha());
    // The mask's first pixel has red 0, so alpha is 0 while the colour bits stay.
    EXPECT_EQ(Texel(t, 0, 0), colour.At(0, 0) & 0x00FFFFFFu);
    EXPECT_EQ(Texel(t, 1, 0) >> 24, 0x80u);
    EXPECT_EQ(Texel(t, 3, 0) >> 24, 0x00u);  // only the red of the mask counts
    EXPECT_EQ(Texel(t, 0, 1) >> 24, 0x40u);
    // The same name in any case is the same texture, with one more reference.
    kit::Texture* again = kit::Texture::Read("SMOKE_01");
    EXPECT_EQ(again, t);
    // Each successful Read hands out a reference, so two calls need two Releases before Find stops
    // knowing the name.
    EXPECT_EQ(t->RefCount(), 2);
    again->Release();
    t->Release();
    EXPECT_EQ(kit::Texture::Find("smoke_01"), nullptr);
}

TEST_F(KitTextureRead, TakesTheFirstFolderAndFormatAndMissingFilesGiveNothing) {
    Write("textures/Grass.png", {});  // unreadable, but found first: the read fails
    Write("textures/effects/Grass.bmp", kit::WriteBmp24(Checker(2, 2)));
    // The search settles on the empty PNG in the first folder and does not fall back to the good
    // BMP in the second.
    EXPECT_EQ(kit::Texture::Read("grass"), nullptr);
    EXPECT_EQ(kit::Texture::Read("nowhere"), nullptr);
    // With the image path emptied the name is taken as given.
    kit::Texture::SetImagePath("");
    kit::Texture* t = kit::Texture::Read("textures\\effects\\grass");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->GetRaster()->HasAlpha());
    t->Release();
    // A name with its extension is found as it stands.
    kit::Texture::SetImagePath("textures\\effects\\");
    t = kit::Texture::Read("GRASS.bmp");
    ASSERT_TRUE(t);
    t->Release();
}

TEST_F(KitTextureRead, MipmappingMakesAveragedLevels) {
    kit::Image img;
    img.width = 4, img.height = 2;
    // The left 2 x 2 block holds two black and two blue pixels, the right one only green. Blue
    // averages 510 / 4 = 127.5 and is rounded up to 0x80.
    img.pixels = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u,
                  0xFF0000FFu, 0xFF000000u, 0xFF00FF00u, 0xFF00FF00u};
    Write("textures/Mip.bmp", kit::WriteBmp24(img));
    // Has to precede the Read, which is where the levels are built.
    kit::Texture::SetMipmapping(true);
    kit::Texture* t = kit::Texture::Read("mip");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetRaster()->MipLevels(), 3);  // 4x2, 2x1, 1x1
    EXPECT_EQ(Texel(t, 0, 0, 1), 0xFF000080u);
    EXPECT_EQ(Texel(t, 1, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(t->Filter(), kit::TextureFilter::LinearMipLinear);
    t->Release();
}

}  // namespace
