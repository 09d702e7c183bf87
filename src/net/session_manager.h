// session_manager.h -- turns, phases, queues and frames: the lockstep session.
//
// The session manager turns the fixed-step main loop into numbered turns (one
// per tick) and brings every event to execution on the same turn, in the
// same order, on both machines of a network game and on the one machine of a
// game against the computer. Events are queued by phase; every 10 turns a
// frame closes and executes. A client sends the events it queued in a client
// frame; the host merges them behind its own events and a fresh random seed
// into the host frame, sends it back, and both execute it when their turn
// counter reaches the frame turn. A machine whose frame has not arrived
// stalls. It also keeps the game clock, the pause, the tick length, the time
// limit, the replay recorder, the chat log and the ping that finds a silent
// peer.
//
// Everything one machine owns beyond its session is reached through its
// Machine, so that two sessions can run side by side in one process.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/event.h"
#include "net/links.h"
#include "net/replay.h"
#include "net/transport.h"
#include "util/hgstring.h"
#include "util/refptr.h"
#include "util/session_link.h"
#include "util/timers.h"

class AIOptionsC;
class Battle;
struct BattleTurn;
namespace platform {
class Clock;
}
namespace HG_Battle {
class CPlayerManager;
}

namespace HG_Net {

class Chat;
class DataFileChecksums;
class Order;

// Phases; an event's queue names the phase it belongs to.
enum Phase : int32_t {
    kPhaseControl = 0,  // gathered in every phase
    kPhaseSetup = 1,    // network lobby, battle setup, force purchase
    kPhaseOutside = 2,  // outside a network session
    kPhaseDeployment = 3,
    kPhaseBattle = 4,
    kPhaseDebriefing = 5,
};
inline constexpr int kQueueCount = 6;

// What one machine owns beyond its session. Unset members fall back on the
// program's own (the roster, the options, the clock, the performance counter,
// both random generators, the battle's group table).
struct Machine {
    HG_Battle::CPlayerManager* players = nullptr;
    AIOptionsC* options = nullptr;
    Transport* transport = nullptr;
    // The port the program's own network hosts and joins on, when no
    // transport is given: the install settings may move it off 1944 so that
    // two installs (or a test beside a running game) do not meet.
    int session_port = kSessionPort;
    DataFileChecksums* checksums = nullptr;
    // The ping timer's clock (the multimedia milliseconds).
    platform::Clock* ping_clock = nullptr;
    // A fresh seed for each host frame.
    std::function<int32_t()> draw_seed;
    // The seed event: both generators take the seed, the draw counters go to 0.
    std::function<void(int32_t)> reseed;
    // Whether the player owns the group (an order from a client is checked by it).
    std::function<bool(int32_t player, int32_t group)> owns_group;
    // The battle this machine's executed orders go to (net/links.h); unset,
    // the registered one.
    BattleOrderLink* orders = nullptr;
    // The battle this machine plays: its digest and dump, the end the host's
    // frames are checked against, the events that change or read it. Unset,
    // the game's battle.
    ::Battle* battle = nullptr;
    // The battle's digest, which both machines of a network battle compare
    // at every frame (a test's stand-in; the battle's own hash without one).
    std::function<uint64_t()> battle_digest;
    // The battle's state as text, written where two machines end out of step
    // so that they can be compared line by line (a test's stand-in; the
    // battle's own dump without one).
    std::function<std::string()> battle_dump;
    // Told of every event of a frame just before it executes (a test's record).
    std::function<void(const Event&)> executing;
    // The links up (net/links.h), this machine's own; unset, the registered ones.
    SessionScreenLink* screens = nullptr;
    ComputerPlayerLink* computer = nullptr;
    SessionAudioLink* audio = nullptr;
};

// The both-ready pairs: a handler acts once both players' events executed.
enum ReadyPair { kReadyStartGame, kReadyDataLoaded, kReadyPhaseChange, kReadyContinueOp, kReadyEndBattle, kReadyPairCount };

// The digest two machines compare at every frame: the battle's whole walk at
// the session's turn and game time, the fires included, the cover maps
// (fixed after the load) left out.
uint64_t session_digest(::Battle& battle, const BattleTurn& session);
// The byte of a digest a client frame carries.
uint8_t digest_byte(uint64_t digest);

class SessionManager final : public SessionLink, public TransportListener {
public:
    explicit SessionManager(const Machine& machine = Machine());
    ~SessionManager() override;
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // The per-tick step, right after the game update.
    void Step();
    // Files the event into the queue its `queue` names; nullptr and queue -1
    // (or any index outside 0..5) are ignored.
    void Enqueue(Event* event);
    // Enqueues an order and records it for replay.
    void PostOrder(Order* order);
    // Asks for a phase; it changes when the phase-change events of every
    // player have executed.
    void SetPhase(int32_t phase);
    void StartGame();
    void PauseGame();
    void UnpauseGame();
    // Both read the data files' checksums anew first; when a file cannot be
    // read they show its name in the box and refuse.
    bool HostSession();
    bool JoinSession(const std::string& address);
    // The same join one step at a time, for a wait that draws and has a
    // Cancel: begin (false when it fails at once, LastConnectError then
    // set), step each tick until it is no longer pending, or cancel.
    enum class JoinProgress { Pending, Joined, Failed };
    bool BeginJoinSession(const std::string& address);
    JoinProgress StepJoinSession();
    void CancelJoinSession();
    // Whether the address answered the last join at all.
    bool JoinAnswered() const { return transport_->JoinAnswered(); }
    void Disconnect();
    // This machine found a fault that ends the game (a file it cannot use, a
    // battle it cannot load): the other machine is told in the next frame,
    // and both end the game when it executes, each with a box whose OK
    // aborts; this one shows `text`, the other its files-differ text, with
    // `file` named where it is given.
    void EndGameForFault(const std::string& text, const std::string& file = std::string());
    // The fault this machine found and is telling the other of (taken once).
    std::string TakeFaultText();
    // The fault's frame never came and the game ended here with its box: the
    // event that was to tell both, still queued, has nothing more to say.
    bool FaultEndedHere() const { return fault_ended_here_; }
    // The host has left its lobby: from now on no newcomer joins.
    void CloseLobby() { joins_welcome_ = false; }
    // The replay's orders into the deployment and battle queues, all to run
    // in the next frame, and the turn counter reset. Refused (false) in a
    // network game: the reset would split the two machines' turns.
    bool RunReplay();
    // A battle is about to load: the recorder forgets the previous battle's
    // orders, so the deployment orders of the new one are its first.
    void BeginBattleLoad();

