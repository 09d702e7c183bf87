// The stream layer: library stamps, memory streams, chunk search and string
// chunks.
#include <gtest/gtest.h>

#include <cstring>

#include "models/stream.h"

namespace {

using namespace models;

// Checks the chunked binary stream layer by writing through one stream and reading the result
// back. Closing a memory writer hands its bytes to a block, which a later stream then appends to
// or reads from. Chunk headers carry a stamp that packs version and build, and the search for a
// chunk depends on both the lengths and that stamp. A failed call leaves its reason in
// LastStreamError, so the tests read it straight after the call.
TEST(Stream, LibraryStampsDecodeAndEncode) {
    uint32_t v = 0, b = 0;
    DecodeLibraryStamp(0x0401FFFF, &v, &b);
    EXPECT_EQ(v, 0x31001u);
    EXPECT_EQ(b, 0xFFFFu);
    // A stamp with nothing in its upper half takes another path: 0x310 shifted left by 8 bits
    // gives 0x31000, with build 0.
    DecodeLibraryStamp(0x310, &v, &b);
    EXPECT_EQ(v, 0x31000u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(EncodeLibraryStamp(0x31001, 0xFFFF), 0x0401FFFFu);
    for (uint32_t version : {0x30100u, 0x30400u, 0x31001u}) {
        DecodeLibraryStamp(EncodeLibraryStamp(version, 7), &v, &b);
        EXPECT_EQ(v, version);
        EXPECT_EQ(b, 7u);
    }
    // These two values lie just outside the accepted range: one above 0x31001 and one below
    // 0x30100.
    EXPECT_FALSE(VersionAccepted(0x31002));
    EXPECT_FALSE(VersionAccepted(0x300FF));
    EXPECT_TRUE(VersionAccepted(0x30100));
}

TEST(Stream, MemoryStreamsGrowHandBackAndStopAtTheirEnd) {
    MemoryBlock empty;
    Stream* w = stream_open(StreamKind::Memory, StreamAccess::Write, &empty);
    ASSERT_TRUE(w);
    const char text[] = "0123456789";
    ASSERT_TRUE(stream_write(w, text, 10));
    std::vector<char> big(700, 'x');
    ASSERT_TRUE(stream_write(w, big.data(), big.size()));
    MemoryBlock out;
    ASSERT_TRUE(stream_close(w, &out));
    ASSERT_EQ(out.bytes.size(), 710u);
    EXPECT_EQ(std::memcmp(out.bytes.data(), text, 10), 0);

    // Appending goes on after the bytes there.
    Stream* a = stream_open(StreamKind::Memory, StreamAccess::Append, &out);
    ASSERT_TRUE(stream_write(a, "!", 1));
    MemoryBlock appended;
    stream_close(a, &appended);
    ASSERT_EQ(appended.bytes.size(), 711u);
    EXPECT_EQ(appended.bytes.back(), '!');

    Stream* r = stream_open(StreamKind::Memory, StreamAccess::Read, &appended);
    char buf[8];
    EXPECT_EQ(stream_read(r, buf, 4), 4u);
    EXPECT_EQ(std::memcmp(buf, "0123", 4), 0);
    // After 4 of 711 bytes, 707 remain, so skipping 1000 fails. The position still moves to the
    // end, which is why the next read returns 0.
    EXPECT_FALSE(stream_skip(r, 1000));
    EXPECT_EQ(r->Remaining(), 0u);
    EXPECT_EQ(stream_read(r, buf, 1), 0u);
    EXPECT_EQ(LastStreamError().kind, StreamError::EndOfStream);
    stream_close(r);

    EXPECT_FALSE(stream_open(StreamKind::Memory, StreamAccess(7), &out));
    EXPECT_EQ(LastStreamError().kind, StreamError::BadAccess);
    EXPECT_FALSE(stream_open(StreamKind(9), StreamAccess::Read, &out));
    EXPECT_EQ(LastStreamError().kind, StreamError::BadStreamKind);
    EXPECT_FALSE(stream_open(StreamKind::FileName, StreamAccess::Read, const_cast<char*>("no/such/file.dff")));
    EXPECT_EQ(LastStreamError().kind, StreamError::FileNotOpened);
}

TEST(Stream, CustomStreamsCallTheirCallbacks) {
    std::vector<uint8_t> sink;
    bool closed = false;
    StreamCallbacks cb;
    // The callbacks capture by reference, so sink and closed must outlive the stream.
    cb.write = [&](const void* p, size_t n) {
        sink.insert(sink.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return true;
    };
    cb.close = [&] { closed = true; };
    Stream* s = stream_open(StreamKind::Custom, StreamAccess::Write, &cb);
    // Only the header is written: the length 5 is declared, but no payload follows, hence 12 bytes
    // in the sink.
    ASSERT_TRUE(write_chunk_header(s, 0x10, 5));
    stream_close(s);
    EXPECT_TRUE(closed);
    ASSERT_EQ(sink.size(), 12u);
    uint32_t stamp;
    std::memcpy(&stamp, sink.data() + 8, 4);
    EXPECT_EQ(stamp, 0x0401FFFFu);
}

TEST(Stream, FindChunkSkipsOthersAndRefusesBadVersions) {
    MemoryBlock empty;
    Stream* w = stream_open(StreamKind::Memory, StreamAccess::Write, &empty);
    write_chunk_header(w, 0x7, 3);
    // The payload must match the declared 3 bytes, since the search steps over it to reach the
    // next header.
    stream_write(w, "abc", 3);
    write_chunk_header(w, 0x10, 0);
    write_chunk_header(w, 0x1B, 0, 0x31002);
    MemoryBlock bytes;
    stream_close(w, &bytes);

    Stream* r = stream_open(StreamKind::Memory, StreamAccess::Read, &bytes);
    // Length starts at 1 so that the 0 expected below proves the search stored it.
    uint32_t length = 1, version = 0;
    ASSERT_TRUE(stream_find_chunk(r, 0x10, &length, &version));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(version, 0x31001u);
    EXPECT_FALSE(stream_find_chunk(r, 0x1B, &length, &version));
    EXPECT_EQ(LastStreamError().kind, StreamError::BadVersion);
    stream_close(r);
}

TEST(Stream, StringChunksPadToFourBytes) {
    // The size counts the terminating zero, then rounds up to a multiple of four: "abcd" needs 5
    // bytes and takes 8.
    EXPECT_EQ(StringChunkSize("abc"), 4u);
    EXPECT_EQ(StringChunkSize("abcd"), 8u);
    EXPECT_EQ(StringChunkSize(""), 4u);
    EXPECT_EQ(StringChunkSize("us_skin_export"), 16u);
    MemoryBlock empty, out;
    Stream* w = stream_open(StreamKind::Memory, StreamAccess::Write, &empty);
    ASSERT_TRUE(WriteStringChunk(w, "abcd"));
    stream_close(w, &out);
    // 12 header bytes plus 8 of padded text.
    ASSERT_EQ(out.bytes.size(), 20u);
    EXPECT_EQ(std::memcmp(out.bytes.data() + 12, "abcd\0\0\0\0", 8), 0);
}

}  // namespace
