// transport_server.cpp -- the hosting machine: the session, its players,
// sends to every client, and what the peers send.
#include <algorithm>
#include <cstdlib>
#include <random>

#include "platform/transport_local.h"

namespace platform {

namespace {

// Runs the hosting side of a session, from opening the port to the last goodbye. server_host opens
// the ENet host under a fresh random instance id; peers must then send a hello, which seats them,
// refuses them or drops them. ENet events can be handled on either the game thread or the service
// thread, so they change only the peer slots and queues. server_update, on the game thread, turns
// those queues into player table changes and callbacks. The host's own player is the first entry
// of the table and has no ENet peer. server_shutdown undoes all of it, and also cleans up after a
// failed start.
NetGuid FreshInstance() {
    std::random_device device;
    NetGuid g;
    for (uint8_t& b : g.bytes) b = uint8_t(device());
    return g;
}

}  // namespace

bool DpTransport::server_is_initialized() const { return state_->server_initialized; }
bool DpTransport::server_is_hosting() const { return state_->hosting; }

// Takes the lock because the service thread may be judging a hello at the same moment. Players
// already seated are not affected.
void DpTransport::server_close_joins(bool closed) {
    State::Lock lock(state_->mu);
    state_->joins_closed = closed;
}

int DpTransport::HostPort() const {
    State::Lock lock(state_->mu);
    return state_->server ? state_->server->address.port : 0;
}

// Counts both halves. A send counts until its completion has been handled by an update, so it may
// already be acknowledged on the line.
int DpTransport::PendingSends() const {
    State::Lock lock(state_->mu);
    return int(state_->server_pending.size() + state_->client_pending.size());
}

// A peer's place in ENet's array is its slot's index: peers[3] belongs to slots[3]. This holds
// because the host is created with kServerPeers peers, the size of the slots array. A peer from
// another host gives null.
DpTransport::State::PeerSlot* DpTransport::State::SlotOf(ENetPeer* peer) {
    if (!server || peer < server->peers || peer >= server->peers + server->peerCount) return nullptr;
    return &slots[size_t(peer - server->peers)];
}

// Finds only peers that are both named and still connected, so a client already on its way out
// gives null, and so does the host's own player.
ENetPeer* DpTransport::State::PeerOf(uint32_t id) const {
    for (size_t i = 0; server && i < server->peerCount; ++i) {
        if (slots[i].used && slots[i].named && slots[i].id == id &&
            server->peers[i].state == ENET_PEER_STATE_CONNECTED)
            return &server->peers[i];
    }
    return nullptr;
}

// An enumeration query from anyone: answered for this program only, with no
// more bytes than the query, at most ten times a second.
bool DpTransport::State::Answer(ENetHost* host) {
    wire::EnumQuery q;
    if (!hosting || !wire::ReadEnumQuery(host->receivedData, host->receivedDataLength, &q) ||
        q.application != kApplicationGuid)
        return false;
    wire::EnumAnswer a;
    a.application = kApplicationGuid;
    a.instance = instance;
    // The nonce goes back unchanged so that the asker can match the answer to its query.
    a.nonce = q.nonce;
    a.max_players = uint32_t(max_players);
    a.players = uint32_t(self.players_.size());
    a.session_name = session_name;
    const std::vector<uint8_t> bytes = wire::WriteEnumAnswer(a, host->receivedDataLength);
    if (bytes.empty()) return false;
    const uint32_t now = NowMs();
    // A window that opens at 1000 allows ten answers; the eleventh is refused until 2000, when the
    // count starts again. The unsigned subtraction stays right when the clock wraps.
    if (now - answer_window_ms >= 1000) {
        answer_window_ms = now;
        answers_in_window = 0;
    }
    if (answers_in_window >= kAnswersPerSecond) return false;
    ++answers_in_window;
    ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    return enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1) > 0;
}

// enet_peer_disconnect_now raises no disconnect event on this side, so the departure of a named
// peer is queued here and the slot cleared by hand. Without that the player would stay in the
// table.
void DpTransport::State::DropPeer(ENetPeer* peer) {
    PeerSlot* slot = SlotOf(peer);
    enet_peer_disconnect_now(peer, 0);
    if (!slot) return;
    if (slot->named) server_events.push_back({SystemEvent::DestroyPlayer, slot->id});
    *slot = PeerSlot();
}

