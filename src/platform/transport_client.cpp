// transport_client.cpp -- the joining machine: the host enumeration, the
// connection and its hello, sends to the host, and what the host sends.
#include <algorithm>
#include <cstdlib>
#include <random>

#include "platform/transport_local.h"

namespace platform {

namespace {

uint32_t FreshNonce() {
    std::random_device device;
    return device();
}

}  // namespace

bool DpTransport::client_is_initialized() const { return state_->client_initialized; }
// A join under way is not yet a connection, whatever ENet has made of it.
bool DpTransport::client_is_connected() const { return state_->connected && !state_->joining; }

void DpTransport::client_set_callback(Callback callback) {
    State::Lock lock(state_->mu);
    state_->client_callback = std::move(callback);
}

// An answer to the join's enumeration: only from the address asked, to this
// enumeration, of this program.
bool DpTransport::State::TakeAnswer(ENetHost* host) {
    wire::EnumAnswer a;
    if (!joining || !wire::ReadEnumAnswer(host->receivedData, host->receivedDataLength, &a)) return false;
    const ENetAddress& from = host->receivedAddress;
    if (from.host != enum_target.host || from.port != enum_target.port || a.nonce != enum_nonce ||
        a.application != kApplicationGuid)
        return false;
    std::vector<HostRecord>& list = self.host_list_;
    auto it = std::find_if(list.begin(), list.end(), [&](const HostRecord& r) { return r.instance == a.instance; });
    if (it == list.end()) it = list.insert(list.begin(), HostRecord());  // a new session goes to the head
    HostRecord& r = *it;
    r.host_address = DottedAddress(from);
    r.port = from.port;
    r.application = a.application;
    r.instance = a.instance;
    r.max_players = a.max_players;
    r.players = a.players;
    r.session_name = a.session_name;
    r.latency_ms = uint32_t((MonotonicMicros() - enum_sent_us) / 1000);
    r.last_heard_ms = NowMs();
    r.host_number = ++self.host_number_;
    enum_answer = int(it - list.begin());
    return true;
}

void DpTransport::State::HandleClientEvent(ENetEvent& e) {
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            join_connected = true;
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // The host refused the join, ended the session, or went silent
            // for the peer time-out. A session's end is a lost connection:
            // the session ends at once, instead of at its ping time-out.
            join_lost = true;
            if (join_accepted && connected && !client_flooded && e.peer == host_peer)
                client_events.push_back({SystemEvent::ConnectionLost});
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const uint8_t* data = e.packet->data;
            const size_t size = e.packet->dataLength;
            const int kind = wire::InternalKind(data, size);
            NetGuid instance;
            if (kind == int(wire::Internal::Accept) && wire::ReadAccept(data, size, &instance)) {
                join_accepted = true;
            } else if (kind == int(wire::Internal::Refusal) && wire::ReadRefusal(data, size, &join_refusal)) {
                join_refused = true;
            } else if (kind < 0 && connected && !client_flooded) {
                if (client_received.size() >= kMaxReceived) {
                    // Dropping it would stall both machines: the session ends.
                    client_flooded = true;
                    client_events.push_back({SystemEvent::ConnectionLost});
                    if (host_peer) enet_peer_disconnect_now(host_peer, 0);
                } else {
                    client_received.push_back(Received(0, data, size));
                }
            }
            enet_packet_destroy(e.packet);
            break;
        }
        default:
            break;
    }
}

bool DpTransport::client_join(const std::string& player_name, const std::string& address, int port) {
    // The join holds the transport for as long as it blocks: it services the
    // client itself.
    State::Lock lock(state_->mu);
    if (!client_join_begin(player_name, address, port)) return false;
    JoinStep step;
    while ((step = client_join_step(10)) == JoinStep::Pending) {
    }
    return step == JoinStep::Joined;
}

