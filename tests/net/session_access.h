// session_access.h -- the inside views tests take of a session that the game
// never needs: the program's record of every event it executes (a session a
// test makes itself takes its record through its Machine instead), and its
// game clock set to the millisecond, which turns of the game's length cannot
// reach without stepping the battle past what the test checks.
#pragma once
#include <functional>
#include <utility>

#include "net/session_manager.h"

namespace HG_Net {

struct SessionManagerTestAccess {
    static void SetExecutingRecord(SessionManager& session, std::function<void(const Event&)> record) {
        session.machine_.executing = std::move(record);
    }
    static void SetGameTimeMs(SessionManager& session, int32_t ms) { session.game_time_ = ms; }
};

}  // namespace HG_Net

// The program's session records every event it executes (nullptr: no
// longer); nothing when there is no session.
inline void RecordExecutedEvents(std::function<void(const HG_Net::Event&)> record) {
    if (HG_Net::g_session_manager)
        HG_Net::SessionManagerTestAccess::SetExecutingRecord(*HG_Net::g_session_manager, std::move(record));
}
