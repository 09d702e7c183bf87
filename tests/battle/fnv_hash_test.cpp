// The state digest's hash: runs of ints, shorts and floats hash as the
// little-endian bytes they stand for, one by one, so that the golden
// battles' pinned hashes hold whichever way the state is fed in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/fnv_hash.h"

namespace {

// The bytes of the values, low byte first.
template <class T>
std::vector<uint8_t> LittleEndian(const std::vector<T>& values) {
    std::vector<uint8_t> bytes;
    for (T v : values) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        for (size_t i = 0; i < sizeof v; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
    }
    return bytes;
}

uint64_t OfBytes(const std::vector<uint8_t>& bytes) {
    FnvHash f;
    for (uint8_t b : bytes) f.add(&b, 1);
    return f.h;
}

TEST(FnvHash, TheKnownDigestsOfText) {
    const struct {
        const char* text;
        uint64_t h;
    } cases[] = {{"", 0xcbf29ce484222325ull}, {"a", 0xaf63dc4c8601ec8cull}, {"foobar", 0x85944171f73967e8ull}};
    for (const auto& c : cases) {
        FnvHash f;
        f.add(c.text, std::strlen(c.text));
        EXPECT_EQ(f.h, c.h) << '"' << c.text << '"';
    }
}

// A run hashed in one call, value by value (where FnvHash takes single
// values of the kind) and byte by byte: one hash.
template <class T>
void ExpectRunIsItsBytes(const std::vector<T>& values, void (FnvHash::*run)(const T*, size_t),
                         void (FnvHash::*each)(T) = nullptr) {
    FnvHash r;
    (r.*run)(values.data(), values.size());
    EXPECT_EQ(r.h, OfBytes(LittleEndian(values)));
    if (!each) return;
    FnvHash e;
    for (T v : values) (e.*each)(v);
    EXPECT_EQ(e.h, r.h);
}

TEST(FnvHash, RunsHashAsTheirBytesAndAsTheirValuesOneByOne) {
    const std::vector<int32_t> ints = {0, 1, -1, 0x12345678, int32_t(0x80000000), 255, -256};
    ExpectRunIsItsBytes(ints, &FnvHash::add_ints, &FnvHash::add_int);
    ExpectRunIsItsBytes(std::vector<int16_t>{0, 1, -1, 0x1234, int16_t(0x8000), 255, -256}, &FnvHash::add_shorts);
    ExpectRunIsItsBytes(std::vector<float>{0.0f, -0.0f, 1.5f, -3.25e-7f, 1e30f}, &FnvHash::add_floats,
                        &FnvHash::add_float);

    // An empty run changes nothing; a run goes on from the hash before it.
    FnvHash empty;
    empty.add_ints(ints.data(), 0);
    EXPECT_EQ(empty.h, FnvHash{}.h);
    FnvHash whole, halves;
    whole.add_ints(ints.data(), ints.size());
    halves.add_ints(ints.data(), 3);
    halves.add_ints(ints.data() + 3, ints.size() - 3);
    EXPECT_EQ(halves.h, whole.h);
}

}  // namespace
