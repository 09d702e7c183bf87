// object.h -- streamable objects, their class records and the class factory.
//
// Every object that goes into a file or over the network derives from
// HG_Util::Object. Each class has one static class record (its name and its
// base's record); the class factory maps the name that opens an object in a
// stream to the record and a creator, so a reader can check what a stream
// claims to hold before it builds anything from it.
//
// A streamable class:
//
//   class Thing : public HG_Util::Object {
//       HG_DECLARE_CLASS(Thing)
//   public:
//       ~Thing() override;
//       void Read(HG_Util::Archive& ar) override;        // base Read first, then own fields
//       void Write(HG_Util::Archive& ar) const override; // base Write first, same order
//       int MemSize() const override;
//       int StreamSize() const override;                 // exactly what Write appends
//   };
//   HG_DEFINE_CLASS(Thing, HG_Util::Object, "Thing")      // in the .cpp
//
// and its library's registration call does HG_Util::RegisterClass<Thing>().
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "util/hgstring.h"

namespace HG_Util {

class Archive;
class Object;

// One static record per class, built by constant initialisation.
struct ClassInfo {
    const ClassInfo* base;  // the direct base's record; nullptr for Object
    const char* name;       // the class name as it goes into streams

    // True when `other` is this record or one of its bases.
    bool IsA(const ClassInfo* other) const;
};

class Object {
public:
    Object();
    Object(const Object& other);  // copies the name; the copy starts with no references
    Object& operator=(const Object& other);
    virtual ~Object() = 0;

    // Itself when its name is exactly `name` (case-sensitive), else nullptr.
    virtual Object* IsNamed(const char* name);
    virtual const ClassInfo* GetClassInfo() const { return &classInfo; }
    // Reads the object name; the class name was read by whoever dispatched.
    virtual void Read(Archive& ar);
    // Writes the class name, then the object name.
    virtual void Write(Archive& ar) const;
    virtual int MemSize() const;
    // The bytes Write appends: class-name length + name length + 8.
    virtual int StreamSize() const;
    virtual uint8_t GetChecksum() const { return 0; }

    bool IsKindOf(const ClassInfo* info) const { return GetClassInfo()->IsA(info); }

    void AddRef() { ++refs_; }
    // Drops a reference; the release that takes the count from 1 to 0 deletes
    // the object and returns 0. Returns the new count.
    int Release();
    int GetRefCount() const { return refs_; }

    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }

    // The live-object list, newest first.
    static Object* FirstLive();
    Object* NextLive() const { return next_; }

    static const ClassInfo classInfo;

protected:
    String name_;

private:
    int32_t refs_ = 0;
    Object* prev_ = nullptr;
    Object* next_ = nullptr;

    void Link();
};

// A creator builds an object of its class and runs its Read on the archive,
// which stands just after the class name. Abstract classes' creators give nullptr.
using Creator = Object* (*)(Archive& ar);
// Builds an object with its defaults and reads nothing; none for abstract classes.
using Constructor = Object* (*)();

struct ClassFactoryEntry {
    const ClassInfo* info;
    Creator create;
    Constructor construct;
};

// The class factory: class name (case-sensitive) to record and creator.
class ClassFactoryMap {
public:
    using Entries = std::map<std::string, ClassFactoryEntry, std::less<>>;

    // The process-wide map, made on first use.
    static ClassFactoryMap& Instance();

    // Enters a class under its record's name; when the name is present the
    // first entry stays and the call returns false.
    bool RegisterClass(const ClassInfo* info, Creator create, Constructor construct);
    // nullptr for a name that is not registered.
    const ClassFactoryEntry* Find(std::string_view name) const;
    const Entries& GetEntries() const { return entries_; }

private:
    Entries entries_;
};

template <class T>
Object* ConstructObject() {
    if constexpr (std::is_abstract_v<T>) return nullptr;
    else return new T();
}

// The usual creator: the object with its defaults, then its Read.
template <class T>
Object* CreateObject(Archive& ar) {
    Object* obj = ConstructObject<T>();
    if (obj) obj->Read(ar);
    return obj;
}

// Enters T in the process-wide factory, with its own creator when it needs
// one (to set fields before Read). Abstract classes create nothing.
template <class T>
bool RegisterClass(Creator create = &CreateObject<T>) {
    Constructor construct = std::is_abstract_v<T> ? nullptr : &ConstructObject<T>;
    return ClassFactoryMap::Instance().RegisterClass(&T::classInfo, create, construct);
}

}  // namespace HG_Util

// In a class body: the class record and its GetClassInfo.
#define HG_DECLARE_CLASS(Class)                                                            \
public:                                                                                    \
    static const ::HG_Util::ClassInfo classInfo;                                           \
    const ::HG_Util::ClassInfo* GetClassInfo() const override { return &classInfo; }       \
                                                                                           \
private:

// In the class's source file: the record, with its base and stream name.
#define HG_DEFINE_CLASS(Class, Base, Name) \
    constinit const ::HG_Util::ClassInfo Class::classInfo{&Base::classInfo, Name};

namespace HG_Util {

// The HG_Util module's random-number object, kept from start-up to shutdown.
class Random : public Object {
    HG_DECLARE_CLASS(Random)
};

}  // namespace HG_Util
