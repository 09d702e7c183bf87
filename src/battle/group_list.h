// group_list.h -- how many groups of each group type a side fields or may buy.
//
// The currency of force purchase: each player holds two lists (fielded and
// reserve), the battle creates its groups from them, and they travel inside
// players in save files and inside network messages. Entries keep insertion
// order, one per group type.
#pragma once
#include <cstdint>
#include <vector>

#include "util/archive.h"
#include "util/object.h"

namespace HG_Battle {

class GroupList : public HG_Util::Object {
    HG_DECLARE_CLASS(GroupList)
public:
    struct Entry {
        int32_t type = -1;  // row of the group-type table
        int32_t count = 0;  // bought groups
        int32_t free = 0;   // groups given without cost
    };
    // A stream may not hold more of one type than the battle has group slots.
    static constexpr int32_t kMaxCount = 280;

    GroupList() = default;
    GroupList(const GroupList& other) = default;
    GroupList& operator=(const GroupList& other) = default;

    int GetSize() const { return int(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    // Entry i in insertion order; an empty entry (type -1) outside the list.
    Entry GetEntry(int i) const;
    int GetCount(int type) const;
    int GetFreeCount(int type) const;
    // Bought groups only.
    int GetTotalCount() const;
    int GetTotalCost() const;
    // The purchase cost of a group type; 0 outside the table.
    static int GetGroupCost(int type);

    bool Add(int type);
    bool AddFree(int type);
    // Takes a free group before a bought one; the entry goes when both are 0.
    bool Remove(int type);
    void ClearFree();
    void Clear() { entries_.clear(); }
    // Assignment that drops the free counts.
    void CopyFrom(const GroupList& other);

    // The object name, then the entries. Lists arrive from saves and from
    // the peer: a count that the bytes cannot hold, a type outside the
    // group-type table, a type listed twice or a count outside 0..280 fails
    // the read.
    void Read(HG_Util::Archive& ar) override;
    // A list embedded in another object as a complete object: the class name
    // must be "GroupList", then Read.
    void ReadEmbedded(HG_Util::Archive& ar);
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

private:
    std::vector<Entry> entries_;

    Entry* Find(int type);
    const Entry* Find(int type) const;
    static bool ValidType(int type);
};

}  // namespace HG_Battle
