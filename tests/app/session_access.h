// session_access.h -- the one inside view the program tests take of the
// program's own session: a record of every event it executes. The game
// never reads it; a session a test makes itself takes its record through
// its Machine instead.
#pragma once
#include <functional>
#include <utility>

#include "net/session_manager.h"

namespace HG_Net {

struct SessionManagerTestAccess {
    static void SetExecutingRecord(SessionManager& session, std::function<void(const Event&)> record) {
        session.machine_.executing = std::move(record);
    }
};

}  // namespace HG_Net

// The program's session records every event it executes (nullptr: no
// longer); nothing when there is no session.
inline void RecordExecutedEvents(std::function<void(const HG_Net::Event&)> record) {
    if (HG_Net::g_session_manager)
        HG_Net::SessionManagerTestAccess::SetExecutingRecord(*HG_Net::g_session_manager, std::move(record));
}
