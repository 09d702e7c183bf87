// The environment's texture manager: sharing by name, the search paths and
// their levels, BMP rows and sizes, the load flags, mip companions, pixel
// arrays and stored 16-bit textures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "../util/test_support.h"
#include "platform/gfx/device.h"
#include "platform/kit/image.h"
#include "platform/kit/texture.h"
#include "world/env_stream.h"
#include "world/texture_manager.h"

namespace {

using utiltest::DebugCapture;

// Runs the texture manager against BMP files written to a scratch folder and a null device, then
// reads the stored 16-bit texels back from the surfaces. SetUp points the data folder at the
// scratch folder before it builds the manager, so relative names resolve there. A test writes its
// pictures, loads them by name, compares texels, counts and log text, and releases what it loaded.
// The manager gets a plain pointer to the device, which the fixture owns and keeps alive until the
// manager is gone.
class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = utiltest::ScratchDir();
        old_data_ = platform::DataFolder();
        platform::SetDataFolder(dir_);
        device_ = gfx::Device::CreateNull(64, 64);
        manager_ = std::make_unique<TextureManager>();
        manager_->SetDevice(device_.get());
    }
    // The manager goes first, while the device still exists and the data folder is still the
    // test's own; the old folder is then put back for later tests.
    void TearDown() override {
        manager_.reset();
        platform::SetDataFolder(old_data_);
    }

    // A BMP of one colour (0xRRGGBB) at a path below the data folder.
    void Bmp(const std::string& rel, int w, int h, uint32_t rgb) {
        kit::Image img;
        img.width = w, img.height = h;
        img.pixels.assign(size_t(w) * h, 0xFF000000u | rgb);
        WriteBmp(rel, img);
    }
    void WriteBmp(const std::string& rel, const kit::Image& img) {
        std::filesystem::path p = std::filesystem::path(dir_) / rel;
        // Names such as textures/Sky/cloud.bmp need their folders made before the file can be
        // written.
        std::filesystem::create_directories(p.parent_path());
        std::vector<uint8_t> bytes = kit::WriteBmp24(img);
        utiltest::WriteFile(p.string(), std::string(bytes.begin(), bytes.end()));
    }
    // Reads one 16-bit texel of a mip level. Rows are stepped by the surface's pitch in bytes,
    // which may exceed width x 2, and memcpy avoids reading through a pointer that may be
    // misaligned.
    static uint16_t Texel(const TextureRecord* t, int x, int y, int level = 0) {
        uint16_t v;
        std::memcpy(&v, t->surface->Bits(level) + size_t(y) * t->surface->Pitch(level) + size_t(x) * 2, 2);
        return v;
    }

    std::string dir_, old_data_;
    std::unique_ptr<gfx::Device> device_;
    std::unique_ptr<TextureManager> manager_;
};

