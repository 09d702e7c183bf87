// Animation files: the chunk's layout, the keyframe order and links checked
// on the way in, byte-for-byte round trips, and the keyframe-type table.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "models/anim_file.h"
#include "models/stream.h"
#include "platform/kit/anim.h"
#include "platform/kit/engine.h"

namespace {

using hgtest::ByteBuilder;
using hgtest::GetU32;
using hgtest::PutU32;

// Write and Read take the animation code through memory streams, so tests can compare bytes
// without touching a file. HandMade builds a chunk without the writer, which lets a test choose
// the version, the type and the links itself.
class AnimFile : public hgtest::ModelTest {
protected:
    // The finished bytes are collected from the block given to stream_close, so the close has to
    // come before the return.
    std::vector<uint8_t> Write(const kit::Animation* a) {
        models::MemoryBlock empty, out;
        models::Stream* s = models::stream_open(models::StreamKind::Memory, models::StreamAccess::Write, &empty);
        EXPECT_TRUE(models::anim_stream_write(a, s));
        models::stream_close(s, &out);
        return out.bytes;
    }
    // Gives null when no 0x1B chunk is found or when its content is refused. The stream is closed
    // on both paths and tests ask LastStreamError afterwards, so the error has to outlive the
    // stream. A clip that does come back is the caller's to Destroy.
    kit::Animation* Read(std::vector<uint8_t> bytes) {
        models::MemoryBlock block{std::move(bytes)};
        models::Stream* s = models::stream_open(models::StreamKind::Memory, models::StreamAccess::Read, &block);
        uint32_t length = 0;
        kit::Animation* a = models::stream_find_chunk(s, 0x1B, &length, nullptr) ? models::anim_stream_read(s, length)
                                                                                : nullptr;
        models::stream_close(s);
        return a;
    }
    // A hand-made clip: version, type, keyframes {time, link} of three nodes.
    std::vector<uint8_t> HandMade(const std::vector<std::pair<float, int32_t>>& keys, int32_t version = 0x100,
                                  int32_t type = 1) {
        ByteBuilder body;
        body.I32(version).I32(type).I32(int32_t(keys.size())).I32(0).F32(1.0f);
        for (const auto& [time, link] : keys) {
            // Nine 4-byte values make 36 bytes: the time, four for the rotation, three for the
            // translation (the time again as x) and the link. Keyframe k therefore starts 36 k
            // bytes after the first one.
            body.F32(time).F32(0).F32(0).F32(0).F32(1).F32(time).F32(0).F32(0).I32(link);
        }
        ByteBuilder file;
        file.Chunk(0x1B, body);
        return file.bytes;
    }
};

TEST_F(AnimFile, EmptyClipIsTwentyBytes) {
    kit::Animation* a = kit::Animation::Create({}, 0.5f, 7);
    const std::vector<uint8_t> bytes = Write(a);
    // The 12-byte chunk header plus 20 of payload: version at 12, type at 16, keyframe count at
    // 20, flags at 24 and duration at 28.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(GetU32(bytes, 4), 20u);
    EXPECT_EQ(GetU32(bytes, 12), 0x100u);
    EXPECT_EQ(GetU32(bytes, 16), 1u);
    EXPECT_EQ(GetU32(bytes, 24), 7u);
    a->Destroy();
    kit::Animation* back = Read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Duration(), 0.5f);
    EXPECT_EQ(back->Flags(), 7);
    back->Destroy();
}

