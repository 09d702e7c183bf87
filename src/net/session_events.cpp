// session_events.cpp -- the session events' handlers.
#include "net/session_events.h"

#include "battle/battle_object.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "net/messages.h"
#include "net/session_manager.h"
#include "platform/msgbox.h"

namespace HG_Net {
namespace {

constexpr int kTextWaitingForDeployment = 59;
constexpr int kTextHostInScenario = 60;
constexpr int kTextHostLeft = 61;
constexpr int kTextClientLeft = 62;

// Marks the sender in the pair; true when the handler acts now, having
// cleared the pair.
bool BothReady(SessionManager& session, ReadyPair pair, const Event& event) {
    if (!session.MarkReady(pair, event.player)) return false;
    session.ClearReadyPair(pair);
    return true;
}

// Also a session whose transport has already let go ends here, so that
// the word of its loss that follows finds it ended.
void DisconnectIfConnected(SessionManager& session) {
    if (session.GetTransport().IsConnected() || session.Networked()) session.Disconnect();
}

}  // namespace

#define HG_NET_DEFINE_SESSION_EVENT(Name)                                          \
    HG_DEFINE_CLASS(Name, Event, #Name)                                           \
    void Name::Execute(SessionManager& session) { Handle##Name(session, *this); }
HG_NET_SESSION_EVENTS(HG_NET_DEFINE_SESSION_EVENT)
#undef HG_NET_DEFINE_SESSION_EVENT

HG_DEFINE_CLASS(EventFileMismatch, Event, "EventFileMismatch")

void EventFileMismatch::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    ar.ReadString(fileName);
}

void EventFileMismatch::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteString(fileName);
}

int EventFileMismatch::MemSize() const { return Event::MemSize() + 4 + fileName.Length(); }
int EventFileMismatch::StreamSize() const { return Event::StreamSize() + 4 + fileName.Length(); }
void EventFileMismatch::Execute(SessionManager& session) { HandleEventFileMismatch(session, *this); }

std::string FilesDifferText(const std::string& file) {
    std::string text = LoadResourceString(kTextFilesDiffer).str();
    if (file.empty()) return text;
    std::string shown;
    for (char c : file.substr(0, EventFileMismatch::kMaxName)) shown += c >= ' ' && c <= '~' ? c : '?';
    return text + " " + shown;
}

std::string HostCouldNotReadText(const std::string& host, const std::string& file) {
    std::string shown;
    for (char c : file.substr(0, EventFileMismatch::kMaxName)) shown += c >= ' ' && c <= '~' ? c : '?';
    return host + " could not read the next battle (" + shown + "). The game will abort.";
}

void ShowDeploymentWait(SessionManager& session) {
    session.ShowMessageBox(kTextWaitingForDeployment, kBoxCancel | kBoxWait, BoxAction::None,
                           BoxAction::AbortNetworkGame);
}

void HandleEventStartGame(SessionManager& session, Event& event) {
    if (!event.Is<EventStartGame>()) return;
    if (!BothReady(session, kReadyStartGame, event)) {
        if (event.player == session.LocalPlayer())
            ShowDeploymentWait(session);
        return;
    }
    // The deployment wait is over; a box shown over it (the away box) is not.
    session.EndMessageBoxWait();
    session.SetPhase(kPhaseBattle);
    if (ComputerPlayerLink* computer = session.ComputerPlayer()) computer->StartComputerPlayers(session.GameTimeMs());
    // The battle ends itself by the limits the session set up for it.
    const AIOptionsC* options = session.Options();
    session.PlayedBattle().Start(session.TimeLimit(), options && options->victory_hold);
    session.StartClock();
    if (ComputerPlayerLink* computer = session.ComputerPlayer()) computer->HideControlAreas();
}

void HandleEventPauseGame(SessionManager& session, Event& event) {
    if (!event.Is<EventPauseGame>()) return;
    session.SetPaused(true);
    session.PlayedBattle().Pause();
    if (SessionAudioLink* audio = session.Audio()) {
        audio->StopMusic();
        audio->StopAllSounds();
    }
}

void HandleEventUnpauseGame(SessionManager& session, Event& event) {
    if (!event.Is<EventUnpauseGame>() || !session.Paused()) return;
    session.SetPaused(false);
    session.PlayedBattle().Resume();
    SessionAudioLink* audio = session.Audio();
    if (!audio) return;
    audio->StopMusic();
    if (audio->IsMusicPlaying()) return;
    AIOptionsC* options = session.Options();
    int ambience = options ? options->ambient_sound : -1;
    if (ambience == 0) audio->PlayMusic("birds.wav");
    else if (ambience == 1) audio->PlayMusic("amb_gunshotsnobirds(lower).wav");
}

void HandleEventSurrender(SessionManager& session, Event& event) {
    if (!event.Is<EventSurrender>()) return;
    // A game paused at the moment of the surrender runs on.
    session.UnpauseGame();
    session.PlayedBattle().Surrender(session.Players().GetPlayerSide(event.player));
    if (SessionScreenLink* screens = session.Screens()) screens->OnSurrender();
}

void HandleEventHostToScenario(SessionManager& session, Event& event) {
    if (!event.Is<EventHostToScenario>()) return;
    // The host's game has begun: it takes no newcomer from now on.
    if (!session.IsClient()) {
        session.CloseLobby();
        return;
    }
    session.ShowMessageBox(kTextHostInScenario, kBoxCancel, BoxAction::None, BoxAction::CancelJoin);
}

void HandleEventProceedToTaskForce(SessionManager& session, Event& event) {
    if (!event.Is<EventProceedToTaskForce>() || !session.IsClient()) return;
    if (SessionScreenLink* screens = session.Screens()) screens->OnProceedToTaskForce();
}

void HandleEventEndGame(SessionManager& session, Event& event) {
    if (!event.Is<EventEndGame>()) return;
    DisconnectIfConnected(session);
}

void HandleEventDataLoaded(SessionManager& session, Event& event) {
    // A game that ended during the load goes no further than its box.
    if (!event.Is<EventDataLoaded>() || session.GameEnded() || !BothReady(session, kReadyDataLoaded, event)) return;
    if (SessionScreenLink* screens = session.Screens()) screens->OnAllWorldsLoaded();
}

void HandleEventStartInGameFade(SessionManager& session, Event& event) {
    if (!event.Is<EventStartInGameFade>()) return;
    if (SessionScreenLink* screens = session.Screens()) screens->StartInGameFade();
}

void HandleEventPlayerQuit(SessionManager& session, Event& event) {
    if (!event.Is<EventPlayerQuit>()) return;
    if (event.player == session.LocalPlayer() || !session.PlayersNetworked()) {
        session.AbortNetworkGame();
        return;
    }
    session.CloseMessageBox();
    // The roster's role: a client whose transport has already let go is still the client.
    session.ShowMessageBox(session.Players().IsHost() ? kTextClientLeft : kTextHostLeft, kBoxOk,
                           BoxAction::AbortNetworkGame, BoxAction::None);
    DisconnectIfConnected(session);
}

void HandleEventClientCanceled(SessionManager& session, Event& event) {
    if (!event.Is<EventClientCanceled>()) return;
    if (event.player == session.LocalPlayer())
        session.AbortNetworkGame();
    else
        session.ShowMessageBox(kTextClientLeft, kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
    DisconnectIfConnected(session);
}

void HandleEventFileMismatch(SessionManager& session, Event& event) {
    // Its own box already said it, with the way out: no second box over it.
    if (!event.Is<EventFileMismatch>() || session.FaultEndedHere()) return;
    const std::string file = static_cast<EventFileMismatch&>(event).fileName.str();
    // A file the host names in its own name is one of its own it could not
    // read (its next battle): the client's files are not at fault.
    HG_Battle::CPlayerManager& players = session.Players();
    const bool host_could_not_read = !players.IsHost() && event.player != kNoPlayer &&
                                     event.player != session.LocalPlayer() && !file.empty();
    const std::string host = players.GetPlayerName(players.GetRemotePlayerIndex()).str();
    DisconnectIfConnected(session);
    // The machine that found the fault says it; the other names the file.
    std::string text = session.TakeFaultText();
    if (text.empty() && host_could_not_read) text = HostCouldNotReadText(host, file);
    if (text.empty()) text = FilesDifferText(file);
    session.ShowMessageBox(text, kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
}

void HandleEventFileMissing(SessionManager& session, Event& event) {
    if (!event.Is<EventFileMissing>() || session.IsClient()) return;
    AIOptionsC* options = session.Options();
    // The request carries no sender: however often it comes, the scenario's
    // files go once for each setup the host sends.
    if (!options || !session.FirstFileRequest(options->GetScenarioFileName().str())) return;
    EnqueueScenarioFiles(session, *options);
}

void HandleEventPhaseChange(SessionManager& session, Event& event) {
    if (!event.Is<EventPhaseChange>() || !BothReady(session, kReadyPhaseChange, event)) return;
    session.ChangePhase();
}

void HandleEventEndBattle(SessionManager& session, Event& event) {
    if (!event.Is<EventEndBattle>() || !session.MarkReady(kReadyEndBattle, event.player)) return;
    // A client's battle ends when the host's final unit states arrive; its pair stays set.
    if (session.IsClient()) return;
    session.ClearReadyPair(kReadyEndBattle);
    session.PlayedBattle().Finish({session.CurrentTurn(), session.GameTimeMs(), 0});
    if (SessionScreenLink* screens = session.Screens()) screens->OnEndBattle();
}

void HandleEventContinueOp(SessionManager& session, Event& event) {
    if (!event.Is<EventContinueOp>() || !BothReady(session, kReadyContinueOp, event)) return;
    if (SessionScreenLink* screens = session.Screens()) screens->OnContinueOp();
}

}  // namespace HG_Net
