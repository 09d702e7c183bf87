// session_manager.cpp -- turns, frames, the host's merge, pings and the
// connection events.
#include "net/session_manager.h"

#include <algorithm>
#include <cstring>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/strategic_link.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/orders.h"
#include "net/session_events.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/dp_transport.h"
#include "util/random_draws.h"
#include "util/timers.h"

namespace HG_Net {

SessionManager* g_session_manager = nullptr;

namespace {

constexpr uint32_t kPingIntervalMs = 30000;
constexpr int kMaxPlayers = 2;
constexpr int kTextPlayerJoined = 66;  // " has joined the game."
constexpr int kTextPlayerLeft = 67;    // " has left the game."
constexpr int kTextConnectionLost = 64;
constexpr const char* kTextOutOfStep = "The two machines went out of step. The game will abort.";
// The host's digests kept: a client frame answers the frame just executed,
// so a few are plenty.
constexpr size_t kKeptDigests = 8;
// Where each machine writes its state at the frame that ends a game out of step.
constexpr const char* kOutOfStepFolder = "game\\save\\outofstep\\";
// As many messages as the transport lets wait unread: a peer in step sends
// a frame or two and a ping while the other machine is away.
constexpr size_t kMaxKeptWhileAway = 32;
// The wait for the other machine after which its player is taken for away.
constexpr uint32_t kAwayBoxAfterMs = 30000;
// A fault waits this long for the frame that tells both machines; then its
// box takes an OK of its own (the other machine away or silent sends none).
constexpr uint32_t kFaultWayOutMs = 10000;

// The cover maps do not change after the load: hashing them every frame
// would only cost.
bool ComparedPart(const char* part) { return std::strcmp(part, "cover maps") != 0; }

// How a client must stamp an event of a class it may send.
enum class Stamp {
    Sender,    // its own player index
    None,      // -1
    SenderOrNone,  // its own player index or -1
    NoneSentByClient,  // -1, and the message names the client as its sender
    OwnGroup,  // the stamp is not looked at (the computer's and the
               // deployment's orders carry a side there): the group must be the client's
};

struct ClientRule {
    const HG_Util::ClassInfo* info;
    Stamp stamp;
};

// The events a client sends, and nothing else, reach the host's frame.
const ClientRule kClientRules[] = {
    {&OrderMove::classInfo, Stamp::OwnGroup},
    {&OrderDefend::classInfo, Stamp::OwnGroup},
    {&OrderAttackGroup::classInfo, Stamp::OwnGroup},
    {&OrderAttackLocation::classInfo, Stamp::OwnGroup},
    {&OrderSupport::classInfo, Stamp::Sender},
    {&Chat::classInfo, Stamp::Sender},
    {&DataChecksum::classInfo, Stamp::None},
    {&TaskForceData::classInfo, Stamp::NoneSentByClient},
    {&MedalData::classInfo, Stamp::Sender},
    {&EventStartGame::classInfo, Stamp::Sender},
    {&EventPauseGame::classInfo, Stamp::Sender},
    {&EventUnpauseGame::classInfo, Stamp::Sender},
    {&EventSurrender::classInfo, Stamp::Sender},
    {&EventDataLoaded::classInfo, Stamp::Sender},
    {&EventPlayerQuit::classInfo, Stamp::Sender},
    {&EventClientCanceled::classInfo, Stamp::Sender},
    {&EventFileMissing::classInfo, Stamp::None},
    // A fault the client found in what the host gave it (a world, a file,
    // a load): its own index where it names the file, else none.
    {&EventFileMismatch::classInfo, Stamp::SenderOrNone},
    {&EventPhaseChange::classInfo, Stamp::Sender},
    {&EventEndBattle::classInfo, Stamp::Sender},
    {&EventContinueOp::classInfo, Stamp::Sender},
};

bool GroupOwnedInBattle(Battle& battle, int32_t player, int32_t group) {
    const full_group* g = BattleView(battle).Group(group);
    return g && g->player == player;
}

// What a frame's events may take of a message: room is left for the
// packet's and the frame's own bytes. Each event is counted with a class tag
// beside its stream size against it, so the frame always fits a message.
constexpr size_t kFrameBudget = platform::kMaxMessageBytes - 4096;
constexpr size_t kEventTagBytes = 64;

size_t EventBytes(const Event& event) { return size_t(std::max(event.StreamSize(), 0)) + kEventTagBytes; }

// Moves the queue's events into the frame while they fit the budget; the
// rest wait, in order, for the next frame. One that could fit no frame at
// all is dropped.
void MoveQueueInto(EventQueue& queue, Frame& frame, size_t& used, size_t budget) {
    while (Event* event = queue.Front()) {
        const size_t bytes = EventBytes(*event);
        if (bytes > kFrameBudget) {
            platform::DebugPrintf("SessionManager::FillFrame() - %s of %zu bytes fits no frame: dropped.\n",
                                  event->GetClassInfo()->name, bytes);
            queue.PopFront();
            continue;
        }
        if (used + bytes > budget) return;
        used += bytes;
        frame.AddEvent(event);
        queue.PopFront();
    }
}

}  // namespace

SessionManager::SessionManager(const Machine& machine)
    : machine_(machine), transport_(machine.transport ? machine.transport : &no_transport_) {}

SessionManager::~SessionManager() {
    if (GetSessionLink() == this) SetSessionLink(nullptr);
}

HG_Battle::CPlayerManager& SessionManager::Players() const {
    return machine_.players ? *machine_.players : *HG_Battle::g_player_manager;
}

AIOptionsC* SessionManager::Options() const { return machine_.options ? machine_.options : g_options; }

DataFileChecksums& SessionManager::Checksums() const {
    return machine_.checksums ? *machine_.checksums : GetDataFileChecksums();
}


void SessionManager::AwaitScenarioFile(const std::string& name, uint8_t checksum) {
    awaited_scenario_ = name;
    awaited_checksum_ = checksum;
    host_files_.scenario_in = host_files_.companion_in = false;
}

int32_t SessionManager::LocalPlayer() const { return Players().GetLocalPlayerIndex(); }
bool SessionManager::PlayersNetworked() const { return Players().IsNetworked(); }

void SessionManager::Reseed(int32_t seed) {
    if (machine_.reseed) machine_.reseed(seed);
    else seed_random_draws(uint32_t(seed));
}

uint32_t SessionManager::PingNow() const {
    return (machine_.ping_clock ? *machine_.ping_clock : platform::GetClock()).TimeMs();
}

void SessionManager::Step() {
    // While the ping rule is off (a load, the debriefing) it counts nothing:
    // back on, its first ping goes an interval later. A count kept through
    // a long load pinged at once after it, a partner still busy in its own
    // load could not answer, and one that died then was lost to the pings
    // (the box) ahead of the transport's word that it had left.
    if (!ping_enabled_) ping_armed_ = false;
    transport_->CloseJoins(!joins_welcome_);
    transport_->Update();
    if (!IsClient()) {
        if (!host_frame_) host_frame_ = new HostFrame;
    } else if (!client_frame_) {
        client_frame_ = new ClientFrame;
    }
    NoticeDroppedConnection();
    // Out of step, the host held the line until the client had the frame
    // that says so; once the client has gone it is let go.
    if (holding_line_ && !networked_) Disconnect();
    if (!frame_ready_) {
        if (networked_) {
            ReceiveMessages();
        } else {
            if (!host_frame_) host_frame_ = new HostFrame;
            FillFrame(*host_frame_, kFrameBudget);
            frame_ready_ = true;
        }
    }
    if (current_turn_ == next_frame_turn_ && frame_ready_) {
        ExecuteHostFrame();
        // An executed phase change has reset both counters: then nothing is added.
        if (next_frame_turn_ == current_turn_) next_frame_turn_ += turns_per_frame_;
        // Both machines digest the battle at this same point of every frame;
        // the key is the stamp of the client frame that answers it.
        const bool digest = networked_ && PlayersNetworked() && DigestsBattle();
        const uint8_t byte = digest ? digest_byte(BattleDigest()) : 0;
        if (PlayersNetworked() && networked_ && IsClient()) {
            if (!client_frame_) client_frame_ = new ClientFrame;
            FillFrame(*client_frame_, kFrameBudget);
            client_frame_->spare = byte;
            Send(client_frame_.Get());
        } else if (digest) {
            digests_.push_back({phase_, next_frame_turn_, current_turn_, byte});
            while (digests_.size() > kKeptDigests) digests_.pop_front();
        }
        frame_ready_ = false;
    }
    stalled_ = current_turn_ >= next_frame_turn_ && !frame_ready_;
    WatchAwayPartner();
    WatchPendingFault();
    // The first tick back has read what came meanwhile.
    back_from_away_ = false;
    if (!stalled_ && running_) {
        ++current_turn_;
        if (clock_running_ && !paused_) game_time_ += ms_per_turn_;
    }
}

size_t SessionManager::FillFrame(Frame& frame, size_t budget) {
    // A host frame filled here is this machine's own, never judged as the host's.
    if (&frame == host_frame_.Get()) host_frame_judged_for_ = -1;
    frame.Clear();
    frame.queue = phase_;
    frame.turn = next_frame_turn_;
    size_t used = 0;
    MoveQueueInto(queues_[kPhaseControl], frame, used, budget);
    if (phase_ > kPhaseControl && phase_ < kQueueCount) MoveQueueInto(queues_[phase_], frame, used, budget);
    return used;
}

void SessionManager::ExecuteHostFrame() {
    RefPtr<HostFrame> frame = host_frame_;
    if (!frame) return;
    const int32_t judged_for = host_frame_judged_for_;
    host_frame_judged_for_ = -1;
    // Judged by where it came from, whether or not the host is still there:
    // a host that forges a frame and leaves at once gets nothing of it run.
    if (judged_for >= 0) {
        // Judged as it executes: the host may have filled it turns earlier
        // than this machine reaches it, the state is the same on both now.
        if (const char* what = RefusedFromHost(*frame, judged_for)) {
            frame->Clear();
            EndRefused(what);
            return;
        }
    }
    while (Event* front = frame->Front()) {
        RefPtr<Event> event(front);
        frame->PopFront();
        if (machine_.executing) machine_.executing(*event);
        if (event->Is<EventEndBattle>() || event->Is<DataSync>()) battle_ending_ = true;
        event->Execute(*this);
    }
}

namespace {

std::vector<uint8_t> BytesOf(Event* event) {
    Packet packet(event);
    return packet.Serialize();
}

}  // namespace

const char* SessionManager::RefusedFromHost(const HostFrame& frame, int32_t me) const {
    // What this machine sent in the client frame this one answers: its own
    // events come back among the host's, byte for byte.
    std::vector<std::vector<uint8_t>> sent;
    if (client_frame_)
        for (int i = 0; i < client_frame_->Count(); ++i) sent.push_back(BytesOf(client_frame_->GetAt(i)));
    const auto sent_here = [&](Event* event) {
        const std::vector<uint8_t> bytes = BytesOf(event);
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            if (*it != bytes) continue;
            sent.erase(it);
            return true;
        }
        return false;
    };
    bool host_end_follows = false;
    for (int i = frame.Count() - 1; i >= 0; --i) {
        Event* event = frame.GetAt(i);
        if (event->IsKindOf(&Order::classInfo)) {
            const int32_t group = static_cast<const Order*>(event)->group;
            const bool mine = group >= 0 && (machine_.owns_group ? machine_.owns_group(me, group)
                                                                   : GroupOwnedInBattle(PlayedBattle(), me, group));
            if (mine && !sent_here(event)) return "an order for one of your groups";
        } else if (event->Is<EventEndBattle>()) {
            if (sent_here(event)) continue;
            if (!PlayEnded()) return "the end of a battle that has not ended";
            host_end_follows = true;
        } else if (event->Is<DataSync>()) {
            // The host sends its final states only with its end of the battle.
            if (!host_end_follows || !PlayEnded()) return "the battle's final states before its end";
        }
    }
    return nullptr;
}