TEST_F(AnimFile, LinksAreByteOffsetsOfTheSameNodesKeyframes) {
    // Three nodes' first keyframes (offset -36), then their second ones;
    // the last links to offset 72: keyframe 2, node 2.
    const auto bytes = HandMade({{0, -36}, {0, -36}, {0, -36}, {1, 0}, {1, 36}, {1, 72}});
    kit::Animation* a = Read(bytes);
    ASSERT_TRUE(a) << models::LastStreamError().text;
    EXPECT_EQ(a->NumNodes(), 3);
    // 72 / 36 = 2: the reader turns the byte offset into a keyframe index, and the writer has to
    // turn it back for the byte comparison below to hold.
    EXPECT_EQ(a->Keys()[5].previous, 2);
    EXPECT_EQ(a->NodeKeys(2), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(Write(a), bytes);
    a->Destroy();

    const struct {
        const char* what;
        std::vector<std::pair<float, int32_t>> keys;
    } bad[] = {
        {"a link not a keyframe's offset", {{0, -36}, {1, 10}}},
        {"a link forward", {{0, -36}, {1, 72}, {2, 36}}},
        {"a link to itself", {{0, -36}, {1, 36}}},
        {"a first link of another value", {{0, -72}, {1, 0}}},
        {"two keyframes after one", {{0, -36}, {1, 0}, {2, 0}}},
        {"a keyframe earlier than the one it follows", {{1, -36}, {0.5f, 0}}},
    };
    // Keyframe 1 starts at byte 36, so a link of 36 there points at itself, and -72 is not the -36
    // that marks a node's first keyframe.
    for (const auto& b : bad) EXPECT_FALSE(Read(HandMade(b.keys))) << b.what;
}

TEST_F(AnimFile, VersionTypeAndTruncationAreRefused) {
    EXPECT_FALSE(Read(HandMade({{0, -36}}, 0x101)));
    EXPECT_EQ(models::LastStreamError().kind, models::StreamError::BadVersion);
    EXPECT_FALSE(Read(HandMade({{0, -36}}, 0x100, 2)));
    const auto good = HandMade({{0, -36}, {0, -36}, {1, 0}, {1, 36}});
    // The header goes on announcing 164 bytes of payload (20 + 4 * 36) while the data ends sooner.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(Read(std::vector<uint8_t>(good.begin(), good.begin() + long(n)))) << n;
    // A keyframe count the chunk cannot hold.
    auto lying = good;
    // Byte 20 is the keyframe count. 0x10000000 * 36 is 0x240000000, which a 32-bit size would cut
    // to 0x40000000.
    PutU32(lying, 12 + 8, 0x10000000);
    EXPECT_FALSE(Read(lying));
    EXPECT_EQ(models::LastStreamError().kind, models::StreamError::OutOfMemory);
}

TEST_F(AnimFile, FilesRoundTripAndTheTypeTableHoldsSixteen) {
    const kit::Quat q = kit::QuatFromAxisAngle({0, 1, 0}, 40);
    std::vector<std::vector<kit::Keyframe>> nodes(2);
    for (int n = 0; n < 2; ++n)
        for (int k = 0; k < 4; ++k) {
            kit::Keyframe key;
            key.time = float(k) / 14.925373f;
            key.rotation = q;
            key.translation = {float(n), float(k), 0};
            nodes[size_t(n)].push_back(key);
        }
    kit::Animation* a = kit::Animation::CreateFromNodes(nodes, 3 / 14.925373f, 0);
    ASSERT_TRUE(a);
    const std::string path = scratch_ + "/clip.anm";
    ASSERT_TRUE(models::anim_file_write(a, path.c_str()));
    EXPECT_EQ(models::anim_stream_size(a), 20u + 36u * 8u);
    kit::Animation* back = models::anim_file_read(path.c_str(), platform::PathScope::Program);
    ASSERT_TRUE(back);
    EXPECT_EQ(Write(back), Write(a));
    back->Destroy();
    a->Destroy();
    EXPECT_FALSE(models::anim_file_read("nothing.anm"));

    ASSERT_TRUE(models::FindKeyframeType(1));
    EXPECT_EQ(models::FindKeyframeType(1)->keyframe_size, 36);
    EXPECT_FALSE(models::RegisterKeyframeType({1, 36}));
    int added = 0;
    // Type 1 already takes one slot, so ids past the limit return false and add 0. The sum depends
    // on nothing else having been registered before.
    for (int32_t id = 100; id < 120; ++id) added += models::RegisterKeyframeType({id, 40});
    EXPECT_EQ(added, models::kMaxKeyframeTypes - 1);
}

}  // namespace
