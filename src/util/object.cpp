// object.cpp -- the object base, the live-object list and the class factory.
#include "util/object.h"

#include <cstring>

#include "util/archive.h"

namespace HG_Util {
namespace {

// Keeps the live objects on one doubly linked list, counts references, stores names in archives
// and maps class names to factory entries. Construction links an object at the head and
// destruction unlinks it, so FirstLive gives the newest. The list has no lock, so threads must not
// create or destroy objects at the same time.
Object* g_live_head = nullptr;

}  // namespace

constinit const ClassInfo Object::classInfo{nullptr, "Object"};
HG_DEFINE_CLASS(Random, Object, "Random")

bool ClassInfo::IsA(const ClassInfo* other) const {
    for (const ClassInfo* info = this; info; info = info->base)
        if (info == other) return true;
    return false;
}

Object::Object() { Link(); }

// Copies the name alone; the copy gets its own place in the list.
Object::Object(const Object& other) : name_(other.name_) { Link(); }

Object& Object::operator=(const Object& other) {
    name_ = other.name_;
    return *this;
}

void Object::Link() {
    next_ = g_live_head;
    if (next_) next_->prev_ = this;
    g_live_head = this;
}

Object::~Object() {
    if (prev_) prev_->next_ = next_;
    else g_live_head = next_;
    if (next_) next_->prev_ = prev_;
}

Object* Object::FirstLive() { return g_live_head; }

Object* Object::IsNamed(const char* name) {
    if (!name) return nullptr;
    return name_.str() == name ? this : nullptr;
}

void Object::Read(Archive& ar) { ar.ReadString(name_); }

// The class name goes first, but Read takes only the object's name, so a loader must consume the
// class name before calling Read.
void Object::Write(Archive& ar) const {
    ar.WriteString(GetClassInfo()->name);
    ar.WriteString(name_);
}

int Object::MemSize() const { return name_.Length() + 36; }

int Object::StreamSize() const { return int(std::strlen(GetClassInfo()->name)) + name_.Length() + 8; }

int Object::Release() {
    if (--refs_ == 0) {
        delete this;
        // Returns a constant because refs_ is gone after the delete.
        return 0;
    }
    return refs_;
}

ClassFactoryMap& ClassFactoryMap::Instance() {
    // Made on first use, so registration order across libraries cannot matter.
    static ClassFactoryMap map;
    return map;
}

bool ClassFactoryMap::RegisterClass(const ClassInfo* info, Creator create, Constructor construct) {
    if (!info || !info->name) return false;
    // The first registration of a name stays; a second one changes nothing and returns false.
    return entries_.emplace(info->name, ClassFactoryEntry{info, create, construct}).second;
}

const ClassFactoryEntry* ClassFactoryMap::Find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace HG_Util