TEST_F(TextureManagerTest, SameNameIsSharedAndFreedByTheLastRelease) {
    Bmp("textures/grass.bmp", 4, 4, 0x00FF00);
    TextureRecord* a = manager_->Load("grass.bmp", nullptr, 0, nullptr);
    ASSERT_NE(a, nullptr);
    // The name is matched without regard to case, so this returns the first record and raises its
    // count instead of loading again.
    TextureRecord* b = manager_->Load("GRASS.BMP", nullptr, 0, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->ref_count, 2);
    EXPECT_EQ(manager_->TextureCount(), 1);
    // Two references still cost one texture: 16 texels of 2 bytes, 32 in all.
    EXPECT_EQ(manager_->TextureBytes(), 4 * 4 * 2);
    // Always-new loads a second record.
    TextureRecord* c = manager_->Load("grass.bmp", nullptr, TextureManager::kAlwaysNew, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(manager_->First(), c);  // newest first
    EXPECT_TRUE(manager_->Release(c));
    // a and b are the same record with two references, so this release lowers the count and the
    // record stays until b is released.
    EXPECT_TRUE(manager_->Release(a));
    EXPECT_EQ(manager_->TextureCount(), 1);
    EXPECT_TRUE(manager_->Release(b));
    EXPECT_EQ(manager_->TextureCount(), 0);
    EXPECT_EQ(manager_->TextureBytes(), 0);
    EXPECT_EQ(manager_->First(), nullptr);
    EXPECT_FALSE(manager_->Release(nullptr));
}

TEST_F(TextureManagerTest, SearchPathsFollowTheDetailLevel) {
    Bmp("textures/Sky/cloud.bmp", 2, 2, 0xFF0000);
    Bmp("textureslr/Sky/cloud.bmp", 2, 2, 0x0000FF);
    // Loaded as always new because the first record is still held when the name is loaded again
    // below; sharing would return the red texture and hide the change of path.
    TextureRecord* hi = manager_->Load("cloud.bmp", nullptr, TextureManager::kAlwaysNew, nullptr);
    ASSERT_NE(hi, nullptr);
    EXPECT_EQ(Texel(hi, 0, 0), 0xF800);
    // The search paths are static and not part of a manager, so the new level applies at once to
    // the manager already built. Textures already loaded keep their pixels.
    TextureManager::SetTextureSearchPaths(0);
    TextureRecord* lo = manager_->Load("cloud.bmp", nullptr, TextureManager::kAlwaysNew, nullptr);
    ASSERT_NE(lo, nullptr);
    EXPECT_EQ(Texel(lo, 0, 0), 0x001F);
    // Level 0 swaps textures for textureslr in every folder but menus, which keeps its name.
    EXPECT_EQ(kit::Texture::ImagePath(),
              "textureslr\\;textureslr\\effects\\;menus\\;textureslr\\buildings\\;textureslr\\Interface\\;"
              "textureslr\\Models\\;textureslr\\Sky\\;textureslr\\Trees\\;");
    // The file is handed over open, and the caller must close it.
    FILE* f = TextureManager::OpenOnSearchPaths("cloud.bmp");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    EXPECT_EQ(TextureManager::OpenOnSearchPaths("nowhere.bmp"), nullptr);
    // Puts level 1 back, since the paths would otherwise stay low for tests that run later in the
    // same process.
    TextureManager::SetTextureSearchPaths(1);
    EXPECT_EQ(TextureManager::SearchPath(0), "textures\\");
    EXPECT_EQ(TextureManager::SearchPath(8), "");
    EXPECT_EQ(TextureManager::SearchPathCount(), 9);
    manager_->Release(hi);
    manager_->Release(lo);
}

TEST_F(TextureManagerTest, BmpRowsWithPaddingAndLargeImagesDecode) {
    // 1 x 1: three colour bytes and one byte of padding per row.
    Bmp("textures/dot.bmp", 1, 1, 0xFFFFFF);
    TextureRecord* dot = manager_->Load("dot.bmp", nullptr, 0, nullptr);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(Texel(dot, 0, 0), 0xFFFF);
    // 129 x 10 with a marked top-left and bottom-right corner.
    kit::Image img;
    // A row takes 129 x 3 = 387 bytes and one byte of padding. If the padding were missed, rows
    // would slip sideways; if the row order were wrong, the marked corners would move.
    img.width = 129, img.height = 10;
    img.pixels.assign(size_t(129) * 10, 0xFF000000u);
    img.pixels[0] = 0xFFFF0000u;
    img.pixels.back() = 0xFF00FF00u;
    WriteBmp("textures/wide.bmp", img);
    TextureRecord* wide = manager_->Load("wide.bmp", nullptr, 0, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width, 129);
    EXPECT_EQ(wide->height, 10);
    EXPECT_EQ(Texel(wide, 0, 0), 0xF800);
    // The last pixel, green in 5-6-5 bits: all six green bits set from bit 5 up give 0x07E0.
    EXPECT_EQ(Texel(wide, 128, 9), 0x07E0);
    EXPECT_EQ(Texel(wide, 1, 0), 0x0000);
    EXPECT_EQ(wide->red_bits, 5);
    EXPECT_EQ(wide->red_shift, 11);
    EXPECT_EQ(wide->green_bits, 6);
    manager_->Release(dot);
    manager_->Release(wide);
}

TEST_F(TextureManagerTest, AlphaFlagsChooseTheFormatAndTheAlpha) {
    kit::Image img;
    img.width = 3, img.height = 1;
    // Black, a near black that vanishes in 5 bits, and a red of 128.
    img.pixels = {0xFF000000u, 0xFF030303u, 0xFF800000u};
    WriteBmp("textures/keyed.bmp", img);
    TextureRecord* keyed = manager_->Load("keyed.bmp", nullptr, TextureManager::kOneBitAlpha, nullptr);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->surface->Format(), gfx::SurfaceFormat::A1R5G5B5);
    // Alpha is decided after the colour is cut to 5 bits: 0x03 >> 3 is 0, so the near black
    // becomes black and transparent like the true black.
    EXPECT_EQ(Texel(keyed, 0, 0), 0x0000);
    EXPECT_EQ(Texel(keyed, 1, 0), 0x0000);
    // Red 128 >> 3 = 16, and 16 << 10 = 0x4000; the colour is not black, so the alpha bit 0x8000
    // is set.
    EXPECT_EQ(Texel(keyed, 2, 0), 0x8000 | 0x4000);
    // The keyed record of the same name is still held in another format, so always-new is needed
    // to get a surface with four alpha bits.
    TextureRecord* glyph = manager_->Load("keyed.bmp", nullptr,
                                          TextureManager::kAlpha | TextureManager::kAlphaFromRed |
                                              TextureManager::kAlwaysNew,
                                          nullptr);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->surface->Format(), gfx::SurfaceFormat::A4R4G4B4);
    EXPECT_EQ(Texel(glyph, 0, 0), 0x0FFF);  // white, alpha 0
    // 128 >> 4 = 8 goes to the top four bits as alpha, while the colour bits are all set to white.
    EXPECT_EQ(Texel(glyph, 2, 0), 0x8FFF);  // alpha from the red 128
    EXPECT_EQ(glyph->flags & TextureManager::kAlwaysNew, TextureManager::kAlwaysNew);
    manager_->Release(keyed);
    manager_->Release(glyph);
}