bool SessionManager::PlayEnded() const { return PlayedBattle().state().play_ended; }

void SessionManager::EndRefused(const char* what) {
    platform::DebugPrintf(
        "SessionManager::Step() - The host's frame of turn %lld is refused: it carries %s. The "
        "game ends.\n",
        static_cast<long long>(current_turn_), what);
    CloseMessageBox();
    Disconnect();
    ShowMessageBox(std::string("The host sent ") + what + ". The game will abort.", kBoxOk,
                   BoxAction::AbortNetworkGame, BoxAction::None);
}

bool SessionManager::DigestsBattle() const {
    return phase_ == kPhaseBattle && clock_running_ && !battle_ending_ && out_of_step_turn_ < 0;
}

uint64_t SessionManager::BattleDigest() const {
    return machine_.battle_digest ? machine_.battle_digest() : DigestOfBattle();
}

uint64_t session_digest(Battle& battle, const BattleTurn& session) {
    uint64_t digest = 0;
    BattleView(battle).Read([&] { digest = hash_battle_state(session, ComparedPart); });
    return digest;
}

Battle& SessionManager::PlayedBattle() const { return machine_.battle ? *machine_.battle : game_battle(); }

uint64_t SessionManager::DigestOfBattle() const { return session_digest(PlayedBattle(), {CurrentTurn(), GameTimeMs()}); }

