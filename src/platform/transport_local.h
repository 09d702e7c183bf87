// transport_local.h -- the ENet side of the transport, shared by its three
// source files (common, client, server). Nothing outside them includes it.
#pragma once
#include <enet/enet.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dp_transport.h"

namespace platform {

// The ENet host's limits.
inline constexpr size_t kMaxPacketBytes = kMaxMessageBytes;
inline constexpr size_t kMaxWaitingBytes = 2 * kMaxPacketBytes;
// The client, a spare to refuse a third joiner, and a few still naming themselves.
inline constexpr size_t kServerPeers = 6;
inline constexpr size_t kMaxReceived = 32;
inline constexpr size_t kMaxPlayerTable = 8;
inline constexpr uint32_t kNamingDeadlineMs = 5000;
// A seated client that has acknowledged nothing for this long (ENet pings a
// live one twice a second) is taken as gone when a newcomer wants its seat:
// its quit was lost and the time-out has not come yet.
inline constexpr uint32_t kStaleSeatMs = 5000;
// A refused joiner says goodbye as it reads its refusal; one whose goodbye
// was lost gives its peer back after this long, not the peer time-out, so
// that a few refused knocks cannot fill the host. (Long enough for the
// refusal itself to get through a lossy line.)
inline constexpr uint32_t kRefusedPeerMs = 3000;
inline constexpr int kAnswersPerSecond = 10;
// The longest a reliable message waits before it is sent again.
inline constexpr uint32_t kMaxRetransmitMs = 300;
// How often the service thread looks at ENet while the game thread does not.
inline constexpr uint32_t kServicePeriodMs = 5;

// One peer's share of CapRetransmission: every message it waits to see
// acknowledged is sent again at most kMaxRetransmitMs after its last send,
// and the peer's next look at them comes no later than the first is due.
// ENet sets that look from a message's wait as it sends or resends it,
// doubled or taken from a jittery round trip, and looks at none before it.
void CapPeerRetransmission(ENetPeer& peer);

struct DpTransport::State {
    explicit State(DpTransport& self) : self(self) {}

    DpTransport& self;

    // Guards ENet and all the service thread touches: the hosts and peers,
    // the slots, the queues, the pending sends and the join's flags. The
    // player table, the callbacks and the connected flag belong to the game
    // thread, which holds the lock wherever it changes them.
    using Lock = std::unique_lock<std::recursive_mutex>;
    std::recursive_mutex mu;
    std::condition_variable_any wake;
    std::thread service_thread;
    bool stop_service = false;
    uint64_t game_serviced_us = 0;  // when the game thread last serviced ENet

    // A send waiting for its acknowledgement; the ENet packet points at it.
    struct PendingSend {
        SendRecord record;
        State* owner = nullptr;
        bool server = false;
    };
    using PendingList = std::list<std::unique_ptr<PendingSend>>;  // newest first

    // A connection event, waiting for dp_update to report it.
    struct SystemEvent {
        enum Kind { CreatePlayer, DestroyPlayer, SendCompleted, ConnectionLost } kind = CreatePlayer;
        uint32_t id = 0;
        std::string name;
        std::string host;  // the client's dotted address
        int port = 0;
        PendingSend* send = nullptr;
        bool ok = false;
    };

    // What the host knows of each ENet peer, by its index.
    struct PeerSlot {
        bool used = false;
        bool named = false;  // its hello was accepted: it is the client
        uint32_t id = 0;     // its player id once named
        uint32_t connected_ms = 0;
        bool refused = false;  // sent away with a refusal, its goodbye awaited
        uint32_t refused_ms = 0;
    };

    // Server.
    ENetHost* server = nullptr;
    bool server_initialized = false;
    bool hosting = false;
    bool refuse_connections = false;  // nothing sets it
    bool joins_closed = false;        // the game has begun: a hello is refused
    Callback server_callback;
    PendingList server_pending;
    int32_t send_number = 0;
    std::string server_name, session_name;
    NetGuid instance;
    int max_players = 2;
    std::array<PeerSlot, kServerPeers> slots;
    uint32_t next_player_id = 1;
    std::deque<SystemEvent> server_events;
    std::deque<ReceivedMessage> server_received;
    size_t server_released = 0;  // how many of them the session may take (see dp_update)
    uint32_t answer_window_ms = 0;
    int answers_in_window = 0;

