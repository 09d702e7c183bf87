// session_manager.cpp -- turns, frames, the host's merge, pings and the
// connection events.
#include "net/session_manager.h"

#include <algorithm>

#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/orders.h"
#include "net/session_events.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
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

// How a client must stamp an event of a class it may send.
enum class Stamp {
    Sender,    // its own player index
    None,      // -1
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
    // A fault the client found in what the host gave it (a world, a load).
    {&EventFileMismatch::classInfo, Stamp::None},
    {&EventPhaseChange::classInfo, Stamp::Sender},
    {&EventEndBattle::classInfo, Stamp::Sender},
    {&EventContinueOp::classInfo, Stamp::Sender},
};

bool GroupOwnedInBattle(int32_t player, int32_t group) {
    const full_group* g = g_groups[group];
    return g && g->player == player;
}

// What a frame's events may take of a message: room is left for the
// packet's and the frame's own bytes, and each event is counted with a class
// tag beside its stream size, so the frame always fits.
constexpr size_t kFrameBudget = platform::kMaxMessageBytes - 4096;
constexpr size_t kEventTagBytes = 64;

size_t EventBytes(const Event& event) { return size_t(std::max(event.StreamSize(), 0)) + kEventTagBytes; }

// Moves the queue's events into the frame while they fit; the rest wait, in
// order, for the next frame. One that could fit no frame at all is dropped.
void MoveQueueInto(EventQueue& queue, Frame& frame, size_t& used) {
    while (Event* event = queue.Front()) {
        const size_t bytes = EventBytes(*event);
        if (used + bytes > kFrameBudget) {
            if (frame.Count() > 0) return;
            platform::DebugPrintf("SessionManager::FillFrame() - %s of %zu bytes fits no frame: dropped.\n",
                                  event->GetClassInfo()->name, bytes);
            queue.PopFront();
            continue;
        }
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

SAI::CPlayerManager& SessionManager::Players() const {
    return machine_.players ? *machine_.players : *SAI::g_player_manager;
}

AIOptionsC* SessionManager::Options() const { return machine_.options ? machine_.options : g_options; }

DataFileChecksums& SessionManager::Checksums() const {
    return machine_.checksums ? *machine_.checksums : GetDataFileChecksums();
}

int32_t& SessionManager::LocalSide() const { return machine_.local_side ? *machine_.local_side : g_local_side; }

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
    transport_->Update();
    if (!IsClient()) {
        if (!hostFrame) hostFrame = new HostFrame;
    } else if (!clientFrame) {
        clientFrame = new ClientFrame;
    }
    // A transport that let the connection go without a word (a send failed
    // as the peer left) ends the session as a lost connection would; the
    // ping alone would never notice where it is switched off.
    if (networked && linked_ && !transport_->IsConnected()) PeerGone(std::string(), Departure::Lost);
    if (!frameReady) {
        if (networked) {
            ReceiveMessages();
        } else {
            if (!hostFrame) hostFrame = new HostFrame;
            FillFrame(*hostFrame);
            frameReady = true;
        }
    }
    if (currentTurn == nextFrameTurn && frameReady) {
        ExecuteHostFrame();
        // An executed phase change has reset both counters: then nothing is added.
        if (nextFrameTurn == currentTurn) nextFrameTurn += turnsPerFrame;
        if (PlayersNetworked() && networked && IsClient()) {
            if (!clientFrame) clientFrame = new ClientFrame;
            FillFrame(*clientFrame);
            Send(clientFrame.Get());
        }
        frameReady = false;
    }
    stalled = currentTurn >= nextFrameTurn && !frameReady;
    if (!stalled && running) {
        ++currentTurn;
        if (clockRunning && !paused) gameTime += msPerTurn;
    }
}

size_t SessionManager::FillFrame(Frame& frame) {
    frame.Clear();
    frame.queue = phase;
    frame.turn = nextFrameTurn;
    size_t used = 0;
    MoveQueueInto(queues[kPhaseControl], frame, used);
    if (phase > kPhaseControl && phase < kQueueCount) MoveQueueInto(queues[phase], frame, used);
    return used;
}

void SessionManager::ExecuteHostFrame() {
    RefPtr<HostFrame> frame = hostFrame;
    if (!frame) return;
    while (Event* front = frame->Front()) {
        RefPtr<Event> event(front);
        frame->PopFront();
        if (machine_.executing) machine_.executing(*event);
        event->Execute(*this);
    }
}

void SessionManager::ReceiveMessages() {
    ReceivedMessage message;
    if (!transport_->Receive(message)) {
        if (pingEnabled) RunPingTimer();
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
                clientFrame = object->Is<ClientFrame>() ? static_cast<ClientFrame*>(object) : nullptr;
                if (clientFrame) {
                    MergeClientFrame();
                    return;
                }
            } else {
                hostFrame = nullptr;
                if (object->Is<HostFrame>()) {
                    if (!TakeHostFrame(static_cast<HostFrame*>(object))) LoseConnection();
                    return;
                }
            }
        } else if (Ping* ping = object->Is<Ping>() ? static_cast<Ping*>(object) : nullptr) {
            if (ping->counter == -1) {
                ping_armed_ = false;
            } else if (ping->player != LocalPlayer()) {
                ping->counter = -1;
                Send(ping);
            }
        }
    } while (networked && transport_->Receive(message));
}