void SessionManager::WriteOutOfStepDump(int64_t turn) {
    // Both machines execute the frame that ends the game at one turn, in one
    // order of events: their states here are the two to compare. Nothing is
    // kept frame by frame (a large battle's walk as text is megabytes).
    std::string text;
    if (machine_.battle_dump) {
        text = machine_.battle_dump();
    } else {
        BattleView(PlayedBattle()).Read([&] { text = dump_battle_state({CurrentTurn(), GameTimeMs()}, ComparedPart); });
    }
    // Named by the role the game was played in, not the line's state now.
    const std::string path =
        std::string(kOutOfStepFolder) + (joined_as_client_ ? "client" : "host") + "-turn-" + std::to_string(turn) + ".txt";
    std::string error;
    if (!platform::MakeFolders(kOutOfStepFolder, platform::PathScope::Save) ||
        !platform::WriteWholeFile(path, text.data(), text.size(), platform::PathScope::Save, &error)) {
        platform::DebugPrintf("SessionManager - The state at turn %lld could not be written to %s: %s\n",
                              static_cast<long long>(current_turn_), path.c_str(), error.c_str());
        return;
    }
    platform::DebugPrintf("SessionManager - This machine's state at turn %lld, where both ended, is in %s.\n",
                          static_cast<long long>(current_turn_),
                          platform::ResolvePath(path, platform::PathScope::Save).path.c_str());
}

uint8_t digest_byte(uint64_t digest) {
    uint8_t byte = 0;
    for (int i = 0; i < 8; ++i) byte ^= uint8_t(digest >> (8 * i));
    return byte;
}

void SessionManager::CheckClientDigest(const ClientFrame& frame) {
    if (out_of_step_sent_) return;
    for (const FrameDigest& d : digests_) {
        if (d.phase != frame.queue || d.frame_turn != frame.turn) continue;
        if (d.byte == frame.spare) return;
        platform::DebugPrintf("SessionManager::Step() - The client's battle is not the host's at turn %lld of phase "
                              "%d (digest byte %02x, the host's %02x): the game ends.\n",
                              static_cast<long long>(d.taken_on), int(d.phase), unsigned(frame.spare),
                              unsigned(d.byte));
        out_of_step_sent_ = true;
        Enqueue(new OutOfStep(kPhaseControl, d.taken_on, LocalPlayer()));
        return;
    }
}

