// stream.h -- the chunked binary stream of model (".dff") and animation
// (".anm") files: streams over files, memory and callbacks, the 12-byte chunk
// header with its library stamp, chunk search and string chunks.
//
// All values are little-endian. Every chunk this program writes carries
// version 0x31001, build 0xFFFF (stamp 0x0401FFFF); readers take versions
// 0x30100 to 0x31001. Failures return nothing and leave an error record
// (LastStreamError) saying what went wrong; no message reaches the user.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace models {

enum class StreamKind { FileHandle = 1, FileName = 2, Memory = 3, Custom = 4 };
enum class StreamAccess { Read = 1, Write = 2, Append = 3 };

enum class StreamError {
    None,
    ShortRead,       // a read error or fewer bytes than asked
    BadVersion,
    OutOfMemory,     // also counts that cannot fit in the bytes left
    EndOfStream,
    BadStreamKind,
    BadAccess,
    FileNotOpened,
    WriteError,
    BadData,         // an index, count or layout the format does not allow
};
struct StreamErrorRecord {
    StreamError kind = StreamError::None;
    std::string text;
};
// The last error of this thread's stream work; cleared by ClearStreamError.
const StreamErrorRecord& LastStreamError();
void ClearStreamError();
// Records an error (returns false, for `return Fail(...)`).
bool StreamFail(StreamError kind, const std::string& text);

// A memory block: the bytes a memory stream reads, or the block a writing
// memory stream hands back.
struct MemoryBlock {
    std::vector<uint8_t> bytes;
};

// Callbacks of a custom stream; a callback left empty fails its operation.
struct StreamCallbacks {
    std::function<void()> close;
    std::function<size_t(void* buffer, size_t n)> read;
    std::function<bool(const void* buffer, size_t n)> write;
    std::function<bool(size_t n)> skip;
};

class Stream {
public:
    StreamKind Kind() const { return kind_; }
    StreamAccess Access() const { return access_; }
    // Bytes left to read when the stream knows (files and memory); SIZE_MAX otherwise.
    size_t Remaining() const;
    // The position from the start (memory and file streams).
    size_t Position() const;

private:
    friend Stream* stream_open(StreamKind, StreamAccess, void*, platform::PathScope);
    friend bool stream_close(Stream*, MemoryBlock*);
    friend size_t stream_read(Stream*, void*, size_t);
    friend Stream* stream_write(Stream*, const void*, size_t);
    friend Stream* stream_skip(Stream*, size_t);
    Stream() = default;

    StreamKind kind_ = StreamKind::Memory;
    StreamAccess access_ = StreamAccess::Read;
    FILE* file_ = nullptr;
    bool owns_file_ = false;
    size_t file_size_ = 0;
    // Memory: a block read in place, or one being written.
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    std::vector<uint8_t> block_;
    StreamCallbacks callbacks_;
};

// Opens a stream. The target: a FILE* (file handle), a const char* path
// (file name, resolved in `scope`), a MemoryBlock* (memory; reading views
// its bytes, appending takes them over, writing starts empty) or a
// StreamCallbacks* (custom, copied). nullptr when the file does not open or
// the kind or access is not known.
Stream* stream_open(StreamKind kind, StreamAccess access, void* target,
                    platform::PathScope scope = platform::PathScope::Program);
// Closes the stream; a memory stream opened for writing or appending hands
// its bytes to `out` when given.
bool stream_close(Stream* stream, MemoryBlock* out = nullptr);
// The number of bytes read; fewer at the end of the stream (recorded).
size_t stream_read(Stream* stream, void* buffer, size_t n);
// The stream, or nullptr on a write failure.
Stream* stream_write(Stream* stream, const void* buffer, size_t n);
// Moves n bytes forward; nullptr past the end of a memory stream (the
// cursor then stands at the end) or of a file.
Stream* stream_skip(Stream* stream, size_t n);

// ---------------------------------------------------------------------------
// Chunks

inline constexpr uint32_t kWriteVersion = 0x31001;
inline constexpr uint32_t kWriteBuild = 0xFFFF;
inline constexpr uint32_t kMinVersion = 0x30100;
inline constexpr uint32_t kMaxVersion = 0x31001;
inline constexpr uint32_t kChunkHeaderSize = 12;

namespace chunk {
inline constexpr uint32_t kStruct = 0x01;
inline constexpr uint32_t kString = 0x02;
inline constexpr uint32_t kExtension = 0x03;
inline constexpr uint32_t kTexture = 0x06;
inline constexpr uint32_t kMaterial = 0x07;
inline constexpr uint32_t kMaterialList = 0x08;
inline constexpr uint32_t kFrameList = 0x0E;
inline constexpr uint32_t kGeometry = 0x0F;
inline constexpr uint32_t kClump = 0x10;
inline constexpr uint32_t kWideString = 0x13;
inline constexpr uint32_t kAtomic = 0x14;
inline constexpr uint32_t kGeometryList = 0x1A;
inline constexpr uint32_t kAnimation = 0x1B;
inline constexpr uint32_t kRightToRender = 0x1F;
inline constexpr uint32_t kFrameSequences = 0x108;
inline constexpr uint32_t kLevelOfDetail = 0x112;
inline constexpr uint32_t kSkin = 0x116;
inline constexpr uint32_t kCollisionTree = 0x11D;
inline constexpr uint32_t kHierarchyNode = 0x11E;
inline constexpr uint32_t kUserData = 0x11F;
inline constexpr uint32_t kAtomicName = 0x1FF;
inline constexpr uint32_t kBinMesh = 0x50E;
inline constexpr uint32_t kNativeData = 0x510;
}  // namespace chunk

struct ChunkHeader {
    uint32_t type = 0;
    uint32_t length = 0;   // payload bytes after the header, nested chunks included
    uint32_t version = 0;
    uint32_t build = 0;
};

// The version and build a library stamp stands for, and back.
void DecodeLibraryStamp(uint32_t stamp, uint32_t* version, uint32_t* build);
uint32_t EncodeLibraryStamp(uint32_t version, uint32_t build);
inline bool VersionAccepted(uint32_t v) { return v >= kMinVersion && v <= kMaxVersion; }

bool read_chunk_header(Stream* stream, ChunkHeader* out);
bool write_chunk_header(Stream* stream, uint32_t type, uint32_t length, uint32_t version = kWriteVersion,
                        uint32_t build = kWriteBuild);
// Reads headers, skipping every chunk of another type, until one of `type`;
// false at the end of the stream or on a bad version.
bool stream_find_chunk(Stream* stream, uint32_t type, uint32_t* length, uint32_t* version);

// String chunks: the characters, a NUL and zero bytes to a multiple of 4.
uint32_t StringChunkSize(const std::string& s);
bool WriteStringChunk(Stream* stream, const std::string& s);

}  // namespace models
