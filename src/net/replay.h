// replay.h -- the orders this machine posted, saved, loaded and run again.
//
// Every order this machine posts is also kept here, in posting order and
// once each. A replay file is the object archive's file: i32 1, i32 1, then
// the orders one after another to the end of the file. Running a replay puts
// every kept order back into a queue, so that the normal turn machinery
// executes them again.
#pragma once
#include "net/event.h"
#include "platform/paths.h"
#include "util/archive.h"

namespace HG_Net {

class Replay {
public:
    // Keeps the event with a reference; false for nullptr and for an event already kept.
    bool AddEvent(Event* event);
    // Writes the file (created or truncated); false when it cannot be written.
    bool Save(const char* path, platform::PathScope scope = platform::PathScope::Program);
    // Replaces the kept events with the file's. A replay file comes from
    // outside, so only orders are read; reading stops at the first object
    // that is not one, and the orders before it stay. False, with the kept
    // events unchanged, for a file of 7 bytes or less or a header whose first
    // byte is 10 or more or whose fifth byte is 100 or more.
    bool Load(const char* path, platform::PathScope scope = platform::PathScope::Program);
    // Empties the queue, then pushes every kept event in order.
    void FillQueue(EventQueue& queue) const;
    void Clear() { archive_.Clear(); }
    int Count() const { return archive_.GetCount(); }
    Event* GetAt(int i) const;

private:
    HG_Util::Archive archive_;
};

}  // namespace HG_Net
