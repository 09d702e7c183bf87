// dp_transport.h -- the connection between two machines, in DirectPlay 8's
// client/server form, over ENet.
//
// The host hosts a session of the program's application id on a UDP port
// (1944 in the game) for two players; the joining machine finds it at the
// address typed with one host enumeration, connects, names itself and is
// welcomed. Every message goes reliably and in order on one channel, one
// message per send, and is flushed at once. Connection events come back
// through one callback per side (the codes below) when dp_update drains
// them; received messages wait, oldest first, for the session to take them.
//
// ENet is serviced in dp_update and inside the blocking join, and between
// them by a service thread of the transport's own, so that a game thread
// that does not tick (an inactive window, a long load) still acknowledges,
// answers ENet's pings and takes in what arrives: the other machine drops
// only a peer that is gone. One lock guards ENet and the queues. The thread
// reports nothing: connection events and received messages wait for the
// caller's thread, which reports a tick's events in dp_update before the
// session takes that tick's messages, and takes only messages that arrived
// before that update. Callbacks run on the caller's thread without the lock.
// Nothing of the transport (peer ids, addresses, latency, instance ids,
// arrival times) may enter an event: arrival only decides when a frame
// executes.
//
// A peer that leaves is reported within a second: the host's client as a
// player who left (code 2), the client's host as a lost connection (code
// 3). A peer that answers nothing for the peer time-out (30 s in the game)
// is dropped and reported the same way.
//
// The join's query goes again every third of the enumeration's retry
// interval within its wait, so that one lost datagram does not end it; the
// connection, the hello and the host's acceptance ride ENet's reliable
// channel, which sends again what the line loses.
//
// The peer is outside input. The host keeps a small fixed number of peers
// (the client, a spare to refuse a third joiner, a few handshaking), sends a
// peer away that does not name itself within 5 s, sends anything before its
// name or an unknown internal message, or floods past the 32 messages that
// may wait; it answers an enumeration with no more bytes than the query, at
// most 10 times a second; no length a peer sends allocates before it is
// checked against the bytes present.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/transport_wire.h"

namespace platform {

// The most bytes one message may carry: a scenario file of 1 MiB fits in one
// frame with room to spare. A larger send is refused.
inline constexpr size_t kMaxMessageBytes = 1310720;

// Callback codes.
enum NetCode : int {
    kNetClientJoined = 0,    // host: a client joined (its player entry)
    kNetHostPlayerMade = 1,  // host: its own player was made
    kNetPlayerLeft = 2,      // host: a player left (its entry, before it goes)
    kNetConnectionLost = 3,  // a send was refused for want of a connection, the peer flooded,
                             // or (client) the host left or went silent
    kNetSendCompleted = 4,   // a send was acknowledged (host: its send record)
};

// Result codes kept from DirectPlay: the screens compare against them.
inline constexpr int32_t kNetErrorSessionFull = int32_t(0x80158610u);
inline constexpr int32_t kNetErrorNoConnection = int32_t(0x80158480u);
// Ours: the host's game has begun and takes no newcomer.
inline constexpr int32_t kNetErrorGameStarted = int32_t(0x80158690u);

// Service-provider kinds of a provider record; settings codes 2, 3 and 6
// mean TCP/IP too, code 1 finds the TCP/IP record without naming it on the
// addresses.
enum NetProviderKind : int32_t {
    kProviderNone = -1,
    kProviderIpx = 0,
    kProviderTcpIp = 1,
    kProviderSerial = 4,
    kProviderModem = 5,
};
inline constexpr int32_t kSettingsTcpIp = 2;  // what the game uses

// The fixed application id of every session of the program.
extern const NetGuid kApplicationGuid;
extern const NetGuid kTcpIpProviderGuid;

struct NetAdapter {
    std::string name;
    NetGuid guid;
};

struct NetProvider {
    int32_t kind = kProviderNone;
    std::string name;
    NetGuid guid;
    std::vector<NetAdapter> adapters;  // the head (adapter 1) first
};

// How to reach the other machine. The game's: TCP/IP (2), adapter 1, port 1944.
struct ConnectionSettings {
    int32_t provider = kSettingsTcpIp;
    int32_t adapter = 1;         // 1-based in the provider's list; 0 is taken as 1
    std::string ipAddress;       // a joining client's host, dotted IPv4, at most 15 characters
    int32_t port = 1944;         // 0: none given (the host then takes any free port)
    std::string phoneNumber;     // modem
    std::string modemName;
    std::string comPortName;     // serial
    int32_t baudRate = 0;
    int32_t stopBits = 0;
    int32_t parity = 0;
    int32_t flowControl = 0;
};

// An address object: a service provider, a device (an adapter) and components.
struct NetAddress {
    struct Component {
        std::string key;
        std::string text;     // a text value
        uint32_t number = 0;  // a number value (when `is_number`)
        bool is_number = false;
    };
    bool has_provider = false;
    NetGuid provider;
    bool has_device = false;
    NetGuid device;
    std::vector<Component> components;

