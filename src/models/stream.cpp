// stream.cpp -- streams, chunk headers, chunk search and string chunks.
#include "models/stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "models/chunk_io.h"
#include "platform/paths.h"

// Moves bytes between memory, files or callbacks and the code that reads and writes chunks. A
// stream made by stream_open goes through stream_read, stream_write and stream_skip, which branch
// on its kind, and ends in stream_close, which frees it. Chunk headers sit on top of these calls:
// ChunkIn adds a byte budget so that nested readers stay within their parent, and ChunkOut carries
// a flag that stops output after the first failure. Callers see only false, nullptr or a short
// count, while the reason waits in a per-thread record. Numbers are copied as raw words, hence the
// little-endian demand below.
static_assert(std::endian::native == std::endian::little, "the stream format is little-endian");

namespace models {

namespace {

// A later failure overwrites the record and a success leaves it alone, so clear it before work
// whose outcome will be judged by it.
thread_local StreamErrorRecord g_error;

// A memory block grows by at least this much at a time.
constexpr size_t kMemoryStep = 512;

}  // namespace

const StreamErrorRecord& LastStreamError() { return g_error; }
void ClearStreamError() { g_error = {}; }

bool StreamFail(StreamError kind, const std::string& text) {
    g_error.kind = kind;
    g_error.text = text;
    return false;
}

// ChunkIn::Fits relies on this to refuse counts larger than the data. File sizes are those
// measured at opening, so bytes written since do not count, and a position that cannot be told
// gives 0. The SIZE_MAX of a custom stream leaves the chunk length as the only limit.
size_t Stream::Remaining() const {
    switch (kind_) {
        case StreamKind::Memory: return size_ - pos_;
        case StreamKind::FileHandle:
        case StreamKind::FileName: {
            if (!file_) return 0;
            const long at = std::ftell(file_);
            return at < 0 || size_t(at) > file_size_ ? 0 : file_size_ - size_t(at);
        }
        case StreamKind::Custom: break;
    }
    return SIZE_MAX;
}

size_t Stream::Position() const {
    if (kind_ == StreamKind::Memory) return pos_;
    if (file_) {
        const long at = std::ftell(file_);
        return at < 0 ? 0 : size_t(at);
    }
    return 0;
}

Stream* stream_open(StreamKind kind, StreamAccess access, void* target, platform::PathScope scope) {
    if (access != StreamAccess::Read && access != StreamAccess::Write && access != StreamAccess::Append) {
        StreamFail(StreamError::BadAccess, "unrecognised access mode");
        return nullptr;
    }
    if (!target) {
        StreamFail(StreamError::BadStreamKind, "no target to open");
        return nullptr;
    }
    Stream* s = new Stream;
    s->kind_ = kind;
    s->access_ = access;
    // Measures the file by seeking to its end and back, so a handle passed in mid-file keeps its
    // position.
    auto size_file = [](Stream* st) {
        const long at = std::ftell(st->file_);
        if (at >= 0 && std::fseek(st->file_, 0, SEEK_END) == 0) {
            const long end = std::ftell(st->file_);
            st->file_size_ = end < 0 ? 0 : size_t(end);
            std::fseek(st->file_, at, SEEK_SET);
        }
    };
    switch (kind) {
        case StreamKind::FileHandle:
            s->file_ = static_cast<FILE*>(target);
            size_file(s);
            return s;
        case StreamKind::FileName: {
            const char* mode = access == StreamAccess::Read ? "rb" : access == StreamAccess::Write ? "wb" : "ab";
            std::string error;
            s->file_ = platform::OpenFile(static_cast<const char*>(target), mode, scope, &error);
            if (!s->file_) {
                StreamFail(StreamError::FileNotOpened, error);
                delete s;
                return nullptr;
            }
            s->owns_file_ = true;
            size_file(s);
            return s;
        }
        case StreamKind::Memory: {
            auto* block = static_cast<MemoryBlock*>(target);
            if (access == StreamAccess::Read) {
                // Only a pointer is kept: the caller's block must outlive the stream and must not
                // be resized while it is open.
                s->data_ = block->bytes.data();
                s->size_ = block->bytes.size();
            } else if (access == StreamAccess::Append) {
                s->block_ = std::move(block->bytes);
                block->bytes.clear();
                // Appending starts with the cursor behind the bytes taken over, so the first write
                // extends them.
                s->size_ = s->pos_ = s->block_.size();
            }
            return s;
        }
        case StreamKind::Custom:
            s->callbacks_ = *static_cast<StreamCallbacks*>(target);
            return s;
    }
    delete s;
    StreamFail(StreamError::BadStreamKind, "unrecognised stream kind");
    return nullptr;
}

bool stream_close(Stream* s, MemoryBlock* out) {
    if (!s) return false;
    bool ok = true;
    switch (s->kind_) {
        case StreamKind::FileName:
            // The result of fclose matters for written files, since buffered bytes may reach the
            // disk only here. A FileHandle stream stays open for its owner.
            if (s->owns_file_ && s->file_) ok = std::fclose(s->file_) == 0;
            break;
        case StreamKind::FileHandle: break;
        case StreamKind::Memory:
            if (s->access_ != StreamAccess::Read && out) {
                // Growth leaves spare zero bytes at the end of the block, so it is cut to what was
                // written. A single 12-byte write grows an empty block to 512 bytes, and 12 are
                // handed back.
                s->block_.resize(s->size_);
                out->bytes = std::move(s->block_);
            }
            break;
        case StreamKind::Custom:
            if (s->callbacks_.close) s->callbacks_.close();
            break;
    }
    delete s;
    return ok;
}

size_t stream_read(Stream* s, void* buffer, size_t n) {
    if (!s || n == 0) return 0;
    size_t got = 0;
    switch (s->kind_) {
        case StreamKind::Memory: {
            const uint8_t* base = s->access_ == StreamAccess::Read ? s->data_ : s->block_.data();
            // The subtraction cannot wrap, because reading, writing and skipping all keep pos_ at
            // or below size_. A short read still delivers what is left and moves the cursor to the
            // end.
            got = std::min(n, s->size_ - s->pos_);
            if (got) std::memcpy(buffer, base + s->pos_, got);
            s->pos_ += got;
            if (got < n) StreamFail(StreamError::EndOfStream, "end of the memory stream");
            return got;
        }
        case StreamKind::FileHandle:
        case StreamKind::FileName: got = std::fread(buffer, 1, n, s->file_); break;
        case StreamKind::Custom: got = s->callbacks_.read ? s->callbacks_.read(buffer, n) : 0; break;
    }
    if (got < n) StreamFail(StreamError::ShortRead, "short read");
    return got;
}

Stream* stream_write(Stream* s, const void* buffer, size_t n) {
    if (!s) return nullptr;
    if (n == 0) return s;
    switch (s->kind_) {
        case StreamKind::Memory: {
            if (s->access_ == StreamAccess::Read) {
                StreamFail(StreamError::WriteError, "the memory stream is read only");
                return nullptr;
            }
            if (s->pos_ + n > s->block_.size()) {
                // Grows by the larger of the step and the write.
                const size_t grow = std::max(kMemoryStep, n);
                try {
                    // With a block of 512 bytes and the cursor at 510, a write of 600 grows it by
                    // 600 to 1112, enough for the 1110 needed. The block's length is thus
                    // capacity, and size_ is the true end of the data.
                    s->block_.resize(std::max(s->block_.size() + grow, s->pos_ + n));
                } catch (const std::bad_alloc&) {
                    StreamFail(StreamError::OutOfMemory, "no memory for the stream");
                    return nullptr;
                }
            }
            std::memcpy(s->block_.data() + s->pos_, buffer, n);
            s->pos_ += n;
            s->size_ = std::max(s->size_, s->pos_);
            return s;
        }
        case StreamKind::FileHandle:
        case StreamKind::FileName:
            if (std::fwrite(buffer, 1, n, s->file_) != n) {
                StreamFail(StreamError::WriteError, "file write failed");
                return nullptr;
            }
            return s;
        case StreamKind::Custom:
            if (!s->callbacks_.write || !s->callbacks_.write(buffer, n)) {
                StreamFail(StreamError::WriteError, "stream write failed");
                return nullptr;
            }
            return s;
    }
    return nullptr;
}

Stream* stream_skip(Stream* s, size_t n) {
    if (!s) return nullptr;
    if (n == 0) return s;
    switch (s->kind_) {
        case StreamKind::Memory:
            // Comparing n with the remainder, not pos_ + n with the size, keeps a huge length from
            // wrapping around.
            if (n > s->size_ - s->pos_) {
                s->pos_ = s->size_;
                StreamFail(StreamError::EndOfStream, "skip past the end of the memory stream");
                return nullptr;
            }
            s->pos_ += n;
            return s;
        case StreamKind::FileHandle:
        case StreamKind::FileName:
            // The test is needed because fseek can succeed beyond the end of a file, and the loss
            // would then show only at the next read.
            if (n > s->Remaining()) {
                std::fseek(s->file_, 0, SEEK_END);
                StreamFail(StreamError::EndOfStream, "skip past the end of the file");
                return nullptr;
            }
            if (std::fseek(s->file_, long(n), SEEK_CUR) != 0) {
                StreamFail(StreamError::ShortRead, "seek failed");
                return nullptr;
            }
            return s;
        case StreamKind::Custom:
            if (!s->callbacks_.skip || !s->callbacks_.skip(n)) {
                StreamFail(StreamError::ShortRead, "skip failed");
                return nullptr;
            }
            return s;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Chunk headers

void DecodeLibraryStamp(uint32_t stamp, uint32_t* version, uint32_t* build) {
    // Stamps above 0xFFFF pack version and build: 0x0401FFFF gives 0x1000 + 0x30000, then the low
    // bits 0x01, so version 0x31001 and build 0xFFFF. Smaller stamps hold just the version without
    // its last two hex digits: 0x0310 becomes 0x31000, build 0.
    if (stamp > 0xFFFF) {
        *version = (((stamp >> 14) & 0x3FF00u) + 0x30000u) | ((stamp >> 16) & 0x3Fu);
        *build = stamp & 0xFFFFu;
    } else {
        *version = stamp << 8;
        *build = 0;
    }
}

uint32_t EncodeLibraryStamp(uint32_t v, uint32_t b) {
    // For 0x31001 the first term is 0x310 - 0x300 = 0x10, shifted to 0x04000000; the low bits add
    // 0x00010000 and the build 0xFFFF, giving 0x0401FFFF. Bits 6 and 7 of the version have no
    // place in the stamp.
    return ((((v >> 8) - 0x300u) & 0x3FFu) << 22) | ((v & 0x3Fu) << 16) | (b & 0xFFFFu);
}

bool read_chunk_header(Stream* stream, ChunkHeader* out) {
    uint32_t words[3];
    if (stream_read(stream, words, sizeof words) != sizeof words) return false;
    out->type = words[0];
    out->length = words[1];
    DecodeLibraryStamp(words[2], &out->version, &out->build);
    return true;
}

bool write_chunk_header(Stream* stream, uint32_t type, uint32_t length, uint32_t version, uint32_t build) {
    const uint32_t words[3] = {type, length, EncodeLibraryStamp(version, build)};
    return stream_write(stream, words, sizeof words) != nullptr;
}

bool stream_find_chunk(Stream* stream, uint32_t type, uint32_t* length, uint32_t* version) {
    ChunkHeader h;
    while (read_chunk_header(stream, &h)) {
        // The version is tested before the type, so an unaccepted chunk ends the search even when
        // it is not the one wanted. On success the stream stands at the first payload byte, and
        // the caller must consume the whole payload before searching again.
        if (!VersionAccepted(h.version))
            return StreamFail(StreamError::BadVersion, "chunk version " + std::to_string(h.version) + " not accepted");
        if (h.type == type) {
            if (length) *length = h.length;
            if (version) *version = h.version;
            return true;
        }
        if (!stream_skip(stream, h.length)) return false;
    }
    return false;
}

// Adding 4 before rounding down always leaves room for the NUL: 3 characters take 4 bytes, 4 take
// 8, and an empty string takes 4.
uint32_t StringChunkSize(const std::string& s) { return uint32_t(s.size() + 4) & ~3u; }

bool WriteStringChunk(Stream* stream, const std::string& s) {
    ChunkOut out(stream);
    out.String(s);
    return out.ok();
}

// ---------------------------------------------------------------------------
// Bounded payloads

bool ChunkIn::Read(void* out, size_t n) {
    // The budget is checked before the stream is touched, so a refused read moves neither.
    if (n > left_) return StreamFail(StreamError::ShortRead, "read past the end of a chunk");
    if (stream_read(stream_, out, n) != n) return false;
    left_ -= uint32_t(n);
    return true;
}

bool ChunkIn::Skip(uint32_t n) {
    if (n > left_) return StreamFail(StreamError::ShortRead, "skip past the end of a chunk");
    if (n && !stream_skip(stream_, n)) return false;
    left_ -= n;
    return true;
}

bool ChunkIn::Fits(uint64_t count, uint64_t each, const char* what) {
    const uint64_t need = count * each;
    // The product above is used only once this division has shown that it fits 32 bits. The next
    // test asks the stream as well as the chunk, since a chunk's length is itself a number from
    // the file and may exceed the bytes present.
    if (each != 0 && count > UINT32_MAX / each)
        return StreamFail(StreamError::OutOfMemory, std::string(what) + ": count too large");
    if (need > left_ || need > stream_->Remaining())
        return StreamFail(StreamError::OutOfMemory, std::string(what) + ": count beyond the chunk");
    return true;
}

bool ChunkIn::Next(ChunkHeader* h, ChunkIn* child) {
    uint32_t words[3];
    if (!Read(words, sizeof words)) return false;
    h->type = words[0];
    h->length = words[1];
    DecodeLibraryStamp(words[2], &h->version, &h->build);
    if (h->length > left_) return StreamFail(StreamError::ShortRead, "a chunk runs past its parent");
    // The parent pays for the whole child at once, while the stream still stands at the child's
    // start. With 100 bytes left, a child of 40 leaves 100 - 12 - 40 = 48. The child must
    // therefore be read or skipped to its end before the parent reads again.
    left_ -= h->length;
    *child = ChunkIn(stream_, h->length);
    return true;
}

bool ChunkIn::FindChild(uint32_t type, ChunkIn* child, uint32_t* version) {
    ChunkHeader h;
    // The search only moves forward, so children must be asked for in file order; a missing one
    // uses up the rest of the parent.
    while (left_ > 0) {
        if (!Next(&h, child)) return false;
        if (!VersionAccepted(h.version))
            return StreamFail(StreamError::BadVersion, "chunk version " + std::to_string(h.version) + " not accepted");
        if (h.type == type) {
            if (version) *version = h.version;
            return true;
        }
        if (!child->SkipRest()) return false;
    }
    return StreamFail(StreamError::EndOfStream, "chunk " + std::to_string(type) + " not found");
}

bool ChunkIn::ExpectEnd(const char* what) {
    if (left_ != 0) return StreamFail(StreamError::BadData, std::string(what) + " is longer than its layout");
    return true;
}

void ChunkOut::Bytes(const void* p, size_t n) {
    // Once ok_ is false, later calls write nothing, so a caller can issue a whole sequence and
    // test ok() once at the end.
    if (ok_ && !stream_write(stream_, p, n)) ok_ = false;
}

void ChunkOut::Header(uint32_t type, uint32_t length) {
    if (ok_ && !write_chunk_header(stream_, type, length)) ok_ = false;
}

void ChunkOut::String(const std::string& s) {
    const uint32_t size = StringChunkSize(s);
    Header(chunk::kString, size);
    Bytes(s.data(), s.size());
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    // The padding is 1 to 4 bytes, never 0, so it also supplies the NUL: 3 characters get one zero
    // and 4 get four.
    Bytes(zeros, size - s.size());
}

bool ReadStringChunk(ChunkIn& in, std::string* out, size_t max_chars) {
    ChunkHeader h;
    ChunkIn child(in.stream(), 0);
    while (in.Left() > 0) {
        if (!in.Next(&h, &child)) return false;
        if (!VersionAccepted(h.version)) return StreamFail(StreamError::BadVersion, "string chunk version");
        if (h.type != chunk::kString && h.type != chunk::kWideString) {
            if (!child.SkipRest()) return false;
            continue;
        }
        const size_t width = h.type == chunk::kWideString ? 2 : 1;
        out->clear();
        // Text without a NUL ends with the chunk, and an odd last byte of a wide string is left to
        // SkipRest.
        while (child.Left() >= width) {
            uint8_t c[2] = {0, 0};
            if (!child.Read(c, width)) return false;
            if (c[0] == 0) break;
            // Tested after the NUL check, so a name of exactly max_chars characters is still
            // accepted.
            if (out->size() >= max_chars) return StreamFail(StreamError::BadData, "a name is too long");
            out->push_back(char(c[0]));
        }
        // Skipping the padding puts the stream at the next sibling, where the parent's budget
        // already assumes it to be.
        return child.SkipRest();
    }
    return StreamFail(StreamError::EndOfStream, "no string chunk");
}

}  // namespace models
