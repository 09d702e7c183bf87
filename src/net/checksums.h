// checksums.h -- the one-byte checksums of the database and scenario files.
//
// Two machines can play the same battle only when they read the same data.
// Each of the 13 database files reduces to the XOR of its bytes; the client
// sends its 13 bytes when it joins and the host compares them with its own.
// A scenario file reduces the same way and its byte travels with the battle
// setup. XOR is blind to the order of bytes: it catches a different file, not
// a shuffled one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "util/constants.h"

namespace HG_Net {

// The XOR of the bytes, from 0.
uint8_t ChecksumBytes(const void* data, size_t size);

// The XOR of every byte of a file, from 0 (an empty file gives 0). False when
// the file cannot be opened or read whole.
bool ChecksumFile(const std::string& path, uint8_t* out, platform::PathScope scope = platform::PathScope::Program);

class DataFileChecksums {
public:
    // Fills the bytes from the data folder's "Data\Base\" (the files the
    // databases read) in table order. At the first file that cannot be read,
    // its table name becomes the error text, the later bytes keep their
    // values and the result is false; the checksums then do not count as
    // computed, so that nobody sends or compares them.
    bool Compute();
    // A file's byte into *out; when the file cannot be read the path becomes
    // the error text, *out is unchanged and the result false.
    bool ComputeFile(const std::string& path, uint8_t* out,
                     platform::PathScope scope = platform::PathScope::Program);
    // All 13 bytes equal, index by index.
    bool Match(const uint8_t* bytes) const;
    // The table names of the files whose bytes differ from these.
    std::vector<std::string> Differing(const uint8_t* bytes) const;

    bool IsComputed() const { return computed_; }
    // Takes bytes computed elsewhere as this machine's, counted as computed
    // (a stand-in machine of a test or a fuzz target).
    void Assume(const uint8_t* bytes);
    const uint8_t* GetBytes() const { return bytes_; }
    // The name of the last file that could not be read ("No Error" before any).
    const std::string& GetErrorText() const { return error_; }

private:
    uint8_t bytes_[DataFileCount] = {};
    bool computed_ = false;
    std::string error_ = "No Error";
};

// The program's checksums, computed once per run by the first screen that needs them.
DataFileChecksums& GetDataFileChecksums();

// "Error! Unable to open or locate file: " and the file's name.
std::string MakeFileErrorText(const std::string& name);

}  // namespace HG_Net
