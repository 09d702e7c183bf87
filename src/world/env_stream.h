// env_stream.h -- the environment's binary file stream.
//
// World files and the land textures inside them are read through this
// stream: whole blocks or nothing, with the file's length known at open so
// that every size and count can be checked against the bytes that are there.
// Paths are game paths through the resolver; a name that came from a data
// file opens only inside the data folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/paths.h"

class EnvFileStream {
public:
    EnvFileStream() = default;
    ~EnvFileStream() { Close(); }
    EnvFileStream(const EnvFileStream&) = delete;
    EnvFileStream& operator=(const EnvFileStream&) = delete;

    // Resets the byte count, keeps the path and opens the file ("rb", "wb").
    bool Open(const char* path, const char* mode, platform::PathScope scope = platform::PathScope::Data);
    void Close();
    bool IsOpen() const { return open_; }

    // One block of size bytes; false (and the position undefined) when the
    // file holds fewer.
    bool Read(void* buffer, int64_t size);
    // Writes count items of size bytes; the byte count grows by size x count.
    size_t Write(const void* buffer, size_t size, size_t count);
    // origin: SEEK_SET, SEEK_CUR or SEEK_END. A position outside the file
    // is refused.
    bool Seek(int64_t offset, int origin);
    int64_t Tell() const;
    // The file's length when it was opened for reading.
    int64_t Size() const { return size_; }
    int64_t Remaining() const { return size_ - Tell(); }

    const std::string& Path() const { return path_; }
    platform::PathScope Scope() const { return scope_; }
    int32_t ByteCount() const { return byte_count_; }

private:
    int32_t byte_count_ = 0;
    std::string path_;
    platform::PathScope scope_ = platform::PathScope::Data;
    FILE* file_ = nullptr;
    bool open_ = false;
    int64_t size_ = 0;
};
