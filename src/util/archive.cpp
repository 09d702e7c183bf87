// archive.cpp -- the binary object stream, checked against the bytes it has.
#include "util/archive.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/msgbox.h"

namespace HG_Util {
namespace {

// Frames hold events; nothing legitimate nests deeper than a few levels.
constexpr int kMaxNesting = 8;

// A class name from the stream, fit for a diagnostic.
std::string Printable(const String& name) {
    // Limits the name to 64 characters and turns anything outside printable ASCII into a question
    // mark, so stream bytes cannot garble the message.
    std::string out;
    for (char c : name.str().substr(0, 64)) out += (c >= ' ' && c <= '~') ? c : '?';
    return out;
}

}  // namespace

Archive::Archive() = default;

Archive::~Archive() { Clear(); }

bool Archive::Add(Object* obj) {
    if (!obj) return false;
    for (Object* held : objects_)
        if (held == obj) return false;
    // The list owns one reference per object, which Clear gives back.
    objects_.push_back(obj);
    obj->AddRef();
    return true;
}

void Archive::Clear() {
    std::vector<Object*> held;
    // The list is emptied before any release, so code run by an object's destruction finds no
    // pointer here to an object already released.
    held.swap(objects_);
    for (Object* obj : held) obj->Release();
}

Object* Archive::GetAt(int index) const {
    if (index < 0 || size_t(index) >= objects_.size()) return nullptr;
    return objects_[size_t(index)];
}

void Archive::Fail(const std::string& why) {
    // The first error is kept, since later ones usually follow from it. An empty reason is
    // replaced because Failed tests whether the text is empty.
    if (error_.empty()) error_ = why.empty() ? "failed" : why;
}

// Every read passes through here. It returns a pointer into the borrowed buffer and advances past
// n bytes, or sets the error and leaves the position alone.
const uint8_t* Archive::Take(size_t n) {
    if (Failed()) return nullptr;
    if (!read_) {
        Fail("nothing to read");
        return nullptr;
    }
    // Comparing n with what remains avoids the sum position_ + n, which could wrap for a huge n.
    if (n > Remaining()) {
        Fail("read of " + std::to_string(n) + " bytes at offset " + std::to_string(position_) +
             " runs past the end (" + std::to_string(size_) + " bytes)");
        return nullptr;
    }
    const uint8_t* p = read_ + position_;
    position_ += n;
    return p;
}

// The write counterpart of Take. The buffer has its full size beforehand and is not grown here, so
// the returned pointer stays valid while the caller fills it.
uint8_t* Archive::Put(size_t n) {
    if (Failed()) return nullptr;
    if (!write_) {
        Fail("nothing to write to");
        return nullptr;
    }
    if (n > Remaining()) {
        Fail("write runs past the buffer sized by StreamSize");
        return nullptr;
    }
    uint8_t* p = write_->data() + position_;
    position_ += n;
    return p;
}

void Archive::ReadString(String& text) {
    text = String();
    // Lengths are stored unsigned but read signed: 2^31 and above are empty text.
    int32_t n = ReadInt32();
    // A length of zero or less gives empty text without an error and consumes only the four length
    // bytes.
    if (n < 1) return;
    const uint8_t* p = Take(size_t(n));
    if (!p) return;
    // The text ends at the first zero byte, yet all n bytes are consumed. Five bytes holding ab, a
    // zero and cd give "ab", and the next read starts after the d.
    const void* zero = std::memchr(p, 0, size_t(n));
    size_t len = zero ? size_t(static_cast<const uint8_t*>(zero) - p) : size_t(n);
    text = String(reinterpret_cast<const char*>(p), len);
}

int32_t Archive::ReadInt32() {
    const uint8_t* p = Take(4);
    if (!p) return 0;
    // The bytes are widened to unsigned before shifting, so a top byte of 128 or more does not
    // overflow a signed int. Bytes 1, 2, 0, 0 give 513.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int64_t Archive::ReadInt64() {
    const uint8_t* p = Take(8);
    if (!p) return 0;
    uint64_t v = 0;
    // Runs from the last byte to the first because the most significant byte is stored last.
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return int64_t(v);
}

uint8_t Archive::ReadByte() {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
}

bool Archive::ReadBool() { return ReadByte() != 0; }

float Archive::ReadFloat() { return std::bit_cast<float>(ReadInt32()); }

bool Archive::ReadBytes(void* dst, size_t n) {
    const uint8_t* p = Take(n);
    if (!p) return false;
    if (n) std::memcpy(dst, p, n);
    return true;
}

int32_t Archive::ReadCount(size_t min_bytes) {
    int32_t n = ReadInt32();
    if (Failed()) return 0;
    if (min_bytes == 0) min_bytes = 1;
    // Dividing the bytes left avoids overflow in n * min_bytes. With 40 bytes left and elements of
    // at least 8, a count of 5 passes and 6 fails, before the caller reserves memory for it.
    if (n < 0 || size_t(n) > Remaining() / min_bytes) {
        // The count has already been consumed, so its own offset is four bytes back.
        Fail("count " + std::to_string(n) + " at offset " + std::to_string(position_ - 4) +
             " does not fit in the bytes left");
        return 0;
    }
    return n;
}

void Archive::WriteString(const String& text) {
    WriteInt32(text.Length());
    if (text.Length() > 0) WriteBytes(text.c_str(), size_t(text.Length()));
}

void Archive::WriteInt32(int32_t v) {
    uint8_t* p = Put(4);
    if (!p) return;
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

void Archive::WriteInt64(int64_t v) {
    uint8_t* p = Put(8);
    if (!p) return;
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(uint64_t(v) >> (8 * i));
}

void Archive::WriteByte(uint8_t v) {
    if (uint8_t* p = Put(1)) *p = v;
}

void Archive::WriteBool(bool v) { WriteByte(v ? 1 : 0); }

void Archive::WriteFloat(float v) { WriteInt32(std::bit_cast<int32_t>(v)); }

void Archive::WriteBytes(const void* src, size_t n) {
    uint8_t* p = Put(n);
    if (p && n) std::memcpy(p, src, n);
}

Object* Archive::ReadObject(const ClassInfo* expected) {
    // A creator may call ReadObject again for its members. Depths 0 to 7 are accepted and a ninth
    // level is refused, which bounds the recursion on malformed input.
    if (depth_ >= kMaxNesting) {
        Fail("objects nested too deeply");
        return nullptr;
    }
    String name;
    ReadString(name);
    if (Failed()) return nullptr;
    const ClassFactoryEntry* entry = ClassFactoryMap::Instance().Find(name);
    if (!entry) {
        Fail("unknown class \"" + Printable(name) + "\"");
        return nullptr;
    }
    // The class record is checked before the creator runs, so no object of an unwanted class is
    // ever constructed from the bytes.
    if (expected && !entry->info->IsA(expected)) {
        Fail("class \"" + Printable(name) + "\" where " + expected->name + " was expected");
        return nullptr;
    }
    ++depth_;
    // Only the class name has been read so far; the creator takes the rest of the object from this
    // archive.
    Object* obj = entry->create ? entry->create(*this) : nullptr;
    --depth_;
    if (!obj) {
        // If the creator already recorded an error, that one stays and this message is ignored.
        Fail("class \"" + Printable(name) + "\" cannot be created");
        return nullptr;
    }
    if (expected && !obj->IsKindOf(expected)) Fail("creator of \"" + Printable(name) + "\" made another class");
    // Also catches an object that was returned although one of its reads failed, so half-read
    // objects do not reach the caller.
    if (Failed()) {
        // Nobody else holds it yet: the release deletes it.
        obj->AddRef();
        obj->Release();
        return nullptr;
    }
    return obj;
}

bool Archive::ReadObjects(const uint8_t* bytes, size_t size, size_t start, const ClassInfo* expected) {
    Clear();
    error_.clear();
    read_ = bytes;
    size_ = size;
    position_ = start;
    depth_ = 0;
    if ((!bytes && size) || start > size) Fail("no bytes to read");
    // This cannot spin: a successful object consumes at least its four-byte name length, and a
    // null result always comes with the error set.
    while (!Failed() && position_ < size_) {
        Object* obj = ReadObject(expected);
        // A new object arrives without references; Add gives it the list's.
        if (obj) Add(obj);
    }
    read_ = nullptr;
    body_complete_ = !Failed();
    return body_complete_;
}

int Archive::GetStreamSize() const {
    // Summed in a wider type so that the total can be clamped instead of overflowing an int.
    long long total = 0;
    for (const Object* obj : objects_) total += obj->StreamSize();
    return total > INT32_MAX ? INT32_MAX : int(total);
}

bool Archive::WriteObjects(std::vector<uint8_t>& out) {
    out.clear();
    error_.clear();
    int total = GetStreamSize();
    std::vector<uint8_t> buffer(size_t(total > 0 ? total : 0));
    write_ = &buffer;
    size_ = buffer.size();
    position_ = 0;
    const Object* culprit = nullptr;
    for (const Object* obj : objects_) {
        size_t before = position_;
        obj->Write(*this);
        // The buffer limit alone would miss an object that writes too little, or one that runs
        // into the next object's share, so each is measured against its own claim.
        if (!Failed() && position_ - before != size_t(obj->StreamSize()))
            Fail("wrote " + std::to_string(position_ - before) + " bytes, StreamSize is " +
                 std::to_string(obj->StreamSize()));
        if (Failed()) {
            culprit = obj;
            break;
        }
    }
    write_ = nullptr;
    if (Failed()) {
        platform::DebugPrintf("Archive::WriteObjects() - %s: %s\n", culprit->GetClassInfo()->name, error_.c_str());
        return false;
    }
    out.swap(buffer);
    return true;
}

bool Archive::Load(const char* path, const ClassInfo* expected, platform::PathScope scope) {
    std::string data;
    if (!path || !platform::ReadWholeFile(path, &data, scope) || data.size() <= 7) return false;
    // Only the low byte of each header integer counts.
    major_ = uint8_t(data[0]);
    // Byte 4 is the low byte of the second little-endian integer. The size test above guarantees
    // all eight header bytes.
    minor_ = uint8_t(data[4]);
    if (major_ >= 10 || minor_ >= 100) return false;
    if (!ReadObjects(reinterpret_cast<const uint8_t*>(data.data()), data.size(), 8, expected))
        platform::DebugPrintf("Archive::Load(%s) - %s; %d objects kept\n", path, error_.c_str(), GetCount());
    return true;
}

bool Archive::Save(const char* path, platform::PathScope scope) {
    std::vector<uint8_t> body;
    // Serialising comes before opening, because "wb" empties an existing file; an object that
    // fails to serialise leaves the old file untouched.
    if (!path || !WriteObjects(body)) return false;
    std::string why;
    FILE* f = platform::OpenFile(path, "wb", scope, &why);
    if (!f) {
        platform::DebugPrintf("Archive::Save() - %s\n", why.c_str());
        return false;
    }
    static const uint8_t kHeader[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    bool ok = std::fwrite(kHeader, 1, 8, f) == 8;
    if (!body.empty()) ok = ok && std::fwrite(body.data(), 1, body.size(), f) == body.size();
    // fclose stands first so that it runs even after a failed write. Its result counts because
    // buffered bytes may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) platform::DebugPrintf("Archive::Save() - Could not write %s\n", path);
    return ok;
}

size_t FileSize(const char* path, platform::PathScope scope) {
    FILE* f = path ? platform::OpenFile(path, "rb", scope) : nullptr;
    if (!f) return 0;
    long n = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    std::fclose(f);
    // An empty file and a failed seek also give 0.
    return n > 0 ? size_t(n) : 0;
}

}  // namespace HG_Util