    // Client.
    ENetHost* client = nullptr;
    ENetPeer* host_peer = nullptr;
    bool client_initialized = false;
    bool connected = false;
    Callback client_callback;
    PendingList client_pending;
    std::string player_name;
    NetAddress device_address, host_address;
    std::deque<SystemEvent> client_events;
    std::deque<ReceivedMessage> client_received;
    size_t client_released = 0;
    bool client_flooded = false;

    // The join under way: the enumeration's target and nonce, what came back.
    enum class JoinStage { None, Finding, Connecting, Naming, Joined, Failed };
    JoinStage join_stage = JoinStage::None;
    bool join_answered = false;  // the address answered the last join's query
    uint64_t join_started_us = 0, connect_started_us = 0;
    ENetAddress enum_target{};
    uint32_t enum_nonce = 0;
    uint64_t enum_sent_us = 0;
    int enum_answer = -1;  // index into the host list of the answer heard
    bool joining = false;  // only a join's own enumeration writes the host list
    bool join_connected = false, join_accepted = false, join_refused = false, join_lost = false;
    int32_t join_refusal = 0;

    // A shutdown's wait and teardown: completions then settle nothing.
    bool closing = false;
    bool tearing_down = false;

    // The service thread: while the game thread is busy, in a long load or
    // in an inactive window, ENet still acknowledges, pings and receives, so
    // that the other machine never drops this one for silence.
    void EnsureServiceThread();
    void StopServiceThread();
    void ServiceLoop();
    void MarkGameService() { game_serviced_us = MonotonicMicros(); }
    // Calls the callback with the lock let go: the session may send, shut
    // the transport down, or take its time.
    static void Report(Lock& lock, const Callback& callback, int code, const PlayerEntry* player,
                       const SendRecord* send);

    // Servicing (transport_common.cpp).
    void ServiceServer();
    void ServiceClient(uint32_t timeout_ms = 0);
    void HandleServerEvent(ENetEvent& e);
    void HandleClientEvent(ENetEvent& e);
    // Drops a peer that did not name itself in time, and a refused one
    // still there kRefusedPeerMs after its refusal.
    void ExpireUnnamedPeers();
    // Sends a peer away at once; a named one leaves as a player.
    void DropPeer(ENetPeer* peer);
    // True when the session is full for `newcomer`. Full only with a player
    // there: a seat held by a client gone or silent for kStaleSeatMs (its
    // quit lost on the line) is freed for the newcomer first.
    bool NoSeatFor(ENetPeer* newcomer);
    PeerSlot* SlotOf(ENetPeer* peer);
    ENetPeer* PeerOf(uint32_t id) const;
    bool Answer(ENetHost* host);
    bool TakeAnswer(ENetHost* host);
    uint32_t NowMs() const;
    static void ApplyLimits(ENetHost* host);
    // A host on the configured address and the port (0: any free one).
    ENetHost* CreateHost(uint16_t port, size_t peers);
    // Whether another socket holds the UDP port on the address a host binds.
    bool PortHeld(uint16_t port) const;
    void ApplyTimeout(ENetPeer* peer) const;
    // ENet doubles a lost message's wait for every loss; the game stalls
    // for as long, both machines at once. The wait stops growing at
    // kMaxRetransmitMs (the peer's timeout still ends a dead line).
    static void CapRetransmission(ENetHost* host);
    // Queues a reliable send of the bytes (padded to 8) to the peer; false
    // when ENet refuses it.
    bool Send(ENetPeer* peer, const uint8_t* data, size_t size, PendingList& pending, bool server, uint32_t target,
              int32_t number);
    static void PacketFreed(ENetPacket* packet);
    // One of the transport's own messages to the peer, reliable and flushed.
    bool SendInternal(ENetPeer* peer, const std::vector<uint8_t>& bytes);
    // The join's query to its target (false when the socket refuses it).
    bool SendQuery();
    // Ends the join under way as failed, keeping a refusal's reason.
    void FailJoin();
    // Waits, serving, until no peer of the host is connected or the time is up.
    void WaitForDisconnects(ENetHost* host, uint32_t wait_ms);
};

// The payload padded to at least 8 bytes with zeros.
std::vector<uint8_t> PadToEight(const void* data, size_t size);
// Takes the index-th of the first `released` messages out of the queue;
// false when none is there.
bool TakeReceived(std::deque<ReceivedMessage>& queue, size_t& released, int index, ReceivedMessage& out);
// A received message's copy (a peer may send an empty one: its first byte is then 0).
ReceivedMessage Received(uint32_t sender, const uint8_t* data, size_t size);
// "a.b.c.d" of an ENet address.
std::string DottedAddress(const ENetAddress& address);

}  // namespace platform