    // SessionLink: what the main loop and the game timers read.
    int32_t MsPerTurn() const override { return ms_per_turn_; }
    bool Stalled() const override { return stalled_; }
    bool Paused() const override { return paused_; }
    uint32_t GameTimeMs() const override { return uint32_t(game_time_); }
    int64_t CurrentTurn() const override { return current_turn_; }
    // The battle this session plays (its machine's, else the game's).
    ::Battle& PlayedBattle() const;
    uint32_t GetFrameTimeDelta() override { return frame_delta_.Take(); }
    bool Update() override {
        Step();
        return true;
    }
    void AnswerWhileAway() override;
    // The player stops waiting for a partner who is away (the away box's
    // way out): a departure, as if the partner had gone.
    void LeaveAwayPartner();

    // TransportListener.
    void OnServerMessage(int code, const PlayerEntry* entry) override;
    void OnClientMessage(int code, const PlayerEntry* entry) override;

    // The links up: the machine's own where it has them, else the registered
    // ones (net/links.h); nullptr when neither is there.
    SessionScreenLink* Screens() const { return machine_.screens ? machine_.screens : GetSessionScreenLink(); }
    ComputerPlayerLink* ComputerPlayer() const {
        return machine_.computer ? machine_.computer : GetComputerPlayerLink();
    }
    SessionAudioLink* Audio() const { return machine_.audio ? machine_.audio : GetSessionAudioLink(); }
    BattleOrderLink* Orders() const { return machine_.orders ? machine_.orders : GetBattleOrderLink(); }

