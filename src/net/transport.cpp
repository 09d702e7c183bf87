// transport.cpp -- the network, and the in-memory line between two endpoints.
#include "net/transport.h"

namespace HG_Net {

// Offers two ways to carry messages between a host and its client. The in-memory line joins two
// endpoints that write straight into each other's queues, while the network transport forwards to
// the platform's transport and adapts its callbacks to a listener. On the line, connection changes
// collect as events until Update hands them to the listener, and messages wait separately until
// Receive takes them. One side has to Host before the other can Join, and both sides' flags must
// agree before Send delivers.
MemoryLine::MemoryLine() : a_(new Endpoint), b_(new Endpoint) {
    a_->line_ = b_->line_ = this;
    a_->peer_ = b_.get();
    b_->peer_ = a_.get();
    a_->id_ = 1;
    b_->id_ = 2;
}

MemoryLine::~MemoryLine() = default;

// Releasing the line empties both directions at once, oldest first. As later sends go straight to
// the inbox, everything held arrives ahead of them and the order of sending is kept.
void MemoryLine::Hold(bool held) {
    held_ = held;
    if (held) return;
    for (Endpoint* e : {a_.get(), b_.get()}) {
        while (!e->held_.empty()) {
            e->inbox_.push_back(std::move(e->held_.front()));
            e->held_.pop_front();
        }
    }
}

void MemoryLine::Sever() { severed_ = true; }

// The survivor's event copies the dead endpoint's id and name and depends on its flags, so it is
// queued before those flags are cleared. The survivor's inbox is left alone.
void MemoryLine::Kill(Endpoint& dead, int code) {
    Endpoint& survivor = *dead.peer_;
    if (survivor.hosting_ && survivor.has_client_ && dead.joined_) {
        survivor.has_client_ = false;
        survivor.events_.push_back({code, PlayerEntry{dead.id_, dead.name_, "127.0.0.1"}});
    } else if (survivor.joined_ && dead.hosting_) {
        survivor.joined_ = false;
        survivor.events_.push_back({code, PlayerEntry{dead.id_, dead.name_, ""}});
    }
    dead.hosting_ = dead.joined_ = dead.has_client_ = false;
    dead.listener_ = nullptr;
    dead.inbox_.clear();
    dead.held_.clear();
    dead.events_.clear();
}

// Both ends must agree, since one side's flags can outlast the link. After DropSilently on the
// client, the host still has has_client_ set, but the peer's joined_ is false, so the host's next
// Send fails.
bool MemoryLine::Endpoint::LinkedToPeer() const {
    if (hosting_) return has_client_ && peer_->joined_;
    return joined_ && peer_->hosting_ && peer_->has_client_;
}

void MemoryLine::Endpoint::Update() {
    while (!events_.empty() && listener_) {
        // Copied and popped before the call, because the listener may call Shutdown or Send and so
        // change events_. The entry pointer it receives is valid only during the call.
        auto [code, entry] = events_.front();
        events_.pop_front();
        // A client sees its connection go with the report, as over the network.
        if (code == kConnectionLost && !hosting_) joined_ = false;
        if (hosting_) listener_->OnServerMessage(code, &entry);
        else listener_->OnClientMessage(code, &entry);
    }
}

// The peer is told before this side's flags are cleared, as they decide what it hears. A leaving
// client frees the host's seat at once; a client whose host ends stays joined_ until its own
// Update delivers the loss.
void MemoryLine::Endpoint::Shutdown() {
    if (joined_ && peer_->hosting_ && peer_->has_client_ && !line_->severed_) {
        peer_->has_client_ = false;
        peer_->events_.push_back({kPlayerLeft, PlayerEntry{id_, name_, "127.0.0.1"}});
    }
    // A host's end reaches its client as a lost connection.
    if (hosting_ && has_client_ && peer_->joined_ && !line_->severed_)
        peer_->events_.push_back({kConnectionLost, PlayerEntry{}});
    hosting_ = joined_ = has_client_ = false;
    inbox_.clear();
    held_.clear();
    events_.clear();
}

bool MemoryLine::Endpoint::Host(const std::string& player_name, const ConnectionSettings&, int,
                                TransportListener* listener) {
    if (IsConnected()) return false;
    hosting_ = true;
    // Hosting again accepts newcomers even if the previous game had closed its joins.
    joins_closed_ = false;
    listener_ = listener;
    name_ = player_name;
    events_.push_back({kHostPlayerMade, PlayerEntry{id_, name_, ""}});
    return true;
}

bool MemoryLine::Endpoint::Join(const std::string& player_name, const std::string&, int,
                                TransportListener* listener) {
    if (IsConnected() || !peer_->hosting_ || peer_->has_client_ || peer_->joins_closed_ || line_->severed_) {
        // A begun game outranks a full one: with joins closed and the seat taken, the newcomer
        // gets kErrorGameStarted.
        if (peer_->hosting_ && peer_->joins_closed_) last_error_ = kErrorGameStarted;
        else last_error_ = peer_->hosting_ && peer_->has_client_ ? kErrorSessionFull : kErrorNoConnection;
        return false;
    }
    joined_ = true;
    listener_ = listener;
    name_ = player_name;
    peer_->has_client_ = true;
    peer_->events_.push_back({kClientJoined, PlayerEntry{id_, name_, "127.0.0.1"}});
    return true;
}

bool MemoryLine::Endpoint::Send(const std::vector<uint8_t>& bytes) {
    if (line_->severed_) return true;  // gone without a trace
    if (!LinkedToPeer()) {
        // The loss goes into the sender's own queue, so its listener hears of it at the next
        // Update, once for each failed send.
        events_.push_back({kConnectionLost, PlayerEntry{}});
        return false;
    }
    (line_->held_ ? peer_->held_ : peer_->inbox_).push_back(ReceivedMessage{id_, bytes});
    return true;
}

bool MemoryLine::Endpoint::Receive(ReceivedMessage& out) {
    if (inbox_.empty()) return false;
    out = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
}

NetworkTransport::NetworkTransport(int session_port, const platform::DpTransport::Config& config)
    : dp_(config), session_port_(session_port) {}

bool NetworkTransport::Host(const std::string& player_name, const ConnectionSettings& settings, int max_players,
                            TransportListener* listener) {
    ConnectionSettings s = settings;
    // kSessionPort means "the configured port": with session_port_ 0, a request for 1944 hosts on
    // 0, while a request for 2000 passes unchanged.
    if (s.port == kSessionPort) s.port = session_port_;
    return dp_.server_host(player_name, s, max_players, std::string(),
                           [listener](int code, const PlayerEntry* player, const platform::SendRecord*) {
                               if (listener) listener->OnServerMessage(code, player);
                           });
}

bool NetworkTransport::Join(const std::string& player_name, const std::string& address, int port,
                            TransportListener* listener) {
    const bool joined = dp_.client_join(player_name, address, port == kSessionPort ? session_port_ : port);
    ListenAsClient(listener);
    return joined;
}

void NetworkTransport::ListenAsClient(TransportListener* listener) {
    dp_.client_set_callback([listener](int code, const PlayerEntry* player, const platform::SendRecord*) {
        if (listener) listener->OnClientMessage(code, player);
    });
}

// While the join is pending the listener is only kept in join_listener_; StepJoin registers it
// when the attempt ends. An immediate failure registers it here.
bool NetworkTransport::BeginJoin(const std::string& player_name, const std::string& address, int port,
                                 TransportListener* listener) {
    join_listener_ = listener;
    const bool begun = dp_.client_join_begin(player_name, address, port == kSessionPort ? session_port_ : port);
    if (!begun) ListenAsClient(listener);
    return begun;
}

Transport::JoinStep NetworkTransport::StepJoin() {
    switch (dp_.client_join_step()) {
        case platform::DpTransport::JoinStep::Pending:
            return JoinStep::Pending;
        case platform::DpTransport::JoinStep::Joined:
            ListenAsClient(join_listener_);
            return JoinStep::Joined;
        default:
            ListenAsClient(join_listener_);
            return JoinStep::Failed;
    }
}

bool NetworkTransport::Send(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    // A transport that neither hosts nor is connected also takes the server path, so the result is
    // then that of server_send_all.
    if (IsHost() || !IsConnected()) return dp_.server_send_all(bytes.data(), bytes.size());
    return dp_.client_send(bytes.data(), bytes.size());
}

bool NetworkTransport::Receive(ReceivedMessage& out) {
    return IsHost() ? dp_.server_receive(0, out) : dp_.client_receive(0, out);
}

}  // namespace HG_Net