// The host's own player has no slot and is the +1. With max_players 2 and one client seated, 1 + 1
// is not below 2, so that client's silence is checked; if it is dropped, 0 + 1 leaves room and the
// result is false.
bool DpTransport::State::NoSeatFor(ENetPeer* newcomer) {
    const auto seated = [&] {
        int n = 0;
        for (const PeerSlot& s : slots) n += s.named;
        return n;
    };
    if (seated() + 1 < max_players) return false;
    for (size_t i = 0; i < server->peerCount; ++i) {
        ENetPeer* peer = &server->peers[i];
        if (peer == newcomer || !slots[i].used || !slots[i].named) continue;
        // Both times come from ENet's own clock, not from NowMs, so they can be compared with each
        // other.
        const bool silent = ENET_TIME_DIFFERENCE(server->serviceTime, peer->lastReceiveTime) >= kStaleSeatMs;
        if (peer->state != ENET_PEER_STATE_CONNECTED || silent) {
            self.dp_log("a silent client's seat is freed for a newcomer");
            DropPeer(peer);
        }
    }
    // Counted again, because the loop may have freed more than one seat or none.
    return seated() + 1 >= max_players;
}

// Both deadlines are measured on the transport's clock with unsigned differences, so a wrap does
// no harm.
void DpTransport::State::ExpireUnnamedPeers() {
    const uint32_t now = NowMs();
    for (size_t i = 0; i < server->peerCount; ++i) {
        if (slots[i].used && !slots[i].named && now - slots[i].connected_ms >= kNamingDeadlineMs)
            DropPeer(&server->peers[i]);
        // A refused slot was reset and is no longer marked used, so the naming deadline above
        // passes it by and only this shorter one applies.
        if (!slots[i].refused) continue;
        // The goodbye came through and the peer is free already; only the mark is left to clear.
        if (server->peers[i].state == ENET_PEER_STATE_DISCONNECTED) {
            slots[i] = PeerSlot();
        } else if (now - slots[i].refused_ms >= kRefusedPeerMs) {
            self.dp_log("a refused joiner's peer is given back");
            enet_peer_disconnect_now(&server->peers[i], 0);
            slots[i] = PeerSlot();
        }
    }
}

// Runs inside ENet's servicing, on either thread and under the lock, so it never calls the
// session's callback. It changes slots and queues events for server_update.
void DpTransport::State::HandleServerEvent(ENetEvent& e) {
    PeerSlot* slot = SlotOf(e.peer);
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (!slot || refuse_connections) {
                enet_peer_disconnect_now(e.peer, 0);
                break;
            }
            *slot = PeerSlot();
            slot->used = true;
            slot->connected_ms = NowMs();
            ApplyTimeout(e.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // Only a named peer was ever announced as a player; one that leaves before its hello
            // disappears without an event.
            if (slot && slot->named) server_events.push_back({SystemEvent::DestroyPlayer, slot->id});
            if (slot) *slot = PeerSlot();
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const uint8_t* data = e.packet->data;
            const size_t size = e.packet->dataLength;
            // A negative kind marks the session's own message; zero and above are the transport's
            // internal ones.
            const int kind = wire::InternalKind(data, size);
            if (!slot || !slot->used) {
                enet_peer_disconnect_now(e.peer, 0);
            } else if (!slot->named) {
                // The first message names the peer; anything else sends it away.
                NetGuid application;
                std::string name;
                if (kind != int(wire::Internal::Hello) || !wire::ReadHello(data, size, &application, &name)) {
                    DropPeer(e.peer);
                } else {
                    // The order matters: NoSeatFor may drop a silent client to make room, so it is
                    // asked last. A hello that fails for another reason must not cost anyone a
                    // seat.
                    int32_t refusal = 0;
                    if (application != kApplicationGuid) refusal = kNetErrorNoConnection;
                    else if (joins_closed) refusal = kNetErrorGameStarted;
                    else if (NoSeatFor(e.peer)) refusal = kNetErrorSessionFull;
                    if (refusal) {
                        SendInternal(e.peer, wire::WriteRefusal(refusal));
                        // The later form lets the queued refusal go out before the disconnect; an
                        // immediate one could cut it off.
                        enet_peer_disconnect_later(e.peer, 0);
                        *slot = PeerSlot();
                        // The mark lets ExpireUnnamedPeers take the peer back if the joiner's
                        // goodbye never arrives.
                        slot->refused = true;
                        slot->refused_ms = NowMs();
                    } else {
                        slot->named = true;
                        // The id is given out now, but the player enters the table only when
                        // server_update handles the event. Ids count upward and are not handed
                        // back when a player leaves.
                        slot->id = next_player_id++;
                        SystemEvent made{SystemEvent::CreatePlayer, slot->id, name, DottedAddress(e.peer->address),
                                         e.peer->address.port};
                        server_events.push_back(made);
                        SendInternal(e.peer, wire::WriteAccept(instance));
                    }
                }
            } else if (kind >= 0) {
                // The client has named itself: no internal message follows.
                DropPeer(e.peer);
            } else if (server_received.size() >= kMaxReceived) {
                // Dropping it would stall both machines: the session ends.
                server_events.push_back({SystemEvent::ConnectionLost});
                DropPeer(e.peer);
            } else {
                server_received.push_back(Received(slot->id, data, size));
            }
            // ENet gives up ownership of a received packet, so each path through this case ends
            // here, including those that dropped the peer. Nothing may keep a pointer into its
            // data.
            enet_packet_destroy(e.packet);
            break;
        }
        default:
            break;
    }
}