void SessionManager::MergeClientFrame() {
    seed_ = machine_.draw_seed ? machine_.draw_seed() : int32_t(g_performance_timer.GetMilliseconds());
    Enqueue(new SeedRandom(kPhaseControl, kNoTurn, kNoPlayer, seed_));
    size_t used = FillFrame(*hostFrame);
    const int32_t client = Players().GetRemotePlayerIndex();
    for (int i = 0; i < clientFrame->Count(); ++i) used += EventBytes(*clientFrame->GetAt(i));
    if (used > kFrameBudget) {
        // No host frame could carry it: the client is not playing this game.
        platform::DebugPrintf("SessionManager::Step() - A client frame of %d events would make the host's frame "
                              "%zu bytes, more than a message carries: refused.\n",
                              clientFrame->Count(), used);
        LoseConnection();
        return;
    }
    for (int i = 0; i < clientFrame->Count(); ++i) {
        Event* event = clientFrame->GetAt(i);
        if (ClientMaySend(*event, client)) hostFrame->AddEvent(event);
        else ++refused_from_client;
    }
    if (!Send(hostFrame.Get())) return;
    frameReady = true;
}

bool SessionManager::ClientMaySend(const Event& event, int32_t client) const {
    for (const ClientRule& rule : kClientRules) {
        if (event.GetClassInfo() != rule.info) continue;
        switch (rule.stamp) {
            case Stamp::Sender: return event.player == client;
            case Stamp::None: return event.player == kNoPlayer;
            case Stamp::NoneSentByClient:
                return event.player == kNoPlayer && static_cast<const TaskForceData&>(event).sender == client;
            case Stamp::OwnGroup: {
                // Both machines send deployment orders for every group: a copy
                // for a group the client does not own is normal and goes quietly.
                int32_t group = static_cast<const Order&>(event).group;
                return machine_.owns_group ? machine_.owns_group(client, group) : GroupOwnedInBattle(client, group);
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
    hostFrame = frame;
    frameReady = true;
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
    if (phase == kPhaseDebriefing) OnServerMessage(kConnectionLost, nullptr);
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
    if (networked || linked_) {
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
    if (!networked && !linked_) return;
    const int32_t local = LocalPlayer();
    const std::string name = !who.empty() ? who : Players().GetPlayerName(Players().GetRemotePlayerIndex()).str();
    partnerLeft = true;
    // A quit, a cancel or a fault the other machine sent before it went
    // ends the game with its own reason.
    if (RunEndingEventLeftBehind()) {
        if (networked || linked_) Disconnect();
        return;
    }
    const HG_Util::String line = HG_Util::String(name) + LoadResourceString(kTextPlayerLeft);
    // (Deployment, battle and debriefing are a game's, whatever the lobby said.)
    if (may_go_on && TakesNewcomers() && phase <= kPhaseOutside) {
        // The host's lobby goes on hosting and waits for the next client.
        networked = linked_ = false;
        Players().SetSinglePlayerMode();
        Enqueue(new Chat(kNoPlayer, line, local));
        return;
    }
    // Where this machine is, or is going once the other's phase change
    // would have come: a single battle's deployment and battle, and every
    // debriefing, go on here alone; everything else ends the game.
    const int32_t heading = IsReady(kReadyPhaseChange, local) ? pendingPhase : phase;
    AIOptionsC* options = Options();
    const bool single_battle = options && options->mission_type == 0;
    const bool alone = may_go_on && (heading == kPhaseDebriefing ||
                                     (single_battle && (heading == kPhaseDeployment || heading == kPhaseBattle)));
    // The session ends here. A host its client left, playing on alone,
    // keeps its port: a newcomer is refused when it comes, and sent away
    // with the port.
    if (!alone || !Players().IsHost() || how != Departure::Left) transport_->Shutdown();
    joins_welcome_ = false;
    networked = linked_ = false;
    if (options) options->received_scenario = "";
    if (alone) {
        Players().KeepSeatAlone();
        Enqueue(new Chat(kNoPlayer, line, local));
        CompleteOwnPairs(heading);
        return;
    }
    Players().SetSinglePlayerMode();
    // A box showing (a wait) takes the text in place: one box, shown once.
    std::string text = TakeFaultText();
    if (text.empty()) text = LoadResourceString(kTextConnectionLost).str();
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
    if (frameReady && (ending = EndingEventOf(hostFrame.Get()))) {
        hostFrame->Clear();
        frameReady = false;
    }
    ReceivedMessage message;
    while (!ending && transport_->Receive(message)) {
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
    if (frameReady) return;
    if (!Players().IsHost()) {
        if (!frame.Is<HostFrame>()) return;
        hostFrame = static_cast<HostFrame*>(&frame);
        frameReady = true;
        return;
    }
    if (!frame.Is<ClientFrame>()) return;
    if (!hostFrame) hostFrame = new HostFrame;
    FillFrame(*hostFrame);
    const int32_t client = Players().GetRemotePlayerIndex();
    for (int i = 0; i < frame.Count(); ++i)
        if (ClientMaySend(*frame.GetAt(i), client)) hostFrame->AddEvent(frame.GetAt(i));
    frameReady = true;
}

void SessionManager::CompleteOwnPairs(int32_t heading) {
    const int32_t me = LocalPlayer();
    if (IsReady(kReadyPhaseChange, me)) Enqueue(new EventPhaseChange(kPhaseControl, kNoTurn, me));
    if (IsReady(kReadyStartGame, me)) Enqueue(new EventStartGame(phase, nextFrameTurn, me));
    // A client's end of the battle waits for the host's final unit states.
    if (heading == kPhaseBattle && IsReady(kReadyEndBattle, me))
        Enqueue(new EventEndBattle(phase, nextFrameTurn, me));
}

void SessionManager::EndGameForFault(const std::string& text) {
    CloseMessageBox();
    if (networked && transport_->IsConnected()) {
        // Told in the next frame, as differing data files are: both end the
        // game when it executes. Until then the box waits without a button.
        fault_text_ = text;
        ShowMessageBox(text, kBoxNoButton, BoxAction::None, BoxAction::None);
        Enqueue(new EventFileMismatch(phase, nextFrameTurn, kNoPlayer));
        return;
    }
    if (transport_->IsConnected() || networked) Disconnect();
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
    queues[event->queue].PushBack(event);
}

void SessionManager::PostOrder(Order* order) {
    RefPtr<Event> held(order);
    Enqueue(order);
    replay.AddEvent(order);
}

void SessionManager::SetPhase(int32_t new_phase) {
    pendingPhase = new_phase;
    Enqueue(new EventPhaseChange(kPhaseControl, kNoTurn, LocalPlayer()));
}

void SessionManager::ChangePhase() {
    // Events stamped with the old phase after the last fill would wait for
    // that phase to come round again; on both machines they end with it.
    if (pendingPhase != phase && phase > kPhaseControl && phase < kQueueCount) queues[phase].Clear();
    phase = pendingPhase;
    // A game has begun: the lobby is over for newcomers.
    if (phase == kPhaseDeployment || phase == kPhaseBattle || phase == kPhaseDebriefing) joins_welcome_ = false;
    // A new game begins: the last one's departed partner is forgotten.
    if (phase == kPhaseSetup || phase == kPhaseOutside) partnerLeft = false;
    ResetTurnCounter();
}

void SessionManager::StartGame() { Enqueue(new EventStartGame(phase, nextFrameTurn, LocalPlayer())); }
void SessionManager::PauseGame() { Enqueue(new EventPauseGame(phase, nextFrameTurn, LocalPlayer())); }
void SessionManager::UnpauseGame() { Enqueue(new EventUnpauseGame(phase, nextFrameTurn, LocalPlayer())); }

bool SessionManager::ChecksumsReady() {
    DataFileChecksums& sums = Checksums();
    // Checksums that failed are computed again on the next try, never sent.
    if (sums.IsComputed() || sums.Compute()) return true;
    ShowMessageBox(MakeFileErrorText(sums.GetErrorText()), kBoxOk, BoxAction::AbortNetworkGame, BoxAction::None);
    return false;
}

bool SessionManager::HostSession() {
    if (!ChecksumsReady()) return false;
    std::string name = Players().GetPlayerName(LocalPlayer()).str();
    bool ok = transport_->Host(name, connectionSettings, kMaxPlayers, this);
    pingEnabled = true;
    joins_welcome_ = ok;
    partnerLeft = false;
    fault_text_.clear();
    return ok;
}

bool SessionManager::JoinSession(const std::string& address) {
    if (!ChecksumsReady()) return false;
    AIOptionsC* options = Options();
    std::string name = options ? options->player_name.str() : std::string(DefaultPlayerName);
    if (!transport_->Join(name, address, kSessionPort, this)) {
        lastConnectError = transport_->GetLastError();
        return false;
    }
    // Joined on the tick right after its own frame executed, the client has
    // not filled its next frame: it would wait at that frame turn for the
    // host's frame while the host waits for its first client frame. Fill it
    // now, before the join's own events, as the next step would have done.
    if (!frameReady) {
        if (!hostFrame) hostFrame = new HostFrame;
        FillFrame(*hostFrame);
        frameReady = true;
    }
    ForgetLastSession();
    joins_welcome_ = false;
    Players().SetClientMode();
    networked = linked_ = true;
    SetPhase(kPhaseSetup);
    running = true;
    pingEnabled = true;
    Enqueue(new DataChecksum(Checksums().GetBytes(), DataFileCount));
    return true;
}

void SessionManager::Disconnect() {
    transport_->Shutdown();
    networked = linked_ = joins_welcome_ = false;
    Players().SetSinglePlayerMode();
    // Without the host, the player's own files are the scenario's again.
    if (AIOptionsC* options = Options()) options->received_scenario = "";
}

void SessionManager::ResetTurnCounter() {
    currentTurn = 0;
    nextFrameTurn = turnsPerFrame;
    gameTime = 0;
}

bool SessionManager::RunReplay() {
    if (networked || PlayersNetworked()) return false;
    replay.FillQueue(queues[kPhaseDeployment]);
    replay.FillQueue(queues[kPhaseBattle]);
    ResetTurnCounter();
    return true;
}

void SessionManager::BeginBattleLoad() { replay.Clear(); }

void SessionManager::OnServerMessage(int code, const PlayerEntry* entry) {
    const std::string name = entry ? entry->name : std::string();
    switch (code) {
        case kClientJoined:
            if (!TakesNewcomers() || networked) {
                // A running game takes no newcomer: the one that came is
                // sent away, and nothing of the session changes.
                platform::DebugPrintf("SessionManager::OnServerMessage() - %s may not join a running game.\n",
                                      name.c_str());
                if (!networked) transport_->Shutdown();
                break;
            }
            ForgetLastSession();
            Players().SetHostMode();
            SetPhase(kPhaseSetup);
            running = true;
            Players().SetSecondPlayer(name);
            networked = linked_ = true;
            frameReady = true;
            Enqueue(new ClientWelcome(Players().GetPlayerName(0), Players().GetPlayerSide(0)));
            Enqueue(new Chat(kNoPlayer, HG_Util::String(name) + LoadResourceString(kTextPlayerJoined), LocalPlayer()));
            Enqueue(new SeedRandom(kPhaseControl, kNoTurn, kNoPlayer, seed_));
            break;
        case kPlayerLeft:
            PeerGone(name, Departure::Left);
            break;
        case kConnectionLost:
            // Once the session has ended, a later word of its loss changes nothing.
            if (networked || linked_) PeerGone(std::string(), Departure::Lost);
            else if (transport_->IsConnected() && !TakesNewcomers()) Disconnect();
            break;
        default:
            break;
    }
}

void SessionManager::OnClientMessage(int code, const PlayerEntry* entry) {
    // The host's departure, however the transport words it.
    if (code == kPlayerLeft || code == kConnectionLost) {
        if (networked || linked_) PeerGone(std::string(), Departure::Lost);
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
    // an exchange or a scenario transfer of this one.
    for (int p = 0; p < kReadyPairCount; ++p) ClearReadyPair(ReadyPair(p));
    ping_armed_ = false;
    partnerLeft = false;
    fault_text_.clear();
    scenarioFileReady = localTaskForceSent = remoteTaskForceReceived = false;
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
    chat_log_.PushBack(line);
    while (chat_log_.Count() > chat_log_limit_) chat_log_.PopFront();
}

Chat* SessionManager::GetChatLogEntry(int index) const { return static_cast<Chat*>(chat_log_.GetAt(index)); }

void SessionManager::ShowMessageBox(int text_id, int style, BoxAction on_ok, BoxAction on_cancel) {
    ShowMessageBox(LoadResourceString(text_id).str(), style, on_ok, on_cancel);
}

void SessionManager::ShowMessageBox(const std::string& text, int style, BoxAction on_ok, BoxAction on_cancel) {
    if (machine_.screens) machine_.screens->ShowMessageBox(text, style, on_ok, on_cancel);
    else platform::DebugPrintf("Net: %s\n", text.c_str());
}

void SessionManager::CloseMessageBox() {
    if (machine_.screens) machine_.screens->CloseMessageBox();
}

void SessionManager::AbortNetworkGame() {
    if (machine_.screens) machine_.screens->AbortNetworkGame();
}

}  // namespace HG_Net
