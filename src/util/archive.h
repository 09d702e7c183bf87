// archive.h -- the binary object stream.
//
// An archive holds an ordered list of counted object references and turns it
// into bytes and back: bare (the body of every network packet) or as a file
// with an 8-byte header (options, saves, replays). Every element is
// little-endian with no padding:
//
//   string  u32 length n, then n bytes, no terminator
//   object  class-name string, object-name string, the class's own fields
//   buffer  objects back to back
//   file    i32 major (1), i32 minor (1), then a buffer to the end
//
// Reading is safe against any bytes: every read is checked against the end
// of the buffer, and the first read that would run past it sets a sticky
// error (reads then give zeros and empty text). Objects are checked against
// an expected base class through their class records before anything is
// built from the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "util/object.h"

namespace HG_Util {

class Archive {
public:
    Archive();
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Appends the object and adds a reference; false for nullptr and for an
    // object already held.
    bool Add(Object* obj);
    // Releases every object in list order and empties the list.
    void Clear();
    int GetCount() const { return int(objects_.size()); }
    // The object at index, or nullptr out of range. Adds no reference.
    Object* GetAt(int index) const;

    // Rebuilds the list from bytes [start, size) of a buffer the caller keeps.
    // Every object must be of class `expected` or derived from it (nullptr
    // accepts any class: only for trusted bytes). False at an
    // unknown class, an unexpected class or a malformed object; the objects
    // before it stay in the list.
    bool ReadObjects(const uint8_t* bytes, size_t size, size_t start, const ClassInfo* expected);
    // Serialises the list into `out` (sized by GetStreamSize). False, with
    // `out` empty, when an object's Write does not append exactly its
    // StreamSize.
    bool WriteObjects(std::vector<uint8_t>& out);
    // The sum of the objects' StreamSize: what WriteObjects produces.
    int GetStreamSize() const;

    // Reads a file written by Save. False when it is missing, 7 bytes or
    // shorter, or its header's first byte is 10 or more or its fifth byte 100
    // or more (the list is then unchanged). Otherwise the body is read with
    // ReadObjects and the result is true even when the body held a fault:
    // callers keep the objects read before it. BodyComplete says whether the
    // whole body was read.
    bool Load(const char* path, const ClassInfo* expected,
              platform::PathScope scope = platform::PathScope::Program);
    // Writes the header (1, 1) and the objects; false when the file cannot be
    // written or an object does not serialise as it claims.
    bool Save(const char* path, platform::PathScope scope = platform::PathScope::Program);
    // Whether the last ReadObjects or accepted Load read every object of the body.
    bool BodyComplete() const { return body_complete_; }

    int GetMajor() const { return major_; }
    int GetMinor() const { return minor_; }

    // Reads one object from the current position (class name, then the
    // object through its creator). nullptr, with the error set, at an unknown
    // or unexpected class, a class that cannot be created or a malformed
    // object. The result has no references. Containers of objects (frames)
    // read their members with this.
    Object* ReadObject(const ClassInfo* expected);

    // The elements, for the classes' Read and Write. Reads past the end give
    // 0, false or empty text and set the sticky error.
    void ReadString(String& text);
    int32_t ReadInt32();
    int64_t ReadInt64();
    uint8_t ReadByte();
    bool ReadBool();
    float ReadFloat();
    bool ReadBytes(void* dst, size_t n);
    // An i32 count of elements of at least min_bytes each: a negative count,
    // or one whose elements cannot fit in the bytes left, sets the error and
    // gives 0.
    int32_t ReadCount(size_t min_bytes);

    void WriteString(const String& text);
    void WriteInt32(int32_t v);
    void WriteInt64(int64_t v);
    void WriteByte(uint8_t v);
    void WriteBool(bool v);
    void WriteFloat(float v);
    void WriteBytes(const void* src, size_t n);

    // The sticky error: set by the first read or write that does not fit, or
    // by a class's Read through Fail. Cleared when a read or write starts.
    bool Failed() const { return !error_.empty(); }
    const std::string& GetError() const { return error_; }
    void Fail(const std::string& why);
    size_t Remaining() const { return position_ < size_ ? size_ - position_ : 0; }

private:
    int32_t major_ = 1;
    int32_t minor_ = 1;
    std::vector<Object*> objects_;
    const uint8_t* read_ = nullptr;   // borrowed during a read
    std::vector<uint8_t>* write_ = nullptr;  // the buffer being written
    size_t size_ = 0;
    size_t position_ = 0;
    int depth_ = 0;  // objects being read inside objects
    bool body_complete_ = true;
    std::string error_;

    const uint8_t* Take(size_t n);
    uint8_t* Put(size_t n);
};

// The size of a file in bytes, 0 when it does not exist.
size_t FileSize(const char* path, platform::PathScope scope = platform::PathScope::Program);

}  // namespace HG_Util