    // What this machine owns.
    HG_Battle::CPlayerManager& Players() const;
    AIOptionsC* Options() const;
    Transport& GetTransport() const { return *transport_; }
    DataFileChecksums& Checksums() const;
    int32_t LocalPlayer() const;
    // The player manager says networked: what sends and the pairs go by.
    bool PlayersNetworked() const;
    // A connected client (not the host).
    bool IsClient() const { return transport_->IsConnected() && !transport_->IsHost(); }
    void Reseed(int32_t seed);
    // Marks the sender (players 0 and 1 only) in the pair; true when the
    // pair's handler acts now: both are in, or this is no network game.
    bool MarkReady(ReadyPair pair, int32_t player);
    void ClearReadyPair(ReadyPair pair);
    // The executed phase change: the asked-for phase and the turn counter
    // reset. What is left in the old phase's queue goes with the old phase.
    void ChangePhase();

    // The chat log, oldest line first; the limit applies when a line is added.
    void AddChatLine(Chat* line);
    // A line the local player typed: in his own log at once, whatever the
    // other machine is doing, and sent; when it executes here it is not
    // added again.
    void SayChatLine(Chat* line);
    // True, once, when the local player's line with this text was shown as
    // it was typed.
    bool TakeOwnLineShown(const std::string& text);
    int GetChatLogSize() const { return int(chat_log_.Count()); }
    Chat* GetChatLogEntry(int index) const;
    void SetChatLogLimit(int limit) { chat_log_limit_ = limit; }
    // The battle screen's opening clears it too: a departure during the
    // load is said there, in its fresh log.
    void ClearChatLog();

    // The scenario a transfer may bring: the one the last ScenarioData named
    // when this machine lacked it (an empty name: none is awaited).
    void AwaitScenarioFile(const std::string& name, uint8_t checksum);
    const std::string& AwaitedScenarioFile() const { return awaited_scenario_; }
    uint8_t AwaitedScenarioChecksum() const { return awaited_checksum_; }
    // What the host's setup said of the other files its battle load reads,
    // and which of the awaited ones have come (client side).
    struct HostFiles {
        uint8_t flags = 0;  // ScenarioData::kHasCompanion, kHasWorld
        uint8_t companion = 0, world = 0;
        uint64_t scenario_digest = 0, companion_digest = 0, world_digest = 0;
        bool scenario_in = false, companion_in = false;
    };
    HostFiles& AwaitedHostFiles() { return host_files_; }
    // True the first time in this game that the scenario's files are asked
    // for (host side): a request is answered once, however often it comes.
    bool FirstFileRequest(const std::string& scenario);
    // A new battle setup: its files may be asked for once again.
    void ForgetFileRequests() { answered_file_requests_.clear(); }

    // The message box, through the screens when they are registered.
    void ShowMessageBox(int text_id, int style, BoxAction on_ok, BoxAction on_cancel);
    void ShowMessageBox(const std::string& text, int style, BoxAction on_ok, BoxAction on_cancel);
    void CloseMessageBox();
    // The wait shown is over, wherever it stands; the away box over it stays
    // for as long as the partner is away.
    void EndMessageBoxWait();
    void AbortNetworkGame();

    // The two machines' battles differed: the game ends on both with the
    // box, at the frame that tells them (the turn is the digests').
    void EndOutOfStep(int64_t turn);
    // The turn whose digests differed; -1 while the machines are in step.
    int64_t OutOfStepTurn() const { return out_of_step_turn_; }
    // The battle's own digest, as the machines compare it: once a frame.
    uint64_t DigestOfBattle() const;

    // The current seed: start-up's, then each host frame's. The host hands it
    // to a joining client, so both start from the same generators.
    void SetSeed(int32_t seed) { seed_ = seed; }