TEST_F(TextureManagerTest, MipCompanionsFillTheLevels) {
    // A companion's number is one more than its level: _MIP2 fills level 1 and _MIP3 level 2, each
    // half the size of the level before. Three colours tell which file filled which level.
    Bmp("textures/detail.bmp", 8, 8, 0xFF0000);
    Bmp("textures/detail_MIP2.bmp", 4, 4, 0x00FF00);
    Bmp("textures/detail_MIP3.bmp", 2, 2, 0x0000FF);
    TextureRecord* t = manager_->Load("detail.bmp", nullptr, TextureManager::kMipFiles | TextureManager::kStage1,
                                      nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->surface->MipCount(), 3);
    EXPECT_EQ(t->surface->Desc().texture_stage, 1);
    EXPECT_EQ(Texel(t, 0, 0, 0), 0xF800);
    // The far corner of the 4 x 4 level is read, which also shows that the level's own pitch and
    // size are right.
    EXPECT_EQ(Texel(t, 3, 3, 1), 0x07E0);
    EXPECT_EQ(Texel(t, 1, 1, 2), 0x001F);
    // Without companions the flag is dropped.
    Bmp("textures/plain.bmp", 8, 8, 0xFF0000);
    TextureRecord* p = manager_->Load("plain.bmp", nullptr, TextureManager::kMipFiles, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->surface->MipCount(), 1);
    EXPECT_EQ(p->flags & TextureManager::kMipFiles, 0);
    manager_->Release(t);
    manager_->Release(p);
}

TEST_F(TextureManagerTest, MissingFilesAndReloads) {
    DebugCapture log;
    EXPECT_EQ(manager_->Load("nothing.bmp", nullptr, 0, nullptr), nullptr);
    // The name is logged as it was asked for, without a search folder before it.
    EXPECT_NE(log.Get().find("TextureManager::Load() - File not found: nothing.bmp\n"), std::string::npos);
    Bmp("textures/a.bmp", 2, 2, 0xFF0000);
    Bmp("textures/b.bmp", 4, 4, 0x0000FF);
    TextureRecord* t = manager_->Load("a.bmp", nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // A reload fills the same record from another file.
    EXPECT_EQ(manager_->Load("b.bmp", nullptr, 0, t), t);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->name, "b.bmp");
    EXPECT_EQ(Texel(t, 0, 0), 0x001F);
    EXPECT_EQ(manager_->TextureCount(), 1);
    // The old 2 x 2 surface is taken off the total: 32 bytes, not 8 + 32.
    EXPECT_EQ(manager_->TextureBytes(), 4 * 4 * 2);
    // A reload of a missing file gives the record back, without a surface.
    EXPECT_EQ(manager_->Load("gone.bmp", nullptr, 0, t), t);
    EXPECT_EQ(t->surface, nullptr);
    // The emptied record no longer counts as a texture, but the caller still holds it and releases
    // it below.
    EXPECT_EQ(manager_->TextureCount(), 0);
    manager_->Release(t);
}