bool DpTransport::client_join_begin(const std::string& player_name, const std::string& address, int port) {
    State& s = *state_;
    State::Lock lock(s.mu);
    s.join_stage = State::JoinStage::None;
    s.join_answered = false;
    // Each join's outcome is its own: an earlier refusal is not this one's.
    last_error_ = 0;
    s.join_connected = s.join_accepted = s.join_refused = s.join_lost = false;
    s.join_refusal = 0;
    if (!dp_has_provider(kProviderTcpIp)) return false;
    ConnectionSettings settings;
    settings.provider = kSettingsTcpIp;
    settings.adapter = 1;
    settings.ipAddress = address.substr(0, 15);
    settings.port = port;

    // The client object, afresh.
    if (s.client_initialized) client_shutdown();
    s.client = s.CreateHost(0, 1);
    if (!s.client) return false;
    s.client_initialized = true;
    if (!dp_build_addresses(settings, &s.device_address, &s.host_address)) return false;
    ENetAddress target{};
    if (enet_address_set_host_ip(&target, s.host_address.Get("hostname").c_str()) != 0) return false;
    target.port = uint16_t(std::strtoul(s.host_address.Get("port").c_str(), nullptr, 10));

    // The query goes again every third of a retry interval until the wait of
    // three intervals is over: one lost datagram must not end the join. Every
    // copy carries the same nonce, so a late answer to any of them counts.
    s.joining = true;
    s.enum_target = target;
    s.enum_nonce = FreshNonce();
    s.enum_answer = -1;
    s.player_name = player_name.substr(0, wire::kMaxHelloName);
    s.join_started_us = MonotonicMicros();
    s.enum_sent_us = 0;
    s.join_stage = State::JoinStage::Finding;
    if (!s.SendQuery()) {
        s.FailJoin();
        return false;
    }
    return true;
}

bool DpTransport::State::SendQuery() {
    const std::vector<uint8_t> query = wire::WriteEnumQuery({kApplicationGuid, enum_nonce});
    ENetBuffer buffer{const_cast<uint8_t*>(query.data()), query.size()};
    enum_sent_us = MonotonicMicros();
    return enet_socket_send(client->socket, &enum_target, &buffer, 1) >= 0;
}

void DpTransport::State::FailJoin() {
    joining = false;
    join_stage = JoinStage::Failed;
    connected = false;
    if (join_refused && (join_refusal == kNetErrorSessionFull || join_refusal == kNetErrorGameStarted))
        self.last_error_ = join_refusal;
    // A host that refused us (or that we give up on) hears that we went:
    // its peer is free at once, not after its time-out.
    if (host_peer && host_peer->state != ENET_PEER_STATE_DISCONNECTED && host_peer->state != ENET_PEER_STATE_ZOMBIE)
        enet_peer_disconnect_now(host_peer, 0);
    else if (host_peer)
        enet_peer_reset(host_peer);
    host_peer = nullptr;
    client_received.clear();
    client_released = 0;
    client_events.clear();
}

DpTransport::JoinStep DpTransport::client_join_step(uint32_t wait_ms) {
    State& s = *state_;
    State::Lock lock(s.mu);
    using Stage = State::JoinStage;
    if (s.join_stage == Stage::Joined) return JoinStep::Joined;
    if (s.join_stage != Stage::Finding && s.join_stage != Stage::Connecting && s.join_stage != Stage::Naming)
        return JoinStep::Failed;
    if (!s.client) {
        s.FailJoin();
        return JoinStep::Failed;
    }
    s.MarkGameService();
    s.ServiceClient(wait_ms);
    const uint64_t now = MonotonicMicros();
    if (s.join_stage == Stage::Finding) {
        if (s.enum_answer >= 0) {
            s.join_answered = true;
            // Connect: the host's own queues start empty, the session
            // callback is set again by the caller.
            s.client_events.clear();
            s.client_received.clear();
            s.client_released = 0;
            s.client_flooded = false;
            s.client_callback = nullptr;
            s.join_connected = s.join_accepted = s.join_refused = s.join_lost = false;
            s.host_peer = enet_host_connect(s.client, &s.enum_target, 1, 0);
            if (!s.host_peer) {
                s.FailJoin();
                return JoinStep::Failed;
            }
            s.ApplyTimeout(s.host_peer);
            s.connect_started_us = now;
            s.join_stage = Stage::Connecting;
            return JoinStep::Pending;
        }
        const uint64_t interval_us = uint64_t(config_.enum_retry_interval_ms) * 1000;
        if (now - s.join_started_us >= 3 * interval_us) {
            s.FailJoin();
            return JoinStep::Failed;
        }
        if (now - s.enum_sent_us >= interval_us / 3 && !s.SendQuery()) {
            s.FailJoin();
            return JoinStep::Failed;
        }
        return JoinStep::Pending;
    }
    // ENet carries the connection and the hello through what the line loses;
    // the join waits for them, and the host's answer, this long at most.
    const bool late = now - s.connect_started_us >= uint64_t(config_.connect_timeout_ms) * 1000;
    if (s.join_lost || s.join_refused || late) {
        s.FailJoin();
        return JoinStep::Failed;
    }
    if (s.join_stage == Stage::Connecting) {
        if (!s.join_connected) return JoinStep::Pending;
        if (!s.SendInternal(s.host_peer, wire::WriteHello(kApplicationGuid, s.player_name))) {
            s.FailJoin();
            return JoinStep::Failed;
        }
        // Accepted once the host has the name: from then on it counts us.
        s.connected = true;
        s.join_stage = Stage::Naming;
        return JoinStep::Pending;
    }
    if (!s.join_accepted) return JoinStep::Pending;
    s.joining = false;
    s.join_stage = Stage::Joined;
    return JoinStep::Joined;
}