    // The phase the session is in, and the one asked for (SetPhase) until its
    // change executes. EnterPhase puts the session in a phase at once, with
    // no change to execute or asked for (a battle set up without the lobby:
    // the runner, a test).
    int32_t CurrentPhase() const { return phase_; }
    int32_t PendingPhase() const { return pending_phase_; }
    void EnterPhase(int32_t phase) { phase_ = pending_phase_ = phase; }

    // The turns: a frame's length in turns, the turn the next frame closes
    // on, whether its host frame is in.
    int64_t TurnsPerFrame() const { return turns_per_frame_; }
    int64_t NextFrameTurn() const { return next_frame_turn_; }
    bool FrameReady() const { return frame_ready_; }
    void SetCurrentTurn(int64_t turn) { current_turn_ = turn; }
    void SetFrameReady(bool ready) { frame_ready_ = ready; }

    // The session turns from the battle screen's open on (or a join's).
    bool Running() const { return running_; }
    void SetRunning(bool running) { running_ = running; }
    // The tick length: 67 ms at normal speed, 50 and 100 at the others.
    void SetMsPerTurn(int32_t ms) { ms_per_turn_ = ms; }
    // The game clock advances by the tick length each turn while it runs
    // unpaused: from the executed start of the game to the battle's end.
    void StartClock() { clock_running_ = true; }
    void StopClock() { clock_running_ = false; }
    // The executed pause and unpause; a battle left unfinished clears it.
    void SetPaused(bool paused) { paused_ = paused; }
    // The battle's time limit in ms of game time (-1: none), which the
    // battle takes at its start.
    int32_t TimeLimit() const { return time_limit_; }
    void SetTimeLimit(int32_t ms) { time_limit_ = ms; }

    // The ping that finds a silent peer; a long load switches it off.
    void EnablePing(bool on) { ping_enabled_ = on; }
    // The transport's code of the last refused join (0 none).
    int32_t LastConnectError() const { return last_connect_error_; }
    void ClearConnectError() { last_connect_error_ = 0; }
    // Where the transport's start-up stores its result (0).
    uint8_t& StartupResult() { return startup_result_; }
    // The two machines are linked in a network game.
    bool Networked() const { return networked_; }
    void SetNetworked(bool networked) { networked_ = networked; }

    // The event queue of a phase (0..5) and the replay recorder.
    EventQueue& Queue(int phase) { return queues_[phase]; }
    const EventQueue& Queue(int phase) const { return queues_[phase]; }
    Replay& GetReplay() { return replay_; }
    const Replay& GetReplay() const { return replay_; }

    // The scenario the last ScenarioData named is here with the host's checksum.
    bool ScenarioFileReady() const { return scenario_file_ready_; }
    void SetScenarioFileReady(bool ready) { scenario_file_ready_ = ready; }
    // The two halves of the force exchange: this machine's (local) or the
    // other's has executed; true once both have, when both marks clear for
    // the next exchange.
    bool MarkTaskForceExchanged(bool local);
    bool RemoteTaskForceReceived() const { return remote_task_force_received_; }

