// transport.h -- the connection between the two machines, as the session
// manager uses it, and an in-memory pair of endpoints.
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

namespace HG_Net {

// Connection events, by code.
enum TransportCode : int {
    kClientJoined = 0,     // host: a client joined (with its player entry)
    kHostPlayerMade = 1,   // host: its own player was made
    kPlayerLeft = 2,       // a player left (with its entry)
    kConnectionLost = 3,   // a send failed: the session is gone
    kSendCompleted = 4,
};

// Result codes kept from the original transport: the screens compare against them.
inline constexpr int32_t kErrorSessionFull = int32_t(0x80158610u);
inline constexpr int32_t kErrorNoConnection = int32_t(0x80158480u);

inline constexpr int kSessionPort = 1944;

struct ConnectionSettings {
    int32_t service_provider = 2;  // TCP/IP
    int32_t adapter = 1;
    std::string address;
    int32_t port = kSessionPort;
    std::string phone_number;
    std::string modem_name;
};

struct PlayerEntry {
    uint32_t id = 0;
    std::string name;     // at most 256 characters
    std::string address;  // dotted IPv4, at most 15 characters
};

class TransportListener {
public:
    virtual ~TransportListener() = default;
    virtual void OnServerMessage(int code, const PlayerEntry* entry) = 0;
    virtual void OnClientMessage(int code, const PlayerEntry* entry) = 0;
};

struct ReceivedMessage {
    uint32_t sender = 0;
    std::vector<uint8_t> bytes;
};

class Transport {
public:
    virtual ~Transport() = default;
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
    // To the other machine (the host sends to every client).
    virtual bool Send(const std::vector<uint8_t>& bytes) = 0;
    // The oldest waiting message; false when none waits.
    virtual bool Receive(ReceivedMessage& out) = 0;
};

// No network: nothing hosts or joins. The program runs on it until the
// network transport exists.
class NoTransport final : public Transport {
public:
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
// nothing and reports nothing (a peer that went silent).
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

    class Endpoint final : public Transport {
    public:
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

}  // namespace HG_Net
