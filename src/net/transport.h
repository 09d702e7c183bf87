// transport.h -- the connection between the two machines, as the session
// manager uses it: the network (ENet through the platform's transport), an
// in-memory pair of endpoints for tests, and no connection at all.
//
// A transport carries whole messages, reliably and in order, between a host
// and one client, and reports connection events to a listener when the
// session manager drains them (Update). It never drops a received message:
// its queue grows, or it reports the connection as lost.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/dp_transport.h"

namespace HG_Net {

// Connection events, by code.
enum TransportCode : int {
    kClientJoined = 0,     // host: a client joined (with its player entry)
    kHostPlayerMade = 1,   // host: its own player was made
    kPlayerLeft = 2,       // host: its client left (with its entry)
    kConnectionLost = 3,   // a send failed, or (client) the host left or went silent: the session is gone
    kSendCompleted = 4,
};

// A failed join's last error (GetLastError): the host's seat is taken, or
// no game answered at the address. The multiplayer screen tells a full game
// by the first; JoinAnswered counts the second as no answer. They are the
// codes the platform's transport refuses a join with.
inline constexpr int32_t kErrorSessionFull = platform::kNetErrorSessionFull;
inline constexpr int32_t kErrorNoConnection = platform::kNetErrorNoConnection;
// The host's game has begun: it takes no newcomer.
inline constexpr int32_t kErrorGameStarted = platform::kNetErrorGameStarted;

inline constexpr int kSessionPort = 1944;

// TCP/IP, adapter 1, port 1944.
using ConnectionSettings = platform::ConnectionSettings;
// A player of the host's table: id, name (at most 256 characters), dotted address.
using PlayerEntry = platform::PlayerEntry;

class TransportListener {
public:
    virtual ~TransportListener() = default;
    virtual void OnServerMessage(int code, const PlayerEntry* entry) = 0;
    virtual void OnClientMessage(int code, const PlayerEntry* entry) = 0;
};

using ReceivedMessage = platform::ReceivedMessage;

class Transport {
public:
    virtual ~Transport() = default;
    // Starts the network layer before hosting or joining (the lobbies and
    // the console's opentcpip); stores 0 in *result on success.
    virtual bool Startup(uint8_t* result) = 0;
    // Drains the connection events into the listener given to Host or Join.
    virtual void Update() = 0;
    virtual bool IsHost() const = 0;
    // Hosting a session, or connected to a host.
    virtual bool IsConnected() const = 0;
    // Ends hosting and any connection.
    virtual void Shutdown() = 0;
    virtual bool Host(const std::string& player_name, const ConnectionSettings& settings, int max_players,
                      TransportListener* listener) = 0;
    virtual bool Join(const std::string& player_name, const std::string& address, int port,
                      TransportListener* listener) = 0;
    virtual int32_t GetLastError() const = 0;
    // The join one step at a time, so that the screen waiting on it draws
    // and offers a Cancel: BeginJoin (false when it fails at once), then
    // StepJoin until it is no longer pending, or CancelJoin. A transport
    // that joins at once finishes in BeginJoin.
    enum class JoinStep { Pending, Joined, Failed };
    virtual bool BeginJoin(const std::string& player_name, const std::string& address, int port,
                           TransportListener* listener) {
        joined_at_once_ = Join(player_name, address, port, listener);
        return true;
    }
    virtual JoinStep StepJoin() { return joined_at_once_ ? JoinStep::Joined : JoinStep::Failed; }
    virtual void CancelJoin() {}
    // Whether the address answered the last join at all (a refusal is an
    // answer): a join that failed unanswered found no game there.
    virtual bool JoinAnswered() const {
        return joined_at_once_ || (GetLastError() != 0 && GetLastError() != kErrorNoConnection);
    }
    // The port the last Host failed on because another program holds it; 0
    // when it did not fail so (or the transport cannot tell).
    virtual int HostPortInUse() const { return 0; }
    // The port a host listens on and a join goes to for the session's port.
    virtual int SessionPort() const { return kSessionPort; }
    // A host whose game has begun answers a newcomer's join with
    // kErrorGameStarted at once (a transport without newcomers ignores it).
    virtual void CloseJoins(bool) {}
    // To the other machine (the host sends to every client).
    virtual bool Send(const std::vector<uint8_t>& bytes) = 0;
    // The oldest waiting message; false when none waits.
    virtual bool Receive(ReceivedMessage& out) = 0;

private:
    bool joined_at_once_ = false;
};

// No network: nothing hosts or joins (a session made without a transport,
// as the single-player tests make theirs).
class NoTransport final : public Transport {
public:
    bool Startup(uint8_t*) override { return false; }
    void Update() override {}
    bool IsHost() const override { return false; }
    bool IsConnected() const override { return false; }
    void Shutdown() override {}
    bool Host(const std::string&, const ConnectionSettings&, int, TransportListener*) override { return false; }
    bool Join(const std::string&, const std::string&, int, TransportListener*) override {
        last_error_ = kErrorNoConnection;
        return false;
    }
    int32_t GetLastError() const override { return last_error_; }
    bool Send(const std::vector<uint8_t>&) override { return false; }
    bool Receive(ReceivedMessage&) override { return false; }

private:
    int32_t last_error_ = 0;
};

// Two endpoints of one line in memory: one hosts, the other joins. Messages
// are delivered at once unless the line is held, and a severed line carries
// nothing and reports nothing (a peer that went silent). Either side's
// shutdown reaches the other as the network reports it: the host's client
// as a player who left, the client's host as a lost connection.
class MemoryLine {
public:
    class Endpoint;
    MemoryLine();
    ~MemoryLine();
    Endpoint& First() { return *a_; }
    Endpoint& Second() { return *b_; }