    // The other machine left, died or was dropped while this game went on
    // (until the next host or join): a wait for it is over.
    bool PartnerLeft() const { return partner_left_; }
    // This machine's network game has ended (a departure's box, a quit, a
    // disconnect): what it waited for the other in completes no more, until
    // the next game's setup.
    bool GameEnded() const { return game_ended_; }

private:
    // A test of the whole program records the events its session executes
    // (the session it did not make has no Machine of the test's); a screen's
    // test sets the game clock to the millisecond.
    friend struct SessionManagerTestAccess;
    // Turn 0, next frame turn 10, game time 0.
    void ResetTurnCounter();
    int32_t phase_ = kPhaseOutside;
    int32_t pending_phase_ = kPhaseOutside;
    bool stalled_ = false;
    bool frame_ready_ = false;
    int32_t ms_per_turn_ = 67;
    int32_t game_time_ = 0;
    int64_t current_turn_ = 0;
    int64_t turns_per_frame_ = 10;
    int64_t next_frame_turn_ = 10;
    bool running_ = false;
    bool clock_running_ = false;
    bool paused_ = false;
    int32_t time_limit_ = 0;
    bool ping_enabled_ = true;
    ConnectionSettings connection_settings_;
    int32_t last_connect_error_ = 0;
    bool joining_ = false;  // a stepped join is under way
    // A join's end on the client's side once the transport has joined.
    void TakeJoin();
    std::string JoinName() const;
    uint8_t startup_result_ = 0;
    bool networked_ = false;
    EventQueue queues_[kQueueCount];
    Replay replay_;
    RefPtr<ClientFrame> client_frame_;
    RefPtr<HostFrame> host_frame_;
    bool scenario_file_ready_ = false;
    bool local_task_force_sent_ = false;
    bool remote_task_force_received_ = false;
    bool partner_left_ = false;
    // Both forces are exchanged and the battle loads, until the phase change
    // that ends the load: a departure then heads where the load leads.
    bool loading_ = false;
    bool game_ended_ = false;
    // The line that tells of a departure during the load, held until the
    // battle screen, which opens with a fresh chat log, is up.
    std::string departure_line_;
    // From the load's start until that screen's chat log is cleared: both
    // machines change to deployment before either leaves force purchase.
    bool battle_screen_awaited_ = false;

    Machine machine_;
    NoTransport no_transport_;
    Transport* transport_;
    FrameStampDelta frame_delta_;
    int32_t seed_ = 0;
    bool ping_armed_ = false;
    // Messages taken in while the game was away, oldest first, for the next
    // step or the departure handling; they end with the session.
    std::deque<ReceivedMessage> kept_while_away_;
    // The wait for a partner who is away: since when this machine has
    // stalled, whether the other answered a ping meanwhile, and what the
    // away box shows (empty: no box of this wait).
    bool waiting_ = false;
    bool partner_answered_ = false;
    uint32_t waiting_since_ = 0;
    std::string away_box_text_;
    // Set while the transport holds the connection of this session (a join
    // or a client's arrival), so that its silent loss can be told.
    bool linked_ = false;
    uint32_t ping_start_ = 0;
    int32_t ping_count_ = 0;
    bool ready_[kReadyPairCount][2] = {};
    bool IsReady(ReadyPair pair, int32_t player) const;
    EventQueue chat_log_;
    // The local player's lines shown as typed that have not executed yet, oldest first.
    std::deque<std::string> own_lines_shown_;
    int32_t chat_log_limit_ = 0;
    std::string awaited_scenario_;
    uint8_t awaited_checksum_ = 0;
    std::vector<std::string> answered_file_requests_;
    HostFiles host_files_;
    // The host's digests of its last frames, by the phase and turn stamp of
    // the client frame that answers each, and the turn each was taken on.
    struct FrameDigest {
        int32_t phase;
        int64_t frame_turn;
        int64_t taken_on;
        uint8_t byte;
    };
    std::deque<FrameDigest> digests_;
    // This machine's role in the last game it joined or hosted: a client
    // whose line went before it ran the frame that ended the game is still
    // the client whose dump that is.
    bool joined_as_client_ = false;
    void WriteOutOfStepDump(int64_t turn);
    // An end of the battle has executed: from there the two machines' battles
    // part on purpose (the host's final states, each one's own end).
    bool battle_ending_ = false;
    int64_t out_of_step_turn_ = -1;
    bool out_of_step_sent_ = false;
    // Out of step, the host keeps the line until the client has gone.
    bool holding_line_ = false;
    // The host's lobby takes a client: from hosting until it starts the game.
    bool joins_welcome_ = false;
    std::string fault_text_;
    // Set while the game does not tick (AnswerWhileAway), until its first
    // tick back has ended: a departure found then names who left.
    bool back_from_away_ = false;
    // Since when the fault's box has waited for its frame, on the ping clock.
    bool fault_waiting_ = false;
    uint32_t fault_since_ = 0;
    bool fault_ended_here_ = false;

