// group_list.cpp -- group lists and their stream form.
#include "battle/group_list.h"

#include <algorithm>
#include <climits>

#include "battle/databases.h"

HG_DEFINE_CLASS(HG_Battle::GroupList, HG_Util::Object, "GroupList")

namespace HG_Battle {

bool GroupList::ValidType(int type) { return type >= 0 && type < Group_data_base::count(); }

// The pointer is good only until the list next grows or loses an entry, as both can move the
// vector's contents.
GroupList::Entry* GroupList::Find(int type) {
    for (Entry& e : entries_)
        if (e.type == type) return &e;
    return nullptr;
}

const GroupList::Entry* GroupList::Find(int type) const { return const_cast<GroupList*>(this)->Find(type); }

GroupList::Entry GroupList::GetEntry(int i) const {
    return i >= 0 && i < GetSize() ? entries_[size_t(i)] : Entry{};
}

int GroupList::GetCount(int type) const {
    const Entry* e = Find(type);
    return e ? e->count : 0;
}

int GroupList::GetFreeCount(int type) const {
    const Entry* e = Find(type);
    return e ? e->free : 0;
}

// Summed in 64 bits so that large counts cannot wrap, then capped to what an int holds.
int GroupList::GetTotalCount() const {
    int64_t total = 0;
    for (const Entry& e : entries_) total += e.count;
    return int(std::min<int64_t>(total, INT_MAX));
}

// Free groups add nothing: 3 bought and 2 free at a cost of 40 make 120.
int GroupList::GetTotalCost() const {
    int64_t total = 0;
    for (const Entry& e : entries_) total += int64_t(e.count) * GetGroupCost(e.type);
    return int(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

int GroupList::GetGroupCost(int type) {
    return ValidType(type) ? group_type_table->rows[type][group_word::kCost] : 0;
}

bool GroupList::Add(int type) {
    if (!ValidType(type)) return false;
    // A known type only has its count raised, which keeps one entry per type; a new one goes to
    // the end.
    if (Entry* e = Find(type)) ++e->count;
    else entries_.push_back({type, 1, 0});
    return true;
}

bool GroupList::AddFree(int type) {
    if (!ValidType(type)) return false;
    if (Entry* e = Find(type)) ++e->free;
    else entries_.push_back({type, 0, 1});
    return true;
}

// With 2 bought and 1 free, the first call takes the free group, the next two the bought ones, and
// the third also erases the entry. False means nothing was taken.
bool GroupList::Remove(int type) {
    if (!ValidType(type)) return false;
    auto it = std::find_if(entries_.begin(), entries_.end(), [type](const Entry& e) { return e.type == type; });
    if (it == entries_.end()) return false;
    if (it->free >= 1) --it->free;
    else if (it->count >= 1) --it->count;
    else return false;
    if (it->count == 0 && it->free == 0) entries_.erase(it);
    return true;
}

void GroupList::ClearFree() {
    for (Entry& e : entries_) e.free = 0;
    // Types that had only free groups are now at zero and leave the list.
    std::erase_if(entries_, [](const Entry& e) { return e.count == 0; });
}

void GroupList::CopyFrom(const GroupList& other) {
    // Without this test, copying a list onto itself would clear the source before it is read.
    if (&other == this) return;
    entries_.clear();
    for (const Entry& e : other.entries_) entries_.push_back({e.type, e.count, 0});
}

// Entries are gathered in a local list and moved in only after the whole stream has passed, so a
// failed read leaves the old contents in place. The 12 is the size of one entry, three 32-bit
// words.
void GroupList::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    int32_t n = ar.ReadCount(12);
    std::vector<Entry> read;
    read.reserve(size_t(n));
    for (int32_t i = 0; i < n && !ar.Failed(); ++i) {
        Entry e;
        e.type = ar.ReadInt32();
        e.count = ar.ReadInt32();
        e.free = ar.ReadInt32();
        if (ar.Failed()) break;
        if (!ValidType(e.type)) return ar.Fail("group list: group type " + std::to_string(e.type) + " is not in the table");
        if (e.count < 0 || e.count > kMaxCount || e.free < 0 || e.free > kMaxCount)
            return ar.Fail("group list: counts out of range");
        // Find stops at the first match, so a second entry of the same type would never be
        // reached.
        for (const Entry& other : read)
            if (other.type == e.type) return ar.Fail("group list: group type listed twice");
        read.push_back(e);
    }
    if (!ar.Failed()) entries_ = std::move(read);
}

void GroupList::ReadEmbedded(HG_Util::Archive& ar) {
    HG_Util::String class_name;
    ar.ReadString(class_name);
    if (ar.Failed()) return;
    if (class_name.str() != classInfo.name) return ar.Fail("embedded object is not a GroupList");
    Read(ar);
}

// The field order must match Read.
void GroupList::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(GetSize());
    for (const Entry& e : entries_) {
        ar.WriteInt32(e.type);
        ar.WriteInt32(e.count);
        ar.WriteInt32(e.free);
    }
}

int GroupList::MemSize() const { return Object::MemSize() + 16; }

// Four bytes for the entry count and 12 per entry: three entries add 40 to the object header.
int GroupList::StreamSize() const { return Object::StreamSize() + 4 + 12 * GetSize(); }

}  // namespace HG_Battle
