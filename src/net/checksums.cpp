// checksums.cpp -- XOR checksums and 64-bit digests of whole files.
#include "net/checksums.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "battle/databases.h"
#include "battle/fnv_hash.h"

namespace HG_Net {

// Reduces files to an XOR byte and a 64-bit digest, and finds where two machines' data files part.
// Compute fills the sums of the table's files by index and lists the further animation files by
// name; Assume puts given values in their place. The comparisons then set the other machine's
// lists against these members. They do not look at whether the sums were computed, so a caller has
// to make sure of that first. One DataFileChecksums object is shared by the whole program.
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
    // On failure *out keeps its old value. Both sums come from this one read, so they describe the
    // same bytes.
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

namespace {

bool SameNameNoCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The cast to uint8_t keeps characters above 127 from reaching tolower as negative values,
    // which it does not allow.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

bool IsDataTableName(const std::string& name) {
    for (const char* table : DataFileNames)
        if (SameNameNoCase(name, table)) return true;
    return false;
}

}  // namespace

bool DataFileChecksums::Compute() {
    // Reading real files ends an assumed state, so ComputeForJoin reads them again from then on.
    assumed_ = false;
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
    // Cleared even when the table failed; the loop then stops at once and no extras from an
    // earlier run remain.
    extras_.clear();
    for (const std::string& name : animation_file_names()) {
        if (!ok) break;
        // Files of the table already have their sums by index and must not be listed twice.
        if (IsDataTableName(name)) continue;
        const std::string path = DataBaseFolder + name;
        FileSums sums;
        // An unreadable file fails the whole computation, since whether it gives records is only
        // asked afterwards.
        if (!SumFile(path, &sums, platform::PathScope::Data)) {
            error_ = name;
            ok = false;
            break;
        }
        // A file the load takes no record from leaves the battle as it is.
        if (animation_file_gives_records(path)) extras_.push_back(NamedDigest{name, sums.digest});
    }
    computed_ = ok;
    return ok;
}

void DataFileChecksums::Assume(const uint8_t* bytes, const uint64_t* digests) {
    // The caller must supply DataFileCount bytes, and as many digests when that pointer is not
    // null. The extras and the error text stay as they were.
    std::memcpy(bytes_, bytes, DataFileCount);
    for (int i = 0; i < DataFileCount; ++i) digests_[i] = digests ? digests[i] : 0;
    computed_ = assumed_ = true;
}

bool DataFileChecksums::ComputeFile(const std::string& path, uint8_t* out, platform::PathScope scope) {
    if (ChecksumFile(path, out, scope)) return true;
    // Only the error text changes; the table's sums and the computed state are not touched.
    error_ = path;
    return false;
}

bool DataFileChecksums::ComputeFile(const std::string& path, FileSums* out, platform::PathScope scope) {
    if (SumFile(path, out, scope)) return true;
    error_ = path;
    return false;
}

bool DataFileChecksums::Match(const uint8_t* bytes) const {
    // Compares the XOR bytes alone, not the digests. A null pointer never matches.
    return bytes && std::memcmp(bytes, bytes_, DataFileCount) == 0;
}

namespace {

bool FileDiffers(const DataFileChecksums& own, int i, const std::vector<uint8_t>& bytes,
                 const std::vector<uint64_t>& digests) {
    // The length checks come first, so an index beyond a short list counts as different and is
    // never read.
    return size_t(i) >= bytes.size() || size_t(i) >= digests.size() || bytes[size_t(i)] != own.GetBytes()[i] ||
           digests[size_t(i)] != own.GetDigests()[i];
}

}  // namespace

int DataFileChecksums::FirstDiffering(const std::vector<uint8_t>& bytes, const std::vector<uint64_t>& digests) const {
    for (int i = 0; i < DataFileCount; ++i)
        if (FileDiffers(*this, i, bytes, digests)) return i;
    // Reached only when both lists cover the whole table, so an unequal size means a longer list.
    // The value returned is one past the last table index and must not be used to look up a name.
    if (bytes.size() != size_t(DataFileCount) || digests.size() != size_t(DataFileCount)) return DataFileCount;
    return -1;
}

std::vector<std::string> DataFileChecksums::Differing(const std::vector<uint8_t>& bytes,
                                                      const std::vector<uint64_t>& digests) const {
    // Surplus entries are not reported: lists of 14 whose first 13 agree give no names here, while
    // FirstDiffering returns 13.
    std::vector<std::string> names;
    for (int i = 0; i < DataFileCount; ++i)
        if (FileDiffers(*this, i, bytes, digests)) names.push_back(DataFileNames[i]);
    return names;
}

namespace {

// The data folder resolves a name whatever its case: "Run.AZZ" and
// "run.azz" are the same file to the load.
std::string ResolvedName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    return lower;
}

std::vector<NamedDigest> ByResolvedName(std::vector<NamedDigest> list) {
    // The list is a copy, so lowering the names leaves the caller's spelling intact for display.
    for (NamedDigest& file : list) file.name = ResolvedName(file.name);
    std::sort(list.begin(), list.end(), [](const NamedDigest& a, const NamedDigest& b) { return a.name < b.name; });
    return list;
}

}  // namespace

std::string DataFileChecksums::FirstDifferingExtra(const std::vector<NamedDigest>& extras) const {
    // The same names in the same order on both machines: the first place
    // where the lists part names the file.
    const std::vector<NamedDigest> theirs = ByResolvedName(extras);
    const std::vector<NamedDigest> own = ByResolvedName(extras_);
    // The name as this machine lists it, else as the other does.
    auto shown = [&](const std::string& resolved) {
        // Own names are searched first. The names passed in below come from one of the two lists,
        // so the search finds them.
        for (const std::vector<NamedDigest>* list : {&extras_, &extras})
            for (const NamedDigest& file : *list)
                if (ResolvedName(file.name) == resolved) return std::string(DataBaseFolder) + file.name;
        return std::string(DataBaseFolder) + resolved;
    };
    for (size_t i = 0; i < std::max(own.size(), theirs.size()); ++i) {
        if (i >= own.size()) return shown(theirs[i].name);
        if (i >= theirs.size()) return shown(own[i].name);
        if (own[i] == theirs[i]) continue;
        // In sorted lists the smaller name is the one the other side lacks: own a, c against a, b,
        // c parts at c and b, and b is named. When only the digests differ, both names are the
        // same.
        return shown(std::min(own[i].name, theirs[i].name));
    }
    return std::string();
}

// The index is not checked and must lie in 0 to DataFileCount - 1.
std::string DataFilePath(int index) { return std::string(DataBaseFolder) + DataFileNames[index]; }

std::string MakeFileErrorText(const std::string& name) { return "Error! Unable to open or locate file: " + name; }

DataFileChecksums& GetDataFileChecksums() {
    // Built at the first call, with nothing computed yet.
    static DataFileChecksums checksums;
    return checksums;
}

}  // namespace HG_Net
