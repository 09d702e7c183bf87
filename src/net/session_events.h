// session_events.h -- the turning points of a game as events without fields.
//
// Start, pause, resume and surrender of the battle, the lobby's hand-overs,
// the end of loading and of the battle, phase changes, quitting and the data
// checks. Each is queued like any event, executes on every machine at the
// same frame position, and calls its handler, which acts on the session, the
// roster, the battle and the layers above (through the machine's hooks).
// Start game, data loaded, phase change, end battle and continue operation
// act only once both players' events have executed (in a network game).
#pragma once
#include "net/event.h"

namespace HG_Net {

// The string of "the files differ" boxes.
inline constexpr int kTextFilesDiffer = 63;

#define HG_NET_SESSION_EVENTS(X) \
    X(EventStartGame)            \
    X(EventPauseGame)            \
    X(EventUnpauseGame)          \
    X(EventSurrender)            \
    X(EventHostToScenario)       \
    X(EventProceedToTaskForce)   \
    X(EventEndGame)              \
    X(EventDataLoaded)           \
    X(EventStartInGameFade)      \
    X(EventPlayerQuit)           \
    X(EventClientCanceled)       \
    X(EventFileMismatch)         \
    X(EventFileMissing)          \
    X(EventPhaseChange)          \
    X(EventEndBattle)            \
    X(EventContinueOp)

#define HG_NET_DECLARE_SESSION_EVENT(Name)                                                  \
    class Name final : public Event {                                                      \
        HG_DECLARE_CLASS(Name)                                                             \
    public:                                                                                \
        Name() = default;                                                                  \
        Name(int32_t queue, int64_t turn, int32_t player) : Event(queue, turn, player) {}  \
        void Execute(SessionManager& session) override;                                    \
    };                                                                                     \
    void Handle##Name(SessionManager& session, Event& event);

HG_NET_SESSION_EVENTS(HG_NET_DECLARE_SESSION_EVENT)
#undef HG_NET_DECLARE_SESSION_EVENT

}  // namespace HG_Net
