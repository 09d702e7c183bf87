// session_events.h -- the turning points of a game as events without fields.
//
// Start, pause, resume and surrender of the battle, the lobby's hand-overs,
// the end of loading and of the battle, phase changes, quitting and the data
// checks. Each is queued like any event, executes on every machine at the
// same frame position, and calls its handler, which acts on the session, the
// roster, the battle and the layers above (through the links up).
// Start game, data loaded, phase change, end battle and continue operation
// act only once both players' events have executed (in a network game).
#pragma once
#include <string>

#include "net/event.h"
#include "util/hgstring.h"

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

// The files of the two machines differ: the game ends on both, and both
// boxes name the file. Stream form after the event part: u32 n, the name.
class EventFileMismatch final : public Event {
    HG_DECLARE_CLASS(EventFileMismatch)
public:
    // The most of a name a box shows.
    static constexpr size_t kMaxName = 259;

    EventFileMismatch() = default;
    EventFileMismatch(int32_t queue, int64_t turn, int32_t player, const HG_Util::String& file = HG_Util::String())
        : Event(queue, turn, player), fileName(file) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    void Execute(SessionManager& session) override;

    HG_Util::String fileName;  // the first file found to differ; empty when none is named
};
void HandleEventFileMismatch(SessionManager& session, Event& event);

// "Data files do not match.  The game will abort." and the file's name when
// one is given; a name from the peer is shown only in printable characters.
std::string FilesDifferText(const std::string& file);
// What the client reads when the host could not read a file of its own (its
// next battle): the host's name and the file's.
std::string HostCouldNotReadText(const std::string& host, const std::string& file);
// "Waiting for other player to finish deployment..." with a cancel that
// leaves the game as a departure.
void ShowDeploymentWait(SessionManager& session);

}  // namespace HG_Net