void DpTransport::client_join_cancel() {
    State& s = *state_;
    State::Lock lock(s.mu);
    const bool under_way = s.join_stage == State::JoinStage::Finding ||
                           s.join_stage == State::JoinStage::Connecting || s.join_stage == State::JoinStage::Naming;
    if (!under_way) return;
    // The host hears at once that the connection has gone.
    if (s.host_peer && s.host_peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(s.host_peer, 0);
    s.host_peer = nullptr;
    s.FailJoin();
    s.join_stage = State::JoinStage::None;
    client_shutdown();
}

bool DpTransport::client_join_answered() const {
    State::Lock lock(state_->mu);
    return state_->join_answered;
}

bool DpTransport::client_send(const void* data, size_t size) {
    State& s = *state_;
    State::Lock lock(s.mu);
    if (!s.client_initialized) return false;
    if (!s.host_peer || s.host_peer->state != ENET_PEER_STATE_CONNECTED) {
        State::Report(lock, s.client_callback, kNetConnectionLost, nullptr, nullptr);
        return false;
    }
    const std::vector<uint8_t> bytes = PadToEight(data, size);
    if (!s.Send(s.host_peer, bytes.data(), bytes.size(), s.client_pending, false, 0, 0)) return false;
    enet_host_flush(s.client);
    return true;
}

bool DpTransport::client_receive(int index, ReceivedMessage& out) {
    State::Lock lock(state_->mu);
    return TakeReceived(state_->client_received, state_->client_released, index, out);
}

void DpTransport::client_update() {
    State& s = *state_;
    State::Lock lock(s.mu);
    if (!s.client_initialized) return;
    s.MarkGameService();
    s.ServiceClient();
    std::deque<State::SystemEvent> events;
    events.swap(s.client_events);
    // As on the host: the events first, then what arrived before them.
    s.client_released = s.client_received.size();
    for (const State::SystemEvent& e : events) {
        if (!s.client_initialized) break;  // a callback shut the client down
        if (e.kind == State::SystemEvent::ConnectionLost) {
            // The game thread sees the connection go with the report.
            s.connected = false;
            State::Report(lock, s.client_callback, kNetConnectionLost, nullptr, nullptr);
            continue;
        }
        if (e.kind != State::SystemEvent::SendCompleted) continue;
        s.client_pending.remove_if([&](const std::unique_ptr<State::PendingSend>& p) { return p.get() == e.send; });
        if (!e.ok) {
            // The connection went with the send: the client drops back to
            // not connected, and hears nothing more.
            if (s.host_peer) enet_peer_reset(s.host_peer);
            s.host_peer = nullptr;
            s.connected = false;
            s.client_callback = nullptr;
        }
        State::Report(lock, s.client_callback, kNetSendCompleted, nullptr, nullptr);
    }
}

void DpTransport::client_shutdown() {
    State& s = *state_;
    State::Lock lock(s.mu);
    if (!s.client_initialized) return;
    if (s.client) {
        // What was sent arrives before the host hears that we left.
        s.closing = true;
        if (s.host_peer && s.host_peer->state == ENET_PEER_STATE_CONNECTED) {
            enet_peer_disconnect_later(s.host_peer, 0);
            s.WaitForDisconnects(s.client, config_.shutdown_wait_ms);
        }
        s.tearing_down = true;
        enet_host_destroy(s.client);
        s.client = nullptr;
        s.closing = s.tearing_down = false;
    }
    s.host_peer = nullptr;
    s.client_pending.clear();
    s.client_events.clear();
    s.client_received.clear();
    s.client_released = 0;
    s.device_address = NetAddress();
    s.host_address = NetAddress();
    s.connected = false;
    s.client_initialized = false;
}

}  // namespace platform