void SessionManager::EndOutOfStep(int64_t turn) {
    if (out_of_step_turn_ >= 0) return;
    out_of_step_turn_ = turn;
    platform::DebugPrintf("SessionManager - The two machines went out of step: their battles differed at turn %lld. "
                          "The game ends.\n",
                          static_cast<long long>(turn));
    WriteOutOfStepDump(turn);
    CloseMessageBox();
    // The client has this frame and needs nothing more; the host holds the
    // line until the client, which may not have it yet, has gone.
    if (IsClient() || !networked_) Disconnect();
    else holding_line_ = true;
    ShowMessageBox(kTextOutOfStep, kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
}

bool SessionManager::TakeMessage(ReceivedMessage& message) {
    if (kept_while_away_.empty()) return transport_->Receive(message);
    message = std::move(kept_while_away_.front());
    kept_while_away_.pop_front();
    return true;
}

bool SessionManager::AnswerPing(Event* object) {
    Ping* ping = object && object->Is<Ping>() ? static_cast<Ping*>(object) : nullptr;
    if (!ping) return false;
    if (ping->counter == -1) {
        ping_armed_ = false;
        if (waiting_) partner_answered_ = true;
    } else if (ping->player != LocalPlayer()) {
        ping->counter = -1;
        Send(ping);
    }
    return true;
}

void SessionManager::AnswerWhileAway() {
    if (!networked_) return;
    back_from_away_ = true;
    // The transport hands over only what arrived by its last update, and
    // reports a departure meanwhile as it would in a tick.
    transport_->Update();
    // Found gone before a ping's answer fails on it: a departure, as in a tick.
    NoticeDroppedConnection();
    if (!networked_) return;
    // Pings are answered at once and go no further; the rest keeps its order.
    ReceivedMessage message;
    // (A ping's answer that fails ends the session.)
    while (networked_ && transport_->Receive(message)) {
        Packet packet;
        if (packet.Parse(message.bytes.data(), message.bytes.size()) && AnswerPing(packet.GetObject())) continue;
        if (kept_while_away_.size() >= kMaxKeptWhileAway) {
            // The transport's flood rule, kept here: the session ends as a
            // lost connection rather than hold whatever a peer sends.
            platform::DebugPrintf("SessionManager::AnswerWhileAway() - More than %zu messages came while away: the "
                                  "connection is lost.\n",
                                  kMaxKeptWhileAway);
            PeerGone(std::string(), Departure::Lost);
            return;
        }
        kept_while_away_.push_back(std::move(message));
    }
}

void SessionManager::NoticeDroppedConnection() {
    // A transport that let the connection go without a word (a send failed
    // as the peer left) ends the session as a lost connection would; the
    // ping alone would never notice where it is switched off.
    if (networked_ && linked_ && !transport_->IsConnected()) PeerGone(std::string(), Departure::Lost);
}

namespace {

// "45 seconds" in steps of five, then whole minutes: the box is built anew
// only when its text changes.
std::string AwayFor(uint32_t ms) {
    const uint32_t seconds = ms / 1000;
    if (seconds < 60) return std::to_string(seconds / 5 * 5) + " seconds";
    const uint32_t minutes = seconds / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}  // namespace

void SessionManager::WatchAwayPartner() {
    const bool waiting = stalled_ && networked_ && PlayersNetworked() && out_of_step_turn_ < 0 && fault_text_.empty();
    if (!waiting) {
        waiting_ = false;
        // Back (or gone, or the game ended): the box of the wait goes.
        if (!away_box_text_.empty()) CloseMessageBox();
        return;
    }
    const uint32_t now = PingNow();
    if (!waiting_) {
        waiting_ = true;
        partner_answered_ = false;
        waiting_since_ = now;
    }
    // Only a machine that answers the pings is away; a silent one is left
    // to the ping rule, which ends the game.
    const uint32_t waited = now - waiting_since_;
    if (waited < kAwayBoxAfterMs || !partner_answered_) return;
    const std::string name = Players().GetPlayerName(Players().GetRemotePlayerIndex()).str();
    const std::string text = name + " has been away for " + AwayFor(waited) + ". " + WhatCancelDoes(name);
    // Shown anew only when the text changes: each show rebuilds the box.
    if (text == away_box_text_) return;
    ShowMessageBox(text, kBoxCancel, BoxAction::None, BoxAction::LeaveAwayPartner);
    away_box_text_ = text;
}

std::string SessionManager::WhatCancelDoes(const std::string& name) const {
    // As the departure it makes goes on (PeerGone): the host's lobby hosts
    // on, a single battle's deployment and battle and every debriefing go
    // on alone, everything else ends the game.
    if (joins_welcome_ && phase_ <= kPhaseOutside) return "Press Cancel to drop " + name + " and host on.";
    const int32_t heading = IsReady(kReadyPhaseChange, LocalPlayer()) ? pending_phase_ : phase_;
    const AIOptionsC* options = Options();
    const bool single_battle = options && options->mission_type == 0;
    const bool in_battle = heading == kPhaseDeployment || heading == kPhaseBattle;
    if (heading == kPhaseDebriefing || (single_battle && in_battle)) return "Press Cancel to play on alone.";
    // An operation's battle needs both players: it ends for both.
    if (in_battle) return "Press Cancel to end the battle for both and leave the game.";
    return "Press Cancel to leave the game.";
}

void SessionManager::WatchPendingFault() {
    if (fault_text_.empty()) {
        fault_waiting_ = false;
        return;
    }
    const uint32_t now = PingNow();
    if (!fault_waiting_) {
        fault_waiting_ = true;
        fault_since_ = now;
        return;
    }
    if (now - fault_since_ < kFaultWayOutMs) return;
    // The frame that would tell both never came: the game ends here, and the
    // other machine, when it looks again, finds this one gone.
    fault_waiting_ = false;
    fault_ended_here_ = true;
    std::string text = TakeFaultText();
    platform::DebugPrintf("SessionManager - No frame carried the fault to the other machine within %u s: the game "
                          "ends here.\n",
                          unsigned(kFaultWayOutMs / 1000));
    SendFaultAhead();
    Disconnect();
    ShowMessageBox(text, kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
}

void SessionManager::SendFaultAhead() {
    if (!networked_ || !transport_->IsConnected()) return;
    std::vector<Event*> faults;
    for (const EventQueue& queue : queues_)
        for (int i = 0; i < queue.Count(); ++i)
            if (queue.GetAt(i)->Is<EventFileMismatch>()) faults.push_back(queue.GetAt(i));
    SendAhead(faults);
}

void SessionManager::SendAhead(const std::vector<Event*>& events) {
    if (events.empty()) return;
    // A frame of its own, sent before the line closes behind it: the other
    // machine, away, keeps it and reads it when it looks again.
    RefPtr<Frame> frame;
    if (IsClient()) frame = new ClientFrame;
    else frame = new HostFrame;
    frame->queue = phase_;
    frame->turn = next_frame_turn_;
    for (Event* event : events) frame->AddEvent(event);
    Send(frame.Get());
}

void SessionManager::LeaveAwayPartner() {
    // The box pops itself after the click.
    away_box_text_.clear();
    if (networked_ || linked_) PeerGone(std::string(), Departure::Abandoned);
}

void SessionManager::ReceiveMessages() {
    ReceivedMessage message;
    if (!TakeMessage(message)) {
        if (ping_enabled_) RunPingTimer();
        return;
    }
    do {
        Packet packet;
        if (!packet.Parse(message.bytes.data(), message.bytes.size())) {
            // Skipping it would leave both machines waiting for a frame for ever.
            platform::DebugPrintf("SessionManager::Step() - Unreadable message from the peer: %s.\n",
                                  packet.GetError().c_str());
            LoseConnection();
            return;
        }
        Event* object = packet.GetObject();
        if (!object) continue;
        if (object->IsKindOf(&Frame::classInfo)) {
            if (!IsClient()) {
                client_frame_ = object->Is<ClientFrame>() ? static_cast<ClientFrame*>(object) : nullptr;
                if (client_frame_) {
                    MergeClientFrame();
                    return;
                }
            } else {
                host_frame_ = nullptr;
                if (object->Is<HostFrame>()) {
                    if (!TakeHostFrame(static_cast<HostFrame*>(object))) LoseConnection();
                    return;
                }
            }
        } else {
            AnswerPing(object);
        }
    } while (networked_ && TakeMessage(message));
}

void SessionManager::MergeClientFrame() {
    CheckClientDigest(*client_frame_);
    // The client's events are counted first: those of the host's own that
    // do not fit beside them (a large file) wait for the next frame.
    size_t client_bytes = 0;
    for (int i = 0; i < client_frame_->Count(); ++i) client_bytes += EventBytes(*client_frame_->GetAt(i));
    const size_t seed_bytes = EventBytes(SeedRandom());
    if (client_bytes + seed_bytes > kFrameBudget) {
        // No host frame could carry it: the client is not playing this game.
        platform::DebugPrintf(
            "SessionManager::Step() - A client frame of %d events would make the host's frame "
            "%zu bytes, more than a message carries: refused.\n",
            client_frame_->Count(), client_bytes + seed_bytes);
        LoseConnection();
        return;
    }
    seed_ = machine_.draw_seed ? machine_.draw_seed() : int32_t(g_performance_timer.GetMilliseconds());
    Enqueue(new SeedRandom(kPhaseControl, kNoTurn, kNoPlayer, seed_));
    FillFrame(*host_frame_, kFrameBudget - client_bytes);
    KeepOwnOrders(*host_frame_);
    const int32_t client = Players().GetRemotePlayerIndex();
    for (int i = 0; i < client_frame_->Count(); ++i) {
        Event* event = client_frame_->GetAt(i);
        if (ClientMaySend(*event, client)) host_frame_->AddEvent(event);
    }
    if (!Send(host_frame_.Get())) return;
    frame_ready_ = true;
}

void SessionManager::KeepOwnOrders(HostFrame& frame) const {
    // Each machine's set-up places every player's groups; the client places
    // its own, and takes no order for them that it did not send.
    std::vector<RefPtr<Event>> kept;
    bool dropped = false;
    for (int i = 0; i < frame.Count(); ++i) {
        Event* event = frame.GetAt(i);
        if (event->IsKindOf(&Order::classInfo)) {
            const int32_t group = static_cast<const Order*>(event)->group;
            const int32_t me = LocalPlayer();
            if (group >= 0 &&
                !(machine_.owns_group ? machine_.owns_group(me, group) : GroupOwnedInBattle(PlayedBattle(), me, group))) {
                dropped = true;
                continue;
            }
        }
        kept.emplace_back(event);
    }
    if (!dropped) return;
    frame.Clear();
    for (const RefPtr<Event>& event : kept) frame.AddEvent(event.Get());
}

bool SessionManager::ClientMaySend(const Event& event, int32_t client) const {
    for (const ClientRule& rule : kClientRules) {
        if (event.GetClassInfo() != rule.info) continue;
        switch (rule.stamp) {
            case Stamp::Sender: return event.player == client;
            case Stamp::None: return event.player == kNoPlayer;
            case Stamp::SenderOrNone: return event.player == client || event.player == kNoPlayer;
            case Stamp::NoneSentByClient:
                return event.player == kNoPlayer && static_cast<const TaskForceData&>(event).sender == client;
            case Stamp::OwnGroup: {
                // Both machines send deployment orders for every group: a copy
                // for a group the client does not own is normal and goes quietly.
                int32_t group = static_cast<const Order&>(event).group;
                return machine_.owns_group ? machine_.owns_group(client, group)
                                           : GroupOwnedInBattle(PlayedBattle(), client, group);
            }
        }
    }
    platform::DebugPrintf("SessionManager::Step() - A client may not send %s (player %d).\n",
                          event.GetClassInfo()->name, event.player);
    return false;
}

bool SessionManager::TakeHostFrame(HostFrame* frame) {
    // A host frame carries the host's events and the client's own, never a ping.
    for (int i = 0; i < frame->Count(); ++i) {
        if (frame->GetAt(i)->Is<Ping>()) {
            platform::DebugPrintf("SessionManager::Step() - A ping inside the host's frame.\n");
            return false;
        }
    }
    host_frame_ = frame;
    host_frame_judged_for_ = LocalPlayer();
    frame_ready_ = true;
    return true;
}

bool SessionManager::Send(Event* object) {
    if (!PlayersNetworked()) return true;
    Packet packet(object);
    const std::vector<uint8_t>& bytes = packet.Serialize();
    const char* why = bytes.empty()                           ? "it does not write what it claims"
                      : bytes.size() > platform::kMaxMessageBytes ? "it is larger than a message may be"
                                                              : nullptr;
    if (!why && transport_->Send(bytes)) return true;
    // The other machine would wait for it for ever: the game ends here, said.
    platform::DebugPrintf("SessionManager::Send() - %s of %zu bytes not sent (%s): the connection is lost.\n",
                          object ? object->GetClassInfo()->name : "nothing", bytes.size(),
                          why ? why : "the transport refused it");
    // Once the battle is over nobody waits for it: the session ends as when
    // the transport itself reports the loss, and the debriefing stays usable.
    if (phase_ == kPhaseDebriefing) OnServerMessage(kConnectionLost, nullptr);
    else LoseConnection();
    return false;
}

void SessionManager::RunPingTimer() {
    const uint32_t now = PingNow();
    if (!ping_armed_) {
        ping_count_ = 0;
        ping_start_ = now;
        ping_armed_ = true;
        return;
    }
    if (now - ping_start_ < kPingIntervalMs) return;
    ping_start_ = now;
    if (++ping_count_ == 2) {
        LoseConnection();
        return;
    }
    RefPtr<Ping> ping = new Ping(kPhaseControl, kNoTurn, LocalPlayer(), ping_count_);
    Send(ping.Get());
}

void SessionManager::LoseConnection() {
    if (out_of_step_turn_ >= 0) {
        Disconnect();  // the out-of-step box already says why the game ends
        return;
    }
    if (networked_ || linked_) {
        PeerGone(std::string(), Departure::Broken);
        return;
    }
    // No session to end: the transport goes all the same, said once.
    CloseMessageBox();
    if (transport_->IsConnected()) Disconnect();
    ShowMessageBox(kTextConnectionLost, kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
}

void SessionManager::PeerGone(const std::string& who, Departure how) {
    const bool may_go_on = how != Departure::Broken;
    // Told once: a failed send, the transport's own word and the pings may
    // all report the one loss, and the box must not close and show again.
    if (!networked_ && !linked_) return;
    if (out_of_step_turn_ >= 0) {
        Disconnect();  // the out-of-step box already says why the game ends
        return;
    }
    const int32_t local = LocalPlayer();
    const std::string name = !who.empty() ? who : Players().GetPlayerName(Players().GetRemotePlayerIndex()).str();
    partner_left_ = true;
    if (!kept_while_away_.empty())
        platform::DebugPrintf("SessionManager - %zu messages kept while away are read before the departure.\n",
                              kept_while_away_.size());
    // A quit, a cancel or a fault the other machine sent before it went
    // ends the game with its own reason. Nothing kept while away outlives
    // the session.
    const bool ended = RunEndingEventLeftBehind();
    kept_while_away_.clear();
    ForgetOwnLinesSent();
    if (ended) {
        if (networked_ || linked_) Disconnect();
        return;
    }
    // This player's own Cancel ended the wait: the line says so, not that
    // the other left.
    const HG_Util::String line = how == Departure::Abandoned
                                     ? HG_Util::String("You stopped waiting for " + name + ", who is out of the game.")
                                     : HG_Util::String(name) + LoadResourceString(kTextPlayerLeft);
    // (Deployment, battle and debriefing are a game's, whatever the lobby said.)
    if (may_go_on && joins_welcome_ && phase_ <= kPhaseOutside) {
        // The host's lobby goes on hosting and waits for the next client.
        // One its player stopped waiting for is still on the line: the
        // line goes, and the lobby hosts again on its port.
        if (how == Departure::Abandoned) {
            const std::string me = Players().GetPlayerName(local).str();
            transport_->Shutdown();
            // A shut transport starts again before it hosts, as the lobby's first did.
            if (!transport_->Startup(&startup_result_) ||
                !transport_->Host(me, connection_settings_, kMaxPlayers, this)) {
                joins_welcome_ = networked_ = linked_ = false;
                Players().SetSinglePlayerMode();
                AbortNetworkGame();
                return;
            }
        }
        networked_ = linked_ = false;
        Players().SetSinglePlayerMode();
        Enqueue(new Chat(kNoPlayer, line, local));
        return;
    }
    // Where this machine is, or is going once the other's phase change
    // would have come: a single battle's deployment and battle, and every
    // debriefing, go on here alone; everything else ends the game.
    // A departure during the load heads where the load leads.
    const int32_t heading = IsReady(kReadyPhaseChange, local) ? pending_phase_ : loading_ ? kPhaseDeployment : phase_;
    AIOptionsC* options = Options();
    const bool single_battle = options && options->mission_type == 0;
    const bool alone = may_go_on && (heading == kPhaseDebriefing ||
                                     (single_battle && (heading == kPhaseDeployment || heading == kPhaseBattle)));
    // A host whose player stopped waiting tells the client, away, that it
    // left, ahead of the line's end: back, the client reads who left, not
    // that its line was lost. (A client's leaving reaches the host as such.)
    if (how == Departure::Abandoned && !alone && Players().IsHost() && transport_->IsConnected()) {
        RefPtr<Event> quit = new EventPlayerQuit(kPhaseControl, kNoTurn, local);
        SendAhead({quit.Get()});
    }
    // The session ends here. A host its client left, playing on alone,
    // keeps its port: a newcomer is refused when it comes, and sent away
    // with the port.
    if (!alone || !Players().IsHost() || how != Departure::Left) transport_->Shutdown();
    joins_welcome_ = false;
    networked_ = linked_ = false;
    if (options) options->received_scenario = "";
    if (alone) {
        // A client's events in the frame the host never answered (its load's
        // end among them) would be lost with the host: they run here.
        if (!Players().IsHost() && !frame_ready_ && client_frame_) {
            for (int i = 0; i < client_frame_->Count(); ++i) Enqueue(client_frame_->GetAt(i));
            client_frame_->Clear();
        }
        Players().KeepSeatAlone();
        // Said in the battle screen, whose chat log starts empty, when the
        // load's phase change has not run here yet.
        if (battle_screen_awaited_) departure_line_ = line.str();
        else
            Enqueue(new Chat(kNoPlayer, line, local));
        CompleteOwnPairs(heading);
        return;
    }
    // Left during the load (the transport's time-out is its only word of
    // a death there), or in the deployment it leads into, whose first
    // seconds the player still takes for the load: the box names who left.
    const bool names_who_left = loading_ || battle_screen_awaited_ || heading == kPhaseDeployment;
    game_ended_ = true;
    loading_ = false;
    Players().SetSinglePlayerMode();
    // The player chose to leave: back to the multiplayer screen, no box.
    if (how == Departure::Abandoned) {
        AbortNetworkGame();
        return;
    }
    // A box showing (a wait) takes the text in place: one box, shown once.
    // A player back from away, who finds the other gone, is told who left
    // where the transport says so: "Connection lost" would read as his own
    // line having failed while he looked away.
    std::string text = TakeFaultText();
    if (text.empty())
        text = !name.empty() && ((how == Departure::Left && back_from_away_) || (names_who_left && how != Departure::Broken))
                   ? line.str()
                   : LoadResourceString(kTextConnectionLost).str();
    ShowMessageBox(text, kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
}

namespace {

bool EndsTheGame(const Event& event) {
    return event.Is<EventFileMismatch>() || event.Is<EventPlayerQuit>() || event.Is<EventClientCanceled>();
}

Event* EndingEventOf(Frame* frame) {
    for (int i = 0; frame && i < frame->Count(); ++i)
        if (EndsTheGame(*frame->GetAt(i))) return frame->GetAt(i);
    return nullptr;
}

}  // namespace

bool SessionManager::RunEndingEventLeftBehind() {
    RefPtr<Event> ending;
    // The frame held for its turn, then what arrived behind it. A held
    // frame whose event ends the game goes with it: it must not run twice.
    if (frame_ready_ && (ending = EndingEventOf(host_frame_.Get()))) {
        host_frame_->Clear();
        frame_ready_ = false;
        host_frame_judged_for_ = -1;
    }
    // What was kept while away came first, and is read first.
    ReceivedMessage message;
    while (!ending && TakeMessage(message)) {
        Packet packet;
        if (!packet.Parse(message.bytes.data(), message.bytes.size())) break;
        Event* object = packet.GetObject();
        if (!object || !object->IsKindOf(&Frame::classInfo)) continue;
        Frame* frame = static_cast<Frame*>(object);
        ending = EndingEventOf(frame);
        if (!ending) KeepFrameLeftBehind(*frame);
    }
    if (!ending) return false;
    ending->Execute(*this);
    return true;
}

void SessionManager::KeepFrameLeftBehind(Frame& frame) {
    // The events it carries (this machine's own among them: a start, a
    // surrender) still execute, at its turn, as a frame of this machine.
    if (frame_ready_) return;
    if (!Players().IsHost()) {
        // The host's, judged as any frame of the host when it executes.
        if (frame.Is<HostFrame>()) TakeHostFrame(static_cast<HostFrame*>(&frame));
        return;
    }
    if (!frame.Is<ClientFrame>()) return;
    if (!host_frame_) host_frame_ = new HostFrame;
    FillFrame(*host_frame_, kFrameBudget);
    const int32_t client = Players().GetRemotePlayerIndex();
    for (int i = 0; i < frame.Count(); ++i)
        if (ClientMaySend(*frame.GetAt(i), client)) host_frame_->AddEvent(frame.GetAt(i));
    frame_ready_ = true;
}

void SessionManager::CompleteOwnPairs(int32_t heading) {
    const int32_t me = LocalPlayer();
    if (IsReady(kReadyPhaseChange, me)) Enqueue(new EventPhaseChange(kPhaseControl, kNoTurn, me));
    if (IsReady(kReadyDataLoaded, me)) Enqueue(new EventDataLoaded(phase_, next_frame_turn_, me));
    if (IsReady(kReadyStartGame, me)) Enqueue(new EventStartGame(phase_, next_frame_turn_, me));
    // A client's end of the battle waits for the host's final unit states.
    if (heading == kPhaseBattle && IsReady(kReadyEndBattle, me))
        Enqueue(new EventEndBattle(phase_, next_frame_turn_, me));
}

void SessionManager::EndGameForFault(const std::string& text, const std::string& file) {
    CloseMessageBox();
    if (networked_ && transport_->IsConnected()) {
        // Told in the next frame, as differing data files are: both end the
        // game when it executes. Until then the box waits without a button.
        fault_text_ = text;
        ShowMessageBox(text, kBoxNoButton, BoxAction::None, BoxAction::None);
        Enqueue(new EventFileMismatch(phase_, next_frame_turn_, file.empty() ? kNoPlayer : LocalPlayer(), file));
        return;
    }
    if (transport_->IsConnected() || networked_) Disconnect();
    ShowMessageBox(text, kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
}

std::string SessionManager::TakeFaultText() {
    std::string text;
    text.swap(fault_text_);
    return text;
}

void SessionManager::Enqueue(Event* event) {
    RefPtr<Event> held(event);
    if (!event || event->queue < 0 || event->queue >= kQueueCount) return;
    queues_[event->queue].PushBack(event);
}

void SessionManager::PostOrder(Order* order) {
    RefPtr<Event> held(order);
    Enqueue(order);
    replay_.AddEvent(order);
}

void SessionManager::SetPhase(int32_t new_phase) {
    pending_phase_ = new_phase;
    Enqueue(new EventPhaseChange(kPhaseControl, kNoTurn, LocalPlayer()));
}

void SessionManager::ChangePhase() {
    // Events stamped with the old phase after the last fill would wait for
    // that phase to come round again; on both machines they end with it.
    if (pending_phase_ != phase_ && phase_ > kPhaseControl && phase_ < kQueueCount) queues_[phase_].Clear();
    phase_ = pending_phase_;
    // A game has begun: the lobby is over for newcomers.
    if (phase_ == kPhaseDeployment || phase_ == kPhaseBattle || phase_ == kPhaseDebriefing) joins_welcome_ = false;
    // A new game begins: the last one's departed partner is forgotten.
    if (phase_ == kPhaseSetup || phase_ == kPhaseOutside) partner_left_ = game_ended_ = false;
    loading_ = false;
    ResetTurnCounter();
    battle_ending_ = false;
    digests_.clear();
}

bool SessionManager::MarkTaskForceExchanged(bool local) {
    (local ? local_task_force_sent_ : remote_task_force_received_) = true;
    if (!local_task_force_sent_ || !remote_task_force_received_) return false;
    local_task_force_sent_ = remote_task_force_received_ = false;
    loading_ = battle_screen_awaited_ = true;
    return true;
}

void SessionManager::ClearChatLog() {
    chat_log_.Clear();
    battle_screen_awaited_ = false;
    if (departure_line_.empty()) return;
    Enqueue(new Chat(kNoPlayer, HG_Util::String(departure_line_), LocalPlayer()));
    departure_line_.clear();
}

void SessionManager::StartGame() { Enqueue(new EventStartGame(phase_, next_frame_turn_, LocalPlayer())); }
void SessionManager::PauseGame() { Enqueue(new EventPauseGame(phase_, next_frame_turn_, LocalPlayer())); }
void SessionManager::UnpauseGame() { Enqueue(new EventUnpauseGame(phase_, next_frame_turn_, LocalPlayer())); }

bool SessionManager::ChecksumsReady() {
    DataFileChecksums& sums = Checksums();
    // Read anew for every session: a file put right since the last counts
    // now; checksums that failed are never sent.
    if (sums.ComputeForJoin()) return true;
    ShowMessageBox(MakeFileErrorText(sums.GetErrorText()), kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
    return false;
}

bool SessionManager::HostSession() {
    CancelJoinSession();
    if (!ChecksumsReady()) return false;
    // A line an out-of-step end still holds for the last client goes: the
    // player has left that game for this one, and its port is this one's.
    if (holding_line_) Disconnect();
    // A lobby stands outside any game, whatever phase the last one was left in.
    ForgetLastSession();
    phase_ = pending_phase_ = kPhaseOutside;
    std::string name = Players().GetPlayerName(LocalPlayer()).str();
    bool ok = transport_->Host(name, connection_settings_, kMaxPlayers, this);
    joined_as_client_ = false;
    ping_enabled_ = true;
    joins_welcome_ = ok;
    partner_left_ = false;
    fault_text_.clear();
    return ok;
}

std::string SessionManager::JoinName() const {
    const AIOptionsC* options = Options();
    return options ? options->player_name.str() : std::string(DefaultPlayerName);
}

bool SessionManager::JoinSession(const std::string& address) {
    if (joining_) CancelJoinSession();
    if (!ChecksumsReady()) return false;
    if (!transport_->Join(JoinName(), address, kSessionPort, this)) {
        last_connect_error_ = transport_->GetLastError();
        return false;
    }
    TakeJoin();
    return true;
}

bool SessionManager::BeginJoinSession(const std::string& address) {
    if (joining_) CancelJoinSession();
    if (!ChecksumsReady()) return false;
    if (!transport_->BeginJoin(JoinName(), address, kSessionPort, this)) {
        last_connect_error_ = transport_->GetLastError();
        return false;
    }
    joining_ = true;
    return true;
}

SessionManager::JoinProgress SessionManager::StepJoinSession() {
    if (!joining_) return JoinProgress::Failed;
    switch (transport_->StepJoin()) {
        case Transport::JoinStep::Pending:
            return JoinProgress::Pending;
        case Transport::JoinStep::Joined:
            joining_ = false;
            TakeJoin();
            return JoinProgress::Joined;
        default:
            joining_ = false;
            last_connect_error_ = transport_->GetLastError();
            return JoinProgress::Failed;
    }
}

void SessionManager::CancelJoinSession() {
    if (!joining_) return;
    joining_ = false;
    transport_->CancelJoin();
}

void SessionManager::TakeJoin() {
    ForgetLastSession();
    // Joined on the tick right after its own frame executed, the client has
    // not filled its next frame: it would wait at that frame turn for the
    // host's frame while the host waits for its first client frame. Fill it
    // now, before the join's own events, as the next step would have done.
    if (!frame_ready_) {
        if (!host_frame_) host_frame_ = new HostFrame;
        FillFrame(*host_frame_, kFrameBudget);
        frame_ready_ = true;
    }
    joins_welcome_ = false;
    joined_as_client_ = true;
    Players().SetClientMode();
    networked_ = linked_ = true;
    SetPhase(kPhaseSetup);
    running_ = true;
    ping_enabled_ = true;
    Enqueue(new DataChecksum(Checksums()));
}

void SessionManager::Disconnect() {
    CancelJoinSession();
    transport_->Shutdown();
    kept_while_away_.clear();
    networked_ = linked_ = holding_line_ = joins_welcome_ = false;
    game_ended_ = true;
    loading_ = false;
    Players().SetSinglePlayerMode();
    // Without the host, the player's own files are the scenario's again.
    if (AIOptionsC* options = Options()) options->received_scenario = "";
}

void SessionManager::ResetTurnCounter() {
    current_turn_ = 0;
    next_frame_turn_ = turns_per_frame_;
    game_time_ = 0;
}

bool SessionManager::RunReplay() {
    if (networked_ || PlayersNetworked()) return false;
    replay_.FillQueue(queues_[kPhaseDeployment]);
    replay_.FillQueue(queues_[kPhaseBattle]);
    ResetTurnCounter();
    return true;
}

void SessionManager::BeginBattleLoad() { replay_.Clear(); }

void SessionManager::OnServerMessage(int code, const PlayerEntry* entry) {
    const std::string name = entry ? entry->name : std::string();
    switch (code) {
        case kClientJoined:
            if (!joins_welcome_ || networked_) {
                // A running game takes no newcomer: the one that came is
                // sent away, and nothing of the session changes.
                platform::DebugPrintf("SessionManager::OnServerMessage() - %s may not join a running game.\n",
                                      name.c_str());
                if (!networked_) transport_->Shutdown();
                break;
            }
            ForgetLastSession();
            Players().SetHostMode();
            SetPhase(kPhaseSetup);
            running_ = true;
            Players().SetSecondPlayer(name);
            networked_ = linked_ = true;
            frame_ready_ = true;
            Enqueue(new ClientWelcome(Players().GetPlayerName(0), Players().GetPlayerSide(0)));
            Enqueue(new Chat(kNoPlayer, HG_Util::String(name) + LoadResourceString(kTextPlayerJoined), LocalPlayer()));
            Enqueue(new SeedRandom(kPhaseControl, kNoTurn, kNoPlayer, seed_));
            break;
        case kPlayerLeft:
            PeerGone(name, Departure::Left);
            break;
        case kConnectionLost:
            // Once the session has ended, a later word of its loss changes nothing.
            if (networked_ || linked_) PeerGone(std::string(), Departure::Lost);
            else if (transport_->IsConnected() && !joins_welcome_) Disconnect();
            break;
        default:
            break;
    }
}

void SessionManager::OnClientMessage(int code, const PlayerEntry* entry) {
    // The host's departure, however the transport words it.
    if (code == kPlayerLeft || code == kConnectionLost) {
        if (networked_ || linked_) PeerGone(std::string(), Departure::Lost);
        else if (code == kConnectionLost && transport_->IsConnected()) Disconnect();
    }
    (void)entry;
}

bool SessionManager::MarkReady(ReadyPair pair, int32_t player) {
    if (player == 0 || player == 1) ready_[pair][player] = true;
    return !PlayersNetworked() || (ready_[pair][0] && ready_[pair][1]);
}

void SessionManager::ClearReadyPair(ReadyPair pair) { ready_[pair][0] = ready_[pair][1] = false; }

bool SessionManager::IsReady(ReadyPair pair, int32_t player) const {
    return (player == 0 || player == 1) && ready_[pair][player];
}

void SessionManager::ForgetLastSession() {
    // Flags left by a session that ended halfway must not complete a pair,
    // an exchange or a scenario transfer of this one. A game left in its
    // battle (out of step, a departure, a box) left its clock running: the
    // new one starts with its clock stopped and nothing of the last game's
    // phases queued.
    clock_running_ = paused_ = false;
    for (int q = kPhaseSetup; q < kQueueCount; ++q)
        if (q != kPhaseOutside) queues_[q].Clear();
    // A frame the last host sent, held for a turn that never came, is not
    // the new game's.
    if (host_frame_judged_for_ >= 0) {
        host_frame_ = nullptr;
        frame_ready_ = false;
        host_frame_judged_for_ = -1;
    }
    for (int p = 0; p < kReadyPairCount; ++p) ClearReadyPair(ReadyPair(p));
    ping_armed_ = false;
    kept_while_away_.clear();
    digests_.clear();
    battle_ending_ = out_of_step_sent_ = false;
    out_of_step_turn_ = -1;
    partner_left_ = game_ended_ = loading_ = battle_screen_awaited_ = false;
    departure_line_.clear();
    own_lines_shown_.clear();
    fault_text_.clear();
    fault_ended_here_ = false;
    scenario_file_ready_ = local_task_force_sent_ = remote_task_force_received_ = false;
    AwaitScenarioFile(std::string(), 0);
    host_files_ = HostFiles();
    answered_file_requests_.clear();
    if (AIOptionsC* options = Options()) options->received_scenario = "";
}

bool SessionManager::FirstFileRequest(const std::string& scenario) {
    for (const std::string& answered : answered_file_requests_)
        if (answered == scenario) return false;
    answered_file_requests_.push_back(scenario);
    return true;
}

void SessionManager::AddChatLine(Chat* line) {
    if (line && line->player != kNoPlayer && line->speaker.IsEmpty())
        line->speaker = Players().GetPlayerName(line->player);
    chat_log_.PushBack(line);
    while (chat_log_.Count() > chat_log_limit_) chat_log_.PopFront();
}

void SessionManager::SayChatLine(Chat* line) {
    RefPtr<Chat> held(line);
    if (!line) return;
    AddChatLine(line);
    own_lines_shown_.push_back(line->GetText().str());
    Enqueue(line);
}

bool SessionManager::TakeOwnLineShown(const std::string& text) {
    // Matched by the line itself: lines typed before it that never came
    // back (lost with a frame) never will, the lines executing in order.
    for (auto it = own_lines_shown_.begin(); it != own_lines_shown_.end(); ++it) {
        if (*it != text) continue;
        own_lines_shown_.erase(own_lines_shown_.begin(), it + 1);
        return true;
    }
    return false;
}

void SessionManager::ForgetOwnLinesSent() {
    // Lines still queued here, or in the frame held for its turn, execute
    // here; those sent went with the partner.
    size_t coming = 0;
    const auto count = [&](const auto& events) {
        for (int i = 0; i < events.Count(); ++i) {
            const Event* e = events.GetAt(i);
            coming += e->Is<Chat>() && e->player == LocalPlayer();
        }
    };
    for (const EventQueue& queue : queues_) count(queue);
    if (frame_ready_ && host_frame_) count(*host_frame_);
    while (own_lines_shown_.size() > coming) own_lines_shown_.pop_front();
}

Chat* SessionManager::GetChatLogEntry(int index) const { return static_cast<Chat*>(chat_log_.GetAt(index)); }

void SessionManager::ShowMessageBox(int text_id, int style, BoxAction on_ok, BoxAction on_cancel) {
    ShowMessageBox(LoadResourceString(text_id).str(), style, on_ok, on_cancel);
}

void SessionManager::ShowMessageBox(const std::string& text, int style, BoxAction on_ok, BoxAction on_cancel) {
    // Another box takes the away box's place: the wait no longer closes it.
    away_box_text_.clear();
    // A box whose OK ends the game ends the battle behind it: its clock
    // stops rather than run on while the player reads.
    if (on_ok == BoxAction::AbortNetworkGame && phase_ == kPhaseBattle) paused_ = true;
    if (SessionScreenLink* screens = Screens()) screens->ShowMessageBox(text, style, on_ok, on_cancel);
    else platform::DebugPrintf("Net: %s\n", text.c_str());
}

void SessionManager::CloseMessageBox() {
    away_box_text_.clear();
    if (SessionScreenLink* screens = Screens()) screens->CloseMessageBox();
}

void SessionManager::EndMessageBoxWait() {
    if (SessionScreenLink* screens = Screens()) screens->EndMessageBoxWait();
}

void SessionManager::AbortNetworkGame() {
    if (SessionScreenLink* screens = Screens()) screens->AbortNetworkGame();
}

}  // namespace HG_Net
