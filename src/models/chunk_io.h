// chunk_io.h -- bounded reading and plain writing of chunk payloads, for the
// model and animation readers and writers.
//
// A ChunkIn reads one chunk's payload and never past it: every count is
// checked against the bytes the payload (and the stream) still holds before
// anything is allocated for it, and a nested chunk takes its bytes out of
// its parent's.
#pragma once
#include <cstdint>
#include <string>

#include "models/stream.h"

namespace models {

// Fails the stream read as bad data, with the reason.
inline bool Bad(const std::string& what) { return StreamFail(StreamError::BadData, what); }

class ChunkIn {
public:
    ChunkIn(Stream* stream, uint32_t length) : stream_(stream), left_(length) {}

    Stream* stream() const { return stream_; }
    uint32_t Left() const { return left_; }

    bool Read(void* out, size_t n);
    bool U32(uint32_t* v) { return Read(v, 4); }
    bool I32(int32_t* v) { return Read(v, 4); }
    bool F32(float* v) { return Read(v, 4); }
    bool Skip(uint32_t n);
    // Whether `count` items of `each` bytes fit in what is left (and in the
    // stream); records an error when not.
    bool Fits(uint64_t count, uint64_t each, const char* what);

    // Finds the next chunk of `type` within this payload, skipping the
    // others; checks its version and that its payload fits, and takes it
    // out of this payload. The child reads that payload.
    bool FindChild(uint32_t type, ChunkIn* child, uint32_t* version = nullptr);
    // Reads the next chunk header and takes its payload (any type).
    bool Next(ChunkHeader* header, ChunkIn* child);
    // A struct chunk must hold exactly its layout.
    bool ExpectEnd(const char* what);
    // Skips what is left of the payload.
    bool SkipRest() { return Skip(left_); }

private:
    Stream* stream_;
    uint32_t left_;
};

// Writes values in order; ok() says whether every write went through.
class ChunkOut {
public:
    explicit ChunkOut(Stream* stream) : stream_(stream) {}
    Stream* stream() const { return stream_; }
    bool ok() const { return ok_; }
    void Bytes(const void* p, size_t n);
    void U32(uint32_t v) { Bytes(&v, 4); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void F32(float v) { Bytes(&v, 4); }
    void Header(uint32_t type, uint32_t length);
    void String(const std::string& s);
    void Fail() { ok_ = false; }

private:
    Stream* stream_;
    bool ok_ = true;
};

// Reads a string chunk (or a wide one, keeping the low byte of each
// character) into `out`, skipping chunks of other types; names longer than
// `max_chars` are refused.
bool ReadStringChunk(ChunkIn& in, std::string* out, size_t max_chars);

}  // namespace models
