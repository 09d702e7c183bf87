// model_fixture.h -- a headless kit with the model plug-ins attached, a
// scratch data folder with small textures, and helpers to take model bytes
// apart.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "models/clump_stream.h"
#include "platform/kit/clump.h"

namespace hgtest {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a texture picture of one colour into the scratch textures.
    void AddTexture(const std::string& name, uint32_t argb);
    std::vector<uint8_t> Write(const kit::Clump* clump);
    kit::Clump* Read(const std::vector<uint8_t>& bytes);
    // A model file read and written again, the first read's orders reversed
    // back (each frame's children and the atomics) as a read reverses them.
    std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& bytes);

    std::string scratch_;
    std::string old_data_folder_;
};

// A chunk header met walking model bytes: where its payload starts.
struct FoundChunk {
    uint32_t type;
    uint32_t length;
    uint32_t stamp;
    size_t payload;  // offset of the payload in the bytes
    int depth;
};
// Every chunk header of a model or animation file, parents before children.
std::vector<FoundChunk> WalkChunks(const std::vector<uint8_t>& bytes);
// The first chunk of a type (after `from`), or nullptr.
const FoundChunk* FindChunk(const std::vector<FoundChunk>& chunks, uint32_t type, size_t from = 0);

inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Bytes assembled by hand, to check the readers against the layouts
// themselves rather than against our own writer.
class ByteBuilder {
public:
    ByteBuilder& U32(uint32_t v) { return Raw(&v, 4); }
    ByteBuilder& I32(int32_t v) { return Raw(&v, 4); }
    ByteBuilder& F32(float v) { return Raw(&v, 4); }
    ByteBuilder& U16(uint16_t v) { return Raw(&v, 2); }
    ByteBuilder& Raw(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), c, c + n);
        return *this;
    }
    ByteBuilder& Chunk(uint32_t type, const ByteBuilder& body, uint32_t stamp = 0x0401FFFF) {
        U32(type).U32(uint32_t(body.bytes.size())).U32(stamp);
        bytes.insert(bytes.end(), body.bytes.begin(), body.bytes.end());
        return *this;
    }
    std::vector<uint8_t> bytes;
};

}  // namespace hgtest