    // The component's value as text (numbers in decimal); "" when absent.
    std::string Get(const std::string& key) const;
};

struct PlayerEntry {
    uint32_t id = 0;
    std::string name;     // at most 256 characters
    std::string address;  // dotted IPv4, at most 15 characters; empty for the host's own
};

struct SendRecord {
    int32_t number = 0;
    uint32_t target = 0;
    uint8_t first_byte = 0;
};

struct ReceivedMessage {
    uint32_t sender = 0;
    std::vector<uint8_t> bytes;
    int8_t first_byte = 0;
};

// A session found by the host enumeration.
struct HostRecord {
    std::string host_address;  // dotted IPv4 of the answer's sender
    int port = 0;
    NetGuid application;
    NetGuid instance;
    uint32_t max_players = 0;
    uint32_t players = 0;
    std::string session_name;
    uint32_t latency_ms = 0;
    uint32_t last_heard_ms = 0;
    int32_t host_number = 0;
};

class DpTransport {
public:
    using Callback = std::function<void(int code, const PlayerEntry* player, const SendRecord* send)>;
    // The providers a start-up finds: false for an enumeration that fails.
    using ProviderEnumerator = std::function<bool(std::vector<NetProvider>& found)>;

    struct Config {
        // The log file, deleted at every start-up ("dp_log.txt" in the current folder).
        std::string log_path = "dp_log.txt";
        // The dotted address both sides' sockets take (empty: every interface;
        // tests keep to "127.0.0.1").
        std::string bind_address;
        // The clock of the naming deadline and the answer rate (the multimedia clock when none).
        Clock* clock = nullptr;
        // The enumeration waits three of these for an answer.
        uint32_t enum_retry_interval_ms = 1500;
        // The most the join waits for the connection and the host's welcome.
        uint32_t connect_timeout_ms = 10000;
        // The most a shutdown waits for what was sent to arrive.
        uint32_t shutdown_wait_ms = 1000;
        // How long a peer that answers nothing is kept before it is dropped
        // and reported (0: ENet's own, 5 to 30 s). The game's: 30 s, so that
        // a dead peer is reported within 35 s and a live one never dropped.
        uint32_t peer_timeout_ms = 30000;
        // None: one TCP/IP provider with one adapter on every interface.
        ProviderEnumerator enumerate_providers;
    };

    DpTransport();
    explicit DpTransport(const Config& config);
    ~DpTransport();
    DpTransport(const DpTransport&) = delete;
    DpTransport& operator=(const DpTransport&) = delete;

    // --- Start-up, providers, addresses and log ---------------------------

    // Deletes the log, logs "startup", enumerates the providers; on success
    // stores 0 in *result and returns true.
    bool dp_startup(uint8_t* result);
    // Services the connections and reports their events through the callbacks.
    void dp_update();
    // Shuts the server, then the client down, and forgets the providers.
    void dp_shutdown();
    bool dp_is_started() const;
    bool dp_is_host() const { return server_is_initialized(); }
    bool dp_is_connected() const;
    bool dp_has_provider(int32_t code) const;
    const NetProvider* dp_find_provider(int32_t code) const;
    // Builds the device address and, when asked, the host address from the
    // settings (adapter 0 becomes 1). False, with both emptied, when the
    // provider or the adapter is not there.
    bool dp_build_addresses(ConnectionSettings& settings, NetAddress* device, NetAddress* host);
    // One line "DP: <text>" appended to the log; the text is cut at 4095 bytes.
    void dp_log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::vector<NetProvider>& Providers() const { return providers_; }
    // The provider of the last successful address build.
    const NetProvider* SelectedProvider() const { return has_selected_ ? &selected_ : nullptr; }

