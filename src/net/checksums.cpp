// checksums.cpp -- XOR checksums and 64-bit digests of whole files.
#include "net/checksums.h"

#include <cstring>

#include "battle/fnv_hash.h"

namespace HG_Net {

uint8_t ChecksumBytes(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum ^= bytes[i];
    return sum;
}

uint64_t DigestBytes(const void* data, size_t size) {
    FnvHash h;
    h.add(data, size);
    return h.h;
}

FileSums SumBytes(const void* data, size_t size) { return FileSums{ChecksumBytes(data, size), DigestBytes(data, size)}; }

bool SumFile(const std::string& path, FileSums* out, platform::PathScope scope) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, &bytes, scope)) return false;
    *out = SumBytes(bytes);
    return true;
}

bool ChecksumFile(const std::string& path, uint8_t* out, platform::PathScope scope) {
    std::string bytes;
    // A read cut short counts as a file that cannot be read, not as a checksum of part of it.
    if (!platform::ReadWholeFile(path, &bytes, scope)) return false;
    *out = ChecksumBytes(bytes.data(), bytes.size());
    return true;
}

bool DataFileChecksums::Compute() {
    bool ok = true;
    for (int i = 0; i < DataFileCount; ++i) {
        FileSums sums;
        if (!SumFile(DataFilePath(i), &sums, platform::PathScope::Data)) {
            error_ = DataFileNames[i];
            ok = false;
            break;
        }
        bytes_[i] = sums.byte;
        digests_[i] = sums.digest;
    }
    computed_ = ok;
    return ok;
}

void DataFileChecksums::Assume(const uint8_t* bytes, const uint64_t* digests) {
    std::memcpy(bytes_, bytes, DataFileCount);
    for (int i = 0; i < DataFileCount; ++i) digests_[i] = digests ? digests[i] : 0;
    computed_ = true;
}

bool DataFileChecksums::ComputeFile(const std::string& path, uint8_t* out, platform::PathScope scope) {
    if (ChecksumFile(path, out, scope)) return true;
    error_ = path;
    return false;
}

bool DataFileChecksums::ComputeFile(const std::string& path, FileSums* out, platform::PathScope scope) {
    if (SumFile(path, out, scope)) return true;
    error_ = path;
    return false;
}

bool DataFileChecksums::Match(const uint8_t* bytes) const {
    return bytes && std::memcmp(bytes, bytes_, DataFileCount) == 0;
}

namespace {

bool FileDiffers(const DataFileChecksums& own, int i, const std::vector<uint8_t>& bytes,
                 const std::vector<uint64_t>& digests) {
    return size_t(i) >= bytes.size() || size_t(i) >= digests.size() || bytes[size_t(i)] != own.GetBytes()[i] ||
           digests[size_t(i)] != own.GetDigests()[i];
}

}  // namespace

int DataFileChecksums::FirstDiffering(const std::vector<uint8_t>& bytes, const std::vector<uint64_t>& digests) const {
    for (int i = 0; i < DataFileCount; ++i)
        if (FileDiffers(*this, i, bytes, digests)) return i;
    if (bytes.size() != size_t(DataFileCount) || digests.size() != size_t(DataFileCount)) return DataFileCount;
    return -1;
}

std::vector<std::string> DataFileChecksums::Differing(const std::vector<uint8_t>& bytes,
                                                      const std::vector<uint64_t>& digests) const {
    std::vector<std::string> names;
    for (int i = 0; i < DataFileCount; ++i)
        if (FileDiffers(*this, i, bytes, digests)) names.push_back(DataFileNames[i]);
    return names;
}

std::string DataFilePath(int index) { return std::string(DataBaseFolder) + DataFileNames[index]; }

std::string MakeFileErrorText(const std::string& name) { return "Error! Unable to open or locate file: " + name; }

DataFileChecksums& GetDataFileChecksums() {
    static DataFileChecksums checksums;
    return checksums;
}

}  // namespace HG_Net
