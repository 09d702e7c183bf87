// world_format.cpp -- reading fields from the stream and framing chunks.
#include "world/world_format.h"

#include <cstdio>

#include "world/env_stream.h"

namespace wld {

// Reads record fields under a failure flag that stays set, so later fields are not read, and
// frames written chunks around a size word filled in last.
void FieldReader::Skip(int bytes) {
    if (ok && (bytes < 0 || !stream->Seek(bytes, SEEK_CUR))) ok = false;
}

void FieldReader::Bytes(void* out, int64_t n) {
    if (ok && !stream->Read(out, n)) {
        ok = false;
        std::memset(out, 0, size_t(n));
    }
}

void WorldWriter::BeginChunk(int32_t type) {
    chunk_type_ = type;
    PutInt(type);
    chunk_start_ = bytes_.size();
    PutInt(0);
}

void WorldWriter::EndChunk(bool marker) {
    if (marker) PutInt(chunk_type_ + 1);
    // Neither type nor size word counts: 16 payload bytes and a marker give 20.
    PatchInt(chunk_start_, int32_t(bytes_.size() - chunk_start_ - 4));
}

void WorldWriter::End() {
    PutInt(kEndChunk);
    PutInt(0);
}

}  // namespace wld