    // --- The joining machine --------------------------------------------

    // Finds the host at the address (dotted IPv4) and port by one host
    // enumeration, connects, names itself (31 characters at most) and waits
    // for the host's welcome; true when connected. A refusal for a full
    // session leaves kNetErrorSessionFull as the last error; any other
    // failure leaves the last error as it was when the join began, which
    // is none: an earlier join's refusal is not this one's. A refused
    // joiner tells the host it went. Blocks while it waits. (No
    // session of the program has a password or connect data.)
    bool client_join(const std::string& player_name, const std::string& address, int port);
    // The same join, one step at a time, so that the caller's thread can
    // draw and offer a way out while it runs: begin (false when it fails at
    // once), then step until it is no longer pending (each step services the
    // client, waiting up to wait_ms for the line), or cancel.
    enum class JoinStep { Pending, Joined, Failed };
    bool client_join_begin(const std::string& player_name, const std::string& address, int port);
    JoinStep client_join_step(uint32_t wait_ms = 0);
    // Ends a join under way (nothing otherwise); the client is shut down.
    void client_join_cancel();
    // Whether the address answered the last join's query at all: a join that
    // failed unanswered found no game there.
    bool client_join_answered() const;
    void client_set_callback(Callback callback);
    int32_t client_get_last_error() const { return last_error_; }
    bool client_is_initialized() const;
    bool client_is_connected() const;
    // Sends to the host (a send under 8 bytes goes out as 8, zero-filled);
    // true when it was accepted.
    bool client_send(const void* data, size_t size);
    // Takes the index-th waiting message out (of those that arrived before
    // the last update); false when none is there.
    bool client_receive(int index, ReceivedMessage& out);
    void client_update();
    void client_shutdown();
    // The sessions the enumerations found, newest first.
    const std::vector<HostRecord>& HostList() const { return host_list_; }

    // --- The hosting machine --------------------------------------------

    // Hosts a session for at most max_players on the settings' port (a
    // session name of 256 characters or more fails, as does hosting while a
    // session is hosted).
    bool server_host(const std::string& player_name, ConnectionSettings& settings, int max_players,
                     const std::string& session_name, Callback callback);
    bool server_is_initialized() const;
    bool server_is_hosting() const;
    // While closed, a newcomer's hello is answered with the started-game
    // refusal (its join fails at once with kNetErrorGameStarted as the last
    // error) instead of being taken.
    void server_close_joins(bool closed);
    // Sends to every joined client; true with no client, false with no session.
    bool server_send_all(const void* data, size_t size);
    bool server_receive(int index, ReceivedMessage& out);
    void server_update();
    void server_shutdown();
    // The port the session listens on (0 when not hosting).
    int HostPort() const;
    // The port the last server_host failed on because another socket holds
    // it (another program hosting there); 0 when it did not fail so.
    int HostPortInUse() const { return host_port_in_use_; }
    const std::vector<PlayerEntry>& ServerPlayers() const { return players_; }
    int PendingSends() const;

    // Takes in what arrived without reporting it, as the service thread does.
    void Service();

    struct State;  // the ENet side (transport_local.h)

private:
    Config config_;
    std::vector<NetProvider> providers_;
    NetProvider selected_;
    bool has_selected_ = false;
    bool started_ = false;
    int32_t last_error_ = 0;
    int host_port_in_use_ = 0;
    std::vector<HostRecord> host_list_;
    int32_t host_number_ = 0;
    std::vector<PlayerEntry> players_;
    std::unique_ptr<State> state_;

    Clock& GetClockRef() const;
    bool EnumerateProviders(std::vector<NetProvider>& found);
    friend struct State;
};

}  // namespace platform
