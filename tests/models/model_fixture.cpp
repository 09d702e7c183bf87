// model_fixture.cpp
#include "model_fixture.h"

#include <filesystem>

#include "models/plugins.h"
#include "models/stream.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/kit/texture.h"
#include "platform/paths.h"

namespace hgtest {

namespace fs = std::filesystem;

void ModelTest::SetUp() {
    ASSERT_TRUE(kit::EngineInit());
    ASSERT_TRUE(models::AttachModelPlugins());
    kit::RegisterImageFormat("bmp", kit::ReadBmp);
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = std::string(HG_BINARY_DIR) + "/test-output/models/" + info->test_suite_name() + "." + info->name();
    // The folder is named after the suite and the test. Emptying it first keeps files of an
    // earlier run from satisfying a load that should fail.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ + "/tex");
    // Must be read before the next line replaces it, since TearDown puts it back.
    old_data_folder_ = platform::DataFolder();
    platform::SetDataFolder(scratch_);
    kit::Texture::SetImagePath("tex/");
    models::ClearStreamError();
}

void ModelTest::TearDown() {
    kit::Texture::SetImagePath("");
    platform::SetDataFolder(old_data_folder_);
    kit::ClearImageFormats();
    kit::EngineTerm();
}

void ModelTest::AddTexture(const std::string& name, uint32_t argb) {
    kit::Image img;
    img.width = img.height = 4;
    // 4 x 4 = 16 pixels of one colour. The file has 24 bits a pixel, so the alpha in argb is not
    // kept.
    img.pixels.assign(16, argb);
    const std::vector<uint8_t> bmp = kit::WriteBmp24(img);
    FILE* f = std::fopen((scratch_ + "/tex/" + name + ".bmp").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> ModelTest::Write(const kit::Clump* clump) {
    // Frame matrices flagged as a read would flag them, so round trips compare.
    models::ClassifyFrameMatrices(clump->GetFrame());
    models::MemoryBlock block;
    EXPECT_TRUE(models::write_dff_to_memory(clump, &block)) << models::LastStreamError().text;
    return block.bytes;
}

kit::Clump* ModelTest::Read(const std::vector<uint8_t>& bytes) {
    // Works on a copy, so the caller's bytes stay whole whatever the reader does with the block.
    // The caller owns the clump that is returned.
    models::MemoryBlock block{bytes};
    return models::read_dff_from_memory(&block, false);
}

std::vector<uint8_t> ModelTest::RoundTrip(const std::vector<uint8_t>& bytes) {
    kit::Clump* c = Read(bytes);
    EXPECT_TRUE(c) << models::LastStreamError().text;
    if (!c) return {};
    models::ReverseReadOrders(c);
    std::vector<uint8_t> out = Write(c);
    c->Destroy();
    return out;
}

namespace {

// Types not listed count as leaves. Their payload is plain data and must not be read as chunk
// headers.
bool HasChildren(uint32_t type) {
    switch (type) {
        case 0x03: case 0x06: case 0x07: case 0x08: case 0x0E: case 0x0F: case 0x10: case 0x14: case 0x1A:
        case 0x112:
            return true;
        default: return false;
    }
}

// A header is three 32-bit values, 12 bytes. A chunk at 0 with length 20 has its payload at 12 and
// its next sibling at 32. Fewer than 12 bytes left, or a length running past the end, stops this
// level and keeps what was found.
void Walk(const std::vector<uint8_t>& b, size_t at, size_t end, int depth, std::vector<FoundChunk>* out) {
    while (at + 12 <= end) {
        FoundChunk c{GetU32(b, at), GetU32(b, at + 4), GetU32(b, at + 8), at + 12, depth};
        if (c.payload + c.length > end) return;
        out->push_back(c);
        if (HasChildren(c.type)) Walk(b, c.payload, c.payload + c.length, depth + 1, out);
        at = c.payload + c.length;
    }
}

}  // namespace

std::vector<FoundChunk> WalkChunks(const std::vector<uint8_t>& bytes) {
    std::vector<FoundChunk> out;
    Walk(bytes, 0, bytes.size(), 0, &out);
    return out;
}

// The result points into the vector passed in, so that must outlive it unchanged. A payload equal
// to `from` also matches.
const FoundChunk* FindChunk(const std::vector<FoundChunk>& chunks, uint32_t type, size_t from) {
    for (const FoundChunk& c : chunks)
        if (c.type == type && c.payload >= from) return &c;
    return nullptr;
}

}  // namespace hgtest