    // Client: what in the host's frame player `me` may not execute (the
    // text goes after "The host sent"); nullptr when all may run.
    const char* RefusedFromHost(const HostFrame& frame, int32_t me) const;
    // The played battle's step has ended play (lockstep state: the same on
    // both machines at the turn a frame executes).
    bool PlayEnded() const;
    void EndRefused(const char* what);

    // The battle runs on both machines, in step: its digest is compared.
    bool DigestsBattle() const;
    uint64_t BattleDigest() const;
    // Host: the client frame's digest byte against its own of the same turn.
    void CheckClientDigest(const ClientFrame& frame);

    // The held host frame came from the host (not filled here): the player
    // it is judged for, this machine's seat when it came; -1 for a frame of
    // its own.
    int32_t host_frame_judged_for_ = -1;

    // The frame's bytes as counted against the packet limit; what does not
    // fit the budget waits.
    size_t FillFrame(Frame& frame, size_t budget);
    // Host: the orders of its own frame for groups it does not own go.
    void KeepOwnOrders(HostFrame& frame) const;
    void ExecuteHostFrame();
    void ReceiveMessages();
    bool TakeMessage(ReceivedMessage& message);
    // A ping from the other machine is answered, a reply disarms the timer;
    // false when the object is no ping.
    bool AnswerPing(Event* object);
    void MergeClientFrame();
    bool TakeHostFrame(HostFrame* frame);
    bool ClientMaySend(const Event& event, int32_t client) const;
    // False, with the connection lost and the reason logged, when the
    // message cannot go: it would be too large, or the transport refused it.
    bool Send(Event* object);
    void RunPingTimer();
    uint32_t PingNow() const;
    // A transport that let the connection go without a word: a lost connection.
    void NoticeDroppedConnection();
    // After 30 s of waiting for the other machine, which answers the pings,
    // a box says who is away and for how long, with a way out; it closes
    // when the wait ends.
    void WatchAwayPartner();
    // A fault whose frame never comes gets its box's way out after a bounded time.
    void WatchPendingFault();
    // The away box's last sentence: what its Cancel does where the game is.
    std::string WhatCancelDoes(const std::string& name) const;
    void LoseConnection();
    // How the other machine went: the transport says it left (a host keeps
    // its port then), or that the connection is lost; or the pings found
    // it silent, or it broke the protocol.
    // Abandoned: this machine's player stopped waiting for the other.
    enum class Departure { Left, Lost, Broken, Abandoned };
    // The other machine is gone (`who`, or its player's name when empty):
    // reacted to once per session, by what this machine is doing. Where the
    // transport told of it, the host's lobby, a single battle's deployment
    // and battle and the debriefing go on alone; a broken peer ends the
    // game everywhere.
    void PeerGone(const std::string& who, Departure how);
    // An event of a frame already here that ends the game with its own
    // reason (a quit, a cancel, a fault): run now; true when one ran.
    bool RunEndingEventLeftBehind();
    // A frame that arrived before the other machine went: held to execute
    // at its turn, when none is held yet.
    void KeepFrameLeftBehind(Frame& frame);
    // After the other machine left, the pairs this machine's own events wait
    // in complete, as outside a network game.
    void CompleteOwnPairs(int32_t heading);
    // The partner gone: the echoes of the local player's lines sent to him
    // are no longer awaited.
    void ForgetOwnLinesSent();
    // The fault's event, in a frame alone, to the other machine before the
    // game ends here without it.
    void SendFaultAhead();
    // Events in a frame alone, sent outside the turns' order.
    void SendAhead(const std::vector<Event*>& events);
    void ForgetLastSession();
    bool ChecksumsReady();
};

// The program's one session manager, between Initialize and Shutdown.
extern SessionManager* g_session_manager;

}  // namespace HG_Net