// Returns false without touching anything if a session is already hosted. Every later failure goes
// through server_shutdown, which takes back whatever had been set up by then.
bool DpTransport::server_host(const std::string& player_name, ConnectionSettings& settings, int max_players,
                              const std::string& session_name, Callback callback) {
    State& s = *state_;
    State::Lock lock(s.mu);
    if (s.hosting) return false;
    // Cleared first, so that a non-zero value afterwards speaks of this attempt and not an earlier
    // one.
    host_port_in_use_ = 0;
    s.server_callback = std::move(callback);
    // Set before anything can fail, because server_shutdown returns at once when this flag is
    // false and would leave the callback behind.
    s.server_initialized = true;
    NetAddress device;
    if (!dp_has_provider(settings.provider) || !dp_build_addresses(settings, &device, nullptr)) {
        server_shutdown();
        return false;
    }
    // The host's own player takes the name.
    s.server_name = player_name;
    // The port makes a round trip as text through the device address. Port 0 asks for any free
    // one, which is why PortHeld is consulted only for a fixed port.
    const uint16_t port = uint16_t(std::strtoul(device.Get("port").c_str(), nullptr, 10));
    s.server = s.CreateHost(port, kServerPeers);
    if (!s.server) {
        // Say why when it is another program's port: the player can do
        // something about that.
        if (port != 0 && s.PortHeld(port)) host_port_in_use_ = port;
        server_shutdown();
        return false;
    }
    s.max_players = max_players;
    s.instance = FreshInstance();
    // Names of up to 255 bytes are accepted. The host already exists by now, so the refusal has to
    // go through the shutdown.
    if (session_name.size() >= 256) {
        server_shutdown();
        return false;
    }
    s.session_name = session_name;
    s.hosting = true;
    s.joins_closed = false;
    // The host's own player is made first (code 1 at the next update).
    s.server_events.push_back({State::SystemEvent::CreatePlayer, s.next_player_id++, player_name});
    return true;
}

// Stops at the first client that cannot be reached or refuses the send. Messages queued for
// clients before it still stand, so false does not mean that nobody receives it.
bool DpTransport::server_send_all(const void* data, size_t size) {
    State& s = *state_;
    State::Lock lock(s.mu);
    if (!s.hosting) return false;
    const std::vector<uint8_t> bytes = PadToEight(data, size);
    if (players_.size() <= 1) return true;
    bool sent = false;
    // Starts at 1 because entry 0 is the host's own player, which has no peer to send to.
    for (size_t i = 1; i < players_.size(); ++i) {
        ENetPeer* peer = s.PeerOf(players_[i].id);
        if (!peer) {
            // The callback may change the player table while the lock is let go, so the loop is
            // left right after it.
            State::Report(lock, s.server_callback, kNetConnectionLost, nullptr, nullptr);
            return false;
        }
        // Each recipient gets its own number and its own record: with two clients one call uses
        // two numbers and later reports two completions.
        if (!s.Send(peer, bytes.data(), bytes.size(), s.server_pending, true, players_[i].id, s.send_number++))
            return false;
        sent = true;
    }
    if (sent) enet_host_flush(s.server);
    return true;
}

// Hands out only what the last server_update released; messages that arrived since are held back
// until the next one.
bool DpTransport::server_receive(int index, ReceivedMessage& out) {
    State::Lock lock(state_->mu);
    return TakeReceived(state_->server_received, state_->server_released, index, out);
}