TEST_F(TextureManagerTest, PixelArraysBeyondTheUsedPartAreBlack) {
    const uint32_t px[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    // A 4 x 2 texture of which 2 x 1 is used. Texel (2, 0) stays black although px[2] is blue, so
    // the used width decides and not the end of the data.
    TextureRecord* t = manager_->MakeTextureFromArray(px, 3, 4, 2, 2, 1, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "@Made from array");
    EXPECT_EQ(Texel(t, 0, 0), 0xF800);
    EXPECT_EQ(Texel(t, 1, 0), 0x07E0);
    EXPECT_EQ(Texel(t, 2, 0), 0x0000);  // past the used width
    EXPECT_EQ(Texel(t, 0, 1), 0x0000);  // past the used height
    manager_->Release(t);
    // The capture starts here so that the log holds nothing but the message of the refused call,
    // whose width is 0.
    DebugCapture log;
    EXPECT_EQ(manager_->MakeTextureFromArray(px, 3, 0, 2, 0, 0, 0), nullptr);
    EXPECT_EQ(log.Get(), "TextureManager::MakeTextureFromArray() - failed (w,h=0,2).\n");
}

TEST_F(TextureManagerTest, StoredTexturesKeepTheirPixelsAndBadOnesAreRefused) {
    const std::string path = dir_ + "/stored.bin";
    // Writes the stored form: width and height as 32-bit integers, then the 16-bit pixels with
    // nothing between.
    auto write = [&](std::vector<int32_t> header, std::vector<uint16_t> pixels) {
        std::string bytes(reinterpret_cast<const char*>(header.data()), header.size() * 4);
        bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 2);
        utiltest::WriteFile(path, bytes);
    };
    write({2, 2}, {0xF800, 0x07E0, 0x001F, 0x1234});
    EnvFileStream s;
    ASSERT_TRUE(s.Open("stored.bin", "rb"));
    TextureRecord* t = manager_->Load16GeneratedTexture(&s);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "Load16GeneratedTexture");
    EXPECT_EQ(t->surface->Desc().texture_stage, 1);
    // The pixels are already 16-bit and must arrive bit for bit; 0x1234 would show a conversion or
    // a change of byte order.
    EXPECT_EQ(Texel(t, 0, 0), 0xF800);
    EXPECT_EQ(Texel(t, 1, 1), 0x1234);
    // The file is 8 bytes of header and 8 of pixels, and the loader must have read exactly that
    // much.
    EXPECT_EQ(s.Remaining(), 0);
    manager_->Release(t);
    s.Close();
    // Zero and negative sides are refused, and so are sizes the file cannot fill: 3 x 1 needs 6
    // bytes and 4096 x 4096 needs 33,554,432, while 4 bytes follow the header.
    for (auto header : {std::vector<int32_t>{0, 2}, std::vector<int32_t>{-1, 1}, std::vector<int32_t>{4096, 4096},
                        std::vector<int32_t>{3, 1}}) {
        write(header, {1, 2});
        ASSERT_TRUE(s.Open("stored.bin", "rb"));
        EXPECT_EQ(manager_->Load16GeneratedTexture(&s), nullptr) << header[0] << " x " << header[1];
        s.Close();
    }
    // Neither the released texture nor a refused header leaves a record behind.
    EXPECT_EQ(manager_->TextureCount(), 0);
}

TEST_F(TextureManagerTest, LeftoversAreReportedAtDestruction) {
    Bmp("textures/left.bmp", 2, 2, 0xFF0000);
    // Loaded twice and never released, so one record is left with two references.
    manager_->Load("left.bmp", nullptr, 0, nullptr);
    manager_->Load("left.bmp", nullptr, 0, nullptr);
    DebugCapture log;
    // Destroys the manager while the log is captured. The warning comes once per record, not once
    // per reference; the reset in TearDown then finds nothing to destroy.
    manager_.reset();
    EXPECT_EQ(log.Get(), "TextureManager Destructor: Warning, cleaning up unreleased texture: left.bmp\n");
}

}  // namespace
