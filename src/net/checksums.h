// checksums.h -- the one-byte checksums of the database and scenario files.
//
// Two machines can play the same battle only when they read the same data.
// Each of the 13 database files reduces to the XOR of its bytes; the client
// sends its 13 bytes when it joins and the host compares them with its own.
// A scenario file reduces the same way and its byte travels with the battle
// setup. XOR is blind to the order of bytes and misses one change in 256, so
// each file also reduces to a 64-bit digest that travels after its byte, and
// the two machines compare both.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "util/constants.h"

namespace HG_Net {

// The XOR of the bytes, from 0.
uint8_t ChecksumBytes(const void* data, size_t size);
// The 64-bit FNV-1a of the bytes: it sees bytes moved as well as changed.
uint64_t DigestBytes(const void* data, size_t size);
inline uint64_t DigestBytes(const std::string& bytes) { return DigestBytes(bytes.data(), bytes.size()); }

// What two machines compare of a file.
struct FileSums {
    uint8_t byte = 0;
    uint64_t digest = 0;
    bool operator==(const FileSums&) const = default;
};
FileSums SumBytes(const void* data, size_t size);
inline FileSums SumBytes(const std::string& bytes) { return SumBytes(bytes.data(), bytes.size()); }
// Both sums of a file, read once; false as ChecksumFile.
bool SumFile(const std::string& path, FileSums* out, platform::PathScope scope = platform::PathScope::Program);

// The XOR of every byte of a file, from 0 (an empty file gives 0). False when
// the file cannot be opened or read whole.
bool ChecksumFile(const std::string& path, uint8_t* out, platform::PathScope scope = platform::PathScope::Program);

// A file compared by its name and digest alone.
struct NamedDigest {
    std::string name;
    uint64_t digest = 0;
    bool operator==(const NamedDigest&) const = default;
};

class DataFileChecksums {
public:
    // Fills the bytes from the data folder's "Data\Base\" (the files the
    // databases read) in table order. At the first file that cannot be read,
    // its table name becomes the error text, the later bytes keep their
    // values and the result is false; the checksums then do not count as
    // computed, so that nobody sends or compares them. The animation files
    // the databases read beside the table's ("*.azz") get digests too, those
    // that give the databases a record (a stray file of head lines changes
    // nothing).
    bool Compute();
    // A file's byte into *out; when the file cannot be read the path becomes
    // the error text, *out is unchanged and the result false.
    bool ComputeFile(const std::string& path, uint8_t* out,
                     platform::PathScope scope = platform::PathScope::Program);
    // The same with both sums.
    bool ComputeFile(const std::string& path, FileSums* out, platform::PathScope scope = platform::PathScope::Program);
    // All 13 bytes equal, index by index.
    bool Match(const uint8_t* bytes) const;
    // The table index of the first file whose byte or digest differs from
    // these (a file the lists do not reach differs); DataFileCount when the
    // 13 agree but a list is longer; -1 when everything agrees.
    int FirstDiffering(const std::vector<uint8_t>& bytes, const std::vector<uint64_t>& digests) const;
    // The table names of the files whose byte or digest differs from these.
    std::vector<std::string> Differing(const std::vector<uint8_t>& bytes, const std::vector<uint64_t>& digests) const;
    // The first name, in name order, of an animation file beyond the table
    // that one list has and the other lacks or has with another digest;
    // empty when the lists agree. Names count as the data folder resolves
    // them, whatever their case.
    std::string FirstDifferingExtra(const std::vector<NamedDigest>& extras) const;
    const std::vector<NamedDigest>& GetExtras() const { return extras_; }

    bool IsComputed() const { return computed_; }
    // Takes bytes (and digests, 0 without them) computed elsewhere as this
    // machine's, counted as computed (a stand-in machine of a test or a fuzz
    // target).
    void Assume(const uint8_t* bytes, const uint64_t* digests = nullptr);
    // What a join compares: the files read anew, so that a file put right
    // while the program runs counts at the next join; assumed checksums (a
    // stand-in machine has no files) stay as they are.
    bool ComputeForJoin() { return assumed_ || Compute(); }
    const uint8_t* GetBytes() const { return bytes_; }
    const uint64_t* GetDigests() const { return digests_; }
    // The name of the last file that could not be read ("No Error" before any).
    const std::string& GetErrorText() const { return error_; }

private:
    uint8_t bytes_[DataFileCount] = {};
    uint64_t digests_[DataFileCount] = {};
    std::vector<NamedDigest> extras_;  // in name order
    bool computed_ = false;
    bool assumed_ = false;
    std::string error_ = "No Error";
};

// The program's checksums, computed once per run by the first screen that needs them.
DataFileChecksums& GetDataFileChecksums();

// The path of a database file of the table, as a box names it.
std::string DataFilePath(int index);

// "Error! Unable to open or locate file: " and the file's name.
std::string MakeFileErrorText(const std::string& name);

}  // namespace HG_Net
