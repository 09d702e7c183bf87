// checksums.cpp -- XOR checksums of whole files.
#include "net/checksums.h"

#include <cstring>

namespace HG_Net {

uint8_t ChecksumBytes(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum ^= bytes[i];
    return sum;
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
        if (!ChecksumFile(std::string(DataBaseFolder) + DataFileNames[i], &bytes_[i], platform::PathScope::Data)) {
            error_ = DataFileNames[i];
            ok = false;
            break;
        }
    }
    computed_ = ok;
    return ok;
}

void DataFileChecksums::Assume(const uint8_t* bytes) {
    std::memcpy(bytes_, bytes, DataFileCount);
    computed_ = true;
}

bool DataFileChecksums::ComputeFile(const std::string& path, uint8_t* out, platform::PathScope scope) {
    if (ChecksumFile(path, out, scope)) return true;
    error_ = path;
    return false;
}

bool DataFileChecksums::Match(const uint8_t* bytes) const {
    return bytes && std::memcmp(bytes, bytes_, DataFileCount) == 0;
}

std::vector<std::string> DataFileChecksums::Differing(const uint8_t* bytes) const {
    std::vector<std::string> names;
    for (int i = 0; i < DataFileCount; ++i)
        if (bytes && bytes[i] != bytes_[i]) names.push_back(DataFileNames[i]);
    return names;
}

std::string MakeFileErrorText(const std::string& name) { return "Error! Unable to open or locate file: " + name; }

DataFileChecksums& GetDataFileChecksums() {
    static DataFileChecksums checksums;
    return checksums;
}

}  // namespace HG_Net
