// env_stream.cpp -- the environment's binary file stream.
#include "world/env_stream.h"

// Wraps a C FILE for block reads and writes, with the length measured once at open. Open drops any
// earlier file, then finds the length by seeking to the end and back, so the first read starts at
// byte 0. While nothing is open, the other calls fail or return 0.
bool EnvFileStream::Open(const char* path, const char* mode, platform::PathScope scope) {
    Close();
    byte_count_ = 0;
    path_ = path ? path : "";
    scope_ = scope;
    std::string error;
    file_ = platform::OpenFile(path_, mode, scope, &error);
    open_ = file_ != nullptr;
    size_ = 0;
    if (open_ && std::fseek(file_, 0, SEEK_END) == 0) {
        size_ = std::ftell(file_);
        std::fseek(file_, 0, SEEK_SET);
    }
    return open_;
}

void EnvFileStream::Close() {
    if (open_) std::fclose(file_);
    file_ = nullptr;
    open_ = false;
    byte_count_ = 0;
}

bool EnvFileStream::Read(void* buffer, int64_t size) {
    if (!open_ || size < 0) return false;
    if (size == 0) return true;
    // Asking for one item of size bytes makes a short read return 0 items, so a partial block
    // counts as failure.
    return std::fread(buffer, size_t(size), 1, file_) == 1;
}

size_t EnvFileStream::Write(const void* buffer, size_t size, size_t count) {
    if (!open_) return 0;
    size_t n = std::fwrite(buffer, size, count, file_);
    byte_count_ += int32_t(size * count);
    return n;
}

bool EnvFileStream::Seek(int64_t offset, int origin) {
    if (!open_) return false;
    // With a length of 100, offset -20 from SEEK_END gives 80; 100 itself is accepted, 101
    // refused.
    int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? Tell() : size_;
    int64_t target = base + offset;
    if (target < 0 || target > size_) return false;
    return std::fseek(file_, long(target), SEEK_SET) == 0;
}

int64_t EnvFileStream::Tell() const { return open_ ? int64_t(std::ftell(file_)) : 0; }