    // While held, sent messages wait on the line instead of arriving.
    void Hold(bool held);
    // Cuts the line silently; reconnecting takes a new Join.
    void Sever();
    // The endpoint's program dies and the other's transport notices, as the
    // network's time-out does: the survivor hears `code` (kPlayerLeft or
    // kConnectionLost) and is no longer connected to it; what the dead one
    // sent before stays to be read.
    void Kill(Endpoint& dead, int code);

    class Endpoint final : public Transport {
    public:
        bool Startup(uint8_t* result) override {
            if (result) *result = 0;
            return true;
        }
        void Update() override;
        bool IsHost() const override { return hosting_; }
        bool IsConnected() const override { return hosting_ || joined_; }
        void Shutdown() override;
        bool Host(const std::string& player_name, const ConnectionSettings& settings, int max_players,
                  TransportListener* listener) override;
        bool Join(const std::string& player_name, const std::string& address, int port,
                  TransportListener* listener) override;
        int32_t GetLastError() const override { return last_error_; }
        bool Send(const std::vector<uint8_t>& bytes) override;
        bool Receive(ReceivedMessage& out) override;
        // A client's transport after a send that failed as its host left:
        // no longer connected, and nobody told.
        void DropSilently() { joined_ = false; }
        void CloseJoins(bool closed) override { joins_closed_ = closed; }
        // A host's line turns a newcomer away as from a begun game.
        bool JoinsClosed() const { return joins_closed_; }

    private:
        friend class MemoryLine;
        bool LinkedToPeer() const;
        MemoryLine* line_ = nullptr;
        Endpoint* peer_ = nullptr;
        uint32_t id_ = 0;
        TransportListener* listener_ = nullptr;
        bool hosting_ = false;
        bool joined_ = false;     // client side: connected to the host
        bool has_client_ = false; // host side
        bool joins_closed_ = false;
        int32_t last_error_ = 0;
        std::string name_;
        std::deque<std::pair<int, PlayerEntry>> events_;
        std::deque<ReceivedMessage> inbox_;
        std::deque<ReceivedMessage> held_;  // sent by the peer, waiting on a held line
    };

private:
    std::unique_ptr<Endpoint> a_, b_;
    bool held_ = false;
    bool severed_ = false;
};

// The network. The session's port is 1944 in the game; a test gives its
// host 0 (any free port, read back with HostPort) and its client that port.
class NetworkTransport final : public Transport {
public:
    explicit NetworkTransport(int session_port = kSessionPort,
                              const platform::DpTransport::Config& config = platform::DpTransport::Config());
    bool Startup(uint8_t* result) override { return dp_.dp_startup(result); }
    void Update() override { dp_.dp_update(); }
    bool IsHost() const override { return dp_.dp_is_host(); }
    bool IsConnected() const override { return dp_.dp_is_connected(); }
    void Shutdown() override { dp_.dp_shutdown(); }
    // An empty session name, no password, the session's port.
    bool Host(const std::string& player_name, const ConnectionSettings& settings, int max_players,
              TransportListener* listener) override;
    bool Join(const std::string& player_name, const std::string& address, int port,
              TransportListener* listener) override;
    int32_t GetLastError() const override { return dp_.client_get_last_error(); }
    bool BeginJoin(const std::string& player_name, const std::string& address, int port,
                   TransportListener* listener) override;
    JoinStep StepJoin() override;
    void CancelJoin() override { dp_.client_join_cancel(); }
    bool JoinAnswered() const override { return dp_.client_join_answered(); }
    int HostPortInUse() const override { return dp_.HostPortInUse(); }
    int SessionPort() const override { return session_port_; }
    void CloseJoins(bool closed) override { dp_.server_close_joins(closed); }
    // The host sends to every client, a client to the host.
    bool Send(const std::vector<uint8_t>& bytes) override;
    bool Receive(ReceivedMessage& out) override;

    int HostPort() const { return dp_.HostPort(); }
    platform::DpTransport& Platform() { return dp_; }

private:
    platform::DpTransport dp_;
    int session_port_;
    TransportListener* join_listener_ = nullptr;
    void ListenAsClient(TransportListener* listener);
};

}  // namespace HG_Net