void DpTransport::server_update() {
    State& s = *state_;
    State::Lock lock(s.mu);
    if (!s.server_initialized) return;
    // Stamps the time so that the service thread stays out of the way for one period.
    s.MarkGameService();
    if (s.server) s.ServiceServer();
    std::deque<State::SystemEvent> events;
    // The events are swapped out first. Callbacks let the lock go, and the service thread may then
    // queue more; those go into the emptied queue for the next update and do not disturb this
    // loop.
    events.swap(s.server_events);
    // The session takes what arrived before these events, after them: what
    // the service thread takes in from now on waits for the next update.
    s.server_released = s.server_received.size();
    for (const State::SystemEvent& e : events) {
        if (!s.server_initialized) break;  // a callback shut the server down
        switch (e.kind) {
            case State::SystemEvent::CreatePlayer: {
                if (players_.size() >= kMaxPlayerTable) break;
                // server_host queues the host's own player before any peer can be served, so the
                // first player made is always the host and takes entry 0.
                if (players_.empty()) {
                    players_.push_back({e.id, s.server_name, ""});
                    State::Report(lock, s.server_callback, kNetHostPlayerMade, nullptr, nullptr);
                    break;
                }
                // A client that left before it could be announced is not counted.
                if (!s.PeerOf(e.id)) break;
                // A local copy is handed to the callback, which may shut the server down and clear
                // the table.
                PlayerEntry entry{e.id, e.name, ""};
                if (has_selected_ && selected_.kind == kProviderTcpIp)
                    entry.address = wire::HostnameOf(wire::AddressText(kTcpIpProviderGuid, e.host, e.port));
                dp_log("%s joined", entry.name.c_str());
                players_.push_back(entry);
                State::Report(lock, s.server_callback, kNetClientJoined, &entry, nullptr);
                break;
            }
            case State::SystemEvent::DestroyPlayer: {
                auto it = std::find_if(players_.begin(), players_.end(),
                                       [&](const PlayerEntry& p) { return p.id == e.id; });
                if (it == players_.end()) {
                    dp_log("server_destroy_player : player not found");
                    break;
                }
                const PlayerEntry entry = *it;
                dp_log("%s left", entry.name.c_str());
                const size_t index = size_t(it - players_.begin());
                // The player is still in the table while the callback runs and is removed after
                // it. The callback may have emptied or changed the table, so index and id are
                // checked again before erasing.
                State::Report(lock, s.server_callback, kNetPlayerLeft, &entry, nullptr);
                if (s.server_initialized && index < players_.size() && players_[index].id == entry.id)
                    players_.erase(players_.begin() + long(index));
                break;
            }
            case State::SystemEvent::SendCompleted: {
                // Copied before the removal, which frees the record that e.send points at; the
                // callback then gets the copy.
                const SendRecord record = e.send->record;
                s.server_pending.remove_if(
                    [&](const std::unique_ptr<State::PendingSend>& p) { return p.get() == e.send; });
                // A failed send frees its record; its player's departure follows.
                if (!e.ok) dp_log("send_complete : failed");
                else State::Report(lock, s.server_callback, kNetSendCompleted, nullptr, &record);
                break;
            }
            case State::SystemEvent::ConnectionLost:
                State::Report(lock, s.server_callback, kNetConnectionLost, nullptr, nullptr);
                break;
        }
    }
}

// Does nothing on a second call, so a callback, dp_shutdown and the destructor may each call it.
// The lock is held throughout, the wait included, so the service thread cannot touch the host
// meanwhile.
void DpTransport::server_shutdown() {
    State& s = *state_;
    State::Lock lock(s.mu);
    if (!s.server_initialized) return;
    if (s.server) {
        // Each client hears that the session ended after what was sent to it.
        s.closing = true;
        for (size_t i = 0; i < s.server->peerCount; ++i) {
            if (s.server->peers[i].state == ENET_PEER_STATE_CONNECTED)
                enet_peer_disconnect_later(&s.server->peers[i], 0);
        }
        // Waits at most shutdown_wait_ms for queued messages and goodbyes to get through; a client
        // that does not answer cannot delay the end beyond that.
        s.WaitForDisconnects(s.server, config_.shutdown_wait_ms);
        // Destroying the host frees its unsent packets and so calls PacketFreed for them; this
        // flag makes it leave the pending list alone.
        s.tearing_down = true;
        enet_host_destroy(s.server);
        s.server = nullptr;
        s.closing = s.tearing_down = false;
    }
    players_.clear();
    s.server_callback = nullptr;
    // What is still listed was never confirmed as completed, and its number goes to the log. The
    // records may be freed only now, after the host and the packets pointing at them are gone.
    for (const auto& p : s.server_pending) dp_log("server_shutdown : send id : %d", p->record.number);
    s.server_pending.clear();
    // Departures and completions still queued are discarded, not reported: the callback is already
    // cleared.
    s.server_events.clear();
    s.server_received.clear();
    s.server_released = 0;
    s.slots.fill(State::PeerSlot());
    s.hosting = false;
    s.server_initialized = false;
}

}  // namespace platform
